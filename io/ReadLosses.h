// The session's record that a file was read with losses: a reader kept what it could read of a
// cut or broken file and logged what was lost. A batch run ends with its own exit code then.
#pragma once

// Marks that a file of the session was read with losses.
void NoteFileReadWithLosses();

// True once any file of the session was read with losses.
bool AnyFileReadWithLosses();
