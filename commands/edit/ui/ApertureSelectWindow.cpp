#include "commands/edit/ui/ApertureSelectWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "commands/edit/ApertureSelect.h"
#include "view/ui/ItemIcons.h"

CApSelectWindow::CApSelectWindow(CApSelectModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(model.Caption()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(420, 360);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    QStringList headers;
    for (const std::string& c : model.Columns())
        headers << QString::fromStdString(c);
    m_list->setColumnCount(static_cast<int>(headers.size()));
    m_list->setHeaderLabels(headers);
    m_list->setRootIsDecorated(false);
    // Only the ticks show the choice.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->header()->setSectionsClickable(true);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    m_all = new QPushButton(this);
    row->addWidget(m_all);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    row->addWidget(buttons);
    layout->addLayout(row);
    const int width = 400;
    for (size_t c = 0; c < model.ColumnShares().size(); ++c)
        m_list->setColumnWidth(static_cast<int>(c), static_cast<int>(width * model.ColumnShares()[c]));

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

void CApSelectWindow::Show()
{
    m_list->clear();
    for (const tagAPSELECTROW& r : m_model.Rows()) {
        QStringList texts;
        for (const std::string& t : r.texts)
            texts << QString::fromStdString(t);
        auto* item = new QTreeWidgetItem(m_list, texts);
        // The row's click flips the tick (the box itself is not a second switch).
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(0, r.ticked ? Qt::Checked : Qt::Unchecked);
        item->setIcon(0, r.icon < 0 ? NcToolIcon(0) : ApertureShapeIcon(r.icon));
    }
    m_all->setText(QString::fromStdString(m_model.ButtonText()));
}

void CApSelectWindow::Click(QTreeWidgetItem* item)
{
    const int r = m_list->indexOfTopLevelItem(item);
    if (r < 0)
        return;
    m_model.Toggle(r);
    Show();
}

void CApSelectWindow::accept()
{
    m_model.Ok();
    QDialog::accept();
}

std::optional<std::string> PickFilterCodesInWindow(bool tools, const std::string& text, CLayerTable* design,
                                                   QWidget* parent)
{
    return PickFilterCodes(tools, text, design, [parent](CApSelectModel& model) {
        CApSelectWindow window(model, parent);
        return window.exec() == QDialog::Accepted;
    });
}
