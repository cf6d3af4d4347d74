// The program's main window: tool bars (object name: the bar id), the docking panes, the tab window
// with the log view ("Log") and the main drawing view ("Main"), and the status bar with its ten
// panes (object name: the pane id). What is enabled, checked and shown in the panes comes from the
// frame rules on every idle pass; tool-bar buttons go to the command dispatcher.
#pragma once

#include <QFont>
#include <QMainWindow>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/ToolbarLayout.h"
#include "navigator/NavigatorWindow.h"
#include "shell/Idle.h"
#include "shell/Ports.h"
#include "shell/ViewSwitches.h"
#include "app/MacroDeveloperWindow.h"
#include "app/ToolBars.h"
#include "view/ViewTabs.h"

class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeWidget;
class CDrawingWidget;
class CVisibleToolbars;
class CFrameStatusBar;
class CLogView;
class CWindowSide;
class CColorBarModel;
class CQtViewHost;

// The tabs' font (also the Layer Bar's drop lists'): Segoe UI when the system has it, else MS Shell
// Dlg 2; 9 points with Segoe UI on a 96-dpi display, else 8.
QFont TabFont(bool hasSegoe, int dpiX, int dpiY);

class CMainFrame : public QMainWindow, public IViewTabFrame, public IFrameToolbars, private IIdleWindow {
public:
    explicit CMainFrame(CQtViewHost& host);
    ~CMainFrame() override;

    CDrawingWidget& MainView() { return *m_mainView; }
    QTabWidget& Tabs() { return *m_tabs; }
    CLogView& LogView() { return *m_log; }
    CFrameStatusBar& StatusBar() { return *m_status; }
    CNavigatorWnd& Navigator() { return *m_navigator; }
    // What the window provides to the engine, for InstallWindowPorts.
    CWindowPorts Ports();
    // The tab names, in order.
    std::vector<std::string> TabNames() const;
    // Adds a view tab with its view-tab record; refused with the warning "\"%s\" already in use."
    // when any tab has exactly that name. Activated, it becomes the current view showing the whole
    // design. The new tab's index, or -1.
    int AddViewTab(const std::string& name, bool activate = false);
    // A tab for a loaded view-tab file (not activated); its record id, 0 when none was made.
    int CreateTab(const std::string& name) override;
    // View Tabs > Add: asks for the name ("View-<n>" proposed).
    void NewViewTab();
    // View Tabs > Delete: asks before deleting the current tab; the "Log" and "Main" tabs only beep.
    void DeleteViewTab();
    // Every tab after "Main" goes, without a question.
    void RemoveExtraViewTabs();
    void RemoveExtraTabs() override { RemoveExtraViewTabs(); }
    bool RemoveTab(const std::string& name) override;
    bool SelectTab(const std::string& name) override;
    void SelectTabAt(int position) override;
    // Whether a tab was added or deleted by the user since the start.
    bool ViewTabsChanged() const { return m_viewTabsChanged; }
    // Closing asks to save a changed design unless told not to (a termination request).
    void SetAskToSave(bool on) { m_askToSave = on; }
    // View > Toolbars: the Visible Toolbars dialog; OK shows and hides the bars as checked.
    void RunVisibleToolbars();
    void ApplyVisibleToolbars(const CVisibleToolbars& choice);
    // Options > Customize Toolbar: the sheet on the bars as they stand; OK applies it.
    void RunCustomizeToolbars();
    CToolbarCustomize CustomizeModel() const;
    void ApplyCustomize(const CToolbarCustomize& sheet);
    // A tool bar's buttons by key in order, 0 a separator (a button without an image is kept in
    // the list but not shown, until the purge takes it off).
    std::vector<int> BarButtons(int barId) const;
    void SetBarButtons(int barId, const std::vector<int>& buttons);
    // Whether the bars have a button image for that identifier.
    bool HasBitmapCommandId(int id) const;
    // Whether a tool bar, pane or the status bar (59393) is shown, and showing or hiding one.
    bool BarShown(int barId) const;
    void ShowBar(int barId, bool show);
    // The view-tab commands reach the window (registered while it runs the program).
    void RegisterCommands(bool on);
    // The pane texts as shown, in the order of kStatusPaneIds.
    std::array<std::string, 10> PaneTexts() const;
    // Shows the window where the settings placed it last ("Settings", "WindowPos"), else at a
    // default size.
    void ShowWithPlacement();
    // Brings the commands' enabled and checked states and the panes up to date.
    void UpdateFrame();
    // What a menu item does when chosen (the identifier of MainMenuItems or a User menu entry).
    void RunMenuCommand(int id);
    // The menu bar's item of that identifier; null when it has none.
    QAction* MenuAction(int id) const;
    // The tool bar's button of that identifier; null when it has none.
    QAction* ToolButton(int barId, int id) const;
    QToolBar* ToolBar(int barId) const;
    QComboBox* LayerCombo() const { return m_layerCombo; }
    QComboBox* ItemCombo() const { return m_itemCombo; }
    QDockWidget* Pane(int paneId) const;
    // Whether closing keeps the tool bars' layout for the next start (Restore Toolbars clears it).
    bool SavesBarState() const { return m_saveBarState; }
    // The bars' and panes' layout as it stands, in the order it is saved.
    std::vector<tagBARSTATE> BarLayout() const { return CurrentBarLayout(); }
    // Import Settings moves the bars and rebuilds the menu bar while the window is up.
    void SaveBarState(CSettingsFile& settings) override;
    void LoadBarState(const CSettingsFile& settings) override;
    bool PurgeStaleToolbarButtons() override;
    void ReloadMenu() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The idle pass's window side.
    void RefreshBars() override;
    void SendCursorMove() override;
    bool SelectFilterFloats() const override;
    void HideSelectFilter() override;

    void BuildMenus();
    void BuildUserMenu(QMenu& menu);
    void FillRecentFiles(QMenu& file);
    void OpenRecentFile(const std::string& path);
    // A design that was not there before the last command fills the main view.
    void ShowDesignIfNew(bool hadDesign);
    void BuildToolBars();
    void CollectBitmapCommandIds();
    QAction* AddToolButton(QToolBar& tb, const tagTOOLBUTTON& b);
    // The identifiers the window answers itself; false for any other.
    bool RunWindowCommand(int id);
    void BuildDocks();
    void BuildStatusBar();
    // Puts the bars and panes where the layout says.
    void ApplyBarLayout(const std::vector<tagBARSTATE>& layout);
    std::vector<tagBARSTATE> CurrentBarLayout() const;

    CQtViewHost& m_host;
    QTabWidget* m_tabs = nullptr;
    CLogView* m_log = nullptr;
    CDrawingWidget* m_mainView = nullptr;
    CFrameStatusBar* m_status = nullptr;
    std::unique_ptr<CWindowSide> m_windowSide;
    std::unique_ptr<CColorBarModel> m_colorBar;
    // The navigator bar's trees; the frame runs the commands its menus choose.
    class CNavigatorHost : public IAnalysisTreeHost {
    public:
        void RunCommand(int command) override;
        bool HasCommand(int command) override;
        bool IsDesignOpen() override;
        void RunDropCommand(int command) override;
        bool AddLayerWithDialog() override;
        bool CrossProbeActive() override;
        void CrossProbeSendWindow() override;
        void ShowPartProperties(int32_t partId) override;
        bool CanIdentifyPartFiducials() override;
        void IdentifyPartFiducials(int32_t partId) override;
        void CrossProbeSendPart(int32_t partId) override;
    };
    CNavigatorHost m_navigatorHost;
    std::unique_ptr<CNavigatorWnd> m_navigator;
    CMacroDeveloperPause m_macroPause;
    struct ToolAction {
        QAction* action;
        int menuId;
        int command;
    };
    std::vector<ToolAction> m_actions;
    std::map<int, std::vector<int>> m_barButtons;
    std::vector<int> m_bitmapCommandIds;
    QLabel* m_cursorReadout = nullptr;
    // The Layer Bar's drop lists and what they show.
    QComboBox* m_layerCombo = nullptr;
    QComboBox* m_itemCombo = nullptr;
    tagLAYERBARLIST m_layerList, m_itemList;
    void FillLayerBar();
    bool m_saveBarState = true;
    bool m_viewTabsChanged = false;
    bool m_commandsRegistered = false;
    bool m_askToSave = true;
    void RemoveViewTab(int index);
    // A drawing view in a new tab with its record under that name; the new tab's index.
    int AddDrawingTab(const std::string& name, bool activate);
    std::vector<std::pair<QAction*, int>> m_menuActions;  // the menu bar's items
    std::vector<QAction*> m_recentActions;  // the File menu's recent files
    QAction* m_recentSeparator = nullptr;
    QTimer* m_idle = nullptr;
};
