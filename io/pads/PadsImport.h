#pragma once
// The PADS ASCII import: the file read through the reader library into a design domain, written
// as a temporary native design with the reader's log and opened as the current design; its nets
// alone as external nets; the open chain's reader.
#include <memory>
#include <optional>
#include <string>

#include "io/FormatOptions.h"
#include "io/FormatReader.h"
#include "io/import/cad/CadImportSteps.h"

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
// The command's questions: the file dialog, then the options dialog; false when one was cancelled.
bool ChoosePadsImport(const EdaOptionsShow& show, std::string& file, CadNetSteps& steps);
// The import of the file as the current design (named after it unless it came through the
// document's own open), then the netlist steps.
CadImportOutcome RunPadsImport(const std::string& file, bool openedByDocument, const CadNetSteps& steps);
// Command 1867: the nets of a PADS ASCII file alone.
bool ImportPADSNetlist();
// The file dialog of the netlist import; nothing when it was cancelled.
std::optional<std::string> ChoosePadsNetlistFile();
// The nets of the file alone, as the design's external nets; true when read.
bool ReadPadsNetlist(const std::string& file);

// What File > Import > PADS ASCII asks of the reader: the import opened as the current design
// the way the command opens it (not read into the table the open chain gives), then the netlist
// steps. What it did comes back in outcome.
class CPadsImportOptions final : public CFormatOptions {
public:
    CadNetSteps steps;
    // The file came through the document's own open: the design keeps the file's name.
    bool openedByDocument = false;
    mutable CadImportOutcome outcome;
};

// The open chain's reader "PADS ASCII": a PADS banner on the first non-empty line. Given
// CPadsImportOptions it imports as the command does.
std::unique_ptr<IFormatReader> MakePadsFormatReader();
// The reader "PADS ASCII Netlist" (kind Netlist): the nets of a file alone.
std::unique_ptr<IFormatReader> MakePadsNetlistFormatReader();
