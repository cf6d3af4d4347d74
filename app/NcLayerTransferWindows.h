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

class CDrillSeparateDialog;
class QTableWidget;

// Drill Separate: the two layer fields and a row per tool of the source's table with its plated
// and non-plated check; a click on a check cell toggles it, on a check column's title checks the
// column; the right-button menu offers the quick choices.
class CDrillSeparateWindow final : public QDialog {
public:
    CDrillSeparateWindow(CDrillSeparateDialog& model, QWidget* parent);
    QLineEdit& Source() { return *m_source; }
    QLineEdit& Destination() { return *m_destination; }
    QTableWidget& Tools() { return *m_tools; }
    // The source field left: the model checks it and refills the rows.
    void SourceLeft();
    void Quick(int choice);
    void Ok();

private:
    void Fill();

    CDrillSeparateDialog& m_model;
    QLineEdit* m_source = nullptr;
    QLineEdit* m_destination = nullptr;
    QTableWidget* m_tools = nullptr;
};
