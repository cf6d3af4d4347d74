/*
 * Edits the files, distances and thicknesses of a test fixture's plates, with its netlist and map
 * files, over a borrowed model. Show copies the model into the fields and Read copies the fields
 * back; typed text lives only in the fields between the two. So whatever lets the model act on the
 * whole form must call Read first, as the side button and OK do. Plate checks are the exception:
 * each goes to the model at once, and Enable then follows the model's answer.
 */
#include "app/FixtureSaveWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "appsvc/Messages.h"
#include "io/gerber/FileFormat.h"
#include "io/nc/NcExportDialog.h"
#include "layers/LayerTable.h"
#include "netlist/testpoints/FixtureSaveDialog.h"
#include "platform/UiPort.h"
#include "shell/NcToolSetup.h"

namespace {

QString FswText(const std::string& s) { return QString::fromStdString(s); }

// The kinds of file Browse can ask for; each picks both a filter and a list of extensions there.
enum { kFswDrill, kFswNetlist, kFswReport };

}  // namespace

CFixtureSaveWindow::CFixtureSaveWindow(CFixtureSaveDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(CFixtureSaveDialog::kTitle);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Filename", this), 0, 1);
    grid->addWidget(new QLabel("Distance", this), 0, 3);
    grid->addWidget(new QLabel("Thick", this), 0, 4);
    // Row 0 of the grid holds the headings, so plate i sits in row i + 1. The seven plates fill
    // rows 1 to 7, and the netlist and map rows are fixed at 8 and 9; another plate would need
    // those moved and the arrays enlarged.
    for (int i = 0; i < kFixturePlateCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        m_checks[k] = new QCheckBox(CFixtureSaveDialog::kPlateLabels[i], this);
        m_files[k] = new QLineEdit(this);
        m_files[k]->setMaxLength(static_cast<int>(kFixturePlateNameMax));
        auto* browse = new QPushButton("...", this);
        // A push button in a dialog can otherwise become the default one, and Enter in a field
        // would then open a file dialog. The loop over the other buttons below does the same for
        // them.
        browse->setAutoDefault(false);
        m_distances[k] = new QLineEdit(this);
        m_thicknesses[k] = new QLineEdit(this);
        grid->addWidget(m_checks[k], i + 1, 0);
        grid->addWidget(m_files[k], i + 1, 1);
        grid->addWidget(browse, i + 1, 2);
        grid->addWidget(m_distances[k], i + 1, 3);
        grid->addWidget(m_thicknesses[k], i + 1, 4);
        // toggled is also sent when code changes the box, which is why Show blocks the signal
        // while it loads the rows.
        connect(m_checks[k], &QCheckBox::toggled, this, [this, i](bool on) {
            m_model.SetPlateEnabled(i, on);
            Enable();
        });
        connect(browse, &QPushButton::clicked, this, [this, k] { Browse(*m_files[k], "Drill Files", kFswDrill); });
    }
    m_netlist = new QLineEdit(this);
    auto* netBrowse = new QPushButton("...", this);
    m_ipc = new QCheckBox("IPC-D-356A", this);
    m_map = new QLineEdit(this);
    auto* mapBrowse = new QPushButton("...", this);
    grid->addWidget(new QLabel("Netlist File:", this), 8, 0);
    grid->addWidget(m_netlist, 8, 1);
    grid->addWidget(netBrowse, 8, 2);
    grid->addWidget(m_ipc, 8, 3, 1, 2);
    grid->addWidget(new QLabel("Grid/Board Map File:", this), 9, 0);
    grid->addWidget(m_map, 9, 1);
    grid->addWidget(mapBrowse, 9, 2);
    connect(netBrowse, &QPushButton::clicked, this, [this] { Browse(*m_netlist, "Net List Files", kFswNetlist); });
    connect(mapBrowse, &QPushButton::clicked, this, [this] { Browse(*m_map, "Report Files", kFswReport); });

    auto* format = new QPushButton("&NC Format...", this);
    auto* tools = new QPushButton("Tool Setup...", this);
    m_side = new QPushButton(this);
    for (QPushButton* b : {netBrowse, mapBrowse, format, tools, m_side})
        b->setAutoDefault(false);
    connect(format, &QPushButton::clicked, this, [this] {
        // The format editor is given a callback that shows its window over this one and reports
        // whether it was accepted.
        EditNCExportFormat(EnvFormats().Output(kFormatKindDrill), [this](CExportDrillFormatDialog& dialog) {
            CExportDrillFormatWindow window(dialog, this);
            return window.exec() == QDialog::Accepted;
        });
    });
    connect(tools, &QPushButton::clicked, this, [] {
        // The test tools belong to the design's layer table, so without one the button does
        // nothing.
        if (CLayerTable* design = GetLayerTable())
            SetupNCTools(design->GetTestTools(), 0);
    });
    connect(m_side, &QPushButton::clicked, this, [this] {
        // Typed text must reach the model before the side changes, because Show then overwrites
        // every row; without Read the edits would be lost.
        Read();
        m_model.ToggleSide();
        Show();
    });
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Read();
        m_model.Ok();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(format);
    row->addWidget(tools);
    row->addStretch();
    row->addWidget(m_side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // Show does not set this box, so it gets its state once, here. Read is what carries it back.
    m_ipc->setChecked(model.ipc356A);
    Show();
}

void CFixtureSaveWindow::Show()
{
    for (int i = 0; i < kFixturePlateCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        const CFixtureSaveDialog::PlateRow& row = m_model.plates[k];
        m_files[k]->setText(FswText(row.file));
        m_distances[k]->setText(FswText(row.distance));
        m_thicknesses[k]->setText(FswText(row.thickness));
        // Without the block, setChecked would call SetPlateEnabled and Enable while the later rows
        // still show old values.
        const QSignalBlocker block(m_checks[k]);
        m_checks[k]->setChecked(row.enabled);
        m_checks[k]->setEnabled(m_model.PlateCheckEnabled(i));
    }
    m_map->setText(FswText(m_model.mapFile));
    m_netlist->setText(FswText(m_model.netlistFile));
    m_side->setText(m_model.SideButtonText());
    // Comes last, so that the fields follow the checks just loaded.
    Enable();
}

void CFixtureSaveWindow::Enable()
{
    for (int i = 0; i < kFixturePlateCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        const bool on = m_model.PlateEditsEnabled(i);
        m_files[k]->setEnabled(on);
        m_distances[k]->setEnabled(on);
        m_thicknesses[k]->setEnabled(on);
    }
}

void CFixtureSaveWindow::Read()
{
    // Reads every plate, including those whose fields are disabled, so their text survives a side
    // switch or an OK.
    for (size_t k = 0; k < m_files.size(); ++k) {
        CFixtureSaveDialog::PlateRow& row = m_model.plates[k];
        row.file = m_files[k]->text().toStdString();
        row.distance = m_distances[k]->text().toStdString();
        row.thickness = m_thicknesses[k]->text().toStdString();
        // The first plate counts as enabled whatever its box shows.
        row.enabled = k == 0 || m_checks[k]->isChecked();
    }
    m_model.mapFile = m_map->text().toStdString();
    m_model.netlistFile = m_netlist->text().toStdString();
    m_model.ipc356A = m_ipc->isChecked();
}

void CFixtureSaveWindow::Browse(QLineEdit& edit, const char* title, int filter)
{
    const std::string text = edit.text().toStdString();
    FileDialogRequest request;
    request.title = title;
    // Splits the field at its last slash so the file dialog opens where the file is:
    // "jobs/a/top.drl" gives the folder "jobs/a" and the name "top.drl". Without a slash the
    // folder stays empty and the whole text is the name.
    const size_t slash = text.find_last_of('/');
    request.folder = slash == std::string::npos ? std::string() : text.substr(0, slash);
    request.fileName = slash == std::string::npos ? text : text.substr(slash + 1);
    const tagFILEFILTERS& filters = FileFilters();
    // Picks the extension list for the same kind of file as the filter on the next line; the two
    // choices must be kept in step.
    const int list = filter == kFswDrill ? kExtDrill : filter == kFswNetlist ? kExtIpc356A : kExtReport;
    request.filter = filter == kFswDrill ? filters.Drill : filter == kFswNetlist ? filters.Ipc356A : filters.Report;
    const std::string& extensions = GetEnvironment().ExtensionSettings.Lists[static_cast<size_t>(list)];
    // The default extension is the list's first entry, up to any separator: "drl;nc" gives "drl".
    // With no separator the whole text is used.
    request.defaultExtension = extensions.substr(0, extensions.find_first_of(";:,. "));
    request.save = true;
    // A cancelled dialog returns nothing and the field keeps its text. A chosen file changes the
    // field alone; the model gets it at the next Read.
    if (const auto chosen = UiPort().FileDialog(request))
        edit.setText(FswText(*chosen));
}

bool CQtWindowDialogs::ShowFixtureSave(CFixtureSaveDialog& dialog)
{
    CFixtureSaveWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
