#include "app/PasteMaskWindow.h"

#include <QAction>
#include <QButtonGroup>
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
#include "stencil/paste/PasteMaskDialog.h"

using Pmd = CPasteMaskDlg;

CPasteMaskWindow::CPasteMaskWindow(CPasteMaskDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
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
    sides->addWidget(check(Pmd::kTopMask, "Top Mask"), 0, 0);
    sides->addWidget(check(Pmd::kBottomMask, "Bottom Mask"), 0, 1);
    sides->addWidget(new QLabel("Maximum Errors:"), 1, 0);
    sides->addWidget(edit(Pmd::kMaxErrors), 1, 1);
    sides->addWidget(new QLabel("Thru-hole Drill Layer:"), 2, 0);
    auto* drillRow = new QHBoxLayout;
    drillRow->addWidget(edit(Pmd::kDrillLayer));
    m_layerButton = new QPushButton(QStringLiteral("..."));
    m_layerButton->setFixedWidth(28);
    drillRow->addWidget(m_layerButton);
    sides->addLayout(drillRow, 2, 1);

    auto* undersize = new QGroupBox("Undersize");
    auto* undersizeGrid = new QGridLayout(undersize);
    labelled(undersizeGrid, 0, "Desired:", edit(Pmd::kUndersize));
    undersizeGrid->addWidget(check(Pmd::kRoundCorners, "Round Corners:"), 1, 0);
    auto* cornerRadios = new QHBoxLayout;
    cornerRadios->addWidget(radio(Pmd::kPercent, "Percent"));
    cornerRadios->addWidget(radio(Pmd::kAmount, "Amount"));
    undersizeGrid->addLayout(cornerRadios, 2, 0);
    undersizeGrid->addWidget(edit(Pmd::kCornerValue), 2, 1);

    auto* alignment = new QGroupBox("Location Alignment");
    auto* alignmentGrid = new QGridLayout(alignment);
    labelled(alignmentGrid, 0, "Mask Opening to Electrical Pad Tolerance:", edit(Pmd::kTolerance));

    auto* pads = new QGridLayout;
    pads->addWidget(check(Pmd::kDetectFinePitch, "Detect Fine Pitch Pads"), 0, 0, 1, 3);
    auto* pitchRadios = new QHBoxLayout;
    pitchRadios->addWidget(radio(Pmd::kEdgeToEdge, "Edge to Edge"));
    pitchRadios->addWidget(radio(Pmd::kCentreToCentre, "Center to Center"));
    pads->addLayout(pitchRadios, 1, 0, 1, 3);
    labelled(pads, 2, "Spacing:", edit(Pmd::kFinePitchSpacing));
    pads->addWidget(new QLabel("Undersize:"), 3, 0);
    auto* fpUndersize = new QGridLayout;
    labelled(fpUndersize, 0, "Perpendicular:", edit(Pmd::kPerpendicular));
    labelled(fpUndersize, 1, "Parallel:", edit(Pmd::kParallel));
    pads->addLayout(fpUndersize, 3, 1, 1, 2);

    auto* data = new QGroupBox("Data Control");
    auto* dataGrid = new QGridLayout(data);
    dataGrid->addWidget(check(Pmd::kIgnoreSmall, "Ignore pads on electirical layer less than:"), 0, 0);
    dataGrid->addWidget(edit(Pmd::kIgnoreSize), 0, 1);
    dataGrid->addWidget(check(Pmd::kIgnoreSelectGroup, "Don't check items in Select Group"), 1, 0, 1, 2);
    dataGrid->addWidget(check(Pmd::kConvertDrawn, "Convert drawn mask layer"), 2, 0, 1, 2);

    QCheckBox* fix = check(Pmd::kFixErrors, "Fix Errors");
    // Each radio pair is exclusive on its own, not with the other pair.
    for (const auto& [a, b] : {std::pair{Pmd::kEdgeToEdge, Pmd::kCentreToCentre}, std::pair{Pmd::kPercent, Pmd::kAmount}}) {
        auto* group = new QButtonGroup(this);
        group->addButton(m_buttons[a]);
        group->addButton(m_buttons[b]);
    }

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
    connect(m_layerButton, &QPushButton::clicked, this, [this] { PickDrillLayer(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CPasteMaskWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QAbstractButton* CPasteMaskWindow::Button(int control) const
{
    const auto it = m_buttons.find(control);
    return it == m_buttons.end() ? nullptr : it->second;
}

QLineEdit* CPasteMaskWindow::Edit(int control) const
{
    const auto it = m_edits.find(control);
    return it == m_edits.end() ? nullptr : it->second;
}

void CPasteMaskWindow::EditDone(int control)
{
    if (m_filling)
        return;
    QLineEdit* line = Edit(control);
    m_model.SetText(control, line->text().toStdString());
    m_model.KillFocus(control);
    Refresh();
}

void CPasteMaskWindow::PickDrillLayer()
{
    // What was typed counts first, as the dialog reads its controls before the list drops.
    m_model.SetText(Pmd::kDrillLayer, Edit(Pmd::kDrillLayer)->text().toStdString());
    QMenu menu(m_layerButton);
    const int current = m_model.CurrentDrillLayer();
    for (const std::string& row : m_model.DrillLayerRows()) {
        QAction* action = menu.addAction(QString::fromStdString(row));
        action->setCheckable(true);
        action->setChecked(action->text().section(QLatin1Char(' '), 0, 0).toInt() - 1 == current);
    }
    if (QAction* picked = menu.exec(m_layerButton->mapToGlobal(QPoint(0, m_layerButton->height()))))
        m_model.PickDrillLayer(picked->text().section(QLatin1Char(' '), 0, 0).toInt() - 1);
    Refresh();
}

void CPasteMaskWindow::Refresh()
{
    m_filling = true;
    for (const auto& [id, button] : m_buttons) {
        button->setChecked(m_model.IsChecked(id));
        button->setEnabled(m_model.IsEnabled(id));
        button->setVisible(m_model.IsVisible(id));
    }
    for (const auto& [id, line] : m_edits) {
        line->setText(QString::fromStdString(m_model.Text(id)));
        line->setEnabled(m_model.IsEnabled(id));
    }
    m_filling = false;
}

void CPasteMaskWindow::accept()
{
    m_model.SetText(Pmd::kDrillLayer, Edit(Pmd::kDrillLayer)->text().toStdString());
    if (m_model.OnOK())
        QDialog::accept();
}

bool CQtWindowDialogs::ShowPasteMask(CPasteMaskDlg& dialog)
{
    CPasteMaskWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
