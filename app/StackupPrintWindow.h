// "Print Report Setup" on the screen over its model: the header fields, the blocks and columns
// with their order lists, the table options, the layer pages and the font. Every change goes to
// the model, and the controls show the model again.
#pragma once

#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "app/ReportSetupControls.h"
#include "io/export/plot/StackupPrintSetup.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// An order list of a set-up dialog: the positions offered, the member's selected, enabled when it
// has one.
void FillReportOrderBox(QComboBox* box, const std::vector<std::string>& choices, int value, bool enabled);

class CStackupPrintWindow : public QDialog {
public:
    explicit CStackupPrintWindow(CStackupPrintDlg& model, QWidget* parent = nullptr);

    QCheckBox* BlockBox(int block) const { return m_blocks[std::size_t(block)]; }
    QComboBox* BlockOrder(int block) const { return m_blockOrders[std::size_t(block)]; }
    QCheckBox* ColumnBox(int column) const { return m_columns[std::size_t(column)]; }
    QComboBox* ColumnOrder(int column) const { return m_columnOrders[std::size_t(column)]; }
    QLineEdit* LayersEdit() const { return m_c.layers; }
    QCheckBox* BorderBox() const { return m_c.border; }
    QLineEdit* TitleEdit() const { return m_c.title; }
    // The controls from the model.
    void Refresh();
    void accept() override;

private:
    void TakeTexts();

    CStackupPrintDlg& m_model;
    CReportSetupControls m_c;
    std::array<QCheckBox*, kStackupReportBlocks> m_blocks{};
    std::array<QComboBox*, kStackupReportBlocks> m_blockOrders{};
    std::array<QCheckBox*, kStackupTableColumns> m_columns{};
    std::array<QComboBox*, kStackupTableColumns> m_columnOrders{};
    QCheckBox* m_fit = nullptr;
    QCheckBox* m_dielectric = nullptr;
    QCheckBox* m_blank = nullptr;
    bool m_refreshing = false;
};

// The window as the program's set-up dialog.
class CQtStackupPrintWindow final : public IStackupPrintWindow {
public:
    explicit CQtStackupPrintWindow(QWidget* parent) : m_parent(parent) {}
    bool ShowStackupPrintSetup(CStackupPrintDlg& dialog) override;

private:
    QWidget* m_parent;
};
