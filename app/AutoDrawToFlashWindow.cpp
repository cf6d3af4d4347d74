/*
 * Shows a modal dialog whose fields are loaded from a model by Show and copied back by Collect.
 * The two layer pickers collect first, let the model take the choice and then show the model
 * again, so text typed elsewhere survives the round trip. While the control layer's text changes,
 * the model is kept up to date at once, because it decides whether the paste expansion can be
 * edited. OK collects a last time and closes only if the model agrees.
 */
#include "app/AutoDrawToFlashWindow.h"

#include <cstdlib>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/LayerSelectWindow.h"
#include "layers/LayerRanges.h"
#include "layers/LayerSelect.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "navigator/ui/DropList.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr uint64_t kAdfwControlFlags = LFM_NON_EMPTY | LFM_MASK_TOP | LFM_MASK_BOT | LFM_PASTE_TOP | LFM_PASTE_BOT |
                                       LFM_UNDEFINED;
// The constant has bits 6 to 25 set; the three named flags are taken out of that range, and
// LFM_NON_EMPTY is added afterwards.
constexpr uint32_t kAdfwConversionMask = LFM_NON_EMPTY | (0x3FFFFC0u & ~(LFM_NC | LFM_NC2 | LFM_EXTERNAL_NET));

// The id becomes the object name, by which findChild can reach the edit.
QLineEdit* AdfwEdit(QWidget* parent, const char* id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(id));
    return edit;
}

}  // namespace

CAutoDrawToFlashView::CAutoDrawToFlashView(CDrawToFlashAutoDlg& model, const CLayerTable& design, QWidget* parent)
    : QDialog(parent), m_model(model), m_design(design)
{
    setWindowTitle(QString::fromLatin1(CDrawToFlashAutoDlg::kCaption));
    auto* layout = new QVBoxLayout(this);

    auto* control = new QGroupBox(QStringLiteral("Control Layer"), this);
    auto* cg = new QGridLayout(control);
    m_control = AdfwEdit(control, "2533");
    m_controlPick = new QPushButton(QStringLiteral("..."), control);
    m_controlPick->setObjectName(QStringLiteral("1315"));
    m_paste = AdfwEdit(control, "2541");
    cg->addWidget(m_control, 0, 0);
    cg->addWidget(m_controlPick, 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("Paste Mask Expansion:"), control), 1, 0);
    cg->addWidget(m_paste, 1, 1);
    layout->addWidget(control);

    auto* conversion = new QGroupBox(QStringLiteral("Conversion Layers"), this);
    auto* vg = new QGridLayout(conversion);
    m_conversion = AdfwEdit(conversion, "2534");
    m_conversionPick = new QPushButton(QStringLiteral("..."), conversion);
    m_conversionPick->setObjectName(QStringLiteral("2535"));
    vg->addWidget(m_conversion, 0, 0);
    vg->addWidget(m_conversionPick, 0, 1);
    layout->addWidget(conversion);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* og = new QGridLayout(options);
    m_maxX = AdfwEdit(options, "2538");
    m_maxY = AdfwEdit(options, "2539");
    m_tolerance = AdfwEdit(options, "2536");
    og->addWidget(new QLabel(QStringLiteral("Maximum Size X:"), options), 0, 0);
    og->addWidget(m_maxX, 0, 1);
    og->addWidget(new QLabel(QStringLiteral("Y:"), options), 0, 2);
    og->addWidget(m_maxY, 0, 3);
    og->addWidget(new QLabel(QStringLiteral("Tolerance:"), options), 1, 0);
    og->addWidget(m_tolerance, 1, 1);
    m_rotated = new QCheckBox(QStringLiteral("Replace patterns rotated 90 degrees"), options);
    m_rotated->setObjectName(QStringLiteral("2537"));
    m_custom = new QCheckBox(QStringLiteral("Replace with custom when no intrinsic aperture is identified"), options);
    m_custom->setObjectName(QStringLiteral("2542"));
    m_window = new QCheckBox(QStringLiteral("Window control layer data"), options);
    m_window->setObjectName(QStringLiteral("2540"));
    og->addWidget(m_rotated, 2, 0, 1, 4);
    og->addWidget(m_custom, 3, 0, 1, 4);
    og->addWidget(m_window, 4, 0, 1, 4);
    layout->addWidget(options);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAutoDrawToFlashView::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_controlPick, &QPushButton::clicked, this, [this] { PickControl(); });
    connect(m_conversionPick, &QPushButton::clicked, this, [this] { PickConversion(); });
    // textChanged also fires for setText, so a layer set by Show passes through here too. The text
    // is stored first, so that the model answers for what the field now holds.
    connect(m_control, &QLineEdit::textChanged, this, [this] {
        m_model.controlText = m_control->text().toStdString();
        m_paste->setEnabled(m_model.IsPasteExpansionEnabled());
    });
    Show();
}

// Copies the texts as typed, without parsing or checking them; judging them is left to the model's
// Ok.
void CAutoDrawToFlashView::Collect()
{
    m_model.controlText = m_control->text().toStdString();
    m_model.conversionText = m_conversion->text().toStdString();
    m_model.pasteExpansionText = m_paste->text().toStdString();
    m_model.maxSizeXText = m_maxX->text().toStdString();
    m_model.maxSizeYText = m_maxY->text().toStdString();
    m_model.toleranceText = m_tolerance->text().toStdString();
    m_model.replaceRotated = m_rotated->isChecked();
    m_model.useCustom = m_custom->isChecked();
    m_model.window = m_window->isChecked();
}

void CAutoDrawToFlashView::Show()
{
    m_control->setText(QString::fromStdString(m_model.controlText));
    m_conversion->setText(QString::fromStdString(m_model.conversionText));
    m_paste->setText(QString::fromStdString(m_model.pasteExpansionText));
    m_maxX->setText(QString::fromStdString(m_model.maxSizeXText));
    m_maxY->setText(QString::fromStdString(m_model.maxSizeYText));
    m_tolerance->setText(QString::fromStdString(m_model.toleranceText));
    m_rotated->setChecked(m_model.replaceRotated);
    m_custom->setChecked(m_model.useCustom);
    m_window->setChecked(m_model.window);
    // setText sends no textChanged when the text stays the same, so the paste field's state is
    // also set here.
    m_paste->setEnabled(m_model.IsPasteExpansionEnabled());
}

void CAutoDrawToFlashView::PickControl()
{
    // Show rewrites every field from the model at the end, so edits not collected here would be
    // lost.
    Collect();
    bool picked = false;
    // The text counts layers from one and the list from zero: "3" gives 2. Empty or non-numeric
    // text makes atoi return 0, which gives -1.
    const int current = std::atoi(m_model.controlText.c_str()) - 1;
    // picked tells a choice from a dismissal, so the returned number is not used unless it is set.
    const int chosen = PickLayerDropList(m_design, m_controlPick, nullptr, current, kAdfwControlFlags, &picked);
    if (!picked)
        return;
    // The list's answer is one higher than the number the model takes: 4 is passed on as 3.
    m_model.PickControlLayer(chosen - 1);
    Show();
}

void CAutoDrawToFlashView::PickConversion()
{
    Collect();
    // The layers already named in the text are handed to the selection window as its starting
    // selection.
    const std::vector<int> current = LayerListFromText(m_model.conversionText, m_design, true, 0);
    CLayerSelectModel select(m_design, current, kAdfwConversionMask, 1, false);
    CLayerSelectWindow window(select, this);
    // On Cancel the model keeps the text just collected and the fields stay as typed.
    if (window.exec() != QDialog::Accepted)
        return;
    m_model.PickConversionLayers(select.Result());
    Show();
}

// Overrides the dialog's accept so that a false from Ok leaves it open, with the fields still
// holding what was typed.
void CAutoDrawToFlashView::accept()
{
    Collect();
    if (m_model.Ok())
        QDialog::accept();
}

bool CQtAutoDrawToFlashWindow::Run(CDrawToFlashAutoDlg& dialog)
{
    const CLayerTable* design = GetLayerTable();
    // Without a layer table no dialog is shown, and the caller gets the same false as for Cancel.
    if (!design)
        return false;
    CAutoDrawToFlashView view(dialog, *design, m_parent);
    return view.exec() == QDialog::Accepted;
}
