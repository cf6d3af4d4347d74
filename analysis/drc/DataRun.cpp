/*
 * Measures a board's design data: layer and hole counts, via spans, smallest gaps, trace widths,
 * pad rings, mask clearance and slivers. RegisterDataCheckRuns ties the check types 3 to 29 to two
 * functions, RunDataCheck for measuring and AddDataRecord for reporting. Called with a negative
 * layer number, RunDataCheck appends the board-wide records straight to the pass's error list;
 * called with a layer number, it leaves its result in that layer's entry of the pass's data
 * workspace. AddDataRecord later gathers those entries into one record per check, so it has to
 * come after the layers were measured. The gap checks share a grid search over sorted item
 * indexes, and the pad checks read drill ids that the run's steps put on before and take off
 * afterwards.
 */
#include "analysis/drc/DataRun.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisData.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/dff/DffChecks.h"
#include "analysis/drc/DrcRun.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "fab/LayerPolys.h"
#include "fab/silkscreen/SilkClearance.h"
#include "layers/ItemCopy.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "nc/DrillData.h"
#include "nc/DrillLookup.h"
#include "nc/tools/NCTool.h"
#include "netshared/EdgeSpacing.h"
#include "netshared/SortedLayerItems.h"

namespace {

// Marks a slot that was not measured; such layers are left out of the records. Being the largest
// int, it is also the right start for KeepSmaller. The no-data value below is the opposite, the
// smallest int, so it must be tested for before any minimum is taken or it would win.
constexpr int kNoValue = INT32_MAX;
// What a check that found nothing keeps: the records describe it as "No data found.".
constexpr int kNoData = INT32_MIN;

int DataInches(double v) { return ToDbUnits(v, false, 0); }

// Null without a workspace, which the callers take as nothing to do.
tagDATALAYERRECORD* DataEntry(CAnalysisPass& pass, int layerNumber)
{
    return pass.dataWorkspace ? pass.dataWorkspace->GetRecord(layerNumber) : nullptr;
}

// When several layers have the type, the first in table order wins.
CLayer* FirstDataLayerOfType(CLayerTable& table, int type)
{
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* layer = table.GetLayer(n); layer && layer->Type == type)
            return layer;
    return nullptr;
}

const tagAPINFO* DataApertureTable(CLayerTable& table)
{
    CApertureList* list = table.GetApertureList();
    return list ? list->GetInfoTable() : nullptr;
}

bool IsPlaneNeg(const CLayer& layer) { return layer.Type == LT_PLANE_NEG; }

// Gives the gap sweeps their starting limit. Inverted (empty) extents give 0, below which no gap
// can fall, so such a layer ends as no data. The sides are taken in 64 bits because x2 - x1 can
// overflow an int, and the cap keeps the result from equalling kNoValue.
int LargerSide(const TRct<int>& r)
{
    if (r.x2 < r.x1 || r.y2 < r.y1)
        return 0;
    const long long w = (long long)r.x2 - r.x1, h = (long long)r.y2 - r.y1;
    return static_cast<int>(std::min<long long>(std::max(w, h), INT32_MAX - 1));
}

void KeepSmaller(int32_t& value, int candidate) { value = std::min(value, candidate); }

// ---------------------------------------------------------------------------------------
// design checks

void AddLayerCount(CAnalysisPass& pass, CLayerTable& table)
{
    auto* record = new CDataLayerCount;
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* layer = table.GetLayer(n); layer && layer->IsCopperLayer())
            ++record->layerCount;
    pass.Errors().Append(record);
}

void AddBoardSize(CAnalysisPass& pass, CLayerTable& table)
{
    // Starts inverted so that the first layer with extents replaces it whole. If no copper layer
    // has any, the record receives this inverted box.
    TRct<int> board{INT32_MAX, INT32_MAX, -INT32_MAX, -INT32_MAX};
    // A border layer decides alone, even if copper reaches beyond it; the copper layers are joined
    // only when there is none.
    if (CLayer* border = FirstDataLayerOfType(table, LT_BORDER)) {
        board = border->GetExtents(true);
    } else {
        for (int n = 0; n < table.GetCount(); ++n) {
            CLayer* layer = table.GetLayer(n);
            if (!layer || !layer->IsCopperLayer())
                continue;
            const TRct<int> r = layer->GetExtents(true);
            // Inverted extents belong to an empty layer; joined in, they would spread the board to
            // meaningless corners.
            if (r.x2 < r.x1 || r.y2 < r.y1)
                continue;
            board.x1 = std::min(board.x1, r.x1);
            board.y1 = std::min(board.y1, r.y1);
            board.x2 = std::max(board.x2, r.x2);
            board.y2 = std::max(board.y2, r.y2);
        }
    }
    auto* record = new CDataBoardSize;
    record->board = board;
    pass.Errors().Append(record);
}

// Blind: the set's span reaches exactly one outer layer; buried: neither. Both ends of the span
// are looked at, whichever order the set lists them in.
void AddViaSpans(CAnalysisPass& pass, CLayerTable& table, bool blind)
{
    CLayer* top = FirstDataLayerOfType(table, LT_TOP);
    CLayer* bottom = FirstDataLayerOfType(table, LT_BOTTOM);
    // Without both outer layers, blind and buried cannot be told apart, so not even an empty
    // record is made.
    if (!top || !bottom)
        return;
    // The number handed over is one below the check type: check 11 (blind) gives 10, check 10
    // (buried) gives 9.
    auto* record = new CDataVias(blind ? 10 : 9);
    if (CLayerSetList* sets = table.GetLayerSets())
        for (int i = 0; i < sets->GetCount(); ++i) {
            const CLayerSet* set = sets->GetAt(i);
            if (!set || set->kind != LSK_DRILL || set->Members().empty())
                continue;
            const int f = set->Members().front(), l = set->Members().back();
            const bool atTop = f == top->number || l == top->number;
            const bool atBottom = f == bottom->number || l == bottom->number;
            // With top 1 and bottom 6, a set from 1 to 3 touches one end and is blind, 2 to 4
            // touches neither and is buried, and 1 to 6 touches both and is listed by neither
            // check.
            if (blind ? atTop != atBottom : !atTop && !atBottom)
                record->layerSetIds.push_back(set->id);
        }
    pass.Errors().Append(record);
}

// Per pair of blind or buried NC layers with drills on each other, one entry.
void AddStackedVias(CAnalysisSetup& setup, CAnalysisPass& pass, CLayerTable& table)
{
    auto* record = new CStackedBlindBuriedVias;
    // Appended before it is filled, so that a board without drill data still gets its record, with
    // no entries.
    pass.Errors().Append(record);
    auto* drills = dynamic_cast<CAnalysisDrillData*>(pass.GetDrillData());
    if (!drills)
        return;
    CDrillData& data = drills->data;
    CLayer* highlight = setup.HighlightLayerRecord();
    auto layerId = [&](const tagDRILLDATAENTRY& e) {
        CLayer* layer = table.GetLayer(e.layer);
        return layer ? layer->ID : 0u;
    };
    for (int si = 0; si < data.GetCount(); ++si) {
        tagDRILLDATAENTRY& s = *data.GetEntry(si);
        if (s.through || !table.GetLayer(s.layer))
            continue;
        // Starting after si meets each pair of entries once, so a pair is not reported a second
        // time with its layers swapped.
        for (int di = si + 1; di < data.GetCount(); ++di) {
            tagDRILLDATAENTRY& d = *data.GetEntry(di);
            if (d.through || d.layer == s.layer || !table.GetLayer(d.layer))
                continue;
            // The largest drill of the other entry bounds how far away a touching hit can lie,
            // which keeps the search along x short.
            int largest = 0;
            for (const tagDRILLREC& q : d.points)
                largest = std::max(largest, q.size);
            int count = 0;
            for (const tagDRILLREC& p : s.points) {
                CheckAbort();
                // Sizes 20 and 30 give a reach of 26. The extra 1 makes up for the halving of an
                // odd sum.
                const int reach = (p.size + largest) / 2 + 1;
                // The binary search relies on d.points being sorted by x; unsorted points would
                // lose hits without notice.
                auto it = std::lower_bound(d.points.begin(), d.points.end(), p.pt.x - reach,
                                           [](const tagDRILLREC& r, int x) { return r.pt.x < x; });
                for (; it != d.points.end() && it->pt.x <= p.pt.x + reach; ++it) {
                    const double dist = std::hypot(double(it->pt.x) - p.pt.x, double(it->pt.y) - p.pt.y);
                    // Two drills count when their circles overlap or touch: sizes 20 and 30 count
                    // at a distance of 25 but not at 26.
                    if (dist > std::abs(double(it->size) + p.size) * 0.5)
                        continue;
                    ++count;
                    if (highlight) {
                        // Of each touching pair the smaller drill is copied to the highlight
                        // layer; with equal sizes it is the one from s.
                        const bool qSmaller = it->size < p.size;
                        CDbItem* smaller = qSmaller ? DrillRecordItem(&table, d, *it) : DrillRecordItem(&table, s, p);
                        if (smaller)
                            highlight->CopyItem(smaller, TPt<int>(0, 0), tagCOPYITEM{});
                    }
                }
            }
            if (count > 0)
                record->stacked.push_back({layerId(s), layerId(d), count});
        }
    }
}

// ---------------------------------------------------------------------------------------
// counts

// The hits of the layer's tools, counted afresh; {tool, hits} of each tool with hits.
std::vector<tagINDEXVALUEPAIR> ToolHits(CLayer& layer)
{
    std::vector<tagINDEXVALUEPAIR> out;
    INcToolTable* tools = layer.GetToolTableEntry();
    if (!tools || layer.IsEmpty(true))
        return out;
    // Refreshes the hitCount of the tools, so it has to run before they are read below.
    layer.CountToolHits(0, true);
    for (int number : tools->ToolNumbers())
        if (CNCTool* tool = tools->GetTool(number); tool && tool->hitCount > 0)
            out.push_back({number, tool->hitCount});
    return out;
}

// The count stored is the number of tools with hits, not of holes: tools with 40 and 3 hits give
// two pairs and a count of 2. AddHoleCountRecord uses it to skip layers without hits.
void CountHoles(CAnalysisPass& pass, CLayer& layer, int layerNumber)
{
    tagDATALAYERRECORD* entry = DataEntry(pass, layerNumber);
    if (!entry || !layer.IsNCLayer())
        return;
    entry->pairs = ToolHits(layer);
    entry->mark = layer.number;
    entry->count = static_cast<int32_t>(entry->pairs.size());
}

void CountHoleSizes(int32_t& value, CLayer& layer)
{
    if (!layer.IsNCLayer())
        return;
    const size_t tools = ToolHits(layer).size();
    // An NC layer without hits keeps its slot as it was instead of reporting 0.
    if (tools > 0)
        value = static_cast<int32_t>(tools);
}

// Lengths are added up as doubles and converted once at the end, so rounding does not pile up over
// many short paths. An NC layer without mill paths yields 0. As the total goes through
// KeepSmaller, a slot that already holds a smaller value keeps it.
void MeasureMillPaths(int32_t& value, CLayer& layer)
{
    if (!layer.IsNCLayer())
        return;
    double inches = 0;
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext())
        if (item->IsMill())
            if (const auto* nc = dynamic_cast<const CDbNC*>(item))
                inches += nc->GetPathLength();
    KeepSmaller(value, DataInches(inches));
}

// A flash whose aperture cannot be found counts as not round.
bool IsRoundFlash(const CDbItem& flash)
{
    const CAperture* ap = flash.GetAperture(flash.GetDCodeValue());
    return ap && ap->GetShapeType() == ApShapeRound;
}

// Counts round flashes that carry no drill id. It depends on the ids that BeginDataRun hands out;
// without that step, each round flash would look as if its hole were missing.
void CountMissingHoles(int32_t& value, CLayer& layer)
{
    if (!layer.IsCopperLayer())
        return;
    value = 0;
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext())
        if (item->GetType() == ITEM_FLASH && GetPadDrillId(item) == 0 && IsRoundFlash(*item))
            ++value;
}

// The silkscreen layer of an outer layer's side, null for other layers.
CLayer* SilkOfSide(CLayerTable& table, const CLayer& layer)
{
    if (layer.Type == LT_TOP)
        return FirstDataLayerOfType(table, LT_SILK_TOP);
    if (layer.Type == LT_BOTTOM)
        return FirstDataLayerOfType(table, LT_SILK_BOT);
    return nullptr;
}

void CountLegendOnPads(int32_t& value, CLayerTable& table, CLayer& layer, const CSortedLayerItems* pads)
{
    CLayer* silk = SilkOfSide(table, layer);
    // Without a silkscreen layer or a pad index the slot stays untouched, so the layer is not
    // reported as having 0 conflicts.
    if (!silk || !pads)
        return;
    tagSILKCLEARANCE how;
    how.apertures = DataApertureTable(table);
    value = CountSilkscreenConflicts(*silk, *pads, how);
}

void CountLegendOnHoles(int32_t& value, CLayerTable& table, CLayer& layer, CAnalysisPass& pass)
{
    CLayer* silk = SilkOfSide(table, layer);
    if (!silk)
        return;
    // Once the side has a silkscreen layer the answer is a number: a board without holes reports 0
    // conflicts.
    value = 0;
    const CSortedLayerItems* holes = pass.dataWorkspace ? pass.dataWorkspace->drillIndex.get() : nullptr;
    if (!holes || holes->padCount == 0)
        return;
    tagSILKCLEARANCE how;
    how.apertures = DataApertureTable(table);
    value = CountSilkscreenConflicts(*silk, *holes, how);
}

// Every error of the type in the pass's list: counted, taken out and deleted.
int TakeErrorsOfType(CAnalysisPass& pass, int errorType, const std::function<void(CAnalysisError&)>& look = {})
{
    // The errors are gathered first, because removing them changes the list being searched. The
    // look callback sees an error before it is deleted and must not keep the pointer.
    std::vector<CAnalysisError*> found;
    pass.GetErrorsOfType(found, errorType);
    for (CAnalysisError* e : found) {
        if (look)
            look(*e);
        pass.Errors().RemoveError(e, false);
        delete e;
    }
    return static_cast<int>(found.size());
}

// Gives 0 when the check type has no error type.
int FirstErrorTypeOf(int checkType)
{
    std::vector<int> types;
    GetCheckErrorTypes(checkType, types);
    return types.empty() ? 0 : types.front();
}

// Runs another check of the type on the layer inside this one; its errors are the caller's to take.
bool RunEmbedded(CAnalysisPass& pass, int checkType, int layerNumber, const std::function<void(CAnalysisCheck&)>& set)
{
    // The check object lives only for this call, while the errors it made stay in the pass until
    // TakeErrorsOfType removes them. The set callback adjusts the check before it runs. False
    // means the check could not be created or its run failed.
    std::unique_ptr<CAnalysisCheck> embedded(CreateAnalysisCheck(checkType, true));
    if (!embedded)
        return false;
    set(*embedded);
    return embedded->Run(pass, layerNumber) != 0;
}

bool CountExposedCopper(CAnalysisPass& pass, int32_t& value, CLayer& layer, int layerNumber)
{
    if (layer.Type != LT_TOP && layer.Type != LT_BOTTOM)
        return true;
    value = 0;
    // The embedded check type depends on the side: 83 for the top layer, 84 for the bottom.
    const int type = layer.Type == LT_TOP ? 83 : 84;
    const bool ok = RunEmbedded(pass, type, layerNumber, [](CAnalysisCheck& c) {
        if (auto* bridge = dynamic_cast<CSolderBridgeCheck*>(&c)) {
            bridge->size = DataInches(32);
            bridge->tolerance = 0;
        }
    });
    // Taken out even when the run failed, so the embedded check's errors do not show up among the
    // pass's own results.
    value += TakeErrorsOfType(pass, FirstErrorTypeOf(type));
    return ok;
}

bool CountSlivers(CAnalysisPass& pass, int32_t& value, CLayer& layer, int layerNumber, const CSliversCheck& check)
{
    // Type 28 examines copper layers through check 79. Otherwise the outer layers are examined
    // through 81 for the top and 82 for the bottom. A type left at 0 means the layer does not
    // apply; that counts as success and leaves the slot untouched.
    int type = 0;
    if (check.checkType == 28)
        type = layer.IsCopperLayer() ? 79 : 0;
    else
        type = layer.Type == LT_TOP ? 81 : layer.Type == LT_BOTTOM ? 82 : 0;
    if (!type)
        return true;
    value = 0;
    const bool ok = RunEmbedded(pass, type, layerNumber, [&](CAnalysisCheck& c) {
        // The user's size limit lives on the outer check and has to be handed on before the
        // embedded one runs.
        if (auto* dff = dynamic_cast<CDFFCheck*>(&c))
            dff->size = check.size;
    });
    value += TakeErrorsOfType(pass, FirstErrorTypeOf(type));
    // The mask sliver count is kept whatever its check answered.
    return check.checkType == 29 || ok;
}

// The largest offset of a layer's registration (the name says "Max"); 0 when it has none.
bool MeasureRegistration(CAnalysisPass& pass, int32_t& value, CLayer& layer, int layerNumber)
{
    if (!layer.IsCopperLayer())
        return true;
    // The embedded check runs with a tolerance of 0, and the offsets are then read from the item
    // pairs of its errors.
    const bool ok = RunEmbedded(pass, 90, layerNumber, [](CAnalysisCheck& c) {
        if (auto* reg = dynamic_cast<CDFFLyr2LyrRegCheck*>(&c))
            reg->tolerance = 0;
    });
    int largest = -1;
    TakeErrorsOfType(pass, FirstErrorTypeOf(90), [&](CAnalysisError& e) {
        CDbItem* a = e.GetItem(0);
        CDbItem* b = e.GetItem(1);
        if (!a || !b)
            return;
        // Distance between the locations of the two items: (0,0) and (30,40) give 50. The
        // differences are taken as doubles because int subtraction could overflow.
        const double dx = double(a->GetLocation().x) - b->GetLocation().x;
        const double dy = double(a->GetLocation().y) - b->GetLocation().y;
        largest = std::max(largest, static_cast<int>(std::min(std::sqrt(dx * dx + dy * dy), double(INT32_MAX - 1))));
    });
    // By now the errors have been removed, even for a failed run; only the value stays unset.
    if (!ok)
        return false;
    value = largest < 0 ? 0 : largest;
    return true;
}

// ---------------------------------------------------------------------------------------
// minimum values

// A gap of two index records as the items measure it, when the shapes say it can be below the limit.
int GapIfCloser(const CPadRec& a, const CPadRec& b, const tagAPINFO* table, int limit, int mode)
{
    // The index records are tested first, and only pairs that pass have their items measured. The
    // result of -1 means the pair is not closer than the limit, so callers must tell it from a
    // true gap of 0.
    if (!EdgesCloserThan(a, b, table, table, limit, mode))
        return -1;
    return MeasureAnalysisGap(a.item, b.item);
}

// Net 0 means no net, so two items without a net are never taken as connected.
bool SameNet(uint64_t a, uint64_t b) { return a != 0 && a == b; }

int HalfSizeOf(const CPadRec& rec) { return rec.GetSize() / 2; }

int DrawHalfWidth(const CDrawRec& draw, const tagAPINFO* table)
{
    // Without a table, or with a code out of its range, the segment is boxed as a line of no
    // width.
    if (!table || draw.code < 0 || draw.code > kDCodeCount)
        return 0;
    return std::max(table[draw.code].width, table[draw.code].height) / 2;
}

using GapBox = TRct<long long>;

// Computed in 64 bits, since a coordinate plus a board-sized margin may not fit an int.
GapBox Grown(const GapBox& b, long long by) { return GapBox(b.x1 - by, b.y1 - by, b.x2 + by, b.y2 + by); }

// Records by their boxes in a grid of square cells over x and y, so that a record's candidates are
// the few whose boxes come near its own: a sweep over x alone meets a whole column of a dense board
// for every record. A record sits in every cell its box touches; a stamp per record keeps one query
// from meeting it twice.
class CGapCells {
public:
    // Builds the grid in two passes, first counting the records of each cell, then placing them,
    // so that all members lie in one array. Only a reference to the boxes is kept; the caller's
    // vector must outlive the grid and stay unchanged.
    explicit CGapCells(const std::vector<GapBox>& boxes) : m_boxes(boxes), m_stamps(boxes.size(), -1)
    {
        if (boxes.empty())
            return;
        GapBox all = boxes.front();
        for (const GapBox& b : boxes) {
            all.x1 = std::min(all.x1, b.x1);
            all.y1 = std::min(all.y1, b.y1);
            all.x2 = std::max(all.x2, b.x2);
            all.y2 = std::max(all.y2, b.y2);
        }
        m_x0 = all.x1;
        m_y0 = all.y1;
        const double w = double(all.x2 - all.x1) + 1, h = double(all.y2 - all.y1) + 1;
        // About one record per cell, at most 2048 cells a side.
        m_cell = std::max<long long>(1, static_cast<long long>(std::sqrt(w * h / double(boxes.size()))) + 1);
        // Guards against long thin layouts: 4 boxes in a row 2048000 long and 1 high would get
        // cells of 716 from the line above, while this one raises them to 1001 and keeps the row
        // at 2046 cells.
        m_cell = std::max<long long>(m_cell, static_cast<long long>(std::max(w, h) / 2048) + 1);
        m_nx = static_cast<int>((all.x2 - all.x1) / m_cell) + 1;
        m_ny = static_cast<int>((all.y2 - all.y1) / m_cell) + 1;
        std::vector<int32_t> counts(static_cast<size_t>(m_nx) * m_ny + 1, 0);
        // Each count goes one place further on, so the running sum turns it into start positions.
        // Cells with 2, 0 and 1 records give 0, 2, 0, 1 and then 0, 2, 2, 3: cell 0 owns members 0
        // and 1, cell 1 none, cell 2 member 2.
        ForCells(all, boxes, [&](size_t c, int) { ++counts[c + 1]; });
        for (size_t c = 1; c < counts.size(); ++c)
            counts[c] += counts[c - 1];
        // Copied before the second pass, which moves the entries of counts forward as write
        // positions.
        m_first = counts;
        m_members.resize(static_cast<size_t>(counts.back()));
        ForCells(all, boxes, [&](size_t c, int r) { m_members[static_cast<size_t>(counts[c]++)] = r; });
    }
    long long CellSize() const { return m_cell; }
    // Every record whose box meets the window, once per stamp.
    template <class Visit>
    void Query(const GapBox& window, int stamp, Visit visit)
    {
        if (m_boxes.empty())
            return;
        const int cx1 = CellX(window.x1), cx2 = CellX(window.x2), cy1 = CellY(window.y1), cy2 = CellY(window.y2);
        for (int cy = cy1; cy <= cy2; ++cy)
            for (int cx = cx1; cx <= cx2; ++cx) {
                const size_t c = static_cast<size_t>(cy) * m_nx + cx;
                for (int32_t k = m_first[c]; k < m_first[c + 1]; ++k) {
                    const int r = m_members[static_cast<size_t>(k)];
                    // A box lying over several cells is listed in each of them; the stamp lets it
                    // through once. Stamps must be 0 or more, as -1 is the starting mark, and must
                    // differ from one querying record to the next.
                    if (m_stamps[static_cast<size_t>(r)] == stamp)
                        continue;
                    const GapBox& b = m_boxes[static_cast<size_t>(r)];
                    // Cells are only a coarse filter: the boxes in a shared cell may still miss
                    // the window.
                    if (b.x2 < window.x1 || b.x1 > window.x2 || b.y2 < window.y1 || b.y1 > window.y2)
                        continue;
                    // Marked only after meeting the window, so a record outside a narrow window
                    // can still be found by a wider query with the same stamp, while those already
                    // visited are not measured again.
                    m_stamps[static_cast<size_t>(r)] = stamp;
                    visit(r);
                }
            }
    }

private:
    // Windows may reach past the grid; clamping sends them to the edge cells, which also keeps the
    // cell index in bounds.
    int CellX(long long x) const { return static_cast<int>(std::clamp<long long>((x - m_x0) / m_cell, 0, m_nx - 1)); }
    int CellY(long long y) const { return static_cast<int>(std::clamp<long long>((y - m_y0) / m_cell, 0, m_ny - 1)); }
    template <class Each>
    void ForCells(const GapBox&, const std::vector<GapBox>& boxes, Each each)
    {
        // Needs the origin, cell size and grid dimensions to be set already. Both passes of the
        // constructor must walk the same cells in the same way, or the start positions would not
        // match.
        for (size_t r = 0; r < boxes.size(); ++r) {
            const GapBox& b = boxes[r];
            for (int cy = CellY(b.y1); cy <= CellY(b.y2); ++cy)
                for (int cx = CellX(b.x1); cx <= CellX(b.x2); ++cx)
                    each(static_cast<size_t>(cy) * m_nx + cx, static_cast<int>(r));
        }
    }
    // Not owned; see the constructor for how long it has to live.
    const std::vector<GapBox>& m_boxes;
    std::vector<int> m_stamps;
    std::vector<int32_t> m_first, m_members;
    long long m_x0 = 0, m_y0 = 0, m_cell = 1;
    int m_nx = 1, m_ny = 1;
};

// The smallest gap of each own record to the candidates near it, from the seed down. `gap` answers
// the pair's measured gap, or -1 when the pair does not count under the limit given. The near
// candidates are tried first, so that the minimum falls before the wide window is walked.
template <class Gap>
int SweepByCells(const std::vector<GapBox>& own, CGapCells& cells, int seed, bool& measured, Gap gap)
{
    // Carried over from one record to the next, so the limit and the search windows shrink as
    // smaller gaps turn up.
    int best = seed;
    for (size_t i = 0; i < own.size(); ++i) {
        CheckAbort();
        const int stamp = static_cast<int>(i);
        auto visit = [&](int j) {
            const int g = gap(i, static_cast<size_t>(j), best);
            // Strictly smaller: a gap equal to the seed leaves measured false, and the callers
            // then report no data.
            if (g >= 0 && g < best) {
                best = g;
                measured = true;
            }
        };
        // With a best of 500 and cells of 101, the first window reaches 101. If it finds a gap of
        // 40, the wide query is skipped, since whatever could beat 40 was already in reach;
        // otherwise the second query reaches out to the current best. This holds only as long as
        // the boxes enclose the shapes they stand for.
        const long long nearBy = std::min<long long>(best, cells.CellSize());
        cells.Query(Grown(own[i], nearBy), stamp, visit);
        if (best > nearBy)
            cells.Query(Grown(own[i], best), stamp, visit);
    }
    return best;
}

std::vector<GapBox> PadBoxes(const CSortedLayerItems& index, const std::vector<int>* sizes = nullptr)
{
    // The smaller of the stated count and the real vector length, so neither can lead past the
    // end.
    const size_t n = std::min<size_t>(index.padCount, index.pads.size());
    std::vector<GapBox> out(n);
    for (size_t i = 0; i < n; ++i) {
        const CPadRec& p = index.pads[i];
        // Given sizes replace the records' own and must hold an entry for each pad. Halving rounds
        // down, so the box gets 1 more per side: size 25 reaches 13, enough to cover 12.5.
        const long long half = sizes ? (*sizes)[i] / 2 : HalfSizeOf(p);
        out[i] = GapBox(p.x - half - 1, p.y - half - 1, p.x + half + 1, p.y + half + 1);
    }
    return out;
}

CPadRec DrawSegment(const CSortedLayerItems& index, size_t i)
{
    // The segment reuses the fields of a pad record: x and y hold one end, layer and tool the
    // other. Code handed such a record must not read layer and tool as a layer and a tool.
    CPadRec seg;
    const CDrawRec& d = index.draws[i];
    const int32_t end = d.endIndex;
    // A draw whose end index lies outside the end table becomes a segment of no length at its own
    // start point.
    if (end >= 0 && static_cast<size_t>(end) < index.ends.size())
        d.ToSegment(index.ends[static_cast<size_t>(end)], end, seg);
    else
        d.ToSegment(CDrawEndRec{d.x, d.y, static_cast<int32_t>(i)}, end, seg);
    return seg;
}

// Two parallel vectors: entry i of boxes encloses entry i of segs. The grid searches the boxes,
// the gap functions measure the segments.
struct tagGAPSEGMENTS {
    std::vector<CPadRec> segs;
    std::vector<GapBox> boxes;
};

tagGAPSEGMENTS DrawSegments(const CSortedLayerItems& index, const tagAPINFO* table)
{
    tagGAPSEGMENTS out;
    const size_t n = std::min<size_t>(index.drawCount, index.draws.size());
    out.segs.resize(n);
    out.boxes.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const CPadRec s = DrawSegment(index, i);
        out.segs[i] = s;
        const long long half = DrawHalfWidth(index.draws[i], table) + 1;
        // The ends may come in either order, hence the minimum and maximum before the half width
        // is added.
        out.boxes[i] = GapBox(std::min(s.x, s.layer) - half, std::min(s.y, s.tool) - half, std::max(s.x, s.layer) + half,
                              std::max(s.y, s.tool) + half);
    }
    return out;
}

// Pads against pads: a pair of one net is left out; touching pads count as 0 only when one has a net.
int SweepPadToPad(const CSortedLayerItems& index, const tagAPINFO* table, int seed, bool& measured)
{
    const std::vector<GapBox> boxes = PadBoxes(index);
    CGapCells cells(boxes);
    return SweepByCells(boxes, cells, seed, measured, [&](size_t i, size_t j, int best) {
        const CPadRec& a = index.pads[i];
        const CPadRec& b = index.pads[j];
        // The pads are searched against themselves, so a pad meets itself and has to be turned
        // away. A pair may come up from both sides, which does not change the minimum.
        if (j == i || b.item == a.item || SameNet(a.net, b.net))
            return -1;
        const int g = GapIfCloser(a, b, table, best, kEdgeTouchMode);
        return g >= 0 && (g > 0 || a.net || b.net) ? g : -1;
    });
}

// Segments against pads; the pad on the segment's net is left out.
int SweepDrawsToPads(const CSortedLayerItems& draws, const CSortedLayerItems& pads, const tagAPINFO* table, int seed,
                     bool positiveOnly, bool& measured)
{
    const tagGAPSEGMENTS segs = DrawSegments(draws, table);
    const std::vector<GapBox> padBoxes = PadBoxes(pads);
    CGapCells cells(padBoxes);
    return SweepByCells(segs.boxes, cells, seed, measured, [&](size_t i, size_t j, int best) {
        const CPadRec& seg = segs.segs[i];
        const CPadRec& pad = pads.pads[j];
        if (SameNet(seg.net, pad.net) || pad.item == seg.item)
            return -1;
        const int g = GapIfCloser(pad, seg, table, best, 0);
        // With positiveOnly a touching pair never counts. Otherwise a gap of 0 counts when at
        // least one side has a net: nets 5 and 0 give 0, nets 0 and 0 give -1.
        return g > 0 || (g == 0 && !positiveOnly && (seg.net || pad.net)) ? g : -1;
    });
}

int SweepTraceToTrace(const CSortedLayerItems& index, const tagAPINFO* table, int seed, bool& measured)
{
    const tagGAPSEGMENTS segs = DrawSegments(index, table);
    CGapCells cells(segs.boxes);
    // Segments that meet exactly end to end are joined rather than spaced. Without this test, a
    // joint where either has a net would bring the minimum down to 0. The coordinates must be
    // equal; an end that lands in the middle of another segment does not count as shared.
    auto sharesEnd = [](const CPadRec& a, const CPadRec& b) {
        const TPt<int> a1(a.x, a.y), a2(a.layer, a.tool), b1(b.x, b.y), b2(b.layer, b.tool);
        return a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2;
    };
    return SweepByCells(segs.boxes, cells, seed, measured, [&](size_t i, size_t k, int best) {
        const CPadRec& a = segs.segs[i];
        const CPadRec& b = segs.segs[k];
        if (k == i || b.item == a.item || SameNet(a.net, b.net) || sharesEnd(a, b))
            return -1;
        const int g = GapIfCloser(a, b, table, best, 0);
        return g >= 0 && (g > 0 || a.net || b.net) ? g : -1;
    });
}

// Types 16-18 on a copper layer that is no negative plane, measured once per run.
void MeasureSpacing(int checkType, int32_t& value, CLayer& layer, const CSortedLayerItems& index,
                    const tagAPINFO* table)
{
    // Check 3 fills the same three slots as checks 16 to 18, so whichever comes second finds a
    // value here and does not sweep again. No data counts as a value too.
    if (!layer.IsCopperLayer() || IsPlaneNeg(layer) || value != kNoValue)
        return;
    const int seed = LargerSide(layer.GetExtents(false));
    bool measured = false;
    int best = seed;
    if (checkType == 16)
        best = SweepPadToPad(index, table, seed, measured);
    else if (checkType == 17)
        best = SweepDrawsToPads(index, index, table, seed, false, measured);
    else
        best = SweepTraceToTrace(index, table, seed, measured);
    // Nothing closer than the board's size: no value rather than the size itself.
    value = measured ? best : kNoData;
}

void MeasureNpthToCopper(int32_t& value, CLayer& layer, const CSortedLayerItems& index,
                         const CSortedLayerItems* holes, const tagAPINFO* table)
{
    if (!layer.IsCopperLayer() || !holes || holes->padCount == 0)
        return;
    const int seed = LargerSide(layer.GetExtents(false));
    bool measured = false;
    const std::vector<GapBox> holeBoxes = PadBoxes(*holes);
    const std::vector<GapBox> padBoxes = PadBoxes(index);
    CGapCells padCells(padBoxes);
    // Unlike pad to pad, nets are not compared here, and a hole touching a pad is left out rather
    // than counted as 0.
    int best = SweepByCells(holeBoxes, padCells, seed, measured, [&](size_t i, size_t j, int limit) {
        const int g = GapIfCloser(holes->pads[i], index.pads[j], table, limit, 0);
        return g > 0 ? g : -1;
    });
    // Starts from the best pad gap, so only traces closer than that can change the result. The
    // measured flag stays true if the pads already set it.
    best = SweepDrawsToPads(index, *holes, table, best, true, measured);
    value = measured ? best : kNoData;
}

void MeasureDrillToDrill(int32_t& value, CLayer& layer, const CSortedLayerItems& index)
{
    if (!layer.IsNCLayer())
        return;
    const int seed = LargerSide(layer.GetExtents(false));
    bool measured = false;
    const size_t n = std::min<size_t>(index.padCount, index.pads.size());
    std::vector<int> sizes(n);
    // For NC records the size comes from the layer's tool table, otherwise from the record. The
    // boxes and the gap formula below must use the same sizes, or the grid could miss close pairs.
    for (size_t i = 0; i < n; ++i)
        sizes[i] = index.pads[i].IsNC() ? layer.GetNCToolSize(index.pads[i].tool) : index.pads[i].GetSize();
    const std::vector<GapBox> boxes = PadBoxes(index, &sizes);
    CGapCells cells(boxes);
    // Edge distance of two round holes: centres 100 apart with sizes 30 and 50 give 60.
    // Overlapping holes are raised to 0, because a negative result would read as a pair that does
    // not count. The limit is ignored, as the sweep compares the result itself.
    const int best = SweepByCells(boxes, cells, seed, measured, [&](size_t i, size_t j, int) {
        const CPadRec& a = index.pads[i];
        const CPadRec& b = index.pads[j];
        if (j == i || a.item == b.item)
            return -1;
        const double centres = std::hypot(double(a.x) - b.x, double(a.y) - b.y);
        return static_cast<int>(
            std::clamp<long long>(std::llround(centres - (sizes[i] + sizes[j]) * 0.5), 0, INT32_MAX - 1));
    });
    value = measured ? best : kNoData;
}

void MeasureTraceWidth(int32_t& value, CLayer& layer)
{
    if (!layer.IsCopperLayer())
        return;
    // Replaces whatever the slot held, so this check does not merge with an earlier result.
    value = INT32_MAX - 1;
    bool found = false;
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext()) {
        const int type = item->GetType();
        // Only stroked shapes have a trace width; flashes and filled polygons are passed over.
        const bool drawn = type == ITEM_DRAW || type == ITEM_ARC || (type == ITEM_POLY && item->IsStroked());
        if (!drawn || item->GetDCodeValue() <= 0)
            continue;
        found = true;
        KeepSmaller(value, item->GetWidth());
    }
    if (!found)
        value = kNoData;
}

void FindSmallestPthPad(tagDATALAYERRECORD& entry, CLayer& layer)
{
    if (!layer.IsCopperLayer())
        return;
    // Any pad is smaller than nothing: a start from the layer's extents would miss every pad of a
    // layer whose pads lie in one row (extents of no area).
    double best = HUGE_VAL;
    CDbItem* chosen = nullptr;
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext()) {
        // Only pads with a drill id qualify, so this too depends on the ids set by BeginDataRun.
        if (item->GetType() != ITEM_FLASH || GetPadDrillId(item) == 0)
            continue;
        const TRct<int> box = item->GetExtents();
        // A box of four zeros is taken as no extents; its area of 0 would otherwise beat the real
        // pads.
        if (box.x1 == 0 && box.y1 == 0 && box.x2 == 0 && box.y2 == 0)
            continue;
        const double area = (double(box.x2) - box.x1) * (double(box.y2) - box.y1);
        // The first of equal areas stays.
        if (area < best) {
            best = area;
            chosen = item;
        }
    }
    if (!chosen)
        return;
    // The slot keeps a reference to the pad, and its min holds the item's id, not a size.
    // AddPthPadRecord reads the reference. When no pad was chosen the slot stays untouched.
    tagDATAMEASURE& slot = entry.measures[DataMeasureSlot(19)];
    SetAnalysisItemRefFromItem(slot.item, chosen);
    slot.min = static_cast<int32_t>(slot.item.itemId);
}

// Min Pad/Drill (13) and Min Thermal/Drill (24): the smallest ring the layer's pads leave around
// the drills they were associated with; the drill is found by its $$UID on the NC layers.
void MeasurePadRings(int type, int32_t& value, CLayerTable& table, CLayer& layer, const CSortedLayerItems& index,
                     CAnalysisPass& pass)
{
    auto* drills = dynamic_cast<CAnalysisDrillData*>(pass.GetDrillData());
    // The two checks split the layers: 24 takes only negative planes, 13 the other copper layers.
    if (type == 13 ? layer.Type == LT_PLANE_NEG : layer.Type != LT_PLANE_NEG)
        return;
    if (!layer.IsCopperLayer())
        return;
    bool measured = false;
    int best = INT_MAX;
    const size_t n = std::min<size_t>(static_cast<size_t>(std::max(index.padCount, 0)), index.pads.size());
    for (size_t i = 0; i < n; ++i) {
        CDbItem* pad = index.pads[i].item;
        if (!pad || pad->GetType() != ITEM_FLASH)
            continue;
        if (type == 24) {
            const CAperture* ap = pad->GetAperture(pad->GetDCodeValue());
            if (!ap || ap->GetShapeType() != ApShapeThermal)
                continue;
        }
        uint32_t drillId = GetPadDrillId(pad);
        // A thermal's drill passes through its opening and touches no copper, so the pads' drill
        // association never gives it one: the drill at its centre is its drill.
        if (drillId == 0 && type == 24 && drills)
            if (const tagDRILLREC* r = FindDrillRecord(drills->data, pad->GetLocation(), -1))
                for (int e = 0; e < drills->data.GetCount() && drillId == 0; ++e) {
                    const tagDRILLDATAENTRY* entry = drills->data.GetEntry(e);
                    // FindDrillRecord gives back a record without its entry, yet DrillRecordItem
                    // needs both. The entry is the one whose points array contains the address,
                    // which works only because the record points into these arrays and is no copy.
                    if (r >= entry->points.data() && r < entry->points.data() + entry->points.size())
                        if (CDbItem* d = DrillRecordItem(&table, *entry, *r))
                            drillId = d->GetUniqueId();
                }
        if (drillId == 0)
            continue;
        // The pad knows its drill only by id, so the NC layers are searched until one holds a live
        // item with it. A pad whose drill is no longer there is skipped.
        CDbItem* drill = nullptr;
        for (int k = 0; k < table.GetCount() && !drill; ++k)
            if (CLayer* nc = table.GetLayer(k); nc && nc->IsNCLayer())
                if (const int at = nc->FindItemByUID(static_cast<int>(drillId)); at >= 0)
                    if (CItemSlot* slot = nc->GetSlot(at); slot && slot->HasLiveItem())
                        drill = slot->item;
        if (!drill)
            continue;
        int ring = AnnularRing(*pad, drill->GetLocation(), drill->GetWidth());
        // INT_MAX stands for no ring; letting it through would mark the layer as measured without
        // a real value.
        if (ring == INT_MAX)
            continue;
        // For pads, a hole that breaks out of the copper reports 0, so a ring of -8 becomes 0.
        // Thermals keep the negative number, which can then become the layer's minimum.
        if (type == 13 && ring < 1)
            ring = 0;
        measured = true;
        best = std::min(best, ring);
    }
    value = measured ? best : kNoData;
}

// Min Pad/Mask (21): the smallest clearance of the mask openings round the pads of a Top or
// Bottom layer, against the first mask layer of its side. Each pad is measured against the
// openings within the margin, which shrinks to the smallest clearance found; a covered pad
// gives nothing, and a clearance of 0 ends the layer.
void MeasurePadToMask(int32_t& value, CLayerTable& table, CLayer& layer, const CSortedLayerItems& index,
                      bool skipSelectGroup)
{
    if (layer.Type != LT_TOP && layer.Type != LT_BOTTOM)
        return;
    CLayer* mask = FirstDataLayerOfType(table, layer.Type == LT_TOP ? LT_MASK_TOP : LT_MASK_BOT);
    if (!mask)
        return;
    // Flashes have extents of their aperture's size only with true-size extents.
    struct TrueSize {
        // Read before the constructor's body changes the setting, because members are initialised
        // first. The destructor puts it back on every way out, including the exceptions thrown
        // below.
        bool was = GetTrueSizeExtents();
        TrueSize() { SetTrueSizeExtents(true); }
        ~TrueSize() { SetTrueSizeExtents(was); }
        TrueSize(const TrueSize&) = delete;
        TrueSize& operator=(const TrueSize&) = delete;
    } trueSize;
    struct Opening {
        TRct<int> box;
        CDbItem* item;
    };
    std::vector<Opening> openings;
    // The openings are sorted by left edge, so a wide one may start well left of a window and
    // still reach into it. With a widest of 100 and a window starting at 500, the search begins at
    // 400; whatever starts further left ends before 500.
    int64_t widest = 0;
    for (int64_t k = 0, c = mask->GetSlotCount(); k < c; ++k) {
        CItemSlot* slot = mask->GetSlot(k);
        if (!slot || !slot->HasLiveItem())
            continue;
        if (skipSelectGroup && slot->item->IsSelected())
            continue;
        const TRct<int> box = slot->item->GetExtents();
        if (box.IsEmpty())
            continue;
        openings.push_back({box, slot->item});
        widest = std::max<int64_t>(widest, int64_t(box.x2) - box.x1);
    }
    if (openings.empty())
        return;
    // The binary search below needs this order.
    std::sort(openings.begin(), openings.end(), [](const Opening& a, const Opening& b) { return a.box.x1 < b.box.x1; });
    int margin = DataInches(0.25);
    bool measured = false;
    int best = INT_MAX;
    std::vector<CDbItem*> near;
    const size_t n = std::min<size_t>(static_cast<size_t>(std::max(index.padCount, 0)), index.pads.size());
    for (size_t i = 0; i < n; ++i) {
        CheckAbort();
        CDbItem* pad = index.pads[i].item;
        if (!pad || (skipSelectGroup && pad->IsSelected()))
            continue;
        const TRct<int> box = pad->GetExtents();
        if (box.IsEmpty())
            continue;
        const TRct<int> window(box.x1 - margin, box.y1 - margin, box.x2 + margin, box.y2 + margin);
        near.clear();
        auto it = std::lower_bound(openings.begin(), openings.end(), int64_t(window.x1) - widest,
                                   [](const Opening& o, int64_t v) { return o.box.x1 < v; });
        for (; it != openings.end() && it->box.x1 <= window.x2; ++it)
            if (it->box.Intersect(window))
                near.push_back(it->item);
        if (near.empty())
            continue;
        std::unique_ptr<CZandroPolyList> padPoly = ItemListToPolyList({pad}, false);
        std::unique_ptr<CZandroPolyList> open = ItemListToPolyList(near, false);
        if (!padPoly || !open)
            throw CMallocException();
        // A positive distance means pad and openings do not overlap, so the pad is covered and
        // skipped. An opening that leaves 4 all round gives -4, a clearance of 4.
        const int d = PadToMaskSignedGap(*padPoly, *open);
        if (d >= 1)
            continue;
        measured = true;
        best = std::min(best, -d);
        if (best == 0)
            break;
        // From here on, only openings within the smallest clearance found are gathered. The
        // opening a pad lies in overlaps the pad's box and is still found, however small the
        // margin gets.
        margin = best;
    }
    // With nothing measured, the slot is left alone instead of being set to no data, so a fresh
    // one drops out of the record.
    if (measured)
        KeepSmaller(value, best);
}

void MeasureSmtPitch(int32_t& value, CLayer& layer, int layerNumber)
{
    if (layer.Type != LT_TOP && layer.Type != LT_BOTTOM)
        return;
    int pitch = INT32_MAX;
    if (MeasureSMTPitch(layerNumber, pitch))
        KeepSmaller(value, pitch);
}

// ---------------------------------------------------------------------------------------
// records

void AppendRecord(CAnalysisPass& pass, int errorType, std::vector<tagINDEXVALUEPAIR> pairs)
{
    // The factory may return null or an error of another kind. Either way nothing is appended: the
    // object is deleted, the event is logged, and the check goes without a record. On success the
    // pointer goes into the pass's list.
    CAnalysisError* made = CreateAnalysisError(errorType);
    auto* record = dynamic_cast<CAnalysisData*>(made);
    if (!record) {
        delete made;
        LogAssume("DataInfo", __LINE__);
        return;
    }
    record->pairs = std::move(pairs);
    pass.Errors().Append(record);
}

void AddGenericRecord(CAnalysisPass& pass, int checkType)
{
    std::vector<tagINDEXVALUEPAIR> pairs;
    // Dereferenced without a test; AddDataRecord makes sure there is a workspace before calling
    // here.
    CDataWorkspace& w = *pass.dataWorkspace;
    for (int n = 0; n < w.GetCount(); ++n) {
        tagDATALAYERRECORD* entry = w.GetRecord(n);
        const int32_t* value = entry->layer ? entry->Value(checkType) : nullptr;
        // No data passes this test on purpose, since the record has a text for it. A record is
        // appended even when no layer had a value.
        if (value && *value != kNoValue)
            pairs.push_back({static_cast<int32_t>(entry->layer->ID), *value});
    }
    AppendRecord(pass, FirstErrorTypeOf(checkType), std::move(pairs));
}

void AddAirGapRecord(CAnalysisPass& pass)
{
    std::vector<tagINDEXVALUEPAIR> pairs;
    CDataWorkspace& w = *pass.dataWorkspace;
    for (int n = 0; n < w.GetCount(); ++n) {
        tagDATALAYERRECORD* entry = w.GetRecord(n);
        if (!entry->layer)
            continue;
        bool any = false;
        int32_t best = kNoValue;
        for (int type : {16, 17, 18}) {
            const int32_t v = *entry->Value(type);
            if (v == kNoValue)
                continue;
            any = true;
            // Values of 8, no data and 6 give 6. Three times no data gives no data, and a layer
            // where none of the three was measured is left out altogether.
            if (v != kNoData)
                best = std::min(best, v);
        }
        if (any)
            pairs.push_back({static_cast<int32_t>(entry->layer->ID), best == kNoValue ? kNoData : best});
    }
    AppendRecord(pass, 2, std::move(pairs));
}

void AddHoleCountRecord(CAnalysisPass& pass, CLayerTable& table)
{
    auto* record = new CDataHoleCount(6);
    CDataWorkspace& w = *pass.dataWorkspace;
    for (int n = 0; n < w.GetCount(); ++n) {
        tagDATALAYERRECORD* entry = w.GetRecord(n);
        // Layers without hits are skipped, but the record itself is appended even when it lists
        // none.
        if (!entry->layer || !entry->layer->IsNCLayer() || entry->count <= 0)
            continue;
        CLayer* layer = table.FindLayerById(entry->layer->ID);
        record->holes.push_back({layer ? layer->number : -1, static_cast<int32_t>(layer ? layer->ID : 0), entry->pairs});
    }
    pass.Errors().Append(record);
}

void AddPthPadRecord(CAnalysisPass& pass, CLayerTable& table)
{
    std::vector<tagINDEXVALUEPAIR> pairs;
    CDataWorkspace& w = *pass.dataWorkspace;
    for (int n = 0; n < w.GetCount(); ++n) {
        tagDATALAYERRECORD* entry = w.GetRecord(n);
        if (!entry->layer)
            continue;
        const CAnalysisItemRef& ref = entry->measures[DataMeasureSlot(19)].item;
        CLayer* layer = ref.layerId ? table.FindLayerById(static_cast<uint32_t>(ref.layerId)) : nullptr;
        // The pad is looked up again by its id, and a layer whose pad can no longer be found is
        // left out, so the record does not name an item that is gone.
        if (!layer || ref.itemId == 0 || layer->FindItemByUID(ref.itemId) < 0)
            continue;
        pairs.push_back({static_cast<int32_t>(entry->layer->ID), ref.itemId});
    }
    AppendRecord(pass, 18, std::move(pairs));
}

// ---------------------------------------------------------------------------------------
// the run's steps

class CProgramDataRunSteps final : public IDataRunSteps {
public:
    // Ties drills to pads before the checks run. The pad rings (13, 24), the smallest drilled pad
    // (19) and the missing holes (25) read the resulting ids, so they belong between this call and
    // EndDataRun, which takes the ids off again.
    void BeginDataRun(CAnalysisPass& pass) override { AssociatePTHDrills(pass); }
    void EndDataRun() override { RemovePTHDrillIds(GetLayerTable()); }
};

constexpr int kFirstDataCheck = 3;
constexpr int kLastDataCheck = 29;

}  // namespace

// The sign carries the answer: positive is the distance between shapes that do not overlap, 0
// means their outlines cross, and negative is the edge distance when one lies within the other.
// Throws CMallocException when a polygon operation returns nothing.
int PadToMaskSignedGap(const CZandroPolyList& pad, const CZandroPolyList& openings)
{
    constexpr int depth = 6;
    auto rounded = [](double d) {
        // NaN, infinities and huge values fail the comparison and give 0; the rest is clamped to a
        // range that fits an int.
        return d < 1e300 && d > -1e300 ? static_cast<int>(std::lround(std::clamp(d, -1e9, 1e9))) : 0;
    };
    std::unique_ptr<CZandroPolyList> common(pad.Intersection(&openings, depth));
    if (!common)
        throw CMallocException();
    if (common->IsEmpty()) {
        CZandroPt a, b;
        // A distance under half a unit rounds to 0, and the caller then treats the pad like one
        // whose outline crosses an opening.
        return std::max(rounded(openings.DDist(pad, a, b)), 0);
    }
    std::unique_ptr<CZandroPolyList> padLeft(pad.Subtract(&openings, depth));
    std::unique_ptr<CZandroPolyList> openLeft(openings.Subtract(&pad, depth));
    if (!padLeft || !openLeft)
        throw CMallocException();
    // Something left on both sides means neither contains the other, so the outlines cross and
    // there is no clearance.
    if (!padLeft->IsEmpty() && !openLeft->IsEmpty())
        return 0;
    CZandroPoly *pa = nullptr, *pb = nullptr;
    CZandroPt a, b;
    // Here one shape encloses the other, whichever way round, and the result is the distance
    // between the outlines, made negative. A pad 10 wide centred in an opening 18 wide gives -4.
    return -std::abs(rounded(openings.DDistEdge2Edge(pad, &pa, a, &pb, b)));
}

bool RunDataCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber)
{
    CAnalysisPass* pass = setup.GetCurrentPass();
    CLayerTable* table = GetLayerTable();
    if (!pass || !table)
        return false;
    const int type = check.checkType;
    // A negative layer number stands for the whole board. Only the design checks do anything then;
    // the per-layer types simply succeed.
    if (layerNumber < 0) {
        switch (type) {
        case 5:
            AddLayerCount(*pass, *table);
            break;
        case 6:
            AddBoardSize(*pass, *table);
            break;
        case 10:
        case 11:
            AddViaSpans(*pass, *table, type == 11);
            break;
        case 12:
            AddStackedVias(setup, *pass, *table);
            break;
        default:
            break;
        }
        return true;
    }
    tagDATALAYERRECORD* entry = DataEntry(*pass, layerNumber);
    CLayer* layer = table->GetLayer(layerNumber);
    // An absent layer or entry counts as nothing to measure, not as a failure.
    if (!entry || !layer)
        return true;
    const CSortedLayerItems* index = entry->index.get();
    const tagAPINFO* apertures = DataApertureTable(*table);
    // Handled before the slot lookup because it has no number of its own: it fills the slots of 16
    // to 18, which AddAirGapRecord later reduces to one.
    if (type == 3) {
        if (!layer->IsCopperLayer() || !index)
            return true;
        for (int part : {16, 17, 18})
            MeasureSpacing(part, *entry->Value(part), *layer, *index, apertures);
        return true;
    }
    // Also separate, as its result is a list of tools and hits in the entry rather than a single
    // value.
    if (type == 7) {
        CountHoles(*pass, *layer, layerNumber);
        return true;
    }
    int32_t* value = entry->Value(type);
    if (!value)
        return true;
    switch (type) {
    case 4:
        MeasureSmtPitch(*value, *layer, layerNumber);
        break;
    case 8:
        CountHoleSizes(*value, *layer);
        break;
    case 9:
        MeasureMillPaths(*value, *layer);
        break;
    case 13:
    case 24:
        // Throughout this switch, a layer without an index keeps its slot as it was.
        if (index)
            MeasurePadRings(type, *value, *table, *layer, *index, *pass);
        break;
    case 14:
        if (index)
            MeasureDrillToDrill(*value, *layer, *index);
        break;
    case 15:
        if (index)
            MeasureNpthToCopper(*value, *layer, *index,
                                pass->dataWorkspace ? pass->dataWorkspace->drillIndex.get() : nullptr, apertures);
        break;
    case 16:
    case 17:
    case 18:
        if (index)
            MeasureSpacing(type, *value, *layer, *index, apertures);
        break;
    case 19:
        FindSmallestPthPad(*entry, *layer);
        break;
    case 20:
        MeasureTraceWidth(*value, *layer);
        break;
    case 21:
        if (index)
            MeasurePadToMask(*value, *table, *layer, *index, (setup.flags & CAnalysisSetup::kIgnoreSelGroup) != 0);
        break;
    case 22:
        CountLegendOnPads(*value, *table, *layer, index);
        break;
    case 23:
        CountLegendOnHoles(*value, *table, *layer, *pass);
        break;
    case 25:
        CountMissingHoles(*value, *layer);
        break;
    case 26:
        // This case and the exposed copper and sliver ones run another check inside, so they are
        // the ones that can report failure for a layer.
        return MeasureRegistration(*pass, *value, *layer, layerNumber);
    case 27:
        return CountExposedCopper(*pass, *value, *layer, layerNumber);
    case 28:
    case 29:
        if (auto* slivers = dynamic_cast<CSliversCheck*>(&check))
            return CountSlivers(*pass, *value, *layer, layerNumber, *slivers);
        break;
    default:
        break;
    }
    return true;
}

bool AddDataRecord(CAnalysisSetup& setup, CAnalysisCheck& check)
{
    CAnalysisPass* pass = setup.GetCurrentPass();
    CLayerTable* table = GetLayerTable();
    if (!pass || !table || !pass->dataWorkspace)
        return false;
    switch (check.checkType) {
    case 5:
    case 6:
    case 10:
    case 11:
    case 12:
        return true;  // a design check made its record when it ran
    case 3:
        // Error type 2 has its own builder because it merges three slots; types 7 and 19 have
        // theirs because they read more than a single number per layer.
        AddAirGapRecord(*pass);
        return true;
    case 7:
        AddHoleCountRecord(*pass, *table);
        return true;
    case 19:
        AddPthPadRecord(*pass, *table);
        return true;
    default:
        AddGenericRecord(*pass, check.checkType);
        return true;
    }
}

void RegisterDataCheckRuns()
{
    for (int type = kFirstDataCheck; type <= kLastDataCheck; ++type) {
        // The setup is fetched when the check runs, not when it is registered. The pass handed in
        // is ignored in favour of that setup's current pass, so the two are expected to be the
        // same.
        RegisterCheckRun(type, [](CAnalysisCheck& check, CAnalysisPass&, int layer) {
            return RunDataCheck(RunningDffSetup(), check, layer) ? 1 : 0;
        });
        RegisterCheckResults(type, [](CAnalysisCheck& check, CAnalysisPass&) {
            return AddDataRecord(RunningDffSetup(), check);
        });
    }
}

IDataRunSteps& ProgramDataRunSteps()
{
    // Created on the first call and shared by later ones; callers get a reference and must not
    // delete it.
    static CProgramDataRunSteps steps;
    return steps;
}
