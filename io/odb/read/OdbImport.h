#pragma once
// The ODB++ job import: a job folder or an archive of one is read through the reader library into
// its step's domain, written as a temporary native design and opened from it; the commands of the
// menu (the job, its CADnet netlist, its EDA nets alone), the macro's entry and the open chain's
// reader.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "io/FormatOptions.h"
#include "io/FormatReader.h"
#include "io/import/cad/CadImportSteps.h"

class CImportODBDialogModel;

using OdbOptionsShow = std::function<bool(CImportODBDialogModel&)>;

// What Import > ODB++ (its options window) or the IMPORTODB block chose, for the reader "ODB++":
// with them the job is opened as the program's design, as the import commands open it, and the
// nets of the chosen data level follow; without them the reader reads as the open chain does.
class COdbImportOptions final : public CFormatOptions {
public:
    // The window's choices once it was confirmed.
    static COdbImportOptions FromDialog(const CImportODBDialogModel& dialog);
    // The block's DATALEVEL (the window's option numbers) and ASSIGNEXNETS.
    static COdbImportOptions FromDataLevel(int dataLevel, bool assignNets, std::string step);

    std::string step;  // the step read; empty: the job's only one, or the chooser's
    bool graphicsOnly = false;  // the EDA data left out
    bool cadnet = false;  // the step's CADnet netlist becomes the external nets
    bool assignEda = false;  // the EDA data's nets become the external nets
    bool generate = false, compare = false;  // a netlist generated from the artwork, then compared
    bool openedByDocument = false;  // File > Open named the job
    // After the read: whether the job was opened and a netlist generated.
    mutable CadImportOutcome outcome;
};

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

// Command 1848's questions: the job (the file dialog without a path), then the options dialog;
// false when one was cancelled. The job is remembered as the last ODB++ import.
bool ChooseOdbJobImport(const std::string* path, const OdbOptionsShow& show, std::string& job,
                        COdbImportOptions& options);
// Command 1848 and File > Open of a job: the questions, then the job read by the format's reader
// with the netlist steps of the chosen option.
CadImportOutcome ImportODBJob(const std::string* path, const OdbOptionsShow& show);
// The macro's IMPORTODB: no dialog, no netlist generation or compare.
bool ImportODBJobForMacro(const std::string& job, const std::string& step, bool cadnet, bool assign, bool graphicsOnly,
                          bool eda);
// Command 1864's question: the job whose EDA nets are read, remembered as the last ODB++ import;
// nothing for Cancel.
std::optional<std::string> ChooseOdbEdaNetlistJob();
// Command 1864: the nets of a job's EDA data as external nets; the design stays.
bool ImportODBEdaNetlist();

// The open chain's reader "ODB++" (with COdbImportOptions: the import commands' and the block's).
std::unique_ptr<IFormatReader> MakeOdbFormatReader();
// "ODB++ EDA Netlist": the nets of the job's EDA data as the design's external nets.
std::unique_ptr<IFormatReader> MakeOdbEdaNetlistFormatReader();
// "ODB++ CADnet Netlist": the CADnet netlist of the job's step (the only one, or the chooser's) as
// the design's external nets.
std::unique_ptr<IFormatReader> MakeOdbCadnetNetlistFormatReader();
