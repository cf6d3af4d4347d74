// Customize Toolbar in the window: the sheet's pages edit a copy of the bars, OK puts the buttons
// on the bars, the customised buttons are kept with the layout, and Import Settings takes off the
// buttons of another version that have no image here.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>

#include "MainFrameFixture.h"
#include "QtWidgetsApp.h"
#include "appsvc/ImportSettings.h"
#include "appsvc/ToolbarCustomize.h"
#include "appsvc/ToolbarLayout.h"
#include "shell/Dispatcher.h"
#include "shell/Ports.h"
#include "app/MainFrame.h"
#include "app/ToolBars.h"
#include "app/ToolbarCustomizeWindow.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/ui/DrawingWidget.h"

namespace {

// Bars are looked up by these numeric ids, both in the sheet and on the frame.
constexpr int kViewBar = 59397;
constexpr int kMainBar = 59392;
// The order counts, because the tests compare whole vectors. As the tips show, 32821 is View
// Window, 32822 is Zoom In and 32827, the last, is Redraw.
const std::vector<int> kViewDefaults = {32821, 32822, 32823, 32824, 32825, 32826, 32827};

class ToolbarCustomizeWindowTest : public MainFrameFixture {
protected:
    ToolbarCustomizeWindowTest() : MainFrameFixture("customize") {}
    // Finds the row by its exact text and takes the first match. On a miss the -1 goes straight
    // into setCurrentRow, which then leaves no row chosen, so a changed label shows up only in the
    // later comparisons.
    static int Row(const QListWidget& list, const char* text)
    {
        const auto found = list.findItems(QString::fromLatin1(text), Qt::MatchExactly);
        return found.isEmpty() ? -1 : list.row(found.front());
    }
    // The index also serves as the row in the window's BarChoice and BarList, so those must list
    // the bars in the sheet's order. A -1 must not be used as an index: cast to size_t it would
    // lie far past the end of Bars().
    static int BarIndex(const CToolbarCustomize& sheet, int id)
    {
        for (std::size_t i = 0; i < sheet.Bars().size(); ++i)
            if (sheet.Bars()[i].id == id)
                return static_cast<int>(i);
        return -1;
    }
    // Given to the window to name the buttons, so the "Open" row exists only because this returns
    // the button's tip. An id without a tool button shows as its number.
    static std::string Label(int id)
    {
        const tagTOOLBUTTON* b = FindToolButton(id);
        return b ? b->tip : std::to_string(id);
    }
    // Reads the live actions of the main frame's bar rather than the sheet, with "|" for each
    // separator, so one comparison covers names, order and separators.
    std::vector<std::string> Tips(int barId) const
    {
        std::vector<std::string> tips;
        for (QAction* a : m_frame->ToolBar(barId)->actions())
            tips.push_back(a->isSeparator() ? "|" : a->toolTip().toStdString());
        return tips;
    }
};

}  // namespace

TEST_F(ToolbarCustomizeWindowTest, TheSheetOffersTheButtonBarsAndTheGroupsOfTheirSubjects)
{
    const CToolbarCustomize sheet = m_frame->CustomizeModel();
    // Fifteen bars: the Layer Bar and the XY Bar hold no plain buttons.
    ASSERT_EQ(sheet.Bars().size(), 15u);
    EXPECT_EQ(BarIndex(sheet, kLayerBarId), -1);
    EXPECT_EQ(BarIndex(sheet, kXyBarId), -1);
    EXPECT_EQ(sheet.Bars()[static_cast<std::size_t>(BarIndex(sheet, kViewBar))].buttons, kViewDefaults);
    ASSERT_EQ(sheet.Groups().size(), CustomizeGroupNames().size());
    for (const tagBUTTONGROUP& g : sheet.Groups()) {
        if (g.name == "View") {
            EXPECT_EQ(g.buttons, kViewDefaults);
        }
        // Menu is the one group expected to be empty. In the others an empty list would mean a
        // group with nothing to offer.
        if (g.name == "Menu") {
            EXPECT_TRUE(g.buttons.empty());
        }
        else
            EXPECT_FALSE(g.buttons.empty()) << g.name;
        // A button without an image could not be drawn on a bar, so each offered id must have one
        // in the frame.
        for (int id : g.buttons)
            EXPECT_TRUE(m_frame->HasBitmapCommandId(id)) << g.name << " " << id;
    }
}

TEST_F(ToolbarCustomizeWindowTest, ThePagesEditTheSheetAndOkPutsTheButtonsOnTheBars)
{
    m_frame->show();
    // The window edits this object in place and the checks below read it back, so it has to
    // outlive the window. It is a copy: the frame changes only at ApplyCustomize.
    CToolbarCustomize sheet = m_frame->CustomizeModel();
    CToolbarCustomizeWindow window(sheet, Label);
    ASSERT_EQ(window.Pages().count(), 2);
    EXPECT_EQ(window.Pages().tabText(0), "Toolbars");
    EXPECT_EQ(window.Pages().tabText(1), "Commands");

    const int view = BarIndex(sheet, kViewBar);
    window.BarChoice().setCurrentIndex(view);
    // The group must be chosen before the button, since GroupButtons holds the buttons of the
    // chosen group.
    window.GroupList().setCurrentRow(Row(window.GroupList(), "Main"));
    window.GroupButtons().setCurrentRow(Row(window.GroupButtons(), "Open"));
    // Insertion goes after the chosen row, and the new entry becomes the chosen one. From row 0
    // the two calls below give 32821, 57601, 0, 32822 and so on.
    window.BarButtons().setCurrentRow(0);
    window.AddChosenButton();  // after View Window
    window.AddSeparator();     // after Open
    // Seven defaults and two insertions make nine entries, so the last one, Redraw, is row 7 + 1 =
    // 8.
    window.BarButtons().setCurrentRow(static_cast<int>(kViewDefaults.size()) + 1);  // Redraw
    window.RemoveChosenButton();
    // Open still stands at row 1, behind View Window. Moving it by -1 swaps the two.
    window.BarButtons().setCurrentRow(1);
    window.MoveChosenButton(-1);  // Open first
    // Open is on the bar already: a second one is refused.
    window.AddChosenButton();
    // Seven defaults, plus Open and a separator, less Redraw, make eight entries. A separator is
    // stored as id 0.
    const std::vector<int> edited = {57601, 32821, 0, 32822, 32823, 32824, 32825, 32826};
    EXPECT_EQ(sheet.Bars()[static_cast<std::size_t>(view)].buttons, edited);
    EXPECT_EQ(window.BarButtons().item(2)->text(), "----");
    // The Toolbars page hides the Main bar.
    window.BarList().item(BarIndex(sheet, kMainBar))->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(sheet.Bars()[static_cast<std::size_t>(BarIndex(sheet, kMainBar))].visible);
    // Nothing reaches the window before OK.
    EXPECT_EQ(m_frame->BarButtons(kViewBar), kViewDefaults);

    m_frame->ApplyCustomize(sheet);
    EXPECT_EQ(m_frame->BarButtons(kViewBar), edited);
    EXPECT_EQ(Tips(kViewBar), (std::vector<std::string>{"Open", "View Window", "|", "Zoom In", "Zoom Out",
                                                          "Pan window", "View All", "View Film Box"}));
    // isHidden reports the bar's own hidden state, whatever the state of the window around it.
    EXPECT_TRUE(m_frame->ToolBar(kMainBar)->isHidden());
    // The moved button still does what it did: Open asks for a file.
    QAction* open = m_frame->ToolButton(kViewBar, 57601);
    ASSERT_NE(open, nullptr);
    // The enabled state is refreshed first, because trigger() on a disabled action does nothing.
    m_frame->UpdateFrame();
    EXPECT_TRUE(open->isEnabled());
    // The answer has to be queued before the trigger. It names no file, so nothing is opened, but
    // the request is still recorded for the checks below.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    open->trigger();
    ASSERT_FALSE(HeadlessUiPort().FileDialogs().empty());
    EXPECT_EQ(HeadlessUiPort().FileDialogs().back().title, "Open");

    // Reset on the Toolbars page gives the bar its defaults again.
    CToolbarCustomize again = m_frame->CustomizeModel();
    // This second sheet was taken after the apply, so it starts from the edited bar and Reset has
    // something to undo.
    CToolbarCustomizeWindow second(again, Label);
    second.BarList().setCurrentRow(BarIndex(again, kViewBar));
    second.ResetChosenBar();
    m_frame->ApplyCustomize(again);
    EXPECT_EQ(m_frame->BarButtons(kViewBar), kViewDefaults);
}

TEST_F(ToolbarCustomizeWindowTest, WithoutAScreenTheCommandIsAsCancel)
{
    // Paired with the call passing false at the end of the test, which has to run while the frame
    // still exists.
    m_frame->RegisterCommands(true);
    m_frame->UpdateFrame();
    QAction* item = m_frame->MenuAction(33123);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    // A full copy of the layout, so that a change to any bar, not just the View bar, fails the
    // comparison below.
    const std::vector<tagBARSTATE> before = m_frame->BarLayout();
    item->trigger();
    // The direct dispatch must report the command as handled even though no sheet can be shown.
    EXPECT_TRUE(DispatchCommand(503));
    EXPECT_EQ(m_frame->BarLayout(), before);
    m_frame->RegisterCommands(false);
}

TEST_F(ToolbarCustomizeWindowTest, CustomisedButtonsAreKeptAtCloseAndComeBack)
{
    m_frame->show();
    m_frame->SetBarButtons(kViewBar, {32827, 0, 32821});
    // Closing is what writes the layout, so the settings can be read only after this line.
    m_frame->close();
    const std::vector<tagBARSTATE> saved = LoadBarState(AppSettings());
    const auto view = std::find_if(saved.begin(), saved.end(), [](const tagBARSTATE& b) { return b.id == kViewBar; });
    // This has to be an ASSERT: the next line dereferences the iterator, which must not be the
    // end.
    ASSERT_NE(view, saved.end());
    EXPECT_TRUE(view->customButtons);
    // A bar left as it was carries no list.
    for (const tagBARSTATE& b : saved) {
        if (b.id != kViewBar) {
            EXPECT_FALSE(b.customButtons) << b.id;
        }
    }

    // A second frame on the same host builds its bars from the saved settings. Tips() reads only
    // m_frame, so its loop is repeated below for this frame.
    CMainFrame again(m_host);
    EXPECT_EQ(again.BarButtons(kViewBar), (std::vector<int>{32827, 0, 32821}));
    std::vector<std::string> tips;
    for (QAction* a : again.ToolBar(kViewBar)->actions())
        tips.push_back(a->isSeparator() ? "|" : a->toolTip().toStdString());
    EXPECT_EQ(tips, (std::vector<std::string>{"Redraw", "|", "View Window"}));
}

TEST_F(ToolbarCustomizeWindowTest, ImportSettingsTakesOffButtonsWithoutAnImageHere)
{
    m_frame->show();
    // Stands in for the settings of another version. It lies in the test's temporary folder, where
    // the import is expected to list it.
    CSettingsFile other(m_folder.Path() + "/Pradelix 16.5.ini");
    other.PutString("Paths", "Application", "/opt/x");
    std::vector<tagBARSTATE> theirs = m_frame->BarLayout();
    for (tagBARSTATE& b : theirs)
        if (b.id == kViewBar) {
            // The flag goes with the list: a bar without it counts as having its default buttons.
            b.customButtons = true;
            // 40123 and 40124 are commands of that version with no button here.
            b.buttons = {32821, 40123, 0, 32822, 40124};
        }
    SaveBarState(other, theirs);
    // Both answers are queued before the import asks: the first picks row 0 of the list, the
    // second says Yes to the question that follows.
    HeadlessUiPort().PushListAnswer(std::vector<int>{0});
    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_TRUE(ImportOtherVersionSettings());

    // From 32821, 40123, 0, 32822, 40124 the two unknown ids go. The separator 0 has no image
    // either, but it stays, and the order is kept.
    EXPECT_EQ(m_frame->BarButtons(kViewBar), (std::vector<int>{32821, 0, 32822}));
    EXPECT_EQ(Tips(kViewBar), (std::vector<std::string>{"View Window", "|", "Zoom In"}));
    // A further purge must leave the bar as it is, since its stale buttons are already gone.
    EXPECT_TRUE(m_frame->PurgeStaleToolbarButtons());
    EXPECT_EQ(m_frame->BarButtons(kViewBar), (std::vector<int>{32821, 0, 32822}));
}
