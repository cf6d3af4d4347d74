/*
 * Checks resistor flashes on passive layers against the two bars linked to each: alignment,
 * overlap, extension, bar width, size, and spacing to copper and drills. RegisterPassiveCheckRuns
 * ties check types 111 to 118 to RunPassiveCheck, which walks a layer's slots and passes each
 * linked flash to CheckPassiveItem. That calls Check, which finds the bars, picks the measure by
 * check type and returns a new error or null; the error is then appended to the pass. The measures
 * work by arithmetic where the flashes are rectangular and by polygons otherwise, and several
 * differ between additive layers and the rest.
 */
#include "analysis/passives/PassiveChecks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/passives/PassiveGeometry.h"
#include "apertures/Aperture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Messages.h"
#include "core/Port.h"
#include "fab/ItemGap.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PassiveLinks.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

using PolyListPtr = std::unique_ptr<CZandroPolyList>;

// Stands in until a netlist is installed and reports success, so the copper check goes ahead.
class CNoPassiveNetlist final : public IPassiveNetlist {
public:
    bool EnsureNetlist(CLayerTable&) override { return true; }
};

// Constant initialisation makes the port usable even from the start-up code of other source files.
constinit TPort<IPassiveNetlist, CNoPassiveNetlist> netlistPort;

// Why a resistor flash failed: the measured value, and whether the measure could be taken.
struct Finding {
    // Zero with measurable false means that no value could be taken, which is not the same as a
    // measured zero.
    int measured = 0;
    bool measurable = true;
};

// Adding in double avoids overflow of the sum. Halves round away from zero: 3 and 4 give 4, -3 and
// -4 give -4.
TPt<int> MidPointRounded(const TPt<int>& a, const TPt<int>& b)
{
    return TPt<int>(static_cast<int>(std::lround((static_cast<double>(a.x) + b.x) / 2.0)),
                    static_cast<int>(std::lround((static_cast<double>(a.y) + b.y) / 2.0)));
}

CZandroPt Z(const TPt<int>& p) { return CZandroPt(p.x, p.y); }
TPt<int> P(const CZandroPt& p) { return TPt<int>(p.x, p.y); }

// The item's area as polygons (never null).
PolyListPtr Outline(const CDbItem* item) { return MakeItemPolyList(item, false); }

// The resistor flash's box: its outline's, else its extents.
TRct<int> ResistorBox(const CDbItem* flash)
{
    PolyListPtr outline = flash ? Outline(flash) : nullptr;
    if (outline && !outline->IsEmpty()) {
        // The box is recomputed before it is read, so the result does not rest on a box stored
        // earlier.
        outline->RecomputeBBox();
        const CZandroRect& b = outline->BBox();
        return TRct<int>(b.MinX(), b.MinY(), b.MaxX(), b.MaxY());
    }
    return flash ? flash->GetExtents() : TRct<int>::Empty();
}

TRct<int> Grown(TRct<int> r, int d)
{
    r.Inflate(d);
    return r;
}

// True only when both bars are linked. bar2 is not looked up without bar1, and callers must not
// use either after a false return.
bool Bars(CDbItem* resistor, CDbItem*& bar1, CDbItem*& bar2)
{
    bar1 = PassiveBar1(resistor);
    bar2 = bar1 ? PassiveBar2(resistor) : nullptr;
    return bar1 && bar2;
}

// ---- alignment, size, width

std::optional<Finding> MeasureAlignment(CDbItem* resistor, CDbItem* bar1, CDbItem* bar2, int tolerance)
{
    // The resistor should sit midway between the bars; the error is its distance from that point.
    // A distance equal to the tolerance passes.
    const TPt<int> mid = MidPointRounded(bar1->GetLocation(), bar2->GetLocation());
    const int misalignment = TruncDistance(resistor->GetLocation(), mid);
    if (misalignment > tolerance)
        return Finding{misalignment};
    return std::nullopt;
}

void MeasureSize(CDbItem* resistor, CDbItem* bar1, CDbItem* bar2, int& width, int& height)
{
    // On an additive layer the width is the gap between the bars, elsewhere the resistor's own
    // size along the axis. The height is taken the same way on both.
    width = OnPassiveAddLayer(resistor) ? GetFlashGap(bar1, bar2) : GetResistorSizeAlong(resistor, bar1, bar2);
    height = GetResistorSizeAcross(resistor, bar1, bar2);
}

std::optional<Finding> MeasureBarWidth(CDbItem* bar1, CDbItem* bar2, int required)
{
    // Bars that are not rectangular flashes are not judged, so the check passes.
    if (!IsRectangularFlash(bar1) || !IsRectangularFlash(bar2))
        return std::nullopt;
    // Each bar is measured against the other, and the narrower one decides.
    const int first = GetSizeAlong(bar1, bar2), second = GetSizeAlong(bar2, bar1);
    const int measured = second < first ? second : first;
    if (measured < required)
        return Finding{measured};
    return std::nullopt;
}

// ---- extension

// The first of the values below the required extension.
std::optional<Finding> FirstBelow(std::initializer_list<int> values, int required)
{
    // Reports the first value that fails, not the smallest: 10, 4, 2 against 5 gives 4.
    for (int v : values)
        if (v < required)
            return Finding{v};
    return std::nullopt;
}

std::optional<Finding> ExtensionRectangular(CDbItem* resistor, CDbItem* bar1, CDbItem* bar2, int required)
{
    const TPt<int> at = resistor->GetLocation();
    TPt<int> u1(bar1->GetLocation().x - at.x, bar1->GetLocation().y - at.y);
    TPt<int> u2(bar2->GetLocation().x - at.x, bar2->GetLocation().y - at.y);
    // Both bar positions are taken relative to the resistor and turned so that bar 1 lies along
    // the x axis. What is left in y is the sideways offset of each bar.
    const int angle = PassiveDirection(u1.x, u1.y);
    u1.Rotate(-angle);
    u2.Rotate(-angle);
    const int y1 = u1.y, y2 = u2.y;
    // r and b are half the widths of resistor and bar across the axis.
    const int r = GetResistorSizeAcross(resistor, bar1, bar2) / 2;
    const int b = GetSizeAcross(bar1, bar2) / 2;
    // On an additive layer the bar must stick out past the resistor, elsewhere the resistor past
    // the bar. With r 50, b 60 and a centred bar, the additive values are 0 + 60 - 50 = 10 and |0
    // - 60| - 50 = 10, one for each side. With the bar 4 off centre they become 14 and 6, and a
    // requirement of 8 fails on the 6.
    if (OnPassiveAddLayer(resistor))
        return FirstBelow({y1 + b - r, std::abs(y1 - b) - r, y2 + b - r, std::abs(y2 - b) - r}, required);
    return FirstBelow({r - y1 - b, r - std::abs(y1 - b), r - y2 - b, r - std::abs(y2 - b)}, required);
}

// Cuts the inner edge of each bar with the resistor's outline. The stretches of edge from its ends
// to the crossing points are the extensions on the two sides.
std::optional<Finding> ExtensionAdditive(CDbItem* resistor, CDbItem* bar1, CDbItem* bar2, int required)
{
    PolyListPtr outline = Outline(resistor);
    const std::pair<CDbItem*, CDbItem*> order[2] = {{bar1, bar2}, {bar2, bar1}};
    for (int i = 0; i < 2; ++i) {
        TPt<int> a, b;
        CZandroPt p, q;
        const bool crossing = GetInnerEdge(order[i].first, order[i].second, a, b) && outline &&
                              outline->Intersection(Z(a), Z(b), p, q);
        if (!crossing) {
            // An edge of the first bar that does not cross the outline is passed over and the
            // second bar still tried; if the second does not cross either, nothing is reported for
            // it.
            if (i == 0)
                continue;
            return std::nullopt;
        }
        if (auto f = FirstBelow({Z(a).Dist(p), Z(b).Dist(q)}, required))
            return f;
    }
    return std::nullopt;
}

std::optional<Finding> ExtensionSubtractive(CDbItem* resistor, CDbItem* bar1, CDbItem* bar2, int required)
{
    TPt<int> i1a, i1b, i2a, i2b, o1a, o1b, o2a, o2b;
    // Without all four edges the shape below cannot be built, so the extension is reported as not
    // measurable.
    if (!GetInnerEdge(bar1, bar2, i1a, i1b) || !GetInnerEdge(bar2, bar1, i2a, i2b) ||
        !GetOuterEdge(bar1, bar2, o1a, o1b) || !GetOuterEdge(bar2, bar1, o2a, o2b))
        return Finding{0, false};
    const int c = GetResistorSizeAcross(resistor, bar1, bar2);
    const int d = GetResistorSizeAlong(resistor, bar1, bar2);
    // The e points lie on the inner edge lines, a full resistor width c beyond the edge ends; the
    // f points lie beyond the outer edges by the resistor's length d. Both distances are meant to
    // reach past the resistor.
    const TPt<int> e1 = BarLinePointBeyond(i1b, i1a, c), e2 = BarLinePointBeyond(i2a, i2b, c), e3 = BarLinePointBeyond(i2b, i2a, c),
                   e4 = BarLinePointBeyond(i1a, i1b, c);
    const TPt<int> f1 = BarLinePointBeyond(i1a, o1a, d), f2 = BarLinePointBeyond(i2b, o2b, d), f3 = BarLinePointBeyond(i2a, o2a, d),
                   f4 = BarLinePointBeyond(i1b, o1b, d);
    // The corners run in order round a cross: the strip of bar 1 carried outward, the space
    // between the inner edges widened to both sides, and the strip of bar 2. The order matters, as
    // it defines the polygon.
    const CZandroPt corners[12] = {Z(f1), Z(f4), Z(i1b), Z(e4), Z(e3), Z(i2a),
                                   Z(f3), Z(f2), Z(i2b), Z(e2), Z(e1), Z(i1a)};
    const CZandroPoly channel(corners, 12);
    PolyListPtr outline = Outline(resistor);
    // Taking the cross out of the resistor leaves the parts beside the bars, one at each corner.
    // With fewer than four pieces a corner has no part of its own, and the extension counts as not
    // measurable.
    std::unique_ptr<CZandroPolyList> rest(outline ? outline->Subtract(&channel, 3) : nullptr);
    if (!rest || rest->NumPolys() <= 3)
        return Finding{0, false};
    const std::pair<TPt<int>, TPt<int>> pairs[4] = {{i1a, e1}, {i2b, e2}, {i2a, e3}, {i1b, e4}};
    double smallest = 0;
    bool first = true;
    for (const auto& [edgeEnd, corner] : pairs) {
        // The remaining point nearest the far corner e marks how far the resistor reaches along
        // the inner edge line. Its distance from the bar's edge end is the extension there, and
        // the smallest of the four decides.
        const CZandroPt nearest = rest->ClosestPt(Z(corner));
        const double d2 = Z(edgeEnd).DDist(nearest);
        if (first || d2 < smallest)
            smallest = d2;
        first = false;
    }
    const int measured = static_cast<int>(std::lround(smallest));
    if (measured < required)
        return Finding{measured};
    return std::nullopt;
}

// A resistor without a flash aperture is passed over, while bars that are not rectangular give a
// finding marked as not measurable. Otherwise a rectangular resistor is settled by arithmetic, and
// the rest by polygons according to the layer type.
std::optional<Finding> MeasureExtension(CDbItem* resistor, CDbItem* bar1, CDbItem* bar2, int required)
{
    if (!PassiveFlashAperture(resistor))
        return std::nullopt;
    if (!IsRectangularFlash(bar1) || !IsRectangularFlash(bar2))
        return Finding{0, false};
    if (IsRectangularFlash(resistor))
        return ExtensionRectangular(resistor, bar1, bar2, required);
    if (OnPassiveAddLayer(resistor))
        return ExtensionAdditive(resistor, bar1, bar2, required);
    return ExtensionSubtractive(resistor, bar1, bar2, required);
}

// ---- overlap

enum class OverlapResult { Pass, Overlap, OverEtch };

// The flash's aperture length along the axis direction (thousandths of a degree); nothing when
// the aperture is not at a quarter turn to it.
std::optional<int> LengthAlong(const CDbItem* flash, int axisAngle)
{
    const CAperture* ap = PassiveFlashAperture(flash);
    if (!ap)
        return std::nullopt;
    // Both angles are in thousandths of a degree. An axis at 90000 with an unrotated aperture
    // differs by a quarter turn, so the height is the length along the axis.
    const int diff = std::abs(axisAngle - ap->GetRotation());
    if (diff == 0 || diff == 180000 || diff == 360000)
        return ap->GetWidth();
    if (diff == 90000 || diff == 270000)
        return ap->GetHeight();
    return std::nullopt;
}

OverlapResult OverlapByOutline(CDbItem* resistor, CDbItem* bar1, CDbItem* bar2, int required, int& measured)
{
    PolyListPtr outline = Outline(resistor);
    // A positive size shrinks the outline by the required overlap. A bar that still touches the
    // shrunk outline reaches at least that deep into the resistor. An outline that vanishes or
    // splits is reported as an overlap error at once.
    std::unique_ptr<CZandroPolyList> sized(outline ? outline->Size(required, 3) : nullptr);
    if (!sized || sized->NumPolys() != 1) {
        measured = required;
        return OverlapResult::Overlap;
    }
    PolyListPtr b1 = Outline(bar1), b2 = Outline(bar2);
    if (!b1 || !b2 || b1->NumPolys() != 1 || b2->NumPolys() != 1)
        return OverlapResult::Pass;
    double c = 0;
    for (CZandroPolyList* bar : {b1.get(), b2.get()}) {
        CZandroPt onSized, onBar;
        CZandroPoly* hit = nullptr;
        // Keeps the larger distance, so the bar with the poorer overlap decides.
        c = std::max(c, sized->DDist(*bar->GetFirstPoly(), onSized, onBar, &hit));
    }
    const int gap = static_cast<int>(std::lround(c));
    if (gap > 0) {
        // With 50 required and a gap of 10 left after shrinking, the bar reaches 40 into the
        // resistor.
        measured = required - gap;
        return OverlapResult::Overlap;
    }
    if (OnPassiveAddLayer(resistor))
        return OverlapResult::Pass;
    for (CZandroPolyList* bar : {b1.get(), b2.get()}) {
        // A bar should survive as one piece when the resistor's area is taken from it. None left
        // means the resistor covers the bar, and more than one that it cuts the bar apart.
        std::unique_ptr<CZandroPolyList> left(bar->Subtract(outline.get(), 6));
        if (!left || left->NumPolys() != 1)
            return OverlapResult::OverEtch;
    }
    return OverlapResult::Pass;
}

OverlapResult MeasureOverlap(CDbItem* resistor, CDbItem* bar1, CDbItem* bar2, int required, int& measured)
{
    // Arithmetic serves when all three flashes are rectangles at quarter turns to the bar axis; a
    // rectangle at another angle falls through to the outlines. measured is set only for the
    // Overlap result.
    if (IsRectangularFlash(resistor) && IsRectangularFlash(bar1) && IsRectangularFlash(bar2)) {
        const TPt<int> p1 = bar1->GetLocation(), p2 = bar2->GetLocation();
        const int axis = PassiveDirection(static_cast<double>(p2.x) - p1.x, static_cast<double>(p2.y) - p1.y);
        const auto rl = LengthAlong(resistor, axis), gl = LengthAlong(bar1, axis), ll = LengthAlong(bar2, axis);
        if (rl && gl && ll) {
            const int e = *rl / 2, g = *gl / 2, l = *ll / 2;
            const int i = TruncDistance(resistor->GetLocation(), p1), j = TruncDistance(resistor->GetLocation(), p2);
            // Half lengths less the centre distance: with e 50, g 20 and i 60 the overlap is 10. A
            // bar clear of the resistor gives a negative value, which is reported as it is.
            const int overlap = std::min(e + g - i, e + l - j);
            if (overlap < required) {
                measured = overlap;
                return OverlapResult::Overlap;
            }
            // The resistor runs past the outer end of a bar: with i 60 and g 20 that end lies at
            // 80, so a half length of 90 is an over-etch.
            if (!OnPassiveAddLayer(resistor) && (e > i + g || e > j + l))
                return OverlapResult::OverEtch;
            return OverlapResult::Pass;
        }
    }
    return OverlapByOutline(resistor, bar1, bar2, required, measured);
}

// ---- spacing

// The items of the layer inside or crossing the window, of the kinds (their sizes counted).
CDbSelectedList Collect(CLayer& layer, const std::vector<int>& kinds, const TRct<int>& window)
{
    CDbSelectedList found;
    // The kinds list must close with ITEM_LIST_END, as the callers' lists do.
    SelectItemsInWindow(layer, kinds, window, found, true, PolyListMode{});
    return found;
}

// True when other copper on the bars' layer lies closer than required. The outputs are written
// only once a distance has been taken, so they mean nothing after an early false.
bool MeasureToCopper(CDbItem* resistor, CDbItem* bar1, CDbItem* bar2, int required, bool added, int& measured,
                     TPt<int>& onResistor, TPt<int>& onCopper)
{
    CLayer* copper = bar1->GetLayer();
    if (!copper)
        return false;
    // Growing the box by the required spacing bounds the search; copper farther off could not fail
    // the check.
    const TRct<int> window = Grown(ResistorBox(resistor), required);
    CDbSelectedList items = Collect(
        *copper, {ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, ITEM_LIST_END}, window);
    const uint64_t net1 = bar1->GetNet(), net2 = bar2->GetNet();
    std::erase_if(items, [&](const CDbSelectedItem& s) {
        const CDbItem* item = s.GetItem();
        if (!item || item == bar1 || item == bar2)
            return true;
        // On an additive layer copper on the net of either bar may come close, so it is dropped.
        // This is why the caller asks for a netlist first.
        return added && (item->GetNet() == net1 || item->GetNet() == net2);
    });
    if (items.empty())
        return false;
    PolyListPtr others = SelectionToPolyList(items);
    if (!others || others->IsEmpty())
        return false;
    // Without the net test, copper joined to the bars is still in the list. The bars, grown by
    // 100, are cut out of it (a negative size grows), so that the joint itself is not measured as
    // a spacing.
    if (!added) {
        PolyListPtr bars = ItemListToPolyList({bar1, bar2}, false);
        std::unique_ptr<CZandroPolyList> grown(bars ? bars->Size(-100, 3) : nullptr);
        if (grown && !grown->IsEmpty()) {
            others.reset(others->Subtract(grown.get(), 3));
            if (!others || others->IsEmpty())
                return false;
        }
    }
    PolyListPtr outline = Outline(resistor);
    if (!outline || outline->IsEmpty())
        return false;
    CZandroPt a, b;
    const double d = outline->DDist(*others, a, b);
    measured = static_cast<int>(std::lround(d));
    onResistor = P(a);
    onCopper = P(b);
    return measured < required;
}

// The nearest drilled item of the pass's drill layer within the spacing of the flash; null when
// the drill layer is not an NC layer or nothing is near.
CDbItem* NearestDrill(CAnalysisPass& pass, CDbItem* resistor, int spacing, int& distance)
{
    CLayerTable* table = resistor->GetLayer() ? resistor->GetLayer()->GetOwner() : nullptr;
    // The drill layer comes from the pass but is looked up in the table that owns the resistor's
    // layer. A negative number yields no layer and so no drill.
    CLayer* drills = table && pass.drillLayer >= 0 ? table->GetLayer(pass.drillLayer) : nullptr;
    if (!drills || drills->Type != LT_NC)
        return nullptr;
    const CDbSelectedList items = Collect(*drills,
                                          {ITEM_DRILL, ITEM_SLOT, ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT, ITEM_MILL_PATH,
                                           ITEM_MILL_CIRCLE, ITEM_LIST_END},
                                          Grown(ResistorBox(resistor), spacing));
    CDbItem* nearest = nullptr;
    // Starts at the largest int so that the first item measured wins; on a tie the earlier item
    // stays.
    distance = INT_MAX;
    for (const CDbSelectedItem& s : items) {
        CItemGap gap;
        gap.first = resistor;
        gap.second = s.GetItem();
        const int d = gap.Measure();
        if (d < distance) {
            distance = d;
            nearest = s.GetItem();
        }
    }
    return nearest;
}

// Returns a new error that the caller must take over, or null when the item passes, lacks a bar or
// has an unknown check type.
CAnalysisError* Check(CEPCheck& check, CAnalysisPass& pass, CDbItem* resistor)
{
    CDbItem *bar1 = nullptr, *bar2 = nullptr;
    if (!Bars(resistor, bar1, bar2))
        return nullptr;
    const int value = check.value;
    switch (check.checkType) {
    case 111:
        if (auto f = MeasureAlignment(resistor, bar1, bar2, value))
            return new CEPAlignmentError(resistor, value, f->measured, 1);
        return nullptr;
    case 112: {
        int measured = 0;
        switch (MeasureOverlap(resistor, bar1, bar2, value, measured)) {
        case OverlapResult::Overlap: {
            // Tells the error whether all three flashes are rectangles, the first condition for
            // measuring by arithmetic.
            const bool rectangles =
                IsRectangularFlash(resistor) && IsRectangularFlash(bar1) && IsRectangularFlash(bar2);
            return new CEPTBarOverlapError(resistor, value, measured, rectangles ? 1 : 0);
        }
        case OverlapResult::OverEtch: {
            const CAperture* ap = PassiveFlashAperture(resistor);
            return new CEPTBarOverEtchError(resistor, value, ap && !ap->IsCustom() ? 1 : 0);
        }
        case OverlapResult::Pass:
            return nullptr;
        }
        return nullptr;
    }
    case 113:
        // An extension that could not be measured is still an error, with 0 as its value and the
        // flag cleared.
        if (auto f = MeasureExtension(resistor, bar1, bar2, value))
            return new CEPTBarExtensionError(resistor, value, f->measurable ? f->measured : 0, f->measurable ? 1 : 0);
        return nullptr;
    case 114:
        if (auto f = MeasureBarWidth(bar1, bar2, value))
            return new CEPTBarWidthError(resistor, value, f->measured, 1);
        return nullptr;
    // Both limits share one measurement: value bounds the width and check.height the height.
    // Either one out of range gives the error, and a size equal to the limit passes.
    case 115:
    case 116: {
        int width = 0, height = 0;
        MeasureSize(resistor, bar1, bar2, width, height);
        if (check.checkType == 115) {
            if (width < value || height < check.height)
                return new CEPMinSizeError(resistor, value, width, check.height, height);
        } else if (width > value || height > check.height) {
            return new CEPMaxSizeError(resistor, value, width, check.height, height);
        }
        return nullptr;
    }
    case 117: {
        int measured = 0;
        TPt<int> onResistor, onCopper;
        if (MeasureToCopper(resistor, bar1, bar2, value, OnPassiveAddLayer(resistor), measured, onResistor, onCopper))
            return new CEPToCopperError(resistor, value, measured, onResistor, onCopper);
        return nullptr;
    }
    case 118: {
        int distance = 0;
        CDbItem* drill = NearestDrill(pass, resistor, value, distance);
        // The window search can return items that lie farther off than the spacing, so the
        // measured distance decides. A distance equal to the spacing passes.
        if (!drill || distance >= value)
            return nullptr;
        auto* e = new CEPToDrillError();
        e->required = value;
        e->actual = distance;
        SetAnalysisItemRefFromItem(e->item, resistor);
        SetAnalysisItemRefFromItem(e->item2, drill);
        // The extents cover the resistor and the drill, so the error's area shows both.
        TRct<int> box = ResistorBox(resistor);
        box.Cover(drill->GetExtents());
        e->SetExtents(box);
        return e;
    }
    default:
        return nullptr;
    }
}

// The common gate for a slot: a live flash with passive links. A null slot is simply false.
bool LinkedFlash(const CItemSlot* slot)
{
    return slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH &&
           PassiveLinksExist(slot->item);
}

}  // namespace

IPassiveNetlist::~IPassiveNetlist() = default;

void SetPassiveNetlist(IPassiveNetlist* netlist) { netlistPort.Install(netlist); }

// False also for a null item or one without a layer, so such an item is treated as not additive.
bool OnPassiveAddLayer(const CDbItem* item)
{
    const CLayer* layer = item ? item->GetLayer() : nullptr;
    return layer && layer->Type == LT_PASSIVE_ADD;
}

TPt<int> BarLinePointBeyond(const TPt<int>& from, const TPt<int>& to, int d)
{
    TPt<int> out;
    // When the line cannot be extended, the end point itself is returned, so callers always get a
    // point.
    return ExtendLine(from, to, d, out) ? out : to;
}

bool IsRectangularFlash(const CDbItem* item)
{
    const CAperture* ap = PassiveFlashAperture(item);
    return ap && IsSquareOrRect(ap->GetShapeType());
}

bool CheckPassiveItem(CEPCheck& check, CAnalysisPass& pass, CDbItem* resistor)
{
    CAnalysisError* error = resistor ? Check(check, pass, resistor) : nullptr;
    if (!error)
        return false;
    // Hands the new error to the pass's list; true tells the caller that the error count has
    // grown.
    pass.Errors().Append(error);
    return true;
}

// Returns false only when building the netlist ends in an abort. A layer of another type, or a run
// stopped by the error limit, returns true.
bool RunPassiveCheck(CEPCheck& check, CAnalysisPass& pass, int layerNumber)
{
    CLayerTable* table = GetLayerTable();
    CLayer* layer = table ? table->GetLayer(layerNumber) : nullptr;
    if (!layer || !IsPassiveType(layer->Type))
        return true;
    CAnalysisSetup& setup = RunningDffSetup();
    const bool toCopper = check.checkType == 117;
    // A netlist that fails without an abort does not stop the check; the spacing is then measured
    // with the nets as they stand.
    if (toCopper && layer->Type == LT_PASSIVE_ADD && !netlistPort.Get().EnsureNetlist(*table) && IsAborted()) {
        ClearPrompt();
        return false;
    }
    // The slot count is read afresh on each turn rather than kept from the start.
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
        CItemSlot* slot = layer->GetSlot(i);
        if (!LinkedFlash(slot))
            continue;
        if (!toCopper)
            CheckAbort(true);
        // The slot is tested again because the abort check may have run since the first test; the
        // item is then used directly.
        const bool added = LinkedFlash(slot) && CheckPassiveItem(check, pass, slot->item);
        if (toCopper)
            CheckAbort(true);
        // The limit is looked at only after an error was added, which spares counting the errors
        // for each item that passes.
        if (added && setup.CountErrors() >= setup.maxErrors)
            break;
    }
    return true;
}

void RegisterPassiveCheckRuns()
{
    // One runner serves all eight types, since Check branches on checkType itself. A check object
    // of another class fails the cast and gives 0, the same answer as a stopped run.
    for (int type = 111; type <= 118; ++type)
        RegisterCheckRun(type, [](CAnalysisCheck& check, CAnalysisPass& pass, int layer) {
            auto* ep = dynamic_cast<CEPCheck*>(&check);
            return ep && RunPassiveCheck(*ep, pass, layer) ? 1 : 0;
        });
}
