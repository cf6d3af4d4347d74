// The preview pop-up's "Color Settings" and "FootPrint Notes" dialogs over their models
// (stencil/dialogs/PreviewDialogs.h), and the program window's side that runs them.
#pragma once

#include <QDialog>

#include "stencil/dialogs/PreviewDialogs.h"

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class CPreviewColourWindow final : public QDialog {
public:
    CPreviewColourWindow(CPreviewColourDialog& model, QWidget* parent);
    // One row per named entry: its name and its colour cell; clicking the cell picks a colour.
    QTableWidget& Table() { return *m_table; }
    void PickRow(int row);

private:
    void FillRow(int row);
    CPreviewColourDialog& m_model;
    QTableWidget* m_table = nullptr;
};

class CFootPrintNotesWindow final : public QDialog {
public:
    CFootPrintNotesWindow(CFootPrintNotesDialog& model, QWidget* parent);
    QPlainTextEdit& Notes() { return *m_notes; }
    // OK: the text to the model; the window stays open when it refuses.
    void accept() override;

private:
    CFootPrintNotesDialog& m_model;
    QPlainTextEdit* m_notes = nullptr;
};

class CQtPreviewDialogs final : public IPreviewDialogsView {
public:
    explicit CQtPreviewDialogs(QWidget* parent) : m_parent(parent) {}
    bool RunColours(CPreviewColourDialog& dialog) override;
    bool RunNotes(CFootPrintNotesDialog& dialog) override;

private:
    QWidget* m_parent;
};
