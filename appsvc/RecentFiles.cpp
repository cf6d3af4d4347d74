/*
 * Maintains a most-recent-first list of paths directly in the settings, with no copy in memory.
 * Each change reads the stored list, edits it and writes all slots back, so the slots are
 * renumbered without gaps. The configured size is looked up again on each use and limits both
 * reading and writing.
 */
#include "appsvc/RecentFiles.h"

#include <algorithm>
#include <cctype>

#include "appsvc/Options.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kRecentSection = "Recent File List";
constexpr int kMaxSize = 16;

// A setting of 40 counts as 16 and a negative one as 0, which switches the list off.
int ListSize() { return std::clamp(ProfileGetInt("General", "File MRU Size", 4), 0, kMaxSize); }

std::string Key(std::size_t i) { return "File" + std::to_string(i + 1); }

void Store(const std::vector<std::string>& list)
{
    // One write of the settings file for the whole list.
    CSettingsBatch batch(AppSettings());
    const std::size_t size = static_cast<std::size_t>(ListSize());
    // Runs over all 16 slots, not just the size in use, so that slots left from a longer list are
    // handled too. With size 4 and five paths, the fifth slot gets null and the oldest path drops
    // out.
    for (std::size_t i = 0; i < static_cast<std::size_t>(kMaxSize); ++i)
        ProfilePutString(kRecentSection, Key(i), i < list.size() && i < size ? list[i].c_str() : nullptr);
}

std::string LowerExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "v1.2/board" has no extension,
    // "v1.2/board.XML" gives "xml".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    // tolower needs a value in the unsigned char range, so bytes above 127 must not arrive as
    // negative chars.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

}  // namespace

bool AddToRecentFileList(const std::string& path)
{
    if (path.empty() || ListSize() == 0)
        return false;
    // The CAD imports read through temporary design files whose names carry these marks.
    for (const char* mark : {"$$ODB2BX$$", "$$PADS2BX$$", "$$OFFSPRING2BX$$", "$$GENCAD2BX$$"})
        if (path.find(mark) != std::string::npos)
            return false;
    const std::string ext = LowerExtension(path);
    if (ext == "cvg" || ext == "xml" || ext == "xmli")
        return false;
    std::vector<std::string> list = RecentFileList();
    // Erasing first keeps the path unique: adding C to A, B, C gives C, A, B.
    std::erase(list, path);
    list.insert(list.begin(), path);
    Store(list);
    return true;
}

std::vector<std::string> RecentFileList()
{
    std::vector<std::string> list;
    const int size = ListSize();
    // Empty slots are skipped, so File1 and File3 alone come back as two neighbouring entries.
    for (int i = 0; i < size; ++i)
        if (std::string path = ProfileGetString(kRecentSection, Key(static_cast<std::size_t>(i))); !path.empty())
            list.push_back(std::move(path));
    return list;
}

void RemoveFromRecentFileList(const std::string& path)
{
    std::vector<std::string> list = RecentFileList();
    std::erase(list, path);
    Store(list);
}
