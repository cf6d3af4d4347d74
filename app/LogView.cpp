/*
 * Displays log entries as rows of a two-column tree and turns menu choices and function keys into
 * calls of the shared log and hot key functions. The log list drives the rows through the
 * ILogListControl overrides, while the pop-up menu ends in RunMenuCommand, which can also be
 * called without a menu. Copying reads the rows back from the tree itself, so it yields what is
 * displayed.
 */
#include "app/LogView.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>

#include "shell/HotKeyActions.h"

namespace {

constexpr int kKeyDown = 0x100;
constexpr int kFirstFunctionKey = 0x70;  // F1

}  // namespace

CLogView::CLogView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Type"), QStringLiteral("Details")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    header()->setStretchLastSection(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CLogView::ShowMenu);
}

void CLogView::DeleteAllRows() { clear(); }

void CLogView::AppendRow(std::string_view typeName, int imageIndex, std::string_view text)
{
    // Constructing the item with the tree as parent appends it as the last row and gives the tree
    // ownership. An image index outside 0 to 3 leaves the row without an icon.
    auto* row = new QTreeWidgetItem(this);
    row->setText(0, QString::fromUtf8(typeName.data(), static_cast<qsizetype>(typeName.size())));
    row->setText(1, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    static const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
                                                   QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxCritical};
    if (imageIndex >= 0 && imageIndex < 4)
        row->setIcon(0, style()->standardIcon(icons[imageIndex]));
    scrollToItem(row);
}

void CLogView::SizeColumns() { setColumnWidth(0, 100); }

void CLogView::SetRedraw(bool on) { setUpdatesEnabled(on); }

std::string CLogView::CopyText() const
{
    const bool all = selectedItems().isEmpty();
    std::string text;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = topLevelItem(i);
        if (!all && !row->isSelected())
            continue;
        text += row->text(0).toStdString() + " : " + row->text(1).toStdString() + "\r\n";
    }
    return text;
}

void CLogView::RunMenuCommand(MenuCommand command)
{
    switch (command) {
    case MenuCommand::Copy: {
        // An empty log leaves the clipboard as it is.
        const std::string text = CopyText();
        if (!text.empty())
            QApplication::clipboard()->setText(QString::fromStdString(text));
        break;
    }
    case MenuCommand::SaveLog:
        SaveLogFile(nullptr);
        break;
    case MenuCommand::HideInformation:
        // Flips the current setting and ignores the menu item's check mark, which is the inverse
        // of "show".
        SetShowInformation(!GetShowInformation());
        break;
    }
}

void CLogView::ShowMenu(const QPoint& at)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("&Copy to Clipboard"));
    QAction* save = menu.addAction(QStringLiteral("&Save Log..."));
    QAction* hide = menu.addAction(QStringLiteral("Don't Show &Information Entries"));
    hide->setCheckable(true);
    hide->setChecked(!GetShowInformation());
    // The position arrives in viewport coordinates, not those of the whole widget with its header.
    // A dismissed menu returns null, which matches none of the actions.
    QAction* chosen = menu.exec(viewport()->mapToGlobal(at));
    if (chosen == copy)
        RunMenuCommand(MenuCommand::Copy);
    else if (chosen == save)
        RunMenuCommand(MenuCommand::SaveLog);
    else if (chosen == hide)
        RunMenuCommand(MenuCommand::HideInformation);
}

void CLogView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        const Qt::KeyboardModifiers m = event->modifiers();
        const unsigned modifiers =
            (m & Qt::ShiftModifier ? 1u : 0u) | (m & Qt::ControlModifier ? 2u : 0u) | (m & Qt::AltModifier ? 4u : 0u);
        // F5 is passed as 0x70 + 4 = 0x74, and Ctrl+Shift as 2 + 1 = 3.
        OnViewKey(false, kKeyDown, kFirstFunctionKey + (key - Qt::Key_F1), modifiers);
    }
    // The tree still gets each key, function keys included, so arrow keys and the like keep
    // working.
    QTreeWidget::keyPressEvent(event);
}
