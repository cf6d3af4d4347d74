// "Select Reference Points" and "Custom Corner Rounding" on the screen: a preview that draws the
// pads or the shape's sketch, with the model's markers ticked by clicks on it, and OK and Cancel.
#pragma once

#include <cstdint>
#include <functional>

#include <QDialog>
#include <QWidget>

class CCustomCornerModel;
class CReferencePtModel;
class QLabel;
class QPushButton;

// The preview: paints through the window and hands its clicks to it.
class CShapePointPreview final : public QWidget {
public:
    CShapePointPreview(std::function<void(QPainter&)> paint, std::function<void(const QPoint&)> click, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void(QPainter&)> m_paint;
    std::function<void(const QPoint&)> m_click;
};

class CReferencePtWindow final : public QDialog {
public:
    CReferencePtWindow(CReferencePtModel& model, QWidget* parent);
    CShapePointPreview& Preview() { return *m_preview; }
    QLabel& Instruction() { return *m_text; }
    QPushButton& OkButton() { return *m_ok; }
    // A click at a preview pixel.
    void ClickAt(const QPoint& p);
    void accept() override;

private:
    void Refresh();
    void Paint(QPainter& painter);

    CReferencePtModel& m_model;
    CShapePointPreview* m_preview = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_ok = nullptr;
};

class CCustomCornerWindow final : public QDialog {
public:
    CCustomCornerWindow(CCustomCornerModel& model, QWidget* parent);
    CShapePointPreview& Preview() { return *m_preview; }
    void ClickAt(const QPoint& p);
    void accept() override;
    // The mask OK stored.
    uint32_t Stored() const { return m_stored; }

private:
    void Paint(QPainter& painter);

    CCustomCornerModel& m_model;
    CShapePointPreview* m_preview = nullptr;
    uint32_t m_stored = 0;
};
