/*
 * Builds the pad conversion dialog in code and keeps its controls and its model in step. Data
 * moves in two directions: Collect copies the controls into the model, and Show copies the model
 * back and enables the controls by the model's answers. A change of method, or of a box that
 * decides what is enabled, runs Collect and then Show, in that order, because Show overwrites the
 * fields and would lose what was typed but not yet collected. Run opens the dialog modally on the
 * stack and reports whether it was accepted.
 */
#include "app/DpConvertWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "layers/LayerTable.h"
#include "navigator/ui/DropList.h"
#include "shell/WindowDialogs.h"

// The model is held by reference and must outlive the view; design may be null, in which case the
// D-Code pick button does nothing. The widgets are created first, then the connections are made,
// and Show fills everything at the end, as it touches nearly all the controls.
CDpConvertView::CDpConvertView(CDpConvertDialog& model, const CLayerTable* design, QWidget* parent)
    : QDialog(parent), m_model(model), m_design(design)
{
    setWindowTitle(QString::fromLatin1(CDpConvertDialog::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout();
    m_calculated = new QLineEdit(this);
    m_calculated->setReadOnly(true);
    m_calculated->setObjectName(QStringLiteral("220"));
    top->addRow(QStringLiteral("Calculated Pad Size:"), m_calculated);
    layout->addLayout(top);

    auto* group = new QGroupBox(QStringLiteral("Replacement Method"), this);
    auto* grid = new QGridLayout(group);
    // The three method buttons share the group box as parent, which makes them exclude one another
    // without a button group. Their index in m_method is the value stored as the model's method.
    m_method[0] = new QRadioButton(QStringLiteral("Create true shape apertures"), group);
    m_method[0]->setObjectName(QStringLiteral("1900"));
    m_intrinsic = new QCheckBox(QStringLiteral("Convert to intrinsic aperture"), group);
    m_intrinsic->setObjectName(QStringLiteral("3370"));
    m_intrinsicTolerance = new QLineEdit(group);
    m_intrinsicTolerance->setObjectName(QStringLiteral("248"));
    grid->addWidget(m_method[0], 0, 0, 1, 3);
    grid->addWidget(m_intrinsic, 1, 1);
    grid->addWidget(m_intrinsicTolerance, 1, 2);
    m_method[1] = new QRadioButton(QStringLiteral("Create standard apertures "), group);
    m_method[1]->setObjectName(QStringLiteral("1901"));
    m_shape = new QComboBox(group);
    m_shape->setObjectName(QStringLiteral("1904"));
    // The combo index is used directly as the shape number, so a shape without a name still gets a
    // blank entry; skipping it would shift the numbers of the entries after it.
    for (int s = 0; s <= 13; ++s)
        m_shape->addItem(QString::fromLatin1(CDpConvertDialog::ShapeChoice(s) ? CDpConvertDialog::ShapeChoice(s) : ""));
    m_size = new QLineEdit(group);
    m_size->setObjectName(QStringLiteral("247"));
    grid->addWidget(m_method[1], 2, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Shape:"), group), 3, 1);
    grid->addWidget(m_shape, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("Change Size:"), group), 4, 1);
    grid->addWidget(m_size, 4, 2);
    m_method[2] = new QRadioButton(QStringLiteral("Specify D-Code"), group);
    m_method[2]->setObjectName(QStringLiteral("1902"));
    m_dcode = new QLineEdit(group);
    m_dcode->setObjectName(QStringLiteral("245"));
    m_dcodePick = new QToolButton(group);
    m_dcodePick->setObjectName(QStringLiteral("246"));
    m_dcodePick->setText(QStringLiteral("..."));
    m_editApertures = new QPushButton(QStringLiteral("Edit Apertures..."), group);
    m_editApertures->setObjectName(QStringLiteral("210"));
    grid->addWidget(m_method[2], 5, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("D-Code:"), group), 6, 1);
    auto* dcodeRow = new QHBoxLayout();
    dcodeRow->addWidget(m_dcode);
    dcodeRow->addWidget(m_dcodePick);
    grid->addLayout(dcodeRow, 6, 2);
    grid->addWidget(m_editApertures, 7, 2);
    layout->addWidget(group);

    auto* form = new QFormLayout();
    m_tolerance = new QLineEdit(this);
    m_tolerance->setObjectName(QStringLiteral("200"));
    form->addRow(QStringLiteral("Tolerance:"), m_tolerance);
    layout->addLayout(form);
    m_rotated = new QCheckBox(QStringLiteral("Replace patterns rotated 90 degrees"), this);
    m_rotated->setObjectName(QStringLiteral("1905"));
    m_useNets = new QCheckBox(QStringLiteral("Use net connectivity"), this);
    m_useNets->setObjectName(QStringLiteral("1906"));
    m_isolated = new QCheckBox(QStringLiteral("Include isolated items"), this);
    m_isolated->setObjectName(QStringLiteral("1921"));
    layout->addWidget(m_rotated);
    layout->addWidget(m_useNets);
    layout->addWidget(m_isolated);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    for (int m = 0; m < 3; ++m)
        connect(m_method[m], &QRadioButton::toggled, this, [this, m](bool on) {
            // A change of method toggles two buttons, one off and one on. Only the one going on is
            // acted on, so a click collects and shows once.
            if (!on)
                return;
            Collect();
            m_model.method = m;
            Show();
        });
    for (QCheckBox* box : {m_intrinsic, m_useNets})
        connect(box, &QCheckBox::toggled, this, [this] {
            // These two boxes influence what the model enables, so the typed fields are saved
            // first and the enabling is then worked out again.
            Collect();
            Show();
        });
    // Only this field's text goes to the model here. The model may rewrite it when the field is
    // left, so the text is read back into the control.
    connect(m_intrinsicTolerance, &QLineEdit::editingFinished, this, [this] {
        m_model.intrinsicText = m_intrinsicTolerance->text().toStdString();
        m_model.LeaveIntrinsicTolerance();
        m_intrinsicTolerance->setText(QString::fromStdString(m_model.intrinsicText));
    });
    connect(m_dcodePick, &QToolButton::clicked, this, [this] {
        // Without a design or an aperture list there is nothing to pick from and the click has no
        // effect. Text that is not a number reads as 0 for the current D-Code.
        const CApertureList* apertures = m_design ? m_design->GetApertureList() : nullptr;
        if (apertures)
            PickDcodeDropList(*apertures, m_dcodePick, m_dcode, m_dcode->text().toInt(), 0);
    });
    connect(m_editApertures, &QPushButton::clicked, this, [this] { RunApertureSetup(m_dcode->text().toInt()); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Accept works on the model, so the controls must be collected first. When it returns
        // false the dialog stays open with the entries as typed.
        Collect();
        if (m_model.Accept())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    int left = 0, upper = 0;
    if (CDpConvertDialog::StoredPosition(left, upper))
        move(left, upper);
    Show();
}

// If no method button is checked the model keeps its method. The texts are copied as they stand,
// without being parsed here.
void CDpConvertView::Collect()
{
    for (int m = 0; m < 3; ++m)
        if (m_method[m]->isChecked())
            m_model.method = m;
    m_model.convertToIntrinsic = m_intrinsic->isChecked();
    m_model.intrinsicText = m_intrinsicTolerance->text().toStdString();
    m_model.shape = m_shape->currentIndex();
    m_model.sizeText = m_size->text().toStdString();
    m_model.dcodeText = m_dcode->text().toStdString();
    m_model.toleranceText = m_tolerance->text().toStdString();
    m_model.replaceRotated = m_rotated->isChecked();
    m_model.useNets = m_useNets->isChecked();
    m_model.includeIsolated = m_isolated->isChecked();
}

void CDpConvertView::Show()
{
    // These are the controls whose toggled signal runs Collect. Unblocked, a setChecked below
    // would collect while half the controls still show old values and write those over the model.
    // The blockers last until the function returns.
    const QSignalBlocker blocks[] = {QSignalBlocker(m_method[0]), QSignalBlocker(m_method[1]),
                                     QSignalBlocker(m_method[2]), QSignalBlocker(m_intrinsic),
                                     QSignalBlocker(m_useNets)};
    (void)blocks;
    if (m_model.method >= 0 && m_model.method < 3)
        m_method[m_model.method]->setChecked(true);
    m_intrinsic->setChecked(m_model.convertToIntrinsic);
    m_intrinsicTolerance->setText(QString::fromStdString(m_model.intrinsicText));
    // A shape outside 0 to 13 clears the selection. A model shape of 20, for instance, shows as
    // index -1, and the next Collect stores -1.
    m_shape->setCurrentIndex(m_model.shape >= 0 && m_model.shape <= 13 ? m_model.shape : -1);
    m_size->setText(QString::fromStdString(m_model.sizeText));
    m_dcode->setText(QString::fromStdString(m_model.dcodeText));
    m_tolerance->setText(QString::fromStdString(m_model.toleranceText));
    m_calculated->setText(QString::fromStdString(m_model.calculatedText));
    m_rotated->setChecked(m_model.replaceRotated);
    m_useNets->setChecked(m_model.useNets);
    m_isolated->setChecked(m_model.includeIsolated);
    // The enabling is asked of the model, so it depends on the method and the boxes having been
    // collected before Show is called.
    m_intrinsic->setEnabled(m_model.IsEnabled(kDpcConvertIntrinsic));
    m_intrinsicTolerance->setEnabled(m_model.IsEnabled(kDpcIntrinsicTolerance));
    m_shape->setEnabled(m_model.IsEnabled(kDpcShape));
    m_size->setEnabled(m_model.IsEnabled(kDpcSize));
    m_dcode->setEnabled(m_model.IsEnabled(kDpcDcode));
    m_dcodePick->setEnabled(m_model.IsEnabled(kDpcDcodePick));
    m_editApertures->setEnabled(m_model.IsEnabled(kDpcEditApertures));
    m_isolated->setEnabled(m_model.IsEnabled(kDpcIncludeIsolated));
}

// QDialog's accept and reject both end here, so Escape and the close box save the position too.
// x() and y() include the window frame, matching the move() in the constructor.
void CDpConvertView::done(int result)
{
    // OK and Cancel both keep where the dialog stood
    CDpConvertDialog::SavePosition(x(), y());
    QDialog::done(result);
}

// True needs both the dialog closed by OK and the model marked as accepted. The view is gone on
// return, while the results remain in the caller's dialog model.
bool CQtDpConvertWindow::Run(CDpConvertDialog& dialog)
{
    CDpConvertView view(dialog, GetLayerTable(), m_parent);
    return view.exec() == QDialog::Accepted && dialog.Accepted();
}
