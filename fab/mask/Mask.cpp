/*
 * Runs one side of a mask job: it gathers the pads of an electrical layer and the openings of its
 * mask layer, pairs them, measures their spacing and collects errors. Generation creates or clears
 * the mask layer, adds openings and then checks them; optimization checks an existing layer, if
 * asked after converting drawn openings to pads. Both pad lists pair a sorted index with side
 * tables addressed by record number, so the tables have to be rebuilt after each sort or
 * compaction. MatchExact, MatchNearest and MatchRowOpening find the pairs that PartnerOf and
 * ResolveOpening serve to the checks. ReportErrors finally hands the error list over.
 */
#include "fab/mask/Mask.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "fab/DrawnMask.h"
#include "fab/ItemGap.h"
#include "fab/ItemPolys.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

constexpr int kMaskReach = 635000;  // 0.25 inch: the index's reach for draws
// Pads and drill hits at one place: x and y each differ by less than this (0.1 mm).
constexpr int kPasteDrillTolerance = 10000;

// Collection marks in the index's layer field, which its compaction reads.
constexpr int32_t kKeep = 1;
// Marks are written into CPadRec::layer before CompactPads runs. Records of draws use that same
// field for a coordinate, as PointToDrawBoxDistance shows, so the marks apply to pad records
// alone.
constexpr int32_t kDrop = 0;

bool IsNonPlatedHit(const CDbItem* item)
{
    // The type test comes before the cast, since only a drill item may be read as CDbNC. Null
    // gives false.
    return item && item->GetType() == ITEM_DRILL && static_cast<const CDbNC*>(item)->GetPlating() == 2;
}

// Drill hits of one NC layer of the design (all, or the non-plated only).
int AddLayerDrills(CLayerTable& design, int layerNumber, bool nonPlatedOnly, std::vector<CDbItem*>& out)
{
    // Hits are appended and the vector is never cleared, so calls for several layers add up. A
    // number that is no valid NC layer adds nothing and returns 0.
    if (!design.IsValidLayer(layerNumber, false))
        return 0;
    CLayer* layer = design.GetLayer(layerNumber);
    if (!layer || layer->Type != LT_NC)
        return 0;
    int added = 0;
    layer->ResetBrowser(false);
    for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext()) {
        if (item->GetType() != ITEM_DRILL || (nonPlatedOnly && !IsNonPlatedHit(item)))
            continue;
        out.push_back(item);
        ++added;
    }
    return added;
}

// The drill layers of the drill sets that hold the layer.
std::vector<int> DrillSetLayersOf(CLayerTable& design, const CLayer* electrical)
{
    std::vector<int> result;
    const CLayerSetList* sets = design.GetLayerSets();
    if (!sets || !electrical)
        return result;
    for (int i = 0; i < sets->GetCount(); ++i) {
        // The list holds other kinds of layer sets too; the cast gives null for those and they are
        // passed over.
        const auto* set = dynamic_cast<const CDrillLayerSet*>(sets->GetAt(i));
        if (!set)
            continue;
        const auto& members = set->Members();
        if (std::find(members.begin(), members.end(), electrical->GetNumber()) != members.end())
            result.push_back(set->drillLayer);
    }
    return result;
}

double SquaredDistance(const CPadRec& a, const CPadRec& b)
{
    // Converting before the subtraction keeps large coordinates from overflowing, and the squares
    // need it as well: 50000 squared is already more than a 32-bit int holds.
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

// Edge to edge through the items' polygons; 0 when they touch or overlap.
int MaskItemGap(const CDbItem* a, const CDbItem* b)
{
    CItemGap gap;
    gap.first = a;
    gap.second = b;
    return std::max(gap.Measure(), 0);
}

namespace {

std::unique_ptr<CAnalysisErrorList> NewList() { return std::make_unique<CAnalysisErrorList>(); }

}  // namespace

// ---------------------------------------------------------------------------------------

void CMaskPadList::ResetSideTables()
{
    // Both tables are addressed by record number. Call this after the last sort, compaction or
    // removal; earlier entries would point at the wrong pads.
    const size_t n = static_cast<size_t>(Count());
    match.assign(n, MASK_UNMATCHED);
    rows.assign(n, nullptr);
}

CMask::CMask(const CMaskBase& settings, CLayerTable* design)
    : fixErrors(settings.FixErrors),
      detectFinePitch(settings.DetectFinePitch),
      finePitchEdgeToEdge(settings.FinePitchEdgeToEdge),
      ignoreSmallPads(settings.IgnoreSmallPads),
      ignoreSelectGroup(settings.IgnoreSelectGroup),
      finePitchSpacing(settings.FinePitchSpacing),
      ignoreSize(settings.IgnoreSize),
      maxErrors(settings.MaximumErrors),
      rowFinder(settings.FinePitchSpacing, settings.FinePitchEdgeToEdge),
      m_design(design)
{
}

// Holds a list only when errors were gathered but not reported, because ReportErrors clears the
// pointer as it passes the list on.
CMask::~CMask() { delete errorList; }

void CMask::Reset()
{
    // The pad list holds pointers to the row finder's rows, and so does reportedRows, so they are
    // emptied together with the rows. Call this after ReportErrors: the error list pointer is
    // dropped without deleting the list.
    electricalLayer = nullptr;
    maskLayer = nullptr;
    // The report owns the list by now.
    errorList = nullptr;
    electricalPads = CMaskPadList();
    maskPads = CMaskPadList();
    rowFinder.DeleteRows();
    reportedRows.clear();
}

void CMask::EndRun()
{
    // Releases what one side needed, on normal and failing paths alike. The error list stays, so
    // errors of several sides can gather in one list until ReportErrors.
    electricalPads = CMaskPadList();
    maskPads = CMaskPadList();
    electricalLayer = nullptr;
    maskLayer = nullptr;
    SetBusy(false, false);
    ClearPrompt();
}

void CMask::RunGenerateSide(CLayer& electrical, const CMaskRunTexts& texts)
{
    int maskType = 0;
    if (!GetMaskLayerType(electrical, maskType))
        return;
    SetPrompt(texts.generateCaption, texts.generatePreparing);
    bool cleared = false;
    // Null means that the user declined or that no free layer was found; the run ends before the
    // busy state is set. When cleared comes back true, an undo frame is already open and this
    // method has to close it on each path that follows.
    maskLayer = FindOrCreateMaskLayer(maskType, cleared);
    if (!maskLayer) {
        ClearPrompt();
        return;
    }
    SetBusy(true, false);
    electricalLayer = &electrical;
    try {
        CollectRunPads();
    } catch (...) {
        // The clearing of the old layer stays one undo step.
        if (cleared)
            UndoRecorder().EndUndoFrame(texts.undoCaption);
        EndRun();
        throw;
    }
    SetPromptText(texts.generating);
    // A clearing of the old layer opened the frame already: one undo removes both.
    if (!cleared)
        UndoRecorder().BeginUndoFrame();
    try {
        // If this fails, the frame is still closed before the exception goes on, so openings added
        // so far can be undone and later edits do not fall into the same frame.
        AddGeneratedOpenings();
    } catch (...) {
        UndoRecorder().EndUndoFrame(texts.undoCaption);
        EndRun();
        throw;
    }
    // The generation's frame ends before the checks begin, so an abort during them leaves a
    // complete undo step behind.
    UndoRecorder().EndUndoFrame(texts.undoCaption);
    CLayer* mask = maskLayer;
    try {
        if (texts.beforeChecks)
            SetPromptText(texts.beforeChecks);
        // The openings are collected only now, because the index has to include those just
        // generated.
        CollectMaskPads();
        RunMaskChecks();
    } catch (...) {
        EndRun();
        throw;
    }
    // Must come before EndRun, which empties the pad lists and clears both layer pointers.
    AfterGeneratedChecks(electrical, *mask);
    EndRun();
}

void CMask::RunOptimizeSide(CLayer& electrical, const CMaskRunTexts& texts)
{
    int maskType = 0;
    if (!GetMaskLayerType(electrical, maskType))
        return;
    // Optimization works on an existing mask layer and creates none; without one it returns before
    // changing any state.
    const int maskNumber = Design().FindLayerNumberByType(maskType);
    maskLayer = maskNumber >= 0 ? Design().GetLayer(maskNumber) : nullptr;
    if (!maskLayer)
        return;
    electricalLayer = &electrical;
    SetPrompt(texts.optimizeCaption, texts.optimizePreparing);
    SetBusy(true, false);
    try {
        // Converting comes before collecting: CollectMaskPads leaves draws out, so openings that
        // are still drawn would not be found.
        if (convertDrawnMask) {
            if (texts.converting)
                SetPromptText(texts.converting);
            tagDRAWNMASKJOB job = MakeDrawnMaskJob(Design(), maskNumber, false);
            job.copper = &electrical;
            ConvertDrawnMaskPads(Design(), job);
            CheckAbort();
        }
        CollectRunPads();
        CollectMaskPads();
        RunMaskChecks();
    } catch (...) {
        EndRun();
        throw;
    }
    EndRun();
}

// A null design stands for the global layer table, so the methods here ask this function instead
// of reading m_design.
CLayerTable& CMask::Design() const { return m_design ? *m_design : *GetLayerTable(); }

// The larger side of the item: an aperture of 600 by 250 gives 600, a drill hit its tool size.
// Null, other item kinds and a missing aperture give 0, which counts as small in the pad filters.
int CMask::ItemSize(const CDbItem* item)
{
    if (!item)
        return 0;
    if (item->IsNC())
        return static_cast<const CDbNC*>(item)->GetToolSize();
    if (!item->IsGerber())
        return 0;
    const CAperture* ap = static_cast<const CDbGerber*>(item)->GetItemAperture();
    return ap ? std::max(ap->GetWidth(), ap->GetHeight()) : 0;
}

bool CMask::IsLiveItem(const CDbItem* item)
{
    // The slot must point back at this very item; a slot that has been given to another item does
    // not count.
    const CItemSlot* slot = item ? item->GetStoreSlot() : nullptr;
    return slot && slot->item == item && slot->HasLiveItem();
}

// --- collection

int CMask::CollectNonPlatedDrills(std::vector<CDbItem*>& out)
{
    CLayerTable& design = Design();
    // Takes the hits from the first netlist's drill layer and from the drill sets that hold the
    // electrical layer. The count returned is the number of records that CollectElectricalPads
    // makes room for.
    int added = AddLayerDrills(design, GetEnvironment().Design().Netlists[0].DrillLayer, true, out);
    for (int layer : DrillSetLayersOf(design, electricalLayer))
        added += AddLayerDrills(design, layer, true, out);
    return added;
}

bool CMask::CollectDrills(std::vector<CDbItem*>& out, int drillLayerNumber)
{
    CLayerTable& design = Design();
    // Only the given number decides between true and false; the drill sets add hits but cannot
    // make the call succeed. A layer that is reached both ways appends its hits twice, which does
    // no harm in CollectPastePads, where a second hit sets the same mark again.
    if (!design.IsValidLayer(drillLayerNumber, false) || !design.GetLayer(drillLayerNumber) ||
        design.GetLayer(drillLayerNumber)->Type != LT_NC)
        return false;
    AddLayerDrills(design, drillLayerNumber, false, out);
    for (int layer : DrillSetLayersOf(design, electricalLayer))
        AddLayerDrills(design, layer, false, out);
    return true;
}

uint32_t CMask::IndexOptions(bool sorted) const
{
    uint32_t options = SLI_NO_DRAWS | SLI_SKIP_CLEAR;
    if (ignoreSelectGroup)
        options |= SLI_SKIP_GROUP;
    // The electrical list passes false: drill hits are still to be appended, so one sort after
    // that is enough. The paste list passes true because it searches the records by x before they
    // are compacted.
    if (!sorted)
        options |= SLI_NO_PAD_SORT;
    return options;
}

void CMask::FindRowsOfElectricalLayer(std::unordered_map<const CDbItem*, CFPRow*>& rowOf)
{
    rowFinder.spacing = finePitchSpacing;
    rowFinder.edgeToEdge = finePitchEdgeToEdge ? 1 : 0;
    // Deleting the old rows makes their addresses stale, so reportedRows must be emptied with
    // them; a new row at a reused address would otherwise count as reported. The pointers put into
    // rowOf are good until the rows are deleted again.
    rowFinder.DeleteRows();
    reportedRows.clear();
    rowFinder.FindRows(*electricalLayer);
    for (const auto& row : rowFinder.rows)
        for (CDbFlash* pad : row->pads)
            rowOf.emplace(pad, row.get());
}

void CMask::FinishElectricalList(const std::unordered_map<const CDbItem*, CFPRow*>& rowOf)
{
    // Runs last, when record numbers are final. Each flash that belongs to a row gets the row's
    // pointer; the other records keep null.
    electricalPads.ResetSideTables();
    if (rowOf.empty())
        return;
    for (int i = 0; i < electricalPads.Count(); ++i) {
        const CPadRec& r = electricalPads.At(i);
        if (r.item && r.item->GetType() == ITEM_FLASH)
            if (auto it = rowOf.find(r.item); it != rowOf.end())
                electricalPads.rows[static_cast<size_t>(i)] = it->second;
    }
}

void CMask::CollectElectricalPads()
{
    electricalPads = CMaskPadList();
    if (!electricalLayer)
        return;
    electricalPads.index =
        std::make_unique<CSortedLayerItems>(electricalLayer, IndexOptions(false), kMaskReach);
    CSortedLayerItems& index = *electricalPads.index;
    // CompactPads reads this field, so each record needs a mark before the filters below change
    // some of them.
    for (int i = 0; i < index.padCount; ++i)
        index.pads[static_cast<size_t>(i)].layer = kKeep;

    std::unordered_map<const CDbItem*, CFPRow*> rowOf;
    if (detectFinePitch) {
        PushPrompt("detecting fine pitch pads...");
        FindRowsOfElectricalLayer(rowOf);
        // The centre pads must be set before the loop below, which compares each record with its
        // row's centre pad.
        for (const auto& row : rowFinder.rows)
            row->SetCentrePad();
        PopPrompt();
    }
    for (int i = 0; i < index.padCount; ++i) {
        CPadRec& r = index.pads[static_cast<size_t>(i)];
        const auto it = r.item && r.item->GetType() == ITEM_FLASH ? rowOf.find(r.item) : rowOf.end();
        // Pads of a row are exempt from the small-pad filter, as it sits in the else branch: a row
        // of narrow pads still keeps its centre record.
        if (it != rowOf.end()) {
            // One record stands for the whole row.
            if (r.item != it->second->centrePad)
                r.layer = kDrop;
        } else if (ignoreSmallPads && ItemSize(r.item) <= ignoreSize) {
            r.layer = kDrop;
        }
    }
    std::vector<CDbItem*> drills;
    const int n = CollectNonPlatedDrills(drills);
    // The compaction is told how many hits follow and returns the position where AppendPads puts
    // them. Hits come in after the filters, so small non-plated holes are never dropped for their
    // size.
    const int start = index.CompactPads(n);
    if (n > 0)
        index.AppendPads(drills, start);
    // The appended hits break the order by x and y that the binary searches of the matching rely
    // on.
    index.SortPads();
    index.RemoveRedundantPads();
    FinishElectricalList(rowOf);
}

void CMask::CollectPastePads(int drillLayerNumber)
{
    electricalPads = CMaskPadList();
    if (!electricalLayer)
        return;
    electricalPads.index = std::make_unique<CSortedLayerItems>(electricalLayer, IndexOptions(true), kMaskReach);
    CSortedLayerItems& index = *electricalPads.index;
    for (int i = 0; i < index.padCount; ++i)
        index.pads[static_cast<size_t>(i)].layer = kKeep;
    std::vector<CDbItem*> drills;
    // A valid drill layer decides alone, even without hits: its pads are the through-hole ones.
    if (CollectDrills(drills, drillLayerNumber)) {
        // Pads at a hit: x and y each nearer than the drill location tolerance.
        const int64_t tolerance = kPasteDrillTolerance;
        for (CDbItem* hit : drills) {
            const TPt<int> at = hit->GetLocation();
            // The list is sorted by x: the pads at the hit lie in one run.
            auto first = std::lower_bound(index.pads.begin(), index.pads.begin() + index.padCount,
                                          static_cast<int64_t>(at.x) - tolerance + 1,
                                          [](const CPadRec& r, int64_t x) { return r.x < x; });
            for (auto p = first; p != index.pads.begin() + index.padCount && p->x < at.x + tolerance; ++p)
                if (std::abs(static_cast<int64_t>(p->y) - at.y) < tolerance)
                    p->layer = kDrop;
        }
    } else {
        // A flash's usage is its D-code's: each D-code is looked up once.
        CApertureList* apertures = electricalLayer->GetApertureList();
        std::unordered_map<int32_t, bool> smtCode;
        for (int i = 0; i < index.padCount; ++i) {
            CPadRec& r = index.pads[static_cast<size_t>(i)];
            bool smt = false;
            // Flashes share one answer per D-code through the map; other Gerber items are asked
            // for their own aperture. Without an aperture, or with one of another type, the pad is
            // dropped.
            if (r.kind == PADREC_FLASH && r.item && apertures) {
                auto known = smtCode.find(r.code);
                if (known == smtCode.end()) {
                    const CAperture* ap = apertures->GetAperture(r.code);
                    known = smtCode.emplace(r.code, ap && ap->GetType() == ApTypeSMT).first;
                }
                smt = known->second;
            } else if (r.item && r.item->IsGerber()) {
                const CAperture* ap = static_cast<const CDbGerber*>(r.item)->GetItemAperture();
                smt = ap && ap->GetType() == ApTypeSMT;
            }
            if (!smt)
                r.layer = kDrop;
        }
    }
    // Rows are found here too, but each pad of a row keeps its own record, unlike in
    // CollectElectricalPads. The small-pad filter below makes no exception for rows.
    std::unordered_map<const CDbItem*, CFPRow*> rowOf;
    if (detectFinePitch)
        FindRowsOfElectricalLayer(rowOf);
    if (ignoreSmallPads)
        for (int i = 0; i < index.padCount; ++i) {
            CPadRec& r = index.pads[static_cast<size_t>(i)];
            if (r.layer != kDrop && ItemSize(r.item) <= ignoreSize)
                r.layer = kDrop;
        }
    index.CompactPads(0);
    index.SortPads();
    index.RemoveRedundantPads();
    FinishElectricalList(rowOf);
}

void CMask::CollectMaskPads()
{
    maskPads = CMaskPadList();
    if (!maskLayer)
        return;
    // SLI_SKIP_CLEAR is not set here, in contrast to IndexOptions, so the filter on the mask side
    // differs from that on the electrical side.
    uint32_t options = SLI_NO_DRAWS;
    if (ignoreSelectGroup)
        options |= SLI_SKIP_GROUP;
    maskPads.index = std::make_unique<CSortedLayerItems>(maskLayer, options, kMaskReach);
    maskPads.index->SortPads();
    maskPads.ResetSideTables();
}

// --- destination layer

CLayer* CMask::FindOrCreateMaskLayer(int maskType, bool& cleared)
{
    cleared = false;
    CLayerTable& design = Design();
    if (CLayer* layer = design.FindLayerByType(maskType)) {
        // An empty layer of the right type is used without asking and without an undo frame, so
        // cleared stays false.
        if (layer->IsEmpty(true))
            return layer;
        char text[256];
        std::snprintf(text, sizeof text,
                      "The %s %s mask layer already exists and is not empty.\nAll data will be deleted before "
                      "generating the mask layer!\n\nContinue?",
                      SideWord(maskType), KindWord(maskType));
        if (ShowMessage(MsgYesNo | MsgIconWarning, "Confirm", text) != IdYes)
            return nullptr;
        // The frame is left open on purpose: RunGenerateSide sees cleared and closes it after the
        // openings are added, or on failure.
        UndoRecorder().BeginUndoFrame();
        cleared = true;
        // The items are listed first and deleted afterwards, so the deletions cannot disturb the
        // browser's walk through the layer.
        std::vector<CDbItem*> items;
        layer->ResetBrowser(true);
        for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext())
            items.push_back(item);
        for (CDbItem* item : items)
            layer->DeleteItem(item, true, false, true);
        return layer;
    }
    // Takes the first empty layer of undefined type. For type 7 it is named "GenTopSolderMask"
    // with the file "GenTopSolderMask.gbr". When no such layer is left, the result is null.
    for (int i = 0; i < design.GetCount(); ++i) {
        CLayer* layer = design.GetLayer(i);
        if (!layer || layer->Type != LT_UNDEFINED || !layer->IsEmpty(true))
            continue;
        layer->SetType(maskType, false);
        layer->SetVisible(1, false);
        const std::string name = std::string("Gen") + SideWord(maskType) + KindWord(maskType) + "Mask";
        layer->SetLyrName(name.c_str());
        layer->SetFile((name + ".gbr").c_str());
        ColorBarChanged(true);
        return layer;
    }
    return nullptr;
}

// --- error list and report

CAnalysisErrorList* CMask::GetErrorList(const char* kindWord)
{
    // Created at the first error, so a run without errors leaves the pointer null and ReportErrors
    // has nothing to do. The name, with its side, kind and time, is fixed by that first call.
    if (errorList)
        return errorList;
    auto list = NewList();
    std::string name;
    if (maskLayer)
        name = std::string(SideWord(maskLayer->Type)) + " " + kindWord + " Mask: " + MaskTimeText();
    else
        name = std::string(kindWord) + " Mask: " + MaskTimeText();
    list->name = StringId(name.c_str());
    list->startTime = std::time(nullptr);
    errorList = list.release();
    return errorList;
}

bool CMask::MaxErrorsExceeded(int errorCount, const char* caption) const
{
    // Reaching the maximum is still allowed: with 100, a count of 100 passes and 101 shows the
    // warning.
    if (errorCount <= maxErrors)
        return false;
    char text[128];
    std::snprintf(text, sizeof text, "The maximum error count of %d has been exceeded!", maxErrors);
    ShowMessage(MsgOk | MsgIconWarning, caption ? caption : "", text);
    return true;
}

void CMask::AddError(CMaskError* error, int& errorCount, const char* kindWord)
{
    GetErrorList(kindWord)->Append(error);
    ++errorCount;
}

void CMask::CheckMissingElectricalPads(int& errorCount, const char* kindWord)
{
    SetPromptText("checking electrical pads...");
    for (int i = 0; i < maskPads.Count(); ++i) {
        CheckAbort();
        // Relies on finished matching with tried marks released: an opening still marked
        // MASK_TRIED would pass as matched and not be reported.
        if (maskPads.match[static_cast<size_t>(i)] != MASK_UNMATCHED)
            continue;
        auto* error = new CMaskMissingElecPadError(maskPads.At(i).item);
        AddError(error, errorCount, kindWord);
        if (fixErrors)
            error->Fix();
        // Stops with the count one past the maximum, which is what MaxErrorsExceeded needs to see.
        if (errorCount > maxErrors)
            return;
    }
}

void CMask::ForEachPairedOpening(const char* prompt, int& errorCount, const std::function<void(int, int)>& visit)
{
    SetPromptText(prompt);
    for (int i = 0; i < maskPads.Count(); ++i) {
        CheckAbort();
        const int e = PartnerOf(i);
        if (e < 0)
            continue;
        const int before = errorCount;
        visit(i, e);
        // Stops only when this visit added an error. A count that was already over the maximum on
        // entry does not end the walk until a further error comes.
        if (errorCount != before && errorCount > maxErrors)
            return;
    }
}

void CMask::ClearRowFlags()
{
    if (detectFinePitch)
        reportedRows.clear();
}

// Rows are known by address, so the answer holds only while the row finder keeps the same rows.
// The checks can use it to report a row once instead of once per opening.
bool CMask::IsRowReported(const CFPRow* row) const { return reportedRows.count(row) != 0; }

void CMask::SetRowReported(const CFPRow* row) { reportedRows.insert(row); }

bool CMask::ReportErrors()
{
    if (!errorList)
        return false;
    // Takes ownership and clears the member before anything else, so neither the destructor nor a
    // second call can touch the list again. An empty list is deleted here and not passed on.
    std::unique_ptr<CAnalysisErrorList> list(errorList);
    errorList = nullptr;
    if (list->IsEmpty())
        return false;
    list->stopTime = std::time(nullptr);
    bool fixed = false;
    // The return value tells whether at least one error has fix state 2; it does not tell whether
    // errors exist.
    for (const CAnalysisError* e : list->Errors())
        fixed = fixed || e->GetFixState() == 2;
    // The count is read before release, after which the local pointer is null. During a macro no
    // box is shown, but the list is still handed over.
    const int count = list->GetCount();
    AddAnalysisErrorList(AnalysisResults(), list.release());
    if (!GetDesignEnv().MacroRunning) {
        char text[128];
        std::snprintf(text, sizeof text, "%d error(s) found.\n\nUse Navigator to View errors.", count);
        ShowMessage(MsgOk | MsgIconInformation, "Note", text);
    }
    return fixed;
}

// --- association

void CMask::ClearMatches(CMaskPadList& list) { std::fill(list.match.begin(), list.match.end(), MASK_UNMATCHED); }

int CMask::FindExactPartner(int maskRecord) const
{
    const int n = electricalPads.Count();
    if (n == 0 || maskRecord < 0 || maskRecord >= maskPads.Count())
        return -1;
    const CPadRec& key = maskPads.At(maskRecord);
    const std::vector<CPadRec>& pads = electricalPads.index->pads;
    // Sorted by x, then y: the records at the key's point form one run.
    auto first = std::lower_bound(pads.begin(), pads.begin() + n, key, [](const CPadRec& r, const CPadRec& k) {
        return r.x < k.x || (r.x == k.x && r.y < k.y);
    });
    for (auto p = first; p != pads.begin() + n && p->x == key.x && p->y == key.y; ++p) {
        const int i = static_cast<int>(p - pads.begin());
        if (electricalPads.match[static_cast<size_t>(i)] == MASK_UNMATCHED)
            return i;
    }
    return -1;
}

bool CMask::MatchExact()
{
    bool all = true;
    for (int i = 0; i < maskPads.Count(); ++i) {
        if (maskPads.match[static_cast<size_t>(i)] != MASK_UNMATCHED)
            continue;
        const int e = FindExactPartner(i);
        if (e < 0) {
            all = false;
            continue;
        }
        // Both tables are set together: each side holds the record number of the other. A failed
        // opening stays unmatched and the loop goes on, so false means only that some were left
        // over.
        maskPads.match[static_cast<size_t>(i)] = e;
        electricalPads.match[static_cast<size_t>(e)] = i;
    }
    return all;
}

// A negative start counts as 0, and -1 means that none is free from start onwards.
int CMask::NextUnmatched(const CMaskPadList& list, int start)
{
    for (int i = std::max(start, 0); i < list.Count(); ++i)
        if (list.match[static_cast<size_t>(i)] == MASK_UNMATCHED)
            return i;
    return -1;
}

int CMask::NearestUnmatched(const CMaskPadList& list, const CPadRec& record, double& distance)
{
    int best = -1;
    double bestSquare = 0;
    // Looks at each record and so needs no order; on equal distances the lower number wins because
    // the test is strict. With nothing free the distance is 0, so callers must test the returned
    // number first.
    for (int i = 0; i < list.Count(); ++i) {
        if (list.match[static_cast<size_t>(i)] != MASK_UNMATCHED)
            continue;
        const double d = SquaredDistance(list.At(i), record);
        if (best < 0 || d < bestSquare) {
            best = i;
            bestSquare = d;
        }
    }
    distance = best < 0 ? 0.0 : std::sqrt(bestSquare);
    return best;
}

int CMask::NearestUnmatchedSorted(const CMaskPadList& list, const CPadRec& record, double& distance)
{
    const int n = list.Count();
    const std::vector<CPadRec>& pads = list.index->pads;
    // hi is the first record at or right of the record's x and lo the last one left of it. The
    // search needs the index sorted by x.
    int hi = static_cast<int>(std::lower_bound(pads.begin(), pads.begin() + n, record.x,
                                               [](const CPadRec& r, int x) { return r.x < x; }) -
                              pads.begin());
    int lo = hi - 1;
    int best = -1;
    double bestSquare = 0;
    const auto consider = [&](int i) {
        if (list.match[static_cast<size_t>(i)] != MASK_UNMATCHED)
            return;
        const double d = SquaredDistance(pads[static_cast<size_t>(i)], record);
        // The walk does not visit records in number order, so the tie is settled explicitly; the
        // result is the same as that of NearestUnmatched.
        if (best < 0 || d < bestSquare || (d == bestSquare && i < best)) {
            best = i;
            bestSquare = d;
        }
    };
    // Outwards from the record's x until a whole side lies farther away than the best.
    while (lo >= 0 || hi < n) {
        if (hi < n) {
            const double dx = static_cast<double>(pads[static_cast<size_t>(hi)].x) - record.x;
            // A record farther away in x alone cannot be nearer, nor can those beyond it. With a
            // best distance of 50, a dx of 60 ends this side, as 3600 > 2500. An equal dx is still
            // examined for the tie rule.
            if (best >= 0 && dx * dx > bestSquare)
                hi = n;
            else
                consider(hi++);
        }
        if (lo >= 0) {
            const double dx = static_cast<double>(record.x) - pads[static_cast<size_t>(lo)].x;
            if (best >= 0 && dx * dx > bestSquare)
                lo = -1;
            else
                consider(lo--);
        }
    }
    distance = best < 0 ? 0.0 : std::sqrt(bestSquare);
    return best;
}

bool CMask::MatchNearest()
{
    if (NextUnmatched(maskPads, 0) < 0)
        return true;
    if (!electricalPads.index)
        return false;
    // Each unmatched opening's nearest unmatched pad, in a heap ordered by distance, then opening:
    // the closest pair of the whole list goes first, on equal distances the earlier opening. An
    // entry whose pad was taken meanwhile is measured again (never nearer than before).
    struct Candidate {
        double distance;
        int mask;
        int electrical;
    };
    const auto later = [](const Candidate& x, const Candidate& y) {
        return x.distance > y.distance || (x.distance == y.distance && x.mask > y.mask);
    };
    std::priority_queue<Candidate, std::vector<Candidate>, decltype(later)> heap(later);
    int unmatchedMasks = 0;
    int unmatchedPads = 0;
    for (int32_t m : electricalPads.match)
        unmatchedPads += m == MASK_UNMATCHED ? 1 : 0;
    for (int i = 0; i < maskPads.Count(); ++i) {
        if (maskPads.match[static_cast<size_t>(i)] != MASK_UNMATCHED)
            continue;
        ++unmatchedMasks;
        double d = 0;
        const int e = NearestUnmatchedSorted(electricalPads, maskPads.At(i), d);
        if (e >= 0)
            heap.push({d, i, e});
    }
    bool result = true;
    bool tried = false;
    while (unmatchedMasks > 0) {
        // Openings are left but pads have run out, so full matching is impossible.
        if (unmatchedPads == 0 || heap.empty()) {
            result = false;
            break;
        }
        const Candidate c = heap.top();
        heap.pop();
        if (maskPads.match[static_cast<size_t>(c.mask)] != MASK_UNMATCHED)
            continue;
        if (electricalPads.match[static_cast<size_t>(c.electrical)] != MASK_UNMATCHED) {
            double d = 0;
            const int e = NearestUnmatchedSorted(electricalPads, maskPads.At(c.mask), d);
            if (e >= 0)
                heap.push({d, c.mask, e});
            continue;
        }
        // The opening is settled either way, paired or given up, which is what brings the loop to
        // its end.
        --unmatchedMasks;
        // The reach is the sum of both full sizes: an opening of 600 and a pad of 500 pair at a
        // distance of 1099 but not at 1100.
        const double reach = static_cast<double>(ItemSize(maskPads.At(c.mask).item)) +
            ItemSize(electricalPads.At(c.electrical).item);
        if (c.distance < reach) {
            maskPads.match[static_cast<size_t>(c.mask)] = c.electrical;
            electricalPads.match[static_cast<size_t>(c.electrical)] = c.mask;
            --unmatchedPads;
        } else {
            // The mark keeps a rejected opening out of this pass. No farther pad is tried for it,
            // and its pad stays free for other openings.
            maskPads.match[static_cast<size_t>(c.mask)] = MASK_TRIED;
            tried = true;
            result = false;
        }
    }
    // The marks are valid within this pass only; afterwards these openings must read as unmatched
    // again.
    if (tried)
        ReleaseTriedMarks();
    return result;
}

int CMask::MatchRowOpening(const CFPRow& row)
{
    CPadRec centre;
    const TPt<int> c = row.GetCentre();
    centre.x = c.x;
    centre.y = c.y;
    double d = 0;
    // Takes the free opening nearest to the row's centre and accepts it only when it shares area
    // with the row's outline. No second opening is tried. The match tables are left alone, so
    // recording the pair is up to the caller.
    const int k = NearestUnmatched(maskPads, centre, d);
    if (k < 0)
        return -1;
    std::unique_ptr<CZandroPolyList> outline(row.BuildOutline(TPt<int>(0, 0)));
    if (!outline)
        return -1;
    std::unique_ptr<CZandroPolyList> opening = MakeItemPolyList(maskPads.At(k).item);
    std::unique_ptr<CZandroPolyList> common(outline->Intersection(opening.get(), 0));
    return common && !common->IsEmpty() ? k : -1;
}

void CMask::ReleaseTriedMarks()
{
    for (int32_t& m : maskPads.match)
        if (m == MASK_TRIED)
            m = MASK_UNMATCHED;
}

int CMask::PartnerOf(int maskRecord) const
{
    if (maskRecord < 0 || maskRecord >= maskPads.Count() || !electricalPads.index)
        return -1;
    const int m = maskPads.match[static_cast<size_t>(maskRecord)];
    // Only a real record number passes; the unmatched and tried marks and any number outside the
    // list come back as -1.
    return m >= 0 && m < electricalPads.Count() ? m : -1;
}

bool CMask::ResolveOpening(int maskRecord, bool& isRow, CDbItem*& pad, CFPRow*& row) const
{
    // The outputs are reset first, so after false they hold no values from an earlier call.
    isRow = false;
    pad = nullptr;
    row = nullptr;
    const int e = PartnerOf(maskRecord);
    if (e < 0)
        return false;
    if (CFPRow* r = electricalPads.RowAt(e)) {
        isRow = true;
        row = r;
        // Falls back to asking the row, because CollectPastePads does not call SetCentrePad itself
        // and the stored pointer may be null.
        pad = r->centrePad ? r->centrePad : r->GetCentrePad();
    } else {
        pad = electricalPads.At(e).item;
    }
    return true;
}

bool CMask::IsDrawnMaskLayer(CLayer* mask, CLayer* electrical)
{
    if (!mask || !electrical)
        return false;
    // Judges by counts. With 100 flashes on the electrical layer, 20 on the mask and 200 draws,
    // arcs and polygons, 80 pads lack a flash and 200 / 80 = 2.5 is above 2, so the mask counts as
    // drawn; with 150 it would be 1.875 and not. A mask with flashes for more than 90 % of the
    // pads is never drawn.
    const int f = electrical->CountItems(false, ITEM_FLASH);
    if (f <= 0)
        return false;
    const int m = mask->CountItems(false, ITEM_FLASH);
    const int o = mask->CountItems(false, ITEM_DRAW) + mask->CountItems(false, ITEM_ARC) +
        mask->CountItems(false, ITEM_POLY);
    if (static_cast<double>(m) / f > 0.9)
        return false;
    if (f - m <= 0)
        return false;
    return static_cast<double>(o) / (f - m) > 2.0;
}

// --- distances

int CMask::CentreDistance(const CPadRec& a, const CPadRec& b) { return static_cast<int>(std::sqrt(SquaredDistance(a, b))); }

int CMask::RowCentreDistance(const CPadRec& record, const CFPRow& row)
{
    CPadRec c;
    const TPt<int> p = row.GetCentre();
    c.x = p.x;
    c.y = p.y;
    return CentreDistance(record, c);
}

int CMask::PointToDrawBoxDistance(const TPt<int>& point, const CPadRec& segment)
{
    // A draw's record keeps one end in x and y and the other in layer and tool. With ends (0, 0)
    // and (1000, 0) and a width of 200, the box reaches from (-100, -100) to (1100, 100); the
    // point (1400, 500) is 300 and 400 outside it, so 500 away. A point inside gives 0.
    const int w = ItemWidth(segment.item) / 2;
    const int64_t x1 = std::min<int64_t>(segment.x, segment.layer) - w;
    const int64_t x2 = std::max<int64_t>(segment.x, segment.layer) + w;
    const int64_t y1 = std::min<int64_t>(segment.y, segment.tool) - w;
    const int64_t y2 = std::max<int64_t>(segment.y, segment.tool) + w;
    const int64_t dx = point.x < x1 ? x1 - point.x : (point.x > x2 ? point.x - x2 : 0);
    const int64_t dy = point.y < y1 ? y1 - point.y : (point.y > y2 ? point.y - y2 : 0);
    if (dx == 0)
        return static_cast<int>(dy);
    if (dy == 0)
        return static_cast<int>(dx);
    return static_cast<int>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}

int CMask::ItemWidth(const CDbItem* item)
{
    // Null gives 0 and items that are not Gerber report their own width; Gerber items take it from
    // their aperture, or 0 without one.
    if (!item || !item->IsGerber())
        return item ? item->GetWidth() : 0;
    const CAperture* ap = static_cast<const CDbGerber*>(item)->GetItemAperture();
    return ap ? ap->GetWidth() : 0;
}

int CMask::OpeningSpacing(const CPadRec& a, const CPadRec& b, int limit)
{
    // A cheap test before the polygons: for openings of 600 and 400 and a limit of 100 the reach
    // is 600, and centres at least that far apart return the limit unmeasured. Callers should
    // therefore read a result at or above the limit as far enough, not as the exact gap.
    const int64_t reach = static_cast<int64_t>(ItemSize(a.item) / 2) + ItemSize(b.item) / 2 + limit;
    if (CentreDistance(a, b) >= reach)
        return limit;
    if (!a.item || !b.item)
        return limit;
    return MaskItemGap(a.item, b.item);
}

int CMask::OpeningToDrawSpacing(const CPadRec& pad, const CPadRec& segment, int limit)
{
    // The same early exit as in OpeningSpacing, but only the pad's half size is added, because the
    // box around the segment already includes its width.
    const int64_t reach = static_cast<int64_t>(limit) + ItemSize(pad.item) / 2;
    if (PointToDrawBoxDistance(TPt<int>(pad.x, pad.y), segment) >= reach)
        return limit;
    if (!pad.item || !segment.item)
        return limit;
    // Arcs and draws alike: the gap of the whole items.
    return MaskItemGap(pad.item, segment.item);
}

// Together with KindWord, type 7 reads as Top Solder, 8 as Bot Solder and 9 as Top Paste; any
// other number falls through to Bot Paste, so callers should pass mask types only.
const char* CMask::SideWord(int layerType) { return layerType == 7 || layerType == 9 ? "Top" : "Bot"; }

const char* CMask::KindWord(int layerType) { return layerType == 7 || layerType == 8 ? "Solder" : "Paste"; }

std::string MaskTimeText()
{
    const std::time_t now = std::time(nullptr);
    char buffer[64] = {};
    // ctime_r ends its text with a line feed, which the trimming below removes so that the time
    // can stand in a list name. A null result gives an empty string.
    char* text = ctime_r(&now, buffer);
    std::string s = text ? text : "";
    const auto first = s.find_first_not_of(" \t\r\n");
    const auto last = s.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}
