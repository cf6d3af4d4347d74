#include "platform/Settings.h"

#include "core/AsciiText.h"
#include "core/Session.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lines longer than this are not settings; a file larger than this is refused.
constexpr size_t kMaxLineLength = 1 << 20;
constexpr size_t kMaxFileSize = 64u << 20;

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool NeedsQuotes(std::string_view s, bool isName)
{
    if (s.empty())
        return isName;
    if (s.front() == ' ' || s.front() == '\t' || s.back() == ' ' || s.back() == '\t')
        return true;
    if (s.front() == '"')
        return true;
    if (isName && (s.front() == '[' || s.front() == ';' || s.front() == '#'))
        return true;
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return true;
        if (isName && c == '=')
            return true;
    }
    return false;
}

std::string WriteText(std::string_view s, bool isName)
{
    return NeedsQuotes(s, isName) ? QuoteSettingsText(s) : std::string(s);
}

// Reads a quoted text starting at s[0] == '"'; returns the length consumed or 0 when unterminated.
size_t ReadQuoted(std::string_view s, std::string& out)
{
    out.clear();
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"')
            return i + 1;
        if (c != '\\' || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        char e = s[++i];
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'x': {
            unsigned v = 0;
            int digits = 0;
            while (digits < 2 && i + 1 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1]))) {
                char h = s[++i];
                v = v * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : LowerAscii(h) - 'a' + 10);
                ++digits;
            }
            if (digits == 0)
                out += "\\x";
            else
                out += static_cast<char>(v);
            break;
        }
        default:
            out += '\\';
            out += e;
            break;
        }
    }
    return 0;
}

std::optional<int> ParseInt(std::string_view text)
{
    text = Trim(text);
    if (text.empty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    unsigned long long v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (ec != std::errc() || p != text.data() + text.size())
        return std::nullopt;
    if (negative) {
        if (v > 2147483648ull)
            return std::nullopt;
        return static_cast<int>(-static_cast<long long>(v));
    }
    // A stored double word above INT_MAX reads back as the same 32 bits.
    if (v > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<int>(static_cast<uint32_t>(v));
}

std::string HomeFolder()
{
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

std::string FolderOfPath(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::string parent = FolderOfPath(folder);
    if (parent != folder && !MakeFolders(parent))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool IsBareName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

}  // namespace

std::string QuoteSettingsText(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u == 0x7f) {
                out += "\\x";
                out += hex[u >> 4];
                out += hex[u & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string UnquoteSettingsText(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '"') {
        std::string out;
        size_t used = ReadQuoted(text, out);
        if (used == text.size())
            return out;
    }
    return std::string(text);
}

struct CSettingsFile::Impl {
    struct Entry {
        std::string name;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    mutable std::mutex mutex;
    std::string path;
    mutable bool loaded = false;
    mutable bool loadFailed = false;  // the file exists but could not be read: never overwrite it
    mutable std::vector<Section> sections;
    mutable int skipped = 0;
    mutable std::string error;
    int batchDepth = 0;
    bool dirty = false;

    void EnsureLoaded() const
    {
        if (!loaded)
            Load();
    }

    void Load() const
    {
        sections.clear();
        skipped = 0;
        loaded = true;
        loadFailed = false;
        if (path.empty())
            return;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT) {
                loadFailed = true;
                error = "Can't read \"" + path + "\": " + std::strerror(errno);
            }
            return;
        }
        std::string data;
        struct stat st {};
        bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= kMaxFileSize;
        if (!ok) {
            error = "Can't read \"" + path + "\": not a settings file";
            loadFailed = true;
        }
        char buf[65536];
        while (ok) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                error = "Can't read \"" + path + "\": " + std::strerror(errno);
                loadFailed = true;
                ok = false;
                break;
            }
            if (n == 0)
                break;
            data.append(buf, static_cast<size_t>(n));
            if (data.size() > kMaxFileSize) {
                error = "Can't read \"" + path + "\": file too large";
                loadFailed = true;
                ok = false;
            }
        }
        ::close(fd);
        if (!ok) {
            data.clear();
            return;
        }
        Parse(data);
    }

    void Parse(std::string_view data) const
    {
        Section* current = nullptr;
        size_t pos = 0;
        if (data.size() >= 3 && data.substr(0, 3) == "\xEF\xBB\xBF")
            pos = 3;  // UTF-8 mark
        while (pos < data.size()) {
            size_t end = data.find_first_of("\r\n", pos);
            if (end == std::string_view::npos)
                end = data.size();
            std::string_view raw = data.substr(pos, end - pos);
            pos = end;
            if (pos < data.size()) {
                pos += (data[pos] == '\r' && pos + 1 < data.size() && data[pos + 1] == '\n') ? 2 : 1;
            }
            ParseLine(raw, current);
        }
    }

    void ParseLine(std::string_view raw, Section*& current) const
    {
        if (raw.size() > kMaxLineLength) {
            ++skipped;
            return;
        }
        std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            return;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3) {
                ++skipped;
                current = nullptr;  // entries of a broken header must not land in the previous section
                return;
            }
            std::string name = UnquoteSettingsText(Trim(line.substr(1, line.size() - 2)));
            current = &FindOrAddSection(name);
            return;
        }
        if (!current) {
            ++skipped;
            return;
        }
        std::string name;
        std::string_view rest;
        if (line.front() == '"') {
            size_t used = ReadQuoted(line, name);
            if (used == 0) {
                ++skipped;
                return;
            }
            rest = Trim(line.substr(used));
            if (rest.empty() || rest.front() != '=') {
                ++skipped;
                return;
            }
            rest.remove_prefix(1);
        } else {
            size_t eq = line.find('=');
            if (eq == std::string_view::npos || eq == 0) {
                ++skipped;
                return;
            }
            name = std::string(Trim(line.substr(0, eq)));
            rest = line.substr(eq + 1);
        }
        if (name.empty()) {
            ++skipped;
            return;
        }
        std::string value = UnquoteSettingsText(Trim(rest));
        SetValue(*current, name, std::move(value));
    }

    Section* FindSection(std::string_view name) const
    {
        for (auto& s : sections)
            if (SameNoCase(s.name, name))
                return &s;
        return nullptr;
    }

    Section& FindOrAddSection(std::string_view name) const
    {
        if (Section* s = FindSection(name))
            return *s;
        sections.push_back(Section{std::string(name), {}});
        return sections.back();
    }

    static Entry* FindEntry(Section& s, std::string_view name)
    {
        for (auto& e : s.entries)
            if (SameNoCase(e.name, name))
                return &e;
        return nullptr;
    }

    static void SetValue(Section& s, std::string_view name, std::string value)
    {
        if (Entry* e = FindEntry(s, name))
            e->value = std::move(value);
        else
            s.entries.push_back(Entry{std::string(name), std::move(value)});
    }

    std::string Serialise() const
    {
        std::string out;
        bool first = true;
        for (const auto& s : sections) {
            if (!first)
                out += "\r\n";
            first = false;
            out += '[';
            out += (s.name.find(']') != std::string::npos || NeedsQuotes(s.name, false)) ? QuoteSettingsText(s.name)
                                                                                         : s.name;
            out += "]\r\n";
            for (const auto& e : s.entries) {
                out += WriteText(e.name, true);
                out += '=';
                out += WriteText(e.value, false);
                out += "\r\n";
            }
        }
        return out;
    }

    bool WriteNow()
    {
        if (path.empty()) {
            error = "No settings file";
            return false;
        }
        if (loadFailed) {
            // What is on disk was not read; writing would lose it.
            return false;
        }
        if (!MakeFolders(FolderOfPath(path))) {
            error = "Can't create the folder of \"" + path + "\": " + std::strerror(errno);
            return false;
        }
        std::string why;
        if (!WriteFileAtomically(path, Serialise(), &why)) {
            error = why;
            return false;
        }
        dirty = false;
        return true;
    }

    bool Changed()
    {
        dirty = true;
        if (batchDepth > 0)
            return true;
        return WriteNow();
    }
};

CSettingsFile::CSettingsFile() : m(std::make_unique<Impl>()) {}

CSettingsFile::CSettingsFile(std::string path) : m(std::make_unique<Impl>()) { m->path = std::move(path); }

CSettingsFile::~CSettingsFile() = default;

std::string CSettingsFile::Path() const
{
    std::lock_guard lock(m->mutex);
    return m->path;
}

void CSettingsFile::SetPath(std::string path)
{
    std::lock_guard lock(m->mutex);
    m->path = std::move(path);
    m->loaded = false;
    m->loadFailed = false;
    m->sections.clear();
    m->dirty = false;
}

int CSettingsFile::GetInt(std::string_view section, std::string_view entry, int defaultValue) const
{
    auto text = Find(section, entry);
    if (!text)
        return defaultValue;
    return ParseInt(*text).value_or(defaultValue);
}

bool CSettingsFile::PutInt(std::string_view section, std::string_view entry, int value)
{
    char buf[16];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    return PutString(section, entry, std::string_view(buf, static_cast<size_t>(p - buf)));
}

std::string CSettingsFile::GetString(std::string_view section, std::string_view entry,
                                     std::string_view defaultValue) const
{
    auto text = Find(section, entry);
    return text ? *text : std::string(defaultValue);
}

std::optional<std::string> CSettingsFile::Find(std::string_view section, std::string_view entry) const
{
    std::lock_guard lock(m->mutex);
    m->EnsureLoaded();
    Impl::Section* s = m->FindSection(section);
    if (!s)
        return std::nullopt;
    Impl::Entry* e = Impl::FindEntry(*s, entry);
    if (!e)
        return std::nullopt;
    return e->value;
}

bool CSettingsFile::PutString(std::string_view section, std::string_view entry, std::string_view value)
{
    if (section.empty() || entry.empty())
        return false;
    std::lock_guard lock(m->mutex);
    m->EnsureLoaded();
    Impl::Section& s = m->FindOrAddSection(section);
    if (Impl::Entry* e = Impl::FindEntry(s, entry); e && e->value == value)
        return !m->loadFailed;
    Impl::SetValue(s, entry, std::string(value));
    return m->Changed();
}

bool CSettingsFile::HasSection(std::string_view section) const
{
    std::lock_guard lock(m->mutex);
    m->EnsureLoaded();
    return m->FindSection(section) != nullptr;
}

bool CSettingsFile::HasEntry(std::string_view section, std::string_view entry) const
{
    return Find(section, entry).has_value();
}

bool CSettingsFile::DeleteEntry(std::string_view section, std::string_view entry)
{
    std::lock_guard lock(m->mutex);
    m->EnsureLoaded();
    Impl::Section* s = m->FindSection(section);
    if (!s)
        return false;
    auto it = std::find_if(s->entries.begin(), s->entries.end(),
                           [&](const Impl::Entry& e) { return SameNoCase(e.name, entry); });
    if (it == s->entries.end())
        return false;
    s->entries.erase(it);
    return m->Changed();
}

bool CSettingsFile::DeleteSection(std::string_view section)
{
    std::lock_guard lock(m->mutex);
    m->EnsureLoaded();
    auto it = std::find_if(m->sections.begin(), m->sections.end(),
                           [&](const Impl::Section& s) { return SameNoCase(s.name, section); });
    if (it == m->sections.end())
        return false;
    m->sections.erase(it);
    return m->Changed();
}

std::vector<std::string> CSettingsFile::SectionNames() const
{
    std::lock_guard lock(m->mutex);
    m->EnsureLoaded();
    std::vector<std::string> out;
    for (const auto& s : m->sections)
        out.push_back(s.name);
    return out;
}

std::vector<std::string> CSettingsFile::EntryNames(std::string_view section) const
{
    std::lock_guard lock(m->mutex);
    m->EnsureLoaded();
    std::vector<std::string> out;
    if (Impl::Section* s = m->FindSection(section))
        for (const auto& e : s->entries)
            out.push_back(e.name);
    return out;
}

void CSettingsFile::Reload()
{
    std::lock_guard lock(m->mutex);
    m->Load();
    m->dirty = false;
}

void CSettingsFile::Unload()
{
    std::lock_guard lock(m->mutex);
    m->loaded = false;
    m->loadFailed = false;
    m->sections.clear();
    m->dirty = false;
    m->batchDepth = 0;
}

bool CSettingsFile::Flush()
{
    std::lock_guard lock(m->mutex);
    m->EnsureLoaded();
    return m->WriteNow();
}

std::string CSettingsFile::LastError() const
{
    std::lock_guard lock(m->mutex);
    return m->error;
}

void CSettingsFile::BeginBatch()
{
    std::lock_guard lock(m->mutex);
    ++m->batchDepth;
}

bool CSettingsFile::EndBatch()
{
    std::lock_guard lock(m->mutex);
    if (m->batchDepth > 0)
        --m->batchDepth;
    if (m->batchDepth == 0 && m->dirty)
        return m->WriteNow();
    return true;
}

int CSettingsFile::SkippedLines() const
{
    std::lock_guard lock(m->mutex);
    m->EnsureLoaded();
    return m->skipped;
}

CSettingsBatch::CSettingsBatch(CSettingsFile& file) : m_file(file) { m_file.BeginBatch(); }

CSettingsBatch::~CSettingsBatch() { m_file.EndBatch(); }

namespace {

std::mutex g_pathMutex;
std::string g_pathOverride;  // set for the process (tests, profile switch); empty: default

CSettingsFile& SettingsObject()
{
    static CSettingsFile* file = [] {
        auto* f = new CSettingsFile;  // used from exit paths: never destroyed
        // What was read is read again after a reset; the file named for the process stays.
        RegisterSessionReset(SessionTier::Platform, "platform.settings", [f] { f->Unload(); });
        return f;
    }();
    return *file;
}

}  // namespace

std::string DefaultSettingsPath()
{
    if (const char* p = std::getenv(kSettingsPathVariable); p && *p)
        return p;
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/')
        base = x;
    else
        base = HomeFolder() + "/.config";
    return base + "/" + kSettingsMakerKey + "/" + kSettingsProfileName + ".ini";
}

std::string SettingsPath()
{
    std::lock_guard lock(g_pathMutex);
    return g_pathOverride.empty() ? DefaultSettingsPath() : g_pathOverride;
}

std::string SettingsFolder() { return FolderOfPath(SettingsPath()); }

CSettingsFile& AppSettings()
{
    CSettingsFile& f = SettingsObject();
    std::string want = SettingsPath();
    if (f.Path() != want)
        f.SetPath(want);
    return f;
}

void SetSettingsPath(std::string path)
{
    {
        std::lock_guard lock(g_pathMutex);
        g_pathOverride = std::move(path);
    }
    AppSettings();
}

std::string SettingsProfilePath(std::string_view profileName)
{
    if (!IsBareName(profileName))
        return {};
    return SettingsFolder() + "/" + std::string(profileName) + ".ini";
}

bool SetSettingsProfile(std::string_view profileName)
{
    std::string path = SettingsProfilePath(profileName);
    if (path.empty())
        return false;
    SetSettingsPath(path);
    return true;
}

std::string SettingsProfile()
{
    std::string path = SettingsPath();
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 4 && SameNoCase(std::string_view(name).substr(name.size() - 4), ".ini"))
        name.resize(name.size() - 4);
    return name;
}

std::vector<std::string> ListSettingsProfiles()
{
    std::vector<std::string> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(SettingsFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (!it->is_regular_file(fe))
            continue;
        std::string name = it->path().filename().string();
        if (name.size() > 4 && name[0] != '.' && SameNoCase(std::string_view(name).substr(name.size() - 4), ".ini"))
            out.push_back(name.substr(0, name.size() - 4));
    }
    std::sort(out.begin(), out.end());
    return out;
}
