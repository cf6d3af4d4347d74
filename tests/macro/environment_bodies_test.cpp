// The macro-level environment keywords against a shell that counts the redraws they ask for.
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "macro/MacroShell.h"

namespace {

// Here the keywords stand on their own in the macro, with no block around them, and store into the
// design environment or, for FLAGS, into GetEnvironment(). The shell answers the rest of the
// interface with empty results and counts Redraw requests, from which the tests see whether a
// change asked for the view to be redrawn. Lengths are inches turned into database units at
// 2540000 per inch. A refused line must leave the settings as they were.
class CRedrawShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    void ChangeView(MacroViewAction action) override
    {
        if (action == MacroViewAction::Redraw)
            ++redraws;
    }
    int redraws = 0;
};

class EnvironmentBodiesTest : public MacroTest {
protected:
    // The base fixture is set up before the shell is installed, and TearDown goes the other way
    // round, so the global pointer is cleared before the shell member is destroyed.
    void SetUp() override
    {
        MacroTest::SetUp();
        SetMacroShell(&shell);
    }
    void TearDown() override
    {
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    CRedrawShell shell;
};

}  // namespace

TEST_F(EnvironmentBodiesTest, SettingsLinesStoreTheirValues)
{
    // Remembered because the macro changes the chord angle; it is put back below so that the 5
    // does not remain.
    const int chord = GetChordAngle();
    // PREVIOUSVIEW gives its corners in reverse, (2, 2) and then (1, 0), so storing them has to
    // sort x and y.
    Run(Wrap("FILESPATH \"/Data/Jobs/Board A\"\nMAPPATH \"Maps\"\nUNDO $$NO\nPRECISION 4\nGRIDSIZE 0.05\n"
             "NETID 12\nFLAGS 4096\nCHORDANGLE 5\nPREVIOUSVIEW 2, 2, 1, 0\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagDESIGNENV& env = GetDesignEnv();
    // Paths keep their case.
    EXPECT_EQ(env.FilesPath, "/Data/Jobs/Board A");
    EXPECT_EQ(env.MapPath, "Maps");
    EXPECT_EQ(env.Undo, 0);
    EXPECT_EQ(env.Precision, 4);
    // One value sets both directions: 0.05 * 2540000 = 127000.
    EXPECT_EQ(env.Grid.GridX, 127000);
    EXPECT_EQ(env.Grid.GridY, 127000);
    EXPECT_EQ(env.NetID, 12);
    EXPECT_EQ(GetEnvironment().Flags, 4096u);
    EXPECT_EQ(env.SegmentArcs.ChordAngle, 5);
    // The corners in order, in database units.
    EXPECT_EQ(env.PreviousView.x1, 2540000);
    EXPECT_EQ(env.PreviousView.y1, 0);
    EXPECT_EQ(env.PreviousView.x2, 5080000);
    EXPECT_EQ(env.PreviousView.y2, 5080000);
    EXPECT_EQ(shell.redraws, 1);  // the precision; the grid is not shown
    SetChordAngle(chord);

    Run(Wrap("GRIDSIZE 0.1, 0.02\nUNDO $$YES\nPREVIOUSVIEW 1, 2, 3\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(env.Grid.GridX, 254000);
    EXPECT_EQ(env.Grid.GridY, 50800);
    EXPECT_EQ(env.Undo, 1);
    EXPECT_EQ(env.PreviousView.x1, 2540000);  // three values leave it
}

TEST_F(EnvironmentBodiesTest, UnitsAndMetricViewGoTogether)
{
    struct Case {
        const char* lines;
        int units;
        int metric;
    };
    // VIEWMETRIC changes the unit only when it belongs to the other system: inches become
    // millimetres, but centimetres stay; with $$NO millimetres become inches, but mils stay.
    for (const Case& c : {Case{"UNITS $$MM", kUnitMillimetre, 1}, Case{"UNITS $$MILS", kUnitMil, 0},
                          Case{"UNITS 4", kUnitMicron, 1}, Case{"UNITS $$INCHES\nVIEWMETRIC $$YES", kUnitMillimetre, 1},
                          Case{"UNITS 2\nVIEWMETRIC $$YES", kUnitCentimetre, 1},
                          Case{"UNITS $$MILS\nVIEWMETRIC $$NO", kUnitMil, 0},
                          Case{"UNITS $$MM\nVIEWMETRIC $$NO", kUnitInch, 0}}) {
        SCOPED_TRACE(c.lines);
        shell.redraws = 0;
        Run(Wrap(std::string(c.lines) + "\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(GetDesignEnv().Units, c.units);
        EXPECT_EQ(GetDesignEnv().ViewMetric, c.metric);
        // At least one, since a case may hold two lines that both ask.
        EXPECT_GE(shell.redraws, 1);
    }
}

TEST_F(EnvironmentBodiesTest, BackgroundColourByName)
{
    // A named colour of the table, given back afterwards.
    constexpr size_t kRed = 5;
    // The whole entry is saved because the test overwrites a table shared by the program; it goes
    // back before the first ASSERT, which could otherwise leave the function early.
    const auto saved = ProgramColors().entries[kRed];
    ProgramColors().entries[kRed].defined = true;
    ProgramColors().entries[kRed].rgb = 0x0000FFu;
    // Lower case here, "Red" in the macro: the lookup ignores case.
    ProgramColors().entries[kRed].name = "red";
    Run(Wrap("BKCOLOR \"Red\"\n"));
    ProgramColors().entries[kRed] = saved;
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // What is stored is the index in the table, not the colour value.
    EXPECT_EQ(GetDesignEnv().BkColor, static_cast<int>(kRed));
    EXPECT_EQ(shell.redraws, 1);
}

TEST_F(EnvironmentBodiesTest, ValuesOutOfRangeStopAndKeepTheSetting)
{
    struct Case {
        std::string line;
        const char* stop;
    };
    // 4294967296 is 2^32, one more than 32 unsigned bits hold; 1e30 inches is far beyond an int in
    // database units. PRECISION and BKCOLOR also appear without a value.
    for (const Case& c : {Case{"UNITS 5", "Invalid UNITS value"}, Case{"UNITS -1", "Invalid UNITS value"},
                          Case{"UNITS \"mm\"", "Invalid UNITS value"}, Case{"NETID \"12\"", "Invalid NETID value"},
                          Case{"PRECISION 21", "Invalid PRECISION value"}, Case{"PRECISION", "Invalid PRECISION value"},
                          Case{"GRIDSIZE 0", "Invalid GRIDSIZE parameter"},
                          Case{"GRIDSIZE 0.1, -0.1", "Invalid GRIDSIZE parameter"},
                          Case{"GRIDSIZE 0.1, 0.1, 0.1", "Invalid GRIDSIZE parameter"},
                          Case{"GRIDSIZE 1e30", "Data error"},
                          Case{"BKCOLOR \"no such colour\"", "Invalid color name."},
                          Case{"BKCOLOR", "Invalid color name."},
                          Case{"NETID -1", "Invalid NETID value"},
                          Case{"CHORDANGLE 0", "Invalid CHORDANGLE value"},
                          Case{"CHORDANGLE 91", "Invalid CHORDANGLE value"},
                          Case{"FLAGS 4294967296", "Invalid FLAGS value"},
                          Case{"FILESPATH 12", "Invalid FILESPATH parameter"},
                          Case{"MAPPATH \"" + std::string(261, 'a') + "\"", "MAPPATH: path too long"}}) {
        SCOPED_TRACE(c.line);
        Restart();
        // Taken after Restart; the known values set next differ from what the cases ask for, so a
        // change would show.
        tagDESIGNENV& env = GetDesignEnv();
        env.Units = kUnitMil;
        env.Precision = 3;
        env.Grid.GridX = env.Grid.GridY = 1000;
        env.BkColor = 0;
        env.NetID = 7;
        env.FilesPath = env.MapPath = "kept";
        GetEnvironment().Flags = 1;
        const int chord = env.SegmentArcs.ChordAngle;
        Run(Wrap(c.line + "\n"));
        EXPECT_NE(LastMacroError(), 0);
        EXPECT_NE(LastMacroErrorMessage().find(c.stop), std::string::npos) << LastMacroErrorMessage();
        // The complete set is compared for each line, so one that stops but writes to a
        // neighbouring setting is noticed as well.
        EXPECT_EQ(env.Units, kUnitMil);
        EXPECT_EQ(env.Precision, 3);
        EXPECT_EQ(env.Grid.GridX, 1000);
        EXPECT_EQ(env.Grid.GridY, 1000);
        EXPECT_EQ(env.BkColor, 0);
        EXPECT_EQ(env.NetID, 7);
        EXPECT_EQ(env.FilesPath, "kept");
        EXPECT_EQ(env.MapPath, "kept");
        EXPECT_EQ(GetEnvironment().Flags, 1u);
        EXPECT_EQ(env.SegmentArcs.ChordAngle, chord);
    }
}
