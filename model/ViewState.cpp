/*
 * Hands out the installed view, or a built-in one that tests segments against a current rectangle
 * and keeps earlier rectangles on a stack.
 */
#include "model/ViewState.h"

#include <vector>

#include "core/Port.h"
#include "core/Session.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IViewState, CNullViewState> port;

// The limits kept without a view: the current rectangle and the saved ones.
struct tagDRAWLIMITS {
    TRct<int> current;
    std::vector<TRct<int>> saved;
};

tagDRAWLIMITS& Limits()
{
    static CSessionValue<tagDRAWLIMITS> limits(SessionTier::Model, "model.drawLimits");
    return *limits;
}

}  // namespace

IViewState::~IViewState() = default;

IViewState& ViewState() { return port.Get(); }

void SetViewState(IViewState* view) { port.Install(view); }

bool CNullViewState::SegmentCrossesDrawLimits(const TPt<int>& a, const TPt<int>& b)
{
    return SegmentMeetsRect(a, b, Limits().current);
}

void CNullViewState::SetDrawLimitsToRect(const TRct<int>& r)
{
    tagDRAWLIMITS& l = Limits();
    // Saving before the change lets narrowings nest: each restore undoes the latest one, and a
    // restore with nothing saved changes nothing.
    l.saved.push_back(l.current);
    l.current = r;
}

void CNullViewState::RestoreDrawLimits()
{
    tagDRAWLIMITS& l = Limits();
    if (l.saved.empty())
        return;
    l.current = l.saved.back();
    l.saved.pop_back();
}

bool SegmentMeetsRect(const TPt<int>& a, const TPt<int>& b, const TRct<int>& r)
{
    if (r.x1 > r.x2 || r.y1 > r.y2)
        return false;
    // Liang-Barsky clipping in doubles.
    double x0 = a.x, y0 = a.y, dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.x1, r.x2 - x0, y0 - r.y1, r.y2 - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, or is a single point, so there is no crossing to
        // divide for; it only has to lie on the inner side.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        double t = q[i] / p[i];
        // Negative p enters across an edge and raises t0, positive p leaves and lowers t1. From x
        // 0 to 10 against 4..6, t0 becomes 0.4 and t1 0.6, so they meet.
        if (p[i] < 0.0) {
            if (t > t1)
                return false;
            if (t > t0)
                t0 = t;
        } else {
            if (t < t0)
                return false;
            if (t < t1)
                t1 = t;
        }
    }
    return true;
}
