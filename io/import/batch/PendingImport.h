// The pending import of the Merge Gerber, Import NC and Import HPGL commands and their macro
// keywords: the file that a command chose, opened, waiting to be read into one layer of the
// design in one undo frame.
#pragma once

#include <memory>
#include <string>

#include "io/nc/NcImport.h"

class CFileByteSource;
class CLayer;
class CLayerTable;

enum PendingImportKind : int { kPendingGerberMerge = 0, kPendingNc = 1, kPendingHpgl = 2 };

struct tagPENDINGIMPORT {
    std::string path;  // empty: none
    std::shared_ptr<CFileByteSource> file;  // the open file; null: none
    int kind = kPendingGerberMerge;
    // What the NC import dialog chose besides the format (plating, scale, table).
    tagNCIMPORTOPTIONS ncOptions;
};

// The one record (a session value).
tagPENDINGIMPORT& PendingImport();
// Opens the file for the record's kind; "Can't open %s" in a warning box (and nothing else) when
// it cannot be opened.
bool OpenPendingImport(const std::string& path);
// Forgets the path, closes the file.
void ResetPendingImport();

// Reads the pending file into the layer of the design (in one undo frame named after the kind
// when undo is set; the option goes to the NC import). A read that fails leaves the layer, the
// design's tool tables and the undo list as they were. The record is reset in every case. True
// when the file was read.
bool LoadPendingImport(CLayerTable& design, CLayer& layer, bool undo, int option = 0);
