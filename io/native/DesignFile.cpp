#include "io/native/DesignFile.h"
#include "io/native/ImportClosing.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "apertures/ApListFile.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/AsciiText.h"
#include "core/Log.h"
#include "core/Port.h"
#include "core/StringTable.h"
#include "io/native/BomXml.h"
#include "io/native/BraceDesign.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignHeader.h"
#include "io/native/DesignMerge.h"
#include "io/native/DesignRecords.h"
#include "io/native/EarlierRecords.h"
#include "io/native/HeaderToken.h"
#include "io/native/AssemblyAnalysisPort.h"
#include "io/native/ConstructionLinePort.h"
#include "io/native/CrossProbePort.h"
#include "io/native/DocGraphicsPort.h"
#include "io/native/ImageDesigns.h"
#include "io/native/PanelImagePort.h"
#include "panel/PanelBlockLoad.h"
#include "io/native/StackupFile.h"
#include "io/ReadLosses.h"
#include "layers/LayerTable.h"
#include "model/Dimensions.h"
#include "netshared/RedlineFile.h"
#include "layers/StackupSections.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/UndoRecorder.h"
#include "nc/tools/NCToolFiles.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/DesignNets.h"
#include "netlist/external/ExternalNetData.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NlcErrors.h"
#include "netlist/external/ImportedNets.h"
#include "netshared/NetList.h"
#include "panel/PanelData.h"
#include "panel/PanelLayerSet.h"
#include "platform/AtomicFile.h"
#include "platform/UiPort.h"

namespace {

class CNoDesignViewTabs final : public IDesignViewTabs {
public:
    void DesignOpened(std::uint32_t) override {}
    void DesignSaved(std::uint32_t) override {}
};
constinit TPort<IDesignViewTabs, CNoDesignViewTabs> viewTabsPort;
constinit IPanelImages* panelImagesPort = nullptr;
constinit IConstructionLineSection* constructionLinesPort = nullptr;
constinit IAssemblyAnalysisSection* assemblyAnalysisPort = nullptr;
constinit ICrossProbeSection* crossProbePort = nullptr;

constexpr const char* kProgram = "Pradelix";
constexpr const char* kSupportSite = "https://www.pradelix.example/support";

using designtext::IsEndLine;
std::string_view TrimView(std::string_view t) { return designtext::Trim(t); }

// The lines of a "$PanelData" section after a failed read, through its own "$End" (nested "$"
// blocks counted).
void SkipPanelDataRest(CDesignReader& reader)
{
    int depth = 0;
    std::string text;
    while (reader.ReadLine(text)) {
        const std::string_view word = TrimView(text);
        if (word == "$End") {
            if (depth-- == 0)
                return;
        } else if (!word.empty() && word.front() == '$') {
            ++depth;
        }
    }
}

// Sections whose content holds "$" blocks of its own, each closed by "$End".
bool IsNestedSection(std::string_view name)
{
    for (const char* n : {"$CrossProbe", "$PanelData", "$FootPrintLibrary", "$Spec2581", "$Stackup"})
        if (SameNoCase(name, n))
            return true;
    return false;
}

// The sections this file knows by name, written in this order; the rest is kept and written
// after the stack-up.
const char* const kKnownSections[] = {
    "$DrillToolData",
    "$NCToolTables",
    "$StencilStepData",
    "$StepExport",
    "$MillToolData",
    "$TestPointToolData",
    "$CustomApertureData",
    "$ApertureData",
    "$StringTable",
    "$UserDefinedProperties",
    "$PanelData",
    "$FootPrintLibrary",
    "$Blocks",
    "$AssemblyAnalysis",
    "$LayerData",
    "$Dimensions",
    "$Redlining",
    "$ConstructionLines",
    "$NoteBalloons",
    "$HoleCharts",
    "$ExternalNetData",
    "$NCOrderLists",
    "$NetList",
    "$CrossProbe",
    "$Spec2581",
    "$Stackup",
    "$PhyNetData",
    "$Macros",
    "$LogData",
    "$EmbeddedXML",
};

std::string CanonicalName(std::string_view name)
{
    for (const char* n : kKnownSections)
        if (SameNoCase(name, n))
            return n;
    return std::string(name);
}

// The progress bar and busy state of one file read: "Opening <name>" on the prompt line and the
// bar, the position the share of the file's bytes read. A text read shows none.
class CReadProgress {
public:
    // A design opened shows "Opening <name>" as its prompt and bar, and the busy state; a block
    // only its bar, "Loading <name>".
    CReadProgress(const CDesignReader* reader, const std::string& path, bool block = false)
        : m_reader(reader), m_block(block)
    {
        if (!m_reader)
            return;
        const std::string caption = (block ? "Loading " : "Opening ") + std::filesystem::path(path).filename().string();
        if (!block)
            PushPrompt(caption.c_str());
        m_handle = BeginProgress(caption.c_str());
        if (!block)
            SetBusy(true, false);
    }
    ~CReadProgress()
    {
        if (!m_reader)
            return;
        if (!m_block)
            SetBusy(false, false);
        EndProgress(m_handle);
        if (!m_block)
            PopPrompt();
    }
    CReadProgress(const CReadProgress&) = delete;
    CReadProgress& operator=(const CReadProgress&) = delete;

    void Update()
    {
        if (m_reader && m_reader->Length() > 0)
            SetProgressPos(
                m_handle,
                static_cast<int>(std::min<std::size_t>(100, m_reader->Position() * 100 / m_reader->Length())));
    }

private:
    const CDesignReader* m_reader;
    bool m_block = false;
    ProgressHandle m_handle = 0;
};

// Undo recording is off while a design is read, and back as it was on every way out.
class CUndoRecordingOff {
public:
    CUndoRecordingOff() : m_was(UndoRecorder().SetUndoRecording(false)) {}
    ~CUndoRecordingOff() { UndoRecorder().SetUndoRecording(m_was); }
    CUndoRecordingOff(const CUndoRecordingOff&) = delete;
    CUndoRecordingOff& operator=(const CUndoRecordingOff&) = delete;

private:
    bool m_was;
};

// A net section's lines as its reader takes them. The last line read is kept: a section line
// other than the end opens the next section and is given back to be read as such.
class CNetSectionLines {
public:
    explicit CNetSectionLines(CDesignReader& reader) : m_reader(reader) {}
    bool operator()(std::string& l)
    {
        if (!m_reader.ReadLine(l))
            return false;
        if (m_lines++ == 0 && IsEndLine(TrimView(l)))
            m_endedAtOnce = true;
        m_last = l;
        return true;
    }
    // True when the section's first line was its end.
    bool EndedAtOnce() const { return m_endedAtOnce; }
    void GiveBackNextSection()
    {
        const std::string_view t = TrimView(m_last);
        if (!t.empty() && t.front() == '$' && !IsEndLine(t))
            m_reader.PushBackLine(m_last);
    }

private:
    CDesignReader& m_reader;
    std::string m_last;
    int m_lines = 0;
    bool m_endedAtOnce = false;
};

class CDesignFileReader {
public:
    CDesignFileReader(CDesignFileContext& ctx, std::string path, bool quiet)
        : m_ctx(ctx), m_reader(ctx.GetReader()), m_path(std::move(path)), m_quiet(quiet)
    {}

    // A design block: the file's layers, tools, apertures and items go into the context's own
    // table and list; nothing of the program's state (environment, log data, stack-up, view tabs)
    // changes. False, after its log line, when the header cannot be read.
    bool RunBlock(bool verbose)
    {
        m_verbose = verbose;
        const CUndoRecordingOff noUndo;
        tagDESIGNENV& design = GetEnvironment().Design();
        struct tagLOADED {
            tagDESIGNENV& design;
            int was;
            ~tagLOADED() { design.DesignLoaded = was; }
        } loaded{design, design.DesignLoaded};
        design.DesignLoaded = 0;
        CLayerTable& table = m_ctx.Table();
        m_ctx.strings.clear();
        m_ctx.hasStringTable = false;
        m_ctx.headerLayers.clear();
        table.keptText = std::make_shared<CDesignKeptText>();
        table.SetMillTabs({});
        m_ctx.routRecords.ClearRoutRecords();
        table.InitAllLayers(false);
        ClearPartPinPadsRead();
        Dimensions().ClearDimensions(&table);
        m_ctx.readItems.clear();
        CReadProgress progress(&m_reader, m_path, true);
        // The merge's header read; the handler's answers do not stop a block.
        if (!ReadBlockHeader(m_ctx, m_reader, table, false, &m_ctx.Kept().headerBlocks))
            return BlockFail();
        // A design before version 16 is refused, as a merge refuses it.
        if (table.versionMajor < 16 && !m_ctx.IsImported()) {
            ShowMessage(MsgOk | MsgIconWarning, "Warning",
                        std::string("Design file created with an earlier version of ") + kProgram +
                            ".\nConvert to 16.9 format and try again.");
            AddLogLine("Design file created with an earlier version.", LOG_WARNING);
            m_reader.Close();
            return false;
        }
        ResetDCodeMap(m_ctx);
        table.InitAllLayers(true);
        TakeHeaderLayerIds(table, m_ctx.headerLayers);
        ReadBlockSections(progress);
        GiveWrittenLayersIds(table, m_ctx.headerLayers);
        ResolvePanelLayerSets(table);
        ReportCut();
        m_reader.Close();
        Dimensions().ReportOrphanedDimensions(&table);
        m_ctx.readItems.clear();
        m_ctx.strings.clear();
        m_ctx.hasStringTable = false;
        m_ctx.routRecords.ClearRoutRecords();
        TakeToolPatterns();
        table.ConvertCustomsToIntrinsics();
        table.CorrectCustomApertureOrigins(false);
        table.RefreshAllLayers(true);
        if (CLayer* work = table.GetWorkLayer())
            work->RecalcExtents();
        return true;
    }

    // The file ended before its sections closed (logged).
    bool Cut() const { return m_cut; }

    int Run()
    {
        const CUndoRecordingOff noUndo;
        // Extents take the apertures' and tools' sizes, as they did when the layers were read from
        // their Gerber files: a design saves the same extents whichever file it was last read from.
        SetTrueSizeExtents(true);
        CLayerTable& table = m_ctx.Table();
        m_ctx.strings.clear();
        m_ctx.hasStringTable = false;
        m_ctx.SetProducerName(kProgram);
        if (CApertureList* list = table.GetApertureList())
            list->Clear(false);
        table.keptText = std::make_shared<CDesignKeptText>();
        // The file's Mill block brings the design's mill tabs and rout records.
        table.SetMillTabs({});
        m_ctx.routRecords.ClearRoutRecords();
        m_ctx.created.clear();
        m_ctx.headerLayers.clear();
        // Layers get their ids before the file sets the design's id counter: the ids of the
        // layers it names come from it, and the others, which a save does not write, must not
        // advance its counter.
        table.InitAllLayers(false);
        Dimensions().ClearDimensions(&table);
        m_ctx.readItems.clear();

        // A file shows its progress (by bytes read) and the busy state while it is read.
        CReadProgress progress(m_quiet ? nullptr : &m_reader, m_path);
        // The end of the file before the header's end is a failure unless the user's "OnOpenFail"
        // macro takes over (it may read the file its own way).
        const bool found = FindHeader();
        if (m_earliest)
            return ReadEarliest();
        const int header = found ? ReadHeader() : -1;
        const bool takenOver = header == -1 && !m_earliest && MacroLibrary().RunMacro("OnOpenFail");
        if (header <= 0 && !takenOver)
            return header == 0 ? Fail(false) : Fail(true);
        if (!takenOver) {
            progress.Update();
            table.InitAllLayers(true);
            TakeHeaderLayerIds(table, m_ctx.headerLayers);
            // A design without the section names its export files as the user's defaults do.
            LoadStepExportDefaults(table.stepExport);
            if (m_earlier)
                ReadEarlierSections(progress);
            else
                ReadSections(progress);
            GiveWrittenLayersIds(table, m_ctx.headerLayers);
            ResolvePanelLayerSets(table);
            progress.Update();
            ReportCut();
        }
        Close();
        Dimensions().ReportOrphanedDimensions(&table);
        m_ctx.readItems.clear();
        TakeToolPatterns();
        TakeNetTypes(table);
        TakeConstructionLines(table);
        TakeAssemblyAnalysis(table);
        TakeCrossProbe(table);
        GiveDocGraphics(table);
        ApplyImportClosingSteps(m_ctx);
        // The pads under the physical nets' points stand for them in generation.
        if (m_physicalNetsRead)
            TagExternalNetPads(table);
        // Customs of standard shapes become standard apertures once per design: a design saved
        // after that keeps the customs it holds, also those its user made from standard ones. A
        // design without customs keeps its mark as read, so that it goes round unchanged.
        bool customsConverted = false;
        CEnvironment& env = GetEnvironment();
        const CApertureList* apertures = table.GetApertureList();
        if (!env.CustomsUpdated && apertures && apertures->GetCustomApCount() > 0) {
            customsConverted = table.ConvertCustomsToIntrinsics();
            env.CustomsUpdated = true;
        }
        // The compare errors name external nets, which are read by now.
        if (&table == GetMainLayerTable())
            ResolveNetlistCompareErrors();
        table.RefreshAllLayers(true);
        // The panel layers are there now: each image turns over when pending and meets its
        // design's layer structure.
        FinishReadPanelBlocks(table);
        PartGeometry().FinishDesignRead(table);
        if (!m_quiet)
            DesignViewTabs().DesignOpened(GetEnvironment().DesignID);
        if (m_cut && !m_quiet)
            AddTimedLogLine("Open incomplete: the design file ends early.", LOG_WARNING);
        else if (!m_quiet && !m_ctx.IsImported())
            AddTimedLogLine("Open successful.", LOG_INFORMATION);
        GetEnvironment().Design().Modified = 0;
        // The design is as its file has it: defining the file's custom apertures is no change,
        // converting them is.
        if (CApertureList* list = table.GetApertureList())
            list->SetModified(customsConverted);
        if (customsConverted)
            GetEnvironment().Design().Modified = 1;
        return 1;
    }

private:
    // After a section's own reader: when it met the end of the input, the section's end line and
    // whatever followed it are missing.
    bool EndedInside(const std::string& section)
    {
        if (!m_reader.InputEnded())
            return false;
        if (m_cutSection.empty())
            m_cutSection = section;
        return true;
    }

    // A file that ends before its sections close keeps what was read of it; the log says where it
    // ends and what is missing, and a save over it must ask (the batch run ends with its own code).
    void ReportCut()
    {
        const std::string rest = " section: the rest of that section and the sections after it are missing.";
        std::string what;
        if (!m_cutSection.empty())
            what = "inside its " + m_cutSection + rest;
        else if (!m_layerDataSeen)
            what = "before its $LayerData section: the design's items are missing.";
        else if (!m_reader.LastTextClosed())
            what = "inside its " + m_section + rest;
        if (what.empty())
            return;
        m_cut = true;
        const std::string line =
            "\"" + m_path + "\" ends at line " + std::to_string(m_reader.LineNumber()) + " " + what;
        AddLogLine(line, LOG_WARNING);
        // Who opened the design must know before the work is done: the save asks only at its end.
        // An import's own file is the program's; its front end reports the import.
        if (!m_quiet && !m_ctx.IsImported() && !GetEnvironment().Design().MacroRunning)
            ShowMessage(MsgOk | MsgIconWarning, "Warning",
                        line + "\nWhat the file lacks is not in the design; a save over the file asks first.");
        NoteFileReadWithLosses();
        m_ctx.readWithLossesPath = m_path;
    }

    bool BlockFail()
    {
        m_reader.Close();
        AddLogLine("Can't read design file header.\n", LOG_ERROR);
        return false;
    }

    // Custom definitions of a block: one whose name the block holds already is dropped when its
    // graphic is the same, else kept (unreachable by its name) after a warning.
    void ReadBlockCustoms(const std::string& first)
    {
        CApertureList* list = m_ctx.Apertures();
        if (!list)
            return;
        const std::string text = CaptureDesignSection(m_reader, first, false);
        // One definition at a time, so that names clashing inside the file stay as written.
        for (int index = 1; index <= 100000; ++index) {
            CApTextFile again(text);
            CApertureList one(false);
            std::string name;
            if (ReadCustomApertures(again, one, index, &name) != 1)
                break;
            const int at = one.FindCustomAp(name);
            const CCustomAp* def = at >= 0 ? one.GetCustomApAt(at) : nullptr;
            if (!def || !def->graphic)
                continue;
            const int heldIndex = list->FindCustomAp(def->name);
            const CCustomAp* held = heldIndex >= 0 ? list->GetCustomApAt(heldIndex) : nullptr;
            if (held && held->graphic && *held->graphic == *def->graphic)
                continue;
            if (held)
                ShowMessage(MsgOk | MsgIconWarning, "Warning",
                            "Warning: Custom aperture with the same name not accessible: \"" + def->name + "\".\n");
            const int added = list->AddCustomAp(def->name, *def->graphic);
            if (CCustomAp* copy = added >= 0 ? list->GetCustomApAt(added) : nullptr) {
                copy->name = def->name;
                copy->drawMode = def->drawMode;
                copy->flags = def->flags;
                if (copy->graphic) {
                    copy->graphic->width = def->graphic->width;
                    copy->graphic->height = def->graphic->height;
                }
            }
        }
    }

    bool FindHeader()
    {
        std::string line;
        while (m_reader.ReadLine(line)) {
            const std::string_view t = TrimView(line);
            if (SameNoCase(t, "$Header"))
                return true;
            if (t.rfind("{Program", 0) == 0 || t.rfind("{Environment", 0) == 0) {
                AddLogLine("Design created with earlier version.", 1);
                m_earliest = true;
                m_reader.PushBackLine(line);
                return false;
            }
        }
        return false;
    }

    // The brace form of the earliest versions, converted when the user agrees (a macro does).
    int ReadEarliest()
    {
        const std::string text = std::string("Design file created with an earlier version of ") + kProgram +
            ".\nConvert to " + kProgram + " 16.9 format?";
        if (!GetEnvironment().Design().MacroRunning && ShowMessage(4 | 48, "Warning", text) != 6) {
            Close();
            if (!m_quiet)
                m_ctx.ReleaseLock(true);
            AddLogLine("User Abort.", 3);
            return 0;
        }
        if (!ImportBraceDesign(m_ctx, m_path)) {
            if (!m_quiet)
                m_ctx.ReleaseLock(true);
            return 0;
        }
        m_ctx.Table().RefreshAllLayers(true);
        if (!m_quiet)
            DesignViewTabs().DesignOpened(GetEnvironment().DesignID);
        return 1;
    }

    // 1 read; 0 refused (logged already); -1 not a design file.
    int ReadHeader()
    {
        tagHEADERSTATE state;
        // However the header ends, what its analysis keys built is completed.
        struct FinishAnalysis {
            tagHEADERSTATE& state;
            ~FinishAnalysis() { FinishAnalysisKeys(state); }
        } finishAnalysis{state};
        // Blocks the header keys do not hold are kept at the top level with their lines as read.
        return WalkHeaderKeys(m_reader, &m_ctx.Kept().headerBlocks, [&](int code, std::string& value, int line) {
            const int result = ApplyDesignKey(m_ctx, state, code, value, line);
            return result == 1 || (result == -1 && Earlier()) || (result == -2 && Newer());
        });
    }

    bool Earlier()
    {
        if (m_ctx.IsImported())
            return true;
        AddLogLine("Design created with earlier version.", 1);
        if (GetEnvironment().Design().MacroRunning)
            return true;
        const std::string text = "Design file created with an earlier version of " + m_ctx.ProducerName() +
            ".\nConvert to " + kProgram + " 16.9 format?";
        if (ShowMessage(4 | 48, "Warning", text) != 6)
            return false;
        if (m_ctx.Table().versionMajor < 11 && !m_earlier) {
            // The rest of the header reads as today's; the sections after it are of the old forms.
            AddTimedLogLine("Importing earlier version.", LOG_INFORMATION);
            m_earlier = true;
        }
        return true;
    }

    bool Newer()
    {
        if (m_ctx.Table().versionMajor > kDesignVersionMajor) {
            ShowMessage(48, "Warning",
                        std::string("Design file created with a newer version of ") + kProgram + ".\nPlease visit " +
                            kSupportSite + " for upgrade information.");
            AddLogLine("Design file created with a newer version, open failed.", 3);
            m_refusedNewer = true;
            return false;
        }
        if (!GetEnvironment().Design().MacroRunning &&
            ShowMessage(4 | 48, "Warning",
                        std::string("Design file created with a newer version of ") + kProgram +
                            ".\nSome information may be lost. Continue?") != 6) {
            AddLogLine("Design file created with a newer version, user aborted.", 1);
            m_refusedNewer = true;
            return false;
        }
        AddLogLine("Design file created with a newer version.", 1);
        return true;
    }

    // Each section gives the design a record of its own; a broken one is passed over to its
    // end, so that the sections after it are still found.
    void ReadPanelData()
    {
        CPanelData& record = SetPanelData(m_ctx.Table(), std::make_unique<CPanelData>());
        if (!record.Read(m_reader.LineFunction(), m_ctx.Apertures()))
            SkipPanelDataRest(m_reader);
    }

    // The design's bill of materials; a section that gives none goes back into the file as it
    // was read.
    void ReadBillOfMaterials(const std::string& first)
    {
        std::string section = CaptureDesignSection(m_reader, first, false);
        if (!LoadDesignBom(m_ctx.Table(), section)) {
            AddLogLine("The design's bill of materials section holds no bill; it is kept as it was read.", LOG_WARNING);
            Keep("$EmbeddedXML", std::move(section));
        }
    }

    void ReadSections(CReadProgress& progress)
    {
        std::string line;
        std::string stackup;
        while (m_reader.ReadLine(line)) {
            const std::string_view t = TrimView(line);
            if (t.empty() || t.front() != '$')
                continue;
            progress.Update();
            const std::string name = CanonicalName(t.substr(0, t.find_first_of(" \t")));
            if (!IsEndLine(t))
                m_section = name;
            if (name == "$NCToolTables") {
                m_ctx.Table().ReadNCToolTables(m_reader.LineFunction(), m_reader.PushBackFunction());
            } else if (ReadToolSection(name)) {
            } else if (name == "$StencilStepData") {
                ReadStencilStepSection(m_reader, m_ctx.Table().stepThicknesses);
            } else if (name == "$StepExport") {
                ReadStepExportDesignSection(m_reader, m_ctx.Table().stepExport);
            } else if (name == "$CustomApertureData") {
                CApTextFile file(CaptureDesignSection(m_reader, line, false));
                if (CApertureList* list = m_ctx.Apertures())
                    ReadCustomApertures(file, *list);
            } else if (name == "$ApertureData") {
                ReadApertures();
            } else if (name == "$StringTable") {
                ReadStringTable();
            } else if (name == "$PanelData") {
                ReadPanelData();
            } else if (name == "$FootPrintLibrary") {
                ReadFootPrintLibrary(line);
            } else if (name == "$Blocks") {
                m_ctx.Table().ReadBlocks(m_reader.LineFunction());
            } else if (name == "$LayerData") {
                m_layerDataSeen = true;
                if (!ReadLayerItems(m_ctx) && !EndedInside(name)) {
                    SkipToNextLayerData();
                    continue;
                }
            } else if (name == "$Dimensions" && Dimensions().ReadsDimensions()) {
                ReadDimensions();
            } else if (name == "$Redlining") {
                ReadRedlining();
            } else if (name == "$NCOrderLists") {
                m_ctx.Table().ReadNCOrderLists(m_reader.LineFunction());
            } else if (name == "$ExternalNetData" && &m_ctx.Table() == GetMainLayerTable()) {
                ReadExternalNets();
            } else if (name == "$PhyNetData" && &m_ctx.Table() == GetMainLayerTable()) {
                ReadPhysicalNets();
            } else if (name == "$Spec2581" || name == "$Stackup") {
                stackup += CaptureDesignSection(m_reader, line, true);
            } else if (name == "$LogData") {
                ReadLogData();
            } else if (name == "$HoleCharts" || name == "$NoteBalloons") {
                TakeDocGraphicsSection(name, line);
            } else if (name == "$EmbeddedXML") {
                ReadBillOfMaterials(line);
            } else if (name == "$Macros") {
                CaptureDesignSection(m_reader, line, false);
                // Macros of a file are not run: the design may come from anyone.
                AddLogLine("Macros carried in the design file were not run.", 1);
            } else if (!IsEndLine(t)) {
                Keep(name, CaptureDesignSection(m_reader, line, IsNestedSection(name)));
            }
            if (EndedInside(name))
                break;
        }
        if (!stackup.empty())
            ReadStackupText(stackup);
    }

    // A block takes its sections in the file's order: each step looks for its own and hands the
    // line of a later section on to the next step; after the layer data the sections it keeps
    // come in any order and the rest is passed over.
    void ReadBlockSections(CReadProgress& progress)
    {
        std::string line;
        const std::string tools = FindNextSection(m_reader, {"$DrillToolData", "$NCToolTables"}, &line);
        if (tools == "$NCToolTables")
            m_ctx.Table().ReadNCToolTables(m_reader.LineFunction(), m_reader.PushBackFunction());
        else if (!tools.empty())
            ReadToolSection(tools);
        if (!tools.empty() && EndedInside(tools))
            return;
        progress.Update();
        if (!FindNextSection(m_reader, {"$StencilStepData"}, &line).empty()) {
            ReadStencilStepSection(m_reader, m_ctx.Table().stepThicknesses);
            if (EndedInside("$StencilStepData"))
                return;
            progress.Update();
        }
        if (!FindNextSection(m_reader, {"$StepExport"}, &line).empty()) {
            ReadStepExportDesignSection(m_reader, m_ctx.Table().stepExport);
            if (EndedInside("$StepExport"))
                return;
            progress.Update();
        }
        if (!FindNextSection(m_reader, {"$MillToolData"}).empty()) {
            ReadToolSection("$MillToolData");
            if (EndedInside("$MillToolData"))
                return;
            progress.Update();
        }
        // The apertures: the custom definitions (a file may lack them) and the aperture lines.
        std::string apertures = FindRequiredSection(m_reader, {"$CustomApertureData", "$ApertureData"}, &line);
        if (apertures == "$CustomApertureData") {
            ReadBlockCustoms(line);
            if (EndedInside(apertures))
                return;
            progress.Update();
            apertures = FindRequiredSection(m_reader, {"$ApertureData"});
        }
        if (apertures.empty())
            return;
        if (m_verbose)
            AddLogLine("Loading \"ApertureData\" section.\n", LOG_INFORMATION);
        ReadApertures();
        if (EndedInside(apertures))
            return;
        progress.Update();
        if (!FindNextSection(m_reader, {"$StringTable"}).empty()) {
            ReadStringTable();
            if (EndedInside("$StringTable"))
                return;
            progress.Update();
        }
        if (!FindNextSection(m_reader, {"$UserDefinedProperties"}, &line).empty()) {
            Keep("$UserDefinedProperties", CaptureDesignSection(m_reader, line, false));
            if (EndedInside("$UserDefinedProperties"))
                return;
        }
        while (!FindNextSection(m_reader, {"$PanelData"}, &line).empty()) {
            ReadPanelData();
            if (EndedInside("$PanelData"))
                return;
            progress.Update();
        }
        if (!FindNextSection(m_reader, {"$FootPrintLibrary"}, &line).empty()) {
            ReadFootPrintLibrary(line);
            if (EndedInside("$FootPrintLibrary"))
                return;
        }
        if (!FindNextSection(m_reader, {"$Blocks"}).empty()) {
            m_ctx.Table().ReadBlocks(m_reader.LineFunction());
            if (EndedInside("$Blocks"))
                return;
            progress.Update();
        }
        if (FindRequiredSection(m_reader, {"$LayerData"}).empty())
            return;
        m_layerDataSeen = true;
        m_section = "$LayerData";
        tagLAYERBLOCK block;
        // Inside the layer data the bar moves every (file length / 200) lines.
        block.progress = [&progress] { progress.Update(); };
        block.progressStep = std::max<std::size_t>(1, m_reader.Length() / 200);
        // When an item cannot be added, the lines up to a further "$LayerData" are passed over.
        for (;;) {
            const bool read = ReadBlockLayerItems(m_ctx, block);
            if (EndedInside("$LayerData"))
                return;
            if (read)
                break;
            if (FindRequiredSection(m_reader, {"$LayerData"}).empty())
                return;
        }
        progress.Update();
        // The layer reader took the line after its records: its end line, or a section's line,
        // which is read again.
        const std::string_view last = TrimView(m_reader.LastLine());
        if (!last.empty() && last.front() == '$' && !IsEndLine(last))
            m_reader.PushBackLine(m_reader.LastLine());
        bool inside = false;
        for (;;) {
            bool cut = false;
            const std::string next = ReadNextSectionLine(m_reader, inside, &cut);
            if (next.empty()) {
                if (cut)
                    EndedInside(m_section);
                break;
            }
            inside = false;
            const std::string name = CanonicalName(next);
            m_section = name;
            if (name == "$ExternalNetData" || next.compare(0, 11, "$PhyNetData") == 0) {
                ReadBlockExternalNets(name != "$ExternalNetData");
            } else if (name == "$Dimensions" && Dimensions().ReadsDimensions()) {
                ReadDimensions();
            } else if (name == "$EmbeddedXML") {
                ReadBillOfMaterials(next);
            } else if (name == "$NetList" || name == "$Dimensions") {
                Keep(name, CaptureDesignSection(m_reader, next, false));
            } else {
                inside = true;  // passed over to its end
            }
            if (!inside && EndedInside(name))
                return;
            progress.Update();
        }
        progress.Update();
    }

    // Designs before version 11: the same sections under the same names, but tools, apertures and
    // items in forms of their own. They are taken as they come, so that a section missing from a
    // file costs only itself; those whose readers this library does not hold are kept as written.
    void ReadEarlierSections(CReadProgress& progress)
    {
        std::string line;
        while (m_reader.ReadLine(line)) {
            const std::string_view t = TrimView(line);
            if (t.empty() || t.front() != '$' || IsEndLine(t))
                continue;
            const std::string name = CanonicalName(t.substr(0, t.find_first_of(" \t")));
            m_section = name;
            if (ReadToolSection(name)) {
            } else if (name == "$StencilStepData") {
                ReadStencilStepSection(m_reader, m_ctx.Table().stepThicknesses);
            } else if (name == "$StepExport") {
                ReadStepExportDesignSection(m_reader, m_ctx.Table().stepExport);
            } else if (name == "$CustomApertureData") {
                CApTextFile file(CaptureDesignSection(m_reader, line, false));
                if (CApertureList* list = m_ctx.Apertures())
                    ReadCustomApertures(file, *list);
            } else if (name == "$ApertureData") {
                ReadApertures();
            } else if (name == "$LayerData") {
                m_layerDataSeen = true;
                ReadEarlierLayerItems(m_ctx);
            } else if (name == "$HoleCharts" || name == "$NoteBalloons") {
                TakeDocGraphicsSection(name, line);
            } else {
                Keep(name, CaptureDesignSection(m_reader, line, false));
            }
            progress.Update();
            if (EndedInside(name))
                break;
        }
    }

    // The tool lists of files before the NC tool tables, into the tables of their kinds. A "$"
    // line other than an end line closes the list without being taken, so the section it opens
    // is still read.
    bool ReadToolSection(const std::string& name)
    {
        bool (*read)(CLayerTable&, const std::function<bool(std::string&)>&) = nullptr;
        if (name == "$DrillToolData")
            read = ReadLegacyDrillTools;
        else if (name == "$MillToolData")
            read = ReadLegacyMillTools;
        else if (name == "$TestPointToolData")
            read = ReadLegacyTestTools;
        else
            return false;
        read(m_ctx.Table(), [this](std::string& line) {
            if (!m_reader.ReadLine(line))
                return false;
            const std::string_view t = TrimView(line);
            if (!t.empty() && t.front() == '$' && !IsEndLine(t)) {
                m_reader.PushBackLine(line);
                line = "$End";
            }
            return true;
        });
        return true;
    }

    // Files before version 14 name a custom aperture's D-code with a tool where later ones carry
    // the pattern itself.
    void TakeToolPatterns()
    {
        if (m_ctx.GetFileVersionMajor() >= 14)
            return;
        for (const auto& entry : m_ctx.Table().ToolTables())
            if (CNCToolTable* table = entry ? entry->Self() : nullptr)
                table->TakePatternsFromDCodes(m_ctx.Apertures());
    }

    // The design's external nets; a damaged section costs them and nothing else.
    void ReadExternalNets()
    {
        CNetSectionLines lines(m_reader);
        CLayerTable& table = m_ctx.Table();
        auto nets = std::make_unique<CExternalNets>(&table);
        nets->ownsLayer = false;
        const bool ok = ReadExternalNetData(*nets, std::ref(lines));
        if (lines.EndedAtOnce())
            return;
        if (!ok) {
            lines.GiveBackNextSection();
            DeleteExternalNets();
            AddLogLine("External net data is damaged and was not loaded.", LOG_WARNING);
            return;
        }
        nets->ownsLayer = true;
        InstallExternalNets(std::move(nets));
        TakeExternalNetLayer("External Nets");
    }

    // A block's external nets go to the context with pad apertures of the block's own list; the
    // design's external nets stay as they are. A damaged section drops only the block's nets.
    void ReadBlockExternalNets(bool physical)
    {
        CLayerTable& table = m_ctx.Table();
        auto nets = std::make_unique<CExternalNets>(&table);
        nets->ownsLayer = false;
        CNetSectionLines lines(m_reader);
        const bool ok = physical ? ReadPhyNetSection(*nets, table, std::ref(lines)) > 0
                                 : ReadExternalNetData(*nets, std::ref(lines));
        lines.GiveBackNextSection();
        const bool empty = lines.EndedAtOnce();
        if (empty || !ok || nets->Nets().empty()) {
            if (!empty && !ok && !physical)
                AddLogLine("External net data is damaged and was not loaded.", LOG_WARNING);
            return;
        }
        if (CApertureList* aps = m_ctx.Apertures())
            for (const auto& net : nets->Nets())
                for (const auto& p : net->points) {
                    if (p->padWidth <= 0)
                        continue;
                    const int type = physical ? ApTypeSMT : ApTypeThruHole;
                    const int d = p->padHeight > 0
                        ? aps->FindOrAddRotatedShape(ApShapeRectangle, p->padWidth, p->padHeight, type,
                                                     physical ? p->padRotation : 0, -1, true)
                        : aps->FindOrAddRotatedShape(ApShapeRound, p->padWidth, p->padWidth, type, 0, -1, true);
                    if (CAperture* ap = d >= 0 ? aps->GetAt(d) : nullptr) {
                        p->layerDCode = d;
                        ap->SetUseCount(ap->GetUseCount() + 1);
                    }
                }
        m_ctx.blockExternalNets = std::move(nets);
    }

    // The IPC-2581 physical nets of a design written from an IPC-2581 job.
    void ReadPhysicalNets()
    {
        CLayerTable& table = m_ctx.Table();
        auto nets = std::make_unique<CExternalNets>(&table);
        nets->ownsLayer = false;
        CNetSectionLines lines(m_reader);
        const int added = ReadPhyNetSection(*nets, table, std::ref(lines));
        lines.GiveBackNextSection();
        if (added == 0)
            return;
        m_physicalNetsRead = true;
        nets->ownsLayer = true;
        InstallExternalNets(std::move(nets));
        if (!table.FindLayerByType(LT_EXTERNAL_NET))
            if (CLayer* layer = table.GetFreeLayer(true)) {
                layer->SetType(LT_EXTERNAL_NET, false);
                layer->SetLyrName("IPC2581 PhyNet");
            }
        TakeExternalNetLayer("IPC2581 PhyNet");
    }

    // Writes the external nets onto the design's External Net layer and checks its inner points.
    void TakeExternalNetLayer(const char* nameIfMissing)
    {
        CLayerTable& table = m_ctx.Table();
        CExternalNets* nets = GetExternalNets();
        if (!nets)
            return;
        CLayer* layer = table.FindLayerByType(LT_EXTERNAL_NET);
        if (!layer) {
            // The file's layer records always hold it; the nets are not dropped for its lack.
            LogAssume("Bxdb", __LINE__);
            layer = table.GetFreeLayer(true);
            if (!layer)
                return;
            layer->SetType(LT_EXTERNAL_NET, false);
            layer->SetLyrName(nameIfMissing);
        }
        const bool undo = UndoRecorder().SetUndoRecording(false);
        BuildExternalNetLayer(*nets, *layer);
        UndoRecorder().SetUndoRecording(undo);
        RestoreExternalNetApertures(table);
        if (!ValidateExternalNetLayer(table)) {
            const char* text = "External net inner net points are invalid, re-import IPC-D-356 net list.";
            AddLogLine(text, LOG_WARNING);
            ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
        }
    }

    // The power flags of "$NetList" go onto the net list, which writes them back on save.
    void TakeNetTypes(CLayerTable& table)
    {
        if (!table.keptText)
            return;
        auto& sections = table.keptText->sections;
        auto it = sections.find("$NetList");
        if (it == sections.end())
            return;
        std::string_view body = it->second;
        const std::size_t eol = body.find('\n');
        body = eol == std::string_view::npos ? std::string_view() : body.substr(eol + 1);
        // A body of other lines than net types stays as it was read.
        if (TrimView(body).rfind("N", 0) != 0)
            return;
        GetNets(table).ReadTypes(body);
        sections.erase(it);
    }

    // The construction-line records go to their owner, which writes them back on save.
    void TakeConstructionLines(CLayerTable& table)
    {
        IConstructionLineSection* owner = ConstructionLineSection();
        if (!owner || !table.keptText || &table != GetMainLayerTable())
            return;
        auto& sections = table.keptText->sections;
        auto it = sections.find("$ConstructionLines");
        if (it == sections.end())
            return;
        std::string_view body = it->second;
        const std::size_t eol = body.find('\n');
        body = eol == std::string_view::npos ? std::string_view() : body.substr(eol + 1);
        // The closing end line is the frame's, not a record: the last line, without its line end.
        std::string_view last = body;
        while (!last.empty() && (last.back() == '\n' || last.back() == '\r'))
            last.remove_suffix(1);
        const std::size_t start = last.find_last_of('\n');
        last = start == std::string_view::npos ? last : last.substr(start + 1);
        if (IsEndLine(TrimView(last)))
            body = body.substr(0, static_cast<std::size_t>(last.data() - body.data()));
        owner->Read(table, body, m_ctx.path, 0);
        sections.erase(it);
    }

    // The cross-probe layer map names layers by id: read once the layers are.
    void TakeCrossProbe(CLayerTable& table)
    {
        ICrossProbeSection* owner = CrossProbeSection();
        if (!owner || !table.keptText || &table != GetMainLayerTable())
            return;
        auto& sections = table.keptText->sections;
        auto it = sections.find("$CrossProbe");
        if (it == sections.end())
            return;
        std::string_view body = it->second;
        const std::size_t eol = body.find('\n');
        body = eol == std::string_view::npos ? std::string_view() : body.substr(eol + 1);
        owner->Read(table, body);
        sections.erase(it);
    }

    // The device-spacing set-up names parts by reference designator: read after the blocks.
    void TakeAssemblyAnalysis(CLayerTable& table)
    {
        IAssemblyAnalysisSection* owner = AssemblyAnalysisSection();
        if (!owner || !table.keptText || &table != GetMainLayerTable())
            return;
        auto& sections = table.keptText->sections;
        auto it = sections.find("$AssemblyAnalysis");
        if (it == sections.end())
            return;
        std::string_view body = it->second;
        const std::size_t eol = body.find('\n');
        body = eol == std::string_view::npos ? std::string_view() : body.substr(eol + 1);
        owner->Read(table, body);
        sections.erase(it);
    }

    // The section is read into the design's library whole or not at all; a section that does not
    // read stays as text and is saved unchanged.
    void ReadFootPrintLibrary(const std::string& first)
    {
        const int at = m_reader.LineNumber();
        std::string text = CaptureFootPrintLibrarySection(m_reader, first);
        CApTextFile body(text);
        std::string skipped;
        body.ReadLine(skipped);
        const tagFPREADRESULT read =
            ReadFootPrintLibrarySection(GetFootPrintLibrary(m_ctx.Table()), body, text.size());
        if (read.ok)
            return;
        AddLogLine("The footprint library at line " + std::to_string(at) + " of the design file does not read (line " +
                       std::to_string(at + read.line) + ": " + read.why + "); its text is kept and saved unchanged.",
                   LOG_WARNING);
        Keep("$FootPrintLibrary", std::move(text));
    }

    // The charts' section holds blocks of its own (the older form none); the balloons' none.
    void TakeDocGraphicsSection(const std::string& name, const std::string& first)
    {
        const bool charts = name == "$HoleCharts";
        const int at = m_reader.LineNumber() + 1;
        std::string text = first + "\n";
        std::string body;
        int depth = 1;
        std::string line;
        while (m_reader.ReadLine(line)) {
            text += line + "\n";
            const std::string_view t = TrimView(line);
            if (!t.empty() && t.front() == '$') {
                const std::string_view key = t.substr(0, t.find_first_of(" \t"));
                if (IsEndLine(t)) {
                    if (--depth == 0)
                        break;
                } else if (charts && (SameNoCase(key, "$HoleChart") || SameNoCase(key, "$SymbolDimensions") ||
                                      SameNoCase(key, "$Column") || SameNoCase(key, "$Row"))) {
                    ++depth;
                }
            }
            body += line + "\n";
        }
        for (; depth > 0; --depth)
            text += "$End\n";
        IDocGraphicsSections* owner = DocGraphicsSections();
        const bool taken = owner && &m_ctx.Table() == GetMainLayerTable() &&
            (charts ? owner->ReadsHoleCharts() : owner->ReadsNoteBalloons());
        if (!taken) {
            Keep(name, std::move(text));
            return;
        }
        tagDOCSECTION& section = charts ? m_holeCharts : m_noteBalloons;
        section.body += body;
        section.firstLine = section.seen ? section.firstLine : at;
        section.seen = true;
    }

    // The documentation graphics read once every layer is there; the charts are checked after
    // every design read, with or without a section.
    void GiveDocGraphics(CLayerTable& table)
    {
        IDocGraphicsSections* owner = DocGraphicsSections();
        if (!owner || &table != GetMainLayerTable())
            return;
        if (m_noteBalloons.seen && owner->ReadsNoteBalloons())
            owner->ReadNoteBalloons(table, m_noteBalloons.body, m_ctx.path, m_noteBalloons.firstLine);
        if (owner->ReadsHoleCharts()) {
            owner->ReadHoleCharts(table, m_holeCharts.body, m_ctx.path, m_holeCharts.firstLine);
            owner->ValidateHoleCharts(table);
        }
    }

    void Keep(const std::string& name, std::string text)
    {
        CDesignKeptText& kept = m_ctx.Kept();
        bool known = false;
        for (const char* n : kKnownSections)
            known = known || name == n;
        if (known)
            kept.sections[name] += text;
        else
            kept.unknownSections.push_back(std::move(text));
    }

    void SkipToNextLayerData()
    {
        std::string line;
        while (m_reader.ReadLine(line))
            if (SameNoCase(TrimView(line), "$LayerData")) {
                if (ReadLayerItems(m_ctx))
                    return;
            }
    }

    void ReadStringTable() { ReadStringTableSection(m_ctx, m_reader.LineFunction()); }

    // The mark-up of "$Redlining" onto the layers' shadow layers; lines of "#" or "$" pass.
    void ReadRedlining()
    {
        CRedlineReader redline(m_ctx.Table());
        auto next = [this](std::string& l) {
            if (!m_reader.ReadLine(l))
                return false;
            if (IsEndLine(TrimView(l))) {
                m_reader.PushBackLine(l);
                return false;
            }
            return true;
        };
        std::string line;
        while (m_reader.ReadLine(line)) {
            const std::string_view t = TrimView(line);
            if (IsEndLine(t))
                break;
            if (t.empty() || t.front() == '#' || t.front() == '$')
                continue;
            redline.Line(line, next);
        }
        redline.End();
    }

    // Each record of "$Dimensions" through the dimensions, which find its items among those read.
    void ReadDimensions()
    {
        CLayerTable& table = m_ctx.Table();
        std::function<bool(std::string&)> next = [this](std::string& l) {
            if (!m_reader.ReadLine(l) || IsEndLine(TrimView(l))) {
                if (IsEndLine(TrimView(l)))
                    m_reader.PushBackLine(l);
                return false;
            }
            return true;
        };
        std::string line;
        while (m_reader.ReadLine(line)) {
            const std::string_view t = TrimView(line);
            if (IsEndLine(t))
                return;
            if (t.empty() || t.front() == '#')
                continue;
            Dimensions().ReadDimensionRecord(&table, std::string(t), next, m_ctx.readItems,
                                             m_ctx.GetFileVersionMajor());
        }
    }

    void ReadApertures()
    {
        CApertureList* list = m_ctx.Apertures();
        std::string line;
        const bool longForm = m_ctx.GetFileVersionMajor() > 15 ||
            (m_ctx.GetFileVersionMajor() == 15 && m_ctx.GetFileVersionMinor() > 1) || m_ctx.IsOdbOrGenCadImport();
        const bool full = m_ctx.GetFileVersionMajor() >= 13 || m_ctx.IsOdbOrGenCadImport();
        while (m_reader.ReadLine(line)) {
            std::string_view t = TrimView(line);
            if (IsEndLine(t))
                return;
            if (!list)
                continue;
            int d = 0;
            bool undefined = false;
            std::unique_ptr<CAperture> ap =
                ParseApertureLine(*list, t, m_reader.LineNumber(), longForm, full, d, undefined);
            if (ap && list->SetAperture(d, ap.get()))
                ap.release();
        }
    }

    void ReadLogData()
    {
        std::string line;
        while (m_reader.ReadLine(line)) {
            if (IsEndLine(line))
                return;
            // The line stays as the import wrote it; the log shows its type once.
            const int type = line.find("success") != std::string::npos ? 0 : 1;
            AddLogLine(WithoutOwnTypeName(line, type), type);
        }
    }

    void Close()
    {
        if (&m_reader == &m_ctx.MainReader())
            m_reader.Close();
    }

    int Fail(bool notDesign)
    {
        Close();
        if (!m_quiet)
            m_ctx.ReleaseLock(true);
        if (notDesign) {
            m_ctx.Table().keptText.reset();
            AddLogLine("Not a valid design file, open failed.", 3);
            ShowMessage(48, "Warning", "\"" + m_path + "\" is not a valid design file.");
            return 0;
        }
        if (!m_refusedNewer)
            AddLogLine("Not a valid design file, open failed.", 3);
        return 0;
    }

    CDesignFileContext& m_ctx;
    CDesignReader& m_reader;
    std::string m_path;
    bool m_quiet;
    bool m_physicalNetsRead = false;
    struct tagDOCSECTION {
        bool seen = false;
        std::string body;
        int firstLine = 0;
    };
    tagDOCSECTION m_holeCharts;
    tagDOCSECTION m_noteBalloons;
    bool m_verbose = false;
    bool m_earliest = false;
    bool m_earlier = false;  // a version before 11: the sections are of the old forms
    bool m_refusedNewer = false;
    // Where the file ends: the section last begun, the one whose reader met the end of the input,
    // and whether the items' section was there at all.
    std::string m_section;
    std::string m_cutSection;
    bool m_layerDataSeen = false;
    bool m_cut = false;
};

std::string MemoryFile(const std::function<bool(std::FILE*)>& write, bool& ok)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* f = ::open_memstream(&buffer, &size);
    if (!f) {
        ok = false;
        return {};
    }
    ok = write(f) && ok;
    std::fclose(f);
    std::string text(buffer ? buffer : "", size);
    std::free(buffer);
    std::erase(text, '\r');
    return text;
}

// Written only when the design has step thicknesses.
void StencilStepSection(std::string& out, const CLayerTable& table)
{
    if (!table.stepThicknesses.empty())
        out += "$StencilStepData\n" + WriteStepThicknessSection(table.stepThicknesses) + "$End\n";
    // Always, also when the settings came from this design: a save never loses them.
    out += WriteStepExportSection(table.stepExport);
}

// "$PanelData", the record's body when the design has one, "$End". A record as the empty
// section reads is written as that section: the file saves the same after every open.
void PanelDataSection(std::string& out, const CLayerTable& table)
{
    out += "$PanelData\n";
    if (const CPanelData* record = GetPanelData(table); record && !record->IsEmptyForm())
        record->Write(out, &table);
    out += "$End\n";
}

// The design's footprint library; while it is empty, a section that did not read is written back
// as it was read.
void FootPrintLibrarySection(std::string& out, CLayerTable& table, const CDesignKeptText* kept)
{
    CFootPrintLibrary* library = FindFootPrintLibrary(table);
    const auto it = kept ? kept->sections.find("$FootPrintLibrary") : std::map<std::string, std::string>::const_iterator();
    const bool hasKept = kept && it != kept->sections.end();
    const bool hasLibrary = library && (!library->footprints.empty() || !library->shapeSets.empty());
    if (hasLibrary) {
        if (hasKept)
            AddLogLine("The footprint library section that did not read when the design was opened (" +
                           std::to_string(std::count(it->second.begin(), it->second.end(), '\n')) +
                           " lines) is replaced by the design's library.",
                       LOG_WARNING);
        WriteFootPrintLibrary(*library, out, false);
    } else if (hasKept) {
        out += it->second;
    }
}

void Section(std::string& out, const CDesignKeptText* kept, const char* name, bool emptyForm)
{
    if (kept)
        if (auto it = kept->sections.find(name); it != kept->sections.end()) {
            out += it->second;
            return;
        }
    if (emptyForm)
        out += std::string(name) + "\n$End\n";
}

// A brace-form group of the earliest designs opening with the key, as its reader compares it
// (with case): "{Program Gerbtool", "{Environment".
bool OpensBraceGroup(std::string_view line, std::string_view key)
{
    if (line.size() < key.size() + 1 || line.front() != '{' || line.substr(1, key.size()) != key)
        return false;
    const std::size_t after = key.size() + 1;
    return line.size() == after || line[after] == ' ' || line[after] == '\t' || line[after] == '{' ||
        line[after] == '}';
}

}  // namespace

bool LooksLikeDesignFile(std::string_view head)
{
    // What only a design file has: "$Header" as written, then its "$Program" line, or, in the
    // brace form of the earliest versions, a first group "{Program" or "{Environment". Other
    // formats open with a "$HEADER" of their own (GenCAD).
    std::size_t pos = 0;
    bool header = false;
    while (pos < head.size()) {
        std::size_t end = head.find('\n', pos);
        const std::string_view line = TrimView(head.substr(pos, end == std::string_view::npos ? head.npos : end - pos));
        if (!line.empty() && line.front() != '#') {
            if (!header) {
                if (OpensBraceGroup(line, "Program") || OpensBraceGroup(line, "Environment"))
                    return true;
                if (line != "$Header")
                    return false;
                header = true;
            } else {
                return line.rfind("$Program", 0) == 0 && (line.size() == 8 || line[8] == ' ' || line[8] == '\t');
            }
        }
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    return false;
}

bool IsDesignFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    // A line's first characters decide; the rest of a long line is skipped unread.
    constexpr std::size_t kKept = 512;
    std::string line;
    bool answer = false;
    bool decided = false;
    auto judge = [&](std::string_view text) {
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        if (text.rfind("$Program", 0) == 0) {
            if (text.find("Brindlex") != text.npos && text.find("Importer") != text.npos)
                return decided = answer = true;
            if (text.find("Quarrin") != text.npos) {
                answer = false;
                return decided = true;
            }
        }
        if (SameNoCase(text, "$Environment") || SameNoCase(text, "$LayerData") || text.rfind("{Program", 0) == 0 ||
            text.rfind("{Environment", 0) == 0)
            return decided = answer = true;
        return false;
    };
    int c = 0;
    while (!decided && (c = std::fgetc(file)) != EOF) {
        if (c == '\n') {
            judge(line);
            line.clear();
        } else if (line.size() < kKept) {
            line.push_back(static_cast<char>(c));
        }
    }
    if (!decided && !line.empty())
        judge(line);
    std::fclose(file);
    return answer;
}

int ReadDesignFile(CDesignFileContext& ctx, const std::string& path)
{
    if (!ctx.IsImported()) {
        if (::access(path.c_str(), W_OK) != 0 && ::access(path.c_str(), F_OK) == 0) {
            ctx.readOnly = true;
        } else if (GetEnvironment().UsingLockFiles) {
            ctx.AcquireLock(path, ctx.lockMessage);
        }
    }
    CDesignReader& reader = ctx.GetReader();
    if (!reader.Open(path)) {
        AddLogLine("Failed to open file: \"" + path + "\"", 1);
        ctx.ReleaseLock(true);
        return 0;
    }
    if (!ctx.IsImported()) {
        AddTimedLogLine("Opening \"" + path + "\"", LOG_INFORMATION);
        if (GetEnvironment().UsingLockFiles && !ctx.lockMessage.empty())
            AddLogLine(ctx.lockMessage, ctx.IsLockHeld() ? 0 : 1);
        if (ctx.readOnly)
            AddLogLine("Opening in read-only mode.", 1);
    }
    ctx.path = path;
    ctx.readWithLossesPath.clear();
    const CImageSearchFolder beside(path);
    CDesignFileReader read(ctx, path, false);
    return read.Run();
}

bool LoadDesignBlock(CDesignFileContext& ctx, const std::string& path, bool verbose)
{
    auto list = std::make_unique<CApertureList>(false);
    auto table = std::make_unique<CLayerTable>(list.get());
    table->Reset(0);
    ctx.AdoptApertures(std::move(list));
    ctx.AdoptTable(std::move(table));
    ctx.busy = true;
    ctx.operation = "Load Design Block";
    CDesignReader reader;
    ctx.SetCurrentReader(&reader);
    struct tagEND {
        CDesignFileContext& ctx;
        ~tagEND()
        {
            ctx.busy = false;
            ctx.SetCurrentReader(nullptr);
            ctx.strings.clear();
            ctx.hasStringTable = false;
        }
    } end{ctx};
    if (!reader.Open(path)) {
        if (verbose)
            AddLogLine("Can't open " + path + "\n", LOG_ERROR);
        return false;
    }
    CDesignFileReader read(ctx, path, true);
    if (!read.RunBlock(verbose))
        return false;
    if (verbose)
        AddLogLine(ctx.operation + ": " + path + (read.Cut() ? " - Read with losses." : " - Successful."),
                   read.Cut() ? LOG_WARNING : LOG_INFORMATION);
    return true;
}

int ReadDesignText(CDesignFileContext& ctx, std::string text, const std::string& name)
{
    ctx.GetReader().OpenText(std::move(text));
    CDesignFileReader read(ctx, name, true);
    return read.Run();
}

namespace {

// A design read from its file has extents with the apertures' and tools' sizes: a design made with
// true-size extents off writes its layers' extents so too, and keeps its own as they were.
class CSizedExtentsForSave {
public:
    explicit CSizedExtentsForSave(CLayerTable& table) : m_table(table), m_sized(GetTrueSizeExtents())
    {
        if (m_sized)
            return;
        SetTrueSizeExtents(true);
        for (int n = 0; n < m_table.GetCount(); ++n)
            if (CLayer* l = m_table.GetLayer(n)) {
                m_kept.push_back({l->extents, l->extentsDirty});
                l->RecalcExtents();
            }
    }
    ~CSizedExtentsForSave()
    {
        if (m_sized)
            return;
        size_t k = 0;
        for (int n = 0; n < m_table.GetCount() && k < m_kept.size(); ++n)
            if (CLayer* l = m_table.GetLayer(n)) {
                l->extents = m_kept[k].first;
                l->extentsDirty = m_kept[k].second;
                ++k;
            }
        SetTrueSizeExtents(false);
    }
    CSizedExtentsForSave(const CSizedExtentsForSave&) = delete;
    CSizedExtentsForSave& operator=(const CSizedExtentsForSave&) = delete;

private:
    CLayerTable& m_table;
    const bool m_sized;
    std::vector<std::pair<TRct<int>, decltype(CLayer::extentsDirty)>> m_kept;
};

}  // namespace
std::string DesignClipboardText(CDesignFileContext& ctx, uint32_t mask)
{
    CLayerTable& table = ctx.Table();
    if (!ctx.Apertures()) {
        LogAssume("Designs", __LINE__);
        return {};
    }
    const CDesignKeptText* kept = table.keptText.get();
    // The extents of the marked items, each corner with the design offset.
    TRct<int> box;
    bool any = false;
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer)
            continue;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            const CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || ((slot->state & mask) == 0 && (slot->item->GetFlags() & mask) == 0))
                continue;
            const TRct<int> e = slot->item->GetExtents();
            if (!any)
                box = e;
            else
                box = TRct<int>(std::min(box.x1, e.x1), std::min(box.y1, e.y1), std::max(box.x2, e.x2),
                                std::max(box.y2, e.y2));
            any = true;
        }
    }
    if (!any)
        box = TRct<int>(0, 0, 0, 0);
    const tagDESIGNENV& env = GetEnvironment().Design();
    const double dx = env.DesignOffset[0], dy = env.DesignOffset[1];
    char extents[160];
    std::snprintf(extents, sizeof extents, "\tExtents\t%.3lf, %.3lf, %.3lf, %.3lf\n", (box.x1 + dx) / 2540000.0,
                  (box.y1 + dy) / 2540000.0, (box.x2 + dx) / 2540000.0, (box.y2 + dy) / 2540000.0);
    std::string out = std::string("$Header\n") + extents;
    WriteLayerHeaders(table, out, mask);
    out += "$EndHeader\n";
    bool ok = true;
    MakeWrittenLayersToolTables(table);
    out += MemoryFile([&table](std::FILE* f) { return table.WriteNCToolTables(f); }, ok);
    StencilStepSection(out, table);
    CApertureList& list = *ctx.Apertures();
    out += "$CustomApertureData\n";
    std::string customs;
    WriteCustomApertures(list, customs);
    std::erase(customs, '\r');
    out += customs + "$End\n$ApertureData\n";
    WriteApertureSection(list, out);
    out += "$End\n";
    // Every net by name, whatever their number.
    ctx.netNumbers.clear();
    const std::vector<uint64_t> nets = DesignNetList(table);
    out += "$StringTable\n" + std::to_string(kReservedStringCount + nets.size()) + "\n";
    for (int e = 1; e <= kReservedStringCount; ++e)
        out += std::string("\"") + ReservedStringName(e) + "\"\n";
    for (std::size_t i = 0; i < nets.size(); ++i) {
        const char* name = StringPtr(nets[i]);
        out += QuotedField(name ? name : "") + "\n";
        ctx.netNumbers[nets[i]] = static_cast<int>(kReservedStringCount + 1 + i);
    }
    out += "$End\n";
    PanelDataSection(out, table);
    FootPrintLibrarySection(out, table, kept);
    out += "$Blocks\n";
    table.WriteBlocks(out);
    out += "$End\n$LayerData\n";
    const bool written = WriteLayerItems(ctx, out, mask);
    ctx.netNumbers.clear();
    // An abort leaves the text without its last "$End"; what was written still goes.
    if (written && ok)
        out += "$End\n";
    return out;
}

bool CopyDesignToClipboard(CDesignFileContext& ctx, uint32_t mask)
{
    std::string text = DesignClipboardText(ctx, mask);
    if (text.empty())
        return false;
    return WindowSide().SetClipboardText(text);
}

std::string DesignFileText(CDesignFileContext& ctx)
{
    CLayerTable& table = ctx.Table();
    const CDesignKeptText* kept = table.keptText.get();
    std::string out = "$Header\n";
    {
        const CSizedExtentsForSave sized(table);
        WriteDesignHeader(ctx, out);
    }
    out += "$EndHeader\n";
    bool ok = true;
    Section(out, kept, "$DrillToolData", false);
    MakeWrittenLayersToolTables(table);
    out += MemoryFile([&table](std::FILE* f) { return table.WriteNCToolTables(f); }, ok);
    StencilStepSection(out, table);
    for (const char* name : {"$MillToolData", "$TestPointToolData"})
        Section(out, kept, name, false);
    if (CApertureList* list = ctx.Apertures()) {
        out += "$CustomApertureData\n";
        std::string customs;
        WriteCustomApertures(*list, customs);
        std::erase(customs, '\r');
        out += customs + "$End\n$ApertureData\n";
        WriteApertureSection(*list, out);
        out += "$End\n";
    } else {
        out += "$CustomApertureData\n$End\n$ApertureData\n0\n$End\n";
    }

    // The string table: the reserved names, then the design's nets while there are fewer than
    // 10,000 (the records then name each net by its entry).
    ctx.netNumbers.clear();
    const std::vector<uint64_t> nets = DesignNetList(table);
    const bool numbered = nets.size() < kMaxTableNets;
    out += "$StringTable\n" + std::to_string(kReservedStringCount + (numbered ? nets.size() : 0)) + "\n";
    for (int e = 1; e <= kReservedStringCount; ++e)
        out += std::string("\"") + ReservedStringName(e) + "\"\n";
    if (numbered)
        for (std::size_t i = 0; i < nets.size(); ++i) {
            const char* name = StringPtr(nets[i]);
            out += QuotedField(name ? name : "") + "\n";
            ctx.netNumbers[nets[i]] = static_cast<int>(kReservedStringCount + 1 + i);
        }
    out += "$End\n";

    Section(out, kept, "$UserDefinedProperties", true);
    PanelDataSection(out, table);
    if (!ctx.brindlexSave)
        FootPrintLibrarySection(out, table, kept);
    out += "$Blocks\n";
    table.WriteBlocks(out);
    out += "$End\n";
    if (IAssemblyAnalysisSection* setup = AssemblyAnalysisSection(); setup && &table == GetMainLayerTable())
        out += setup->Write(table);
    else
        Section(out, kept, "$AssemblyAnalysis", false);

    out += "$LayerData\n";
    const bool autoDrills = GetEnvironment().GenAutoDrills;
    GetEnvironment().GenAutoDrills = false;
    IDimensions& dimensions = Dimensions();
    dimensions.ResetDimensionItemNumbers(&table);
    const bool written = WriteLayerItems(ctx, out, 0);
    GetEnvironment().GenAutoDrills = autoDrills;
    ctx.netNumbers.clear();
    if (!written)
        return {};
    out += "$End\n";
    if (dimensions.ReadsDimensions())
        out += "$Dimensions\n" + dimensions.WriteDimensionSection(&table) + "$End\n";
    else
        Section(out, kept, "$Dimensions", true);
    out += "$Redlining\n" + WriteRedlining(table) + "$End\n";
    if (IConstructionLineSection* lines = ConstructionLineSection(); lines && &table == GetMainLayerTable())
        out += "$ConstructionLines\n" + lines->Write(table) + "$End\n";
    else
        Section(out, kept, "$ConstructionLines", true);
    IDocGraphicsSections* docGraphics = &table == GetMainLayerTable() ? DocGraphicsSections() : nullptr;
    if (docGraphics && docGraphics->ReadsNoteBalloons())
        out += "$NoteBalloons\n" + docGraphics->WriteNoteBalloons(table) + "$End\n";
    else
        Section(out, kept, "$NoteBalloons", true);
    if (docGraphics && docGraphics->ReadsHoleCharts())
        out += "$HoleCharts\n" + docGraphics->WriteHoleCharts(table) + "$End\n";
    else
        Section(out, kept, "$HoleCharts", false);
    if (CExternalNets* nets = GetExternalNets(); nets && &table == GetMainLayerTable())
        out += "$ExternalNetData\n" + WriteExternalNetData(*nets, table.FindLayerByType(LT_EXTERNAL_NET) != nullptr) +
            "$End\n";
    else
        Section(out, kept, "$ExternalNetData", true);
    out += MemoryFile([&table](std::FILE* f) { return table.WriteNCOrderLists(f); }, ok);
    if (const CNetList* nets = FindNets(table))
        out += "$NetList\n" + nets->WriteTypes() + "$End\n";
    else
        Section(out, kept, "$NetList", true);
    if (ICrossProbeSection* probe = CrossProbeSection(); probe && &table == GetMainLayerTable())
        out += "$CrossProbe\n" + probe->Write(table) + "$End\n";
    else
        Section(out, kept, "$CrossProbe", true);
    WriteStackupSections(out);
    if (kept)
        for (const std::string& s : kept->unknownSections)
            out += s;
    Section(out, kept, "$PhyNetData", false);
    if (pxdb::CBom* bom = table.GetBom())
        out += BomXmlSection(bom);
    else
        Section(out, kept, "$EmbeddedXML", false);
    if (!ok)
        return {};
    return out;
}

namespace {
// An export writes a copy: the design keeps its own file, lock and modified state.
enum class SaveKind { Design, ExportCopy };

// The design of a file that ended early lacks what the file had after the cut: a save over that
// file asks first, and a macro's is refused (nobody would see what it throws away).
bool WritesOverCutFile(const CDesignFileContext& ctx, const std::string& path)
{
    std::error_code error;
    return !ctx.readWithLossesPath.empty() && std::filesystem::equivalent(path, ctx.readWithLossesPath, error);
}

bool MayWriteOverCutFile(CDesignFileContext& ctx, const std::string& path)
{
    if (!WritesOverCutFile(ctx, path))
        return true;
    const std::string what = "\"" + path +
        "\" was read with losses: it ends before its sections close, and the design lacks the rest of it.";
    if (GetEnvironment().Design().MacroRunning) {
        AddLogLine("Not saved: " + what + " Save the design under another name.", LOG_ERROR);
        return false;
    }
    if (ShowMessage(MsgYesNo | MsgIconWarning, "Save", what + "\nReplace the file with the design as read?") == IdYes)
        return true;
    AddLogLine("Not saved: " + what, LOG_WARNING);
    return false;
}

bool SaveDesign(CDesignFileContext& ctx, const std::string& path, SaveKind kind)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    const bool bxd = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
        SameNoCase(std::string_view(path).substr(dot + 1), "bxd");
    if (bxd && !ctx.brindlexSave)
        ctx.brindlexSave = true;
    const bool overCut = WritesOverCutFile(ctx, path);
    if (overCut && !MayWriteOverCutFile(ctx, path)) {
        ctx.brindlexSave = false;
        return false;
    }
    if (ctx.brindlexSave &&
        ShowMessage(4 | 48, "Confirm",
                    "Saving to a Brindlex format database may result in a loss of data!\nContinue?") != 6) {
        ctx.brindlexSave = false;
        return false;
    }
    // A panel import's step designs go beside the panel at its first save.
    IPanelImages* images = kind == SaveKind::Design && ctx.panelImageSet ? PanelImages() : nullptr;
    if (images && !images->ConfirmReplace(ctx.panelImageSet, path)) {
        ctx.brindlexSave = false;
        return false;
    }
    AddTimedLogLine("Saving \"" + path + "\"", LOG_INFORMATION);
    // Writing the header marks the design saved; a failed save or a copy must leave the mark.
    const int wasModified = GetEnvironment().Design().Modified;
    const std::string text = DesignFileText(ctx);
    const bool aborted = text.empty();
    bool conditions = false;
    // The box names the reason (the log line before it has it too): the user must know what to mend.
    auto failed = [&](bool box, const std::string& reason = {}) {
        if (box)
            ShowMessage(48, "Warning", reason.empty() ? std::string("Save failed.") : "Save failed.\n" + reason);
        AddTimedLogLine("Save failed.", LOG_INFORMATION);
        GetEnvironment().Design().Modified = wasModified;
        ctx.brindlexSave = false;
        return false;
    };
    if (aborted)
        return failed(false);
    CAtomicFile file;
    if (!file.Open(path) || !file.Write(text)) {
        AddLogLine(file.Error(), 1);
        return failed(true, file.Error());
    }
    // The lock moves with a Save As before the new file takes the target's name.
    const std::string oldPath = ctx.path;
    const bool moveLock = kind == SaveKind::Design && ctx.IsLockHeld() && !oldPath.empty() && oldPath != path;
    if (moveLock) {
        std::string message;
        if (!ctx.Lock().MoveTo(path, message)) {
            AddLogLine(message, 1);
            file.Discard();
            return failed(true, message);
        }
    }
    if (!file.Commit()) {
        const std::string reason = file.Error();
        AddLogLine(reason, 3);
        if (moveLock) {
            std::string message;
            ctx.Lock().MoveTo(oldPath, message);
        }
        return failed(true, reason);
    }
    // The cut file holds the design as read now, which the next save may replace unasked.
    if (overCut)
        ctx.readWithLossesPath.clear();
    if (kind == SaveKind::Design) {
        ctx.path = path;
        GetEnvironment().Design().Modified = 0;
        DesignViewTabs().DesignSaved(GetEnvironment().DesignID);
    } else {
        GetEnvironment().Design().Modified = wasModified;
    }
    AddTimedLogLine(conditions ? "Save successful with conditions." : "Save successful.",
                    conditions ? LOG_WARNING : LOG_INFORMATION);
    if (images) {
        images->Move(ctx.panelImageSet, path);
        ctx.panelImageSet = 0;
    }
    ctx.brindlexSave = false;
    return !conditions;
}
}  // namespace

IDesignViewTabs::~IDesignViewTabs() = default;
IPanelImages::~IPanelImages() = default;
IConstructionLineSection::~IConstructionLineSection() = default;
IAssemblyAnalysisSection::~IAssemblyAnalysisSection() = default;
ICrossProbeSection::~ICrossProbeSection() = default;
void SetCrossProbeSection(ICrossProbeSection* section) { crossProbePort = section; }
ICrossProbeSection* CrossProbeSection() { return crossProbePort; }
void SetAssemblyAnalysisSection(IAssemblyAnalysisSection* section) { assemblyAnalysisPort = section; }
IAssemblyAnalysisSection* AssemblyAnalysisSection() { return assemblyAnalysisPort; }
void SetConstructionLineSection(IConstructionLineSection* section) { constructionLinesPort = section; }
IConstructionLineSection* ConstructionLineSection() { return constructionLinesPort; }
void SetPanelImages(IPanelImages* images) { panelImagesPort = images; }
IPanelImages* PanelImages() { return panelImagesPort; }

void SetDesignViewTabs(IDesignViewTabs* tabs) { viewTabsPort.Install(tabs); }

IDesignViewTabs& DesignViewTabs() { return viewTabsPort.Get(); }

bool SaveDesignFile(CDesignFileContext& ctx, const std::string& path)
{
    return SaveDesign(ctx, path, SaveKind::Design);
}

std::optional<std::string> ChooseBrindlexExportPath(const CDesignFileContext& ctx)
{
    const std::string& design = ctx.path.empty() ? GetEnvironment().Design().DesignName : ctx.path;
    return RunFileDialog("Export Brindlex Design", std::filesystem::path(design).parent_path().string(),
                         BuildFileFilter("Brindlex Design Files", "bxd"), "", "bxd", kFileDialogSave);
}

bool SaveBrindlexCopy(CDesignFileContext& ctx, const std::string& path)
{
    ctx.brindlexSave = true;
    const bool saved = SaveDesign(ctx, path, SaveKind::ExportCopy);
    ctx.brindlexSave = false;
    return saved;
}

bool ExportBrindlexDesign(CDesignFileContext& ctx)
{
    const std::optional<std::string> path = ChooseBrindlexExportPath(ctx);
    return path && SaveBrindlexCopy(ctx, *path);
}

namespace {

std::vector<bool> NamedLayers(const CLayerTable& table, const std::vector<int>& named)
{
    std::vector<bool> is(static_cast<std::size_t>(std::max(table.GetCount(), 0)), false);
    for (const int n : named)
        if (n >= 0 && static_cast<std::size_t>(n) < is.size())
            is[static_cast<std::size_t>(n)] = true;
    return is;
}

}  // namespace

void TakeHeaderLayerIds(CLayerTable& table, const std::vector<int>& named)
{
    const std::vector<bool> is = NamedLayers(table, named);
    std::unordered_set<uint32_t> fileIds;
    for (int n = 0; n < table.GetCount(); ++n)
        if (const CLayer* layer = table.GetLayer(n); layer && is[static_cast<std::size_t>(n)] && layer->ID != 0)
            fileIds.insert(layer->ID);
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* layer = table.GetLayer(n); layer && !is[static_cast<std::size_t>(n)] && fileIds.count(layer->ID))
            layer->ID = 0;
    ClearDuplicateLayerIds(table);
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* layer = table.GetLayer(n); layer && is[static_cast<std::size_t>(n)] && layer->ID == 0)
            layer->ID = GetEnvironment().NextUniqueId(false);
}

void GiveWrittenLayersIds(CLayerTable& table, const std::vector<int>& named)
{
    std::vector<bool> is = NamedLayers(table, named);
    is.resize(static_cast<std::size_t>(std::max(table.GetCount(), 0)), false);
    std::unordered_set<uint32_t> taken;
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer)
            continue;
        if (!is[static_cast<std::size_t>(n)] && WritesLayerBlock(*layer)) {
            const uint32_t was = layer->ID;
            layer->ID = GetEnvironment().NextUniqueId(false);
            Dimensions().LayerIdChanged(&table, was, layer->ID);
        }
        if (is[static_cast<std::size_t>(n)] || WritesLayerBlock(*layer))
            taken.insert(layer->ID);
    }
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* layer = table.GetLayer(n);
            layer && !is[static_cast<std::size_t>(n)] && !WritesLayerBlock(*layer) && taken.count(layer->ID))
            layer->ID = 0;
}

bool ClearDuplicateLayerIds(CLayerTable& table)
{
    std::unordered_map<uint32_t, int> seen;  // ID -> how many layers carry it
    for (int n = 0; n < table.GetCount(); ++n)
        if (const CLayer* layer = table.GetLayer(n); layer && layer->ID != 0)
            ++seen[layer->ID];
    bool cleared = false;
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (layer && layer->ID != 0 && seen[layer->ID] > 1) {
            layer->ID = 0;
            cleared = true;
        }
    }
    return cleared;
}
