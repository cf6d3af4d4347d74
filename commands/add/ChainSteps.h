// The steps of the point chain: what each kind of chain adds for a straight step, an arc tangent to
// the chain's end and a three-point arc; the tangent reference at the chain's end; the polyline and
// the mill path that grow as one item.
#pragma once

#include <cstdint>
#include <memory>

#include "core/TPt.h"
#include "geom/Polygon.h"

class CDbItem;
class CLayer;

enum ChainKind : int {
    kChainDraw = 0,
    kChainSlot = 1,
    kChainRout = 2,
    kChainMillPath = 3,
    kChainVCut = 4,
    kChainPolyline = 5,
};

// The element the chain goes on from: a line from the far point to the joint, or an arc about the
// centre running into the joint in its direction.
struct tagTANGENTREF {
    bool valid = false;
    TPt<int> farPoint{0, 0};
    bool isArc = false;
    TPt<int> centre{0, 0};
    bool cw = false;
    TPt<int> joint{0, 0};
};

// A point D such that D -> joint is the tangent direction at the joint.
TPt<int> TangentDirectionPoint(const tagTANGENTREF& ref);
// The reference from the item's last element at its end, or its first element at its start
// (reversed). Draws, arcs, slots, open polylines and mill paths; false for anything else.
bool SetTangentFromItem(tagTANGENTREF& ref, const CDbItem& item, bool atStart);
// The last edge of a corner list (whatever its closed and filled flags), and of an outline.
bool SetTangentFromCorners(tagTANGENTREF& ref, const CPolygon::Corners& corners);
bool SetTangentFromOutline(tagTANGENTREF& ref, const CPolygon* outline);
// The reference from the draw, arc, open polyline, slot or mill path of the layer that touches the
// square of +-1,270 units about the point and ends (or starts) there: an exact end wins, else the
// nearest end under 2,540; the point moves onto that end. False (and the reference invalid) when
// no item is found.
bool SetTangentAtPoint(tagTANGENTREF& ref, CLayer& layer, TPt<int>& point);
// An arc reference moves the end onto the tangent line through the joint; false when it falls on
// the joint or behind it. Other references keep the end.
bool TangentLineSnap(const tagTANGENTREF& ref, const TPt<int>& joint, TPt<int>& end);
// The arc from the joint to the end that leaves the joint along the reference's tangent; false
// without a valid reference or with the end on the tangent line.
bool TangentArcTo(const tagTANGENTREF& ref, const TPt<int>& joint, const TPt<int>& end, TPt<int>& centre, bool& cw);

// What the step makers work with: the chain's kind and modes, what it captured at its start and
// the item that grows.
struct tagCHAINSTEPS {
    int kind = kChainDraw;
    bool arc = false;
    bool tangent = false;
    int dcode = 0;
    int tool = 0;
    TPt<int> point{0, 0};  // the chain's end
    std::int64_t polyline = -1;  // store index of the polyline under construction
    std::int64_t millPath = -1;  // and of the mill path
    bool atStart = false;  // the mill path grows at its start
    int savedCompensation = 0;  // the mill path's compensation before the edit
    int savedCompIndex = -1;
    std::int64_t joinCandidate = -1;  // an item the next step joins to the one under construction
    std::int64_t takenUp = -1;  // the existing mill path the one under construction began from
    bool closeRequested = false;  // the next step ends the one under construction
    tagTANGENTREF ref;
};

// A straight step from the chain's end (in tangent mode snapped onto the tangent of an arc), a
// tangent arc, or the arc through the point on the curve to the end, made as the chain's kind
// asks, each in its own undo frame. False when nothing was added.
bool ChainStraightStep(tagCHAINSTEPS& s, CLayer& layer, const TPt<int>& end);
bool ChainTangentArcStep(tagCHAINSTEPS& s, CLayer& layer, const TPt<int>& end);
bool ChainThreePointStep(tagCHAINSTEPS& s, CLayer& layer, const TPt<int>& end, const TPt<int>& onCurve);
// Where the chain goes on after a step: the end of the layer's last item (its start when the mill
// path grows at its start).
TPt<int> ChainEndAfterStep(const tagCHAINSTEPS& s, CLayer& layer);

// Which end of the path from S to E a step from P to Q grows, and whether the step is turned
// round. False for a closed path (S = E).
bool ChooseMillPathEnd(const TPt<int>& p, const TPt<int>& q, const TPt<int>& s, const TPt<int>& e, bool& atStart,
                       bool& reversed);
// The join candidate, a mill path, becomes the one under construction: its compensation saved and
// switched off. False when the candidate is no live mill path.
bool TakeUpMillPath(tagCHAINSTEPS& s, CLayer& layer);
// Releases the mill path under construction: it gets its saved compensation back and its offset
// path is discarded.
void FinishMillPathEdit(tagCHAINSTEPS& s, CLayer& layer);

// An item of the layer whose end or start is at the point: one exactly there (within +-square)
// wins, else the nearest end or start under nearLimit. Draws, arcs and open polylines, or mill
// paths. Index -1 when none.
struct tagCHAINPICK {
    std::int64_t index = -1;
    bool atStart = false;
    TPt<int> end{0, 0};
};
tagCHAINPICK FindChainEnd(CLayer& layer, const TPt<int>& point, int square, double nearLimit, bool millPaths);
// The item (draw, arc or polyline) as an open polyline of its D-code, reversed on request.
class CDbPoly;
std::unique_ptr<CDbPoly> PolylineFromItem(const CDbItem& item, bool reversed);
