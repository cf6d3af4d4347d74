// While recording, the NC export (File > Export > NC Data) as the blocks that write the same
// files again: the drill export format, then one EXPORTNC block per layer file the export wrote.
#pragma once

#include <filesystem>

class CLayerTable;
struct tagNCEXPORTOPTIONS;

// Layer files written at `started` or later count as written by the export.
void RecordNcExport(CLayerTable& design, const tagNCEXPORTOPTIONS& options, std::filesystem::file_time_type started);
