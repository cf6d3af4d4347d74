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

const char* const kPasteBlockTitles[kPastePrintBlocks] = {"Paste Layer Table", "Layers"};
const char* const kPasteColumnTitles[kPastePrintColumnCount] = {
    "DCode", "Shape", "Thickness", "X-Size", "Y-Size", "Radius", "Device", "Pins",
    "Pitch", "Volume", "Area Ratio", "Aspect Ratio", "Pass", "Quantity", "Footprint Notes"};

}  // namespace

CPastePrintWindow::CPastePrintWindow(CPasteLayerReportPrintDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Print Paste Layer Report Setup"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);

    auto* header = new QGridLayout;
    m_embed = new QCheckBox(QStringLiteral("Embed Logo:"), this);
    m_logo = new QLineEdit(this);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    header->addWidget(m_embed, 0, 0);
    header->addWidget(m_logo, 0, 1);
    header->addWidget(m_browse, 0, 2);
    const char* labels[] = {"Title:", "Line 1 Label:", "Text:", "Line 2 Label:", "Text:", "Optional Text Left:",
                            "Optional Text Right:"};
    QLineEdit** edits[] = {&m_title, &m_label1, &m_text1, &m_label2, &m_text2, &m_optionalLeft, &m_optionalRight};
    for (int i = 0; i < 7; ++i) {
        header->addWidget(new QLabel(QString::fromLatin1(labels[i]), this), i + 1, 0);
        *edits[i] = new QLineEdit(this);
        header->addWidget(*edits[i], i + 1, 1, 1, 2);
    }
    layout->addLayout(header);

    auto* groups = new QHBoxLayout;
    auto* blockBox = new QGroupBox(QStringLiteral("Print Order"), this);
    auto* blockGrid = new QGridLayout(blockBox);
    for (int b = 0; b < kPastePrintBlocks; ++b) {
        m_blocks[std::size_t(b)] = new QCheckBox(QString::fromLatin1(kPasteBlockTitles[b]), blockBox);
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
    for (int c = 0; c < kPastePrintColumnCount; ++c) {
        m_columns[std::size_t(c)] = new QCheckBox(QString::fromLatin1(kPasteColumnTitles[c]), columnBox);
        m_columnOrders[std::size_t(c)] = new QComboBox(columnBox);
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

    auto* pages = new QGridLayout;
    pages->addWidget(new QLabel(QStringLiteral("Layers:"), this), 0, 0);
    m_layers = new QLineEdit(this);
    m_layersButton = new QPushButton(QStringLiteral("..."), this);
    pages->addWidget(m_layers, 0, 1);
    pages->addWidget(m_layersButton, 0, 2);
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
    m_append = new QCheckBox(QStringLiteral("Paste to Paste Error Report"), this);
    m_lists = new QComboBox(this);
    pages->addWidget(m_append, 5, 0);
    pages->addWidget(m_lists, 5, 1);
    layout->addLayout(pages);

    for (const std::string& f : m_model.fontNames)
        m_font->addItem(QString::fromStdString(f));
    for (const std::string& p : ReportPointChoices())
        m_points->addItem(QString::fromStdString(p));
    for (const tagPASTEPRINTERRORLIST& l : m_model.errorLists)
        m_lists->addItem(QString::fromStdString(PasteErrorListLabel(l.made)));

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

void CPastePrintWindow::TakeTexts()
{
    if (m_refreshing)
        return;
    m_model.logoPath = m_logo->text().toStdString();
    m_model.title = m_title->text().toStdString();
    m_model.label1 = m_label1->text().toStdString();
    m_model.text1 = m_text1->text().toStdString();
    m_model.label2 = m_label2->text().toStdString();
    m_model.text2 = m_text2->text().toStdString();
    m_model.optionalLeft = m_optionalLeft->text().toStdString();
    m_model.optionalRight = m_optionalRight->text().toStdString();
    m_model.layersText = m_layers->text().toStdString();
    if (m_model.layerOptionsEnabled) {
        m_model.printIn = m_colour->isChecked() ? 0 : m_blackWhite->isChecked() ? 1 : -1;
        m_model.printBackground = m_background->isChecked();
        m_model.addBorder = m_border->isChecked();
    }
    m_model.fontName = m_font->currentText().toStdString();
    m_model.pointsText = m_points->currentText().toStdString();
    if (m_model.appendEnabled) {
        m_model.append = m_append->isChecked();
        m_model.errorListPick = m_lists->currentIndex();
    }
}

void CPastePrintWindow::Refresh()
{
    m_refreshing = true;
    m_embed->setChecked(m_model.embedLogo);
    m_logo->setText(QString::fromStdString(m_model.logoPath));
    m_logo->setEnabled(m_model.embedLogo);
    m_browse->setEnabled(m_model.embedLogo);
    m_title->setText(QString::fromStdString(m_model.title));
    m_label1->setText(QString::fromStdString(m_model.label1));
    m_text1->setText(QString::fromStdString(m_model.text1));
    m_label2->setText(QString::fromStdString(m_model.label2));
    m_text2->setText(QString::fromStdString(m_model.text2));
    m_optionalLeft->setText(QString::fromStdString(m_model.optionalLeft));
    m_optionalRight->setText(QString::fromStdString(m_model.optionalRight));
    const std::vector<std::string> blockChoices = m_model.BlockOrderChoices();
    for (int b = 0; b < kPastePrintBlocks; ++b) {
        m_blocks[std::size_t(b)]->setChecked(m_model.blockChecked[std::size_t(b)]);
        FillReportOrderBox(m_blockOrders[std::size_t(b)], blockChoices, m_model.blockOrder[std::size_t(b)], true);
    }
    const std::vector<std::string> columnChoices = m_model.ColumnOrderChoices();
    for (int c = 0; c < kPastePrintColumnCount; ++c) {
        m_columns[std::size_t(c)]->setChecked(m_model.columnChecked[std::size_t(c)]);
        m_columns[std::size_t(c)]->setEnabled(m_model.columnsEnabled);
        FillReportOrderBox(m_columnOrders[std::size_t(c)], columnChoices, m_model.columnOrder[std::size_t(c)],
                           m_model.columnsEnabled);
    }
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
    m_append->setChecked(m_model.append);
    m_append->setEnabled(m_model.appendEnabled);
    m_lists->setEnabled(m_model.appendEnabled);
    m_lists->setCurrentIndex(m_model.errorListPick);
    m_refreshing = false;
}

void CPastePrintWindow::accept()
{
    TakeTexts();
    if (m_model.layerOptionsEnabled)
        m_model.OnLayersKillFocus();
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
