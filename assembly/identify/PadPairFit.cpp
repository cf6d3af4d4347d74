#include "assembly/identify/PadPairFit.h"

#include <algorithm>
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
    if (std::llabs(TruncatedDistance(a, b) - TruncatedDistance(origin, fp.GetPinLocation(j))) > tolerance)
        return false;
    const int r = NormalizeAngle(DirectionAngle(a, b) - DirectionAngle(origin, fp.GetPinLocation(j)));
    auto place = [&](int i) {
        TPt<int> p = fp.GetPinLocation(i) - origin;
        if (r != 0)
            p.Rotate(r);
        return a + p;
    };
    TRct<int> window(a.x, a.y, a.x, a.y);
    for (int i = 0; i < fp.GetPinCount(); ++i) {
        const TPt<int> p = place(i);
        window = TRct<int>(std::min(window.x1, p.x), std::min(window.y1, p.y), std::max(window.x2, p.x),
                           std::max(window.y2, p.y));
    }
    window.Inflate(tolerance + 100);
    std::vector<CDbFlash*> flashes = index.Query(window);
    if (flashes.size() < fp.pins.size())
        return false;
    const CApertureList& pins = fp.GetApertures();
    for (int i = 0; i < fp.GetPinCount(); ++i) {
        const TPt<int> target = place(i);
        long long best = static_cast<long long>(tolerance) + 1;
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
        std::vector<CDbFlash*> trial = flashes;
        if (FitsFlashes(*fp, trial, tolerance))
            return fp.get();
    }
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
        if (std::llabs(wa - wb) > tolerance || std::llabs(ha - hb) > tolerance)
            return false;
        if (angle != 0) {
            const long long dx = (static_cast<long long>(ba.MinX()) + ba.MaxX() - bb.MinX() - bb.MaxX()) / 2;
            const long long dy = (static_cast<long long>(ba.MinY()) + ba.MaxY() - bb.MinY() - bb.MaxY()) / 2;
            lb->Move(CZandroPt(static_cast<int>(dx), static_cast<int>(dy)));
        }
        std::unique_ptr<CZandroPolyList> diff(la->XOR(lb.get(), 3));
        if (!diff || diff->IsEmpty())
            return true;
        std::unique_ptr<CZandroPolyList> left(diff->Size(tolerance / 2, 3));
        return !left || left->IsEmpty();
    } catch (const std::bad_alloc&) {
        AddLogLine("Memory allocation failure during footprint pin true shape comparison.", LOG_ERROR);
    } catch (...) {
        AddLogLine("Unknown exception failure during footprint pin true shape comparison.", LOG_ERROR);
    }
    return false;
}
