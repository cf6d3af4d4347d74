/*
 * Finds straight rows of pads with one D-code and makes a single aperture that spans a row. The
 * seeded constructor starts from a flash and its nearest neighbour, while CFPRowFinder::FindRows
 * tries a layer's flashes until three lie on a line. Both then let GrowRow extend the row, asking
 * a CRowGrid for pads in reach and marking them taken, so a flash joins at most one row per
 * search. FindEnds has to succeed before the centre, outline, gap and row aperture mean anything,
 * as they are worked out from the ends it stores.
 */
#include "fab/PadRows.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/PromptLine.h"
#include "core/Exceptions.h"
#include "fab/PolyListLayers.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

constexpr double kRowPi = 3.14159265358979323846;

CApertureList* RowApertures(const CDbItem* item)
{
    const CLayerTable* owner = item ? item->GetOwner() : nullptr;
    return owner ? owner->GetApertureList() : nullptr;
}

// Turns the spacing into a centre-to-centre limit. Between edges the pad's narrow side is added,
// because half of it lies on each side of the gap: spacing 100 with pads of 300 by 1500 gives 400.
int RowThreshold(int spacing, bool edgeToEdge, const CAperture* ap)
{
    if (!edgeToEdge || !ap)
        return spacing;
    return spacing + std::min(ap->GetWidth(), ap->GetHeight());
}

// Asked by FindRows only; the seeded constructor accepts a seed of whatever shape.
bool RowShapeCounts(int shape)
{
    return shape == ApShapeSquare || shape == ApShapeRectangle || shape == ApShapeOblong || shape == ApShapeBullet ||
           shape == ApShapeEllipse || shape == ApShapeCustom;
}

// The direction from second to first in thousandths of a degree. It is worked out from the
// absolute differences, then moved to the quadrant the signs give: first (0, 0) and second (100,
// 100) start as 45000 and, with both differences negative, end as 225000.
int RowAngle(const TPt<int>& first, const TPt<int>& second)
{
    const double dx = static_cast<double>(first.x) - second.x;
    const double dy = static_cast<double>(first.y) - second.y;
    const int b = static_cast<int>(std::atan2(std::fabs(dy), std::fabs(dx)) * 180000.0 / kRowPi);
    if (dx >= 0)
        return dy >= 0 ? b : 360000 - b;
    return dy >= 0 ? 180000 - b : 180000 + b;
}

// The flashes of one search, each cell of the grid (a cell as wide as the threshold plus one)
// holding the distinct locations in it and each location the flashes there, in list order:
// neighbours of a point are found without walking the whole list, and flashes stacked on one
// point are passed over together.
class CRowGrid {
public:
    // The extra one in the cell width is there because distances are truncated: a pad counted as
    // 100 away may be almost 101 away, and that still reaches no further than the next cell. A
    // negative threshold gives width 1, never a zero to divide by.
    CRowGrid(const std::vector<CDbFlash*>& flashes, int threshold)
        : m_alive(flashes.size(), true), m_cell(static_cast<long long>(std::max(threshold, 0)) + 1)
    {
        std::unordered_map<long long, size_t> spots;
        for (size_t i = 0; i < flashes.size(); ++i) {
            const TPt<int> at = flashes[i]->GetLocation();
            // The cast to unsigned keeps the sign bits of a negative y out of the half that holds
            // x.
            const long long key = (static_cast<long long>(at.x) << 32) ^ static_cast<unsigned>(at.y);
            auto [it, added] = spots.emplace(key, m_spots.size());
            if (added) {
                m_spots.push_back({at, {}});
                m_cells[CellKey(CellOf(at.x), CellOf(at.y))].push_back(it->second);
            }
            m_spots[it->second].members.push_back(i);
        }
    }
    bool Alive(size_t i) const { return m_alive[i]; }
    // Only marks the flash; Near drops it from its spot when it next reads that spot.
    void Take(size_t i) { m_alive[i] = false; }
    // The live flashes within the threshold of the point that pass the test, in list order.
    template <class Test>
    void Near(const TPt<int>& p, int threshold, std::vector<size_t>& out, const Test& test)
    {
        // The point's own cell and the eight around it are enough. Results are added to out
        // without clearing it: FindRows joins two searches this way and may then hold an index
        // twice.
        const long long cx = CellOf(p.x), cy = CellOf(p.y);
        for (long long gx = cx - 1; gx <= cx + 1; ++gx)
            for (long long gy = cy - 1; gy <= cy + 1; ++gy) {
                const auto cell = m_cells.find(CellKey(gx, gy));
                if (cell == m_cells.end())
                    continue;
                for (size_t spotIndex : cell->second) {
                    Spot& spot = m_spots[spotIndex];
                    if (spot.members.empty() || PadRowDistance(p, spot.at) > threshold || !test(spot.at))
                        continue;
                    // taken flashes leave their spot for good
                    auto& m = spot.members;
                    m.erase(std::remove_if(m.begin(), m.end(), [this](size_t i) { return !m_alive[i]; }), m.end());
                    out.insert(out.end(), m.begin(), m.end());
                }
            }
        // Cells are visited by position, so the indexes come out mixed; the choice of the third
        // pad and the order within a row depend on this sort.
        std::sort(out.begin(), out.end());
    }

private:
    struct Spot {
        TPt<int> at;
        std::vector<size_t> members;
    };
    // Rounds down instead of toward zero, so cells keep one width across zero. With cells of 101,
    // -1 has quotient 0 and a remainder and goes to cell -1; -101 divides evenly and is in cell -1
    // too.
    long long CellOf(int v) const
    {
        const long long q = static_cast<long long>(v) / m_cell;
        return (static_cast<long long>(v) % m_cell != 0 && v < 0) ? q - 1 : q;
    }
    static long long CellKey(long long x, long long y) { return x * 4294967311LL + y; }

    std::vector<bool> m_alive;
    long long m_cell;
    std::vector<Spot> m_spots;
    std::unordered_map<long long, std::vector<size_t>> m_cells;
};

// Walks the row's pads, appended ones included; every live flash within the threshold of the pad
// that lies on the line p-q joins the row, in list order.
void GrowRow(CFPRow& row, const std::vector<CDbFlash*>& flashes, CRowGrid& grid, int threshold, const TPt<int>& p,
             const TPt<int>& q)
{
    std::vector<size_t> near;
    // Indexed because AddPad appends to pads during the walk, which could invalidate an iterator.
    // With threshold 60 and pads at 0, 50, 100 and 150, the pad at 50 brings in 100, which then
    // brings in 150. The line stays that of the first two pads, so the row cannot bend as it
    // grows.
    for (size_t i = 0; i < row.pads.size(); ++i) {
        near.clear();
        grid.Near(row.pads[i]->GetLocation(), threshold, near, [&](const TPt<int>& at) { return IsOnLine(p, q, at); });
        for (size_t k : near) {
            if (!grid.Alive(k))
                continue;
            grid.Take(k);
            row.AddPad(flashes[k]);
        }
    }
}

}  // namespace

// Works in double so that far-apart coordinates cannot overflow an int, and caps the result at the
// largest int. From (0, 0) to (10, 10) is 14.
int PadRowDistance(const TPt<int>& a, const TPt<int>& b)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    return d >= 2147483647.0 ? 2147483647 : static_cast<int>(d);
}

// A null seed leaves the row empty and a seed with no neighbour in reach stays alone; either way
// the ends and the angle keep their defaults.
CFPRow::CFPRow(CDbFlash* seed, int spacing, bool edgeToEdge)
{
    if (!seed)
        return;
    // Must come first: it sets the dcode that the scan filters by, and GetPadAperture needs a pad
    // to start from.
    AddPad(seed);
    const CLayerTable* owner = seed->GetOwner();
    CLayer* layer = owner ? owner->GetLayer(seed->GetLayerNumber()) : nullptr;
    std::vector<CDbFlash*> browsed;
    if (layer) {
        SetPromptText("scanning...");
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
                continue;
            auto* flash = static_cast<CDbFlash*>(slot->item);
            if (flash->GetDCode() == dcode)
                browsed.push_back(flash);
        }
        SetPromptText("");
    }
    const int threshold = RowThreshold(spacing, edgeToEdge, GetPadAperture());
    const TPt<int> s = seed->GetLocation();
    // the nearest flash within the threshold, the later one on equal distances
    long long nearest = -1;
    long long bound = threshold;
    for (size_t i = 0; i < browsed.size(); ++i) {
        if (browsed[i] == seed)
            continue;
        const int d = PadRowDistance(s, browsed[i]->GetLocation());
        if (d <= bound) {
            nearest = static_cast<long long>(i);
            bound = d;
        }
    }
    if (nearest < 0)
        return;
    CRowGrid grid(browsed, threshold);
    // The seed and its neighbour are already in the row; left live, they would be added again by
    // GrowRow.
    for (size_t i = 0; i < browsed.size(); ++i)
        if (browsed[i] == seed)
            grid.Take(i);
    grid.Take(static_cast<size_t>(nearest));
    CDbFlash* n = browsed[static_cast<size_t>(nearest)];
    AddPad(n);
    GrowRow(*this, browsed, grid, threshold, s, n->GetLocation());
    FindEnds();
}

void CFPRow::AddPad(CDbFlash* pad)
{
    if (!pad)
        return;
    if (pads.empty())
        dcode = pad->GetDCode();
    else if (pad->GetDCode() != dcode)
        return;
    pads.push_back(pad);
}

// One pass is enough because the pads lie on a line: a pad further from one end than the present
// span replaces the other end.
bool CFPRow::FindEnds()
{
    if (pads.size() < 3)
        return false;
    TPt<int> first = pads[0]->GetLocation();
    TPt<int> second = pads[1]->GetLocation();
    int span = PadRowDistance(first, second);
    for (size_t i = 2; i < pads.size(); ++i) {
        const TPt<int> p = pads[i]->GetLocation();
        // With ends at 0 and 50, a pad at 100 has a = 100 and b = 50 and becomes the second end. A
        // pad at -50 then has a = 50 and b = 150 against a span of 100 and becomes the first.
        const int a = PadRowDistance(p, first);
        const int b = PadRowDistance(p, second);
        if (a > span && a > b) {
            second = p;
            span = a;
        } else if (b > span) {
            first = p;
            span = b;
        }
    }
    // Swapping the ends makes the angle independent of the order in which the pads were found:
    // ends (0, 0) and (300, 0) give 180000, and 0 after the swap.
    int turn = RowAngle(first, second);
    if (turn >= 180000) {
        std::swap(first, second);
        turn = RowAngle(first, second);
    }
    firstEnd = first;
    secondEnd = second;
    angle = turn;
    return true;
}

// Halfway between the ends, not the mean of the pads, so a gap in the row does not shift it. The
// sum is 64 bits wide because two large coordinates can overflow an int.
TPt<int> CFPRow::GetCentre() const
{
    return TPt<int>(static_cast<int>((static_cast<long long>(firstEnd.x) + secondEnd.x) / 2),
                    static_cast<int>((static_cast<long long>(firstEnd.y) + secondEnd.y) / 2));
}

// An even row may have no pad on its centre: with pads at 0, 50, 100 and 150 the centre is 75, and
// of the two pads 25 away the one added first wins. Null for an empty row.
CDbFlash* CFPRow::GetCentrePad() const
{
    const TPt<int> c = GetCentre();
    CDbFlash* best = nullptr;
    int bestDistance = 0;
    for (CDbFlash* pad : pads) {
        const int d = PadRowDistance(c, pad->GetLocation());
        if (d == 0)
            return pad;
        if (!best || d < bestDistance) {
            best = pad;
            bestDistance = d;
        }
    }
    return best;
}

CAperture* CFPRow::GetPadAperture() const
{
    if (pads.empty())
        return nullptr;
    CApertureList* list = RowApertures(pads.front());
    return list ? list->GetAt(dcode) : nullptr;
}

bool CFPRow::HoldsUserData(STRID data) const
{
    return std::any_of(pads.begin(), pads.end(), [data](const CDbFlash* p) { return p->GetUserData() == data; });
}

// The origin picks the frame: GetEdgeGap passes the centre to get an outline about (0, 0),
// MakeRowAperture passes (0, 0) to stay in layer coordinates.
CZandroPolyList* CFPRow::BuildOutline(const TPt<int>& origin) const
{
    CAperture* ap = GetPadAperture();
    CZandroPolyList* outline = ap ? ap->GetOutline() : nullptr;
    if (!outline || outline->NumPolys() != 1)
        return nullptr;
    const CZandroPt a(firstEnd.x - origin.x, firstEnd.y - origin.y);
    const CZandroPt b(secondEnd.x - origin.x, secondEnd.y - origin.y);
    return outline->GetFirstPoly()->BuildPanelPoly(a, b);
}

// Rounded before it is doubled, so the result is even: 12.6 gives 26. A 0 can also mean that the
// outlines touch.
int CFPRow::GetEdgeGap(CAperture& aperture) const
{
    std::unique_ptr<CZandroPolyList> outline(BuildOutline(GetCentre()));
    CZandroPolyList* other = aperture.GetOutline();
    if (!outline || !other)
        return 0;
    CZandroPoly* onThis = nullptr;
    CZandroPoly* onOther = nullptr;
    CZandroPt pThis, pOther;
    const double d = outline->DDistEdge2Edge(*other, &onThis, pThis, &onOther, pOther);
    return static_cast<int>(std::lround(d)) * 2;
}

// Half the reduction comes off each side: 40 takes 20, and 5 takes 2, as integer division drops
// the rest. Null when a step fails or the shrinking leaves nothing.
std::unique_ptr<CAperture> CFPRow::MakeRowAperture(int reduction) const
{
    std::unique_ptr<CZandroPolyList> outline(BuildOutline(TPt<int>(0, 0)));
    if (!outline)
        return nullptr;
    // the polygon library shrinks by a positive amount
    std::unique_ptr<CZandroPolyList> sized(outline->Size(reduction / 2, 6));
    if (!sized || sized->IsEmpty())
        return nullptr;
    std::unique_ptr<CAperture> ap = PolyListToAperture(sized.get(), "SMFPPadRow", GetCentre());
    if (!ap)
        return nullptr;
    const CAperture* pad = GetPadAperture();
    int kind = 0;
    uint32_t mask = 0;
    int size = 0;
    // Square pads, and rectangles whose corners are plain or not reported. The order matters: kind
    // is read only after GetCorners has succeeded.
    const bool squarePad = pad && (pad->GetShapeType() == ApShapeSquare ||
                                   (pad->GetShapeType() == ApShapeRectangle && pad->GetCorners(kind, mask, size) &&
                                    kind == AP_CORNER_PLAIN) ||
                                   (pad->GetShapeType() == ApShapeRectangle && !pad->GetCorners(kind, mask, size)));
    if (squarePad && ap->GetShapeType() == ApShapeRectangle)
        if (auto* rect = dynamic_cast<CApRectangle*>(ap.get()))
            rect->SetCorners(AP_CORNER_PLAIN, rect->GetCornerMask(), 0);
    return ap;
}

void CFPRow::AddRowFlash(CLayer& layer, int reduction)
{
    // A failure further down leaves rowFlash null, so a later call can try again; once set, even a
    // different reduction changes nothing.
    if (rowFlash)
        return;
    std::unique_ptr<CAperture> ap = MakeRowAperture(reduction);
    CApertureList* list = layer.GetApertureList();
    if (!ap || !list)
        return;
    const int d = list->FindOrAddAperture(*ap, true);
    ap.reset();
    if (d < 0)
        return;
    // The last item is the new flash only while nothing else is added in between.
    if (layer.AddFlash(GetCentre(), d, 0, 0, 0, true))
        rowFlash = layer.GetLastItem();
}

// The two amounts are handed on in swapped order. They follow the row only after FindEnds has set
// the angle, which is 0 until then.
std::unique_ptr<CAperture> CFPRow::UndersizePadAperture(int first, int second,
                                                        const PasteRoundingOptions* corners) const
{
    CAperture* ap = GetPadAperture();
    if (!ap)
        return nullptr;
    return std::unique_ptr<CAperture>(ap->UndersizedCopyXY(angle, second, first, corners));
}

// Sorts the flashes into one group per D-code, so that a search meets only pads AddPad will
// accept. In a group, pad p looks for a partner in reach and then for a third pad on their line.
// The count returned includes rows from earlier calls.
int CFPRowFinder::FindRows(CLayer& layer)
{
    CApertureList* list = layer.GetApertureList();
    if (!list)
        return static_cast<int>(rows.size());
    int highest = kFirstUserDCode;
    for (int d = kLastUserDCode; d >= kFirstUserDCode; --d)
        if (list->GetAt(d)) {
            highest = d;
            break;
        }
    std::vector<std::vector<CDbFlash*>> groups(static_cast<size_t>(highest) + 1);
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
            continue;
        auto* flash = static_cast<CDbFlash*>(slot->item);
        const int d = flash->GetDCode();
        if (d < 0 || d > highest)
            continue;
        const CAperture* ap = list->GetAt(d);
        if (ap && RowShapeCounts(ap->GetShapeType()))
            groups[static_cast<size_t>(d)].push_back(flash);
    }
    for (std::vector<CDbFlash*>& group : groups) {
        if (group.empty())
            continue;
        const int threshold = RowThreshold(spacing, edgeToEdge != 0, list->GetAt(group.front()->GetDCode()));
        CRowGrid grid(group, threshold);
        std::vector<size_t> partners, thirds;
        for (size_t pi = 0; pi < group.size(); ++pi) {
            if (!grid.Alive(pi))
                continue;
            // Taken whether or not a row comes of it, so p is not tried again.
            grid.Take(pi);
            CDbFlash* p = group[pi];
            const TPt<int> pl = p->GetLocation();
            partners.clear();
            // Flashes stacked on p are left out, since two equal points define no line.
            grid.Near(pl, threshold, partners, [&](const TPt<int>& at) { return at != pl; });
            for (size_t qi : partners) {
                const TPt<int> ql = group[qi]->GetLocation();
                thirds.clear();
                const auto third = [&](const TPt<int>& at) { return at != pl && at != ql && IsOnLine(pl, ql, at); };
                grid.Near(pl, threshold, thirds, third);
                // The third pad may be out of reach of p: with pads at 0, 50 and 100 and threshold
                // 60, only the partner at 50 reaches 100.
                grid.Near(ql, threshold, thirds, third);
                size_t ri = group.size();
                for (size_t k : thirds)
                    if (k != qi && grid.Alive(k)) {
                        ri = k;
                        break;
                    }
                if (ri == group.size())
                    continue;
                rows.push_back(std::make_unique<CFPRow>());
                CFPRow& row = *rows.back();
                // The partner is taken only now that a third pad is known; one that led nowhere
                // stays free for other rows.
                grid.Take(qi);
                grid.Take(ri);
                row.AddPad(p);
                row.AddPad(group[qi]);
                row.AddPad(group[ri]);
                GrowRow(row, group, grid, threshold, pl, ql);
                row.FindEnds();
                break;
            }
        }
    }
    return static_cast<int>(rows.size());
}

// The row belongs to the finder, so the pointer is good only until DeleteRows or the end of the
// finder.
CFPRow* CFPRowFinder::GetRow(const CDbFlash* pad) const
{
    if (!pad)
        return nullptr;
    for (const auto& row : rows)
        if (std::find(row->pads.begin(), row->pads.end(), pad) != row->pads.end())
            return row.get();
    return nullptr;
}
