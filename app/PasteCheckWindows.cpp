/*
 * Builds three similar modal dialogs from one frame: a row of side boxes, a column of labelled
 * edits, and OK and Cancel. Each constructor passes Build its captions, its control numbers and a
 * set of callbacks on its own model, so the shared code needs no knowledge of the model's type.
 * Values flow through m_controls in both directions, while OK goes through accept to the model's
 * OnOK, which can refuse. The models are held by reference and must outlive the window.
 */
#include "app/PasteCheckWindows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/ExportNcWindow.h"
#include "app/ModelControls.h"
#include "stencil/paste/PasteCheckDialogs.h"

namespace {

// A paste check model: its side boxes by their members, a disabled box left alone.
template <class Dlg>
CModelControls::Model PasteCheckModel(Dlg& d)
{
    // Any number other than the two side boxes reads as unchecked and is ignored when set. That
    // lets one template serve all three dialogs, whose remaining controls are edits.
    return {[&d](int id) { return id == Dlg::kTop ? d.top : id == Dlg::kBottom ? d.bottom : false; },
            [&d](int id, bool on) {
                if (!d.IsEnabled(id))
                    return;
                if (id == Dlg::kTop)
                    d.top = on;
                else if (id == Dlg::kBottom)
                    d.bottom = on;
            },
            [&d](int id) { return d.IsEnabled(id); },
            {},
            [&d](int id) { return d.Text(id); },
            [&d](int id, const std::string& t) { d.SetText(id, t); }};
}

}  // namespace

CPasteCheckWindow::CPasteCheckWindow(CPasteOnDrillDlg& model, QWidget* parent) : QDialog(parent)
{
    using D = CPasteOnDrillDlg;
    Build(D::kCaption, "Check side:", {{D::kTop, "Top"}, {D::kBottom, "Bottom"}},
          {{D::kDrillLayer, "Drill Layer:"}, {D::kClearance, "Clearance:"}}, PasteCheckModel(model),
          [&model] { return model.OnOK(); });
    // The pick list of the NC layers beside the layer edit.
    m_layerButton = new QToolButton;
    m_layerButton->setText("...");
    m_layerButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_layerButton);
    // Layers are counted from 0 in the model and from 1 on the screen: layer 4 appears as "5",
    // while ChooseLayer still receives 4. The menu is filled once, when the dialog is built.
    for (int layer : model.NcLayers()) {
        QAction* action = menu->addAction(QString::number(layer + 1));
        connect(action, &QAction::triggered, this, [this, &model, layer] {
            model.ChooseLayer(layer);
            // ChooseLayer changes only the model, so the controls are read again to show the new
            // layer in the edit.
            m_controls.Refresh();
        });
    }
    m_layerButton->setMenu(menu);
    // Build named this grid "fields" and gave row 0 to its first edit, here the drill layer.
    // Reordering the edits or renaming the grid would move or lose the button, which is also owned
    // by a widget only once it is in the grid.
    if (auto* grid = findChild<QGridLayout*>("fields"))
        grid->addWidget(m_layerButton, 0, 2);
    // The button is not one of m_controls' controls, so its enabled state is set by hand.
    m_layerButton->setEnabled(model.IsEnabled(D::kLayerButton));
}

CPasteCheckWindow::CPasteCheckWindow(CPasteToMaskDlg& model, QWidget* parent) : QDialog(parent)
{
    using D = CPasteToMaskDlg;
    Build(D::kCaption, "Check side:", {{D::kTop, "Top"}, {D::kBottom, "Bottom"}}, {{D::kClearance, "Clearance:"}},
          PasteCheckModel(model), [&model] { return model.OnOK(); });
}

CPasteCheckWindow::CPasteCheckWindow(CPasteToPasteDlg& model, QWidget* parent) : QDialog(parent)
{
    using D = CPasteToPasteDlg;
    Build(D::kCaption, "Paste Layers:", {{D::kTop, "Top"}, {D::kBottom, "Bottom"}},
          {{D::kWithin, "Within Parts:"}, {D::kBetween, "Between Parts:"}, {D::kMaxErrors, "Max Errors:"}},
          PasteCheckModel(model), [&model] { return model.OnOK(); });
}

void CPasteCheckWindow::Build(const char* caption, const char* sidesLabel, const std::vector<Field>& checks,
                              const std::vector<Field>& edits, CModelControls::Model model, std::function<bool()> ok)
{
    m_ok = std::move(ok);
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* sides = new QGridLayout;
    sides->addWidget(new QLabel(sidesLabel), 0, 0);
    int column = 1;
    // Column 0 holds the label, so the boxes start at column 1 in the order given.
    for (const Field& f : checks)
        sides->addWidget(m_controls.Check(f.id, f.label), 0, column++);
    auto* fieldsWidget = new QWidget;
    auto* fields = new QGridLayout(fieldsWidget);
    fields->setObjectName("fields");
    fields->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (const Field& f : edits)
        AddLabelled(fields, row++, f.label, m_controls.NewEdit(f.id));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sides);
    layout->addWidget(fieldsWidget);
    layout->addWidget(buttons);
    // Connected last, when each box and edit has already been created in m_controls.
    m_controls.Connect(this, std::move(model));
    connect(buttons, &QDialogButtonBox::accepted, this, &CPasteCheckWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Replaces the dialog's own accept, so OK closes the window only when the model agrees. On a
// refusal the dialog stays open with its contents.
void CPasteCheckWindow::accept()
{
    if (m_ok())
        QDialog::accept();
}

bool CQtWindowDialogs::ShowPasteOnDrill(CPasteOnDrillDlg& dialog)
{
    CPasteCheckWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowPasteToMask(CPasteToMaskDlg& dialog)
{
    CPasteCheckWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowPasteToPaste(CPasteToPasteDlg& dialog)
{
    CPasteCheckWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
