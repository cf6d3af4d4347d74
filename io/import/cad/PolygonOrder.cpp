// The polygon order of the ODB++ surfaces through the program's polygon library.
#include "io/import/cad/PolygonOrder.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "appsvc/LogList.h"
#include "core/Exceptions.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "geom/Polygon.h"
#include "libs/polygon/ZandroPoly.h"
#include "pxdb/Geometry.h"

namespace {

void DeleteDbPolygon(pxdb::CPolygon* polygon)
{
    if (!polygon)
        return;
    for (auto it = polygon->GetFirstCrn(); it; ++it)
        delete *it;
    delete polygon;
}

// The corners with their arc-centre and direction bits; closed, with the hole flag.
CPolygon ToEnginePolygon(pxdb::CPolygon& polygon)
{
    CPolygon out;
    for (auto it = polygon.GetFirstCrn(); it; ++it)
        if (const pxdb::CPolyCrn* c = *it)
            out.AddCrn(c->GetLoc(), c->IsArc(), c->IsCW());
    out.SetFlagBits(POLY_CLOSED, true);
    out.SetFlagBits(POLY_VOID, polygon.IsCutout());
    return out;
}

void SetDbPolygonFlag(pxdb::CPolygon& polygon, pxdb::PropId id, bool on)
{
    pxdb::VARIABLE v = pxdb::VARIABLE::Bool(on);
    polygon.Do(pxdb::DoAction::Set, id, v);
}

// A new database polygon of the contour; null when nothing is left of it.
pxdb::CPolygon* ToDbPolygon(const CZandroPEdgeList* contour, bool hole)
{
    const std::unique_ptr<CPolygon> engine = ContourToPolygon(contour);
    if (!engine || engine->IsEmpty())
        return nullptr;
    auto* out = new pxdb::CPolygon;
    std::vector<pxdb::CPolyCrn*> made;
    for (const CPolyCrn& c : engine->GetCrns()) {
        made.push_back(new pxdb::CPolyCrn(c.Loc(), c.IsArc(), c.IsCW()));
        out->AddCorner(made.back());
    }
    SetDbPolygonFlag(*out, pxdb::PropId::Closed, true);
    SetDbPolygonFlag(*out, pxdb::PropId::Cutout, hole);
    out->Normalize();
    // Normalising drops corners (a closing repeat, a point on a straight run) without freeing them.
    std::vector<const pxdb::CPolyCrn*> kept;
    for (auto it = out->GetFirstCrn(); it; ++it)
        kept.push_back(*it);
    for (pxdb::CPolyCrn* c : made)
        if (std::find(kept.begin(), kept.end(), c) == kept.end())
            delete c;
    return out;
}

}  // namespace

bool OrderSurfacePolygons(TList<pxdb::CPolygon*>& polygons, bool expose)
{
    std::vector<pxdb::CPolygon*> result;
    bool resolved = false;
    try {
        std::vector<CPolygon> copies;
        for (auto it = polygons.GetFirst(); it; ++it)
            if (*it)
                copies.push_back(ToEnginePolygon(**it));
        std::vector<const CPolygon*> pointers;
        for (const CPolygon& c : copies)
            pointers.push_back(&c);
        std::unique_ptr<CZandroPolyList> list = PolygonsToPolyList(pointers.data(), (int)pointers.size());
        resolved = !expose || list->IsEmpty() || list->ExposeVoids();
        for (auto* n = resolved ? list->GetFirst() : nullptr; n; n = list->GetNext(n)) {
            const CZandroPoly* p = n->Obj();
            if (!p || p->IsDegenerate())
                continue;
            pxdb::CPolygon* outline = ToDbPolygon(p->GetOutline(), false);
            if (!outline)
                continue;
            result.push_back(outline);
            for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
                if (pxdb::CPolygon* hole = ToDbPolygon(p->GetVoid(v), true))
                    result.push_back(hole);
        }
    } catch (const CZandroException&) {
        resolved = false;
    } catch (...) {
        // Out of memory and aborts go on to the import's own guard; the reader keeps its polygons.
        for (pxdb::CPolygon* p : result)
            DeleteDbPolygon(p);
        throw;
    }
    if (!resolved) {
        // The reader keeps its own polygons, in its order.
        for (pxdb::CPolygon* p : result)
            DeleteDbPolygon(p);
        AddLogLine("Surface polygons could not be ordered; they are kept as read.", LOG_WARNING);
        return false;
    }
    for (auto it = polygons.GetFirst(); it; ++it)
        DeleteDbPolygon(*it);
    polygons.RemoveAll();
    for (pxdb::CPolygon* p : result)
        polygons.AddTail(p);
    return true;
}
