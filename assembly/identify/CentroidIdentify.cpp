/*
 * Turns an imported centroid list into a queue of parts to place, then settles the rotation of a
 * placed part and finds its further instances in the queue. CentroidQueueInputFor gathers what
 * BuildCentroidQueue needs to know of the design; GetCentroidKey then takes a key from one part,
 * and PlaceAdditionalCentroidInstances runs through the queue with it. Nothing is kept between
 * calls: queue, key and tolerance belong to the caller. Angles are in thousandths of a degree.
 */
#include "assembly/identify/CentroidIdentify.h"

#include <string>
#include <utility>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/FootprintFit.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"

namespace {

constexpr int kFullTurn = 360000;

int Normalized(int angle) {
    // The remainder keeps the sign of the angle, so -90000 stays negative here and becomes 270000
    // on return.
    int a = angle % kFullTurn;
    return a < 0 ? a + kFullTurn : a;
}

// The result points into the part or at the caller's prefix string, so both must outlive its use.
// Null means there is no key to compare.
const std::string* KeyField(const CCentroidPart& part, CentroidKeyKind kind, std::string& prefix) {
    switch (kind) {
        case CentroidKeyKind::Device:
            return &part.deviceName;
        case CentroidKeyKind::PartNumber:
            return &part.partNumber;
        case CentroidKeyKind::RefDesPrefix:
            prefix = GetRefDesPrefix(part.refDes);
            return &prefix;
        case CentroidKeyKind::None:
            break;
    }
    return nullptr;
}

}  // namespace

int ChooseCentroidRotation(int fitted, bool orientationFixed, const CCentroidPart& part, int symmetry) {
    int f = Normalized(fitted);
    if (orientationFixed) return f;
    // Lists carry the bottom rotation as seen from the top.
    int c = Normalized(part.side == CENTROID_SIDE_BOTTOM ? part.rotation + 180000 : part.rotation);
    if (f == c) return f;
    // The listed rotation is taken only on an exact match with a symmetric turn. Fitted 0 and a
    // bottom part listed at 90000 give c = 270000: a symmetry of 90000 returns 270000, while
    // 180000 tries only 180000 and keeps 0.
    if (symmetry == 90000) {
        for (int turn : {90000, 270000, 180000})
            if (Normalized(f + turn) == c) return c;
    } else if (symmetry == 180000) {
        if (Normalized(f + 180000) == c) return c;
    }
    return f;
}

bool ChooseCentroidRotationOn(CFootPrint& fp, const std::vector<CDbFlash*>& pins, int tolerance,
                              bool orientationFixed, const CCentroidPart& part, int& rotation) {
    bool found = false;
    const int fitted = GetInstanceRotation(fp, pins, tolerance, found);
    if (!found) return false;
    rotation = ChooseCentroidRotation(fitted, orientationFixed, part, fp.GetSymmetryAngle());
    return true;
}

CentroidKey GetCentroidKey(const CCentroidPart& part) {
    if (!part.deviceName.empty()) return {CentroidKeyKind::Device, part.deviceName};
    if (!part.partNumber.empty()) return {CentroidKeyKind::PartNumber, part.partNumber};
    std::string prefix = GetRefDesPrefix(part.refDes);
    if (!prefix.empty()) return {CentroidKeyKind::RefDesPrefix, std::move(prefix)};
    return {};
}

bool MatchesCentroidKey(const CCentroidPart& part, const CentroidKey& key) {
    std::string prefix;
    const std::string* field = KeyField(part, key.kind, prefix);
    // A kind of None gives a null field and so matches no part, not even one whose fields are
    // empty.
    return field && *field == key.text;
}

CentroidInstanceCount PlaceAdditionalCentroidInstances(std::vector<CCentroidPart>& queue, const CentroidKey& key,
                                                       const std::function<bool(const CCentroidPart&)>& place) {
    CentroidInstanceCount count;
    if (key.kind == CentroidKeyKind::None) return count;
    std::vector<CCentroidPart> left;
    left.reserve(queue.size());
    for (CCentroidPart& part : queue) {
        if (MatchesCentroidKey(part, key)) {
            ++count.candidates;
            // Without a place function the matches are still counted but stay queued. The callback
            // must not add to or remove from the queue, which is being iterated here; the part is
            // moved only after it was refused, so the callback sees it whole.
            if (place && place(part)) {
                ++count.placed;
                continue;
            }
        }
        left.push_back(std::move(part));
    }
    queue = std::move(left);
    return count;
}

std::string AdditionalInstancesText(const CentroidInstanceCount& count, const std::string& key) {
    if (count.placed == 0) return "Found no additional instances of \"" + key + "\".";
    return "Found " + std::to_string(count.placed) + " of " + std::to_string(count.candidates) +
           " additional instances of \"" + key + "\".";
}

CentroidQueue BuildCentroidQueue(const std::vector<CCentroidPart>& list, const CentroidQueueInput& in) {
    CentroidQueue out;
    if (list.empty()) {
        out.warning = "No centroid information imported!";
        return out;
    }
    if (!in.hasTop && !in.hasBottom) {
        out.warning = "The top and/or bottom layer must exist to add parts, aborting identification!";
        return out;
    }
    for (const CCentroidPart& part : list) {
        if (part.side == CENTROID_SIDE_TOP && !in.hasTop) {
            out.warning = "Part \"" + part.refDes +
                          "\" is on the top layer, the top layer does not exist, aborting identification!";
            // Parts queued before the offending one are dropped, so a warning comes with an empty
            // queue.
            out.parts.clear();
            return out;
        }
        if (part.side == CENTROID_SIDE_BOTTOM && !in.hasBottom) {
            out.warning = "Part \"" + part.refDes +
                          "\" is on the bottom layer, the bottom layer does not exist, aborting identification!";
            out.parts.clear();
            return out;
        }
        // Comes after the side checks, so a part already in the design still aborts the run when
        // its layer is missing. A part with an undefined side passes both checks and is queued.
        if (in.keepExisting && in.existingRefDes.count(part.refDes)) continue;
        out.parts.push_back(part);
    }
    return out;
}

CentroidQueueInput CentroidQueueInputFor(const CLayerTable& design, bool keepExisting) {
    CentroidQueueInput in;
    in.hasTop = design.GetTopLayer() != nullptr;
    in.hasBottom = design.GetBottomLayer() != nullptr;
    in.keepExisting = keepExisting;
    for (const CPartBlock* part : design.GetPartBlocks())
        if (part) in.existingRefDes.insert(part->GetRefDes());
    return in;
}

bool AcceptCentroidTolerance(int value, int& tolerance, std::string& warning) {
    if (value < 0) {
        warning = "Tolerance must be a positive value!";
        return false;
    }
    warning.clear();
    tolerance = value;
    return true;
}
