#pragma once
// Folders of the program and path helpers.
//
// Application folder: the install's share/pradelix (in the build tree the resources folder);
// application-data folder: $XDG_DATA_HOME/pradelix; site folder: VARNO_SITE; temporary folder:
// the first writable folder of TMP, TEMP, TMPDIR, BXPATH as the user gave it (never a folder of
// the installation), XDG_RUNTIME_DIR and the cache folder ($XDG_CACHE_HOME, default ~/.cache),
// else /tmp. Never the current folder: that is the user's job folder.
// Fixed temporary names ("_bxrep_.tmp" and its kind) live in a per-user session folder made
// with mode 0700 under the temporary folder. Paths are never lower-cased.

#include "core/TrelisApi.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The folder of the files the program ships.
TRELIS_API std::string ApplicationFolder();
TRELIS_API void SetApplicationFolder(std::string folder);  // empty: back to the default
// The folder of the running executable ("" when unknown).
TRELIS_API std::string ExecutableFolder();

// The per-user data folder ($XDG_DATA_HOME/pradelix, default ~/.local/share/pradelix).
TRELIS_API std::string ApplicationDataFolder();
TRELIS_API void SetApplicationDataFolder(std::string folder);  // empty: back to the default

// The value of VARNO_SITE ("" when not set).
TRELIS_API std::string SiteVariable();

// Sets BXPATH to the application folder for the program and the processes it starts. That
// value is not a temporary folder; a BXPATH the program was started with still is one.
TRELIS_API void ExportApplicationFolder(const std::string& folder);

// The temporary folder (see above); never ends with a slash unless it is "/".
TRELIS_API std::string TempFolder();
// The per-user session folder under the temporary folder, made with mode 0700 and checked to
// be ours (not a link, owned by us, no access for others). "" when it cannot be had.
TRELIS_API std::string SessionFolder();
// A fixed temporary name inside the session folder ("" when the name is not a bare name or
// the folder cannot be had).
TRELIS_API std::string SessionTempPath(std::string_view bareName);

// Creates a new file that must not exist (O_EXCL, mode 0600); returns the descriptor or -1.
TRELIS_API int CreateExclusive(const std::string& path);
// Creates a new uniquely named file "<prefix>XXXXXX<suffix>" in a folder; the descriptor
// goes to *fd (or the file is closed when fd is null). "" on failure.
TRELIS_API std::string MakeTempFile(const std::string& folder, std::string_view prefix, std::string_view suffix,
                                    int* fd = nullptr);
// Creates a new uniquely named folder "<prefix>XXXXXX" (mode 0700). "" on failure.
TRELIS_API std::string MakeTempFolder(const std::string& folder, std::string_view prefix);

// A stored Windows path as a path on disk: backslashes become slashes.
TRELIS_API std::string ToDiskPath(std::string_view storedPath);
// Joins a folder and a name with one slash.
TRELIS_API std::string JoinPath(std::string_view folder, std::string_view name);
// The folder part ("" when none) and the last component of a path (either slash counts).
TRELIS_API std::string FolderOf(std::string_view path);
TRELIS_API std::string NameOf(std::string_view path);

// The path of a file in a folder: the exact name when it exists, else the one entry whose
// name matches without regard to case (the first in name order when several do). Nothing
// when none matches.
TRELIS_API std::optional<std::string> FindFileNoCase(std::string_view folder, std::string_view name);
// The same, component by component, for a relative path under a folder.
TRELIS_API std::optional<std::string> FindPathNoCase(std::string_view folder, std::string_view relativePath);

// Reduces a name taken from outside (a design, an archive, a macro) to a safe bare name: the
// last component after any '/' or '\\', a drive prefix removed, control characters removed.
// "" when nothing usable remains ("", ".", "..").
TRELIS_API std::string SafeBareName(std::string_view name);
// True when the name is already a safe bare name.
TRELIS_API bool IsSafeBareName(std::string_view name);

TRELIS_API bool FileExists(const std::string& path);  // a regular file
TRELIS_API bool FolderExists(const std::string& path);  // a folder
TRELIS_API std::string CurrentFolder();  // "" on failure
TRELIS_API bool SetCurrentFolder(const std::string& path);
// The regular files of a folder, names only, sorted.
TRELIS_API std::vector<std::string> ListFiles(const std::string& folder);
// Creates a folder and its parents (mode 0755 for new ones).
TRELIS_API bool MakeFolders(const std::string& folder);
