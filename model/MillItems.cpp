/*
 * Keeps a mill path's drawn rout apart from a cached cut version, built on demand from the tool
 * size, compensation, plunge and overshoot. GetOffsetPath hands out that cache and may put its
 * drill hits on the layer, while CutPath serves the geometry queries and leaves the layer alone.
 * The drill state records whether the cache has hits on the layer; once it has, DiscardOffsetPath
 * is the way to drop both together. A mill circle caches nothing: entry, full turn and exit are
 * computed from its own fields at each call, and it becomes a rout only through the converting
 * path constructor.
 */
#include "model/MillItems.h"

#include <climits>
#include <cmath>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "model/ItemStore.h"
#include "model/NcItems.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "platform/UiPort.h"

namespace {

// The flag is a function-local static, so it is constructed at the first call and does not depend
// on the initialization order of other globals.
CSessionFlag& WarningSilenced()
{
    static CSessionFlag flag(SessionTier::Model, "model.millCompensationWarningSilenced");
    return flag;
}

// A NaN feed equals nothing, not even another NaN, so an item holding one compares unequal even to
// its own copy.
bool SameFeed(double a, double b) { return !std::isnan(a) && !std::isnan(b) && a == b; }

// A hundredth of the 2540000 units that GetPathLength counts as an inch. The inside entry and exit
// arcs stop this far short of the rout circle at their far ends.
constexpr int kHundredthInch = 25400;

}  // namespace

bool CompensationWarningSilenced() { return WarningSilenced().IsSet(); }
void SetCompensationWarningSilenced(bool on) { WarningSilenced().Set(on); }

// ---------------------------------------------------------------------------------------
// mill path

CDbMillPath::CDbMillPath(int tool, int compensationSide, int overshoot)
    : CDbNC(tool, 999), m_overshoot(overshoot), m_path(MillRouts().NewRout())
{
    // Goes through the setter for its range check: a side of 5, say, is ignored and the field
    // keeps its initial 0.
    SetCompensation(compensationSide);
}

CDbMillPath::CDbMillPath(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int tool)
    : CDbNC(tool, 999), m_path(MillRouts().NewRout())
{
    AddArc(start, centre, end, cw, false);
}

CDbMillPath::CDbMillPath(const TPt<int>& start, const TPt<int>& end, int tool)
    : CDbNC(tool, 999), m_path(MillRouts().NewRout())
{
    AddLine(start, end, false);
}

// Chains entry, full turn and exit into one rout running in the circle's direction. The cutter's
// centre line is already worked out by the circle, so compensation stays at its default of 0 and
// the tool's radius is not applied twice.
CDbMillPath::CDbMillPath(const CDbMillCirc& circle) : CDbNC(circle), m_feed(circle.GetFeedRate())
{
    m_exportOrder = -1;
    m_path = MillRouts().NewRout();
    if (!m_path)
        return;
    const bool d = circle.IsClockwise();
    TPt<int> a, k, b;
    // Both outcomes fill a and b; k is set only for the arc, so the line branch must not use it.
    if (circle.GetEntryMove(a, k, b))
        m_path->AddArc(a, k, b, d, false);
    else
        m_path->AddLine(a, b, false);
    const TPt<int> s = circle.GetRoutStart(), o = circle.GetRoutOpposite(), c = circle.GetLocation();
    // The full turn goes in as two half arcs that meet at the opposite point.
    m_path->AddArc(s, c, o, d, false);
    m_path->AddArc(o, c, s, d, false);
    if (circle.GetExitMove(a, k, b))
        m_path->AddArc(a, k, b, d, false);
}

CDbMillPath::CDbMillPath(CLayer* layer, const CDbMillPath& templ)
    : CDbNC(templ), m_compensation(templ.m_compensation), m_compIndex(templ.m_compIndex),
      m_plungeLength(templ.m_plungeLength), m_plungeAngle(templ.m_plungeAngle), m_overshoot(templ.m_overshoot),
      m_feed(templ.m_feed), m_path(MillRouts().RoutFromLayer(layer, templ.GetLocation()))
{}

CDbMillPath::CDbMillPath(const tagITEMBASEREC& rec, int16_t tool, int16_t group)
    : CDbNC(rec, tool, group), m_path(MillRouts().NewRout())
{
    if (m_path)
        m_path->SetRoutDesign(rec.owner);
}

// The rout is cloned, but the cached offset path and its drill state are not: the copy starts
// without a cache and with its drills pending, so it never claims hits that belong to the
// original.
CDbMillPath::CDbMillPath(const CDbMillPath& other)
    : CDbNC(other), m_compensation(other.m_compensation), m_compIndex(other.m_compIndex),
      m_plungeLength(other.m_plungeLength), m_plungeAngle(other.m_plungeAngle), m_overshoot(other.m_overshoot),
      m_feed(other.m_feed), m_path(other.m_path ? other.m_path->CloneRout() : nullptr)
{}

CDbMillPath::~CDbMillPath() = default;

// A side outside 0 to 2 is ignored and keeps both the current side and the cached path.
void CDbMillPath::SetCompensation(int side)
{
    if (side < 0 || side > 2)
        return;
    m_compensation = side;
    DiscardOffsetPath();
}

void CDbMillPath::SetCompensationIndex(int index)
{
    m_compIndex = index;
    DiscardOffsetPath();
}

void CDbMillPath::SetPlunge(int length, int angle)
{
    m_plungeLength = length;
    m_plungeAngle = angle;
    DiscardOffsetPath();
}

void CDbMillPath::SetOvershoot(int overshoot)
{
    m_overshoot = overshoot;
    DiscardOffsetPath();
}

// Makes the rout when there is none, for instance after Unlink. If none can be made the line is
// dropped silently, so callers that care must check GetPath.
void CDbMillPath::AddLine(const TPt<int>& start, const TPt<int>& end, bool atStart)
{
    if (!m_path)
        m_path = MillRouts().NewRout();
    if (m_path)
        m_path->AddLine(start, end, atStart);
    DiscardOffsetPath();
}

void CDbMillPath::AddArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, bool atStart)
{
    if (!m_path)
        m_path = MillRouts().NewRout();
    if (m_path)
        m_path->AddArc(start, centre, end, cw, atStart);
    DiscardOffsetPath();
}

// Takes ownership of the rout and gives it this item's design. A null path is accepted and leaves
// the item without geometry.
void CDbMillPath::SetPath(std::unique_ptr<IMillRout> path)
{
    m_path = std::move(path);
    SetPathOwner(m_owner);
    DiscardOffsetPath();
}

// Lets go of the old rout without deleting it; calling SetPath directly would destroy an object
// that another item now owns.
void CDbMillPath::AttachPath(std::unique_ptr<IMillRout> path)
{
    // The old rout belongs to the stored copy now.
    (void)m_path.release();
    SetPath(std::move(path));
}

void CDbMillPath::SetPathOwner(CLayerTable* design)
{
    if (m_path)
        m_path->SetRoutDesign(design);
    if (m_offsetPath)
        m_offsetPath->SetRoutDesign(design);
}

int CDbMillPath::CompensationAmount() const
{
    if (m_compensation == 0)
        return 0;
    int v = MillRouts().CompensationValue(*this, m_tool, m_compIndex);
    // INT_MIN means that there is no value. It must be caught before the sign change below, where
    // negating it would overflow.
    if (v == INT_MIN)
        return 0;
    // A stored -1 stands for the tool's radius, not for one unit.
    if (v == -1)
        v = GetToolSize() / 2;
    // With a tool size of 254000 and a stored -1 the value is 127000: side 1 gives -127000, side 2
    // gives 127000.
    return m_compensation == 1 ? -v : v;
}

// Compares the flags stamped on the path when it was built with the current view switches, so
// toggling either switch makes the cache stale without anyone having to notify the item. False as
// well when there is no cached path.
bool CDbMillPath::OffsetFitsView() const
{
    const DisplayNCTag& nc = GetDesignEnv().DisplayNC;
    return m_offsetPath && m_offsetPath->IsRoutCompensated() == (nc.Compensation != 0) &&
        m_offsetPath->IsRoutExpanded() == (nc.Tabs != 0);
}

// Needs a drawn rout, which both callers check. It overwrites the cache and resets the drill
// state, so it may run only when no drills of an earlier path are on the layer; otherwise nothing
// would remember to remove them.
void CDbMillPath::BuildOffsetPath() const
{
    const DisplayNCTag& nc = GetDesignEnv().DisplayNC;
    const bool compensation = nc.Compensation != 0, expansion = nc.Tabs != 0;
    m_drills = kDrillsPending;
    // MakeOffsetRout takes expansion before compensation, SetRoutFlags below takes them the other
    // way round. Both are bools, so a swap would compile unnoticed.
    m_offsetPath = m_path->MakeOffsetRout(GetToolSize(), CompensationAmount(), m_plungeLength, m_plungeAngle,
                                          m_overshoot, expansion, compensation);
    if (m_offsetPath)
        m_offsetPath->SetRoutFlags(compensation, expansion);
}

IMillRout* CDbMillPath::GetOffsetPath(CAnalysisErrorList* errors) const
{
    if (!m_path)
        return nullptr;
    // An error list forces a rebuild even of a fitting path, because the problems are collected
    // only while the drills are being added.
    if (m_offsetPath && (errors || !OffsetFitsView()))
        DiscardOffsetPath();
    if (!m_offsetPath)
        BuildOffsetPath();
    // Only the stored, live item puts drills on its layer; a copy or a temporary never does.
    if (m_offsetPath && m_drills == kDrillsPending && IsStoredItem()) {
        // For a deleted or unlinked slot the state stays pending, so the drills are made by the
        // first call after the slot is live again.
        if (const CItemSlot* slot = GetStoreSlot(); slot && slot->IsLive()) {
            // The state leaves pending before the call, so a nested GetOffsetPath on this item
            // would not add the same drills a second time.
            m_drills = kNoDrills;
            if (MillRouts().AddGeneratedDrills(*this, *m_offsetPath, errors))
                m_drills = kDrillsMade;
        }
    }
    return m_offsetPath.get();
}

// Const because only the mutable cache changes, yet it can delete drills from the layer. The
// drills go first, since their removal is handed the offset path that the last line frees.
void CDbMillPath::DiscardOffsetPath(bool keepScreen) const
{
    if (!m_offsetPath)
        return;
    // A deleted item (its slot already marked) still takes its drills with it.
    if (m_drills == kDrillsMade && IsStoredItem())
        MillRouts().RemoveGeneratedDrills(*this, *m_offsetPath, keepScreen);
    m_drills = kDrillsPending;
    m_offsetPath.reset();
}

// Having a slot is not enough: it must point back to this very object, which tells the stored item
// from a copy.
bool CDbMillPath::IsStoredItem() const
{
    const CItemSlot* slot = GetStoreSlot();
    return slot && slot->item == this;
}

// Builds a fresh path with compensation and expansion both on, whatever the view shows. The caller
// owns it; the cache and the layer's drills are not touched.
std::unique_ptr<IMillRout> CDbMillPath::MakeCutPath() const
{
    if (!m_path)
        return nullptr;
    return m_path->MakeOffsetRout(GetToolSize(), CompensationAmount(), m_plungeLength, m_plungeAngle, m_overshoot, true,
                                  true);
}

// Turns the compensated shape into the drawn rout and switches compensation off, so the offset is
// not applied again. On failure the drawn rout and the side stay as they were, though the cached
// path is already gone.
bool CDbMillPath::ApplyCompensation()
{
    if (m_compensation == 0 || !m_path)
        return false;
    DiscardOffsetPath();
    // Must run before the side is cleared, as CompensationAmount answers 0 for side 0.
    std::unique_ptr<IMillRout> built = m_path->MakeOffsetRout(GetToolSize(), CompensationAmount(), m_plungeLength,
                                                              m_plungeAngle, m_overshoot, false, true);
    if (!built)
        return false;
    m_compensation = 0;
    m_path = std::move(built);
    // The result now counts as a plain drawn rout, so the marks of an offset path are cleared.
    m_path->SetRoutFlags(false, false);
    return true;
}

// Answers 0 also when nothing can be judged: NC updating is off, or a rout or its extents are
// missing. It fetches the path through GetOffsetPath, so a check can put drills on the layer.
int CDbMillPath::CheckCompensation() const
{
    if (!GetEnvironment().NcUpdate || !m_path)
        return 0;
    const IMillRout* off = GetOffsetPath();
    if (!off)
        return 0;
    int oc = 0, ot = 0, pc = 0, pt = 0;
    off->SelfCrossings(oc, ot);
    // Crossings that the drawn rout already has are not blamed on compensation. With a first count
    // of 2 on the offset path, 2 on the drawn rout passes this test and 1 answers 3.
    if (oc > 0 || ot > 1) {
        m_path->SelfCrossings(pc, pt);
        if (pc < oc || pt < ot)
            return 3;
    }
    // Growth allowed on each side, taken in 64 bits so that neither the sum nor the differences
    // below overflow. A plunge length of 5000 and a tool size of 1000 allow 9000; growing by 9001
    // on one side answers 1.
    const long long a = static_cast<long long>(m_plungeLength) + 4LL * GetToolSize();
    const TRct<int> o = off->RoutExtents(), p = m_path->RoutExtents();
    if (o.IsEmpty() || p.IsEmpty())
        return 0;
    if (static_cast<long long>(p.x1) - o.x1 > a || static_cast<long long>(p.y1) - o.y1 > a ||
        static_cast<long long>(o.x2) - p.x2 > a || static_cast<long long>(o.y2) - p.y2 > a)
        return 1;
    return 0;
}

void CDbMillPath::ReportCompensationProblem(int kind, bool quiet, bool shiftHeld) const
{
    const char* phrase = kind == 1 ? "unexpected growth of the mill path's extents"
        : kind == 2                ? "arcs imploding"
        : kind == 3                ? "the mill path intersecting itself"
                                   : nullptr;
    // Other kinds, 0 among them, leave neither a box nor a log line, so the result of
    // CheckCompensation can be passed straight in.
    if (!phrase)
        return;
    std::string text = std::string("Compensation has resulted in ") + phrase +
        " which may be an undesired result, if the resulting mill path is not as desired ";
    // The advice names what sets the amount: the table's value when the tool has a table,
    // otherwise the tool's size.
    if (MillRouts().HasCompensationTable(*this))
        text += "reduce the value specified in the Compensation Index Table for tool " + std::to_string(m_tool) + ".";
    else
        text += "reduce the size of tool " + std::to_string(m_tool) + " to reduce the amount of compensation.";
    if (!quiet && (!CompensationWarningSilenced() || shiftHeld)) {
        MessageRequest req;
        req.caption = "Warning";
        req.text = text;
        req.icon = MsgIcon::Warning;
        req.buttons = MsgButtons::Custom;
        req.customButtons = {"OK", "NC Tool Table"};
        req.showCheckBox = true;
        // The box opens with the current choice and its reply is stored, so holding Shift on a
        // silenced warning lets the user untick it again.
        req.checkState = CompensationWarningSilenced();
        const MessageReply reply = ShowMessage(req);
        SetCompensationWarningSilenced(reply.checkState);
    }
    const TPt<int> at = GetLocation();
    AddLogLine("Mill path at (" + FormatCoord(at.x) + ", " + FormatCoord(at.y) + "): " + text, LOG_WARNING);
}

TPt<int> CDbMillPath::GetPlungePoint() const
{
    return m_path ? m_path->LeadInPoint(m_plungeLength, m_plungeAngle) : TPt<int>();
}

// The inverse of GetPlungePoint: the point is turned into a length and an angle relative to the
// drawn rout and stored as such, so the lead-in follows the rout when it moves.
void CDbMillPath::SetPlungePoint(const TPt<int>& p)
{
    if (!m_path)
        return;
    int length = 0, angle = 0;
    m_path->LeadInFromPoint(p, length, angle);
    SetPlunge(length, angle);
}

int CDbMillPath::GetSegmentCount() const
{
    const IMillRout* r = CutPath();
    return r ? r->SegmentCount() : 0;
}

// Compares how the path is cut, not where: the rout itself and the remaining NC fields are left to
// IsEqual.
bool CDbMillPath::HasSameSettings(const CDbMillPath& o) const
{
    return m_tool == o.m_tool && m_plating == o.m_plating && m_plungeLength == o.m_plungeLength &&
        m_plungeAngle == o.m_plungeAngle && m_overshoot == o.m_overshoot && SameFeed(m_feed, o.m_feed) &&
        m_compensation == o.m_compensation && m_compIndex == o.m_compIndex;
}

bool CDbMillPath::HasTab(STRID tabType) const { return m_path && m_path->HasTabMarker(tabType); }

TPt<int> CDbMillPath::GetPathStartPoint() const { return m_path ? m_path->RoutStart() : TPt<int>(); }
TPt<int> CDbMillPath::GetPathEndPoint() const { return m_path ? m_path->RoutEnd() : TPt<int>(); }

TPt<int> CDbMillPath::GetCutPathEnd() const
{
    const IMillRout* r = CutPath();
    return r ? r->RoutEnd() : TPt<int>();
}

bool CDbMillPath::GetRoutHits(std::vector<TPt<int>>& hits, int spacing) const
{
    // A spacing below 1 means one tool size between points. If the tool has no size either, the
    // call fails rather than step by zero.
    if (spacing < 1)
        spacing = GetToolSize();
    const IMillRout* r = CutPath();
    if (spacing < 1 || !r)
        return false;
    return r->RoutPoints(hits, spacing);
}

const IMillRout* CDbMillPath::CutPath() const
{
    if (!m_path)
        return nullptr;
    if (m_offsetPath && !OffsetFitsView()) {
        // Dropping this path here would strand its drills on the layer, and removing them is not
        // allowed from a query. The drawn rout is answered until GetOffsetPath replaces the path.
        if (m_drills == kDrillsMade)
            return m_path.get();
        m_offsetPath.reset();
    }
    if (!m_offsetPath)
        BuildOffsetPath();
    return m_offsetPath ? m_offsetPath.get() : m_path.get();
}

bool CDbMillPath::IsEqual(const CDbItem& other) const
{
    if (other.GetType() != ITEM_MILL_PATH || !CDbNC::IsEqual(other))
        return false;
    const CDbMillPath& o = static_cast<const CDbMillPath&>(other);
    if (m_compensation != o.m_compensation || m_compIndex != o.m_compIndex || m_plungeLength != o.m_plungeLength ||
        m_plungeAngle != o.m_plungeAngle || m_overshoot != o.m_overshoot || !SameFeed(m_feed, o.m_feed))
        return false;
    // Two paths without a rout are equal; one with and one without are not.
    if (!m_path || !o.m_path)
        return !m_path && !o.m_path;
    return m_path->IsSameRout(*o.m_path);
}

TRct<int> CDbMillPath::GetExtents() const
{
    const IMillRout* r = CutPath();
    if (!r)
        return TRct<int>::Empty();
    TRct<int> e = r->RoutExtents();
    // The rout is the cutter's centre line, so half the tool is added on every side; the hit tests
    // use the same half width.
    e.Inflate(GetToolSize() / 2);
    return e;
}

bool CDbMillPath::HitTest(const TPt<int>& p) const
{
    const IMillRout* r = CutPath();
    return r && r->RoutHitTest(p, GetToolSize() / 2);
}

bool CDbMillPath::HitTestRect(const TRct<int>& rect, bool crossing) const
{
    const IMillRout* r = CutPath();
    return r && r->RoutWindowTest(rect, crossing, GetToolSize() / 2);
}

CDbItem* CDbMillPath::Clone() const { return new (std::nothrow) CDbMillPath(*this); }

// Afterwards the item has no geometry: the location is a default point, the extents are empty and
// hit tests fail until a rout is set again.
void CDbMillPath::Unlink()
{
    CDbNC::Unlink();
    // The store lets go of the item: its layer is being emptied, so no drills are deleted.
    m_offsetPath.reset();
    m_drills = kDrillsPending;
    m_path.reset();
}

TPt<int> CDbMillPath::GetLocation() const
{
    const IMillRout* r = CutPath();
    return r ? r->RoutStart() : TPt<int>();
}

TPt<int> CDbMillPath::SnapPoint(const TPt<int>& p, SnapMode mode) const
{
    const IMillRout* r = CutPath();
    if (mode == SnapMode::Outline || !r)
        return CDbNC::SnapPoint(p, mode);
    return r->RoutSnapPoint(p);
}

void CDbMillPath::Offset(const TPt<int>& d)
{
    // Dropped before the rout moves, so the removal of the drills still sees the geometry they
    // were made from. Scale, Rotate and Mirror keep the same order.
    DiscardOffsetPath();
    if (m_path)
        m_path->MoveRout(d);
}

void CDbMillPath::Scale(double sx, double sy)
{
    DiscardOffsetPath();
    // Plunge length and overshoot are single lengths without an axis, so they follow the x factor
    // alone: 1000 with sx 0.5 and sy 2 becomes 500.
    m_plungeLength = RoundHalfAway(m_plungeLength * sx);
    m_overshoot = RoundHalfAway(m_overshoot * sx);
    if (m_path)
        m_path->ScaleRout(sx, sy);
}

void CDbMillPath::Rotate(int angle, const TPt<int>& centre)
{
    DiscardOffsetPath();
    if (m_path)
        m_path->RotateRout(angle, centre);
}

void CDbMillPath::Mirror(const TPt<int>& axis)
{
    DiscardOffsetPath();
    if (m_path)
        m_path->MirrorRout(axis);
}

double CDbMillPath::GetPathLength() const
{
    const IMillRout* r = CutPath();
    return r ? r->RoutLength() : 0.0;
}

TPt<int> CDbMillPath::GetEndPoint(bool first) const { return first ? GetLocation() : GetCutPathEnd(); }

bool CDbMillPath::ConvertTo(CLayer* layer, const TPt<int>& offset)
{
    return NcItems().ConvertFromNC(this, layer, offset);
}

// Unlike the geometry queries this goes through GetOffsetPath, so asking for the count can add the
// item's drills to its layer.
int CDbMillPath::GetHitCount() const
{
    const IMillRout* off = GetOffsetPath();
    return off ? off->PlungeCount() : 0;
}

// ---------------------------------------------------------------------------------------
// mill circle

CDbMillCirc::CDbMillCirc(const TPt<int>& centre, int radius, bool cw, bool inside, int tool)
    : CDbNC(tool, 999), m_centre(centre), m_radius(radius), m_cw(cw ? 1 : 0), m_inside(inside ? 1 : 0)
{}

// The radius stays 0, the direction counter-clockwise and the side inside until the caller sets
// them.
CDbMillCirc::CDbMillCirc(const tagITEMBASEREC& rec, int16_t tool, int16_t group, const TPt<int>& centre)
    : CDbNC(rec, tool, group), m_centre(centre)
{}

bool CDbMillCirc::SiebMeyer() const
{
    const int d = GetDesignEnv().DisplayNC.Dialect;
    return d == kNcSiebMeyer1000 || d == kNcSiebMeyer3000;
}

// Radius of the cutter's centre line, half a tool off the finished edge. Radius 1000 with tool 200
// gives 900 inside and 1100 outside.
int CDbMillCirc::GetRoutRadius() const
{
    const int half = GetToolSize() / 2;
    return m_inside ? m_radius - half : m_radius + half;
}

// Inside cuts begin at the largest y of the rout circle, outside cuts at its smallest x;
// GetRoutOpposite mirrors that choice and must change with it.
TPt<int> CDbMillCirc::GetRoutStart() const
{
    const int r = GetRoutRadius();
    return m_inside ? TPt<int>(m_centre.x, m_centre.y + r) : TPt<int>(m_centre.x - r, m_centre.y);
}

TPt<int> CDbMillCirc::GetRoutOpposite() const
{
    const int r = GetRoutRadius();
    return m_inside ? TPt<int>(m_centre.x, m_centre.y - r) : TPt<int>(m_centre.x + r, m_centre.y);
}

TPt<int> CDbMillCirc::GetEntryCentre() const
{
    // Halfway between the circle's centre and the rout start. Radius 1000 and tool 200 put the
    // start at y + 900 and this centre at y + 500 - 50 = 450, so the arc's radius is 450.
    if (SiebMeyer())
        return TPt<int>(m_centre.x, m_centre.y + m_radius / 2 - GetToolSize() / 4);
    const int r = GetRoutRadius();
    TPt<int> c;
    int radius = 0;
    // The arc's circle passes through the entry start, the rout start and the exit end, so both
    // moves share one centre. A rout radius of 254000 gives outer points 228600 to either side and
    // a centre 24130 above the circle's, with an arc radius of 229870. If no circle fits, the
    // circle's own centre stands in.
    if (CircleFromThreePoints(TPt<int>(m_centre.x + r - kHundredthInch, m_centre.y), GetRoutStart(),
                              TPt<int>(m_centre.x - r + kHundredthInch, m_centre.y), c, radius))
        return c;
    return m_centre;
}

bool CDbMillCirc::GetEntryMove(TPt<int>& start, TPt<int>& centre, TPt<int>& end) const
{
    const TPt<int> s = GetRoutStart();
    const int r = GetRoutRadius();
    const bool d = m_cw != 0;
    end = s;
    if (!m_inside) {
        const int half = GetToolSize() / 2;
        // The line runs half a tool along the tangent at the smallest x. Clockwise it comes from
        // below, so the cutter already moves the way the turn continues.
        start = TPt<int>(m_centre.x - r, d ? m_centre.y - half : m_centre.y + half);
        return false;
    }
    centre = GetEntryCentre();
    if (SiebMeyer())
        start = RotatePointAbout(s, centre, d ? 45000 : -45000);
    else
        start = TPt<int>((d ? kHundredthInch - r : r - kHundredthInch) + m_centre.x, m_centre.y);
    return true;
}

// Mirrors the entry arc about the vertical line through the centre: it leaves from the rout start
// and ends on the side opposite the entry start, turning the same way.
bool CDbMillCirc::GetExitMove(TPt<int>& start, TPt<int>& centre, TPt<int>& end) const
{
    if (!m_inside)
        return false;
    const TPt<int> s = GetRoutStart();
    const int r = GetRoutRadius();
    const bool d = m_cw != 0;
    start = s;
    centre = GetEntryCentre();
    if (SiebMeyer())
        end = RotatePointAbout(s, centre, d ? -45000 : 45000);
    else
        end = TPt<int>((d ? r - kHundredthInch : kHundredthInch - r) + m_centre.x, m_centre.y);
    return true;
}

TPt<int> CDbMillCirc::GetEntryStart() const
{
    TPt<int> s, c, e;
    GetEntryMove(s, c, e);
    return s;
}

TPt<int> CDbMillCirc::GetRoutEnd() const
{
    TPt<int> s, c, e;
    return GetExitMove(s, c, e) ? e : GetRoutStart();
}

bool CDbMillCirc::GetRoutHits(std::vector<TPt<int>>& hits, int spacing) const
{
    if (spacing < 1)
        spacing = GetToolSize();
    if (spacing < 1)
        return false;
    // A temporary path lays out the rout. Its drawn rout is used directly, so no offset path or
    // drills are made.
    CDbMillPath path(*this);
    const IMillRout* r = path.GetPath();
    return r && r->RoutPoints(hits, spacing);
}

bool CDbMillCirc::IsEqual(const CDbItem& other) const
{
    if (other.GetType() != ITEM_MILL_CIRCLE || !CDbNC::IsEqual(other))
        return false;
    const CDbMillCirc& o = static_cast<const CDbMillCirc&>(other);
    return m_centre == o.m_centre && m_radius == o.m_radius && m_cw == o.m_cw && m_inside == o.m_inside &&
        SameFeed(m_feed, o.m_feed);
}

TRct<int> CDbMillCirc::GetExtents() const
{
    // The area the cutter clears, not its centre line. Radius 1000 with tool 200 reaches 1000
    // inside and 1200 outside; the sums are taken in 64 bits and clamped to the int range.
    const long long r = m_inside ? m_radius : static_cast<long long>(m_radius) + GetToolSize();
    auto sat = [](long long v) { return static_cast<int>(std::clamp<long long>(v, -INT_MAX, INT_MAX)); };
    return TRct<int>(sat(m_centre.x - r), sat(m_centre.y - r), sat(m_centre.x + r), sat(m_centre.y + r));
}

bool CDbMillCirc::HitTest(const TPt<int>& p) const
{
    const long long dist = PointDistanceTrunc(p, m_centre);
    const int tool = GetToolSize();
    // The ring swept by the full turn: for radius 1000 and tool 200, distances 800 to 1000 inside
    // and 1000 to 1200 outside.
    if (m_inside ? (dist >= static_cast<long long>(m_radius) - tool && dist <= m_radius)
                 : (dist >= m_radius && dist <= static_cast<long long>(m_radius) + tool))
        return true;
    // Integer division first, so half an odd tool size rounds up: 201 gives 101.
    const double near = (tool + 1) / 2;
    TPt<int> s, c, e;
    if (GetEntryMove(s, c, e)) {
        if (PointToArcDistance(p, s, c, e, m_cw != 0) <= near)
            return true;
    } else if (PointToSegmentDistance(p, s, e) <= near) {
        return true;
    }
    return GetExitMove(s, c, e) && PointToArcDistance(p, s, c, e, m_cw != 0) <= near;
}

bool CDbMillCirc::HitTestRect(const TRct<int>& rect, bool crossing) const
{
    if (rect.Contains(GetExtents()))
        return true;
    if (!crossing)
        return false;
    TRct<int> grown(rect);
    // Growing the window by half a tool lets the centre lines be tested in place of the full cut
    // width.
    grown.Inflate(GetToolSize() / 2);
    const TPt<int> s = GetRoutStart();
    if (ArcTouchesRect(s, m_centre, s, m_cw != 0, grown))
        return true;
    TPt<int> a, c, e;
    if (GetEntryMove(a, c, e) ? ArcTouchesRect(a, c, e, m_cw != 0, grown) : SegmentTouchesRect(a, e, grown))
        return true;
    return GetExitMove(a, c, e) && ArcTouchesRect(a, c, e, m_cw != 0, grown);
}

CDbItem* CDbMillCirc::Clone() const { return new (std::nothrow) CDbMillCirc(*this); }

TPt<int> CDbMillCirc::SnapPoint(const TPt<int>& p, SnapMode mode) const
{
    if (mode == SnapMode::Outline)
        return CDbNC::SnapPoint(p, mode);
    // The distance is truncated, so a point less than one unit beyond the edge counts as on it and
    // is answered unchanged. At the centre itself no direction is nearest, and the edge point at
    // the smallest x is chosen.
    const int dist = PointDistanceTrunc(p, m_centre);
    if (dist == 0)
        return TPt<int>(m_centre.x - m_radius, m_centre.y);
    if (dist == m_radius)
        return p;
    TPt<int> onCircle;
    const double dc = PointToCircleDistance(p, m_centre, m_radius, onCircle);
    if (dist < m_radius) {
        TPt<int> best = onCircle;
        double bd = dc;
        TPt<int> s, c, e, q;
        // Within the circle, an inside cut also offers its entry and exit arcs. Each must be
        // strictly nearer than the best so far, so on a tie the edge wins.
        if (m_inside && GetEntryMove(s, c, e)) {
            const double d = PointToArcDistance(p, s, c, e, m_cw != 0, q);
            if (d < bd) {
                bd = d;
                best = q;
            }
        }
        if (m_inside && GetExitMove(s, c, e)) {
            const double d = PointToArcDistance(p, s, c, e, m_cw != 0, q);
            if (d < bd)
                best = q;
        }
        return best;
    }
    if (m_inside)
        return onCircle;
    TPt<int> s, c, e, q;
    // Beyond the edge of an outside cut the entry line competes with the edge, and here a tie goes
    // to the line.
    GetEntryMove(s, c, e);
    const double dl = PointToSegmentDistance(p, s, e, q);
    return dc < dl ? onCircle : q;
}

void CDbMillCirc::Offset(const TPt<int>& d) { m_centre += d; }

void CDbMillCirc::Scale(double sx, double sy)
{
    m_centre = TPt<int>(RoundHalfAway(m_centre.x * sx), RoundHalfAway(m_centre.y * sy));
    // The circle stays round under uneven factors by taking their mean: radius 1000 with sx 2 and
    // sy 1 becomes 1500.
    m_radius = RoundHalfAway(m_radius * (sx + sy) / 2);
}

void CDbMillCirc::Rotate(int angle, const TPt<int>& centre) { m_centre = RotatePointAbout(m_centre, centre, angle); }

void CDbMillCirc::Mirror(const TPt<int>& axis)
{
    // Only x is reflected: axis 100 and centre 30 give 170. The 64-bit sum is clamped, as twice
    // the axis can exceed an int.
    m_centre.x = static_cast<int>(std::clamp<long long>(2LL * axis.x - m_centre.x, INT_MIN, INT_MAX));
    // A reflection reverses the sense of turning.
    m_cw = m_cw ? 0 : 1;
}

// The cutter's travel in inches: the full turn, the entry and, for an inside cut, the exit. A rout
// radius of 254000 gives about 0.628 for the turn alone.
double CDbMillCirc::GetPathLength() const
{
    const double inch = 2540000.0;
    double len = GetRoutRadius() * kGeomTwoPi / inch;
    TPt<int> s, c, e;
    if (GetEntryMove(s, c, e))
        len += ArcLength(s, c, e, m_cw != 0) / inch;
    else
        len += PointDistanceTrunc(s, e) / inch;
    if (GetExitMove(s, c, e))
        len += ArcLength(s, c, e, m_cw != 0) / inch;
    return len;
}

TPt<int> CDbMillCirc::GetEndPoint(bool first) const { return first ? GetEntryStart() : GetRoutEnd(); }

bool CDbMillCirc::ConvertTo(CLayer* layer, const TPt<int>& offset)
{
    return NcItems().ConvertFromNC(this, layer, offset);
}
