/*
 * Shows the rows of a CSelectPackageDefsModel as a checkable list and hands the user's marks back
 * to it. The list is only a copy of the model, which Fill rebuilds from scratch; marks travel the
 * other way through ReadChecks, which has to run before the model's rows change. OnOK closes the
 * dialog only when the model gives no refusal.
 */
#include "assembly/identify/ui/SelectPackageDefsWindow.h"

#include <array>
#include <vector>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "appsvc/Messages.h"
#include "assembly/identify/PackageDefs.h"
#include "core/Exceptions.h"

CSelectPackageDefsWindow::CSelectPackageDefsWindow(CSelectPackageDefsModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Select Packages"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(static_cast<int>(kPackageDefColumnNames.size()));
    QStringList headers;
    for (const char* name : kPackageDefColumnNames)
        headers << QString::fromLatin1(name);
    m_list->setHeaderLabels(headers);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSectionsMovable(true);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    m_selectAll = new QPushButton(this);
    buttons->addWidget(m_selectAll);
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The marks are read first because Fill clears the list and redraws it from the model.
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        ReadChecks();
        m_model.PressButton();
        Fill();
    });
    // ReadChecks matches list and model by row number, so it must run while both still have the
    // order from before the sort.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        ReadChecks();
        m_model.SortBy(column);
        Fill();
    });
    // Fill raises itemChanged as well, for the texts and marks it sets. Without the m_filling test
    // ReadChecks would copy half-built, still unchecked rows over the model's marks.
    connect(m_list, &QTreeWidget::itemChanged, this, [this] {
        if (m_filling)
            return;
        ReadChecks();
        m_selectAll->setText(QString::fromStdString(m_model.ButtonText()));
    });
    connect(m_ok, &QPushButton::clicked, this, &CSelectPackageDefsWindow::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The placement holds left, top, width and height, the order OnOK passes to the model; only
    // the size is applied here.
    if (const auto placement = CSelectPackageDefsModel::StoredPlacement()) {
        const auto& p = *placement;
        if (p[2] > 0 && p[3] > 0)
            resize(p[2], p[3]);
    } else {
        resize(760, 360);
    }
    Fill();
}

void CSelectPackageDefsWindow::Fill()
{
    m_filling = true;
    m_list->clear();
    for (int row = 0; row < m_model.RowCount(); ++row) {
        auto* item = new QTreeWidgetItem(m_list);
        for (int column = 0; column < m_list->columnCount(); ++column)
            item->setText(column, QString::fromStdString(m_model.Text(row, column)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, m_model.Checked(row) ? Qt::Checked : Qt::Unchecked);
    }
    m_selectAll->setText(QString::fromStdString(m_model.ButtonText()));
    m_filling = false;
}

void CSelectPackageDefsWindow::ReadChecks()
{
    // Toggle flips a mark, so it is called just for the rows where list and model differ.
    for (int row = 0; row < m_model.RowCount() && row < m_list->topLevelItemCount(); ++row) {
        const bool checked = m_list->topLevelItem(row)->checkState(0) == Qt::Checked;
        if (checked != m_model.Checked(row))
            m_model.Toggle(row);
    }
}

void CSelectPackageDefsWindow::OnOK()
{
    ReadChecks();
    std::vector<int> widths;
    // columnWidth takes the logical column, so dragging a header section elsewhere does not change
    // the order of the widths.
    for (int column = 0; column < m_list->columnCount(); ++column)
        widths.push_back(m_list->columnWidth(column));
    const QRect r = geometry();
    if (const auto refusal = m_model.Ok({r.left(), r.top(), r.width(), r.height()}, widths)) {
        ShowMessage(MSGICON_EXCLAMATION, "Warning", *refusal);
        return;
    }
    accept();
}
