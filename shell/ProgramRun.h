#pragma once
// The program run from its command line: `pradelix [--batch] [file] [-M macros.mac] [-R macro]
// [-F folder]`. With --batch it runs without a window: every question takes its scripted or
// documented answer, the log goes to standard error and Ctrl-C acts as Escape. Without it the
// main window opens (app) and runs the same job.

#include <string>
#include <vector>

struct tagCOMMANDLINE {
    bool batch = false;
    bool help = false;
    bool version = false;  // --version: print the version and end
    bool externalCompare = false;  // "IDCANALYSIS"
    std::string file;  // the design or data file to open
    std::string macroFile;  // M
    std::string macroName;  // R
    std::string startFolder;  // F
    std::string error;  // why the line could not be read
    // Qt's own switches with their values, in the order given: the batch run's Qt application
    // takes them (the window's QApplication has taken them out before the line is read).
    std::vector<std::string> qtArguments;
};

// Switches start with "-" or "/"; the first letter of M, R and F (any case) takes the next
// parameter; the first other parameter is the file to open. Qt's own switches ("-platform
// offscreen", "-style x" ...) are kept apart for Qt.
tagCOMMANDLINE ParseCommandLine(const std::vector<std::string>& arguments);

// Exit codes of a run.
constexpr int kExitNormal = 0;  // the job ended, or a macro ended it with EXITAPP
constexpr int kExitStartup = 1;  // the command line or the start-up failed
constexpr int kExitUnreadable = 2;  // the file or the macro file could not be read, or the R macro is missing
constexpr int kExitSaveFailed = 3;  // with --batch: a save of the design failed
constexpr int kExitImportFailed = 4;  // with --batch: a netlist import imported nothing or a file import failed
constexpr int kExitReadWithLosses = 5;  // with --batch: a file was read with losses (the log says what)
constexpr int kExitExportFailed = 6;  // with --batch: a macro keyword's export, plot or report wrote nothing
constexpr int kExitMacroBase = 100;  // a macro error of code c (c < 0) ends with 100 + |c|
constexpr int kExitMacroMessage = 120;  // a macro's own error message (code 1)
constexpr int kExitMacroOther = 121;  // any other macro error code

// The exit code of a macro error code (0 for none).
int ExitCodeOfMacroError(int code);

// The line with its file, macro file and folder made absolute against the current folder.
tagCOMMANDLINE WithAbsolutePaths(const tagCOMMANDLINE& line);

// Runs the program without a window: start-up, then the job of the command line.
int RunProgram(const tagCOMMANDLINE& line);

// The last step of every run, before main returns: the design and what was made of it (nets,
// external nets, caches) released tier by tier while the values they release into still live,
// not left to the static destructors, whose order is that of first use. A job without a window
// leaves the design itself to the system (everything it writes is written by then).
void EndProgramRun(bool batch = false);

// The job of a command line after the start-up: the file, the start-up macros, the M file, the R
// macro and the start folder; the exit code it leaves. In batch a file that cannot be opened ends
// the run (2); with a window it is a warning and the run goes on. In batch a failed save of the
// design ends it with kExitSaveFailed, then a netlist import that imported nothing or a failed
// file import (DXF among them) with kExitImportFailed, then a file read with losses with kExitReadWithLosses,
// whatever the macro's own end.
int RunCommandLineJob(const tagCOMMANDLINE& line, bool batch);
