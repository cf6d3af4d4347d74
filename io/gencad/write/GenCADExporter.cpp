/*
 * Writes a design as a GenCAD 1.4 text file. Export first runs Gather, whose steps fill the
 * exporter's tables of pads, nets, shapes, padstacks, vias and planes, later ones holding indices
 * into earlier ones. The nested Writer then turns those tables and the design's layers into one
 * string, section by section, and Export puts it into an atomic file. Sections refer to each other
 * by generated names, so each name must be built alike where it is defined and where it is used.
 * Pads made for footprints change the design's aperture list for the time of the export and are
 * undone at its end.
 */
#include "io/gencad/write/GenCADExporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "fab/PolyItemConvert.h"
#include "geom/PointOps.h"
#include "geom/Polygon.h"
#include "io/gencad/write/GenCADNames.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/DesignExtents.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "nc/DrillData.h"
#include "nc/DrillLookup.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/AtomicFile.h"

int& GenCADViaCounter()
{
    // One static value handed out by reference: Gather sets it back to 1 and GatherPadstacks takes
    // numbers from it by post-increment, so both work on the same counter.
    static CSessionValue<int> counter(SessionTier::Domain, "gencadexport.viaCounter", 1);
    return *counter;
}

namespace {

const char* const kTitle = "Export GenCAD";

void Prompt(const char* text)
{
    const std::string line = std::string(kTitle) + ": " + text;
    SetPromptText(line.c_str());
}

// Visits the slots in index order, which fixes the order of the items in the file. Null slots and
// slots without a live item are passed over. A callback's return ends only its own item, not the
// walk, so a caller that wants the first match has to keep track of it, as Board does with its
// outline.
template <class F>
void ForEachItem(const CLayer& layer, F f)
{
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        const CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->HasLiveItem())
            f(slot->item);
    }
}

const char* NetText(uint64_t net)
{
    // Net 0 means no net. It and an id without a string both give the empty text, so callers can
    // build strings and views from the result without a null test.
    const char* s = net ? StringPtr(static_cast<STRID>(net)) : nullptr;
    return s ? s : "";
}

std::string DName(const char* pattern, int d)
{
    char b[48];
    std::snprintf(b, sizeof b, pattern, d);
    return b;
}

// Breaks the tie in KeepExistingPad when two pads on one layer have the same extents: the higher
// rank stays. A rectangle (14) is kept over a round pad (10) of the same box. A missing aperture
// and an unlisted shape rank 0, below each listed shape. Only the order of the numbers matters.
int ShapeRank(const CAperture* ap)
{
    if (!ap)
        return 0;
    switch (ap->GetShapeType()) {
    case ApShapeRound: return 10;
    case ApShapeSquare:
    case ApShapeRectangle: return 14;
    case ApShapeOblong: return 7;
    case ApShapeOctagon: return 12;
    case ApShapeThermal: return 8;
    case ApShapeDonut: return 9;
    case ApShapeDiamond: return 4;
    case ApShapeHexagon: return 11;
    case ApShapeButterFly: return 2;
    case ApShapeTriangle: return 5;
    case ApShapeBullet: return 13;
    case ApShapeMoire: return 1;
    case ApShapeEllipse: return 6;
    case ApShapeCustom: return 3;
    default: return 0;
    }
}

bool PlainCorners(const CAperture& ap)
{
    int kind = AP_CORNER_PLAIN, size = 0;
    uint32_t mask = 0;
    // Corners count as plain when the aperture reports none, or when their kind, size or mask
    // leaves nothing to change. One of these is enough: a corner size with an empty mask still
    // gives an ordinary rectangle.
    if (!ap.GetCorners(kind, mask, size))
        return true;
    return kind == AP_CORNER_PLAIN || size == 0 || mask == 0;
}

// Angles are in thousandths of a degree, so 90000 is a quarter turn. A rectangle may stand at any
// multiple of it, because RectangleSize can swap its sides; a square passes only at rotation 0.
// Callers that write a flash also ask for rotation 0, while Pads takes the quarter turns too.
bool IsPlainRectangle(const CAperture& ap)
{
    const int shape = ap.GetShapeType();
    if (shape == ApShapeSquare)
        return ap.GetRotation() == 0 && PlainCorners(ap);
    return shape == ApShapeRectangle && ap.GetRotation() % 90000 == 0 && PlainCorners(ap);
}

std::string PadKeyword(const CAperture* ap)
{
    // The keyword names the shape and the lines after it carry the geometry. Octagons, hexagons
    // and rectangles whose corners are changed lose their own keyword and become POLYGON, as do
    // shapes without a case here and a missing aperture.
    if (!ap)
        return "POLYGON";
    switch (ap->GetShapeType()) {
    case ApShapeRound: return "ROUND";
    case ApShapeSquare:
    case ApShapeRectangle: return IsPlainRectangle(*ap) ? "RECTANGULAR" : "POLYGON";
    case ApShapeOblong: return "FINGER";
    case ApShapeOctagon: return PlainCorners(*ap) ? "OCTAGON" : "POLYGON";
    case ApShapeDonut: return "ANNULAR";
    case ApShapeHexagon: return PlainCorners(*ap) ? "HEXAGON" : "POLYGON";
    case ApShapeBullet: return "BULLET";
    default: return "POLYGON";
    }
}

// An aperture's width and height as the rectangle of the file sees them: a quarter turn swaps them.
TPt<int> RectangleSize(const CAperture& ap)
{
    if (ap.GetShapeType() == ApShapeSquare)
        return TPt<int>(ap.GetWidth(), ap.GetWidth());
    // Adding 2 before the second remainder keeps negative angles right: -90000 gives -1, then 1, a
    // quarter turn. At 270000 the quotient is 3, so a 200 by 100 aperture is returned as 100 by
    // 200; at 180000 it is 2 and the sides stay.
    const int quarter = ((ap.GetRotation() / 90000) % 2 + 2) % 2;
    return quarter ? TPt<int>(ap.GetHeight(), ap.GetWidth()) : TPt<int>(ap.GetWidth(), ap.GetHeight());
}

// The returned items are owned by the vector and go with it, so pointers taken from it must not
// outlive it unless the item is released first, as ConvertNegativePlanes does. A null or empty
// list gives an empty vector.
std::vector<std::unique_ptr<CDbItem>> PolygonsOf(const CZandroPolyList* list)
{
    std::vector<std::unique_ptr<CDbItem>> out;
    if (list && !list->IsEmpty())
        PolyListToItems(out, list);
    return out;
}

}  // namespace

// ---- the writer ---------------------------------------------------------------------------------

struct CGenCADExporter::Writer {
    CGenCADExporter& x;
    std::string out;
    // These three hold what the current route has last named, with -1 for nothing. They let the
    // setters leave out repeated TRACK and LAYER lines. A D-code track and a tool track replace
    // each other: setting one resets the other, so that a return to the first is written again.
    int dcodeTrack = -1;
    int toolTrack = -1;
    int layer = -1;
    // The plane counters run through the whole file and are not reset between routes, which keeps
    // a plane name such as POLY_3 from being given out twice.
    int padPlane = 1, poly = 1, textPlane = 1, negPlane = 1;
    // Set by Artworks once it has opened the mill artwork and read by Mech, which may refer to
    // that artwork only if it exists.
    bool millArtwork = false;
    bool routeHasTrack = false;
    long long skippedMillPaths = 0;
    long long clearItems = 0;  // clear (negative) items: a route has no polarity

    explicit Writer(CGenCADExporter& e) : x(e) {}

    void Line(std::string_view s)
    {
        out += s;
        out += "\r\n";
    }
    void Line2(std::string_view a, std::string_view b)
    {
        out += a;
        out += ' ';
        out += b;
        out += "\r\n";
    }
    static std::string P(const TPt<int>& p) { return FormatInchPoint(p.x, p.y); }
    static std::string Quoted(std::string_view s)
    {
        std::string q = "\"";
        // A quote or a line end within the text would end the string or the record early, so each
        // is replaced by an underscore: 12" board becomes "12_ board" between its own quotes.
        for (char c : s)
            q += c == '"' || c == '\r' || c == '\n' ? '_' : c;
        return q + "\"";
    }

    void WriteLine(const TPt<int>& a, const TPt<int>& b) { Line("LINE " + P(a) + " " + P(b)); }
    void WriteArc(const TPt<int>& s, const TPt<int>& e, const TPt<int>& c, bool cw)
    {
        // The record has no field for direction, so a clockwise arc is written with its ends
        // swapped. Clockwise from (1,0) to (0,-1) about the origin covers the same quarter as
        // counterclockwise from (0,-1) to (1,0), which is what the line then says.
        Line("ARC " + (cw ? P(e) + " " + P(s) : P(s) + " " + P(e)) + " " + P(c));
    }
    void WriteCircle(const TPt<int>& c, int size) { Line("CIRCLE " + P(c) + " " + FormatInch(size / 2)); }
    void WriteRectangle(const TPt<int>& c, int w, int h)
    {
        // The record takes the lower left corner and the size, while callers give the centre. A
        // 400 by 200 pad at (1000,1000) is written with corner (800,900). The widening to long
        // long keeps the subtraction from overflowing near the ends of the int range.
        Line("RECTANGLE " + FormatInchPoint(static_cast<long long>(c.x) - w / 2, static_cast<long long>(c.y) - h / 2) +
             " " + FormatInchPoint(w, h));
    }
    // Takes a diameter like WriteCircle but writes it whole; WriteCircle halves it, since its
    // record holds a radius.
    void WriteHole(const TPt<int>& c, int size) { Line("HOLE " + P(c) + " " + FormatInch(size)); }
    void WriteCornerOutline(const CPolygon* polygon)
    {
        if (!polygon || polygon->GetCount() == 0)
            return;
        const auto& crns = polygon->GetCrns();
        TPt<int> current = crns[0].Loc();
        for (size_t i = 1; i < crns.size(); ++i) {
            // An arc takes two corners: the one marked as arc holds the centre and the next one
            // the end. With corners A, arc C, B the loop writes one arc from A to B about C, moves
            // on to B and skips it. No closing edge is added, so a closed outline has to bring its
            // first corner again at its end.
            if (crns[i].IsArc() && i + 1 < crns.size()) {
                const TPt<int> end = crns[i + 1].Loc();
                WriteArc(current, end, crns[i].Loc(), crns[i].IsCW());
                current = end;
                ++i;
            } else {
                WriteLine(current, crns[i].Loc());
                current = crns[i].Loc();
            }
        }
    }
    void ResetTracks()
    {
        // Called after each ROUTE line and at the start of ARTWORKS. Without it the second of two
        // routes drawing with D10 on the same layer would get neither its TRACK nor its LAYER
        // line, because the state would still hold those of the first.
        dcodeTrack = -1;
        toolTrack = -1;
        layer = -1;
        routeHasTrack = false;
    }
    // A reader takes every feature of a route under a track: pads and holes written before any
    // TRACK line of their route come under the zero track.
    void EnsureTrack()
    {
        if (!routeHasTrack)
            Line("TRACK D0_Track");
        routeHasTrack = true;
    }
    void SetLayer(int n)
    {
        if (n != layer)
            Line2("LAYER", x.LayerName(n));
        layer = n;
    }
    void SetDcodeTrack(int d, int n)
    {
        // With d at -1 no TRACK line is written, yet the remembered track is cleared. So a draw
        // with D10, a round flash and another draw with D10 give "TRACK D10_Track" twice, the
        // second time after the flash.
        if (d != dcodeTrack && d != -1) {
            Line2("TRACK", DName("D%d_Track", d));
            routeHasTrack = true;
        }
        SetLayer(n);
        toolTrack = -1;
        dcodeTrack = d;
    }
    void SetToolTrack(int t, CLayer* l)
    {
        if (t != toolTrack && t != -1) {
            char b[64];
            // The name joins the tool table's position and the tool number, T2_5_Track for tool 5
            // of the second table. Tracks builds the same name when it defines the track, so the
            // two formats must change together. The layer must not be null here.
            std::snprintf(b, sizeof b, "T%d_%d_Track", x.ToolTableNumber(l), t);
            Line2("TRACK", b);
            routeHasTrack = true;
        }
        SetLayer(l->number);
        dcodeTrack = -1;
        toolTrack = t;
    }
    // Callers have set D-code 0 before their planes, so dcodeTrack still agrees with this line: a
    // further plane needs no TRACK line of its own, and a draw with another D-code writes one.
    void ClosePlanes() { Line("TRACK D0_Track"); }
    // Escape is looked at every 256 records: the look costs more than writing one.
    void Progress()
    {
        if ((++records & 0xFF) == 0)
            CheckAbort();
    }
    unsigned records = 0;

    void WritePolygonWithVoids(const CDbPoly& p, const std::string& name)
    {
        // Voids become planes too, numbered from 1 after their outline: POLY_3, then POLY_3_Void_1
        // and POLY_3_Void_2. They follow in the same route as the outline, because it is by lying
        // within a larger plane of their route that they read back as holes.
        Line2("PLANE", name);
        WriteCornerOutline(p.GetOutline());
        if (const auto* voids = p.GetVoids())
            for (size_t k = 0; k < voids->size(); ++k) {
                Line2("PLANE", name + "_Void_" + std::to_string(k + 1));
                WriteCornerOutline((*voids)[k].get());
            }
    }
    // The polygons of a list as planes named after the base (numbered when there are several).
    void WritePlanes(int n, const CZandroPolyList* list, const std::string& base)
    {
        SetDcodeTrack(0, n);
        const auto polys = PolygonsOf(list);
        for (size_t k = 0; k < polys.size(); ++k) {
            const auto* p = dynamic_cast<const CDbPoly*>(polys[k].get());
            if (!p)
                continue;
            WritePolygonWithVoids(*p, polys.size() < 2 ? base : base + "_" + std::to_string(k + 1));
        }
        ClosePlanes();
    }
    void WriteItemPlanes(CDbItem* item, const char* pattern, int& counter)
    {
        // The counter goes up once for each item, not for each polygon. If the third text breaks
        // into two polygons they are TEXT_PLANE_3_1 and TEXT_PLANE_3_2, and the next text starts
        // at TEXT_PLANE_4.
        const auto list = ItemListToPolyList({item}, true);
        WritePlanes(item->GetLayerNumber(), list.get(), DName(pattern, counter));
        ++counter;
    }
    // A flash of another shape than a round or an upright plain rectangle is written as planes.
    static bool IsPlaneFlash(const CDbItem* item)
    {
        if (item->GetType() != ITEM_FLASH)
            return false;
        const CAperture* ap = static_cast<const CDbFlash*>(item)->GetItemAperture();
        return !(ap && (ap->GetShapeType() == ApShapeRound || (IsPlainRectangle(*ap) && ap->GetRotation() == 0)));
    }
    // The routes of the planes of one net (or of no net): a route has no polarity, and a reader
    // makes a plane lying within a larger one of its route that one's hole. So each dark plane has
    // a route of its own, and a clear one goes into the route of the smallest dark plane of its
    // layer drawn before it whose box holds it, where it reads back as that plane's hole; a clear
    // plane over no dark one has a route of its own too.
    static std::vector<std::vector<CDbItem*>> PlaneRoutes(const std::vector<CDbItem*>& planes)
    {
        std::vector<std::vector<CDbItem*>> routes;
        std::vector<std::pair<TRct<int>, std::size_t>> dark;  // box, route
        std::vector<const CLayer*> darkLayer;
        for (CDbItem* item : planes) {
            const TRct<int> box = item->GetExtents();
            if (!item->IsClear()) {
                dark.push_back({box, routes.size()});
                darkLayer.push_back(item->GetLayer());
                routes.push_back({item});
                continue;
            }
            // The size of the route list stands for "none found"; it cannot be a valid index, and
            // the list does not grow during the search. Dark planes are collected as the walk goes
            // on, so a clear one is compared only with those that come before it in the input
            // order.
            std::size_t best = routes.size();
            double bestArea = 0;
            for (std::size_t d = 0; d < dark.size(); ++d) {
                const TRct<int>& r = dark[d].first;
                if (darkLayer[d] != item->GetLayer() || box.x1 < r.x1 || box.y1 < r.y1 || box.x2 > r.x2 || box.y2 > r.y2)
                    continue;
                // Computed in double, since both the side lengths and their product can leave the
                // int range. With dark boxes 0..100 and 20..60 in both axes, a clear box 30..40
                // lies in both; the areas are 10000 and 1600, so it joins the route of the
                // smaller.
                const double area = (static_cast<double>(r.x2) - r.x1) * (static_cast<double>(r.y2) - r.y1);
                if (best == routes.size() || area < bestArea) {
                    best = dark[d].second;
                    bestArea = area;
                }
            }
            if (best == routes.size())
                routes.push_back({item});
            else
                routes[best].push_back(item);
        }
        return routes;
    }
    static bool IsFilledPolygon(const CDbItem* item)
    {
        if (item->GetType() != ITEM_POLY)
            return false;
        // WritePolygonItem makes the same test to choose between planes and a drawn outline. The
        // two must agree, or a polygon set aside for a route of its own would not be written as a
        // plane there.
        const CPolygon* outline = static_cast<const CDbPoly*>(item)->GetOutline();
        return outline && (outline->GetFlags() & POLY_RASTER);
    }
    void WriteFlash(CDbItem* item)
    {
        const auto* flash = static_cast<const CDbFlash*>(item);
        const CAperture* ap = flash->GetItemAperture();
        const int n = item->GetLayerNumber();
        // The three branches mirror IsPlaneFlash: the first two write a single record under the
        // current track, the last writes planes. Routes uses that test to keep plane flashes out
        // of the shared route, so a shape moved from one form to the other has to be changed in
        // both places.
        if (ap && ap->GetShapeType() == ApShapeRound) {
            EnsureTrack();
            SetDcodeTrack(-1, n);
            WriteCircle(flash->GetLocation(), ap->GetWidth());
        } else if (ap && IsPlainRectangle(*ap) && ap->GetRotation() == 0) {
            EnsureTrack();
            SetDcodeTrack(-1, n);
            const TPt<int> s = RectangleSize(*ap);
            WriteRectangle(flash->GetLocation(), s.x, s.y);
        } else {
            WriteItemPlanes(item, "PAD_PLANE_%d", padPlane);
        }
    }
    void WritePolygonItem(CDbItem* item)
    {
        const auto* p = static_cast<const CDbPoly*>(item);
        const CPolygon* outline = p->GetOutline();
        // A raster polygon is an area and becomes planes on the zero track. Any other polygon is a
        // line drawn along its corners, so it takes the track of its own D-code, which carries the
        // line width.
        if (outline && (outline->GetFlags() & POLY_RASTER)) {
            SetDcodeTrack(0, item->GetLayerNumber());
            WritePolygonWithVoids(*p, DName("POLY_%d", poly));
            ++poly;
            ClosePlanes();
        } else {
            SetDcodeTrack(p->GetDCode(), item->GetLayerNumber());
            WriteCornerOutline(outline);
        }
    }
    void WriteGerberItem(CDbItem* item)
    {
        // Counted here because the geometry below is written alike for clear and dark items;
        // WriteSections reports the total when all sections are done.
        if (item->IsClear())
            ++clearItems;
        switch (item->GetType()) {
        case ITEM_FLASH: WriteFlash(item); break;
        case ITEM_DRAW: {
            const auto* d = static_cast<const CDbDraw*>(item);
            SetDcodeTrack(d->GetDCode(), item->GetLayerNumber());
            WriteLine(d->GetStart(), d->GetEnd());
            break;
        }
        case ITEM_ARC: {
            const auto* a = static_cast<const CDbArc*>(item);
            SetDcodeTrack(a->GetDCode(), item->GetLayerNumber());
            WriteArc(a->GetStart(), a->GetEnd(), a->GetCentre(), a->IsClockwise());
            break;
        }
        case ITEM_POLY: WritePolygonItem(item); break;
        case ITEM_TEXT: WriteItemPlanes(item, "TEXT_PLANE_%d", textPlane); break;
        default: break;
        }
    }
    void WriteDrillHits(CDbItem* item, bool mech)
    {
        std::vector<TPt<int>> hits;
        // WriteNcItem sends only drilled circles and drilled texts here, and the casts depend on
        // that. Each hit takes the item's width as its size: a HOLE with the diameter for the MECH
        // section, otherwise a CIRCLE with the radius on the item's layer.
        if (item->GetType() == ITEM_DRILLED_CIRCLE)
            hits = static_cast<const CDbDrilledCircle*>(item)->GetHits();
        else
            static_cast<const CDbDrilledText*>(item)->GetDrillHits(true, hits);
        const int size = item->GetWidth();
        if (!mech) {
            EnsureTrack();
            SetToolTrack(-1, item->GetLayer());
        }
        for (const TPt<int>& h : hits) {
            if (mech)
                WriteHole(h, size);
            else
                WriteCircle(h, size);
        }
    }
    // A drill's holes: one of its size at its place, or, for a tool with a hit pattern, one
    // for each circle of the pattern at its offset with its diameter.
    static std::vector<std::pair<TPt<int>, int>> DrillHoles(CDbItem* item)
    {
        const TPt<int> at = item->GetLocation();
        CLayer* layer = item->GetLayer();
        CNCToolTable* table = layer ? layer->GetNCToolTable() : nullptr;
        const CNCTool* tool = table ? table->FindTool(item->GetTool()) : nullptr;
        // Each link may be absent: the layer, its tool table, the tool, its pattern or the
        // pattern's graphic. Then the drill is one plain hole of the item's width.
        if (!tool || !tool->isPatternTool || !tool->pattern || !tool->pattern->graphic)
            return {{at, item->GetWidth()}};
        std::vector<std::pair<TPt<int>, int>> holes;
        for (const tagADPRIM* q = tool->pattern->graphic->Head(); q; q = q->next)
            if (q->type == ADP_CIRCLE) {
                const auto* c = static_cast<const tagADCIRCLE*>(q);
                // The pattern's circles are offsets from the drill's place: at (1000,500) a circle
                // at (-100,0) with diameter 30 gives a hole of 30 at (900,500). Other primitives
                // are passed over, so a pattern without circles gives no hole.
                holes.push_back({TPt<int>(at.x + c->x, at.y + c->y), c->diameter});
            }
        return holes;
    }
    void WriteNcItem(CDbItem* item, bool mech)
    {
        // The flag changes only how drills and drilled shapes are written. Slots and milling come
        // out as tool tracks either way, and Mech filters them out before it calls this.
        switch (item->GetType()) {
        case ITEM_DRILL:
            if (!mech) {
                EnsureTrack();
                SetLayer(item->GetLayerNumber());
            }
            for (const auto& [at, size] : DrillHoles(item)) {
                if (mech)
                    WriteHole(at, size);
                else
                    WriteCircle(at, size);
            }
            break;
        case ITEM_SLOT: {
            const auto* s = static_cast<const CDbSlot*>(item);
            SetToolTrack(s->GetTool(), item->GetLayer());
            WriteLine(s->GetStart(), s->GetEnd());
            break;
        }
        case ITEM_DRILLED_CIRCLE:
        case ITEM_DRILLED_TEXT: WriteDrillHits(item, mech); break;
        case ITEM_MILL_CIRCLE: {
            const auto* m = static_cast<const CDbMillCirc*>(item);
            SetToolTrack(m->GetTool(), item->GetLayer());
            const TPt<int> c = m->GetLocation();
            // A full circle is an arc whose start and end meet. The point to the right of the
            // centre is taken for both: centre (1000,1000) with radius 200 starts and ends at
            // (1200,1000).
            const TPt<int> e(c.x + m->GetRadius(), c.y);
            WriteArc(e, e, c, m->IsClockwise());
            break;
        }
        case ITEM_MILL_PATH: {
            const auto* m = static_cast<const CDbMillPath*>(item);
            // The offset path comes first and the plain path stands in when there is none. A mill
            // path with neither is counted, and the count ends up in a warning in the log.
            const IMillRout* rout = m->GetOffsetPath();
            if (!rout)
                rout = m->GetPath();
            if (!rout) {
                ++skippedMillPaths;
                break;
            }
            SetToolTrack(m->GetTool(), item->GetLayer());
            const std::vector<tagMILLMOVE> moves = rout->Moves();
            // A stretch runs from one move to the next: the first says whether it is an arc and
            // about which centre, the second whether it is reached by a plunge, which cuts no
            // line. Writing i + 1 on the left keeps an empty move list from wrapping below zero.
            for (size_t i = 0; i + 1 < moves.size(); ++i) {
                const tagMILLMOVE& a = moves[i];
                const tagMILLMOVE& b = moves[i + 1];
                if (b.kind == tagMILLMOVE::Plunge || a.pt == b.pt)
                    continue;
                if (a.arc)
                    WriteArc(a.pt, b.pt, a.centre, a.cw);
                else
                    WriteLine(a.pt, b.pt);
            }
            break;
        }
        default: break;
        }
    }

    // ---- sections
    void Header()
    {
        Prompt("HEADER section...");
        Line("$HEADER");
        Line("GENCAD 1.4");
        Line2("USER", Quoted("Pradelix 16.9"));
        Line2("DRAWING", Quoted(GetDesignEnv().DesignName));
        Line2("REVISION", Quoted("0"));
        Line("UNITS INCH");
        Line("ORIGIN 0 0");
        Line("INTERTRACK 0");
        Line("$ENDHEADER");
    }
    void Board()
    {
        Prompt("BOARDS section...");
        Line("$BOARD");
        // The flag is set by DefineBoard only when the border layer holds a single item, a closed
        // polygon, so the first polygon found below is that one. Otherwise the section stays empty
        // and Layers lists the border layer as an ordinary one.
        if (x.m_boardFromBorder) {
            CLayer* border = x.m_design.FindLayerByType(LT_BORDER);
            const CDbPoly* outline = nullptr;
            if (border)
                ForEachItem(*border, [&](CDbItem* item) {
                    if (!outline && item->GetType() == ITEM_POLY)
                        outline = static_cast<const CDbPoly*>(item);
                });
            if (outline) {
                WriteCornerOutline(outline->GetOutline());
                if (const auto* voids = outline->GetVoids())
                    for (size_t k = 0; k < voids->size(); ++k) {
                        Line("CUTOUT BorderCutout" + std::to_string(k + 1));
                        WriteCornerOutline((*voids)[k].get());
                    }
            }
        }
        Line("$ENDBOARD");
    }
    void Pads()
    {
        Prompt("PADS section...");
        Line("$PADS");
        CApertureList* list = x.m_design.GetApertureList();
        // Gerber apertures begin at D10, lower codes being commands. The marks come from
        // MarkDCodeUsage and from GatherParts, which adds the pads of component pins, so both must
        // have run or PIN and PADSTACK lines would name pads that are not defined here.
        for (int d = 10; d < static_cast<int>(x.m_flashed.size()); ++d) {
            if (!x.m_flashed[static_cast<size_t>(d)])
                continue;
            CAperture* ap = list ? list->GetAt(d) : nullptr;
            Line("PAD " + DName("D%d_Pad", d) + " " + PadKeyword(ap) + " 0");
            const TPt<int> o(0, 0);
            // A marked D-code without an aperture still gets a pad, a circle of size zero, so that
            // references to its name find a definition.
            if (!ap) {
                WriteCircle(o, 0);
            } else if (ap->GetShapeType() == ApShapeRound) {
                WriteCircle(o, ap->GetWidth());
            } else if (IsPlainRectangle(*ap)) {
                const TPt<int> s = RectangleSize(*ap);
                WriteRectangle(o, s.x, s.y);
            } else {
                const auto polys = PolygonsOf(ap->GetOutline());
                if (polys.size() == 1) {
                    WriteCornerOutline(static_cast<const CDbPoly*>(polys[0].get())->GetOutline());
                } else {
                    // A pad record has room for one outline here, so several polygons are replaced
                    // by the rectangle round them all: two bars spanning 0..100 and 200..300
                    // become one of width 300 centred at 150. With no polygon the box is set to
                    // zero, giving a rectangle without size at the origin.
                    TRct<int> box = TRct<int>::Empty();
                    for (const auto& p : polys) {
                        if (box.IsEmptyValue())
                            box = p->GetExtents();
                        else
                            box.Union(p->GetExtents());
                    }
                    if (box.IsEmptyValue())
                        box = TRct<int>(0, 0, 0, 0);
                    WriteRectangle(TPt<int>((box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2), box.Width(), box.Height());
                }
            }
        }
        Line("$ENDPADS");
    }
    void Padstacks()
    {
        Prompt("PADSTACKS section...");
        Line("$PADSTACKS");
        for (const tagGENCADPADSTACK& p : x.m_padstacks) {
            // The value after the name tells stacks with several layers from those with one and is
            // no hole size. The size stands on each VIA line, which lets vias of different drills
            // share a padstack.
            Line("PADSTACK " + p.name + " " + FormatInch(p.entries.size() > 1 ? -1 : 0));
            for (const auto& e : p.entries)
                Line("PAD " + DName("D%d_Pad", e.dcode) + " " + x.LayerName(e.layer) + " 0 0");
        }
        // The padstack without copper is defined only when some pin uses it. Shapes writes the
        // same constant as that pin's padstack name.
        bool noCopper = false;
        for (const tagGENCADSHAPE& shape : x.m_shapes)
            for (const tagGENCADPIN& pin : shape.pins)
                noCopper = noCopper || pin.dcode == kGenCADNoCopper;
        if (noCopper)
            Line(std::string("PADSTACK ") + kGenCADNoCopperPadstack + " 0");
        Line("$ENDPADSTACKS");
    }
    int DrillLayer() const
    {
        // Reads the environment's own setting, not the copy in which Gather may put another NC
        // layer for finding the drills of pads. Artworks, Routes and Mech all ask here, so they
        // agree on which layer is the drill layer; -1 means there is none.
        const int n = GetDesignEnv().Netlists[0].DrillLayer;
        return x.m_design.IsValidLayer(n, false) ? n : -1;
    }
    void Artworks()
    {
        Prompt("ARTWORKS section...");
        Line("$ARTWORKS");
        ResetTracks();
        const int drill = DrillLayer();
        if (drill >= 0)
            ForEachItem(*x.m_design.GetLayer(drill), [&](CDbItem* item) {
                const int t = item->GetType();
                if (t != ITEM_SLOT && t != ITEM_MILL_PATH && t != ITEM_MILL_CIRCLE)
                    return;
                // The ARTWORK line waits for the first slot or mill item, so a layer with drills
                // alone leaves the section empty. The flag then keeps further items in the same
                // artwork and tells Mech to place it.
                if (!millArtwork)
                    Line("ARTWORK ThruHoleMillData");
                millArtwork = true;
                WriteNcItem(item, false);
            });
        Line("$ENDARTWORKS");
    }
    void Shapes()
    {
        Prompt("SHAPES section...");
        Line("$SHAPES");
        for (const tagGENCADSHAPE& s : x.m_shapes) {
            Line2("SHAPE", s.name);
            // The footprint's pins; a part's pin records beyond them have no pin to name.
            const size_t count = std::min(s.pins.size(), static_cast<size_t>(s.footprint->GetPinCount()));
            for (size_t j = 0; j < count; ++j) {
                const tagGENCADPIN& pin = s.pins[j];
                // The padstack is named by the pad's D-code, or by the constant for a pin without
                // copper. GatherParts has marked each such D-code that lies in range, which is
                // what makes Pads define the pad of that name.
                Line("PIN " + pin.name + " " +
                     (pin.dcode == kGenCADNoCopper ? std::string(kGenCADNoCopperPadstack) : DName("D%d_Pad", pin.dcode)) +
                     " " + P(pin.at) + " " +
                     x.LayerName(pin.layer) + " " + FormatG(pin.rotation) + " 0");
            }
            Line(std::string("INSERT ") +
                 (const_cast<CFootPrint*>(s.footprint)->GetMountType() != 0 ? "TH" : "SMD"));
        }
        Line("$ENDSHAPES");
    }
    void Components()
    {
        Prompt("COMPONENTS section...");
        Line("$COMPONENTS");
        for (const tagGENCADCOMPONENT& c : x.m_components) {
            const CPartBlock& part = *c.part;
            Line2("COMPONENT", c.name);
            Line2("DEVICE", DeviceName(PartDevice(part)));
            Line2("PLACE", P(part.Location));
            Line2("LAYER", part.Top ? "TOP" : "BOTTOM");
            const int a = part.GetAngle();
            int rotation = a;
            const char* mirror = "0";
            // A part mirrored in X turns the other way, so its angle becomes 180 degrees less the
            // angle: 45000 gives 135000, and 270000 gives -90000, raised to 270000. Angle 0 would
            // give 180 with MIRRORX; that is the same placement as 0 with MIRRORY, the form
            // written here. Mirroring in X is tested first and decides when both are set.
            if (part.Placement.GetMirrorX()) {
                rotation = a == 0 ? 0 : 180000 - a;
                if (rotation < 0)
                    rotation += 360000;
                mirror = a == 0 ? "MIRRORY" : "MIRRORX";
            } else if (part.Placement.GetMirrorY()) {
                mirror = "MIRRORX";
            }
            Line2("ROTATION", FormatG(rotation / 1000.0));
            Line("SHAPE " + x.m_shapes[static_cast<size_t>(c.shape)].name + " " + mirror + " 0");
        }
        Line("$ENDCOMPONENTS");
    }
    static std::string DeviceName(const CDevice* d)
    {
        // Falls back from part number to name to number. Components and Devices both name devices
        // through this function, so a component's DEVICE line matches the definition; a change of
        // the order has to stay in here.
        if (!d)
            return "DEVICE0";
        if (!d->partNumber.empty())
            return d->partNumber;
        if (!d->name.empty())
            return d->name;
        return "DEVICE" + std::to_string(d->number);
    }
    void Devices()
    {
        Prompt("DEVICES section...");
        Line("$DEVICES");
        for (const CDevice* d : x.m_devices) {
            Line2("DEVICE", DeviceName(d));
            Line("PINCOUNT " + std::to_string(d->footprint ? d->footprint->GetPinCount() : 0));
            if (!d->value.empty())
                Line2("VALUE", d->value);
            if (!d->tolerance.empty())
                Line2("TOL", d->tolerance);
            if (!d->description.empty())
                Line2("DESC", d->description);
        }
        Line("$ENDDEVICES");
    }
    void Signals()
    {
        Prompt("SIGNALS section...");
        Line("$SIGNALS");
        for (const tagGENCADNET& net : x.m_nets) {
            Line2("SIGNAL", net.name);
            // The set is new for each net, so a pin is left out only when it repeats within the
            // same signal.
            std::unordered_set<uint64_t> written;
            for (CDbItem* item : net.items) {
                if (item->GetType() != ITEM_FLASH || item->GetBlockId() == -1)
                    continue;
                const CPartBlock* part = x.m_design.FindPartBlock(item->GetBlockId());
                if (!part)
                    continue;
                // A flash can belong to a part without being one of its pins, in which case the
                // index is negative and no node is written. The same holds for a pin without a
                // name.
                const int pin = PartPinIndexOfItem(*part, *item);
                const char* name = pin >= 0 ? PartPinName(*part, pin) : nullptr;
                if (!name)
                    continue;
                // A through pin's pads on both sides are one node.
                const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(part->Id)) << 32) |
                    static_cast<uint32_t>(pin);
                if (!written.insert(key).second)
                    continue;
                Line("NODE " + part->RefDes + " " + name);
            }
            Progress();
        }
        Line("$ENDSIGNALS");
    }
    void Tracks()
    {
        Prompt("TRACKS section...");
        Line("$TRACKS");
        // The reader takes the zero track's width as the clearance of the planes drawn under it;
        // the smallest width the file can hold keeps their anti-pads as tight as the design's.
        Line("TRACK D0_Track 0.000001");
        CApertureList* list = x.m_design.GetApertureList();
        for (int d = 10; d < static_cast<int>(x.m_stroked.size()); ++d) {
            if (!x.m_stroked[static_cast<size_t>(d)])
                continue;
            CAperture* ap = list ? list->GetAt(d) : nullptr;
            Line("TRACK " + DName("D%d_Track", d) + " " + FormatInch(ap ? ap->GetWidth() : 0));
        }
        int position = 0;
        // Counts the entries from 1, null ones included, as ToolTableNumber does. If one of them
        // skipped null entries, the tool tracks used in the routes would no longer match those
        // defined here.
        for (const auto& entry : x.m_design.ToolTables()) {
            ++position;
            CNCToolTable* table = entry ? entry->Self() : nullptr;
            if (!table)
                continue;
            for (int i = 0; i < table->GetToolCount(); ++i) {
                const CNCTool* tool = table->GetToolAt(i);
                // Relies on the hits counted by NumberToolTables during Gather; tools without hits
                // get no track.
                if (!tool || tool->hitCount == 0)
                    continue;
                char b[64];
                std::snprintf(b, sizeof b, "T%d_%d_Track", position, tool->number);
                Line("TRACK " + std::string(b) + " " + FormatInch(tool->size));
            }
        }
        Line("$ENDTRACKS");
    }
    void Layers()
    {
        Prompt("LAYERS section...");
        Line("$LAYERS");
        for (int n = 0; n < x.m_design.GetCount(); ++n) {
            const CLayer* l = x.m_design.GetLayer(n);
            // A border layer already written as the board is left out, here and in the routes
            // without a net, so that it does not come back a second time as a layer. A border that
            // could not serve as the board is kept.
            if (!l || l->IsEmpty(true) || l->Type == LT_EXTERNAL_NET || (l->Type == LT_BORDER && x.m_boardFromBorder))
                continue;
            Line("DEFINE " + x.LayerName(n) + " " + Quoted(l->GetName() ? l->GetName() : ""));
        }
        Line("$ENDLAYERS");
    }
    void Routes()
    {
        Prompt("ROUTES section...");
        Line("$ROUTES");
        // Vias and planes by net, in their own order, so that a route does not search them all.
        std::vector<std::vector<const tagGENCADVIA*>> viasOf(x.m_nets.size());
        // Entries without a valid net index drop out here, so the lists can be indexed by net
        // without a further test. Pointers into the exporter's vectors are kept, which is fine
        // because Gather is over and nothing adds to them any more.
        for (const tagGENCADVIA& via : x.m_vias)
            if (via.net >= 0 && via.net < static_cast<int>(viasOf.size()))
                viasOf[static_cast<size_t>(via.net)].push_back(&via);
        std::vector<std::vector<std::pair<int, const tagGENCADPLANE*>>> planesOf(x.m_nets.size());
        for (size_t n = 0; n < x.m_planes.size(); ++n)
            for (const tagGENCADPLANE& plane : x.m_planes[n])
                if (plane.net >= 0 && plane.net < static_cast<int>(planesOf.size()))
                    planesOf[static_cast<size_t>(plane.net)].push_back({static_cast<int>(n), &plane});
        for (size_t i = 0; i < x.m_nets.size(); ++i) {
            const tagGENCADNET& net = x.m_nets[i];
            Line2("ROUTE", net.name);
            for (const tagGENCADVIA* via : viasOf[i])
                Line("VIA " + x.m_padstacks[static_cast<size_t>(via->padstack)].name + " " + P(via->at) + " TOP " +
                     FormatInch(via->drill) + " " + via->name);
            ResetTracks();
            std::vector<CDbItem*> padPlanes;
            for (CDbItem* item : net.items) {
                const int t = item->GetType();
                // Pads taken into a via are written by its VIA line and pads of parts by the
                // shapes' pins. Writing them again as features of the route would double the
                // copper.
                if (t == ITEM_FLASH && (x.m_viaItems.count(item) || item->GetBlockId() != -1))
                    continue;
                // Planes are put aside until the net's other features are out, and then go into
                // routes of their own under the same net name.
                if (IsPlaneFlash(item) || IsFilledPolygon(item))
                    padPlanes.push_back(item);
                else if (t >= ITEM_FLASH && t <= ITEM_TEXT)
                    WriteGerberItem(item);
            }
            for (const auto& [n, plane] : planesOf[i]) {
                SetDcodeTrack(0, n);
                // These planes already had the clearances cut out when they were made, so they go
                // straight into the net's main route, each with its voids.
                WritePolygonWithVoids(*plane->polygon, DName("NEG_PLANE_POLY_%d", negPlane));
                ++negPlane;
                ClosePlanes();
            }
            // A reader makes a plane that lies within a larger one of its route a hole of it: a pad
            // written as a plane, and a filled polygon with its voids, has a route of its own, so
            // copper lying on its net's copper stays copper.
            for (const std::vector<CDbItem*>& route : PlaneRoutes(padPlanes)) {
                Line2("ROUTE", net.name);
                ResetTracks();
                for (CDbItem* item : route)
                    WriteGerberItem(item);
            }
            Progress();
        }
        Prompt("ROUTES section - non-Net Data...");
        Line("ROUTE N_NONE");
        ResetTracks();
        const int drill = DrillLayer();
        // Pads written as planes and filled polygons go in routes of their own, as in a net's route.
        std::vector<CDbItem*> planes;
        for (int n = 0; n < x.m_design.GetCount(); ++n) {
            CLayer* l = x.m_design.GetLayer(n);
            // The drill layer is left out because Artworks and Mech have its contents.
            if (!l || l->IsEmpty(true) || l->Type < 0 || l->Type > 19 || l->Type == LT_COMPOSITE ||
                l->Type == LT_VSCORE || (l->Type == LT_BORDER && x.m_boardFromBorder) || n == drill)
                continue;
            ForEachItem(*l, [&](CDbItem* item) {
                // NC items are written here whatever their net, since the net lists hold flashes
                // and other Gerber items of copper layers only. Other items come here only when
                // they have no net.
                if (item->GetNet() != 0 && !item->IsNC())
                    return;
                if (item->IsNC())
                    WriteNcItem(item, false);
                else if (IsPlaneFlash(item) || IsFilledPolygon(item))
                    planes.push_back(item);
                else
                    WriteGerberItem(item);
            });
            Progress();
        }
        for (const std::vector<CDbItem*>& route : PlaneRoutes(planes)) {
            Line("ROUTE N_NONE");
            ResetTracks();
            for (CDbItem* item : route)
                WriteGerberItem(item);
        }
        Line("$ENDROUTES");
    }
    void Mech()
    {
        Prompt("MECH section...");
        Line("$MECH");
        const int drill = DrillLayer();
        if (drill >= 0) {
            CLayer* l = x.m_design.GetLayer(drill);
            if (l->IsNCLayer() && !l->IsEmpty(true))
                ForEachItem(*l, [&](CDbItem* item) {
                    // Takes the drilled types, where Artworks takes slots and milling, so an item
                    // of the drill layer goes to one of the two sections and not to both.
                    const int t = item->GetType();
                    if (t == ITEM_DRILL || t == ITEM_DRILLED_CIRCLE || t == ITEM_DRILLED_TEXT)
                        WriteNcItem(item, true);
                });
            // Places the artwork defined earlier, with its name spelled as there. This is why
            // Artworks has to run before Mech.
            if (millArtwork)
                Line("ARTWORK ThruHoleMillData " + FormatInchPoint(0, 0) + " 0 0 0");
        }
        Line("$ENDMECH");
    }
    void EmptySections()
    {
        Prompt("TESTPINS section...");
        Line("$TESTPINS");
        Line("$ENDTESTPINS");
        Prompt("POWERPINS section...");
        Line("$POWERPINS");
        Line("$ENDPOWERPINS");
        Prompt("PSEUDOS section...");
        Line("$PSEUDOS");
        Line("$ENDPSEUDOS");
        Prompt("CHANGES section...");
        Line("$CHANGES");
        Line("$ENDCHANGES");
    }
};

// ---- the exporter -------------------------------------------------------------------------------

CGenCADExporter::CGenCADExporter(const CLayerTable& design) : m_design(design) {}

CGenCADExporter::~CGenCADExporter()
{
    // Covers a Gather that was called without Export and so has no guard to undo the pads. After
    // Export the flag is already cleared and nothing happens twice.
    if (m_padsPrepared)
        ReleaseFootprintPads();
}

const std::vector<tagGENCADPLANE>& CGenCADExporter::Planes(int layer) const
{
    // A layer out of range gets a reference to a static empty list, so callers can loop over the
    // result without a test. LayerName does the same with an empty string.
    static const std::vector<tagGENCADPLANE> none;
    return layer >= 0 && layer < static_cast<int>(m_planes.size()) ? m_planes[static_cast<size_t>(layer)] : none;
}

const std::string& CGenCADExporter::LayerName(int n) const
{
    static const std::string none;
    return n >= 0 && n < static_cast<int>(m_layerNames.size()) ? m_layerNames[static_cast<size_t>(n)] : none;
}

int CGenCADExporter::ToolTableNumber(const CLayer* layer) const
{
    CNCToolTable* table = layer ? const_cast<CLayer*>(layer)->GetNCToolTable() : nullptr;
    // The position counts from 1 and includes null entries, to match the names made in Tracks; 0
    // means that the layer's table is not among the design's.
    int position = 0;
    for (const auto& entry : m_design.ToolTables()) {
        ++position;
        if (entry && entry->Self() == table)
            return position;
    }
    return 0;
}

void CGenCADExporter::NameLayers()
{
    m_layerNames.assign(static_cast<size_t>(std::max(m_design.GetCount(), 0)), std::string());
    for (int n = 0; n < m_design.GetCount(); ++n)
        m_layerNames[static_cast<size_t>(n)] = GenCADLayerName(m_design, n, m_boardFromBorder);
}

std::vector<CLayer*> CGenCADExporter::CopperLayers() const
{
    std::vector<CLayer*> layers;
    for (int n = 0; n < m_design.GetCount(); ++n) {
        CLayer* l = m_design.GetLayer(n);
        // Negative plane layers are kept out because their items are clearances, not copper.
        // ConvertNegativePlanes turns them into positive polygons on its own path.
        if (l && !l->IsEmpty(true) && l->IsCopperLayer() && l->Type != LT_PLANE_NEG)
            layers.push_back(l);
    }
    return layers;
}

void CGenCADExporter::PrepareFootprintPads()
{
    CApertureList* list = m_design.GetApertureList();
    if (!list)
        return;
    // The backup has to be taken before any footprint gets export D-codes, as it is what
    // ReleaseFootprintPads restores. The flag is set right after it and before the library is
    // looked up, so the list is also put back when there is no library or a later step throws.
    list->SaveBackup();
    m_padsPrepared = true;
    // Only a library the design has: the export adds none.
    const CFootPrintLibrary* library = FindFootPrintLibrary(m_design);
    if (!library)
        return;
    for (const auto& fp : library->footprints) {
        // Codes left from an earlier walk are cleared first, so that a -1 found afterwards means
        // this run could not give the pin a pad.
        fp->ResetExportDCodes();
        fp->PrepareExportDCodes();
        for (const CPin& pin : fp->pins)
            if (pin.exportDCode == -1)
                goto done;  // a footprint whose pins cannot all have a pad ends the walk
    }
done:;
}

void CGenCADExporter::ReleaseFootprintPads()
{
    if (!m_padsPrepared)
        return;
    // Cleared before the work, which makes a second call return at once. Both the guard in Export
    // and the destructor can therefore call this.
    m_padsPrepared = false;
    if (CFootPrintLibrary* library = FindFootPrintLibrary(m_design))
        for (const auto& fp : library->footprints)
            fp->ResetExportDCodes();
    if (CApertureList* list = m_design.GetApertureList())
        list->RestoreBackup();
}

void CGenCADExporter::MarkDCodeUsage()
{
    CApertureList* list = m_design.GetApertureList();
    // One more than the last D-code, so that a D-code is its own index: with D25 as the last there
    // are 26 marks. PrepareFootprintPads must come first, or the D-codes it adds would lie beyond
    // the end and be ignored.
    const int count = list ? list->UpdateLastDCode() + 1 : 0;
    m_flashed.assign(static_cast<size_t>(std::max(count, 0)), 0);
    m_stroked.assign(static_cast<size_t>(std::max(count, 0)), 0);
    for (int n = 0; n < m_design.GetCount(); ++n) {
        CLayer* l = m_design.GetLayer(n);
        if (!l || l->IsEmpty(true) || l->Type == LT_NC || l->Type == LT_PLANE_NEG)
            continue;
        // Flashes mark D-codes that need a PAD, other Gerber items those that need a TRACK; a code
        // used in both ways is marked in both lists. Values outside the list are passed over, so
        // the indexing below stays in range.
        ForEachItem(*l, [&](CDbItem* item) {
            if (!item->IsGerber())
                return;
            const int d = item->GetDCodeValue();
            if (d < 0 || d >= count)
                return;
            (item->GetType() == ITEM_FLASH ? m_flashed : m_stroked)[static_cast<size_t>(d)] = 1;
        });
    }
}

void CGenCADExporter::NumberToolTables()
{
    // Counted ahead of writing because Tracks leaves out each tool whose hit count is zero.
    for (const auto& entry : m_design.ToolTables())
        if (CNCToolTable* table = entry ? entry->Self() : nullptr)
            table->CountToolHits(m_design, 2);
}

void CGenCADExporter::DefineBoard()
{
    m_boardFromBorder = false;
    if (CLayer* border = m_design.FindLayerByType(LT_BORDER)) {
        std::vector<CDbItem*> items;
        ForEachItem(*border, [&](CDbItem* item) { items.push_back(item); });
        // One item and no more: with a second item on the layer it would not be clear what the
        // board is. The polygon must also be closed, since the BOARD section writes its corners as
        // the full outline.
        if (items.size() == 1 && items[0]->GetType() == ITEM_POLY) {
            const auto* p = static_cast<const CDbPoly*>(items[0]);
            if (p->GetOutline() && p->GetOutline()->IsClosed()) {
                m_board = p->GetPolyExtents();
                m_boardFromBorder = true;
            }
        }
        if (!m_boardFromBorder) {
            // The section will be empty, but the extents are still needed: ConvertNegativePlanes
            // spreads the copper over them.
            m_board = m_design.StoredExtents();
            AddLogLine("Border layer does not contain a single closed polygon, BOARD Section not defined.", LOG_WARNING);
        }
    } else {
        // Without a border layer the negative planes reach over the design, not to the origin.
        m_board = m_design.StoredExtents();
    }
    // Comes last because the names depend on whether the border became the board, and ahead of
    // GatherParts, which puts layer names into shape names.
    NameLayers();
}

void CGenCADExporter::GatherExportItems()
{
    Prompt("Getting export item information...");
    m_pads.clear();
    m_viaItems.clear();
    for (CLayer* l : CopperLayers())
        ForEachItem(*l, [&](CDbItem* item) {
            if (item->GetType() == ITEM_FLASH)
                m_pads.push_back(item);
        });
    // The sort keys once per pad: the net's text is looked up in the string table under its lock.
    struct Key {
        std::string_view net;
        uint64_t id;
        TPt<int> at;
        int layer;
        CDbItem* item;
    };
    std::vector<Key> keys;
    keys.reserve(m_pads.size());
    for (CDbItem* pad : m_pads)
        keys.push_back({NetText(pad->GetNet()), pad->GetNet(), pad->GetLocation(), pad->GetLayerNumber(), pad});
    // Brings pads of one net at one place next to each other, in layer order; GatherPadstacks
    // finds its groups only because of this. Nets whose texts compare equal are still parted by
    // id, so their pads cannot mix. Pads equal in all keys keep the order in which they were
    // gathered.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.id != b.id) {
            const int c = CompareNatural(a.net, b.net);
            if (c != 0)
                return c < 0;
            return a.id < b.id;
        }
        if (a.at.x != b.at.x)
            return a.at.x < b.at.x;
        if (a.at.y != b.at.y)
            return a.at.y < b.at.y;
        return a.layer < b.layer;
    });
    for (size_t i = 0; i < keys.size(); ++i)
        m_pads[i] = keys[i].item;
}

void CGenCADExporter::AddToNet(CDbItem* item)
{
    const uint64_t designNet = item->GetNet();
    auto it = m_netOfDesignNet.find(designNet);
    if (it == m_netOfDesignNet.end()) {
        // Distinct nets whose names meet in one GenCAD name stay apart by a suffix.
        const std::string base = MakeGenCADName(NetText(designNet));
        std::string name = base;
        // Two design nets that both turn into A_B become A_B and A_B_2; if A_B_2 is already taken,
        // the next number is tried. The name is settled when the net is first seen, so the order
        // of the calls decides which net keeps the plain one.
        for (int k = 2; m_netByName.count(name); ++k)
            name = base + "_" + std::to_string(k);
        // Both maps take the index the new entry is about to get, so they are filled before the
        // push_back below.
        m_netByName.emplace(name, static_cast<int>(m_nets.size()));
        it = m_netOfDesignNet.emplace(designNet, static_cast<int>(m_nets.size())).first;
        m_nets.push_back({name, designNet, {}});
    }
    m_nets[static_cast<size_t>(it->second)].items.push_back(item);
}

void CGenCADExporter::GatherNets()
{
    Prompt("Getting netlist information...");
    m_nets.clear();
    m_netOfDesignNet.clear();
    m_netByName.clear();
    // The pads come first and are sorted by net, so nets get their indices in natural name order.
    // Nets found only through draws, arcs and the like follow in the order their layers are
    // walked.
    for (CDbItem* pad : m_pads)
        if (pad->GetNet() != 0)
            AddToNet(pad);
    for (CLayer* l : CopperLayers())
        ForEachItem(*l, [&](CDbItem* item) {
            const int t = item->GetType();
            if (item->GetNet() != 0 && t >= ITEM_DRAW && t <= ITEM_TEXT)
                AddToNet(item);
        });
}

int CGenCADExporter::FindOrAddShape(tagGENCADSHAPE shape)
{
    // Parts share a shape only when their pads and rotations agree too, so none takes another's.
    std::string key = std::to_string(shape.layer) + "/" + std::to_string(reinterpret_cast<uintptr_t>(shape.footprint));
    // Drill sizes and the pins' D-codes, places, rotations and layers all go into the key. Two
    // parts with one footprint but different holes thus get separate shapes. Pin names are left
    // out because they come from the footprint, which is in the key already.
    for (int d : shape.drills)
        key += "," + std::to_string(d);
    for (const tagGENCADPIN& p : shape.pins)
        key += "|" + std::to_string(p.dcode) + "@" + std::to_string(p.at.x) + "," + std::to_string(p.at.y) + "r" +
            FormatG(p.rotation) + "L" + std::to_string(p.layer);
    const auto it = m_shapeIndex.find(key);
    if (it != m_shapeIndex.end())
        return it->second;
    const int index = static_cast<int>(m_shapes.size());
    char b[64];
    std::snprintf(b, sizeof b, "_%d", index + 1);
    // The running number covers all layers, so it alone makes the name unique. The third shape, on
    // a layer named TOP, is called LTOP__3, one underscore coming from each of the two pieces.
    shape.name = "L" + LayerName(shape.layer) + "_" + b;
    m_shapes.push_back(std::move(shape));
    m_shapeIndex.emplace(std::move(key), index);
    return index;
}

void CGenCADExporter::GatherParts()
{
    Prompt("Getting part information...");
    m_components.clear();
    m_shapes.clear();
    m_shapeIndex.clear();
    m_devices.clear();
    std::unordered_set<const CDevice*> seenDevices;
    std::unordered_set<std::string> seenComponents;
    for (CPartBlock* part : m_design.GetPartBlocks()) {
        const CDevice* device = nullptr;
        const CFootPrint* fp = PartFootprint(*part, &device);
        if (!fp || !device)
            continue;
        // A device is listed once, at its first part. Parts without a footprint or a device have
        // already been passed over, and appear in none of the sections made from these tables.
        if (seenDevices.insert(device).second)
            m_devices.push_back(device);
        CLayer* side = part->Top ? m_design.GetTopLayer() : m_design.GetBottomLayer();
        if (!side)
            continue;
        const int n = PartPinCount(*part);
        // Fewer pin records than footprint pins stop the whole export before the file is opened.
        // More are allowed: the extra ones are paired with a blank pin below, and Shapes writes
        // only as many as the footprint has.
        if (n < fp->GetPinCount())
            throw CCommandAbortException(("Part " + part->RefDes + " has " + std::to_string(n) +
                                          " pins but its footprint " + fp->name + " has " +
                                          std::to_string(fp->GetPinCount()) + "; the GenCAD file was not written.")
                                             .c_str(),
                                         "Warning", MSGICON_EXCLAMATION, 1);
        tagGENCADSHAPE shape;
        shape.layer = side->number;
        shape.footprint = fp;
        shape.drills.assign(static_cast<size_t>(n), 0);
        const double rotation = part->GetAngle() / 1000.0;
        static const CPin blank;
        for (int i = 0; i < n; ++i) {
            const CPin& pin = i < fp->GetPinCount() ? fp->pins[static_cast<size_t>(i)] : blank;
            const char* name = pin.name ? StringPtr(pin.name) : nullptr;
            // A pin lies at its location plus its transform's offset, associated or not: the
            // association keeps the part's place and fits the pins onto its pads by those offsets
            // (an imported footprint whose origin the pin ordering moved to pin 1 gets them).
            tagGENCADPIN out{name ? name : "", pin.GetLocation(true), pin.exportDCode, side->number, rotation};
            // An unassociated part has no pads of its own in the design, so its pins keep the
            // export D-codes of the footprint. With a pad the D-code of the copper itself takes
            // over, and its drill size goes into the shape's key.
            if (CDbItem* pad = part->Unassociated ? nullptr : PartPinItem(*part, i)) {
                if (m_drills)
                    if (const tagDRILLREC* hit = FindPadDrill(*m_drills, pad))
                        shape.drills[static_cast<size_t>(i)] = hit->size;
                out.dcode = pad->GetDCodeValue();
                // The placed pad's aperture is already turned with the part, and a reader turns a
                // pin's pad by the pin's rotation and then by the part's: the pin's rotation takes
                // the part's back, else a pad of a part at 45 degrees comes back at 90.
                if (!part->Placement.GetMirrorX() && !part->Placement.GetMirrorY()) {
                    // A part at 45 degrees gives its pins 315, and one at 0 gives fmod(360, 360),
                    // which is 0. A part angle above 360 makes the remainder negative, as 450
                    // gives -90, which the next step raises to 270.
                    out.rotation = std::fmod(360.0 - rotation, 360.0);
                    if (out.rotation < 0)
                        out.rotation += 360.0;
                }
            } else if (!part->Unassociated && i < fp->GetPinCount()) {
                // A pin of a placed part without copper (a mechanical pin): the footprint's pad
                // would read back as copper that the board does not have.
                out.dcode = kGenCADNoCopper;
            }
            // Pads defines only marked D-codes, so a pad named by a pin is marked here even if no
            // flash on the layers uses it. The bounds test also covers codes that are no index at
            // all.
            if (out.dcode >= 0 && out.dcode < static_cast<int>(m_flashed.size()))
                m_flashed[static_cast<size_t>(out.dcode)] = 1;
            shape.pins.push_back(std::move(out));
        }
        const int index = FindOrAddShape(std::move(shape));
        // The separator keeps the pieces apart, so U1 with shape 12 and U11 with shape 2 give
        // different keys. With the part's id in the key, two parts that share a reference
        // designator are both kept.
        const std::string key = part->RefDes + "\x1f" + std::to_string(index) + "\x1f" + std::to_string(part->Id);
        if (seenComponents.insert(key).second)
            m_components.push_back({part->RefDes, part, index});
    }
}

namespace {

// True leaves the old D-code in the layer's entry. If only one aperture exists, that one wins.
// With equal extents the shape's rank decides, otherwise the old pad stays only when the new one
// lies within its box: over a 100 by 100 pad one of 80 by 80 changes nothing, but one of 120 by 60
// replaces it.
bool KeepExistingPad(CApertureList* list, int oldD, int newD)
{
    if (oldD == newD)
        return true;
    CAperture* a = list ? list->GetAt(oldD) : nullptr;
    CAperture* b = list ? list->GetAt(newD) : nullptr;
    if (!a || !b)
        return a != nullptr;
    // The extents are the graphic's: built here when the aperture has none yet (a list put back
    // from its backup holds copies without them).
    a->GetGraphic();
    b->GetGraphic();
    const TRct<int> o = a->GetGraphicExtents(), n = b->GetGraphicExtents();
    if (o == n)
        return ShapeRank(a) >= ShapeRank(b);
    return n.x1 >= o.x1 && n.y1 >= o.y1 && n.x2 <= o.x2 && n.y2 <= o.y2;
}

}  // namespace

int CGenCADExporter::FindOrAddPadstack(tagGENCADPADSTACK padstack)
{
    std::string key;
    // D-codes and layers make the key, as in "10:0;10:3;", and the drill does not. The entries
    // come in layer order from the sorted pads, so equal stacks give equal keys.
    for (const auto& e : padstack.entries)
        key += std::to_string(e.dcode) + ":" + std::to_string(e.layer) + ";";
    const auto it = m_padstackIndex.find(key);
    if (it != m_padstackIndex.end())
        return it->second;
    const int index = static_cast<int>(m_padstacks.size());
    padstack.name = "PADSTACK" + std::to_string(index + 1);
    m_padstacks.push_back(std::move(padstack));
    m_padstackIndex.emplace(std::move(key), index);
    return index;
}

void CGenCADExporter::GatherPadstacks()
{
    Prompt("Getting padstack information...");
    m_padstacks.clear();
    m_padstackIndex.clear();
    m_vias.clear();
    m_viaItems.clear();
    CApertureList* list = m_design.GetApertureList();
    size_t cursor = 0;
    while (cursor < m_pads.size()) {
        CDbItem* first = m_pads[cursor];
        std::vector<CDbItem*> group{first};
        const tagDRILLREC* hit = nullptr;
        bool offHole = false;
        size_t next = cursor + 1;
        // A group is a run of pads with the same net and place and ends at the first pad that
        // differs. It depends on the sort in GatherExportItems; unsorted, a stack would be split
        // over several runs.
        for (; next < m_pads.size(); ++next) {
            CDbItem* pad = m_pads[next];
            if (pad->GetNet() != first->GetNet() || pad->GetLocation() != first->GetLocation())
                break;
            // Until a drill is found, pads on the first pad's layer join and pads on other layers
            // have to share a drill with it. After that the rest of the run joins without a
            // search.
            if (pad->GetLayerNumber() == first->GetLayerNumber() || hit) {
                group.push_back(pad);
                continue;
            }
            const tagDRILLREC* found = nullptr;
            if (m_drills && FindDrillSpanning(*m_drills, first, pad, &found) && found) {
                hit = found;
                group.push_back(pad);
            } else if (m_drills && (found = FindPadDrill(*m_drills, first)) != nullptr &&
                       found == FindPadDrill(*m_drills, pad)) {
                // Pads whose copper lies off their hole, on both layers the one plated drill
                // they cover: they stay where they are, the hole where it is.
                hit = found;
                offHole = true;
                group.push_back(pad);
            }
        }
        // Always at least one further, so the loop ends. A run without a drill, such as a lone
        // surface pad, is left alone and stays an ordinary flash for the routes.
        cursor = next;
        if (!hit)
            continue;
        tagGENCADPADSTACK temporary;
        for (CDbItem* item : group) {
            const int d = item->GetDCodeValue(), layer = item->GetLayerNumber();
            auto e = std::find_if(temporary.entries.begin(), temporary.entries.end(),
                                  [&](const tagGENCADPADSTACKENTRY& x) { return x.layer == layer; });
            // One entry for each layer. When a second pad lies on a layer already present,
            // KeepExistingPad chooses which of the two D-codes the stack shows.
            if (e == temporary.entries.end())
                temporary.entries.push_back({d, layer});
            else if (!KeepExistingPad(list, e->dcode, d))
                e->dcode = d;
        }
        tagGENCADVIA via;
        via.padstack = FindOrAddPadstack(std::move(temporary));
        if (first->GetNet() != 0) {
            // The design's net id is turned into the index of the exporter's net list, so
            // GatherNets has to run before this. An unknown net gives -1, which no route takes.
            const auto it = m_netOfDesignNet.find(first->GetNet());
            via.net = it == m_netOfDesignNet.end() ? -1 : it->second;
        }
        int& counter = GenCADViaCounter();
        via.name = "VIA" + std::to_string(counter++);
        // At its pads' place: the drill file's coarser grid may put the hit a little off them,
        // and the hit keeps its own place in the holes of the MECH section.
        via.at = first->GetLocation();
        // Off their hole the pads carry no drill of their own: one there would be drilled off the
        // hole, which the MECH section already holds.
        via.drill = offHole ? 0 : hit->size;
        m_vias.push_back(std::move(via));
        // Marks the pads so that the routes do not write them as flashes beside the via.
        for (CDbItem* item : group)
            m_viaItems.insert(item);
    }
}

void CGenCADExporter::AssignPlaneNet(int layer, tagGENCADPLANE& plane)
{
    const CPolygon* outline = plane.polygon->GetOutline();
    // The first via that fits decides, in the order the vias were gathered. A via must have a
    // drill and a pad on this layer, so one whose pads lie off their hole, with drill 0, cannot
    // lend its net. If none fits, the plane keeps -1 and is in none of the net routes.
    for (const tagGENCADVIA& via : m_vias) {
        if (via.drill == 0 || !m_padstacks[static_cast<size_t>(via.padstack)].AppliesTo(layer))
            continue;
        // The polygon is copper after the clearances were cut away, so a via standing in it is
        // joined to it, while one in the middle of its own clearance is outside.
        if (plane.polygon->ContainsPoint(via.at)) {
            plane.net = via.net;
            return;
        }
        if (!outline || outline->GetCount() < 2)
            continue;
        const auto& c = outline->GetCrns();
        // Only the first edge is measured: a line, or the arc from the first corner round the
        // second to the third.
        const int distance = c[1].IsArc() && c.size() > 2
            ? PointToArcDistance(via.at, c[0].Loc(), c[1].Loc(), c[2].Loc(), c[1].IsCW())
            : PointToSegmentDistance(via.at, c[0].Loc(), c[1].Loc());
        // Half the drill is the hole's radius: a drill of 3000 meets the edge when its centre is
        // no more than 1500 away.
        if (distance <= via.drill / 2) {
            plane.net = via.net;
            return;
        }
    }
}

void CGenCADExporter::ConvertNegativePlanes()
{
    Prompt("Converting negative planes...");
    m_planes.clear();
    // One list for each layer, also for layers that are not negative planes, so that the layer
    // number is the index in Planes and Routes.
    m_planes.resize(static_cast<size_t>(std::max(m_design.GetCount(), 0)));
    for (int n = 0; n < m_design.GetCount(); ++n) {
        CLayer* l = m_design.GetLayer(n);
        if (!l || l->IsEmpty(true) || l->Type != LT_PLANE_NEG)
            continue;
        // On a negative layer the items show where copper is missing. They are merged into one
        // list here and cut from a full rectangle below, which gives the copper itself.
        const auto clearances = MakePolyList(*l, PolyListMode{}, true, 0);
        TRct<int> area = l->extents;
        if (area.IsEmptyValue())
            continue;
        // Widened by 2540 units on each side, so the copper reaches past the outermost clearance,
        // and then joined with the board's box when there is one. Extents of 0..100000 become
        // -2540..102540 before that.
        area = TRct<int>(area.x1 - 2540, area.y1 - 2540, area.x2 + 2540, area.y2 + 2540);
        if (!m_board.IsEmptyValue())
            area.Union(m_board);
        auto rectangle = RctToPolyList(area);
        // Without clearances the rectangle itself is the copper and its ownership passes on by
        // release(). Otherwise the result of the subtraction is owned here and the rectangle is
        // freed at the end of the pass.
        std::unique_ptr<CZandroPolyList> copper(
            clearances && !clearances->IsEmpty() ? rectangle->Subtract(clearances.get(), 6) : rectangle.release());
        for (auto& item : PolygonsOf(copper.get())) {
            // The type is tested before the item is released: an item of another type stays with
            // the vector and is freed with it, while a polygon changes owner to the plane.
            auto* p = dynamic_cast<CDbPoly*>(item.get());
            if (!p)
                continue;
            item.release();
            tagGENCADPLANE plane{std::unique_ptr<CDbPoly>(p), -1};
            // Reads the vias and padstacks, which is why Gather calls this function after
            // GatherPadstacks.
            AssignPlaneNet(n, plane);
            m_planes[static_cast<size_t>(n)].push_back(std::move(plane));
        }
    }
}

std::string CGenCADExporter::WriteSections()
{
    // One Writer serves all sections, since its plane counters, the mill flag and the two totals
    // run across them. The warnings below can be logged only after the last section that counts.
    Writer w(*this);
    w.Header();
    w.Board();
    w.Pads();
    w.Padstacks();
    w.Artworks();
    w.Shapes();
    w.Components();
    w.Devices();
    w.Signals();
    w.Tracks();
    w.Layers();
    w.Routes();
    w.Mech();
    w.EmptySections();
    if (w.skippedMillPaths)
        AddLogLine("Export GenCAD: " + std::to_string(w.skippedMillPaths) +
                       " mill paths have no GenCAD form and were not written.",
                   LOG_WARNING);
    if (w.clearItems)
        AddLogLine("Export GenCAD: " + std::to_string(w.clearItems) +
                       " clear (negative) items have no GenCAD polarity and were written as copper.",
                   LOG_WARNING);
    // A member of a local object is not moved on return by itself; without std::move the whole
    // file text would be copied.
    return std::move(w.out);
}

void CGenCADExporter::Export(const std::string& path)
{
    // Undoes the footprint pads on each way out of the function, by return or by exception, so the
    // design's aperture list does not keep them after the export.
    struct Release {
        CGenCADExporter& x;
        ~Release() { x.ReleaseFootprintPads(); }
    } release{*this};
    // Runs before the file is opened, so a part with too few pins ends the export without touching
    // the path. The text is also complete before the first write, and an exception while it is
    // built leaves the file uncommitted.
    Gather();
    CAtomicFile file;
    if (!file.Open(path))
        throw CCommandAbortException("Could not open file", "Warning", MSGICON_EXCLAMATION, 1);
    const std::string text = WriteSections();
    file.ExpectBytes(text.size());
    if (!file.Write(text) || !file.Commit())
        throw CCommandAbortException(("Could not write " + path + ": " + file.Error()).c_str(), "Warning",
                                     MSGICON_EXCLAMATION, 1);
}

void CGenCADExporter::Gather()
{
    // Every export numbers its vias from 1.
    GenCADViaCounter() = 1;
    m_drills = std::make_unique<CDrillData>(&m_design);
    m_drills->keepExtra = true;
    // Without a netlist drill layer that holds drills the first NC layer that does joins the pads.
    tagNETLIST_SETTINGS settings = GetDesignEnv().Netlists[0];
    if (!m_design.IsValidLayer(settings.DrillLayer, false) || !m_design.GetLayer(settings.DrillLayer)->IsNCLayer() ||
        m_design.GetLayer(settings.DrillLayer)->CountItems(false, ITEM_DRILL) == 0)
        for (int n = 0; n < m_design.GetCount(); ++n)
            if (CLayer* l = m_design.GetLayer(n); l && l->IsNCLayer() && l->CountItems(false, ITEM_DRILL) > 0) {
                settings.DrillLayer = n;
                break;
            }
    m_drills->Build(&settings);
    // The order from here on is fixed by what the steps read: the marks need the footprints'
    // D-codes, shape names need the layer names, net lists need the sorted pads, vias need the net
    // indices and planes need the vias.
    PrepareFootprintPads();
    MarkDCodeUsage();
    NumberToolTables();
    DefineBoard();
    GatherExportItems();
    GatherNets();
    GatherParts();
    GatherPadstacks();
    ConvertNegativePlanes();
}

bool ExportGenCADFile(const CLayerTable& design, const std::string& path)
{
    SetBusy(true, false);
    BeginAbortCheck(true);
    bool written = false;
    {
        // The inner block destroys the exporter before the abort check and the busy state are
        // ended. A caught failure gives false and goes on to the same closing calls, so these are
        // balanced for both results and only the last log line is left out.
        CGenCADExporter exporter(design);
        written = RunWithStandardCatch(kTitle, [&] { exporter.Export(path); });
    }
    EndAbortCheck();
    SetBusy(false, false);
    ClearPrompt();
    if (written)
        AddLogLine("Export GenCAD: " + path + " written.", LOG_INFORMATION);
    return written;
}

namespace {

class CGenCADFormatWriter final : public IFormatWriter {
public:
    std::string_view Name() const override { return "GenCAD"; }
    std::vector<std::string> Extensions() const override { return {"cad"}; }
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        // Only the path of the request is used; the outcome of the guarded export is passed on as
        // it is.
        return ExportGenCADFile(design, request.path);
    }
};

}  // namespace

std::unique_ptr<IFormatWriter> MakeGenCADFormatWriter() { return std::make_unique<CGenCADFormatWriter>(); }
