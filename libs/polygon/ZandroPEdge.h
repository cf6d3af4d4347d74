/*
 * Holds the ends, centre and turn that contours are built from, and measures and edits them.
 * CZandroPEdgeList joins edges so that each new one starts where the last ended, sums their areas
 * and builds its own box from BBox(). Its clean-up asks Colinear, OverlayPossible, Sweep and
 * MidPoint whether neighbours can merge, then stretches one edge and deletes the other. The mark
 * is working state for such passes and no part of the geometry.
 */
#pragma once
// CZandroPEdge: one edge of a contour, a line or a circular arc from start to end,
// with its bounding box kept current.
#include "libs/polygon/ZandroPt.h"

// Declared only, because ZandroPEdgeList.h includes this header; pointers and references need no
// more.
class CZandroPEdgeList;

class ZANDRO_API CZandroPEdge {
    ZANDRO_POOLED(CZandroPEdge)
public:
    CZandroPEdge();
    CZandroPEdge(const CZandroPt& s, const CZandroPt& e, bool isArc, bool cw, const CZandroPt* centre);
    CZandroPEdge(const CZandroPt* s, const CZandroPt* e, bool isArc, bool cw, const CZandroPt* centre);
    CZandroPEdge(const CZandroPEdge& o);  // clears the mark
    // UnsegmentSegs and SectorizeArcs assign a new line over an edge in place, so its list node
    // and pointers to it stay valid.
    CZandroPEdge& operator=(const CZandroPEdge& o);  // keeps the mark
    ~CZandroPEdge() = default;
    CZandroPEdge* Copy(const CZandroPt& offset) const;
    CZandroPEdge* ReverseCopy() const;

    // ---- access
    const CZandroPt& GetStart() const { return m_Start; }
    // The reference follows later edits, so MergeNeighbours copies the end point before it resets
    // one edge and deletes the other.
    const CZandroPt& GetEnd() const { return m_End; }
    const CZandroPt& StartPt() const { return m_Start; }
    const CZandroPt& EndPt() const { return m_End; }
    // Points into this edge and is never null, even for a line, so test IsArc() before using the
    // centre.
    const CZandroPt* GetCenter() const { return &m_Centre; }
    bool IsArc() const { return m_bArc; }
    bool IsCW() const { return m_bCW; }
    double GetRadius() const;
    void SetStart(const CZandroPt* p);
    void SetEnd(const CZandroPt* p);
    void SetCenter(const CZandroPt* p);
    void SetArc(bool a);
    void SetCW(bool cw);
    void SetMark(bool m = true) { m_bMark = m; }
    bool GetMark() const { return m_bMark; }
    void ClearMark() { m_bMark = false; }
    const CZandroRect& BBox() const { return m_Box; }
    const CZandroRect* GetBBox() const { return &m_Box; }
    bool IsStartLowerLeft(const CZandroPEdge& o) const { return m_Start.LeftOf(o.m_Start); }

    // ---- measures (degrees)
    double Angle() const;
    // Measured in the edge's own turning direction: from (100, 0) to (0, 100) about the origin it
    // is 90 anticlockwise but 270 clockwise.
    double Sweep() const;
    bool IsSweepGr180() const;
    double GetStartAngle() const;
    double GetEndAngle() const;
    double GetTangentAngleAtStart() const;
    double GetTangentAngleAtEnd() const;
    double TangentAngle(const CZandroPEdge* next) const;
    double AngleFrom(const CZandroPEdge& other, bool flag) const;
    double AngleBetween(const CZandroPEdge* other) const;
    // Signed, positive for an anticlockwise arc. In a circle of radius 100 about the origin both
    // chords pass through the origin and add nothing to Area(), so each half arc supplies about
    // 15708 here.
    double ChordArea() const;
    double GetLength(bool alongArc) const;
    CZandroPt GetPoint(double angle) const;
    CZandroPt MidPoint() const;
    void GetLeft(CZandroPt& out) const;

    // ---- tests
    bool operator==(const CZandroPEdge& o) const;
    bool Compare(const CZandroPEdge& o, int t) const;
    // Neighbour merging passes 350 as maxSweep, which keeps two arcs from joining into a nearly
    // full circle.
    bool Colinear(const CZandroPEdge& next, double maxSweep, int t) const;
    bool OverlayPossible(const CZandroPEdge* o) const;
    // Compares the ends only, so an arc whose ends coincide also counts.
    bool IsDegenerate() const { return m_Start == m_End; }
    // ShortLine in ZandroPEdgeListClean.cpp repeats this test, so the two must change together.
    bool IsShortSeg() const;
    bool IsArcWRad(int r) const;
    bool IsCommon(const CZandroPEdge& o, int t) const;
    bool IsCommon(const CZandroPEdgeList& contour, int t) const;
    bool IsLeftOfAdjacent(const CZandroPt& p) const;
    bool IsLoopCW(const CZandroPEdge* next) const;

    // ---- intersection and side
    int Intersect(const CZandroPEdge& o, CZandroPt& p1, CZandroPt& p2) const;
    int Intersect(const CZandroPt& a, const CZandroPt& b, CZandroPt& p1, CZandroPt& p2) const;
    bool SegX(const CZandroPt& p, const CZandroPt& q, CZandroPt& out) const;
    Zandro_SIDE Side(const CZandroPt& p, const CZandroPt* onEdge) const;
    Zandro_SIDE Side(const CZandroPt& p, const CZandroPEdge* next) const;
    int GetXDist(const CZandroPt& p) const;

    // ---- distances
    double DDist(const CZandroPt& p, CZandroPt& out) const;
    double DDist(const CZandroPt& a, const CZandroPt& b, CZandroPt& onEdge, CZandroPt& onLine) const;
    double DDist(const CZandroPEdge* o, CZandroPt& onThis, CZandroPt& onOther) const;
    double DDist(const CZandroPEdgeList* c, CZandroPt& onThis, CZandroPt& onOther) const;
    // Only the returned distance is rounded: a gap of 0.4 gives 0 although the point is off the
    // edge.
    int Dist(const CZandroPt& p, CZandroPt& out) const { return ZRound(DDist(p, out)); }
    int Dist(const CZandroPt& a, const CZandroPt& b, CZandroPt& onEdge, CZandroPt& onLine) const
    {
        return ZRound(DDist(a, b, onEdge, onLine));
    }
    int Dist(const CZandroPEdge* o, CZandroPt& onThis, CZandroPt& onOther) const
    {
        return ZRound(DDist(o, onThis, onOther));
    }
    int Dist(const CZandroPEdgeList* c, CZandroPt& onThis, CZandroPt& onOther) const
    {
        return ZRound(DDist(c, onThis, onOther));
    }

    // ---- edits returning a new edge (null when impossible)
    CZandroPEdge* OffSet(int d) const;
    // The ends of OffSet(d), false where it gives none.
    bool OffSetEnds(int d, CZandroPt& s, CZandroPt& e) const;
    CZandroPEdge* Scale(const CZandroPt& amount, const CZandroPt& c) const;
    CZandroPEdge* MakeTangentFillet(const CZandroPEdge* next, int radius, bool flag = false) const;
    // ---- edits in place
    bool Lengthen(int d);
    void Move(const CZandroPt& p);
    // Changes this edge, unlike OffSet(int), which is const and returns a new one.
    void OffSet(const CZandroPt& p);
    void Rotate(const CZandroPt& c, double angle);
    void Rotate(double angle);
    void Mirror(bool inXAxis);
    void Reverse();
    // The owning contour's box does not follow this edit; the list's clean-up calls its own
    // SetBBox afterwards.
    void ResetStart(const CZandroPt& q);
    void ResetEnd(const CZandroPt& q);

protected:
    friend class CZandroPEdgeList;
    // Empty tag that selects the constructor below; being protected, it keeps boxless edges to
    // this class, its friend and derived classes.
    struct NoBox {};
    // The ends, centre and turn only, the box left imploded: for edges that go straight into the
    // edge graph, which reads nothing else of them.
    CZandroPEdge(NoBox, const CZandroPt& s, const CZandroPt& e, bool isArc, bool cw, const CZandroPt* centre)
        : m_Start(s), m_End(e), m_bArc(isArc), m_bCW(cw)
    {
        // AppendEdge takes BBox() into the contour's box, so an edge made here would not
        // contribute its extent.
        m_Box.SetImploded();
        if (centre)
            m_Centre = *centre;
    }
    double DDistWOInt(const CZandroPEdge* o, CZandroPt& onThis, CZandroPt& onOther) const;
    double Determinate(const CZandroPEdge& o) const;
    void ReCalcCtr(const CZandroPt& q);
    void SetBBox();

    CZandroPt m_Start;
    CZandroPt m_End;
    CZandroRect m_Box;
    CZandroPt m_Centre;
    bool m_bArc = false;
    bool m_bCW = false;
    bool m_bMark = false;
};
