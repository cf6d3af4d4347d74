// "Edit Polyline Corner": the vertex editor's fillet or chamfer size and tolerance over its model.
#pragma once

#include <QDialog>

class CEditPolyLineAddSlotDlg;
class CEditPolyLineCornerDlg;
class QCheckBox;
class QLabel;
class QLineEdit;

class CEditPolyLineCornerWindow final : public QDialog {
public:
    CEditPolyLineCornerWindow(CEditPolyLineCornerDlg& model, QWidget* parent);
    QLineEdit& SizeField() { return *m_size; }
    QLineEdit& ToleranceField() { return *m_tolerance; }
    QLabel& SizeLabel() { return *m_sizeLabel; }
    QLabel& Question() { return *m_question; }
    // Yes: the model checks both values; a refused one keeps the window open.
    void accept() override;

private:
    CEditPolyLineCornerDlg& m_model;
    QLabel* m_sizeLabel = nullptr;
    QLabel* m_question = nullptr;
    QLineEdit* m_size = nullptr;
    QLineEdit* m_tolerance = nullptr;
};

// "Edit Polyline Add Slot": width, depth and the rounded corners' radius over the model.
class CEditPolyLineAddSlotWindow final : public QDialog {
public:
    CEditPolyLineAddSlotWindow(CEditPolyLineAddSlotDlg& model, QWidget* parent);
    QLineEdit& WidthField() { return *m_width; }
    QLineEdit& DepthField() { return *m_depth; }
    QLineEdit& RadiusField() { return *m_radius; }
    QCheckBox& RoundBox() { return *m_round; }
    // OK: the model checks the values; a refused one keeps the window open.
    void accept() override;

private:
    CEditPolyLineAddSlotDlg& m_model;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_depth = nullptr;
    QLineEdit* m_radius = nullptr;
    QCheckBox* m_round = nullptr;
};
