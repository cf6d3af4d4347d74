// The main window's tool bars, the bar and pane switches, the saved layout and Restore Toolbars.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QToolBar>
#include <set>

#include "MainFrameFixture.h"
#include "QtWidgetsApp.h"
#include "appsvc/Env.h"
#include "appsvc/ImportSettings.h"
#include "appsvc/Options.h"
#include "appsvc/ToolbarLayout.h"
#include "shell/CommandRouting.h"
#include "shell/Dispatcher.h"
#include "shell/Ports.h"
#include "app/MainFrame.h"
#include "app/MainMenu.h"
#include "core/Session.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/ui/DrawingWidget.h"

namespace {

class ToolBarsTest : public MainFrameFixture {
protected:
    ToolBarsTest() : MainFrameFixture("toolbars") {}

    std::string LastMessage() const
    {
        const auto messages = HeadlessUiPort().Messages();
        return messages.empty() ? std::string() : messages.back().request.text;
    }
};

}  // namespace

TEST_F(ToolBarsTest, SeventeenBarsInTheirOrderEachButtonRoutedSomewhere)
{
    const std::vector<int> ids = {59392, 59409, 59396, 59415, 59406, 59408, 59407, 59399, 59416,
                                  59417, 59405, 59410, 59411, 59400, 59397, 59398, 59418};
    std::vector<int> built;
    for (const tagTOOLBAR& bar : MainToolBars())
        built.push_back(bar.id);
    EXPECT_EQ(built, ids);
    for (const tagTOOLBAR& bar : MainToolBars()) {
        ASSERT_NE(m_frame->ToolBar(bar.id), nullptr) << bar.title;
        for (const tagTOOLBUTTON& b : bar.buttons) {
            if (b.kind != ToolButtonKind::Button)
                continue;
            // Every button has a command behind it: a forward, a computed number or the window's own.
            const bool routed = b.menuId == 0 ? b.command > 0
                                              : RouteCommand(b.menuId).kind != RouteKind::None ||
                    MenuCommandNumber(b.menuId) >= 0 || MenuCommandAvailable(b.menuId);
            EXPECT_TRUE(routed) << bar.title << ": " << b.tip;
        }
    }
    auto count = [](int id) {
        int n = 0;
        for (const tagTOOLBAR& bar : MainToolBars())
            if (bar.id == id)
                for (const tagTOOLBUTTON& b : bar.buttons)
                    n += b.kind == ToolButtonKind::Button ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(59406), 32) << "Drill Buttons";
    EXPECT_EQ(count(59417), 21) << "Stencil Buttons";
    // The Layer Bar's drop lists and the XY Bar's read-out and coordinate buttons.
    EXPECT_NE(m_frame->ToolButton(kLayerBarId, kCurrentLayerButton), nullptr);
    EXPECT_NE(m_frame->ToolButton(kLayerBarId, kCurrentDcodeButton), nullptr);
    EXPECT_NE(m_frame->ToolButton(kXyBarId, kCursorReadout), nullptr);
    EXPECT_NE(m_frame->ToolButton(kXyBarId, 33126), nullptr);
    EXPECT_NE(m_frame->ToolButton(kXyBarId, 33127), nullptr);
    // Without a design the drop lists are empty and off.
    ASSERT_NE(m_frame->LayerCombo(), nullptr);
    ASSERT_NE(m_frame->ItemCombo(), nullptr);
    m_frame->UpdateFrame();
    EXPECT_FALSE(m_frame->LayerCombo()->isEnabled());
    EXPECT_EQ(m_frame->ItemCombo()->count(), 0);
    auto* readout = m_frame->findChild<QLabel*>(QString::number(kCursorReadout));
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->text(), " X:Y");
}

TEST_F(ToolBarsTest, AButtonIsEnabledOnlyWhenItsRuleHoldsAndItsCommandIsBuilt)
{
    GetDesignEnv().DesignLoaded = 1;
    m_frame->UpdateFrame();
    for (const tagTOOLBAR& bar : MainToolBars())
        for (const tagTOOLBUTTON& b : bar.buttons) {
            if (b.kind != ToolButtonKind::Button)
                continue;
            QAction* a = m_frame->ToolButton(bar.id, b.menuId);
            ASSERT_NE(a, nullptr) << b.tip;
            if (b.menuId != 0 && !MenuCommandAvailable(b.menuId)) {
                EXPECT_FALSE(a->isEnabled()) << bar.title << ": " << b.tip;
            }
        }
    // A built command under rule A follows the design.
    QAction* zoomIn = m_frame->ToolButton(59397, 32822);
    ASSERT_NE(zoomIn, nullptr);
    EXPECT_TRUE(zoomIn->isEnabled());
    GetDesignEnv().DesignLoaded = 0;
    m_frame->UpdateFrame();
    EXPECT_FALSE(zoomIn->isEnabled());
}

TEST_F(ToolBarsTest, TheWindowsOwnSwitchesFlipBarsPanesAndTheOption)
{
    GetDesignEnv().DesignLoaded = 1;
    m_frame->UpdateFrame();
    QToolBar* drill = m_frame->ToolBar(kDrillBarId);
    QDockWidget* navigator = m_frame->Pane(59412);
    ASSERT_NE(drill, nullptr);
    ASSERT_NE(navigator, nullptr);
    QAction* navigatorItem = m_frame->MenuAction(kMenuViewNavigator);
    QAction* loadDefaults = m_frame->MenuAction(kMenuViewLoadDefaultTabs);
    ASSERT_NE(navigatorItem, nullptr);
    ASSERT_NE(loadDefaults, nullptr);

    const bool drillShown = !drill->isHidden();
    m_frame->RunMenuCommand(kToggleDrillBar);
    EXPECT_EQ(drill->isHidden(), drillShown);
    m_frame->RunMenuCommand(kToggleDrillBar);
    EXPECT_EQ(drill->isHidden(), !drillShown);

    EXPECT_TRUE(navigator->isHidden());
    EXPECT_TRUE(navigatorItem->isEnabled());
    EXPECT_FALSE(navigatorItem->isChecked());
    navigatorItem->trigger();
    EXPECT_FALSE(navigator->isHidden());
    EXPECT_TRUE(navigatorItem->isChecked());
    navigatorItem->trigger();
    EXPECT_TRUE(navigator->isHidden());

    EXPECT_FALSE(GetEnvironment().LoadDefaultViewTabs);
    loadDefaults->trigger();
    EXPECT_TRUE(GetEnvironment().LoadDefaultViewTabs);
    EXPECT_TRUE(loadDefaults->isChecked());

    // Without a design the navigator switch is off; Load Defaults stays enabled.
    GetDesignEnv().DesignLoaded = 0;
    m_frame->UpdateFrame();
    EXPECT_FALSE(navigatorItem->isEnabled());
    EXPECT_TRUE(loadDefaults->isEnabled());
}

TEST_F(ToolBarsTest, TheShippedFactoryLayoutIsTheBuiltInOne)
{
    CSettingsFile factory(FactoryToolbarsPath(ApplicationFolder()));
    EXPECT_EQ(LoadBarState(factory), DefaultBarLayout());
    std::set<int> ids;
    for (const tagBARSTATE& b : DefaultBarLayout())
        ids.insert(b.id);
    EXPECT_EQ(ids.size(), 22u) << "seventeen bars and five panes, each once";
}

// A first start (no saved layout) shows the Colors pane, where layers are switched on and off;
// the other panes wait until asked for.
TEST_F(ToolBarsTest, AFirstStartShowsTheColorsPaneAlone)
{
    ASSERT_TRUE(LoadBarState(AppSettings()).empty());
    m_frame->show();
    for (const int pane : {59412, 59413, 59402, 59403, 59414}) {
        ASSERT_NE(m_frame->Pane(pane), nullptr) << pane;
        EXPECT_EQ(m_frame->Pane(pane)->isHidden(), pane != 59402) << pane;
    }
    EXPECT_EQ(m_frame->dockWidgetArea(m_frame->Pane(59402)), Qt::RightDockWidgetArea);
}

TEST_F(ToolBarsTest, TheLayoutIsKeptAtCloseAndComesBackAtTheNextStart)
{
    m_frame->show();
    m_frame->RunMenuCommand(kToggleDrillBar);
    m_frame->RunMenuCommand(kMenuViewNavigator);
    const std::vector<tagBARSTATE> before = m_frame->BarLayout();
    m_frame->close();
    EXPECT_EQ(LoadBarState(AppSettings()), before);

    CMainFrame again(m_host);
    EXPECT_TRUE(again.ToolBar(kDrillBarId)->isHidden());
    EXPECT_FALSE(again.Pane(59412)->isHidden());
}

TEST_F(ToolBarsTest, ASavedLayoutIsReadWithinBoundsAndBadEntriesAreLeftOut)
{
    CSettingsFile& s = AppSettings();
    s.PutInt("Toolbar-Summary", "Bars", 1000000);
    s.PutInt("Toolbar-Bar0", "BarID", 59406);
    s.PutInt("Toolbar-Bar0", "Area", 4);
    s.PutInt("Toolbar-Bar0", "Visible", 0);
    s.PutInt("Toolbar-Bar1", "BarID", 59397);
    s.PutInt("Toolbar-Bar1", "Area", 3);  // no such area
    s.PutString("Toolbar-Bar2", "BarID", "many");
    const std::vector<tagBARSTATE> bars = LoadBarState(s);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0], (tagBARSTATE{59406, false, 4, false, false, {}}));
}

TEST_F(ToolBarsTest, RestoreToolbarsCopiesTheFactoryLayoutAndClosingThenKeepsIt)
{
    CSettingsFile& s = AppSettings();
    s.PutInt("Toolbar-Summary", "Bars", 0);
    s.PutInt("Toolbar-Bar7", "BarID", 1);
    s.PutInt("toolbarOther", "Kept", 1);
    s.PutInt("Settings", "Kept", 1);
    Options().folders.application = ApplicationFolder();

    m_frame->RunMenuCommand(kMenuViewRestoreToolbars);
    EXPECT_EQ(LastMessage(),
              "You must restart Pradelix to complete the restoring\nof your Toolbars to factory defaults.");
    EXPECT_EQ(LoadBarState(s), DefaultBarLayout());
    EXPECT_FALSE(s.HasSection("Toolbar-Bar30")) << "no stale bars";
    EXPECT_TRUE(s.HasSection("toolbarOther")) << "other capitals stay";
    EXPECT_TRUE(s.HasEntry("Settings", "Kept"));
    EXPECT_FALSE(m_frame->SavesBarState());

    // The bars on screen are not written over the restored layout.
    m_frame->RunMenuCommand(kToggleDrillBar);
    m_frame->close();
    EXPECT_EQ(LoadBarState(s), DefaultBarLayout());
}

TEST_F(ToolBarsTest, RestoreToolbarsWithoutTheFactoryFileWarnsAndLeavesTheBuiltInLayout)
{
    CSettingsFile& s = AppSettings();
    s.PutInt("Toolbar-Summary", "Bars", 1);
    Options().folders.application = m_folder.Path();
    m_frame->RunMenuCommand(kMenuViewRestoreToolbars);
    EXPECT_EQ(LastMessage(),
              "Can't open \"DefaultToolbars.reg\".\nRestart Pradelix to reset Toolbars to internal defaults.");
    EXPECT_FALSE(s.HasSection("Toolbar-Summary"));
    EXPECT_FALSE(m_frame->SavesBarState());
}

TEST_F(ToolBarsTest, FactoryFilePathJoinsTheFolderOnce)
{
    EXPECT_EQ(FactoryToolbarsPath("/opt/px"), "/opt/px/system/DefaultToolbars.reg");
    EXPECT_EQ(FactoryToolbarsPath("/opt/px/"), "/opt/px/system/DefaultToolbars.reg");
    EXPECT_EQ(FactoryToolbarsPath(""), "/system/DefaultToolbars.reg");
}

TEST_F(ToolBarsTest, ImportSettingsMovesTheBarsOnTheScreenAndRebuildsTheMenuBar)
{
    m_frame->show();
    ASSERT_TRUE(HasFrameToolbars());
    const std::string own = SettingsPath();
    // Another version's profile with the Drill Buttons hidden and the View Buttons at the bottom.
    CSettingsFile other(m_folder.Path() + "/Pradelix 16.5.ini");
    other.PutString("Paths", "Application", "/opt/x");
    std::vector<tagBARSTATE> theirs = m_frame->BarLayout();
    for (tagBARSTATE& b : theirs) {
        if (b.id == kDrillBarId)
            b.visible = false;
        if (b.id == 59397)
            b.area = 8;
    }
    SaveBarState(other, theirs);
    HeadlessUiPort().PushListAnswer(std::vector<int>{0});
    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_TRUE(ImportOtherVersionSettings());

    EXPECT_EQ(SettingsPath(), own);
    EXPECT_TRUE(m_frame->ToolBar(kDrillBarId)->isHidden());
    EXPECT_EQ(m_frame->toolBarArea(m_frame->ToolBar(59397)), Qt::BottomToolBarArea);
    const std::vector<tagBARSTATE> saved = LoadBarState(AppSettings());
    EXPECT_EQ(saved, m_frame->BarLayout());
    // The menu bar was built again: the same menus, their items still answer.
    std::vector<std::string> titles;
    for (QAction* a : m_frame->menuBar()->actions())
        titles.push_back(a->text().toStdString());
    EXPECT_EQ(titles, MainMenuTitles());
    m_frame->UpdateFrame();
    QAction* open = m_frame->MenuAction(kMenuFileOpen);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isEnabled());
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    open->trigger();
    ASSERT_FALSE(HeadlessUiPort().FileDialogs().empty());
    EXPECT_EQ(HeadlessUiPort().FileDialogs().back().title, "Open");
}

TEST_F(ToolBarsTest, TheIdlePassPutsAwayAFloatingSelectFilter)
{
    m_frame->show();
    QDockWidget* filter = m_frame->Pane(59414);
    ASSERT_NE(filter, nullptr);
    filter->setFloating(true);
    filter->show();
    m_frame->UpdateFrame();
    EXPECT_TRUE(filter->isHidden());
    // Docked it stays.
    filter->setFloating(false);
    filter->show();
    m_frame->UpdateFrame();
    EXPECT_FALSE(filter->isHidden());
}
