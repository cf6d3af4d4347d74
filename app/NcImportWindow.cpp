/*
 * Runs two modal dialogs that edit models they refer to but do not own. In the import window Show
 * copies the model into the widgets and Take copies widgets back, with m_filling set during the
 * refill so that its signals do not write half-filled widgets into the model. The dialect, Apply
 * and board size handlers call Take, then the model, then Show; smaller edits go through Changed,
 * which does not refill the widgets. The tools window has no such loop: it reads its widgets with
 * Take when an action needs them.
 */
#include "app/NcImportWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/BoardSizeWindow.h"
#include "app/ButtonGroups.h"
#include "app/ConverterEditorWindow.h"
#include "app/ExportNcWindow.h"
#include "appsvc/BoardSizeDialog.h"
#include "io/convert/ToolConverter.h"
#include "io/nc/NcImportDialog.h"
#include "navigator/ui/DropList.h"
#include "layers/LayerTable.h"
#include "view/PreviewDraw.h"
#include "view/ui/QImageDrawPort.h"

namespace {

QString NcQ(const std::string& text) { return QString::fromStdString(text); }

// A QButtonGroup is not a widget and has no enabled state of its own, so the state is set button
// by button.
void EnableGroup(QButtonGroup* group, bool on)
{
    for (QAbstractButton* b : group->buttons())
        b->setEnabled(on);
}

// Both the label's minimum size and the drawing port in ShowPreview use this size, so the preview
// image fits the label unscaled.
constexpr int kPictureWidth = 240;
constexpr int kPictureHeight = 180;

}  // namespace

CNCImportWindow::CNCImportWindow(CNCImportDlg& model, CLayerTable& design, QWidget* parent)
    : QDialog(parent), m_model(model), m_design(design)
{
    setWindowTitle(QString::fromLatin1(CNCImportDlg::kCaption));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    top->addLayout(left);
    top->addLayout(right);

    auto* form = new QFormLayout;
    auto* destinationRow = new QHBoxLayout;
    m_destination = new QLineEdit(this);
    m_pick = new QToolButton(this);
    m_pick->setArrowType(Qt::DownArrow);
    destinationRow->addWidget(m_destination);
    destinationRow->addWidget(m_pick);
    form->addRow(QStringLiteral("Destination Layer:"), destinationRow);
    m_table = new QComboBox(this);
    form->addRow(QStringLiteral("NC Tool Table:"), m_table);
    m_dialect = new QComboBox(this);
    // Filled once, before the signal is connected: the first addItem makes index 0 current, and
    // the handler would otherwise run while later widgets are still null.
    for (const std::string& name : CNCImportDlg::DialectChoices())
        m_dialect->addItem(NcQ(name));
    form->addRow(QStringLiteral("Dialect:"), m_dialect);
    m_digitsLabel = new QLabel(QStringLiteral("m.n:"), this);
    m_digits = new QComboBox(this);
    // Editable, so a format that is not among the model's choices can be typed; Take reads the
    // text, not the index.
    m_digits->setEditable(true);
    form->addRow(m_digitsLabel, m_digits);
    left->addLayout(form);

    auto* groups = new QGridLayout;
    auto* row1 = new QHBoxLayout;
    m_mode = RadioGroup(this, row1, "Mode", {"Absolute", "Incremental"}, Qt::Vertical);
    m_zeros = RadioGroup(this, row1, "Zero Suppression", {"None", "Leading", "Trailing"}, Qt::Vertical);
    m_units = RadioGroup(this, row1, "Units", {"Inch", "Metric"}, Qt::Vertical);
    auto* row2 = new QHBoxLayout;
    m_charset = RadioGroup(this, row2, "Character Set", {"ASCII", "EBCDIC", "EIA"}, Qt::Vertical);
    m_plating = RadioGroup(this, row2, "Plating", {"Plated", "Nonplated", "Both"}, Qt::Vertical);
    groups->addLayout(row1, 0, 0);
    groups->addLayout(row2, 1, 0);
    left->addLayout(groups);
    m_rnm02 = new QCheckBox(QStringLiteral("RnM02: 'n' is total number of instances"), this);
    left->addWidget(m_rnm02);
    m_applyToAll = new QCheckBox(QStringLiteral("Apply to All"), this);
    left->addWidget(m_applyToAll);
    left->addWidget(new QLabel(QStringLiteral("Apply to: ") + NcQ(m_model.applyTo), this));

    m_size = new QLabel(this);
    m_picture = new QLabel(this);
    m_picture->setMinimumSize(kPictureWidth, kPictureHeight);
    m_sample = new QListWidget(this);
    right->addWidget(m_size);
    right->addWidget(m_picture);
    right->addWidget(new QLabel(QStringLiteral("Format Sample"), this));
    right->addWidget(m_sample);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* setDefault = buttons->addButton(QStringLiteral("Set As Default"), QDialogButtonBox::ActionRole);
    auto* useDefault = buttons->addButton(QStringLiteral("Use Default"), QDialogButtonBox::ActionRole);
    m_apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
    m_boardSize = new QPushButton(QStringLiteral("Set Min/Max Board Size..."), this);
    right->addWidget(m_boardSize);
    right->addWidget(buttons);

    connect(m_pick, &QToolButton::clicked, this, [this] {
        // Every layer of every type, no special row.
        const int layer = PickLayerDropList(m_design, m_pick, m_destination, m_model.destination - 1, 0x2FFFFC1);
        // The model counts layers from one while the list is given the current layer less one, so
        // layer 5 goes in as 4. A result of 0 or less leaves the destination as it was.
        if (layer > 0) {
            m_model.SetDestination(layer);
            Show();
        }
    });
    connect(m_destination, &QLineEdit::editingFinished, this, [this] {
        // Text that is not a whole number, such as "12a", is handed over as 0. Show then rewrites
        // the field from the model, which gives an empty field for a destination of 0. setText
        // does not emit editingFinished, so this does not repeat.
        bool ok = false;
        const int layer = m_destination->text().toInt(&ok);
        m_model.SetDestination(ok ? layer : 0);
        Show();
    });
    // Show sets the index itself; without the guard that would choose the dialect again and call
    // Show from within Show.
    connect(m_dialect, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling)
            return;
        // Show refills the widgets from the model, so what stands in them must be stored first or
        // the refill would lose it. Apply to All, which has no handler, reaches the model through
        // Take alone.
        Take();
        m_model.ChooseDialect(index);
        Show();
    });
    // The model gets the new id while its characterSet still holds the value last stored; Changed
    // then copies the id there with the other fields.
    connect(m_charset, &QButtonGroup::idClicked, this, [this](int id) {
        m_model.ChooseCharacterSet(id);
        Changed();
    });
    // idClicked comes from the user's clicks and not from a button checked by code. The box and
    // the two combo boxes below do signal when Show fills them, which is why Changed tests
    // m_filling.
    for (QButtonGroup* g : {m_mode, m_zeros, m_units, m_plating})
        connect(g, &QButtonGroup::idClicked, this, [this](int) { Changed(); });
    connect(m_rnm02, &QCheckBox::toggled, this, [this](bool) { Changed(); });
    connect(m_table, &QComboBox::currentIndexChanged, this, [this](int) { Changed(); });
    connect(m_digits, &QComboBox::currentTextChanged, this, [this](const QString&) { Changed(); });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        Take();
        m_model.Apply();
        Show();
    });
    // No Take here: the widgets are about to be overwritten with what the model holds after
    // UseDefault.
    connect(useDefault, &QPushButton::clicked, this, [this] {
        m_model.UseDefault();
        Show();
    });
    connect(setDefault, &QPushButton::clicked, this, [this] {
        Take();
        m_model.SetAsDefault();
    });
    connect(m_boardSize, &QPushButton::clicked, this, [this] {
        // The size window works on its own model, so Cancel leaves the import model untouched.
        // Take waits until the size is accepted, but must come before Show refills the widgets.
        CBoardSizeModel board(m_model.BoardSize());
        CBoardSizeWindow window(board, this);
        if (window.exec() != QDialog::Accepted)
            return;
        Take();
        m_model.SetBoardSize(board.Ok());
        Show();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Take();
        // A refused field keeps the dialog open (the model said why).
        if (m_model.Ok())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Last, because it fills widgets made throughout the constructor and ends by drawing the first
    // preview.
    Show();
}

// Refills the window from the model and redraws the preview. Needed after a model call that may
// change more than one field; unsaved widget contents are lost, so callers that want to keep them
// run Take first.
void CNCImportWindow::Show()
{
    m_filling = true;
    m_destination->setText(m_model.destination > 0 ? QString::number(m_model.destination) : QString());
    m_destination->setEnabled(m_model.DestinationEnabled());
    m_pick->setEnabled(m_model.DestinationEnabled());
    // Clearing emits currentIndexChanged with no entry current; without m_filling the handler
    // would store an empty tool table name just before it is read below.
    m_table->clear();
    for (const std::string& name : m_model.ToolTableChoices())
        m_table->addItem(NcQ(name));
    // The box is not editable, so a name missing from the choices leaves the first entry current,
    // and the next Take stores that entry's name.
    m_table->setCurrentText(NcQ(m_model.toolTable));
    m_table->setEnabled(m_model.ToolTableEnabled());
    m_dialect->setCurrentIndex(m_model.dialectIndex);
    m_digitsLabel->setText(NcQ(m_model.DigitsLabel()));
    m_digits->clear();
    for (const std::string& choice : m_model.DigitChoices())
        m_digits->addItem(NcQ(choice));
    // In an editable box this sets the text even if no choice matches, so a typed format survives
    // the refill.
    m_digits->setCurrentText(NcQ(m_model.digits));
    m_digits->setVisible(m_model.DigitsShown());
    m_digits->setEnabled(m_model.DigitsShown());
    CheckButton(m_mode, m_model.modeIndex);
    CheckButton(m_zeros, m_model.zeroSuppression);
    CheckButton(m_units, m_model.metric ? 1 : 0);
    EnableGroup(m_units, m_model.UnitsEnabled());
    CheckButton(m_charset, m_model.characterSet);
    CheckButton(m_plating, m_model.plating);
    m_rnm02->setChecked(m_model.rnM02);
    m_rnm02->setEnabled(m_model.RnM02Enabled());
    m_boardSize->setEnabled(m_model.BoardSizeEnabled());
    m_applyToAll->setChecked(m_model.applyToAll);
    m_applyToAll->setEnabled(m_model.ApplyToAllEnabled());
    m_sample->clear();
    for (const std::string& line : m_model.SampleLines())
        m_sample->addItem(NcQ(line));
    m_filling = false;
    m_apply->setEnabled(m_model.ApplyEnabled());
    ShowPreview();
}

// Copies the widgets into the model, except the destination and the dialect, which their own
// handlers hand over. Does nothing during a refill, when the widgets are a mix of old and new
// values.
void CNCImportWindow::Take()
{
    if (m_filling)
        return;
    m_model.toolTable = m_table->currentText().toStdString();
    m_model.digits = m_digits->currentText().toStdString();
    // checkedId is -1 when no button of the group is checked; max turns that into 0, the first
    // choice. The units below need no such step, as -1 is not 1 and gives inch.
    m_model.modeIndex = std::max(0, m_mode->checkedId());
    m_model.zeroSuppression = std::max(0, m_zeros->checkedId());
    m_model.metric = m_units->checkedId() == 1;
    m_model.characterSet = std::max(0, m_charset->checkedId());
    m_model.plating = std::max(0, m_plating->checkedId());
    m_model.rnM02 = m_rnm02->isChecked();
    m_model.applyToAll = m_applyToAll->isChecked();
}

// Stores an edit and updates the Apply button without a refill, so the cursor in the digits field
// is not disturbed while typing. The preview stays as it was until the next Show.
void CNCImportWindow::Changed()
{
    if (m_filling)
        return;
    Take();
    m_apply->setEnabled(m_model.ApplyEnabled());
}

// The preview layer through the view's drawing port, its size in red when out of range.
void CNCImportWindow::ShowPreview()
{
    m_size->setText(NcQ(m_model.SizeText()));
    m_size->setStyleSheet(m_model.SizeOutOfRange() ? QStringLiteral("color: red") : QString());
    // A fresh port for each call, so nothing of the former preview remains; the pixmap holds the
    // finished picture and the port can go at the end of the function.
    CQImageDrawPort port(kPictureWidth, kPictureHeight, 0);
    DrawLayerPreview(m_model.PreviewLayer(), port, m_model.PreviewExtents());
    m_picture->setPixmap(QPixmap::fromImage(port.Image()));
}

// ---- Import NC Tools ---------------------------------------------------------------------------

CNCImportToolsWindow::CNCImportToolsWindow(CNCImportToolsDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CNCImportToolsDlg::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* fileRow = new QHBoxLayout;
    m_file = new QLineEdit(NcQ(m_model.fileName), this);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    fileRow->addWidget(m_file);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("Filename:"), fileRow);
    m_format = new QComboBox(this);
    for (const tagTOOLCONVERTER* c : m_model.Offered())
        m_format->addItem(NcQ(c->text));
    // The model's converter is an index into Offered(), so the entries must stay in that order.
    m_format->setCurrentIndex(m_model.converter);
    form->addRow(QStringLiteral("Format:"), m_format);
    m_destination = new QComboBox(this);
    for (const std::string& d : m_model.Destinations())
        m_destination->addItem(NcQ(d));
    m_destination->setCurrentText(NcQ(m_model.destination));
    form->addRow(QStringLiteral("Destination:"), m_destination);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_new = buttons->addButton(QStringLiteral("&New Converter..."), QDialogButtonBox::ActionRole);
    m_edit = buttons->addButton(QStringLiteral("&Edit Converter..."), QDialogButtonBox::ActionRole);
    // Called by hand for the first state, since the signal is connected on the next line. The Edit
    // button must exist by now.
    UpdateEditConverter();
    connect(m_format, &QComboBox::currentIndexChanged, this, [this] { UpdateEditConverter(); });
    connect(m_new, &QPushButton::clicked, this, [this] { OpenEditor(false); });
    connect(m_edit, &QPushButton::clicked, this, [this] { OpenEditor(true); });
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, [this] {
        Take();
        // "Description(*.x)\n*.x\n..." pairs: the descriptions make the window's filter.
        const QStringList parts = NcQ(m_model.BrowseFilter()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Even parts are descriptions and odd parts their patterns. "Text(*.txt)\n*.txt\n" splits
        // into two parts and gives the one filter "Text (*.txt)"; a last description without a
        // pattern is dropped.
        QStringList filters;
        for (int i = 0; i + 1 < parts.size(); i += 2)
            filters << QString(parts[i]).replace(QLatin1Char('('), QStringLiteral(" ("));
        const QString chosen =
            QFileDialog::getOpenFileName(this, QStringLiteral("Import NC Tool List"), NcQ(m_model.BrowseFolder()),
                                         filters.join(QStringLiteral(";;")));
        // An empty result means the file dialog was cancelled, and the typed name stays.
        if (!chosen.isEmpty())
            m_file->setText(chosen);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Take();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CNCImportToolsWindow::UpdateEditConverter()
{
    // The index is checked against a newly fetched list before use; it is -1 when the format box
    // is empty.
    const std::vector<const tagTOOLCONVERTER*> offered = m_model.Offered();
    const int at = m_format->currentIndex();
    m_edit->setEnabled(at >= 0 && at < static_cast<int>(offered.size()) &&
                       CanEditToolConverter(offered[static_cast<std::size_t>(at)]->file));
}

// Opens the converter editor, for the chosen converter or for a new one, and rebuilds the format
// list after a save. With nothing saved, the list and the choice stay as they were.
void CNCImportToolsWindow::OpenEditor(bool edit)
{
    Take();
    std::string converter;
    if (edit) {
        const std::vector<const tagTOOLCONVERTER*> offered = m_model.Offered();
        if (m_model.converter < 0 || m_model.converter >= static_cast<int>(offered.size()))
            return;
        converter = offered[static_cast<std::size_t>(m_model.converter)]->file;
    }
    const std::string saved = RunToolConverterEditor(this, m_model.fileName, converter);
    if (saved.empty())
        return;
    // The saved converter is listed by its file name: it becomes the choice.
    m_format->blockSignals(true);
    // Signals are blocked because clear and the first addItem would each run UpdateEditConverter
    // on a half-built list.
    m_format->clear();
    // Offered() is asked again, as the save may have changed it. If no entry's text equals the
    // saved name the first is chosen; if several do, the last one wins.
    int chosen = 0, i = 0;
    for (const tagTOOLCONVERTER* c : m_model.Offered()) {
        m_format->addItem(NcQ(c->text));
        if (c->text == saved)
            chosen = i;
        ++i;
    }
    m_format->setCurrentIndex(chosen);
    m_format->blockSignals(false);
    // The model still holds an index into the old list, so the new one must be stored. The blocked
    // signal also makes the direct call to UpdateEditConverter necessary.
    Take();
    UpdateEditConverter();
}

void CNCImportToolsWindow::Take()
{
    m_model.fileName = m_file->text().toStdString();
    m_model.converter = m_format->currentIndex();
    m_model.destination = m_destination->currentText().toStdString();
}

bool CQtWindowDialogs::ShowNCImport(CNCImportDlg& dialog)
{
    // Without a layer table there is nothing to pick a destination from: no window opens, and the
    // caller sees the same false as for Cancel.
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    CNCImportWindow window(dialog, *design, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowNCImportTools(CNCImportToolsDlg& dialog)
{
    CNCImportToolsWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
