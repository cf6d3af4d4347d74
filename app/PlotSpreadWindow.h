// "Plot Spread": the media sheet with every visible layer as a numbered box that the user drags to
// where the layer lands on the HP-GL plot (the model is io/export/plot/PlotSpread.h).
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>

#include <functional>

#include "io/export/plot/PlotSpread.h"

class QLabel;

// The sheet: paints the model's boxes, the dragged layer as a rubber band following the cursor.
class CPlotSpreadCanvas final : public QWidget {
public:
    CPlotSpreadCanvas(CPlotSpreadModel& model, QWidget* parent);
    // The selected layer's number changed (or the selection ended).
    std::function<void()> selectionChanged;
    QPoint Cursor() const { return m_cursor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Changed();

    CPlotSpreadModel& m_model;
    QElapsedTimer m_clock;
    QPoint m_cursor;
};

class CPlotSpreadWindow final : public QDialog {
public:
    CPlotSpreadWindow(CPlotSpreadModel& model, QWidget* parent);
    CPlotSpreadCanvas& Canvas() { return *m_canvas; }
    QLabel& LayerNumber() { return *m_number; }
    // How the window ended: Cancel until OK or Plot.
    PlotSpreadEnd End() const { return m_end; }
    void Finish(PlotSpreadEnd end);

private:
    void ShowNumber();

    CPlotSpreadModel& m_model;
    CPlotSpreadCanvas* m_canvas = nullptr;
    QLabel* m_number = nullptr;
    PlotSpreadEnd m_end = PlotSpreadEnd::Cancel;
};
