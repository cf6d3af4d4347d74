#include "commands/edit/ui/TickListWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "commands/edit/TickList.h"
#include "view/ui/ItemIcons.h"

CSelectPrintColumnWindow::CSelectPrintColumnWindow(CSelectPrintColumnModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(model.Title()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QStringLiteral("Column")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->header()->setStretchLastSection(true);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    m_all = new QPushButton(this);
    row->addWidget(m_all);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    row->addWidget(buttons);
    layout->addLayout(row);
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { Click(item); });
    connect(m_all, &QPushButton::clicked, this, [this] {
        m_model.PressButton();
        Show();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Show();
}

void CSelectPrintColumnWindow::Show()
{
    for (size_t i = 0; i < m_model.Names().size(); ++i) {
        QTreeWidgetItem* item = static_cast<int>(i) < m_list->topLevelItemCount()
            ? m_list->topLevelItem(static_cast<int>(i))
            : new QTreeWidgetItem(m_list, {QString::fromStdString(m_model.Names()[i])});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(0, m_model.Ticks()[i] ? Qt::Checked : Qt::Unchecked);
    }
    m_all->setText(QString::fromStdString(m_model.ButtonText()));
}

void CSelectPrintColumnWindow::Click(QTreeWidgetItem* item)
{
    std::vector<int> selected;
    for (const QTreeWidgetItem* s : m_list->selectedItems())
        selected.push_back(m_list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(s)));
    m_model.Click(m_list->indexOfTopLevelItem(item), selected);
    Show();
}

void CSelectPrintColumnWindow::accept()
{
    if (m_model.Ok())
        QDialog::accept();
}

CSelectFootPrintsWindow::CSelectFootPrintsWindow(CSelectFootPrintsModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Select Footprints"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(320, 360);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Pins")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->header()->setSectionsClickable(true);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    m_all = new QPushButton(this);
    row->addWidget(m_all);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    row->addWidget(buttons);
    layout->addLayout(row);
    const int width = 300;
    m_list->setColumnWidth(0, width * 8 / 10);
    m_list->setColumnWidth(1, width * 2 / 10);
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { Click(item); });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_model.Sort(column);
        Show();
    });
    connect(m_all, &QPushButton::clicked, this, [this] {
        m_model.PressButton();
        Show();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Show();
}

void CSelectFootPrintsWindow::Show()
{
    for (size_t i = 0; i < m_model.Names().size(); ++i) {
        const int r = static_cast<int>(i);
        QTreeWidgetItem* item = r < m_list->topLevelItemCount() ? m_list->topLevelItem(r) : new QTreeWidgetItem(m_list);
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
    std::vector<int> selected;
    for (const QTreeWidgetItem* s : m_list->selectedItems())
        selected.push_back(m_list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(s)));
    m_model.Click(m_list->indexOfTopLevelItem(item), selected);
    Show();
}

void CSelectFootPrintsWindow::accept()
{
    m_model.Ok();
    QDialog::accept();
}
