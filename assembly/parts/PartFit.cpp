#include "assembly/parts/PartFit.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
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
    return flash && p.MatchesFlashAperture(fp.GetApertures(), *flash, part.GetAngle(), tolerance);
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
