// Mill path lines of the design file: vertex lines, single vertices, rout records of older files
// and tab definitions. Vertex lines and tab lines read back the same after a rewrite.
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "nc/millpath/MillPath.h"
#include "nc/tools/MillTab.h"

namespace {

// Results of the first reading are ignored, since arbitrary text may hold lines that are refused.
// In the second reading each line must be accepted, because it comes from WriteVertexLines.
void VertexLines(std::string_view text)
{
    pxfuzz::Lines in(text);
    CMillPath first;
    std::string line;
    while (in.Next(line))
        first.ReadVertexLine(line);
    const std::string written = first.WriteVertexLines(0, 0);
    pxfuzz::Lines again(written);
    CMillPath second;
    while (again.Next(line))
        pxfuzz::Require(second.ReadVertexLine(line), "written vertex line refused", line);
    // Equality of the paths catches a value lost in writing; the text comparison after it also
    // catches a difference that IsEqual would not look at.
    pxfuzz::Require(second.IsEqual(first), "mill path differs after a rewrite", written);
    pxfuzz::Require(second.WriteVertexLines(0, 0) == written, "mill path written differently", written,
                    second.WriteVertexLines(0, 0));
}

// A vertex of each kind reads the line in place: what does not parse changes nothing.
void SingleVertex(std::string_view text)
{
    for (int kind = 0; kind <= 5; ++kind) {
        std::unique_ptr<CMPVtx> v(NewVertexOfKind(kind, TPt<int>(1, 2), TPt<int>(3, 4), true));
        pxfuzz::Require(v != nullptr, "no vertex of a kind code");
        // ReadText works in place, so the copy has to be taken before it. It is the reference for
        // a refused line and the starting point for the second reading.
        std::unique_ptr<CMPVtx> before(v->Clone());
        if (!v->ReadText(text)) {
            pxfuzz::Require(v->IsEqual(*before), "a refused vertex line changed the vertex");
            continue;
        }
        const std::string written = v->WriteText(0, 0);
        // The second reading starts from the state v had before its own. A value the line does not
        // carry is then equal on both sides and cannot cause a false difference.
        std::unique_ptr<CMPVtx> back(before->Clone());
        pxfuzz::Require(back->ReadText(written), "written vertex refused", written);
        pxfuzz::Require(back->IsEqual(*v), "vertex differs after a rewrite", written);
    }
}

// Nothing is compared here: the run only exercises adding records from any text and then asking
// for their order, also when no line gave a record.
void RoutRecords(std::string_view text)
{
    pxfuzz::Lines in(text);
    CRoutRecords records;
    std::string line;
    while (in.Next(line))
        records.AddRoutRecord(line);
    records.AllSameOrder();
}

void TabLines(std::string_view text)
{
    pxfuzz::Lines in(text);
    std::string line;
    while (in.Next(line)) {
        auto tab = CMillTab::FromLine(line);
        if (!tab)
            continue;
        const std::string written = tab->ToLine();
        // FromLine is given the line from its first quote on, so whatever ToLine puts before that
        // is cut off: a line of the form x "A" 1 is read back as "A" 1.
        const size_t quote = written.find('"');
        pxfuzz::Require(quote != std::string::npos, "tab line written without a kind", written);
        std::string rest = written.substr(quote);
        if (!rest.empty() && rest.back() == '\n')
            rest.pop_back();
        auto back = CMillTab::FromLine(rest);
        pxfuzz::Require(back != nullptr, "written tab line refused", written);
        // Name is compared on its own, so a changed name is caught whether or not IsEqual covers
        // it.
        pxfuzz::Require(back->IsEqual(*tab) && back->Name == tab->Name, "tab differs after a rewrite", written,
                        back->ToLine());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string_view text = pxfuzz::AsText(data, size);
    // The remainder picks the reader: a mode of 6 gives 2 and runs RoutRecords, 7 gives 3 and runs
    // TabLines.
    switch (mode % 4) {
    case 0:
        VertexLines(text);
        break;
    case 1:
        SingleVertex(text);
        break;
    case 2:
        RoutRecords(text);
        break;
    default:
        TabLines(text);
        break;
    }
    return 0;
}
