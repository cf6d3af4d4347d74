/*
 * Shows pick rows in a popup list and turns the accepted row into a PickChoice. Both constructors
 * go through Build, which fills and sizes the list and then places the popup; a click or an
 * activation ends in accept(), which parses the row's text. The pickers at the end build their
 * rows, run the popup through RunUnder, which also writes the edit, and reduce the choice to a
 * number or an index.
 */
#include "navigator/ui/DropList.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>

#include "appsvc/Messages.h"
#include "navigator/PickListRows.h"

namespace {

constexpr unsigned kNoteStyle = 64;  // OK, information icon

// A small swatch per icon index; rows that are no layer or D-code get a grey diamond.
QIcon PickIcon(int icon)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (icon < 0) {
        // Among the negative icons only kPickIconSpecial is filled grey; the others get a white
        // diamond.
        painter.setBrush(icon == kPickIconSpecial ? QColor(128, 128, 128) : QColor(255, 255, 255));
        painter.setPen(QColor(64, 64, 64));
        const QPoint diamond[] = {{8, 2}, {14, 8}, {8, 14}, {2, 8}};
        painter.drawPolygon(diamond, 4);
    } else {
        // The step of 47 degrees keeps neighbouring indices apart in hue: icon 1 gives 47, icon 8
        // gives 376 % 360 = 16.
        painter.setBrush(QColor::fromHsv((icon * 47) % 360, 160, 220));
        painter.setPen(QColor(64, 64, 64));
        painter.drawRect(2, 2, 11, 11);
    }
    return QIcon(pixmap);
}

}  // namespace

CDropList::CDropList(PickListKind kind, PickRows rows, QWidget* anchor, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), m_kind(kind), m_rows(std::move(rows)), m_anchor(anchor)
{
    Build();
}

CDropList::CDropList(PickListKind kind, PickRows rows, const QPoint& at, bool leftAlign, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), m_kind(kind), m_rows(std::move(rows)), m_at(at),
      m_leftAlign(leftAlign)
{
    Build();
}

void CDropList::Build()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(16, 16));
    layout->addWidget(m_list);
    int widest = 0;
    const QFontMetrics metrics(m_list->font());
    for (const PickRow& row : m_rows.rows) {
        const QString text = QString::fromStdString(row.text);
        // The item appends itself to the list given as its parent, which then owns it, so list row
        // i stands for m_rows.rows[i].
        auto* item = new QListWidgetItem(m_kind == kPickHoleSymbols ? QIcon() : PickIcon(row.icon), text, m_list);
        (void)item;
        widest = std::max(widest, metrics.horizontalAdvance(text) + metrics.averageCharWidth());
    }
    const int count = static_cast<int>(m_rows.rows.size());
    const int shown = std::max(1, std::min(count, m_kind == kPickLayerTypes ? 21 : 8));
    // For an empty list sizeHintForRow gives -1; the floor of 18 keeps the height positive then.
    const int rowHeight = std::max(m_list->sizeHintForRow(0), 18);
    int width = widest + 16 + 8;
    // With 12 rows and a limit of 8 a scroll bar appears, and its width is added so that it takes
    // none from the text.
    if (count > shown)
        width += m_list->verticalScrollBar()->sizeHint().width();
    m_list->setFixedSize(std::max(width, 80), rowHeight * shown + 4);
    if (m_rows.selected >= 0 && m_rows.selected < count) {
        m_list->setCurrentRow(m_rows.selected);
        m_list->scrollToItem(m_list->item(m_rows.selected));
    }
    QObject::connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!item)
            return;
        // accept() reads the current item, so the clicked row is made current first.
        m_list->setCurrentItem(item);
        m_rowClicked = true;
        accept();
    });
    QObject::connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem*) { accept(); });
    // A popup sends its keys to its focus widget, or to itself when it has none: without this the
    // arrows, letters and Enter would never reach the rows.
    m_list->setFocus();
    // Placing comes last, because right alignment needs the width that the filled list gives the
    // dialog.
    adjustSize();
    Place();
}

void CDropList::Place()
{
    const QSize size = sizeHint();
    QPoint topLeft;
    if (m_anchor) {
        // The popup hangs from the anchor's lower right corner: with that corner at x = 500 and a
        // width of 200 it starts at x = 300.
        const QPoint bottomRight = m_anchor->mapToGlobal(QPoint(m_anchor->width(), m_anchor->height()));
        topLeft = QPoint(bottomRight.x() - size.width(), bottomRight.y());
    } else {
        topLeft = m_leftAlign ? m_at : QPoint(m_at.x() - size.width(), m_at.y());
    }
    move(topLeft);
}

int CDropList::exec()
{
    // With no rows the popup never opens, and the caller gets the same result as for a cancel.
    if (m_rows.rows.empty()) {
        ShowMessage(kNoteStyle, "Note", m_rows.emptyMessage);
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void CDropList::accept()
{
    // Without a current row QDialog::accept is not reached, and the popup stays open.
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    m_selectedRow = m_list->row(item);
    // The choice is parsed from the row's text, not looked up by its index, so the text must keep
    // the form that ParsePickedRow reads for this kind.
    m_choice = ParsePickedRow(m_kind, item->text().toStdString());
    QDialog::accept();
}

namespace {

// Runs the list under the button and writes the choice; the choice, or nothing when cancelled.
std::optional<PickChoice> RunUnder(PickListKind kind, PickRows rows, QWidget* anchor, QLineEdit* edit, bool useIndex)
{
    QWidget* dialog = anchor ? anchor->window() : nullptr;
    CDropList list(kind, std::move(rows), anchor, dialog);
    const bool ok = list.exec() == QDialog::Accepted;
    // Done before the result is tested, so a cancel reactivates the dialog too.
    if (dialog)
        dialog->activateWindow();
    if (!ok)
        return std::nullopt;
    const PickChoice& choice = list.Choice();
    if (edit) {
        // Layer indices are 0-based and the field's numbers 1-based: index 2 is written as 3, and
        // -1 as 0.
        const unsigned number = static_cast<unsigned>(useIndex ? choice.layerIndex + 1 : choice.number);
        edit->setText(QString::fromStdString(PickedFieldText(choice.text, number)));
    }
    return choice;
}

}  // namespace

int PickLayerDropList(const CLayerTable& table, QAbstractButton* button, QLineEdit* edit, int currentIndex,
                      uint64_t flags, bool* picked)
{
    if (picked)
        *picked = false;
    const auto choice = RunUnder(kPickLayers, BuildLayerPickRows(table, currentIndex, flags), button, edit, true);
    if (!choice)
        return 0;
    if (picked)
        *picked = true;
    return choice->layerIndex >= 0 ? choice->layerIndex + 1 : 0;
}

int PickNCLayerDropList(const CLayerTable& table, QAbstractButton* button, QLineEdit* edit, int currentIndex,
                        uint64_t flags, const CNCToolTable* toolTable)
{
    const auto choice =
        RunUnder(kPickLayers, BuildLayerPickRows(table, currentIndex, flags | kPickNcLayersOfTable, toolTable), button,
                 edit, true);
    return choice && choice->layerIndex >= 0 ? choice->layerIndex + 1 : 0;
}

int PickDcodeDropList(const CApertureList& list, QAbstractButton* button, QLineEdit* edit, int currentDcode,
                      uint64_t flags)
{
    const auto choice = RunUnder(kPickDcodes, BuildDcodePickRows(list, currentDcode, flags), button, edit, false);
    // A cancel also gives 0, so a chosen number of 0 would look the same to the caller.
    return choice ? choice->number : 0;
}

int PickToolDropList(const CNCToolTable* table, QAbstractButton* button, QLineEdit* edit, int toolKind, bool allTools,
                     int currentTool, bool includeMarked)
{
    const auto choice = RunUnder(kPickTools, BuildToolPickRows(table, toolKind, allTools, currentTool, includeMarked),
                                 button, edit, false);
    return choice ? choice->number : 0;
}

bool PickLayerForControl(const CLayerTable& table, QWidget* control, int& index, uint64_t flags)
{
    // The null edit keeps RunUnder from writing any text; index supplies the current layer on
    // entry and changes only after OK.
    const auto choice = RunUnder(kPickLayers, BuildLayerPickRows(table, index, flags), control, nullptr, true);
    if (!choice)
        return false;
    index = choice->layerIndex;
    return true;
}
