/*
 * Finds silkscreen lines that come too close to pads, and either reports them, cuts them back or
 * counts them. Items are broken into straight lines by SilkItemLines, each line is compared with
 * the nearby part of a pad table sorted by x, and CutBackPieces works out what remains outside a
 * pad's zone. CheckSilkscreenClearance records errors with proposed pieces and leaves the layer
 * alone, while FixSilkscreenClearance replaces items on the layer inside one undo frame. The
 * caller's aperture table and pad table are shared by all these steps and must outlive the run.
 */
#include "fab/silkscreen/SilkClearance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "fab/ItemGap.h"
#include "fab/ItemPolys.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "netshared/ContactTests.h"
#include "netshared/EdgeSpacing.h"
#include "netshared/SortedLayerItems.h"

namespace {

constexpr uint32_t kSilkViaFlag = 0x80000000u;
constexpr int kSilkPolyStep = 10000;

// Codes outside 0 to kDCodeCount are pulled to the nearest end, so the table must have kDCodeCount
// + 1 entries and must not be null; the public functions test for null before they get here.
const tagAPINFO& SilkApInfo(const tagAPINFO* table, int code) { return table[std::clamp(code, 0, kDCodeCount)]; }

// The caller owns the returned object. A check type outside these four gives null, which Piece
// takes as nothing to report.
CDrcPadToSilkError* NewSilkError(int checkType)
{
    switch (checkType) {
    case 57:
        return new CDrcPadToSilkTopError;
    case 58:
        return new CDrcPadToSilkBotError;
    case 71:
        return new CDrcViaToSilkTopError;
    case 72:
        return new CDrcViaToSilkBotError;
    default:
        return nullptr;
    }
}

struct SilkPiece {
    TPt<int> a, b;
};

// Declared ahead of its definition because CSilkClearanceRun::CutBack calls it.
bool CutBackPieces(const tagSILKCLEARANCE& how, int spacing, const CPadRec& p, TPt<int> a, TPt<int> b, int code,
                   std::vector<SilkPiece>& out);

// The line comes closer to the pad than the spacing, or an end of it lies in the box of a pad
// that is not round.
bool SilkLineConflicts(const tagSILKCLEARANCE& how, int spacing, const CPadRec& p, const CPadRec& seg, TPt<int> a,
                       TPt<int> b)
{
    if (EdgesCloserThan(p, seg, how.apertures, how.apertures, spacing, kEdgeTouchMode))
        return true;
    const tagAPINFO& pad = SilkApInfo(how.apertures, p.code);
    if (pad.shape == ApShapeRound)
        return false;
    // The box is the pad's own, without spacing or line width, and its edge counts as inside: a
    // width of 100 accepts x offsets from -50 to 50. The differences are taken in 64 bits so that
    // far-apart coordinates cannot overflow.
    auto inBox = [&](TPt<int> q) {
        return std::llabs(int64_t(q.x) - p.x) <= pad.width / 2 && std::llabs(int64_t(q.y) - p.y) <= pad.height / 2;
    };
    return inBox(a) || inBox(b);
}

// The pads of the table the line a-b (ends in x order) conflicts with, in x order; false from
// the visitor stops the walk.
template <class Visit>
void ForEachSilkConflict(const CSortedLayerItems& pads, const tagSILKCLEARANCE& how, int spacing, TPt<int> a,
                         TPt<int> b, int code, Visit&& visit)
{
    const tagAPINFO& line = SilkApInfo(how.apertures, code);
    const int64_t h = std::max(line.width, line.height) / 2;
    // Taking half of the largest pad lets one x range serve for pads of different sizes. A
    // negative spacing counts as zero here, so the range never shrinks below the pad itself.
    const int64_t reach = pads.largestPad / 2 + std::max(spacing, 0);
    CPadRec seg;
    seg.x = a.x;
    seg.y = a.y;
    // A segment record keeps its second end in layer and tool, so these two fields hold b.x and
    // b.y and not a layer or tool number.
    seg.layer = b.x;
    seg.tool = b.y;
    seg.kind = PADREC_SEGMENT;
    seg.code = code;
    const CPadRec* first = pads.pads.data();
    const CPadRec* last = first + pads.padCount;
    // The binary search relies on the pads being sorted by x. With a.x = 1000, h = 5, a largest
    // pad of 100 and a spacing of 20, reach is 70 and the walk starts at the first pad with x >=
    // 925.
    const CPadRec* from =
        std::partition_point(first, last, [&](const CPadRec& p) { return int64_t(p.x) < int64_t(a.x) - h - reach; });
    for (const CPadRec* p = from; p != last; ++p) {
        // Pads further on have an even larger x, so none of them can be in reach. This holds only
        // if a is the left end, which is why callers order the ends first.
        if (int64_t(b.x) + h < int64_t(p->x) - reach)
            break;
        if (!(p->kind & PADREC_POINT) || !p->item)
            continue;
        if (how.excludeVias && (p->item->GetFlags() & kSilkViaFlag))
            continue;
        if (SilkLineConflicts(how, spacing, *p, seg, a, b) && !visit(*p))
            return;
    }
}

// The silkscreen lines of an item as the check takes them: a draw, the pieces of an arc, the
// lines of an unfilled polyline; empty for anything else.
std::vector<SilkPiece> SilkItemLines(const CDbItem& item)
{
    std::vector<SilkPiece> out;
    const int type = item.GetType();
    if (type == ITEM_DRAW) {
        const TLine<int> seg = item.GetSegment();
        out.push_back({seg.p1, seg.p2});
        return out;
    }
    std::vector<TPt<int>> points;
    bool closes = false;
    if (type == ITEM_ARC) {
        ArcChain(static_cast<const CDbArc&>(item), points);
    } else if (type == ITEM_POLY) {
        // A filled polyline yields no lines, so neither the check nor the repair touches it.
        if (IsFilledItem(static_cast<const CDbPoly&>(item)))
            return out;
        const CPolygon* outline = static_cast<const CDbPoly&>(item).GetOutline();
        if (!outline || outline->IsEmpty())
            return out;
        TPoly<int> core;
        MakeCorePoly(outline, core, kSilkPolyStep);
        for (int i = 0; i < core.GetCount(); ++i)
            points.push_back(core.GetAt(i));
        closes = outline->IsClosed();
    }
    // A closed outline needs the line from its last point back to its first. With only two points
    // that line would repeat the existing one, so it is left out.
    if (closes && points.size() > 2 && points.front() != points.back())
        points.push_back(points.front());
    // n points give n - 1 lines that join end to end; none or one point gives an empty result.
    // AddRun depends on this chaining when it rebuilds an item.
    for (size_t i = 1; i < points.size(); ++i)
        out.push_back({points[i - 1], points[i]});
    return out;
}

// Checks one silkscreen item after another and appends the errors to the current pass. The set of
// reported pairs lives as long as the object, so one object has to serve the whole layer. The
// setup must have a current pass, because the constructor dereferences it.
class CSilkClearanceRun {
public:
    CSilkClearanceRun(const CSortedLayerItems& pads, const tagSILKCLEARANCE& how, const CDrcSilkCheck& check,
                      CAnalysisSetup& setup)
        : m_pads(pads), m_how(how), m_setup(setup), m_pass(*setup.GetCurrentPass()), m_type(check.checkType),
          m_spacing(check.spacing - 10), m_viasOnly(check.checkType == 71 || check.checkType == 72)
    {}

    // The pieces of one silkscreen item; false at the error cap.
    bool Item(CDbItem& item)
    {
        const bool draw = item.GetType() == ITEM_DRAW;
        for (const SilkPiece& line : SilkItemLines(item))
            if (!Piece(item, line.a, line.b, item.GetDCodeValue(), draw))
                return false;
        return true;
    }

private:
    struct PairKey {
        const CDbItem* pad;
        const CDbItem* silk;
        bool operator==(const PairKey&) const = default;
    };
    struct PairHash {
        size_t operator()(const PairKey& k) const
        {
            return std::hash<const void*>()(k.pad) * 31u ^ std::hash<const void*>()(k.silk);
        }
    };

    // A via check (71 or 72) looks at vias alone, whatever excludeVias says; the other types take
    // all pads, less the vias when excludeVias is set.
    bool SkipsPad(const CPadRec& p) const
    {
        if (!(p.kind & PADREC_POINT) || !p.item)
            return true;
        const bool via = (p.item->GetFlags() & kSilkViaFlag) != 0;
        return m_viasOnly ? !via : (m_how.excludeVias && via);
    }

    bool Piece(CDbItem& source, TPt<int> a, TPt<int> b, int code, bool isDraw)
    {
        // Ends ordered by x, then y.
        if (a.x > b.x || (a.x == b.x && a.y > b.y))
            std::swap(a, b);
        const tagAPINFO& line = SilkApInfo(m_how.apertures, code);
        const int64_t h = std::max(line.width, line.height) / 2;
        const int64_t reach = m_pads.largestPad / 2 + std::max(m_spacing, 0);
        CPadRec seg;
        seg.x = a.x;
        seg.y = a.y;
        seg.layer = b.x;
        seg.tool = b.y;
        seg.kind = PADREC_SEGMENT;
        seg.code = code;
        const CPadRec* first = m_pads.pads.data();
        const CPadRec* last = first + m_pads.padCount;
        const CPadRec* from = std::partition_point(
            first, last, [&](const CPadRec& p) { return int64_t(p.x) < int64_t(a.x) - h - reach; });
        for (const CPadRec* p = from; p != last; ++p) {
            if (int64_t(b.x) + h < int64_t(p->x) - reach)
                break;
            if (SkipsPad(*p))
                continue;
            if (!Conflicts(*p, seg, a, b))
                continue;
            // One error stands for a pad and a source item, so an arc with ten lines near the same
            // pad is reported once, for the first of its lines that fails.
            if (m_reported.count(PairKey{p->item, &source}))
                continue;
            // The cap is tested only when another unreported pair conflicts, so reaching the limit
            // exactly with nothing further to report still returns true.
            if (m_setup.CountErrors() >= m_setup.maxErrors)
                return false;
            // A temporary draw stands for this single line, so that the gap is measured from the
            // line and not from the whole arc or polyline.
            const CDbDraw piece(a, b, code, source.GetFlags());
            CItemGap gap;
            MeasureItemGap(gap, p->item, &piece);
            // The clamp keeps the rounded value within a 32-bit int, whatever distance was
            // measured.
            const double d = std::clamp(gap.distance, -2e9, 2e9);
            const int distance = static_cast<int>(std::lround(d));
            // The measured gap has the last word: a pair that passed the conflict test is dropped
            // if its rounded distance reaches the spacing.
            if (distance >= m_spacing)
                continue;
            std::unique_ptr<CDrcPadToSilkError> e(NewSilkError(m_type));
            if (!e)
                return true;
            e->required = m_spacing;
            e->actual = distance;
            SetAnalysisItemRefFromItem(e->item, p->item);
            SetAnalysisItemRefFromItem(e->item2, &source);
            // Only a draw is replaced by its pieces; cutting an arc or a polyline is the work of
            // the silkscreen repair, which rebuilds what is left of it.
            bool found = true;
            if (isDraw)
                found = CutBack(*p, a, b, code, source, *e);
            // The state is 1 only for a draw whose cut was worked out. That includes a draw lying
            // wholly in the zone, where the list of pieces is empty because nothing would remain.
            e->SetFixState(isDraw && found ? 1 : 0);
            TRct<int> box = p->item->GetExtents();
            box.Cover(source.GetExtents());
            e->SetExtents(box);
            // The error is released to the list here, so everything that fills it in has to come
            // before this line.
            m_pass.Errors().Append(e.release());
            m_reported.insert(PairKey{p->item, &source});
        }
        return true;
    }

    bool Conflicts(const CPadRec& p, const CPadRec& seg, TPt<int> a, TPt<int> b) const
    {
        return SilkLineConflicts(m_how, m_spacing, p, seg, a, b);
    }

    // Stores the remaining pieces in the error as new draws with the source's code and flags; the
    // layer itself is not changed.
    bool CutBack(const CPadRec& p, TPt<int> a, TPt<int> b, int code, CDbItem& source, CDrcPadToSilkError& e) const
    {
        std::vector<SilkPiece> pieces;
        const bool found = CutBackPieces(m_how, m_spacing, p, a, b, code, pieces);
        for (const SilkPiece& piece : pieces)
            e.silkDraws.push_back(std::make_shared<CDbDraw>(piece.a, piece.b, code, source.GetFlags()));
        return found;
    }

    const CSortedLayerItems& m_pads;
    const tagSILKCLEARANCE& m_how;
    CAnalysisSetup& m_setup;
    CAnalysisPass& m_pass;
    int m_type;
    int m_spacing;
    bool m_viasOnly;
    std::unordered_set<PairKey, PairHash> m_reported;
};

}  // namespace

namespace {

// The pieces of the line that keep out of the pad's zone; false when the zone was met between
// two sample points only (nothing found to cut).
bool CutBackPieces(const tagSILKCLEARANCE& how, int spacing, const CPadRec& p, TPt<int> a, TPt<int> b, int code,
                   std::vector<SilkPiece>& out)
{
    const tagAPINFO& pad = SilkApInfo(how.apertures, p.code);
    const tagAPINFO& line = SilkApInfo(how.apertures, code);
    // The zone is the pad grown by half the line width plus the spacing on each side, so testing
    // the line's centre is enough. A pad of 100, a line of 10 and a spacing of 20 give 100 + 10 +
    // 40 = 150, or 75 from the centre.
    const int grow = std::max(line.width, line.height) + 2 * std::max(spacing, 0);
    const int w = pad.width + grow, hgt = pad.height + grow;
    // A pad that is not round is treated as its bounding rectangle.
    const int shape = pad.shape == ApShapeRound ? ApShapeRound : ApShapeRectangle;
    auto inside = [&](TPt<int> q) { return PointInPad(q.x, q.y, p.x, p.y, w, hgt, shape); };
    // Walks from one point toward another and returns where the inside state becomes the wanted
    // one. The tests below read a result equal to the target as no such point found.
    auto walk = [&](bool wanted, TPt<int> from, TPt<int> to) {
        TPt<int> r;
        FindEntryPoint(wanted, r.x, r.y, from.x, from.y, to.x, to.y, p.x, p.y, w, hgt, shape);
        return r;
    };
    // Drops pieces of no length and a piece equal to the whole line. The repair tests its pieces
    // again, so handing back the same line could keep it going without end.
    auto add = [&](TPt<int> s, TPt<int> t) {
        if (s == t || (s == a && t == b) || (s == b && t == a))
            return;
        out.push_back({s, t});
    };
    const bool aIn = inside(a), bIn = inside(b);
    // True with no pieces added means that nothing of the line remains, which callers must tell
    // apart from false, where nothing was cut.
    if (aIn && bIn)
        return true;  // the whole draw goes
    // With one end inside, the walk goes outward from it and the rest up to the outer end is kept.
    // For a zone reaching 75 from a pad at 0, a line from x = 0 to 1000 leaves about 75 to 1000.
    if (aIn || bIn) {
        const TPt<int> fixed = aIn ? b : a;
        const TPt<int> moved = walk(false, aIn ? a : b, fixed);
        if (moved != fixed)
            add(moved, fixed);
        return true;
    }
    // Neither end inside: enter from the nearer end, then cut back toward each end.
    const double da = std::hypot(double(a.x) - p.x, double(a.y) - p.y);
    const double db = std::hypot(double(b.x) - p.x, double(b.y) - p.y);
    const TPt<int> nearEnd = da <= db ? a : b, farEnd = da <= db ? b : a;
    const TPt<int> entry = walk(true, nearEnd, farEnd);
    if (entry == farEnd)
        return false;
    // Both walks start at a point inside the zone and look for the way out. With the same zone, a
    // line from x = -1000 to 1000 leaves about -1000 to -75 and 75 to 1000.
    const TPt<int> toA = walk(false, entry, a), toB = walk(false, entry, b);
    add(a, toA);
    add(toB, b);
    return true;
}

}  // namespace

// Returns false only when the error cap stopped the run. Missing apertures, a missing pass or an
// empty pad table count as nothing to check and return true.
bool CheckSilkscreenClearance(CLayer& silk, const CSortedLayerItems& pads, const tagSILKCLEARANCE& how,
                              const CDrcSilkCheck& check, CAnalysisSetup& setup)
{
    if (!how.apertures || !setup.GetCurrentPass() || pads.padCount <= 0)
        return true;
    CSilkClearanceRun run(pads, how, check, setup);
    std::vector<CDbItem*> items;
    for (int64_t k = 0, c = silk.GetSlotCount(); k < c; ++k) {
        CItemSlot* slot = silk.GetSlot(k);
        if (!slot || !slot->HasLiveItem() || slot->item->IsClear())
            continue;
        const int type = slot->item->GetType();
        if (type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY)
            continue;
        if (how.window && !slot->item->HitTestRect(*how.window, true))
            continue;
        items.push_back(slot->item);
    }
    const size_t total = std::max<size_t>(items.size(), 1);
    for (size_t i = 0; i < items.size(); ++i) {
        CheckAbort();
        if (i % 100 == 0)
            SetProgressPos(how.progress, static_cast<int>(i * 100 / total));
        if (!run.Item(*items[i]))
            return false;
    }
    SetProgressPos(how.progress, 100);
    return true;
}

// ---------------------------------------------------------------------------------------
// the repair and the count

namespace {

// Puts the left end first, and the lower y first on a vertical line, as the pad walk requires.
std::pair<TPt<int>, TPt<int>> SilkXOrdered(TPt<int> a, TPt<int> b)
{
    if (a.x > b.x || (a.x == b.x && a.y > b.y))
        std::swap(a, b);
    return {a, b};
}

// What the repair makes of one line: kept (no pad conflicts, or every conflict was met between
// two sample points only, where nothing is found to cut), or replaced by the pieces (none when
// the line lies wholly in a zone).
struct SilkLineFix {
    // If this is set and pieces is empty, the line is to be removed with nothing in its place.
    bool replaced = false;
    std::vector<SilkPiece> pieces;
};

// Cuts the line at the first conflicting pad that leaves pieces and stops there; other pads are
// dealt with when the pieces are tested again. A pad that covers the whole line does not end the
// walk, but it already marks the line as replaced.
SilkLineFix FixSilkLine(const CSortedLayerItems& pads, const tagSILKCLEARANCE& how, int spacing, TPt<int> a0,
                        TPt<int> b0, int code)
{
    SilkLineFix fix;
    // Named points, not a structured binding: the lambda below captures them.
    const std::pair<TPt<int>, TPt<int>> ends = SilkXOrdered(a0, b0);
    const TPt<int> a = ends.first, b = ends.second;
    ForEachSilkConflict(pads, how, spacing, a, b, code, [&](const CPadRec& p) {
        std::vector<SilkPiece> pieces;
        if (!CutBackPieces(how, spacing, p, a, b, code, pieces))
            return true;
        fix.replaced = true;
        if (pieces.empty())
            return true;
        fix.pieces = std::move(pieces);
        return false;
    });
    return fix;
}

// Takes the list before anything is edited, so items added to the layer during the repair are not
// picked up by the slot loop. Clear items are left out.
std::vector<CDbItem*> SilkItemsToTest(CLayer& silk, const TRct<int>* window)
{
    std::vector<CDbItem*> items;
    for (int64_t k = 0, c = silk.GetSlotCount(); k < c; ++k) {
        CItemSlot* slot = silk.GetSlot(k);
        if (!slot || !slot->HasLiveItem() || slot->item->IsClear())
            continue;
        const int type = slot->item->GetType();
        if (type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY)
            continue;
        if (window && !slot->item->HitTestRect(*window, true))
            continue;
        items.push_back(slot->item);
    }
    return items;
}

// Replaces conflicting items on the layer. Draw and Curve return true when the item was handled or
// needed no change, and false when the layer refused an add or a delete, which ends the run.
class CSilkRepair {
public:
    CSilkRepair(CLayer& silk, const CSortedLayerItems& pads, const tagSILKCLEARANCE& how, int spacing)
        : m_silk(silk), m_pads(pads), m_how(how), m_spacing(spacing)
    {}

    // A draw of the layer: deleted and its pieces added as draws, which are tested again.
    bool Draw(CDbItem& draw, std::vector<CDbItem*>& added)
    {
        const TLine<int> seg = draw.GetSegment();
        const SilkLineFix fix = FixSilkLine(m_pads, m_how, m_spacing, seg.p1, seg.p2, draw.GetDCodeValue());
        if (!fix.replaced)
            return true;
        const int code = draw.GetDCodeValue();
        const uint32_t flags = draw.GetFlags();
        const uint64_t net = draw.GetNet();
        const STRID data = draw.GetUserData();
        std::vector<CDbItem*> pieces;
        for (const SilkPiece& piece : fix.pieces) {
            // The pieces are added before the source is deleted, so a failed add can be undone by
            // removing the pieces made so far.
            if (!m_silk.AddDraw(piece.a, piece.b, code, flags, net, data, true))
                return TakeBack(pieces);
            // The new item is fetched right after its add, before another add makes a different
            // item the last one.
            pieces.push_back(m_silk.GetLastItem());
        }
        if (!m_silk.DeleteItem(&draw, true, false, true))
            return TakeBack(pieces);
        ++m_changed;
        // The caller's own work list grows here, which brings the pieces back for testing against
        // the remaining pads.
        added.insert(added.end(), pieces.begin(), pieces.end());
        return true;
    }

    // An arc or a polyline: its lines are cut back until none conflicts; when one was cut the
    // item is rebuilt from what is left (unbroken runs of uncut lines as an arc or polyline of
    // the source, cut pieces as draws).
    bool Curve(CDbItem& item)
    {
        // A line with neither mark is an untouched line of the source, cut marks a piece left by a
        // cut, and gone marks a line that its pieces have replaced.
        struct Work {
            SilkPiece line;
            bool cut = false;
            bool gone = false;
        };
        std::vector<Work> work;
        for (const SilkPiece& line : SilkItemLines(item))
            work.push_back({line});
        if (work.empty())
            return true;
        const int code = item.GetDCodeValue();
        bool any = false;
        // The list grows during the loop, so pieces are tested in their turn until no line is
        // replaced any more.
        for (size_t i = 0; i < work.size(); ++i) {
            CheckAbort();
            // The line is copied because push_back below may move the vector's elements.
            const SilkPiece line = work[i].line;
            SilkLineFix fix = FixSilkLine(m_pads, m_how, m_spacing, line.a, line.b, code);
            if (!fix.replaced)
                continue;
            any = true;
            work[i].gone = true;
            for (const SilkPiece& piece : fix.pieces)
                work.push_back({piece, true});
        }
        if (!any)
            return true;
        const uint32_t flags = item.GetFlags();
        const uint64_t net = item.GetNet();
        const STRID data = item.GetUserData();
        const bool arc = item.GetType() == ITEM_ARC;
        std::vector<CDbItem*> made;
        for (size_t i = 0; i < work.size();) {
            if (work[i].gone) {
                ++i;
                continue;
            }
            if (work[i].cut) {
                if (!m_silk.AddDraw(work[i].line.a, work[i].line.b, code, flags, net, data, true))
                    return TakeBack(made);
                made.push_back(m_silk.GetLastItem());
                ++i;
                continue;
            }
            size_t j = i + 1;
            while (j < work.size() && !work[j].gone && !work[j].cut)
                ++j;
            if (!AddRun(item, arc, work, i, j, code, flags, net, data))
                return TakeBack(made);
            made.push_back(m_silk.GetLastItem());
            i = j;
        }
        if (!m_silk.DeleteItem(&item, true, false, true))
            return TakeBack(made);
        ++m_changed;
        return true;
    }

    int Changed() const { return m_changed; }

private:
    // A replacement that could not be completed is taken away again and the source stays: the
    // repair never leaves a line half replaced. False, which ends the run.
    bool TakeBack(const std::vector<CDbItem*>& made)
    {
        for (CDbItem* item : made)
            if (item)
                m_silk.DeleteItem(item, true, false, true);
        return false;
    }

    template <class W>
    bool AddRun(const CDbItem& source, bool arc, const std::vector<W>& work, size_t i, size_t j, int code,
                uint32_t flags, uint64_t net, STRID data)
    {
        // A run of one line is added as a plain draw, for arcs and polylines alike.
        if (j - i == 1)
            return m_silk.AddDraw(work[i].line.a, work[i].line.b, code, flags, net, data, true);
        if (arc) {
            const auto& a = static_cast<const CDbArc&>(source);
            // The run keeps the source's centre and direction, going from the start of its first
            // line to the end of its last.
            return m_silk.AddArc(work[i].line.a, a.GetCentre(), work[j - 1].line.b, a.IsClockwise(), code, flags, net,
                                 data, true);
        }
        // The clone carries over the source's other properties and only its outline is exchanged.
        // A run of n lines gives n + 1 corners: the first start, then each line's end.
        std::unique_ptr<CDbItem> copy(source.Clone());
        auto outline = std::make_unique<CPolygon>();
        outline->AddCrn(work[i].line.a);
        for (size_t k = i; k < j; ++k)
            outline->AddCrn(work[k].line.b);
        static_cast<CDbPoly&>(*copy).SetOutline(std::move(outline));
        return m_silk.AddItem(copy.get(), SLOT_INDEXED, true, false);
    }

    CLayer& m_silk;
    const CSortedLayerItems& m_pads;
    const tagSILKCLEARANCE& m_how;
    int m_spacing;
    int m_changed = 0;
};

}  // namespace

// Returns the number of source items replaced, where a piece that is cut again counts once more.
// With no apertures or no pads it returns 0 before an undo frame is opened.
int FixSilkscreenClearance(CLayer& silk, const CSortedLayerItems& pads, const tagSILKCLEARANCE& how, int spacing)
{
    if (!how.apertures || pads.padCount <= 0)
        return 0;
    CSilkRepair repair(silk, pads, how, spacing);
    IUndoRecorder& undo = UndoRecorder();
    undo.BeginUndoFrame();
    // The frame closes after an abort too: what was changed so far stays undoable.
    struct FrameCloser {
        IUndoRecorder& undo;
        ~FrameCloser() { undo.EndUndoFrame("Fix SilkScreen"); }
    } closer{undo};
    std::vector<CDbItem*> items = SilkItemsToTest(silk, how.window);
    const size_t start = std::max<size_t>(items.size(), 1);
    // New pieces join the end of the list, so that each is tested against every pad in turn.
    for (size_t i = 0; i < items.size(); ++i) {
        CheckAbort();
        // The divisor follows the growing list: item 100 of 400 shows 25 percent, but 20 once
        // pieces have brought the list to 500.
        if (i % 100 == 0)
            SetProgressPos(how.progress,
                           static_cast<int>(std::min<size_t>(i * 100 / std::max(start, items.size()), 100)));
        // The reference is to the item and not to the list element, so it stays valid when Draw
        // appends to the same list.
        CDbItem& item = *items[i];
        const bool ok = item.GetType() == ITEM_DRAW ? repair.Draw(item, items) : repair.Curve(item);
        if (!ok)
            break;
    }
    SetProgressPos(how.progress, 100);
    return repair.Changed();
}

// Counts pairs of a line and a pad at a spacing of 0, not items: an arc with three lines over the
// same pad adds 3. The visitor returns true throughout so that no pad in reach is left out.
int CountSilkscreenConflicts(CLayer& silk, const CSortedLayerItems& pads, const tagSILKCLEARANCE& how)
{
    if (!how.apertures || pads.padCount <= 0)
        return 0;
    int count = 0;
    for (CDbItem* item : SilkItemsToTest(silk, how.window)) {
        CheckAbort();
        for (const SilkPiece& line : SilkItemLines(*item)) {
            const std::pair<TPt<int>, TPt<int>> ends = SilkXOrdered(line.a, line.b);
            ForEachSilkConflict(pads, how, 0, ends.first, ends.second, item->GetDCodeValue(), [&](const CPadRec&) {
                ++count;
                return true;
            });
        }
    }
    return count;
}
