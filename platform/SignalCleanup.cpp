#include "platform/SignalCleanup.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>

namespace {

// Open designs hold a lock each, and a few writes run at once (threads of an export, a save).
constexpr int kSlots = 64;
constexpr std::size_t kPathMax = PATH_MAX;

// A slot is free (0), being filled (1) or holds a path to remove (2); the handler takes only the
// last, so it never meets a path half copied.
std::atomic<int> g_state[kSlots];
char g_paths[kSlots][kPathMax];

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");

// Files being made and noted, and removals under way. Each side announces itself before it looks
// at the other (sequentially consistent), so that at least one of them sees the other: a file is
// then either noted before the removal walks the slots or made only after the walk.
std::atomic<int> g_creating{0};
std::atomic<int> g_removing{0};

void OnTerminate(int signal)
{
    RemoveNotedFilesNow();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

int NoteRemoveOnSignal(std::string_view path)
{
    if (path.empty())
        return -1;
    // The handler may run after the current folder changed: the path is kept absolute.
    char folder[kPathMax];
    std::size_t folderSize = 0;
    if (path.front() != '/') {
        if (!::getcwd(folder, sizeof folder))
            return -1;
        folderSize = std::strlen(folder);
    }
    const std::size_t size = folderSize + (folderSize ? 1 : 0) + path.size();
    if (size >= kPathMax)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int free = 0;
        if (!g_state[i].compare_exchange_strong(free, 1, std::memory_order_acquire))
            continue;
        char* at = g_paths[i];
        if (folderSize) {
            std::memcpy(at, folder, folderSize);
            at[folderSize] = '/';
            at += folderSize + 1;
        }
        std::memcpy(at, path.data(), path.size());
        at[path.size()] = '\0';
        g_state[i].store(2, std::memory_order_release);
        return i;
    }
    return -1;
}

int CreateNotedTemporary(char* pattern, int& slot)
{
    slot = -1;
    sigset_t fatal, saved;
    sigemptyset(&fatal);
    sigaddset(&fatal, SIGTERM);
    sigaddset(&fatal, SIGINT);
    // Their handlers remove the noted files: run here, they would wait on this very creation.
    pthread_sigmask(SIG_BLOCK, &fatal, &saved);
    for (;;) {
        g_creating.fetch_add(1);
        if (g_removing.load() == 0)
            break;
        // A removal walks the slots: stand back until it is done (from a handler it then ends the
        // process).
        g_creating.fetch_sub(1);
        while (g_removing.load() != 0) {
        }
    }
    // Nothing here allocates: a handler on another thread may hold the allocator's lock.
    const int fd = ::mkostemp(pattern, O_CLOEXEC);
    const int err = errno;
    if (fd >= 0)
        slot = NoteRemoveOnSignal(pattern);
    g_creating.fetch_sub(1);
    // A signal that came meanwhile is handled here, with the file noted.
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    errno = err;
    return fd;
}

void ForgetRemoveOnSignal(int slot)
{
    if (slot >= 0 && slot < kSlots)
        g_state[slot].store(0, std::memory_order_release);
}

void RemoveNotedFilesNow() noexcept
{
    const int savedErrno = errno;
    g_removing.fetch_add(1);
    while (g_creating.load() != 0) {
    }
    for (int i = 0; i < kSlots; ++i)
        if (g_state[i].load(std::memory_order_acquire) == 2)
            ::unlink(g_paths[i]);
    g_removing.fetch_sub(1);
    errno = savedErrno;
}

void RemoveNotedFilesOnTerminate() { ::signal(SIGTERM, OnTerminate); }
