// "Import DXF": the thin window over the options dialog's model (io/dxf/read/ImportDxfDialog.h).
// A DXF layer is mapped by dragging it from the source list onto a design layer of the tree.
#pragma once

#include <QDialog>

#include "navigator/DestLayerTree.h"

class CImportDXFDialog;
class CLayerTable;
class CDestLayerTreeView;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class CImportDxfWindow final : public QDialog {
public:
    CImportDxfWindow(CImportDXFDialog& model, const CLayerTable* design, QWidget* parent);

    QLineEdit& InputFile() { return *m_input; }
    QListWidget& SourceLayers() { return *m_source; }
    CDestLayerTreeView& DestinationLayers() { return *m_tree; }
    QCheckBox& MapByColour() { return *m_byColour; }
    QPushButton& MapAll() { return *m_mapAll; }
    QPushButton& ClearMap() { return *m_clearMap; }
    QPushButton& MapBlocks() { return *m_mapBlocks; }
    QPushButton& Settings() { return *m_settings; }
    QRadioButton& PolyAll() { return *m_polyAll; }
    QRadioButton& PolyNone() { return *m_polyNone; }
    QRadioButton& PolyLess() { return *m_polyLess; }
    QLineEdit& PolyWidth() { return *m_polyWidth; }
    QLineEdit& LineWidth() { return *m_lineWidth; }
    QCheckBox& AdvancedSmoothing() { return *m_smoothing; }
    // The source row dropped on a tree row (as the mouse does); false when nothing changed.
    bool DropSourceRow(int row, const CDestLayerTree::tagPLACE& target);
    // OK as its button does: the window closes only when the model accepts.
    void Accept();

private:
    void Collect();
    void Show();
    void ShowMap();

    CImportDXFDialog& m_model;
    const CLayerTable* m_design;
    CDestLayerTree m_destTree;
    QLineEdit* m_input = nullptr;
    QLineEdit* m_report = nullptr;
    QLineEdit* m_fonts = nullptr;
    QListWidget* m_source = nullptr;
    CDestLayerTreeView* m_tree = nullptr;
    QPushButton* m_mapAll = nullptr;
    QPushButton* m_clearMap = nullptr;
    QPushButton* m_mapSeq = nullptr;
    QCheckBox* m_byColour = nullptr;
    QLineEdit* m_scale = nullptr;
    QLineEdit* m_lineWidth = nullptr;
    QLineEdit* m_textWidth = nullptr;
    QCheckBox* m_origin = nullptr;
    QCheckBox* m_clearMerge = nullptr;
    QCheckBox* m_createAps = nullptr;
    QCheckBox* m_fill = nullptr;
    QCheckBox* m_metric = nullptr;
    QRadioButton* m_polyAll = nullptr;
    QRadioButton* m_polyNone = nullptr;
    QRadioButton* m_polyLess = nullptr;
    QLineEdit* m_polyWidth = nullptr;
    QLineEdit* m_flashLimit = nullptr;
    QCheckBox* m_smoothing = nullptr;
    QPushButton* m_settings = nullptr;
    QPushButton* m_mapBlocks = nullptr;
    bool m_showing = false;
    int m_dragRow = -1;
};
