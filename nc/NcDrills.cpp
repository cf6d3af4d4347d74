/*
 * Converts items between NC and artwork layers, keeps pilot holes in step with their drills, and
 * supplies tool checks, texts and path measures for NC data. Each conversion first finds the
 * aperture or tool that matches the source item's size, then adds moved geometry to the target
 * layer and answers false when either part fails. Pilot holes are ordinary drill items marked with
 * IF_NC_PILOT_HOLE; the functions that add, retool and delete them rely on that flag together with
 * tool number and position. The up-path total is built from the item ends in slot order. The
 * drilled-text part loads and saves the dialog's text with line ends converted both ways.
 */
#include "nc/NcDrills.h"

#include "platform/AtomicFile.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <strings.h>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "model/ArcItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "geom/PointOps.h"
#include "nc/tools/NCToolTable.h"
#include "platform/AtomicFile.h"
#include "platform/GlyphOutlines.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// The D-code that draws one hit of the item's tool in the layer's aperture list.
int DCodeOfTool(CLayer* source, CLayer* target, int toolNumber)
{
    // The target layer's own list comes first and the design's list stands in for it; with neither
    // the answer is -1, which callers treat as failure.
    CApertureList* list = target ? target->GetApertureList() : nullptr;
    if (!list)
        list = GetDesignApertureList();
    if (!list)
        return -1;
    if (CNCTool* tool = source ? source->GetNCTool(toolNumber) : nullptr)
        return tool->GetAperture(*list);
    // Without a tool record a round aperture of the size the source layer reports is used, or of
    // the default size when the item has no layer.
    const int size = source ? source->GetNCToolSize(toolNumber) : kDefaultToolSize;
    return list->FindOrAddRound(size, true);
}

}  // namespace

bool ConvertDrillItemToGerber(CDbItem* item, CLayer* layer, const TPt<int>& offset)
{
    if (!item || !layer || !item->IsDrill())
        return false;
    const int dcode = DCodeOfTool(item->GetLayer(), layer, item->GetTool());
    if (dcode < 0)
        return false;
    switch (item->GetType()) {
    case ITEM_DRILL:
        return layer->AddFlash(item->GetLocation() + offset, dcode, 0xAAAAAAAAu, 0, 0, true);
    case ITEM_SLOT: {
        const TLine<int> s = item->GetSegment();
        return layer->AddDraw(s.p1 + offset, s.p2 + offset, dcode, 0, 0, 0, true);
    }
    // The ring of hits becomes two half arcs with the same direction flag. With centre (0,0) and
    // radius 100 they run from (-100,0) to (100,0) and back again.
    case ITEM_DRILLED_CIRCLE: {
        const auto* circle = static_cast<const CDbDrilledCircle*>(item);
        const int r = circle->HitRadius();
        const TPt<int> c = circle->GetLocation() + offset;
        const TPt<int> left(c.x - r, c.y), right(c.x + r, c.y);
        return layer->AddArc(left, c, right, false, dcode, 0, 0, 0, true) &&
            layer->AddArc(right, c, left, false, dcode, 0, 0, 0, true);
    }
    case ITEM_DRILLED_TEXT:
        // One flash per hit. The first failure ends the loop, and flashes added before it are not
        // taken back here.
        for (const TPt<int>& hit : static_cast<const CDbDrilledText*>(item)->GetHits())
            if (!layer->AddFlash(hit + offset, dcode, 0xAAAAAAAAu, 0, 0, true))
                return false;
        return true;
    default:
        return false;
    }
}

bool ConvertTextToNC(const CDbText& text, CLayer& layer, const TPt<int>& offset)
{
    CNCToolTable* table = layer.GetNCToolTable();
    if (!table)
        return false;
    // Character height a and the drop b from the location to the first baseline.
    const int height = text.GetHeight();
    long long a = 0, b = 0;
    if (text.IsTrueType()) {
        const char* font = text.GetFont() ? StringPtr(text.GetFont()) : nullptr;
        tagFONTMETRICS m;
        if (!font || !GlyphOutlines().GetMetrics(font, m))
            return false;
        // The cell height with the internal leading (cell less em) and the external leading.
        const double cell = m.ascent + m.descent;
        // With ascent 270, descent 80 and line gap 10 the cell is 350 and the total 350 + 50 + 10
        // = 410, so a text of height 410 gets a = 270.
        const double total = cell + (cell - 300.0) + m.lineGap;
        // Written as a negation so that a NaN total is refused along with zero and negative ones,
        // before the division below.
        if (!(total > 0))
            return false;
        a = std::llround(height * m.ascent / total);
        b = height;
    } else {
        // For a text that is not TrueType, height 1000 and width 100 give a = 800 and b = 700, so
        // the first line starts 700 below the location.
        a = std::llround(height * 0.8);
        b = a - text.GetWidth();
    }
    // The drill size follows from the character height: a = 800 asks for a tool of 800 / 8.2,
    // rounded to 98.
    CNCTool* tool = table->GetToolForSize(static_cast<int>(std::llround(static_cast<double>(a) / 8.2)), NC_TOOL_DRILL,
                                          NC_USAGE_BOTH);
    if (!tool)
        return false;
    const TPt<int> o = text.GetLocation() + offset;
    // y stays in the unrotated frame for the whole loop; each line is placed there first and
    // turned afterwards. Stepping from an already turned point would send the later lines in the
    // wrong direction.
    long long y = o.y - b;
    const int rotation = text.GetRotation();
    for (const std::string& line : text.GetLines()) {
        TPt<int> at(o.x, static_cast<int>(y));
        // A rotated text turns each line's start about the location; only a quarter turn makes
        // the drilled text vertical (drilled text has no other orientation).
        if (rotation != 0)
            at = RotatePointAbout(at, o, rotation * 1000);
        layer.AddDrilledText(at, line.c_str(), rotation == 90, tool->number, -1, 0, 0, 0, true);
        y -= std::llround(height * text.GetLineSpacing());
    }
    return true;
}


bool ConvertMillItemToGerber(CDbItem* item, CLayer* layer, const TPt<int>& offset)
{
    if (!item || !layer || !item->IsMill())
        return false;
    if (item->GetType() == ITEM_MILL_PATH) {
        // The offset path is what gets drawn, so tool compensation shows in the artwork. A path
        // without one, or with no moves in it, can't be converted.
        const IMillRout* cut = static_cast<const CDbMillPath*>(item)->GetOffsetPath();
        if (!cut || !cut->HasMoves())
            return false;
        const int dcode = DCodeOfTool(item->GetLayer(), layer, item->GetTool());
        if (dcode < 0)
            return false;
        // One stroked polygon per run of the cut path up to its end vertex.
        CDbPoly poly;
        poly.SetDCode(dcode);
        // A move's point is added first, and for an arc the centre follows as a second corner
        // carrying the direction; the next move's point then closes that arc. An End move hands
        // the polygon to the layer and adds no centre.
        for (const tagMILLMOVE& m : cut->Moves()) {
            poly.AddCorner(m.pt + offset, false, false);
            if (m.kind == tagMILLMOVE::End) {
                poly.SetRaster(false);
                poly.CloseAll(false);
                if (!layer->AddItem(&poly, SLOT_INDEXED, true, false))
                    return false;
                // The same polygon object serves every run, so its corners must go before the next
                // run starts.
                poly.DeleteAll();
            } else if (m.arc) {
                poly.AddCorner(m.centre + offset, true, m.cw);
            }
        }
        return true;
    }
    if (item->GetType() != ITEM_MILL_CIRCLE)
        return false;
    const auto* circle = static_cast<const CDbMillCirc*>(item);
    const int dcode = DCodeOfTool(item->GetLayer(), layer, item->GetTool());
    if (dcode < 0)
        return false;
    const bool d = circle->IsClockwise();
    TPt<int> a, c, b;
    // False here means a straight lead-in from a to b, not a failure; the centre c is used for the
    // arc form alone.
    const bool entryArc = circle->GetEntryMove(a, c, b);
    if (entryArc ? !layer->AddArc(a + offset, c + offset, b + offset, d, dcode, 0, 0, 0, true)
                 : !layer->AddDraw(a + offset, b + offset, dcode, 0, 0, 0, true))
        return false;
    // Start and end are the same point, which makes this arc the full circle between the lead-in
    // and the exit.
    const TPt<int> s = circle->GetRoutStart() + offset;
    if (!layer->AddArc(s, circle->GetLocation() + offset, s, d, dcode, 0, 0, 0, true))
        return false;
    // A circle without an exit move is complete at this point and still counts as converted.
    if (circle->GetExitMove(a, c, b) && !layer->AddArc(a + offset, c + offset, b + offset, d, dcode, 0, 0, 0, true))
        return false;
    return true;
}

namespace {

// The mill tool a polygon item is routed with; null when there is none.
CNCTool* PolygonTool(CNCToolTable& table, const CDbPoly& poly)
{
    // A stroked polygon takes a mill tool as wide as the larger side of its own aperture, so a 10
    // by 30 aperture asks for size 30. Without a defined D-code there is no tool, and the
    // conversion fails.
    if (!poly.IsRaster()) {
        const CAperture* ap = poly.IsDCodeDefined() ? poly.GetItemAperture() : nullptr;
        return ap ? table.GetToolForSize(std::max(ap->GetWidth(), ap->GetHeight()), NC_TOOL_MILL, NC_USAGE_BOTH)
                  : nullptr;
    }
    if (AppSettings().GetInt("Copy", "Grbr2NCIgnoreRasterPolygons", 0) != 0)
        return nullptr;
    // A raster polygon is not sized by its own aperture. The design's current tool wins if this
    // table has it; otherwise the current D-code supplies the size, provided the polygon's
    // aperture list defines it.
    if (CNCTool* current = table.FindTool(GetDesignEnv().CurrentTool))
        return current;
    CApertureList* list = poly.GetApertureList();
    const int dcode = GetDesignEnv().CurrentDcode;
    const CAperture* ap = list && list->IsDefined(dcode) ? list->GetAt(dcode) : nullptr;
    return ap ? table.GetToolForSize(std::max(ap->GetWidth(), ap->GetHeight()), NC_TOOL_MILL, NC_USAGE_BOTH) : nullptr;
}

// One mill path along a contour's edges, moved by offset.
bool AddContourPath(CLayer* layer, const CPolygon& contour, int tool, const TPt<int>& offset)
{
    CDbMillPath path(tool, 0, 0);
    // The iterator state is passed to both edge calls, so the first call must come before any next
    // one on the same variable.
    int it = 0;
    tagPOLYEDGE e;
    bool any = false;
    for (bool ok = contour.GetFirstEdge(it, e); ok; ok = contour.GetNextEdge(it, e)) {
        if (e.arc)
            path.AddArc(e.start + offset, e.centre + offset, e.end + offset, e.cw, false);
        else
            path.AddLine(e.start + offset, e.end + offset, false);
        any = true;
    }
    // A contour without edges adds no item and counts as a failure, which also fails the polygon
    // it belongs to.
    if (!any)
        return false;
    // Dropped after the last edge, so that no offset path made from fewer edges goes into the
    // layer with the item.
    path.DiscardOffsetPath();
    return layer->AddItem(&path, SLOT_INDEXED, true, false);
}

// A polygon item routed along its outline and (unless the settings leave them out) its voids.
bool ConvertPolygonToNC(CDbPoly& poly, CLayer* layer, CNCToolTable& table, const TPt<int>& offset)
{
    CNCTool* tool = PolygonTool(table, poly);
    // The outline goes first and decides the tool for the voids as well; if it can't be added, no
    // void is tried.
    if (!tool || !poly.GetOutline() || !AddContourPath(layer, *poly.GetOutline(), tool->number, offset))
        return false;
    // Leaving the voids out by setting, or having none, is a success because the outline is
    // already in place.
    if (AppSettings().GetInt("Copy", "Grbr2NCIgnoreRasterPolygonVoids", 0) != 0 || !poly.GetVoids())
        return true;
    for (const auto& v : *poly.GetVoids())
        if (!AddContourPath(layer, *v, tool->number, offset))
            return false;
    return true;
}

}  // namespace

bool ConvertArtworkToNC(CDbItem* item, CLayer* layer, const TPt<int>& offset)
{
    // The IsGerber test must come before the cast to CDbGerber further down.
    if (!item || !layer || !item->IsGerber())
        return false;
    // Text and polygons branch off before the aperture test since they pick their tools in their
    // own way; a raster polygon, for one, needs no D-code of its own. A polygon on a layer without
    // a tool table falls through and is refused below.
    if (item->GetType() == ITEM_TEXT)
        return ConvertTextToNC(*static_cast<const CDbText*>(item), *layer, offset);
    CNCToolTable* table = layer->GetNCToolTable();
    if (table && item->GetType() == ITEM_POLY)
        return ConvertPolygonToNC(*static_cast<CDbPoly*>(item), layer, *table, offset);
    const auto* gerber = static_cast<const CDbGerber*>(item);
    const CAperture* ap = gerber->IsDCodeDefined() ? gerber->GetItemAperture() : nullptr;
    if (!table || !ap)
        return false;
    // Only one diameter can be matched, so the larger side counts: a 20 by 50 aperture asks for
    // size 50. Flashes look for a drill tool of that size, draws and arcs for a mill tool.
    const int size = std::max(ap->GetWidth(), ap->GetHeight());
    switch (item->GetType()) {
    case ITEM_FLASH: {
        CNCTool* tool = table->GetToolForSize(size, NC_TOOL_DRILL, NC_USAGE_BOTH);
        return tool && layer->AddDrill(item->GetLocation() + offset, tool->number, -1, 0, 0, 0, true);
    }
    case ITEM_DRAW: {
        CNCTool* tool = table->GetToolForSize(size, NC_TOOL_MILL, NC_USAGE_BOTH);
        if (!tool)
            return false;
        const TLine<int> s = item->GetSegment();
        CDbMillPath path(s.p1 + offset, s.p2 + offset, tool->number);
        return layer->AddItem(&path, SLOT_INDEXED, true, false);
    }
    case ITEM_ARC: {
        CNCTool* tool = table->GetToolForSize(size, NC_TOOL_MILL, NC_USAGE_BOTH);
        if (!tool)
            return false;
        const auto* arc = static_cast<const CDbArc*>(item);
        CDbMillPath path(arc->GetStart() + offset, arc->GetCentre() + offset, arc->GetEnd() + offset,
                         arc->IsClockwise(), tool->number);
        return layer->AddItem(&path, SLOT_INDEXED, true, false);
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// pilot holes

namespace {

// The pilot tool a drill's tool names, when the layer's table has it; -1 otherwise.
int PilotToolOf(CLayer* layer, const CDbItem* item)
{
    if (!GetEnvironment().GenAutoDrills || !layer || !item || item->GetType() != ITEM_DRILL)
        return -1;
    // Pilot holes are drill items themselves. Without this test a pilot hole whose tool also names
    // a pilot would be given a pilot hole of its own.
    if (item->GetFlags() & IF_NC_PILOT_HOLE)
        return -1;
    CNCToolTable* table = layer->GetNCToolTable();
    const CNCTool* tool = table ? table->FindTool(item->GetTool()) : nullptr;
    // A tool that names itself as pilot counts as having none, otherwise each drill would get a
    // second hole with the same tool.
    if (!tool || !tool->IsPilotSet(table) || tool->pilotTool == tool->number)
        return -1;
    return tool->pilotTool;
}

void AddPilotHoles(CLayer* layer, const CDbItem* drill, int pilot)
{
    CDbDrill hole(drill->GetLocation(), pilot, 999);
    // Set before the item enters the layer; removal and tool changes recognise a pilot hole by
    // this flag.
    hole.SetFlags(IF_NC_PILOT_HOLE);
    hole.SetNet(drill->GetNet());
    layer->AddItem(&hole, SLOT_INDEXED, false, false);
}

}  // namespace

// Matches by tool and position and does not look at the pilot flag, so callers have to test
// IF_NC_PILOT_HOLE before they change or delete what it returns. The result is a separate list,
// which lets them alter the layer without disturbing the slot scan.
std::vector<CDbItem*> CollectPilotHoles(CLayer* layer, const CDbItem* drill, int tool)
{
    std::vector<CDbItem*> found;
    if (!layer || !drill)
        return found;
    const TPt<int> p = drill->GetLocation();
    for (int64_t i = 0, c = layer->GetSlotCount(); i < c; ++i) {
        CItemSlot* s = layer->GetSlot(i);
        if (!s || !s->HasLiveItem() || s->item == drill || s->item->GetType() != ITEM_DRILL ||
            s->item->GetTool() != tool)
            continue;
        const TPt<int> q = s->item->GetLocation();
        // The tolerance is a square, not a circle: an offset of (1270, 1270) matches and (1271, 0)
        // doesn't. The subtraction is widened to long long because two int coordinates far apart
        // could overflow.
        if (std::abs(static_cast<long long>(q.x) - p.x) <= 1270 && std::abs(static_cast<long long>(q.y) - p.y) <= 1270)
            found.push_back(s->item);
    }
    return found;
}

void AddPilotHolesFor(CLayer* layer, CDbItem* item)
{
    const int pilot = PilotToolOf(layer, item);
    if (pilot >= 0)
        AddPilotHoles(layer, item, pilot);
}

void RemovePilotHolesFor(CLayer* layer, CDbItem* item)
{
    // The pilot number is read from the drill's present tool, so this has to run before the item's
    // tool or that tool's pilot setting changes. Afterwards the old holes would no longer be
    // found. With GenAutoDrills off nothing is removed.
    const int pilot = PilotToolOf(layer, item);
    if (pilot < 0)
        return;
    // An ordinary drill with the pilot's tool at the same place has no flag and stays.
    for (CDbItem* hole : CollectPilotHoles(layer, item, pilot))
        if (hole->GetFlags() & IF_NC_PILOT_HOLE)
            layer->DeleteItem(hole, false, true, true);
}

void ChangePilotTool(CLayer* layer, int drillTool, int newTool, int oldTool)
{
    // Equal numbers leave here, which also covers -1 for both, so the adding branch below never
    // sees a new tool of -1.
    if (!GetEnvironment().GenAutoDrills || !layer || newTool == oldTool)
        return;
    // The drills are gathered before anything changes, because adding or deleting pilot holes
    // alters the layer being scanned.
    std::vector<CDbItem*> drills;
    for (int64_t i = 0, c = layer->GetSlotCount(); i < c; ++i) {
        CItemSlot* s = layer->GetSlot(i);
        if (s && s->HasLiveItem() && s->item->GetType() == ITEM_DRILL && s->item->GetTool() == drillTool &&
            !(s->item->GetFlags() & IF_NC_PILOT_HOLE))
            drills.push_back(s->item);
    }
    // The value -1 stands for no pilot. From -1 to 5 each drill gets a hole with tool 5, from 5 to
    // -1 its flagged holes go, and from 5 to 7 they stay in place and change tool.
    for (CDbItem* drill : drills) {
        if (oldTool == -1) {
            AddPilotHoles(layer, drill, newTool);
            continue;
        }
        for (CDbItem* hole : CollectPilotHoles(layer, drill, oldTool)) {
            if (!(hole->GetFlags() & IF_NC_PILOT_HOLE))
                continue;
            if (newTool == -1) {
                layer->DeleteItem(hole, false, true, true);
            } else {
                // The change is made on a copy, which UpdateItem then puts in the place of the
                // hole; the live item is not edited directly.
                CDbDrill copy(*static_cast<CDbDrill*>(hole));
                copy.SetTool(newTool);
                layer->UpdateItem(hole, &copy, false, true, true);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// tool kinds

bool MakeToolBoth(CNCToolTable& table, int tool, int kind)
{
    CNCTool* t = table.FindTool(tool);
    if (!t)
        return false;
    // A tool that already serves the wanted kind needs no change and no question.
    if (kind == t->type || t->type == NC_TOOL_BOTH || kind == NC_TOOL_BOTH)
        return true;
    // A running macro is not asked and the change goes ahead. Otherwise the wording depends on
    // whether the table's type has to change too or just the tool's.
    if (!GetDesignEnv().MacroRunning) {
        char text[512];
        if (table.GetType() != NC_TOOL_BOTH)
            std::snprintf(text, sizeof text,
                          "It will be necessary to update the NC Tool Table, \"%s\",\nand tool number %d to type "
                          "\"Both\" for this use.\n\n Continue?",
                          table.GetName().c_str(), tool);
        else
            std::snprintf(text, sizeof text,
                          "It will be necessary to update tool number %d to type \"Both\" for this use.\n\nContinue?",
                          tool);
        if (ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", text) != IdYes)
            return false;
    }
    // Table and tool change together, after the confirmation, so any answer but Yes leaves both as
    // they were. The views are told once both are set.
    table.SetTableType(NC_TOOL_BOTH);
    t->type = NC_TOOL_BOTH;
    NotifyToolTableViewsChanged();
    return true;
}

bool CheckToolKind(CLayer& layer, int tool, int kind)
{
    CNCToolTable* table = layer.GetNCToolTable();
    return table && MakeToolBoth(*table, tool, kind);
}

// ---------------------------------------------------------------------------------------
// names and texts

const char* NCKindName(int kind) { return kind == 1 ? "Drill" : kind == 2 ? "Mill" : "Both"; }

const char* NCPlatingName(int plating) { return plating == 1 ? "Plated" : plating == 2 ? "NonPlated" : "Both"; }

int NCKindFromName(const char* text)
{
    // Null and unknown names give 0, and so does Both; NCKindMatches takes a wanted 0 as matching
    // every kind. Case is ignored.
    if (!text)
        return 0;
    return strcasecmp(text, "Drill") == 0 ? 1 : strcasecmp(text, "Mill") == 0 ? 2 : 0;
}

int NCPlatingFromName(const char* text)
{
    if (!text)
        return 0;
    return strcasecmp(text, "Plated") == 0 ? 1 : strcasecmp(text, "NonPlated") == 0 ? 2 : 0;
}

const char* NCCompSideName(int side) { return side == 1 ? "Left" : side == 2 ? "Right" : "None"; }

std::string NCCompValueText(int side, int index, int value)
{
    if (side == 0)
        return std::string();
    // An index of -1 marks a plain radius value. Any other index is put before the value, so index
    // 3 starts the text with 3 and a colon. Side 0 has given an empty text already.
    if (index == -1)
        return FormatCoord(value) + " (Radius)";
    return std::to_string(index) + ":" + FormatCoord(value);
}

std::string NCFeedText(double feed) { return FormatFeedRate(feed); }

std::string NCLengthText(double value)
{
    char buf[64];
    const double shown = DbToUserUnits(value, GetDesignEnv().ViewMetric != 0);
    // A value that isn't finite is shown as 0.0 rather than as inf or nan.
    std::snprintf(buf, sizeof buf, "%1.1f", std::isfinite(shown) ? shown : 0.0);
    return buf;
}

bool NCKindMatches(int wanted, int kind) { return wanted == 0 || wanted == kind; }

std::string TakeQuotedText(std::string& text)
{
    const size_t a = text.find('"');
    // When the first quote is missing, b takes the same npos, so the one test below covers no
    // quote as well as a single one; text is left unchanged in both cases.
    const size_t b = a == std::string::npos ? a : text.find('"', a + 1);
    if (b == std::string::npos)
        return std::string();
    std::string quoted = text.substr(a + 1, b - a - 1);
    // Both quotes go along with the words between them, but the blanks around them stay: from a "b
    // c" d the result is b c, and text keeps a and d with two blanks between them.
    text = text.substr(0, a) + text.substr(b + 1);
    return quoted;
}

// ---------------------------------------------------------------------------------------
// item ends

void NCItemEnds(const CDbItem& item, TPt<int>& start, TPt<int>& end, double& upLength)
{
    upLength = 0;
    if (item.IsNC()) {
        const auto& nc = static_cast<const CDbNC&>(item);
        start = nc.GetEndPoint(true);
        end = nc.GetEndPoint(false);
        if (item.GetType() == ITEM_DRILLED_CIRCLE || item.GetType() == ITEM_DRILLED_TEXT) {
            const std::vector<TPt<int>> hits = item.GetType() == ITEM_DRILLED_CIRCLE
                ? static_cast<const CDbDrilledCircle&>(item).GetHits()
                : static_cast<const CDbDrilledText&>(item).GetHits();
            // Drilled circles and texts begin and end at their first and last hit; with no hits
            // the end points read above remain.
            if (!hits.empty()) {
                start = hits.front();
                end = hits.back();
            }
        }
        if (item.GetType() == ITEM_MILL_PATH)
            if (const IMillRout* cut = static_cast<const CDbMillPath&>(item).GetOffsetPath()) {
                // From each retract to the next plunge.
                const std::vector<tagMILLMOVE> moves = cut->Moves();
                // Points into the local moves vector, which therefore has to outlive the loop. It
                // is cleared after each plunge, so the first plunge of a path adds nothing. A
                // retract at (0,0) followed by a plunge at (300,400) adds 500.
                const tagMILLMOVE* up = nullptr;
                for (const tagMILLMOVE& m : moves) {
                    if (m.kind == tagMILLMOVE::End)
                        up = &m;
                    else if (m.kind == tagMILLMOVE::Plunge && up) {
                        upLength += PointDistance(up->pt, m.pt);
                        up = nullptr;
                    }
                }
            }
        return;
    }
    start = end = item.GetLocation();
}

double UpPathLength(CLayer& layer)
{
    if (!layer.IsNCLayer())
        return 0;
    double total = 0;
    bool first = true;
    TPt<int> last;
    for (int64_t i = 0, c = layer.GetSlotCount(); i < c; ++i) {
        CItemSlot* s = layer.GetSlot(i);
        if (!s || !s->HasLiveItem() || !s->item->IsNC())
            continue;
        TPt<int> start, end;
        double up = 0;
        NCItemEnds(*s->item, start, end, up);
        // The way from the previous NC item's end to this one's start; the first item has no
        // predecessor. The total therefore depends on slot order, and items that aren't NC are
        // skipped without breaking the chain.
        if (!first)
            total += PointDistanceTrunc(last, start);
        total += up;
        last = end;
        first = false;
    }
    return total;
}

// ---------------------------------------------------------------------------------------
// the drilled-text dialog

bool tagDRILLEDTEXTDLG::Load(const std::string& path, std::string& error)
{
    // A folder opens as a stream on this system; it is no text file.
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (!in || !std::filesystem::is_regular_file(path, ec)) {
        error = "Can't open input file...";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        error = "Can't open input file...";
        return false;
    }
    // The largest file taken has 65535 bytes. The text member is assigned at the very end, so each
    // failure leaves the dialog's old text in place.
    if (size >= 65536) {
        error = "File too big!";
        return false;
    }
    in.seekg(0);
    std::string content(static_cast<size_t>(size), '\0');
    in.read(content.data(), size);
    if (!in) {
        error = "Can't open input file...";
        return false;
    }
    std::string joined;
    size_t start = 0;
    // Line ends become CR LF whichever form the file uses, and a final line end is dropped: a, LF,
    // b, LF gives a, CR LF, b.
    while (start < content.size()) {
        size_t nl = content.find('\n', start);
        const bool last = nl == std::string::npos;
        if (last)
            nl = content.size();
        std::string line = content.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Testing start as well as joined keeps leading blank lines. For a file that begins with
        // LF joined is still empty at the second line, yet the break has to be written.
        joined += (joined.empty() && start == 0 ? "" : "\r\n") + line;
        start = nl + 1;
    }
    text = joined;
    return true;
}

bool tagDRILLEDTEXTDLG::Save(const std::string& path, std::string& error) const
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Undoes the CR LF breaks that Load makes, so files are written with LF alone. A CR
        // without a following LF is kept as text.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    // Through a temporary file beside the target: a failed write leaves the old file whole.
    if (!WriteFileAtomically(path, out)) {
        error = "Can't open output file...";
        return false;
    }
    return true;
}

CDbDrilledText* ModifyDrilledText(const CDbDrilledText& item, const tagDRILLEDTEXTDLG& dialog)
{
    // The given item stays unchanged; the edit is on the returned clone, which the caller has to
    // put to use. Text and orientation come from the dialog, everything else from the clone.
    auto* copy = static_cast<CDbDrilledText*>(item.Clone());
    if (!copy)
        return nullptr;
    copy->SetText(dialog.text.c_str());
    copy->SetVertical(dialog.vertical);
    return copy;
}
