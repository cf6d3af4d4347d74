#include "app/SolderMaskWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "app/ExportNcWindow.h"
#include "fab/mask/SolderMaskDialog.h"

using Smd = CSolderMaskDlg;

CSolderMaskWindow::CSolderMaskWindow(CSolderMaskDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(model.Caption());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const auto check = [this](int id, const char* text) {
        auto* box = new QCheckBox(text);
        m_buttons[id] = box;
        return box;
    };
    const auto radio = [this](int id, const char* text) {
        auto* button = new QRadioButton(text);
        m_buttons[id] = button;
        return button;
    };
    const auto edit = [this](int id) {
        auto* line = new QLineEdit;
        line->setFixedWidth(96);
        m_edits[id] = line;
        return line;
    };
    const auto labelled = [](QGridLayout* grid, int row, const char* text, QWidget* field) {
        grid->addWidget(new QLabel(text), row, 0);
        grid->addWidget(field, row, 1);
    };

    m_sideGroup = new QGroupBox(model.GroupTitle());
    auto* sides = new QGridLayout(m_sideGroup);
    sides->addWidget(check(Smd::kTopMask, "Top Mask"), 0, 0);
    sides->addWidget(check(Smd::kBottomMask, "Bottom Mask"), 0, 1);
    sides->addWidget(new QLabel("Maximum Errors:"), 1, 0);
    sides->addWidget(edit(Smd::kMaxErrors), 1, 1);

    auto* oversize = new QGroupBox("Oversize");
    auto* oversizeGrid = new QGridLayout(oversize);
    labelled(oversizeGrid, 0, "Desired:", edit(Smd::kDesired));
    labelled(oversizeGrid, 1, "Minimum:", edit(Smd::kMinimum));

    auto* spacing = new QGroupBox("Minimum Spacing");
    auto* spacingGrid = new QGridLayout(spacing);
    labelled(spacingGrid, 0, "Mask Opening:", edit(Smd::kOpeningSpacing));
    labelled(spacingGrid, 1, "Mask to Trace:", edit(Smd::kTraceSpacing));

    auto* alignment = new QGroupBox("Location Alignment");
    auto* alignmentGrid = new QGridLayout(alignment);
    labelled(alignmentGrid, 0, "Mask Opening to Electrical Pad Tolerance:", edit(Smd::kTolerance));

    auto* pads = new QGridLayout;
    pads->addWidget(check(Smd::kDetectFinePitch, "Detect Fine Pitch Pads"), 0, 0, 1, 2);
    auto* pitchRadios = new QHBoxLayout;
    pitchRadios->addWidget(radio(Smd::kEdgeToEdge, "Edge to Edge"));
    pitchRadios->addWidget(radio(Smd::kCentreToCentre, "Center to Center"));
    pads->addLayout(pitchRadios, 1, 0, 1, 2);
    labelled(pads, 2, "Spacing:", edit(Smd::kFinePitchSpacing));
    pads->addWidget(check(Smd::kIgnoreSmall, "Ignore pads on electirical layer less than:"), 3, 0);
    pads->addWidget(edit(Smd::kIgnoreSize), 3, 1);

    auto* data = new QGroupBox("Data Control");
    auto* dataBox = new QVBoxLayout(data);
    dataBox->addWidget(check(Smd::kIgnoreSelectGroup, "Don't check items in Select Group"));
    dataBox->addWidget(check(Smd::kConvertDrawn, "Convert drawn mask layer"));

    auto* fix = new QGridLayout;
    fix->addWidget(check(Smd::kFixErrors, "Fix Errors by"), 0, 0);
    fix->addWidget(radio(Smd::kResizing, "Resizing Opening"), 0, 1);
    fix->addWidget(radio(Smd::kShaving, "Shaving Opening"), 0, 2);
    // Each radio pair is exclusive on its own, not with the other pair.
    for (const auto& [a, b] : {std::pair{Smd::kEdgeToEdge, Smd::kCentreToCentre}, std::pair{Smd::kResizing, Smd::kShaving}}) {
        auto* group = new QButtonGroup(this);
        group->addButton(m_buttons[a]);
        group->addButton(m_buttons[b]);
    }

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

    Refresh();
    for (const auto& [id, button] : m_buttons)
        connect(button, &QAbstractButton::toggled, this, [this, id = id](bool on) {
            if (m_filling)
                return;
            m_model.SetChecked(id, on);
            Refresh();
        });
    for (const auto& [id, line] : m_edits)
        connect(line, &QLineEdit::editingFinished, this, [this, id = id] { EditDone(id); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CSolderMaskWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QAbstractButton* CSolderMaskWindow::Button(int control) const
{
    const auto it = m_buttons.find(control);
    return it == m_buttons.end() ? nullptr : it->second;
}

QLineEdit* CSolderMaskWindow::Edit(int control) const
{
    const auto it = m_edits.find(control);
    return it == m_edits.end() ? nullptr : it->second;
}

void CSolderMaskWindow::EditDone(int control)
{
    if (m_filling)
        return;
    QLineEdit* line = Edit(control);
    m_model.SetText(control, line->text().toStdString());
    m_model.KillFocus(control);
    Refresh();
}

void CSolderMaskWindow::Refresh()
{
    m_filling = true;
    for (const auto& [id, button] : m_buttons) {
        button->setChecked(m_model.IsChecked(id));
        button->setEnabled(m_model.IsEnabled(id));
    }
    for (const auto& [id, line] : m_edits) {
        line->setText(QString::fromStdString(m_model.Text(id)));
        line->setEnabled(m_model.IsEnabled(id));
    }
    m_filling = false;
}

void CSolderMaskWindow::accept()
{
    if (m_model.OnOK())
        QDialog::accept();
}

bool CQtWindowDialogs::ShowSolderMask(CSolderMaskDlg& dialog)
{
    CSolderMaskWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
