/*
 * Shows the plot sheet with its layer boxes and lets the user place them by mouse and keyboard.
 * The canvas keeps only the cursor position and a clock; selection, drag state and box positions
 * stay in the shared CPlotSpreadModel, which it asks again at each paint. Input goes to the model
 * first, then Changed() repaints and lets the window refresh its layer number. The window records
 * which button closed it, and ShowPlotSpread runs it modally and returns that result.
 */
#include "app/PlotSpreadWindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"

namespace {

// The two corners may come in either order, so the rectangle is normalized before it is shifted,
// drawn and used to centre the number.
QRect SpreadBoxRect(const tagSPREADBOX& box)
{
    return QRect(QPoint(box.left, box.top), QPoint(box.right, box.bottom)).normalized();
}

}  // namespace

CPlotSpreadCanvas::CPlotSpreadCanvas(CPlotSpreadModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    // Moves must arrive with no button held as well: the rubber band and the S key both use the
    // last cursor position.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(340, 220);
    m_clock.start();
}

void CPlotSpreadCanvas::Changed()
{
    update();
    if (selectionChanged)
        selectionChanged();
}

// Qt delivers a resize event before the first paint, so the model already knows the pixel size
// when paintEvent asks for the sheet.
void CPlotSpreadCanvas::resizeEvent(QResizeEvent*) { m_model.FitLayout(width(), height()); }

void CPlotSpreadCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const TRct<int> sheet = m_model.SheetPixels();
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(QRect(QPoint(sheet.x1, sheet.y1), QPoint(sheet.x2, sheet.y2)).normalized());
    for (const tagSPREADBOX& box : m_model.DrawLayout()) {
        QRect r = SpreadBoxRect(box);
        // Style 1 marks the box being dragged. It is shifted by the cursor's distance from the
        // drag start: a start at (100, 80) and a cursor at (130, 75) move it by (30, -5), while
        // the model's own box stays unchanged.
        const bool dragged = box.style == 1;
        // The dragged layer follows the cursor as a rubber band.
        if (dragged)
            r.translate(m_cursor - QPoint(m_model.DragStart().x, m_model.DragStart().y));
        const QColor colour = dragged ? QColor(Qt::white) : QColor(192, 192, 192);
        painter.setPen(QPen(colour, 1, dragged ? Qt::DashLine : Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        // Layers count from 0 in the model and from 1 on the screen.
        painter.drawText(r, Qt::AlignCenter, QString::number(box.layer + 1));
    }
}

void CPlotSpreadCanvas::mousePressEvent(QMouseEvent* event)
{
    m_cursor = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        m_model.CancelDrag();
    } else if (event->button() == Qt::LeftButton) {
        // The model gets the press and the release with their times in milliseconds since the
        // canvas was built, so both must come from the same clock.
        m_model.Button(true, m_cursor.x(), m_cursor.y(), static_cast<uint64_t>(m_clock.elapsed()));
    }
    Changed();
}

void CPlotSpreadCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    m_cursor = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_model.Button(false, m_cursor.x(), m_cursor.y(), static_cast<uint64_t>(m_clock.elapsed()));
    Changed();
}

void CPlotSpreadCanvas::mouseMoveEvent(QMouseEvent* event)
{
    m_cursor = event->position().toPoint();
    // The position is recorded on each move, but a repaint is needed only while a layer is
    // selected, since nothing else drawn depends on the cursor.
    if (m_model.Selected() >= 0)
        update();
}

void CPlotSpreadCanvas::keyPressEvent(QKeyEvent* event)
{
    // Only these three modifiers count; others, such as the keypad flag, must not stop a key from
    // matching.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_L && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        m_model.SelectNextLayer(mods == Qt::NoModifier);
        Changed();
        return;
    }
    if (mods != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        // With a layer being dragged, Escape drops the drag; else it is the window's Cancel.
        if (m_model.Selected() < 0) {
            // The base class ignores the key, so it travels on to the dialog, which closes on
            // Escape.
            QWidget::keyPressEvent(event);
            return;
        }
        m_model.CancelDrag();
        break;
    case Qt::Key_I:
        m_model.LayoutLayers(true);
        break;
    case Qt::Key_S:
        m_model.SnapLayer(m_cursor.x(), m_cursor.y());
        break;
    // R changes nothing in the model; the Changed() call after the switch does the redraw.
    case Qt::Key_R:
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    Changed();
}

CPlotSpreadWindow::CPlotSpreadWindow(CPlotSpreadModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Plot Spread"));
    auto* layout = new QVBoxLayout(this);
    m_canvas = new CPlotSpreadCanvas(m_model, this);
    layout->addWidget(m_canvas, 1);
    auto* row = new QHBoxLayout;
    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    auto* plot = new QPushButton(QStringLiteral("Plot"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    plot->setDefault(true);
    m_number = new QLabel(this);
    row->addWidget(reset);
    row->addWidget(plot);
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(new QLabel(QStringLiteral("L:"), this));
    row->addWidget(m_number);
    row->addStretch(1);
    layout->addLayout(row);
    // The keys the window answers, as the view's right-button menu lists them.
    setToolTip(QStringLiteral("Initialize\tI\nNext Layer\tL\nPrevious Layer\tCtrl+L\nSnap Layer\tS\nRedraw Layout\tR"));
    resize(720, 520);
    m_canvas->selectionChanged = [this] { ShowNumber(); };
    connect(reset, &QPushButton::clicked, this, [this] {
        // This goes to the model without passing through the canvas, so selectionChanged does not
        // fire and both the repaint and the number are requested here.
        m_model.LayoutLayers(false);
        m_canvas->update();
        ShowNumber();
    });
    connect(plot, &QPushButton::clicked, this, [this] { Finish(PlotSpreadEnd::Plot); });
    connect(ok, &QPushButton::clicked, this, [this] { Finish(PlotSpreadEnd::Keep); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ShowNumber();
}

void CPlotSpreadWindow::ShowNumber()
{
    m_number->setText(m_model.Selected() >= 0 ? QString::number(m_model.Selected() + 1) : QString());
}

// The result is set before accept(), because ShowPlotSpread reads End() as soon as exec() returns.
void CPlotSpreadWindow::Finish(PlotSpreadEnd end)
{
    m_end = end;
    accept();
}

PlotSpreadEnd CQtWindowDialogs::ShowPlotSpread(CPlotSpreadModel& layout)
{
    CPlotSpreadWindow window(layout, m_parent);
    return window.exec() == QDialog::Accepted ? window.End() : PlotSpreadEnd::Cancel;
}
