/*
 * Answers questions about layers, stores, parts and tools as a design without layers would, so
 * code that works on items runs even when no host is installed. Callers go through ItemHost(),
 * which picks the installed host or a built-in default. Most methods return a fixed neutral value,
 * while a few read the environment records or do real work: the drawing limits, the box distance
 * and adding an item. Those that do work call other virtual methods, so a derived host changes
 * their result by overriding GetStore or GetLayerOwner alone.
 */
#include "model/ItemHost.h"

#include <algorithm>
#include <cmath>

#include "apertures/ApertureList.h"
#include "app/Env.h"
#include "app/LogList.h"
#include "app/Messages.h"
#include "core/Log.h"
#include "core/Session.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

CItemHost& DefaultHost()
{
    // Built on the first call rather than at program start, so it does not depend on the
    // initialisation order of other source files.
    static CItemHost host;
    return host;
}

// Not owned and never deleted here: an installed host must be uninstalled with
// SetItemHost(nullptr) before it is destroyed, or ItemHost() returns a dangling reference.
CItemHost* g_host = nullptr;

}  // namespace

CItemHost& ItemHost() { return g_host ? *g_host : DefaultHost(); }
void SetItemHost(CItemHost* host) { g_host = host; }

CItemHost::~CItemHost() = default;

CLayerTable* CItemHost::CurrentDesign() { return nullptr; }
CLayer* CItemHost::GetLayer(CLayerTable*, int, bool) { return nullptr; }
CItemStore* CItemHost::GetStore(CLayer*) { return nullptr; }
int CItemHost::GetLayerNumber(CLayer*) { return 0; }
CLayerTable* CItemHost::GetLayerOwner(CLayer*) { return nullptr; }
std::vector<CLayer*> CItemHost::GetLayers(CLayerTable*) { return {}; }
int CItemHost::GetLayerCount(CLayerTable*) { return 0; }
bool CItemHost::IsValidLayer(CLayerTable*, int, bool) { return false; }
unsigned CItemHost::GetLayerFlags(CLayer*) { return 0; }
CLayer* CItemHost::GetShadowLayer(CLayer*) { return nullptr; }
bool CItemHost::IsLayerEmpty(CLayer* layer)
{
    CItemStore* store = GetStore(layer);
    return !store;
}
bool CItemHost::IsExternalNetLayer(CLayer*) { return false; }
// The filter and visibility defaults answer true, so without a real host no item or layer is held
// back.
bool CItemHost::ExternalNetFilterAccepts(CLayer*, CDbItem*) { return true; }
bool CItemHost::LayerMatchesFilter(CLayer*, unsigned) { return true; }
bool CItemHost::IsLayerVisible(CLayer*) { return true; }
CLayer* CItemHost::GetTopLayer(CLayerTable*) { return nullptr; }
CLayer* CItemHost::GetBottomLayer(CLayerTable*) { return nullptr; }
int CItemHost::GetLayerColour(CLayer*, bool) { return 0; }
TRct<int> CItemHost::GetLayerExtents(CLayer*, bool) { return TRct<int>::Empty(); }
void CItemHost::RefreshGrid(CLayer*) {}
// All 64 bits set, one for each cell of the 8 x 8 grid, means every cell may hold a hit. A search
// then loses speed but misses nothing; zero masks would hide items.
void CItemHost::CellMasksOfRect(CLayer*, const TRct<int>&, uint32_t masks[2]) { masks[0] = masks[1] = 0xFFFFFFFFu; }
void CItemHost::CellMasksOfPoint(CLayer*, const TPt<int>&, uint32_t masks[2]) { masks[0] = masks[1] = 0xFFFFFFFFu; }
void CItemHost::CellMasksOfPoly(CLayer*, const std::vector<TPt<int>>&, uint32_t masks[2])
{
    masks[0] = masks[1] = 0xFFFFFFFFu;
}

bool CItemHost::IsPartInstance(CDbItem*) { return false; }
bool CItemHost::PartSideShown(CDbItem*) { return true; }
bool CItemHost::BlockHasItemsOnLayers(CDbItem*, const std::vector<int>&) { return true; }
void CItemHost::PartPadUnlinked(CLayerTable*, int, CDbItem*) {}
CBlock* CItemHost::FindPartBlock(CLayerTable*, int) { return nullptr; }
void* CItemHost::FindStepArea(CLayerTable*, int) { return nullptr; }

uint32_t CItemHost::NextUniqueId(CLayerTable*) { return GetEnvironment().NextUniqueId(false); }
int CItemHost::CurrentDCode() { return GetDesignEnv().CurrentDcode; }
int CItemHost::CurrentLayerNumber() { return GetDesignEnv().ActiveLayer; }
uint32_t CItemHost::DefaultItemFlags() { return static_cast<uint32_t>(GetEnvironment().NewItemFlags); }

// The leading :: selects the free function; without it the method would call itself without end.
// Null text is passed on as an empty string.
int CItemHost::ReportError(const char* text, int severity) { return ::ReportError(text ? text : "", severity); }
void CItemHost::RecordSlotAdded(CLayer*, CItemSlot*) {}
void CItemHost::DropDimensionLinks(CDbItem*) {}
bool CItemHost::SegmentCrossesDrawLimits(const TPt<int>& a, const TPt<int>& b)
{
    return SegmentMeetsRect(a, b, m_limits);
}
void CItemHost::SetDrawLimitsToRect(const TRct<int>& r)
{
    // The limits nest: each call saves the current rectangle, and RestoreDrawLimits brings them
    // back in reverse order, so calls must be paired. A restore with nothing saved leaves the
    // limits alone.
    m_saved.push_back(m_limits);
    m_limits = r;
}
void CItemHost::RestoreDrawLimits()
{
    if (m_saved.empty())
        return;
    m_limits = m_saved.back();
    m_saved.pop_back();
}

bool SegmentMeetsRect(const TPt<int>& a, const TPt<int>& b, const TRct<int>& r)
{
    // An inverted rectangle counts as empty and meets nothing.
    if (r.x1 > r.x2 || r.y1 > r.y2)
        return false;
    // Liang-Barsky clipping in doubles.
    double x0 = a.x, y0 = a.y, dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    // t0 to t1 is the part of the segment still inside, as fractions of the way from a to b. For a
    // (0,5), b (20,5) and a rectangle from (5,0) to (10,10), the left edge raises t0 to 0.25, the
    // right edge lowers t1 to 0.5, and the segment meets it.
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.x1, r.x2 - x0, y0 - r.y1, r.y2 - y0};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge, so no crossing exists and dividing would be by zero; only the
        // side matters. When a equals b all four edges come here, which makes it a
        // point-in-rectangle test with the bounds included.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        double t = q[i] / p[i];
        // Negative p means the segment enters across this edge, so t can only raise t0; positive p
        // means it leaves, so t can only lower t1.
        if (p[i] < 0.0) {
            if (t > t1)
                return false;
            if (t > t0)
                t0 = t;
        } else {
            if (t < t0)
                return false;
            if (t < t1)
                t1 = t;
        }
    }
    return true;
}
bool CItemHost::ShiftKeyHeld() { return false; }
int CItemHost::ItemDistance(const CDbItem* a, const CDbItem* b)
{
    // Without the measuring code: the gap between the two extents (0 when they meet).
    if (!a || !b)
        return -1;
    const TRct<int> ra = a->GetExtents(), rb = b->GetExtents();
    if (ra.IsEmpty() || rb.IsEmpty())
        return -1;
    // At most one of the two differences is positive, and 0.0 wins when the ranges overlap. The
    // casts keep the subtraction from overflowing int. Gaps of 3 in x and 4 in y give a distance
    // of 5.
    const double dx = std::max({0.0, static_cast<double>(rb.x1) - ra.x2, static_cast<double>(ra.x1) - rb.x2});
    const double dy = std::max({0.0, static_cast<double>(rb.y1) - ra.y2, static_cast<double>(ra.y1) - rb.y2});
    return RoundHalfAway(std::sqrt(dx * dx + dy * dy));
}
double CItemHost::ToUserUnits(int dbUnits) { return dbUnits / 2540000.0; }
bool CItemHost::NearestOutlinePoint(const CDbItem*, const TPt<int>&, TPt<int>&) { return false; }
bool CItemHost::InteriorPointWithClears(const CDbItem*, const TPt<int>&, const int*, TPt<int>&) { return false; }
// Takes the first candidate without asking; an empty list gives the same -1 as a cancelled choice.
int CItemHost::ChooseCandidate(const std::vector<CDbItem*>& candidates) { return candidates.empty() ? -1 : 0; }
void CItemHost::SetReferencePoint(const TPt<int>&) {}
bool CItemHost::PicksMoveReferencePoint() { return true; }
bool CItemHost::ConvertItemToNC(CDbItem*, CLayer*, const TPt<int>&) { return false; }
int CItemHost::GetHighestTool(CLayerTable*) { return 0; }
bool CItemHost::ToolExists(CLayerTable*, int) { return false; }
int CItemHost::CutItemByPolygon(CDbItem*, const CZandroPolyList*, std::vector<CDbItem*>&) { return 0; }
CApertureList* CItemHost::GetApertureList(CLayerTable*) { return GetDesignApertureList(); }
bool CItemHost::PolyItemRoundTrip(const CDbItem*, std::vector<std::unique_ptr<CDbItem>>&) { return false; }
bool CItemHost::SmoothPolyItem(const CDbItem*, const double[3], std::vector<std::string>&, std::unique_ptr<CDbItem>&)
{
    return false;
}
bool CItemHost::UnsegmentPolyItem(const CDbItem*, double, double, std::unique_ptr<CDbItem>&) { return false; }
bool CItemHost::AddItemToLayer(CLayer* layer, CDbItem& item)
{
    CItemStore* store = GetStore(layer);
    if (!store)
        return false;
    // Only the low 12 bits of the item's flags go into the slot state: flags 0x1234 contribute
    // 0x234.
    uint32_t state = SLOT_INDEXED | (item.GetFlags() & 0xFFF);
    CDbItem* stored = store->AddItem(item, layer, GetLayerNumber(layer), state, true);
    if (!stored)
        return false;
    // The owner is set on the stored item that AddItem returned, not on the caller's, and before
    // OnStored so that it can already rely on it.
    stored->SetOwner(GetLayerOwner(layer));
    stored->OnStored();
    return true;
}
bool CItemHost::UpdateLayerItem(CLayer*, CDbItem*, CDbItem&) { return false; }
