#include "shell/ProgramRun.h"

#include <filesystem>
#include <memory>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/RecentFiles.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "shell/Document.h"
#include "shell/DxfExportCommand.h"
#include "shell/DxfImportCommand.h"
#include "shell/NetlistCommands.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "io/FormatRegistry.h"
#include "io/ReadLosses.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "platform/Paths.h"
#include "platform/SignalCleanup.h"
#include "platform/UiPort.h"

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Absolute(const std::string& path)
{
    if (path.empty())
        return path;
    std::error_code ec;
    const auto p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

void Log(const std::string& text, LOGENTRYTYPE type = LOG_INFORMATION) { AddLogLine(text, type); }

// The run of one macro by name; the exit code it leaves.
int RunNamed(const std::string& name)
{
    Log("Running macro \"" + name + "\".");
    if (!RunMacroByName(name))
        return kExitUnreadable;
    return ExitCodeOfMacroError(LastMacroError());
}

}  // namespace

namespace {

// Qt's command-line options (QGuiApplication and QApplication): true when the switch is one, and
// whether it takes the next argument as its value.
bool IsQtSwitch(const std::string& a, bool& takesValue)
{
    static constexpr const char* kWithValue[] = {"platform",        "platformpluginpath", "platformtheme", "plugin",
                                                 "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
                                                 "display",         "geometry",           "style",         "stylesheet",
                                                 "qmljsdebugger"};
    static constexpr const char* kFlags[] = {"reverse", "nograb", "dograb", "sync", "widgetcount", "testability"};
    // Qt takes its options with one dash or two.
    if (a.size() < 2 || a[0] != '-')
        return false;
    const std::string name = a.substr(a[1] == '-' ? 2 : 1);
    for (const char* n : kWithValue)
        if (name == n)
            return takesValue = true;
    for (const char* n : kFlags)
        if (name == n) {
            takesValue = false;
            return true;
        }
    return false;
}

}  // namespace

tagCOMMANDLINE ParseCommandLine(const std::vector<std::string>& arguments)
{
    tagCOMMANDLINE line;
    std::string* pending = nullptr;
    bool qtValue = false;
    for (const std::string& a : arguments) {
        if (pending) {
            *pending = a;
            pending = nullptr;
            continue;
        }
        if (qtValue) {
            line.qtArguments.push_back(a);
            qtValue = false;
            continue;
        }
        if (IsQtSwitch(a, qtValue)) {
            line.qtArguments.push_back(a);
            continue;
        }
        if (a == "--batch") {
            line.batch = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            line.help = true;
            continue;
        }
        if (a == "--version") {
            line.version = true;
            continue;
        }
        // "/M" switches of the older command line; an absolute path that exists, or whose letter
        // names no switch, stays a file.
        const bool slashSwitch = a.size() > 1 && a[0] == '/' && a.find('/', 1) == std::string::npos &&
            !std::filesystem::exists(std::filesystem::path(a));
        if (a.size() > 1 && (a[0] == '-' || slashSwitch)) {
            const std::string s = a.substr(1);
            if (s == "IDCANALYSIS") {
                line.externalCompare = true;
                continue;
            }
            const char c = Upper(s[0]);
            std::string* target = c == 'M' ? &line.macroFile
                : c == 'R'                 ? &line.macroName
                : c == 'F'                 ? &line.startFolder
                                           : nullptr;
            if (!target && a[0] == '/') {
                if (line.file.empty()) {
                    line.file = a;
                    continue;
                }
                line.error = "More than one file named: " + a;
                return line;
            }
            if (!target) {
                line.error = "Unknown switch: " + a;
                return line;
            }
            // "-Mfile.mac" names its value in the same argument.
            if (s.size() > 1)
                *target = s.substr(1);
            else
                pending = target;
            continue;
        }
        if (line.file.empty())
            line.file = a;
        else {
            line.error = "More than one file named: " + a;
            return line;
        }
    }
    if (pending || qtValue)
        line.error = "A switch is missing its value";
    return line;
}

int ExitCodeOfMacroError(int code)
{
    if (code == 0)
        return kExitNormal;
    if (code < 0 && code >= -15)
        return kExitMacroBase - code;
    return code == 1 ? kExitMacroMessage : kExitMacroOther;
}

tagCOMMANDLINE WithAbsolutePaths(const tagCOMMANDLINE& given)
{
    tagCOMMANDLINE line = given;
    // Paths of the command line are the caller's, before the start-up changes the folder.
    line.file = Absolute(line.file);
    line.macroFile = Absolute(line.macroFile);
    line.startFolder = Absolute(line.startFolder);
    return line;
}

int RunProgram(const tagCOMMANDLINE& given)
{
    const tagCOMMANDLINE line = WithAbsolutePaths(given);
    SetHeadless(true);
    SetLogToStderr(true);
    InstallProgramPorts();
    SetBatchConfirmsAbort(true);
    // The lock files of open designs and the temporary files of writes do not outlive a SIGTERM.
    RemoveNotedFilesOnTerminate();
    // The start-up moves to the last session's folder; a job without a window takes its relative
    // paths from the folder it was started in.
    const std::string startedIn = CurrentFolder();
    if (!InitializeProgram()) {
        Log("The program could not start.", LOG_ERROR);
        return kExitStartup;
    }
    if (!startedIn.empty())
        SetCurrentFolder(startedIn);
    return RunCommandLineJob(line, true);
}

void EndProgramRun(bool batch)
{
    if (batch)
        LeaveMainLayerTableToExit();
    ResetSession();
}

namespace {

int RunJob(const tagCOMMANDLINE& line, bool batch);

}  // namespace

int RunCommandLineJob(const tagCOMMANDLINE& line, bool batch)
{
    const int code = RunJob(line, batch);
    // Nobody saw the box: the exit code must say that the design was not written.
    if (batch && AnySaveFailed() && code != kExitUnreadable && code != kExitStartup) {
        Log("The design could not be saved.", LOG_ERROR);
        return kExitSaveFailed;
    }
    if (batch && AnyNetlistImportFailed() && code != kExitUnreadable && code != kExitStartup) {
        Log("A netlist import imported nothing.", LOG_ERROR);
        return kExitImportFailed;
    }
    const bool dxfFailed = AnyDxfImportFailed();
    if (batch && (dxfFailed || AnyImportFailed()) && code != kExitUnreadable && code != kExitStartup) {
        Log(dxfFailed ? "A DXF import failed." : "A file import failed.", LOG_ERROR);
        return kExitImportFailed;
    }
    if (batch && AnyExportFailed() && code == kExitNormal) {
        Log("An export did not write its files.", LOG_ERROR);
        return kExitExportFailed;
    }
    // The file opened, but the log alone says that part of it was lost.
    if (batch && AnyFileReadWithLosses() && code == kExitNormal) {
        Log("A file was read with losses.", LOG_ERROR);
        return kExitReadWithLosses;
    }
    return code;
}

namespace {

int RunJob(const tagCOMMANDLINE& line, bool batch)
{
    if (!line.file.empty()) {
        CLayerTable* table = GetLayerTable();
        if (!table)
            return kExitStartup;
        if (!FileExists(line.file) && !FolderExists(line.file)) {
            Log("Can't access \"" + line.file + "\".", LOG_ERROR);
            if (batch)
                return kExitUnreadable;
            // With a window the program goes on without the file.
            ShowMessage(48, "Warning", "Can't access \"" + line.file + "\".");
        } else {
            const DocumentOpen opened = OpenDocument(line.file, *table);
            if (opened != DocumentOpen::Opened && opened != DocumentOpen::AddedLayer) {
                Log("Could not open \"" + line.file + "\".", LOG_ERROR);
                if (batch)
                    return kExitUnreadable;
            } else {
                Log("Opened \"" + line.file + "\".");
                // A job run without a window leaves the user's recent files alone.
                if (!batch && opened == DocumentOpen::Opened)
                    AddToRecentFileList(line.file);
                CheckLayerExtents(*table);
            }
        }
    }

    // Start-up macros, then the command line's macro file and macro.
    int code = kExitNormal;
    if (FindOrAddMacro("startup", false, {}) >= 0) {
        Log("Running start-up macro \"startup\".");
        RunMacroByName("startup");
        ShowMessage(1 | 64, "Note:",
                    "For compatability with future releases of Pradelix\nplease rename your \"startup\" Macro to "
                    "\"OnStartup\".");
        code = ExitCodeOfMacroError(LastMacroError());
    } else if (FindOrAddMacro("OnStartup", false, {}) >= 0) {
        Log("Running start-up macro \"OnStartup\".");
        RunMacroByName("OnStartup");
        code = ExitCodeOfMacroError(LastMacroError());
    }
    if (MacroExitRequested())
        return code;

    if (!line.macroFile.empty()) {
        if (!FileExists(line.macroFile)) {
            Log("Can't access \"" + line.macroFile + "\".", LOG_ERROR);
            return kExitUnreadable;
        }
        Log("Loading macro file \"" + line.macroFile + "\".");
        LoadMacroFile(line.macroFile);
    }
    if (!line.macroName.empty()) {
        if (FindOrAddMacro(line.macroName, false, {}) < 0) {
            Log("Macro \"" + line.macroName + "\" not found.", LOG_ERROR);
            return kExitUnreadable;
        }
        code = RunNamed(line.macroName);
        if (MacroExitRequested())
            return code;
    }
    if (!line.startFolder.empty())
        SetCurrentFolder(line.startFolder);
    return code;
}

}  // namespace
