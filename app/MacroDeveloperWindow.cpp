/*
 * Implements the macro editor window with its keyword list, watch lists and find dialog, and
 * connects it to the macro recorder and the macro debugger. Recorder, debugger and design
 * environment keep global state that a timer polls through Sync, which brings the title, the
 * buttons, the read-only state and newly recorded text up to date. A run saves the text and loads
 * it from its file; at a pause, PauseAtLine waits in a nested event loop until Run, Step or Stop
 * ends it. A keyword dropped into the text is completed with its syntax or with what its command
 * records. The free functions at the end reach the single window through Instance().
 */
#include "app/MacroDeveloperWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDrag>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QtEndian>

#include "app/AboutDialog.h"
#include "app/ReportPrinter.h"
#include "appsvc/Env.h"
#include "appsvc/GoToDialogs.h"
#include "appsvc/HelpLinks.h"
#include "appsvc/Messages.h"
#include "appsvc/WindowPlacement.h"
#include "macro/KeywordInfo.h"
#include "macro/Keywords.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "shell/AutoDrawnPadsCommand.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// The one open window, or null. The constructor sets it and the destructor clears it, so callers
// ask Instance() anew instead of keeping a pointer.
CMacroDeveloperWindow* g_window = nullptr;

constexpr unsigned kYesNoCancelWarning = 3 | 48;
constexpr unsigned kOkWarning = 48;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
constexpr int kCmdRunMacro = 2030;
constexpr const char* kMacroFilter = "Macro Files(*.mac)|*.mac||";

QString ToQ(const std::string& s) { return QString::fromStdString(s); }

// Keywords whose commands record themselves when their dialog closes.
bool RecordsItself(std::string_view k)
{
    for (const char* s : {"EXPORTDPF", "TESTPOINTPROBESETUP", "TESTPOINTPROBETABLE", "TESTPOINTGENERATION",
                          "TESTPOINTSAVEFIXTURE", "TESTPOINTSFROMEXTNET"})
        if (k == s)
            return true;
    return false;
}

}  // namespace

CMacroDeveloperWindow* CMacroDeveloperWindow::Instance() { return g_window; }

// The window deletes itself after an accepted close and therefore has to be created with new.
// BuildMenus must run before RefreshEnabling, which looks the actions up by name and uses them
// without a null check.
CMacroDeveloperWindow::CMacroDeveloperWindow(QWidget* parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("macroDeveloper");
    m_rows = new QSplitter(Qt::Vertical, this);
    m_top = new QSplitter(Qt::Horizontal, m_rows);
    m_bottom = new QSplitter(Qt::Horizontal, m_rows);
    for (QSplitter* s : {m_rows, m_top, m_bottom})
        s->setChildrenCollapsible(false);

    m_text = new QPlainTextEdit(m_top);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFont("monospace"));
    m_text->setTabStopDistance(4 * QFontMetricsF(m_text->font()).horizontalAdvance(QLatin1Char(' ')));
    m_keywords = new QTreeWidget(m_top);
    m_keywords->setRootIsDecorated(false);
    m_keywords->setHeaderLabels({"Macro Keyword", "Description"});
    m_keywords->setColumnWidth(0, 150);
    m_keywords->setColumnWidth(1, 300);
    for (int i = 0; i < MacroKeywordInfoCount(); ++i) {
        const tagMACKEYWORDINFO& row = MacroKeywordInfoAt(i);
        auto* item = new QTreeWidgetItem(m_keywords, {row.keyword, row.description});
        // Stores the index into the keyword table, which a drag later uses to find the row's
        // entry.
        item->setData(0, Qt::UserRole, i);
    }
    m_keywords->setDragEnabled(false);

    auto watchView = [](QSplitter* parent, const char* first) {
        auto* v = new QTreeWidget(parent);
        v->setRootIsDecorated(false);
        v->setHeaderLabels({first, "Value", "Length"});
        v->setColumnWidth(0, 200);
        v->setColumnWidth(1, 400);
        v->setColumnWidth(2, 100);
        return v;
    };
    m_userWatch = watchView(m_bottom, "User Watch Variable Name");
    m_systemWatch = watchView(m_bottom, "System Watch Variable Name");
    m_userRows = UserWatchRows();
    m_systemRows = SystemWatchRows();
    ShowRows(m_userWatch, m_userRows);
    ShowRows(m_systemWatch, m_systemRows);
    connect(m_userWatch, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // ShowRows changes items too and would otherwise be taken for the user's typing. Text
        // typed into the value or length column is ignored, and the next ShowRows overwrites it.
        if (m_showingRows || column != 0)
            return;
        UserWatchEdited(m_userWatch->indexOfTopLevelItem(item), item->text(0).toStdString());
    });

    setCentralWidget(m_rows);
    m_status = new QLabel(this);
    statusBar()->addPermanentWidget(m_status);
    BuildMenus();

    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableSize() : QSize(1200, 900);
    // Without a primary screen the fallback of 1200 by 900 gives a window of 1000 by 675.
    resize(screen.width() * 5 / 6, screen.height() * 3 / 4);
    // A stored placement counts only if its rectangle has a positive width and height; otherwise
    // the default size stays.
    if (tagPLACEMENT p; ReadWindowPlacement("Settings", "MacroDeveloperPos", p) && p.right > p.left && p.bottom > p.top)
        setGeometry(p.left, p.top, p.right - p.left, p.bottom - p.top);
    // The first row and the first column take two thirds.
    const int w = width(), h = height();
    // The second size is the remainder, so integer division loses no pixel: a height of 675 is
    // split into 445 and 230.
    m_rows->setSizes({h * 66 / 100, h - h * 66 / 100});
    m_top->setSizes({w * 66 / 100, w - w * 66 / 100});
    m_bottom->setSizes({w * 66 / 100, w - w * 66 / 100});

    connect(m_text, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        const QTextCursor c = m_text->textCursor();
        // Block and column numbers start at 0 in Qt, while the status line counts from 1.
        m_status->setText(ToQ(MacroDeveloperStatus(c.blockNumber() + 1, c.positionInBlock() + 1)));
    });
    connect(m_text, &QPlainTextEdit::modificationChanged, this, [this](bool on) { m_model.modified = on; });
    connect(m_keywords, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* item, int) {
        // A drag runs its own event loop, so it is put off until the tree has finished handling
        // the mouse press. The row number is captured rather than the item.
        if (QApplication::mouseButtons() & Qt::LeftButton)
            QTimer::singleShot(0, this, [this, row = item->data(0, Qt::UserRole).toInt()] { DragKeywordRow(row); });
    });
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, &CMacroDeveloperWindow::Sync);
    idle->start(100);

    g_window = this;
    // Text recorded before this window existed counts as shown, so it is not inserted into the new
    // template.
    m_recordedShown = MacroRecorderState().text.size();
    SetText(kMacroOpenTemplate, false);
    QTextCursor c = m_text->textCursor();
    c.movePosition(QTextCursor::Start);
    // Puts the caret on the second line of the template.
    c.movePosition(QTextCursor::Down);
    m_text->setTextCursor(c);
    RefreshTitle();
    RefreshEnabling();
}

CMacroDeveloperWindow::~CMacroDeveloperWindow()
{
    // A nonzero exit code tells PauseAtLine that the wait ended with the window and not through a
    // debug button.
    if (m_pause)
        m_pause->exit(1);
    if (g_window == this) {
        g_window = nullptr;
        // Recording does not outlive the window that displays the recorded text.
        if (MacroRecorderState().recording)
            SetMacroRecording(false);
    }
}

void CMacroDeveloperWindow::BuildMenus()
{
    // The name given here becomes the object name by which Action() finds the entry for the tool
    // bar and for RefreshEnabling. Renaming one means changing those places as well.
    auto add = [this](QMenu* menu, const char* name, const char* text, auto slot, QKeySequence key = QKeySequence()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* file = menuBar()->addMenu("&File");
    add(file, "new", "&New", [this] { New(); });
    add(file, "open", "&Open...", [this] { Open(); });
    add(file, "save", "&Save", [this] { Save(); }, QKeySequence::Save);
    add(file, "saveAs", "Save &As...", [this] { SaveAs(); });
    file->addSeparator();
    add(file, "print", "&Print...", [this] { Print(); }, QKeySequence::Print);
    file->addSeparator();
    add(file, "exit", "E&xit", [this] { close(); });
    QMenu* edit = menuBar()->addMenu("&Edit");
    add(edit, "undo", "&Undo", [this] { m_text->undo(); });
    add(edit, "cut", "Cu&t", [this] { m_text->cut(); }, QKeySequence::Cut);
    add(edit, "copy", "&Copy", [this] { m_text->copy(); }, QKeySequence::Copy);
    add(edit, "paste", "&Paste", [this] { m_text->paste(); }, QKeySequence::Paste);
    add(edit, "find", "&Find...", [this] { ShowFind(false); }, QKeySequence(Qt::CTRL | Qt::Key_F));
    add(edit, "replace", "R&eplace", [this] { ShowFind(true); }, QKeySequence(Qt::CTRL | Qt::Key_H));
    add(edit, "goTo", "&Go To...", [this] {
        const std::optional<std::string> typed = PromptForString(kGoToLine.caption, kGoToLine.label, "1");
        if (typed)
            if (const std::optional<int> line = AcceptGoToNumber(kGoToLine, *typed))
                GoToLine(*line - 1);
        m_text->setFocus();
    });
    QMenu* options = menuBar()->addMenu("&Options");
    QAction* dialogs = add(options, "parameterDialogs", "Parameter &Dialogs", [this](bool on) { SetParameterDialogs(on); });
    dialogs->setCheckable(true);
    dialogs->setChecked(true);
    QMenu* debug = menuBar()->addMenu("&Debug");
    add(debug, "run", "&Run Macro", [this] { Run(); });
    add(debug, "step", "S&tep", [this] { Step(); });
    add(debug, "stop", "&Stop Macro", [this] { Stop(); });
    add(debug, "updateWatch", "&Update Watch", [this] { UpdateWatch(); });
    QMenu* tools = menuBar()->addMenu("&Tools");
    add(tools, "beautify", "&Beautify", [this] { Beautify(); });
    QMenu* help = menuBar()->addMenu("&Help");
    add(help, "helpTopics", "&Help Topics", [] {
        // The manual's macro page, beside its first page.
        std::vector<std::string> places;
        for (const std::string& index : ManualIndexPlaces())
            places.push_back(JoinPath(FolderOf(index), "macros.md"));
        OpenManual(places);
    });
    add(help, "about", "&About", [this] { About(); });

    QToolBar* bar = addToolBar("Macro Developer");
    // An empty string stands for a separator; the other names have to match actions created above.
    for (const char* name : {"new", "open", "save", "", "cut", "copy", "paste", "", "print", "about", "", "run", "stop",
                             "", "updateWatch", "beautify", "", "step"}) {
        if (!*name)
            bar->addSeparator();
        else
            bar->addAction(Action(name));
    }
}

bool CMacroDeveloperWindow::Print(const std::string& pdfPath)
{
    CReportPrinter printer("Macro Developer");
    printer.fontFace = "DejaVu Sans Mono";
    printer.pdfPath = pdfPath;
    const bool printed = printer.PrintText(this, Text(), 4);
    m_text->setFocus();
    return printed;
}

void CMacroDeveloperWindow::About() { ShowAboutBox(kMacroDeveloperName, this); }

namespace {

QTextDocument::FindFlags MacroFindFlags(const tagMACROFIND& find)
{
    QTextDocument::FindFlags flags;
    if (find.matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (find.wholeWord)
        flags |= QTextDocument::FindWholeWords;
    return flags;
}

bool IsMacroFindMatch(const QTextCursor& c, const tagMACROFIND& find)
{
    if (!c.hasSelection())
        return false;
    // The selection is a match when searching from its start finds it exactly.
    QTextCursor from(c.document());
    // The search starts from a cursor without a selection, because find() would otherwise begin
    // behind the selected text. Searching anew also applies the options: with whole words on, a
    // selected "foo" inside "foobar" is no match.
    from.setPosition(c.selectionStart());
    const QTextCursor hit = c.document()->find(ToQ(find.what), from, MacroFindFlags(find));
    return !hit.isNull() && hit.selectionStart() == c.selectionStart() && hit.selectionEnd() == c.selectionEnd();
}

}  // namespace

bool CMacroDeveloperWindow::FindNext(const tagMACROFIND& find)
{
    if (find.what.empty())
        return false;
    QTextDocument* doc = m_text->document();
    // The search begins behind the current selection, so repeated calls move from match to match.
    QTextCursor hit = doc->find(ToQ(find.what), m_text->textCursor(), MacroFindFlags(find));
    // Nothing was found up to the end, so the search wraps around to the top. A single match in
    // the text is thereby found again each time.
    if (hit.isNull())
        hit = doc->find(ToQ(find.what), QTextCursor(doc), MacroFindFlags(find));
    if (hit.isNull()) {
        QApplication::beep();
        return false;
    }
    m_text->setTextCursor(hit);
    return true;
}

// Replaces the selection only if it is a match itself, then moves on to the next one. The first
// call may therefore just find something. The result tells whether a further match was found, not
// whether a replacement was made.
bool CMacroDeveloperWindow::ReplaceNext(const tagMACROFIND& find, const std::string& with)
{
    if (find.what.empty() || m_text->isReadOnly())
        return false;
    QTextCursor c = m_text->textCursor();
    if (IsMacroFindMatch(c, find)) {
        c.insertText(ToQ(with));
        m_text->setTextCursor(c);
    }
    return FindNext(find);
}

// Works from the top of the document, wherever the caret is, and returns the number of
// replacements. Replacing "a" with "aa" in "aba" gives "aabaa" and 2, since the inserted text is
// not searched again.
int CMacroDeveloperWindow::ReplaceAll(const tagMACROFIND& find, const std::string& with)
{
    if (find.what.empty() || m_text->isReadOnly())
        return 0;
    QTextDocument* doc = m_text->document();
    QTextCursor edit(doc);
    // Edit blocks apply to the whole document, so the insertions made through the other cursors
    // below are undone in one step.
    edit.beginEditBlock();
    int count = 0;
    QTextCursor at(doc);
    for (;;) {
        QTextCursor hit = doc->find(ToQ(find.what), at, MacroFindFlags(find));
        if (hit.isNull())
            break;
        hit.insertText(ToQ(with));
        at = hit;  // after the replacement, so a text that holds what it replaces ends
        ++count;
    }
    edit.endEditBlock();
    if (count == 0)
        QApplication::beep();
    return count;
}

void CMacroDeveloperWindow::ShowFind(bool replace)
{
    // The dialog is created on first use and then reused, so its search text and options survive
    // hiding. As a child of the window it is destroyed with it.
    if (!m_findDialog)
        m_findDialog = new CMacroFindDialog(*this);
    // In selectedText() Qt separates lines with a paragraph separator instead of a newline, and
    // that is what ShowFor looks for.
    m_findDialog->ShowFor(replace, m_text->textCursor().selectedText().toStdString());
}

CMacroFindDialog::CMacroFindDialog(CMacroDeveloperWindow& owner) : QDialog(&owner), m_owner(owner)
{
    auto* grid = new QGridLayout(this);
    m_find = new QLineEdit(this);
    m_replace = new QLineEdit(this);
    m_case = new QCheckBox("Match &case", this);
    m_word = new QCheckBox("Match &whole word only", this);
    auto* findLabel = new QLabel("Fi&nd what:", this);
    findLabel->setBuddy(m_find);
    // Label and edit line share one widget, so that ShowFor can hide both at once for a plain
    // search.
    m_replaceRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_replaceRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto* replaceLabel = new QLabel("Re&place with:", m_replaceRow);
    replaceLabel->setBuddy(m_replace);
    row->addWidget(replaceLabel);
    row->addWidget(m_replace);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_find, 0, 1);
    grid->addWidget(m_replaceRow, 1, 0, 1, 2);
    grid->addWidget(m_word, 2, 0, 1, 2);
    grid->addWidget(m_case, 3, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    m_next = buttons->addButton("&Find Next", QDialogButtonBox::ActionRole);
    m_replaceOne = buttons->addButton("&Replace", QDialogButtonBox::ActionRole);
    m_replaceAll = buttons->addButton("Replace &All", QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    m_next->setDefault(true);
    grid->addWidget(buttons, 0, 2, 4, 1);
    // Cancel only hides the dialog, which keeps its fields for the next ShowFor.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    connect(m_next, &QPushButton::clicked, this, [this] { m_owner.FindNext(Find()); });
    connect(m_replaceOne, &QPushButton::clicked, this,
            [this] { m_owner.ReplaceNext(Find(), m_replace->text().toStdString()); });
    connect(m_replaceAll, &QPushButton::clicked, this,
            [this] { m_owner.ReplaceAll(Find(), m_replace->text().toStdString()); });
    connect(m_find, &QLineEdit::textChanged, this, [this] { Refresh(); });
}

void CMacroFindDialog::ShowFor(bool replace, const std::string& selected)
{
    setWindowTitle(replace ? "Replace" : "Find");
    m_replaceRow->setVisible(replace);
    m_replaceOne->setVisible(replace);
    m_replaceAll->setVisible(replace);
    // A selection within one line is what to look for; a longer one is left alone.
    if (!selected.empty() && selected.find("\xE2\x80\xA9") == std::string::npos)
        m_find->setText(ToQ(selected));
    // Called directly because textChanged does not fire when the text stays the same, as on a
    // first opening without a selection.
    Refresh();
    show();
    raise();
    activateWindow();
    m_find->setFocus();
    m_find->selectAll();
}

tagMACROFIND CMacroFindDialog::Find() const
{
    tagMACROFIND find;
    find.what = m_find->text().toStdString();
    find.matchCase = m_case->isChecked();
    find.wholeWord = m_word->isChecked();
    return find;
}

void CMacroFindDialog::Refresh()
{
    // The three buttons need a search text, matching the owner's functions, which return at once
    // on an empty one.
    const bool any = !m_find->text().isEmpty();
    m_next->setEnabled(any);
    m_replaceOne->setEnabled(any);
    m_replaceAll->setEnabled(any);
}

// Searches the window's children by object name and returns null for an unknown name; callers use
// the result unchecked.
QAction* CMacroDeveloperWindow::Action(const char* name) const { return findChild<QAction*>(name); }

std::string CMacroDeveloperWindow::Text() const { return m_text->toPlainText().toStdString(); }

// Replaces the whole text, which also drops the undo history. The model's flag is set directly
// since modificationChanged reports only a change of state, not a state that is set again.
void CMacroDeveloperWindow::SetText(const std::string& text, bool modified)
{
    m_text->setPlainText(ToQ(text));
    m_text->document()->setModified(modified);
    m_model.modified = modified;
}

void CMacroDeveloperWindow::RefreshTitle()
{
    setWindowTitle(ToQ(MacroDeveloperTitle(m_model.path, MacroRecorderState().recording)));
}

void CMacroDeveloperWindow::RefreshEnabling()
{
    const tagMACRODEVENABLE e =
        MacroDeveloperEnabling(MacroRecorderState().recording, GetDesignEnv().MacroRunning != 0);
    Action("run")->setEnabled(e.run);
    Action("step")->setEnabled(e.step);
    Action("stop")->setEnabled(e.stop);
    Action("beautify")->setEnabled(e.beautify);
}

std::string CMacroDeveloperWindow::MacroFolder() const { return AppSettings().GetString("Paths", "Macros"); }

// Asks about unsaved changes before the text is given up; true means the caller may go on. That is
// the case for an unmodified text, after a successful save and after No. Cancel, a save that fails
// and a save dialog that is dismissed all give false, and the caller has to leave the text alone.
bool CMacroDeveloperWindow::QuerySave()
{
    if (!m_text->document()->isModified())
        return true;
    const std::string name = m_model.path.empty() ? std::string("(Untitled)") : m_model.path;
    const int answer = ShowMessage(kYesNoCancelWarning, kMacroDeveloperName, "Save changes to '" + name + "'?");
    if (answer == kIdYes)
        return Save() && m_model.saveSucceeded;
    return answer == kIdNo;
}

void CMacroDeveloperWindow::New()
{
    if (!QuerySave())
        return;
    m_model.path.clear();
    // Marked as modified, so even an untouched template brings up the save question.
    SetText(kMacroNewTemplate, true);
    QTextCursor c = m_text->textCursor();
    c.setPosition(6);
    // Selects the placeholder, which has to start at position 6 of the template, so that typing a
    // name replaces it.
    c.setPosition(6 + static_cast<int>(std::string_view(kMacroNamePlaceholder).size()), QTextCursor::KeepAnchor);
    m_text->setTextCursor(c);
    RefreshTitle();
}

// Reads the file as a whole and returns whether it could be opened. If not, the present text and
// path stay, while the caret still goes to the top.
bool CMacroDeveloperWindow::LoadFile(const std::string& path)
{
    m_text->setFocus();
    std::ifstream in(path, std::ios::binary);
    bool loaded = false;
    if (in) {
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SetText(text, false);
        m_model.path = path;
        loaded = true;
    }
    QTextCursor c = m_text->textCursor();
    c.movePosition(QTextCursor::Start);
    m_text->setTextCursor(c);
    m_text->document()->setModified(false);
    RefreshTitle();
    return loaded;
}

void CMacroDeveloperWindow::Open()
{
    if (!QuerySave())
        return;
    if (const std::optional<std::string> path =
            RunFileDialog("Open Macro File", MacroFolder(), kMacroFilter, "", "mac", kFileDialogOpen))
        LoadFile(*path);
}

// Writes the text and clears the modified mark only on success; after a failure the user sees the
// error and the text still counts as unsaved. The path in the model is left to the caller.
bool CMacroDeveloperWindow::SaveTo(const std::string& path)
{
    std::string error;
    if (!WriteFileAtomically(path, Text(), &error)) {
        ShowMessage(0, "Macro Developer",
                    "Could not save macro file:  " + error +
                        "\nVerify that the file is not marked as read-only and that\nyou have permissions to modify "
                        "this file.");
        return false;
    }
    m_text->document()->setModified(false);
    return true;
}

bool CMacroDeveloperWindow::Save()
{
    if (!m_model.path.empty()) {
        m_model.saveSucceeded = SaveTo(m_model.path);
    } else if (const std::optional<std::string> path =
                   RunFileDialog("Save Macro File", MacroFolder(), kMacroFilter, "", "mac", kFileDialogSave)) {
        m_model.saveSucceeded = SaveTo(*path);
        // The path is taken over only after the write succeeded, so a new macro whose first save
        // fails stays untitled and asks for a name again.
        if (m_model.saveSucceeded)
            m_model.path = *path;
    } else {
        RefreshTitle();
        return false;
    }
    RefreshTitle();
    return m_model.saveSucceeded;
}

void CMacroDeveloperWindow::SaveAs()
{
    if (const std::optional<std::string> path =
            RunFileDialog("Save Macro File As", MacroFolder(), kMacroFilter, "", "mac", kFileDialogSave)) {
        if (SaveTo(*path))
            m_model.path = *path;
    }
    m_text->setFocus();
    RefreshTitle();
}

void CMacroDeveloperWindow::Beautify()
{
    // Formatted in memory: nothing is written to a shared folder.
    QTextCursor c = m_text->textCursor();
    c.select(QTextCursor::Document);
    // Inserting over the selected document keeps the undo history, which setPlainText would drop.
    c.insertText(ToQ(BeautifyMacroFile(Text())));
    c.movePosition(QTextCursor::Start);
    m_text->setTextCursor(c);
    m_text->document()->setModified(false);
}

void CMacroDeveloperWindow::GoToLine(int zeroBasedLine)
{
    const QTextBlock block = m_text->document()->findBlockByNumber(zeroBasedLine);
    // A line beyond the end has no block, and the caret stays where it is.
    if (!block.isValid())
        return;
    QTextCursor c = m_text->textCursor();
    c.setPosition(block.position());
    m_text->setTextCursor(c);
}

void CMacroDeveloperWindow::SetParameterDialogs(bool on)
{
    m_model.parameterDialogs = on;
    // setChecked emits toggled but not triggered, to which the menu entry is connected, so this
    // does not call itself.
    Action("parameterDialogs")->setChecked(on);
}

// Saves first, because the macro is loaded from its file and not from the view. The file name is
// set for the macro dialog only while the command is dispatched and is cleared right after it.
void CMacroDeveloperWindow::StartRun()
{
    Save();
    const std::string refusal = MacroDeveloperRunRefusal(m_model.saveSucceeded);
    if (!refusal.empty()) {
        ShowMessage(kOkWarning, kMacroDeveloperName, refusal);
        return;
    }
    LoadMacroFile(m_model.path);
    SetMacroDialogFile(m_model.path);
    // Locked so that the lines PauseAtLine marks still agree with the loaded file.
    m_text->setReadOnly(true);
    RefreshEnabling();
    DispatchCommand(kCmdRunMacro);
    SetMacroDialogFile("");
    // If the macro has already ended when the dispatch returns, this unlocks the text at once
    // instead of at the next timer tick.
    Sync();
}

void CMacroDeveloperWindow::EndPause()
{
    // quit() ends the loop with 0, unlike the exit(1) of a closing window. Without a waiting macro
    // there is nothing to do.
    if (m_pause)
        m_pause->quit();
}

void CMacroDeveloperWindow::Run()
{
    if (MacroDeveloperRun() == MacroDevAction::StartRun)
        StartRun();
    else
        EndPause();
}

void CMacroDeveloperWindow::Step()
{
    if (MacroDeveloperStep() == MacroDevAction::StartRun)
        StartRun();
    else
        EndPause();
}

void CMacroDeveloperWindow::Stop()
{
    MacroDeveloperStop();
    // Comes after the debugger call: once the loop ends, PauseAtLine checks the debug flags and
    // takes a wake-up without any of them for the end of the window.
    EndPause();
}

// Marks the line, refreshes the watches and blocks the macro until a debug button is pressed.
// Returns false if the wait ended because the window or the application is closing, otherwise
// true, also after Stop.
bool CMacroDeveloperWindow::PauseAtLine(int zeroBasedLine)
{
    const QTextBlock block = m_text->document()->findBlockByNumber(zeroBasedLine);
    if (block.isValid()) {
        QTextCursor c = m_text->textCursor();
        c.setPosition(block.position());
        // A block's length includes its separator, which is left out: a line of 5 characters at
        // position 20 has length 6 and is selected from 20 to 25.
        c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        m_text->setTextCursor(c);
    }
    UpdateWatch();
    RefreshEnabling();
    QEventLoop loop;
    m_pause = &loop;
    const tagMACRODEBUG& d = MacroDebugState();
    bool quit = false;
    // Other windows and commands go on while the macro waits; only Run, Step and Stop end the wait.
    while (!d.continuePressed && !d.stepPressed && !d.stopPressed) {
        // Quitting the application may end the loop with 0 as well, so a zero without a pressed
        // button also counts as going away.
        if (loop.exec() != 0 || (!d.continuePressed && !d.stepPressed && !d.stopPressed)) {
            // The application (or this window) is going away.
            quit = true;
            break;
        }
    }
    // The loop is a local object; a pointer left behind would let EndPause or closeEvent reach
    // into a destroyed one.
    m_pause = nullptr;
    if (d.continuePressed) {
        QTextCursor c = m_text->textCursor();
        c.clearSelection();
        m_text->setTextCursor(c);
    }
    return !quit;
}

// Runs on the timer and after a run, and may be called at any time, as it acts on the global state
// it finds. When no macro is running the text becomes editable again, and at the end of a
// developer run the mark of the last paused line is removed.
void CMacroDeveloperWindow::Sync()
{
    const bool running = GetDesignEnv().MacroRunning != 0;
    if (!running) {
        m_text->setReadOnly(false);
        if (MacroDebugState().fromDeveloper || MacroDebugState().stepMode)
            if (MacroDeveloperRunEnded()) {
                QTextCursor c = m_text->textCursor();
                c.clearSelection();
                m_text->setTextCursor(c);
            }
    } else if (MacroDebugState().fromDeveloper) {
        // A macro started from elsewhere does not lock the text.
        m_text->setReadOnly(true);
    }
    TakeRecordedText();
    if (m_model.userWatchChanged) {
        // UserWatchEdited only sets this flag. The rows are rebuilt here, outside the tree's
        // itemChanged signal, because ShowRows may delete items.
        m_model.userWatchChanged = false;
        RefreshWatchRows(m_userRows);
        KeepOneEmptyUserWatchRow(m_userRows, m_lastNamedRow);
        ShowRows(m_userWatch, m_userRows);
    }
    RefreshTitle();
    RefreshEnabling();
}

void CMacroDeveloperWindow::TakeRecordedText()
{
    // What the recorder typed since the last pass goes in at the caret, as typed keys would.
    const std::string& recorded = MacroRecorderState().text;
    // m_recordedShown is the number of recorder bytes already dealt with: with 40 shown and 55
    // recorded, the last 15 go in. While no recording is on, nothing is inserted.
    if (recorded.size() > m_recordedShown && MacroRecorderState().recording) {
        QTextCursor at = m_text->textCursor();
        // Without this the recorded text would overwrite what the user has selected.
        at.clearSelection();
        at.insertText(ToQ(recorded.substr(m_recordedShown)));
        m_text->setTextCursor(at);
    }
    // Set even when nothing was inserted, so the mark also follows a recorder text that has become
    // shorter.
    m_recordedShown = recorded.size();
}

void CMacroDeveloperWindow::UpdateWatch()
{
    RefreshWatchRows(m_userRows);
    RefreshWatchRows(m_systemRows);
    ShowRows(m_userWatch, m_userRows);
    ShowRows(m_systemWatch, m_systemRows);
}

// Matches the view to the rows and reuses existing items, so a refresh does not have to rebuild
// the tree. The flag around the changes keeps the itemChanged handler from reading them as edits.
// Items of the user list can be edited, those of the system list cannot.
void CMacroDeveloperWindow::ShowRows(QTreeWidget* view, const std::vector<tagMACROWATCHROW>& rows)
{
    m_showingRows = true;
    while (view->topLevelItemCount() > static_cast<int>(rows.size()))
        delete view->takeTopLevelItem(view->topLevelItemCount() - 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem* item = view->topLevelItem(static_cast<int>(i));
        if (!item) {
            item = new QTreeWidgetItem(view);
            if (view == m_userWatch)
                item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
        item->setText(0, ToQ(rows[i].name));
        item->setText(1, ToQ(rows[i].value));
        item->setText(2, ToQ(rows[i].length));
        item->setData(0, Qt::UserRole, rows[i].image);
    }
    m_showingRows = false;
}

void CMacroDeveloperWindow::UserWatchEdited(int row, const std::string& text)
{
    // An emptied name is not taken over; the row keeps its old name, which the next ShowRows
    // brings back.
    if (row < 0 || static_cast<size_t>(row) >= m_userRows.size() || text.empty())
        return;
    NameUserWatchRow(m_userRows[static_cast<size_t>(row)], text);
    m_model.userWatchChanged = true;
}

// Takes a snapshot of text and caret for the keyword functions, which count in UTF-8 bytes,
// whereas Qt counts UTF-16 units: behind a single "é" the caret is at 1 in Qt and at 2 here. A
// selection is not carried over, both of its ends are set to the caret.
tagMACROEDIT CMacroDeveloperWindow::Edit() const
{
    const QTextCursor c = m_text->textCursor();
    tagMACROEDIT e;
    const QString text = m_text->toPlainText();
    e.text = text.toStdString();
    // Positions in bytes of the UTF-8 text.
    e.caret = static_cast<size_t>(text.left(c.position()).toUtf8().size());
    e.selStart = e.selEnd = e.caret;
    return e;
}

// The way back from Edit(): writes the text as one undo step and turns byte offsets into Qt
// positions again. If the text is the same, only the caret or selection changes and no undo step
// arises.
void CMacroDeveloperWindow::Apply(const tagMACROEDIT& e)
{
    const QString before = m_text->toPlainText();
    const QString after = ToQ(e.text);
    QTextCursor c = m_text->textCursor();
    if (before != after) {
        c.beginEditBlock();
        c.select(QTextCursor::Document);
        c.insertText(after);
        c.endEditBlock();
    }
    // Counts the UTF-16 units of the text before the offset, so offsets have to lie between
    // characters, not inside one.
    auto pos = [&](size_t bytes) { return QString::fromUtf8(e.text.data(), static_cast<qsizetype>(bytes)).size(); };
    if (e.selStart != e.selEnd) {
        c.setPosition(static_cast<int>(pos(e.selStart)));
        c.setPosition(static_cast<int>(pos(e.selEnd)), QTextCursor::KeepAnchor);
    } else {
        c.setPosition(static_cast<int>(pos(e.caret)));
    }
    m_text->setTextCursor(c);
}

void CMacroDeveloperWindow::DragKeywordRow(int row)
{
    if (row < 0 || row >= MacroKeywordInfoCount())
        return;
    const tagMACKEYWORDINFO& info = MacroKeywordInfoAt(row);
    std::string keyword = info.keyword;
    if (keyword.size() >= 3 && keyword.compare(keyword.size() - 3, 3, "...") == 0)
        keyword.resize(keyword.size() - 3);
    const std::string description = info.description;
    // Keyword, NUL, description, NUL, then the row's 32-bit item value.
    QByteArray block(static_cast<qsizetype>(keyword.size() + description.size() + 6), '\0');
    std::copy(keyword.begin(), keyword.end(), block.begin());
    std::copy(description.begin(), description.end(), block.begin() + static_cast<qsizetype>(keyword.size() + 1));
    const quint32 item = qToLittleEndian<quint32>(26300);
    // The value follows the two strings and their terminators. With a keyword of 5 and a
    // description of 10 bytes it starts at 17 in a block of 21. It is copied bytewise because that
    // offset need not be aligned.
    std::memcpy(block.data() + keyword.size() + description.size() + 2, &item, 4);
    auto* data = new QMimeData;
    data->setText(ToQ(keyword));
    data->setData(kMacroDragMimeType, block);
    // exec() returns when the drag is over but does not say whether this view took the drop, so
    // the text before and after is compared.
    const QString before = m_text->toPlainText();
    auto* drag = new QDrag(m_keywords);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction);
    // Only a drop into the text view goes on.
    if (m_text->toPlainText() != before)
        KeywordDropped(keyword);
}

// Completes a keyword that the view has just inserted as plain text. Depending on the table row
// and the dialog option, it runs the keyword's command and inserts what was recorded, or inserts
// the syntax text. The edit is made on a snapshot that Apply writes back at the end.
void CMacroDeveloperWindow::KeywordDropped(const std::string& keyword)
{
    const int row = FindMacroKeywordInfo(keyword);
    const int index = FindKeywordIndexByName(keyword, true);
    if (index < 0 || row < 0) {
        // A keyword missing from either table stays in the text as it was dropped.
        m_text->setFocus();
        return;
    }
    const tagMACKEYWORDINFO& info = MacroKeywordInfoAt(row);
    const int id = MacroKeywordAt(index).id;
    // The command's dialog may change settings; the design keeps them as they were.
    const tagDESIGNENV saved = GetDesignEnv();
    tagMACROEDIT e = Edit();
    PlaceDroppedKeyword(e, keyword.size());
    // A row whose command number is not assigned has no dialog to show: it gets its syntax.
    const bool runner = m_model.parameterDialogs &&
        ((info.runner == KeywordInfoRunner::Dispatcher && info.commandId != 0) ||
         info.runner == KeywordInfoRunner::AutoDrawnPadsDialog);
    // Runs the command in parameters-only mode and then the given record step, which has to come
    // before the mode is switched off. What the recorder gained meanwhile goes in at the caret:
    // growth from 30 to 48 bytes inserts 18.
    auto runCommand = [&](auto record) {
        const size_t recorded = MacroRecorderState().text.size();
        SetMacroParametersOnly(true);
        if (info.runner == KeywordInfoRunner::Dispatcher && info.commandId != 0)
            DispatchCommand(info.commandId);
        else if (info.runner == KeywordInfoRunner::AutoDrawnPadsDialog)
            AutoDrawnPadsDialog();
        record();
        SetMacroParametersOnly(false);
        // What the recorder typed goes in at the caret.
        const std::string typed = MacroRecorderState().text.substr(std::min(recorded, MacroRecorderState().text.size()));
        e.text.insert(e.caret, typed);
        e.caret += typed.size();
        e.selStart = e.selEnd = e.caret;
    };
    if (id < 0xA000) {
        // The dropped keyword stays for these ids, and only the recorded text or the syntax is
        // added to it.
        if (runner)
            runCommand([] {});
        else
            InsertKeywordSyntax(e, info.syntax);
    } else if (runner) {
        // Here the dropped word is taken out first, and the recorded text goes in where it stood.
        RemoveBeforeCaret(e, keyword.size());
        runCommand([&] {
            if (RecordsItself(keyword))
                return;
            if (keyword == "PLOTHPGL" || keyword == "PLOTPS")
                RecordMacroCommand(id);
            else
                RecordDroppedCommand(id);
        });
    } else if (*info.syntax) {
        // A keyword with neither a dialog to run nor a syntax text stays alone.
        InsertKeywordSyntax(e, info.syntax);
    }
    Apply(e);
    // The recorded text is already part of the applied edit; without this, TakeRecordedText would
    // insert it again during a recording.
    m_recordedShown = MacroRecorderState().text.size();
    GetDesignEnv() = saved;
    m_text->setFocus();
}

void CMacroDeveloperWindow::closeEvent(QCloseEvent* event)
{
    // The open recorded command gets its END in the text before the save question sees it.
    EndMacroRecordCommand();
    TakeRecordedText();
    // A refused close leaves the window and a macro waiting in it untouched, so this comes before
    // the pause is ended.
    if (!QuerySave()) {
        event->ignore();
        return;
    }
    // A macro waiting at a line ends with the window.
    if (m_pause)
        m_pause->exit(1);
    // For a maximized or minimized window the normal rectangle is stored, so the next one opens at
    // its usual size.
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    tagPLACEMENT p;
    p.flags = 0;
    p.showCommand = isMinimized() ? 2 : 1;
    p.minX = p.minY = p.maxX = p.maxY = -1;
    p.left = r.left();
    p.top = r.top();
    // QRect::right() is one less than left plus width. With left 100 and width 800 this stores
    // 900, from which the constructor gets 800 again; right() would shrink the window by a pixel
    // each time.
    p.right = r.left() + r.width();
    p.bottom = r.top() + r.height();
    WriteWindowPlacement("Settings", "MacroDeveloperPos", p);
    event->accept();
}

bool CMacroDeveloperPause::PauseAtLine(int zeroBasedLine)
{
    CMacroDeveloperWindow* w = CMacroDeveloperWindow::Instance();
    // Without a window there is nowhere to stop, and true lets the macro go on.
    return w ? w->PauseAtLine(zeroBasedLine) : true;
}

// Switches recording on or off. An open window is brought up to date at once instead of at the
// next timer tick, and one created here is included in that.
void ToggleMacroRecording(QWidget* parent)
{
    if (MacroRecorderState().recording) {
        EndMacroRecordCommand();
        // The view takes what ending typed while it still counts as recorded text.
        if (CMacroDeveloperWindow* w = CMacroDeveloperWindow::Instance())
            w->TakeRecordedText();
        // Must follow TakeRecordedText, which inserts only while recording is on; the end of the
        // last command would otherwise be missing from the text.
        SetMacroRecording(false);
    } else {
        // A command still active is ended first, so that recording starts between commands.
        EndActiveCommand();
        SetMacroRecording(true);
        if (!CMacroDeveloperWindow::Instance()) {
            auto* w = new CMacroDeveloperWindow(parent);
            // The window is needed to receive the recorded text, but it stays out of the way of
            // the work being recorded.
            w->showMinimized();
        }
    }
    if (CMacroDeveloperWindow* w = CMacroDeveloperWindow::Instance()) {
        w->TakeRecordedText();
        w->RefreshTitle();
        w->RefreshEnabling();
    }
}

CMacroDeveloperWindow* OpenMacroDeveloper(QWidget* parent)
{
    if (CMacroDeveloperWindow* w = CMacroDeveloperWindow::Instance()) {
        // Brings back the existing window, also one that recording opened minimized, so a second
        // one is not created.
        w->showNormal();
        w->raise();
        return w;
    }
    auto* w = new CMacroDeveloperWindow(parent);
    w->show();
    w->TextView()->setFocus();
    return w;
}
