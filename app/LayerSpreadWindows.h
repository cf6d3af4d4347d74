// Tools > Layer Spread: the "Layer Spread" settings window over its model
// (io/export/LayerSpread.h) and the layer chooser.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class CLayerSpreadDialogModel;
class CLayerTable;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QToolButton;

class CLayerSpreadWindow final : public QDialog {
public:
    // The design fills the layer pick button's list.
    CLayerSpreadWindow(CLayerSpreadDialogModel& model, const CLayerTable* design, QWidget* parent);
    QCheckBox& AutoMode() { return *m_auto; }
    QGroupBox& Spacing() { return *m_spacing; }
    QLineEdit& SpacingX() { return *m_x; }
    QLineEdit& SpacingY() { return *m_y; }
    QLineEdit& TargetLayer() { return *m_layer; }
    QLineEdit& Columns() { return *m_cols; }
    QLineEdit& Rows() { return *m_rows; }
    QRadioButton& ColumnMajor() { return *m_colMajor; }
    void Confirm();

private:
    void ShowAutoMode();

    CLayerSpreadDialogModel& m_model;
    const CLayerTable* m_design;
    QCheckBox* m_auto = nullptr;
    QGroupBox* m_spacing = nullptr;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
    QLineEdit* m_layer = nullptr;
    QToolButton* m_pick = nullptr;
    QLineEdit* m_cols = nullptr;
    QLineEdit* m_rows = nullptr;
    QRadioButton* m_rowMajor = nullptr;
    QRadioButton* m_colMajor = nullptr;
};

// "Choose Layers:": the entries to choose among, several at a time; OK gives the chosen ones in
// list order.
class CLayerSpreadChooserWindow final : public QDialog {
public:
    CLayerSpreadChooserWindow(const std::vector<std::string>& entries, QWidget* parent);
    QListWidget& List() { return *m_list; }
    std::vector<std::string> Chosen() const;

private:
    QListWidget* m_list = nullptr;
};
