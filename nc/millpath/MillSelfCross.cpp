// Where a mill path's tool outline runs over itself: the outline swept along each segment
// compared with the outlines of the later segments that are not its direct neighbour.
#include <memory>
#include <vector>

#include "fab/ItemPolys.h"
#include "libs/polygon/ZandroPoly.h"
#include "nc/millpath/MillPath.h"

namespace {

bool BoxesMeet(const CZandroRect& a, const CZandroRect& b)
{
    return a.MinX() <= b.MaxX() && b.MinX() <= a.MaxX() && a.MinY() <= b.MaxY() && b.MinY() <= a.MaxY();
}

}  // namespace

bool CMillPath::FindSelfIntersections(int toolWidth, std::vector<TRct<int>>& rects) const
{
    std::vector<std::unique_ptr<CZandroPoly>> outlines;
    int it = 0;
    CMPVtx *f = nullptr, *t = nullptr;
    for (bool ok = GetFirstSegment(it, f, t); ok; ok = GetNextSegment(it, f, t)) {
        // A segment without an outline (zero length, a band that cannot be made) overlaps nothing.
        CZandroPoly* p = f->IsArc() ? MakeArcStrokePoly(f->pt, f->GetCentre(), t->pt, f->IsClockwise(), toolWidth)
                                    : MakeLineStrokePoly(f->pt, t->pt, toolWidth);
        outlines.emplace_back(p);
    }
    if (outlines.empty())
        return false;
    bool found = false;
    for (size_t j = 0; j < outlines.size(); ++j) {
        if (!outlines[j])
            continue;
        const CZandroRect box = outlines[j]->BBox();
        CZandroPolyList collection;
        for (size_t k = j + 2; k < outlines.size(); ++k)
            if (outlines[k] && BoxesMeet(box, outlines[k]->BBox()))
                collection.Add(new CZandroPoly(*outlines[k]));
        if (collection.NumPolys() > 0 && collection.BreakIntersection(outlines[j].get())) {
            rects.emplace_back(box.MinX(), box.MinY(), box.MaxX(), box.MaxY());
            found = true;
        }
        outlines[j].reset();
    }
    return found;
}
