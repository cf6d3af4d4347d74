/*
 * Builds the Panelize dialog and keeps its controls in step with a CPanelizeDlg model, which holds
 * the values as text and decides what is enabled. Button actions follow one cycle: Collect copies
 * the edit fields into the model, the model changes, and Refill shows the model again and ends in
 * Enable. Collect has to come first, because Refill overwrites the fields and would drop text
 * typed since the last cycle. The two automatic check boxes write straight to the model instead.
 * Run wraps the modal loop so that a preview can interrupt it, and ShowPanelize is the entry that
 * creates the window for the current design.
 */
#include "app/PanelizeWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "apertures/ApertureList.h"
#include "app/ExportNcWindow.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "navigator/ui/DropList.h"
#include "panel/PanelizeDialog.h"
#include "shell/PanelizeCommand.h"

namespace {

// Field slots by the control ids they stand for (1971-1986 without the pick buttons).
enum PanelizeField : int {
    // These values index m_fields, which has 16 places, so kFieldCount (13 now) must stay last and
    // within that size. Refill lists the model's strings in this same order, so a slot added or
    // moved here has to be added or moved there too.
    kMinSpaceX = 0, kMinSpaceY, kFilmSpaceX, kFilmSpaceY, kCols, kRows, kOffsetX, kOffsetY, kVentSpacing,
    kPitchX, kPitchY, kVentLayer, kVentDcode, kFieldCount
};

// Turns a control id into its slot, for example 1980 into kVentSpacing. The ids 1979, 1984 and
// 1986 have no edit field and give -1, like an id outside the range.
int PanelizeFieldOfId(int id)
{
    switch (id) {
    case 1971: return kMinSpaceX;
    case 1972: return kMinSpaceY;
    case 1973: return kFilmSpaceX;
    case 1974: return kFilmSpaceY;
    case 1975: return kCols;
    case 1976: return kRows;
    case 1977: return kOffsetX;
    case 1978: return kOffsetY;
    case 1980: return kVentSpacing;
    case 1981: return kPitchX;
    case 1982: return kPitchY;
    case 1983: return kVentLayer;
    case 1985: return kVentDcode;
    default: return -1;
    }
}

// Visible layers of every type but Passive Add and External Net.
constexpr uint64_t kPanelizeVentLayers = LFM_VISIBLE | (0x0FFFFFC0u & ~(LFM_PASSIVE_ADD | LFM_EXTERNAL_NET | LFM_UNUSED));

// Blanks at both ends are dropped here, so the model receives " 5 " as "5".
std::string PanelizeText(const QLineEdit* e) { return e->text().trimmed().toStdString(); }

}  // namespace

// Builds the controls first, connects them next and calls Refill last, since Refill and Enable
// touch nearly all of the widgets created here. The design and the model are held by reference and
// must outlive the window.
CPanelizeWindow::CPanelizeWindow(CLayerTable& design, CPanelizeDlg& model, QWidget* parent)
    : QDialog(parent), m_design(design), m_model(model)
{
    setWindowTitle(QString::fromUtf8(CPanelizeDlg::kCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    // The fields are made before the group boxes exist, so they start as children of the dialog.
    // Adding one to a grid below moves it to that grid's group box.
    for (auto*& f : m_fields)
        f = new QLineEdit(this);

    auto* method = new QGroupBox(QStringLiteral("Method"), this);
    auto* methodLayout = new QGridLayout(method);
    // Both radio buttons have the group box as parent, and that shared parent is what makes them
    // exclude each other.
    m_standard = new QRadioButton(QStringLiteral("Standard (Copies data)"), method);
    m_virtual = new QRadioButton(QStringLiteral("Virtual  (Use SR codes)"), method);
    m_panels = new QComboBox(method);
    m_setup = new QToolButton(method);
    m_setup->setText(QStringLiteral("Setup Virtual Panels"));
    m_setup->setArrowType(Qt::DownArrow);
    m_setup->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    methodLayout->addWidget(m_standard, 0, 0);
    methodLayout->addWidget(m_virtual, 1, 0);
    methodLayout->addWidget(new QLabel(QStringLiteral("Current Panel:"), method), 0, 1);
    methodLayout->addWidget(m_panels, 0, 2);
    methodLayout->addWidget(m_setup, 1, 2);
    layout->addWidget(method);

    m_autoCopies = new QCheckBox(QStringLiteral("Auto Calculate number of copies and placement in Film Box"), this);
    layout->addWidget(m_autoCopies);
    auto* spacing = new QGroupBox(QString(), this);
    auto* grid = new QGridLayout(spacing);
    grid->addWidget(new QLabel(QStringLiteral("Minimum Spacing Between Images"), spacing), 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("X:"), spacing), 1, 0);
    grid->addWidget(m_fields[kMinSpaceX], 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y:"), spacing), 2, 0);
    grid->addWidget(m_fields[kMinSpaceY], 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Minimum Spacing to Film Box"), spacing), 0, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("X:"), spacing), 1, 2);
    grid->addWidget(m_fields[kFilmSpaceX], 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Y:"), spacing), 2, 2);
    grid->addWidget(m_fields[kFilmSpaceY], 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Copies"), spacing), 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Cols (X):"), spacing), 4, 0);
    grid->addWidget(m_fields[kCols], 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Rows (Y):"), spacing), 5, 0);
    grid->addWidget(m_fields[kRows], 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Image Offsets"), spacing), 3, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("X:"), spacing), 4, 2);
    grid->addWidget(m_fields[kOffsetX], 4, 3);
    grid->addWidget(new QLabel(QStringLiteral("Y:"), spacing), 5, 2);
    grid->addWidget(m_fields[kOffsetY], 5, 3);
    layout->addWidget(spacing);

    m_autoVent = new QCheckBox(QStringLiteral("Auto Vent"), this);
    layout->addWidget(m_autoVent);
    auto* vent = new QGroupBox(QString(), this);
    auto* ventGrid = new QGridLayout(vent);
    ventGrid->addWidget(new QLabel(QStringLiteral("Vent to Image Spacing:"), vent), 0, 0);
    ventGrid->addWidget(m_fields[kVentSpacing], 0, 1);
    ventGrid->addWidget(new QLabel(QStringLiteral("Pattern Spacing"), vent), 1, 0);
    ventGrid->addWidget(new QLabel(QStringLiteral("X:"), vent), 2, 0);
    ventGrid->addWidget(m_fields[kPitchX], 2, 1);
    ventGrid->addWidget(new QLabel(QStringLiteral("Y:"), vent), 3, 0);
    ventGrid->addWidget(m_fields[kPitchY], 3, 1);
    ventGrid->addWidget(new QLabel(QStringLiteral("Destination"), vent), 1, 2, 1, 3);
    ventGrid->addWidget(new QLabel(QStringLiteral("Layer:"), vent), 2, 2);
    ventGrid->addWidget(m_fields[kVentLayer], 2, 3);
    m_layerPick = new QToolButton(vent);
    m_layerPick->setArrowType(Qt::DownArrow);
    ventGrid->addWidget(m_layerPick, 2, 4);
    ventGrid->addWidget(new QLabel(QStringLiteral("D-Code:"), vent), 3, 2);
    ventGrid->addWidget(m_fields[kVentDcode], 3, 3);
    m_dcodePick = new QToolButton(vent);
    m_dcodePick->setArrowType(Qt::DownArrow);
    ventGrid->addWidget(m_dcodePick, 3, 4);
    layout->addWidget(vent);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // The action role gives the button no accept or reject signal, so a click reaches the handler
    // below without closing the dialog.
    m_preview = buttons->addButton(QStringLiteral("Preview"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);

    // The slots are named through QDialog but are virtual, so the overrides of accept() and
    // reject() in this class run, and with them the model's OnOK and OnCancel.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // clicked and activated are sent for user actions and not for setChecked or setCurrentIndex,
    // so these handlers need no m_filling test while Refill sets the controls.
    connect(m_standard, &QRadioButton::clicked, this, [this] { MethodClicked(false); });
    connect(m_virtual, &QRadioButton::clicked, this, [this] { MethodClicked(true); });
    connect(m_panels, &QComboBox::activated, this, [this](int row) { PanelChosen(row); });
    connect(m_setup, &QToolButton::clicked, this, [this] { SetupClicked(); });
    // toggled is also sent when Refill calls setChecked. The m_filling test keeps such a change
    // from running Enable halfway through a refill.
    connect(m_autoCopies, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling) {
            m_model.AutoCopies = on;
            Enable();
        }
    });
    connect(m_autoVent, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling) {
            m_model.AutoVent = on;
            Enable();
        }
    });
    connect(m_layerPick, &QToolButton::clicked, this, [this] {
        bool ok = false;
        // The field shows layer numbers from 1 while the list takes an index from 0, so "5"
        // preselects 4. Text that is no number passes -1 for no current layer.
        const int current = QString::fromStdString(PanelizeText(m_fields[kVentLayer])).toInt(&ok);
        PickLayerDropList(m_design, m_layerPick, m_fields[kVentLayer], ok ? current - 1 : -1, kPanelizeVentLayers);
    });
    connect(m_dcodePick, &QToolButton::clicked, this, [this] {
        const CApertureList* apertures = m_design.GetApertureList();
        if (!apertures)
            return;
        const int dcode = PickDcodeDropList(*apertures, m_dcodePick, m_fields[kVentDcode],
                                            m_fields[kVentDcode]->text().toInt(), 0);
        // Zero or less means that nothing was picked, and neither the model nor the fields are
        // refreshed.
        if (dcode <= 0)
            return;
        // The other fields are saved before TakeVentDcode so that the Refill after it shows them
        // unchanged, together with whatever the model sets for the new D-code.
        Collect();
        m_model.TakeVentDcode(dcode);
        Refill();
    });
    // This is the default action; the member is public and may be replaced after construction,
    // because the handlers look it up at the time of the click.
    preview = [this] { PreviewPanelizeDialog(m_design, m_model); };
    connect(m_preview, &QPushButton::clicked, this, [this] {
        Collect();
        // Outside Run there is no loop that would open the window again, so the preview is drawn
        // at once and the window stays as it is.
        if (!m_running) {
            preview();
            return;
        }
        // Hidden, the dialog leaves its modal loop; Run draws the preview and opens it again.
        m_previewAsked = true;
        // Hiding ends exec() without passing through reject(), so the model's OnCancel does not
        // run for a preview.
        hide();
    });
    Refill();
}

// Repeats exec() until it ends for a reason other than Preview, then returns that last result. The
// fields keep their text between rounds because the same window is shown again.
int CPanelizeWindow::Run()
{
    m_running = true;
    int result = QDialog::Rejected;
    for (;;) {
        // Cleared before each round; a flag left over from an earlier preview would make a later
        // OK or Cancel look like another preview request and keep the loop going.
        m_previewAsked = false;
        result = exec();
        if (!m_previewAsked)
            break;
        // The window is hidden at this point, and the next pass of the loop shows it again once
        // the preview returns.
        preview();
    }
    m_running = false;
    return result;
}

// An id without a slot yields the field of slot 0, so the reference returned is valid for any
// argument.
QLineEdit& CPanelizeWindow::Field(int id)
{
    const int slot = PanelizeFieldOfId(id);
    return *m_fields[slot < 0 ? 0 : slot];
}

// Takes the text fields only. The method, the chosen panel and the two check boxes reach the model
// through their own handlers. Nothing is parsed or checked here.
void CPanelizeWindow::Collect()
{
    m_model.MinSpaceX = PanelizeText(m_fields[kMinSpaceX]);
    m_model.MinSpaceY = PanelizeText(m_fields[kMinSpaceY]);
    m_model.FilmSpaceX = PanelizeText(m_fields[kFilmSpaceX]);
    m_model.FilmSpaceY = PanelizeText(m_fields[kFilmSpaceY]);
    m_model.Cols = PanelizeText(m_fields[kCols]);
    m_model.Rows = PanelizeText(m_fields[kRows]);
    m_model.OffsetX = PanelizeText(m_fields[kOffsetX]);
    m_model.OffsetY = PanelizeText(m_fields[kOffsetY]);
    m_model.VentImageSpacing = PanelizeText(m_fields[kVentSpacing]);
    m_model.VentPitchX = PanelizeText(m_fields[kPitchX]);
    m_model.VentPitchY = PanelizeText(m_fields[kPitchY]);
    m_model.VentLayer = PanelizeText(m_fields[kVentLayer]);
    m_model.VentDcode = PanelizeText(m_fields[kVentDcode]);
}

// Shows the whole model. m_filling is raised while the controls change and lowered before Enable,
// which then applies the model's rules to the finished state.
void CPanelizeWindow::Refill()
{
    m_filling = true;
    m_standard->setChecked(!m_model.Virtual);
    m_virtual->setChecked(m_model.Virtual);
    m_panels->clear();
    for (const std::string& name : m_model.PanelNames())
        m_panels->addItem(QString::fromStdString(name));
    // The model counts panels from 1 and the combo box rows from 0: Selected() of 3 shows row 2.
    // With the standard method or no selection, -1 leaves the box without a current entry.
    m_panels->setCurrentIndex(m_model.Virtual && m_model.Selected() > 0 ? m_model.Selected() - 1 : -1);
    m_autoCopies->setChecked(m_model.AutoCopies);
    m_autoVent->setChecked(m_model.AutoVent);
    const std::string* texts[kFieldCount] = {&m_model.MinSpaceX, &m_model.MinSpaceY, &m_model.FilmSpaceX,
                                             &m_model.FilmSpaceY, &m_model.Cols, &m_model.Rows,
                                             &m_model.OffsetX, &m_model.OffsetY, &m_model.VentImageSpacing,
                                             &m_model.VentPitchX, &m_model.VentPitchY, &m_model.VentLayer,
                                             &m_model.VentDcode};
    for (int i = 0; i < kFieldCount; ++i)
        m_fields[i]->setText(QString::fromStdString(*texts[i]));
    m_filling = false;
    Enable();
}

// Changes no values, just availability, and asks the model anew on each call. It must therefore
// run after any model change that can alter these answers, as the check box handlers and Refill
// do.
void CPanelizeWindow::Enable()
{
    m_panels->setEnabled(m_model.PanelListEnabled());
    m_setup->setEnabled(m_model.PanelListEnabled());
    const bool parameters = m_model.ParametersEnabled();
    m_autoCopies->setEnabled(parameters);
    m_autoVent->setEnabled(parameters);
    m_preview->setEnabled(parameters);
    for (int i : {kMinSpaceX, kMinSpaceY, kFilmSpaceX, kFilmSpaceY})
        m_fields[i]->setEnabled(m_model.SpacingEnabled());
    for (int i : {kCols, kRows, kOffsetX, kOffsetY})
        m_fields[i]->setEnabled(m_model.CopiesEnabled());
    for (int i : {kVentSpacing, kPitchX, kPitchY, kVentLayer, kVentDcode})
        m_fields[i]->setEnabled(m_model.VentFieldsEnabled());
    m_layerPick->setEnabled(m_model.VentFieldsEnabled());
    m_dcodePick->setEnabled(m_model.VentFieldsEnabled());
}

void CPanelizeWindow::MethodClicked(bool virtualMethod)
{
    Collect();
    if (virtualMethod)
        m_model.SelectVirtual();
    else
        m_model.SelectStandard();
    Refill();
}

// Combo box rows start at 0 and the model's panels at 1, so choosing the first row selects panel
// 1.
void CPanelizeWindow::PanelChosen(int row)
{
    Collect();
    m_model.SelectPanel(row + 1);
    Refill();
}

void CPanelizeWindow::SetupClicked()
{
    Collect();
    // The lower left corner of the button in screen coordinates, so that the menu opens directly
    // beneath it.
    const QPoint at = m_setup->mapToGlobal(QPoint(0, m_setup->height()));
    RunPanelizeSetupMenu(m_design, m_model, at.x(), at.y());
    // The menu works on the model, so the panel list and the fields are read back whatever was
    // chosen.
    Refill();
}

// A negative result from OnOK keeps the dialog open with the user's text still in the fields; zero
// or more closes it as accepted.
void CPanelizeWindow::accept()
{
    Collect();
    if (m_model.OnOK() >= 0)
        QDialog::accept();
}

// Cancel, Escape and the close button of the window arrive here, so the model hears of each before
// the dialog closes.
void CPanelizeWindow::reject()
{
    m_model.OnCancel();
    QDialog::reject();
}

// Returns true for OK alone. Without a current layer table no window is opened, and the caller
// gets the same false as for Cancel.
bool CQtWindowDialogs::ShowPanelize(CPanelizeDlg& dialog)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    CPanelizeWindow window(*design, dialog, m_parent);
    return window.Run() == QDialog::Accepted;
}
