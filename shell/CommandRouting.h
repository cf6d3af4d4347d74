// Where a command identifier of the main window (menu item, tool-bar button, accelerator) goes:
// most forward one command number to the dispatcher; View > Save and Recall 1-8 and the User menu
// entries compute theirs; a few the window handles itself. The table is data, read by the window
// and by tests alike.
#pragma once

#include <vector>

enum class RouteKind {
    None,  // no handler: the item stays disabled
    Dispatch,  // DispatchCommand(number)
    Window,  // the window's own handler (toggles, view fit and redraw, navigator, drill bar ...)
};

struct tagROUTE {
    RouteKind kind = RouteKind::None;
    int number = -1;  // Dispatch: the command number
    bool operator==(const tagROUTE&) const = default;
};

tagROUTE RouteCommand(int id);

// The identifiers that only forward a number, ascending.
struct tagFORWARD {
    int id;
    int number;
};
const std::vector<tagFORWARD>& ForwardingTable();

// Runs an identifier that dispatches: 1 when the dispatcher ran it, 0 otherwise (no route, or the
// window's own handler is needed).
int RunRoutedCommand(int id);
