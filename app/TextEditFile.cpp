/*
 * Converts text between the model's CR LF line ends and the edit's LF, and moves whole text files
 * into and out of the edit. Loading joins the file's lines with CR LF and passes them through
 * TextForEdit; saving runs the edit's text through TextForModel.
 */
#include "app/TextEditFile.h"

#include <cstddef>

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "commands/edit/TextFile.h"

QString TextForEdit(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

std::string TextForModel(const QString& edit)
{
    QString s = edit;
    // Expects LF alone, as toPlainText gives it: "a\nb" becomes "a\r\nb", but a CR already before
    // the LF would be doubled.
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return s.toStdString();
}

void LoadTextFileIntoEdit(QWidget* parent, QLineEdit& pathField, QPlainTextEdit& edit)
{
    const QString start = QFileInfo(pathField.text()).absolutePath();
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Select a Text File"), start,
                                                      QStringLiteral("Text Files (*.txt);;All Files (*)"));
    if (path.isEmpty())
        return;
    pathField.setText(path);
    std::string text;
    // The separator goes before each line but the first, so lines "a" and "b" give "a\r\nb" with
    // no break at the end.
    if (const auto lines = ReadTextFileLines(path.toStdString()))
        for (std::size_t i = 0; i < lines->size(); ++i)
            text += (i ? "\r\n" : "") + (*lines)[i];
    edit.setPlainText(TextForEdit(text));
}

void SaveEditToTextFile(QWidget* parent, QLineEdit& pathField, const QPlainTextEdit& edit)
{
    const QString start = QFileInfo(pathField.text()).absolutePath();
    const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save Text File As"), start,
                                                      QStringLiteral("Text Files (*.txt);;All Files (*)"));
    if (path.isEmpty())
        return;
    pathField.setText(path);
    WriteTextFile(path.toStdString(), TextForModel(edit.toPlainText()));
}
