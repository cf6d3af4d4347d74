// The SELECTGROUP block's MODE and GO against a shell that notes the group commands and points.
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "macro/CoordinateList.h"
#include "macro/MacroShell.h"
#include "model/Browse.h"

namespace {

class CGroupShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    bool SelectGroupCommand(int mode) override
    {
        modes.push_back(mode);
        return picks;
    }
    void FeedInteractiveCommand(const std::vector<tagMACROCOORD>& entries) override { fed.push_back(entries.size()); }
    bool picks = true;
    std::vector<int> modes;
    std::vector<size_t> fed;
};

class SelectGroupBodiesTest : public MacroTest {
protected:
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
    CGroupShell shell;
};

}  // namespace

TEST_F(SelectGroupBodiesTest, EachModeRunsItsGroupCommand)
{
    Run(Wrap("SELECTGROUP\nBY 1\nMODE 0\nGO\nMODE 1\nGO 0, 0, 1, 1\nOPERATION 2\nGO 2, 2, 3, 3\nMODE 3\nGO\n"
             "MODE 7\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(GroupSelectFilter().mode, 2u);  // window
    EXPECT_EQ(shell.modes, (std::vector<int>{0, 1, 2, 3}));
    // Only the picks take the points, two corners each.
    EXPECT_EQ(shell.fed, (std::vector<size_t>{2, 2}));

    // A pick that does not wait for points is given none; the mode stays for the next block.
    shell.modes.clear();
    shell.fed.clear();
    shell.picks = false;
    Run(Wrap("SELECTGROUP\nMODE 1\nEND\nSELECTGROUP\nGO 1, 1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(shell.modes, std::vector<int>{1});
    EXPECT_TRUE(shell.fed.empty());
}

TEST_F(SelectGroupBodiesTest, BadLinesStopBeforeThePick)
{
    for (const char* lines : {"MODE \"add\"", "MODE", "MODE 1\nGO 1", "BY 2"}) {
        SCOPED_TRACE(lines);
        Restart();
        shell.modes.clear();
        Run(Wrap(std::string("SELECTGROUP\n") + lines + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_TRUE(shell.modes.empty());
    }
}
