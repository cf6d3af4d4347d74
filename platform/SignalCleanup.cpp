#include "platform/SignalCleanup.h"

#include <signal.h>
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

void ForgetRemoveOnSignal(int slot)
{
    if (slot >= 0 && slot < kSlots)
        g_state[slot].store(0, std::memory_order_release);
}

void RemoveNotedFilesNow() noexcept
{
    const int savedErrno = errno;
    for (int i = 0; i < kSlots; ++i)
        if (g_state[i].load(std::memory_order_acquire) == 2)
            ::unlink(g_paths[i]);
    errno = savedErrno;
}

void RemoveNotedFilesOnTerminate() { ::signal(SIGTERM, OnTerminate); }
