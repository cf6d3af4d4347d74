/*
 * Builds the Qt views of three coupon pages and the dialogs that those pages open. A view hands
 * each user action to its page's model and then shows the model's texts again, so the model has
 * the last word on what a field says. The pages open dialogs through callbacks set here, each
 * running a modal window on the dialog's model and returning whether it was accepted. Dialog
 * fields are mostly copied to their model in accept, whose outcome decides whether the window
 * closes, stays open or ends as Cancel. The Make functions at the end pick the view from the
 * page's actual type.
 */
#include "app/CouponPageViews.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "appsvc/DefaultRecords.h"
#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "panel/coupons/CitcPage.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponPageDialogs.h"
#include "panel/coupons/CouponPage.h"
#include "panel/coupons/DPage.h"
#include "panel/coupons/DrilledCouponPages.h"
#include "panel/coupons/PropDPage.h"

namespace {

QString PageText(const std::string& s) { return QString::fromStdString(s); }

QDialogButtonBox* OkCancel(QDialog* dialog, QLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // accept and reject are virtual, so the buttons reach the overrides of the dialog passed in,
    // such as those that copy the fields to a model.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

// The signal layer lists of the drilled pages: even rows light grey, odd rows darker.
bool SignalRowBackground(int row, int, bool, QColor& colour)
{
    colour = row % 2 == 0 ? QColor(230, 230, 230) : QColor(200, 200, 200);
    return true;
}

// The drilled pages' "Generate Pads Settings" as a window.
void ConnectGeneratePads(CDrilledCouponPage& page, QWidget* parent)
{
    // The page keeps this function with the parent pointer inside, so the parent must exist
    // whenever the page can call it.
    page.showGeneratePads = [parent](CCouponGeneratePadsDlg& dlg) {
        CGeneratePadsWindow window(dlg, parent);
        return window.exec() == QDialog::Accepted;
    };
}

}  // namespace

// ---- CITC -----------------------------------------------------------------------------------------

CCitcPageView::CCitcPageView(CCitcCouponPage& page, QWidget* parent) : QWidget(parent), m_page(page)
{
    // The labels are indexed by field number, so their order has to follow the kCitcField
    // constants.
    static const char* const kLabels[kCitcFieldCount] = {
        "Coupon Width:", "Coupon Height:", "Via Size:", "Rows:", "V Pitch:", "Plane Clearance:", "Cols:",
        "H Pitch:", "Probe Tab Width:", "Probe Tab Height:", "Test Pad Size:", "Grid:", "Connection Via Size:",
        "Outer Trace:", "Inner Trace:", "Clearance:", "Width:", "Thru Hole Size:", "Top to Top Connect Size:",
        "Top Connect to Bottom Connect Size:", "Bottom Connect To Bottom Size:"};
    auto* outer = new QHBoxLayout(this);
    m_list = new CCouponListView(*page.List(), this);
    m_list->cellBackground = SignalRowBackground;
    outer->addWidget(m_list, 1);
    ConnectGeneratePads(page, this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    CCitcPageModel& model = page.Model();
    for (int f = 0; f < kCitcFieldCount; ++f) {
        auto* edit = new QLineEdit(this);
        // An entry is added for every field, before the skip, so that the position in m_fields
        // equals the field number.
        m_fields.push_back(edit);
        if (f == kCitcFieldPlaneClearance || f == kCitcFieldPlaneWidth)
            continue;  // one edit shows whichever plane value "Clip to Border" selects
        form->addRow(kLabels[f], edit);
        // The field is committed and then everything is shown again, since the model may keep
        // another text than the one typed or change other fields with it.
        QObject::connect(edit, &QLineEdit::editingFinished, this, [this, f] {
            m_page.Model().CommitField(f, m_fields[static_cast<size_t>(f)]->text().toStdString());
            Show();
        });
    }
    m_square = new QCheckBox("Square", this);
    form->addRow(QString(), m_square);
    m_clip = new QCheckBox("Clip to Border", this);
    form->addRow(QString(), m_clip);
    m_planeLabel = new QLabel(this);
    auto* plane = new QLineEdit(this);
    form->addRow(m_planeLabel, plane);
    QObject::connect(plane, &QLineEdit::editingFinished, this, [this, plane] {
        // PlaneField is asked at the moment of the commit, because "Clip to Border" changes which
        // of the two values the edit stands for.
        m_page.Model().CommitField(m_page.Model().PlaneField(), plane->text().toStdString());
        Show();
    });
    // Both plane numbers lead to the same edit, so a lookup by either one finds the visible field.
    m_fields[static_cast<size_t>(kCitcFieldPlaneClearance)] = plane;
    m_fields[static_cast<size_t>(kCitcFieldPlaneWidth)] = plane;
    // clicked comes from the user only, so the setChecked in Show does not call this again.
    QObject::connect(m_clip, &QCheckBox::clicked, this, [this](bool on) {
        m_page.Model().SetClipToBorder(on);
        Show();
    });
    QObject::connect(m_square, &QCheckBox::clicked, this, [this](bool on) { m_page.Model().SetSquare(on); });
    static const char* const kDrillRows[4] = {"Thru Hole:", "Top to Top Connect:", "Top Connect to Bottom Connect:",
                                              "Bottom Connect To Bottom:"};
    for (int s = 0; s < 4; ++s) {
        auto* box = new QComboBox(this);
        // The items are added in the model's order, so the index that activated reports can go
        // straight to SelectDrill.
        for (const auto& item : model.DrillItems())
            box->addItem(PageText(item.text));
        box->setCurrentIndex(model.DrillSelection(s));
        form->addRow(kDrillRows[s], box);
        QObject::connect(box, &QComboBox::activated, this, [this, s](int index) { m_page.Model().SelectDrill(s, index); });
        m_drills.push_back(box);
    }
    Show();
}

// Writes the model's state into the widgets. setText does not raise editingFinished, so the commit
// handlers that call Show are not started again by it.
void CCitcPageView::Show()
{
    CCitcPageModel& model = m_page.Model();
    for (int f = 0; f < kCitcFieldCount; ++f)
        if (f != kCitcFieldPlaneClearance && f != kCitcFieldPlaneWidth)
            m_fields[static_cast<size_t>(f)]->setText(PageText(model.Text(f)));
    m_planeLabel->setText(model.PlaneLabel());
    m_fields[static_cast<size_t>(kCitcFieldPlaneClearance)]->setText(PageText(model.Text(model.PlaneField())));
    // The check is derived from the label text: "Clearance:" means on and any other label off.
    // Changing that wording in the model without changing it here would leave the box unchecked.
    m_clip->setChecked(std::string(model.PlaneLabel()) == "Clearance:");
    m_list->Reload();
}

// ---- D --------------------------------------------------------------------------------------------

CDPageView::CDPageView(CDCouponPage& page, QWidget* parent) : QWidget(parent), m_page(page)
{
    auto* outer = new QHBoxLayout(this);
    m_list = new CCouponListView(*page.List(), this);
    m_list->cellBackground = SignalRowBackground;
    outer->addWidget(m_list, 1);
    ConnectGeneratePads(page, this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    m_drill = new QComboBox(this);
    for (const auto& item : page.Model().DrillItems())
        m_drill->addItem(PageText(item.text));
    m_drill->setCurrentIndex(page.Model().DrillSelection());
    grid->addWidget(new QLabel("Drill Layer:", this), 0, 0);
    grid->addWidget(m_drill, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Drill Size", this), 1, 1);
    grid->addWidget(new QLabel("Land Size", this), 1, 2);
    // The constant serves both as index into m_tool and m_land and as row offset below the first
    // two grid rows, which hold the drill layer and the column heads.
    for (int which : {kDPageLarge, kDPageSmall}) {
        m_tool[which] = new QComboBox(this);
        m_tool[which]->setEditable(true);
        m_land[which] = new QLineEdit(this);
        grid->addWidget(new QLabel(which == kDPageLarge ? "Large:" : "Small:", this), 2 + which, 0);
        grid->addWidget(m_tool[which], 2 + which, 1);
        grid->addWidget(m_land[which], 2 + which, 2);
        // Picking a pair can change the land text as well, so both rows are filled again from the
        // model.
        QObject::connect(m_tool[which], &QComboBox::activated, this, [this, which](int index) {
            if (m_filling)
                return;
            m_page.Model().ChoosePair(which, index);
            FillPairs();
        });
        // An editable combo box also finishes editing when it merely loses the focus. A text equal
        // to the selected item is therefore not taken as a new tool size.
        QObject::connect(m_tool[which]->lineEdit(), &QLineEdit::editingFinished, this, [this, which] {
            if (m_filling)
                return;
            const std::string typed = m_tool[which]->currentText().toStdString();
            const auto items = m_page.Model().PairItems(which);
            const int sel = m_page.Model().PairSelection(which);
            // The selection is range-checked before use, as the model may have none that fits the
            // list; the typed text then goes to TypeTool.
            if (sel >= 0 && sel < static_cast<int>(items.size()) && items[static_cast<size_t>(sel)] == typed)
                return;
            m_page.Model().TypeTool(which, typed);
            FillPairs();
        });
        QObject::connect(m_land[which], &QLineEdit::editingFinished, this, [this, which] {
            m_page.Model().CommitLand(which, m_land[which]->text().toStdString());
            // Shows the land size as the model now holds it, which need not be the text as typed.
            m_land[which]->setText(PageText(m_page.Model().LandText(which)));
        });
    }
    grid->setRowStretch(4, 1);  // the boxes stay together at the top
    QObject::connect(m_drill, &QComboBox::activated, this, [this](int index) {
        // The pairs and the signal layer list are refreshed only when the model reports true;
        // otherwise they stay as they are.
        if (m_page.Model().ChooseDrillLayer(index)) {
            FillPairs();
            m_list->Reload();
        }
    });
    FillPairs();
}

void CDPageView::FillPairs()
{
    // While this is set the tool boxes' handlers return at once, so clearing and refilling the
    // boxes is not taken for a choice by the user.
    m_filling = true;
    for (int which : {kDPageLarge, kDPageSmall}) {
        m_tool[which]->clear();
        for (const auto& text : m_page.Model().PairItems(which))
            m_tool[which]->addItem(PageText(text));
        // Set after the items are in, because an index into an empty box would have no effect.
        m_tool[which]->setCurrentIndex(m_page.Model().PairSelection(which));
        m_land[which]->setText(PageText(m_page.Model().LandText(which)));
    }
    m_filling = false;
}

// ---- propagated D ---------------------------------------------------------------------------------

CPDPageView::CPDPageView(CPDCouponPage& page, QWidget* parent) : QWidget(parent), m_page(page)
{
    auto* grid = new QGridLayout(this);
    m_layers = new CCouponListView(*page.List(), this);
    m_layers->cellBackground = SignalRowBackground;  // the net lists keep the list's own
    grid->addWidget(m_layers, 0, 0, 2, 1);
    // NetList counts from 1 and m_nets from 0, so net 2 is m_nets[1]. Net 2 stands above net 1 in
    // the grid.
    m_nets[1] = new CCouponListView(*page.NetList(2), this);
    m_nets[0] = new CCouponListView(*page.NetList(1), this);
    grid->addWidget(new QLabel("N\nE\nT\n\n2", this), 0, 1);
    grid->addWidget(m_nets[1], 0, 2);
    grid->addWidget(new QLabel("N\nE\nT\n\n1", this), 1, 1);
    grid->addWidget(m_nets[0], 1, 2);
    auto* bottom = new QHBoxLayout;
    m_set = new QPushButton("Set...", this);
    m_summary = new QLabel(PageText(page.SummaryText()), this);
    m_summary->setWordWrap(true);
    bottom->addWidget(m_set);
    bottom->addWidget(m_summary, 1);
    grid->addLayout(bottom, 2, 0);
    m_thru = new QLabel(PageText(page.Model().ThruHoleText()), this);
    grid->addWidget(m_thru, 2, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 2);
    // The span columns: each set through the layer a bar, the joining trace at an inner connect.
    m_layers->paintCell = [this](QPainter& painter, const QRect& cell, int row, int column) {
        // Column 2 shows the spans of net 1 and column 4 those of net 2; the other columns get no
        // bars.
        if (column != 2 && column != 4)
            return;
        // The model lays the bars out for the given cell width, measured from the cell's left
        // edge, which is added when drawing. A joint fills the upper half of the cell: 10 pixels
        // of a height of 20.
        for (const SPdSpanBar& bar : m_page.Model().SpanBars(row, column == 2 ? 1 : 2, cell.width())) {
            if (bar.joint)
                painter.fillRect(QRect(cell.left() + bar.left, cell.top(), bar.right - bar.left, cell.height() / 2),
                                 QColor(150, 75, 0));
            else
                painter.fillRect(QRect(cell.left() + bar.left, cell.top(), bar.right - bar.left, cell.height()),
                                 QColor(184, 134, 11));
        }
    };
    // A change in one list (a set's layers, a drill layer shown) shows in the other two.
    for (CCouponListView* v : {m_nets[0], m_nets[1]})
        v->onClicked = [this] { ReloadLists(); };
    page.showSettings = [this](CPDSetInfoDlgModel& dlg) {
        CPDSettingsWindow window(dlg, this);
        return window.exec() == QDialog::Accepted;
    };
    page.showNewLayerSet = [this](CPDNetDataDlgModel& dlg) {
        // Only signal layers are offered, each with its number in the layer table, since the
        // places in this shorter list differ from the table's.
        std::vector<std::pair<int, std::string>> layers;
        const CLayerTable& t = m_page.Layers();
        for (int n = 0; n < t.GetCount(); ++n)
            if (IsCouponSignalLayerNumber(t, n))
                layers.emplace_back(n, t.GetLayer(n)->LyrName);
        CPDNetDataWindow window(dlg, layers, this);
        return window.exec() == QDialog::Accepted;
    };
    page.showDeleteLayerSets = [this](CPDDeleteNetDataModel& dlg) {
        CPDDeleteNetDataWindow window(dlg, this);
        return window.exec() == QDialog::Accepted;
    };
    QObject::connect(m_set, &QPushButton::clicked, this, [this] {
        // A cancelled settings window leaves the summary as it was.
        if (m_page.EditSettings())
            m_summary->setText(PageText(m_page.SummaryText()));
    });
}

// Reloads all three lists, including the one clicked. Reload reports nothing back through
// onClicked, so this does not loop.
void CPDPageView::ReloadLists()
{
    m_layers->Reload();
    m_nets[0]->Reload();
    m_nets[1]->Reload();
}

// ---- the page dialogs -----------------------------------------------------------------------------

CCouponTextSettingsWindow::CCouponTextSettingsWindow(CCouponTextSettingsDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(CCouponTextSettingsDlg::kCaption);
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    root->addLayout(form);
    // The pointers, the labels and the list in accept share one order; a new field has to go into
    // the same place in all three.
    const std::string* texts[4] = {&model.lineWidth, &model.charWidth, &model.charHeight, &model.charSpacing};
    const char* const labels[4] = {"Line Width:", "Char Width:", "Char Height:", "Char Spacing:"};
    for (int i = 0; i < 4; ++i) {
        m_fields.push_back(new QLineEdit(PageText(*texts[i]), this));
        form->addRow(labels[i], m_fields.back());
    }
    OkCancel(this, root);
}

void CCouponTextSettingsWindow::accept()
{
    // The texts go to the model before Ok, which judges them.
    std::string* texts[4] = {&m_model.lineWidth, &m_model.charWidth, &m_model.charHeight, &m_model.charSpacing};
    for (int i = 0; i < 4; ++i)
        *texts[i] = m_fields[static_cast<size_t>(i)]->text().toStdString();
    // The values it started with end as Cancel.
    if (m_model.Ok())
        QDialog::accept();
    else
        QDialog::reject();
}

CGeneratePadsWindow::CGeneratePadsWindow(CCouponGeneratePadsDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(CCouponGeneratePadsDlg::kCaption);
    auto* root = new QVBoxLayout(this);
    m_signal = new QCheckBox(CCouponGeneratePadsDlg::kSignalPadsText, this);
    m_signal->setChecked(model.signalPads);
    m_plane = new QCheckBox(CCouponGeneratePadsDlg::kPlanePadsText, this);
    m_plane->setChecked(model.planePads);
    root->addWidget(m_signal);
    root->addWidget(m_plane);
    OkCancel(this, root);
}

void CGeneratePadsWindow::accept()
{
    // The model changes only here, so Cancel leaves both flags as they were.
    m_model.signalPads = m_signal->isChecked();
    m_model.planePads = m_plane->isChecked();
    QDialog::accept();
}

CPDNetDataWindow::CPDNetDataWindow(CPDNetDataDlgModel& model, const std::vector<std::pair<int, std::string>>& layers,
                                   QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle("Add Net Layer Set");
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    root->addLayout(form);
    m_start = new QComboBox(this);
    m_end = new QComboBox(this);
    // The layer number travels as item data because the index in the box is not the layer: with
    // layers 0, 3 and 5, index 1 means layer 3.
    for (const auto& [n, name] : layers) {
        m_start->addItem(PageText(name), n);
        m_end->addItem(PageText(name), n);
    }
    const char* const labels[6] = {"Drill Layer Name:", "Tool Size:", "Offset:", "Angle:", "Trace Size:", "Land Size:"};
    // The fields are created in label order, although the two layer boxes stand between the name
    // and the rest on the form.
    for (int i = 0; i < 6; ++i)
        m_fields.push_back(new QLineEdit(this));
    form->addRow(labels[0], m_fields[0]);
    form->addRow("Start Layer:", m_start);
    form->addRow("End Layer:", m_end);
    for (int i = 1; i < 6; ++i)
        form->addRow(labels[i], m_fields[static_cast<size_t>(i)]);
    // textEdited reports the user's typing only, so the name that Show writes does not reach
    // EditName as if it had been typed.
    QObject::connect(m_fields[0], &QLineEdit::textEdited, this,
                     [this](const QString& text) { m_model.EditName(text.toStdString()); });
    QObject::connect(m_start, &QComboBox::activated, this, [this](int index) {
        // The pick can change other values in the model, such as the name, so all fields are shown
        // again.
        m_model.PickStart(m_start->itemData(index).toInt());
        Show();
    });
    QObject::connect(m_end, &QComboBox::activated, this, [this](int index) {
        m_model.PickEnd(m_end->itemData(index).toInt());
        Show();
    });
    OkCancel(this, root);
    Show();
}

void CPDNetDataWindow::Show()
{
    m_showing = true;
    const std::string* texts[6] = {&m_model.name,      &m_model.toolText,  &m_model.offsetText,
                                   &m_model.angleText, &m_model.traceText, &m_model.landText};
    for (int i = 0; i < 6; ++i)
        m_fields[static_cast<size_t>(i)]->setText(PageText(*texts[i]));
    // findData returns -1 for a layer that is not in the list, which leaves the box without a
    // selection.
    m_start->setCurrentIndex(m_start->findData(m_model.set.startLayer));
    m_end->setCurrentIndex(m_end->findData(m_model.set.endLayer));
    m_showing = false;
}

void CPDNetDataWindow::accept()
{
    std::string* texts[5] = {&m_model.toolText, &m_model.offsetText, &m_model.angleText, &m_model.traceText,
                             &m_model.landText};
    // The name is absent here because EditName has already stored each change to it. The other
    // texts start at field 1, hence i + 1: the tool text comes from field 1 and the land text from
    // field 5.
    for (int i = 0; i < 5; ++i)
        *texts[i] = m_fields[static_cast<size_t>(i + 1)]->text().toStdString();
    // Ok returns an empty string on success. With a warning the window stays open and the typed
    // texts remain for correction.
    const std::string warning = m_model.Ok();
    if (!warning.empty()) {
        ReportError(warning, -3);
        return;
    }
    QDialog::accept();
}

CPDDeleteNetDataWindow::CPDDeleteNetDataWindow(CPDDeleteNetDataModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle("Delete Net Data");
    auto* root = new QVBoxLayout(this);
    m_rows = new QListWidget(this);
    for (const std::string& row : model.rows) {
        // Giving the list as parent adds the item to it, so the items stand in the order of
        // model.rows and their row number can index ticked.
        auto* item = new QListWidgetItem(PageText(row), m_rows);
        // The rows can be checked but not selected; the check alone marks a set for deletion.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    root->addWidget(m_rows);
    OkCancel(this, root);
}

void CPDDeleteNetDataWindow::accept()
{
    // The loop stops at the shorter of the two lists, so neither is read or written past its end.
    for (int r = 0; r < m_rows->count() && r < static_cast<int>(m_model.ticked.size()); ++r)
        m_model.ticked[static_cast<size_t>(r)] = m_rows->item(r)->checkState() == Qt::Checked;
    // Nothing deleted ends as Cancel.
    if (m_model.Ok())
        QDialog::accept();
    else
        QDialog::reject();
}

CPDSettingsWindow::CPDSettingsWindow(CPDSetInfoDlgModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle("Propagated D Coupon Settings");
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    root->addLayout(grid);
    // All edits exist before the first row is laid out, since the row helper takes them by index.
    // The indexes follow the order used in Take and Show, where most values come in pairs, the
    // first for net 1 and the second for net 2.
    for (int i = 0; i < 14; ++i)
        m_fields.push_back(new QLineEdit(this));
    // A negative left index leaves the middle column empty; this is how the two single values at
    // the bottom stand in the right column only.
    const auto row = [&](int r, const char* label, int left, int right) {
        grid->addWidget(new QLabel(label, this), r, 0);
        if (left >= 0)
            grid->addWidget(m_fields[static_cast<size_t>(left)], r, 1);
        grid->addWidget(m_fields[static_cast<size_t>(right)], r, 2);
    };
    grid->addWidget(new QLabel("Top / Net 1", this), 0, 1);
    grid->addWidget(new QLabel("Bottom / Net 2", this), 0, 2);
    row(1, "Mask Clearance:", 0, 1);
    row(2, "Layer Text:", 2, 3);
    auto* text = new QPushButton("Text Settings...", this);
    grid->addWidget(text, 3, 1);
    row(4, "X Pitch:", 4, 5);
    row(5, "Y Pitch:", 6, 7);
    row(6, "Rows:", 8, 9);
    row(7, "Columns:", 10, 11);
    // The net number is also the grid column, so each button stands under the fields of its own
    // net.
    for (int net : {1, 2}) {
        auto* compute = new QPushButton("Compute", this);
        grid->addWidget(compute, 8, net);
        QObject::connect(compute, &QPushButton::clicked, this, [this, net, compute] {
            QMenu menu(this);
            QAction* counts = menu.addAction("Rows & Cols");
            menu.addAction("Pitch");
            // exec returns null when the menu is dismissed, and then neither the model nor the
            // fields change.
            QAction* chosen = menu.exec(compute->mapToGlobal(QPoint(0, compute->height())));
            if (!chosen)
                return;
            // Take comes first so that the computation uses the texts now on screen. Without it,
            // Show would also overwrite typed values with the model's older ones.
            Take();
            m_model.ComputeGrid(net, chosen == counts ? CPDSetInfoDlgModel::Compute::RowsAndColumns
                                                      : CPDSetInfoDlgModel::Compute::Pitch);
            Show();
        });
    }
    row(9, "Smoothing Radius:", -1, 12);
    row(10, "Minimum Feature Size:", -1, 13);
    QObject::connect(text, &QPushButton::clicked, this, [this] {
        // The text settings belong to the shared default records and not to m_model, so only a
        // flag here notes that they were accepted.
        CCouponTextSettingsDlg dlg(DefaultRecords().PropagatedDCouponText);
        CCouponTextSettingsWindow window(dlg, this);
        if (window.exec() == QDialog::Accepted)
            m_model.textSettingsChanged = true;
    });
    OkCancel(this, root);
    Show();
}

void CPDSettingsWindow::Take()
{
    // This order must match both the one in Show and the indexes given to the row helper;
    // otherwise a value would land in another field's place.
    std::string* texts[14] = {&m_model.clearance[0], &m_model.clearance[1], &m_model.layerText[0], &m_model.layerText[1],
                              &m_model.pitchX[0],    &m_model.pitchX[1],    &m_model.pitchY[0],    &m_model.pitchY[1],
                              &m_model.rows[0],      &m_model.rows[1],      &m_model.columns[0],   &m_model.columns[1],
                              &m_model.smoothing,    &m_model.minFeature};
    for (int i = 0; i < 14; ++i)
        *texts[i] = m_fields[static_cast<size_t>(i)]->text().toStdString();
}

void CPDSettingsWindow::Show()
{
    const std::string* texts[14] = {&m_model.clearance[0], &m_model.clearance[1], &m_model.layerText[0],
                                    &m_model.layerText[1], &m_model.pitchX[0],    &m_model.pitchX[1],
                                    &m_model.pitchY[0],    &m_model.pitchY[1],    &m_model.rows[0],
                                    &m_model.rows[1],      &m_model.columns[0],   &m_model.columns[1],
                                    &m_model.smoothing,    &m_model.minFeature};
    for (int i = 0; i < 14; ++i)
        m_fields[static_cast<size_t>(i)]->setText(PageText(*texts[i]));
}

void CPDSettingsWindow::accept()
{
    Take();
    const CPDSetInfoDlgModel::SResult r = m_model.Ok();
    // Without closed the window stays open, and a message appears only if there is a warning text.
    // The typed values are already in the model by then.
    if (!r.closed) {
        if (!r.warning.empty())
            ReportError(r.warning, -3);
        return;
    }
    QDialog::accept();
}

void CPDSettingsWindow::reject()
{
    // After a text settings change Cancel ends as OK, so that the coupon is drawn again.
    if (m_model.Cancel())
        QDialog::accept();
    else
        QDialog::reject();
}

QWidget* MakeCitcPageView(CCouponPage& page, QWidget* parent)
{
    // A page of another type gives null instead of a view, which the caller has to expect. A view
    // that is made belongs to the parent if one is given.
    auto* p = dynamic_cast<CCitcCouponPage*>(&page);
    return p ? new CCitcPageView(*p, parent) : nullptr;
}

QWidget* MakeDPageView(CCouponPage& page, QWidget* parent)
{
    // Works by the page's actual type as above, with null for anything but a CDCouponPage.
    auto* p = dynamic_cast<CDCouponPage*>(&page);
    return p ? new CDPageView(*p, parent) : nullptr;
}

QWidget* MakePDPageView(CCouponPage& page, QWidget* parent)
{
    // The page must be a CPDCouponPage, because the view needs its two net lists besides the layer
    // list.
    auto* p = dynamic_cast<CPDCouponPage*>(&page);
    return p ? new CPDPageView(*p, parent) : nullptr;
}
