#include "macro/MacroDeveloper.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "appsvc/Env.h"
#include "core/Port.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "macro/KeywordInfo.h"
#include "macro/Keywords.h"
#include "macro/Macro.h"

const char* const kMacroOpenTemplate = "MACRO MacroName\n\nENDMACRO\n";
const char* const kMacroNewTemplate = "MACRO (Put macro name here)\n\nENDMACRO\n";
const char* const kMacroNamePlaceholder = "(Put macro name here)";

namespace {

constexpr int kElseKeyword = 0xA940;
constexpr int kEndKeyword = 0xA990;
constexpr int kRepeatKeyword = 0xA920;
constexpr int kIfKeyword = 0xA930;
// Deeper blocks are written at the deepest level rather than refused: formatting never fails.
constexpr int kMaxBeautifyDepth = 79;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Lines of a text that may end them with LF, CR LF or CR; a final break ends the last line.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

class CNoDebugPause final : public IMacroDebugPause {
public:
    // Without a developer window there is nobody to press a button: go on.
    bool PauseAtLine(int) override { return true; }
};
constinit TPort<IMacroDebugPause, CNoDebugPause> g_pause;

std::string Printed(const char* format, double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

}  // namespace

// ---- Formatting and files -------------------------------------------------------------------------

std::string BeautifyMacroFile(std::string_view text)
{
    std::vector<int> stack{kContextFile};
    int level = 0;
    int depth = 0;
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    auto write = [&out](int tabs, std::string_view line) {
        out.append(static_cast<size_t>(std::max(tabs, 0)), '\t');
        out.append(line);
        out.push_back('\n');
    };
    for (std::string_view line : SplitLines(text)) {
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) {
            out.push_back('\n');
            continue;
        }
        const std::string_view body = line.substr(first);
        const int id = BlockKeywordAt(body, stack.back(), depth);
        if (id == 0) {
            write(level, body);
        } else if (id == kElseKeyword) {
            write(level - 1, body);
        } else if (id == kEndKeyword) {
            level = std::max(level - 1, 0);
            write(level, body);
            if (stack.size() > 1) {
                stack.pop_back();
                --depth;
            }
        } else {
            write(level, body);
            if (depth < kMaxBeautifyDepth) {
                stack.push_back(id == kRepeatKeyword || id == kIfKeyword ? stack.back() : id);
                ++level;
                ++depth;
            }
        }
    }
    return out;
}

bool MacroFileHasMacro(std::string_view name, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() < 5 || !EqualNoCase(std::string_view(line).substr(0, 5), "MACRO"))
            continue;
        size_t i = 5;
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        size_t end = i;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        if (end > i && EqualNoCase(std::string_view(line).substr(i, end - i), name))
            return true;
    }
    return false;
}

std::string MacroDeveloperTitle(const std::string& path, bool recording)
{
    std::string title = path.empty() ? std::string() : path + " - ";
    title += kMacroDeveloperName;
    if (recording)
        title += " (Recording)";
    return title;
}

std::string MacroDeveloperStatus(long line, int column)
{
    return "Ln " + std::to_string(line) + ", Col " + std::to_string(column);
}

// ---- Debugger -----------------------------------------------------------------------------------

tagMACRODEBUG& MacroDebugState()
{
    static CSessionValue<tagMACRODEBUG> v(SessionTier::Commands, "macro.debugState");
    return *v;
}

void InstallMacroDebugPause(IMacroDebugPause* pause) { g_pause.Install(pause); }
IMacroDebugPause& MacroDebugPause() { return g_pause.Get(); }

bool MacroDebugLineHook(int zeroBasedLine)
{
    tagMACRODEBUG& d = MacroDebugState();
    if (!d.stepMode)
        return true;
    d.paused = true;
    d.continuePressed = d.stepPressed = d.stopPressed = false;
    const bool goOn = MacroDebugPause().PauseAtLine(zeroBasedLine);
    d.paused = false;
    return goOn;
}

CScriptedMacroDebugPause::CScriptedMacroDebugPause(std::vector<MacroDebugPress> presses)
    : m_presses(std::move(presses))
{
}

bool CScriptedMacroDebugPause::PauseAtLine(int zeroBasedLine)
{
    m_lines.push_back(zeroBasedLine);
    if (m_onPause)
        m_onPause(zeroBasedLine);
    const MacroDebugPress press = m_next < m_presses.size() ? m_presses[m_next++] : MacroDebugPress::Continue;
    switch (press) {
    case MacroDebugPress::Continue:
        MacroDeveloperRun();
        break;
    case MacroDebugPress::Step:
        MacroDeveloperStep();
        break;
    case MacroDebugPress::Stop:
        MacroDeveloperStop();
        break;
    case MacroDebugPress::Quit:
        return false;
    }
    return true;
}

MacroDevAction MacroDeveloperRun()
{
    tagMACRODEBUG& d = MacroDebugState();
    if (d.paused) {
        d.continuePressed = true;
        d.stepMode = false;
    } else if (d.stepMode) {
        d.stepMode = false;
    } else if (!GetDesignEnv().MacroRunning) {
        return MacroDevAction::StartRun;
    }
    return MacroDevAction::None;
}

MacroDevAction MacroDeveloperStep()
{
    tagMACRODEBUG& d = MacroDebugState();
    if (d.paused) {
        d.stepPressed = true;
        return MacroDevAction::None;
    }
    d.stepMode = true;
    return GetDesignEnv().MacroRunning ? MacroDevAction::None : MacroDevAction::StartRun;
}

void MacroDeveloperStop()
{
    tagMACRODEBUG& d = MacroDebugState();
    RequestMacroStop();
    if (d.paused)
        d.stopPressed = true;
}

std::string MacroDeveloperRunRefusal(bool saveSucceeded)
{
    if (!saveSucceeded)
        return "Macro file not saved--not running macro";
    MacroDebugState().fromDeveloper = true;
    return {};
}

bool MacroDeveloperRunEnded()
{
    tagMACRODEBUG& d = MacroDebugState();
    const bool wasStepping = d.stepMode;
    d.fromDeveloper = false;
    d.stepMode = false;
    return wasStepping;
}

tagMACRODEVENABLE MacroDeveloperEnabling(bool recording, bool macroRunning)
{
    const tagMACRODEBUG& d = MacroDebugState();
    tagMACRODEVENABLE e{};
    e.run = !recording && !(macroRunning && !d.stepMode);
    e.step = !recording && !(macroRunning && !d.fromDeveloper);
    e.stop = macroRunning && !recording;
    e.beautify = !recording && !(macroRunning && d.fromDeveloper);
    return e;
}

// ---- Dropped keywords ---------------------------------------------------------------------------

void PlaceDroppedKeyword(tagMACROEDIT& edit, size_t n)
{
    std::string& t = edit.text;
    const size_t caret = std::min(edit.caret, t.size());
    const size_t lineStart = t.rfind('\n', caret == 0 ? std::string::npos : caret - 1) == std::string::npos
        ? 0
        : t.rfind('\n', caret - 1) + 1;
    const size_t column = caret - lineStart;
    const bool atEnd = caret == t.size() || t[caret] == '\n';
    if (column < n) {
        // The keyword is not before the caret: leave the text as dropped.
    } else if (atEnd && column == n) {
        // Alone on its line already.
    } else if (atEnd) {
        t.insert(caret - n, 1, '\n');
        edit.caret = caret + 1;
    } else if (column == n) {
        t.insert(caret, 1, '\n');
        edit.caret = caret;
    } else {
        const std::string keyword = t.substr(caret - n, n);
        t.erase(caret - n, n);
        t.insert(lineStart, keyword + "\n");
        edit.caret = lineStart + n;
    }
    edit.selStart = edit.selEnd = edit.caret;
}

void InsertKeywordSyntax(tagMACROEDIT& edit, std::string_view syntax)
{
    std::string typed = " ";
    typed += syntax;
    edit.caret = std::min(edit.caret, edit.text.size());
    edit.text.insert(edit.caret, typed);
    edit.caret += typed.size();
    edit.selEnd = edit.caret;
    edit.selStart = edit.caret - syntax.size();
}

void RemoveBeforeCaret(tagMACROEDIT& edit, size_t n)
{
    edit.caret = std::min(edit.caret, edit.text.size());
    n = std::min(n, edit.caret);
    edit.text.erase(edit.caret - n, n);
    edit.caret -= n;
    edit.selStart = edit.selEnd = edit.caret;
}

bool MacroLineRange(std::string_view text, int line, size_t& begin, size_t& end)
{
    if (line < 0)
        return false;
    size_t pos = 0;
    for (int i = 0; i < line; ++i) {
        const size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos)
            return false;
        pos = nl + 1;
    }
    begin = pos;
    const size_t nl = text.find('\n', pos);
    end = nl == std::string_view::npos ? text.size() : nl;
    return true;
}

// ---- Watch rows ---------------------------------------------------------------------------------

std::vector<tagMACROWATCHROW> SystemWatchRows()
{
    std::vector<tagMACROWATCHROW> rows;
    for (int i = 0; i < MacroKeywordInfoCount(); ++i) {
        const std::string_view k = MacroKeywordInfoAt(i).keyword;
        if (k.substr(0, 2) == "$$")
            rows.push_back({std::string(k), kWatchNoValue, {}, {}});
    }
    RefreshWatchRows(rows);
    return rows;
}

std::vector<tagMACROWATCHROW> UserWatchRows() { return std::vector<tagMACROWATCHROW>(4); }

bool LiveSystemValue(std::string_view name, double& value)
{
    const tagDESIGNENV& env = GetDesignEnv();
    if (name == "$MAXLAYERS")
        value = GetLayerTable()->GetCount();
    else if (name == "$ACTIVELAYER")
        value = env.ActiveLayer + 1;
    else if (name == "$CURRENTDCODE")
        value = env.CurrentDcode;
    else if (name == "$SELGRPCNT")
        value = GetSelectedItemCount();
    else if (name == "$CALLDEPTH")
        value = MacroCallDepth();
    else
        return false;
    return true;
}

void ShowWatchValue(tagMACROWATCHROW& row)
{
    if (row.name.empty())
        return;
    const std::string name = row.name.substr(1);
    const int index = FindMacroVariable(name);
    if (index < 0) {
        row.value = "(not set)";
        return;
    }
    double live = 0;
    if (LiveSystemValue(name, live)) {
        row.image = kWatchReal;
        row.value = Printed("%g", live);
        return;
    }
    const CMacroVariable& v = MacroVariableAt(index);
    if (v.type == kVarString) {
        row.image = kWatchText;
        row.value = "\"" + v.text + "\"";
        row.length = std::to_string(v.text.size());
    } else if (v.type == kVarReal) {
        row.image = kWatchReal;
        row.value = Printed("%g", v.real);
    } else if (v.type == kVarInteger) {
        row.image = kWatchInteger;
        row.value = std::to_string(v.integer);
    }
}

void RefreshWatchRows(std::vector<tagMACROWATCHROW>& rows)
{
    for (tagMACROWATCHROW& row : rows)
        ShowWatchValue(row);
}

void NameUserWatchRow(tagMACROWATCHROW& row, std::string_view text)
{
    row.name = (!text.empty() && text.front() == '$') ? std::string(text) : "$" + std::string(text);
}

void KeepOneEmptyUserWatchRow(std::vector<tagMACROWATCHROW>& rows, int& lastNamed)
{
    int last = -1;
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i)
        if (!rows[static_cast<size_t>(i)].name.empty()) {
            last = i;
            break;
        }
    if (last > lastNamed)
        rows.insert(rows.begin() + last + 1, tagMACROWATCHROW{});
    lastNamed = last;
}
