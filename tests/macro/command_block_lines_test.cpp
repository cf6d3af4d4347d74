// The settings lines of the editing, conversion and PostScript plot blocks: each value lands where
// the command reads it, a value on the wrong side of a limit stops the macro with the block's name
// and leaves the setting, and GO hands the command to the shell (the program's own wiring is
// compared with the menu commands in the shell's tests).
#include "MacroFixture.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "fab/PolyOverUnder.h"
#include "fab/RasterToVector.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "nc/NcLayerTransfer.h"
#include "platform/Settings.h"
#include "support/TempFolder.h"

namespace {

// Records what the lines hand to the shell; starts no command.
class CRecordingShell final : public CQuietMacroShell {
public:
    // Calls are kept in order with repeats, so comparing the whole list also shows a line that was
    // passed on twice or out of turn.
    void SetEditSetting(MacroEditSetting setting, int value) override { settings.emplace_back(setting, value); }
    // The command number is noted before false is returned, so a test can see what GO asked for.
    // The macros still end without an error, which shows that a command that did not start is not
    // a macro error.
    bool StartInteractiveCommand(int command) override
    {
        started.push_back(command);
        return false;
    }
    // The true returned here is what the macro later sees as $STATUS 1.
    bool PlotPostScript() override
    {
        ++plots;
        return true;
    }
    std::vector<std::pair<MacroEditSetting, int>> settings;
    std::vector<int> started;
    int plots = 0;
};

// One macro body with its expected outcome. The check runs whether the block succeeded or stopped,
// so a refused line can also be shown to have left the settings alone.
struct tagLINECASE {
    std::string body;
    // Empty: the block runs; else the text of the syntax or data error it stops with.
    std::string error;
    // Called without a test for emptiness, and an empty std::function throws when called. Cases
    // with nothing to check therefore carry a lambda with an empty body.
    std::function<void(CRecordingShell&)> check;
};

class CommandBlockLinesTest : public MacroShellTest<CRecordingShell> {
protected:
    // A fresh session with a settings file of its own, D-codes 10 and 11, and the shell's record
    // empty.
    void Fresh()
    {
        // The restart comes first, because the settings path and the design that follow belong to
        // the new session. The apertures can only be added once UseDesign has provided a list to
        // hold them.
        Restart();
        m_settings = std::make_unique<pxtest::TempFolder>("lines");
        SetSettingsPath(*m_settings / "settings.ini");
        UseDesign();
        CApertureList* list = GetLayerTable()->GetApertureList();
        // A failed ASSERT returns from Fresh alone; the test that called it goes on.
        ASSERT_NE(list, nullptr);
        list->SetAperture(10, new CApRound(10000));
        list->SetAperture(11, new CApRound(20000));
        // The shell belongs to the fixture and is not replaced by this function, so without
        // clearing it a case would also see the calls of the cases before it.
        shell.settings.clear();
        shell.started.clear();
        shell.plots = 0;
    }
    // Each case in a fresh session: the block runs or stops with its error, then its check.
    template <std::size_t N>
    void RunCases(const tagLINECASE (&cases)[N])
    {
        // The array is taken by reference so that its length is deduced, and a new case needs no
        // count to be updated.
        for (const tagLINECASE& c : cases) {
            SCOPED_TRACE(c.body);
            Fresh();
            Run(Wrap(c.body));
            if (c.error.empty()) {
                EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
            } else {
                // Each refusal in these tables is a syntax error. PLOTPS reports refused values
                // with another code, so its cases are checked in a test of their own.
                EXPECT_EQ(LastMacroError(), kMacroSyntax);
                EXPECT_NE(LastMacroErrorMessage().find(c.error), std::string::npos) << LastMacroErrorMessage();
            }
            c.check(shell);
        }
    }
    using Settings = std::vector<std::pair<MacroEditSetting, int>>;
    // Held as a member because the settings path points into this folder for as long as the case
    // runs. Each call of Fresh replaces it, so no case reads settings saved by an earlier one.
    std::unique_ptr<pxtest::TempFolder> m_settings;
};

}  // namespace

TEST_F(CommandBlockLinesTest, EditLinesSetTheCommandsValuesOnTheirSideOfEachLimit)
{
    using S = Settings;
    // The expected list is captured by value: the returned check is stored in the table and runs
    // long after this call has ended, when a reference to the parameter would dangle.
    const auto edit = [](S expected) {
        return [expected](CRecordingShell& s) { EXPECT_EQ(s.settings, expected); };
    };
    // For refused values: the line must stop before anything reaches the shell.
    const auto nothing = [](CRecordingShell& s) { EXPECT_TRUE(s.settings.empty()); };
    const int inch = 2540000;
    const auto spacing = [](int x, int y) {
        return [x, y](CRecordingShell&) {
            EXPECT_EQ(GetDesignEnv().ArraySpacing[0], x);
            EXPECT_EQ(GetDesignEnv().ArraySpacing[1], y);
        };
    };
    // Read before the first case runs, since the accepted SPACING cases change the record. The
    // refused cases compare both directions with these, so in "0.1, -0.1" the good first value
    // must not be stored when the second is bad.
    const int defaultX = GetDesignEnv().ArraySpacing[0];
    const int defaultY = GetDesignEnv().ArraySpacing[1];
    // The values sit on both sides of each limit. At 2,540,000 units to the inch, 0.0000001 is
    // 0.254 units and rounds to a refused 0, while 0.000001 is 2.54 units and is stored as 3.
    // Names are matched without regard to case, as "clear" shows, and "Chamfer" is mode 1. When a
    // line is repeated in a block, each one is passed on.
    const tagLINECASE cases[] = {
        // The new D-code: a user D-code the design defines (10 and 11 here).
        {"TRANSCODE\nNEWDCODE 11\nEND\n", "", edit({{MacroEditSetting::TranscodeDcode, 11}})},
        {"TRANSCODE\nNEWDCODE 10\nEND\n", "", edit({{MacroEditSetting::TranscodeDcode, 10}})},
        {"TRANSCODE\nNEWDCODE 9\nEND\n", "TRANSCODE: Invalid 'NEWDCODE' value", nothing},
        {"TRANSCODE\nNEWDCODE 12\nEND\n", "TRANSCODE: Invalid 'NEWDCODE' value", nothing},
        {"POLARITY\nSETTO \"clear\"\nSETTO \"Dark\"\nEND\n", "",
         edit({{MacroEditSetting::PolarityClear, 1}, {MacroEditSetting::PolarityClear, 0}})},
        {"POLARITY\nSETTO \"Both\"\nEND\n", "POLARITY: Invalid 'SETTO' value", nothing},
        // The join's modes as the recorder numbers them, and by name.
        {"JOIN\nMODE 0\nMODE 2\nMODE \"Chamfer\"\nTRIMSECOND $$YES\nSIZE 0\nEND\n", "",
         edit({{MacroEditSetting::JoinMode, 0},
               {MacroEditSetting::JoinMode, 2},
               {MacroEditSetting::JoinMode, 1},
               {MacroEditSetting::JoinTrimSecond, 1},
               {MacroEditSetting::JoinSize, 0}})},
        {"JOIN\nMODE 3\nEND\n", "JOIN: Invalid 'MODE' value", nothing},
        {"JOIN\nMODE -1\nEND\n", "JOIN: Invalid 'MODE' value", nothing},
        {"JOIN\nSIZE -0.001\nEND\n", "JOIN: Invalid 'SIZE' value", nothing},
        // The array's pitch: above 0 in both directions; a length below one database unit is 0.
        {"ADDARRAY\nSPACING 0.1, 0.2\nEND\n", "", spacing(inch / 10, inch / 5)},
        {"ADDARRAY\nSPACING 0, 0.2\nEND\n", "ADDARRAY: Invalid 'SPACING' value", spacing(defaultX, defaultY)},
        {"VENT\nSPACING 0.1, -0.1\nEND\n", "VENT: Invalid 'SPACING' value", spacing(defaultX, defaultY)},
        {"VENT\nSPACING 0.0000001, 0.1\nEND\n", "VENT: Invalid 'SPACING' value", spacing(defaultX, defaultY)},
        {"VENT\nSPACING 0.000001, 0.1\nEND\n", "", spacing(3, inch / 10)},
        {"ADDARRAY\nDCODE 11\nEND\n", "", [](CRecordingShell&) { EXPECT_EQ(GetDesignEnv().CurrentDcode, 11); }},
        {"ADDARRAY\nDCODE 12\nEND\n", "ADDARRAY: Invalid 'DCODE' value",
         [](CRecordingShell&) { EXPECT_EQ(GetDesignEnv().CurrentDcode, 0); }},
    };
    RunCases(cases);
}

TEST_F(CommandBlockLinesTest, OverUnderLinesAreKeptInTheSettingsFileTheCommandReads)
{
    // The last four columns are what the settings file must give back. A refused or missing line
    // shows the defaults: 25400 units (0.01 inch), 10 percent, basis 0 and outer oversize 1. The
    // basis names stand for 0 (Area), 1 (min) and 2 (Maximum), and with two BASIS lines the later
    // one holds. An AMOUNT of 0.004 is 10160 units.
    const struct {
        const char* body;
        const char* error;
        int amount;
        double percent;
        int basis;
        int outer;
    } cases[] = {
        {"AMOUNT 0.004\nOVERSIZE $$NO\n", "", 10160, 10.0, 0, 0},
        {"AMOUNT 0\n", "POLYOVERUNDERSIZE: Invalid 'AMOUNT' value", 25400, 10.0, 0, 1},
        {"AMOUNT 0.000001\n", "", 3, 10.0, 0, 1},
        {"PERCENT 0\n", "POLYOVERUNDERSIZE: Invalid 'PERCENT' value", 25400, 10.0, 0, 1},
        {"PERCENT 0.5\nBASIS \"Maximum\"\n", "", 25400, 0.5, 2, 1},
        {"BASIS \"min\"\n", "", 25400, 10.0, 1, 1},
        {"BASIS 2\nBASIS \"Area\"\n", "", 25400, 10.0, 0, 1},
        {"BASIS 3\n", "POLYOVERUNDERSIZE: Invalid 'BASIS' value", 25400, 10.0, 0, 1},
        {"BASIS \"Volume\"\n", "POLYOVERUNDERSIZE: Invalid 'BASIS' value", 25400, 10.0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The new settings file matters here, as the accepted lines write to it and a later case
        // expects the defaults for what it does not set.
        Fresh();
        Run(Wrap(std::string("POLYOVERUNDERSIZE\n") + c.body + "END\n"));
        if (*c.error == '\0') {
            EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        } else {
            EXPECT_EQ(LastMacroError(), kMacroSyntax);
            EXPECT_NE(LastMacroErrorMessage().find(c.error), std::string::npos) << LastMacroErrorMessage();
        }
        // What a command started next would read.
        PolyOverUnderSettings() = tagPOLYOVERUNDER();
        // The record in memory has just been put back to its defaults, so the values checked below
        // must come from the file. Without that reset the test would pass even if the block never
        // saved anything.
        LoadPolyOverUnderSettings();
        const tagPOLYOVERUNDER& s = PolyOverUnderSettings();
        EXPECT_EQ(s.amount, c.amount);
        EXPECT_DOUBLE_EQ(s.percent, c.percent);
        EXPECT_EQ(s.basis, c.basis);
        EXPECT_EQ(s.outerOversize, c.outer);
    }
}

TEST_F(CommandBlockLinesTest, ConversionLinesSetTheirRecordsWithinTheirLimits)
{
    // Layers count from 1 in the lines and from 0 in the records, with -1 for no single layer. For
    // the optimize blocks both 0 and -1 are accepted and stored as -1, while -2 is refused;
    // RASTER2VECTOR refuses 0.
    const tagLINECASE cases[] = {
        {"OPTIMIZENC\nLAYER 2\nMETHOD \"W\"\nSORTTOOLSBY \"Size\"\nSWATH 0.2\nEND\n", "",
         [](CRecordingShell&) {
             const tagNC_INFO& s = GetDesignEnv().NcInfo;
             EXPECT_EQ(s.Layer, 1);
             // METHOD is translated on its way in: "W" is stored as 2, and the number 7 in the
             // next case as 4.
             EXPECT_EQ(s.SortType, 2);
             EXPECT_EQ(s.ToolSort, 1);
             EXPECT_EQ(s.SwathWidth, 508000);
         }},
        {"OPTIMIZEDRILL\nLAYER 0\nMETHOD 7\nSORTTOOLSBY 0\nSWATH 0\nEND\n", "",
         [](CRecordingShell&) {
             const tagNC_INFO& s = GetDesignEnv().NcInfo;
             EXPECT_EQ(s.Layer, -1);
             EXPECT_EQ(s.SortType, 4);
             EXPECT_EQ(s.ToolSort, 0);
             EXPECT_EQ(s.SwathWidth, 0);
         }},
        {"OPTIMIZENC\nLAYER -1\nEND\n", "", [](CRecordingShell&) { EXPECT_EQ(GetDesignEnv().NcInfo.Layer, -1); }},
        {"OPTIMIZENC\nLAYER -2\nEND\n", "OPTIMIZENC: Invalid 'LAYER' value", [](CRecordingShell&) {}},
        {"OPTIMIZENC\nMETHOD \"Q\"\nEND\n", "OPTIMIZENC: Invalid 'METHOD' value", [](CRecordingShell&) {}},
        {"OPTIMIZENC\nSORTTOOLSBY 2\nEND\n", "OPTIMIZENC: Invalid 'SORTTOOLSBY' value", [](CRecordingShell&) {}},
        {"OPTIMIZEDRILL\nSWATH -0.1\nEND\n", "OPTIMIZEDRILL: Invalid 'SWATH' value", [](CRecordingShell&) {}},
        {"RASTER2VECTOR\nLAYER 2\nFILLPATTERN 3\nFILLSTYLE 1\nBORDERDCODE 11\nFILLDCODE 10\nOUTSET $$YES\n"
         "DIFFCHECK $$YES\nDIFFSIZE 0.001\nHATCHLINE 3, 11, 0.02, 45\nHATCHLINE 1, -1, 0, 0\nEND\n",
         "",
         [](CRecordingShell&) {
             const tagAP_POUR& s = GetRasterToVectorSettings();
             EXPECT_EQ(s.VectorPattern, 3);
             EXPECT_EQ(s.FillStyle, 1);
             EXPECT_EQ(s.BorderDcode, 11);
             EXPECT_EQ(s.FillDcode, 10);
             EXPECT_TRUE(s.Outset);
             EXPECT_TRUE(s.CheckDifferences);
             EXPECT_EQ(s.DifferenceTolerance, 2540);
             // The first value of HATCHLINE picks the row, counted from 1, so 3 lands in Hatch[2].
             // Its step of 0.02 inch is 50800 units and the angle stays in degrees.
             EXPECT_EQ(s.Hatch[2].Dcode, 11);
             EXPECT_EQ(s.Hatch[2].Step, 50800);
             EXPECT_DOUBLE_EQ(s.Hatch[2].Angle, 45.0);
             // A row with D-code -1 may have step 0, while the same step with D-code 10 is refused
             // in a case below.
             EXPECT_EQ(s.Hatch[0].Dcode, -1);
         }},
        {"RASTER2VECTOR\nFILLPATTERN 4\nEND\n", "RASTER2VECTOR: Invalid 'FILLPATTERN' value",
         [](CRecordingShell&) { EXPECT_NE(GetRasterToVectorSettings().VectorPattern, 4); }},
        {"RASTER2VECTOR\nFILLSTYLE 2\nEND\n", "RASTER2VECTOR: Invalid 'FILLSTYLE' value", [](CRecordingShell&) {}},
        {"RASTER2VECTOR\nHATCHLINE 4, 10, 0.02, 0\nEND\n", "RASTER2VECTOR: Invalid 'HATCHLINE' value",
         [](CRecordingShell&) {}},
        {"RASTER2VECTOR\nHATCHLINE 1, 10, 0, 0\nEND\n", "RASTER2VECTOR: Invalid 'HATCHLINE' value",
         [](CRecordingShell&) {}},
        {"RASTER2VECTOR\nDIFFSIZE -0.001\nEND\n", "RASTER2VECTOR: Invalid 'DIFFSIZE' value", [](CRecordingShell&) {}},
        {"RASTER2VECTOR\nLAYER 0\nEND\n", "RASTER2VECTOR: Invalid 'LAYER' value", [](CRecordingShell&) {}},
        {"NC2GERBER\nFROMLAYER 1\nTOLAYER 3\nEND\n", "",
         [](CRecordingShell&) {
             EXPECT_EQ(NcToGerberLayers().source, 0);
             EXPECT_EQ(NcToGerberLayers().target, 2);
         }},
        {"MILL2GERBER\nTOLAYER 0\nEND\n", "MILL2GERBER: Invalid 'TOLAYER' value",
         [](CRecordingShell&) { EXPECT_EQ(NcToGerberLayers().target, -1); }},
    };
    RunCases(cases);
}

// The lines a conversion does not take are read and said so; a conversion the layers refuse sets
// $STATUS 0 with the reason.
TEST_F(CommandBlockLinesTest, UnusedLinesAndRefusedConversionsAreLogged)
{
    Fresh();
    // Layer 1 has not been made an NC layer, so the conversion has no valid source. $s starts at
    // -1, so the 0 found later was set by GO. The second block runs in the same macro and shows
    // that the refused conversion did not stop it.
    Run(Wrap("SETGLOBAL $s = -1\nDRILL2GERBER\nFROMLAYER 1\nTOLAYER 2\nSLOTS2DRAWS $$YES\nGO\nEND\nSET $s = $$STATUS\n"
             "RASTER2VECTOR\nSTARTDCODE 20\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("s"), 0);
    EXPECT_TRUE(Logged("DRILL2GERBER: SLOTS2DRAWS $$YES is not used; the NC items are copied as NC to Gerber "
                       "copies them."))
        << ::testing::PrintToString(LogTexts());
    EXPECT_TRUE(Logged("DRILL2GERBER: nothing converted; FROMLAYER must name an NC layer and TOLAYER another layer "
                       "that is not an NC layer."))
        << ::testing::PrintToString(LogTexts());
    EXPECT_TRUE(Logged("RASTER2VECTOR: STARTDCODE 20 is not used; the conversion draws with BORDERDCODE and "
                       "FILLDCODE."))
        << ::testing::PrintToString(LogTexts());
}

// The select group's operation is no setting of these commands: read, logged, a text refused.
TEST_F(CommandBlockLinesTest, OperationLinesOfTheEditingBlocksAreLogged)
{
    Fresh();
    // In these two blocks a number is read and passed over with a log entry. JOIN is different:
    // its MODE line is a real setting.
    Run(Wrap("TRANSCODE\nMODE 1\nEND\nPOLYOVERUNDERSIZE\nOPERATION 2\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_TRUE(Logged("MODE: the editing commands have no selection operation; the line changed nothing."))
        << ::testing::PrintToString(LogTexts());
    EXPECT_TRUE(Logged("OPERATION: the editing commands have no selection operation; the line changed nothing."))
        << ::testing::PrintToString(LogTexts());
    Fresh();
    // Text is refused even though the line has no effect with a number, so the value's type is
    // still checked.
    Run(Wrap("POLARITY\nMODE \"Add\"\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_NE(LastMacroErrorMessage().find("POLARITY: Invalid 'MODE' value"), std::string::npos)
        << LastMacroErrorMessage();
}

// GO: the editing blocks start their command through the shell (the select-group blocks only
// after the group check), the PostScript block plots through it.
TEST_F(CommandBlockLinesTest, GoHandsTheCommandToTheShell)
{
    // The numbers are the commands the shell is asked to start, in order. ADDARRAY and VENT ask
    // for the same one, 1260, and a block with two GO lines asks twice.
    const struct {
        const char* body;
        std::vector<int> started;
    } cases[] = {
        {"TRANSCODE\nBY 3\nGO\nEND\n", {1440}},
        {"POLARITY\nBY 1\nGO 0, 0, 1, 1\nEND\n", {1420}},
        {"POLYOVERUNDERSIZE\nBY 3\nGO\nEND\n", {1585}},
        {"JOIN\nGO 0, 0, 1, 1\nEND\n", {1500}},
        {"ADDARRAY\nGO 0, 0, 1, 1\nEND\n", {1260}},
        {"VENT\nGO 0, 0, 1, 1\nGO 0, 0, 1, 1\nEND\n", {1260, 1260}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Fresh();
        Run(Wrap(c.body));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(shell.started, c.started);
    }
    Fresh();
    // SCALE 0.5 comes before FITTOPAGE $$YES, and the later line wins: fitting the page is stored
    // as scale 0.
    Run(Wrap("SETGLOBAL $s = -1\nPLOTPS\nSCALE 0.5\nFITTOPAGE $$YES\nGREYSCALE $$YES\nGO\nEND\nSET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(shell.plots, 1);
    EXPECT_EQ(Number("s"), 1);
    const tagPLOT& plot = GetDesignEnv().Plots[kPlotPostScript];
    EXPECT_EQ(plot.Scale, 0.0);
    // Grey scale fills (bit 0, the dialog's Fill); MODE changes only the fill.
    EXPECT_EQ(plot.Options & 0x11u, 0x11u);
    // MODE takes a name in either case or a number, where 2 fills and 1 does not. The rows
    // alternate, starting from the fill that GREYSCALE turned on, so each one has to change the
    // bit to pass.
    const struct {
        const char* mode;
        bool fill;
    } modes[] = {{"\"Sketch\"", false}, {"\"Fill\"", true}, {"\"outline\"", false}, {"2", true}, {"1", false}};
    // No fresh session here: the 0x10 bit set by GREYSCALE above has to survive each MODE line.
    for (const auto& m : modes) {
        Run(Wrap(std::string("PLOTPS\nMODE ") + m.mode + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), 0) << m.mode;
        EXPECT_EQ((GetDesignEnv().Plots[kPlotPostScript].Options & 1u) != 0, m.fill) << m.mode;
        EXPECT_NE(GetDesignEnv().Plots[kPlotPostScript].Options & 0x10u, 0u) << m.mode;
    }
    for (const char* mode : {"3", "-1", "\"Dots\""}) {
        Run(Wrap(std::string("PLOTPS\nMODE ") + mode + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroDataError) << mode;
    }
    // Turning the fit off gives scale 1, not the 0.5 set before the fit was turned on.
    Run(Wrap("PLOTPS\nFITTOPAGE $$NO\nEND\n"));
    EXPECT_EQ(GetDesignEnv().Plots[kPlotPostScript].Scale, 1.0);
    // A negative scale is refused and the scale kept; 0 fits the page.
    for (const char* scale : {"-0.001", "-1"}) {
        // Even -0.001 is refused, so the limit lies at 0 itself, and the 1.0 from the line above
        // must still be there.
        Run(Wrap(std::string("PLOTPS\nSCALE ") + scale + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroDataError) << scale;
        EXPECT_EQ(GetDesignEnv().Plots[kPlotPostScript].Scale, 1.0) << scale;
    }
    Run(Wrap("PLOTPS\nSCALE 0\nEND\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(GetDesignEnv().Plots[kPlotPostScript].Scale, 0.0);
}
