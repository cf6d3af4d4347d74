#pragma once
// The runs of an IPC-2581 export: the menu command's (after its two dialogs) and the macro
// language's. Both log the start and the end, show the prompt and the busy state, and report a
// failure in the log (the command also in a box, but never for a user abort). A failed or
// aborted run leaves the file that was there.
#include <cstdint>
#include <string>

class CExport2581Dlg;
class CLayerTable;

// The command's run with the dialog's options, under the abort check; true when written.
bool RunIpc2581Command(const std::string& path, const CExport2581Dlg& options, CLayerTable& design);

// The macro entry: false at once for a null path; true when the file was written.
bool RunIpc2581Export(const char* path, bool metric, const char* formatVersion, const char* functionMode, int level,
                      const uint8_t* sectionFlags, const char* comment);
