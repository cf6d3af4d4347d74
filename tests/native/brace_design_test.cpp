// Designs of the earliest versions: the brace header is read group by group, its layers' Gerber,
// aperture-list and drill files are imported into the layers, and the redline file comes along.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "apertures/ApListFile.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/FormatRegistry.h"
#include "io/gerber/FileFormat.h"
#include "io/import/batch/BatchImport.h"
#include "io/native/BraceDesign.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/NativeFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "DesignTableFixture.h"

namespace {

void WriteAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool LogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

bool BoxShown(const std::string& text)
{
    for (const auto& m : HeadlessUiPort().Messages())
        if (m.request.text.find(text) != std::string::npos)
            return true;
    return false;
}

std::vector<int> ItemTypes(const CLayer& layer)
{
    std::vector<int> types;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
        if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem())
            types.push_back(s->item->GetType());
    return types;
}

// Keys and values as the tokeniser hands them out, with -2 for refused tokens (whose line is
// then dropped, as the import does).
std::vector<std::pair<int, std::string>> Tokens(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    std::size_t next = 0;
    CBraceTokens tokens([&](std::string& line) {
        if (next >= lines.size())
            return false;
        line = lines[next++];
        return true;
    });
    std::vector<std::pair<int, std::string>> out;
    for (int guard = 0; guard < 100; ++guard) {
        std::string value;
        const int code = ReadBraceDesignKey(tokens, value);
        if (code == -1)
            break;
        out.emplace_back(code, code > 0 ? value : std::string());
        if (code == -2)
            tokens.DropLine();
    }
    return out;
}

class BraceDesignTest : public DesignTableFixture {
protected:
    BraceDesignTest() : DesignTableFixture("brace-design") {}
    std::string Path(const std::string& name) const { return m_folder.Path() + "/" + name; }

    // An extended Gerber file, a basic one with its aperture list and a drill program.
    void WriteLayerFiles()
    {
        WriteAll(Path("top.gbr"), "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\nX0Y0D03*\nX10000Y0D02*\n"
                                  "X20000Y0D01*\nM02*\n");
        WriteAll(Path("bot.gbr"), "G54D11*\nX0Y0D03*\nX10000Y10000D03*\nM02*\n");
        CApertureList list(false);
        list.SetAperture(11, list.CreateAperture(ApShapeSquare, 127000, 127000, 0, -1));
        WriteAll(Path("apl.map"), ApertureListText(list, false, false));
        WriteAll(Path("drill.drl"), "M48\nINCH\nT1C0.020\n%\nT1\nX0Y0\nX1000Y1000\nM30\n");
    }

    // Reads the lines' keys and applies each to the design, as the brace-form open does.
    static void ApplyLines(CDesignFileContext& ctx, const std::vector<std::string>& lines)
    {
        std::size_t next = 0;
        CBraceTokens tokens([&](std::string& line) {
            if (next >= lines.size())
                return false;
            line = lines[next++];
            return true;
        });
        tagBRACESTATE state;
        std::string value;
        for (int code; (code = ReadBraceDesignKey(tokens, value)) != -1; value.clear()) {
            ASSERT_GT(code, 0) << tokens.line;
            ASSERT_EQ(ApplyOldDesignKey(ctx, state, code, value, tokens.line, tokens), 1);
        }
    }

};

TEST_F(BraceDesignTest, GroupsOnOneLineYieldTheirKeysInOrder)
{
    const auto tokens = Tokens("{Version 2.0}\n}\n{Layer 1 {File top.gbr} {Type Top}}\n{Layer 2}");
    const std::vector<std::pair<int, std::string>> expected = {
        {kKeyVersion, "2.0"}, {kKeyLayer, "1"}, {kKeyFile, "top.gbr"}, {kKeyLayerType, "Top"}, {kKeyLayer, "2"}};
    EXPECT_EQ(tokens, expected);
}

TEST_F(BraceDesignTest, RefusedTokensCostTheirLineOnly)
{
    const struct {
        const char* text;
        std::vector<std::pair<int, std::string>> expected;
    } cases[] = {
        // The brace form compares keys with case; the rest of the line goes with the key.
        {"}\n{layer 1 {File a}}\n{Layer 3}", {{-2, ""}, {kKeyLayer, "3"}}},
        // A "}" with no group open.
        {"}\n}\n{Layer 4}", {{-2, ""}, {kKeyLayer, "4"}}},
        // Text outside a group, and a comment.
        {"}\nstray words {Layer 5}\n{Layer 6} # {Layer 7}", {{-2, ""}, {kKeyLayer, "6"}}},
        // A key that needs a value and has none.
        {"}\n{Layer} {Layer 8}\n", {{-2, ""}}},
        // A key of the wrong group: File stands only in a Layer.
        {"}\n{File x.gbr}\n{Layer 9}", {{-2, ""}, {kKeyLayer, "9"}}},
        // The plot groups hold keys of their own; a Layer inside Pens is a pen line.
        {"}\n{Plot {HPGL {PenWidth 0.01} {Pens {Layer 1 2 3}}} {PostScript}}\n{Layer 2 {File b.gbr}}",
         {{kBracePlot, ""},
          {kBraceHpgl, ""},
          {kBracePenWidth, "0.01"},
          {kBracePens, ""},
          {kBracePlotLayer, "1 2 3"},
          {kBracePostScript, ""},
          {kKeyLayer, "2"},
          {kKeyFile, "b.gbr"}}},
        // Groups passed over keep their nesting: what follows them is read in its place.
        {"}\n{DRC {RepFile a.rep} {Pass DEFAULT} {Pad2Pad 0.008}}\n{Layer 3}",
         {{kBraceDrc, ""},
          {kBraceIgnoredGroup, "a.rep"},
          {kBracePass, "DEFAULT"},
          {kBraceDrcLimit + 32, "0.008"},
          {kKeyLayer, "3"}}},
        {"}\n{Merge {ImportHPGL {Pens {1 D10}}}}\n{Layer 3}",
         {{kBraceIgnoredGroup, ""}, {kBraceIgnoredGroup, ""}, {kBraceIgnoredGroup, ""}, {kBraceIgnoredGroup, "D10"},
          {kKeyLayer, "3"}}},
        // A plot key outside its record's group: its line goes, closing braces and all, so the
        // Plot group is still open for the next line.
        {"}\n{Plot {PenWidth 0.01}}\n{Layer 4}\n}\n{Layer 5}",
         {{kBracePlot, ""}, {-2, ""}, {-2, ""}, {kKeyLayer, "5"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto tokens = Tokens(c.text);
        // The "}" that closes the starting Program group at depth 1 yields nothing; a second
        // one is refused.
        EXPECT_EQ(tokens, c.expected);
    }
}

TEST_F(BraceDesignTest, NestingPastEightGroupsIsRefused)
{
    std::string text = "}\n{DRC";
    for (int i = 0; i < 10; ++i)
        text += " {A";
    const auto tokens = Tokens(text);
    ASSERT_EQ(tokens.size(), 9u);  // DRC and seven groups inside it, then the refusal
    EXPECT_EQ(tokens[8].first, -2);
}

TEST_F(BraceDesignTest, PlotAndPanelGroupsGoIntoTheEnvironment)
{
    CLayerTable& t = NewTable();
    CDesignFileContext& ctx = NewContext(t);
    std::vector<std::string> lines = {
        "}",
        "{Plot {HPGL {OutFile Out.PLT} {MediaSize 36, 24} {Offset 0.5, 0.25} {Scale 2} {Mode Outline}",
        "   {Border Yes 3} {PenWidth 0.01} {PenSpeed 12} {Spread Yes} {FlashPen 3}",
        "   {Pens {Layer 1 2 3} {Layer 2000 1 1}}",
        "   {SpreadOffset {Layer 1 0.1, 0.2, 0.3, 0.4}}}",
        " {PostScript {Mode Sketch} {GreyScale Yes} {Border No}}}",
        "{Panelize {Virtual Yes} {Rows 3} {Cols 4} {TabSize 0.1, 0.2} {VentLayer 2} {AutoVent Yes}}",
        "{DRC {RepFile drc.rep} {Pass DEFAULT} {Pad2Pad 0.008} {Plane/Drill 0.01} {MinTrace 0.005}}",
    };
    ApplyLines(ctx, lines);
    const tagDESIGNENV& env = GetEnvironment().Design();
    const tagPLOT& hpgl = env.Plots[kPlotHpgl];
    EXPECT_EQ(hpgl.OutFile, "Out.PLT");
    EXPECT_EQ(hpgl.MediaWidth, 36 * 2'540'000);
    EXPECT_EQ(hpgl.MediaHeight, 24 * 2'540'000);
    EXPECT_EQ(hpgl.OffsetX, 1'270'000);
    EXPECT_EQ(hpgl.OffsetY, 635'000);
    EXPECT_DOUBLE_EQ(hpgl.Scale, 2.0);
    // Large media, outline mode, spread.
    EXPECT_EQ(hpgl.Options, 0x4u | 0x1u | 0x20u);
    EXPECT_EQ(hpgl.Border, 1 + 3 * 2);
    EXPECT_EQ(hpgl.PenWidth, 25'400);
    EXPECT_EQ(hpgl.PenSpeed, 12);
    ASSERT_GE(hpgl.Pens.size(), 1u);
    EXPECT_EQ(hpgl.Pens[0].Pen, 2);
    EXPECT_EQ(hpgl.Pens[0].Speed, 3);
    EXPECT_LT(hpgl.Pens.size(), 2000u);
    ASSERT_GE(hpgl.Spreads.size(), 1u);
    EXPECT_EQ(hpgl.Spreads[0].Used, 1);
    EXPECT_DOUBLE_EQ(hpgl.Spreads[0].x2, 0.3);
    const tagPLOT& ps = env.Plots[kPlotPostScript];
    EXPECT_EQ(ps.Options & 0x11u, 0x11u);
    EXPECT_EQ(ps.Border, 0);
    EXPECT_EQ(env.PanelCount, 1);
    const tagPANEL& panel = env.Panels[1];
    EXPECT_EQ(panel.Rows, 3);
    EXPECT_EQ(panel.Columns, 4);
    EXPECT_EQ(panel.ImageOffsetX, 254'000);
    EXPECT_EQ(panel.ImageOffsetY, 508'000);
    EXPECT_EQ(panel.VentLayer, 1);
    EXPECT_EQ(panel.Options, 0x2u);
    // The DRC group's pass and limits go into the analysis set-up.
    ASSERT_EQ(AnalysisSetup().GetPassCount(), 1);
    const CAnalysisPass* pass = AnalysisSetup().GetCurrentPass();
    ASSERT_NE(pass, nullptr);
    EXPECT_STREQ(pass->GetName(), "DEFAULT");
    const CAnalysisCheck* padPad = pass->FindCheck(32);
    ASSERT_NE(padPad, nullptr);
    EXPECT_TRUE(padPad->selected);
    EXPECT_EQ(padPad->GetValueText(true), "4f60");  // 20,320: 0.008 inch
    ASSERT_NE(pass->FindCheck(37), nullptr);
    EXPECT_EQ(pass->FindCheck(37)->GetValueText(true), "319c");  // 12,700: 0.005 inch
}

TEST_F(BraceDesignTest, FileNamesKeepTheirCaseUnderTheLowerCaseFlag)
{
    GetEnvironment().Flags |= kFlagLowerCaseFileNames;
    CLayerTable& t = NewTable();
    CDesignFileContext& ctx = NewContext(t);
    std::vector<std::string> lines = {
        "}",
        "{Layer 1 {File Top.GBR} {Type Top} {ApList Apl.MAP}}",
        "{Plot {HPGL {OutFile Out.PLT}}}",
    };
    ApplyLines(ctx, lines);
    GetEnvironment().Flags &= ~kFlagLowerCaseFileNames;
    EXPECT_EQ(GetEnvironment().Design().Plots[kPlotHpgl].OutFile, "Out.PLT");
    EXPECT_EQ(t.GetLayer(0)->File, "Top.GBR");
    EXPECT_EQ(t.GetLayer(0)->ApList, StringId("Apl.MAP"));
}

// A DRC group whose limits come without a pass of their own keeps them in a DEFAULT pass.
TEST_F(BraceDesignTest, DrcLimitsWithoutAPassGoIntoADefaultPass)
{
    CLayerTable& t = NewTable();
    CDesignFileContext& ctx = NewContext(t);
    std::vector<std::string> lines = {"}", "{DRC {Pad2Pad 0.008} {MinTrace 0.005}}"};
    ApplyLines(ctx, lines);
    ASSERT_EQ(AnalysisSetup().GetPassCount(), 1);
    const CAnalysisPass* pass = AnalysisSetup().GetCurrentPass();
    ASSERT_NE(pass, nullptr);
    EXPECT_STREQ(pass->GetName(), "DEFAULT");
    ASSERT_NE(pass->FindCheck(32), nullptr);
    EXPECT_EQ(pass->FindCheck(32)->GetValueText(true), "4f60");
    ASSERT_NE(pass->FindCheck(37), nullptr);
    EXPECT_EQ(pass->FindCheck(37)->GetValueText(true), "319c");
}

TEST_F(BraceDesignTest, ABraceDesignImportsItsLayerFiles)
{
    WriteLayerFiles();
    WriteAll(Path("board.rev.des"),
             "{Program Gerbtool\n  {Version 2.0}\n}\n# the layers\n"
             "{Layer 1 {File top.gbr} {Type Top} {LyrName Top copper} {FlashColor RED}}\n"
             "{Plot {HPGL {PenWidth 0.01}}}\n{DRC {Pass DEFAULT} {Pad2Pad 0.008} {MinTrace 0.005}}\n"
             "{Layer 2 {File bot.gbr} {Type Bottom} {ApList APL.map}\n"
             "  {Format Gerber {Dialect RS274D} {m.n 2.4} {ZeroSuppression Leading}}}\n"
             "{Layer 3 {File drill.drl} {Type Drill}}\n");
    WriteAll(Path("board.red"), "# mark-up\n0 1 10 0 0\n4 1 10 2540000 0\n$End\n0 1 10 0 0\n4 1 10 0 5\n");

    HeadlessUiPort().PushAnswer(6);
    CLayerTable& t = NewTable();
    // The design being opened is the current design, whose list the readers define apertures in.
    SetCurrentLayerTable(&t);
    CDesignFileContext& ctx = NewContext(t);
    ASSERT_EQ(ReadDesignFile(ctx, Path("board.rev.des")), 1);
    EXPECT_TRUE(BoxShown("Design file created with an earlier version of Pradelix."));
    EXPECT_TRUE(LogHas("Importing earlier version."));
    EXPECT_TRUE(LogHas("Importing Aperture file: APL.map"));
    EXPECT_TRUE(LogHas("1 apertures imported."));
    EXPECT_TRUE(LogHas("Import Completed Successfully."));
    EXPECT_TRUE(LogHas("Open succsessful."));
    // Plot and DRC settings travel with the design: nothing of them is lost on the save.
    EXPECT_FALSE(LogHas("The DRC settings of this design are used in this session; saving the design does not "
                        "keep them."));

    ASSERT_GE(t.GetCount(), 3);
    EXPECT_EQ(t.GetLayer(0)->Type, LT_TOP);
    EXPECT_EQ(ItemTypes(*t.GetLayer(0)), (std::vector<int>{ITEM_FLASH, ITEM_DRAW}));
    ASSERT_TRUE(t.GetApertureList()->IsDefined(10));
    EXPECT_EQ(t.GetApertureList()->GetAt(10)->GetShapeType(), ApShapeRound);
    EXPECT_EQ(t.GetApertureList()->GetAt(10)->GetWidth(), 25'400);
    // The basic Gerber layer read its own format and the list its layer named.
    ASSERT_NE(t.GetLayer(1)->importFormat, nullptr);
    EXPECT_EQ(t.GetLayer(1)->importFormat->dialect, kDialectRS274D);
    EXPECT_EQ(ItemTypes(*t.GetLayer(1)), (std::vector<int>{ITEM_FLASH, ITEM_FLASH}));
    ASSERT_NE(t.GetApertureList()->GetAperture(11), nullptr);
    EXPECT_EQ(t.GetApertureList()->GetAperture(11)->GetShapeType(), ApShapeSquare);
    EXPECT_EQ(t.GetLayer(1)->ApList, 0u);
    EXPECT_EQ(t.GetLayer(2)->Type, LT_NC);
    EXPECT_EQ(ItemTypes(*t.GetLayer(2)), (std::vector<int>{ITEM_DRILL, ITEM_DRILL}));
    EXPECT_NE(t.FindNCToolTable("drill"), nullptr);

    // The redline file of board.rev.des is board.red; its lines up to its end are read.
    EXPECT_EQ(GetEnvironment().Design().DesignName, Path("board.rev.des"));
    EXPECT_EQ(GetEnvironment().Design().FilesPath, m_folder.Path());
    const std::string saved = DesignFileText(ctx);
    EXPECT_NE(saved.find("$Redlining\n0 1 10 0 0\n4 1 10 2540000 0\n$End\n"), std::string::npos) << saved;

    // The converted design is a design of today's form (read back as the current design, which
    // is the one whose analysis set-up a file carries).
    CLayerTable& back = NewTable();
    SetCurrentLayerTable(&back);
    AnalysisSetup().Clear();
    ASSERT_EQ(ReadDesignText(NewContext(back), saved), 1);
    EXPECT_EQ(DesignFileText(NewContext(back)), saved);
    // The DRC group's pass and limits came back from the saved design.
    ASSERT_EQ(AnalysisSetup().GetPassCount(), 1) << saved;
    const CAnalysisPass* pass = AnalysisSetup().GetCurrentPass();
    ASSERT_NE(pass, nullptr);
    EXPECT_STREQ(pass->GetName(), "DEFAULT");
    ASSERT_NE(pass->FindCheck(32), nullptr);
    EXPECT_TRUE(pass->FindCheck(32)->selected);
    EXPECT_EQ(pass->FindCheck(32)->GetValueText(true), "4f60");  // 20,320: 0.008 inch
    ASSERT_NE(pass->FindCheck(37), nullptr);
    EXPECT_EQ(pass->FindCheck(37)->GetValueText(true), "319c");  // 12,700: 0.005 inch
}

// The open chain takes a brace-form design for a design file: it opens, converted, with its layers.
TEST_F(BraceDesignTest, TheOpenChainOpensABraceDesign)
{
    WriteLayerFiles();
    WriteAll(Path("old.des"), "{Program Gerbtool\n  {Version 2.0}\n}\n{Layer 1 {File top.gbr} {Type Top}}\n");
    CFormatRegistry registry;
    ASSERT_TRUE(registry.AddReader(MakeNativeFormatReader()));
    HeadlessUiPort().PushAnswer(6);
    CLayerTable& t = NewTable();
    SetCurrentLayerTable(&t);
    const OpenResult result = registry.OpenWithFirstMatch(Path("old.des"), t);
    ASSERT_EQ(result.status, OpenStatus::Opened) << result.message;
    EXPECT_TRUE(BoxShown("Design file created with an earlier version of Pradelix."));
    EXPECT_EQ(t.GetLayer(0)->Type, LT_TOP);
    EXPECT_EQ(ItemTypes(*t.GetLayer(0)), (std::vector<int>{ITEM_FLASH, ITEM_DRAW}));
}

TEST_F(BraceDesignTest, WithoutLayerFilesTheUserIsAsked)
{
    WriteAll(Path("empty.des"), "{Program Gerbtool {Version 1.0}}\n}\n{Layer 1 {Type Top}}\n");
    for (const int answer : {6, 7}) {  // Yes first: the log is not cleared in between
        SCOPED_TRACE(answer);
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(6);  // convert
        HeadlessUiPort().PushAnswer(answer);
        CLayerTable& t = NewTable();
        EXPECT_EQ(ReadDesignFile(NewContext(t), Path("empty.des")), answer == 6 ? 1 : 0);
        EXPECT_TRUE(BoxShown("No Gerber files to load.\nContinue?"));
        EXPECT_EQ(LogHas("User Abort."), answer == 7);
    }
}

TEST_F(BraceDesignTest, NoToTheConversionReadsNothing)
{
    WriteLayerFiles();
    WriteAll(Path("old.des"), "{Environment\n}\n{Layer 1 {File top.gbr}}\n");
    HeadlessUiPort().PushAnswer(7);
    CLayerTable& t = NewTable();
    EXPECT_EQ(ReadDesignFile(NewContext(t), Path("old.des")), 0);
    EXPECT_TRUE(LogHas("User Abort."));
    EXPECT_TRUE(ItemTypes(*t.GetLayer(0)).empty());
}

TEST_F(BraceDesignTest, AMissingLayerFileIsReportedAndTheRestIsRead)
{
    WriteLayerFiles();
    // A name from the design never leads out of the design's folder.
    WriteAll(Path("gone.des"), "{Environment\n}\n{Layer 1 {File ../../etc/passwd}}\n{Layer 2 {File TOP.GBR}}\n");
    HeadlessUiPort().PushAnswer(6);
    CLayerTable& t = NewTable();
    ASSERT_EQ(ReadDesignFile(NewContext(t), Path("gone.des")), 1);
    EXPECT_TRUE(BoxShown("Can't open ../../etc/passwd"));
    EXPECT_TRUE(ItemTypes(*t.GetLayer(0)).empty());
    // Found without regard to case, as the earliest designs named their files.
    EXPECT_EQ(ItemTypes(*t.GetLayer(1)), (std::vector<int>{ITEM_FLASH, ITEM_DRAW}));
    // Nothing but layers: no settings that a save would drop.
    EXPECT_FALSE(LogHas("The DRC settings of this design are used in this session; saving the design does not "
                        "keep them."));
}

// A drill read that stops part way (the batch answer No to a hit without a tool) leaves nothing
// of its file; the design's other files are read.
TEST_F(BraceDesignTest, AnAbortedDrillReadImportsNothingOfItsFile)
{
    WriteLayerFiles();
    WriteAll(Path("notool.drl"), "M48\nINCH\n%\nX0Y0\nT1C0.020\nX1000Y1000\nM30\n");
    WriteAll(Path("stop.des"),
             "{Environment\n}\n{Layer 1 {File notool.drl} {Type Drill}}\n{Layer 2 {File top.gbr}}\n");
    HeadlessUiPort().PushAnswer(6);
    CLayerTable& t = NewTable();
    SetCurrentLayerTable(&t);
    ASSERT_EQ(ReadDesignFile(NewContext(t), Path("stop.des")), 1);
    EXPECT_TRUE(BoxShown("No tool defined for block (X0Y0)"));
    EXPECT_TRUE(LogHas("Import Failed."));
    EXPECT_FALSE(LogHas("Import Completed Successfully."));
    EXPECT_TRUE(ItemTypes(*t.GetLayer(0)).empty());
    EXPECT_EQ(t.FindNCToolTable("notool"), nullptr);
    EXPECT_EQ(ItemTypes(*t.GetLayer(1)), (std::vector<int>{ITEM_FLASH, ITEM_DRAW}));
}

TEST_F(BraceDesignTest, BatchImportRefusesWhenNoRoomCanBeMade)
{
    CLayerTable& t = NewTable();
    ASSERT_TRUE(t.Grow(kMaxLayerCount));
    for (int i = 0; i < t.GetCount(); ++i)
        t.GetLayer(i)->AddFlash({0, 0}, 10, 0, 0, 0, false);
    ImportFileMap map;
    map.folder = m_folder.Path();
    ImportFileRecord r;
    r.name = "top.gbr";
    r.selected = true;
    r.loadOrder = 0;
    ASSERT_EQ(map.Add(r), 0);
    EXPECT_FALSE(RunBatchImport(t, map));
    EXPECT_TRUE(BoxShown("Layer Table is full."));

    ImportFileMap full;
    for (std::size_t i = 0; i < ImportFileMap::kMaxRecords; ++i)
        ASSERT_GE(full.Add(r), 0);
    EXPECT_EQ(full.Add(r), -1);
    EXPECT_EQ(full.records.size(), ImportFileMap::kMaxRecords);
}

}  // namespace
