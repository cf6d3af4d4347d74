#pragma once
// Free geometry functions of the polygon library, in double precision (CZandroDPt) and in
// integer form (CZandroPt). Arcs are given as start, centre, end, radius, clockwise flag.
// Intersection results: 0 none, 1 one point (first out), 2 two points, 3 coincident figures
// (the two ends of the common part; for two circles: one circle).
// Integer forms: points coincide within 2 units, output points are rounded half away from
// zero, crossings must lie in the exact (not widened) segment boxes.
#include "libs/polygon/ZandroList.h"
#include "libs/polygon/ZandroPt.h"

#include <cfloat>

// A distance no measured one reaches: nothing found yet.
inline constexpr double kZandroNoDist = DBL_MAX;

// ---- double precision ----
// Side(const CZandroDPt&, const CZandroDPt&) is inline in ZandroPt.h.
ZANDRO_API CZandroDPt SegMidPt(const CZandroDPt& a, const CZandroDPt& b);
ZANDRO_API CZandroDPt ProjEndPt(const CZandroDPt& a, const CZandroDPt& b, double dist);
ZANDRO_API CZandroDPt ArcMidPt(const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, bool cw);
ZANDRO_API bool IsFlat(const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, bool cw, int tol);
ZANDRO_API bool CenterPt(double x1, double y1, double x2, double y2, double x3, double y3, double& cx, double& cy);
ZANDRO_API bool Circ3Pt(const CZandroDPt& p1, const CZandroDPt& p2, const CZandroDPt& p3, CZandroDPt& c, double& r);
ZANDRO_API bool Arc3Pt(const CZandroDPt& p1, const CZandroDPt& p2, const CZandroDPt& p3, CZandroDPt& c, double& r,
                       bool& cw);
ZANDRO_API bool PtOnSeg(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& p);
ZANDRO_API bool PtOnArc(const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, double r, bool cw,
                        const CZandroDPt& p);
ZANDRO_API int LineXLine(const CZandroDPt& a1, const CZandroDPt& a2, const CZandroDPt& b1, const CZandroDPt& b2,
                         CZandroDPt& p1, CZandroDPt& p2);
ZANDRO_API int LineXSeg(const CZandroDPt& a1, const CZandroDPt& a2, const CZandroDPt& b1, const CZandroDPt& b2,
                        CZandroDPt& p1, CZandroDPt& p2);
ZANDRO_API int SegXSeg(const CZandroDPt& a1, const CZandroDPt& a2, const CZandroDPt& b1, const CZandroDPt& b2,
                       CZandroDPt& p1, CZandroDPt& p2);
ZANDRO_API int LineXCirc(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& c, double r, CZandroDPt& p1,
                         CZandroDPt& p2);
ZANDRO_API int SegXCirc(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& c, double r, CZandroDPt& p1,
                        CZandroDPt& p2);
ZANDRO_API int LineXArc(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& s, const CZandroDPt& c,
                        const CZandroDPt& e, double r, bool cw, CZandroDPt& p1, CZandroDPt& p2);
ZANDRO_API int SegXArc(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& s, const CZandroDPt& c,
                       const CZandroDPt& e, double r, bool cw, CZandroDPt& p1, CZandroDPt& p2);
ZANDRO_API int CircXCirc(const CZandroDPt& c1, double r1, const CZandroDPt& c2, double r2, CZandroDPt& p1,
                         CZandroDPt& p2);
ZANDRO_API int CircXCirc2Int(const CZandroDPt& c1, double r1, const CZandroDPt& c2, double r2, CZandroDPt& p1,
                             CZandroDPt& p2);
ZANDRO_API int ArcXCirc(const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, double r, bool cw,
                        const CZandroDPt& c2, double r2, CZandroDPt& p1, CZandroDPt& p2);
ZANDRO_API int ArcXArc(const CZandroDPt& s1, const CZandroDPt& c1, const CZandroDPt& e1, double r1, bool cw1,
                       const CZandroDPt& s2, const CZandroDPt& c2, const CZandroDPt& e2, double r2, bool cw2,
                       CZandroDPt& p1, CZandroDPt& p2);
ZANDRO_API double LineDDPt(const CZandroDPt& p, const CZandroDPt& a, const CZandroDPt& b, CZandroDPt& foot);
ZANDRO_API double PtDDSeg(const CZandroDPt& p, const CZandroDPt& a, const CZandroDPt& b, CZandroDPt& closest);
ZANDRO_API double PtDDArc(const CZandroDPt& p, const CZandroDPt& s, const CZandroDPt& c, const CZandroDPt& e, double r,
                          bool cw, CZandroDPt& closest);
ZANDRO_API double LineDDSeg(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& c, const CZandroDPt& d,
                            CZandroDPt& onLine, CZandroDPt& onSeg);
ZANDRO_API double LineDDArc(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& s, const CZandroDPt& c,
                            const CZandroDPt& e, double r, bool cw, CZandroDPt& onLine, CZandroDPt& onArc);
ZANDRO_API double SegDDSeg(const CZandroDPt& a1, const CZandroDPt& a2, const CZandroDPt& b1, const CZandroDPt& b2,
                           CZandroDPt& o1, CZandroDPt& o2);
ZANDRO_API double SegDDArc(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& s, const CZandroDPt& c,
                           const CZandroDPt& e, double r, bool cw, CZandroDPt& onSeg, CZandroDPt& onArc);
ZANDRO_API double ArcDDArc(const CZandroDPt& s1, const CZandroDPt& c1, const CZandroDPt& e1, double r1, bool cw1,
                           const CZandroDPt& s2, const CZandroDPt& c2, const CZandroDPt& e2, double r2, bool cw2,
                           CZandroDPt& o1, CZandroDPt& o2);
ZANDRO_API void ExtremePts(const CZandroDPt& a, const CZandroDPt& b, const CZandroDPt& c, CZandroDPt& first,
                           CZandroDPt& second);

// ---- integer forms ----
ZANDRO_API Zandro_SIDE Side(const CZandroPt& a, const CZandroPt& b);
ZANDRO_API CZandroPt SegMidPt(const CZandroPt& a, const CZandroPt& b);
ZANDRO_API CZandroPt ProjEndPt(const CZandroPt& a, const CZandroPt& b, double dist);
ZANDRO_API CZandroPt ArcMidPt(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, bool cw);
ZANDRO_API bool IsFlat(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, bool cw, int tol);
ZANDRO_API bool Circ3Pt(const CZandroPt& p1, const CZandroPt& p2, const CZandroPt& p3, CZandroPt& c, int& r);
ZANDRO_API bool Arc3Pt(const CZandroPt& p1, const CZandroPt& p2, const CZandroPt& p3, CZandroPt& c, int& r, bool& cw);
ZANDRO_API bool PtOnSeg(const CZandroPt& a, const CZandroPt& b, const CZandroPt& p);
ZANDRO_API bool PtOnArc(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, double r, bool cw,
                        const CZandroPt& p);
ZANDRO_API int LineXLine(const CZandroPt& a1, const CZandroPt& a2, const CZandroPt& b1, const CZandroPt& b2,
                         CZandroPt& p1, CZandroPt& p2);
ZANDRO_API int LineXSeg(const CZandroPt& a1, const CZandroPt& a2, const CZandroPt& b1, const CZandroPt& b2,
                        CZandroPt& p1, CZandroPt& p2);
ZANDRO_API int SegXSeg(const CZandroPt& a1, const CZandroPt& a2, const CZandroPt& b1, const CZandroPt& b2,
                       CZandroPt& p1, CZandroPt& p2);
ZANDRO_API int LineXCirc(const CZandroPt& a, const CZandroPt& b, const CZandroPt& c, double r, CZandroPt& p1,
                         CZandroPt& p2);
ZANDRO_API int SegXCirc(const CZandroPt& a, const CZandroPt& b, const CZandroPt& c, double r, CZandroPt& p1,
                        CZandroPt& p2);
ZANDRO_API int LineXArc(const CZandroPt& a, const CZandroPt& b, const CZandroPt& s, const CZandroPt& c,
                        const CZandroPt& e, double r, bool cw, CZandroPt& p1, CZandroPt& p2);
ZANDRO_API int SegXArc(const CZandroPt& a, const CZandroPt& b, const CZandroPt& s, const CZandroPt& c,
                       const CZandroPt& e, double r, bool cw, CZandroPt& p1, CZandroPt& p2);
ZANDRO_API int CircXCirc(const CZandroPt& c1, double r1, const CZandroPt& c2, double r2, CZandroPt& p1, CZandroPt& p2);
ZANDRO_API int CircXCirc2Int(const CZandroPt& c1, double r1, const CZandroPt& c2, double r2, CZandroPt& p1,
                             CZandroPt& p2);
ZANDRO_API int ArcXCirc(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, double r, bool cw,
                        const CZandroPt& c2, double r2, CZandroPt& p1, CZandroPt& p2);
ZANDRO_API int ArcXArc(const CZandroPt& s1, const CZandroPt& c1, const CZandroPt& e1, double r1, bool cw1,
                       const CZandroPt& s2, const CZandroPt& c2, const CZandroPt& e2, double r2, bool cw2,
                       CZandroPt& p1, CZandroPt& p2);
ZANDRO_API double LineDDPt(const CZandroPt& p, const CZandroPt& a, const CZandroPt& b, CZandroPt& foot);
ZANDRO_API double PtDDSeg(const CZandroPt& p, const CZandroPt& a, const CZandroPt& b, CZandroPt& closest);
ZANDRO_API double PtDDArc(const CZandroPt& p, const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, double r,
                          bool cw, CZandroPt& closest);
ZANDRO_API double LineDDSeg(const CZandroPt& a, const CZandroPt& b, const CZandroPt& c, const CZandroPt& d,
                            CZandroPt& onLine, CZandroPt& onSeg);
ZANDRO_API double LineDDArc(const CZandroPt& a, const CZandroPt& b, const CZandroPt& s, const CZandroPt& c,
                            const CZandroPt& e, double r, bool cw, CZandroPt& onLine, CZandroPt& onArc);
ZANDRO_API int SegDSeg(const CZandroPt& a1, const CZandroPt& a2, const CZandroPt& b1, const CZandroPt& b2,
                       CZandroPt& o1, CZandroPt& o2);
ZANDRO_API int SegDArc(const CZandroPt& a, const CZandroPt& b, const CZandroPt& s, const CZandroPt& c,
                       const CZandroPt& e, double r, bool cw, CZandroPt& onSeg, CZandroPt& onArc);
ZANDRO_API int ArcDArc(const CZandroPt& s1, const CZandroPt& c1, const CZandroPt& e1, double r1, bool cw1,
                       const CZandroPt& s2, const CZandroPt& c2, const CZandroPt& e2, double r2, bool cw2,
                       CZandroPt& o1, CZandroPt& o2);
ZANDRO_API void ExtremePts(const CZandroPt& a, const CZandroPt& b, const CZandroPt& c, CZandroPt& first,
                           CZandroPt& second);

// ---- integer-only helpers ----
ZANDRO_API void ComputeRectPts(CZandroPt out[8], const CZandroPt& c, int hw, int hh);
// Best point by compare(distance, bestDistance) on rounded distances; ties keep the earlier.
ZANDRO_API CZandroPt FindPt(const CZandroPt& ref, const CZandroPt* pts, int count, bool (*compare)(int, int));
ZANDRO_API void RotatePtArray(CZandroPt* pts, int count, double angle);
// Joins the filled spans of one fill line around gaps narrower than minGap.
ZANDRO_API void DeleteSmallOffPairs(TZandroList<CZandroPt*>* list, int minGap);
// Next point along an arc at a chord error of sagitta; false when the end is nearer.
ZANDRO_API bool SectorPt(const CZandroPt& start, const CZandroPt& c, const CZandroPt& e, double r, bool cw,
                         double sagitta, CZandroPt& out);
// An arc's GetRadius() from its centre and ends: the same value, inline (library internal).
inline double ArcSpan(const CZandroPt& c, const CZandroPt& s, const CZandroPt& e)
{
    return std::max(c.DDist(s), c.DDist(e));
}
// PtDDSeg(p, a, b) > t for certain (library internal): p lies t + 2 or more off the line
// through a and b, and no rounding of the nearest point (at most 0.71) brings it back to
// t + 1. The cross product's rounding is bounded and taken off first, so only a plain double
// test and no square root.
inline bool PtFarFromLine(const CZandroPt& p, const CZandroPt& a, const CZandroPt& b, int t)
{
    const double dx = (double)b.x - a.x, dy = (double)b.y - a.y;
    const double px = (double)p.x - a.x, py = (double)p.y - a.y;
    const double u = dx * py, v = dy * px;
    const double h = std::fabs(u - v) - 1e-15 * (std::fabs(u) + std::fabs(v));
    if (h <= 0.0 || t < 0)
        return false;
    const double k = t + 2.0;
    return h * h > k * k * (dx * dx + dy * dy) * (1.0 + 1e-12);
}
// CZandroDPt::InSweep(s, e, cw, false) for p, s and e taken from the centre (library internal).
inline bool InArcSweep(const CZandroDPt& p, const CZandroDPt& s, const CZandroDPt& e, bool cw)
{
    return p.InSweep(s, e, cw, false);
}
// CZandroDPt::InSweep(c, s, e, cw, false) (library internal).
inline bool InArcSweep(const CZandroDPt& q, const CZandroDPt& c, const CZandroDPt& s, const CZandroDPt& e, bool cw)
{
    return q.InSweep(c, s, e, cw, false);
}
// Area between an arc and its chord (library internal).
double ArcSegmentArea(const CZandroPt& s, const CZandroPt& c, const CZandroPt& e, bool cw);
int AngleQuadrant(double a);
