/*
 * Collects the settings of a mill path in a modal window over the caller's model. The constructor
 * builds the widgets, fills them from the model and only then connects the handlers that write
 * back. Store copies widgets to model, and Refresh enables or disables widgets from the model's
 * answers, so a handler that changes an input of those answers updates the model before it calls
 * Refresh. OK runs Store once more and lets the model decide whether the window closes.
 */
#include "app/CreateMillingWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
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

#include "app/ExportNcWindow.h"
#include "appsvc/Env.h"
#include "commands/edit/UnsegmentDialogs.h"
#include "layers/LayerTypes.h"
#include "nc/millpath/CreateMillingDialog.h"
#include "navigator/ui/DropList.h"

namespace {

QString MillText(const std::string& s) { return QString::fromStdString(s); }
// Blanks at the ends are dropped, so " 12 " reaches the model as "12".
std::string MillString(const QLineEdit* e) { return e->text().trimmed().toStdString(); }

// An edit with its pick button on one row.
QToolButton* MillPickRow(QFormLayout* form, const char* label, QLineEdit* edit)
{
    // The row and its widgets start without a parent; they get the window as parent when the
    // finished layouts are added to the one built on it.
    auto* row = new QHBoxLayout;
    auto* pick = new QToolButton;
    pick->setArrowType(Qt::DownArrow);
    row->addWidget(edit);
    row->addWidget(pick);
    form->addRow(label, row);
    return pick;
}

}  // namespace

CCreateMillingWindow::CCreateMillingWindow(CCreateMillingDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle("Create Mill Path From");
    auto* top = new QFormLayout;
    m_layer = new QLineEdit;
    m_tool = new QLineEdit;
    QToolButton* layerPick = MillPickRow(top, "Destination NC Layer:", m_layer);
    QToolButton* toolPick = MillPickRow(top, "Tool:", m_tool);
    connect(layerPick, &QToolButton::clicked, this, [this, layerPick] {
        bool ok = false;
        // The field counts layers from 1 and the list from 0: "5" preselects index 4, and text
        // that is not a number gives -1.
        const int current = m_layer->text().toInt(&ok);
        PickLayerDropList(m_model.Design(), layerPick, m_layer, ok ? current - 1 : -1, LFM_NC);
    });
    // The tools of the layer the field names now.
    connect(toolPick, &QToolButton::clicked, this, [this, toolPick] {
        // Only the layer text is copied here, because DestinationTools() reads the model and not
        // the field. The other fields wait for Store.
        m_model.layerText = MillString(m_layer);
        bool ok = false;
        const int current = m_tool->text().toInt(&ok);
        PickToolDropList(m_model.DestinationTools(), toolPick, m_tool, 0, false, ok ? current : 0, false);
    });

    auto* modeBox = new QGroupBox;
    auto* modes = new QHBoxLayout(modeBox);
    m_auto = new QRadioButton("Automatic");
    m_interactive = new QRadioButton("Interactive");
    m_manual = new QRadioButton("Manual");
    // The mode buttons and the side buttons each have a group, so a choice in one never clears the
    // choice in the other.
    auto* modeGroup = new QButtonGroup(this);
    for (QRadioButton* b : {m_auto, m_interactive, m_manual}) {
        modes->addWidget(b);
        modeGroup->addButton(b);
    }

    m_arcs = new QCheckBox("Convert Segmented Arcs to True Arcs");
    m_arcSetup = new QPushButton("Arc Conversion Setup...");
    m_specify = new QCheckBox("Specify Compensation Side");
    m_right = new QRadioButton("Right Compensation (CW spindle rotation - typical)");
    m_left = new QRadioButton("Left Compensation (CCW spindle rotation)");
    auto* sideGroup = new QButtonGroup(this);
    sideGroup->addButton(m_right);
    sideGroup->addButton(m_left);
    m_skip = new QCheckBox("Skip slots less than tool size");
    m_double = new QCheckBox("Double Path");

    auto* lengths = new QFormLayout;
    m_gap = new QLineEdit;
    m_plunge = new QLineEdit;
    m_angle = new QLineEdit;
    m_overshoot = new QLineEdit;
    lengths->addRow("Max Outline Item Gap:", m_gap);
    lengths->addRow("Plunge Length:", m_plunge);
    lengths->addRow("Angle:", m_angle);
    lengths->addRow("Overshoot Length:", m_overshoot);

    auto* arcs = new QHBoxLayout;
    arcs->addWidget(m_arcs);
    arcs->addWidget(m_arcSetup);
    auto* side = new QVBoxLayout;
    side->addWidget(m_specify);
    side->addWidget(m_right);
    side->addWidget(m_left);
    side->addWidget(m_skip);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // accept is virtual, so this connection still reaches the override below, which can keep the
    // window open.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(modeBox);
    all->addLayout(arcs);
    all->addLayout(side);
    all->addWidget(m_double);
    all->addLayout(lengths);
    all->addWidget(buttons);

    // Filled before any handler is connected. If the mode buttons were connected already, checking
    // one would run Store while the check boxes below are still unset, and their empty state would
    // overwrite the model's values.
    m_layer->setText(MillText(m_model.layerText));
    m_tool->setText(MillText(m_model.toolText));
    m_gap->setText(MillText(m_model.gapText));
    m_plunge->setText(MillText(m_model.plungeLengthText));
    m_angle->setText(MillText(m_model.angleText));
    m_overshoot->setText(MillText(m_model.overshootText));
    (m_model.mode == 1 ? m_interactive : m_model.mode == 2 ? m_manual : m_auto)->setChecked(true);
    (m_model.side == 1 ? m_left : m_right)->setChecked(true);
    m_arcs->setChecked(m_model.convertArcs);
    m_specify->setChecked(m_model.SpecifySide());
    m_skip->setChecked(m_model.skipSlots);
    m_double->setChecked(m_model.doublePath);
    Refresh();

    // This switch goes straight to the model, and Store does not copy it. The skip box is then set
    // from the model again, so that it shows the value the model holds after the change.
    connect(m_specify, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetSpecifySide(on);
        m_skip->setChecked(m_model.skipSlots);
        Refresh();
    });
    // A change of mode emits toggled twice, for the button going off and for the one going on.
    // Store reads the whole group and not the sender, so the second run only repeats the first.
    for (QRadioButton* b : {m_auto, m_interactive, m_manual})
        connect(b, &QRadioButton::toggled, this, [this] {
            Store();
            Refresh();
        });
    // The arc conversion settings the conversion of the new path uses.
    connect(m_arcSetup, &QPushButton::clicked, this, [this] {
        CUnsegmentArcsDataDlg arcs(GetDesignEnv().UnsegmentArcs);
        CQtWindowDialogs(this).ShowUnsegmentArcsData(arcs);
    });
    connect(m_arcs, &QCheckBox::toggled, this, [this] {
        Store();
        Refresh();
    });
}

void CCreateMillingWindow::Store()
{
    m_model.layerText = MillString(m_layer);
    m_model.toolText = MillString(m_tool);
    // The numbers are the ones the constructor reads back: 0 automatic, 1 interactive, 2 manual.
    // For the side, 0 is right and 1 is left.
    m_model.mode = m_interactive->isChecked() ? 1 : m_manual->isChecked() ? 2 : 0;
    m_model.convertArcs = m_arcs->isChecked();
    m_model.side = m_left->isChecked() ? 1 : 0;
    m_model.skipSlots = m_skip->isChecked();
    m_model.doublePath = m_double->isChecked();
    m_model.gapText = MillString(m_gap);
    m_model.plungeLengthText = MillString(m_plunge);
    m_model.angleText = MillString(m_angle);
    m_model.overshootText = MillString(m_overshoot);
}

void CCreateMillingWindow::Refresh()
{
    // The rules for what is enabled belong to the model. A disabled box keeps its check mark, and
    // Store still copies it.
    m_gap->setEnabled(m_model.GapEnabled());
    m_arcSetup->setEnabled(m_model.ArcSetupEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{m_right, m_left, m_skip})
        w->setEnabled(m_model.SideEnabled());
}

void CCreateMillingWindow::accept()
{
    // Ok() takes no arguments and works on the stored fields, so Store has to come first. On a
    // refusal the typed values stay in both the window and the model.
    Store();
    if (!m_model.Ok())
        return;
    QDialog::accept();
}

bool CQtWindowDialogs::ShowCreateMilling(CCreateMillingDialog& d)
{
    CCreateMillingWindow window(d, m_parent);
    return window.exec() == QDialog::Accepted;
}
