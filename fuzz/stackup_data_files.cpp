// The stack-up editor's data files: impedance definitions, notes, the note requirement set names
// and the line colours (the first byte picks the file). Each is read, written, read again and
// written again; the two written texts are the same.
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "appsvc/Options.h"
#include "core/StringTable.h"
#include "layers/StackupFiles.h"
#include "platform/Paths.h"

namespace {

// A file that cannot be opened gives the same empty string as an empty file, so the callers
// require a successful write before they read back.
std::string ReadBack(const std::string& path)
{
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        // Appending by count keeps zero bytes in the text and takes only the filled part of a
        // short last block.
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// The definitions file starts with a line that holds the time of writing.
std::string AfterFirstLine(const std::string& text)
{
    const size_t nl = text.find('\n');
    // The text "time\nA\nB" gives "A\nB"; a text without a line feed gives an empty string.
    return nl == std::string::npos ? std::string() : text.substr(nl + 1);
}

// Values are written with six decimals, so definitions that differ further down may become one
// when the written file is read: the check starts from the first written file.
bool ReadDefs(const std::string& path, std::vector<std::unique_ptr<CSUEImpDef>>& out)
{
    std::vector<CSUEImpDef*> defs;
    int read = 0, added = 0;
    const bool ok = ReadImpedanceDefFile(path, defs, read, added);
    // The reader may count more definitions than it adds, but each one it adds must be in the
    // list.
    pxfuzz::Require(added <= read && added == static_cast<int>(defs.size()), "definition counts disagree");
    // From here the unique pointers in out own the definitions. This runs for a refused file too,
    // so whatever was read before the refusal is still freed.
    for (CSUEImpDef* d : defs)
        out.emplace_back(d);
    return ok;
}

// The list of raw pointers only borrows; defs stays the owner. The time line is cut from the
// result, so texts written at different moments can be compared.
std::string WriteDefs(const std::string& path, const std::vector<std::unique_ptr<CSUEImpDef>>& defs)
{
    std::vector<CSUEImpDef*> list;
    for (const auto& d : defs)
        list.push_back(d.get());
    pxfuzz::Require(WriteImpedanceDefFile(path, list), "the definitions cannot be written");
    return AfterFirstLine(ReadBack(path));
}

// Three generations are needed. The first read may be refused, so its result is ignored, and
// writing it can merge entries: 0.1000001 and 0.1000002 both become 0.100000. From the second
// generation on, count and content must hold.
void ImpedanceDefs(std::string_view bytes)
{
    const std::string out = pxfuzz::WorkFolder() + "/defs-out.txt";
    std::vector<std::unique_ptr<CSUEImpDef>> first, second, third;
    ReadDefs(pxfuzz::InputFile("defs.txt", bytes), first);
    const std::string written = WriteDefs(out, first);
    pxfuzz::Require(ReadDefs(out, second), "the written definitions are refused", written);
    pxfuzz::Require(second.size() <= first.size(), "definitions grew on a rewrite", written);
    // This overwrites the file that second was read from, so that read has to come first.
    const std::string rewritten = WriteDefs(out, second);
    pxfuzz::Require(ReadDefs(out, third), "the rewritten definitions are refused", rewritten);
    pxfuzz::Require(third.size() == second.size(), "definitions lost on a rewrite", rewritten);
    // The equal sizes required above let one index serve both lists.
    for (size_t i = 0; i < second.size(); ++i) {
        pxfuzz::Require(third[i]->Equals(*second[i]), "a definition differs after a rewrite", rewritten);
        (void)second[i]->BaseName();
        (void)second[i]->TipText();
    }
    const std::string again = WriteDefs(out, third);
    // The comparison is with the second text, since the first may still hold definitions that
    // merge when read.
    pxfuzz::Require(again == rewritten, "the definitions file differs after a rewrite", rewritten, again);
}

// Whether the input is refused does not matter, but the notes it yielded must all survive. Unlike
// the definitions, they are compared from the first written file on, with equal counts.
void Notes(std::string_view bytes)
{
    const std::string path = pxfuzz::InputFile("notes.txt", bytes);
    const std::string out = pxfuzz::WorkFolder() + "/notes-out.txt";
    std::vector<std::unique_ptr<CSUENote>> notes;
    ReadNotesFile(path, notes);
    pxfuzz::Require(WriteNotesFile(out, notes), "the notes cannot be written");
    const std::string written = ReadBack(out);
    std::vector<std::unique_ptr<CSUENote>> again;
    pxfuzz::Require(ReadNotesFile(out, again), "the written notes are refused", written);
    pxfuzz::Require(again.size() == notes.size(), "notes lost on a rewrite", written);
    for (const auto& n : notes) {
        (void)n->TypeText();
        (void)n->Text();
    }
    for (size_t i = 0; i < notes.size(); ++i)
        pxfuzz::Require(again[i]->Equals(*notes[i]), "a note differs after a rewrite", written);
    // The same output file is used again, which is why its earlier text was kept in written.
    pxfuzz::Require(WriteNotesFile(out, again), "the notes cannot be written again");
    const std::string rewritten = ReadBack(out);
    pxfuzz::Require(rewritten == written, "the notes file differs after a rewrite", written, rewritten);
}

// The names and colour files live in the "Stackup" folder of the site folder.
std::string SiteFile(const char* name, std::string_view bytes)
{
    // The load and save calls take no path and find their file through this option, so it must
    // name the folder that the input file is put into.
    Options().folders.site = pxfuzz::WorkFolder() + "/tmp/site";
    MakeFolders(Options().folders.site + "/Stackup");
    return pxfuzz::InputFile(std::string("site/Stackup/") + name, bytes);
}

// SiteFile runs first because it sets the folder that loading and saving use. Saving then
// overwrites the input, so path gives the saved text.
void ReqSetNames(std::string_view bytes)
{
    const std::string path = SiteFile("StackupSpecNames.txt", bytes);
    tagREQSETNAMES names;
    LoadReqSetNames(names);
    pxfuzz::Require(SaveReqSetNames(names), "the names cannot be written");
    const std::string written = ReadBack(path);
    tagREQSETNAMES again;
    LoadReqSetNames(again);
    // An id of zero and an id without a string both count as empty text, so names are compared by
    // what they say and not by their ids.
    const auto text = [](STRID id) { return std::string(id && StringPtr(id) ? StringPtr(id) : ""); };
    pxfuzz::Require(text(again.standard) == text(names.standard) && text(again.designer) == text(names.designer) &&
                        text(again.compliance) == text(names.compliance) &&
                        text(again.boardInfo) == text(names.boardInfo),
                    "a name differs after a rewrite", written);
    pxfuzz::Require(SaveReqSetNames(again), "the names cannot be written again");
    pxfuzz::Require(ReadBack(path) == written, "the names file differs after a rewrite", written, ReadBack(path));
}

// The colours are held in one shared set of lists that each load fills, so the two reads cannot be
// kept side by side without a copy.
void LineColors(std::string_view bytes)
{
    const std::string path = SiteFile("StackupLineColors.txt", bytes);
    LoadLineColors();
    // This is a copy, taken before the second load changes the shared lists.
    const tagSTACKUPLISTS first = StackupLists();
    pxfuzz::Require(SaveLineColors(), "the colours cannot be written");
    const std::string written = ReadBack(path);
    LoadLineColors();
    for (int i = 0; i < kLineColorCount; ++i)
        pxfuzz::Require(StackupLists().lineColors[i] == first.lineColors[i] &&
                            StackupLists().textColors[i] == first.textColors[i],
                        "a colour differs after a rewrite", written);
    pxfuzz::Require(SaveLineColors(), "the colours cannot be written again");
    pxfuzz::Require(ReadBack(path) == written, "the colours file differs after a rewrite", written, ReadBack(path));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string_view bytes = pxfuzz::AsText(data, size);
    // The remainder makes every byte value usable: 6 gives 2 and runs the names, while 3 and 7
    // reach the default and run the colours.
    switch (mode % 4) {
    case 0:
        ImpedanceDefs(bytes);
        break;
    case 1:
        Notes(bytes);
        break;
    case 2:
        ReqSetNames(bytes);
        break;
    default:
        LineColors(bytes);
        break;
    }
    return 0;
}
