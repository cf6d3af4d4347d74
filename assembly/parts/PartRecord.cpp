/*
 * Finds a part's footprint and device by number and uses them to place points and finish a read.
 * Lookups go through an index per library, kept in session state and rebuilt when an entry or the
 * footprint list no longer agrees with it. PartFootprint decides which number counts, and
 * PartDevice and the edit variants go through it. After a design is read, shared device numbers
 * are separated before pads are linked.
 */
#include "assembly/parts/PartRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

// Places of footprints and devices by number in one library, checked against the library on every
// use: a stale place is never followed, it makes the index again.
struct tagPARTSINDEX {
    // Address and length of the footprint list when the index was made; a difference in either
    // lets a failed lookup rebuild it.
    const void* data = nullptr;
    size_t size = 0;
    std::unordered_map<int, size_t> footprints;
    std::unordered_map<int, std::pair<size_t, size_t>> devices;
};

std::map<const CFootPrintLibrary*, tagPARTSINDEX>& PartsIndexes()
{
    static CSessionValue<std::map<const CFootPrintLibrary*, tagPARTSINDEX>> v(SessionTier::Domain, "parts.indexes");
    return *v;
}

// Deleted entries are left out, and emplace keeps the first place when a number occurs twice, so
// the earliest footprint or device in library order is found.
void BuildIndex(const CFootPrintLibrary& library, tagPARTSINDEX& index)
{
    index.data = library.footprints.data();
    index.size = library.footprints.size();
    index.footprints.clear();
    index.devices.clear();
    for (size_t f = 0; f < library.footprints.size(); ++f) {
        const CFootPrint* fp = library.footprints[f].get();
        if (!fp || fp->deleted)
            continue;
        index.footprints.emplace(fp->number, f);
        for (size_t d = 0; d < fp->devices.size(); ++d)
            if (fp->devices[d] && !fp->devices[d]->deleted)
                index.devices.emplace(fp->devices[d]->number, std::pair{f, d});
    }
}

const CFootPrint* IndexedFootPrint(const CFootPrintLibrary& library, const tagPARTSINDEX& index, int number)
{
    const auto it = index.footprints.find(number);
    if (it == index.footprints.end() || it->second >= library.footprints.size())
        return nullptr;
    const CFootPrint* fp = library.footprints[it->second].get();
    return fp && !fp->deleted && fp->number == number ? fp : nullptr;
}

const CDevice* IndexedDevice(const CFootPrintLibrary& library, const tagPARTSINDEX& index, int number,
                             const CFootPrint** owner)
{
    const auto it = index.devices.find(number);
    if (it == index.devices.end() || it->second.first >= library.footprints.size())
        return nullptr;
    const CFootPrint* fp = library.footprints[it->second.first].get();
    if (!fp || fp->deleted || it->second.second >= fp->devices.size())
        return nullptr;
    const CDevice* d = fp->devices[it->second.second].get();
    if (!d || d->deleted || d->number != number)
        return nullptr;
    *owner = fp;
    return d;
}

const CFootPrint* FindPartFootPrint(const CFootPrintLibrary& library, int number)
{
    tagPARTSINDEX& index = PartsIndexes()[&library];
    if (const CFootPrint* fp = IndexedFootPrint(library, index, number))
        return fp;
    // The number is in the index but its place failed the check, so it may have moved and a
    // rebuild is worthwhile. A number simply absent from an unchanged list returns null without
    // one, which keeps repeated misses cheap.
    const bool stale = index.footprints.count(number) != 0;
    if (!stale && index.data == library.footprints.data() && index.size == library.footprints.size())
        return nullptr;
    BuildIndex(library, index);
    return IndexedFootPrint(library, index, number);
}

const CDevice* FindPartDevice(const CFootPrintLibrary& library, int number, const CFootPrint** owner)
{
    tagPARTSINDEX& index = PartsIndexes()[&library];
    if (const CDevice* d = IndexedDevice(library, index, number, owner))
        return d;
    const bool stale = index.devices.count(number) != 0;
    // This compares the footprint list alone. A device added to or renumbered in an existing
    // footprint does not show here; ForgetPartLookups drops the index so that the next lookup
    // builds it afresh.
    if (!stale && index.data == library.footprints.data() && index.size == library.footprints.size())
        return nullptr;
    BuildIndex(library, index);
    return IndexedDevice(library, index, number, owner);
}

}  // namespace

CLayerTable* PartDesign(const CPartBlock& part) { return part.GetOwner() ? part.GetOwner() : GetLayerTable(); }

const CFootPrintLibrary* DesignFootprints(CLayerTable* design)
{
    return design ? FindFootPrintLibrary(*design) : nullptr;
}

bool IsImplicitMirrorBottom(CLayerTable* design) { return design && design->implicitMirrorBottom; }

void SetImplicitMirrorBottom(CLayerTable* design, bool on)
{
    if (design)
        design->implicitMirrorBottom = on;
}

const CFootPrint* PartFootprint(const CPartBlock& part, const CDevice** device)
{
    if (device)
        *device = nullptr;
    const CFootPrintLibrary* library = DesignFootprints(PartDesign(part));
    if (!library || library->footprints.empty())
        return nullptr;
    const CFootPrint* byDevice = nullptr;
    const CDevice* d = part.DeviceId <= static_cast<uint32_t>(INT32_MAX)
        ? FindPartDevice(*library, static_cast<int>(part.DeviceId), &byDevice)
        : nullptr;
    // The part's own footprint number wins. The device's footprint steps in only when that number
    // is 0xFFFFFFFF; a set number that is not found gives null.
    const CFootPrint* fp = part.FootPrintId <= static_cast<uint32_t>(INT32_MAX)
        ? FindPartFootPrint(*library, static_cast<int>(part.FootPrintId))
        : part.FootPrintId == 0xFFFFFFFFu ? byDevice
                                          : nullptr;
    // An unset device number falls back to the footprint's first live device, while a set one that
    // is missing stays null.
    if (!d && fp && part.DeviceId == 0xFFFFFFFFu)
        for (const auto& first : fp->devices)
            if (first && !first->deleted) {
                d = first.get();
                break;
            }
    if (device)
        *device = d;
    return fp;
}

void ForgetPartLookups(const CFootPrintLibrary& library) { PartsIndexes().erase(&library); }

const CDevice* PartDevice(const CPartBlock& part)
{
    const CDevice* device = nullptr;
    PartFootprint(part, &device);
    return device;
}

// The library owns what it hands out; the const lookups only keep readers from changing it.
CFootPrint* PartFootprintForEdit(const CPartBlock& part) { return const_cast<CFootPrint*>(PartFootprint(part)); }

CDevice* PartDeviceForEdit(const CPartBlock& part) { return const_cast<CDevice*>(PartDevice(part)); }

// Gives 1 when the pins are all through or blind, 2 when such pins are mixed with others, and 0
// when there are none of them: two through pins and one other give 2, and a footprint without pins
// gives 0.
int FootprintMountClass(const CFootPrint& fp)
{
    bool through = false, other = false;
    for (const CPin& p : fp.pins)
        (p.mountType == PIN_MOUNT_THROUGH || p.mountType == PIN_MOUNT_BLIND ? through : other) = true;
    return through ? (other ? 2 : 1) : 0;
}

TPt<int> PlaceFootprintPoint(const CPartBlock& part, const TPt<int>& p)
{
    TPt<int> q = p;
    // The flip is made in the footprint's own coordinates, before the placement transform: (100,
    // 50) goes in as (-100, 50). Done after the transform, it would mirror about the design's axis
    // instead.
    if (!part.Top && DesignMirrorsBottomImplicitly(PartDesign(part)))
        q.x = -q.x;
    part.GetPlacementTransform().Transform(q);
    return q;
}

bool CPartGeometryProvider::GetPartExtents(const CPartBlock& part, TRct<int>& out)
{
    out = ComputePartExtents(part);
    return !out.IsEmpty();
}

void CPartGeometryProvider::FinishRead(CPartBlock& part)
{
    const CDevice* device = nullptr;
    const CFootPrint* fp = PartFootprint(part, &device);
    // With the number unset, fp can only have come from the device, so the part now names that
    // footprint itself.
    if (part.FootPrintId == 0xFFFFFFFFu && fp)
        part.FootPrintId = static_cast<uint32_t>(fp->number);
    // The device is shared by its parts, so the first part that brings a number fills it and later
    // ones change nothing.
    if (!part.IPC2581Part.empty() && device && device->partNumber.empty())
        if (CDevice* edit = PartDeviceForEdit(part))
            edit->partNumber = part.IPC2581Part;
}

void CPartGeometryProvider::FinishDesignRead(CLayerTable& design)
{
    // Done before the return below, because pads already read do not rule out shared device
    // numbers.
    const int devices = RenumberCollidingDevices(design);
    if (devices > 0)
        AddLogLine(std::to_string(devices) + " device number(s) of the footprint library were shared and are renumbered.",
                   LOG_WARNING);
    if (PartPinPadsWereRead())
        return;
    design.LinkAllPartPads();
}
