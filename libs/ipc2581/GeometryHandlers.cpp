// User primitives (lines, arcs, polylines, outlines, texts), paths, contours and the user
// dictionary.
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/Log.h"
#include "libs/ipc2581/Geometry.h"
#include "libs/ipc2581/Handlers.h"
#include "libs/ipc2581/MivvetInternal.h"
#include "pxdb/Geometry.h"

namespace Mivvet {
namespace {

double UnitFactor(int unit)
{
    switch (unit) {
    case 0:
        return 2540000.0;
    case 3:
        return 100000.0;
    case 4:
        return 100.0;
    default:
        // A unit code without a case gives 0, so a finite written value scales to 0 and counts as
        // within range.
        return 0.0;
    }
}

// Converted points within 10 units of each other in x and in y, written differently: an arc
// between them is nearly closed.
bool NearlyClosed(const TPt<int>& a, const TPt<int>& b, double ax, double ay, double bx, double by)
{
    // The subtraction is done in long long because two int coordinates can lie further apart than
    // an int holds: 2000000000 and -2000000000 differ by 4000000000. The limit is inclusive, so a
    // distance of 10 is near and 11 is not.
    const bool near = std::llabs((long long)a.x - b.x) <= 10 && std::llabs((long long)a.y - b.y) <= 10;
    // Ends written exactly alike give false, so the callers keep such a curve as a curve. With
    // unit 0, x written as 1.0 and 1.000001 is only about 2.54 units apart, and the callers then
    // draw a straight line.
    return near && (ax != bx || ay != by);
}

// Casts across from the element handler to the path interface. The result is null when the parent
// collects no path, and the three step handlers then do nothing.
CPolygonHandler* PathOf(CHandlerContext& c) { return dynamic_cast<CPolygonHandler*>(c.parent); }

// Keeps the last point both converted and as written, because NearlyClosed needs both forms when
// the next step is a curve.
void MarkCurrent(CPolygonHandler* path, const TPt<int>& p, double wx, double wy)
{
    path->current = p;
    path->writtenX = wx;
    path->writtenY = wy;
}

}  // namespace

// Works on the written number, before conversion to int, so that an overlarge value can still be
// recognised. With unit 0, 845 gives 2146300000 and is in range, while 846 gives 2148840000 and is
// beyond it.
bool BeyondRange(double written, int unit)
{
    const double v = std::fabs(written * UnitFactor(unit));
    // NaN counts as beyond range, which also covers an infinite number multiplied by the factor 0.
    // The bound lies half a unit above the largest int, the point from which rounding to nearest
    // would no longer fit.
    return std::isnan(v) || v >= 2147483647.5;
}

// ---- dispatch --------------------------------------------------------------------------------

bool DispatchUserPrimitive(CElementHandler& parent)
{
    // Pushes at most one handler. The result tells the caller whether the element was one of
    // these; callers in this file try the standard primitives first and come here only when those
    // do not match.
    const STRID e = parent.Owner().CurrentElement();
    if (e == N.e_UserPrimitiveRef)
        parent.PushChild<CUserPrimitiveRefElementHandler>();
    else if (e == N.p_Arc)
        parent.PushChild<CArcElementHandler>();
    else if (e == N.p_Line)
        parent.PushChild<CLineElementHandler>();
    else if (e == N.p_Outline)
        parent.PushChild<COutlineElementHandler>();
    else if (e == N.p_Polyline)
        parent.PushChild<CPolylineElementHandler>();
    else if (e == N.p_Text)
        parent.PushChild<CTextElementHandler>();
    else if (e == N.p_UserSpecial)
        parent.PushChild<CUserSpecialElementHandler>();
    else
        return false;
    return true;
}

// A false result matters to the polyline handler, which then tries the element as a line
// description. The polygon and cutout handlers ignore it, so their other children get no handler
// here.
bool DispatchPathStep(CElementHandler& parent)
{
    const STRID e = parent.Owner().CurrentElement();
    if (e == N.g_PolyBegin)
        parent.PushChild<CPolyBeginElementHandler>();
    else if (e == N.g_PolyStepCurve)
        parent.PushChild<CPolyStepCurveElementHandler>();
    else if (e == N.g_PolyStepSegment)
        parent.PushChild<CPolyStepSegmentElementHandler>();
    else
        return false;
    return true;
}

// Both handlers pushed here report back to the parent through CContourTypeHandler, so the parent
// should implement it or their corners are dropped at the end.
bool DispatchPolygon(CElementHandler& parent)
{
    const STRID e = parent.Owner().CurrentElement();
    if (e == N.g_Polygon)
        parent.PushChild<CPolygonElementHandler>();
    else if (e == N.g_Cutout)
        parent.PushChild<CCutoutElementHandler>();
    else
        return false;
    return true;
}

// ---- paths -------------------------------------------------------------------------------------

void CPolygonHandler::PolyBegin(const TPt<int>& p) { corners.emplace_back(p); }

// This base version keeps repeated points. Polylines and cutouts use it as it stands, while
// CPolygonElementHandler overrides it.
void CPolygonHandler::PolyStepSegment(const TPt<int>& p) { corners.emplace_back(p); }

// A curve takes two entries, the centre first and then the end; its start is the entry already
// there. From (0,0) to (10,10) about (10,0), the array reads (0,0), flagged (10,0), (10,10).
void CPolygonHandler::PolyStepCurve(const TPt<int>& end, const TPt<int>& centre, bool clockwise)
{
    // The flag set to true marks this entry as a centre and not a corner. It has to go in before
    // the end point, so that it stands between the two ends of its curve.
    corners.emplace_back(centre, true, clockwise);
    corners.emplace_back(end);
}

void CPolygonElementHandler::PolyStepSegment(const TPt<int>& p)
{
    // The comparison is on converted coordinates, so two points written differently but converted
    // to the same place count as one. The last entry is a real corner even after a curve, since a
    // curve appends its end last. The test for empty must come first, as back() needs an element.
    if (!corners.empty() && corners.back().GetLoc() == p)
        return;
    corners.emplace_back(p);
}

// Appends to whatever corners the path already has; a second PolyBegin on the same path does not
// clear it.
CPolyBeginElementHandler::CPolyBeginElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    CPolygonHandler* path = PathOf(m_ctx);
    if (!path)
        return;
    const TPt<int> p(Length(N.a_x), Length(N.a_y));
    path->PolyBegin(p);
    MarkCurrent(path, p, Number(N.a_x), Number(N.a_y));
}

// The call on the path is virtual, so a polygon may drop the point while a polyline or cutout
// appends it. The current point is updated in both cases.
CPolyStepSegmentElementHandler::CPolyStepSegmentElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    CPolygonHandler* path = PathOf(m_ctx);
    if (!path)
        return;
    const TPt<int> p(Length(N.a_x), Length(N.a_y));
    path->PolyStepSegment(p);
    MarkCurrent(path, p, Number(N.a_x), Number(N.a_y));
}

CPolyStepCurveElementHandler::CPolyStepCurveElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    CPolygonHandler* path = PathOf(m_ctx);
    if (!path)
        return;
    const double wx = Number(N.a_x), wy = Number(N.a_y);
    const TPt<int> end(Length(N.a_x), Length(N.a_y));
    const double cx = Number(N.a_centerX), cy = Number(N.a_centerY);
    // A curve becomes a segment when its centre cannot be held in the database's range, or when
    // its ends nearly coincide. The start of the curve is the path's current point, left there by
    // the step before.
    const bool straight = BeyondRange(cx, m_ctx.unit) || BeyondRange(cy, m_ctx.unit) ||
        NearlyClosed(end, path->current, wx, wy, path->writtenX, path->writtenY);
    if (straight)
        path->PolyStepSegment(end);
    else
        path->PolyStepCurve(end, TPt<int>(Length(N.a_centerX), Length(N.a_centerY)), Truth(N.a_clockwise));
    // Has to come after the test above: set earlier, the end would be compared with itself and the
    // nearly closed case would never be found. A straightened curve also moves the current point.
    MarkCurrent(path, end, wx, wy);
}

bool CPolygonElementHandler::OnChildStart()
{
    // The result is dropped on purpose of the return below: children that are not path steps
    // simply get no handler.
    DispatchPathStep(*this);
    return true;
}

// Hands over the corners once all steps have been read. No check for an empty path is made here;
// COutlineElementHandler, for one, makes its own.
bool CPolygonElementHandler::OnEnd()
{
    if (auto* receiver = dynamic_cast<CContourTypeHandler*>(m_ctx.parent))
        receiver->SetPolygon(corners);
    return true;
}

bool CCutoutElementHandler::OnChildStart()
{
    DispatchPathStep(*this);
    return true;
}

// Differs from the polygon's end only in the call made: cutouts are added one by one, whereas
// SetPolygon replaces.
bool CCutoutElementHandler::OnEnd()
{
    if (auto* receiver = dynamic_cast<CContourTypeHandler*>(m_ctx.parent))
        receiver->AddCutout(corners);
    return true;
}

// ---- stroked elements ------------------------------------------------------------------------

void CStrokedElementHandler::Stamp(CFeature& f, bool withAperture) const
{
    // Only polarity code 2 makes a record not positive; any other code counts as positive.
    f.positive = m_ctx.polarity != 2;
    f.net = m_ctx.net;
    f.layer = m_ctx.layer;
    if (withAperture) {
        // LineDesc prefers a descriptor delivered by a child, so Stamp has to be called from
        // OnEnd, after the children were read. Called from a constructor it would see just the
        // context's aperture.
        f.aperture = LineDesc();
        // Without an aperture the D-code is 0.
        f.dcode = f.aperture ? f.aperture->GetDCode() : 0;
    }
}

CLineElementHandler::CLineElementHandler(const CHandlerContext& c) : CStrokedElementHandler(c)
{
    m_start.Set(Length(N.a_startX), Length(N.a_startY));
    m_end.Set(Length(N.a_endX), Length(N.a_endY));
}

bool CLineElementHandler::OnChildStart()
{
    DispatchLineDesc(*this, true);
    return true;
}

// The record is built here and not in the constructor because its line descriptor may come from a
// child element.
bool CLineElementHandler::OnEnd()
{
    CLineFeature line;
    Stamp(line, true);
    line.start = m_start;
    line.end = m_end;
    if (CFeatureHandler* up = ParentReceiver())
        up->AddLine(line);
    return true;
}

// The ends are read twice, converted for the record and as written for NearlyClosed, which must
// tell a full turn from an arc that closes only through conversion.
CArcElementHandler::CArcElementHandler(const CHandlerContext& c) : CStrokedElementHandler(c)
{
    const double sx = Number(N.a_startX), sy = Number(N.a_startY), ex = Number(N.a_endX), ey = Number(N.a_endY);
    m_start.Set(Length(N.a_startX), Length(N.a_startY));
    m_end.Set(Length(N.a_endX), Length(N.a_endY));
    m_centre.Set(Length(N.a_centerX), Length(N.a_centerY));
    m_clockwise = Truth(N.a_clockwise);
    // A centre beyond the database's range cannot be drawn about: the arc becomes a line.
    m_valid = !BeyondRange(Number(N.a_centerX), m_ctx.unit) && !BeyondRange(Number(N.a_centerY), m_ctx.unit) &&
        !NearlyClosed(m_start, m_end, sx, sy, ex, ey);
}

bool CArcElementHandler::OnChildStart()
{
    DispatchLineDesc(*this, true);
    return true;
}

// An arc that failed the constructor's tests is sent on as a straight line between the same ends,
// with the same stamp, so the receiver sees AddLine instead of AddArc.
bool CArcElementHandler::OnEnd()
{
    CFeatureHandler* up = ParentReceiver();
    if (m_valid) {
        CArcFeature arc;
        Stamp(arc, true);
        arc.start = m_start;
        arc.end = m_end;
        arc.centre = m_centre;
        arc.clockwise = m_clockwise;
        if (up)
            up->AddArc(arc);
    } else {
        CLineFeature line;
        Stamp(line, true);
        line.start = m_start;
        line.end = m_end;
        if (up)
            up->AddLine(line);
    }
    // Done even when no receiver took the record. The ends of contours and texts do the same;
    // those of lines, polylines and outlines do not.
    Owner().SetLayerDrawColor(m_ctx.layer, Owner().GetCurrentColor());
    return true;
}

bool CPolylineElementHandler::OnChildStart()
{
    // Path steps are tried first, and only what is left over can be a line description.
    if (!DispatchPathStep(*this))
        DispatchLineDesc(*this, true);
    return true;
}

bool CPolylineElementHandler::OnEnd()
{
    // A polyline without any step produces no record.
    if (corners.empty())
        return true;
    CPolylineFeature polyline;
    Stamp(polyline, true);
    polyline.corners = corners;
    if (CFeatureHandler* up = ParentReceiver())
        up->AddPolyline(polyline);
    return true;
}

bool COutlineElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.g_Polygon)
        PushChild<CPolygonElementHandler>();
    else
        DispatchLineDesc(*this, true);
    return true;
}

// The outline reaches the receiver as a polyline: the polygon's corners drawn with the line
// descriptor, not a filled area.
bool COutlineElementHandler::OnEnd()
{
    // Empty both when no Polygon child came and when the polygon had no corners.
    if (m_polygon.empty())
        return true;
    CPolylineFeature polyline;
    Stamp(polyline, true);
    polyline.corners = m_polygon;
    if (CFeatureHandler* up = ParentReceiver())
        up->AddPolyline(polyline);
    return true;
}

// ---- contour -----------------------------------------------------------------------------------

bool CContourElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_Xform)
        PushChild<CXformElementHandler>();
    else
        DispatchPolygon(*this);
    return true;
}

// Builds a filled record, so no aperture or D-code is set, unlike Stamp. The outline is passed on
// even when empty, and receivers have to accept that.
bool CContourElementHandler::OnEnd()
{
    CContourFeature contour;
    contour.positive = m_ctx.polarity != 2;
    contour.net = m_ctx.net;
    contour.layer = m_ctx.layer;
    contour.outline = m_polygon;
    contour.cutouts = m_cutouts;
    if (auto* up = dynamic_cast<CFeatureHandler*>(m_ctx.parent))
        up->AddContour(contour);
    Owner().SetLayerDrawColor(m_ctx.layer, Owner().GetCurrentColor());
    return true;
}

// ---- text ----------------------------------------------------------------------------------------

CTextElementHandler::CTextElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_text = Text(N.a_textString);
    m_fontSize = Length(N.a_fontSize);
}

bool CTextElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_Xform)
        PushChild<CXformElementHandler>();
    else if (e == N.e_Location)
        PushChild<CLocationElementHandler>();
    else if (e == N.e_BoundingBox)
        PushChild<CBoundingBoxElementHandler>();
    return true;
}

void CTextElementHandler::SetBoundingBox(const TPt<int>& lowerLeft, const TPt<int>& upperRight)
{
    m_lowerLeft = lowerLeft;
    m_upperRight = upperRight;
}

bool CTextElementHandler::OnEnd()
{
    CTextFeature text;
    text.positive = m_ctx.polarity != 2;
    text.net = m_ctx.net;
    text.layer = m_ctx.layer;
    // A location equal to the default point counts as not given, and the text is then placed at
    // the lower left of its bounding box.
    text.location = m_location == TPt<int>() ? m_lowerLeft : m_location;
    text.rotation = m_xform.rotation;
    text.mirror = m_xform.mirror;
    // The differences are taken in long long and then clamped to int. Corners at -2000000000 and
    // 2000000000 give 4000000000, stored as 2147483647. Swapped corners give a negative size,
    // which is kept.
    const long long w = (long long)m_upperRight.x - m_lowerLeft.x, h = (long long)m_upperRight.y - m_lowerLeft.y;
    text.boxWidth = (int)std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, w));
    text.boxHeight = (int)std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, h));
    text.strokeWidth = 2540;
    text.text = m_text;
    if (auto* up = dynamic_cast<CFeatureHandler*>(m_ctx.parent))
        up->AddText(text);
    Owner().SetLayerDrawColor(m_ctx.layer, Owner().GetCurrentColor());
    return true;
}

// The box is handed up from the constructor, so the text has it before its own end. A parent that
// takes no bounding box is passed over.
CBoundingBoxElementHandler::CBoundingBoxElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    if (auto* up = dynamic_cast<CBoundingBoxHandler*>(m_ctx.parent))
        up->SetBoundingBox(TPt<int>(Length(N.a_lowerLeftX), Length(N.a_lowerLeftY)),
                           TPt<int>(Length(N.a_upperRightX), Length(N.a_upperRightY)));
}

// ---- UserSpecial, UserPrimitiveRef -----------------------------------------------------------

CUserSpecialElementHandler::CUserSpecialElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // A UserSpecial is itself a CFeatureHandler, so this case must be tested before the general
    // cast. The parent was built first and its receiver is already resolved: three nested ones
    // inside a dictionary entry all point at the entry.
    auto* special = dynamic_cast<CUserSpecialElementHandler*>(m_ctx.parent);
    m_up = special ? special->m_up : dynamic_cast<CFeatureHandler*>(m_ctx.parent);
}

bool CUserSpecialElementHandler::OnChildStart()
{
    if (!DispatchStandardPrimitive(*this))
        DispatchUserPrimitive(*this);
    return true;
}

// With no receiver above, the pad is dropped; the five methods below follow the same rule.
void CUserSpecialElementHandler::AddPad(pxdb::CAperture* aperture)
{
    if (CFeatureHandler* up = Up())
        up->AddPad(aperture);
}
void CUserSpecialElementHandler::AddArc(const CArcFeature& arc)
{
    if (CFeatureHandler* up = Up())
        up->AddArc(arc);
}
void CUserSpecialElementHandler::AddLine(const CLineFeature& line)
{
    if (CFeatureHandler* up = Up())
        up->AddLine(line);
}
void CUserSpecialElementHandler::AddContour(const CContourFeature& contour)
{
    if (CFeatureHandler* up = Up())
        up->AddContour(contour);
}
void CUserSpecialElementHandler::AddPolyline(const CPolylineFeature& polyline)
{
    if (CFeatureHandler* up = Up())
        up->AddPolyline(polyline);
}
void CUserSpecialElementHandler::AddText(const CTextFeature& text)
{
    if (CFeatureHandler* up = Up())
        up->AddText(text);
}

CUserPrimitiveRefElementHandler::CUserPrimitiveRefElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // The lookup is made as the element starts, so the primitive must already be registered under
    // this id. An unknown id is reported and leaves no pad.
    pxdb::CAperture* ap = Owner().FindPrimitiveAperture(Id(N.a_id));
    if (!ap) {
        ReportUnknownPrimitive("UserPrimitiveRef");
        return;
    }
    if (auto* up = dynamic_cast<CFeatureHandler*>(m_ctx.parent))
        up->AddPad(ap);
}

// ---- user dictionary -------------------------------------------------------------------------

CDictionaryUserElementHandler::CDictionaryUserElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // The dictionary has its own units, which replace those of the surrounding context for the
    // entries below.
    m_ctx.unit = UnitCode(Text(N.a_units));
}

bool CDictionaryUserElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_EntryUser)
        PushChild<CEntryUserElementHandler>();
    return true;
}

bool CDictionaryUserElementHandler::OnEnd()
{
    // Runs at the end because an entry may hold several features, and all of them must be
    // collected before they are merged into one graphic.
    Owner().BuildUserPrimitives();
    return true;
}

CEntryUserElementHandler::CEntryUserElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_ctx.entryId = Id(N.a_id);
}

bool CEntryUserElementHandler::OnChildStart()
{
    if (!DispatchStandardPrimitive(*this))
        DispatchUserPrimitive(*this);
    return true;
}

void CEntryUserElementHandler::AddPad(pxdb::CAperture* aperture)
{
    // MakeUserEntryPad may return nothing, and then no feature is filed. Otherwise release gives
    // the pad up to the content handler, which stores the raw pointer.
    if (std::unique_ptr<CPadFeature> pad = MakeUserEntryPad(m_ctx, aperture))
        Owner().AddUserEntryFeature(m_ctx.entryId, pad.release());
}
void CEntryUserElementHandler::AddArc(const CArcFeature& arc)
{
    // The record passed in is a local of the child's OnEnd, so a heap copy is what the content
    // handler gets to keep. The methods below do likewise.
    Owner().AddUserEntryFeature(m_ctx.entryId, new CArcFeature(arc));
}
void CEntryUserElementHandler::AddLine(const CLineFeature& line)
{
    Owner().AddUserEntryFeature(m_ctx.entryId, new CLineFeature(line));
}
void CEntryUserElementHandler::AddContour(const CContourFeature& contour)
{
    Owner().AddUserEntryFeature(m_ctx.entryId, new CContourFeature(contour));
}
void CEntryUserElementHandler::AddPolyline(const CPolylineFeature& polyline)
{
    Owner().AddUserEntryFeature(m_ctx.entryId, new CPolylineFeature(polyline));
}
void CEntryUserElementHandler::AddText(const CTextFeature& text)
{
    Owner().AddUserEntryFeature(m_ctx.entryId, new CTextFeature(text));
}

// Files a feature under its entry, creating the entry on first use. Two dictionary entries with
// the same id therefore share one list, in the order read.
void CSAXContentHandler::AddUserEntryFeature(STRID entryId, CFeature* feature)
{
    if (!feature)
        return;
    for (CUserDictionaryEntry& e : m_userDictionary)
        if (e.name == entryId) {
            e.features.push_back(feature);
            return;
        }
    m_userDictionary.push_back({entryId, {feature}});
}

void CSAXContentHandler::BuildUserPrimitives()
{
    for (CUserDictionaryEntry& entry : m_userDictionary) {
        // Records that draw nothing (texts) after the last drawn one are left out.
        TRct<int> extents;
        // One slot per feature, at the same index. The slots own the single graphics and free them
        // at the end of each turn of the loop.
        std::vector<std::unique_ptr<pxdb::CGraphic>> parts(entry.features.size());
        bool any = false;
        // Counts down to index 0: three features are visited as 2, 1, 0, and an empty list is not
        // entered. The same extents are passed for each feature.
        for (std::size_t i = entry.features.size(); i-- > 0;) {
            if (!entry.features[i])
                continue;
            parts[i].reset(entry.features[i]->CreateGraphic(extents));
            any = any || parts[i];
        }
        // An entry of which nothing can be drawn gets no aperture at all.
        if (!any)
            continue;
        auto* merged = KeepGraphic(new pxdb::CGraphic);
        // Appending runs forwards although the graphics were made backwards, so the merged graphic
        // keeps the order of the dictionary.
        for (const auto& g : parts)
            if (g)
                AppendGraphic(*merged, *g);
        auto* prim = KeepObject(new pxdb::CPrimitive(0));
        // Width and height come from the extents of all parts, for example 5000 for x from -1000
        // to 4000. The subtraction is widened to long long, and a negative result becomes 0.
        SetProp(prim, 202, pxdb::VARIABLE::Int(std::max(0LL, (long long)extents.x2 - extents.x1)));
        SetProp(prim, 72, pxdb::VARIABLE::Int(std::max(0LL, (long long)extents.y2 - extents.y1)));
        SetPrimitiveShape(prim, 14);
        prim->SetGraphic(merged);
        auto* shape = new pxdb::CShape(0);
        shape->AddChild(prim);
        pxdb::CAperture* ap = FindOrAddPrimitiveAperture(entry.name, 3, shape);
        // The aperture returned may carry another entity than the shape just made. The shape then
        // has no aperture to belong to and is kept by the content handler instead.
        if (!ap || ap->GetEntity() != shape)
            KeepObject(shape);
    }
}

}  // namespace Mivvet
