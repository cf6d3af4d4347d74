#include "app/PasteCheckWindows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "stencil/paste/PasteCheckDialogs.h"

namespace {

template <class Dlg>
bool SideChecked(Dlg& d, int id)
{
    return id == Dlg::kTop ? d.top : id == Dlg::kBottom ? d.bottom : false;
}

template <class Dlg>
void SetSide(Dlg& d, int id, bool on)
{
    if (!d.IsEnabled(id))
        return;
    if (id == Dlg::kTop)
        d.top = on;
    else if (id == Dlg::kBottom)
        d.bottom = on;
}

}  // namespace

CPasteCheckWindow::CPasteCheckWindow(CPasteOnDrillDlg& model, QWidget* parent) : QDialog(parent)
{
    using D = CPasteOnDrillDlg;
    m_model = {[&model](int id) { return SideChecked(model, id); },
               [&model](int id, bool on) { SetSide(model, id, on); },
               [&model](int id) { return model.IsEnabled(id); },
               [&model](int id) { return model.Text(id); },
               [&model](int id, const std::string& t) { return model.SetText(id, t); },
               [&model] { return model.OnOK(); }};
    Build(D::kCaption, "Check side:", {{D::kTop, "Top"}, {D::kBottom, "Bottom"}},
          {{D::kDrillLayer, "Drill Layer:"}, {D::kClearance, "Clearance:"}});
    // The pick list of the NC layers beside the layer edit.
    m_layerButton = new QToolButton;
    m_layerButton->setText("...");
    m_layerButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_layerButton);
    for (int layer : model.NcLayers()) {
        QAction* action = menu->addAction(QString::number(layer + 1));
        connect(action, &QAction::triggered, this, [this, &model, layer] {
            model.ChooseLayer(layer);
            Refresh();
        });
    }
    m_layerButton->setMenu(menu);
    if (auto* grid = findChild<QGridLayout*>("fields"))
        grid->addWidget(m_layerButton, 0, 2);
    m_layerButton->setEnabled(model.IsEnabled(D::kLayerButton));
}

CPasteCheckWindow::CPasteCheckWindow(CPasteToMaskDlg& model, QWidget* parent) : QDialog(parent)
{
    using D = CPasteToMaskDlg;
    m_model = {[&model](int id) { return SideChecked(model, id); },
               [&model](int id, bool on) { SetSide(model, id, on); },
               [&model](int id) { return model.IsEnabled(id); },
               [&model](int id) { return model.Text(id); },
               [&model](int id, const std::string& t) { return model.SetText(id, t); },
               [&model] { return model.OnOK(); }};
    Build(D::kCaption, "Check side:", {{D::kTop, "Top"}, {D::kBottom, "Bottom"}}, {{D::kClearance, "Clearance:"}});
}

CPasteCheckWindow::CPasteCheckWindow(CPasteToPasteDlg& model, QWidget* parent) : QDialog(parent)
{
    using D = CPasteToPasteDlg;
    m_model = {[&model](int id) { return SideChecked(model, id); },
               [&model](int id, bool on) { SetSide(model, id, on); },
               [&model](int id) { return model.IsEnabled(id); },
               [&model](int id) { return model.Text(id); },
               [&model](int id, const std::string& t) { return model.SetText(id, t); },
               [&model] { return model.OnOK(); }};
    Build(D::kCaption, "Paste Layers:", {{D::kTop, "Top"}, {D::kBottom, "Bottom"}},
          {{D::kWithin, "Within Parts:"}, {D::kBetween, "Between Parts:"}, {D::kMaxErrors, "Max Errors:"}});
}

void CPasteCheckWindow::Build(const char* caption, const char* sidesLabel, const std::vector<Field>& checks,
                              const std::vector<Field>& edits)
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* sides = new QGridLayout;
    sides->addWidget(new QLabel(sidesLabel), 0, 0);
    int column = 1;
    for (const Field& f : checks) {
        auto* box = new QCheckBox(f.label);
        m_buttons[f.id] = box;
        sides->addWidget(box, 0, column++);
    }
    auto* fieldsWidget = new QWidget;
    auto* fields = new QGridLayout(fieldsWidget);
    fields->setObjectName("fields");
    fields->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (const Field& f : edits) {
        auto* line = new QLineEdit;
        line->setFixedWidth(96);
        m_edits[f.id] = line;
        fields->addWidget(new QLabel(f.label), row, 0);
        fields->addWidget(line, row++, 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sides);
    layout->addWidget(fieldsWidget);
    layout->addWidget(buttons);
    Refresh();
    for (const auto& [id, button] : m_buttons)
        connect(button, &QAbstractButton::toggled, this, [this, id = id](bool on) {
            if (m_filling)
                return;
            m_model.setChecked(id, on);
            Refresh();
        });
    for (const auto& [id, line] : m_edits)
        connect(line, &QLineEdit::editingFinished, this, [this, id = id] { EditDone(id); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CPasteCheckWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QAbstractButton* CPasteCheckWindow::Button(int control) const
{
    const auto it = m_buttons.find(control);
    return it == m_buttons.end() ? nullptr : it->second;
}

QLineEdit* CPasteCheckWindow::Edit(int control) const
{
    const auto it = m_edits.find(control);
    return it == m_edits.end() ? nullptr : it->second;
}

void CPasteCheckWindow::EditDone(int control)
{
    if (m_filling)
        return;
    m_model.setText(control, Edit(control)->text().toStdString());
    Refresh();
}

void CPasteCheckWindow::Refresh()
{
    m_filling = true;
    for (const auto& [id, button] : m_buttons) {
        button->setChecked(m_model.checked(id));
        button->setEnabled(m_model.enabled(id));
    }
    for (const auto& [id, line] : m_edits) {
        line->setText(QString::fromStdString(m_model.text(id)));
        line->setEnabled(m_model.enabled(id));
    }
    m_filling = false;
}

void CPasteCheckWindow::accept()
{
    if (m_model.ok())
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
