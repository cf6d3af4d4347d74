/*
 * Shows the choices for loading a footprint library over an existing one and passes them to a
 * model. The constructor builds three sets of radio buttons and checks them from the model, Follow
 * enables the conflict choices as the model says, and OnOK writes all the choices back before the
 * dialog closes. CQtFootPrintLoadConflictWindow runs the dialog and reports whether it was
 * accepted.
 */
#include "assembly/footprints/ui/FootPrintLoadConflictWindow.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "assembly/footprints/FootPrintMerge.h"

namespace {

QRadioButton* Radio(const std::string& text, QWidget* parent)
{
    return new QRadioButton(QString::fromStdString(text), parent);
}

}  // namespace

CFootPrintLoadConflictWindow::CFootPrintLoadConflictWindow(CFootPrintLoadConflictModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Footprint Library Load Conflict Resolution"));
    auto* layout = new QVBoxLayout(this);
    // Each of the three questions has its own button group, so a choice in one does not uncheck a
    // button of another.
    auto* library = new QButtonGroup(this);
    m_delete = Radio(model.DeleteText(), this);
    m_merge = Radio(model.MergeText(), this);
    library->addButton(m_delete);
    library->addButton(m_merge);
    layout->addWidget(m_delete);
    layout->addWidget(m_merge);

    auto* conflicts = new QHBoxLayout;
    auto* fpBox = new QGroupBox(QStringLiteral("Footprint conflicts:"), this);
    auto* fpLayout = new QVBoxLayout(fpBox);
    auto* fpGroup = new QButtonGroup(this);
    const char* fpTexts[] = {"Overwrite the existing footprint", "Ignore the incoming footprint"};
    // The index is also the value given to the model in OnOK, so the order of the texts must match
    // the model's modes.
    for (int i = 0; i < 2; ++i) {
        m_footprint[static_cast<size_t>(i)] = new QRadioButton(QString::fromLatin1(fpTexts[i]), fpBox);
        fpGroup->addButton(m_footprint[static_cast<size_t>(i)], i);
        fpLayout->addWidget(m_footprint[static_cast<size_t>(i)]);
    }
    fpLayout->addStretch();
    auto* devBox = new QGroupBox(QStringLiteral("Device conflicts:"), this);
    auto* devLayout = new QVBoxLayout(devBox);
    auto* devGroup = new QButtonGroup(this);
    const char* devTexts[] = {"Overwrite the existing device", "Ignore the incoming device",
                              "Rename the existing device", "Rename the incoming device"};
    // The bound is inclusive: the texts and the button array need kDeviceConflictModeMax + 1
    // entries.
    for (int i = 0; i <= kDeviceConflictModeMax; ++i) {
        m_device[static_cast<size_t>(i)] = new QRadioButton(QString::fromLatin1(devTexts[i]), devBox);
        devGroup->addButton(m_device[static_cast<size_t>(i)], i);
        devLayout->addWidget(m_device[static_cast<size_t>(i)]);
    }
    conflicts->addWidget(fpBox);
    conflicts->addWidget(devBox);
    layout->addLayout(conflicts);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_ok->setDefault(true);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    (model.Merge() ? m_merge : m_delete)->setChecked(true);
    // The model's values serve directly as indexes, so they must lie within the button arrays.
    m_footprint[static_cast<size_t>(model.FootPrintConflict())]->setChecked(true);
    m_device[static_cast<size_t>(model.DeviceConflict())]->setChecked(true);
    // Called by hand because setChecked does not emit clicked, the signal that calls Follow later
    // on.
    Follow();

    // The library choice reaches the model at the click, not at OK, because Follow asks the model
    // whether the conflict choices apply.
    connect(m_delete, &QRadioButton::clicked, this, [this] {
        m_model.ChooseDelete();
        Follow();
    });
    connect(m_merge, &QRadioButton::clicked, this, [this] {
        m_model.ChooseMerge();
        Follow();
    });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Disabled buttons keep their check mark, so a conflict choice comes back unchanged when the group
// is enabled again.
void CFootPrintLoadConflictWindow::Follow()
{
    const bool on = m_model.ConflictChoicesEnabled();
    for (QRadioButton* b : m_footprint)
        b->setEnabled(on);
    for (QRadioButton* b : m_device)
        b->setEnabled(on);
}

void CFootPrintLoadConflictWindow::OnOK()
{
    if (m_merge->isChecked())
        m_model.ChooseMerge();
    else
        m_model.ChooseDelete();
    // Read also when the buttons are disabled, so the model gets a conflict choice with either
    // library choice.
    for (int i = 0; i < 2; ++i)
        if (m_footprint[static_cast<size_t>(i)]->isChecked())
            m_model.ChooseFootPrintConflict(i);
    for (int i = 0; i <= kDeviceConflictModeMax; ++i)
        if (m_device[static_cast<size_t>(i)]->isChecked())
            m_model.ChooseDeviceConflict(i);
    accept();
}

// Blocks until the dialog closes. Cancelling or closing the window gives false, and the caller
// must go by this result, since clicks on the library choice have already changed the model.
bool CQtFootPrintLoadConflictWindow::ShowLoadConflict(CFootPrintLoadConflictModel& model)
{
    CFootPrintLoadConflictWindow window(model, m_parent);
    return window.exec() == QDialog::Accepted;
}
