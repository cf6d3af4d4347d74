/*
 * Keeps settings as sections of name=value lines in a text file, read on first use and written
 * back whole after a change. The calls of CSettingsFile take the mutex, load if needed and work on
 * the section list inside Impl; a change then goes through Changed to WriteNow, at once or when
 * the outermost batch ends. Comments and lines the reader cannot use are carried along, so that a
 * rewrite keeps them. The free functions choose the path from an override for the process, the
 * environment or the home folder, and AppSettings points one shared object at it.
 */
#include "platform/Settings.h"

#include "core/AsciiText.h"
#include "core/Log.h"
#include "core/Session.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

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
#include <unordered_map>

namespace {

// Lines longer than this are not settings; a file larger than this is refused.
constexpr size_t kMaxLineLength = kSettingsMaxLine;
constexpr size_t kMaxFileSize = 64u << 20;

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// True when the bare form would not read back as s: the reader trims blanks at both ends, takes a
// leading quote as quoting and ends a line at a line break. A name must also not contain '=' or
// begin like a header or comment. An empty value may stand bare, as in "a=", but an empty name may
// not.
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
    // An unknown escape keeps its backslash, so a hand-written "C:\dir" reads as it looks. A
    // backslash that is the last character stands for itself, and the text then counts as
    // unterminated.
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
            // At most two hex digits are taken, so \x41B is 'A' followed by 'B'. The writer puts
            // out exactly two, which keeps a following digit from being drawn in.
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
    // Zero cannot be mistaken for success, since the shortest quoted text, two quotes, consumes 2.
    return 0;
}

// Accepts blanks around the number, one sign and a 0x prefix, so "-0x10" gives -16. The whole text
// must be used up: "12 mm" gives nothing, not 12.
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
        // The limit is one more than INT_MAX, so that INT_MIN can be read. The negation is done in
        // long long because 2147483648 does not fit an int.
        if (v > 2147483648ull)
            return std::nullopt;
        return static_cast<int>(-static_cast<long long>(v));
    }
    // A stored double word above INT_MAX reads back as the same 32 bits.
    if (v > 0xFFFFFFFFull)
        return std::nullopt;
    // For example, 4294967295 becomes -1.
    return static_cast<int>(static_cast<uint32_t>(v));
}

// An empty HOME counts as unset; then the password database is asked, and /tmp is the last resort.
std::string UserHomeFolder()
{
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

// "a.ini" gives ".", "/a.ini" gives "/" and "/x/a.ini" gives "/x". The result is never empty for
// these forms, so callers can append "/" and a name.
std::string FolderOfPath(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Climbs until it meets something that exists, then creates the missing folders on the way back
// down, open to the owner alone. The climb ends at "/" or ".", which are their own parents.
bool MakePrivateFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::string parent = FolderOfPath(folder);
    if (parent != folder && !MakePrivateFolders(parent))
        return false;
    // EEXIST counts as success because another process may have made the folder since the stat.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// The file a path names once every symbolic link on its last component is followed
// (a dangling link names the file it would create).
bool FollowLinks(const std::string& path, std::string& target, std::string& error)
{
    target = path;
    // The limit ends a cycle such as a -> b -> a, which would otherwise be followed forever; it is
    // reported as ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        // readlink neither ends the text with a null nor reports that it cut it. The buffer is
        // therefore one byte longer than the expected length, and a result that fills it is taken
        // as too long. Some file systems give a link's size as 0, hence the 4096.
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<size_t>(n) >= link.size()) {
            error = "Can't follow the link \"" + target + "\": " + std::strerror(n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        link.resize(static_cast<size_t>(n));
        if (link.empty()) {
            error = "Can't follow the link \"" + target + "\": empty link";
            return false;
        }
        // A relative link counts from the folder of the link itself: /a/b/x.ini pointing to
        // ../c.ini becomes /a/b/../c.ini.
        target = link.front() == '/' ? link : FolderOfPath(target) + "/" + link;
    }
    error = "Can't follow the link \"" + path + "\": " + std::strerror(ELOOP);
    return false;
}

// The name becomes one component of a file path in SettingsProfilePath, so a slash or ".." must
// not lead out of the settings folder.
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

// The counterpart of ReadQuoted: each escape written here is one it decodes. A byte of value 1
// becomes \x01, while bytes from 0x80 up pass unchanged, so UTF-8 text stays readable. The cast to
// unsigned matters where char is signed, as such bytes would otherwise be negative and pass for
// control characters.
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

// Decodes only when the closing quote is the last character. Text such as "a" b, which merely
// begins with a quoted part, comes back unchanged with its quotes.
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

// The file's content in memory. The methods here do not lock: the caller holds the mutex. Much of
// the state is mutable because the first read happens inside const calls such as Find. Sections
// are held by pointer so that the addresses in sectionIndex stay good when the vector grows.
struct CSettingsFile::Impl {
    struct Entry {
        std::string name;
        std::string value;
        std::vector<std::string> comments;  // comment lines that stood right before it, as read
    };
    struct Section {
        std::string name;
        std::vector<std::string> comments;  // comment lines before its header
        std::vector<Entry> entries;
        std::vector<std::string> tail;  // comments of entries since removed, after the entries
        std::vector<std::string> kept;  // lines skipped on read after this section's header, written back as read
        // Maps a folded name to a position in entries, not to an address, so it survives growth of
        // the vector but must be rebuilt after an erase.
        std::unique_ptr<std::unordered_map<std::string, size_t>> entryIndex;  // only for long sections
    };

    mutable std::mutex mutex;
    std::string path;
    mutable bool loaded = false;
    mutable bool loadFailed = false;  // the file exists but could not be read: never overwrite it
    mutable std::vector<std::unique_ptr<Section>> sections;
    mutable std::unordered_map<std::string, Section*> sectionIndex;  // folded name -> section
    mutable std::vector<std::string> preamble;  // skipped lines before the first section
    mutable std::vector<std::string> pendingComments;  // read, not yet placed before a line
    mutable std::vector<std::string> trailingComments;  // after the last line of the file
    mutable int skipped = 0;
    mutable std::string error;
    int batchDepth = 0;
    // Set by a change and cleared by a successful write, or when the content in memory is dropped
    // or read anew.
    bool dirty = false;

    void EnsureLoaded() const
    {
        if (!loaded)
            Load();
    }

    void Clear() const
    {
        sections.clear();
        sectionIndex.clear();
        preamble.clear();
        pendingComments.clear();
        trailingComments.clear();
        skipped = 0;
    }

    void Load() const
    {
        Clear();
        // Set before anything can fail, so a file that cannot be read is not tried again at each
        // access. Reload reads it again at once; Unload and SetPath leave that to the next access.
        loaded = true;
        loadFailed = false;
        if (path.empty())
            return;
        // Non-blocking: a FIFO or device at the path must not hang the caller (who holds the lock).
        bool notRegular = false;
        int fd = OpenRegularFileDescriptor(path, &notRegular);
        if (fd < 0) {
            if (notRegular) {
                loadFailed = true;
                error = "Can't read \"" + path + "\": not a settings file";
            } else if (errno != ENOENT) {
                // A missing file is no failure: the settings are simply empty, and since
                // loadFailed stays false the first write may create it.
                loadFailed = true;
                error = "Can't read \"" + path + "\": " + std::strerror(errno);
            }
            return;
        }
        std::string data;
        struct stat st {};
        bool ok = ::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) <= kMaxFileSize;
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
            // The size was tested before reading, but the file can grow meanwhile. Clearing ok
            // also ends the loop.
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
        // The two differ after a broken header: current is null, so the lines below it are
        // skipped, while last still says where to keep them.
        Section* current = nullptr;  // where entries go; none after a broken header
        Section* last = nullptr;  // the last good header: skipped lines are kept after it
        size_t pos = 0;
        if (data.size() >= 3 && data.substr(0, 3) == "\xEF\xBB\xBF")
            pos = 3;  // UTF-8 mark
        while (pos < data.size()) {
            size_t end = data.find_first_of("\r\n", pos);
            if (end == std::string_view::npos)
                end = data.size();
            std::string_view raw = data.substr(pos, end - pos);
            pos = end;
            // Line ends may be CR LF, LF or a lone CR. CR LF is stepped over as one end; the
            // written file uses CR LF throughout.
            if (pos < data.size()) {
                pos += (data[pos] == '\r' && pos + 1 < data.size() && data[pos + 1] == '\n') ? 2 : 1;
            }
            ParseLine(raw, current, last);
        }
        // Comments still pending here had no header, entry or skipped line after them, so they
        // belong at the end of the file.
        trailingComments = std::move(pendingComments);
        pendingComments.clear();
    }

    // Moves the waiting comments along first, so that they still stand before the skipped line
    // when it is written back.
    void Skip(std::string_view raw, Section* last) const
    {
        ++skipped;
        auto& keep = last ? last->kept : preamble;
        keep.insert(keep.end(), pendingComments.begin(), pendingComments.end());
        pendingComments.clear();
        keep.emplace_back(raw);
    }

    void ParseLine(std::string_view raw, Section*& current, Section*& last) const
    {
        std::string_view line = Trim(raw);
        bool header = !line.empty() && line.front() == '[';
        if (raw.size() > kMaxLineLength) {
            if (header)
                current = nullptr;  // like any broken header: its entries must not land in the previous section
            Skip(raw, last);
            return;
        }
        if (line.empty())
            return;
        if (line.front() == ';' || line.front() == '#') {
            // Kept in its place: before the header or entry that follows it.
            pendingComments.emplace_back(raw);
            return;
        }
        if (header) {
            std::string name;
            if (line.back() == ']' && line.size() >= 2)
                name = UnquoteSettingsText(Trim(line.substr(1, line.size() - 2)));
            // The length is measured on the form that would be written, which can be longer than
            // the line read: a raw control character takes one byte here but four as an \x escape.
            if (line.back() != ']' || line.size() < 2 || HeaderLine(name).size() > kMaxLineLength) {
                current = nullptr;  // entries of a broken header must not land in the previous section
                Skip(raw, last);
                return;
            }
            // A repeated header leads to the section already there, ignoring case. With [View] and
            // later [VIEW], the entries merge under the first spelling and the comments of both
            // headers are kept.
            current = &FindOrAddSection(name);
            TakeComments(current->comments);
            last = current;
            return;
        }
        if (!current) {
            Skip(raw, last);
            return;
        }
        std::string name;
        std::string_view rest;
        // A quoted name may itself contain '=', so the separator is looked for after the closing
        // quote. Anything else between the two makes the line unusable.
        if (line.front() == '"') {
            size_t used = ReadQuoted(line, name);
            if (used == 0) {
                Skip(raw, last);
                return;
            }
            rest = Trim(line.substr(used));
            if (rest.empty() || rest.front() != '=') {
                Skip(raw, last);
                return;
            }
            rest.remove_prefix(1);
        } else {
            // The cut is at the first '=', so a=b=c is the name "a" with the value "b=c".
            size_t eq = line.find('=');
            if (eq == std::string_view::npos || eq == 0) {
                Skip(raw, last);
                return;
            }
            name = std::string(Trim(line.substr(0, eq)));
            rest = line.substr(eq + 1);
        }
        std::string value = UnquoteSettingsText(Trim(rest));
        // An entry whose written form would not fit a line stays as it was read.
        if (name.empty() || EntryLine(name, value).size() > kMaxLineLength) {
            Skip(raw, last);
            return;
        }
        // A name that occurs twice keeps its first place and spelling but takes the later value.
        // The entry is looked up again because SetValue returns no pointer, and the comments of
        // both lines end up on it.
        SetValue(*current, name, std::move(value));
        if (Entry* e = FindEntry(*current, name))
            TakeComments(e->comments);
    }

    void TakeComments(std::vector<std::string>& to) const
    {
        to.insert(to.end(), pendingComments.begin(), pendingComments.end());
        pendingComments.clear();
    }

    // The key for both indexes. Only ASCII letters are folded, matching the comparison without
    // regard to case used for short sections.
    static std::string Fold(std::string_view name)
    {
        std::string key(name);
        for (char& c : key)
            c = LowerAscii(c);
        return key;
    }

    Section* FindSection(std::string_view name) const
    {
        auto it = sectionIndex.find(Fold(name));
        return it == sectionIndex.end() ? nullptr : it->second;
    }

    Section& FindOrAddSection(std::string_view name) const
    {
        // One lookup serves both cases: a new key is inserted with a null pointer, which is filled
        // in before anyone can see it.
        auto [it, added] = sectionIndex.try_emplace(Fold(name), nullptr);
        if (added) {
            sections.push_back(std::make_unique<Section>());
            sections.back()->name = std::string(name);
            it->second = sections.back().get();
        }
        return *it->second;
    }

    // s must be a section of this object. Its entries and their comments go with it, while skipped
    // lines and header comments move to the neighbours. The index key is erased first because
    // s->name is gone once the section is erased.
    void RemoveSection(Section* s) const
    {
        auto it = std::find_if(sections.begin(), sections.end(), [&](const auto& p) { return p.get() == s; });
        // Lines kept after it stay, after the section before it.
        auto& keep = it == sections.begin() ? preamble : (*(it - 1))->kept;
        keep.insert(keep.end(), s->kept.begin(), s->kept.end());
        // The comments before its header stay, before the next header (or at the end).
        auto& next = it + 1 == sections.end() ? trailingComments : (*(it + 1))->comments;
        next.insert(next.begin(), s->comments.begin(), s->comments.end());
        sectionIndex.erase(Fold(s->name));
        sections.erase(it);
    }

    // Sections with many entries get an index; short ones are searched in order.
    static constexpr size_t kIndexFrom = 16;

    // Builds the index anew from the current positions. With 15 entries or fewer it leaves none,
    // and FindEntry goes back to searching in order.
    static void Reindex(Section& s)
    {
        s.entryIndex.reset();
        if (s.entries.size() < kIndexFrom)
            return;
        s.entryIndex = std::make_unique<std::unordered_map<std::string, size_t>>();
        for (size_t i = 0; i < s.entries.size(); ++i)
            s.entryIndex->emplace(Fold(s.entries[i].name), i);
    }

    // The pointer leads into the entries vector, so it holds only until an entry is added or
    // erased.
    static Entry* FindEntry(Section& s, std::string_view name)
    {
        if (s.entryIndex) {
            auto it = s.entryIndex->find(Fold(name));
            return it == s.entryIndex->end() ? nullptr : &s.entries[it->second];
        }
        for (auto& e : s.entries)
            if (SameNoCase(e.name, name))
                return &e;
        return nullptr;
    }

    // An existing entry keeps its place, spelling and comments, and only its value changes. A new
    // one goes to the end; the one that makes 16 triggers the first index, which then already
    // includes it, and later ones are added singly.
    static void SetValue(Section& s, std::string_view name, std::string value)
    {
        if (Entry* e = FindEntry(s, name)) {
            e->value = std::move(value);
            return;
        }
        s.entries.push_back(Entry{std::string(name), std::move(value), {}});
        if (s.entryIndex)
            s.entryIndex->emplace(Fold(name), s.entries.size() - 1);
        else if (s.entries.size() >= kIndexFrom)
            Reindex(s);
    }

    // Erasing shifts the positions of the entries behind it, so the index is rebuilt from scratch.
    // The moved comments go in front of those the next entry already has, which keeps their order
    // from the file.
    static bool EraseEntry(Section& s, std::string_view name)
    {
        auto it =
            std::find_if(s.entries.begin(), s.entries.end(), [&](const Entry& e) { return SameNoCase(e.name, name); });
        if (it == s.entries.end())
            return false;
        // Its comments stay where it stood: before the entry after it, or after the entries.
        auto& next = it + 1 == s.entries.end() ? s.tail : (it + 1)->comments;
        next.insert(next.begin(), it->comments.begin(), it->comments.end());
        s.entries.erase(it);
        Reindex(s);
        return true;
    }

    static std::string HeaderLine(std::string_view name)
    {
        // An empty name is quoted: a bare "[]" is not a header.
        bool quote = name.empty() || name.find(']') != std::string_view::npos || NeedsQuotes(name, false);
        return '[' + (quote ? QuoteSettingsText(name) : std::string(name)) + ']';
    }

    // Also used to measure an entry against the line limit, so the length tested is the length
    // written.
    static std::string EntryLine(std::string_view name, std::string_view value)
    {
        return WriteText(name, true) + '=' + WriteText(value, false);
    }

    // Writes the parts in an order the reader puts back in the same places. Skipped lines come
    // after all entries of their section, even if they stood between two of them. Blank lines are
    // not kept on reading, so one is put between sections here.
    std::string Serialise() const
    {
        std::string out;
        for (const auto& k : preamble) {
            out += k;
            out += "\r\n";
        }
        bool first = true;
        for (const auto& s : sections) {
            if (!first)
                out += "\r\n";
            first = false;
            for (const auto& c : s->comments)
                out += c + "\r\n";
            out += HeaderLine(s->name);
            out += "\r\n";
            for (const auto& e : s->entries) {
                for (const auto& c : e.comments)
                    out += c + "\r\n";
                out += EntryLine(e.name, e.value);
                out += "\r\n";
            }
            for (const auto& c : s->tail)
                out += c + "\r\n";
            for (const auto& k : s->kept) {
                out += k;
                out += "\r\n";
            }
        }
        for (const auto& c : trailingComments)
            out += c + "\r\n";
        // A kept line that starts with the UTF-8 mark would lose it to the reader's own test.
        if (out.compare(0, 3, "\xEF\xBB\xBF") == 0)
            out.insert(0, "\xEF\xBB\xBF");
        return out;
    }

    // Replaces the whole file with what is in memory, so the content must have been loaded first.
    // On the loadFailed path error still holds the reason given by Load.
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
        // A link stays a link: the new content goes to the file it names.
        std::string target;
        if (!FollowLinks(path, target, error))
            return false;
        if (!MakePrivateFolders(FolderOfPath(target))) {
            error = "Can't create the folder of \"" + target + "\": " + std::strerror(errno);
            return false;
        }
        std::string why;
        if (!WriteFileAtomically(target, Serialise(), &why)) {
            error = why;
            return false;
        }
        // Reached only after a successful write. A failed one leaves dirty set, so the end of a
        // later batch tries again.
        dirty = false;
        return true;
    }

    // To be called after each change to the content. Inside a batch, true means only that the
    // change is held in memory; whether it reaches the file is known when the batch ends.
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

// Reads nothing yet: the next access loads from the new path. What was in memory belonged to the
// old file and is dropped, including changes not yet written.
void CSettingsFile::SetPath(std::string path)
{
    std::lock_guard lock(m->mutex);
    m->path = std::move(path);
    m->loaded = false;
    m->loadFailed = false;
    m->Clear();
    m->dirty = false;
}

// The default also stands in for a value that is there but is not a whole number in range.
int CSettingsFile::GetInt(std::string_view section, std::string_view entry, int defaultValue) const
{
    auto text = Find(section, entry);
    if (!text)
        return defaultValue;
    return ParseInt(*text).value_or(defaultValue);
}

bool CSettingsFile::PutInt(std::string_view section, std::string_view entry, int value)
{
    // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of room.
    // The text is not null-terminated, hence the explicit length.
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
    // What is written must read back: refuse what would not fit a line.
    size_t header = Impl::HeaderLine(section).size();
    size_t line = Impl::EntryLine(entry, value).size();
    if (header > kMaxLineLength || line > kMaxLineLength) {
        // The name itself may be what is too long, so the message quotes at most 64 bytes of it.
        auto shortName = [](std::string_view n) { return std::string(n.substr(0, 64)) + (n.size() > 64 ? "..." : ""); };
        std::string why = "Setting \"" + shortName(entry) + "\" in [" + shortName(section) +
            "] not stored: its line would be " + std::to_string(std::max(header, line)) + " bytes, more than the " +
            std::to_string(kMaxLineLength) + " a settings file reads";
        {
            // The lock ends with this block, so it is not held while the message is logged.
            std::lock_guard lock(m->mutex);
            m->error = why;
        }
        LogMessage(LOG_ERROR, why);
        return false;
    }
    std::lock_guard lock(m->mutex);
    m->EnsureLoaded();
    Impl::Section& s = m->FindOrAddSection(section);
    // Storing the value already there causes no write. The result is still false after a failed
    // load, because nothing can be saved then.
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

// False stands both for an entry that was not there and for a removal that could not be written;
// in the second case the entry is gone from memory all the same.
bool CSettingsFile::DeleteEntry(std::string_view section, std::string_view entry)
{
    std::lock_guard lock(m->mutex);
    m->EnsureLoaded();
    Impl::Section* s = m->FindSection(section);
    if (!s)
        return false;
    if (!Impl::EraseEntry(*s, entry))
        return false;
    return m->Changed();
}

bool CSettingsFile::DeleteSection(std::string_view section)
{
    std::lock_guard lock(m->mutex);
    m->EnsureLoaded();
    Impl::Section* s = m->FindSection(section);
    if (!s)
        return false;
    m->RemoveSection(s);
    return m->Changed();
}

std::vector<std::string> CSettingsFile::SectionNames() const
{
    std::lock_guard lock(m->mutex);
    m->EnsureLoaded();
    std::vector<std::string> out;
    out.reserve(m->sections.size());
    for (const auto& s : m->sections)
        out.push_back(s->name);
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

// Reads at once, unlike Unload, and drops changes that were not written.
void CSettingsFile::Reload()
{
    std::lock_guard lock(m->mutex);
    m->Load();
    m->dirty = false;
}

// Returns the object to its state before the first read but keeps the path. With the batch count
// at zero, an EndBatch that comes later finds nothing to count down or write.
void CSettingsFile::Unload()
{
    std::lock_guard lock(m->mutex);
    m->loaded = false;
    m->loadFailed = false;
    m->Clear();
    m->dirty = false;
    m->batchDepth = 0;
}

bool CSettingsFile::Flush()
{
    std::lock_guard lock(m->mutex);
    // Needed before writing: an object not yet loaded is empty, and writing it would wipe the
    // file.
    m->EnsureLoaded();
    return m->WriteNow();
}

// Success does not clear the text, so it is to be read right after a call that failed.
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

// Batches nest: with two open, the first EndBatch only counts down and the second writes all
// changes in one go. The test for zero keeps a surplus call from making the count negative, which
// would upset the next batch.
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

// The result of the write is lost here; a caller who needs it can look at LastError. The file
// object must outlive the batch, which holds a reference to it.
CSettingsBatch::~CSettingsBatch() { m_file.EndBatch(); }

namespace {

std::mutex g_pathMutex;
std::string g_pathOverride;  // set for the process (tests, profile switch); empty: default

CSettingsFile& SettingsObject()
{
    // Built once, on first use, even if several threads arrive together. The reset handler can
    // keep the bare pointer because the object is never deleted.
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
    // This variable names the file itself and is used as it stands, while XDG_CONFIG_HOME names
    // only the base folder. A relative XDG_CONFIG_HOME is ignored, as it would depend on the
    // current folder.
    if (const char* p = std::getenv(kSettingsPathVariable); p && *p)
        return p;
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/')
        base = x;
    else
        base = UserHomeFolder() + "/.config";
    return base + "/" + kSettingsMakerKey + "/" + kSettingsProfileName + ".ini";
}

std::string SettingsPath()
{
    // Guards the override alone; the shared settings object has its own mutex.
    std::lock_guard lock(g_pathMutex);
    return g_pathOverride.empty() ? DefaultSettingsPath() : g_pathOverride;
}

std::string SettingsFolder() { return FolderOfPath(SettingsPath()); }

// Compares paths at each call, so a new override or a changed environment takes effect at the next
// use. SetPath drops what was loaded, which is why it is called only when the path differs.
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
        // The lock must be released before AppSettings, which reaches SettingsPath and takes the
        // same mutex; std::mutex cannot be locked twice by one thread.
        std::lock_guard lock(g_pathMutex);
        g_pathOverride = std::move(path);
    }
    AppSettings();
}

// Profiles are sibling files in the folder of the current settings file: with /x/a.ini in use, "b"
// gives /x/b.ini. An unusable name gives an empty string, which SetSettingsProfile takes as a
// refusal.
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
    // "work.INI" gives "work". A file called just ".ini" keeps its name, since cutting it would
    // leave nothing.
    if (name.size() > 4 && SameNoCase(std::string_view(name).substr(name.size() - 4), ".ini"))
        name.resize(name.size() - 4);
    return name;
}

std::vector<std::string> ListSettingsProfiles()
{
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code forms nothing is thrown: a missing folder gives an empty list, and an
    // error on the way ends it with the names found so far.
    for (std::filesystem::directory_iterator it(SettingsFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (!it->is_regular_file(fe))
            continue;
        std::string name = it->path().filename().string();
        if (name.size() > 4 && name[0] != '.' && SameNoCase(std::string_view(name).substr(name.size() - 4), ".ini"))
            out.push_back(name.substr(0, name.size() - 4));
    }
    // A folder is listed in no particular order, so sorting gives callers the same list each time.
    // The comparison is by byte, which puts "Zoo" before "apple".
    std::sort(out.begin(), out.end());
    return out;
}
