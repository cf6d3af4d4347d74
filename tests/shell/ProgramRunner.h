// Runs the program `pradelix` as a user starts it, in a folder of the test's own: its standard error
// in a file, its settings and temporary files under that folder, a deadline after which it is
// killed, and what it cost (wall time, peak resident memory).
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Process.h"

namespace pxtest {

struct ProgramOutcome {
    int code = -1;  // exit code, 1000 + signal when killed
    std::string log;  // standard error
    bool timedOut = false;
    double seconds = 0;
    long peakKilobytes = 0;  // the process's largest resident set
};

struct ProgramRunOptions {
    std::string workingFolder;  // "" keeps the test's own
    std::vector<std::string> environment;  // extra "NAME=value" entries
    std::string interruptOn;  // SIGINT once this shows up in the log ("" never)
    // Or `signal`, once, as soon as `signalWhen` answers true (asked every 20 ms).
    std::function<bool()> signalWhen;
    int signal = SIGINT;
    std::chrono::seconds deadline{60};
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// `folder` holds the standard error file, the settings folders and TMPDIR.
inline ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::filesystem::path& folder, const ProgramRunOptions& run = {})
{
    const std::string errors = folder / "stderr.txt";
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$ERRFILE\"", program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessOptions options;
    options.workingFolder = run.workingFolder;
    options.environment = {"ERRFILE=" + errors, "XDG_CONFIG_HOME=" + (folder / "config").string(),
                           "XDG_DATA_HOME=" + (folder / "data").string(), "TMPDIR=" + (folder / "tmp").string()};
    options.environment.insert(options.environment.end(), run.environment.begin(), run.environment.end());
    std::filesystem::create_directories(folder / "tmp");
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = StartProcess(argv, options, &error);
    EXPECT_GT(pid, 0) << error;
    ProgramOutcome o;
    if (pid <= 0)
        return o;
    const auto deadline = start + run.deadline;
    bool interrupted = run.interruptOn.empty();
    bool signalled = false;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t r = wait4(pid, &status, WNOHANG, &usage);
        if (r == pid)
            break;
        if (!interrupted && ReadWholeFile(errors).find(run.interruptOn) != std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            kill(pid, SIGINT);
            interrupted = true;
        }
        if (!signalled && run.signalWhen && run.signalWhen()) {
            kill(pid, run.signal);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            o.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.peakKilobytes = usage.ru_maxrss;
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    o.log = ReadWholeFile(errors);
    return o;
}

}  // namespace pxtest
