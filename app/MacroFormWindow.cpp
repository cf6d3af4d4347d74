// The macro form dialog in Qt widgets.
#include "app/MacroFormWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QString>
#include <string>

#include "platform/UiPort.h"

namespace {

QString FormQ(const std::string& s) { return QString::fromStdString(s); }

void Place(QWidget* w, const tagFORMRECT& r) { w->setGeometry(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

// The dialog works on the caller's form by reference, so the form has to outlive it. Build runs
// here, before the dialog is shown, so Window and ReadBack have their widgets from the start.
CMacroFormDialog::CMacroFormDialog(CMacroForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(FormQ(form.title));
    Build();
}

// Finds a widget by the object name Build gave it. A control with several widgets uses consecutive
// ids: a radio group with id 10 and three buttons answers to 10, 11 and 12.
QWidget* CMacroFormDialog::Window(int windowId) const
{
    return findChild<QWidget*>(QStringLiteral("w%1").arg(windowId));
}

// Makes the widgets control by control and files them in m_windows at the control's own position.
// ReadBack pairs the two lists by that position and casts each widget by the control's kind, so a
// kind that gets another widget class here needs the same change there.
void CMacroFormDialog::Build()
{
    // The frame's size is known once the dialog has been made; offscreen it is none.
    const int frameHeight = std::max(0, frameGeometry().height() - geometry().height());
    const int frameWidth = std::max(0, frameGeometry().width() - geometry().width());
    const tagFORMLAYOUT layout = LayOutMacroForm(m_form, frameWidth, frameHeight);
    size_t index = 0;
    for (auto& cp : m_form.controls) {
        CFormControl& c = *cp;
        // The layout's list runs parallel to the controls, so the index moves on even for a
        // control that gets no widget.
        const std::vector<tagFORMRECT>& rects = layout.windows[index++];
        std::vector<QWidget*> windows;
        switch (c.kind) {
        case kFormEdit: {
            auto* e = new QLineEdit(FormQ(c.text), this);
            windows.push_back(e);
            break;
        }
        case kFormMultiLineEdit: {
            std::string joined;
            for (size_t i = 0; i < c.lines.size(); ++i)
                joined += (i ? "\n" : "") + c.lines[i];
            auto* e = new QPlainTextEdit(FormQ(joined), this);
            windows.push_back(e);
            break;
        }
        case kFormDropList: {
            auto* b = new QComboBox(this);
            for (const auto& item : c.lines)
                b->addItem(FormQ(item));
            b->setCurrentIndex(c.selected);
            windows.push_back(b);
            break;
        }
        case kFormList: {
            auto* l = new QListWidget(this);
            l->setSelectionMode(c.singleSelection ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::MultiSelection);
            for (const auto& item : c.lines)
                l->addItem(FormQ(item));
            // Positions outside the list are skipped. With single selection the loop ends after
            // the first position, whether or not it was in range.
            for (int p : c.selectedPositions) {
                if (p >= 0 && p < l->count())
                    l->item(p)->setSelected(true);
                if (c.singleSelection)
                    break;
            }
            windows.push_back(l);
            break;
        }
        case kFormButton: {
            auto* b = new QPushButton(FormQ(c.text), this);
            b->setDefault(c.isDefault);
            b->setAutoDefault(false);
            // The mark is set before accept, because accept reads the form back and ends the
            // dialog. The captured c is the control held by the form, not a loop copy, so it is
            // still valid when the click comes.
            connect(b, &QPushButton::clicked, this, [this, &c] {
                c.pressed = true;
                accept();
            });
            windows.push_back(b);
            break;
        }
        case kFormStatic: {
            auto* l = new QLabel(FormQ(c.text), this);
            l->setAlignment((c.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
            windows.push_back(l);
            break;
        }
        case kFormFileBrowser: {
            // The field can be neither typed in nor focused; its text changes through Browse,
            // which is why ReadBack has no case for this kind.
            auto* e = new QLineEdit(FormQ(c.DisplayText()), this);
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
            auto* b = new QPushButton(QStringLiteral("..."), this);
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, [this, &c] { Browse(c); });
            windows.push_back(e);
            windows.push_back(b);
            break;
        }
        case kFormCheckBox: {
            auto* b = new QCheckBox(FormQ(c.text), this);
            b->setChecked(c.checked);
            b->setLayoutDirection(c.textLeft ? Qt::RightToLeft : Qt::LeftToRight);
            windows.push_back(b);
            break;
        }
        case kFormRadio: {
            // The radio buttons share the dialog as parent, and Qt would make them exclude each
            // other across the whole form. A group per control keeps two radio controls
            // independent.
            auto* group = new QButtonGroup(this);
            for (int i = 0; i < c.buttonCount; ++i) {
                // With fewer labels than buttons the remaining buttons get an empty label, so
                // buttonCount alone decides how many widgets and ids there are.
                const std::string label = static_cast<size_t>(i) < c.lines.size() ? c.lines[static_cast<size_t>(i)] : "";
                auto* r = new QRadioButton(FormQ(label), this);
                r->setLayoutDirection(c.textLeft ? Qt::RightToLeft : Qt::LeftToRight);
                group->addButton(r, i);
                r->setChecked(i == c.selected);
                windows.push_back(r);
            }
            break;
        }
        default:
            break;
        }
        for (size_t w = 0; w < windows.size(); ++w) {
            windows[w]->setObjectName(QStringLiteral("w%1").arg(c.id + static_cast<int>(w)));
            if (w < rects.size())
                Place(windows[w], rects[w]);
            // A hidden control still has its widget, so ReadBack hands back its initial value like
            // that of a shown one.
            windows[w]->setVisible(c.show != kFormHidden);
        }
        // Stored even when empty, or the later controls would be paired with the wrong widgets in
        // ReadBack.
        m_windows.push_back(std::move(windows));
    }
    // The sizes asked for include the window frame while resize takes the inner size, so the frame
    // is taken off: 400 wide with a frame of 16 gives 384, and never less than 1.
    if (layout.margins)
        resize(std::max(1, layout.outerWidth - frameWidth), std::max(1, layout.outerHeight - frameHeight));
    else if (m_form.width > 0 && m_form.height > 0)
        resize(std::max(1, m_form.width - frameWidth), std::max(1, m_form.height - frameHeight));
}

// Builds the request from the control's flags and writes the answer into the control at once,
// without waiting for ReadBack. A refused or cancelled dialog leaves the control and its field as
// they were.
void CMacroFormDialog::Browse(CFormControl& c)
{
    FileDialogRequest r;
    r.title = c.dialogTitle;
    r.folder = c.folder;
    r.filter = c.filter;
    r.fileName = (c.dialogFlags & kFormBrowseFolder) ? std::string() : c.ResultText();
    r.defaultExtension = c.defaultExtension;
    r.multiSelect = (c.dialogFlags & kFormBrowseMultiple) != 0;
    // Either bit of 0x44 is enough. The next line reads this result, since a file that must exist
    // needs an existing path too, so the order matters.
    r.fileMustExist = (c.dialogFlags & 0x44) != 0;
    r.pathMustExist = (c.dialogFlags & 8) != 0 || r.fileMustExist;
    r.changesFolder = (c.dialogFlags & 0x10) != 0;
    const bool named = c.dialogTitle.find("Save") != std::string::npos ||
        c.dialogTitle.find("Export") != std::string::npos || c.dialogTitle.find("Report") != std::string::npos;
    // Flag 0x20 always makes it a save dialog. Without it the title decides, unless 0x40 is set:
    // flags 0 with the title "Export data" gives a save dialog, but no overwrite prompt, as that
    // needs 0x20.
    r.save = (c.dialogFlags & 0x20) != 0 || (!(c.dialogFlags & 0x40) && named);
    r.overwritePrompt = (c.dialogFlags & 0x20) != 0 && !(c.dialogFlags & 0x80);
    r.acceptFolder = (c.dialogFlags & kFormBrowseFolder) != 0;
    r.filterIndex = 1;
    const FileDialogReply reply = UiPort().FileDialogEx(r);
    if (!reply.ok)
        return;
    if (!reply.acceptedFolder.empty()) {
        c.folder = reply.acceptedFolder;
        c.fileNames.clear();
    } else if (!reply.files.empty()) {
        // The folder comes from the first file: "/work/top.gbr" gives "/work", and a name without
        // a slash gives an empty folder.
        const std::string first = reply.files.front();
        const size_t slash = first.find_last_of('/');
        c.folder = slash == std::string::npos ? std::string() : first.substr(0, slash);
        c.fileNames.clear();
        if (!(c.dialogFlags & kFormBrowseFolder)) {
            for (const std::string& f : reply.files) {
                // The form of the name goes by multiSelect, not by how many files came back: one
                // file picked in a multiple dialog is also stored without its folder.
                const size_t s = f.find_last_of('/');
                // Several files are named without their folder, one by its whole path.
                c.fileNames.push_back(r.multiSelect && s != std::string::npos ? f.substr(s + 1) : f);
            }
        }
    }
    if (auto* field = qobject_cast<QLineEdit*>(Window(c.id)))
        field->setText(FormQ(c.DisplayText()));
}

// Turns each widget's state into text and passes it to ReadBackFormText, so the kinds share one
// way into the control. Kinds without a case here, such as buttons, keep what their click handlers
// stored.
void CMacroFormDialog::ReadBack()
{
    for (size_t i = 0; i < m_form.controls.size() && i < m_windows.size(); ++i) {
        CFormControl& c = *m_form.controls[i];
        const std::vector<QWidget*>& w = m_windows[i];
        if (w.empty())
            continue;
        switch (c.kind) {
        case kFormEdit:
            ReadBackFormText(c, static_cast<QLineEdit*>(w[0])->text().toStdString());
            break;
        case kFormMultiLineEdit:
            // Qt separates the lines with a bare line feed, while the control is given carriage
            // return and line feed: "a\nb" is passed as "a\r\nb".
            ReadBackFormText(c, static_cast<QPlainTextEdit*>(w[0])->toPlainText().replace('\n', "\r\n").toStdString());
            break;
        case kFormDropList:
            ReadBackFormText(c, std::to_string(static_cast<QComboBox*>(w[0])->currentIndex()));
            break;
        case kFormList: {
            auto* l = static_cast<QListWidget*>(w[0]);
            std::string picked;
            // Builds a list of zero-based rows: rows 0 and 2 selected give "0,2", no selection
            // gives an empty text.
            for (int r = 0; r < l->count(); ++r)
                if (l->item(r)->isSelected())
                    picked += (picked.empty() ? "" : ",") + std::to_string(r);
            ReadBackFormText(c, picked);
            break;
        }
        case kFormCheckBox:
            ReadBackFormText(c, static_cast<QCheckBox*>(w[0])->isChecked() ? "1" : "0");
            break;
        case kFormRadio: {
            // A group with no button checked reads back as 0, the same as the first button.
            int chosen = 0;
            for (size_t b = 0; b < w.size(); ++b)
                if (static_cast<QRadioButton*>(w[b])->isChecked()) {
                    chosen = static_cast<int>(b);
                    break;
                }
            ReadBackFormText(c, std::to_string(chosen));
            break;
        }
        default:
            break;
        }
    }
}

// Reads back before the base class ends exec, so ShowForm's caller finds the controls filled in
// when it gets true.
void CMacroFormDialog::accept()
{
    ReadBack();
    QDialog::accept();
}

void CMacroFormDialog::reject() { QDialog::reject(); }

bool CQtMacroFormWindow::ShowForm(CMacroForm& form)
{
    CMacroFormDialog dialog(form, m_parent);
    return dialog.exec() == QDialog::Accepted;
}
