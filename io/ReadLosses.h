// The session's record that a file was read with losses: a reader kept what it could read of a
// cut or broken file and logged what was lost. A batch run ends with its own exit code then.
#pragma once

// Marks that a file of the session was read with losses.
void NoteFileReadWithLosses();

// True once any file of the session was read with losses.
bool AnyFileReadWithLosses();

// Marks that an import of the session read nothing of a file it was given (a batch import that
// stopped or passed over a file, a merge that failed): a batch run ends with its own code then.
void NoteImportFailed();

// True once any import of the session failed.
bool AnyImportFailed();
