/*
 * Merges or pastes another design file into the open one. PrepareMergeDesign scans the incoming
 * header for its extents and sets the centre and caption in the context; MergeDesignFile then runs
 * a CDesignMerger, which walks the file's sections in order. The header, tool tables, footprints
 * and part blocks go into a temporary layer table, while apertures, layer items, dimensions, parts
 * and the bill of materials end up in the design itself. Each stage leaves a map for later ones:
 * D-codes and step ids for the layer items, item ids for the pins of the parts. The section order
 * therefore matters, and the changes made after the header form one undo step.
 */
#include "io/native/DesignMerge.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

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
#include "assembly/parts/PartRecord.h"
#include "core/AsciiText.h"
#include "core/Session.h"
#include "io/native/BomXml.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignHeader.h"
#include "io/native/DesignReader.h"
#include "io/native/DesignRecords.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/Block.h"
#include "model/Dimensions.h"
#include "model/PartBlock.h"
#include "layers/StencilSteps.h"
#include "model/UndoRecorder.h"
#include "nc/tools/NCToolFiles.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "pxdb/Bom.h"

namespace {

// Database units per inch: 1 mm is 100,000 units and 0.001 inch is 2,540.
constexpr int kMergeDbPerInch = 2'540'000;

// What outlives a single merge: the path PrepareMergeDesign was last given, and whether the
// insertion point is the incoming design's centre or its origin.
struct tagMERGESTATE {
    std::string path;
    bool anchorCenter = false;
};

tagMERGESTATE& MergeState()
{
    static CSessionValue<tagMERGESTATE> state(SessionTier::Domain, "native.merge");
    return *state;
}

using designtext::IsEndLine;
std::string_view TrimMergeView(std::string_view t) { return designtext::Trim(t); }

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Inches to database units, rounded and kept inside the coordinate range.
int InchToDb(double inches)
{
    // 1.5 inches gives 3,810,000. The clamp works on the double, before the cast, because casting
    // a double outside the range of int is undefined. Its limit of about 1,073,741,823 units, some
    // 422 inches, leaves room to add an offset of the same size. An infinite or NaN input answers
    // 0.
    const double v = std::round(inches * kMergeDbPerInch);
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN / 2), static_cast<double>(INT_MAX / 2)));
}

// Reading the file that is merged: its lines, the progress bar of the merge, and the sections.
class CDesignMerger {
public:
    // Keeps a reference to the context, which must outlive the merger, and its own copy of the
    // path. The file is opened in Run, not here.
    CDesignMerger(CDesignFileContext& ctx, std::string path) : m_ctx(ctx), m_path(std::move(path)) {}

    // Runs the whole merge, with `insertion` in database units of the design. False when the file
    // does not open, the design has no aperture list or the header is refused; the reason is in
    // the log by then.
    bool Run(const TPt<int>& insertion);

private:
    bool ReadHeader();
    // The next section line among the names; another "$" line is handed back and ends the search.
    std::string FindNextSection(std::initializer_list<const char*> names) { return ::FindNextSection(m_reader, names); }
    // Skips lines up to the section line (without regard to case); false at the end of the file.
    bool FindRequiredSection(const char* name) { return !::FindRequiredSection(m_reader, {name}).empty(); }
    void SkipSection();
    // The incoming dimensions, on the items just merged, in the merge's frame.
    void MergeDimensions(const TPt<int>& offset);
    void MergeCustomDefinitions(const std::string& first);
    void MergeApertures();
    void ConvertCustomsRecorded(CLayerTable& design);
    void ReadStringTable();
    void MergeLayerData(const TPt<int>& offset);
    // The incoming footprint library and part blocks, read into the incoming table before its
    // layer data; after it, taken into the design.
    void ReadIncomingFootprints(const std::string& first);
    void ReadIncomingBlocks();
    void MergeParts(const TPt<int>& offset);
    // The file's bill of materials, at its end: it becomes the design's when the design has none
    // (a merge, not a paste); else the log says what was left.
    void MergeBillOfMaterials();
    void ClearRenameLinks();
    void UpdateProgress();
    bool Fail(const std::string& line);

    CDesignFileContext& m_ctx;
    std::string m_path;
    CDesignReader m_reader;
    // Built on the design's own aperture list, but with its own layers, tools, footprints and
    // blocks. It takes what must be looked at before it may reach the design, and is dropped once
    // the parts and the bill are done.
    std::unique_ptr<CLayerTable> m_incoming;
    std::unordered_map<int, int> m_stepIds;  // incoming step thickness id -> the merged record's
    // Indexed by D-code and filled with the identity before the apertures are read, so a D-code
    // without a clash maps to itself. When D20 has to become D35, entry 20 holds 35.
    std::vector<int> m_dcodes;  // incoming D-code -> D-code of the design
    // Filled by MergeLayerData and read by MergeParts. An id that is missing here belongs to an
    // item that did not come in.
    std::unordered_map<uint32_t, uint32_t> m_uids;  // incoming item id -> the merged item's
    // Set when the incoming footprint library does not read. MergeParts then only logs how many
    // parts stay out, since their footprint numbers would lead nowhere.
    bool m_partsRefused = false;
    ProgressHandle m_progress = 0;
};

void CDesignMerger::UpdateProgress()
{
    // A length of 0 would divide by zero. The percentage is held at 100 at most, so position 300
    // of 1,200 shows 25.
    if (m_reader.Length() > 0)
        SetProgressPos(m_progress,
                       static_cast<int>(std::min<std::size_t>(100, m_reader.Position() * 100 / m_reader.Length())));
}

// Logs the reason and then "<operation> failed.", and answers false so that a caller can return
// the result directly.
bool CDesignMerger::Fail(const std::string& line)
{
    AddLogLine(line, LOG_ERROR);
    AddLogLine(m_ctx.operation + " failed.", LOG_WARNING);
    return false;
}

// The links live on the design's own definitions, not in the merger. One left from an earlier
// merge would send a custom name of this file to the wrong graphic, so they are cleared before the
// merge, after the last section that looks names up, and on leaving Run.
void CDesignMerger::ClearRenameLinks()
{
    if (CApertureList* list = m_ctx.Apertures())
        for (CCustomAp* def : list->Definitions())
            if (def)
                def->renamedTo.clear();
}

bool CDesignMerger::Run(const TPt<int>& insertion)
{
    // The checks up to the aperture list come before the progress bar and the context are touched,
    // so a failure here has nothing to put back.
    if (!m_reader.Open(m_path))
        return Fail("Can't open " + m_path + "\n");
    CApertureList* list = m_ctx.Apertures();
    if (!list)
        return Fail("Can't read design file header.\n");

    const std::string caption = std::string(m_ctx.paste ? "Pasting " : "Merging ") + FileNameOf(m_path);
    m_progress = BeginProgress(caption.c_str());
    CLayerTable& design = m_ctx.Table();
    // Remembered because the context can already be reading another file when a merge starts.
    CDesignReader* previousReader = &m_ctx.GetReader();
    m_ctx.SetCurrentReader(&m_reader);
    // What the merge sets in the context goes back on every way out.
    struct tagRESTORE {
        CDesignMerger& merger;
        CDesignReader* reader;
        ~tagRESTORE()
        {
            // The main reader is put back as null, any other one by its pointer.
            merger.m_ctx.SetCurrentReader(reader == &merger.m_ctx.MainReader() ? nullptr : reader);
            merger.m_ctx.versionSource = nullptr;
            merger.m_ctx.strings.clear();
            merger.m_ctx.hasStringTable = false;
            merger.m_incoming.reset();
            merger.ClearRenameLinks();
            EndProgress(merger.m_progress);
        }
    } restore{*this, previousReader};

    // From here on `restore` undoes the settings in the context, whichever return is taken.
    ClearRenameLinks();
    design.ResetToolMaps();
    m_incoming = std::make_unique<CLayerTable>(list);
    m_incoming->Reset(0);
    m_incoming->InitAllLayers(true);
    m_ctx.versionSource = m_incoming.get();
    m_ctx.strings.clear();
    m_ctx.hasStringTable = false;

    // The header is read before the undo frame opens, so a refused file leaves no undo step
    // behind.
    if (!ReadHeader()) {
        m_reader.Close();
        return Fail("Can't read design file header.\n");
    }
    UpdateProgress();

    {
        // Everything one merge changes is one undo step, named after the operation.
        struct tagFRAME {
            // A guard object, so that the frame begun is also ended when the block is left early.
            // The caption is the operation, "Paste Design" or "Merge Design" unless the caller set
            // another.
            std::string caption;
            tagFRAME(std::string c) : caption(std::move(c)) { UndoRecorder().BeginUndoFrame(); }
            ~tagFRAME() { UndoRecorder().EndUndoFrame(caption.c_str()); }
        } frame(m_ctx.operation);
        // Both D-code maps start as the identity: the one in the aperture list, and m_dcodes,
        // which covers every code below kDCodeCount. MergeApertures then changes only the entries
        // that clash.
        ResetDCodeMap(m_ctx);
        m_dcodes.resize(kDCodeCount);
        for (int d = 0; d < kDCodeCount; ++d)
            m_dcodes[static_cast<std::size_t>(d)] = d;
        design.MergeMillTabs(*m_incoming);

        // FindNextSection hands a different "$" line back, so a section that is absent costs
        // nothing and the next search still sees the line. This holds only while the searches
        // follow the order of the sections in the file.
        const std::string tools = FindNextSection({"$DrillToolData", "$NCToolTables"});
        if (SameNoCase(tools, "$NCToolTables"))
            m_incoming->ReadNCToolTables(m_reader.LineFunction(), m_reader.PushBackFunction());
        else if (!tools.empty())
            ReadLegacyMergeDrillTools(*m_incoming, m_reader.LineFunction());
        UpdateProgress();
        // The incoming step thicknesses join the design's.
        if (!FindNextSection({"$StencilStepData"}).empty()) {
            std::vector<CST_Data>& steps = design.stepThicknesses;
            // The count before appending marks where the new records begin: with 3 held and 2
            // incoming, undo records are written for indexes 3 and 4 only.
            const std::size_t held = steps.size();
            std::vector<CST_Data> incoming;
            ReadStencilStepSection(m_reader, incoming);
            // An incoming id the design holds already takes a fresh one; its polygons follow.
            for (const auto& [from, to] : AppendStepThicknesses(steps, std::move(incoming)))
                m_stepIds.emplace(from, to);
            for (std::size_t i = held; i < steps.size(); ++i)
                UndoRecorder().AddStepThicknessUndoRecord(static_cast<int>(i), steps[i]);
        }
        // Exported steps are not merged. The section is still read through, so that the search for
        // the mill tools starts behind it.
        if (!FindNextSection({"$StepExport"}).empty())
            SkipSection();
        if (!FindNextSection({"$MillToolData"}).empty())
            ReadLegacyMergeMillTools(*m_incoming, m_reader.LineFunction());
        UpdateProgress();

        // Unlike the sections above, this one is searched for by skipping whatever lies before it.
        // The apertures, layers, parts and bill are nested under it: without custom definitions
        // and apertures read first, the D-codes of the layer items could not be mapped.
        if (FindRequiredSection("$CustomApertureData")) {
            MergeCustomDefinitions("$CustomApertureData");
            UpdateProgress();
            if (FindRequiredSection("$ApertureData")) {
                AddLogLine("Merging \"ApertureData\" section.\n", LOG_INFORMATION);
                MergeApertures();
                UpdateProgress();
                if (!FindNextSection({"$StringTable"}).empty())
                    ReadStringTable();
                // Only the aperture lines look up a renamed custom definition, so the links can go
                // before the layer data starts.
                ClearRenameLinks();
                // Without centring, the incoming origin lands on the insertion point. With it the
                // centre does: insertion (1,000,000, 2,000,000) and centre (5,080,000, 3,810,000)
                // give the offset (-4,080,000, -1,810,000).
                TPt<int> offset = insertion;
                if (MergeAnchorCenter())
                    offset = TPt<int>(insertion.x - m_ctx.mergeCenterX, insertion.y - m_ctx.mergeCenterY);
                std::string line;
                std::string next = ::FindRequiredSection(m_reader, {"$FootPrintLibrary", "$Blocks", "$LayerData"}, &line);
                // The footprint library and the blocks may come in either order, more than once or
                // not at all. Both are read before the layer data and held in the incoming table
                // until MergeParts.
                while (next == "$FootPrintLibrary" || next == "$Blocks") {
                    if (next == "$FootPrintLibrary")
                        ReadIncomingFootprints(line);
                    else
                        ReadIncomingBlocks();
                    UpdateProgress();
                    next = ::FindRequiredSection(m_reader, {"$FootPrintLibrary", "$Blocks", "$LayerData"}, &line);
                }
                if (next == "$LayerData") {
                    // readItems carries the items of this layer data over to MergeDimensions,
                    // which attaches the dimensions to them. Entries from an earlier read would be
                    // mistaken for items of this file.
                    m_ctx.readItems.clear();
                    MergeLayerData(offset);
                    MergeDimensions(offset);
                }
                // Has to follow the layer data, which fills the map of item ids. Before it, every
                // linked pin would count as having lost its pad.
                MergeParts(offset);
                MergeBillOfMaterials();
            }
        }
        // The "$NetList" sections after the layer data would only be read into the temporary
        // table and dropped; of the rest of the file only the bill is read.

        m_incoming.reset();
        // Runs inside the undo frame, so the converted apertures go back together with the rest of
        // the merge.
        ConvertCustomsRecorded(design);
        design.CorrectCustomApertureOrigins(false);
        // A layer taken over starts from the extents the file's header claims; its items are what
        // count, as when the file is opened.
        design.RecalcAllExtents();
        if (CLayer* work = design.GetWorkLayer())
            work->RecalcExtents();
        design.PurgeMillTabs();
        if (GetEnvironment().GenAutoDrills)
            design.RegenerateAutoDrills();
    }
    m_reader.Close();
    AddLogLine(m_ctx.operation + " Successful.", LOG_INFORMATION);
    LayerBarChanged();
    return true;
}

// Custom apertures that an intrinsic one stands for become that one; each D-code changed so is
// recorded, so that undoing the merge gives the design its apertures back.
void CDesignMerger::ConvertCustomsRecorded(CLayerTable& design)
{
    CApertureList* list = design.GetApertureList();
    // Copies are taken before the conversion because it changes the list in place; afterwards the
    // old shapes could not be recorded. Only custom shapes among the user D-codes are copied.
    std::vector<std::pair<int, std::unique_ptr<CAperture>>> customs;
    if (list)
        for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
            if (list->IsDefined(d) && list->GetAt(d)->GetShapeType() == ApShapeCustom)
                customs.emplace_back(d, std::unique_ptr<CAperture>(list->GetAt(d)->Clone()));
    // The conversion is called even when there is no list; only the recording depends on one.
    if (!design.ConvertCustomsToIntrinsics() || !list)
        return;
    // A custom aperture that the conversion left alone compares equal to its copy and gets no undo
    // record.
    for (const auto& [d, before] : customs)
        if (const CAperture* now = list->IsDefined(d) ? list->GetAt(d) : nullptr; now && !now->IsEqual(*before))
            UndoRecorder().AddApertureChangeUndoRecord(d, *before, *now);
}

bool CDesignMerger::ReadHeader()
{
    // A block load's header read, with the incoming table as the target; a refused key (a design
    // before version 16) stops the merge. The layers it names are the incoming table's.
    m_ctx.headerLayers.clear();
    const bool read = ReadBlockHeader(m_ctx, m_reader, *m_incoming, true, nullptr);
    m_ctx.headerLayers.clear();
    return read;
}

// CaptureDesignSection reads to the end of the section, and the text it returns is dropped.
void CDesignMerger::SkipSection() { CaptureDesignSection(m_reader, "", false); }

void CDesignMerger::MergeDimensions(const TPt<int>& offset)
{
    IDimensions& dimensions = Dimensions();
    // When dimensions are not read or there are none, the list of merged items is still emptied,
    // so that it does not reach a later read.
    if (!dimensions.ReadsDimensions() || !FindRequiredSection("$Dimensions")) {
        m_ctx.readItems.clear();
        return;
    }
    tagDIMMERGE merge;
    // The same offset and D-code map as for the layer items, so that a dimension stays on the
    // items it measures.
    merge.offset = offset;
    merge.dcodes = &m_dcodes;
    // Hands a dimension record its further lines. The section's end line is pushed back instead of
    // being consumed: the loop below has to see it, or it would read on into the next section.
    std::function<bool(std::string&)> next = [this](std::string& l) {
        if (!m_reader.ReadLine(l))
            return false;
        if (IsEndLine(TrimMergeView(l))) {
            m_reader.PushBackLine(l);
            return false;
        }
        return true;
    };
    std::string line;
    while (m_reader.ReadLine(line)) {
        const std::string_view t = TrimMergeView(line);
        if (IsEndLine(t))
            break;
        if (t.empty() || t.front() == '#')
            continue;
        dimensions.ReadDimensionRecord(&m_ctx.Table(), std::string(t), next, m_ctx.readItems,
                                       m_ctx.GetFileVersionMajor(), &merge);
    }
    // Reported only after the whole section, when all the records have had their chance to find
    // their items.
    dimensions.ReportOrphanedDimensions(&m_ctx.Table());
    m_ctx.readItems.clear();
}

// Each incoming definition is added under its name, dropped when the design holds an equal one of
// that name, or (a different graphic) added as "<name>-M<n>" unless "<name>-M1" is equal already;
// for the rest of this merge the name then refers to that definition.
void CDesignMerger::MergeCustomDefinitions(const std::string& first)
{
    CApertureList& list = *m_ctx.Apertures();
    // The section is captured as text and parsed into a list of its own first, so that each
    // definition can be compared with the design's before anything is added.
    CApTextFile file(CaptureDesignSection(m_reader, first, false));
    CApertureList incoming(false);
    ReadCustomApertures(file, incoming);
    for (const CCustomAp* def : incoming.Definitions()) {
        if (!def || !def->graphic || def->name.empty())
            continue;
        const int heldIndex = list.FindCustomAp(def->name);
        CCustomAp* held = heldIndex >= 0 ? list.GetCustomApAt(heldIndex) : nullptr;
        // An equal graphic under the same name needs no link: the name already leads to the right
        // definition.
        if (held && held->graphic && *held->graphic == *def->graphic)
            continue;
        std::string name = def->name;
        if (held) {
            const std::string first = def->name + "-M1";
            const int m1 = list.FindCustomAp(first);
            const CCustomAp* one = m1 >= 0 ? list.GetCustomApAt(m1) : nullptr;
            if (one && one->graphic && *one->graphic == *def->graphic) {
                // The link is set on the design's definition, because that is what the incoming
                // name finds. A second merge of the same file therefore uses "-M1" again instead
                // of adding "-M2".
                held->renamedTo = first;
                continue;
            }
            // Takes the first free number: when "PAD" and "PAD-M1" are held with other graphics,
            // the incoming "PAD" becomes "PAD-M2". Only "-M1" is compared for equality, the higher
            // numbers just for being free.
            for (int n = 1;; ++n) {
                name = def->name + "-M" + std::to_string(n);
                if (list.FindCustomAp(name) < 0)
                    break;
            }
        }
        const int added = list.AddCustomAp(name, *def->graphic);
        if (CCustomAp* copy = added >= 0 ? list.GetCustomApAt(added) : nullptr) {
            copy->drawMode = def->drawMode;
            copy->flags = def->flags;
            if (copy->graphic) {
                copy->graphic->width = def->graphic->width;
                copy->graphic->height = def->graphic->height;
            }
            if (held)
                held->renamedTo = copy->name;
            // Recorded after the mode, flags, size and link are set, so that the record is made
            // from the finished definition.
            UndoRecorder().AddCustomUndoRecord(added, *copy);
        }
        list.SetModified(true);
    }
}

void CDesignMerger::MergeApertures()
{
    CApertureList& list = *m_ctx.Apertures();
    std::string line;
    while (m_reader.ReadLine(line)) {
        const std::string_view t = TrimMergeView(line);
        if (IsEndLine(t))
            return;
        // A custom shape is found by its name as this merge renamed it.
        int d = 0;
        bool undefined = false;
        std::unique_ptr<CAperture> ap = ParseApertureLine(list, t, m_reader.LineNumber(), true, true, d, undefined);
        if (!ap)
            continue;
        // A D-code that items use without a definition counts as taken too. Defining it with the
        // incoming shape would change how the design's own items look.
        const bool taken = list.IsDefined(d) || list.GetUseCount(d) > 0;
        if (!taken) {
            // SetAperture takes the object over only when it succeeds, hence the release after it.
            // On failure the unique_ptr still owns the aperture and frees it.
            if (list.SetAperture(d, ap.get())) {
                ap.release();
                UndoRecorder().AddApertureUndoRecord(d, *list.GetAt(d));
            }
            continue;
        }
        const CAperture* held = list.GetAt(d);
        // An incoming D-code used but never defined keeps the design's aperture.
        if (undefined || (held && held->IsEqual(*ap)))
            continue;
        // A clash is settled by an aperture of the design that fits, and otherwise by a free
        // D-code. If D20 is a different shape in the design and the result is D35, incoming items
        // on D20 are merged as D35.
        int target = list.FindOrAddAperture(*ap, false);
        if (target < 0) {
            target = list.GetFreeDCode();
            if (target < 0 || !list.SetAperture(target, ap.get())) {
                // The map entry stays the identity in this case, and the remaining aperture lines
                // are still read.
                AddLogLine("D" + std::to_string(d) + " could not be remapped: no free D-code.", LOG_ERROR);
                continue;
            }
            ap.release();
            UndoRecorder().AddApertureUndoRecord(target, *list.GetAt(target));
        }
        // Both maps are kept in step: m_dcodes goes to the layer items and dimensions of this
        // merge, the list's own map covers the user D-codes only.
        m_dcodes[static_cast<std::size_t>(d)] = target;
        if (d >= kFirstUserDCode && d <= kLastUserDCode)
            list.MapDCode(d) = target;
        AddLogLine("Remapping: D" + std::to_string(d) + " to dcode D" + std::to_string(target) + ".\n",
                   LOG_INFORMATION);
    }
}

void CDesignMerger::ReadStringTable() { ReadStringTableSection(m_ctx, m_reader.LineFunction()); }

void CDesignMerger::MergeLayerData(const TPt<int>& offset)
{
    tagLAYERMERGE merge;
    merge.incoming = m_incoming.get();
    merge.offset = offset;
    merge.dcodes = &m_dcodes;
    merge.stepIds = m_stepIds;
    // Asked for the layers that the layer data names; -1 refuses one. The lambdas hold `this`, and
    // the merge record does not outlive this call.
    merge.mapLayer = [this](int index) { return MapMergeLayer(m_ctx, index, *m_incoming); };
    // Inside the layer data the bar moves every (file length / 200) lines.
    merge.progress = [this] { UpdateProgress(); };
    // At least 1, since a short file would otherwise give a step of 0. A length of 50,000 gives
    // 250.
    merge.progressStep = std::max<std::size_t>(1, m_reader.Length() / 200);
    // When an item cannot be added, the lines up to a further "$LayerData" are passed over.
    while (!MergeLayerItems(m_ctx, merge)) {
        UpdateProgress();
        if (!FindRequiredSection("$LayerData"))
            break;
    }
    // Moved out of the local record, which ends here, for MergeParts to relink the pins.
    m_uids = std::move(merge.uids);
    UpdateProgress();
}

// A library that does not read brings no footprints, and the parts that name them are not merged.
void CDesignMerger::ReadIncomingFootprints(const std::string& first)
{
    // Taken before the section is captured, because the section is parsed from its own text and
    // its line numbers start there. Adding the two turns a line inside the section into a line of
    // the file.
    const int at = m_reader.LineNumber();
    const std::string text = CaptureFootPrintLibrarySection(m_reader, first);
    CApTextFile body(text);
    std::string skipped;
    // Drops the section's opening line; the parser expects the lines after it.
    body.ReadLine(skipped);
    CFootPrintLibrary& library = GetFootPrintLibrary(*m_incoming);
    const tagFPREADRESULT read = ReadFootPrintLibrarySection(library, body, text.size());
    if (read.ok)
        return;
    AddLogLine("The footprint library at line " + std::to_string(at) + " of " + FileNameOf(m_path) +
                   " does not read (line " + std::to_string(at + read.line) + ": " + read.why +
                   "); no footprints or parts are merged.",
               LOG_WARNING);
    // Footprints read before the error are discarded as well, so that no half library is left for
    // the parts to match.
    library.Clear();
    m_partsRefused = true;
}

void CDesignMerger::ReadIncomingBlocks() { m_incoming->ReadBlocks(m_reader.LineFunction()); }

// The design's device of the same name for each incoming device; false when one has none.
bool MatchDevices(const CFootPrint& incoming, const CFootPrint& held, std::map<uint32_t, uint32_t>& devices)
{
    // Collected apart and handed over only when every device has found its partner. A footprint
    // that fails halfway must not leave numbers in the caller's map, as it then comes in as a copy
    // with other device numbers.
    std::map<uint32_t, uint32_t> found;
    for (const auto& device : incoming.devices) {
        if (!device || device->deleted)
            continue;
        const CDevice* same = nullptr;
        for (const auto& d : held.devices)
            if (d && !d->deleted && d->name == device->name)
                same = d.get();
        if (!same)
            return false;
        found[static_cast<uint32_t>(device->number)] = static_cast<uint32_t>(same->number);
    }
    devices.insert(found.begin(), found.end());
    return true;
}

// Leads from the incoming library to the design's. MergeParts rewrites each part's footprint and
// device numbers through the two maps; the counts are for the log.
struct tagFOOTPRINTMERGE {
    std::map<uint32_t, uint32_t> footprints;  // incoming number -> the design's
    std::map<uint32_t, uint32_t> devices;
    int added = 0;
    int shared = 0;
};

// Of the footprints the numbers name, one of the same name, pins and device names is the design's
// already; any other comes in as a copy with new footprint and device numbers, renamed when its
// name is taken.
tagFOOTPRINTMERGE MergeFootprintLibrary(const CFootPrintLibrary& from, CFootPrintLibrary& into,
                                        const std::set<uint32_t>& used)
{
    tagFOOTPRINTMERGE merge;
    for (const auto& fp : from.footprints) {
        if (!fp || fp->deleted || !used.count(static_cast<uint32_t>(fp->number)))
            continue;
        CFootPrint* held = into.FindFootPrintByName(fp->name);
        // A footprint already brought in by this same merge carries the merged flag and is not
        // taken for the design's own, so a second incoming one of the same name becomes a
        // separate, renamed copy.
        if (held && !held->merged && held->PinsEqualShifted(*fp) && MatchDevices(*fp, *held, merge.devices)) {
            merge.footprints[static_cast<uint32_t>(fp->number)] = static_cast<uint32_t>(held->number);
            ++merge.shared;
            continue;
        }
        std::unique_ptr<CFootPrint> copy = CFootPrint::CopyAsNew(*fp);
        if (held)
            copy->name = into.UniqueFootPrintName(fp->name);
        merge.footprints[static_cast<uint32_t>(fp->number)] = static_cast<uint32_t>(copy->number);
        // Pairs the old and new devices by position, which relies on CopyAsNew keeping their
        // order. The bounds check both lists, and empty slots are skipped.
        for (size_t i = 0; i < fp->devices.size() && i < copy->devices.size(); ++i)
            if (fp->devices[i] && copy->devices[i])
                merge.devices[static_cast<uint32_t>(fp->devices[i]->number)] =
                    static_cast<uint32_t>(copy->devices[i]->number);
        // The number was read above, before the move leaves `copy` empty. The flag lasts until
        // ClearMergedFlags below.
        copy->merged = 1;
        into.AddFootPrint(std::move(copy));
        ++merge.added;
    }
    into.ClearMergedFlags();
    if (merge.added)
        ForgetPartLookups(into);
    return merge;
}

// Answers 0xFFFFFFFF for a number without a counterpart, rather than letting an incoming number
// through that may belong to some other footprint of the design.
uint32_t MappedNumber(const std::map<uint32_t, uint32_t>& map, uint32_t number)
{
    const auto it = map.find(number);
    return it == map.end() ? 0xFFFFFFFFu : it->second;
}

// Each incoming part comes in through its own text (what is written reads back the same) with
// the design's footprint and device numbers, its pins naming the merged pads, moved by the
// offset; an Id the design holds already is renumbered, and the pads' marks follow. A part none
// of whose pads came stays out (the clipboard holds every part of the design it was copied from,
// and a paste brings only the parts of its pads); so does a part without pads in a paste. Only
// the footprints the merged parts use join the library.
void CDesignMerger::MergeParts(const TPt<int>& offset)
{
    if (!m_incoming)
        return;
    // Panel image blocks are only counted for the log; the loop changes nothing.
    int panels = 0;
    for (const CBlock* block : m_incoming->GetBlocks())
        panels += block->GetKind() == BLOCK_PANEL ? 1 : 0;
    if (panels)
        AddLogLine(std::to_string(panels) + " panel image block(s) of " + FileNameOf(m_path) + " are not merged.",
                   LOG_WARNING);
    const std::vector<CPartBlock*> incoming = m_incoming->GetPartBlocks();
    if (incoming.empty())
        return;
    if (m_partsRefused) {
        AddLogLine(std::to_string(incoming.size()) + " part(s) of " + FileNameOf(m_path) + " are not merged.",
                   LOG_WARNING);
        return;
    }
    // The first pass changes only the incoming parts and decides which of them come in. The design
    // is touched after that, when the footprints in use are known.
    std::vector<CPartBlock*> parts;
    std::set<uint32_t> used;
    int lostPads = 0, padless = 0;
    for (CPartBlock* part : incoming) {
        bool linked = false, kept = false;
        int lost = 0;
        for (tagPARTPIN& pin : part->MutablePins())
            for (int slot = 0; slot < kPartPinSlots; ++slot) {
                uint32_t& uid = pin.uid[static_cast<size_t>(slot)];
                if (!uid)
                    continue;
                linked = true;
                const auto it = m_uids.find(uid);
                lost += it == m_uids.end() ? 1 : 0;
                kept = kept || it != m_uids.end();
                // The pin now names the merged item, or 0 when its pad stayed behind. The stored
                // index belonged to the incoming table, so it is reset to -1 in both cases.
                uid = it == m_uids.end() ? 0 : it->second;
                pin.index[static_cast<size_t>(slot)] = -1;
            }
        // A part with links needs at least one pad that came along. A part with four linked pads
        // of which three were merged comes in, with one link cleared and counted; with none merged
        // it is left out. A part without links is refused in a paste only.
        if (linked ? !kept : m_ctx.paste) {
            ++padless;
            continue;
        }
        lostPads += lost;
        parts.push_back(part);
        used.insert(part->FootPrintId);
    }
    CLayerTable& design = m_ctx.Table();
    tagFOOTPRINTMERGE library;
    // A file without a library leaves both maps empty, and the parts then get the number that
    // stands for no footprint.
    if (const CFootPrintLibrary* from = FindFootPrintLibrary(*m_incoming); from && !parts.empty())
        library = MergeFootprintLibrary(*from, GetFootPrintLibrary(design), used);
    // The count of blocks before the merge, so that RenumberMergedParts can tell the design's own
    // parts from those that follow.
    const size_t first = design.GetBlocks().size();
    std::vector<CPartBlock*> merged;
    int unread = 0;
    for (CPartBlock* part : parts) {
        part->FootPrintId = MappedNumber(library.footprints, part->FootPrintId);
        part->DeviceId = MappedNumber(library.devices, part->DeviceId);
        part->Location = part->Location + offset;
        std::string text;
        part->Write(text);
        CApTextFile lines(std::move(text));
        std::string head;
        // Write begins with the block's opening line, which Read does not take, so it is read off
        // first.
        lines.ReadLine(head);
        auto copy = std::make_unique<CPartBlock>(&design);
        // A part that does not read back is freed with its unique_ptr before the design has heard
        // of it.
        if (!copy->Read([&lines](std::string& l) { return lines.ReadLine(l); })) {
            ++unread;
            continue;
        }
        // Ownership passes to the design here: the block is registered first, then placed by an
        // instance that refers to it.
        CPartBlock* kept = copy.release();
        design.RegisterBlock(kept);
        CDbInstance instance(kept);
        design.AddInstanceItem(kept, instance);
        merged.push_back(kept);
    }
    const int renumbered = RenumberMergedParts(design, first);
    // A part whose pins name no pad (a file without pad links) finds its pads by place.
    for (CPartBlock* part : merged) {
        bool linked = false;
        for (const tagPARTPIN& pin : part->GetPins())
            for (uint32_t uid : pin.uid)
                linked = linked || uid != 0;
        // Only for parts without a single link. Searching by place for a part that has some could
        // override links that were just carried over.
        if (!linked && !part->GetPins().empty())
            PartCatalog().LinkAllPads(*part);
    }
    if (!merged.empty())
        AddLogLine("Merged " + std::to_string(merged.size()) + " part(s), " + std::to_string(renumbered) +
                       " with a new Id; footprints: " + std::to_string(library.added) + " added, " +
                       std::to_string(library.shared) + " already in the design.",
                   LOG_INFORMATION);
    if (padless)
        AddLogLine(std::to_string(padless) + " part(s) of " + FileNameOf(m_path) +
                       " are left out: none of their pads came with them.",
                   LOG_INFORMATION);
    if (lostPads)
        AddLogLine(std::to_string(lostPads) + " pin pad link(s) of merged parts name pads that were not merged and are cleared.",
                   LOG_WARNING);
    if (unread)
        AddLogLine(std::to_string(unread) + " part(s) of " + FileNameOf(m_path) + " could not be merged.", LOG_ERROR);
}

namespace {

std::string BomName(const pxdb::CBom& bom)
{
    // An id of 0 or a null text gives an empty name, which the log lines can quote as it is.
    const STRID id = bom.GetName();
    const char* name = id ? StringPtr(id) : nullptr;
    return name ? name : "";
}

// Empty entries are passed over, so the count in the log is of items that exist.
int BomItemCount(pxdb::CBom& bom)
{
    int n = 0;
    for (auto i = bom.GetFirstBomItem(); i; ++i)
        n += *i ? 1 : 0;
    return n;
}

// A merged bill: undone, the design is without it again.
class CMergedBomUndo final : public IUndoAction {
public:
    void Undo() override
    {
        if (CLayerTable* table = GetLayerTable())
            m_held = table->TakeBom();
    }
    void Redo() override
    {
        if (CLayerTable* table = GetLayerTable(); table && m_held)
            table->SetBom(std::move(m_held));
    }

private:
    std::unique_ptr<pxdb::CBom> m_held;
};

}  // namespace

void CDesignMerger::MergeBillOfMaterials()
{
    std::string line;
    if (::FindRequiredSection(m_reader, {"$EmbeddedXML"}, &line).empty())
        return;
    // The section is captured whole before it is parsed, so the reader stands behind it whatever
    // the text holds.
    const std::string section = CaptureDesignSection(m_reader, line, false);
    BomXmlRead read = ReadBomXmlText(BomXmlFromSection(section));
    const std::string file = FileNameOf(m_path);
    // Not the end of the attempt: a first bill that was built before the error is still considered
    // below.
    if (!read.ok)
        AddLogLine("The bill of materials of " + file + " could not be read to its end (" + read.error + ").",
                   LOG_WARNING);
    if (read.boms.empty() || !read.boms.front()) {
        AddLogLine("The bill of materials section of " + file + " holds no bill; nothing of it is merged.", LOG_WARNING);
        return;
    }
    pxdb::CBom& bom = *read.boms.front();
    // The description is composed up front because each of the outcomes below logs it.
    const std::string what =
        "The bill of materials \"" + BomName(bom) + "\" of " + file + " (" + std::to_string(BomItemCount(bom)) + " items)";
    if (read.boms.size() > 1)
        AddLogLine(std::to_string(read.boms.size() - 1) + " further bill(s) of materials of " + file +
                       " are not merged: a design holds one.",
                   LOG_WARNING);
    CLayerTable& design = m_ctx.Table();
    if (m_ctx.paste) {
        AddLogLine(what + " is not pasted.", LOG_INFORMATION);
        return;
    }
    if (pxdb::CBom* held = design.GetBom()) {
        AddLogLine(what + " is not merged: the design keeps its own bill \"" + BomName(*held) + "\".", LOG_WARNING);
        return;
    }
    // Done only when the design has no bill. The undo record carries no data at this point; it
    // takes the bill back from the design when it is undone.
    design.SetBom(std::move(read.boms.front()));
    UndoRecorder().AddActionUndoRecord(UNDO_ACTION_MERGED_BOM, std::make_unique<CMergedBomUndo>());
    AddLogLine(what + " is the design's bill now.", LOG_INFORMATION);
}

// Any answer other than Yes, such as closing the box, counts as a refusal.
bool AskContinue(const std::string& text)
{
    return ShowMessage(MsgYesNo | MsgIconWarning, "Warning", text) == IdYes;
}

}  // namespace

bool MergeAnchorCenter() { return MergeState().anchorCenter; }
void SetMergeAnchorCenter(bool center) { MergeState().anchorCenter = center; }
const char* GetMergeAnchorText() { return MergeAnchorCenter() ? "Anchor At Origin" : "Anchor At Center"; }
const std::string& MergeDesignPath() { return MergeState().path; }

// The step before MergeDesignFile: sets the operation, path, anchor and centre, and answers the
// extents for placing the design. It reads through a reader of its own and stops at the end of the
// header, so nothing of the design changes. False only when the file does not open; a header
// without extents still succeeds with empty ones.
bool PrepareMergeDesign(CDesignFileContext& ctx, const std::string& path, bool paste, TRct<int>& extents)
{
    ctx.paste = paste;
    ctx.operation = paste ? "Paste Design" : "Merge Design";
    MergeState().path = path;
    AddLogLine(std::string(paste ? "Pasting" : "Merging") + " Design \"" + path + "\".", LOG_INFORMATION);
    CDesignReader reader;
    if (!reader.Open(path)) {
        AddLogLine("Can't open \"" + path + "\".", LOG_ERROR);
        AddLogLine(ctx.operation + " failed.", LOG_WARNING);
        return false;
    }
    extents = TRct<int>::Empty();
    bool any = false;
    std::string line;
    while (reader.ReadLine(line)) {
        const std::string_view t = TrimMergeView(line);
        if (SameNoCase(t, "$EndHeader"))
            break;
        const std::size_t at = t.find("Extents");
        if (at == std::string_view::npos)
            continue;
        // Skips the seven letters of the word. Four numbers must follow, separated by commas with
        // blanks allowed around them; a line that breaks this form is passed over without
        // affecting the others.
        std::string_view rest = t.substr(at + 7);
        double v[4] = {};
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            rest = TrimMergeView(rest);
            if (i > 0) {
                ok = !rest.empty() && rest.front() == ',';
                rest.remove_prefix(ok ? 1 : 0);
                rest = TrimMergeView(rest);
            }
            const std::string number(rest.substr(0, rest.find_first_of(", \t")));
            char* end = nullptr;
            v[i] = std::strtod(number.c_str(), &end);
            ok = ok && !number.empty() && end != number.c_str();
            rest.remove_prefix(std::min(rest.size(), number.size()));
        }
        if (!ok)
            continue;
        // "0, 0, 4, 3" becomes the corners (0, 0) and (10,160,000, 7,620,000), with the centre at
        // (5,080,000, 3,810,000).
        const TRct<int> r(InchToDb(v[0]), InchToDb(v[1]), InchToDb(v[2]), InchToDb(v[3]));
        // The first rectangle is taken as it is and the later ones widen it. Starting from the
        // empty rectangle instead would mix its corner values into the result.
        if (!any)
            extents = r;
        else
            extents = TRct<int>(std::min(extents.x1, r.x1), std::min(extents.y1, r.y1), std::max(extents.x2, r.x2),
                                std::max(extents.y2, r.y2));
        any = true;
    }
    reader.Close();
    // The stored setting wins over the session's anchor, which serves as the default when there is
    // no such entry.
    SetMergeAnchorCenter(AppSettings().GetInt("General", kMergeAnchorEntry, MergeAnchorCenter() ? 1 : 0) != 0);
    // A header without extents gives no centre: the incoming origin stands in for it.
    ctx.mergeCenterX = any ? extents.x1 + static_cast<int>(std::lround((static_cast<double>(extents.x2) - extents.x1) * 0.5)) : 0;
    ctx.mergeCenterY = any ? extents.y1 + static_cast<int>(std::lround((static_cast<double>(extents.y2) - extents.y1) * 0.5)) : 0;
    if (!any)
        extents = TRct<int>::Empty();
    return true;
}

bool MergeDesignFile(CDesignFileContext& ctx, const std::string& path, const TPt<int>& insertion)
{
    // A caller that did not go through PrepareMergeDesign has no operation yet, and the log lines
    // and the undo step are named after it.
    if (ctx.operation.empty())
        ctx.operation = ctx.paste ? "Paste Design" : "Merge Design";
    CDesignMerger merger(ctx, path);
    return merger.Run(insertion);
}

// Decides whether incoming data for a layer may join the design's layer of the same index. It
// answers that index, or -1 for a layer to leave out. The index counts from 0, the number in the
// messages from 1: index 4 is "Layer 5". A design with fewer layers is grown first.
int MapMergeLayer(CDesignFileContext& ctx, int index, CLayerTable& incoming)
{
    CLayerTable& design = ctx.Table();
    if (index < 0 || index >= kMaxLayerCount)
        return -1;
    const int number = index + 1;
    if (number > design.GetCount())
        design.Grow(number);
    CLayer* layer = index < design.GetCount() ? design.GetLayer(index) : nullptr;
    if (!layer)
        return -1;
    const CLayer* in = index < incoming.GetCount() ? incoming.GetLayer(index) : nullptr;
    const int inType = in ? in->Type : LT_UNDEFINED;
    const std::string where = "Layer " + std::to_string(number);

    // A layer counts as free only when it has no items, no use in blocks, no type and no name. It
    // then takes the incoming layer's properties. On any other layer the design's own properties
    // stay, and the types decide.
    if (layer->IsEmpty(true) && !design.IsLayerUsedByBlocks(index) && layer->Type == LT_UNDEFINED &&
        layer->LyrName.empty()) {
        if (in) {
            if (!in->File.empty())
                layer->File = in->File;
            if (!in->LyrName.empty())
                layer->LyrName = in->LyrName;
            layer->SetType(in->Type, false);
            layer->Type = in->Type;
            layer->Polarity = in->Polarity;
            layer->Key = in->Key;
            layer->extents = in->extents;
        }
        layer->modified = 1;
    } else if (layer->Type == LT_DRAWING || inType == LT_DRAWING) {
        // Tested before the types are compared, so that two drawing layers are refused as well.
        // The comparison in turn comes before the NC test, which lets NC data join an NC layer
        // while NC with anything else is refused.
        AddLogLine(where + " - Merging \"Drawing\" layers not implemented.\n", LOG_INFORMATION);
        return -1;
    } else if (layer->Type == inType) {
    } else if (layer->Type == LT_NC || inType == LT_NC) {
        AddLogLine(where + " - Incompatible layer types.\n", LOG_WARNING);
        return -1;
    } else if (IsCopperType(layer->Type) != IsCopperType(inType)) {
        // Mixing conductive and other layers is left to the user, and a No leaves out this layer
        // alone. The composite question below is reached only when both sides agree on being
        // conductive or not.
        if (!AskContinue(where + " - Conductive/Non Conductive merge.\nContinue?")) {
            AddLogLine(where + " - Incompatible layer types.\n", LOG_WARNING);
            return -1;
        }
    } else if ((layer->Type == LT_COMPOSITE) != (inType == LT_COMPOSITE)) {
        if (!AskContinue(where + " - Composite/Non Composite merge.\nContinue?")) {
            AddLogLine(where + " - Incompatible layer types.\n", LOG_WARNING);
            return -1;
        }
    }
    layer->SetVisible(1, false);
    AddLogLine("Merging layer " + std::to_string(number) + "...\n", LOG_INFORMATION);
    return index;
}

void ResetDCodeMap(CDesignFileContext& ctx)
{
    CApertureList* list = ctx.Apertures();
    if (!list)
        return;
    // Back to the identity, so that the remappings of an earlier merge do not carry over to the
    // next file.
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
        list->MapDCode(d) = d;
}

// Puts the clipboard's text into a temporary file, so that a paste can go through the same path as
// a merge. Answers the path, or nothing when the text is no design or the file cannot be written.
std::optional<std::string> WriteClipboardDesign(std::string text)
{
    // Carriage returns go first; after that the text has to begin with "$Header" at its very first
    // character. An empty or shorter text simply compares unequal.
    std::erase(text, '\r');
    if (text.compare(0, 7, "$Header") != 0)
        return std::nullopt;
    const std::string path = SessionTempPath(kClipboardDesignFile);
    if (path.empty()) {
        AddLogLine("Can't open temporary file for the clipboard's design.", LOG_ERROR);
        return std::nullopt;
    }
    ::unlink(path.c_str());
    const int fd = CreateExclusive(path);
    if (fd < 0) {
        AddLogLine("Can't open temporary file \"" + path + "\".", LOG_ERROR);
        return std::nullopt;
    }
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        // A write may take fewer bytes than asked for, so the loop goes on from what is done. A
        // result of 0 or less ends it as a failure.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    // The close stands first in the condition so that it runs even after a failed write. Its own
    // result counts too, since some errors show up only there.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
        AddLogLine("Can't write temporary file \"" + path + "\".", LOG_ERROR);
        return std::nullopt;
    }
    return path;
}
