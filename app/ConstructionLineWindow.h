// The construction line's window over its model: "Type:" among the line types, "Width:" in the
// design's units, and a preview of a line of the chosen type.
#pragma once

#include <QDialog>
#include <QWidget>

class CConstructionLineDialog;
class QComboBox;
class QLineEdit;

// Draws a 4 inch line of the type and width, scaled to the box.
class CConstructionLinePreview final : public QWidget {
public:
    explicit CConstructionLinePreview(QWidget* parent);
    void SetLine(int type, double widthInches);
    QSize sizeHint() const override { return QSize(320, 60); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_type = 0;
    double m_width = 0.005;
};

class CConstructionLineWindow final : public QDialog {
public:
    CConstructionLineWindow(CConstructionLineDialog& model, QWidget* parent);
    QComboBox& TypeBox() { return *m_type; }
    QLineEdit& WidthEdit() { return *m_width; }
    void accept() override;

private:
    void Renew();

    CConstructionLineDialog& m_model;
    QComboBox* m_type = nullptr;
    QLineEdit* m_width = nullptr;
    CConstructionLinePreview* m_preview = nullptr;
};
