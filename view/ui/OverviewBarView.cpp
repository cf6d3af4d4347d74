/*
 * Shows the overview drawing in a widget, rendering it afresh into an image at each paint. A
 * change notice only schedules a repaint through update().
 */
#include "view/ui/OverviewBarView.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include "core/ScreenTypes.h"
#include "view/OverviewBar.h"
#include "view/ui/QImageDrawPort.h"

COverviewBarView::COverviewBarView(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Aerial"));
    // 40 by 40 dialog units.
    setMinimumSize(60, 60);
    m_listener = AddOverviewListener([this] { update(); });
}

// The listener holds this widget's pointer, so it must be removed before the widget goes.
COverviewBarView::~COverviewBarView() { RemoveOverviewListener(m_listener); }

QImage COverviewBarView::Picture() const
{
    // Reading the palette here lets the background follow a changed colour scheme.
    const QColor face = palette().color(QPalette::Button);
    CQImageDrawPort port(width(), height(), MakeRGB(face.red(), face.green(), face.blue()));
    DrawOverviewBar(port, CRect(0, 0, width(), height()), MakeRGB(face.red(), face.green(), face.blue()));
    return port.Image();
}

void COverviewBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}
