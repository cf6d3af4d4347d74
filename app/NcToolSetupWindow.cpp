/*
 * Edits NC tool tables through a CNCToolTblDlg model, with two combos, three list pages and a
 * column of buttons. A change of table or type and the table commands go to the model and are
 * followed by Refresh, which refills the combos and then calls AttachShown. Page changes and tool
 * edits need just AttachShown, which fills the list of the model's current page. Ok hands the
 * result to the model, and the window stays open if the model refuses it.
 */
#include "app/NcToolSetupWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>

#include "app/ExportNcWindow.h"
#include "app/NcToolListView.h"
#include "appsvc/Options.h"
#include "io/nc/NcToolListModel.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "shell/ConfigurationSheet.h"
#include "shell/NcToolSetup.h"

namespace {

constexpr const char* kPositionEntry = "NCToolSetupDialogPos";
// Each text is both the label and the object name by which Button finds the widget. Changing one
// here means changing it in the Button calls and in the action table too.
constexpr const char* kButtons[] = {"Units...", "Add Tool",  "Delete Tool",  "Save...", "Load...",
                                    "Merge...", "Add Table", "Delete Table", "Compact", "Rename Table"};

}  // namespace

CNCToolSetupWindow::CNCToolSetupWindow(CNCToolTblDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle("NC Tool Setup");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_tables = new QComboBox(this);
    m_types = new QComboBox(this);
    // The row number is the tool type itself: it goes to ToolTypeText here and to SelectType when
    // the user picks a row.
    for (int t = 0; t < 3; ++t)
        m_types->addItem(ToolTypeText(t));
    m_pages = new QTabWidget(this);
    m_design = new CNCToolListView(model.design, m_pages);
    m_export = new CNCToolListView(model.exportData, m_pages);
    m_compensation = new CNCCompIdxListView(model.compensation, m_pages);
    m_pages->addTab(m_design, "Design Data");
    m_pages->addTab(m_export, "Export Data");
    m_pages->addTab(m_compensation, "Compensation Index Table");
    // Key presses go to the focused list before the dialog, so a filter on each list is what lets
    // eventFilter take Insert and Delete first.
    for (QWidget* list :
         {static_cast<QWidget*>(m_design), static_cast<QWidget*>(m_export), static_cast<QWidget*>(m_compensation)})
        list->installEventFilter(this);

    auto* combos = new QHBoxLayout;
    combos->addWidget(new QLabel("Table:", this));
    combos->addWidget(m_tables, 1);
    combos->addWidget(new QLabel("Type:", this));
    combos->addWidget(m_types);
    auto* compound = new QLabel("Tarvel Step/Repeat Compound Tool Start:", this);
    auto* compoundEdit = new QLineEdit(this);
    compound->hide();
    compoundEdit->hide();
    auto* left = new QVBoxLayout;
    left->addLayout(combos);
    left->addWidget(m_pages, 1);
    auto* right = new QVBoxLayout;
    // With autoDefault off, Enter on a focused button does not press it but travels on to
    // keyPressEvent, where it ends a cell edit.
    for (const char* text : kButtons) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(text);
        b->setAutoDefault(false);
        right->addWidget(b);
    }
    right->addStretch();
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    ok->setObjectName("OK");
    cancel->setObjectName("Cancel");
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    right->addWidget(ok);
    right->addWidget(cancel);
    auto* columns = new QHBoxLayout(this);
    columns->addLayout(left, 1);
    columns->addLayout(right);

    connect(m_tables, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (m_filling)
            return;
        m_model.SelectTable(row);
        Refresh();
    });
    connect(m_types, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (m_filling)
            return;
        m_model.SelectType(row);
        Refresh();
    });
    // Connected after the tabs were added, so adding the first tab does not call the model. The
    // page is switched in the model first, because AttachShown asks the model which list to fill.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        m_model.ShowPage(page, m_model.selectToolNumber);
        AttachShown();
    });
    connect(&Button("Units..."), &QPushButton::clicked, this, [this] {
        OpenConfiguration(CConfigurationSheet::kUnitsPage);
        m_model.AttachPage();
        AttachShown();
    });
    connect(&Button("Add Tool"), &QPushButton::clicked, this, &CNCToolSetupWindow::AddTool);
    connect(&Button("Delete Tool"), &QPushButton::clicked, this, &CNCToolSetupWindow::DeleteTool);
    // These commands can change the set of tables, the current rows and the enabled buttons, so
    // each one is followed by a full Refresh. Add Tool and Delete Tool are wired apart, since they
    // leave the combos alone.
    const std::pair<const char*, void (CNCToolTblDlg::*)()> actions[] = {{"Save...", &CNCToolTblDlg::Save},
                                                                         {"Load...", &CNCToolTblDlg::Load},
                                                                         {"Merge...", &CNCToolTblDlg::Merge},
                                                                         {"Add Table", &CNCToolTblDlg::AddTable},
                                                                         {"Delete Table", &CNCToolTblDlg::DeleteTable},
                                                                         {"Compact", &CNCToolTblDlg::Compact},
                                                                         {"Rename Table", &CNCToolTblDlg::RenameTable}};
    // The initializer in the capture copies the member pointer into the lambda, which outlives
    // this local array.
    for (const auto& [text, action] : actions)
        connect(&Button(text), &QPushButton::clicked, this, [this, action = action] {
            (m_model.*action)();
            Refresh();
        });
    connect(ok, &QPushButton::clicked, this, &CNCToolSetupWindow::Ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(900, 460);
    setMinimumSize(sizeHint());
    // Column widths that share out the list's width need the laid-out page.
    m_pages->resize(700, 400);
    // The window has not been shown yet, so the lists are sized by hand, including those on the
    // pages behind the first. This must come before the LoadColumnLayout calls.
    for (QWidget* list :
         {static_cast<QWidget*>(m_design), static_cast<QWidget*>(m_export), static_cast<QWidget*>(m_compensation)})
        list->resize(680, 360);
    m_design->LoadColumnLayout();
    m_export->LoadColumnLayout();
    m_compensation->LoadColumnLayout();
    // The text is read with the column layout parser as two pairs. "40 60 900 460" gives the pairs
    // 40, 60 and 900, 460, which become left 40, top 60, width 900 and height 460.
    const std::string pos = ProfileGetString("Settings", kPositionEntry);
    // Left, top, width, height; a bad text keeps the default place.
    const std::vector<tagNCLISTCOLUMN> place = ParseColumnLayout(pos, 2);
    // Width and height must be positive. Left and top are not checked, as a screen to the left of
    // or above the main one has negative coordinates.
    if (place.size() == 2 && place[1].position > 0 && place[1].width > 0)
        setGeometry(place[0].position, place[0].width, place[1].position, place[1].width);
    Refresh();
}

// The text must match an object name exactly, because the result of the search is dereferenced.
QPushButton& CNCToolSetupWindow::Button(const char* text) { return *findChild<QPushButton*>(text); }

void CNCToolSetupWindow::Refresh()
{
    // Clearing and filling a combo emits currentIndexChanged, with -1 after the clear. Without
    // this flag the handlers would pass those passing rows to the model and call Refresh again
    // from within itself.
    m_filling = true;
    m_tables->clear();
    for (const std::string& name : m_model.TableNames())
        m_tables->addItem(QString::fromStdString(name));
    m_tables->setCurrentIndex(m_model.TableRow());
    m_types->setCurrentIndex(m_model.TypeRow());
    m_filling = false;
    Button("Delete Table").setEnabled(m_model.DeleteTableEnabled());
    Button("Add Tool").setEnabled(m_model.AddDeleteEnabled());
    Button("Delete Tool").setEnabled(m_model.AddDeleteEnabled());
    AttachShown();
}

// Sets the tool buttons again because a page change arrives here without Refresh. The selection is
// restored after Fill from the tool number kept in the model; the compensation page has no such
// selection.
void CNCToolSetupWindow::AttachShown()
{
    Button("Add Tool").setEnabled(m_model.AddDeleteEnabled());
    Button("Delete Tool").setEnabled(m_model.AddDeleteEnabled());
    if (m_model.Page() == 0) {
        m_design->Fill();
        m_design->SelectTool(m_model.selectToolNumber);
    } else if (m_model.Page() == 1) {
        m_export->Fill();
        m_export->SelectTool(m_model.selectToolNumber);
    } else {
        m_compensation->Fill();
    }
}

// Gives 0 on the compensation page, which DeleteTool takes as nothing to delete.
int CNCToolSetupWindow::SelectedTool() const
{
    if (m_model.Page() == 0)
        return m_design->SelectedToolNumber();
    if (m_model.Page() == 1)
        return m_export->SelectedToolNumber();
    return 0;
}

void CNCToolSetupWindow::AddTool()
{
    m_model.AddTool();
    AttachShown();
}

void CNCToolSetupWindow::DeleteTool()
{
    const int number = SelectedTool();
    if (number > 0)
        m_model.DeleteTool(m_model.Working().FindTool(number));
    // Refills even when nothing was deleted, so the selection goes back to the model's tool
    // number.
    AttachShown();
}

void CNCToolSetupWindow::keyPressEvent(QKeyEvent* event)
{
    // Both keys stop here on every page. Passed on to QDialog, Esc would reject the whole dialog
    // and lose the user's place in the table.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter || event->key() == Qt::Key_Escape) {
        if (m_model.Page() == 0)
            enter ? m_design->CommitEdit() : m_design->CancelEdit();
        else if (m_model.Page() == 1)
            enter ? m_export->CommitEdit() : m_export->CancelEdit();
        else
            enter ? m_compensation->CommitEdit() : m_compensation->CancelEdit();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CNCToolSetupWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // The cast is valid because the event type was checked first. Returning true below keeps
        // the key from the list.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert) {
            AddTool();
            return true;
        }
        if (key == Qt::Key_Delete) {
            DeleteTool();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CNCToolSetupWindow::Ok()
{
    // The selection is handed over before the model's Ok runs. If Ok returns false, the controls
    // are refilled and nothing of the layout is stored; Cancel stores no layout either.
    m_model.selectToolNumber = SelectedTool();
    if (!m_model.Ok()) {
        Refresh();
        return;
    }
    const QRect r = geometry();
    char pos[64];
    // Four 32-bit numbers of at most 11 characters, three spaces and the end mark need 48 bytes,
    // so 64 are enough. The order must match what the constructor reads back.
    std::snprintf(pos, sizeof pos, "%d %d %d %d", r.left(), r.top(), r.width(), r.height());
    ProfilePutString("Settings", kPositionEntry, pos);
    m_design->SaveColumnLayout();
    m_export->SaveColumnLayout();
    m_compensation->SaveColumnLayout();
    accept();
}

bool CQtWindowDialogs::ShowNCToolSetup(CNCToolTblDlg& dialog)
{
    CNCToolSetupWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
