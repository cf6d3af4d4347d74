/*
 * Runs the aperture setup dialog over a CApertureSetupModel, with a D-code table, a shape tree and
 * a text box on one side and a page per shape on the other. User actions call the model or the
 * D-code list, and Sync then reads the state back into the widgets, so handlers need not update
 * single controls. While widgets are being filled, m_syncing is true and the change handlers
 * return at once; without it a refresh would be taken for user input. The dialog closes only when
 * the model agrees to Ok or Cancel. The modeless find window searches the same D-code list and
 * calls Sync after each search.
 */
#include "app/ApertureSetupWindow.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcut>
#include <QTableWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "app/GoToWindows.h"
#include "apertures/ApQuickAdd.h"
#include "apertures/ApShapeIcons.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/GoToDialogs.h"
#include "appsvc/Options.h"
#include "appsvc/WindowPlacement.h"
#include "commands/edit/ApertureSetup.h"
#include "commands/edit/ui/ApShapePageView.h"
#include "commands/edit/ui/ApShapeTreeView.h"
#include "shell/ConfigurationSheet.h"
#include "view/FlashDraw.h"
#include "view/ui/ItemIcons.h"
#include "view/ui/QImageDrawPort.h"

CApertureSetupWindow::CApertureSetupWindow(CApertureSetupModel& model, QWidget* parent)
    : QDialog(parent), m_model(model), m_list(model.Apertures(), model)
{
    setWindowTitle("Aperture Setup");
    setSizeGripEnabled(true);
    m_model.Start();
    // the editor link is served between events; a save it reports refreshes the views
    auto* idle = new QTimer(this);
    // The slot uses the table and the other widgets, but the timer is started before they exist.
    // It fires only from the event loop, so nothing in the rest of the constructor may run a
    // nested one.
    idle->setInterval(200);
    connect(idle, &QTimer::timeout, this, [this] {
        if (m_model.Idle()) {
            FillTable();
            Sync();
        }
    });
    idle->start();

    m_viewTabs = new QTabWidget(this);
    m_table = new QTableWidget(0, CApDcodeListModel::kColumnCount, m_viewTabs);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionsMovable(true);
    for (int c = 0; c < CApDcodeListModel::kColumnCount; ++c)
        m_table->setHorizontalHeaderItem(c, new QTableWidgetItem(CApDcodeListModel::kHeaders[c]));
    {
        // The default layout goes in first and the stored text is then parsed over the same
        // object.
        CApDcodeListModel::Layout layout = CApDcodeListModel::DefaultLayout(360);
        CApDcodeListModel::ParseLayout(ProfileGetString("Settings", "ApSetupDcodeView Columns"), layout);
        for (int c = 0; c < CApDcodeListModel::kColumnCount; ++c)
            m_table->setColumnWidth(c, layout.width[c]);
        // order[c] is the visual position of column c. Filling positions from left to right means
        // each move takes a section from further right and leaves the placed ones alone. With
        // order {2, 0, 1}, column 1 moves to position 0, column 2 to position 1, and column 0 ends
        // at 2. This needs order to hold each position once.
        for (int visual = 0; visual < CApDcodeListModel::kColumnCount; ++visual)
            for (int c = 0; c < CApDcodeListModel::kColumnCount; ++c)
                if (layout.order[c] == visual)
                    m_table->horizontalHeader()->moveSection(m_table->horizontalHeader()->visualIndex(c), visual);
    }
    m_viewTabs->addTab(m_table, "D-Code View");
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_list.SortBy(column);
        FillTable();
    });
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) { CellClicked(row, column); });
    // Setting items in FillTable also raises this signal, so m_syncing has to be tested. The angle
    // is the one column whose items are made editable as text; the choice columns are committed by
    // the combo box from CellClicked.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_syncing || item->column() != CApDcodeListModel::kAngle)
            return;
        m_list.CommitAngle(item->row(), item->text().toStdString());
        Sync();
    });
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QPoint screen = m_table->viewport()->mapToGlobal(at);
        if (m_list.ShowContextMenu(CPoint(screen.x(), screen.y())))
            Sync();
    });
    // The widget context limits the key to when the table itself has the focus, so Delete still
    // removes characters in an open cell editor or another text field. The Insert shortcut below
    // follows the same rule.
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), m_table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, [this] {
        m_list.RunCommand(40001);
        Sync();
    });
    auto* ins = new QShortcut(QKeySequence(Qt::Key_Insert), m_table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(ins, &QShortcut::activated, this, [this] {
        m_list.RunCommand(40000);
        Sync();
    });
    m_tree = new CApShapeTreeCtrl(m_model.Tree(), m_viewTabs);
    m_viewTabs->addTab(m_tree, "Shape View");
    auto* quick = new QWidget(m_viewTabs);
    auto* quickColumn = new QVBoxLayout(quick);
    m_quickAdd = new QPlainTextEdit(quick);
    m_quickAdd->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The box works with bare line feeds, so the sample's line ends are converted. It is then
    // selected whole, and the first typing or pasting replaces it.
    m_quickAdd->setPlainText(QString::fromUtf8(kQuickAddSample).replace("\r\n", "\n"));
    m_quickAdd->selectAll();
    quickColumn->addWidget(m_quickAdd);
    auto* quickButtons = new QHBoxLayout;
    auto* quickApply = new QPushButton("Apply", quick);
    auto* quickClear = new QPushButton("Clear", quick);
    quickApply->setObjectName("quickAddApply");
    quickClear->setObjectName("quickAddClear");
    quickButtons->addWidget(quickApply);
    quickButtons->addWidget(quickClear);
    quickColumn->addLayout(quickButtons);
    m_viewTabs->addTab(quick, "Quick Add");
    connect(quickApply, &QPushButton::clicked, this, [this] { QuickAddApply(); });
    connect(quickClear, &QPushButton::clicked, this, [this] { m_quickAdd->clear(); });

    m_shapeTabs = new QTabWidget(this);
    // m_pages and m_tabShapes run parallel to the tabs: entry i of each belongs to tab i. A tab
    // index is not a shape number, because the Custom page may be left out or added later at the
    // end. If shape 3 were skipped, tab 3 would hold shape 4, so go through m_tabShapes to
    // convert.
    for (int shape = 0; shape < CApertureSetupModel::kPageCount; ++shape) {
        if (shape == ApShapeCustom && !m_model.HasCustomTab())
            continue;
        auto* page = new CApShapePageView(m_model.Page(shape), m_model, m_shapeTabs);
        m_pages.push_back(page);
        m_tabShapes.push_back(shape);
        m_shapeTabs->addTab(page, ApertureShapeIcon(ApertureShapeIconIndex(shape)), CApertureList::ShapeName(shape));
    }
    // Connected after the tabs are added, because adding the first tab to an empty tab widget
    // already emits currentChanged and would switch the model's shape.
    connect(m_shapeTabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_syncing || index < 0 || index >= static_cast<int>(m_tabShapes.size()))
            return;
        m_model.SwitchShapeTab(m_tabShapes[static_cast<std::size_t>(index)], true);
        Sync();
    });
    // Nothing is passed to the model here; the views are just read again. Reshow in Sync can move
    // the current item, and the guard keeps that from starting another Sync.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_syncing)
            Sync();
    });

    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_selection = new QLabel(this);

    auto* side = new QVBoxLayout;
    // Wraps a command so that Sync follows it, whatever the command did, even if the user
    // cancelled it. Auto-default is off so that a focused button does not take over the Enter key.
    // The buttons are kept in m_buttons, where Button finds them by caption.
    auto addButton = [&](const QString& caption, std::function<void()> run) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, run] {
            run();
            Sync();
        });
        m_buttons.push_back(b);
        side->addWidget(b);
    };
    m_preview = new CApSetupPreview(m_model, this);
    side->addWidget(m_preview);
    addButton("Units...", [this] {
        // Edits still waiting on the page are applied before the sheet opens, so they are taken
        // before the units can change. The model is told of new units only when the sheet returns
        // true.
        m_model.ApplyPendingEdits();
        if (OpenConfiguration(kApSetupUnitsPage)) {
            m_model.UnitsChanged();
            m_list.Fill();
        }
    });
    addButton("Find D-Code...", [this] {
        // An empty result means no D-code was given, and the current one stays.
        if (const std::optional<int> d = RunGoToDialog(kGoToAperture, this))
            m_model.FindDCode(*d);
    });
    addButton("Find Text...", [this] { OpenFindText(); });
    addButton("Add D-Code...", [this] { m_model.AddDCodeCommand(); });
    addButton("Delete D-Code...", [this] { m_model.DeleteDCodeCommand(); });
    addButton("Compact", [this] { m_model.Compact(); });
    addButton("Custom Ap", [this] {
        // The model gets the screen position of the button's lower left corner. Looking the button
        // up at click time works because addButton has stored it by then.
        QPushButton* b = Button("Custom Ap");
        const QPoint under = b->mapToGlobal(QPoint(0, b->height()));
        m_model.CustomApButton(CPoint(under.x(), under.y()));
        FillTable();
    });
    side->addStretch();

    auto* under = new QHBoxLayout;
    auto addUnder = [&](const QString& caption, std::function<void()> run) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, run] {
            run();
            Sync();
        });
        m_buttons.push_back(b);
        under->addWidget(b);
    };
    addUnder("<", [this] { m_model.Previous(); });
    addUnder(">", [this] { m_model.Next(); });
    under->addWidget(m_selection, 1);
    addUnder("Apply", [this] { m_model.ApplyPage(true); });
    addUnder("Auto Apply", [this] { m_model.ToggleAutoApply(); });
    // This has to follow addUnder, which puts the button where Button can find it. A click flips
    // the check mark by itself, and the Sync after ToggleAutoApply then sets it to the model's
    // actual state.
    Button("Auto Apply")->setCheckable(true);
    addUnder("Reset", [this] { m_model.Reset(); });

    auto* right = new QVBoxLayout;
    right->addWidget(m_shapeTabs, 1);
    right->addWidget(m_message);
    right->addLayout(under);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept and reject are virtual, so these connections reach the overrides below and the model
    // is asked before the dialog closes.
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ok, &QDialogButtonBox::rejected, this, &QDialog::reject);
    right->addWidget(ok);

    auto* grid = new QHBoxLayout(this);
    grid->addWidget(m_viewTabs, 1);
    grid->addLayout(right, 2);
    grid->addLayout(side);
    // Filling the widgets comes before sizeHint() is read, so the minimum size takes their
    // contents into account.
    Sync();
    // Never smaller than it starts.
    setMinimumSize(sizeHint());
    // A stored size below the minimum is raised to it: with a minimum width of 900, a stored 700
    // opens at 900. Without a readable rectangle the window keeps its default placement.
    if (const auto r = ParseDialogRect(ProfileGetString("Settings", "ApSetupDialogPos")))
        setGeometry((*r)[0], (*r)[1], std::max((*r)[2], minimumWidth()), std::max((*r)[3], minimumHeight()));
}

// Holds a reference to the model, which must outlive the widget. The preview does not notice model
// changes by itself; Sync asks it to repaint.
CApSetupPreview::CApSetupPreview(const CApertureSetupModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName("preview");
    setFixedSize(120, 120);
}

QImage CApSetupPreview::Render() const
{
    const CAperture* shown = m_model.PreviewAperture();
    if (!shown)
        return {};
    // the drawing takes an aperture it may fill in; the list's stays untouched
    std::unique_ptr<CAperture> copy(shown->Clone());
    // The picture is at least 1 by 1 pixel even if the widget has no size yet.
    const int w = std::max(1, width()), h = std::max(1, height());
    CQImageDrawPort port(w, h);
    DrawAperturePreview(port, copy.get(), 11, 10, CRect(0, 0, w, h), -1);
    return port.Image();
}

// The black background is painted first, so with no aperture to show the square stays black
// instead of keeping old contents.
void CApSetupPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage image = Render();
    if (!image.isNull())
        painter.drawImage(0, 0, image);
}

// Closing deletes the window, so it must be created with new and watched through a QPointer, as
// m_find does. Up and Down exclude each other because they share a parent, and Down is the
// starting choice.
CApSetupFindText::CApSetupFindText(CApDcodeListModel& list, std::function<void()> found, QWidget* parent)
    : QDialog(parent), m_list(list), m_found(std::move(found))
{
    setWindowTitle("Find");
    setAttribute(Qt::WA_DeleteOnClose);
    m_text = new QLineEdit(this);
    m_text->setObjectName("findWhat");
    m_matchCase = new QCheckBox("Match &case", this);
    m_wholeWord = new QCheckBox("Match &whole word only", this);
    m_up = new QRadioButton("&Up", this);
    m_down = new QRadioButton("&Down", this);
    m_down->setChecked(true);
    auto* next = new QPushButton("&Find Next", this);
    next->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    auto* form = new QGridLayout(this);
    form->addWidget(new QLabel("Fi&nd what:", this), 0, 0);
    form->addWidget(m_text, 0, 1, 1, 2);
    form->addWidget(next, 0, 3);
    form->addWidget(m_wholeWord, 1, 0, 1, 2);
    form->addWidget(cancel, 1, 3);
    form->addWidget(m_matchCase, 2, 0, 1, 2);
    form->addWidget(m_up, 2, 1);
    form->addWidget(m_down, 2, 2);
    connect(next, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

// The direction comes from Down alone; unchecked means searching up. The callback also runs when
// nothing was found, so the owner's views are refreshed either way. The result tells the caller
// whether there was a match.
bool CApSetupFindText::FindNext()
{
    const bool found = m_list.FindText(m_text->text().toStdString(), m_matchCase->isChecked(), m_wholeWord->isChecked(),
                                       m_down->isChecked());
    if (m_found)
        m_found();
    return found;
}

// Pending page edits are applied first, so the search sees them. An open find window is reused and
// brought to the front, keeping its text and options. After it is closed m_find is null again and
// the next call builds a new one.
void CApertureSetupWindow::OpenFindText()
{
    m_model.ApplyPendingEdits();
    if (!m_find) {
        m_find = new CApSetupFindText(m_list, [this] { Sync(); }, this);
        m_find->show();
    }
    m_find->raise();
    m_find->activateWindow();
}

// The table can still be read here because child widgets are deleted later, by the QWidget base
// destructor. The column layout is therefore stored after Cancel as well as OK, unlike the window
// position, which accept() stores. order[c] is written as the visual position of column c, the
// form the constructor reads.
CApertureSetupWindow::~CApertureSetupWindow()
{
    CApDcodeListModel::Layout layout;
    for (int c = 0; c < CApDcodeListModel::kColumnCount; ++c) {
        layout.order[c] = m_table->horizontalHeader()->visualIndex(c);
        layout.width[c] = m_table->columnWidth(c);
    }
    ProfilePutString("Settings", "ApSetupDcodeView Columns", CApDcodeListModel::LayoutText(layout));
}

void CApertureSetupWindow::FillTable()
{
    // The old flag is kept and put back because this runs both inside Sync and on its own, from
    // the timer or a header click. Clearing it at the end instead would leave the rest of Sync
    // unguarded, and its setCurrentIndex would come back as a user's tab switch.
    const bool syncing = m_syncing;
    m_syncing = true;
    m_table->setRowCount(static_cast<int>(m_list.Rows().size()));
    for (int row = 0; row < m_table->rowCount(); ++row) {
        for (int c = 0; c < CApDcodeListModel::kColumnCount; ++c) {
            // Removes the combo box CellClicked may have left, which would otherwise cover the new
            // text and commit to a row that may now hold another D-code.
            m_table->removeCellWidget(row, c);
            auto* item = new QTableWidgetItem(QString::fromStdString(m_list.CellText(row, c)));
            // Leaving out the editable flag is what keeps a double click from opening a text
            // editor in the other columns.
            Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
            if (c == CApDcodeListModel::kAngle && m_list.CanEdit(row, c))
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            if (c == 0)
                item->setIcon(ApertureShapeIcon(m_list.RowIcon(row)));
            const CApDcodeListModel::Shade shade = m_list.CellShade(row, c);
            // Unused cells get the darker grey, and any other shade that is not normal the lighter
            // one. Normal cells keep the table's own colour.
            if (shade != CApDcodeListModel::kNormal)
                item->setForeground(shade == CApDcodeListModel::kUnused ? QColor(0x96, 0x96, 0x96)
                                                                         : QColor(0xD2, 0xD2, 0xD2));
            m_table->setItem(row, c, item);
        }
    }
    // A negative row means the current D-code is not in the list, and the selection is cleared so
    // that no wrong row looks current.
    const int current = m_list.FindRow(m_model.CurrentDCode());
    if (current >= 0) {
        m_table->selectRow(current);
        m_table->scrollToItem(m_table->item(current, 0));
    } else {
        m_table->clearSelection();
    }
    m_syncing = syncing;
}

void CApertureSetupWindow::CellClicked(int row, int column)
{
    if (m_syncing)
        return;
    // Selecting and syncing must come before the combo box is made, because Sync refills the table
    // and removes cell widgets. CanEdit is then asked about the refreshed row.
    m_list.SelectRow(row);
    Sync();
    if (column < CApDcodeListModel::kMirror || !m_list.CanEdit(row, column))
        return;
    // The table owns the box once it is set as a cell widget. The captured row and column stay
    // right because every refill removes the box.
    auto* box = new QComboBox(m_table);
    for (const std::string& choice : m_list.Choices(column))
        box->addItem(QString::fromStdString(choice));
    box->setCurrentIndex(m_list.ChosenAtStart(row, column));
    m_table->setCellWidget(row, column, box);
    box->setFocus();
    // activated is emitted for a user's choice and not for setCurrentIndex, so showing the
    // starting value commits nothing.
    connect(box, &QComboBox::activated, this, [this, row, column](int index) {
        m_list.CommitChoice(row, column, index);
        Sync();
    });
}

// The match is exact and includes the dots, as in "Find Text...". Sync and the constructor use the
// result directly, so a caption changed where a button is made must be changed there too.
QPushButton* CApertureSetupWindow::Button(const QString& caption) const
{
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Expects m_syncing to be set, as Sync does, because adding or removing a tab can change the
// current one. If the model and the tabs already agree, nothing happens.
void CApertureSetupWindow::SyncCustomTab()
{
    const auto at = std::find(m_tabShapes.begin(), m_tabShapes.end(), static_cast<int>(ApShapeCustom));
    const bool shown = at != m_tabShapes.end();
    if (m_model.HasCustomTab() && !shown) {
        auto* page = new CApShapePageView(m_model.Page(ApShapeCustom), m_model, m_shapeTabs);
        // The page goes to the end of both vectors, just as addTab puts it last, which keeps the
        // indexes aligned. With four tabs the new one gets index 4 in all three.
        m_pages.push_back(page);
        m_tabShapes.push_back(ApShapeCustom);
        m_shapeTabs->addTab(page, ApertureShapeIcon(ApertureShapeIconIndex(ApShapeCustom)),
                            CApertureList::ShapeName(ApShapeCustom));
    } else if (!m_model.HasCustomTab() && shown) {
        const auto index = static_cast<std::size_t>(at - m_tabShapes.begin());
        QWidget* page = m_shapeTabs->widget(static_cast<int>(index));
        // removeTab does not delete the page, so it is deleted here, and only later, since the
        // call may come from a signal of that very page. Both vectors lose the same index to stay
        // in step with the tabs.
        m_shapeTabs->removeTab(static_cast<int>(index));
        m_pages.erase(m_pages.begin() + static_cast<std::ptrdiff_t>(index));
        m_tabShapes.erase(at);
        page->deleteLater();
    }
}

// The order matters: the Custom tab is settled before a tab is chosen, and the D-code list is
// refilled before its current row is shown and the table is built from it. Pages, buttons and
// texts follow. Sync must not be called while it is already running, because it ends by clearing
// m_syncing outright and the outer call would go on unguarded.
void CApertureSetupWindow::Sync()
{
    m_syncing = true;
    SyncCustomTab();
    m_tree->Reshow();
    m_list.Fill();
    if (m_model.CurrentDCode() >= 0)
        m_list.ShowDCode(m_model.CurrentDCode());
    FillTable();
    // Translates the model's shape to a tab index; if no tab has that shape, the current tab
    // stays.
    for (std::size_t i = 0; i < m_tabShapes.size(); ++i)
        if (m_tabShapes[i] == m_model.ShapeTab())
            m_shapeTabs->setCurrentIndex(static_cast<int>(i));
    for (CApShapePageView* page : m_pages)
        page->Refresh();
    const CApertureSetupModel::Controls& on = m_model.Enabled();
    m_shapeTabs->setEnabled(on.edit);
    for (const char* caption : {"<", ">", "Delete D-Code...", "Reset", "Auto Apply"})
        Button(caption)->setEnabled(on.edit);
    Button("Apply")->setEnabled(on.apply);
    Button("Compact")->setEnabled(on.compact);
    Button("Auto Apply")->setChecked(m_model.AutoApply());
    Button("Find D-Code...")->setEnabled(on.find);
    Button("Find Text...")->setEnabled(on.find);
    m_preview->update();
    m_selection->setText(QString::fromStdString(m_model.SelectionText()));
    m_message->setText(QString::fromStdString(m_model.PageMessage()));
    // An empty message hides the label, so it takes no room in the layout.
    m_message->setVisible(!m_model.PageMessage().empty());
    m_syncing = false;
}

// The box's text is replaced by what ApplyQuickAddText returns, so the typed text must be read
// first. The apertures are changed directly, past the model's own commands, so the model is told
// to refresh before Sync reads it.
void CApertureSetupWindow::QuickAddApply()
{
    const std::string text = m_quickAdd->toPlainText().toStdString();
    m_quickAdd->setPlainText(QString::fromStdString(ApplyQuickAddText(m_model.Apertures(), text)));
    m_model.RefreshViews(true);
    Sync();
}

// If the model's Ok returns false, the dialog stays open and nothing is stored. The position is
// saved just when closing by OK goes through.
void CApertureSetupWindow::accept()
{
    if (!m_model.Ok())
        return;
    const QRect g = geometry();
    ProfilePutString("Settings", "ApSetupDialogPos", FormatDialogRect({g.x(), g.y(), g.width(), g.height()}));
    QDialog::accept();
}

// Escape and the title bar's close button also arrive here, so the model can keep the window open
// for them too.
void CApertureSetupWindow::reject()
{
    if (!m_model.Cancel())
        return;
    QDialog::reject();
}

// Blocks until the dialog closes. The result is true for OK alone, and the column layout is stored
// as the local window is destroyed on return.
bool CQtWindowDialogs::ShowApertureSetup(CApertureSetupModel& dialog)
{
    CApertureSetupWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
