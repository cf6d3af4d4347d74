/*
 * Keeps a table of tool sizes with a land size for each, checks such pairs, stores them as
 * requirement set entries and works out lands from a board. LoadTools fills the table from an NC
 * layer with lands of 0, and DeriveLands then looks for round flashes at the drill positions on
 * the top and bottom layers. The table owns its heap-allocated pairs, and SortUnique keeps them
 * ascending by tool with one pair per tool, an order DeriveLands relies on.
 */
#include "panel/coupons/ToolLand.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/Coupon.h"

namespace {

// The format must take exactly two strings, a first and b second. Text beyond 255 characters is
// cut off.
std::string Sentence(const char* format, int a, int b)
{
    const std::string sa = FormatCouponLength(a), sb = FormatCouponLength(b);
    char buf[256];
    std::snprintf(buf, sizeof buf, format, sa.c_str(), sb.c_str());
    return buf;
}

// The flashes of one layer by grid cell, so that each drill looks only at its own neighbourhood.
class CFlashGrid {
public:
    // The cell size must be positive, since Cell divides by it.
    explicit CFlashGrid(int cell) : m_cell(cell) {}
    void Add(TPt<int> at, int size) { m_cells[Key(Cell(at.x), Cell(at.y))].push_back({at, size}); }
    // The smallest flash within the tolerance square around the point that the test accepts; 0 none.
    template <class Accept>
    int SmallestNear(TPt<int> p, int tolerance, Accept accept) const
    {
        // Zero doubles as "none yet", so accept must turn down sizes of 0 or less. Cells only
        // narrow the search: an entry in a visited cell may still lie outside the tolerance
        // square, so its distance is checked on both axes, limits included.
        int best = 0;
        for (long long cx = Cell(p.x - tolerance); cx <= Cell(p.x + tolerance); ++cx)
            for (long long cy = Cell(p.y - tolerance); cy <= Cell(p.y + tolerance); ++cy) {
                const auto it = m_cells.find(Key(cx, cy));
                if (it == m_cells.end())
                    continue;
                for (const Entry& e : it->second)
                    if (std::llabs(static_cast<long long>(e.at.x) - p.x) <= tolerance &&
                        std::llabs(static_cast<long long>(e.at.y) - p.y) <= tolerance && accept(e.size) &&
                        (best == 0 || e.size < best))
                        best = e.size;
            }
        return best;
    }

private:
    struct Entry {
        TPt<int> at;
        int size;
    };
    // Rounds down for negative values too, which keeps cells equally wide across zero. With a cell
    // of 64, -1 and -64 fall in cell -1 and -65 in cell -2, while plain division would put -1 in
    // cell 0.
    long long Cell(long long v) const { return v >= 0 ? v / m_cell : -((-v + m_cell - 1) / m_cell); }
    static uint64_t Key(long long cx, long long cy)
    {
        // Packs both cell indexes into one key. The inner cast to 32 bits keeps a negative cy from
        // spreading its sign bits over the cx half.
        return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
    }
    long long m_cell;
    std::unordered_map<uint64_t, std::vector<Entry>> m_cells;
};

// The NC layer's tools that the survey takes: no pattern, at most maxTool.
bool Qualifies(const CNCTool& t, int maxTool) { return t.pattern == nullptr && t.size > 0 && t.size <= maxTool; }

// Returns null for an invalid layer and for one that is not an NC layer, so callers need a single
// test.
CNCToolTable* ToolTableOf(const CLayerTable& board, int ncLayer)
{
    CLayer* layer = GetLayerIfValid(board, ncLayer);
    return layer && layer->IsNCLayer() ? layer->GetNCToolTable() : nullptr;
}

}  // namespace

// Accepts tool < land <= maxLand: with a tool of 100, a land of 100 is refused and 101 can pass.
// It does not read pair.land, which lets DeriveLands try candidate sizes against a pair. The
// message is written only on refusal.
bool CheckLand(const SToolLand& pair, int land, int maxLand, std::string& message)
{
    if (land <= pair.tool) {
        message = Sentence("Land size (%s) must be greater than the tool size (%s).", land, pair.tool);
        return false;
    }
    if (land > maxLand) {
        message = Sentence("Land size (%s) cannot exceed the maximum size size (%s).", land, maxLand);
        return false;
    }
    return true;
}

bool CheckToolLand(const SToolLand& pair, int maxLand, std::string& message)
{
    if (pair.tool <= 0) {
        message = "Tool size is less than or equal to 0.";
        return false;
    }
    return CheckLand(pair, pair.land, maxLand, message);
}

// The two property names must match those ReadToolLandEntry compares with, or the sizes would not
// be read back. Returns null when the set gives no entry.
pxdb::CReqSetEntry* MakeToolLandEntry(pxdb::CReqSet& set, const SToolLand& pair, const char* entryName)
{
    pxdb::CReqSetEntry* entry = set.AddEntry(pxdb::kReqSetGeneral, StringId(entryName));
    if (!entry)
        return nullptr;
    AddLengthProperty(*entry, pair.tool, "Tool Size");
    AddLengthProperty(*entry, pair.land, "Land Size");
    return entry;
}

SToolLand ReadToolLandEntry(const pxdb::CReqSetEntry& entry)
{
    SToolLand pair;
    // Null and unknown properties are skipped, negative sizes become 0, and if a name occurs twice
    // the later value wins. A missing property leaves the pair's initial value.
    for (const pxdb::CReqSetProperty* p : entry.properties) {
        if (!p)
            continue;
        const std::string_view name = PropertyName(*p);
        if (name == "Tool Size")
            pair.tool = std::max(0, PropertyToDbUnits(*p));
        else if (name == "Land Size")
            pair.land = std::max(0, PropertyToDbUnits(*p));
    }
    return pair;
}

CToolLandTable::CToolLandTable(const CToolLandTable& other) { *this = other; }

CToolLandTable& CToolLandTable::operator=(const CToolLandTable& other)
{
    // Without this, Clear would delete the very pairs about to be copied.
    if (this == &other)
        return *this;
    Clear();
    ncLayer = other.ncLayer;
    // Each pair is duplicated because both tables delete their own; shared pointers would be
    // deleted twice.
    for (const SToolLand* p : other.pairs)
        pairs.AddTail(new SToolLand(*p));
    return *this;
}

CToolLandTable::~CToolLandTable() { Clear(); }

// Frees the pairs, so pointers obtained from GetPair or FindOrAdd are invalid afterwards. It also
// resets the layer number, which SetDefaults has to save and restore.
void CToolLandTable::Clear()
{
    for (SToolLand* p : pairs)
        delete p;
    pairs.RemoveAll();
    ncLayer = -1;
}

// A land of 0 means that none is known.
void CToolLandTable::ResetLands()
{
    for (SToolLand* p : pairs)
        p->land = 0;
}

int CToolLandTable::SetDefaults(int smallLand, int largeLand, int largeTool)
{
    const int keep = ncLayer;
    Clear();
    ncLayer = keep;
    // The halved tool goes in first, so a positive largeTool leaves the list ascending without a
    // sort: 101 gives tools 50 and 101.
    pairs.AddTail(new SToolLand{largeTool / 2, smallLand});
    pairs.AddTail(new SToolLand{largeTool, largeLand});
    return GetCount();
}

// Looks for an exact match first. With add set, a pair with the same tool has its land replaced,
// so adding 50/90 to a table holding 50/80 leaves just 50/90. Without add, anything but an exact
// match gives null.
SToolLand* CToolLandTable::FindOrAdd(const SToolLand& pair, bool add)
{
    SToolLand* sameTool = nullptr;
    for (SToolLand* p : pairs) {
        if (p->tool == pair.tool && p->land == pair.land)
            return p;
        if (p->tool == pair.tool && !sameTool)
            sameTool = p;
    }
    if (!add)
        return nullptr;
    if (sameTool) {
        sameTool->land = pair.land;
        return sameTool;
    }
    auto* added = new SToolLand(pair);
    pairs.AddTail(added);
    // The added pointer survives this call: no other pair has its tool, so it cannot be dropped as
    // a duplicate.
    SortUnique();
    return added;
}

void CToolLandTable::SortUnique()
{
    std::vector<SToolLand*> all(pairs.begin(), pairs.end());
    pairs.RemoveAll();
    // The sort is stable, so among equal tools the pair that came first in the list is kept and
    // the later ones are deleted.
    std::stable_sort(all.begin(), all.end(), [](const SToolLand* a, const SToolLand* b) { return a->tool < b->tool; });
    const SToolLand* last = nullptr;
    for (SToolLand* p : all) {
        if (last && last->tool == p->tool) {
            delete p;
            continue;
        }
        pairs.AddTail(p);
        last = p;
    }
}

SToolLand* CToolLandTable::GetPair(int i) const
{
    if (i < 0 || i >= GetCount())
        return nullptr;
    auto it = pairs.begin();
    // Walks the list from its start, so the cost grows with i.
    std::advance(it, i);
    return *it;
}

void CToolLandTable::LoadTools(const CLayerTable& board, int layer, int maxTool)
{
    // Happens before the layer is checked, so a layer without a tool table leaves the table empty
    // with ncLayer at -1.
    Clear();
    CNCToolTable* tools = ToolTableOf(board, layer);
    if (!tools)
        return;
    ncLayer = layer;
    for (int i = 0; i < tools->GetToolCount(); ++i)
        if (const CNCTool* t = tools->GetToolAt(i); t && Qualifies(*t, maxTool))
            pairs.AddTail(new SToolLand{t->size, 0});
    // Several tool numbers can share one size; they collapse into a single pair here.
    SortUnique();
}

// Gives each pair the smallest acceptable round flash found at a drill of its size on either side.
// Pairs without one keep 0, as earlier lands are cleared first, even when the function then
// returns early.
void CToolLandTable::DeriveLands(const CLayerTable& board, int topLayer, int bottomLayer, int maxLand, int maxTool)
{
    ResetLands();
    CNCToolTable* tools = ToolTableOf(board, ncLayer);
    if (!tools || pairs.GetCount() == 0)
        return;
    CLayer* nc = board.GetLayer(ncLayer);
    // The drills whose tool qualifies, by size.
    std::unordered_map<int, int> sizeOfTool;
    // Drill items carry a tool number while pairs are keyed by size, so this map links the two and
    // leaves out drills whose tool does not qualify.
    for (int i = 0; i < tools->GetToolCount(); ++i)
        if (const CNCTool* t = tools->GetToolAt(i); t && Qualifies(*t, maxTool))
            sizeOfTool[t->number] = t->size;
    std::vector<std::pair<int, TPt<int>>> drills;
    for (int64_t k = 0, n = nc->GetSlotCount(); k < n; ++k) {
        const CItemSlot* s = nc->GetSlot(k);
        if (!s || !s->HasLiveItem() || s->item->GetType() != ITEM_DRILL)
            continue;
        const auto it = sizeOfTool.find(s->item->GetTool());
        if (it != sizeOfTool.end())
            drills.emplace_back(it->second, s->item->GetLocation());
    }
    if (drills.empty())
        return;
    // Relies on the ascending order. A flash no larger than the smallest tool fails CheckLand for
    // every pair, so it is not put into the grid.
    const int smallestTool = (*pairs.begin())->tool;
    const CApertureList* aps = board.GetApertureList();
    for (const int side : {topLayer, bottomLayer}) {
        CLayer* layer = GetLayerIfValid(board, side);
        if (!layer || !aps)
            continue;
        // Cells are far wider than the tolerance, so a search touches at most two per axis. The
        // lower bound of 1 keeps the cell size valid if the tolerance is 0.
        CFlashGrid grid(std::max(kLandSearchTolerance * 64, 1));
        bool any = false;
        for (int64_t k = 0, n = layer->GetSlotCount(); k < n; ++k) {
            const CItemSlot* s = layer->GetSlot(k);
            if (!s || !s->HasLiveItem() || s->item->GetType() != ITEM_FLASH)
                continue;
            const CAperture* ap = aps->GetAperture(s->item->GetDCodeValue());
            if (!ap || ap->GetShapeType() != ApShapeRound)
                continue;
            const int size = ap->GetWidth();
            if (size > smallestTool && size <= maxLand) {
                grid.Add(s->item->GetLocation(), size);
                any = true;
            }
        }
        if (!any)
            continue;
        for (SToolLand* pair : pairs)
            for (const auto& [size, at] : drills) {
                if (size != pair->tool)
                    continue;
                std::string scratch;
                const int found = grid.SmallestNear(at, kLandSearchTolerance, [&](int s) {
                    return CheckLand(*pair, s, maxLand, scratch);
                });
                // The minimum runs over all matching drills and both sides: flashes of 70 at one
                // drill and 60 at another give a land of 60.
                if (found > 0 && (pair->land == 0 || found < pair->land))
                    pair->land = found;
            }
    }
    SortUnique();
}
