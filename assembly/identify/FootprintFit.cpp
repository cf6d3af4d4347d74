/*
 * Matches the pins of a footprint to the pad flashes of a layer, by distance and by aperture.
 * There are two ways in: FitAtLocation starts from a known place and turns the pin targets step by
 * step, while GetInstanceRotation and FitsFlashes share InstanceRotation, which derives the angle
 * from pairs of flashes. For bottom-side flashes InstanceRotation may mirror the footprint itself
 * for the time of the search, so the footprint must not be read elsewhere meanwhile; FitAtLocation
 * mirrors its own copies of the targets instead. Angles are thousandths of a degree, and distances
 * are truncated to whole units before they meet a tolerance.
 */
#include "assembly/identify/FootprintFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintGeometry.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/FlashIndex.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

TPt<int> Turned(TPt<int> p, int angle)
{
    if (angle != 0)
        p.Rotate(angle);
    return p;
}

// Takes a long long so that sums and differences of angles are formed without int overflow; -90000
// becomes 270000 and 360000 becomes 0.
int Wrap(long long angle)
{
    angle %= 360000;
    if (angle < 0)
        angle += 360000;
    return static_cast<int>(angle);
}

// A negative part id marks a flash that belongs to no part.
bool FlashIsFree(const CDbFlash& flash) { return flash.GetPartId() < 0; }

// Bottom-side data seen unmirrored: the footprint is mirrored for the search and back after, on
// every way out.
class CMirrorForSide {
public:
    CMirrorForSide(CFootPrint& fp, bool on) : m_fp(fp), m_on(on)
    {
        if (m_on)
            m_fp.MirrorPins(true);
    }
    ~CMirrorForSide()
    {
        if (m_on)
            m_fp.MirrorPins(false);
    }
    // A copy would undo the mirroring a second time when destroyed, so copying is ruled out.
    CMirrorForSide(const CMirrorForSide&) = delete;
    CMirrorForSide& operator=(const CMirrorForSide&) = delete;

private:
    CFootPrint& m_fp;
    bool m_on;
};

// Pin i's flash among the list, nearest to the target within the tolerance, its pad matching at
// the angle; a flash exactly on the target wins at once.
int NearestMatching(const CFootPrint& fp, int pin, const std::vector<CDbFlash*>& list, const std::vector<bool>& used,
                    const TPt<int>& target, int angle, int tolerance)
{
    // Starting one above the tolerance lets the strict comparison below admit a flash exactly at
    // the tolerance: with 2540, a distance of 2540 passes and 2541 does not.
    long long best = static_cast<long long>(tolerance) + 1;
    int chosen = -1;
    const CApertureList& pinList = fp.GetApertures();
    for (size_t k = 0; k < list.size(); ++k) {
        if (used[k])
            continue;
        const long long d = TruncatedDistance(list[k]->GetLocation(), target);
        // The distance is tested first, so the aperture is looked up only for flashes nearer than
        // the best match so far. At equal distance the earlier flash in the list stays.
        if (d >= best)
            continue;
        const CAperture* ap = FlashAperture(*list[k]);
        if (!ap || !fp.pins[static_cast<size_t>(pin)].CanMatchFlashAperture(pinList, *ap, angle, tolerance))
            continue;
        best = d;
        chosen = static_cast<int>(k);
        if (d == 0)
            break;
    }
    return chosen;
}

// The pair (f0 on pin 0, f1 on pin j) places every pin on a flash of the list: the rotation and
// the flashes in pin order come back.
bool PlaceFromPair(const CFootPrint& fp, const std::vector<CDbFlash*>& list, size_t i0, size_t i1, int j,
                   long long pinDistance, int pinAngle, int tolerance, int& rotation, std::vector<CDbFlash*>& order)
{
    const TPt<int> a = list[i0]->GetLocation(), b = list[i1]->GetLocation();
    if (std::llabs(TruncatedDistance(a, b) - pinDistance) > tolerance)
        return false;
    // The rotation is what takes the direction from pin 0 to pin j into the direction from f0 to
    // f1: flashes at 120000 against pins at 30000 give 90000. The pad matches below depend on this
    // angle, so it has to come first.
    const int rot = NormalizeAngle(DirectionAngle(a, b) - pinAngle);
    const CApertureList& pinList = fp.GetApertures();
    const CAperture* a0 = FlashAperture(*list[i0]);
    const CAperture* a1 = FlashAperture(*list[i1]);
    if (!a0 || !a1 || !fp.pins[0].CanMatchFlashAperture(pinList, *a0, rot, tolerance) ||
        !fp.pins[static_cast<size_t>(j)].CanMatchFlashAperture(pinList, *a1, rot, tolerance))
        return false;
    // Marks the flashes already claimed, so that no flash serves two pins; the two of the pair are
    // claimed from the start.
    std::vector<bool> used(list.size(), false);
    used[i0] = used[i1] = true;
    std::vector<CDbFlash*> placed(fp.pins.size(), nullptr);
    placed[0] = list[i0];
    placed[static_cast<size_t>(j)] = list[i1];
    const TPt<int> origin = fp.GetPinLocation(0);
    for (int i = 1; i < fp.GetPinCount(); ++i) {
        if (i == j)
            continue;
        // Pin 0 sits on flash a, so each target is the pin's offset from pin 0, turned and added
        // to a. Only distances from a count; the footprint's own origin drops out.
        const TPt<int> target = a + Turned(fp.GetPinLocation(i) - origin, rot);
        // Pins claim flashes in index order and a claim is not revisited; a single pin left
        // without a flash rejects the whole pair.
        const int k = NearestMatching(fp, i, list, used, target, rot, tolerance);
        if (k < 0)
            return false;
        used[static_cast<size_t>(k)] = true;
        placed[static_cast<size_t>(i)] = list[static_cast<size_t>(k)];
    }
    // Written only once every pin has a flash, so a rejected pair leaves the caller's rotation and
    // order as they were.
    rotation = rot;
    order = std::move(placed);
    return true;
}

bool InstanceRotation(CFootPrint& fp, const std::vector<CDbFlash*>& flashes, int tolerance, int& rotation,
                      std::vector<CDbFlash*>& order)
{
    rotation = 0;
    if (fp.pins.empty() || flashes.empty())
        return false;
    const CApertureList& pinList = fp.GetApertures();
    // One pin gives no second point to take a direction from, so the rotation comes from the
    // flash's aperture. Only the first flash of the list is looked at.
    if (fp.GetPinCount() == 1) {
        const CAperture* ap = FlashAperture(*flashes.front());
        const CPin& pin = fp.pins.front();
        // A pin whose aperture is -1 has no pad; otherwise placedAperture, when it is not -1,
        // takes precedence over aperture.
        const CAperture* pad =
            pin.aperture == -1 ? nullptr : pinList.GetAt(pin.placedAperture != -1 ? pin.placedAperture : pin.aperture);
        if (!ap || !pad)
            return false;
        rotation = ap->GetRotation();
        const int pw = pad->GetWidth(), ph = pad->GetHeight(), fw = ap->GetWidth(), fh = ap->GetHeight();
        // A quarter turn is added when the sizes agree only crosswise. Pad 1000 x 500 on flash 500
        // x 1000 is an exact exchange; on flash 502 x 998 with tolerance 10 the straight widths
        // differ by 498 but the crossed sizes by 2 each, so it turns as well. Equal widths skip
        // the test.
        if (pw != fw) {
            const bool exchanged = pw == fh && ph == fw;
            const bool loosely = (std::abs(pw - fw) > tolerance || std::abs(ph - fh) > tolerance) &&
                std::abs(pw - fh) <= tolerance && std::abs(ph - fw) <= tolerance;
            if (exchanged || loosely)
                rotation = Wrap(static_cast<long long>(rotation) + 90000);
        }
        order = {flashes.front()};
        return true;
    }
    const CLayer* layer = flashes.front()->GetLayer();
    const bool mirror = IsBottomSideLayer(layer) && !GetEnvironment().SqueegeeView;
    // Must stand before the pin locations are read below, so that base distance, base angle and
    // offsets all come from the mirrored pins. Its destructor turns the pins back on each return
    // that follows.
    CMirrorForSide side(fp, mirror);
    // Pin 0 and pin j form the base line whose length and direction are compared with each pair of
    // flashes. An index of 0 or less leaves no line to compare, so the search ends.
    const int j = fp.FarthestPinFromFirst();
    if (j <= 0 || j >= fp.GetPinCount())
        return false;
    const TPt<int> origin = fp.GetPinLocation(0);
    const long long pinDistance = TruncatedDistance(origin, fp.GetPinLocation(j));
    const int pinAngle = DirectionAngle(origin, fp.GetPinLocation(j));
    // Both orders of a pair are tried because swapping the flashes reverses the direction: 4
    // flashes give up to 12 tries. The first pair that places all pins decides the result.
    for (size_t i0 = 0; i0 < flashes.size(); ++i0)
        for (size_t i1 = 0; i1 < flashes.size(); ++i1) {
            if (i0 == i1)
                continue;
            int rot = 0;
            if (!PlaceFromPair(fp, flashes, i0, i1, j, pinDistance, pinAngle, tolerance, rot, order))
                continue;
            // The angle was found for mirrored pins, so it is converted before it goes out: half a
            // turn is taken off and the result mirrored. The flash order needs no such step.
            rotation = mirror ? NormalizeAngle(MirrorAngle(Wrap(static_cast<long long>(rot) - 180000))) : rot;
            return true;
        }
    return false;
}

}  // namespace

// Goes from the flash to its layer to the layer's owner, and a null at either step ends in null,
// so a flash without a layer may be passed.
const CApertureList* FlashApertures(const CDbFlash& flash)
{
    const CLayer* layer = flash.GetLayer();
    const CLayerTable* design = layer ? layer->GetOwner() : nullptr;
    return design ? design->GetApertureList() : nullptr;
}

const CAperture* FlashAperture(const CDbFlash& flash)
{
    const CApertureList* list = FlashApertures(flash);
    return list ? list->GetAperture(flash.GetDCode()) : nullptr;
}

bool GetFreeFlash(const CLayer& layer, int64_t index, CDbFlash*& flash, const CAperture*& aperture)
{
    flash = nullptr;
    aperture = nullptr;
    if (index < 0 || index >= layer.GetSlotCount())
        return false;
    const CItemSlot* slot = layer.GetSlot(index);
    // The item type has to be checked before the static_cast below, which is valid only for a
    // flash.
    if (!slot || slot->IsDeleted() || !slot->item || slot->item->GetType() != ITEM_FLASH)
        return false;
    auto* f = static_cast<CDbFlash*>(slot->item);
    if (!FlashIsFree(*f))
        return false;
    flash = f;
    aperture = FlashAperture(*f);
    return true;
}

bool IsBottomSideLayer(const CLayer* layer)
{
    return layer && (layer->Type == LT_BOTTOM || layer->Type == LT_MASK_BOT || layer->Type == LT_PASTE_BOT);
}

long long TruncatedDistance(const TPt<int>& a, const TPt<int>& b)
{
    // Converted to double before subtracting, since the difference of two far-apart int
    // coordinates could overflow. (0,0) to (1000,1000) gives 1414.
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return static_cast<long long>(std::sqrt(dx * dx + dy * dy));
}

int DirectionAngle(const TPt<int>& from, const TPt<int>& to)
{
    const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
    // Coinciding points have no direction; 0 is returned for them by convention.
    if (dx == 0 && dy == 0)
        return 0;
    // atan2 gives -180 to 180 degrees; from (0,0) to (0,-500) it is -90, which becomes -90000 and
    // wraps to 270000.
    return Wrap(std::llround(std::atan2(dy, dx) * 180000.0 / M_PI));
}

bool PadPairDistanceFits(const TPt<int>& p, const TPt<int>& q, int pinDistance, int baseAngle, int tolerance,
                         int& angle)
{
    if (tolerance < 0 || std::llabs(TruncatedDistance(p, q) - pinDistance) > tolerance)
        return false;
    // The order of the pads matters: exchanging p and q turns the angle by 180000. The angle is
    // left untouched when the distance does not fit.
    angle = Wrap(static_cast<long long>(DirectionAngle(q, p)) - baseAngle);
    return true;
}

CDbFlash* FindPinFlashAt(const CFlashIndex& index, const TPt<int>& origin, const CFootPrint& fp, int pin,
                         const TPt<int>& offset, int angle, int tolerance)
{
    if (pin < 0 || pin >= fp.GetPinCount() || tolerance < 0)
        return nullptr;
    const TPt<int> target = origin + Turned(offset, angle);
    // At least 1, so that a tolerance of 0 or 1 still gives a window with some area; 2540 gives
    // 1270 to each side.
    const int half = std::max(1, tolerance / 2);
    const TRct<int> window(target.x - half, target.y - half, target.x + half, target.y + half);
    const long long reach = TruncatedDistance(TPt<int>(0, 0), offset);
    const CApertureList& pinList = fp.GetApertures();
    // Flashes are taken in the order the index returns them and the first match is returned, not
    // the nearest one.
    for (CDbFlash* flash : index.Query(window)) {
        if (!FlashIsFree(*flash))
            continue;
        if (TruncatedDistance(flash->GetLocation(), target) > tolerance &&
            std::llabs(TruncatedDistance(flash->GetLocation(), origin) - reach) > tolerance)
            continue;
        const CAperture* ap = FlashAperture(*flash);
        if (ap && fp.pins[static_cast<size_t>(pin)].MatchesFlashAperture(pinList, *ap, angle, tolerance))
            return flash;
    }
    return nullptr;
}

bool FitAtLocation(CFootPrint& fp, const CFlashIndex& index, PartLocation& record, std::vector<CDbFlash*>& out,
                   int tolerance)
{
    out.clear();
    if (fp.pins.empty() || tolerance < 0)
        return false;
    const TRct<int> extents = fp.GetExtents();
    // The window is a square built on the longer side of the footprint: extents of 10000 x 4000
    // with tolerance 2540 reach 7540 to each side of the location.
    const int half = std::max(extents.Width(), extents.Height()) / 2 + tolerance;
    const TRct<int> window(record.at.x - half, record.at.y - half, record.at.x + half, record.at.y + half);
    const CApertureList& pinList = fp.GetApertures();
    std::vector<CDbFlash*> near;
    for (CDbFlash* flash : index.Query(window)) {
        const CAperture* ap = FlashAperture(*flash);
        if (!ap || !FlashIsFree(*flash))
            continue;
        for (const CPin& pin : fp.pins) {
            int rot = 0;
            // This first sieve uses the footprint's own tolerance, while the test per pin further
            // down uses the one passed in. One matching pin is enough, and the break keeps a flash
            // from being listed twice.
            if (pin.MatchAperture(pinList, ap, fp.tolerance, &rot, false)) {
                near.push_back(flash);
                break;
            }
        }
    }
    if (near.size() < fp.pins.size())
        return false;
    // Added to each pin location, this shift brings the footprint's centroid onto the location.
    const TPt<int> d = record.at - fp.centroid;
    const bool bottom = IsBottomSideLayer(index.GetLayer());
    std::vector<TPt<int>> targets;
    for (int i = 0; i < fp.GetPinCount(); ++i) {
        TPt<int> t = fp.GetPinLocation(i) + d;
        // Mirrors the target about the vertical line through the location: with the location at x
        // 5000, a target at 5200 goes to 4800. This has to precede any turn, since mirroring after
        // turning would reverse the sense of the angle.
        if (bottom)
            t.x = 2 * record.at.x - t.x;
        targets.push_back(t);
    }
    const int symmetry = fp.GetSymmetryAngle();
    // The tries cover one period of the symmetry: 4 x 22.5 = 90 degrees, 8 x 22.5 = 180 and 16 x
    // 22.5 = 360. Further turns would only repeat pin patterns already tried.
    const int tries = symmetry == 90000 ? 4 : symmetry == 180000 ? 8 : 16;
    int t = record.rotation;
    auto turnTargets = [&](int angle) {
        for (TPt<int>& p : targets)
            p = record.at + Turned(p - record.at, angle);
    };
    if (t != 0)
        turnTargets(t);
    for (int attempt = 0; attempt < tries; ++attempt) {
        bool all = true;
        for (int i = 0; i < fp.GetPinCount() && all; ++i) {
            const CPin& pin = fp.pins[static_cast<size_t>(i)];
            // Each pin takes the nearest flash within the tolerance whose aperture matches; the
            // first pin with none ends this try.
            long long best = static_cast<long long>(tolerance) + 1;
            CDbFlash* chosen = nullptr;
            for (CDbFlash* flash : near) {
                const long long dist = TruncatedDistance(flash->GetLocation(), targets[static_cast<size_t>(i)]);
                if (dist >= best)
                    continue;
                int rot = 0;
                if (!pin.MatchAperture(pinList, FlashAperture(*flash), tolerance, &rot, false))
                    continue;
                best = dist;
                chosen = flash;
                if (dist == 0)
                    break;
            }
            if (chosen)
                out.push_back(chosen);
            else
                all = false;
        }
        if (all) {
            record.rotation = t;
            return true;
        }
        // Drops the flashes of the failed try, so that out ends up holding one per pin or nothing.
        out.clear();
        // The targets are turned in place and keep earlier turns, so t must advance by the same
        // step to stay their true rotation. From 350000 the next angle is 12500.
        t = (t + 22500) % 360000;
        turnTargets(22500);
    }
    return false;
}

int GetInstanceRotation(CFootPrint& fp, const std::vector<CDbFlash*>& flashes, int tolerance, bool& found)
{
    int rotation = 0;
    std::vector<CDbFlash*> order;
    found = InstanceRotation(fp, flashes, tolerance, rotation, order);
    return found ? rotation : 0;
}

bool FitsFlashes(CFootPrint& fp, std::vector<CDbFlash*>& flashes, int tolerance)
{
    // InstanceRotation accepts a list with more flashes than pins, so the equal count is demanded
    // here.
    if (flashes.empty() || flashes.size() != fp.pins.size())
        return false;
    // With one pin there is no order to restore; matching the pad decides, and the rotation it
    // yields is dropped.
    if (fp.GetPinCount() == 1) {
        int rot = 0;
        return fp.pins.front().MatchAperture(fp.GetApertures(), FlashAperture(*flashes.front()), tolerance, &rot,
                                             false);
    }
    int rotation = 0;
    std::vector<CDbFlash*> order;
    if (!InstanceRotation(fp, flashes, tolerance, rotation, order))
        return false;
    // Replaced only on success; a failed fit leaves the caller's list in its own order.
    flashes = std::move(order);
    return true;
}
