/*
 * Draws a design's drilling and milling in the view: hits, mill paths and circles, markers, the
 * travel between items and the order numbers. Item points go through PlacePoint, which applies the
 * caller's offset and transform, are mostly tested against the view and then turned into pixels.
 * Mill paths and mill circles both end up as a chain of moves stroked by DrawMoves. The view
 * session holds what the functions share: the apertures made for tools, the crosshair switch and
 * the highlight flags. Code that sets a pen straight on the target, past SelectPenAndBrush, has to
 * leave the pen cache reset.
 */
#include "view/NcDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/ViewCoords.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/NcItem.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCTool.h"
#include "view/FlashDraw.h"
#include "view/ItemDraw.h"
#include "view/ViewSession.h"
#include "view/ViewWindow.h"

namespace {

// Stands in for the tool size in DrawUpPath when an item has no tool with a plain size. It then
// scales the arrow heads and the tool-change ring.
constexpr int kDefaultUpPathSize = 254000;

bool CrossHairsOn() { return ViewSession().layerDraw.crossHairsOff == false; }

bool IsDrillLike(int type)
{
    return type == ITEM_DRILL || type == ITEM_SLOT || type == ITEM_DRILLED_CIRCLE || type == ITEM_DRILLED_TEXT;
}

bool IsMillItem(int type) { return type == ITEM_MILL_PATH || type == ITEM_MILL_CIRCLE; }

// First and last point the tool visits.
void EntryExit(const CDbItem& item, TPt<int>& entry, TPt<int>& exit)
{
    // The cast relies on IsNC being true just for items derived from CDbNC. Other items, such as
    // block instances, are entered and left at their location, so the travel line runs straight to
    // that point and on from it.
    if (item.IsNC()) {
        const auto& nc = static_cast<const CDbNC&>(item);
        entry = nc.GetEndPoint(true);
        exit = nc.GetEndPoint(false);
        return;
    }
    entry = exit = item.GetLocation();
}

}  // namespace

// Gives the round aperture for a tool diameter, made on first use and then found again by size in
// the session's map. The result is null for sizes below 1 or when the list cannot create it, so
// callers must be ready for null.
CAperture* ToolDrawingAperture(int size)
{
    if (size < 1)
        return nullptr;
    // A list of the view's own: the design's apertures stay as they are.
    tagVIEWSESSION& vs = ViewSession();
    auto it = vs.toolApertures.find(size);
    if (it != vs.toolApertures.end())
        return it->second.get();
    if (!vs.toolApertureList)
        vs.toolApertureList = std::make_shared<CApertureList>(false);
    CAperture* ap = vs.toolApertureList->CreateAperture(ApShapeRound, size, size, 0, 0);
    if (!ap)
        return nullptr;
    vs.toolApertures[size] = std::shared_ptr<CAperture>(ap);
    return ap;
}

// Prefers the tool's own graphic pattern and falls back to a round aperture of the item's tool
// size. The fallback also covers a null layer, an unknown tool and a pattern for which the list
// gives no positive number.
CAperture* ToolDrawingAperture(const CDbNC& item, CLayer* layer)
{
    CNCTool* tool = layer ? layer->GetNCTool(item.GetTool()) : nullptr;
    if (tool && tool->pattern && tool->pattern->graphic) {
        tagVIEWSESSION& vs = ViewSession();
        if (!vs.toolApertureList)
            vs.toolApertureList = std::make_shared<CApertureList>(false);
        // Found again by its graphic: the list holds each pattern once.
        const int d = tool->GetAperture(*vs.toolApertureList);
        if (CAperture* ap = d > 0 ? vs.toolApertureList->GetAperture(d) : nullptr)
            return ap;
    }
    return ToolDrawingAperture(item.GetToolSize());
}

// Picks the colour in steps: the layer's flash colour for drill-like items or its draw colour for
// others, then the tool's colour in its place when tool colours are switched on and the layer
// knows the tool. Without a layer the result is 0.
int ToolColour(const CDbItem* item, CLayer* layer)
{
    if (!item)
        return layer ? static_cast<int>(layer->DrawColor) : 0;
    const DisplayNCTag& nc = GetDesignEnv().DisplayNC;
    const int type = item->GetType();
    int colour = layer ? static_cast<int>(IsDrillLike(type) ? layer->FlashColor : layer->DrawColor) : 0;
    if (!layer || !item->IsNC() || !nc.ToolColors)
        return colour;
    if (CNCTool* tool = layer->GetNCTool(item->GetTool()))
        return tool->color;
    return colour;
}

int CrossHairWidth() { return GetDesignEnv().DisplayNC.CrossHairX; }

// The switch belongs to the session, not to one target, so code that turns it off for a while must
// put the former value back, as DrawDrillHits does.
void SetCrossHairsEnabled(bool on) { ViewSession().layerDraw.crossHairsOff = !on; }

bool CrossHairsEnabled() { return CrossHairsOn(); }

// Takes the centre in pixels. CrossHairX and CrossHairY are full lengths, so each arm gets half: a
// length of 9 reaches 4 pixels to either side, because the integer division drops the rest.
void DrawDrillCrosshair(CDrawPort& dc, int x, int y, bool diagonal)
{
    const DisplayNCTag& nc = GetDesignEnv().DisplayNC;
    if (!nc.CrossHairVisible || !CrossHairsOn())
        return;
    const int sx = nc.CrossHairX, sy = nc.CrossHairY;
    if (!diagonal) {
        dc.Line(CPoint(x - sx / 2, y), CPoint(x + sx / 2, y));
        dc.Line(CPoint(x, y - sy / 2), CPoint(x, y + sy / 2));
        return;
    }
    // 0.707 is the cosine of 45 degrees, which keeps the diagonal arms about as long as the
    // straight ones. A length of 20 gives 7 pixels each way on both axes, an arm of about 9.9
    // against 10.
    const int bx = static_cast<int>(std::lround(sx * 0.707 * 0.5)),
              by = static_cast<int>(std::lround(sy * 0.707 * 0.5));
    dc.Line(CPoint(x - bx, y - by), CPoint(x + bx, y + by));
    dc.Line(CPoint(x + bx, y - by), CPoint(x - bx, y + by));
}

// Flashes one aperture at many points with the pen and brush chosen once for all of them. The cull
// window is compared with the placed points, so it must be given in the coordinates that result
// after offset and transform.
void DrawDrillHits(CDrawPort& dc, CLayer* layer, const TRct<int>& cull, int colour, CAperture* ap,
                   const std::vector<TPt<int>>& hits, bool sketch, const TPt<int>& offset, const CTransform* t,
                   bool diagonal)
{
    if (!ap)
        return;
    // Crosshairs stay off while the hits are flashed and the earlier setting returns at the end. A
    // return added between the two calls would leave them off for the whole session.
    const bool was = CrossHairsOn();
    SetCrossHairsEnabled(false);
    const bool hollow = sketch || ap->GetShapeType() == ApShapeMoire;
    SelectPenAndBrush(dc, kPairFlash, colour, hollow ? BrushHollow : BrushSolid, 1, HatchCross);
    // The extra 1 makes up for the halving's lost remainder. The type is long long so that adding
    // it to a coordinate near the int limit cannot overflow. A 300 by 200 aperture gives 151: with
    // cull.x1 at 0, a hit at x = -151 is drawn and one at -152 is skipped.
    const long long half = std::max(ap->GetWidth(), ap->GetHeight()) / 2 + 1;
    for (const TPt<int>& h : hits) {
        const TPt<int> at = PlacePoint(h, offset, t);
        if (at.x + half < cull.x1 || at.x - half > cull.x2 || at.y + half < cull.y1 || at.y - half > cull.y2)
            continue;
        // The stroke state must carry the current hit before FlashAt runs, hence the assignment
        // inside the loop.
        ViewSession().stroke.worldPoint = at;
        FlashAt(dc, WorldToPixel(at), at, ap, layer, false, sketch, colour, dc.GetRop(), 1, t, diagonal);
    }
    SetCrossHairsEnabled(was);
}

namespace {

// A chain of moves drawn with the tool width, line and arc segments alike.
void DrawMoves(CDrawPort& dc, const std::vector<tagMILLMOVE>& moves, int width, const TPt<int>& offset,
               const CTransform* t, int colour)
{
    // A highlight may show only the marked segments (the arcs a command is about to change).
    const tagLAYERDRAWSTATE& state = ViewSession().layerDraw;
    const bool markedOnly = state.flaggedSegmentsOnly && state.highlighting;
    SelectPenAndBrush(dc, kPairDraw, colour, GetDesignEnv().SketchMode ? BrushHollow : BrushSolid, 1, HatchCross);
    // Starts at 1 because a segment needs the move before it; the first move just supplies the
    // starting point. A plunge draws nothing itself, but its point is where the next segment
    // begins, so several separate cuts can share one list.
    for (size_t i = 1; i < moves.size(); ++i) {
        const tagMILLMOVE& m = moves[i];
        if (m.kind == tagMILLMOVE::Plunge)
            continue;
        // An arc is held by the vertex at its start, with its centre and direction.
        const tagMILLMOVE& start = moves[i - 1];
        if (markedOnly && !start.marked)
            continue;
        const TPt<int> from = start.pt;
        if (start.arc) {
            // Chords fine enough for the view, each stroked as wide as the tool like a line.
            const TPt<int> s = PlacePoint(from, offset, t), c = PlacePoint(start.centre, offset, t),
                           e = PlacePoint(m.pt, offset, t);
            // Mirroring on one axis reverses the sense of an arc, while mirroring on both equals a
            // half turn and keeps it. A clockwise arc mirrored in X alone is therefore drawn
            // counterclockwise.
            const bool mirrors = t && t->GetMirrorX() != t->GetMirrorY();
            // The radius is measured between placed points, so it matches what is drawn. The clamp
            // is needed because the distance between two int points can exceed the int range, and
            // converting such a double would be undefined.
            const int radius = static_cast<int>(
                std::min(2147483647.0, std::hypot(static_cast<double>(s.x) - c.x, static_cast<double>(s.y) - c.y)));
            const std::vector<TPt<int>> pts = SegmentArcPoints(s, c, e, start.cw != mirrors, ArcChordStep(radius));
            for (size_t k = 1; k < pts.size(); ++k)
                DrawSlotSegment(dc, pts[k - 1], pts[k], width, -1, false);
        } else {
            DrawSlotSegment(dc, PlacePoint(from, offset, t), PlacePoint(m.pt, offset, t), width, -1, false);
        }
    }
}

}  // namespace

// Draws in layers: the tool-wide strokes first, then the tab holes over them, then the decorations
// if asked for. The last two need the CMillPath behind the rout, so another kind of rout ends
// after the strokes, as does a highlight of marked segments.
void DrawMillPath(CDrawPort& dc, const CDbMillPath& path, const TPt<int>& offset, const CTransform* t, int colour,
                  bool decorations)
{
    // The marks are the item's own path's (the working path is made from it without them).
    const tagLAYERDRAWSTATE& state = ViewSession().layerDraw;
    const bool markedOnly = state.flaggedSegmentsOnly && state.highlighting;
    // The offset path is used while NcUpdate is on, with the item's own path as the fallback when
    // there is none. A highlight of marked segments goes straight to the own path.
    const IMillRout* rout = GetEnvironment().NcUpdate && !markedOnly ? path.GetOffsetPath() : nullptr;
    if (!rout)
        rout = path.GetPath();
    if (!rout)
        return;
    DrawMoves(dc, rout->Moves(), path.GetToolSize(), offset, t, colour);
    const auto* mill = dynamic_cast<const CMillRout*>(rout);
    if (!mill || markedOnly)
        return;
    const bool moved = offset.x != 0 || offset.y != 0 || (t && !t->IsIdentity());
    // The stitched tabs' perforation holes (found at the path's tab ends) go over the path again
    // where they lie on the layer; a placed copy (a virtual panel's) gets its holes with the
    // layer's copy.
    CLayer* layer = path.GetLayer();
    if (!moved && layer) {
        CViewport target;
        target.SetViewportDC(&dc);
        // The layer's own draw colour is passed as -1; a different one, such as a highlight's, is
        // passed on as it is.
        mill->Path().DrawTabDrills(&target, dc.GetRop(), colour == static_cast<int>(layer->DrawColor) ? -1 : colour,
                                   *layer);
    }
    if (!decorations)
        return;
    // A placed copy carries its decorations where it is drawn.
    std::unique_ptr<CMillPath> placed;
    if (moved)
        placed = std::make_unique<CMillPath>(mill->Path(), offset, t);
    const CMillPath& geometry = placed ? *placed : mill->Path();
    // Each vertex is marked by whether a segment it bounds shows in the view: the decorations
    // draw only at marked vertices.
    const tagDRAWLIMITS limits = DrawLimits();
    const long long half = path.GetToolSize() / 2;
    int it = 0;
    CMPVtx *from = nullptr, *to = nullptr;
    // Clearing needs a pass of its own because neighbouring segments share a vertex. If A-B shows
    // and B-C does not, clearing B while visiting B-C would wipe the mark that A-B had just set.
    for (bool more = geometry.GetFirstSegment(it, from, to); more; more = geometry.GetNextSegment(it, from, to))
        from->mark = to->mark = 0;
    for (bool more = geometry.GetFirstSegment(it, from, to); more; more = geometry.GetNextSegment(it, from, to)) {
        // The extents are widened by half the tool, so a segment whose centre line lies outside
        // the view still counts when the edge of its cut reaches in.
        const TRct<int> e = from->GetSegmentExtents(*to);
        const bool shown = e.x1 - half <= limits.x2 && e.x2 + half >= limits.x1 && e.y1 - half <= limits.y2 &&
            e.y2 + half >= limits.y1;
        if (shown)
            from->mark = to->mark = 1;
    }
    tagMILLDECOR options = ReadMillDecorOptions();
    options.mirrorX = GetEnvironment().BacksideView;
    // A negative override means none is set. Colour index 0 is a valid override, so the test must
    // be >= 0 and not a test for non-zero.
    const int override = ViewSession().layerDraw.backgroundOverride;
    const int background = override >= 0 ? override : GetDesignEnv().BkColor;
    geometry.DrawDecorations(dc, CurrentViewCoords(), path.GetToolSize(), ColorFromIndex(colour),
                             ColorFromIndex(background), options);
    // The decorations chose pens of their own.
    ResetPenCache();
}

// Builds the moves a rout would have and hands them to DrawMoves. With an entry arc ending on the
// circle's start and an exit arc, the list is plunge, start, opposite point, start, exit end: five
// moves and four arcs. If the entry ends elsewhere, a straight cut to the start is added.
void DrawMillCircle(CDrawPort& dc, const CDbMillCirc& circle, const TPt<int>& offset, const CTransform* t, int colour)
{
    std::vector<tagMILLMOVE> moves;
    TPt<int> s, c, e;
    const bool entryArc = circle.GetEntryMove(s, c, e);
    const bool cw = circle.IsClockwise();
    // Each move holds the arc that leaves it, as a rout's vertices do.
    moves.push_back({tagMILLMOVE::Plunge, s, entryArc, c, cw});
    moves.push_back({tagMILLMOVE::Cut, e, false, {}, false});
    const TPt<int> start = circle.GetRoutStart();
    if (!(start == e))
        moves.push_back({tagMILLMOVE::Cut, start, false, {}, false});
    // Whichever move was added last ends at the circle's start, so it receives the first half of
    // the circle. The circle is cut as two halves because an arc whose start and end coincide
    // would not tell a full turn from none.
    moves.back().arc = true, moves.back().centre = circle.GetLocation(), moves.back().cw = cw;
    moves.push_back({tagMILLMOVE::Cut, circle.GetRoutOpposite(), true, circle.GetLocation(), cw});
    moves.push_back({tagMILLMOVE::Cut, start, false, {}, false});
    TPt<int> xs, xc, xe;
    if (circle.GetExitMove(xs, xc, xe)) {
        moves.back().arc = true, moves.back().centre = xc, moves.back().cw = cw;
        moves.push_back({tagMILLMOVE::Cut, xe, false, {}, false});
    }
    DrawMoves(dc, moves, circle.GetToolSize(), offset, t, colour);
}

// Fills a triangle with its tip at the end point, using the pen and brush already set. From (0,0)
// to (100,0) with size 20 the corners are (100,0), (80,5) and (80,-5).
void DrawPathArrow(CDrawPort& dc, CPoint from, CPoint to, int size)
{
    const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
    const double len = std::hypot(dx, dy);
    // Lines shorter than three arrow lengths get no arrow. As size is positive past this test, len
    // is too, and the divisions below cannot meet zero.
    if (size <= 0 || len < 3.0 * size)
        return;
    const double ux = dx / len, uy = dy / len;
    const double bx = to.x - ux * size, by = to.y - uy * size;
    const double q = size / 4.0;
    CPoint pts[3] = {to, CPoint(static_cast<int>(std::lround(bx - uy * q)), static_cast<int>(std::lround(by + ux * q))),
                     CPoint(static_cast<int>(std::lround(bx + uy * q)), static_cast<int>(std::lround(by - ux * q)))};
    dc.Polygon(pts, 3);
}

void DrawArrowHead(CDrawPort& dc, CPoint from, CPoint to, int size, int colour)
{
    const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
    const double len = std::hypot(dx, dy);
    if (len <= 0)
        return;
    // Unlike DrawPathArrow, a short line still gets a head, shrunk to half its length. With size
    // 20, a line of 100 has a head of 40 and a line of 50 one of 25.
    const double s = len < 3.0 * size ? len / 2 : 2.0 * size;
    const double ux = dx / len, uy = dy / len;
    const double bx = to.x - ux * s, by = to.y - uy * s;
    const double q = s / 4.0;
    const CPoint b1(static_cast<int>(std::lround(bx - uy * q)), static_cast<int>(std::lround(by + ux * q)));
    const CPoint b2(static_cast<int>(std::lround(bx + uy * q)), static_cast<int>(std::lround(by - ux * q)));
    // Drawing in the background colour erases, so the head then takes that colour; otherwise it is
    // white whatever the colour passed.
    const COLORREF pen = colour == GetDesignEnv().BkColor ? ColorFromIndex(colour) : 0xFFFFFF;
    dc.SetPen(DrawPen{pen, 1, false});
    dc.Line(to, b1);
    dc.Line(b1, b2);
    dc.Line(b2, to);
}

namespace {

// Draws an octagon or a box around the centre and a leader between it and the item. The colour
// only decides whether the marker is erased: any value but the background gives the fixed fill and
// white edge.
void DrawMarker(CDrawPort& dc, int toolSize, const TPt<int>& centre, const TPt<int>& itemPoint, bool toItem,
                const TPt<int>& offset, const CTransform* t, int colour, bool octagon)
{
    const int sizePx = DbLengthToPixels(toolSize);
    if (sizePx < 3)
        return;
    const TPt<int> c = PlacePoint(centre, offset, t);
    const TPt<int> item = PlacePoint(itemPoint, offset, t);
    // The symbol's half extents in database units.
    const double rx = octagon ? toolSize * 0.5 * 1.0823 : static_cast<double>(toolSize * 2 / 3);
    // 1.0823 is about 1 / cos(22.5 degrees), which puts the octagon's flat sides on the tool's
    // circle: tool size 1000 gives corners at 541 and sides at 500. The other shape is wider than
    // high, with half extents 666 by 500 for the same tool.
    const double ry = octagon ? rx : toolSize * 0.5;
    const TRct<int> view = GetViewRect();
    if (c.x + rx < view.x1 || c.x - rx > view.x2 || c.y + ry < view.y1 || c.y - ry > view.y2)
        return;
    const CPoint cp = WorldToPixel(c);
    const CPoint ip = WorldToPixel(item);
    const double prx = rx * ViewScale(), pry = ry * ViewScale();
    std::vector<CPoint> outline;
    if (octagon) {
        for (int k = 0; k < 8; ++k) {
            // Starting at 22.5 degrees turns flat sides, not corners, towards the axes. The sine
            // is subtracted below because pixel rows count downwards.
            const double a = (22.5 + 45.0 * k) * std::numbers::pi / 180.0;
            outline.emplace_back(static_cast<int>(std::lround(cp.x + prx * std::cos(a))),
                                 static_cast<int>(std::lround(cp.y - prx * std::sin(a))));
        }
    } else {
        const int hx = static_cast<int>(std::lround(prx)), hy = static_cast<int>(std::lround(pry));
        outline = {CPoint(cp.x - hx, cp.y - hy), CPoint(cp.x + hx, cp.y - hy), CPoint(cp.x + hx, cp.y + hy),
                   CPoint(cp.x - hx, cp.y + hy)};
    }
    const bool background = colour == GetDesignEnv().BkColor;
    const COLORREF fill = background ? ColorFromIndex(colour) : octagon ? MakeRGB(255, 0, 0) : MakeRGB(0, 0, 255);
    const COLORREF edge = background ? ColorFromIndex(colour) : 0xFFFFFF;
    const int width = sizePx / 12 >= 2 ? sizePx / 12 : 1;
    dc.SetPen(DrawPen{edge, width, false});
    dc.SetBrush(DrawBrush{fill, BrushSolid, HatchCross});
    ResetPenCache();
    dc.Polygon(outline.data(), static_cast<int>(outline.size()));
    // The leader leaves the outline where the line to the item crosses it.
    const double dx = static_cast<double>(ip.x) - cp.x, dy = static_cast<double>(ip.y) - cp.y;
    const double len = std::hypot(dx, dy);
    if (len <= 0)
        return;
    double reach;
    if (octagon) {
        // Edge normals every 45 degrees; the apothem over the cosine to the nearest one.
        const double angle = std::atan2(-dy, dx) * 180.0 / std::numbers::pi;
        // Folds the direction to its distance from the nearest side's normal, between 0 and 22.5
        // degrees. A leader at 30 degrees folds to 15; at 22.5 it meets a corner and the reach
        // equals prx.
        double off = std::fmod(std::fabs(angle), 45.0);
        off = std::min(off, 45.0 - off);
        reach = prx * std::cos(22.5 * std::numbers::pi / 180.0) / std::cos(off * std::numbers::pi / 180.0);
    } else {
        const double ux = std::fabs(dx) / len, uy = std::fabs(dy) / len;
        // The nearer of the two sides is the one crossed first. With half extents 20 by 15 and
        // direction (0.6, 0.8) the distances are 33.3 and 18.75, so the leader leaves through the
        // top or bottom. The huge value rules out a side the line runs parallel to.
        reach = std::min(ux > 0 ? prx / ux : 1e300, uy > 0 ? pry / uy : 1e300);
    }
    // The item point lies inside the symbol or on its outline, so there is no room for a leader.
    if (reach >= len)
        return;
    const CPoint edgePoint(static_cast<int>(std::lround(cp.x + dx / len * reach)),
                           static_cast<int>(std::lround(cp.y + dy / len * reach)));
    dc.SetPen(DrawPen{edge, 1, false});
    dc.Line(edgePoint, ip);
    if (toItem)
        DrawArrowHead(dc, edgePoint, ip, sizePx, colour);
    else
        DrawArrowHead(dc, ip, edgePoint, sizePx, colour);
}

}  // namespace

void DrawOctagonMarker(CDrawPort& dc, int toolSize, const TPt<int>& centre, const TPt<int>& itemPoint, bool toItem,
                       const TPt<int>& offset, const CTransform* t, int colour)
{
    DrawMarker(dc, toolSize, centre, itemPoint, toItem, offset, t, colour, true);
}

void DrawSquareMarker(CDrawPort& dc, int toolSize, const TPt<int>& centre, const TPt<int>& itemPoint, bool toItem,
                      const TPt<int>& offset, const CTransform* t, int colour)
{
    DrawMarker(dc, toolSize, centre, itemPoint, toItem, offset, t, colour, false);
}

// Shows the tool's travel: a line with an arrow from each item's exit point to the next item's
// entry point, in machining order. It applies to NC layers only.
void DrawUpPath(CDrawPort& dc, CLayer* layer, const TPt<int>& offset, const CTransform* t)
{
    if (!layer || layer->Type != LT_NC)
        return;
    const DisplayNCTag& nc = GetDesignEnv().DisplayNC;
    const COLORREF colour = ColorFromIndex(nc.UpPathColor);
    dc.SetPen(DrawPen{colour, 1, false});
    dc.SetBrush(DrawBrush{colour, BrushSolid, HatchCross});
    ResetPenCache();
    bool havePrev = false;
    TPt<int> prev;
    const CDbItem* prevItem = nullptr;
    int order = 0;
    const CDbItem* item = nullptr;
    // Caps the walk at the slots of this layer and the work layer plus two, so an order chain that
    // runs in a circle cannot hang the redraw.
    const long long guard = layer->GetSlotCount() + 2 +
        (layer->GetOwner() && layer->GetOwner()->GetWorkLayer() ? layer->GetOwner()->GetWorkLayer()->GetSlotCount()
                                                                : 0);
    for (long long n = 0; n < guard; ++n) {
        item = layer->GetNextInOrder(item, order);
        if (!item)
            break;
        int size = kDefaultUpPathSize;
        if (item->IsNC()) {
            CNCTool* tool = layer->GetNCTool(item->GetTool());
            if (tool && tool->size > 0 && !tool->pattern)
                size = tool->size;
        }
        TPt<int> entry, exit;
        EntryExit(*item, entry, exit);
        entry = PlacePoint(entry, offset, t);
        exit = PlacePoint(exit, offset, t);
        if (havePrev) {
            TPt<double> a(prev.x, prev.y), b(entry.x, entry.y);
            // Line and arrow use the ends left after clipping, so the arrow head stays visible at
            // the edge when the next item lies outside the view.
            if (ClipLineToDrawLimits(a, b)) {
                const CPoint pa = WorldToPixel(a.x, a.y), pb = WorldToPixel(b.x, b.y);
                dc.Line(pa, pb);
                // The head is half the tool's size on screen but at least 4 pixels. DrawPathArrow
                // then leaves it out on lines under three times that, 12 pixels at the minimum.
                DrawPathArrow(dc, pa, pb, std::max(4, DbLengthToPixels(size) / 2));
            }
        }
        if (prevItem && prevItem->IsNC() && item->IsNC() && prevItem->GetTool() != item->GetTool() &&
            IsPointInView(exit.x, exit.y)) {
            // Tool change: an eight-chord circle of the item's size around its exit point.
            CPoint ring[9];
            // Nine points close the ring, since the last angle, 382.5 degrees, is the first one
            // again.
            for (int i = 0; i <= 8; ++i) {
                const double a = (22.5 + 45.0 * i) * std::numbers::pi / 180.0;
                ring[i] = WorldToPixel(exit.x + size * std::cos(a), exit.y + size * std::sin(a));
            }
            dc.Polyline(ring, 9);
        }
        // Kept up to date even when nothing was drawn for this item, because the next line must
        // start here whether or not it is in view.
        prev = exit;
        havePrev = true;
        prevItem = item;
    }
}

// Chooses where an item's number goes, before offset and transform. A slot is labelled at the
// middle of its extents, summed as long long so that two large coordinates cannot overflow.
TPt<int> OrderLabelPoint(const CDbItem& item)
{
    switch (item.GetType()) {
    case ITEM_SLOT: {
        const TRct<int> e = item.GetExtents();
        return TPt<int>(static_cast<int>((static_cast<long long>(e.x1) + e.x2) / 2),
                        static_cast<int>((static_cast<long long>(e.y1) + e.y2) / 2));
    }
    case ITEM_DRILLED_CIRCLE: {
        const auto& c = static_cast<const CDbDrilledCircle&>(item);
        const TPt<int> l = c.GetLocation();
        // The label sits on the left, half a tool inside the radius: location 5000, tool 200 and
        // radius 1000 give x = 4100.
        return TPt<int>(l.x + c.GetToolSize() / 2 - c.GetRadius(), l.y);
    }
    case ITEM_MILL_CIRCLE:
        return static_cast<const CDbMillCirc&>(item).GetRoutStart();
    default:
        return item.GetLocation();
    }
}

void DrawOrderNumber(CDrawPort& dc, const CDbItem& item, CLayer* layer, int colour, const TPt<int>& offset,
                     const CTransform* t)
{
    int order = -1;
    if (item.GetType() == ITEM_INSTANCE)
        order = static_cast<const CDbInstance&>(item).GetOrderNumber();
    else if (item.IsNC() && layer)
        order = layer->GetNCOrder(item);
    // An instance without a number of its own, or an item the layer has no order for, falls back
    // to the value stored in the item. If that is negative too, nothing is drawn; 0 is a valid
    // number and is shown.
    if (order < 0)
        order = item.GetNCValue();
    if (order < 0)
        return;
    const TPt<int> at = PlacePoint(OrderLabelPoint(item), offset, t);
    if (!IsPointInView(at.x, at.y))
        return;
    const int background = GetDesignEnv().BkColor;
    dc.SetTextColor(colour == background ? ColorFromIndex(background) : 0xFFFFFF);
    dc.SetTransparentText(true);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", order);
    dc.Text(WorldToPixel(at), buf, TextCenter | TextNoClip);
}

// Numbers the layer's own drill and mill items first, then the block instances, which are taken
// from the work layer. DrawOrderNumber leaves out labels outside the view.
void DrawLayerOrderNumbers(CDrawPort& dc, CLayer* layer, int colour, const TPt<int>& offset, const CTransform* t)
{
    if (!layer)
        return;
    for (long long i = 0, n = layer->GetSlotCount(); i < n; ++i) {
        CItemSlot* s = layer->GetSlot(i);
        if (!s || !s->HasLiveItem())
            continue;
        const int type = s->item->GetType();
        if (IsDrillLike(type) || IsMillItem(type))
            DrawOrderNumber(dc, *s->item, layer, colour, offset, t);
    }
    if (CLayerTable* owner = layer->GetOwner())
        if (CLayer* work = owner->GetWorkLayer())
            for (long long i = 0, n = work->GetSlotCount(); i < n; ++i) {
                CItemSlot* s = work->GetSlot(i);
                if (s && s->HasLiveItem() && s->item->GetType() == ITEM_INSTANCE)
                    DrawOrderNumber(dc, *s->item, layer, colour, offset, t);
            }
}
