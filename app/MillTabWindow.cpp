/*
 * Edits tab definitions held by a CMillTabDialog model, which owns the selection, the editor state
 * and the values; the tree is only a picture of it. A click in the value column opens the model's
 * editor as a widget over the cell, and the result goes to the model before Fill rebuilds the
 * tree. Fill compares the model's version with the one last drawn, so code that must redraw sets
 * m_version to -1 first. The preview is drawn with the shared design settings changed for a moment
 * and then put back.
 */
#include "app/MillTabWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "layers/LayerTable.h"
#include "nc/MillTabDialog.h"
#include "view/PreviewDraw.h"
#include "view/ui/QImageDrawPort.h"

namespace {

// Each tree item carries its definition's index and its row kind in column 0. These two numbers
// are all that links an item to the model, so Fill must set both on each item it makes.
constexpr int kTabRole = Qt::UserRole;
constexpr int kRowRole = Qt::UserRole + 1;
// 55 by 55 dialog units.
constexpr int kPreviewSide = 110;

// The kind's 16 x 16 icon: a rout broken by the tab, its perforation holes for stitched kinds
// (two rows for the double kind), the exit and entry legs for crown kinds.
QIcon KindIcon(int kind)
{
    // A new pixmap has undefined contents, so it is cleared before painting.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    const bool crown = kind == TAB_CROWN_BREAK || kind == TAB_STITCHED_CROWN_BREAK;
    p.setPen(QPen(QColor(0, 0, 200), 2));
    if (crown) {
        p.drawLine(0, 8, 4, 8);
        p.drawLine(4, 8, 4, 3);
        p.drawLine(12, 3, 12, 8);
        p.drawLine(12, 8, 15, 8);
    } else {
        p.drawLine(0, 8, 4, 8);
        p.drawLine(12, 8, 15, 8);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 0, 0));
    const bool stitched = kind == TAB_STITCHED_BREAK || kind == TAB_DOUBLE_STITCHED_BREAK ||
        kind == TAB_STITCHED_CROWN_BREAK;
    // The holes are 2 x 2 squares starting at x 4, 7 and 10, inside the gap between the rout ends
    // at 4 and 12. The lower row starts at y 10 and the double kind's second row at y 5, one on
    // each side of the rout at y 8.
    if (stitched)
        for (int x : {5, 8, 11})
            p.drawRect(x - 1, 10, 2, 2);
    if (kind == TAB_DOUBLE_STITCHED_BREAK)
        for (int x : {5, 8, 11})
            p.drawRect(x - 1, 5, 2, 2);
    return QIcon(pixmap);
}

}  // namespace

CMillTabWindow::CMillTabWindow(CMillTabDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromLatin1(CMillTabDialog::kCaption));
    auto* box = new QHBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(2);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnWidth(0, 140);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setMinimumSize(320, 300);
    box->addWidget(m_tree, 1);
    auto* buttons = new QVBoxLayout;
    m_add = new QPushButton(QStringLiteral("Add Tab"), this);
    m_delete = new QPushButton(QStringLiteral("Delete Tab"), this);
    auto* load = new QPushButton(QStringLiteral("Load Tabs..."), this);
    auto* save = new QPushButton(QStringLiteral("Save Tabs..."), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    for (QPushButton* b : {ok, cancel, m_add, m_delete, load, save})
        buttons->addWidget(b);
    buttons->addStretch(1);
    m_preview = new QLabel(this);
    m_preview->setFixedSize(kPreviewSide, kPreviewSide);
    buttons->addWidget(m_preview);
    box->addLayout(buttons);
    connect(m_add, &QPushButton::clicked, this, [this] {
        m_model.AddTab();
        Fill();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // The model deletes its own selected definition, so the tree's selection is handed over
        // first.
        SelectionToModel();
        m_model.DeleteTab();
        Fill();
    });
    connect(load, &QPushButton::clicked, this, [this] {
        m_model.LoadTabs();
        Fill();
    });
    connect(save, &QPushButton::clicked, this, [this] { m_model.SaveTabs(); });
    connect(ok, &QPushButton::clicked, this, &CMillTabWindow::accept);
    connect(cancel, &QPushButton::clicked, this, &CMillTabWindow::reject);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 1)
            ClickValue(item);
    });
    // Clearing and refilling the tree also changes its selection. Without the m_filling test, the
    // clear would send -1, -1 to the model before Fill has read which row to select again.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_filling)
            return;
        SelectionToModel();
        ShowPreview();
    });
    Fill();
}

void CMillTabWindow::SelectionToModel()
{
    const QList<QTreeWidgetItem*> sel = m_tree->selectedItems();
    if (sel.isEmpty()) {
        m_model.Select(-1, -1);
        return;
    }
    m_model.Select(sel.front()->data(0, kTabRole).toInt(), sel.front()->data(0, kRowRole).toInt());
}

void CMillTabWindow::Fill()
{
    // Nothing is rebuilt while the version and the number of definitions both match what is shown;
    // the preview is not redrawn then either.
    if (m_version == m_model.TreeVersion() && m_tree->topLevelItemCount() == static_cast<int>(m_model.Tabs().size()))
        return;
    m_filling = true;
    // Must come before the clear below, which deletes the item m_editing points to.
    CloseEditorWidget();
    // Open branches and the selected row survive the refill.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = m_tree->topLevelItem(i);
        const int tab = top->data(0, kTabRole).toInt();
        if (tab >= 0 && tab < static_cast<int>(m_model.Tabs().size()))
            m_model.Tabs()[static_cast<size_t>(tab)]->Expanded = top->isExpanded();
    }
    m_tree->clear();
    QTreeWidgetItem* selected = nullptr;
    for (int t = 0; t < static_cast<int>(m_model.Tabs().size()); ++t) {
        auto* top = new QTreeWidgetItem(m_tree, {QString::fromStdString(m_model.TabName(t))});
        top->setIcon(0, KindIcon(m_model.Tabs()[static_cast<size_t>(t)]->Type));
        top->setData(0, kTabRole, t);
        top->setData(0, kRowRole, CMillTabDialog::kRowName);
        if (m_model.SelectedTab() == t && m_model.SelectedRow() == CMillTabDialog::kRowName)
            selected = top;
        for (const CMillTabDialog::Row& r : m_model.Rows(t)) {
            auto* row = new QTreeWidgetItem(top, {QString::fromStdString(r.label), QString::fromStdString(r.value)});
            row->setData(0, kTabRole, t);
            row->setData(0, kRowRole, r.kind);
            if (m_model.SelectedTab() == t && m_model.SelectedRow() == r.kind)
                selected = row;
        }
        top->setExpanded(m_model.Tabs()[static_cast<size_t>(t)]->Expanded);
    }
    if (selected) {
        m_tree->setCurrentItem(selected);
        m_tree->scrollToItem(selected);
    }
    // Stored only after the rebuild, so the next Fill compares against what the tree now shows.
    m_version = m_model.TreeVersion();
    m_filling = false;
    ShowPreview();
}

void CMillTabWindow::ShowPreview()
{
    // Drawn plainly: solid, no tool colours, marks, arrows, numbers, up path or compensation,
    // the tabs shown.
    tagDESIGNENV& env = GetDesignEnv();
    // These settings are shared with the rest of the program. Each one changed below is saved here
    // and restored after the drawing, so a new override needs its own save and restore, and no
    // return may come between.
    const int sketch = env.SketchMode, background = env.BkColor;
    const DisplayNCTag nc = env.DisplayNC;
    const int marks = Options().display.Int("Mill View Plunge Retract");
    Options().display.SetInt("Mill View Plunge Retract", 0);
    env.BkColor = 1;
    env.SketchMode = 0;
    env.DisplayNC.ToolColors = 0;
    env.DisplayNC.Arrows = 0;
    env.DisplayNC.OrderNumbers = 0;
    env.DisplayNC.UpPathView = 0;
    env.DisplayNC.Compensation = 0;
    env.DisplayNC.CrossHairVisible = 0;
    env.DisplayNC.Tabs = 1;
    CMillTabDialog::Preview preview = m_model.MakePreview();
    CQImageDrawPort port(kPreviewSide, kPreviewSide, ColorFromIndex(1));
    DrawLayerInWindow(preview.layer, port, preview.window, ColorFromIndex(1), true, ColorFromIndex(0));
    // Restored as soon as the drawing is done; the finished image no longer depends on the
    // settings.
    env.BkColor = background;
    env.SketchMode = sketch;
    env.DisplayNC = nc;
    Options().display.SetInt("Mill View Plunge Retract", marks);
    m_preview->setPixmap(QPixmap::fromImage(port.Image()));
}

void CMillTabWindow::CloseEditorWidget()
{
    if (m_editing) {
        QTreeWidgetItem* item = m_editing;
        // Cleared before the widget is removed: the removal can take the focus from an edit box
        // and so run its handler, and a nested call then finds nothing left to close.
        m_editing = nullptr;
        m_tree->removeItemWidget(item, 1);
    }
}

void CMillTabWindow::OpenEdit(QTreeWidgetItem* item)
{
    auto* edit = new QLineEdit(QString::fromStdString(m_model.CurrentEditor().text), m_tree);
    m_editing = item;
    m_tree->setItemWidget(item, 1, edit);
    edit->selectAll();
    edit->setFocus();
    // editingFinished comes on Enter and also when the focus leaves, so it can arrive after the
    // editor was cancelled or applied elsewhere. The test on the model's editor drops such late
    // calls.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        if (!m_model.EditorOpen() || m_model.CurrentEditor().kind != CMillTabDialog::Editor::Edit)
            return;
        m_model.SetEditText(edit->text().toStdString());
        m_model.ApplyEditor();
        CloseEditorWidget();
        // Forces the rebuild, so the cell shows the model's value even if the version did not
        // move.
        m_version = -1;
        Fill();
    });
}

void CMillTabWindow::ClickValue(QTreeWidgetItem* item)
{
    // Top rows have no parent and take no editor, and a second click is ignored while an editor is
    // open.
    if (!item || !item->parent() || m_model.EditorOpen())
        return;
    // The model decides whether the row can be edited and prepares the editor; on false no widget
    // is made.
    if (!m_model.ClickValue(item->data(0, kTabRole).toInt(), item->data(0, kRowRole).toInt()))
        return;
    const CMillTabDialog::Editor& e = m_model.CurrentEditor();
    if (e.kind != CMillTabDialog::Editor::List) {
        OpenEdit(item);
        return;
    }
    auto* list = new QComboBox(m_tree);
    for (const std::string& c : e.choices)
        list->addItem(QString::fromStdString(c));
    list->setCurrentIndex(e.selected);
    m_editing = item;
    m_tree->setItemWidget(item, 1, list);
    // activated comes only from a pick by the user, and also when the current entry is picked
    // again, so setCurrentIndex above does not trigger it.
    connect(list, &QComboBox::activated, this, [this, item](int index) {
        m_model.ChooseEntry(index);
        CloseEditorWidget();
        // "<Edit>" leaves an edit box open over the cell.
        if (m_model.EditorOpen()) {
            OpenEdit(item);
            return;
        }
        m_version = -1;
        Fill();
    });
    list->setFocus();
}

void CMillTabWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc closes an open editor without applying it; the dialog stays.
    if (event->key() == Qt::Key_Escape && m_model.EditorOpen()) {
        // The model's editor is cancelled before the widget goes, so an editingFinished caused by
        // the removal finds it closed and does not apply the text.
        m_model.CancelEditor();
        CloseEditorWidget();
        m_version = -1;
        Fill();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CMillTabWindow::accept()
{
    // OK can be pressed while an edit box is open, so its text is copied to the model before OnOK
    // runs. For an open drop list the cast gives null and nothing is copied.
    if (m_model.EditorOpen()) {
        if (auto* edit = qobject_cast<QLineEdit*>(m_editing ? m_tree->itemWidget(m_editing, 1) : nullptr))
            m_model.SetEditText(edit->text().toStdString());
    }
    // Read before OnOK, which may close the editor; the widget over the cell must be removed in
    // either case.
    const bool hadEditor = m_model.EditorOpen();
    const bool done = m_model.OnOK();
    if (hadEditor) {
        CloseEditorWidget();
        m_version = -1;
        Fill();
    }
    // When OnOK returns false the window stays open, with the tree already showing the model's
    // values again.
    if (done)
        QDialog::accept();
}

void CMillTabWindow::reject()
{
    // With an editor open, the first Cancel closes only that editor and the next one closes the
    // window. No refill is needed, since the item under the widget still holds its old text.
    if (m_model.EditorOpen()) {
        m_model.CancelEditor();
        CloseEditorWidget();
        return;
    }
    QDialog::reject();
}

bool CQtWindowDialogs::ShowMillTabSetup(CMillTabDialog& dialog)
{
    CMillTabWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
