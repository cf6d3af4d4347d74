// The drawing window's own input handling while no interactive command runs: the XOR cross-hair
// with its coordinate read-out, grid snap of the pointer, automatic panning near the edges, the
// view commands of the mouse buttons and the keys handed to the hot keys. What the view needs of
// the shell above it (hot keys, the interactive-command slot, the prompt's macro recording, rubber
// bands, the context menu, the XY read-out) goes through IViewCommandHost. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "core/ScreenTypes.h"
#include "core/TPt.h"
#include "view/ViewHost.h"

class CDrawPort;

// Messages of the drawing window the view reads.
enum : int {
    kViewKeyDown = 256,
    kViewKeyUp = 257,
    kViewChar = 258,
    kViewMouseMove = 512,
    kViewLButtonDown = 513,
    kViewLButtonUp = 514,
    kViewRButtonDown = 516,
    kViewRButtonUp = 517,
    kViewMButtonDown = 519,
    kViewTypedPoint = 1084,
};
constexpr unsigned kViewModCtrl = 0x2;
// The word parameter of a move that the idle processing sends (no real pointer move).
constexpr int kViewIdleMove = -2;

// Milliseconds of the steady clock the messages' times are taken from.
long long ViewClockMs();

// One message: key (virtual-key code or character), modifiers, pixel position, the time it was
// sent (milliseconds of a steady clock) and the idle-move mark.
struct tagVIEWINPUT {
    int message = 0;
    int key = 0;
    unsigned modifiers = 0;
    int x = 0, y = 0;
    long long timeMs = 0;
    bool idleMove = false;
    // Another move of this window waits in the queue (moves are dropped while Ctrl is held then).
    bool moveQueued = false;
};
using ViewInputProc = int (*)(const tagVIEWINPUT& input);

class IViewCommandHost {
public:
    virtual ~IViewCommandHost();
    // A key or character of the drawing window, for the hot keys.
    virtual int HandleKey(int message, int key, unsigned modifiers) = 0;
    // No interactive command runs, no macro runs (or it waits for input), a design is ready.
    virtual bool CanRunMouseCommand() = 0;
    // The command name of mouse button 0 left, 1 middle, 2 right.
    virtual std::string MouseButtonCommand(int button) = 0;
    virtual void ShowContextMenu(CPoint at) = 0;
    // The XY read-out of the cursor position ("" clears it).
    virtual void ShowCursorPosition(std::string_view text) = 0;
    // The rubber bands of the running command follow the point (XOR, on the window's port).
    virtual void FollowRubberBands(CDrawPort& port, CPoint at) = 0;
    // The rubber box of a window, from a corner (database units) to the cursor; and its removal.
    virtual void BeginRubberBox(TPt<int> corner) = 0;
    virtual void EndRubberBox() = 0;
    // Makes the view's running command (ViewCommandInput, ViewCommandEnded) the interactive
    // command; EndCommand ends it (its end step runs), RestoreInput puts the default input back.
    virtual void BeginCommand() = 0;
    virtual void EndCommand() = 0;
    virtual void RestoreInput() = 0;
    // Writes a macro line while recording.
    virtual void RecordMacro(std::string_view keyword, std::string_view arguments) = 0;
    // The view is about to change (a zoom, a pan, a scroll, another window): what the rubber bands
    // drew in it goes while its pixels still mean what they did.
    virtual void ViewChanging() = 0;
    // After a change of scale: the rubber bands take the new view's pixels; the cross-probe link
    // wants the view window.
    virtual void ViewChanged() = 0;
};

// Answers "nothing": no keys taken, no mouse commands, nothing shown.
class CNullViewCommandHost : public IViewCommandHost {
public:
    int HandleKey(int, int, unsigned) override { return 0; }
    bool CanRunMouseCommand() override { return false; }
    std::string MouseButtonCommand(int) override { return "None"; }
    void ShowContextMenu(CPoint) override {}
    void ShowCursorPosition(std::string_view) override {}
    void FollowRubberBands(CDrawPort&, CPoint) override {}
    void BeginRubberBox(TPt<int>) override {}
    void EndRubberBox() override {}
    void BeginCommand() override {}
    void EndCommand() override {}
    void RestoreInput() override {}
    void RecordMacro(std::string_view, std::string_view) override {}
    void ViewChanging() override {}
    void ViewChanged() override {}
};

// Null uninstalls.
void SetViewCommandHost(IViewCommandHost* host);
IViewCommandHost& ViewCommandHost();

// The default handler of the drawing window; 0 for every message.
int DrawingWndProc(const tagVIEWINPUT& input);
// The cross-hair, pick box and coordinate text at the stored cursor position with the port's
// current raster operation: drawn twice in XOR it is gone.
void DrawCrossHair(CDrawPort& port);
// Erases the cross-hair when it is drawn (XOR on the current window) and marks it not drawn.
void EraseCrossHair();
// The window's picture is drawn afresh: a cross-hair drawn into the picture is gone with it, one on
// the host's overlay stays.
void PictureRepainted(ViewWindowId window);
// Characters of the two digit fonts (0-9 . - ( )), 5 (small: 4) pixels a character, each glyph
// XOR-ed onto the port in its pen colour.
void DrawBitmapText(CDrawPort& port, int x, int y, std::string_view text, bool small);
// The view command a mouse button's command name runs (case ignored); false for "None" and for
// names that are no view command.
bool RunMouseViewCommand(std::string_view name);
// The view's interactive command: proc takes the drawing window's input, end is its end step.
void SetRunningViewCommand(ViewInputProc proc, void (*end)());
// The running command's input (the default handler's when none runs), and its end: the end step
// runs once and the command is forgotten.
int ViewCommandInput(const tagVIEWINPUT& input);
void ViewCommandEnded();
// The last cross-hair position in pixels ({-1, -1} before the first move).
CPoint CursorPosition();
void SetCursorPosition(CPoint p);
// The cursor position in database units, snapped to the grid (the client's centre before the
// first move).
TPt<int> CursorWorldPoint();
