/*
 * Keeps a dialog and a CPartIdDialogModel in step in two directions: Read takes the widgets into
 * the model, Follow writes the model back into the widgets and sets what is enabled. Handlers for
 * actions that change the model run Read first, then the model's action, then Follow, so typed
 * input is not lost when the widgets are rewritten. The flag m_following marks a Follow in
 * progress and makes Read and OnSlotEdited do nothing meanwhile. OK closes the window only when
 * the model returns no refusal.
 */
#include "assembly/identify/ui/PartIdWindow.h"

#include <initializer_list>
#include <string>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "appsvc/Messages.h"
#include "assembly/identify/ui/SelectPackageDefsWindow.h"
#include "core/Exceptions.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

QString PartIdText(const char* text) { return QString::fromLatin1(text); }

}  // namespace

CPartIdWindow::CPartIdWindow(CPartIdDialogModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(model.Caption()));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(PartIdText(kPartIdColumnLabel), this), 0, 1);
    grid->addWidget(new QLabel(PartIdText("Modified"), this), 0, 2);
    grid->addWidget(new QLabel(PartIdText("SilkScreen"), this), 0, 3);
    // Both boxes are created even when the model does not show them, because Follow sets them
    // without a null test. In that case they are hidden and plain labels take their grid cells.
    m_top = new QCheckBox(PartIdText("Top Layers:"), this);
    m_bottom = new QCheckBox(PartIdText("Bottom Layers:"), this);
    if (model.SideBoxesShown()) {
        grid->addWidget(m_top, 1, 0);
        grid->addWidget(m_bottom, 2, 0);
    } else {
        m_top->hide();
        m_bottom->hide();
        grid->addWidget(new QLabel(PartIdText("Top Layers:"), this), 1, 0);
        grid->addWidget(new QLabel(PartIdText("Bottom Layers:"), this), 2, 0);
    }
    // Builds the edit and drop-down button of one layer slot and records them under the slot's
    // number. Read and Follow walk all slots up to kPartIdSlotCount and dereference these entries,
    // so each slot must get its cell here before the first Follow at the end of the constructor.
    auto slotCell = [this](int slot) {
        auto* cell = new QWidget(this);
        auto* h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        auto* edit = new QLineEdit(cell);
        edit->setMaximumWidth(70);
        auto* pick = new QToolButton(cell);
        pick->setArrowType(Qt::DownArrow);
        h->addWidget(edit);
        h->addWidget(pick);
        m_edits[static_cast<size_t>(slot)] = edit;
        m_picks[static_cast<size_t>(slot)] = pick;
        // editingFinished comes with Enter or when the edit loses the focus, not with each key, so
        // half-typed numbers are not checked.
        connect(edit, &QLineEdit::editingFinished, this, [this, slot] { OnSlotEdited(slot); });
        connect(pick, &QToolButton::clicked, this, [this, slot, pick] {
            // A click on a tool button does not take the focus from an edit by default, so text
            // just typed may not have reached the model yet. Read brings it in before the choices
            // are asked for.
            Read();
            QMenu menu(this);
            for (int layer : m_model.PickChoices(slot)) {
                // Layers count from 0 in the model and from 1 on screen: layer 0 is listed as "1",
                // layer 5 as "6". A negative layer is listed as "None", or as "New" in a paste
                // slot while paste generation is on.
                const QString text = layer < 0 ? PartIdText(slot == kSlotTopPaste || slot == kSlotBottomPaste
                                                                ? (m_model.generatePaste ? "New" : "None")
                                                                : "None")
                                               : QString::number(layer + 1);
                QAction* action = menu.addAction(text);
                // The action carries the model's own layer number, so the choice below does not
                // depend on the text shown.
                action->setData(layer);
            }
            // The menu opens at the button's lower left corner. exec() returns null when it is
            // dismissed, and then no slot is picked.
            if (QAction* chosen = menu.exec(pick->mapToGlobal(QPoint(0, pick->height())))) {
                m_model.PickSlot(slot, chosen->data().toInt());
                Follow();
            }
        });
        return cell;
    };
    // Row 1 holds the top side and row 2 the bottom side; the columns follow the headings set
    // above.
    grid->addWidget(slotCell(kSlotTop), 1, 1);
    grid->addWidget(slotCell(kSlotTopPaste), 1, 2);
    grid->addWidget(slotCell(kSlotSilkTop), 1, 3);
    grid->addWidget(slotCell(kSlotBottom), 2, 1);
    grid->addWidget(slotCell(kSlotBottomPaste), 2, 2);
    grid->addWidget(slotCell(kSlotSilkBottom), 2, 3);
    layout->addLayout(grid);

    m_twoPin = new QCheckBox(PartIdText("Run 2 pin part orientation check"), this);
    m_silk = new QCheckBox(PartIdText("Use SilkScreen layers to verify 2 pin part orientation"), this);
    layout->addWidget(m_twoPin);
    layout->addWidget(m_silk);
    auto* tolerance = new QHBoxLayout;
    tolerance->addWidget(new QLabel(PartIdText("Tolerance:"), this));
    m_tolerance = new QLineEdit(this);
    tolerance->addWidget(m_tolerance);
    tolerance->addStretch();
    layout->addLayout(tolerance);
    auto* drill = new QHBoxLayout;
    auto* drillLabel = new QLabel(PartIdText("Thru-hole Drill Layer:"), this);
    // Built even when the drill row is not shown, since Follow fills this slot's edit like the
    // others. Only its visibility depends on the model.
    QWidget* drillCell = slotCell(kSlotDrill);
    drill->addWidget(drillLabel);
    drill->addWidget(drillCell);
    drill->addStretch();
    layout->addLayout(drill);
    drillLabel->setVisible(model.DrillRowShown());
    drillCell->setVisible(model.DrillRowShown());
    m_report = new QCheckBox(PartIdText("Report unidentified pads"), this);
    m_noPrompts = new QCheckBox(PartIdText("Do not prompt for component information"), this);
    layout->addWidget(m_report);
    layout->addWidget(m_noPrompts);
    // One row: "Generate Paste" with "Paste Options..." (Library mode), or "Find Additional Part
    // Instances On:" with its two sides (Select mode).
    auto* pasteRow = new QHBoxLayout;
    m_paste = new QCheckBox(PartIdText("Generate Paste"), this);
    m_pasteOptions = new QPushButton(PartIdText("Paste Options..."), this);
    m_additional = new QLabel(PartIdText("Find Additional Part Instances On:"), this);
    m_additionalTop = new QCheckBox(PartIdText("Top Layer"), this);
    m_additionalBottom = new QCheckBox(PartIdText("Bottom Layer"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_paste, m_pasteOptions, m_additional, m_additionalTop,
                                                       m_additionalBottom})
        pasteRow->addWidget(w);
    pasteRow->addStretch();
    layout->addLayout(pasteRow);
    // These visibilities are set once from the model here. Follow changes only the enabled state
    // and the contents, so the model's mode has to be settled before the window is built.
    m_paste->setVisible(model.GeneratePasteEnabled());
    m_pasteOptions->setVisible(model.GeneratePasteEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{m_additional, m_additionalTop, m_additionalBottom})
        w->setVisible(model.AdditionalShown());
    auto* libraryRow = new QHBoxLayout;
    m_loadLibrary = new QPushButton(PartIdText("Load Library..."), this);
    m_selectFootprints = new QPushButton(PartIdText("Select Footprints..."), this);
    libraryRow->addWidget(m_loadLibrary);
    libraryRow->addWidget(m_selectFootprints);
    libraryRow->addStretch();
    layout->addLayout(libraryRow);
    m_loadLibrary->setVisible(model.LibraryButtonsShown());
    m_selectFootprints->setVisible(model.LibraryButtonsShown());
    auto* buttons = new QHBoxLayout;
    m_selectPackages = new QPushButton(PartIdText("Select Packages"), this);
    // Needs package lines as well as the mode, because the click handler builds its selection
    // model from those lines.
    m_selectPackages->setVisible(model.SelectPackagesShown() && model.PackageLines());
    buttons->addWidget(m_selectPackages);
    buttons->addStretch();
    m_ok = new QPushButton(PartIdText("OK"), this);
    auto* cancel = new QPushButton(PartIdText("Cancel"), this);
    m_ok->setDefault(true);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // clicked is used here and for the other boxes because setChecked() in Follow does not emit
    // it; a refresh therefore cannot set off these handlers. Read leaves the paste box out, so its
    // state is handed over separately.
    connect(m_paste, &QCheckBox::clicked, this, [this] {
        Read();
        m_model.SetGeneratePaste(m_paste->isChecked());
        Follow();
    });
    // Read must come before the action: Follow rewrites the slot edits from the model, and
    // anything typed but not yet taken over would be replaced by the old text.
    connect(m_pasteOptions, &QPushButton::clicked, this, [this] {
        Read();
        m_model.ChoosePasteOptions();
        Follow();
    });
    connect(m_loadLibrary, &QPushButton::clicked, this, [this] {
        Read();
        m_model.LoadLibrary();
        Follow();
    });
    connect(m_selectFootprints, &QPushButton::clicked, this, [this] {
        Read();
        m_model.SelectFootprints();
        Follow();
    });
    // These boxes can change what else is enabled, so each click ends in Follow. For the two-pin
    // box SetTwoPin is called again after Read, which makes it the last call on the model and not
    // the SetSilk inside Read.
    for (QCheckBox* box : {m_top, m_bottom, m_twoPin, m_silk})
        connect(box, &QCheckBox::clicked, this, [this, box] {
            Read();
            if (box == m_twoPin)
                m_model.SetTwoPin(m_twoPin->isChecked());
            Follow();
        });
    connect(m_selectPackages, &QPushButton::clicked, this, [this] {
        if (!m_model.PackageLines())
            return;
        CSelectPackageDefsModel packages(*m_model.PackageLines());
        CSelectPackageDefsWindow window(packages, this);
        window.exec();
    });
    connect(m_ok, &QPushButton::clicked, this, &CPartIdWindow::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The first fill has to wait until all widgets exist, as Follow dereferences them without
    // tests.
    Follow();
}

// Takes the widgets into the model without showing any message. The paste box is not read here;
// its click handler passes it on.
void CPartIdWindow::Read()
{
    if (m_following)
        return;
    // When the side boxes are hidden, the model keeps its own top and bottom values. The
    // additional-instance boxes below are treated the same way.
    if (m_model.SideBoxesShown()) {
        m_model.top = m_top->isChecked();
        m_model.bottom = m_bottom->isChecked();
    }
    m_model.SetTwoPin(m_twoPin->isChecked());
    m_model.SetSilk(m_silk->isChecked());
    m_model.reportPads = m_report->isChecked();
    m_model.noPrompts = m_noPrompts->isChecked();
    if (m_model.AdditionalShown()) {
        m_model.apiTop = m_additionalTop->isChecked();
        m_model.apiBottom = m_additionalBottom->isChecked();
    }
    m_model.toleranceText = m_tolerance->text().toStdString();
    // Only slots whose text differs from the model's are parsed and set, so an untouched slot
    // keeps its layer without a round trip through text. This path uses SetSlotLayer and reports
    // nothing; the check with a message is TypeSlot in OnSlotEdited.
    for (int slot = 0; slot < kPartIdSlotCount; ++slot) {
        const std::string text = m_edits[static_cast<size_t>(slot)]->text().toStdString();
        if (text != m_model.layerSlots[static_cast<size_t>(slot)].text)
            m_model.SetSlotLayer(slot, m_model.ParseSlotText(text));
    }
}

// Rewrites the widgets from the model. Call it after each change to the model that can alter a
// value shown or an enabled state.
void CPartIdWindow::Follow()
{
    m_following = true;
    m_top->setChecked(m_model.top);
    m_bottom->setChecked(m_model.bottom);
    m_twoPin->setChecked(m_model.twoPin);
    // A forced two-pin check shows its state but cannot be clicked.
    m_twoPin->setEnabled(!m_model.TwoPinForced());
    m_silk->setChecked(m_model.silk);
    m_silk->setEnabled(m_model.SilkCheckEnabled());
    m_report->setChecked(m_model.reportPads);
    m_noPrompts->setChecked(m_model.noPrompts);
    m_paste->setChecked(m_model.generatePaste);
    m_pasteOptions->setEnabled(m_model.PasteOptionsEnabled());
    m_selectFootprints->setEnabled(m_model.SelectFootprintsEnabled());
    m_additionalTop->setChecked(m_model.apiTop);
    m_additionalTop->setEnabled(m_model.AdditionalTopEnabled());
    m_additionalBottom->setChecked(m_model.apiBottom);
    m_additionalBottom->setEnabled(m_model.AdditionalBottomEnabled());
    // Filled only while the edit is empty, so text the user has entered stays as typed. The first
    // call from the constructor puts the model's initial tolerance in.
    if (m_tolerance->text().isEmpty())
        m_tolerance->setText(QString::fromStdString(m_model.toleranceText));
    for (int slot = 0; slot < kPartIdSlotCount; ++slot) {
        // Afterwards the edit's text equals the slot's text in the model, the state that Read and
        // OnSlotEdited compare against to detect a change. A refused entry is also replaced here
        // by what the model holds.
        m_edits[static_cast<size_t>(slot)]->setText(
            QString::fromStdString(m_model.layerSlots[static_cast<size_t>(slot)].text));
        const bool on = m_model.SlotEnabled(slot);
        m_edits[static_cast<size_t>(slot)]->setEnabled(on);
        m_picks[static_cast<size_t>(slot)]->setEnabled(on);
    }
    m_following = false;
}

void CPartIdWindow::OnSlotEdited(int slot)
{
    // Ignores a signal that arrives while Follow is rewriting the edits, when a text may not be
    // the user's.
    if (m_following)
        return;
    const std::string text = m_edits[static_cast<size_t>(slot)]->text().toStdString();
    // Leaving an edit without a change also emits editingFinished; equal text means there is
    // nothing to check.
    if (text == m_model.layerSlots[static_cast<size_t>(slot)].text)
        return;
    // TypeSlot returns a text only when it refuses the entry. Follow runs in either case, as an
    // accepted layer can affect other widgets and a refused one must not stay on screen as if it
    // were set.
    if (const auto refusal = m_model.TypeSlot(slot, text))
        ShowMessage(MSGICON_EXCLAMATION, "Warning", *refusal);
    Follow();
}

void CPartIdWindow::OnOK()
{
    // Brings in everything still only in the widgets, such as the tolerance, before the model
    // checks it.
    Read();
    if (const auto refusal = m_model.Ok()) {
        // An empty refusal is still a refusal: the window stays open, but no message box appears.
        if (!refusal->empty())
            ShowMessage(MSGICON_EXCLAMATION, "Warning", *refusal);
        // Shows the state the model is in after its check, so the user goes on from what it really
        // holds.
        Follow();
        return;
    }
    accept();
}
