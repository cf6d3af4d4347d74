// The TEXT block and ADDTEXT: the text settings of the add-text command, and the text runner that
// writes a line's text into the command's text file and starts the command with the line's points.
// The text file is made once per run of the program in the per-user session folder, exclusively
// (never a file someone else put there), and the same file is written again for every text.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "macro/MacroState.h"
#include "model/Text.h"
#include "platform/Paths.h"

namespace textblock {
namespace {

constexpr int kTextBlock = 0xB013;
constexpr int kRedlineBlock = 0xB014;
constexpr int kCmdAddText = 1360;
constexpr const char* kMacroTextFile = "_macrotext_.tmp";

tagTEXT& Text() { return GetDesignEnv().Text; }

// The path of the text file this run made, "" before the first text.
std::string& MadeTextFile()
{
    static std::string path;
    // A reset session removes the file it made, so that the next one can make it again.
    static const int reset = RegisterSessionReset(SessionTier::Commands, "macro.textFile", [] {
        if (!path.empty())
            ::unlink(path.c_str());
        path.clear();
    });
    (void)reset;
    return path;
}

// The text file for the add-text command, made on first use; "" with the log line when it cannot
// be made.
std::string TextFile()
{
    std::string& made = MadeTextFile();
    if (!made.empty())
        return made;
    const std::string path = SessionTempPath(kMacroTextFile);
    const int fd = path.empty() ? -1 : CreateExclusive(path);
    if (fd < 0) {
        AddLogLine("Can't open temp file: \"" + path + "\".", LOG_ERROR);
        return {};
    }
    ::close(fd);
    made = path;
    return made;
}

// Replaces the file's text; false when it could not be written whole.
bool WriteText(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    return ::close(fd) == 0 && ok;
}

// A first argument that is text (quoted or a string variable) and where the rest of the line
// starts; without one the whole line is the rest.
bool SplitLeadingText(std::string_view args, std::string& text, std::string_view& rest)
{
    rest = args;
    if (args.empty())
        return false;
    size_t end = 0;
    if (args[0] == '"') {
        end = 1;
        while (end < args.size() && args[end] != '"')
            end += args[end] == '\\' && end + 1 < args.size() ? 2 : 1;
        end = std::min(end + 1, args.size());
    } else if (args[0] == '$') {
        end = args.find(',');
        if (end == std::string_view::npos)
            end = args.size();
        const int v = FindMacroVariable(args.substr(1, end - 1));
        if (v < 0 || MacroVariableAt(v).type != kVarString)
            return false;
    } else {
        return false;
    }
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args.substr(0, end));
    text = list.params[0].value;
    rest = args.substr(end);
    if (!rest.empty() && rest.front() == ',')
        rest.remove_prefix(1);
    return true;
}

bool PrepareText(std::string_view args, std::string_view& rest)
{
    std::string text;
    if (SplitLeadingText(args, text, rest)) {
        const std::string path = TextFile();
        if (path.empty())
            return false;
        if (!WriteText(path, text + "\n")) {
            AddLogLine("Can't open temp file: \"" + path + "\".", LOG_ERROR);
            return false;
        }
        Text().TempFilePath = path;
        return true;
    }
    // No text was ever given: nothing to add.
    return !MadeTextFile().empty();
}

// A TEXT block directly inside REDLINE only sets the text: the REDLINE block's GO adds it.
bool InRedlineText()
{
    const std::vector<tagMACCONTEXT>& stack = MacroRun().stack;
    return stack.size() >= 2 && stack.back().id == kTextBlock && stack[stack.size() - 2].id == kRedlineBlock;
}

bool AddText(const tagMACKEYWORD&, std::string_view args)
{
    if (InRedlineText())
        return true;
    std::string_view rest;
    if (PrepareText(args, rest))
        RunInteractiveFromMacro(kCmdAddText, rest, false);
    return true;
}

int Length(double inches)
{
    int db = 0;
    if (!std::isfinite(inches) || !ToDbUnitsChecked(inches, false, 0, db) || db < 0)
        MacroError(kMacroDataError, "Value out of range");
    return db;
}

template <int tagTEXT::*Field>
bool TextLength(const tagMACKEYWORD&, std::string_view args)
{
    Text().*Field = Length(FirstMacroSetting(args).number);
    return true;
}

template <std::int16_t tagTEXT::*Field>
bool TextDegrees(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t v = RoundMacroValue(FirstMacroSetting(args).number);
    if (v < -360 || v > 360)
        MacroError(kMacroSyntax, "Invalid angle specified.");
    Text().*Field = static_cast<std::int16_t>(v);
    return true;
}

// FONT "<name>": the font of the text settings, as the text settings are recorded: a stroke font
// the program has loaded by that name (in any case), else the TrueType family of that name. An
// empty name leaves the font; a number names no font.
bool TextFont(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args, 1);
    if (!s.given || !s.isText)
        MacroError(kMacroSyntax, "TEXT: Invalid 'FONT' value");
    if (s.text.empty())
        return true;
    STRID stroke = 0;
    for (const STRID id : GetEnvironment().GetStrokeFontNames())
        if (const char* name = StringPtr(id); !stroke && name && SameNoCase(name, s.text))
            stroke = id;
    Text().FontType = stroke ? TEXT_FONT_STROKE : TEXT_FONT_TRUETYPE;
    Text().FontName = stroke ? stroke : StringId(s.text);
    return true;
}

bool TextMirror(const tagMACKEYWORD&, std::string_view args)
{
    Text().Mirror = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

template <double tagTEXT::*Field>
bool TextSpacing(const tagMACKEYWORD&, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    if (!std::isfinite(v) || v < 0)
        MacroError(kMacroSyntax, "Invalid spacing specified.");
    Text().*Field = v;
    return true;
}

// FILE: the user's text file; its lines are the text the next GO adds.
bool TextFileName(const tagMACKEYWORD&, std::string_view args)
{
    const std::string name = FirstMacroSetting(args).text;
    Text().FileName = name;
    std::FILE* in = std::fopen(name.c_str(), "rb");
    if (!in) {
        AddLogLine("Can't open text file: \"" + name + "\".", LOG_ERROR);
        return true;
    }
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        text.append(buffer, n);
    std::fclose(in);
    const std::string path = TextFile();
    if (path.empty())
        return true;
    if (!WriteText(path, text))
        AddLogLine("Can't open temp file: \"" + path + "\".", LOG_ERROR);
    else
        Text().TempFilePath = path;
    return true;
}

// SAVESETTINGS n[, n ...]: the text settings saved under the groups named by 1-5; 0 saves
// "Text" and all five. The groups before a bad value are saved already.
bool TextSaveSettings(const tagMACKEYWORD&, std::string_view args)
{
    static const char* const kGroups[] = {"Text",
                                          "Add Text Settings",
                                          "Add Redline Text Settings",
                                          "Add Redline Balloon Settings",
                                          "Add Note Balloon Settings",
                                          "Add Dimension Settings"};
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 1 || n > 5)
        MacroError(kMacroSyntax, "TEXT SAVESETTINGS - Invalid parameter list, 1 to 5 parameters required, " +
                                     std::to_string(n) + " parameters provided");
    for (int i = 0; i < n; ++i) {
        const double v = list.params[static_cast<size_t>(i)].number;
        // Whole groups, as the message shows the value.
        const long long group = std::isfinite(v) && std::fabs(v) < 2e9 ? static_cast<long long>(v) : -1;
        if (group < 0 || group > 5) {
            const long long shown = group;
            MacroError(kMacroSyntax, "TEXT SAVESETTINGS - parameter " + std::to_string(i + 1) +
                                         " value is invalid - value is " + std::to_string(shown) +
                                         ", valid values are 0 - 5 inclusive");
        }
        if (group == 0) {
            for (const char* name : kGroups)
                MacroShell().SaveTextSettings(name);
        } else {
            MacroShell().SaveTextSettings(kGroups[group]);
        }
    }
    return true;
}

}  // namespace
}  // namespace textblock

bool PrepareMacroTextFile(std::string_view args, std::string_view& rest) { return textblock::PrepareText(args, rest); }

void RegisterTextBlockBodies()
{
    using textblock::kTextBlock;
    AddMacroBody("ADDTEXT", textblock::AddText);
    AddBlockBody(kTextBlock, "ADDTEXT", textblock::AddText);
    AddBlockBody(kTextBlock, "GO", textblock::AddText);
    AddBlockBody(kTextBlock, "HEIGHT", textblock::TextLength<&tagTEXT::Height>);
    AddBlockBody(kTextBlock, "WIDTH", textblock::TextLength<&tagTEXT::Width>);
    AddBlockBody(kTextBlock, "ROTATE", textblock::TextDegrees<&tagTEXT::Rotate>);
    AddBlockBody(kTextBlock, "SLANT", textblock::TextDegrees<&tagTEXT::Slant>);
    AddBlockBody(kTextBlock, "MIRROR", textblock::TextMirror);
    AddBlockBody(kTextBlock, "LINESPACE", textblock::TextSpacing<&tagTEXT::LSpace>);
    AddBlockBody(kTextBlock, "CHARSPACE", textblock::TextSpacing<&tagTEXT::CSpace>);
    AddBlockBody(kTextBlock, "FILE", textblock::TextFileName);
    AddBlockBody(kTextBlock, "FONT", textblock::TextFont);
    AddBlockBody(kTextBlock, "SAVESETTINGS", textblock::TextSaveSettings);
}
