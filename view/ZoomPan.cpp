/*
 * Moves, resizes, swaps and stores the design rectangle on screen, and runs the interactive zoom
 * and pan commands fed by clicks or typed points. A zoom about a point saves the present window in
 * PreviousView, works out the new bounds in 64 bits, then calls SetViewWindowRect, SetDrawLimits
 * and RedrawView in that order, so that limits, scale and picture follow the new window. A refused
 * zoom puts the window back from PreviousView and beeps. The commands keep their progress in the
 * one input state of ViewSession and register an input and an end function with
 * SetRunningViewCommand, so that several clicks can belong to one command.
 */
#include "view/ZoomPan.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "appsvc/ViewCoords.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "view/DisplaySettings.h"
#include "view/LayerDraw.h"
#include "view/ViewScroll.h"
#include "view/ViewSession.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kZoomCloseSide = 355600;  // 0.14 inch
constexpr long long kPickDelayMs = 500;
constexpr int kViewWindowCommand = 3000;
constexpr const char* kFirstCornerPrompt = "enter first point...";
constexpr const char* kSecondCornerPrompt = "enter second point...";

tagVIEWINPUTSTATE& ZoomInput() { return ViewSession().input; }

bool InIntRange(long long v) { return v >= INT_MIN && v <= INT_MAX; }

// The window when every bound fits 32 bits; false otherwise.
bool MakeWindow(long long x1, long long y1, long long x2, long long y2, TRct<int>& out)
{
    // On failure out is left untouched, so a caller must not use it after false.
    if (!InIntRange(x1) || !InIntRange(y1) || !InIntRange(x2) || !InIntRange(y2))
        return false;
    out = TRct<int>(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2));
    return true;
}

// A side exactly at the limit passes. The rectangle must be normalised: with x2 < x1 the
// difference is negative and counts as too small. The 64-bit subtraction matters because a window
// across the whole int range is wider than an int can hold.
bool BelowMinimum(const TRct<int>& r)
{
    const long long limit = ZoomLimit();
    return static_cast<long long>(r.x2) - r.x1 < limit || static_cast<long long>(r.y2) - r.y1 < limit;
}

// Undoes a refused change. It relies on SavePreviousView having run first in the same operation,
// so PreviousView holds the window that was on screen. No rescale is needed, because
// SetViewWindowRect leaves the scale alone and the old scale still fits the old window.
void RestorePreviousAndBeep()
{
    const tagVIEWWINDOWS& p = GetDesignEnv().PreviousView;
    if (!p.IsEmpty())
        SetViewWindowRect(TRct<int>(p.x1, p.y1, p.x2, p.y2));
    SetDrawLimits();
    ViewHost().Beep();
}

std::string PointText(long long x, long long y)
{
    auto c = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    return FormatCoord(c(x)) + "," + FormatCoord(c(y));
}

// Moves the window by (dx, dy) as far as the 32-bit range lets it.
TRct<int> Shifted(const TRct<int>& w, long long dx, long long dy)
{
    // The room left on each side: minDx is never above 0 and maxDx never below it, so the clamp
    // range is valid. Both edges then move by the same clamped amount and the size is kept. With
    // x2 at INT_MAX - 10, a dx of 100 becomes 10.
    const long long minDx = INT_MIN - static_cast<long long>(std::min(w.x1, w.x2));
    const long long maxDx = INT_MAX - static_cast<long long>(std::max(w.x1, w.x2));
    const long long minDy = INT_MIN - static_cast<long long>(std::min(w.y1, w.y2));
    const long long maxDy = INT_MAX - static_cast<long long>(std::max(w.y1, w.y2));
    dx = std::clamp(dx, minDx, maxDx);
    dy = std::clamp(dy, minDy, maxDy);
    return TRct<int>(static_cast<int>(w.x1 + dx), static_cast<int>(w.y1 + dy), static_cast<int>(w.x2 + dx),
                     static_cast<int>(w.y2 + dy));
}

void PanRedraw()
{
    PushPrompt("panning...");
    RedrawView(true);
    PopPrompt();
}

void EndViewWindowCommand()
{
    tagVIEWINPUTSTATE& s = ZoomInput();
    IViewCommandHost& host = ViewCommandHost();
    host.EndRubberBox();
    EraseCrossHair();
    host.RestoreInput();
    ClearPrompt();
    s.mouseStart = false;
    s.windowCommand = false;
    s.corners = 0;
    s.currentCommand = -1;
}

// Sets up the whole state before the host begins the command. A start from the mouse records no
// macro here; ViewWindowInput records both corners once the second is accepted.
void BeginViewWindow(bool fromMouse)
{
    tagVIEWINPUTSTATE& s = ZoomInput();
    IViewCommandHost& host = ViewCommandHost();
    if (!fromMouse)
        host.RecordMacro("VIEWWINDOW", "");
    ShowPrompt(fromMouse ? kSecondCornerPrompt : kFirstCornerPrompt);
    s.windowCommand = true;
    s.corners = 0;
    s.mouseStart = fromMouse;
    SetRunningViewCommand(ViewWindowInput, EndViewWindowCommand);
    host.BeginCommand();
}

constexpr const char* kCenterPrompt = "enter new center point...";

struct tagCLICKCOMMAND {
    const char* keyword;
    const char* title;
};
// Zoom In, Zoom Out, Pan.
constexpr tagCLICKCOMMAND kClickCommands[] = {{"ZOOMIN", "Zoom In"}, {"ZOOMOUT", "Zoom Out"}, {"VIEWPAN", "Pan"}};

void EndClickViewCommand()
{
    tagVIEWINPUTSTATE& s = ZoomInput();
    ViewCommandHost().RestoreInput();
    ClearPrompt();
    s.clickCommand = 0;
    s.currentCommand = -1;
}

// which counts from 1 (1 zoom in, 2 zoom out, 3 pan), hence the minus one on the table index; 0 in
// clickCommand means that no click command runs.
void BeginClickViewCommand(int which)
{
    IViewCommandHost& host = ViewCommandHost();
    const tagCLICKCOMMAND& c = kClickCommands[which - 1];
    host.RecordMacro(c.keyword, "");
    SetPrompt(c.title, kCenterPrompt);
    ZoomInput().clickCommand = which;
    SetRunningViewCommand(ClickViewInput, EndClickViewCommand);
    host.BeginCommand();
}

}  // namespace

void RedrawView(bool takeFocus)
{
    const ViewWindowId window = CurrentViewWindow();
    if (!window)
        return;
    // The scale must follow the new window before the scroll bars and the repaint, which would
    // otherwise show the old mapping.
    RescaleView();
    UpdateViewScrollBars();
    // The repaint draws a fresh picture: no cross-hair is left on it.
    PictureRepainted(window);
    ViewHost().Repaint(window, nullptr);
    if (takeFocus)
        ViewHost().Focus(window);
}

// With MinimizeRedraws set nothing happens at all, not even the rescale; a caller that needs the
// new scale at once must call RescaleView itself, as SetViewWindow does.
void AutoRedrawView(bool takeFocus)
{
    if (!GetDesignEnv().MinimizeRedraws)
        RedrawView(takeFocus);
}

// Must run before SetViewWindowRect: afterwards it would store the new window as the previous one,
// and RestorePreviousAndBeep would have nothing to go back to.
void SavePreviousView()
{
    // Every change of the view saves the one it leaves first: the rubber bands go with it.
    ViewCommandHost().ViewChanging();
    const TRct<int>& w = ViewWindow();
    tagVIEWWINDOWS& p = GetDesignEnv().PreviousView;
    p.x1 = w.x1;
    p.y1 = w.y1;
    p.x2 = w.x2;
    p.y2 = w.y2;
}

// Exchanges the two windows, so a second call returns to the first view. With no previous view it
// returns false and changes nothing.
bool SwapPreviousView()
{
    tagVIEWWINDOWS& p = GetDesignEnv().PreviousView;
    if (p.IsEmpty())
        return false;
    ViewCommandHost().ViewChanging();
    // A copy, not a reference: SetViewWindowRect overwrites the stored window, and the old bounds
    // are still needed for PreviousView.
    const TRct<int> old = ViewWindow();
    SetViewWindowRect(TRct<int>(p.x1, p.y1, p.x2, p.y2));
    p.x1 = old.x1;
    p.y1 = old.y1;
    p.x2 = old.x2;
    p.y2 = old.y2;
    SetDrawLimits();
    RescaleView();
    return true;
}

void ViewPrevious()
{
    SwapPreviousView();
    RedrawView(true);
}

// Centres the window on (x, y) and takes hw / divisor off each side. A width of 1000 about x = 500
// with divisor 2 gives 500 - 500 + 250 = 250 to 500 + 500 - 250 = 750, half the width. A divisor
// of zero or less is refused before it can divide.
void ZoomInAt(int x, int y, bool moveCursor, int divisor)
{
    SavePreviousView();
    if (divisor <= 0) {
        RestorePreviousAndBeep();
        return;
    }
    const TRct<int> w = ViewWindow();
    const long long W = static_cast<long long>(w.x2) - w.x1, H = static_cast<long long>(w.y2) - w.y1;
    const long long hw = W / 2, hh = H / 2;
    TRct<int> n;
    // W - hw rather than hw on the far side keeps the odd unit: a width of 1001 splits into 500
    // and 501.
    if (!MakeWindow(x - hw + hw / divisor, y - hh + hh / divisor, x + (W - hw) - hw / divisor,
                    y + (H - hh) - hh / divisor, n) ||
        BelowMinimum(n)) {
        RestorePreviousAndBeep();
        return;
    }
    SetViewWindowRect(n);
    SetDrawLimits();
    RedrawView(true);
    if (moveCursor)
        MoveCursorToViewCentre();
}

// The reverse of ZoomInAt: each side gains hw / divisor. A width of 1000 about x = 500 with
// divisor 1 becomes -500 to 1500, twice the width.
void ZoomOutAt(int x, int y, bool moveCursor, int divisor)
{
    SavePreviousView();
    if (divisor <= 0) {
        RestorePreviousAndBeep();
        return;
    }
    const TRct<int> w = ViewWindow();
    const long long W = static_cast<long long>(w.x2) - w.x1, H = static_cast<long long>(w.y2) - w.y1;
    const long long hw = W / 2, hh = H / 2;
    const long long x1 = x - hw - hw / divisor, x2 = x + (W - hw) + hw / divisor;
    const long long y1 = y - hh - hh / divisor, y2 = y + (H - hh) + hh / divisor;
    TRct<int> n;
    // The width is tested as well as the bounds: -2,000,000,000 and 2,000,000,000 each fit an int,
    // but their distance does not.
    if (x2 - x1 > INT_MAX || y2 - y1 > INT_MAX || !MakeWindow(x1, y1, x2, y2, n)) {
        RestorePreviousAndBeep();
        return;
    }
    SetViewWindowRect(n);
    SetDrawLimits();
    RedrawView(true);
    if (moveCursor)
        MoveCursorToViewCentre();
}

void ZoomInClose()
{
    SavePreviousView();
    const TPt<int> c = CursorWorldPoint();
    const long long half = kZoomCloseSide / 2;
    TRct<int> n;
    // The side is fixed, so it is checked against the limit directly, without building the window
    // first.
    if (kZoomCloseSide < ZoomLimit() || !MakeWindow(c.x - half, c.y - half, c.x + half, c.y + half, n)) {
        RestorePreviousAndBeep();
        return;
    }
    SetViewWindowRect(n);
    SetDrawLimits();
    RedrawView(true);
    MoveCursorToViewCentre();
}

// Keeps the window's size. Near the end of the coordinate range Shifted stops the move short, so
// the point may end up off centre; unlike a zoom, a pan is not refused.
void CenterViewAt(int x, int y)
{
    SavePreviousView();
    const TRct<int> w = ViewWindow();
    const long long W = static_cast<long long>(w.x2) - w.x1, H = static_cast<long long>(w.y2) - w.y1;
    const long long x1 = x - W / 2, y1 = y - H / 2;
    SetViewWindowRect(Shifted(w, x1 - w.x1, y1 - w.y1));
    SetDrawLimits();
    PanRedraw();
}

void PanAtCursor()
{
    const TPt<int> c = CursorWorldPoint();
    CenterViewAt(c.x, c.y);
    ViewCommandHost().RecordMacro("VIEWPAN", PointText(c.x, c.y));
}

void ZoomInAtCursor()
{
    const TPt<int> c = CursorWorldPoint();
    ZoomInAt(c.x, c.y, true, 2);
}

void ZoomOutAtCursor()
{
    const TPt<int> c = CursorWorldPoint();
    ZoomOutAt(c.x, c.y, true, 1);
}

// Actions 78 and 81 lower and raise y, 79 and 80 lower and raise x; other values are ignored. The
// step is nine tenths of the window, so a width of 1000 moves by 900 and 100 units stay in sight.
void PageView(int action)
{
    if (action < 78 || action > 81)
        return;
    const TRct<int> w = ViewWindow();
    const long long dx = std::llround(0.9 * (static_cast<double>(w.x2) - w.x1));
    const long long dy = std::llround(0.9 * (static_cast<double>(w.y2) - w.y1));
    TRct<int> n = w;
    switch (action) {
    case 78:
        n = Shifted(w, 0, -dy);
        break;
    case 79:
        n = Shifted(w, -dx, 0);
        break;
    case 80:
        n = Shifted(w, dx, 0);
        break;
    default:
        n = Shifted(w, 0, dy);
        break;
    }
    // The host is told directly instead of through SavePreviousView, so paging leaves PreviousView
    // alone and ViewPrevious still goes back to the view saved before the paging.
    ViewCommandHost().ViewChanging();
    SetViewWindowRect(n);
    SetDrawLimits();
    PanRedraw();
    const TRct<int>& now = ViewWindow();
    // The recorded point is the centre of the window as it stands after the move, so a step cut
    // short at the end of the range is recorded as it really ended. The sum is taken in 64 bits
    // because two large ints could overflow.
    ViewCommandHost().RecordMacro(
        "VIEWPAN",
        PointText((static_cast<long long>(now.x1) + now.x2) / 2, (static_cast<long long>(now.y1) + now.y2) / 2));
}

void SaveView(int slot)
{
    if (slot < 0 || slot > 7)
        return;
    const TRct<int>& w = ViewWindow();
    tagVIEWWINDOWS& v = GetDesignEnv().SavedViews[static_cast<size_t>(slot)];
    v.x1 = w.x1;
    v.y1 = w.y1;
    v.x2 = w.x2;
    v.y2 = w.y2;
}

// Guards both the slot range, 0 to 7, and the loaded design, so RecallSavedView can index
// SavedViews without further checks.
bool IsSavedViewSet(int slot)
{
    const tagDESIGNENV& d = GetDesignEnv();
    return d.DesignLoaded && slot >= 0 && slot <= 7 && !d.SavedViews[static_cast<size_t>(slot)].IsEmpty();
}

void RecallSavedView(int slot)
{
    if (!IsSavedViewSet(slot))
        return;
    SavePreviousView();
    const tagVIEWWINDOWS& v = GetDesignEnv().SavedViews[static_cast<size_t>(slot)];
    SetViewWindowRect(TRct<int>(v.x1, v.y1, v.x2, v.y2));
    SetDrawLimits();
    RedrawView(true);
}

void RedrawRect(const TRct<int>& r)
{
    const ViewWindowId window = CurrentViewWindow();
    if (!window)
        return;
    const CPoint a = WorldToPixel(static_cast<double>(r.x1), static_cast<double>(r.y1));
    const CPoint b = WorldToPixel(static_cast<double>(r.x2), static_cast<double>(r.y2));
    // Both corners' pixels belong to the area.
    const CRect area(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
    PictureRepainted(window);
    ViewHost().Repaint(window, &area);
}

// Current visibility is not tested: a valid, non-empty layer is set visible and redrawn even if it
// was visible already. Empty layers are left as they are.
void ShowLayerIfHidden(int layer)
{
    CLayerTable* table = GetLayerTable();
    if (!GetDesignEnv().DesignLoaded || !table || !table->IsValidLayer(layer, false))
        return;
    CLayer* l = table->GetLayer(layer);
    if (!l || l->IsEmpty(true))
        return;
    l->Visibility = 1;
    RedrawLayer(layer, table);
    ColorBarChanged(false);
}

void SetViewWindow(const TRct<int>& r, bool takeFocus)
{
    SavePreviousView();
    SetViewWindowRect(r);
    SetDrawLimits();
    // With cross-probing on, the redraw happens whatever MinimizeRedraws says. Otherwise the
    // rescale is done apart, so that conversions match the new window even when AutoRedrawView
    // skips the painting.
    if (GetDesignEnv().CrossProbe.Enabled) {
        RedrawView(takeFocus);
    } else {
        RescaleView();
        AutoRedrawView(takeFocus);
    }
}

void ZoomToRect(const TRct<int>& r)
{
    const TRct<int> copy = r;
    SetViewWindow(copy, true);
}

void MoveCursorToViewCentre()
{
    const ViewWindowId window = CurrentViewWindow();
    if (!window)
        return;
    const CRect c = ViewHost().ClientRect(window);
    ViewHost().WarpPointer(window, CPoint(c.left + (c.right - c.left) / 2, c.top + (c.bottom - c.top) / 2));
}

// Leaves the scale and the picture as they were; ViewFilmBox then redraws unless MinimizeRedraws
// is set, ViewFilmBoxNow in either case.
void ZoomToFilmBox()
{
    SavePreviousView();
    SetViewToFilmBox();
}

void ViewFilmBox()
{
    ZoomToFilmBox();
    AutoRedrawView(true);
}

void ViewFilmBoxNow()
{
    ZoomToFilmBox();
    RedrawView(true);
}

void DoViewAll()
{
    ViewCommandHost().RecordMacro("VIEWALL", "");
    const tagPRINTSTATE& p = PrintState();
    // While printing or drawing to a bitmap, the window already set is only grown: the user's
    // previous view is not overwritten, no limits are calculated and the screen is not redrawn.
    const bool drawingElsewhere = p.printing || p.offscreen;
    if (!GetDesignEnv().DesignLoaded)
        return;
    if (!drawingElsewhere) {
        SavePreviousView();
        CalcLimits();
    }
    // The margin is a twentieth on each side: 0 to 2000 becomes -100 to 2100.
    SetViewWindowRect(GrowByTwentieth(NormalizedRect(ViewWindow())));
    SetDrawLimits();
    if (!drawingElsewhere)
        RedrawView(true);
}

void StartViewWindowCommand() { BeginViewWindow(false); }

void StartMouseViewWindow()
{
    // The cursor is the first corner already; the next click or the release after a drag ends it.
    BeginViewWindow(true);
    tagVIEWINPUTSTATE& s = ZoomInput();
    // Set after BeginViewWindow, which resets the corner count to 0.
    s.corners = 1;
    s.firstPixel = s.cursor;
    s.firstCorner = CursorWorldPoint();
    // ViewWindowInput subtracts this from the time of a later input, so both must come from the
    // same clock.
    s.firstMs = ViewClockMs();
    s.currentCommand = kViewWindowCommand;
    ViewCommandHost().BeginRubberBox(PixelToWorld(s.firstPixel.x, s.firstPixel.y, false));
}

int ViewWindowInput(const tagVIEWINPUT& input)
{
    tagVIEWINPUTSTATE& s = ZoomInput();
    IViewCommandHost& host = ViewCommandHost();
    const tagDESIGNENV& d = GetDesignEnv();
    const bool cancel = (input.message == kViewKeyDown && input.key == kKeyEscape) ||
        (input.message == kViewRButtonUp && d.ContextMenuDisabled);
    if (cancel) {
        // Cancelling goes back one step at a time: with a corner placed it drops only that corner
        // and asks for the first again; without one it ends the command.
        if (s.corners) {
            host.EndRubberBox();
            s.corners = 0;
            ShowPrompt(kFirstCornerPrompt);
        } else {
            host.EndCommand();
        }
        return 0;
    }
    int message = input.message;
    if (message != kViewLButtonDown && message != kViewLButtonUp && message != kViewTypedPoint)
        return DrawingWndProc(input);
    int x = 0, y = 0;
    // When both stored cursor coordinates are negative, the position carried by the message is
    // used instead.
    const CPoint cursor = s.cursor.x < 0 && s.cursor.y < 0 ? CPoint(input.x, input.y) : s.cursor;
    GetMessagePoint(CurrentViewCoords(), TPt<int>(cursor.x, cursor.y), message, x, y, true);
    const CPoint pixel = WorldToPixel(TPt<int>(x, y));
    if (s.corners == 0) {
        // A button release cannot place the first corner; otherwise the release after a finishing
        // click would start another window.
        if (message != kViewLButtonDown)
            return 0;
        s.corners = 1;
        s.firstCorner = TPt<int>(x, y);
        s.firstPixel = pixel;
        s.firstMs = input.timeMs;
        ShowPrompt(kSecondCornerPrompt);
        host.BeginRubberBox(TPt<int>(x, y));
        return 0;
    }
    // Tells a click from a drag. The release 100 ms after the first press is ignored and the
    // command waits for a second click, while a release after 800 ms ends a drag. Macro playback
    // sends its points without pauses, so it gets no delay.
    const long long delay = d.MacroRunning ? 0 : kPickDelayMs;
    if (input.timeMs - s.firstMs < delay)
        return 0;
    // Two corners on one pixel would make a window without size; the input is ignored and the
    // first corner stays.
    if (pixel == s.firstPixel)
        return 0;
    host.RecordMacro("VIEWWINDOW", PointText(s.firstCorner.x, s.firstCorner.y) + "," + PointText(x, y));
    host.EndRubberBox();
    SavePreviousView();
    // Both conversions use the current window and scale, so they must come before
    // SetViewWindowRect. The new window is built from the pixels without snapping, while the macro
    // line holds the points from GetMessagePoint.
    const TPt<int> a = PixelToWorld(s.firstPixel.x, s.firstPixel.y, false);
    const TPt<int> b = PixelToWorld(pixel.x, pixel.y, false);
    // The corners may be picked in any direction: (500, 800) then (100, 200) becomes 100, 200,
    // 500, 800. Without this BelowMinimum would reject the negative sides.
    SetViewWindowRect(NormalizedRect(TRct<int>(a.x, a.y, b.x, b.y)));
    SetDrawLimits();
    if (BelowMinimum(ViewWindow()))
        RestorePreviousAndBeep();
    else
        RedrawView(true);
    s.corners = 0;
    // A window started by the mouse is a single action and ends here, even if refused; the command
    // form asks for the next first corner and runs until cancelled.
    if (s.mouseStart)
        host.EndCommand();
    else
        ShowPrompt(kFirstCornerPrompt);
    return 0;
}

int ViewWindowCorners() { return ZoomInput().windowCommand ? ZoomInput().corners : 0; }

void StartZoomInCommand() { BeginClickViewCommand(1); }

void StartZoomOutCommand() { BeginClickViewCommand(2); }

void StartPanCommand() { BeginClickViewCommand(3); }

int RunningClickViewCommand() { return ZoomInput().clickCommand; }

// Each accepted click or typed point acts at once and the command stays active for the next, until
// Escape, or the right button when the context menu is disabled. Other input goes on to
// DrawingWndProc.
int ClickViewInput(const tagVIEWINPUT& input)
{
    tagVIEWINPUTSTATE& s = ZoomInput();
    IViewCommandHost& host = ViewCommandHost();
    const bool cancel = (input.message == kViewKeyDown && input.key == kKeyEscape) ||
        (input.message == kViewRButtonUp && GetDesignEnv().ContextMenuDisabled);
    if (cancel) {
        host.EndCommand();
        return 0;
    }
    if (input.message != kViewLButtonDown && input.message != kViewTypedPoint)
        return DrawingWndProc(input);
    const int which = s.clickCommand;
    // Keeps the table index below within its three entries when no click command is set.
    if (which < 1 || which > 3)
        return 0;
    int x = 0, y = 0;
    const CPoint cursor = s.cursor.x < 0 && s.cursor.y < 0 ? CPoint(input.x, input.y) : s.cursor;
    int message = input.message;
    GetMessagePoint(CurrentViewCoords(), TPt<int>(cursor.x, cursor.y), message, x, y, true);
    host.RecordMacro(kClickCommands[which - 1].keyword, PointText(x, y));
    // The zooms warp the pointer to the middle of the client area, since the picked point becomes
    // the centre of the window; a pan leaves the pointer where it is.
    if (which == 1)
        ZoomInAt(x, y, true, 2);
    else if (which == 2)
        ZoomOutAt(x, y, true, 1);
    else
        CenterViewAt(x, y);
    return 0;
}
