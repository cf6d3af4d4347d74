/*
 * Tests whether a footprint fits flashes on a layer or the named pins of a package definition, and
 * whether two apertures have the same outline. Both the pad-pair fit and the package fit take
 * their turn from one long baseline, the first pin to the pin farthest from it, and then check the
 * remaining pins against that turn. The two library searches run a fit over the footprints in
 * library order and stop at the first success, so that order decides between footprints that both
 * fit. Angles are whole thousandths of a degree, a full turn being 360000. No state is kept
 * between calls, and a footprint returned stays owned by its library.
 */
#include "assembly/identify/PadPairFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintGeometry.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/FootprintFit.h"
#include "assembly/identify/PackageDefs.h"
#include "assembly/parts/FlashIndex.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroPt.h"
#include "model/GerberItems.h"

bool FitsPadPair(const CFootPrint& fp, const CFlashIndex& index, const CDbFlash& p1, const CDbFlash& p2, int tolerance,
                 std::vector<CDbFlash*>& out)
{
    out.clear();
    const int j = fp.FarthestPinFromFirst();
    if (fp.GetPinCount() < 2 || j <= 0 || j >= fp.GetPinCount() || tolerance < 0)
        return false;
    const TPt<int> origin = fp.GetPinLocation(0);
    const TPt<int> a = p1.GetLocation(), b = p2.GetLocation();
    // Only the length is compared here; the direction sets the turn. With T = 2540, pads 10000
    // apart accept pins 12000 apart, and the far pin's target then lies about 2000 beyond p2.
    if (std::llabs(TruncatedDistance(a, b) - TruncatedDistance(origin, fp.GetPinLocation(j))) > tolerance)
        return false;
    const int r = NormalizeAngle(DirectionAngle(a, b) - DirectionAngle(origin, fp.GetPinLocation(j)));
    // Pin 1 is the pivot: the offset from it is turned and added to p1, so pin 1 lands exactly on
    // p1 and the whole length error falls on the far pin.
    auto place = [&](int i) {
        TPt<int> p = fp.GetPinLocation(i) - origin;
        if (r != 0)
            p.Rotate(r);
        return a + p;
    };
    // The box starts as the single point p1 and grows over every pin's target, so one query serves
    // all pins.
    TRct<int> window(a.x, a.y, a.x, a.y);
    for (int i = 0; i < fp.GetPinCount(); ++i) {
        const TPt<int> p = place(i);
        window = TRct<int>(std::min(window.x1, p.x), std::min(window.y1, p.y), std::max(window.x2, p.x),
                           std::max(window.y2, p.y));
    }
    // Without the margin, a flash within tolerance of an outermost target could lie outside the
    // box and never be offered.
    window.Inflate(tolerance + 100);
    std::vector<CDbFlash*> flashes = index.Query(window);
    if (flashes.size() < fp.pins.size())
        return false;
    const CApertureList& pins = fp.GetApertures();
    for (int i = 0; i < fp.GetPinCount(); ++i) {
        const TPt<int> target = place(i);
        // One more than the tolerance, so a flash exactly at the tolerance still passes the d >=
        // best test. At equal distances the earlier flash of the query stays chosen.
        long long best = static_cast<long long>(tolerance) + 1;
        // The list's size stands for "none found"; it has to be taken again for each pin because
        // the list shrinks.
        size_t chosen = flashes.size();
        for (size_t k = 0; k < flashes.size(); ++k) {
            const long long d = TruncatedDistance(flashes[k]->GetLocation(), target);
            if (d >= best)
                continue;
            const CAperture* ap = FlashAperture(*flashes[k]);
            if (!ap || !fp.pins[static_cast<size_t>(i)].CanMatchFlashAperture(pins, *ap, r, tolerance))
                continue;
            best = d;
            chosen = k;
            if (d == 0)
                break;
        }
        if (chosen == flashes.size()) {
            out.clear();
            return false;
        }
        out.push_back(flashes[chosen]);
        // Removing the flash keeps two pins from sharing it. Pins choose in footprint order and a
        // choice is not revisited, so a later pin sees only what is left.
        flashes.erase(flashes.begin() + static_cast<std::ptrdiff_t>(chosen));
    }
    return true;
}

bool AssignFlashes(const CFootPrint& fp, std::vector<CDbItem*>& flashes, int rotation)
{
    if (flashes.empty() || flashes.size() != fp.pins.size())
        return true;
    return fp.OrderFlashesByPins(flashes, rotation);
}

CFootPrint* FindFootPrintForFlashes(CFootPrintLibrary& library, const std::vector<CDbFlash*>& flashes, int tolerance)
{
    for (const auto& fp : library.footprints) {
        if (!fp)
            continue;
        // Each footprint tries its own copy, so nothing a trial does to the list reaches the next
        // trial or the caller.
        std::vector<CDbFlash*> trial = flashes;
        if (FitsFlashes(*fp, trial, tolerance))
            return fp.get();
    }
    return nullptr;
}

namespace {

// The package pin named like the footprint's pin, with the pin's aperture on its pad; null when
// either is missing or the apertures differ.
const PackagePin* PackagePinOnPad(const CFootPrint& fp, const CPackageDef& package, int pin, int tolerance)
{
    const CPin& p = fp.pins[static_cast<size_t>(pin)];
    const PackagePin* placed = package.FindPin(p.GetName());
    if (!placed || !placed->pad)
        return nullptr;
    const CAperture* ap = FlashAperture(*placed->pad);
    int rotation = 0;
    if (!ap || !p.MatchAperture(fp.GetApertures(), ap, tolerance, &rotation, false))
        return nullptr;
    return placed;
}

int RoundedToTenthDegree(int angle)
{
    // Rounding comes before the modulo so that 359960 becomes 360000 and then 0. A negative
    // difference wraps: -90040 rounds to -90000 and returns 270000.
    int r = static_cast<int>(std::lround(angle / 100.0)) * 100;
    r %= 360000;
    return r < 0 ? r + 360000 : r;
}

}  // namespace

bool FitsPackage(const CFootPrint& fp, const CPackageDef& package, int tolerance)
{
    const int count = fp.GetPinCount();
    if (count == 0 || package.GetPlacedPinCount() != count)
        return false;
    const PackagePin* first = PackagePinOnPad(fp, package, 0, tolerance);
    if (!first)
        return false;
    // A single pin has no direction to compare, so its name and aperture decide.
    if (count == 1)
        return true;
    const int j = fp.FarthestPinFromFirst();
    if (j <= 0 || j >= count)
        return false;
    const PackagePin* far = PackagePinOnPad(fp, package, j, tolerance);
    if (!far)
        return false;
    const TPt<int> pinJ = fp.GetPinLocation(j);
    const long long placedDistance = TruncatedDistance(first->position, far->position);
    // The footprint is measured from (0, 0), not from its first pin's location, so this fit relies
    // on pin 1 sitting at the footprint's origin.
    const long long pinDistance = TruncatedDistance(TPt<int>(0, 0), pinJ);
    if (std::llabs(placedDistance - pinDistance) > tolerance)
        return false;
    const int w = RoundedToTenthDegree(DirectionAngle(first->position, far->position) -
                                       DirectionAngle(TPt<int>(0, 0), pinJ));
    for (int i = 1; i < count; ++i) {
        if (i == j)
            continue;
        const PackagePin* placed = PackagePinOnPad(fp, package, i, tolerance);
        if (!placed)
            return false;
        TPt<int> offset = placed->position - first->position;
        // Turns the package's offset back into the footprint's frame; for w = 90000 the turn is
        // 270000, and the modulo makes it 0 when w is 0.
        offset.Rotate((360000 - w) % 360000);
        if (TruncatedDistance(offset, fp.GetPinLocation(i)) > tolerance)
            return false;
    }
    return true;
}

CFootPrint* FindFootPrintForPackage(CFootPrintLibrary& library, const CPackageDef& package, int tolerance)
{
    for (const auto& fp : library.footprints)
        if (fp && FitsPackage(*fp, package, tolerance))
            return fp.get();
    return nullptr;
}

bool SameTrueShape(const CAperture& a, const CAperture& b, int angle, int tolerance)
{
    try {
        std::unique_ptr<CZandroPolyList> la(ApertureToPolyList(const_cast<CAperture&>(a)));
        std::unique_ptr<CZandroPolyList> lb(ApertureToPolyList(const_cast<CAperture&>(b)));
        if (!la || la->IsEmpty() || !lb || lb->IsEmpty())
            return false;
        if (angle != 0)
            lb->Rotate(angle / 1000.0, true);
        const CZandroRect ba = la->BBox();
        CZandroRect bb = lb->BBox();
        const long long wa = static_cast<long long>(ba.MaxX()) - ba.MinX(),
                        ha = static_cast<long long>(ba.MaxY()) - ba.MinY();
        const long long wb = static_cast<long long>(bb.MaxX()) - bb.MinX(),
                        hb = static_cast<long long>(bb.MaxY()) - bb.MinY();
        // Compares sizes only, not positions, and rejects clearly different shapes before the
        // costlier polygon operations.
        if (std::llabs(wa - wb) > tolerance || std::llabs(ha - hb) > tolerance)
            return false;
        // Turning can shift the outline, so the box centres are brought together again: boxes
        // spanning x 0 to 100 and -60 to 40 give dx = 60. At angle 0 nothing is moved, and an
        // offset between the outlines counts as a difference.
        if (angle != 0) {
            const long long dx = (static_cast<long long>(ba.MinX()) + ba.MaxX() - bb.MinX() - bb.MaxX()) / 2;
            const long long dy = (static_cast<long long>(ba.MinY()) + ba.MaxY() - bb.MinY() - bb.MaxY()) / 2;
            lb->Move(CZandroPt(static_cast<int>(dx), static_cast<int>(dy)));
        }
        std::unique_ptr<CZandroPolyList> diff(la->XOR(lb.get(), 3));
        if (!diff || diff->IsEmpty())
            return true;
        // Shrinking eats into a leftover strip from both sides, so strips narrower than about the
        // tolerance vanish: at 2540 each side loses 1270, and a strip 2000 wide goes while one
        // 3000 wide remains.
        std::unique_ptr<CZandroPolyList> left(diff->Size(tolerance / 2, 3));
        return !left || left->IsEmpty();
    } catch (const std::bad_alloc&) {
        AddLogLine("Memory allocation failure during footprint pin true shape comparison.", LOG_ERROR);
    } catch (...) {
        AddLogLine("Unknown exception failure during footprint pin true shape comparison.", LOG_ERROR);
    }
    return false;
}
