// The drawing window on the screen: a widget that holds the view's picture in a QImage drawing
// port the size of its client area, repaints it through the program's paint handler when the
// picture is out of date, and shows it. Its horizontal and vertical scroll bars sit along the right
// and bottom edges, outside the client area, and work in database units. CQtViewHost answers the
// drawing code's questions about these widgets (the view host), handing out a window id per widget.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "view/ViewHost.h"
#include "view/ui/QImageDrawPort.h"

class QScrollBar;

class CDrawingWidget : public QWidget {
public:
    // Paints the whole picture (area null) or a part of it into the port.
    using PaintHandler = std::function<void(CDrawingWidget& widget, CDrawPort& port, const CRect* area)>;

    explicit CDrawingWidget(QWidget* parent = nullptr);
    ~CDrawingWidget() override;

    void SetPaintHandler(PaintHandler handler) { m_paint = std::move(handler); }
    // The widget's keys and mouse as window messages: message (256 key down, 257 key up, 258
    // character, 512 move, 513/514 left, 515 left double click, 516/517 right, 519/520 middle), the
    // key's virtual-key code or the character, the modifiers (1 Shift, 2 Ctrl, 4 Alt, 0x10/0x20/0x40
    // the left, right and middle button held) and the pixel position.
    using InputHandler =
        std::function<void(CDrawingWidget& widget, int message, int key, unsigned modifiers, int x, int y)>;
    void SetInputHandler(InputHandler handler) { m_input = std::move(handler); }
    // A turn of the wheel (in eighths of a degree, 120 a notch; positive away from the user) at a
    // pixel.
    using WheelHandler = std::function<void(CDrawingWidget& widget, int delta, int x, int y)>;
    void SetWheelHandler(WheelHandler handler) { m_wheel = std::move(handler); }
    // Tells once, after the first picture reached the screen.
    void SetFirstPaintListener(std::function<void(CDrawingWidget&)> listener) { m_firstPaint = std::move(listener); }
    // A request of a scroll bar (0 horizontal, 1 vertical) with the state it was last given: 0 line
    // left or up, 1 line right or down, 2 and 3 a page, 4 the thumb let go at track, 5 the thumb
    // dragged to track, 6 top, 7 bottom, 8 end of scrolling.
    using ScrollHandler =
        std::function<void(CDrawingWidget& widget, int which, const tagSCROLLBARSTATE& bar, int request, int track)>;
    void SetScrollHandler(ScrollHandler handler) { m_scroll = std::move(handler); }
    // Gives a bar its range, page and position; a bar whose range is not wider than its page is
    // disabled (it stays in place, so the client area keeps its size).
    void SetScrollBar(int which, const tagSCROLLBARSTATE& state);
    const tagSCROLLBARSTATE& ScrollBarState(int which) const { return m_barState[which ? 1 : 0]; }
    QScrollBar* ScrollBar(int which) const { return which ? m_vbar : m_hbar; }
    // The drawing area's size: the widget less its scroll bars.
    int ClientWidth() const;
    int ClientHeight() const;
    ViewWindowId Id() const { return m_id; }
    void SetId(ViewWindowId id) { m_id = id; }

    CQImageDrawPort& Port();
    // What is drawn over the picture with XOR (the cross-hair, rubber bands): black where nothing
    // is, shown XOR-ed onto the picture, untouched when the picture is made again. A new size
    // clears it and tells the listener.
    CQImageDrawPort& Overlay();
    void SetOverlayClearedListener(std::function<void(CDrawingWidget&)> listener)
    {
        m_overlayCleared = std::move(listener);
    }
    // The picture as shown: the picture XOR the overlay.
    QImage ShownImage();
    // The picture is made again through the paint handler (area null: all of it) and shown at once.
    void RepaintPicture(const CRect* area);
    // The picture is made again at the next paint.
    void Invalidate();
    bool PictureValid() const { return !m_dirty; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void MakePicture(const CRect* area);
    void LayOutScrollBars();
    void OnScrollAction(int which, int action);
    void Send(int message, int key, unsigned modifiers, int x, int y);

    std::unique_ptr<CQImageDrawPort> m_port;
    std::unique_ptr<CQImageDrawPort> m_overlay;
    bool m_overlayUsed = false;
    std::function<void(CDrawingWidget&)> m_overlayCleared;
    PaintHandler m_paint;
    InputHandler m_input;
    WheelHandler m_wheel;
    ScrollHandler m_scroll;
    std::function<void(CDrawingWidget&)> m_firstPaint;
    QScrollBar* m_hbar = nullptr;
    QScrollBar* m_vbar = nullptr;
    std::array<tagSCROLLBARSTATE, 2> m_barState{};
    ViewWindowId m_id = 0;
    bool m_dirty = true;
    bool m_painting = false;
    bool m_shown = false;
};

// The virtual-key code of a Qt key (letters and digits as their capital character, F1 0x70 ...,
// the keypad's plus and minus apart from the main keyboard's); 0 for a key without one.
int VirtualKeyOf(int qtKey, bool keypad);

// The view host of the program's window: every drawing widget added gets a window id.
class CQtViewHost final : public IViewHost {
public:
    ViewWindowId AddWidget(CDrawingWidget* widget);
    void RemoveWidget(ViewWindowId window);
    CDrawingWidget* Widget(ViewWindowId window) const;

    CDrawPort* WindowPort(ViewWindowId window) override;
    CRect ClientRect(ViewWindowId window) override;
    void Repaint(ViewWindowId window, const CRect* area) override;
    // Only where the platform lets a program move the pointer (X11).
    bool WarpPointer(ViewWindowId window, CPoint p) override;
    CPoint ClientToScreen(ViewWindowId window, CPoint p) override;
    void Focus(ViewWindowId window) override;
    bool HasFocus(ViewWindowId window) override;
    void Beep() override;
    void SetScrollBar(ViewWindowId window, int which, const tagSCROLLBARSTATE& state) override;
    CDrawPort* OverlayPort(ViewWindowId window) override;
    bool HasOverlay(ViewWindowId window) override { return Widget(window) != nullptr; }

private:
    std::map<ViewWindowId, CDrawingWidget*> m_widgets;
    ViewWindowId m_next = 1;
};
