// The drawing window on the screen: a widget that holds the view's picture in a QImage drawing
// port of its own size, repaints it through the program's paint handler when the picture is out of
// date, and shows it. CQtViewHost answers the drawing code's questions about these widgets (the
// view host), handing out a window id per widget.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "view/ViewHost.h"
#include "view/ui/QImageDrawPort.h"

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
    ViewWindowId Id() const { return m_id; }
    void SetId(ViewWindowId id) { m_id = id; }

    CQImageDrawPort& Port();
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
    void Send(int message, int key, unsigned modifiers, int x, int y);

    std::unique_ptr<CQImageDrawPort> m_port;
    PaintHandler m_paint;
    InputHandler m_input;
    WheelHandler m_wheel;
    std::function<void(CDrawingWidget&)> m_firstPaint;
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
    void Focus(ViewWindowId window) override;
    bool HasFocus(ViewWindowId window) override;
    void Beep() override;

private:
    std::map<ViewWindowId, CDrawingWidget*> m_widgets;
    ViewWindowId m_next = 1;
};
