/*
 * Writes a design as one ODB++(X) XML document. Run first collects parts, symbols and drill tools,
 * then streams the sections in a fixed order, and the nets are collected on the way, just before
 * they are written. The collected maps supply the names and numbers by which features refer to
 * tools and pins declared earlier, so collecting has to come first and has to see the same sizes
 * as the writing does. Features share a running CAD_SET that is written again when one of its
 * values changes. Elements are opened and closed by hand, so each Begin needs its End on every
 * path that does not throw.
 */
#include "io/odbx/write/OdbxExporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_set>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "fab/PolyListItems.h"
#include "geom/Polygon.h"
#include "io/odb/write/OdbSymbolNames.h"
#include "io/odbx/write/OdbxSymbolNames.h"
#include "layers/Layer.h"
#include "libs/polygon/ZandroPoly.h"
#include "layers/LayerTable.h"
#include "layers/LayerTextSink.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "model/NcItem.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"

namespace {

// Arcs of a pad's outline become chords within 0.1 mil.
constexpr int kPadChordError = 254;

// Only the value is escaped, so callers pass raw text here and use plain literals for the name.
CAttribute A(std::string_view name, std::string_view value) { return {std::string(name), EscapeXmlText(value)}; }

bool IsGerberKind(int t) { return t == ITEM_FLASH || t == ITEM_DRAW || t == ITEM_ARC || t == ITEM_POLY || t == ITEM_TEXT; }

bool IsNcKind(int t)
{
    return t == ITEM_DRILL || t == ITEM_SLOT || t == ITEM_DRILLED_CIRCLE || t == ITEM_DRILLED_TEXT ||
           t == ITEM_MILL_PATH || t == ITEM_MILL_CIRCLE;
}

// The browse of the layer's items as the layer's reset sets its own browser: the writer walks with
// a browser of its own, so the layer's stays where it was. False for a layer without items.
bool BrowseLayer(CDbBrowse& browse, CLayer& layer)
{
    // Tested before the browse is touched; ForEachItem then makes no calls, and such a layer
    // simply looks empty.
    if (!layer.HasStorage())
        return false;
    browse.Reset();
    browse.SetLayer(&layer, false);
    // With nothing required or excluded, all D-codes and tools on and both polarities wanted, no
    // item is filtered out by these settings. Narrowing one of them would drop items from symbols,
    // nets and features alike.
    browse.required = 0;
    browse.excluded = 0;
    browse.allDCodes = 1;
    browse.allTools = 1;
    browse.darkWanted = 1;
    browse.clearWanted = 1;
    browse.selectionState = 0;
    return true;
}

// Every item of the layer's browse, the ones a browse skips by default included.
template <class F>
void ForEachItem(CLayer& layer, F&& each)
{
    // A fresh browse per walk lets walks nest, as the text case of WriteItem needs: it walks a
    // scratch layer inside the walk of the real one.
    CDbBrowse browse(&layer, false);
    if (!BrowseLayer(browse, layer))
        return;
    for (CDbItem* item = browse.GetNext(); item; item = browse.GetNext())
        each(*item);
}

// The cast is unchecked, so the item must be an NC item. A plating value of 2 means not plated;
// all others count as plated.
bool Plated(const CDbItem& item) { return static_cast<const CDbNC&>(item).GetPlating() != 2; }

// The custom shape of a drill's tool; null for a plain round tool.
const CGraphic* DrillPattern(const CDbItem& item)
{
    return item.GetType() == ITEM_DRILL ? NcItems().ToolPattern(item) : nullptr;
}

// Both plane types are reported as signal layers; the negative one is told apart by the POLARITY
// that WriteLayerList adds.
const char* LayerKind(int type)
{
    switch (type) {
    case LT_TOP: case LT_INNER: case LT_BOTTOM: case LT_PLANE_NEG: case LT_PLANE_POS: case LT_COMPOSITE:
        return "SIGNAL";
    case LT_SILK_TOP: case LT_SILK_BOT:
        return "SILK_SCREEN";
    case LT_MASK_TOP: case LT_MASK_BOT:
        return "SOLDER_MASK";
    case LT_PASTE_TOP: case LT_PASTE_BOT:
        return "SOLDER_PASTE";
    case LT_NC:
        return "ROUT";
    default:
        return "DOCUMENT";
    }
}

const char* LayerSide(int type)
{
    switch (type) {
    case LT_TOP: case LT_SILK_TOP: case LT_MASK_TOP: case LT_PASTE_TOP:
        return "TOP";
    case LT_BOTTOM: case LT_SILK_BOT: case LT_MASK_BOT: case LT_PASTE_BOT:
        return "BOTTOM";
    case LT_INNER: case LT_PLANE_NEG: case LT_PLANE_POS:
        return "INNER";
    default:
        return "NONE";
    }
}

// The package list and the components both name a footprint through this function, which keeps the
// reference between them intact. An unnamed footprint with number 7 is "FOOTPRINT7".
std::string PackageName(const CFootPrint& fp)
{
    return fp.name.empty() ? "FOOTPRINT" + std::to_string(fp.number) : fp.name;
}

// The pin index counts from zero. A null footprint, an index out of range or an empty pin name
// falls back to a number counted from one, so index 0 gives "PIN1".
std::string PinName(const CFootPrint* fp, int pin)
{
    if (fp && pin >= 0 && pin < fp->GetPinCount()) {
        std::string name = fp->pins[static_cast<std::size_t>(pin)].GetName();
        if (!name.empty())
            return name;
    }
    return "PIN" + std::to_string(pin + 1);
}

}  // namespace

// Walks the browse itself instead of through ForEachItem, which cannot stop early: the first item
// with a net settles the answer.
bool OdbxDesignHasNets(const CLayerTable& design)
{
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || layer->Type == LT_BORDER || layer->IsEmpty(true))
            continue;
        CDbBrowse browse(layer, false);
        if (!BrowseLayer(browse, *layer))
            continue;
        for (CDbItem* item = browse.GetNext(); item; item = browse.GetNext())
            if (item->GetNet() != 0)
                return true;
    }
    return false;
}

CODBXExporter::CODBXExporter(const CLayerTable& design) : m_design(design) {}

// An export that did not finish leaves its target as it was.
CODBXExporter::~CODBXExporter() { m_xml.Discard(); }

void CODBXExporter::Begin(const char* name, std::vector<CAttribute> attributes)
{
    m_xml.BeginElement(name, attributes, {});
}

void CODBXExporter::Empty(const char* name, std::vector<CAttribute> attributes)
{
    m_xml.WriteEmptyElement(name, attributes, false);
}

void CODBXExporter::End() { m_xml.EndElement(); }

// The layer list and the feature list both use this selection, so each LYR_NAME refers to a layer
// already declared, in the same order. The border is left out because it is written as the
// profile.
std::vector<CLayer*> CODBXExporter::ExportedLayers() const
{
    std::vector<CLayer*> out;
    for (int n = 0; n < m_design.GetCount(); ++n) {
        CLayer* layer = m_design.GetLayer(n);
        if (layer && !layer->IsEmpty(true) && layer->Type != LT_BORDER)
            out.push_back(layer);
    }
    return out;
}

void CODBXExporter::Run(const std::string& path, bool netsWanted, bool compact)
{
    m_netsWanted = netsWanted;
    // Collecting happens before the file is opened, so an exception thrown there has not yet
    // touched the output.
    CollectParts();
    CollectSymbolsAndTools();
    m_xml.Open(path, compact);
    try {
        WriteDocument();
    } catch (...) {
        // An abort or error part way through drops the unfinished output, then passes the
        // exception on to the caller.
        m_xml.Discard();
        throw;
    }
    // A failed write shows at the latest here, as Close returns false, and is turned into the same
    // exception type as a user's abort.
    if (!m_xml.Close()) {
        const std::string reason = "Could not write \"" + path + "\": " + m_xml.Error();
        throw CCommandAbortException(reason.c_str(), "Warning", MSGICON_EXCLAMATION, LOG_ERROR);
    }
}

void CODBXExporter::WriteDocument()
{
    // The XML declaration goes through the same call as an empty element; the final true sets it
    // apart, where Empty passes false.
    m_xml.WriteEmptyElement("xml", {A("version", "1.0"), A("encoding", "UTF-8")}, true);
    Begin("ODX");
    Begin("ODX_CAD");
    WriteHeader();
    Begin("CAD_DATA");
    Empty("CAD_DATA_HEADER", {A("UNITS", "IMPERIAL")});
    WriteLayerList();
    WriteSymbolList();
    Begin("CAD_STEP_LIST");
    Begin("CAD_STEP", {A("NAME", "PCB")});
    Begin("CAD_DATUM");
    WriteLocation({0, 0});
    End();
    WriteProfile();
    WritePackageList();
    WriteComponentList();
    // Runs even when no nets are wanted; the condition below governs just the two net sections,
    // and an export without netted items leaves them out altogether.
    CollectNets();
    if (m_netsWanted && !m_nets.empty()) {
        WriteLogicalNets();
        WritePhysicalNets();
    }
    WriteLayerFeatureList();
    End();  // CAD_STEP
    End();  // CAD_STEP_LIST
    End();  // CAD_DATA
    End();  // ODX_CAD
    End();  // ODX
}

void CODBXExporter::WriteHeader()
{
    std::string title = m_title;
    // Double quotes are replaced before A escapes the rest, so a title such as 4" board is written
    // as 4_ board.
    std::replace(title.begin(), title.end(), '"', '_');
    // A set m_clock takes the place of the current time, which makes the header repeatable from
    // one run to the next.
    const std::time_t now = m_clock ? *m_clock : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32], time[32];
    // tm_year counts from 1900 and tm_mon from zero, hence the two additions. All fields are
    // padded with zeros to a fixed width.
    std::snprintf(date, sizeof date, "%4.4d%2.2d%2.2d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    std::snprintf(time, sizeof time, "%2.2d:%2.2d:%2.2d", local.tm_hour, local.tm_min, local.tm_sec);
    Empty("ODX_HEADER", {A("TITLE", title), A("SOURCE", "Pradelix 16.9"), A("AUTHOR", "Pradelix_User"),
                         A("DATE", date), A("TIME", time), A("VERSION", "1"), A("COMMENT", "")});
}

void CODBXExporter::WriteLocation(const TPt<int>& at)
{
    Empty("LOCATION", {A("X", FormatMils(at.x)), A("Y", FormatMils(at.y))});
}

void CODBXExporter::WriteContour(const CPolygon& polygon)
{
    const auto& c = polygon.GetCrns();
    // Nothing at all is written for an empty polygon, not even the closing OE; WriteOutline adds
    // that itself.
    if (c.empty())
        return;
    const TPt<int> first = c[0].Loc();
    Empty("OB", {A("X", FormatMils(first.x)), A("Y", FormatMils(first.y))});
    TPt<int> last = first;
    for (std::size_t i = 1; i < c.size(); ++i) {
        // An arc takes two corners: the first holds the centre and the direction, the second the
        // end point. Corners A, arc C, B give OB at A and one OC to B around C, and the extra step
        // of i keeps B from being written again as a line.
        if (c[i].IsArc() && i + 1 < c.size()) {
            const TPt<int> end = c[i + 1].Loc();
            Empty("OC", {A("X", FormatMils(end.x)), A("Y", FormatMils(end.y)), A("XC", FormatMils(c[i].Loc().x)),
                         A("YC", FormatMils(c[i].Loc().y)), A("CW", c[i].IsCW() ? "YES" : "NO")});
            last = end;
            ++i;
        } else {
            Empty("OS", {A("X", FormatMils(c[i].Loc().x)), A("Y", FormatMils(c[i].Loc().y))});
            last = c[i].Loc();
        }
    }
    // A contour whose last point differs from its first is closed with a straight segment; one
    // that already returns to its start gets no segment of zero length.
    if (!(last == first))
        Empty("OS", {A("X", FormatMils(first.x)), A("Y", FormatMils(first.y))});
    m_xml.WriteEmptyElement("OE", false);
}

// --- parts

void CODBXExporter::CollectParts()
{
    m_parts.clear();
    m_packages.clear();
    m_packageSet.clear();
    m_pinOfItem.clear();
    std::unordered_set<const CPartBlock*> seen;
    for (CPartBlock* part : m_design.GetPartBlocks()) {
        if (!part)
            continue;
        const CFootPrint* fp = PartFootprint(*part);
        // A part needs a footprint and an item for its first pin. The insert stands last, so seen
        // holds accepted parts and a block listed twice is taken once.
        if (!fp || !PartPinItem(*part, 0) || !seen.insert(part).second)
            continue;
        const int index = static_cast<int>(m_parts.size());
        m_parts.push_back(part);
        // The set answers whether a footprint is known, while the vector keeps the order of first
        // use for the package list.
        if (m_packageSet.insert(fp).second)
            m_packages.push_back(fp);
        // One index for every pad: the features and nets look pins up per flash.
        const int pins = PartPinCount(*part);
        for (int p = 0; p < pins; ++p)
            if (const CDbItem* item = PartPinItem(*part, p))
                m_pinOfItem.emplace(item, std::make_pair(index, p));
    }
}

bool CODBXExporter::FindPartPin(const CDbItem* item, int& part, int& pin) const
{
    // The type test guards the cast to CDbFlash. On false, part and pin are left as the caller set
    // them.
    if (!item || item->GetType() != ITEM_FLASH || static_cast<const CDbFlash*>(item)->GetPartId() == -1)
        return false;
    auto it = m_pinOfItem.find(item);
    if (it == m_pinOfItem.end())
        return false;
    part = it->second.first;
    pin = it->second.second;
    return true;
}

// --- layers and tools

void CODBXExporter::AddLayerTool(int layerNumber, int size, bool plated)
{
    auto& tools = m_layerTools[layerNumber];
    // The tool number is its position in the layer's list, counted from one. Size 1000 plated,
    // 1000 unplated and 1000 plated again give tools 1 and 2, and the third call adds nothing.
    // WriteLayerList counts the same list for NUM, so entries must not be sorted or removed
    // afterwards.
    if (m_toolIndex.emplace(ToolKey(layerNumber, size, plated), static_cast<int>(tools.size()) + 1).second)
        tools.push_back({size, plated});
}

// An unknown tool gives -1, which WriteFeatureSet takes as no tool, leaving out PLT and TOOL_NUM.
int CODBXExporter::GetToolNumber(int layerNumber, int size, bool plated) const
{
    auto it = m_toolIndex.find(ToolKey(layerNumber, size, plated));
    return it == m_toolIndex.end() ? -1 : it->second;
}

std::string CODBXExporter::GetToolName(int layerNumber, int size, bool plated) const
{
    const int n = GetToolNumber(layerNumber, size, plated);
    // Layer numbers count from zero and are written from one: the second tool of layer 0 is
    // "Layer1Tool2".
    return n < 0 ? std::string() : "Layer" + std::to_string(layerNumber + 1) + "Tool" + std::to_string(n);
}

void CODBXExporter::CollectSymbolsAndTools()
{
    m_symbolDCodes.clear();
    m_layerTools.clear();
    m_toolIndex.clear();
    std::unordered_set<int> symbolSet;
    for (int n = 0; n < m_design.GetCount(); ++n) {
        CLayer* layer = m_design.GetLayer(n);
        if (!layer || layer->IsEmpty(true))
            continue;
        ForEachItem(*layer, [&](CDbItem& item) {
            const int t = item.GetType();
            if (IsGerberKind(t)) {
                const int d = item.GetDCodeValue();
                // D-codes are kept once each, in the order of first use, which becomes the order
                // of the symbol list.
                if (symbolSet.insert(d).second)
                    m_symbolDCodes.push_back(d);
            } else if (const CGraphic* pattern = DrillPattern(item)) {
                // A pattern tool drills its primitives: their sizes are the layer's tools.
                for (const tagADPRIM* p = pattern->Head(); p; p = p->next) {
                    // These three kinds and their sizes mirror the pattern branch of WriteItem. A
                    // size used there but not added here would have no tool number. Polygons in a
                    // pattern are passed over in both places.
                    if (p->type == ADP_CIRCLE)
                        AddLayerTool(layer->GetNumber(), static_cast<const tagADCIRCLE*>(p)->diameter, Plated(item));
                    else if (p->type == ADP_LINE)
                        AddLayerTool(layer->GetNumber(), static_cast<const tagADLINE*>(p)->width, Plated(item));
                    else if (p->type == ADP_ARC)
                        AddLayerTool(layer->GetNumber(), static_cast<const tagADARC*>(p)->width, Plated(item));
                }
            } else if (IsNcKind(t)) {
                AddLayerTool(layer->GetNumber(), static_cast<CDbNC&>(item).GetToolSize(), Plated(item));
            }
        });
    }
}

void CODBXExporter::WriteLayerList()
{
    Begin("CAD_LAYER_LIST");
    for (CLayer* layer : ExportedLayers()) {
        const int type = layer->Type;
        Begin("CAD_LAYER", {A("NAME", LayerODBXName(*layer)), A("CONTEXT", type == LT_DRAWING ? "MISC" : "BOARD"),
                            A("TYPE", LayerKind(type)), A("SIDE", LayerSide(type)),
                            A("POLARITY", type == LT_PLANE_NEG ? "N" : "P")});
        // The lookup does not insert, and a layer without tools gets no tool list element.
        auto it = m_layerTools.find(layer->GetNumber());
        if (it != m_layerTools.end() && !it->second.empty()) {
            Begin("CAD_DRILL_TOOL_LIST");
            // j + 1 is the number AddLayerTool gave the same entry, so NUM, the tool's name and
            // the TOOL_NUM of the features agree.
            for (std::size_t j = 0; j < it->second.size(); ++j) {
                const COdbxTool& t = it->second[j];
                Empty("CAD_DRILL_TOOL", {A("NUM", std::to_string(j + 1)),
                                         A("NAME", GetToolName(layer->GetNumber(), t.size, t.plated)),
                                         A("TYPE", "ROUTER"), A("TOL_PLUS", "0.0"), A("TOL_MINUS", "0.0"),
                                         A("BIT", "INCHFRACTION"), A("FINISH_SIZE", FormatMils(t.size)),
                                         A("DRILL_SIZE", FormatMils(t.size))});
            }
            End();
        }
        End();
    }
    End();
}

// --- symbols

void CODBXExporter::WriteSymbolSet(bool positive) { Empty("CAD_SET", {A("POL", positive ? "P" : "N")}); }

// Opens three elements that WriteShapeEnd closes after the OE; between the two calls belongs
// exactly one contour, from its OB on.
void CODBXExporter::WriteShapeBegin()
{
    Begin("CAD_S");
    Begin("ISLAND");
    Begin("POLYGON");
}

void CODBXExporter::WriteShapeEnd()
{
    m_xml.WriteEmptyElement("OE", false);
    End();
    End();
    End();
}

namespace {

struct CircleWriter {
    // OB at the left point, two clockwise halves back to it.
    template <class EmptyFn>
    static void Write(EmptyFn&& empty, int r, const TPt<int>& c)
    {
        // The coordinate is widened to 64 bits before the radius is taken off or added, so a
        // circle near the edge of the int range does not overflow. For centre (0, 0) and r 500 the
        // path runs from -500 to +500 and back to -500.
        empty("OB", std::vector<CAttribute>{A("X", FormatMils(int64_t(c.x) - r)), A("Y", FormatMils(c.y))});
        empty("OC", std::vector<CAttribute>{A("X", FormatMils(int64_t(c.x) + r)), A("Y", FormatMils(c.y)),
                                            A("XC", FormatMils(c.x)), A("YC", FormatMils(c.y)), A("CW", "YES")});
        empty("OC", std::vector<CAttribute>{A("X", FormatMils(int64_t(c.x) - r)), A("Y", FormatMils(c.y)),
                                            A("XC", FormatMils(c.x)), A("YC", FormatMils(c.y)), A("CW", "YES")});
    }
};

}  // namespace

void CODBXExporter::WriteCircleShape(int diameter, const TPt<int>& centre)
{
    WriteShapeBegin();
    // The halving is an integer division: a diameter of 1001 gives a radius of 500.
    CircleWriter::Write([this](const char* n, std::vector<CAttribute> a) { Empty(n, std::move(a)); }, diameter / 2,
                        centre);
    WriteShapeEnd();
}

// A full-circle stroke is a ring: the outer disc with the inner one as its hole.
void CODBXExporter::WriteRingShape(int outer, int inner, const TPt<int>& centre)
{
    auto empty = [this](const char* n, std::vector<CAttribute> a) { Empty(n, std::move(a)); };
    Begin("CAD_S");
    Begin("ISLAND");
    Begin("POLYGON");
    CircleWriter::Write(empty, outer, centre);
    m_xml.WriteEmptyElement("OE", false);
    End();
    End();
    // When the stroke is wide enough to cover the centre there is no hole. Radius 100 with width
    // 300 gives outer 250 and inner -50, so the disc stays solid.
    if (inner > 0) {
        Begin("HOLE");
        Begin("POLYGON");
        CircleWriter::Write(empty, inner, centre);
        m_xml.WriteEmptyElement("OE", false);
        End();
        End();
    }
    End();
}

void CODBXExporter::WritePrimitive(const tagADPRIM& prim)
{
    // Computed corners are rounded to the nearest database unit before they are formatted.
    auto pt = [this](const char* name, double x, double y) {
        Empty(name, {A("X", FormatMils(std::llround(x))), A("Y", FormatMils(std::llround(y)))});
    };
    switch (prim.type) {
    case ADP_CIRCLE: {
        const auto& c = static_cast<const tagADCIRCLE&>(prim);
        WriteCircleShape(c.diameter, {c.x, c.y});
        break;
    }
    case ADP_LINE: {
        const auto& l = static_cast<const tagADLINE&>(prim);
        const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
        const double len = std::hypot(dx, dy);
        // Strokes narrower than 10 units or shorter than 11 are dropped. The length test also
        // keeps the division by len below from dividing by zero.
        if (l.width >= 10 && len >= 11) {
            // n is half the width, square to the line. For a line from (0, 0) to (1000, 0) with
            // width 200 it is (0, 100), and the corners are (0, 100), (0, -100), (1000, -100) and
            // (1000, 100). The ends are cut square at the end points.
            const double nx = -dy / len * l.width / 2.0, ny = dx / len * l.width / 2.0;
            WriteShapeBegin();
            pt("OB", l.x1 + nx, l.y1 + ny);
            pt("OS", l.x1 - nx, l.y1 - ny);
            pt("OS", l.x2 - nx, l.y2 - ny);
            pt("OS", l.x2 + nx, l.y2 + ny);
            pt("OS", l.x1 + nx, l.y1 + ny);
            WriteShapeEnd();
        }
        break;
    }
    case ADP_POLYGON: {
        const auto& p = static_cast<const tagADPOLYGON&>(prim);
        if (p.pts.empty())
            break;
        WriteShapeBegin();
        pt("OB", p.pts[0].x, p.pts[0].y);
        // A last point equal to the first is left out because the closing segment follows anyway:
        // A B C and A B C A give the same contour. Repeats of the first point further inside are
        // kept.
        for (std::size_t i = 1; i < p.pts.size(); ++i)
            if (!(p.pts[i] == p.pts[0]) || i + 1 < p.pts.size())
                pt("OS", p.pts[i].x, p.pts[i].y);
        pt("OS", p.pts[0].x, p.pts[0].y);
        WriteShapeEnd();
        break;
    }
    case ADP_ARC: {
        const auto& a = static_cast<const tagADARC&>(prim);
        const TPt<int> c(a.cx, a.cy);
        const int outer = a.radius + a.width / 2, inner = a.radius - a.width / 2;
        // Equal ends with a sweep stand for a full circle. A band between them would have both
        // ends in one place, so it is written as a ring.
        if (a.sx == a.ex && a.sy == a.ey && a.sweep != 0) {
            WriteRingShape(outer, inner, c);
            break;
        }
        TPt<int> s(a.sx, a.sy), e(a.ex, a.ey);
        // A clockwise arc is turned round by swapping its ends, so the outer edge below can be
        // written counterclockwise in both cases.
        if (a.sweep < 0)
            std::swap(s, e);
        auto along = [&](const TPt<int>& p, int r) {
            // Only the direction from the centre is taken from the point; the distance comes from
            // r. An end point slightly off the radius therefore still lands on both edges of the
            // band.
            const double ang = std::atan2(double(p.y - c.y), double(p.x - c.x));
            return std::pair<double, double>(c.x + r * std::cos(ang), c.y + r * std::sin(ang));
        };
        const auto os = along(s, outer), oe = along(e, outer), is = along(s, inner), ie = along(e, inner);
        // The band is traced along the outer edge from start to end, across to the inner edge,
        // back along it in the opposite direction, and across to the start. Both OC directions
        // depend on this order.
        WriteShapeBegin();
        pt("OB", os.first, os.second);
        Empty("OC", {A("X", FormatMils(std::llround(oe.first))), A("Y", FormatMils(std::llround(oe.second))),
                     A("XC", FormatMils(c.x)), A("YC", FormatMils(c.y)), A("CW", "NO")});
        pt("OS", ie.first, ie.second);
        Empty("OC", {A("X", FormatMils(std::llround(is.first))), A("Y", FormatMils(std::llround(is.second))),
                     A("XC", FormatMils(c.x)), A("YC", FormatMils(c.y)), A("CW", "YES")});
        pt("OS", os.first, os.second);
        WriteShapeEnd();
        break;
    }
    default:
        break;
    }
}

void CODBXExporter::WriteSymbolList()
{
    Begin("CAD_SYMBOL_LIST");
    CApertureList* list = m_design.GetApertureList();
    for (int d : m_symbolDCodes) {
        // A D-code without an aperture is not skipped: features still name its symbol, so it is
        // defined with no drawing in it.
        CAperture* ap = list ? list->GetAperture(d) : nullptr;
        // Standard symbols are known by name alone. This is the same test that OdbSymbolName uses
        // to choose between the two kinds of name.
        if (ap && !NeedsOdbUserSymbol(ap))
            continue;

        Begin("CAD_SYMBOL", {A("NAME", OdbxSymbolName(d, list))});
        Begin("CAD_SYM_F");
        WriteSymbolSet(true);
        bool positive = true;
        bool drawn = false;
        if (CGraphic* g = ap ? ap->GetGraphic(true, false) : nullptr) {
            for (const tagADPRIM* p = g->Head(); p; p = p->next) {
                // These kinds have to match the cases of WritePrimitive, or a symbol would be
                // logged as empty although it draws something, or the reverse.
                drawn = drawn || p->type == ADP_CIRCLE || p->type == ADP_LINE || p->type == ADP_POLYGON ||
                        p->type == ADP_ARC;
                // HasExposure guards the cast. A primitive without exposure is dark, and a new set
                // is written just where the polarity turns: dark, dark, clear, dark gives P, N, P,
                // the first P being the one written before the loop.
                const bool dark = !p->HasExposure() || static_cast<const tagADPOLARITY*>(p)->exposure == 1;
                if (dark != positive) {
                    positive = dark;
                    WriteSymbolSet(positive);
                }
                WritePrimitive(*p);
            }
        }
        // The features name it: defined, but with nothing to draw.
        if (!drawn)
            AddLogLine("ODB++(X) Export: D" + std::to_string(d) + " draws nothing; written as an empty symbol.",
                       LOG_WARNING);
        End();
        End();
    }
    End();
}

// --- profile, packages, components

void CODBXExporter::WriteProfile()
{
    CLayer* border = m_design.FindLayerByType(LT_BORDER);
    CDbItem* only = nullptr;
    int count = 0;
    if (border)
        ForEachItem(*border, [&](CDbItem& item) {
            // Keeps the first item and counts them all, so only may be used as the single item
            // when the count is 1.
            if (count++ == 0)
                only = &item;
        });
    // The count is tested first because only is null for a border without items. Anything but one
    // closed polygon without voids leads to the warning, and the export goes on without a profile.
    const CDbPoly* poly = count == 1 && only->GetType() == ITEM_POLY ? static_cast<const CDbPoly*>(only) : nullptr;
    if (!poly || !poly->GetOutline() || !poly->GetOutline()->IsClosed() || poly->GetVoidCount() != 0) {
        AddLogLine("Border does not contain a single closed polygon.  Profile not output.", LOG_WARNING);
        return;
    }
    Begin("CAD_PROFILE");
    Begin("POLYGON");
    WriteContour(*poly->GetOutline());
    End();
    End();
}

void CODBXExporter::WritePackagePad(const CFootPrint& fp, int pin)
{
    const CPin& p = fp.pins[static_cast<std::size_t>(pin)];
    const CApertureList* list = m_design.GetApertureList();
    const CAperture* ap = list && p.aperture >= 0 ? list->GetAperture(p.aperture) : nullptr;
    // Returns before any element is opened, so a pin without an aperture has a location and no
    // outline.
    if (!ap)
        return;
    const TPt<int> at = p.GetLocation(true);
    // An aperture with no height is treated as being as high as it is wide.
    const int w = ap->GetWidth(), h = ap->GetHeight() > 0 ? ap->GetHeight() : ap->GetWidth();
    Begin("CAD_OUTLINE");
    Begin("POLYGON");
    CPolygon outline;
    // The outline of the pad shape's first polygon (its holes and further polygons are not part
    // of a pin's outline); the aperture's box when the shape gives none.
    if (CGraphic* g = const_cast<CAperture*>(ap)->GetGraphic(true, false)) {
        // The name list hides the aperture list above inside this block. The polygon list is owned
        // here and is freed at the end of the block, after its points have been copied into
        // outline.
        std::unique_ptr<CZandroPolyList> list(g->MakePolyList(nullptr, true));
        const CZandroPoly* first = list ? list->GetFirstPoly() : nullptr;
        if (first && first->GetOutline() && !first->GetOutline()->IsEmpty())
            for (const TPt<int>& q : ContourToChordPoints(*first->GetOutline(), at, kPadChordError))
                outline.AddCrn(q);
    }
    // Covers a shape without polygons as well as one with too few points to enclose an area.
    if (outline.GetCount() < 3) {
        CPolygon box;
        if (ap->GetShapeType() == ApShapeRound) {
            // Left point, centre, right point, centre, left point: two half circles in the corner
            // form that WriteContour reads, where the centre comes before the end of its arc.
            box.AddCrn({at.x - w / 2, at.y});
            box.AddCrn(at, true, true);
            box.AddCrn({at.x + w / 2, at.y});
            box.AddCrn(at, true, true);
            box.AddCrn({at.x - w / 2, at.y});
        } else {
            box.AddCrn({at.x - w / 2, at.y - h / 2});
            box.AddCrn({at.x - w / 2, at.y + h / 2});
            box.AddCrn({at.x + w / 2, at.y + h / 2});
            box.AddCrn({at.x + w / 2, at.y - h / 2});
        }
        outline = box;
    }
    WriteContour(outline);
    End();
    End();
}

void CODBXExporter::WritePackageList()
{
    if (m_packages.empty())
        return;
    Begin("CAD_PACKAGE_LIST");
    for (const CFootPrint* fp : m_packages) {
        Begin("CAD_PACKAGE", {A("NAME", PackageName(*fp))});
        if (fp->outline.GetCount() > 0) {
            Begin("CAD_OUTLINE");
            Begin("POLYGON");
            WriteContour(fp->outline);
            End();
            End();
        }
        Begin("CAD_PIN_LIST");
        const int mountClass = FootprintMountClass(*fp);
        for (int i = 0; i < fp->GetPinCount(); ++i) {
            const CPin& pin = fp->pins[static_cast<std::size_t>(i)];
            // The pin's own mount type decides first: 1 and 2 are through, 3 is surface. For other
            // values the footprint's class decides, where 0 means surface. TYPE and MTYPE both
            // follow from this letter, so they cannot disagree.
            const char* mount = pin.mountType == 1 || pin.mountType == 2 ? "T"
                                : pin.mountType == 3                     ? "S"
                                : mountClass != 0                        ? "T"
                                                                         : "S";
            Begin("CAD_PIN", {A("NUMBER", std::to_string(i + 1)), A("NAME", PinName(fp, i)),
                              A("TYPE", mount[0] == 'S' ? "SURFACE" : "THRU"), A("ETYPE", "U"), A("MTYPE", mount)});
            WriteLocation(pin.GetLocation(true));
            WritePackagePad(*fp, i);
            End();
        }
        End();
        End();
    }
    End();
}

void CODBXExporter::WriteComponent(const CPartBlock& part)
{
    const CFootPrint* fp = PartFootprint(part);
    const CDbItem* pad = PartPinItem(part, 0);
    if (!fp || !pad || !m_packageSet.count(fp))
        return;
    double a = part.GetAngle() / 1000.0;
    // The angle is kept in thousandths of a degree, and the turn is reversed for the top side:
    // 90000 becomes 270 on top and stays 90 on the bottom.
    if (part.Top)
        a = 360.0 - a;
    Begin("CAD_COMPONENT", {A("NAME", part.GetRefDes()), A("PACKAGE", PackageName(*fp)), A("PART", part.GetRefDes()),
                            A("SIDE", part.Top ? "TOP" : "BOTTOM"), A("ANGLE", FormatOdbxAngle(a)),
                            A("MIRROR", "NO"), A("MOUNT_TYPE", PartIsNotThruHole(part) ? "SMT" : "THMT")});
    // The component is placed at the pad of its first pin, which is why CollectParts refuses parts
    // without one.
    WriteLocation(pad->GetLocation());
    End();
}

void CODBXExporter::WriteComponentList()
{
    if (m_parts.empty())
        return;
    Begin("CAD_COMPONENT_LIST");
    for (const CPartBlock* part : m_parts)
        WriteComponent(*part);
    End();
}

// --- nets

std::string CODBXExporter::NetNameOf(const CDbItem& item)
{
    // An item without a net gets an empty name, for which WriteFeatureSet writes no NET attribute.
    if (!item.GetNet())
        return {};
    const char* text = StringPtr(static_cast<STRID>(item.GetNet()));
    return m_netNames.NameOf(text ? text : "");
}

void CODBXExporter::CollectNets()
{
    m_nets.clear();
    // Holds positions in m_nets and not pointers, since the vector may move its entries as it
    // grows.
    std::unordered_map<std::string, std::size_t> index;
    for (int n = 0; n < m_design.GetCount(); ++n) {
        CLayer* layer = m_design.GetLayer(n);
        if (!layer || layer->IsEmpty(true) || layer->Type == LT_BORDER)
            continue;
        ForEachItem(*layer, [&](CDbItem& item) {
            const int t = item.GetType();
            // Drills, slots and mill items are left out, so they appear in neither net section.
            if (t != ITEM_FLASH && t != ITEM_DRAW && t != ITEM_ARC && t != ITEM_POLY && t != ITEM_TEXT)
                return;
            if (!item.GetNet())
                return;
            const std::string name = NetNameOf(item);
            // Items are grouped by the written name, not by the net's number, so nets whose names
            // come out the same become one entry with all their items.
            auto [it, added] = index.emplace(name, m_nets.size());
            if (added)
                m_nets.push_back({name, {}});
            m_nets[it->second].items.push_back(&item);
        });
    }
}

void CODBXExporter::WriteLogicalNets()
{
    Begin("CAD_LNET_LIST");
    for (const COdbxNet& net : m_nets) {
        Begin("CAD_LNET", {A("NAME", net.name)});
        Begin("CAD_LNP_LIST");
        for (const CDbItem* item : net.items) {
            int part = -1, pin = -1;
            // Items that are not pads of a collected part are passed over here; a net made of such
            // items alone keeps an empty CAD_LNP_LIST.
            if (!FindPartPin(item, part, pin))
                continue;
            const CPartBlock& p = *m_parts[static_cast<std::size_t>(part)];
            Empty("CAD_LNP", {A("C", p.GetRefDes()), A("P", std::to_string(pin + 1)),
                              A("T", PinName(PartFootprint(p), pin))});
        }
        End();
        End();
    }
    End();
}

void CODBXExporter::WritePhysicalNets()
{
    Begin("CAD_PNET_GROUP_LIST");
    Begin("CAD_PNET_GROUP", {A("NAME", "PNET_GROUP"), A("OPTIMIZED", "NO")});
    Begin("CAD_PNET_LIST");
    for (const COdbxNet& net : m_nets) {
        Begin("CAD_PNET", {A("NAME", net.name)});
        for (const CDbItem* item : net.items) {
            const CLayer* layer = item->GetLayer();
            const int type = layer ? layer->Type : static_cast<int>(LT_UNDEFINED);
            // Anything that is neither the top nor the bottom layer counts as INNER, including an
            // item without a layer.
            const char* side = type == LT_TOP ? "TOP" : type == LT_BOTTOM ? "BOTTOM" : "INNER";
            auto point = [&](const TPt<int>& p) {
                Empty("CAD_PNP", {A("X", FormatMils(p.x)), A("Y", FormatMils(p.y)), A("SIDE", side), A("EP", "E"),
                                  A("EXP", "E")});
            };
            switch (item->GetType()) {
            case ITEM_POLY: {
                const CPolygon* o = static_cast<const CDbPoly*>(item)->GetOutline();
                // A polygon is represented by a single point, its first corner.
                point(o && o->GetCount() > 0 ? o->GetCrns()[0].Loc() : TPt<int>(0, 0));
                break;
            }
            case ITEM_FLASH:
                point(item->GetLocation());
                break;
            case ITEM_DRAW: {
                const auto* d = static_cast<const CDbDraw*>(item);
                point(d->GetStart());
                point(d->GetEnd());
                break;
            }
            case ITEM_ARC: {
                const auto* a = static_cast<const CDbArc*>(item);
                point(a->GetStart());
                point(a->GetEnd());
                break;
            }
            // Texts are collected with their net but add no point here.
            default:
                break;
            }
        }
        End();
    }
    End();
    End();
    End();
}

// --- features

void CODBXExporter::WriteFeatureSet(const std::string& net, const char* usage, const std::string& symbol,
                                    bool positive, bool plated, int tool)
{
    // A set stays in force until the next one, so it is repeated only on a change. Differing nets
    // count just when nets are wanted; otherwise sets with the same attributes would follow one
    // another.
    const bool needed = !m_set.written || (m_netsWanted && net != m_set.net) || usage != m_set.usage ||
                        symbol != m_set.symbol ||
                        positive != m_set.positive || plated != m_set.plated || tool != m_set.tool;
    if (!needed)
        return;
    // The closing true marks a set as written. WriteLayerFeatures resets it, which forces a set
    // for the first feature of each layer.
    m_set = {net, usage, symbol, positive, plated, tool, true};
    std::vector<CAttribute> a;
    if (m_netsWanted && !net.empty())
        a.push_back(A("NET", net));
    a.push_back(A("SYM", symbol));
    a.push_back(A("POL", positive ? "P" : "N"));
    a.push_back(A("USAGE", usage));
    if (tool != -1) {
        a.push_back(A("PLT", plated ? "YES" : "NO"));
        a.push_back(A("TOOL_NUM", std::to_string(tool)));
    }
    Empty("CAD_SET", std::move(a));
}

void CODBXExporter::GerberSet(const CDbItem& item, const std::string& symbol, const char* usage)
{
    // Plating and tool are constant here, so between Gerber items a new set comes from net, usage,
    // symbol or polarity alone.
    WriteFeatureSet(NetNameOf(item), usage, symbol, !item.IsClear(), false, -1);
}

void CODBXExporter::NcSet(int layerNumber, int size, bool plated)
{
    // The layer number, size and plating have to be those passed to AddLayerTool, since the tool
    // is found by all three. NC features carry no net and are positive.
    WriteFeatureSet({}, "NONE", FormatRoundSymbol(size), true, plated, GetToolNumber(layerNumber, size, plated));
}

void CODBXExporter::WritePad(const TPt<int>& at, const std::string& symbol, int rotation, const std::string& pin)
{
    std::vector<CAttribute> a{A("X", FormatMils(at.x)), A("Y", FormatMils(at.y)), A("SYM", symbol)};
    // The turn is reversed: a rotation of 90000 is written as 270. An unrotated pad has no ANGLE
    // at all instead of 360.
    if (rotation != 0)
        a.push_back(A("ANGLE", FormatOdbxAngle(360.0 - rotation / 1000.0)));
    if (!pin.empty())
        a.push_back(A("PIN", pin));
    Empty("CAD_P", std::move(a));
}

void CODBXExporter::WriteLine(const TPt<int>& s, const TPt<int>& e)
{
    Empty("CAD_L", {A("XS", FormatMils(s.x)), A("YS", FormatMils(s.y)), A("XE", FormatMils(e.x)), A("YE", FormatMils(e.y))});
}

void CODBXExporter::WriteArc(const TPt<int>& s, const TPt<int>& e, const TPt<int>& c, bool cw)
{
    // An arc is a CAD_L like a line; the centre and the direction are what make it one.
    Empty("CAD_L", {A("XS", FormatMils(s.x)), A("YS", FormatMils(s.y)), A("XE", FormatMils(e.x)), A("YE", FormatMils(e.y)),
                    A("XC", FormatMils(c.x)), A("YC", FormatMils(c.y)), A("CW", cw ? "YES" : "NO")});
}

void CODBXExporter::WriteOutline(const CPolygon& polygon, bool asLines, bool hole)
{
    if (!asLines) {
        Begin(hole ? "HOLE" : "ISLAND");
        Begin("POLYGON");
        WriteContour(polygon);
        // WriteContour has returned without a word for an empty polygon, so the OE is supplied
        // here and the POLYGON is still terminated.
        if (polygon.GetCount() == 0)
            m_xml.WriteEmptyElement("OE", false);
        End();
        End();
        return;
    }
    const auto& c = polygon.GetCrns();
    if (c.empty())
        return;
    // Reads arcs in the same two-corner form as WriteContour but adds no closing segment, because
    // a stroked path may be open.
    TPt<int> prev = c[0].Loc();
    for (std::size_t i = 1; i < c.size(); ++i) {
        if (c[i].IsArc() && i + 1 < c.size()) {
            WriteArc(prev, c[i + 1].Loc(), c[i].Loc(), c[i].IsCW());
            prev = c[i + 1].Loc();
            ++i;
        } else {
            WriteLine(prev, c[i].Loc());
            prev = c[i].Loc();
        }
    }
}

void CODBXExporter::WriteLayerFeatureList()
{
    Begin("CAD_LYR_F_LIST");
    for (CLayer* layer : ExportedLayers()) {
        Begin("CAD_LYR_F", {A("LYR_NAME", LayerODBXName(*layer))});
        WriteLayerFeatures(*layer);
        End();
    }
    End();
}

void CODBXExporter::WriteLayerFeatures(CLayer& layer)
{
    // Every layer's features open with a set of their own: a reader takes nothing from the layer
    // before (carrying the usage over would leave a leading surface without its polarity).
    m_set = FeatureSet{};
    // The abort is polled per item, except while a macro runs. The exception leaves through
    // ForEachItem and the open elements up to Run, which discards the output.
    const bool poll = GetDesignEnv().MacroRunning == 0;
    ForEachItem(layer, [&](CDbItem& item) {
        if (poll && CheckAbort(false))
            throw CCommandAbortException("User Abort.", "Warning", MSGICON_EXCLAMATION, LOG_WARNING);
        WriteItem(layer, item);
    });
}

void CODBXExporter::WriteItem(CLayer& layer, CDbItem& item)
{
    const CApertureList* list = m_design.GetApertureList();
    const int ln = layer.GetNumber();
    switch (item.GetType()) {
    case ITEM_POLY: {
        const auto& poly = static_cast<const CDbPoly&>(item);
        if (!poly.GetOutline())
            return;
        if (!poly.IsStroked()) {
            // A filled area has no symbol, so SYM is empty; the set is still needed for net and
            // polarity.
            GerberSet(item, {});
            Begin("CAD_S");
            WriteOutline(*poly.GetOutline(), false, false);
            // Voids follow as holes inside the same CAD_S as their island, with null entries
            // passed over.
            if (auto* voids = poly.GetVoids())
                for (const auto& v : *voids)
                    if (v)
                        WriteOutline(*v, false, true);
            End();
        } else {
            // A square or rectangular pen keeps its shape, as the draws of that D-code do; a round
            // of the line width would cut its corners.
            const CAperture* ap = list ? list->GetAperture(item.GetDCodeValue()) : nullptr;
            const bool squarePen = ap && (ap->GetShapeType() == ApShapeSquare || ap->GetShapeType() == ApShapeRectangle);
            GerberSet(item, squarePen ? OdbxSymbolName(item.GetDCodeValue(), list) : FormatRoundSymbol(item.GetWidth()));
            WriteOutline(*poly.GetOutline(), true, false);
        }
        return;
    }
    case ITEM_FLASH: {
        int part = -1, pin = -1;
        std::string pinText;
        const char* usage = "NONE";
        // A pad of a collected part is marked as a toeprint and refers to its pin by designator
        // and number: the third pin of U1 is "U1:3". Other flashes keep the usage NONE and have no
        // PIN.
        if (FindPartPin(&item, part, pin)) {
            pinText = m_parts[static_cast<std::size_t>(part)]->GetRefDes() + ":" + std::to_string(pin + 1);
            usage = "TOEPRINT";
        }
        const std::string symbol = OdbxSymbolName(item.GetDCodeValue(), list);
        GerberSet(item, symbol, usage);
        const CAperture* ap = item.GetAperture(item.GetDCodeValue());
        const int rotation = ap ? ap->GetRotation() : 0;
        WritePad(item.GetLocation(), symbol, rotation, pinText);
        return;
    }
    case ITEM_DRAW: {
        const auto& d = static_cast<const CDbDraw&>(item);
        GerberSet(item, OdbxSymbolName(item.GetDCodeValue(), list));
        WriteLine(d.GetStart(), d.GetEnd());
        return;
    }
    case ITEM_ARC: {
        const auto& a = static_cast<const CDbArc&>(item);
        GerberSet(item, OdbxSymbolName(item.GetDCodeValue(), list));
        WriteArc(a.GetStart(), a.GetEnd(), a.GetCentre(), a.IsClockwise());
        return;
    }
    case ITEM_TEXT: {
        const auto& t = static_cast<const CDbText&>(item);
        // Text has no feature of its own. It is broken into strokes on a scratch layer, which has
        // to live until the walk below has written them.
        CScratchLayer strokes = StrokeTextToLayer(t, t.GetLocation(), item.GetDCodeValue(), &m_design);
        if (!strokes)
            return;
        ForEachItem(*strokes, [&](CDbItem& stroke) {
            if (stroke.GetType() == ITEM_DRAW || stroke.GetType() == ITEM_ARC) {
                // The strokes take net and polarity from the text before they are written, because
                // GerberSet reads both from the item it is given. Only draws and arcs are passed
                // on, so the recursion goes one level deep.
                stroke.SetNet(item.GetNet());
                stroke.SetPolarityFrom(item.IsClear() ? static_cast<uint32_t>(IF_CLEAR) : 0u);
                WriteItem(layer, stroke);
            }
        });
        return;
    }
    default:
        break;
    }
    // Protects the cast below, which assumes an NC item.
    if (!item.IsNC())
        return;
    const auto& nc = static_cast<const CDbNC&>(item);
    const int size = nc.GetToolSize();
    const bool plated = Plated(item);
    switch (item.GetType()) {
    case ITEM_DRILL:
        if (const CGraphic* pattern = DrillPattern(item)) {
            const TPt<int> at = item.GetLocation();
            // Pattern coordinates are relative to the hole: a circle at (50, 0) in a hole at
            // (1000, 2000) is drilled at (1050, 2000).
            auto moved = [&](int x, int y) { return TPt<int>(at.x + x, at.y + y); };
            for (const tagADPRIM* p = pattern->Head(); p; p = p->next) {
                if (p->type == ADP_CIRCLE) {
                    const auto& c = *static_cast<const tagADCIRCLE*>(p);
                    // Each primitive asks for its own size as a tool, so a pattern of mixed sizes
                    // switches sets within one hole, while equal neighbours share one.
                    NcSet(ln, c.diameter, plated);
                    WritePad(moved(c.x, c.y), FormatRoundSymbol(c.diameter), 0, {});
                } else if (p->type == ADP_LINE) {
                    const auto& l = *static_cast<const tagADLINE*>(p);
                    NcSet(ln, l.width, plated);
                    WriteLine(moved(l.x1, l.y1), moved(l.x2, l.y2));
                } else if (p->type == ADP_ARC) {
                    const auto& a = *static_cast<const tagADARC*>(p);
                    NcSet(ln, a.width, plated);
                    // The sign of the sweep gives the direction directly; the ends are not swapped
                    // here as they are in WritePrimitive, since the stroke itself is written and
                    // not its outline.
                    WriteArc(moved(a.sx, a.sy), moved(a.ex, a.ey), moved(a.cx, a.cy), a.sweep < 0);
                }
            }
            return;
        }
        NcSet(ln, size, plated);
        WritePad(item.GetLocation(), FormatRoundSymbol(size), 0, {});
        return;
    case ITEM_SLOT: {
        const auto& s = static_cast<const CDbSlot&>(item);
        NcSet(ln, size, plated);
        WriteLine(s.GetStart(), s.GetEnd());
        return;
    }
    case ITEM_DRILLED_CIRCLE:
    case ITEM_DRILLED_TEXT: {
        std::vector<TPt<int>> hits;
        if (item.GetType() == ITEM_DRILLED_CIRCLE)
            hits = static_cast<const CDbDrilledCircle&>(item).GetHits();
        else
            static_cast<const CDbDrilledText&>(item).GetDrillHits(true, hits);
        // One set serves all hits, as they share size and plating.
        NcSet(ln, size, plated);
        for (const TPt<int>& h : hits)
            WritePad(h, FormatRoundSymbol(size), 0, {});
        return;
    }
    case ITEM_MILL_PATH: {
        const IMillRout* rout = static_cast<const CDbMillPath&>(item).GetOffsetPath();
        if (!rout)
            return;
        const std::vector<tagMILLMOVE> moves = rout->Moves();
        bool setWritten = false;
        // Each pair of neighbouring moves is a possible segment, so the loop starts at 1 and a
        // list with fewer than two moves writes nothing.
        for (std::size_t i = 1; i < moves.size(); ++i) {
            // Travel without cutting is left out. Plunge at A, a cut to B, End at C and Plunge at
            // D give the segments A-B and B-C, while C-D is skipped.
            if (moves[i].kind == tagMILLMOVE::Plunge || moves[i - 1].kind == tagMILLMOVE::End)
                continue;
            // The set waits for the first real segment, so a path without one leaves no unused
            // CAD_SET.
            if (!setWritten) {
                NcSet(ln, size, plated);
                setWritten = true;
            }
            // The arc data of a segment sits on the move it starts from, not on the one it ends
            // at.
            if (moves[i - 1].arc)
                WriteArc(moves[i - 1].pt, moves[i].pt, moves[i - 1].centre, moves[i - 1].cw);
            else
                WriteLine(moves[i - 1].pt, moves[i].pt);
        }
        return;
    }
    case ITEM_MILL_CIRCLE: {
        const auto& m = static_cast<const CDbMillCirc&>(item);
        const bool cw = m.IsClockwise();
        NcSet(ln, size, plated);
        TPt<int> s, c, e;
        // The pieces follow the tool's way: entry, circle, exit. The result tells whether the
        // entry is an arc or a straight line.
        if (m.GetEntryMove(s, c, e))
            WriteArc(s, e, c, cw);
        else
            WriteLine(s, e);
        // The full circle is written as two halves through the opposite point, so neither arc
        // starts and ends in the same place.
        WriteArc(m.GetRoutStart(), m.GetRoutOpposite(), m.GetLocation(), cw);
        WriteArc(m.GetRoutOpposite(), m.GetRoutStart(), m.GetLocation(), cw);
        if (m.GetExitMove(s, c, e))
            WriteArc(s, e, c, cw);
        return;
    }
    default:
        return;
    }
}
