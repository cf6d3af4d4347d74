// Find Duplicates (2370): the layer dialog, then the search of Find Duplicates on the layers the
// dialog's text names.
#pragma once

constexpr int kCmdFindDuplicates = 2370;

// False when no design is open or the dialog was cancelled.
bool RunFindDuplicatesCommand();
void RegisterFindDuplicatesCommand();
