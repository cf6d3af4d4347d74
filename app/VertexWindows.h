// "Edit Polyline Corner": the vertex editor's fillet or chamfer size and tolerance over its model.
#pragma once

#include <QDialog>

class CEditPolyLineCornerDlg;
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
