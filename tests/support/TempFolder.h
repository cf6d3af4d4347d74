// Temporary folders of the tests.
//
// Every test process works in a folder of its own that the test main makes under $TMPDIR
// (/tmp when unset): TMP, TEMP and TMPDIR then name its tmp/ subfolder, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR its config/, data/, cache/ and run/
// subfolders. Processes run side by side thus never share a
// settings file, a session folder or a fixed temporary name, and a run started by hand leaves
// the user's own folders alone. The folder goes when the process ends.
#pragma once

#include <string>
#include <string_view>

namespace pxtest {

// The folder new temporary folders go into: $TMPDIR, else /tmp; no trailing slash.
std::string TempRoot();

// A new empty folder "<prefix>-XXXXXX" under TempRoot(), removed with its contents when the
// object goes. Throws std::runtime_error when it cannot be made.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // A path inside the folder.
    std::string operator/(std::string_view name) const;

private:
    std::string m_path;
};

// Sets (a null value: unsets) an environment variable for a scope and puts back what it was.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

// The process's own folder (see above); made once, by the test main.
class ProcessFolder {
public:
    explicit ProcessFolder(std::string_view programName);
    ~ProcessFolder();
    ProcessFolder(const ProcessFolder&) = delete;
    ProcessFolder& operator=(const ProcessFolder&) = delete;

private:
    TempFolder m_folder;
};

}  // namespace pxtest
