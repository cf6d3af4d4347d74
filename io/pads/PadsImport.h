#pragma once
// The PADS ASCII import: the file read through the reader library into a design domain, written
// as a temporary native design with the reader's log and opened as the current design; its nets
// alone as external nets; the open chain's reader.
#include <memory>
#include <string>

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
// Command 1867: the nets of a PADS ASCII file alone.
bool ImportPADSNetlist();

// The open chain's reader: a PADS banner on the first non-empty line.
std::unique_ptr<IFormatReader> MakePadsFormatReader();
