// The BLOCKS section of a DXF export: one block per aperture a flash uses and per NC tool a drill
// or rout uses, drawn with release-12 means (wide polylines, SOLIDs, CIRCLEs, LINEs) on layer "0".
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "fab/PolyListLayers.h"
#include "geom/Polygon.h"
#include "io/dxf/write/DxfExport.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"

namespace {

constexpr double kDxfBlockPi = 3.14159265358979323846;

// Item types whose tool gets a block. Slots, mill paths and mill circles are on the list although
// WriteItem draws them as polylines and not as INSERTs.
bool DxfIsToolItem(int type)
{
    return type == ITEM_DRILL || type == ITEM_SLOT || type == ITEM_DRILLED_CIRCLE || type == ITEM_DRILLED_TEXT ||
        type == ITEM_MILL_PATH || type == ITEM_MILL_CIRCLE;
}

// Linear search that keeps the order of first use. CollectBlockNames and WriteBlocksSection both
// walk these lists, so this is also the order of the blocks in the file.
template <class T>
void DxfAddUnique(std::vector<T>& list, const T& value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

// Whole degrees of an aperture's rotation (thousandths), in 0 ... 359.
int DxfWholeDegrees(int thousandths)
{
    // Rounding comes before the modulo, so 359600 gives 360 and then 0. A remainder keeps the sign
    // of its dividend: -90000 gives -90, and adding 360 makes it 270.
    long d = std::lround(thousandths / 1000.0) % 360;
    if (d < 0)
        d += 360;
    return static_cast<int>(d);
}

// Angle of a point seen from the centre, in radians and never negative: a point straight below
// gives 3 pi / 2, where atan2 alone gives -pi / 2. Callers may pass unscaled coordinates, since a
// common scale does not change an angle.
double DxfBlockAngle(double cx, double cy, double x, double y)
{
    double a = std::atan2(y - cy, x - cx);
    if (a < 0)
        a += 2 * kDxfBlockPi;
    return a;
}

// One row per layout block that WriteBlocksSection writes by hand. The handles are fixed text and
// do not come from NextHandle; owner goes out as the 330 reference of both the BLOCK and its
// ENDBLK.
struct tagDXFSPACEBLOCK {
    const char* name;
    const char* begin;
    const char* end;
    const char* owner;
    // Adds group 67 to the begin and end records.
    bool paper;
};
constexpr tagDXFSPACEBLOCK kDxfSpaceBlocks[] = {
    {"*Model_Space", "20", "21", "1F", false},
    {"*Paper_Space", "1C", "1D", "1B", true},
    {"*Paper_Space0", "24", "25", "23", false},
};

}  // namespace

// Walks the layers of the whole design, not just the exported ones, and records the D-codes of
// live flashes. It has to run before CollectBlockNames and WriteBlocksSection, which read
// usedDCodes. Draws and arcs are passed over because they are not written as INSERTs.
void CDXFExport::CollectUsedDCodes()
{
    usedDCodes.clear();
    for (int n = 0; n < design.GetCount(); ++n) {
        const CLayer* layer = design.GetLayer(n);
        if (!layer || layer->IsEmpty(true) || !layer->HasStorage())
            continue;
        for (int64_t k = 0; k < layer->GetSlotCount(); ++k)
            if (const CDbItem* item = LiveLayerItem(*layer, k); item && item->GetType() == ITEM_FLASH)
                DxfAddUnique(usedDCodes, item->GetDCodeValue());
    }
}

// Gathers the tool numbers and, per number, the table that later names and sizes its block. The
// map holds pointers and not copies, so the tables have to stay alive until the blocks are
// written; clearing first drops those of an earlier run.
void CDXFExport::CollectUsedTools()
{
    usedTools.clear();
    toolTables.clear();
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || layer->IsEmpty(true) || !layer->HasStorage())
            continue;
        // A layer without a table adds no tools. WriteItem makes the same test and leaves out such
        // a layer's drill hits, so they do not ask for a block that does not exist.
        INcToolTable* table = layer->GetToolTableEntry();
        if (!table)
            continue;
        for (int64_t k = 0; k < layer->GetSlotCount(); ++k) {
            const CDbItem* item = LiveLayerItem(*layer, k);
            if (!item || !item->IsNC() || !DxfIsToolItem(item->GetType()))
                continue;
            DxfAddUnique(usedTools, item->GetTool());
            toolTables[item->GetTool()] = table;
        }
    }
}

// The block of an aperture and the INSERT of a flash both take their name from here, which ties
// them together. A D-code without an aperture still gets a name, built from empty text and zero
// sizes.
std::string CDXFExport::ApertureBlockNameOf(int dcode) const
{
    const CAperture* ap = ApertureOf(dcode);
    if (!ap)
        return ApertureBlockName(dcode, "", 0, 0);
    return ApertureBlockName(dcode, ap->GetName(), ToDxfUnits(ap->GetWidth()), ToDxfUnits(ap->GetHeight()));
}

// Uses the table of the item's own layer. WriteItem checks for that table before it calls, so the
// fallback, such as Oops_T5 for tool 5, serves callers that do not check.
std::string CDXFExport::DrillBlockName(const CDbItem& item) const
{
    CLayer* layer = design.GetLayer(item.GetLayerNumber());
    INcToolTable* table = layer ? layer->GetToolTableEntry() : nullptr;
    if (!table)
        return "Oops_T" + std::to_string(item.GetTool());
    return ToolBlockName(table->GetName(), item.GetTool());
}

// Order and skipping have to match WriteBlocksSection: apertures first, then the tools that have a
// table. The layout blocks are not in this list.
void CDXFExport::CollectBlockNames()
{
    blockNames.clear();
    for (int d : usedDCodes)
        blockNames.push_back(ApertureBlockNameOf(d));
    for (int tool : usedTools)
        if (auto it = toolTables.find(tool); it != toolTables.end() && it->second)
            blockNames.push_back(ToolBlockName(it->second->GetName(), tool));
}

// Gives blockRecordHandles one entry per block name at the same index, so CollectBlockNames has to
// run first. Another call replaces the handles with new ones.
void CDXFExport::AssignBlockHandles()
{
    blockRecordHandles.clear();
    for (size_t i = 0; i < blockNames.size(); ++i)
        blockRecordHandles.push_back(NextHandle());
}

// The returned reference points into blockRecordHandles and does not outlive the next
// AssignBlockHandles. Before that method has run, every index throws.
const std::string& CDXFExport::GetBlockRecordHandle(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= blockRecordHandles.size())
        throw std::invalid_argument("block record index out of range");
    return blockRecordHandles[static_cast<size_t>(index)];
}

// Writes the layout blocks, then apertures, then tools. The result tells whether the section could
// be opened and closed; it does not include the results of the single block writers.
bool CDXFExport::WriteBlocksSection()
{
    SetPrompt("Export DXF", "Writing blocks...");
    if (!DxfOpenBlocks(file)) {
        ShowMessage(MsgOk | MsgIconWarning, "Export DXF", "Could not open DXF blocks section");
        return false;
    }
    // These blocks go out as raw group pairs because they bring their own handles and owners. The
    // order of the pairs matters: each 100 marker opens the subclass to which the codes after it
    // belong.
    for (const tagDXFSPACEBLOCK& b : kDxfSpaceBlocks) {
        WriteString(0, "BLOCK");
        WriteString(5, b.begin);
        WriteString(330, b.owner);
        WriteString(100, "AcDbEntity");
        if (b.paper)
            WriteString(67, "     1");
        WriteString(8, "0");
        WriteString(100, "AcDbBlockBegin");
        WriteString(2, b.name);
        WriteString(70, "     0");
        WriteString(10, "0.0");
        WriteString(20, "0.0");
        WriteString(30, "0.0");
        WriteString(3, b.name);
        WriteString(1, "");
        WriteString(0, "ENDBLK");
        WriteString(5, b.end);
        WriteString(330, b.owner);
        WriteString(100, "AcDbEntity");
        if (b.paper)
            WriteString(67, "     1");
        WriteString(8, "0");
        WriteString(100, "AcDbBlockEnd");
    }
    for (int d : usedDCodes) {
        ++counts.blocks;
        const std::string name = ApertureBlockNameOf(d);
        CAperture* ap = ApertureOf(d);
        // The empty block gives the INSERTs of an undefined D-code something to refer to.
        if (!ap) {
            WriteGraphicBlock(name, nullptr);
            continue;
        }
        const double w = ToDxfUnits(ap->GetWidth()), h = ToDxfUnits(ap->GetHeight());
        const int degrees = DxfWholeDegrees(ap->GetRotation());
        // The shape writers below draw upright shapes, so other angles use the aperture's graphic.
        // The rounded angle decides: 45000 goes to the graphic, while 90400 counts as 90.
        if (degrees % 90 != 0) {
            WriteGraphicBlock(name, ap->GetGraphic());
            continue;
        }
        // A quarter turn swaps the sides: 100 by 50 at 90 degrees is written with a = 50 and b =
        // 100. At 180 degrees the sides stay as they are.
        const bool turned = degrees == 90 || degrees == 270;
        const double a = turned ? h : w, b = turned ? w : h;
        switch (ap->GetShapeType()) {
        case ApShapeRound:
            WriteRoundBlock(name, w, h);
            break;
        case ApShapeSquare:
        case ApShapeRectangle:
            WriteRectBlock(name, a, b);
            break;
        case ApShapeOblong:
            WriteOblongBlock(name, a, b);
            break;
        case ApShapeOctagon:
            WriteOctagonBlock(name, w, h);
            break;
        case ApShapeThermal:
            WriteThermalBlock(name, a, b);
            break;
        case ApShapeDonut:
            WriteDonutBlock(name, a, b);
            break;
        case ApShapeDiamond:
            WriteDiamondBlock(name, a, b);
            break;
        case ApShapeMoire:
            WriteMoireBlock(name, a, b);
            break;
        // Shapes without a writer of their own are drawn from their primitives.
        default:
            WriteGraphicBlock(name, ap->GetGraphic());
            break;
        }
    }
    for (int tool : usedTools) {
        // The same skip as in CollectBlockNames, so that no block is written whose name is not in
        // the list.
        auto it = toolTables.find(tool);
        if (it == toolTables.end() || !it->second)
            continue;
        WriteToolBlock(tool, *it->second);
        ++counts.blocks;
    }
    return DxfCloseBlocks(file);
}

namespace {

// Begins the block at the base point; EndBlock in the destructor.
class CDxfBlockScope {
public:
    // The base point is the spot of the block that lands on the INSERT's position. Writers that
    // draw around 0,0 pass zeros; those that draw from a corner pass the middle of the shape, so
    // that it is centred as well.
    CDxfBlockScope(tagDXFFILE* file, const std::string& name, double x, double y) : m_file(file)
    {
        const double base[3] = {x, y, 0};
        m_begun = DxfBeginBlock(file, name.c_str(), "0", 0, base);
    }
    // Runs after the writer's return expression, when the entities are already in the block, and
    // also on an early return. A block that did not begin is not ended.
    ~CDxfBlockScope()
    {
        if (m_begun)
            DxfEndBlock(m_file);
    }
    // A copy would end the same block twice.
    CDxfBlockScope(const CDxfBlockScope&) = delete;
    CDxfBlockScope& operator=(const CDxfBlockScope&) = delete;
    bool Begun() const { return m_begun; }

private:
    tagDXFFILE* m_file;
    bool m_begun = false;
};

// The bulge is the tangent of a quarter of the arc's angle: 0 is straight, 1 a counter-clockwise
// half circle. Bulge and widths describe the segment that leaves the vertex, so on the last vertex
// of an open polyline they have no effect.
struct tagDXFBLOCKVERTEX {
    double x, y, bulge, startWidth, endWidth;
};

}  // namespace

// One open polyline of the vertices on the block layer.
static bool DxfWriteBlockPolyline(CDXFExport& run, const std::vector<tagDXFBLOCKVERTEX>& vertices, int flags = 0)
{
    tagDXFENTITY* polyline = run.NewPolyline(flags);
    if (!polyline)
        return false;
    DxfSetString(polyline->fields, 8, run.blockLayerName.c_str());
    for (const tagDXFBLOCKVERTEX& v : vertices)
        run.AddVertex(polyline, v.x, v.y, v.bulge, 0, run.blockLayerName, v.startWidth, v.endWidth);
    return run.WriteEntity(polyline);
}

// The second size is ignored. As a donut without a hole, diameter 1 gives a centre line of radius
// 0.25 and width 0.5, which fills the disc out to 0.5. With RoundPadsAsCircles the block holds a
// CIRCLE, an unfilled outline.
bool CDXFExport::WriteRoundBlock(const std::string& name, double a, double)
{
    if (!settings.RoundPadsAsCircles)
        return WriteDonutBlock(name, a, 0);
    CDxfBlockScope block(file, name, 0, 0);
    if (!block.Begun())
        return false;
    const double centre[3] = {0, 0, 0};
    tagDXFENTITY* circle = DxfNewCircle(file, centre, a / 2);
    if (circle)
        DxfSetString(circle->fields, 8, blockLayerName.c_str());
    return WriteEntity(circle);
}

bool CDXFExport::WriteDonutBlock(const std::string& name, double a, double b)
{
    CDxfBlockScope block(file, name, 0, 0);
    if (!block.Begun())
        return false;
    // The two diameters may come in either order. 100 and 60 give c = 40 and w = 20, so the two
    // half arcs cover radii 30 to 50.
    const double big = std::max(a, b), small = std::min(a, b);
    const double c = (big + small) / 4, w = (big - small) / 2;
    return DxfWriteBlockPolyline(*this, {{c, 0, 1, w, w}, {-c, 0, 1, w, w}, {c, 0, 0, w, w}});
}

bool CDXFExport::WriteRectBlock(const std::string& name, double a, double b)
{
    CDxfBlockScope block(file, name, 0, 0);
    if (!block.Begun())
        return false;
    // A SOLID takes its corners in zigzag order, the third above the first. Corners listed in
    // running order would draw a bow tie.
    const double p1[3] = {-a / 2, -b / 2, 0}, p2[3] = {a / 2, -b / 2, 0}, p3[3] = {-a / 2, b / 2, 0},
                 p4[3] = {a / 2, b / 2, 0};
    tagDXFENTITY* solid = DxfNewSolid(file, p1, p2, p3, p4);
    if (solid)
        DxfSetString(solid->fields, 8, blockLayerName.c_str());
    return WriteEntity(solid);
}

bool CDXFExport::WriteOblongBlock(const std::string& name, double a, double b)
{
    CDxfBlockScope block(file, name, a / 2, b / 2);
    if (!block.Begun())
        return false;
    std::vector<tagDXFBLOCKVERTEX> v;
    // A loop half as wide as the shape fills it. With a = 4 and b = 2 its straights run at y = 0.5
    // and 1.5 with width 1, covering 0 to 1 and 1 to 2, and its end arcs of radius 0.5 fill the
    // round ends.
    if (a >= b) {
        const double w = b / 2;
        v = {{b / 2, 3 * b / 4, 1, w, w},
             {b / 2, b / 4, 0, w, w},
             {a - b / 2, b / 4, 1, w, w},
             {a - b / 2, 3 * b / 4, 0, w, w},
             {b / 2, 3 * b / 4, 0, w, w}};
    } else {
        // The same loop upright: with a = 2 and b = 4 the arcs run around (1, 1) and (1, 3).
        const double w = a / 2;
        v = {{a / 4, a / 2, 1, w, w},
             {3 * a / 4, a / 2, 0, w, w},
             {3 * a / 4, b - a / 2, 1, w, w},
             {a / 4, b - a / 2, 0, w, w},
             {a / 4, a / 2, 0, w, w}};
    }
    // With equal sides a - b / 2 is b / 2, so both straights have no length. Index 3 is erased
    // before index 1 because erasing moves the later vertices down.
    if (a == b) {
        // A circle of two half arcs: the straight vertices go.
        v.erase(v.begin() + 3);
        v.erase(v.begin() + 1);
    }
    return DxfWriteBlockPolyline(*this, v);
}

bool CDXFExport::WriteOctagonBlock(const std::string& name, double a, double b)
{
    CDxfBlockScope block(file, name, a / 2, b / 2);
    if (!block.Begun())
        return false;
    // One horizontal stroke at mid-height, since width spreads evenly to both sides. With a = b =
    // 10 it is 4 high at x = 0, 10 high from x = 3 to 7 and 4 high again at x = 10, which gives
    // the eight sides.
    const double y = b / 2;
    return DxfWriteBlockPolyline(
        *this, {{0, y, 0, 0.4 * b, b}, {0.3 * a, y, 0, b, b}, {0.7 * a, y, 0, b, 0.4 * b}, {a, y, 0, 0, 0}});
}

bool CDXFExport::WriteDiamondBlock(const std::string& name, double a, double b)
{
    CDxfBlockScope block(file, name, a / 2, b / 2);
    if (!block.Begun())
        return false;
    // Two triangles back to back: the stroke widens from 0 to b at the middle and narrows to 0
    // again.
    const double y = b / 2;
    return DxfWriteBlockPolyline(*this, {{0, y, 0, 0, b}, {a / 2, y, 0, b, 0}, {a, y, 0, 0, 0}});
}

bool CDXFExport::WriteThermalBlock(const std::string& name, double a, double b)
{
    const double D = std::max(a, b), d = std::min(a, b);
    CDxfBlockScope block(file, name, D / 2, D / 2);
    if (!block.Begun())
        return false;
    // The ring of WriteDonutBlock, cut into four arcs of 77 degrees. The gaps of 13 degrees are
    // centred on the axes; one runs from 83.5 to 96.5.
    const double r = (D + d) / 4, w = (D - d) / 2, c = D / 2;
    // A quarter of 77 degrees is 19.25, so the bulge is about 0.349.
    const double bulge = std::tan(77.0 / 4 * kDxfBlockPi / 180);
    bool ok = true;
    for (const double start : {6.5, 96.5, 186.5, 276.5}) {
        const double s = start * kDxfBlockPi / 180, e = (start + 77) * kDxfBlockPi / 180;
        const double sx = c + r * std::cos(s), sy = c + r * std::sin(s);
        const double ex = c + r * std::cos(e), ey = c + r * std::sin(e);
        // The call stands left of ok, so a failed arc does not keep the others from being written.
        ok = DxfWriteBlockPolyline(*this, {{sx, sy, 1, 0, 0}, {sx, sy, bulge, w, w}, {ex, ey, 0, w, w}}) && ok;
    }
    return ok;
}

bool CDXFExport::WriteMoireBlock(const std::string& name, double a, double b)
{
    // Half the length of the cross lines. With a = 100 the lines run from 0 to 140 and the circle
    // of diameter a from 20 to 120, so the lines stick out by 20 at each end.
    const double c = 0.7 * a;
    CDxfBlockScope block(file, name, c, c);
    if (!block.Begun())
        return false;
    const double centre[3] = {c, c, 0};
    bool ok = true;
    for (const double radius : {b / 2, a / 2}) {
        tagDXFENTITY* circle = DxfNewCircle(file, centre, radius);
        if (circle)
            DxfSetString(circle->fields, 8, blockLayerName.c_str());
        ok = WriteEntity(circle) && ok;
    }
    const double h1[3] = {0, c, 0}, h2[3] = {2 * c, c, 0}, v1[3] = {c, 0, 0}, v2[3] = {c, 2 * c, 0};
    // The pairs hold pointers to the arrays above, not copies of them.
    for (const auto& [p, q] : {std::pair{h1, h2}, std::pair{v1, v2}}) {
        tagDXFENTITY* line = DxfNewLine(file, p, q);
        if (line)
            DxfSetString(line->fields, 8, blockLayerName.c_str());
        ok = WriteEntity(line) && ok;
    }
    return ok;
}

void CDXFExport::WriteClosedPoints(const std::vector<TPt<double>>& points, const std::string& layer)
{
    // Flag 1 closes the polyline, so the first point need not be repeated at the end.
    tagDXFENTITY* polyline = NewPolyline(1);
    if (!polyline)
        return;
    DxfSetString(polyline->fields, 8, layer.c_str());
    for (const TPt<double>& p : points)
        AddVertex(polyline, p.x, p.y, 0, 0, layer);
    WriteEntity(polyline);
}

void CDXFExport::WriteGraphicWithClears(const CGraphic& graphic)
{
    std::unique_ptr<CZandroPolyList> list(graphic.MakePolyList());
    if (!list)
        return;
    // The loop walks one corner chain per polygon and does not ask for voids, so they have to be
    // dealt with before it starts.
    list->ExposeVoids();
    for (auto* node = list->GetFirst(); node; node = list->GetNext(node)) {
        std::unique_ptr<CPolygon> polygon = ZandroPolyToPolygon(node->Obj());
        if (!polygon || polygon->IsEmpty())
            continue;
        // Every edge gives its points (arcs always as chords), so where edges meet a point repeats.
        std::vector<TPt<double>> points;
        const CPolygon::Corners& corners = polygon->GetCrns();
        // The IsEmpty test above guards this access. After the first corner, an arc takes two: its
        // centre, then its end. In P0, C, P1, P2 with C marked as an arc, the arc runs from P0 to
        // P1 around C, and P1 to P2 is straight.
        TPt<int> previous = corners[0].Loc();
        for (size_t i = 1; i < corners.size(); ++i) {
            const CPolyCrn& c = corners[i];
            if (c.IsArc() && i + 1 < corners.size()) {
                const TPt<int> end = corners[i + 1].Loc(), centre = c.Loc();
                tagDXFARCSPAN span;
                span.sx = ToDxfUnits(previous.x), span.sy = ToDxfUnits(previous.y);
                span.ex = ToDxfUnits(end.x), span.ey = ToDxfUnits(end.y);
                span.cx = ToDxfUnits(centre.x), span.cy = ToDxfUnits(centre.y);
                span.startAngle = DxfBlockAngle(centre.x, centre.y, previous.x, previous.y);
                span.endAngle = DxfBlockAngle(centre.x, centre.y, end.x, end.y);
                // Converting before the subtraction keeps coordinates that lie far apart from
                // overflowing int.
                span.radius = ToDxfUnits(std::hypot(double(previous.x) - centre.x, double(previous.y) - centre.y));
                span.clockwise = c.IsCW();
                for (const tagDXFARCVERTEX& v : DxfArcChordVertices(span, chordAngle))
                    points.push_back(TPt<double>(v.x, v.y));
                previous = end;
                // The arc's end has been used; without this step it would come up again as a
                // straight edge.
                ++i;
            } else {
                points.push_back(TPt<double>(ToDxfUnits(previous.x), ToDxfUnits(previous.y)));
                points.push_back(TPt<double>(ToDxfUnits(c.Loc().x), ToDxfUnits(c.Loc().y)));
                previous = c.Loc();
            }
        }
        WriteClosedPoints(points, blockLayerName);
    }
}

// Draws each primitive by itself and ignores polarity, so WriteGraphicBlock calls it just for
// graphics without clear parts. Types without a case are skipped.
void CDXFExport::WriteGraphicPrimitives(const tagADPRIM* head)
{
    const std::string& layer = blockLayerName;
    for (const tagADPRIM* p = head; p; p = p->next) {
        switch (p->type) {
        case ADP_CIRCLE: {
            const auto* c = static_cast<const tagADCIRCLE*>(p);
            WriteRoundCap(layer, ToDxfUnits(c->x), ToDxfUnits(c->y), ToDxfUnits(c->diameter));
            break;
        }
        case ADP_LINE: {
            const auto* l = static_cast<const tagADLINE*>(p);
            const double w = ToDxfUnits(l->width);
            if (tagDXFENTITY* polyline = NewPolyline(0)) {
                DxfSetString(polyline->fields, 8, layer.c_str());
                AddVertex(polyline, ToDxfUnits(l->x1), ToDxfUnits(l->y1), 0, 0, layer, w, w);
                AddVertex(polyline, ToDxfUnits(l->x2), ToDxfUnits(l->y2), 0, 0, layer, w, w);
                WriteEntity(polyline);
            }
            if (!settings.EndCapsInCustoms) {
                // The caps drawn as two circles of the line's width at its ends are left out.
                const auto* c1 = p->next && p->next->type == ADP_CIRCLE ? static_cast<const tagADCIRCLE*>(p->next)
                                                                        : nullptr;
                const auto* c2 = c1 && c1->next && c1->next->type == ADP_CIRCLE
                    ? static_cast<const tagADCIRCLE*>(c1->next)
                    : nullptr;
                auto at = [](const tagADCIRCLE* c, int x, int y) { return c->x == x && c->y == y; };
                // The circles may come in either order, and the unscaled values must match
                // exactly. For a line of width 10 from 0,0 to 50,0, circles of diameter 10 at 50,0
                // and 0,0 move p to the second one, and the loop goes on behind it. If one does
                // not fit, both are drawn.
                if (c1 && c2 && c1->diameter == l->width && c2->diameter == l->width &&
                    ((at(c1, l->x1, l->y1) && at(c2, l->x2, l->y2)) || (at(c1, l->x2, l->y2) && at(c2, l->x1, l->y1))))
                    p = c2;
            }
            break;
        }
        case ADP_POLYGON: {
            const auto* g = static_cast<const tagADPOLYGON*>(p);
            std::vector<TPt<double>> points;
            for (const ADPoint& q : g->pts)
                points.push_back(TPt<double>(ToDxfUnits(q.x), ToDxfUnits(q.y)));
            if (!points.empty())
                WriteClosedPoints(points, layer);
            break;
        }
        case ADP_ARC: {
            const auto* a = static_cast<const tagADARC*>(p);
            tagDXFENTITY* polyline = NewPolyline(0);
            if (!polyline)
                break;
            tagDXFARC arc;
            // The sign of the sweep gives the direction; its size is not needed, as the angles
            // come from the points.
            arc.flags = a->sweep < 0 ? DXF_ARC_CLOCKWISE : 0;
            arc.polyline = polyline;
            arc.first = true;
            arc.sx = ToDxfUnits(a->sx), arc.sy = ToDxfUnits(a->sy);
            arc.ex = ToDxfUnits(a->ex), arc.ey = ToDxfUnits(a->ey);
            arc.cx = ToDxfUnits(a->cx), arc.cy = ToDxfUnits(a->cy);
            arc.startAngle = DxfBlockAngle(a->cx, a->cy, a->sx, a->sy);
            arc.endAngle = DxfBlockAngle(a->cx, a->cy, a->ex, a->ey);
            arc.radius = ToDxfUnits(a->radius);
            arc.layer = layer;
            arc.width = ToDxfUnits(a->width);
            AddArcVertices(arc);
            WriteEntity(polyline);
            break;
        }
        default:
            break;
        }
    }
}

// A null graphic leaves an empty block and counts as success.
bool CDXFExport::WriteGraphicBlock(const std::string& name, const CGraphic* graphic)
{
    CDxfBlockScope block(file, name, 0, 0);
    if (!block.Begun())
        return false;
    if (!graphic)
        return true;
    bool anyClear = false;
    // HasExposure has to be tested before the cast. One clear primitive is enough to send the
    // whole graphic through the polygon route, because DXF entities cannot erase each other.
    for (const tagADPRIM* p = graphic->Head(); p; p = p->next)
        if (p->HasExposure() && static_cast<const tagADPOLARITY*>(p)->exposure == 0)
            anyClear = true;
    if (anyClear)
        WriteGraphicWithClears(*graphic);
    else
        WriteGraphicPrimitives(graphic->Head());
    return true;
}

// A pattern graphic takes precedence over the round symbol. The name comes from ToolBlockName, as
// in DrillBlockName, so that the INSERTs of the hits find this block.
bool CDXFExport::WriteToolBlock(int tool, INcToolTable& table)
{
    const std::string name = ToolBlockName(table.GetName(), tool);
    CNCToolTable* self = table.Self();
    const CNCTool* t = self ? self->FindTool(tool) : nullptr;
    if (t && t->pattern && t->pattern->graphic)
        return WriteGraphicBlock(name, t->pattern->graphic);
    // A negative size counts as 0.
    const double size = ToDxfUnits(std::max(0, table.ToolSize(tool)));
    return WriteRoundBlock(name, size, size);
}
