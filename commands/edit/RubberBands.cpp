#include "commands/edit/RubberBands.h"
#include "commands/edit/RubberPen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ViewCoords.h"
#include "core/Port.h"
#include "core/Session.h"
#include "core/Viewport.h"
#include "layers/Layer.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"

namespace {

using rubber::kMaxArcRadius;
using rubber::kPi;
using rubber::OutlineRect;
using rubber::SameRect;
using rubber::ScreenAngle;
using rubber::ToScreen;

std::vector<std::pair<RubberBandDrawer, void*>>& Stack()
{
    static CSessionValue<std::vector<std::pair<RubberBandDrawer, void*>>> stack(SessionTier::Commands,
                                                                                "edit.rubberBands");
    return *stack;
}

// The view of the DrawRubberBands call that runs (null outside one).
const tagVIEWCOORDS*& SharedView()
{
    static const tagVIEWCOORDS* view = nullptr;
    return view;
}

}  // namespace

bool PushRubberBand(RubberBandDrawer drawer, void* data)
{
    if (!drawer)
        return false;
    if (static_cast<int>(Stack().size()) >= kMaxRubberBands) {
        AddLogLine("Rubber band not shown: " + std::to_string(kMaxRubberBands) + " are shown already.", LOG_WARNING);
        return false;
    }
    Stack().emplace_back(drawer, data);
    return true;
}

void PopRubberBand()
{
    if (!Stack().empty())
        Stack().pop_back();
}

int RubberBandCount() { return static_cast<int>(Stack().size()); }

void DrawRubberBands(CDrawPort* port, int x, int y, int mode, const tagVIEWCOORDS* view)
{
    // A copy: a drawer may end its command and pop itself.
    const auto drawers = Stack();
    const tagVIEWCOORDS* before = SharedView();
    SharedView() = view;
    for (const auto& [drawer, data] : drawers)
        drawer(port, x, y, mode, data);
    SharedView() = before;
}

const tagVIEWCOORDS* RubberBandView() { return SharedView(); }

void ReanchorRubberBand(RubberBandDrawer drawer, void* data, const tagVIEWCOORDS& view)
{
    if (!drawer)
        return;
    const tagVIEWCOORDS* before = SharedView();
    SharedView() = &view;
    drawer(nullptr, 0, 0, kRubberToPixels, data);
    SharedView() = before;
}

// ---- the standard drawers ----------------------------------------------------------------------

namespace {

CRect Ordered(CPoint a, CPoint b)
{
    CRect r;
    r.left = std::min(a.x, b.x);
    r.right = std::max(a.x, b.x);
    r.top = std::min(a.y, b.y);
    r.bottom = std::max(a.y, b.y);
    return r;
}

void OutlineCircle(CDrawPort& port, const CRect& r) { port.Ellipse(CRect(r.left, r.top, r.right + 1, r.bottom + 1)); }

// The common steps of the drawers whose change test is a rectangle: erase with mode 2, then with
// mode 1 draw the new rectangle unless it is the one on the screen.
template <class Draw>
void FollowRect(CDrawPort* port, tagRUBBERBAND& b, int mode, bool have, const CRect& next, Draw draw)
{
    if ((mode & kRubberErase) && b.drawn) {
        if (port)
            draw(*port, b.drawnRect);
        b.drawn = 0;
    }
    if (!(mode & kRubberFollow) || !have)
        return;
    b.newRect = next;
    if (b.drawn && SameRect(next, b.drawnRect))
        return;
    if (b.drawn && port)
        draw(*port, b.drawnRect);
    b.drawnRect = next;
    b.drawn = port ? 1 : 0;
    if (port)
        draw(*port, next);
}

CRect Square(CPoint centre, int radius)
{
    return CRect(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
}

}  // namespace

void DrawRubberBox(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    CRubberPen pen(port);
    if (mode & kRubberToPixels)
        b.firstPx = ToScreen(b.first);
    FollowRect(port, b, mode & ~kRubberToPixels, true, Ordered(b.firstPx, CPoint(x, y)), OutlineRect);
}

namespace {

class CNoRubberBandHost final : public IRubberBandHost {
public:
    int CurrentCommand() const override { return -1; }
};

constinit TPort<IRubberBandHost, CNoRubberBandHost> rubberBandHost;

}  // namespace

IRubberBandHost::~IRubberBandHost() = default;

void SetRubberBandHost(IRubberBandHost* host) { rubberBandHost.Install(host); }

bool RubberAngleSnaps(int command, bool lineDrawer, bool ctrlHeld, bool angleSnapOn)
{
    if (ctrlHeld == angleSnapOn)
        return false;
    switch (command) {
    case 1280:  // AddDraw
    case 1285:  // AddPolyline
    case 1311:  // AddMillPath
    case 1320:  // AddPolygon
        return true;
    case 1340:  // add rout
    case 1350:  // AddSlot
    case 1370:  // AddVertex
    case 1371:  // AddVCut
    case 1646:  // EditVertexMove
        return lineDrawer;
    default:
        return false;
    }
}

CPoint SnapRubberCursor(CPoint cursor, const TPt<int>& first, bool lineDrawer)
{
    const tagDESIGNENV& env = GetDesignEnv();
    const bool ctrl = (UserInput().ModifierKeys() & 2) != 0;
    const tagVIEWCOORDS* view = RubberBandView();
    const double step = env.Ortho.SnapAngle;
    if (!view || std::fabs(step) < 0.0001 ||
        !RubberAngleSnaps(rubberBandHost.Get().CurrentCommand(), lineDrawer, ctrl, env.Ortho.OrthoSnap != 0))
        return cursor;
    int x = 0, y = 0;
    ScreenToDb(*view, cursor.x, cursor.y, x, y, false, false);
    const double dx = static_cast<double>(x) - first.x, dy = static_cast<double>(y) - first.y;
    const double distance = std::hypot(dx, dy);
    if (distance == 0)
        return cursor;
    const double angle = std::round(std::atan2(dy, dx) / step) * step;
    return ToScreen(TPt<int>(static_cast<int>(std::lround(first.x + distance * std::cos(angle))),
                             static_cast<int>(std::lround(first.y + distance * std::sin(angle)))));
}

void DrawRubberLine(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    CRubberPen pen(port);
    if (mode & kRubberErase)
        EraseRubberLine(port, b);
    if (mode & kRubberToPixels)
        b.firstPx = ToScreen(b.first);
    if (!(mode & kRubberFollow))
        return;
    const CPoint to = SnapRubberCursor(CPoint(x, y), b.first, true);
    if (b.drawn && to.x == b.last.x && to.y == b.last.y)
        return;
    if (b.drawn && port)
        port->Line(b.firstPx, b.last);
    b.last = to;
    b.drawn = port ? 1 : 0;
    if (port)
        port->Line(b.firstPx, to);
}

void DrawRubberCircle(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    CRubberPen pen(port);
    const tagVIEWCOORDS* view = RubberBandView();
    CRect next;
    bool have = false;
    if ((mode & kRubberFollow) && view) {
        int dx = 0, dy = 0;
        ScreenToDb(*view, x, y, dx, dy, true, false);
        const int radius = static_cast<int>(std::lround(std::hypot(double(dx) - b.first.x, double(dy) - b.first.y)));
        next = Square(ToScreen(b.first), DbToPixels(*view, radius));
        have = true;
    }
    FollowRect(port, b, mode & ~kRubberToPixels, have, next, OutlineCircle);
}

void DrawRubberDiameterCircle(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    CRubberPen pen(port);
    if (mode & kRubberToPixels)
        b.firstPx = ToScreen(b.first);
    const double cx = (b.firstPx.x + x) / 2.0, cy = (b.firstPx.y + y) / 2.0;
    const int r = static_cast<int>(std::lround(std::hypot(x - b.firstPx.x, y - b.firstPx.y) / 2.0));
    const CPoint centre(static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy)));
    FollowRect(port, b, mode & ~kRubberToPixels, true, Square(centre, r), OutlineCircle);
}

void DrawRubberFixedCircle(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    CRubberPen pen(port);
    if (mode & kRubberToPixels) {
        if (const tagVIEWCOORDS* view = RubberBandView())
            b.radius = DbToPixels(*view, b.first.x);
    }
    FollowRect(port, b, mode & ~kRubberToPixels, b.radius > 1, Square(CPoint(x, y), b.radius), OutlineCircle);
}

void DrawRubberMovingBox(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    CRubberPen pen(port);
    if ((mode & kRubberErase) && b.drawn) {
        if (port)
            OutlineRect(*port, b.drawnRect);
        b.drawn = 0;
    }
    if (mode & kRubberToPixels) {
        b.firstPx = ToScreen(b.first);
        b.secondPx = ToScreen(b.second);
        b.thirdPx = ToScreen(b.third);
        b.newRect = Ordered(b.firstPx, b.secondPx);
        b.last = b.thirdPx;
    }
    if (!(mode & kRubberFollow))
        return;
    if (b.drawn && x == b.last.x && y == b.last.y)
        return;
    // The rectangle moves with the cursor's travel since the last position.
    const int dx = x - b.last.x, dy = y - b.last.y;
    CRect next = b.newRect;
    next.left += dx;
    next.right += dx;
    next.top += dy;
    next.bottom += dy;
    if (b.drawn && port)
        OutlineRect(*port, b.drawnRect);
    b.newRect = b.drawnRect = next;
    b.last = CPoint(x, y);
    b.drawn = port ? 1 : 0;
    if (port)
        OutlineRect(*port, next);
}

namespace {

constexpr unsigned kCtrlHeld = 2;

// What a ghost draws at a cursor with a limit: the number drawn, or -1 for all. The ghosts draw on
// the view's own feedback surface; without a port (no window, or an overlay made anew) only the
// state changes, as with the other drawers.
template <class Ghost>
void FollowGhost(CDrawPort* port, tagRUBBERBAND& b, int x, int y, int mode, Ghost ghost)
{
    if ((mode & kRubberErase) && b.drawn) {
        if (port)
            ghost(b.last.x, b.last.y, b.drawn);
        b.drawn = 0;
    }
    if (!(mode & kRubberFollow) || !port)
        return;
    if (b.drawn && x == b.last.x && y == b.last.y)
        return;
    if (b.drawn)
        ghost(b.last.x, b.last.y, b.drawn);
    const int limit = (UserInput().ModifierKeys() & kCtrlHeld) ? -1 : kGhostLimit;
    b.drawn = ghost(x, y, limit);
    b.last = CPoint(x, y);
}

}  // namespace

void DrawRubberItemGhost(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    const auto* item = static_cast<const CDbItem*>(b.shape);
    if (!item)
        return;
    FollowGhost(port, b, x, y, mode, [&](int cx, int cy, int) {
        return Highlights().DrawItemGhost(*item, cx, cy, b.third.x, b.third.y) ? 1 : 0;
    });
}

void DrawRubberGroupGhost(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    FollowGhost(port, b, x, y, mode, [&](int cx, int cy, int limit) {
        return Highlights().DrawSelectionGhost(cx, cy, b.third.x, b.third.y, limit);
    });
}

void DrawRubberListGhost(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    const auto* list = static_cast<const CDbSelectedList*>(b.shape);
    if (!list)
        return;
    FollowGhost(port, b, x, y, mode, [&](int cx, int cy, int limit) {
        return Highlights().DrawListGhost(*list, cx, cy, b.third.x, b.third.y, limit);
    });
}

void DrawRubberFlash(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    const auto* layer = static_cast<const CLayer*>(b.shape);
    if (!layer)
        return;
    // A flash of its own at the reference point: the ghost puts it under the cursor.
    CDbFlash flash(b.third, b.parameter);
    flash.SetOwner(layer->GetOwner());
    flash.SetLayerNumber(layer->GetNumber());
    FollowGhost(port, b, x, y, mode, [&](int cx, int cy, int) {
        return Highlights().DrawItemGhost(flash, cx, cy, b.third.x, b.third.y) ? 1 : 0;
    });
}
