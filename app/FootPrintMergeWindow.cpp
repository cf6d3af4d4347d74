/*
 * Merges an imported footprint library into a base one, with a list of compared records beside two
 * drawn previews. The session owns the records, m_rows decides which of them are listed and in
 * what order, and the owner holds the selection, display switches and measuring shared by both
 * previews. Changes to records, sorting or colours end in FillList, which rebuilds the list and
 * leads through ShowInfo to the previews and the info text. Without a design there are no
 * previews, so code that uses them checks for null. Layout and display settings are stored in the
 * profile on OK.
 */
#include "app/FootPrintMergeWindow.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QToolButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "appsvc/PromptLine.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMerge.h"
#include "assembly/footprints/FootPrintMergeRows.h"
#include "assembly/footprints/FootPrintMergeSession.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "stencil/dialogs/FootPrintMergeOwner.h"
#include "stencil/dialogs/FootPrintPreview.h"
#include "stencil/dialogs/PreviewDialogs.h"
#include "view/ui/QImageDrawPort.h"

namespace {

// The profile section for all of this window's settings. A key must be spelled the same in the
// constructor, which reads it, and in accept or StoreLayout, which write it.
constexpr const char* kSection = "Settings";

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

CMergePreviewWidget::CMergePreviewWidget(CFootPrintPreview& preview, CFootPrintMergeWindow& window,
                                         QWidget* parent)
    : QWidget(parent), m_preview(preview), m_window(window)
{
    setMinimumSize(160, 120);
    // Key events go to the widget with the focus, so it must be able to take it, or Escape could
    // not step the measuring back from here.
    setFocusPolicy(Qt::StrongFocus);
    // Brings move events with no button held, which the preview needs to follow the pointer
    // between clicks.
    setMouseTracking(true);
}

QImage CMergePreviewWidget::Picture() const
{
    // The image needs at least one pixel each way, as a layout can squeeze the widget to nothing.
    CQImageDrawPort port(std::max(1, width()), std::max(1, height()), 0);
    // The drawing comes first and the tool's feedback goes over it; the other way round the
    // drawing could cover the feedback.
    m_preview.Paint(port);
    m_preview.PaintFeedback(port);
    return port.Image();
}

void CMergePreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The black ground is always painted, so a preview that is not built yet shows as an empty
    // black frame.
    painter.fillRect(rect(), Qt::black);
    if (m_preview.IsBuilt())
        painter.drawImage(0, 0, Picture());
}

TPt<int> CMergePreviewWidget::DesignAt(const QPoint& p) const
{
    // Uses the widget's current size with the preview's view, so each mouse event must be
    // converted when it arrives: a resize or zoom gives the same pixel another design point.
    return PreviewToDesign(m_preview.View(), width(), height(), CPoint(p.x(), p.y()));
}

// Follows whatever may move the measuring tool on. Besides the repaint, the window is told which
// preview it was, so that the toggles and the info text agree with the tool.
void CMergePreviewWidget::Changed()
{
    update();
    m_window.PreviewToolChanged(m_preview.Number());
}

void CMergePreviewWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // The preview gets the point twice, in design units and in pixels, along with the time in
    // milliseconds.
    m_preview.LeftDown(DesignAt(p), CPoint(p.x(), p.y()), QDateTime::currentMSecsSinceEpoch());
    Changed();
}

void CMergePreviewWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_preview.MouseMove(DesignAt(p), CPoint(p.x(), p.y()));
    // A move repaints without calling Changed, so the info text and the toggles are not refreshed
    // for every pixel the pointer travels.
    update();
}

void CMergePreviewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    m_preview.LeftUp(DesignAt(p), CPoint(p.x(), p.y()), QDateTime::currentMSecsSinceEpoch());
    Changed();
}

void CMergePreviewWidget::wheelEvent(QWheelEvent* event)
{
    const TPt<int> at = DesignAt(event->position().toPoint());
    // Zooms about the design point under the pointer. A sideways scroll has no vertical part and
    // changes nothing.
    if (event->angleDelta().y() > 0)
        m_preview.ZoomIn(at);
    else if (event->angleDelta().y() < 0)
        m_preview.ZoomOut(at);
    update();
}

void CMergePreviewWidget::keyPressEvent(QKeyEvent* event)
{
    // Escape steps the measuring back; without a mode the window has it (and does not close).
    if (event->key() == Qt::Key_Escape && m_window.Owner().Measure().Mode() != 0) {
        m_preview.CancelToolStep();
        Changed();
        return;
    }
    // The base class leaves the key unhandled, so Qt passes it on to the parent and it reaches the
    // window's own keyPressEvent.
    QWidget::keyPressEvent(event);
}

void CMergePreviewWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // Without a selected record there is nothing drawn to colour, so no menu opens.
    if (!m_window.Owner().SelectedRecord())
        return;
    QMenu menu(this);
    QAction* colours = menu.addAction(QStringLiteral("Set Colors..."));
    if (menu.exec(event->globalPos()) == colours)
        m_window.SetPreviewColours(m_preview.Number());
}

// Defined here, where the types behind the unique_ptr members are complete, as deleting them
// needs. The members go before the base class deletes the child widgets, so a preview widget must
// not touch its preview while it is being destroyed.
CFootPrintMergeWindow::~CFootPrintMergeWindow() = default;

// Builds the window in an order that matters: the stored colours and the owner first, then the
// previews that refer to the owner, then the info pane that FillList writes to. Stored sorting
// goes in before the list is first filled, and the signals are connected last. The session is
// borrowed and must outlive the window; a null design leaves both previews out.
CFootPrintMergeWindow::CFootPrintMergeWindow(CFootPrintMergeSession& session, QWidget* parent, CLayerTable* design)
    : QDialog(parent), m_session(session), m_colours(DefaultMergeColours())
{
    // The entry's present colour, packed into one integer, serves as the fallback, so a colour
    // that was never stored comes back unchanged. accept writes the same packed form.
    for (MergeColourEntry& e : m_colours)
        e.colour = UnpackMergeRgb(static_cast<std::uint32_t>(
            ProfileGetInt(kSection, std::string("FPLM ") + e.key, static_cast<int>(PackMergeRgb(e.colour)))));
    m_owner = std::make_unique<CFootPrintMergeOwner>(m_session, m_rows);
    m_owner->SetSwitches(ProfileGetInt(kSection, "FPLM Overlay", 0) != 0,
                         ProfileGetInt(kSection, "FPLM Dimension", 0) != 0,
                         ProfileGetInt(kSection, "FPLM Annotate", 0) != 0);
    setWindowTitle(QStringLiteral("Footprint Library Merge"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The list's column takes 40 % of the shared width, each preview column 30 %.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setHorizontalSpacing(5);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Shape Set:"), this));
    m_sets = new QComboBox(this);
    m_sets->setObjectName(QStringLiteral("2327"));
    top->addWidget(m_sets, 1);
    grid->addLayout(top, 0, 0);
    m_list = new QTableWidget(0, CFootPrintMergeList::kColumns, this);
    m_list->setObjectName(QStringLiteral("3150"));
    m_list->setHorizontalHeaderLabels({QString(), QStringLiteral("Base\nFootprint"), QStringLiteral("Base\nDevice"),
                                       QStringLiteral("Imported\nFootprint"), QStringLiteral("Imported\nDevice"),
                                       QStringLiteral("Number\n of Pins")});
    for (int c = 0; c < CFootPrintMergeList::kColumns; ++c)
        m_list->setColumnWidth(c, kMergeColumnWidths[c]);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setShowGrid(true);
    m_list->horizontalHeader()->setSectionsMovable(true);
    m_list->verticalHeader()->hide();
    grid->addWidget(m_list, 1, 0, 2, 1);
    const char* titles[2] = {"Base Library", "Import Library"};
    for (int n = 0; n < 2; ++n) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(QString::fromLatin1(titles[n]), this));
        // A preview draws with the design's layer table, so both are left out when there is none.
        // The stretch then holds the column's place and keeps the heading at the top.
        if (design) {
            m_previews[n] = std::make_unique<CFootPrintPreview>(
                *m_owner, n == 0 ? m_session.BaseLibrary() : m_session.ComparisonLibrary(), *design);
            m_previewWidgets[n] = new CMergePreviewWidget(*m_previews[n], *this, this);
            m_previewWidgets[n]->setObjectName(QString::fromLatin1(n == 0 ? "2518" : "2519"));
            column->addWidget(m_previewWidgets[n], 1);
        } else {
            column->addStretch(1);
        }
        grid->addLayout(column, 0, 1 + n, 2, 1);
    }
    if (design)
        m_owner->SetPreviewNumbers(m_previews[0]->Number(), m_previews[1]->Number());
    // The pane spans both preview frames; it shows a scroll bar only beyond four lines.
    m_info = new QPlainTextEdit(this);
    m_info->setObjectName(QStringLiteral("3944"));
    m_info->setReadOnly(true);
    m_info->setMaximumHeight(110);
    m_info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Counts paragraphs, not wrapped lines: four leave the bar off, a fifth turns it on.
    connect(m_info, &QPlainTextEdit::textChanged, this, [this] {
        m_info->setVerticalScrollBarPolicy(m_info->document()->blockCount() > 4 ? Qt::ScrollBarAlwaysOn
                                                                                : Qt::ScrollBarAlwaysOff);
    });
    grid->addWidget(m_info, 2, 1, 1, 2);
    auto* libraryButtons = new QHBoxLayout;
    libraryButtons->setSpacing(20);
    libraryButtons->addStretch(1);
    auto* import = new QPushButton(QStringLiteral("Import"), this);
    import->setObjectName(QStringLiteral("3943"));
    auto* exportButton = new QPushButton(QStringLiteral("Export"), this);
    exportButton->setObjectName(QStringLiteral("2522"));
    libraryButtons->addWidget(import);
    libraryButtons->addWidget(exportButton);
    libraryButtons->addStretch(1);
    grid->addLayout(libraryButtons, 3, 0);
    auto* toggles = new QHBoxLayout;
    toggles->addStretch(1);
    // These three arrays run in parallel, and their order is also the meaning of n in PressToggle:
    // 0 to 2 are the display switches, and 3 to 6 are tool modes 1 to 4.
    const char* ids[kToggleButtons] = {"2998", "3508", "3509", "3510", "3511", "3512", "3513"};
    const char* faces[kToggleButtons] = {"Ov", "Dm", "An", "Q", "M", "EE", "CC"};
    const char* tips[kToggleButtons] = {"Toggle overlay on/off",
                                        "Toggle dimensions on/off",
                                        "Toggle annotation on/off",
                                        "Toggle query command on/off",
                                        "Toggle measure point to point on/off",
                                        "Toggle measure edge to edge on/off",
                                        "Toggle measure center to center on/off"};
    for (int n = 0; n < kToggleButtons; ++n) {
        m_toggles[n] = new QToolButton(this);
        m_toggles[n]->setObjectName(QString::fromLatin1(ids[n]));
        m_toggles[n]->setText(QString::fromLatin1(faces[n]));
        // Cuts a tip to 79 characters; all of the present ones are shorter.
        m_toggles[n]->setToolTip(QString::fromLatin1(tips[n]).left(79));
        m_toggles[n]->setCheckable(true);
        toggles->addWidget(m_toggles[n]);
        // A checkable button flips itself when clicked, but PressToggle sets all the buttons from
        // the owner afterwards, so the owner's state wins. setChecked does not send clicked, so
        // this cannot loop.
        connect(m_toggles[n], &QToolButton::clicked, this, [this, n] { PressToggle(n); });
    }
    grid->addLayout(toggles, 3, 1, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    grid->addWidget(buttons, 4, 0, 1, 3);
    grid->setRowStretch(1, 1);
    // Stretch factors count only relative to each other, so the widths worked out for 1020 serve
    // as proportions at any window size.
    const MergePaneSplit split = SplitMergePanes(1020);
    grid->setColumnStretch(0, split.listWidth);
    grid->setColumnStretch(1, split.baseWidth);
    grid->setColumnStretch(2, split.importWidth);
    resize(900, 500);

    // The rows' own defaults are the fallbacks. Sorting and the filter must be set before
    // FillList, so that the first fill already shows them.
    m_rows.SetSort(ProfileGetInt(kSection, "FPLM Sort Column", m_rows.SortColumn()),
                   ProfileGetInt(kSection, "FPLM Sort Direction", m_rows.Descending() ? 1 : 0) != 0);
    FillSets();
    if (ProfileGetInt(kSection, "FPLM Show Only Differences", 0) != 0)
        m_rows.SetShowOnlyDifferences(m_session.Records(), true);
    FillList();

    // The size at set-up is the least; a stored place moves and sizes the window.
    m_setupSize = size();
    setMinimumSize(m_setupSize);
    MergeWindowPlace place;
    // The stored size never goes below the set-up size: a stored width of 700 with a set-up width
    // of 900 gives 900. Without a readable place the window keeps its default one.
    if (ParseMergeWindowPlace(ProfileGetString(kSection, "FPLM Dialog Pos", ""), place)) {
        move(place.left, place.top);
        resize(std::max(place.width, m_setupSize.width()), std::max(place.height, m_setupSize.height()));
    }
    const std::string columns = ProfileGetString(kSection, "FPLM Col Info", "");
    if (!columns.empty()) {
        const MergeColumnLayout layout = ParseMergeColumnInfo(columns);
        QHeaderView* header = m_list->horizontalHeader();
        for (int c = 0; c < CFootPrintMergeList::kColumns; ++c)
            m_list->setColumnWidth(c, layout[static_cast<std::size_t>(c)].width);
        // Columns placed in display order, leftmost first.
        for (int at = 0; at < CFootPrintMergeList::kColumns; ++at)
            for (int c = 0; c < CFootPrintMergeList::kColumns; ++c)
                if (layout[static_cast<std::size_t>(c)].position == at)
                    header->moveSection(header->visualIndex(c), at);
    }
    // Shows the stored switches on the buttons. A tool button is down when the owner's mode is its
    // number less 2, so with mode 0 all four are up.
    for (int n = 0; n < kToggleButtons; ++n)
        m_toggles[n]->setChecked(n == 0   ? m_owner->IsOverlayOn(0)
                                 : n == 1 ? m_owner->IsDimensionOn(0)
                                 : n == 2 ? m_owner->IsAnnotateOn(0)
                                          : m_owner->Measure().Mode() == n - 2);

    // Connected after the first FillSets. An index of -1 stands for no entry, so it must not be
    // looked up as a name.
    connect(m_sets, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        m_session.SetCurrentShapeSet(StringId(m_sets->itemText(index).toStdString()));
        FillList();
    });
    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] { ShowInfo(); });
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_list->setFocus();
        QMenu menu(this);
        // rowAt gives -1 below the last row, and the menu then holds only the commands that need
        // no row.
        BuildMenu(menu, m_list->rowAt(at.y()));
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });
    connect(import, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Footprint Library File"),
                                                          QString(), QStringLiteral("Footprint Library (*.fpl)"));
        if (!path.isEmpty())
            ImportFile(path.toStdString());
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Footprint Library File"),
                                                          QString(), QStringLiteral("Footprint Library (*.fpl)"));
        if (!path.isEmpty())
            ExportFile(path.toStdString());
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Builds the menu from what the records allow at this moment, so a command that could do nothing
// is mostly left out. The place is a list row, and m_rows turns it into a record. Each action
// keeps that place for RunCommand, so the menu must be used before the list is filled again.
void CFootPrintMergeWindow::BuildMenu(QMenu& menu, int place)
{
    const MergeRecords& records = m_session.Records();
    const CMergeRecord* r = place >= 0 && static_cast<std::size_t>(place) < m_rows.Rows().size()
                                ? &records[m_rows.Rows()[static_cast<std::size_t>(place)]]
                                : nullptr;
    const auto add = [&](const char* text, int command) {
        QAction* action = menu.addAction(QString::fromUtf8(text));
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command, place] { RunCommand(command, place); });
        return action;
    };
    // Tests all the session's records, including those the list hides, since the commands for all
    // rows work on the whole set.
    const auto any = [&](auto test) { return std::any_of(records.begin(), records.end(), test); };
    if (any([](const CMergeRecord& x) { return x.code != MERGE_NO_DIFFERENCE; })) {
        QAction* a = add("Show only differences", kShowOnlyDifferences);
        a->setCheckable(true);
        a->setChecked(m_rows.ShowOnlyDifferences());
        menu.addSeparator();
    }
    if (any([](const CMergeRecord& x) { return x.header; })) {
        add("Expand all", kExpandAll);
        add("Collapse all", kCollapseAll);
        menu.addSeparator();
    }
    const bool missingFootPrints = any([](const CMergeRecord& x) { return x.importFootPrint && !x.baseFootPrint; });
    if (missingFootPrints)
        add("Add all missing footprints", kAddAllFootPrints);
    // The two "add all" entries form one group: whichever of them comes last adds the single
    // separator, and with neither there is none.
    if (any([](const CMergeRecord& x) { return x.importDevice && !x.baseDevice; })) {
        add("Add all missing devices", kAddAllDevices);
        menu.addSeparator();
    } else if (missingFootPrints) {
        menu.addSeparator();
    }
    if (r) {
        bool added = false;
        // Overwriting needs the item on both sides, adding needs it in the import alone, so a
        // footprint or a device gets at most one of the two. The colour command below is offered
        // whatever the row.
        if (r->baseFootPrint && r->importFootPrint)
            added = true, add("Overwrite selected footprint", kOverwriteFootPrint);
        if (r->deviceRow && r->baseDevice && r->importDevice)
            added = true, add("Overwrite selected device", kOverwriteDevice);
        if (r->importFootPrint && !r->baseFootPrint)
            added = true, add("Add selected footprint", kAddFootPrint);
        if (r->importDevice && !r->baseDevice)
            added = true, add("Add selected device", kAddDevice);
        if (added)
            menu.addSeparator();
    }
    add("Set colors...", kSetListColours);
}

// Changes the state in the owner first and then brings the previews, the buttons and the info text
// into line with it. The first three switches alter the drawing and need a rebuild; a tool change
// only resets each preview's tool.
void CFootPrintMergeWindow::PressToggle(int n)
{
    if (n < 0 || n >= kToggleButtons)
        return;
    if (n == 0)
        m_owner->ToggleOverlay();
    else if (n == 1)
        m_owner->ToggleDimension();
    else if (n == 2)
        m_owner->ToggleAnnotate();
    else
        m_owner->ToggleTool(n - 2);
    for (auto& preview : m_previews)
        if (preview) {
            if (n >= 3)
                preview->ResetTool();
            else
                preview->Rebuild(false);
        }
    // All the buttons are set again, not just the one pressed, because turning one tool on takes
    // the others' buttons up.
    for (int k = 0; k < kToggleButtons; ++k)
        m_toggles[k]->setChecked(k == 0   ? m_owner->IsOverlayOn(0)
                                 : k == 1 ? m_owner->IsDimensionOn(0)
                                 : k == 2 ? m_owner->IsAnnotateOn(0)
                                          : m_owner->Measure().Mode() == k - 2);
    for (CMergePreviewWidget* w : m_previewWidgets)
        if (w)
            w->update();
    ShowInfo();
}

// Called by a preview widget after a click or a cancelled step. The result is taken from the
// preview that changed and goes to the owner before the info text is fetched, so the text can
// include it.
void CFootPrintMergeWindow::PreviewToolChanged(int preview)
{
    for (auto& p : m_previews)
        if (p && p->Number() == preview)
            m_owner->SetMeasureResult(preview, p->GetToolText());
    // Starts at 3, because a tool step does not touch the three display switches.
    for (int k = 3; k < kToggleButtons; ++k)
        m_toggles[k]->setChecked(m_owner->Measure().Mode() == k - 2);
    m_info->setPlainText(Text(m_owner->InfoText()).trimmed());
}

void CFootPrintMergeWindow::SetPreviewColours(int preview)
{
    for (auto& p : m_previews) {
        if (!p || p->Number() != preview)
            continue;
        // There may be no view to run the colour dialog; the request is then dropped. The same
        // holds for a preview without a legend and for a cancelled dialog.
        IPreviewDialogsView* view = PreviewDialogsView();
        FootPrintPreviewLegend legend;
        // The merge page's eight display layers.
        if (!view || !p->GetLegend(3, legend))
            return;
        CPreviewColourDialog dialog(legend);
        if (!view->RunColours(dialog))
            return;
        // The colours must be in the preview before it is rebuilt; the widgets are repainted after
        // the loop.
        p->ApplyLegendColours(legend);
        p->Rebuild(false);
    }
    for (CMergePreviewWidget* w : m_previewWidgets)
        if (w)
            w->update();
}

// An entry outside the table is ignored. The new colour shows at once but reaches the profile only
// in accept.
void CFootPrintMergeWindow::SetListColour(int entry, MergeRgb colour)
{
    if (entry < 0 || entry >= static_cast<int>(m_colours.size()))
        return;
    m_colours[static_cast<std::size_t>(entry)].colour = colour;
    FillList();
}

void CFootPrintMergeWindow::RunListColours()
{
    // The seven row colours, each picked on its own; they apply only on OK.
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Color Settings"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* table = new QTableWidget(static_cast<int>(m_colours.size()), 2, &dialog);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The user works on this copy, so Cancel leaves the window's colours as they were. The click
    // handler holds it by reference, which works because the dialog runs and ends inside this
    // method.
    MergeColourTable chosen = m_colours;
    for (int i = 0; i < static_cast<int>(chosen.size()); ++i) {
        table->setItem(i, 0, new QTableWidgetItem(QString::fromLatin1(chosen[static_cast<std::size_t>(i)].key)));
        auto* swatch = new QTableWidgetItem;
        const MergeRgb c = chosen[static_cast<std::size_t>(i)].colour;
        swatch->setBackground(QColor(c.red, c.green, c.blue));
        table->setItem(i, 1, swatch);
    }
    table->resizeColumnToContents(0);
    // Only the swatch column reacts. A cancelled colour picker returns an invalid colour, which
    // must not replace the old one.
    connect(table, &QTableWidget::cellClicked, &dialog, [&](int row, int column) {
        if (column != 1)
            return;
        MergeRgb& c = chosen[static_cast<std::size_t>(row)].colour;
        const QColor picked = QColorDialog::getColor(QColor(c.red, c.green, c.blue), &dialog);
        if (!picked.isValid())
            return;
        c = {picked.red(), picked.green(), picked.blue()};
        table->item(row, 1)->setBackground(picked);
    });
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_colours = chosen;
    FillList();
}

void CFootPrintMergeWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    for (CMergePreviewWidget* w : m_previewWidgets)
        if (w)
            w->update();
}

// Saves the frame's corner with the inner size, because the constructor restores them with move,
// which places the frame, and resize, which sets the inside. Storing the frame's size instead
// would make the window grow each time it is opened.
void CFootPrintMergeWindow::StoreLayout()
{
    const QRect frame = frameGeometry();
    ProfilePutString(kSection, "FPLM Dialog Pos",
                     FormatMergeWindowPlace({frame.left(), frame.top(), width(), height()}));
    MergeColumnLayout layout;
    QHeaderView* header = m_list->horizontalHeader();
    // Indexed by the column's own number, with its display position and width as the values; the
    // constructor reads the layout the same way.
    for (int c = 0; c < CFootPrintMergeList::kColumns; ++c)
        layout[static_cast<std::size_t>(c)] = {header->visualIndex(c), m_list->columnWidth(c)};
    ProfilePutString(kSection, "FPLM Col Info", FormatMergeColumnInfo(layout));
}

void CFootPrintMergeWindow::FillSets()
{
    // Clearing and filling the box would otherwise report index changes, and the handler would
    // switch the session's shape set while the names are still being read.
    const QSignalBlocker block(m_sets);
    m_sets->clear();
    int current = 0;
    for (const std::string& name : m_session.ShapeSetNames()) {
        if (StringId(name) == m_session.CurrentShapeSet())
            current = m_sets->count();
        m_sets->addItem(Text(name));
    }
    // Without a match the first name is shown; with no names at all, -1 selects nothing.
    m_sets->setCurrentIndex(m_sets->count() ? current : -1);
}

// Rebuilds the whole list from the session's records. m_rows first works out which records are
// shown and in what order, so callers change the records, filter or sorting and then just call
// this. It ends in ShowInfo, which also redraws the previews.
void CFootPrintMergeWindow::FillList()
{
    MergeRecords& records = m_session.Records();
    m_rows.Fill(records);
    // Worked out for all the records and indexed by record, not by list row, so hidden rows do not
    // shift the colours.
    const std::vector<MergeRowState> states = MergeRowStates(records);
    const MergeColourTable& colours = m_colours;
    // Changing the row count and selecting a row could each report a new selection and redraw the
    // previews. With the list's signals held back, the single ShowInfo at the end does it once.
    const QSignalBlocker block(m_list);
    m_list->setRowCount(static_cast<int>(m_rows.Rows().size()));
    int place = 0;
    // Here i is the record's index and place the row in the list: with rows 0, 3 and 4 shown,
    // place 1 is record 3.
    for (std::size_t i : m_rows.Rows()) {
        const CMergeRecord& r = records[i];
        const MergeRgb rgb = colours[static_cast<std::size_t>(MergeRowColourEntry(states, i))].colour;
        const QColor back(rgb.red, rgb.green, rgb.blue);
        const QColor fore = MergeTextIsWhite(rgb) ? QColor(Qt::white) : QColor(Qt::black);
        // The base footprint's pin count comes before the import's. With neither footprint the
        // count is -1 and the cell stays blank.
        const int pins = r.baseFootPrint ? r.baseFootPrint->GetPinCount()
                                         : (r.importFootPrint ? r.importFootPrint->GetPinCount() : -1);
        const QString cells[CFootPrintMergeList::kColumns] = {
            r.header ? (r.expanded ? QStringLiteral("-") : QStringLiteral("+")) : QString(),
            r.baseFootPrint ? Text(r.baseFootPrint->name) : QString(),
            r.baseDevice ? Text(r.baseDevice->name) : QString(),
            r.importFootPrint ? Text(r.importFootPrint->name) : QString(),
            r.importDevice ? Text(r.importDevice->name) : QString(),
            pins >= 0 ? QString::number(pins) : QString()};
        for (int c = 0; c < CFootPrintMergeList::kColumns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setBackground(QBrush(back));
            item->setForeground(QBrush(fore));
            if (c == 5)
                item->setTextAlignment(Qt::AlignCenter);
            m_list->setItem(place, c, item);
        }
        ++place;
    }
    // A current row that survives is kept; the first row is selected only when there is none.
    if (m_list->rowCount() > 0 && m_list->currentRow() < 0)
        m_list->selectRow(0);
    ShowInfo();
}

void CFootPrintMergeWindow::RedrawPreviews()
{
    // The selection is passed on before the check below, so the owner knows the newest row even
    // when a redraw is already running.
    m_owner->Select(m_list->currentRow());
    // A redraw asked for while one runs (a row selected from a repaint) is the same picture.
    if (m_redrawing)
        return;
    // Setting prompts and rebuilding can lead back into this method, so the flag covers both
    // previews and the last prompt, and is cleared only at the end.
    m_redrawing = true;
    for (int n = 0; n < 2; ++n)
        if (m_previews[n]) {
            SetPrompt(n == 0 ? "Base Preview" : "Import Preview", "Redrawing...");
            m_previews[n]->Rebuild(true);
            m_previewWidgets[n]->update();
        }
    SetPrompt("Footprint Library Merge Dialog", "...");
    m_redrawing = false;
}

void CFootPrintMergeWindow::ShowInfo()
{
    // Must come first, as it gives the owner the current row that the info text is made from.
    RedrawPreviews();
    // Without a design there is no base preview to ask for its number, so the owner's constant
    // stands in for it.
    m_owner->UpdateInfoText(m_previews[0] ? m_previews[0]->Number() : CFootPrintMergeOwner::kBasePreview);
    m_info->setPlainText(Text(m_owner->InfoText()).trimmed());
}

// Loads into a library of its own first, so a file that fails to load leaves the session
// untouched. Name conflicts do not stop an import: they are shown after the list is up to date,
// and the result is still true.
bool CFootPrintMergeWindow::ImportFile(const std::string& path)
{
    CFootPrintLibrary loaded;
    FootPrintFileVersion version;
    std::string message;
    if (!LoadFootPrintLibraryFile(loaded, path, version, message)) {
        ShowMessage(MsgOk | MsgIconWarning, "Footprint Library Merge", message);
        return false;
    }
    const MergeShapeReport report = m_session.Import(loaded);
    // The import may change the shape sets, so the names are read again before the rows.
    FillSets();
    FillList();
    const std::string text = report.Message();
    if (!text.empty())
        ShowMessage(MsgOk | MsgIconWarning, "Footprint Library Merge - Shape Set Name Conflicts", text);
    return true;
}

bool CFootPrintMergeWindow::ExportFile(const std::string& path)
{
    std::string error;
    if (m_session.Export(path, error))
        return true;
    // The session's own message is preferred; the general one with the path is used when it gives
    // none.
    ShowMessage(MsgOk | MsgIconWarning, "Footprint Library Merge", error.empty() ? "Can't open " + path : error);
    return false;
}

// Stores the sorting, filter, switches, layout and row colours, then closes. Nothing here touches
// the libraries: the merge commands have already changed the session, and writing a library file
// is left to ExportFile.
void CFootPrintMergeWindow::accept()
{
    ProfilePutInt(kSection, "FPLM Sort Column", m_rows.SortColumn());
    ProfilePutInt(kSection, "FPLM Sort Direction", m_rows.Descending() ? 1 : 0);
    ProfilePutInt(kSection, "FPLM Show Only Differences", m_rows.ShowOnlyDifferences() ? 1 : 0);
    ProfilePutInt(kSection, "FPLM Overlay", m_owner->IsOverlayOn(0) ? 1 : 0);
    ProfilePutInt(kSection, "FPLM Annotate", m_owner->IsAnnotateOn(0) ? 1 : 0);
    ProfilePutInt(kSection, "FPLM Dimension", m_owner->IsDimensionOn(0) ? 1 : 0);
    StoreLayout();
    for (const MergeColourEntry& e : m_colours)
        ProfilePutInt(kSection, std::string("FPLM ") + e.key, static_cast<int>(PackMergeRgb(e.colour)));
    QDialog::accept();
}

// Reached by Cancel and by the title bar's close button. The owner is asked first: when it returns
// false, the window stays open and shows the owner's new state. Closing this way stores no
// settings.
void CFootPrintMergeWindow::reject()
{
    if (!m_owner->Cancel(false)) {
        ShowInfo();
        return;
    }
    QDialog::reject();
}

void CFootPrintMergeWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape never reaches QDialog, which would close the window; it only cancels in the owner and
    // refreshes the display.
    if (event->key() == Qt::Key_Escape) {
        m_owner->Cancel(true);
        ShowInfo();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Carries out a command from BuildMenu and then rebuilds the list. The place is turned into a
// record through m_rows as it stands now, which is why the list must not change between opening
// the menu and choosing from it.
void CFootPrintMergeWindow::RunCommand(int command, int place)
{
    MergeRecords& records = m_session.Records();
    const bool onRow = place >= 0 && static_cast<std::size_t>(place) < m_rows.Rows().size();
    // Without a row this is one past the last record, an index that names none. BuildMenu offers
    // the row commands only for a valid place.
    const std::size_t row = onRow ? m_rows.Rows()[static_cast<std::size_t>(place)] : records.size();
    switch (command) {
    case kShowOnlyDifferences:
        m_rows.SetShowOnlyDifferences(records, !m_rows.ShowOnlyDifferences());
        break;
    case kExpandAll:
        m_rows.ExpandAll(records);
        break;
    case kCollapseAll:
        m_rows.CollapseAll(records);
        break;
    case kOverwriteFootPrint:
        m_session.OverwriteFootPrint(row);
        break;
    case kOverwriteDevice:
        m_session.OverwriteDevice(row);
        break;
    case kAddFootPrint:
        m_session.AddFootPrint(row);
        break;
    case kAddDevice:
        m_session.AddDevice(row);
        break;
    case kAddAllFootPrints:
        m_session.AddAllMissingFootPrints();
        break;
    case kAddAllDevices:
        m_session.AddAllMissingDevices();
        break;
    case kSetListColours:
        RunListColours();
        // RunListColours fills the list itself after OK, and after Cancel nothing has changed, so
        // the common FillList is skipped.
        return;
    default:
        return;
    }
    FillList();
}

void CFootPrintMergeWindow::SortBy(int column)
{
    // The rows also learn whether each library holds anything, as either side can be empty. How a
    // click changes the column or direction is left to m_rows; the list is then filled in the new
    // order.
    m_rows.ClickHeader(m_session.Records(), column, m_session.Base().GetCount() > 0,
                       m_session.Imported().GetCount() > 0);
    FillList();
}

bool RunFootPrintMergeWindow(CFootPrintMergeSession& session)
{
    // The session keeps every merge made in the window, even when the result is false, so a caller
    // must not take Cancel as an undo.
    CFootPrintMergeWindow window(session, QApplication::activeWindow(), GetLayerTable());
    return window.exec() == QDialog::Accepted;
}
