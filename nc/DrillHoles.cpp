/*
 * Turns the drill hits that span a layer into circle edges and merges them with the polygons of a
 * list. AddDrillHoles first asks GetDrillDataBox for the holes' box, which tells it both whether
 * there is anything to do and how large the edge trees must be; then the list's own edges go in,
 * the holes follow and one merge closes the work. Both functions walk the entries with
 * CDrillDataIterator, so the same layer filter picks the holes.
 */
#include "nc/DrillHoles.h"

#include <cstdint>

#include "appsvc/AbortCheck.h"
#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroPoly.h"
#include "nc/DrillData.h"

namespace {

// Rounds up: size 5 gives 3, size 4 gives 2. The sum is taken in 64 bits because size + 1
// overflows an int at its largest value.
int HoleRadius(const tagDRILLREC& r) { return static_cast<int>((static_cast<int64_t>(r.size) + 1) / 2); }

// Box corners far off the board would overflow the tree's integer boxes.
int Clamp(int64_t v) { return static_cast<int>(v < INT32_MIN / 2 ? INT32_MIN / 2 : v > INT32_MAX / 2 ? INT32_MAX / 2 : v); }

}  // namespace

bool GetDrillDataBox(int layer, CDrillData& drills, CZandroRect& box)
{
    CZandroRect all;
    all.SetImploded();
    bool any = false;
    for (CDrillDataIterator it(drills, layer); tagDRILLDATAENTRY* e = it.Current(); it.Next())
        for (const tagDRILLREC& r : e->points) {
            const int64_t rad = HoleRadius(r);
            const CZandroRect hole(Clamp(r.pt.x - rad), Clamp(r.pt.y - rad), Clamp(r.pt.x + rad), Clamp(r.pt.y + rad));
            if (any)
                all.Expand(hole);
            else
                all = hole;
            any = true;
        }
    if (any)
        box = all;
    return any;
}

void AddDrillHoles(int layer, CDrillData& drills, CZandroPolyList& list)
{
    CZandroRect area;
    if (!GetDrillDataBox(layer, drills, area))
        return;
    const CZandroRect own = CZandroPolyList::ComputeBBox(list.GetList());
    if (!own.IsImploded())
        area.Expand(own);
    area.Expand(200);
    list.ReAllocateTrees(4, area);
    try {
        list.AddEdgesFracturedDeletePolys();
        CZandroEdgeTree* tree = list.GetEdgeTree();
        for (CDrillDataIterator it(drills, layer); tagDRILLDATAENTRY* e = it.Current(); it.Next()) {
            for (const tagDRILLREC& r : e->points)
                tree->AddRoundEdgesWithIntersect(CZandroDPt(r.pt.x, r.pt.y), HoleRadius(r), r.tool != 0);
            CheckAbort();
        }
        list.InternalMerge(false);
    } catch (...) {
        list.DeleteTrees();
        list.RecomputeBBox();
        throw;
    }
    list.DeleteTrees();
    list.RecomputeBBox();
}
