// "Select Converter" for aperture-list and tool-list files over its model
// (io/convert/SelectConverter.h).
#pragma once

#include <QDialog>

class CSelectConverterBase;
class QCheckBox;
class QListWidget;
class QPushButton;

class CSelectConverterWindow final : public QDialog {
public:
    CSelectConverterWindow(CSelectConverterBase& model, QWidget* parent);

    QListWidget& List() { return *m_list; }
    QCheckBox& ApplyToAll() { return *m_apply; }
    QPushButton& NewConverter() { return *m_new; }
    // OK as its button (and a double click) does.
    void Accept();
    // After the converter editor saved a converter at that index.
    void TakeNewConverter(int savedIndex);

private:
    void Fill();

    CSelectConverterBase& m_model;
    QListWidget* m_list = nullptr;
    QCheckBox* m_apply = nullptr;
    QPushButton* m_new = nullptr;
};

// Runs the dialog; true for OK, the model then holds the selection and "Apply to All".
bool RunSelectConverter(CSelectConverterBase& model, QWidget* parent);
