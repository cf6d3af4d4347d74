// A step's Datum, Profile and StepRepeat elements.
#include <climits>
#include <cmath>

#include "core/Log.h"
#include "libs/ipc2581/Handlers.h"
#include "libs/ipc2581/Numbers.h"

namespace Mivvet {
namespace {

// Subtracts in 64 bits and clamps to the int range: 2000000000 less -2000000000 is 4000000000,
// which becomes 2147483647.
int Less(int v, int d)
{
    const long long r = (long long)v - d;
    return r > INT_MAX ? INT_MAX : r < INT_MIN ? INT_MIN : (int)r;
}

// Makes the corners relative to the datum, in place: with a datum of (100, 50), the corner (500,
// 300) becomes (400, 250).
void TakeDatum(CVertexArray& corners, int dx, int dy)
{
    for (pxdb::CPolyCrn& k : corners)
        k.SetLoc(TPt<int>(Less(k.GetLoc().x, dx), Less(k.GetLoc().y, dy)));
}

// Repeats the first location at the end unless the outline already ends there. After an arc entry
// the closing corner is added even when the locations agree.
void Close(CVertexArray& corners)
{
    if (corners.empty())
        return;
    if (corners.back().GetLoc() != corners.front().GetLoc() || corners.back().IsArc())
        corners.emplace_back(corners.front().GetLoc());
}

}  // namespace

CDatumElementHandler::CDatumElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    const int x = Length(N.a_x), y = Length(N.a_y);
    if (!m_ctx.step) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_ctx.step->datumX = x;
    m_ctx.step->datumY = y;
    // This handler's own context ends with it, so the datum also goes to the parent's, from which
    // later children can take it.
    if (m_ctx.parent) {
        m_ctx.parent->Context().datumX = x;
        m_ctx.parent->Context().datumY = y;
    }
}

CProfileElementHandler::CProfileElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_ctx.layer = StringId("BoardProfile");
    Owner().GetOrAddLayer(m_ctx.layer, 31, 6, 1);
}

bool CProfileElementHandler::OnChildStart()
{
    DispatchPolygon(*this);
    return true;
}

bool CProfileElementHandler::OnEnd()
{
    // Without an outline the cutouts are dropped as well.
    if (!m_ctx.step || m_outline.empty())
        return true;
    pxdb::CAperture* ap = Owner().GetLineAperture(0, 2, 2540, 0, 0, false, 0);
    // Takes the corners by value, so the shift and the closing leave m_outline and m_cutouts as
    // they were read. The outline and its cutouts become separate lines that share one aperture.
    auto add = [&](CVertexArray corners) {
        TakeDatum(corners, m_ctx.datumX, m_ctx.datumY);
        Close(corners);
        auto* line = new CPolylineFeature;
        line->corners = std::move(corners);
        line->aperture = ap;
        line->dcode = ap ? ap->GetDCode() : 0;
        line->positive = true;
        line->layer = m_ctx.layer;
        m_ctx.step->features.push_back(line);
    };
    add(m_outline);
    for (const CVertexArray& cut : m_cutouts)
        add(cut);
    return true;
}

CStepRepeatElementHandler::CStepRepeatElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    COffspringStep* step = m_ctx.step;
    if (!step)
        return;
    auto* r = new CStepRepeatFeature;
    r->name = Text(N.a_stepRef);
    r->x = Length(N.a_x);
    r->y = Length(N.a_y);
    r->nx = Integer(N.a_nx);
    r->ny = Integer(N.a_ny);
    r->dx = Length(N.a_dx);
    r->dy = Length(N.a_dy);
    // Thousandths of a degree, cut toward zero: 45.0006 gives 45000 and -0.0015 gives -1. The
    // range is checked as a double, because converting a value too large for int is undefined.
    const double angle = std::trunc(Number(N.a_angle) * 1000.0);
    r->angle = angle >= 2147483647.0 ? INT_MAX : angle <= -2147483648.0 ? INT_MIN : (int)angle;
    r->mirror = Truth(N.a_mirror);
    r->offsetX = r->offsetY = 0;
    step->stepRepeats.push_back(r);
    // The first repeat turns the step into a panel. The board outline lines collected so far move
    // to the panel's profile layer, which need be done only once.
    if (step->stepRepeats.size() != 1)
        return;
    const STRID panel = StringId("PanelProfile"), board = StringId("BoardProfile");
    if (COffspringLayer* layer = Owner().GetOrAddLayer(panel, 31, 6, 1))
        layer->panelProfile = true;
    for (CFeature* f : step->features)
        if (f && f->layer == board)
            f->layer = panel;
}

}  // namespace Mivvet
