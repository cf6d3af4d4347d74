/*
 * Shows the stencil settings page and keeps its controls and the page model in step. The
 * constructor fills the controls from the model before it connects a signal, so building the page
 * writes nothing back. After that, units, precision, zero stripping, annotation, thickness and
 * corner radius go to the model as they are edited, and the two numeric texts are read back to
 * show what the model kept. The stepped-export naming and the separate-files box have no such
 * connection and reach the model in Store, so the owner must call it before using those settings.
 */
#include "app/StencilSettingsPageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <string>

#include "layers/StepExport.h"
#include "stencil/generation/StencilGenerationDialog.h"

namespace {

// The export record's naming texts in the page's order: sides, suffixes, extensions.
std::string* ExportField(CStepExportSettings& s, int i)
{
    // The order is shared with m_fields: the constructor and Store both use the same index for the
    // edit and for the text here. The index must be 0 to 5, as nothing checks it.
    std::string* fields[] = {&s.TopText, &s.BottomText, &s.CutSuffix, &s.StepSuffix, &s.CutExtension, &s.StepExtension};
    return fields[i];
}

}  // namespace

CStencilSettingsPageView::CStencilSettingsPageView(CCfgStencilSettingsPage& model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    // Both radio buttons become children of this box through its layout. Qt makes sibling radio
    // buttons exclusive, so checking one clears the other without further code.
    auto* units = new QGroupBox("Stencil Thickness Units");
    auto* unitsLayout = new QVBoxLayout(units);
    m_mils = new QRadioButton("Mils");
    m_microns = new QRadioButton("Microns");
    unitsLayout->addWidget(m_mils);
    unitsLayout->addWidget(m_microns);
    (model.microns ? m_microns : m_mils)->setChecked(true);
    layout->addWidget(units);

    m_precision = new QListWidget;
    layout->addWidget(new QLabel("Precision"));
    layout->addWidget(m_precision);
    auto* note = new QLabel("* Database resolution");
    note->setAlignment(Qt::AlignRight);
    layout->addWidget(note);
    m_noZeros = new QCheckBox("Don't display trailing zeros");
    m_noZeros->setChecked(model.noTrailingZeros);
    m_annotate = new QCheckBox("Annotate Step Polygons");
    m_annotate->setChecked(model.annotate);
    layout->addWidget(m_noZeros);
    layout->addWidget(m_annotate);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Stencil Thickness:"), 0, 0);
    m_thickness = new QLineEdit(QString::fromStdString(model.FormatThickness()));
    grid->addWidget(m_thickness, 0, 1);
    grid->addWidget(new QLabel("Draw Stepped Area Rectangle Corner Radius:"), 1, 0);
    m_radius = new QLineEdit(QString::fromStdString(model.CornerRadiusText()));
    grid->addWidget(m_radius, 1, 1);
    layout->addLayout(grid);

    auto* exportGroup = new QGroupBox("Stepped Export Settings");
    auto* eg = new QGridLayout(exportGroup);
    eg->addWidget(new QLabel("Base Name:"), 0, 0);
    m_baseName = new QComboBox;
    m_baseName->setEditable(true);
    m_baseName->addItem(kDesignNamePlaceholder);
    m_baseName->addItem(kLayerNamePlaceholder);
    m_baseName->setCurrentIndex(IsLayerNamePlaceholder(model.exportSettings, false) ? 1 : 0);
    eg->addWidget(m_baseName, 0, 1, 1, 2);
    const char* rows[] = {"Side:", "Suffix:", "Extension:"};
    const char* columns[][2] = {{"Top:", "Bot:"}, {"Cut:", "Step:"}, {"Cut:", "Step:"}};
    for (int r = 0; r < 3; ++r) {
        eg->addWidget(new QLabel(rows[r]), r + 1, 0);
        for (int c = 0; c < 2; ++c) {
            // Row and column give the field index as r * 2 + c. The Suffix row is r = 1 and its
            // Step column is c = 1, so the edit is number 3 and shows StepSuffix.
            auto* edit = new QLineEdit(QString::fromStdString(*ExportField(model.exportSettings, r * 2 + c)));
            // The grid has no labels for its two value columns; this hint names the column, and Qt
            // shows it while the edit is empty.
            edit->setPlaceholderText(columns[r][c]);
            m_fields[r * 2 + c] = edit;
            eg->addWidget(edit, r + 1, c + 1);
        }
    }
    m_separate = new QCheckBox("Export cut (paste) data to separate files");
    m_separate->setChecked(model.exportSettings.SeparateCut != 0);
    eg->addWidget(m_separate, 4, 0, 1, 3);
    layout->addWidget(exportGroup);
    layout->addStretch();

    FillPrecision();
    // One connection serves both buttons: choosing Mils unchecks this one, which arrives here as
    // false. The rows and the thickness text are rebuilt because both come from the model, whose
    // unit has just changed.
    connect(m_microns, &QRadioButton::toggled, this, [this](bool on) {
        m_model.SetMicrons(on);
        FillPrecision();
        m_thickness->setText(QString::fromStdString(m_model.FormatThickness()));
    });
    connect(m_precision, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (item->checkState() == Qt::Checked)
            m_model.CheckRow(m_precision->row(item));
        // Refilled after an untick too: the mark is put back from the model's checked row, so
        // clicking the marked row cannot leave the list without its mark.
        FillPrecision();
        m_thickness->setText(QString::fromStdString(m_model.FormatThickness()));
    });
    connect(m_noZeros, &QCheckBox::toggled, this, [this](bool on) {
        m_model.noTrailingZeros = on;
        m_thickness->setText(QString::fromStdString(m_model.FormatThickness()));
    });
    connect(m_radius, &QLineEdit::editingFinished, this, [this] {
        m_model.ParseCornerRadius(m_radius->text().toStdString());
        // The text is taken from the model again, so the edit shows the value as the model holds
        // it and not as it was typed.
        m_radius->setText(QString::fromStdString(m_model.CornerRadiusText()));
    });
    connect(m_annotate, &QCheckBox::toggled, this, [this](bool on) { m_model.annotate = on; });
    connect(m_thickness, &QLineEdit::editingFinished, this, [this] {
        m_model.ParseThickness(m_thickness->text().toStdString());
        m_thickness->setText(QString::fromStdString(m_model.FormatThickness()));
    });
}

void CStencilSettingsPageView::FillPrecision()
{
    // Setting flags and check states raises itemChanged, whose handler calls this method again.
    // The blocker keeps a refill from starting another one.
    const QSignalBlocker block(m_precision);
    m_precision->clear();
    const int checked = m_model.CheckedRow();
    int row = 0;
    for (const StencilPrecisionRow& r : m_model.Rows()) {
        auto* item = new QListWidgetItem(r.text, m_precision);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(row++ == checked ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, r.places);
    }
}

void CStencilSettingsPageView::Store()
{
    // Both numbers are parsed here as well, since Store may be called while an edit still has the
    // focus and has not yet reported editingFinished.
    m_model.ParseThickness(m_thickness->text().toStdString());
    m_model.ParseCornerRadius(m_radius->text().toStdString());
    m_model.exportSettings.BaseName = m_baseName->currentText().toStdString();
    for (int i = 0; i < 6; ++i)
        *ExportField(m_model.exportSettings, i) = m_fields[i]->text().toStdString();
    m_model.exportSettings.SeparateCut = m_separate->isChecked() ? 1 : 0;
}
