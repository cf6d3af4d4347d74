/*
 * Builds four modal windows over models that the caller owns, and shows them. Each constructor
 * copies the model's texts and flags into widgets, and accept() copies the widgets back before it
 * calls the model's Accept(). Some clicks write to the model earlier: the multi-layer pick buttons
 * store the typed layer text first, and two check boxes of the fill window let the model decide
 * what happens to a third. Cancel therefore does not restore a model that such a click has
 * changed. The CQtWindowDialogs methods at the end run one window each and report whether it
 * closed through OK.
 */
#include "app/CleanupWindows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "app/ExportNcWindow.h"
#include "app/LayerSelectWindow.h"
#include "fab/FillClosedPolylines.h"
#include "fab/SnapToGolden.h"
#include "fab/VectorConsolidate.h"
#include "fab/silkscreen/FixSilkScreen.h"
#include "layers/Layer.h"
#include "layers/LayerSelect.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

QString CleanupText(const std::string& s) { return QString::fromStdString(s); }

// Layers with data of every type but NC and External Net.
constexpr uint32_t kCleanupLayerMask = LFM_NON_EMPTY | (0x3FFFFC0u & ~(LFM_NC | LFM_NC2));

// An edit with its "..." button beside it, in one form row.
QPushButton* CleanupRow(QFormLayout* form, const QString& label, QLineEdit* edit, QWidget* parent)
{
    // The row layout starts without a parent; addRow() gives it to the form, which owns it from
    // then on. The button has the window as parent, so the returned pointer stays good as long as
    // the window lives.
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setFixedWidth(28);
    row->addWidget(button);
    form->addRow(label, row);
    return button;
}

// The rows of a layer drop list under the button; the picked row's text goes into the edit.
void CleanupDropList(QPushButton* button, QLineEdit* edit, const std::vector<std::string>& rows)
{
    // The menu lives on the stack, and its actions die with it. The picked action is read inside
    // the if below, while the menu still exists.
    QMenu menu(button);
    for (const std::string& r : rows)
        menu.addAction(CleanupText(r));
    // exec() blocks until a row is picked and gives null when the menu is dismissed, which leaves
    // the edit as it was. The text is cut at the first blank, so the row "3 Top" puts "3" into the
    // edit.
    if (QAction* picked = menu.exec(button->mapToGlobal(QPoint(0, button->height()))))
        edit->setText(picked->text().section(QLatin1Char(' '), 0, 0));
}

// Builds one row per layer as number, blank, name, the form that CleanupDropList cuts apart again.
std::vector<std::string> CleanupEveryLayer(const CLayerTable& table)
{
    std::vector<std::string> rows;
    // Table slots count from 0 and the shown numbers from 1. An empty slot gives no row but keeps
    // its number: with slot 1 empty, the rows start "1 " and "3 ".
    for (int n = 0; n < table.GetCount(); ++n)
        if (const CLayer* l = table.GetLayer(n))
            rows.push_back(std::to_string(n + 1) + " " + l->GetName());
    return rows;
}

// The multi-layer selection on the current layers: the layers chosen, or none on Cancel.
bool CleanupPickLayers(QWidget* parent, const CLayerTable& table, const std::vector<int>& current,
                       std::vector<int>& picked)
{
    CLayerSelectModel model(table, current, kCleanupLayerMask, 1, false);
    CLayerSelectWindow window(model, parent);
    // Returning here leaves picked untouched, so callers must test the result before they use it.
    if (window.exec() != QDialog::Accepted)
        return false;
    picked = model.Result();
    return true;
}

// Adds the OK and Cancel row and returns the button box, so that a caller can reach the OK button
// itself.
QDialogButtonBox* CleanupButtons(QDialog* dialog, QVBoxLayout* box)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // QDialog::accept is virtual, so OK runs the accept() override of the window passed in, and
    // the fields reach the model before the dialog closes.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    box->addWidget(buttons);
    return buttons;
}

}  // namespace

// The window keeps a reference to the model, which must outlive it.
CConsolidateVectoredItemsWindow::CConsolidateVectoredItemsWindow(CConsolidateVectoredItemsDialog& model,
                                                                 QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Consolidate Vectored Items"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_layers = new QLineEdit(CleanupText(model.layers), this);
    m_pick = CleanupRow(form, QStringLiteral("Layer:"), m_layers, this);
    // The edit and its button share one flag; with only one of them disabled, the layers could
    // still be changed through the other.
    m_layers->setEnabled(model.layersEnabled);
    m_pick->setEnabled(model.layersEnabled);
    m_tolerance = new QLineEdit(CleanupText(model.tolerance), this);
    form->addRow(QStringLiteral("Tolerance:"), m_tolerance);
    m_combine = new QCheckBox(QStringLiteral("Combine items with different D-Codes."), this);
    m_combine->setChecked(model.combine);
    form->addRow(m_combine);
    box->addLayout(form);
    // The typed text goes into the model before PickSelection() is asked, because that call gets
    // no text from the window. After a pick the edit is filled again from the model, which turns
    // the layer numbers into text in LayersPicked(). On Cancel the edit keeps what was typed.
    connect(m_pick, &QPushButton::clicked, this, [this] {
        m_model.layers = m_layers->text().toStdString();
        std::vector<int> picked;
        if (CleanupPickLayers(this, m_model.Table(), m_model.PickSelection(), picked)) {
            m_model.LayersPicked(picked);
            m_layers->setText(CleanupText(m_model.layers));
        }
    });
    CleanupButtons(this, box);
}

// Runs on OK. The fields must be stored before Accept(), which takes no arguments and has just the
// model to work from. The window then closes in every case.
void CConsolidateVectoredItemsWindow::accept()
{
    m_model.layers = m_layers->text().toStdString();
    m_model.tolerance = m_tolerance->text().toStdString();
    m_model.combine = m_combine->isChecked();
    m_model.Accept();
    QDialog::accept();
}

// Both layer edits take a single layer from a drop list, not the multi-layer selection window.
CSnapToGoldWindow::CSnapToGoldWindow(CSnapToGoldDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Snap Pads"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_golden = new QLineEdit(CleanupText(model.golden), this);
    QPushButton* goldenPick = CleanupRow(form, QStringLiteral("Golden Layer:"), m_golden, this);
    m_snap = new QLineEdit(CleanupText(model.snap), this);
    QPushButton* snapPick = CleanupRow(form, QStringLiteral("Snap Layer:"), m_snap, this);
    m_tolerance = new QLineEdit(CleanupText(model.tolerance), this);
    form->addRow(QStringLiteral("Tolerance:"), m_tolerance);
    box->addLayout(form);
    // The rows are asked for at each click, so the list shows what the model offers at that
    // moment. The button pointer is captured by value, since the local variable is gone once the
    // constructor returns.
    connect(goldenPick, &QPushButton::clicked, this,
            [this, goldenPick] { CleanupDropList(goldenPick, m_golden, m_model.GoldenRows()); });
    connect(snapPick, &QPushButton::clicked, this,
            [this, snapPick] { CleanupDropList(snapPick, m_snap, m_model.SnapRows()); });
    CleanupButtons(this, box);
}

// Layer texts typed by hand and picked from the lists arrive here alike, as the plain text of the
// edits.
void CSnapToGoldWindow::accept()
{
    m_model.golden = m_golden->text().toStdString();
    m_model.snap = m_snap->text().toStdString();
    m_model.tolerance = m_tolerance->text().toStdString();
    m_model.Accept();
    QDialog::accept();
}

// Both layer buttons offer the same rows, one for each layer in the table; a choice the model will
// not take is turned down when OK is pressed.
CFixSilkScreenWindow::CFixSilkScreenWindow(CFixSilkScreenDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Fixup SilkScreen"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pad = new QLineEdit(CleanupText(model.padLayer), this);
    QPushButton* padPick = CleanupRow(form, QStringLiteral("Pad Layer:"), m_pad, this);
    m_silk = new QLineEdit(CleanupText(model.silkLayer), this);
    QPushButton* silkPick = CleanupRow(form, QStringLiteral("SilkScreen Layer:"), m_silk, this);
    m_spacing = new QLineEdit(CleanupText(model.spacing), this);
    form->addRow(QStringLiteral("Min Spacing:"), m_spacing);
    m_window = new QCheckBox(QStringLiteral("Window"), this);
    m_window->setChecked(model.window);
    form->addRow(m_window);
    box->addLayout(form);
    connect(padPick, &QPushButton::clicked, this,
            [this, padPick] { CleanupDropList(padPick, m_pad, CleanupEveryLayer(m_model.Table())); });
    connect(silkPick, &QPushButton::clicked, this,
            [this, silkPick] { CleanupDropList(silkPick, m_silk, CleanupEveryLayer(m_model.Table())); });
    CleanupButtons(this, box);
}

void CFixSilkScreenWindow::accept()
{
    m_model.padLayer = m_pad->text().toStdString();
    m_model.silkLayer = m_silk->text().toStdString();
    m_model.spacing = m_spacing->text().toStdString();
    m_model.window = m_window->isChecked();
    // QDialog::accept() is what ends exec(). When the model refuses, it is skipped, and the window
    // stays open with the user's entries for another try. The model's fields already hold the
    // refused values by then.
    if (m_model.Accept())
        QDialog::accept();
}

// The check boxes stand in the order of the check() calls below, under the layer row.
CFillClosedPolylinesWindow::CFillClosedPolylinesWindow(CFillClosedPolylinesDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Fill Closed Polylines"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_layers = new QLineEdit(CleanupText(model.layers), this);
    QPushButton* pick = CleanupRow(form, QStringLiteral("Layer:"), m_layers, this);
    box->addLayout(form);
    // Captures by reference, which is fine because it is called only while the constructor runs.
    const auto check = [&](const char* text, bool on) {
        auto* c = new QCheckBox(QString::fromUtf8(text), this);
        c->setChecked(on);
        box->addWidget(c);
        return c;
    };
    m_outset = check("Outset to width of polyline\n(default is centerline)", model.outset);
    m_close = check("Close open polylines", model.close);
    m_consolidate = check("Consolidate Vectored Items", model.consolidate);
    m_nestedPolys = check("Convert nested polygons to voids", model.nestedPolys);
    m_nestedItems = check("Convert nested flashes/draws to voids", model.nestedItems);
    // The state of the nested items box is stored first, because Follow() sets that box from the
    // model. Without this, a tick the user had just made there would jump back to the older value.
    // The clicked signal comes from the user and not from setChecked(), so filling a box by code
    // does not run these handlers.
    connect(m_nestedPolys, &QCheckBox::clicked, this, [this](bool on) {
        m_model.nestedItems = m_nestedItems->isChecked();
        m_model.NestedPolysClicked(on);
        Follow();
    });
    // Same order as above: store the dependent box, let the model react, then show the result.
    connect(m_consolidate, &QCheckBox::clicked, this, [this](bool on) {
        m_model.nestedItems = m_nestedItems->isChecked();
        m_model.ConsolidateClicked(on);
        Follow();
    });
    connect(pick, &QPushButton::clicked, this, [this] {
        m_model.layers = m_layers->text().toStdString();
        std::vector<int> picked;
        if (CleanupPickLayers(this, m_model.Table(), m_model.PickSelection(), picked)) {
            m_model.LayersPicked(picked);
            m_layers->setText(CleanupText(m_model.layers));
        }
    });
    // Must come before Follow(), which writes the button's text through m_ok.
    m_ok = CleanupButtons(this, box)->button(QDialogButtonBox::Ok);
    Follow();
}

// Brings the widgets that depend on other choices in line with the model: whether nested items can
// be ticked, whether it is ticked, and what the OK button says. Call it after each model change
// that can affect them.
void CFillClosedPolylinesWindow::Follow()
{
    m_nestedItems->setEnabled(m_model.NestedItemsEnabled());
    m_nestedItems->setChecked(m_model.nestedItems);
    m_ok->setText(QString::fromUtf8(m_model.OkText()));
}

// The outset and close boxes have no click handler, so this is where their state reaches the
// model.
void CFillClosedPolylinesWindow::accept()
{
    m_model.layers = m_layers->text().toStdString();
    m_model.outset = m_outset->isChecked();
    m_model.close = m_close->isChecked();
    m_model.consolidate = m_consolidate->isChecked();
    m_model.nestedPolys = m_nestedPolys->isChecked();
    m_model.nestedItems = m_nestedItems->isChecked();
    m_model.Accept();
    QDialog::accept();
}

// The window exists for the length of this call, while the dialog model belongs to the caller and
// holds the entered values afterwards.
bool CQtWindowDialogs::ShowConsolidateVectoredItems(CConsolidateVectoredItemsDialog& dialog)
{
    CConsolidateVectoredItemsWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowSnapToGold(CSnapToGoldDialog& dialog)
{
    CSnapToGoldWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowFixSilkScreen(CFixSilkScreenDialog& dialog)
{
    CFixSilkScreenWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowFillClosedPolylines(CFillClosedPolylinesDialog& dialog)
{
    CFillClosedPolylinesWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
