// The starved and isolated thermal checks of a plane.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/dff/DffRun.h"
#include "analysis/dff/ItemCells.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/Settings.h"

namespace {

// Checks the thermals of a plane in two ways. The starved check builds the places where spokes
// cross a thermal's air gap, lays them at each flash and counts those covered by neighbouring
// items beyond a set share. The isolated check builds the plane's copper as a frame less the
// layer's polygons, groups the thermals by the piece that holds them, looks them up again after
// the over-etch, and reports thermals that no longer share the group's main piece. Both honour the
// window and select group flags and add errors to the setup's current pass up to its cap.
constexpr int kDefaultImpingement = 25;
constexpr int kThermalKind = 2;
constexpr int kThermalDepth = 6;

using ThermalPolys = std::unique_ptr<CZandroPolyList>;

// The item kinds whose copper can cover a spoke.
const std::vector<int>& CoveringKinds()
{
    static const std::vector<int> kinds = {ITEM_FLASH, ITEM_DRAW,          ITEM_ARC,       ITEM_POLY,
                                           ITEM_TEXT,  ITEM_DRILL,         ITEM_SLOT,      ITEM_DRILLED_CIRCLE,
                                           ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE, -1};
    return kinds;
}


double ThermalArea(const CZandroPolyList& list)
{
    double area = 0;
    for (auto* n = list.GetFirst(); n; n = list.GetNext(n))
        if (n->Obj())
            area += std::fabs(n->Obj()->Area());
    return area;
}

}  // namespace

// Either the shape or the kind is enough. ThermalSpokeRegions is stricter and needs a CApThermal,
// so an aperture accepted here can still have no regions; the starved check then passes it, while
// the isolated check needs only its location.
bool IsThermalAperture(const CAperture* aperture)
{
    return aperture && (aperture->GetShapeType() == ApShapeThermal || aperture->GetType() == kThermalKind);
}

// Regions are built about the origin, so one set serves all flashes of the aperture and IsStarved
// moves copies to each flash. fraction scales the spoke width. The result can hold fewer regions
// than spokes, or none when the aperture is no CApThermal or has no spokes.
std::vector<std::unique_ptr<CZandroPoly>> ThermalSpokeRegions(const CAperture& aperture, double fraction)
{
    std::vector<std::unique_ptr<CZandroPoly>> regions;
    const auto* thermal = dynamic_cast<const CApThermal*>(&aperture);
    if (!thermal || thermal->GetSpokeCount() <= 0 || thermal->GetSpokeWidth() <= 0)
        return regions;
    const int w = thermal->GetWidth(), h = thermal->GetHeight(), ring = thermal->GetRingWidth();
    const bool round = thermal->GetOuterShape() == ApShapeRound;
    // The air gap: the outer shape less the inner one.
    std::unique_ptr<CZandroPoly> outer, inner;
    const CZandroPt centre(0, 0);
    if (round) {
        outer = std::make_unique<CZandroPoly>(centre, w / 2, 0);
        // A ring as wide as the radius leaves no inner shape; inner then stays null and the whole
        // outer shape counts as the gap.
        if (w / 2 - ring > 0)
            inner = std::make_unique<CZandroPoly>(centre, w / 2 - ring, 0);
    } else {
        outer = std::make_unique<CZandroPoly>(centre, w, h, 0.0);
        if (w - 2 * ring > 0 && h - 2 * ring > 0)
            inner = thermal->GetInnerShape() == ApShapeRound
                        ? std::make_unique<CZandroPoly>(centre, std::min(w, h) / 2 - ring, 0)
                        : std::make_unique<CZandroPoly>(centre, w - 2 * ring, h - 2 * ring, 0.0);
    }
    ThermalPolys gap = inner ? ThermalPolys(outer->Subtract(*inner)) : std::make_unique<CZandroPolyList>(*outer);
    if (!gap || gap->IsEmpty())
        return regions;
    const int n = thermal->GetSpokeCount();
    // Each spoke is a bar from the centre outwards, not across the whole aperture, so opposite
    // spokes give separate regions. A square of side 1000 has its corners about 707 from the
    // centre, and the bar of 1500 reaches past them.
    const double reach = std::max(w, h) * 1.5;
    // Scaled and then held to at least 1: a spoke 150 wide with a fraction of 0.5 gives 75, and a
    // tiny fraction does not give a bar of width 0.
    const int tie = std::max(1, static_cast<int>(std::lround(thermal->GetSpokeWidth() * fraction)));
    const double turn = thermal->GetRotation() / 1000.0;
    for (int i = 0; i < n; ++i) {
        // The aperture's angles are in thousandths of a degree. A start of 45000 with four spokes
        // and no rotation gives 45, 135, 225 and 315 degrees.
        const double degrees = thermal->GetSpokeAngle() / 1000.0 + i * 360.0 / n + turn;
        const double rad = degrees * 0.017453292519943295;
        const CZandroPt mid(static_cast<int>(std::lround(std::cos(rad) * reach / 2)),
                            static_cast<int>(std::lround(std::sin(rad) * reach / 2)));
        CZandroPoly spoke(mid, static_cast<int>(reach), tie, degrees);
        ThermalPolys part(gap->Intersection(&spoke, kThermalDepth));
        if (!part || part->IsEmpty())
            continue;
        auto region = std::unique_ptr<CZandroPoly>(part->Pop());
        // A spoke cut in two by a rectangular gap keeps its largest piece.
        while (CZandroPoly* more = part->Pop()) {
            std::unique_ptr<CZandroPoly> other(more);
            if (std::fabs(other->Area()) > std::fabs(region->Area()))
                region = std::move(other);
        }
        regions.push_back(std::move(region));
    }
    return regions;
}

// The share of a spoke region, in percent, that may be covered before the spoke counts as blocked.
// Values outside 0 to 99 become the default, so 100 gives 25, while 0 is kept and lets any cover
// block. The value used is put back into the settings.
int GetImpingementArea()
{
    CSettingsFile& s = AppSettings();
    int value = s.GetInt("Analysis", "Starved Thermal Impingement Area", kDefaultImpingement);
    if (value >= 100 || value < 0)
        value = kDefaultImpingement;
    s.PutInt("Analysis", "Starved Thermal Impingement Area", value);
    return value;
}

namespace {

// State of one run, shared by its calls of IsStarved. The layer and cells are borrowed and must
// outlive it. regions depends on the fraction but is keyed by aperture alone, so one scan must not
// be used with two fractions.
struct StarvedScan {
    CLayer* layer;
    CDffItemCells* cells;
    double impingement;
    // The spoke regions of each aperture for the run's fraction.
    std::map<const CAperture*, std::vector<std::unique_ptr<CZandroPoly>>> regions;
};

// Returns true only if a spoke is blocked and too few are left clear. clearSpokes is set to 0 when
// there are no spoke regions and otherwise to the count left clear. A null aperture is looked up
// from the flash's D-code.
bool IsStarved(StarvedScan& scan, CDbItem& flash, double fraction, int minSpokes, int& clearSpokes,
               const CAperture* aperture)
{
    clearSpokes = 0;
    if (!aperture) {
        CApertureList* list = scan.layer->GetApertureList();
        aperture = list ? list->GetAt(flash.GetDCodeValue()) : nullptr;
    }
    if (!IsThermalAperture(aperture))
        return false;
    auto it = scan.regions.find(aperture);
    if (it == scan.regions.end())
        it = scan.regions.emplace(aperture, ThermalSpokeRegions(*aperture, fraction)).first;
    if (it->second.empty())
        return false;
    const TPt<int> at = flash.GetLocation();
    std::vector<std::unique_ptr<CZandroPoly>> placed;
    CZandroRect box;
    bool first = true;
    for (const auto& r : it->second) {
        // The copy is moved and not the cached region, which the next flash of this aperture needs
        // at the origin.
        auto moved = std::make_unique<CZandroPoly>(*r);
        moved->OffSet(CZandroPt(at.x, at.y));
        const CZandroRect b = moved->BBox();
        box = first ? b : CZandroRect(std::min(box.MinX(), b.MinX()), std::min(box.MinY(), b.MinY()),
                                      std::max(box.MaxX(), b.MaxX()), std::max(box.MaxY(), b.MaxY()));
        first = false;
        placed.push_back(std::move(moved));
    }
    clearSpokes = static_cast<int>(placed.size());
    std::vector<CDbItem*> near;
    scan.cells->Query(TRct<int>(box.MinX(), box.MinY(), box.MaxX(), box.MaxY()), near);
    auto cover = std::make_unique<CZandroPolyList>();
    // The flash itself is left out, since its own shape surrounds the same spokes and could count
    // as cover.
    for (CDbItem* item : near)
        if (item != &flash)
            AddItemPolys(*cover, item, true);
    int blocked = 0;
    if (!cover->IsEmpty())
        for (const auto& region : placed) {
            ThermalPolys covered(cover->Intersection(region.get(), kThermalDepth));
            const double area = std::fabs(region->Area());
            // The limit itself does not block: for a region of area 2000 and an impingement of
            // 0.25, the covered area must exceed 500.
            if (covered && area > 0 && ThermalArea(*covered) > scan.impingement * area)
                ++blocked;
        }
    // Without a blocked spoke the thermal passes, even if it has fewer spokes than minSpokes.
    if (blocked == 0)
        return false;
    clearSpokes -= blocked;
    // A minimum of 0 makes one blocked spoke enough. With four spokes and a minimum of 3, one
    // blocked leaves 3 and passes; two blocked leave 2 and the thermal is starved.
    return minSpokes == 0 || clearSpokes < minSpokes;
}

}  // namespace

bool IsStarvedThermal(CLayer& layer, CDbItem& flash, double fraction, int minSpokes, int& clearSpokes,
                      const CAperture* aperture, double impingement, bool ignoreSelectGroup)
{
    CDffItemCells cells(layer, CoveringKinds(), ignoreSelectGroup);
    StarvedScan scan{&layer, &cells, impingement, {}};
    return IsStarved(scan, flash, fraction, minSpokes, clearSpokes, aperture);
}

bool RunStarvedThermalCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber)
{
    auto* starved = dynamic_cast<CThermalStarvedCheck*>(&check);
    CAnalysisPass* pass = setup.GetCurrentPass();
    CLayer* layer = GetLayerTable() ? GetLayerTable()->GetLayer(layerNumber) : nullptr;
    if (!starved || !pass)
        return false;
    if (!layer)
        return true;
    const double impingement = GetImpingementArea() / 100.0;
    const bool skipGroup = (setup.flags & CAnalysisSetup::kIgnoreSelGroup) != 0;
    const TRct<int> area =
        (setup.flags & CAnalysisSetup::kWindowMode) != 0 ? setup.window : layer->GetExtents(false);
    CDffItemCells cells(*layer, CoveringKinds(), skipGroup);
    StarvedScan scan{layer, &cells, impingement, {}};
    const double fraction = starved->clearance / 100.0;
    std::vector<CDbItem*> flashes;
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
        CItemSlot* slot = layer->GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
            continue;
        if (skipGroup && (slot->state & SLOT_SELECTED) != 0)
            continue;
        const TPt<int> at = slot->item->GetLocation();
        if (at.x < area.x1 || at.x > area.x2 || at.y < area.y1 || at.y > area.y2)
            continue;
        flashes.push_back(slot->item);
    }
    for (CDbItem* flash : flashes) {
        // An abort returns false, whereas reaching the error cap below ends the check with true.
        if (CheckAbort(false))
            return false;
        if (setup.CountErrors() >= setup.maxErrors)
            return true;
        int clear = 0;
        if (IsStarved(scan, *flash, fraction, starved->clearSpokes, clear, nullptr))
            pass->Errors().Append(new CDFFStrvdThermError(flash, fraction, starved->clearSpokes, clear));
    }
    return true;
}

namespace {

constexpr int kFrameInset = 100;

// The pieces of a copper list and the piece that holds a point, through a grid of their boxes.
class CPieceIndex {
public:
    // Keeps pointers into the list, so the list must outlive the index and stay unchanged. A
    // piece's number is its place among the non-null pieces of the list.
    explicit CPieceIndex(const CZandroPolyList& pieces)
    {
        for (auto* n = pieces.GetFirst(); n; n = pieces.GetNext(n))
            if (n->Obj())
                m_pieces.push_back(n->Obj());
        // The longest box side of the pieces, at least 1. Divided by the root of the piece count
        // it gives the cell side, with a floor of 2540: a span of 1000000 and 100 pieces give
        // cells of 100000.
        int64_t span = 1;
        for (const CZandroPoly* p : m_pieces) {
            const CZandroRect b = p->BBox();
            span = std::max<int64_t>(span, std::max<int64_t>(int64_t(b.MaxX()) - b.MinX(), int64_t(b.MaxY()) - b.MinY()));
        }
        // Cells about the size of a typical piece: small pieces few per cell, a large one in many.
        m_cell = std::max<int64_t>(2540, span / std::max<int64_t>(1, static_cast<int64_t>(std::sqrt(double(m_pieces.size())))));
        for (size_t i = 0; i < m_pieces.size(); ++i) {
            const CZandroRect b = m_pieces[i]->BBox();
            const int64_t x1 = Cell(b.MinX()), x2 = Cell(b.MaxX()), y1 = Cell(b.MinY()), y2 = Cell(b.MaxY());
            // A piece over very many cells is tested by everyone instead.
            if ((x2 - x1 + 1) * (y2 - y1 + 1) > 4096) {
                m_large.push_back(i);
                continue;
            }
            for (int64_t x = x1; x <= x2; ++x)
                for (int64_t y = y1; y <= y2; ++y)
                    m_cells[Key(x, y)].push_back(i);
        }
    }
    int Count() const { return static_cast<int>(m_pieces.size()); }
    // The number of the first piece (list order) whose copper holds the point; -1 for none.
    int PieceAt(const TPt<int>& p) const
    {
        const CZandroPt at(p.x, p.y);
        int found = -1;
        auto test = [&](size_t i) {
            // Keeps the lowest number whatever the order of the tests, so a piece from m_large can
            // win over a higher one from the cell, and pieces that cannot improve the result skip
            // the point test.
            if (found >= 0 && static_cast<int>(i) >= found)
                return;
            const CZandroRect b = m_pieces[i]->BBox();
            if (p.x < b.MinX() || p.x > b.MaxX() || p.y < b.MinY() || p.y > b.MaxY())
                return;
            if (InPiece(i, at))
                found = static_cast<int>(i);
        };
        if (auto it = m_cells.find(Key(Cell(p.x), Cell(p.y))); it != m_cells.end())
            for (size_t i : it->second)
                test(i);
        for (size_t i : m_large)
            test(i);
        return found;
    }

private:
    // The piece's voids sorted by the left of their boxes, with the widest box's width: a point
    // needs only the voids whose boxes can reach it (a plane piece has a void per clearance).
    struct VoidIndex {
        std::vector<std::pair<CZandroRect, const CZandroPEdgeList*>> voids;
        int64_t widest = 0;
    };
    bool InPiece(size_t i, const CZandroPt& at) const
    {
        const CZandroPoly& piece = *m_pieces[i];
        // Only Zandro_OUTSIDE from the outline and only Zandro_INSIDE from a void rule the point
        // out; another answer leaves it in the piece.
        if (!piece.GetOutline() || piece.GetOutline()->PointIn(at, false) == Zandro_OUTSIDE)
            return false;
        if (!piece.HasVoids())
            return true;
        auto it = m_voids.find(i);
        if (it == m_voids.end()) {
            VoidIndex index;
            for (auto* v = piece.GetFirstVoid(); v; v = piece.GetNextVoid(v)) {
                const CZandroRect b = v->Obj()->BBox();
                index.voids.emplace_back(b, v->Obj());
                index.widest = std::max<int64_t>(index.widest, int64_t(b.MaxX()) - b.MinX());
            }
            std::sort(index.voids.begin(), index.voids.end(),
                      [](const auto& a, const auto& b) { return a.first.MinX() < b.first.MinX(); });
            it = m_voids.emplace(i, std::move(index)).first;
        }
        const VoidIndex& index = it->second;
        // No void is wider than widest, so one that starts before this x ends left of the point.
        // With a widest of 300 and a point at x 1000, only voids that start from 700 to 1000 are
        // looked at.
        const int64_t from = int64_t(at.GetX()) - index.widest;
        auto v = std::lower_bound(index.voids.begin(), index.voids.end(), from,
                                  [](const auto& e, int64_t x) { return e.first.MinX() < x; });
        for (; v != index.voids.end() && v->first.MinX() <= at.GetX(); ++v) {
            const CZandroRect& b = v->first;
            if (at.GetX() > b.MaxX() || at.GetY() < b.MinY() || at.GetY() > b.MaxY())
                continue;
            if (v->second->PointIn(at, true) == Zandro_INSIDE)
                return false;
        }
        return true;
    }
    int64_t Cell(int v) const
    {
        const int64_t c = static_cast<int64_t>(v) / m_cell;
        return v < 0 && static_cast<int64_t>(v) % m_cell != 0 ? c - 1 : c;
    }
    static uint64_t Key(int64_t x, int64_t y)
    {
        return (static_cast<uint64_t>(x) << 32) ^ (static_cast<uint64_t>(y) & 0xffffffffu);
    }
    // PieceAt is const yet fills this map, so calls on one index must not run at the same time.
    mutable std::unordered_map<size_t, VoidIndex> m_voids;
    std::vector<const CZandroPoly*> m_pieces;
    int64_t m_cell = 2540;
    std::unordered_map<uint64_t, std::vector<size_t>> m_cells;
    std::vector<size_t> m_large;
};

struct ThermalEntry {
    CDbItem* flash;
    int piece;  // of the etched copper, -1 none
};

// The frame less the polygons: the plane's copper.
ThermalPolys PlaneCopper(const CZandroPolyList& frame, const CZandroPolyList& clearances)
{
    ThermalPolys copper(frame.Subtract(&clearances, kThermalDepth));
    return copper ? std::move(copper) : std::make_unique<CZandroPolyList>();
}

// The entry of the bucket nearest to e whose piece passes the test; -1 for none.
template <class Accept>
int NearestEntry(const std::vector<ThermalEntry>& bucket, size_t e, Accept accept)
{
    // Entry e itself is skipped. Distances are cut to whole units before they are compared, and a
    // tie goes to the lower index.
    const TPt<int> at = bucket[e].flash->GetLocation();
    int best = -1;
    long long bestDistance = 0;
    for (size_t i = 0; i < bucket.size(); ++i) {
        if (i == e || !accept(bucket[i]))
            continue;
        const TPt<int> o = bucket[i].flash->GetLocation();
        const double dx = double(o.x) - at.x, dy = double(o.y) - at.y;
        const long long d = static_cast<long long>(std::sqrt(dx * dx + dy * dy));
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

// A bucket holds thermals that shared one copper piece before the etch. If all still share one
// piece nothing is reported; otherwise each thermal outside the main piece gives an error that
// names another thermal as its partner. The piece numbers in the bucket are changed on the way.
void ReportBucket(CAnalysisSetup& setup, CAnalysisPass& pass, std::vector<ThermalEntry>& bucket, int overEtch)
{
    if (bucket.empty())
        return;
    // A thermal with no copper left counts as a difference, even when it is alone in the bucket or
    // when all have -1.
    bool differs = bucket[0].piece == -1;
    for (const ThermalEntry& t : bucket)
        differs = differs || t.piece != bucket[0].piece;
    if (!differs)
        return;
    int smallest = -1;
    for (const ThermalEntry& t : bucket)
        if (t.piece >= 0 && (smallest < 0 || t.piece < smallest))
            smallest = t.piece;
    std::map<int, int> counts;
    for (ThermalEntry& t : bucket)
        if (t.piece >= 0) {
            // Shifting keeps equality and order. Pieces 4, 4, 7 and -1 become 0, 0, 3 and -1, so
            // piece 0 with two thermals is the main one.
            t.piece -= smallest;
            ++counts[t.piece];
        }
    int mainPiece = -1, most = 0;
    // The map runs in ascending order and the test is strict, so of two pieces with equal counts
    // the lower number wins. With every thermal at -1, mainPiece stays -1.
    for (const auto& [piece, count] : counts)
        if (count > most) {
            mainPiece = piece;
            most = count;
        }
    for (size_t e = 0; e < bucket.size(); ++e) {
        if (setup.CountErrors() >= setup.maxErrors)
            return;
        const ThermalEntry& t = bucket[e];
        int nearest = -1;
        // This case must come before the comparison with mainPiece, which is -1 too when no
        // thermal has copper left.
        if (t.piece == -1) {
            nearest = mainPiece >= 0 ? NearestEntry(bucket, e, [&](const ThermalEntry& o) { return o.piece == mainPiece; })
                                     : NearestEntry(bucket, e, [](const ThermalEntry&) { return true; });
        } else if (t.piece == mainPiece) {
            continue;
        } else if (counts[t.piece] == 1) {
            nearest = NearestEntry(bucket, e, [&](const ThermalEntry& o) { return o.piece == mainPiece; });
        } else {
            nearest = NearestEntry(bucket, e, [&](const ThermalEntry& o) { return o.piece != t.piece; });
        }
        // The partner is null when NearestEntry finds none, as for a lone thermal.
        pass.Errors().Append(
            new CDFFIsoThermError(t.flash, nearest >= 0 ? bucket[static_cast<size_t>(nearest)].flash : nullptr, overEtch));
    }
}

}  // namespace

bool FindIsolatedThermals(CAnalysisSetup& setup, int layerNumber, int overEtch)
{
    CAnalysisPass* pass = setup.GetCurrentPass();
    CLayer* layer = GetLayerTable() ? GetLayerTable()->GetLayer(layerNumber) : nullptr;
    CApertureList* apertures = layer ? layer->GetApertureList() : nullptr;
    if (!pass || !layer || !apertures)
        return true;
    const bool skipGroup = (setup.flags & CAnalysisSetup::kIgnoreSelGroup) != 0;
    PolyListMode mode;
    mode.selectGroup = skipGroup ? 2 : 0;
    ThermalPolys polys = MakePolyList(*layer, mode, true, 0);
    if (!polys || polys->IsEmpty())
        return true;
    const CZandroRect box = CZandroPolyList::ComputeBBox(polys->GetList());
    // The frame is the box drawn in by 100 on each side, 0 to 5000 becoming 100 to 4900. A box 200
    // wide or less would leave nothing, so there is no plane to test.
    if (int64_t(box.MaxX()) - box.MinX() <= 2 * kFrameInset || int64_t(box.MaxY()) - box.MinY() <= 2 * kFrameInset)
        return true;
    const CZandroPolyList frame(CZandroRect(box.MinX() + kFrameInset, box.MinY() + kFrameInset,
                                            box.MaxX() - kFrameInset, box.MaxY() - kFrameInset));
    // Bucket the thermals by the piece of unetched copper that holds them.
    std::vector<std::vector<ThermalEntry>> buckets;
    {
        ThermalPolys copper = PlaneCopper(frame, *polys);
        const CPieceIndex pieces(*copper);
        buckets.resize(static_cast<size_t>(pieces.Count()) + 1);
        const TRct<int> area =
            (setup.flags & CAnalysisSetup::kWindowMode) != 0 ? setup.window : layer->GetExtents(false);
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
                continue;
            if (skipGroup && (slot->state & SLOT_SELECTED) != 0)
                continue;
            const TPt<int> at = slot->item->GetLocation();
            if (at.x < area.x1 || at.x > area.x2 || at.y < area.y1 || at.y > area.y2)
                continue;
            if (!IsThermalAperture(apertures->GetAt(slot->item->GetDCodeValue())))
                continue;
            const int piece = pieces.PieceAt(at);
            if (piece >= 0) {
                auto& bucket = buckets[static_cast<size_t>(piece)];
                // Inserted at the front, so a bucket runs against slot order; this sets the order
                // of its errors and the winner of a tie in NearestEntry.
                bucket.insert(bucket.begin(), ThermalEntry{slot->item, -1});
            }
        }
        CheckAbort();
    }
    // Etch: the clearances grow by the over-etch.
    ThermalPolys grown(polys->Size(-overEtch, kThermalDepth));
    // A null result is taken as no clearances, which leaves the whole frame as copper.
    if (!grown)
        grown = std::make_unique<CZandroPolyList>();
    ThermalPolys etched = PlaneCopper(frame, *grown);
    const CPieceIndex etchedPieces(*etched);
    // Pieces of the etched copper are numbered anew, so these numbers may be compared within a
    // bucket but not with the bucket's own index.
    for (auto& bucket : buckets)
        for (ThermalEntry& t : bucket)
            t.piece = etchedPieces.PieceAt(t.flash->GetLocation());
    CheckAbort();
    for (auto& bucket : buckets) {
        if (setup.CountErrors() >= setup.maxErrors)
            break;
        ReportBucket(setup, *pass, bucket, overEtch);
    }
    return true;
}

bool RunIsolatedThermalCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber)
{
    // Returns false when the check is no CDFFCheck; its size carries the over-etch.
    const auto* dff = dynamic_cast<const CDFFCheck*>(&check);
    if (!dff)
        return false;
    return GuardedDffStep([&] { return FindIsolatedThermals(setup, layerNumber, dff->size); },
                          "Unknown exception failure during isolated thermal detection.");
}
