/*
 * Runs two dialogs in which the user ticks markers on a drawing. The preview widget holds no
 * geometry: it paints and reports clicks through the two functions its window gave it. The window
 * lays the model out to the preview's pixel size, draws what the model returns, and passes clicks
 * back to it. A click the model acts on causes a repaint. OK hands the window's geometry to the
 * model's Accept, the same four numbers that Place applies when a dialog opens.
 */
#include "commands/edit/ui/ShapePointWindows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <functional>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "commands/edit/ShapePointDialogs.h"

namespace {

// Side of a marker in pixels. It is odd, so kBox / 2 = 7 leaves as many pixels on either side of
// the centre; the corner model gets it as well, for its layout.
constexpr int kBox = 15;

tagPIXELRECT RectOf(const QWidget& w) { return tagPIXELRECT{0, 0, w.width(), w.height()}; }

// Hands the OK button back through ok so the caller can enable or disable it. The connections to
// QDialog::accept and reject dispatch virtually, so a window's own accept runs. The returned row
// has no parent until the caller adds it to a layout.
QHBoxLayout* OkCancel(QDialog* dialog, QPushButton*& ok)
{
    auto* row = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    ok->setDefault(true);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addStretch();
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

// Without a stored place the dialog keeps Qt's default. The size is raised to the dialog's
// minimum, so the callers set that minimum first.
void Place(QDialog& d, const std::optional<std::array<int, 4>>& place)
{
    if (!place)
        return;
    const auto& r = *place;
    d.setGeometry(r[0], r[1], std::max(r[2], d.minimumWidth()), std::max(r[3], d.minimumHeight()));
}

// Draws a box centred on the given pixel: at (100, 50) its corner is (93, 43) and the tick runs
// (96, 50), (99, 54), (105, 46). Saving and restoring keeps the caller's thick pen and its brush
// unchanged.
void Box(QPainter& p, const TPt<int>& at, bool checked)
{
    const QRect r(at.x - kBox / 2, at.y - kBox / 2, kBox, kBox);
    p.save();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    if (checked) {
        p.drawLine(r.topLeft() + QPoint(3, 7), r.topLeft() + QPoint(6, 11));
        p.drawLine(r.topLeft() + QPoint(6, 11), r.topLeft() + QPoint(12, 3));
    }
    p.restore();
}

}  // namespace

CShapePointPreview::CShapePointPreview(std::function<void(QPainter&)> paint, std::function<void(const QPoint&)> click,
                                       QWidget* parent)
    : QWidget(parent), m_paint(std::move(paint)), m_click(std::move(click))
{
    setMinimumSize(320, 220);
}

void CShapePointPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    m_paint(painter);
}

void CShapePointPreview::mousePressEvent(QMouseEvent* event) { m_click(event->position().toPoint()); }

// ---- reference points ------------------------------------------------------------------------------

CReferencePtWindow::CReferencePtWindow(CReferencePtModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Select Reference Points"));
    auto* box = new QVBoxLayout(this);
    m_preview = new CShapePointPreview([this](QPainter& p) { Paint(p); }, [this](const QPoint& q) { ClickAt(q); }, this);
    box->addWidget(m_preview, 1);
    m_text = new QLabel(this);
    box->addWidget(m_text);
    box->addLayout(OkCancel(this, m_ok));
    m_model.Layout(RectOf(*m_preview));
    setMinimumSize(sizeHint());
    Place(*this, m_model.place);
    // Needs the label, the preview and m_ok, which OkCancel filled in above.
    Refresh();
}

void CReferencePtWindow::Refresh()
{
    m_text->setText(QString::fromStdString(m_model.Instruction()));
    m_ok->setEnabled(m_model.OkEnabled());
    m_preview->update();
}

void CReferencePtWindow::Paint(QPainter& p)
{
    // Laid out on each paint because the preview grows and shrinks with the window. When the model
    // can't lay out, the preview stays white.
    if (!m_model.Layout(RectOf(*m_preview)))
        return;
    p.setPen(QPen(Qt::black, 3));
    const double s = m_model.Scale();
    for (const CPolygon& pad : m_model.Pads())
        for (const tagPOLYEDGE& e : pad.GetEdges()) {
            const TPt<int> a = m_model.ToPixel(e.start), b = m_model.ToPixel(e.end);
            if (!e.arc) {
                p.drawLine(a.x, a.y, b.x, b.y);
                continue;
            }
            const TPt<int> c = m_model.ToPixel(e.centre);
            // Taken from the unrounded model coordinates and then scaled, so rounding the ends to
            // pixels doesn't alter the radius.
            const double r = std::hypot(static_cast<double>(e.start.x) - e.centre.x, static_cast<double>(e.start.y) - e.centre.y) * s;
            // Pixel y grows downward while Qt measures angles counterclockwise from three o'clock,
            // hence the negated y. With the centre at (100, 100), start (150, 100) and end (100,
            // 50), from is 0 and to is 90. Counterclockwise the span stays 90; clockwise it
            // becomes 90 - 360 = -270, the long way round.
            const double from = std::atan2(-(a.y - c.y), a.x - c.x) * 180.0 / 3.14159265358979;
            double to = std::atan2(-(b.y - c.y), b.x - c.x) * 180.0 / 3.14159265358979;
            double span = to - from;
            if (e.cw && span > 0)
                span -= 360;
            if (!e.cw && span <= 0)
                span += 360;
            const QRectF rr(c.x - r, c.y - r, 2 * r, 2 * r);
            // drawArc counts in sixteenths of a degree, so 90 degrees is passed as 1440.
            p.drawArc(rr, static_cast<int>(std::lround(from * 16)), static_cast<int>(std::lround(span * 16)));
        }
    // Drawn after the outlines so the boxes lie on top of them.
    for (const CReferencePtModel::Marker& m : m_model.Markers())
        Box(p, m.pixel, m.checked);
}

void CReferencePtWindow::ClickAt(const QPoint& q)
{
    // Brings the marker pixels in line with the preview's current size before the click is matched
    // against them.
    m_model.Layout(RectOf(*m_preview));
    if (m_model.Click(TPt<int>(q.x(), q.y())))
        Refresh();
}

void CReferencePtWindow::accept()
{
    const QRect g = geometry();
    // The dialog stays open when the model refuses.
    if (m_model.Accept({g.x(), g.y(), g.width(), g.height()}))
        QDialog::accept();
}

// ---- custom corners --------------------------------------------------------------------------------

CCustomCornerWindow::CCustomCornerWindow(CCustomCornerModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Custom Corner Rounding"));
    auto* box = new QVBoxLayout(this);
    m_preview = new CShapePointPreview([this](QPainter& p) { Paint(p); }, [this](const QPoint& q) { ClickAt(q); }, this);
    box->addWidget(m_preview, 1);
    QPushButton* ok = nullptr;
    box->addLayout(OkCancel(this, ok));
    m_model.Layout(RectOf(*m_preview), kBox, kBox);
    setMinimumSize(sizeHint());
    Place(*this, m_model.place);
}

void CCustomCornerWindow::Paint(QPainter& p)
{
    m_model.Layout(RectOf(*m_preview), kBox, kBox);
    p.setPen(QPen(Qt::black, 3));
    const std::vector<TPt<int>>& c = m_model.Corners();
    const tagPIXELRECT& r = m_model.Sketch();
    if (m_model.Kind() == 3 && c.size() == 2) {
        // The straight sides take two thirds of the width and a half ellipse closes the right end.
        // With left 0 and width 90, x is 60 and the arc's rectangle spans 30 to 90, so the curve
        // touches the sketch's right edge. It sweeps from the bottom through the right to the top.
        const int x = r.left + r.Width() * 2 / 3;
        p.drawLine(x, r.top, r.left, r.top);
        p.drawLine(r.left, r.top, r.left, r.bottom);
        p.drawLine(r.left, r.bottom, x, r.bottom);
        p.drawArc(QRect(x - r.Width() / 3, r.top, 2 * (r.Width() / 3), r.Height()), -90 * 16, 180 * 16);
    } else if (!c.empty()) {
        for (size_t i = 0; i < c.size(); ++i) {
            const TPt<int>& a = c[i];
            // The modulo joins the last corner to the first and closes the outline.
            const TPt<int>& b = c[(i + 1) % c.size()];
            if (m_model.Kind() == 18 && i == 3) {
                // This edge is a half circle instead of a line. The horizontal distance of the two
                // corners is its diameter, its centre lies at a's height, and the negative sweep
                // makes it bulge downward.
                const int w = std::abs(a.x - b.x);
                p.drawArc(QRect(std::min(a.x, b.x), a.y - w / 2, w, w), 0, -180 * 16);
                continue;
            }
            p.drawLine(a.x, a.y, b.x, b.y);
        }
    }
    // Corner i is read straight from the list, so CornerCount must not exceed the size of Corners.
    for (int i = 0; i < m_model.CornerCount(); ++i)
        Box(p, c[static_cast<size_t>(i)], m_model.Checked(i));
}

void CCustomCornerWindow::ClickAt(const QPoint& q)
{
    // Works on the layout left by the constructor or the last paint.
    if (m_model.Click(TPt<int>(q.x(), q.y())))
        m_preview->update();
}

void CCustomCornerWindow::accept()
{
    const QRect g = geometry();
    // Kept for the caller to read after the dialog has closed; it stays 0 when the dialog is
    // cancelled.
    m_stored = m_model.Accept({g.x(), g.y(), g.width(), g.height()});
    QDialog::accept();
}
