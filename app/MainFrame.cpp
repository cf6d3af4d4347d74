/*
 * Builds the main window (tabs, menus, tool bars, panes, status bar) and keeps it in step with the
 * program by polling. A menu item or button ends in RunMenuCommand or straight in DispatchCommand;
 * after a dispatched command the drawing is repainted and UpdateFrame, which a timer also runs,
 * sets the enabling, checks, status texts and title. The menu and button lists hold plain QAction
 * pointers, so an action has to leave its list before it is deleted. Bars and panes are found by
 * object name, which is their id in decimal. Tab 0 is the log and tab 1 the main drawing; the tabs
 * from 2 on can be removed.
 */
#include "app/MainFrame.h"
#include "shell/AddLayerCommand.h"
#include "shell/AddPointCommands.h"

#include "app/LayerBarIcons.h"
#include "app/NoScreen.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPalette>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <map>
#include <tuple>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/RecentFiles.h"
#include "appsvc/StatusServices.h"
#include "appsvc/HelpLinks.h"
#include "appsvc/HotKeys.h"
#include "appsvc/ToolbarLayout.h"
#include "appsvc/WindowPlacement.h"
#include "assembly/parts/CrossProbeLink.h"
#include "app/ColorBarView.h"
#include "commands/add/CoordEntryDialog.h"
#include "commands/edit/ui/SelectFilterBar.h"
#include "analysis/AnalysisResults.h"
#include "navigator/ui/CommandsTreeView.h"
#include "navigator/ui/NavigatorView.h"
#include "shell/ColorBar.h"
#include "shell/CommandState.h"
#include "shell/ConfigurationSheet.h"
#include "shell/CoordEntryCommand.h"
#include "shell/FiducialIdentifyCommand.h"
#include "shell/SelectFilterBar.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/FrameState.h"
#include "shell/MergeCommand.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/ViewSwitches.h"
#include "app/AboutDialog.h"
#include "app/FrameStatusBar.h"
#include "app/LogView.h"
#include "app/MacroDeveloperWindow.h"
#include "app/MainMenu.h"
#include "app/Splash.h"
#include "app/TipDialog.h"
#include "app/UpdateFetch.h"
#include "app/ToolbarCustomizeWindow.h"
#include "app/VisibleToolbarsWindow.h"
#include "app/WindowSide.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "parts/PartProperties.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "view/LayerDraw.h"
#include "view/ViewScroll.h"
#include "view/ViewTabs.h"
#include "view/ViewWindow.h"
#include "view/ItemQuery.h"
#include "view/ZoomPan.h"
#include "view/ui/DrawingWidget.h"
#include "view/ui/OverviewBarView.h"
#include "view/ui/PropertiesBarView.h"

namespace {

// Translates the hot key bits one by one, so combinations carry over: shift and control together
// give both Qt flags, and no bits give no modifier.
Qt::KeyboardModifiers QtModifiersOf(unsigned bits)
{
    Qt::KeyboardModifiers m;
    if (bits & kHotKeyShift)
        m |= Qt::ShiftModifier;
    if (bits & kHotKeyCtrl)
        m |= Qt::ControlModifier;
    if (bits & kHotKeyAlt)
        m |= Qt::AltModifier;
    return m;
}

const char* const kLogTabName = kLogViewTabName;
const char* const kMainTabName = kMainViewTabName;
// The view-tab commands and the whole-design fit.
constexpr int kCmdViewAddTab = 2675;
constexpr int kCmdViewDeleteTab = 2705;
constexpr int kCmdMacroDeveloper = 2010;
constexpr int kCmdMacroRecord = 504;
constexpr int kCmdViewAll = 2680;
constexpr int kCmdViewToolbars = 502;
constexpr int kCmdCustomizeToolbars = 503;
constexpr int kStatusBarId = 59393;
// The limit handed to the prompt for a new tab's name.
constexpr std::size_t kViewTabNameLength = 80;
// Longest text of a drop-list entry.
constexpr std::size_t kMaxComboItemText = 255;

// A drawing view shows the design; without one only the background.
void PaintDesign(CDrawingWidget&, CDrawPort& port, const CRect* area)
{
    // The table can exist while no design is loaded, so both are tested before the design is
    // painted. The other branch relies on the port being a CQImageDrawPort.
    CLayerTable* table = GetLayerTable();
    if (table && GetDesignEnv().DesignLoaded)
        PaintView(table, port, area);
    else
        static_cast<CQImageDrawPort&>(port).Fill(0);
}

// Keys and mouse go to the drawing window's handler (the view's own, or the running command's); the
// wheel zooms about the point under the pointer, a notch by the small step; the scroll bars move the
// view window.
void ConnectInput(CDrawingWidget& view)
{
    // The view that got the event is made current first, because ForwardViewInput is given the
    // event but no view. Without this, input in one tab could act on the view used before.
    view.SetInputHandler([](CDrawingWidget& w, int message, int key, unsigned modifiers, int x, int y) {
        SetCurrentView(w.Id(), false);
        tagVIEWEVENT event;
        event.message = message;
        event.key = key;
        event.modifiers = modifiers;
        event.x = x;
        event.y = y;
        ForwardViewInput(event);
    });
    // PixelToWorld and the zoom calls take no view either, so the view under the pointer has to be
    // current before the position is converted. Without a design the wheel does nothing.
    view.SetWheelHandler([](CDrawingWidget& w, int delta, int x, int y) {
        if (!GetDesignEnv().DesignLoaded)
            return;
        SetCurrentView(w.Id(), false);
        const TPt<int> at = PixelToWorld(x, y, false);
        // Qt reports one wheel notch as 120, so a single notch and any other delta pass different
        // last arguments to the zoom.
        if (delta > 0)
            ZoomInAt(at.x, at.y, true, delta == 120 ? 4 : 2);
        else
            ZoomOutAt(at.x, at.y, true, -delta == 120 ? 2 : 1);
    });
    // A new size clears the overlay: the cross-hair is drawn afresh at the next move.
    view.SetOverlayClearedListener([](CDrawingWidget& w) {
        if (w.Id() == CurrentViewWindow())
            ViewOverlayCleared();
    });
    view.SetScrollHandler([](CDrawingWidget& w, int which, const tagSCROLLBARSTATE& bar, int request, int track) {
        HandleViewScroll(w.Id(), bar, which, request, track);
    });
}

}  // namespace

// The order of the steps matters: the tool bars take their combo font from the tab bar, the layout
// needs the bars and panes it places, and the first UpdateFrame writes to the status bar. The tab
// handler is connected after the two fixed tabs are added, so adding them neither clears the log's
// alert nor switches views.
CMainFrame::CMainFrame(CQtViewHost& host) : m_host(host)
{
    setWindowTitle(QStringLiteral("Pradelix"));
    setObjectName(QStringLiteral("MainFrame"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("59648"));
    m_tabs->setTabPosition(QTabWidget::South);
    m_log = new CLogView(m_tabs);
    m_mainView = new CDrawingWidget(m_tabs);
    m_mainView->SetPaintHandler(PaintDesign);
    ConnectInput(*m_mainView);
    m_tabs->addTab(m_log, QString::fromLatin1(kLogTabName));
    m_tabs->addTab(m_mainView, QString::fromLatin1(kMainTabName));
    // Looking at the log takes note of its alerts, unless a file is being opened or closed. A
    // drawing tab becomes the current view: the one left keeps its display state in its record,
    // the one shown takes its own back.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0 && !IsFileOperationActive())
            ClearLogAlert();
        if (auto* view = dynamic_cast<CDrawingWidget*>(m_tabs->widget(index)))
            SetCurrentView(view->Id(), true);
    });
    // The host learns of the widget, and the view tab record is made for its id, before anything
    // asks for either. AddDrawingTab does the same for later tabs.
    m_host.AddWidget(m_mainView);
    RenameViewTab(CreateViewTab(m_mainView->Id()), kMainTabName);
    setCentralWidget(m_tabs);
    m_tabs->tabBar()->setFont(
        TabFont(QFontDatabase::hasFamily(QStringLiteral("Segoe UI")), logicalDpiX(), logicalDpiY()));
    setAcceptDrops(true);
    BuildMenus();
    // F1 anywhere in the window opens the help.
    auto* help = new QAction(this);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    connect(help, &QAction::triggered, this, [this] { RunMenuCommand(kHelpKey); });
    addAction(help);
    BuildToolBars();
    // Shown while the panes and the rest are made; the start-up closes it.
    ShowSplash(this);
    BuildDocks();
    // The saved layout of the bars and panes, else the factory one.
    std::vector<tagBARSTATE> layout = ::LoadBarState(AppSettings());
    ApplyBarLayout(layout.empty() ? DefaultBarLayout() : layout);
    BuildStatusBar();
    // The idle pass: commands and panes follow the program's state.
    m_idle = new QTimer(this);
    connect(m_idle, &QTimer::timeout, this, &CMainFrame::UpdateFrame);
    // Four passes a second. Handlers that change something call UpdateFrame themselves, so the
    // window need not wait for the next pass.
    m_idle->start(250);
    UpdateFrame();
}

// Members are destroyed before the QMainWindow base deletes the child widgets. That is why the
// navigator's view is deleted by hand here: m_navigator would otherwise be gone while the view
// still refers to it.
CMainFrame::~CMainFrame()
{
    // The bar's view goes before the navigator it shows.
    if (QDockWidget* pane = Pane(59412))
        delete pane->widget();
    // Tabs removed while the window's children go must not switch views any more.
    disconnect(m_tabs, nullptr, this, nullptr);
    // The registered operations capture this window, so they have to be taken back before it goes,
    // or a later dispatch would call into a destroyed object.
    if (m_commandsRegistered)
        RegisterCommands(false);
    if (const tagTABVIEWINFO* record = FindViewTabByWindow(m_mainView->Id()))
        DestroyViewTab(record->id);
    m_host.RemoveWidget(m_mainView->Id());
}

// Hands out plain pointers to objects the window owns. They are valid only as long as the window,
// and only after the constructor has built the navigator and the status bar.
CWindowPorts CMainFrame::Ports()
{
    CWindowPorts ports{&m_host, m_log, m_status, m_windowSide.get()};
    ports.viewTabFrame = this;
    ports.frameToolbars = this;
    ports.navigator = m_navigator.get();
    ports.macroDebugPause = &m_macroPause;
    return ports;
}

void CMainFrame::SaveBarState(CSettingsFile& settings) { ::SaveBarState(settings, CurrentBarLayout()); }

void CMainFrame::LoadBarState(const CSettingsFile& settings)
{
    // An empty result means that no layout was saved, and the bars stay as they are. The
    // constructor differs: it falls back to the factory layout.
    const std::vector<tagBARSTATE> layout = ::LoadBarState(settings);
    if (!layout.empty())
        ApplyBarLayout(layout);
}

bool CMainFrame::PurgeStaleToolbarButtons()
{
    // Works on a copy of the layout. PurgeStaleButtons edits that copy and returns how many
    // buttons it removed; only then are the bars rebuilt, and only those with buttons of their
    // own.
    std::vector<tagBARSTATE> layout = CurrentBarLayout();
    if (PurgeStaleButtons(layout, [this](int id) { return HasBitmapCommandId(id); }) > 0)
        for (const tagBARSTATE& b : layout)
            if (b.customButtons)
                SetBarButtons(b.id, b.buttons);
    UpdateFrame();
    return true;
}

void CMainFrame::ReloadMenu()
{
    // Later: the command that asked may be one of these menus' items.
    for (QAction* a : menuBar()->actions())
        if (QMenu* menu = a->menu())
            menu->deleteLater();
    // The lists are emptied together with the menu bar because BuildMenus appends to them. Entries
    // left over would point at actions that are deleted soon after, and UpdateFrame and
    // FillRecentFiles would still use them.
    menuBar()->clear();
    m_menuActions.clear();
    m_recentActions.clear();
    m_recentSeparator = nullptr;
    BuildMenus();
    UpdateFrame();
}

// Makes the menus from the two tables, creating submenus as paths first mention them, and records
// each action with its id for UpdateFrame. The titles have to include "User" and "File", which are
// looked up by name at the end.
void CMainFrame::BuildMenus()
{
    std::map<std::string, QMenu*> menus;  // by path: "File", "File > Import", ...
    for (const std::string& title : MainMenuTitles()) {
        QMenu* menu = menuBar()->addMenu(QString::fromStdString(title));
        menu->setObjectName(QString::fromStdString(title));
        menus[title] = menu;
    }
    for (const tagMENUITEM& item : MainMenuItems()) {
        // The item's menu has to be one of the titles added above, as its entry is used without a
        // test.
        QMenu* parent = menus[item.menu];
        std::string key = item.menu;
        std::string path = item.path;
        // Each round takes one submenu off the front of the path. For the menu "File" and the path
        // "Import > DXF" the cut is at 6, the key becomes "File > Import" and erasing 9 characters
        // leaves "DXF" as the item's own text.
        for (std::size_t cut; (cut = path.find(" > ")) != std::string::npos; path.erase(0, cut + 3)) {
            key += " > " + path.substr(0, cut);
            // A reference into the map, so a submenu made here is stored under its key and the
            // next item with the same path finds it.
            QMenu*& sub = menus[key];
            if (!sub)
                sub = parent->addMenu(QString::fromStdString(path.substr(0, cut)));
            parent = sub;
        }
        if (path == "-") {
            parent->addSeparator();
            continue;
        }
        const int id = item.id;
        int standardKey = 0;
        unsigned modifiers = 0;
        QAction* a = nullptr;
        if (MenuStandardKey(id, standardKey, modifiers)) {
            // A key of the whole window: it works wherever the focus is.
            a = parent->addAction(QString::fromStdString(path));
            a->setShortcut(QKeySequence(QKeyCombination(QtModifiersOf(modifiers), static_cast<Qt::Key>(standardKey))));
            a->setShortcutContext(Qt::WindowShortcut);
        } else {
            // The drawing window's hot key: shown here, taken by the view (it is no shortcut of
            // the window, or typing it in a pane's field would run the command).
            const std::string keyText = MenuShortcutText(id);
            a = parent->addAction(QString::fromStdString(keyText.empty() ? path : path + "\t" + keyText));
        }
        // The id is captured by value, since the handler runs long after this loop has ended.
        connect(a, &QAction::triggered, this, [this, id] { RunMenuCommand(id); });
        m_menuActions.emplace_back(a, id);
    }
    QMenu* user = menus["User"];
    BuildUserMenu(*user);
    connect(user, &QMenu::aboutToShow, this, [this, user] { BuildUserMenu(*user); });
    // The recent files sit above Exit and follow the list each time the menu opens.
    QMenu* file = menus["File"];
    // Needs the Exit item, so it runs after the loop that fills m_menuActions. FillRecentFiles
    // then puts its entries in front of this separator.
    m_recentSeparator = file->insertSeparator(MenuAction(kMenuFileExit));
    connect(file, &QMenu::aboutToShow, this, [this, file] { FillRecentFiles(*file); });
    FillRecentFiles(*file);
}

// Replaces the entries from the last call with the present list, numbered from 1. The old actions
// are taken out of the menu at once and deleted later. The separator is shown only when there are
// entries, so an empty list leaves no stray line above Exit.
void CMainFrame::FillRecentFiles(QMenu& file)
{
    for (QAction* a : m_recentActions) {
        file.removeAction(a);
        a->deleteLater();
    }
    m_recentActions.clear();
    const std::vector<std::string> paths = RecentFileList();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        QAction* a =
            new QAction(QString::number(i + 1) + QStringLiteral(" ") + QString::fromStdString(paths[i]), &file);
        const std::string path = paths[i];
        connect(a, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
        file.insertAction(m_recentSeparator, a);
        m_recentActions.push_back(a);
    }
    m_recentSeparator->setVisible(!paths.empty());
}

// Opens an entry of the recent list, which may be a file or a folder. Whether a design was open is
// noted before opening, because afterwards ShowDesignIfNew could no longer tell a new design from
// a layer added to an old one.
void CMainFrame::OpenRecentFile(const std::string& path)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    if (!FileExists(path) && !FolderExists(path)) {
        // A file that has gone leaves the list, as it can no longer be opened from it.
        RemoveFromRecentFileList(path);
        ShowMessage(48, "Warning", "Can't access \"" + path + "\".");
        return;
    }
    const bool hadDesign = GetDesignEnv().DesignLoaded;
    const DocumentOpen opened = OpenDocumentFile(path, *design);
    // The view is fitted after a design or a layer was read; other results leave the view as it
    // was.
    if (opened == DocumentOpen::Opened || opened == DocumentOpen::AddedLayer)
        DispatchCommand(2680);  // the whole design
    ShowDesignIfNew(hadDesign);
    m_mainView->Invalidate();
    UpdateFrame();
}

void CMainFrame::BuildUserMenu(QMenu& menu)
{
    // Built again each time the menu opens: the User Menu page may have changed the entries.
    for (auto it = m_menuActions.begin(); it != m_menuActions.end();) {
        const int id = it->second;
        // The ids of user items form the half-open range from kFirstUserMenuItem, kUserMenuItems
        // long; with the placeholder's id they are what this method owns in m_menuActions. The
        // entry is erased with its action so that UpdateFrame does not touch a deleted one.
        if (id == kUserMenuEmpty || (id >= kFirstUserMenuItem && id < kFirstUserMenuItem + kUserMenuItems)) {
            menu.removeAction(it->first);
            it->first->deleteLater();
            it = m_menuActions.erase(it);
        } else {
            ++it;
        }
    }
    const auto& entries = Options().userMenu;
    if (entries.empty()) {
        // Nothing answers it, so it stays disabled.
        m_menuActions.emplace_back(menu.addAction(QStringLiteral("empty")), kUserMenuEmpty);
        return;
    }
    // Entries beyond kUserMenuItems are left out, as they would get ids outside the range that is
    // cleared above.
    for (std::size_t i = 0; i < entries.size() && i < static_cast<std::size_t>(kUserMenuItems); ++i) {
        QAction* a = menu.addAction(QString::fromStdString(entries[i].name));
        const int id = kFirstUserMenuItem + static_cast<int>(i);
        connect(a, &QAction::triggered, this, [this, id] { RunMenuCommand(id); });
        m_menuActions.emplace_back(a, id);
    }
}

// A linear search that returns the first action with the id, or null when the menus have none.
QAction* CMainFrame::MenuAction(int id) const
{
    for (const auto& [action, menuId] : m_menuActions)
        if (menuId == id)
            return action;
    return nullptr;
}

// Does something only when a design is loaded now, none was before, and another tab is in front. A
// layer added to an open design therefore does not pull the user away from the log.
void CMainFrame::ShowDesignIfNew(bool hadDesign)
{
    if (hadDesign || !GetDesignEnv().DesignLoaded || m_tabs->currentWidget() == m_mainView)
        return;
    // The log gives way to the drawing. The command's fit was made while the view was hidden, at
    // the size it had then (none, before it was ever shown): fitted again at its real size.
    m_tabs->setCurrentWidget(m_mainView);
    // Lets Qt lay out the page just shown, so that the limits and scale computed next use its real
    // size. The scroll bars come last because they depend on that scale.
    QApplication::processEvents();
    SetCurrentView(m_mainView->Id(), false);
    CalcLimits();
    NewScale();
    UpdateViewScrollBars();
}

// The common entry for menu items and for buttons that have a menu id. The ids handled here are
// tried first, then the window's own in RunWindowCommand, then the numbered commands. Branches
// that return early skip the repaint and the update at the end; Exit does so because close may
// already have shut the window down.
void CMainFrame::RunMenuCommand(int id)
{
    const bool hadDesign = GetDesignEnv().DesignLoaded;
    if (id == kMenuFileClose) {
        if (CLayerTable* design = GetLayerTable(); design && GetDesignEnv().DesignLoaded)
            CloseDocument(*design);
    } else if (id == kMenuFileExit) {
        close();
        return;
    } else if (id == kMenuHelpAbout) {
        ShowAboutBox(windowTitle().toStdString(), this);
        return;
    } else if (id == kMenuEditPaste) {
        PasteDesignFromClipboard();
    } else if (id == kMenuEditCopy) {
        CopySelectionToClipboard();
    } else if (id == kMenuHelpTip) {
        ShowTipOfTheDay(this);
        return;
    } else if (RunWindowCommand(id)) {
    } else if (const int number = MenuCommandNumber(id); number >= 0) {
        // Reached only with a number of zero or more; an id without a command number does nothing
        // here.
        DispatchCommand(number);
    }
    ShowDesignIfNew(hadDesign);
    m_mainView->Invalidate();
    UpdateFrame();
}

// Returns true when the id belongs to the window, even if its bar or pane was not found, so that
// the caller does not go on to look for a command number.
bool CMainFrame::RunWindowCommand(int id)
{
    switch (id) {
    case kMenuViewNavigator:
        // isHidden tells whether the pane itself was put away, so the click flips that state
        // alone. BarShown uses the same test.
        if (QDockWidget* pane = Pane(59412))
            pane->setVisible(pane->isHidden());
        return true;
    case kToggleDrillBar:
        if (QToolBar* bar = ToolBar(kDrillBarId))
            bar->setVisible(bar->isHidden());
        return true;
    case kMenuViewLoadDefaultTabs:
        // Saved with the program options.
        GetEnvironment().LoadDefaultViewTabs = !GetEnvironment().LoadDefaultViewTabs;
        return true;
    case kMenuViewRestoreToolbars:
        // This must go with the cleared flag below: closeEvent saves the present bars when
        // m_saveBarState is set, which would undo the restored layout at the next start.
        RestoreFactoryToolbars();
        // Closing must not write the bars on screen over the restored layout.
        m_saveBarState = false;
        return true;
    case kCmdAbsoluteCoordinates:
    case kCmdRelativeCoordinates:
        ShowCoordEntryDialog(id == kCmdAbsoluteCoordinates ? kCoordEntryAbsolute : kCoordEntryRelative);
        // Returns the keyboard to the drawing, whose input handler takes the keys for the running
        // command.
        FocusDrawingWindow();
        return true;
    case kStatusButton:
        PressStatusButton();
        FocusDrawingWindow();
        return true;
    case kMenuFileSaveLog:
        SaveLogFile(nullptr);
        return true;
    case kMenuFileProperties:
        // The pane comes up at the next idle pass.
        ShowDesignProperties(ListDesignProperties());
        return true;
    case kMenuOptionsUnits:
        OpenConfiguration(CConfigurationSheet::kUnitsPage);
        return true;
    // Their command numbers have no operation: the switches are the window's.
    case kMenuOptionsOrthoSnap:
        ToggleOrthoSnap();
        return true;
    case kMenuOptionsGridSnap:
        ToggleGridSnap();
        return true;
    case kHelpTopics:
    case kHelpKey:
        OpenManual();
        return true;
    case kHelpGettingStarted:
        OpenHelpDocument(GettingStartedPath());
        return true;
    case kHelpFaq:
    case kHelpMakerPage:
    case kHelpProductPage:
    case kHelpSupportPage:
    case kHelpCommunityPage:
        OpenWebLink(id);
        return true;
    case kHelpCheckUpdates:
        ReportUpdateCheck(FetchUpdateInformation(WebAddress("Update Info")));
        return true;
    default:
        return false;
    }
}

QFont TabFont(bool hasSegoe, int dpiX, int dpiY)
{
    QFont font(hasSegoe ? QStringLiteral("Segoe UI") : QStringLiteral("MS Shell Dlg 2"));
    font.setWeight(QFont::Normal);
    // The size 9 needs the Segoe font and 96 dpi in both directions. Segoe at 120 dpi, or the
    // fallback font at any resolution, gets 8.
    font.setPointSize(hasSegoe && dpiX == 96 && dpiY == 96 ? 9 : 8);
    return font;
}

// Makes the bars from the table with their factory buttons. A saved layout changes them afterwards
// through ApplyBarLayout, which finds each bar by the object name set here.
void CMainFrame::BuildToolBars()
{
    for (const tagTOOLBAR& bar : MainToolBars()) {
        QToolBar* tb = addToolBar(QString::fromLatin1(bar.title));
        tb->setObjectName(QString::number(bar.id));
        for (const tagTOOLBUTTON& b : bar.buttons) {
            QAction* a = nullptr;
            switch (b.kind) {
            case ToolButtonKind::Separator:
                tb->addSeparator();
                // Goes on with the next button, not just out of the switch, so the code below the
                // switch always has an action to name.
                continue;
            case ToolButtonKind::Combo: {
                auto* combo = new QComboBox(tb);
                combo->setObjectName(QString::number(b.menuId));
                combo->setToolTip(QString::fromLatin1(b.tip));
                combo->setFixedWidth(b.width);
                combo->setEnabled(false);
                combo->setFont(m_tabs->tabBar()->font());
                const bool layers = b.menuId == kCurrentLayerButton;
                (layers ? m_layerCombo : m_itemCombo) = combo;
                // The activated signal comes from a choice by the user and not from the code that
                // fills the list. The index is looked up in the list FillLayerBar stored with the
                // rows on show, so it stands for the value the user saw, and it is still checked
                // against that list.
                connect(combo, &QComboBox::activated, this, [this, layers](int index) {
                    const tagLAYERBARLIST& list = layers ? m_layerList : m_itemList;
                    if (index < 0 || index >= static_cast<int>(list.values.size()))
                        return;
                    const std::int64_t value = list.values[static_cast<std::size_t>(index)];
                    if (layers)
                        ChooseLayerFromLayerBar(static_cast<int>(value));
                    else
                        ChooseItemFromLayerBar(value);
                    FocusDrawingWindow();
                    m_mainView->Invalidate();
                    UpdateFrame();
                });
                a = tb->addWidget(combo);
                break;
            }
            case ToolButtonKind::Text: {
                m_cursorReadout = new QLabel(tb);
                m_cursorReadout->setObjectName(QString::number(b.menuId));
                m_cursorReadout->setToolTip(QString::fromLatin1(b.tip));
                m_cursorReadout->setFixedSize(b.width, 22);
                // A white read-out showing " X:Y" until the cursor moves over the drawing.
                m_cursorReadout->setAutoFillBackground(true);
                QPalette white = m_cursorReadout->palette();
                white.setColor(QPalette::Window, Qt::white);
                white.setColor(QPalette::WindowText, Qt::black);
                m_cursorReadout->setPalette(white);
                m_cursorReadout->setText(QStringLiteral(" X:Y"));
                a = tb->addWidget(m_cursorReadout);
                break;
            }
            case ToolButtonKind::Button:
                a = AddToolButton(*tb, b);
                break;
            }
            a->setObjectName(QString::number(b.menuId));
        }
        // Only bars made purely of buttons are entered, and SetBarButtons refuses a bar without an
        // entry. The bars with combos or the read-out therefore keep their contents.
        if (IsButtonBar(bar.id))
            m_barButtons[bar.id] = DefaultButtonKeys(bar);
    }
    CollectBitmapCommandIds();
}

// Makes one button and enters it in m_actions, from where UpdateFrame sets its state. It serves
// both the first build and the rebuild in SetBarButtons.
QAction* CMainFrame::AddToolButton(QToolBar& tb, const tagTOOLBUTTON& b)
{
    QAction* a = tb.addAction(QString::fromLatin1(b.tip));
    a->setToolTip(QString::fromLatin1(b.tip));
    a->setObjectName(QString::number(b.menuId));
    // The coordinate buttons' status text is the part before the tip.
    if (b.menuId == kCmdAbsoluteCoordinates || b.menuId == kCmdRelativeCoordinates) {
        // These texts hold two parts split by a line break: "Status\nTip" gives the status text
        // "Status" and the tool tip "Tip".
        const QString strings = QString::fromLatin1(b.menuId == kCmdAbsoluteCoordinates ? kAbsoluteCoordinatesTip
                                                                                         : kRelativeCoordinatesTip);
        a->setStatusTip(strings.section(QLatin1Char('\n'), 0, 0));
        a->setToolTip(strings.section(QLatin1Char('\n'), 1));
    }
    const int id = b.menuId;
    const int command = b.command;
    // A button with a menu id behaves just like the menu item. Only one with id 0 dispatches its
    // command number directly, and then does the repaint and update itself.
    connect(a, &QAction::triggered, this, [this, id, command] {
        if (id != 0) {
            RunMenuCommand(id);
            return;
        }
        DispatchCommand(command);
        m_mainView->Invalidate();
        UpdateFrame();
    });
    m_actions.push_back(ToolAction{a, id, command});
    return a;
}

void CMainFrame::CollectBitmapCommandIds()
{
    m_bitmapCommandIds.clear();
    for (const tagTOOLBAR& bar : MainToolBars())
        for (const tagTOOLBUTTON& b : bar.buttons)
            if (b.kind == ToolButtonKind::Button)
                m_bitmapCommandIds.push_back(ToolButtonKey(b));
    // HasBitmapCommandId uses a binary search, which gives wrong answers on an unsorted list.
    std::sort(m_bitmapCommandIds.begin(), m_bitmapCommandIds.end());
}

bool CMainFrame::HasBitmapCommandId(int id) const
{
    return std::binary_search(m_bitmapCommandIds.begin(), m_bitmapCommandIds.end(), id);
}

std::vector<int> CMainFrame::BarButtons(int barId) const
{
    const auto it = m_barButtons.find(barId);
    return it == m_barButtons.end() ? std::vector<int>{} : it->second;
}

// Rebuilds a bar from a list of keys, where 0 is a separator. An unknown bar, a bar that cannot be
// changed, or the list it already has is left alone, so calling this for unchanged bars costs
// little.
void CMainFrame::SetBarButtons(int barId, const std::vector<int>& buttons)
{
    QToolBar* tb = ToolBar(barId);
    const auto it = m_barButtons.find(barId);
    if (!tb || it == m_barButtons.end() || it->second == buttons)
        return;
    it->second = buttons;
    const QList<QAction*> old = tb->actions();
    // The old buttons leave m_actions before they are deleted, or the next UpdateFrame would use
    // dead pointers.
    std::erase_if(m_actions, [&](const ToolAction& t) { return old.contains(t.action); });
    // Clearing a tool bar only takes the actions off it. Those that belong to the bar are deleted
    // below, later rather than at once, in case one of them is the button being handled.
    tb->clear();
    for (QAction* a : old)
        if (a->parent() == tb)
            a->deleteLater();
    for (int key : buttons) {
        if (key == 0)
            tb->addSeparator();
        else if (const tagTOOLBUTTON* b = FindToolButton(key))
            AddToolButton(*tb, *b);
        // A button of another version without an image here is kept in the list, not shown.
    }
}

// A snapshot of the changeable bars, with both their present and their default buttons. The sheet
// edits the copies, and nothing on screen changes until ApplyCustomize.
CToolbarCustomize CMainFrame::CustomizeModel() const
{
    std::vector<tagCUSTOMBAR> bars;
    for (const tagTOOLBAR& bar : MainToolBars())
        if (IsButtonBar(bar.id))
            bars.push_back(tagCUSTOMBAR{bar.id, bar.title, BarShown(bar.id), BarButtons(bar.id), DefaultButtonKeys(bar)});
    return CToolbarCustomize(std::move(bars), CustomizeButtonGroups());
}

void CMainFrame::ApplyCustomize(const CToolbarCustomize& sheet)
{
    for (const tagCUSTOMBAR& bar : sheet.Bars()) {
        // The buttons are set before the bar is shown, so a bar coming up does not show its old
        // ones first.
        SetBarButtons(bar.id, bar.buttons);
        ShowBar(bar.id, bar.visible);
    }
    UpdateFrame();
}

void CMainFrame::RunCustomizeToolbars()
{
    CToolbarCustomize sheet = CustomizeModel();
    // Without a screen nobody can answer: as Cancel.
    if (RunsWithoutScreen())
        return;
    CToolbarCustomizeWindow window(
        sheet,
        [](int id) {
            // A key without a button in this program is shown as its number, since a bar's list
            // may hold such keys.
            const tagTOOLBUTTON* b = FindToolButton(id);
            return b ? std::string(b->tip) : std::to_string(id);
        },
        this);
    if (window.exec() == QDialog::Accepted)
        ApplyCustomize(sheet);
}

// Finds the bar by its id written in decimal, or gives null. A bar without that object name could
// not be found, laid out or saved.
QToolBar* CMainFrame::ToolBar(int barId) const { return findChild<QToolBar*>(QString::number(barId)); }

QAction* CMainFrame::ToolButton(int barId, int id) const
{
    QToolBar* tb = ToolBar(barId);
    if (!tb)
        return nullptr;
    for (QAction* a : tb->actions())
        if (a->objectName() == QString::number(id))
            return a;
    return nullptr;
}

QDockWidget* CMainFrame::Pane(int paneId) const { return findChild<QDockWidget*>(QString::number(paneId)); }

// Compares the two lists with those on show and refills a combo only on a difference. The stored
// list is replaced in the same step, as the choice handler takes its values from it.
void CMainFrame::FillLayerBar()
{
    auto fill = [](QComboBox* combo, tagLAYERBARLIST& shown, tagLAYERBARLIST now) {
        // The enabled state is compared too, so a combo whose state does not fit its list is
        // refilled even if the lists are equal.
        if (!combo || (now == shown && combo->isEnabled() == !now.labels.empty()))
            return;
        // Refilled only when the lists change, so an open list is not disturbed.
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (size_t i = 0; i < now.labels.size(); ++i) {
            const QString text = QString::fromStdString(now.labels[i].substr(0, kMaxComboItemText));
            // There may be fewer icons than labels; the rows beyond the icons get text alone.
            if (i < now.icons.size())
                combo->addItem(LayerBarIcon(now.iconSet, now.icons[i]), text);
            else
                combo->addItem(text);
        }
        combo->setCurrentIndex(now.selected);
        combo->setEnabled(!now.labels.empty());
        shown = std::move(now);
    };
    fill(m_layerCombo, m_layerList, LayerBarLayers());
    fill(m_itemCombo, m_itemList, LayerBarItems());
}

void CMainFrame::CNavigatorHost::RunCommand(int command) { DispatchCommand(command); }

bool CMainFrame::CNavigatorHost::HasCommand(int command) { return HasCommandOperation(command); }

bool CMainFrame::CNavigatorHost::IsDesignOpen() { return ::IsDesignOpen(); }

// The leading colons matter here and in the similar forwards: without them the name would mean
// this very method, which would call itself without end.
bool CMainFrame::CNavigatorHost::AddLayerWithDialog() { return ::AddLayerWithDialog() != nullptr; }

// Active means both that the option is on and that an operation is registered to do the sending.
bool CMainFrame::CNavigatorHost::CrossProbeActive()
{
    return GetDesignEnv().CrossProbe.Enabled && HasViewOperation(ViewOp::CrossProbeSend);
}

void CMainFrame::CNavigatorHost::CrossProbeSendWindow() { RunViewOperation(ViewOp::CrossProbeSend); }

// The navigator passes an id, not a pointer, so the part is looked up afresh. With no table or no
// such part nothing happens.
void CMainFrame::CNavigatorHost::ShowPartProperties(int32_t partId)
{
    CLayerTable* table = GetLayerTable();
    if (const CPartBlock* part = table ? table->FindPartBlock(partId) : nullptr)
        ::ShowPartProperties(*part);
}

bool CMainFrame::CNavigatorHost::CanIdentifyPartFiducials() { return ::IsDesignOpen(); }

void CMainFrame::CNavigatorHost::IdentifyPartFiducials(int32_t partId)
{
    CLayerTable* table = GetLayerTable();
    if (const CPartBlock* part = table ? table->FindPartBlock(partId) : nullptr)
        ::IdentifyPartFiducials(*part);
}

void CMainFrame::CNavigatorHost::CrossProbeSendPart(int32_t partId)
{
    CLayerTable* table = GetLayerTable();
    if (const CPartBlock* part = table ? table->FindPartBlock(partId) : nullptr)
        ::CrossProbeSendPart(*table, *part);
}

void CMainFrame::CNavigatorHost::RunDropCommand(int command)
{
    // The item goes where the drag's button is released.
    if (command == kCmdAddFlash)
        SetAddFlashDrop(true);
    // Runs after the drop mode was set, since the command has to find that mode when it starts.
    DispatchCommand(command);
}

// Makes the panes from a small table giving the allowed sides and the starting side. The models
// for the colours and the navigator are made before their views, which refer to them, and are
// owned by the window rather than by the panes.
void CMainFrame::BuildDocks()
{
    struct Pane {
        const char* title;
        int id;
        Qt::DockWidgetAreas allowed;
        Qt::DockWidgetArea at;
    } panes[] = {
        {"Navigator", 59412, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea},
        {"Properties", 59413, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea},
        {"Colors", 59402, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, Qt::RightDockWidgetArea},
        {"Aerial", 59403, Qt::AllDockWidgetAreas, Qt::RightDockWidgetArea},
        {"Select Filter", 59414, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, Qt::RightDockWidgetArea},
    };
    for (const Pane& p : panes) {
        auto* dock = new QDockWidget(QString::fromLatin1(p.title), this);
        dock->setObjectName(QString::number(p.id));
        dock->setAllowedAreas(p.allowed);
        // The panes' contents come with their subsystems; until then each holds an empty list.
        if (p.id == 59402) {
            m_colorBar = std::make_unique<CColorBarModel>();
            m_colorBar->Rebuild();
            dock->setWidget(new CColorBarView(*m_colorBar, dock));
        } else if (p.id == 59414)
            dock->setWidget(new CSelectFilterBarView(SelectFilterBar(), [] { ApplySelectFilterBar(); }, dock));
        else if (p.id == 59413)
            dock->setWidget(new CPropertiesBarView(PropertiesBar(), dock));
        else if (p.id == 59403)
            dock->setWidget(new COverviewBarView(dock));
        else if (p.id == 59412) {
            m_navigator = std::make_unique<CNavigatorWnd>(AnalysisResults(), &m_navigatorHost);
            auto* view = new CNavigatorView(*m_navigator, dock);
            // Gives the navigator's data view the main drawing, which the constructor has already
            // made.
            view->DataView().SetDrawingView(m_mainView);
            dock->setWidget(view);
        }
        else
            dock->setWidget(new QTreeWidget(dock));
        addDockWidget(p.at, dock);
        // Hidden until asked for, so the drawing keeps the room.
        dock->hide();
    }
}

// Puts the bars back in the order of the list, which CurrentBarLayout has sorted by area, line and
// place. Bars are taken out and added again one at a time, so a list in another order gives
// another arrangement. Ids that match no bar or pane are ignored.
void CMainFrame::ApplyBarLayout(const std::vector<tagBARSTATE>& layout)
{
    for (const tagBARSTATE& b : layout) {
        const auto area = static_cast<Qt::ToolBarArea>(b.area);
        if (QToolBar* tb = ToolBar(b.id)) {
            // A bar saved on a side it may not use is left wholly as it is, including its buttons
            // and whether it shows.
            if (b.area != 0 && !(tb->allowedAreas() & area))
                continue;
            // Removing a bar also hides it, so its visibility has to be set again after it is
            // added.
            removeToolBar(tb);
            // The break goes in before the bar, so that the bar is the first on the new line.
            if (b.lineBreak && b.area != 0)
                addToolBarBreak(area);
            addToolBar(b.area != 0 ? area : Qt::TopToolBarArea, tb);
            // A bar left floating comes back along the top.
            tb->setVisible(b.visible);
            if (IsButtonBar(b.id))
                for (const tagTOOLBAR& bar : MainToolBars())
                    if (bar.id == b.id)
                        SetBarButtons(b.id, b.customButtons ? b.buttons : DefaultButtonKeys(bar));
        } else if (QDockWidget* dock = Pane(b.id)) {
            const auto dockArea = static_cast<Qt::DockWidgetArea>(b.area);
            if (b.area != 0 && dock->isAreaAllowed(dockArea))
                addDockWidget(dockArea, dock);
            // Area 0 stands for floating. A pane saved on a side it may not use stays docked where
            // it was.
            dock->setFloating(b.area == 0);
            dock->setVisible(b.visible);
        }
    }
}

// Reads the present arrangement back from the positions on screen, in the form ApplyBarLayout
// takes: tool bars first, then panes.
std::vector<tagBARSTATE> CMainFrame::CurrentBarLayout() const
{
    // Bars by area, then line, then place along the line, so that loading them in this order
    // puts them back.
    struct Placed {
        tagBARSTATE state;
        int line, along;
    };
    std::vector<Placed> placed;
    for (QToolBar* tb : findChildren<QToolBar*>()) {
        bool ok = false;
        const int id = tb->objectName().toInt(&ok);
        // A bar whose name is not a number has no id to save it under.
        if (!ok)
            continue;
        const Qt::ToolBarArea area = tb->isFloating() ? Qt::NoToolBarArea : toolBarArea(tb);
        const bool vertical = area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea;
        const QPoint at = tb->pos();
        tagBARSTATE state{id, !tb->isHidden(), static_cast<int>(area), false, false, {}};
        // Only a bar whose buttons differ from its defaults carries them.
        for (const tagTOOLBAR& bar : MainToolBars())
            if (bar.id == id && IsButtonBar(id) && BarButtons(id) != DefaultButtonKeys(bar)) {
                state.customButtons = true;
                state.buttons = BarButtons(id);
            }
        // For bars along the left or right side the lines are columns, so x tells the line and y
        // the place on it; along the top and bottom it is the other way round.
        placed.push_back(Placed{std::move(state), vertical ? at.x() : at.y(), vertical ? at.y() : at.x()});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return std::tie(a.state.area, a.line, a.along) < std::tie(b.state.area, b.line, b.along);
    });
    std::vector<tagBARSTATE> layout;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        tagBARSTATE s = placed[i].state;
        s.lineBreak =
            i > 0 && s.area != 0 && placed[i - 1].state.area == s.area && placed[i - 1].line != placed[i].line;
        layout.push_back(s);
    }
    for (QDockWidget* dock : findChildren<QDockWidget*>()) {
        bool ok = false;
        const int id = dock->objectName().toInt(&ok);
        if (ok)
            layout.push_back(tagBARSTATE{id, !dock->isHidden(),
                                         dock->isFloating() ? 0 : static_cast<int>(dockWidgetArea(dock)), false, false, {}});
    }
    return layout;
}

void CMainFrame::BuildStatusBar()
{
    m_status = new CFrameStatusBar(*statusBar());
    // Made after the status bar, which it works with.
    m_windowSide = std::make_unique<CWindowSide>(*m_status);
}

std::vector<std::string> CMainFrame::TabNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < m_tabs->count(); ++i)
        names.push_back(m_tabs->tabText(i).toStdString());
    return names;
}

// The checked way in, used for names the user types: a name already on a tab gives a warning and
// -1, otherwise the result is the new tab's position.
int CMainFrame::AddViewTab(const std::string& name, bool activate)
{
    for (const std::string& n : TabNames())
        if (n == name) {
            ShowMessage(48, "Warning", "\"" + name + "\" already in use.");
            return -1;
        }
    return AddDrawingTab(name, activate);
}

// Adds the tab without looking at the name. The view is known to the host and has its record
// before the tab can become current, because the tab change calls SetCurrentView with its id.
int CMainFrame::AddDrawingTab(const std::string& name, bool activate)
{
    auto* view = new CDrawingWidget(m_tabs);
    view->SetPaintHandler(PaintDesign);
    ConnectInput(*view);
    m_host.AddWidget(view);
    // The view keeps its own display state under the tab's name.
    RenameViewTab(CreateViewTab(view->Id()), name);
    const int index = m_tabs->addTab(view, QString::fromStdString(name));
    if (activate) {
        m_tabs->setCurrentIndex(index);
        SetCurrentView(view->Id(), false);
        // Fitting the whole design only makes sense when there is one; an empty view is left
        // alone.
        if (GetDesignEnv().DesignLoaded)
            DispatchCommand(kCmdViewAll);
    }
    return index;
}

// Returns the id of the view tab record, not the tab's position, and 0 when there is no record.
// The tab is added in the background.
int CMainFrame::CreateTab(const std::string& name)
{
    const int index = AddDrawingTab(name, false);
    auto* view = dynamic_cast<CDrawingWidget*>(m_tabs->widget(index));
    const tagTABVIEWINFO* record = view ? FindViewTabByWindow(view->Id()) : nullptr;
    return record ? record->id : 0;
}

namespace {

// Ignores case, so "main" finds the tab "Main".
bool SameTabName(const QString& tab, const std::string& name)
{
    return tab.compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool CMainFrame::RemoveTab(const std::string& name)
{
    // Searches from the last tab down and stops at 2, so the log and the main drawing cannot be
    // removed by name. If two tabs match, the later one goes.
    for (int i = m_tabs->count() - 1; i >= 2; --i)
        if (SameTabName(m_tabs->tabText(i), name)) {
            RemoveViewTab(i);
            m_viewTabsChanged = true;
            return true;
        }
    return false;
}

// Goes from the left and includes the log and the main drawing; the first match is shown.
bool CMainFrame::SelectTab(const std::string& name)
{
    for (int i = 0; i < m_tabs->count(); ++i)
        if (SameTabName(m_tabs->tabText(i), name)) {
            SelectTabAt(i);
            return true;
        }
    return false;
}

void CMainFrame::SelectTabAt(int position)
{
    if (position < 0 || position >= m_tabs->count())
        return;
    // The tab bar's change makes its view the current one.
    m_tabs->setCurrentIndex(position);
}

void CMainFrame::NewViewTab()
{
    // Counts the fixed tabs too: with only the log and the main drawing open the proposal is
    // "View-3".
    const std::string proposed = "View-" + std::to_string(m_tabs->count() + 1);
    const std::optional<std::string> name =
        PromptForString("New View Tab Name", "New View Tab Name", proposed, kViewTabNameLength);
    if (!name)
        return;
    // The change is noted only when a tab was really added, not when the name was refused.
    if (AddViewTab(*name, true) >= 0)
        m_viewTabsChanged = true;
}

void CMainFrame::DeleteViewTab()
{
    const int index = m_tabs->currentIndex();
    // The log and the main drawing stay.
    if (index < 2) {
        QApplication::beep();
        return;
    }
    const std::string name = m_tabs->tabText(index).toStdString();
    if (ShowMessage(36, "Confirm", "Delete the current tab labeled \"" + name + "\"?") != 6)
        return;
    RemoveViewTab(index);
    m_viewTabsChanged = true;
}

void CMainFrame::RemoveExtraViewTabs()
{
    // Goes downwards because removing a tab shifts the ones after it; upwards, every second one
    // would be missed.
    for (int i = m_tabs->count() - 1; i >= 2; --i)
        RemoveViewTab(i);
}

// The shared end of the ways to remove a tab. A page that is not a drawing, or an index out of
// range, is ignored; keeping the first two tabs is left to the callers.
void CMainFrame::RemoveViewTab(int index)
{
    auto* view = dynamic_cast<CDrawingWidget*>(m_tabs->widget(index));
    if (!view)
        return;
    if (const tagTABVIEWINFO* record = FindViewTabByWindow(view->Id()))
        DestroyViewTab(record->id);
    // Qt takes the page out without deleting it. The view therefore still gives its id for the
    // host, and is then hidden and deleted once control is back in the event loop.
    m_tabs->removeTab(index);
    m_host.RemoveWidget(view->Id());
    view->hide();
    view->deleteLater();
}

// Status bar, tool bar and pane are tried in turn, and an unknown id counts as not shown. isHidden
// is used because isVisible would also be false for a bar while the main window itself is not on
// screen.
bool CMainFrame::BarShown(int barId) const
{
    if (barId == kStatusBarId)
        return !statusBar()->isHidden();
    if (const QToolBar* bar = ToolBar(barId))
        return !bar->isHidden();
    const QDockWidget* pane = Pane(barId);
    return pane && !pane->isHidden();
}

void CMainFrame::ShowBar(int barId, bool show)
{
    // The status bar is tested by its id first, as it is neither a tool bar nor a pane and a
    // search by name would not find it.
    if (barId == kStatusBarId)
        statusBar()->setVisible(show);
    else if (QToolBar* bar = ToolBar(barId))
        bar->setVisible(show);
    else if (QDockWidget* pane = Pane(barId))
        pane->setVisible(show);
}

void CMainFrame::ApplyVisibleToolbars(const CVisibleToolbars& choice)
{
    for (const tagVISIBLEBAR& row : choice.Rows())
        ShowBar(row.barId, row.visible);
}

void CMainFrame::RunVisibleToolbars()
{
    // The choice starts from what is on screen now. The window edits this copy, and Cancel simply
    // drops it.
    CVisibleToolbars choice([this](int id) { return BarShown(id); });
    // Without a screen nobody can answer: as Cancel.
    if (RunsWithoutScreen())
        return;
    CVisibleToolbarsWindow window(choice, this);
    if (window.exec() == QDialog::Accepted)
        ApplyVisibleToolbars(choice);
}

// An empty operation takes a command back. The flag remembers the state so that the destructor
// undoes the registration only if it was made; a command added here needs both forms, as its
// operation captures this window.
void CMainFrame::RegisterCommands(bool on)
{
    m_commandsRegistered = on;
    RegisterCommandOperation(kCmdViewToolbars,
                             on ? CommandOperation([this](int) { RunVisibleToolbars(); }) : CommandOperation());
    RegisterCommandOperation(kCmdCustomizeToolbars,
                             on ? CommandOperation([this](int) { RunCustomizeToolbars(); }) : CommandOperation());
    RegisterCommandOperation(kCmdViewAddTab, on ? CommandOperation([this](int) { NewViewTab(); }) : CommandOperation());
    RegisterCommandOperation(kCmdMacroDeveloper,
                             on ? CommandOperation([this](int) { OpenMacroDeveloper(this); }) : CommandOperation());
    RegisterCommandOperation(kCmdMacroRecord,
                             on ? CommandOperation([this](int) { ToggleMacroRecording(this); }) : CommandOperation());
    RegisterCommandOperation(kCmdViewDeleteTab,
                             on ? CommandOperation([this](int) { DeleteViewTab(); }) : CommandOperation());
}

std::array<std::string, 10> CMainFrame::PaneTexts() const { return m_status->PaneTexts(); }

// Sets the enabling and checks of buttons and menu items from one snapshot of the state, then the
// status texts, the idle work, the title and the cursor read-out. It runs several times a second,
// so the title and the read-out are compared first and written only on a change.
void CMainFrame::UpdateFrame()
{
    tagFRAMESTATE state = CurrentFrameState();
    // What the window itself knows.
    const QToolBar* drill = ToolBar(kDrillBarId);
    // These entries concern the window's own bars, so they are filled in before any command's
    // state is worked out from the snapshot.
    state.drillBarVisible = drill && !drill->isHidden();
    const QDockWidget* navigator = Pane(59412);
    state.navigatorVisible = navigator && !navigator->isHidden();
    const QDockWidget* filter = Pane(59414);
    state.selectFilterFloating = filter && filter->isFloating();
    for (const ToolAction& t : m_actions) {
        QAction* action = t.action;
        const tagCOMMANDUI ui = CommandUpdate(t.menuId, state);
        // A button whose command is not in this program yet stays disabled.
        const bool built = t.menuId != 0 ? MenuCommandAvailable(t.menuId) : CanDispatchCommand(t.command);
        // Both conditions are needed: the state must allow the command, and the program must have
        // something to run for it.
        action->setEnabled(ui.enabled && built);
        action->setCheckable(ui.check >= 0);
        // A negative check means that the item carries no mark. Setting the mark does not run the
        // command, because the handlers are connected to triggered, which setChecked does not
        // send.
        if (ui.check >= 0)
            action->setChecked(ui.check == 1);
    }
    // Menu items whose command is not in this program yet stay disabled.
    for (auto& [action, id] : m_menuActions) {
        const tagCOMMANDUI ui = CommandUpdate(id, state);
        action->setEnabled(ui.enabled && MenuCommandAvailable(id));
        action->setCheckable(ui.check >= 0);
        if (ui.check >= 0)
            action->setChecked(ui.check == 1);
    }
    m_status->SetPaneTexts(StatusPaneTexts(state));
    RunIdlePass(*this);
    if (CLayerTable* design = GetLayerTable()) {
        const QString title = QString::fromStdString(DocumentWindowTitle(*design));
        if (title != windowTitle())
            setWindowTitle(title);
    }
    if (m_cursorReadout) {
        // The drawing window's cursor position with the design's units.
        std::string text = GetCursorCoordsText();
        // An empty text means that there is no cursor position, and the read-out goes back to its
        // first text.
        text = text.empty() ? std::string(" X:Y") : SetCoordUnitsLabel(text);
        const QString shown = QString::fromStdString(text);
        if (shown != m_cursorReadout->text())
            m_cursorReadout->setText(shown);
    }
}

void CMainFrame::SendCursorMove()
{
    // While a command waits for points the cross-hair and rubber bands appear without a real move.
    if (CDrawingWidget* view = m_host.Widget(CurrentViewWindow())) {
        // The pointer's screen position is turned into the view's own pixels, which is what a real
        // mouse move would report.
        const QPoint at = view->mapFromGlobal(QCursor::pos());
        ::SendCursorMove(at.x(), at.y());
    }
}

void CMainFrame::RefreshBars()
{
    FillLayerBar();
    if (QDockWidget* pane = Pane(59402))
        if (auto* colors = dynamic_cast<CColorBarView*>(pane->widget()))
            colors->IdleRefresh();
    // The Commands tab's Macros branch follows the macro files loaded.
    if (QDockWidget* pane = Pane(59412))
        if (auto* navigator = dynamic_cast<CNavigatorView*>(pane->widget()); navigator && navigator->HasCommandsView())
            navigator->CommandsView().SyncMacros();
    // The Properties pane follows what was queried last, and comes up when a query shows it.
    if (QDockWidget* pane = Pane(59413))
        if (auto* view = dynamic_cast<CPropertiesBarView*>(pane->widget()); view && view->Refresh()) {
            pane->setWindowTitle(view->windowTitle());
            if (PropertiesBar().Shown() && !pane->isVisible())
                pane->show();
        }
}

// True only for a filter pane that floats and is shown; a pane hidden while floating does not
// count.
bool CMainFrame::SelectFilterFloats() const
{
    const QDockWidget* filter = Pane(59414);
    return filter && filter->isFloating() && !filter->isHidden();
}

void CMainFrame::HideSelectFilter()
{
    if (QDockWidget* filter = Pane(59414))
        filter->hide();
}

// Shows the window where closeEvent left it. A missing placement, or one under 100 pixels wide or
// high, gives 1024 by 720 instead, so a damaged entry cannot open a window too small to use.
void CMainFrame::ShowWithPlacement()
{
    tagPLACEMENT p;
    if (!ReadWindowPlacement("Settings", "WindowPos", p) || p.right - p.left < 100 || p.bottom - p.top < 100) {
        resize(1024, 720);
        show();
        return;
    }
    // Set even when the window comes up maximised, so that it has its former size to return to.
    setGeometry(p.left, p.top, p.right - p.left, p.bottom - p.top);
    if (p.flags & kPlacementRestoreToMaximized)
        showMaximized();
    else
        show();
}

// Accepts anything that carries URLs; which of them are local files is sorted out at the drop.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    CLayerTable* design = GetLayerTable();
    // The drop is not accepted when no local file is among the URLs or there is no table to read
    // into.
    if (paths.empty() || !design)
        return;
    event->acceptProposedAction();
    const bool hadDesign = GetDesignEnv().DesignLoaded;
    OpenDroppedFiles(paths, *design);
    ShowDesignIfNew(hadDesign);
    m_mainView->Invalidate();
    UpdateFrame();
}

// Both questions, about the design and about the macro text, come before anything is stopped or
// written. A Cancel at either one thus leaves the window working, with its timer running, though
// the active command has already been ended.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    EndActiveCommand();
    // Unsaved work is asked about first; Cancel keeps the window open.
    CLayerTable* design = GetLayerTable();
    if (m_askToSave && design && GetDesignEnv().DesignLoaded &&
        SaveModifiedDocument(*design) == DocumentSave::Cancelled) {
        event->ignore();
        return;
    }
    // The macro developer asks about its own text; Cancel keeps both windows open.
    if (CMacroDeveloperWindow* developer = CMacroDeveloperWindow::Instance(); developer && !developer->close()) {
        event->ignore();
        return;
    }
    // From here on the window does close, so no idle pass may touch it while the settings are
    // written.
    m_idle->stop();
    if (m_saveBarState) {
        ::SaveBarState(AppSettings(), CurrentBarLayout());
        if (QDockWidget* pane = Pane(59402))
            if (auto* colors = dynamic_cast<CColorBarView*>(pane->widget()))
                colors->SaveColumns();
    }
    // The placement for the next start: the normal rectangle, and whether to come back maximised.
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    tagPLACEMENT p;
    p.flags = isMaximized() ? kPlacementRestoreToMaximized : 0;
    p.showCommand = isMaximized() ? 3 : 1;
    p.minX = p.minY = p.maxX = p.maxY = -1;
    // The right and bottom edges are left plus width and top plus height, because
    // ShowWithPlacement takes the difference as the size: left 100 and width 1024 give 1124, and
    // 1124 less 100 is 1024 again. Qt's own right() is one less and would shrink the window at
    // each start.
    p.left = r.left();
    p.top = r.top();
    p.right = r.left() + r.width();
    p.bottom = r.top() + r.height();
    WriteWindowPlacement("Settings", "WindowPos", p);
    event->accept();
}
