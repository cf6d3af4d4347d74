// The IDF board import onto the open design: the records of the reader (io/idf/IdfReader.h) onto
// the layers chosen in "Import IDF", as outlines, keep-outs, drilled holes, placement marks and
// V-score lines, in one undo step; and the reader "IDF" of the registry of file formats that
// reads a file, lets the window choose and imports.
#pragma once

#include <functional>
#include <memory>

#include "io/FormatOptions.h"
#include "io/FormatReader.h"

class CImportIDF;
class CImportIDFDialog;
class CLayerTable;

// The records onto their target layers as one undo step "Import IDF". CIdfError "Can't allocate
// a drill layer." when holes find no NC layer; what was added before stays, the step is closed.
void ImportIdfRecords(CImportIDF& reader, CLayerTable& design);

// The options of the reader "IDF": the window that chooses the records' layers (false: cancelled,
// nothing imported). None: the records go where "Import IDF" would put them when opened and
// confirmed.
class CIdfImportOptions final : public CFormatOptions {
public:
    std::function<bool(CImportIDFDialog& dialog)> chooseLayers;
};

// Reads the file, lets the window choose and imports the records. A file that cannot be read is
// refused in a warning box and changes nothing; a failure while the records land is told the same
// way, and what landed stays (the read counts as done).
std::unique_ptr<IFormatReader> MakeIdfFormatReader();
