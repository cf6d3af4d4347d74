// The main window's menu bar as data: each item's menu, its path of submenus ("Import > Gerber...")
// and its command identifier; what an identifier runs and whether the program can run it yet.
#pragma once

#include <string>
#include <vector>

struct tagMENUITEM {
    const char* menu;  // the top-level menu
    const char* path;  // submenus and the item's text, parts separated by " > "; "-" a separator
    int id;
};

// The standard identifiers the application itself answers.
constexpr int kMenuFileNew = 57600;
constexpr int kMenuFileOpen = 57601;
constexpr int kMenuFileClose = 57602;
constexpr int kMenuFileSave = 57603;
constexpr int kMenuFileSaveAs = 57604;
constexpr int kMenuFilePrint = 57607;
constexpr int kMenuFilePrintPreview = 57609;
constexpr int kMenuHelpAbout = 57664;
// Edit > Paste Clipboard: design text on the clipboard is merged into the design.
constexpr int kMenuEditPaste = 57637;
// Edit > Copy selection to Clipboard.
constexpr int kMenuEditCopy = 57634;
constexpr int kMenuHelpTip = 319;
constexpr int kMenuFileExit = 57665;
// Items the window answers itself.
constexpr int kMenuFileProperties = 33284;
constexpr int kMenuOptionsUnits = 32778;
constexpr int kMenuOptionsOrthoSnap = 32777;
constexpr int kMenuOptionsGridSnap = 32784;
constexpr int kMenuFileSaveLog = 33145;
constexpr int kMenuViewRestoreToolbars = 32958;
constexpr int kMenuViewNavigator = 33136;
constexpr int kMenuViewLoadDefaultTabs = 33337;
constexpr int kToggleDrillBar = 59406;
constexpr int kStatusButton = 1400;
// The User menu's entries: one identifier per entry of the user-menu settings; "empty" without any.
constexpr int kFirstUserMenuItem = 55000;
constexpr int kUserMenuItems = 64;
constexpr int kUserMenuEmpty = 32920;

// Every item in menu order (the User menu is built from the settings and is not here).
const std::vector<tagMENUITEM>& MainMenuItems();
// The top-level menus left to right.
const std::vector<std::string>& MainMenuTitles();
// The dispatcher number an identifier runs; -1 for the window's own items and those without one.
int MenuCommandNumber(int id);
// The key text a menu item shows beside its text: the key the current hot-key scheme binds to
// it in the drawing window ("Ctrl+R" for View > All), else its standard key when the scheme
// leaves that key free; "" for none.
std::string MenuShortcutText(int id);
// The standard key of an item that works anywhere in the window (Ctrl+N New, Ctrl+O Open, Ctrl+S
// Save, Ctrl+P Print), as key and modifier bits (kHotKeyCtrl ...); false when it has none or the
// current hot-key scheme binds that key itself.
bool MenuStandardKey(int id, int& key, unsigned& modifiers);
// Whether the item does something in this program: its command is built, or the window answers it.
bool MenuCommandAvailable(int id);
