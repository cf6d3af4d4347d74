// Assembly > Import BOM: "Import BOM File" (the list and its converter) and "Import BOM Results"
// over their models.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "io/bom/BomImport.h"

class CPartConverterEditorWindow;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CImportBomFileWindow final : public QDialog {
public:
    CImportBomFileWindow(CImportBomFileModel& model, QWidget* parent);
    void accept() override;
    QLineEdit& ListBox() { return *m_list; }
    QComboBox& ConverterBox() { return *m_converter; }
    QPushButton& NewButton() { return *m_new; }
    QPushButton& EditButton() { return *m_edit; }
    // Runs the converter editor's window instead of its modal loop (tests drive it from here).
    void SetEditorShown(std::function<void(CPartConverterEditorWindow&)> shown) { m_editorShown = std::move(shown); }

private:
    void OpenEditor(const std::string& converterFile);

    CImportBomFileModel& m_model;
    QLineEdit* m_list = nullptr;
    QComboBox* m_converter = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_edit = nullptr;
    std::function<void(CPartConverterEditorWindow&)> m_editorShown;
};

class CImportBomResultsWindow final : public QDialog {
public:
    CImportBomResultsWindow(CImportBomResultsModel& model, QWidget* parent);
    // Any way it closes the checks are the choices.
    void done(int result) override;
    QCheckBox& ReportBox() { return *m_report; }
    QCheckBox& MarkBox() { return *m_mark; }
    QPlainTextEdit& Text() { return *m_text; }

private:
    CImportBomResultsModel& m_model;
    QPlainTextEdit* m_text = nullptr;
    QCheckBox* m_report = nullptr;
    QCheckBox* m_mark = nullptr;
};

class CQtBomImportDialogs final : public IBomImportDialogs {
public:
    explicit CQtBomImportDialogs(QWidget* parent) : m_parent(parent) {}
    bool ShowImportFile(CImportBomFileModel& model) override;
    void ShowResults(CImportBomResultsModel& model) override;

private:
    QWidget* m_parent;
};
