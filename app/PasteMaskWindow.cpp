/*
 * Lays out the paste mask dialog from controls keyed by the model's control numbers and leaves the
 * judging of the values to the model. The constructor builds the groups and then connects them
 * through a table of model functions, so that changes travel from control to model and come back
 * by a refresh. The drill layer edit is handled apart: its text is handed over before the pick
 * list opens and again before OK is judged. The window keeps a reference to the model, which
 * therefore has to outlive it.
 */
#include "app/PasteMaskWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "app/ExportNcWindow.h"
#include "app/ModelControls.h"
#include "stencil/paste/PasteMaskDialog.h"

using Pmd = CPasteMaskDlg;

CPasteMaskWindow::CPasteMaskWindow(CPasteMaskDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(model.Caption());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    CModelControls& c = m_controls;

    // MaskSidesGroup returns its grid through this pointer; the drill layer label and edit are
    // then added at row 2 of that same grid.
    QGridLayout* sides = nullptr;
    m_sideGroup = MaskSidesGroup(c, model.GroupTitle(), Pmd::kTopMask, Pmd::kBottomMask, Pmd::kMaxErrors, sides);
    sides->addWidget(new QLabel("Thru-hole Drill Layer:"), 2, 0);
    auto* drillRow = new QHBoxLayout;
    drillRow->addWidget(c.NewEdit(Pmd::kDrillLayer));
    m_layerButton = new QPushButton(QStringLiteral("..."));
    m_layerButton->setFixedWidth(28);
    drillRow->addWidget(m_layerButton);
    sides->addLayout(drillRow, 2, 1);

    auto* undersize = new QGroupBox("Undersize");
    auto* undersizeGrid = new QGridLayout(undersize);
    AddLabelled(undersizeGrid, 0, "Desired:", c.NewEdit(Pmd::kUndersize));
    undersizeGrid->addWidget(c.Check(Pmd::kRoundCorners, "Round Corners:"), 1, 0);
    auto* cornerRadios = new QHBoxLayout;
    cornerRadios->addWidget(c.Radio(Pmd::kPercent, "Percent"));
    cornerRadios->addWidget(c.Radio(Pmd::kAmount, "Amount"));
    undersizeGrid->addLayout(cornerRadios, 2, 0);
    undersizeGrid->addWidget(c.NewEdit(Pmd::kCornerValue), 2, 1);

    QGroupBox* alignment = MaskAlignmentGroup(c, Pmd::kTolerance);

    auto* pads = new QGridLayout;
    AddFinePitchRows(c, pads, 3, Pmd::kDetectFinePitch, Pmd::kEdgeToEdge, Pmd::kCentreToCentre, Pmd::kFinePitchSpacing);
    pads->addWidget(new QLabel("Undersize:"), 3, 0);
    auto* fpUndersize = new QGridLayout;
    AddLabelled(fpUndersize, 0, "Perpendicular:", c.NewEdit(Pmd::kPerpendicular));
    AddLabelled(fpUndersize, 1, "Parallel:", c.NewEdit(Pmd::kParallel));
    pads->addLayout(fpUndersize, 3, 1, 1, 2);

    auto* data = new QGroupBox("Data Control");
    auto* dataGrid = new QGridLayout(data);
    dataGrid->addWidget(c.Check(Pmd::kIgnoreSmall, "Ignore pads on electirical layer less than:"), 0, 0);
    dataGrid->addWidget(c.NewEdit(Pmd::kIgnoreSize), 0, 1);
    dataGrid->addWidget(c.Check(Pmd::kIgnoreSelectGroup, "Don't check items in Select Group"), 1, 0, 1, 2);
    dataGrid->addWidget(c.Check(Pmd::kConvertDrawn, "Convert drawn mask layer"), 2, 0, 1, 2);

    QCheckBox* fix = c.Check(Pmd::kFixErrors, "Fix Errors");
    // Each radio pair is exclusive on its own, not with the other pair.
    c.Exclusive(this, Pmd::kEdgeToEdge, Pmd::kCentreToCentre);
    c.Exclusive(this, Pmd::kPercent, Pmd::kAmount);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* columns = new QGridLayout;
    columns->addWidget(m_sideGroup, 0, 0);
    columns->addWidget(undersize, 1, 0);
    columns->addWidget(alignment, 0, 1);
    columns->addLayout(pads, 1, 1);
    columns->addWidget(data, 2, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(fix);
    layout->addWidget(buttons);

    CModelControls::Model functions = MaskDialogModel(model);
    // The visibility rule has to be set before the table is moved into Connect. The lambda holds
    // the model by reference, as the window does.
    functions.visible = [&model](int id) { return model.IsVisible(id); };
    c.Connect(this, std::move(functions));
    connect(m_layerButton, &QPushButton::clicked, this, [this] { PickDrillLayer(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CPasteMaskWindow::accept);
    // Cancel closes the window without asking the model, while OK goes through accept, which the
    // model can refuse.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CPasteMaskWindow::PickDrillLayer()
{
    // What was typed counts first, as the dialog reads its controls before the list drops.
    m_model.SetText(Pmd::kDrillLayer, Edit(Pmd::kDrillLayer)->text().toStdString());
    QMenu menu(m_layerButton);
    const int current = m_model.CurrentDrillLayer();
    // The rows are read back as text: the part before the first space is the layer number counted
    // from 1. A row that starts with "5 " stands for layer index 4; one without a leading number
    // gives 0 - 1 = -1.
    for (const std::string& row : m_model.DrillLayerRows()) {
        QAction* action = menu.addAction(QString::fromStdString(row));
        action->setCheckable(true);
        action->setChecked(action->text().section(QLatin1Char(' '), 0, 0).toInt() - 1 == current);
    }
    // A dismissed menu returns null and the model keeps its layer. The picked action belongs to
    // the menu on the stack, so its text is read before this function ends.
    if (QAction* picked = menu.exec(m_layerButton->mapToGlobal(QPoint(0, m_layerButton->height()))))
        m_model.PickDrillLayer(picked->text().section(QLatin1Char(' '), 0, 0).toInt() - 1);
    m_controls.Refresh();
}

void CPasteMaskWindow::accept()
{
    // Enter can trigger OK while the edit still has the focus, so the text is handed over before
    // OnOK judges the values. When OnOK returns false the dialog stays open.
    m_model.SetText(Pmd::kDrillLayer, Edit(Pmd::kDrillLayer)->text().toStdString());
    if (m_model.OnOK())
        QDialog::accept();
}

bool CQtWindowDialogs::ShowPasteMask(CPasteMaskDlg& dialog)
{
    CPasteMaskWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
