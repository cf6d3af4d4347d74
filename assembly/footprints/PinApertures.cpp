/*
 * Turns board items and plain apertures into footprint pads, compares pads and pin sets, and
 * derives a footprint's symmetry and pad size range. A pin carries two D-codes: its own unturned
 * pad in `aperture`, and in `placedAperture` the same pad with the pin's transform applied. The
 * setters therefore assign `aperture` first, then call SetPlacedAperture, then clear the pin's
 * extents. Pads are looked up or added as hidden entries of the aperture list, and
 * PrepareExportDCodes later swaps these for ordinary D-codes. Shared list entries are cloned
 * before they are turned or mirrored, because other pins may refer to the same entry.
 */
#include "assembly/footprints/PinApertures.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintGeometry.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PadApertures.h"
#include "core/TLine.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

// Angles here are whole thousandths of a degree, so 90000 is a quarter turn.
constexpr int kPapFullTurn = 360000;

// Brings an angle into 0..359999. The remainder keeps the sign of its operand in C++, so -90000
// stays -90000 and the added turn makes it 270000, while 450000 becomes 90000. The wide parameter
// lets callers add or subtract two int angles without overflow.
int PapIntoTurn(long long angle)
{
    long long a = angle % kPapFullTurn;
    if (a < 0)
        a += kPapFullTurn;
    return static_cast<int>(a);
}

// The outline is symmetric about its own axes: no corner treatment on some corners only.
bool PapAxisSymmetric(const CAperture& ap)
{
    int kind = 0;
    uint32_t mask = 0;
    int size = 0;
    // An aperture that reports no corner data counts as symmetric, as do plain corners, a zero
    // corner size and an empty mask.
    if (!ap.GetCorners(kind, mask, size))
        return true;
    if (kind == AP_CORNER_PLAIN || size == 0 || mask == 0)
        return true;
    // The low four bits of the mask stand for the corners. With all four set the treatment is
    // even, but a mask such as 0101 would land on other corners after a mirror.
    return (mask & 15u) == 15u;
}

// The bound is inclusive, and the wide parameters keep the difference of two int coordinates from
// overflowing.
bool PapWithin(long long a, long long b, int tolerance) { return std::llabs(a - b) <= tolerance; }

// Projects the point onto the segment and measures to the nearest place on it. For a (0, 0) and b
// (10, 0), the point (4, 3) gives t 0.4 and distance 3, while (13, 4) gives t 1.3, held to 1, and
// distance 5 from the end b.
double PapPointSegmentDistance(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b)
{
    const double vx = static_cast<double>(b.x) - a.x, vy = static_cast<double>(b.y) - a.y;
    const double wx = static_cast<double>(p.x) - a.x, wy = static_cast<double>(p.y) - a.y;
    const double len2 = vx * vx + vy * vy;
    // A segment of no length would divide by zero, so t stays 0 and the result is the distance to
    // a.
    double t = len2 > 0.0 ? (wx * vx + wy * vy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = wx - t * vx, dy = wy - t * vy;
    return std::sqrt(dx * dx + dy * dy);
}

long long PapSquared(const TPt<int>& a, const TPt<int>& b)
{
    const long long dx = static_cast<long long>(a.x) - b.x, dy = static_cast<long long>(a.y) - b.y;
    return dx * dx + dy * dy;
}

// The three points lie on one line: the two farthest apart span it, the third is within the
// tolerance of it.
bool PapCollinear(const TPt<int>& p, const TPt<int>& q, const TPt<int>& r, int tolerance, TPt<int>& s, TPt<int>& e)
{
    // Comparing squares is enough to find the longest side and needs no root. For p (0, 0), q
    // (100, 0) and r (50, 1) the side pq is longest, so r is the point tested and lies 1 away from
    // the line.
    const long long pq = PapSquared(p, q), pr = PapSquared(p, r), qr = PapSquared(q, r);
    const TPt<int>* a = &p;
    const TPt<int>* b = &q;
    const TPt<int>* c = &r;
    if (pr >= pq && pr >= qr) {
        b = &r;
        c = &q;
    } else if (qr >= pq && qr >= pr) {
        a = &q;
        b = &r;
        c = &p;
    }
    // The distance is rounded before the test: with a tolerance of 1, a distance of 1.4 passes and
    // 1.5 fails. The two end points are written only on success.
    if (std::lround(PapPointSegmentDistance(*c, *a, *b)) > tolerance)
        return false;
    s = *a;
    e = *b;
    return true;
}

// The two pin sets agree: every pin of the first has its own pin of the second within the
// tolerance in place, with a pad equal to it at no turn.
bool PapSamePinSet(const std::vector<CPin>& first, const std::vector<CPin>& second, int tolerance,
                   const CApertureList& list)
{
    if (first.size() != second.size())
        return false;
    // Marks the pins of the second set already spoken for, so two pins stacked on one place in the
    // first set need two pins there in the second.
    std::vector<char> used(second.size(), 0);
    for (const CPin& pin : first) {
        const TPt<int> at = pin.GetLocation(true);
        bool found = false;
        for (size_t j = 0; j < second.size() && !found; ++j) {
            if (used[j])
                continue;
            const TPt<int> q = second[j].GetLocation(true);
            // The tolerance applies to x and y separately, so the accepted region is a square
            // around the pin and not a circle.
            if (!PapWithin(at.x, q.x, tolerance) || !PapWithin(at.y, q.y, tolerance))
                continue;
            bool same = false;
            // A pin without a pad agrees only with another pin without one. Equal placed D-codes
            // are the same list entry, which spares the full comparison of the pads.
            if (pin.aperture == -1 || second[j].aperture == -1)
                same = pin.aperture == second[j].aperture;
            else if (pin.placedAperture == second[j].placedAperture)
                same = true;
            else
                same = pin.MatchesPinAperture(list, second[j], tolerance, nullptr, true);
            if (same) {
                used[j] = 1;
                found = true;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

}  // namespace

bool ApertureRotationTo(const CAperture& from, const CAperture& to, int tolerance, int& rotation)
{
    // Set before the first test, so a caller that gets false reads a turn of 0.
    rotation = 0;
    const int shape = from.GetShapeType();
    if (shape != to.GetShapeType())
        return false;
    const int difference = PapIntoTurn(static_cast<long long>(to.GetRotation()) - from.GetRotation());
    if (shape == ApShapeCustom) {
        const auto* a = dynamic_cast<const CApCustom*>(&from);
        const auto* b = dynamic_cast<const CApCustom*>(&to);
        if (!a || !b)
            return false;
        // Two custom apertures that share a definition need no outline comparison. With different
        // definitions, clones are set to rotation 0 and compared, which leaves both arguments
        // untouched and keeps their own turns out of the test.
        if (a->GetDefinitionIndex() != b->GetDefinitionIndex()) {
            // Both outlines unturned must be the same within the tolerance.
            std::unique_ptr<CAperture> ua(from.Clone()), ub(to.Clone());
            ua->SetRotation(0);
            ub->SetRotation(0);
            CZandroPolyList* pa = ua->GetOutline();
            CZandroPolyList* pb = ub->GetOutline();
            if (!pa || !pb)
                return false;
            if (!pa->Equal(*pb, tolerance))
                return false;
        }
        rotation = difference;
        return true;
    }
    // Corner treatment is compared for the standard shapes only, since the custom branch has
    // already returned.
    if (!CornersMatch(from, to))
        return false;
    // Width agrees with width and height with height. This is tried before the swapped case below,
    // so a square matches without an extra quarter turn.
    const bool straight =
        PapWithin(from.GetWidth(), to.GetWidth(), tolerance) && PapWithin(from.GetHeight(), to.GetHeight(), tolerance);
    switch (shape) {
    case ApShapeRectangle:
    case ApShapeOblong:
    case ApShapeOctagon:
    case ApShapeDiamond:
    case ApShapeEllipse:
        if (straight) {
            rotation = difference;
            return true;
        }
        // The second aperture may be the first one lying on its side, with width and height
        // exchanged. A 100 by 50 pad against a 50 by 100 pad, both at rotation 0, has a difference
        // of 0 and gets 90000. If the second is at 270000 the sum is a full turn, which comes out
        // as 0.
        if (PapWithin(from.GetWidth(), to.GetHeight(), tolerance) &&
            PapWithin(from.GetHeight(), to.GetWidth(), tolerance)) {
            rotation = PapIntoTurn(static_cast<long long>(difference) + 90000);
            return true;
        }
        return false;
    case ApShapeDonut: {
        const auto* a = dynamic_cast<const CApDonut*>(&from);
        const auto* b = dynamic_cast<const CApDonut*>(&to);
        // A donut has no swapped case: its outer size has to agree as it stands, and then both
        // ring shapes and the inner size too.
        if (!straight || !a || !b)
            return false;
        if (a->GetOuterShape() != b->GetOuterShape() || a->GetInnerShape() != b->GetInnerShape())
            return false;
        if (!PapWithin(a->GetInnerSize(), b->GetInnerSize(), tolerance))
            return false;
        rotation = difference;
        return true;
    }
    default:
        if (!straight)
            return false;
        rotation = difference;
        return true;
    }
}

int FindCollinearTriple(const TPt<int> points[4], int tolerance, TPt<int>& segmentStart, TPt<int>& segmentEnd)
{
    // The triples are tried in this order, and the answer beside each is the index of the point it
    // leaves out. Four points on one line therefore give 3, because the first triple already fits.
    // Without a fit the segment ends stay as the caller passed them.
    static constexpr int triples[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    static constexpr int answers[4] = {3, 2, 1, 0};
    for (int t = 0; t < 4; ++t)
        if (PapCollinear(points[triples[t][0]], points[triples[t][1]], points[triples[t][2]], tolerance, segmentStart,
                         segmentEnd))
            return answers[t];
    return -1;
}

// ---------------------------------------------------------------------------------------
// pin set-up

void CPin::SetPlacedAperture(CApertureList& list)
{
    // Works from `aperture` and `transform`, so both must be set before the call. A D-code the
    // list does not hold is passed on unchanged, which keeps -1 as the mark of a pin without a
    // pad.
    CAperture* ap = aperture == -1 ? nullptr : list.GetAt(aperture);
    if (!ap) {
        placedAperture = aperture;
        return;
    }
    const int turn = transform.GetAngle();
    // An unturned, unmirrored pin shares one D-code for both fields. GetSymmetryAngle and similar
    // comparisons can then match such pins by number alone.
    if (turn == 0 && !transform.IsMirrored()) {
        placedAperture = aperture;
        return;
    }
    // The entry in the list may serve other pins, so the turn goes into a private copy. A pad at
    // 270000 on a pin turned by 180000 gives 450000, stored as 90000.
    std::unique_ptr<CAperture> copy(ap->Clone());
    copy->SetRotation(PapIntoTurn(static_cast<long long>(copy->GetRotation()) + turn));
    if (transform.IsMirrored())
        copy->ToggleMirror();
    copy->FreeGraphic();
    copy->ResetMaxSpan();
    const int d = list.FindOrAddHidden(*copy, true, false);
    // If the list yields no D-code, the pin falls back to its unturned pad.
    placedAperture = d >= 0 ? d : aperture;
}

namespace {

// The first drill hit of the layer whose centre lies within 2540 (1 mil) of the point, slack for
// pads and drills written on different grids; its width, or 0 without one.
int PinDrillSizeAt(CLayer& drills, const TPt<int>& at)
{
    // Compared as a square below, so the limit is a circle around the point and needs no root.
    constexpr long long kNear = 2540;
    // Slots rather than the layer's browser: a caller may be browsing that layer.
    for (int64_t i = 0; i < drills.GetSlotCount(); ++i) {
        const CItemSlot* slot = drills.GetSlot(i);
        // Slots without a live item are passed over before the item's type is read.
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_DRILL)
            continue;
        const CDbItem* item = slot->item;
        const TPt<int> p = item->GetLocation();
        const long long dx = static_cast<long long>(p.x) - at.x, dy = static_cast<long long>(p.y) - at.y;
        // The first hit in slot order wins, not the nearest one.
        if (dx * dx + dy * dy <= kNear * kNear)
            return item->GetWidth();
    }
    return 0;
}

// The drill layer first; without a hit there, the own layer of every drill layer set that lists
// the pad's layer, in the table's order.
int PinDrillSize(CLayer& drills, const CDbItem& pad, const TPt<int>& at)
{
    // A size of 0 means no hit, so a drill of width 0 lets the search go on as well.
    if (const int size = PinDrillSizeAt(drills, at))
        return size;
    // The second search needs the layer of the pad and the table that owns the drill layer. If
    // either is absent the pad counts as undrilled.
    const CLayer* padLayer = pad.GetLayer();
    CLayerTable* table = drills.GetOwner();
    const CLayerSetList* sets = table ? table->GetLayerSets() : nullptr;
    if (!padLayer || !sets)
        return 0;
    for (int i = 0; i < sets->GetCount(); ++i) {
        const CLayerSet* set = sets->GetAt(i);
        if (!set || set->kind != LSK_DRILL)
            continue;
        const auto* drillSet = static_cast<const CDrillLayerSet*>(set);
        const std::vector<int>& members = drillSet->Members();
        if (std::find(members.begin(), members.end(), padLayer->GetNumber()) == members.end())
            continue;
        // The layer number is checked before it is used for a lookup, and a layer equal to the one
        // already searched is skipped.
        CLayer* own = table->IsValidLayer(drillSet->drillLayer, false) ? table->GetLayer(drillSet->drillLayer) : nullptr;
        if (own && own != &drills)
            if (const int size = PinDrillSizeAt(*own, at))
                return size;
    }
    return 0;
}

}  // namespace

// The pin's transform is left as it is, so a turn set earlier still goes into the placed pad.
void CPin::FromFlash(const CDbItem& flash, CLayer* drillLayer, bool bothOuterLayers, CApertureList& list)
{
    CPin& pin = *this;
    pin.item = const_cast<CDbItem*>(&flash);
    pin.location = flash.GetLocation();
    // Remains 0 for an undrilled pin. The estimate made without a drill layer is half of the pad's
    // shorter side: a pad of 1500 by 1000 gives 500.
    pin.drillSize = 0;
    const int dcode = flash.GetDCodeValue();
    // A D-code number has meaning only within its own list, so the flash's list is asked first and
    // the target list is the fallback.
    const CAperture* ap = flash.GetApertureList() ? flash.GetApertureList()->GetAt(dcode) : nullptr;
    if (!ap)
        ap = list.GetAt(dcode);
    // Translates the pad into the target list's numbering. From here on the flash's own D-code is
    // no longer used for the pin.
    pin.aperture = ap ? list.FindOrAddHidden(*ap, true, false) : -1;
    // With a drill layer its hits say which pins are drilled; without one a round-holed kind of
    // pad on a board with both outer layers is taken as drilled.
    if (drillLayer)
        pin.drillSize = PinDrillSize(*drillLayer, flash, pin.location);
    else if (ap && bothOuterLayers && ap->GetType() == ApTypeThruHole)
        pin.drillSize = std::min(ap->GetWidth(), ap->GetHeight()) / 2;
    pin.SetPlacedAperture(list);
    pin.ClearExtents();
}

void CPin::FromAperture(const CAperture& aperture, CApertureList& list)
{
    CPin& pin = *this;
    std::unique_ptr<CAperture> copy(aperture.Clone());
    // Only the bare shape is kept. Any turn of the pin has to come from its transform, which
    // SetPlacedAperture applies next.
    copy->SetRotation(0);
    copy->FreeGraphic();
    copy->ResetMaxSpan();
    pin.aperture = list.FindOrAddHidden(*copy, true, false);
    pin.SetPlacedAperture(list);
    pin.ClearExtents();
}

void PinFromItemAt(CPin& pin, const CDbItem& item, int dcode, CApertureList& list)
{
    pin.item = const_cast<CDbItem*>(&item);
    CAperture* ap = dcode < 0 ? nullptr : list.GetAt(dcode);
    // An item without a usable pad still gives a defined pin: it sits at (0, 0), has aperture -1
    // and keeps its link to the item.
    if (!ap) {
        pin.location = TPt<int>(0, 0);
        pin.aperture = -1;
        pin.SetPlacedAperture(list);
        pin.ClearExtents();
        return;
    }
    pin.aperture = dcode;
    pin.location = item.GetLocation();
    if (item.IsLineLike()) {
        const TLine<int> seg = item.GetSegment();
        // The midpoint is summed in 64 bits, since two large int coordinates could overflow before
        // the division. Ends at 1000 and 3000 give 2000.
        pin.location = TPt<int>(static_cast<int>((static_cast<long long>(seg.p1.x) + seg.p2.x) / 2),
                                static_cast<int>((static_cast<long long>(seg.p1.y) + seg.p2.y) / 2));
        // A standard aperture drawn along a line becomes one pad over the line; a custom one keeps
        // its shape at the middle of the line.
        if (!ap->IsCustom()) {
            // The absolute spans make the result independent of the direction of drawing: a line
            // from (0, 0) to (300, 400) and its reverse both ask for a copy sized by 300 and 400.
            const int dx = std::abs(seg.p2.x - seg.p1.x);
            const int dy = std::abs(seg.p2.y - seg.p1.y);
            // A draw of no length is treated like a flash and keeps its aperture.
            if (dx != 0 || dy != 0) {
                std::unique_ptr<CAperture> grown(ap->SizedCopy(dx, dy));
                if (grown) {
                    const int d = list.FindOrAddHidden(*grown, true, false);
                    // When the list returns no D-code for the sized pad, the drawn aperture set
                    // above stays in force.
                    if (d >= 0)
                        pin.aperture = d;
                }
            }
        }
    }
    pin.SetPlacedAperture(list);
    pin.ClearExtents();
}

void CPin::FromItem(const CDbItem& item, CApertureList& list)
{
    // The item's pad taken into this list from the design it came from.
    const int dcode = item.GetDCodeValue();
    const CApertureList* source = item.GetApertureList();
    const CAperture* ap = source ? source->GetAt(dcode) : list.GetAt(dcode);
    // An item that already uses this list keeps its D-code without a search. Otherwise the pad is
    // found or added here, and -1 sends PinFromItemAt into its branch for a missing pad.
    const int mapped = ap ? (source == &list ? dcode : list.FindOrAddHidden(*ap, true, false)) : -1;
    PinFromItemAt(*this, item, mapped, list);
}

void CPin::TakeFlashAperture(const CAperture& flashAperture, int partRotation, const TPt<int>& origin, bool force,
                             bool mirrored, CApertureList& list)
{
    if (origin.x != 0 || origin.y != 0) {
        // The offset is turned back by the part's rotation, so the pin stores it in the
        // footprint's unturned frame. An offset of (0, 0) leaves the transform's origin alone.
        TPt<int> at = origin;
        if (partRotation != 0)
            at.Rotate(-partRotation);
        transform.SetOrigin(at);
    }
    // The origin above is applied even to a pin that keeps its pad; only the aperture part of the
    // work is skipped unless a take is forced.
    const bool defined = aperture != -1 && list.GetAt(aperture) != nullptr;
    if (defined && !force)
        return;
    std::unique_ptr<CAperture> copy(flashAperture.Clone());
    // A forced take replaces the pad whole: the flash's aperture is read as for a pin without one.
    if ((!defined || force) && mirrored) {
        if (IsMirrorSensitive(*copy))
            copy->SetRotation(MirrorAngle(copy->GetRotation()));
        copy->ToggleMirror();
    }
    if (copy->IsMirrored()) {
        const int shape = copy->GetShapeType();
        const bool rectangular = shape == ApShapeRectangle || shape == ApShapeThermal || shape == ApShapeDonut;
        // For rectangles, thermals and donuts a mirror can be written as a turn only if the
        // corners are treated evenly. Butterfly, bullet and custom shapes go through the list, and
        // the remaining shapes are taken as symmetric.
        const bool keepsShape = rectangular ? PapAxisSymmetric(*copy)
                                            : shape != ApShapeButterFly && shape != ApShapeBullet && !copy->IsCustom();
        if (keepsShape) {
            // On a symmetric shape the flag is dropped and the mirrored angle carries the same
            // look, so that it can match an unmirrored entry in the list.
            copy->SetMirror(false);
            copy->SetRotation(MirrorAngle(copy->GetRotation()));
        } else {
            // The list folds the mirror into an equivalent definition at a D-code of its own,
            // which goes again once the copy is taken.
            const int scratch = list.AddHidden(*copy, false);
            // If no scratch entry could be added, the copy goes on with its mirror flag still set.
            if (scratch >= 0) {
                list.NormalizeDCode(scratch);
                // The folded entry belongs to the list, so it has to be cloned before DeleteHidden
                // removes it.
                if (CAperture* folded = list.GetAt(scratch))
                    copy.reset(folded->Clone());
                list.DeleteHidden(scratch);
            }
        }
    }
    int rotation = copy->GetRotation();
    if (mirrored && !copy->IsCustom())
        rotation = MirrorAngle(rotation);
    // Takes out the turns of the part and of the pin, leaving the pad's own angle;
    // SetPlacedAperture adds the pin's turn again. An unmirrored flash at 90000 on a part turned
    // by 90000, with an unturned pin, leaves 0.
    rotation = NormalizeAngle(rotation - partRotation - transform.GetAngle());
    copy->SetRotation(rotation);
    copy->FreeGraphic();
    copy->ResetMaxSpan();
    const int d = list.FindOrAddHidden(*copy, true, false);
    aperture = d;
    SetPlacedAperture(list);
    ClearExtents();
}

// ---------------------------------------------------------------------------------------
// footprint operations

int CFootPrint::GetSymmetryAngle()
{
    // The result is cached, with -1 meaning not yet known. PermutePins puts it back to -1 when the
    // pins are reordered.
    if (symmetryAngle != -1)
        return symmetryAngle;
    std::vector<CPin> base = pins;
    // Works on copies shifted so that the centroid is at (0, 0); the footprint's own pins do not
    // move.
    for (CPin& pin : base) {
        pin.location -= centroid;
        pin.ClearExtents();
    }
    std::vector<CPin> turned = base;
    for (CPin& pin : turned)
        pin.Rotate(*this, 180000);
    const CApertureList& list = GetApertures();
    int angle = 0;
    // A set that repeats after a quarter turn repeats after a half turn too, so the finer test is
    // made only once the coarse one holds.
    if (PapSamePinSet(base, turned, tolerance, list)) {
        angle = 180000;
        // The copies already stand at 180000, so this brings them to 270000, which proves the same
        // symmetry as 90000. Pads at (-500, 0) and (500, 0) pass the half turn but then land on
        // the y axis, so the answer remains 180000.
        for (CPin& pin : turned)
            pin.Rotate(*this, 90000);
        if (PapSamePinSet(base, turned, tolerance, list))
            angle = 90000;
    }
    symmetryAngle = angle;
    return angle;
}

void CFootPrint::UpdateApertureRange()
{
    largestApertureSize = 0;
    smallestApertureSize = 0;
    if (pins.empty())
        return;
    CApertureList& list = GetApertures();
    // The first measurable pad seeds both values, so the initial zeros never enter the minimum.
    // With none, both sizes stay 0.
    bool any = false;
    int largest = 0, smallest = 0;
    for (const CPin& pin : pins) {
        CAperture* ap = pin.placedAperture == -1 ? nullptr : list.GetAt(pin.placedAperture);
        if (!ap)
            continue;
        const TRct<int> r = ap->GetOutlineExtents();
        if (r.IsEmpty())
            continue;
        // The smallest size comes from the pads' short sides and the largest from their long
        // sides. Pads of 300 by 100 and 200 by 150 give 100 and 300.
        const int lo = std::min(r.Width(), r.Height());
        const int hi = std::max(r.Width(), r.Height());
        largest = any ? std::max(largest, hi) : hi;
        smallest = any ? std::min(smallest, lo) : lo;
        any = true;
    }
    largestApertureSize = largest;
    smallestApertureSize = smallest;
}

void CFootPrint::PrepareExportDCodes()
{
    CApertureList& list = GetApertures();
    for (CPin& pin : pins) {
        // A pin without a pad is exported as a round one of 25400, which is 10 mil.
        int d = pin.aperture != -1 && list.GetAt(pin.aperture) ? pin.aperture : list.FindOrAddRound(25400, true);
        // A hidden D-code is exchanged for an ordinary one with the same definition before it is
        // recorded.
        if (d >= kFirstHiddenDCode) {
            CAperture* hidden = list.GetAt(d);
            d = hidden ? list.FindOrAddAperture(*hidden, true) : -1;
        }
        if (d < 0 || !list.GetAt(d))
            return;
        // Counted once for each pin, so two pins sharing a D-code add two uses.
        list.AddUse(d);
        pin.exportDCode = d;
    }
}
