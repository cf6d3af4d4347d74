// The drawing view's right-button menus: what lies under the cursor chooses the menu (an item, a
// placed part, or empty space), the menu is built from what is known about it, shown through the
// UI port, and the choice runs the operation it names. The builders take plain facts so that a
// menu can be checked without a design; the readers take the facts from the picked item.
#pragma once

#include <string>
#include <vector>

#include "core/ScreenTypes.h"
#include "core/TPt.h"
#include "platform/UiPort.h"

class CDbItem;
class CDbInstance;
class CHotKeys;
class CPartBlock;

// Identifiers of the item and part menus' entries. The empty-space menu uses the hot-key entries'
// own command identifiers (94 and up, the generated 40000-40100) beside its two fixed entries.
enum ContextMenuId : int {
    kCtxProperties = 1,
    kCtxAddToGroup,
    kCtxRemoveFromGroup,
    kCtxCopy,
    kCtxMove,
    kCtxDelete,
    kCtxRotate,
    kCtxMirror,
    kCtxEditItem,
    kCtxCrossProbeNet,
    kCtxCrossProbe,
    kCtxTranscode,
    kCtxEditDcode,
    kCtxDcodeActive,
    kCtxFlashToPolygon,
    kCtxQuickConvert,
    kCtxExplodeFlash,
    kCtxVcutProperties,
    kCtxExtendVcut,
    kCtxTrimVcut,
    kCtxDrawToPolyline,
    kCtxDrawToPolygon,
    kCtxPolygonToFlash,
    kCtxPolygonToPolyline,
    kCtxOverUndersize,
    kCtxCloseAndFill,
    kCtxPolylineToDraws,
    kCtxCopyEdge,
    kCtxSetStepArea,
    kCtxModifyCornerRadius,
    kCtxCopyStepAreaByPart,
    kCtxCopyStepAreaByParts,
    kCtxCreateStepOutlines,
    kCtxEditText,
    kCtxBringToFront,
    kCtxDark,
    kCtxClear,
    kCtxChangeTool,
    kCtxEditTool,
    kCtxToolActive,
    kCtxNcProperties,
    kCtxExplodeNc,
    kCtxConvertToMill,
    kCtxReverseDirection,
    kCtxDoublePath,
    kCtxApplyCompensation,
    kCtxSetPlungePoint,
    kCtxConvertToDrill,
    kCtxAddBreakTab,
    kCtxMoveBreakTab,
    kCtxDeleteBreakTab,
    kCtxAddOperatorMessage,
    kCtxChangeOperatorMessage,
    kCtxDeleteOperatorMessage,
    kCtxAddOptionalStop,
    kCtxDeleteOptionalStop,
    kCtxFirstBreakTabStyle = 100,  // one per style, at most kMaxMenuBreakTabStyles

    kCtxRename = 300,
    kCtxPartDelete,
    kCtxOpenFootprintPage,
    kCtxOpenLibraryPage,
    kCtxOpenSetPinsPage,
    kCtxNextInstance,
    kCtxPreviousInstance,
    kCtxFirstRotation = 310,  // the rotations in menu order, at most four
    kCtxNewDevice = 320,
    kCtxFirstDevice = 321,  // one per device, at most kMaxMenuDevices
    kCtxFirstStepThickness = 1000,  // + 100 * (0 footprint, 1 device, 2 instance) + thickness index

    kCtxMoveHoleChart = 400,
    kCtxDeleteHoleChart,
    kCtxModifyHoleChart,
    kCtxUpdateHoleCharts,

    kCtxCrossProbeWindow = 60001,
    kCtxClearDialogPositions = 60002,
};
constexpr int kMaxMenuBreakTabStyles = 100;
constexpr int kMaxMenuDevices = 600;
constexpr int kMaxMenuStepThicknesses = 20;

// What the item menu needs to know about the item under the cursor.
struct tagITEMMENUFACTS {
    int kind = 0;  // ITEM_FLASH ... ITEM_MILL_CIRCLE
    bool queryBarVisible = false;
    bool inSelectGroup = false;
    bool editItemCommand = false;  // "ContextMenuHasEditItemCmd" is not 0
    bool crossProbe = false;  // the cross-probe link is enabled
    bool hasNet = false;
    // Gerber items
    int dcode = -1;
    int currentDcode = 0;
    bool customAperture = false;
    bool vcut = false;
    bool filledPolygon = false;  // else an open polyline
    bool pasteLayer = false;  // a top or bottom paste layer
    bool stepArea = false;
    int stepAreaParts = 0;
    bool clear = false;
    // NC items
    int tool = -1;
    int currentTool = 0;
    bool drillExplodable = false;
    bool closedPath = false;
    bool compensation = false;
    bool tabAtPoint = false;
    std::vector<std::string> tabStyles;
    int tabStyle = -1;  // the tab's style, an index of tabStyles
    bool messageBefore = false, messageAfter = false;
    bool stopBefore = false, stopAfter = false;
};

// What the part menu needs to know about the placed part under the cursor.
struct tagPARTMENUFACTS {
    int symmetry = 0;  // 90 or 180: the footprint's rotational symmetry; other values none
    double rotation = 0;  // degrees
    bool hasFootprint = false;
    std::vector<std::string> devices;  // the footprint's devices
    int device = -1;  // the part's own, an index of devices
    bool hasDevice = false;
    std::string footprintName, deviceName, refDes;
    std::vector<std::string> stepThicknesses;  // the design's stencil step thicknesses
    bool otherInstances = false;  // another instance of the same part block exists
};

std::vector<PopupMenuEntry> BuildItemMenu(const tagITEMMENUFACTS& facts);
// The part menu's "Define Step Area" entries: every instance of the part's footprint or device, or
// this one, at the thickness the entry names; true when the command ran to its end.
bool RunPartStepThicknessChoice(int choice, CPartBlock& part);
// A hole chart's menu: Move, Delete, Modify and Update Hole Charts.
std::vector<PopupMenuEntry> BuildHoleChartMenu();
std::vector<PopupMenuEntry> BuildPartMenu(const tagPARTMENUFACTS& facts);
// The shown entries of the scheme (a separator before the first temporary one, toggles checked by
// the design record), then "Cross-Probe Window" when the link is enabled, then "Clear Saved Dialog
// Positions".
std::vector<PopupMenuEntry> BuildEmptySpaceMenu(const CHotKeys& keys, bool crossProbe);
// The rotations the part's "Rotate" sub-menu offers, ascending, each in [0, 360).
std::vector<double> PartMenuRotations(int symmetry, double rotation);
// The warning "Only the first %d step thicknesses can be selected." when the design has more.
bool WarnTooManyStepThicknesses(const tagPARTMENUFACTS& facts);

// The facts of a stored item picked at the point (design units), read from its layer and the
// design record.
tagITEMMENUFACTS ReadItemMenuFacts(const CDbItem& item, const TPt<int>& point);
tagPARTMENUFACTS ReadPartMenuFacts(const CDbInstance& instance);

// The item under the point on the visible layers (flash, draw, arc, polygon, text, drill, slot,
// drilled circle, drilled text, mill path, mill circle, instance; layer mask 0x2FFFFC8): negative
// when no search is possible, 0 when nothing is there, positive with the item set.
int PickContextMenuItem(const TPt<int>& point, CDbItem*& item);

// The right button in the drawing view at a client point of the current drawing window: builds,
// shows and runs the menu.
void ShowViewContextMenu(CPoint clientPoint);
// Runs the entry of the scheme's context-menu list with that identifier: an action 1-92 through
// the hot-key actions, else its key replayed through the view's key handling. False when no entry
// has it or the entry runs nothing.
bool RunContextMenuCommand(int menuId);

// "Rename..." of a part: asks "Reference Designator" and renames it when the new name is free.
// True when the name changed.
bool RenamePartInstance(CDbInstance& instance);
// The next or previous instance of the same part block (in the block's order, wrapping); null
// when there is none.
CDbInstance* NeighbourInstance(const CDbInstance& instance, bool next);
