/*
 * Runs one IPC-2581 export from options to finished file. Each public run ends in WriteFile, which
 * opens the XML target and hands over to WriteDocument; that lists the steps (the main design,
 * then panel images depth first), prepares their apertures and footprints, and calls the section
 * writers in document order. The context m_cx is the shared state: per-step work acts on the step
 * selected last, so SelectStep must come before it. Preparation alters the designs themselves, and
 * CStepCleanup undoes this when WriteDocument is left, normally or by exception.
 */
#include "io/ipc2581/write/OffspringExporter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ShellUtils.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Exceptions.h"
#include "io/export/StepName.h"
#include "io/ipc2581/write/Ipc2581Sections.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/PanelBlock.h"
#include "nc/DrillData.h"
#include "netlist/external/ExternalNets.h"
#include "platform/Settings.h"
#include "pxdb/Bom.h"

namespace {

// The active design's source-format code, from the name its reader stored.
int SourceFormatCode(const CLayerTable& design)
{
    static const struct {
        const char* name;
        int code;
    } kFormats[] = {{"GenCAD", 1}, {"GenCAM", 2}, {"PADS", 3}, {"ODB++", 4}, {"ODB(X)", 5}, {"ODBX", 5},
                    {"IPC-2581", 6}};
    const std::string& name = design.GetSourceFormat();
    // Matching is by prefix and ignores case, so "pads 9" gives 3; the first row that fits wins
    // and an unlisted name gives 0. The length test comes first because std::equal would read past
    // the end of a shorter name.
    for (const auto& f : kFormats)
        if (name.size() >= std::char_traits<char>::length(f.name) &&
            std::equal(f.name, f.name + std::char_traits<char>::length(f.name), name.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                   std::tolower(static_cast<unsigned char>(b)); }))
            return f.code;
    return 0;
}

// Both values replace what the caller passed. They are read while the exporter is constructed, so
// an active design must exist by then, and a later change of design or setting is not picked up.
CIpc2581Options WithSettings(CIpc2581Options options)
{
    options.allowXformInStandardPrimitive = AppSettings().GetInt("IPC-2581", "AllowXformInStandardPrimitive", 0) != 0;
    options.sourceFormat = SourceFormatCode(*GetLayerTable());
    return options;
}

// The first step reference of the design's BOM, "" for none.
std::string BomStepName(const CLayerTable* design)
{
    pxdb::CBom* bom = design ? design->GetBom() : nullptr;
    if (!bom)
        return {};
    TIter<STRID> it = bom->GetFirstStepRef();
    return it.IsValid() ? StridText(*it) : std::string();
}

// A callback result of false ends the walk. A null design, or one without a library, gives an
// empty walk.
void ForEachFootprint(const CLayerTable* design, const std::function<bool(CFootPrint&)>& each)
{
    CFootPrintLibrary* library = design ? FindFootPrintLibrary(*design) : nullptr;
    if (!library)
        return;
    for (const auto& fp : library->footprints)
        if (fp && !each(*fp))
            return;
}

// The drill hits of each NC layer of the design that holds items, each layer read as the
// through layer with the drill layer sets that name it.
std::vector<std::unique_ptr<CDrillData>> NcLayerDrills(const CLayerTable* design)
{
    std::vector<std::unique_ptr<CDrillData>> out;
    tagNETLIST_SETTINGS settings = GetDesignEnv().Netlists[0];
    for (int n = 0; design && n < design->GetCount(); ++n) {
        const CLayer* layer = design->GetLayer(n);
        if (!layer || !layer->IsNCLayer() || layer->IsEmpty(true))
            continue;
        settings.DrillLayer = n;
        auto drills = std::make_unique<CDrillData>(design);
        drills->keepExtra = true;  // the hits themselves are wanted
        drills->Build(&settings);
        out.push_back(std::move(drills));
    }
    return out;
}

// The size of the plated drill hit at a point; 0 when there is none.
int PlatedDrillSizeAt(const std::vector<std::unique_ptr<CDrillData>>& drills, const TPt<int>& at)
{
    // The first entry with a matching hit decides, in layer order; later ones are not compared for
    // distance. The filter admits only sizes above 0, so a result of 0 means no hit.
    for (const auto& data : drills)
        for (int e = 0; e < data->GetCount(); ++e) {
            const tagDRILLDATAENTRY* entry = data->GetEntry(e);
            if (!entry || entry->points.empty())
                continue;
            const tagDRILLREC* hit =
                FindNearestDrillAt(at, entry->points.data(), static_cast<int>(entry->points.size()),
                                   [](const tagDRILLREC& r) { return !r.nonPlated && r.size > 0; });
            if (hit)
                return hit->size;
        }
    return 0;
}

// The pads of the external-net points go into the dictionaries: internal net-layer D-codes that
// no dictionary entry needs lose the mark first. A point over a plated drill hit of the design's
// NC layers names a hidden round through-hole aperture of the drill's size instead; the aperture
// list's restore takes those and the marks away again, so they are made only for a list that
// has its backup.
void PrepareNetPointHoles(CIpc2581Context& cx)
{
    CApertureList* list = cx.Apertures();
    if (!list || cx.Design() != GetLayerTable())
        return;
    for (int d = kLastUserDCode + 1; d < kDCodeCount; ++d) {
        CAperture* a = list->GetAt(d);
        // Clears bit 0 of the export bits and keeps the others, so 3 becomes 2. This runs before
        // the points are walked, so a pad that a point does use is marked afterwards.
        if (a && a->HasFlag(kExNetApertureFlag) && a->GetUseCount() > 0 && !IsStandardPrimitive(*a))
            a->SetExportBits(static_cast<uint8_t>(a->GetExportBits() & ~1u));
    }
    const CExternalNets* nets = GetExternalNets();
    if (!nets)
        return;
    std::vector<std::unique_ptr<CDrillData>> drills;
    // Without a backup the drill list stays empty, the lookups below return 0 and the points keep
    // their pads.
    if (list->HasBackup()) {
        try {
            drills = NcLayerDrills(cx.Design());
        } catch (const CCommandAbortException& e) {
            // An abort while the drills are read costs only the holes: it is logged and the export
            // goes on with the pads.
            drills.clear();
            AddLogLine(std::string("IPC-2581 Export: the external net points name their pads, not their holes: ") +
                           e.GetReason(),
                       LOG_WARNING);
        }
    }
    for (const auto& net : nets->Nets()) {
        if (!net)
            continue;
        for (const auto& point : net->points) {
            if (!point)
                continue;
            if (const int size = PlatedDrillSizeAt(drills, point->location); size > 0) {
                // A hit of size 500 asks for a round through-hole aperture of size 500. When the
                // list yields none, control falls through and the point's pad is marked instead.
                const int hole = list->FindOrAddHiddenShape(ApShapeRound, size, 0, ApTypeThruHole, -1, true, false);
                if (CAperture* a = list->GetAt(hole)) {
                    a->SetUseCount(a->GetUseCount() + 1);
                    a->SetExportState(true);
                    cx.pointHoles[point.get()] = hole;
                    continue;
                }
            }
            if (CAperture* a = list->GetAt(point->layerDCode))
                a->SetExportState(true);
        }
    }
}

// Undoes what the step preparation did to the designs, on every path out of the document: the
// pad D-codes, then the export D-codes with the aperture list's backup.
class CStepCleanup {
public:
    CStepCleanup(CIpc2581Context& cx, CApertureList* list) : m_cx(cx), m_list(list) {}
    ~CStepCleanup()
    {
        // The reset walks m_cx.steps, so that list must still be the one that was prepared.
        // pointHoles is emptied as well, because its entries name D-codes that the restore takes
        // away.
        for (std::size_t i = 0; i < m_cx.steps.size(); ++i) {
            m_cx.SelectStep(i);
            ForEachFootprint(m_cx.Design(), [](CFootPrint& fp) {
                fp.ResetExportDCodes();
                return true;
            });
        }
        if (m_list && m_list->HasBackup())
            m_list->RestoreBackup();
        m_cx.pointHoles.clear();
    }
    CStepCleanup(const CStepCleanup&) = delete;
    CStepCleanup& operator=(const CStepCleanup&) = delete;

private:
    CIpc2581Context& m_cx;
    CApertureList* m_list;
};

}  // namespace

// The reverse of ParseFormatVersion; code 0 and any unknown code give "C". The text also becomes
// part of the schema file name, so B1 leads to IPC-2581B1.xsd.
const char* RevisionText(int revision)
{
    switch (revision) {
    case IPC2581_REV_A:
        return "A";
    case IPC2581_REV_B:
        return "B";
    case IPC2581_REV_B1:
        return "B1";
    default:
        return "C";
    }
}

COffspringExporter::COffspringExporter(CIpc2581Options options) : m_cx(m_xml, WithSettings(std::move(options))) {}

// Null texts become empty ones, since a string_view must not be built from a null pointer. An
// empty version parses to code 0, which switches every section on, and an empty mode parses to
// USERDEF.
COffspringExporter::COffspringExporter(bool metric, const char* formatVersion, const char* functionMode, int level,
                                       const uint8_t* sectionFlags, const std::string& comment)
    : COffspringExporter(CIpc2581Options::Make(metric, formatVersion ? formatVersion : "",
                                               functionMode ? functionMode : "", level, sectionFlags, comment))
{}

// An export that did not finish leaves its target as it was.
COffspringExporter::~COffspringExporter() { m_xml.Discard(); }

void COffspringExporter::Run(const std::string& path, bool writeNets, bool compact)
{
    Run(path, *GetLayerTable(), writeNets, compact);
}

void COffspringExporter::Run(const std::string& path, const CLayerTable& design, bool writeNets, bool compact)
{
    // Runs before the target is opened, so a drill layer set that cannot be written stops the
    // export with the file untouched. The step name comes from GetDesignPath, not from the design
    // passed in.
    CheckDrillLayerSets(m_cx);
    WriteFile(path, GetDesignPath(), &design, writeNets, compact);
}

void COffspringExporter::RunForDesign(const std::string& path, const CLayerTable* design)
{
    // The output path doubles as the design name, so the main step is named after the file unless
    // the design's BOM has a step reference.
    WriteFile(path, path, design, false, false);
}

void COffspringExporter::WriteFile(const std::string& path, const std::string& designName, const CLayerTable* design,
                                   bool writeNets, bool compact)
{
    m_cx.writeNets = writeNets;
    // Hole and slot numbers restart with each file, so an exporter used twice numbers both files
    // from 1.
    m_cx.nextHoleNumber = 1;
    m_cx.nextSlotNumber = 1;
    m_xml.Open(path, compact);
    try {
        WriteDocument(designName, design);
    } catch (...) {
        m_xml.Discard();
        throw;
    }
    if (!m_xml.Close())
        CIpc2581Context::Fail("Could not write \"" + path + "\": " + m_xml.Error());
}

void COffspringExporter::WriteDocument(const std::string& designName, const CLayerTable* design)
{
    const CLayerTable* top = design ? design : GetLayerTable();
    m_cx.topStepName = MakeStepName(designName, true);
    BuildStepList(designName, top);

    m_xml.WriteEmptyElement("xml", {CIpc2581Context::Attr("version", "1.0"), CIpc2581Context::Attr("encoding", "UTF-8")},
                            true);
    const std::string revision = RevisionText(m_cx.options.revision);
    m_cx.Begin("IPC-2581", {CIpc2581Context::Attr("revision", revision), CIpc2581Context::Attr("xmlns", kIpc2581Namespace),
                            CIpc2581Context::Attr("xmlns:xsi", kXmlSchemaInstance),
                            CIpc2581Context::Attr("xsi:schemaLocation", std::string(kIpc2581Namespace) + " IPC-2581" +
                                                                            revision + ".xsd")});

    CApertureList* list = top->GetApertureList();
    if (list)
        list->SaveBackup();
    // Built after SaveBackup, so its destructor finds a backup to restore, and before the loop, so
    // a throw halfway through the preparation still undoes the steps already done.
    CStepCleanup cleanup(m_cx, list);
    // Every step is prepared before Content is written, since its dictionaries depend on the
    // apertures marked here.
    for (std::size_t i = 0; i < m_cx.steps.size(); ++i) {
        m_cx.SelectStep(i);
        if (CApertureList* stepList = m_cx.Apertures())
            stepList->SetMarks(0, -1);
        // A footprint whose pads cannot all be resolved ends the walk; its pads stay unresolved.
        ForEachFootprint(m_cx.Design(), [](CFootPrint& fp) {
            fp.PrepareExportDCodes();
            return true;
        });
        PrepareNetPointHoles(m_cx);
        MarkProfileLayer(m_cx);
    }

    // An abort thrown here unwinds through CStepCleanup and then through WriteFile's handler,
    // which discards the partial output.
    CheckAbort(true);
    WriteContent();
    CheckAbort(true);
    WriteLogisticHeader(m_cx);
    WriteHistoryRecord(m_cx);
    WriteBomSection(m_cx);
    WriteEcad(m_cx);
    m_cx.End();
}

void COffspringExporter::BuildStepList(const std::string& designName, const CLayerTable* design)
{
    // m_walk is cleared too, since an exception during an earlier run can leave panels on it.
    m_walk.clear();
    m_cx.steps.clear();
    std::string name = MakeStepName(designName, false);
    if (std::string bomStep = BomStepName(design); !bomStep.empty())
        name = bomStep;
    m_cx.steps.push_back({std::string(), name, design, nullptr});
    AddPanelSteps(design);
}

void COffspringExporter::AddPanelSteps(const CLayerTable* design)
{
    if (!design || !design->ContainsPanelBlocks())
        return;
    for (CBlock* block : design->GetBlocks()) {
        if (!block || block->GetKind() != BLOCK_PANEL)
            continue;
        auto* panel = static_cast<CPanelBlock*>(block);
        if (!panel->GetImageDesign()) {
            AddLogLine("IPC-2581 Export: the panel image \"" + panel->GetName() +
                           "\" has no design loaded; no step is written for it.",
                       LOG_WARNING);
            continue;
        }
        // The panel goes on the walk before the test, because IsRepeatedPanelStep expects it as
        // the innermost entry. With B placed inside A, the walk reads A, B while B is tested.
        m_walk.push_back(panel);
        if (!IsRepeatedPanelStep(m_cx, m_walk, panel)) {
            std::string name = MakeStepName(panel->GetName(), true);
            if (std::string bomStep = BomStepName(panel->GetImageDesign()); !bomStep.empty())
                name = bomStep;
            m_cx.steps.push_back({NextNamespace(m_cx), name, panel->GetImageDesign(), panel});
        }
        // Nested panels are visited even when this one added no step. The pop below must match the
        // push, or later siblings would be treated as nested in this panel.
        AddPanelSteps(panel->GetImageDesign());
        m_walk.pop_back();
    }
}

void COffspringExporter::WriteContent()
{
    CIpc2581Context& cx = m_cx;
    const bool codeC = cx.options.revision == IPC2581_REV_C;
    cx.Begin("Content", codeC ? std::vector<CAttribute>{} : std::vector<CAttribute>{CIpc2581Context::Attr("roleRef", "")});

    const int mode = cx.options.functionMode;
    std::vector<CAttribute> fm{CIpc2581Context::Attr("mode", FunctionModeName(mode))};
    // FULL and USERDEF are written with level 1 whatever was asked, and 0 becomes 1 in the other
    // modes: FULL with 3 gives 1, TEST with 3 gives 3.
    const int level = mode < IPC2581_MODE_BOM || cx.options.functionLevel == 0 ? 1 : cx.options.functionLevel;
    fm.push_back(CIpc2581Context::Attr("level", level));
    if (!cx.options.comment.empty())
        fm.push_back(CIpc2581Context::Attr("comment", cx.options.comment));
    cx.Empty("FunctionMode", fm);

    for (const CIpc2581Step& step : cx.steps)
        cx.WriteNameRef("StepRef", step.name);

    const CLayerTable* design = cx.Design();
    for (int n = 0; n < design->GetCount(); ++n) {
        CLayer* layer = design->GetLayer(n);
        if (!layer)
            continue;
        // In STACKUP mode copper layers are referenced even when IsLayerExported turns them down.
        if (IsLayerExported(cx, layer) || (mode == IPC2581_MODE_STACKUP && layer->IsCopperLayer()))
            cx.WriteNameRef("LayerRef", LayerName(cx, layer));
    }

    if (cx.options.Has(SECTION_BOM_AVL)) {
        for (const CIpc2581Step& step : cx.steps) {
            if (!step.design || !step.design->ContainsParts())
                continue;
            // A step named "main" gets the reference "BOM_main" unless its design's "Bom_name"
            // property supplies another name.
            std::string name = "BOM_" + step.name;
            if (std::string own = DesignBomName(*step.design); !own.empty())
                name = own;
            cx.WriteNameRef("BomRef", name);
        }
    }

    const char* units = cx.options.metric ? "MILLIMETER" : "INCH";
    cx.Begin("DictionaryStandard", {CIpc2581Context::Attr("units", units)});
    // One dictionary element collects the entries of all steps, so the step changes inside it; the
    // user dictionary below works the same way.
    for (std::size_t i = 0; i < cx.steps.size(); ++i) {
        cx.SelectStep(i);
        WriteStandardDictionary(cx);
    }
    cx.End();
    cx.Begin("DictionaryUser", {CIpc2581Context::Attr("units", units)});
    for (std::size_t i = 0; i < cx.steps.size(); ++i) {
        cx.SelectStep(i);
        WriteUserDictionary(cx);
    }
    cx.End();
    cx.End();
}
