// Stencils > Merge Footprint Library... (3107): the window's Cancel leaves the design's library
// alone; its OK replaces the library with the merged copy and refreshes the navigator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMergeSession.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "shell/Dispatcher.h"
#include "shell/FootPrintMergeCommand.h"

namespace {

struct MergeNavigator final : INavigatorUpdates {
    void UpdateParts() override { ++parts; }
    void UpdateNets() override { ++nets; }
    int parts = 0, nets = 0;
};

// What the window does in a run: import a library with one more footprint, add it, answer.
struct MergeScript {
    int runs = 0;
    bool ok = true;
    int added = 0;
};
MergeScript g_script;

bool ScriptedMerge(CFootPrintMergeSession& session)
{
    ++g_script.runs;
    CFootPrintLibrary other;
    CFootPrint* fp = other.NewFootPrint();
    fp->name = "IMPORTED";
    fp->NewDevice("IMPORTED-1");
    session.Import(other);
    g_script.added = session.AddAllMissingFootPrints();
    return g_script.ok;
}

class FootPrintMergeCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_script = {};
        SetNavigatorUpdates(&m_navigator);
        SetFootPrintMergeDialog(&ScriptedMerge);
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        CFootPrint* fp = library.NewFootPrint();
        fp->name = "BASE";
        GetDesignEnv().Modified = 0;
    }
    void TearDown() override
    {
        SetFootPrintMergeDialog(nullptr);
        SetNavigatorUpdates(nullptr);
        ShellTest::TearDown();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& fp : GetFootPrintLibrary(*m_table).footprints)
            names.push_back(fp->name);
        return names;
    }
    MergeNavigator m_navigator;
};

TEST_F(FootPrintMergeCommandTest, CancelLeavesTheLibraryAndRunsNoPartUpdate)
{
    g_script.ok = false;
    DispatchCommand(3107);
    ASSERT_EQ(g_script.runs, 1);
    EXPECT_EQ(g_script.added, 1) << "the working copy took it";
    EXPECT_EQ(Names(), (std::vector<std::string>{"BASE"}));
    EXPECT_EQ(m_navigator.parts, 0);
    EXPECT_EQ(GetDesignEnv().Modified, 0);
}

TEST_F(FootPrintMergeCommandTest, OkReplacesTheLibraryAndRefreshesTheNavigator)
{
    DispatchCommand(3107);
    ASSERT_EQ(g_script.runs, 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"BASE", "IMPORTED"}));
    EXPECT_EQ(m_navigator.parts, 1);
    EXPECT_EQ(m_navigator.nets, 1);
    EXPECT_NE(GetDesignEnv().Modified, 0);
    const CFootPrint* added = GetFootPrintLibrary(*m_table).FindFootPrintByName("IMPORTED");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->library, &GetFootPrintLibrary(*m_table));
    ASSERT_EQ(added->devices.size(), 1u);
    EXPECT_EQ(added->devices.front()->footprint, added);
}

TEST_F(FootPrintMergeCommandTest, WithoutAWindowNothingIsMerged)
{
    SetFootPrintMergeDialog(nullptr);
    EXPECT_FALSE(RunFootprintLibraryMerge(*m_table));
    EXPECT_EQ(Names(), (std::vector<std::string>{"BASE"}));
}

}  // namespace
