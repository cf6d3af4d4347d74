#pragma once

// The list-file form shared by Use Centroid File and Import BOM File: a file
// field with its browse button, the converter list, New/Edit Converter and
// OK/Cancel, laid out alike so both windows read the same.

#include <QString>

#include <string>
#include <vector>

class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;

struct ConverterListForm {
    QLineEdit* list = nullptr;
    QPushButton* browse = nullptr;
    QComboBox* converter = nullptr;
    QPushButton* newConverter = nullptr;
    QPushButton* editConverter = nullptr;
};

// Builds the form into `dialog`; OK accepts and Cancel rejects the dialog.
ConverterListForm BuildConverterListForm(QDialog& dialog, const QString& fileLabel, const std::string& listFile,
                                         const std::vector<std::string>& converters, int selected);

// Refills the converter list after an editor saved a converter.
void FillConverterBox(QComboBox& box, const std::vector<std::string>& converters, int selected);
