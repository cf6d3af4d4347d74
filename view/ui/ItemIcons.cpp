/*
 * Paints small row icons with QPainter and hands them out by index or by name. A painter function
 * draws one picture on a transparent 16 by 16 pixmap from BlankIconPixmap or PaintShape's and
 * PaintTool's index; the public functions keep the results in function-local statics. The pixmaps
 * are made at the first request, not at program start, because QPixmap needs the running GUI
 * application. Calls belong on the GUI thread for the same reason.
 */
#include "view/ui/ItemIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <array>
#include <cmath>

namespace {

constexpr QRgb kShapeFill = 0xff3070c0;

QPixmap BlankIconPixmap()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Corners run counter-clockwise around the icon's centre (8, 8), starting at angle turn in
// radians; the sine is subtracted because y grows downwards. With 4 corners, radius 6.5 and turn
// pi/2 they are (8, 1.5), (1.5, 8), (8, 14.5) and (14.5, 8).
QPolygonF RegularPolygon(int corners, double radius, double turn)
{
    QPolygonF p;
    for (int i = 0; i < corners; ++i) {
        const double a = turn + 2 * M_PI * i / corners;
        p << QPointF(8 + radius * std::cos(a), 8 - radius * std::sin(a));
    }
    return p;
}

QIcon PaintShape(int index)
{
    QPixmap pixmap = BlankIconPixmap();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor::fromRgba(kShapeFill));
    // Icon indices are one above the shape values, so the index is shifted down before it is
    // matched.
    switch (index - 1) {
    case ApShapeUndef:
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(2.5, 2.5, 11, 11));
        painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        break;
    case ApShapeRound:
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        break;
    case ApShapeSquare:
        // Half-pixel edges keep the antialiased outline sharp: a one-pixel pen centred on 2.5
        // covers exactly pixel column 2.
        painter.drawRect(QRectF(2.5, 2.5, 11, 11));
        break;
    case ApShapeRectangle:
        painter.drawRect(QRectF(1.5, 4.5, 13, 7));
        break;
    case ApShapeOblong:
        painter.drawRoundedRect(QRectF(1.5, 4.5, 13, 7), 3.5, 3.5);
        break;
    case ApShapeOctagon:
        // An eighth of pi turns the octagon by half a step, which gives it flat sides at top,
        // bottom, left and right.
        painter.drawPolygon(RegularPolygon(8, 6.5, M_PI / 8));
        break;
    case ApShapeThermal:
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        // The white cross is drawn last so that it cuts the disc and its outline into four parts.
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(QPointF(8, 2), QPointF(8, 14));
        painter.drawLine(QPointF(2, 8), QPointF(14, 8));
        break;
    case ApShapeDonut: {
        // The path's default odd-even fill leaves the inner ellipse open.
        QPainterPath ring;
        ring.addEllipse(QRectF(2.5, 2.5, 11, 11));
        ring.addEllipse(QRectF(5.5, 5.5, 5, 5));
        painter.drawPath(ring);
        break;
    }
    case ApShapeDiamond:
        painter.drawPolygon(RegularPolygon(4, 6.5, M_PI / 2));
        break;
    case ApShapeHexagon:
        painter.drawPolygon(RegularPolygon(6, 6.5, 0));
        break;
    case ApShapeButterFly:
        // drawPie takes sixteenths of a degree, counter-clockwise from three o'clock: this is the
        // upper right quarter, the next one the lower left.
        painter.drawPie(QRectF(2.5, 2.5, 11, 11), 0, 90 * 16);
        painter.drawPie(QRectF(2.5, 2.5, 11, 11), 180 * 16, 90 * 16);
        break;
    case ApShapeTriangle:
        painter.drawPolygon(RegularPolygon(3, 6.5, M_PI / 2));
        break;
    case ApShapeBullet: {
        QPainterPath bullet;
        bullet.moveTo(2.5, 4.5);
        bullet.lineTo(9.5, 4.5);
        // The arc starts at the top of its box, (10, 4.5), and sweeps clockwise to (10, 11.5);
        // arcTo adds the short line from 9.5 itself.
        bullet.arcTo(QRectF(6.5, 4.5, 7, 7), 90, -180);
        bullet.lineTo(2.5, 11.5);
        bullet.closeSubpath();
        painter.drawPath(bullet);
        break;
    }
    case ApShapeMoire:
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor::fromRgba(kShapeFill), 1.5));
        painter.drawEllipse(QRectF(2, 2, 12, 12));
        painter.drawEllipse(QRectF(5, 5, 6, 6));
        painter.drawLine(QPointF(8, 1), QPointF(8, 15));
        painter.drawLine(QPointF(1, 8), QPointF(15, 8));
        break;
    case ApShapeEllipse:
        painter.drawEllipse(QRectF(1.5, 4.5, 13, 7));
        break;
    case ApShapeCustom:
        painter.drawPolygon(
            QPolygonF({QPointF(2, 2), QPointF(14, 2), QPointF(14, 8), QPointF(8, 8), QPointF(8, 14), QPointF(2, 14)}));
        break;
    // The tall variants are named by icon index rather than shape value, hence the same shift by
    // one.
    case kTallRectangleIcon - 1:
        painter.drawRect(QRectF(4.5, 1.5, 7, 13));
        break;
    case kTallOblongIcon - 1:
        painter.drawRoundedRect(QRectF(4.5, 1.5, 7, 13), 3.5, 3.5);
        break;
    default:
        break;
    }
    return QIcon(pixmap);
}

QIcon PaintTool(int index)
{
    QPixmap pixmap = BlankIconPixmap();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0x30, 0x30, 0x30));
    // Index 1 shows only the disc and index 2 only the slanted stroke; index 0 shows both, with
    // the disc moved left to make room.
    if (index != 2)
        painter.drawEllipse(QRectF(index == 0 ? 1.5 : 3.5, 3.5, 9, 9));
    if (index != 1) {
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(index == 0 ? 9 : 3, 12), QPointF(14, 4));
    }
    return QIcon(pixmap);
}

// A chip body with its pins on both sides.
QIcon PaintPart()
{
    QPixmap pixmap = BlankIconPixmap();
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc0, 0xa0, 0x40));
    // Pin pairs start at rows 3, 7 and 11. Without a pen each pin is exactly 3 by 2 pixels.
    for (int y = 3; y <= 11; y += 4) {
        painter.drawRect(1, y, 3, 2);
        painter.drawRect(12, y, 3, 2);
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0x30, 0x30, 0x30));
    // The outline adds a pixel to each dimension, so the body fills columns 4 to 11, between the
    // pins.
    painter.drawRect(4, 1, 7, 13);
    painter.setPen(QColor(0xd0, 0xd0, 0xd0));
    painter.drawPoint(6, 3);
    return QIcon(pixmap);
}

// A panel of four boards.
QIcon PaintPanel()
{
    QPixmap pixmap = BlankIconPixmap();
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0xc0, 0xc0, 0xc0));
    painter.drawRect(0, 1, 15, 13);
    painter.setBrush(QColor(0x20, 0x80, 0x40));
    for (int x : {2, 9})
        for (int y : {3, 9})
            painter.drawRect(x, y, 4, 3);
    return QIcon(pixmap);
}

// Paints an entry when it is first asked for and returns the stored icon afterwards. An index
// outside 0..N-1 becomes 0, so N must be at least 1; with N = 3, both -1 and 7 give entry 0.
template <size_t N, typename Paint>
QIcon CachedItemIcon(std::array<QIcon, N>& icons, int index, Paint paint)
{
    if (index < 0 || index >= static_cast<int>(N))
        index = 0;
    QIcon& icon = icons[static_cast<size_t>(index)];
    if (icon.isNull())
        icon = paint(index);
    return icon;
}

}  // namespace

QIcon ApertureShapeIcon(int index)
{
    static std::array<QIcon, kApertureShapeIconCount> icons;
    return CachedItemIcon(icons, index, PaintShape);
}

QIcon NcToolIcon(int index)
{
    static std::array<QIcon, kNcToolIconCount> icons;
    return CachedItemIcon(icons, index, PaintTool);
}

QIcon PartInstanceIcon()
{
    static const QIcon icon = PaintPart();
    return icon;
}

QIcon PanelImageIcon()
{
    static const QIcon icon = PaintPanel();
    return icon;
}
