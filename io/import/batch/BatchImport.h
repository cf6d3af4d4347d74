// The batch import: loose files put into a design in one go. Each file gets a layer of a run of
// empty layers in the files' load order, then each layer is read with the reader of its file
// type. Basic (RS-274-D) Gerber files are read after the aperture list assigned to them.
//
// Gerber (file type 0), NC drill/mill (1), HPGL (2, 3), BARCO DPF (4) and DXF (5) files; aperture
// lists (9, 10) and tool lists (11) are read through the files assigned to them. HPGL, DPF and DXF
// files are read by the program's readers of those names (io/FormatRegistry.h); a type without
// its reader is left out of the run with a log line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/gerber/FileFormat.h"

class CApertureList;
class CLayerTable;

// Import file type codes (kept as the file type of a format descriptor, its `kind`).
enum ImportFileType : int {
    kImportGerber = 0,
    kImportNc = 1,
    kImportHpgl = 2,
    kImportHpgl2 = 3,
    kImportDpf = 4,
    kImportDxf = 5,
    kImportApertureList = 9,
    kImportConvertedApertureList = 10,
    kImportToolList = 11,
};
// A tool-list record's format dialect is the index of its converter in ToolListConverters().

struct ImportFileRecord {
    std::string name;  // relative to the map's folder
    tagFILEFORMAT format;  // its kind is the file type, its dialect the Gerber dialect or converter
    std::int64_t writeTime = 0;
    std::uint64_t length = 0;
    int assignedList = -1;  // record index of the file's aperture list; -1 none
    bool selected = false;
    int loadOrder = -1;  // -1: not imported
};

// The file list of one batch import: at most kMaxRecords files.
struct ImportFileMap {
    static constexpr std::size_t kMaxRecords = 999;

    std::string folder;
    std::vector<ImportFileRecord> records;
    // A document is being opened: a file that fails is passed over and the run goes on.
    bool openingDocument = false;

    // The index of the new record; -1 (nothing added) when the map is full.
    int Add(ImportFileRecord record);
};

// Runs the import into the table. False when no file of an importable type was selected or no
// room could be made for them; true when the import ran (files that failed are logged).
bool RunBatchImport(CLayerTable& table, ImportFileMap& map);

// Before an extended Gerber file: the intrinsic aperture macros again (when asked), and no
// aperture names or D-code translations left from the file before.
void ResetApertureBookkeeping(CApertureList& list, bool reloadMacros);

// The layers a DXF file's map spans: from its lowest to its highest target; 0 for an empty map
// or one without targets (the file then takes one layer).
int CountDxfTargetLayers(const tagDXFLAYERMAP& map);

// The first of n consecutive layers without live items, inside the table's count; -1 when none.
int FindEmptyLayerRun(const CLayerTable& table, int n);
