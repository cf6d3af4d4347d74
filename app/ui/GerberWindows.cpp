/*
 * Builds the Qt windows over the engine models for exporting Gerber, for its data format, and for
 * turning Gerber data into a custom aperture or NC data. The constructors fill the controls from
 * the model and connect the signals that write back to it. The export and NC windows write changes
 * at once, so a cancelled dialog can leave a changed model; the custom aperture window writes only
 * on OK. Refills of the file list and the tool table list set m_filling, which keeps their signals
 * from the model. The functions at the end run the windows modally and return true only for OK.
 */
#include "app/ui/GerberWindows.h"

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
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/ExportNcWindow.h"
#include "io/export/GerberExport.h"
#include "io/gerber/FormatDialogs.h"
#include "io/gerber/GerberToCustom.h"
#include "io/gerber/GerberToNC.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

// Model strings are read as UTF-8 and toStdString() writes UTF-8 on the way back, so names beyond
// ASCII survive the round trip.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// A group of exclusive buttons under a title; each button's id is its value.
QButtonGroup* Group(QWidget* owner, QLayout* layout, const char* title, std::initializer_list<const char*> names)
{
    auto* box = new QGroupBox(QString::fromLatin1(title), owner);
    auto* row = new QHBoxLayout(box);
    auto* buttons = new QButtonGroup(box);
    // Ids count up from 0 in the order of the names, and the model stores them as they are: None,
    // Leading, Trailing give 0, 1, 2. Reordering a list of names would change the meaning of
    // stored values.
    int id = 0;
    for (const char* name : names) {
        auto* b = new QRadioButton(QString::fromLatin1(name), box);
        buttons->addButton(b, id++);
        row->addWidget(b);
    }
    layout->addWidget(box);
    return buttons;
}

// An id without a button changes nothing. If the group has no checked button yet, checkedId()
// stays -1, which Take() has to handle.
void Check(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
}

}  // namespace

// ---- Export Gerber -----------------------------------------------------------------------------

CExportGerberWindow::CExportGerberWindow(CExportGerberModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CExportGerberModel::kCaption));
    auto* layout = new QVBoxLayout(this);

    auto* folderBox = new QGroupBox(QStringLiteral("Destination Folder"), this);
    auto* folderRow = new QHBoxLayout(folderBox);
    m_folder = new QLineEdit(Q(m_model.Folder()), folderBox);
    auto* browse = new QPushButton(QStringLiteral("..."), folderBox);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);
    layout->addWidget(folderBox);
    // Kept as a callable; when it is empty, the browse button acts as if the choice had been
    // cancelled.
    chooseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Select Export Folder"), start);
    };
    // editingFinished comes with Enter or the loss of focus, so the model gets a finished path and
    // not every keystroke.
    connect(m_folder, &QLineEdit::editingFinished, this, [this] { m_model.SetFolder(m_folder->text().toStdString()); });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = chooseFolder ? chooseFolder(m_folder->text()) : QString();
        if (chosen.isEmpty())
            return;
        // setText() does not emit editingFinished, so the chosen folder must be given to the model
        // separately.
        m_folder->setText(chosen);
        m_model.ChooseFolder(chosen.toStdString());
    });

    m_files = new QTableWidget(0, 3, this);
    m_files->setHorizontalHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Layer Name"), QStringLiteral("Layer")});
    m_files->horizontalHeader()->setStretchLastSection(true);
    m_files->verticalHeader()->hide();
    m_files->setShowGrid(true);
    layout->addWidget(m_files, 1);
    connect(m_files, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Refilling the table also emits itemChanged, and only column 0 holds something the user
        // can change; neither a refill nor another column may write to the model.
        if (m_filling || item->column() != 0)
            return;
        const auto row = static_cast<std::size_t>(item->row());
        if (row >= m_model.Rows().size())
            return;
        const bool checked = item->checkState() == Qt::Checked;
        // The signal does not tell whether the check mark or the text changed, so both are
        // compared with the model and only a difference is passed on. Unchecking a row with an
        // unchanged name calls SetChecked() alone.
        if (checked != m_model.Rows()[row].checked)
            m_model.SetChecked(row, checked);
        const std::string text = item->text().toStdString();
        if (text != m_model.Rows()[row].file)
            m_model.SetFileName(row, text);
    });

    auto* formatRow = new QHBoxLayout;
    m_summary = new QLabel(Q(m_model.Summary()), this);
    m_dataFormat = new QPushButton(QStringLiteral("Data Format..."), this);
    formatRow->addWidget(m_summary, 1);
    formatRow->addWidget(m_dataFormat);
    layout->addLayout(formatRow);
    // The model's EditFormat() gets this callable and supplies the format to edit. The controls
    // are read into that format before true is returned, while the window still exists; a cancel
    // returns false without reading them.
    showFormat = [this](CGerberExportFormatModel& format) {
        CGerberExportFormatWindow window(format, this);
        if (window.exec() != QDialog::Accepted)
            return false;
        window.Take();
        return true;
    };
    connect(m_dataFormat, &QPushButton::clicked, this, [this] {
        // After a cancel the summary and rows stay as they are. After OK both are read again from
        // the model, since either may depend on the format.
        if (!m_model.EditFormat(showFormat))
            return;
        m_summary->setText(Q(m_model.Summary()));
        FillFiles();
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A button with ActionRole emits neither accepted nor rejected, so pressing it leaves the
    // dialog open.
    m_toggle = buttons->addButton(QStringLiteral("Unselect All"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The folder is handed over once more, so the model holds exactly what the box shows at
        // the moment of OK.
        m_model.SetFolder(m_folder->text().toStdString());
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        // ToggleAll() returns the caption the button shows next; the refill then brings the new
        // check marks into the table.
        m_toggle->setText(Q(m_model.ToggleAll()));
        FillFiles();
    });

    FillFiles();
    resize(560, 420);
    // The dialog never gets smaller than it opened.
    setMinimumSize(sizeHint());
    // Saved widths and a saved place are optional; without them the sizes set above remain. They
    // are applied last because they override resize(), and Qt raises a saved size below the
    // minimum to that minimum.
    if (const auto widths = LoadExportGerberColumns())
        for (int c = 0; c < 3; ++c)
            m_files->setColumnWidth(c, (*widths)[static_cast<std::size_t>(c)]);
    if (const auto place = LoadExportGerberPlace())
        setGeometry(place->left, place->top, place->width, place->height);
}

// Rebuilds the table so that table row i is entry i of Rows(), which the itemChanged handler
// relies on. Inserting items emits that signal, hence m_filling stays set until the last row is in
// place.
void CExportGerberWindow::FillFiles()
{
    m_filling = true;
    const auto& rows = m_model.Rows();
    m_files->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto* file = new QTableWidgetItem(Q(rows[i].file));
        // Only the file name can be edited and checked. The other two columns get nothing but the
        // enabled flag, so they are plain read-outs.
        file->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        file->setCheckState(rows[i].checked ? Qt::Checked : Qt::Unchecked);
        auto* name = new QTableWidgetItem(Q(rows[i].name));
        name->setFlags(Qt::ItemIsEnabled);
        auto* numbers = new QTableWidgetItem(Q(rows[i].Numbers()));
        numbers->setFlags(Qt::ItemIsEnabled);
        m_files->setItem(static_cast<int>(i), 0, file);
        m_files->setItem(static_cast<int>(i), 1, name);
        m_files->setItem(static_cast<int>(i), 2, numbers);
    }
    m_filling = false;
}

// accept() and reject() both end here, so one test separates OK from cancel. Place and column
// widths are stored only for OK; a cancelled dialog opens next time as it did before.
void CExportGerberWindow::done(int result)
{
    if (result == QDialog::Accepted) {
        // geometry() leaves out the window frame, just as setGeometry() does in the constructor.
        // Mixing in frame coordinates would shift the window a little at each use.
        const QRect g = geometry();
        SaveExportGerberPlace({g.left(), g.top(), g.width(), g.height()});
        SaveExportGerberColumns({m_files->columnWidth(0), m_files->columnWidth(1), m_files->columnWidth(2)});
    }
    QDialog::done(result);
}

// ---- the export data format --------------------------------------------------------------------

CGerberExportFormatWindow::CGerberExportFormatWindow(CGerberExportFormatModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Gerber Export Data Format"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    m_dialect = new QComboBox(this);
    m_dialect->addItems({QStringLiteral("RS274D"), QStringLiteral("RS274X"), QStringLiteral("FIRE9000")});
    m_digits = new QComboBox(this);
    // Being editable, the box accepts digits outside the offered list; NoInsert keeps Enter from
    // adding the typed text to that list.
    m_digits->setEditable(true);
    m_digits->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& d : CGerberExportFormatModel::DigitChoices())
        m_digits->addItem(Q(d));
    m_terminator = new QComboBox(this);
    m_terminator->setEditable(true);
    m_terminator->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& t : CGerberExportFormatModel::TerminatorChoices())
        m_terminator->addItem(Q(t));
    fields->addRow(QStringLiteral("Dialect:"), m_dialect);
    fields->addRow(QStringLiteral("m.n:"), m_digits);
    fields->addRow(QStringLiteral("Terminator:"), m_terminator);
    layout->addLayout(fields);

    m_mode = Group(this, layout, "Coordinate Mode", {"Absolute", "Incremental"});
    m_zeros = Group(this, layout, "Zero Suppression", {"None", "Leading", "Trailing"});
    m_gCommands = Group(this, layout, "'G' Commands", {"Include", "Exclude"});
    m_charset = Group(this, layout, "Character Set", {"ASCII", "EBCDIC", "EIA"});

    auto* switches = new QGridLayout;
    auto box = [this, switches](const char* text, int row, int column) {
        auto* b = new QCheckBox(QString::fromLatin1(text), this);
        switches->addWidget(b, row, column);
        return b;
    };
    m_metric = box("Metric", 0, 0);
    m_modal = box("Modal", 0, 1);
    m_comments = box("Comments", 1, 0);
    m_userData = box("UserData", 1, 1);
    m_flatten = box("Flatten Customs", 2, 0);
    m_polarity = box("Optimize Polarity", 2, 1);
    m_shortNames = box("Short 274-X Macro Names", 3, 0);
    m_unused = box("Include Unused Apertures and Macros", 3, 1);
    layout->addLayout(switches);
    layout->addWidget(new QLabel(QStringLiteral("Apply to: ") + Q(m_model.ApplyTo()), this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_default = buttons->addButton(QStringLiteral("Set As Default"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    // Cancel takes nothing back: digits written on leaving their box and values taken by Set As
    // Default are already in the model.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Take();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_default, &QPushButton::clicked, this, [this] {
        // The model must hold the present controls before it stores them as the default. Show()
        // then displays whatever the model holds after the call.
        Take();
        m_model.SetAsDefault();
        Show();
    });
    // Leaving the m.n box shows the clamped digits.
    connect(m_digits->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        m_model.digits = m_digits->currentText().toStdString();
        m_model.LeaveDigits();
        m_digits->setCurrentText(Q(m_model.digits));
    });
    // The first fill waits until every control exists, because Show() writes to all of them.
    Show();
}

// The counterpart of Take(): a new option needs a line in both, or it is either not shown or not
// kept. setCurrentText() on an editable box also shows text that is not in its list.
void CGerberExportFormatWindow::Show()
{
    m_dialect->setCurrentIndex(m_model.dialectIndex);
    m_digits->setCurrentText(Q(m_model.digits));
    m_terminator->setCurrentText(Q(m_model.terminator));
    Check(m_mode, m_model.modeIndex);
    Check(m_zeros, m_model.zeroSuppression);
    // The button order is the reverse of the flag as a number: true checks button 0 (Include),
    // false checks button 1 (Exclude).
    Check(m_gCommands, m_model.gCommands ? 0 : 1);
    Check(m_charset, m_model.characterSet);
    m_metric->setChecked(m_model.metric);
    m_modal->setChecked(m_model.modal);
    m_comments->setChecked(m_model.comments);
    m_userData->setChecked(m_model.userData);
    m_flatten->setChecked(m_model.flattenCustoms);
    m_polarity->setChecked(m_model.optimizePolarity);
    m_shortNames->setChecked(m_model.shortMacroNames);
    m_unused->setChecked(m_model.includeUnused);
}

void CGerberExportFormatWindow::Take()
{
    m_model.dialectIndex = m_dialect->currentIndex();
    m_model.digits = m_digits->currentText().toStdString();
    m_model.terminator = m_terminator->currentText().toStdString();
    // checkedId() is -1 when no button is checked; the index then falls back to 0, the first
    // button. With Incremental checked the value is 1.
    m_model.modeIndex = m_mode->checkedId() < 0 ? 0 : m_mode->checkedId();
    m_model.zeroSuppression = m_zeros->checkedId() < 0 ? 0 : m_zeros->checkedId();
    // Tested against Exclude, so a group without a checked button counts as Include.
    m_model.gCommands = m_gCommands->checkedId() != 1;
    m_model.characterSet = m_charset->checkedId() < 0 ? 0 : m_charset->checkedId();
    m_model.metric = m_metric->isChecked();
    m_model.modal = m_modal->isChecked();
    m_model.comments = m_comments->isChecked();
    m_model.userData = m_userData->isChecked();
    m_model.flattenCustoms = m_flatten->isChecked();
    m_model.optimizePolarity = m_polarity->isChecked();
    m_model.shortMacroNames = m_shortNames->isChecked();
    m_model.includeUnused = m_unused->isChecked();
}

// ---- Gerber to Custom --------------------------------------------------------------------------

CGerberToCustomWindow::CGerberToCustomWindow(CGerberToCustomModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CGerberToCustomModel::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    m_name = new QLineEdit(Q(m_model.name), this);
    m_name->setMaxLength(static_cast<int>(kMaxCustomNameLength));
    fields->addRow(QStringLiteral("New Custom Aperture Name"), m_name);
    layout->addLayout(fields);
    m_replace = new QCheckBox(QStringLiteral("Replace Original Selection"), this);
    m_replace->setChecked(m_model.replace);
    layout->addWidget(m_replace);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Name and replace flag are copied only here, so a cancelled dialog leaves the model as it
        // was.
        m_model.name = m_name->text().toStdString();
        m_model.replace = m_replace->isChecked();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// ---- Gerber to NC ------------------------------------------------------------------------------

CGerberToDrillWindow::CGerberToDrillWindow(CGerberToDrillModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CGerberToDrillModel::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    // A layer number with its pick button, which lists the layers the model offers.
    auto layerRow = [this, fields](const char* label, QSpinBox*& spin, int value,
                                   std::function<std::vector<int>()> choices) {
        auto* row = new QHBoxLayout;
        spin = new QSpinBox(this);
        // The model counts layers from 0 and the box from 1: layer 4 is shown as 5, and the range
        // 1 to 999 stands for layers 0 to 998.
        spin->setRange(1, 999);
        spin->setValue(value + 1);
        auto* pick = new QToolButton(this);
        pick->setText(QStringLiteral("..."));
        auto* menu = new QMenu(pick);
        pick->setMenu(menu);
        pick->setPopupMode(QToolButton::InstantPopup);
        // The handlers below run after this lambda has returned, so they capture copies of the
        // pointer and of choices instead of the reference parameter.
        QSpinBox* target = spin;
        connect(menu, &QMenu::aboutToShow, this, [this, menu, target, choices] {
            // The list is built anew at each opening, so it follows the model's present choices;
            // clear() deletes the actions of the previous opening.
            menu->clear();
            for (int n : choices()) {
                // A number without a layer is still listed, with an empty name: for 4 the entry
                // reads "5: ".
                const CLayer* l = m_model.Design().GetLayer(n);
                QAction* a = menu->addAction(QString::number(n + 1) + QStringLiteral(": ") +
                                             Q(l ? l->LyrName : std::string()));
                // setValue() emits valueChanged when the number differs, so a pick reaches the
                // model by the same route as a typed number.
                connect(a, &QAction::triggered, target, [target, n] { target->setValue(n + 1); });
            }
        });
        row->addWidget(spin, 1);
        row->addWidget(pick);
        fields->addRow(QString::fromLatin1(label), row);
    };
    layerRow("Source Layer:", m_source, m_model.source, [this] { return m_model.SourceChoices(); });
    layerRow("Destination Layer:", m_target, m_model.target, [this] { return m_model.TargetChoices(); });
    m_table = new QComboBox(this);
    fields->addRow(QStringLiteral("NC Tool Table:"), m_table);
    layout->addLayout(fields);
    auto* tip = new QLabel(QString::fromLatin1(CGerberToDrillModel::kTip), this);
    tip->setWordWrap(true);
    layout->addWidget(tip);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // Connected only after the boxes have their first values, so building the window does not
    // write to the model.
    connect(m_source, &QSpinBox::valueChanged, this, [this](int value) { m_model.source = value - 1; });
    connect(m_target, &QSpinBox::valueChanged, this, [this](int value) {
        // The tool tables are asked for after SetTarget(), so the list, its selection and its
        // enabled state belong to the new target layer.
        m_model.SetTarget(value - 1);
        FillTables();
    });
    connect(m_table, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling)
            m_model.tableIndex = index;
    });
    // There is nothing to copy on OK, since the handlers above have already written each change.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    FillTables();
}

void CGerberToDrillWindow::FillTables()
{
    // clear() and the first addItem() change the current index. With tableIndex 2 and no flag, the
    // signals would write -1 and then 0 into the model, and setCurrentIndex() below would select
    // the wrong table.
    m_filling = true;
    m_table->clear();
    for (const std::string& name : m_model.TableChoices())
        m_table->addItem(Q(name));
    m_table->setCurrentIndex(m_model.tableIndex);
    m_table->setEnabled(m_model.TableChoiceEnabled());
    m_filling = false;
}

// ---- the program's window dialogs --------------------------------------------------------------

bool CQtWindowDialogs::ShowExportGerber(CExportGerberModel& dialog)
{
    // exec() returns only when the window has closed; closing it from the title bar rejects it and
    // so counts as cancel.
    CExportGerberWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowGerberToCustom(CGerberToCustomModel& dialog)
{
    CGerberToCustomWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowGerberToNC(CGerberToDrillModel& dialog)
{
    CGerberToDrillWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
