/*
 * Shows the three device models as modal Qt dialogs. Each window copies its model into widgets
 * when constructed and writes the widgets back in OnOK, so the model must outlive the window and
 * its edited fields stay unchanged on Cancel, unless an earlier OK was refused. The show functions
 * build a window on the stack, run it and return true only for an accepted dialog. Two of them
 * also share a helper that restores and records the window's position.
 */
#include "assembly/devices/ui/DeviceInfoWindow.h"

#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "appsvc/Color.h"
#include "core/ScreenTypes.h"

namespace {

QString DeviceText(const std::string& s) { return QString::fromStdString(s); }
std::string DeviceText(const QLineEdit& e) { return e.text().toStdString(); }

// The packed colour has red in the lowest byte, then green, then blue: 0x00FF8000 becomes red 0,
// green 128, blue 255.
QColor DeviceQtColour(int index)
{
    const std::uint32_t c = ColorFromIndex(index);
    return QColor(static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff), static_cast<int>((c >> 16) & 0xff));
}

// Cancel is wired straight to reject, while OK is handed back unconnected: each window must
// connect it to its own OnOK, which stores the fields before accepting. The buttons belong to the
// dialog through their Qt parent.
QHBoxLayout* OkCancel(QDialog* dialog, QPushButton*& ok)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

// Where a dialog class was last closed; none before its first opening in the run.
std::optional<QPoint>& InfoPlacement()
{
    static std::optional<QPoint> at;
    return at;
}
// Kept apart from the other dialog's position, because "New..." can open Device Information while
// Select Device is still open and each has its own place.
std::optional<QPoint>& SelectPlacement()
{
    static std::optional<QPoint> at;
    return at;
}

// A remembered position wins over the parent's corner; with the parent at (100, 50) the first
// opening is at (110, 70). With neither, Qt chooses the place.
bool RunPlaced(QDialog& window, QWidget* parent, std::optional<QPoint>& placement)
{
    if (placement)
        window.move(*placement);
    else if (parent)
        window.move(parent->geometry().topLeft() + QPoint(10, 20));
    const bool ok = window.exec() == QDialog::Accepted;
    // Recorded after Cancel as well as OK. The dialog is closed by now but still exists, as the
    // caller holds it, so its position can be read.
    placement = window.pos();
    return ok;
}

}  // namespace

CDeviceColourButton::CDeviceColourButton(QWidget* parent) : QPushButton(parent) { setMinimumSize(40, 20); }

void CDeviceColourButton::SetColourIndex(int index)
{
    m_index = index;
    update();
}

// Paints the whole button without calling the base class, so no text or pressed look is drawn. At
// 40 by 20 the black lines lie at x 38 and y 18, the grey ones at x 37 and y 17, and the fill
// covers x 2 to 36 and y 2 to 16, just inside them.
void CDeviceColourButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    p.setPen(Qt::white);
    p.drawLine(0, 0, w - 1, 0);
    p.drawLine(0, 0, 0, h - 1);
    p.setPen(Qt::black);
    p.drawLine(w - 2, 1, w - 2, h - 2);
    p.drawLine(1, h - 2, w - 2, h - 2);
    p.setPen(QColor(130, 130, 130));
    p.drawLine(w - 3, 2, w - 3, h - 3);
    p.drawLine(2, h - 3, w - 3, h - 3);
    p.fillRect(QRect(2, 2, w - 5, h - 5), DeviceQtColour(m_index));
}

CDeviceInfoWindow::CDeviceInfoWindow(CDeviceInfoDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Device Information"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Adds one labelled row and returns its field, which the dialog owns as Qt parent; the member
    // pointers are therefore not deleted by hand.
    const auto edit = [this, form](const char* label, const std::string& value) {
        auto* e = new QLineEdit(DeviceText(value), this);
        form->addRow(QString::fromLatin1(label), e);
        return e;
    };
    m_name = edit("Name:", model.name);
    m_number = edit("Part Number:", model.partNumber);
    m_value = edit("Value:", model.value);
    m_tolerance = edit("Tolerance:", model.tolerance);
    m_description = edit("Description:", model.description);
    m_prefix = edit("Ref Des Prefix:", model.prefix);
    m_colour = new CDeviceColourButton(this);
    m_colour->SetColourIndex(model.colour);
    form->addRow(QStringLiteral("Color:"), m_colour);
    layout->addLayout(form);
    m_shiftOnly = new QCheckBox(QStringLiteral("Display this dialog only if shift key is pressed"), this);
    m_shiftOnly->setChecked(model.shiftOnly);
    layout->addWidget(m_shiftOnly);
    layout->addLayout(OkCancel(this, m_ok));
    connect(m_ok, &QPushButton::clicked, this, &CDeviceInfoWindow::OnOK);
    connect(m_colour, &QPushButton::clicked, this, [this] {
        // The swatches open 10 pixels left of the button's left edge, just below it.
        const QPoint at = m_colour->mapToGlobal(QPoint(-10, m_colour->height() + 1));
        // Top and bottom are the same y, so the anchor is a line as wide as the button, without
        // height.
        const CRect anchor(at.x(), at.y(), at.x() + m_colour->width(), at.y());
        const int chosen = PickPaletteColor(anchor, 3, 0);
        // A result of -1 keeps the present colour. A picked one is held by the button alone until
        // OnOK copies it to the model.
        if (chosen != -1)
            m_colour->SetColourIndex(chosen);
    });
}

// The texts and colour go into the model before the check, because the refusal is worked out from
// the model. After a refusal the model thus holds the rejected entries, even if the user then
// cancels, so callers should use it only when the dialog returned true.
void CDeviceInfoWindow::OnOK()
{
    m_model.name = DeviceText(*m_name);
    m_model.partNumber = DeviceText(*m_number);
    m_model.value = DeviceText(*m_value);
    m_model.tolerance = DeviceText(*m_tolerance);
    m_model.description = DeviceText(*m_description);
    m_model.prefix = DeviceText(*m_prefix);
    m_model.colour = m_colour->ColourIndex();
    if (!m_model.OnOK())
        return;
    // Copied only once the entries are accepted; a refusal leaves the model's box alone.
    m_model.shiftOnly = m_shiftOnly->isChecked();
    accept();
}

CSelectDeviceWindow::CSelectDeviceWindow(CDeviceSelectDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Select Device"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_devices = new QComboBox(this);
    m_new = new QPushButton(QStringLiteral("New..."), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Device:"), m_devices);
    row->addLayout(form, 1);
    row->addWidget(m_new);
    layout->addLayout(row);
    m_shiftOnly = new QCheckBox(QStringLiteral("Display this dialog only if shift key is pressed"), this);
    m_shiftOnly->setChecked(model.shiftOnly);
    layout->addWidget(m_shiftOnly);
    QPushButton* ok = nullptr;
    layout->addLayout(OkCancel(this, ok));
    // The list has to be filled from the model here, since Fill is otherwise called only after
    // "New..." succeeds.
    Fill();
    connect(ok, &QPushButton::clicked, this, &CSelectDeviceWindow::OnOK);
    connect(m_new, &QPushButton::clicked, this, [this] {
        // Shift is read at the moment of the click. New works on the footprint at once, so
        // cancelling this window afterwards does not take the new device back; when it returns
        // false the list is left as it is.
        if (m_model.New((QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0))
            Fill();
    });
}

// Entries are added in the model's order, so combo index and model index are the same, and two
// devices with equal names remain distinct. An index of -1 shows no selection.
void CSelectDeviceWindow::Fill()
{
    m_devices->clear();
    for (const std::string& name : m_model.Names())
        m_devices->addItem(DeviceText(name));
    m_devices->setCurrentIndex(m_model.selected);
}

void CSelectDeviceWindow::OnOK()
{
    m_model.selected = m_devices->currentIndex();
    m_model.shiftOnly = m_shiftOnly->isChecked();
    // Must follow the assignment of the selected index, from which the model derives the chosen
    // number.
    m_model.OnOK();
    accept();
}

CDeviceReplacementWindow::CDeviceReplacementWindow(CDeviceReplacementDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Device Replacement"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_current = new QLineEdit(DeviceText(model.CurrentName()), this);
    m_current->setReadOnly(true);
    form->addRow(QStringLiteral("Current Device:"), m_current);
    m_devices = new QComboBox(this);
    for (const std::string& name : model.Names())
        m_devices->addItem(DeviceText(name));
    // Index 0 is "None", the model's initial selection, so pressing OK without touching the list
    // chooses no replacement.
    m_devices->setCurrentIndex(model.selected);
    form->addRow(QStringLiteral("Replacement Device:"), m_devices);
    layout->addLayout(form);
    m_shiftOnly = new QCheckBox(QStringLiteral("Display this dialog only if shift key is pressed"), this);
    m_shiftOnly->setChecked(model.shiftOnly);
    layout->addWidget(m_shiftOnly);
    QPushButton* ok = nullptr;
    layout->addLayout(OkCancel(this, ok));
    connect(ok, &QPushButton::clicked, this, &CDeviceReplacementWindow::OnOK);
}

// Hands the index over first and then lets the model translate it; the window itself knows no
// device numbers.
void CDeviceReplacementWindow::OnOK()
{
    m_model.selected = m_devices->currentIndex();
    m_model.shiftOnly = m_shiftOnly->isChecked();
    m_model.OnOK();
    accept();
}

bool CQtDeviceWindows::ShowDeviceInfo(CDeviceInfoDlg& dialog)
{
    CDeviceInfoWindow window(dialog, m_parent);
    return RunPlaced(window, m_parent, InfoPlacement());
}

bool CQtDeviceWindows::ShowSelectDevice(CDeviceSelectDlg& dialog)
{
    CSelectDeviceWindow window(dialog, m_parent);
    return RunPlaced(window, m_parent, SelectPlacement());
}

// Runs the dialog directly instead of through RunPlaced, so its position is not remembered between
// openings.
bool CQtDeviceWindows::ShowDeviceReplacement(CDeviceReplacementDlg& dialog)
{
    CDeviceReplacementWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
