// The scroll bars of the drawing view, in database units: the range is the window View All shows,
// the page the view window's width or height, the position where the window lies in that range
// (the vertical one counted from the top, the horizontal one mirrored in backside view). A scroll
// request moves the view window within the range the bar was last given and redraws.
#pragma once

#include "core/TRct.h"
#include "view/ViewHost.h"

// What View All shows: the visible data's window grown by a twentieth each side (normalised).
TRct<int> GetScrollLimits();
// False (and 1, 10, 10, 0) without an open design.
bool GetHorzScrollInfo(tagSCROLLBARSTATE& bar);
bool GetVertScrollInfo(tagSCROLLBARSTATE& bar);
// Gives both bars of the current window their state (a bar without one keeps its own).
void UpdateViewScrollBars();

enum ScrollRequest : int {
    kScrollLineUp = 0,  // line left
    kScrollLineDown = 1,  // line right
    kScrollPageUp = 2,  // page left
    kScrollPageDown = 3,  // page right
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
    kScrollTop = 6,
    kScrollBottom = 7,
    kScrollEnd = 8,
};
// One request of a bar (0 horizontal, 1 vertical) whose state is given; true when the view window
// moved and was redrawn.
bool HandleViewScroll(ViewWindowId window, const tagSCROLLBARSTATE& bar, int which, int request, int track);

// 1 at start; while it is 0 every paint of the drawing window takes the keyboard focus.
int PaintFocusFlag();
void SetPaintFocusFlag(int value);
