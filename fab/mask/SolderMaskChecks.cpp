#include "fab/mask/SolderMaskChecks.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "fab/PadRows.h"
#include "fab/mask/MaskFixes.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "netshared/SortedLayerItems.h"

namespace {

constexpr const char* kSolder = "Solder";
constexpr int kTracePiece = 635000;  // 0.25 inch: the longest draw piece of the trace index

// Ends the status-bar progress whichever way the check leaves.
class CCheckProgress {
public:
    explicit CCheckProgress(const char* caption) : m_handle(BeginProgress(caption)) {}
    ~CCheckProgress() { EndProgress(m_handle); }
    CCheckProgress(const CCheckProgress&) = delete;
    CCheckProgress& operator=(const CCheckProgress&) = delete;
    void At(int i, int n) { SetProgressPos(m_handle, n > 0 ? static_cast<int>(100LL * i / n) : 0); }

private:
    ProgressHandle m_handle;
};

// The row holds a pad of the net.
bool RowHasNet(const CFPRow& row, uint64_t net)
{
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
        if (electricalPads.match[static_cast<size_t>(i)] != MASK_UNMATCHED)
            continue;
        CFPRow* row = electricalPads.RowAt(i);
        CDbItem* pad = electricalPads.At(i).item;
        if (row) {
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
        if (fixErrors && maskLayer) {
            if (row)
                AddRowOpening(*error, *row, *maskLayer);
            else if (pad)
                AddPadOpening(*error, *pad, *maskLayer);
        }
        if (errorCount > maxErrors)
            return;
    }
}

void CSolderMaskChecks::CheckAlignment(int& errorCount)
{
    SetPromptText("checking mask opening alignment...");
    for (int i = 0; i < maskPads.Count(); ++i) {
        CheckAbort();
        const int e = PartnerOf(i);
        if (e < 0)
            continue;
        bool isRow = false;
        CDbItem* pad = nullptr;
        CFPRow* row = nullptr;
        ResolveOpening(i, isRow, pad, row);
        const CPadRec& opening = maskPads.At(i);
        const int distance = row ? RowCentreDistance(opening, *row) : CentreDistance(opening, electricalPads.At(e));
        if (distance <= alignmentTolerance)
            continue;
        auto* error = new CSMMisalignmentError(opening.item, pad, isRow, finePitchSpacing, finePitchEdgeToEdge);
        error->tolerance = alignmentTolerance;
        error->distance = distance;
        AddError(error, errorCount, kSolder);
        if (fixErrors)
            MoveOpening(*error, row ? row->GetCentre() : pad->GetLocation());
        if (errorCount > maxErrors)
            return;
    }
}

void CSolderMaskChecks::CheckMinimumSize(int& errorCount)
{
    SetPromptText("checking mask opening minimum size...");
    for (int i = 0; i < maskPads.Count(); ++i) {
        CheckAbort();
        if (PartnerOf(i) < 0)
            continue;
        bool isRow = false;
        CDbItem* pad = nullptr;
        CFPRow* row = nullptr;
        ResolveOpening(i, isRow, pad, row);
        const CPadRec& opening = maskPads.At(i);
        CAperture* ap = opening.item ? opening.item->GetAperture(opening.code) : nullptr;
        if (!ap || !pad)
            continue;
        const int actual = OversizeOver(*ap, pad, row);
        if (actual >= minimumOversize)
            continue;
        auto* error = new CSMMinSizeError(opening.item, pad, isRow, finePitchSpacing, finePitchEdgeToEdge);
        error->desired = desiredOversize;
        error->minimum = minimumOversize;
        error->actual = actual;
        AddError(error, errorCount, kSolder);
        if (fixErrors)
            ResizeToDesired(*error);
        if (errorCount > maxErrors)
            return;
    }
}

void CSolderMaskChecks::CheckOpeningSpacing(int& errorCount)
{
    const int n = maskPads.Count();
    if (n == 0)
        return;
    CCheckProgress progress("checking mask opening spacing...");
    const int h = maskPads.index->largestPad / 2;
    for (int i = 0; i < n; ++i) {
        progress.At(i, n);
        CheckAbort();
        const CPadRec& a = maskPads.At(i);
        const int reach = ItemWidth(a.item) / 2 + openingSpacing;
        for (int j = i + 1; j < n; ++j) {
            const CPadRec& b = maskPads.At(j);
            // Sorted by x: no later opening can be closer.
            if (a.EndsLeftOf(reach, b, h))
                break;
            const int s = OpeningSpacing(a, b, openingSpacing);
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

void CSolderMaskChecks::CheckOpeningToTrace(int& errorCount)
{
    const int n = maskPads.Count();
    if (n == 0 || !electricalLayer)
        return;
    CSortedLayerItems traces(electricalLayer, SLI_NO_PADS, kTracePiece);
    if (traces.drawCount == 0)
        return;
    if (traces.drawGrid.empty())
        traces.BuildDrawGrid();
    CCheckProgress progress("checking mask opening to trace spacing...");
    const int reach = traces.largestDraw / 2 + traces.step + traceSpacing;
    for (int i = 0; i < n; ++i) {
        progress.At(i, n);
        CheckAbort();
        const CPadRec& s = maskPads.At(i);
        const int p = PartnerOf(i);
        const CPadRec* partner = p >= 0 ? &electricalPads.At(p) : nullptr;
        const CFPRow* partnerRow = p >= 0 ? electricalPads.RowAt(p) : nullptr;
        const int e = ItemWidth(s.item) / 2;
        const int64_t left = static_cast<int64_t>(s.x) - reach - e;
        const int cell = CoordToGridCell(static_cast<int>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)));
        int d = traces.drawGrid.empty() ? 0 : traces.drawGrid[static_cast<size_t>(cell)];
        for (; d >= 0 && d < traces.drawCount; ++d) {
            const CDrawRec& draw = traces.draws[static_cast<size_t>(d)];
            CPadRec segment;
            draw.ToSegment(traces.ends[static_cast<size_t>(draw.endIndex)], draw.endIndex, segment);
            const int w = ItemWidth(segment.item) / 2;
            if (s.EndsLeftOf(e, segment, w + traceSpacing))
                break;
            if (!segment.item || segment.item->IsClear())
                continue;
            // Traces of the opening's own net never count.
            const uint64_t net = segment.item->GetNet();
            if (partner && net != 0) {
                if (partnerRow && RowHasNet(*partnerRow, net))
                    continue;
                if (partner->item && partner->item->GetNet() == net)
                    continue;
            }
            const int t = OpeningToDrawSpacing(s, segment, traceSpacing);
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
