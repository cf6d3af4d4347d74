/*
 * Answers the engine's questions with modal Qt dialogs and passes its prompt, progress and busy
 * calls on to the status services. Each dialog call builds its widgets from the request, blocks
 * until the user is done and turns the widgets' state back into the engine's reply, so callbacks
 * and references to the request are used only while the call runs. Between calls the port keeps
 * the prompt title and the one progress display that may be open.
 */
#include "app/QtUiPort.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QActionGroup>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "appsvc/Color.h"
#include "appsvc/StatusServices.h"

namespace {

// The length is passed along because a string_view need not end in a null character.
QString QView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string S(const QString& text) { return text.toUtf8().toStdString(); }

QMessageBox::Icon IconOf(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// "&Yes" stays a mnemonic in Qt as it is.
QMessageBox::ButtonRole RoleOf(int answer, int escape)
{
    // The escape test comes first, so an answer that is also the escape answer gets the reject
    // role even when it is IdOk or IdYes.
    if (answer == escape)
        return QMessageBox::RejectRole;
    switch (answer) {
    case IdOk:
    case IdYes:
    case IdRetry:
        return QMessageBox::AcceptRole;
    case IdNo:
        return QMessageBox::NoRole;
    default:
        return QMessageBox::ActionRole;
    }
}

}  // namespace

std::vector<QString> QtNameFilters(std::string_view filter)
{
    std::vector<QString> out;
    std::vector<std::string_view> parts;
    // Splits at the newlines. "A(*.a)\n*.a\n\n" gives "A(*.a)", "*.a" and one empty part; the pair
    // loop below needs two parts for each step, so a single part left at the end is ignored.
    while (!filter.empty()) {
        const std::size_t end = filter.find('\n');
        parts.push_back(filter.substr(0, end));
        if (end == std::string_view::npos)
            break;
        filter.remove_prefix(end + 1);
    }
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string_view shown = parts[i];
        const std::string_view patterns = parts[i + 1];
        if (shown.empty() && patterns.empty())
            break;  // the empty pair that ends the list
        // The patterns in the shown text are cut off because they are appended again below from
        // the pattern part, separated by spaces as Qt expects.
        if (const std::size_t paren = shown.find('('); paren != std::string_view::npos)
            shown = shown.substr(0, paren);
        while (!shown.empty() && shown.back() == ' ')
            shown.remove_suffix(1);
        QStringList globs;
        for (const QString& p : QView(patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString glob = p.trimmed();
            // "*.*" means every file here, also those without an extension.
            globs << (glob == QLatin1String("*.*") ? QStringLiteral("*") : glob);
        }
        // A pair whose patterns are empty or only semicolons adds no filter, so the result can
        // have fewer entries than the input has pairs.
        if (globs.isEmpty())
            continue;
        out.push_back(QView(shown) + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QStringLiteral(")"));
    }
    return out;
}

CQtUiPort::CQtUiPort(QWidget* parent) : m_parent(parent) {}

// A progress display still open is ended with the port, since its handle is kept nowhere else in
// this class.
CQtUiPort::~CQtUiPort()
{
    if (m_progressOpen)
        EndProgress(m_progress);
}

// Shows the box with the request's own buttons. Each button is remembered with its answer code,
// and the reply is found by looking up the clicked button in that list, not from the value exec()
// returns.
MessageReply CQtUiPort::MessageBox(const MessageRequest& request)
{
    QMessageBox box(IconOf(request.icon), QView(request.caption), QView(request.text), QMessageBox::NoButton, m_parent);
    const std::vector<int> answers = request.Answers();
    const std::vector<std::string> texts = request.ButtonTexts();
    const int escape = request.EscapeAnswer();
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    // Answers and texts are matched by position; the shorter list sets the number of buttons.
    for (std::size_t i = 0; i < answers.size() && i < texts.size(); ++i)
        buttons.emplace_back(box.addButton(QView(texts[i]), RoleOf(answers[i], escape)), answers[i]);
    // The first answer is the default button. The cast holds because addButton with a text and a
    // role creates a QPushButton.
    if (!buttons.empty())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.front().first));
    // Escape and the close box give the box's escape answer, also when no button carries it.
    QAbstractButton* escapeButton = nullptr;
    for (const auto& [button, answer] : buttons)
        if (answer == escape)
            escapeButton = button;
    if (escapeButton)
        box.setEscapeButton(escapeButton);
    QCheckBox* check = nullptr;
    if (request.showCheckBox) {
        // Every such box comes back while Shift is held: the check box says so.
        check = new QCheckBox(QStringLiteral("Display this dialog only if shift key is pressed."), &box);
        check->setChecked(request.checkState);
        box.setCheckBox(check);
    }
    // A placement without width or height counts as none and leaves the position to Qt. Otherwise
    // just the corner is used; the box keeps its own size.
    if (request.placement.Width() > 0 && request.placement.Height() > 0)
        box.move(request.placement.left, request.placement.top);
    box.exec();
    MessageReply reply;
    // Set before the lookup so that closing the box without one of the listed buttons still gives
    // a defined answer.
    reply.answer = escape;
    for (const auto& [button, answer] : buttons)
        if (box.clickedButton() == button)
            reply.answer = answer;
    // Without a check box the state from the request goes back unchanged.
    reply.checkState = check ? check->isChecked() : request.checkState;
    const QRect at = box.geometry();
    // QRect's right() and bottom() name the last pixel inside, while the reply's edges lie one
    // past it: left 100 and width 300 give right() 399 and a stored edge of 400.
    reply.placement = CRect(at.left(), at.top(), at.right() + 1, at.bottom() + 1);
    ResumeBusyIndicator();
    return reply;
}

// Runs the full dialog on a copy of the request limited to one file. A folder request fills
// acceptedFolder and not files, so it gives no value here.
std::optional<std::string> CQtUiPort::FileDialog(const FileDialogRequest& request)
{
    FileDialogRequest one = request;
    one.multiSelect = false;
    FileDialogReply reply = FileDialogEx(one);
    if (!reply.ok || reply.files.empty())
        return std::nullopt;
    return reply.files.front();
}

FileDialogReply CQtUiPort::FileDialogEx(const FileDialogRequest& request)
{
    QFileDialog dialog(m_parent, QView(request.title), QView(request.folder));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The order of the tests decides: a folder request wins over save, and save wins over multiple
    // selection.
    if (request.acceptFolder)
        dialog.setFileMode(QFileDialog::Directory);
    else if (request.save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (request.multiSelect)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const std::vector<QString> filters = QtNameFilters(request.filter);
    if (!filters.empty()) {
        dialog.setNameFilters(QStringList(filters.begin(), filters.end()));
        // The request counts filters from 1. With three filters, 2 selects the second, 0 or less
        // the first, and 9 is brought back to the last.
        const std::size_t index =
            request.filterIndex > 0 ? static_cast<std::size_t>(request.filterIndex - 1) : std::size_t{0};
        dialog.selectNameFilter(filters[std::min(index, filters.size() - 1)]);
    }
    // Qt adds this extension to a chosen name that has none.
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(QView(request.defaultExtension));
    if (!request.fileName.empty())
        dialog.selectFile(QView(request.fileName));
    FileDialogReply reply;
    if (dialog.exec() != QDialog::Accepted)
        return reply;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return reply;
    reply.ok = true;
    if (request.acceptFolder) {
        reply.acceptedFolder = S(QDir::cleanPath(chosen.front()));
        return reply;
    }
    for (const QString& f : chosen)
        reply.files.push_back(S(QDir::cleanPath(f)));
    // This moves the current directory of the whole process, so relative paths used later resolve
    // against the new folder. Folder requests have returned above and leave it alone.
    if (request.changesFolder)
        QDir::setCurrent(dialog.directory().absolutePath());
    return reply;
}

std::optional<std::string> CQtUiPort::StringDialog(const StringDialogRequest& request)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QView(request.title));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QView(request.prompt), &dialog));
    auto* edit = new QLineEdit(QView(request.initial), &dialog);
    // A maxLength of 0 leaves the field's own limit. Larger values are capped at 32767, which also
    // keeps the cast to int in range.
    if (request.maxLength > 0)
        edit->setMaxLength(static_cast<int>(std::min<std::size_t>(request.maxLength, 32767)));
    if (request.password)
        edit->setEchoMode(QLineEdit::Password);
    // With the initial text selected, the first character typed replaces it.
    edit->selectAll();
    layout->addWidget(edit);
    QCheckBox* shift = nullptr;
    if (request.showShiftOption) {
        shift = new QCheckBox(QStringLiteral("Display this dialog only if shift key is pressed."), &dialog);
        shift->setChecked(request.shiftOption);
        layout->addWidget(shift);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    if (request.changePassword) {
        QPushButton* change = buttons->addButton(QStringLiteral("Change Password"), QDialogButtonBox::ActionRole);
        // The action role does not close the dialog, so the password can be changed while the
        // prompt stays open. Capturing the request by reference works because the dialog ends
        // before this call returns.
        QObject::connect(change, &QPushButton::clicked, &dialog, [&request] { request.changePassword(); });
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The option is stored only after OK; Cancel has already returned and changes nothing.
    if (shift && request.storeShiftOption)
        request.storeShiftOption(shift->isChecked());
    return S(edit->text());
}

// Returns the selected row numbers, which are also indexes into the request's entries. Cancel
// gives no value, while OK with nothing selected gives an empty list.
std::optional<std::vector<int>> CQtUiPort::ListDialog(const ListDialogRequest& request)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QView(request.caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setSelectionMode(request.multiple ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
    for (const std::string& e : request.entries)
        list->addItem(QView(e));
    layout->addWidget(list);
    auto* status = new QLabel(QView(request.status), &dialog);
    layout->addWidget(status);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QView(request.okText), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    // The button appears only if it has a text and the list allows more than one row.
    if (!request.selectAllText.empty() && request.multiple) {
        QPushButton* all = buttons->addButton(QView(request.selectAllText), QDialogButtonBox::ActionRole);
        QObject::connect(all, &QPushButton::clicked, list, &QListWidget::selectAll);
    }
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // Reads the rows from top to bottom, so the result is ascending whatever order the user
    // clicked in.
    auto selection = [list] {
        std::vector<int> rows;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected())
                rows.push_back(i);
        return rows;
    };
    // The model sees every change and may change the selection and the status text in turn.
    bool applying = false;
    // Clearing and setting rows below emits this same signal again. The applying flag makes those
    // inner calls return at once; without it the model would be asked again in the middle of its
    // own change. For a reply of rows 0 and 2, the clear and both selections pass unseen by the
    // model.
    QObject::connect(list, &QListWidget::itemSelectionChanged, &dialog, [&] {
        if (applying || !request.selectionChanged)
            return;
        std::vector<int> rows = selection();
        std::string text = S(status->text());
        request.selectionChanged(rows, text);
        applying = true;
        list->clearSelection();
        // Row numbers from the model that lie outside the list are skipped.
        for (int row : rows)
            if (row >= 0 && row < list->count())
                list->item(row)->setSelected(true);
        applying = false;
        status->setText(QView(text));
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return selection();
}

void FillQtPopupMenu(QMenu& menu, const std::vector<PopupMenuEntry>& entries)
{
    // The group of the current radio run. A separator, a sub-menu or a plain entry sets it back to
    // null, so the entries radio A, radio B, separator, radio C make the groups A with B, and C
    // alone.
    QActionGroup* radios = nullptr;
    for (const PopupMenuEntry& e : entries) {
        if (e.IsSeparator()) {
            menu.addSeparator();
            radios = nullptr;
            continue;
        }
        if (!e.subMenu.empty()) {
            QMenu* sub = menu.addMenu(QView(e.text));
            sub->setEnabled(e.enabled);
            FillQtPopupMenu(*sub, e.subMenu);
            radios = nullptr;
            continue;
        }
        QAction* action = menu.addAction(QView(e.text));
        action->setData(e.id);
        action->setEnabled(e.enabled);
        // A radio entry is made checkable even when unchecked, so that it can take the mark within
        // its group.
        if (e.checked || e.radio) {
            action->setCheckable(true);
            action->setChecked(e.checked);
        }
        if (e.radio) {
            if (!radios) {
                // The menu is the group's parent and deletes it along with itself.
                radios = new QActionGroup(&menu);
                radios->setExclusive(true);
            }
            radios->addAction(action);
        } else {
            radios = nullptr;
        }
    }
}

int QtPopupMenuChoice(const QAction* action)
{
    // A menu closed without a choice gives a null action. An action without a number as its data
    // also gives 0, so an entry whose identifier is 0 looks the same as no choice.
    if (!action)
        return 0;
    bool ok = false;
    const int id = action->data().toInt(&ok);
    return ok ? id : 0;
}

int CQtUiPort::PopupMenu(const PopupMenuRequest& request)
{
    QMenu menu(m_parent);
    FillQtPopupMenu(menu, request.entries);
    return QtPopupMenuChoice(menu.exec(QPoint(request.at.x, request.at.y)));
}

namespace {

// Whether a swatch was last pressed from the keyboard or with the mouse.
class CSwatchKeyWatch final : public QObject {
public:
    bool lastWasKey = false;

protected:
    // Only takes note of the kind of press and passes the event on, so the swatch still reacts to
    // it. The clicked signal alone does not tell a key from the mouse.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            lastWasKey = true;
        else if (event->type() == QEvent::MouseButtonPress)
            lastWasKey = false;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// Shows the palette as a popup of small buttons. CPalettePicker supplies the colours, the grid
// cells, the position and the resulting colour number; this method only draws the swatches and
// reports presses. As a Qt popup, the dialog closes on a click outside it, which gives no value.
std::optional<int> CQtUiPort::PickColor(const ColorPickRequest& request)
{
    CPalettePicker picker(request.placement, request.anchor, request.current);
    QDialog dialog(m_parent, Qt::Popup);
    CSwatchKeyWatch keys;
    dialog.setWindowTitle(QView(request.title));
    auto* grid = new QGridLayout(&dialog);
    grid->setSpacing(2);
    int chosen = -1;
    for (int slot = 0; slot < kPaletteSlots; ++slot) {
        auto* swatch = new QPushButton(&dialog);
        swatch->setFixedSize(20, 20);
        const std::uint32_t rgb = picker.SwatchColor(slot);
        // The lowest byte is red and the third is blue, the reverse of the style sheet's order:
        // 0x204080 becomes #804020. Each part is padded to two digits.
        swatch->setStyleSheet(QStringLiteral("background-color: #%1%2%3; border: 1px solid #404040;")
                                  .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
                                  .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                                  .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0')));
        swatch->setObjectName(QString::number(CPalettePicker::SwatchControl(slot)));
        swatch->installEventFilter(&keys);
        QObject::connect(swatch, &QPushButton::clicked, &dialog, [&, slot] {
            // A key press goes through Focus and Enter and a mouse press through Click, so that
            // the picker's ChoseByKeyboard, read at the end, can tell the two apart.
            if (keys.lastWasKey) {
                picker.Focus(slot);
                chosen = picker.Enter();
            } else {
                chosen = picker.Click(slot);
            }
            dialog.accept();
        });
        grid->addWidget(swatch, CPalettePicker::SwatchRow(slot), CPalettePicker::SwatchColumn(slot));
        if (slot == picker.FocusSlot())
            swatch->setFocus();
    }
    // Measured after the grid is filled, because the size hint depends on the swatches and Place
    // needs the final size.
    const QSize size = dialog.sizeHint();
    const CRect at = picker.Place(size.width(), size.height());
    dialog.move(at.left, at.top);
    if (dialog.exec() != QDialog::Accepted || chosen < 0)
        return std::nullopt;
    // Written only when a colour was chosen and the caller gave a place for it.
    if (request.byKeyboard)
        *request.byKeyboard = picker.ChoseByKeyboard();
    return chosen;
}

// Only stores the title; the status line changes with the next SetPromptText. With the title
// "Move", the text "Pick a point" shows as "Move: Pick a point", and "Move: from" stays as it is.
void CQtUiPort::SetPromptTitle(std::string_view title) { m_promptTitle = title; }

void CQtUiPort::SetPromptText(std::string_view text)
{
    // The prompt line already leads with its command; a title set on its own (a macro's prompt)
    // is put in front.
    if (m_promptTitle.empty() || text.starts_with(m_promptTitle))
        SetStatusText(text);
    else
        SetStatusText(m_promptTitle + ": " + std::string(text));
}

void CQtUiPort::ProgressBegin(std::string_view caption)
{
    // Progress displays do not nest: a second begin ends the first one.
    if (m_progressOpen)
        EndProgress(m_progress);
    // The copy into a std::string supplies the terminating null character that c_str() promises
    // and a string_view does not.
    m_progress = BeginProgress(std::string(caption).c_str());
    m_progressOpen = true;
}

void CQtUiPort::ProgressSetCaption(std::string_view caption)
{
    // The restart returns a handle that replaces the old one; later calls must use the new one.
    if (m_progressOpen)
        m_progress = RestartProgress(m_progress, std::string(caption).c_str());
}

void CQtUiPort::ProgressSet(int percent)
{
    if (m_progressOpen)
        SetProgressPos(m_progress, std::clamp(percent, 0, 100));
}

void CQtUiPort::ProgressEnd()
{
    // An end without a begin, or a second end, does nothing.
    if (!m_progressOpen)
        return;
    EndProgress(m_progress);
    m_progressOpen = false;
}

// The leading :: selects the global function; without it the method would call itself.
void CQtUiPort::SetBusy(bool on, bool blink) { ::SetBusy(on, blink); }
