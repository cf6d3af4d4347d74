// The "Footprint Library" window over its model (stencil/dialogs/FootPrintLibraryWindow.h): the
// page tabs, the property tree, the preview, the information box, the switch and tool buttons,
// Select All, OK and Cancel; and the program window's side that runs it.
#pragma once

#include <array>
#include <functional>

#include <QDialog>
#include <QWidget>

#include "stencil/dialogs/FootPrintLibraryWindow.h"

class CPasteFootPrintListView;
class CPasteShapePanelView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QPushButton;
class QScrollBar;
class QTabBar;
class CStepPageView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The preview's picture: the model paints its layers into an image of the widget's size, the
// XOR feedback is repainted over it; mouse and keys go to the model as design points.
class CFootPrintPreviewWidget final : public QWidget {
public:
    // window: the model whose page offers the pop-up menu's pin commands.
    CFootPrintPreviewWidget(CFootPrintPreview& preview, CFootPrintLibraryWindow& window, QWidget* parent);
    // The picture as painted last (for tests and screenshots).
    QImage Picture() const;
    // Called after the view rectangle moved (zoom, fit), for the scroll bars.
    std::function<void()> viewChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TPt<int> DesignAt(const QPoint& p) const;
    CFootPrintPreview& m_preview;
    CFootPrintLibraryWindow& m_window;
};

class CFootPrintLibraryWindowView final : public QDialog {
public:
    CFootPrintLibraryWindowView(CFootPrintLibraryWindow& model, QWidget* parent);

    QTabBar& Tabs() { return *m_tabs; }
    QTreeWidget& Tree() { return *m_tree; }
    // The Paste page's list in stencil mode; null in footprint mode.
    CPasteFootPrintListView* PasteList() { return m_pasteList; }
    // The Paste page's shape chooser and parameter panel; null in footprint mode.
    CPasteShapePanelView* ShapePanel() { return m_shapePanel; }
    CStepPageView* StepView() { return m_stepView; }
    // The Step page's own list.
    CPasteFootPrintListView* StepList() { return m_stepList; }
    // The Paste page's "Set By Pitch..." button; null in footprint mode.
    QPushButton* SetByPitchButton() { return m_setByPitch; }
    // The Paste page's "Report..." button; null in footprint mode.
    QPushButton* ReportButton() { return m_report; }
    QPlainTextEdit& Info() { return *m_info; }
    QPushButton& SelectAll() { return *m_selectAll; }
    QPushButton& Ok() { return *m_ok; }
    // The page buttons: Footprint page "Add Device", "Delete", "Delete Unused Footprints"; Set Pins
    // page "Apply", "By Name", "Reverse" with the pin spin and its name; Footprint page "Load...",
    // "Save..." (6, 7).
    QPushButton& PageButton(int i) { return *m_pageButtons[static_cast<size_t>(i)]; }
    QSpinBox& PinSpin() { return *m_pinSpin; }
    QLineEdit& PinName() { return *m_pinName; }
    // The Set Pins page's numbering: one entry per pin-order code.
    QComboBox& PinOrder() { return *m_pinOrder; }
    QScrollBar& ScrollBar(bool vertical) { return *(vertical ? m_vertical : m_horizontal); }
    CFootPrintPreviewWidget& PreviewWidget() { return *m_preview; }
    // 0 overlay, 1 annotate, 2 dimension, 3-6 the four tools.
    QToolButton& Switch(int i) { return *m_switches[static_cast<size_t>(i)]; }

    // The window follows the model: tree, information box, buttons, preview.
    void Follow();
    void OnOk();
    void OnCancel();

    // Cancel and the close box: a tool ends first (the window stays), else the window closes.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillTree();

    CFootPrintLibraryWindow& m_model;
    QTabBar* m_tabs = nullptr;
    QTreeWidget* m_tree = nullptr;
    CPasteFootPrintListView* m_pasteList = nullptr;
    CPasteShapePanelView* m_shapePanel = nullptr;
    CStepPageView* m_stepView = nullptr;
    CPasteFootPrintListView* m_stepList = nullptr;
    QPushButton* m_setByPitch = nullptr;
    QPushButton* m_report = nullptr;
    QPlainTextEdit* m_info = nullptr;
    CFootPrintPreviewWidget* m_preview = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::array<QToolButton*, 7> m_switches{};
    std::array<QPushButton*, 8> m_pageButtons{};
    QLabel* m_pinLabel = nullptr;
    QSpinBox* m_pinSpin = nullptr;
    QLineEdit* m_pinName = nullptr;
    QComboBox* m_pinOrder = nullptr;
    QScrollBar* m_horizontal = nullptr;
    QScrollBar* m_vertical = nullptr;
    void FollowBars();
    bool m_filling = false;
};

class CQtFootPrintLibraryWindow final : public IFootPrintLibraryWindowView {
public:
    explicit CQtFootPrintLibraryWindow(QWidget* parent) : m_parent(parent) {}
    bool Run(CFootPrintLibraryWindow& window) override;

private:
    QWidget* m_parent;
};
