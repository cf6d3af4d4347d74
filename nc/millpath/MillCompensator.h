// Cutter compensation: the path the router centre runs at a distance beside a mill path, to the
// right of the travel for a positive distance, to the left for a negative one. Works on light
// elements in double database units and radians.
#pragma once

#include <memory>
#include <vector>

class CMillPath;

namespace millcomp {

struct DPt {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const DPt& o) const { return x == o.x && y == o.y; }
};

// An angle in radians, held in [0, 2 pi).
class CAngle {
public:
    CAngle() = default;
    explicit CAngle(double v) : m_v(v) { Normalize(); }
    double Get() const { return m_v; }
    void Normalize();
    CAngle Minus(const CAngle& o) const { return CAngle(m_v - o.m_v); }
    CAngle Plus(const CAngle& o) const { return CAngle(m_v + o.m_v); }

private:
    double m_v = 0.0;
};

// Exact for vertical directions.
CAngle Direction(const DPt& from, const DPt& to);
// Points that agree within 3 units in x and, separately, in y.
bool PointsMatch(const DPt& a, const DPt& b);
constexpr double kPointTolerance = 3.0;

class CLayerItem {
public:
    virtual ~CLayerItem() = default;
    virtual CLayerItem* Clone() const = 0;
    // 0 arc, 1 line.
    virtual int GetKind() const = 0;
    virtual bool IsLeft(const DPt& p) const = 0;
    virtual DPt GetMidPoint() const = 0;
    virtual void Reverse() = 0;
    // Start (which 0), end (1) or both (2) of src moved right of its travel by distance.
    virtual bool OffsetFrom(double distance, const CLayerItem& src, int which) = 0;
    virtual double GetLength() const = 0;
    virtual bool Extend(double amount, int which) = 0;
    virtual void AppendTo(CMillPath& path) const = 0;
    // Direction of travel at the start and at the end.
    virtual CAngle StartDirection() const = 0;
    virtual CAngle EndDirection() const = 0;
    bool IsLine() const { return GetKind() == 1; }

    int index = -1;
    bool deleted = false;
    DPt start;
    DPt end;
};

class CLayerLine : public CLayerItem {
public:
    CLayerLine() = default;
    CLayerLine(const DPt& s, const DPt& e)
    {
        start = s;
        end = e;
    }
    CLayerItem* Clone() const override { return new CLayerLine(*this); }
    int GetKind() const override { return 1; }
    bool IsLeft(const DPt& p) const override;
    DPt GetMidPoint() const override;
    void Reverse() override;
    bool OffsetFrom(double distance, const CLayerItem& src, int which) override;
    double GetLength() const override;
    bool Extend(double amount, int which) override;
    void AppendTo(CMillPath& path) const override;
    CAngle StartDirection() const override { return Direction(start, end); }
    CAngle EndDirection() const override { return Direction(start, end); }
};

class CLayerArc : public CLayerItem {
public:
    CLayerArc() = default;
    CLayerArc(const DPt& s, const DPt& c, const DPt& e, int clockwise) : centre(c), dir(clockwise)
    {
        start = s;
        end = e;
    }
    CLayerItem* Clone() const override { return new CLayerArc(*this); }
    int GetKind() const override { return 0; }
    bool IsLeft(const DPt& p) const override;
    DPt GetMidPoint() const override;
    void Reverse() override;
    bool OffsetFrom(double distance, const CLayerItem& src, int which) override;
    double GetLength() const override;
    bool Extend(double amount, int which) override;
    void AppendTo(CMillPath& path) const override;
    CAngle StartDirection() const override;
    CAngle EndDirection() const override;
    double Radius() const;
    double Sweep() const;
    bool IsClockwise() const { return dir == 1; }

    DPt centre;
    int dir = 0;  // 1 clockwise
};

// Where two lines meet: the ray from a's start along a and the ray from b's end back along b.
bool IntersectRays(const CLayerItem& a, const CLayerItem& b, DPt& out);
// Whether two line segments cross (collinear overlaps count).
bool Crosses(const CLayerItem& a, const CLayerItem& b);

class CNCMillCompensator {
public:
    CNCMillCompensator() = default;
    explicit CNCMillCompensator(const CMillPath& path);
    CNCMillCompensator(const CNCMillCompensator&) = delete;
    CNCMillCompensator& operator=(const CNCMillCompensator&) = delete;

    void AddElement(CLayerItem* item);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    CLayerItem* GetAt(int i) const { return m_items[i].get(); }
    bool IsArcCollapsed() const { return m_arcCollapsed; }

    void Compensate(int distance, bool roundLineCorners, bool handleCollapse);
    // Clears the path, then writes every live element into it.
    void WriteTo(CMillPath& path) const;

private:
    void Reverse();
    // Joins the offsets a and b of the source elements A and B; a corner arc to insert, or null.
    CLayerItem* JoinElements(double d, const CLayerItem& A, const CLayerItem& B, CLayerItem& a, CLayerItem& b);
    // A fold: offsets of a concave run that cross back over each other. count is the number of
    // elements from A to B; which is 0 without a reconnection point, 1 with one on the offset
    // before A, 2 with one at the start of C's offset.
    struct tagFOLD {
        int count = 0;
        int which = 0;
        DPt point;
    };
    bool FindFold(double d, int i, tagFOLD& fold);
    // Resolves a found fold starting at element i (its offset at position w of offs); returns
    // the element and the position the loop goes on with.
    void ResolveFold(double d, int i, int w, const tagFOLD& fold, std::vector<std::unique_ptr<CLayerItem>>& offs,
                     int& nextI, int& nextE);
    void BridgeGaps(std::vector<std::unique_ptr<CLayerItem>>& offs) const;
    bool IsContinuous(int from, int to) const;

    std::vector<std::unique_ptr<CLayerItem>> m_items;
    bool m_roundLineCorners = false;
    bool m_arcCollapsed = false;
};

}  // namespace millcomp
