// The windows of NC to Gerber and Drill Mask: a source and a destination layer typed as one-based
// numbers; OK closes only when the model accepts the layers.
#pragma once

#include <QDialog>

class CDrillMaskDialog;
class CDrillToGerberDialog;
class QLineEdit;

class CNcToGerberWindow final : public QDialog {
public:
    CNcToGerberWindow(CDrillToGerberDialog& model, QWidget* parent);
    QLineEdit& Source() { return *m_source; }
    QLineEdit& Target() { return *m_target; }
    void Ok();

private:
    CDrillToGerberDialog& m_model;
    QLineEdit* m_source = nullptr;
    QLineEdit* m_target = nullptr;
};

class CDrillMaskWindow final : public QDialog {
public:
    CDrillMaskWindow(CDrillMaskDialog& model, QWidget* parent);
    QLineEdit& Source() { return *m_source; }
    QLineEdit& Destination() { return *m_destination; }
    void Ok();

private:
    CDrillMaskDialog& m_model;
    QLineEdit* m_source = nullptr;
    QLineEdit* m_destination = nullptr;
};
