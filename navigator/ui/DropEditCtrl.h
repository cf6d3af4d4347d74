// An edit field that takes files dragged from the desktop: a dropped file's path replaces its
// text, the name alone when the file lies in the current folder.
#pragma once

#include <QLineEdit>
#include <string>
#include <vector>

class CDropEditCtrl : public QLineEdit {
public:
    explicit CDropEditCtrl(QWidget* parent = nullptr);
    // The files of one drop, in order: the field ends with the last.
    void DropFiles(const std::vector<std::string>& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
