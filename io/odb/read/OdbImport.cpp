/*
 * Brings an ODB++ job into the program by way of a temporary design file. The job is parsed into
 * domains and the result is written to that file, which is then opened as the design, filled into
 * a given one, or read for its nets alone. The commands gather options and pass them through a
 * format registry to the reader classes, and the outcome comes back in the same options object. An
 * archive is unpacked for each read and removed again after it. The temporary file is there for
 * the next step only when the write succeeded; a failed import removes it.
 */
#include "io/odb/read/OdbImport.h"

#include <cstdio>
#include <string>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "io/FormatRegistry.h"
#include "io/ReadLosses.h"
#include "io/import/cad/ApertureCallbacks.h"
#include "io/odb/read/CadnetNetlist.h"
#include "io/import/cad/EdaImport.h"
#include "io/import/cad/ImportOptions.h"
#include "io/odb/read/OdbBottomPackages.h"
#include "io/odb/read/OdbJobArchive.h"
#include "io/import/cad/PanelImages.h"
#include "io/import/cad/PolygonOrder.h"
#include "io/import/cad/StepChooser.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "libs/odb/Quenby.h"
#include "libs/writer/Kelvane.h"
#include "netlist/NetFollowUps.h"
#include "platform/UiPort.h"
#include "pxdb/Domain.h"

namespace {

constexpr const char* kOdbJobFilter = "ODB++ Job Files (*.tar;*.tgz;*.gz;*.Z;*.zip;*.rar;*.bz2;*.bzip2)|*.tar;*.tgz;"
                                      "*.gz;*.Z;*.zip;*.rar;*.bz2;*.bzip2";
constexpr const char* kOdbNetlistFilter =
    "ODB++ Job Files (*.tar;*.tgz;*.gz;*.bz2;*.Z;*.zip;*.rar)|*.tar;*.tgz;*.gz;*.bz2;*.Z;*.zip;*.rar";
// Searched for inside the lines of the domain's log, so it has to stay a part of the wording
// logged there.
constexpr const char* kNoEdaNetlist = "No netlist to import";

std::string OdbInitialFolder()
{
    const std::string& folder = Options().paths.Text("Import ODB");
    // With no folder stored, the dialog starts in the current one.
    return folder.empty() ? std::string(".") : folder;
}

std::optional<std::string> ChooseOdbJob(const char* filter)
{
    // Folders are accepted as well, since a job may already lie unpacked on disk.
    return RunFileDialog("Select ODB++ Job File or Folder", OdbInitialFolder(), filter, "", "tgz",
                         kFileDialogAcceptFolder);
}

bool DomainSaysNoNetlist(pxdb::CPcbDomain* domain)
{
    // The domain's log is what tells a job without a netlist from one with it. Entries without
    // text are skipped.
    for (auto it = domain->GetFirstLogEntry(); it; ++it)
        if (const char* line = StringPtr(*it);
            line && std::string_view(line).find(kNoEdaNetlist) != std::string_view::npos)
            return true;
    return false;
}

// Reads the job into the first domain's temporary design; the domains are freed. step names the
// step to read (empty: the job's only one, or the chooser's) and receives the step read.
bool WriteOdbJobDesign(const std::string& job, std::string& step, bool graphicsOnly, bool netlistOnly,
                       const std::string& temp)
{
    // The domains stay in this list until the single DeleteDomains below, so the early returns in
    // the lambda need no cleanup of their own.
    TList<pxdb::CPcbDomain*> domains;
    // Set before the parse, which may have to ask for a step, and cleared as soon as the guarded
    // part ends.
    SetOdbStepChooser([](const std::vector<std::string>& entries) { return CChooseStep::Run(entries); });
    // Standard symbols inside user symbols are drawn as the program's apertures.
    SetCreateGraphicCallback(CreateStandardSymbolGraphic);
    // Surfaces with several islands get each island's own holes behind it.
    SetPolyOrderCallback(OrderSurfacePolygons);
    // Set from inside the lambda, so that the failure branch can tell a job without a netlist from
    // one that could not be read.
    bool noNetlist = false;
    int losses = 0;
    const bool ok = RunImportGuarded("ODB++ import", [&] {
        if (!ParseODBFile(domains, job.c_str(), step.empty() ? nullptr : step.c_str(), graphicsOnly, true, true,
                          &losses))
            return false;
        pxdb::CPcbDomain* domain = domains.GetCount() ? *domains.GetFirst() : nullptr;
        if (!domain)
            return false;
        // Only a netlist import stops here. A design import goes on, as its graphics are of use
        // without nets.
        if (netlistOnly && DomainSaysNoNetlist(domain)) {
            noNetlist = true;
            return false;
        }
        SetApertureCallbacks();
        // The footprint library holds footprints as seen from the top.
        for (auto it = domains.GetFirst(); it; ++it)
            if (*it)
                PlaceBottomPackagesAsSeenFromTop(**it);
        // A panel opens as the design; its board steps wait as panel image files.
        if (!netlistOnly && IsPanelJob(domains))
            return EmitPanelSteps(domains, temp) && AppendLogData(temp, domain);
        // Reached by a job that is no panel, and by every netlist import. Only the first domain is
        // written, and the footprints of all domains were turned before this fixup and the write.
        domain->PostLoadFixup();
        // Hands the step that was read back to the caller, who can then find the same step's
        // netlist without asking again. A panel opened as a design returns earlier and leaves step
        // as it was.
        if (const char* name = StringPtr(domain->GetName()); name && *name)
            step = name;
        return EmitBXD(domain, temp.c_str(), nullptr) && AppendLogData(temp, domain);
    });
    SetOdbStepChooser(nullptr);
    // What the reading left out or moved is in the design's log; a batch run ends saying so.
    if (ok && losses > 0)
        NoteFileReadWithLosses();
    // After a success the log travels in the temporary design; after a failure no design will
    // carry it, so it is written out here. This has to happen before the domains are deleted.
    if (!ok && !domains.IsEmpty())
        LogAllDomains(domains);
    DeleteDomains(domains);
    if (!ok) {
        // Removes whatever was written before the failure, so that no later step can open half a
        // design.
        std::remove(temp.c_str());
        // A missing netlist is told in a box and the log; other failures add a line to the log
        // only.
        if (noNetlist) {
            const char* text = "EDA folder and/or data file not found. No netlist to import.";
            ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
            AddLogLine(text, LOG_WARNING);
        } else {
            AddLogLine("Import Failed.", LOG_WARNING);
        }
    }
    return ok;
}

// The job unpacked when it is an archive, read, and what was unpacked removed.
bool ImportOdbJobFile(const std::string& path, std::string& step, bool graphicsOnly, bool netlistOnly,
                      const std::string& temp)
{
    // Stays empty when nothing was unpacked, so a job folder of the user's own isn't deleted.
    std::string unpacked;
    const std::string job = ResolveODBJobFolder(path, &unpacked);
    if (job.empty())
        return false;
    // The result is held until the unpacked files are gone, so they are removed after a failure
    // too.
    const bool ok = WriteOdbJobDesign(job, step, graphicsOnly, netlistOnly, temp);
    // Only what this read unpacked goes again.
    if (!unpacked.empty())
        DeleteDirectory(unpacked.c_str(), true);
    return ok;
}

// Pair each call with EndOdbStatus, with no return in between, or the busy state and the prompt
// stay on.
void BeginOdbStatus(const char* prompt, const char* logLine)
{
    SetBusy(true, true);
    SetPrompt(prompt, nullptr);
    AddTimedLogLine(logLine, LOG_INFORMATION);
}

void EndOdbStatus(const char* logLine)
{
    AddTimedLogLine(logLine, LOG_INFORMATION);
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
}

}  // namespace

// ---- CImportODB ---------------------------------------------------------------------------------

CImportODB::CImportODB(std::string path, std::string step, bool graphicsOnly, bool netlistOnly)
    : m_path(std::move(path)), m_step(std::move(step)), m_temp(ImportTempPath(kTempName)), m_graphicsOnly(graphicsOnly),
      m_netlistOnly(netlistOnly)
{}

// No step is named here, so the job's only step is read or the chooser asks. Pass a step to the
// other constructors as a std::string: a plain literal converts to bool more readily and would
// select this one.
CImportODB::CImportODB(std::string path, bool openedByDocument, bool graphicsOnly, bool netlistOnly)
    : m_path(std::move(path)), m_temp(ImportTempPath(kTempName)), m_openedByDocument(openedByDocument),
      m_graphicsOnly(graphicsOnly), m_netlistOnly(netlistOnly)
{}

// The caller names the temporary file here; the other constructors use kTempName.
CImportODB::CImportODB(std::string path, std::string step, bool openedByDocument, const char* tempName)
    : m_path(std::move(path)), m_step(std::move(step)), m_temp(ImportTempPath(tempName)),
      m_openedByDocument(openedByDocument)
{}

CImportODB::~CImportODB() = default;

// m_step is passed by reference, so after a successful import of a single step it holds the name
// of the step that was read.
bool CImportODB::Import() { return ImportOdbJobFile(m_path, m_step, m_graphicsOnly, m_netlistOnly, m_temp); }

bool CImportODB::OpenDesign()
{
    // A job unpacked by the caller is named after its archive, never after the unpack folder.
    return OpenImportedDesign(m_temp, OdbJobSourcePath(m_path), m_openedByDocument);
}

// The open is tried only after a successful import, as a failed one has already removed the
// temporary file.
bool CImportODB::Execute() { return Import() && OpenDesign(); }

// Needs a successful Import first. The temporary file is removed whether or not its nets could be
// read, so this works once for each import.
bool CImportODB::ReadNetsFromDesign()
{
    const bool ok = ReadTempDesignNets(m_temp);
    std::remove(m_temp.c_str());
    return ok;
}

// ---- The commands and the macro's entry ---------------------------------------------------------

COdbImportOptions COdbImportOptions::FromDialog(const CImportODBDialogModel& dialog)
{
    COdbImportOptions options;
    const int option = dialog.GetOption();
    // The CADnet choice reads graphics only as well, because its nets come from the netlist file
    // and not from the EDA data.
    options.graphicsOnly = option != CImportODBDialogModel::EdaData;
    options.assignEda = option == CImportODBDialogModel::EdaData && dialog.Assign();
    options.cadnet = option == CImportODBDialogModel::Cadnet;
    options.generate = dialog.Generate();
    options.compare = dialog.Compare();
    return options;
}

// Unlike FromDialog, the CADnet level doesn't set graphicsOnly here; only the graphics level does.
// The settings for generating and comparing a netlist keep their defaults.
COdbImportOptions COdbImportOptions::FromDataLevel(int dataLevel, bool assignNets, std::string step)
{
    COdbImportOptions options;
    options.step = std::move(step);
    options.graphicsOnly = dataLevel == CImportODBDialogModel::GraphicsOnly;
    options.cadnet = dataLevel == CImportODBDialogModel::Cadnet;
    options.assignEda = assignNets && dataLevel == CImportODBDialogModel::EdaData;
    return options;
}

namespace {

// The job opened as the program's design, then the nets its options ask for; true when opened.
bool ImportOdbJobAsDesign(const std::string& job, const COdbImportOptions& options)
{
    // Cleared first, so that options used twice don't report the outcome of the earlier run.
    options.outcome = CadImportOutcome();
    CImportODB importer = options.step.empty() ? CImportODB(job, options.openedByDocument, options.graphicsOnly, false)
                                               : CImportODB(job, options.step, options.graphicsOnly, false);
    BeginOdbStatus("Import ODB++", "Begin Import ODB++");
    options.outcome.opened = importer.Execute();
    if (options.outcome.opened) {
        // The chosen nets are imported whether or not a netlist is generated afterwards.
        bool go = options.generate;
        // The call stands to the left of && so that it runs even when go is false. With generate
        // off, go starts false, the nets are still converted, and go stays false.
        if (options.assignEda)
            go = ConvertNetsToExternal(nullptr, 0) && go;
        // After Execute this is the step that was read, so the netlist belongs to the same step.
        // It is empty for a panel opened without a named step, and the netlist is then left out.
        if (options.cadnet && !importer.StepName().empty()) {
            CLayerTable* table = GetLayerTable();
            // Takes the job as first given, not the unpacked folder, which is gone by now; an
            // archive is unpacked a second time for the netlist.
            go = table && ImportODBCadnetNetlist(*table, job, importer.StepName()) && go;
        }
        // Skipped when generation was not asked for or when a chosen net import failed. The
        // comparison needs a netlist that was generated in this run.
        if (go && GenerateNetlist(1848)) {
            options.outcome.generatedNetlist = true;
            if (options.compare)
                RunNetlistCompare();
        }
        if (CLayerTable* design = GetLayerTable())
            UpdateImportedPanelSize(*design);
    }
    EndOdbStatus("End Import ODB++");
    // Only the opening counts: nets that could not be imported don't turn the result to false.
    return options.outcome.opened;
}

bool ImportOdbEdaNets(const std::string& job)
{
    // The flags say not opened by the document, not graphics only, and netlist only: the nets come
    // from the EDA data, so that must be read.
    CImportODB importer(job, false, false, true);
    BeginOdbStatus("Import ODB++ EDA Netlist", "Begin Import ODB++ EDA Netlist");
    // A failed Import has removed the temporary file itself; after a good one ReadNetsFromDesign
    // does it.
    const bool ok = importer.Import() && importer.ReadNetsFromDesign();
    EndOdbStatus("End Import ODB++ EDA Netlist");
    return ok;
}

// Read by the format's own reader on the current design, as the program's registry reads.
bool ReadWithOwnReader(std::unique_ptr<IFormatReader> reader, const std::string& path,
                       const CFormatOptions* options)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return false;
    // Copied before the reader is moved into the registry, since the pointer is null afterwards
    // and the name is needed for the import.
    const std::string name(reader->Name());
    // Holds just this one reader, so no other can be picked for the file.
    CFormatRegistry own;
    own.AddReader(std::move(reader));
    FileProbe request;
    request.path = path;
    // Only the pointer is passed on, so the options must live until Import returns.
    request.options = options;
    return own.Import(name, request, *design);
}

}  // namespace

bool ChooseOdbJobImport(const std::string* path, const OdbOptionsShow& show, std::string& job,
                        COdbImportOptions& options)
{
    if (path) {
        job = *path;
    } else {
        const auto chosen = ChooseOdbJob(kOdbJobFilter);
        if (!chosen)
            return false;
        job = *chosen;
    }
    // The options are asked also for a job the open chain named.
    CImportODBDialogModel dialog;
    // Without a show function the dialog's starting values are taken as they are. When it returns
    // false, job has been set already but options is untouched.
    if (show && !show(dialog))
        return false;
    dialog.Ok();
    // The path is stored only once both the job and its options are settled, so a cancelled
    // question leaves the earlier one.
    Options().paths.SetText("Import ODB", job);
    options = COdbImportOptions::FromDialog(dialog);
    // Has to follow the assignment above, which replaces the whole options object.
    options.openedByDocument = path != nullptr;
    return true;
}

CadImportOutcome ImportODBJob(const std::string* path, const OdbOptionsShow& show)
{
    std::string job;
    COdbImportOptions options;
    if (!ChooseOdbJobImport(path, show, job, options))
        return CadImportOutcome();
    // The returned flag isn't needed: the reader writes what happened into options.outcome, which
    // keeps its defaults if the reader was not reached.
    ReadWithOwnReader(MakeOdbFormatReader(), job, &options);
    return options.outcome;
}

bool ImportODBJobForMacro(const std::string& job, const std::string& step, bool cadnet, bool assign, bool graphicsOnly,
                          bool eda)
{
    if (job.empty())
        return false;
    COdbImportOptions options;
    options.step = step;
    options.graphicsOnly = graphicsOnly;
    options.cadnet = cadnet;
    // CADnet wins over the EDA nets: with assign, eda and cadnet all true, only the CADnet netlist
    // is imported.
    options.assignEda = assign && eda && !cadnet;
    return ReadWithOwnReader(MakeOdbFormatReader(), job, &options);
}

std::optional<std::string> ChooseOdbEdaNetlistJob()
{
    auto chosen = ChooseOdbJob(kOdbNetlistFilter);
    // Stored as soon as the job is chosen, before it is known whether it can be read.
    if (chosen)
        Options().paths.SetText("Import ODB", *chosen);
    return chosen;
}

bool ImportODBEdaNetlist()
{
    const auto chosen = ChooseOdbEdaNetlistJob();
    return chosen && ReadWithOwnReader(MakeOdbEdaNetlistFormatReader(), *chosen, nullptr);
}

// ---- The open chain's reader --------------------------------------------------------------------

namespace {

class COdbFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "ODB++"; }
    std::vector<std::string> Extensions() const override { return {"tgz", "tar", "gz", "bz2", "z", "zip"}; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        // The answer is either Sure or No, and it rests on the path alone.
        return IsODBArchive(file.path) ? SniffResult::Sure : SniffResult::No;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        // Options of this type come from the commands and the macro: the job then opens as the
        // program's design and the design parameter isn't used. Without them the job is filled
        // into the design passed in.
        if (const auto* chosen = FormatOptionsAs<COdbImportOptions>(file.options))
            return ImportOdbJobAsDesign(file.path, *chosen);
        const std::string temp = ImportTempPath(CImportODB::kTempName);
        // Left empty, so a job with several steps brings up the chooser.
        std::string step;
        bool ok = ImportOdbJobFile(file.path, step, false, false, temp);
        if (ok) {
            // Called only when the temporary design has been written, so a job that cannot be read
            // returns before the given design is filled.
            file.BeforeFill();
            CDesignFileContext ctx(&design);
            ctx.sourceFormat = CImportODB::kDesignSource;
            ctx.odbImport = true;
            // Only 1 counts as success.
            ok = ReadDesignFile(ctx, temp) == 1;
            // The lock is released and the file removed whatever the read returned, in that order.
            ctx.ReleaseLock(false);
            std::remove(temp.c_str());
        }
        return ok;
    }
};

// The netlist readers take a job as the open chain's reader does; they are found by name only.
class COdbEdaNetlistFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "ODB++ EDA Netlist"; }
    std::vector<std::string> Extensions() const override { return {"tgz", "tar", "gz", "bz2", "z", "zip", "rar"}; }
    ReadKind Kind() const override { return ReadKind::Netlist; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        return IsODBArchive(file.path) ? SniffResult::Sure : SniffResult::No;
    }
    // The nets become the open design's external nets; the design itself stays.
    bool Read(const FileProbe& file, CLayerTable&) override { return ImportOdbEdaNets(file.path); }
};

class COdbCadnetNetlistFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "ODB++ CADnet Netlist"; }
    std::vector<std::string> Extensions() const override { return {"tgz", "tar", "gz", "bz2", "z", "zip", "rar"}; }
    ReadKind Kind() const override { return ReadKind::Netlist; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        return IsODBArchive(file.path) ? SniffResult::Sure : SniffResult::No;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        // The empty step makes the import take the job's only step or ask for one.
        return ImportODBCadnetNetlist(design, file.path, std::string());
    }
};

}  // namespace

// Gives a new reader on each call, as the registry it is added to takes it over.
std::unique_ptr<IFormatReader> MakeOdbFormatReader() { return std::make_unique<COdbFormatReader>(); }
std::unique_ptr<IFormatReader> MakeOdbEdaNetlistFormatReader() { return std::make_unique<COdbEdaNetlistFormatReader>(); }
std::unique_ptr<IFormatReader> MakeOdbCadnetNetlistFormatReader()
{
    return std::make_unique<COdbCadnetNetlistFormatReader>();
}
