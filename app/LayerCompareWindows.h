// The windows of the layer and design compares: "Layer Compare" (the list of pairs), "Compare
// Layers" (one pair) and "Map Inter-Design Layers" (internal and external layers paired by
// dragging), each over its model.
#pragma once

#include <QDialog>

#include "navigator/ui/DragDropControls.h"

class CCmpLyrsDlg;
class CCompareMultipleLayersDialog;
class CDesignCompareLayerMapDialog;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QTreeWidget;

class CCompareLayersWindow final : public QDialog {
public:
    CCompareLayersWindow(CCmpLyrsDlg& model, QWidget* parent);

    QLineEdit& SourceEdit() { return *m_source; }
    QLineEdit& ComparisonEdit() { return *m_comparison; }
    QLineEdit& MaxErrorsEdit() { return *m_maxErrors; }
    QLineEdit& ToleranceEdit() { return *m_tolerance; }
    QSpinBox& Spin() { return *m_spin; }
    QToolButton& ComparisonPick() { return *m_comparisonPick; }
    // The model's texts shown again.
    void ShowFields();
    void accept() override;

private:
    CCmpLyrsDlg& m_model;
    QLineEdit* m_source = nullptr;
    QLineEdit* m_comparison = nullptr;
    QLineEdit* m_maxErrors = nullptr;
    QLineEdit* m_tolerance = nullptr;
    QSpinBox* m_spin = nullptr;
    QToolButton* m_sourcePick = nullptr;
    QToolButton* m_comparisonPick = nullptr;
    bool m_showing = false;
};

class CLayerCompareWindow final : public QDialog {
public:
    CLayerCompareWindow(CCompareMultipleLayersDialog& model, QWidget* parent);

    QTreeWidget& List() { return *m_list; }
    QCheckBox& WindowBox() { return *m_window; }
    QCheckBox& SelectGroupBox() { return *m_selectGroup; }
    QPushButton& MapButton() { return *m_map; }
    QPushButton& CloseButton() { return *m_close; }
    QLabel& LayersLabel() { return *m_label; }
    // The rows shown again, columns fitted.
    void FillRows();
    void Add();
    void Edit();
    void Delete();
    void MapLayers();
    // Run: the model keeps what it holds and the dialog ends with OK.
    void accept() override;

private:
    int SelectedRow() const;

    CCompareMultipleLayersDialog& m_model;
    QTreeWidget* m_list = nullptr;
    QCheckBox* m_window = nullptr;
    QCheckBox* m_selectGroup = nullptr;
    QPushButton* m_map = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_label = nullptr;
};

class CLayerMapWindow;

// The external layers: a drop onto the tree maps the dragged layer to the root under the cursor.
class CDesignCompareLayerMapListCtrl final : public CDragDropListCtrl {
public:
    CDesignCompareLayerMapListCtrl(CLayerMapWindow& window, QWidget* parent);
    void DropOnTree(QTreeWidget& target) override;

private:
    CLayerMapWindow& m_window;
};

// The internal layers: a mapped layer dragged back onto the list is unmapped.
class CLayerMapTree final : public CDragDropTreeCtrl {
public:
    CLayerMapTree(CLayerMapWindow& window, QWidget* parent);
    void DropOnList(QListWidget& target) override;

private:
    CLayerMapWindow& m_window;
};

class CLayerMapWindow final : public QDialog {
public:
    CLayerMapWindow(CDesignCompareLayerMapDialog& model, QWidget* parent);

    CLayerMapTree& Tree() { return *m_tree; }
    CDesignCompareLayerMapListCtrl& List() { return *m_list; }
    // Both controls rebuilt from the model.
    void Fill();
    // The drops the controls hand on: a list row onto a root item (or its child), a child back.
    void DropRowOn(int row, QTreeWidgetItem* target);
    void DropBack(QTreeWidgetItem* child);
    void accept() override;

private:
    CDesignCompareLayerMapDialog& m_model;
    CLayerMapTree* m_tree = nullptr;
    CDesignCompareLayerMapListCtrl* m_list = nullptr;
};
