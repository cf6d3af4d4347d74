// The main window on the offscreen platform: its tabs, tool bars, panes and their texts, view tabs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "MainFrameFixture.h"
#include "QtWidgetsApp.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApMacro.h"
#include "apertures/ApertureList.h"
#include "app/ColorBarView.h"
#include "appsvc/DialogServices.h"
#include "appsvc/Env.h"
#include "appsvc/HelpLinks.h"
#include "appsvc/Options.h"
#include "appsvc/LogList.h"
#include "appsvc/RecentFiles.h"
#include "appsvc/StatusServices.h"
#include "appsvc/WindowPlacement.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "app/FrameStatusBar.h"
#include "app/LogView.h"
#include "app/MainFrame.h"
#include "app/MainMenu.h"
#include "app/CommandsTreeHost.h"
#include "macro/Macro.h"
#include "navigator/ui/CommandsTreeView.h"
#include "app/UpdateFetch.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "navigator/ui/NavigatorView.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/ViewTabs.h"
#include "view/ViewWindow.h"
#include "view/ui/DrawingWidget.h"

namespace {

// The window, its host and the scratch folder come from the shared fixture; this class adds just
// the name it passes on. The tests drive the window through menu actions, dispatched commands,
// keys or tab changes and then look at its widgets and the session state. Questions and file
// dialogs go to HeadlessUiPort, which takes its answers from those pushed and records what was
// asked, so an answer has to be pushed before the step that needs it.
class MainFrameTest : public MainFrameFixture {
protected:
    MainFrameTest() : MainFrameFixture("app") {}
};

}  // namespace

TEST_F(MainFrameTest, TabsLogAndMainAndTheBarsByTheirIds)
{
    EXPECT_EQ(m_frame->TabNames(), (std::vector<std::string>{"Log", "Main"}));
    for (const tagTOOLBAR& bar : MainToolBars()) {
        // A tool bar's object name is its numeric id written as text, which is what findChild
        // matches here.
        auto* tb = m_frame->findChild<QToolBar*>(QString::number(bar.id));
        ASSERT_NE(tb, nullptr) << bar.title;
        EXPECT_EQ(tb->windowTitle().toStdString(), bar.title);
        EXPECT_EQ(tb->actions().size(), static_cast<qsizetype>(bar.buttons.size())) << bar.title;
    }
    for (const char* pane : {"Navigator", "Properties", "Colors", "Aerial", "Select Filter"}) {
        bool found = false;
        // Dock widgets are matched by their window title, and the scan covers the frame's
        // descendants at any depth.
        for (QDockWidget* d : m_frame->findChildren<QDockWidget*>())
            found = found || d->windowTitle() == QString::fromLatin1(pane);
        EXPECT_TRUE(found) << pane;
    }
}

TEST_F(MainFrameTest, StatusPanesFollowTheState)
{
    struct Case {
        int undo;
        int overlay;
        const char* undoText;
    } cases[] = {{1, 0, "Undo ON"}, {0, 1, "Undo OFF"}};
    for (const Case& c : cases) {
        GetDesignEnv().Undo = c.undo;
        // Changing the environment does not touch the panes by itself; UpdateFrame carries the new
        // state into their texts.
        m_frame->UpdateFrame();
        const auto texts = m_frame->PaneTexts();
        EXPECT_EQ(texts[0], "For Help, press F1");
        EXPECT_EQ(texts[2], "") << "MOD stays empty while the design is clean";
        EXPECT_EQ(texts[4], "Redraw ON");
        EXPECT_EQ(texts[5], c.undoText);
        EXPECT_EQ(texts[6], "Drc 0");
        EXPECT_EQ(texts[7], "Sel 0");
        EXPECT_EQ(texts[8], "Inches");
    }
}

TEST_F(MainFrameTest, AViewTabNameMayBeUsedOnce)
{
    const int index = m_frame->AddViewTab("Top side");
    // Log and Main hold indexes 0 and 1, so the first added tab gets 2. A refused name returns -1
    // and takes no index, which is why the next accepted one gets 3.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(m_frame->AddViewTab("Top side"), -1);
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "\"Top side\" already in use.");
    EXPECT_EQ(m_frame->AddViewTab("top side"), 3) << "case counts";
    // The names of the built-in tabs are taken as well, not just those of added ones.
    EXPECT_EQ(m_frame->AddViewTab("Main"), -1);
}

TEST_F(MainFrameTest, TheMainViewPaintsTheDesignThroughTheHost)
{
    m_frame->resize(400, 300);
    m_frame->show();
    m_frame->Tabs().setCurrentWidget(&m_frame->MainView());
    // The tab change and the resize reach the view through events, so its client size is not
    // compared before they have been handled.
    QApplication::processEvents();
    CDrawingWidget& view = m_frame->MainView();
    ASSERT_NE(m_host.WindowPort(view.Id()), nullptr);
    const CRect client = m_host.ClientRect(view.Id());
    EXPECT_EQ(client.Width(), view.ClientWidth());
    EXPECT_EQ(client.Height(), view.ClientHeight());
    EXPECT_EQ(m_host.Widget(view.Id()), &view);
    EXPECT_FALSE(m_host.WarpPointer(view.Id(), CPoint(1, 1))) << "offscreen cannot move the pointer";
    // No events are processed between this call and the check, so the picture has to be valid by
    // the time Repaint returns.
    m_host.Repaint(view.Id(), nullptr);
    EXPECT_TRUE(view.PictureValid());
}

TEST_F(MainFrameTest, TheStatusBarServesProgressBusyButtonAndAlert)
{
    CFrameStatusBar& bar = m_frame->StatusBar();
    m_frame->UpdateFrame();
    const ProgressHandle outer = BeginProgress("Reading");
    EXPECT_TRUE(bar.ProgressShown());
    // With a bar already up, the nested request gets 0 in place of a handle. The inner caller can
    // still pair its begin with EndProgress(0), and the bar is gone once the outer handle has been
    // ended too.
    EXPECT_EQ(BeginProgress("Inner"), 0);
    GetDesignEnv().Undo = 1;
    m_frame->UpdateFrame();
    EXPECT_EQ(bar.PaneTexts()[5], "Undo OFF") << "the panes wait while a progress bar is up";
    EndProgress(0);
    EndProgress(outer);
    EXPECT_FALSE(bar.ProgressShown());
    // The change of Undo made during the progress was held back; it shows at the first UpdateFrame
    // after the bar is gone.
    m_frame->UpdateFrame();
    EXPECT_EQ(bar.PaneTexts()[5], "Undo ON");
    EXPECT_EQ(bar.PaneTexts()[0], "For Help, press F1");

    SetBusy(true, true);
    EXPECT_TRUE(bar.Busy());
    SetBusy(false, false);
    EXPECT_FALSE(bar.Busy());
    EXPECT_FALSE(bar.LightOn()) << "idle look";

    int pressed = 0;
    // The callback refers to a local of this test, so the button must not be pressed once the test
    // has ended. The null text and null callback further down take the button away again.
    ShowStatusButton("Snap: Off", [&] { ++pressed; });
    // The button's object name is its id as text. The pointer is kept because the same widget is
    // merely hidden later, not deleted.
    auto* button = m_frame->findChild<QPushButton*>(QStringLiteral("1400"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text().toStdString(), "Snap: Off");
    button->click();
    EXPECT_EQ(pressed, 1);
    ShowStatusButton(nullptr, nullptr);
    EXPECT_TRUE(button->isHidden());

    // A warning log line raises the alert through the window side.
    AddLogLine("careful", LOG_WARNING);
    EXPECT_EQ(LogAlertIcon(), 32515);
    // The label is built from the bare ratio by adding a leading space and the unit, so "1 : 2"
    // becomes " 1 : 2 in". The same text is returned and shown on the bar.
    EXPECT_EQ(SetCoordUnitsLabel("1 : 2"), " 1 : 2 in");
    EXPECT_EQ(bar.CoordinateLabel(), " 1 : 2 in");
}

TEST_F(MainFrameTest, ClosingKeepsThePlacementForTheNextStart)
{
    m_frame->setGeometry(40, 30, 640, 480);
    m_frame->show();
    m_frame->close();
    tagPLACEMENT p;
    // Closing the window stores its rectangle under this section and key. The sizes are compared
    // as differences, 640 by 480, so the check does not depend on where the platform put the
    // window.
    ASSERT_TRUE(ReadWindowPlacement("Settings", "WindowPos", p));
    EXPECT_EQ(p.right - p.left, 640);
    EXPECT_EQ(p.bottom - p.top, 480);
    EXPECT_EQ(p.flags, 0u);
    // A second frame stands in for the next program start: it shares nothing with the first one
    // but the host and the stored settings.
    CMainFrame again(m_host);
    again.ShowWithPlacement();
    EXPECT_EQ(again.geometry().size(), QSize(640, 480));
    again.close();
}

TEST_F(MainFrameTest, TheMenuBarRunsItsItemsAndKeepsWhatIsNotBuiltDisabled)
{
    std::vector<std::string> titles;
    for (QAction* a : m_frame->menuBar()->actions())
        titles.push_back(a->text().toStdString());
    EXPECT_EQ(titles, MainMenuTitles());

    // A submenu item sits under its path.
    auto* file = m_frame->menuBar()->findChild<QMenu*>("File");
    ASSERT_NE(file, nullptr);
    bool importGerber = false;
    // findChildren searches recursively, so Import is found however deep it sits, and the item
    // must be inside that submenu rather than directly under File.
    for (QMenu* sub : file->findChildren<QMenu*>())
        if (sub->title() == "Import")
            for (QAction* a : sub->actions())
                importGerber = importGerber || a->text() == "Gerber...";
    EXPECT_TRUE(importGerber);

    // File > Open... asks for a file whether or not a design is loaded.
    m_frame->UpdateFrame();
    QAction* open = m_frame->MenuAction(kMenuFileOpen);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isEnabled());
    // An empty answer stands for a cancelled dialog: the request is recorded and can be checked,
    // but no design is opened.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    open->trigger();
    ASSERT_FALSE(HeadlessUiPort().FileDialogs().empty());
    EXPECT_EQ(HeadlessUiPort().FileDialogs().back().title, "Open");

    // Without user-menu settings the User menu holds one disabled "empty".
    QAction* empty = m_frame->MenuAction(kUserMenuEmpty);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "empty");
    EXPECT_FALSE(empty->isEnabled());

    // Entries the User Menu page stored show the next time the menu opens, "empty" gone.
    Options().userMenu = {{"Drill report", "DrillReport"}, {"Panel", "Panelize"}};
    auto* user = m_frame->menuBar()->findChild<QMenu*>("User");
    ASSERT_NE(user, nullptr);
    // The User menu is refilled when it is about to open. Sending the signal by hand does the
    // refill without showing a popup, and the items are looked up anew afterwards because the
    // refill changes what MenuAction finds.
    emit user->aboutToShow();
    EXPECT_EQ(m_frame->MenuAction(kUserMenuEmpty), nullptr);
    // Entries get consecutive ids in stored order: "Drill report" is kFirstUserMenuItem, "Panel"
    // is one more, and the id after that must not exist.
    ASSERT_NE(m_frame->MenuAction(kFirstUserMenuItem + 1), nullptr);
    EXPECT_EQ(m_frame->MenuAction(kFirstUserMenuItem + 1)->text(), "Panel");
    EXPECT_EQ(m_frame->MenuAction(kFirstUserMenuItem + 2), nullptr);
    Options().userMenu.clear();
    // The way back is checked too: with the list cleared, the refill must bring the placeholder
    // again and leave no stale entry behind.
    emit user->aboutToShow();
    EXPECT_NE(m_frame->MenuAction(kUserMenuEmpty), nullptr);
    EXPECT_EQ(m_frame->MenuAction(kFirstUserMenuItem), nullptr);
}

TEST_F(MainFrameTest, RecentFilesAreListedMostRecentFirstAndAGoneFileLeavesTheList)
{
    // The last row adds a path already listed, which moves it to the front instead of doubling it.
    // The list goes from a to b, a and then to a, b, while the two refused paths leave it
    // unchanged.
    const struct {
        const char* path;
        bool listed;
    } cases[] = {{"/jobs/a.prdx", true},
                 {"/jobs/b.gbr", true},
                 {"/tmp/$$ODB2BX$$1.prdx", false},
                 {"/jobs/bom.XML", false},
                 {"/jobs/a.prdx", true}};
    for (const auto& c : cases)
        EXPECT_EQ(AddToRecentFileList(c.path), c.listed) << c.path;
    EXPECT_EQ(RecentFileList(), (std::vector<std::string>{"/jobs/a.prdx", "/jobs/b.gbr"}));

    auto* file = m_frame->menuBar()->findChild<QMenu*>("File");
    ASSERT_NE(file, nullptr);
    emit file->aboutToShow();
    QAction* first = nullptr;
    // An entry's text is its position, a space and the path, so the most recent file reads "1
    // /jobs/a.prdx".
    for (QAction* a : file->actions())
        if (a->text() == "1 /jobs/a.prdx")
            first = a;
    ASSERT_NE(first, nullptr);
    // The path does not exist, so choosing it opens nothing: the entry leaves the list, a message
    // names the file, and b remains as the sole entry.
    first->trigger();
    EXPECT_EQ(RecentFileList(), (std::vector<std::string>{"/jobs/b.gbr"}));
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Can't access \"/jobs/a.prdx\".");
}

TEST_F(MainFrameTest, ALongCurrentFolderIsShownShortenedAShortOneWhole)
{
    m_frame->resize(800, 600);
    m_frame->show();
    QApplication::processEvents();
    CFrameStatusBar& bar = m_frame->StatusBar();
    // Starting from the current texts keeps the other nine panes as they are; index 3 is the
    // folder pane.
    std::array<std::string, 10> texts = m_frame->PaneTexts();
    texts[3] = "/tmp";
    bar.SetPaneTexts(texts);
    EXPECT_EQ(bar.PaneTexts()[3], "/tmp");
    const std::string deep = "/home/someone/projects/boards/customer-with-a-long-name/revision-c/gerber/final";
    texts[3] = deep;
    bar.SetPaneTexts(texts);
    // Two checks are needed: the first ties the pane to ShortenPath, the second makes sure that
    // the path really was shortened and did not just pass through.
    EXPECT_EQ(bar.PaneTexts()[3], ShortenPath(deep));
    EXPECT_NE(bar.PaneTexts()[3], deep);
}

TEST_F(MainFrameTest, ViewTabsAreAddedByNameAndDeletedAfterAQuestion)
{
    // The commands are dispatched by number here, which works once the frame has registered its
    // handlers.
    m_frame->RegisterCommands(true);
    ASSERT_TRUE(CanDispatchCommand(2675));

    // Cancelled: nothing.
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    DispatchCommand(2675);
    ASSERT_FALSE(HeadlessUiPort().StringDialogs().empty());
    // With two tabs present the suggested name is "View-3".
    EXPECT_EQ(HeadlessUiPort().StringDialogs().back().initial, "View-3");
    EXPECT_EQ(m_frame->TabNames().size(), 2u);
    EXPECT_FALSE(m_frame->ViewTabsChanged());

    HeadlessUiPort().PushStringAnswer(std::string("Bottom"));
    DispatchCommand(2675);
    EXPECT_EQ(m_frame->TabNames(), (std::vector<std::string>{"Log", "Main", "Bottom"}));
    // A tab added by the command also becomes the current one, unlike a plain AddViewTab, which
    // leaves the chosen tab alone.
    EXPECT_EQ(m_frame->Tabs().currentIndex(), 2);
    EXPECT_TRUE(m_frame->ViewTabsChanged());
    auto* bottom = static_cast<CDrawingWidget*>(m_frame->Tabs().widget(2));
    ASSERT_NE(FindViewTabByWindow(bottom->Id()), nullptr);
    EXPECT_EQ(FindViewTabByWindow(bottom->Id())->name, "Bottom");
    // The id is copied now because the widget goes with its tab. After the deletion it is the one
    // thing left to ask for the record with.
    const ViewWindowId bottomId = bottom->Id();

    HeadlessUiPort().PushStringAnswer(std::string("Bottom"));
    DispatchCommand(2675);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "\"Bottom\" already in use.");
    EXPECT_EQ(m_frame->TabNames().size(), 3u);

    // No keeps the tab; Yes deletes it with its record.
    HeadlessUiPort().PushAnswer(7);
    DispatchCommand(2705);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Delete the current tab labeled \"Bottom\"?");
    EXPECT_EQ(m_frame->TabNames().size(), 3u);
    HeadlessUiPort().PushAnswer(6);
    DispatchCommand(2705);
    EXPECT_EQ(m_frame->TabNames().size(), 2u);
    EXPECT_EQ(FindViewTabByWindow(bottomId), nullptr);

    // The log and the main view are never deleted, and nothing is asked.
    const size_t asked = HeadlessUiPort().Messages().size();
    m_frame->Tabs().setCurrentIndex(1);
    DispatchCommand(2705);
    EXPECT_EQ(m_frame->TabNames().size(), 2u);
    EXPECT_EQ(HeadlessUiPort().Messages().size(), asked);

    m_frame->AddViewTab("One");
    m_frame->AddViewTab("Two");
    m_frame->RemoveExtraViewTabs();
    EXPECT_EQ(m_frame->TabNames(), (std::vector<std::string>{"Log", "Main"}));
}

TEST_F(MainFrameTest, ClosingAsksToSaveAChangedDesignAndCancelKeepsTheWindow)
{
    ASSERT_TRUE(InitializeProgram());
    const std::string path = m_folder / "board.gtl";
    // The smallest useful board: one round aperture flashed once at the origin.
    std::ofstream(path) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nM02*\n";
    ASSERT_EQ(OpenDocument(path, *GetLayerTable()), DocumentOpen::Opened);
    // The flag is set directly instead of editing the design; it is what makes the close ask.
    GetDesignEnv().Modified = 1;
    m_frame->show();
    // Opening may have left messages behind. Clearing them first makes the last recorded one the
    // save question.
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(2);  // Cancel
    // QWidget::close returns false when the close event is refused, so Cancel shows up both in the
    // result and in the window staying visible.
    EXPECT_FALSE(m_frame->close());
    EXPECT_TRUE(m_frame->isVisible());
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_NE(HeadlessUiPort().Messages().back().request.text.find("Save changes"), std::string::npos);
    HeadlessUiPort().PushAnswer(7);  // No: the changes go
    EXPECT_TRUE(m_frame->close());

    // A termination request closes without a question.
    CMainFrame again(m_host);
    again.show();
    const size_t asked = HeadlessUiPort().Messages().size();
    // With asking turned off the close must succeed without consulting the port, so no answer is
    // pushed and the message count has to stay the same.
    again.SetAskToSave(false);
    EXPECT_TRUE(again.close());
    EXPECT_EQ(HeadlessUiPort().Messages().size(), asked);
}

TEST_F(MainFrameTest, ClosingTheDesignClosesItsExtraTabsAndTheMainViewGoesOn)
{
    ASSERT_TRUE(InitializeProgram());
    const std::string path = m_folder / "tabs.gtl";
    std::ofstream(path) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nM02*\n";
    ASSERT_EQ(OpenDocument(path, *GetLayerTable()), DocumentOpen::Opened);
    m_frame->AddViewTab("Top", true);
    m_frame->AddViewTab("Bottom");
    ASSERT_EQ(m_frame->TabNames().size(), 4u);
    // Pushed as a precaution: if the close does ask, there is an answer waiting for it.
    HeadlessUiPort().PushAnswer(7);  // No, should the close ask to save
    ASSERT_TRUE(CloseDocument(*GetLayerTable()));
    EXPECT_EQ(m_frame->TabNames(), (std::vector<std::string>{"Log", "Main"}));
    // The log tab has no view record, so the one record left is the main view's.
    EXPECT_EQ(ViewTabs().size(), 1u);
    // The current view may have been one of the tabs just closed. It must have been moved to a
    // view that still has a record, or later drawing commands would refer to a window that is
    // gone.
    EXPECT_NE(FindViewTabByWindow(CurrentViewWindow()), nullptr) << "the current view is one still there";
}

TEST_F(MainFrameTest, TheTabFontIsNinePointSegoeOnlyAtNinetySixDpi)
{
    // Nine points need Segoe and 96 dpi in both directions: 96 by 120 already falls back to 8.
    // Without Segoe the other family is used at 8 points, even at 96 dpi.
    struct Case {
        bool segoe;
        int dpiX, dpiY;
        const char* family;
        int points;
    } cases[] = {{true, 96, 96, "Segoe UI", 9},
                 {true, 120, 120, "Segoe UI", 8},
                 {true, 96, 120, "Segoe UI", 8},
                 {false, 96, 96, "MS Shell Dlg 2", 8}};
    for (const Case& c : cases) {
        const QFont f = TabFont(c.segoe, c.dpiX, c.dpiY);
        EXPECT_EQ(f.family().toStdString(), c.family);
        EXPECT_EQ(f.pointSize(), c.points);
        EXPECT_EQ(f.weight(), QFont::Normal);
    }
}

TEST_F(MainFrameTest, PasteFollowsTheClipboardAsItChanges)
{
    // Paste needs a design; with that settled, the clipboard's text is what decides.
    GetDesignEnv().DesignLoaded = 1;
    QAction* paste = m_frame->MenuAction(kMenuEditPaste);
    ASSERT_NE(paste, nullptr);
    const struct {
        // The bare word "$Header" is enough to enable Paste. The expected state flips from one
        // case to the next, so an item that kept its earlier state would fail.
        const char* text;
        bool enabled;
    } cases[] = {{"$Header\r\nVersion 16.9\r\n", true}, {"plain words", false}, {"$Header", true}, {"", false}};
    for (const auto& c : cases) {
        QApplication::clipboard()->setText(QString::fromLatin1(c.text));
        m_frame->UpdateFrame();
        EXPECT_EQ(paste->isEnabled(), c.enabled) << c.text;
    }
}

namespace {

// The centre of the view window: the scale fits the window to the view's client, about its centre.
TPt<int> ViewCentre()
{
    // The centre is compared rather than the edges because fitting to the client's shape can widen
    // the rectangle but keeps its middle: 0..100000 by 0..80000 gives 50000, 40000.
    const TRct<int>& w = ViewWindow();
    return TPt<int>((w.x1 + w.x2) / 2, (w.y1 + w.y2) / 2);
}

}  // namespace

// Choosing a drawing tab makes its view current: the view left keeps its display state in its
// record and the one chosen gets its own back. A loaded view-tab file makes its tabs through the
// window.
TEST_F(MainFrameTest, SwitchingTabsSwapsEachViewsDisplayState)
{
    // Table and apertures are locals, yet the table is installed as the session's current one. It
    // has to be taken out again at the end of the test, before these objects go.
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    SetCurrentLayerTable(&table);
    GetDesignEnv().DesignLoaded = 1;
    // A view record refers to layers by ID, so the two layers used here need distinct ones.
    table.GetLayer(1)->ID = 0xA1;
    table.GetLayer(2)->ID = 0xA2;
    ASSERT_NE(FindViewTabByWindow(m_frame->MainView().Id()), nullptr);
    EXPECT_EQ(FindViewTabByWindow(m_frame->MainView().Id())->name, "Main");

    m_frame->Tabs().setCurrentIndex(1);
    EXPECT_EQ(CurrentViewWindow(), m_frame->MainView().Id());
    // Overlay mode, layer visibility and the view window are shared by the views. Setting them now
    // describes the main view, and leaving its tab is what saves them to its record.
    GetDesignEnv().OverlayMode = 1;
    table.GetLayer(1)->Visibility = 1;
    SetViewWindowRect(TRct<int>(0, 0, 100000, 80000));
    const int other = m_frame->AddViewTab("Other");
    ASSERT_EQ(other, 2);
    EXPECT_EQ(CurrentViewWindow(), m_frame->MainView().Id()) << "added, not activated";

    // The other view gets a state of its own ...
    m_frame->Tabs().setCurrentIndex(other);
    const ViewWindowId otherId = static_cast<CDrawingWidget*>(m_frame->Tabs().widget(other))->Id();
    EXPECT_EQ(CurrentViewWindow(), otherId);
    // These values are the opposite of the main view's in overlay mode and in both layers, so a
    // swap that forgot one of them would show below.
    GetDesignEnv().OverlayMode = 0;
    table.GetLayer(1)->Visibility = 0;
    table.GetLayer(2)->Visibility = 1;
    SetViewWindowRect(TRct<int>(-5000, -5000, 5000, 5000));
    // ... and the main view's comes back with its tab, the log tab changing nothing.
    m_frame->Tabs().setCurrentIndex(0);
    // The log is not a drawing view, so choosing it leaves the other view current and its state in
    // place. The swap happens when the main tab is chosen next.
    EXPECT_EQ(CurrentViewWindow(), otherId);
    m_frame->Tabs().setCurrentIndex(1);
    EXPECT_EQ(GetDesignEnv().OverlayMode, 1);
    EXPECT_EQ(ViewCentre(), TPt<int>(50000, 40000));
    EXPECT_TRUE(table.GetLayer(1)->Visibility);
    EXPECT_FALSE(table.GetLayer(2)->Visibility);
    m_frame->Tabs().setCurrentIndex(other);
    EXPECT_EQ(GetDesignEnv().OverlayMode, 0);
    EXPECT_EQ(ViewCentre(), TPt<int>(0, 0));
    EXPECT_FALSE(table.GetLayer(1)->Visibility);
    EXPECT_TRUE(table.GetLayer(2)->Visibility);

    // A view-tab file's tab is a tab of the window, its record filled from the file.
    const std::string file = m_folder / "tabs.ini";
    // The limits are scaled by 100000 on reading, so 10 and 20 become 1000000 and 2000000, and the
    // layer ID is read as hexadecimal: a2 is layer 2's 0xA2.
    std::ofstream(file) << "[ViewTab-From file]\nLimits=0 0 10 20\nLayerIds=a2\nOverlay=1\n";
    // The return value is the number of tabs made. The new tab is added without being activated,
    // which the last check on the current view confirms.
    EXPECT_EQ(LoadViewTabFile(file, &table), 1);
    EXPECT_EQ(m_frame->TabNames(), (std::vector<std::string>{"Log", "Main", "Other", "From file"}));
    const auto* loaded = static_cast<CDrawingWidget*>(m_frame->Tabs().widget(3));
    const tagTABVIEWINFO* record = FindViewTabByWindow(loaded->Id());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "From file");
    EXPECT_EQ(record->overlay, 1);
    EXPECT_EQ(record->layerIds, std::vector<std::uint32_t>{0xA2});
    EXPECT_EQ(record->limits, TRct<int>(0, 0, 1000000, 2000000));
    EXPECT_EQ(CurrentViewWindow(), otherId);

    // The extra tabs go while the table is still installed; after that the session is cut loose
    // from it, since the table dies with this test.
    m_frame->RemoveExtraViewTabs();
    GetDesignEnv().DesignLoaded = 0;
    SetCurrentLayerTable(nullptr);
}

TEST_F(MainFrameTest, TheHelpMenuOpensTheDocumentsAndSaysWhatIsMissing)
{
    Options().folders.program = m_folder.Path() + "/Program";
    m_frame->UpdateFrame();
    for (int id : {kHelpTopics, kHelpGettingStarted, kHelpFaq, kHelpMakerPage, kHelpProductPage, kHelpSupportPage,
                   kHelpCommunityPage, kHelpCheckUpdates}) {
        QAction* item = m_frame->MenuAction(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->isEnabled()) << id;
    }
    // The manual (the source tree's, as the program runs from the build tree) opens with the
    // desktop's program: here one that notes what it was given.
    const std::string bin = m_folder / "bin", opened = m_folder / "opened.txt";
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> \"" << opened << "\"\n";
    // Without execute permission the script would not be taken as a program when the path is
    // searched.
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    {
        pxtest::ScopedEnv search("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
        m_frame->MenuAction(kHelpTopics)->trigger();
        std::string text;
        // The script runs as a process of its own, so its output is awaited: at most 250 rounds of
        // 20 ms, about five seconds, ending early once the path appears. The file is reopened in
        // each round because it may not exist at first.
        for (int i = 0; i < 250 && text.find("docs/index.md") == std::string::npos; ++i) {
            QTest::qWait(20);
            std::ifstream in(opened);
            std::getline(in, text);
        }
        // getline drops the newline that echo adds, so the line can be compared whole.
        EXPECT_EQ(text, HelpFilePath());
        EXPECT_NE(text.find("/docs/index.md"), std::string::npos) << text;
    }
    // The streamed text is evaluated just when the check fails, that is when there is a message,
    // so back() is not called on an empty list.
    EXPECT_TRUE(HeadlessUiPort().Messages().empty()) << HeadlessUiPort().Messages().back().request.text;
    m_frame->MenuAction(kHelpSupportPage)->trigger();
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text,
              "No web address is set for \"Support\" (settings section \"Web\").");
    // Without an update address the check ends without a word.
    const std::size_t shown = HeadlessUiPort().Messages().size();
    m_frame->MenuAction(kHelpCheckUpdates)->trigger();
    EXPECT_EQ(HeadlessUiPort().Messages().size(), shown);
}

TEST_F(MainFrameTest, TheUpdateInformationIsReadOnlyAsFarAsNeeded)
{
    const std::string path = m_folder.Path() + "/version.txt";
    std::ofstream(path, std::ios::binary) << "16.10.0 new release with more text\n";
    const auto read = FetchUpdateInformation("file://" + path);
    ASSERT_TRUE(read.has_value());
    // Ten characters are kept: the seven of "16.10.0", a space and "ne". The rest of the line is
    // not returned.
    EXPECT_EQ(*read, "16.10.0 ne");
    // A missing file, a text that is no address and an empty string all give an empty result
    // rather than an empty text.
    EXPECT_FALSE(FetchUpdateInformation("file://" + m_folder.Path() + "/missing.txt").has_value());
    EXPECT_FALSE(FetchUpdateInformation("not an address").has_value());
    EXPECT_FALSE(FetchUpdateInformation("").has_value());
}

TEST_F(MainFrameTest, CtrlRInTheDrawingWindowFitsTheViewAndTheMenusShowTheirKeys)
{
    ASSERT_TRUE(InitializeProgram());
    const std::string path = m_folder / "keys.gtl";
    // With two integer and four decimal digits in inches, the second flash at X20000 Y10000 lies
    // at 2, 1 inch.
    std::ofstream(path) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nX20000Y10000D03*\nM02*\n";
    ASSERT_EQ(OpenDocument(path, *GetLayerTable()), DocumentOpen::Opened);
    m_frame->resize(640, 480);
    m_frame->show();
    m_frame->Tabs().setCurrentWidget(&m_frame->MainView());
    QApplication::processEvents();
    // The main view is made current first, so that the limits and the scale computed next apply to
    // it.
    SetCurrentView(m_frame->MainView().Id(), false);
    CalcLimits();
    NewScale();
    CDrawingWidget& view = m_frame->MainView();
    // Key events are sent to the view itself, but the Ctrl+O at the end is a window shortcut, and
    // Qt matches those against the active window.
    m_frame->activateWindow();
    view.setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();

    // A small window far from the board: R only redraws it, Ctrl+R shows the whole design.
    const TRct<int> corner(-900000, -900000, -800000, -800000);
    SetViewWindowRect(corner);
    NewScale();
    // Read back after NewScale, as that may adapt the rectangle to the window's shape; comparing
    // with the corner as set could fail without R having moved anything.
    const TRct<int> before = ViewWindow();
    QTest::keyClick(&view, Qt::Key_R);
    EXPECT_EQ(ViewWindow(), before) << "R redraws";
    QTest::keyClick(&view, Qt::Key_R, Qt::ControlModifier);
    const TRct<int> after = ViewWindow();
    EXPECT_NE(after, before);
    // A fit may leave room around the board, so the checks ask that the window encloses it: from
    // 0, 0 to 5080000, 2540000, which is 2 by 1 inch at 2540000 units per inch.
    EXPECT_LE(after.x1, 0);
    EXPECT_LE(after.y1, 0);
    EXPECT_GE(after.x2, 5080000);
    EXPECT_GE(after.y2, 2540000);

    // The menus show the drawing window's keys; the standard ones are keys of the whole window.
    ASSERT_NE(m_frame->MenuAction(32825), nullptr);
    // Qt shows what follows the tab character in the shortcut column but does not bind it. The key
    // itself is handled by the drawing window.
    EXPECT_EQ(m_frame->MenuAction(32825)->text().toStdString(), "All (Fit)\tCtrl+R");
    EXPECT_EQ(m_frame->MenuAction(32831)->text().toStdString(), "Previous\tShift+P");
    QAction* open = m_frame->MenuAction(kMenuFileOpen);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_TRUE(m_frame->MenuAction(kMenuFilePrint)->shortcut().isEmpty()) << "Ctrl+P is Auto Pan in the view";
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    m_frame->UpdateFrame();
    // The key goes to the view, yet must open the dialog exactly once: the view may neither
    // swallow it nor have it handled twice.
    QTest::keyClick(&view, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().FileDialogs()[0].title, "Open");
}

// File > Close leaves no trace of the closed design in the window: the Colors pane's rows, the
// layer bar's layers and the design's aperture macros all go.
TEST_F(MainFrameTest, ClosingTheDesignEmptiesItsViewsOfIt)
{
    ASSERT_TRUE(InitializeProgram());
    const std::string path = m_folder / "macros.gtl";
    // D10 uses the file's own macro and is flashed; D11 is a plain circle that draws a short line.
    // Opening the file therefore adds a macro that does not belong to the program.
    std::ofstream(path) << "%FSLAX24Y24*%\n%MOIN*%\n%AMBOARDPAD*1,1,0.05,0,0*%\n%ADD10BOARDPAD*%\n%ADD11C,0.0100*%\n"
                           "D10*\nX0Y0D03*\nD11*\nX0Y0D02*\nX1000Y0D01*\nM02*\n";
    ASSERT_EQ(OpenDocument(path, *GetLayerTable()), DocumentOpen::Opened);
    m_frame->UpdateFrame();
    // A missing pane and a pane holding another kind of widget both end as null, so the one
    // assertion below covers both.
    auto* colors = dynamic_cast<CColorBarView*>(m_frame->Pane(59402) ? m_frame->Pane(59402)->widget() : nullptr);
    ASSERT_NE(colors, nullptr);
    ASSERT_GT(colors->topLevelItemCount(), 0);
    // The aperture list is fetched anew on each call, so the lambda stays correct even if closing
    // the design replaces the list.
    const auto hasMacro = [](const char* name) {
        for (const tagAPMACRO* m = GetDesignApertureList()->GetMacroList(); m; m = m->next)
            if (m->name == name)
                return true;
        return false;
    };
    ASSERT_TRUE(hasMacro("BOARDPAD"));
    const int layersOpen = m_frame->LayerCombo()->count();

    HeadlessUiPort().PushAnswer(7);  // No, should the close ask to save
    ASSERT_TRUE(CloseDocument(*GetLayerTable()));
    m_frame->UpdateFrame();
    EXPECT_EQ(colors->topLevelItemCount(), 0);
    EXPECT_FALSE(hasMacro("BOARDPAD"));
    EXPECT_NE(GetDesignApertureList()->GetMacroList(), nullptr) << "the intrinsic macros stay";
    // The count alone would not show a leftover, as some entries may remain, so the texts are
    // searched for the closed file's name as well.
    EXPECT_LE(m_frame->LayerCombo()->count(), layersOpen);
    for (int i = 0; i < m_frame->LayerCombo()->count(); ++i)
        EXPECT_EQ(m_frame->LayerCombo()->itemText(i).toStdString().find("macros.gtl"), std::string::npos);
}

// A design made or opened while the log is shown fills the main view, fitted at the view's own
// size: the fit the command made while the view was hidden (never shown yet) does not stand.
TEST_F(MainFrameTest, ADesignMadeOrOpenedFromTheLogTabFillsTheMainView)
{
    ASSERT_TRUE(InitializeProgram());
    const std::string path = m_folder / "board.gtl";
    std::ofstream(path) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nX20000Y10000D03*\nM02*\n";
    m_frame->resize(800, 600);
    m_frame->show();
    QApplication::processEvents();
    // This is the precondition of the test: the main view has not been shown yet, so it has no
    // final size when the design is opened.
    ASSERT_EQ(m_frame->Tabs().currentIndex(), 0) << "the log comes first";

    HeadlessUiPort().PushFileAnswer(path);
    m_frame->RunMenuCommand(kMenuFileOpen);
    ASSERT_TRUE(GetDesignEnv().DesignLoaded);
    CDrawingWidget& view = m_frame->MainView();
    EXPECT_EQ(m_frame->Tabs().currentWidget(), &view);
    // The board is 2 inches wide: at the fit it spans most of the view's width.
    const double boardPixels = ViewScale() * 5080000.0;
    EXPECT_GT(boardPixels, 0.5 * view.ClientWidth());
    EXPECT_LE(boardPixels, view.ClientWidth() + 1);

    // File > New from the log tab shows the new design's view too; a command with a design
    // already there leaves the tab the user chose.
    HeadlessUiPort().PushAnswer(7);  // No, should the close ask to save
    // The design has to be gone before File > New, because it is the step from no design to a
    // design that brings the main view forward.
    ASSERT_TRUE(CloseDocument(*GetLayerTable()));
    m_frame->Tabs().setCurrentIndex(0);
    m_frame->RunMenuCommand(kMenuFileNew);
    ASSERT_TRUE(GetDesignEnv().DesignLoaded);
    EXPECT_EQ(m_frame->Tabs().currentWidget(), &view);
    m_frame->Tabs().setCurrentIndex(0);
    // The dialog is cancelled while a design is loaded, so the command changes nothing and the log
    // tab stays chosen.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    m_frame->RunMenuCommand(kMenuFileOpen);
    EXPECT_EQ(m_frame->Tabs().currentIndex(), 0);
}

namespace {

TEST_F(MainFrameTest, NavigatorBarShowsTheTabsAndItsAnalysisTreeFollowsTheResults)
{
    QDockWidget* pane = nullptr;
    for (QDockWidget* d : m_frame->findChildren<QDockWidget*>())
        if (d->windowTitle() == QStringLiteral("Navigator"))
            pane = d;
    ASSERT_NE(pane, nullptr);
    auto* view = dynamic_cast<CNavigatorView*>(pane->widget());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->count(), 5);
    EXPECT_EQ(view->tabText(4), "BOM");
    EXPECT_EQ(view->tabToolTip(4), "Bom");

    // The test creates the list and hands it to the results, and does not delete it itself.
    auto* list = new CAnalysisErrorList();
    list->name = StringId("Checks");
    list->Append(CreateAnalysisError(32));
    AddAnalysisErrorList(AnalysisResults(), list);
    ASSERT_EQ(m_frame->Navigator().AnalysisTree().Roots().size(), 1u);
    // The tree model has the new list at once, but the widget shows it after Sync. The label is
    // the list's name with the number of its errors, so one appended error gives "Checks (1)".
    view->AnalysisView().Sync();
    ASSERT_EQ(view->AnalysisView().topLevelItemCount(), 1);
    EXPECT_EQ(view->AnalysisView().topLevelItem(0)->text(0), "Checks (1)");
    // Reloading rebuilds the tree from the results and must not add the same list a second time.
    ReloadNavigator();
    EXPECT_EQ(m_frame->Navigator().AnalysisTree().Roots().size(), 1u);
}

TEST_F(MainFrameTest, AMacroFileLoadedShowsInTheCommandsTabAtTheNextIdlePass)
{
    // The host is a local and the frame outlives it, so the tree is given a null host at the end
    // of the test.
    CWindowCommandsTreeHost host;
    m_frame->Navigator().FillCommandsTree(nullptr, &host);
    QDockWidget* pane = m_frame->Pane(59412);
    ASSERT_NE(pane, nullptr);
    auto* navigator = dynamic_cast<CNavigatorView*>(pane->widget());
    ASSERT_NE(navigator, nullptr);
    ASSERT_TRUE(navigator->HasCommandsView());
    CCommandsTreeView& view = navigator->CommandsView();
    // The view is filled once before the file is loaded, so that the macro's later appearance
    // comes from the idle pass and not from a first fill.
    view.Rebuild();
    // A macro counts as shown when the tree model has a node for it and the view has an item for
    // that node; a model updated without its view gives false.
    auto shown = [&](const std::string& name) {
        for (const auto& n : m_frame->Navigator().CommandsTree().Macros().children)
            if (n->macro == name)
                return view.ItemOf(n.get()) != nullptr;
        return false;
    };
    EXPECT_FALSE(shown("FreshlyLoaded"));
    const std::string path = m_folder / "fresh.mac";
    std::ofstream(path, std::ios::binary) << "MACRO FreshlyLoaded\nENDMACRO\n";
    LoadMacroFile(path);
    // UpdateFrame does the work of the idle pass: the test does not call Rebuild again, so this is
    // what has to bring the new macro into the view.
    m_frame->UpdateFrame();
    EXPECT_TRUE(shown("FreshlyLoaded"));
    m_frame->Navigator().CommandsTree().SetHost(nullptr);
}

}  // namespace
