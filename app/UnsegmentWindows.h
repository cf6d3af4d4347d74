// The unsegment and fillet parameter windows over their models: "Segmented to Real Arcs" (with
// its setup form alone as "Segmented to Real Arcs Setup"), "Unsegment Polygon or Polyline" and
// "Fillet Polygon or Polyline Corners".
#pragma once

#include <QDialog>

class CTangentializeDlg;
class CUnsegmentArcsDataDlg;
class CUnsegmentArcsDialog;
class CUnsegmentDlg;
class QCheckBox;
class QLineEdit;

class CUnsegmentArcsWindow final : public QDialog {
public:
    // Without the full dialog only the setup form's fields are shown.
    CUnsegmentArcsWindow(CUnsegmentArcsDataDlg& form, CUnsegmentArcsDialog* full, QWidget* parent);
    // 0 minimum segments, 1 maximum length, 2 short segment length, 3 length tolerance, 4 angle tolerance.
    QLineEdit& Field(int i) { return *m_fields[i]; }
    QLineEdit* ReportField() { return m_report; }
    QLineEdit* LayerField() { return m_layer; }
    QCheckBox* AttachBox() { return m_attach; }
    void Defaults();
    void accept() override;

private:
    void Show();
    CUnsegmentArcsDataDlg& m_form;
    CUnsegmentArcsDialog* m_full;
    QLineEdit* m_fields[5] = {};
    QLineEdit* m_report = nullptr;
    QLineEdit* m_layer = nullptr;
    QCheckBox* m_attach = nullptr;
};

class CUnsegmentWindow final : public QDialog {
public:
    CUnsegmentWindow(CUnsegmentDlg& model, QWidget* parent);
    QLineEdit& MinimumField() { return *m_min; }
    QLineEdit& DeviationField() { return *m_dev; }
    void accept() override;

private:
    CUnsegmentDlg& m_model;
    QLineEdit* m_min = nullptr;
    QLineEdit* m_dev = nullptr;
};

class CTangentializeWindow final : public QDialog {
public:
    CTangentializeWindow(CTangentializeDlg& model, QWidget* parent);
    QLineEdit& MinField() { return *m_min; }
    QLineEdit& MaxField() { return *m_max; }
    QLineEdit& RadiusField() { return *m_radius; }
    // Stays open on an invalid range.
    void accept() override;

private:
    CTangentializeDlg& m_model;
    QLineEdit* m_min = nullptr;
    QLineEdit* m_max = nullptr;
    QLineEdit* m_radius = nullptr;
};
