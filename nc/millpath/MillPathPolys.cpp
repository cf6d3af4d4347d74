// Mill paths as shapes of the polygon library: the centre line as a contour, and the swept
// stroke of one segment.
#include <memory>

#include "fab/ItemPolys.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "nc/millpath/MillPath.h"

// Hands path moves to the polygon library, choosing the arc or the line form by whether GetArc
// succeeds for a vertex and the one after it. MakeContour walks the segments in order: the first
// edge gives both points, later ones just their end.
CZandroPoly* CMPVtx::MakeSegmentPoly(const CMPVtx& next, int width) const
{
    tagMPArc arc;
    if (GetArc(next, arc))
        return MakeArcStrokePoly(pt, arc.centre, next.pt, arc.cw, width);
    return MakeLineStrokePoly(pt, next.pt, width);
}

CZandroPEdgeList* CMillPath::MakeContour() const
{
    auto contour = std::make_unique<CZandroPEdgeList>();
    int it = 0;
    CMPVtx *from = nullptr, *to = nullptr;
    bool first = true;
    for (bool ok = GetFirstSegment(it, from, to); ok; ok = GetNextSegment(it, from, to)) {
        tagMPArc arc;
        const bool isArc = from->GetArc(*to, arc);
        const CZandroPt centre(arc.centre.x, arc.centre.y);
        const CZandroPt end(to->pt.x, to->pt.y);
        if (first)
            contour->Add1stEdge(CZandroPt(from->pt.x, from->pt.y), end, isArc, isArc && arc.cw,
                                isArc ? &centre : nullptr);
        else
            contour->AddEdge(end, isArc, isArc && arc.cw, isArc ? &centre : nullptr);
        first = false;
    }
    // A path without segments, or whose edges leave the contour empty, gives null; otherwise the
    // caller owns the cleaned contour.
    if (first || contour->IsEmpty())
        return nullptr;
    contour->Clean();
    return contour.release();
}
