/*
 * Shows log entries as rows of a two-column Qt tree, in the order they arrive and with the newest
 * scrolled into view.
 */
#include "app/ui/LogView.h"

#include <QHeaderView>
#include <QStyle>

CLogView::CLogView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Type"), QStringLiteral("Message")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    header()->setStretchLastSection(true);
}

void CLogView::DeleteAllRows() { clear(); }

void CLogView::AppendRow(std::string_view typeName, int imageIndex, std::string_view text)
{
    auto* row = new QTreeWidgetItem(this);
    // A string_view need not end in a zero byte, so its length is passed along.
    row->setText(0, QString::fromUtf8(typeName.data(), static_cast<qsizetype>(typeName.size())));
    row->setText(1, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    static const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
                                                   QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxCritical};
    // Indexes 0 to 3 select an icon; any other leaves the row without one.
    if (imageIndex >= 0 && imageIndex < 4)
        row->setIcon(0, style()->standardIcon(icons[imageIndex]));
    scrollToItem(row);
}

void CLogView::SizeColumns() { setColumnWidth(0, 100); }

// While off, rows are still added but not painted.
void CLogView::SetRedraw(bool on) { setUpdatesEnabled(on); }
