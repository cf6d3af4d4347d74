/*
 * Builds the pages of the configuration sheet and the grid dialog as Qt widgets and carries values
 * between them and their models. Some pages keep edits in their widgets until Store() copies them
 * at OK; the hot key, macro and user menu pages write to their models as the user acts and then
 * rebuild their lists from them. List rebuilds raise the same signals as user edits, so each such
 * page holds m_filling true meanwhile. The sheet window tracks the tab being left, lets the
 * Display page refuse a change, and on OK stores first, checks next and accepts last. The two
 * functions at the end run the dialogs modally.
 */
#include "app/ConfigurationWindow.h"
#include "app/NcSettingsPageView.h"
#include "app/CrossProbeWindows.h"
#include "app/PartSettingsPageView.h"
#include "appsvc/PartSettingsPage.h"
#include "app/StencilSettingsPageView.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "appsvc/ConfigurationPages.h"
#include "appsvc/Env.h"
#include "appsvc/HelpLinks.h"
#include "app/ApConvPageView.h"
#include "appsvc/HotKeysPage.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "platform/UiPort.h"
#include "shell/ConfigurationSheet.h"
#include "view/DisplayPage.h"
#include "view/ui/DisplayPageView.h"

namespace {

// Indexed by unit number: the same index becomes the radio button's id and the argument of
// SelectUnit(), so the order here must follow the unit numbering.
constexpr const char* kUnitButtons[kUnitCount] = {"Inches", "Mils", "Centimeters", "Millimeters", "Microns"};

// Each byte becomes one character. The length is passed along, so a zero byte inside the text does
// not end it.
QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<int>(text.size())); }

}  // namespace

// --- General

CGeneralPage::CGeneralPage(CGeneralPageModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("The Import Gerber Wizard should ignore files with these extensions"), this));
    m_ignoreExt = new QLineEdit(Latin1(model.ignoreExt), this);
    // The limit applies to the text already set as well: a longer stored value is cut here, and
    // Store() then writes the cut text back.
    m_ignoreExt->setMaxLength(static_cast<int>(CGeneralPageModel::kIgnoreExtMax));
    layout->addWidget(m_ignoreExt);
    m_warnings = new QCheckBox(QStringLiteral("Suppress import warning messages"), this);
    m_warnings->setChecked(model.suppressImportWarnings);
    layout->addWidget(m_warnings);
    m_convertCustoms =
        new QCheckBox(QStringLiteral("Convert custom apertures to intrinsic apertures during import/open"), this);
    m_convertCustoms->setChecked(model.convertCustoms);
    layout->addWidget(m_convertCustoms);
    auto* form = new QFormLayout;
    // Adds one labelled row and returns its edit. The numeric settings are edited as plain text
    // without a validator, so a bad number can be typed; it is judged at OK through the model's
    // Refusal().
    const auto field = [&](const char* label, const std::string& text) {
        auto* edit = new QLineEdit(Latin1(text), this);
        form->addRow(QString::fromLatin1(label), edit);
        return edit;
    };
    m_borderText = field("Print Border Text:", model.borderText);
    m_textEditor = field("Text Editor:", model.textEditor);
    m_textEditor->setMaxLength(static_cast<int>(CGeneralPageModel::kTextEditorMax));
    m_maxLayers = field("Max Layers:", model.maxLayers);
    m_chordAngle = field("Chord Angle:", model.chordAngle);
    m_lineSnapAngle = field("Line Snap Angle:", model.lineSnapAngle);
    m_fileMruSize = field("File MRU Size:", model.fileMruSize);
    m_flags = field("Flags:", model.flags);
    layout->addLayout(form);
    m_undo = new QCheckBox(QStringLiteral("Enable Undo/Redo"), this);
    m_undo->setChecked(model.undo);
    layout->addWidget(m_undo);
    m_locking = new QCheckBox(QStringLiteral("Enable File Locking"), this);
    m_locking->setChecked(model.fileLocking);
    layout->addWidget(m_locking);
    layout->addStretch();
}

// Copies without checking anything. The sheet's Ok() calls this before it asks the model for a
// refusal, so the model can hold refused values while the sheet stays open.
void CGeneralPage::Store()
{
    const auto text = [](const QLineEdit* edit) { return edit->text().toStdString(); };
    m_model.ignoreExt = text(m_ignoreExt);
    m_model.suppressImportWarnings = m_warnings->isChecked();
    m_model.convertCustoms = m_convertCustoms->isChecked();
    m_model.borderText = text(m_borderText);
    m_model.textEditor = text(m_textEditor);
    m_model.maxLayers = text(m_maxLayers);
    m_model.chordAngle = text(m_chordAngle);
    m_model.lineSnapAngle = text(m_lineSnapAngle);
    m_model.fileMruSize = text(m_fileMruSize);
    m_model.flags = text(m_flags);
    m_model.undo = m_undo->isChecked();
    m_model.fileLocking = m_locking->isChecked();
}

// --- Units and Precision

CUnitsPage::CUnitsPage(CUnitsPageModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* layout = new QHBoxLayout(this);
    auto* unitsBox = new QGroupBox(QStringLiteral("Units"), this);
    auto* unitsLayout = new QVBoxLayout(unitsBox);
    m_units = new QButtonGroup(this);
    for (int unit = 0; unit < kUnitCount; ++unit) {
        auto* button = new QRadioButton(QString::fromLatin1(kUnitButtons[unit]), unitsBox);
        // The id is the unit number, which lets idClicked hand its argument straight to
        // SelectUnit().
        m_units->addButton(button, unit);
        unitsLayout->addWidget(button);
    }
    m_noTrailZeros = new QCheckBox(QStringLiteral("Don't display trailing zeros"), unitsBox);
    unitsLayout->addWidget(m_noTrailZeros);
    layout->addWidget(unitsBox);

    auto* precision = new QVBoxLayout;
    m_list = new QListWidget(this);
    precision->addWidget(new QLabel(QStringLiteral("Precision"), this));
    precision->addWidget(m_list);
    precision->addWidget(new QLabel(QStringLiteral("* Database resolution"), this));
    layout->addLayout(precision);

    // Unit() must lie in 0 to kUnitCount - 1, since button() returns null for an unknown id.
    // Checking a button from code does not emit idClicked, so this selects nothing in the model.
    m_units->button(m_model.Unit())->setChecked(true);
    m_noTrailZeros->setChecked(m_model.noTrailZeros);
    Fill();
    // The precision rows depend on the unit, so the model switches first and the list is rebuilt
    // from it afterwards.
    connect(m_units, &QButtonGroup::idClicked, this, [this](int unit) {
        m_model.SelectUnit(unit);
        Fill();
    });
    // A click on the check box or on the label chooses the row.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Choose(m_list->row(item)); });
    // A click on the box changes the item's check state and also counts as a click on the item, so
    // Choose() can run twice for one row. Changes made by Fill() or Choose() themselves are
    // skipped.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            Choose(m_list->row(item));
    });
}

// Rebuilds the rows from the model. Setting a check state raises itemChanged; without m_filling,
// building the list would itself choose rows.
void CUnitsPage::Fill()
{
    m_filling = true;
    m_list->clear();
    const std::vector<std::string> rows = m_model.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Giving the list as parent appends the item, so its row number equals the index in
        // Rows(), which is what Choose() passes back to the model.
        auto* item = new QListWidgetItem(Latin1(rows[i]), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // With a chosen position of 2 the third row is ticked and the others are clear; a position
        // outside the list leaves every row clear.
        item->setCheckState(static_cast<int>(i) == m_model.ChosenPosition() ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

// Makes the check boxes act like radio buttons. The model decides first, and if it turns the row
// down the ticks are left as they are. With four rows and row 2 chosen, rows 0, 1 and 3 are
// cleared and row 2 is ticked.
void CUnitsPage::Choose(int row)
{
    if (!m_model.ChoosePosition(row))
        return;
    // Each setCheckState() that changes an item raises itemChanged, which would call Choose()
    // again for the rows being cleared.
    m_filling = true;
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(i == row ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

// The unit and the precision are already in the model by now, so the check box is all that is left
// to copy.
void CUnitsPage::Store() { m_model.noTrailZeros = m_noTrailZeros->isChecked(); }

// --- Hot Keys

CHotKeysPage::CHotKeysPage(CHotKeysPageModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    m_popup = new QCheckBox(QString::fromLatin1(CHotKeysPageModel::kPopupMenu), this);
    m_popup->setChecked(model.popupMenu);
    layout->addWidget(m_popup);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("Hot Key")});
    m_list->setRootIsDecorated(false);
    // With this policy the actions added to the list further down form its right-click menu.
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    // Has no caption yet: Fill() sets it from ToggleAllText(), as it changes with the state of the
    // rows.
    m_toggle = new QPushButton(this);
    m_up = new QPushButton(QStringLiteral("Move Up "), this);
    m_down = new QPushButton(QStringLiteral("Move Down"), this);
    buttons->addWidget(m_toggle);
    buttons->addWidget(m_up);
    buttons->addWidget(m_down);
    layout->addLayout(buttons);
    auto* scheme = new QHBoxLayout;
    scheme->addWidget(new QLabel(QStringLiteral("Hot Key Emulation:"), this));
    m_schemes = new QComboBox(this);
    for (const std::string& name : CHotKeysPageModel::SchemeNames())
        m_schemes->addItem(Latin1(name));
    // Schemes count from 1 and combo box entries from 0: scheme 1 is entry 0. The handler below
    // adds the 1 back.
    m_schemes->setCurrentIndex(model.Scheme() - 1);
    scheme->addWidget(m_schemes);
    layout->addLayout(scheme);
    auto* menuUp = new QAction(QStringLiteral("Move Up"), m_list);
    auto* menuDown = new QAction(QStringLiteral("Move Down"), m_list);
    m_list->addAction(menuUp);
    m_list->addAction(menuDown);

    Fill(-1);
    Enable();
    // Writes the model before the other two calls, as both read popupMenu from it: Enable() for
    // the buttons and actions, Fill() for the grey rows. The current row is handed over because
    // the rebuild loses it; without a current row it is -1.
    connect(m_popup, &QCheckBox::toggled, this, [this](bool on) {
        m_model.popupMenu = on;
        Enable();
        Fill(m_list->currentIndex().row());
    });
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        m_model.ToggleAll();
        Fill(m_list->currentIndex().row());
    });
    connect(m_up, &QPushButton::clicked, this, [this] { Move(true); });
    connect(m_down, &QPushButton::clicked, this, [this] { Move(false); });
    connect(menuUp, &QAction::triggered, this, [this] { Move(true); });
    connect(menuDown, &QAction::triggered, this, [this] { Move(false); });
    // The check box sits in column 0, so changes in the key column are ignored, as are those made
    // by Fill().
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_filling || column != 0)
            return;
        const int row = m_list->indexOfTopLevelItem(item);
        m_model.ToggleRow(static_cast<size_t>(row));
        Fill(row);
    });
    // The activated signal comes from a choice by the user and not from setCurrentIndex(), so
    // setting the initial entry cannot reset the keys. The rows are rebuilt with none selected.
    connect(m_schemes, &QComboBox::activated, this, [this](int index) {
        m_model.ChooseScheme(index + 1);
        Fill(-1);
    });
}

// Rebuilds every row from the model, then restores the selection by row number, since the old
// items are gone after clear().
void CHotKeysPage::Fill(int select)
{
    m_filling = true;
    m_list->clear();
    const QBrush grey(QColor(100, 100, 100));
    for (const CHotKeysPageModel::Row& row : m_model.Rows()) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, Latin1(row.command));
        // A row without a menu command shows its name only.
        if (row.offered)
            item->setText(1, Latin1(row.key));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
        // Grey is a matter of colour alone: the flags above stay the same, so a grey row can still
        // be selected and ticked. With the popup menu off, all rows turn grey.
        if (!row.offered || !m_model.popupMenu) {
            item->setForeground(0, grey);
            item->setForeground(1, grey);
        }
    }
    // A value of -1, or a row beyond the end of the new list, sets no current item.
    if (select >= 0 && select < m_list->topLevelItemCount())
        m_list->setCurrentItem(m_list->topLevelItem(select));
    m_toggle->setText(Latin1(m_model.ToggleAllText()));
    m_filling = false;
}

// Moves the current row in the model and redraws. Without a current item the index is -1, the
// model is not asked, and the user hears the same beep as for a move the model refuses.
void CHotKeysPage::Move(bool up)
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    const bool moved =
        row >= 0 && (up ? m_model.MoveUp(static_cast<size_t>(row)) : m_model.MoveDown(static_cast<size_t>(row)));
    if (!moved) {
        QApplication::beep();
        return;
    }
    // The selection follows the moved command: from row 3 up it lands on row 2, so repeated clicks
    // carry the same command on.
    Fill(up ? row - 1 : row + 1);
}

void CHotKeysPage::Enable()
{
    m_toggle->setEnabled(m_model.popupMenu);
    m_up->setEnabled(m_model.popupMenu);
    m_down->setEnabled(m_model.popupMenu);
    // Both menu actions belong to the list, so the context menu is enabled and disabled along with
    // the buttons. The list and the scheme box remain usable.
    for (QAction* action : m_list->actions())
        action->setEnabled(m_model.popupMenu);
}

// --- Macro Files

CMacroFilesPage::CMacroFilesPage(CMacroFilesPageModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName("macroFileList");
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Source Folder:"), this));
    m_folder = new QLineEdit(QString::fromStdString(model.Folder()), this);
    m_folder->setMaxLength(static_cast<int>(CMacroFilesPageModel::kFolderMax));
    row->addWidget(m_folder, 1);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    row->addWidget(browse);
    layout->addLayout(row);
    Fill();
    // The row number serves as the index into the model's Rows(), so the list must show them in
    // the same order and without gaps.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            m_model.SetChecked(static_cast<size_t>(m_list->row(item)), item->checkState() == Qt::Checked);
    });
    // Every keystroke takes effect: the list follows the folder typed.
    connect(m_folder, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model.SetFolder(text.toStdString());
        Fill();
    });
    // A chosen folder goes in through setText(), whose textChanged runs the handler above; that
    // updates the model and the rows. If the dialog returns no folder, everything stays as it was.
    connect(browse, &QPushButton::clicked, this, [this] {
        if (const auto folder = RunFileDialog("Select Macro Folder", m_model.Folder(), "", "", "",
                                              kFileDialogOpen | kFileDialogAcceptFolder))
            m_folder->setText(QString::fromStdString(*folder));
    });
}

// Runs after each change of the folder, so m_filling matters here: otherwise setting the ticks
// would call SetChecked() in the middle of the rebuild.
void CMacroFilesPage::Fill()
{
    m_filling = true;
    m_list->clear();
    for (size_t i = 0; i < m_model.Rows().size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(m_model.RowText(i)), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_model.Rows()[i].ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

void CMacroFilesPage::Activate()
{
    // The message is optional: with none waiting, turning to the page shows nothing.
    if (const auto message = m_model.TakeActivationMessage())
        ReportError(*message, -2);
}

// --- User Menu

CUserMenuPage::CUserMenuPage(CUserMenuPageModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Menu Label"), QStringLiteral("Command/Macro")});
    layout->addWidget(m_list);
    auto* form = new QFormLayout;
    m_label = new QLineEdit(this);
    m_label->setMaxLength(static_cast<int>(CUserMenuPageModel::kLabelMax));
    form->addRow(QStringLiteral("Label"), m_label);
    m_commands = new QComboBox(this);
    for (const std::string& c : model.Choices())
        m_commands->addItem(QString::fromStdString(c));
    // Starts with no command chosen. An Add before any choice therefore passes -1 to the model as
    // the choice.
    m_commands->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Command"), m_commands);
    layout->addLayout(form);
    auto* row = new QHBoxLayout;
    // Creates a button, names it so that Button() can find it, and connects its action. The row
    // layout only collects the buttons here and joins the page's layout once all four exist.
    auto button = [this, row](const char* name, const char* text, auto action) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(name);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, action);
    };
    // Brings the two entry fields into the model. Only Add needs them; Remove and the moves work
    // on the row the model holds as selected.
    auto read = [this] {
        m_model.label = m_label->text().toStdString();
        m_model.choice = m_commands->currentIndex();
    };
    // Add() returns a text when it refuses. The list and the fields then stay untouched, so the
    // user can correct the entry; on success the list is rebuilt.
    button("add", "&Add", [this, read] {
        read();
        if (const auto refusal = m_model.Add())
            ShowMessage(MsgOk | MsgIconInformation, "Warning:", *refusal);
        else
            Fill();
    });
    // The list is redrawn even when nothing was removed, which puts the model's selection back on
    // show. The two move buttons work the same way.
    button("remove", "&Remove", [this] {
        if (!m_model.Remove())
            QApplication::beep();
        Fill();
    });
    button("up", "Move Up", [this] {
        if (!m_model.MoveUp())
            QApplication::beep();
        Fill();
    });
    button("down", "Move Down", [this] {
        if (!m_model.MoveDown())
            QApplication::beep();
        Fill();
    });
    layout->addLayout(row);
    // The click sets the model's selection first, because ShowSelection() reads the label and the
    // choice back from the model. Setting the current item from code does not emit itemClicked, so
    // there is no loop.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        m_model.Select(m_list->indexOfTopLevelItem(item));
        ShowSelection();
    });
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_filling || column != 0)
            return;
        m_model.Rename(m_list->indexOfTopLevelItem(item), item->text(0).toStdString());
        Fill();
    });
    Fill();
}

QPushButton& CUserMenuPage::Button(const char* name) const { return *findChild<QPushButton*>(name); }

// Rebuilds the rows and then shows the selection. Setting an item's flags raises itemChanged,
// which would arrive at the model as a rename if m_filling were not set.
void CUserMenuPage::Fill()
{
    m_filling = true;
    m_list->clear();
    for (const UserMenuEntry& e : m_model.Rows()) {
        auto* item = new QTreeWidgetItem(m_list, {QString::fromStdString(e.name), QString::fromStdString(e.command)});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_filling = false;
    ShowSelection();
}

void CUserMenuPage::ShowSelection()
{
    // topLevelItem() gives null for an index outside the list, such as -1. The label and command
    // fields then keep what they show.
    if (QTreeWidgetItem* item = m_list->topLevelItem(m_model.Selected())) {
        m_list->setCurrentItem(item);
        m_list->scrollToItem(item);
        m_label->setText(QString::fromStdString(m_model.label));
        m_commands->setCurrentIndex(m_model.choice);
    }
}

// --- The sheet

CConfigurationWindow::CConfigurationWindow(CConfigurationSheet& sheet, QWidget* parent)
    : QDialog(parent), m_sheet(sheet)
{
    setWindowTitle(QStringLiteral("Configuration"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_generalPage = new CGeneralPage(sheet.general, m_tabs);
    // Each page carries its sheet number as a property. Tab lookups, visits and help go by this
    // number and not by the tab's position, so a new page needs the property too, while the order
    // of the tabs is free.
    m_generalPage->setProperty("sheetPage", CConfigurationSheet::kGeneralPage);
    m_tabs->addTab(m_generalPage, QStringLiteral("General"));
    m_displayPage = new CDisplayPageView(sheet.display, m_tabs);
    m_displayPage->setProperty("sheetPage", CConfigurationSheet::kDisplayPage);
    m_tabs->addTab(m_displayPage, QStringLiteral("Display"));
    m_apConvPage = new CApConvPageView(sheet.apConv, m_tabs);
    m_apConvPage->setProperty("sheetPage", CConfigurationSheet::kApConvPage);
    m_tabs->addTab(m_apConvPage, QString::fromLatin1(CCfgApConvPage::kCaption));
    m_userMenuPage = new CUserMenuPage(sheet.userMenu, m_tabs);
    m_userMenuPage->setProperty("sheetPage", CConfigurationSheet::kUserMenuPage);
    m_tabs->addTab(m_userMenuPage, QString::fromLatin1(CUserMenuPageModel::kCaption));
    m_macroFilesPage = new CMacroFilesPage(sheet.macroFiles, m_tabs);
    m_macroFilesPage->setProperty("sheetPage", CConfigurationSheet::kMacroFilesPage);
    m_tabs->addTab(m_macroFilesPage, QString::fromLatin1(CMacroFilesPageModel::kCaption));
    m_unitsPage = new CUnitsPage(sheet.units, m_tabs);
    m_unitsPage->setProperty("sheetPage", CConfigurationSheet::kUnitsPage);
    m_tabs->addTab(m_unitsPage, QStringLiteral("Units and Precision"));
    m_hotKeysPage = new CHotKeysPage(sheet.hotKeys, m_tabs);
    m_hotKeysPage->setProperty("sheetPage", CConfigurationSheet::kHotKeysPage);
    m_tabs->addTab(m_hotKeysPage, QString::fromLatin1(CHotKeysPageModel::kCaption));
    m_ncPage = new CNcSettingsPageView(sheet.nc, m_tabs);
    m_ncPage->setProperty("sheetPage", CConfigurationSheet::kNcSettingsPage);
    m_tabs->addTab(m_ncPage, QStringLiteral("NC (Drill/Mill)"));
    m_partsPage = new CPartSettingsPageView(sheet.parts, m_tabs);
    m_partsPage->setProperty("sheetPage", CConfigurationSheet::kPartSettingsPage);
    m_tabs->addTab(m_partsPage, QString::fromLatin1(CPartSettingsPageModel::kCaption));
    m_stencilsPage = new CStencilSettingsPageView(sheet.stencils, m_tabs);
    m_stencilsPage->setProperty("sheetPage", CConfigurationSheet::kStencilsPage);
    m_tabs->addTab(m_stencilsPage, QString::fromLatin1(CCfgStencilSettingsPage::kCaption));
    m_crossProbePage = new CCrossProbePageView(sheet.crossProbe, m_tabs);
    m_crossProbePage->setProperty("sheetPage", CConfigurationSheet::kCrossProbePage);
    m_tabs->addTab(m_crossProbePage, QString::fromLatin1(CCfgCrossProbePage::kCaption));
    layout->addWidget(m_tabs);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(buttons);
    // Opens on the page the sheet names. If no tab carries that number, the first tab stays
    // current.
    for (int i = 0; i < m_tabs->count(); ++i)
        if (m_tabs->widget(i)->property("sheetPage").toInt() == sheet.page)
            m_tabs->setCurrentIndex(i);
    // Must be set before TabChanged() is connected, as that method relies on it to know which page
    // is being left.
    m_shownTab = m_tabs->currentIndex();
    // The signal is not connected yet, so the opening page has to be activated by hand.
    if (m_tabs->currentWidget() == m_apConvPage)
        m_apConvPage->Activate();
    // Put off until the event loop runs, so a message is not raised from inside the constructor.
    // With the page as context, the call is dropped if the page is destroyed first.
    if (m_tabs->currentWidget() == m_macroFilesPage)
        QTimer::singleShot(0, m_macroFilesPage, [page = m_macroFilesPage] { page->Activate(); });
    connect(m_tabs, &QTabWidget::currentChanged, this, &CConfigurationWindow::TabChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &CConfigurationWindow::Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CConfigurationWindow::Help);
}

// Qt reports the change after the new tab is shown, so a refusal has to turn back. Say Display is
// tab 1 and the user clicks tab 0: if KillActive() returns false, tab 1 is set again, the nested
// call returns at once because of m_turningBack, and m_shownTab is still 1.
void CConfigurationWindow::TabChanged(int index)
{
    if (m_turningBack)
        return;
    if (m_tabs->widget(m_shownTab) == m_displayPage && !m_displayPage->KillActive()) {
        m_turningBack = true;
        m_tabs->setCurrentIndex(m_shownTab);
        m_turningBack = false;
        return;
    }
    // Reached only when the page was allowed to change, so a turn that is taken back is not
    // counted as a visit. Ok() uses the visits to decide which pages to check.
    m_shownTab = index;
    if (QWidget* shown = m_tabs->widget(index))
        m_sheet.Visit(shown->property("sheetPage").toInt());
    if (m_tabs->widget(index) == m_apConvPage)
        m_apConvPage->Activate();
    if (m_tabs->widget(index) == m_macroFilesPage)
        m_macroFilesPage->Activate();
}

void CConfigurationWindow::Ok()
{
    // A folder typed and not yet left counts as ended.
    if (m_sheet.Visited(CConfigurationSheet::kApConvPage))
        m_apConvPage->FolderEditEnded();
    // These pages hold edits in their widgets, so they are stored before any check below reads the
    // models. The hot key, macro and user menu pages are absent because their models are already
    // up to date.
    m_generalPage->Store();
    m_unitsPage->Store();
    m_ncPage->Store();
    m_partsPage->Store();
    m_stencilsPage->Store();
    m_crossProbePage->Store();
    // The page shown is left as at a change of page; then the Display page checks its fields.
    if (m_tabs->currentWidget() == m_displayPage && !m_displayPage->KillActive())
        return;
    // An unvisited Display page is neither read nor checked. The check can fail while another tab
    // is showing, so the page is brought forward before returning.
    if (m_sheet.Visited(CConfigurationSheet::kDisplayPage)) {
        m_displayPage->Read();
        if (!m_sheet.display.Validate()) {
            m_tabs->setCurrentWidget(m_displayPage);
            return;
        }
    }
    // A refused field keeps the sheet open on its page.
    const auto refusal = m_sheet.Visited(CConfigurationSheet::kGeneralPage) ? m_sheet.general.Refusal() : std::nullopt;
    // Store() has filled the general model in any case, but its refusal is asked for only if the
    // page was visited.
    if (refusal) {
        m_tabs->setCurrentWidget(m_generalPage);
        ShowMessage(MsgOk | MsgIconWarning, "Pradelix", *refusal);
        return;
    }
    // The page showing at OK goes into the sheet, where the constructor looks for the tab to open
    // on.
    if (QWidget* page = m_tabs->currentWidget())
        m_sheet.page = page->property("sheetPage").toInt();
    accept();
}

// The context number only tells whether the page has help: zero does nothing, any other value
// opens the manual, which is not given the number.
void CConfigurationWindow::Help()
{
    QWidget* page = m_tabs->currentWidget();
    if (page && ConfigurationHelpContext(page->property("sheetPage").toInt()) != 0)
        OpenManual();
}

// --- Grid

CGridWindow::CGridWindow(CGridModel& model, bool metric, QWidget* parent)
    : QDialog(parent), m_model(model), m_metric(metric)
{
    setWindowTitle(QStringLiteral("Grid"));
    const GridPresets presets = GridDialogPresets(metric);
    auto* layout = new QVBoxLayout(this);
    m_display = new QCheckBox(QStringLiteral("&Display"), this);
    m_snap = new QCheckBox(QStringLiteral("&Snap"), this);
    layout->addWidget(m_display);
    layout->addWidget(m_snap);
    auto* sizes = new QGroupBox(QStringLiteral("Size"), this);
    auto* grid = new QGridLayout(sizes);
    m_presets = new QButtonGroup(this);
    auto* user = new QRadioButton(QStringLiteral("User"), sizes);
    m_presets->addButton(user, 0);
    grid->addWidget(user, 0, 0);
    // Fills the grid column by column, three rows high, after "User" at row 0, column 0. Index 0
    // goes to row 1, column 0; index 2 to row 0, column 1; index 4 to row 2, column 1. The ids run
    // from 1 to 5, as 0 is "User".
    for (int i = 0; i < 5; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(presets.values[static_cast<size_t>(i)]), sizes);
        m_presets->addButton(button, i + 1);
        grid->addWidget(button, (i + 1) % 3, (i + 1) / 3);
    }
    m_x = new QLineEdit(sizes);
    m_y = new QLineEdit(sizes);
    grid->addWidget(new QLabel(QStringLiteral("Size X:"), sizes), 3, 0);
    grid->addWidget(m_x, 3, 1);
    grid->addWidget(new QLabel(QString::fromLatin1(presets.label), sizes), 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("Y:"), sizes), 4, 0);
    grid->addWidget(m_y, 4, 1);
    grid->addWidget(new QLabel(QString::fromLatin1(presets.label), sizes), 4, 2);
    layout->addWidget(sizes);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    m_display->setChecked(model.display);
    m_snap->setChecked(model.snap);
    // setText() leaves a field unmodified, so leaving it without typing keeps both the value and
    // the preset button.
    m_x->setText(Latin1(FormatCoord(model.x)));
    m_y->setText(Latin1(FormatCoord(model.y)));
    // SelectedPreset() must return 0 to 5, the ids added above; for any other id button() would be
    // null.
    m_presets->button(model.SelectedPreset(metric))->setChecked(true);

    // A preset fills both sizes with the same text, while "User" leaves them alone. The setText()
    // calls also clear the modified marks, so leaving a field afterwards does not switch the
    // choice to "User".
    connect(m_presets, &QButtonGroup::idClicked, this, [this](int preset) {
        if (preset == 0)
            return;
        const QString text = Latin1(CGridModel::PresetText(preset, m_metric));
        m_x->setText(text);
        m_y->setText(text);
    });
    connect(m_x, &QLineEdit::editingFinished, this, [this] { Leave(m_x); });
    connect(m_y, &QLineEdit::editingFinished, this, [this] { Leave(m_y); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CGridWindow::Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CGridWindow::Leave(QLineEdit* field)
{
    // Only a changed text takes the fallback and makes the size the user's own.
    if (!field->isModified())
        return;
    // Clearing the mark makes a second editingFinished for the same edit, such as Enter followed
    // by loss of focus, stop at the check above.
    field->setModified(false);
    // The text goes to a number and back, so the field shows the size as it was understood, in the
    // standard format.
    field->setText(Latin1(FormatCoord(CGridModel::SizeFromText(field->text().toStdString(), m_metric))));
    m_presets->button(0)->setChecked(true);
}

// The model is first written here, so Cancel leaves it as it was. The sizes are read from the
// fields' text, whichever preset button is checked.
void CGridWindow::Ok()
{
    m_model.display = m_display->isChecked();
    m_model.snap = m_snap->isChecked();
    m_model.x = CGridModel::ReadSize(m_x->text().toStdString(), m_metric);
    m_model.y = CGridModel::ReadSize(m_y->text().toStdString(), m_metric);
    accept();
}

// Returns true only for OK. Some pages write to their models at once, so after false the sheet's
// models may still have changed.
bool CQtWindowDialogs::ShowConfiguration(CConfigurationSheet& sheet)
{
    CConfigurationWindow window(sheet, m_parent);
    return window.exec() == QDialog::Accepted;
}

// The metric setting is read once, when the dialog opens, and holds until it closes.
bool CQtWindowDialogs::ShowGrid(CGridModel& dialog)
{
    CGridWindow window(dialog, GetDesignEnv().ViewMetric != 0, m_parent);
    return window.exec() == QDialog::Accepted;
}
