#include "app/StencilGenerationWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <string>

#include "app/ExportNcWindow.h"
#include "app/ModelControls.h"
#include "layers/LayerTable.h"
#include "stencil/generation/PadToPad.h"
#include "stencil/generation/StencilGenerationDialog.h"

namespace {

using Dlg = CStencilGenerationDlg;

int* CheckMember(Dlg& d, int id)
{
    switch (id) {
    case Dlg::kTop:
        return &d.top;
    case Dlg::kBottom:
        return &d.bottom;
    case Dlg::kUsePinShape:
        return &d.usePinShape;
    case Dlg::kUpdate:
        return &d.update;
    case Dlg::kUnpopulated:
        return &d.unpopulated;
    case Dlg::kDeleteReference:
        return &d.deleteReference;
    default:
        return nullptr;
    }
}

}  // namespace

CStencilGenerationWindow::CStencilGenerationWindow(CStencilGenerationDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    model.OnInitDialog();
    setWindowTitle(QString::fromStdString(model.Caption()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    auto* setRow = new QGridLayout;
    m_sets = new QComboBox;
    for (const std::string& name : model.ShapeSetNames())
        m_sets->addItem(QString::fromStdString(name));
    m_sets->setCurrentIndex(model.selectedSet);
    connect(m_sets, &QComboBox::currentIndexChanged, this, [this](int index) { m_model.selectedSet = index; });
    AddLabelled(setRow, 0, "Shape Set:", m_sets);
    layout->addLayout(setRow);

    auto* sides = new QGridLayout;
    sides->addWidget(m_controls.Check(Dlg::kTop, "Top"), 0, 0);
    sides->addWidget(m_controls.Check(Dlg::kBottom, "Bottom"), 0, 1);
    layout->addLayout(sides);
    layout->addWidget(m_controls.Check(Dlg::kUsePinShape, "When no shape is defined use unmodified shape"));
    layout->addWidget(m_controls.Check(Dlg::kUpdate, "Update existing paste layer data"));
    layout->addWidget(m_controls.Check(Dlg::kUnpopulated, "Generate paste for unpopulated parts"));
    layout->addWidget(m_controls.Check(Dlg::kDeleteReference, "Delete reference pads during generation"));

    auto* group = new QGroupBox("Reference Layer");
    auto* grid = new QGridLayout(group);
    AddLabelled(grid, 0, "Top:", m_controls.NewEdit(Dlg::kTopReference));
    AddLabelled(grid, 1, "Bottom:", m_controls.NewEdit(Dlg::kBottomReference));
    m_topPick = PickButton(true);
    m_bottomPick = PickButton(false);
    grid->addWidget(m_topPick, 0, 2);
    grid->addWidget(m_bottomPick, 1, 2);
    layout->addWidget(group);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    CModelControls::Model m;
    m.checked = [this](int id) {
        const int* v = CheckMember(m_model, id);
        return v && *v != 0;
    };
    m.setChecked = [this](int id, bool on) {
        if (id == Dlg::kDeleteReference) {
            m_model.ToggleDeleteReference();
        } else if (int* v = CheckMember(m_model, id); v && m_model.IsEnabled(id)) {
            *v = on ? 1 : 0;
        }
        m_topPick->setEnabled(m_model.IsEnabled(Dlg::kTopPick));
        m_bottomPick->setEnabled(m_model.IsEnabled(Dlg::kBottomPick));
    };
    m.enabled = [this](int id) { return m_model.IsEnabled(id); };
    m.text = [this](int id) { return id == Dlg::kTopReference ? m_model.topReference : m_model.bottomReference; };
    m.editDone = [this](int id, const std::string& text) {
        (id == Dlg::kTopReference ? m_model.topReference : m_model.bottomReference) = text;
    };
    m_controls.Connect(this, std::move(m));
    m_topPick->setEnabled(model.IsEnabled(Dlg::kTopPick));
    m_bottomPick->setEnabled(model.IsEnabled(Dlg::kBottomPick));
    connect(buttons, &QDialogButtonBox::accepted, this, &CStencilGenerationWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The pick list offers the design's valid reference layers and "None".
QToolButton* CStencilGenerationWindow::PickButton(bool top)
{
    auto* button = new QToolButton;
    button->setText("...");
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    QAction* none = menu->addAction("None");
    connect(none, &QAction::triggered, this, [this, top] {
        m_model.PickReferenceLayer(top, -1);
        m_controls.Refresh();
    });
    if (const CLayerTable* design = GetLayerTable())
        for (int layer = 0; layer < design->GetCount(); ++layer)
            if (m_model.IsValidReferenceLayer(layer)) {
                QAction* action = menu->addAction(QString::number(layer + 1));
                connect(action, &QAction::triggered, this, [this, top, layer] {
                    m_model.PickReferenceLayer(top, layer);
                    m_controls.Refresh();
                });
            }
    button->setMenu(menu);
    return button;
}

void CStencilGenerationWindow::accept()
{
    if (m_model.OnOK())
        QDialog::accept();
}

CPadToPadWindow::CPadToPadWindow(CAnalysisP2PDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    using P = CAnalysisP2PDialog;
    setWindowTitle(P::kCaption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    AddLabelled(grid, 0, "Spacing:", m_controls.NewEdit(P::kSpacing));
    AddLabelled(grid, 1, "Layers:", m_controls.NewEdit(P::kLayers));
    AddLabelled(grid, 2, "Max Errors:", m_controls.NewEdit(P::kMaxErrors));
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    CModelControls::Model m;
    m.checked = [](int) { return false; };
    m.setChecked = [](int, bool) {};
    m.enabled = [](int) { return true; };
    m.text = [this](int id) {
        return id == P::kSpacing ? m_model.spacing : id == P::kLayers ? m_model.layers : m_model.maxErrors;
    };
    m.editDone = [this](int id, const std::string& text) {
        (id == P::kSpacing ? m_model.spacing : id == P::kLayers ? m_model.layers : m_model.maxErrors) = text;
    };
    m_controls.Connect(this, std::move(m));
    connect(buttons, &QDialogButtonBox::accepted, this, &CPadToPadWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CPadToPadWindow::accept()
{
    if (m_model.OnOK())
        QDialog::accept();
}

bool CQtWindowDialogs::ShowStencilGeneration(CStencilGenerationDlg& dialog)
{
    CStencilGenerationWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowPadToPad(CAnalysisP2PDialog& dialog)
{
    CPadToPadWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
