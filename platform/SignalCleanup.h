#pragma once
// Files that a signal ending the process removes first: the temporary files of writes under way
// and the lock files of open designs. The paths sit in fixed slots, so that a signal handler can
// walk them without allocating or locking.

#include "core/TrelisApi.h"

#include <string_view>

// Notes a path (made absolute against the current folder) for removal at a fatal signal; the
// slot to forget it by, or -1 when every slot is taken or the path is too long (the path is then
// left behind by such a signal, as before).
TRELIS_API int NoteRemoveOnSignal(std::string_view path);
// Makes the file of a mkstemp pattern (its XXXXXX replaced in place) with O_CLOEXEC and notes it,
// so that no SIGTERM or second Ctrl-C ends the process between the two and leaves the file behind:
// those signals wait in this thread meanwhile, and their removal on another thread waits for the
// note. The descriptor, or -1 with errno set; `slot` is the note's, as NoteRemoveOnSignal's.
TRELIS_API int CreateNotedTemporary(char* pattern, int& slot);
// Forgets the slot's path (the file was renamed, removed or handed on); -1 is ignored.
TRELIS_API void ForgetRemoveOnSignal(int slot);
// Removes every noted file, once the files being made are noted. Async-signal-safe: the SIGTERM and
// SIGINT handlers call it (no other signal's may: a file being made could then wait on it).
TRELIS_API void RemoveNotedFilesNow() noexcept;
// Makes SIGTERM remove the noted files, then end the process as SIGTERM does by default (a job
// run without a window; the window closes itself on SIGTERM).
TRELIS_API void RemoveNotedFilesOnTerminate();
