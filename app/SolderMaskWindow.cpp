/*
 * Builds the solder mask window from numbered controls and ties them to their model. The edits,
 * check boxes and radio buttons are made through one control set, laid out in group boxes and
 * grids, and connected to the model in a single call at the end. OK asks the model before the
 * window closes, while Cancel closes it directly.
 */
#include "app/SolderMaskWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "app/ModelControls.h"
#include "fab/mask/SolderMaskDialog.h"

using Smd = CSolderMaskDlg;

CSolderMaskWindow::CSolderMaskWindow(CSolderMaskDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(model.Caption());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Controls made through c can be fetched later by the same number with Button and Edit.
    CModelControls& c = m_controls;

    QGridLayout* sides = nullptr;
    m_sideGroup = MaskSidesGroup(c, model.GroupTitle(), Smd::kTopMask, Smd::kBottomMask, Smd::kMaxErrors, sides);

    // The group boxes start without a parent. They become children of the window when the layout
    // holding them joins the window's own layout, and Qt then deletes them with it.
    auto* oversize = new QGroupBox("Oversize");
    auto* oversizeGrid = new QGridLayout(oversize);
    AddLabelled(oversizeGrid, 0, "Desired:", c.NewEdit(Smd::kDesired));
    AddLabelled(oversizeGrid, 1, "Minimum:", c.NewEdit(Smd::kMinimum));

    auto* spacing = new QGroupBox("Minimum Spacing");
    auto* spacingGrid = new QGridLayout(spacing);
    AddLabelled(spacingGrid, 0, "Mask Opening:", c.NewEdit(Smd::kOpeningSpacing));
    AddLabelled(spacingGrid, 1, "Mask to Trace:", c.NewEdit(Smd::kTraceSpacing));

    QGroupBox* alignment = MaskAlignmentGroup(c, Smd::kTolerance);

    auto* pads = new QGridLayout;
    AddFinePitchRows(c, pads, 2, Smd::kDetectFinePitch, Smd::kEdgeToEdge, Smd::kCentreToCentre, Smd::kFinePitchSpacing);
    pads->addWidget(c.Check(Smd::kIgnoreSmall, "Ignore pads on electirical layer less than:"), 3, 0);
    pads->addWidget(c.NewEdit(Smd::kIgnoreSize), 3, 1);

    auto* data = new QGroupBox("Data Control");
    auto* dataBox = new QVBoxLayout(data);
    dataBox->addWidget(c.Check(Smd::kIgnoreSelectGroup, "Don't check items in Select Group"));
    dataBox->addWidget(c.Check(Smd::kConvertDrawn, "Convert drawn mask layer"));

    auto* fix = new QGridLayout;
    fix->addWidget(c.Check(Smd::kFixErrors, "Fix Errors by"), 0, 0);
    fix->addWidget(c.Radio(Smd::kResizing, "Resizing Opening"), 0, 1);
    fix->addWidget(c.Radio(Smd::kShaving, "Shaving Opening"), 0, 2);
    // Each radio pair is exclusive on its own, not with the other pair.
    c.Exclusive(this, Smd::kEdgeToEdge, Smd::kCentreToCentre);
    c.Exclusive(this, Smd::kResizing, Smd::kShaving);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* columns = new QGridLayout;
    columns->addWidget(m_sideGroup, 0, 0);
    columns->addWidget(oversize, 1, 0);
    columns->addWidget(spacing, 2, 0);
    columns->addWidget(alignment, 0, 1);
    columns->addLayout(pads, 1, 1);
    columns->addWidget(data, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(fix);
    layout->addWidget(buttons);

    // Comes after the last numbered control is made, so the whole set is there to be connected.
    c.Connect(this, MaskDialogModel(model));
    connect(buttons, &QDialogButtonBox::accepted, this, &CSolderMaskWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// When the model's OnOK returns false nothing is closed: exec keeps running and the user can go on
// editing.
void CSolderMaskWindow::accept()
{
    if (m_model.OnOK())
        QDialog::accept();
}

// Blocks until the window is closed. The window is gone on return, so the caller reads the
// settings from the dialog object.
bool CQtWindowDialogs::ShowSolderMask(CSolderMaskDlg& dialog)
{
    CSolderMaskWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
