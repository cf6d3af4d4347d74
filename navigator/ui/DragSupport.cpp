/*
 * Maps a screen point to the list or tree view under it, and a viewport height to a scroll
 * direction.
 */
#include "navigator/ui/DragSupport.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QListWidget>
#include <QTreeWidget>
#include <QWidget>

namespace DragSupport {

QWidget* ControlAt(const QPoint& global)
{
    QWidget* w = QApplication::widgetAt(global);
    for (QWidget* up = w; up; up = up->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea*>(up) && (AsTree(up) || AsList(up)))
            return up;
    }
    return w;
}

QTreeWidget* AsTree(QWidget* w) { return dynamic_cast<QTreeWidget*>(w); }
QListWidget* AsList(QWidget* w) { return dynamic_cast<QListWidget*>(w); }

int ScrollZone(int y, int height)
{
    // The top zone is tested first: with a height of 30, y = 15 lies in both zones and gives -1.
    if (y >= 0 && y < kScrollZone)
        return -1;
    if (y >= height - kScrollZone && y < height)
        return 1;
    return 0;
}

}  // namespace DragSupport
