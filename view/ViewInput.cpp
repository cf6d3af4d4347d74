/*
 * Routes the drawing window's messages: moves go to the cross-hair, keys to the command host,
 * button presses to view commands or the context menu. ViewCommandInput diverts the same input to
 * a running command's procedure until ViewCommandEnded forgets it. The cursor position, the last
 * pan and the running command live in the session's input record, which Input returns. The
 * cross-hair is drawn in XOR, so its Drawn flag must match what is on the surface, and the stored
 * cursor may move only after the old cross-hair is erased.
 */
#include "view/ViewInput.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "appsvc/ViewCoords.h"
#include "core/AsciiText.h"
#include "core/Port.h"
#include "view/ViewSession.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

constinit TPort<IViewCommandHost, CNullViewCommandHost> commandHostPort;

// Shortest time between two automatic pans; without it the moves that arrive near an edge would
// pan the view again and again.
constexpr long long kAutoPanIntervalMs = 300;
constexpr int kAutoPanMargin = 10;
constexpr COLORREF kInputWhite = 0xFFFFFF;

tagVIEWINPUTSTATE& Input() { return ViewSession().input; }

// Glyph rows, leftmost pixel in the highest of the cell's bits (4 wide in 7 rows; 3 wide in 5).
struct tagGLYPH {
    char c;
    // The small glyphs fill the first five rows and leave the other two zero. DrawBitmapText reads
    // only as many rows as its font is high.
    std::array<std::uint8_t, 7> rows;
};
constexpr tagGLYPH kLargeGlyphs[] = {
    {'0', {0x6, 0x9, 0x9, 0x9, 0x9, 0x9, 0x6}}, {'1', {0x2, 0x6, 0x2, 0x2, 0x2, 0x2, 0x7}},
    {'2', {0x6, 0x9, 0x1, 0x2, 0x4, 0x8, 0xF}}, {'3', {0xE, 0x1, 0x1, 0x6, 0x1, 0x1, 0xE}},
    {'4', {0x2, 0x6, 0xA, 0xF, 0x2, 0x2, 0x2}}, {'5', {0xF, 0x8, 0xE, 0x1, 0x1, 0x9, 0x6}},
    {'6', {0x6, 0x8, 0x8, 0xE, 0x9, 0x9, 0x6}}, {'7', {0xF, 0x1, 0x2, 0x2, 0x4, 0x4, 0x4}},
    {'8', {0x6, 0x9, 0x9, 0x6, 0x9, 0x9, 0x6}}, {'9', {0x6, 0x9, 0x9, 0x7, 0x1, 0x1, 0x6}},
    {'.', {0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x4}}, {'-', {0x0, 0x0, 0x0, 0xF, 0x0, 0x0, 0x0}},
    {'(', {0x2, 0x4, 0x4, 0x4, 0x4, 0x4, 0x2}}, {')', {0x4, 0x2, 0x2, 0x2, 0x2, 0x2, 0x4}},
};
constexpr tagGLYPH kSmallGlyphs[] = {
    {'0', {0x7, 0x5, 0x5, 0x5, 0x7}}, {'1', {0x2, 0x6, 0x2, 0x2, 0x7}}, {'2', {0x7, 0x1, 0x7, 0x4, 0x7}},
    {'3', {0x7, 0x1, 0x7, 0x1, 0x7}}, {'4', {0x5, 0x5, 0x7, 0x1, 0x1}}, {'5', {0x7, 0x4, 0x7, 0x1, 0x7}},
    {'6', {0x7, 0x4, 0x7, 0x5, 0x7}}, {'7', {0x7, 0x1, 0x1, 0x2, 0x2}}, {'8', {0x7, 0x5, 0x7, 0x5, 0x7}},
    {'9', {0x7, 0x5, 0x7, 0x1, 0x7}}, {'.', {0x0, 0x0, 0x0, 0x0, 0x2}}, {'-', {0x0, 0x0, 0x7, 0x0, 0x0}},
    {'(', {0x1, 0x2, 0x2, 0x2, 0x1}}, {')', {0x4, 0x2, 0x2, 0x2, 0x4}},
};

// Null for a character without a glyph, which DrawBitmapText turns into a blank cell.
template <size_t N>
const tagGLYPH* FindGlyph(const tagGLYPH (&glyphs)[N], char c)
{
    for (const tagGLYPH& g : glyphs)
        if (g.c == c)
            return &g;
    return nullptr;
}

// The port's pen, brush and raster operation for the XOR drawing, put back on destruction.
class CXorPen {
public:
    // Pen and brush are read before they are replaced. XOR with white flips every colour bit, so
    // 0x204060 becomes 0xDFBF9F and a second pass gives 0x204060 back. The hollow brush keeps the
    // inside of the pick box untouched.
    explicit CXorPen(CDrawPort& port) : m_port(port), m_pen(port.GetPen()), m_brush(port.GetBrush())
    {
        m_rop = port.SetRop(RopXorPen);
        port.SetPen(DrawPen{kInputWhite, 1, false});
        port.SetBrush(DrawBrush{0, BrushHollow, HatchCross});
    }
    ~CXorPen()
    {
        m_port.SetRop(m_rop);
        m_port.SetPen(m_pen);
        m_port.SetBrush(m_brush);
    }
    // A copy would put the port's old settings back a second time, possibly over newer ones.
    CXorPen(const CXorPen&) = delete;
    CXorPen& operator=(const CXorPen&) = delete;

private:
    CDrawPort& m_port;
    DrawPen m_pen;
    DrawBrush m_brush;
    int m_rop;
};

// The cross-hair and the rubber bands go onto the overlay where the host has one.
CDrawPort* CurrentWindowPort()
{
    const ViewWindowId w = CurrentViewWindow();
    return w ? ViewHost().OverlayPort(w) : nullptr;
}

// Goes to database units with snapping on and back again, so the result is the pixel of the
// snapped point, not the pixel passed in.
CPoint SnappedPixel(int x, int y)
{
    const TPt<int> world = PixelToWorld(x, y, true);
    return WorldToPixel(world);
}

std::string CoordinatePair(const TPt<int>& p)
{
    const tagDESIGNENV& d = GetDesignEnv();
    // Added in 64 bits and then clamped, because a coordinate near the int limit plus the design
    // offset can leave the int range: 2147483647 + 100 is shown as 2147483647.
    const long long x = static_cast<long long>(p.x) + d.DesignOffset[0];
    const long long y = static_cast<long long>(p.y) + d.DesignOffset[1];
    auto clampInt = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    return " " + FormatCoord(clampInt(x)) + " : " + FormatCoord(clampInt(y));
}

// Recentres the view when the cursor comes within a margin of the client's edge, unless a pan
// happened less than 300 ms before this message's time.
void AutoPan(const tagVIEWINPUT& input, CPoint at)
{
    tagVIEWINPUTSTATE& s = Input();
    const tagDESIGNENV& d = GetDesignEnv();
    if (!d.AutoPan || (s.panned && input.timeMs - s.lastPanMs < kAutoPanIntervalMs))
        return;
    const tagVIEWSTATE& v = ViewStateRecord();
    int mx = kAutoPanMargin, my = kAutoPanMargin;
    // With snapping on, the cursor jumps by whole grid steps and could step over a 10 pixel band.
    // A grid of 25 pixels therefore gives a margin of 26.
    if (d.Grid.GridSnap) {
        mx = std::max(kAutoPanMargin, DbLengthToPixels(d.Grid.GridX) + 1);
        my = std::max(kAutoPanMargin, DbLengthToPixels(d.Grid.GridY) + 1);
    }
    const CRect& c = v.client;
    const bool xInside = at.x > c.left + mx && at.x < c.right - mx;
    const bool yInside = at.y > c.top + my && at.y < c.bottom - my;
    if (xInside && yInside)
        return;
    const int cx = c.left + (c.right - c.left) / 2, cy = c.top + (c.bottom - c.top) / 2;
    // Moves along one axis at a time, and x wins in a corner. In a client of 800 by 600 a cursor
    // at (795, 200) is outside in x, so the target is (795, 300): the view moves sideways and
    // keeps its vertical centre.
    const CPoint target = xInside ? CPoint(cx, at.y) : CPoint(at.x, cy);
    const TPt<int> world = PixelToWorld(target.x, target.y, true);
    s.panned = true;
    s.lastPanMs = input.timeMs;
    CenterViewAt(world.x, world.y);
}

// Snaps the pointer, moves the cross-hair and rubber bands there, updates the read-out and pans if
// needed. While printing or drawing offscreen it leaves everything alone.
int MouseMove(const tagVIEWINPUT& input)
{
    const tagPRINTSTATE& p = PrintState();
    if (p.printing || p.offscreen)
        return 0;
    if ((input.modifiers & kViewModCtrl) && !input.idleMove && input.moveQueued)
        return 0;
    IViewCommandHost& host = ViewCommandHost();
    tagDESIGNENV& d = GetDesignEnv();
    if (!d.DesignLoaded) {
        host.ShowCursorPosition("");
        return 0;
    }
    tagVIEWINPUTSTATE& s = Input();
    const CPoint snapped = SnappedPixel(input.x, input.y);
    // A move that snaps to the same pixel needs no work. The Drawn test matters: after a repaint
    // has removed the cross-hair, the same position must still draw it again.
    if (d.CrossHair.Drawn && snapped == s.cursor)
        return 0;
    const ViewWindowId window = CurrentViewWindow();
    if (window && !ViewHost().HasFocus(window))
        ViewHost().Focus(window);
    // Where the platform cannot move the pointer the cross-hair and read-out follow the snapped
    // point all the same.
    if (window && snapped != CPoint(input.x, input.y) && ViewHost().HasFocus(window))
        ViewHost().WarpPointer(window, snapped);
    if (CDrawPort* port = CurrentWindowPort()) {
        CXorPen xorPen(*port);
        // The erasing pass must come before the cursor and snapWhenDrawn change, because
        // DrawCrossHair reads both and has to repeat exactly what it drew before.
        if (d.CrossHair.Drawn)
            DrawCrossHair(*port);
        host.FollowRubberBands(*port, snapped);
        s.cursor = snapped;
        s.snapWhenDrawn = d.Grid.GridSnap != 0;
        DrawCrossHair(*port);
        d.CrossHair.Drawn = true;
    } else {
        s.cursor = snapped;
        s.snapWhenDrawn = d.Grid.GridSnap != 0;
    }
    host.ShowCursorPosition(CoordinatePair(PixelToWorld(s.cursor.x, s.cursor.y, true)));
    AutoPan(input, s.cursor);
    return 0;
}

// Does nothing unless the host allows a mouse command now. A name that is no view command is
// ignored, since the result of RunMouseViewCommand is dropped.
void RunButton(int button)
{
    IViewCommandHost& host = ViewCommandHost();
    if (!host.CanRunMouseCommand())
        return;
    RunMouseViewCommand(host.MouseButtonCommand(button));
}

}  // namespace

IViewCommandHost::~IViewCommandHost() = default;

long long ViewClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetViewCommandHost(IViewCommandHost* host) { commandHostPort.Install(host); }

IViewCommandHost& ViewCommandHost() { return commandHostPort.Get(); }

int DrawingWndProc(const tagVIEWINPUT& input)
{
    switch (input.message) {
    case kViewMouseMove:
        return MouseMove(input);
    case kViewKeyDown:
    case kViewChar:
        ViewCommandHost().HandleKey(input.message, input.key, input.modifiers);
        return 0;
    case kViewLButtonDown:
    // A typed point acts like a press of the left button here.
    case kViewTypedPoint:
        RunButton(0);
        return 0;
    case kViewMButtonDown:
        RunButton(1);
        return 0;
    case kViewRButtonDown:
        if (GetDesignEnv().ContextMenuDisabled)
            RunButton(2);
        else
            ViewCommandHost().ShowContextMenu(CPoint(input.x, input.y));
        return 0;
    // Button releases and unknown messages end here without effect.
    default:
        return 0;
    }
}

// Reads its sizes, the pick box and the coordinate option afresh at each call. If one of them
// changes while the cross-hair is shown, the second XOR pass no longer matches the first, so call
// EraseCrossHair before changing them.
void DrawCrossHair(CDrawPort& port)
{
    const tagVIEWINPUTSTATE& s = Input();
    const tagDESIGNENV& d = GetDesignEnv();
    const CPoint at = s.cursor;
    const int hw = d.CrossHair.xSize, hh = d.CrossHair.ySize;
    // The horizontal size alone picks the form: above 0 gives a cross of fixed half-lengths,
    // otherwise the lines span the whole client area.
    if (hw > 0) {
        port.Line(CPoint(at.x - hw, at.y), CPoint(at.x + hw, at.y));
        port.Line(CPoint(at.x, at.y - hh), CPoint(at.x, at.y + hh));
    } else {
        const CRect& c = ViewStateRecord().client;
        port.Line(CPoint(c.left, at.y), CPoint(c.right, at.y));
        port.Line(CPoint(at.x, c.top), CPoint(at.x, c.bottom));
    }
    const CEnvironment& env = GetEnvironment();
    if (env.PickBoxShown) {
        const int p = env.PickBoxSize;
        port.Rectangle(CRect(at.x - p, at.y - p, at.x + p, at.y + p));
    }
    if (env.ShowCoordinates) {
        // Uses the snap setting stored when the cross-hair was drawn, not the current one, so that
        // toggling the grid snap in between still erases the same digits.
        const TPt<int> world = PixelToWorld(at.x, at.y, s.snapWhenDrawn);
        const long long x = static_cast<long long>(world.x) + d.DesignOffset[0];
        const long long y = static_cast<long long>(world.y) + d.DesignOffset[1];
        auto clampInt = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
        DrawBitmapText(port, at.x + 8, at.y - 9, FormatCoord(clampInt(x)), false);
        DrawBitmapText(port, at.x + 8, at.y + 2, FormatCoord(clampInt(y)), false);
    }
}

void PictureRepainted(ViewWindowId window)
{
    if (!window || !ViewHost().HasOverlay(window))
        GetDesignEnv().CrossHair.Drawn = false;
}

void EraseCrossHair()
{
    tagDESIGNENV& d = GetDesignEnv();
    if (!d.CrossHair.Drawn)
        return;
    if (CDrawPort* port = CurrentWindowPort()) {
        CXorPen xorPen(*port);
        DrawCrossHair(*port);
    }
    // Cleared even when there is no surface to erase on, so the next move starts with a fresh
    // cross-hair.
    d.CrossHair.Drawn = false;
}

// Sets the XOR operation itself and restores the old one, so it works inside and outside a
// CXorPen.
void DrawBitmapText(CDrawPort& port, int x, int y, std::string_view text, bool small)
{
    const int advance = small ? 4 : 5, width = small ? 3 : 4, height = small ? 5 : 7;
    const int rop = port.SetRop(RopXorPen);
    for (char c : text) {
        const tagGLYPH* g = small ? FindGlyph(kSmallGlyphs, c) : FindGlyph(kLargeGlyphs, c);
        if (g) {
            for (int row = 0; row < height; ++row) {
                const unsigned bits = g->rows[static_cast<size_t>(row)];
                int col = 0;
                // Draws each run of set bits as one line. In the large font a row of 0x9 (1001)
                // gives two lines, from x to x + 1 and from x + 3 to x + 4; 0xF gives one from x
                // to x + 4.
                while (col < width) {
                    if (!(bits & (1u << (width - 1 - col)))) {
                        ++col;
                        continue;
                    }
                    const int start = col;
                    while (col < width && (bits & (1u << (width - 1 - col))))
                        ++col;
                    // A line leaves out its last pixel: a run of n pixels ends one past it.
                    port.Line(CPoint(x + start, y + row), CPoint(x + col, y + row));
                }
            }
        }
        // Advances for characters without a glyph too, so the later ones keep their places.
        x += advance;
    }
    port.SetRop(rop);
}

bool RunMouseViewCommand(std::string_view name)
{
    struct tagMOUSEVIEW {
        const char* name;
        void (*run)();
    };
    static constexpr tagMOUSEVIEW kCommands[] = {
        {"ViewWindow", StartMouseViewWindow},
        {"ViewZoomIn", ZoomInAtCursor},
        {"ViewZoomOut", ZoomOutAtCursor},
        {"ViewPan", PanAtCursor},
        {"ViewAll", DoViewAll},
        {"ViewFilmbox", ViewFilmBoxNow},
        {"ViewRedraw", [] { RedrawView(true); }},
        {"ViewPrevious", ViewPrevious},
    };
    for (const tagMOUSEVIEW& c : kCommands) {
        if (SameNoCase(name, c.name)) {
            c.run();
            return true;
        }
    }
    return false;
}

void SetRunningViewCommand(ViewInputProc proc, void (*end)())
{
    Input().commandProc = proc;
    Input().commandEnd = end;
}

int ViewCommandInput(const tagVIEWINPUT& input)
{
    const ViewInputProc proc = Input().commandProc;
    return proc ? proc(input) : DrawingWndProc(input);
}

// The end step is copied and the command cleared before it runs. A new command that the end step
// installs thus survives, and a nested call cannot run the same step twice.
void ViewCommandEnded()
{
    void (*end)() = Input().commandEnd;
    SetRunningViewCommand(nullptr, nullptr);
    if (end)
        end();
}

CPoint CursorPosition() { return Input().cursor; }

// Changes only the stored position. Erase a visible cross-hair first, because EraseCrossHair draws
// at the stored point.
void SetCursorPosition(CPoint p) { Input().cursor = p; }

TPt<int> CursorWorldPoint()
{
    CPoint at = Input().cursor;
    // Both coordinates must be negative to count as "no move yet". A point with one negative
    // coordinate, such as (-3, 40), is used as it is.
    if (at.x < 0 && at.y < 0) {
        const CRect& c = ViewStateRecord().client;
        at = CPoint(c.left + (c.right - c.left) / 2, c.top + (c.bottom - c.top) / 2);
    }
    return PixelToWorld(at.x, at.y, true);
}
