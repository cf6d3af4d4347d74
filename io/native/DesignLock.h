// Lock files of open designs: "a.prdx" is locked by "a.pxlk", created with O_CREAT|O_EXCL so
// that of two program runs only one makes it, holding the process id in decimal and the host
// name after a blank, kept open under an flock for as long as the design is open. A lock whose
// holder is gone (its flock free, and its process no longer alive when it names this machine)
// is stale: it is logged and taken over while its flock is held, again through O_EXCL, so that
// one run wins.
#pragma once

#include <string>
#include <string_view>

// The lock file of a design path: its extension (from the last '.' of the file name, when that
// is not the name's first character) replaced by ".pxlk", else ".pxlk" appended.
std::string LockPathFor(std::string_view designPath);

class CDesignLock {
public:
    CDesignLock() = default;
    ~CDesignLock();  // releases a held lock (without a log line)
    CDesignLock(const CDesignLock&) = delete;
    CDesignLock& operator=(const CDesignLock&) = delete;

    // Takes the lock of the design. True when taken (message "Created lock file successfully:
    // ..." or, for a stale lock taken over, "Took over stale lock file: ..."); false when another
    // run holds it ("File locked by another user: ...") or it cannot be made ("Create lock file
    // failed: ..."). A lock held already for another design is kept until the new one is taken;
    // another name of the lock file held (relative, through "..", a linked folder) is that lock.
    bool Acquire(std::string_view designPath, std::string& message);
    // Closes and deletes the lock file; with log, "Released lock file: ..." (type 0). A delete
    // that fails is shown and logged; the lock counts as released.
    void Release(bool log);
    // Moves a held lock to another design (Save As): the new lock is taken first, and only then
    // the old one released; on failure the old lock stays in force and the message says why.
    bool MoveTo(std::string_view designPath, std::string& message);

    bool IsHeld() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }

private:
    // O_EXCL create, PID, flock; the open descriptor or -1 (errno kept).
    static int CreateExclusive(const std::string& path);
    // Takes over the existing lock file when its holder is gone, under the old file's flock; the
    // new descriptor, or -1 (retry set when what is at the path changed meanwhile).
    static int TakeOverStale(const std::string& path, bool& retry);

    enum class Place { Other, Held, HeldButRemoved };
    // Whether a lock file path names the file held, or its place after someone removed it.
    Place PlaceOf(const std::string& path) const;
    // Holds the new descriptor, releasing the lock held before; a fatal signal removes the file.
    void Hold(int fd, const std::string& path);

    int m_fd = -1;
    std::string m_path;
    int m_signalSlot = -1;  // of NoteRemoveOnSignal
};
