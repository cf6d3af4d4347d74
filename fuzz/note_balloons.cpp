// The body of a design's "$NoteBalloons" section. Even modes: the body alone, whose records read
// write back and read again to the same records, in reverse order (the list's newest is written
// first and read last), without a refusal, the counter line first. Odd modes: the body in a small
// design read as the program's design, so that each record finds a flash of its D-code and is
// drawn; the design written and read again keeps the same balloons but for their D-codes, which
// every read makes anew, and their order, which every read reverses.
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "SectionDesign.h"
#include "appsvc/StrokeFont.h"
#include "docgraphics/DocGraphicsSections.h"
#include "docgraphics/NoteBalloons.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"

namespace {

void SectionAlone(std::string_view body, bool noStrokeFont)
{
    tagNOTEBALLOONS balloons;
    ReadNoteBalloonSection(body, balloons);
    const std::string text = WriteNoteBalloonSection(balloons, noStrokeFont);
    pxfuzz::Require(text.substr(0, text.find('\n')) == std::to_string(balloons.counter), "the counter line comes first",
                    text);
    tagNOTEBALLOONS again;
    pxfuzz::Require(ReadNoteBalloonSection(text, again) == 0, "a written section reads without refusal", text);
    pxfuzz::Require(again.list.size() == balloons.list.size(), "every record reads back", text);
    const std::size_t n = balloons.list.size();
    for (std::size_t i = 0; i < n && i < again.list.size(); ++i)
        pxfuzz::Require(SameStoredBalloon(again.list[i], balloons.list[n - 1 - i]), "a record reads back the same",
                        text);
    const long long counter = std::min<long long>(static_cast<long long>(balloons.counter) + static_cast<long long>(n),
                                                  kNoteBalloonCounterMax);
    pxfuzz::Require(again.counter == counter, "each record read takes the next name after the counter", text);
}

// The design read as the program's design and written; "" when it does not read.
std::string ReadAndWriteMainDesign(const std::string& text)
{
    CLayerTable& table = *GetMainLayerTable();
    table.Reset(0);
    table.InitAllLayers(false);
    CDesignFileContext ctx(&table);
    if (ReadDesignText(ctx, text) != 1)
        return {};
    return DesignFileText(ctx);
}

// The records of a section body, each without its D-code.
std::vector<std::string> BalloonRecords(const std::string& body)
{
    tagNOTEBALLOONS read;
    ReadNoteBalloonSection(body, read);
    std::vector<std::string> out;
    for (tagNOTEBALLOON b : read.list) {
        b.dcode = 0;
        const auto [first, second] = FormatNoteBalloonLines(b, false);
        out.push_back(first + "\n" + second);
    }
    return out;
}

void SectionInDesign(std::string_view body)
{
    static CDocGraphicsSections sections;
    static const bool once = [] {
        LoadStrokeFonts(ApplicationFolder());
        RegisterNoteBalloonUndoKind();
        return true;
    }();
    (void)once;
    SetDocGraphicsSections(&sections);
    const std::string written = ReadAndWriteMainDesign(DesignWithSection("$NoteBalloons", body));
    if (!written.empty()) {
        std::vector<std::string> a = BalloonRecords(SectionBody(written, "$NoteBalloons"));
        const std::string rewritten = ReadAndWriteMainDesign(written);
        const std::vector<std::string> b = BalloonRecords(SectionBody(rewritten, "$NoteBalloons"));
        std::reverse(a.begin(), a.end());
        pxfuzz::Require(a == b, "the balloons differ after a rewrite", SectionBody(written, "$NoteBalloons"),
                        SectionBody(rewritten, "$NoteBalloons"));
    }
    ClearNoteBalloons();
    SetDocGraphicsSections(nullptr);
    GetMainLayerTable()->Reset(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string_view body = pxfuzz::AsText(data, size);
    if (mode & 1) {
        InstallDesignPorts();
        SectionInDesign(body);
    } else {
        SectionAlone(body, (mode & 2) != 0);
    }
    return 0;
}
