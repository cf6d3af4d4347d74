/*
 * Builds the Qt windows for panel setup and image layer mapping as views over model objects. A
 * user action goes to the model first, then Sync, Refill or Refresh reads the model's state back
 * into the controls. The setup models hold callbacks that capture these widgets, so the setup
 * window unhooks them when it is destroyed. Guard flags, blocked signals and click-only signals
 * keep a refresh from being taken for user input. The layer map window stores layer numbers in its
 * items and rebuilds both lists after a drop, once the dropping control has finished with them.
 */
#include "app/PanelSetupWindow.h"

#include <QApplication>
#include <QBrush>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "navigator/ui/DragSupport.h"
#include "panel/PanelData.h"
#include "panel/PanelDataDlg.h"
#include "panel/PanelImagePages.h"
#include "panel/PanelLyrMapDlg.h"
#include "panel/PanelPreview.h"
#include "panel/PanelSetupDlg.h"
#include "panel/TabDialog.h"
#include "view/PreviewDraw.h"
#include "view/ui/QImageDrawPort.h"

namespace {

// Thickness in pixels of both scroll bars; DrawSize subtracts it and resizeEvent lays the bars out
// with it, so the two must agree.
constexpr int kBar = 16;
// Where a tree item keeps the layer number its text starts with.
constexpr int kLayerRole = Qt::UserRole + 1;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Adds the rows depth first, calling itself for the children. A null parent means the rows become
// top-level items of the tree.
void AddInfoRows(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<CPanelInfoRow>& rows)
{
    for (const CPanelInfoRow& row : rows) {
        // The item joins its parent or the tree as it is constructed, because setExpanded below
        // has no effect on an item that is in no tree.
        auto* item = parent ? new QTreeWidgetItem(parent, {Q(row.name), Q(row.value)})
                            : new QTreeWidgetItem(tree, {Q(row.name), Q(row.value)});
        AddInfoRows(item, tree, row.children);
        item->setExpanded(row.expanded);
    }
}

// Gives an item's position as child indexes from the root down, the form SetInfoRowExpanded takes.
// The second child of the third top-level item gives {2, 1}; a null item gives an empty path.
std::vector<int> ItemPath(QTreeWidgetItem* item)
{
    std::vector<int> path;
    while (item) {
        QTreeWidgetItem* parent = item->parent();
        // The walk goes from the item up to its root, so each index is put in front of those found
        // before it.
        path.insert(path.begin(), parent ? parent->indexOfChild(item) : item->treeWidget()->indexOfTopLevelItem(item));
        item = parent;
    }
    return path;
}

}  // namespace

// ---- the preview

CPanelPreviewWidget::CPanelPreviewWidget(CPanelSetupDlg& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName("2240");
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is held, and mouseMoveEvent could
    // not take the focus as the pointer passes over the preview.
    setMouseTracking(true);
    setMinimumSize(200, 200);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_band = new QRubberBand(QRubberBand::Rectangle, this);
    // actionTriggered comes from user steps and not from setValue, so Refresh can position a bar
    // without scrolling the model a second time.
    connect(m_hbar, &QScrollBar::actionTriggered, this, [this](int action) { ScrollAction(true, action); });
    connect(m_vbar, &QScrollBar::actionTriggered, this, [this](int action) { ScrollAction(false, action); });
    // A thumb drag reaches the model once, on release, with the bar's final value; ScrollAction
    // ignores the moves in between.
    connect(m_hbar, &QScrollBar::sliderReleased, this, [this] {
        m_model.Preview().Scroll(true, kScrollThumb, m_hbar->value());
        Refresh();
    });
    connect(m_vbar, &QScrollBar::sliderReleased, this, [this] {
        m_model.Preview().Scroll(false, kScrollThumb, m_vbar->value());
        Refresh();
    });
}

// Size of the area the drawing gets, without the visible scroll bars. Painting and the
// pixel-to-world conversions both use it, so a click lands on what is drawn there. A 600 by 400
// widget with both bars showing gives 584 by 384; the floor of 1 keeps the size positive in a tiny
// widget.
QSize CPanelPreviewWidget::DrawSize() const
{
    return QSize(std::max(1, width() - (m_vbar->isVisible() ? kBar : 0)),
                 std::max(1, height() - (m_hbar->isVisible() ? kBar : 0)));
}

// Brings the scroll bars in line with the model's view and schedules a repaint. Call it after a
// change to the preview's view or contents.
void CPanelPreviewWidget::Refresh()
{
    // ScrollAction returns at once while this is set, so bar changes made here are not sent back
    // as scrolling.
    m_updatingBars = true;
    const bool pattern = m_model.InPatternPreview();
    for (bool horizontal : {true, false}) {
        QScrollBar* bar = horizontal ? m_hbar : m_vbar;
        const tagPreviewScrollBar s = m_model.Preview().ScrollBar(horizontal);
        // A bar is shown only if there is something to scroll, and the pattern preview has none.
        const bool shown = !pattern && s.max > s.min;
        bar->setVisible(shown);
        if (shown) {
            // A Qt bar's value is the start of the visible page, so its maximum is one page short
            // of the model's. With min 0, max 1000 and page 200 the range is 0 to 800, the page
            // step 200 and the line step 10. The inner max keeps the range from inverting when the
            // page is larger than the extent.
            bar->setRange(s.min, std::max(s.min, s.max - s.page));
            bar->setPageStep(std::max(1, s.page));
            bar->setSingleStep(std::max(1, s.page / 20));
            bar->setValue(s.pos);
        }
    }
    m_updatingBars = false;
    // Called directly because showing or hiding one bar changes the length of the other without
    // the widget being resized. The handler doesn't use its event, so null will do.
    resizeEvent(nullptr);
    update();
}

// Puts the bars along the bottom and right edges. When both are visible each stops short by the
// other's thickness, which leaves a square corner free.
void CPanelPreviewWidget::resizeEvent(QResizeEvent*)
{
    const bool h = m_hbar->isVisible(), v = m_vbar->isVisible();
    m_hbar->setGeometry(0, height() - kBar, width() - (v ? kBar : 0), kBar);
    m_vbar->setGeometry(width() - kBar, 0, kBar, height() - (h ? kBar : 0));
}

// Draws the layers into an off-screen image of DrawSize and copies that to the widget's top left
// corner.
void CPanelPreviewWidget::paintEvent(QPaintEvent*)
{
    const QSize size = DrawSize();
    const COLORREF background = ColorFromIndex(1);
    CQImageDrawPort port(size.width(), size.height(), background);
    CPanelPreview& preview = m_model.Preview();
    // The pattern preview has its own layer and window. The normal preview passes three layers
    // together: the drawing, the selection and the marks, all seen through the current view.
    if (m_model.InPatternPreview())
        DrawLayersInWindow({preview.PatternLayer()}, port, preview.PatternWindow(), background);
    else
        DrawLayersInWindow({preview.DrawLayer(), preview.SelectionLayer(), preview.MarksLayer()}, port, preview.View(),
                           background);
    QPainter painter(this);
    // The image leaves out the strips taken by the bars, so the whole widget is filled first; the
    // fill stays visible where neither image nor bar covers it, such as the corner between two
    // bars.
    painter.fillRect(rect(), QColor(0, 255, 0));
    painter.drawImage(0, 0, port.Image());
}

// Refreshes after a zoom or pan. With pointerToCentre the mouse pointer is moved to the middle of
// the drawing area; keyPressEvent reads the pointer's position, so a repeated key then works about
// the centre.
void CPanelPreviewWidget::Changed(bool pointerToCentre)
{
    if (pointerToCentre) {
        const QSize size = DrawSize();
        QCursor::setPos(mapToGlobal(QPoint(size.width() / 2, size.height() / 2)));
    }
    Refresh();
}

// Translates a bar's step into a model scroll code.
void CPanelPreviewWidget::ScrollAction(bool horizontal, int action)
{
    if (m_updatingBars)
        return;
    PreviewScroll code;
    switch (action) {
    // Horizontal and vertical are mirrored: a bar's value grows downwards, so a step that adds
    // means ahead on the horizontal bar but back on the vertical one.
    case QAbstractSlider::SliderSingleStepAdd: code = horizontal ? kScrollLineAhead : kScrollLineBack; break;
    case QAbstractSlider::SliderSingleStepSub: code = horizontal ? kScrollLineBack : kScrollLineAhead; break;
    case QAbstractSlider::SliderPageStepAdd: code = horizontal ? kScrollPageAhead : kScrollPageBack; break;
    case QAbstractSlider::SliderPageStepSub: code = horizontal ? kScrollPageBack : kScrollPageAhead; break;
    // The two end codes are not swapped by direction, unlike the steps above.
    case QAbstractSlider::SliderToMinimum: code = kScrollToStart; break;
    case QAbstractSlider::SliderToMaximum: code = kScrollToEnd; break;
    default: return;  // dragging the thumb scrolls only when it is released
    }
    m_model.Preview().Scroll(horizontal, code);
    // The bar sets its own value after this signal: the model's goes in afterwards.
    QTimer::singleShot(0, this, [this] { Refresh(); });
}

void CPanelPreviewWidget::mousePressEvent(QMouseEvent* event)
{
    // Takes the focus at once so that the zoom and pan keys work after a click with any button,
    // not just the left one.
    setFocus();
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_down = true;
    // Starts the timer whose elapsed milliseconds are handed to ZoomToBand on release, together
    // with the two corners.
    m_pressed.start();
    m_pressPoint = event->position().toPoint();
}

void CPanelPreviewWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The keyboard focus follows the pointer, so keys act at the pointer without a click first.
    setFocus();
    if (!m_down)
        return;
    const QPoint at = event->position().toPoint();
    // The band appears once the pointer is 2 pixels away from the press in x or y, so a slightly
    // shaky click doesn't flash it. A move from (50, 50) to (51, 51) shows nothing; one to (52,
    // 50) does.
    if (std::abs(at.x() - m_pressPoint.x()) >= 2 || std::abs(at.y() - m_pressPoint.y()) >= 2) {
        // normalized() swaps the corners as needed, since a drag up or to the left would otherwise
        // give a rectangle of negative size.
        m_band->setGeometry(QRect(m_pressPoint, at).normalized());
        m_band->show();
    }
}

void CPanelPreviewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a left press seen here, or of another button, is left to the base class
    // and does not end the band.
    if (!m_down || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_down = false;
    m_band->hide();
    const QSize size = DrawSize();
    const QPoint at = event->position().toPoint();
    CPanelPreview& preview = m_model.Preview();
    // Both corners are converted with the size in force at release, before the zoom changes the
    // view.
    const TPt<int> a = preview.PixelToWorld(m_pressPoint.x(), m_pressPoint.y(), size.width(), size.height());
    const TPt<int> b = preview.PixelToWorld(at.x(), at.y(), size.width(), size.height());
    // A release on the very pixel of the press is a plain click and never zooms. Otherwise the
    // model decides from the corners and the time held, and false means there is nothing to
    // redraw.
    if (at != m_pressPoint && preview.ZoomToBand(a, b, static_cast<int>(m_pressed.elapsed())))
        Refresh();
}

// Turning the wheel towards the user, a negative delta, zooms out at the pointer. The pointer is
// recentred only if the model reports a change.
void CPanelPreviewWidget::wheelEvent(QWheelEvent* event)
{
    const QSize size = DrawSize();
    const QPoint at = event->position().toPoint();
    const bool changed = event->angleDelta().y() < 0
                             ? m_model.Preview().ZoomOutAt(at.x(), at.y(), size.width(), size.height())
                             : m_model.Preview().ZoomInAt(at.x(), at.y(), size.width(), size.height());
    if (changed)
        Changed(true);
}

void CPanelPreviewWidget::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const QSize size = DrawSize();
    // Key events carry no position, so the global pointer is mapped into the widget; zoom and pan
    // act on that point.
    const QPoint at = mapFromGlobal(QCursor::pos());
    CPanelPreview& preview = m_model.Preview();
    switch (event->key()) {
    case Qt::Key_I:
        // The letter keys work without Ctrl only. With Ctrl held they do nothing, but the event is
        // still consumed by the return.
        if (!ctrl && preview.ZoomInAt(at.x(), at.y(), size.width(), size.height()))
            Changed(true);
        return;
    case Qt::Key_Plus:
    // Plus often shares its key with equals, so accepting both lets the user zoom in without
    // Shift.
    case Qt::Key_Equal:
        if (preview.ZoomInAt(at.x(), at.y(), size.width(), size.height()))
            Changed(true);
        return;
    case Qt::Key_O:
        if (!ctrl && preview.ZoomOutAt(at.x(), at.y(), size.width(), size.height()))
            Changed(true);
        return;
    case Qt::Key_Minus:
        if (preview.ZoomOutAt(at.x(), at.y(), size.width(), size.height()))
            Changed(true);
        return;
    case Qt::Key_P:
        if (!ctrl) {
            // The point under the pointer is converted before PanTo moves the view; Changed then
            // carries the pointer to the centre.
            preview.PanTo(preview.PixelToWorld(at.x(), at.y(), size.width(), size.height()));
            Changed(true);
        }
        return;
    case Qt::Key_Home:
        preview.GoHome();
        Refresh();
        return;
    case Qt::Key_R:
        // Ctrl+R does the same as Home, while R alone is swallowed.
        if (ctrl) {
            preview.GoHome();
            Refresh();
        }
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    // Returning here leaves the event accepted, so the arrow keys go no further than the preview.
    case Qt::Key_Down: return;
    // The base class ignores the keys it doesn't use, which passes them on to the dialog; that is
    // how Escape still closes it.
    default: QWidget::keyPressEvent(event);
    }
}

// Runs a context menu command for the item at a widget pixel. The model does the work and calls
// back through the two functions below if it needs a location or an angle from the user. Returns
// whether the model carried the command out.
bool CPanelPreviewWidget::RunMenuCommand(const QPoint& pixel, int command)
{
    const QSize size = DrawSize();
    const TPt<int> p = m_model.Preview().PixelToWorld(pixel.x(), pixel.y(), size.width(), size.height());
    // The location and rotation windows open at the click, in the design's units.
    const QPoint at = mapToGlobal(pixel);
    // The dialog model works on the caller's location through a pointer and lives only for this
    // call. False means the user cancelled.
    auto move = [this, at](tagImageLoc& loc) {
        CPanelImageLocDlg dialog(&loc);
        return RunImageLocationWindow(dialog, this, at);
    };
    auto rotate = [this, at](tagImageLoc& loc, double start) {
        CPanelImageRotDlg dialog(&loc, start);
        return RunRotateImageWindow(dialog, this, at);
    };
    const bool done = m_model.Preview().RunMenu(p, command, move, rotate);
    if (done)
        Refresh();
    return done;
}

// Offers the image commands at the click; where the model finds no target, no menu opens.
void CPanelPreviewWidget::contextMenuEvent(QContextMenuEvent* event)
{
    const QSize size = DrawSize();
    const QPoint at = event->pos();
    const auto target = m_model.Preview().FindTarget(
        m_model.Preview().PixelToWorld(at.x(), at.y(), size.width(), size.height()));
    if (!target)
        return;
    QMenu menu(this);
    QAction* move = menu.addAction("Move...");
    QAction* rotate = menu.addAction("Rotate...");
    QAction* mirrored = menu.addAction("Mirrored");
    mirrored->setCheckable(true);
    mirrored->setChecked(CPanelPreview::MirroredChecked(*target));
    QAction* remove = menu.addAction("Delete");
    QAction* chosen = menu.exec(event->globalPos());
    // exec returns null when the menu is dismissed. That equals none of the four actions, so the
    // command is 0 and nothing runs.
    const int command = chosen == move       ? kPreviewMove
                        : chosen == rotate   ? kPreviewRotate
                        : chosen == mirrored ? kPreviewMirrored
                        : chosen == remove   ? kPreviewDelete
                                             : 0;
    if (command)
        RunMenuCommand(at, command);
}

// ---- the Panel page

CPanelDataPage::CPanelDataPage(CPanelDataDlg& page, QWidget* parent) : QWidget(parent), m_page(page)
{
    auto* layout = new QVBoxLayout(this);
    auto* sizeBox = new QGroupBox("Panel Size", this);
    auto* sizeForm = new QFormLayout(sizeBox);
    // Object names by field index: the order must follow the field constants, and the list must
    // have kPanelDataFieldCount entries.
    const char* ids[] = {"2299", "2300", "2301", "2302", "2303", "2304"};
    for (int f = 0; f < kPanelDataFieldCount; ++f) {
        // The edits are made in one loop and placed further down. Adding them to a layout there
        // moves them from this page into the right group box.
        auto* edit = new QLineEdit(this);
        edit->setObjectName(ids[f]);
        m_fields[static_cast<std::size_t>(f)] = edit;
        // editingFinished fires on Return and on loss of focus. The text goes into the model,
        // LeaveField lets it react to that field, and Refill shows whatever the model now holds.
        connect(edit, &QLineEdit::editingFinished, this, [this, f] {
            if (m_filling)
                return;
            m_page.texts[static_cast<std::size_t>(f)] = m_fields[static_cast<std::size_t>(f)]->text().toStdString();
            m_page.LeaveField(f);
            Refill();
        });
    }
    sizeForm->addRow("X:", m_fields[kPanelSizeX]);
    sizeForm->addRow("Y:", m_fields[kPanelSizeY]);
    layout->addWidget(sizeBox);

    auto* originBox = new QGroupBox("Panel Origin (0,0)", this);
    auto* grid = new QGridLayout(originBox);
    auto* group = new QButtonGroup(this);
    const struct {
        int code, row, column;
        const char* id;
        const char* text;
    } origins[] = {{kPanelUpperLeft, 0, 0, "2294", ""},  {kPanelUpperRight, 0, 2, "2296", ""},
                   {kPanelLowerRight, 2, 2, "2297", ""}, {kPanelLowerLeft, 2, 0, "2295", ""},
                   {kPanelCenter, 1, 1, "2298", "+"}};
    for (const auto& o : origins) {
        auto* button = new QRadioButton(o.text, originBox);
        button->setObjectName(o.id);
        m_origins[static_cast<std::size_t>(o.code)] = button;
        // The button's id in the group is the origin code, so idClicked hands ClickOrigin the code
        // directly and the order of the table doesn't matter.
        group->addButton(button, o.code);
        grid->addWidget(button, o.row, o.column);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int code) {
        m_page.ClickOrigin(code);
        Refill();
    });
    layout->addWidget(originBox);

    m_use = new QCheckBox("Use Panel Border", this);
    m_use->setObjectName("2306");
    m_create = new QCheckBox("Create Panel Border", this);
    m_create->setObjectName("2305");
    // clicked is raised by the user but not by setChecked, so Refill can set the boxes without
    // calling the model again.
    connect(m_use, &QCheckBox::clicked, this, [this](bool on) {
        m_page.ClickUseBorder(on);
        Refill();
    });
    connect(m_create, &QCheckBox::clicked, this, [this](bool on) {
        m_page.ClickCreateBorder(on);
        Refill();
    });
    layout->addWidget(m_use);
    layout->addWidget(m_create);

    auto* offsets = new QGroupBox("Offsets From Panel Origin", this);
    auto* offsetGrid = new QGridLayout(offsets);
    offsetGrid->addWidget(new QLabel("Edge:", offsets), 0, 0);
    offsetGrid->addWidget(new QLabel("X:", offsets), 0, 1);
    offsetGrid->addWidget(m_fields[kEdgeX], 0, 2);
    offsetGrid->addWidget(new QLabel("Y:", offsets), 0, 3);
    offsetGrid->addWidget(m_fields[kEdgeY], 0, 4);
    offsetGrid->addWidget(new QLabel("Tooling:", offsets), 1, 0);
    offsetGrid->addWidget(new QLabel("X:", offsets), 1, 1);
    offsetGrid->addWidget(m_fields[kToolingX], 1, 2);
    offsetGrid->addWidget(new QLabel("Y:", offsets), 1, 3);
    offsetGrid->addWidget(m_fields[kToolingY], 1, 4);
    layout->addWidget(offsets);
    layout->addStretch(1);
    // Lets the model ask for a refill when it changes by itself. The callback captures this page,
    // and the setup window's destructor clears it.
    m_page.SetControlsView([this] { Refill(); });
    Refill();
}

// Copies the model's texts, origin and check states into the controls, replacing what they showed.
void CPanelDataPage::Refill()
{
    // Keeps the editingFinished handler from writing a half-filled page back into the model.
    m_filling = true;
    for (int f = 0; f < kPanelDataFieldCount; ++f)
        m_fields[static_cast<std::size_t>(f)]->setText(Q(m_page.texts[static_cast<std::size_t>(f)]));
    // An origin code outside 0 to 4 has no button, so the current choice is then left as it is.
    if (m_page.origin >= 0 && m_page.origin < 5)
        m_origins[static_cast<std::size_t>(m_page.origin)]->setChecked(true);
    m_create->setChecked(m_page.createChecked);
    m_create->setEnabled(m_page.createEnabled);
    m_use->setChecked(m_page.useChecked);
    m_use->setEnabled(m_page.useEnabled);
    m_filling = false;
}

// ---- the window

CPanelSetupWindow::CPanelSetupWindow(CPanelSetupDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle("Advanced Panelization");
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("2238");
    // Tabs are added in the order of the model's pages, so a tab index is also a page index, as
    // SelectTab and GetCurrentTab rely on.
    for (int i = 0; i < model.GetPageCount(); ++i) {
        CTabDialog* page = model.GetPage(i);
        const QString text = QString::fromLatin1(CPanelSetupDlg::PageKindText(page->GetPageKind()));
        m_tabs->addTab(MakePanelSetupPageWidget(*page, m_tabs), text);
    }
    // Connected after the tabs are in, because adding the first tab raises currentChanged, and
    // Sync would then use controls that don't exist yet.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (m_model.SelectTab(tab))
            Sync();
    });
    row->addWidget(m_tabs, 2);

    auto* middle = new QVBoxLayout;
    m_selected = new QLabel(this);
    middle->addWidget(m_selected);
    m_preview = new CPanelPreviewWidget(model, this);
    middle->addWidget(m_preview, 1);
    m_pattern = new QCheckBox("Pattern Preview", this);
    m_pattern->setObjectName("2374");
    connect(m_pattern, &QCheckBox::clicked, this, [this](bool on) {
        m_model.ClickPatternPreview(on);
        Sync();
    });
    middle->addWidget(m_pattern);
    row->addLayout(middle, 2);

    m_info = new QTreeWidget(this);
    m_info->setObjectName("2375");
    m_info->setColumnCount(2);
    m_info->setHeaderLabels({"Attribute", "Property"});
    m_info->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_info, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* copy = menu.addAction("&Copy to Clipboard");
        if (menu.exec(m_info->viewport()->mapToGlobal(at)) == copy)
            CopyInformation();
    });
    // Expanding and collapsing are stored in the model, since the tree is rebuilt at each Sync and
    // would otherwise forget them.
    connect(m_info, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!m_filling)
            m_model.SetInfoRowExpanded(ItemPath(item), true);
    });
    connect(m_info, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (!m_filling)
            m_model.SetInfoRowExpanded(ItemPath(item), false);
    });
    row->addWidget(m_info, 2);
    layout->addLayout(row, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // From here on the model may call Sync at will, so this comes after the controls that Sync
    // touches have been made.
    model.SetControlsView([this] { Sync(); });
    resize(1100, 560);
    setMinimumSize(760, 420);
    // The value column starts 10 percent wider than this sample text in the list's own font; a
    // sample of 150 pixels gives 165.
    const int value = m_info->fontMetrics().horizontalAdvance("00.000000 X 00.000000");
    // With the last section stretching, the list would set the value column's width itself and
    // ignore the one chosen here.
    m_info->header()->setStretchLastSection(false);
    m_info->header()->resizeSection(1, static_cast<int>(value * 1.1));
    // showEvent checks this, so that it doesn't overwrite a stored width of the names column.
    m_storedColumns = CPanelSetupDlg::StoredInfoColumns().has_value();
    if (const auto widths = CPanelSetupDlg::StoredInfoColumns()) {
        // A stored width the list could not show is kept within what a screen can.
        m_info->header()->resizeSection(0, std::clamp((*widths)[0], 20, 4000));
        m_info->header()->resizeSection(1, std::clamp((*widths)[1], 20, 4000));
    }
    // The stored values are x, y, width and height. The minimum size must be set before this, as
    // it bounds them: a stored width of 500 opens at 760.
    if (const auto r = CPanelSetupDlg::StoredRect())
        setGeometry((*r)[0], (*r)[1], std::max((*r)[2], minimumWidth()), std::max((*r)[3], minimumHeight()));
    Sync();
}

// The model and its pages can outlive the window, so the callbacks that capture the window or its
// pages are emptied here. The model must still be alive at this point.
CPanelSetupWindow::~CPanelSetupWindow()
{
    m_model.SetControlsView({});
    for (int i = 0; i < m_model.GetPageCount(); ++i)
        m_model.GetPage(i)->SetControlsView({});
}

// The first showing finishes what the constructor can't; later showings change nothing.
void CPanelSetupWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_idled) {
        m_idled = true;
        // The names take what the values leave of the list's width.
        if (!m_storedColumns)
            m_info->header()->resizeSection(
                0, std::max(60, m_info->viewport()->width() - m_info->header()->sectionSize(1)));
        // The first preview is built when the window first goes idle.
        QTimer::singleShot(0, this, [this] { m_model.OnIdle(); });
    }
}

void CPanelSetupWindow::FillInformation()
{
    // Restoring the expanded rows raises itemExpanded. The flag stops those signals from being
    // written to the model as user actions while its rows are being shown.
    m_filling = true;
    m_info->clear();
    AddInfoRows(nullptr, m_info, m_model.InfoRows());
    m_filling = false;
}

// Brings the whole window in line with the model. It runs after user actions and whenever the
// model calls its callback, so it must not set off model changes itself.
void CPanelSetupWindow::Sync()
{
    FillInformation();
    m_pattern->setVisible(m_model.PatternPreviewOffered());
    m_pattern->setChecked(m_model.PatternPreviewChecked());
    m_selected->setText(Q(m_model.SelectedImageText()));
    // A negative current tab means there is none to show, and the widget keeps its own.
    if (m_model.GetCurrentTab() >= 0 && m_tabs->currentIndex() != m_model.GetCurrentTab()) {
        // With signals blocked, the switch doesn't come back through currentChanged to SelectTab
        // and a nested Sync. The earlier blocking state is put back afterwards.
        const bool blocked = m_tabs->blockSignals(true);
        m_tabs->setCurrentIndex(m_model.GetCurrentTab());
        m_tabs->blockSignals(blocked);
    }
    m_preview->Refresh();
}

bool CPanelSetupWindow::CopyInformation() { return m_model.CopyInfoToClipboard(); }

void CPanelSetupWindow::accept()
{
    // OK regenerates the panel, then keeps the window's place and the list's columns.
    m_model.OnOK();
    const QRect g = geometry();
    // Same order as the constructor reads them: x, y, width, height. Cancel doesn't come through
    // here, so it stores neither the place nor the columns.
    CPanelSetupDlg::StoreRect({g.x(), g.y(), g.width(), g.height()});
    CPanelSetupDlg::StoreInfoColumns({m_info->header()->sectionSize(0), m_info->header()->sectionSize(1)});
    QDialog::accept();
}

// ---- Image Layer Map

class CImageLayerMapWindow::Tree final : public CDragDropTreeCtrl {
public:
    Tree(CImageLayerMapWindow& window, QWidget* parent) : CDragDropTreeCtrl(parent), m_window(window)
    {
        dropWithin = true;
        dropOntoOthers = true;
    }
    // An image layer dropped inside the tree moves to the panel layer under the highlight. The
    // window refuses a dragged root or a missing target.
    void DropOnItself() override
    {
        if (QTreeWidgetItem* child = DropSource())
            m_window.DropChildOnItem(child, HighlightedTreeItem());
    }
    // The only other tree is the unmapped list.
    void DropOnTree(QTreeWidget& target) override
    {
        // A drop on the unmapped list unmaps the layer; other targets are ignored.
        if (QTreeWidgetItem* child = DropSource(); child && &target == &m_window.Unmapped())
            m_window.DropChildOnList(child);
    }

private:
    CImageLayerMapWindow& m_window;
};

// The unmapped image layers: rows of two columns that drag onto the panel layer tree, which
// scrolls while the drag rests near its top or bottom edge.
class CImageLayerMapWindow::List final : public QTreeWidget {
public:
    List(CImageLayerMapWindow& window, QWidget* parent) : QTreeWidget(parent), m_window(window)
    {
        setColumnCount(2);
        setHeaderLabels({"Layer Name", "Type"});
        setRootIsDecorated(false);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }
    // Destroying the list in the middle of a drag must stop the scrolling and give the mouse back.
    ~List() override
    {
        m_scroller.Stop();
        if (m_dragging)
            releaseMouse();
    }
    // Must be called before the panel layer tree is cleared. The highlighted item belongs to that
    // tree, and Highlight would otherwise write to a deleted item.
    void ForgetItems() { m_highlight = nullptr; }
    // Starts a drag of one row; a row outside the list is refused. The mouse and the window's drag
    // methods both start here.
    bool BeginRowDrag(int row)
    {
        if (row < 0 || row >= topLevelItemCount())
            return false;
        m_dragRow = row;
        m_dragging = true;
        // The grab sends later mouse events to this list even while the pointer is over the tree.
        grabMouse(Qt::DragMoveCursor);
        return true;
    }
    // Takes a global position, since the pointer is mostly over another widget. Away from the
    // panel layer tree, scrolling stops and the highlight goes.
    void DragMove(const QPoint& global)
    {
        QTreeWidget& tree = m_window.PanelLayers();
        if (DragSupport::AsTree(DragSupport::ControlAt(global)) != &tree) {
            m_scroller.Stop();
            Highlight(nullptr);
            return;
        }
        const QPoint at = tree.viewport()->mapFromGlobal(global);
        m_scroller.Follow(&tree, DragSupport::ScrollZone(at.y(), tree.viewport()->height()));
        // itemAt gives null over empty space, which just clears the highlight.
        Highlight(tree.itemAt(at));
    }
    void DragRelease(const QPoint& global)
    {
        if (!m_dragging)
            return;
        // The drag state is cleared before the drop is handled, so a repeated release finds
        // nothing to do.
        m_dragging = false;
        releaseMouse();
        m_scroller.Stop();
        Highlight(nullptr);
        QTreeWidget& tree = m_window.PanelLayers();
        // Over the tree's empty space the target is null, and DropRowOnItem refuses it.
        if (DragSupport::AsTree(DragSupport::ControlAt(global)) == &tree)
            m_window.DropRowOnItem(m_dragRow, tree.itemAt(tree.viewport()->mapFromGlobal(global)));
    }
    void FitColumns()
    {
        const int width = viewport()->width();
        // The name column gets seven tenths, rounded down, and the type column the rest, so the
        // two fill the width exactly: 303 pixels split into 212 and 91.
        header()->resizeSection(0, width * 7 / 10);
        header()->resizeSection(1, width - width * 7 / 10);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressPos = event->position().toPoint();
        QTreeWidgetItem* hit = itemAt(m_pressPos);
        // Remembers the row pressed, as the pointer may have left it before the drag distance is
        // reached. Pressing empty space gives -1, and no drag starts.
        m_pressRow = hit ? indexOfTopLevelItem(hit) : -1;
        QTreeWidget::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_dragging) {
            DragMove(event->globalPosition().toPoint());
            return;
        }
        if ((event->buttons() & Qt::LeftButton) && m_pressRow >= 0 &&
            (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            const int row = m_pressRow;
            // Cleared so the same press can't start a second drag.
            m_pressRow = -1;
            BeginRowDrag(row);
            return;
        }
        QTreeWidget::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        m_pressRow = -1;
        // Another button released during a drag goes to the base class, and the drag continues
        // until the left one is let go.
        if (!m_dragging || event->button() != Qt::LeftButton)
            return QTreeWidget::mouseReleaseEvent(event);
        DragRelease(event->globalPosition().toPoint());
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QTreeWidget::resizeEvent(event);
        FitColumns();
    }

private:
    // Keeps at most one tree item marked: the old one gets an empty brush, which restores its
    // normal background, before the new one is coloured.
    void Highlight(QTreeWidgetItem* item)
    {
        if (item == m_highlight)
            return;
        if (m_highlight)
            m_highlight->setBackground(0, QBrush());
        m_highlight = item;
        if (item)
            item->setBackground(0, QApplication::palette().highlight());
    }

    CImageLayerMapWindow& m_window;
    CDragScroller m_scroller;
    QPoint m_pressPos;
    int m_pressRow = -1;
    // Kept as a row number and not as an item, so the drop looks the item up in the list as it is
    // then.
    int m_dragRow = -1;
    bool m_dragging = false;
    // Points into the panel layer tree and is not owned; null when nothing is marked.
    QTreeWidgetItem* m_highlight = nullptr;
};

CImageLayerMapWindow::CImageLayerMapWindow(CPanelLyrMapDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle("Image Layer Map");
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* views = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Panel Layers", this));
    m_tree = new Tree(*this, this);
    m_tree->setHeaderHidden(true);
    left->addWidget(m_tree, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel("Unmapped Image Layers", this));
    m_list = new List(*this, this);
    right->addWidget(m_list, 1);
    views->addLayout(left, 1);
    views->addLayout(right, 1);
    layout->addLayout(views, 1);
    layout->addWidget(new QLabel("Drag an image layer onto the panel layer it goes to; drag it back to the list to "
                                 "unmap it.",
                                 this));

    auto* buttons = new QHBoxLayout;
    m_showUnused = new QCheckBox("Show unused panel layers", this);
    m_flip = new QPushButton("Flip", this);
    auto* byType = new QPushButton("Map Unmapped Layers by Type", this);
    auto* copyNames = new QPushButton("Copy Mapped Layer Names...", this);
    buttons->addWidget(m_showUnused);
    buttons->addWidget(m_flip);
    buttons->addStretch(1);
    buttons->addWidget(byType);
    buttons->addWidget(copyNames);
    layout->addLayout(buttons);
    connect(m_showUnused, &QCheckBox::clicked, this, [this](bool on) {
        m_model.ClickShowUnused(on);
        Refill();
    });
    connect(m_flip, &QPushButton::clicked, this, [this] {
        m_model.ClickFlip();
        Refill();
    });
    connect(byType, &QPushButton::clicked, this, [this] {
        m_model.ClickMapByType();
        Refill();
    });
    connect(copyNames, &QPushButton::clicked, this, [this] {
        // Shift is read at the moment of the click and passed to the model as a flag.
        m_model.ClickCopyNames(QApplication::keyboardModifiers() & Qt::ShiftModifier);
        Refill();
    });
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ok, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(ok);
    resize(640, 480);
    setMinimumSize(480, 320);
    // Works on the minimum size set just above, so a smaller stored window opens at 480 by 320.
    if (const auto r = CPanelLyrMapDlg::StoredRect())
        setGeometry((*r)[0], (*r)[1], std::max((*r)[2], minimumWidth()), std::max((*r)[3], minimumHeight()));
    Refill();
}

QTreeWidget& CImageLayerMapWindow::PanelLayers() { return *m_tree; }
QTreeWidget& CImageLayerMapWindow::Unmapped() { return *m_list; }

// Rebuilds the tree and the list from the model, which deletes their items. Pointers to items kept
// from before are invalid afterwards.
void CImageLayerMapWindow::Refill()
{
    // Both controls keep pointers to tree items, so they must drop them before clear() deletes
    // those items.
    m_tree->ForgetItems();
    m_list->ForgetItems();
    m_tree->clear();
    for (const tagMapTreeRow& row : m_model.Tree()) {
        auto* item = new QTreeWidgetItem(m_tree, {Q(row.text)});
        // The same role holds a panel layer number in a root item and an image layer number in its
        // child; the item's depth tells which.
        item->setData(0, kLayerRole, row.panelLayer);
        // A negative number means no image layer is mapped here, so the root stays without a
        // child.
        if (row.imageLayer >= 0) {
            auto* child = new QTreeWidgetItem(item, {Q(row.childText)});
            child->setData(0, kLayerRole, row.imageLayer);
        }
    }
    m_tree->ExpandRoots(true);
    m_list->clear();
    for (const tagMapListRow& row : m_model.List()) {
        auto* item = new QTreeWidgetItem(m_list, {Q(row.name), Q(row.typeName)});
        item->setData(0, kLayerRole, row.imageLayer);
    }
    m_showUnused->setChecked(m_model.ShowUnused());
    m_flip->setEnabled(m_model.FlipEnabled());
    m_flip->setText(m_model.FlipText());
}

namespace {

// Finds the panel layer a drop is meant for. Dropping on a mapped image layer counts as dropping
// on its parent, and one step up is enough in a tree two levels deep. Null gives -1.
int PanelLayerOf(QTreeWidgetItem* target)
{
    if (!target)
        return -1;
    if (target->parent())
        target = target->parent();
    return target->data(0, kLayerRole).toInt();
}

}  // namespace

bool CImageLayerMapWindow::DropRowOnItem(int row, QTreeWidgetItem* target)
{
    // topLevelItem returns null for a row past the end, so the check below covers that as well as
    // a negative row.
    QTreeWidgetItem* item = row >= 0 ? m_list->topLevelItem(row) : nullptr;
    const int panelLayer = PanelLayerOf(target);
    if (!item || panelLayer < 0)
        return false;
    // The image layer's number comes from the item, because the row number says nothing about the
    // layer.
    const bool done = m_model.DropFromList(item->data(0, kLayerRole).toInt(), panelLayer);
    // Deferred: the control that dropped still holds its items.
    QTimer::singleShot(0, this, [this] { Refill(); });
    return done;
}

bool CImageLayerMapWindow::DropChildOnItem(QTreeWidgetItem* child, QTreeWidgetItem* target)
{
    const int panelLayer = PanelLayerOf(target);
    // Only a child stands for an image layer. A root is a panel layer itself and can't be mapped
    // to another.
    if (!child || !child->parent() || panelLayer < 0)
        return false;
    const bool done = m_model.DropInTree(child->data(0, kLayerRole).toInt(), panelLayer);
    // Rebuilding at once would delete the dragged item while the tree is still handling its drop.
    QTimer::singleShot(0, this, [this] { Refill(); });
    return done;
}

void CImageLayerMapWindow::DropChildOnList(QTreeWidgetItem* child)
{
    // Roots are refused here too, since their number is a panel layer's and DropOnList would take
    // it for an image layer's.
    if (!child || !child->parent())
        return;
    m_model.DropOnList(child->data(0, kLayerRole).toInt());
    QTimer::singleShot(0, this, [this] { Refill(); });
}

// These three run an unmapped row's drag from outside through the same code as the mouse: begin,
// move as often as needed, then release. Positions are global, and a release without a begun drag
// does nothing.
bool CImageLayerMapWindow::BeginUnmappedDrag(int row) { return m_list->BeginRowDrag(row); }
void CImageLayerMapWindow::UnmappedDragMove(const QPoint& global) { m_list->DragMove(global); }
void CImageLayerMapWindow::UnmappedDragRelease(const QPoint& global) { m_list->DragRelease(global); }

void CImageLayerMapWindow::accept()
{
    const QRect g = geometry();
    // The geometry goes to the model with the OK, before the window closes; Cancel skips this.
    m_model.OnOK(std::array<int, 4>{g.x(), g.y(), g.width(), g.height()});
    QDialog::accept();
}

namespace {

// A small modal window of labelled text fields over a model's texts: OK writes them back.
bool RunTextFields(const char* caption, const std::vector<std::pair<const char*, std::string*>>& fields,
                   QWidget* parent, const QPoint& at)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromUtf8(caption));
    auto* form = new QFormLayout(&dialog);
    std::vector<QLineEdit*> edits;
    // The edits are collected in the order of the fields, so that index i means the same field in
    // both lists when the texts are written back.
    for (const auto& [label, text] : fields) {
        auto* edit = new QLineEdit(QString::fromStdString(*text), &dialog);
        form->addRow(QString::fromUtf8(label), edit);
        edits.push_back(edit);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // The position is in screen coordinates; the preview passes the point that was clicked.
    dialog.move(at);
    // Cancel, Escape and closing the window all end here, with the caller's strings untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    for (size_t i = 0; i < fields.size(); ++i)
        *fields[i].second = edits[i]->text().toStdString();
    return true;
}

}  // namespace

bool RunImageLocationWindow(CPanelImageLocDlg& model, QWidget* parent, const QPoint& at)
{
    // The fields point straight at the model's strings, so after an OK the model already holds the
    // new texts, and OnOK can work from them. A cancel returns before OnOK.
    if (!RunTextFields(CPanelImageLocDlg::kCaption, {{"X:", &model.XText}, {"Y:", &model.YText}}, parent, at))
        return false;
    model.OnOK();
    return true;
}

bool RunRotateImageWindow(CPanelImageRotDlg& model, QWidget* parent, const QPoint& at)
{
    if (!RunTextFields(CPanelImageRotDlg::kCaption, {{"Rotation:", &model.Text}}, parent, at))
        return false;
    // Comes after the text is written back, as for the location window; the returned true tells
    // the preview's menu code that an angle was given.
    model.OnOK();
    return true;
}
