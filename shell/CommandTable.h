// The program's command numbers and command names: every number the dispatcher knows with the
// subsystem that carries it out, the named-command table (with the menu identifiers of the
// assembly and stencil menus), the names of earlier versions, and the view operations the mouse
// buttons may name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Ranges of command numbers.
constexpr int kNoCommand = -1;
constexpr int kFirstViewCommand = 500;
constexpr int kLastViewCommand = 999;
constexpr int kFirstUserMenuCommand = 55000;
constexpr int kUserMenuCommands = 64;

// What the dispatcher passes to an operation.
enum class CommandArgument { None, Number, CurrentNumber };

// One number the dispatcher knows.
struct tagCOMMANDNUMBER {
    int number;
    const char* label;  // its named command, else its menu item
    const char* owner;  // the subsystem that carries it out
};

// Every number the dispatcher knows, ascending.
const std::vector<tagCOMMANDNUMBER>& CommandNumbers();
// The entry of a number; null for any other number.
const tagCOMMANDNUMBER* FindCommandNumber(int number);
CommandArgument CommandArgumentOf(int number);
// Commands that only run on an NC active layer.
bool IsNcOnlyCommand(int number);

// A row of the named-command or alias table.
struct tagNAMEDCOMMAND {
    const char* name;
    int number;
    int menuId;  // 0: none
};
const std::vector<tagNAMEDCOMMAND>& NamedCommandTable();
const std::vector<tagNAMEDCOMMAND>& CommandAliasTable();

// The number of a name (one leading "." skipped, case ignored), the current names first, then
// the earlier ones; -1 when neither has it.
int FindNamedCommand(std::string_view name);
// The number of the first named command with that menu identifier; -1 when none.
int FindCommandByMenuId(int menuId);
// The first name of a number in the named-command table; "" when it has none.
std::string CommandNameOf(int number);

// The view operations of the drawing view (window zoom, zoom in and out, pan, view all, film
// box, redraw, previous view) and the moves and zooms of the hot keys.
enum class ViewOp {
    None,
    Window,
    ZoomIn,
    ZoomOut,
    Pan,
    All,
    FilmBox,
    Redraw,
    Previous,
    ZoomClose,
    PageDown,
    PageLeft,
    PageRight,
    PageUp,
    // Sends the view's world rectangle to the cross-probe link.
    CrossProbeSend,
};
// The view operation a mouse button's command names (case ignored); None for any other name.
ViewOp ViewCommandByName(std::string_view name);
const char* ViewOpName(ViewOp op);

// The name of function key n (1-12) as the options hold it; "" for any other n.
std::string FunctionKeyName(int n);
