/*
 * Holds four modal dialogs for netlist work, each over a model passed in by the caller. The
 * constructors fill the controls from the model. For generation, save and AOT export, OK calls
 * Apply, which writes the controls back, and in the last two the model can refuse and keep the
 * window open. The net types window has no Apply, since it changes its model at once.
 * CQtNetlistDialogs opens each window and returns true when it was accepted.
 */
#include "app/NetlistWindows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "netlist/aot/AotExport.h"
#include "netlist/testpoints/NetTypes.h"

namespace {

QString NetQStr(const std::string& text) { return QString::fromStdString(text); }

// Connects Cancel alone; each caller connects accepted itself, because what OK must do differs.
// The buttons go to the end of the layout, so this call comes after the other widgets were added.
QDialogButtonBox* OkCancel(QDialog* dialog, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

QTableWidgetItem* CheckItem(const std::string& text, bool checked)
{
    auto* item = new QTableWidgetItem(NetQStr(text));
    // The check flag is added to the default flags, which leaves the text editable. The export
    // window relies on that for its file names.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

}  // namespace

CNetlistGenerationWindow::CNetlistGenerationWindow(CNetlistGenerationModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Netlist Generation"));
    auto* layout = new QVBoxLayout(this);
    m_technology = new QLabel(NetQStr(model.technology), this);
    layout->addWidget(m_technology);
    auto* form = new QFormLayout;
    m_drill = new QLineEdit(NetQStr(model.drillLayerText), this);
    m_drill->setEnabled(model.drillLayerEnabled);
    // Runs when Enter is pressed or the field loses focus, and replaces the text with what the
    // model makes of it. setText does not emit editingFinished, so this does not repeat.
    connect(m_drill, &QLineEdit::editingFinished, this,
            [this] { m_drill->setText(NetQStr(m_model.CheckDrillLayerText(m_drill->text().toStdString()))); });
    form->addRow(QStringLiteral("Thru-Hole Drill Layer:"), m_drill);
    layout->addLayout(form);
    m_single = new QCheckBox(QStringLiteral("Include single point Nets"), this);
    m_single->setChecked(model.singlePointNets);
    m_select = new QCheckBox(QStringLiteral("Don't include items in Select Group"), this);
    m_select->setChecked(model.ignoreSelectGroup);
    m_names = new QCheckBox(QStringLiteral("Preserve Existing Net Names"), this);
    // A lock shows the box ticked and disabled whatever preserveNames says. With preserveNames
    // false and the lock on, Apply reads the ticked box and sets preserveNames to true.
    m_names->setChecked(model.preserveNames || model.preserveNamesLocked);
    m_names->setEnabled(!model.preserveNamesLocked);
    m_types = new QCheckBox(QStringLiteral("Preserve Existing Net Types"), this);
    m_types->setChecked(model.preserveTypes);
    for (QCheckBox* box : {m_single, m_select, m_names, m_types})
        layout->addWidget(box);
    connect(OkCancel(this, layout), &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
}

// Copies without checking, so OK in this window closes it each time.
void CNetlistGenerationWindow::Apply()
{
    m_model.singlePointNets = m_single->isChecked();
    m_model.ignoreSelectGroup = m_select->isChecked();
    m_model.preserveNames = m_names->isChecked();
    m_model.preserveTypes = m_types->isChecked();
    m_model.drillLayerText = m_drill->text().toStdString();
}

CNetlistSaveWindow::CNetlistSaveWindow(CNetlistSaveModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Netlist Save"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_file = new QLineEdit(NetQStr(model.fileName), this);
    m_format = new QLineEdit(NetQStr(model.format), this);
    form->addRow(QStringLiteral("Filename:"), m_file);
    form->addRow(QStringLiteral("m.n:"), m_format);
    layout->addLayout(form);
    m_metric = new QCheckBox(QStringLiteral("&Metric"), this);
    m_metric->setChecked(model.metric);
    m_renumber = new QCheckBox(QStringLiteral("&Renumber Sequentially"), this);
    m_renumber->setChecked(model.renumber);
    layout->addWidget(m_metric);
    layout->addWidget(m_renumber);
    auto* group = new QGroupBox(QStringLiteral("Label Nets Using"), this);
    auto* groupLayout = new QVBoxLayout(group);
    // Both buttons share the group box as parent, which makes them exclude each other. That is why
    // Apply needs to read just one of them.
    m_netNumber = new QRadioButton(QStringLiteral("&Net Number"), group);
    m_userData = new QRadioButton(QStringLiteral("&User Data"), group);
    (model.userData ? m_userData : m_netNumber)->setChecked(true);
    groupLayout->addWidget(m_netNumber);
    groupLayout->addWidget(m_userData);
    layout->addWidget(group);
    // The window closes if the entries pass; otherwise it stays open with the user's text in
    // place.
    connect(OkCancel(this, layout), &QDialogButtonBox::accepted, this, [this] {
        if (Apply())
            accept();
    });
}

// The entries are written to the model first, because Validate works on the model. They stay there
// even when the check fails. An empty result from Validate means that all is well.
bool CNetlistSaveWindow::Apply()
{
    m_model.fileName = m_file->text().toStdString();
    m_model.format = m_format->text().toStdString();
    m_model.metric = m_metric->isChecked();
    m_model.renumber = m_renumber->isChecked();
    m_model.userData = m_userData->isChecked();
    return m_model.Validate().empty();
}

// A chosen type goes to the model at once, so OK and Cancel differ here just in the result they
// return.
CNetTypesWindow::CNetTypesWindow(CNetTypesModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Set Net Types"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QTableWidget(0, 2, this);
    m_list->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type")});
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    layout->addWidget(m_list);
    // The model sorts and Fill copies its order. Row numbers in the table must equal those in
    // Rows(), since the click handler uses them as indexes.
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_model.Sort(column);
        Fill();
    });
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // The menu belongs to the Type column; a click on a name just selects the row.
        if (column != 1)
            return;
        QMenu menu(this);
        QAction* power = menu.addAction(QStringLiteral("Power"));
        QAction* signal = menu.addAction(QStringLiteral("Signal"));
        power->setCheckable(true);
        signal->setCheckable(true);
        const bool isPower = m_model.Rows()[static_cast<size_t>(row)].power;
        (isPower ? power : signal)->setChecked(true);
        // exec waits for the choice and returns null when the menu is dismissed. The type is then
        // left alone, and the table is refilled only if SetType reports true.
        QAction* chosen = menu.exec(QCursor::pos());
        if (chosen && m_model.SetType(row, chosen == power))
            Fill();
        // Keeps the clicked row selected, with or without a refill.
        m_list->selectRow(row);
    });
    connect(OkCancel(this, layout), &QDialogButtonBox::accepted, this, &QDialog::accept);
    Fill();
    if (m_list->rowCount() > 0)
        m_list->selectRow(0);
}

void CNetTypesWindow::Fill()
{
    // The row count is set first, as setItem needs an existing row. The table owns its items and
    // deletes the old one when a cell is set again, so refilling does not leak.
    m_list->setRowCount(static_cast<int>(m_model.Rows().size()));
    int r = 0;
    for (const auto& row : m_model.Rows()) {
        m_list->setItem(r, 0, new QTableWidgetItem(NetQStr(row.name)));
        m_list->setItem(r, 1, new QTableWidgetItem(QString::fromLatin1(CNetTypesModel::TypeText(row.power))));
        ++r;
    }
}

CAotExportWindow::CAotExportWindow(CAotExportModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Export Lloyd Doyle AOT Netlist"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_folder = new QLineEdit(NetQStr(model.folder), this);
    form->addRow(QStringLiteral("Destination:"), m_folder);
    layout->addLayout(form);
    m_layers = new QTableWidget(static_cast<int>(model.layers.size()), 3, this);
    m_layers->setHorizontalHeaderLabels(
        {QStringLiteral("Export File Name"), QStringLiteral("Layer Name"), QStringLiteral("Layer")});
    // Table row r stands for model.layers[r], and Apply writes back by the same index, so the
    // table must keep this order.
    for (int r = 0; r < m_layers->rowCount(); ++r) {
        const auto& row = model.layers[static_cast<size_t>(r)];
        m_layers->setItem(r, 0, CheckItem(row.fileName, row.checked));
        m_layers->setItem(r, 1, new QTableWidgetItem(NetQStr(row.layerName)));
        // Layers count from 0 in the model and from 1 on screen: layer 0 is shown as 1.
        m_layers->setItem(r, 2, new QTableWidgetItem(QString::number(row.layer + 1)));
    }
    layout->addWidget(m_layers);
    m_drills = new QTableWidget(static_cast<int>(model.drills.size()), 3, this);
    m_drills->setHorizontalHeaderLabels(
        {QStringLiteral("Layer Name"), QStringLiteral("Drilled Layers"), QStringLiteral("Layer")});
    for (int r = 0; r < m_drills->rowCount(); ++r) {
        const auto& row = model.drills[static_cast<size_t>(r)];
        m_drills->setItem(r, 0, CheckItem(row.layerName, row.checked));
        m_drills->setItem(r, 1, new QTableWidgetItem(NetQStr(row.drilled)));
        m_drills->setItem(r, 2, new QTableWidgetItem(QString::number(row.layer + 1)));
    }
    layout->addWidget(m_drills);
    m_basic = new QRadioButton(QStringLiteral("Basic"), this);
    // The two radio buttons exclude each other because both have the dialog as parent, so Apply
    // reads Basic alone.
    auto* advanced = new QRadioButton(QStringLiteral("Advanced"), this);
    (model.settings.basic ? m_basic : advanced)->setChecked(true);
    layout->addWidget(m_basic);
    layout->addWidget(advanced);
    m_checkSum = new QCheckBox(QStringLiteral("Check sum of hole diameters:"), this);
    // Any value but 0 ticks the box; Apply writes back 1 or 0.
    m_checkSum->setChecked(model.settings.checkSum != 0);
    layout->addWidget(m_checkSum);
    auto* cameraForm = new QFormLayout;
    m_camera = new QLineEdit(NetQStr(model.cameraText), this);
    // The start state is set by hand, because the connection below reacts to later toggles and not
    // to the setChecked above.
    m_camera->setEnabled(m_checkSum->isChecked());
    connect(m_checkSum, &QCheckBox::toggled, m_camera, &QWidget::setEnabled);
    // The model takes the text first and the field then shows what the model kept, so a corrected
    // value becomes visible at once. Apply does not read this field, as its text is handed over
    // here.
    connect(m_camera, &QLineEdit::editingFinished, this, [this] {
        m_model.SetCameraText(m_camera->text().toStdString());
        m_camera->setText(NetQStr(m_model.cameraText));
    });
    cameraForm->addRow(QStringLiteral("Camera Resolution:"), m_camera);
    layout->addLayout(cameraForm);
    connect(OkCancel(this, layout), &QDialogButtonBox::accepted, this, [this] {
        if (Apply())
            accept();
    });
}

bool CAotExportWindow::Apply()
{
    m_model.folder = m_folder->text().toStdString();
    for (int r = 0; r < m_layers->rowCount(); ++r) {
        auto& row = m_model.layers[static_cast<size_t>(r)];
        // Column 0 carries both the file name, which the user may have edited, and the check mark.
        // The other columns are for display and are not read back.
        row.fileName = m_layers->item(r, 0)->text().toStdString();
        row.checked = m_layers->item(r, 0)->checkState() == Qt::Checked;
    }
    // For drills just the check mark is taken; a changed name in column 0 has no effect on the
    // model.
    for (int r = 0; r < m_drills->rowCount(); ++r)
        m_model.drills[static_cast<size_t>(r)].checked = m_drills->item(r, 0)->checkState() == Qt::Checked;
    m_model.settings.basic = m_basic->isChecked() ? 1 : 0;
    m_model.settings.checkSum = m_checkSum->isChecked() ? 1 : 0;
    // The model checks the values written above, so this must come last. False keeps the window
    // open.
    return m_model.Ok();
}

// exec blocks until the window closes, so the window can live on the stack and work on the
// caller's model by reference. The other three calls follow the same pattern.
bool CQtNetlistDialogs::ShowGeneration(CNetlistGenerationModel& model)
{
    CNetlistGenerationWindow window(model, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtNetlistDialogs::ShowSave(CNetlistSaveModel& model)
{
    CNetlistSaveWindow window(model, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtNetlistDialogs::ShowNetTypes(CNetTypesModel& model)
{
    CNetTypesWindow window(model, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtNetlistDialogs::ShowAotExport(CAotExportModel& model)
{
    CAotExportWindow window(model, m_parent);
    if (window.exec() != QDialog::Accepted)
        return false;
    // The window's OK already applied the model's checks.
    return true;
}
