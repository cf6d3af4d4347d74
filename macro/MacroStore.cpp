// The macro store and the reader of macro files.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "macro/Macro.h"
#include "macro/MacroState.h"
#include "platform/Paths.h"

namespace {

// Macro files larger than this are refused (no macro comes near it).
constexpr std::streamoff kMaxMacroFileSize = 64 << 20;

// Folds only the ASCII letters a to z, so name and keyword matching does not change with the
// locale; other bytes compare as they are.
char UpperStore(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool StartsNoCase(std::string_view text, std::string_view word)
{
    // The length test comes first because the loop below indexes text up to word.size().
    if (text.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (UpperStore(text[i]) != UpperStore(word[i]))
            return false;
    return true;
}

// Equal length plus a matching prefix means the whole texts match, ignoring ASCII case.
bool SameNoCaseText(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsNoCase(a, b); }

// The result is a view into the caller's text, so that text must outlive it. A line of blanks
// alone gives an empty view.
std::string_view SkipBlanks(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return s.substr(i);
}

// Cuts a comment: a number sign outside double quotes; a backslash keeps the next double quote
// from opening or closing a quoted part.
// A line continued from the one before starts quoted when that one ended inside a quoted part, so
// the joined line keeps what it would keep when read whole; quoted is left as the line ends.
std::string CutComment(std::string_view s, bool& quoted)
{
    for (size_t i = 0; i < s.size(); ++i) {
        // An escaped quote is stepped over as a pair, so it does not toggle quoted. With A "x#1"
        // #c the first number sign is inside quotes and stays; the second one ends the line.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '"') {
            ++i;
            continue;
        }
        if (s[i] == '"')
            quoted = !quoted;
        else if (s[i] == '#' && !quoted)
            return std::string(s.substr(0, i));
    }
    return std::string(s);
}

// For a line that stands alone: it starts outside quotes, and the state at its end is dropped.
std::string CutComment(std::string_view s)
{
    bool quoted = false;
    return CutComment(s, quoted);
}

void TrimRight(std::string& s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.pop_back();
}

// Gets what follows the word MACRO. A quoted name keeps its blanks; an unquoted one loses them, so
// a header reading MACRO Foo Bar gives FooBar.
std::string MacroNameOf(std::string_view rest)
{
    std::string text = CutComment(rest);
    std::string_view t = SkipBlanks(text);
    if (!t.empty() && (t[0] == '"' || t[0] == '\'')) {
        const char q = t[0];
        std::string name;
        for (size_t i = 1; i < t.size(); ++i) {
            // A backslash before the same kind of quote that opened the name puts that quote into
            // the name instead of ending it.
            if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == q) {
                name += q;
                ++i;
                continue;
            }
            if (t[i] == q)
                break;
            name += t[i];
        }
        return name;
    }
    std::string name;
    bool quoted = false;
    for (char c : t) {
        if (c == '"')
            quoted = !quoted;
        // Blanks drop out only outside double quotes; the double quotes themselves stay part of
        // the name here.
        if (!quoted && (c == ' ' || c == '\t'))
            continue;
        name += c;
    }
    return name;
}

// Fills the first %s and the first %d by text replacement, so a long path needs no buffer size.
std::string Format(const char* format, std::string_view a, int n)
{
    std::string s(format);
    const size_t p = s.find("%s");
    if (p != std::string::npos)
        s.replace(p, 2, std::string(a));
    const size_t d = s.find("%d");
    if (d != std::string::npos)
        s.replace(d, 2, std::to_string(n));
    return s;
}

// Empty lines are kept, so element i is always physical line i + 1, which the error messages rely
// on. A final newline adds no extra element: "a\r\nb\n" gives "a" and "b".
std::vector<std::string> SplitPhysicalLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The streams are raw pointers that the assignment at the end would overwrite without closing, so
// they are closed first.
void ResetRun(tagMACRUN& run)
{
    for (auto& f : run.files)
        if (f.stream)
            std::fclose(f.stream);
    // Callers suspended by a macro call keep their open files in their frames, so those have to be
    // closed as well.
    for (auto& frame : run.frames)
        if (frame)
            for (auto& f : frame->files)
                if (f.stream)
                    std::fclose(f.stream);
    if (run.trace)
        std::fclose(run.trace);
    run.files.clear();
    run.frames.clear();
    run.trace = nullptr;
    // This also clears systemDefined, so DefineMacroSystemVariables fills the new table again. The
    // temporary holds no streams, so its destructor closes nothing.
    run = tagMACRUN();
}

}  // namespace

tagMACRUN::~tagMACRUN()
{
    for (auto& f : files)
        if (f.stream)
            std::fclose(f.stream);
    if (trace)
        std::fclose(trace);
}

// The state is built on the first call, and the same call registers its session reset. A reset
// refills this one object, so a reference to it stays good, while pointers into its store or
// variables do not.
tagMACRUN& MacroRun()
{
    static tagMACRUN run;
    static const int handle = RegisterSessionReset(SessionTier::Commands, "macro.interpreter", [] { ResetRun(run); });
    (void)handle;
    return run;
}

int MacroCount() { return static_cast<int>(MacroRun().store.size()); }

// An index out of range gives null. Entries are held by unique_ptr, so a returned pointer survives
// growth of the store, though a reload replaces the contents behind it.
tagMACRO* MacroAt(int index)
{
    auto& store = MacroRun().store;
    if (index < 0 || static_cast<size_t>(index) >= store.size())
        return nullptr;
    return store[static_cast<size_t>(index)].get();
}

// Returns the slot, -1 when the name is absent or the store is full, or -2 when the macro to be
// replaced is running. With add set, an existing entry comes back emptied, and the caller must
// fill it in.
int FindOrAddMacro(std::string_view name, bool add, const std::string& path)
{
    auto& store = MacroRun().store;
    for (size_t i = 0; i < store.size(); ++i) {
        tagMACRO& m = *store[i];
        if (!SameNoCaseText(m.name, name))
            continue;
        if (!add)
            return static_cast<int>(i);
        // Emptying a running macro would take its lines away from the level that is executing
        // them.
        if (m.running)
            return -2;
        // Logged before the entry is emptied, since the message needs the old path and name.
        AddLogLine("Macro \"" + path + ":" + std::string(name) + "\" overwrites existing macro \"" + m.path + ":" +
                       m.name + "\"",
                   LOG_WARNING);
        // Assigned in place, so the macro keeps its index and its address.
        m = tagMACRO();
        return static_cast<int>(i);
    }
    if (!add || store.size() >= static_cast<size_t>(kMaxMacros))
        return -1;
    store.push_back(std::make_unique<tagMACRO>());
    return static_cast<int>(store.size()) - 1;
}

namespace {
std::atomic<unsigned> g_macroStoreLoads{0};
}  // namespace

// Counts calls of LoadMacroText, including those that store nothing, so a changed value means a
// load has begun since the last look.
unsigned MacroStoreLoads() { return g_macroStoreLoads.load(); }

// Stores the macros of a text whose names match the filter; an empty filter takes all. Each header
// claims a slot through FindOrAddMacro, its body is joined into logical lines, and
// CheckMacroBlocks then links the blocks. $STATUS is 0 until a macro has been stored, then 1.
void LoadMacroText(std::string_view text, const std::string& path, std::string_view filter)
{
    SetMacroStatus(0);
    ++g_macroStoreLoads;
    const std::vector<std::string> lines = SplitPhysicalLines(text);
    const size_t n = lines.size();
    for (size_t i = 0; i < n; ++i) {
        // The header word must stand in the first column; the body lines below are tested after
        // their leading blanks.
        if (!StartsNoCase(lines[i], "MACRO"))
            continue;
        const std::string name = MacroNameOf(std::string_view(lines[i]).substr(5));
        if (!filter.empty() && !SameNoCaseText(name, filter))
            continue;
        if (name.size() > kMaxMacroNameLength) {
            ReportError(
                Format("Macro name longer than 32 characters in %s at line: %d\n", path, static_cast<int>(i + 1)), -3);
            continue;
        }
        const int slot = FindOrAddMacro(name, true, path);
        // A full store ends the whole load, while a name that is too long or a running macro costs
        // just that one macro.
        if (slot == -1) {
            ReportError(Format("Too many macros in %s at line: %d\n", path, static_cast<int>(i + 1)), -3);
            return;
        }
        if (slot == -2) {
            ReportError("Macro \"" + name + "\" is currently running and will NOT be reloaded.", -3);
            continue;
        }
        tagMACRO& m = *MacroAt(slot);
        m.path = path;
        m.name = name;
        m.running = false;
        m.lines.clear();
        {
            std::string first = CutComment(SkipBlanks(lines[i]));
            TrimRight(first);
            tagMACLINE l;
            l.lineNumber = static_cast<int>(i + 1);
            l.text = first;
            m.lines.push_back(std::move(l));
        }
        for (size_t j = i + 1; j < n; ++j) {
            const std::string_view head = SkipBlanks(lines[j]);
            const bool endLine = StartsNoCase(head, "ENDMACRO");
            // A new header closes a macro that has no ENDMACRO; the outer loop still visits that
            // line.
            if (!endLine && StartsNoCase(head, "MACRO"))
                break;
            bool quoted = false;
            std::string logical = CutComment(head, quoted);
            TrimRight(logical);
            bool tooLong = false;
            // Comments and trailing blanks are already cut, so a backslash followed by a comment
            // still continues the line. "A \" and "  B" join to "A B". On the last line of the
            // text the backslash stays.
            while (!logical.empty() && logical.back() == '\\' && j + 1 < n) {
                logical.pop_back();
                ++j;
                std::string next = CutComment(SkipBlanks(lines[j]), quoted);
                TrimRight(next);
                logical += next;
                if (logical.size() > kMaxMacroLineLength) {
                    tooLong = true;
                    break;
                }
            }
            // Blanks before a backslash whose next line held only a comment would end the line.
            TrimRight(logical);
            if (tooLong || logical.size() > kMaxMacroLineLength) {
                ReportError(
                    Format("Line longer than 65536 characters in %s at line: %d\n", path, static_cast<int>(j + 1)), -3);
                break;
            }
            // Blank and comment lines are not stored, so an index into m.lines differs from the
            // line number. A joined line carries the number of its last physical line.
            if (!logical.empty()) {
                tagMACLINE l;
                l.lineNumber = static_cast<int>(j + 1);
                l.text = std::move(logical);
                m.lines.push_back(std::move(l));
            }
            // Tested after the line was stored, so ENDMACRO is itself the last line of the macro.
            if (endLine)
                break;
        }
        SetMacroStatus(1);
        CheckMacroBlocks(m);
    }
}

void LoadMacroFile(const std::string& given, std::string_view name)
{
    SetMacroStatus(0);
    if (given.empty())
        return;
    std::string path = given;
    // A relative path that exists as given is used as it stands; otherwise it is looked up in the
    // Macros folder.
    if (path[0] != '/') {
        const std::string folder = ToDiskPath(Options().paths.Text("Macros"));
        if (!folder.empty() && !FileExists(path))
            path = JoinPath(folder, path);
    }
    if (!FileExists(path)) {
        ReportError("Can't access \"" + path + "\".", -3);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ReportError("Can't open " + path, -3);
        return;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 on failure, so the negative test catches that before the size is used to
    // allocate.
    if (size < 0 || size > kMaxMacroFileSize) {
        ReportError("Can't open " + path, -3);
        return;
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), size);
    // Fewer bytes may arrive than were measured; the cut keeps zero filler out of the macro text.
    text.resize(static_cast<size_t>(in.gcount()));
    LoadMacroText(text, path, name);
}

// Matches block openers with their ELSE and END lines on a stack and writes jumpTarget as an index
// into macro.lines. With IF at 3, ELSE at 6 and END at 9, the IF gets 7 and the ELSE gets 9;
// without the ELSE, the IF gets 9.
void CheckMacroBlocks(tagMACRO& macro)
{
    struct Open {
        // Index of the line that still waits for its jump target: the opener, or its ELSE once one
        // was met.
        size_t line;
        int context;
    };
    std::vector<Open> open;
    int lastLine = 0;
    for (size_t i = 0; i < macro.lines.size(); ++i) {
        tagMACLINE& line = macro.lines[i];
        lastLine = line.lineNumber;
        const int context = open.empty() ? kContextFile : open.back().context;
        const int id = BlockKeywordAt(line.text, context, static_cast<int>(open.size()));
        if (id == 0)
            continue;
        if (StartsNoCase(line.text, "ELSE")) {
            if (open.empty())
                continue;
            macro.lines[open.back().line].jumpTarget = static_cast<int>(i + 1);
            // The ELSE takes the opener's place, so the closing line sets the target of the ELSE
            // and leaves the opener's alone.
            open.back().line = i;
        } else if (StartsNoCase(line.text, "END")) {
            if (open.empty()) {
                ReportError(Format("Macro nesting error in %s at line: %d\n", macro.name, line.lineNumber), -3);
                return;
            }
            macro.lines[open.back().line].jumpTarget = static_cast<int>(i);
            open.pop_back();
        } else {
            if (open.size() >= static_cast<size_t>(kMaxOpenBlocks)) {
                ReportError(Format("Macro nested to deeply in %s at line: %d\n", macro.name, line.lineNumber), -3);
                return;
            }
            // REPEAT and IF keep the context around them, so the lines inside are looked up as if
            // they stood directly in the enclosing block. Other openers set a context of their
            // own.
            const int pushed = (id == kKeywordRepeat || id == kKeywordIf) ? context : id;
            open.push_back({i, pushed});
        }
    }
    if (!open.empty())
        ReportError(Format("Macro nesting error in %s at line: %d\n", macro.name, lastLine), -3);
}
