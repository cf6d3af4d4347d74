/*
 * Shows the impedance definitions of a selection model as a table and lets the user choose one by
 * its check box or by a click on its row. A click goes to the model first, and Show then writes
 * the model's choice back to the check boxes, so the model alone decides which rows are chosen.
 * m_filling tells that write-back apart from a user's click. ConnectZCouponPageWindows hooks this
 * window and the text settings window into a coupon page as callbacks.
 */
#include "app/ImpDefSelectionWindow.h"

#include "app/CouponPageViews.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string>

#include "panel/coupons/ImpedanceDefs.h"
#include "panel/coupons/ZCouponPage.h"

// Table rows match m_model.rows index for index and are built once here, so the model's list must
// keep its size and order while the window is open.
CImpDefSelectionWindow::CImpDefSelectionWindow(CImpDefSelectionDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CImpDefSelectionDlg::kCaption));
    auto* layout = new QVBoxLayout(this);
    const auto& columns = CImpDefSelectionDlg::Columns();
    m_rows = new QTableWidget(static_cast<int>(m_model.rows.size()), static_cast<int>(columns.size()), this);
    QStringList titles;
    for (const auto& c : columns)
        titles << QString::fromLatin1(c.title);
    m_rows->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        m_rows->setColumnWidth(c, columns[static_cast<std::size_t>(c)].width);
    m_rows->verticalHeader()->hide();
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int r = 0; r < m_rows->rowCount(); ++r)
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            const auto& row = m_model.rows[static_cast<std::size_t>(r)];
            auto* item = new QTableWidgetItem(QString::fromStdString(row.texts[static_cast<std::size_t>(c)]));
            // The checkable flag alone draws no box; it appears once Show gives the item a check
            // state.
            item->setFlags(c == 0 ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled);
            if (columns[static_cast<std::size_t>(c)].rightAligned)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_rows->setItem(r, c, item);
        }
    layout->addWidget(m_rows, 1);
    // The check box toggles; a click elsewhere on a row chooses it or, when chosen, clears it.
    connect(m_rows, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != 0)
            return;
        const auto row = static_cast<std::size_t>(item->row());
        if ((item->checkState() == Qt::Checked) != m_model.rows[row].chosen)
            m_model.ClickCheckBox(row);
        Show();
    });
    connect(m_rows, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // A click on the check box already arrives through itemChanged; handling column 0 here too
        // would pass it to the model twice.
        if (column == 0 || row < 0)
            return;
        m_model.ClickRow(static_cast<std::size_t>(row));
        Show();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // OK with nothing chosen ends as Cancel.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { m_model.Ok() ? accept() : reject(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Show();
    resize(760, 260);
}

void CImpDefSelectionWindow::Show()
{
    // setCheckState emits itemChanged for a box that changes, and without the flag the handler
    // would call Show again from inside this loop.
    m_filling = true;
    for (int r = 0; r < m_rows->rowCount(); ++r)
        m_rows->item(r, 0)->setCheckState(m_model.rows[static_cast<std::size_t>(r)].chosen ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

void ConnectZCouponPageWindows(CZCouponPage& page, QWidget* parent)
{
    // The callbacks keep the parent pointer, so parent must outlive their last call.
    page.chooseDefinition = [parent](CImpDefSelectionDlg& dlg) {
        CImpDefSelectionWindow window(dlg, parent);
        return window.exec() == QDialog::Accepted;
    };
    page.showTextSettings = [parent](CCouponTextSettingsDlg& dlg) {
        CCouponTextSettingsWindow window(dlg, parent);
        return window.exec() == QDialog::Accepted;
    };
}
