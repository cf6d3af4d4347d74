// Where a mill path's centre line crosses or touches itself.
#include <algorithm>
#include <map>
#include <new>
#include <set>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "geom/Intersect.h"
#include "geom/PointOps.h"
#include "nc/millpath/MillFromOutline.h"
#include "nc/millpath/MillPath.h"

namespace {

struct Seg {
    TPt<int> a, b, c;
    bool arc = false;
    bool cw = false;
    TRct<int> box;
};

int Meet(const Seg& s, const Seg& t, TPt<int>& p1, TPt<int>& p2)
{
    if (!s.arc && !t.arc)
        return SegmentIntersection(s.a, s.b, t.a, t.b, p1) ? 1 : 0;
    if (s.arc && t.arc)
        return ArcArcIntersection(s.a, s.c, s.b, s.cw, t.a, t.c, t.b, t.cw, p1, p2);
    const Seg& line = s.arc ? t : s;
    const Seg& arc = s.arc ? s : t;
    return SegmentArcIntersection(line.a, line.b, arc.a, arc.c, arc.b, arc.cw, p1, p2);
}

// A meeting point within two units of an end is that end: rounding must not split a node.
TPt<int> SnapToEnds(const TPt<int>& p, const Seg& s, const Seg& t)
{
    for (const TPt<int>& e : {s.a, s.b, t.a, t.b})
        if (PointDistance(p, e) <= 2.0)
            return e;
    return p;
}

}  // namespace

void CheckCompensation(const CMillPath& path, int& crossings, int& touchings)
{
    crossings = 0;
    touchings = 0;
    try {
        std::vector<Seg> segs;
        int it = 0;
        CMPVtx *f = nullptr, *t = nullptr;
        for (bool ok = path.GetFirstSegment(it, f, t); ok; ok = path.GetNextSegment(it, f, t)) {
            Seg s;
            s.a = f->pt;
            s.b = t->pt;
            s.arc = f->IsArc();
            s.cw = f->IsClockwise();
            s.c = f->GetCentre();
            s.box = f->GetSegmentExtents(*t);
            s.box.Inflate(2);
            segs.push_back(s);
        }
        // Degree of every node of the planar graph the segments make once split where they meet:
        // each segment end adds one, each point inside a segment two.
        std::map<TPt<int>, int> degree;
        for (const Seg& s : segs) {
            ++degree[s.a];
            ++degree[s.b];
        }
        std::map<TPt<int>, std::set<size_t>> inner;
        for (size_t i = 0; i < segs.size(); ++i) {
            for (size_t j = i + 1; j < segs.size(); ++j) {
                if (!segs[i].box.Intersect(segs[j].box))
                    continue;
                TPt<int> p[2];
                const int n = Meet(segs[i], segs[j], p[0], p[1]);
                for (int k = 0; k < n; ++k) {
                    const TPt<int> q = SnapToEnds(p[k], segs[i], segs[j]);
                    if (q != segs[i].a && q != segs[i].b)
                        inner[q].insert(i);
                    if (q != segs[j].a && q != segs[j].b)
                        inner[q].insert(j);
                }
            }
        }
        for (const auto& [pt, set] : inner)
            degree[pt] += 2 * static_cast<int>(set.size());
        for (const auto& [pt, d] : degree) {
            if (d == 3)
                ++touchings;
            else if (d > 3)
                ++crossings;
        }
    } catch (const std::bad_alloc&) {
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    }
}

void ResetMillSettings()
{
    CreateMillingTag& m = GetDesignEnv().Milling;
    m.ConvArcs = 1;
    m.Compensate = 1;
    m.SkipSlots = 1;
    m.DblPath = 0;
    m.Mode = 0;
    m.Tool = 0;
    m.PlungeLength = 0;
    m.PlungeAngle = 0;
    m.OverShoot = 0;
    m.Layer = 0;
    m.CompSide = 0;
    // The largest gap between items chained into one path: 0.005 inch.
    m.Length = ToDbUnits(0.005, false, 0);
}
