/*
 * Runs the picture, the ticks and the result of two dialogs without any window code. In both,
 * Layout computes pixel positions from the preview rectangle, Click finds the mark that was hit
 * and passes it to Toggle, and Accept stores the window's place. CReferencePtModel derives markers
 * from pad outlines and a rotation from the two that are ticked. CCustomCornerModel keeps its
 * ticks as bits of a mask, numbered by the order of ShapeCornerSketch. Layout has to run first,
 * since before it there are no markers or corners to hit.
 */
#include "commands/edit/ShapePointDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/WindowPlacement.h"
#include "geom/PointOps.h"
#include "platform/UiPort.h"

namespace {

// Rounds halves away from zero, so positions on both sides of the origin round alike: 2.5 gives 3
// and -2.5 gives -3.
int HalfAway(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

}  // namespace

// ---- reference points ----------------------------------------------------------------------------

int ReferencePtRotation(const TPt<int>& first, const TPt<int>& second)
{
    // The line has two directions, one seen from each end. Taking the smaller makes the result
    // independent of the order of the points: 30000 and 210000 give 180000 - 30000 = 150000. The
    // final modulo turns 180000, a line already level, into 0.
    const int a = AngleFrom(second, first), b = AngleFrom(first, second);
    return (180000 - std::min(a, b)) % 180000;
}

CReferencePtModel::CReferencePtModel(std::vector<CPolygon> pads, const TRct<int>& extents)
    : m_pads(std::move(pads)), m_extents(extents)
{
}

void CReferencePtModel::Open() { place = ParseDialogRect(ProfileGetString("Settings", kRefPtDialogPosKey)); }

bool CReferencePtModel::Layout(const tagPIXELRECT& preview)
{
    // Converted to double before subtracting, so wide extents cannot overflow an int.
    const double w = static_cast<double>(m_extents.x2) - m_extents.x1;
    const double h = static_cast<double>(m_extents.y2) - m_extents.y1;
    // A footprint without pads has no size: no scale and nothing to tick.
    double scale = 0.0;
    if (w > 0)
        scale = (preview.Width() - 40) / w;
    // The tighter direction wins: extents of 1000 by 500 in a preview of 440 by 140 give 0.4 and
    // 0.2, so 0.2 is used. With no width, the height alone decides.
    if (h > 0)
        scale = scale > 0 ? std::min(scale, (preview.Height() - 40) / h) : (preview.Height() - 40) / h;
    if (!(scale > 0) || !std::isfinite(scale)) {
        // Returning here leaves m_markersMade as it was, so a later layout with a usable scale can
        // still make the markers.
        m_scale = 0.0;
        return false;
    }
    m_scale = scale;
    const double cx = (static_cast<double>(m_extents.x1) + m_extents.x2) / 2.0;
    const double cy = (static_cast<double>(m_extents.y1) + m_extents.y2) / 2.0;
    // Puts the middle of the extents on the middle of the preview. The y offset has the opposite
    // sign because pixels count downwards while database y counts upwards, as ToPixel shows.
    m_offsetX = (preview.left + preview.right) / 2 - HalfAway(cx * scale);
    m_offsetY = (preview.top + preview.bottom) / 2 + HalfAway(cy * scale);
    // Markers are made once, so ticks survive a resize; later layouts just move their pixels. It
    // must follow the scale, which MakeMarkers divides by.
    if (!m_markersMade)
        MakeMarkers();
    for (Marker& m : m_markers)
        m.pixel = ToPixel(m.point);
    return true;
}

TPt<int> CReferencePtModel::ToPixel(const TPt<int>& p) const
{
    return TPt<int>(HalfAway(p.x * m_scale) + m_offsetX, m_offsetY - HalfAway(p.y * m_scale));
}

// Marks an outline vertex when the edge before or after it is longer than 20 pixels. Vertices
// between short edges, as along a finely divided curve, get no marker. The limit is in database
// units: at scale 0.2 it is 100.
void CReferencePtModel::MakeMarkers()
{
    m_markersMade = true;
    const double t = 20.0 / m_scale;
    for (const CPolygon& pad : m_pads) {
        const std::vector<tagPOLYEDGE> edges = pad.GetEdges();
        if (edges.empty())
            continue;
        auto longer = [&](const tagPOLYEDGE& e) { return PointDistance(e.start, e.end) > t; };
        // Starts with the last edge, which leads into the first vertex of a closed outline.
        bool before = longer(edges.back());
        for (const tagPOLYEDGE& e : edges) {
            const bool here = longer(e);
            if (before || here)
                m_markers.push_back(Marker{e.start, {}, false});
            before = here;
        }
    }
}

bool CReferencePtModel::Click(const TPt<int>& pixel)
{
    // The hit area is a square: 7 pixels off in x and y still hits, 8 misses. Where markers
    // overlap, the one made first is taken.
    for (size_t i = 0; i < m_markers.size(); ++i)
        if (std::abs(m_markers[i].pixel.x - pixel.x) <= 7 && std::abs(m_markers[i].pixel.y - pixel.y) <= 7)
            return Toggle(static_cast<int>(i));
    return false;
}

// Does not limit the number of ticks; Instruction and Accept deal with too few or too many.
bool CReferencePtModel::Toggle(int marker)
{
    if (marker < 0 || marker >= static_cast<int>(m_markers.size()))
        return false;
    m_markers[static_cast<size_t>(marker)].checked = !m_markers[static_cast<size_t>(marker)].checked;
    return true;
}

int CReferencePtModel::CheckedCount() const
{
    return static_cast<int>(std::count_if(m_markers.begin(), m_markers.end(), [](const Marker& m) { return m.checked; }));
}

bool CReferencePtModel::Chosen(TPt<int>& first, TPt<int>& second) const
{
    int n = 0;
    // The first ticked marker goes to first and any later one overwrites second, so with three
    // ticked the pair is the first and the last.
    for (const Marker& m : m_markers)
        if (m.checked)
            (n++ == 0 ? first : second) = m.point;
    return n >= 2;
}

int CReferencePtModel::Rotation() const
{
    TPt<int> a, b;
    return Chosen(a, b) ? ReferencePtRotation(a, b) : 0;
}

std::string CReferencePtModel::Instruction() const
{
    const int n = CheckedCount();
    if (n < 2)
        return "Select two reference points.";
    // Rotation also answers for more than two ticks, so this test must come before it is used.
    if (n > 2)
        return "Only two reference points may be selected.";
    const int r = Rotation();
    if (r == 0)
        return "Reference points are horizontal, part will not be rotated.";
    // Thousandths are shown as degrees, and %g drops trailing zeros: 22500 reads as 22.5.
    char text[128];
    std::snprintf(text, sizeof text,
                  "Rotate part %g degrees counter-clockwise so that the two reference points are horizontal.", r / 1000.0);
    return text;
}

bool CReferencePtModel::Accept(const std::array<int, 4>& rect)
{
    const int n = CheckedCount();
    if (n != 2) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning",
                    n < 2 ? "Two reference points must be selected." : "Only two reference points must be selected.");
        return false;
    }
    ProfilePutString("Settings", kRefPtDialogPosKey, FormatDialogRect(rect));
    return true;
}

// ---- custom corners ------------------------------------------------------------------------------

std::vector<std::pair<double, double>> ShapeCornerSketch(int kind)
{
    // A corner's position in its list is its bit in the mask, so reordering a list would change
    // what existing masks mean. The longest list has eight corners, matching the eight bits
    // handled below.
    const double a = 1.0 / 3, b = 2.0 / 3;
    switch (kind) {
    case 0:
        return {{0, 0}, {b, 0}, {1, 0.5}, {b, 1}, {0, 1}};
    case 1:
        return {{0, 0}, {1, 0}, {b, 0.5}, {1, 1}, {0, 1}};
    case 2:
        return {{0, 0}, {1, 0}, {1, a}, {b, a}, {b, b}, {1, b}, {1, 1}, {0, 1}};
    case 3:
        return {{0, 0}, {0, 1}};
    case 4:
        return {{0, 0}, {b, 0}, {1, a}, {1, b}, {b, 1}, {0, 1}};
    case 5:
        return {{0, 0}, {0.5, a}, {1, 0}, {1, 1}, {0.5, b}, {0, 1}};
    case 9:  // placed on the square below
    case 10:
        return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    case 13:
        return {{0, 0}, {1, 0.5}, {0, 1}};
    case 14:
        return {{0, 0.5}, {0.5, 0}, {1, 0.5}, {0.5, 1}};
    case 17:
        return {{0, 0}, {1, 0}, {1, a}, {0.5, 0.5}, {1, b}, {1, 1}, {0, 1}};
    case 18:
        return {{0, 0}, {1, 0}, {1, 1}, {b, 1}, {a, 1}, {0, 1}};
    default:
        return {};
    }
}

void CCustomCornerModel::Open() { place = ParseDialogRect(ProfileGetString("Settings", kCustomCornerDialogPosKey)); }

void CCustomCornerModel::Layout(const tagPIXELRECT& preview, int boxWidth, int boxHeight)
{
    m_sketch = tagPIXELRECT{preview.left + 20, preview.top + 20, preview.right - 20, preview.bottom - 20};
    // Half the box, rounded up, for the strict comparison in Click: a width of 13 gives 7, which
    // accepts distances up to 6, exactly 13 pixels.
    m_halfW = boxWidth / 2 + boxWidth % 2;
    m_halfH = boxHeight / 2 + boxHeight % 2;
    tagPIXELRECT r = m_sketch;
    // This kind is laid out on the largest centred square. The far edges are computed from the
    // near ones plus side, so an odd side is not shortened by the halving.
    if (m_kind == 9) {
        const int side = std::min(r.Width(), r.Height());
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        r = tagPIXELRECT{cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side};
    }
    m_corners.clear();
    // v points up in the sketch, so it is subtracted from the bottom edge.
    for (const auto& [u, v] : ShapeCornerSketch(m_kind))
        m_corners.emplace_back(r.left + static_cast<int>(std::lround(u * r.Width())),
                               r.bottom - static_cast<int>(std::lround(v * r.Height())));
    // Needed for the count in Accept: with three corners a mask of 255 becomes 7, and leftover
    // bits cannot pass for ticks.
    for (int i = CornerCount(); i < 8; ++i)
        m_mask &= ~(1u << i);
}

void CCustomCornerModel::Toggle(int corner)
{
    // Bits beyond the kind's corners stay clear, as Layout left them.
    if (corner >= 0 && corner < CornerCount())
        m_mask ^= 1u << corner;
}

bool CCustomCornerModel::Click(const TPt<int>& pixel)
{
    for (int i = 0; i < CornerCount(); ++i) {
        const TPt<int>& c = m_corners[static_cast<size_t>(i)];
        if (std::abs(c.x - pixel.x) < m_halfW && std::abs(c.y - pixel.y) < m_halfH) {
            Toggle(i);
            return true;
        }
    }
    return false;
}

uint32_t CCustomCornerModel::Accept(const std::array<int, 4>& rect)
{
    int set = 0;
    for (int i = 0; i < 8; ++i)
        set += (m_mask >> i) & 1u;
    // All corners ticked is stored as 255 whatever their number: for three corners 7 becomes 255,
    // while 5 stays 5. A kind without corners also ends at 255, its count and its ticks both being
    // 0 after Layout.
    if (set == CornerCount())
        m_mask = 255;
    ProfilePutString("Settings", kCustomCornerDialogPosKey, FormatDialogRect(rect));
    return m_mask;
}
