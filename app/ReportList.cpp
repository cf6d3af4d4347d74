/*
 * Makes a flat tree widget serve as a report's table; the rows are left to the caller.
 */
#include "app/ReportList.h"

#include <QHeaderView>
#include <QTreeWidget>

QTreeWidget* NewReportList(QWidget* parent, const QStringList& headings)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName("report");
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setColumnCount(static_cast<int>(headings.size()));
    list->setHeaderLabels(headings);
    list->header()->setSectionsClickable(true);
    return list;
}

void ShowReportGridLines(QTreeWidget& list)
{
    // This replaces the list's whole style sheet, so a style set before is lost and one set later
    // removes the grid.
    list.setStyleSheet(QStringLiteral("QTreeWidget::item { border-right: 1px solid lightgray; "
                                      "border-bottom: 1px solid lightgray; }"
                                      "QTreeWidget::item:selected { background: palette(highlight); }"));
}
