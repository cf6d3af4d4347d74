/*
 * Decides which candidate flash is the pad of each footprint pin and returns indexes into the
 * candidate list. Flashes whose reference names this part claim pins by name first, and further
 * flashes for a taken pin are dealt out by distance in SettleDuplicates. Pins still without a
 * claim go to ChooseByPosition, which considers only flashes without a reference. So a reference
 * beats position, and a flash referring to another part is never matched. Nothing is kept between
 * calls.
 */
#include "assembly/parts/PinFlashMatch.h"

#include <cmath>
#include <cstddef>

namespace {

double CentreDistance(const TPt<int>& a, const TPt<int>& b)
{
    // Converted before subtracting, so that two far apart int coordinates cannot overflow.
    double dx = double(a.x) - double(b.x);
    double dy = double(a.y) - double(b.y);
    return std::sqrt(dx * dx + dy * dy);
}

struct DuplicateClaim {
    std::string pinName;
    int flash = -1;
    bool done = false;
};

// Among flashes claiming pins of one name, each pin (in order, with a position) takes the nearest;
// the first of equally near ones wins.
void SettleDuplicates(const std::vector<PinMatchPin>& pins, const std::vector<PinMatchFlash>& flashes,
                      std::vector<DuplicateClaim>& dups, std::vector<int>& claims)
{
    for (size_t d = 0; d < dups.size(); ++d) {
        if (dups[d].done)
            continue;
        const std::string name = dups[d].pinName;
        std::vector<int> group;
        for (size_t e = d; e < dups.size(); ++e) {
            if (!dups[e].done && dups[e].pinName == name) {
                group.push_back(dups[e].flash);
                dups[e].done = true;
            }
        }
        // The flash that claimed first joins the pool as well, but last, so at equal distance a
        // duplicate wins over it. Example: two pins named 1 at x 0 and x 100, flash 4 at x 90 and
        // flash 7 at x 10. Flash 4 claimed the first pin, the pool is 7, 4, and now the first pin
        // takes 7 and the second 4.
        for (size_t p = 0; p < pins.size(); ++p) {
            if (pins[p].name == name && claims[p] >= 0) {
                group.push_back(claims[p]);
                claims[p] = kPinFlashNotFound;
            }
        }
        // Pins without a position, or left when the pool runs out, keep the cleared claim and are
        // handled by the caller's last loop.
        for (size_t p = 0; p < pins.size() && !group.empty(); ++p) {
            if (pins[p].name != name || !pins[p].hasPosition)
                continue;
            size_t best = 0;
            double bestDist = CentreDistance(flashes[group[0]].centre, pins[p].position);
            for (size_t g = 1; g < group.size(); ++g) {
                double dist = CentreDistance(flashes[group[g]].centre, pins[p].position);
                if (dist < bestDist) {
                    best = g;
                    bestDist = dist;
                }
            }
            claims[p] = group[best];
            group.erase(group.begin() + static_cast<std::ptrdiff_t>(best));
        }
    }
}

// The flash at an unreferenced pin's position; kPinFlashNotFound when none is near enough.
int ChooseByPosition(const TPt<int>& at, const std::vector<PinMatchFlash>& flashes)
{
    std::vector<int> near;
    for (size_t f = 0; f < flashes.size(); ++f) {
        if (!flashes[f].hasPinRef && DistanceToExtents(flashes[f].extents, at) <= kPinMatchReach)
            near.push_back(static_cast<int>(f));
    }
    if (near.empty())
        return kPinFlashNotFound;
    if (near.size() == 1)
        return near[0];
    // A single flash under the point wins even over a larger one that is merely near.
    std::vector<int> containing;
    for (int f : near)
        if (flashes[f].extents.Contains(at))
            containing.push_back(f);
    if (containing.size() == 1)
        return containing[0];
    const std::vector<int>& pool = containing.empty() ? near : containing;
    int best = pool[0];
    for (size_t i = 1; i < pool.size(); ++i) {
        const PinMatchFlash& c = flashes[pool[i]];
        const PinMatchFlash& b = flashes[best];
        // Areas this close count as equal; then the nearer centre wins. Distances are compared in
        // whole units, so 10.2 and 10.9 tie and the earlier flash stays.
        if (std::fabs(c.apertureArea - b.apertureArea) <= 1e-12) {
            if (static_cast<long long>(CentreDistance(c.centre, at)) <
                static_cast<long long>(CentreDistance(b.centre, at)))
                best = pool[i];
        } else if (c.apertureArea > b.apertureArea) {
            best = pool[i];
        }
    }
    return best;
}

}  // namespace

long long DistanceToExtents(const TRct<int>& r, const TPt<int>& p)
{
    // Each axis gives 0 within the rectangle's span. For a box from 0 to 100 both ways, the point
    // (103, 104) gives 3 and 4, hence 5.
    double dx = p.x < r.x1 ? double(r.x1) - p.x : p.x > r.x2 ? double(p.x) - r.x2 : 0.0;
    double dy = p.y < r.y1 ? double(r.y1) - p.y : p.y > r.y2 ? double(p.y) - r.y2 : 0.0;
    return static_cast<long long>(std::sqrt(dx * dx + dy * dy));
}

PinMatchResult MatchPinsToCandidates(const std::string& refDes, const std::vector<PinMatchPin>& pins,
                                     const std::vector<PinMatchFlash>& candidates)
{
    PinMatchResult result;
    std::vector<int> claims(pins.size(), kPinFlashNotFound);
    std::vector<DuplicateClaim> dups;
    for (size_t f = 0; f < candidates.size(); ++f) {
        const PinMatchFlash& flash = candidates[f];
        if (!flash.hasPinRef || flash.refDes != refDes)
            continue;
        for (size_t p = 0; p < pins.size(); ++p) {
            if (pins[p].name != flash.pinName)
                continue;
            if (claims[p] < 0)
                claims[p] = static_cast<int>(f);
            else
                dups.push_back({flash.pinName, static_cast<int>(f), false});
            // Only the first pin of a name is claimed here; others of that name can get a flash in
            // SettleDuplicates.
            break;
        }
    }
    if (!dups.empty())
        SettleDuplicates(pins, candidates, dups, claims);

    result.flashOfPin.resize(pins.size(), kPinFlashNotFound);
    for (size_t p = 0; p < pins.size(); ++p) {
        if (claims[p] >= 0)
            result.flashOfPin[p] = claims[p];
        else if (!pins[p].hasPosition) {
            // The remaining pins are still matched, so the result is complete even when ok is
            // false.
            result.flashOfPin[p] = kPinPositionMissing;
            result.ok = false;
        } else
            result.flashOfPin[p] = ChooseByPosition(pins[p].position, candidates);
    }
    return result;
}
