/*
 * Shows the part being identified and lets the user steer the run without blocking the main view.
 * Changes to the controls go straight into the model, while Refresh carries the model's current
 * part the other way. Skip and Cancel do not close anything themselves: they tell the run, and the
 * run closes the window through its owner. That owner keeps at most one open window and defers its
 * deletion, since a close may come from inside one of the window's own clicks.
 */
#include "app/CentroidDataWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "appsvc/Messages.h"
#include "assembly/identify/CentroidDataDialog.h"
#include "core/Exceptions.h"

namespace {

QString DataQ(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CCentroidDataWindow::CCentroidDataWindow(CPartCentroidDataModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Part Centroid Information"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_progress = new QLabel(this);
    layout->addWidget(m_progress);

    auto* control = new QGroupBox(QStringLiteral("Process Control"), this);
    auto* controls = new QGridLayout(control);
    controls->addWidget(new QLabel(QStringLiteral("Tolerance:"), control), 0, 0);
    m_tolerance = new QLineEdit(DataQ(model.toleranceText), control);
    controls->addWidget(m_tolerance, 0, 1);
    controls->addWidget(new QLabel(QStringLiteral("Thru-hole Drill Layer:"), control), 1, 0);
    m_drill = new QLabel(DataQ(model.drillLayerText), control);
    controls->addWidget(m_drill, 1, 1);
    m_detect = new QCheckBox(QStringLiteral("Detect additional instances of a part"), control);
    m_detect->setChecked(model.detectAdditional);
    controls->addWidget(m_detect, 2, 0, 1, 2);
    m_switch = new QCheckBox(QStringLiteral("Turn layers on and off based on part's side"), control);
    m_switch->setChecked(model.switchLayers);
    controls->addWidget(m_switch, 3, 0, 1, 2);
    m_silk = new QCheckBox(QStringLiteral("Keep corresponding SilkScreen layer on top"), control);
    // The box shows what the model says to show, which need not be the stored silkOnTop.
    m_silk->setEnabled(model.SilkOnTopEnabled());
    m_silk->setChecked(model.SilkOnTopShown());
    controls->addWidget(m_silk, 4, 0, 1, 2);
    controls->setColumnMinimumWidth(0, 24);
    layout->addWidget(control);

    auto* data = new QGroupBox(QStringLiteral("Centroid Data"), this);
    auto* fields = new QGridLayout(data);
    // Takes the member pointer by reference, so one call both builds the row and sets the member.
    // Row 4 is made by hand because the side is a combo box.
    const auto row = [&](int r, const char* label, QLabel*& value) {
        fields->addWidget(new QLabel(QString::fromUtf8(label), data), r, 0);
        value = new QLabel(data);
        fields->addWidget(value, r, 1);
    };
    row(0, "Reference Designator:", m_refDes);
    row(1, "Device Name:", m_device);
    row(2, "Part Number:", m_partNumber);
    row(3, "Location:", m_location);
    fields->addWidget(new QLabel(QStringLiteral("Side:"), data), 4, 0);
    m_side = new QComboBox(data);
    m_side->addItems({QStringLiteral("Top"), QStringLiteral("Bottom")});
    fields->addWidget(m_side, 4, 1);
    row(5, "Rotation:", m_rotation);
    layout->addWidget(data);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_skip = new QPushButton(QStringLiteral("Skip"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(m_skip);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_tolerance, &QLineEdit::editingFinished, this, [this] { ToleranceEdited(); });
    connect(m_detect, &QCheckBox::toggled, this, [this](bool on) { m_model.detectAdditional = on; });
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        m_model.switchLayers = on;
        // Without the blocker, setChecked would fire the toggled handler below, which could store
        // a merely displayed state as the user's choice. The blocker ends with this handler.
        const QSignalBlocker quiet(m_silk);
        m_silk->setEnabled(m_model.SilkOnTopEnabled());
        m_silk->setChecked(m_model.SilkOnTopShown());
    });
    connect(m_silk, &QCheckBox::toggled, this, [this](bool on) {
        if (m_model.SilkOnTopEnabled())
            m_model.silkOnTop = on;
    });
    // activated comes from the user's choice and not from setCurrentIndex, so Refresh can set the
    // side without calling ChooseSide. Index 0 is Top and passes true.
    connect(m_side, &QComboBox::activated, this, [this](int index) { m_model.ChooseSide(index == 0); });
    connect(m_skip, &QPushButton::clicked, this, [] { SkipCentroidPart(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    Refresh();
}

// Updates the part's own data alone. The tolerance and the check boxes are left as they are, so
// moving to the next part does not overwrite a tolerance still being typed.
void CCentroidDataWindow::Refresh()
{
    m_progress->setText(DataQ(m_model.progress));
    m_refDes->setText(DataQ(m_model.refDes));
    m_device->setText(DataQ(m_model.deviceName));
    m_partNumber->setText(DataQ(m_model.partNumber));
    m_location->setText(DataQ(m_model.location));
    m_rotation->setText(DataQ(m_model.rotation));
    m_side->setCurrentIndex(m_model.sideTop ? 0 : 1);
    m_side->setEnabled(m_model.sideEnabled);
}

// Whether the text is taken or refused, the field ends up with the model's own text. A refusal
// without a warning shows no message.
void CCentroidDataWindow::ToleranceEdited()
{
    std::string warning;
    if (!m_model.SetToleranceText(m_tolerance->text().toStdString(), warning) && !warning.empty())
        ShowMessage(MSGICON_EXCLAMATION, "Warning", warning);
    m_tolerance->setText(DataQ(m_model.toleranceText));
}

// Reached by Cancel, Escape and the window's close button. The base class is not called, so the
// window does not hide on its own.
void CCentroidDataWindow::reject()
{
    // The run ends, and with it the window (through Close).
    StopCentroidIdentification();
}

CQtCentroidDataWindow::~CQtCentroidDataWindow() { delete m_window; }

void CQtCentroidDataWindow::Open(CPartCentroidDataModel& model)
{
    // An earlier window goes first, so a new run never leaves two open.
    Close();
    m_window = new CCentroidDataWindow(model, m_parent);
    m_window->show();
}

void CQtCentroidDataWindow::Refresh()
{
    if (m_window)
        m_window->Refresh();
}

// Does nothing when no window is open, so it can be called repeatedly.
void CQtCentroidDataWindow::Close()
{
    if (!m_window)
        return;
    CCentroidDataWindow* window = m_window;
    // Cleared before the window is touched, so a Refresh or a second Close from here on finds
    // none.
    m_window = nullptr;
    window->hide();
    // Cancel can lead here while its button is still delivering the click. Deleting at once would
    // destroy that button in mid-signal; deleteLater waits for the event loop, and hide makes the
    // window vanish meanwhile.
    window->deleteLater();
}
