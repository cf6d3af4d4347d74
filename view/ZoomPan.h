// Zoom and pan: which region of the design the current drawing window shows, the previous view
// and the eight saved views (in the design record), the page moves, fitting all or the film box,
// the window zoom command and the immediate redraw. A zoom that would make the window narrower or
// lower than "Zoom Limit", or leave the 32-bit range, is refused with a beep and leaves the view
// as it was. Main thread only.
#pragma once

#include "core/TRct.h"
#include "view/ViewInput.h"

// Repaints the current window at once after a new scale and the scroll bars' update (nothing
// without a window); the paint takes the keyboard focus when asked.
void RedrawView(bool takeFocus);
// RedrawView unless "Minimize Redraws" is on.
void AutoRedrawView(bool takeFocus);

// Before the view changes: tells the command host (ViewChanging) and keeps the window it leaves.
void SavePreviousView();
// Exchanges the previous view with the view window (new limits and scale); false when there is
// none.
bool SwapPreviousView();
void ViewPrevious();

// Zoom in about (x, y): with divisor d the window loses 1/d of each half (d = 2 halves it).
void ZoomInAt(int x, int y, bool moveCursor, int divisor);
// Zoom out about (x, y): each half grows by 1/d (d = 1 doubles it).
void ZoomOutAt(int x, int y, bool moveCursor, int divisor);
// A square of 0.14 inch about the cursor's snapped position.
void ZoomInClose();
// Keeps the window's size and centres it at (x, y).
void CenterViewAt(int x, int y);
void PanAtCursor();
void ZoomInAtCursor();
void ZoomOutAtCursor();
// Hot-key actions 78 down, 79 left, 80 right, 81 up: 90 % of the height or width.
void PageView(int action);

void SaveView(int slot);
bool IsSavedViewSet(int slot);
void RecallSavedView(int slot);

// Repaints the pixels of a rectangle of the design at once.
void RedrawRect(const TRct<int>& r);
// A layer that is not empty is shown and drawn on top of the picture; the colour bar follows.
void ShowLayerIfHidden(int layer);

void SetViewWindow(const TRct<int>& r, bool takeFocus);
void ZoomToRect(const TRct<int>& r);
void MoveCursorToViewCentre();

// The view window becomes the film box with a twentieth's margin, after saving the previous view;
// neither rescaled nor redrawn.
void ZoomToFilmBox();
void ViewFilmBox();
void ViewFilmBoxNow();
// Fits the visible data (unless printing or drawing off-screen) and adds a twentieth each side.
void DoViewAll();

// The window zoom: the View Window command (first corner still to pick) and the one the left
// mouse button starts with the cursor as its first corner.
void StartViewWindowCommand();
void StartMouseViewWindow();
// The command's input handler (installed through the command host).
int ViewWindowInput(const tagVIEWINPUT& input);

// The Zoom In, Zoom Out and Pan commands: each click (or typed point) zooms in by half, out to
// double, or centres the view there, until Escape ends the command.
void StartZoomInCommand();
void StartZoomOutCommand();
void StartPanCommand();
int ClickViewInput(const tagVIEWINPUT& input);
// The running one: 1 Zoom In, 2 Zoom Out, 3 Pan, 0 none.
int RunningClickViewCommand();
// The corners picked so far (0 or 1) while it runs.
int ViewWindowCorners();
