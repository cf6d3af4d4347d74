#pragma once
// The runs of an IPC-2581 export: the menu command's (after its two dialogs) and the macro
// language's. Both log the start and the end, show the prompt and the busy state, and report a
// failure in the log (the command also in a box, but never for a user abort). A failed or
// aborted run leaves the file that was there.
#include <cstdint>
#include <memory>
#include <string>

#include "io/FormatWriter.h"
#include "io/ipc2581/write/Ipc2581Options.h"

class CExport2581Dlg;
class CLayerTable;

// The command's run with the dialog's options, under the abort check; true when written.
bool RunIpc2581Command(const std::string& path, const CExport2581Dlg& options, const CLayerTable& design);

// The macro entry: false at once for a null path; true when the file was written.
bool RunIpc2581Export(const char* path, bool metric, const char* formatVersion, const char* functionMode, int level,
                      const uint8_t* sectionFlags, const char* comment);

// The writer's options of the dialog's choices: its format version, mode, level, sections of the
// mode, units and comment.
CIpc2581Options Ipc2581DialogOptions(const CExport2581Dlg& dialog);
// One run of the design to the path: the command's (under the abort check, failures also in a
// box, compact when the settings say so) or the macro language's.
bool RunIpc2581Write(const std::string& path, const CIpc2581Options& options, const CLayerTable& design,
                     bool command);

// The registry's writer "IPC-2581": TFormatOptions<CIpc2581Options> (none: the stored ones); an
// interactive request runs as the command, any other as the macro language's export.
std::unique_ptr<IFormatWriter> MakeIpc2581FormatWriter();
