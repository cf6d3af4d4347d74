/*
 * Paints each section of a horizontal header as a push button bevel with wrapped text at its top.
 * SetPressedColumn stores the sunken column and repaints the viewport, and paintSection reads it
 * back for every section.
 */
#include "navigator/ui/HeaderCtrlEx.h"

#include <QPainter>
#include <QStyleOptionButton>

CHeaderCtrlEx::CHeaderCtrlEx(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void CHeaderCtrlEx::SetPressedColumn(int column)
{
    m_pressed = column;
    viewport()->update();
}

QString CHeaderCtrlEx::DrawnText(const QString& text) { return text.left(255); }

QString CHeaderCtrlEx::SectionText(int logicalIndex) const
{
    // Without a model there is no header data to ask for, and the text is empty.
    return model() ? DrawnText(model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString())
                   : QString();
}

void CHeaderCtrlEx::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The font and pen set below must not leak into whatever is painted next with the same
    // painter.
    painter->save();
    // The font of the list the header belongs to, when it has one.
    if (parentWidget())
        painter->setFont(parentWidget()->font());
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = rect;
    button.state |= logicalIndex == m_pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &button, painter, this);
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(rect.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                      SectionText(logicalIndex));
    painter->restore();
}
