// The one Qt view of a coupon page's list (panel/coupons/CouponPage.h): the model keeps the texts,
// checks, column layout and the open edit; this shows them and reports clicks, head clicks and
// dragged column widths and order back.
#pragma once

#include <QTreeWidget>
#include <functional>

class CCouponList;
class QLineEdit;
class QListWidget;
class QColor;
class QPainter;

class CCouponListView final : public QTreeWidget {
public:
    CCouponListView(CCouponList& list, QWidget* parent);
    ~CCouponListView() override;
    // Texts, checks and columns again from the model.
    void Reload();
    QLineEdit* Editor() const { return m_edit; }
    QListWidget* Choice() const { return m_choice; }
    // A click on a cell as the mouse gives it (the model decides what it opens).
    void ClickCell(int row, int column);
    // A right click on a column head (the page's menu for that head).
    void ClickHead(int column);
    // A cell's own background under its text (the pages' row colours); false: the list's own.
    std::function<bool(int row, int column, bool listHasFocus, QColor& colour)> cellBackground;
    // Draws over a cell after its text (the propagated D page's spans).
    std::function<void(QPainter& painter, const QRect& cell, int row, int column)> paintCell;
    // After the model took a click on a cell (another list of the page may follow).
    std::function<void()> onClicked;

protected:
    // The marks of the focused list differ: the cells are painted again.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // A wider or narrower list gives the change to the page's stretch column (not the first
    // layout).
    void resizeEvent(QResizeEvent* event) override;

private:
    void EditStateChanged();
    QRect CellRect(int row, int column) const;

    CCouponList& m_list;
    QLineEdit* m_edit = nullptr;
    QListWidget* m_choice = nullptr;
    bool m_reloading = false;
    int m_lastWidth = 0;
};
