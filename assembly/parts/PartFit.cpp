#include "assembly/parts/PartFit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintGeometry.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "model/GerberItems.h"
#include "core/TPt.h"
#include "core/Transform.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/PartBlock.h"

namespace {

constexpr int kFitRounds = 6;
constexpr int kQuarter = 90000;

// The direction from a to b in thousandths of a degree, counter-clockwise from +x.
double FitDirection(const TPt<int>& a, const TPt<int>& b)
{
    constexpr double kPi = 3.14159265358979323846;
    return std::atan2(static_cast<double>(b.y) - a.y, static_cast<double>(b.x) - a.x) * 180000.0 / kPi;
}

int FitAngle(double angle) { return NormalisePartAngle(RoundPartAngle(static_cast<int32_t>(std::lround(angle)))); }

TPt<int> FitPinPlace(const CPartBlock& part, const CFootPrint& fp, int pin)
{
    return PlaceFootprintPoint(part, fp.pins[static_cast<size_t>(pin)].GetLocation(true));
}

// The location that puts the placed pin on the point with the part's angle and mirroring.
void FitPinOnto(CPartBlock& part, const CFootPrint& fp, int pin, const TPt<int>& at)
{
    const TPt<int> placed = FitPinPlace(part, fp, pin);
    part.Location = TPt<int>(part.Location.x + (at.x - placed.x), part.Location.y + (at.y - placed.y));
    part.DropCaches();
}

bool FitPadMatchesPin(const CPartBlock& part, const CFootPrint& fp, int pin, const CDbItem& pad, int tolerance)
{
    const CPin& p = fp.pins[static_cast<size_t>(pin)];
    if (p.aperture < 0)
        return true;  // a pin without pad takes any
    CLayerTable* design = PartDesign(part);
    const CApertureList* list = design ? design->GetApertureList() : nullptr;
    const CAperture* flash = list ? list->GetAperture(pad.GetDCodeValue()) : nullptr;
    // A mirrored part turns its pads the other way round: a pad symmetric about its axes (any
    // standard aperture) lies at the negated angle, which differs for a pad that is not square at
    // 45 degrees, say.
    const int angle = part.Placement.GetMirrorX() ? NormalisePartAngle(-part.GetAngle()) : part.GetAngle();
    return flash && p.MatchesFlashAperture(fp.GetApertures(), *flash, angle, tolerance);
}

// Keeps a part's placement to give back unless kept.
class CPlacementKeeper {
public:
    explicit CPlacementKeeper(CPartBlock& part) : m_part(part), m_placement(part.Placement), m_location(part.Location)
    {
    }
    void Restore()
    {
        m_part.Placement = m_placement;
        m_part.Location = m_location;
        m_part.DropCaches();
    }
    int Angle() const { return SignedAngleOfWord(m_placement.GetAngleWord()); }

private:
    CPartBlock& m_part;
    CTransform m_placement;
    TPt<int> m_location;
};

}  // namespace

bool TryFit(CPartBlock& part, CFootPrint& fp, const std::vector<CDbItem*>& pads)
{
    const int n = fp.GetPinCount();
    if (n == 0 || static_cast<int>(pads.size()) < n)
        return false;
    const int tolerance = fp.tolerance;
    std::vector<bool> used(pads.size(), false);
    std::vector<int> padOfPin(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        const TPt<int> at = FitPinPlace(part, fp, i);
        for (size_t k = 0; k < pads.size(); ++k) {
            if (used[k] || !pads[k] || PointDistance(PartItemCentre(*pads[k]), at) > tolerance)
                continue;
            used[k] = true;
            padOfPin[static_cast<size_t>(i)] = static_cast<int>(k);
            break;
        }
        if (padOfPin[static_cast<size_t>(i)] < 0 ||
            !FitPadMatchesPin(part, fp, i, *pads[static_cast<size_t>(padOfPin[static_cast<size_t>(i)])], tolerance))
            return false;
    }
    if (part.GetPinRecordCount() < n)
        part.SetPins(std::vector<tagPARTPIN>(static_cast<size_t>(n)));
    std::vector<tagPARTPIN>& records = part.MutablePins();
    for (int i = 0; i < n; ++i) {
        CDbItem* pad = pads[static_cast<size_t>(padOfPin[static_cast<size_t>(i)])];
        const int slot = SlotOfLayerType(pad->GetLayer() ? pad->GetLayer()->Type : -1);
        if (slot >= PIN_SLOT_TOP && slot <= PIN_SLOT_PASTE_BOT)
            BindPinSlotAs(records[static_cast<size_t>(i)], *pad, slot, part.Id);
    }
    part.DropCaches();
    return true;
}

bool TryRotations(CPartBlock& part, CFootPrint& fp, const std::vector<CDbItem*>& pads)
{
    CPlacementKeeper saved(part);
    const uint8_t wasMirrored = fp.mirrored;
    fp.mirrored = 0;
    const auto succeed = [&] {
        fp.mirrored = wasMirrored;
        return true;
    };
    const int n = fp.GetPinCount();
    std::vector<TPt<int>> centres;
    for (const CDbItem* pad : pads)
        centres.push_back(pad ? PartItemCentre(*pad) : TPt<int>(0, 0));

    // The pads farthest apart: their direction against every pin pair as far apart.
    size_t a = 0, b = 0;
    double far = -1.0;
    for (size_t i = 0; i < centres.size(); ++i)
        for (size_t k = i + 1; k < centres.size(); ++k) {
            const double d = PointDistance(centres[i], centres[k]);
            if (d > far) {
                far = d;
                a = i;
                b = k;
            }
        }
    if (far > 0.0) {
        const double padDirection = FitDirection(centres[a], centres[b]);
        const bool mirrored = part.Placement.GetMirrorX();
        for (int i = 0; i < n; ++i)
            for (int k = i + 1; k < n; ++k) {
                const TPt<int> pi = fp.pins[static_cast<size_t>(i)].location;
                const TPt<int> pk = fp.pins[static_cast<size_t>(k)].location;
                if (std::abs(PointDistance(pi, pk) - far) >= fp.tolerance)
                    continue;
                for (const auto& [from, to, pinFrom] :
                     {std::tuple{pi, pk, i}, std::tuple{pk, pi, k}}) {
                    // Mirroring in x after the turn reverses the direction's sense.
                    const double pinDirection = FitDirection(from, to);
                    const double turn = mirrored ? 180000.0 - padDirection - pinDirection : padDirection - pinDirection;
                    part.SetAngle(FitAngle(turn));
                    FitPinOnto(part, fp, pinFrom, centres[a]);
                    if (TryFit(part, fp, pads))
                        return succeed();
                    saved.Restore();
                }
            }
    }

    // Quarter turns from the angle it had, each pad taking its pin in turn, on one side, then the other.
    const int passes = NoBottomMirroring() ? 1 : 2;
    for (int pass = 0; pass < passes; ++pass) {
        for (int offset = 0; offset < 4 * kQuarter; offset += kQuarter)
            for (int j = 0; j < n && j < static_cast<int>(pads.size()); ++j) {
                part.SetAngle(NormalisePartAngle(saved.Angle() + offset));
                FitPinOnto(part, fp, j, centres[static_cast<size_t>(j)]);
                if (TryFit(part, fp, pads))
                    return succeed();
            }
        part.Placement.SetMirrorX(!part.Placement.GetMirrorX());
    }
    fp.mirrored = wasMirrored;
    saved.Restore();
    return false;
}

bool FitPlacement(CPartBlock& part)
{
    CFootPrint* fp = PartFootprintForEdit(part);
    if (!fp || fp->GetPinCount() == 0)
        return false;
    std::vector<CDbItem*> pads;
    for (int i = 0; i < fp->GetPinCount(); ++i) {
        CDbItem* pad = PartPinItem(part, i);
        if (!pad)
            return false;
        pads.push_back(pad);
    }
    const int32_t tolerance = fp->tolerance;
    bool fitted = false;
    for (int round = 0; round < kFitRounds && !fitted; ++round) {
        fitted = TryRotations(part, *fp, pads);
        if (!fitted && fp->tolerance != 0 && round + 1 < kFitRounds) {
            fp->tolerance *= 2;
            fp->symmetryAngle = -1;
        }
    }
    if (fp->tolerance != tolerance) {
        fp->tolerance = tolerance;
        fp->symmetryAngle = -1;
    }
    return fitted;
}

namespace {

// The pin moved by a board-frame offset from where it lies, turned back by the part's angle
// into the footprint's frame.
CPin PinShiftedBy(const CPin& pin, const TPt<int>& offset, int angle)
{
    CPin shifted(pin);
    TPt<int> at = offset;
    if (angle != 0)
        at.Rotate(-angle);
    shifted.transform.SetOrigin(pin.transform.GetOrigin() + at);
    shifted.ClearExtents();
    return shifted;
}

bool SamePins(const std::vector<CPin>& a, const std::vector<CPin>& b, const CApertureList& apertures)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i].Equals(b[i], apertures))
            return false;
    return true;
}

// The device of the new footprint standing where the part's device stood among the old one's.
uint32_t DeviceByPlace(const CFootPrint& from, const CFootPrint& to, uint32_t deviceId)
{
    if (to.devices.empty())
        return deviceId;
    size_t place = 0;
    if (from.devices.size() > 1)
        for (size_t i = 0; i < from.devices.size(); ++i)
            if (from.devices[i] && static_cast<uint32_t>(from.devices[i]->number) == deviceId)
                place = i;
    const CDevice* device = place < to.devices.size() ? to.devices[place].get() : to.devices[0].get();
    return static_cast<uint32_t>(device ? device->number : to.devices[0]->number);
}

// A footprint of the library other than the one given whose pins are these; null when none.
CFootPrint* FootprintWithPins(const CFootPrintLibrary& library, const CFootPrint& except,
                              const std::vector<CPin>& pins)
{
    for (const auto& fp : library.footprints)
        if (fp && fp.get() != &except && !fp->deleted && SamePins(fp->pins, pins, fp->GetApertures()))
            return fp.get();
    return nullptr;
}

}  // namespace

namespace {

std::vector<TPt<int>> SortedPinPoints(const CFootPrint& fp, const TPt<int>& shift)
{
    std::vector<TPt<int>> points;
    points.reserve(fp.pins.size());
    for (const CPin& pin : fp.pins) {
        const TPt<int> p = pin.GetLocation(true);
        points.emplace_back(p.x + shift.x, p.y + shift.y);
    }
    std::sort(points.begin(), points.end(),
              [](const TPt<int>& a, const TPt<int>& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return points;
}

// The pins stand where the job had them: exactly, or each within the footprint's tolerance of a
// recorded point of its own (fitting to pads the job rounded moves pins by a few units).
bool PinsBackInFrame(const CFootPrint& fp, const std::vector<TPt<int>>& recorded)
{
    const std::vector<TPt<int>> now = SortedPinPoints(fp, TPt<int>(0, 0));
    if (now == recorded)
        return true;
    if (now.size() != recorded.size())
        return false;
    const int t = fp.tolerance;
    std::vector<bool> used(recorded.size(), false);
    for (const TPt<int>& p : now) {
        // Sorted by x: only recorded points from x - t on can be near.
        auto k = static_cast<size_t>(std::lower_bound(recorded.begin(), recorded.end(), TPt<int>(p.x - t, INT_MIN),
                                                      [](const TPt<int>& a, const TPt<int>& b) {
                                                          return a.x != b.x ? a.x < b.x : a.y < b.y;
                                                      }) -
                                     recorded.begin());
        bool found = false;
        for (; k < recorded.size() && recorded[k].x <= p.x + t && !found; ++k)
            if (!used[k] && std::abs(recorded[k].y - p.y) <= t)
                used[k] = found = true;
        if (!found)
            return false;
    }
    return true;
}

}  // namespace

ImportedFrames RecordImportedFrames(const CFootPrintLibrary& library)
{
    ImportedFrames frames;
    for (const auto& fp : library.footprints)
        if (fp)
            frames.emplace(fp.get(), ImportedFrame{fp->centroid, fp->insertionPoint, fp->refDesLocation,
                                                   SortedPinPoints(*fp, TPt<int>(0, 0))});
    return frames;
}

void RestoreImportedFrames(CFootPrintLibrary& library, const ImportedFrames& frames)
{
    for (const auto& fp : library.footprints) {
        const auto was = fp ? frames.find(fp.get()) : frames.end();
        if (was == frames.end())
            continue;
        const TPt<int> back(was->second.centroid.x - fp->centroid.x, was->second.centroid.y - fp->centroid.y);
        // Pins moved differently (turned, or fitted to pads elsewhere) leave no one frame to go back to.
        if ((back.x == 0 && back.y == 0) || !PinsBackInFrame(*fp, was->second.pins))
            continue;
        TranslateFootprintDrawing(*fp, back);
        fp->insertionPoint = was->second.insertion;
        fp->refDesLocation = was->second.refDes;
    }
}

bool FitFootprintToFlashes(CPartBlock& part, const std::vector<CDbFlash*>& flashes, bool takePads)
{
    CFootPrint* fp = PartFootprintForEdit(part);
    if (!fp || fp->GetPinCount() == 0 || static_cast<int>(flashes.size()) != fp->GetPinCount())
        return false;
    CLayerTable* design = PartDesign(part);
    const CApertureList* flashList = design ? design->GetApertureList() : nullptr;
    CApertureList& pinList = fp->GetApertures();
    const int angle = NormalisePartAngle(RoundPartAngle(part.GetAngle()));
    const bool mirrored = part.Placement.GetMirrorX();

    std::vector<CPin> work = fp->pins;
    for (size_t i = 0; i < work.size(); ++i) {
        const CDbFlash* flash = flashes[i];
        if (!flash || flash->GetDCode() == 0)
            continue;
        const TPt<int> f = flash->GetLocation();
        const TPt<int> p = PlaceFootprintPoint(part, work[i].GetLocation(true));
        if (!(p == f)) {
            // The turn back does not know the mirroring: the sign variants of the offset are tried,
            // the first that lands exactly kept, else the nearest.
            const TPt<int> d(f.x - p.x, f.y - p.y);
            const TPt<int> variants[4] = {d, {d.x, -d.y}, {-d.x, -d.y}, {-d.x, d.y}};
            CPin best = PinShiftedBy(work[i], variants[0], angle);
            int bestDistance = PointDistanceTrunc(PlaceFootprintPoint(part, best.GetLocation(true)), f);
            for (int v = 1; v < 4 && bestDistance != 0; ++v) {
                CPin trial = PinShiftedBy(work[i], variants[v], angle);
                const int distance = PointDistanceTrunc(PlaceFootprintPoint(part, trial.GetLocation(true)), f);
                if (distance < bestDistance) {
                    best = std::move(trial);
                    bestDistance = distance;
                }
            }
            work[i] = std::move(best);
        }
        if (const CAperture* ap = flashList ? flashList->GetAperture(flash->GetDCode()) : nullptr) {
            // A pad that already matches its flash stays: taking it again would only add rounding.
            int rotation = 0;
            const bool replace = takePads && !work[i].MatchAperture(pinList, ap, fp->tolerance, &rotation, false);
            work[i].TakeFlashAperture(*ap, angle, TPt<int>(0, 0), replace, mirrored, pinList);
        }
        // The pin takes over a pin reference naming this part and pin; the flash loses it.
        work[i].TakeUserPinData(*flashes[i], part.RefDes);
    }
    if (SamePins(work, fp->pins, pinList)) {
        // Equal pins may still differ by the titles just taken: the footprint's pins without one get them.
        for (size_t i = 0; i < work.size(); ++i)
            if (!fp->pins[i].title && work[i].title)
                fp->pins[i].title = work[i].title;
        return false;
    }

    CFootPrintLibrary* library = fp->library;
    if (!design || !library || !design->IsFootprintUsed(part.FootPrintId, true)) {
        fp->pins = std::move(work);
        fp->symmetryAngle = -1;
        fp->mountTypeClass = 3;
        return true;
    }
    // Shared with associated parts: they keep it as it is.
    CFootPrint* target = FootprintWithPins(*library, *fp, work);
    if (!target) {
        std::unique_ptr<CFootPrint> copy = CFootPrint::CopyAsNew(*fp);
        copy->pins = std::move(work);
        copy->symmetryAngle = -1;
        copy->mountTypeClass = 3;
        copy->name = library->UniqueFootPrintName(fp->name);
        target = library->AddFootPrint(std::move(copy));
        ForgetPartLookups(*library);
    }
    const uint32_t device = DeviceByPlace(*fp, *target, part.DeviceId);
    part.SetFootPrintAndDevice(static_cast<uint32_t>(target->number), device, 0);
    part.DropCaches();
    return true;
}
