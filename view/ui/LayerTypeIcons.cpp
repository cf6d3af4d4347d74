/*
 * Draws layer icons as a coloured square with a short label, looked up by index in a fixed table.
 * LayerTypeIcon paints an entry at its first request and keeps it for later calls.
 */
#include "view/ui/LayerTypeIcons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace {

// The label is read as Latin-1; the fill is 0xAARRGGBB.
struct tagICONLOOK {
    const char* label;
    QRgb fill;
};

// Top, Bottom, Inner/Plane Pos, Plane Neg, Drawing, Composite, NC, Border, silk, mask and paste
// top/bottom, External Net, Insulator, Passive Sub/Add, V-Score, other; then the composite group
// and the raster and external-net points.
constexpr std::array<tagICONLOOK, kRasterPointIcon + 1> kLooks = {{
    {"T", 0xffc04040},  {"B", 0xff4060c0},  {"I", 0xff40a040},  {"N", 0xff808080},  {"D", 0xffa0a0a0},
    {"C", 0xffc080c0},  {"NC", 0xff303030}, {"Bd", 0xffc0a000}, {"ST", 0xffe0e0e0}, {"SB", 0xffd0d0d0},
    {"MT", 0xff208020}, {"MB", 0xff206020}, {"PT", 0xffb0b0c0}, {"PB", 0xff9090a0}, {"EN", 0xff40a0a0},
    {"In", 0xffd0c080}, {"P-", 0xffa06040}, {"P+", 0xffc08040}, {"V", 0xff8040a0},  {"?", 0xffffffff},
    {"Cx", 0xff800080}, {"R", 0xff40c0c0},
}};

QIcon Paint(const tagICONLOOK& look)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor fill = QColor::fromRgba(look.fill);
    painter.setPen(Qt::black);
    painter.setBrush(fill);
    // With the one-pixel pen, a 15 by 15 rectangle covers all 16 by 16 pixels.
    painter.drawRect(0, 0, 15, 15);
    QFont font = painter.font();
    font.setPixelSize(9);
    font.setBold(true);
    painter.setFont(font);
    // The label contrasts with its fill: 0xffa0a0a0 has lightness 160 and gets black text,
    // 0xffc0a000 has 96 and gets white.
    painter.setPen(fill.lightness() > 140 ? Qt::black : Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(look.label));
    return QIcon(pixmap);
}

}  // namespace

QIcon LayerTypeIcon(int index)
{
    static std::array<QIcon, kRasterPointIcon + 1> icons;
    // The fallback is entry 19, the "?" look, not the table's last entry: 20 and 21 are the
    // composite and point icons, so -1 and 22 both give 19.
    if (index < 0 || index > kRasterPointIcon)
        index = kLayerTypeIconCount - 1;
    QIcon& icon = icons[static_cast<size_t>(index)];
    if (icon.isNull())
        icon = Paint(kLooks[static_cast<size_t>(index)]);
    return icon;
}
