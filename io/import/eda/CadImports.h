#pragma once
// The PADS ASCII, GenCAD and ODB++(X) imports: each reads its file through its reader library into
// a design domain, writes the domain as a temporary native design with the reader's log, and opens
// that as the current design; PADS ASCII and ODB++(X) also import the nets alone.
#include <functional>
#include <memory>
#include <string>

#include "io/FormatReader.h"

class CImportEdaDialogModel;
class CImportODBXDialogModel;

// Shows an options dialog over its model; true for OK.
using EdaOptionsShow = std::function<bool(CImportEdaDialogModel&)>;
using OdbxOptionsShow = std::function<bool(CImportODBXDialogModel&)>;

// What an import command did: whether the design was opened, and whether a netlist was generated
// (the caller records it when the macro recorder runs).
struct CadImportOutcome {
    bool opened = false;
    bool generatedNetlist = false;
};

class CImportPADSASCII {
public:
    static constexpr const char* kTempName = "$$PADS2BX$$.prdx";
    // Design source code of a design imported from PADS ASCII.
    static constexpr int kDesignSource = 3;

    CImportPADSASCII(std::string path, bool openedByDocument);
    // Parse, complete, write and log, under the failure guard; the domains are freed.
    bool Import();
    bool OpenDesign();
    // Import, then the open; true only when both succeeded.
    bool Execute();
    // The temporary design read for its nets, which become external nets.
    bool ReadNetsFromDesign();
    const std::string& TempPath() const { return m_temp; }

private:
    std::string m_path;
    std::string m_temp;
    bool m_openedByDocument;
};

// Command 1850 and the open chain: with a path, no dialog and no netlist steps; without one, the
// file dialog and the options dialog first.
CadImportOutcome ImportPADS(const std::string* path, const EdaOptionsShow& show);
// Command 1867: the nets of a PADS ASCII file alone.
bool ImportPADSNetlist();

// A written temporary design read for its nets alone, which become the design's external nets.
bool ReadTempDesignNets(const std::string& temp);

// Command 1869.
bool ImportGenCAD(const std::string* path);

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

// The readers of the open chain: a PADS banner on the first non-empty line; "<ODX>" early on;
// "$HEADER" and then "GENCAD" opening the first two non-empty lines.
std::unique_ptr<IFormatReader> MakePadsFormatReader();
std::unique_ptr<IFormatReader> MakeOdbxFormatReader();
std::unique_ptr<IFormatReader> MakeGenCADFormatReader();
