// The footprint library section (the lines after "$FootPrintLibrary", which may lead): any text reads without a
// fault, a text that does not read leaves the library as it was, and what a read gives is written,
// read again and written again to the same text. What was read also merges into a small library
// under one of the conflict answers, and the merged library reads back the same.
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMerge.h"
#include "core/TPt.h"
#include "layers/LayerTable.h"

namespace {

std::string Written(CFootPrintLibrary& library)
{
    std::string out;
    WriteFootPrintLibrary(library, out, false);
    return out;
}

// The section body of a written text (its first line dropped); empty when it reads, else why not.
std::string ReadBody(CFootPrintLibrary& library, const std::string& written)
{
    const size_t first = written.find('\n');
    CApTextFile file(first == std::string::npos ? std::string() : written.substr(first + 1));
    const tagFPREADRESULT read = ReadFootPrintLibrarySection(library, file, written.size());
    return read.ok ? std::string() : "line " + std::to_string(read.line) + ": " + read.why;
}

// Two footprints and a device, whose names and pins an input can clash with.
void FillSmall(CFootPrintLibrary& library)
{
    CFootPrint* a = library.NewFootPrint();
    a->name = "A";
    CPin p, q;
    q.location = TPt<int>(100000, 0);
    a->SetPins({p, q});
    a->NewDevice("D", "1");
    CFootPrint* b = library.NewFootPrint();
    b->name = "B";
    library.Resort(a);
}

void CheckMerge(CLayerTable& design, CFootPrintLibrary& incoming, int answers)
{
    CFootPrintLibrary small(&design);
    FillSmall(small);
    std::string error;
    if (!MergeFootPrintLibrary(small, incoming, (answers & 4) == 0, answers & 3, error))
        pxfuzz::Require(!error.empty(), "a failed merge without its reason");
    pxfuzz::Require(incoming.footprints.empty(), "the merge left footprints in the incoming library");
    const std::string written = Written(small);
    CFootPrintLibrary back(&design);
    const std::string why = ReadBody(back, written);
    pxfuzz::Require(why.empty(), "the merged library does not read", why, written);
    const std::string rewritten = Written(back);
    CFootPrintLibrary third(&design);
    pxfuzz::Require(ReadBody(third, rewritten).empty(), "the merged library does not read twice", rewritten);
    pxfuzz::Require(Written(third) == rewritten, "the merged library differs after a rewrite", rewritten,
                    Written(third));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    // The libraries' apertures go into a list of the input's own, through a design of its own.
    auto apertures = std::make_unique<CApertureList>();
    auto design = std::make_unique<CLayerTable>(apertures.get());
    {
        CFootPrintLibrary library(design.get());
        // A whole section reads from the line after its first.
        std::string_view text = pxfuzz::AsText(data, size);
        if (text.rfind("$FootPrintLibrary\n", 0) == 0)
            text.remove_prefix(18);
        CApTextFile file{std::string(text)};
        const tagFPREADRESULT read = ReadFootPrintLibrarySection(library, file, text.size());
        pxfuzz::Require(read.ok == read.why.empty(), "a failed read without its reason, or a reason for a good one");
        if (!read.ok) {
            pxfuzz::Require(library.footprints.empty() && library.shapeSets.empty(),
                            "a failed read left something in the library");
        } else {
            const std::string written = Written(library);
            CFootPrintLibrary again(design.get());
            const std::string why = ReadBody(again, written);
            pxfuzz::Require(why.empty(), "the written section does not read", why, written);
            const std::string rewritten = Written(again);
            CFootPrintLibrary third(design.get());
            const std::string again2 = ReadBody(third, rewritten);
            pxfuzz::Require(again2.empty(), "the rewritten section does not read", again2, rewritten);
            pxfuzz::Require(Written(third) == rewritten, "the section differs after a rewrite", rewritten,
                            Written(third));
            CheckMerge(*design, third, size == 0 ? 0 : data[0]);
        }
    }
    design.reset();
    return 0;
}
