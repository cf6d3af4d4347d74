// What the navigator's drag-and-drop controls share: the control under a screen point and the
// scroll zones along a tree's edges.
#pragma once

#include <QPoint>

class QWidget;
class QTreeWidget;
class QListWidget;

namespace DragSupport {
// Height of the zones along a tree's top and bottom edges that scroll it while a drag rests there.
constexpr int kScrollZone = 20;
constexpr int kScrollIntervalMs = 150;
// The widget under the point, a list's or tree's viewport given as its view.
QWidget* ControlAt(const QPoint& global);
QTreeWidget* AsTree(QWidget* w);
QListWidget* AsList(QWidget* w);
// -1 in the top zone, 1 in the bottom zone, 0 elsewhere (y in the viewport's coordinates).
int ScrollZone(int y, int height);
}  // namespace DragSupport
