// The settings lines of the display, the file kinds and the fill, V-cut, redline and selection
// blocks: each value lands where the program's dialogs keep it, a value past its limit stops the
// macro with the block's text and leaves the setting as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "MacroFixture.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/Highlights.h"
#include "support/Units.h"

namespace {

// Feeds settings lines to the macro interpreter and reads back where they land: the design
// environment, the display options, a layer's fields, the select filter or the log. The usual test
// runs good values first and then walks a table of cases, each with the line and whether it must
// stop the macro with a syntax error. This shell keeps the move destinations, which have no record
// to look at, and hands the last one back when the recorder asks for it. Lengths are typed in
// inches and stored in database units, kInch to the inch; layers are typed from 1 and stored from
// 0.
struct tagMOVESHELL final : CQuietMacroShell {
    void SetMoveDestination(int layer) override { destinations.push_back(layer); }
    // The last destination set is the one in force. An empty list gives -1, the same value that
    // TOLAYER 0 stores, so both mean that there is no destination layer.
    int MoveDestinationLayer() override { return destinations.empty() ? -1 : destinations.back(); }
    std::vector<int> destinations;
};

using SettingBodiesTest = MacroShellTest<tagMOVESHELL>;

// A line (or lines) and whether it stops the macro.
struct SettingCase {
    // Mostly whole macro lines, put into a block by the test. The EXTENSIONS test keeps only the
    // value here and adds the keyword and the quotes itself.
    std::string lines;
    bool stops;
};

}  // namespace

TEST_F(SettingBodiesTest, DisplayLinesSetTheEnvironment)
{
    // The argument of SHOWDRILLPATH is arithmetic: 2 - 1 must store 1, and 1 - 1 in the second run
    // must store 0. A reader that stopped at the first number would switch the view on both times.
    Run(Wrap("SHOWDRILLPATH 2 - 1\nFILMBOX 10, 8.5\nOFFSETS 1.5, -2\nSCALE 2, 0.5\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagDESIGNENV& env = GetDesignEnv();
    EXPECT_EQ(env.DisplayNC.UpPathView, 1);
    EXPECT_EQ(env.FilmBox.Width, 10 * kInch);
    // 8.5 inches as a whole-number fraction, 17 * 2540000 / 2 = 21590000 units, so the expected
    // value has no rounding of its own.
    EXPECT_EQ(env.FilmBox.Height, 17 * kInch / 2);
    EXPECT_DOUBLE_EQ(env.HpglIn.OffsetX, 1.5);
    EXPECT_DOUBLE_EQ(env.HpglIn.OffsetY, -2);
    EXPECT_DOUBLE_EQ(env.HpglIn.ScaleX, 2);
    EXPECT_DOUBLE_EQ(env.HpglIn.ScaleY, 0.5);
    Run(Wrap("SHOWDRILLPATH 1 - 1\n"));
    EXPECT_EQ(GetDesignEnv().DisplayNC.UpPathView, 0);
}

TEST_F(SettingBodiesTest, ShowPromptSwitchesThePromptLine)
{
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        // The opposite state goes in first, so the line has something to change in both passes.
        // EnablePrompt returns the state it replaces, which is how the check below reads what the
        // line left; passing true there also leaves the prompt on.
        EnablePrompt(!on);
        Run(Wrap(std::string("SHOWPROMPT ") + (on ? "$$YES" : "$$NO") + "\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(EnablePrompt(true), on);
    }
}

TEST_F(SettingBodiesTest, FilmBoxTakesANamedColourAndRefusesASizeOfNothing)
{
    // The line names a colour but the record holds its index in the program's colour table. The
    // test defines the entry itself, and spells it "Green" in the macro against "green" in the
    // table to show that case does not matter.
    constexpr size_t kGreen = 6;
    ProgramColors().entries[kGreen].defined = true;
    ProgramColors().entries[kGreen].rgb = 0x00FF00u;
    ProgramColors().entries[kGreen].name = "green";
    Run(Wrap("FILMBOX 4, 3, \"Green\"\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(GetDesignEnv().FilmBox.Color, static_cast<int>(kGreen));
    EXPECT_EQ(GetDesignEnv().FilmBox.Width, 4 * kInch);
    // One database unit is the smallest box side (a ten-millionth of an inch rounds to nothing).
    for (const SettingCase& c :
         {SettingCase{"FILMBOX 0.000001, 3", false}, SettingCase{"FILMBOX 0.0000001, 3", true},
          SettingCase{"FILMBOX 0, 3", true}, SettingCase{"FILMBOX 4", true},
          SettingCase{"FILMBOX 4, 3, \"nosuch\"", true}, SettingCase{"FILMBOX \"4\", 3", true}}) {
        SCOPED_TRACE(c.lines);
        // Seven inches is the mark for a line that was refused, as the accepted line gives a
        // height of 3. On the width, 0.000001 inch is 2.54 units and passes, while 0.0000001 inch
        // is 0.254 units and comes to nothing.
        GetDesignEnv().FilmBox.Height = 7 * kInch;
        Run(Wrap(c.lines + "\n"));
        EXPECT_EQ(LastMacroError(), c.stops ? kMacroSyntax : 0) << LastMacroErrorMessage();
        EXPECT_EQ(GetDesignEnv().FilmBox.Height, c.stops ? 7 * kInch : 3 * kInch);
    }
}

TEST_F(SettingBodiesTest, HpglScaleMustBeAboveZero)
{
    for (const SettingCase& c :
         {SettingCase{"SCALE 0.001, 0.001", false}, SettingCase{"SCALE 0, 1", true}, SettingCase{"SCALE 1, -1", true},
          SettingCase{"SCALE 1", true}, SettingCase{"OFFSETS 0, 0", false}, SettingCase{"OFFSETS 1, 2, 3", true}}) {
        SCOPED_TRACE(c.lines);
        GetDesignEnv().HpglIn.ScaleX = 9;
        GetDesignEnv().HpglIn.OffsetX = 9;
        Run(Wrap(c.lines + "\n"));
        EXPECT_EQ(LastMacroError(), c.stops ? kMacroSyntax : 0) << LastMacroErrorMessage();
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the line begins with SCALE. Only the X value is compared afterwards: "SCALE 1, -1" has a
        // good first value and a bad second, and finding 9 shows that nothing is stored until both
        // have passed.
        const bool scale = c.lines.rfind("SCALE", 0) == 0;
        EXPECT_EQ(scale ? GetDesignEnv().HpglIn.ScaleX : GetDesignEnv().HpglIn.OffsetX,
                  c.stops     ? 9
                      : scale ? 0.001
                              : 0);
    }
}

TEST_F(SettingBodiesTest, ExtensionsFillTheirListUpToItsField)
{
    Run(Wrap("EXTENSIONS\nGERBER \"gbx;gbr\"\nDESIGNS \"cam\"\nIPC2581 \"cvg\"\nTOOL \"tol\"\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagEXTENSIONS& e = GetDesignEnv().Extensions;
    EXPECT_EQ(e.Lists[kExtGerber], "gbx;gbr");
    EXPECT_EQ(e.Lists[kExtDesign], "cam");
    EXPECT_EQ(e.Lists[kExtIpc2581], "cvg");
    EXPECT_EQ(e.Lists[kExtTool], "tol");
    // The field holds 80 characters: one more would be cut, so the line stops instead.
    for (const SettingCase& c :
         {SettingCase{std::string(80, 'x'), false}, SettingCase{std::string(81, 'x'), true}, SettingCase{"", true}}) {
        SCOPED_TRACE(c.lines.size());
        GetDesignEnv().Extensions.Set(kExtDrill, "drl");
        Run(Wrap("EXTENSIONS\nDRILL \"" + c.lines + "\"\nEND\n"));
        EXPECT_EQ(LastMacroError(), c.stops ? kMacroSyntax : 0) << LastMacroErrorMessage();
        EXPECT_EQ(GetDesignEnv().Extensions.Lists[kExtDrill], c.stops ? "drl" : c.lines);
    }
    EXPECT_TRUE(Logged("Syntax error at line: 3 - EXTENSIONS: Invalid 'DRILL' value"))
        << ::testing::PrintToString(LogTexts());
}

TEST_F(SettingBodiesTest, HighlightColoursGoToTheDisplayOptionsAndTheDrawing)
{
    constexpr size_t kRed = 5;
    ProgramColors().entries[kRed].defined = true;
    ProgramColors().entries[kRed].rgb = 0x0000FFu;
    ProgramColors().entries[kRed].name = "red";
    Run(Wrap("HILICOLORS\nSELECT \"RED\"\nDRC \"red\"\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The option holds the name as the colour table spells it, not as the macro typed it: "RED" is
    // stored as "red". The drawing's own colour, checked below, is the table index.
    EXPECT_EQ(Options().display.Text("Highlight Select"), "red");
    EXPECT_EQ(Options().display.Text("Highlight DRC"), "red");
    EXPECT_EQ(SelectHighlightColor(), static_cast<int>(kRed));
    EXPECT_EQ(DrcHighlightColor(), static_cast<int>(kRed));
    // The text in force is read before the bad line, so the check needs no knowledge of the
    // default. A refused colour has to leave both the option and its text alone.
    const std::string query = Options().display.Text("Highlight Normal");
    Run(Wrap("HILICOLORS\nQUERY \"no such colour\"\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_EQ(Options().display.Text("Highlight Normal"), query);
}

TEST_F(SettingBodiesTest, LayerFileKindAndExtents)
{
    Run(Wrap("LAYERN 2\nFTYPE \"Drill\"\nEXTENTS 0.5, 1, 2, 3.5\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // LAYERN 2 is the layer at index 1. "Drill" and "NC" are two names for the same file kind, 1,
    // and names match in either case.
    const CLayer* layer = GetLayerTable()->GetLayer(1);
    EXPECT_EQ(layer->Ftype, 1);
    EXPECT_EQ(layer->extents, TRct<int>(kInch / 2, kInch, 2 * kInch, 7 * kInch / 2));
    struct Kind {
        const char* value;
        int kind;  // -1: stops
    };
    for (const Kind& k : {Kind{"\"gerber\"", 0}, Kind{"\"NC\"", 1}, Kind{"\"HPGL\"", 2}, Kind{"\"IPCD350\"", 8},
                          Kind{"8", 8}, Kind{"2", 2}, Kind{"3", -1}, Kind{"9", -1}, Kind{"\"Excellon\"", -1}}) {
        SCOPED_TRACE(k.value);
        // Five is a kind that none of the cases gives, so a refused value is seen by its staying.
        // The numbers 3 and 9 stop the macro although 2 and 8 are taken: a number has to be one of
        // the known kinds, not just within a range.
        GetLayerTable()->GetLayer(1)->Ftype = 5;
        Run(Wrap(std::string("LAYERN 2\nFTYPE ") + k.value + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), k.kind < 0 ? kMacroSyntax : 0) << LastMacroErrorMessage();
        EXPECT_EQ(GetLayerTable()->GetLayer(1)->Ftype, k.kind < 0 ? 5 : k.kind);
    }
    // A box of no size is accepted, as its right side is not left of its left side. With 0.9 after
    // 1 the sides are crossed and the line stops.
    for (const SettingCase& c : {SettingCase{"EXTENTS 1, 1, 1, 1", false}, SettingCase{"EXTENTS 1, 1, 0.9, 2", true},
                                 SettingCase{"EXTENTS 1, 1, 2", true}}) {
        SCOPED_TRACE(c.lines);
        Run(Wrap("LAYERN 2\n" + c.lines + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), c.stops ? kMacroSyntax : 0) << LastMacroErrorMessage();
    }
}

TEST_F(SettingBodiesTest, PourLinesFillTheAddPolygonSettings)
{
    Run(Wrap("POUR\nBORDER 1\nFILLMETHOD 0\nFILLTYPE 1\nTYPE 2\nHATCHLINE 2, 12, 0.01, 30\nLAYER 3\n"
             "DRAWCLR 0.015\nFLASHCLR 0.025\nMINAREA 0.003\nOUTLINEDCODE 11\nFILLDCODE 14\nFILLSTYLE 1\n"
             "SMOOTH $$NO\nDOTDATA 15, 0.05, 0.06, 0, 1, 0.01, -0.02\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagAP_POUR& p = GetDesignEnv().ApPour;
    EXPECT_EQ(p.BorderSource, 1);
    EXPECT_EQ(p.FillMethod, 0);
    EXPECT_EQ(p.FillType, 1);
    EXPECT_EQ(p.VectorPattern, 2);
    EXPECT_EQ(p.Hatch[1].Dcode, 12);
    EXPECT_EQ(p.Hatch[1].Step, kInch / 100);
    EXPECT_DOUBLE_EQ(p.Hatch[1].Angle, 30);
    EXPECT_EQ(p.DestLayer, 2);
    EXPECT_EQ(p.DrawClearance, 38100);
    EXPECT_EQ(p.FlashClearance, 63500);
    EXPECT_EQ(p.MinimumSize, 7620);
    EXPECT_EQ(p.BorderDcode, 11);
    EXPECT_EQ(p.FillDcode, 14);
    EXPECT_EQ(p.FillStyle, 1);
    EXPECT_FALSE(p.Smooth);
    EXPECT_EQ(p.DotDcode, 15);
    EXPECT_EQ(p.RowSpacing, kInch / 20);
    EXPECT_EQ(p.ColumnSpacing, 152400);
    EXPECT_FALSE(p.CentreToCentre);
    EXPECT_TRUE(p.RowStagger);
    EXPECT_EQ(p.OffsetRow1, kInch / 100);
    EXPECT_EQ(p.OffsetRow2, -kInch / 50);
    // DCODE is short for both codes at once: it overwrites the 11 and the 14 set above with 20.
    // LAYER 0 is stored as -1, no particular layer.
    Run(Wrap("POUR\nDCODE 20\nLAYER 0\nEND\n"));
    EXPECT_EQ(GetDesignEnv().ApPour.BorderDcode, 20);
    EXPECT_EQ(GetDesignEnv().ApPour.FillDcode, 20);
    EXPECT_EQ(GetDesignEnv().ApPour.DestLayer, -1);
    // The limits of the pattern codes and the three hatch lines.
    for (const SettingCase& c :
         {SettingCase{"TYPE 3", false}, SettingCase{"TYPE 4", true}, SettingCase{"TYPE -1", true},
          SettingCase{"HATCHLINE 3, -1, 0.01, 0", false}, SettingCase{"HATCHLINE 4, 10, 0.01, 0", true},
          SettingCase{"HATCHLINE 0, 10, 0.01, 0", true}, SettingCase{"HATCHLINE 1, 10, 0.01", true},
          SettingCase{"DRAWCLR 0", false}, SettingCase{"DRAWCLR -0.001", true}, SettingCase{"DOTDATA 10, 0.1", true},
          SettingCase{"LAYER 1000", true}}) {
        SCOPED_TRACE(c.lines);
        Run(Wrap("POUR\n" + c.lines + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), c.stops ? kMacroSyntax : 0) << LastMacroErrorMessage();
    }
}

TEST_F(SettingBodiesTest, VCutLinesKeepTheAngleInThousandthsAndTheTolerances)
{
    Run(Wrap("VCUT\nANGLE 30.0009, -1.5, 2\nWEB 0.01, -0.001, 0.002\nOFFSET -0.005, -0.001, 0.003\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The signs are treated in two ways. The angle and web tolerances lose theirs, so -1.5 becomes
    // 1.5 and -0.001 inch becomes 2540 units, while the offset's tolerances keep it and -0.001
    // stays -2540. The angle is held in thousandths: 30.0009 is 30000.9 and is cut to 30000.
    const tagVCUT_PROPERTIES& v = GetDesignEnv().VCut;
    EXPECT_EQ(v.Angle, 30000);
    EXPECT_DOUBLE_EQ(v.AnglePlus, 1.5);
    EXPECT_DOUBLE_EQ(v.AngleMinus, 2);
    EXPECT_EQ(v.Web, kInch / 100);
    EXPECT_EQ(v.WebPlus, 2540);
    EXPECT_EQ(v.WebMinus, 5080);
    EXPECT_EQ(v.Offset, -12700);
    EXPECT_EQ(v.OffsetPlus, -2540);
    EXPECT_EQ(v.OffsetMinus, 7620);
    // Cut toward zero on both sides of it; only the angle on its own keeps the tolerances.
    Run(Wrap("VCUT\nANGLE -45.0009\nEND\n"));
    // -45.0009 is -45000.9 thousandths. Rounding down would give -45001; cutting toward zero gives
    // -45000.
    EXPECT_EQ(GetDesignEnv().VCut.Angle, -45000);
    EXPECT_DOUBLE_EQ(GetDesignEnv().VCut.AnglePlus, 1.5);
    for (const SettingCase& c : {SettingCase{"ANGLE 360", false}, SettingCase{"ANGLE 360.001", true},
                                 SettingCase{"WEB 0", false}, SettingCase{"WEB -0.001", true},
                                 SettingCase{"WEB 0.01, 0.001, 0.001, 0.001", true}, SettingCase{"OFFSET", true}}) {
        SCOPED_TRACE(c.lines);
        Run(Wrap("VCUT\n" + c.lines + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), c.stops ? kMacroSyntax : 0) << LastMacroErrorMessage();
    }
}

TEST_F(SettingBodiesTest, RedlineModesAreTheSevenKinds)
{
    // Both ends of the range are tried with the first value beyond them: modes run from 0 to 6,
    // and a D-code starts at 10. The last case has no such colour in the table.
    for (const SettingCase& c :
         {SettingCase{"MODE 0", false}, SettingCase{"MODE 6", false}, SettingCase{"MODE 7", true},
          SettingCase{"MODE -1", true}, SettingCase{"DCODE 10", false}, SettingCase{"DCODE 9", true},
          SettingCase{"COLOR \"nosuch\"", true}}) {
        SCOPED_TRACE(c.lines);
        Run(Wrap("REDLINE\n" + c.lines + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), c.stops ? kMacroSyntax : 0) << LastMacroErrorMessage();
    }
}

TEST_F(SettingBodiesTest, BreakTabNameMustNameADefinition)
{
    Run(Wrap("ADDBREAKTAB\nNAME \"No Such Tab\"\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_TRUE(Logged("Syntax error at line: 3 - ADDBREAKTAB: no break tab definition named \"No Such Tab\""))
        << ::testing::PrintToString(LogTexts());
}

TEST_F(SettingBodiesTest, ToLayerIsTheMoveDestinationAndSeqNoTheItemAPickTakes)
{
    CLayer* top = GetLayerTable()->GetLayer(0);
    // Three flashes on the first layer get the sequence numbers 0, 1 and 2. SEQNO 2 therefore
    // picks the last of them, and SEQNO 3 below names no item and stops.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(top->AddFlash(TPt<int>(i * kInch, 0), 10, 0, 0, 0, false));
    Run(Wrap("MOVE\nTOLAYER 3\nTOLAYER 0\nEND\nCOPY\nTOLAYER 2\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // Only Move has one destination layer.
    EXPECT_EQ(shell.destinations, (std::vector<int>{2, -1}));
    // COPY takes its TOLAYER line without an error but tells the shell nothing, which is why the
    // list above holds Move's two entries and not a third.
    Run(Wrap("MOVE\nTOLAYER 1000\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);

    Run(Wrap("ERASE\nLAYER 1\nSEQNO 2\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const CSelectFilter& f = CurrentSelectFilter();
    EXPECT_TRUE(f.mode & FILTER_MODE_PICK_REFERENCE);
    ASSERT_NE(f.reference.GetItem(), nullptr);
    EXPECT_EQ(f.reference.GetItem(), top->GetItem(2));
    for (const SettingCase& c : {SettingCase{"SEQNO 3", true}, SettingCase{"SEQNO -1", true},
                                 SettingCase{"SEQNO 1.5", true}, SettingCase{"SEQNO 0", false}}) {
        SCOPED_TRACE(c.lines);
        Run(Wrap("ERASE\nLAYER 1\n" + c.lines + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), c.stops ? kMacroSyntax : 0) << LastMacroErrorMessage();
    }
    const std::string vertex = "VERTEX: the select filter has no vertex selection; the line changed nothing.";
    // The $$NO run comes first, as its check is that the message is nowhere in the log, and the
    // $$YES run puts it there. Neither is an error: the line is accepted and only noted.
    Run(Wrap("ERASE\nVERTEX $$NO\nEND\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_FALSE(Logged(vertex));
    Run(Wrap("ERASE\nVERTEX $$YES\nEND\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_TRUE(Logged(vertex));
}

// The recorder writes an editing block's selection lines from the filter they fill: replayed into
// a filter put back to its defaults, they set it as it was.
TEST_F(SettingBodiesTest, TheRecordedSelectionLinesReplayToTheSameFilter)
{
    struct Block {
        const char* keyword;
        int id;
        const char* lines;
    };
    const Block blocks[] = {
        {"ERASE", 0xB063, "BY 1\nBOUNDARY $$YES\nFLASHES $$NO\nARCS $$NO\nLAYER 1, 3\nPOLARITY \"Clear\"\n"},
        {"ADDBREAKTAB", 0xB079, "NAME \"Tab\"\nLAYER 0\nDRAWS $$NO\nMODE 0\nPOLARITY \"Both\"\n"},
        {"DELETEBREAKTAB", 0xB078, "BY 1\nBOUNDARY $$NO\nLAYER 2\n"},
    };
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.keyword);
        CurrentSelectFilter().Reset();
        // ADDBREAKTAB's NAME line has to name an existing definition, so the block is preceded by
        // one that creates "Tab". The replay further down runs in the same session and finds it
        // still there.
        Run(Wrap("SETUPBREAKTABS\nNAME \"Tab\"\nGO\nEND\n" + std::string(b.keyword) + "\n" + b.lines + "END\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        // A copy, not a reference: the filter is one shared object, and the Reset before the
        // replay would wipe the values to compare with.
        const CSelectFilter set = CurrentSelectFilter();
        MacroRecorderState().text.clear();
        uint16_t flags = 0;
        RecordCommandSettings(b.id, 0, false, flags, 1);
        const std::string recorded = MacroRecorderState().text;
        MacroRecorderState().text.clear();
        EXPECT_EQ(recorded.find("Unhandled"), std::string::npos) << recorded;
        CurrentSelectFilter().Reset();
        shell.destinations.clear();
        Run(Wrap(std::string(b.keyword) + "\n" + recorded + "END\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << recorded;
        const CSelectFilter& again = CurrentSelectFilter();
        EXPECT_EQ(again.mode, set.mode) << recorded;
        EXPECT_EQ(again.kinds, set.kinds) << recorded;
        EXPECT_EQ(again.layers, set.layers) << recorded;
        EXPECT_EQ(again.darkWanted, set.darkWanted) << recorded;
        EXPECT_EQ(again.clearWanted, set.clearWanted) << recorded;
    }
    // Move's destination layer; Copy has none of its own.
    Run(Wrap("MOVE\nTOLAYER 3\nEND\n"));
    // The first id is Move's and must write the destination, stored as 2 and recorded as 3. The
    // second id has no line to expect, and its text must not mention ToLayer even though the shell
    // still holds a destination.
    for (const auto& [id, line] : {std::pair<int, const char*>{0xB065, "\tToLayer\t3\n"}, {0xB061, nullptr}}) {
        MacroRecorderState().text.clear();
        uint16_t flags = 0;
        RecordCommandSettings(id, 0, false, flags, 1);
        const std::string recorded = MacroRecorderState().text;
        MacroRecorderState().text.clear();
        if (line)
            EXPECT_NE(recorded.find(line), std::string::npos) << recorded;
        else
            EXPECT_EQ(recorded.find("ToLayer"), std::string::npos) << recorded;
    }
}
