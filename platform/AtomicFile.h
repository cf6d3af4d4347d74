#pragma once
// Writing a file so that a reader sees either the old or the whole new content:
// a temporary file in the target's folder takes every write, each write and the close are
// checked, and only then is it renamed over the target. On any failure the temporary file
// is removed, the old target stays as it was, and the error says why; a SIGTERM removes it too.

#include "core/TrelisApi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TRELIS_API CAtomicFile {
public:
    CAtomicFile();
    explicit CAtomicFile(std::string targetPath);
    ~CAtomicFile();  // discards an uncommitted file
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the temporary file beside the target. False on failure (see Error()).
    bool Open(std::string targetPath);
    bool IsOpen() const { return m_fd >= 0; }

    // Appends bytes. A large file's bytes reach the file from a thread of its own, so a failure
    // may be told by a later write or only by the commit; after one every later write and the
    // commit fail.
    bool Write(std::string_view data);
    bool Write(const void* data, size_t size);
    // Before the first write: the file will take about this many bytes. A large one's writing
    // thread starts now, and the blocks its bytes are staged in are made while the caller works
    // out what to write. The bytes written are the same either way.
    void ExpectBytes(uint64_t bytes);

    // Flushes, closes and renames over the target. False on failure; the target is untouched then.
    bool Commit();
    // Removes the temporary file without touching the target.
    void Discard();

    const std::string& Error() const { return m_error; }
    const std::string& TargetPath() const { return m_target; }
    const std::string& TempPath() const { return m_temp; }

private:
    struct Blocks;
    bool Fail(const std::string& what, int err);
    bool WritePlain(const char* data, size_t size);
    // Passes the filled block to the writing thread; false when a write failed.
    bool HandOffBlock();
    // Passes the whole pages staged so far when the writing thread is idle and a block is spare
    // (a file said to be large); false when a write failed.
    bool HandOffEarly();
    // Starts the thread that writes the blocks (and makes them ahead).
    void StartWriting();
    // Writes what is still staged and ends the writing thread; the error of a failed write, else 0.
    int FinishBlocks();
    // Drops what is staged and ends the writing thread (and the one making blocks).
    void StopBlocks();

    // Forgets the temporary file (renamed or removed) and its place among the files a fatal
    // signal removes.
    void ForgetTemporary();

    std::string m_target;
    std::string m_temp;
    int m_signalSlot = -1;  // of NoteRemoveOnSignal
    std::string m_error;
    int m_fd = -1;
    bool m_failed = false;
    // Bytes written, and how many of them had their write-back started (written the plain way).
    uint64_t m_size = 0;
    uint64_t m_handedOff = 0;
    // Bytes are staged in blocks that a thread of its own writes to the file.
    std::unique_ptr<Blocks> m_blocks;
    char* m_stage = nullptr;
    size_t m_staged = 0;
    // The bytes go straight to the file through write (no block could be had).
    bool m_plain = false;
    // Every byte is staged, the first ones too (the file was said to be large).
    bool m_stageAll = false;
};

// True for an existing file the user may not write (for the super-user: one without any write
// bit); such a target is not replaced.
TRELIS_API bool IsWriteProtected(const std::string& path);

// The mkstemp pattern of a target's temporary file: ".<name>.XXXXXX" in the target's folder, the
// name cut to 200 bytes.
TRELIS_API std::string TemporaryPathPattern(const std::string& target);

// Temporary files (".<name>.XXXXXX", six letters or digits as mkstemp makes them) that killed
// writes left: each a regular file of ours, last written before this process started, that no
// live write holds (its flock is free), is removed with a log line that names it and its size.
// A signal that ends the process removes the temporary files of its own writes (SignalCleanup.h);
// a SIGKILL cannot, so the next write of the same target removes what it left.
// In the folder, of any name (the session folder at start-up):
TRELIS_API void RemoveKilledSaveTemporaries(const std::string& folder);
// Beside the target, of its name, but for `own` (the caller's own temporary file). Open calls it;
// a writer that makes its temporary file itself calls it too.
TRELIS_API void RemoveKilledWriteTemporaries(const std::string& target, const std::string& own = {});

// Writes the whole content atomically; false with a reason in *error on failure.
TRELIS_API bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* error = nullptr);
