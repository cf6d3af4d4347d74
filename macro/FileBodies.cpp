// The file, format, log, folder and program keywords.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "core/Exceptions.h"
#include "io/native/StackupFile.h"
#include "layers/Stackup.h"
#include "layers/StackupEditorData.h"
#include "layers/StackupMerge.h"
#include "layers/StackupSections.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroFormat.h"
#include "macro/MacroShell.h"
#include "macro/MacroState.h"
#include "platform/Paths.h"

namespace {


// The open-file slot a file variable holds; -14 for anything else.
int FileSlot(const tagMACPARAM& p)
{
    // Only an integer variable can name a file here, since FileOpen stores the slot with
    // SetIntegerVariable. The low three bits of kind hold the variable type, and an index below 0
    // means the argument is no variable.
    if (p.variable < 0 || (p.kind & 7) != kVarInteger) {
        MacroError(kMacroFileNotOpen);
        return 0;
    }
    // FileOpen leaves 0 in the variable when the open failed, so using that variable ends here
    // with the not-open error. The range is tested on the 64-bit value, before the cast to int
    // could cut a large number down to a valid slot.
    const std::int64_t slot = MacroVariableAt(p.variable).integer;
    if (slot < 1 || slot > kMaxOpenMacroFiles) {
        MacroError(kMacroFileNotOpen);
        return 0;
    }
    // The stream returned is not used here; callers that need it pass the slot to MacroFileAt
    // again, while FileClose needs just the number.
    MacroFileAt(static_cast<int>(slot));
    return static_cast<int>(slot);
}

// Accepts r, w or a, followed by at most one '+' and one 'b' in either order: "rb+" and "r+b"
// pass, "r++" and "rt" do not.
bool ValidMode(std::string_view m)
{
    // The empty test has to come first because m[0] is read in the same condition. Three
    // characters are the longest valid form: the letter, 'b' and '+'.
    if (m.empty() || m.size() > 3 || !std::strchr("rwa", m[0]))
        return false;
    int plus = 0, binary = 0;
    for (size_t i = 1; i < m.size(); ++i) {
        if (m[i] == '+')
            ++plus;
        else if (m[i] == 'b')
            ++binary;
        else
            return false;
    }
    return plus <= 1 && binary <= 1;
}

// A file that cannot be opened does not stop the macro: the variable becomes 0 and $STATUS 0, and
// the macro can test either. A malformed mode does stop it.
bool FileOpen(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(3, {kVarReal | kVarInteger, kArgText, kArgText});
    ParseMacroArguments(list, args);
    const int variable = list.params[0].variable;
    const std::string& path = list.params[1].value;
    const std::string& mode = list.params[2].value;
    // At most 16 characters of the mode are quoted, so a long text passed by mistake does not fill
    // the message.
    if (!ValidMode(mode))
        MacroError(kMacroSyntax, "Invalid file mode \"" + mode.substr(0, 16) + "\"");
    // An empty path counts as a failed open without OpenMacroFile being called.
    const int slot = path.empty() ? 0 : OpenMacroFile(path, mode);
    SetIntegerVariable(variable, slot > 0 ? slot : 0);
    SetMacroStatus(slot > 0 ? 1 : 0);
    return true;
}

bool FileClose(const tagMACKEYWORD&, std::string_view args)
{
    // The raw text is tested before parsing, so a literal in place of a variable is reported as a
    // syntax error and not as a file that is not open.
    if (args.empty() || args[0] != '$')
        MacroError(kMacroSyntax);
    // Variables of all three types are let through here; FileSlot then turns away those that are
    // not integers.
    tagMACPARAMLIST list = MacroArgs(1, {kVarString | kVarReal | kVarInteger | kArgMustExist});
    ParseMacroArguments(list, args);
    // The variable keeps its slot number after the close; nothing here sets it back to 0.
    SetMacroStatus(CloseMacroFile(FileSlot(list.params[0])) ? 1 : 0);
    return true;
}

// Gives the variable type an argument must have to receive a conversion's value. Kinds other than
// text and real are taken as integer.
int MaskOf(FormatKind kind)
{
    switch (kind) {
    case FormatKind::Text:
        return kVarString;
    case FormatKind::Real:
        return kVarReal;
    default:
        return kVarInteger;
    }
}

// An empty format reads one whole line (an empty line too) into the text variable; $STATUS 0
// at the end of the input.
bool ReadLine(bool file, std::string_view args)
{
    // The arguments are parsed again from the start, now with a third one that must be a text
    // variable.
    tagMACPARAMLIST list =
        MacroArgs(3, {file ? kVarInteger | kVarReal | kArgMustExist : kArgText, kArgText, kVarString});
    ParseMacroArguments(list, args);
    std::string line;
    bool any = false;
    if (file) {
        std::FILE* f = MacroFileAt(FileSlot(list.params[0]));
        // The character is held in an int so that EOF stays distinct from a byte of value 0xFF.
        for (int c; (c = std::fgetc(f)) != EOF;) {
            // Set before the newline test, so an empty line counts as read and gives an empty text
            // with $STATUS 1. Just an input with nothing left keeps this false.
            any = true;
            if (c == '\n')
                break;
            // Characters beyond the limit are still read from the file and dropped, so the next
            // read starts at the next line and not in the rest of this one.
            if (line.size() < kMaxScannedText)
                line += static_cast<char>(c);
        }
    } else {
        const std::string& source = list.params[0].value;
        any = !source.empty();
        // Without a newline find gives npos, and the smaller value is then the length limit. The
        // text "ab\ncd" yields "ab". The source itself is not shortened, so a second STRREAD of
        // the same text gives the same line.
        line = source.substr(0, std::min(source.find('\n'), kMaxScannedText));
    }
    // Takes off the carriage return of a CR LF line end: "abc\r\n" arrives as "abc".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // At the end of the input the variable keeps its earlier text, so a macro must look at $STATUS
    // to notice the end.
    if (any)
        SetStringVariable(list.params[2].variable, line);
    SetMacroStatus(any ? 1 : 0);
    return true;
}

// Parses the arguments twice, because the types of the target variables depend on the format. The
// first pass fetches the format, the second checks each target against its conversion.
bool Read(const tagMACKEYWORD& k, std::string_view args)
{
    const bool file = std::strcmp(k.keyword, "FILEREAD") == 0;
    tagMACPARAMLIST head = MacroArgs(2, {file ? kVarInteger | kVarReal | kArgMustExist : kArgText, kArgText});
    if (ParseMacroArguments(head, args) < 2)
        MacroError(kMacroSyntax, "2 parameters required");
    std::string error;
    // An empty format has no conversions to scan for and means a plain line read.
    if (head.params[1].value.empty())
        return ReadLine(file, args);
    const auto format = ParseReadFormat(head.params[1].value, &error);
    if (!format) {
        MacroError(kMacroSyntax, error);
        return true;
    }
    // Slots 0 and 1 are the source and the format, so conversion i belongs to slot i + 2. A format
    // with one integer and one text conversion gives slot 2 an integer variable, slot 3 a text
    // variable, and wanted = 4.
    tagMACPARAMLIST list = MacroArgs(25, {});
    list.params[0].kind = file ? kVarInteger | kVarReal | kArgMustExist : kArgText;
    list.params[1].kind = kArgText;
    for (size_t i = 0; i < format->conversions.size(); ++i)
        list.params[i + 2].kind = MaskOf(format->conversions[i].kind);
    list.wanted = static_cast<int>(format->conversions.size()) + 2;
    ParseMacroArguments(list, args);
    std::vector<tagFORMATVALUE> values;
    int n;
    // Both sources go through the same ScanValues, so a format is handled alike for a file and for
    // a text.
    if (file) {
        CStreamScanSource src(MacroFileAt(FileSlot(list.params[0])));
        n = ScanValues(*format, src, values);
    } else {
        CStringScanSource src(list.params[0].value);
        n = ScanValues(*format, src, values);
    }
    // The loop is bounded by the count returned and by the values present, and a count of -1 skips
    // it. Variables beyond the last value read keep what they held.
    for (int i = 0; i < n && static_cast<size_t>(i) < values.size(); ++i) {
        const int var = list.params[static_cast<size_t>(i) + 2].variable;
        const tagFORMATVALUE& v = values[static_cast<size_t>(i)];
        if (v.kind == FormatKind::Text)
            SetStringVariable(var, v.text);
        else if (v.kind == FormatKind::Real)
            SetRealVariable(var, v.real);
        else
            SetIntegerVariable(var, v.integer);
    }
    // Only -1 gives $STATUS 0. A scan that filled no variable but returned 0 still gives 1, so the
    // status does not tell how many values were read.
    SetMacroStatus(n == -1 ? 0 : 1);
    return true;
}

// Works in two passes like Read: the format is parsed first, since its conversions decide how many
// value arguments must follow.
bool Write(const tagMACKEYWORD& k, std::string_view args)
{
    const bool file = std::strcmp(k.keyword, "FILEWRITE") == 0;
    tagMACPARAMLIST head = MacroArgs(2, {file ? kVarInteger | kVarReal | kArgMustExist : kVarString, kArgText});
    if (ParseMacroArguments(head, args) < 2)
        MacroError(kMacroSyntax, "2 parameters required");
    std::string error;
    const auto format = ParseWriteFormat(head.params[1].value, &error);
    if (!format) {
        MacroError(kMacroSyntax, error);
        return true;
    }
    tagMACPARAMLIST list = MacroArgs(25, {head.params[0].kind & 7, kArgText});
    // Replaces the provisional kind set from the first pass with the full mask for the target: a
    // file variable for FILEWRITE, a text variable for STRWRITE.
    list.params[0].kind = file ? kVarInteger | kVarReal | kArgMustExist : kVarString;
    // Any kind of value is accepted for any conversion; the loop below sorts out what was really
    // given.
    for (size_t i = 0; i < format->conversions.size(); ++i)
        list.params[i + 2].kind = kArgAnyValue;
    list.wanted = static_cast<int>(format->conversions.size()) + 2;
    ParseMacroArguments(list, args);
    std::vector<tagFORMATVALUE> values;
    // Turns each argument into a tagged value, by what the argument is first and by the conversion
    // letter only for an expression. The values keep the order of the conversions, which
    // FormatValues gets alongside them.
    for (size_t i = 0; i < format->conversions.size(); ++i) {
        const tagMACPARAM& p = list.params[i + 2];
        tagFORMATVALUE v;
        if ((p.kind & 7) == kVarString || p.kind == kArgQuoted) {
            v.kind = FormatKind::Text;
            v.text = p.value;
        } else if ((p.kind & 7) == kVarInteger) {
            // Read from the variable itself and not through number, which is handled as a double:
            // a double holds whole numbers exactly only up to 2^53.
            v.kind = FormatKind::Integer;
            v.integer = MacroVariableAt(p.variable).integer;
        } else if (p.kind == kArgExpression) {
            // A literal number is an integer for the integer conversions.
            const char c = format->conversions[i].conversion;
            if (c == 'd' || c == 'x' || c == 'X') {
                v.kind = FormatKind::Integer;
                v.integer = RoundMacroValue(p.number);
            } else {
                v.kind = FormatKind::Real;
                v.real = p.number;
            }
        } else {
            // What is left, such as a real variable, is passed on as a real whatever the
            // conversion letter says.
            v.kind = FormatKind::Real;
            v.real = p.number;
        }
        values.push_back(std::move(v));
    }
    std::string text = FormatValues(*format, values);
    if (file) {
        // Each FILEWRITE ends its own line, so a later FILEREAD with an empty format can take it
        // back as one line. STRWRITE adds nothing to its text.
        text += '\n';
        std::FILE* f = MacroFileAt(FileSlot(list.params[0]));
        // The flush is part of the test because fwrite may only fill the buffer; an error such as
        // a full disk can show up first when the buffer is written out.
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
        SetMacroStatus(ok ? 1 : 0);
    } else {
        SetStringVariable(list.params[0].variable, text);
        SetMacroStatus(1);
    }
    return true;
}

bool LogMessage(const tagMACKEYWORD&, std::string_view args)
{
    // The level may come from a number, an expression or a variable, a text variable included.
    tagMACPARAMLIST list =
        MacroArgs(2, {kVarString | kVarReal | kVarInteger | kArgExpression | kArgMustExist, kArgText});
    ParseMacroArguments(list, args);
    const tagMACPARAM& level = list.params[0];
    double value = level.number;
    // A level held as text is converted here: "2" gives 2, and a text that does not start with a
    // number gives 0, which is a valid level.
    if ((level.kind & 7) == kVarString)
        value = std::atof(level.value.c_str());
    // The range is tested after rounding and on the 64-bit value, so the cast to int further down
    // cannot change the level.
    const std::int64_t type = RoundMacroValue(value);
    if (type < 0 || type > 3)
        MacroError(kMacroSyntax, "LogMessage: Invalid log level");
    if (list.params[1].value.empty())
        MacroError(kMacroSyntax, "LogMessage: Empty log message");
    AddLogLine(list.params[1].value, static_cast<int>(type));
    return true;
}

bool SaveLog(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    // Without a file name nothing is written and $STATUS keeps its earlier value.
    if (list.params[0].value.empty())
        return true;
    // A failed write does not stop the macro; it is noted with the shell and shown in $STATUS.
    const bool written = SaveLogFile(list.params[0].value.c_str());
    if (!written)
        MacroShell().NoteWriteFailed();
    SetMacroStatus(written ? 1 : 0);
    return true;
}

// One body answers three keywords by comparing the name; the last branch serves GETCURRENTFOLDER.
// $STATUS is not touched.
bool FolderQuery(const tagMACKEYWORD& k, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kVarString});
    ParseMacroArguments(list, args);
    std::string value;
    if (std::strcmp(k.keyword, "GETAPPDATAFOLDER") == 0)
        value = ApplicationDataFolder();
    else if (std::strcmp(k.keyword, "GETSITEAPPDATAFOLDER") == 0)
        value = Options().folders.site;
    else
        value = CurrentFolder();
    SetStringVariable(list.params[0].variable, value);
    return true;
}

bool ExitApp(const tagMACKEYWORD&, std::string_view args)
{
    // The answer has to be stored before the throw, as nothing after it runs; the run's state
    // carries it past the unwinding. Without an argument it is false.
    MacroRun().exitSave = !args.empty() && MacroValueIsTrue(args);
    throw CCommandAbortException("ExitApp", "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
}

// SAVEAS ["<file name>"]: without a name the user is asked; a cancel stops the run as the user's
// stop, and a save that failed (its writer said why) stops it too.
bool SaveAs(const tagMACKEYWORD&, std::string_view args)
{
    std::string path;
    if (!args.empty()) {
        tagMACPARAMLIST list = MacroArgs(1, {kArgText});
        ParseMacroArguments(list, args);
        path = list.params[0].value;
    }
    // An empty path is what tells the shell to ask the user for a name.
    const MacroSaveAs result = MacroShell().SaveDesignAs(path);
    // Done before the result is examined, because the errors below end the run. The design name
    // variable therefore matches the shell's path after a cancelled or failed save too.
    SetDesignNameVariable(MacroShell().DesignPath());
    if (result == MacroSaveAs::Cancelled)
        MacroError(kMacroUserStopped);
    else if (result == MacroSaveAs::Failed)
        MacroError(kMacroStopped);
    return true;
}

// "Text files|txt,csv" -> description and extensions.
std::string FilterOf(const tagMACPARAM& p)
{
    std::vector<std::string> texts;
    if (p.variable >= 0) {
        // The elements of an array are consecutive variables, so element i is found at the first
        // index plus i. A plain variable counts as one element.
        const CMacroVariable& first = MacroVariableAt(p.variable);
        const int count = first.array ? first.count : 1;
        for (int i = 0; i < count; ++i)
            texts.push_back(MacroVariableAt(p.variable + i).text);
    } else if (p.kind == kArgQuoted) {
        texts.push_back(p.value);
    }
    std::string filter;
    for (const std::string& t : texts) {
        if (t.empty())
            continue;
        // Without a bar the whole text becomes the description, since substr then takes
        // everything, and the pattern list stays empty.
        const size_t bar = t.find('|');
        const std::string description = t.substr(0, bar);
        std::string list;
        if (bar != std::string::npos) {
            std::string rest = t.substr(bar + 1);
            // Commas become blanks so that the loop below has one separator to look for; "txt,csv"
            // and "txt csv" give the same list.
            for (char& c : rest)
                if (c == ',')
                    c = ' ';
            size_t i = 0;
            while (i < rest.size()) {
                while (i < rest.size() && rest[i] == ' ')
                    ++i;
                size_t j = i;
                while (j < rest.size() && rest[j] != ' ')
                    ++j;
                // Blanks at the end leave i equal to j, and the test keeps them from adding a bare
                // "*." pattern.
                if (j > i)
                    list += (list.empty() ? "" : ";") + ("*." + rest.substr(i, j - i));
                i = j;
            }
        }
        // Each entry adds two lines, the shown text and its patterns: "Text files|txt,csv" becomes
        // "Text files(*.txt;*.csv)" followed by "*.txt;*.csv".
        filter += description + "(" + list + ")\n" + list + "\n";
    }
    // The all-files entry comes last and is there even when no filter was given; the additional
    // newline closes the list with an empty line.
    return filter + "All Files(*.*)\n*.*\n\n";
}

bool FileGetName(const tagMACKEYWORD&, std::string_view args)
{
    // Set first, so that a cancelled dialog, which simply returns, leaves 0.
    SetMacroStatus(0);
    tagMACPARAMLIST list =
        MacroArgs(25,
                  {kArgText, kArgText, kArgText, kArgText, kVarString | kArgQuoted | kArgMustExist,
                   kVarReal | kVarInteger | kArgExpression | kArgMustExist, kVarString, kVarString});
    const int n = ParseMacroArguments(list, args);
    // The eighth argument, the folder variable, is needed just for a multiple selection.
    if (n != 7 && n != 8)
        MacroError(kMacroSyntax);
    // Only the low 16 bits count. Bit 2 asks for a multiple selection: type 3 has it (3 & 2 = 2),
    // type 1 does not.
    const unsigned type = static_cast<unsigned>(RoundMacroValue(list.params[5].number) & 0xFFFF);
    const bool several = (type & 2) != 0;
    // Checked before the dialog opens, so the user is not asked for files that could not be handed
    // back.
    if (several && n < 8)
        MacroMessageError("Multi-select list but folder variable missing.");
    std::string folder;
    const auto result = RunFileDialog(list.params[0].value, list.params[1].value, FilterOf(list.params[4]),
                                      list.params[2].value, list.params[3].value, type, several ? &folder : nullptr);
    if (!result)
        return true;
    if (!several) {
        SetStringVariable(list.params[6].variable, *result);
        SetMacroStatus(1);
        return true;
    }
    const std::vector<std::string> names = SplitFileDialogNames(*result);
    const CMacroVariable& target = MacroVariableAt(list.params[6].variable);
    // The room is checked before the first name is stored, so an array that is too small is not
    // left half filled.
    if (!target.array || static_cast<size_t>(target.count) < names.size())
        MacroMessageError("Multi-select list but folder variable not array or array too small.");
    for (size_t i = 0; i < names.size(); ++i)
        SetStringVariable(list.params[6].variable + static_cast<int>(i), names[i]);
    SetStringVariable(list.params[7].variable, folder);
    // For a multiple selection the status is the number of names. Array elements beyond that
    // number keep their old text, so a macro has to use the count.
    SetMacroStatus(static_cast<double>(names.size()));
    return true;
}

// IMPORTGERBER / MERGEGERBER, IMPORTNC / IMPORTDRILL / MERGEDRILL and IMPORTDPF / MERGEDPF
// ["<file name>"[, <layer>]]:
// the file merged into the layer (the active one without a number); without a file the user
// picks it. A file that is not read was reported by the import; the run goes on.
bool ImportFile(const tagMACKEYWORD& k, std::string_view args)
{
    // The names not matched by either test are the Gerber keywords, which take import kind 0. The
    // IMPORT and MERGE forms of a format behave alike.
    const bool nc = std::strcmp(k.keyword, "IMPORTNC") == 0 || std::strcmp(k.keyword, "IMPORTDRILL") == 0 ||
        std::strcmp(k.keyword, "MERGEDRILL") == 0;
    const bool dpf = std::strcmp(k.keyword, "IMPORTDPF") == 0 || std::strcmp(k.keyword, "MERGEDPF") == 0;
    std::string path;
    // Layer 0 stands for the active layer, and an empty path makes the shell ask for the file;
    // both hold when the keyword has no arguments.
    int layer = 0;
    if (!args.empty()) {
        // The layer may be left out: all slots optional.
        tagMACPARAMLIST list = MacroArgs(25, {kArgText, kVarReal | kVarInteger | kArgExpression});
        const int n = ParseMacroArguments(list, args);
        if (n > 2)
            MacroError(kMacroSyntax);
        path = list.params[0].value;
        if (n >= 2)
            layer = static_cast<int>(RoundMacroValue(list.params[1].number));
    }
    // The result is dropped and $STATUS is left alone, unlike with IMPORTSTACKUP.
    MacroShell().ImportFile(dpf ? kMacroImportDpf : nc ? 1 : 0, path, layer);
    return true;
}

// IMPORTIPCD356 / MERGEIPCD356 ["<file name>"]: the netlist replaces the design's external nets
// (both alike), without the import's closing messages.
bool ImportIpc356(const tagMACKEYWORD& keyword, std::string_view args)
{
    std::string path;
    if (!args.empty()) {
        tagMACPARAMLIST list = MacroArgs(1, {kArgText});
        ParseMacroArguments(list, args);
        path = list.params[0].value;
    }
    const bool merge = keyword.keyword && std::string_view(keyword.keyword) == "MERGEIPCD356";
    MacroShell().ImportFile(merge ? kMacroImportIpc356Merge : kMacroImportIpc356, path, 0);
    return true;
}

// IMPORTSTACKUP "<filename string>": the stack-up of an IPC-2581 file into the open design; its
// result becomes $STATUS. No argument does nothing.
bool ImportStackup(const tagMACKEYWORD&, std::string_view args)
{
    if (args.empty())
        return true;
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    const std::string path = list.params[0].value;
    // An empty text is treated like a missing argument: no import is started and $STATUS stays as
    // it was.
    if (path.empty())
        return true;
    SetMacroStatus(MacroShell().ImportFile(kMacroImportStackup, path, 0) ? 1 : 0);
    return true;
}

// SAVESTACKUP "<filename string>": the design's stack-up and requirement sets as a stack-up
// file; $STATUS 1 when it was written, else 0. No name stops the macro.
bool SaveStackup(const tagMACKEYWORD&, std::string_view args)
{
    std::string path;
    if (!args.empty()) {
        tagMACPARAMLIST list = MacroArgs(1, {kArgText});
        ParseMacroArguments(list, args);
        path = list.params[0].value;
    }
    if (path.empty()) {
        // The status is set before the error is raised, since the error ends the macro.
        SetMacroStatus(0);
        MacroError(kMacroSyntax, "SAVESTACKUP - File Name not specified");
        return true;
    }
    const bool written = SaveStackupFile(path);
    if (!written)
        MacroShell().NoteWriteFailed();
    SetMacroStatus(written ? 1 : 0);
    return true;
}

// The LOADSTACKUP block: FILENAME and the five switches fill its record, GO takes the chosen
// parts of a stack-up file over into the design.
constexpr int kLoadStackupBlock = 0xB083;

// The choices collected between LOADSTACKUP and its GO. All parts are on by default, so a block
// that gives just a file name takes everything over.
struct tagLOADSTACKUP {
    std::string file;
    bool controlledImpedance = true;
    bool designerNotes = true;
    bool standardNotes = true;
    bool boardInformation = true;
    bool compliance = true;
};

// One record shared by all lines of the block, made on first use and kept until the program ends.
// LoadStackupOpen must reset it for each block.
tagLOADSTACKUP& LoadStackupRecord()
{
    static tagLOADSTACKUP record;
    return record;
}

bool LoadStackupOpen(const tagMACKEYWORD&, std::string_view)
{
    // Without this reset a switch turned off, or a file name given, in an earlier block would
    // carry over into this one.
    LoadStackupRecord() = {};
    return true;
}

bool LoadStackupFileName(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    LoadStackupRecord().file = list.params[0].value;
    return true;
}

// The member is a template argument, so each switch gets a function of its own with the plain
// signature AddBlockBody takes.
template <bool tagLOADSTACKUP::*Field>
bool LoadStackupSwitch(const tagMACKEYWORD&, std::string_view args)
{
    LoadStackupRecord().*Field = FirstMacroSetting(args).truth;
    return true;
}

// $STATUS 1 when every chosen part came over; what could not is subtracted: -1 designer notes,
// -10 standard notes, -100 board information (the design has no requirement set named for them),
// -10000 the impedance data (another stack-up structure). 0 when the file did not read.
bool LoadStackupGo(const tagMACKEYWORD&, std::string_view)
{
    // Works on a copy, because parts without a requirement set are switched off below; a second GO
    // in the same block starts again from what the macro chose.
    tagLOADSTACKUP r = LoadStackupRecord();
    if (r.file.empty()) {
        SetMacroStatus(0);
        MacroError(kMacroSyntax, "LOADSTACKUP - File Name not specified");
        return true;
    }
    const CStackupEditorData data;
    const tagREQSETNAMES& names = data.reqSetNames;
    int status = 0;
    // The switches are held by pointer so that the loop can turn them off in the copy. Their order
    // fixes the penalties 1, 10 and 100.
    const std::pair<bool*, STRID> parts[] = {
        {&r.designerNotes, names.designer}, {&r.standardNotes, names.standard}, {&r.boardInformation, names.boardInfo}};
    int penalty = 1;
    for (const auto& [on, name] : parts) {
        if (*on && !name) {
            *on = false;
            status -= penalty;
        }
        // Grows for parts that are fine as well, which keeps each part at its own decimal place.
        // With the designer notes and board information missing, status is 0 - 1 - 100 = -101; an
        // impedance mismatch makes it -10101.
        penalty *= 10;
    }
    if (r.compliance && !names.compliance)
        return true;
    CStackupLoadModel loaded;
    // The file is read in full before the design is changed, so a file that does not read leaves
    // the design as it was.
    if (!ReadStackupFile(r.file, loaded)) {
        SetMacroStatus(0);
        return true;
    }
    if (r.controlledImpedance) {
        // The structures are compared before the old impedance sets are deleted; on a mismatch the
        // design keeps its own. The deletion comes before the merge, or it would take the new sets
        // away too.
        if (StackupStructureMatches(loaded.stackup.get(), DesignStackup())) {
            DeleteImpedanceReqSets();
            MergeImpedanceSpecs(loaded.stackup.get(), loaded.reqSets);
        } else {
            status -= 10000;
        }
    }
    if (r.designerNotes)
        ReplaceSpecEntries(names.designer, kSpecEntriesNotes, loaded.reqSets);
    if (r.standardNotes)
        ReplaceSpecEntries(names.standard, kSpecEntriesNotes, loaded.reqSets);
    if (r.boardInformation) {
        ReplaceSpecEntries(names.boardInfo, kSpecEntriesNotes, loaded.reqSets);
        CopyBoardInformation(loaded.stackup.get());
    }
    if (r.compliance)
        ReplaceSpecEntries(names.compliance, kSpecEntriesCompliance, loaded.reqSets);
    // Called once, after the last change, so the navigator shows the final state.
    UpdateNavigatorStackup();
    // A sum of 0 means nothing was held back and is reported as 1, which keeps 0 free for a file
    // that did not read.
    SetMacroStatus(status == 0 ? 1 : status);
    return true;
}

// The IMPORTIPC2581 block: FILE and STEP fill its record, GO imports or lists the steps.
constexpr int kImportIpc2581Block = 0xB028;

struct tagIPC2581IMPORT {
    std::string file;
    std::string step;
};

// Shared by FILE, STEP and GO in the same way as the LOADSTACKUP record, and reset by Ipc2581Open.
tagIPC2581IMPORT& Ipc2581ImportRecord()
{
    static tagIPC2581IMPORT record;
    return record;
}

bool Ipc2581Open(const tagMACKEYWORD&, std::string_view)
{
    Ipc2581ImportRecord() = {};
    return true;
}

template <std::string tagIPC2581IMPORT::*Field>
bool Ipc2581Text(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    Ipc2581ImportRecord().*Field = list.params[0].value;
    return true;
}

// GO [mode[, result variable]]: 0 the number of steps into $STATUS; 1 the step names into the
// variable (an array from its first element on, which must have room for all, else one text
// joined by ", "); 2 or none the import ($STATUS 1 when a design was opened).
bool Ipc2581Go(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgAnyValue, kVarString});
    // A bare GO skips the parser and counts as no arguments, which selects mode 2, the import.
    const int given = args.empty() ? 0 : ParseMacroArguments(list, args);
    if (given > 2)
        MacroError(kMacroSyntax);
    // GO leaves the record as it is, so one block can count the steps with GO 0, fetch their names
    // with GO 1 and then import with a bare GO.
    const tagIPC2581IMPORT& record = Ipc2581ImportRecord();
    const std::int64_t mode = given >= 1 ? RoundMacroValue(list.params[0].number) : 2;
    if (mode == 0) {
        SetMacroStatus((double)MacroShell().Ipc2581Steps(record.file).size());
    } else if (mode == 1) {
        // Mode 1 has nowhere to put the names without a variable, so this is checked before the
        // file is searched for steps.
        if (given < 2 || list.params[1].variable < 0)
            MacroError(kMacroSyntax);
        SetMacroStepNames(list.params[1].variable, MacroShell().Ipc2581Steps(record.file));
    } else if (mode == 2) {
        SetMacroStatus(MacroShell().ImportIpc2581(record.file, record.step) ? 1 : 0);
        // The import opened a design named after the file (or left the one that was open).
        SetDesignNameVariable(MacroShell().DesignPath());
    } else {
        // Modes other than 0, 1 and 2 are refused, negative ones included.
        MacroError(kMacroSyntax);
    }
    return true;
}

}  // namespace

void SetMacroStepNames(int index, const std::vector<std::string>& steps)
{
    const CMacroVariable& variable = MacroVariableAt(index);
    if (variable.array) {
        // A negative count is raised to 0 before the cast, as it would otherwise become a huge
        // unsigned number and pass the test. The check precedes the first write, so a small array
        // stays unchanged.
        if ((std::size_t)std::max(variable.count, 0) < steps.size())
            MacroMessageError("Array variable not big enough");
        for (std::size_t i = 0; i < steps.size(); ++i)
            SetStringVariable(index + (int)i, steps[i]);
    } else {
        std::string joined;
        // The separator goes in front of every name but the first: "a" and "b" give "a, b". No
        // steps give an empty text.
        for (const std::string& s : steps)
            joined += (joined.empty() ? "" : ", ") + s;
        SetStringVariable(index, joined);
    }
    // The number of names is the status in both forms, so a macro knows how many array elements
    // are filled.
    SetMacroStatus((double)steps.size());
}

// Links the keywords to their functions. Keywords that share a function are told apart inside it
// by the keyword's name.
void RegisterFileBodies()
{
    AddMacroBody("FILEOPEN", FileOpen);
    AddMacroBody("FILECLOSE", FileClose);
    AddMacroBody("FILEREAD", Read);
    AddMacroBody("STRREAD", Read);
    AddMacroBody("FILEWRITE", Write);
    AddMacroBody("STRWRITE", Write);
    AddMacroBody("FILEGETNAME", FileGetName);
    AddMacroBody("LOGMESSAGE", LogMessage);
    AddMacroBody("SAVELOG", SaveLog);
    AddMacroBody("GETAPPDATAFOLDER", FolderQuery);
    AddMacroBody("GETSITEAPPDATAFOLDER", FolderQuery);
    AddMacroBody("GETCURRENTFOLDER", FolderQuery);
    AddMacroBody("EXITAPP", ExitApp);
    AddMacroBody("SAVEAS", SaveAs);
    for (const char* keyword :
         {"IMPORTGERBER", "MERGEGERBER", "IMPORTNC", "IMPORTDRILL", "MERGEDRILL", "IMPORTDPF", "MERGEDPF"})
        AddMacroBody(keyword, ImportFile);
    AddMacroBody("IMPORTIPCD356", ImportIpc356);
    AddMacroBody("MERGEIPCD356", ImportIpc356);
    AddMacroBody("IMPORTSTACKUP", ImportStackup);
    AddMacroBody("SAVESTACKUP", SaveStackup);
    // The block keyword itself only resets the record; the lines inside are registered under the
    // block's number, which is how GO can have a different body in each block.
    AddMacroBody("LOADSTACKUP", LoadStackupOpen);
    AddBlockBody(kLoadStackupBlock, "FILENAME", LoadStackupFileName);
    AddBlockBody(kLoadStackupBlock, "CONTROLLEDIMPEDANCE", LoadStackupSwitch<&tagLOADSTACKUP::controlledImpedance>);
    AddBlockBody(kLoadStackupBlock, "DESIGNERNOTES", LoadStackupSwitch<&tagLOADSTACKUP::designerNotes>);
    AddBlockBody(kLoadStackupBlock, "STANDARDNOTES", LoadStackupSwitch<&tagLOADSTACKUP::standardNotes>);
    AddBlockBody(kLoadStackupBlock, "BOARDINFORMATION", LoadStackupSwitch<&tagLOADSTACKUP::boardInformation>);
    AddBlockBody(kLoadStackupBlock, "COMPLIANCE", LoadStackupSwitch<&tagLOADSTACKUP::compliance>);
    AddBlockBody(kLoadStackupBlock, "GO", LoadStackupGo);
    AddMacroBody("IMPORTIPC2581", Ipc2581Open);
    AddBlockBody(kImportIpc2581Block, "FILE", Ipc2581Text<&tagIPC2581IMPORT::file>);
    AddBlockBody(kImportIpc2581Block, "STEP", Ipc2581Text<&tagIPC2581IMPORT::step>);
    AddBlockBody(kImportIpc2581Block, "GO", Ipc2581Go);
}
