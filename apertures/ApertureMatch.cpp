/*
 * Decides whether two apertures are interchangeable within a size tolerance and folds duplicates
 * among the user D-codes into a map. AperturesMatch first rejects on the properties that apply to
 * any shape, then goes to the shape's own class for the rest. BuildDCodeMergeMap runs it over
 * pairs of defined D-codes in ascending order, so the lower code is the one that stays.
 */
#include "apertures/ApertureMatch.h"

#include <cstdint>
#include <cstdlib>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"

namespace {

// Takes long long so that the difference of two int sizes cannot overflow; a difference equal to
// the tolerance still matches.
bool Within(long long a, long long b, long long tolerance) { return std::llabs(a - b) <= tolerance; }

bool CornersMatch(const CAperture& a, const CAperture& b, int tolerance)
{
    int kindA = 0, kindB = 0, sizeA = 0, sizeB = 0;
    uint32_t maskA = 0, maskB = 0;
    a.GetCorners(kindA, maskA, sizeA);
    b.GetCorners(kindB, maskB, sizeB);
    // Corner kind and mask must be identical. The integer division makes a tolerance of 25 allow a
    // corner difference of 2, and one of 9 demand equal corner sizes.
    return kindA == kindB && maskA == maskB && Within(sizeA, sizeB, tolerance / 10);
}

}  // namespace

bool AperturesMatch(const CAperture& a, const CAperture& b, int tolerance)
{
    if (a.GetShapeType() != b.GetShapeType() || a.GetType() != b.GetType() || a.GetRotation() != b.GetRotation() ||
        a.IsMirrored() != b.IsMirrored())
        return false;
    if (!Within(a.GetWidth(), b.GetWidth(), tolerance) || !Within(a.GetHeight(), b.GetHeight(), tolerance))
        return false;
    // Width and height already agree here, so a shape without a case of its own matches through
    // the default.
    switch (a.GetShapeType()) {
    case ApShapeRectangle:
        return CornersMatch(a, b, tolerance);
    case ApShapeThermal: {
        const auto* p = dynamic_cast<const CApThermal*>(&a);
        const auto* q = dynamic_cast<const CApThermal*>(&b);
        if (!p || !q)
            return false;
        return p->GetOuterShape() == q->GetOuterShape() && p->GetInnerShape() == q->GetInnerShape() &&
            p->GetSpokeCount() == q->GetSpokeCount() && p->GetStyle() == q->GetStyle() &&
            p->GetSpokeAngle() == q->GetSpokeAngle() && Within(p->GetRingWidth(), q->GetRingWidth(), tolerance) &&
            Within(p->GetSpokeWidth(), q->GetSpokeWidth(), tolerance) && CornersMatch(a, b, tolerance);
    }
    case ApShapeDonut: {
        const auto* p = dynamic_cast<const CApDonut*>(&a);
        const auto* q = dynamic_cast<const CApDonut*>(&b);
        if (!p || !q)
            return false;
        return p->GetInnerShape() == q->GetInnerShape() && p->GetOuterShape() == q->GetOuterShape() &&
            Within(p->GetInnerSize(), q->GetInnerSize(), tolerance) &&
            Within(p->GetRingWidth(), q->GetRingWidth(), tolerance) && CornersMatch(a, b, tolerance);
    }
    case ApShapeMoire: {
        const auto* p = dynamic_cast<const CApMoire*>(&a);
        const auto* q = dynamic_cast<const CApMoire*>(&b);
        if (!p || !q)
            return false;
        return p->GetRings() == q->GetRings() && Within(p->GetRingThickness(), q->GetRingThickness(), tolerance) &&
            Within(p->GetGap(), q->GetGap(), tolerance) &&
            Within(p->GetCrosshairThickness(), q->GetCrosshairThickness(), tolerance) &&
            Within(p->GetCrosshairLength(), q->GetCrosshairLength(), tolerance);
    }
    case ApShapeCustom: {
        const auto* p = dynamic_cast<const CApCustom*>(&a);
        const auto* q = dynamic_cast<const CApCustom*>(&b);
        // Both must refer to the same definition; two definitions with equal graphics do not
        // match, whatever the tolerance.
        return p && q && p->GetDefinitionIndex() == q->GetDefinitionIndex();
    }
    default:
        return true;
    }
}

int BuildDCodeMergeMap(const CApertureList& list, int tolerance, std::vector<int>& map)
{
    // One slot per D-code, indexed by the code itself; 0 means the code is not replaced.
    map.assign(static_cast<size_t>(kDCodeCount) + 1, 0);
    // 9999 takes no part: the last D-code looked at is 9998.
    std::vector<int> defined;
    for (int d = kFirstUserDCode; d <= kLastUserDCode - 1; ++d)
        if (list.GetAt(d))
            defined.push_back(d);
    int count = 0;
    for (size_t k = 0; k < defined.size(); ++k) {
        const int i = defined[k];
        const CAperture* a = list.GetAt(i);
        // A code that is already replaced is no target for others, so a lookup needs one step: if
        // 12 goes to 10, nothing goes to 12.
        if (i > kLastUserDCode - 2 || a->GetShapeType() == ApShapeUndef || map[static_cast<size_t>(i)] != 0)
            continue;
        for (size_t m = k + 1; m < defined.size(); ++m) {
            const int j = defined[m];
            if (AperturesMatch(*a, *list.GetAt(j), tolerance)) {
                map[static_cast<size_t>(j)] = i;
                ++count;
            }
        }
    }
    return count;
}
