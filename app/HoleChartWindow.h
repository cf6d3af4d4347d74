// The "Add Hole Chart" window over its model (docgraphics/HoleChartDialog.h): the layer fields,
// the chart text, the list of rows with its header menu, the symbol dimensions.
#pragma once

#include <QDialog>

class CHoleChartDialog;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CHoleChartWindow : public QDialog {
public:
    CHoleChartWindow(CHoleChartDialog& model, QWidget* parent);

    void accept() override;

private:
    void FillList();
    void TakeList();
    void TakeFields();
    void HeaderMenu(const QPoint& at);
    void CellClicked(int row, int column);
    void Enable();

    CHoleChartDialog& m_model;
    QLineEdit* m_drill = nullptr;
    QLineEdit* m_drawing = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_rotation = nullptr;
    QLineEdit* m_slant = nullptr;
    QLineEdit* m_lineSpacing = nullptr;
    QLineEdit* m_charSpacing = nullptr;
    QLineEdit* m_title = nullptr;
    QTableWidget* m_list = nullptr;
    QLineEdit* m_size = nullptr;
    QLineEdit* m_lineWidth = nullptr;
    QLineEdit* m_minSize = nullptr;
    QLineEdit* m_percentage = nullptr;
    QCheckBox* m_proportional = nullptr;
    QCheckBox* m_updates = nullptr;
    QPushButton* m_ok = nullptr;
};
