/*
 * Builds the main window and keeps it in step with the program. The constructor makes the tabs
 * with the log and the drawing view, then the menus, tool bars, hidden panes and status bar, and
 * starts a timer that calls UpdateFrame. Most menu and tool bar actions end in DispatchCommand,
 * while keys and mouse in a drawing view go to ForwardViewInput. UpdateFrame takes one state
 * record and derives from it the enabled and checked state of the actions and the pane texts;
 * handlers also call it directly, so the window need not wait for the timer.
 */
#include "app/ui/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <map>

#include "app/Env.h"
#include "app/Messages.h"
#include "app/Options.h"
#include "app/RecentFiles.h"
#include "app/WindowPlacement.h"
#include "app/shell/CommandState.h"
#include "app/shell/Dispatcher.h"
#include "app/shell/Document.h"
#include "app/shell/FrameState.h"
#include "app/shell/MergeCommand.h"
#include "app/shell/ViewCommands.h"
#include "app/ui/FrameStatusBar.h"
#include "app/ui/LogView.h"
#include "app/ui/MainMenu.h"
#include "app/ui/TipDialog.h"
#include "app/ui/WindowSide.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"
#include "view/LayerDraw.h"
#include "view/ViewScroll.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"
#include "view/ui/DrawingWidget.h"

namespace {

const char* const kLogTabName = "Log";
const char* const kMainTabName = "Main";

// A drawing view shows the design; without one only the background.
void PaintDesign(CDrawingWidget&, CDrawPort& port, const CRect* area)
{
    CLayerTable* table = GetLayerTable();
    // A table can exist without a loaded design, so both are tested. The cast in the other branch
    // requires that drawing widgets paint through a CQImageDrawPort.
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
    view.SetInputHandler([](CDrawingWidget& w, int message, int key, unsigned modifiers, int x, int y) {
        // The view that got the event becomes current first, so the handler works on this window
        // and not on the one used before.
        SetCurrentView(w.Id(), false);
        tagVIEWEVENT event;
        event.message = message;
        event.key = key;
        event.modifiers = modifiers;
        event.x = x;
        event.y = y;
        ForwardViewInput(event);
    });
    view.SetWheelHandler([](CDrawingWidget& w, int delta, int x, int y) {
        // The wheel bypasses ForwardViewInput, so it needs its own test for a loaded design.
        if (!GetDesignEnv().DesignLoaded)
            return;
        SetCurrentView(w.Id(), false);
        // PixelToWorld() takes no view argument, which is why the view is made current before the
        // conversion.
        const TPt<int> at = PixelToWorld(x, y, false);
        // Only a delta of exactly one notch, 120, gets the small step: zooming in passes 4 for 120
        // and 2 for 240, zooming out passes 2 for -120 and 1 for -240.
        if (delta > 0)
            ZoomInAt(at.x, at.y, true, delta == 120 ? 4 : 2);
        else
            ZoomOutAt(at.x, at.y, true, -delta == 120 ? 2 : 1);
    });
    // A new size clears the overlay: the cross-hair is drawn afresh at the next move.
    view.SetOverlayClearedListener([](CDrawingWidget& w) {
        // There is one Drawn flag for all views, so resizing a view that is not current must not
        // reset it.
        if (w.Id() == CurrentViewWindow())
            GetDesignEnv().CrossHair.Drawn = false;
    });
    view.SetScrollHandler([](CDrawingWidget& w, int which, const tagSCROLLBARSTATE& bar, int request, int track) {
        HandleViewScroll(w.Id(), bar, which, request, track);
    });
}

}  // namespace

// In each button the first number is the menu id that UpdateFrame() uses for the enabled and
// checked state, and the second is the command that a click dispatches. Zoom In, for example, is
// updated through 32822 and runs 3010. A bar's own number becomes its Qt object name.
const std::vector<tagTOOLBAR>& MainToolBars()
{
    static const std::vector<tagTOOLBAR> bars = {
        {"Mainframe Buttons", 59392, {{"New", 57600, 1870}, {"Open", 57601, 1880}, {"Save", 57603, 1940}}},
        {"Edit Buttons", 59399, {{"Undo", 57643, 1640}, {"Redo", 57644, 1565}}},
        {"Settings Buttons",
         59400,
         {{"Sketch", 32783, 2980},
          {"Overlay", 32772, 2750},
          {"Negative", 0, 2696},
          {"Backside viewing", 0, 2695},
          {"Virtual panel", 32828, 2990},
          {"Top parts", 33254, 2745},
          {"Bottom parts", 33335, 2746},
          {"Composites", 32776, 2700},
          {"Highlights", 32829, 505},
          {"Selections", 32830, 2970},
          {"Grid display", 32774, 2730},
          {"Grid snap", 32784, 2080},
          {"Arcs 360", 32773, 2060},
          {"Orthogonal snap", 32777, 2100}}},
        {"View Buttons",
         59397,
         {{"View Window", 32821, 3000},
          {"Zoom In", 32822, 3010},
          {"Zoom Out", 32823, 3020},
          {"Pan window", 32824, 2760},
          {"View All", 32825, 2680},
          {"View Film Box", 32826, 2720},
          {"Redraw", 32827, 2870}}},
    };
    return bars;
}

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
    // The host has to know the view before UpdateFrame() below asks it for the current view's
    // widget.
    m_host.AddWidget(m_mainView);
    setCentralWidget(m_tabs);
    setAcceptDrops(true);
    BuildMenus();
    BuildToolBars();
    BuildDocks();
    BuildStatusBar();
    // The idle pass: commands and panes follow the program's state.
    m_idle = new QTimer(this);
    connect(m_idle, &QTimer::timeout, this, &CMainFrame::UpdateFrame);
    // Four passes a second, so a state change made outside this window's handlers shows within
    // about a quarter of a second.
    m_idle->start(250);
    // Needs the action lists and m_status, so it can run only after the Build calls.
    UpdateFrame();
}

CMainFrame::~CMainFrame() { m_host.RemoveWidget(m_mainView->Id()); }

// The pointers refer to objects that live with this window; they must be uninstalled before it is
// destroyed.
CWindowPorts CMainFrame::Ports() { return CWindowPorts{&m_host, m_log, m_status, m_windowSide.get()}; }

void CMainFrame::BuildMenus()
{
    std::map<std::string, QMenu*> menus;  // by path: "File", "File > Import", ...
    for (const std::string& title : MainMenuTitles()) {
        QMenu* menu = menuBar()->addMenu(QString::fromStdString(title));
        menu->setObjectName(QString::fromStdString(title));
        menus[title] = menu;
    }
    for (const tagMENUITEM& item : MainMenuItems()) {
        // The item's menu must be one of MainMenuTitles(): for an unknown title the map would
        // create a null entry, and the calls on parent below need a real menu.
        QMenu* parent = menus[item.menu];
        std::string key = item.menu;
        std::string path = item.path;
        // Each round cuts one leading part off the path and steps into its submenu. For menu
        // "File" and path "Import > Gerber" the key becomes "File > Import" and "Gerber" is left
        // as the action's text.
        for (std::size_t cut; (cut = path.find(" > ")) != std::string::npos; path.erase(0, cut + 3)) {
            key += " > " + path.substr(0, cut);
            // A reference into the map, so a new submenu is stored under its key and later items
            // with the same prefix find it instead of making a second one.
            QMenu*& sub = menus[key];
            if (!sub)
                sub = parent->addMenu(QString::fromStdString(path.substr(0, cut)));
            parent = sub;
        }
        if (path == "-") {
            parent->addSeparator();
            continue;
        }
        QAction* a = parent->addAction(QString::fromStdString(path));
        const int id = item.id;
        connect(a, &QAction::triggered, this, [this, id] { RunMenuCommand(id); });
        m_menuActions.emplace_back(a, id);
    }
    BuildUserMenu(*menus["User"]);
    // The recent files sit above Exit and follow the list each time the menu opens.
    QMenu* file = menus["File"];
    // MenuAction() searches m_menuActions, so Exit must have been added by the loop above. The
    // recent files later go in front of this separator.
    m_recentSeparator = file->insertSeparator(MenuAction(kMenuFileExit));
    connect(file, &QMenu::aboutToShow, this, [this, file] { FillRecentFiles(*file); });
    FillRecentFiles(*file);
}

void CMainFrame::FillRecentFiles(QMenu& file)
{
    // The old entries are removed first, so repeated openings do not pile them up. deleteLater()
    // waits for the event loop, which lets a signal still being delivered from such an action
    // finish.
    for (QAction* a : m_recentActions) {
        file.removeAction(a);
        a->deleteLater();
    }
    m_recentActions.clear();
    const std::vector<std::string> paths = RecentFileList();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        QAction* a =
            new QAction(QString::number(i + 1) + QStringLiteral(" ") + QString::fromStdString(paths[i]), &file);
        // The lambda keeps its own copy of the path, because the list is a local variable and may
        // have changed by the time of the click.
        const std::string path = paths[i];
        connect(a, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
        file.insertAction(m_recentSeparator, a);
        m_recentActions.push_back(a);
    }
    // With no recent files the separator would stand above Exit without anything to separate, so
    // it is hidden.
    m_recentSeparator->setVisible(!paths.empty());
}

void CMainFrame::OpenRecentFile(const std::string& path)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    // A folder is accepted as well as a file; only a path that is neither is treated as gone.
    if (!FileExists(path) && !FolderExists(path)) {
        // A file that has gone leaves the list, as it can no longer be opened from it.
        RemoveFromRecentFileList(path);
        ShowMessage(48, "Warning", "Can't access \"" + path + "\".");
        return;
    }
    const DocumentOpen opened = OpenDocumentFile(path, *design);
    // Refused and Failed skip the view command, but the view is repainted and the frame updated
    // for every result.
    if (opened == DocumentOpen::Opened || opened == DocumentOpen::AddedLayer)
        DispatchCommand(2680);  // the whole design
    m_mainView->Invalidate();
    UpdateFrame();
}

void CMainFrame::BuildUserMenu(QMenu& menu)
{
    const auto& entries = Options().userMenu;
    if (entries.empty()) {
        // Nothing answers it, so it stays disabled.
        m_menuActions.emplace_back(menu.addAction(QStringLiteral("empty")), kUserMenuEmpty);
        return;
    }
    // Entry i gets the id kFirstUserMenuItem + i. Entries beyond kUserMenuItems are left out,
    // which keeps the ids inside the range set aside for them.
    for (std::size_t i = 0; i < entries.size() && i < static_cast<std::size_t>(kUserMenuItems); ++i) {
        QAction* a = menu.addAction(QString::fromStdString(entries[i].name));
        const int id = kFirstUserMenuItem + static_cast<int>(i);
        connect(a, &QAction::triggered, this, [this, id] { RunMenuCommand(id); });
        m_menuActions.emplace_back(a, id);
    }
}

// Returns the first action with this id, or null when no menu item has it.
QAction* CMainFrame::MenuAction(int id) const
{
    for (const auto& [action, menuId] : m_menuActions)
        if (menuId == id)
            return action;
    return nullptr;
}

// Ids that the window handles itself are tested first, and the rest are translated to a command
// number. Branches that can change the design fall through to the repaint and update at the end;
// Exit, About and the tip return early.
void CMainFrame::RunMenuCommand(int id)
{
    if (id == kMenuFileClose) {
        if (CLayerTable* design = GetLayerTable(); design && GetDesignEnv().DesignLoaded)
            CloseDocument(*design);
    } else if (id == kMenuFileExit) {
        // Goes through closeEvent(), so leaving by the menu stores the window placement just like
        // the title bar button.
        close();
        return;
    } else if (id == kMenuHelpAbout) {
        QMessageBox::about(this, QStringLiteral("About Pradelix"),
                           QString::fromStdString(GetTitleText()) +
                               QStringLiteral("\nCAM for printed-circuit-board fabrication and assembly data."));
        return;
    } else if (id == kMenuEditPaste) {
        PasteDesignFromClipboard();
    } else if (id == kMenuHelpTip) {
        ShowTipOfTheDay(this);
        return;
    } else if (const int number = MenuCommandNumber(id); number >= 0) {
        // A negative number means the id has no command, and nothing is dispatched.
        DispatchCommand(number);
    }
    m_mainView->Invalidate();
    UpdateFrame();
}

void CMainFrame::BuildToolBars()
{
    for (const tagTOOLBAR& bar : MainToolBars()) {
        QToolBar* tb = addToolBar(QString::fromLatin1(bar.title));
        tb->setObjectName(QString::number(bar.id));
        for (const tagTOOLBUTTON& b : bar.buttons) {
            QAction* a = tb->addAction(QString::fromLatin1(b.tip));
            a->setToolTip(QString::fromLatin1(b.tip));
            const int command = b.command;
            connect(a, &QAction::triggered, this, [this, command] {
                DispatchCommand(command);
                UpdateFrame();
            });
            // The action is kept with its menu id, not its command number, because CommandUpdate()
            // is asked by menu id.
            m_actions.emplace_back(a, b.menuId);
        }
    }
}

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
        // Qt identifies panes and tool bars by object name when it saves or restores a layout, so
        // these numbers must stay unique and unchanged.
        dock->setObjectName(QString::number(p.id));
        dock->setAllowedAreas(p.allowed);
        // The panes' contents come with their subsystems; until then each holds an empty list.
        dock->setWidget(new QTreeWidget(dock));
        addDockWidget(p.at, dock);
        // Hidden until asked for, so the drawing keeps the room.
        dock->hide();
    }
}

void CMainFrame::BuildStatusBar()
{
    m_status = new CFrameStatusBar(*statusBar());
    // The window side works on the status bar object, which therefore has to be created first.
    m_windowSide = std::make_unique<CWindowSide>(*m_status);
}

std::vector<std::string> CMainFrame::TabNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < m_tabs->count(); ++i)
        names.push_back(m_tabs->tabText(i).toStdString());
    return names;
}

// Returns the new tab's index, or -1 after a warning when the name is taken. The comparison is
// exact and covers every tab, so "Log" and "Main" are refused while "main" is not.
int CMainFrame::AddViewTab(const std::string& name)
{
    for (const std::string& n : TabNames())
        if (n == name) {
            ShowMessage(48, "Warning", "\"" + name + "\" already in use.");
            return -1;
        }
    auto* view = new CDrawingWidget(m_tabs);
    view->SetPaintHandler(PaintDesign);
    ConnectInput(*view);
    m_host.AddWidget(view);
    return m_tabs->addTab(view, QString::fromStdString(name));
}

std::array<std::string, 10> CMainFrame::PaneTexts() const { return m_status->PaneTexts(); }

void CMainFrame::UpdateFrame()
{
    // One record serves the whole pass, so buttons, menu items and panes cannot show different
    // moments.
    const tagFRAMESTATE state = CurrentFrameState();
    for (auto& [action, menuId] : m_actions) {
        const tagCOMMANDUI ui = CommandUpdate(menuId, state);
        action->setEnabled(ui.enabled);
        // check is negative for a command without a check mark, 1 for checked and 0 for unchecked.
        // Checkable is set first, since Qt ignores setChecked() on an action that is not
        // checkable. The actions are connected to triggered, which setChecked() does not emit, so
        // no command runs from here.
        action->setCheckable(ui.check >= 0);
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
    // While a command waits for points the cross-hair and rubber bands appear without a real move.
    if (CDrawingWidget* view = m_host.Widget(CurrentViewWindow())) {
        // The pointer is given in screen coordinates and has to be converted to those of the view.
        const QPoint at = view->mapFromGlobal(QCursor::pos());
        SendCursorMove(at.x(), at.y());
    }
}

void CMainFrame::ShowWithPlacement()
{
    tagPLACEMENT p;
    // The size test comes after the read, so it sees only values that were found. A stored window
    // narrower or lower than 100 falls back to 1024 by 720.
    if (!ReadWindowPlacement("Settings", "WindowPos", p) || p.right - p.left < 100 || p.bottom - p.top < 100) {
        resize(1024, 720);
        show();
        return;
    }
    // Set even when the window opens maximised, as this is the rectangle it returns to when
    // restored.
    setGeometry(p.left, p.top, p.right - p.left, p.bottom - p.top);
    if (p.flags & kPlacementRestoreToMaximized)
        showMaximized();
    else
        show();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    // Links that are not local files are passed over; if none remain, the drop is not accepted.
    // The remaining paths go to OpenDroppedFiles() as one list.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    CLayerTable* design = GetLayerTable();
    if (paths.empty() || !design)
        return;
    event->acceptProposedAction();
    OpenDroppedFiles(paths, *design);
    m_mainView->Invalidate();
    UpdateFrame();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // No further idle pass should run once the window is closing.
    m_idle->stop();
    // The placement for the next start: the normal rectangle, and whether to come back maximised.
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    tagPLACEMENT p;
    p.flags = isMaximized() ? kPlacementRestoreToMaximized : 0;
    p.showCommand = isMaximized() ? 3 : 1;
    p.minX = p.minY = p.maxX = p.maxY = -1;
    p.left = r.left();
    p.top = r.top();
    // Right and bottom are stored as left plus width and top plus height, because QRect::right()
    // is one less. Left 100 and width 1024 give 1124, from which ShowWithPlacement() gets 1024
    // back; with right() the window would shrink by one at each start.
    p.right = r.left() + r.width();
    p.bottom = r.top() + r.height();
    WriteWindowPlacement("Settings", "WindowPos", p);
    event->accept();
}
