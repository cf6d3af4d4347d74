// The program `pradelix`. There is no window yet: it runs a whole job from its command line.
#include <cstdio>
#include <string>
#include <vector>

#include "app/shell/ProgramRun.h"

namespace {

// Goes to stdout when help was asked for, and to stderr below an error message.
const char* const kUsage =
    "Usage: pradelix --batch [file] [-M macros.mac] [-R macro] [-F folder]\n"
    "  file      a Gerber (RS-274-X) file to open as a new design\n"
    "  -M file   a macro file to load\n"
    "  -R name   the macro to run\n"
    "  -F folder the folder to change to at the end of the start-up\n"
    "Exit codes: 0 normal end or EXITAPP; 1 start-up failure or bad command line; 2 file or macro\n"
    "file unreadable or macro missing; 100 + |code| for a macro error (101 STOP, 102 user stop,\n"
    "103 syntax ...), 120 for a macro's own error message.\n";

}  // namespace

int main(int argc, char** argv)
{
    // Leaves out the program's name, so a call without arguments gives an empty list.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const tagCOMMANDLINE line = ParseCommandLine(arguments);
    // Help is tested before errors, so a line that asks for help ends normally even if the parser
    // also set an error.
    if (line.help) {
        std::fputs(kUsage, stdout);
        return kExitNormal;
    }
    if (!line.error.empty()) {
        std::fprintf(stderr, "pradelix: %s\n%s", line.error.c_str(), kUsage);
        return kExitStartup;
    }
    // Reached with a valid line that lacks --batch; it counts as a start-up failure and no job is
    // run.
    if (!line.batch) {
        std::fprintf(stderr, "pradelix: this version has no window yet; run it with --batch.\n%s", kUsage);
        return kExitStartup;
    }
    return RunProgram(line);
}
