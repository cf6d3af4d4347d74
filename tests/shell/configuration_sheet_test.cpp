// Options > Configure, the Units command and the Change Grid and Units hot keys: the page each
// opens at, what OK gives the design environment, and that Cancel gives nothing.
#include <functional>

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "shell/ConfigurationSheet.h"
#include "shell/Dispatcher.h"
#include "shell/HotKeyActions.h"
#include "shell/WindowDialogs.h"

namespace {

struct ConfigurationDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowConfiguration(CConfigurationSheet& sheet) override
    {
        pages.push_back(sheet.page);
        if (answer)
            answer(sheet);
        return ok;
    }
    bool ShowGrid(CGridModel& grid) override
    {
        ++grids;
        if (gridAnswer)
            gridAnswer(grid);
        return ok;
    }
    std::function<void(CConfigurationSheet&)> answer;
    std::function<void(CGridModel&)> gridAnswer;
    bool ok = true;
    std::vector<int> pages;
    int grids = 0;
};

class ConfigurationSheetTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        SetWindowDialogs(&dialogs);
    }
    void TearDown() override
    {
        SetWindowDialogs(nullptr);
        shelltest::ShellTest::TearDown();
    }
    ConfigurationDialogs dialogs;
};

TEST_F(ConfigurationSheetTest, TheCommandsAreEnabled)
{
    EXPECT_TRUE(CanDispatchCommand(2070));
    EXPECT_TRUE(CanDispatchCommand(2090));
}

TEST_F(ConfigurationSheetTest, UnitsOkStoresTheDecimalsAndCancelNothing)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.Units = 0;
    env.Precision = 6;
    dialogs.answer = [](CConfigurationSheet& sheet) {
        sheet.units.SelectUnit(1);
        ASSERT_TRUE(sheet.units.ChoosePosition(3));
        sheet.units.noTrailZeros = true;
    };
    dialogs.ok = false;
    DispatchCommand(2090);
    EXPECT_EQ(env.Units, 0);
    EXPECT_EQ(env.Precision, 6);
    EXPECT_FALSE(env.NoTrailZeros);

    dialogs.ok = true;
    DispatchCommand(2090);
    EXPECT_EQ(dialogs.pages, (std::vector<int>{7, 7}));
    EXPECT_EQ(env.Units, 1);
    EXPECT_EQ(env.Precision, 6);
    EXPECT_TRUE(env.NoTrailZeros);
    EXPECT_EQ(env.ViewMetric, 0);

    // The Units hot key: millimetres at the hundredths.
    dialogs.answer = [](CConfigurationSheet& sheet) {
        sheet.units.SelectUnit(3);
        ASSERT_TRUE(sheet.units.ChoosePosition(1));
    };
    RunHotKeyAction(4);
    EXPECT_EQ(dialogs.pages.back(), 7);
    EXPECT_EQ(env.Units, 3);
    EXPECT_EQ(env.Precision, 2);
    EXPECT_EQ(env.ViewMetric, 1);
}

TEST_F(ConfigurationSheetTest, ConfigureOpensAtThePageOfItsLastOk)
{
    dialogs.answer = [](CConfigurationSheet& sheet) { sheet.page = CConfigurationSheet::kUnitsPage; };
    dialogs.ok = false;
    DispatchCommand(2070);
    EXPECT_EQ(LastConfigurationPage(), 0);
    dialogs.ok = true;
    views.clear();
    DispatchCommand(2070);
    EXPECT_EQ(LastConfigurationPage(), 7);
    EXPECT_FALSE(views.empty());  // redrawn
    dialogs.answer = nullptr;
    DispatchCommand(2070);
    EXPECT_EQ(dialogs.pages, (std::vector<int>{0, 0, 7}));
    // The Units command leaves the remembered page alone.
    dialogs.answer = [](CConfigurationSheet& sheet) { sheet.page = CConfigurationSheet::kGeneralPage; };
    DispatchCommand(2090);
    EXPECT_EQ(LastConfigurationPage(), 7);
}

TEST_F(ConfigurationSheetTest, ChangeGridTakesTheFallbacksAndRedraws)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.Grid.GridX = env.Grid.GridY = 25400;
    dialogs.gridAnswer = [](CGridModel& grid) {
        EXPECT_EQ(grid.x, 25400);
        grid.x = 0;
        grid.y = 0;
        grid.display = true;
    };
    dialogs.ok = false;
    RunHotKeyAction(3);
    EXPECT_EQ(env.Grid.GridX, 25400);
    EXPECT_EQ(env.Grid.GridVisible, 0);

    dialogs.ok = true;
    views.clear();
    RunHotKeyAction(3);
    EXPECT_EQ(dialogs.grids, 2);
    EXPECT_EQ(env.Grid.GridX, 2540);
    EXPECT_EQ(env.Grid.GridY, 2540);
    EXPECT_EQ(env.Grid.GridVisible, 1);
    EXPECT_EQ(views, (std::vector<ViewOp>{ViewOp::Redraw}));

    dialogs.gridAnswer = [](CGridModel& grid) {
        grid.x = 5080;
        grid.y = 0;
    };
    RunHotKeyAction(3);
    EXPECT_EQ(env.Grid.GridY, 5080);
}

TEST(ConfigurationSheetPages, HelpContextsFollowThePages)
{
    EXPECT_EQ(ConfigurationHelpContext(0), 3699);
    EXPECT_EQ(ConfigurationHelpContext(7), 373);
    EXPECT_EQ(ConfigurationHelpContext(8), 822);
    EXPECT_EQ(ConfigurationHelpContext(10), 0);
}

}  // namespace
