/*
 * Repeats a step area wherever the parts it covers occur again on the same board side. A single
 * covered part is matched by footprint alone, and the turn comes from the part angles. Several
 * covered parts go through CStepPatternMatch, which reduces them to distances and angles from an
 * anchor and finds one group per FindMatch call. The matched group leaves the candidates before
 * the next call, which ends the loop and keeps a part from serving two copies. Angles are
 * thousandths of a degree, reduced to one turn before they are compared.
 */
#include "stencil/steps/StepAreaCopy.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "appsvc/StatusServices.h"
#include "assembly/parts/PartRecord.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "stencil/steps/StepRegions.h"

namespace {

constexpr int kFullCircle = 360000;

// Subtracts in double, so int coordinates far apart cannot overflow, and drops the fraction:
// offsets of 1 and 1 give 1.
int64_t Distance(const TPt<int>& a, const TPt<int>& b)
{
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    return static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
}

// The polar angle of the vector from a to b.
int AngleFromTo(const TPt<int>& a, const TPt<int>& b)
{
    return StepPolarAngle(static_cast<int64_t>(b.x) - a.x, static_cast<int64_t>(b.y) - a.y);
}

// Inclusive, unlike the angle test: with 500 wanted, 490 and 510 pass and 511 does not.
bool WithinDistance(int64_t measured, int32_t wanted)
{
    return std::llabs(measured - wanted) <= kStepCopyDistanceTolerance;
}

// A part without extents counts as area 0, so it sorts behind parts with as many pins and a real
// box.
double ExtentsArea(const CPartBlock& part)
{
    TRct<int> box;
    if (!StepPartExtents(part, box))
        return 0;
    return (static_cast<double>(box.x2) - box.x1) * (static_cast<double>(box.y2) - box.y1);
}

// The copies share one frame, opened by the first.
class CCopyFrame {
public:
    CCopyFrame() = default;
    CCopyFrame(const CCopyFrame&) = delete;
    CCopyFrame& operator=(const CCopyFrame&) = delete;
    ~CCopyFrame()
    {
        // A search that never calls Copy has opened no frame, so there is none to end.
        if (m_open)
            UndoRecorder().EndUndoFrame("Copy Step Polygon");
    }
    void Copy(const CDbItem& area, const TPt<int>& from, const TPt<int>& to, int rotation, int& copies)
    {
        if (!m_open) {
            UndoRecorder().BeginUndoFrame();
            m_open = true;
        }
        if (CopyStepPolygon(area, from, to, rotation))
            ++copies;
    }

private:
    bool m_open = false;
};

class CBusyScope {
public:
    CBusyScope() { SetBusy(true, false); }
    ~CBusyScope() { SetBusy(false, false); }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;
};

int CopyToLikeParts(const CDbItem& area, const CPartBlock& p, const std::vector<CPartBlock*>& candidates)
{
    int copies = 0;
    CCopyFrame frame;
    for (const CPartBlock* q : candidates) {
        if (q->Id == p.Id || q->FootPrintId != p.FootPrintId)
            continue;
        // The area turns as much as the part does: p at 90000 and q at 0 give -90000, reduced to
        // 270000.
        const int rotation = ReduceStepAngle(static_cast<int64_t>(q->GetAngle()) - p.GetAngle());
        frame.Copy(area, p.Location, q->Location, rotation, copies);
    }
    return copies;
}

}  // namespace

int StepPolarAngle(int64_t x, int64_t y)
{
    // Absolute values keep d within 0..90000 and the signs then pick the quadrant: (0, -5) gives d
    // = 90000 and the angle 270000.
    const double degrees = std::atan2(std::fabs(static_cast<double>(y)), std::fabs(static_cast<double>(x))) * 180.0 /
        std::numbers::pi;
    const int64_t d = static_cast<int64_t>(degrees * 1000.0);
    int64_t angle = 0;
    if (x >= 0)
        angle = y < 0 ? kFullCircle - d : d;
    else
        angle = y < 0 ? 180000 + d : 180000 - d;
    // Needed for a y just below the axis: d truncated to 0 makes 360000, which must read as 0.
    return ReduceStepAngle(angle);
}

int ReduceStepAngle(int64_t angle)
{
    // The remainder keeps the sign of the dividend, so a negative angle needs one more turn added.
    angle %= kFullCircle;
    if (angle < 0)
        angle += kFullCircle;
    return static_cast<int>(angle);
}

int StepAngleGap(int a, int b)
{
    // For 350000 and 20000, d is 330000 and the shorter way round is 30000.
    const int d = ReduceStepAngle(static_cast<int64_t>(a) - b);
    return std::min(d, kFullCircle - d);
}

bool GetPasteSide(const CDbItem& item, bool& top)
{
    // top is written only on success, so callers test the result before they use the side.
    const CLayer* layer = item.GetLayer();
    if (!layer || (layer->Type != LT_PASTE_TOP && layer->Type != LT_PASTE_BOT))
        return false;
    top = layer->Type == LT_PASTE_TOP;
    return true;
}

void CollectSideParts(const CLayerTable& table, bool top, std::vector<CPartBlock*>& parts)
{
    for (CPartBlock* part : table.GetPartBlocks())
        if (part->Top == top)
            parts.push_back(part);
}

bool FindPartsInStepArea(const CLayerTable& table, const CDbItem& area, std::vector<CPartBlock*>& parts)
{
    bool top = true;
    if (area.GetType() != ITEM_POLY || !GetPasteSide(area, top))
        return false;
    const auto& poly = static_cast<const CDbPoly&>(area);
    const TRct<int> box = area.GetExtents();
    // Tracks this call alone, since parts is appended to and may already hold entries.
    bool any = false;
    for (CPartBlock* part : table.GetPartBlocks())
        if (part->Top == top && box.Contains(part->Location) && poly.ContainsPoint(part->Location)) {
            parts.push_back(part);
            any = true;
        }
    return any;
}

bool CopyStepPolygon(const CDbItem& area, const TPt<int>& from, const TPt<int>& to, int rotation)
{
    CLayer* layer = area.GetLayer();
    if (!layer)
        return false;
    std::unique_ptr<CDbItem> copy(area.Clone());
    // The move comes first and brings from onto to, so the turn about to leaves that point in
    // place. In the other order the copy would swing around a point it has not reached yet.
    copy->Offset(TPt<int>(to.x - from.x, to.y - from.y));
    if (rotation != 0)
        copy->Rotate(rotation, to);
    return layer->AddItem(copy.get(), SLOT_INDEXED, true, false);
}

CStepPatternMatch::CStepPatternMatch(const std::vector<CPartBlock*>& parts)
{
    for (const CPartBlock* part : parts) {
        CPartPlacement r;
        r.Location = part->Location;
        r.PartId = part->Id;
        r.FootprintId = static_cast<int32_t>(part->FootPrintId);
        r.PinCount = PartPinCount(*part);
        r.Area = ExtentsArea(*part);
        r.Distance = static_cast<int32_t>(Distance(TPt<int>(0, 0), part->Location));
        m_placements.push_back(r);
    }
    std::stable_sort(m_placements.begin(), m_placements.end(), [](const CPartPlacement& a, const CPartPlacement& b) {
        if (a.PinCount != b.PinCount)
            return a.PinCount > b.PinCount;
        // Areas less than half a unit apart rank as equal, and the stable sort then keeps the
        // incoming order.
        return std::llround(a.Area - b.Area) > 0;
    });
    if (m_placements.empty())
        return;
    // Measured after the sort, because the sort decides which part is the anchor.
    const TPt<int> anchor = m_placements.front().Location;
    std::size_t farthest = 0;
    for (std::size_t i = 0; i < m_placements.size(); ++i) {
        CPartPlacement& r = m_placements[i];
        r.Distance = static_cast<int32_t>(Distance(anchor, r.Location));
        r.Angle = AngleFromTo(anchor, r.Location);
        if (r.Distance > m_placements[farthest].Distance)
            farthest = i;
    }
    // 0 means no part lies away from the anchor, and 1 is already in place. A far reference gives
    // the steadier angle, as a small shift turns a long line less than a short one.
    if (farthest > 1)
        std::swap(m_placements[1], m_placements[farthest]);
}

// Adding g to the angle from a candidate back to p gives its angle as if the group were not
// turned, comparable with the record. The first candidate that fits is taken and not reconsidered.
// On failure the partial group stays in m_matched until FindMatch clears it.
bool CStepPatternMatch::MatchRest(const std::vector<CPartBlock*>& candidates, const CPartBlock& p, int g)
{
    for (std::size_t k = 2; k < m_placements.size(); ++k) {
        const CPartPlacement& record = m_placements[k];
        CPartBlock* found = nullptr;
        for (CPartBlock* c : candidates) {
            if (static_cast<int32_t>(c->FootPrintId) != record.FootprintId ||
                std::find(m_matched.begin(), m_matched.end(), c) != m_matched.end() ||
                !WithinDistance(Distance(p.Location, c->Location), record.Distance))
                continue;
            // Angles compared on the circle: 359.900 and 0.100 degrees lie 0.2 apart.
            const int angle = ReduceStepAngle(static_cast<int64_t>(g) + AngleFromTo(c->Location, p.Location));
            if (StepAngleGap(angle, record.Angle) < kStepCopyAngleTolerance) {
                found = c;
                break;
            }
        }
        if (!found)
            return false;
        m_matched.push_back(found);
    }
    return true;
}

bool CStepPatternMatch::FindMatch(const std::vector<CPartBlock*>& candidates)
{
    m_matched.clear();
    if (m_placements.size() < 2)
        return false;
    const CPartPlacement& a = m_placements[0];
    const CPartPlacement& r = m_placements[1];
    for (CPartBlock* p : candidates) {
        if (static_cast<int32_t>(p->FootPrintId) != a.FootprintId)
            continue;
        for (CPartBlock* q : candidates) {
            if (q == p || static_cast<int32_t>(q->FootPrintId) != r.FootprintId ||
                !WithinDistance(Distance(p->Location, q->Location), r.Distance))
                continue;
            m_matched = {p, q};
            // The angle runs from q back to p, so g carries an extra half turn that the rotation
            // below takes out. With the reference at angle 0 in the pattern and q at 90000 from p,
            // the way back is 270000, g is 90000 and the rotation 180000 - 90000 = 90000.
            const int g = ReduceStepAngle(static_cast<int64_t>(r.Angle) - AngleFromTo(q->Location, p->Location));
            if (MatchRest(candidates, *p, g)) {
                m_anchor = p->Location;
                m_rotation = ReduceStepAngle(180000 - static_cast<int64_t>(g));
                return true;
            }
            m_matched.clear();
        }
    }
    return false;
}

int CopyStepAreaToParts(CLayerTable& table, const CDbItem& area, const std::vector<CPartBlock*>& inside)
{
    bool top = true;
    if (inside.empty() || !GetPasteSide(area, top))
        return 0;
    std::vector<CPartBlock*> candidates;
    CollectSideParts(table, top, candidates);
    // FindMatch needs at least two records, so a lone part takes the footprint route.
    if (inside.size() == 1)
        return CopyToLikeParts(area, *inside.front(), candidates);

    CBusyScope busy;
    // The covered parts go first, or the pattern could find itself and lay a copy on the original.
    std::erase_if(candidates, [&](const CPartBlock* c) {
        return std::find(inside.begin(), inside.end(), c) != inside.end();
    });
    CStepPatternMatch pattern(inside);
    const TPt<int> anchor = pattern.Placements().front().Location;
    int copies = 0;
    // Declared after busy and so destroyed before it: the undo frame closes while the busy state
    // is still on.
    CCopyFrame frame;
    while (pattern.FindMatch(candidates)) {
        frame.Copy(area, anchor, pattern.MatchedAnchor(), pattern.MatchedRotation(), copies);
        const std::vector<CPartBlock*>& matched = pattern.Matched();
        // Each match removes at least two parts, so the loop ends. matched refers to the pattern's
        // own list and must be used before the next FindMatch clears it.
        std::erase_if(candidates, [&](const CPartBlock* c) {
            return std::any_of(matched.begin(), matched.end(), [&](const CPartBlock* m) { return m->Id == c->Id; });
        });
    }
    return copies;
}
