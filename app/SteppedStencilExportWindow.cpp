/*
 * Lets the user choose which stepped stencil files to export, how they are named, in which format
 * and to which folder. Naming texts move between the controls and the settings through ShowNaming
 * and TakeNaming, and RebuildRows makes the file list from the settings, the steps and the design.
 * Table row i always stands for m_rows[i], which renaming and accept both rely on. The settings
 * and steps belong to the caller, so names taken by a refresh are written there before OK. Check
 * marks live in the table until accept copies them into the rows and applies them; the writing of
 * the files is not started here.
 */
#include "app/SteppedStencilExportWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/GerberWindows.h"
#include "appsvc/Messages.h"
#include "appsvc/ShellUtils.h"
#include "io/gerber/GerberExport.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/FormatDialogs.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/Settings.h"
#include "stencil/steps/SteppedStencilWriter.h"
#include "platform/UiPort.h"

namespace {

// Holds four numbers as text, left, top, width and height, in the Settings section. The
// constructor reads it and accept writes it, so both must keep the same order.
constexpr const char* kStepExportPlaceKey = "ExportSteppedStencilDialogPos";

}  // namespace

// The design, settings, steps and folder are kept as references and must outlive the window. The
// folder is changed on a successful accept and not before.
CSteppedStencilExportWindow::CSteppedStencilExportWindow(CLayerTable& design, CStepExportSettings& settings,
                                                         std::vector<CST_Data>& steps, std::string& folder,
                                                         QWidget* parent)
    : QDialog(parent), m_design(design), m_settings(settings), m_steps(steps), m_folderOut(folder)
{
    setWindowTitle(QStringLiteral("Export Stencil Gerber Files"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QTableWidget(0, 3, this);
    m_list->setObjectName(QStringLiteral("1236"));
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("Filename"), QStringLiteral("Layer Name"), QStringLiteral("Thickness")});
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setShowGrid(true);
    layout->addWidget(m_list, 1);
    m_selectAll = new QPushButton(QStringLiteral("Unselect All"), this);
    m_selectAll->setObjectName(QStringLiteral("1909"));
    auto* selectRow = new QHBoxLayout;
    selectRow->addWidget(m_selectAll);
    selectRow->addStretch(1);
    layout->addLayout(selectRow);
    connect(m_selectAll, &QPushButton::clicked, this, &CSteppedStencilExportWindow::ToggleAll);
    // The naming controls. The outline ones only when some paste layer holds step outlines.
    for (bool top : {true, false})
        if (const CLayer* paste = m_design.FindLayerByType(top ? LT_PASTE_TOP : LT_PASTE_BOT))
            for (int64_t i = 0; i < paste->GetSlotCount() && !m_outlines; ++i) {
                // One live outline item is enough: m_outlines ends this loop, and the loop over
                // the other paste layer then stops before its first slot. The live-item test must
                // come before the item is dereferenced.
                const CItemSlot* slot = paste->GetSlot(i);
                m_outlines = slot && slot->HasLiveItem() && IsStepOutline(*slot->item);
            }
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    options->setObjectName(QStringLiteral("3578"));
    auto* grid = new QGridLayout(options);
    m_separate = new QCheckBox(QStringLiteral("Export cut (paste) data and outlines to separate files"), options);
    m_separate->setObjectName(QStringLiteral("3579"));
    m_separate->setChecked(m_settings.SeparateCut != 0);
    grid->addWidget(m_separate, 0, 0, 1, 8);
    grid->addWidget(new QLabel(QStringLiteral("Step file name: <Base Name> <Side (Top | Bot)> <Suffix (Cut | Step)> "
                                              "<Thickness>.<Ext (Cut | Step)>"),
                               options),
                    1, 0, 1, 8);
    const char* stepLabels[6] = {"Top", "Bot", "Suffix Cut", "Suffix Step", "Extension Cut", "Extension Step"};
    const char* outlineLabels[6] = {"Top", "Bot", "Weld", "Inside", "Outside", "Extension"};
    m_stepBase = new QComboBox(options);
    m_stepBase->setObjectName(QStringLiteral("3582"));
    m_stepBase->setEditable(true);
    grid->addWidget(new QLabel(QStringLiteral("Step Base Name"), options), 2, 0);
    grid->addWidget(m_stepBase, 2, 1, 1, 7);
    for (int n = 0; n < 6; ++n) {
        m_naming[n] = new QLineEdit(options);
        // Six edits go on two grid rows, three label and edit pairs on each. For n = 4 the row is
        // 3 + 1 = 4, the label column (4 % 3) * 2 = 2 and the edit column 3, which places
        // Extension Cut.
        grid->addWidget(new QLabel(QString::fromLatin1(stepLabels[n]), options), 3 + n / 3, (n % 3) * 2);
        grid->addWidget(m_naming[n], 3 + n / 3, (n % 3) * 2 + 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("Outline file name: <Base Name> <Side (Top | Bot)> "
                                              "<Suffix (Weld | Inside | Outside)>.<Ext>"),
                               options),
                    5, 0, 1, 8);
    m_outlineBase = new QComboBox(options);
    m_outlineBase->setObjectName(QStringLiteral("3602"));
    m_outlineBase->setEditable(true);
    grid->addWidget(new QLabel(QStringLiteral("Outline Base Name"), options), 6, 0);
    grid->addWidget(m_outlineBase, 6, 1, 1, 7);
    for (int n = 0; n < 6; ++n) {
        // Outline edits take the second half of m_naming, indexes 6 to 11, in the order of
        // outlineLabels. Their object names run from 3603 to 3608.
        m_naming[6 + n] = new QLineEdit(options);
        m_naming[6 + n]->setObjectName(QString::number(3603 + n));
        grid->addWidget(new QLabel(QString::fromLatin1(outlineLabels[n]), options), 7 + n / 3, (n % 3) * 2);
        grid->addWidget(m_naming[6 + n], 7 + n / 3, (n % 3) * 2 + 1);
    }
    auto* refresh = new QPushButton(QStringLiteral("Refresh Filenames"), options);
    auto* reset = new QPushButton(QStringLiteral("Reset To Defaults"), options);
    auto* save = new QPushButton(QStringLiteral("Save As Defaults"), options);
    grid->addWidget(refresh, 9, 0, 1, 2);
    grid->addWidget(reset, 9, 2, 1, 2);
    grid->addWidget(save, 9, 4, 1, 2);
    layout->addWidget(options);
    // The naming must be shown after the search for outlines above, because m_outlines decides
    // whether the outline controls are filled or blank and disabled.
    ShowNaming();
    RebuildRows();
    connect(m_separate, &QCheckBox::toggled, this, [this] {
        // The list is built from the settings and not from the check box, so the new state must be
        // taken first. Names typed but not yet refreshed are taken along with it.
        TakeNaming();
        RebuildRows();
    });
    connect(refresh, &QPushButton::clicked, this, &CSteppedStencilExportWindow::RefreshNames);
    connect(reset, &QPushButton::clicked, this, &CSteppedStencilExportWindow::ResetToDefaults);
    connect(save, &QPushButton::clicked, this, &CSteppedStencilExportWindow::SaveAsDefaults);
    // A double click edits a row's file name; the edited text names that row's file.
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Connected after the first rows are in place. Later rebuilds block the table's signals
    // themselves.
    connect(m_list, &QTableWidget::itemChanged, this, &CSteppedStencilExportWindow::RowEdited);
    // The output format every file is written in, with its editor.
    auto* formatRow = new QHBoxLayout;
    m_summary = new QLabel(QString::fromStdString(FormatSummary(EnvFormats().Output(kFormatKindGerber))), this);
    auto* dataFormat = new QPushButton(QStringLiteral("Data Format..."), this);
    formatRow->addWidget(m_summary, 1);
    formatRow->addWidget(dataFormat);
    layout->addLayout(formatRow);
    // The format editor is reached through this replaceable callable, which answers whether the
    // format was accepted. The window's values are moved into the model by Take, after OK only, so
    // a cancelled editor leaves the model untouched.
    showFormat = [this](CGerberExportFormatModel& format) {
        CGerberExportFormatWindow window(format, this);
        if (window.exec() != QDialog::Accepted)
            return false;
        window.Take();
        return true;
    };
    connect(dataFormat, &QPushButton::clicked, this, &CSteppedStencilExportWindow::EditDataFormat);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Destination Folder"), this));
    // A folder passed in by the caller comes first; an empty one is replaced by the export's start
    // folder.
    m_folder = new QLineEdit(QString::fromStdString(folder.empty() ? SteppedStencilExportStartFolder() : folder), this);
    folderRow->addWidget(m_folder, 1);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    folderRow->addWidget(browse);
    layout->addLayout(folderRow);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The place and size it was last accepted with; an empty or malformed setting keeps the default.
    const std::string place = AppSettings().GetString("Settings", kStepExportPlaceKey);
    int left = 0, top = 0, width = 0, height = 0;
    // All four numbers must be read and the size must be positive. "100 80 900 600" puts a 900 by
    // 600 window at 100, 80, while "100 80 900" yields three numbers and is ignored.
    if (std::sscanf(place.c_str(), "%d %d %d %d", &left, &top, &width, &height) == 4 && width > 0 && height > 0)
        setGeometry(left, top, width, height);
    connect(ok, &QPushButton::clicked, this, &CSteppedStencilExportWindow::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Export Folder"),
                                                                 m_folder->text());
        if (!chosen.isEmpty()) {
            m_folder->setText(chosen);
            // A browsed folder is recorded at once and so stays recorded when the dialog is
            // cancelled afterwards. A folder typed into the edit does not pass through here.
            SetSteppedStencilExportFolder(chosen.toStdString());
        }
    });
}

namespace {

// A base-name box: the two placeholders, and the current name as a third entry when it is neither.
void FillBaseBox(QComboBox& box, const std::string& current)
{
    box.clear();
    box.addItem(QString::fromLatin1(kDesignNamePlaceholder));
    box.addItem(QString::fromLatin1(kLayerNamePlaceholder));
    if (!current.empty() && current != kDesignNamePlaceholder && current != kLayerNamePlaceholder)
        box.addItem(QString::fromStdString(current));
    // Both boxes are editable, so this sets the edit text itself. An empty name therefore shows as
    // blank instead of leaving the first placeholder displayed.
    box.setCurrentText(QString::fromStdString(current));
}

}  // namespace

void CSteppedStencilExportWindow::ShowNaming()
{
    FillBaseBox(*m_stepBase, m_settings.BaseName);
    // This order must agree with stepLabels in the constructor and with the array in TakeNaming,
    // since a text is tied to its edit by index alone. Index 3, for example, is the step suffix in
    // all three places.
    const std::string* step[6] = {&m_settings.TopText,   &m_settings.BottomText,   &m_settings.CutSuffix,
                                  &m_settings.StepSuffix, &m_settings.CutExtension, &m_settings.StepExtension};
    for (int n = 0; n < 6; ++n)
        m_naming[n]->setText(QString::fromStdString(*step[n]));
    const std::string* outline[6] = {&m_settings.OutlineTopText, &m_settings.OutlineBottomText,
                                     &m_settings.WeldSuffix,     &m_settings.InsideSuffix,
                                     &m_settings.OutsideSuffix,  &m_settings.OutlineExtension};
    // Without outlines the controls are blanked but the settings keep their outline names, and
    // TakeNaming skips them so that the blanks are not stored over those names.
    m_outlineBase->setEnabled(m_outlines);
    if (m_outlines)
        FillBaseBox(*m_outlineBase, m_settings.OutlineBaseName);
    else
        m_outlineBase->clear();
    for (int n = 0; n < 6; ++n) {
        m_naming[6 + n]->setEnabled(m_outlines);
        m_naming[6 + n]->setText(m_outlines ? QString::fromStdString(*outline[n]) : QString());
    }
}

void CSteppedStencilExportWindow::TakeNaming()
{
    // The one place where the controls are read into the settings. Callers run it before work that
    // reads the settings, or that work would use the names from before the user's typing.
    m_settings.SeparateCut = m_separate->isChecked() ? 1 : 0;
    m_settings.BaseName = m_stepBase->currentText().toStdString();
    std::string* step[6] = {&m_settings.TopText,   &m_settings.BottomText,   &m_settings.CutSuffix,
                            &m_settings.StepSuffix, &m_settings.CutExtension, &m_settings.StepExtension};
    for (int n = 0; n < 6; ++n)
        *step[n] = m_naming[n]->text().toStdString();
    // Without outlines the outline controls are blank and take no part.
    if (!m_outlines)
        return;
    m_settings.OutlineBaseName = m_outlineBase->currentText().toStdString();
    std::string* outline[6] = {&m_settings.OutlineTopText, &m_settings.OutlineBottomText, &m_settings.WeldSuffix,
                               &m_settings.InsideSuffix,   &m_settings.OutsideSuffix,     &m_settings.OutlineExtension};
    for (int n = 0; n < 6; ++n)
        *outline[n] = m_naming[6 + n]->text().toStdString();
}

void CSteppedStencilExportWindow::RebuildRows()
{
    // Creating the items, their flags, ticks and tool tips would raise itemChanged and run
    // RowEdited for rows still being built. The blocker silences the table widget alone; its model
    // still tells the view to repaint.
    const QSignalBlocker quiet(m_list);
    m_rows = BuildStepExportRows(m_design, m_settings, m_steps);
    m_list->setRowCount(static_cast<int>(m_rows.size()));
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        const StepExportRow& row = m_rows[static_cast<std::size_t>(i)];
        auto* item = new QTableWidgetItem(QString::fromStdString(StepExportRowName(row, m_settings, m_steps)));
        // The first column carries both the tick and the editable file name, which is why
        // RowEdited has to tell these two kinds of change apart.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(item->text());
        m_list->setItem(i, 0, item);
        // Layer and thickness are derived texts shown in columns 1 and 2, so their cells are made
        // read-only below.
        const QString cells[2] = {QString::fromStdString(StepExportRowLayerText(m_design, row)),
                                  QString::fromStdString(StepExportRowThicknessText(row, m_settings, m_steps))};
        for (int c = 0; c < 2; ++c) {
            auto* cell = new QTableWidgetItem(cells[c]);
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            m_list->setItem(i, c + 1, cell);
        }
    }
}

void CSteppedStencilExportWindow::RefreshNames()
{
    // The order matters: the typed names go to the settings, the file names are made again from
    // the settings, and the rows then show the result. designPath must have been set by then, as
    // the runner does before exec.
    TakeNaming();
    RefreshStepExportFileNames(m_settings, m_steps, m_design, designPath);
    RebuildRows();
}

void CSteppedStencilExportWindow::ResetToDefaults()
{
    // The defaults are loaded straight into the caller's settings, and ShowNaming then replaces
    // the texts in the naming edits, including those typed but not yet taken.
    LoadStepExportDefaults(m_settings);
    ShowNaming();
}

void CSteppedStencilExportWindow::SaveAsDefaults()
{
    // Taken first, so that what is saved is what the controls show. If saving fails the user is
    // warned, and the names still hold for this export.
    TakeNaming();
    if (!SaveStepExportDefaults(m_settings))
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "The naming defaults could not be saved.");
}

void CSteppedStencilExportWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt calls this each time the dialog is shown. The flag limits the set-up to the first time,
    // so a later show keeps columns the user has dragged.
    if (m_columnsSet)
        return;
    // Once shown the list's width is known: the stored widths, else 49, 25 and 20 per cent of it.
    m_columnsSet = true;
    setMinimumSize(size());
    // The defaults are filled in first and then passed to the parser, so there are usable widths
    // even when nothing has been stored.
    StepExportColumnWidths widths = DefaultStepExportColumns(m_list->viewport()->width());
    ParseStepExportColumns(AppSettings().GetString(kStepExportColumnsSection, kStepExportColumnsKey), widths);
    for (int c = 0; c < 3; ++c)
        m_list->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

void CSteppedStencilExportWindow::ToggleAll()
{
    {
        // Each changed tick would otherwise call RowEdited. The inner braces end the blocking as
        // soon as the rows are done.
        const QSignalBlocker quiet(m_list);
        for (int i = 0; i < m_list->rowCount(); ++i)
            m_list->item(i, 0)->setCheckState(m_untickNext ? Qt::Unchecked : Qt::Checked);
    }
    // The flag, and not the ticks in the list, decides what the next click does. Rows ticked or
    // unticked by hand do not change it, and the button's text is set from it so that the two
    // agree.
    m_untickNext = !m_untickNext;
    m_selectAll->setText(m_untickNext ? QStringLiteral("Unselect All") : QStringLiteral("Select All"));
}

void CSteppedStencilExportWindow::RowEdited(QTableWidgetItem* item)
{
    // Columns 1 and 2 hold no name, so a change there is not a rename.
    if (item->column() != 0)
        return;
    const int index = item->row();
    // The table row is the index into m_rows, and it is checked before use in case the two do not
    // have the same length.
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return;
    const StepExportRow& row = m_rows[static_cast<std::size_t>(index)];
    const std::string typed = item->text().toStdString();
    // The signal does not say what changed. If the text still equals the row's present name, the
    // change was to something else, such as the check mark, and storing it would turn a derived
    // name into a typed one.
    if (typed == StepExportRowName(row, m_settings, m_steps))
        return;  // a tick, not a rename
    SetStepExportRowName(row, typed, m_settings, m_steps);
    // The row shows the name kept: the bare name, or the old one when nothing usable was typed.
    const QSignalBlocker quiet(m_list);
    // Setting the text raises itemChanged again; the blocker above keeps this from calling the
    // handler a second time.
    item->setText(QString::fromStdString(StepExportRowName(row, m_settings, m_steps)));
}

void CSteppedStencilExportWindow::EditDataFormat()
{
    CGerberExportFormatModel format(EnvFormats().Output(kFormatKindGerber), "All Selected");
    // The model refuses what it cannot take with its own message and keeps the format as it was.
    if (!showFormat || !showFormat(format) || !format.Ok())
        return;
    // The summary is made from the environment's output format, read again, and not from the local
    // model, so the label shows what is in force.
    m_summary->setText(QString::fromStdString(FormatSummary(EnvFormats().Output(kFormatKindGerber))));
}

void CSteppedStencilExportWindow::accept()
{
    // Surrounding blanks are dropped, so a folder of spaces counts as empty. With the error code
    // passed in, a path that cannot be examined gives false instead of throwing, and the dialog
    // stays open with the warning.
    const std::string folder = m_folder->text().trimmed().toStdString();
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "The folder for the stencil files does not exist.");
        return;
    }
    TakeNaming();
    // The ticks are read back from the table here, the one place that does so. The loop is bounded
    // by both counts so that no index runs past either.
    for (int i = 0; i < m_list->rowCount() && i < static_cast<int>(m_rows.size()); ++i)
        m_rows[static_cast<std::size_t>(i)].ticked = m_list->item(i, 0)->checkState() == Qt::Checked;
    // The naming and the ticks must both be in place by now, because this call is given the
    // settings, the steps and the rows together.
    ApplyStepExportRows(m_design, m_settings, m_steps, m_rows);
    m_folderOut = folder;
    // geometry() leaves out the window frame and setGeometry in the constructor does too, so the
    // stored place comes back without shifting by the title bar.
    const QRect place = geometry();
    char text[64];
    // Four ints need at most 11 characters each with the sign; with three spaces and the end mark
    // that is 48, which fits the 64 of the buffer.
    std::snprintf(text, sizeof text, "%d %d %d %d", place.left(), place.top(), place.width(), place.height());
    AppSettings().PutString("Settings", kStepExportPlaceKey, text);
    const StepExportColumnWidths widths = {m_list->columnWidth(0), m_list->columnWidth(1), m_list->columnWidth(2)};
    AppSettings().PutString(kStepExportColumnsSection, kStepExportColumnsKey, FormatStepExportColumns(widths));
    // Called last, as it closes the dialog. The place and the column widths are therefore stored
    // on OK only, and Cancel keeps the earlier ones.
    QDialog::accept();
}

bool RunSteppedStencilExportWindow(CStepExportSettings& settings, std::vector<CST_Data>& steps, std::string& folder)
{
    // The window takes the design as a reference, so a missing one must be turned away here; the
    // caller then gets false, the same answer as for Cancel.
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    CSteppedStencilExportWindow window(*design, settings, steps, folder, nullptr);
    // The path is not a constructor argument. It has to be set before exec, since Refresh
    // Filenames uses it while the dialog runs.
    window.designPath = GetDesignPath();
    return window.exec() == QDialog::Accepted;
}
