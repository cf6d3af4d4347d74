/*
 * Merges footprints that are the same land pattern under different name suffixes and moves the
 * parts of the merged ones to the survivor. It first lists the parts by footprint number, then
 * takes the footprints out of the library, compares them within groups of one base name, and puts
 * the survivors back under unique names. Parts have to be re-pointed while the footprint they
 * leave still exists, because its pins tell where the part's pins must stay. Lookups and block
 * caches are dropped at the end, when library and parts agree again. A separate pass gives
 * footprints a default outline and centroid.
 */
#include "assembly/footprints/FootPrintConsolidation.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/TPt.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"

namespace {

constexpr const char* kTitle = "Consolidating ODB footprints";

// Cuts at the last underscore only: "SOT_23_7" gives "SOT_23". A name without one is its own base,
// so "SOT23" and "SOT23_4" fall into the same group.
std::string BaseName(const std::string& name)
{
    const size_t cut = name.rfind('_');
    return cut == std::string::npos ? name : name.substr(0, cut);
}

// The result depends on the part's angle and location at the time of the call. Repoint relies on
// this by calling it once before the change and again after each trial.
std::vector<TPt<int>> PlacedPins(const CPartBlock& part, const CFootPrint& fp)
{
    std::vector<TPt<int>> placed;
    placed.reserve(fp.pins.size());
    for (const CPin& pin : fp.pins)
        placed.push_back(PlaceFootprintPoint(part, pin.GetLocation(false)));
    return placed;
}

// The part moves from footprint `from` to `to` (the same land pattern turned by `turn`). Which way
// the turn goes depends on whether the placement mirrors; the location follows when the two
// footprints turn about a centre off their origins. Of the two senses the one that leaves the pins
// where they were wins, the comparison's own on a tie.
void Repoint(CPartBlock& part, const CFootPrint& from, const CFootPrint& to, int device, int turn)
{
    // Must be taken before the part is touched, since every trial below is measured against these
    // positions.
    const std::vector<TPt<int>> before = PlacedPins(part, from);
    const int32_t angle = part.GetAngle();
    const TPt<int> location = part.Location;
    // A negative device number stands for no device and becomes the all-ones id.
    const uint32_t deviceId = device < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(device);
    long long bestError = std::numeric_limits<long long>::max();
    int32_t bestAngle = angle;
    TPt<int> bestLocation = location;
    // Each trial starts again from the saved location and angle; otherwise the second turn would
    // be added to the first.
    for (const int sense : {1, -1}) {
        part.Location = location;
        part.SetAngle(angle);
        part.SetFootPrintAndDevice(static_cast<uint32_t>(to.number), deviceId, sense * turn);
        const std::vector<TPt<int>> after = PlacedPins(part, to);
        long long sx = 0, sy = 0;
        // The mean difference over the pins is the shift that brings them back. Pins at 0 and 100
        // that land on 10 and 110 give (-10 - 10) / 2 = -10, after which nothing is left over.
        for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
            sx += static_cast<long long>(before[i].x) - after[i].x;
            sy += static_cast<long long>(before[i].y) - after[i].y;
        }
        const long long n = before.empty() ? 1 : static_cast<long long>(before.size());
        const TPt<int> shift(static_cast<int>(sx / n), static_cast<int>(sy / n));
        // The worst pin decides, by the sum of its x and y deviation after the shift. A wrong
        // sense shows here, because no single shift can bring all the pins of a wrongly turned
        // pattern back.
        long long error = 0;
        for (size_t i = 0; i < before.size() && i < after.size(); ++i)
            error = std::max(error, std::llabs(static_cast<long long>(before[i].x) - after[i].x - shift.x) +
                                        std::llabs(static_cast<long long>(before[i].y) - after[i].y - shift.y));
        if (error < bestError) {
            bestError = error;
            bestAngle = part.GetAngle();
            bestLocation = TPt<int>(location.x + shift.x, location.y + shift.y);
        }
        // Without a turn both senses are the same, so one trial is enough.
        if (turn == 0)
            break;
    }
    // The part still holds the last trial, which need not be the best one. Footprint and device
    // are the same in both trials, so angle and location are all that has to be restored.
    part.SetAngle(bestAngle);
    part.Location = bestLocation;
    part.DropCaches();
}

// The live devices are counted first because a single one gets no number: "SOT23_Device" for one,
// "SOT23_Device_1" and "SOT23_Device_2" for two. Deleted devices keep their names and use up no
// number.
void NameDevices(CFootPrint& fp)
{
    int live = 0;
    for (const auto& d : fp.devices)
        if (d && !d->deleted)
            ++live;
    int n = 0;
    for (const auto& d : fp.devices)
        if (d && !d->deleted)
            d->name = live == 1 ? fp.name + "_Device" : fp.name + "_Device_" + std::to_string(++n);
}

}  // namespace

ConsolidationCounts ConsolidateImportedFootprints(CFootPrintLibrary& library, CLayerTable& design)
{
    ConsolidationCounts counts;
    const size_t footprints = library.footprints.size();
    const std::vector<CPartBlock*> parts = design.GetPartBlocks();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i >= footprints) {
            // Not a job of one package per component: its footprints are what the job meant.
            counts.skipped = true;
            AddLogLine(std::string(kTitle) + ": " + std::to_string(parts.size()) + " parts on " +
                           std::to_string(footprints) + " footprints, left as they are.",
                       LOG_INFORMATION);
            return counts;
        }
        if (parts[i] && parts[i]->Unassociated)
            parts[i]->SetAngle(RoundPartAngle(parts[i]->GetAngle()));
    }

    // Every part of a footprint, not only the last one seen: a merged footprint leaves none behind.
    std::unordered_map<int, std::vector<CPartBlock*>> partsOf;
    for (CPartBlock* part : parts) {
        if (!part)
            continue;
        int number = -1;
        // An id above the int32 range is not a footprint number; the footprint is then looked up
        // through the part. A part for which neither works is left out of the map and is not
        // re-pointed.
        if (part->FootPrintId <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
            number = static_cast<int>(part->FootPrintId);
        else if (const CFootPrint* fp = PartFootprint(*part))
            number = fp->number;
        if (number >= 0)
            partsOf[number].push_back(part);
    }

    // Only footprints of one base name can be the same under the base-name test: group them so
    // that a library of thousands is not compared pair by pair.
    std::vector<std::unique_ptr<CFootPrint>> pending = std::move(library.footprints);
    // Emptied on purpose: a moved-from vector has no guaranteed content, and the name checks
    // further down must see only the survivors added so far.
    library.footprints.clear();
    std::unordered_map<std::string, std::vector<size_t>> byBase;
    for (size_t i = 0; i < pending.size(); ++i)
        if (pending[i] && !pending[i]->deleted)
            byBase[BaseName(pending[i]->name)].push_back(i);

    std::vector<std::unique_ptr<CFootPrint>> kept;
    for (size_t i = 0; i < pending.size(); ++i) {
        if (!pending[i])
            continue;
        std::unique_ptr<CFootPrint> f = std::move(pending[i]);
        if (!f->deleted) {
            const std::string base = BaseName(f->name);
            // Compare cuts the suffix from the other side only, so this name has to be the base
            // already. A footprint that merges with nothing loses its suffix too.
            f->name = base;
            // The device the re-pointed parts will take; it stays -1, meaning none, if the first
            // entry is missing.
            int device = -1;
            if (!f->devices.empty() && f->devices.front())
                device = f->devices.front()->number;
            // Earlier entries have been compared with this one in their own turn, and merged ones
            // are null, so each pair is compared at most once.
            for (const size_t j : byBase[base]) {
                if (j <= i || !pending[j])
                    continue;
                CFootPrint& g = *pending[j];
                int turn = 0;
                std::string why;
                if (!f->Compare(g, turn, true, why))
                    continue;
                if (const auto it = partsOf.find(g.number); it != partsOf.end()) {
                    for (CPartBlock* part : it->second) {
                        Repoint(*part, g, *f, device, turn);
                        ++counts.repointed;
                    }
                    std::vector<CPartBlock*>& mine = partsOf[f->number];
                    mine.insert(mine.end(), it->second.begin(), it->second.end());
                    partsOf.erase(g.number);
                }
                // Destroyed only now, because Repoint reads this footprint's pins to find where
                // the part stood.
                pending[j].reset();
                ++counts.merged;
            }
        }
        // Deleted footprints are kept as well, neither compared nor renamed.
        kept.push_back(std::move(f));
    }

    for (std::unique_ptr<CFootPrint>& f : kept) {
        if (!f->deleted) {
            // The library holds the survivors added so far. If two different patterns share the
            // base "SOT23", the first gets the name and the second a unique one. Devices are named
            // after this step because their names are built from the final footprint name.
            if (library.FindFootPrintByName(f->name))
                f->name = library.UniqueFootPrintName(f->name);
            // Numbered in device order, the names keep that order.
            NameDevices(*f);
        }
        library.AddFootPrint(std::move(f));
    }
    // Footprints have been destroyed and parts changed, so nothing that was looked up or cached
    // before the merge may be used any longer.
    ForgetPartLookups(library);
    design.ClearBlockCaches();
    AddLogLine(std::string(kTitle) + ": " + std::to_string(counts.merged) + " footprints merged, " +
                   std::to_string(counts.repointed) + " parts re-pointed, " + std::to_string(library.GetCount()) +
                   " footprints kept.",
               LOG_INFORMATION);
    return counts;
}

// Footprints marked deleted are treated as well; only empty entries are skipped. Earlier outlines
// and centroids are replaced.
void SetOutlinesAndCentroids(CFootPrintLibrary& library)
{
    for (const auto& fp : library.footprints) {
        if (!fp)
            continue;
        fp->SetDefaultOutline();
        fp->UpdateCentroid();
    }
}
