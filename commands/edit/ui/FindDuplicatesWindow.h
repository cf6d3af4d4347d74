// "Find Duplicates" on the screen: the "Layer: " edit of layer range text and the small button
// that opens the layer choice (a list of the design's layers with ticks) with the layers the text
// names; OK there writes the chosen layers back into the edit.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

class CFDupDlg;
class CLayerTable;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The layer choice: one row per layer ("L%d: name"), ticked as given; OK gives the ticked rows.
class CLayerChoiceWindow final : public QDialog {
public:
    CLayerChoiceWindow(const CLayerTable& table, const std::vector<int>& ticked, QWidget* parent);
    QTreeWidget* List() const { return m_list; }
    std::vector<int> Ticked() const;

private:
    QTreeWidget* m_list = nullptr;
};

class CFindDuplicatesWindow final : public QDialog {
public:
    CFindDuplicatesWindow(CFDupDlg& model, const CLayerTable& table, QWidget* parent);
    QLineEdit* LayerEdit() const { return m_layers; }
    QPushButton* ChooseButton() const { return m_choose; }
    // The button's layer choice through the given runner (the window's own choice by default).
    void ChooseLayers();
    void accept() override;
    // Runs the layer choice modally; tests replace it.
    std::function<bool(std::vector<int>&)> chooser;

private:
    CFDupDlg& m_model;
    const CLayerTable& m_table;
    QLineEdit* m_layers = nullptr;
    QPushButton* m_choose = nullptr;
};
