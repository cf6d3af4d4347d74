/*
 * Builds the Qt dialogs for Gerber and DPF export, the Gerber import format, the conversions to a
 * custom aperture and to NC, and the choice between differing formats. Except for that last one,
 * each window works on a model the caller owns: Show or a Fill method copies the model into the
 * controls, and Take or a signal handler copies the controls back. Setting a control from code can
 * raise the same signals as a user's edit, so filling flags keep such handlers from writing
 * half-shown values into the model. CQtWindowDialogs runs the windows modally and turns their
 * result into a bool.
 */
#include "app/GerberWindows.h"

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
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomFromLayer.h"
#include "app/BoardSizeWindow.h"
#include "app/ButtonGroups.h"
#include "app/ExportNcWindow.h"
#include "appsvc/BoardSizeDialog.h"
#include "appsvc/Messages.h"
#include "core/TPoly.h"
#include "geom/Polygon.h"
#include "io/dpf/write/DpfExport.h"
#include "io/gerber/GerberExport.h"
#include "io/gerber/FormatDialogs.h"
#include "io/gerber/GerberToCustom.h"
#include "io/gerber/GerberToNC.h"
#include "layers/Layer.h"
#include "layers/LayerShapes.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StackupEditorData.h"
#include "view/ui/LayerTypeIcons.h"

#include <cmath>

namespace {

QString QText(const std::string& text) { return QString::fromStdString(text); }

// One table row a file: its name (checked, editable) with the layer type's icon, the layer's name
// and numbers.
void FillFileRows(QTableWidget& files, const std::vector<tagEXPORTROW>& rows, bool& filling)
{
    // Putting items into the table raises itemChanged as well. The flag makes the handler from
    // AddFolderAndFileRows ignore these signals, so it has to be the same variable that was passed
    // there.
    filling = true;
    files.setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto* file = new QTableWidgetItem(QText(rows[i].file));
        // Only the file cell can be edited and ticked; the other two cells are just enabled, so
        // the user can't change them.
        file->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        file->setCheckState(rows[i].checked ? Qt::Checked : Qt::Unchecked);
        file->setIcon(LayerTypeIcon(rows[i].icon));
        auto* name = new QTableWidgetItem(QText(rows[i].name));
        name->setFlags(Qt::ItemIsEnabled);
        auto* numbers = new QTableWidgetItem(QText(rows[i].Numbers()));
        numbers->setFlags(Qt::ItemIsEnabled);
        // Row i of the table is row i of the model. The itemChanged handler finds the model's row
        // by this number, so the table must not be sorted or filtered on its own.
        files.setItem(static_cast<int>(i), 0, file);
        files.setItem(static_cast<int>(i), 1, name);
        files.setItem(static_cast<int>(i), 2, numbers);
    }
    filling = false;
}

// The column widths and the place the window had when it was last closed with OK.
void RestoreFilesWindow(QDialog& window, QTableWidget& files, const std::optional<std::vector<int>>& widths,
                        const std::optional<tagDIALOGPLACE>& place)
{
    // Without stored widths the columns keep their defaults. A stored list shorter than three sets
    // just the columns it has, and further entries are ignored.
    if (widths)
        for (int c = 0; c < 3 && c < static_cast<int>(widths->size()); ++c)
            files.setColumnWidth(c, (*widths)[static_cast<std::size_t>(c)]);
    // The place was saved from geometry(), which leaves out the window frame, and setGeometry
    // takes the same measure, so the window doesn't creep by the frame's size each time.
    if (place)
        window.setGeometry(place->left, place->top, place->width, place->height);
}

// The destination folder and the file table of both export windows; the model keeps the folder
// and one row a file (checked, file name).
template <class Model>
void AddFolderAndFileRows(QDialog* window, QVBoxLayout* layout, Model& model, QLineEdit*& folderEdit,
                          QTableWidget*& files, std::function<QString(const QString&)>& chooseFolder,
                          const bool& filling)
{
    // The handlers below keep references to the model, to chooseFolder and to the filling flag.
    // All three must therefore outlive the window's signals; the callers pass members of the
    // window and the model it was built on.
    auto* folderBox = new QGroupBox(QStringLiteral("Destination Folder"), window);
    auto* folderRow = new QHBoxLayout(folderBox);
    // The local pointer is what the handlers capture by value, while folderEdit hands the same
    // widget to the window's member.
    QLineEdit* folder = folderEdit = new QLineEdit(QText(model.Folder()), folderBox);
    auto* browse = new QPushButton(QStringLiteral("..."), folderBox);
    folderRow->addWidget(folder, 1);
    folderRow->addWidget(browse);
    layout->addWidget(folderBox);
    chooseFolder = [window](const QString& start) {
        return QFileDialog::getExistingDirectory(window, QStringLiteral("Select Export Folder"), start);
    };
    QObject::connect(folder, &QLineEdit::editingFinished, window,
                     [folder, &model] { model.SetFolder(folder->text().toStdString()); });
    // chooseFolder is looked up at each click, so a function put there after construction is the
    // one that runs. An empty result, from a cancelled choice or an unset function, leaves folder
    // and model as they are.
    QObject::connect(browse, &QPushButton::clicked, window, [folder, &model, &chooseFolder] {
        const QString chosen = chooseFolder ? chooseFolder(folder->text()) : QString();
        if (chosen.isEmpty())
            return;
        // setText doesn't raise editingFinished, so the model has to be told separately. A browsed
        // folder goes through ChooseFolder, a typed one through SetFolder.
        folder->setText(chosen);
        model.ChooseFolder(chosen.toStdString());
    });

    QTableWidget* table = files = new QTableWidget(0, 3, window);
    table->setHorizontalHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Layer Name"), QStringLiteral("Layer")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setShowGrid(true);
    layout->addWidget(table, 1);
    QObject::connect(table, &QTableWidget::itemChanged, window, [&model, &filling](QTableWidgetItem* item) {
        // Only column 0 carries values the model keeps; signals raised while FillFileRows runs are
        // dropped here.
        if (filling || item->column() != 0)
            return;
        const auto row = static_cast<std::size_t>(item->row());
        if (row >= model.Rows().size())
            return;
        // itemChanged doesn't say what changed in the cell, so check state and text are each
        // compared with the model and only a real difference is passed on. Ticking a row, for
        // example, calls SetChecked but not SetFileName, since the text still matches.
        const bool checked = item->checkState() == Qt::Checked;
        if (checked != model.Rows()[row].checked)
            model.SetChecked(row, checked);
        const std::string text = item->text().toStdString();
        if (text != model.Rows()[row].file)
            model.SetFileName(row, text);
    });
}

}  // namespace

// ---- Export Gerber -----------------------------------------------------------------------------

CExportGerberWindow::CExportGerberWindow(CExportGerberModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CExportGerberModel::kCaption));
    auto* layout = new QVBoxLayout(this);

    AddFolderAndFileRows(this, layout, m_model, m_folder, m_files, chooseFolder, m_filling);

    auto* formatRow = new QHBoxLayout;
    m_summary = new QLabel(QText(m_model.Summary()), this);
    m_dataFormat = new QPushButton(QStringLiteral("Data Format..."), this);
    formatRow->addWidget(m_summary, 1);
    formatRow->addWidget(m_dataFormat);
    layout->addLayout(formatRow);
    // Passed to the model's EditFormat as the way to show the format window. It returns false on
    // Cancel. The window is a local variable, so its controls can still be read after exec() has
    // returned.
    showFormat = [this](CGerberExportFormatModel& format) {
        CGerberExportFormatWindow window(format, this);
        if (window.exec() != QDialog::Accepted)
            return false;
        window.Take();
        return true;
    };
    // A false result leaves summary and rows alone. After a true one both are read again from the
    // model, so the window shows what the model holds under the new format.
    connect(m_dataFormat, &QPushButton::clicked, this, [this] {
        if (!m_model.EditFormat(showFormat))
            return;
        m_summary->setText(QText(m_model.Summary()));
        FillFiles();
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // ActionRole gives the button a place in the box without closing the dialog when it is
    // clicked.
    m_toggle = buttons->addButton(QStringLiteral("Unselect All"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The field's text is handed over once more before closing, so the model has what the user
        // sees whether or not editingFinished came first.
        m_model.SetFolder(m_folder->text().toStdString());
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        // ToggleAll changes the check marks in the model and returns the button's next caption, so
        // the rows must be filled again to show the new marks.
        m_toggle->setText(QText(m_model.ToggleAll()));
        FillFiles();
    });

    FillFiles();
    resize(560, 420);
    // The dialog never gets smaller than it opened.
    setMinimumSize(sizeHint());
    // This comes last so that a stored place replaces the 560 by 420 start size. The minimum size
    // set just before still holds, so a smaller stored size is widened to it.
    RestoreFilesWindow(*this, *m_files, LoadExportGerberColumns(), LoadExportGerberPlace());
}

void CExportGerberWindow::FillFiles() { FillFileRows(*m_files, m_model.Rows(), m_filling); }

// OK, Cancel and closing the window all end here, but the place and widths are stored for OK
// alone. They are read before QDialog::done hides the window.
void CExportGerberWindow::done(int result)
{
    if (result == QDialog::Accepted) {
        const QRect g = geometry();
        SaveExportGerberPlace({g.left(), g.top(), g.width(), g.height()});
        SaveExportGerberColumns({m_files->columnWidth(0), m_files->columnWidth(1), m_files->columnWidth(2)});
    }
    QDialog::done(result);
}

// ---- the BARCO DPF export ---------------------------------------------------------------------

CExportDpfWindow::CExportDpfWindow(CExportDpfDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CExportDpfDialog::kCaption));
    auto* layout = new QVBoxLayout(this);

    // The same helper as in the Gerber export builds the folder and file rows, so both windows
    // answer edits in the same way; CExportDpfDialog needs the same row and folder methods as the
    // Gerber model.
    AddFolderAndFileRows(this, layout, m_model, m_folder, m_files, chooseFolder, m_filling);

    auto* formatRow = new QHBoxLayout;
    m_summary = new QLabel(QString::fromLatin1(CExportDpfDialog::kFormatText), this);
    m_dataFormat = new QPushButton(QStringLiteral("Data Format..."), this);
    // The format text is a fixed constant here and nothing is connected to the button, so it stays
    // disabled and just keeps the layout like that of the Gerber window.
    m_dataFormat->setEnabled(false);
    formatRow->addWidget(m_summary, 1);
    formatRow->addWidget(m_dataFormat);
    layout->addLayout(formatRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_toggle = buttons->addButton(QStringLiteral("Unselect All"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // As in the Gerber window, the visible folder text is taken before the dialog closes.
        m_model.SetFolder(m_folder->text().toStdString());
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        // The caption comes from the model, which knows whether the next click selects or
        // unselects.
        m_toggle->setText(QText(m_model.ToggleAll()));
        FillFiles();
    });

    FillFiles();
    resize(560, 420);
    setMinimumSize(sizeHint());
    // The stored place goes on after the start size and the minimum size, for the same reason as
    // in the Gerber export window.
    RestoreFilesWindow(*this, *m_files, CExportDpfDialog::LoadColumns(), CExportDpfDialog::LoadPlace());
}

void CExportDpfWindow::FillFiles() { FillFileRows(*m_files, m_model.Rows(), m_filling); }

void CExportDpfWindow::done(int result)
{
    // Cancel keeps the place and widths stored earlier. The widths are saved in column order, 0 to
    // 2, which is how RestoreFilesWindow applies them.
    if (result == QDialog::Accepted) {
        const QRect g = geometry();
        CExportDpfDialog::SavePlace({g.left(), g.top(), g.width(), g.height()});
        CExportDpfDialog::SaveColumns({m_files->columnWidth(0), m_files->columnWidth(1), m_files->columnWidth(2)});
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
    m_digits->setEditable(true);
    // The user may type digits that aren't in the list; NoInsert keeps Enter from adding the typed
    // text as a new choice.
    m_digits->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& d : CGerberExportFormatModel::DigitChoices())
        m_digits->addItem(QText(d));
    m_terminator = new QComboBox(this);
    m_terminator->setEditable(true);
    m_terminator->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& t : CGerberExportFormatModel::TerminatorChoices())
        m_terminator->addItem(QText(t));
    fields->addRow(QStringLiteral("Dialect:"), m_dialect);
    fields->addRow(QStringLiteral("m.n:"), m_digits);
    fields->addRow(QStringLiteral("Terminator:"), m_terminator);
    layout->addLayout(fields);
    m_digitsNote = new QLabel(this);
    m_digitsNote->setWordWrap(true);
    layout->addWidget(m_digitsNote);

    // In these groups a button's id is its position in the list of names, and Show and Take use it
    // as the model's index. Changing the order of the names would change the meaning of the stored
    // values.
    m_mode = RadioGroup(this, layout, "Coordinate Mode", {"Absolute", "Incremental"}, Qt::Horizontal);
    m_zeros = RadioGroup(this, layout, "Zero Suppression", {"None", "Leading", "Trailing"}, Qt::Horizontal);
    m_gCommands = RadioGroup(this, layout, "'G' Commands", {"Include", "Exclude"}, Qt::Horizontal);
    m_charset = RadioGroup(this, layout, "Character Set", {"ASCII", "EBCDIC", "EIA"}, Qt::Horizontal);

    auto* switches = new QGridLayout;
    // Makes one check box and puts it in the grid; its value still has to be added to both Show
    // and Take.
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
    layout->addWidget(new QLabel(QStringLiteral("Apply to: ") + QText(m_model.ApplyTo()), this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_default = buttons->addButton(QStringLiteral("Set As Default"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    // The controls are copied to the model before the dialog closes. Cancel skips this, though
    // digits already entered have reached the model through their own handler.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Take();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Take comes first so that the default is made from what is on screen. Show then repeats the
    // model's values, in case the model adjusted one of them.
    connect(m_default, &QPushButton::clicked, this, [this] {
        Take();
        m_model.SetAsDefault();
        Show();
    });
    // Leaving the m.n box shows the clamped digits.
    connect(m_digits->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Only the digits are taken here; the other controls wait for Take. LeaveDigits corrects
        // the model's text, which then goes back into the box.
        m_model.digits = m_digits->currentText().toStdString();
        m_model.LeaveDigits();
        m_digits->setCurrentText(QText(m_model.digits));
    });
    // The note depends on both digits and unit, so either change renews it, also while the user is
    // still typing.
    connect(m_digits, &QComboBox::currentTextChanged, this, [this] { ShowDigitsNote(); });
    connect(m_metric, &QCheckBox::toggled, this, [this] { ShowDigitsNote(); });
    Show();
    // Show raises a signal only where a value differs from the control's first state, so the note
    // is set once here in any case.
    ShowDigitsNote();
}

// Reads the controls and not the model, because the model gets the digits only when the box is
// left and the unit only with Take.
void CGerberExportFormatWindow::ShowDigitsNote()
{
    m_digitsNote->setText(QText(
        CGerberExportFormatModel::DigitsNote(m_digits->currentText().toStdString(), m_metric->isChecked())));
}

// Copies every setting from the model into its control and is the counterpart of Take. A new
// setting needs a line in both, or it is either not shown or not kept.
void CGerberExportFormatWindow::Show()
{
    m_dialect->setCurrentIndex(m_model.dialectIndex);
    // Both boxes are editable, so a text that isn't among the choices is shown as it is.
    m_digits->setCurrentText(QText(m_model.digits));
    m_terminator->setCurrentText(QText(m_model.terminator));
    CheckButton(m_mode, m_model.modeIndex);
    CheckButton(m_zeros, m_model.zeroSuppression);
    // The flag is true for Include, which is button 0; Take turns the id back the same way.
    CheckButton(m_gCommands, m_model.gCommands ? 0 : 1);
    CheckButton(m_charset, m_model.characterSet);
    m_metric->setChecked(m_model.metric);
    m_modal->setChecked(m_model.modal);
    m_comments->setChecked(m_model.comments);
    m_userData->setChecked(m_model.userData);
    m_flatten->setChecked(m_model.flattenCustoms);
    m_polarity->setChecked(m_model.optimizePolarity);
    m_shortNames->setChecked(m_model.shortMacroNames);
    m_unused->setChecked(m_model.includeUnused);
}

// Copies the controls into the model without checking them. checkedId() is -1 when no button is
// checked; for the index values this becomes 0, the first choice.
void CGerberExportFormatWindow::Take()
{
    m_model.dialectIndex = m_dialect->currentIndex();
    m_model.digits = m_digits->currentText().toStdString();
    m_model.terminator = m_terminator->currentText().toStdString();
    m_model.modeIndex = m_mode->checkedId() < 0 ? 0 : m_mode->checkedId();
    m_model.zeroSuppression = m_zeros->checkedId() < 0 ? 0 : m_zeros->checkedId();
    // Comparing with 1, the id of Exclude, means that no checked button counts as Include.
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
    m_name = new QLineEdit(QText(m_model.name), this);
    // The limit applies while typing, and it also cuts a longer name that the model supplied.
    m_name->setMaxLength(static_cast<int>(kMaxCustomNameLength));
    fields->addRow(QStringLiteral("New Custom Aperture Name"), m_name);
    layout->addLayout(fields);
    m_replace = new QCheckBox(QStringLiteral("Replace Original Selection"), this);
    m_replace->setChecked(m_model.replace);
    layout->addWidget(m_replace);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // The name and the check mark reach the model only on OK, so Cancel leaves the model
    // untouched. An empty name is passed on as it is.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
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
        // Builds one row and hands the spin box back through the reference parameter, so the calls
        // below fill m_source and m_target.
        auto* row = new QHBoxLayout;
        spin = new QSpinBox(this);
        spin->setRange(1, 999);
        // The model counts layers from 0 and the user from 1: layer 4 in the model is shown as 5,
        // and the valueChanged handler takes the 1 off again.
        spin->setValue(value + 1);
        auto* pick = new QToolButton(this);
        pick->setText(QStringLiteral("..."));
        auto* menu = new QMenu(pick);
        pick->setMenu(menu);
        pick->setPopupMode(QToolButton::InstantPopup);
        // The menu's handlers run long after this call has ended, so they hold the pointer itself
        // and not the reference parameter.
        QSpinBox* target = spin;
        // The menu is built anew each time it opens, so it lists what the model offers at that
        // moment. clear() first removes the entries of the last opening.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, target, choices] {
            menu->clear();
            for (int n : choices()) {
                // A number without a layer still gets an entry, with no icon and an empty name:
                // for n = 4 the text is "5: ".
                const CLayer* l = m_model.Design().GetLayer(n);
                QAction* a = menu->addAction(l ? LayerTypeIcon(LayerTypeIconIndex(l->Type)) : QIcon(),
                                             QString::number(n + 1) + QStringLiteral(": ") +
                                                 QText(l ? l->LyrName : std::string()));
                // Picking an entry only sets the spin box. Its valueChanged signal then carries
                // the choice to the model, just as if the number had been typed.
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

    // These connections come after the spin boxes got their start values, so opening the window
    // doesn't write back to the model.
    connect(m_source, &QSpinBox::valueChanged, this, [this](int value) { m_model.source = value - 1; });
    // The target goes through SetTarget and not straight into the field, and the tables are listed
    // again, because their choices are read from the model after the target has changed.
    connect(m_target, &QSpinBox::valueChanged, this, [this](int value) {
        m_model.SetTarget(value - 1);
        FillTables();
    });
    // clear() moves the index to -1 and the first addItem moves it to 0. Without the flag these
    // would overwrite tableIndex before FillTables has read it.
    connect(m_table, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling)
            m_model.tableIndex = index;
    });
    // No copying is needed on OK, as each handler has already updated the model. For the same
    // reason Cancel doesn't undo changes in the model; the caller has to go by the result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    FillTables();
}

// Lists the tables the model offers for the present target, then selects its current one. The
// model's index stays the source throughout: the box is filled from it and writes to it only when
// the user chooses.
void CGerberToDrillWindow::FillTables()
{
    m_filling = true;
    m_table->clear();
    for (const std::string& name : m_model.TableChoices())
        m_table->addItem(QText(name));
    m_table->setCurrentIndex(m_model.tableIndex);
    // When the model allows no choice the box still shows its entry, but disabled.
    m_table->setEnabled(m_model.TableChoiceEnabled());
    m_filling = false;
}

// ---- the import data format -------------------------------------------------------------------

CGerberImportFormatWindow::CGerberImportFormatWindow(CGerberImportFormatModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CGerberImportFormatModel::kCaption));
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);

    auto* fields = new QFormLayout;
    m_dialect = new QComboBox(this);
    m_dialect->addItems({QStringLiteral("RS274D"), QStringLiteral("RS274X"), QStringLiteral("FIRE9000")});
    m_digits = new QComboBox(this);
    m_digits->setEditable(true);
    m_digits->setInsertPolicy(QComboBox::NoInsert);
    m_digits->addItems({QStringLiteral("2.3"), QStringLiteral("2.4"), QStringLiteral("2.5"), QStringLiteral("2.6"),
                        QStringLiteral("3.2"), QStringLiteral("3.3"), QStringLiteral("3.4")});
    m_terminator = new QComboBox(this);
    // This box can't be edited, so its order is fixed knowledge: Show selects index 1 for "$" and
    // index 0 for anything else.
    m_terminator->addItems({QStringLiteral("*"), QStringLiteral("$")});
    fields->addRow(QStringLiteral("Dialect:"), m_dialect);
    fields->addRow(QStringLiteral("m.n:"), m_digits);
    fields->addRow(QStringLiteral("Terminator:"), m_terminator);
    left->addLayout(fields);
    m_note = new QLabel(this);
    left->addWidget(m_note);
    m_mode = RadioGroup(this, left, "Coordinate Mode", {"Absolute", "Incremental"}, Qt::Horizontal);
    m_zeros = RadioGroup(this, left, "Zero Suppression", {"None", "Leading", "Trailing"}, Qt::Horizontal);
    m_charset = RadioGroup(this, left, "Character Set", {"ASCII", "EBCDIC", "EIA"}, Qt::Horizontal);
    m_metric = new QCheckBox(QStringLiteral("Metric"), this);
    m_merge = new QCheckBox(QStringLiteral("Merge Polygons"), this);
    m_crlf = new QCheckBox(QStringLiteral("Honor CR/LF"), this);
    for (QCheckBox* b : {m_metric, m_merge, m_crlf})
        left->addWidget(b);

    // Built by hand and not with RadioGroup, since the box also holds the "To Customs" check mark
    // and Show gives it a title from the model.
    m_srBox = new QGroupBox(this);
    auto* srRow = new QHBoxLayout(m_srBox);
    m_stepRepeat = new QButtonGroup(m_srBox);
    int id = 0;
    for (const char* name : {"Virtual Panels", "Flatten"}) {
        auto* b = new QRadioButton(QString::fromLatin1(name), m_srBox);
        // Virtual Panels gets id 0 and Flatten id 1. Show, Take and the click handler all test for
        // 1.
        m_stepRepeat->addButton(b, id++);
        srRow->addWidget(b);
    }
    m_toCustoms = new QCheckBox(QStringLiteral("To Customs"), m_srBox);
    srRow->addWidget(m_toCustoms);
    left->addWidget(m_srBox);
    m_polarity =
        RadioGroup(this, left, "Assign 274-X Polarity to", {"Individual Items", "Layer Composites"}, Qt::Horizontal);
    m_arcs = RadioGroup(this, left, "Arcs", {"All Arcs 360", "Arcs Modal"}, Qt::Horizontal);
    m_smallArcs = new QCheckBox(QStringLiteral("Convert Small Arcs to Linear Segments"), this);
    left->addWidget(m_smallArcs);
    auto* arcFields = new QFormLayout;
    m_minAngle = new QLineEdit(this);
    m_minDelta = new QLineEdit(this);
    arcFields->addRow(QStringLiteral("Min Arc Angle:"), m_minAngle);
    arcFields->addRow(QStringLiteral("Min Arc Delta:"), m_minDelta);
    left->addLayout(arcFields);
    // No handler is connected to this box; its state reaches the model with the next Take, at the
    // latest on OK.
    m_applyAll = new QCheckBox(QStringLiteral("Apply to All"), this);
    left->addWidget(m_applyAll);
    left->addWidget(new QLabel(QStringLiteral("Apply to: ") + QText(m_model.ApplyToText()), this));

    m_picture = new QLabel(this);
    // This minimum is also the size of the pixmap that ShowSample draws, so changing it changes
    // the scale of the sample.
    m_picture->setMinimumSize(240, 180);
    m_picture->setAlignment(Qt::AlignCenter);
    right->addWidget(m_picture, 1);
    m_size = new QLabel(this);
    right->addWidget(m_size);
    m_lines = new QListWidget(this);
    right->addWidget(m_lines, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* setDefault = buttons->addButton(QStringLiteral("Set As Default"), QDialogButtonBox::ActionRole);
    auto* useDefault = buttons->addButton(QStringLiteral("Use Default"), QDialogButtonBox::ActionRole);
    // The ApplyRole raises neither accepted nor rejected, so the window stays open and the button
    // needs its own handler.
    m_apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
    m_boardSize = new QPushButton(QStringLiteral("Set Min/Max Board Size..."), this);
    right->addWidget(m_boardSize);
    right->addWidget(buttons);
    // The size window works on its own model, so its Cancel changes nothing here. After OK, Take
    // must come before Show, because Show overwrites the controls and would lose edits the model
    // doesn't have yet. ShowSample then renews the size text and its colour.
    connect(m_boardSize, &QPushButton::clicked, this, [this] {
        CBoardSizeModel board(m_model.BoardSize());
        CBoardSizeWindow window(board, this);
        if (window.exec() != QDialog::Accepted)
            return;
        Take();
        m_model.SetBoardSize(board.Ok());
        Show();
        ShowSample();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Take();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(setDefault, &QPushButton::clicked, this, [this] {
        // The default is made from what is on screen; Changed afterwards sets the Apply button to
        // match the model.
        Take();
        m_model.SetAsDefault();
        Changed();
    });
    connect(useDefault, &QPushButton::clicked, this, [this] {
        // There is no Take here, as the controls are about to be replaced by the model's values.
        m_model.UseDefault();
        Show();
        ShowSample();
    });
    // The advice comes once the window is idle after opening and after "Apply".
    auto advise = [this] {
        // A zero timer runs after the pending events, so the window is up before the message. With
        // this as context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // An empty advice means there is nothing to warn about.
            const std::string advice = m_model.Advice(kMaxLayerCount);
            if (!advice.empty())
                ShowMessage(48, "Warning", advice);
        });
    };
    // The order matters: Take gives the model the latest values, Apply uses them, and Show and
    // ShowSample then present the result. The lambda keeps its own copy of advise, since the local
    // one ends with the constructor.
    connect(m_apply, &QPushButton::clicked, this, [this, advise] {
        Take();
        m_model.Apply();
        Show();
        ShowSample();
        advise();
    });

    // Each change goes to the model; "Apply" follows whether the controls differ.
    auto changed = [this] {
        // Show sets the controls one by one, and several of them signal each change. Taking the
        // controls then would copy old values of controls not yet reached over the model's new
        // ones.
        if (!m_filling)
            Changed();
    };
    // currentIndexChanged also comes from code, so these handlers depend on the filling flag, as
    // do the toggled signals of the check boxes below.
    for (QComboBox* c : {m_dialect, m_terminator})
        connect(c, &QComboBox::currentIndexChanged, this, changed);
    // Calls Changed without the flag, because setting the text from code doesn't raise
    // editingFinished. The text is corrected before Changed, since Take reads the box again.
    connect(m_digits->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        m_model.digits = m_digits->currentText().toStdString();
        m_model.LeaveDigits();
        m_digits->setCurrentText(QText(m_model.digits));
        Changed();
    });
    // idClicked comes from the user's clicks and not from checking a button in code.
    for (QButtonGroup* g : {m_mode, m_zeros, m_polarity, m_arcs})
        connect(g, &QButtonGroup::idClicked, this, changed);
    for (QCheckBox* b : {m_metric, m_merge, m_crlf, m_toCustoms, m_smallArcs})
        connect(b, &QCheckBox::toggled, this, changed);
    for (QLineEdit* e : {m_minAngle, m_minDelta})
        connect(e, &QLineEdit::editingFinished, this, changed);
    connect(m_charset, &QButtonGroup::idClicked, this, [this] {
        // The model must have the new character set before the file's lines are asked for again.
        Changed();
        ShowLines();
    });
    // Take saves the other edits first, then ChooseFlatten applies the choice with whatever the
    // model ties to it, and Show makes that visible, such as the state of "To Customs". Changed
    // finally renews the Apply button.
    connect(m_stepRepeat, &QButtonGroup::idClicked, this, [this](int flatten) {
        Take();
        m_model.ChooseFlatten(flatten == 1);
        Show();
        Changed();
    });

    Show();
    ShowSample();
    ShowLines();
    advise();
}

// Copies the model into the controls with m_filling set, so the change handlers stay quiet.
// Besides values it sets the parts that depend on them: the note, the step and repeat title and
// which controls are enabled. An early return added here would have to clear the flag.
void CGerberImportFormatWindow::Show()
{
    m_filling = true;
    m_dialect->setCurrentIndex(m_model.dialectIndex);
    m_digits->setCurrentText(QText(m_model.digits));
    m_terminator->setCurrentIndex(m_model.terminator == "$" ? 1 : 0);
    m_note->setText(QText(m_model.DialectNote()));
    CheckButton(m_mode, m_model.modeIndex);
    CheckButton(m_zeros, m_model.zeroSuppression);
    CheckButton(m_charset, m_model.characterSet);
    m_metric->setChecked(m_model.metric);
    m_merge->setChecked(m_model.mergePolys);
    m_crlf->setChecked(m_model.honorCrLf);
    // "&&" shows one "&" in a title, as it does in the text.
    m_srBox->setTitle(QText(m_model.StepRepeatTitle()));
    CheckButton(m_stepRepeat, m_model.flattenSR ? 1 : 0);
    m_toCustoms->setChecked(m_model.toCustoms);
    m_toCustoms->setEnabled(m_model.ToCustomsEnabled());
    CheckButton(m_polarity, m_model.compositePolarity ? 1 : 0);
    // The first button stands for allArcs360 being true; Take reads both buttons back into two
    // separate flags.
    CheckButton(m_arcs, m_model.allArcs360 ? 0 : 1);
    m_smallArcs->setChecked(m_model.convertSmallArcs);
    m_minAngle->setText(QString::asprintf("%.1f", m_model.minArcAngleDegrees));
    m_minDelta->setText(QText(m_model.minArcDelta));
    m_applyAll->setChecked(m_model.applyToAll);
    m_applyAll->setEnabled(m_model.ApplyToAllEnabled());
    m_apply->setEnabled(m_model.ApplyEnabled());
    m_filling = false;
}

// Copies the controls into the model without adjusting them; the digits are corrected by
// LeaveDigits instead. Where no button of a group is checked the id is -1, which std::max raises
// to 0, the first choice.
void CGerberImportFormatWindow::Take()
{
    m_model.dialectIndex = m_dialect->currentIndex();
    m_model.digits = m_digits->currentText().toStdString();
    m_model.terminator = m_terminator->currentText().toStdString();
    m_model.modeIndex = std::max(0, m_mode->checkedId());
    m_model.zeroSuppression = std::max(0, m_zeros->checkedId());
    m_model.characterSet = std::max(0, m_charset->checkedId());
    m_model.metric = m_metric->isChecked();
    m_model.mergePolys = m_merge->isChecked();
    m_model.honorCrLf = m_crlf->isChecked();
    m_model.flattenSR = m_stepRepeat->checkedId() == 1;
    // A tick in "To Customs" counts only together with Flatten. With Virtual Panels chosen the
    // model gets false even if the box is still ticked.
    m_model.toCustoms = m_model.flattenSR && m_toCustoms->isChecked();
    m_model.compositePolarity = m_polarity->checkedId() == 1;
    // With no button checked both flags become false, so neither is simply the opposite of the
    // other.
    m_model.allArcs360 = m_arcs->checkedId() == 0;
    m_model.arcsModal = m_arcs->checkedId() == 1;
    m_model.convertSmallArcs = m_smallArcs->isChecked();
    bool ok = false;
    const double degrees = m_minAngle->text().toDouble(&ok);
    if (ok)
        m_model.minArcAngleDegrees = degrees;
    m_model.minArcDelta = m_minDelta->text().toStdString();
    m_model.applyToAll = m_applyAll->isChecked();
}

// Whether Apply is enabled is the model's decision, so the model has to hold the latest controls
// before it is asked.
void CGerberImportFormatWindow::Changed()
{
    Take();
    m_apply->setEnabled(m_model.ApplyEnabled());
}

// The old lines go first, as this also runs after each change of the character set.
void CGerberImportFormatWindow::ShowLines()
{
    m_lines->clear();
    for (const std::string& line : m_model.FileLines())
        m_lines->addItem(QText(line));
}

// The sample drawn in green on black, scaled to its extents enlarged by a twentieth on each side.
void CGerberImportFormatWindow::ShowSample()
{
    const TRct<int> e = m_model.SampleExtents();
    m_size->setText(QText(m_model.SizeText()));
    // An empty style sheet takes the red away again once the size is back in range.
    m_size->setStyleSheet(m_model.SizeOutOfRange() ? QStringLiteral("color: red") : QString());
    QPixmap pixmap(m_picture->minimumSize());
    pixmap.fill(Qt::black);
    CLayer* layer = m_model.Sample();
    CApertureList* apertures = m_model.SampleApertures();
    // At least 1, so that a sample with no width or height doesn't lead to a division by zero. The
    // conversion to double comes before the subtraction, which could overflow in int for far apart
    // extents.
    const double w = std::max(1.0, static_cast<double>(e.x2) - e.x1);
    const double h = std::max(1.0, static_cast<double>(e.y2) - e.y1);
    const double x0 = e.x1 - w / 20, y0 = e.y1 - h / 20;
    // The smaller scale serves both directions, so the shape isn't distorted. For a sample of 1000
    // by 1000 in 240 by 180 pixels it is 180 / 1100, about 0.164, and the margin of 50 units is
    // about 8 pixels.
    const double scale = std::min(pixmap.width() / (w * 1.1), pixmap.height() / (h * 1.1));
    // Without a sample or its apertures the picture stays black.
    if (layer && apertures) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor green(0, 255, 0);
        // Pixmap rows count downwards while the sample's y grows upwards, so y is taken from the
        // height. In the example above the lowest point lands about 8 pixels over the bottom edge.
        auto at = [&](const TPt<int>& p) { return QPointF((p.x - x0) * scale, pixmap.height() - (p.y - y0) * scale); };
        // The width in pixels, at least 1, so that thin lines stay visible at a small scale. A
        // code without an aperture counts as width 0 and is drawn one pixel wide.
        auto width = [&](int dcode) {
            const CAperture* ap = apertures->GetAt(dcode);
            return std::max(1.0, (ap ? ap->GetWidth() : 0) * scale);
        };
        CLayerShapes shapes(*layer);
        shapes.ForEachShape([&](const tagLAYERSHAPE& s) {
            // Clear shapes are painted in the background's black, so they erase what was drawn
            // before them; the picture depends on the order in which the shapes arrive.
            const QColor colour = s.clear ? QColor(Qt::black) : green;
            painter.setPen(QPen(colour, width(s.dcode), Qt::SolidLine, Qt::RoundCap));
            switch (s.kind) {
            case tagLAYERSHAPE::Flash: {
                // A flash is shown as a filled circle as wide as its aperture, whatever the
                // aperture's form. The pen is turned off, or it would add its own width around the
                // circle.
                const double r = width(s.dcode) / 2;
                painter.setPen(Qt::NoPen);
                painter.setBrush(colour);
                painter.drawEllipse(at(s.start), r, r);
                break;
            }
            case tagLAYERSHAPE::Draw:
            case tagLAYERSHAPE::Arc:
                // An arc is simplified to the straight line between its ends.
                painter.drawLine(at(s.start), at(s.end));
                break;
            case tagLAYERSHAPE::Polygon:
            case tagLAYERSHAPE::Polyline: {
                TPoly<int> pts;
                // A shape without an outline, or one that can't be converted, is left out and the
                // rest is still drawn.
                if (!s.outline || !MakeCorePoly(s.outline, pts, 5000))
                    break;
                QPolygonF poly;
                for (int i = 0; i < pts.GetCount(); ++i)
                    poly << at(TPt<int>(pts[i].x, pts[i].y));
                // A polygon is filled without a pen, so its edge isn't thickened. A polyline keeps
                // the pen set above and is drawn as an open line in its aperture's width.
                if (s.kind == tagLAYERSHAPE::Polygon) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(colour);
                    painter.drawPolygon(poly);
                } else {
                    painter.drawPolyline(poly);
                }
                break;
            }
            default:
                break;
            }
        });
    }
    // The painter's scope has ended by now; a pixmap shouldn't be used elsewhere while a painter
    // is still active on it.
    m_picture->setPixmap(pixmap);
}

// ---- formats differ ----------------------------------------------------------------------------

CFormatsDifferWindow::CFormatsDifferWindow(const std::vector<tagFORMATROW>& rows, int selected, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Gerber Formats Differ"));
    auto* layout = new QVBoxLayout(this);
    m_rows = new QTableWidget(static_cast<int>(rows.size()), 7, this);
    m_rows->setHorizontalHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Dialect"), QStringLiteral("M"),
                                       QStringLiteral("N"), QStringLiteral("Mode"), QStringLiteral("Units"),
                                       QStringLiteral("Zero Suppression")});
    m_rows->verticalHeader()->hide();
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths in dialog base units, about four pixels each.
    const int widths[] = {14, 9, 3, 3, 5, 6, 12};
    // The starting widths in pixels: 14 units for the file name give 112, and 3 units for M give
    // 24.
    for (int c = 0; c < 7; ++c)
        m_rows->setColumnWidth(c, widths[c] * 4 * 2);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const tagFORMATROW& f = rows[r];
        // The cells must stay in the order of the header labels and of the widths above.
        const std::string cells[] = {f.file, f.dialect, f.m, f.n, f.mode, f.units, f.zeros};
        for (int c = 0; c < 7; ++c)
            m_rows->setItem(static_cast<int>(r), c, new QTableWidgetItem(QText(cells[c])));
    }
    // An index outside the rows, such as -1, means that no row is selected in advance.
    if (selected >= 0 && selected < static_cast<int>(rows.size())) {
        m_rows->selectRow(selected);
        m_rows->scrollToItem(m_rows->item(selected, 0));
    }
    // A column never narrower than its texts, or the file names that tell the rows apart are cut.
    m_rows->resizeColumnsToContents();
    // Adds up what the table needs to show its columns without scrolling sideways: the frame on
    // both sides, a vertical scroll bar and, in the loop, each final column width.
    int tableWidth = 2 * m_rows->frameWidth() + m_rows->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < 7; ++c) {
        // Fitting to the contents may also make a column narrower, so the larger of the fitted and
        // the starting width is used.
        m_rows->setColumnWidth(c, std::max(m_rows->columnWidth(c), widths[c] * 4 * 2));
        tableWidth += m_rows->columnWidth(c);
    }
    layout->addWidget(m_rows);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Continue"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const QMargins margins = layout->contentsMargins();
    // The window is at least 560 wide and grows with long file names, with the layout's margins
    // added to the table's width.
    resize(std::max(560, tableWidth + margins.left() + margins.right()), 260);
}

// Gives -1 when the table has no current row, which ShowFormatsDiffer treats as no choice.
int CFormatsDifferWindow::Selected() const { return m_rows->currentRow(); }

// ---- the program's window dialogs --------------------------------------------------------------

bool CQtWindowDialogs::ShowExportGerber(CExportGerberModel& dialog)
{
    // The window is a local variable and ends with this call, while the choices stay in the
    // caller's model. The other functions here work the same way.
    CExportGerberWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowExportDpf(CExportDpfDialog& dialog)
{
    CExportDpfWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowGerberToCustom(CGerberToCustomModel& dialog)
{
    CGerberToCustomWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

// The model follows the controls while the window is open, so after a false result its source,
// target and table may still have changed.
bool CQtWindowDialogs::ShowGerberToNC(CGerberToDrillModel& dialog)
{
    CGerberToDrillWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

// Edits reach the model as they are made and Apply acts before OK, so false means that the user
// didn't confirm, not that the model is unchanged.
bool CQtWindowDialogs::ShowGerberImportFormat(CGerberImportFormatModel& dialog)
{
    CGerberImportFormatWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowFormatsDiffer(const std::vector<tagFORMATROW>& rows, int& row)
{
    CFormatsDifferWindow window(rows, row, m_parent);
    // On Cancel the caller's row keeps its value. On Continue it is overwritten even when no row
    // is current; it is then -1 and the result is false, so it is a valid index only after true.
    if (window.exec() != QDialog::Accepted)
        return false;
    row = window.Selected();
    return row >= 0;
}
