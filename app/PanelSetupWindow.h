// "Advanced Panelization" (dialog 416) over its model: the pages in a tab control, the preview
// with its scroll bars and the "Pattern Preview" check box, the two-column information list, and
// OK and Cancel. The "Panel" page and "Image Layer Map" (dialog 423) live here too.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QWidget>

#include <array>

#include "navigator/ui/DragDropControls.h"

class CPanelDataDlg;
class CPanelImageLocDlg;
class CPanelImageRotDlg;
class CPanelLyrMapDlg;
class CPanelSetupDlg;
class CTabDialog;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPoint;
class QPushButton;
class QRadioButton;
class QRubberBand;
class QScrollBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The panel preview (or the pattern preview) of the model, painted through the view's layer
// drawing; mouse, wheel and keys zoom and pan it, a right-click opens the menu on a copy.
class CPanelPreviewWidget final : public QWidget {
public:
    CPanelPreviewWidget(CPanelSetupDlg& model, QWidget* parent);
    QScrollBar& HorizontalBar() { return *m_hbar; }
    QScrollBar& VerticalBar() { return *m_vbar; }
    // The bars from the model's view, then a repaint.
    void Refresh();
    // The client area the preview draws in (without the bars).
    QSize DrawSize() const;
    // The menu's command on the copy under the pixel, with the location editors of the window.
    bool RunMenuCommand(const QPoint& pixel, int command);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Changed(bool pointerToCentre);
    void ScrollAction(bool horizontal, int action);

    CPanelSetupDlg& m_model;
    QScrollBar* m_hbar = nullptr;
    QScrollBar* m_vbar = nullptr;
    QRubberBand* m_band = nullptr;
    QElapsedTimer m_pressed;
    QPoint m_pressPoint;
    bool m_down = false;
    bool m_updatingBars = false;
};

// The "Panel" page over its model.
class CPanelDataPage final : public QWidget {
public:
    CPanelDataPage(CPanelDataDlg& page, QWidget* parent);
    QLineEdit& Field(int field) { return *m_fields[static_cast<std::size_t>(field)]; }
    QRadioButton& Origin(int code) { return *m_origins[static_cast<std::size_t>(code)]; }
    QCheckBox& CreateBorder() { return *m_create; }
    QCheckBox& UseBorder() { return *m_use; }
    void Refill();

private:
    CPanelDataDlg& m_page;
    std::array<QLineEdit*, 6> m_fields{};
    std::array<QRadioButton*, 5> m_origins{};
    QCheckBox* m_create = nullptr;
    QCheckBox* m_use = nullptr;
    bool m_filling = false;
};

// The widget of a page in the tab control (the pages of other kinds come with their own files).
QWidget* MakePanelSetupPageWidget(CTabDialog& page, QWidget* parent);

class CPanelSetupWindow final : public QDialog {
public:
    CPanelSetupWindow(CPanelSetupDlg& model, QWidget* parent);
    ~CPanelSetupWindow() override;
    QTabWidget& Tabs() { return *m_tabs; }
    CPanelPreviewWidget& Preview() { return *m_preview; }
    QTreeWidget& Information() { return *m_info; }
    QCheckBox& PatternPreview() { return *m_pattern; }
    QLabel& SelectedImage() { return *m_selected; }
    // The information list, the check box and the preview from the model.
    void Sync();
    // "&Copy to Clipboard" of the information list's menu.
    bool CopyInformation();
    // The regeneration, then the place and the columns are kept and the window closes.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillInformation();

    CPanelSetupDlg& m_model;
    QTabWidget* m_tabs = nullptr;
    CPanelPreviewWidget* m_preview = nullptr;
    QTreeWidget* m_info = nullptr;
    QCheckBox* m_pattern = nullptr;
    QLabel* m_selected = nullptr;
    bool m_filling = false;
    bool m_idled = false;
    bool m_storedColumns = false;
};

// "Image Layer Map": the panel layer tree and the unmapped list with drag and drop between them.
class CImageLayerMapWindow final : public QDialog {
public:
    CImageLayerMapWindow(CPanelLyrMapDlg& model, QWidget* parent);
    QTreeWidget& PanelLayers();
    // Two columns, "Layer Name" and "Type".
    QTreeWidget& Unmapped();
    QPushButton& Flip() { return *m_flip; }
    QCheckBox& ShowUnused() { return *m_showUnused; }
    // What a finished drag hands to the model: a list row onto a panel layer's item (or its child),
    // a mapped child onto another panel layer's item, a mapped child onto the list.
    bool DropRowOnItem(int row, QTreeWidgetItem* target);
    bool DropChildOnItem(QTreeWidgetItem* child, QTreeWidgetItem* target);
    void DropChildOnList(QTreeWidgetItem* child);
    // A drag of an unmapped row as the mouse makes it (screen points).
    bool BeginUnmappedDrag(int row);
    void UnmappedDragMove(const QPoint& global);
    void UnmappedDragRelease(const QPoint& global);
    void Refill();
    void accept() override;

private:
    class Tree;
    class List;
    CPanelLyrMapDlg& m_model;
    Tree* m_tree = nullptr;
    List* m_list = nullptr;
    QPushButton* m_flip = nullptr;
    QCheckBox* m_showUnused = nullptr;
};

// "Image Location" and "Rotate Image" over their models, opened at a screen point: true for OK,
// once the model's OnOK ran.
bool RunImageLocationWindow(CPanelImageLocDlg& model, QWidget* parent, const QPoint& at);
bool RunRotateImageWindow(CPanelImageRotDlg& model, QWidget* parent, const QPoint& at);
