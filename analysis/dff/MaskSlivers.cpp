/*
 * Finds the parts of polygons that do not survive being shrunk and grown back, and turns such
 * shapes into polygon items for error reports. FindSlivers subtracts the regrown polygon from its
 * original and filters what remains, while PrepareMaskSlivers first builds the material between
 * openings and hands that to it. MakeErrorPolygon is a separate, later step that takes one found
 * shape at a time. Nothing is kept between calls, and the caller owns each returned object.
 */
#include "analysis/dff/MaskSlivers.h"

#include <algorithm>

#include "appsvc/AbortCheck.h"
#include "fab/PolyItemConvert.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/PolyItem.h"

namespace {

constexpr int kSliverDepth = 3;
constexpr int kSliverShrinkTest = 100;
constexpr int kErrorGrowLimit = 25400;  // 0.010 inch

using SliverPolys = std::unique_ptr<CZandroPolyList>;

// Still some area after shrinking by 100 units.
bool KeepsArea(const CZandroPoly& part)
{
    SliverPolys shrunk(part.Size(kSliverShrinkTest));
    return shrunk && !shrunk->IsEmpty();
}

}  // namespace

std::unique_ptr<CZandroPolyList> FindSlivers(const CZandroPolyList& polygons, int halfSize)
{
    auto out = std::make_unique<CZandroPolyList>();
    for (auto* n = polygons.GetFirst(); n; n = polygons.GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        if (!p)
            continue;
        SliverPolys opened(p->UnderOver(halfSize));
        if (!opened || opened->IsEmpty()) {
            // Narrower than the size everywhere: the whole polygon.
            out->Add(new CZandroPoly(*p));
            CheckAbort();
            continue;
        }
        CZandroPolyList whole(*p);
        SliverPolys removed(whole.Subtract(opened.get(), kSliverDepth));
        if (!removed)
            continue;
        while (CZandroPoly* part = removed->Pop()) {
            std::unique_ptr<CZandroPoly> owned(part);
            // The part is freed with owned unless it passes both tests; release then hands it to
            // the output list.
            if (KeepsArea(*owned) && owned->ValidSliver(*p))
                out->Add(owned.release());
            CheckAbort();
        }
    }
    return out;
}

std::unique_ptr<CZandroPolyList> PrepareMaskSlivers(const CZandroPolyList& openings, int size)
{
    if (openings.IsEmpty())
        return std::make_unique<CZandroPolyList>();
    CZandroRect box = CZandroPolyList::ComputeBBox(const_cast<CZandroPolyList&>(openings).GetList());
    // The added frame is 2 * size wide, so it is not itself a sliver: for size 200 it is 400 wide,
    // and only parts under 200 are removed.
    box = CZandroRect(box.MinX() - 2 * size, box.MinY() - 2 * size, box.MaxX() + 2 * size, box.MaxY() + 2 * size);
    CZandroPolyList area(box);
    SliverPolys material(area.Subtract(&openings, 6));
    if (!material || material->IsEmpty())
        return std::make_unique<CZandroPolyList>();
    return FindSlivers(*material, size / 2);
}

std::unique_ptr<CDbPoly> MakeErrorPolygon(const CZandroPoly& shape, bool useWindow, const TRct<int>& window,
                                          TRct<int>& extents)
{
    const CZandroRect box = shape.BBox();
    if (useWindow &&
        (box.MaxX() < window.x1 || box.MinX() > window.x2 || box.MaxY() < window.y1 || box.MinY() > window.y2))
        return nullptr;
    std::unique_ptr<CDbPoly> item = PolyToPolyItem(&shape);
    if (!item)
        return nullptr;
    // The smaller side sets the margin: a 3000 by 80000 box grows by 3000, a 40000 by 60000 one by
    // the limit of 25400.
    const int64_t breadth = std::min<int64_t>(int64_t(box.MaxX()) - box.MinX(), int64_t(box.MaxY()) - box.MinY());
    const int grow = static_cast<int>(std::clamp<int64_t>(breadth, 0, kErrorGrowLimit));
    extents = TRct<int>(box.MinX() - grow, box.MinY() - grow, box.MaxX() + grow, box.MaxY() + grow);
    return item;
}
