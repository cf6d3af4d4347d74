/*
 * Brings one record up to date from another by assigning the fields that differ, and reports
 * whether any did. Take does the comparison and assignment for single fields. The footprint update
 * works down through the pins and the step list, while the device update shares the step list code
 * and merges its paste shapes against those of its own footprint. The source records are const, so
 * whatever has to be moved or shifted is copied first.
 */
#include "assembly/footprints/FootPrintUpdate.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "assembly/footprints/PasteShapes.h"
#include "core/TPt.h"
#include "geom/Polygon.h"
#include "model/PolyItem.h"

namespace {

template <class T>
bool Take(T& mine, const T& theirs)
{
    if (mine == theirs)
        return false;
    mine = theirs;
    return true;
}

}  // namespace

bool UpdatePinFrom(CPin& pin, const CPin& other)
{
    // The bitwise form evaluates its right side every time. With a short-circuiting or, the first
    // changed field would stop the later ones from being copied.
    bool changed = false;
    changed |= Take(pin.aperture, other.aperture);
    changed |= Take(pin.placedAperture, other.placedAperture);
    changed |= Take(pin.name, other.name);
    changed |= Take(pin.title, other.title);
    changed |= Take(pin.padStackRef, other.padStackRef);
    changed |= Take(pin.mountType, other.mountType);
    changed |= Take(pin.noPasteMarker, other.noPasteMarker);
    changed |= Take(pin.side, other.side);
    changed |= Take(pin.pasteJustification, other.pasteJustification);
    changed |= Take(pin.pasteOffset, other.pasteOffset);
    changed |= Take(pin.rowCode, other.rowCode);
    changed |= Take(pin.gridRow, other.gridRow);
    changed |= Take(pin.gridColumn, other.gridColumn);
    changed |= Take(pin.nameKind, other.nameKind);
    changed |= Take(pin.letterPart, other.letterPart);
    changed |= Take(pin.numberPart, other.numberPart);
    // Zero means no drill: a pin with drill 300 updated from one with 0 keeps 300.
    if (other.drillSize != 0)
        changed |= Take(pin.drillSize, other.drillSize);
    // Dropped even when no field differed, and not counted as a change.
    pin.ResetPasteCache();
    pin.ClearExtents();
    return changed;
}

bool UpdateStepDataFrom(CStepData& step, const CStepData& other)
{
    if (step.IsSameAs(other))
        return false;
    // Made before step is cleared, so a copy that throws leaves step as it was. The polygons are
    // then moved out of this local, not out of other.
    CStepData copy(other);
    step.ClearPolygons();
    step.polygons = std::move(copy.polygons);
    step.shapeSet = other.shapeSet;
    step.flags = other.flags;
    step.thicknessId = other.thicknessId;
    step.pasteClearance = other.pasteClearance;
    step.electricalClearance = other.electricalClearance;
    step.outlineClearance = other.outlineClearance;
    step.cornerRadius = other.cornerRadius;
    return true;
}

bool UpdateStepListFrom(StepDataList& list, const StepDataList& other)
{
    const size_t before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::unique_ptr<CStepData>& s) {
                                  // Null entries go too, and their removal counts as a change
                                  // through the size.
                                  return !s || !FindStepData(other, s->shapeSet);
                              }),
               list.end());
    bool changed = list.size() != before;
    for (const auto& theirs : other) {
        if (!theirs)
            continue;
        // The shape set is the key: mine {1, 2} against theirs {2, 3} drops 1, updates 2 and makes
        // 3.
        CStepData* mine = FindStepData(list, theirs->shapeSet);
        if (!mine) {
            list.push_back(std::make_unique<CStepData>(theirs->shapeSet));
            mine = list.back().get();
            // Set here because a new record may already equal theirs, and the update below would
            // then report nothing.
            changed = true;
        }
        changed |= UpdateStepDataFrom(*mine, *theirs);
    }
    return changed;
}

bool UpdateDeviceFrom(CDevice& device, const CDevice& other)
{
    bool changed = false;
    changed |= Take(device.name, other.name);
    changed |= Take(device.partNumber, other.partNumber);
    changed |= Take(device.refDesPrefix, other.refDesPrefix);
    changed |= Take(device.value, other.value);
    changed |= Take(device.tolerance, other.tolerance);
    changed |= Take(device.description, other.description);
    changed |= Take(device.colour, other.colour);
    if (device.footprint && device.footprint->GetPinCount() == other.pasteShapes.GetPinCount())
        changed |= MergeShapeTable(device.pasteShapes, &device.footprint->pasteShapes, other.pasteShapes);
    changed |= UpdateStepListFrom(device.stepData, other.stepData);
    return changed;
}

bool UpdateFootPrintFrom(CFootPrint& footprint, const CFootPrint& other)
{
    // The other's places, kept where they are against this footprint's first pin.
    TPt<int> d(0, 0);
    // Without pins on both sides the offset stays zero. With first pins at (1000, 500) here and
    // (200, 100) there it is (800, 400), and a centroid at (300, 100) lands on (1100, 500).
    if (!footprint.pins.empty() && !other.pins.empty()) {
        const TPt<int> mine = footprint.pins.front().location;
        const TPt<int> theirs = other.pins.front().location;
        d = TPt<int>(mine.x - theirs.x, mine.y - theirs.y);
    }
    const auto moved = [&](const TPt<int>& p) { return TPt<int>(p.x + d.x, p.y + d.y); };
    CPolygon outline(other.outline);
    if (d.x != 0 || d.y != 0)
        outline.Offset(d);

    bool changed = false;
    changed |= Take(footprint.name, other.name);
    changed |= Take(footprint.centroid, moved(other.centroid));
    changed |= Take(footprint.insertionPoint, moved(other.insertionPoint));
    changed |= Take(footprint.refDesLocation, moved(other.refDesLocation));
    changed |= Take(footprint.outline, outline);
    changed |= Take(footprint.outlineOffset, other.outlineOffset);
    changed |= Take(footprint.tolerance, other.tolerance);
    changed |= Take(footprint.createdTime, other.createdTime);
    changed |= Take(footprint.modifiedTime, other.modifiedTime);
    changed |= MergeShapeTable(footprint.pasteShapes, nullptr, other.pasteShapes);
    // Pins beyond the shorter list are neither added nor removed: with 8 against 10, indices 0 to
    // 7 are updated.
    const size_t n = std::min(footprint.pins.size(), other.pins.size());
    for (size_t i = 0; i < n; ++i)
        changed |= UpdatePinFrom(footprint.pins[i], other.pins[i]);
    changed |= UpdateStepListFrom(footprint.stepData, other.stepData);
    return changed;
}
