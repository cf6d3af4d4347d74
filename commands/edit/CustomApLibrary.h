// Custom-aperture libraries (".pxlb"): definitions chosen from a library file loaded into a list,
// and chosen definitions of a list saved to one. The file dialogs start in the folder last used.
#pragma once

class CApertureList;

// The number of definitions loaded (clashing names renamed); 0 when cancelled or none.
int LoadCustomApLibrary(CApertureList& list);
// One definition chosen from a library file for an NC tool's pattern (the dialog starts in a
// folder of its own): its index in the list, -1 when cancelled or none was loaded. The
// navigator's custom-aperture branch is rebuilt.
int LoadNcPatternFromLibrary(CApertureList& list);

enum class CustomApSaveResult {
    kSaved,
    kCancelled,  // a dialog or the picker cancelled
    kDeclined,  // No to overwriting a design file
    kFailed,  // warned; an old file stays as it was
};
// The definition given, or those the picker offers and the user chooses (index -1).
CustomApSaveResult SaveCustomApLibrary(CApertureList& list, int index = -1);
