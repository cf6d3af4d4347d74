/*
 * Shows the netlist comparison options and starts the run. Check boxes and typed layer names write
 * to the CNetlistCompareDialog model as they change, so Run has nothing left to collect. The model
 * also decides which controls are enabled, and ShowEnables copies that after each toggle. A slot
 * number from 0 to 8 ties a control id, its label, its model field and its check box together.
 */
#include "app/NetlistCompareWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "netlist/external/NetlistCompareDialog.h"

namespace {

// Controls 2192-2199 and 2204 by slot.
constexpr int kNlcCheckIds[] = {2192, 2193, 2194, 2195, 2196, 2197, 2198, 2199, 2204};

// Finds the slot by position in the table: 2192 gives 0 and 2204 gives 8. An id that is not listed
// also gives 0.
int NlcSlotOf(int id)
{
    for (int k = 0; k < 9; ++k)
        if (kNlcCheckIds[k] == id)
            return k;
    return 0;
}

}  // namespace

CNetlistCompareWindow::CNetlistCompareWindow(CNetlistCompareDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(CNetlistCompareDialog::kTitle);
    const char* texts[] = {"Shorts",
                           "Opens",
                           "No Copper",
                           "No External Net Point",
                           "Pad Probe Validation",
                           "Assign External Netnames to database",
                           "Assign External net/pin data to UserData fields",
                           "Create Test Point pad layers",
                           "Create only from Test Point Location (099) Records"};
    // Same order as the texts above and as kNlcCheckIds; a new option must go into the same place
    // in all three, and the loop counts and slot numbers below must follow.
    bool* fields[] = {&model.shorts,         &model.opens,          &model.noCopper,
                      &model.noExternalNets, &model.padSizes,       &model.assignNetNames,
                      &model.assignUserData, &model.addTestPoints,  &model.use099};
    for (int k = 0; k < 9; ++k) {
        m_checks[k] = new QCheckBox(texts[k], this);
        m_checks[k]->setChecked(*fields[k]);
        // The lambda keeps a pointer straight into the model, so the model must outlive the
        // window.
        bool* field = fields[k];
        // Connected after setChecked, so that the starting state does not run the handler:
        // ShowEnables uses the layer edits, which are created further down. Slot 7 goes through
        // the model's setter instead of the plain field.
        connect(m_checks[k], &QCheckBox::toggled, this, [this, field, k](bool on) {
            if (k == 7)
                m_model.SetAddTestPoints(on);
            else
                *field = on;
            ShowEnables();
        });
    }

    auto* checks = new QGroupBox("Analysis Checks", this);
    auto* checkGrid = new QGridLayout(checks);
    // Adding a box to the group's layout also makes the group its parent, in place of the dialog
    // given at creation.
    checkGrid->addWidget(m_checks[0], 0, 0);
    checkGrid->addWidget(m_checks[1], 1, 0);
    checkGrid->addWidget(m_checks[2], 0, 1);
    checkGrid->addWidget(m_checks[3], 1, 1);
    checkGrid->addWidget(m_checks[4], 2, 1);

    auto* apply = new QGroupBox("Options to Apply if no Shorts/Opens are found", this);
    auto* applyBox = new QVBoxLayout(apply);
    applyBox->addWidget(m_checks[5]);
    applyBox->addWidget(m_checks[6]);

    auto* tp = new QGroupBox("Test Point Options", this);
    auto* tpGrid = new QGridLayout(tp);
    tpGrid->addWidget(m_checks[7], 0, 0, 1, 3);
    m_top = new QLineEdit(QString::fromStdString(model.topLayerText), tp);
    m_bottom = new QLineEdit(QString::fromStdString(model.bottomLayerText), tp);
    m_topButton = new QPushButton("...", tp);
    m_bottomButton = new QPushButton("...", tp);
    // Keeps these buttons from becoming the default when focused, so Enter still means Run.
    m_topButton->setAutoDefault(false);
    m_bottomButton->setAutoDefault(false);
    tpGrid->addWidget(new QLabel("Layer for Top Points:", tp), 1, 0);
    tpGrid->addWidget(m_top, 1, 1);
    tpGrid->addWidget(m_topButton, 1, 2);
    tpGrid->addWidget(new QLabel("Layer for Bottom Points:", tp), 2, 0);
    tpGrid->addWidget(m_bottom, 2, 1);
    tpGrid->addWidget(m_bottomButton, 2, 2);
    tpGrid->addWidget(m_checks[8], 3, 0, 1, 3);
    // textEdited reports typing but not setText, so Pick can fill the fields without writing back
    // to the model.
    connect(m_top, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.topLayerText = t.toStdString(); });
    connect(m_bottom, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_model.bottomLayerText = t.toStdString(); });
    connect(m_topButton, &QPushButton::clicked, this, [this] { Pick(true); });
    connect(m_bottomButton, &QPushButton::clicked, this, [this] { Pick(false); });

    auto* buttons = new QDialogButtonBox(this);
    m_run = buttons->addButton("Run", QDialogButtonBox::AcceptRole);
    m_run->setDefault(true);
    buttons->addButton("Close", QDialogButtonBox::RejectRole);
    // Run hangs on the button's own click; the box's accepted signal stays unconnected, so one
    // press gives one run.
    connect(m_run, &QPushButton::clicked, this, [this] { Run(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(checks);
    layout->addWidget(apply);
    layout->addWidget(tp);
    layout->addWidget(buttons);
    // The first call has to wait until all the controls it touches exist.
    ShowEnables();
}

QCheckBox& CNetlistCompareWindow::Check(int id) { return *m_checks[NlcSlotOf(id)]; }

void CNetlistCompareWindow::ShowEnables()
{
    const bool edits = m_model.LayerEditsEnabled();
    m_top->setEnabled(edits);
    m_bottom->setEnabled(edits);
    m_topButton->setEnabled(edits);
    m_bottomButton->setEnabled(edits);
    m_checks[8]->setEnabled(m_model.Use099Enabled());
}

void CNetlistCompareWindow::Pick(bool top)
{
    // False leaves the fields alone. Otherwise both are rewritten, whichever button was pressed,
    // so they show all that the model now holds.
    if (!m_model.PickLayers(top))
        return;
    m_top->setText(QString::fromStdString(m_model.topLayerText));
    m_bottom->setText(QString::fromStdString(m_model.bottomLayerText));
}

void CNetlistCompareWindow::Run()
{
    // The comparison runs while the window is still open; the window then closes as accepted,
    // which ShowNetlistCompare reports as true.
    m_model.Run();
    accept();
}

bool CQtWindowDialogs::ShowNetlistCompare(CNetlistCompareDialog& dialog)
{
    CNetlistCompareWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
