/*
 * Lets the user choose coupons, their folder names, a destination and two output formats, all kept
 * in the model. Each edit goes to the model first, and Fill or ShowSummaries then shows what the
 * model made of it. m_filling separates Fill's own writes to the table from the user's, as both
 * raise itemChanged. OK closes the window only if the model's Ok succeeds.
 */
#include "app/CouponExportWindow.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string>

#include "app/ExportNcWindow.h"
#include "app/GerberWindows.h"
#include "io/gerber/FormatDialogs.h"
#include "io/nc/NcExportDialog.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponExportDialog.h"

namespace {

QString QText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CCouponExportWindow::CCouponExportWindow(CExportCouponGbrNCDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CExportCouponGbrNCDlg::kTitle));
    auto* layout = new QVBoxLayout(this);

    auto* folderRow = new QHBoxLayout;
    m_destination = new QLineEdit(QText(m_model.destination), this);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    folderRow->addWidget(new QLabel(QStringLiteral("Destination:"), this));
    folderRow->addWidget(m_destination, 1);
    folderRow->addWidget(browse);
    layout->addLayout(folderRow);
    // editingFinished comes on Enter or when the focus leaves, so the model is not told of each
    // keystroke.
    connect(m_destination, &QLineEdit::editingFinished, this,
            [this] { m_model.ChooseDestination(m_destination->text().toStdString()); });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Select Export Folder"), m_destination->text());
        if (chosen.isEmpty())
            return;
        // setText does not raise editingFinished, so the model has to be told of the chosen folder
        // directly. A cancelled folder dialog gives an empty string and leaves everything as it
        // was.
        m_destination->setText(chosen);
        m_model.ChooseDestination(chosen.toStdString());
    });

    m_rows = new QTableWidget(0, 2, this);
    m_rows->setHorizontalHeaderLabels(
        {QString::fromLatin1(CExportCouponGbrNCDlg::kFirstColumn), QString::fromLatin1(CExportCouponGbrNCDlg::kSecondColumn)});
    m_rows->horizontalHeader()->setStretchLastSection(true);
    m_rows->verticalHeader()->hide();
    m_rows->setShowGrid(true);
    m_rows->setEditTriggers(QAbstractItemView::DoubleClicked);
    layout->addWidget(m_rows, 1);
    // One signal covers both a changed check and a changed text, without saying which. The handler
    // therefore compares the check with the model and toggles only on a difference, then passes
    // the text on in either case.
    connect(m_rows, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != 0)
            return;
        const auto row = static_cast<std::size_t>(item->row());
        if (row >= m_model.rows.size())
            return;
        const bool checked = item->checkState() == Qt::Checked;
        if (checked != m_model.rows[row].selected)
            m_model.ToggleRow(row);  // an invalid coupon warns and stays unselected
        m_model.EditRowText(row, item->text().toStdString());
        // The model may have refused the check or kept another text, so the table is filled again
        // from it.
        Fill();
    });

    // The first two parameters are references to the member pointers, so that each call creates
    // one row and stores its label and button in the window.
    auto formatRow = [this, layout](QLabel*& summary, QPushButton*& button, const char* text) {
        auto* row = new QHBoxLayout;
        summary = new QLabel(this);
        button = new QPushButton(QString::fromLatin1(text), this);
        row->addWidget(summary, 1);
        row->addWidget(button);
        layout->addLayout(row);
    };
    formatRow(m_gerberSummary, m_gerberFormat, "Gerber Format...");
    formatRow(m_ncSummary, m_ncFormat, "NC Format...");
    // Held as replaceable functions and looked up at the click, so a caller can set another one
    // after construction.
    showGerberFormat = [this](CGerberExportFormatModel& format) {
        CGerberExportFormatWindow window(format, this);
        return window.exec() == QDialog::Accepted;
    };
    showNcFormat = [this](CExportDrillFormatDialog& format) {
        CExportDrillFormatWindow window(format, this);
        return window.exec() == QDialog::Accepted;
    };
    connect(m_gerberFormat, &QPushButton::clicked, this, [this] {
        CGerberExportFormatModel format(m_model.gerberFormat, "Selected Coupons");
        // The steps run left to right: an unset function or a cancelled window stops before
        // format.Ok, and the summaries change only when all succeed.
        if (showGerberFormat && showGerberFormat(format) && format.Ok())
            ShowSummaries();
    });
    connect(m_ncFormat, &QPushButton::clicked, this, [this] {
        CExportDrillFormatDialog format(m_model.ncFormat);
        if (showNcFormat && showNcFormat(format)) {
            format.Ok();
            ShowSummaries();
        }
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The action role keeps the window open when the button is pressed.
    m_select = buttons->addButton(QText(m_model.SelectButtonText()), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(m_select, &QPushButton::clicked, this, [this] {
        m_model.PressSelectButton();
        Fill();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The destination is read once more, so that Ok works with the text now in the field. If
        // Ok returns false the window stays open.
        m_model.ChooseDestination(m_destination->text().toStdString());
        if (m_model.Ok())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Fill also sets the select button's text, and ShowSummaries needs both labels, so they run
    // only after all widgets exist.
    Fill();
    ShowSummaries();
    resize(520, 360);
    const int w = m_rows->viewport()->width();
    // The first column gets 66 percent of the width less 5 pixels, rounded to the nearest: a width
    // of 505 gives 330.5, cut to 330. The last section stretches over the rest.
    m_rows->setColumnWidth(0, static_cast<int>(0.66 * (w - 5) + 0.5));
}

void CCouponExportWindow::Fill()
{
    // Items are updated in place: Fill also runs from an item's own change signal.
    m_filling = true;
    m_rows->setRowCount(static_cast<int>(m_model.rows.size()));
    for (std::size_t i = 0; i < m_model.rows.size(); ++i) {
        const SExportCouponRow& r = m_model.rows[i];
        const int row = static_cast<int>(i);
        // item returns null for a cell that has never been set, so items are made once and reused
        // by later calls.
        QTableWidgetItem* folder = m_rows->item(row, 0);
        if (!folder) {
            folder = new QTableWidgetItem;
            folder->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
            m_rows->setItem(row, 0, folder);
        }
        folder->setText(QText(r.text));
        folder->setCheckState(r.selected ? Qt::Checked : Qt::Unchecked);
        QTableWidgetItem* name = m_rows->item(row, 1);
        if (!name) {
            name = new QTableWidgetItem;
            // Without the editable flag the coupon name can't be changed here, unlike the folder
            // text beside it.
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_rows->setItem(row, 1, name);
        }
        // A row may have no coupon; its name cell is then empty.
        name->setText(QText(r.coupon ? r.coupon->name : std::string()));
    }
    m_select->setText(QText(m_model.SelectButtonText()));
    m_filling = false;
}

void CCouponExportWindow::ShowSummaries()
{
    m_gerberSummary->setText(QStringLiteral("Gerber: ") + QText(FormatSummaryText(m_model.gerberFormat)));
    m_ncSummary->setText(QStringLiteral("NC: ") + QText(FormatSummaryText(m_model.ncFormat)));
}
