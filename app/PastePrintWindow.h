// "Print Paste Layer Report Setup" on the screen over its model: the header fields, the two
// blocks and the 15 columns with their order lists, the layer pages, the font and the
// paste-to-paste list to append. Every change goes to the model, and the controls show it again.
#pragma once

#include <QDialog>
#include <array>

#include "app/ReportSetupControls.h"
#include "io/export/plot/PastePrintSetup.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CPastePrintWindow : public QDialog {
public:
    explicit CPastePrintWindow(CPasteLayerReportPrintDlg& model, QWidget* parent = nullptr);

    QCheckBox* BlockBox(int block) const { return m_blocks[std::size_t(block)]; }
    QComboBox* BlockOrder(int block) const { return m_blockOrders[std::size_t(block)]; }
    QCheckBox* ColumnBox(int column) const { return m_columns[std::size_t(column)]; }
    QComboBox* ColumnOrder(int column) const { return m_columnOrders[std::size_t(column)]; }
    QLineEdit* LayersEdit() const { return m_c.layers; }
    QCheckBox* BorderBox() const { return m_c.border; }
    QCheckBox* AppendBox() const { return m_append; }
    QComboBox* ErrorLists() const { return m_lists; }
    QLineEdit* OptionalLeftEdit() const { return m_optionalLeft; }
    void Refresh();
    void accept() override;

private:
    void TakeTexts();

    CPasteLayerReportPrintDlg& m_model;
    CReportSetupControls m_c;
    QLineEdit* m_optionalLeft = nullptr;
    QLineEdit* m_optionalRight = nullptr;
    std::array<QCheckBox*, kPastePrintBlocks> m_blocks{};
    std::array<QComboBox*, kPastePrintBlocks> m_blockOrders{};
    std::array<QCheckBox*, kPastePrintColumnCount> m_columns{};
    std::array<QComboBox*, kPastePrintColumnCount> m_columnOrders{};
    QCheckBox* m_append = nullptr;
    QComboBox* m_lists = nullptr;
    bool m_refreshing = false;
};

// The window as the program's set-up dialog.
class CQtPastePrintWindow final : public IPastePrintWindow {
public:
    explicit CQtPastePrintWindow(QWidget* parent) : m_parent(parent) {}
    bool ShowPastePrintSetup(CPasteLayerReportPrintDlg& dialog) override;

private:
    QWidget* m_parent;
};
