#pragma once
// Registry access over the settings files. A key path is relative to the maker's key
// ("Quessel Software"): the empty path is the maker's key itself, whose subkeys are the
// profiles (one settings file each, "Pradelix 16.9" among them); "Profile\Section" is a
// section of that profile's file, and deeper keys are sections named with the whole
// path below the profile ("Profile\Section\Sub" is section "Section\Sub"). Values are the
// section's entries. A leading "Software\Quessel Software\" is accepted and dropped.
// The running program's own profile goes through the process-wide settings object, so
// reads see its changes; other profiles are read from their files.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/CoreBase.h"
#include "core/TList.h"

class TRELIS_API CStdReg : public CoreBase {
public:
    // The flag chooses the current user's settings, the only ones kept here.
    explicit CStdReg(std::string_view keyPath = {}, bool currentUser = true);
    CStdReg(const CStdReg& other);
    CStdReg& operator=(const CStdReg& other);
    ~CStdReg() override;
    const char* GetClassName() const override;
    std::size_t SizeOf() const override;

    // The key path as normalised (components joined with '\').
    const std::string& GetKeyPath() const;
    // True when the key exists: the maker's key always, a profile when its file exists,
    // a section when the file holds it (or holds a section below it).
    bool Exists() const;

    // Names of the subkeys, in file order (profiles sorted by name).
    int GetKeyList(TList<std::string>& names) const;
    std::vector<std::string> GetKeyList() const;
    // Names of the values of the key (the maker's key and a profile have none).
    std::vector<std::string> GetValueList() const;

    // Text of a value; empty (or the default) when it is missing.
    std::string GetString(std::string_view valueName, std::string_view defaultValue = {}) const;
    int GetInt(std::string_view valueName, int defaultValue) const;
    bool HasValue(std::string_view valueName) const;
    // Writes go to the profile's file; refused (false) on the maker's key and a profile key.
    bool PutString(std::string_view valueName, std::string_view value);
    bool PutInt(std::string_view valueName, int value);
    bool DeleteValue(std::string_view valueName);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Walks the key tree from the maker's key down and up, keeping the current key path.
class TRELIS_API CRegWalker : public CoreBase {
public:
    explicit CRegWalker(bool currentUser = true);
    CRegWalker(const CRegWalker&) = default;
    CRegWalker& operator=(const CRegWalker&) = default;
    ~CRegWalker() override;
    const char* GetClassName() const override;
    std::size_t SizeOf() const override;

    // The current path text ('\' between components; empty at the maker's key).
    const std::string& GetPath() const { return m_path; }
    void SetPath(std::string_view path);
    // Goes down into a subkey; a name that is empty or holds '\' or '/' is refused.
    bool Enter(std::string_view subkey);
    // Goes up one level; false at the maker's key.
    bool Leave();
    // Access to the current key.
    CStdReg Open() const { return CStdReg(m_path, m_currentUser); }
    int GetKeyList(TList<std::string>& names) const { return Open().GetKeyList(names); }
    std::string GetString(std::string_view valueName, std::string_view defaultValue = {}) const
    {
        return Open().GetString(valueName, defaultValue);
    }

private:
    bool m_currentUser;
    std::string m_path;
};

// Normalises a key path: '/' and '\' both separate, empty components and a leading
// "Software\Quessel Software" are dropped.
TRELIS_API std::string NormalizeRegPath(std::string_view path);
