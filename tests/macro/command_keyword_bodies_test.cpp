// The keywords that run one of the program's interactive commands: which command each line starts
// and the points it hands over (a fill's outline closed at its first point), the redline kinds,
// and a TEXT block inside REDLINE that adds nothing itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MacroFixture.h"
#include "appsvc/Env.h"
#include "core/TPt.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "support/Units.h"

namespace {

struct tagSTARTSHELL final : CQuietMacroShell {
    bool StartInteractiveCommand(int command) override
    {
        started.push_back(command);
        return true;
    }
    void FeedInteractiveCommand(const std::vector<tagMACROCOORD>& entries) override { fed.push_back(entries); }
    std::vector<int> started;
    std::vector<std::vector<tagMACROCOORD>> fed;
};

using CommandBodiesTest = MacroShellTest<tagSTARTSHELL>;

tagMACROCOORD InchPoint(double x, double y)
{
    tagMACROCOORD c;
    c.point = TPt<int>(static_cast<int>(x * kInch), static_cast<int>(y * kInch));
    return c;
}

}  // namespace

TEST_F(CommandBodiesTest, EachLineStartsItsCommandWithItsPoints)
{
    struct StartCase {
        std::string lines;
        int command;
        std::vector<tagMACROCOORD> points;
    };
    const std::vector<tagMACROCOORD> triangle = {InchPoint(0, 0), InchPoint(1, 0), InchPoint(1, 1), InchPoint(0, 0)};
    const StartCase cases[] = {
        // A drawn outline is closed at its first point, once.
        {"ADDFILL 0, 0, 1, 0, 1, 1", 1320, triangle},
        {"ADDFILL 0, 0, 1, 0, 1, 1, 0, 0", 1320, triangle},
        {"ADDPOUR 0, 0, 1, 0, 1, 1", 1320, triangle},
        {"POUR\nBORDER 1\nEND\nADDPOUR 0, 0, 1, 0", 1320, {InchPoint(0, 0), InchPoint(1, 0)}},
        {"ADDPANELFIDUCIAL 2, 1.5", 2592, {InchPoint(2, 1.5)}},
        {"VCUT\nGO 0, 0, 3, 0\nEND", 1371, {InchPoint(0, 0), InchPoint(3, 0)}},
        {"ADDBREAKTAB\nGO 0.5, 0\nEND", 2524, {InchPoint(0.5, 0)}},
        {"DELETEBREAKTAB\nGO 0.5, 0\nEND", 2530, {InchPoint(0.5, 0)}},
        {"REDLINE\nMODE 0\nGO \"Check\", 1, 1\nEND", 1170, {InchPoint(1, 1)}},
        {"REDLINE\nMODE 1\nGO \"Check\", 1, 1\nEND", 1150, {InchPoint(1, 1)}},
        {"REDLINE\nMODE 2\nGO 1, 1\nEND", 1150, {InchPoint(1, 1)}},
        {"REDLINE\nMODE 3\nGO 1, 1, 2, 2\nEND", 1140, {InchPoint(1, 1), InchPoint(2, 2)}},
        {"REDLINE\nMODE 4\nGO 1, 1, 2, 2\nEND", 1160, {InchPoint(1, 1), InchPoint(2, 2)}},
        {"REDLINE\nMODE 5\nGO 1, 1, 2, 2\nEND", 1200, {InchPoint(1, 1), InchPoint(2, 2)}},
        {"REDLINE\nMODE 6\nGO 1, 1\nEND", 1180, {InchPoint(1, 1)}},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.lines);
        shell.started.clear();
        shell.fed.clear();
        Run(Wrap(c.lines + "\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(shell.started, std::vector<int>{c.command});
        ASSERT_EQ(shell.fed.size(), 1u);
        EXPECT_EQ(shell.fed[0], c.points);
    }
}

TEST_F(CommandBodiesTest, AFillIsAFloodFillOfADrawnOutline)
{
    tagAP_POUR& pour = GetDesignEnv().ApPour;
    pour.BorderSource = 1;
    pour.FillMethod = 1;
    Run(Wrap("ADDFILL 0, 0, 1, 0, 1, 1\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(pour.BorderSource, 0);
    EXPECT_EQ(pour.FillMethod, 0);
    // A pour keeps the settings the POUR block left.
    Run(Wrap("POUR\nFILLMETHOD 1\nEND\nADDPOUR 0, 0, 1, 0, 1, 1\n"));
    EXPECT_EQ(pour.FillMethod, 1);
}

TEST_F(CommandBodiesTest, RedlineTextComesFromTheGoLineNotFromTheTextBlock)
{
    // Before any text was ever given a text redline adds nothing.
    Run(Wrap("REDLINE\nMODE 0\nGO 1, 1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_TRUE(shell.started.empty());
    Run(Wrap("REDLINE\nMODE 4\nTEXT\nHEIGHT 0.2\nADDTEXT \"Note\", 1, 1\nGO \"Note\", 2, 2\nEND\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_TRUE(shell.started.empty());
    EXPECT_EQ(GetDesignEnv().Text.Height, kInch / 5);
    // Outside REDLINE the TEXT block adds its text.
    Run(Wrap("TEXT\nGO \"Note\", 2, 2\nEND\n"));
    EXPECT_EQ(shell.started, std::vector<int>{1360});
}
