// Segment Arcs: arc items become chains of draws whose chords each span at most the chord angle,
// the arcs of mill paths become chords, and mill circles become segmented mill paths.
#pragma once

#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CDbItem;
class CLayer;
class CLayerTable;

constexpr int kCmdSegmentArcs = 2263;

// The "Segment Arcs" dialog's model (resource 5330): the chord angle in whole degrees.
class CSegmentArcsDialog {
public:
    void Open();
    // OK: 0 or less becomes 1, 180 or more becomes 90.
    void Accept();
    std::string chordText;
};
// The chord angle of the settings within 1 to 179.
int ChordAngleDegrees();

// The intermediate points of the arc at every whole multiple of the step (thousandths of a
// degree) strictly inside its sweep, each the start turned about the centre.
std::vector<TPt<int>> ArcChordPoints(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                                     int step);

// How the arcs of a mill path are chosen: those the pick or the window marked, or every one.
enum class MillArcs { Marked, All };
// Marks the arcs of the mill path that lie in the rectangle grown by half its tool size (64-bit
// inside, so the whole plane is a rectangle too); true when any does.
bool MarkMillPathArcs(CDbItem& millPath, const TRct<int>& rect);

// Each in the open frame; false when the user broke off.
bool SegmentArcItem(CLayer& layer, CDbItem& arc, int chordDegrees);
bool SegmentMillPath(CLayer& layer, CDbItem& millPath, MillArcs which);
bool SegmentMillCircle(CLayer& layer, CDbItem& millCircle);
// The list in one frame with the caption; the number of items replaced.
int SegmentList(CLayerTable& design, const std::vector<CDbItem*>& items, const char* caption, MillArcs which);
