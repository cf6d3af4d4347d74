#pragma once
// The ODB++(X) import: the file read through the outside reader (Vannock) into a design domain,
// written as a temporary native design with the reader's log and opened as the current design; its
// nets alone as external nets; the open chain's reader.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "io/FormatOptions.h"
#include "io/FormatReader.h"
#include "io/import/cad/CadImportSteps.h"

class CImportODBXDialogModel;

using OdbxOptionsShow = std::function<bool(CImportODBXDialogModel&)>;

// What Import > ODB++(X)'s options window chose, for the reader "ODB++(X)": with them the file is
// opened as the program's design, as the import command opens it, and the netlist steps follow;
// without them the reader reads as the open chain does.
class COdbxImportOptions final : public CFormatOptions {
public:
    static COdbxImportOptions FromDialog(const CImportODBXDialogModel& dialog);

    bool graphicsOnly = false;
    CadNetSteps steps;
    // After the read: whether the file was opened and a netlist generated.
    mutable CadImportOutcome outcome;
};

// "<ODX>" opens one of the first ten lines (after white space).
bool IsODBXFile(const std::string& path);
// The outside ODB++(X) reader, looked up in the install's library folder only; its failure text
// when it cannot be had.
inline constexpr const char* kVannockMissing =
    "The ODB++(X) reader (Vannock) is not installed; ODB++(X) files cannot be imported.";
bool VannockAvailable();
// Command 1849's question: the options dialog, which names the file; nothing when cancelled.
std::optional<std::string> ChooseOdbxImport(const OdbxOptionsShow& show, COdbxImportOptions& options);
// Command 1849: the question, then the file read by the format's reader.
CadImportOutcome ImportODBX(const OdbxOptionsShow& show);
// Command 1865's question: the file whose nets are read, remembered as the last ODB++(X) import;
// nothing for Cancel.
std::optional<std::string> ChooseOdbxNetlistFile();

// The open chain's reader "ODB++(X)": "<ODX>" early on (with COdbxImportOptions: the command's).
std::unique_ptr<IFormatReader> MakeOdbxFormatReader();
// "ODB++(X) Netlist": the file's nets as the design's external nets.
std::unique_ptr<IFormatReader> MakeOdbxNetlistFormatReader();
