/*
 * Shows a report setup model as check boxes, order lists and shared header and page controls. A
 * click on a block or column stores the pending texts, calls the model to work out what follows,
 * and has Refresh fill the controls from the model again. While Refresh runs, m_refreshing is set,
 * so signals raised by filling the controls cannot write half-updated values back. OK closes the
 * window only when the model agrees.
 */
#include "app/StackupPrintWindow.h"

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

namespace {

// The order must follow the block numbers, since the same index picks the title here and the
// model's blockChecked, blockEnabled and blockOrder.
const char* const kBlockTitles[kStackupReportBlocks] = {
    "Stackup Table", "Board Information", "Standard Notes", "Controlled Impedance", "Designer Notes",
    "Compliance Notes", "Parts", "Hole Charts", "Layers"};
// The values as the stack-up page names them.
const char* const kColumnTitles[kStackupTableColumns] = {
    "Layer", "Thickness", "Function", "Material", "Controlled Impedance", "Dk (Dielectric Constant)",
    "Df (Loss Tangent)", "Drill Span"};

}  // namespace

// A value outside the choices selects nothing. With three choices, 2 picks the last one, 5 leaves
// the box blank but enabled, and -1 leaves it blank and disabled.
void FillReportOrderBox(QComboBox* box, const std::vector<std::string>& choices, int value, bool enabled)
{
    box->clear();
    for (const std::string& c : choices)
        box->addItem(QString::fromStdString(c));
    box->setCurrentIndex(value >= 0 && value < box->count() ? value : -1);
    box->setEnabled(enabled && value >= 0);
}

CStackupPrintWindow::CStackupPrintWindow(CStackupPrintDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Print Report Setup"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);

    layout->addLayout(m_c.MakeHeader(this));

    auto* groups = new QHBoxLayout;
    auto* blockBox = new QGroupBox(QStringLiteral("Print Order"), this);
    auto* blockGrid = new QGridLayout(blockBox);
    for (int b = 0; b < kStackupReportBlocks; ++b) {
        m_blocks[std::size_t(b)] = new QCheckBox(QString::fromLatin1(kBlockTitles[b]), blockBox);
        m_blockOrders[std::size_t(b)] = new QComboBox(blockBox);
        blockGrid->addWidget(m_blocks[std::size_t(b)], b, 0);
        blockGrid->addWidget(m_blockOrders[std::size_t(b)], b, 1);
        // Only the user raises clicked, not setChecked, so Refresh can set the boxes without
        // coming back here. TakeTexts goes first because Refresh rewrites the edits from the model
        // and would drop text not yet stored.
        connect(m_blocks[std::size_t(b)], &QCheckBox::clicked, this, [this, b](bool on) {
            TakeTexts();
            m_model.OnBlockClicked(b, on);
            Refresh();
        });
        // The activated signal too comes only from a user's choice, so refilling the list in
        // Refresh does not call the model.
        connect(m_blockOrders[std::size_t(b)], &QComboBox::activated, this, [this, b](int index) {
            m_model.OnBlockOrderChange(b, index);
            Refresh();
        });
    }
    groups->addWidget(blockBox);
    auto* columnBox = new QGroupBox(QStringLiteral("Order Column"), this);
    auto* columnGrid = new QGridLayout(columnBox);
    for (int c = 0; c < kStackupTableColumns; ++c) {
        m_columns[std::size_t(c)] = new QCheckBox(QString::fromLatin1(kColumnTitles[c]), columnBox);
        m_columnOrders[std::size_t(c)] = new QComboBox(columnBox);
        columnGrid->addWidget(m_columns[std::size_t(c)], c, 0);
        columnGrid->addWidget(m_columnOrders[std::size_t(c)], c, 1);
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
    m_fit = new QCheckBox(QStringLiteral("Fit to page"), columnBox);
    m_dielectric = new QCheckBox(QStringLiteral("Df/Dk values for dielectric layers only"), columnBox);
    m_blank = new QCheckBox(QStringLiteral("Df/Dk blank if value is zero"), columnBox);
    // The three options span both grid columns below the last column row: with eight columns in
    // rows 0 to 7 they take rows 8, 9 and 10.
    columnGrid->addWidget(m_fit, kStackupTableColumns, 0, 1, 2);
    columnGrid->addWidget(m_dielectric, kStackupTableColumns + 1, 0, 1, 2);
    columnGrid->addWidget(m_blank, kStackupTableColumns + 2, 0, 1, 2);
    groups->addWidget(columnBox);
    layout->addLayout(groups);

    layout->addLayout(m_c.MakePages(this, m_model.fontNames, CStackupPrintDlg::PointChoices()));
    m_c.Connect(this, m_model, m_refreshing, [this] { TakeTexts(); }, [this] { Refresh(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Brings in the model's values for the first time; up to here the block and column lists are
    // empty.
    Refresh();
}

void CStackupPrintWindow::TakeTexts()
{
    if (m_refreshing)
        return;
    m_c.Take(m_model);
    // This box is enabled exactly when the model allows table options, so otherwise the three
    // values stay as they were. The other two boxes may be disabled while this one is not; they
    // then still show what Refresh put there, and copying them changes nothing.
    if (m_fit->isEnabled()) {
        m_model.fitToPage = m_fit->isChecked();
        m_model.dielectricOnly = m_dielectric->isChecked();
        m_model.blankIfZero = m_blank->isChecked();
    }
}

void CStackupPrintWindow::Refresh()
{
    m_refreshing = true;
    m_c.Show(m_model, m_model.LogoEnabled());
    // The lists are refilled on each refresh rather than patched, so they follow whatever
    // positions the model offers now.
    const std::vector<std::string> blockChoices = m_model.BlockOrderChoices();
    for (int b = 0; b < kStackupReportBlocks; ++b) {
        m_blocks[std::size_t(b)]->setChecked(m_model.blockChecked[std::size_t(b)]);
        m_blocks[std::size_t(b)]->setEnabled(m_model.blockEnabled[std::size_t(b)]);
        FillReportOrderBox(m_blockOrders[std::size_t(b)], blockChoices, m_model.blockOrder[std::size_t(b)],
                     m_model.blockEnabled[std::size_t(b)]);
    }
    const std::vector<std::string> columnChoices = m_model.ColumnOrderChoices();
    for (int c = 0; c < kStackupTableColumns; ++c) {
        m_columns[std::size_t(c)]->setChecked(m_model.columnChecked[std::size_t(c)]);
        m_columns[std::size_t(c)]->setEnabled(m_model.columnEnabled[std::size_t(c)]);
        FillReportOrderBox(m_columnOrders[std::size_t(c)], columnChoices, m_model.columnOrder[std::size_t(c)],
                     m_model.columnEnabled[std::size_t(c)]);
    }
    m_fit->setChecked(m_model.fitToPage);
    m_fit->setEnabled(m_model.tableOptionsEnabled);
    m_dielectric->setChecked(m_model.dielectricOnly);
    m_blank->setChecked(m_model.blankIfZero);
    // These two need both conditions: with table options on and the Df/Dk options off, only the
    // fit box can be changed.
    m_dielectric->setEnabled(m_model.tableOptionsEnabled && m_model.dfDkOptionsEnabled);
    m_blank->setEnabled(m_model.tableOptionsEnabled && m_model.dfDkOptionsEnabled);
    m_refreshing = false;
}

void CStackupPrintWindow::accept()
{
    TakeTexts();
    // Enter in the layer field can reach OK without the field losing the focus, so the step
    // belonging to that event is run here before the final check.
    if (m_model.layerOptionsEnabled)
        m_model.OnLayersKillFocus();
    if (m_model.OnOK())
        QDialog::accept();
    else
        Refresh();
}

bool CQtStackupPrintWindow::ShowStackupPrintSetup(CStackupPrintDlg& dialog)
{
    CStackupPrintWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
