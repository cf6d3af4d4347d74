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

const char* const kBlockTitles[kStackupReportBlocks] = {
    "Stackup Table", "Board Information", "Standard Notes", "Controlled Impedance", "Designer Notes",
    "Compliance Notes", "Parts", "Hole Charts", "Layers"};
// The values as the stack-up page names them.
const char* const kColumnTitles[kStackupTableColumns] = {
    "Layer", "Thickness", "Function", "Material", "Controlled Impedance", "Dk (Dielectric Constant)",
    "Df (Loss Tangent)", "Drill Span"};

}  // namespace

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

    auto* header = new QGridLayout;
    m_embed = new QCheckBox(QStringLiteral("Embed Logo:"), this);
    m_logo = new QLineEdit(this);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    header->addWidget(m_embed, 0, 0);
    header->addWidget(m_logo, 0, 1);
    header->addWidget(m_browse, 0, 2);
    const char* labels[] = {"Title:", "Line 1 Label:", "Text:", "Line 2 Label:", "Text:"};
    QLineEdit** edits[] = {&m_title, &m_label1, &m_text1, &m_label2, &m_text2};
    for (int i = 0; i < 5; ++i) {
        header->addWidget(new QLabel(QString::fromLatin1(labels[i]), this), i + 1, 0);
        *edits[i] = new QLineEdit(this);
        header->addWidget(*edits[i], i + 1, 1, 1, 2);
    }
    layout->addLayout(header);

    auto* groups = new QHBoxLayout;
    auto* blockBox = new QGroupBox(QStringLiteral("Print Order"), this);
    auto* blockGrid = new QGridLayout(blockBox);
    for (int b = 0; b < kStackupReportBlocks; ++b) {
        m_blocks[std::size_t(b)] = new QCheckBox(QString::fromLatin1(kBlockTitles[b]), blockBox);
        m_blockOrders[std::size_t(b)] = new QComboBox(blockBox);
        blockGrid->addWidget(m_blocks[std::size_t(b)], b, 0);
        blockGrid->addWidget(m_blockOrders[std::size_t(b)], b, 1);
        connect(m_blocks[std::size_t(b)], &QCheckBox::clicked, this, [this, b](bool on) {
            TakeTexts();
            m_model.OnBlockClicked(b, on);
            Refresh();
        });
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
    columnGrid->addWidget(m_fit, kStackupTableColumns, 0, 1, 2);
    columnGrid->addWidget(m_dielectric, kStackupTableColumns + 1, 0, 1, 2);
    columnGrid->addWidget(m_blank, kStackupTableColumns + 2, 0, 1, 2);
    groups->addWidget(columnBox);
    layout->addLayout(groups);

    auto* pages = new QGridLayout;
    pages->addWidget(new QLabel(QStringLiteral("Layers:"), this), 0, 0);
    m_layers = new QLineEdit(this);
    m_layersButton = new QPushButton(QStringLiteral("..."), this);
    pages->addWidget(m_layers, 0, 1);
    pages->addWidget(m_layersButton, 0, 2);
    pages->addWidget(new QLabel(QStringLiteral("Print in:"), this), 1, 0);
    m_colour = new QRadioButton(QStringLiteral("Color"), this);
    m_blackWhite = new QRadioButton(QStringLiteral("Black && White"), this);
    auto* radios = new QHBoxLayout;
    radios->addWidget(m_colour);
    radios->addWidget(m_blackWhite);
    pages->addLayout(radios, 1, 1);
    m_background = new QCheckBox(QStringLiteral("Print Background"), this);
    m_border = new QCheckBox(this);
    pages->addWidget(m_background, 2, 1);
    pages->addWidget(m_border, 3, 1);
    pages->addWidget(new QLabel(QStringLiteral("Font:"), this), 4, 0);
    m_font = new QComboBox(this);
    m_points = new QComboBox(this);
    auto* fonts = new QHBoxLayout;
    fonts->addWidget(m_font, 1);
    fonts->addWidget(m_points);
    pages->addLayout(fonts, 4, 1);
    layout->addLayout(pages);

    for (const std::string& f : m_model.fontNames)
        m_font->addItem(QString::fromStdString(f));
    for (const std::string& p : CStackupPrintDlg::PointChoices())
        m_points->addItem(QString::fromStdString(p));

    connect(m_embed, &QCheckBox::clicked, this, [this](bool on) {
        TakeTexts();
        m_model.OnEmbedLogoClicked(on);
        Refresh();
    });
    connect(m_browse, &QPushButton::clicked, this, [this] {
        TakeTexts();
        m_model.OnLogoBrowse();
        Refresh();
    });
    connect(m_layers, &QLineEdit::editingFinished, this, [this] {
        if (m_refreshing)
            return;
        TakeTexts();
        m_model.OnLayersKillFocus();
        Refresh();
    });
    connect(m_layersButton, &QPushButton::clicked, this, [this] {
        TakeTexts();
        m_model.OnLayersButton();
        Refresh();
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    Refresh();
}

void CStackupPrintWindow::TakeTexts()
{
    if (m_refreshing)
        return;
    m_model.logoPath = m_logo->text().toStdString();
    m_model.title = m_title->text().toStdString();
    m_model.label1 = m_label1->text().toStdString();
    m_model.text1 = m_text1->text().toStdString();
    m_model.label2 = m_label2->text().toStdString();
    m_model.text2 = m_text2->text().toStdString();
    m_model.layersText = m_layers->text().toStdString();
    if (m_fit->isEnabled()) {
        m_model.fitToPage = m_fit->isChecked();
        m_model.dielectricOnly = m_dielectric->isChecked();
        m_model.blankIfZero = m_blank->isChecked();
    }
    if (m_model.layerOptionsEnabled) {
        m_model.printIn = m_colour->isChecked() ? 0 : m_blackWhite->isChecked() ? 1 : -1;
        m_model.printBackground = m_background->isChecked();
        m_model.addBorder = m_border->isChecked();
    }
    m_model.fontName = m_font->currentText().toStdString();
    m_model.pointsText = m_points->currentText().toStdString();
}

void CStackupPrintWindow::Refresh()
{
    m_refreshing = true;
    m_embed->setChecked(m_model.embedLogo);
    m_logo->setText(QString::fromStdString(m_model.logoPath));
    m_logo->setEnabled(m_model.LogoEnabled());
    m_browse->setEnabled(m_model.LogoEnabled());
    m_title->setText(QString::fromStdString(m_model.title));
    m_label1->setText(QString::fromStdString(m_model.label1));
    m_text1->setText(QString::fromStdString(m_model.text1));
    m_label2->setText(QString::fromStdString(m_model.label2));
    m_text2->setText(QString::fromStdString(m_model.text2));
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
    m_dielectric->setEnabled(m_model.tableOptionsEnabled && m_model.dfDkOptionsEnabled);
    m_blank->setEnabled(m_model.tableOptionsEnabled && m_model.dfDkOptionsEnabled);
    m_layers->setText(QString::fromStdString(m_model.layersText));
    const bool pages = m_model.layerOptionsEnabled;
    for (QWidget* w : std::initializer_list<QWidget*>{m_layers, m_layersButton, m_colour, m_blackWhite, m_background,
                                                      m_border})
        w->setEnabled(pages);
    m_colour->setAutoExclusive(false);
    m_blackWhite->setAutoExclusive(false);
    m_colour->setChecked(m_model.printIn == 0);
    m_blackWhite->setChecked(m_model.printIn == 1);
    m_colour->setAutoExclusive(true);
    m_blackWhite->setAutoExclusive(true);
    m_background->setChecked(m_model.printBackground);
    m_border->setChecked(m_model.addBorder);
    m_border->setText(QString::fromStdString(m_model.BorderCaption()));
    m_font->setCurrentIndex(std::max(0, m_font->findText(QString::fromStdString(m_model.fontName))));
    m_points->setCurrentIndex(std::max(0, m_points->findText(QString::fromStdString(m_model.pointsText))));
    m_refreshing = false;
}

void CStackupPrintWindow::accept()
{
    TakeTexts();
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
