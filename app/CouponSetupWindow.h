// The modeless "Coupon Setup" window over its model (panel/coupons/CouponWindow.h): the preview
// with its own zoom and scroll, the view toggles, one tab per coupon page, and the buttons.
#pragma once

#include <QDialog>
#include <QWidget>

#include "app/CouponListView.h"

class CCouponPage;
class CCouponPreview;
class CCouponWindow;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QToolButton;

// A page's widget: the page types with a view of their own are in the table of
// CouponSetupWindow.cpp; the others show their list.
using CouponPageViewFn = QWidget* (*)(CCouponPage& page, QWidget* parent);
QWidget* CreateCouponPageView(CCouponPage& page, QWidget* parent);

class CCouponPreviewWidget final : public QWidget {
public:
    CCouponPreviewWidget(CCouponWindow& window, QWidget* parent);
    ~CCouponPreviewWidget() override;
    // The model is about to go: the widget lets go of it and paints nothing more.
    void Detach();
    void Refresh();
    QSize DrawSize() const;
    QScrollBar& HorizontalBar() { return *m_hbar; }
    QScrollBar& VerticalBar() { return *m_vbar; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void ScrollAction(bool horizontal, int action);
    void Zoom(bool in, const QPoint& at);

    CCouponWindow* m_window;
    QScrollBar* m_hbar = nullptr;
    QScrollBar* m_vbar = nullptr;
    bool m_updatingBars = false;
};

class CSignalLayerCountDlg;
class QSpinBox;

// "Signal Layer Count" while the coupon design is prepared: the count within the model's range.
class CSignalLayerCountWindow final : public QDialog {
public:
    CSignalLayerCountWindow(CSignalLayerCountDlg& model, QWidget* parent);
    QSpinBox& Count() { return *m_count; }
    void accept() override;

private:
    CSignalLayerCountDlg& m_model;
    QSpinBox* m_count = nullptr;
};

class CCouponSetupWindow final : public QDialog {
public:
    CCouponSetupWindow(CCouponWindow& model, QWidget* parent);
    ~CCouponSetupWindow() override;
    // The model is about to go: the window lets go of it.
    void Detach();
    QTabWidget& Tabs() { return *m_tabs; }
    CCouponPreviewWidget& Preview() { return *m_preview; }
    QPushButton& AddButton() { return *m_add; }
    QPushButton& ClearButton() { return *m_clear; }
    // Rebuilds the tabs from the model.
    void ReloadTabs();
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateButtons();
    // The tabs' page views go (before the pages they show).
    void DropTabViews();

    CCouponWindow* m_model;
    CCouponPreviewWidget* m_preview = nullptr;
    QTabWidget* m_tabs = nullptr;
    QToolButton* m_toggles[6] = {};
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_loadDefs = nullptr;
    QPushButton* m_export = nullptr;
    bool m_reloading = false;
    int m_idleTimer = 0;
};
