/*
 * Starts other programs through posix_spawn, waits for them, and counts the processors this
 * process may use. StartProcess does the spawning and hands back a process id, which has to be
 * reaped by one successful waitpid. WaitProcess does that by blocking, and RunProcess chains the
 * two. OpenDocument polls its child for a short while and then leaves it to a detached thread that
 * ends in WaitProcess. No state is kept between calls.
 */
#include "platform/Process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <chrono>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The pointers lead into the strings of texts, so texts must outlive the result and stay unchanged
// while it is in use. The closing null is the end mark an argument or environment array needs.
std::vector<char*> CStrings(std::vector<std::string>& texts)
{
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (auto& t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Compares the part before '='. "PATH=/a" and "PATH=/b" both have it at 4 and agree in those four
// characters; an entry without '=' matches nothing.
bool SameName(const std::string& entry, const std::string& other)
{
    auto a = entry.find('=');
    auto b = other.find('=');
    return a != std::string::npos && a == b && entry.compare(0, a, other, 0, b) == 0;
}

}  // namespace

pid_t StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return static_cast<pid_t>(-1);
    };
    if (argv.empty() || argv[0].empty())
        return fail("No program to start");

    std::vector<std::string> args = argv;
    std::vector<char*> cargs = CStrings(args);

    // Our environment with the extra entries replacing same-named ones.
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        env.emplace_back(*e);
    for (const auto& add : options.environment) {
        if (add.find('=') == std::string::npos || add.front() == '=')
            continue;
        bool replaced = false;
        // There is no break after a match: if the inherited environment holds a name twice, both
        // copies get the new value.
        for (auto& e : env)
            if (SameName(e, add)) {
                e = add;
                replaced = true;
            }
        if (!replaced)
            env.push_back(add);
    }
    // Taken once env is complete, since a later push_back could move the strings the pointers lead
    // to.
    std::vector<char*> cenv = CStrings(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.quiet) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    if (!options.workingFolder.empty()) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
        posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
#else
        posix_spawn_file_actions_destroy(&actions);
        return fail("Can't start a program in another folder here");
#endif
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with the usual signal dispositions whatever ours are.
    sigset_t defaults;
    // An ignored signal stays ignored across exec, and so does the blocked mask set below. The two
    // flags are what make posix_spawn apply these sets.
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // Without the search, a name that has no slash is taken as a path relative to the current
    // folder.
    bool search = options.searchPath && argv[0].find('/') == std::string::npos;
    pid_t pid = -1;
    int rc = search ? posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, cargs.data(), cenv.data())
                    : posix_spawn(&pid, argv[0].c_str(), &actions, &attr, cargs.data(), cenv.data());
    // posix_spawn returns its error number instead of setting errno, so the clean-up can come
    // before rc is looked at.
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return fail("Can't start \"" + argv[0] + "\": " + std::strerror(rc));
    return pid;
}

ProcessResult WaitProcess(pid_t pid)
{
    ProcessResult r;
    // To waitpid, 0 or a negative number means a group of children or any child, so the -1 of a
    // failed start must not get that far.
    if (pid <= 0) {
        r.error = "No process";
        return r;
    }
    r.started = true;
    int status = 0;
    for (;;) {
        pid_t w = ::waitpid(pid, &status, 0);
        if (w == pid)
            break;
        if (w < 0 && errno == EINTR)
            continue;
        r.error = std::string("Can't wait for the process: ") + std::strerror(errno);
        return r;
    }
    if (WIFEXITED(status)) {
        r.exited = true;
        r.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        r.signal = WTERMSIG(status);
    }
    return r;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options)
{
    std::string error;
    pid_t pid = StartProcess(argv, options, &error);
    if (pid < 0) {
        ProcessResult r;
        r.error = error;
        return r;
    }
    // A program whose exit code the program waits for: 127 from a child that could not exec.
    ProcessResult r = WaitProcess(pid);
    return r;
}

// True means that xdg-open ended with code 0 or was still running after about 1.5 seconds; an
// earlier failure is reported through error.
bool OpenDocument(const std::string& path, std::string* error)
{
    if (path.empty()) {
        if (error)
            *error = "No document";
        return false;
    }
    ProcessOptions options;
    options.quiet = true;
    pid_t pid = StartProcess({"xdg-open", path}, options, error);
    if (pid < 0)
        return false;
    // xdg-open ends at once with a failure code when no program takes the document; one that
    // has started a viewer may wait for it, so it is reaped in the background after a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (;;) {
        int status = 0;
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return true;
            if (error)
                *error = WIFEXITED(status) ? "xdg-open ended with code " + std::to_string(WEXITSTATUS(status))
                                           : "xdg-open was stopped by a signal";
            return false;
        }
        if (w < 0 && errno != EINTR) {
            if (error)
                *error = std::string("Can't wait for xdg-open: ") + std::strerror(errno);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child nobody waits for would stay a zombie. The thread copies pid because this function
    // returns before it is done.
    std::thread([pid] { WaitProcess(pid); }).detach();
    return true;
}

unsigned UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // With 16 processors and an affinity limited to 4, this gives 4. The fallback may return 0 for
    // "unknown", which becomes 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return static_cast<unsigned>(n);
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1u : n;
}
