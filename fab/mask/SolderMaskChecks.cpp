/*
 * Reports solder-mask openings that are missing, off centre, too small, too close to each other or
 * too close to a trace, and can fix each error as it is found. The checks need the association's
 * results: the match state of the electrical pads and the partner of each mask opening. The first
 * walks the unmatched electrical pads, the next two walk the paired openings, and the last two
 * search for close neighbours by sorted runs and by grid cells. They share the pad lists, the
 * error counter and the fix switch. Each fix is called after its error has been added, and works
 * from the values stored in that error.
 */
#include "fab/mask/SolderMaskChecks.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "fab/ItemPolys.h"
#include "fab/PadRows.h"
#include "fab/mask/MaskFixes.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "netshared/SortedLayerItems.h"

namespace {

constexpr const char* kSolder = "Solder";
constexpr int kTracePiece = 635000;  // 0.25 inch: the longest draw piece of the trace index
constexpr int64_t kTraceCell = 254000;  // 0.1 inch: the side of a cell of the trace buckets

// Ends the status-bar progress whichever way the check leaves.
class CCheckProgress {
public:
    // The handle lives as long as this object, so an early return, or an exception that unwinds
    // the stack, still ends the progress. Copying is deleted because a copy would end the same
    // progress twice.
    explicit CCheckProgress(const char* caption) : m_handle(BeginProgress(caption)) {}
    ~CCheckProgress() { EndProgress(m_handle); }
    CCheckProgress(const CCheckProgress&) = delete;
    CCheckProgress& operator=(const CCheckProgress&) = delete;
    // The 100LL makes the product 64-bit, so large counts cannot overflow before the division.
    // Item 1 of 3 gives 33; an empty list gives 0 instead of dividing by zero.
    void At(int i, int n) { SetProgressPos(m_handle, n > 0 ? static_cast<int>(100LL * i / n) : 0); }

private:
    ProgressHandle m_handle;
};

// Keeps the items' flattened polygons while a check measures many pairs (when nobody else
// keeps them already), and drops them after.
class CPolygonCacheScope {
public:
    // Only a scope that found the cache off owns it. A nested scope finds it on, leaves m_mine
    // false and so does not drop the polygons its caller is still using.
    CPolygonCacheScope() : m_mine(!IsAnalysisCacheOn())
    {
        if (m_mine)
            SetAnalysisCache(true);
    }
    ~CPolygonCacheScope()
    {
        if (m_mine)
            SetAnalysisCache(false);
    }
    CPolygonCacheScope(const CPolygonCacheScope&) = delete;
    CPolygonCacheScope& operator=(const CPolygonCacheScope&) = delete;

private:
    bool m_mine;
};

// The row holds a pad of the net.
bool RowHasNet(const CFPRow& row, uint64_t net)
{
    // Null entries in the row are skipped. Net 0 would match pads that carry net 0, so the caller
    // asks only for nonzero nets.
    return std::any_of(row.pads.begin(), row.pads.end(), [net](const CDbFlash* p) { return p && p->GetNet() == net; });
}

}  // namespace

CSolderMaskChecks::CSolderMaskChecks(const CSolderMask& settings, CLayerTable* design)
    : CMask(settings, design),
      fixByShaving(settings.FixByShaving),
      desiredOversize(settings.DesiredOversize),
      minimumOversize(settings.MinimumOversize),
      openingSpacing(settings.OpeningSpacing),
      traceSpacing(settings.TraceSpacing),
      alignmentTolerance(settings.AlignmentTolerance)
{
}

void CSolderMaskChecks::CheckMissingOpenings(int& errorCount)
{
    SetPromptText("checking mask openings...");
    for (int i = 0; i < electricalPads.Count(); ++i) {
        CheckAbort();
        // A pad with any other match state is passed over here, so this has to run after the
        // association has set the states.
        if (electricalPads.match[static_cast<size_t>(i)] != MASK_UNMATCHED)
            continue;
        CFPRow* row = electricalPads.RowAt(i);
        CDbItem* pad = electricalPads.At(i).item;
        if (row) {
            // Each unmatched pad of a fine-pitch row leads to the same row, so the row is marked
            // at its first pad. A row of 20 unmatched pads gives one error, placed on its centre
            // pad, instead of 20.
            if (IsRowReported(row))
                continue;
            SetRowReported(row);
            pad = row->centrePad ? row->centrePad : row->GetCentrePad();
        }
        auto* error = new CSMMissingMaskPadError(pad, row != nullptr, finePitchSpacing, finePitchEdgeToEdge);
        error->oversize = desiredOversize;
        if (maskLayer)
            error->maskLayer.SetIndex(maskLayer->GetNumber());
        AddError(error, errorCount, kSolder);
        // Without a mask layer the error is still reported, but there is nowhere to add an
        // opening. A row takes precedence over its pad, so that one opening is made for the whole
        // row.
        if (fixErrors && maskLayer) {
            if (row)
                AddRowOpening(*error, *row, *maskLayer);
            else if (pad)
                AddPadOpening(*error, *pad, *maskLayer);
        }
        // The limit is tested after the fix: with maxErrors at 100, error 101 is still recorded
        // and, when asked, fixed before the loop ends.
        if (errorCount > maxErrors)
            return;
    }
}

void CSolderMaskChecks::CheckAlignment(int& errorCount)
{
    ForEachPairedOpening("checking mask opening alignment...", errorCount, [&](int i, int e) {
        bool isRow = false;
        CDbItem* pad = nullptr;
        CFPRow* row = nullptr;
        ResolveOpening(i, isRow, pad, row);
        const CPadRec& opening = maskPads.At(i);
        // An opening that serves a row is measured against the row's centre, not against the
        // single pad it was paired with, which may sit at one end of the row. The fix below moves
        // the opening to the same reference point.
        const int distance = row ? RowCentreDistance(opening, *row) : CentreDistance(opening, electricalPads.At(e));
        // The tolerance itself passes: with a tolerance of 5, a distance of 5 is accepted and 6 is
        // an error.
        if (distance <= alignmentTolerance)
            return;
        auto* error = new CSMMisalignmentError(opening.item, pad, isRow, finePitchSpacing, finePitchEdgeToEdge);
        error->tolerance = alignmentTolerance;
        error->distance = distance;
        AddError(error, errorCount, kSolder);
        if (fixErrors)
            MoveOpening(*error, row ? row->GetCentre() : pad->GetLocation());
    });
}

void CSolderMaskChecks::CheckMinimumSize(int& errorCount)
{
    ForEachPairedOpening("checking mask opening minimum size...", errorCount, [&](int i, int) {
        bool isRow = false;
        CDbItem* pad = nullptr;
        CFPRow* row = nullptr;
        ResolveOpening(i, isRow, pad, row);
        const CPadRec& opening = maskPads.At(i);
        // The opening's aperture now: a fix of the run may have changed it.
        CAperture* ap = opening.item && opening.item->IsGerber()
            ? static_cast<CDbGerber*>(opening.item)->GetItemAperture()
            : nullptr;
        if (!ap || !pad)
            return;
        // The oversize counts both sides. A round pad of 100 under a round opening of 108 has 4 on
        // each side and an oversize of 8, which passes a minimum of 8. An opening smaller than its
        // pad gives a negative value.
        const int actual = OversizeOver(*ap, pad, row);
        if (actual >= minimumOversize)
            return;
        auto* error = new CSMMinSizeError(opening.item, pad, isRow, finePitchSpacing, finePitchEdgeToEdge);
        // The fix receives nothing but the error, so the desired size must be stored before it is
        // called.
        error->desired = desiredOversize;
        error->minimum = minimumOversize;
        error->actual = actual;
        AddError(error, errorCount, kSolder);
        if (fixErrors)
            ResizeToDesired(*error);
    });
}

void CSolderMaskChecks::CheckOpeningSpacing(int& errorCount)
{
    const int n = maskPads.Count();
    // Leaves before the index is dereferenced below.
    if (n == 0)
        return;
    CCheckProgress progress("checking mask opening spacing...");
    const int h = maskPads.index->largestPad / 2;
    // The list is sorted by x, then y: the records of one x form a run, sorted by y. Within a run
    // only the y window of the pair test can hold an opening closer than the limit (farther
    // centres give the limit at once), so each run is entered by binary search.
    std::vector<int> runEnd(static_cast<size_t>(n));
    int largest = 0;
    // Filled from the back, so each record can copy the run end of its right-hand neighbour. For
    // the x values 5, 5, 5, 9 the ends are 3, 3, 3, 4. The same pass finds the largest opening,
    // which the y window needs.
    for (int i = n - 1; i >= 0; --i) {
        const bool last = i == n - 1 || maskPads.At(i + 1).x != maskPads.At(i).x;
        runEnd[static_cast<size_t>(i)] = last ? i + 1 : runEnd[static_cast<size_t>(i) + 1];
        largest = std::max(largest, ItemSize(maskPads.At(i).item));
    }
    const std::vector<CPadRec>& pads = maskPads.index->pads;
    for (int i = 0; i < n; ++i) {
        progress.At(i, n);
        CheckAbort();
        const CPadRec& a = maskPads.At(i);
        if (!IsLiveItem(a.item))
            continue;
        const int reach = ItemWidth(a.item) / 2 + openingSpacing;
        // The window must allow for the largest possible neighbour, because b is not known yet.
        // With an opening of 60, a largest of 100 and a spacing of 10 it is 30 + 50 + 10 = 90, so
        // an opening at y 200 looks from 110 to 290. The sum is 64-bit so that coordinates near
        // the int range do not wrap.
        const int64_t window = static_cast<int64_t>(ItemSize(a.item) / 2) + largest / 2 + openingSpacing;
        // Starts at i + 1, which may lie inside the opening's own run; runEnd holds for any
        // position in a run, so the rest of it is searched first. Since j is always greater than
        // i, each pair is measured at most once.
        for (int run = i + 1; run < n; run = runEnd[static_cast<size_t>(run)]) {
            // Sorted by x: no later opening can be closer.
            if (a.EndsLeftOf(reach, maskPads.At(run), h))
                break;
            const int stop = runEnd[static_cast<size_t>(run)];
            const int64_t low = static_cast<int64_t>(a.y) - window;
            int j = static_cast<int>(std::lower_bound(pads.begin() + run, pads.begin() + stop, low,
                                                      [](const CPadRec& r, int64_t y) { return r.y < y; }) -
                                     pads.begin());
            for (; j < stop && static_cast<int64_t>(maskPads.At(j).y) - a.y <= window; ++j) {
                const CPadRec& b = maskPads.At(j);
                if (!IsLiveItem(b.item))
                    continue;
                const int s = OpeningSpacing(a, b, openingSpacing);
                // Distant pairs come back as the limit itself, so they must count as passing, as
                // does a gap exactly equal to the limit.
                if (s >= openingSpacing)
                    continue;
                bool isRowA = false, isRowB = false;
                CDbItem* padA = nullptr;
                CDbItem* padB = nullptr;
                CFPRow* rowA = nullptr;
                CFPRow* rowB = nullptr;
                ResolveOpening(i, isRowA, padA, rowA);
                ResolveOpening(j, isRowB, padB, rowB);
                auto* error = new CSMSpacingError(a.item, b.item, padA, padB, isRowA, isRowB, finePitchSpacing,
                                                  finePitchEdgeToEdge);
                error->desired = desiredOversize;
                error->minimum = minimumOversize;
                error->spacing = openingSpacing;
                error->actual = s;
                AddError(error, errorCount, kSolder);
                // Both openings need a known pad before a fix is tried; otherwise the error is
                // only reported.
                if (fixErrors && padA && padB) {
                    if (fixByShaving)
                        ShaveSpacingFix(*error, rowA, rowB, false);
                    else
                        ResizeSpacingFix(*error, rowA, rowB, false);
                }
                if (errorCount > maxErrors)
                    return;
            }
        }
    }
}

void CSolderMaskChecks::CheckOpeningToTrace(int& errorCount)
{
    const int n = maskPads.Count();
    if (n == 0 || !electricalLayer)
        return;
    CSortedLayerItems traces(electricalLayer, SLI_NO_PADS, kTracePiece);
    if (traces.drawCount == 0)
        return;
    // Progress and polygon cache start only after the early returns, so a layer without draws sets
    // up neither.
    CCheckProgress progress("checking mask opening to trace spacing...");
    CPolygonCacheScope polygons;
    // The draw pieces by the square cells their boxes (grown by half the width) cover, so that an
    // opening meets only the pieces around it; a long column of pads then costs no more than a
    // short one. A piece whose box lies farther than the limit gives the limit at once.
    std::vector<CPadRec> segments(static_cast<size_t>(traces.drawCount));
    std::unordered_map<int64_t, std::vector<int>> cells;
    // Division that rounds down, also for negative values: -1 and -254000 fall in cell -1, -254001
    // in cell -2. Plain integer division would merge the cells on both sides of zero into one of
    // double width.
    const auto cellOf = [](int64_t v) { return v >= 0 ? v / kTraceCell : -((-v + kTraceCell - 1) / kTraceCell); };
    // Packs two cell numbers into one key, which stays unique while cy fits a signed 32-bit
    // number. Cell (1, -1) gives 4294967295, beyond any key with cx 0.
    const auto key = [](int64_t cx, int64_t cy) { return cx * 4294967296LL + cy; };
    for (int d = 0; d < traces.drawCount; ++d) {
        const CDrawRec& draw = traces.draws[static_cast<size_t>(d)];
        CPadRec& segment = segments[static_cast<size_t>(d)];
        // The segment is a pad record put to another use: x and y are one end of the piece, and
        // layer and tool hold the x and y of the other end.
        draw.ToSegment(traces.ends[static_cast<size_t>(draw.endIndex)], draw.endIndex, segment);
        const int64_t w = ItemWidth(segment.item) / 2;
        const int64_t x1 = std::min<int64_t>(segment.x, segment.layer) - w, x2 = std::max<int64_t>(segment.x, segment.layer) + w;
        const int64_t y1 = std::min<int64_t>(segment.y, segment.tool) - w, y2 = std::max<int64_t>(segment.y, segment.tool) + w;
        // The piece is entered in each cell its box touches, even those a diagonal piece never
        // crosses; the box distance test below drops such candidates. A thin horizontal piece of
        // full length takes three or four cells.
        for (int64_t cx = cellOf(x1); cx <= cellOf(x2); ++cx)
            for (int64_t cy = cellOf(y1); cy <= cellOf(y2); ++cy)
                cells[key(cx, cy)].push_back(d);
    }
    std::unordered_map<const CDbItem*, int> measured;
    std::vector<int> near;
    for (int i = 0; i < n; ++i) {
        progress.At(i, n);
        CheckAbort();
        const CPadRec& s = maskPads.At(i);
        if (!IsLiveItem(s.item))
            continue;
        // Coordinates beyond the index's range end the command with its bounds message.
        CoordToGridCell(s.x);
        // An opening without a partner has no net to compare, so traces of every net count against
        // it.
        const int p = PartnerOf(i);
        const CPadRec* partner = p >= 0 ? &electricalPads.At(p) : nullptr;
        const CFPRow* partnerRow = p >= 0 ? electricalPads.RowAt(p) : nullptr;
        // The trace's half width is already in its box, so the limit adds only the opening's half
        // size to the spacing: size 60 and spacing 10 give 40. The cell search and the box test
        // must use the same limit.
        const int64_t limit = static_cast<int64_t>(traceSpacing) + ItemSize(s.item) / 2;
        near.clear();
        for (int64_t cx = cellOf(s.x - limit); cx <= cellOf(s.x + limit); ++cx)
            for (int64_t cy = cellOf(s.y - limit); cy <= cellOf(s.y + limit); ++cy)
                if (auto c = cells.find(key(cx, cy)); c != cells.end())
                    near.insert(near.end(), c->second.begin(), c->second.end());
        // In the order of the sorted draws, as a sweep meets them.
        std::sort(near.begin(), near.end());
        // A piece that spans several cells was collected once for each, and unique removes only
        // neighbouring duplicates, so the sort must come first. The order also decides which trace
        // is reported: the first that is too close, not the nearest.
        near.erase(std::unique(near.begin(), near.end()), near.end());
        measured.clear();
        for (int d : near) {
            const CPadRec& segment = segments[static_cast<size_t>(d)];
            if (!segment.item || segment.item->IsClear())
                continue;
            // Traces of the opening's own net never count.
            const uint64_t net = segment.item->GetNet();
            // A trace with net 0 is never taken for the opening's own, even when the pad's net is
            // 0 too. For a row, the net of any of its pads excuses the trace.
            if (partner && net != 0) {
                if (partnerRow && RowHasNet(*partnerRow, net))
                    continue;
                if (partner->item && partner->item->GetNet() == net)
                    continue;
            }
            if (PointToDrawBoxDistance(TPt<int>(s.x, s.y), segment) >= limit)
                continue;
            // The pieces of one item (a polygon's edges, a long draw) measure the whole item: once
            // per opening.
            int t = traceSpacing;
            // Only passing distances are ever reused, because a distance below the limit ends the
            // loop for this opening.
            if (auto known = measured.find(segment.item); known != measured.end()) {
                t = known->second;
            } else {
                t = OpeningToDrawSpacing(s, segment, traceSpacing);
                measured.emplace(segment.item, t);
            }
            if (t >= traceSpacing)
                continue;
            bool isRow = false;
            CDbItem* pad = nullptr;
            CFPRow* row = nullptr;
            ResolveOpening(i, isRow, pad, row);
            auto* error = new CSMTraceError(s.item, segment.item, pad, isRow, finePitchSpacing, finePitchEdgeToEdge);
            error->desired = desiredOversize;
            error->minimum = minimumOversize;
            error->spacing = traceSpacing;
            error->actual = t;
            AddError(error, errorCount, kSolder);
            if (fixErrors && pad) {
                if (fixByShaving)
                    ShaveTraceFix(*error, row);
                else
                    ResizeTraceFix(*error, row);
            }
            if (errorCount > maxErrors)
                return;
            break;  // one trace error per opening
        }
    }
}
