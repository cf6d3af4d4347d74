/*
 * Ties a resistor flash on a passive layer to its two termination bars on copper and works out its
 * resistance from their geometry. A link is held as properties and a flag on all three items, so
 * each side is found from the other by layer id and unique id. Changes to links go through
 * Replace, which stores a changed clone; the one direct write is the index hint that GetBar
 * refreshes. Reading a resistance runs from the flag through GetBar to width and length, then to
 * the layer's sheet value, with -1 passed along where a step cannot be measured.
 */
#include "layers/PassiveLinks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "apertures/Aperture.h"
#include "core/Port.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"

namespace {

// constinit has the port ready before dynamic initialisers run, so PassiveDesignators() can be
// called during static setup elsewhere.
constinit TPort<IPassiveDesignators, CNullPassiveDesignators> designatorPort;

STRID Name(const char* text) { return StringId(text); }

// Property names under which the links are stored on the items. Writers and readers share these
// constants; a name changed here no longer matches links that items already carry.
const char* const kBar1Uid = "EPTBar1UId";
const char* const kBar1Idx = "EPTBar1Idx";
const char* const kBar2Uid = "EPTBar2UId";
const char* const kBar2Idx = "EPTBar2Idx";
const char* const kRefDes = "EPRefDes";
const char* const kPassiveLayer = "EPPassiveLyrId";
const char* const kResistorUid = "EPResistorUId";

bool Flagged(const CDbItem* item) { return item && (item->GetFlags() & IF_EMBEDDED_PASSIVE) != 0; }

// value is written only on success. GetBar depends on this: its index stays -1 when the hint
// property is absent, and the lookup goes on by unique id.
bool IntPassiveProp(const CDbItem* item, const char* name, int32_t& value)
{
    const CPropertyList* props = item->GetPropertyList();
    const CUserProp* p = props ? props->Find(Name(name)) : nullptr;
    if (!p || !p->HasValue())
        return false;
    value = p->GetInteger();
    return true;
}

// Null for a null item, for one on no layer and for one on a layer of another type, so callers
// also use it to tell an element from a bar.
CLayer* PassiveLayerOf(const CDbItem* item)
{
    CLayer* layer = item ? item->GetLayer() : nullptr;
    return layer && IsPassiveType(layer->Type) ? layer : nullptr;
}

CLayerTable* DesignOf(const CDbItem* item)
{
    CLayer* layer = item ? item->GetLayer() : nullptr;
    return layer ? layer->GetOwner() : nullptr;
}

// The copper layer that the passive layer's link names.
CLayer* CopperLayerOf(CLayer* passive)
{
    if (!passive || !passive->HasPassiveInfo() || !passive->GetOwner())
        return nullptr;
    return passive->GetOwner()->FindLayerById(passive->GetPassiveInfo()->EPCondLyr);
}

// Replaces a stored item with a changed copy made by `change`.
template <class F>
void Replace(CDbItem* item, F change)
{
    // An item that is null or on no layer is skipped without a report.
    CLayer* layer = item ? item->GetLayer() : nullptr;
    if (!layer)
        return;
    // The change is made on a clone, so UpdateItem receives the stored item still in its old
    // state. The clone stays owned here and is freed on return.
    std::unique_ptr<CDbItem> copy(item->Clone());
    change(*copy);
    layer->UpdateItem(item, copy.get(), true, false, true);
}

void RemoveProps(CDbItem& item, std::initializer_list<const char*> names)
{
    // An item without a property list has nothing to remove, and no list is created for it.
    if (CPropertyList* props = item.GetPropertyList())
        for (const char* n : names)
            props->Remove(Name(n));
}

// A negative index stops before GetSlot. out is null whenever the result is false, so no item from
// an earlier call stays in it.
bool IsLiveAt(CLayer* layer, int32_t index, const CDbItem*& out)
{
    CItemSlot* slot = index >= 0 ? layer->GetSlot(index) : nullptr;
    out = slot && slot->HasLiveItem() ? slot->item : nullptr;
    return out != nullptr;
}

// Starting at a bar, the first turn finds its element and the second clears both bars and the
// element's four bar properties; the element keeps its flag and designator. Starting at an
// element, one turn is enough. The limit of two turns ends the walk even if a bar's link leads to
// an item that is not on a passive layer.
void UnlinkPassiveImpl(CDbItem* item, bool itemForm)
{
    bool first = true;
    // Each turn either stops or moves from a bar to its element.
    for (int turn = 0; turn < 2 && Flagged(item); ++turn, first = false) {
        if (PassiveLayerOf(item)) {
            // The element's own properties must be cleared last: both GetBar calls still read the
            // bar ids from them.
            if (CDbItem* bar = GetBar(item, kBar1Uid, kBar1Idx))
                ClearResistorLink(bar);
            if (CDbItem* bar = GetBar(item, kBar2Uid, kBar2Idx))
                ClearResistorLink(bar);
            // first is true only for an element handed in directly. One reached from a bar gets
            // the lighter ClearBarLinks in both forms.
            if (itemForm && first)
                ClearResistor(item);
            else
                ClearBarLinks(item);
            return;
        }
        CDbItem* resistor = GetResistorOfBar(item);
        if (!resistor) {
            ClearResistorLink(item);
            return;
        }
        item = resistor;
    }
}

}  // namespace

IPassiveDesignators::~IPassiveDesignators() = default;
IPassiveDesignators& PassiveDesignators() { return designatorPort.Get(); }
void SetPassiveDesignators(IPassiveDesignators* designators) { designatorPort.Install(designators); }

bool LinkResistor(CDbItem* resistor, CDbItem* bar1, CDbItem* bar2, const std::string& refDes)
{
    CLayer* passive = PassiveLayerOf(resistor);
    CLayer* copper = CopperLayerOf(passive);
    // All checks come before the first Replace, so a refused call leaves the three items as they
    // were. A null copper also covers a null resistor and one on a layer that is not passive.
    if (!copper || !bar1 || !bar2 || bar1->GetLayer() != copper || bar2->GetLayer() != copper)
        return false;
    const int32_t resistorUid = static_cast<int32_t>(resistor->GetUniqueId());
    CDbItem* bars[2] = {bar1, bar2};
    int32_t barUid[2], barIdx[2];
    // Each bar's unique id and store index are read before Replace puts a changed copy in its
    // place, and are kept for the element's properties below. The index is only a hint, since
    // GetBar checks it against the unique id.
    for (int i = 0; i < 2; ++i) {
        barUid[i] = static_cast<int32_t>(bars[i]->GetUniqueId());
        barIdx[i] = bars[i]->GetStoreIndex();
        Replace(bars[i], [&](CDbItem& c) {
            c.SetFlag(IF_EMBEDDED_PASSIVE);
            c.EnsurePropertyList()->SetInteger(Name(kPassiveLayer), static_cast<int32_t>(passive->ID));
            c.EnsurePropertyList()->SetInteger(Name(kResistorUid), resistorUid);
        });
    }
    std::string designator = refDes;
    // A given refDes is written as it is. Without one, an element that already has the property
    // keeps it, and only an element with neither asks for the next free designator. An empty
    // answer writes no property.
    if (designator.empty()) {
        const CPropertyList* props = resistor->GetPropertyList();
        if (!props || !props->Find(Name(kRefDes)))
            designator = PassiveDesignators().NextFreeDesignator(passive->GetOwner());
    }
    Replace(resistor, [&](CDbItem& c) {
        c.SetFlag(IF_EMBEDDED_PASSIVE);
        CPropertyList* props = c.EnsurePropertyList();
        props->SetInteger(Name(kBar1Uid), barUid[0]);
        props->SetInteger(Name(kBar1Idx), barIdx[0]);
        props->SetInteger(Name(kBar2Uid), barUid[1]);
        props->SetInteger(Name(kBar2Idx), barIdx[1]);
        if (!designator.empty())
            props->SetString(Name(kRefDes), StringId(designator.c_str()));
    });
    return true;
}

CDbItem* GetResistorOfBar(const CDbItem* bar)
{
    int32_t layerId = 0, uid = 0;
    CLayerTable* design = DesignOf(bar);
    if (!Flagged(bar) || !design || !IntPassiveProp(bar, kPassiveLayer, layerId) ||
        !IntPassiveProp(bar, kResistorUid, uid))
        return nullptr;
    // A bar carries no index hint, so its element is searched by unique id on each call. A layer
    // that is not found counts as index -1.
    CLayer* passive = design->FindLayerById(static_cast<uint32_t>(layerId));
    const int index = passive ? passive->FindItemByUID(uid) : -1;
    const CDbItem* found = nullptr;
    if (index < 0 || !IsLiveAt(passive, index, found) || found->GetType() != ITEM_FLASH)
        return nullptr;
    return const_cast<CDbItem*>(found);
}

CDbItem* GetBar(CDbItem* resistor, const char* uidName, const char* idxName)
{
    CLayer* copper = Flagged(resistor) ? CopperLayerOf(PassiveLayerOf(resistor)) : nullptr;
    int32_t uid = 0, index = -1;
    if (!copper || !IntPassiveProp(resistor, uidName, uid))
        return nullptr;
    IntPassiveProp(resistor, idxName, index);
    const CDbItem* found = nullptr;
    // The hint counts only if the item in that slot carries the wanted unique id. With hint 12 and
    // id 345, a slot 12 that now holds id 400 is passed over; the search below may find 345 in
    // slot 20, and 20 becomes the new hint.
    if (IsLiveAt(copper, index, found)) {
        int32_t foundUid = 0;
        if (IntPassiveProp(found, "$$UID", foundUid) && foundUid == uid)
            return const_cast<CDbItem*>(found);
    }
    const int current = copper->FindItemByUID(uid);
    if (current < 0 || !IsLiveAt(copper, current, found))
        return nullptr;
    // The hint is refreshed on the stored element itself (no change of its contents).
    resistor->EnsurePropertyList()->SetInteger(Name(idxName), current);
    return const_cast<CDbItem*>(found);
}

bool PassiveLinksExist(CDbItem* item)
{
    if (!Flagged(item))
        return false;
    // For an element both bars must resolve. GetBar does the lookup, so even this question can
    // rewrite stale hints on the item.
    if (!PassiveLayerOf(item))
        return GetResistorOfBar(item) != nullptr;
    return GetBar(item, kBar1Uid, kBar1Idx) && GetBar(item, kBar2Uid, kBar2Idx);
}

void ClearBarLinks(CDbItem* resistor)
{
    // The flag stays set, so the element still counts as an embedded passive: without bars
    // GetResistance gives -1 for it, whereas after ClearResistor it gives 0.
    Replace(resistor, [](CDbItem& c) { RemoveProps(c, {kBar1Uid, kBar1Idx, kBar2Uid, kBar2Idx}); });
}

void ClearResistorLink(CDbItem* bar)
{
    Replace(bar, [](CDbItem& c) {
        RemoveProps(c, {kResistorUid, kPassiveLayer});
        c.ClearFlag(IF_EMBEDDED_PASSIVE);
    });
}

void ClearResistor(CDbItem* resistor)
{
    Replace(resistor, [](CDbItem& c) {
        RemoveProps(c, {kRefDes, kBar1Uid, kBar1Idx, kBar2Uid, kBar2Idx});
        c.ClearFlag(IF_EMBEDDED_PASSIVE);
    });
}

void UnlinkPassive(CDbItem* item) { UnlinkPassiveImpl(item, false); }

void UnlinkPassiveItem(CDbItem* item) { UnlinkPassiveImpl(item, true); }

// ---------------------------------------------------------------------------------------
// resistance

namespace {

using PolyListPtr = std::unique_ptr<CZandroPolyList>;

CAperture* FlashAperture(const CDbItem* item)
{
    // The type test must come before the cast. A flash whose D-code is not defined gives null too,
    // which PassiveGeometry takes as not measurable.
    if (!item || item->GetType() != ITEM_FLASH)
        return nullptr;
    const auto* flash = static_cast<const CDbGerber*>(item);
    return flash->IsDCodeDefined() ? flash->GetItemAperture() : nullptr;
}

// Rotation in thousandths of a degree reduced to 0-359,999.
int ReducedRotation(const CAperture& ap) { return ((ap.GetRotation() % 360000) + 360000) % 360000; }

bool QuarterTurned(const CAperture& ap) { return ReducedRotation(ap) % 90000 == 0; }

// Width and height as they lie on the board: swapped at 90 and 270 degrees.
void PlacedSize(const CAperture& ap, double& x, double& y)
{
    // 270000 % 180000 is 90000, so a turn of 270 degrees swaps as 90 does, while 180 leaves 0 and
    // does not. Angles between quarter turns are not swapped, so the result fits only apertures
    // that pass QuarterTurned.
    const bool swap = ReducedRotation(ap) % 180000 == 90000;
    x = swap ? ap.GetHeight() : ap.GetWidth();
    y = swap ? ap.GetWidth() : ap.GetHeight();
}

// The size of a rectangular aperture across a line of the given direction (degrees).
double SizeAcross(const CAperture& ap, double lineDegrees)
{
    // An unrotated aperture 200 wide and 100 high measures 100 across a line at 0 degrees and 200
    // across one at 90.
    const double a = (ap.GetRotation() / 1000.0 - lineDegrees) * M_PI / 180.0;
    return std::fabs(ap.GetWidth() * std::sin(a)) + std::fabs(ap.GetHeight() * std::cos(a));
}

// The resistor flash's area as polygons at its place; null when its aperture has none.
PolyListPtr FlashPolygons(CAperture& ap, const TPt<int>& at)
{
    CZandroPolyList* outline = ap.GetOutline();
    if (!outline || outline->IsEmpty())
        return nullptr;
    return PolyListPtr(outline->Copy(CZandroPt(at.x, at.y)));
}

struct tagPASSIVEGEOMETRY {
    CAperture* resistorAp = nullptr;
    CAperture* barAp = nullptr;
    TPt<int> resistorAt, bar1At, bar2At;
    bool horizontal = false;  // the bars on one horizontal line (aligned case)
    bool aligned = false;  // rectangles at quarter turns, bars on one horizontal or vertical line
};

// False unless the resistor and both bars are flashes with apertures, the bars share one aperture
// and that aperture is a square or a rectangle.
bool PassiveGeometry(const CDbItem* resistor, const CDbItem* bar1, const CDbItem* bar2, tagPASSIVEGEOMETRY& g)
{
    g.resistorAp = FlashAperture(resistor);
    g.barAp = FlashAperture(bar1);
    CAperture* other = FlashAperture(bar2);
    // The bars' apertures are compared by address, so two separate apertures of equal size do not
    // count as shared.
    if (!g.resistorAp || !g.barAp || !other || other != g.barAp || !g.barAp->IsRect())
        return false;
    g.resistorAt = resistor->GetLocation();
    g.bar1At = bar1->GetLocation();
    g.bar2At = bar2->GetLocation();
    const bool sameY = g.bar1At.y == g.bar2At.y, sameX = g.bar1At.x == g.bar2At.x;
    g.horizontal = sameY && !sameX;
    // sameX != sameY asks for exactly one shared coordinate. Bars on the same point share both, so
    // they are not aligned, and GetPassiveWidth gives -1 at their zero distance.
    g.aligned = g.resistorAp->IsRect() && QuarterTurned(*g.resistorAp) && QuarterTurned(*g.barAp) && sameX != sameY;
    return true;
}

}  // namespace

double GetPassiveWidth(const CDbItem* resistor, const CDbItem* bar1, const CDbItem* bar2)
{
    tagPASSIVEGEOMETRY g;
    if (!PassiveGeometry(resistor, bar1, bar2, g))
        return -1.0;
    if (g.aligned) {
        double rx = 0, ry = 0, bx = 0, by = 0;
        PlacedSize(*g.resistorAp, rx, ry);
        PlacedSize(*g.barAp, bx, by);
        const double across = g.horizontal ? ry : rx;
        const double h = (g.horizontal ? by : bx) / 2.0;
        const double centre = g.horizontal ? g.resistorAt.y : g.resistorAt.x;
        const double line = g.horizontal ? g.bar1At.y : g.bar1At.x;
        // Signed distances from the bars' line to the resistor's two edges: a line outside the
        // resistor gives no width where the bars do not reach it.
        const double e1 = line - (centre - across / 2.0);
        const double e2 = (centre + across / 2.0) - line;
        // With the line at 0, h = 50 and a resistor 60 across centred at 40, e1 is -10 and e2 is
        // 70, giving -10 + 50 = 40: the overlap of 10..70 with -50..50. A resistor wholly beside
        // the bars gives a negative sum, which GetResistance turns into -1.
        return std::min(h, e1) + std::min(h, e2);
    }
    PolyListPtr polys = FlashPolygons(*g.resistorAp, g.resistorAt);
    const double dx = static_cast<double>(g.bar2At.x) - g.bar1At.x, dy = static_cast<double>(g.bar2At.y) - g.bar1At.y;
    const double length = std::hypot(dx, dy);
    if (!polys || length <= 0)
        return -1.0;
    // The resistor clipped to the band from one bar centre to the other, as wide as the first bar
    // across the line, measured along the perpendicular bisector of the bar centres.
    const double degrees = std::atan2(dy, dx) * 180.0 / M_PI;
    const CZandroPt mid(static_cast<int>(std::lround((g.bar1At.x + static_cast<double>(g.bar2At.x)) / 2.0)),
                        static_cast<int>(std::lround((g.bar1At.y + static_cast<double>(g.bar2At.y)) / 2.0)));
    const CZandroPoly band(mid, static_cast<int>(std::lround(length)),
                           static_cast<int>(std::lround(SizeAcross(*g.barAp, degrees))), degrees);
    CZandroPolyList clipped;
    for (auto* n = polys->GetFirst(); n; n = polys->GetNext(n)) {
        CZandroPolyList* piece = n->Obj()->Intersect(band);
        if (piece) {
            // The piece list is owned here and deleted once its polygons have been handed to
            // clipped.
            clipped.Concatenate(piece);
            delete piece;
        }
    }
    if (clipped.IsEmpty())
        return -1.0;
    // The second point is mid plus the bar line turned by 90 degrees, (-dy, dx). Bars at (0,0) and
    // (300,400) give mid (150,200) and across (-250,500).
    const CZandroPt across(mid.x - static_cast<int>(std::lround(dy)), mid.y + static_cast<int>(std::lround(dx)));
    const double width = clipped.Width(mid, across);
    return std::fabs(width) < 1e-12 ? -1.0 : width;
}

double GetPassiveLength(const CDbItem* resistor, const CDbItem* bar1, const CDbItem* bar2)
{
    tagPASSIVEGEOMETRY g;
    if (!PassiveGeometry(resistor, bar1, bar2, g))
        return -1.0;
    const CLayer* layer = resistor->GetLayer();
    const bool added = layer && layer->Type == LT_PASSIVE_ADD;
    if (g.aligned) {
        double rx = 0, ry = 0, bx = 0, by = 0;
        PlacedSize(*g.resistorAp, rx, ry);
        PlacedSize(*g.barAp, bx, by);
        // On a layer other than LT_PASSIVE_ADD the resistor's full placed size along the bar line
        // counts, however far apart the bars are.
        if (!added)
            return g.horizontal ? rx : ry;
        const double apart = g.horizontal ? std::fabs(static_cast<double>(g.bar2At.x) - g.bar1At.x)
                                          : std::fabs(static_cast<double>(g.bar2At.y) - g.bar1At.y);
        // Bar centres 1000 apart with bars 200 wide leave a gap of 800. Overlapping bars give a
        // negative length, which GetResistance rejects.
        return apart - (g.horizontal ? bx : by);
    }
    if (added)
        return ItemPolygons().ItemDistance(bar1, bar2);
    PolyListPtr polys = FlashPolygons(*g.resistorAp, g.resistorAt);
    if (!polys)
        return -1.0;
    return polys->Width(CZandroPt(g.bar1At.x, g.bar1At.y), CZandroPt(g.bar2At.x, g.bar2At.y));
}

double GetResistance(CDbItem* resistor)
{
    CLayer* passive = Flagged(resistor) ? PassiveLayerOf(resistor) : nullptr;
    if (!passive)
        return 0.0;
    CDbItem* bar1 = GetBar(resistor, kBar1Uid, kBar1Idx);
    CDbItem* bar2 = GetBar(resistor, kBar2Uid, kBar2Idx);
    if (!bar1 || !bar2)
        return -1.0;
    const double w = GetPassiveWidth(resistor, bar1, bar2);
    const double l = GetPassiveLength(resistor, bar1, bar2);
    // A width of 0 must not reach the division below. A length of 0 is accepted and gives a
    // resistance of 0.
    if (w <= 0 || l < 0)
        return -1.0;
    const double sheet = passive->HasPassiveInfo() ? passive->GetPassiveInfo()->EPMatConst : 0.0;
    // Length 800, width 40 and a sheet value of 50 give 800 / 40 x 50 = 1000.
    return l / w * sheet;
}

std::string GetResistanceText(CDbItem* resistor)
{
    const double ohms = GetResistance(resistor);
    // The exact comparison works because GetResistance returns the literal -1.0 on failure. An
    // item that is not a linked element prints as "0.00".
    if (ohms == -1.0)
        return "Uncomputable";
    char text[64];
    std::snprintf(text, sizeof text, "%.2lf", ohms);
    return text;
}
