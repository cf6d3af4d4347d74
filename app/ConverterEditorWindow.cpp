/*
 * The window edits a converter over a model that interprets the sample: the model supplies titles,
 * row slices, colours and matched rows, and the window shows them in two tables. Edits go the
 * other way: SyncOrder and Take copy the column layout and the settings controls into the model,
 * the model recomputes, and ShowAll refills the tables. m_filling is raised while the sample table
 * is refilled, so that the signals this causes do not return as user edits. The two functions at
 * the end run the same window over different models.
 */
#include "app/ConverterEditorWindow.h"

#include <optional>

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "appsvc/Messages.h"
#include "io/convert/ApConverterEditor.h"
#include "io/convert/ConverterEditorModel.h"
#include "io/nc/ToolConverterEditor.h"
#include "platform/UiPort.h"

namespace {

QString EdQ(const std::string& s) { return QString::fromStdString(s); }

// Red sits in the high byte of the low 24 bits: 0xFF8000 gives 255, 128, 0. The top byte is
// ignored.
QColor ColourOf(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The command chosen in a menu of the model's entries, or nothing.
std::optional<int> RunEditorMenu(QWidget* parent, const std::vector<tagEDITORMENUITEM>& items, const QPoint& at)
{
    if (items.empty())
        return std::nullopt;
    QMenu menu(parent);
    for (const tagEDITORMENUITEM& item : items) {
        QAction* action = menu.addAction(EdQ(item.text));
        // The command travels with the action, so the result does not depend on the entry's place
        // or text.
        action->setData(item.command);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    // Blocks until the menu closes; a menu dismissed without a choice returns null, which becomes
    // nullopt.
    QAction* chosen = menu.exec(at);
    if (!chosen)
        return std::nullopt;
    return chosen->data().toInt();
}

}  // namespace

CConverterEditorWindow::CConverterEditorWindow(CConverterEditorModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    // Comes before any other use of the model, as the caption, tabs and settings below are read
    // from it.
    m_model.Open(kListWidth);
    setWindowTitle(EdQ(m_model.Caption()));
    auto* layout = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QString::fromLatin1(m_model.FileLabel())));
    fileRow->addWidget(new QLabel(EdQ(m_model.SamplePath())), 1);
    layout->addLayout(fileRow);

    m_tabs = new QTabBar;
    for (const std::string& t : m_model.Tabs())
        m_tabs->addTab(EdQ(t));
    m_tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    // Connected after the tabs are added: the first tab added to an empty bar becomes current and
    // emits currentChanged, and ChangeTab would then run before the tables and controls exist.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) { ChangeTab(tab); });
    connect(m_tabs, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { TabMenuAt(p); });
    layout->addWidget(m_tabs);

    // The sample in a fixed-pitch font of about 8 pixels a character, as the model counts.
    m_lines = new QTableWidget;
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    m_lines->setFont(mono);
    m_lines->setShowGrid(true);
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->verticalHeader()->hide();
    m_lines->verticalHeader()->setDefaultSectionSize(QFontMetrics(mono).height() + 4);
    // The slices are the line's characters as they stand: nothing elided or wrapped.
    m_lines->setTextElideMode(Qt::ElideNone);
    m_lines->setWordWrap(false);
    m_lines->horizontalHeader()->setSectionsMovable(true);
    m_lines->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lines->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lines->setMinimumWidth(kListWidth);
    connect(m_lines->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ColumnMenuAt(p); });
    connect(m_lines, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { CellMenuAt(p); });
    // Dragging a header edge emits a stream of signals. The first one schedules a single Changed
    // and the rest are dropped until it has run. The zero timer also lets the header finish its
    // own handling first, since Changed removes and recreates the very columns being dragged.
    auto later = [this] {
        if (m_filling || m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            if (!m_pending)
                return;
            m_pending = false;
            Changed();
        });
    };
    connect(m_lines->horizontalHeader(), &QHeaderView::sectionMoved, this, later);
    connect(m_lines->horizontalHeader(), &QHeaderView::sectionResized, this, later);
    layout->addWidget(m_lines, 1);

    auto* settingsRow = new QHBoxLayout;
    auto* delimiterBox = new QGroupBox(QStringLiteral("Delimiters"));
    auto* dl = new QGridLayout(delimiterBox);
    m_delimiters = new QButtonGroup(this);
    const char* const delimiterTexts[3] = {"Spaces && Tabs", "Commas", "Other"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(delimiterTexts[i]));
        // The button's id is the number kept in the settings, so the order of the texts must match
        // the model's numbering. The units below work the same way.
        m_delimiters->addButton(b, i);
        dl->addWidget(b, i, 0);
    }
    m_other = new QLineEdit;
    m_other->setMaxLength(1);
    dl->addWidget(m_other, 2, 1);
    settingsRow->addWidget(delimiterBox);
    auto* unitsBox = new QGroupBox(QStringLiteral("Units"));
    auto* ul = new QVBoxLayout(unitsBox);
    m_units = new QButtonGroup(this);
    const char* const unitTexts[4] = {"Inches", "Mils", "Millimeters", "Microns"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(unitTexts[i]));
        m_units->addButton(b, i);
        ul->addWidget(b);
    }
    settingsRow->addWidget(unitsBox);
    auto* textGrid = new QGridLayout;
    textGrid->addWidget(new QLabel(QStringLiteral("Initial Lines to Ignore:")), 0, 0);
    m_initial = new QLineEdit;
    m_initial->setValidator(new QIntValidator(0, 1000000, m_initial));
    textGrid->addWidget(m_initial, 0, 1);
    textGrid->addWidget(new QLabel(QStringLiteral("Comment Text:")), 1, 0);
    m_comment = new QLineEdit;
    textGrid->addWidget(m_comment, 1, 1);
    settingsRow->addLayout(textGrid, 1);
    layout->addLayout(settingsRow);

    const tagAPCONVERTERSETTINGS& s = m_model.Settings();
    // A stored number with no button of that id gives null and leaves the group unchecked; Take
    // then reads it as 0.
    if (QAbstractButton* b = m_delimiters->button(s.delimiter))
        b->setChecked(true);
    if (QAbstractButton* b = m_units->button(s.units))
        b->setChecked(true);
    m_other->setText(EdQ(s.otherDelimiter.substr(0, 1)));
    m_initial->setText(QString::number(s.initialLines));
    m_comment->setText(EdQ(s.comment));
    // Both idClicked and textEdited fire for user input and not for setChecked or setText, so
    // loading values from code does not start a refresh.
    connect(m_delimiters, &QButtonGroup::idClicked, this, [this] { Changed(); });
    connect(m_units, &QButtonGroup::idClicked, this, [this] { Changed(); });
    for (QLineEdit* e : {m_other, m_initial, m_comment})
        connect(e, &QLineEdit::textEdited, this, [this] { Changed(); });

    m_matchedLabel = new QLabel;
    layout->addWidget(m_matchedLabel);
    m_matched = new QTableWidget;
    m_matched->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_matched->verticalHeader()->hide();
    m_matched->horizontalHeader()->setSectionsMovable(true);
    const std::vector<std::string> titles = m_model.MatchedTitles();
    m_matched->setColumnCount(static_cast<int>(titles.size()));
    for (int c = 0; c < static_cast<int>(titles.size()); ++c) {
        m_matched->setHorizontalHeaderItem(c, new QTableWidgetItem(EdQ(titles[static_cast<size_t>(c)])));
        // Shares the width evenly in whole pixels: five titles get 128 each, six get 106 with 4
        // pixels left over. With no titles the loop does not run, so nothing divides by zero.
        m_matched->setColumnWidth(c, kListWidth / static_cast<int>(titles.size()));
    }
    layout->addWidget(m_matched, 1);

    auto* buttons = new QDialogButtonBox;
    auto* save = buttons->addButton(QStringLiteral("Save Converter..."), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The tables get their first contents here, once all widgets they need are in place.
    ShowAll();
}

void CConverterEditorWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show sets the minimum, when the layout has given the window its opening size.
    // Without the flag, hiding and showing an enlarged window would raise the minimum to the
    // larger size.
    if (!m_shown) {
        m_shown = true;
        setMinimumSize(size());
    }
}

// Copies the settings controls into the model, without recomputing anything; callers follow it
// with the model call that does.
void CConverterEditorWindow::Take()
{
    tagAPCONVERTERSETTINGS& s = m_model.Settings();
    // checkedId is -1 when no button is checked, which becomes the first choice, 0.
    s.delimiter = std::max(0, m_delimiters->checkedId());
    s.units = std::max(0, m_units->checkedId());
    s.otherDelimiter = m_other->text().left(1).toStdString();
    bool ok = false;
    const int lines = m_initial->text().toInt(&ok);
    // The validator still lets the field be empty while typing; that fails to parse and counts as
    // 0 lines.
    s.initialLines = ok && lines >= 0 ? lines : 0;
    s.comment = m_comment->text().toStdString();
}

// Hands the header's widths and display order to the model. Qt keeps a column's logical index when
// it is dragged and changes just its visual one, so the order has to be read back through the
// header.
void CConverterEditorWindow::SyncOrder()
{
    QHeaderView* header = m_lines->horizontalHeader();
    std::vector<int>& widths = m_model.ColumnWidths();
    const int n = m_lines->columnCount();
    // The table and the model disagree on the columns, so the widths could not be matched by
    // index; the layout is left alone.
    if (static_cast<int>(widths.size()) != n)
        return;
    std::vector<int> visual;
    for (int c = 0; c < n; ++c)
        widths[static_cast<size_t>(c)] = header->sectionSize(c);
    // Lists logical indexes from left to right: with columns 0, 1, 2 and the last dragged to the
    // front, visual is 2, 0, 1.
    for (int v = 0; v < n; ++v)
        visual.push_back(header->logicalIndex(v));
    m_model.SyncColumnOrder(visual);
}

void CConverterEditorWindow::Changed()
{
    if (m_filling)
        return;
    // Layout and settings go in before Refresh, so it works from what the user sees; the tables
    // are refilled from its result.
    SyncOrder();
    Take();
    m_model.Refresh();
    ShowAll();
}

void CConverterEditorWindow::FillColumns()
{
    // Setting column widths emits sectionResized, which would otherwise schedule Changed after
    // each refill and so another refill, without end.
    m_filling = true;
    const std::vector<std::string> titles = m_model.ColumnTitles();
    // Emptied first, so that the header's display order is the natural one again.
    m_lines->setColumnCount(0);
    // Dropping the columns also deleted their cells, so FillRows has to follow, and it relies on
    // this count.
    m_lines->setColumnCount(static_cast<int>(titles.size()));
    const std::vector<int>& widths = m_model.ColumnWidths();
    for (int c = 0; c < static_cast<int>(titles.size()); ++c) {
        m_lines->setHorizontalHeaderItem(c, new QTableWidgetItem(EdQ(titles[static_cast<size_t>(c)])));
        if (c < static_cast<int>(widths.size()))
            m_lines->setColumnWidth(c, widths[static_cast<size_t>(c)]);
    }
    m_filling = false;
}

void CConverterEditorWindow::FillRows()
{
    m_filling = true;
    m_lines->setRowCount(m_model.LineCount());
    for (int r = 0; r < m_model.LineCount(); ++r) {
        const std::vector<std::string> slices = m_model.RowSlices(r);
        const QColor colour = ColourOf(m_model.LineColour(r));
        for (int c = 0; c < m_lines->columnCount(); ++c) {
            // A row with fewer slices than columns gets empty cells for the rest. The table owns
            // the items and deletes the ones they replace.
            auto* item = new QTableWidgetItem(c < static_cast<int>(slices.size()) ? EdQ(slices[static_cast<size_t>(c)]) : QString());
            item->setForeground(colour);
            m_lines->setItem(r, c, item);
        }
    }
    m_filling = false;
}

void CConverterEditorWindow::FillMatched()
{
    const auto rows = m_model.MatchedRows();
    m_matched->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < m_matched->columnCount() && c < static_cast<int>(rows[static_cast<size_t>(r)].size()); ++c)
            m_matched->setItem(r, c, new QTableWidgetItem(EdQ(rows[static_cast<size_t>(r)][static_cast<size_t>(c)])));
    m_matchedLabel->setText(EdQ(m_model.MatchedLabel()));
}

void CConverterEditorWindow::ShowAll()
{
    FillColumns();
    FillRows();
    FillMatched();
}

void CConverterEditorWindow::ChangeTab(int tab)
{
    // The bar reports -1 when no tab is current. The flag covers tab changes made by DeleteFormat,
    // where the model is already up to date.
    if (m_filling || tab < 0)
        return;
    // The edits are handed over while the model is still on the old tab.
    SyncOrder();
    Take();
    m_model.ChangeTab(tab, kListWidth);
    ShowAll();
}

// Takes the column's place as displayed from the left, not Qt's logical index.
void CConverterEditorWindow::RunColumnMenuCommand(int column, int command)
{
    SyncOrder();
    Take();
    m_model.RunColumnCommand(command, column);
    ShowAll();
}

void CConverterEditorWindow::RunCellMenuCommand(int row, int column, int command)
{
    SyncOrder();
    Take();
    m_model.RunCellCommand(row, column, command);
    ShowAll();
}

void CConverterEditorWindow::ColumnMenuAt(const QPoint& pos)
{
    QHeaderView* header = m_lines->horizontalHeader();
    const int logical = header->logicalIndexAt(pos);
    // Found before the refill, which resets the display order. If logical column 2 was dragged to
    // the front, its position is 0, and 0 is what the command gets. A click beyond the last column
    // passes -1 on to the model.
    const int position = logical < 0 ? -1 : header->visualIndex(logical);
    SyncOrder();
    FillColumns();
    FillRows();
    if (const auto command = RunEditorMenu(this, m_model.ColumnMenu(), header->mapToGlobal(pos)))
        RunColumnMenuCommand(position, *command);
}

void CConverterEditorWindow::CellMenuAt(const QPoint& pos)
{
    const int row = m_lines->rowAt(pos.y());
    const int logical = m_lines->columnAt(pos.x());
    if (row < 0 || logical < 0)
        return;
    // The displayed position again, read while the header still has the user's order; the refill
    // below makes logical and displayed order equal.
    const int position = m_lines->horizontalHeader()->visualIndex(logical);
    SyncOrder();
    FillColumns();
    FillRows();
    if (const auto command = RunEditorMenu(this, m_model.CellMenu(row, position), m_lines->viewport()->mapToGlobal(pos)))
        RunCellMenuCommand(row, position, *command);
}

void CConverterEditorWindow::AddFormat()
{
    m_model.AddFormat();
    m_filling = true;
    // The model has already grown, so its last tab text belongs to the new format. The tab is
    // appended at the end to match.
    m_tabs->addTab(EdQ(m_model.Tabs().back()));
    m_filling = false;
}

void CConverterEditorWindow::DeleteFormat(int tab)
{
    const size_t before = m_model.Tabs().size();
    m_model.DeleteFormat(tab);
    // An unchanged count means the model did not delete the format, so the bar stays as it is.
    if (m_model.Tabs().size() == before)
        return;
    m_filling = true;
    // The bar loses its last tab whichever format was deleted, which keeps the counts equal. The
    // first tab is then selected with the flag raised, so ChangeTab does not run, and the sample
    // table is refilled directly.
    m_tabs->removeTab(m_tabs->count() - 1);
    m_tabs->setCurrentIndex(0);
    m_filling = false;
    FillColumns();
    FillRows();
}

void CConverterEditorWindow::TabMenuAt(const QPoint& pos)
{
    const int tab = m_tabs->tabAt(pos);
    QMenu menu(this);
    QAction* add = menu.addAction(QStringLiteral("Add Format"));
    QAction* del = menu.addAction(QStringLiteral("Delete Format"));
    QAction* chosen = menu.exec(m_tabs->mapToGlobal(pos));
    // A click beside the tabs gives tab -1: adding still works there, deleting does nothing. A
    // dismissed menu returns null and matches neither action.
    if (chosen == add)
        AddFormat();
    else if (chosen == del && tab >= 0)
        DeleteFormat(tab);
}

void CConverterEditorWindow::Save()
{
    // SaveTo reads no controls, so the window's state has to reach the model here.
    SyncOrder();
    Take();
    m_model.Refresh();
    const std::optional<std::string> path =
        RunFileDialog("Save ACR File", m_model.SaveFolder(), BuildFileFilter(m_model.FilterName(), "acr"),
                      m_model.ProposedName(), "acr", kFileDialogSave);
    // Cancelling the file dialog returns to the editor with the edits kept.
    if (!path)
        return;
    SaveTo(*path);
}

void CConverterEditorWindow::SaveTo(const std::string& path)
{
    // The model answers with an error text, and an empty one means the file was saved.
    const std::string message = m_model.Save(path);
    if (!message.empty()) {
        ShowMessage(MsgOk | MsgIconError, "Error", message);
        return;
    }
    accept();
}

std::string RunApConverterEditor(QWidget* parent, const std::string& samplePath, const std::string& converterFile,
                                 int* savedIndex)
{
    try {
        // Declared before the window, which holds a reference to it, so the window is destroyed
        // first. The constructor is inside the try so that a format error thrown there ends in the
        // message box.
        CApertureConverterDialog editor(samplePath, converterFile);
        CConverterEditorWindow window(editor, parent);
        if (window.exec() != QDialog::Accepted)
            return {};
        // Written only after a save; on cancel or error the caller's value stays untouched.
        if (savedIndex)
            *savedIndex = editor.savedListIndex;
        return editor.savedFileName;
    } catch (const CConverterFormatError& e) {
        ShowMessage(MsgOk | MsgIconError, "Error", e.what());
        return {};
    }
}

std::string RunToolConverterEditor(QWidget* parent, const std::string& samplePath, const std::string& converterFile,
                                   int* savedIndex)
{
    try {
        CToolConverterEditor editor(samplePath, converterFile);
        CConverterEditorWindow window(editor, parent);
        // The window accepts only after a successful save, so savedPosition and savedFileName are
        // read just in that case.
        if (window.exec() != QDialog::Accepted)
            return {};
        if (savedIndex)
            *savedIndex = editor.savedPosition;
        return editor.savedFileName;
    } catch (const CConverterFormatError& e) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", e.what());
        return {};
    }
}
