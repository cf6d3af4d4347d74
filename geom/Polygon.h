// The program's own polygon: an ordered list of corners, each a plain vertex or the
// centre of a circular arc from the corner before it to the corner after it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CoreBase.h"
#include "core/TPoly.h"
#include "core/TPt.h"
#include "core/TRct.h"

class CTransform;

enum : uint8_t {
    CRN_ARC = 0x1,
    CRN_CW = 0x2,
    CRN_MARK = 0x4,
};

class CPolyCrn : public CoreBase {
public:
    CPolyCrn() = default;
    CPolyCrn(const TPt<int>& p, bool arc, bool cw) : m_loc(p) { SetBits(arc, cw); }
    CPolyCrn(int x, int y, bool arc, bool cw) : m_loc(x, y) { SetBits(arc, cw); }
    CPolyCrn(const CPolyCrn& o) : CoreBase(), m_loc(o.m_loc), m_flags(o.m_flags & (CRN_ARC | CRN_CW)) {}
    CPolyCrn& operator=(const CPolyCrn& o)
    {
        m_loc = o.m_loc;
        m_flags = static_cast<uint8_t>((m_flags & CRN_MARK) | (o.m_flags & (CRN_ARC | CRN_CW)));
        return *this;
    }
    CORE_CLASS_INFO(CPolyCrn)

    bool operator==(const CPolyCrn& o) const { return m_loc == o.m_loc && IsArc() == o.IsArc() && IsCW() == o.IsCW(); }
    bool operator!=(const CPolyCrn& o) const { return !(*this == o); }

    const TPt<int>& Loc() const { return m_loc; }
    TPt<int>& Loc() { return m_loc; }
    void SetLoc(const TPt<int>& p) { m_loc = p; }
    bool IsArc() const { return (m_flags & CRN_ARC) != 0; }
    bool IsCW() const { return (m_flags & CRN_CW) != 0; }
    bool IsMarked() const { return (m_flags & CRN_MARK) != 0; }
    void SetArc(bool on) { m_flags = on ? (m_flags | CRN_ARC) : (m_flags & ~CRN_ARC); }
    void SetCW(bool on) { m_flags = on ? (m_flags | CRN_CW) : (m_flags & ~CRN_CW); }
    void SetMark(bool on) { m_flags = on ? (m_flags | CRN_MARK) : (m_flags & ~CRN_MARK); }
    void ToggleCW() { m_flags ^= CRN_CW; }
    uint8_t GetFlags() const { return m_flags; }

    // This point A, mid B and end C: the arc A-B-C is no arc (B off the span A-C).
    bool IsOffSpan(const TPt<int>& mid, const TPt<int>& end) const;

private:
    void SetBits(bool arc, bool cw) { m_flags = static_cast<uint8_t>((arc ? CRN_ARC : 0) | (cw ? CRN_CW : 0)); }
    TPt<int> m_loc;
    uint8_t m_flags = 0;
};

// One edge of a polygon: a straight line or an arc (centre and direction).
struct tagPOLYEDGE {
    TPt<int> start;
    TPt<int> end;
    TPt<int> centre;
    bool arc = false;
    bool cw = false;
    int startIndex = -1;  // the corner the edge starts at
};

enum : uint8_t {
    POLY_ORIENT_KNOWN = 0x1,
    POLY_CLOCKWISE = 0x2,
    POLY_CLOSED = 0x4,
    POLY_CIRCLE = 0x8,
    POLY_CUTOUT = 0x10,
    POLY_POSITIVE = 0x20,
};

// Item-level polygon bits kept in the same flags byte by the polygon items: 0x10 void, 0x20 raster.
enum : uint8_t {
    POLY_VOID = 0x10,
    POLY_RASTER = 0x20,
};

class CPolygon : public CoreBase {
public:
    using Corners = std::vector<CPolyCrn>;

    explicit CPolygon(CoreBase* owner = nullptr);
    CPolygon(const CPolygon& o);
    CPolygon(const TPt<int>* points, unsigned count);
    CPolygon& operator=(const CPolygon& o);
    ~CPolygon() override;
    CORE_CLASS_INFO(CPolygon)

    // --- fields
    CoreBase* GetOwner() const { return m_owner; }
    void SetOwner(CoreBase* o) { m_owner = o; }
    int GetLayerNumber() const { return static_cast<int>(m_layerWord & 0x3FF); }
    void SetLayerNumber(int n) { m_layerWord = (m_layerWord & ~0x3FFu) | (static_cast<uint32_t>(n) & 0x3FF); }
    uint8_t GetFlags() const { return m_flags; }
    void SetFlags(uint8_t f) { m_flags = f; }
    void SetFlagBits(uint8_t bits, bool on) { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    bool IsClosed() const { return (m_flags & POLY_CLOSED) != 0; }
    bool IsPositive() const { return (m_flags & POLY_POSITIVE) != 0; }

    // --- corners
    int GetCount() const { return static_cast<int>(m_crns.size()); }
    bool IsEmpty() const { return m_crns.empty(); }
    const Corners& GetCrns() const { return m_crns; }
    void AddCrn(const CPolyCrn& c);
    void AddCrn(const TPt<int>& p, bool arc = false, bool cw = false) { AddCrn(CPolyCrn(p, arc, cw)); }
    // Corner at an index; past the end is reported and gives a scratch corner.
    CPolyCrn& GetCrn(int index);
    const CPolyCrn& GetCrn(int index) const;
    const CPolyCrn* GetFirstCrn() const { return m_crns.empty() ? nullptr : &m_crns.front(); }
    const CPolyCrn* GetLastCrn() const { return m_crns.empty() ? nullptr : &m_crns.back(); }
    void InsertCrn(int index, const CPolyCrn& c);
    void RemoveCrn(int index);
    // Moves every corner of the list to the front or the back; the list is left empty.
    void SpliceCrns(Corners& list, bool atFront);

    // --- geometry
    TRct<int> GetExtents() const;
    void GetExtents(TRct<int>& out) const { out = GetExtents(); }
    bool IsClockwise() const;
    // 0 on the boundary (within tol), 1 inside, 2 outside.
    int Classify(const TPt<int>& pt, int tol) const;
    bool ContainsPoint(const TPt<int>& pt, bool onBoundaryCounts) const;
    bool FitsWithin(int size) const;
    bool operator==(const CPolygon& o) const;
    bool operator!=(const CPolygon& o) const { return !(*this == o); }

    // --- edge walk: an index on a corner; false when no edge is left
    bool GetFirstEdge(int& iter, tagPOLYEDGE& edge) const;
    bool GetNextEdge(int& iter, tagPOLYEDGE& edge) const;
    std::vector<tagPOLYEDGE> GetEdges() const;
    // Start corner of the edge nearest to pt (-1 when none) and the nearest point on it.
    int FindNearestEdge(const TPt<int>& pt, TPt<int>& nearest, double* distance = nullptr) const;
    // First plain corner at a location (-1 when none).
    int FindCrn(const TPt<int>& p) const;
    // The corner whose following edge ends at p (arc centres stepped over); -1 when none.
    int FindEdgeTo(const TPt<int>& p) const;
    bool GetVertexEdges(const TPt<int>& vertex, tagPOLYEDGE& before, tagPOLYEDGE& after) const;

    // --- edits
    void Close(bool force);
    void Offset(const TPt<int>& d);
    void Transform(const CTransform& t);
    void Scale(double sx, double sy);
    void RoundToFormat(int decimals, bool metric);
    void Reverse();
    bool SplitArcs(int maxSweep);
    void RemoveDegenerateCrns();
    void MarkCrns(bool on);
    void ResetExtents() { m_extents = TRct<int>::Empty(); }

    // Signed area of the outline with its arcs (positive counter-clockwise).
    double SignedArea() const;

private:
    CoreBase* m_owner = nullptr;
    uint32_t m_layerWord = 0;
    mutable uint8_t m_flags = POLY_POSITIVE;
    Corners m_crns;
    mutable TRct<int> m_extents = TRct<int>::Empty();
};

// Appends the polygon's points to poly, arcs broken into steps of `step` thousandths of a
// degree; true when more than one point was appended.
bool MakeCorePoly(const CPolygon* polygon, TPoly<int>& poly, int step);

// A walk over the points of a polygon with its arcs in 5-degree steps.
class CPolygonPointIter {
public:
    explicit CPolygonPointIter(const CPolygon* polygon);
    const TPt<int>* Next();
    const TPt<int>* GetPoint() const { return m_ended ? nullptr : &m_current; }

private:
    const CPolygon* m_poly;
    int m_index = 0;
    TPt<int> m_current;
    bool m_inArc = false;
    bool m_ended = false;
    TPt<int> m_buffer[72];
    int m_read = 0;
    int m_fill = 0;
};

// Re-places an arc's centre so it lies at the same distance from both ends.
TPt<int> RecentreArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end);
