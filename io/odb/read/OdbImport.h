#pragma once
// The ODB++ job import: a job folder or an archive of one is read through the reader library into
// its step's domain, written as a temporary native design and opened from it; the commands of the
// menu (the job, its CADnet netlist, its EDA nets alone), the macro's entry and the open chain's
// reader.
#include <functional>
#include <memory>
#include <string>

#include "io/FormatReader.h"
#include "io/import/cad/CadImportSteps.h"

class CImportODBDialogModel;

using OdbOptionsShow = std::function<bool(CImportODBDialogModel&)>;

class CImportODB {
public:
    static constexpr const char* kTempName = "$$ODB2BX$$.prdx";
    // Design source code of a design imported from ODB++.
    static constexpr int kDesignSource = 4;

    // The macro's import: the step named (none: the job's only one, or the chooser's).
    CImportODB(std::string path, std::string step, bool graphicsOnly, bool netlistOnly);
    // The commands' import.
    CImportODB(std::string path, bool openedByDocument, bool graphicsOnly, bool netlistOnly);
    virtual ~CImportODB();

    // Unpack, parse, complete, write and log, under the failure guard; the domains are freed and
    // what was unpacked removed.
    virtual bool Import();
    virtual bool OpenDesign();
    // Import, then the open; true only when both succeeded.
    virtual bool Execute();
    // The temporary design read for its nets, which become external nets.
    virtual bool ReadNetsFromDesign();
    const std::string& TempPath() const { return m_temp; }
    const std::string& SourcePath() const { return m_path; }
    bool OpenedByDocument() const { return m_openedByDocument; }
    // After an import: the step read (the board's name).
    const std::string& StepName() const { return m_step; }

protected:
    // The importers of the formats built on this one: their own temporary name.
    CImportODB(std::string path, std::string step, bool openedByDocument, const char* tempName);

    std::string m_path;
    std::string m_step;
    std::string m_temp;
    bool m_openedByDocument = false;
    bool m_graphicsOnly = false;
    bool m_netlistOnly = false;
};

// Command 1848 and File > Open of a job: the file dialog without a path, then the options dialog,
// the import and the netlist steps of the chosen option.
CadImportOutcome ImportODBJob(const std::string* path, const OdbOptionsShow& show);
// The macro's IMPORTODB: no dialog, no netlist generation or compare.
bool ImportODBJobForMacro(const std::string& job, const std::string& step, bool cadnet, bool assign, bool graphicsOnly,
                          bool eda);
// Command 1864: the nets of a job's EDA data as external nets; the design stays.
bool ImportODBEdaNetlist();
// Command 1863: a job's CADnet netlist as external nets, asked for through the file dialog.
bool ImportODBCadnetCommand();

std::unique_ptr<IFormatReader> MakeOdbFormatReader();
