/*
 * Turns the commands a user runs into macro text, appended to one string in the session's recorder
 * state. Command requests meet in tagMACRORECORDREQUEST::Write, which ends the previous command,
 * types the keyword and its arguments, and usually leaves the line open. Points, numbers and
 * settings blocks then extend that open line until CloseMacroRecordCommand finishes it. The flags
 * lineOpen, atLineStart and settingsWritten carry between calls what has been typed, and so decide
 * the next separator and whether the command needs END. The lookups at the end search the keyword
 * table in both directions, by id and by name.
 */
#include "macro/MacroRecorder.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/ViewCoords.h"
#include "core/Session.h"
#include "macro/Keywords.h"

namespace {

struct tagRECORDERRUN {
    tagMACRORECORDER state;
    // The command number the settings rows are told (none of the rows built reads one yet).
    int lastCommand = -1;
};

tagRECORDERRUN& Run()
{
    static CSessionValue<tagRECORDERRUN> run(SessionTier::Domain, "macro.recorder");
    return *run;
}

// Appends without asking whether recording is on; the entry points test that before they type.
void Type(std::string_view text) { Run().state.text.append(text); }

void TypeQuoted(std::string_view text) { Type(MacroQuoted(text)); }

// Keyword texts shorter than this get one more tab before their first argument, so that the
// arguments of a recorded macro line up.
int LayoutLength(const std::string& keyword)
{
    // One is taken off when the name has a capital I, however many it has: EXPORTDRILL (11
    // letters) counts 10 and gets the extra tab, CHANGETOOLS (also 11) does not.
    const int n = static_cast<int>(keyword.size());
    return keyword.find('I') != std::string::npos ? n - 1 : n;
}

// Called once the keyword and its first arguments are typed but the command may still grow.
// settingsWritten says that settings rows already ended the keyword's own line, so further
// arguments go on GO lines and the command closes with END.
void OpenLine(int keywordId, bool settingsWritten)
{
    tagMACRORECORDER& s = Run().state;
    s.openKeyword = keywordId;
    s.lineOpen = true;
    s.atLineStart = true;
    s.pointsOnLine = 0;
    s.settingsWritten = settingsWritten;
}

// The prefix before a point or number: the first one of a line goes on a GO line inside a
// settings block, or after two tabs; the others follow a comma.
void TypeArgumentPrefix()
{
    tagMACRORECORDER& s = Run().state;
    if (s.atLineStart)
        Type(s.settingsWritten ? "\tGO\t\t" : "\t\t");
    else
        Type(", ");
    s.atLineStart = false;
}

}  // namespace

tagMACRORECORDER& MacroRecorderState() { return Run().state; }

bool IsMacroRecordingActive()
{
    const tagMACRORECORDER& s = Run().state;
    return s.recording || s.parametersOnly;
}

void SetMacroRecording(bool on)
{
    // This has to come before the flag is cleared, because closing types the line end or END only
    // while recording is active.
    if (!on)
        EndMacroRecordCommand();
    Run().state.recording = on;
}

void SetMacroParametersOnly(bool on) { Run().state.parametersOnly = on; }

void tagMACRORECORDREQUEST::Write() const
{
    if (!IsMacroRecordingActive())
        return;
    const std::string keyword = KeywordNameById(keywordId);
    EndMacroRecordCommand();
    tagMACRORECORDER& s = Run().state;
    // Settings alone are written at macro level, not under a command, so no line stays open and
    // RecordMacroNumber has nothing to extend afterwards.
    if (flags & kSettingsOnly) {
        uint16_t settingsFlags = 0;
        const int index = FindKeywordIndexById(keywordId);
        if (index >= 0)
            RecordMacroSettings(settingsFlags, index, kKeywordMacro, Run().lastCommand, 0);
        s.openKeyword = -1;
        s.lineOpen = false;
        return;
    }
    if (!(flags & kNoKeyword))
        Type(keyword);
    // The name sets the tab count even when kNoKeyword keeps it from being typed. A value follows
    // one tab after a long name and two after a short one; a text that comes first follows two or
    // three.
    const bool shortKeyword = LayoutLength(keyword) <= 10;
    bool argumentWritten = false;
    if (flags & kValue) {
        if (shortKeyword)
            Type("\t");
        Type("\t" + std::to_string(value));
        argumentWritten = true;
    }
    if (flags & kYesNo) {
        if (shortKeyword)
            Type("\t");
        Type(yesNo ? "\t$$YES" : "\t$$NO");
        argumentWritten = true;
    }
    const std::pair<uint16_t, const char*> texts[] = {{kText1, text1}, {kText2, text2}, {kText3, text3}};
    for (const auto& [bit, text] : texts) {
        // A null text is skipped even when its bit is set, and doesn't count as a written
        // argument.
        if (!(flags & bit) || !text)
            continue;
        if (argumentWritten) {
            Type(", ");
        } else {
            if (shortKeyword)
                Type("\t");
            Type("\t\t");
        }
        TypeQuoted(text);
        argumentWritten = true;
    }
    // Numbers and points begin with a comma, so an argument has to precede them. Both read
    // number1, so a request sets one of the two bits: kNumber writes it as a plain integer, kPoint
    // writes number1 and number2 as lengths in inches.
    if (flags & kNumber)
        Type(", " + std::to_string(number1));
    if (flags & kPoint)
        Type(", " + FormatMacroNumber(number1) + ", " + FormatMacroNumber(number2));
    // The settings call is asked to write GO and END itself, so OpenLine is skipped and the final
    // call just leaves no command open.
    if (flags & kWholeBlock) {
        uint16_t settingsFlags = 0;
        RecordCommandSettings(keywordId, Run().lastCommand, true, settingsFlags, 1);
        EndMacroRecordCommand();
        return;
    }
    uint16_t settingsFlags = 0;
    const bool settings =
        !(flags & kNoSettings) && RecordCommandSettings(keywordId, Run().lastCommand, false, settingsFlags, 1);
    // The settings have to be recorded first, since they fill the flags that the GO test reads;
    // with kNoSettings the flags stay 0. The line must be open before the command is ended, or
    // closing would type nothing after the GO.
    OpenLine(keywordId, settings);
    if (IsImmediateGoCommand(keywordId, settingsFlags)) {
        Type("\tGO\n");
        EndMacroRecordCommand();
    }
}

namespace {

void PostRecorderRequest(int keywordId, uint16_t flags, const char* text = nullptr, int value = 0, int number1 = 0,
                  int number2 = 0, int yesNo = 0)
{
    tagMACRORECORDREQUEST r;
    r.keywordId = keywordId;
    r.flags = flags;
    r.text1 = text;
    r.value = value;
    r.number1 = number1;
    r.number2 = number2;
    r.yesNo = yesNo;
    r.Write();
}

}  // namespace

void RecordMacroCommand(int keywordId) { PostRecorderRequest(keywordId, 0); }

void RecordMacroCommandName(int keywordId, const char* text)
{
    PostRecorderRequest(keywordId, tagMACRORECORDREQUEST::kText1, text);
}

void RecordMacroCommandNameValue(int keywordId, const char* text, int value)
{
    // The value travels as number1, which is written after the text; the request's value field
    // would be written ahead of it.
    PostRecorderRequest(keywordId, tagMACRORECORDREQUEST::kText1 | tagMACRORECORDREQUEST::kNumber, text, 0, value);
}

void RecordMacroCommandTextAt(int keywordId, const char* text, int x, int y)
{
    PostRecorderRequest(keywordId, tagMACRORECORDREQUEST::kText1 | tagMACRORECORDREQUEST::kPoint, text, 0, x, y);
}

void RecordMacroCommandValue(int keywordId, int value)
{
    PostRecorderRequest(keywordId, tagMACRORECORDREQUEST::kValue, nullptr, value);
}

void RecordMacroYesNo(int keywordId, bool yes)
{
    PostRecorderRequest(keywordId, tagMACRORECORDREQUEST::kYesNo, nullptr, 0, 0, 0, yes ? 1 : 0);
}

void RecordMacroCommandNoSettings(int keywordId) { PostRecorderRequest(keywordId, tagMACRORECORDREQUEST::kNoSettings); }

void RecordMacroSettingsOnly(int keywordId) { PostRecorderRequest(keywordId, tagMACRORECORDREQUEST::kSettingsOnly); }

void RecordDroppedCommand(int keywordId) { PostRecorderRequest(keywordId, tagMACRORECORDREQUEST::kWholeBlock); }

void RecordMacroPoint(int keywordId, bool continuation, int x, int y, int pointsPerLine)
{
    if (!IsMacroRecordingActive())
        return;
    tagMACRORECORDER& s = Run().state;
    // An id of -1 means whichever command is open.
    if (keywordId != -1 && keywordId != s.openKeyword) {
        EndMacroRecordCommand();
        RecordMacroCommand(keywordId);
    }
    // Starting the command may also have finished it, when its GO line follows at once; the point
    // is then dropped.
    if (!s.lineOpen)
        return;
    const std::string point =
        FormatMacroNumber(ShownFromStored(x, 0)) + ", " + FormatMacroNumber(ShownFromStored(y, 1));
    // With a limit of 2 and continuation, points A to E give the lines A, B, C and C, D, E: the
    // third point ends one line and starts the next, where it counts as the first. Without
    // continuation C only starts the new line. A limit of -1 leaves the count alone.
    if (pointsPerLine != -1 && ++s.pointsOnLine > pointsPerLine) {
        if (continuation)
            Type(", " + point);
        s.atLineStart = true;
        s.pointsOnLine = 1;
        Type("\n");
        // Inside a settings block the new line starts with GO, typed by the argument prefix, so
        // the keyword isn't repeated.
        if (!s.settingsWritten)
            Type(KeywordNameById(s.openKeyword));
    }
    TypeArgumentPrefix();
    Type(point);
}

void RecordMacroNumber(int value)
{
    if (!IsMacroRecordingActive() || !Run().state.lineOpen)
        return;
    // Numbers share the separators of points but don't count towards the points on a line.
    TypeArgumentPrefix();
    Type(std::to_string(value));
}

void RecordMacroSettingsBlock(int contextId, int subKeywordId)
{
    tagMACRORECORDER& s = Run().state;
    if (!IsMacroRecordingActive() || !s.lineOpen)
        return;
    // The first settings block ends the keyword's line; later ones follow the rows already there.
    if (!s.settingsWritten)
        Type("\n");
    uint16_t flags = 0;
    const int index = FindKeywordIndexById(subKeywordId);
    if (index >= 0)
        RecordMacroSettings(flags, index, contextId, Run().lastCommand, 1);
    // Set even when the sub-keyword isn't in the table: from here on points go on GO lines and the
    // command closes with END.
    s.settingsWritten = true;
    s.atLineStart = true;
}

void RecordMacroTextLine(int keywordId, std::string_view text)
{
    if (!IsMacroRecordingActive())
        return;
    // With -1 or the open command's own id, the open command isn't ended first. The text is typed
    // as given, so an argument that needs quotes has to come through MacroQuoted. No line is
    // opened here.
    if (keywordId != -1 && keywordId != Run().state.openKeyword)
        EndMacroRecordCommand();
    Type(KeywordNameById(keywordId));
    Type("\t");
    Type(text);
    Type("\n");
}

void RecordMacroGoBlock(int keywordId, const std::vector<tagRECORDEDSETTING>& settings)
{
    if (!IsMacroRecordingActive())
        return;
    // The block below is complete, END included, and opens no command, so a later point with this
    // keyword starts a new one.
    EndMacroRecordCommand();
    Type(KeywordNameById(keywordId));
    Type("\n");
    for (const tagRECORDEDSETTING& setting : settings) {
        Type("\t");
        Type(setting.name);
        Type("\t");
        if (setting.quoted)
            TypeQuoted(setting.value);
        else
            Type(setting.value);
        Type("\n");
    }
    Type("\tGO\nEND\n");
    Run().state.atLineStart = true;
}

void EndMacroRecordCommand() { CloseMacroRecordCommand(false); }

void CloseMacroRecordCommand(bool withGo)
{
    tagMACRORECORDER& s = Run().state;
    if (IsMacroRecordingActive() && s.lineOpen) {
        if (withGo) {
            Type("\tGO\n");
            s.atLineStart = true;
        }
        if (s.settingsWritten) {
            // After a GO line or settings rows the text already stands at a line start; after a
            // point it doesn't, and END needs a line of its own.
            if (!s.atLineStart)
                Type("\n");
            Type("END\n");
        } else {
            Type("\n");
        }
    }
    // Reset even when recording is off, so that a later point can't continue a stale command.
    s.lineOpen = false;
    s.openKeyword = -1;
}

std::string FormatMacroNumber(int length)
{
    char buffer[32];
    // There are 2540000 units to the inch: 3810000 gives 1.5 and 3333333 gives 1.312. Trailing
    // zeros are dropped, and lengths under 0.0001 inch come out with an exponent, 127 as 5e-05.
    std::snprintf(buffer, sizeof buffer, "%0.4g", length / 2540000.0);
    return buffer;
}

bool IsImmediateGoCommand(int keywordId, uint16_t settingsFlags)
{
    static constexpr const char* kGroupOrLayer[] = {
        "ERASE",    "ROTATE",   "TRANSCODE",     "DCODESCALE",   "POLARITY",           "MIRROR",
        "CONVERTSTENCILS", "CHANGETOOLS", "DRAWNPADS", "SEGMENTARCS", "MILLPATHCOMPENSATION", "POLYOVERUNDERSIZE",
        "DELETEBREAKTAB", "ADDBREAKTAB"};
    static constexpr const char* kWindowOff[] = {"DRC", "DAVAZI", "TEARDROPS", "PADREMOVAL", "EXPORTDRILL", "FIXSS",
                                                 "EXPORTAOT"};
    static constexpr const char* kAlways[] = {
        "LOADSTACKUP", "DCEXPAND",      "SCALELAYERS",    "IMPORTAP",       "IMPORTDXF",          "EXPORTDXF",
        "ADVANCEDSORT", "STENCILSHAPE", "GERBER2NC",      "ADDARRAY",       "OPTIMIZENC",         "UNSEGMENTARCS",
        "NC2GERBER",   "RASTER2VECTOR", "SPREAD",         "PLOTHPGL",       "PLOTPS",             "COMPOSITE2LAYER",
        "SETUPBREAKTABS", "PARTIDBYLIB", "PARTIDBYPACKAGE", "LOADFOOTPRINTLIBRARY", "GENERATEPASTE",
        "SAVEPASTELAYERREPORT"};
    // Keywords sharing an id follow the rule of the id.
    const auto named = [keywordId](const auto& list) {
        for (const char* k : list) {
            // Names are turned into ids through the macro-level keywords; a name missing from the
            // table matches nothing.
            const int index = FindKeywordIndexByName(k, true);
            if (index >= 0 && MacroKeywordAt(index).id == keywordId)
                return true;
        }
        return false;
    };
    if (named(kAlways))
        return true;
    // The settings decide here: ERASE gets its GO at once when the flags hold 4 or 8, but not when
    // they are 0.
    if (named(kGroupOrLayer))
        return (settingsFlags & (kRecordGroupMode | kRecordLayerMode)) != 0;
    if (named(kWindowOff))
        return (settingsFlags & kRecordWindowOff) != 0;
    return false;
}

int FindKeywordIndexById(int id)
{
    // The first match wins, so keywords sharing an id are all recorded under the name that comes
    // first in the table.
    for (int i = 0; i < MacroKeywordCount(); ++i)
        if (MacroKeywordAt(i).id == id)
            return i;
    return -1;
}

int FindKeywordIndexByName(std::string_view text, bool topLevel)
{
    for (int i = 0; i < MacroKeywordCount(); ++i) {
        const tagMACKEYWORD& k = MacroKeywordAt(i);
        // Only the first context decides the level, so every table entry needs at least one.
        if ((*k.contexts == kContextMacro) == topLevel && text == k.keyword)
            return i;
    }
    return -1;
}

std::string KeywordNameById(int id)
{
    const int index = FindKeywordIndexById(id);
    return index >= 0 ? std::string(MacroKeywordAt(index).keyword) : std::string();
}

bool KeywordHasContext(int index, int commandId)
{
    // An index of -1 from a failed lookup can be passed straight in and gives false.
    if (index < 0 || index >= MacroKeywordCount())
        return false;
    const int* c = MacroKeywordAt(index).contexts;
    // The list ends at -1, or after 32 entries if none is met.
    for (int n = 0; n < 32 && c[n] != -1; ++n)
        if (c[n] == commandId)
            return true;
    return false;
}

std::string MacroQuoted(std::string_view text)
{
    std::string out = "\"";
    // One pass over the input, so the backslashes added by an escape aren't escaped again. Other
    // bytes are copied unchanged, and an empty text gives just the two quotes.
    for (const char c : text) {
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
            out += c;
        }
    }
    return out + "\"";
}
