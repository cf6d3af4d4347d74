// The "Paste Layer Report" window over its model: the rows in a table coloured as the model
// says, a heading click sorting, a selected row highlighting its pads, the limit, thickness and
// ignore controls refilling, the layer pick button, "Pitch Table...", "Quick Convert..." (enabled
// as the model allows), "Save", "Print" and "Close". Modeless: the view stays usable while it is open.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "stencil/report/PasteLayerReport.h"

class QAbstractButton;
class QCheckBox;
class CLayerTable;
class CPasteReportPrinter;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The layers the report can show (non-empty, not drill, embedded passive, V-score or external
// net), with the "All Paste" row when the design has a paste layer.
std::uint64_t PasteReportLayerPickFlags(bool hasPasteLayer);

class CPasteLayerReportWindow final : public QWidget {
public:
    CPasteLayerReportWindow(CPasteLayerReportDlg& model, QWidget* parent);

    QTableWidget& Table() { return *m_table; }
    QPushButton& QuickConvertButton() { return *m_quick; }
    QLineEdit& ThicknessEdit() { return *m_thickness; }
    QPushButton& LayerPickButton() { return *m_pick; }
    QPushButton& PrintButton() { return *m_print; }
    // The model's rows shown anew, its selection selected.
    void Refill();
    // The model is going away: the window hides and no longer calls it.
    void Detach();

    // What the buttons run beyond the model; the shell sets them.
    CPasteLayerReportDlg::QuickConvertFn quickConvert;
    CPasteLayerReportDlg::ChooseColumnsFn chooseColumns;
    CPasteLayerReportDlg::ChooseFileFn chooseFile;
    std::function<void()> onClose;
    // The layer pick list under the button: index + 1 of the layer, 0 for "All Paste", -1 when
    // nothing was picked. Unset: the current design's layers.
    std::function<int(QAbstractButton& button)> pickLayer;
    // Told of the printer before "Print" runs it (a test names its PDF file).
    std::function<void(CPasteReportPrinter& printer)> preparePrint;

private:
    void ReadControls();

    CPasteLayerReportDlg& m_model;
    QTableWidget* m_table = nullptr;
    QLabel* m_layer = nullptr;
    QLineEdit* m_area = nullptr;
    QLineEdit* m_aspect = nullptr;
    QLineEdit* m_thickness = nullptr;
    QCheckBox* m_ignore = nullptr;
    QLabel* m_totals = nullptr;
    QPushButton* m_quick = nullptr;
    QPushButton* m_pick = nullptr;
    QPushButton* m_print = nullptr;
    bool m_filling = false;
};
