/*
 * Builds two modal Qt dialogs over models owned elsewhere: the NC export options with its file
 * table, and the drill format. Widgets hold no state of their own that matters: a handler passes
 * the user's change to the model, then a fill method reads the model back wherever one change can
 * affect other fields. Since filling widgets fires many of the same signals as the user does, each
 * window raises m_filling while it fills, and the handlers that could be triggered return early.
 * The fill methods clear that flag outright at their end, so they must run one after another, not
 * nested. ShowExportNC runs the first window, whose "Data Format..." button opens the second.
 */
#include "app/ExportNcWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "io/nc/NcExportDialog.h"
#include "layers/StackupEditorData.h"
#include "view/ui/LayerTypeIcons.h"

namespace {

// Decodes as UTF-8, the encoding toStdString writes on the way back, so a folder or file name with
// non-ASCII letters survives the round trip. Fixed captions use fromLatin1 instead.
QString QStr(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Creates the widgets, connects them, and only then fills them from the model, so the first fill
// already depends on the m_filling guard. The model is held by reference and must outlive the
// window.
CExportNCWindow::CExportNCWindow(CExportNCDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CExportNCDlg::kCaption));
    auto* layout = new QVBoxLayout(this);

    m_files = new QTableWidget(0, tagNCEXPORTLAYOUT::kColumns, this);
    QStringList titles;
    for (int c = 0; c < tagNCEXPORTLAYOUT::kColumns; ++c)
        titles << QString::fromLatin1(tagNCEXPORTLAYOUT::ColumnTitle(c));
    m_files->setHorizontalHeaderLabels(titles);
    m_files->setShowGrid(true);
    m_files->horizontalHeader()->setStretchLastSection(true);
    m_files->verticalHeader()->hide();
    // A stored width of zero or less leaves that column at Qt's default.
    for (int c = 0; c < m_files->columnCount() && c < tagNCEXPORTLAYOUT::kColumns; ++c)
        if (m_model.layout.widths[c] > 0)
            m_files->setColumnWidth(c, m_model.layout.widths[c]);
    if (m_model.layout.hasPlace)
        setGeometry(m_model.layout.left, m_model.layout.top, m_model.layout.width, m_model.layout.height);
    layout->addWidget(m_files);
    connect(m_files, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Column 0 holds both the check mark and the editable file name; the other columns are
        // display only.
        if (m_filling || item->column() != 0)
            return;
        // FillFiles puts model row i in table row i, so the table row serves directly as the
        // model's index. Sorting the table would break this.
        const auto row = static_cast<std::size_t>(item->row());
        // itemChanged does not tell whether the check mark or the text changed, so both are sent
        // each time.
        m_model.SetChecked(row, item->checkState() == Qt::Checked);
        m_model.SetFileName(row, item->text().toStdString());
    });

    auto* folderRow = new QHBoxLayout;
    m_folder = new QLineEdit(QStr(m_model.Folder()), this);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    folderRow->addWidget(new QLabel(QStringLiteral("Folder:"), this));
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);
    layout->addLayout(folderRow);
    connect(m_folder, &QLineEdit::editingFinished, this, [this] { m_model.SetFolder(m_folder->text().toStdString()); });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Folder"), m_folder->text());
        // An empty result means the chooser was cancelled; the present folder stays.
        if (chosen.isEmpty())
            return;
        // setText does not emit editingFinished, so the model has to be told separately.
        m_folder->setText(chosen);
        m_model.SetFolder(chosen.toStdString());
    });

    auto* options = new QGridLayout;
    auto box = [this, options](const char* text, int row, int column) {
        auto* b = new QCheckBox(QString::fromLatin1(text), this);
        options->addWidget(b, row, column);
        return b;
    };
    m_drill = box("Drill data", 0, 0);
    m_mill = box("Mill data", 0, 1);
    m_stepRepeat = box("Step and repeat", 1, 0);
    m_segmentArcs = box("Segment arcs", 1, 1);
    m_toolDiameter = box("Override tool diameter", 2, 0);
    m_park = box("Park command", 2, 1);
    m_renumber = box("Renumber tools from", 3, 0);
    m_start = new QSpinBox(this);
    m_start->setRange(1, 999);
    options->addWidget(m_start, 3, 1);
    m_unused = box("Export unused tools", 4, 0);
    m_compensation = box("Export compensation table", 4, 1);
    layout->addLayout(options);
    auto* formatRow = new QHBoxLayout;
    m_summary = new QLabel(QStringLiteral("Format: ") + QStr(m_model.Summary()), this);
    m_dataFormat = new QPushButton(QStringLiteral("Data Format..."), this);
    formatRow->addWidget(m_summary, 1);
    formatRow->addWidget(m_dataFormat);
    layout->addLayout(formatRow);
    // The button's handler reads this public member at click time, so a caller may replace it
    // after construction to answer the format dialog without showing a window.
    showFormat = [this](CExportDrillFormatDialog& format) {
        CExportDrillFormatWindow window(format, this);
        return window.exec() == QDialog::Accepted;
    };
    connect(m_dataFormat, &QPushButton::clicked, this, [this] {
        // False leaves the summary and options alone. After a true result the options are shown
        // again too, because the model decides anew which boxes are enabled.
        if (!m_model.EditFormat(showFormat))
            return;
        m_summary->setText(QStringLiteral("Format: ") + QStr(m_model.Summary()));
        ShowOptions();
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // ActionRole triggers neither accepted nor rejected, so this button leaves the dialog open.
    m_toggle = buttons->addButton(QStringLiteral("Unselect All"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Sent again on OK to cover text put in the field by code, which raises no
        // editingFinished.
        m_model.SetFolder(m_folder->text().toStdString());
        // The widths and the place go back for the model's OK to keep.
        tagNCEXPORTLAYOUT& kept = m_model.layout;
        for (int c = 0; c < m_files->columnCount() && c < tagNCEXPORTLAYOUT::kColumns; ++c)
            kept.widths[c] = m_files->columnWidth(c);
        const QRect place = geometry();
        kept.hasPlace = true;
        kept.left = place.left();
        kept.top = place.top();
        kept.width = place.width();
        kept.height = place.height();
        // Comes last so that the layout is complete in the model before exec returns to the
        // caller.
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        // The model flips the rows first and returns the button's next caption; the table is then
        // refilled to show the new check marks.
        m_toggle->setText(QStr(m_model.ToggleAll()));
        FillFiles();
    });

    // Every option goes to the model, which may change others (drill and mill data never both off).
    auto option = [this](QCheckBox* b, bool tagNCEXPORTOPTIONS::*field) {
        // The member pointer is captured by value, so each connection keeps its own field after
        // this helper has gone out of scope.
        connect(b, &QCheckBox::toggled, this, [this, field](bool on) {
            if (m_filling)
                return;
            m_model.Options().*field = on;
            ShowOptions();
        });
    };
    option(m_stepRepeat, &tagNCEXPORTOPTIONS::stepAndRepeat);
    option(m_segmentArcs, &tagNCEXPORTOPTIONS::segmentArcs);
    option(m_toolDiameter, &tagNCEXPORTOPTIONS::overrideToolDiameter);
    option(m_park, &tagNCEXPORTOPTIONS::parkCommand);
    option(m_renumber, &tagNCEXPORTOPTIONS::renumberTools);
    option(m_unused, &tagNCEXPORTOPTIONS::exportUnusedTools);
    option(m_compensation, &tagNCEXPORTOPTIONS::exportCompensationTable);
    connect(m_drill, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        // Uses the model's setter rather than a plain field write because the mill option may have
        // to change with it. The file rows are read again for the same reason: the choice can
        // affect them.
        m_model.SetDrillData(on);
        ShowOptions();
        FillFiles();
    });
    connect(m_mill, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_model.SetMillData(on);
        ShowOptions();
        FillFiles();
    });
    connect(m_start, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_filling)
            m_model.Options().startNumber = value;
    });
    ShowOptions();
    FillFiles();
    resize(520, 420);
}

// Rebuilds the table from the model's rows. Without the guard, inserting the items would raise
// itemChanged and write half-filled rows back to the model. The table owns its items and deletes
// the old ones as setItem replaces them.
void CExportNCWindow::FillFiles()
{
    m_filling = true;
    const auto& rows = m_model.Rows();
    m_files->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto* file = new QTableWidgetItem(QStr(rows[i].file));
        file->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        file->setCheckState(rows[i].checked ? Qt::Checked : Qt::Unchecked);
        auto* name = new QTableWidgetItem(LayerTypeIcon(LayerTypeIconIndex(rows[i].layerType)), QStr(rows[i].layerName));
        // Leaving out ItemIsEditable makes the layer name read-only; the number below gets the
        // same flags.
        name->setFlags(Qt::ItemIsEnabled);
        name->setToolTip(name->text());
        // The model counts layers from zero and the user from one: layer 0 shows as 1, layer 11 as
        // 12.
        auto* number = new QTableWidgetItem(QString::number(rows[i].layer + 1));
        number->setFlags(Qt::ItemIsEnabled);
        file->setToolTip(file->text());
        m_files->setItem(static_cast<int>(i), 0, file);
        m_files->setItem(static_cast<int>(i), 1, name);
        m_files->setItem(static_cast<int>(i), 2, number);
    }
    m_filling = false;
}

// Copies the options and their enabled states from the model. setChecked emits toggled when the
// state changes, so without the guard the handlers would write back and call this method again in
// the middle of a fill.
void CExportNCWindow::ShowOptions()
{
    m_filling = true;
    const tagNCEXPORTOPTIONS& o = m_model.Options();
    m_drill->setChecked(o.drillData);
    m_mill->setChecked(o.millData);
    m_stepRepeat->setChecked(o.stepAndRepeat);
    m_segmentArcs->setChecked(o.segmentArcs);
    // Disabling a box does not clear it: it goes on showing the model's value in grey.
    m_segmentArcs->setEnabled(m_model.SegmentArcsEnabled());
    m_toolDiameter->setChecked(o.overrideToolDiameter);
    m_toolDiameter->setEnabled(m_model.ExcellonOptionsEnabled());
    m_park->setChecked(o.parkCommand);
    m_renumber->setChecked(o.renumberTools);
    m_start->setValue(o.startNumber);
    m_start->setEnabled(m_model.StartNumberEnabled());
    m_unused->setChecked(o.exportUnusedTools);
    m_compensation->setChecked(o.exportCompensationTable);
    m_compensation->setEnabled(m_model.ExcellonOptionsEnabled());
    m_filling = false;
}

// Blocks until the window closes and returns true only for OK. Most edits reach the model as they
// are made, so the result tells how the window closed, not whether the model changed.
bool CQtWindowDialogs::ShowExportNC(CExportNCDlg& dialog)
{
    CExportNCWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

CExportDrillFormatWindow::CExportDrillFormatWindow(CExportDrillFormatDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CExportDrillFormatDialog::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    m_dialect = new QComboBox(this);
    // The list position is the dialect index handed to ChooseDialect, so the order must match the
    // model's. Filling happens before the signal is connected, as the first item added selects
    // itself and would otherwise choose dialect 0.
    for (const std::string& name : CExportDrillFormatDialog::DialectChoices())
        m_dialect->addItem(QStr(name));
    m_digits = new QComboBox(this);
    m_digits->setEditable(true);
    // Typed digits must not join the list by themselves, since Show rebuilds it from the model's
    // choices.
    m_digits->setInsertPolicy(QComboBox::NoInsert);
    fields->addRow(QStringLiteral("Dialect:"), m_dialect);
    fields->addRow(QStringLiteral("m.n:"), m_digits);
    layout->addLayout(fields);

    // A group of exclusive buttons under a title; the button's id is its value.
    auto group = [this, layout](const char* title, std::initializer_list<const char*> names) {
        auto* box = new QGroupBox(QString::fromLatin1(title), this);
        auto* row = new QHBoxLayout(box);
        auto* buttons = new QButtonGroup(box);
        // Ids follow the order of the names: in Zero Suppression, None is 0, Leading 1 and
        // Trailing 2. Reordering the names would change the values stored in the model.
        int id = 0;
        for (const char* name : names) {
            auto* b = new QRadioButton(QString::fromLatin1(name), box);
            buttons->addButton(b, id++);
            row->addWidget(b);
        }
        layout->addWidget(box);
        return buttons;
    };
    m_mode = group("Mode", {"Absolute", "Incremental"});
    m_zeros = group("Zero Suppression", {"None", "Leading", "Trailing"});
    auto* special = new QGroupBox(QStringLiteral("Special"), this);
    auto* specialRow = new QHBoxLayout(special);
    m_modal = new QCheckBox(QStringLiteral("Modal"), special);
    m_metric = new QCheckBox(QStringLiteral("Metric"), special);
    specialRow->addWidget(m_modal);
    specialRow->addWidget(m_metric);
    layout->addWidget(special);
    m_charset = group("Character Set", {"ASCII", "EBCDIC", "EIA"});

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_default = buttons->addButton(QStringLiteral("Set As Default"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_default, &QPushButton::clicked, this, [this] { m_model.SetAsDefault(); });

    connect(m_dialect, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling)
            return;
        m_model.ChooseDialect(index);
        // A dialect can change the digit choices and lock fields, so the whole window is shown
        // again.
        Show();
    });
    // A chosen or typed m.n is taken when it is in range; otherwise the list shows the old value.
    connect(m_digits, &QComboBox::textActivated, this, [this](const QString& text) {
        // textActivated comes from the user only, so no guard is needed. The text is handed over
        // before Show clears the list it came from.
        m_model.EnterDigits(text.toStdString());
        Show();
    });
    // idClicked is not raised by setChecked, so these three groups need no guard, unlike the
    // toggled handlers below.
    connect(m_mode, &QButtonGroup::idClicked, this, [this](int id) { m_model.modeIndex = id; });
    connect(m_zeros, &QButtonGroup::idClicked, this, [this](int id) { m_model.zeroSuppression = id; });
    connect(m_charset, &QButtonGroup::idClicked, this, [this](int id) { m_model.characterSet = id; });
    connect(m_modal, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_model.modal = on;
    });
    connect(m_metric, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_model.metric = on;
    });
    Show();
}

// Brings every field in line with the model; called at the end of construction and after a change
// of dialect or digits.
void CExportDrillFormatWindow::Show()
{
    m_filling = true;
    m_dialect->setCurrentIndex(m_model.dialectIndex);
    m_digits->clear();
    for (const std::string& d : m_model.DigitChoices())
        m_digits->addItem(QStr(d));
    // The box is editable, so digits that are not among the listed choices still appear.
    m_digits->setCurrentText(QStr(m_model.Digits()));
    // button returns null for an id outside the group, in which case the current selection stays.
    // A zeroSuppression of 2 checks Trailing; 3 would match no button.
    if (QAbstractButton* b = m_mode->button(m_model.modeIndex))
        b->setChecked(true);
    if (QAbstractButton* b = m_zeros->button(m_model.zeroSuppression))
        b->setChecked(true);
    if (QAbstractButton* b = m_charset->button(m_model.characterSet))
        b->setChecked(true);
    m_modal->setChecked(m_model.modal);
    m_metric->setChecked(m_model.metric);
    // One answer from the model governs digits, metric and zero suppression together; dialect,
    // mode, modal and character set stay open.
    const bool free = m_model.FormatFieldsEnabled();
    m_digits->setEnabled(free);
    m_metric->setEnabled(free);
    for (QAbstractButton* b : m_zeros->buttons())
        b->setEnabled(free);
    m_filling = false;
}
