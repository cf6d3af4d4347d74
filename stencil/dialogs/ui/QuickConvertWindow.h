// "Stencil Quick Convert": the thin window over the dialog model (stencil/dialogs/QuickConvertDlg.h)
// with its preview, and the program window's side that shows it.
#pragma once

#include <array>

#include <QDialog>
#include <QWidget>

#include "stencil/dialogs/QuickConvert.h"
#include "stencil/dialogs/QuickConvertDlg.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The source pad in green and the opening in red, as the model paints them.
class CQuickConvertPreviewWidget final : public QWidget {
public:
    CQuickConvertPreviewWidget(CQuickConvertDlg& model, QWidget* parent);
    QSize sizeHint() const override { return QSize(180, 180); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CQuickConvertDlg& m_model;
};

class CQuickConvertWindow final : public QDialog {
public:
    // The model must be open (RunQuickConvertDialog opens it).
    CQuickConvertWindow(CQuickConvertDlg& model, QWidget* parent);

    // Rows: 0 height, 1 width, 2 corner or dot space, 3 gap.
    QLineEdit& RowEdit(int row) { return *m_edit[static_cast<size_t>(row)]; }
    QLabel& RowLabel(int row) { return *m_label[static_cast<size_t>(row)]; }
    // The mode radio of a row (modes 0 absolute, 1 percent, 2 amount); null where the row has none.
    QRadioButton* ModeRadio(int row, int mode) { return m_mode[static_cast<size_t>(row)][static_cast<size_t>(mode)]; }
    QCheckBox& AreaPercentage() { return *m_area; }
    QCheckBox& WindowPane() { return *m_pane; }
    QCheckBox& DotGrid() { return *m_dots; }
    QLineEdit& DotsPerColumn() { return *m_dotCol; }
    QLineEdit& DotsPerRow() { return *m_dotRow; }
    QLineEdit& Destination() { return *m_destination; }
    QToolButton& DestinationDrop() { return *m_drop; }
    QCheckBox& DeleteOriginal() { return *m_delete; }
    QCheckBox& AnalysisInfo() { return *m_analysis; }
    QToolButton& Overlay() { return *m_overlay; }
    QLabel& AreaText() { return *m_areaText; }
    QPushButton& Ok() { return *m_ok; }
    QPushButton& Cancel() { return *m_cancel; }
    CQuickConvertPreviewWidget& Preview() { return *m_preview; }

    // The widgets follow the model.
    void Follow();

private:
    void Edited(int row);

    CQuickConvertDlg& m_model;
    bool m_following = false;
    std::array<QLabel*, 4> m_label{};
    std::array<QLineEdit*, 4> m_edit{};
    std::array<std::array<QRadioButton*, 3>, 4> m_mode{};
    QCheckBox* m_area = nullptr;
    QCheckBox* m_pane = nullptr;
    QCheckBox* m_dots = nullptr;
    QLineEdit* m_hGaps = nullptr;
    QLineEdit* m_vGaps = nullptr;
    QLineEdit* m_dotCol = nullptr;
    QLineEdit* m_dotRow = nullptr;
    QCheckBox* m_odd = nullptr;
    QCheckBox* m_even = nullptr;
    QWidget* m_paneBox = nullptr;
    QWidget* m_dotBox = nullptr;
    QLabel* m_areaText = nullptr;
    QLineEdit* m_destination = nullptr;
    QToolButton* m_drop = nullptr;
    QCheckBox* m_delete = nullptr;
    QCheckBox* m_analysis = nullptr;
    QToolButton* m_overlay = nullptr;
    CQuickConvertPreviewWidget* m_preview = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

class CQtQuickConvertWindow final : public IQuickConvertWindow {
public:
    explicit CQtQuickConvertWindow(QWidget* parent) : m_parent(parent) {}
    bool ShowQuickConvert(CQuickConvertDlg& dialog) override;

private:
    QWidget* m_parent;
};
