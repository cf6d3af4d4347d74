#include "app/LayerBarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <array>
#include <cmath>

#include "view/ui/LayerTypeIcons.h"

namespace {

constexpr QRgb kShapeFill = 0xff3070c0;

QPixmap Blank()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPolygonF RegularPolygon(int corners, double radius, double turn)
{
    QPolygonF p;
    for (int i = 0; i < corners; ++i) {
        const double a = turn + 2 * M_PI * i / corners;
        p << QPointF(8 + radius * std::cos(a), 8 - radius * std::sin(a));
    }
    return p;
}

// Index 0 undefined, 1-15 the shapes Round to Custom, 16 a tall rectangle, 17 a tall oblong.
QIcon PaintDcode(int index)
{
    QPixmap pixmap = Blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor::fromRgba(kShapeFill));
    switch (index - 1) {
    case -1:
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(2.5, 2.5, 11, 11));
        painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        break;
    case 0:  // round
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        break;
    case 1:  // square
        painter.drawRect(QRectF(2.5, 2.5, 11, 11));
        break;
    case 2:  // rectangle
        painter.drawRect(QRectF(1.5, 4.5, 13, 7));
        break;
    case 3:  // oblong
        painter.drawRoundedRect(QRectF(1.5, 4.5, 13, 7), 3.5, 3.5);
        break;
    case 4:  // octagon
        painter.drawPolygon(RegularPolygon(8, 6.5, M_PI / 8));
        break;
    case 5:  // thermal
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(QPointF(8, 2), QPointF(8, 14));
        painter.drawLine(QPointF(2, 8), QPointF(14, 8));
        break;
    case 6: {  // donut
        QPainterPath ring;
        ring.addEllipse(QRectF(2.5, 2.5, 11, 11));
        ring.addEllipse(QRectF(5.5, 5.5, 5, 5));
        painter.drawPath(ring);
        break;
    }
    case 7:  // diamond
        painter.drawPolygon(RegularPolygon(4, 6.5, M_PI / 2));
        break;
    case 8:  // hexagon
        painter.drawPolygon(RegularPolygon(6, 6.5, 0));
        break;
    case 9: {  // butterfly
        painter.drawPie(QRectF(2.5, 2.5, 11, 11), 0, 90 * 16);
        painter.drawPie(QRectF(2.5, 2.5, 11, 11), 180 * 16, 90 * 16);
        break;
    }
    case 10:  // triangle
        painter.drawPolygon(RegularPolygon(3, 6.5, M_PI / 2));
        break;
    case 11: {  // bullet
        QPainterPath bullet;
        bullet.moveTo(2.5, 4.5);
        bullet.lineTo(9.5, 4.5);
        bullet.arcTo(QRectF(6.5, 4.5, 7, 7), 90, -180);
        bullet.lineTo(2.5, 11.5);
        bullet.closeSubpath();
        painter.drawPath(bullet);
        break;
    }
    case 12:  // moire
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor::fromRgba(kShapeFill), 1.5));
        painter.drawEllipse(QRectF(2, 2, 12, 12));
        painter.drawEllipse(QRectF(5, 5, 6, 6));
        painter.drawLine(QPointF(8, 1), QPointF(8, 15));
        painter.drawLine(QPointF(1, 8), QPointF(15, 8));
        break;
    case 13:  // ellipse
        painter.drawEllipse(QRectF(1.5, 4.5, 13, 7));
        break;
    case 14:  // custom
        painter.drawPolygon(
            QPolygonF({QPointF(2, 2), QPointF(14, 2), QPointF(14, 8), QPointF(8, 8), QPointF(8, 14), QPointF(2, 14)}));
        break;
    case 15:  // rectangle taller than wide
        painter.drawRect(QRectF(4.5, 1.5, 7, 13));
        break;
    case 16:  // oblong taller than wide
        painter.drawRoundedRect(QRectF(4.5, 1.5, 7, 13), 3.5, 3.5);
        break;
    default:
        break;
    }
    return QIcon(pixmap);
}

// 0 drill and mill, 1 drill, 2 mill.
QIcon PaintTool(int index)
{
    QPixmap pixmap = Blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0x30, 0x30, 0x30));
    if (index != 2)
        painter.drawEllipse(QRectF(index == 0 ? 1.5 : 3.5, 3.5, 9, 9));
    if (index != 1) {
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(index == 0 ? 9 : 3, 12), QPointF(14, 4));
    }
    return QIcon(pixmap);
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
        if (index == kUnusedLayerIcon) {
            static QIcon unused = PaintUnusedLayer();
            return unused;
        }
        return LayerTypeIcon(index >= 0 && index < kLayerTypeIconCount ? index : kLayerTypeIconCount - 1);
    case Set::Dcodes: {
        static std::array<QIcon, kDcodeIconCount> icons;
        return Cached(icons, index, PaintDcode);
    }
    case Set::Tools: {
        static std::array<QIcon, kNcToolIconCount> icons;
        return Cached(icons, index, PaintTool);
    }
    case Set::MillTabs: {
        static std::array<QIcon, kMillTabIconCount> icons;
        return Cached(icons, index, PaintMillTab);
    }
    case Set::Steps: {
        static QIcon step = PaintStep();
        return step;
    }
    }
    return QIcon();
}
