// The SCALELAYERS block's settings and GO against a shell that notes the settings it scales with.
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "appsvc/Env.h"
#include "macro/MacroShell.h"

namespace {

// Runs SCALELAYERS blocks through the macro interpreter against a shell that scales nothing
// itself. A GO ends in ScaleLayers, which turns the design's Scale record as it stands at that
// moment into one text in runs. The first test compares these texts; the second reads the record
// itself after a line that must stop the macro. The interpreter gets a bare pointer to the
// fixture's member, so TearDown must take the shell out before that member is destroyed.
class CScaleShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    bool ScaleLayers() override
    {
        const tagSCALE& s = GetDesignEnv().Scale;
        // std::to_string gives a double six decimals and an integer none, so a factor of 2 reads
        // "2.000000" and an offset of one inch reads "2540000".
        runs.push_back(std::to_string(s.ScaleX) + "," + std::to_string(s.ScaleY) + "," + std::to_string(s.OffsetX) +
                       "," + std::to_string(s.OffsetY) + "," + std::to_string(s.Layer));
        return true;
    }
    std::vector<std::string> runs;
};

class ScaleLayerBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        SetMacroShell(&shell);
    }
    void TearDown() override
    {
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    CScaleShell shell;
};

}  // namespace

TEST_F(ScaleLayerBodiesTest, EachGoScalesWithTheSettingsAsTheyStand)
{
    // One SCALE value sets both axes. Layers are typed from 1 and stored from 0, so LAYER 3 is
    // kept as 2 and LAYER 0 as -1. No line touches the offsets between the two GOs, so the second
    // run repeats them.
    Run(Wrap("SETGLOBAL $s = -1\nSCALELAYERS\nSCALE 2\nOFFSETS 1, -0.5\nLAYER 3\nGO\nSCALE 1.5, 0.5\nLAYER 0\nGO\nEND\n"
             "SET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(shell.runs, (std::vector<std::string>{"2.000000,2.000000,2540000,-1270000,2",
                                                    "1.500000,0.500000,2540000,-1270000,-1"}));
    EXPECT_EQ(Number("s"), 1);
}

TEST_F(ScaleLayerBodiesTest, BadLinesStopAndKeepTheSettings)
{
    struct Case {
        const char* line;
        const char* stop;
    };
    for (const Case& c : {Case{"SCALE -1", "SCALELAYERS: Invalid 'SCALE' value"},
                          Case{"SCALE 1, 2, 3", "SCALELAYERS: Invalid 'SCALE' value"},
                          Case{"SCALE 1e9", "SCALELAYERS: Invalid 'SCALE' value"},
                          Case{"OFFSETS 1", "SCALELAYERS: Invalid 'OFFSETS' value"},
                          Case{"OFFSETS 1e30, 0", "Data error"},
                          Case{"LAYER 100000", "Invalid layer specified."}}) {
        SCOPED_TRACE(c.line);
        Restart();
        UseDesign();
        // Values that no case gives, so a line that stored part of its input before stopping would
        // show. The runs are not cleared between cases: a GO that got through would fail the later
        // cases too.
        GetDesignEnv().Scale.ScaleX = 3;
        GetDesignEnv().Scale.OffsetX = 7;
        GetDesignEnv().Scale.Layer = 1;
        Run(Wrap(std::string("SCALELAYERS\n") + c.line + "\nGO\nEND\n"));
        EXPECT_NE(LastMacroError(), 0);
        EXPECT_NE(LastMacroErrorMessage().find(c.stop), std::string::npos) << LastMacroErrorMessage();
        EXPECT_EQ(GetDesignEnv().Scale.ScaleX, 3);
        EXPECT_EQ(GetDesignEnv().Scale.OffsetX, 7);
        EXPECT_EQ(GetDesignEnv().Scale.Layer, 1);
        EXPECT_TRUE(shell.runs.empty());
    }
}
