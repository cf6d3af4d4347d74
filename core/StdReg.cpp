/*
 * Presents settings files as a registry-like tree. The constructor normalises a key path and
 * splits it into a profile, which picks the file, and a section within it; value reads and writes
 * then go through Impl::File() to that file's settings object. A null file or an empty section
 * means the key can hold no values, so reads fall back to the default and writes return false. The
 * walker keeps just a path and a flag, and builds a fresh key object for each access.
 */
#include "core/StdReg.h"

#include <algorithm>

#include "platform/Settings.h"

namespace {

bool SameNameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Repeated, leading and trailing separators yield no empty parts: "\P//A\" gives "P" and "A".
std::vector<std::string> SplitPath(std::string_view path)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!cur.empty())
                parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(std::move(cur));
    return parts;
}

void AddUnique(std::vector<std::string>& names, const std::string& n)
{
    for (const std::string& x : names)
        if (SameNameNoCase(x, n))
            return;
    names.push_back(n);
}

}  // namespace

std::string NormalizeRegPath(std::string_view path)
{
    std::vector<std::string> parts = SplitPath(path);
    std::size_t first = 0;
    // Both parts must match, so a profile itself called "Software" keeps its name unless the
    // maker's key follows; the two alone give the empty path.
    if (parts.size() >= 2 && SameNameNoCase(parts[0], "Software") && SameNameNoCase(parts[1], kSettingsMakerKey))
        first = 2;
    std::string out;
    for (std::size_t i = first; i < parts.size(); ++i) {
        if (!out.empty())
            out += '\\';
        out += parts[i];
    }
    return out;
}

struct CStdReg::Impl {
    bool currentUser = true;
    std::string path;  // normalised key path
    std::string profile;  // first component, empty at the maker's key
    std::string section;  // the rest, empty at a profile key
    // A profile other than the running one, read from its own file.
    mutable std::shared_ptr<CSettingsFile> other;
    bool valid = true;  // false when the profile name is not a bare file name

    // Picks the settings object: null at the maker's key or for a refused profile name, the
    // process-wide object for the running profile, otherwise a file object made on first use and
    // kept. The pointer is borrowed, so callers must not delete it.
    CSettingsFile* File() const
    {
        if (profile.empty() || !valid)
            return nullptr;
        if (SameNameNoCase(profile, SettingsProfile()))
            return &AppSettings();
        if (!other) {
            std::string p = SettingsProfilePath(profile);
            if (p.empty())
                return nullptr;
            other = std::make_shared<CSettingsFile>(p);
        }
        return other.get();
    }
};

CStdReg::CStdReg(std::string_view keyPath, bool currentUser) : m(std::make_unique<Impl>())
{
    m->currentUser = currentUser;
    m->path = NormalizeRegPath(keyPath);
    auto cut = m->path.find('\\');
    // With no separator, cut is npos and substr takes the whole path: "P" gives profile "P" and no
    // section, while "P\A\B" gives "P" and "A\B".
    m->profile = m->path.substr(0, cut);
    m->section = cut == std::string::npos ? std::string() : m->path.substr(cut + 1);
    if (!m->profile.empty() && SettingsProfilePath(m->profile).empty())
        m->valid = false;
}

// Copies every Impl field, so a file object already made is shared by both keys through its
// shared_ptr; if there is none yet, each key makes its own.
CStdReg::CStdReg(const CStdReg& other) : CoreBase(other), m(std::make_unique<Impl>(*other.m)) {}

CStdReg& CStdReg::operator=(const CStdReg& other)
{
    if (this != &other)
        m = std::make_unique<Impl>(*other.m);
    return *this;
}

CStdReg::~CStdReg() = default;

const char* CStdReg::GetClassName() const { return "CStdReg"; }

std::size_t CStdReg::SizeOf() const { return sizeof(CStdReg); }

const std::string& CStdReg::GetKeyPath() const { return m->path; }

bool CStdReg::Exists() const
{
    if (m->profile.empty())
        return true;
    if (!m->valid)
        return false;
    // File() can return an object for a profile that has not been listed, so the list of profiles
    // decides here.
    if (m->section.empty()) {
        for (const std::string& p : ListSettingsProfiles())
            if (SameNameNoCase(p, m->profile))
                return true;
        return false;
    }
    CSettingsFile* f = m->File();
    if (!f)
        return false;
    if (f->HasSection(m->section))
        return true;
    // Section "A\B" makes key "A" exist; the trailing separator keeps "AB" from counting as a
    // child.
    std::string prefix = m->section + "\\";
    for (const std::string& s : f->SectionNames())
        if (s.size() > prefix.size() && SameNameNoCase(std::string_view(s).substr(0, prefix.size()), prefix))
            return true;
    return false;
}

std::vector<std::string> CStdReg::GetKeyList() const
{
    std::vector<std::string> names;
    if (m->profile.empty())
        return ListSettingsProfiles();
    CSettingsFile* f = m->File();
    if (!f)
        return names;
    std::string prefix = m->section.empty() ? std::string() : m->section + "\\";
    for (const std::string& s : f->SectionNames()) {
        if (s.size() <= prefix.size() || !SameNameNoCase(std::string_view(s).substr(0, prefix.size()), prefix))
            continue;
        // For prefix "A\", sections "A\B" and "A\B\C" both give child "B", which AddUnique lists
        // once under its first spelling.
        std::string rest = s.substr(prefix.size());
        auto cut = rest.find('\\');
        std::string child = rest.substr(0, cut);
        if (!child.empty())
            AddUnique(names, child);
    }
    return names;
}

int CStdReg::GetKeyList(TList<std::string>& names) const
{
    // The list is not emptied first; the result counts just the names added by this call.
    std::vector<std::string> v = GetKeyList();
    for (const std::string& n : v)
        names.AddTail(n);
    return static_cast<int>(v.size());
}

std::vector<std::string> CStdReg::GetValueList() const
{
    CSettingsFile* f = m->File();
    if (!f || m->section.empty())
        return {};
    return f->EntryNames(m->section);
}

std::string CStdReg::GetString(std::string_view valueName, std::string_view defaultValue) const
{
    CSettingsFile* f = m->File();
    if (!f || m->section.empty())
        return std::string(defaultValue);
    return f->GetString(m->section, valueName, defaultValue);
}

int CStdReg::GetInt(std::string_view valueName, int defaultValue) const
{
    CSettingsFile* f = m->File();
    if (!f || m->section.empty())
        return defaultValue;
    return f->GetInt(m->section, valueName, defaultValue);
}

bool CStdReg::HasValue(std::string_view valueName) const
{
    CSettingsFile* f = m->File();
    return f && !m->section.empty() && f->HasEntry(m->section, valueName);
}

bool CStdReg::PutString(std::string_view valueName, std::string_view value)
{
    CSettingsFile* f = m->File();
    // File() already rules out the maker's key; the empty section rules out a profile key.
    if (!f || m->section.empty() || valueName.empty())
        return false;
    return f->PutString(m->section, valueName, value);
}

bool CStdReg::PutInt(std::string_view valueName, int value)
{
    CSettingsFile* f = m->File();
    if (!f || m->section.empty() || valueName.empty())
        return false;
    return f->PutInt(m->section, valueName, value);
}

bool CStdReg::DeleteValue(std::string_view valueName)
{
    CSettingsFile* f = m->File();
    if (!f || m->section.empty())
        return false;
    return f->DeleteEntry(m->section, valueName);
}

CRegWalker::CRegWalker(bool currentUser) : m_currentUser(currentUser) {}

CRegWalker::~CRegWalker() = default;

const char* CRegWalker::GetClassName() const { return "CRegWalker"; }

std::size_t CRegWalker::SizeOf() const { return sizeof(CRegWalker); }

void CRegWalker::SetPath(std::string_view path) { m_path = NormalizeRegPath(path); }

bool CRegWalker::Enter(std::string_view subkey)
{
    // Taking one component per call lets Leave() undo exactly one Enter(). Whether the subkey
    // exists is not checked.
    if (subkey.empty() || subkey.find_first_of("\\/") != std::string_view::npos)
        return false;
    if (!m_path.empty())
        m_path += '\\';
    m_path += subkey;
    return true;
}

bool CRegWalker::Leave()
{
    if (m_path.empty())
        return false;
    auto cut = m_path.rfind('\\');
    // From "P\A" this leaves "P"; from "P", with no separator, it erases from 0 and reaches the
    // maker's key.
    m_path.erase(cut == std::string::npos ? 0 : cut);
    return true;
}
