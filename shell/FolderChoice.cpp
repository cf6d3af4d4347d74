/*
 * Runs the file dialog in its folder mode and reduces the reply to one folder, an accepted folder
 * going before chosen files.
 */
#include "shell/FolderChoice.h"

#include <filesystem>

#include "platform/UiPort.h"

std::optional<std::string> ChooseFolder(const std::string& title, const std::string& start)
{
    FileDialogRequest request;
    request.title = title;
    request.folder = start;
    request.acceptFolder = true;
    const FileDialogReply reply = UiPort().FileDialogEx(request);
    if (!reply.ok)
        return std::nullopt;
    if (!reply.acceptedFolder.empty())
        return reply.acceptedFolder;
    // Only the first file counts: "/jobs/a/top.gbr" gives "/jobs/a".
    if (!reply.files.empty())
        return std::filesystem::path(reply.files.front()).parent_path().string();
    return std::nullopt;
}
