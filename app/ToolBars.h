// The main window's seventeen tool bars as data, in the order the window builds them: each bar's
// title, its id (the QToolBar's object name) and its default buttons. A button carries the
// identifier its enabling rule and route go by; the two view switches without a menu item carry
// their command number instead.
#pragma once

#include <vector>

#include "appsvc/ToolbarCustomize.h"
#include "appsvc/ToolbarLayout.h"

// Kinds of the special buttons of the Layer Bar and the XY Bar.
enum class ToolButtonKind {
    Button,
    Separator,
    Combo,  // a drop-down list (current layer, current D-code)
    Text,  // a static read-out (the cursor position)
};

struct tagTOOLBUTTON {
    const char* tip;
    int menuId;  // the command identifier; 0 for a command that has none
    int command = -1;  // the command number when menuId is 0
    ToolButtonKind kind = ToolButtonKind::Button;
    int width = 0;  // combo and text buttons: their width in pixels
};

struct tagTOOLBAR {
    const char* title;
    int id;
    std::vector<tagTOOLBUTTON> buttons;
};

const std::vector<tagTOOLBAR>& MainToolBars();

// The bar ids of the two bars the window shows and hides on command.
constexpr int kDrillBarId = 59406;
constexpr int kLayerBarId = 59410;
constexpr int kXyBarId = 59411;
// The special buttons' command identifiers.
constexpr int kCurrentLayerButton = 33124;
constexpr int kCurrentDcodeButton = 33125;
constexpr int kCursorReadout = 33128;

// The factory layout of the bars and panes: every tool bar shown along the top in five lines, the
// panes hidden in their dock areas. The shipped "system/DefaultToolbars.reg" holds the same.
const std::vector<tagBARSTATE>& DefaultBarLayout();

// What names a button on a customised bar: its command identifier, or its command number for the
// two view switches without one.
int ToolButtonKey(const tagTOOLBUTTON& button);
// The plain button of that key among the bars' default buttons; null when no bar has one (no
// button image for it).
const tagTOOLBUTTON* FindToolButton(int key);
// A bar's default buttons by key, 0 for a separator.
std::vector<int> DefaultButtonKeys(const tagTOOLBAR& bar);
// The bars whose buttons can be customised: all but the Layer Bar and the XY Bar.
bool IsButtonBar(int barId);
// The Customize Toolbar sheet's button groups in its order, each with the default buttons of the
// bar of its subject ("Menu" has none: menus are not put on tool bars here).
std::vector<tagBUTTONGROUP> CustomizeButtonGroups();
