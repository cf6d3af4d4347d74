// What the drawing code asks of the window it draws into: its drawing surface, its client size,
// repainting, the pointer, the keyboard focus and the beep. The toolkit's widget answers for the
// program; tests and headless runs use CHeadlessViewHost. Windows are named by small positive
// numbers (0 = none) that the host hands out.
#pragma once

#include <map>
#include <memory>

#include "core/ScreenTypes.h"
#include "core/Viewport.h"

using ViewWindowId = int;

// A scroll bar's state, all in database units.
struct tagSCROLLBARSTATE {
    int minimum = 0, maximum = 0;
    unsigned page = 0;
    int position = 0;
    int track = 0;
    bool operator==(const tagSCROLLBARSTATE&) const = default;
};

class IViewHost {
public:
    virtual ~IViewHost();
    // The surface that draws onto the window; null when it has none.
    virtual CDrawPort* WindowPort(ViewWindowId window) = 0;
    // The client rectangle in pixels (all zeros for an unknown window).
    virtual CRect ClientRect(ViewWindowId window) = 0;
    // Paints the window (area null: all of it) at once through the program's paint handler.
    virtual void Repaint(ViewWindowId window, const CRect* area) = 0;
    // Moves the pointer; false where the platform cannot (Wayland, offscreen).
    virtual bool WarpPointer(ViewWindowId window, CPoint p) = 0;
    virtual void Focus(ViewWindowId window) = 0;
    virtual bool HasFocus(ViewWindowId window) = 0;
    virtual void Beep() = 0;
    // Gives a bar (0 horizontal, 1 vertical) its range, page and position.
    virtual void SetScrollBar(ViewWindowId, int, const tagSCROLLBARSTATE&) {}
    // Where the XOR feedback (cross-hair, rubber bands) is drawn: a layer of its own that the host
    // shows combined with the picture, so that repainting the picture leaves it in place; without
    // one, the picture itself.
    virtual CDrawPort* OverlayPort(ViewWindowId window) { return WindowPort(window); }
    virtual bool HasOverlay(ViewWindowId) { return false; }
    // A client point of the window in screen pixels (where a pop-up menu opens); a host without a
    // screen answers the point itself.
    virtual CPoint ClientToScreen(ViewWindowId, CPoint p) { return p; }
};

// A host without a window: no surfaces, zero client areas, nothing happens.
class CNullViewHost : public IViewHost {
public:
    CDrawPort* WindowPort(ViewWindowId) override { return nullptr; }
    CRect ClientRect(ViewWindowId) override { return CRect(); }
    void Repaint(ViewWindowId, const CRect*) override {}
    bool WarpPointer(ViewWindowId, CPoint) override { return false; }
    void Focus(ViewWindowId) override {}
    bool HasFocus(ViewWindowId) override { return false; }
    void Beep() override {}
};

// Null uninstalls.
void SetViewHost(IViewHost* host);
IViewHost& ViewHost();
// The overlay of the current drawing window, where commands XOR their feedback; null without one.
CDrawPort* CurrentOverlayPort();

// Windows held in memory: each a surface made by a factory (the recording port in tests, an image
// in batch runs), painted by a callback; beeps and pointer moves are counted.
class CHeadlessViewHost : public IViewHost {
public:
    using PortFactory = std::unique_ptr<CDrawPort> (*)(int width, int height);
    using PaintHandler = void (*)(ViewWindowId window, CDrawPort& port, const CRect* area);

    explicit CHeadlessViewHost(PortFactory factory) : m_factory(factory) {}

    // A new window of that client size; its id.
    ViewWindowId AddWindow(int width, int height);
    void RemoveWindow(ViewWindowId window);
    void SetPaintHandler(PaintHandler handler) { m_paint = handler; }
    // Warping succeeds only when allowed (a desktop that lets programs move the pointer).
    void AllowWarp(bool on) { m_warpAllowed = on; }

    CDrawPort* WindowPort(ViewWindowId window) override;
    CRect ClientRect(ViewWindowId window) override;
    void Repaint(ViewWindowId window, const CRect* area) override;
    bool WarpPointer(ViewWindowId window, CPoint p) override;
    void Focus(ViewWindowId window) override { m_focus = window; }
    bool HasFocus(ViewWindowId window) override { return window != 0 && m_focus == window; }
    void Beep() override { ++beeps; }
    void SetScrollBar(ViewWindowId window, int which, const tagSCROLLBARSTATE& state) override;
    // The state a window's bar was last given.
    tagSCROLLBARSTATE ScrollBar(ViewWindowId window, int which) const;

    int beeps = 0;
    int repaints = 0;
    int warps = 0;
    CPoint lastWarp;

private:
    PortFactory m_factory;
    PaintHandler m_paint = nullptr;
    std::map<ViewWindowId, std::unique_ptr<CDrawPort>> m_windows;
    std::map<std::pair<ViewWindowId, int>, tagSCROLLBARSTATE> m_bars;
    ViewWindowId m_next = 1;
    ViewWindowId m_focus = 0;
    bool m_warpAllowed = false;
};
