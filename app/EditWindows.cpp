/*
 * Provides the windows for the edit commands: small modal dialogs for rotating, scaling,
 * segmenting, transcoding, polarity and arrays, and a modeless item editor. Each modal window
 * fills its widgets from a model in the constructor, and its accept copies them back, calls the
 * model's Accept and then closes. The item editor moves data with Refresh and Collect instead, and
 * its buttons call the EditItem functions. The CQtWindowDialogs methods at the end run the modal
 * windows on the stack and keep the one open item editor in m_itemEditor.
 */
#include "app/EditWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>

#include "app/ExportNcWindow.h"
#include "appsvc/Options.h"
#include "commands/edit/ui/ExplodeCustomsWindow.h"
#include "commands/edit/ExpandCustoms.h"
#include "commands/edit/DcodeScale.h"
#include "commands/edit/ItemEditor.h"
#include "commands/edit/OriginArray.h"
#include "commands/edit/Rotate.h"
#include "commands/edit/Scale.h"
#include "commands/edit/SegmentArcs.h"
#include "commands/edit/Transcode.h"
#include "shell/EditItemCommand.h"

namespace {

QString EditText(const std::string& s) { return QString::fromStdString(s); }

// Call this last when building a dialog, since it appends a stretch and then the buttons to the
// end of the box. The stretch takes up spare height and keeps the buttons at the bottom.
QDialogButtonBox* EditOkCancel(QDialog* dialog, QVBoxLayout* box)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setCenterButtons(true);
    // accept and reject are virtual, so connecting the QDialog members still runs the accept of
    // the derived window. That is how OK reaches the copying code in the classes below.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    box->addStretch(1);
    box->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    return buttons;
}

void EditPlain(QDialog* d, const char* title)
{
    // Takes away the "?" title bar button and leaves the other window flags as they were.
    d->setWindowFlags(d->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    d->setWindowTitle(QString::fromLatin1(title));
}

}  // namespace

// ---- Rotate -----------------------------------------------------------------------------------

CRotateWindow::CRotateWindow(CRotateDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    // The title comes from the model here, while the other windows in this file use fixed ones.
    EditPlain(this, model.title.c_str());
    auto* box = new QVBoxLayout(this);
    auto* pivot = new QGroupBox(QStringLiteral("Pivot Point"), this);
    auto* pivotBox = new QHBoxLayout(pivot);
    m_center = new QRadioButton(QStringLiteral("Center"), pivot);
    m_interactive = new QRadioButton(QStringLiteral("Interactive"), pivot);
    pivotBox->addWidget(m_center);
    pivotBox->addWidget(m_interactive);
    (model.pivot == 1 ? m_interactive : m_center)->setChecked(true);
    box->addWidget(pivot);
    auto* angle = new QHBoxLayout;
    angle->addWidget(new QLabel(QStringLiteral("Degrees:"), this));
    m_degrees = new QLineEdit(EditText(model.degreesText), this);
    angle->addWidget(m_degrees);
    angle->addWidget(new QLabel(QStringLiteral("CCW"), this));
    box->addLayout(angle);
    m_dcodes = new QCheckBox(QStringLiteral("Rotate D-Codes"), this);
    m_dcodes->setChecked(model.rotateDcodes);
    box->addWidget(m_dcodes);
    EditOkCancel(this, box);
}

// The model must hold the widget values before its Accept runs, and the dialog closes last so that
// exec returns with the model complete. The other accept methods keep the same order.
void CRotateWindow::accept()
{
    m_model.degreesText = m_degrees->text().toStdString();
    // Pivot is 1 for Interactive and 0 for Center. On opening, a value other than 1 shows as
    // Center, so it is written back as 0.
    m_model.pivot = m_interactive->isChecked() ? 1 : 0;
    m_model.rotateDcodes = m_dcodes->isChecked();
    m_model.Accept();
    QDialog::accept();
}

// ---- Scale ------------------------------------------------------------------------------------

CScaleWindow::CScaleWindow(CScaleDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    EditPlain(this, "Scale and/or Offset Layers");
    auto* box = new QVBoxLayout(this);
    // The order here fixes the field numbers: 0 and 1 are the X and Y factors, 2 and 3 the X and Y
    // offsets. The handler's array, FieldLeft and accept must all agree with it.
    const std::string* texts[4] = {&model.factorX, &model.factorY, &model.offsetX, &model.offsetY};
    for (int group = 0; group < 2; ++group) {
        auto* g = new QGroupBox(group == 0 ? QStringLiteral("Scale") : QStringLiteral("Offsets"), this);
        auto* form = new QFormLayout(g);
        for (int k = 0; k < 2; ++k) {
            // The second group's first field, for example, has group 1 and k 0, so i is 2 and the
            // edit shows offsetX.
            const int i = group * 2 + k;
            m_fields[i] = new QLineEdit(EditText(*texts[i]), g);
            form->addRow(k == 0 ? QStringLiteral("X") : QStringLiteral("Y"), m_fields[i]);
            // A field left is rewritten as it will be taken.
            connect(m_fields[i], &QLineEdit::editingFinished, this, [this, i] {
                // The table is built again from m_model because texts is a local of the
                // constructor and is gone when this handler runs.
                std::string* field[4] = {&m_model.factorX, &m_model.factorY, &m_model.offsetX, &m_model.offsetY};
                *field[i] = m_fields[i]->text().toStdString();
                // FieldLeft may rewrite the string that field[i] points to, so the edit is set
                // from it only after the call.
                m_model.FieldLeft(i);
                m_fields[i]->setText(EditText(*field[i]));
            });
        }
        box->addWidget(g);
    }
    EditOkCancel(this, box);
}

// Reads the edits again instead of relying on the editingFinished handlers, so the model gets what
// the fields show at this moment.
void CScaleWindow::accept()
{
    m_model.factorX = m_fields[0]->text().toStdString();
    m_model.factorY = m_fields[1]->text().toStdString();
    m_model.offsetX = m_fields[2]->text().toStdString();
    m_model.offsetY = m_fields[3]->text().toStdString();
    m_model.Accept();
    QDialog::accept();
}

// ---- Segment Arcs -----------------------------------------------------------------------------

CSegmentArcsWindow::CSegmentArcsWindow(CSegmentArcsDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    EditPlain(this, "Segment Arcs");
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_chord = new QLineEdit(EditText(model.chordText), this);
    form->addRow(QStringLiteral("Chord Angle:"), m_chord);
    box->addLayout(form);
    EditOkCancel(this, box);
}

void CSegmentArcsWindow::accept()
{
    m_model.chordText = m_chord->text().toStdString();
    // The dialog closes whatever the model makes of the text. Transcode and Add Array differ:
    // there the model can keep the window open.
    m_model.Accept();
    QDialog::accept();
}

// ---- Transcode --------------------------------------------------------------------------------

CTranscodeWindow::CTranscodeWindow(CTranscodeDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    EditPlain(this, "Transcode");
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_dcode = new QLineEdit(EditText(model.dcodeText), this);
    form->addRow(QStringLiteral("New D-Code:"), m_dcode);
    box->addLayout(form);
    m_noPrompt = new QCheckBox(QStringLiteral("Don't prompt after each selection"), this);
    m_noPrompt->setChecked(model.noPrompt);
    box->addWidget(m_noPrompt);
    EditOkCancel(this, box);
}

void CTranscodeWindow::accept()
{
    m_model.dcodeText = m_dcode->text().toStdString();
    m_model.noPrompt = m_noPrompt->isChecked();
    // A false result leaves the window open for another try. The model has by then already taken
    // the typed text and the check box state.
    if (m_model.Accept())
        QDialog::accept();
}

// ---- Scale D-Code -----------------------------------------------------------------------------

CDcodeScaleWindow::CDcodeScaleWindow(CDcodeScaleDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    EditPlain(this, "Scale D-Code");
    auto* box = new QVBoxLayout(this);
    auto* g = new QGroupBox(QStringLiteral("Scale"), this);
    auto* form = new QFormLayout(g);
    // Index 0 is X and index 1 is Y, both for these texts and for the number given to LeaveEdit.
    std::string* texts[2] = {&model.xText, &model.yText};
    for (int i = 0; i < 2; ++i) {
        m_fields[i] = new QLineEdit(EditText(*texts[i]), g);
        form->addRow(i == 0 ? QStringLiteral("X") : QStringLiteral("Y"), m_fields[i]);
        // A field left is rewritten in the form it is kept in.
        connect(m_fields[i], &QLineEdit::editingFinished, this, [this, i] {
            // The reference names the model's own string, so after LeaveEdit it holds whatever the
            // model left there, and that is what the edit shows.
            std::string& text = i == 0 ? m_model.xText : m_model.yText;
            text = m_fields[i]->text().toStdString();
            m_model.LeaveEdit(i);
            m_fields[i]->setText(EditText(text));
        });
    }
    m_fixed = new QCheckBox(QStringLiteral("Fixed Amount"), g);
    m_fixed->setChecked(model.fixed);
    form->addRow(m_fixed);
    box->addWidget(g);
    EditOkCancel(this, box);
}

// Both texts and the Fixed Amount state go in together before Accept, so the model sees the
// numbers along with the mode they belong to.
void CDcodeScaleWindow::accept()
{
    m_model.xText = m_fields[0]->text().toStdString();
    m_model.yText = m_fields[1]->text().toStdString();
    m_model.fixed = m_fixed->isChecked();
    m_model.Accept();
    QDialog::accept();
}

// ---- Polarity ---------------------------------------------------------------------------------

CPolarityWindow::CPolarityWindow(CPolarityDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    EditPlain(this, "Polarity");
    auto* box = new QVBoxLayout(this);
    auto* g = new QGroupBox(QStringLiteral("Set Polarity To"), this);
    auto* row = new QHBoxLayout(g);
    m_dark = new QRadioButton(QStringLiteral("Dark"), g);
    m_clear = new QRadioButton(QStringLiteral("Clear"), g);
    row->addWidget(m_dark);
    row->addWidget(m_clear);
    (model.clear ? m_clear : m_dark)->setChecked(true);
    box->addWidget(g);
    EditOkCancel(this, box);
}

void CPolarityWindow::accept()
{
    // The constructor checks one of the two exclusive buttons, so Dark being off means that Clear
    // is on.
    m_model.clear = !m_dark->isChecked();
    m_model.Accept();
    QDialog::accept();
}

// ---- Add Array --------------------------------------------------------------------------------

CAddArrayWindow::CAddArrayWindow(CAddArrayDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    EditPlain(this, "Add Array");
    auto* box = new QVBoxLayout(this);
    auto* g = new QGroupBox(QStringLiteral("Item Spacing"), this);
    auto* form = new QFormLayout(g);
    m_x = new QLineEdit(EditText(model.xText), g);
    m_y = new QLineEdit(EditText(model.yText), g);
    form->addRow(QStringLiteral("X"), m_x);
    form->addRow(QStringLiteral("Y"), m_y);
    for (int i = 0; i < 2; ++i) {
        // The pointer is captured by value, so each handler keeps its own edit after the loop
        // variable is gone.
        QLineEdit* field = i == 0 ? m_x : m_y;
        connect(field, &QLineEdit::editingFinished, this, [this, i, field] {
            (i == 0 ? m_model.xText : m_model.yText) = field->text().toStdString();
            // The model's string is picked again after this call, since FieldLeft may have
            // rewritten it.
            m_model.FieldLeft(i);
            field->setText(EditText(i == 0 ? m_model.xText : m_model.yText));
        });
    }
    box->addWidget(g);
    EditOkCancel(this, box);
}

void CAddArrayWindow::accept()
{
    m_model.xText = m_x->text().toStdString();
    m_model.yText = m_y->text().toStdString();
    // As in Transcode, the window closes only when the model's Accept returns true.
    if (m_model.Accept())
        QDialog::accept();
}

// ---- Edit Item --------------------------------------------------------------------------------

CItemEditorWindow::CItemEditorWindow(CItemEditor& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    EditPlain(this, "Edit Item");
    // The editor is opened with show, not exec, so the user can go on working in the main window
    // while it is up.
    setModal(false);
    auto* grid = new QGridLayout(this);
    // The grid row under construction. The last widget placed in a row carries the row++, so a
    // widget added after it would land in the next row.
    int row = 0;
    // Makes a button that first collects the fields into the model and then runs its action, so
    // the EditItem functions work on what is on screen. Auto-default is turned off because QDialog
    // would otherwise let Enter press whichever of these buttons comes into play.
    auto button = [this](const char* text, auto action) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, action] {
            Collect();
            action();
        });
        return b;
    };
    seqNo = new QLineEdit(this);
    grid->addWidget(new QLabel(QStringLiteral("Seq No:"), this), row, 0);
    grid->addWidget(seqNo, row, 1);
    grid->addWidget(button("&GoTo", [] { EditItemGoTo(); }), row, 2);
    // The flag gives the direction: false for the << button, true for >>.
    grid->addWidget(button("<<", [] { EditItemStep(false); }), row, 3);
    grid->addWidget(button(">>", [] { EditItemStep(true); }), row, 4);
    deleteItem = new QCheckBox(QStringLiteral("Delete Item"), this);
    grid->addWidget(deleteItem, row++, 5);
    layer = new QLineEdit(this);
    layerName = new QLabel(this);
    grid->addWidget(new QLabel(QStringLiteral("Layer:"), this), row, 0);
    grid->addWidget(layer, row, 1);
    grid->addWidget(layerName, row++, 2, 1, 4);
    numberLabel = new QLabel(QStringLiteral("D-Code:"), this);
    number = new QLineEdit(this);
    description = new QLabel(this);
    grid->addWidget(numberLabel, row, 0);
    grid->addWidget(number, row, 1);
    grid->addWidget(description, row, 2, 1, 3);
    grid->addWidget(button("Find", [] { EditItemFindNext(EditItemFind::Number); }), row++, 5);
    xy = new QLineEdit(this);
    grid->addWidget(new QLabel(QStringLiteral("XY:"), this), row, 0);
    grid->addWidget(xy, row, 1, 1, 4);
    grid->addWidget(button("Find", [] { EditItemFindNext(EditItemFind::Point); }), row++, 5);
    polarity = new QComboBox(this);
    // The model's polarity is this list's index, 0 for Dark and 1 for Clear, so the order of the
    // entries must not change.
    polarity->addItems({QStringLiteral("Dark"), QStringLiteral("Clear")});
    selectGroup = new QCheckBox(QStringLiteral("Select Group"), this);
    grid->addWidget(new QLabel(QStringLiteral("Polarity:"), this), row, 0);
    grid->addWidget(polarity, row, 1);
    grid->addWidget(selectGroup, row++, 2, 1, 2);
    net = new QLineEdit(this);
    grid->addWidget(new QLabel(QStringLiteral("Net:"), this), row, 0);
    grid->addWidget(net, row, 1, 1, 4);
    grid->addWidget(button("Find", [] { EditItemFindNext(EditItemFind::Net); }), row++, 5);
    userData = new QLineEdit(this);
    grid->addWidget(new QLabel(QStringLiteral("UserData:"), this), row, 0);
    grid->addWidget(userData, row, 1, 1, 4);
    grid->addWidget(button("Find", [] { EditItemFindNext(EditItemFind::UserData); }), row++, 5);
    grid->addWidget(button("&Undo", [] { EditItemUndo(); }), row, 0);
    grid->addWidget(button("&Redraw", [] { EditItemRedraw(); }), row, 1);
    apply = button("&Apply", [] { EditItemApply(); });
    grid->addWidget(apply, row, 2);
    // Reset is built without the button helper because it must not collect: the typed values are
    // to be dropped, and Refresh shows the model's again. As the default button it also answers
    // Enter pressed in a field.
    reset = new QPushButton(QStringLiteral("&Reset"), this);
    reset->setDefault(true);
    connect(reset, &QPushButton::clicked, this, [this] {
        m_model.Reset();
        Refresh();
    });
    grid->addWidget(reset, row, 3);
    grid->addWidget(button("&Close", [] { EditItemClose(); }), row, 4);
    char text[64] = {};
    ProfileGetText("Settings", "EditItemPos", "0 0", text, sizeof text);
    int left = 0, top = 0;
    // Both numbers must be read before the window moves. "120 80" puts it at x 120, y 80, while
    // "120" alone makes sscanf return 1 and leaves the placement to Qt.
    if (std::sscanf(text, "%d %d", &left, &top) == 2)
        move(left, top);
    // Comes last because Refresh writes to nearly every widget created above, and the pointers
    // must be set by then.
    Refresh();
}

// Stores the position in the "x y" form the constructor reads. After CloseItemEditor this runs
// once the event loop carries out deleteLater, not during the call itself.
CItemEditorWindow::~CItemEditorWindow()
{
    char text[64];
    // pos and move both count the window frame, so saving and restoring does not make the window
    // drift. Two ints with signs and a space need at most 24 bytes with the terminator, well
    // within the buffer.
    std::snprintf(text, sizeof text, "%d %d", pos().x(), pos().y());
    ProfilePutString("Settings", "EditItemPos", text);
}

// Overwrites the widgets with the model's values, so anything typed but not collected is lost. The
// edits, check boxes and combo box have no handlers connected here, so no guard flag is needed.
void CItemEditorWindow::Refresh()
{
    seqNo->setText(EditText(m_model.seqNo));
    layer->setText(EditText(m_model.layerText));
    layerName->setText(EditText(m_model.layerName));
    numberLabel->setText(EditText(m_model.numberLabel));
    number->setText(EditText(m_model.numberText));
    description->setText(EditText(m_model.description));
    xy->setText(EditText(m_model.xyText));
    polarity->setCurrentIndex(m_model.polarity);
    selectGroup->setChecked(m_model.selectGroup);
    deleteItem->setChecked(m_model.deleteItem);
    net->setText(EditText(m_model.netText));
    userData->setText(EditText(m_model.userDataText));
    // canApply governs Apply and Reset together; the other buttons stay enabled.
    apply->setEnabled(m_model.canApply);
    reset->setEnabled(m_model.canApply);
}

// The counterpart of Refresh for the fields a user can change. The layer name, number label and
// description are labels that flow one way, from the model.
void CItemEditorWindow::Collect()
{
    m_model.seqNo = seqNo->text().toStdString();
    m_model.layerText = layer->text().toStdString();
    m_model.numberText = number->text().toStdString();
    m_model.xyText = xy->text().toStdString();
    m_model.polarity = polarity->currentIndex();
    m_model.selectGroup = selectGroup->isChecked();
    m_model.deleteItem = deleteItem->isChecked();
    m_model.netText = net->text().toStdString();
    m_model.userDataText = userData->text().toStdString();
}

// Escape closes it as Close does.
void CItemEditorWindow::reject() { EditItemClose(); }

// ---- the window side ----------------------------------------------------------------------------

template <class W, class M>
bool RunEditWindow(M& model, QWidget* parent)
{
    // The window lives on the stack and exec blocks until it closes, so the model passed by
    // reference has to last only for this call. The result is true when the dialog was accepted
    // and false when it was dismissed.
    W window(model, parent);
    return window.exec() == QDialog::Accepted;
}

// The window class is named in the call, because it cannot be deduced, while the model type
// follows from the argument.
bool CQtWindowDialogs::ShowRotate(CRotateDialog& d) { return RunEditWindow<CRotateWindow>(d, m_parent); }
bool CQtWindowDialogs::ShowScale(CScaleDialog& d) { return RunEditWindow<CScaleWindow>(d, m_parent); }
bool CQtWindowDialogs::ShowSegmentArcs(CSegmentArcsDialog& d) { return RunEditWindow<CSegmentArcsWindow>(d, m_parent); }
bool CQtWindowDialogs::ShowTranscode(CTranscodeDialog& d) { return RunEditWindow<CTranscodeWindow>(d, m_parent); }
bool CQtWindowDialogs::ShowDcodeScale(CDcodeScaleDialog& d) { return RunEditWindow<CDcodeScaleWindow>(d, m_parent); }
bool CQtWindowDialogs::ShowExplodeCustoms(CExplodeCustomsDlg& d)
{
    CExplodeCustomsWindow window(d, m_parent);
    return window.exec() == QDialog::Accepted;
}
bool CQtWindowDialogs::ShowPolarity(CPolarityDialog& d) { return RunEditWindow<CPolarityWindow>(d, m_parent); }
bool CQtWindowDialogs::ShowAddArray(CAddArrayDialog& d) { return RunEditWindow<CAddArrayWindow>(d, m_parent); }

bool CQtWindowDialogs::OpenItemEditor(CItemEditor& editor)
{
    // Closing the previous editor first keeps m_itemEditor pointing at the single window in use.
    CloseItemEditor();
    // This window goes on the heap because show returns at once. It keeps a reference to the
    // editor model, which must therefore outlive it.
    auto* window = new CItemEditorWindow(editor, m_parent);
    window->show();
    m_itemEditor = window;
    return true;
}

void CQtWindowDialogs::RefreshItemEditor()
{
    // With no editor open the pointer is null, the cast gives null and nothing happens. Another
    // kind of window in m_itemEditor would be passed over in the same way.
    if (auto* w = dynamic_cast<CItemEditorWindow*>(m_itemEditor))
        w->Refresh();
}

void CQtWindowDialogs::CloseItemEditor()
{
    if (m_itemEditor) {
        // hide takes the window off the screen now, and deleteLater puts off its destruction until
        // control is back in the event loop. A close may start from one of the window's own
        // buttons, and deleting it at once would destroy the button while its clicked signal is
        // still being handled.
        m_itemEditor->hide();
        m_itemEditor->deleteLater();
    }
    // Cleared straight away, so that a refresh or a second close arriving before the deferred
    // deletion finds no window to touch.
    m_itemEditor = nullptr;
}
