// The list of a report window: one row per report line, selected across all its columns, under
// headings that can be clicked to sort.
#pragma once

#include <QStringList>

class QTreeWidget;
class QWidget;

// A list named "report" with a column for each heading.
QTreeWidget* NewReportList(QWidget* parent, const QStringList& headings);
// Light grid lines between the cells; a selected row keeps the highlight colour.
void ShowReportGridLines(QTreeWidget& list);
