/*
 * Turns an icon set and a row index into the icon of a layer bar row. Layer types, D-codes and
 * tools are passed on to shared icon functions, while the mill tab, step and unused-layer icons
 * are painted here on transparent pixmaps. The painted icons sit in function-local statics, so
 * painting waits until the first request, by which time the GUI application that QPixmap needs is
 * running.
 */
#include "app/LayerBarIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <array>

#include "view/ui/ItemIcons.h"
#include "view/ui/LayerTypeIcons.h"

namespace {

QPixmap Blank()
{
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// 0 any, 1-4 the tab kinds.
QIcon PaintMillTab(int index)
{
    QPixmap pixmap = Blank();
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(QPointF(1, 8), QPointF(5, 8));
    painter.drawLine(QPointF(11, 8), QPointF(15, 8));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0xc0, 0x80, 0x40));
    painter.drawRect(QRectF(5.5, 5.5, 5, 5));
    if (index > 0)
        painter.drawText(QRect(0, 0, 16, 7), Qt::AlignCenter, QString::number(index));
    return QIcon(pixmap);
}

QIcon PaintStep()
{
    QPixmap pixmap = Blank();
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0xb0, 0xb0, 0xc0));
    painter.drawPolygon(
        QPolygonF({QPointF(1, 14), QPointF(1, 9), QPointF(6, 9), QPointF(6, 4), QPointF(15, 4), QPointF(15, 14)}));
    return QIcon(pixmap);
}

QIcon PaintUnusedLayer()
{
    QPixmap pixmap = Blank();
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

// An index outside 0 to N-1 becomes 0 before both the lookup and the painting: with five icons,
// index 7 gives slot 0. A null icon marks a slot not painted yet.
template <size_t N, typename Paint>
QIcon Cached(std::array<QIcon, N>& icons, int index, Paint paint)
{
    if (index < 0 || index >= static_cast<int>(N))
        index = 0;
    QIcon& icon = icons[static_cast<size_t>(index)];
    if (icon.isNull())
        icon = paint(index);
    return icon;
}

}  // namespace

QIcon LayerBarIcon(tagLAYERBARLIST::IconSet set, int index)
{
    using Set = tagLAYERBARLIST::IconSet;
    switch (set) {
    case Set::Layers:
        // Tested before the range check below, which sends other indexes outside the type range to
        // the last type icon.
        if (index == kUnusedLayerIcon) {
            static QIcon unused = PaintUnusedLayer();
            return unused;
        }
        return LayerTypeIcon(index >= 0 && index < kLayerTypeIconCount ? index : kLayerTypeIconCount - 1);
    case Set::Dcodes:
        return ApertureShapeIcon(index);
    case Set::Tools:
        return NcToolIcon(index);
    case Set::MillTabs: {
        static std::array<QIcon, kMillTabIconCount> icons;
        return Cached(icons, index, PaintMillTab);
    }
    case Set::Steps: {
        static QIcon step = PaintStep();
        return step;
    }
    }
    // Reached only by a set value without a case; the icon is null.
    return QIcon();
}
