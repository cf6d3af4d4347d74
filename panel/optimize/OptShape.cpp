/*
 * Reduces an image's outline to a few upright corner points or a circle, so that the optimiser can
 * work with widths, legs and notches. Construction runs the analysis: the long straight edges are
 * collected, 4, 6 or 8 of them go through the corner test, then the circle test is tried, and the
 * image's extents serve when both fail. A test writes the kind, points and alignment only once it
 * has passed, so a failed one leaves nothing for the next to undo. The measuring methods read the
 * points by fixed index and depend on the corner order set here.
 */
#include "panel/optimize/OptShape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "fab/ItemPolys.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "geom/Polygon.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/PanelBlock.h"

namespace {

int NearestInt(double v) { return static_cast<int>(v >= 0.0 ? v + 0.5 : v - 0.5); }

// Direction from a to b folded onto 0..179999: the sides of a corner test have no sense.
int FoldedDirection(const TPt<int>& a, const TPt<int>& b) { return AngleFrom(b, a) % 180000; }

// The borders count as inside, so an edge ending exactly on a corner passes. For a level side the
// box has no height and the point must lie on that very line.
bool InBox(const TPt<int>& a, const TPt<int>& b, const TPt<int>& p)
{
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

struct tagLongEdge {
    TPt<int> start;
    TPt<int> end;
    int length = 0;
};

// The long edges in outline order as the analysis keeps them: the first eight, then a longer one
// pushes out the shortest (the first of equals).
std::vector<tagLongEdge> LongEdges(const CPolygon& outline, int threshold)
{
    std::vector<tagLongEdge> kept;
    std::vector<tagPOLYEDGE> edges = outline.GetEdges();
    // An outline left open still closes back to its first corner.
    if (outline.GetCount() > 2 && outline.GetFirstCrn()->Loc() != outline.GetLastCrn()->Loc()) {
        tagPOLYEDGE closing;
        closing.start = outline.GetLastCrn()->Loc();
        closing.end = outline.GetFirstCrn()->Loc();
        edges.push_back(closing);
    }
    for (const tagPOLYEDGE& e : edges) {
        // Arcs are left out, so a rectangle with rounded corners still gives four edges; the
        // corner test extends them until they meet.
        if (e.arc)
            continue;
        const int length = NearestInt(PointDistance(e.start, e.end));
        if (length < threshold)
            continue;
        if (kept.size() < COptShape::kMaxPoints) {
            kept.push_back({e.start, e.end, length});
            continue;
        }
        size_t shortest = 0;
        for (size_t i = 1; i < kept.size(); ++i)
            if (kept[i].length < kept[shortest].length)
                shortest = i;
        if (length > kept[shortest].length) {
            // Erasing and then appending keeps the outline order. CornerTest needs it, because it
            // takes neighbours in this list as neighbouring sides.
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(shortest));
            kept.push_back({e.start, e.end, length});
        }
    }
    return kept;
}

}  // namespace

// The outline is a temporary that lives until the delegated constructor has returned, so the raw
// pointer stays valid for the whole analysis and must not be stored.
COptShape::COptShape(CPanelImage* image_) : COptShape(image_, image_ ? image_->GetOutline().get() : nullptr) {}

COptShape::COptShape(CPanelImage* image_, const CPolygon* outline) : image(image_)
{
    if (image)
        image->SetAnchor(ANCHOR_CENTER);
    Analyse(outline);
}

// The rectangle starts at (0, 0) and not at the extents' own corner; only its size matters,
// because an element measures the points from their centre. Empty extents give four equal points.
void COptShape::SetExtentsShape()
{
    kind = OPTSHAPE_EXTENTS;
    alignment = 0;
    const TRct<int> e = image ? image->Extents : TRct<int>(0, 0, 0, 0);
    const int w = e.IsEmpty() ? 0 : e.Width(), h = e.IsEmpty() ? 0 : e.Height();
    pointCount = 4;
    points[0] = TPt<int>(0, 0);
    points[1] = TPt<int>(w, 0);
    points[2] = TPt<int>(w, h);
    points[3] = TPt<int>(0, h);
}

void COptShape::Analyse(const CPolygon* outline)
{
    if (!outline || outline->GetCount() < 3) {
        SetExtentsShape();
        return;
    }
    const TRct<int> e = outline->GetExtents();
    if (e.IsEmpty()) {
        SetExtentsShape();
        return;
    }
    // Edges shorter than a tenth of the smaller extent do not count as sides. For an outline of
    // 5000 by 2000 the limit is 200, so a chamfer of 150 is dropped.
    const int threshold = NearestInt(0.1 * std::min(e.Width(), e.Height()));
    const std::vector<tagLongEdge> kept = LongEdges(*outline, threshold);
    const int n = static_cast<int>(kept.size());
    if (n == 4 || n == 6 || n == 8) {
        TPt<int> starts[kMaxPoints], ends[kMaxPoints];
        for (int i = 0; i < n; ++i) {
            starts[i] = kept[static_cast<size_t>(i)].start;
            ends[i] = kept[static_cast<size_t>(i)].end;
        }
        if (CornerTest(starts, ends, n))
            return;
    }
    if (CircleTest(*outline, e))
        return;
    SetExtentsShape();
}

bool COptShape::CornerTest(const TPt<int>* starts, const TPt<int>* ends, int n)
{
    for (int i = 1; i < n; ++i) {
        // Folding makes the sense of an edge irrelevant: 170000 against 80000 gives 90000, a right
        // angle. Less than one degree of error is accepted.
        const int d = std::abs(FoldedDirection(starts[i - 1], ends[i - 1]) - FoldedDirection(starts[i], ends[i]));
        if (std::abs(90000 - d) >= 1000)
            return false;
    }
    // Corner i is where side i - 1 meets side i, both extended, so side i runs from c[i] to c[i +
    // 1] and the last side closes to c[0].
    TPt<int> c[kMaxPoints];
    if (!LineIntersection(starts[n - 1], ends[n - 1], starts[0], ends[0], c[0]))
        return false;
    for (int i = 0; i + 1 < n; ++i)
        if (!LineIntersection(starts[i], ends[i], starts[i + 1], ends[i + 1], c[i + 1]))
            return false;
    // The real edge must lie between its two computed corners. An edge reaching beyond them means
    // that the corners do not describe the outline.
    for (int i = 0; i < n; ++i) {
        const TPt<int>& a = c[i];
        const TPt<int>& b = c[(i + 1) % n];
        if (!InBox(a, b, starts[i]) || !InBox(a, b, ends[i]))
            return false;
    }
    // Corner 0 starts the longest side; the closing side is the first candidate.
    int start = n - 1;
    int best = PointDistanceTrunc(c[n - 1], c[0]);
    for (int i = 0; i + 1 < n; ++i) {
        const int l = PointDistanceTrunc(c[i], c[i + 1]);
        if (l > best) {
            best = l;
            start = i;
        }
    }
    TPt<int> r[kMaxPoints];
    for (int i = 0; i < n; ++i)
        r[i] = c[(start + i) % n];

    // The turn is a whole number of degrees: a longest side at 30.2 degrees gives an alignment of
    // -30000, and the 0.2 left over is squared off below.
    const int degrees = NearestInt(AngleFrom(r[1], r[0]) / 1000.0);
    int angle = 0;
    if (degrees != 0) {
        angle = -degrees * 1000;
        TRct<int> box = TRct<int>::Empty();
        for (int i = 0; i < n; ++i)
            box.Union(r[i]);
        const TPt<int> centre(static_cast<int>((static_cast<int64_t>(box.x1) + box.x2) / 2),
                              static_cast<int>((static_cast<int64_t>(box.y1) + box.y2) / 2));
        for (int i = 0; i < n; ++i) {
            TPt<int> p = r[i] - centre;
            p.Rotate(angle);
            r[i] = p + centre;
        }
    }
    // Sides 0, 2, 4 and so on become level by sharing y, the sides between them upright by sharing
    // x. The fixed indexes and the exact angle comparison below rely on this.
    for (int i = 1; i < n; i += 2)
        r[i].y = r[i - 1].y;
    r[n - 1].x = r[0].x;
    for (int j = 2; j <= n - 2; j += 2)
        r[j - 1].x = r[j].x;

    // The expected direction of each side, starting with the long base. The -1 is the step of the
    // L, which goes up or down depending on which part is taller.
    if (n == 6 || n == 8) {
        static constexpr int kL[6] = {0, 90000, 180000, -1, 180000, 270000};
        static constexpr int kU[8] = {0, 90000, 180000, 270000, 180000, 90000, 180000, 270000};
        const int* want = n == 6 ? kL : kU;
        for (int i = 0; i < n; ++i)
            if (want[i] >= 0 && AngleFrom(r[(i + 1) % n], r[i]) != want[i])
                return false;
    }
    kind = n == 4 ? OPTSHAPE_RECT : n == 6 ? OPTSHAPE_L : OPTSHAPE_U;
    pointCount = n;
    for (int i = 0; i < n; ++i)
        points[i] = r[i];
    alignment = angle;
    return true;
}

bool COptShape::CircleTest(const CPolygon& outline, const TRct<int>& e)
{
    if (e.Height() <= 0)
        return false;
    const double ratio = static_cast<double>(e.Width()) / e.Height();
    if (ratio < 0.9 || ratio > 1.1)
        return false;
    // The trial circle is 10 percent larger than the larger extent. At 1000 by 1000 its radius is
    // 550: a round outline stays inside, while a square's corners, 707 from the centre, stick out
    // and fail.
    const int radius = NearestInt(std::max(e.Width(), e.Height()) * 1.1 * 0.5);
    const TPt<int> centre(static_cast<int>((static_cast<int64_t>(e.x1) + e.x2) / 2),
                          static_cast<int>((static_cast<int64_t>(e.y1) + e.y2) / 2));
    const std::unique_ptr<CZandroPoly> shape(PolygonToZandroPoly(outline));
    if (!shape)
        return false;
    const CZandroPoly circle(CZandroPt(centre.x, centre.y), radius, 0);
    const std::unique_ptr<CZandroPolyList> outside(shape->Subtract(circle));
    if (outside && !outside->IsEmpty())
        return false;
    CZandroPt onCircle, onOutline;
    // With the outline wholly inside the trial circle, its point nearest to the circle's edge is
    // the one farthest from the centre, and that distance becomes the radius.
    shape->DDistEdge2Edge(circle, onCircle, onOutline);
    const int rho = PointDistanceTrunc(centre, TPt<int>(onOutline.x, onOutline.y));
    kind = OPTSHAPE_CIRCLE;
    pointCount = 2;
    points[0] = centre;
    points[1] = TPt<int>(centre.x + rho, centre.y);
    alignment = 0;
    return true;
}

TRct<int> COptShape::GetExtents() const
{
    if (pointCount < 2)
        return image ? image->Extents : TRct<int>(0, 0, 0, 0);
    if (kind == OPTSHAPE_CIRCLE) {
        const int r = PointDistanceTrunc(points[0], points[1]);
        return TRct<int>(points[0].x - r, points[0].y - r, points[0].x + r, points[0].y + r);
    }
    TRct<int> box = TRct<int>::Empty();
    for (int i = 0; i < pointCount; ++i)
        box.Union(points[i]);
    return box;
}

int COptShape::Width() const
{
    const TRct<int> e = GetExtents();
    return e.IsEmpty() ? 0 : e.Width();
}

int COptShape::Height() const
{
    const TRct<int> e = GetExtents();
    return e.IsEmpty() ? 0 : e.Height();
}

// Example: (0,0) (100,0) (100,40) (30,40) (30,90) (0,90) has a step of 50, its left part is taller
// and the leg is 30 wide.
int COptShape::StepHeight() const { return kind == OPTSHAPE_L ? std::abs(points[3].y - points[4].y) : 0; }

bool COptShape::LeftTaller() const { return kind == OPTSHAPE_L && points[3].y < points[4].y; }

int COptShape::LegWidth() const
{
    if (kind != OPTSHAPE_L)
        return 0;
    return LeftTaller() ? points[4].x - points[5].x : points[2].x - points[3].x;
}

// Example: (0,0) (100,0) (100,60) (80,60) (80,20) (25,20) (25,60) (0,60) gives a right leg of 20,
// a left leg of 25, a notch of 55 and a base of 20.
int COptShape::RightLeg() const { return kind == OPTSHAPE_U ? std::abs(points[2].x - points[3].x) : 0; }
int COptShape::LeftLeg() const { return kind == OPTSHAPE_U ? std::abs(points[6].x - points[7].x) : 0; }
int COptShape::NotchWidth() const { return kind == OPTSHAPE_U ? std::abs(points[4].x - points[5].x) : 0; }
int COptShape::BaseThickness() const { return kind == OPTSHAPE_U ? std::abs(points[4].y - points[1].y) : 0; }
int COptShape::Radius() const { return kind == OPTSHAPE_CIRCLE ? std::abs(points[1].x - points[0].x) : 0; }

std::unique_ptr<CZandroPoly> COptShape::MakePoly() const
{
    if (pointCount < 2)
        return nullptr;
    if (kind == OPTSHAPE_CIRCLE) {
        const int r = Radius();
        if (r <= 0)
            return nullptr;
        return std::make_unique<CZandroPoly>(CZandroPt(points[0].x, points[0].y), r, 0);
    }
    // The library's outlines run counter-clockwise.
    double twiceArea = 0.0;
    // The sign of the area tells the sense of the points; a negative one makes the loop below hand
    // them over backwards. The sum is kept in double because products of coordinates can exceed 32
    // bits.
    for (int i = 0; i < pointCount; ++i) {
        const TPt<int>& a = points[i];
        const TPt<int>& b = points[(i + 1) % pointCount];
        twiceArea += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    CZandroPt pts[kMaxPoints];
    for (int i = 0; i < pointCount; ++i) {
        const TPt<int>& p = points[twiceArea >= 0.0 ? i : pointCount - 1 - i];
        pts[i] = CZandroPt(p.x, p.y);
    }
    auto poly = std::make_unique<CZandroPoly>(pts, pointCount);
    if (poly->IsDegenerate())
        return nullptr;
    return poly;
}
