/*
 * Runs the print set-up as a round trip between controls and model. TakeTexts copies the typed
 * texts to the model, the model's handler applies a click or choice, and Refresh writes the
 * resulting state back to the controls. The m_refreshing flag keeps those writes from being read
 * as input. OK takes the texts once more and closes the dialog only when the model agrees.
 */
#include "app/PastePrintWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/StackupPrintWindow.h"
#include "io/export/plot/ReportPrintSetup.h"

namespace {

// Indexed by block number: 0 is the table and 1 the layer pictures, the same numbers that the
// printer tests when it goes through its block order.
const char* const kPasteBlockTitles[kPastePrintBlocks] = {"Paste Layer Table", "Layers"};
// Captions of the check boxes, indexed by column number. The headings on paper come from
// kPastePrintColumns, so a change in the column order has to be made in both tables.
const char* const kPasteColumnTitles[kPastePrintColumnCount] = {
    "DCode", "Shape", "Thickness", "X-Size", "Y-Size", "Radius", "Device", "Pins",
    "Pitch", "Volume", "Area Ratio", "Aspect Ratio", "Pass", "Quantity", "Footprint Notes"};

}  // namespace

CPastePrintWindow::CPastePrintWindow(CPasteLayerReportPrintDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Print Paste Layer Report Setup"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);

    layout->addLayout(m_c.MakeHeader(
        this, {{"Optional Text Left:", &m_optionalLeft}, {"Optional Text Right:", &m_optionalRight}}));

    auto* groups = new QHBoxLayout;
    auto* blockBox = new QGroupBox(QStringLiteral("Print Order"), this);
    auto* blockGrid = new QGridLayout(blockBox);
    for (int b = 0; b < kPastePrintBlocks; ++b) {
        m_blocks[std::size_t(b)] = new QCheckBox(QString::fromLatin1(kPasteBlockTitles[b]), blockBox);
        m_blockOrders[std::size_t(b)] = new QComboBox(blockBox);
        blockGrid->addWidget(m_blocks[std::size_t(b)], b, 0);
        blockGrid->addWidget(m_blockOrders[std::size_t(b)], b, 1);
        // Refresh rewrites the edits from the model, so typed text is taken first or it would be
        // lost. The clicked signal is not sent by setChecked, so Refresh does not start this
        // handler again.
        connect(m_blocks[std::size_t(b)], &QCheckBox::clicked, this, [this, b](bool on) {
            TakeTexts();
            m_model.OnBlockClicked(b, on);
            Refresh();
        });
        // The activated signal comes from a choice by the user, not from setCurrentIndex, so
        // filling the list in Refresh does not end up here.
        connect(m_blockOrders[std::size_t(b)], &QComboBox::activated, this, [this, b](int index) {
            m_model.OnBlockOrderChange(b, index);
            Refresh();
        });
    }
    groups->addWidget(blockBox);
    auto* columnBox = new QGroupBox(QStringLiteral("Order Column"), this);
    auto* columnGrid = new QGridLayout(columnBox);
    for (int c = 0; c < kPastePrintColumnCount; ++c) {
        m_columns[std::size_t(c)] = new QCheckBox(QString::fromLatin1(kPasteColumnTitles[c]), columnBox);
        m_columnOrders[std::size_t(c)] = new QComboBox(columnBox);
        // Eight columns go below each other, then the next pair of grid columns starts. Column 9,
        // "Volume", lands in row 9 % 8 = 1 with its box in grid column 2 and its order list in 3.
        columnGrid->addWidget(m_columns[std::size_t(c)], c % 8, (c / 8) * 2);
        columnGrid->addWidget(m_columnOrders[std::size_t(c)], c % 8, (c / 8) * 2 + 1);
        connect(m_columns[std::size_t(c)], &QCheckBox::clicked, this, [this, c](bool on) {
            TakeTexts();
            m_model.OnColumnClicked(c, on);
            Refresh();
        });
        connect(m_columnOrders[std::size_t(c)], &QComboBox::activated, this, [this, c](int index) {
            m_model.OnColumnOrderChange(c, index);
            Refresh();
        });
    }
    groups->addWidget(columnBox);
    layout->addLayout(groups);

    QGridLayout* pages = m_c.MakePages(this, m_model.fontNames, ReportPointChoices());
    m_append = new QCheckBox(QStringLiteral("Paste to Paste Error Report"), this);
    m_lists = new QComboBox(this);
    pages->addWidget(m_append, 5, 0);
    pages->addWidget(m_lists, 5, 1);
    layout->addLayout(pages);

    // The rows keep the order of errorLists, so the row index is what errorListPick holds. They
    // are added before the first Refresh, which selects that row.
    for (const tagPASTEPRINTERRORLIST& l : m_model.errorLists)
        m_lists->addItem(QString::fromStdString(PasteErrorListLabel(l.made)));

    m_c.Connect(this, m_model, m_refreshing, [this] { TakeTexts(); }, [this] { Refresh(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    Refresh();
}

void CPastePrintWindow::TakeTexts()
{
    // While Refresh is running, some controls still show old values; reading them now would
    // overwrite the model with a mixture of old and new.
    if (m_refreshing)
        return;
    m_c.Take(m_model);
    m_model.optionalLeft = m_optionalLeft->text().toStdString();
    m_model.optionalRight = m_optionalRight->text().toStdString();
    // With the append controls disabled, the model keeps its own choice and list.
    if (m_model.appendEnabled) {
        m_model.append = m_append->isChecked();
        m_model.errorListPick = m_lists->currentIndex();
    }
}

void CPastePrintWindow::Refresh()
{
    // Stays set until the last control is written. A return in between would leave TakeTexts
    // switched off for good.
    m_refreshing = true;
    m_c.Show(m_model, m_model.embedLogo);
    m_optionalLeft->setText(QString::fromStdString(m_model.optionalLeft));
    m_optionalRight->setText(QString::fromStdString(m_model.optionalRight));
    const std::vector<std::string> blockChoices = m_model.BlockOrderChoices();
    for (int b = 0; b < kPastePrintBlocks; ++b) {
        m_blocks[std::size_t(b)]->setChecked(m_model.blockChecked[std::size_t(b)]);
        FillReportOrderBox(m_blockOrders[std::size_t(b)], blockChoices, m_model.blockOrder[std::size_t(b)], true);
    }
    // The order choices are asked from the model each time, since a click on a box can change what
    // the lists offer.
    const std::vector<std::string> columnChoices = m_model.ColumnOrderChoices();
    for (int c = 0; c < kPastePrintColumnCount; ++c) {
        m_columns[std::size_t(c)]->setChecked(m_model.columnChecked[std::size_t(c)]);
        m_columns[std::size_t(c)]->setEnabled(m_model.columnsEnabled);
        FillReportOrderBox(m_columnOrders[std::size_t(c)], columnChoices, m_model.columnOrder[std::size_t(c)],
                           m_model.columnsEnabled);
    }
    m_append->setChecked(m_model.append);
    m_append->setEnabled(m_model.appendEnabled);
    m_lists->setEnabled(m_model.appendEnabled);
    m_lists->setCurrentIndex(m_model.errorListPick);
    m_refreshing = false;
}

void CPastePrintWindow::accept()
{
    TakeTexts();
    // OK can come while the layers edit still has the focus, so its focus-loss step is run here
    // before the model checks the set-up.
    if (m_model.layerOptionsEnabled)
        m_model.OnLayersKillFocus();
    // On refusal the window stays open, and Refresh shows whatever the model changed while
    // checking.
    if (m_model.OnOK())
        QDialog::accept();
    else
        Refresh();
}

bool CQtPastePrintWindow::ShowPastePrintSetup(CPasteLayerReportPrintDlg& dialog)
{
    CPastePrintWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
