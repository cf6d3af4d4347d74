#pragma once
// The geometry of the feature records: angles about a centre, arcs flattened into points, paths
// stroked into aperture graphics, and the extents of arcs.
#include <cstdint>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "libs/ipc2581/Features.h"

namespace pxdb {
class CGraphic;
class CPrimitive;
}  // namespace pxdb

namespace Mivvet {

// The angle of a point about a centre, 0 to 359999 thousandths of a degree.
int AngleFrom(const TPt<int>& p, const TPt<int>& centre);
// The sweep from start to end about the centre, 0 to 360000, in the given sense; a full turn when
// the two points are the same.
int SweepTo(const TPt<int>& start, const TPt<int>& end, const TPt<int>& centre, bool clockwise);
// Square root truncated.
int Distance(const TPt<int>& a, const TPt<int>& b);

// The rectangle an arc covers.
TRct<int> GetArcExtents(TPt<int> start, TPt<int> end, const TPt<int>& centre, int radius, bool clockwise);

// The step (thousandths of a degree) at which an arc of this radius (database units) is
// flattened: 5 degrees, or less so that no chord lies farther than kArcChordError from the arc;
// at least kArcShortestStep.
constexpr double kArcChordError = 5.0;
constexpr int kArcShortestStep = 100;
int ArcFlattenStep(double radius);

// The points of an outline with its arcs flattened at their radius's step from the start, closed,
// each grown into `extents`; empty for an empty outline. An arc corner without an end corner is
// dropped.
std::vector<TPt<int>> FlattenCorners(const CVertexArray& corners, TRct<int>& extents, int rotation, bool mirror);

// Appends the primitives to a graphic.
void AddCircle(pxdb::CGraphic& g, const TPt<int>& centre, int diameter, bool dark);
void AddLine(pxdb::CGraphic& g, const TPt<int>& start, const TPt<int>& end, int width, bool dark);
void AddArc(pxdb::CGraphic& g, const TPt<int>& start, const TPt<int>& end, const TPt<int>& centre, bool clockwise,
            bool dark, int width);
// False when there are no points. The flags go into the element's flags word.
bool AddPolygon(pxdb::CGraphic& g, const std::vector<TPt<int>>& points, bool dark, std::uint32_t flags = 0);

// The strokes of a path into the graphic: end circles for an open path, lines and arcs between;
// false when the path is empty.
bool AddStrokes(pxdb::CGraphic& g, const CVertexArray& corners, bool dark, int width, int rotation, bool mirror);

// Moves every primitive of `from` to the end of `to`.
void AppendGraphic(pxdb::CGraphic& to, const pxdb::CGraphic& from);

// The database's shape of a reader shape code (0 round ... 14 custom), and setting it.
int DatabaseShape(int code);
void SetPrimitiveShape(pxdb::CPrimitive* prim, int code);
// A new graphic drawing a primitive (its own graphic copied; round, rectangular and oblong
// shapes drawn); null for the other shapes.
pxdb::CGraphic* GraphicOfPrimitive(const pxdb::CPrimitive& prim);

}  // namespace Mivvet
