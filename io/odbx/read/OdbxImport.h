#pragma once
// The ODB++(X) import: the file read through the outside reader (Vannock) into a design domain,
// written as a temporary native design with the reader's log and opened as the current design; its
// nets alone as external nets; the open chain's reader.
#include <functional>
#include <memory>
#include <string>

#include "io/FormatReader.h"
#include "io/import/cad/CadImportSteps.h"

class CImportODBXDialogModel;

using OdbxOptionsShow = std::function<bool(CImportODBXDialogModel&)>;

// "<ODX>" opens one of the first ten lines (after white space).
bool IsODBXFile(const std::string& path);
// The outside ODB++(X) reader, looked up in the install's library folder only; its failure text
// when it cannot be had.
inline constexpr const char* kVannockMissing =
    "The ODB++(X) reader (Vannock) is not installed; ODB++(X) files cannot be imported.";
bool VannockAvailable();
// Command 1849 and the open chain (which sets the import path first).
CadImportOutcome ImportODBX(const OdbxOptionsShow& show);
// Command 1865.
bool ImportODBXNetlist();

// The open chain's reader: "<ODX>" early on.
std::unique_ptr<IFormatReader> MakeOdbxFormatReader();
