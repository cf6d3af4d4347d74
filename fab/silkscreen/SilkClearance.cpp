#include "fab/silkscreen/SilkClearance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_set>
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
#include "netshared/ContactTests.h"
#include "netshared/EdgeSpacing.h"
#include "netshared/SortedLayerItems.h"

namespace {

constexpr uint32_t kSilkViaFlag = 0x80000000u;
constexpr int kSilkPolyStep = 10000;

const tagAPINFO& SilkApInfo(const tagAPINFO* table, int code) { return table[std::clamp(code, 0, kDCodeCount)]; }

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
        const int type = item.GetType();
        if (type == ITEM_DRAW) {
            const TLine<int> seg = item.GetSegment();
            return Piece(item, seg.p1, seg.p2, item.GetDCodeValue(), true);
        }
        std::vector<TPt<int>> points;
        bool closes = false;
        if (type == ITEM_ARC) {
            ArcChain(static_cast<const CDbArc&>(item), points);
        } else if (type == ITEM_POLY) {
            // A filled polygon is left alone; a polyline is its outline's lines.
            if (IsFilledItem(static_cast<const CDbPoly&>(item)))
                return true;
            const CPolygon* outline = static_cast<const CDbPoly&>(item).GetOutline();
            if (!outline || outline->IsEmpty())
                return true;
            TPoly<int> core;
            MakeCorePoly(outline, core, kSilkPolyStep);
            for (int i = 0; i < core.GetCount(); ++i)
                points.push_back(core.GetAt(i));
            closes = outline->IsClosed();
        } else {
            return true;
        }
        if (closes && points.size() > 2 && points.front() != points.back())
            points.push_back(points.front());
        for (size_t i = 1; i < points.size(); ++i)
            if (!Piece(item, points[i - 1], points[i], item.GetDCodeValue(), false))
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
            if (m_reported.count(PairKey{p->item, &source}))
                continue;
            if (m_setup.CountErrors() >= m_setup.maxErrors)
                return false;
            const CDbDraw piece(a, b, code, source.GetFlags());
            CItemGap gap;
            MeasureItemGap(gap, p->item, &piece);
            const double d = std::clamp(gap.distance, -2e9, 2e9);
            const int distance = static_cast<int>(std::lround(d));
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
            e->SetFixState(isDraw && found ? 1 : 0);
            TRct<int> box = p->item->GetExtents();
            box.Union(source.GetExtents());
            e->SetExtents(box);
            m_pass.Errors().Append(e.release());
            m_reported.insert(PairKey{p->item, &source});
        }
        return true;
    }

    bool Conflicts(const CPadRec& p, const CPadRec& seg, TPt<int> a, TPt<int> b) const
    {
        if (EdgesCloserThan(p, seg, m_how.apertures, m_how.apertures, m_spacing, kEdgeTouchMode))
            return true;
        const tagAPINFO& pad = SilkApInfo(m_how.apertures, p.code);
        if (pad.shape == ApShapeRound)
            return false;
        auto inBox = [&](TPt<int> q) {
            return std::llabs(int64_t(q.x) - p.x) <= pad.width / 2 && std::llabs(int64_t(q.y) - p.y) <= pad.height / 2;
        };
        return inBox(a) || inBox(b);
    }

    // The pieces of the draw that keep out of the pad's zone; false when the zone was met between
    // two sample points only (nothing found to cut).
    bool CutBack(const CPadRec& p, TPt<int> a, TPt<int> b, int code, CDbItem& source, CDrcPadToSilkError& e) const
    {
        const tagAPINFO& pad = SilkApInfo(m_how.apertures, p.code);
        const tagAPINFO& line = SilkApInfo(m_how.apertures, code);
        const int grow = std::max(line.width, line.height) + 2 * std::max(m_spacing, 0);
        const int w = pad.width + grow, hgt = pad.height + grow;
        const int shape = pad.shape == ApShapeRound ? ApShapeRound : ApShapeRectangle;
        auto inside = [&](TPt<int> q) { return PointInPad(q.x, q.y, p.x, p.y, w, hgt, shape); };
        auto walk = [&](bool wanted, TPt<int> from, TPt<int> to) {
            TPt<int> r;
            FindEntryPoint(wanted, r.x, r.y, from.x, from.y, to.x, to.y, p.x, p.y, w, hgt, shape);
            return r;
        };
        auto add = [&](TPt<int> s, TPt<int> t) {
            if (s == t || (s == a && t == b) || (s == b && t == a))
                return;
            auto draw = std::make_shared<CDbDraw>(s, t, code, source.GetFlags());
            e.silkDraws.push_back(std::move(draw));
        };
        const bool aIn = inside(a), bIn = inside(b);
        if (aIn && bIn)
            return true;  // the whole draw goes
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
        const TPt<int> toA = walk(false, entry, a), toB = walk(false, entry, b);
        add(a, toA);
        add(toB, b);
        return true;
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
