/*
 * Gives one export run its basic writers: group pairs put straight into the stream, and polylines
 * built through the file module. BeginFile takes an open file, clears the per-file state and
 * installs DxfGroupHook, so it has to come before the writers. While the file module writes an
 * entity, the hook hands its groups to OnGroup, which slips in the handle, owner and subclass
 * groups. Design points pass through X and Y into export units before they become vertices.
 * Failures of direct writes collect in m_writeFailed, which EndFile combines with the result of
 * closing.
 */
#include "io/dxf/write/DxfExport.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/PolyItem.h"

namespace {

constexpr double kDxfExportPi = 3.14159265358979323846;

// The entities the hook completes: the name, whether the row opens it (handle and owner), and
// its subclass marker.
struct tagDXFMARKERROW {
    const char* entity;
    bool opens;
    const char* marker;
};
// OnGroup walks the whole table and acts on every matching row, so the row order is the output
// order. A VERTEX gets a handle, an owner and AcDbEntity, then AcDbVertex, then AcDb2dVertex.
constexpr tagDXFMARKERROW kDxfMarkers[] = {
    {"POLYLINE", true, "AcDbEntity"}, {"POLYLINE", false, "AcDb2dPolyline"},
    {"VERTEX", true, "AcDbEntity"},   {"VERTEX", false, "AcDbVertex"},
    {"VERTEX", false, "AcDb2dVertex"}, {"SEQEND", true, "AcDbEntity"},
    {"BLOCK", true, "AcDbEntity"},    {"BLOCK", false, "AcDbBlockBegin"},
    {"ENDBLK", true, "AcDbEntity"},   {"ENDBLK", false, "AcDbBlockEnd"},
    {"INSERT", true, "AcDbEntity"},   {"INSERT", false, "AcDbBlockReference"},
};

bool DxfPutText(std::FILE* stream, std::string_view text)
{
    // A null stream fails even for empty text, while empty text on a real stream succeeds without
    // a write.
    return stream && (text.empty() || std::fwrite(text.data(), 1, text.size(), stream) == text.size());
}

double DxfAngleOf(double cx, double cy, double x, double y)
{
    double a = std::atan2(y - cy, x - cx);
    // atan2 gives -pi to pi; negative results move up one turn. A point straight below the centre
    // gives -pi/2 and so returns 3*pi/2.
    if (a < 0)
        a += 2 * kDxfExportPi;
    return a;
}

}  // namespace

double ToDxfUnits(double value, bool metric)
{
    return metric ? value / kDbUnitsPerMm : value / kDbUnitsPerInch;
}

bool WriteDxfGroupCode(std::FILE* stream, int code)
{
    return DxfPutText(stream, "  " + std::to_string(code) + "\n");
}

bool WriteDxfGroupString(std::FILE* stream, int code, std::string_view text)
{
    return WriteDxfGroupCode(stream, code) && DxfPutText(stream, text) && DxfPutText(stream, "\n");
}

bool WriteDxfGroupInt(std::FILE* stream, int code, long value)
{
    return WriteDxfGroupString(stream, code, std::to_string(value));
}

bool WriteDxfGroupReal(std::FILE* stream, int code, double value)
{
    // "%g" without regard to the locale.
    char text[64];
    // Six significant digits are kept, so 1234.5678 is written as 1234.57. to_chars adds no
    // terminating zero, which is why the length comes from r.ptr.
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return WriteDxfGroupString(stream, code, std::string_view(text, static_cast<size_t>(r.ptr - text)));
}

void DxfGroupHook(tagDXFFILE*, int before, int code, const char* text, void* context)
{
    // Acts on the call made after a group, so the added groups follow the one just written. Null
    // text becomes "" because OnGroup builds strings from the pointer.
    if (before == 0 && context)
        static_cast<CDXFExport*>(context)->OnGroup(code, text ? text : "");
}

// The design table is held by reference and must outlive this object. The origin offset is read
// once here, so a later change to it does not reach this run.
CDXFExport::CDXFExport(const CLayerTable& designTable, const tagDXF_EXPORT& exportSettings)
    : design(designTable),
      settings(exportSettings),
      segmentedArcs(ProfileGetInt("DXF", "Export Segmented Arcs", 0) != 0),
      chordAngle(GetChordAngle()),
      reportPath(exportSettings.ReportFile),
      oneFilePerLayer(exportSettings.OneFilePerLayer != 0),
      visibleLayersOnly(exportSettings.VisibleLayersOnly != 0),
      m_offset(GetDesignEnv().DesignOffset[0], GetDesignEnv().DesignOffset[1])
{
}

CDXFExport::~CDXFExport()
{
    // A chain still pending is discarded, not written, and the result of closing is dropped. Call
    // EndFile first when the outcome matters.
    if (m_chain)
        DxfFreeEntity(m_chain);
    if (file)
        DxfClose(file);
}

void CDXFExport::BeginFile(tagDXFFILE* opened, int first, int last)
{
    // A different file left open is closed here without reporting its result; passing the same
    // file again keeps it open and only resets the state.
    if (file && file != opened)
        DxfClose(file);
    file = opened;
    firstLayer = first;
    lastLayer = last;
    itemCounter = 0;
    itemTotal = 0;
    handleCounter = 0x8A;
    inBlock = blockBegun = blockNameSeen = false;
    currentBlockName.clear();
    usedDCodes.clear();
    usedTools.clear();
    toolTables.clear();
    blockNames.clear();
    blockRecordHandles.clear();
    m_writeFailed = false;
    if (file)
        DxfSetGroupHook(file, DxfGroupHook, this);
}

bool CDXFExport::WriteFailed() const
{
    // The flag covers groups written by this class; ferror also catches stream errors raised while
    // the file module was writing.
    return m_writeFailed || (file && file->stream && std::ferror(file->stream));
}

bool CDXFExport::EndFile()
{
    if (!file)
        return true;
    // Sampled before DxfClose, because the stream cannot be queried afterwards. Clearing the
    // pointer then keeps the destructor from closing the file twice.
    const bool failedBefore = WriteFailed();
    const bool closed = DxfClose(file);
    file = nullptr;
    return closed && !failedBefore;
}

bool CDXFExport::IsLayerExported(int n) const
{
    const CLayer* layer = n >= 0 && n < design.GetCount() ? design.GetLayer(n) : nullptr;
    if (!layer || layer->IsEmpty(true))
        return false;
    // One file per layer implies visible layers only, even when visibleLayersOnly itself is clear.
    if (oneFilePerLayer || visibleLayersOnly)
        return layer->Visibility != 0;
    return true;
}

bool CDXFExport::WriteString(int code, std::string_view text)
{
    const bool ok = file && WriteDxfGroupString(file->stream, code, text);
    // The failure sticks until the next BeginFile, so callers may ignore single results and ask
    // WriteFailed at the end. Writing with no file open counts as a failure too.
    m_writeFailed = m_writeFailed || !ok;
    return ok;
}

bool CDXFExport::WriteInt(int code, long value)
{
    const bool ok = file && WriteDxfGroupInt(file->stream, code, value);
    m_writeFailed = m_writeFailed || !ok;
    return ok;
}

bool CDXFExport::WriteReal(int code, double value)
{
    const bool ok = file && WriteDxfGroupReal(file->stream, code, value);
    m_writeFailed = m_writeFailed || !ok;
    return ok;
}

bool CDXFExport::WritePoint(int codeX, double x, int codeY, double y, int codeZ, double z)
{
    const bool a = WriteReal(codeX, x);
    const bool b = WriteReal(codeY, y);
    const bool c = WriteReal(codeZ, z);
    return a && b && c;
}

std::string CDXFExport::NextHandle()
{
    char text[16];
    // Upper-case hexadecimal without padding: the first call after BeginFile returns "8A", the
    // next "8B".
    std::snprintf(text, sizeof text, "%X", handleCounter++);
    return text;
}

std::string CDXFExport::BlockRecordHandleOf(std::string_view blockName) const
{
    // The two lists run in parallel by index. Stopping at the shorter one makes a name whose
    // handle is not assigned yet come back empty; for duplicate names the first entry wins.
    for (size_t i = 0; i < blockNames.size() && i < blockRecordHandles.size(); ++i)
        if (blockNames[i] == blockName)
            return blockRecordHandles[i];
    return {};
}

// A small state machine over the group stream. Its own output goes directly to the stream and not
// through the file module, so it does not trigger the hook again.
void CDXFExport::OnGroup(int code, const char* text)
{
    if (code != 0) {
        // Group 2 is the block's name only between BLOCK and the next group 0.
        if (blockBegun && code == 2) {
            blockNameSeen = true;
            currentBlockName = text;
        }
        return;
    }
    const std::string_view name(text);
    if (name == "BLOCK") {
        inBlock = blockBegun = true;
        blockNameSeen = false;
        currentBlockName.clear();
    } else {
        // Ends the wait for a name, so that group 2 of an INSERT inside the block cannot overwrite
        // currentBlockName.
        blockBegun = false;
    }
    for (const tagDXFMARKERROW& row : kDxfMarkers) {
        if (name != row.entity)
            continue;
        if (row.opens) {
            WriteString(5, NextHandle());
            // Once the block's name is known, entities inside it belong to its block record;
            // elsewhere the owner is modelSpaceOwner. An empty owner leaves group 330 out.
            const std::string owner =
                inBlock && blockNameSeen ? BlockRecordHandleOf(currentBlockName) : modelSpaceOwner;
            if (!owner.empty())
                WriteString(330, owner);
        }
        WriteString(100, row.marker);
    }
    // Cleared only after the rows are written, so ENDBLK itself still gets its block's record as
    // owner.
    if (name == "ENDBLK")
        inBlock = blockBegun = false;
}

CAperture* CDXFExport::ApertureOf(int dcode) const
{
    CApertureList* list = design.GetApertureList();
    return list && dcode >= 0 ? list->GetAperture(dcode) : nullptr;
}

// ---- polylines

tagDXFENTITY* CDXFExport::NewPolyline(int flags70)
{
    return file ? DxfNewPolyline(file, flags70, 0) : nullptr;
}

// Adds a vertex at z 0 with its own layer and widths. The callers here free only the polyline, not
// the vertex returned.
tagDXFENTITY* CDXFExport::AddVertex(tagDXFENTITY* polyline, double x, double y, double bulge, int flags,
                                    const std::string& layer, double startWidth, double endWidth)
{
    if (!polyline)
        return nullptr;
    const double point[3] = {x, y, 0};
    tagDXFENTITY* vertex = DxfAddVertex(file, polyline, point, bulge, flags);
    if (!vertex)
        return nullptr;
    DxfSetString(vertex->fields, 8, layer.c_str());
    DxfSetReal(vertex->fields, 40, startWidth);
    DxfSetReal(vertex->fields, 41, endWidth);
    return vertex;
}

bool CDXFExport::WriteEntity(tagDXFENTITY* entity)
{
    if (!entity)
        return false;
    // The entity is freed whether or not the write succeeded, so the caller must not touch the
    // pointer afterwards.
    const bool ok = DxfWriteEntity(file, entity);
    DxfFreeEntity(entity);
    return ok;
}

void CDXFExport::AddArcVertices(const tagDXFARC& arc)
{
    if (segmentedArcs) {
        AddArcChords(arc);
        return;
    }
    if (!arc.polyline)
        return;
    // The polyline's own layer is set only for the first piece; later pieces of the same polyline
    // just add vertices.
    if (arc.first)
        DxfSetString(arc.polyline->fields, 8, arc.layer.c_str());
    tagDXFARCSPAN span{arc.sx, arc.sy, arc.ex, arc.ey, arc.cx, arc.cy, arc.startAngle, arc.endAngle, arc.radius,
                       (arc.flags & DXF_ARC_CLOCKWISE) != 0};
    for (const tagDXFARCVERTEX& v : DxfArcBulgeVertices(span))
        AddVertex(arc.polyline, v.x, v.y, v.bulge, 0, arc.layer, arc.width, arc.width);
}

void CDXFExport::AddArcChords(const tagDXFARC& arc)
{
    if (!arc.polyline)
        return;
    if (arc.first)
        DxfSetString(arc.polyline->fields, 8, arc.layer.c_str());
    tagDXFARCSPAN span{arc.sx, arc.sy, arc.ex, arc.ey, arc.cx, arc.cy, arc.startAngle, arc.endAngle, arc.radius,
                       (arc.flags & DXF_ARC_CLOCKWISE) != 0};
    // Every vertex gets bulge 0, so the curve becomes straight chords spaced according to
    // chordAngle.
    for (const tagDXFARCVERTEX& v : DxfArcChordVertices(span, chordAngle))
        AddVertex(arc.polyline, v.x, v.y, 0, 0, arc.layer, arc.width, arc.width);
}

void CDXFExport::AddLineVertices(const tagDXFLINE& line)
{
    // With a polyline given, vertices are only appended and the caller writes it. The start is
    // added on request, since in a running chain it is already the previous end vertex.
    if (line.polyline) {
        if (line.first)
            DxfSetString(line.polyline->fields, 8, line.layer.c_str());
        if (line.flags & DXF_LINE_ADD_START)
            AddVertex(line.polyline, line.sx, line.sy, 0, 0, line.layer, line.width, line.width);
        AddVertex(line.polyline, line.ex, line.ey, 0, 0, line.layer, line.width, line.width);
        return;
    }
    // Without a polyline both ends always go in, whatever the flags say, and the entity is written
    // at once.
    tagDXFENTITY* own = NewPolyline(0);
    if (!own)
        return;
    DxfSetString(own->fields, 8, line.layer.c_str());
    AddVertex(own, line.sx, line.sy, 0, 0, line.layer, line.width, line.width);
    AddVertex(own, line.ex, line.ey, 0, 0, line.layer, line.width, line.width);
    WriteEntity(own);
}

// The sum is done in double, so a large coordinate plus the offset cannot overflow int.
double CDXFExport::X(int x) const { return ToDxfUnits(static_cast<double>(x) + m_offset.x); }
double CDXFExport::Y(int y) const { return ToDxfUnits(static_cast<double>(y) + m_offset.y); }

tagDXFARC CDXFExport::ArcOf(const TPt<int>& start, const TPt<int>& end, const TPt<int>& centre, bool clockwise) const
{
    tagDXFARC arc;
    arc.flags = clockwise ? DXF_ARC_CLOCKWISE : 0;
    arc.sx = X(start.x);
    arc.sy = Y(start.y);
    arc.ex = X(end.x);
    arc.ey = Y(end.y);
    arc.cx = X(centre.x);
    arc.cy = Y(centre.y);
    // Angles use the raw design points, as the offset would cancel out. With centre (0,0), start
    // (100,0) and end (0,100) they are 0 and pi/2, and the radius is 100 database units converted.
    // The radius comes from the start point alone.
    arc.startAngle = DxfAngleOf(centre.x, centre.y, start.x, start.y);
    arc.endAngle = DxfAngleOf(centre.x, centre.y, end.x, end.y);
    arc.radius = ToDxfUnits(std::hypot(static_cast<double>(start.x) - centre.x, static_cast<double>(start.y) - centre.y));
    return arc;
}

void CDXFExport::WriteWideLine(const TPt<int>& start, const TPt<int>& end, double width, const std::string& layer)
{
    if (tagDXFENTITY* polyline = NewPolyline(0)) {
        DxfSetString(polyline->fields, 8, layer.c_str());
        AddVertex(polyline, X(start.x), Y(start.y), 0, 0, layer, width, width);
        AddVertex(polyline, X(end.x), Y(end.y), 0, 0, layer, width, width);
        WriteEntity(polyline);
    }
    // Only the end is capped; the caller caps the start of a run. Joined segments thus get one cap
    // at a shared point instead of two.
    if (settings.EndCaps)
        WriteRoundCap(layer, X(end.x), Y(end.y), width);
    ++counts.lines;
}

void CDXFExport::WriteWideArc(const TPt<int>& start, const TPt<int>& end, const TPt<int>& centre, bool clockwise,
                              double width, const std::string& layer)
{
    if (tagDXFENTITY* polyline = NewPolyline(0)) {
        tagDXFARC arc = ArcOf(start, end, centre, clockwise);
        arc.polyline = polyline;
        arc.first = true;
        arc.layer = layer;
        arc.width = width;
        AddArcVertices(arc);
        WriteEntity(polyline);
    }
    if (settings.EndCaps)
        WriteRoundCap(layer, X(end.x), Y(end.y), width);
    ++counts.arcs;
}

void CDXFExport::WriteRoundCap(const std::string& layer, double x, double y, double diameter)
{
    tagDXFENTITY* polyline = NewPolyline(1);
    if (!polyline)
        return;
    DxfSetString(polyline->fields, 8, layer.c_str());
    // Two half circles (bulge 1) of radius diameter/4, drawn diameter/2 wide, fill a disc. For
    // diameter 8 the path has radius 2 and width 4, covering radius 0 to 4.
    const double ring = diameter / 2, r = diameter / 4;
    AddVertex(polyline, x - r, y, 1, 0, layer, ring, ring);
    AddVertex(polyline, x + r, y, 1, 0, layer, ring, ring);
    AddVertex(polyline, x - r, y, 0, 0, layer, ring, ring);
    WriteEntity(polyline);
}

void CDXFExport::WriteDrawnOutline(const CDbPoly& poly, const std::string& layer)
{
    const CPolygon* outline = poly.GetOutline();
    if (!outline || outline->IsEmpty())
        return;
    const CAperture* ap = ApertureOf(poly.GetDCodeValue());
    // Without an aperture for the D-code the outline is still drawn, with width 0.
    const double width = ap ? ToDxfUnits(ap->GetWidth()) : 0;
    const CPolygon::Corners& corners = outline->GetCrns();
    // This read relies on the IsEmpty test above. No closing segment is added: only consecutive
    // corners are joined.
    TPt<int> previous = corners[0].Loc();
    if (settings.EndCaps)
        WriteRoundCap(layer, X(previous.x), Y(previous.y), width);
    for (size_t i = 1; i < corners.size(); ++i) {
        const CPolyCrn& c = corners[i];
        // An arc takes two corners, its centre and then its end. For A, C (arc), B, D this draws
        // an arc from A to B around C, skips B with the extra ++i, then draws a line from B to D.
        if (c.IsArc()) {
            if (i + 1 >= corners.size())
                break;  // an arc centre without its end point
            const TPt<int> end = corners[i + 1].Loc();
            WriteWideArc(previous, end, c.Loc(), c.IsCW(), width, layer);
            previous = end;
            ++i;
        } else {
            WriteWideLine(previous, c.Loc(), width, layer);
            previous = c.Loc();
        }
    }
}
