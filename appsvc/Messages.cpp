#include "appsvc/Messages.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "core/AsciiText.h"
#include "core/Session.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

extern char** environ;

namespace {

struct tagMESSAGESTATE {
    std::array<std::string, 8> promptRing;
    int promptIndex = -1;
    tagFILEFILTERS filters;
    bool filtersBuilt = false;
};

tagMESSAGESTATE& MessageState()
{
    static CSessionValue<tagMESSAGESTATE> state(SessionTier::AppServices, "app.messages");
    return *state;
}

// How the program ends after a severe error and starts the text viewer: wiring, kept across
// session resets.
struct tagMESSAGEWIRING {
    std::function<void(const char*)> fatalExit;
    std::function<int(const std::vector<std::string>&)> viewerStarter;
};

tagMESSAGEWIRING& MessageWiring()
{
    static tagMESSAGEWIRING* w = new tagMESSAGEWIRING;  // reached from exit paths: never destroyed
    return *w;
}

std::string Lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool ContainsText(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

bool IsSeparator(char c) { return c == ';' || c == ':' || c == ',' || c == '.' || c == ' '; }

int DefaultStart(const std::vector<std::string>& args)
{
    if (args.empty() || args[0].empty())
        return 2;
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc == 0) {
        // The viewer runs on its own; reap it when it ends.
        std::thread([pid] {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }).detach();
        return 0;
    }
    switch (rc) {
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case ENOMEM:
        return 8;
    case EACCES:
    case ENOEXEC:
        return 11;
    default:
        return rc;
    }
}

}  // namespace

MessageReply ShowMessage(const MessageRequest& request)
{
    // Nothing drawn with XOR may stay behind the box, and the busy light rests while it is up.
    IWindowSide& window = WindowSide();
    window.CloseSplash();
    if (window.DrawingWindowExists()) {
        window.EraseCrossHair();
        window.EraseRubberBands();
    }
    window.StopBusyLight();
    MessageReply reply = UiPort().MessageBox(request);
    window.RestoreBusy();
    return reply;
}

int ShowMessage(unsigned type, std::string_view caption, std::string_view text)
{
    return ShowMessage(MessageRequest::FromStyle(type, caption, text)).answer;
}

namespace {
CSessionFlag& ShowOnlyWithShift()
{
    static CSessionFlag flag(SessionTier::AppServices, "app.showOnlyWithShift");
    return flag;
}
}  // namespace

bool GetShowOnlyWithShift() { return ShowOnlyWithShift().IsSet(); }

std::optional<std::string> PromptForString(std::string_view title, std::string_view prompt, std::string_view initial,
                                           std::size_t maxLength, bool showShiftOption, bool shiftOption)
{
    StringDialogRequest request;
    request.title = title;
    request.prompt = prompt;
    request.initial = initial;
    request.maxLength = maxLength;
    if (showShiftOption) {
        ShowOnlyWithShift().Set(shiftOption);
        request.showShiftOption = true;
        request.shiftOption = shiftOption;
        request.storeShiftOption = [](bool checked) { ShowOnlyWithShift().Set(checked); };
    }
    std::optional<std::string> answer = UiPort().StringDialog(request);
    if (answer && maxLength && answer->size() > maxLength)
        answer->resize(maxLength);
    return answer;
}

int ReportError(std::string_view text, int severity)
{
    if (severity == -3)
        return ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    if (severity == -2)
        return ShowMessage(MsgOk | MsgIconError, "Error", text);
    int answer = ShowMessage(MsgOk | MsgIconError, "Severe Error", text);
    if (severity == -1) {
        auto handler = MessageWiring().fatalExit;
        if (handler) {
            handler("Severe error...");
        } else {
            std::fputs("Severe error...\n", stderr);
            std::exit(EXIT_FAILURE);
        }
    }
    return answer;
}

void SetFatalExitHandler(std::function<void(const char*)> handler) { MessageWiring().fatalExit = std::move(handler); }

void ShowPrompt(const char* text) { SetPrompt(nullptr, text); }
void PromptMessage(const char* text) { SetPrompt(nullptr, text); }
void ClearPrompt() { SetPrompt(nullptr, ""); }
void ClearPromptMessage() { SetPrompt(nullptr, ""); }

void PushPrompt(const char* text)
{
    tagMESSAGESTATE& s = MessageState();
    s.promptIndex = (s.promptIndex + 1) % 8;
    std::string current = GetPrompt();
    if (current.size() > 127)
        current.resize(127);
    s.promptRing[static_cast<std::size_t>(s.promptIndex)] = current;
    SetPrompt(nullptr, text);
}

void PopPrompt()
{
    tagMESSAGESTATE& s = MessageState();
    int index = s.promptIndex < 0 ? 7 : s.promptIndex;
    SetPromptText(s.promptRing[static_cast<std::size_t>(index)].c_str());
    s.promptIndex = index - 1;
}

std::optional<std::string> FindTempFilePath(std::string_view name)
{
    if (!IsSafeBareName(name))
        return std::nullopt;
    const std::string folder = SessionFolder();
    if (folder.empty())
        return std::nullopt;
    // A name of its own for every caller ("_bxrep_.XXXXXX.tmp"): two runs of one user share the
    // session folder, and a file made anew (mkstemp, O_EXCL) is nobody else's.
    const std::size_t dot = name.find_last_of('.');
    const bool extension = dot != std::string_view::npos && dot > 0;
    const std::string stem(extension ? name.substr(0, dot + 1) : name);
    const std::string suffix(extension ? name.substr(dot) : std::string_view());
    std::string path = MakeTempFile(folder, extension ? stem : stem + ".", suffix);
    if (path.empty())
        return std::nullopt;
    return path;
}

std::optional<std::string> GetTempFilePath(std::string_view name)
{
    auto path = FindTempFilePath(name);
    if (!path && !GetDesignEnv().MacroRunning)
        ReportError("Can't open temporary file...", -3);
    return path;
}

std::vector<std::string> SplitExtensionList(std::string_view list)
{
    std::vector<std::string> out;
    std::string current;
    for (char c : list) {
        if (IsSeparator(c)) {
            if (!current.empty())
                out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

std::string BuildFileFilter(std::string_view description, std::string_view extensionList)
{
    std::string patterns;
    std::vector<std::string> listed;
    for (const auto& e : SplitExtensionList(extensionList)) {
        // Two joined lists may share an extension ("drl" for drill and rout): listed once.
        if (std::find(listed.begin(), listed.end(), e) != listed.end())
            continue;
        listed.push_back(e);
        if (!patterns.empty())
            patterns += ';';
        patterns += "*." + e;
    }
    std::string out(description);
    out += "(" + patterns + ")\n" + patterns + "\nAll Files(*.*)\n*.*\n\n";
    return out;
}

const tagFILEFILTERS& BuildFileFilters()
{
    tagMESSAGESTATE& s = MessageState();
    const auto& ext = GetEnvironment().ExtensionSettings.Lists;
    tagFILEFILTERS& f = s.filters;
    f.ApertureLists = BuildFileFilter("Aperture Lists", ext[kExtApertureList]);
    f.Gerber = BuildFileFilter("Gerber Files", ext[kExtGerber]);
    f.Drill = BuildFileFilter("Drill Files", ext[kExtDrill]);
    f.MillRout = BuildFileFilter("Mill/Rout Files", ext[kExtMill]);
    f.Tool = BuildFileFilter("Tool Files", ext[kExtTool]);
    f.Hpgl = BuildFileFilter("HPGL Files", ext[kExtHpgl]);
    f.PostScript = BuildFileFilter("PostScript Files", ext[kExtPostScript]);
    f.LaserJet = BuildFileFilter("LaserJet Files", ext[kExtLaserJet]);
    f.Report = BuildFileFilter("Report Files", ext[kExtReport]);
    f.Ipc350 = BuildFileFilter("IPC-D-350 Files", ext[kExtIpc350]);
    f.Ipc356A = BuildFileFilter("IPC-D-356A Files", ext[kExtIpc356A]);
    // The design filter holds two entries, then the catch-all.
    std::string design;
    auto entry = [](std::string_view description, const std::vector<std::string>& exts) {
        std::string patterns;
        for (const auto& e : exts) {
            if (!patterns.empty())
                patterns += ';';
            patterns += "*." + e;
        }
        return std::string(description) + "(" + patterns + ")\n" + patterns + "\n";
    };
    design += entry("Pradelix database", SplitExtensionList(ext[kExtDesign]));
    design += entry("CAM350 database", {"pcb", "cam"});
    design += "All Files(*.*)\n*.*\n\n";
    f.Design = design;
    s.filtersBuilt = true;
    return f;
}

const tagFILEFILTERS& FileFilters()
{
    if (!MessageState().filtersBuilt)
        BuildFileFilters();
    return MessageState().filters;
}

std::optional<std::string> RunFileDialog(std::string_view title, std::string_view folder, std::string_view filter,
                                         std::string_view fileName, std::string_view defaultExtension, unsigned flags,
                                         std::string* folderOut, int filterIndex)
{
    FileDialogRequest request;
    request.title = std::string(title);
    request.folder = std::string(folder);
    request.filter = std::string(filter);
    request.fileName = std::string(fileName);
    request.defaultExtension = std::string(defaultExtension);
    request.filterIndex = filterIndex;
    request.multiSelect = (flags & kFileDialogMultiSelect) != 0;
    request.changesFolder = (flags & kFileDialogChangeFolder) != 0;
    request.acceptFolder = (flags & kFileDialogAcceptFolder) != 0;
    request.fileMustExist = (flags & (kFileDialogMustExist | kFileDialogOpen)) != 0;
    if (flags & kFileDialogOpen) {
        request.save = false;
    } else if (flags & kFileDialogSave) {
        request.save = true;
        request.overwritePrompt = true;
    } else if (title.empty()) {
        request.fileMustExist = true;
    } else if (ContainsText(title, "Save") || ContainsText(title, "Export") || ContainsText(title, "Report")) {
        request.save = true;
        request.overwritePrompt = true;
    } else {
        request.fileMustExist = true;
    }
    if (flags & kFileDialogNoOverwritePrompt)
        request.overwritePrompt = false;

    FileDialogReply reply = UiPort().FileDialogEx(request);
    if (!reply.ok) {
        if (request.acceptFolder && !reply.acceptedFolder.empty()) {
            if (folderOut)
                *folderOut = reply.acceptedFolder;
            return reply.acceptedFolder;
        }
        return std::nullopt;
    }
    if (reply.files.empty())
        return std::nullopt;
    if (request.multiSelect) {
        std::string names;
        for (const auto& f : reply.files) {
            names += NameOf(f);
            names += '\0';
        }
        names += '\0';
        if (folderOut)
            *folderOut = FolderOf(reply.files.front());
        return names;
    }
    std::string path = reply.files.front();
    if (!defaultExtension.empty() && NameOf(path).find('.') == std::string::npos && !FileExists(path)) {
        const std::vector<std::string> extensions = SplitExtensionList(defaultExtension);
        if (!extensions.empty())
            path += "." + extensions.front();
    }
    if (folderOut)
        *folderOut = FolderOf(path);
    return path;
}

std::vector<std::string> SplitFileDialogNames(std::string_view result)
{
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos < result.size() && result[pos] != '\0') {
        std::size_t end = result.find('\0', pos);
        if (end == std::string_view::npos)
            end = result.size();
        names.emplace_back(result.substr(pos, end - pos));
        pos = end + 1;
    }
    return names;
}

int BrowseForFileEx(std::string& editText, std::string_view title, std::string_view filter,
                    std::string_view defaultExtensions, unsigned extraFlags)
{
    std::string typed = editText.size() > 260 ? editText.substr(0, 260) : editText;
    std::string disk = ToDiskPath(typed);
    std::string folder = FolderOf(disk);
    std::string name = NameOf(disk);
    if (AppSettings().GetInt("Paths", "Track Design", 0) != 0 || folder.empty())
        folder = CurrentFolder();

    std::string usedFilter(filter);
    if (name.find_first_of("*?") != std::string::npos) {
        std::string description;
        if (!filter.empty()) {
            description = std::string(filter.substr(0, filter.find('(')));
        } else if (ContainsText(title, "Files")) {
            description = std::string(title);
        } else {
            description = std::string(title) + " Files";
        }
        usedFilter = description + "(" + name + ")\n" + name + "\nAll Files(*.*)\n*.*\n\n";
    }
    bool save = ContainsText(title, "Save") || ContainsText(title, "Export") || ContainsText(title, "Report") ||
        ContainsText(title, "Create");
    (void)extraFlags;  // dialog look flags: the port's own dialog decides its look
    FileDialogRequest request;
    request.title = std::string(title);
    request.folder = folder;
    request.filter = usedFilter;
    request.fileName = name;
    request.defaultExtension = std::string(defaultExtensions);
    request.save = save;
    auto chosen = UiPort().FileDialog(request);
    if (!chosen)
        return 0;
    editText = *chosen;
    return 1;
}

int BrowseForFile(std::string& editText, std::string_view title, std::string_view filter,
                  std::string_view defaultExtensions)
{
    return BrowseForFileEx(editText, title, filter, defaultExtensions, 0);
}

std::optional<std::string> ConfirmReplaceFile(std::string_view path, std::string_view filter,
                                              std::string_view defaultExtensions)
{
    std::string p(path);
    if (!FileExists(ToDiskPath(p)))
        return p;
    if (ShowMessage(MsgYesNo | MsgIconQuestion, "Warning", "Replace existing " + p + "?") != IdNo)
        return p;
    FileDialogRequest request;
    request.title = "Save As";
    request.folder = FolderOf(ToDiskPath(p));
    request.filter = std::string(filter);
    request.fileName = NameOf(p);
    request.defaultExtension = std::string(defaultExtensions);
    request.save = true;
    auto chosen = UiPort().FileDialog(request);
    if (!chosen)
        return std::nullopt;
    std::string folder = FolderOf(*chosen);
    if (!folder.empty() && folder == CurrentFolder())
        return NameOf(*chosen);
    return *chosen;
}

void SetViewerStarter(std::function<int(const std::vector<std::string>&)> starter)
{
    MessageWiring().viewerStarter = std::move(starter);
}

void ViewTextFile(const char* caption, std::string_view path, bool ask)
{
    std::string p(path);
    if (ask) {
        std::string text = "View " + NameOf(p) + "?";
        if (ShowMessage(MsgYesNo | MsgIconQuestion, caption ? caption : "Confirm", text) != IdYes)
            return;
    }
    // The viewer gets the path as one argument; a path without a dot gets one so that the viewer
    // adds no extension of its own.
    std::string argument = p.find('.') == std::string::npos ? p + "." : p;
    std::string viewer = AppSettings().GetString("General", "Text Editor", "xdg-open");
    if (viewer.empty())
        viewer = "xdg-open";
    auto starter = MessageWiring().viewerStarter;
    int rc = starter ? starter({viewer, argument}) : DefaultStart({viewer, argument});
    if (rc == 0)
        return;
    const char* reason = ".";
    switch (rc) {
    case 8:
        reason = ", Out of memory.";
        break;
    case 2:
        reason = ", File not found.";
        break;
    case 3:
        reason = ", Path not found.";
        break;
    case 10:
        reason = ", Incorrect windows version.";
        break;
    case 11:
    case 14:
        reason = ", Can not execute program.";
        break;
    case 16:
        reason = ", Program already running.";
        break;
    default:
        break;
    }
    ShowMessage(MsgOk | MsgIconWarning, "File View Error", "Error # " + std::to_string(rc) + reason);
}

bool AppendTextFile(std::string_view path, std::FILE* out)
{
    if (!out)
        return false;
    std::FILE* in = std::fopen(std::string(path).c_str(), "rb");
    if (!in)
        return true;
    char piece[256];
    bool ok = true;
    while (std::fgets(piece, 255, in)) {
        std::size_t n = std::strlen(piece);
        bool lineEnd = n > 0 && piece[n - 1] == '\n';
        if (lineEnd) {
            --n;
            if (n > 0 && piece[n - 1] == '\r')
                --n;
        }
        if (n > 0 && std::fwrite(piece, 1, n, out) != n)
            ok = false;
        if (lineEnd && std::fwrite("\r\n", 1, 2, out) != 2)
            ok = false;
        if (!ok)
            break;
    }
    if (std::ferror(in))
        ok = false;
    std::fclose(in);
    return ok;
}

void PrintDashLine(std::FILE* report)
{
    if (!report)
        return;
    std::fputs(std::string(79, '-').c_str(), report);
    std::fputs("\r\n", report);
}

namespace {

std::string BaseName(std::string_view path, bool cutAtLast, bool lower)
{
    std::string name = NameOf(path);
    std::size_t dot = cutAtLast ? name.rfind('.') : name.find('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return lower ? Lower(name) : name;
}

// The names that follow the design, with the extension each takes.
struct tagOUTNAME {
    std::string* name;
    std::string extension;
};

std::vector<tagOUTNAME> OutputNames(tagDESIGNENV& env)
{
    auto first = [&](int list) { return FirstListItem(env.Extensions.Lists[static_cast<std::size_t>(list)]); };
    return {
        {&env.ToolFiles[0], first(kExtTool)},
        {&env.ToolFiles[1], first(kExtTool)},
        {&env.ApReport.ReportFile, first(kExtReport)},
        {&env.NcInfo.OutFile, first(kExtDrill)},
        {&env.NcInfo.ReportFile, first(kExtReport)},
        {&env.Netlists[0].OutFile, first(kExtIpc356A)},
        {&env.Snowman.ReportFile, "sno"},
        {&env.Teardrop.ReportFile, first(kExtReport)},
        {&env.Text.FileName, "txt"},
        {&env.Plots[kPlotLaserJet].OutFile, first(kExtLaserJet)},
        {&env.Plots[kPlotHpgl].OutFile, first(kExtHpgl)},
        {&env.Plots[kPlotPostScript].OutFile, first(kExtPostScript)},
    };
}

void SetName(std::string& target, const std::string& base, const std::string& extension)
{
    std::string name = base + "." + extension;
    // A name that would not fit its field is left as it was.
    if (name.size() <= kPathMax)
        target = name;
}

}  // namespace

void DeriveOutputNames(tagDESIGNENV& env, std::string_view designPath)
{
    bool lower = (GetEnvironment().Flags & kFlagLowerCaseFileNames) != 0;
    std::string base = BaseName(designPath, false, lower);
    for (auto& n : OutputNames(env))
        SetName(*n.name, base, n.extension);
}

void UpdateOutputNames(tagDESIGNENV& env, std::string_view newPath, std::string_view oldPath)
{
    bool lower = (GetEnvironment().Flags & kFlagLowerCaseFileNames) != 0;
    std::string newBase = BaseName(newPath, true, lower);
    std::string oldBase = BaseName(oldPath, false, lower);
    for (auto& n : OutputNames(env)) {
        std::string current = BaseName(*n.name, true, false);
        if (SameNoCase(current, oldBase) || SameNoCase(current, "untitled"))
            SetName(*n.name, newBase, n.extension);
    }
}

std::string GetTitleText()
{
    return "Pradelix Service Release 5 (" + FormatVersion(GetEnvironment().ProgramVersion) + ")";
}

std::string GetTimeText() { return FormatTime(CurrentLocalTime(), "%a %b %e %H:%M:%S %Y"); }

void RemoveWhitespace(std::string& text)
{
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
        text.end());
}

bool IsEmptyString(const char* text) { return text != nullptr && *text == '\0'; }

bool IsInList(int value, const int* array, int count)
{
    if (!array)
        return false;
    for (int i = 0; i < count; ++i)
        if (array[i] == value)
            return true;
    return false;
}

std::string FirstListItem(std::string_view list)
{
    std::size_t i = 0;
    while (i < list.size() && !IsSeparator(list[i]))
        ++i;
    return std::string(list.substr(0, i));
}

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Compares two unsigned digit runs by value: -1, 0 or 1.
int CompareDigitRuns(std::string_view a, std::string_view b)
{
    auto strip = [](std::string_view s) {
        std::size_t i = 0;
        while (i + 1 < s.size() && s[i] == '0')
            ++i;
        return s.substr(i);
    };
    a = strip(a);
    b = strip(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
}  // namespace

int CompareNatural(std::string_view a, std::string_view b)
{
    for (;;) {
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        bool endA = i >= a.size(), endB = i >= b.size();
        if (endA || endB)
            return endA && endB ? 0 : (endA ? -1 : 1);
        char ca = a[i], cb = b[i];
        bool da = IsDigit(ca), db = IsDigit(cb);
        bool inRun = i > 0 && IsDigit(a[i - 1]);
        if (da != db && inRun)
            return da ? 1 : -1;
        if (da && db) {
            std::size_t start = i;
            while (start > 0 && IsDigit(a[start - 1]))
                --start;
            std::size_t ea = i, eb = i;
            while (ea < a.size() && IsDigit(a[ea]))
                ++ea;
            while (eb < b.size() && IsDigit(b[eb]))
                ++eb;
            int c = CompareDigitRuns(a.substr(start, ea - start), b.substr(start, eb - start));
            if (c != 0)
                return c;
            a = a.substr(ea);
            b = b.substr(eb);
            continue;
        }
        return static_cast<unsigned char>(ca) - static_cast<unsigned char>(cb);
    }
}

std::string HexEncode(std::string_view text, bool trim)
{
    if (trim) {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.front() == '\t')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        while (!text.empty() && text.back() == '\t')
            text.remove_suffix(1);
    }
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::optional<std::string> HexDecode(std::string_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = HexDigitValue(text[i]), lo = HexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::vector<std::string> GetMacroAndCommandNames(bool withCommands, const char* macroFile)
{
    std::vector<std::string> out;
    auto add = [&](const std::string& name) {
        for (const auto& n : out)
            if (SameNoCase(n, name))
                return;
        out.push_back(name);
    };
    for (const auto& n : MacroLibrary().MacroNames(macroFile))
        add(n);
    if (withCommands)
        for (const auto& n : ShellCommands().CommandNames())
            add(n);
    return out;
}
