/*
 * Recognises a custom aperture, drawn as polygons, as one of the built-in shapes and can put the
 * built-in aperture in its place. A graphic becomes a polygon list, which is cleaned and sent by
 * polygon count and voids to the solid, donut or thermal matcher. Contour classifiers return a
 * shape code or -1 and leave the measurements in shared members, from which the aperture is built,
 * so those members must be reset and read in step. A candidate is returned once its own outline
 * equals the cleaned polygons within tolerance. The last functions swap matched apertures into a
 * list by D-code while carrying over the old attributes.
 */
#include "apertures/IntrinsicMatcher.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "apertures/ApNumText.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/ConvertTolerance.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "core/Exceptions.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPoly.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kMatchSection = "Settings";

using PolyListOwner = std::unique_ptr<CZandroPolyList>;

// Straight distance between the ends, also for arcs: a half circle of radius 50 measures 100, not
// its arc length, and an arc that closes on itself measures 0.
double ChordOf(const CZandroPEdge* e) { return e->GetStart().DDist(e->GetEnd()); }
double DirectionOf(const CZandroPEdge* e) { return e->Angle(); }
double DirectionOf(const CZandroPt& from, const CZandroPt& to) { return to.Angle(from); }

// Rounded to 0.1 degree, in thousandths, reduced by the period.
int RoundAngleOf(double degrees, int period)
{
    // Rounding first lets nearly equal directions give the same integer: 45.04 degrees becomes 450
    // tenths and then 45000.
    const double tenths = std::round(degrees * 10.0);
    const int milli = ZTrunc(tenths / 10.0 * 1000.0);
    // The remainder keeps the sign of a negative angle, so it is lifted into 0..359999 before the
    // period is applied. For example -30 degrees with a period of 180000 goes from -30000 to
    // 330000 and then to 150000.
    long long a = milli % 360000;
    if (a < 0)
        a += 360000;
    // The period is the symmetry of the shape, such as 90000 for a square. A period of 0 or 360000
    // leaves the full circle.
    if (period > 0 && period < 360000)
        a %= period;
    return static_cast<int>(a);
}

// Left turn of theta between p and n reads theta.
double FoldedCornerAngle(const CZandroPEdge* p, const CZandroPEdge* n)
{
    // Folding makes a right angle read 90 whichever way the contour turns. A left turn of 60 gives
    // 240 and folds to 60, while a right turn of 60 gives 120 and stays there.
    double a = NormalizeAngle(n->GetTangentAngleAtStart() - (p->GetTangentAngleAtEnd() + 180.0));
    if (a > 180.0)
        a -= 180.0;
    return a;
}

// The same measure without the fold, so left and right turns stay apart: a left turn of 60 reads
// 240, a right turn of 60 reads 120.
double RawCornerAngle(const CZandroPEdge* p, const CZandroPEdge* n)
{
    return NormalizeAngle(n->GetTangentAngleAtStart() - (p->GetTangentAngleAtEnd() + 180.0));
}

// A left turn of 90 degrees reads 270.
double TurnValue(const CZandroPEdge* p, const CZandroPEdge* n)
{
    return NormalizeAngle(p->GetTangentAngleAtEnd() - n->GetTangentAngleAtStart());
}

bool StartsWithUserAbort(const std::string& text)
{
    static const char kAbort[] = "user abort";
    if (text.size() < 10)
        return false;
    // The comparison ignores case and looks at the ten characters of the phrase, so a longer text
    // that begins with it also matches. The cast is needed because tolower is undefined for
    // negative char values.
    for (int i = 0; i < 10; ++i)
        if (std::tolower(static_cast<unsigned char>(text[static_cast<size_t>(i)])) != kAbort[i])
            return false;
    return true;
}

// Callers use this to hold back message boxes while a macro runs; the log lines are written either
// way.
bool MacroIsRunning() { return GetDesignEnv().MacroRunning != 0; }

// Flags, negative draw mode, the two low export bits and the use count pass to a replacement.
struct CarriedAttributes {
    uint32_t flags = 0;
    int32_t drawMode = AP_DRAW_TRANSPARENT;
    uint8_t exportBits = 0;
    int useCount = 0;
    // The values are copied here, so the object must be built while the old aperture is still in
    // place; it can then be written onto the replacement after the old one has left the list.
    explicit CarriedAttributes(const CAperture& ap)
        : flags(ap.GetFlags()), drawMode(ap.GetNegDrawMode()), exportBits(ap.GetExportBits() & 3),
          useCount(ap.GetUseCount())
    {
    }
    void WriteOnto(CAperture& ap) const
    {
        ap.SetFlags(flags);
        ap.SetNegDrawMode(drawMode);
        ap.SetExportBits(exportBits);
        ap.SetUseCount(useCount);
    }
};

}  // namespace

// ---------------------------------------------------------------- settings

int CIntrinsicMatcher::GetIntrinsicStepCount(bool automatic)
{
    // With steps switched off the match makes a single pass at the full tolerance.
    if (ProfileGetInt(kMatchSection, "C2I_UseSteps", 1) == 0)
        return 1;
    const int n = automatic ? ProfileGetInt(kMatchSection, "C2I_NumStepsAutomatic", 2)
                            : ProfileGetInt(kMatchSection, "C2I_NumSteps", 5);
    // A count of zero or less becomes 1, which keeps the division by the step count in Steps
    // valid.
    return n <= 0 ? 1 : n;
}

double CIntrinsicMatcher::GetIntrinsicTolerance(bool automatic)
{
    // The automatic setting is an integer in hundredths of a percent unit: the default 10 gives
    // 0.10, which MatchPolyList applies as 0.10 percent of the shorter box side.
    if (automatic)
        return ProfileGetInt(kMatchSection, "Custom to Intrinsic Automatic Tolerance", 10) / 100.0;
    return CustomToIntrinsicTolerance();
}

void SaveIntrinsicTolerance(double tolerance) { SetCustomToIntrinsicTolerance(tolerance); }

bool CheckIntrinsicTolerance(std::string_view text, double& value) { return ValidateConvertTolerance(text, value); }

void CIntrinsicMatcher::SetAngleTolerance()
{
    // The result is in thousandths of a degree: below 2.0 allows 1 degree, 2.0 up to but not
    // including 5.0 allows 2, and 5.0 or more allows 3. It follows from tolerance, so it must be
    // called again whenever tolerance changes.
    angleTolerance = tolerance < 2.0 ? 1000 : tolerance < 5.0 ? 2000 : 3000;
}

// Clears what one contour classification leaves behind. Tolerances, the custom area, the name and
// the thermal measurements stay as they are, and the edge pointers are just dropped because they
// are borrowed from a contour.
void CIntrinsicMatcher::Reset()
{
    cornerStyle = AP_CORNER_PLAIN;
    cornerSize = 0;
    width = height = rotation = cornerMask = polygonCorner = 0;
    std::fill(std::begin(edges), std::end(edges), nullptr);
    edgeCount = 0;
}

// ---------------------------------------------------------------- entries

CAperture* CIntrinsicMatcher::MatchCustom(const CCustomAp& definition, double tol, int steps)
{
    // The name is still recorded when there is no graphic; the null result then means no match.
    if (!definition.graphic) {
        customName = definition.name;
        return nullptr;
    }
    return MatchGraphic(*definition.graphic, definition.name, tol, steps);
}

// Tries tight tolerances first, so that the closest fit wins over a looser shape. With a tolerance
// of 0.5 and 5 steps the passes run at 0.1, 0.2, 0.3, 0.4 and 0.5, and stop at the first match.
CAperture* CIntrinsicMatcher::Steps(CZandroPolyList* list, double tol, int steps)
{
    CAperture* result = nullptr;
    for (int i = 1; i <= steps && !result; ++i) {
        // The last pass takes the requested value itself instead of a product that may carry a
        // floating-point error.
        tolerance = i == steps ? tol : tol / steps * i;
        SetAngleTolerance();
        // MatchPolyList merges and rewrites the edges it is given, so each pass needs a fresh
        // copy; otherwise a looser pass would start from already altered polygons.
        PolyListOwner copy(list->Copy(CZandroPt(0, 0)));
        if (copy)
            result = MatchPolyList(*copy);
    }
    return result;
}

CAperture* CIntrinsicMatcher::MatchGraphic(const CGraphic& graphic, const std::string& name, double tol, int steps)
{
    customName = name;
    // Steps overwrites the tolerance member on each pass. The caller's value is kept here and put
    // back below, since one matcher may go on to handle further definitions with the same setting.
    const double kept = tolerance;
    if (steps < 1)
        steps = 1;
    CAperture* result = nullptr;
    PolyListOwner list;
    try {
        list.reset(graphic.MakePolyList(nullptr, true));
        if (list && !list->IsEmpty()) {
            list->RecomputeBBox();
            // The area is taken before any clean-up, so that MatchByArea compares with the shape
            // as drawn. It covers the whole list, not one polygon.
            customArea = list->Area();
            result = Steps(list.get(), tol, steps);
        }
    } catch (const CMallocException&) {
        // Failures inside the try block end as a null result, the same as no match, so a caller
        // converting many definitions can go on with the next one.
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        if (!MacroIsRunning())
            ReportError("Memory allocation failure.", -2);
        result = nullptr;
    } catch (const std::bad_alloc&) {
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        if (!MacroIsRunning())
            ReportError("Memory allocation failure.", -2);
        result = nullptr;
    } catch (const CZandroException&) {
        result = nullptr;
    } catch (const CCommandAbortException& e) {
        const std::string text = e.GetReason() ? e.GetReason() : "";
        // An abort without a reason passes silently. One that starts with the user abort phrase is
        // logged without a message box, since the user already knows about it; other reasons get
        // both.
        if (!text.empty()) {
            if (!StartsWithUserAbort(text))
                ShowMessage(MsgOk | e.GetMsgIcon(), e.GetTitle() ? e.GetTitle() : "", text);
            AddLogLine(text, e.GetLogType());
        }
        result = nullptr;
    } catch (...) {
        CCustomAp::ReportMatchError("Unknown exception during customs to intrinsice processing", customName);
        result = nullptr;
    }
    // Reached after a normal end and after each handler above, so an exception does not leave a
    // step's smaller tolerance behind.
    tolerance = kept;
    return result;
}

CAperture* CIntrinsicMatcher::MatchCustomWithSettings(const CCustomAp& definition, bool automatic)
{
    // Uses the tolerance member as it stands, so the caller must set it first; the flag here
    // selects just the number of steps.
    return MatchCustom(definition, tolerance, GetIntrinsicStepCount(automatic));
}

CAperture* CIntrinsicMatcher::MatchCustomAperture(CAperture& customAperture, bool automatic)
{
    auto* custom = dynamic_cast<CApCustom*>(&customAperture);
    CCustomAp* def = custom ? custom->GetCustomAp() : nullptr;
    if (!def)
        return nullptr;
    CAperture* result = MatchCustomWithSettings(*def, automatic);
    // The match was made on the definition in its own position, so the turn of this particular
    // aperture is added to whatever rotation the match found. The caller owns the returned
    // aperture.
    if (result && customAperture.GetRotation() != 0)
        result->SetRotation(customAperture.GetRotation() + result->GetRotation());
    return result;
}

// Cleans the list in place, builds a candidate, and then proves it by comparing outlines. The
// classifiers may therefore leave some properties untested: a wrong guess costs a failed match,
// not a wrong shape. The caller owns the result.
CAperture* CIntrinsicMatcher::MatchPolyList(CZandroPolyList& list)
{
    Reset();
    list.RecomputeBBox();
    const CZandroRect& box = list.BBox();
    // The tolerance is a percentage of the shorter side of the box. A box of 60000 by 40000 with a
    // tolerance of 0.5 gives 200 units, and the second clean-up call below then gets 20.
    linearTolerance = ZRound(std::min(box.Width(), box.Height()) * tolerance / 100.0);
    const int L = linearTolerance;
    list.UnsegmentCorners(3, L);
    list.Unsegment(5, L / 10);
    list.MergeColinearEdges(L);
    // The clean-up can move or remove vertices, so the box is taken again before the matchers read
    // it.
    list.RecomputeBBox();

    std::unique_ptr<CAperture> ap;
    // Several separate polygons can only be a thermal here, one polygon with a void a donut, and
    // one without voids a solid shape. An empty list leaves the candidate null.
    if (list.NumPolys() > 1)
        ap.reset(MatchThermal(list));
    else if (CZandroPoly* p = list.GetFirstPoly()) {
        if (p->HasVoids())
            ap.reset(MatchDonut(*p));
        else
            ap.reset(MatchSolid(*p));
    }
    if (!ap)
        return nullptr;

    // A rotation rounded to 0.1 degree is tried first, so that a measured 44980 becomes a plain
    // 45000 if the outline still fits.
    const int r = ap->GetRotation();
    const int rounded = ZTrunc(std::round(r / 1000.0 * 10.0) / 10.0 * 1000.0);
    ap->SetRotation(rounded);
    // The graphic and outlines held by the aperture belong to its earlier rotation. They are
    // dropped so that GetOutline answers for the new one.
    ap->FreeGraphic();
    ap->DropOutlines();
    CZandroPolyList* outline = ap->GetOutline();
    if (outline && outline->Equal(list, L))
        return ap.release();
    // The rounded angle did not fit, so the measured one gets its turn; on a large shape even a
    // twentieth of a degree can move the corners beyond the tolerance. If this fails too, the
    // candidate is deleted with its owner.
    ap->SetRotation(r);
    ap->FreeGraphic();
    ap->DropOutlines();
    outline = ap->GetOutline();
    if (outline && outline->Equal(list, L))
        return ap.release();
    return nullptr;
}

// ---------------------------------------------------------------- contours

bool CIntrinsicMatcher::CollectEdges(CZandroPEdgeList& contour)
{
    if (contour.IsEmpty())
        return false;
    // The turn tests expect one direction of travel, in which a convex corner is a left turn, so a
    // contour with negative area is reversed first.
    if (contour.Area() < 0.0)
        contour.Reverse();
    // From here up to eight of the longest edges are kept in contour order. They are borrowed
    // pointers, valid only while the contour lives and is not merged again.
    edgeCount = 0;
    double shortest = 0.0;
    auto recompute = [&]() {
        shortest = ChordOf(edges[0]);
        for (int i = 1; i < edgeCount; ++i)
            shortest = std::min(shortest, ChordOf(edges[i]));
    };
    for (auto* n = contour.GetFirst(); n; n = contour.GetNext(n)) {
        CZandroPEdge* e = n->Obj();
        if (edgeCount < 8) {
            edges[edgeCount++] = e;
            if (edgeCount == 8)
                recompute();
            continue;
        }
        if (ChordOf(e) < shortest)
            continue;
        int drop = 0;
        // The exact comparison of doubles works because the shortest value was computed from these
        // same edges by the same function; index 0 is the fallback should none compare equal.
        while (drop < 8 && ChordOf(edges[drop]) != shortest)
            ++drop;
        if (drop == 8)
            drop = 0;
        // Closing the gap by shifting, not by overwriting the dropped slot, keeps the edges in
        // contour order. The matchers treat neighbouring indices as neighbouring edges.
        for (int i = drop; i < 7; ++i)
            edges[i] = edges[i + 1];
        edges[7] = e;
        recompute();
    }
    // Dropped edges leave holes in the chain. A sliver shorter than the linear tolerance may
    // vanish between its neighbours, but a wider gap means that the eight edges do not describe
    // the contour.
    if (contour.NumEdges() > 8) {
        for (int i = 0; i < edgeCount; ++i) {
            const CZandroPEdge* a = edges[i];
            const CZandroPEdge* b = edges[(i + 1) % edgeCount];
            if (a->GetEnd().DDist(b->GetStart()) > linearTolerance)
                return false;
        }
    }
    return edgeCount > 0;
}

bool CIntrinsicMatcher::IsCircle(const CZandroPEdgeList& contour)
{
    const int L = linearTolerance;
    // One arc closed by one line is a circle with a small flat. The line counts as negligible if
    // its midpoint lies within tolerance of the arc's radius; a half disc fails, because there the
    // midpoint sits at the centre.
    if (edgeCount == 2 && (edges[0]->IsArc() != edges[1]->IsArc())) {
        const CZandroPEdge* arc = edges[0]->IsArc() ? edges[0] : edges[1];
        const CZandroPEdge* line = edges[0]->IsArc() ? edges[1] : edges[0];
        const double d = arc->GetCenter()->DDist(line->MidPoint()) - arc->GetRadius();
        return ZRound(std::fabs(d)) <= L;
    }
    const CZandroRect& box = contour.BBox();
    if (std::abs(box.Width() - box.Height()) > L)
        return false;
    // Arcs must share centre and radius and together go once round. Two arcs of 180 add up to 360
    // and pass, while a single arc of 340 does not.
    double sweep = 0.0;
    for (int i = 0; i < edgeCount; ++i) {
        const CZandroPEdge* e = edges[i];
        if (!e->IsArc())
            return false;
        if (std::fabs(e->GetRadius() - edges[0]->GetRadius()) > L)
            return false;
        if (e->GetCenter()->DDist(*edges[0]->GetCenter()) > L)
            return false;
        sweep += e->Sweep();
    }
    return sweep > 356.0 && sweep < 364.0;
}

// Returns the shape code, or -1 for no match, with the measurements in the shared members. It
// rewrites the contour: arcs may become lines, edges may be merged and the start may move.
int CIntrinsicMatcher::ClassifyContour(CZandroPEdgeList& contour)
{
    const double A = angleTolerance / 1000.0;
    for (auto* n = contour.GetFirst(); n; n = contour.GetNext(n)) {
        CZandroPEdge* e = n->Obj();
        // An arc that hardly bends, under 2 degrees at the tightest setting, is treated as a line.
        // This has to come before the merge, which can then join it with a line it continues.
        if (e->IsArc() && e->Sweep() < 2.0 * A)
            e->SetArc(false);
    }
    contour.MergeColinearEdges(linearTolerance);
    // The merge never joins the last edge to the first, so a corner arc cut by the contour's
    // start (its extreme point, inside the arc on some turns of a shape and not on their mirror
    // images) stays two pieces. Started from its last edge, the contour has that pair first.
    if (contour.NumEdges() >= 3) {
        const CZandroPEdge* first = contour.GetFirstEdge();
        const CZandroPEdge* last = contour.GetLastEdge();
        if (first->IsArc() && last->IsArc() && first->IsCW() == last->IsCW() &&
            first->GetCenter()->DDist(*last->GetCenter()) <= linearTolerance &&
            std::fabs(first->GetRadius() - last->GetRadius()) <= linearTolerance) {
            contour.GetEdges().SetHead(contour.GetLast());
            contour.MergeColinearEdges(linearTolerance);
        }
    }
    // Edges may have changed above, and the circle test and MatchByArea both read this box.
    contour.SetBBox();
    if (!CollectEdges(contour))
        return -1;
    if (IsCircle(contour)) {
        const CZandroRect& box = contour.BBox();
        // The two sides of the box may differ by up to the tolerance, so the diameter is their
        // mean.
        width = height = (box.Width() + box.Height()) / 2;
        rotation = 0;
        return ApShapeRound;
    }
    int arcs = 0;
    for (int i = 0; i < edgeCount; ++i)
        arcs += edges[i]->IsArc() ? 1 : 0;
    int result = -1;
    switch (edgeCount) {
    case 3:
        result = arcs ? -1 : MatchTriangle();
        break;
    case 4:
        // With four edges the number of arcs selects the shape: none for square, diamond or
        // rectangle, one for a bullet, two for an oblong.
        result = arcs == 0 ? MatchFourLines() : arcs == 1 ? MatchBullet() : arcs == 2 ? MatchOblong() : -1;
        break;
    case 5:
        result = arcs ? -1 : MatchPointedRectangle();
        break;
    case 6:
        result = arcs ? -1 : MatchHexagon();
        break;
    case 8:
        result = arcs ? -1 : MatchOctagon();
        break;
    default:
        break;
    }
    // Shapes with five or more edges that were not recognised get a second chance as a rectangle
    // with treated corners. Seven edges have no case above and come straight here, and so does an
    // eight-sided outline whose proportions fail as an octagon.
    if (result == -1 && edgeCount >= 5)
        result = arcs ? MatchRoundedRectangle(contour) : MatchChamferedRectangle(contour);
    return result;
}

// Accepts triangles with at least two equal sides. The odd side is the base and the apex is the
// vertex opposite it; a triangle with three different sides gives -1.
int CIntrinsicMatcher::MatchTriangle()
{
    const int L = linearTolerance;
    const double l0 = ChordOf(edges[0]), l1 = ChordOf(edges[1]), l2 = ChordOf(edges[2]);
    auto eq = [L](double a, double b) { return std::fabs(a - b) < L; };
    int base = -1;
    CZandroPt apex;
    if (eq(l0, l1) && eq(l0, l2)) {
        // With three equal sides any of them could be the base, so the one with the smallest
        // direction in whole degrees is taken, which makes the choice independent of where the
        // contour starts.
        base = 0;
        for (int i = 1; i < 3; ++i)
            if (ZTrunc(DirectionOf(edges[i])) < ZTrunc(DirectionOf(edges[base])))
                base = i;
        apex = edges[(base + 1) % 3]->GetEnd();
    } else if (eq(l0, l1)) {
        base = 2;
        apex = edges[0]->GetEnd();
    } else if (eq(l1, l2)) {
        base = 0;
        apex = edges[1]->GetEnd();
    } else if (eq(l2, l0)) {
        base = 1;
        apex = edges[2]->GetEnd();
    } else
        return -1;
    const CZandroPEdge* b = edges[base];
    width = ZRound(ChordOf(b));
    height = ZRound(apex.DDist(b->MidPoint()));
    rotation = ZTrunc(DirectionOf(b) * 1000.0);
    return ApShapeTriangle;
}

int CIntrinsicMatcher::MatchFourLines()
{
    const int L = linearTolerance;
    const double A = angleTolerance / 1000.0;
    double len[4], corner[4];
    for (int k = 0; k < 4; ++k) {
        len[k] = ChordOf(edges[k]);
        // Corner k lies between edge k-1 and edge k, so corners 0 and 2 are opposite each other,
        // as are lengths 0 and 2.
        corner[k] = FoldedCornerAngle(edges[(k + 3) % 4], edges[k]);
    }
    bool right = true;
    for (double c : corner)
        right = right && std::fabs(c - 90.0) < A;
    bool equal = true;
    for (int k = 1; k < 4; ++k)
        equal = equal && std::fabs(len[k] - len[0]) < L;
    // Equal sides with right corners make a square; equal sides with matching opposite corners
    // make a diamond. The square has to be tested first, because it meets the diamond's condition
    // as well.
    if (equal) {
        if (right) {
            width = height = ZTrunc((len[0] + len[1] + len[2] + len[3]) * 0.25);
            rotation = RoundAngleOf(DirectionOf(edges[0]), 90000);
            return ApShapeSquare;
        }
        if (std::fabs(corner[0] - corner[2]) < A && std::fabs(corner[1] - corner[3]) < A) {
            CZandroPt P[4];
            for (int i = 0; i < 4; ++i)
                P[i] = edges[(i + 3) % 4]->GetEnd().MidPt(edges[i]->GetStart());
            const int d02 = P[0].Dist(P[2]), d13 = P[1].Dist(P[3]);
            // The shorter diagonal becomes the width and gives the rotation: diagonals of 300 and
            // 500 read as width 300 and height 500.
            if (d02 < d13) {
                width = d02;
                height = d13;
                rotation = RoundAngleOf(DirectionOf(P[0], P[2]), 180000);
            } else {
                width = d13;
                height = d02;
                rotation = RoundAngleOf(DirectionOf(P[1], P[3]), 180000);
            }
            return ApShapeDiamond;
        }
        return -1;
    }
    if (std::fabs(len[0] - len[2]) < L && std::fabs(len[1] - len[3]) < L && right) {
        // Width is whichever side the contour starts on, not the longer one. An upright 200 by 100
        // rectangle started on its short side reads 100 by 200 at 90 degrees, which is the same
        // outline.
        width = ZTrunc((len[0] + len[2]) * 0.5);
        height = ZTrunc((len[1] + len[3]) * 0.5);
        rotation = RoundAngleOf(DirectionOf(edges[0]), 180000);
        return ApShapeRectangle;
    }
    return -1;
}

int CIntrinsicMatcher::MatchBullet()
{
    const int L = linearTolerance;
    const double A = angleTolerance / 1000.0;
    // The caller has counted exactly one arc, so the search ends on it. After the arc come one
    // long side, the flat end and the other long side.
    int a = 0;
    while (a < 4 && !edges[a]->IsArc())
        ++a;
    const CZandroPEdge* arc = edges[a];
    const CZandroPEdge* d = edges[(a + 1) % 4];
    const CZandroPEdge* b = edges[(a + 2) % 4];
    const CZandroPEdge* c = edges[(a + 3) % 4];
    if (std::fabs(ChordOf(d) - ChordOf(c)) > L)
        return -1;
    if (std::fabs(FoldedCornerAngle(d, b) - 90.0) > A || std::fabs(FoldedCornerAngle(b, c) - 90.0) > A)
        return -1;
    if (std::fabs(arc->Sweep() - 180.0) > 2.0)
        return -1;
    const double r = arc->GetRadius();
    // The rounded end adds one radius to the straight part: sides of 300 and a radius of 100 give
    // 400 by 200.
    width = ZRound((ChordOf(c) + ChordOf(d)) / 2.0 + r);
    height = ZRound(2.0 * r);
    // This side runs towards the arc, so the direction also says which end is round. It is
    // therefore not reduced by a period.
    rotation = ZTrunc(DirectionOf(c) * 1000.0);
    return ApShapeBullet;
}

int CIntrinsicMatcher::MatchOblong()
{
    const CZandroPEdge* line = nullptr;
    const CZandroPEdge *a1 = nullptr, *a2 = nullptr;
    // The two arcs have to face each other, with a line on either side; adjacent arcs are refused.
    if (edges[0]->IsArc() && edges[2]->IsArc()) {
        a1 = edges[0];
        a2 = edges[2];
        line = edges[1];
    } else if (edges[1]->IsArc() && edges[3]->IsArc()) {
        a1 = edges[1];
        a2 = edges[3];
        line = edges[0];
    } else
        return -1;
    const double r1 = a1->GetRadius(), r2 = a2->GetRadius();
    if (std::fabs(r1 - r2) > linearTolerance)
        return -1;
    if (std::fabs(a1->Sweep() - 180.0) > 5.0 || std::fabs(a2->Sweep() - 180.0) > 5.0)
        return -1;
    height = ZRound(r1 + r2);
    // The centres are one straight length apart and each end adds its radius: centres 400 apart
    // with radii of 50 give 500 by 100. The lines are not measured here; the later outline
    // comparison covers them.
    width = ZRound(a1->GetCenter()->DDist(*a2->GetCenter()) + r1 + r2);
    rotation = RoundAngleOf(DirectionOf(line), 180000);
    return ApShapeOblong;
}

// Finds a rectangle whose two chamfers meet in a point. Its five corners are three left turns of
// 90, read as 270, and two of 45, read as 315, and an entry is noted for the edge that begins at
// each 45 degree corner.
int CIntrinsicMatcher::MatchPointedRectangle()
{
    int pointed[5];
    int count = 0;
    for (int i = 0; i < 5; ++i) {
        const int t = ZTrunc(TurnValue(edges[(i + 4) % 5], edges[i]) * 1000.0);
        if (std::abs(t - 315000) <= angleTolerance) {
            if (count == 2)
                return -1;
            pointed[count++] = i;
        } else if (std::abs(t - 270000) > angleTolerance)
            return -1;
    }
    if (count != 2)
        return -1;
    int base = -1;
    // The two indices are packed into one number, smaller first. Corners 0 and 2 give 2: edges 0
    // and 1 are the slants, 4 and 2 the walls, so the base is 3. Pairs not listed have no point
    // between them and fail.
    const int p = pointed[0] * 10 + pointed[1];
    switch (p) {
    case 2:
        base = 3;
        break;
    case 3:
        base = 1;
        break;
    case 13:
        base = 4;
        break;
    case 14:
        base = 2;
        break;
    case 24:
        base = 0;
        break;
    default:
        return -1;
    }
    const CZandroPEdge* wall = edges[(base + 1) % 5];
    height = ZRound(ChordOf(edges[base]));
    // Slants at 45 degrees reach half the height beyond the wall: a base of 200 and walls of 300
    // give height 200, width 400 and corner size 100.
    width = ZRound(ChordOf(wall)) + height / 2;
    cornerStyle = AP_CORNER_CHAMFERED;
    cornerSize = height / 2;
    // The wall after the base runs towards the point, so in the shape's own axes the chamfers lie
    // on the positive x side. Those are bits 8 and 4 as GetCornerMask assigns them.
    cornerMask = 12;
    rotation = ZTrunc(DirectionOf(wall) * 1000.0);
    return ApShapeRectangle;
}

int CIntrinsicMatcher::MatchHexagon()
{
    const int L = linearTolerance;
    const double A = angleTolerance / 1000.0;
    bool regular = true;
    const double ref = RawCornerAngle(edges[5], edges[0]);
    for (int i = 0; i < 6 && regular; ++i) {
        regular = std::fabs(ChordOf(edges[i]) - ChordOf(edges[0])) <= L &&
            std::fabs(RawCornerAngle(edges[(i + 5) % 6], edges[i]) - ref) <= A;
    }
    if (regular) {
        CZandroPt P[6];
        for (int i = 0; i < 6; ++i)
            P[i] = edges[i]->GetStart();
        // For a regular hexagon the width goes from corner to opposite corner and the height
        // across two flat sides. A side of 100 gives 200 and about 173.
        width = P[2].Dist(P[5]);
        height = P[1].Dist(P[3]);
        rotation = RoundAngleOf(DirectionOf(P[0], P[1]), 60000);
        polygonCorner = 0;
        return ApShapeHexagon;
    }
    double len[6];
    for (int i = 0; i < 6; ++i)
        len[i] = ChordOf(edges[i]);
    // An irregular hexagon may still have two equal parallel sides and four equal slants. The
    // edges are renumbered so that the slants stand at 0, 1, 3 and 4 and the sides at 2 and 5,
    // which the measurements below rely on.
    CZandroPEdge* e[6];
    int shift = 0;
    if (std::fabs(len[0] - len[1]) <= L)
        shift = 0;
    else if (std::fabs(len[1] - len[2]) <= L)
        shift = 1;
    else if (std::fabs(len[0] - len[5]) <= L)
        shift = 5;
    else
        return -1;
    for (int i = 0; i < 6; ++i) {
        e[i] = edges[(i + shift) % 6];
        len[i] = ChordOf(e[i]);
    }
    if (std::fabs(len[0] - len[3]) > L || std::fabs(len[0] - len[4]) > L || std::fabs(len[2] - len[5]) > L)
        return -1;
    width = e[0]->GetEnd().Dist(e[3]->GetEnd());
    height = e[0]->GetStart().Dist(e[1]->GetEnd());
    rotation = RoundAngleOf(DirectionOf(e[5]), 180000);
    // A slant is turned back by the rotation so that its x extent tells how far the point stands
    // out. A slant of (30, 50) in the shape's own axes gives a corner of 30.
    const CZandroPt v = (e[0]->GetEnd() - e[0]->GetStart()).Rotate(-rotation / 1000.0);
    polygonCorner = std::abs(v.x);
    std::copy(std::begin(e), std::end(e), edges);
    return ApShapeHexagon;
}

int CIntrinsicMatcher::MatchOctagon()
{
    const int L = linearTolerance;
    int l[8];
    int sumEven = 0, sumOdd = 0;
    for (int i = 0; i < 8; ++i) {
        l[i] = ZRound(ChordOf(edges[i]));
        (i % 2 ? sumOdd : sumEven) += l[i];
    }
    // The sides may alternate between two lengths, as happens with rounded coordinates, so each is
    // compared with the mean of its own alternate set.
    const int E = sumEven / 4, O = sumOdd / 4;
    for (int i = 0; i < 8; ++i)
        if (std::abs(l[i] - (i % 2 ? O : E)) > L)
            return -1;
    const int k = E > O ? 0 : 1;
    rotation = RoundAngleOf(DirectionOf(edges[k]), 90000);
    // The end of a side lies straight across from the start of the side four places on, so this is
    // the distance between two opposite flats. The second measure is taken at right angles to it.
    const double d1 = edges[k]->GetEnd().DDist(edges[k + 4]->GetStart());
    const double d2 = edges[k + 2]->GetEnd().DDist(edges[(k + 6) % 8]->GetStart());
    if (std::fabs(d1 - d2) > L)
        return -1;
    const int size = ZTrunc((d1 + d2) / 2.0);
    const int half = size / 2;
    const int side = (k == 0 ? E : O) / 2;
    // Half a side seen from the centre must span about 22.5 degrees. With a size of 1000 and a
    // side of 414 the ratio is 207 to 500, which gives roughly 22.49 degrees and passes; longer or
    // shorter sides are refused.
    const int a = ZTrunc(std::atan2(std::abs(side), std::abs(half)) * 180000.0 / kZandroPi);
    if (std::abs(a - 22500) > angleTolerance)
        return -1;
    width = height = size;
    polygonCorner = 0;
    return ApShapeOctagon;
}

int CIntrinsicMatcher::GetCornerMask(CZandroPEdge* const* corners, int count) const
{
    int mask = 0;
    for (int i = 0; i < count; ++i) {
        // Each corner edge is brought back to the unrotated position and its midpoint's quadrant
        // about the origin selects the bit. The rotation member must therefore be set before the
        // call, and the shape must be centred on the origin.
        CZandroPt m = corners[i]->MidPoint().Rotate(-rotation / 1000.0);
        switch (m.Quadrant(true)) {
        case Zandro_Q1:
            mask |= 8;
            break;
        case Zandro_Q2:
            mask |= 2;
            break;
        case Zandro_Q3:
            mask |= 1;
            break;
        case Zandro_Q4:
            mask |= 4;
            break;
        default:
            break;
        }
    }
    return mask;
}

// Rotation, width and height from the four sides of a rectangle with treated corners.
int CIntrinsicMatcher::SideSizes(CZandroPEdge* const* sides)
{
    int k = 0;
    // The side with the smallest direction defines the rotation, so the result does not depend on
    // where the contour starts.
    int best = RoundAngleOf(DirectionOf(sides[0]), 360000);
    for (int i = 1; i < 4; ++i) {
        const int a = RoundAngleOf(DirectionOf(sides[i]), 360000);
        if (a < best) {
            best = a;
            k = i;
        }
    }
    rotation = best;
    CZandroPt p, q;
    // Distances between opposite sides are used, because the treated corners shorten the sides
    // themselves. With directions of 100, 190, 280 and 10 degrees the index is 3, so sides 1 and 3
    // run along the width and their distance is the height.
    const double d02 = sides[0]->DDist(sides[2], p, q);
    const double d13 = sides[1]->DDist(sides[3], p, q);
    if (k % 2) {
        height = ZRound(d13);
        width = ZRound(d02);
    } else {
        height = ZRound(d02);
        width = ZRound(d13);
    }
    return k;
}

int CIntrinsicMatcher::MatchRoundedRectangle(const CZandroPEdgeList& contour)
{
    const double A = angleTolerance / 1000.0;
    // Reads the contour again instead of the kept edges, so one with more than eight edges is
    // refused here even if it was reduced to eight earlier.
    std::vector<CZandroPEdge*> all;
    for (auto* n = contour.GetFirst(); n; n = contour.GetNext(n))
        all.push_back(n->Obj());
    if (all.size() < 5 || all.size() > 8)
        return -1;
    size_t first = 0;
    while (first < all.size() && !all[first]->IsArc())
        ++first;
    if (first == all.size())
        return -1;
    CZandroPEdge* arcs[8];
    int arcCount = 0;
    CZandroPEdge* sides[4];
    int sideCount = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        CZandroPEdge* e = all[(first + i) % all.size()];
        if (e->IsArc())
            arcs[arcCount++] = e;
        else {
            if (sideCount == 4)
                return -1;
            sides[sideCount++] = e;
        }
    }
    if (sideCount != 4)
        return -1;
    double a[4];
    // Opposite sides run in contrary directions, so the angles are folded before they are
    // compared; neighbouring sides must differ by 90.
    for (int i = 0; i < 4; ++i)
        a[i] = NormalizeAngle180(DirectionOf(sides[i]));
    if (std::fabs(a[0] - a[2]) > A || std::fabs(a[1] - a[3]) > A || std::fabs(std::fabs(a[0] - a[1]) - 90.0) > A)
        return -1;
    cornerStyle = AP_CORNER_ROUNDED;
    // The first arc stands for all of them. Arcs with other radii are not refused here but by the
    // outline comparison in MatchPolyList.
    cornerSize = ZRound(arcs[0]->GetRadius());
    // This sets the rotation that GetCornerMask needs, so it has to come first. Four arcs need no
    // look at quadrants.
    SideSizes(sides);
    cornerMask = arcCount == 4 ? 15 : GetCornerMask(arcs, arcCount);
    return ApShapeRectangle;
}

int CIntrinsicMatcher::MatchChamferedRectangle(const CZandroPEdgeList& contour)
{
    std::vector<CZandroPEdge*> all;
    for (auto* n = contour.GetFirst(); n; n = contour.GetNext(n))
        all.push_back(n->Obj());
    const size_t n = all.size();
    if (n < 5 || n > 8)
        return -1;
    // Walking starts at the longest edge, which is taken as a real side. Starting on a chamfer
    // would exchange the roles of sides and chamfers.
    size_t start = 0;
    int longest = ZTrunc(ChordOf(all[0]));
    for (size_t i = 1; i < n; ++i) {
        const int l = ZTrunc(ChordOf(all[i]));
        if (l > longest) {
            longest = l;
            start = i;
        }
    }
    if (longest < 1)
        return -1;
    CZandroPEdge* sides[4];
    CZandroPEdge* chamfers[8];
    int chamferCount = 0;
    size_t used = 0;
    for (int s = 0; s < 4; ++s) {
        if (used >= n)
            return -1;
        sides[s] = all[(start + used) % n];
        ++used;
        while (used < n) {
            CZandroPEdge* next = all[(start + used) % n];
            // A left turn of 45 reads 315 and reduces to 135, which marks a chamfer. A left turn
            // of 90 reads 270 and reduces to 90, so that edge becomes the next side and this
            // corner stays plain.
            const int t = RoundAngleOf(TurnValue(sides[s], next), 180000);
            if (std::abs(t - 135000) > angleTolerance)
                break;
            chamfers[chamferCount++] = next;
            ++used;
            // The chamfer turns into the next side.
            break;
        }
    }
    // Edges left over after four sides mean that the contour is something else.
    if (used != n)
        return -1;
    cornerStyle = AP_CORNER_CHAMFERED;
    SideSizes(sides);
    double size = 0.0;
    for (int s = 0; s < 4; ++s) {
        const CZandroPEdge* a = sides[s];
        const CZandroPEdge* b = sides[(s + 1) % 4];
        CZandroPt x, x2;
        // Neighbouring sides are extended to the corner that was cut off. If one ends at (80, 0)
        // and the next starts at (100, 20), they meet at (100, 0) and the cut is 20. A plain
        // corner adds about 0, so the largest value is the chamfer. Parallel lines have no corner
        // and fail.
        if (LineXLine(a->GetStart(), a->GetEnd(), b->GetStart(), b->GetEnd(), x, x2) != 1)
            return -1;
        size = std::max({size, a->GetEnd().DDist(x), b->GetStart().DDist(x)});
    }
    cornerSize = ZRound(size);
    // A size that rounds to zero means no chamfer at all, so the corner treatment would be
    // meaningless.
    if (cornerSize == 0)
        return -1;
    cornerMask = chamferCount == 4 ? 15 : GetCornerMask(chamfers, chamferCount);
    return ApShapeRectangle;
}

namespace {
double OblongAreaOf(double w, double h)
{
    const double r = std::min(w, h) / 2.0;
    // Four quarter circles of radius r leave (4 - pi) r² outside them. A 200 by 100 oblong has r =
    // 50 and an area of about 17854.
    return w * h - (4.0 - kZandroPi) * r * r;
}
double RoundedRectAreaOf(double w, double h, double r) { return w * h - (4.0 - kZandroPi) * r * r; }
}  // namespace

// Last resort for a solid whose edges told nothing, such as a finely segmented outline. It uses
// just the box and the area, so it can propose only shapes at rotation 0, and MatchPolyList still
// has to confirm them.
int CIntrinsicMatcher::MatchByArea(const CZandroPEdgeList& outline)
{
    const double areaTol = tolerance / 100.0 * customArea;
    const CZandroRect& box = outline.BBox();
    const int w = box.Width(), h = box.Height();
    const double c = OblongAreaOf(w, h);
    // Within a given box the oblong has the smallest area of all the rounded rectangles, so
    // anything clearly smaller is out of reach.
    if (customArea < c - areaTol)
        return -1;
    if (std::fabs(c - customArea) < areaTol && c >= customArea) {
        width = w;
        height = h;
        rotation = 0;
        return ApShapeOblong;
    }
    double lo = 0.0, hi = std::min(w, h) / 2.0;
    // Halves the range of radii; a larger radius means a smaller area, so a custom area above the
    // trial value lowers the upper limit. For a 200 by 100 box and an area of 19000 the first
    // trial, 25, gives about 19463, so the lower limit moves up to 25, and the search ends near
    // 34. It stops once the range is 2 units or less.
    while (hi - lo > 2.0) {
        const double mid = (lo + hi) / 2.0;
        const double a = RoundedRectAreaOf(w, h, mid);
        if (std::fabs(a - customArea) < 1e-12)
            break;
        if (customArea > a)
            hi = mid;
        else
            lo = mid;
    }
    const double r = (lo + hi) / 2.0;
    // An area beyond what any radius can give, for instance one larger than the box, also ends at
    // some radius and is caught here.
    if (std::fabs(RoundedRectAreaOf(w, h, r) - customArea) > areaTol)
        return -1;
    width = w;
    height = h;
    rotation = 0;
    cornerStyle = AP_CORNER_ROUNDED;
    cornerMask = 15;
    cornerSize = ZRound(r);
    return ApShapeRectangle;
}

// ---------------------------------------------------------------- shapes

CAperture* CIntrinsicMatcher::MatchSolid(CZandroPoly& poly)
{
    CZandroPEdgeList* outline = poly.GetOutline();
    if (!outline)
        return nullptr;
    // The area test applies to solids alone; a hole or the outer contour of a donut must be
    // recognised by its edges.
    int shape = ClassifyContour(*outline);
    if (shape == -1)
        shape = MatchByArea(*outline);
    switch (shape) {
    case ApShapeRound:
        return new CApRound(width, ApTypeSMT, 0, false);
    case ApShapeSquare:
        return new CApSquare(width, ApTypeSMT, rotation, false);
    case ApShapeRectangle:
        // The measured corner can come out slightly above half the shorter side through rounding,
        // so it is capped there.
        return new CApRectangle(width, height, cornerStyle, static_cast<uint32_t>(cornerMask),
                                std::min(cornerSize, std::min(width, height) / 2), ApTypeSMT, rotation, false);
    case ApShapeOblong:
        return new CApOblong(width, height, ApTypeSMT, rotation, false);
    case ApShapeOctagon:
        return new CApOctagon(width, height, polygonCorner, ApTypeSMT, rotation, false);
    case ApShapeDiamond:
        return new CApDiamond(width, height, ApTypeSMT, rotation, false);
    case ApShapeHexagon:
        return new CApHexagon(width, height, polygonCorner, ApTypeSMT, rotation, false);
    case ApShapeTriangle:
        return new CApTriangle(width, height, ApTypeSMT, rotation, false);
    case ApShapeBullet:
        return new CApBullet(width, height, ApTypeSMT, rotation, false);
    default:
        return nullptr;
    }
}

CAperture* CIntrinsicMatcher::MatchDonut(CZandroPoly& poly)
{
    if (poly.NumVoids() != 1 || !poly.GetOutline())
        return nullptr;
    auto allowed = [](int s) {
        return s == ApShapeRound || s == ApShapeSquare || s == ApShapeRectangle || s == ApShapeOblong ||
            s == ApShapeOctagon || s == ApShapeHexagon;
    };
    // Both contours write to the same members, so the hole's results are saved and the members
    // reset before the outer contour is classified. From then on width, height, rotation and
    // corners describe the outside.
    CZandroPEdgeList* hole = poly.GetVoid(poly.GetFirstVoid());
    const int inner = ClassifyContour(*hole);
    if (!allowed(inner))
        return nullptr;
    const int innerWidth = width, innerHeight = height, innerRotation = rotation;
    Reset();
    const int outer = ClassifyContour(*poly.GetOutline());
    if (!allowed(outer))
        return nullptr;
    int innerSize = innerWidth;
    // Hole and outside may be equally turned or a quarter turn apart, since the same hole can be
    // read either way. A hole read as 100 by 200 at 90 degrees inside an outline at 0 is 200 long
    // along the outer width, so its height becomes the inner size.
    auto rotationCheck = [&]() {
        if (std::abs(rotation - innerRotation) > angleTolerance) {
            if (std::abs(std::abs(rotation - innerRotation) - 90000) > angleTolerance)
                return false;
            innerSize = innerHeight;
        }
        return true;
    };
    bool ok = false;
    // Equal shapes are accepted, and besides them a square with a round hole and a rectangle with
    // a square hole. A round pair needs no look at rotation.
    if (outer == inner)
        ok = outer == ApShapeRound || rotationCheck();
    else if (outer == ApShapeSquare && inner == ApShapeRound)
        ok = true;
    else if (outer == ApShapeRectangle && inner == ApShapeSquare)
        ok = rotationCheck();
    if (!ok)
        return nullptr;
    const uint32_t mask = static_cast<uint32_t>(cornerMask);
    switch (outer) {
    case ApShapeRound:
        return new CApDonut(width, innerSize, ApShapeRound, ApTypeThruHole, 0, false);
    case ApShapeOctagon:
    case ApShapeHexagon:
        return new CApDonut(width, innerSize, outer, ApTypeThruHole, rotation, false);
    case ApShapeSquare:
        return new CApDonut(width, innerSize, inner == ApShapeRound, mask, cornerSize, ApTypeThruHole, rotation, false);
    case ApShapeRectangle:
        // This form takes the thickness of the ring: an outer width of 500 and an inner size of
        // 300 give 100. The thickness along the height is not measured here and is left to the
        // outline comparison.
        return new CApDonut(width, height, (width - innerSize) / 2, ApShapeRectangle, mask, cornerSize, ApTypeThruHole,
                            rotation, false);
    case ApShapeOblong:
        return new CApDonut(width, height, (width - innerSize) / 2, ApShapeOblong, 0, 0, ApTypeThruHole, rotation,
                            false);
    default:
        return nullptr;
    }
}

bool CIntrinsicMatcher::EqualRotated(const CZandroPoly& a, const CZandroPoly& b, double degrees) const
{
    // The turn is made on a copy, because the polygons are still needed in place for measuring the
    // spokes and for the final comparison.
    std::unique_ptr<CZandroPoly> copy(a.Copy(CZandroPt(0, 0)));
    if (!copy)
        return false;
    copy->Rotate(CZandroPt(0, 0), degrees, false);
    return copy->Equal(b, linearTolerance);
}

CAperture* CIntrinsicMatcher::MatchThermal(CZandroPolyList& list)
{
    const int n = list.NumPolys();
    std::vector<CZandroPoly*> polys;
    auto collect = [&]() {
        polys.clear();
        for (auto* p = list.GetFirst(); p; p = list.GetNext(p))
            polys.push_back(p->Obj());
    };
    // Two to four pieces must be turned copies of the first. Two pieces need no ordering, since
    // half a turn maps each onto the other.
    if (n == 2) {
        collect();
        if (!EqualRotated(*polys[0], *polys[1], 180.0))
            return nullptr;
    } else if (n == 3) {
        // Piece k is compared after k steps of the turn, so the polygons must first be put in
        // order, and the pointers collected only afterwards.
        list.OrderPolygons();
        collect();
        for (int k = 1; k < 3; ++k)
            if (!EqualRotated(*polys[0], *polys[static_cast<size_t>(k)], 120.0 * k))
                return nullptr;
    } else if (n == 4) {
        list.OrderPolygons();
        collect();
        const CZandroRect& box = list.BBox();
        // In a square box all four pieces must repeat every 90 degrees. In a longer box neighbours
        // differ, so only opposite pieces have to agree.
        if (std::abs(box.Width() - box.Height()) <= linearTolerance) {
            for (int k = 1; k < 4; ++k)
                if (!EqualRotated(*polys[0], *polys[static_cast<size_t>(k)], 90.0 * k))
                    return nullptr;
        } else if (!EqualRotated(*polys[0], *polys[2], 180.0) || !EqualRotated(*polys[1], *polys[3], 180.0))
            return nullptr;
    } else
        return nullptr;
    if (!MeasureSpokes(list))
        return nullptr;
    return BuildThermal();
}

CAperture* CIntrinsicMatcher::BuildThermal() const
{
    const uint32_t mask = static_cast<uint32_t>(cornerMask);
    if (roundThermal)
        return new CApThermal(width, airGap, endStyle, thermalShape, centreShape != 0, spokeCount, spokeWidth,
                              spokeAngle, mask, cornerSize, ApTypeThermal, rotation, false);
    return new CApThermal(width, height, airGap, thermalShape, endStyle, spokeCount, spokeWidth, spokeAngle, mask,
                          cornerSize, ApTypeThermal, rotation, false);
}

namespace {
// The edge of the contour with the largest (far) or least (near) summed distance from the origin.
CZandroPEdge* ExtremeEdge(const CZandroPEdgeList& c, bool far)
{
    const CZandroPt o(0, 0);
    CZandroPEdge* best = nullptr;
    double bestSum = 0.0;
    for (auto* n = c.GetFirst(); n; n = c.GetNext(n)) {
        CZandroPEdge* e = n->Obj();
        double s = e->GetStart().DDist(o) + e->GetEnd().DDist(o);
        // The midpoint counts as well in the near search, so that an edge passing close to the
        // origin between its ends is preferred over one that merely has an end there.
        if (!far)
            s += e->MidPoint().DDist(o);
        if (!best || (far ? s > bestSum : s < bestSum)) {
            best = e;
            bestSum = s;
        }
    }
    return best;
}

// The edge whose ends lie nearest the line through the origin and the probe.
CZandroPEdge* EdgeNearLine(const CZandroPEdgeList& c, const CZandroPt& probe)
{
    const double len = std::hypot(double(probe.x), double(probe.y));
    if (len <= 0.0)
        return nullptr;
    // Perpendicular distance from the line, by the cross product: for a probe of (10, 0) the point
    // (5, 3) is 3 away. The line runs both ways from the origin, so only the direction of the
    // probe matters, not its length.
    auto dist = [&](const CZandroPt& p) { return std::fabs(double(probe.x) * p.y - double(probe.y) * p.x) / len; };
    CZandroPEdge* best = nullptr;
    double bestSum = 0.0;
    for (auto* n = c.GetFirst(); n; n = c.GetNext(n)) {
        CZandroPEdge* e = n->Obj();
        const double s = dist(e->GetStart()) + dist(e->GetEnd());
        if (!best || s < bestSum) {
            best = e;
            bestSum = s;
        }
    }
    return best;
}

int SpokePeriod(int count) { return count == 2 ? 180000 : count == 3 ? 120000 : count == 4 ? 90000 : 360000; }
}  // namespace

// Rebuilds the outer outline from the outermost edge of each piece, classifies it like any
// contour, and then measures the gap between the first two pieces. It relies on MatchThermal
// having ordered three or four pieces round the origin.
bool CIntrinsicMatcher::MeasureSpokes(CZandroPolyList& list)
{
    if (list.NumPolys() > 4)
        return false;
    CZandroPoly* first = list.GetFirstPoly();
    if (!first || !first->GetOutline())
        return false;
    int arcs = 0;
    for (auto* n = first->GetOutline()->GetFirst(); n; n = first->GetOutline()->GetNext(n))
        arcs += n->Obj()->IsArc() ? 1 : 0;
    const int edgesOfFirst = first->GetOutline()->NumEdges();
    // Many short edges with few or no arcs suggest a segmented ring, where no single edge stands
    // for the outside of a piece. Such a ring is measured by rays instead.
    if ((arcs == 0 && edgesOfFirst > 10) || (arcs == 1 && edgesOfFirst > 6))
        return MeasureRoundSpokes(list);

    std::vector<CZandroPEdge*> far;
    for (auto* p = list.GetFirst(); p; p = list.GetNext(p)) {
        if (!p->Obj()->GetOutline())
            return false;
        CZandroPEdge* e = ExtremeEdge(*p->Obj()->GetOutline(), true);
        if (!e)
            return false;
        far.push_back(e);
    }
    CZandroPEdgeList joined;
    for (size_t i = 0; i < far.size(); ++i) {
        const CZandroPEdge* e = far[i];
        const CZandroPEdge* next = far[(i + 1) % far.size()];
        joined.AppendEdge(new CZandroPEdge(*e));
        // The gap to the next piece is closed by an arc if both outer edges belong to one circle,
        // and by a line if not. The merge can then join them into a whole circle or straight
        // sides.
        const bool arcBridge = e->IsArc() && next->IsArc() && e->IsCW() == next->IsCW() &&
            e->GetCenter()->DDist(*next->GetCenter()) <= linearTolerance;
        joined.AppendEdge(new CZandroPEdge(e->GetEnd(), next->GetStart(), arcBridge, e->IsCW(),
                                           arcBridge ? e->GetCenter() : nullptr));
    }
    joined.MergeColinearEdges(linearTolerance);
    joined.SetBBox();
    Reset();
    const int outer = ClassifyContour(joined);
    switch (outer) {
    case ApShapeRound:
        roundThermal = true;
        thermalShape = 0;
        centreShape = 0;
        break;
    case ApShapeSquare: {
        roundThermal = true;
        thermalShape = 1;
        // The outside is square, but the opening may be round, so the innermost edge of the first
        // piece decides between a straight and a round centre.
        const CZandroPEdge* near = ExtremeEdge(*first->GetOutline(), false);
        centreShape = near && !near->IsArc() ? 1 : 0;
        break;
    }
    case ApShapeRectangle:
    case ApShapeOblong:
        roundThermal = false;
        thermalShape = outer;
        centreShape = outer;
        break;
    default:
        return MeasureRoundSpokes(list);
    }
    // The measurements below are taken with the shape's own rotation accounted for, on a copy,
    // since the list itself must keep its position for the final outline comparison.
    PolyListOwner copy(list.Copy(CZandroPt(0, 0)));
    if (!copy)
        return false;
    if (rotation != 0)
        copy->Rotate(CZandroPt(0, 0), rotation / 1000.0, true);
    CZandroPoly* p0 = copy->GetFirstPoly();
    CZandroPoly* p1 = copy->GetNext(copy->GetFirst()) ? copy->GetNext(copy->GetFirst())->Obj() : nullptr;
    if (!p0 || !p1 || !p0->GetOutline())
        return false;
    spokeCount = copy->NumPolys();
    CZandroPt c0, c1;
    // The shortest distance between the first two pieces is the spoke width, and the midpoint
    // between the nearest points gives the spoke's direction.
    spokeWidth = ZRound(p0->DDist(*p1, c0, c1));
    const int period = SpokePeriod(spokeCount);
    const CZandroPt mid = c0.MidPt(c1);
    // Spokes repeat with the period, so one angle describes them all: with four spokes a gap at
    // 225 degrees is stored as 45000.
    spokeAngle = RoundAngleOf(mid.Angle(), period);
    const int reach = std::max(width, height);
    const CZandroPt probe = CZandroPt(reach, 0).Rotate(spokeAngle / 1000.0);
    // The edge of the piece that borders the spoke runs across the ring, so its chord can serve as
    // the ring thickness below.
    const CZandroPEdge* s = EdgeNearLine(*p0->GetOutline(), probe);
    if (!s)
        return false;
    endStyle = s->IsArc() ? 1 : 0;
    if (centreShape == 3) {
        // One period further on lies the spoke at the other end of the same piece. The two chords
        // can differ, and the smaller one is used.
        const CZandroPt probe2 = probe.Rotate(period / 1000.0);
        const CZandroPEdge* s2 = EdgeNearLine(*p0->GetOutline(), probe2);
        if (!s2)
            return false;
        const int a = ZRound(ChordOf(s)), b = ZRound(ChordOf(s2));
        airGap = a < b ? a : b;
    } else if (centreShape == 1 || centreShape == 2)
        airGap = ZRound(ChordOf(s));
    else {
        // Round centre: the ring is the outer radius less the distance of the innermost edge.
        const CZandroPEdge* near = ExtremeEdge(*first->GetOutline(), false);
        if (!near)
            return false;
        CZandroPt onEdge;
        // Distance to the origin does not change when the shape turns, so the unrotated first
        // piece can be used. A width of 1000 with an inner edge 300 away gives 500 - 300 = 200.
        const double inner = near->DDist(CZandroPt(0, 0), onEdge);
        airGap = ZRound(width / 2.0 - inner);
    }
    return true;
}

// Measures a round thermal without relying on single edges. A ray from the origin through the
// middle of the first piece gives the radii, and an arc along the middle of the ring finds the
// edges beside a spoke.
bool CIntrinsicMatcher::MeasureRoundSpokes(CZandroPolyList& list)
{
    CZandroPoly* first = list.GetFirstPoly();
    if (!first || !first->GetOutline())
        return false;
    const CZandroRect box = first->BBox();
    const CZandroPt origin(0, 0);
    if (box.InTol(origin, 10))
        return false;
    const CZandroPt c = box.Center();
    const int m = std::max(box.Width(), box.Height());
    // The end point lies farther out than any part of the piece, so the ray crosses both its inner
    // and its outer side.
    const CZandroPt farPt = ProjEndPt(origin, c, (origin.DDist(c) + m) * 2.0);
    CZandroPt nearX, farX;
    if (!first->Intersection(origin, farPt, nearX, farX))
        return false;
    if (origin.DDist(nearX) > origin.DDist(farX))
        std::swap(nearX, farX);
    roundThermal = true;
    // The far crossing is the outer radius and the distance between the crossings is the ring: 300
    // and 500 give a width of 1000 and an air gap of 200.
    width = height = ZRound(2.0 * origin.DDist(farX));
    airGap = ZRound(nearX.DDist(farX));
    rotation = 0;
    thermalShape = 0;
    centreShape = 0;
    CZandroPoly* second = list.GetNext(list.GetFirst()) ? list.GetNext(list.GetFirst())->Obj() : nullptr;
    if (!second || !second->GetOutline())
        return false;
    CZandroPt p0, p1;
    spokeWidth = first->Dist(*second, p0, p1);
    spokeCount = list.NumPolys();
    const int period = spokeCount == 2 ? 180000 : spokeCount == 3 ? 120000 : 90000;
    const CZandroPt mid = p0.MidPt(p1);
    spokeAngle = RoundAngleOf(mid.Angle(), period);
    const double theta = mid.Angle();
    // A point halfway through the ring, at (1000 - 200) / 2 = 400 in that example. Turned half a
    // period to either side of the spoke, it gives an arc that crosses the facing ends of both
    // pieces.
    const CZandroPt q((width - airGap) / 2, 0);
    const CZandroPt qs = q.Rotate(theta - period / 2000.0);
    const CZandroPt qe = q.Rotate(theta + period / 2000.0);
    const CZandroPEdge probe(qs, qe, true, false, &origin);
    CZandroPEdge* e1 = nullptr;
    CZandroPEdge* e2 = nullptr;
    CZandroPt x1, x2;
    if (!first->GetOutline()->Intersection(probe, e1, x1, x2) || !e1)
        return false;
    if (!second->GetOutline()->Intersection(probe, e2, x1, x2) || !e2)
        return false;
    // Directions are compared modulo half a turn, because the facing edges run in opposite senses:
    // 45 and 225 degrees both become 45000 and count as parallel. Parallel edges give style 0,
    // others style 1.
    const int d = std::abs(RoundAngleOf(DirectionOf(e1), 180000) - RoundAngleOf(DirectionOf(e2), 180000));
    endStyle = d >= angleTolerance ? 1 : 0;
    return true;
}

// ---------------------------------------------------------------- replacing D-codes

bool CIntrinsicMatcher::ReplaceDCode(int dcode, double tol, int steps)
{
    CApertureList* list = GetDesignApertureList();
    return list && ReplaceDCode(*list, dcode, tol, steps);
}

bool CIntrinsicMatcher::ReplaceDCode(CApertureList& list, int dcode, double tol, int steps)
{
    if (!list.IsDefined(dcode, true))
        return false;
    auto* custom = dynamic_cast<CApCustom*>(list.GetAt(dcode));
    CCustomAp* def = custom ? custom->GetCustomAp() : nullptr;
    if (!def)
        return false;
    // The match is made before the list is touched, so a failure leaves the custom aperture where
    // it was.
    std::unique_ptr<CAperture> result(MatchCustom(*def, tol, steps));
    if (!result)
        return false;
    if (custom->GetRotation() != 0) {
        result->SetRotation(custom->GetRotation() + result->GetRotation());
        // The outline check already built an outline at the earlier rotation, which no longer
        // holds after the turn is added.
        result->FreeGraphic();
        result->DropOutlines();
    }
    // Attributes are read before the old aperture is removed and written once the new one is
    // stored. After release the list, not this function, holds the new aperture.
    const CarriedAttributes kept(*custom);
    list.DeleteDCode(dcode, false);
    CAperture* stored = result.release();
    list.SetAperture(dcode, stored);
    kept.WriteOnto(*stored);
    return true;
}

bool ConvertCustomDCodeAuto(int dcode)
{
    CApertureList* list = GetDesignApertureList();
    return list && ConvertCustomDCodeAuto(*list, dcode);
}

bool ConvertCustomDCodeAuto(CApertureList& list, int dcode)
{
    if (!list.IsDefined(dcode, true))
        return false;
    CAperture* ap = list.GetAt(dcode);
    if (!ap || !ap->IsCustom())
        return false;
    CIntrinsicMatcher matcher;
    matcher.tolerance = CIntrinsicMatcher::GetIntrinsicTolerance(true);
    matcher.SetAngleTolerance();
    matcher.Reset();
    // Combines the automatic tolerance with the step count of the ordinary setting. With the
    // default values that means passes at 0.02, 0.04, 0.06, 0.08 and 0.10.
    std::unique_ptr<CAperture> result(matcher.MatchCustomAperture(*ap, false));
    if (!result)
        return false;
    const CarriedAttributes kept(*ap);
    list.DeleteDCode(dcode, false);
    CAperture* stored = result.release();
    list.SetAperture(dcode, stored);
    kept.WriteOnto(*stored);
    return true;
}

int ConvertCustomDCodesOfList(CApertureList& list, double tol, const std::vector<int>* definitions, bool usedOnly,
                              void (*after)())
{
    // Definition indices in the order found, without duplicates, so each is matched once. An
    // explicit list takes precedence over usedOnly; with neither, the visible definitions that
    // have a graphic are taken.
    std::vector<int> indices;
    auto add = [&](int i) {
        if (i >= 0 && std::find(indices.begin(), indices.end(), i) == indices.end())
            indices.push_back(i);
    };
    if (definitions) {
        for (int i : *definitions)
            add(i);
    } else if (usedOnly) {
        // The use counts read in the loop must be brought up to date first.
        list.CountUsage();
        for (CApListIter it(list); !it.AtEnd(); it.Next()) {
            auto* c = dynamic_cast<CApCustom*>(it.Current());
            if (c && c->GetUseCount() > 0)
                add(c->GetDefinitionIndex());
        }
    } else {
        const auto& defs = list.Definitions();
        for (size_t i = 0; i < defs.size(); ++i)
            if (defs[i] && defs[i]->graphic && !defs[i]->IsHidden())
                add(static_cast<int>(i));
    }
    if (indices.empty()) {
        AddLogLine("No customs to convert.", LOG_WARNING);
        if (!MacroIsRunning())
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "No customs to convert.");
        return 0;
    }
    UiPort().SetBusy(true, false);
    UiPort().ProgressBegin("Converting customs to intrinsics:");
    CIntrinsicMatcher matcher;
    matcher.tolerance = tol;
    matcher.SetAngleTolerance();
    matcher.Reset();
    int count = 0;
    int progress = 0;
    const auto& defs = list.Definitions();
    for (int index : indices) {
        // Indices from an explicit list are not checked earlier, so they may lie outside the
        // definitions.
        if (index < 0 || static_cast<size_t>(index) >= defs.size())
            continue;
        CCustomAp* def = defs[static_cast<size_t>(index)];
        if (!def || !def->graphic)
            continue;
        // The D-codes are collected before anything is replaced, so that the list is not changed
        // while the iterator walks it.
        std::vector<int> dcodes;
        for (CApListIter it(list); !it.AtEnd(); it.Next()) {
            auto* c = dynamic_cast<CApCustom*>(it.Current());
            if (c && c->GetDefinitionIndex() == index)
                dcodes.push_back(it.GetDCode());
        }
        progress += 100;
        // Percentage by whole numbers: three definitions give 33, 66 and 100. Definitions without
        // a D-code still advance it.
        UiPort().ProgressSet(progress / static_cast<int>(indices.size()));
        if (dcodes.empty())
            continue;
        // One match serves all D-codes of the definition, each of which gets its own clone below.
        std::unique_ptr<CAperture> match(matcher.MatchCustomWithSettings(*def, false));
        if (!match)
            continue;
        std::string text;
        int converted = 0;
        for (int d : dcodes) {
            auto* old = dynamic_cast<CApCustom*>(list.GetAt(d));
            if (!old || old->GetDefinitionIndex() != index)
                continue;
            CAperture* clone = match->Clone();
            // The match describes the definition unturned, so each clone adds the rotation of the
            // aperture it replaces and takes over its mirroring.
            clone->SetRotation(old->GetRotation() + clone->GetRotation());
            clone->SetMirror(old->IsMirrored());
            text += text.empty() ? apnum::Dec(d) : ", " + apnum::Dec(d);
            // Has to be read before SetAperture puts the clone in the place of the old aperture.
            const CarriedAttributes kept(*old);
            list.SetAperture(d, clone);
            kept.WriteOnto(*clone);
            ++count;
            ++converted;
        }
        if (converted == 1)
            AddLogLine("DCode " + text + " converted from custom \"" + def->name + "\" to an intrinsic aperture.",
                       LOG_INFORMATION);
        else if (converted > 1)
            AddLogLine("DCodes " + text + " converted from custom \"" + def->name + "\" to intrinsic apertures.",
                       LOG_INFORMATION);
    }
    UiPort().ProgressEnd();
    UiPort().SetBusy(false, false);
    // The callback runs once, after all replacements and before the summary, and not at all if
    // nothing changed.
    if (count > 0 && after)
        after();
    const std::string summary =
        count > 0 ? "Converted " + apnum::Dec(count) + " custom apertures to intrinsics." : "No custom apertures converted.";
    AddLogLine(summary, LOG_INFORMATION);
    if (!MacroIsRunning())
        ShowMessage(MsgOk | MsgIconInformation, "Note", summary);
    return count;
}

void CCustomAp::ReportMatchError(const std::string& text, const std::string& customName)
{
    const std::string line = text.empty()
        ? "Unknown exception during customs to intrinsice processing: custom " + customName + "."
        : text + ": custom " + customName;
    AddLogLine(line, LOG_ERROR);
    if (!MacroIsRunning())
        ShowMessage(MsgOk | MsgIconWarning, "Exception", line);
}

CAperture* CIntrinsicRecogniser::RecogniseStandardShape(const CGraphic& graphic)
{
    // The tolerance and the derived angle tolerance are set before matching. With default settings
    // this makes two passes, at 0.05 and 0.10, and the caller owns the result.
    CIntrinsicMatcher matcher;
    matcher.tolerance = CIntrinsicMatcher::GetIntrinsicTolerance(true);
    matcher.SetAngleTolerance();
    matcher.Reset();
    return matcher.MatchGraphic(graphic, std::string(), matcher.tolerance,
                                CIntrinsicMatcher::GetIntrinsicStepCount(true));
}
