// Use Centroid File: the centroid list and its converter over the headless model.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "io/bom/CentroidImport.h"

class CPartConverterEditorWindow;
class QComboBox;
class QLineEdit;
class QPushButton;

class CUseCentroidFileWindow final : public QDialog {
public:
    CUseCentroidFileWindow(CUseCentroidFileModel& model, QWidget* parent);
    void accept() override;
    QLineEdit& ListBox() { return *m_list; }
    QComboBox& ConverterBox() { return *m_converter; }
    QPushButton& EditButton() { return *m_edit; }
    QPushButton& NewButton() { return *m_new; }
    // Runs the converter editor's window instead of its modal loop (tests drive it from here).
    void SetEditorShown(std::function<void(CPartConverterEditorWindow&)> shown) { m_editorShown = std::move(shown); }

private:
    void Refused(const std::string& text);
    void OpenEditor(const std::string& converterFile);

    CUseCentroidFileModel& m_model;
    QLineEdit* m_list = nullptr;
    QComboBox* m_converter = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_edit = nullptr;
    std::function<void(CPartConverterEditorWindow&)> m_editorShown;
};

class CQtCentroidImportDialogs final : public ICentroidImportDialogs {
public:
    explicit CQtCentroidImportDialogs(QWidget* parent) : m_parent(parent) {}
    bool ShowUseCentroidFile(CUseCentroidFileModel& model) override;

private:
    QWidget* m_parent;
};
