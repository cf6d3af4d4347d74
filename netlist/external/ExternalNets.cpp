// The external-net model, the design's one set and its External Net layer.
#include "netlist/external/ExternalNets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <strings.h>
#include <utility>

#include "analysis/AnalysisView.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/Netlist.h"
#include "model/UserProp.h"
#include "netlist/LayerItemGrid.h"
#include "platform/UiPort.h"

// The name is turned into an id once, at the first call, and kept in a static.
// BuildExternalNetLayer stores under it the ID of the layer that a point, segment or polygon edge
// belongs to.
STRID ExNetLayerPropName()
{
    static const STRID id = StringId("$$EXNET_LAYER");
    return id;
}
// On a flash this property holds the width of the D-code it was drawn with, from which
// RestoreExternalNetApertures can make the round pad again when the aperture list has lost it.
STRID ExNetPadSizePropName()
{
    static const STRID id = StringId("$$EXNET_PADSIZE");
    return id;
}
// Links a layer item, or a copper pad tagged by TagExternalNetPads, to its net point. A value of 0
// means that the point had no id yet when the layer was built.
STRID ExNetUniqueIdPropName()
{
    static const STRID id = StringId("$$EXNET_UNIQID");
    return id;
}

// Tests only that the property is there. ExNetFindProp below also asks for a value, so the two
// answers differ for a property without one.
bool CarriesExNetUniqueId(const CDbItem& item)
{
    const CPropertyList* props = item.GetPropertyList();
    return props && props->Find(ExNetUniqueIdPropName()) != nullptr;
}

// Goes by the layer type alone: a layer that is neither LT_TOP nor LT_BOTTOM comes out as inner,
// copper or not.
int LayerSideCode(const CLayer& layer)
{
    if (layer.Type == LT_TOP)
        return ExNetTop;
    if (layer.Type == LT_BOTTOM)
        return ExNetBottom;
    return ExNetInner;
}

namespace {

// Null covers three cases alike: no property list, no such property, and a property without a
// value. Callers need one test before they read the integer.
const CUserProp* ExNetFindProp(const CDbItem& item, STRID name)
{
    const CPropertyList* list = item.GetPropertyList();
    const CUserProp* p = list ? list->Find(name) : nullptr;
    return p && p->HasValue() ? p : nullptr;
}

// Grows r in place until it takes in p. The first point makes a rectangle without width or height:
// (10, 20) gives 10..10 by 20..20, and a second point (5, 30) widens it to 5..10 by 20..30.
void ExNetGrowRect(TRct<int>& r, const TPt<int>& p)
{
    // An all-zero rectangle counts as empty.
    if (r.IsEmpty() || (r.x1 == 0 && r.y1 == 0 && r.x2 == 0 && r.y2 == 0)) {
        r = TRct<int>(p.x, p.y, p.x, p.y);
        return;
    }
    r.x1 = std::min(r.x1, p.x);
    r.x2 = std::max(r.x2, p.x);
    r.y1 = std::min(r.y1, p.y);
    r.y2 = std::max(r.y2, p.y);
}

// The reverse of the flags that BuildExternalNetLayer puts on a flash: both flags mean a through
// point, neither means an inner one, whose layer is then found in a property.
int ExNetSideOfFlags(uint32_t flags)
{
    const bool top = (flags & kExNetTopFlag) != 0, bottom = (flags & kExNetBottomFlag) != 0;
    if (top && bottom)
        return ExNetThrough;
    if (top)
        return ExNetTop;
    if (bottom)
        return ExNetBottom;
    return ExNetInner;
}

}  // namespace

// ---- points

std::string CExternalNetPt::GetRefPin() const
{
    // A name that reads as no text (a record's field of NUL bytes) is none: "R()" would read back
    // as no names at all.
    const char* ref = reference ? StringPtr(reference) : nullptr;
    const char* p = pin ? StringPtr(pin) : nullptr;
    // One name without the other gives no text at all, since SetRefPin could not split half a
    // pair: "U1()" and "(A1)" both leave it without names.
    if (!ref || !*ref || !p || !*p)
        return {};
    return std::string(ref) + "(" + p + ")";
}

// Both names are cleared first, so text that has no usable ref(pin) leaves the point unnamed. In
// "U1(A1)" the ')' is at 5, the search for '(' runs back from 3 and stops at 2, and the names are
// "U1" and "A1". Text after the last ')' is ignored.
void CExternalNetPt::SetRefPin(const std::string& text)
{
    reference = pin = 0;
    // Written as ref(pin): the pin ends at the last ')' and starts after the last '(' that leaves
    // both names a character at least, so names with parentheses of their own read back as they
    // were written (the first '(' would give "(R(P))" no reference and lose the point's names).
    const std::size_t close = text.rfind(')');
    // A ')' before position 2 leaves no room for a '(' and a pin character. The test also keeps
    // the unsigned close - 2 below from wrapping round.
    if (close == std::string::npos || close < 2)
        return;
    const std::size_t open = text.rfind('(', close - 2);
    if (open == std::string::npos || open == 0)
        return;
    reference = StringId(text.substr(0, open));
    pin = StringId(text.substr(open + 1, close - open - 1));
}

// Codes 0 and 1 are kept and any other code is stored as 3. accessPresent is the switch that
// Offset, Rotate and the test point code look at before they use the access location.
void CExternalNetPt::SetAccess(int sideCode, const TPt<int>& at)
{
    accessPresent = true;
    accessLocation = at;
    accessSide = sideCode == 0 ? 0 : sideCode == 1 ? 1 : 3;
}

// Reduces the held pad to the smaller of itself and the given one. A height of 0 stands for a pad
// with a single size. Two pads with heights at the same rotation are reduced side by side; at
// different rotations the four sides fall to one: 100 by 50 at 0 with 80 by 60 at 90000 gives
// width 50, height 0, rotation 0.
void CExternalNetPt::MergePadSize(int width, int height, int rotation)
{
    // A width below 1 carries no size, and taking it into the minimum would wipe out the held one.
    if (width < 1)
        return;
    const int w = padWidth, h = padHeight;
    if (height > 0 && h > 0) {
        if (rotation == padRotation) {
            padWidth = std::min(width, w);
            padHeight = std::min(height, h);
        } else {
            padWidth = std::min({width, height, w, h});
            padHeight = 0;
            padRotation = 0;
        }
    } else if (height > 0) {
        // The held pad has a single size, so the given one counts by its shorter side and the
        // height stays 0.
        padWidth = std::min({width, height, w});
    } else if (h > 0) {
        padWidth = std::min({w, h, width});
        padHeight = 0;
        padRotation = 0;
    } else {
        padWidth = std::min(w, width);
    }
}

// A through point is on whatever layer is passed in. Top and bottom points go by the layer's type
// and leave layerId out of it; only the remaining sides compare the layer's ID.
bool CExternalNetPt::IsOnLayer(const CLayer& layer) const
{
    switch (side) {
    case ExNetThrough:
        return true;
    case ExNetTop:
        return layer.Type == LT_TOP;
    case ExNetBottom:
        return layer.Type == LT_BOTTOM;
    default:
        return layer.ID == layerId;
    }
}

// Turns a pad into the one size that a round aperture can have: a pad with two sides gives their
// mean, cut to a whole number, so 100 by 51 gives 75. When one side is 0 the other is used.
int CExternalNetPt::GetPadSize() const
{
    if (padHeight == 0)
        return padWidth;
    if (padWidth == 0)
        return padHeight;
    // The sum is made in 64 bits because two large sides could overflow an int before the
    // division.
    return static_cast<int>((static_cast<int64_t>(padWidth) + padHeight) / 2);
}

// The id is drawn at the first request and kept from then on. Code that must not hand one out,
// such as FindPtOfLayerItem, reads uniqueId directly.
int CExternalNetPt::GetUniqueId()
{
    if (uniqueId == 0)
        uniqueId = static_cast<int>(GetEnvironment().NextUniqueId(false));
    return uniqueId;
}

// ---- polygons

void CExternalNetPoly::AddLineTo(const TPt<int>& p, int v) { Contour(v).AddCrn(p); }

// The arc starts at the contour's last corner, so a contour without corners is left as it is. An
// arc takes two corners: the centre, marked as an arc with its direction, and then the end point,
// which is where the next line or arc starts.
void CExternalNetPoly::AddArcTo(const TPt<int>& mid, const TPt<int>& end, int v)
{
    CPolygon& c = Contour(v);
    const CPolyCrn* last = c.GetLastCrn();
    if (!last)
        return;
    TPt<int> centre;
    int radius = 0;
    bool cw = false;
    if (ArcFromThreePoints(last->Loc(), mid, end, centre, radius, cw)) {
        c.AddCrn(centre, true, cw);
        c.AddCrn(end);
    } else {
        // With no circle to be had from the three points, two straight edges by way of mid keep
        // the contour connected and still end it at the same corner.
        c.AddCrn(mid);
        c.AddCrn(end);
    }
}

// A v that names no existing void, negative numbers included, means the outline. A contour without
// corners gives (0, 0), which looks the same as a real corner there.
TPt<int> CExternalNetPoly::GetLastCorner(int v) const
{
    const CPolygon& c = v < 0 || v >= static_cast<int>(voids.size()) ? outline : voids[static_cast<std::size_t>(v)];
    const CPolyCrn* last = c.GetLastCrn();
    return last ? last->Loc() : TPt<int>(0, 0);
}

// To be called once, after the last corner is in: each call reverses the outline, so a second one
// would turn it back.
void CExternalNetPoly::Finish()
{
    outline.Close(true);
    outline.Reverse();
    // The voids were reversed with the outline and back again: they keep their given order.
    for (CPolygon& v : voids)
        v.Close(true);
}

// The voids do not count here. An outline without corners gives the empty rectangle, which
// GrowExtents and CExternalNet::GetExtents pass over.
TRct<int> CExternalNetPoly::GetExtents() const { return outline.IsEmpty() ? TRct<int>::Empty() : outline.GetExtents(); }

// ---- one net

CExternalNetPt* CExternalNet::AddPt(std::unique_ptr<CExternalNetPt> pt)
{
    // Each point carries its net's name as well; RenameNet and MergeNetInto have to keep these
    // copies in step.
    pt->netName = name;
    points.push_back(std::move(pt));
    // The pointer stays good while the vector grows, because the unique_ptr is moved and the point
    // is not. The net keeps ownership.
    return points.back().get();
}

CExternalNetSeg* CExternalNet::AddSeg(std::unique_ptr<CExternalNetSeg> seg)
{
    segments.push_back(std::move(seg));
    return segments.back().get();
}

CExternalNetPoly* CExternalNet::AddPoly(std::unique_ptr<CExternalNetPoly> poly)
{
    polygons.push_back(std::move(poly));
    return polygons.back().get();
}

int CExternalNet::GetId()
{
    if (id == 0)
        id = static_cast<int>(GetEnvironment().NextUniqueId(false));
    return id;
}

// A side of 0 accepts a point on whichever side it lies. The location has to match exactly, and
// the first such point in the list is taken.
CExternalNetPt* CExternalNet::FindPtAtSide(const TPt<int>& at, int side) const
{
    for (const auto& p : points)
        if (p->location == at && (side == 0 || p->side == side))
            return p.get();
    return nullptr;
}

// The exact location is tried before the item's shape. Where a large pad covers several points,
// the one at the given place is thus preferred to an earlier one that merely lies inside the pad.
CExternalNetPt* CExternalNet::FindPtForItem(const TPt<int>& at, int side, const CDbItem& item) const
{
    if (CExternalNetPt* p = FindPtAtSide(at, side))
        return p;
    for (const auto& p : points)
        if ((side == 0 || p->side == side) && item.HitTest(p->location))
            return p.get();
    return nullptr;
}

// Finds the point by the id on the item or, for an item without one, by its side flags and exact
// location. Inner points must also agree on the layer, since several can share a location on
// different layers.
CExternalNetPt* CExternalNet::FindPtOfLayerItem(const CDbItem& item) const
{
    // An id of 0 was never assigned: the flags and the location tell the point.
    if (const CUserProp* uid = ExNetFindProp(item, ExNetUniqueIdPropName()); uid && uid->GetInteger() != 0) {
        // Compared as held: a lookup gives no point an id of its own.
        for (const auto& p : points)
            if (p->uniqueId == uid->GetInteger())
                return p.get();
        // A nonzero id decides alone. When no point holds it the answer is null, even if a point
        // lies at the item's location.
        return nullptr;
    }
    const int side = ExNetSideOfFlags(item.GetFlags());
    uint32_t layerId = 0;
    if (side == ExNetInner) {
        const CUserProp* lp = ExNetFindProp(item, ExNetLayerPropName());
        if (!lp)
            return nullptr;
        layerId = static_cast<uint32_t>(lp->GetInteger());
    }
    const TPt<int> at = item.GetLocation();
    for (const auto& p : points)
        if (p->side == side && p->location == at && (side != ExNetInner || p->layerId == layerId))
            return p.get();
    return nullptr;
}

// Built from bare locations and polygon corners, so pad sizes do not widen it. A net that holds
// nothing gives the empty rectangle.
TRct<int> CExternalNet::GetExtents() const
{
    TRct<int> r = TRct<int>::Empty();
    for (const auto& p : points)
        ExNetGrowRect(r, p->location);
    for (const auto& s : segments) {
        ExNetGrowRect(r, s->start);
        ExNetGrowRect(r, s->end);
    }
    for (const auto& poly : polygons) {
        const TRct<int> e = poly->GetExtents();
        if (!e.IsEmpty()) {
            ExNetGrowRect(r, TPt<int>(e.x1, e.y1));
            ExNetGrowRect(r, TPt<int>(e.x2, e.y2));
        }
    }
    return r;
}

// A layer ID of 0 counts as both outer layers: a net with such a point, segment or polygon uses
// top and bottom but, by that item, no inner layer. A layer that is not copper is not used by any
// net.
bool CExternalNet::UsesLayer(const CLayer& layer) const
{
    if (!layer.IsCopperLayer())
        return false;
    const bool outer = layer.Type == LT_TOP || layer.Type == LT_BOTTOM;
    auto uses = [&](uint32_t id) { return id == layer.ID || (outer && id == 0); };
    for (const auto& p : points)
        if (uses(p->layerId))
            return true;
    for (const auto& s : segments)
        if (uses(s->layerId))
            return true;
    for (const auto& poly : polygons)
        if (uses(poly->layerId))
            return true;
    return false;
}

// ---- the set

CExternalNets::CExternalNets(CLayerTable* table) : m_table(table)
{
    // Entry 0 is a null placeholder. Copper layers therefore count from 1, GetImportLayerIndex can
    // return 0 for an unknown layer, and the begin() + 1 in SetTopImportLayer is valid even
    // without a table.
    m_importLayers.push_back(nullptr);
    if (table)
        for (int i = 0; i < table->GetCount(); ++i)
            if (CLayer* l = table->GetLayer(i); l && l->IsCopperLayer())
                m_importLayers.push_back(l);
}

// The order matters: highlights are removed while the nets and the scratch layer still exist, then
// both go, and last the External Net layer is emptied and its apertures deleted.
CExternalNets::~CExternalNets()
{
    for (const auto& net : m_nets)
        if (net->highlighted || net->highlightHandle >= 0)
            RemoveHighlight(*net);
    m_highlightLayer.reset();
    m_nets.clear();
    // A set with ownsLayer off, as ExternalNetsHolder::Drop leaves it, ends here and does not go
    // near the layer table.
    if (!ownsLayer || !m_table)
        return;
    if (CLayer* layer = m_table->FindLayerByType(LT_EXTERNAL_NET)) {
        layer->Clear(false);
        layer->Init(false);
    }
    // Other users take hidden D-codes from the same range, so only those that carry
    // kExNetApertureFlag are deleted.
    if (CApertureList* aps = m_table->GetApertureList())
        for (int d = std::max(aps->GetFirstDCode(true), 0); d <= kLastHiddenDCode; ++d)
            if (CAperture* ap = aps->GetAt(d); ap && ap->HasFlag(kExNetApertureFlag))
                aps->DeleteDCode(d, true);
}

// Finds the net or makes it, so adding under a name already held goes to the existing net. A name
// of 0 leads to the first unnamed net; AppendUnnamedNet is the way to a fresh one. A new net
// clears m_sorted, and the next SortByName then sorts again.
CExternalNet* CExternalNets::AppendNet(STRID name)
{
    if (CExternalNet* n = FindNet(name))
        return n;
    m_nets.push_back(std::make_unique<CExternalNet>(name));
    m_sorted = false;
    // Unnamed nets stay out of the index, and FindNet looks for them by a scan.
    if (name)
        m_byName.emplace(name, m_nets.back().get());
    return m_nets.back().get();
}

CExternalNet* CExternalNets::AppendUnnamedNet()
{
    m_nets.push_back(std::make_unique<CExternalNet>());
    m_sorted = false;
    return m_nets.back().get();
}

// The index holds one net for each name. This net gives up its entry only if the entry is its own,
// and then takes the new name together with its points. If another net already has the new name,
// both stay in the set and lookups go on finding the other.
void CExternalNets::RenameNet(CExternalNet& net, STRID name)
{
    if (net.name) {
        auto it = m_byName.find(net.name);
        if (it != m_byName.end() && it->second == &net) {
            m_byName.erase(it);
            // Another net of the old name (a damaged file may repeat one) takes the index.
            for (const auto& n : m_nets)
                if (n.get() != &net && n->name == net.name) {
                    m_byName.emplace(net.name, n.get());
                    break;
                }
        }
    }
    net.name = name;
    for (auto& p : net.points)
        p->netName = name;
    if (name)
        m_byName.emplace(name, &net);  // the first of a name keeps the index
}

// Moves the contents over without copying. Pointers to the moved points, segments and polygons
// stay good, but the net passed as from is destroyed before the return, and a reference to it must
// not be used afterwards.
void CExternalNets::MergeNetInto(CExternalNet& from, CExternalNet& into)
{
    // Merging a net with itself would push onto the very vectors being walked and then destroy the
    // net.
    if (&from == &into)
        return;
    for (auto& p : from.points) {
        p->netName = into.name;
        into.points.push_back(std::move(p));
    }
    for (auto& seg : from.segments)
        into.segments.push_back(std::move(seg));
    for (auto& poly : from.polygons)
        into.polygons.push_back(std::move(poly));
    // The index entry has to go before the net is erased, or m_byName would keep a pointer to a
    // destroyed net.
    if (from.name) {
        auto it = m_byName.find(from.name);
        if (it != m_byName.end() && it->second == &from)
            m_byName.erase(it);
    }
    // Erasing keeps the order of the other nets, so a sorted set is still sorted.
    std::erase_if(m_nets, [&](const std::unique_ptr<CExternalNet>& n) { return n.get() == &from; });
}

CExternalNetPt* CExternalNets::AddPt(std::unique_ptr<CExternalNetPt> pt, STRID name)
{
    // Extents first: once the unique_ptr is moved into the net, pt is null and the location can't
    // be read through it.
    GrowExtents(pt->location);
    return AppendNet(name)->AddPt(std::move(pt));
}

CExternalNetSeg* CExternalNets::AddSeg(std::unique_ptr<CExternalNetSeg> seg, STRID name)
{
    GrowExtents(seg->start);
    GrowExtents(seg->end);
    return AppendNet(name)->AddSeg(std::move(seg));
}

CExternalNetPoly* CExternalNets::AddPoly(std::unique_ptr<CExternalNetPoly> poly, STRID name)
{
    GrowExtents(poly->GetExtents());
    return AppendNet(name)->AddPoly(std::move(poly));
}

void CExternalNets::GrowExtents(const TPt<int>& p) { ExNetGrowRect(extents, p); }

// An empty rectangle is passed over because its corners are not places on the board and would
// stretch the extents.
void CExternalNets::GrowExtents(const TRct<int>& r)
{
    if (r.IsEmpty())
        return;
    ExNetGrowRect(extents, TPt<int>(r.x1, r.y1));
    ExNetGrowRect(extents, TPt<int>(r.x2, r.y2));
}

// A name goes through the index in one lookup. For 0 the nets are scanned in order and the first
// unnamed one is returned.
CExternalNet* CExternalNets::FindNet(STRID name) const
{
    if (!name) {
        for (const auto& n : m_nets)
            if (!n->name)
                return n.get();
        return nullptr;
    }
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

// GetId draws an id for a net that has none, so a search numbers the nets it passes, although the
// method is const. Those ids stay.
CExternalNet* CExternalNets::FindNetById(int id) const
{
    for (const auto& n : m_nets)
        if (n->GetId() == id)
            return n.get();
    return nullptr;
}

CExternalNet* CExternalNets::FindNetByInternalNet(STRID net) const
{
    for (const auto& n : m_nets)
        if (n->internalNet == net)
            return n.get();
    return nullptr;
}

// The result 0 has two meanings: no external net is matched to this internal net, or the one that
// is matched has no name.
STRID CExternalNets::GetExternalName(STRID internalNet) const
{
    CExternalNet* n = FindNetByInternalNet(internalNet);
    return n ? n->name : 0;
}

// The location must match exactly, with no regard to pad size or side. Of several points at one
// place the first in the net is returned.
CExternalNetPt* CExternalNets::FindPoint(STRID name, int x, int y) const
{
    CExternalNet* n = FindNet(name);
    if (!n)
        return nullptr;
    for (const auto& p : n->points)
        if (p->location == TPt<int>(x, y))
            return p.get();
    return nullptr;
}

CExternalNetPt* CExternalNets::FindPtOfLayerItem(const CDbItem& item) const
{
    for (const auto& n : m_nets)
        if (CExternalNetPt* p = n->FindPtOfLayerItem(item))
            return p;
    return nullptr;
}

int CExternalNets::CountPoints() const
{
    int count = 0;
    for (const auto& n : m_nets)
        count += static_cast<int>(n->points.size());
    return count;
}

bool CExternalNets::HasAccessData() const
{
    for (const auto& n : m_nets)
        for (const auto& p : n->points)
            if (p->accessPresent)
                return true;
    return false;
}

namespace {
// A through point counts for either side. A segment on the side's layer is enough as well, while
// polygons are not looked at. Without a layer table, or without that layer in it, only the points
// decide.
bool ExNetHasSidePoints(const CExternalNets& nets, int side, int layerType)
{
    const CLayer* layer = nets.GetTable() ? nets.GetTable()->FindLayerByType(layerType) : nullptr;
    for (const auto& n : nets.Nets()) {
        for (const auto& p : n->points)
            if (p->side == ExNetThrough || p->side == side)
                return true;
        if (layer)
            for (const auto& s : n->segments)
                if (s->layerId == layer->ID)
                    return true;
    }
    return false;
}
}  // namespace

bool CExternalNets::HasTopPoints() const { return ExNetHasSidePoints(*this, ExNetTop, LT_TOP); }
bool CExternalNets::HasBottomPoints() const { return ExNetHasSidePoints(*this, ExNetBottom, LT_BOTTOM); }

// Both names have to stand in the same short: shorts {A, B} and {B, C} do not allow A with C. The
// place fits when the short lies at the item's own location or inside its shape.
bool CExternalNets::IsLegalShort(const CDbItem& item, STRID a, STRID b) const
{
    for (const auto& s : m_legalShorts) {
        if (std::find(s->nets.begin(), s->nets.end(), a) == s->nets.end())
            continue;
        if (std::find(s->nets.begin(), s->nets.end(), b) == s->nets.end())
            continue;
        if (s->location == item.GetLocation() || item.HitTest(s->location))
            return true;
    }
    return false;
}

// Sorts without regard to case, with unnamed nets first because they compare as empty text. The
// sort is stable, so names that differ only in case keep their order. Only the unique_ptrs change
// places, which leaves the pointers in m_byName and those held by callers good.
void CExternalNets::SortByName()
{
    if (m_sorted)
        return;
    std::stable_sort(m_nets.begin(), m_nets.end(), [](const auto& a, const auto& b) {
        const char* x = a->name ? StringPtr(a->name) : "";
        const char* y = b->name ? StringPtr(b->name) : "";
        return strcasecmp(x ? x : "", y ? y : "") < 0;
    });
    m_sorted = true;
}

// Null comes back for an index out of range, for the placeholder at 0 and for the gaps that
// SetBottomImportLayer can leave, so callers have to test the result.
CLayer* CExternalNets::GetImportLayer(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_importLayers.size()))
        return nullptr;
    return m_importLayers[static_cast<std::size_t>(index)];
}

uint32_t CExternalNets::GetImportLayerId(int index) const
{
    const CLayer* l = GetImportLayer(index);
    return l ? l->ID : 0;
}

// The search starts after the placeholder at 0, which frees 0 to mean that no entry has this layer
// number.
int CExternalNets::GetImportLayerIndex(int layerNumber) const
{
    for (std::size_t i = 1; i < m_importLayers.size(); ++i)
        if (m_importLayers[i] && m_importLayers[i]->GetNumber() == layerNumber)
            return static_cast<int>(i);
    return 0;
}

// Brings the top layer to index 1 and keeps the others in order: null, A, B, Top, C becomes null,
// Top, A, B, C. Nothing changes when there is no top layer or it is there already.
void CExternalNets::SetTopImportLayer()
{
    CLayer* top = m_table ? m_table->FindLayerByType(LT_TOP) : nullptr;
    if (!top)
        return;
    const auto at = std::find(m_importLayers.begin() + 1, m_importLayers.end(), top);
    if (at == m_importLayers.end() || at == m_importLayers.begin() + 1)
        return;
    std::rotate(m_importLayers.begin() + 1, at, at + 1);
}

// Puts the bottom layer at index n. Past the end the table grows to n + 1 entries, with null in
// the new ones before it. Within the table, a bottom layer found further inside is moved and the
// entries between close up: null, Top, Bottom, X, Y with n = 3 becomes null, Top, X, Bottom, Y.
void CExternalNets::SetBottomImportLayer(int n)
{
    CLayer* bottom = m_table ? m_table->FindLayerByType(LT_BOTTOM) : nullptr;
    if (!bottom || n <= 0)
        return;
    // IPC access codes name at most layer 99; a larger number would only grow the table.
    if (n > 99)
        return;
    const int count = static_cast<int>(m_importLayers.size());
    if (n >= count) {
        m_importLayers.resize(static_cast<std::size_t>(n) + 1, nullptr);
        m_importLayers[static_cast<std::size_t>(n)] = bottom;
        return;
    }
    if (m_importLayers[static_cast<std::size_t>(n)] == bottom)
        return;
    int at = -1;
    for (int i = 2; i <= count - 2; ++i)
        if (m_importLayers[static_cast<std::size_t>(i)] == bottom)
            at = i;
    if (at < 0) {
        m_importLayers[static_cast<std::size_t>(n)] = bottom;
        return;
    }
    // The entries between the old place and n shift by one towards the old place.
    if (at < n)
        for (int i = at; i < n; ++i)
            m_importLayers[static_cast<std::size_t>(i)] = m_importLayers[static_cast<std::size_t>(i) + 1];
    else
        for (int i = at; i > n; --i)
            m_importLayers[static_cast<std::size_t>(i)] = m_importLayers[static_cast<std::size_t>(i) - 1];
    m_importLayers[static_cast<std::size_t>(n)] = bottom;
}

// Whatever the set holds in board coordinates has to take the same step, or points would part from
// their access locations, legal shorts and free pads. Polygon corners go through CPolygon::Offset,
// the rest through move.
void CExternalNets::Offset(int dx, int dy)
{
    const TPt<int> d(dx, dy);
    // Saturating: a stored location near the edge of the range stays a valid location.
    auto add = [](int v, int d) {
        // Added in 64 bits and then clamped: INT_MAX - 5 moved by 10 ends at INT_MAX, where an int
        // sum would overflow.
        const long long r = static_cast<long long>(v) + d;
        return static_cast<int>(std::clamp<long long>(r, INT_MIN, INT_MAX));
    };
    auto move = [&](TPt<int>& p) { p = TPt<int>(add(p.x, dx), add(p.y, dy)); };
    for (auto& n : m_nets) {
        for (auto& p : n->points) {
            move(p->location);
            if (p->accessPresent)
                move(p->accessLocation);
        }
        for (auto& s : n->segments) {
            move(s->start);
            move(s->end);
        }
        for (auto& poly : n->polygons) {
            poly->outline.Offset(d);
            for (CPolygon& v : poly->voids)
                v.Offset(d);
        }
    }
    for (auto& s : m_legalShorts)
        move(s->location);
    for (tagEXNETFREEPAD& f : notConnectedPads)
        move(f.location);
    // The extents are moved along rather than collected again. Empty ones are left alone, since
    // moving them would give coordinates to a set that has no points.
    if (!extents.IsEmpty())
        extents = TRct<int>(add(extents.x1, dx), add(extents.y1, dy), add(extents.x2, dx), add(extents.y2, dy));
}

// A net and its points each hold an internal net name, and the two need not agree, so each is
// compared by itself.
void CExternalNets::RenameInternalNet(STRID oldName, STRID newName)
{
    for (auto& n : m_nets) {
        if (n->internalNet == oldName)
            n->internalNet = newName;
        for (auto& p : n->points)
            if (p->internalNet == oldName)
                p->internalNet = newName;
    }
}

// ---- the design's set

namespace {

// The design's set; at the end of the process (or a session reset, which resets the design too)
// it goes without touching the layers it points at.
struct ExternalNetsHolder {
    std::unique_ptr<CExternalNets> nets;
    // Nonzero while a deletion runs; DeleteExternalNets uses it to tell its outermost call from
    // one that comes back in.
    int deleteDepth = 0;  // DeleteExternalNets running (the set's layer clearing calls it again)
    void Drop()
    {
        if (nets)
            nets->ownsLayer = false;
        nets.reset();
        deleteDepth = 0;
    }
    ~ExternalNetsHolder() { Drop(); }
};

// Both statics are set up at the first call, the holder before the reset that drops it. The lambda
// needs no capture because the holder is static.
ExternalNetsHolder& ExternalNetsState()
{
    static ExternalNetsHolder holder;
    static const int handle = RegisterSessionReset(SessionTier::Domain, "netlist.externalNets", [] { holder.Drop(); });
    (void)handle;
    return holder;
}

std::unique_ptr<CExternalNets>& ExternalNetsValue() { return ExternalNetsState().nets; }

}  // namespace

CExternalNets* GetExternalNets() { return ExternalNetsValue().get(); }

// The old set goes before the new one is made. The holder owns the result, so the pointer is good
// only until the set is replaced, deleted or dropped by a session reset.
CExternalNets* CreateExternalNets()
{
    DeleteExternalNets();
    ExternalNetsValue() = std::make_unique<CExternalNets>(GetMainLayerTable());
    UpdateNavigatorExternalNets();
    return ExternalNetsValue().get();
}

void InstallExternalNets(std::unique_ptr<CExternalNets> nets)
{
    // An old set that owns its layer empties its table's External Net layer as it goes. The new
    // set's layer therefore has to be built after this call, or its items would go too.
    DeleteExternalNets();
    ExternalNetsValue() = std::move(nets);
    // The navigator's branch counts what was imported, not what it found at its last reload.
    UpdateNavigatorExternalNets();
}

// Only the outermost call does the work; one that comes back in while the set is being destroyed
// just counts up and down. The navigator is updated after the count is restored, and only if a set
// really went.
void DeleteExternalNets()
{
    int& depth = ExternalNetsState().deleteDepth;
    bool deleted = false;
    if (depth++ == 0 && ExternalNetsValue()) {
        // Clearing the layer in the destructor comes back here; the pointer goes first.
        std::unique_ptr<CExternalNets> old = std::move(ExternalNetsValue());
        old.reset();
        deleted = true;
    }
    --depth;
    if (deleted)
        UpdateNavigatorExternalNets();
}

// The caller becomes the owner and the design is left without a set. Nothing is cleared here and
// the navigator is not told.
std::unique_ptr<CExternalNets> DetachExternalNets() { return std::move(ExternalNetsValue()); }

// Turns the stored locations about the pivot. The extents are collected again from the turned
// points instead of being turned, since an upright rectangle no longer fits its contents after,
// say, 45 degrees.
void CExternalNets::Rotate(const TPt<int>& pivot, int angle)
{
    auto turn = [&](TPt<int>& p) { p = RotatePointAbout(p, pivot, angle); };
    auto turnPolygon = [&](CPolygon& poly) {
        for (int i = 0; i < poly.GetCount(); ++i)
            turn(poly.GetCrn(i).Loc());
        // The corners were changed in place through Loc(), so the polygon's extents from before
        // the turn have to be reset.
        poly.ResetExtents();
    };
    extents = TRct<int>::Empty();
    for (auto& n : m_nets) {
        for (auto& p : n->points) {
            turn(p->location);
            if (p->accessPresent)
                turn(p->accessLocation);
            // Rotations are in thousandths of a degree: 270000 turned by 180000 gives 450000,
            // stored as 90000. A negative angle can leave a negative rotation, since % keeps the
            // sign; GetPadRect copes with both.
            p->padRotation = (p->padRotation + angle) % 360000;
            GrowExtents(p->location);
        }
        for (auto& s : n->segments) {
            turn(s->start);
            turn(s->end);
            GrowExtents(s->start);
            GrowExtents(s->end);
        }
        for (auto& poly : n->polygons) {
            turnPolygon(poly->outline);
            for (CPolygon& v : poly->voids)
                turnPolygon(v);
            for (int i = 0; i < poly->outline.GetCount(); ++i)
                GrowExtents(poly->outline.GetCrn(i).Loc());
        }
    }
    for (auto& s : m_legalShorts)
        turn(s->location);
    for (tagEXNETFREEPAD& f : notConnectedPads)
        turn(f.location);
}

void RotateExternalNetData(const TPt<int>& pivot, int angle)
{
    if (CExternalNets* nets = GetExternalNets())
        nets->Rotate(pivot, angle);
}

void OffsetExternalNets(int dx, int dy)
{
    if (CExternalNets* nets = GetExternalNets())
        nets->Offset(dx, dy);
}

// ---- the External Net layer

namespace {

// A hidden round pad of the size, marked as the external nets' own.
int ExNetPadAperture(CApertureList& aps, int size)
{
    const int d = aps.AddHiddenShape(ApShapeRound, std::max(size, 0), 0, 1, -1, false);
    if (d < 0)
        return -1;
    // The flag is how the destructor of the set finds these apertures again among the other hidden
    // ones.
    if (CAperture* ap = aps.GetAt(d))
        ap->SetFlag(kExNetApertureFlag | AP_FLAG_HIDDEN);
    return d;
}

void ExNetSetInt(CDbItem& item, STRID name, int32_t value) { item.EnsurePropertyList()->SetInteger(name, value); }

// The segment pad's D-code goes into the design file. Hidden D-codes are handed out from the first
// free one, and a reopened design makes its footprints' pads before its nets: taken from the top
// of the range (the one the file names when it is free), a saved design's nets keep their D-code
// whatever pads were made before or after them.
int ExNetSegmentAperture(CApertureList& aps, int wanted)
{
    // The wanted code is taken only if it lies in the hidden range and is unused. Otherwise d
    // starts at -1 and the loop walks down to the first free code, where d is no longer negative
    // and the loop ends.
    int d = wanted >= kFirstHiddenDCode && wanted <= kLastHiddenDCode && !aps.GetAt(wanted) ? wanted : -1;
    for (int k = kLastHiddenDCode; d < 0 && k >= kFirstHiddenDCode; --k)
        if (!aps.GetAt(k))
            d = k;
    if (d < 0 || !aps.SetShape(d, ApShapeRound, 0, 0, 0, -1))
        return -1;
    return d;
}

}  // namespace

// Has to succeed before items are drawn, as BuildExternalNetLayer takes its D-codes from here.
// False means that there is no aperture list or that a D-code could not be set up; points not
// reached by then hold -1.
bool AssignExternalNetDCodes(CExternalNets& nets, CLayerTable& table)
{
    CApertureList* aps = table.GetApertureList();
    if (!aps)
        return false;
    nets.segmentDCode = ExNetSegmentAperture(*aps, nets.segmentDCode);
    if (nets.segmentDCode < 0)
        return false;
    if (CAperture* ap = aps->GetAt(nets.segmentDCode))
        ap->SetFlag(kExNetApertureFlag | AP_FLAG_HIDDEN);
    const auto& list = nets.Nets();
    for (const auto& net : list)
        for (const auto& s : net->segments)
            s->layerDCode = nets.segmentDCode;
    // Pads of one side whose sizes lie within 0.002 inch share a D-code: at most 20,000 hidden
    // D-codes exist. Groups by side and size keep this linear in the points.
    struct Group {
        int size, dcode;
    };
    std::vector<Group> groups[4];
    // Cleared for the whole set before the first code is handed out, so that after a failure no
    // point still holds a code from an earlier run.
    for (const auto& net : list)
        for (const auto& p : net->points)
            p->layerDCode = -1;
    for (const auto& net : list)
        for (const auto& p : net->points) {
            // The side is used as an index into the four groups, so a value outside 0 to 3 is
            // brought into range first.
            const int side = std::clamp(p->side, 0, 3);
            const int size = p->GetPadSize();
            int d = -1;
            // Sizes are compared with the one that opened the group, which does not change later.
            // With S as the allowed difference, 100 and 100 + S share a code, while 100 + 2S opens
            // a new group. The order of the points can thus change the grouping.
            for (const Group& g : groups[side])
                if (std::llabs(static_cast<long long>(g.size) - size) <= kExNetPadSizeShare) {
                    d = g.dcode;
                    break;
                }
            if (d < 0) {
                d = ExNetPadAperture(*aps, size);
                if (d < 0)
                    return false;
                groups[side].push_back({size, d});
            }
            p->layerDCode = d;
        }
    return true;
}

// Draws the nets as flashes, lines and arcs, each with its net name and the properties that later
// lookups read. It stops at the first item that can't be added and returns false; the items drawn
// before it stay on the layer.
bool BuildExternalNetLayer(CExternalNets& nets, CLayer& layer)
{
    CLayerTable* table = layer.GetOwner();
    if (!table || !AssignExternalNetDCodes(nets, *table))
        return false;
    CApertureList* aps = table->GetApertureList();
    // The Add calls report only success, so the properties go to the layer's last item. It has to
    // be fetched right after the call, before another item is added.
    auto newest = [&]() { return layer.GetLastItem(); };
    for (const auto& net : nets.Nets()) {
        const uint64_t netRef = net->name;
        for (const auto& p : net->points) {
            uint32_t flags = p->side == ExNetThrough ? (kExNetTopFlag | kExNetBottomFlag)
                : p->side == ExNetTop                ? kExNetTopFlag
                : p->side == ExNetBottom             ? kExNetBottomFlag
                                                     : 0u;
            if (!layer.AddFlash(p->location, p->layerDCode, flags, netRef, 0, false))
                return false;
            CDbItem* item = newest();
            if (!item)
                return false;
            item->SetNet(netRef);
            // The width of the D-code as drawn, not the point's own pad size, because points of
            // nearly equal size share a code. RestoreExternalNetApertures then gets the same shape
            // back from any of them.
            const int size = aps && aps->IsDefined(p->layerDCode, true) ? aps->GetWidth(p->layerDCode) : 25400;
            ExNetSetInt(*item, ExNetLayerPropName(), static_cast<int32_t>(p->layerId));
            ExNetSetInt(*item, ExNetPadSizePropName(), size);
            // Written as held, without drawing an id for the point. A 0 makes FindPtOfLayerItem go
            // by flags and location.
            ExNetSetInt(*item, ExNetUniqueIdPropName(), p->uniqueId);
        }
        for (const auto& s : net->segments) {
            // Segments and polygons without a layer ID are not drawn, whereas points are, since
            // their side flags can say where they belong.
            if (s->layerId == 0)
                continue;
            if (!layer.AddDraw(s->start, s->end, s->layerDCode, 0, netRef, 0, false))
                return false;
            if (CDbItem* item = newest()) {
                ExNetSetInt(*item, ExNetLayerPropName(), static_cast<int32_t>(s->layerId));
                ExNetSetInt(*item, ExNetPadSizePropName(), aps ? aps->GetWidth(s->layerDCode) : 0);
            }
        }
        for (const auto& poly : net->polygons) {
            if (poly->layerId == 0)
                continue;
            // A contour is drawn edge by edge with D-code 0 and not as a filled area. Each edge
            // gets the polygon's layer, since visibility is judged item by item.
            auto drawContour = [&](const CPolygon& c) {
                for (const tagPOLYEDGE& e : c.GetEdges()) {
                    const bool ok = e.arc ? layer.AddArc(e.start, e.centre, e.end, e.cw, 0, 0, netRef, 0, false)
                                          : layer.AddDraw(e.start, e.end, 0, 0, netRef, 0, false);
                    if (!ok)
                        return false;
                    if (CDbItem* item = newest())
                        ExNetSetInt(*item, ExNetLayerPropName(), static_cast<int32_t>(poly->layerId));
                }
                return true;
            };
            if (!drawContour(poly->outline))
                return false;
            for (const CPolygon& v : poly->voids)
                if (!drawContour(v))
                    return false;
        }
    }
    return true;
}

// Gives a shape back to D-codes that items on the External Net layer use but the aperture list
// does not define. The first item with such a code sets its shape; later items find it defined and
// are passed over, as are codes that had a shape from the start.
void RestoreExternalNetApertures(CLayerTable& table)
{
    CLayer* layer = table.FindLayerByType(LT_EXTERNAL_NET);
    CApertureList* aps = table.GetApertureList();
    if (!layer || !aps || !layer->HasStorage())
        return;
    layer->ResetBrowser(true);
    // The items are gathered first, so that the browse is over before the aperture list is
    // changed.
    std::vector<CDbItem*> items;
    while (CDbItem* item = layer->BrowseNext())
        items.push_back(item);
    for (CDbItem* item : items) {
        const int d = item->GetDCodeValue();
        if (d < 0 || d >= kDCodeCount)
            continue;
        const bool undefined = !aps->IsDefined(d, true) || aps->GetShape(d) == ApShapeUndef;
        if (!undefined)
            continue;
        if (item->GetType() == ITEM_FLASH) {
            const CUserProp* sizeProp = ExNetFindProp(*item, ExNetPadSizePropName());
            // The system always writes the size; without it the default pad stands in.
            const int size = sizeProp ? std::max(sizeProp->GetInteger(), 0) : kExNetDefaultPadWidth;
            if (aps->SetShape(d, ApShapeRound, size, 0, 1, -1))
                if (CAperture* ap = aps->GetAt(d))
                    ap->SetFlag(kExNetApertureFlag | AP_FLAG_HIDDEN);
        } else if (item->GetType() == ITEM_DRAW || item->GetType() == ITEM_ARC) {
            // Lines and arcs get the same round shape of zero size that ExNetSegmentAperture sets
            // up.
            if (aps->SetShape(d, ApShapeRound, 0, 0, 0, -1))
                if (CAperture* ap = aps->GetAt(d))
                    ap->SetFlag(AP_FLAG_HIDDEN);
        }
    }
}

// The first flash with neither side flag decides: it must have a layer property with a value,
// because nothing else tells its layer. A missing layer, one without storage and one without such
// a flash all count as valid.
bool ValidateExternalNetLayer(CLayerTable& table)
{
    CLayer* layer = table.FindLayerByType(LT_EXTERNAL_NET);
    if (!layer || !layer->HasStorage())
        return true;
    layer->ResetBrowser(true);
    while (CDbItem* item = layer->BrowseNext()) {
        if (item->GetType() != ITEM_FLASH)
            continue;
        if ((item->GetFlags() & (kExNetTopFlag | kExNetBottomFlag)) == 0)
            return ExNetFindProp(*item, ExNetLayerPropName()) != nullptr;
    }
    return true;
}

tagCOPPERVISIBILITY GetCopperVisibility(const CLayerTable& table)
{
    tagCOPPERVISIBILITY v;
    const CLayer* top = table.FindLayerByType(LT_TOP);
    const CLayer* bottom = table.FindLayerByType(LT_BOTTOM);
    v.top = top && top->Visibility != 0;
    v.bottom = bottom && bottom->Visibility != 0;
    v.any = v.top || v.bottom;
    // The table is searched for a visible inner layer only while both outer layers are hidden, as
    // otherwise the answer is known.
    for (int i = 0; !v.any && i < table.GetCount(); ++i)
        if (const CLayer* l = table.GetLayer(i); l && l->IsCopperLayer() && l->Visibility != 0)
            v.any = true;
    return v;
}

namespace {

// Null when no layer has the ID, as when a layer named by a net is no longer in the table, so the
// result has to be tested.
const CLayer* LayerWithId(const CLayerTable& table, uint32_t id)
{
    for (int i = 0; i < table.GetCount(); ++i)
        if (const CLayer* l = table.GetLayer(i); l && l->ID == id)
            return l;
    return nullptr;
}

}  // namespace

// The side flags are asked first, the layer property only when neither is set. A through item
// shows with any visible copper layer, and so does an item whose layer ID is 0; an item without
// the property is hidden.
bool IsExternalNetItemShown(const CLayerTable& table, const CDbItem& item, const tagCOPPERVISIBILITY& shown)
{
    if (!shown.any)
        return false;
    const uint32_t f = item.GetFlags();
    if ((f & kExNetTopFlag) && (f & kExNetBottomFlag))
        return true;
    if (f & kExNetTopFlag)
        return shown.top;
    if (f & kExNetBottomFlag)
        return shown.bottom;
    const CUserProp* lp = ExNetFindProp(item, ExNetLayerPropName());
    if (!lp)
        return false;
    if (lp->GetInteger() == 0)
        return true;
    const CLayer* l = LayerWithId(table, static_cast<uint32_t>(lp->GetInteger()));
    return l && l->Visibility != 0;
}

// Works out the copper visibility anew on each call. For a run over many items, get it once and
// use the overload above.
bool IsExternalNetItemShown(const CLayerTable& table, CDbItem& item)
{
    return IsExternalNetItemShown(table, item, GetCopperVisibility(table));
}

// Works like IsExternalNetItemShown, except that a hidden layer passes too when the browser's list
// has its number. For a through item one passing copper layer is enough.
bool IsExternalNetItemInLayerSet(const CLayerTable& table, const CSelectFilter& browser, const CDbItem& item)
{
    const auto passes = [&](const CLayer* l) {
        return l &&
            (l->Visibility != 0 ||
             std::find(browser.layers.begin(), browser.layers.end(), l->GetNumber()) != browser.layers.end());
    };
    const uint32_t f = item.GetFlags();
    if ((f & kExNetTopFlag) && (f & kExNetBottomFlag)) {
        for (int i = 0; i < table.GetCount(); ++i)
            if (const CLayer* l = table.GetLayer(i); l && l->IsCopperLayer() && passes(l))
                return true;
        return passes(table.FindLayerByType(LT_TOP));
    }
    if (f & kExNetTopFlag)
        return passes(table.FindLayerByType(LT_TOP));
    if (f & kExNetBottomFlag)
        return passes(table.FindLayerByType(LT_BOTTOM));
    const CUserProp* lp = ExNetFindProp(item, ExNetLayerPropName());
    return lp && passes(LayerWithId(table, static_cast<uint32_t>(lp->GetInteger())));
}

// Of the items that cover the point, the one whose own location is nearest wins: with distances of
// 5 and 3 the second is taken, and of equal ones the earlier slot. The cost grows with the layer;
// TagExternalNetPads goes through a grid instead.
CDbItem* FindItemAtPoint(const TPt<int>& point, CLayer* layer)
{
    if (!layer || !layer->HasStorage())
        return nullptr;
    // The items' extents with their aperture sizes, whatever the extents switch says.
    struct RestoreExtents {
        // The old setting is put back when restore goes out of scope, whichever way the function
        // is left.
        bool on = GetTrueSizeExtents();
        ~RestoreExtents() { SetTrueSizeExtents(on); }
    } restore;
    SetTrueSizeExtents(true);
    CDbItem* best = nullptr;
    double bestDistance = 0;
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
        const CItemSlot* slot = layer->GetSlot(i);
        if (!slot || !slot->HasLiveItem() || !slot->item->HitTest(point))
            continue;
        const TPt<int> at = slot->item->GetLocation();
        const double d = std::hypot(double(at.x) - point.x, double(at.y) - point.y);
        if (!best || d < bestDistance) {
            best = slot->item;
            bestDistance = d;
        }
    }
    return best;
}

// Writes each point's id onto the copper pad beneath it and returns the number of pads written. A
// through point can tag one pad on each side and then counts twice. Points without a pad width are
// left out, and where two points meet the same pad the later id replaces the earlier.
int TagExternalNetPads(CLayerTable& table)
{
    CExternalNets* nets = GetExternalNets();
    if (!nets)
        return 0;
    struct RestoreExtents {
        bool on = GetTrueSizeExtents();
        ~RestoreExtents() { SetTrueSizeExtents(on); }
    } restore;
    SetTrueSizeExtents(true);
    int tagged = 0;
    for (const int type : {LT_TOP, LT_BOTTOM}) {
        CLayer* layer = table.FindLayerByType(type);
        if (!layer || !layer->HasStorage() || layer->IsEmpty(true))
            continue;
        const CLayerItemGrid grid(*layer);
        const int side = type == LT_TOP ? ExNetTop : ExNetBottom;
        for (const auto& net : nets->Nets())
            for (const auto& p : net->points) {
                if (p->padWidth <= 0 || (p->side != ExNetThrough && p->side != side))
                    continue;
                if (CDbItem* item = grid.At(p->location)) {
                    ExNetSetInt(*item, ExNetUniqueIdPropName(), p->GetUniqueId());
                    ++tagged;
                }
            }
    }
    return tagged;
}

// ---- Highlighting one net

bool CExternalNets::ShownLayersChanged(const CExternalNet& net) const
{
    if (!m_table)
        return false;
    for (int i = 0; i < m_table->GetCount(); ++i) {
        const CLayer* l = m_table->GetLayer(i);
        if (!l || !l->IsCopperLayer())
            continue;
        // highlightLayers holds the table indices that were visible when BuildHighlight ran. A
        // layer shown since then and one hidden since then both count as a change.
        const bool recorded =
            std::find(net.highlightLayers.begin(), net.highlightLayers.end(), i) != net.highlightLayers.end();
        if (recorded != (l->Visibility != 0))
            return true;
    }
    return false;
}

void CExternalNets::RemoveHighlight(CExternalNet& net)
{
    // The slot is released only if it still refers to this net's list, since it may have passed to
    // another highlight. This comes before the items are deleted, so that no registered list
    // points at deleted items.
    if (net.highlightHandle >= 0 && Highlights().IsHighlightProcData(net.highlightHandle, &net.highlightItems))
        Highlights().RemoveHighlightProc(net.highlightHandle);
    net.highlightHandle = -1;
    if (m_highlightLayer)
        for (CDbItem* item : net.highlightItems)
            m_highlightLayer->DeleteItem(item, false, true, true);
    net.highlightItems.clear();
    net.highlightLayers.clear();
    // The highlighted nets share one scratch layer, so it goes only with its last item.
    if (m_highlightLayer && m_highlightLayer->IsEmpty(true))
        m_highlightLayer.reset();
}

// Copies the visible parts of the net to the scratch layer and registers the list of copies. A
// list that is already filled is not built again, so after a change of visibility RemoveHighlight
// has to come first, as in Highlight and RefreshHighlights.
void CExternalNets::BuildHighlight(CExternalNet& net)
{
    if (!m_table)
        return;
    if (!m_highlightLayer) {
        m_highlightLayer = std::make_unique<CLayer>(LF_TEMPORARY, m_table, 0);
        m_highlightLayer->Type = LT_TOP;
        if (!m_highlightLayer->Init(false)) {
            // The layer is dropped before the throw, or the next call would find it and draw on a
            // layer that was not set up.
            m_highlightLayer.reset();
            throw CMallocException();
        }
    }
    if (net.highlightItems.empty()) {
        SetPrompt("External Net:", "highlighting points...");
        SetBusy(true, false);
        const tagCOPPERVISIBILITY shown = GetCopperVisibility(*m_table);
        net.highlightLayers.clear();
        for (int i = 0; i < m_table->GetCount(); ++i)
            if (const CLayer* l = m_table->GetLayer(i); l && l->IsCopperLayer() && l->Visibility != 0)
                net.highlightLayers.push_back(i);
        // The list holds table indices but is searched with the layer's number, so the two have to
        // agree. An ID of 0 is not recorded, which keeps segments and polygons without a layer out
        // of the highlight.
        const auto recorded = [&](uint32_t id) {
            const CLayer* l = id ? LayerWithId(*m_table, id) : nullptr;
            if (!l)
                return false;
            if ((l->Type == LT_TOP && shown.top) || (l->Type == LT_BOTTOM && shown.bottom))
                return true;
            return std::find(net.highlightLayers.begin(), net.highlightLayers.end(), l->GetNumber()) !=
                net.highlightLayers.end();
        };
        CLayer* exLayer = m_table->FindLayerByType(LT_EXTERNAL_NET);
        CLayer& scratch = *m_highlightLayer;
        bool missing = false;
        const auto keep = [&](bool added) {
            if (added)
                if (CDbItem* item = scratch.GetLastItem())
                    net.highlightItems.push_back(item);
        };
        for (const auto& p : net.points) {
            const bool visible = p->side == ExNetTop ? shown.top
                : p->side == ExNetBottom             ? shown.bottom
                : p->side == ExNetInner              ? recorded(p->layerId)
                                                     : shown.top || shown.bottom;
            if (!visible)
                continue;
            // The mark is copied from the flash on the External Net layer and not from the point,
            // so that it has the pad's D-code. A point without a flash there leads to the one
            // warning after the loops, which a running macro suppresses.
            if (const CDbItem* found = FindItemAtPoint(p->location, exLayer))
                keep(scratch.AddFlash(found->GetLocation(), found->GetDCodeValue(), 0, 0, 0, false));
            else
                missing = true;
        }
        for (const auto& s : net.segments)
            if (recorded(s->layerId))
                keep(scratch.AddDraw(s->start, s->end, 0, 0, 0, 0, false));
        for (const auto& poly : net.polygons) {
            if (!recorded(poly->layerId))
                continue;
            const auto contour = [&](const CPolygon& c) {
                for (const tagPOLYEDGE& e : c.GetEdges())
                    keep(e.arc ? scratch.AddArc(e.start, e.centre, e.end, e.cw, 0, 0, 0, 0, false)
                               : scratch.AddDraw(e.start, e.end, 0, 0, 0, 0, false));
            };
            contour(poly->outline);
            for (const CPolygon& v : poly->voids)
                contour(v);
        }
        SetBusy(false, false);
        SetPromptText("");
        if (missing && !GetDesignEnv().MacroRunning)
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "Net data missing, not all net points are displayed!");
    }
    // The address of the net's own list is registered, so the net has to outlive the handle. A net
    // with nothing visible gets no handle but stays highlighted, and RefreshHighlights can build
    // it once a layer is shown.
    if (!net.highlightItems.empty() && net.highlightHandle < 0)
        net.highlightHandle = Highlights().AddHighlightProc(Highlights().StandardProc(HighlightKind::ItemPtrList),
                                                            &net.highlightItems, &QueryHighlightColor());
}

// For a net already highlighted on unchanged layers only the view is dealt with; otherwise the
// copies are made afresh.
void CExternalNets::Highlight(CExternalNet& net)
{
    if (!m_table || !m_table->FindLayerByType(LT_EXTERNAL_NET))
        return;
    const bool was = net.highlighted;
    if (!was || ShownLayersChanged(net)) {
        RemoveHighlight(net);
        net.highlighted = true;
        BuildHighlight(net);
    }
    const TRct<int> r = net.GetExtents();
    if (r.IsEmpty())
        return;
    IAnalysisView& view = AnalysisView();
    // When the net already fills the view well enough the window stays, and a new highlight is
    // simply drawn on top. Otherwise the window is set to the net's extents plus a margin.
    if (RectFillsView(r, 40)) {
        if (was)
            view.AutoRedraw();
        else if (net.highlightHandle >= 0)
            Highlights().CallHighlightProc(net.highlightHandle, kHighlightOwnColour, 1, kHighlightCopyRop);
        return;
    }
    TRct<int> grown = r;
    grown.Inflate(635000);
    view.SetViewWindow(grown);
}

CExternalNetPt::~CExternalNetPt()
{
    // The highlight list is a member whose address is registered, so the registration must end
    // before the point does.
    if (highlight.slot >= 0)
        Unhighlight();
}

// The upright box around the turned pad. A pad of 200 by 100 at 90000 has half sizes 100 and 50;
// with cosine 0 and sine 1 that gives hx 50 and hy 100. The absolute values keep both positive at
// any angle, and a height of 0 means as high as wide.
TRct<int> CExternalNetPt::GetPadRect() const
{
    const double w = padWidth / 2.0;
    const double h = (padHeight > 0 ? padHeight : padWidth) / 2.0;
    const double a = padRotation / 1000.0 * std::numbers::pi / 180.0;
    const double c = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
    const int hx = static_cast<int>(std::lround(w * c + h * sn));
    const int hy = static_cast<int>(std::lround(w * sn + h * c));
    return TRct<int>(location.x - hx, location.y - hy, location.x + hx, location.y + hy);
}

// Switches the point's layer on if it is hidden, marks the point and brings it into view. For a
// through point one visible outer layer is enough, and the top is switched on only when both are
// hidden.
void CExternalNetPt::Highlight(CLayerTable& table)
{
    CLayer* exLayer = table.FindLayerByType(LT_EXTERNAL_NET);
    if (!exLayer)
        return;
    CLayer* top = table.GetTopLayer();
    CLayer* bottom = table.GetBottomLayer();
    bool madeShown = false;
    const auto show = [&](CLayer* layer) {
        if (layer && layer->Visibility == 0) {
            layer->SetVisible(1, false);
            madeShown = true;
        }
    };
    switch (side) {
    case ExNetThrough:
        if (!top || !bottom)
            return;
        if (top->Visibility == 0 && bottom->Visibility == 0)
            show(top);
        break;
    case ExNetTop:
        show(top);
        break;
    case ExNetBottom:
        show(bottom);
        break;
    default:
        show(const_cast<CLayer*>(LayerWithId(table, layerId)));
        break;
    }
    highlight.on = true;
    IHighlights& marks = Highlights();
    // A slot that still refers to this point's list is kept. Otherwise the list is registered
    // again, and the search for the flash is made only if the list is empty.
    if (highlight.slot < 0 || !marks.IsHighlightProcData(highlight.slot, &highlight.items)) {
        highlight.slot = -1;
        if (highlight.items.empty())
            if (CDbItem* item = FindItemAtPoint(location, exLayer); item && item->GetStoreSlot())
                highlight.items.push_back(CDbSelectedItem{0, item->GetStoreSlot()});
        if (!highlight.items.empty())
            highlight.slot = marks.AddHighlightProc(marks.StandardProc(HighlightKind::ItemList), &highlight.items,
                                                    &QueryHighlightColor());
        // With highlights switched off the new mark would not show, so they are switched on.
        if (!GetDesignEnv().Highlights)
            marks.ToggleHighlights();
    }
    const TRct<int> pad = GetPadRect();
    // Drawing only the mark is enough when no layer was switched on; a newly shown layer still has
    // to be drawn itself.
    if (RectFillsView(pad, 40) && !madeShown) {
        if (highlight.slot >= 0)
            marks.CallHighlightProc(highlight.slot, kHighlightOwnColour, 1, kHighlightCopyRop);
        return;
    }
    if (madeShown)
        ColorBarChanged(false);
    TRct<int> grown = pad;
    grown.Inflate(635000);
    AnalysisView().SetViewWindow(grown);
}

// The item list is kept for the next Highlight. The pad's area with a margin is invalidated, so
// that the view is repainted without the mark.
void CExternalNetPt::Unhighlight()
{
    highlight.on = false;
    if (highlight.slot >= 0 && Highlights().IsHighlightProcData(highlight.slot, &highlight.items)) {
        Highlights().RemoveHighlightProc(highlight.slot);
        TRct<int> r = GetPadRect();
        r.Inflate(254000);
        AnalysisView().InvalidateRect(r);
    }
    highlight.slot = -1;
}

// With redraw false the marks stay on the screen until the next redraw, which suits a caller that
// takes several nets in turn and redraws once.
void CExternalNets::Unhighlight(CExternalNet& net, bool redraw)
{
    net.highlighted = false;
    RemoveHighlight(net);
    if (redraw)
        AnalysisView().AutoRedraw();
}

// Rebuilds only nets whose shown layers changed. Their highlighted flag stays set throughout, and
// the view is not redrawn here.
void CExternalNets::RefreshHighlights()
{
    for (const auto& net : m_nets)
        if (net->highlighted && ShownLayersChanged(*net)) {
            RemoveHighlight(*net);
            BuildHighlight(*net);
        }
}

namespace {

class CExternalNetsPort : public INetlist {
public:
    bool ExternalNetFilterAccepts(CLayer* layer, CDbItem* item) override
    {
        // Without a layer, an item or an owning table nothing can be judged, and the item is let
        // through.
        if (!layer || !item || !layer->GetOwner())
            return true;
        return IsExternalNetItemShown(*layer->GetOwner(), *item);
    }
    void ReleaseExternalNets(CLayerTable* owner) override
    {
        // The design's set belongs to the main layer table, so the release of another table leaves
        // it alone.
        if (owner == GetMainLayerTable())
            DeleteExternalNets();
    }
    // Takes the target layer number from the default test point settings. Null means that there is
    // no table or that the number is not a valid layer in it.
    CLayer* TestPointLayer(CLayerTable* owner, bool top) override
    {
        const tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
        const int n = (top ? tp.Top : tp.Bottom).GetTargetLayer();
        return owner && owner->IsValidLayer(n, false) ? owner->GetLayer(n) : nullptr;
    }
};

}  // namespace

INetlist& ExternalNetsProvider()
{
    static CExternalNetsPort port;
    return port;
}
