#pragma once
// The file dialog asked for a folder: "Accept Folder" gives the folder shown, a chosen file the
// folder it is in.
#include <optional>
#include <string>

// The chosen folder; nothing when the dialog was cancelled or gave neither.
std::optional<std::string> ChooseFolder(const std::string& title, const std::string& start);
