// The coordinate entry box as the program opens it: from the XY bar's two buttons and the
// absolute and relative hot-key actions (5 and 7).
#pragma once

// Opens the box (1 absolute, 2 relative); true for OK, the environment record then holding the
// typed point. Sends nothing.
bool RunCoordEntryDialog(int mode);
// Opens the box; after OK a command that waits for points takes the typed point (message 1084)
// before this returns. True for OK.
bool ShowCoordEntryDialog(int mode);

// Hot-key actions 5 and 7 open the box; the hot-key switch then hands the point over.
void RegisterCoordEntryCommands();
