/*
 * Puts two tick lists on the screen over one shared frame of list, all-rows button, OK and Cancel.
 * The models own the names, ticks and button text, and the widgets only mirror them. Each click,
 * button press or sort goes to the model first, and Show then writes the model's state back into
 * the rows. Row positions are the model's indices, so the list itself must never be sorted or
 * reordered.
 */
#include "commands/edit/ui/TickListWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "commands/edit/TickList.h"
#include "view/ui/ItemIcons.h"

// Creates m_list and m_all, so a derived constructor must call it before its first Show. The
// all-rows button gets no text here; Show sets it from the model. An empty sort leaves header
// clicks unconnected. OK reaches the derived accept, since the connection dispatches virtually.
void CTickListDialog::MakeFrame(const QStringList& headers, bool selectable, std::function<void()> pressAll,
                                std::function<void(int column)> sort)
{
    QDialog& dialog = *this;
    auto* layout = new QVBoxLayout(&dialog);
    m_list = new QTreeWidget(&dialog);
    m_list->setColumnCount(static_cast<int>(headers.size()));
    m_list->setHeaderLabels(headers);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(selectable ? QAbstractItemView::ExtendedSelection : QAbstractItemView::NoSelection);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    m_all = new QPushButton(&dialog);
    row->addWidget(m_all);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    row->addWidget(buttons);
    layout->addLayout(row);
    if (sort) {
        m_list->header()->setSectionsClickable(true);
        QObject::connect(m_list->header(), &QHeaderView::sectionClicked, &dialog, std::move(sort));
    }
    QObject::connect(m_all, &QPushButton::clicked, &dialog, std::move(pressAll));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
}

// The indices come in the order selectedItems gives, which need not be ascending.
std::vector<int> SelectedTickRows(const QTreeWidget& list)
{
    std::vector<int> selected;
    for (QTreeWidgetItem* s : list.selectedItems())
        selected.push_back(list.indexOfTopLevelItem(s));
    return selected;
}

CSelectPrintColumnWindow::CSelectPrintColumnWindow(CSelectPrintColumnModel& model, QWidget* parent)
    : CTickListDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(model.Title()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    MakeFrame({QStringLiteral("Column")}, true, [this] {
        m_model.PressButton();
        Show();
    });
    m_list->header()->setStretchLastSection(true);
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { Click(item); });
    Show();
}

void CSelectPrintColumnWindow::Show()
{
    for (size_t i = 0; i < m_model.Names().size(); ++i) {
        // Rows made by an earlier call are reused. The text is set only at creation and surplus
        // rows aren't removed, so the names have to stay the same while the window is open.
        QTreeWidgetItem* item = static_cast<int>(i) < m_list->topLevelItemCount()
            ? m_list->topLevelItem(static_cast<int>(i))
            : new QTreeWidgetItem(m_list, {QString::fromStdString(m_model.Names()[i])});
        // Leaves out Qt::ItemIsUserCheckable, so Qt doesn't toggle a box by itself. A click there
        // arrives through itemClicked, and the tick changes only as the model decides.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(0, m_model.Ticks()[i] ? Qt::Checked : Qt::Unchecked);
    }
    m_all->setText(QString::fromStdString(m_model.ButtonText()));
}

void CSelectPrintColumnWindow::Click(QTreeWidgetItem* item)
{
    // Passes the clicked row along with the whole selection, so the model can act on several rows
    // at once.
    m_model.Click(m_list->indexOfTopLevelItem(item), SelectedTickRows(*m_list));
    Show();
}

void CSelectPrintColumnWindow::accept()
{
    // A refusal by the model keeps the window open.
    if (m_model.Ok())
        QDialog::accept();
}

CSelectFootPrintsWindow::CSelectFootPrintsWindow(CSelectFootPrintsModel& model, QWidget* parent)
    : CTickListDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Select Footprints"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(320, 360);
    MakeFrame(
        {QStringLiteral("Name"), QStringLiteral("Pins")}, true,
        [this] {
            m_model.PressButton();
            Show();
        },
        [this](int column) {
            // Sorting happens in the model; Show then rewrites the rows in place. A highlighted
            // row therefore stays at its position, even if another footprint now stands there.
            m_model.Sort(column);
            Show();
        });
    const int width = 300;
    // Splits 300 pixels into 240 for the names and 60 for the pin counts, a little less than the
    // window's width of 320.
    m_list->setColumnWidth(0, width * 8 / 10);
    m_list->setColumnWidth(1, width * 2 / 10);
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { Click(item); });
    Show();
}

void CSelectFootPrintsWindow::Show()
{
    for (size_t i = 0; i < m_model.Names().size(); ++i) {
        const int r = static_cast<int>(i);
        QTreeWidgetItem* item = r < m_list->topLevelItemCount() ? m_list->topLevelItem(r) : new QTreeWidgetItem(m_list);
        // Unlike the column window, the texts are written on every call, because a sort changes
        // which footprint row r holds.
        item->setText(0, QString::fromStdString(m_model.Names()[i]));
        item->setText(1, QString::fromStdString(m_model.PinsText(r)));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setIcon(0, PartInstanceIcon());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(0, m_model.Ticks()[i] ? Qt::Checked : Qt::Unchecked);
    }
    m_all->setText(QString::fromStdString(m_model.ButtonText()));
}

void CSelectFootPrintsWindow::Click(QTreeWidgetItem* item)
{
    m_model.Click(m_list->indexOfTopLevelItem(item), SelectedTickRows(*m_list));
    Show();
}

void CSelectFootPrintsWindow::accept()
{
    // Closes in every case; the model has no say in it here.
    m_model.Ok();
    QDialog::accept();
}
