// The decisions of identifying parts from a centroid list that need no window: which listed parts
// are queued, the rotation a placed part takes, which queued parts count as further instances of
// the one just defined, and the texts the run shows.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "assembly/bom/CentroidPart.h"

class CDbFlash;
class CFootPrint;
class CLayerTable;

inline constexpr int kCentroidDefaultTolerance = 2540;

// The fitted rotation f unless the picking fixed the orientation or the listed rotation c (turned
// by 180000 for a bottom part) is one of f's symmetric turns: with a symmetry of 90000 the turns
// f+90000, f+270000, f+180000 are tried in that order, with 180000 only f+180000.
int ChooseCentroidRotation(int fitted, bool orientationFixed, const CCentroidPart& part, int symmetry);
// The same with the fitted rotation and the symmetry taken from the footprint on the picked pins;
// false when the pins are not one instance of it (the rotation is left then).
bool ChooseCentroidRotationOn(CFootPrint& fp, const std::vector<CDbFlash*>& pins, int tolerance,
                              bool orientationFixed, const CCentroidPart& part, int& rotation);

// Further instances are found by the device name, else the part number, else the designator's
// leading letters; None when all are empty.
enum class CentroidKeyKind { None, Device, PartNumber, RefDesPrefix };
struct CentroidKey {
    CentroidKeyKind kind = CentroidKeyKind::None;
    std::string text;
};
CentroidKey GetCentroidKey(const CCentroidPart& part);
// The part's field of the key's kind equals the key's text (case counts).
bool MatchesCentroidKey(const CCentroidPart& part, const CentroidKey& key);

struct CentroidInstanceCount {
    int placed = 0;
    int candidates = 0;
};
// Every queued part matching the key is offered to place; a placed one leaves the queue, the
// others stay in their order.
CentroidInstanceCount PlaceAdditionalCentroidInstances(std::vector<CCentroidPart>& queue, const CentroidKey& key,
                                                       const std::function<bool(const CCentroidPart&)>& place);
// "Found 3 of 4 additional instances of "R10K"." or, nothing placed, "Found no additional
// instances of "R10K".".
std::string AdditionalInstancesText(const CentroidInstanceCount& count, const std::string& key);

// What the design offers the queue: its outer copper layers and the designators of its parts.
struct CentroidQueueInput {
    bool hasTop = false;
    bool hasBottom = false;
    // Keep: parts already named in the design are left out; otherwise they are about to go.
    bool keepExisting = true;
    std::set<std::string> existingRefDes;
};
struct CentroidQueue {
    // Empty when the queue may be used; else the warning to show, and nothing may change.
    std::string warning;
    std::vector<CCentroidPart> parts;
};
// Every side is checked before anything is decided, so that a list naming a missing side leaves
// the design's parts in place even when the user chose to delete them.
CentroidQueue BuildCentroidQueue(const std::vector<CCentroidPart>& list, const CentroidQueueInput& in);
// The design's side layers (of types Top and Bottom) and the designators of its parts.
CentroidQueueInput CentroidQueueInputFor(const CLayerTable& design, bool keepExisting);

// The tolerance as typed: a negative value is refused with the warning and the old value stays; 0
// is accepted.
bool AcceptCentroidTolerance(int value, int& tolerance, std::string& warning);
