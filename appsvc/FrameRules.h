// What the main window shows for each command and status pane, as a pure function of one state
// record: whether a command is enabled, whether it carries a check mark, and the texts of the
// status-bar panes. The shell fills the record from the design, the environment and the window.
#pragma once

#include <array>
#include <string>

struct tagFRAMESTATE {
    bool designReady = false;  // a design is loaded and no rebuild is under way
    bool nestedLoop = false;  // a long operation lets messages through, or a macro waits for input
    bool advancedPanel = false;
    bool ncLayer = false;
    bool millTabs = false;
    bool modified = false;
    int layerCount = 0;
    bool undoOn = false;
    int undoCount = 0;
    int redoCount = 0;
    int selectCount = 0;
    bool recording = false;  // the macro recorder
    bool clipboardHasDesign = false;  // clipboard text starting "$Header"
    bool coordinateTarget = false;  // a running command takes typed coordinates
    std::array<bool, 8> recallSlots{};  // view slot n + 1 holds a window
    bool drillBarVisible = false;
    bool navigatorVisible = false;
    bool loadDefaultViewTabs = false;
    bool virtualPanelInUse = false;
    bool interactiveWithRestart = false;  // a command runs with a restart callback
    bool selectFilterFloating = false;
    // Environment switches.
    bool sketch = false, overlay = false, composites = false, grid = false, gridSnap = false, orthoSnap = false,
         arcs360 = false, highlights = false, selections = false, virtualPanel = false, partsTop = false,
         partsBottom = false, steppedAreas = false, selectFilter = false, redlineView = false, crossProbe = false,
         redrawOff = false;
    // Pane values.
    int drcErrors = 0;
    std::string unitsName = "Inches";
    std::string currentFolder;
    std::string message;  // the message pane: the prompt, or the idle text
    int progressDepth = 0;
};

// Check: -1 no check mark, 0 unchecked, 1 checked.
struct tagCOMMANDUI {
    bool enabled = false;
    int check = -1;
    bool operator==(const tagCOMMANDUI&) const = default;
};

// The answer for a menu, tool-bar or accelerator identifier. Identifiers no rule names are enabled
// while a design is ready and no nested loop runs.
tagCOMMANDUI CommandUpdate(int id, const tagFRAMESTATE& state);

// The status-bar panes left to right: message (0), log alert (430), MOD (266), current folder
// (307), Redraw (297), Undo (298), Drc (267), Sel (268), units (299), busy light (269).
constexpr std::array<int, 10> kStatusPaneIds = {0, 430, 266, 307, 297, 298, 267, 268, 299, 269};
// The pane texts; the panes 430 and 269 hold an icon and a light, so their texts are empty.
std::array<std::string, 10> StatusPaneTexts(const tagFRAMESTATE& state);

// The message pane's text while no prompt is shown.
constexpr const char* kIdleMessage = "For Help, press F1";
