#pragma once
// Program settings in an INI file in place of the registry profile.
//
// The profile "Pradelix 16.9" of the maker's key "Quessel Software" is the file
//   $XDG_CONFIG_HOME/Quessel Software/Pradelix 16.9.ini   (default ~/.config/...)
// or the file named by the environment variable PRADELIX_SETTINGS. One INI section per
// registry subkey, one entry per value. Section and entry names compare without case,
// as registry names do, and keep the case they were first written with.
//
// Values are text. Integers are written as signed decimal; a text that is not an integer
// reads as the default. A value that would not survive a plain INI line (leading or
// trailing blanks, a leading quote, control characters) is written in double quotes with
// backslash escapes and read back by the inverse.
//
// Every change is written at once through a temporary file in the same folder that is
// renamed over the file, unless a batch is open (CSettingsBatch), which writes once at its
// end; a symbolic link at the path stays and its target gets the content. Lines that cannot
// be read are skipped and written back as they were, after the last good section header
// before them. Anything at the path but a regular file is refused. All members are thread-safe.

#include "core/TrelisApi.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kSettingsMakerKey = "Quessel Software";
inline constexpr const char* kSettingsProfileName = "Pradelix 16.9";
inline constexpr const char* kSettingsPathVariable = "PRADELIX_SETTINGS";
// Longest line the reader takes; the writer refuses a setting whose line would be longer.
inline constexpr std::size_t kSettingsMaxLine = std::size_t(1) << 20;

// One settings file. Loaded on first use; kept in memory; written on every change.
class TRELIS_API CSettingsFile {
public:
    CSettingsFile();
    explicit CSettingsFile(std::string path);
    ~CSettingsFile();
    CSettingsFile(const CSettingsFile&) = delete;
    CSettingsFile& operator=(const CSettingsFile&) = delete;

    // The file's path; changing it drops what was loaded (the new file loads on next use).
    std::string Path() const;
    void SetPath(std::string path);

    // Integer entry; the default when missing, empty or not an integer.
    int GetInt(std::string_view section, std::string_view entry, int defaultValue) const;
    bool PutInt(std::string_view section, std::string_view entry, int value);

    // Text entry; the default when missing.
    std::string GetString(std::string_view section, std::string_view entry, std::string_view defaultValue = {}) const;
    // The stored text, or nothing when the entry is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view entry) const;
    bool PutString(std::string_view section, std::string_view entry, std::string_view value);

    bool HasSection(std::string_view section) const;
    bool HasEntry(std::string_view section, std::string_view entry) const;
    bool DeleteEntry(std::string_view section, std::string_view entry);
    bool DeleteSection(std::string_view section);

    // Names in file order.
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> EntryNames(std::string_view section) const;

    // Re-read the file from disk (drops unsaved changes of an open batch).
    void Reload();
    // Forget what was loaded; the file is read again on next use.
    void Unload();
    // Write the file now. False when it could not be written; LastError() tells why.
    bool Flush();
    std::string LastError() const;

    // Deferred writing: changes made while a batch is open are written when the last batch ends.
    void BeginBatch();
    bool EndBatch();

    // Lines that could not be read at the last load (skipped).
    int SkippedLines() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Opens a batch on a settings file for the scope.
class TRELIS_API CSettingsBatch {
public:
    explicit CSettingsBatch(CSettingsFile& file);
    ~CSettingsBatch();
    CSettingsBatch(const CSettingsBatch&) = delete;
    CSettingsBatch& operator=(const CSettingsBatch&) = delete;

private:
    CSettingsFile& m_file;
};

// The folder holding the maker's profiles: $XDG_CONFIG_HOME/Quessel Software, or the folder
// of PRADELIX_SETTINGS when that is set, or the folder of the path set for the process.
TRELIS_API std::string SettingsFolder();
// Default path of the program's profile (PRADELIX_SETTINGS when set).
TRELIS_API std::string DefaultSettingsPath();
// Profile names (file names without ".ini") in the settings folder, sorted.
TRELIS_API std::vector<std::string> ListSettingsProfiles();
// Path of a named profile in the settings folder; empty when the name is not a bare file name.
TRELIS_API std::string SettingsProfilePath(std::string_view profileName);

// The process-wide settings of the running program.
TRELIS_API CSettingsFile& AppSettings();
// Use another file for the process (tests); an empty path returns to the default.
TRELIS_API void SetSettingsPath(std::string path);
TRELIS_API std::string SettingsPath();
// Switch to another profile in the same folder (importing another version's settings);
// false when the name is not a bare file name.
TRELIS_API bool SetSettingsProfile(std::string_view profileName);
TRELIS_API std::string SettingsProfile();

// Value quoting used for INI values and entry names; Unquote inverts Quote and returns
// plain text unchanged.
TRELIS_API std::string QuoteSettingsText(std::string_view text);
TRELIS_API std::string UnquoteSettingsText(std::string_view text);
