/*
 * Shows a footprint library window model as a Qt dialog with an interactive preview. Input from
 * the widgets goes to the model or the preview object; afterwards FillTree rebuilds the tree from
 * the model's rows and Follow copies the remaining state back into the widgets, ending in
 * FollowBars, which repaints the preview. m_filling is the guard shared by these paths: while it
 * is set, the guarded change handlers return at once, so filling a widget is not mistaken for a
 * user's edit. Optional parts, such as the paste and step lists, exist only when the model has
 * those pages, so they are tested before use. Run shows the dialog modally and reports whether it
 * was accepted.
 */
#include "stencil/dialogs/ui/FootPrintLibraryWindowView.h"

#include "stencil/dialogs/ui/PasteFootPrintListView.h"
#include "stencil/dialogs/ui/PasteShapePanelView.h"
#include "stencil/dialogs/ui/StepPageView.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QDateTime>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QGridLayout>
#include <QTabBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/ScreenTypes.h"
#include "stencil/dialogs/PastePinInfo.h"
#include "view/ui/QImageDrawPort.h"

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

CPoint Pixel(const QPoint& p) { return CPoint(p.x(), p.y()); }

}  // namespace

CFootPrintPreviewWidget::CFootPrintPreviewWidget(CFootPrintPreview& preview, CFootPrintLibraryWindow& window,
                                                 QWidget* parent)
    : QWidget(parent), m_preview(preview), m_window(window)
{
    setMinimumSize(240, 200);
    setFocusPolicy(Qt::StrongFocus);
    // With tracking on, move events arrive even when no button is held, which mouseMoveEvent needs
    // to follow a hovering pointer and take the focus.
    setMouseTracking(true);
}

// Renders the preview into an off-screen image of the widget's size. Each dimension is raised to
// at least 1, so a collapsed widget still asks for a drawable image.
QImage CFootPrintPreviewWidget::Picture() const
{
    CQImageDrawPort port(std::max(1, width()), std::max(1, height()), 0);
    m_preview.Paint(port);
    // The XOR feedback as an overlay over the finished picture.
    m_preview.PaintFeedback(port);
    return port.Image();
}

void CFootPrintPreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Until the preview has been built, just the black background is shown.
    if (m_preview.IsBuilt())
        painter.drawImage(0, 0, Picture());
}

// Maps a widget pixel to design coordinates through the current view and widget size. The result
// holds for that view only: after a zoom or scroll the same pixel stands for another design point.
TPt<int> CFootPrintPreviewWidget::DesignAt(const QPoint& p) const
{
    return PreviewToDesign(m_preview.View(), width(), height(), Pixel(p));
}

void CFootPrintPreviewWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The press hands over the design point, the raw pixel and a millisecond clock reading.
        // LeftUp gets the same three from the same clock, so the two events can be compared in
        // distance and in time.
        m_preview.LeftDown(DesignAt(event->position().toPoint()), Pixel(event->position().toPoint()),
                           QDateTime::currentMSecsSinceEpoch());
        update();
    }
}

void CFootPrintPreviewWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Hovering alone takes the keyboard focus, so the preview keys work without a click first.
    setFocus();
    m_preview.MouseMove(DesignAt(event->position().toPoint()), Pixel(event->position().toPoint()));
    update();
}

void CFootPrintPreviewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_preview.LeftUp(DesignAt(event->position().toPoint()), Pixel(event->position().toPoint()),
                         QDateTime::currentMSecsSinceEpoch());
        update();
        if (parentWidget())
            parentWidget()->update();
    }
}

void CFootPrintPreviewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_preview.DoubleClick(DesignAt(event->position().toPoint()));
    update();
}

void CFootPrintPreviewWidget::wheelEvent(QWheelEvent* event)
{
    // The design point is taken before the zoom alters the view, so it is the one the user was
    // pointing at. A wheel event with no vertical movement matches neither branch and leaves the
    // zoom alone.
    const TPt<int> at = DesignAt(event->position().toPoint());
    if (event->angleDelta().y() > 0)
        m_preview.ZoomIn(at);
    else if (event->angleDelta().y() < 0)
        m_preview.ZoomOut(at);
    // The dialog sets this callback to FollowBars. It has to run after the zoom so that the scroll
    // bars read the new view.
    if (viewChanged)
        viewChanged();
    update();
}

// Translates Qt keys into PreviewKey values and lets the preview act on them. A key that stays
// Other, or that the preview declines, goes to the base class, which leaves it for the parent
// dialog. A and R count only with Ctrl; on their own they stay Other.
void CFootPrintPreviewWidget::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    PreviewKey key = PreviewKey::Other;
    switch (event->key()) {
    case Qt::Key_Home:
        key = PreviewKey::Home;
        break;
    case Qt::Key_A:
        key = ctrl ? PreviewKey::SelectAll : PreviewKey::Other;
        break;
    case Qt::Key_N:
        key = PreviewKey::Next;
        break;
    case Qt::Key_P:
        key = PreviewKey::Previous;
        break;
    case Qt::Key_R:
        key = ctrl ? PreviewKey::Fit : PreviewKey::Other;
        break;
    case Qt::Key_Plus:
    // The equals key is taken as well, because on many keyboards plus is the shifted form of that
    // key.
    case Qt::Key_Equal:
        key = PreviewKey::ZoomIn;
        break;
    case Qt::Key_Minus:
        key = PreviewKey::ZoomOut;
        break;
    case Qt::Key_Escape:
        // In the preview Escape steps the tool back; without a tool the window has it.
        if (m_window.ToolMode() != 0) {
            // The early return consumes the key here. Otherwise it would travel on to the dialog,
            // whose own Escape handling would call Cancel(true) for the same key press.
            m_preview.CancelToolStep();
            update();
            if (parentWidget())
                parentWidget()->update();
            return;
        }
        break;
    default:
        break;
    }
    // A key event carries no pointer position, so the global cursor is mapped into the widget to
    // give the key command a design point.
    const TPt<int> cursor = DesignAt(mapFromGlobal(QCursor::pos()));
    if (key == PreviewKey::Other ||
        !m_preview.Key(key, (event->modifiers() & Qt::ShiftModifier) != 0, cursor)) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (viewChanged)
        viewChanged();
    update();
}

// Offers one of three menus, depending on the page: the step page's own entries, the paste page's
// pin menu, or a fixed list that gains pin commands on the Set Pins page. Without a current
// footprint no menu appears.
void CFootPrintPreviewWidget::contextMenuEvent(QContextMenuEvent* event)
{
    CFootPrint* fp = m_window.GetCurrentFootPrint(0);
    if (!fp)
        return;
    if (m_window.CurrentPage() == kStepPage && m_window.StepPage()) {
        const auto entries = m_window.StepPage()->ContextMenu();
        if (entries.empty())
            return;
        QMenu menu(this);
        // The command id travels as the action's data, so the chosen action can be turned back
        // into a command without comparing texts.
        for (const auto& [id, text] : entries)
            menu.addAction(QString::fromStdString(text))->setData(id);
        if (QAction* chosen = menu.exec(event->globalPos()); chosen && chosen->data().isValid())
            m_window.OnContextCommand(chosen->data().toInt(), nullptr);
        update();
        if (parentWidget())
            parentWidget()->update();
        return;
    }
    if (m_window.CurrentPage() == kPastePage) {
        const CPin* clicked = fp->FindPinAtPoint(DesignAt(event->pos()));
        QMenu menu(this);
        // Holds the submenu being filled. A heading at depth 0 opens it, following entries of
        // greater depth go into it, and the next depth 0 entry closes it. For depths 0 (heading),
        // 1, 1, 0, the middle two land in the submenu and the last one in the main menu.
        QMenu* sub = nullptr;
        for (const PastePinMenuEntry& e : PastePinMenu(fp, clicked, m_window.Preview().ShowsStepArea())) {
            if (e.depth == 0)
                sub = nullptr;
            QMenu* into = e.depth > 0 && sub ? sub : &menu;
            // The id and text together give the kind of entry: id 0 without text is a separator,
            // id 0 with text is a submenu heading, and any other id is a command.
            if (e.id == 0 && e.text.empty()) {
                into->addSeparator();
            } else if (e.id == 0) {
                sub = menu.addMenu(QString::fromStdString(e.text));
            } else {
                QAction* a = into->addAction(QString::fromStdString(e.text));
                a->setData(e.id);
                // An entry is checkable only when it is checked, so an unchecked one looks like a
                // plain command.
                a->setCheckable(e.checked);
                a->setChecked(e.checked);
            }
        }
        if (QAction* chosen = menu.exec(event->globalPos()); chosen && chosen->data().isValid())
            m_window.OnContextCommand(chosen->data().toInt(), clicked);
        update();
        if (parentWidget())
            parentWidget()->update();
        return;
    }
    // Pin commands only on the Set Pins page and over a pin.
    const CPin* pin = m_window.CurrentPage() == kSetPinsPage ? fp->FindPinAtPoint(DesignAt(event->pos())) : nullptr;
    // This index counts from 0, and -1 means no pin. The two branches that use it can be reached
    // only through actions that are created when a pin was found.
    const int index = pin ? fp->FindPinIndex(*pin) : -1;
    QMenu menu(this);
    QAction* name = nullptr;
    QAction* one = nullptr;
    if (pin) {
        name = menu.addAction(QStringLiteral("Set Pin Name..."));
        one = menu.addAction(QStringLiteral("Make Pin 1"));
        menu.addSeparator();
    }
    struct Entry {
        const char* text;
        int command;
    };
    for (const Entry& e : {Entry{"Set Colors...", 40030}, Entry{"Set Data Selection Layers...", 40031},
                           Entry{"Edit Notes...", 40036}})
        menu.addAction(QString::fromLatin1(e.text))->setData(e.command);
    QAction* chosen = menu.exec(event->globalPos());
    // Leaving on a dismissed menu also protects the comparisons below: name and one are null when
    // no pin was hit, and a null choice would otherwise equal them.
    if (!chosen)
        return;
    if (chosen == name) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, QStringLiteral("Enter Pin Name"), QStringLiteral("Enter Pin Name"),
                                                   QLineEdit::Normal, Text(fp->GetPinName(index)), &ok);
        // SetPinName counts pins from 1 while GetPinName and MakePinOne count from 0, so index 0
        // is renamed as pin 1. The name is cut to 255 characters, and cancelling the input leaves
        // it unchanged.
        if (ok)
            m_window.SetPinName(index + 1, text.left(255).toStdString());
    } else if (chosen == one) {
        m_window.MakePinOne(index);
    } else if (chosen->data().isValid()) {
        m_window.OnContextCommand(chosen->data().toInt(), pin);
    }
    update();
    if (parentWidget())
        parentWidget()->update();
}

// Creates the widgets, wires them to the model, then fills them. FillTree and Follow come near the
// end because they use widgets made throughout the constructor. Callbacks assigned early may
// mention m_preview before it exists, since they read the member when they run and not when they
// are assigned.
CFootPrintLibraryWindowView::CFootPrintLibraryWindowView(CFootPrintLibraryWindow& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(Text(model.Caption()));
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    m_tabs = new QTabBar(this);
    // The page code is stored as tab data because a tab's position need not equal its page code;
    // currentChanged reads the code back from there.
    for (int page : model.Pages())
        m_tabs->setTabData(m_tabs->addTab(Text(CFootPrintLibraryWindow::PageTitle(page))), page);
    const auto& pages = model.Pages();
    // A tab's index is its page's position in Pages(). The change signal is connected further
    // down, so choosing the initial tab does not call SelectPage.
    m_tabs->setCurrentIndex(static_cast<int>(std::find(pages.begin(), pages.end(), model.CurrentPage()) - pages.begin()));
    left->addWidget(m_tabs);
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({QStringLiteral("Footprint"), QStringLiteral("Properties")});
    m_tree->setMinimumWidth(320);
    left->addWidget(m_tree, 1);
    if (CPastePage* paste = model.PastePage()) {
        m_pasteList = new CPasteFootPrintListView(paste->List(), this);
        m_pasteList->setMinimumWidth(320);
        left->addWidget(m_pasteList, 1);
        m_shapePanel = new CPasteShapePanelView(paste->Panel(), this);
        m_shapePanel->loadLibrary = [this] {
            // The list is refilled only when the load reports success; after a failed or cancelled
            // load the shown rows stay.
            if (m_model.LoadLibrary())
                m_pasteList->Refill();
        };
        m_shapePanel->saveLibrary = [this] { m_model.SaveLibrary(); };
        m_shapePanel->mergeLibrary = [this] {
            if (m_model.MergeLibrary())
                m_pasteList->Refill();
        };
        left->addWidget(m_shapePanel);
        if (CStepPage* step = model.StepPage()) {
            m_stepList = new CPasteFootPrintListView(step->List(), this);
            m_stepList->setMinimumWidth(320);
            left->addWidget(m_stepList, 1);
            m_stepList->renaming = [step](bool on) { step->SetRenaming(on); };
            m_stepView = new CStepPageView(*step, this);
            m_stepView->changed = [this] {
                m_model.Preview().Rebuild(true);
                m_preview->update();
                Follow();
            };
            left->addWidget(m_stepView);
        }
        m_setByPitch = new QPushButton(QStringLiteral("Set By Pitch..."), this);
        m_report = new QPushButton(QStringLiteral("Report..."), this);
        auto* pageTools = new QHBoxLayout;
        pageTools->addWidget(m_setByPitch);
        pageTools->addWidget(m_report);
        left->addLayout(pageTools);
        connect(m_report, &QPushButton::clicked, this, [this] { m_model.OpenPartReport(); });
        paste->reportShown = [this] {
            m_pasteList->Refill();
            m_model.Preview().Rebuild(true);
            m_preview->update();
            Follow();
        };
        connect(m_setByPitch, &QPushButton::clicked, this, [this] {
            if (CPastePage* page = m_model.PastePage(); page && page->SetByPitch()) {
                m_pasteList->Refill();
                m_shapePanel->Refresh();
            }
        });
    }
    auto* pageRow = new QHBoxLayout;
    // The order matters: pageAction and Follow address these buttons by index. Entries 3 to 5
    // belong to the Set Pins page and the others to the remaining pages. The loop runs over
    // m_pageButtons, so there must be at least as many texts as buttons.
    const char* pageTexts[] = {"Add Device", "Delete Footprint", "Delete Unused Footprints", "Apply",
                               "By Name",    "Reverse",          "Load...",                  "Save..."};
    for (size_t i = 0; i < m_pageButtons.size(); ++i) {
        m_pageButtons[i] = new QPushButton(QString::fromLatin1(pageTexts[i]), this);
        pageRow->addWidget(m_pageButtons[i]);
    }
    left->addLayout(pageRow);
    auto* pinRow = new QHBoxLayout;
    m_pinLabel = new QLabel(QStringLiteral("Set Pin Name:"), this);
    m_pinSpin = new QSpinBox(this);
    m_pinName = new QLineEdit(this);
    pinRow->addWidget(m_pinLabel);
    pinRow->addWidget(m_pinSpin);
    pinRow->addWidget(m_pinName, 1);
    left->addLayout(pinRow);
    m_pinOrder = new QComboBox(this);
    // The order code is kept as item data, and the handlers use that code rather than the position
    // in the list.
    for (int code : PinOrderCodes())
        m_pinOrder->addItem(Text(PinOrderText(code)), code);
    left->addWidget(m_pinOrder);
    root->addLayout(left);

    auto* right = new QVBoxLayout;
    m_info = new QPlainTextEdit(this);
    m_info->setReadOnly(true);
    m_info->setMaximumHeight(72);
    right->addWidget(m_info);
    m_preview = new CFootPrintPreviewWidget(model.Preview(), model, this);
    m_horizontal = new QScrollBar(Qt::Horizontal, this);
    m_vertical = new QScrollBar(Qt::Vertical, this);
    auto* picture = new QGridLayout;
    picture->setSpacing(0);
    picture->addWidget(m_preview, 0, 0);
    picture->addWidget(m_vertical, 0, 1);
    picture->addWidget(m_horizontal, 1, 0);
    right->addLayout(picture, 1);
    m_preview->viewChanged = [this] { FollowBars(); };
    for (bool vertical : {false, true}) {
        QScrollBar* bar = vertical ? m_vertical : m_horizontal;
        // QAbstractSlider emits actionTriggered before it applies its own new value. The preview
        // does the scrolling, and the bar is read back from it on the next pass of the event loop,
        // once the slider has finished.
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar, vertical](int action) {
            FootPrintPreviewScroll step = FootPrintPreviewScroll::LineForward;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                step = FootPrintPreviewScroll::LineBack;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                step = FootPrintPreviewScroll::PageForward;
                break;
            case QAbstractSlider::SliderPageStepSub:
                step = FootPrintPreviewScroll::PageBack;
                break;
            case QAbstractSlider::SliderToMinimum:
                step = FootPrintPreviewScroll::Begin;
                break;
            case QAbstractSlider::SliderToMaximum:
                step = FootPrintPreviewScroll::End;
                break;
            case QAbstractSlider::SliderMove:
                return;  // the thumb counts on release
            // A single step forward arrives here and keeps the initial LineForward.
            default:
                break;
            }
            m_model.Preview().Scroll(vertical, step);
            QTimer::singleShot(0, this, [this] { FollowBars(); });
        });
        // Dragging leaves the view still; on release the thumb's position is sent in the units
        // that FollowBars gave the bar's range.
        connect(bar, &QScrollBar::sliderReleased, this, [this, bar, vertical] {
            m_model.Preview().Scroll(vertical, FootPrintPreviewScroll::Thumb, bar->sliderPosition());
            FollowBars();
        });
    }
    auto* buttons = new QHBoxLayout;
    m_selectAll = new QPushButton(QStringLiteral("Select All"), this);
    m_selectAll->setToolTip(QStringLiteral("Select/Unselect all pins"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    // Switches 0 to 2 are the overlay, annotation and dimension toggles, and the tools follow. A
    // tool's switch is found at its mode plus 2, so mode 1 is switch 3, the one marked Q. Faces,
    // tips and m_switches must keep the same order.
    const char* faces[] = {"Ov", "An", "Dm", "Q", "M", "EE", "CC"};
    const char* tips[] = {"Toggle overlay on/off",
                          "Toggle annotation on/off",
                          "Toggle dimensions on/off",
                          "Toggle query command on/off",
                          "Toggle measure point to point on/off",
                          "Toggle measure edge to edge on/off",
                          "Toggle measure center to center on/off"};
    for (size_t i = 0; i < m_switches.size(); ++i) {
        m_switches[i] = new QToolButton(this);
        m_switches[i]->setText(QString::fromLatin1(faces[i]));
        m_switches[i]->setToolTip(QString::fromLatin1(tips[i]));
        m_switches[i]->setCheckable(true);
        buttons->addWidget(m_switches[i]);
    }
    right->addLayout(buttons);
    root->addLayout(right, 1);
    if (m_shapePanel)
        m_shapePanel->changed = [this] {
            m_model.Preview().Rebuild(false);
            m_preview->update();
            Follow();
        };
    if (m_pasteList)
        m_pasteList->changed = [this] {
            // Refilling the list can report a change as well; the guard keeps that from triggering
            // another rebuild and another Follow.
            if (m_filling)
                return;
            if (CPastePage* page = m_model.PastePage()) {
                // The page takes over the newly current row first, so the rebuild that follows
                // works from it.
                page->ShowCurrent();
            }
            m_model.Preview().Rebuild(true);
            m_preview->update();
            Follow();
        };

    if (m_stepList)
        m_stepList->changed = [this] {
            if (m_filling)
                return;
            // The selection is passed on only while the step page is showing; the preview is
            // rebuilt in either case.
            if (CStepPage* page = m_model.StepPage(); page && m_model.CurrentPage() == kStepPage)
                page->SelectionChanged(m_stepList->Selection().SelectedRows());
            m_model.Preview().Rebuild(true);
            m_preview->update();
            Follow();
        };

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // A tab bar reports index -1 when it has no current tab.
        if (m_filling || index < 0)
            return;
        // The page is changed first because FillTree reads the rows the model holds afterwards.
        m_model.SelectPage(m_tabs->tabData(index).toInt());
        FillTree();
        Follow();
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        // Clearing the tree also changes its current item, possibly to null. Without this test a
        // refill would overwrite the model's selected row.
        if (m_filling || !item)
            return;
        m_model.SelectRow(item->data(0, Qt::UserRole).toInt());
        Follow();
    });
    // The value column: the colour pop-up and the mount-type menu where the row has one.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        if (m_filling || column != 1 || !item)
            return;
        const int row = item->data(0, Qt::UserRole).toInt();
        // The stored row index dates from the last FillTree, so it is checked against the present
        // rows before it is used.
        if (row < 0 || row >= static_cast<int>(m_model.Rows().size()))
            return;
        const int kind = m_model.Rows()[static_cast<size_t>(row)].kind;
        if (kind == kRowDisplayColour) {
            m_model.PickDeviceColour(row);
        } else if (kind == kRowMountType) {
            QMenu menu(this);
            CFootPrint* fp = m_model.Rows()[static_cast<size_t>(row)].footprint;
            // Mount type 0 is shown as Yes. A row without a footprint counts as No.
            const bool surface = fp && fp->GetMountType() == 0;
            QAction* yes = menu.addAction(QStringLiteral("Yes"));
            QAction* no = menu.addAction(QStringLiteral("No"));
            yes->setCheckable(true);
            no->setCheckable(true);
            yes->setChecked(surface);
            no->setChecked(!surface);
            QAction* chosen = menu.exec(QCursor::pos());
            // A dismissed menu changes nothing. After an accepted change the refill waits for the
            // event loop, because clearing the tree now would delete the clicked item while its
            // own signal is still being handled.
            if (chosen && m_model.ChooseMountType(row, chosen == yes))
                QTimer::singleShot(0, this, [this] {
                    FillTree();
                    Follow();
                });
        }
    });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_filling || column != 1)
            return;
        m_model.ApplyEdit(item->data(0, Qt::UserRole).toInt(), item->text(1).toStdString());
        // The rows may have changed (a rename resorts): the tree is filled again once the
        // edit's own signal has returned.
        QTimer::singleShot(0, this, [this] {
            FillTree();
            Follow();
        });
    });
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        m_model.ClickSelectAll();
        Follow();
    });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_switches[0], &QToolButton::clicked, this, [this] {
        m_model.ToggleOverlay();
        Follow();
    });
    connect(m_switches[1], &QToolButton::clicked, this, [this] {
        m_model.ToggleAnnotate();
        Follow();
    });
    connect(m_switches[2], &QToolButton::clicked, this, [this] {
        m_model.ToggleDimension();
        Follow();
    });
    for (int mode = kToolQuery; mode <= kToolCentreToCentre; ++mode)
        connect(m_switches[static_cast<size_t>(mode + 2)], &QToolButton::clicked, this, [this, mode] {
            m_model.ToggleTool(mode);
            Follow();
        });
    // Wraps a page button's action so that the tree and the other widgets are read back from the
    // model afterwards, whatever the action returned.
    auto pageAction = [this](int i, auto action) {
        connect(m_pageButtons[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, action] {
            action();
            FillTree();
            Follow();
        });
    };
    pageAction(0, [this] { m_model.AddDevice(); });
    pageAction(1, [this] { m_model.DeleteSelected(); });
    pageAction(2, [this] { m_model.DeleteUnusedFootPrints(); });
    pageAction(3, [this] { m_model.ApplyPinOrder(); });
    pageAction(4, [this] { m_model.OrderPinsByName(); });
    pageAction(5, [this] { m_model.ReversePins(); });
    pageAction(6, [this] {
        // After a successful load the model's idle work runs at once, so the refresh in pageAction
        // already shows its result.
        if (m_model.LoadLibrary())
            m_model.OnIdle();
    });
    pageAction(7, [this] { m_model.SaveLibrary(); });
    connect(m_pinSpin, qOverload<int>(&QSpinBox::valueChanged), this, [this](int n) {
        if (m_filling)
            return;
        m_model.SetSpinPin(n);
        Follow();
    });
    connect(m_pinOrder, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (m_filling || index < 0)
            return;
        // Choosing an order sets only the model's radios. The pins are reordered when button 3,
        // Apply, calls ApplyPinOrder.
        SetRadiosFromCode(m_pinOrder->itemData(index).toInt(), m_model.Radios());
    });
    // Fires on Enter or when the field is left, not on each keystroke. The spin box supplies the
    // pin number, counted from 1.
    connect(m_pinName, &QLineEdit::editingFinished, this, [this] {
        if (m_filling)
            return;
        m_model.SetPinName(m_pinSpin->value(), m_pinName->text().toStdString());
        Follow();
    });
    // The size as laid out is the smallest the window may be made, whatever position is stored.
    setMinimumSize(sizeHint());
    // The stored rectangle holds edges, so width and height are differences: left 100 and right
    // 1000 give a width of 900. With nothing stored, the default size applies and placement is
    // left to Qt.
    if (const std::optional<CRect> at = CFootPrintLibraryWindow::StoredPosition())
        setGeometry(at->left, at->top, at->right - at->left, at->bottom - at->top);
    else
        resize(900, 560);
    FillTree();
    Follow();
    // The first full rebuild of the preview at the first idle moment, as the window's idle work.
    QTimer::singleShot(0, this, [this] {
        m_model.OnIdle();
        Follow();
    });
}

// Turns the model's flat list of rows into a tree by their depths, then restores the selected row.
// m_filling is held throughout, so neither clearing nor filling reaches the model through the
// tree's signals.
void CFootPrintLibraryWindowView::FillTree()
{
    m_filling = true;
    m_tree->clear();
    std::vector<QTreeWidgetItem*> parents;
    QTreeWidgetItem* current = nullptr;
    const auto& rows = m_model.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const FootPrintRow& r = rows[i];
        // Cutting the stack to the row's depth leaves its parent as the last entry. For depths 0,
        // 1, 1, 0 the second and third rows both hang under the first, and the fourth starts a new
        // top-level item. Depth should therefore rise by at most one from a row to the next.
        parents.resize(static_cast<size_t>(std::max(0, r.depth)));
        QTreeWidgetItem* item = r.depth == 0 || parents.size() < static_cast<size_t>(r.depth)
                                    ? new QTreeWidgetItem(m_tree)
                                    : new QTreeWidgetItem(parents[static_cast<size_t>(r.depth) - 1]);
        item->setText(0, Text(r.label));
        item->setText(1, Text(r.value));
        // This index links the item to the model's rows and is good only until they change, which
        // is why actions that may change them are followed by FillTree.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        // Mount type and display colour are changed by clicking the value column, so those rows
        // get no in-place editor; pin count and centroid are only displayed.
        const bool editable = r.kind != kRowPinCount && r.kind != kRowCentroid && r.kind != kRowMountType &&
                              r.kind != kRowDisplayColour;
        if (editable)
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        parents.push_back(item);
        if (static_cast<int>(i) == m_model.SelectedRow())
            current = item;
    }
    if (current) {
        m_tree->setCurrentItem(current);
        // The ancestors are opened so that the restored selection is visible, since a refilled
        // tree starts collapsed.
        for (QTreeWidgetItem* p = current->parent(); p; p = p->parent())
            p->setExpanded(true);
    }
    m_filling = false;
}

// Brings the widgets other than the tree's contents into line with the model: texts, switches,
// visibility and enabled states. Handlers call it after changing the model instead of adjusting
// single widgets themselves.
void CFootPrintLibraryWindowView::Follow()
{
    m_info->setPlainText(Text(m_model.InfoText()));
    const SelectAllButton b = m_model.SelectAllState();
    m_selectAll->setVisible(b.shown);
    m_selectAll->setEnabled(b.enabled);
    m_selectAll->setText(Text(b.text));
    m_switches[0]->setChecked(m_model.Overlay());
    m_switches[1]->setChecked(m_model.Annotate());
    m_switches[2]->setChecked(m_model.Dimension());
    // A checkable button flips itself when clicked; setting each one from the single tool mode
    // corrects that and leaves at most one tool switch down.
    for (int mode = kToolQuery; mode <= kToolCentreToCentre; ++mode)
        m_switches[static_cast<size_t>(mode + 2)]->setChecked(m_model.ToolMode() == mode);
    const bool setPins = m_model.CurrentPage() == kSetPinsPage;
    if (m_pasteList) {
        const bool paste = m_model.CurrentPage() == kPastePage;
        const bool step = m_model.CurrentPage() == kStepPage;
        m_pasteList->setVisible(paste);
        if (m_stepList && step && m_stepList->isHidden()) {
            // The page may have filled its list while another page showed.
            m_stepList->setVisible(true);
            // The refill happens only when the list goes from hidden to shown. The guard stops its
            // change callback from entering Follow again, and the previous value is put back
            // afterwards.
            const bool filling = m_filling;
            m_filling = true;
            m_stepList->Refill();
            m_filling = filling;
        }
        if (m_stepList)
            m_stepList->setVisible(step);
        m_shapePanel->setVisible(paste);
        if (paste)
            m_shapePanel->Refresh();
        if (m_stepView) {
            m_stepView->setVisible(step);
            if (step)
                m_stepView->Refresh();
        }
        m_tree->setVisible(!paste && !step);
        m_setByPitch->setVisible(paste);
        m_setByPitch->setEnabled(m_model.PastePage() && m_model.PastePage()->SetByPitchEnabled());
        m_report->setVisible(paste);
        m_report->setEnabled(m_model.PastePage() && m_model.PastePage()->ReportEnabled());
    }
    CFootPrint* fp = m_model.GetCurrentFootPrint(0);
    for (int i = 0; i < 3; ++i)
        m_pageButtons[static_cast<size_t>(i)]->setVisible(!setPins);
    for (int i = 3; i < 6; ++i)
        m_pageButtons[static_cast<size_t>(i)]->setVisible(setPins);
    for (int i = 6; i < 8; ++i)
        m_pageButtons[static_cast<size_t>(i)]->setVisible(!setPins);
    m_pageButtons[0]->setEnabled(fp != nullptr);
    m_pageButtons[1]->setEnabled(fp != nullptr);
    // With a current device, a footprint that has three devices offers Delete Device; one with a
    // single device offers Delete Footprint.
    m_pageButtons[1]->setText(m_model.GetCurrentDevice(0) && fp && fp->CountDevices() != 1
                                  ? QStringLiteral("Delete Device")
                                  : QStringLiteral("Delete Footprint"));
    m_pageButtons[3]->setEnabled(m_model.ApplyEnabled());
    // From here to the reset below, setting the combo box, range, value and name would otherwise
    // emit signals whose handlers write to the model.
    m_filling = true;
    m_pinLabel->setVisible(setPins);
    m_pinSpin->setVisible(setPins);
    m_pinName->setVisible(setPins);
    m_pinOrder->setVisible(setPins);
    if (setPins) {
        const bool grid = m_model.GridAllowed();
        // A code missing from the list gives -1, which leaves the combo box without a selection.
        m_pinOrder->setCurrentIndex(m_pinOrder->findData(PinOrderCode(m_model.Radios())));
        for (int i = 0; i < m_pinOrder->count(); ++i) {
            // Each entry's code is decoded into a temporary, leaving the model's radios untouched.
            // Entries with pattern 3 are enabled only when the model allows a grid.
            SetPinsRadios r;
            SetRadiosFromCode(m_pinOrder->itemData(i).toInt(), r);
            if (auto* model = qobject_cast<QStandardItemModel*>(m_pinOrder->model()))
                if (QStandardItem* item = model->item(i))
                    item->setEnabled(grid || r.pattern != 3);
        }
    }
    // The range must be set before the value, because a spin box clamps: with an old maximum of 8,
    // pin 12 would become 8. Without a footprint or pins the range is 1 to 1.
    m_pinSpin->setRange(1, std::max(1, fp ? fp->GetPinCount() : 1));
    m_pinSpin->setEnabled(m_model.SpinEnabled());
    m_pinName->setEnabled(m_model.NameEditEnabled());
    if (fp && m_model.SpinPin() >= 1 && m_model.SpinPin() <= fp->GetPinCount()) {
        m_pinSpin->setValue(m_model.SpinPin());
        m_pinLabel->setText(Text(m_model.PinNameLabel()));
        // The spin pin counts from 1 and the names from 0, so pin 1 shows name 0.
        m_pinName->setText(Text(fp->GetPinName(m_model.SpinPin() - 1)));
    } else {
        // With no valid pin the name is blank if there is a footprint, and a question mark if
        // there is none.
        m_pinName->setText(fp ? QString() : QStringLiteral("?"));
    }
    m_filling = false;
    FollowBars();
}

// Copies the preview's scroll state into both bars and repaints the preview. The preview owns the
// position; the bars only display it.
void CFootPrintLibraryWindowView::FollowBars()
{
    for (bool vertical : {false, true}) {
        QScrollBar* bar = vertical ? m_vertical : m_horizontal;
        const PreviewScrollBar b = m_model.Preview().ScrollBar(vertical);
        const QSignalBlocker quiet(bar);
        // Qt's maximum is the last position, the range less the page.
        bar->setRange(b.min, std::max(b.min, b.max - b.page));
        bar->setPageStep(std::max(1, b.page));
        // One line is a twentieth of a page: a page of 200 steps by 10, and a page below 20 is
        // raised to a step of 1.
        bar->setSingleStep(std::max(1, b.page / 20));
        bar->setValue(b.pos);
    }
    m_preview->update();
}

void CFootPrintLibraryWindowView::OnOk()
{
    const QRect g = geometry();
    // The right and bottom edges are computed because QRect::right() is one less than left plus
    // width. Left 100 and width 900 store 1000, which the constructor turns back into 900. The
    // rectangle is handed over before Ok() runs.
    m_model.SetWindowRect(CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height()));
    // If the model refuses, the dialog stays open.
    if (m_model.Ok())
        accept();
}

void CFootPrintLibraryWindowView::OnCancel() { reject(); }

// The Cancel button and closing the window both end up here, so the model is asked either way. If
// it returns false the dialog stays open and Follow shows the resulting state.
void CFootPrintLibraryWindowView::reject()
{
    if (m_model.Cancel(false))
        QDialog::reject();
    else
        Follow();
}

void CFootPrintLibraryWindowView::keyPressEvent(QKeyEvent* event)
{
    // QDialog would turn this key into reject(), so it has to be caught before the base class sees
    // it.
    if (event->key() == Qt::Key_Escape) {
        // Escape steps a tool back and never closes the window.
        m_model.Cancel(true);
        Follow();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Blocks until the dialog closes. The result is true only when the model's Ok() agreed; the view
// is destroyed on return, while the window model belongs to the caller.
bool CQtFootPrintLibraryWindow::Run(CFootPrintLibraryWindow& window)
{
    CFootPrintLibraryWindowView view(window, m_parent);
    return view.exec() == QDialog::Accepted;
}
