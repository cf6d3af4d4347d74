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

private:
    void MakePicture(const CRect* area);

    std::unique_ptr<CQImageDrawPort> m_port;
    PaintHandler m_paint;
    std::function<void(CDrawingWidget&)> m_firstPaint;
    ViewWindowId m_id = 0;
    bool m_dirty = true;
    bool m_painting = false;
    bool m_shown = false;
};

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
