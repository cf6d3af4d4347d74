// The macro recorder: command lines with their arguments, picked points with the line limit,
// closing, the settings blocks of Convert to Custom and Gerber to NC, the layers' display blocks and
// the test-point blocks.
#include <tuple>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/DefaultRecords.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberToCustom.h"
#include "io/gerber/GerberToNC.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "macro/Keywords.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "macro/MacroState.h"
#include "layers/TestPointItems.h"
#include "netlist/ipc356/IpcExportOptions.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "support/Units.h"

namespace {

class MacroRecorderTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        SetMacroRecording(true);
    }
    static int Id(const char* keyword)
    {
        const int index = FindKeywordIndexByName(keyword, true);
        EXPECT_GE(index, 0) << keyword;
        return index >= 0 ? MacroKeywordAt(index).id : -1;
    }
    static const std::string& Text() { return MacroRecorderState().text; }
};

TEST(MacroQuotedText, TheArgumentReaderGivesBackWhatWasQuoted)
{
    const std::string texts[] = {"/cam/board.gbr", "say \"hi\"", "C:\\new\\tab\\plot.out", "ends in \\",
                                 "two\nlines\tand\ra return", "\\\"", ""};
    for (const std::string& text : texts) {
        // Quoted as a recorded line writes it, an argument after it: the quotes hold the text whole.
        tagMACPARAMLIST list = MacroArgs(2, {kArgText, kArgNumber});
        ASSERT_EQ(ParseMacroArguments(list, MacroQuoted(text) + ", 1"), 2) << MacroQuoted(text);
        EXPECT_EQ(list.params[0].text, text) << MacroQuoted(text);
    }
}

TEST_F(MacroRecorderTest, CommandLinesAndTheirArguments)
{
    RecordMacroCommand(Id("VIEWALL"));
    EndMacroRecordCommand();
    EXPECT_EQ("VIEWALL\n", Text());

    // Short keywords take one more tab before their first argument.
    struct Case {
        std::string expected;
        void (*record)();
    };
    const Case cases[] = {
        {"VIEWSAVE\t\t3\n", [] { RecordMacroCommandValue(Id("VIEWSAVE"), 3); }},
        {"GRIDSNAP\t\t$$NO\n", [] { RecordMacroYesNo(Id("GRIDSNAP"), false); }},
        {"IMPORTNC\t\t\t\"a.drl\", 2\n", [] { RecordMacroCommandNameValue(Id("IMPORTNC"), "a.drl", 2); }},
        // Twelve letters, one of them an I: still long.
        {"IMPORTGERBER\t\t\"top.gbr\"\n", [] { RecordMacroCommandName(Id("IMPORTGERBER"), "top.gbr"); }},
        {"ADDTEXT\t\t\t\"a\\\"b\", 1.5, -0.25\n",
         [] { RecordMacroCommandTextAt(Id("ADDTEXT"), "a\"b", 3 * kInch / 2, -kInch / 4); }},
    };
    for (const Case& c : cases) {
        MacroRecorderState().text.clear();
        c.record();
        EndMacroRecordCommand();
        EXPECT_EQ(c.expected, Text());
    }

    // Closing with nothing open types nothing; recording off types nothing at all.
    MacroRecorderState().text.clear();
    EndMacroRecordCommand();
    SetMacroRecording(false);
    RecordMacroCommand(Id("VIEWALL"));
    EXPECT_EQ("", Text());
}

TEST_F(MacroRecorderTest, PointsFillLinesUpToTheLimit)
{
    const int addDraw = Id("ADDDRAW");
    const int millPath = Id("ADDMILLPATH");
    // Without continuation the third point starts a new line of the same keyword.
    for (int i = 1; i <= 3; ++i)
        RecordMacroPoint(addDraw, false, i * kInch, 0, 2);
    EndMacroRecordCommand();
    EXPECT_EQ("ADDDRAW\t\t1, 0, 2, 0\nADDDRAW\t\t3, 0\n", Text());

    // With continuation the full line also takes the next point, which starts the next line.
    MacroRecorderState().text.clear();
    for (int i = 1; i <= 3; ++i)
        RecordMacroPoint(millPath, true, i * kInch, kInch, 2);
    EndMacroRecordCommand();
    EXPECT_EQ("ADDMILLPATH\t\t1, 1, 2, 1, 3, 1\nADDMILLPATH\t\t3, 1\n", Text());

    // The design offset is added; four significant digits; a number follows like a point.
    MacroRecorderState().text.clear();
    GetDesignEnv().DesignOffset[0] = kInch;
    RecordMacroPoint(addDraw, false, kInch / 3, 0, -1);
    RecordMacroNumber(7);
    RecordMacroPoint(-1, false, 0, 0, -1);
    EndMacroRecordCommand();
    EXPECT_EQ("ADDDRAW\t\t1.333, 0, 7, 1, 0\n", Text());

    // A point with nothing open is dropped.
    MacroRecorderState().text.clear();
    RecordMacroPoint(-1, false, 0, 0, -1);
    EXPECT_EQ("", Text());
}

TEST_F(MacroRecorderTest, ConvertToCustomIsABlockWithItsNameAndWindow)
{
    GerberToCustomSettings().name = "pad\"s";
    GerberToCustomSettings().replace = true;
    RecordMacroCommand(kKeywordGerber2Custom);
    RecordMacroPoint(kKeywordGerber2Custom, false, kInch, kInch / 2, 4);
    RecordMacroPoint(kKeywordGerber2Custom, false, 2 * kInch, 3 * kInch, 4);
    EndMacroRecordCommand();
    EXPECT_EQ("GERBER2CUSTOM\n"
              "\tApName\t\t\"pad\\\"s\"\n"
              "\tReplace\t\t$$YES\n"
              "\tGO\t\t1, 0.5, 2, 3\n"
              "END\n",
              Text());

    // Two windows on one command: the fifth point begins a new GO line inside the block.
    MacroRecorderState().text.clear();
    GerberToCustomSettings().replace = false;
    for (int i = 0; i < 5; ++i)
        RecordMacroPoint(kKeywordGerber2Custom, false, i * kInch, 0, 4);
    EndMacroRecordCommand();
    EXPECT_EQ("GERBER2CUSTOM\n"
              "\tApName\t\t\"pad\\\"s\"\n"
              "\tReplace\t\t$$NO\n"
              "\tGO\t\t0, 0, 1, 0, 2, 0, 3, 0\n"
              "\tGO\t\t4, 0\n"
              "END\n",
              Text());
}

TEST_F(MacroRecorderTest, GerberToNcWritesItsLayersAndTableAndGoesAtOnce)
{
    GerberToNcChoice().source = 0;
    GerberToNcChoice().target = 4;
    RememberedGerberToNcTable().clear();
    RecordMacroCommand(kKeywordGerber2NC);
    const std::string expected = "GERBER2NC\n"
                                 "\tFromLayer\t1\n"
                                 "\tToLayer\t\t5\n"
                                 "\tNCTableName\t\"<New Table>\"\n"
                                 "\tGO\n"
                                 "END\n";
    EXPECT_EQ(expected, Text());
    EXPECT_FALSE(MacroRecorderState().lineOpen);

    // The alias keyword shares the id and so the recorded text.
    EXPECT_EQ("GERBER2NC", KeywordNameById(Id("GERBER2DRILL")));
    EXPECT_TRUE(IsImmediateGoCommand(Id("GERBER2DRILL"), 0));
    EXPECT_FALSE(IsImmediateGoCommand(kKeywordGerber2Custom, 0));

    // A dropped keyword writes its whole block with the GO row of its settings.
    MacroRecorderState().text.clear();
    RememberedGerberToNcTable() = "Drills";
    RecordDroppedCommand(kKeywordGerber2NC);
    EXPECT_EQ("GERBER2NC\n"
              "\tFromLayer\t1\n"
              "\tToLayer\t\t5\n"
              "\tNCTableName\t\"Drills\"\n"
              "\tGO\n"
              "END\n",
              Text());
}

// A FORMAT block is written from the selected format record and read back by the interpreter
// into the same settings; without a record every value is "(not set)".
TEST_F(MacroRecorderTest, FormatBlocksReadBackIntoTheSameSettings)
{
    tagFILEFORMAT& drill = EnvFormats().Input(kFormatKindDrill);
    drill.dialect = 2;
    drill.integerDigits = 3;
    drill.decimalDigits = 3;
    drill.mode = kModeIncremental;
    drill.zeroSuppression = kZeroTrailing;
    drill.metric = 1;
    drill.modal = 1;
    drill.arcsNotModal = 1;
    drill.characterSet = kCharsetEia;
    drill.rnM02Decrement = 1;
    drill.createComposites = 1;
    drill.SetFlag(kFmtFlattenCustoms, true);
    const tagFILEFORMAT recorded = drill;
    const int gerberDigits = EnvFormats().Input(kFormatKindGerber).integerDigits + 1;
    EnvFormats().Input(kFormatKindGerber).integerDigits = gerberDigits;
    SelectFormatRecord(&drill);
    RecordMacroCommandName(Id("FORMAT"), "Drill");
    EndMacroRecordCommand();
    SelectFormatRecord(nullptr);
    const std::string block = Text();
    EXPECT_EQ("FORMAT\t\t\t\"Drill\"\n"
              "\tDialect\t\t\t\"Excellon 2\"\n"
              "\tM.N\t\t\t3, 3\n"
              "\tMode\t\t\t\"Incremental\"\n"
              "\tZeroSuppression\t\"Trailing\"\n"
              "\tMetric\t\t\t$$YES\n"
              "\tModal\t\t\t$$YES\n"
              "\tUserData\t\t$$NO\n"
              "\tNets\t\t\t$$NO\n"
              "\tFlattenCustoms\t\t\t$$YES\n"
              "\tGCmds\t\t\t$$NO\n"
              "\tCharSet\t\t\"EIA\"\n"
              "\tArcs360\t\t$$NO\n"
              "\tArcsModal\t\t$$NO\n"
              "\tHonorCRLF\t\t$$NO\n"
              "\tComments\t\t$$NO\n"
              "\tDecRnM02\t\t$$YES\n"
              "\tPolarity\t\t$$LAYERCOMPOSITES\n"
              "END\n",
              block);

    // Replayed over the defaults, the block gives back every recorded value.
    SetMacroRecording(false);
    drill = tagFILEFORMAT();
    drill.kind = kFormatKindDrill;
    Run("MACRO Main\n" + block + "ENDMACRO\n");
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(drill.dialect, recorded.dialect);
    EXPECT_EQ(drill.integerDigits, 3);
    EXPECT_EQ(drill.decimalDigits, 3);
    EXPECT_EQ(drill.mode, kModeIncremental);
    EXPECT_EQ(drill.zeroSuppression, kZeroTrailing);
    EXPECT_EQ(drill.metric, 1);
    EXPECT_EQ(drill.modal, 1);
    EXPECT_EQ(drill.arcsNotModal, 1);
    EXPECT_EQ(drill.characterSet, kCharsetEia);
    EXPECT_EQ(drill.rnM02Decrement, 1);
    EXPECT_EQ(drill.createComposites, 1);
    EXPECT_EQ(drill.formatFlags, recorded.formatFlags);
    // The block named its kind: the Gerber record is untouched.
    EXPECT_EQ(EnvFormats().Input(kFormatKindGerber).integerDigits, gerberDigits);

    // Without a record: the "(not set)" forms, and no character-set line.
    SetMacroRecording(true);
    MacroRecorderState().text.clear();
    RecordMacroCommandName(Id("FORMAT"), "Gerber");
    EndMacroRecordCommand();
    EXPECT_NE(Text().find("\tDialect\t\t\t\"(not set)\"\n\tM.N\t\t\t(not set), (not set)\n"), std::string::npos);
    EXPECT_NE(Text().find("\tMetric\t\t\t(not set)\n"), std::string::npos);
    EXPECT_NE(Text().find("\tPolarity\t\t(not set - use $$LAYERCOMPOSITES or $$INDIVIDUALITEMS)\n"), std::string::npos);
    EXPECT_EQ(Text().find("CharSet"), std::string::npos);
}

// Bad values in a format block stop the macro with a message instead of storing nonsense.
TEST_F(MacroRecorderTest, FormatBlocksRefuseImpossibleValues)
{
    SetMacroRecording(false);
    const tagFILEFORMAT before = EnvFormats().Input(kFormatKindDrill);
    for (const char* line : {"\tM.N\t7, 2\n", "\tDialect\t\"Gerbil\"\n"}) {
        SCOPED_TRACE(line);
        Run(std::string("MACRO Main\nFORMAT \"Drill\"\n") + line + "END\nENDMACRO\n");
        EXPECT_NE(LastMacroError(), 0);
        EXPECT_EQ(EnvFormats().Input(kFormatKindDrill).integerDigits, before.integerDigits);
        EXPECT_EQ(EnvFormats().Input(kFormatKindDrill).dialect, before.dialect);
    }
    Run("MACRO Main\nFORMAT \"IPCD350\"\nEND\nENDMACRO\n");
    EXPECT_NE(LastMacroError(), 0);
}

TEST_F(MacroRecorderTest, KeywordLookupsAndTheBlockEnd)
{
    EXPECT_EQ(-1, FindKeywordIndexByName("GO", true));
    const int go = FindKeywordIndexByName("GO", false);
    ASSERT_GE(go, 0);
    EXPECT_STREQ("GO", MacroKeywordAt(go).keyword);
    EXPECT_EQ("", KeywordNameById(0x7123));
    EXPECT_EQ(go, FindKeywordIndexById(MacroKeywordAt(go).id));
    EXPECT_TRUE(KeywordHasContext(FindKeywordIndexByName("APNAME", false), kKeywordGerber2Custom));
    EXPECT_FALSE(KeywordHasContext(FindKeywordIndexByName("APNAME", false), kKeywordGerber2NC));

    bool pending = true;
    RecordBlockEnd(pending, 0);
    EXPECT_FALSE(pending);
    RecordBlockEnd(pending, -2);
    EXPECT_EQ("\nEND\nEND\n", Text());

    // A sub-keyword without a row of its own says so in the text.
    MacroRecorderState().text.clear();
    uint16_t flags = 0;
    RecordMacroSettings(flags, FindKeywordIndexByName("EXPLODECUSTOMS", false), 0, -1, 1);
    EXPECT_EQ("(Unhandled parameter 0x60e2, 'EXPLODECUSTOMS')\n", Text());
}

TEST_F(MacroRecorderTest, SwitchingRecordingOffClosesTheOpenCommand)
{
    RecordMacroCommand(kKeywordGerber2Custom);
    RecordMacroPoint(-1, false, kInch, kInch, 4);
    SetMacroRecording(false);
    EXPECT_FALSE(MacroRecorderState().lineOpen);
    EXPECT_EQ("END\n", Text().substr(Text().size() - 4));
    EXPECT_EQ('\n', Text()[Text().size() - 5]);
}

}  // namespace

// The layer display blocks: one per layer with items, in layer order, that a replay reads back.
TEST_F(MacroRecorderTest, LayerDisplayBlocksReadBackIntoTheSameLayers)
{
    UseDesign();
    CLayerTable& t = *GetLayerTable();
    t.GetApertureList()->SetAperture(10, new CApRound(10000));
    for (const int n : {0, 2}) {
        CLayer* l = t.GetLayer(n);
        ASSERT_TRUE(l->AddFlash(TPt<int>(1270000, 1270000), 10, 0, 0, 0, false));
    }
    t.GetLayer(0)->Visibility = 1;
    t.GetLayer(2)->Visibility = 2;
    // Two named colours of the table, and one known by its value only.
    const int red = 5, green = 6;
    for (const auto& [index, name, rgb] : {std::tuple<int, const char*, uint32_t>{red, "red", 0x0000FFu},
                                           std::tuple<int, const char*, uint32_t>{green, "green", 0x00FF00u}}) {
        ProgramColors().entries[static_cast<size_t>(index)].defined = true;
        ProgramColors().entries[static_cast<size_t>(index)].rgb = rgb;
        ProgramColors().entries[static_cast<size_t>(index)].name = name;
    }
    ASSERT_EQ(ColorName(red), "red");
    t.GetLayer(0)->FlashColor = static_cast<uint32_t>(red);
    t.GetLayer(0)->DrawColor = static_cast<uint32_t>(green);
    t.GetLayer(2)->FlashColor = t.GetLayer(2)->DrawColor = static_cast<uint32_t>(green);
    RecordLayerAttributes(kLayerShown | kLayerFlashColour | kLayerDrawColour, -1);
    const std::string blocks = Text();
    EXPECT_EQ("LAYERN\t\t1\n\tVisibility\t\"On\"\n\tFlashColor\t\"" + ColorName(red) + "\"\n\tDrawColor\t\"" +
                  ColorName(green) + "\"\nEND\n" + "LAYERN\t\t3\n\tVisibility\t\"Ref\"\n\tFlashColor\t\"" +
                  ColorName(green) + "\"\n\tDrawColor\t\"" + ColorName(green) + "\"\nEND\n",
              blocks);
    EXPECT_EQ(MacroRun().currentLayer, -1) << "the block's layer is put back";

    // One layer and one row; an empty layer has none.
    MacroRecorderState().text.clear();
    RecordLayerAttributes(kLayerShown, 2);
    EXPECT_EQ(Text(), "LAYERN\t\t3\n\tVisibility\t\"Ref\"\nEND\n");
    MacroRecorderState().text.clear();
    RecordLayerAttributes(kLayerShown, 1);
    EXPECT_EQ(Text(), "");

    // Replayed over other settings, the blocks give the layers back as they were.
    SetMacroRecording(false);
    for (const int n : {0, 2}) {
        t.GetLayer(n)->Visibility = 0;
        t.GetLayer(n)->FlashColor = t.GetLayer(n)->DrawColor = 0;
    }
    Run("MACRO Main\n" + blocks + "ENDMACRO\n");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(t.GetLayer(0)->Visibility, 1);
    EXPECT_EQ(t.GetLayer(2)->Visibility, 2);
    EXPECT_EQ(t.GetLayer(0)->FlashColor, static_cast<uint32_t>(red));
    EXPECT_EQ(t.GetLayer(0)->DrawColor, static_cast<uint32_t>(green));
    EXPECT_EQ(t.GetLayer(2)->FlashColor, static_cast<uint32_t>(green));

    // A colour of no name stops the macro and leaves the layer; anything but On or Ref hides it.
    Run("MACRO Main\nLAYERN 1\nVISIBILITY \"whatever\"\nFLASHCOLOR \"no such colour\"\nEND\nENDMACRO\n");
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_EQ(LastMacroErrorMessage(), "Syntax error at line: 4 - Invalid color name.");
    EXPECT_EQ(t.GetLayer(0)->Visibility, 0);
    EXPECT_EQ(t.GetLayer(0)->FlashColor, static_cast<uint32_t>(red));
}

// The test-point dialogs' blocks (setup, probe map, probe table, generation, add) are written
// from the settings and read back by the interpreter into the same settings.
TEST_F(MacroRecorderTest, TestPointBlocksReadBackIntoTheSameSettings)
{
    UseDesign();
    CLayerTable& t = *GetLayerTable();
    t.GetApertureList()->SetAperture(10, new CApRound(10000));
    t.GetApertureList()->SetAperture(12, new CApRound(20000));
    ASSERT_TRUE(t.GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    tp.FlyingProbe = false;
    tp.Top.UseSolderMask = true;
    tp.Top.SetTargetLayer(5);
    tp.Bottom.Active = false;
    tp.Bottom.SetTargetLayer(6);
    tp.GridSize = 127000;
    tp.Options = kTestPointEnds | kTestPointDoubleSided | kTestPointDrillOffset | kTestPointByFlash;
    tp.Layer = 6;
    ASSERT_TRUE(SetProbeCode(12, 7));
    tagPROBEENTRY probe;
    probe.Diameter = 50800;
    probe.Length = 5080000;
    probe.MaxDeflection = -1;  // undefined
    ASSERT_TRUE(SetProbeEntry(3, probe));
    const tagTESTPOINTSETTINGS recorded = tp;

    std::string blocks;
    for (const char* keyword : {"TESTPOINTSETUP", "TESTPOINTPROBESETUP", "TESTPOINTGENERATION", "TESTPOINTADD"}) {
        MacroRecorderState().text.clear();
        RecordMacroCommand(Id(keyword));
        CloseMacroRecordCommand(std::string_view(keyword) == "TESTPOINTGENERATION");
        blocks += Text();
    }
    EXPECT_EQ("TESTPOINTSETUP\n"
              "\tFlyingProbe\t$$NO\n\tTopActive\t$$YES\n\tTopUseSolder\t$$YES\n\tTopTargetLyr\t6\n"
              "\tBotActive\t$$NO\n\tBotUseSolder\t$$NO\n\tBotTargetLyr\t7\n\tGridSize\t0.05\nEND\n"
              "TESTPOINTPROBESETUP\n\tDCodeToProbeMap\t10, 1\n\tDCodeToProbeMap\t12, 7\nEND\n"
              "TESTPOINTGENERATION\n\tEndPointsOnly\t$$YES\n\tIncludeIsolated\t$$YES\n\tDoubleSided\t$$YES\n"
              "\tThruBarrel\t$$NO\n\tOffsetForDrill\t$$YES\n\tGO\nEND\n"
              "TESTPOINTADD\n\tSide\t\t\"Bottom\"\n\tByFlash\t\t$$YES\nEND\n",
              blocks);
    MacroRecorderState().text.clear();
    RecordMacroCommand(Id("TESTPOINTPROBETABLE"));
    EndMacroRecordCommand();
    const std::string table = Text();
    EXPECT_EQ(table.rfind("TESTPOINTPROBETABLE\n\tProbeInfo\t1, 0.023, 3, 0.13\n", 0), 0u) << table;
    EXPECT_NE(table.find("\tProbeInfo\t3, 0.02, 2, -0.000000394\n"), std::string::npos) << table;
    EXPECT_NE(table.find("\tProbeInfo\t12, "), std::string::npos);
    blocks += table;

    // Replayed over the defaults (no test layers: the GO refuses), every value comes back.
    SetMacroRecording(false);
    tp = tagTESTPOINTSETTINGS{};
    tp.ResetSides();
    ResetProbeCodes(*t.GetApertureList());
    ASSERT_TRUE(SetProbeEntry(3, tagPROBEENTRY{}));
    Run("MACRO Main\n" + blocks + "ENDMACRO\n");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_FALSE(tp.FlyingProbe);
    EXPECT_TRUE(tp.Top.UseSolderMask);
    EXPECT_EQ(tp.Top.GetTargetLayer(), 5);
    EXPECT_FALSE(tp.Bottom.Active);
    EXPECT_EQ(tp.Bottom.GetTargetLayer(), 6);
    EXPECT_EQ(tp.GridSize, recorded.GridSize);
    EXPECT_EQ(tp.Options, recorded.Options);
    EXPECT_EQ(tp.Layer, 6) << "Side \"Bottom\": the bottom's test layer is current";
    EXPECT_EQ(GetProbeCode(12), 7);
    tagPROBEENTRY back;
    ASSERT_TRUE(GetProbeEntry(3, back));
    EXPECT_EQ(back.Diameter, 50800);
    EXPECT_EQ(back.Length, 5080000);
    EXPECT_EQ(back.MaxDeflection, -1);
}

// Bad values in the test-point blocks: a layer that does not exist and a grid of no size stop the
// macro; a probe code outside 1-12 and a probe index beyond the table change nothing.
TEST_F(MacroRecorderTest, TestPointBlocksRefuseImpossibleValues)
{
    UseDesign();
    SetMacroRecording(false);
    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    struct Case {
        const char* block;
        int error;
    };
    const Case cases[] = {
        {"TESTPOINTSETUP\nTOPTARGETLYR 999\nEND\n", kMacroDataError},
        {"TESTPOINTSETUP\nGRIDSIZE 0\nEND\n", kMacroDataError},
        {"TESTPOINTSETUP\nGRIDSIZE -0.1\nEND\n", kMacroDataError},
        {"TESTPOINTPROBESETUP\nDCODETOPROBEMAP 10, 13\nDCODETOPROBEMAP 11, 0\nEND\n", 0},
        {"TESTPOINTPROBESETUP\nDCODETOPROBEMAP 40000, 2\nEND\n", kMacroDataError},
        {"TESTPOINTPROBETABLE\nPROBEINFO 13, 1, 1, 1\nPROBEINFO -1, 1, 1, 1\nEND\n", 0},
        {"TESTPOINTPROBETABLE\nPROBEINFO 2, -1, 1, 1\nEND\n", kMacroDataError},
        {"TESTPOINTADD\nSIDE \"bOTTOM\"\nEND\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        Run(std::string("MACRO Main\n") + c.block + "ENDMACRO\n");
        EXPECT_EQ(LastMacroError(), c.error) << LastMacroErrorMessage();
    }
    EXPECT_EQ(tp.Top.GetTargetLayer(), -1);
    EXPECT_EQ(tp.GridSize, 254000);
    EXPECT_EQ(tp.ProbeMap.count(10), 0u);
    EXPECT_EQ(tp.ProbeMap.count(11), 0u);
    tagPROBEENTRY e;
    ASSERT_TRUE(GetProbeEntry(2, e));
    EXPECT_EQ(e.Diameter, tagPROBEENTRY{}.Diameter);
}

namespace {

// TESTPOINTSAVEFIXTURE keeps its file names as typed and ignores plates outside 0-6; GO without
// snapped test points writes nothing and gives $STATUS 0.
TEST_F(MacroRecorderTest, FixtureBlockKeepsNamesAndBoundsPlates)
{
    UseDesign();
    SetMacroRecording(false);
    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    tp.ResetSides();
    Run("MACRO Main\nTESTPOINTSAVEFIXTURE\nIPC-D-356A $$YES\nNETLISTFILE \"/Cam/Board.NL\"\n"
        "TOPMAPFILE \"Top.MAP\"\nBOTTOMMAPFILE \"Bot.Map\"\nTOPPLATE 2, 1, 0.5, 0.125, \"Guide-2.DRL\"\n"
        "BOTTOMPLATE 7, 1, 1, 1, \"Never.drl\"\nBOTTOMPLATE 3, 0, 0, 0, \"-\"\nEND\nENDMACRO\n");
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_TRUE(tp.Ipc356A);
    EXPECT_EQ(tp.NetlistFile, "/Cam/Board.NL");
    EXPECT_EQ(tp.Top.MapFile, "Top.MAP");
    EXPECT_EQ(tp.Bottom.MapFile, "Bot.Map");
    EXPECT_EQ(tp.Top.Plates[2].FileName, "Guide-2.DRL");
    EXPECT_TRUE(tp.Top.Plates[2].Enabled);
    EXPECT_DOUBLE_EQ(tp.Top.Plates[2].Thickness, 0.125);
    EXPECT_EQ(tp.Bottom.Plates.size(), 7u);
    EXPECT_EQ(tp.Bottom.Plates[3].FileName, "");
}

}  // namespace

namespace {

// TESTPOINTSTAGGER sets the current side's settings and records them back.
TEST_F(MacroRecorderTest, StaggerBlockSetsTheCurrentSide)
{
    UseDesign();
    SetMacroRecording(false);
    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    tp.ResetSides();
    tp.Bottom.SetTargetLayer(1);
    Run("MACRO Main\nTESTPOINTSTAGGER\nSIDE \"BOTTOM\"\nPROBESPACING 0.05\nMAXFLASHSIZE 0\nUSEMIDDLE $$YES\n"
        "WINDOW $$NO\nINITIALDIRECTION \"Right/Down\"\nEND\nENDMACRO\n");
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(tp.Layer, 1);
    EXPECT_EQ(tp.Bottom.ProbeSpacing, 127000);
    EXPECT_EQ(tp.Bottom.MaxFlash, 0);
    EXPECT_EQ(tp.Bottom.Options, kTestSideUseMiddle | kTestSideStaggerRD);
    EXPECT_EQ(tp.Top.ProbeSpacing, 116840);
}

TEST_F(MacroRecorderTest, Ipc356ExportBlockWritesTheCurrentSettings)
{
    tagNETLIST_SETTINGS& s = GetDesignEnv().Netlists[0];
    s.OutFile = "/tmp/Board.ipc";
    s.DrillLayer = 2;
    s.Ipc.Format = 2;
    s.Ipc.IncludeIsolatedPads = 0;
    s.Ipc.MaximumAdjacencyDistance = 63500;
    SetCurrentExportSettings(s);
    MacroRecorderState().text.clear();
    RecordMacroCommand(Id("EXPORTIPCD356A"));
    EndMacroRecordCommand();
    ClearCurrentExportSettings();
    const std::string& t = Text();
    EXPECT_NE(t.find("EXPORTIPCD356A"), std::string::npos) << t;
    for (const char* line : {"Format\t2", "OutFile\t\"/tmp/Board.ipc\"", "DrillLyr\t3", "UnconnectedPads\t$$NO",
                             "NetAdjacencyDist\t0.025", "CoIncidenceTolerance\t0.003937008"})
        EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
}

}  // namespace

TEST_F(MacroRecorderTest, AGoBlockWritesItsSettingsQuotedOrAsGiven)
{
    RecordMacroCommand(Id("VIEWALL"));
    RecordMacroGoBlock(Id("IMPORTAP"), {{"FILE", "a \"b\".txt", true}, {"CONVERTER", "-1", false}});
    EXPECT_EQ("VIEWALL\nIMPORTAP\n\tFILE\t\"a \\\"b\\\".txt\"\n\tCONVERTER\t-1\n\tGO\nEND\n", Text());
}
