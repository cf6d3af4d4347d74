/*
 * Edits the options of an IPC-D-356 export over a model that decides which controls are enabled.
 * Take copies the controls into the model and Show copies values and enabled states back. Actions
 * that influence other options run Take, then the model's handler, then Show, so unsaved edits
 * survive the refresh. Text fields are filled once in the constructor and are not touched by Show.
 * OK runs Take and the model's own check, and the window closes only if that succeeds.
 */
#include "app/Ipc356ExportWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString Ipc356QStr(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

CExport356AWindow::CExport356AWindow(CExport356ADialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CExport356ADialog::kTitle));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* pathRow = new QHBoxLayout;
    m_path = new QLineEdit(this);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    pathRow->addWidget(m_path);
    pathRow->addWidget(browse);
    form->addRow(QStringLiteral("File Name:"), pathRow);
    auto* drillRow = new QHBoxLayout;
    m_drill = new QLineEdit(this);
    m_drillButton = new QToolButton(this);
    m_drillButton->setArrowType(Qt::DownArrow);
    drillRow->addWidget(m_drill);
    drillRow->addWidget(m_drillButton);
    form->addRow(QStringLiteral("Thru-hole Drill Layer:"), drillRow);
    m_format = new QComboBox(this);
    m_format->addItems({QStringLiteral("IPC-D-356"), QStringLiteral("IPC-D-356A"), QStringLiteral("IPC-D-356B")});
    form->addRow(QStringLiteral("Format:"), m_format);
    layout->addLayout(form);

    auto* units = new QGroupBox(QStringLiteral("Units"), this);
    auto* unitsLayout = new QHBoxLayout(units);
    m_metric = new QCheckBox(QStringLiteral("Metric"), units);
    m_radians = new QCheckBox(QStringLiteral("Radians"), units);
    unitsLayout->addWidget(m_metric);
    unitsLayout->addWidget(m_radians);
    layout->addWidget(units);

    auto* options = new QGroupBox(QStringLiteral("Export Options"), this);
    auto* grid = new QGridLayout(options);
    // The next free grid row, shared with the check helper, which captures it by reference and
    // advances it with every box it adds.
    int row = 0;
    auto check = [&](const char* text) {
        auto* box = new QCheckBox(QString::fromLatin1(text), options);
        grid->addWidget(box, row++, 0);
        return box;
    };
    m_unconnected = check("Include Unconnected Pads using N/C Net name");
    m_midPoints = check("Identify Mid-Point Features");
    m_mask = check("Include Solder Mask Information");
    m_inner = check("Export Inner Layer Data");
    m_conductors = check("Export Conductor Data");
    m_fill = check(CExport356ADialog::kFillLabelA);
    m_fillSize = new QLineEdit(options);
    // The helper has already moved on, so row - 1 is the row of the box just added. The fill box
    // is the sixth: it sits in row 5, row is now 6, and the size edit lands in row 5, column 1.
    // The adjacency distance below is placed the same way in row 6, so no other box may be added
    // between a box and its edit.
    grid->addWidget(m_fillSize, row - 1, 1);
    m_adjacency = check("Export Net to Net Adjacency Data - Distance:");
    m_adjacencyDistance = new QLineEdit(options);
    grid->addWidget(m_adjacencyDistance, row - 1, 1);
    m_component = check("Export Component Information");
    layout->addWidget(options);

    m_probeGroup = new QGroupBox(QStringLiteral("Probe Options"), this);
    auto* probeLayout = new QVBoxLayout(m_probeGroup);
    m_probes = new QCheckBox(QStringLiteral("Export Probe Points for:"), m_probeGroup);
    m_probeTop = new QCheckBox(QStringLiteral("Top Layer"), m_probeGroup);
    m_probeBottom = new QCheckBox(QStringLiteral("Bottom Layer"), m_probeGroup);
    m_probesOnly =
        new QCheckBox(QStringLiteral("Only Export Features with Probe Points (Emma Compatibility)"), m_probeGroup);
    for (QCheckBox* b : {m_probes, m_probeTop, m_probeBottom, m_probesOnly})
        probeLayout->addWidget(b);
    layout->addWidget(m_probeGroup);

    auto* tolerance = new QFormLayout;
    m_tolerance = new QLineEdit(this);
    tolerance->addRow(QStringLiteral("Layer to Layer Pad Coincidence Tolerance:"), m_tolerance);
    layout->addLayout(tolerance);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // These five texts are set here because Show does not write them. If the model changes one of
    // them later, the handler concerned has to copy it back, as the browse handler does for the
    // path.
    m_path->setText(Ipc356QStr(model.path));
    m_drill->setText(Ipc356QStr(model.drillLayerText));
    m_fillSize->setText(Ipc356QStr(model.fillSizeText));
    m_adjacencyDistance->setText(Ipc356QStr(model.adjacencyDistanceText));
    m_tolerance->setText(Ipc356QStr(model.toleranceText));
    Show();

    // Take hands over the typed path, and the rest of the controls, before Browse runs. Afterwards
    // the path is the one thing copied back.
    connect(browse, &QPushButton::clicked, this, [this] {
        Take();
        m_model.Browse();
        m_path->setText(Ipc356QStr(m_model.path));
    });
    // This signal also fires when code changes the index, which is why Show blocks it. Take runs
    // before SetFormat so that the model adjusts the current ticks and not the ones from the last
    // refresh.
    connect(m_format, &QComboBox::currentIndexChanged, this, [this](int index) {
        Take();
        m_model.SetFormat(index);
        Show();
    });
    // Connects a box to the model's handler for it, given as a member function pointer. Qt emits
    // clicked for user clicks but not for setChecked, so Show can set these boxes without a guard.
    // The box already has its new state when clicked arrives, so Take stores that state before the
    // handler receives the same value.
    auto follow = [this](QCheckBox* box, void (CExport356ADialog::*click)(bool)) {
        connect(box, &QCheckBox::clicked, this, [this, click](bool on) {
            Take();
            (m_model.*click)(on);
            Show();
        });
    };
    // These four boxes have handlers in the model because other controls can depend on them. The
    // remaining boxes are read by the next Take.
    follow(m_conductors, &CExport356ADialog::ClickConductors);
    follow(m_fill, &CExport356ADialog::ClickFill);
    follow(m_adjacency, &CExport356ADialog::ClickAdjacency);
    follow(m_probes, &CExport356ADialog::ClickProbePoints);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Apply())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Disabled and hidden controls are read too. They keep their state in Qt, so an option that is
// switched off for now returns with its old value. The format is not read here, as SetFormat
// receives it when the box changes. A new option needs a line both here and in Show, or a refresh
// will lose or ignore it.
void CExport356AWindow::Take()
{
    CExport356ADialog& m = m_model;
    m.path = m_path->text().toStdString();
    m.drillLayerText = m_drill->text().toStdString();
    m.fillSizeText = m_fillSize->text().toStdString();
    m.adjacencyDistanceText = m_adjacencyDistance->text().toStdString();
    m.toleranceText = m_tolerance->text().toStdString();
    m.metric = m_metric->isChecked();
    m.radians = m_radians->isChecked();
    m.unconnectedPads = m_unconnected->isChecked();
    m.midPoints = m_midPoints->isChecked();
    m.solderMask = m_mask->isChecked();
    m.innerLayers = m_inner->isChecked();
    m.probePoints = m_probes->isChecked();
    m.probeTop = m_probeTop->isChecked();
    m.probeBottom = m_probeBottom->isChecked();
    m.probePointsOnly = m_probesOnly->isChecked();
    m.conductors = m_conductors->isChecked();
    m.fillPolygons = m_fill->isChecked();
    m.adjacency = m_adjacency->isChecked();
    m.componentInfo = m_component->isChecked();
}

void CExport356AWindow::Show()
{
    const CExport356ADialog& m = m_model;
    // Holds back the format box's signals until Show returns. If the index changed with signals
    // on, the handler would call Take while the check boxes still show old states, and those would
    // overwrite the values about to be shown.
    const QSignalBlocker block(m_format);
    m_format->setCurrentIndex(m.format);
    // Value and enabled state are applied separately, so a box can be ticked and greyed at the
    // same time.
    auto set = [](QCheckBox* box, bool on, bool enabled) {
        box->setChecked(on);
        box->setEnabled(enabled);
    };
    m_drill->setEnabled(m.drillLayerEnabled);
    m_drillButton->setEnabled(m.drillLayerEnabled);
    m_metric->setChecked(m.metric);
    m_radians->setChecked(m.radians);
    m_unconnected->setChecked(m.unconnectedPads);
    m_midPoints->setChecked(m.midPoints);
    set(m_mask, m.solderMask, m.solderMaskEnabled);
    set(m_inner, m.innerLayers, m.innerLayersEnabled);
    set(m_conductors, m.conductors, m.conductorsEnabled);
    set(m_fill, m.fillPolygons, m.fillEnabled);
    // The caption comes from the model as well, replacing the one given when the box was built.
    m_fill->setText(Ipc356QStr(m.fillLabel));
    // Two separate flags: the size edit can be visible but greyed, or hidden altogether.
    m_fillSize->setEnabled(m.fillSizeEnabled);
    m_fillSize->setVisible(m.fillSizeShown);
    set(m_adjacency, m.adjacency, m.adjacencyEnabled);
    m_adjacencyDistance->setEnabled(m.adjacencyDistanceEnabled);
    set(m_component, m.componentInfo, m.componentInfoEnabled);
    // A disabled group box keeps its children disabled even if they are enabled one by one below.
    // Their own states take effect once the group is enabled again.
    m_probeGroup->setEnabled(m.probeGroupEnabled);
    set(m_probes, m.probePoints, m.probePointsEnabled);
    set(m_probeTop, m.probeTop, m.probeTopEnabled);
    set(m_probeBottom, m.probeBottom, m.probeBottomEnabled);
    set(m_probesOnly, m.probePointsOnly, m.probePointsOnlyEnabled);
}

// Stores the controls and returns the model's verdict without closing the window. On false the OK
// handler leaves the window open with the user's entries in place.
bool CExport356AWindow::Apply()
{
    Take();
    return m_model.Ok();
}

// Blocks until the window closes. Since browsing, format changes and the four followed boxes write
// to the model along the way, the model may have changed even when the result is false.
bool CQtIpcExportDialogs::ShowExportOptions(CExport356ADialog& dialog)
{
    CExport356AWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
