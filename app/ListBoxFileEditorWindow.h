// The window of an editable list of file paths: the list, an edit line with its browse button, and
// New, Delete, Up and Down buttons.
#pragma once

#include <QWidget>

#include "appsvc/ListBoxFileEditor.h"

class QLineEdit;
class QListWidget;
class QToolButton;

class CListBoxFileEditorWindow final : public QWidget {
public:
    explicit CListBoxFileEditorWindow(CListBoxFileEditor& editor, QWidget* parent = nullptr);
    QListWidget& List() { return *m_list; }
    QLineEdit& Edit() { return *m_edit; }
    // The buttons' work, also for tests.
    void Browse();
    void Enter();
    void NewEntry();
    void DeleteCurrent();
    void Move(int step);

private:
    void Refill(int current);

    CListBoxFileEditor& m_editor;
    QListWidget* m_list = nullptr;
    QLineEdit* m_edit = nullptr;
};
