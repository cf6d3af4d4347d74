#pragma once
// Starting other programs: always with an argument vector through posix_spawn, never through a
// shell, so that no text from a design or a setting can become a command.

#include "core/TrelisApi.h"

#include <string>
#include <sys/types.h>
#include <vector>

struct TRELIS_API ProcessResult {
    bool started = false;  // the program could be started
    bool exited = false;  // it ended by itself (exitCode is valid)
    int exitCode = -1;
    int signal = 0;  // the signal that ended it, when it did not exit
    std::string error;  // why it could not be started or waited for
};

struct TRELIS_API ProcessOptions {
    std::string workingFolder;  // "" keeps the current folder
    std::vector<std::string> environment;  // extra "NAME=value" entries, added to ours
    bool searchPath = true;  // a program name without a slash is looked up in PATH
    bool quiet = false;  // standard input, output and error to /dev/null
};

// Starts a program; argv[0] is the program. The process id, or -1 with *error set.
TRELIS_API pid_t StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {},
                              std::string* error = nullptr);
// Waits for a started process to end.
TRELIS_API ProcessResult WaitProcess(pid_t pid);
// Starts and waits.
TRELIS_API ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
// Opens a document or folder with the desktop's program (xdg-open); does not wait for the viewer.
// False, with *error set, when xdg-open cannot be started or says that nothing could open it.
TRELIS_API bool OpenDocument(const std::string& path, std::string* error = nullptr);

// The processors this process may run on (its CPU affinity, as taskset or a container limits
// it); at least 1. Thread pools size themselves by it, not by the machine's processor count.
TRELIS_API unsigned UsableProcessors();
