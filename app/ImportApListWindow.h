// "Import Aperture List": the thin window over the import dialog's model
// (io/convert/ApListImport.h).
#pragma once

#include <QDialog>

class CImportApListDlg;
class QComboBox;
class QLineEdit;
class QPushButton;

class CImportApListWindow final : public QDialog {
public:
    CImportApListWindow(CImportApListDlg& model, QWidget* parent);

    QLineEdit& FileName() { return *m_file; }
    QComboBox& Format() { return *m_format; }
    QPushButton& NewConverter() { return *m_new; }
    QPushButton& EditConverter() { return *m_edit; }
    // The browse button: the file dialog titled as the window, from the model's folder.
    void Browse();
    // OK as its button does: the model stores the choice and reads the list.
    void Accept();

private:
    void Take();
    void SelectionChanged();
    // The converter editor on the list: a new converter, or the chosen one.
    void OpenEditor(bool edit);

    CImportApListDlg& m_model;
    QLineEdit* m_file = nullptr;
    QComboBox* m_format = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_edit = nullptr;
};
