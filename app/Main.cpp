// The program `pradelix`: the main window (app), or with --batch a whole job without a window.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/ProgramRun.h"
#include "appsvc/Env.h"
#include "app/BatchProgram.h"
#include "app/WindowProgram.h"
#include "platform/Heap.h"

namespace {

// Printed on standard output when help is asked for, and on standard error after a bad batch
// command line.
const char* const kUsage =
    "Usage: pradelix [--batch] [file] [-M macros.mac] [-R macro] [-F folder] [-platform offscreen]\n"
    "       pradelix --version | --help\n"
    "  file      a design file (.prdx) or a Gerber (RS-274-X) file to open\n"
    "  -M file   a macro file to load\n"
    "  -R name   the macro to run\n"
    "  -F folder the folder to change to at the end of the start-up\n"
    "  --batch   run the job without a window; questions take their scripted or documented answers\n"
    "  -platform offscreen   the window without a display (any Qt platform option is taken)\n"
    "  --version print the program's version and end\n"
    "Exit codes: 0 normal end or EXITAPP; 1 start-up failure or bad command line; 2 file or macro\n"
    "file unreadable (with --batch) or macro missing; 3 a save failed, 4 a netlist import imported\n"
    "nothing or a DXF import failed, 5 a file was read with losses, 6 an export, plot, report or\n"
    "other file a macro keyword writes was not written (all with --batch); 100 + |code| for a\n"
    "macro error (101 STOP, 102 user stop, 103 syntax ...), 120 for a macro's own error message.\n";

}  // namespace

int main(int argc, char** argv)
{
    KeepHeapsGrown();
    bool batch = false;
    // Looked for before anything is parsed, because it decides which of the two programs runs. It
    // counts at any position on the command line.
    for (int i = 1; i < argc; ++i)
        batch = batch || std::strcmp(argv[i], "--batch") == 0;
    // Help and version need no display and start nothing.
    for (int i = 1; i < argc; ++i) {
        // Tested first, so --version wins over both --help and --batch.
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Pradelix %s\n", FormatVersion(GetProgramVersion()).c_str());
            return kExitNormal;
        }
    }
    if (!batch) {
        // The window program takes the raw arguments, so help is picked out by hand here; a batch
        // run gets it from ParseCommandLine below.
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
                std::fputs(kUsage, stdout);
                return kExitNormal;
            }
        // The code is kept in a variable so that the program run can be ended before it is
        // returned.
        const int code = RunWindowProgram(argc, argv);
        EndProgramRun();
        return code;
    }
    // Batch was found at index 1 or later, so there is at least one argument after the program's
    // name.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const tagCOMMANDLINE line = ParseCommandLine(arguments);
    if (line.help) {
        std::fputs(kUsage, stdout);
        return kExitNormal;
    }
    // Checked after help, so a line that has both prints the usage and ends normally.
    if (!line.error.empty()) {
        std::fprintf(stderr, "pradelix: %s\n%s", line.error.c_str(), kUsage);
        return kExitStartup;
    }
    const int code = RunBatchProgram(line);
    EndProgramRun(true);
    return code;
}
