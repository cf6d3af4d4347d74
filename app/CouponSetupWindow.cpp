/*
 * Builds the Coupon Setup window: a zoomable preview with layer toggles, a tab per coupon page,
 * and the buttons that drive a CCouponWindow model. User actions go to the model first, and the
 * widgets are then reloaded or refreshed from what the model reports. The window and its preview
 * hold plain pointers to the model, and the page views refer to its pages, so Detach has to run
 * before the model goes away. After that the handlers see a null model and do nothing more with
 * it. The CQtWindowDialogs methods at the end open, raise and close this window and ask for the
 * signal layer count.
 */
#include "app/CouponSetupWindow.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QDialogButtonBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <array>
#include <vector>
#include <string_view>

#include "app/CouponPageViews.h"
#include "app/CouponExportWindow.h"
#include "app/ImpDefSelectionWindow.h"
#include "app/ExportNcWindow.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponExportDialog.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponPage.h"
#include "panel/coupons/CouponPreview.h"
#include "panel/coupons/CouponWindow.h"
#include "panel/coupons/ZCouponPage.h"
#include "shell/CouponCommands.h"
#include "view/DisplaySettings.h"
#include "view/PreviewDraw.h"
#include "view/ui/QImageDrawPort.h"

namespace {

// Thickness in pixels of both scroll bars. DrawSize subtracts it and resizeEvent places the bars
// with it, so the two must use the same value or the bars would cover part of the picture.
constexpr int kCouponBar = 16;

QString CouponQ(const std::string& s) { return QString::fromStdString(s); }

// The index is the toggle number handed to the model's ToggleOn and Toggle, and the tips below use
// the same order, so a new entry has to go into both tables at the same place.
const char* const kCouponToggleTexts[6] = {"Silk", "Top Mask", "Bot Mask", "Drill", "Border", "Overlay"};
const char* const kCouponToggleTips[6] = {"Toggle SilkScreen layer on/off",
                                    "Toggle Top SolderMask layer on/off",
                                    "Toggle Bottom SolderMask layer on/off",
                                    "Toggle Drill layer on/off, Double click to set Drill layer",
                                    "Toggle Border layer on/off",
                                    "Toggle overlay on/off"};

// The impedance page: its slot list, with the definition chooser and Text Settings as windows.
QWidget* MakeZPageView(CCouponPage& page, QWidget* parent);

// One row per coupon type 0-3; a page type with a view of its own fills its row.
const std::array<CouponPageViewFn, 4>& CouponPageViews()
{
    // The position in the table is the coupon type, so the order of the rows matters.
    static const std::array<CouponPageViewFn, 4> table = {{
        MakeZPageView,  // Z Coupon
        MakeDPageView,
        MakePDPageView,
        MakeCitcPageView,
    }};
    return table;
}

}  // namespace

// Tries three views in turn: the one made for the page's type, a plain list if the page has one,
// and an empty label. Type 7, for example, skips the table and goes straight to the list. The
// result is never null, so ReloadTabs gets one tab per page and tab numbers stay equal to page
// numbers.
QWidget* CreateCouponPageView(CCouponPage& page, QWidget* parent)
{
    const int type = page.CouponType();
    if (type >= 0 && type < 4)
        if (CouponPageViewFn f = CouponPageViews()[static_cast<size_t>(type)])
            if (QWidget* w = f(page, parent))
                return w;
    if (CCouponList* list = page.List())
        return new CCouponListView(*list, parent);
    auto* w = new QLabel(parent);
    w->setAlignment(Qt::AlignCenter);
    return w;
}

// ---- the preview --------------------------------------------------------------------------------

CCouponPreviewWidget::CCouponPreviewWidget(CCouponWindow& window, QWidget* parent) : QWidget(parent), m_window(&window)
{
    setFocusPolicy(Qt::StrongFocus);
    // Tracking delivers mouse moves with no button down, which mouseMoveEvent needs to take the
    // focus on hover.
    setMouseTracking(true);
    setMinimumSize(200, 120);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    connect(m_hbar, &QScrollBar::actionTriggered, this, [this](int a) { ScrollAction(true, a); });
    connect(m_vbar, &QScrollBar::actionTriggered, this, [this](int a) { ScrollAction(false, a); });
    // Dragging the thumb does not scroll the preview; the position where it is let go is sent
    // once, on release.
    connect(m_hbar, &QScrollBar::sliderReleased, this,
            [this] {
                if (!m_window)
                    return;
                m_window->Preview().Scroll(true, kScrollThumb, m_hbar->value());
                Refresh();
            });
    connect(m_vbar, &QScrollBar::sliderReleased, this,
            [this] {
                if (!m_window)
                    return;
                m_window->Preview().Scroll(false, kScrollThumb, m_vbar->value());
                Refresh();
            });
    CCouponPreview& p = m_window->Preview();
    // The limit is kept at 1 or more, so a zero or negative ZoomLimit() cannot reach the preview.
    p.minWindowSize = std::max(1, ZoomLimit());
    // The callback is a plain function without captures, so the widget travels as the context
    // pointer. Both stay set in the model's preview until Detach clears them.
    p.onChanged = [](void* self) { static_cast<CCouponPreviewWidget*>(self)->Refresh(); };
    p.onChangedContext = this;
}

CCouponPreviewWidget::~CCouponPreviewWidget() { Detach(); }

// Clears the callback that points at this widget, then forgets the window. It may be called more
// than once: the destructor calls it again and finds a null pointer. It must run while the window
// is still alive, because it writes to its preview.
void CCouponPreviewWidget::Detach()
{
    if (!m_window)
        return;
    m_window->Preview().onChanged = nullptr;
    m_window->Preview().onChangedContext = nullptr;
    m_window = nullptr;
}

// The area left for drawing once visible bars are taken off, at least 1 by 1. A 200 by 120 widget
// with both bars showing gives 184 by 104. Painting and zooming both use this size, so a point
// under the mouse matches the picture.
QSize CCouponPreviewWidget::DrawSize() const
{
    return QSize(std::max(1, width() - (m_vbar->isVisible() ? kCouponBar : 0)),
                 std::max(1, height() - (m_hbar->isVisible() ? kCouponBar : 0)));
}

// Copies the preview's scroll state into the two bars, lays them out again and asks for a repaint.
// Call it after a change to the preview's view.
void CCouponPreviewWidget::Refresh()
{
    if (!m_window)
        return;
    m_updatingBars = true;
    const CCouponPreview& p = m_window->Preview();
    auto apply = [](QScrollBar* bar, const SPreviewScrollBar& b) {
        bar->setVisible(!b.Hidden());
        if (b.Hidden())
            return;
        // Qt's maximum is the last start position, not the end of the content, so the page is
        // taken off. With min 0, max 1000 and page 300 the bar runs from 0 to 700. If the page is
        // larger than the content, the range shrinks to the single value min.
        bar->setRange(b.min, std::max(b.min, b.max - b.page));
        bar->setPageStep(std::max(1, b.page));
        bar->setValue(b.pos);
    };
    apply(m_hbar, p.HorizontalBar());
    apply(m_vbar, p.VerticalBar());
    m_updatingBars = false;
    // Showing or hiding a bar does not resize this widget, so Qt would send no resize event and
    // the other bar would keep its old length. The handler is called with null and must therefore
    // not read its event.
    resizeEvent(nullptr);
    update();
}

void CCouponPreviewWidget::resizeEvent(QResizeEvent*)
{
    if (!m_window)
        return;
    const bool h = m_hbar->isVisible(), v = m_vbar->isVisible();
    m_hbar->setGeometry(0, height() - kCouponBar, width() - (v ? kCouponBar : 0), kCouponBar);
    m_vbar->setGeometry(width() - kCouponBar, 0, kCouponBar, height() - (h ? kCouponBar : 0));
}

void CCouponPreviewWidget::paintEvent(QPaintEvent*)
{
    if (!m_window)
        return;
    const QSize size = DrawSize();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const CCouponPreview& p = m_window->Preview();
    // With an empty view there is nothing to scale to, and the widget stays black.
    if (p.View().Width() <= 0 || p.View().Height() <= 0)
        return;
    // Collects the layer numbers wanted on top: the page's own, then the top silkscreen if there
    // is one, then the active layer for pages that ask for it. PaintOrder turns them into the full
    // drawing order.
    std::vector<int> top;
    CCouponPage* page = m_window->CurrentPage();
    if (page)
        page->AppendTopLayers(top);
    CLayerTable& design = m_window->DesignLayers();
    const int silk = design.FindLayerNumberByType(LT_SILK_TOP);
    if (silk >= 0)
        top.push_back(silk);
    // The drilled coupons show the board's active layer over the rest.
    if (const int active = GetDesignEnv().ActiveLayer; page && page->DrawsActiveLayerOnTop() && design.IsValidLayer(active, false))
        top.push_back(active);
    std::vector<CLayer*> layers;
    for (int n : p.PaintOrder(top))
        layers.push_back(design.GetLayer(n));
    const COLORREF background = ColorFromIndex(0);
    // The layers are drawn into an image of exactly the free area and copied at the top left
    // corner, so the bars at the right and bottom are not painted over.
    CQImageDrawPort port(size.width(), size.height(), background);
    // Drawn over the preview's own window: the board view's window and scale stay as they are.
    DrawLayersInWindow(layers, port, p.View(), background);
    painter.drawImage(0, 0, port.Image());
}

// Translates a Qt slider action into the preview's scroll code. Actions that arrive while Refresh
// is setting the bars are ignored, so they are not taken for user input.
void CCouponPreviewWidget::ScrollAction(bool horizontal, int action)
{
    if (!m_window)
        return;
    if (m_updatingBars)
        return;
    int code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = kScrollLineForward; break;
    case QAbstractSlider::SliderSingleStepSub: code = kScrollLineBack; break;
    case QAbstractSlider::SliderPageStepAdd: code = kScrollPageForward; break;
    case QAbstractSlider::SliderPageStepSub: code = kScrollPageBack; break;
    case QAbstractSlider::SliderToMinimum: code = kScrollToStart; break;
    case QAbstractSlider::SliderToMaximum: code = kScrollToEnd; break;
    default: return;  // the thumb scrolls when it is released
    }
    m_window->Preview().Scroll(horizontal, code);
    // Qt sends actionTriggered before it stores the bar's new value. Refreshing at once would let
    // Qt overwrite the position taken from the preview, so the refresh waits until control is back
    // in the event loop.
    QTimer::singleShot(0, this, [this] { Refresh(); });
}

// Zooms about a point given in widget coordinates. A refused zoom in leaves the pointer and the
// picture alone.
void CCouponPreviewWidget::Zoom(bool in, const QPoint& at)
{
    if (!m_window)
        return;
    const QSize size = DrawSize();
    CCouponPreview& p = m_window->Preview();
    if (in && !p.ZoomIn(at.x(), at.y(), size.width(), size.height()))
        return;
    if (!in)
        p.ZoomOut(at.x(), at.y(), size.width(), size.height());
    // The pointer moves to the middle of the drawing area, (100, 60) for 200 by 120. The wheel and
    // the plus and minus keys read the pointer position, so the next step zooms about the middle
    // unless the mouse has moved.
    QCursor::setPos(mapToGlobal(QPoint(size.width() / 2, size.height() / 2)));
    Refresh();
}

void CCouponPreviewWidget::wheelEvent(QWheelEvent* event)
{
    if (!m_window) {
        QWidget::wheelEvent(event);
        return;
    }
    Zoom(event->angleDelta().y() > 0, event->position().toPoint());
}

void CCouponPreviewWidget::keyPressEvent(QKeyEvent* event)
{
    if (!m_window) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // A key event carries no position, so the zoom keys take it from the mouse pointer.
    const QPoint at = mapFromGlobal(QCursor::pos());
    switch (event->key()) {
    case Qt::Key_Home:
        m_window->Preview().FitAll();
        Refresh();
        return;
    case Qt::Key_R:
        if (ctrl) {
            m_window->Preview().FitAll();
            Refresh();
        }
        // R without Ctrl is swallowed as well and does not reach the dialog.
        return;
    case Qt::Key_Plus:
        Zoom(true, at);
        return;
    case Qt::Key_Minus:
        Zoom(false, at);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Hovering is enough to take the keyboard focus, so Home, Ctrl+R and the zoom keys work without a
// click.
void CCouponPreviewWidget::mouseMoveEvent(QMouseEvent*) { setFocus(); }

// ---- Signal Layer Count -------------------------------------------------------------------------

CSignalLayerCountWindow::CSignalLayerCountWindow(CSignalLayerCountDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(CSignalLayerCountDlg::kCaption);
    auto* root = new QVBoxLayout(this);
    auto* prompt = new QLabel(CSignalLayerCountDlg::kPrompt, this);
    prompt->setWordWrap(true);
    root->addWidget(prompt);
    m_count = new QSpinBox(this);
    // The maximum is raised to the minimum when it is lower: 4 and 2 give the range 4 to 4. The
    // range has to be set before the value, because a spin box clamps a value to the range it has
    // at that moment, 0 to 99 by default.
    m_count->setRange(model.Minimum(), std::max(model.Minimum(), model.Maximum()));
    m_count->setValue(model.count);
    root->addWidget(m_count);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSignalLayerCountWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);
}

// The model decides whether the count is allowed. A refusal keeps the window open and reports the
// model's message if it gave one.
void CSignalLayerCountWindow::accept()
{
    std::string message;
    if (!m_model.SetCount(m_count->value(), &message)) {
        if (!message.empty())
            ReportError(message, -3);
        return;
    }
    QDialog::accept();
}

// ---- the window ---------------------------------------------------------------------------------

CCouponSetupWindow::CCouponSetupWindow(CCouponWindow& model, QWidget* parent) : QDialog(parent), m_model(&model)
{
    setWindowTitle(CCouponWindow::kCaption);
    setModal(false);
    setSizeGripEnabled(true);
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout();
    m_preview = new CCouponPreviewWidget(model, this);
    top->addWidget(m_preview, 1);
    auto* toggles = new QVBoxLayout();
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton(this);
        b->setText(kCouponToggleTexts[i]);
        b->setToolTip(kCouponToggleTips[i]);
        b->setCheckable(true);
        b->setChecked(model.ToggleOn(i));
        // The clicked signal comes from the user only, not from setChecked. UpdateButtons can
        // therefore set the buttons from the model without toggling the layers again.
        connect(b, &QToolButton::clicked, this, [this, i] {
            if (m_model)
                m_model->Toggle(i);
        });
        m_toggles[i] = b;
        // The button has no signal for a double click, so eventFilter watches for it.
        if (i == kToggleDrill)
            b->installEventFilter(this);
        if (i == 5)
            toggles->addStretch(1);
        toggles->addWidget(b);
    }
    top->addLayout(toggles);
    root->addLayout(top, 1);

    m_tabs = new QTabWidget(this);
    root->addWidget(m_tabs, 1);
    // Adding, removing and selecting tabs in code emits this signal too. The m_reloading flag
    // keeps those changes from being sent to the model as a user's choice.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_reloading && m_model && index >= 0) {
            m_model->SelectTab(index);
            UpdateButtons();
        }
    });
    m_tabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tabs->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // tabAt gives -1 for a click beside the tabs, and then nothing is renamed.
        const int tab = m_tabs->tabBar()->tabAt(at);
        if (m_model && tab >= 0 && m_model->RenameTab(tab))
            m_tabs->setTabText(tab, CouponQ(m_model->TabText(tab)));
    });

    auto* buttons = new QHBoxLayout();
    m_add = new QPushButton("Add Coupon", this);
    auto* addMenu = new QMenu(m_add);
    for (int type : CCouponWindow::kAddMenuTypes) {
        QAction* a = addMenu->addAction(CouponTypeName(type));
        connect(a, &QAction::triggered, this, [this, type] {
            if (m_model && m_model->AddCoupon(type))
                ReloadTabs();
        });
    }
    m_add->setMenu(addMenu);
    m_delete = new QPushButton("Delete Coupon", this);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_model) {
            m_model->DeleteCoupon();
            ReloadTabs();
        }
    });
    m_clear = new QPushButton("Clear Coupon", this);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // Whether Shift is held is read at the moment of the click and passed on as the argument.
        if (m_model)
            m_model->ClearCoupon(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CCouponSetupWindow::accept);
    auto* cancel = new QPushButton("Cancel", this);
    connect(cancel, &QPushButton::clicked, this, &CCouponSetupWindow::reject);
    m_refresh = new QPushButton("Refresh", this);
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->RefreshColours();
    });
    m_loadDefs = new QPushButton("Load Impedance Defs...", this);
    connect(m_loadDefs, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->LoadImpedanceDefs();
    });
    m_export = new QPushButton("Export", this);
    auto* exportMenu = new QMenu(m_export);
    for (const SCouponExportMenuEntry& entry : CouponExportMenu()) {
        QAction* a = exportMenu->addAction(QString::fromUtf8(entry.text));
        a->setEnabled(entry.enabled);
        if (entry.why && *entry.why)
            a->setToolTip(QString::fromUtf8(entry.why));
        // Entries are recognised by their text, so an entry gets an action only if its text equals
        // one of the two constants.
        if (std::string_view(entry.text) == kExportGerberNcEntry)
            connect(a, &QAction::triggered, this, [this] {
                // The model supplies the export dialog's data and calls back to have it shown; the
                // window lives only for that call, and the answer is true when the user accepts.
                if (m_model)
                    m_model->ExportGerberNc([this](CExportCouponGbrNCDlg& dialog) {
                        CCouponExportWindow window(dialog, this);
                        return window.exec() == QDialog::Accepted;
                    });
            });
        else if (std::string_view(entry.text) == kExportIpc2581Entry)
            connect(a, &QAction::triggered, this, [this] {
                if (m_model)
                    m_model->ExportIpc2581();
            });
    }
    // Menus hide action tooltips by default, and the reasons set above would not be seen.
    exportMenu->setToolTipsVisible(true);
    m_export->setMenu(exportMenu);
    for (QPushButton* b : {m_add, m_delete, m_clear})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    for (QPushButton* b : {m_refresh, m_loadDefs, m_export})
        buttons->addWidget(b);
    root->addLayout(buttons);

    resize(900, 700);
    // The stored values are x, y, width and height. A rectangle such as 100, 80, 900, 0 has no
    // height and is ignored, which leaves the 900 by 700 size.
    if (auto pos = model.StoredPosition(); pos && (*pos)[2] > 0 && (*pos)[3] > 0)
        setGeometry((*pos)[0], (*pos)[1], (*pos)[2], (*pos)[3]);
    // Both callbacks capture this window, so Detach has to clear them before the window is
    // deleted. The second lets the model have the page views removed before their pages go.
    model.onTabsChanged = [this] { UpdateButtons(); };
    model.onPagesClosing = [this] { DropTabViews(); };
    ReloadTabs();
    // The model's idle turn: the pages' idle work and the end of the opening.
    QTimer::singleShot(0, this, [this] {
        if (m_model)
            m_model->KickIdle();
    });
}

CCouponSetupWindow::~CCouponSetupWindow() { Detach(); }

// Deletes the page views. removeTab only takes a widget out of the tab bar without deleting it,
// hence the explicit delete.
void CCouponSetupWindow::DropTabViews()
{
    m_reloading = true;
    while (m_tabs->count() > 0) {
        QWidget* w = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete w;
    }
    m_reloading = false;
}

// Cuts the ties to the model: callbacks first, then the page views that refer to its pages, then
// the preview. A second call returns at once, so the destructor can call it after CloseCouponSetup
// has done so.
void CCouponSetupWindow::Detach()
{
    if (!m_model)
        return;
    m_model->onTabsChanged = nullptr;
    m_model->onPagesClosing = nullptr;
    DropTabViews();
    m_preview->Detach();
    m_preview->hide();
    m_model = nullptr;
}

// Rebuilds the tabs from the model's pages and selects the model's current one. Existing view
// pointers are invalid afterwards.
void CCouponSetupWindow::ReloadTabs()
{
    if (!m_model)
        return;
    DropTabViews();
    // DropTabViews clears the flag when it ends, so it is set again for the adding and selecting
    // below.
    m_reloading = true;
    for (int i = 0; i < m_model->TabCount(); ++i)
        m_tabs->addTab(CreateCouponPageView(*m_model->GetPage(i), m_tabs), CouponQ(m_model->TabText(i)));
    if (m_model->CurrentTab() >= 0)
        m_tabs->setCurrentIndex(m_model->CurrentTab());
    m_reloading = false;
    UpdateButtons();
    m_preview->Refresh();
}

void CCouponSetupWindow::UpdateButtons()
{
    if (!m_model)
        return;
    m_clear->setText(CouponQ(m_model->ClearButtonText()));
    if (m_model->TabCount() > 0)
        m_clear->setEnabled(m_model->ClearButtonEnabled());
    m_delete->setEnabled(m_model->TabCount() > 0);
    for (int i = 0; i < 6; ++i)
        m_toggles[i]->setChecked(m_model->ToggleOn(i));
}

// The first click of the pair has already reached the button and switched the layer. Returning
// true keeps the second press from it, so the double click does not switch the layer back.
bool CCouponSetupWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the drill toggle picks the thru-hole drill layer, or a new one.
    if (m_model && watched == m_toggles[kToggleDrill] && event->type() == QEvent::MouseButtonDblClick) {
        QMenu menu(this);
        CLayerTable& t = m_model->DesignLayers();
        for (int n = 0; n < t.GetCount(); ++n)
            if (CLayer* l = t.GetLayer(n); l && l->Type == LT_NC) {
                QAction* a = menu.addAction(CouponQ(l->LyrName));
                // The layer number travels with the menu entry, and -1 stands for a new layer.
                // Closing the menu without a choice gives null and changes nothing.
                a->setData(n);
                a->setCheckable(true);
                a->setChecked(n == m_model->ThruHoleLayer());
            }
        menu.addAction("New Layer...")->setData(-1);
        if (QAction* chosen = menu.exec(m_toggles[kToggleDrill]->mapToGlobal(QPoint(0, m_toggles[kToggleDrill]->height()))))
            m_model->ChooseThruHoleLayer(chosen->data().toInt());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CCouponSetupWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Until the window is shown, isVisible() is false for the scroll bars, so an earlier layout
    // left no room for them. This refresh lays them out with their real state.
    m_preview->Refresh();
}

void CCouponSetupWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape never closes the window; Enter ends an open cell edit (OK handles that).
    if (event->key() == Qt::Key_Escape) {
        // QDialog would turn Escape into reject() and cancel the whole setup. Here it only drops
        // the current page's open edit, and the key is swallowed even when there is no page.
        if (m_model)
            if (CCouponPage* page = m_model->CurrentPage())
                page->CancelEdit();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Hands over the window's rectangle, then lets the model finish. If Ok() refuses, the window stays
// open and attached.
void CCouponSetupWindow::accept()
{
    if (!m_model)
        return QDialog::accept();
    const QRect g = geometry();
    // geometry() leaves out the window frame, as setGeometry does in the constructor, so the
    // window does not creep when its place is restored.
    m_model->SetWindowRect({g.x(), g.y(), g.width(), g.height()});
    if (!m_model->Ok())
        return;
    hide();
    // Closing can detach this window from the model, so nothing after this call may count on
    // m_model.
    CloseSetupCouponsDialog(false);
}

// The title bar's close button also ends up here through QDialog, so a refused Cancel() keeps the
// window open in that case too.
void CCouponSetupWindow::reject()
{
    if (!m_model)
        return QDialog::reject();
    if (!m_model->Cancel())
        return;
    hide();
    CloseSetupCouponsDialog(false);
}

// ---- the commands' side -------------------------------------------------------------------------

void CQtWindowDialogs::OpenCouponSetup(CCouponWindow& window)
{
    CloseCouponSetup();
    auto* view = new CCouponSetupWindow(window, m_parent);
    view->show();
    m_couponSetup = view;
}

void CQtWindowDialogs::RaiseCouponSetup(CCouponWindow&)
{
    if (m_couponSetup) {
        m_couponSetup->show();
        m_couponSetup->raise();
        m_couponSetup->activateWindow();
    }
}

void CQtWindowDialogs::CloseCouponSetup()
{
    // The model goes right after: the window lets go of it now and goes when Qt is back in its
    // loop (the close comes from one of its own buttons).
    if (auto* view = dynamic_cast<CCouponSetupWindow*>(m_couponSetup)) {
        // Detach must come before deleteLater: the destructor runs later, when the model may be
        // gone, and then finds nothing left to release.
        view->Detach();
        view->hide();
        view->deleteLater();
    }
    m_couponSetup = nullptr;
}

bool CQtWindowDialogs::AskSignalLayerCount(CSignalLayerCountDlg& dialog)
{
    // Without a range there is nothing to ask, and the caller gets the same false as for Cancel.
    if (!dialog.HasRange())
        return false;
    CSignalLayerCountWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

namespace {

QWidget* MakeZPageView(CCouponPage& page, QWidget* parent)
{
    auto* z = dynamic_cast<CZCouponPage*>(&page);
    // Null sends CreateCouponPageView on to its fallbacks.
    if (!z || !z->List())
        return nullptr;
    auto* view = new CCouponListView(*z->List(), parent);
    ConnectZCouponPageWindows(*z, view);
    // Row colours, and in the transmission column the marks of the selected element's planes
    // and partner.
    view->cellBackground = [z](int row, int column, bool focus, QColor& colour) {
        // Starts from the row's own colour; TransmissionMark may then change it, but only in the
        // transmission column.
        SZRowColour c = CZCouponPage::RowBackground(row);
        if (column == kZColTransmission)
            z->TransmissionMark(row, focus, c);
        colour = QColor(c.r, c.g, c.b);
        return true;
    };
    return view;
}

}  // namespace
