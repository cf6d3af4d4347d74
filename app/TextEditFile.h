// The multi-line text edit of the text dialogs: the model keeps CR LF line ends, the edit plain
// line breaks; and its Load and Save buttons beside the text file field.
#pragma once

#include <string>

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

QString TextForEdit(const std::string& text);
std::string TextForModel(const QString& edit);

// Asks for a text file in the folder of the field's path; the one chosen goes into the field and
// its lines into the edit. Nothing changes when none is chosen.
void LoadTextFileIntoEdit(QWidget* parent, QLineEdit& pathField, QPlainTextEdit& edit);
// Asks for a file name in the folder of the field's path and writes the edit's text there.
void SaveEditToTextFile(QWidget* parent, QLineEdit& pathField, const QPlainTextEdit& edit);
