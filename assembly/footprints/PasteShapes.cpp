/*
 * Resolves which paste opening each footprint pin gets, edits those assignments, and turns them
 * into apertures, positions and gaps. Assignments sit in per-pin tables linked by parent pointers:
 * a device's table comes first, then its footprint's, and the nearest entry for a shape set wins.
 * The setters keep that chain consistent and mark the footprint's kept count as stale. On the
 * geometry side a pin's shape is resolved to a name, the name to a stencil shape, and the shape to
 * a D-code that is kept in the pins. The position and gap routines then work from that D-code.
 */
#include "assembly/footprints/PasteShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <climits>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "geom/Polygon.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroPt.h"
#include "appsvc/Options.h"
#include "assembly/footprints/PinDistances.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"


namespace {

// A table is never its own ancestor, but a damaged chain must not hang the caller.
constexpr int kMaxChainDepth = 8;

// Looks in this table alone and returns the first entry of the set. An entry whose shape is 0 is
// still returned, so callers can tell "recorded as nothing" from "not recorded".
const _SHAPE_INFO* OwnEntry(const CPasteShapeTable& table, int pin, STRID shapeSet)
{
    if (const std::vector<_SHAPE_INFO>* l = table.GetList(pin))
        for (const _SHAPE_INFO& e : *l)
            if (e.shapeSet == shapeSet)
                return &e;
    return nullptr;
}

// The entry of the first table from t up that has one; a table with lists not holding the pin
// ends the walk.
const _SHAPE_INFO* ChainEntry(const CPasteShapeTable* t, int pin, STRID shapeSet)
{
    // The continue for a table without lists still runs the loop step, so the walk moves on to the
    // parent. A looped chain ends after eight tables with null.
    for (int depth = 0; t && depth < kMaxChainDepth; ++depth, t = t->parent) {
        if (!t->HasLists())
            continue;
        if (pin < 0 || pin >= t->GetPinCount())
            return nullptr;
        if (const _SHAPE_INFO* e = OwnEntry(*t, pin, shapeSet))
            return e;
    }
    return nullptr;
}

// An aperture of -1 means the pin has no pad. The null and range tests come first, so callers may
// pass any index and a missing footprint.
bool PinHasPad(const CFootPrint* footprint, int pin)
{
    return footprint && pin >= 0 && pin < footprint->GetPinCount() &&
           footprint->pins[static_cast<std::size_t>(pin)].aperture != -1;
}

}  // namespace

STRID NoPasteShapeId()
{
    static const STRID id = StringId("NoPaste");
    return id;
}

// An entry with shape 0 stops the walk like any other, so it hides an ancestor's shape and the
// result is 0.
STRID LookupPinShape(const CPasteShapeTable& table, int pin, STRID shapeSet)
{
    const _SHAPE_INFO* e = ChainEntry(&table, pin, shapeSet);
    return e ? e->shape : 0;
}

const _SHAPE_INFO* FindPinShape(const CPasteShapeTable& table, int pin, STRID shapeSet, bool* inherited)
{
    if (inherited)
        *inherited = false;
    // The table's own entry is tried apart from the chain, because that is what decides the
    // inherited flag. The second search starts at the parent, so a table whose lists do not hold
    // the pin does not end the search here, as it does in LookupPinShape.
    if (const _SHAPE_INFO* own = OwnEntry(table, pin, shapeSet))
        return own;
    const _SHAPE_INFO* up = ChainEntry(table.parent, pin, shapeSet);
    if (up && inherited)
        *inherited = true;
    return up;
}

bool HasAnyPinShape(const CPasteShapeTable& table, STRID shapeSet)
{
    // A table without lists counts its pins as the first table below it that has some.
    const CPasteShapeTable* t = &table;
    for (int depth = 0; t && !t->HasLists() && depth < kMaxChainDepth; ++depth)
        t = t->parent;
    // The count comes from the first table with lists, but the lookups still start at the table
    // passed in, so they follow the same route as everywhere else.
    const int pins = t ? t->GetPinCount() : 0;
    for (int pin = 0; pin < pins; ++pin)
        if (LookupPinShape(table, pin, shapeSet))
            return true;
    return false;
}

// Ignores which entry wins: an ancestor's entry counts even where a nearer table overrides it for
// the same pin.
bool ShapeTableContains(const CPasteShapeTable& table, STRID shapeSet, STRID shape)
{
    const CPasteShapeTable* t = &table;
    for (int depth = 0; t && depth < kMaxChainDepth; ++depth, t = t->parent)
        for (const std::vector<_SHAPE_INFO>& l : t->lists)
            for (const _SHAPE_INFO& e : l)
                if (e.shapeSet == shapeSet && e.shape == shape)
                    return true;
    return false;
}

// Looks at the table's own lists only, not at its ancestors. A table with no lists and one whose
// lists are all empty both count as empty, while an entry with shape 0 makes it non-empty.
bool IsShapeTableEmpty(const CPasteShapeTable& table)
{
    return std::all_of(table.lists.begin(), table.lists.end(),
                       [](const std::vector<_SHAPE_INFO>& l) { return l.empty(); });
}

void CollectTableShapes(const CPasteShapeTable& table, STRID shapeSet, std::vector<STRID>& out)
{
    out.clear();
    const CPasteShapeTable* t = &table;
    for (int depth = 0; t && !t->HasLists() && depth < kMaxChainDepth; ++depth)
        t = t->parent;
    if (!t || !t->HasLists())
        return;
    for (int pin = 0; pin < static_cast<int>(t->lists.size()); ++pin) {
        // Records whether the pin has an entry for the set at all, even one with shape 0. Such an
        // entry blocks the parent lookup below, which matches how the chain is resolved for a
        // single pin.
        bool any = false;
        for (const _SHAPE_INFO& e : t->lists[static_cast<std::size_t>(pin)]) {
            if (e.shapeSet != shapeSet)
                continue;
            any = true;
            if (e.shape)
                out.push_back(e.shape);
        }
        if (!any && t->parent)
            if (const STRID s = LookupPinShape(*t->parent, pin, shapeSet))
                out.push_back(s);
    }
    // unique removes only neighbouring repeats, so the sort has to come first: 7, 3, 7 becomes 3,
    // 7, 7 and then 3, 7.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// A pin assigned "NoPaste" has a shape and is not counted, nor is a pin without a pad. Only pads
// that still await a decision remain.
int CountPinsWithoutShape(const CPasteShapeTable& table, const CFootPrint& footprint, STRID shapeSet)
{
    int n = 0;
    for (int pin = 0; pin < footprint.GetPinCount(); ++pin)
        if (PinHasPad(&footprint, pin) && !LookupPinShape(table, pin, shapeSet))
            ++n;
    return n;
}

STRID GetDevicePinShape(const CDevice& device, int pin, STRID shapeSet)
{
    // This test also fails for a null footprint, which the dereference in the last line relies on.
    if (!PinHasPad(device.footprint, pin))
        return NoPasteShapeId();
    // The device's table is asked with its whole chain. A result of 0, whether from no entry or
    // from an entry with shape 0, falls through to the footprint's table, so the answer does not
    // depend on the parent pointer having been set.
    if (const STRID s = LookupPinShape(device.pasteShapes, pin, shapeSet))
        return s;
    return LookupPinShape(device.footprint->pasteShapes, pin, shapeSet);
}

bool PinHasNoPaste(const CFootPrint& footprint, int pin, STRID shapeSet, const CDevice* device)
{
    if (!PinHasPad(&footprint, pin))
        return true;
    // A pin with no assignment gives 0 here, which differs from the "NoPaste" id, so an unassigned
    // pad is reported as false.
    const STRID shape = device ? GetDevicePinShape(*device, pin, shapeSet)
                               : LookupPinShape(footprint.pasteShapes, pin, shapeSet);
    return shape == NoPasteShapeId();
}

bool IsPinShapeInherited(const CDevice& device, int pin, STRID shapeSet)
{
    if (!PinHasPad(device.footprint, pin))
        return false;
    // Any own entry ends the question, even one with shape 0.
    if (OwnEntry(device.pasteShapes, pin, shapeSet))
        return false;
    // A device whose table has not been linked yet is treated as if the footprint's table were its
    // parent.
    const CPasteShapeTable* parent = device.pasteShapes.parent ? device.pasteShapes.parent
                                                               : &device.footprint->pasteShapes;
    return ChainEntry(parent, pin, shapeSet) != nullptr;
}

int CountDevicePinsWithoutShape(const CDevice& device, STRID shapeSet)
{
    if (!device.footprint || device.footprint->GetPinCount() != device.pasteShapes.GetPinCount())
        return 0;
    // Goes through the table's chain only. Unlike GetDevicePinShape it does not fall back to the
    // footprint's table, so footprint assignments count here only when the parent pointer leads to
    // them.
    return CountPinsWithoutShape(device.pasteShapes, *device.footprint, shapeSet);
}

// Works as a one-entry cache in the footprint, keyed by the shape set, with -2 meaning nothing
// valid is kept. Code that changes the tables by another route than SetFootPrintPinShape or
// SetDevicePinShape has to mark the count -2 itself, or the old number is returned.
int CountPinsWithShape(CFootPrint& footprint, STRID shapeSet)
{
    if (footprint.pasteAssignedCount != -2 && footprint.pasteAssignedSet == shapeSet)
        return footprint.pasteAssignedCount;
    const int pins = footprint.GetPinCount();
    int n = 0;
    for (int pin = 0; pin < pins; ++pin) {
        const _SHAPE_INFO* e = FindPinShape(footprint.pasteShapes, pin, shapeSet, nullptr);
        // A "NoPaste" assignment counts as a shape; an entry with shape 0 does not.
        if (e && e->shape)
            ++n;
    }
    footprint.pasteAssignedSet = shapeSet;
    // With 8 pins, 8 hits are stored as -1 and 7 hits as 7. The pins > 0 test keeps a footprint
    // without pins at 0, where 0 == 0 would otherwise read as "all".
    footprint.pasteAssignedCount = (pins > 0 && n == pins) ? -1 : n;
    return footprint.pasteAssignedCount;
}

// The returned pointer still belongs to the library, so it must not be kept past a change to the
// library's sets. A name in the settings that the library lacks falls back to the first set
// without any report.
const CStencilShapeSet* CurrentShapeSet(const CFootPrintLibrary& library)
{
    if (library.shapeSets.empty())
        return nullptr;
    const std::string wanted = ProfileGetString("Settings", "Stencil Shape Set:", "");
    if (!wanted.empty())
        if (const CStencilShapeSet* set = FindShapeSet(library.shapeSets, StringId(wanted)))
            return set;
    return library.shapeSets.front().get();
}

int CountPinsWithCurrentShapeSet(CFootPrint& footprint)
{
    const CStencilShapeSet* set = footprint.library ? CurrentShapeSet(*footprint.library) : nullptr;
    return set ? CountPinsWithShape(footprint, StringId(set->name)) : 0;
}

namespace {

_SHAPE_INFO* OwnEntryMutable(CPasteShapeTable& table, int pin, STRID shapeSet)
{
    if (std::vector<_SHAPE_INFO>* l = table.GetList(pin))
        for (_SHAPE_INFO& e : *l)
            if (e.shapeSet == shapeSet)
                return &e;
    return nullptr;
}

// The result tells whether a real shape went away: an entry with shape 0 is erased too, but
// reported as false. Erasing shifts the list, so pointers to its entries are invalid afterwards.
bool RemoveOwnEntry(CPasteShapeTable& table, int pin, STRID shapeSet)
{
    std::vector<_SHAPE_INFO>* l = table.GetList(pin);
    if (!l)
        return false;
    const auto it = std::find_if(l->begin(), l->end(), [&](const _SHAPE_INFO& e) { return e.shapeSet == shapeSet; });
    if (it == l->end())
        return false;
    const bool had = it->shape != 0;
    l->erase(it);
    return had;
}

// The caller must have checked that pin lies within the table's pin count and that the pin has no
// entry for the set, since neither is tested here. Adding can move the list, so entry pointers
// taken earlier must not be used afterwards.
void AddOwnEntry(CPasteShapeTable& table, int pin, STRID shapeSet, STRID shape)
{
    // Lists may not exist yet although the pin count is known; they are brought to one per pin
    // before indexing.
    if (table.lists.size() != static_cast<std::size_t>(table.GetPinCount()))
        table.lists.resize(static_cast<std::size_t>(table.GetPinCount()));
    table.lists[static_cast<std::size_t>(pin)].push_back(_SHAPE_INFO{shapeSet, shape, 0});
}

}  // namespace

// Works on tables only and leaves the footprint's kept count alone; SetFootPrintPinShape and
// SetDevicePinShape mark that count before calling here.
bool SetPinShape(CPasteShapeTable& table, const CFootPrint& footprint, int pin, STRID shapeSet, STRID shape)
{
    if (pin < 0 || pin >= table.GetPinCount())
        return false;
    // This must precede the test for 0: removing the shape of a pin without a pad then records
    // "NoPaste" instead of leaving the pin unassigned.
    if (!PinHasPad(&footprint, pin))
        shape = NoPasteShapeId();
    if (shape == 0) {
        // Removing an own entry uncovers the inherited one, which stays. Only when there is no own
        // entry is the parent's removed, and that changes the answer for every table that hangs
        // from that parent.
        if (OwnEntry(table, pin, shapeSet))
            return RemoveOwnEntry(table, pin, shapeSet);
        return table.parent && RemoveOwnEntry(*table.parent, pin, shapeSet);
    }
    CPasteShapeTable* t = &table;
    for (int depth = 0; t && depth < kMaxChainDepth; ++depth, t = t->parent) {
        // The nearest holder decides. Say the footprint has A and the device sets B: the device
        // gets its own entry B. If the device then sets A, its own entry is found first and
        // rewritten to A; it is not dropped in favour of the inherited one.
        if (_SHAPE_INFO* e = OwnEntryMutable(*t, pin, shapeSet)) {
            if (e->shape == shape)
                return false;
            if (t == &table) {
                e->shape = shape;
                e->cached = 0;
            } else {
                AddOwnEntry(table, pin, shapeSet, shape);
            }
            return true;
        }
    }
    // Nobody has the set yet: it belongs to the root of the chain.
    CPasteShapeTable* root = &table;
    for (int depth = 0; root->parent && depth < kMaxChainDepth; ++depth)
        root = root->parent;
    // The first range test covered the table passed in, but the root may have a different pin
    // count, so the pin is checked again before indexing there.
    if (pin >= root->GetPinCount())
        return false;
    AddOwnEntry(*root, pin, shapeSet, shape);
    return true;
}

bool SetShapeToAllPins(CPasteShapeTable& table, const CFootPrint& footprint, STRID shapeSet, STRID shape)
{
    // A table without pins borrows its parent's count, so a fresh device table can be filled in
    // one call.
    const int count = table.GetPinCount() ? table.GetPinCount() : (table.parent ? table.parent->GetPinCount() : 0);
    if (table.GetPinCount() != count)
        table.Resize(count);
    bool changed = false;
    // The call stands on the left of the || on purpose: the other way round, the first change
    // would short-circuit the remaining pins.
    for (int pin = 0; pin < count; ++pin)
        changed = SetPinShape(table, footprint, pin, shapeSet, shape) || changed;
    return changed;
}

bool SetFootPrintPinShape(CFootPrint& footprint, int pin, STRID shapeSet, STRID shape)
{
    if (footprint.pasteShapes.GetPinCount() != footprint.GetPinCount())
        footprint.pasteShapes.Resize(footprint.GetPinCount());
    // Marked stale even if the assignment turns out to change nothing, which costs one recount at
    // most.
    footprint.pasteAssignedCount = -2;
    return SetPinShape(footprint.pasteShapes, footprint, pin, shapeSet, shape);
}

bool SetDevicePinShape(CDevice& device, int pin, STRID shapeSet, STRID shape)
{
    if (!device.footprint)
        return false;
    CFootPrint& fp = *device.footprint;
    if (fp.pasteShapes.GetPinCount() != fp.GetPinCount())
        fp.pasteShapes.Resize(fp.GetPinCount());
    // The link has to be in place before SetPinShape runs, because that is what makes the
    // footprint's table the root. A set nobody has for the pin is then recorded in the footprint,
    // where other devices linked to it see it too. The device keeps a bare pointer, so the
    // footprint must stay where it is while the device is used.
    device.pasteShapes.parent = &fp.pasteShapes;
    if (device.pasteShapes.GetPinCount() != fp.GetPinCount())
        device.pasteShapes.Resize(fp.GetPinCount());
    // A device edit can write into or remove from the footprint's table, so the footprint's count
    // is stale as well.
    fp.pasteAssignedCount = -2;
    return SetPinShape(device.pasteShapes, fp, pin, shapeSet, shape);
}

int GetPinPasteAperture(CFootPrint& footprint, int pin, STRID shapeSet, const CDevice* device,
                        CStencilShape** shapeOut, int& error)
{
    error = 0;
    if (shapeOut)
        *shapeOut = nullptr;
    if (!PinHasPad(&footprint, pin))
        return -1;
    const STRID name = device ? GetDevicePinShape(*device, pin, shapeSet)
                              : LookupPinShape(footprint.pasteShapes, pin, shapeSet);
    if (name == 0 || name == NoPasteShapeId() || !footprint.library)
        return -1;
    const CStencilShapeSet* set = FindShapeSet(footprint.library->shapeSets, shapeSet);
    CStencilShape* shape = set ? set->FindShape(name) : nullptr;
    if (!shape)
        return -1;
    // Handed out before the pad is checked, so a caller can receive a shape together with -1 and
    // error 8. The return value and error decide, not the shape pointer.
    if (shapeOut)
        *shapeOut = shape;
    CPin& p = footprint.pins[static_cast<std::size_t>(pin)];
    // The name was resolved afresh above, so a changed assignment misses the kept D-code without
    // anyone having to clear it. A D-code of -1 means nothing is kept.
    if (p.pasteCacheSet == shapeSet && p.pasteCacheShape == name && p.pasteCacheDCode != -1)
        return p.pasteCacheDCode;
    CApertureList& apertures = footprint.GetApertures();
    const CAperture* pad = apertures.IsDefined(p.placedAperture, true) ? apertures.GetAperture(p.placedAperture) : nullptr;
    if (!pad) {
        error = 8;
        return -1;
    }
    // The stencil turns directional openings for sides 0-3 only; bottom and unknown sides stay
    // unturned.
    const int side = (p.side >= 0 && p.side <= 3) ? p.side : 0;
    int turned = 0;
    const int d = shape->MakeDCodeForPad(*pad, side, false, 0, turned, p.transform.GetAngle(), footprint.mirrored != 0,
                                         error);
    // A failed or undefined result is returned but not kept, so the next call tries again.
    if (error != 0 || !apertures.IsDefined(d, true))
        return d;
    p.pasteCacheSet = shapeSet;
    p.pasteCacheShape = name;
    p.pasteCacheDCode = d;
    // Pins with the same pad on the same known side share the opening.
    if (p.side != PIN_SIDE_UNKNOWN)
        for (int i = 0; i < footprint.GetPinCount(); ++i) {
            CPin& other = footprint.pins[static_cast<std::size_t>(i)];
            if (i == pin || other.side != p.side || other.aperture == -1)
                continue;
            int rotation = 0;
            // A pin qualifies with the same placed aperture, or with the same angle and a pad that
            // matches. Its own assigned shape is not compared: if that differs, the name test at
            // its next lookup misses and it makes its own opening.
            if (other.placedAperture == p.placedAperture ||
                (other.transform.GetAngle() == p.transform.GetAngle() &&
                 p.MatchesPinAperture(apertures, other, 20, &rotation, true))) {
                other.pasteCacheSet = shapeSet;
                other.pasteCacheShape = name;
                other.pasteCacheDCode = d;
            }
        }
    return d;
}

const CFixedGap* FindFixedGap(const CFootPrint& footprint, STRID shapeSet, int pin)
{
    for (const CFixedGap& g : footprint.fixedGaps)
        if (g.shapeSet == shapeSet && (g.pinA == pin || g.pinB == pin))
            return &g;
    return nullptr;
}

// Codes 1 to 4 push the opening against one pad edge and keep the pin's location on the other
// axis, 5 to 8 use two edges, and 9 centres on the extents. For a pad from 0,0 to 100,60 and a 40
// x 20 opening without offset, left is 20, right 80, low 10 and high 50, so code 7 gives 80,50. An
// opening larger than the pad is not clamped.
TPt<int> JustifiedPastePosition(int justification, const TPt<int>& location, const TPt<int>& offset,
                                const TRct<int>& e, int width, int height)
{
    const int hw = width / 2;
    const int hh = height / 2;
    const int left = e.x1 + hw + offset.x;
    const int right = e.x2 - hw + offset.x;
    const int low = e.y1 + hh + offset.y;
    const int high = e.y2 - hh + offset.y;
    switch (justification) {
    case 1: return {right, location.y + offset.y};
    case 2: return {left, location.y + offset.y};
    case 3: return {location.x + offset.x, high};
    case 4: return {location.x + offset.x, low};
    case 5: return {left, low};
    case 6: return {right, low};
    case 7: return {right, high};
    case 8: return {left, high};
    case 9: return {(e.x1 + e.x2) / 2 + offset.x, (e.y1 + e.y2) / 2 + offset.y};
    default: return location;
    }
}

TPt<int> GetPastePosition(const CFootPrint& footprint, int pin, const CStencilShape& shape, int dcode,
                          const TPt<int>& reference, int angle)
{
    if (pin < 0 || pin >= footprint.GetPinCount())
        return reference;
    const CPin& p = footprint.pins[static_cast<size_t>(pin)];
    const TPt<int> at = p.GetLocation(true);
    const CApertureList& apertures = footprint.GetApertures();
    if (!apertures.IsDefined(p.placedAperture, true) || !apertures.IsDefined(dcode, true))
        return at;
    CAperture* paste = apertures.GetAt(dcode);
    TRct<int> box = paste ? paste->GetOutlineExtents() : TRct<int>(0, 0, 0, 0);
    // Also covers the all-zero box used when the aperture is null. A box flat in one direction
    // only goes on.
    if (box.x1 == box.x2 && box.y1 == box.y2)
        return at;
    // Angles are in thousandths of a degree. C++ keeps the sign in a remainder, so a full turn is
    // added: -90000 becomes 270000, whose remainder by 180000 is 90000, a quarter turn.
    const int turn = ((angle % 360000) + 360000) % 360000;
    if (turn % 180000 == 90000) {
        // Width and height change places, so 40 x 20 becomes 20 x 40. The new box starts at 0,0,
        // as JustifiedPastePosition needs only its size.
        box = TRct<int>(0, 0, box.y2 - box.y1, box.x2 - box.x1);
    } else if (turn % 180000 != 0) {
        const double a = turn / 1000.0 * 3.14159265358979323846 / 180.0;
        const double w = box.x2 - box.x1, h = box.y2 - box.y1;
        const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
        // The size of the upright box around the turned one: 40 x 20 at 45 degrees gives 60 *
        // 0.7071 in both directions, rounded to 42 x 42.
        box = TRct<int>(0, 0, static_cast<int>(std::lround(w * c + h * s)), static_cast<int>(std::lround(w * s + h * c)));
    }
    const TRct<int>& pad = p.GetExtents(apertures);
    if (p.pasteJustification == 0)
        return shape.GetJustifiedCenter(p.side, reference, at, box, pad);
    return JustifiedPastePosition(p.pasteJustification, at, p.pasteOffset, pad, box.x2 - box.x1, box.y2 - box.y1);
}

// The placer runs again for every pair, so it should be cheap and give the same answer each time.
int MinPasteGap(const CFootPrint& footprint, STRID shapeSet, const PastePlacer& place, const PasteDistance& distance)
{
    int best = INT_MAX;
    const int pins = footprint.GetPinCount();
    for (int i = 0; i + 1 < pins; ++i) {
        PastePlace a;
        if (!place(i, a))
            continue;
        if (const CFixedGap* g = FindFixedGap(footprint, shapeSet, i)) {
            best = std::min(best, static_cast<int>(g->gap));
            continue;
        }
        for (int j = i + 1; j < pins; ++j) {
            PastePlace b;
            // A fixed-gap pin is left out as the second of a pair too. With pins 0 and 1 joined by
            // a gap of 200 and pins 2 and 3 measured at 150, only the pair 2-3 is measured and the
            // result is 150.
            if (!place(j, b) || FindFixedGap(footprint, shapeSet, j))
                continue;
            best = std::min(best, distance(a, b));
        }
    }
    return best;
}

int GetMinPasteGap(CFootPrint& footprint, STRID shapeSet, const CDevice* device)
{
    CApertureList& apertures = footprint.GetApertures();
    const PastePlacer place = [&](int pin, PastePlace& out) {
        CStencilShape* shape = nullptr;
        int error = 0;
        const int d = GetPinPasteAperture(footprint, pin, shapeSet, device, &shape, error);
        // A pin without paste, with an error or with an undefined D-code is passed over, so one
        // bad pin does not spoil the measurement of the others.
        if (error != 0 || !shape || !apertures.IsDefined(d, true))
            return false;
        out.dcode = d;
        out.at = GetPastePosition(footprint, pin, *shape, d, footprint.centroid, 0);
        return true;
    };
    // One outline per D-code, placed anew for each pair.
    std::vector<std::pair<int, std::unique_ptr<CZandroPolyList>>> outlines;
    const auto outlineOf = [&](int d) -> const CZandroPolyList* {
        // A null outline is remembered as well, so a D-code that yields none is not converted
        // again for every pair.
        for (const auto& o : outlines)
            if (o.first == d)
                return o.second.get();
        outlines.emplace_back(d, std::unique_ptr<CZandroPolyList>(ApertureToPolyList(*apertures.GetAt(d))));
        return outlines.back().second.get();
    };
    const PasteDistance distance = [&](const PastePlace& a, const PastePlace& b) {
        // Owns the moved copies, while pads holds bare pointers to them; it must therefore live
        // until SmallestPadClearance returns.
        std::vector<std::unique_ptr<CZandroPolyList>> placed;
        std::vector<tagPADOUTLINE> pads;
        for (const PastePlace* p : {&a, &b}) {
            const CZandroPolyList* shape = outlineOf(p->dcode);
            TRct<int> box = apertures.GetAt(p->dcode)->GetOutlineExtents();
            // INT_MAX leaves the running minimum unchanged, so a pair that cannot be measured
            // drops out.
            if (!shape || box.IsEmpty())
                return INT_MAX;
            placed.emplace_back(shape->Copy(CZandroPt(p->at.x, p->at.y)));
            if (!placed.back())
                return INT_MAX;
            box.Offset(p->at);
            pads.push_back({box, placed.back().get()});
        }
        return SmallestPadClearance(pads);
    };
    return MinPasteGap(footprint, shapeSet, place, distance);
}

// Extents of 3000 x 5000 give 3000, while 1000 x 5000 or empty extents give 25400, so the symbol
// always has a drawable size.
int NoPasteSymbolSize(const TRct<int>& extents)
{
    const int s = std::min(extents.x2 - extents.x1, extents.y2 - extents.y1);
    return s < 2540 ? 25400 : s;
}

namespace {

// A half circle of the symbol's ring, counter-clockwise from its start.
tagADARC* HalfRing(int radius, int width, bool upper)
{
    auto* a = new tagADARC;
    a->width = width;
    a->radius = radius;
    // The lower half starts where the upper one ends, so the two close into a ring. Angles here
    // are in tenths of a degree: 1800 is half a turn.
    a->sx = upper ? radius : -radius;
    a->ex = -a->sx;
    a->startAngle = upper ? 0 : 1800;
    a->sweep = 1800;
    return a;
}

// The list's hidden definition of an equal graphic, else a new one of the name; the
// definitions made here are hidden (the user's list does not show them). -1 when none can be made.
int FindOrAddHiddenCustom(CApertureList& apertures, const CGraphic& graphic, std::string_view name)
{
    for (int i = 0; i < apertures.GetCustomApCount(); ++i) {
        const CCustomAp* def = apertures.GetCustomApAt(i);
        // Only the graphic is compared, not the name, so equal drawings share one definition.
        // Definitions that are not hidden are never reused.
        if (def && def->IsHidden() && def->graphic && *def->graphic == graphic)
            return i;
    }
    const int made = apertures.AddCustomAp(name, graphic);
    // The flag is also what the search above looks for; without it, each later call would add
    // another copy of the same graphic.
    if (CCustomAp* custom = apertures.GetCustomApAt(made))
        custom->flags |= CCustomAp::FLAG_HIDDEN;
    return made;
}

}  // namespace

int GetNoPasteAperture(CFootPrint& footprint, int pin)
{
    if (pin < 0 || pin >= footprint.GetPinCount())
        return -1;
    CPin& p = footprint.pins[static_cast<size_t>(pin)];
    CApertureList& apertures = footprint.GetApertures();
    // The kept D-code is used only while the list still defines it; otherwise the symbol is built
    // again.
    if (p.noPasteMarker != -1 && apertures.IsDefined(p.noPasteMarker, true))
        return p.noPasteMarker;
    const int size = NoPasteSymbolSize(p.GetExtents(apertures));
    const int width = size / 10;
    // The radius runs along the middle of the line, so half the line width is taken off to keep
    // the outer edge within the size. For size 25400 the width is 2540 and the radius 12700 - 1270
    // = 11430.
    const int radius = size / 2 - width / 2;
    CGraphic symbol;
    symbol.Append(HalfRing(radius, width, true));
    symbol.Append(HalfRing(radius, width, false));
    // The bar: the horizontal diameter turned by -45 degrees.
    const int d = static_cast<int>(std::lround(radius / std::sqrt(2.0)));
    AddLinePrimitive(symbol, width, ADPoint{d, -d}, ADPoint{-d, d}, true);
    const int definition = FindOrAddHiddenCustom(apertures, symbol, "NoPaste");
    if (definition < 0)
        return -1;
    const int dcode = apertures.FindOrAddHidden(CApCustom(definition, ApTypeSMT, &apertures, 0), true, false);
    if (dcode < 0)
        return -1;
    // Stored only on success, so a failed attempt is repeated at the next call.
    p.noPasteMarker = dcode;
    return dcode;
}

// Only the definition goes into the list; no D-code is assigned here, and the caller owns the
// returned aperture. Fewer than three corners enclose no area and give null.
std::unique_ptr<CAperture> MakePinCustomAperture(CApertureList& apertures, const CPolygon& polygon)
{
    if (polygon.GetCount() < 3)
        return nullptr;
    auto* outline = new tagADPOLYGON;
    for (const CPolyCrn& c : polygon.GetCrns())
        outline->pts.push_back(ADPoint{c.Loc().x, c.Loc().y});
    // The outline must end on its starting point, which is added only if the polygon does not
    // already repeat it. The count below leaves that closing point out: a triangle has 4 points
    // and n = 3.
    if (!(outline->pts.front() == outline->pts.back()))
        outline->pts.push_back(outline->pts.front());
    outline->n = static_cast<int>(outline->pts.size()) - 1;
    CGraphic graphic;
    graphic.Append(outline);
    const int definition = FindOrAddHiddenCustom(apertures, graphic, "PinCustom");
    if (definition < 0)
        return nullptr;
    return std::make_unique<CApCustom>(definition, ApTypeSMT, &apertures, 0);
}

bool MergeShapeTable(CPasteShapeTable& table, CPasteShapeTable* parent, const CPasteShapeTable& other)
{
    bool changed = false;
    // The parent is set before the entries are merged, because the search for an existing entry
    // walks the new chain.
    if (table.parent != parent) {
        table.parent = parent;
        changed = true;
    }
    if (table.GetPinCount() != other.GetPinCount()) {
        table.Resize(other.GetPinCount());
        changed = true;
    }
    if (!other.HasLists())
        return changed;
    for (int pin = 0; pin < other.GetPinCount(); ++pin) {
        const std::vector<_SHAPE_INFO>* theirs = other.GetList(pin);
        if (!theirs)
            continue;
        for (const _SHAPE_INFO& e : *theirs) {
            _SHAPE_INFO* found = nullptr;
            // Needed because the loop step has already moved t to the next table by the time the
            // search stops.
            CPasteShapeTable* holder = nullptr;
            CPasteShapeTable* t = &table;
            for (int depth = 0; t && !found && depth < kMaxChainDepth; ++depth, t = t->parent)
                if ((found = OwnEntryMutable(*t, pin, e.shapeSet)))
                    holder = t;
            if (found) {
                // A 0 on the other side never clears a shape that is already here.
                if (e.shape == 0 || e.shape == found->shape)
                    continue;
                // An ancestor's real shape is shared, so it is left alone and overridden in this
                // table. An own entry, or an ancestor's entry with shape 0, is filled in place. If
                // the ancestor has A and the other table B, this table gains B; if the ancestor
                // has 0, the ancestor itself becomes B.
                if (holder != &table && found->shape != 0)
                    AddOwnEntry(table, pin, e.shapeSet, e.shape);
                else
                    found->shape = e.shape;
                changed = true;
                continue;
            }
            // Goes to the direct parent, not to the root of the chain as in SetPinShape. A pin the
            // target does not have is dropped.
            CPasteShapeTable& target = table.parent ? *table.parent : table;
            if (pin >= target.GetPinCount())
                continue;
            AddOwnEntry(target, pin, e.shapeSet, e.shape);
            changed = true;
        }
    }
    return changed;
}

bool PromoteSingleDeviceShapes(CFootPrint& footprint)
{
    CDevice* only = nullptr;
    for (const auto& d : footprint.devices) {
        if (d->deleted)
            continue;
        // A second live device means the assignments may differ between devices, so nothing is
        // moved.
        if (only)
            return false;
        only = d.get();
    }
    if (!only || !only->pasteShapes.HasLists())
        return false;
    bool changed = false;
    for (int pin = 0; pin < only->pasteShapes.GetPinCount(); ++pin)
        if (const std::vector<_SHAPE_INFO>* l = only->pasteShapes.GetList(pin))
            for (const _SHAPE_INFO& e : std::vector<_SHAPE_INFO>(*l))
                changed = SetFootPrintPinShape(footprint, pin, e.shapeSet, e.shape) || changed;
    // Cleared only after all entries have been copied over; from then on the device's lookups fall
    // through to the footprint. This happens even when the footprint already had the same shapes
    // and the result is false.
    only->pasteShapes.Clear();
    return changed;
}
