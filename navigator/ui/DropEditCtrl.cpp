/*
 * Lets a line edit take local files from a drag: enter and move accept the proposed action once at
 * least one local file is present, and the drop puts the paths into the field. Drags without a
 * local file go on to QLineEdit, so dropping plain text keeps its usual behaviour.
 */
#include "navigator/ui/DropEditCtrl.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <system_error>

namespace {

bool IsCurrentFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    if (ec)
        return false;
    // A bare file name has an empty parent path, compared here as "."; a folder that does not
    // exist sets ec and counts as not current.
    const bool same = std::filesystem::equivalent(folder.empty() ? "." : folder, current, ec);
    return !ec && same;
}

std::vector<std::string> LocalFiles(const QMimeData* data)
{
    std::vector<std::string> out;
    if (!data)
        return out;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            out.push_back(url.toLocalFile().toStdString());
    return out;
}

}  // namespace

CDropEditCtrl::CDropEditCtrl(QWidget* parent) : QLineEdit(parent) { setAcceptDrops(true); }

void CDropEditCtrl::DropFiles(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        const std::filesystem::path file(path);
        const bool here = IsCurrentFolder(file.parent_path());
        // With /work as the current folder, /work/a.txt becomes a.txt, while /other/a.txt stays
        // whole.
        setText(QString::fromStdString(here ? file.filename().string() : path));
        selectAll();
    }
}

void CDropEditCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        QLineEdit::dragEnterEvent(event);
}

void CDropEditCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    if (!LocalFiles(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        QLineEdit::dragMoveEvent(event);
}

void CDropEditCtrl::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = LocalFiles(event->mimeData());
    if (files.empty()) {
        QLineEdit::dropEvent(event);
        return;
    }
    DropFiles(files);
    event->acceptProposedAction();
}
