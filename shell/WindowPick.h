// The two-corner window that the NC edit commands take: the first corner with its rubber box,
// the click-delay guard on the second, and the select filter's crossing rule.
#pragma once

#include <cstdint>

#include "core/TPt.h"
#include "core/TRct.h"
#include "shell/CommandState.h"

struct tagWINDOWPICK {
    int points = 0;  // 0 waiting for the first corner, 1 for the second
    TPt<int> first{0, 0};
    std::uint64_t firstMs = 0;
    bool boxShown = false;
};

enum class WindowPickStep {
    Passed,     // not a window message: the default handler took it, `result` is its answer
    Ended,      // cancel without a first corner: the command has ended
    Dropped,    // cancel with a first corner: the corner is forgotten
    FirstCorner,
    Ignored,    // a release before the first corner, or a second click inside the guard
    Complete,   // `window` holds the corners, the box is gone and the pick is ready again
};

struct tagWINDOWPICKED {
    WindowPickStep step = WindowPickStep::Ignored;
    int result = 0;
    TPt<int> first{0, 0}, second{0, 0};
    TRct<int> window;
    bool crossing = false;  // "Window +Xing": items crossing the border count too
};

// One view message for the window. `macro` drops the guard (a macro's corners come at once);
// `refuseSameCorner` also ignores a second click on the first corner.
tagWINDOWPICKED TakeWindowPick(tagWINDOWPICK& pick, const tagVIEWEVENT& event, bool macro,
                               bool refuseSameCorner = false);
// The rubber box from the first corner on or off.
void ShowWindowPickBox(tagWINDOWPICK& pick, bool on);
// Box off and the corner forgotten (the commands' end steps).
void DropWindowPick(tagWINDOWPICK& pick);
