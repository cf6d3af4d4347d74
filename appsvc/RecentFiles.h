// The recent-file list of the File menu: the designs and files opened or saved last, most recent
// first, kept in the settings ("Recent File List", "File1" ...). Its length is the setting
// "General" / "File MRU Size" (default 4, at most 16).
#pragma once

#include <string>
#include <vector>

// Puts the path first (a path already listed moves up; compared as written). Temporary files of
// the CAD imports and XML or CVG files are never listed. False when the path was left out.
bool AddToRecentFileList(const std::string& path);
// The list as stored, most recent first.
std::vector<std::string> RecentFileList();
// Takes a path off the list (a file that can no longer be opened).
void RemoveFromRecentFileList(const std::string& path);
