/*
 * Reads a DXF drawing and turns its entities into strokes, arcs, flashes and filled polygons on
 * the layers of a design. Run prepares the apertures and limits, has m_reader parse the file, and
 * lets ConvertAll send the model space entities through ConvertEntity, which picks the target
 * layers, and ConvertEntityOnLayer, which picks the converter for the type. A block reference goes
 * through ExpandInsert, which pushes it on m_stack and m_cells while the entities of its block
 * take the same path. DXFPointToDb applies that stack, the scale and the origin, so converters
 * hand it plain drawing coordinates. A converter that returns false ends the whole import, so an
 * entity that merely cannot be drawn returns true; m_oversize records that a coordinate did not
 * fit.
 */
#include "io/dxf/read/ImportDxf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>

#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Color.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "fab/PolyItemConvert.h"
#include "geom/DoublePoint.h"
#include "io/ReadLosses.h"
#include "io/dxf/read/ShxFont.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/dxf/DxfColour.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/polygon/ZandroPt.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "model/UndoRecorder.h"

namespace {

// The largest int as a double. RoundToDb refuses magnitudes from this value upwards, so 2147483646
// is the largest result; without the test the cast to int would be undefined for large values.
constexpr double kImportDbLimit = 2147483647.0;

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN, infinity and values out of
// range return false with out set to 0, so out can be read in either case.
bool RoundToDb(double v, int& out)
{
    const double r = std::round(v);
    if (!std::isfinite(r) || std::fabs(r) >= kImportDbLimit) {
        out = 0;
        return false;
    }
    out = static_cast<int>(r);
    return true;
}

// Brings a colour number into 1 to 255: 0 and negative numbers become 1, and 256 becomes 255.
int ClampColour(int c) { return c < 2 ? 1 : c > 255 ? 255 : c; }

// The arbitrary axis algorithm: the object coordinate system of an extrusion vector.
void ArbitraryAxis(const tagDXF3D& n, double& x, double& y, double& z)
{
    // The vector must not have zero length, as it is divided by here; DXFPointToDb tests for that
    // before it calls.
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    const double nx = n.x / len, ny = n.y / len, nz = n.z / len;
    double ax, ay, az;
    // The threshold of 1/64 picks a world axis that is not nearly parallel to the normal, so the
    // cross product keeps a usable length. For n = (0, 0, -1) the first branch gives the X axis
    // (-1, 0, 0) and the Y axis (0, 1, 0), which mirrors x and leaves y alone.
    if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) {
        ax = nz, ay = 0, az = -nx;  // world Y cross N
    } else {
        ax = -ny, ay = nx, az = 0;  // world Z cross N
    }
    const double al = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= al, ay /= al, az /= al;
    const double bx = ny * az - nz * ay, by = nz * ax - nx * az, bz = nx * ay - ny * ax;
    // The three results need the incoming x, y and z together, so they are computed in full before
    // any of them is overwritten.
    const double wx = x * ax + y * bx + z * nx;
    const double wy = x * ay + y * by + z * ny;
    const double wz = x * az + y * bz + z * nz;
    x = wx, y = wy, z = wz;
}

// Types that have no case here count as unmirrored and give 1.0. The dispatcher uses the result
// just for POINT entities; the other converters read the extrusion from their own entity.
double EntityZ(const CDXFEntity& e)
{
    switch (e.m_type) {
    case DXF_T_ARC: return static_cast<const CDXFArc&>(e).m_extrusion.z;
    case DXF_T_CIRCLE: return static_cast<const CDXFCircle&>(e).m_extrusion.z;
    case DXF_T_LINE: return static_cast<const CDXFLine&>(e).m_extrusion.z;
    case DXF_T_POINT: return static_cast<const CDXFPoint&>(e).m_extrusion.z;
    case DXF_T_POLYLINE: return static_cast<const CDXFPolyline&>(e).m_extrusion.z;
    case DXF_T_SOLID:
    case DXF_T_TRACE: return static_cast<const CDXFSolid&>(e).m_extrusion.z;
    case DXF_T_INSERT: return static_cast<const CDXFInsert&>(e).m_extrusion.z;
    default: return 1.0;
    }
}

}  // namespace

CImportDXF::CImportDXF(CLayerTable& design) : m_design(design) {}
CImportDXF::~CImportDXF() = default;

// Messages are grouped by the text before the first ": ", or by their first 80 characters if there
// is none. "Insert refused: block A inserts itself" and "Insert refused: nesting deeper..."
// therefore share one limit. Counting goes on past the limit so that LogLeftOut can tell how many
// were held back.
void CImportDXF::Log(const std::string& text)
{
    const std::size_t colon = text.find(": ");
    const std::string kind = text.substr(0, colon == std::string::npos ? 80 : colon);
    if (++m_logKinds[kind] <= kMaxLoggedOfAKind)
        AddLogLine(text, LOG_WARNING);
}

// Writes one closing line for each kind that went over its limit and then forgets the counts. It
// must come after the last call of Log in a run, or later messages would start a new count that
// nothing reports.
void CImportDXF::LogLeftOut()
{
    for (const auto& [kind, count] : m_logKinds)
        if (count > kMaxLoggedOfAKind)
            AddLogLine(std::to_string(count - kMaxLoggedOfAKind) + " more \"" + kind + "\" warnings not logged (" +
                           std::to_string(count) + " in all).",
                       LOG_WARNING);
    m_logKinds.clear();
}

// Converts a drawing point to database units in a fixed order: mirroring, enclosing inserts from
// the inside out, scale, origin, unit factor, rounding. An inch has 2540000 units and a millimetre
// 100000, so x = 2.5 at scale 1 and origin 0 gives 6350000 or, with Metric, 250000. The range of
// int thus ends near 845 inches or 21474 mm.
bool CImportDXF::DXFPointToDb(double x, double y, double z, TPt<int>& out)
{
    // An extrusion of exactly -1 in z means the entity is seen from behind, and for that direction
    // the arbitrary axis rule comes down to negating x. Other values leave the point as it is.
    if (z == -1.0)
        x = -x;
    // With m_transform off the inserts are skipped, and Track records nothing either.
    if (m_transform) {
        // The last insert pushed is the innermost, so its transform applies first and its result
        // is the input of the one around it. The loop form counts down to index 0 without an
        // unsigned wrap and does nothing for an empty stack.
        for (std::size_t k = m_stack.size(); k-- > 0;) {
            const CDXFInsert& ins = *m_stack[k];
            const CDXFBlock* block = m_reader.FindBlock(ins.m_block);
            if (!block)
                break;
            // The base point is taken off before scaling, so that it lands on the insertion point.
            // With base (1, 0), scale 2, rotation 90 degrees and insertion at (10, 5), the block
            // point (3, 0) becomes (4, 0), then (0, 4), then (10, 9).
            double px = (x - block->m_base.x) * ins.m_scaleX;
            double py = (y - block->m_base.y) * ins.m_scaleY;
            double pz = 0;
            const double a = DegreesToRadians(ins.m_rotation);
            const double c = std::cos(a), s = std::sin(a);
            const double rx = px * c - py * s, ry = px * s + py * c;
            px = rx + ins.m_point.x + m_cells[k].first * ins.m_columnSpacing;
            py = ry + ins.m_point.y + m_cells[k].second * ins.m_rowSpacing;
            pz = ins.m_point.z;
            const tagDXF3D& n = ins.m_extrusion;
            const bool plain = n.x == 0 && n.y == 0 && n.z == 1;
            // An extrusion shorter than 1e-5 has no usable direction and counts as none; this is
            // the guard for the division in ArbitraryAxis. The plain vector (0, 0, 1) needs no
            // turning.
            if (!plain && std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z) >= 1e-5)
                ArbitraryAxis(n, px, py, pz);
            x = px, y = py;
        }
    }
    const double f = m_settings.Metric ? 100000.0 : 2540000.0;
    int ox = 0, oy = 0;
    // The origin is subtracted after scaling, so it is given in scaled drawing units. Both axes
    // are converted before either result is tested, which leaves out fully set.
    const bool okX = RoundToDb((x * m_settings.Scale - m_settings.OriginX) * f, ox);
    const bool okY = RoundToDb((y * m_settings.Scale - m_settings.OriginY) * f, oy);
    out = {ox, oy};
    // The flag lets Run tell this failure from others and advise a smaller scale factor. A point
    // that failed is not tracked.
    if (!okX || !okY) {
        m_oversize = true;
        return false;
    }
    Track(out);
    return true;
}

// Uses the same scale and unit factor as DXFPointToDb but neither origin nor inserts. Callers that
// want a polyline width to grow with its block multiply by InsertScaleX first.
bool CImportDXF::DXFLengthToDb(double length, int& out)
{
    const double f = m_settings.Metric ? 100000.0 : 2540000.0;
    if (!RoundToDb(length * m_settings.Scale * f, out)) {
        m_oversize = true;
        return false;
    }
    return true;
}

// Keeps the lower left corner of the converted points, which Origin later moves to zero. The first
// point sets both values, since the members hold nothing meaningful until m_tracked is true.
void CImportDXF::Track(const TPt<int>& p)
{
    if (!m_transform)
        return;
    if (!m_tracked) {
        m_minX = p.x, m_minY = p.y;
        m_tracked = true;
        return;
    }
    m_minX = std::min(m_minX, p.x);
    m_minY = std::min(m_minY, p.y);
}

// Leaves out untouched on failure, whereas DXFPointToDb writes 0 for an axis that does not fit.
bool CImportDXF::ConvertPoint(double x, double y, double extrusionZ, CZandroPt& out)
{
    TPt<int> p;
    if (!DXFPointToDb(x, y, extrusionZ, p))
        return false;
    out = CZandroPt(p.x, p.y);
    return true;
}

bool CImportDXF::AddDraw(int layer, const TPt<double>& from, const TPt<double>& to, double extrusionZ, int dcode)
{
    return DrawDXFLine(layer, from, to, extrusionZ, dcode);
}

// Takes end points in drawing coordinates, so both pass through the current inserts before the
// stroke is made. Nothing is added unless both fit.
bool CImportDXF::DrawDXFLine(int layer, const TPt<double>& from, const TPt<double>& to, double z, int dcode)
{
    TPt<int> a, b;
    if (!DXFPointToDb(from.x, from.y, z, a) || !DXFPointToDb(to.x, to.y, z, b))
        return false;
    return AddStroke(layer, a, b, dcode);
}

// Finds a round aperture for a width in database units. An exact match wins at once; otherwise a
// new one is made if create allows it; otherwise the widest smaller one is taken, and failing that
// the narrowest of all. With rounds of 100, 250 and 400 and no creating, 300 gives the 250 and 50
// gives the 100. The result is -1 if no round aperture exists.
int CImportDXF::ApertureForWidth(int width, bool create)
{
    CApertureList* aps = m_design.GetApertureList();
    if (!aps)
        return -1;
    int below = -1, belowSize = 0, smallest = -1, smallestSize = 0;
    for (int d = 0; d <= 29999; ++d) {
        if (!aps->IsDefined(d, true) || aps->GetShape(d) != ApShapeRound)
            continue;
        const int size = aps->GetWidth(d);
        if (size == width)
            return d;
        if (size < width && (below < 0 || size > belowSize))
            below = d, belowSize = size;
        if (smallest < 0 || size < smallestSize)
            smallest = d, smallestSize = size;
    }
    // A width of 0 is never created. If no code is free or the table refuses the aperture, the
    // search result below still serves.
    if (create && width > 0) {
        const int d = aps->GetFreeDCode();
        if (d > 0 && aps->SetAperture(d, new CApRound(width, ApTypeThruHole)))
            return d;
    }
    return below >= 0 ? below : smallest;
}

// Makes a fresh aperture even if one of this width exists. The width is in inches whatever the
// Metric setting, so 0.01 gives 25400 units. A result of -1 is no error: ConvertEntityOnLayer then
// looks for a substitute.
int CImportDXF::NewLineAperture(double inches)
{
    CApertureList* aps = m_design.GetApertureList();
    int width = 0;
    if (!aps || !RoundToDb(inches * 2540000.0, width) || width <= 0)
        return -1;
    for (int d = 10; d <= 9999; ++d) {
        // Codes that the block map names are passed over even while undefined. ConvertEntity
        // defines such a code when the block first appears, and taking it here would flash the
        // block with the line aperture.
        if (aps->IsDefined(d) || m_settings.BlockMap.IsTarget(d))
            continue;
        if (aps->SetAperture(d, new CApRound(width, ApTypeThruHole)))
            return d;
        // The first free code gets the one attempt; a refusal by the table is not followed by a
        // try at the next code.
        return -1;
    }
    return -1;
}

// An undefined aperture counts as width 0.
int CImportDXF::StrokeWidth(int dcode) const
{
    CApertureList* aps = m_design.GetApertureList();
    return aps && aps->IsDefined(dcode, true) ? aps->GetWidth(dcode) : 0;
}

// Decides whether a stroke stays a line or arc item or becomes a filled outline. A negative limit
// keeps all as items, 0 keeps none, and a positive one keeps the widths below it: at 25400, a
// width of 25399 stays an item and 25400 becomes an outline.
bool CImportDXF::StrokeAsItem(int width) const { return m_widthLimit < 0 || (m_widthLimit > 0 && width < m_widthLimit); }

// Adds a straight stroke given in database units, either as an item or as a rectangle with flat
// ends. From (0, 0) to (100, 0) at width 20 the normal offset is (0, 10), which gives the corners
// (0, 10), (0, -10), (100, -10) and (100, 10).
bool CImportDXF::AddStroke(int layer, const TPt<int>& a, const TPt<int>& b, int dcode)
{
    CLayer* l = m_design.GetLayer(layer);
    if (!l)
        return false;
    const int s = StrokeWidth(dcode);
    if (StrokeAsItem(s))
        return l->AddDraw(a, b, dcode, 0, 0, 0, true);
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    // Without a length there is no direction to build the rectangle from, so nothing is drawn and
    // the import goes on.
    if (len == 0)
        return true;
    const double nx = -dy / len * s / 2.0, ny = dx / len * s / 2.0;
    const auto at = [](double x, double y) {
        return TPt<int>(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    };
    return AddFilled(layer, {at(a.x + nx, a.y + ny), at(a.x - nx, a.y - ny), at(b.x - nx, b.y - ny), at(b.x + nx, b.y + ny)},
                     dcode);
}

// Applies the same width rule as AddStroke to an arc. All points are in database units, and the
// radius is measured from start alone; the end point gives just the closing angle.
bool CImportDXF::AddArcItem(int layer, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                            int dcode)
{
    CLayer* l = m_design.GetLayer(layer);
    if (!l)
        return false;
    const int s = StrokeWidth(dcode);
    if (StrokeAsItem(s))
        return l->AddArc(start, centre, end, cw, dcode, 0, 0, 0, true);
    // The band of the arc: outer arc out, inner arc back.
    const double r = std::hypot(start.x - centre.x, start.y - centre.y);
    const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
    const double a1 = std::atan2(end.y - centre.y, end.x - centre.x);
    const double h = s / 2.0;
    const auto polar = [&](double rad, double a) {
        return TPt<int>(static_cast<int>(std::lround(centre.x + rad * std::cos(a))),
                        static_cast<int>(std::lround(centre.y + rad * std::sin(a))));
    };
    auto poly = std::make_unique<CPolygon>();
    // If half the width reaches the radius there is no inner arc. With radius 50 and width 120 the
    // shape is the centre, the outer arc at 110 and a closing edge back to the centre, a sector
    // instead of a band.
    const double inner = h < r ? r - h : 0;
    poly->AddCrn(polar(inner, a0));
    poly->AddCrn(polar(r + h, a0));
    // A corner flagged as a centre turns the step between its neighbours into an arc, so it must
    // stand between the two end points of that arc.
    poly->AddCrn(centre, true, cw);
    poly->AddCrn(polar(r + h, a1));
    if (h < r) {
        poly->AddCrn(polar(inner, a1));
        // The inner arc is followed from the end back to the start, so its turn is the opposite of
        // the outer one.
        poly->AddCrn(centre, true, !cw);
        poly->AddCrn(polar(inner, a0));
    }
    poly->Close(true);
    CDbPoly item(std::move(poly));
    item.SetDCode(dcode);
    item.SetRaster(true);
    return l->AddItem(&item, SLOT_INDEXED, true, false);
}

// Draws an arc whose width runs from w0 to w1. Its sides are not circular, so both are cut into
// chords. The half width is interpolated: from 20 to 40 it is 15 halfway along.
bool CImportDXF::AddTaperedArc(int layer, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                               int w0, int w1, int dcode)
{
    const double r = std::hypot(start.x - centre.x, start.y - centre.y);
    const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
    const double a1 = std::atan2(end.y - centre.y, end.x - centre.x);
    double sweep = cw ? a0 - a1 : a1 - a0;
    // Angles from atan2 jump at 180 degrees. From 170 to -170 counterclockwise the difference is
    // -340, and one added turn makes it 20. Equal angles become a full turn.
    while (sweep <= 0)
        sweep += 2 * kDPi;
    // The angle for each chord is held between 1 and 90 degrees, which keeps the division below
    // from zero and the number of points bounded. A sweep of 95 degrees at 10 degrees for each
    // chord takes 10 steps and so 11 points a side.
    const double chord = std::clamp(GetDesignEnv().SegmentArcs.ChordAngle, 1.0, 90.0) * kDPi / 180.0;
    const int steps = std::max(1, static_cast<int>(std::ceil(sweep / chord)));
    std::vector<TPt<int>> outer, inner;
    for (int k = 0; k <= steps; ++k) {
        const double f = static_cast<double>(k) / steps;
        const double a = cw ? a0 - f * sweep : a0 + f * sweep;
        const double h = (w0 + (w1 - w0) * f) / 2.0;
        const auto at = [&](double rad) {
            return TPt<int>(static_cast<int>(std::lround(centre.x + rad * std::cos(a))),
                            static_cast<int>(std::lround(centre.y + rad * std::sin(a))));
        };
        outer.push_back(at(r + h));
        // On a tight arc with a large width the inner side would pass through the centre and come
        // out opposite; holding the radius at 0 stops it there.
        inner.push_back(at(std::max(0.0, r - h)));
    }
    // Out along the outer side, back along the inner one; a zero width end is a point.
    std::vector<TPt<int>> band(outer);
    band.insert(band.end(), inner.rbegin(), inner.rend());
    return AddFilled(layer, band, dcode);
}

// Adds a closed filled polygon after removing repeated corners, including a last one equal to the
// first: A, A, B, C, A becomes A, B, C. Fewer than three distinct corners enclose nothing, and the
// shape is dropped with true so that a collapsed solid does not end the import.
bool CImportDXF::AddFilled(int layer, const std::vector<TPt<int>>& corners, int dcode)
{
    CLayer* l = m_design.GetLayer(layer);
    if (!l)
        return false;
    std::vector<TPt<int>> pts;
    for (const TPt<int>& p : corners)
        if (pts.empty() || pts.back() != p)
            pts.push_back(p);
    while (pts.size() > 1 && pts.front() == pts.back())
        pts.pop_back();
    if (pts.size() < 3)
        return true;
    auto poly = std::make_unique<CPolygon>(pts.data(), static_cast<unsigned>(pts.size()));
    poly->Close(true);
    CDbPoly item(std::move(poly));
    item.SetDCode(dcode);
    item.SetRaster(true);
    return l->AddItem(&item, SLOT_INDEXED, true, false);
}

// Turns the outline collected by ConvertPolyline into one polygon. A negative layer means that
// nothing is waiting, so the call is harmless at any time.
void CImportDXF::FlushPolygon()
{
    if (m_pending.layer < 0)
        return;
    Pending p = std::move(m_pending);
    // A move need not clear the layer number. Resetting it here makes sure the same outline cannot
    // be added again, also when the function returns early below.
    m_pending = Pending();
    CLayer* l = m_design.GetLayer(p.layer);
    if (!l || p.corners.size() < 3)
        return;
    auto poly = std::make_unique<CPolygon>();
    // Repeated corners are dropped, but a corner that is an arc centre is kept even if it equals
    // the one before, because the arc needs it. The three lists run in parallel and share the
    // index k.
    for (std::size_t k = 0; k < p.corners.size(); ++k)
        if (k == 0 || p.arcCentre[k] || p.corners[k] != p.corners[k - 1])
            poly->AddCrn(p.corners[k], p.arcCentre[k], p.clockwise[k]);
    poly->Close(true);
    CDbPoly item(std::move(poly));
    item.SetDCode(p.dcode);
    item.SetRaster(true);
    l->AddItem(&item, SLOT_INDEXED, true, false);
}

// The product of the X scales of all open inserts: a scale of 2 inside one of 3 gives 6, and
// outside blocks it is 1. Y scales are not considered, so under uneven scaling widths follow X.
double CImportDXF::InsertScaleX() const
{
    double s = 1.0;
    for (const CDXFInsert* ins : m_stack)
        s *= ins->m_scaleX;
    return s;
}

// Performs one complete import. It returns true whatever happens; the outcome is kept in
// m_succeeded, which callers read through Succeeded.
bool CImportDXF::Run(const tagDXFIMPORT& settings)
{
    m_oversize = false;
    m_succeeded = false;
    {
        char text[400];
        std::snprintf(text, sizeof text, "Importing DXF file: %.300s.\n", settings.FileName.c_str());
        AddLogLine(text, LOG_INFORMATION);
    }
    // The settings must be stored before the apertures are made, as NewLineAperture reads the
    // block map from m_settings.
    m_settings = settings;
    if (m_settings.LineWidth != 0)
        m_lineDcode = NewLineAperture(m_settings.LineWidth);
    // Without a text width of its own, text shares the line aperture.
    m_textDcode = m_settings.TextLineWidth != 0 ? NewLineAperture(m_settings.TextLineWidth) : m_lineDcode;
    m_widthLimit = -1;
    if (m_settings.PolylineWidthLimit >= 0) {
        int w = 0;
        // The limit comes in inches, so 0.1 becomes 254000 units. A negative setting, or one too
        // large to convert, leaves -1, which means no limit; 0 is kept, since it has a meaning of
        // its own in StrokeAsItem.
        m_widthLimit = RoundToDb(m_settings.PolylineWidthLimit * 2540000.0, w) ? w : -1;
    }
    m_counts = DxfImportCounts();
    // Cleared before OpenReport, which may itself log a warning that belongs to this run.
    m_logKinds.clear();
    OpenReport();
    m_tracked = false;
    m_expanded = 0;
    m_expansionCapped = false;

    SetPrompt("Import DXF", "reading DXF file...");
    const ProgressHandle progress = BeginProgress("reading DXF file...");
    m_progress = progress;
    BeginAbortCheck(true);
    CApertureList* aps = m_design.GetApertureList();
    // The call hands back the former setting, which is restored after the import.
    const bool bulk = aps ? aps->SetReportWarnings(false) : false;
    bool ok = false;
    // Everything up to EndUndoFrame becomes a single undo step. An import that stops halfway is
    // not rolled back here; what it added belongs to that step.
    UndoRecorder().BeginUndoFrame();
    try {
        if (m_reader.Read(m_settings.FileName, m_settings.FileName, progress)) {
            // A drawing cut short keeps what was read; the log says where it ends.
            if (m_reader.EndedEarly()) {
                const std::string& in = m_reader.EndedInSection();
                AddLogLine("\"" + m_settings.FileName + "\" ends at line " + std::to_string(m_reader.LinesRead()) +
                               (in.empty() ? std::string(" without its EOF")
                                           : " inside its " + in + " section, without its ENDSEC and EOF") +
                               ": the rest of the drawing is missing.",
                           LOG_WARNING);
                NoteFileReadWithLosses();
            }
            // Layers are emptied after the file has been read, so an unreadable file leaves them
            // alone. Several DXF layers may share a target, and the set makes sure it is cleared
            // once. Targets count from 1 and GetLayer from 0.
            if (m_settings.ClearMergeLayers) {
                std::set<int> emptied;
                for (const auto& targets : m_settings.LayerMap.layers)
                    for (int t : targets)
                        if (emptied.insert(t).second)
                            if (CLayer* l = m_design.GetLayer(t - 1))
                                l->Clear(false);
            }
            SetPromptText("converting entities...");
            ok = ConvertAll();
            if (const int weighted = m_reader.LinesWithLineweight(); weighted > 0)
                AddLogLine(std::to_string(weighted) +
                               " LINE(s) carry a lineweight (group 370), which the import does not read: "
                               "drawn with the line aperture.",
                           LOG_WARNING);
            // Smoothing runs inside the try block, so a user abort during it also marks the import
            // as failed.
            if (ok && !m_oversize && m_settings.AdvancedSmoothing)
                SmoothLayers();
        }
    } catch (const CMallocException&) {
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
        ok = false;
    } catch (const CCommandAbortException&) {
        AddLogLine("User Abort", LOG_WARNING);
        ok = false;
    } catch (...) {
        AddLogLine("Unknown exception failure during Import DXF.", LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", "Unknown exception failure during Import DXF.");
        ok = false;
    }
    // The catches above let no exception pass, so this clean-up runs after each outcome: the undo
    // frame, the aperture warnings, the abort check and the progress display are all put back.
    UndoRecorder().EndUndoFrame("Import DXF");
    if (aps)
        aps->SetReportWarnings(bulk);
    EndAbortCheck();
    EndProgress(progress);
    const bool reported = CloseReport();
    SetPrompt(nullptr, nullptr);
    // Has to follow CloseReport, which can still log that the report was not written.
    LogLeftOut();

    // Oversize is tested first because such a run usually has ok set to false as well and would
    // otherwise get the less helpful message.
    if (m_oversize)
        AddLogLine("Import Aborted: Over/Undersize; try a smaller scale factor.", LOG_WARNING);
    else if (!ok)
        AddLogLine("Import aborted.", LOG_WARNING);
    else
        AddLogLine("Import Complete.", LOG_INFORMATION);
    m_succeeded = ok && !m_oversize;
    // The question comes last in the condition, so it appears just after a successful import with
    // a written report, and never while a macro runs.
    if (m_succeeded && reported && !GetDesignEnv().MacroRunning &&
        ShowMessage(MsgYesNo | MsgIconQuestion, "Import DXF", "View Import DXF Report?") == IdYes)
        ViewTextFile("Import DXF", m_settings.ReportFile, false);
    // Runs after the import's undo frame has been closed and opens one of its own, so the shift
    // can be undone separately.
    Origin();
    return true;
}

namespace {

const char kReportSeparator[] =
    "-------------------------------------------------------------------------------\n";

// The format must contain exactly one %ld. Passing the count as long here widens the int counters
// to the type that conversion expects. Lines are cut at 119 characters.
void ReportLine(std::string& out, const char* format, long value)
{
    char line[120];
    std::snprintf(line, sizeof line, format, value);
    out += line;
    out += '\n';
}

}  // namespace

// Starts the report in memory; the text reaches the file in CloseReport. A report file that cannot
// be opened is logged and m_report stays null, but the import goes on.
void CImportDXF::OpenReport()
{
    m_report.reset();
    m_reportText.clear();
    if (m_settings.ReportFile.empty())
        return;
    auto file = std::make_unique<CAtomicFile>();
    if (!file->Open(m_settings.ReportFile)) {
        Log("No report: " + file->Error());
        return;
    }
    m_report = std::move(file);
    m_reportText = kReportSeparator;
    m_reportText += "  Pradelix(tm) Import DXF Info\n";
    const std::time_t now = std::time(nullptr);
    const char* when = std::ctime(&now);
    // The text from ctime ends with its own newline, which is why the substitute for a null result
    // is a newline too.
    m_reportText += "  " + GetDesignEnv().DesignName + ":" + m_settings.FileName + " - " + (when ? when : "\n");
    m_reportText += kReportSeparator;
}

// Completes the report and writes it. The result is true just when the file was written and
// committed, which decides whether Run offers to show it.
bool CImportDXF::CloseReport()
{
    if (!m_report)
        return false;
    std::string& r = m_reportText;
    const DxfImportCounts& n = m_counts;
    ReportLine(r, "Maximum INSERT nesting level:  %ld", n.deepestNesting);
    ReportLine(r, "Number INSERT entities:        %ld", n.inserts);
    r += kReportSeparator;
    r += "Entities:\n";
    const std::pair<const char*, int> lines[] = {
        {"      Number of texts:  %ld", n.texts},       {"     Number of mtexts:  %ld", n.mtexts},
        {"     Number of shapes:  %ld", n.shapes},      {"      Number of lines:  %ld", n.lines},
        {"Lines with lineweight:  %ld", m_reader.LinesWithLineweight()},
        {"    Number of circles:  %ld", n.circles},     {"   Number of ellipses:  %ld", n.ellipses},
        {"       Number of arcs:  %ld", n.arcs},        {"     Number of traces:  %ld", n.traces},
        {"     Number of solids:  %ld", n.solids},      {"    Number of splines:  %ld", n.splines},
        {"   Number of polygons:  %ld", n.polylines},   {"        Polygon lines:  %ld", n.polylineSegments},
        {"         Polygon arcs:  %ld", n.polylineArcs}, {"            3D meshes:  %ld", n.meshes3d},
        {"      Polyface meshes:  %ld", n.polyfaceMeshes}, {" Number of dimensions:  %ld", n.dimensions},
        {"     Number of points:  %ld", n.points},
    };
    // Kinds that did not occur are left out, so the entity section lists nonzero counts.
    for (const auto& [format, value] : lines)
        if (value != 0)
            ReportLine(r, format, value);
    r += kReportSeparator;
    r += "Font Styles:\n";
    r += m_reader.StyleReport();
    r += kReportSeparator;
    // Taking the file out of m_report first means it is released on every way out and a second
    // call finds nothing to close.
    std::unique_ptr<CAtomicFile> file = std::move(m_report);
    if (!file->Write(r) || !file->Commit()) {
        Log("Report not written: " + file->Error());
        return false;
    }
    return true;
}

// Joins strokes into polylines, restores arcs from short segments and rounds the joints, layer by
// layer. The order matters, as the later steps work on the polygons that the earlier ones produce.
// Returns the number of fillets that could not be made.
int CImportDXF::SmoothLayers()
{
    // The set leaves one entry for a target named by several DXF layers; empty layers are skipped
    // so that they do not count in the progress.
    std::set<int> targets;
    for (const auto& list : m_settings.LayerMap.layers)
        for (int t : list)
            if (CLayer* l = m_design.GetLayer(t - 1); l && !l->IsEmpty(true))
                targets.insert(t);
    const int steps = 3 * static_cast<int>(targets.size());
    SetProgressPos(m_progress, 0);
    auto list = std::make_unique<CAnalysisErrorList>();
    list->name = StringId("DXF Import: Poly Fillet Errors");
    list->startTime = CurrentTime();
    std::vector<PolyFilletFailure> failures;
    int step = 0;
    const auto advance = [&] {
        ++step;
        // Three steps belong to each layer, so with four layers there are 12 steps and the first
        // layer ends at 25 percent.
        SetProgressPos(m_progress, static_cast<int>(std::lround(100.0 * step / std::max(1, steps))));
    };
    for (int t : targets) {
        CLayer* l = m_design.GetLayer(t - 1);
        char text[64];
        std::snprintf(text, sizeof text, "L%d: Building polylines...", t);
        SetPromptText(text);
        l->BuildPolylines(m_settings.JoinTolerance, false, nullptr, 0);
        advance();
        std::snprintf(text, sizeof text, "L%d: Unsegment Arcs...", t);
        SetPromptText(text);
        l->UnsegmentPolygonArcs(m_settings.ArcMinPoints, m_settings.ArcDeviation, nullptr, 0);
        advance();
        std::snprintf(text, sizeof text, "L%d: Fillet Joints...", t);
        SetPromptText(text);
        l->FilletPolygonJoints(m_settings.FilletMinAngle, m_settings.FilletMaxAngle, m_settings.FilletRadius, nullptr,
                               0, &failures);
        advance();
    }
    for (const PolyFilletFailure& f : failures)
        list->Append(new CPolyFilletError(const_cast<CDbItem*>(f.item), f.corner, f.radius, f.minimum, f.maximum,
                                          f.cornerAngle));
    // The count is taken before the list is released, since it is needed for the message
    // afterwards. With no failures the list is not handed over and is deleted on return.
    const int count = list->GetCount();
    if (count > 0) {
        list->stopTime = CurrentTime();
        AddAnalysisErrorList(AnalysisResults(), list.release());
        char text[120];
        std::snprintf(text, sizeof text, "Unable to insert %d fillets, use Navigator to view errors.", count);
        ShowMessage(MsgOk | MsgIconInformation, "Note", text);
    }
    return count;
}

// Shifts each target layer so that the lowest tracked x and y become 0: a minimum of (5000, -200)
// gives the offset (-5000, 200). Without a tracked point there is no minimum and nothing moves.
void CImportDXF::Origin()
{
    if (!m_settings.PlaceAtOrigin || !m_tracked)
        return;
    UndoRecorder().BeginUndoFrame();
    std::set<int> moved;
    // A layer that is the target of several DXF layers must move once; a second shift would take
    // it past the origin.
    for (const auto& targets : m_settings.LayerMap.layers)
        for (int t : targets)
            if (moved.insert(t).second)
                if (CLayer* l = m_design.GetLayer(t - 1))
                    l->OffsetItems(TPt<int>(-m_minX, -m_minY));
    UndoRecorder().EndUndoFrame("Change Origin");
}

// Converts the model space in file order and stops at the first entity that returns false.
bool CImportDXF::ConvertAll()
{
    const auto& entities = m_reader.ModelSpace().m_entities;
    const long long n = static_cast<long long>(entities.size());
    long long i = 0;
    for (const auto& e : entities) {
        // A line without a line type takes that of its layer. It is written into the entity
        // because ConvertLine looks there and nowhere else.
        if (e->m_type == DXF_T_LINE && e->m_lineType.empty())
            if (const CDXFLayer* layer = m_reader.FindLayer(e->m_layer))
                e->m_lineType = layer->m_lineType;
        if (!ConvertEntity(*e, nullptr, 0))
            return false;
        ++i;
        // Conversion fills the second half of the progress range: after one of four entities it
        // stands at 62.
        SetProgressPos(m_progress, static_cast<int>(50 + 50 * i / std::max(1LL, n)));
        CheckAbort();
    }
    FlushPolygon();
    return true;
}

// Goes through all layers on each call, which is why ExpandInsert asks for it at intervals and not
// for every entity.
long long CImportDXF::DesignItemCount() const
{
    long long items = 0;
    for (int n = 0; n < m_design.GetCount(); ++n)
        if (const CLayer* layer = m_design.GetLayer(n))
            items += layer->GetSlotCount();
    return items;
}

// Converts the entities of a block once for each cell of the insert. A block that is not found
// returns false and ends the import; an insert refused for its nesting or size returns true, so
// the rest of the drawing is still read. The level is 0 for an insert in model space.
bool CImportDXF::ExpandInsert(const CDXFInsert& insert, const std::string& layerName, int level)
{
    const CDXFBlock* block = m_reader.FindBlock(insert.m_block);
    if (!block) {
        char text[200];
        std::snprintf(text, sizeof text, "Block not found: %.120s", insert.m_block.c_str());
        Log(text);
        return false;
    }
    // What an insert refused leaves out is lost: a batch run says so with its exit code.
    const auto refuse = [this](const std::string& why) {
        Log("Insert refused: " + why);
        NoteFileReadWithLosses();
        return true;
    };
    // Compares with all open inserts, so indirect loops are found too: if A contains B and B
    // contains A, the inner insert of A is refused while A and B are on the stack.
    for (const CDXFInsert* on : m_stack)
        if (on->m_block == insert.m_block)
            return refuse("block " + insert.m_block + " inserts itself");
    if (level >= kMaxNesting)
        return refuse("nesting deeper than 64 at block " + insert.m_block);
    // Counts below 1 mean a single cell. The product is taken in 64 bits, as 100000 by 100000
    // would overflow an int before the limit could catch it.
    const long long columns = std::max(1, insert.m_columns), rows = std::max(1, insert.m_rows);
    if (columns * rows > kMaxArrayCells)
        return refuse("array of more than 1000000 cells at block " + insert.m_block);
    // Every cell is a step of its own: an array of arrays of an empty block converts nothing and
    // would still run through the product of their cells.
    const auto step = [&] {
        ++m_expanded;
        // The step limit is tested each time, the costly item count at every 1024th step. Cells
        // and entities both count, so a 10 by 10 array of a block with 5 entities takes 600 steps,
        // more if it holds inserts.
        if (m_expanded <= kMaxExpansionSteps && (m_expanded % 1024 != 0 || DesignItemCount() <= kMaxExpandedItems))
            return true;
        if (!m_expansionCapped)
            refuse(m_expanded > kMaxExpansionSteps
                       ? "more than 5000000 entities and array cells from blocks in the drawing"
                       : "more than 4000000 items in the design while blocks were expanded");
        // Once set, the flag ends the loops of all enclosing inserts as well and keeps the warning
        // to one. Run clears it for the next import.
        m_expansionCapped = true;
        return false;
    };
    for (long long r = 0; r < rows && !m_expansionCapped; ++r)
        for (long long c = 0; c < columns && !m_expansionCapped; ++c) {
            if (!step())
                break;
            CheckAbort();
            m_counts.deepestNesting = std::max(m_counts.deepestNesting, level);
            // The insert and its cell must be on the stacks before any entity is converted,
            // because DXFPointToDb reads both at the same index. They are taken off together
            // before the failure is returned.
            m_stack.push_back(&insert);
            m_cells.emplace_back(static_cast<int>(c), static_cast<int>(r));
            bool ok = true;
            for (const auto& e : block->m_entities) {
                if (!step())
                    break;
                // Inside a block a line without a line type first takes the one of the block, then
                // that of its layer. The result stays in the stored entity, so later cells and
                // inserts find it set.
                if (e->m_type == DXF_T_LINE && e->m_lineType.empty()) {
                    e->m_lineType = block->m_lineType;
                    if (e->m_lineType.empty())
                        if (const CDXFLayer* l = m_reader.FindLayer(e->m_layer))
                            e->m_lineType = l->m_lineType;
                }
                // The layer of the insert is handed down for entities on layer "0", and the level
                // rises by one for inserts within the block.
                if (!ConvertEntity(*e, &layerName, level + 1)) {
                    ok = false;
                    break;
                }
            }
            m_stack.pop_back();
            m_cells.pop_back();
            if (!ok)
                return false;
        }
    return true;
}

// Gives an unnamed design layer the DXF name and sets its display colours; a name already present
// is kept. Leading digits with "_" are cut, so "12_TOP" becomes "TOP", while "3D" and "12_" stay
// whole.
void CImportDXF::NameLayer(CLayer& layer, const std::string& dxfName, int colour)
{
    if (layer.LyrName.empty()) {
        std::size_t k = 0;
        while (k < dxfName.size() && dxfName[k] >= '0' && dxfName[k] <= '9')
            ++k;
        // A name of digits and "_" alone keeps them: an empty name would not name the layer.
        std::string base = k > 0 && k + 1 < dxfName.size() && dxfName[k] == '_' ? dxfName.substr(k + 1) : dxfName;
        std::string name = base;
        const auto taken = [&](const std::string& candidate) {
            for (int n = 0; n < m_design.GetCount(); ++n)
                if (CLayer* other = m_design.GetLayer(n); other && candidate == other->LyrName)
                    return true;
            return false;
        };
        // A name used by another layer gets a number starting at 2, so a second "TOP" becomes
        // "TOP2" and a third "TOP3".
        for (int suffix = 2; taken(name) && suffix < 100000; ++suffix)
            name = base + std::to_string(suffix);
        layer.SetLyrName(name.c_str());
    }
    layer.SetVisible(1, false);
    const int index = ColorIndexFromRgb(AciToRgb(colour));
    layer.FlashColor = static_cast<uint32_t>(index);
    layer.DrawColor = static_cast<uint32_t>(index);
}

bool CImportDXF::FlashAt(int layer, const tagDXF3D& at, double z, int dcode)
{
    TPt<int> p;
    if (!DXFPointToDb(at.x, at.y, z, p))
        return false;
    CLayer* l = m_design.GetLayer(layer);
    return l && l->AddFlash(p, dcode, 0, 0, 0, true);
}

// Works out which design layers an entity goes to and converts it once for each. The order of the
// mapping settings is: all to the current layer, then by colour, then by the layer map, and
// without a map by colour or to the current layer.
bool CImportDXF::ConvertEntity(const CDXFEntity& e, const std::string* parentLayer, int level)
{
    std::string name = e.m_layer;
    // By the DXF rule, a block entity on layer "0" belongs to the layer of its insert. As the
    // resolved name is handed on, this also works through several levels: an entity on "0"
    // inserted on "PADS" is treated as "PADS".
    if (name == "0" && parentLayer && *parentLayer != "0")
        name = *parentLayer;
    const tagDXFLAYERMAP& map = m_settings.LayerMap;
    const bool named = map.Count() > 0 && !m_settings.MapAllToCurrent;
    int mapIndex = -1;
    if (named) {
        mapIndex = map.Find(name);
        const bool noTargets = mapIndex < 0 || map.TargetCount(mapIndex) == 0;
        // An entity on a layer without targets is skipped, but not an insert, because the entities
        // of its block may lie on layers that are mapped.
        if (e.m_type != DXF_T_INSERT && noTargets && !m_settings.MapByColour)
            return true;
    }
    int flashCode = 0;
    if (e.m_type == DXF_T_INSERT) {
        const auto& insert = static_cast<const CDXFInsert&>(e);
        // A block with a mapped code is not expanded; a flash of that aperture takes its place.
        flashCode = m_settings.BlockMap.FirstTarget(insert.m_block);
        if (flashCode == 0) {
            // Expansion happens once and before the loop over the destinations, since each entity
            // of the block finds its own. Just the attributes of the insert go on from here.
            if (!ExpandInsert(insert, name, level))
                return false;
            ++m_counts.inserts;
            if (insert.m_attributes.empty())
                return true;
        }
    }
    const CDXFLayer* dxfLayer = m_reader.FindLayer(name);
    std::vector<std::pair<int, int>> destinations;  // layer index, colour
    const int last = m_design.GetCount() - 1;
    if (last < 0)
        return false;
    // A negative m_currentLayer means that the active layer of the design is used. The clamp keeps
    // either one within the table.
    const int current = std::clamp(m_currentLayer >= 0 ? m_currentLayer : GetDesignEnv().ActiveLayer, 0, last);
    if (m_settings.MapAllToCurrent) {
        destinations.emplace_back(current, ClampColour(e.m_colour));
    } else if (named && m_settings.MapByColour) {
        int k = e.m_colour;
        // A colour outside 1 to 255 is no colour of its own, so that of the layer decides. Colour
        // 7 then goes to layer index 6.
        if ((k < 1 || k > 255) && dxfLayer)
            k = dxfLayer->m_colour;
        destinations.emplace_back(k < 2 ? 0 : k - 1, ClampColour(k));
    } else if (named) {
        const int c = ClampColour(dxfLayer ? dxfLayer->m_colour : 0);
        if (mapIndex >= 0)
            for (int t : map.layers[static_cast<std::size_t>(mapIndex)])
                destinations.emplace_back(t - 1, c);
    } else {
        const int c = ClampColour(e.m_colour);
        destinations.emplace_back(m_settings.MapByColour ? c - 1 : current, c);
    }
    for (auto& [index, colour] : destinations) {
        // Targets beyond the table go to its last layer: in a design of 16 layers, colour 200
        // gives index 199 and ends at 15.
        index = std::clamp(index, 0, last);
        CLayer* layer = m_design.GetLayer(index);
        if (!layer)
            return false;
        NameLayer(*layer, name, colour);
        if (flashCode != 0) {
            FlushPolygon();
            CApertureList* aps = m_design.GetApertureList();
            // A mapped code without an aperture gets a round one of 2540 units, a thousandth of an
            // inch, so that the flash has something to refer to. If that fails, this destination
            // is skipped.
            if (aps && !aps->IsDefined(flashCode, true) && !aps->SetAperture(flashCode, new CApRound(2540, ApTypeThruHole)))
                continue;
            const auto& insert = static_cast<const CDXFInsert&>(e);
            if (!FlashAt(index, insert.m_point, insert.m_extrusion.z, flashCode))
                return false;
            ++m_counts.inserts;
            continue;
        }
        // The block itself was expanded above, so what remains for this layer is the text of the
        // attributes.
        if (e.m_type == DXF_T_INSERT) {
            FlushPolygon();
            int d = m_lineDcode;
            CApertureList* aps = m_design.GetApertureList();
            if (d < 0 || !aps || !aps->IsDefined(d, true))
                d = ApertureForWidth(1, m_settings.CreateApertures != 0);
            if (d < 0)
                continue;
            for (const CDXFAttrib& a : static_cast<const CDXFInsert&>(e).m_attributes) {
                // Bit 1 marks an attribute as invisible.
                if (a.m_flags & 1)
                    continue;
                DxfTextSpec spec;
                spec.text = a.m_text;
                spec.style = a.m_style;
                spec.insert = a.m_align1;
                spec.height = a.m_height;
                spec.widthFactor = a.m_xScale;
                spec.oblique = a.m_oblique;
                spec.rotation = a.m_rotation;
                spec.generation = a.m_generation;
                spec.z = a.m_extrusion.z;
                if (!ConvertText(spec, index, d))
                    return false;
            }
            continue;
        }
        if (!ConvertEntityOnLayer(e, name, index))
            return false;
    }
    return true;
}

// Picks the converter by entity type and counts the entity. Types without a case are passed over
// with true.
bool CImportDXF::ConvertEntityOnLayer(const CDXFEntity& e, const std::string&, int layer)
{
    FlushPolygon();
    int d = m_lineDcode;
    CApertureList* aps = m_design.GetApertureList();
    if (d < 0 || !aps || !aps->IsDefined(d, true)) {
        // Without a usable line aperture this asks for width 1, which finds or makes such a round
        // one or falls back to the narrowest that exists. If there is none at all the entity is
        // skipped.
        d = ApertureForWidth(1, m_settings.CreateApertures != 0);
        if (d < 0)
            return true;
    }
    const double z = EntityZ(e);
    switch (e.m_type) {
    case DXF_T_3DFACE: return Convert3DFace(static_cast<const CDXF3DFace&>(e), layer, d);
    case DXF_T_ARC:
        ++m_counts.arcs;
        return ConvertArc(static_cast<const CDXFArc&>(e), layer, d);
    case DXF_T_CIRCLE:
        ++m_counts.circles;
        return ConvertCircle(static_cast<const CDXFCircle&>(e), layer, d);
    case DXF_T_DIMENSION: {
        ++m_counts.dimensions;
        const auto& dim = static_cast<const CDXFDimension&>(e);
        // A dimension is drawn through the block that holds its picture, by way of an insert made
        // on the spot. ExpandInsert puts its address on m_stack but takes it off again before
        // returning, so a local object is enough. The stack size equals the nesting level.
        CDXFInsert insert;
        insert.AssignFromDimension(dim);
        insert.m_columns = insert.m_rows = 1;
        insert.m_scaleX = insert.m_scaleY = insert.m_scaleZ = 1;
        return ExpandInsert(insert, e.m_layer, static_cast<int>(m_stack.size()));
    }
    case DXF_T_HATCH: return ConvertHatch(static_cast<const CDXFHatch&>(e), layer, d);
    case DXF_T_LINE: return ConvertLine(static_cast<const CDXFLine&>(e), layer, d);
    case DXF_T_POINT:
        ++m_counts.points;
        return FlashAt(layer, static_cast<const CDXFPoint&>(e).m_location, z, d);
    case DXF_T_POLYLINE: {
        const auto& p = static_cast<const CDXFPolyline&>(e);
        // Bits 2 and 4 mark curve-fit and spline-fit polylines, which are left out and not
        // counted.
        if (p.m_flags & 6)
            return true;
        // The mesh bits are tested before the plain case, as the vertices of a mesh or polyface do
        // not form a single path.
        if (p.m_flags & 16) {
            ++m_counts.meshes3d;
            return ConvertMesh(p, layer, d);
        }
        if (p.m_flags & 64) {
            ++m_counts.polyfaceMeshes;
            return ConvertPolyface(p, layer, d);
        }
        ++m_counts.polylines;
        return ConvertPolyline(p, layer, d);
    }
    case DXF_T_SOLID:
        ++m_counts.solids;
        return ConvertSolid(static_cast<const CDXFSolid&>(e), layer, d);
    case DXF_T_TRACE:
        ++m_counts.traces;
        return ConvertSolid(static_cast<const CDXFSolid&>(e), layer, d);
    case DXF_T_TEXT: {
        ++m_counts.texts;
        const auto& t = static_cast<const CDXFText&>(e);
        DxfTextSpec spec;
        spec.text = t.m_text;
        spec.style = t.m_style;
        spec.insert = t.m_align1;
        spec.height = t.m_height;
        spec.widthFactor = t.m_xScale;
        spec.oblique = t.m_oblique;
        spec.rotation = t.m_rotation;
        spec.generation = t.m_generation;
        spec.z = t.m_extrusion.z;
        return ConvertText(spec, layer, TextDcode(d));
    }
    case DXF_T_MTEXT:
        ++m_counts.mtexts;
        return ConvertMText(static_cast<const CDXFMText&>(e), layer, TextDcode(d));
    case DXF_T_SHAPE:
        ++m_counts.shapes;
        return ConvertShape(static_cast<const CDXFShape&>(e), layer, d);
    case DXF_T_ELLIPSE:
        ++m_counts.ellipses;
        return ConvertEllipse(static_cast<const CDXFEllipse&>(e), layer, d);
    case DXF_T_SPLINE:
        ++m_counts.splines;
        return ConvertSpline(static_cast<const CDXFSpline&>(e), layer, d);
    default: return true;
    }
}

// Draws a line solid if its type is empty, CONTINUOUS or BYBLOCK, and otherwise lets the line type
// draw it. An unknown type falls back to the drawing's CONTINUOUS entry; if that is absent too,
// the line is skipped.
bool CImportDXF::ConvertLine(const CDXFLine& l, int layer, int d)
{
    const std::string& type = l.m_lineType;
    // Ignores case by raising the first argument, so the second must be given in capitals.
    const auto same = [](const std::string& a, const char* b) {
        std::string u = a;
        std::transform(u.begin(), u.end(), u.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return u == b;
    };
    if (!type.empty() && !same(type, "CONTINUOUS") && !same(type, "BYBLOCK")) {
        const CDXFLineType* lt = m_reader.FindLineType(type);
        if (!lt)
            for (const auto& t : m_reader.LineTypes())
                if (same(t->m_name, "CONTINUOUS"))
                    lt = t.get();
        if (!lt)
            return true;
        return lt->DrawSegment(*this, layer, {l.m_start.x, l.m_start.y}, {l.m_end.x, l.m_end.y}, l.m_extrusion.z, d);
    }
    TPt<int> a, b;
    if (!DXFPointToDb(l.m_start.x, l.m_start.y, l.m_extrusion.z, a) ||
        !DXFPointToDb(l.m_end.x, l.m_end.y, l.m_extrusion.z, b))
        return false;
    ++m_counts.lines;
    return AddStroke(layer, a, b, d);
}

// Draws a circular arc given by its radius and angles in radians. Start, end, middle and centre
// are converted one by one, because inserts may turn, scale or mirror them.
bool CImportDXF::ArcThrough(int layer, const tagDXF3D& c, const tagDXF3D&, double radius, double a0, double a1,
                            bool cw, double z, int d)
{
    const double sx = c.x + radius * std::cos(a0), sy = c.y + radius * std::sin(a0);
    const double ex = c.x + radius * std::cos(a1), ey = c.y + radius * std::sin(a1);
    double sweep = cw ? a0 - a1 : a1 - a0;
    // The end angle may be the smaller one: from 350 to 10 degrees the difference of -340 becomes
    // 20, and the middle lies at 360.
    while (sweep <= 0)
        sweep += 2 * kDPi;
    const double mid = cw ? a0 - sweep / 2 : a0 + sweep / 2;
    const double mx = c.x + radius * std::cos(mid), my = c.y + radius * std::sin(mid);
    TPt<int> s, e, m, centre;
    if (!DXFPointToDb(sx, sy, z, s) || !DXFPointToDb(ex, ey, z, e) || !DXFPointToDb(mx, my, z, m) ||
        !DXFPointToDb(c.x, c.y, z, centre))
        return false;
    if (s == e)
        return true;
    const double cross = static_cast<double>(m.x - s.x) * (e.y - s.y) - static_cast<double>(m.y - s.y) * (e.x - s.x);
    // After rounding, a very short or very flat arc can have its three points in one line. It then
    // has no turn to speak of, and a straight stroke stands in for it.
    if (cross == 0)
        return AddStroke(layer, s, e, d);
    // The transform may mirror: the converted midpoint tells the turn.
    return AddArcItem(layer, s, centre, e, cross > 0, d);
}

// DXF gives arc angles in degrees and runs arcs counterclockwise, hence the conversion and the
// fixed direction.
bool CImportDXF::ConvertArc(const CDXFArc& a, int layer, int d)
{
    return ArcThrough(layer, a.m_centre, a.m_centre, a.m_radius, DegreesToRadians(a.m_start),
                      DegreesToRadians(a.m_end), false, a.m_extrusion.z, d);
}

// Draws a circle as a flash if its diameter is within the limit, and as an outline otherwise. The
// limit is in inches: a radius of 63500 units is a diameter of 0.05.
bool CImportDXF::ConvertCircle(const CDXFCircle& c, int layer, int d)
{
    int r = 0;
    if (!DXFLengthToDb(c.m_radius, r))
        return false;
    // Below this bound 2 * r still fits in an int, which the aperture width needs.
    if (std::abs(r) >= 1073741823) {
        m_oversize = true;
        return false;
    }
    const double diameterInches = 2.0 * r / 2540000.0;
    TPt<int> centre;
    if (m_settings.FlashCircleLimit >= diameterInches) {
        if (!DXFPointToDb(c.m_centre.x, c.m_centre.y, c.m_extrusion.z, centre))
            return false;
        // Asks for a new aperture regardless of CreateApertures, as the nearest existing width
        // would change the size of the circle.
        const int code = ApertureForWidth(2 * r, true);
        if (code < 0)
            return true;
        // The centre alone was tracked by the conversion. Adding the lower left of the disc makes
        // Origin place its edge, and not its middle, at zero.
        Track({centre.x - r, centre.y - r});
        CLayer* l = m_design.GetLayer(layer);
        return l && l->AddFlash(centre, code, 0, 0, 0, true);
    }
    TPt<int> start;
    if (!DXFPointToDb(c.m_centre.x + c.m_radius, c.m_centre.y, c.m_extrusion.z, start) ||
        !DXFPointToDb(c.m_centre.x, c.m_centre.y, c.m_extrusion.z, centre))
        return false;
    // Equal start and end stand for a full turn.
    return AddArcItem(layer, start, centre, start, false, d);
}

// Draws a full ellipse as a flash, a nearly round part as an arc, and any other part as an open
// path of short chords.
bool CImportDXF::ConvertEllipse(const CDXFEllipse& el, int layer, int d)
{
    const double axis = std::hypot(el.m_majorAxis.x, el.m_majorAxis.y);
    int major = 0, minor = 0;
    if (!DXFLengthToDb(2 * axis, major) || !DXFLengthToDb(2 * axis * el.m_ratio, minor))
        return false;
    const double phi = std::atan2(el.m_majorAxis.y, el.m_majorAxis.x);
    double deg = phi * 180.0 / kDPi;
    if (deg < 0)
        deg += 360;
    // The rotation is in thousandths of a degree from 0 to 359999. The remainder matters after
    // rounding: 359.9996 degrees gives 360000, which becomes 0.
    const int rotation = static_cast<int>(std::lround(deg * 1000)) % 360000;
    const double z = el.m_extrusion.z;
    const double t0 = el.m_startParam, t1 = el.m_endParam;
    const bool full = std::fabs(t0) < 1e-12 && std::fabs(t1 - 6.283185307179586) < 1e-12;
    const double a = axis, b = axis * el.m_ratio, cp = std::cos(phi), sp = std::sin(phi);
    // Gives the point for the ellipse parameter t, which is not the angle seen from the centre
    // unless the axes are equal. The point is turned by the direction of the major axis before
    // conversion.
    const auto at = [&](double t, TPt<int>& out) {
        const double x = a * std::cos(t), y = b * std::sin(t);
        return DXFPointToDb(el.m_centre.x + x * cp - y * sp, el.m_centre.y + x * sp + y * cp, z, out);
    };
    if (full) {
        CApertureList* aps = m_design.GetApertureList();
        TPt<int> centre;
        if (!DXFPointToDb(el.m_centre.x, el.m_centre.y, z, centre))
            return false;
        if (!aps)
            return true;
        int code = -1;
        // An aperture of the same size and rotation is used again, so a drawing with many equal
        // ellipses needs one code. Both sizes are full axes, not half axes.
        for (int k = 10; k <= 29999 && code < 0; ++k)
            if (aps->IsDefined(k, true) && aps->GetShape(k) == ApShapeEllipse && aps->GetWidth(k) == major &&
                aps->GetHeight(k) == minor && aps->GetAperture(k)->GetRotation() == rotation)
                code = k;
        if (code < 0) {
            code = aps->GetFreeDCode();
            // If no code is free or the aperture is refused, the ellipse is left out and the
            // import goes on.
            if (code <= 0 || !aps->SetAperture(code, new CApEllipse(major, minor, ApTypeThruHole, rotation)))
                return true;
        }
        CLayer* l = m_design.GetLayer(layer);
        return l && l->AddFlash(centre, code, 0, 0, 0, true);
    }
    double sweep = t1 - t0;
    while (sweep <= 0)
        sweep += 2 * kDPi;
    TPt<int> s, e, m;
    if (!at(t0, s) || !at(t0 + sweep, e) || !at(t0 + sweep / 2, m))
        return false;
    if (major - minor <= 10) {
        // Nearly round: the arc through start, middle and end.
        tagDPOINT c{static_cast<double>(e.x), static_cast<double>(e.y)};
        ThreePointArcCentre({static_cast<double>(s.x), static_cast<double>(s.y)},
                            {static_cast<double>(m.x), static_cast<double>(m.y)}, c);
        const double cross =
            static_cast<double>(m.x - s.x) * (e.y - s.y) - static_cast<double>(m.y - s.y) * (e.x - s.x);
        if (cross == 0 || s == e)
            return AddStroke(layer, s, e, d);
        const TPt<int> centre(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)));
        return AddArcItem(layer, s, centre, e, cross > 0, d);
    }
    // Five degrees in radians, the step in the ellipse parameter.
    constexpr double kStep = 0.08726646259971647;
    std::vector<TPt<int>> pts{s};
    const long long steps = static_cast<long long>(std::floor(sweep / kStep));
    if (steps >= 1) {
        // What is left over from whole steps is split between both ends to keep the points
        // symmetric. A sweep of 92 degrees has 18 steps and a rest of 1, so the inner points lie
        // at 1, 6 and so on up to 91, between the ends at 0 and 92.
        const double rest = (sweep - steps * kStep) / 2;
        std::vector<TPt<int>> inner;
        for (long long k = 0; k <= steps; ++k) {
            TPt<int> q;
            if (!at(t0 + rest + k * kStep, q))
                return false;
            inner.push_back(q);
        }
        // If the first inner point is within 20 units of the start, the rest was tiny and would
        // make a needlessly short chord. The last one goes too, for the same reason at the other
        // end.
        if (inner.size() >= 2 && std::hypot(inner.front().x - s.x, inner.front().y - s.y) <= 20) {
            inner.erase(inner.begin());
            inner.pop_back();
        }
        pts.insert(pts.end(), inner.begin(), inner.end());
    } else {
        // A sweep below one step is drawn through its middle alone.
        pts.push_back(m);
    }
    pts.push_back(e);
    auto poly = std::make_unique<CPolygon>(pts.data(), static_cast<unsigned>(pts.size()));
    CDbPoly item(std::move(poly));
    item.SetDCode(d);
    CLayer* l = m_design.GetLayer(layer);
    return l && l->AddItem(&item, SLOT_INDEXED, true, false);
}

// Draws a spline through its flattened points. One that cannot be evaluated is logged and skipped,
// and one that shrinks to a single point after rounding is dropped.
bool CImportDXF::ConvertSpline(const CDXFSpline& sp, int layer, int d)
{
    if (const std::string why = sp.CheckEvaluable(); !why.empty()) {
        Log("Spline refused: " + why);
        return true;
    }
    std::vector<TPt<int>> pts;
    for (const TPt<double>& p : sp.FlattenPoints()) {
        TPt<int> q;
        if (!DXFPointToDb(p.x, p.y, sp.m_extrusion.z, q))
            return false;
        if (pts.empty() || pts.back() != q)
            pts.push_back(q);
    }
    if (pts.size() < 2)
        return true;
    const bool closed = pts.front() == pts.back();
    // The curve counts as closed if its ends meet after rounding. It is filled just when it uses
    // the regular line aperture, not a substitute found for it, and FillPolygons is on.
    if (closed && d == m_lineDcode && m_settings.FillPolygons)
        return AddFilled(layer, pts, d);
    for (std::size_t k = 1; k < pts.size(); ++k)
        if (!AddStroke(layer, pts[k - 1], pts[k], d))
            return false;
    return true;
}

// Builds filled polygons with voids from the boundary paths of a hatch. The paths become loops,
// the loops are sorted by size to find which lies in which, and holes are attached to the loop
// around them before anything is added to the layer.
bool CImportDXF::ConvertHatch(const CDXFHatch& h, int layer, int d)
{
    struct Loop {
        std::unique_ptr<CPolygon> polygon;
        bool hole = false;
        double area = 0;
    };
    std::vector<Loop> loops;
    bool allExternalLess = !h.m_paths.empty();
    for (const auto& path : h.m_paths) {
        CZandroPEdgeList list;
        for (const auto& edge : path->m_edges)
            edge->AddToEdgeList(list, h.m_extrusion.z, *this);
        // The edges convert their points through this importer, so a coordinate that did not fit
        // shows up in the flag rather than in a result.
        if (m_oversize)
            return false;
        if (list.NumEdges() == 0)
            continue;
        std::unique_ptr<CPolygon> polygon = ContourToPolygon(&list);
        if (!polygon || polygon->GetCount() < 3)
            continue;
        polygon->Close(true);
        Loop loop;
        const bool external = (path->m_typeFlags & 1) != 0;
        if (external)
            allExternalLess = false;
        // Bit 1 marks an external path. Another path with flags set is taken as a hole and one
        // without flags as filled, but if no path is external the nesting depth below replaces
        // this choice.
        loop.hole = path->m_typeFlags != 0 && !external;
        // The sign of the area depends on the direction of the loop, and sorting needs the size
        // alone.
        loop.area = std::fabs(polygon->SignedArea());
        loop.polygon = std::move(polygon);
        loops.push_back(std::move(loop));
    }
    if (loops.empty())
        return true;
    // Without any external path the loops nest by containment: outer, hole, island ...
    std::sort(loops.begin(), loops.end(), [](const Loop& a, const Loop& b) { return a.area > b.area; });
    std::vector<int> depth(loops.size(), 0);
    std::vector<int> owner(loops.size(), -1);
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const CPolyCrn* first = loops[i].polygon->GetFirstCrn();
        // Since the loops are sorted from large to small, the search backwards meets the smallest
        // enclosing loop first, which is the direct parent. Loops of area 100, 50 and 10 inside
        // each other get depths 0, 1 and 2, so the middle one is a hole and the smallest is filled
        // again. One corner decides, which takes for granted that loops do not cross.
        for (std::size_t j = i; j-- > 0;)
            if (first && loops[j].polygon->ContainsPoint(first->Loc(), true)) {
                owner[i] = static_cast<int>(j);
                depth[i] = depth[j] + 1;
                break;
            }
        if (allExternalLess)
            loops[i].hole = depth[i] % 2 == 1;
    }
    CLayer* l = m_design.GetLayer(layer);
    if (!l)
        return false;
    // Runs in parallel with loops, with null entries for holes. An owner has a lower index than
    // the loop inside it, so its polygon exists by the time a hole needs it.
    std::vector<std::unique_ptr<CDbPoly>> outers(loops.size());
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (loops[i].hole) {
            int o = owner[static_cast<std::size_t>(i)];
            // A hole can lie directly in another hole; the search then goes outwards to the
            // nearest filled loop. A hole with none around it is dropped.
            while (o >= 0 && loops[static_cast<std::size_t>(o)].hole)
                o = owner[static_cast<std::size_t>(o)];
            if (o >= 0 && outers[static_cast<std::size_t>(o)]) {
                // Voids are made to run clockwise and outer loops counterclockwise, whatever the
                // direction in the drawing.
                if (!loops[i].polygon->IsClockwise())
                    loops[i].polygon->Reverse();
                loops[i].polygon->SetFlagBits(POLY_VOID, true);
                outers[static_cast<std::size_t>(o)]->AddVoid(std::move(loops[i].polygon));
            }
            continue;
        }
        if (loops[i].polygon->IsClockwise())
            loops[i].polygon->Reverse();
        outers[i] = std::make_unique<CDbPoly>(std::move(loops[i].polygon));
        outers[i]->SetDCode(d);
        outers[i]->SetRaster(true);
    }
    for (auto& item : outers)
        if (item && !l->AddItem(item.get(), SLOT_INDEXED, true, false))
            return false;
    return true;
}

// The corners of a SOLID or TRACE are stored in a zigzag, with the third opposite the first two in
// reading order. For (0, 0), (10, 0), (0, 10), (10, 10) the outline is 0, 1, 3, 2; keeping the
// stored order would give a bow tie. A SOLID with equal last corners is a triangle.
bool CImportDXF::ConvertSolid(const CDXFSolid& s, int layer, int d)
{
    TPt<int> p[4];
    for (int k = 0; k < 4; ++k)
        if (!DXFPointToDb(s.m_corner[k].x, s.m_corner[k].y, s.m_extrusion.z, p[k]))
            return false;
    if (s.m_type == DXF_T_SOLID && p[2] == p[3])
        return AddFilled(layer, {p[0], p[1], p[2]}, d);
    return AddFilled(layer, {p[0], p[1], p[3], p[2]}, d);
}

// Draws the visible edges as strokes if any edge is hidden, and otherwise flashes a rectangle
// aperture. The corners of a 3DFACE are in world coordinates, so they are converted without
// mirroring.
bool CImportDXF::Convert3DFace(const CDXF3DFace& f, int layer, int d)
{
    TPt<int> p[4];
    for (int k = 0; k < 4; ++k)
        if (!DXFPointToDb(f.m_corner[k].x, f.m_corner[k].y, 1.0, p[k]))
            return false;
    if (f.m_invisible & 15) {
        // Bit k hides the edge from corner k to the next. With 5, bits 0 and 2 are set, and the
        // edges from corner 1 to 2 and from 3 to 0 are drawn.
        for (int k = 0; k < 4; ++k)
            if (!(f.m_invisible & (1 << k)) && !AddStroke(layer, p[k], p[(k + 1) % 4], d))
                return false;
        return true;
    }
    CApertureList* aps = m_design.GetApertureList();
    if (!aps)
        return true;
    // Width and height come from the first two edges, and the rotation from the direction of the
    // first. An aperture that agrees in all three is used again.
    const int w = static_cast<int>(std::lround(std::hypot(p[1].x - p[0].x, p[1].y - p[0].y)));
    const int h = static_cast<int>(std::lround(std::hypot(p[2].x - p[1].x, p[2].y - p[1].y)));
    double deg = std::atan2(p[0].y - p[1].y, p[0].x - p[1].x) * 180.0 / kDPi;
    if (deg < 0)
        deg += 360;
    const int rot = static_cast<int>(std::lround(deg * 1000)) % 360000;
    int code = -1;
    for (int k = 10; k <= 29999 && code < 0; ++k)
        if (aps->IsDefined(k, true) && aps->GetShape(k) == ApShapeRectangle && aps->GetWidth(k) == w &&
            aps->GetHeight(k) == h && aps->GetAperture(k)->GetRotation() == rot)
            code = k;
    if (code < 0) {
        code = aps->GetFreeDCode();
        if (code <= 0 || !aps->SetAperture(code, new CApRectangle(w, h, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, rot)))
            return true;
    }
    // The flash is placed at the mean of the four corners.
    const TPt<int> at((p[0].x + p[1].x + p[2].x + p[3].x) / 4, (p[0].y + p[1].y + p[2].y + p[3].y) / 4);
    CLayer* l = m_design.GetLayer(layer);
    return l && l->AddFlash(at, code, 0, 0, 0, true);
}

// Draws the grid lines of a mesh of M by N vertices, stored row by row so that vertex (i, j) is at
// i * n + j. A vertex count that does not match the grid skips the mesh, as the indexes below rely
// on it.
bool CImportDXF::ConvertMesh(const CDXFPolyline& p, int layer, int d)
{
    const long long m = p.m_meshM, n = p.m_meshN;
    if (m <= 0 || n <= 0 || m * n != static_cast<long long>(p.m_vertices.size()))
        return true;
    // A width of -1 means that none was given, and 0 then selects the aperture passed in.
    const double width = p.m_startWidth == -1 ? 0 : p.m_startWidth;
    int w = 0;
    if (!DXFLengthToDb(width * InsertScaleX(), w))
        return false;
    const int code = w > 0 ? ApertureForWidth(w, m_settings.CreateApertures != 0) : d;
    std::vector<TPt<int>> pts(p.m_vertices.size());
    for (std::size_t k = 0; k < pts.size(); ++k)
        if (!DXFPointToDb(p.m_vertices[k].m_location.x, p.m_vertices[k].m_location.y, p.m_extrusion.z, pts[k]))
            return false;
    const bool closedM = (p.m_flags & 1) != 0, closedN = (p.m_flags & 32) != 0;
    // Each vertex draws to its next neighbour in both directions, so no grid line is drawn twice
    // in an open mesh. One of 3 by 4 gives 9 strokes along the rows and 8 across. The remainders
    // lead back to the first row or column if bit 1 or bit 32 closes the mesh.
    for (long long i = 0; i < m; ++i)
        for (long long j = 0; j < n; ++j) {
            const TPt<int>& a = pts[static_cast<std::size_t>(i * n + j)];
            if (j + 1 < n || closedN)
                if (!AddStroke(layer, a, pts[static_cast<std::size_t>(i * n + (j + 1) % n)], code))
                    return false;
            if (i + 1 < m || closedM)
                if (!AddStroke(layer, a, pts[static_cast<std::size_t>(((i + 1) % m) * n + j)], code))
                    return false;
        }
    return true;
}

// Draws the edges of a polyface mesh. The vertex list mixes positions, with bits 128 and 64, and
// face records, with bit 128 alone, so it is split first; the faces then refer to positions by
// number.
bool CImportDXF::ConvertPolyface(const CDXFPolyline& p, int layer, int d)
{
    std::vector<TPt<int>> positions;
    std::vector<const CDXFVertex*> faces;
    for (const CDXFVertex& v : p.m_vertices) {
        if ((v.m_flags & 128) && (v.m_flags & 64)) {
            TPt<int> q;
            if (!DXFPointToDb(v.m_location.x, v.m_location.y, p.m_extrusion.z, q))
                return false;
            positions.push_back(q);
        } else if (v.m_flags & 128) {
            faces.push_back(&v);
        }
    }
    if (positions.empty() || faces.empty())
        return true;
    const double width = p.m_startWidth == -1 ? 0 : p.m_startWidth;
    int w = 0;
    if (!DXFLengthToDb(width * InsertScaleX(), w))
        return false;
    const int code = w > 0 ? ApertureForWidth(w, m_settings.CreateApertures != 0) : d;
    const int lastPos = static_cast<int>(positions.size());
    for (const CDXFVertex* f : faces) {
        // A face of three corners (fourth index 0) closes from its third corner.
        const int count = f->m_face[3] == 0 ? 3 : 4;
        for (int k = 0; k < count; ++k) {
            const int from = f->m_face[k], to = f->m_face[(k + 1) % count];
            // Numbers count from 1, 0 means no corner, and a negative number hides the edge that
            // starts there. The face 1, -2, 3, 0 draws the edges from 1 to 2 and from 3 to 1.
            if (from < 0 || from == 0 || to == 0)
                continue;
            // The sign of the second number belongs to the next edge and is dropped here. Numbers
            // beyond the list are held at the last position.
            const int a = std::min(std::abs(from), lastPos) - 1, b = std::min(std::abs(to), lastPos) - 1;
            if (!AddStroke(layer, positions[static_cast<std::size_t>(a)], positions[static_cast<std::size_t>(b)], code))
                return false;
        }
    }
    return true;
}

// Draws a polyline in one of several ways: as one filled polygon, as a merged outline for wide
// straight runs, or segment by segment as strokes, arcs or tapered shapes.
bool CImportDXF::ConvertPolyline(const CDXFPolyline& p, int layer, int d)
{
    const std::size_t n = p.m_vertices.size();
    if (n == 0)
        return true;
    const double sx = InsertScaleX();
    std::vector<TPt<int>> pts(n);
    for (std::size_t k = 0; k < n; ++k)
        if (!DXFPointToDb(p.m_vertices[k].m_location.x, p.m_vertices[k].m_location.y, p.m_extrusion.z, pts[k]))
            return false;
    // A vertex width of -1 means not given, and the width of the polyline applies.
    const auto startWidth = [&](const CDXFVertex& v) { return v.m_startWidth == -1 ? p.m_startWidth : v.m_startWidth; };
    const auto endWidth = [&](const CDXFVertex& v) { return v.m_endWidth == -1 ? p.m_endWidth : v.m_endWidth; };
    bool anyWidth = p.m_startWidth > 0 || p.m_endWidth > 0;
    for (const CDXFVertex& v : p.m_vertices)
        anyWidth = anyWidth || startWidth(v) > 0 || endWidth(v) > 0;
    // Filling needs ends that meet after rounding and no width anywhere; a polyline with a width
    // is a track, not the edge of an area.
    const bool fill = n >= 2 && pts.front() == pts.back() && !anyWidth && m_settings.FillPolygons;
    const bool closed = (p.m_flags & 1) != 0;
    // The closed flag adds a segment back to the first vertex, unless the last vertex already lies
    // there. Four distinct corners give 4 segments if closed and 3 if open.
    const std::size_t segments = closed && pts.front() != pts.back() ? n : n - 1;
    if (fill) {
        m_pending = Pending();
        m_pending.layer = layer;
        m_pending.dcode = d;
    }
    const auto addCorner = [&](const TPt<int>& q, bool centre, bool cw) {
        m_pending.corners.push_back(q);
        m_pending.arcCentre.push_back(centre);
        m_pending.clockwise.push_back(cw);
    };
    // Wide constant-width polylines beyond the limit: runs of straight segments as one mitred band.
    int runWidth = 0;
    bool outlineRun = false;
    if (!fill && m_widthLimit >= 0 && p.m_startWidth == p.m_endWidth && p.m_startWidth * sx > 0) {
        if (!DXFLengthToDb(p.m_startWidth * sx, runWidth))
            return false;
        // A limit of 0 turns all wide polylines into outlines, a positive one those above it.
        outlineRun = m_widthLimit == 0 || runWidth > m_widthLimit;
    }
    for (std::size_t k = 0; k < segments; ++k) {
        if (outlineRun) {
            std::size_t j = k;
            // Extends the run from k over straight segments; a bulge or a width of zero ends it.
            // On leaving the loop j is one past the last segment of the run.
            while (j < segments) {
                const CDXFVertex& w = p.m_vertices[j];
                if (w.m_bulge != 0 || (j != 0 && startWidth(w) == 0))
                    break;
                ++j;
                if (endWidth(w) == 0)
                    break;
            }
            // A single segment has no joint to mitre and takes the ordinary way below.
            if (j - k >= 2) {
                if (!AddOutlineRun(p, pts, k, j, sx, layer, d))
                    return false;
                m_counts.polylineSegments += static_cast<int>(j - k + 1);
                k = j - 1;  // the loop's step lands on the run's last vertex
                continue;
            }
        }
        const CDXFVertex& v = p.m_vertices[k];
        const std::size_t next = (k + 1) % n;
        TPt<int> a = pts[k], b = pts[next];
        const double w0 = startWidth(v) * sx, w1 = endWidth(v) * sx;
        int code = d;
        bool tapered = false;
        int iw0 = 0, iw1 = 0;
        if (!fill) {
            if (!DXFLengthToDb(std::max(0.0, w0), iw0) || !DXFLengthToDb(std::max(0.0, w1), iw1))
                return false;
            // Compared in database units, so widths that differ by less than the rounding count as
            // constant.
            tapered = iw0 != iw1;
            if (!tapered && iw0 > 0) {
                code = ApertureForWidth(iw0, m_settings.CreateApertures != 0);
                if (code < 0)
                    return true;
            }
        }
        if (v.m_bulge != 0) {
            tagDPOINT p1{p.m_vertices[k].m_location.x, p.m_vertices[k].m_location.y};
            tagDPOINT p2{p.m_vertices[next].m_location.x, p.m_vertices[next].m_location.y};
            double bulge = v.m_bulge;
            tagDPOINT c;
            // The bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle:
            // from (0, 0) to (10, 0) the centre is (5, 0). It is worked out in drawing coordinates
            // and then converted like any other point.
            BulgeArcCentre(p1, p2, bulge, c);
            TPt<int> centre;
            if (!DXFPointToDb(c.x, c.y, p.m_extrusion.z, centre))
                return false;
            const bool cw = v.m_bulge < 0;
            ++m_counts.polylineArcs;
            if (fill) {
                // The start corner is added for the first segment alone, since each later one
                // starts where the one before ended. An arc adds its centre and then its end.
                if (m_pending.corners.empty())
                    addCorner(a, false, false);
                addCorner(centre, true, cw);
                addCorner(b, false, false);
            } else if (tapered) {
                if (!AddTaperedArc(layer, a, centre, b, cw, iw0, iw1, d))
                    return false;
            } else if (!AddArcItem(layer, a, centre, b, cw, code)) {
                return false;
            }
            continue;
        }
        ++m_counts.polylineSegments;
        if (fill) {
            if (m_pending.corners.empty())
                addCorner(a, false, false);
            addCorner(b, false, false);
        } else if (tapered) {
            const double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
            if (len == 0)
                continue;
            const double ux = -dy / len, uy = dx / len;
            const auto at = [](double x, double y) {
                return TPt<int>(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
            };
            // A straight segment with changing width is a trapezoid. From (0, 0) to (100, 0) with
            // widths 20 and 40 its corners are (0, 10), (100, 20), (100, -20) and (0, -10).
            if (!AddFilled(layer,
                           {at(a.x + ux * iw0 / 2.0, a.y + uy * iw0 / 2.0), at(b.x + ux * iw1 / 2.0, b.y + uy * iw1 / 2.0),
                            at(b.x - ux * iw1 / 2.0, b.y - uy * iw1 / 2.0), at(a.x - ux * iw0 / 2.0, a.y - uy * iw0 / 2.0)},
                           d))
                return false;
        } else if (!AddStroke(layer, a, b, code)) {
            return false;
        }
    }
    // Adds the polygon collected above; without filling there is nothing waiting and the call does
    // nothing.
    FlushPolygon();
    return true;
}

// Turns the segments from first up to, but not including, end into one outline with mitred
// corners. Each becomes a four-sided piece whose ends are cut where its edges meet those of its
// neighbours, and the pieces are then merged.
bool CImportDXF::AddOutlineRun(const CDXFPolyline& p, const std::vector<TPt<int>>& pts, std::size_t first,
                               std::size_t end, double sx, int layer, int dcode)
{
    const std::size_t n = pts.size();
    // One segment: its centre line from a to b, the unit normal to its left, and half of its width
    // at either end.
    struct Band {
        double ax, ay, bx, by, nx, ny, h0, h1;
    };
    std::vector<Band> bands;
    for (std::size_t k = first; k < end; ++k) {
        const CDXFVertex& v = p.m_vertices[k];
        const TPt<int>& a = pts[k];
        const TPt<int>& b = pts[(k + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        // A segment without length has no normal. Leaving it out lets its neighbours meet
        // directly.
        if (len == 0)
            continue;
        const double w0 = (v.m_startWidth == -1 ? p.m_startWidth : v.m_startWidth) * sx;
        const double w1 = (v.m_endWidth == -1 ? p.m_endWidth : v.m_endWidth) * sx;
        int i0 = 0, i1 = 0;
        if (!DXFLengthToDb(std::max(0.0, w0), i0) || !DXFLengthToDb(std::max(0.0, w1), i1))
            return false;
        bands.push_back({double(a.x), double(a.y), double(b.x), double(b.y), -dy / len, dx / len, i0 / 2.0, i1 / 2.0});
    }
    if (bands.empty())
        return true;
    // The corner where the edge of one band meets the same edge of the next; bands in line share
    // their end point offset, which no intersection gives.
    const auto corner = [](const Band& s, const Band& t, double side, double& x, double& y) {
        const double px = s.ax + side * s.nx * s.h0, py = s.ay + side * s.ny * s.h0;
        const double qx = s.bx + side * s.nx * s.h1, qy = s.by + side * s.ny * s.h1;
        const double rx = t.ax + side * t.nx * t.h0, ry = t.ay + side * t.ny * t.h0;
        const double sx2 = t.bx + side * t.nx * t.h1, sy2 = t.by + side * t.ny * t.h1;
        const double d1x = qx - px, d1y = qy - py, d2x = sx2 - rx, d2y = sy2 - ry;
        const double den = d1x * d2y - d1y * d2x;
        // The test is relative to the edge lengths, so it works alike for short and long segments.
        // For two bands of half width 10 from (0, 0) to (100, 0) to (100, 100) the edges do meet,
        // at (90, 10) on the left and (110, -10) on the right.
        if (std::fabs(den) < 1e-9 * std::hypot(d1x, d1y) * std::hypot(d2x, d2y)) {
            x = (qx + rx) / 2, y = (qy + ry) / 2;
            return;
        }
        const double u = ((rx - px) * d2y - (ry - py) * d2x) / den;
        x = px + u * d1x, y = py + u * d1y;
    };
    CZandroPolyList quads;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const Band& b = bands[i];
        double c[4][2] = {{b.ax + b.nx * b.h0, b.ay + b.ny * b.h0},
                          {b.bx + b.nx * b.h1, b.by + b.ny * b.h1},
                          {b.bx - b.nx * b.h1, b.by - b.ny * b.h1},
                          {b.ax - b.nx * b.h0, b.ay - b.ny * b.h0}};
        // Inner joints replace the square corners; the start of the first band and the end of the
        // last keep theirs. Both neighbours compute a joint from the same two bands, so their
        // pieces share its corners.
        if (i > 0) {
            corner(bands[i - 1], b, 1, c[0][0], c[0][1]);
            corner(bands[i - 1], b, -1, c[3][0], c[3][1]);
        }
        if (i + 1 < bands.size()) {
            corner(b, bands[i + 1], 1, c[1][0], c[1][1]);
            corner(b, bands[i + 1], -1, c[2][0], c[2][1]);
        }
        CZandroPt q[4];
        for (int k = 0; k < 4; ++k) {
            int x = 0, y = 0;
            // A mitre at a very sharp turn can reach far beyond the polyline itself, so the
            // corners are tested for range again.
            if (!RoundToDb(c[k][0], x) || !RoundToDb(c[k][1], y)) {
                m_oversize = true;
                return false;
            }
            q[k] = CZandroPt(x, y);
        }
        // The left edge comes first: the corners turn clockwise; the union wants them the other way.
        std::swap(q[1], q[3]);
        quads.Add(new CZandroPoly(q, 4));
    }
    std::unique_ptr<CZandroPolyList> merged(quads.Merge(6));
    std::vector<std::unique_ptr<CDbItem>> items;
    PolyListToItems(items, merged.get());
    CLayer* l = m_design.GetLayer(layer);
    if (!l)
        return false;
    for (auto& item : items) {
        // Only items that are polygons take the D-code here; the rest of the merged result is
        // added unchanged.
        if (auto* poly = dynamic_cast<CDbPoly*>(item.get())) {
            poly->SetDCode(dcode);
            poly->SetRaster(true);
        }
        if (!l->AddItem(item.get(), SLOT_INDEXED, true, false))
            return false;
    }
    return true;
}

// The result comes from Succeeded, because Run returns true even for an import that failed.
bool ImportDXFInto(CLayerTable& design, const tagDXFIMPORT& settings)
{
    CImportDXF run(design);
    run.Run(settings);
    return run.Succeeded();
}

// Imports a file without emptying any layer first. It works on a copy of the settings, so those of
// the caller keep their mapping.
bool ImportDxfFile(CLayerTable& design, int layer, const std::string& path, const tagDXFIMPORT& settings)
{
    tagDXFIMPORT s = settings;
    s.FileName = path;
    s.ClearMergeLayers = 0;
    // A map with targets reads each DXF layer onto its own; otherwise the whole drawing goes
    // onto the one layer.
    if (s.LayerMap.TotalTargets() == 0) {
        s.MapAllToCurrent = 1;
        s.MapByColour = 0;
        s.LayerMap.Free();
    } else {
        s.MapAllToCurrent = 0;
        s.MapByColour = 0;
    }
    CImportDXF run(design);
    // Must be set before Run, as ConvertEntity reads it for each entity; it counts when the whole
    // drawing goes to one layer.
    run.SetCurrentLayer(layer);
    run.Run(s);
    return run.Succeeded();
}
