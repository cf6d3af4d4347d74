// Polygon items: an outline of straight and arc edges with optional voids, stroked with
// the aperture of its D-code (vector) or filled (raster).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/GerberItems.h"
#include "geom/Polygon.h"
#include "model/ItemPolygons.h"

class CBasePoly {
public:
    using VoidList = std::vector<std::unique_ptr<CPolygon>>;

    CBasePoly();  // an empty outline
    CBasePoly(const CBasePoly& o);  // outline and voids copied, voids flagged 0x10
    CBasePoly(CBasePoly&& o) noexcept = default;  // the parts move; the source is left empty
    explicit CBasePoly(const CPolygon& p);  // a copy as outline
    explicit CBasePoly(std::unique_ptr<CPolygon> p);  // takes ownership
    CBasePoly(int x1, int y1, int x2, int y2);  // a closed rectangle
    CBasePoly& operator=(const CBasePoly&) = delete;

    CPolygon* GetOutline() const { return m_outline.get(); }
    void SetOutline(std::unique_ptr<CPolygon> p) { m_outline = std::move(p); }
    std::unique_ptr<CPolygon> DetachOutline() { return std::move(m_outline); }
    VoidList* GetVoids() const { return m_voids.get(); }
    int GetVoidCount() const { return m_voids ? static_cast<int>(m_voids->size()) : 0; }

    void AddCorner(const TPt<int>& pt, bool arc, bool cw);
    void AppendCorner(const CPolyCrn& c);
    void AppendCornerCopy(const CPolyCrn& c);
    CPolygon* AddVoid();
    void AddVoid(std::unique_ptr<CPolygon> v);
    void DeleteVoids();
    void DeleteAll();
    void CloseAll(bool force);
    void ReverseDirection();
    TRct<int> GetPolyExtents() const;
    TPt<int> GetFirstPoint() const;
    TPt<int> GetLastPoint() const;
    TPt<int> GetPolyLocation() const;
    void SetPolyLocation(const TPt<int>& pt);
    void OffsetPoly(const TPt<int>& d);
    void RotatePoly(int angle, const TPt<int>& centre);
    void MirrorPoly(const TPt<int>& axis);
    void ScalePoly(double sx, double sy);
    unsigned Perimeter() const;
    TPt<int> SnapPolyPoint(const TPt<int>& pt) const;
    // Position of a corner: the polygon (0 outline, 1.. voids) and the corner index.
    struct tagCRNPOS {
        int polygon = -1;
        int corner = -1;
        bool IsValid() const { return polygon >= 0 && corner >= 0; }
    };
    tagCRNPOS FindNearestEdge(const TPt<int>& pt, TPt<int>& nearest) const;
    tagCRNPOS FindCornerAt(const TPt<int>& pt) const;
    tagCRNPOS FindEdgeEndingAt(const TPt<int>& pt) const;
    // Inside or on the outline and not inside or on any void.
    bool ContainsPoint(const TPt<int>& pt) const;

protected:
    const CPolygon* PolygonAt(int i) const;
    // Applies f to the outline, then to each void.
    template <class F>
    void ForEachContour(F f)
    {
        if (m_outline)
            f(*m_outline);
        if (m_voids)
            for (auto& v : *m_voids)
                f(*v);
    }

    std::unique_ptr<CPolygon> m_outline;
    std::unique_ptr<VoidList> m_voids;
};

class CDbPoly : public CDbGerber, public CBasePoly {
public:
    CDbPoly();  // empty outline
    explicit CDbPoly(const CPolygon& p);
    explicit CDbPoly(std::unique_ptr<CPolygon> p);
    CDbPoly(int x1, int y1, int x2, int y2);
    explicit CDbPoly(const tagITEMBASEREC& rec, int dcode);
    CDbPoly(const CDbPoly& o);
    CDbPoly(CDbPoly&& o) noexcept = default;
    PX_ITEM_STORAGE(CDbPoly)

    bool IsEqual(const CDbItem& other) const override;
    TRct<int> GetExtents() const override;
    bool HitTest(const TPt<int>& p) const override;
    bool HitTestRect(const TRct<int>& r, bool crossing) const override;
    CDbItem* Clone() const override;
    void Unlink() override;
    void SetLocation(const TPt<int>& p) override { SetPolyLocation(p); }
    TPt<int> GetLocation() const override { return GetPolyLocation(); }
    TLine<int> GetSegment() const override;
    TPt<int> SnapPoint(const TPt<int>& p, SnapMode mode) const override;
    int GetWidth() const override;
    void Offset(const TPt<int>& d) override { OffsetPoly(d); }
    void Rotate(int angle, const TPt<int>& centre) override { RotatePoly(angle, centre); }
    void Mirror(const TPt<int>& axis) override { MirrorPoly(axis); }
    void Scale(double sx, double sy) override { ScalePoly(sx, sy); }
    int GetType() const override { return ITEM_POLY; }
    const char* GetTypeName() const override { return "Poly"; }
    bool IsStroked() const override;
    bool IsPoly() const override { return true; }
    bool IsStepAreaMember() const override;
    bool IsStepAreaOutline() const override;
    int GetStepIndex() const override { return m_stepIndex; }
    void SetStepIndex(int i) override { m_stepIndex = i; }
    void* GetStepArea() const override;
    int GetStepField() const override { return m_stepField; }
    void SetStepField(int v) override { m_stepField = v; }
    double GetArea() const override;
    TPt<int> GetInteriorPoint(const int* clearIndexes) const override;
    bool ConvertTo(CLayer* layer, const TPt<int>& offset) override;

    bool IsRaster() const;
    void SetRaster(bool on);

    // Clean-up through the polygon engine; further results and (without keepVoids) the voids
    // become new items on the item's layer. False when the engine gave nothing.
    bool Normalize(bool keepVoids);
    // Normalize in two halves: the clean-up made without changing the polygon (with malformed, on
    // any thread: nothing logged, a malformed polygon only noted), then the polygon made the first
    // result, the others added to its layer after it.
    bool CleanedUp(std::vector<std::unique_ptr<CDbItem>>& results, bool* malformed) const;
    bool TakeCleanedUp(std::vector<std::unique_ptr<CDbItem>>& results, bool keepVoids);
    // Fillet and unsegment of the outline through the polygon engine; the result replaces
    // the item through its layer's update operation.
    bool Smooth(const double values[3], std::vector<PolyFilletFailure>& errors);
    bool Unsegment(double a, double b);

    // True when every corner of this outline lies inside or on (within 10) the outer item's
    // outline and not all of them lie in one void of it that overlaps this item; with
    // voidBoundary a corner on a void's outline counts as in the void. Arc centres are not
    // points of the outline and are not tested. An empty polygon is inside.
    bool IsInsidePolygon(const CDbPoly& outer, bool voidBoundary) const;

    // Rounds the corners to an output format (decimal places in mm or inch).
    void RoundToFormat(bool metric, int decimals);
    CDbPoly* CopyRoundedToFormat(bool metric, int decimals) const;

private:
    int32_t m_stepIndex = -1;
    int32_t m_stepField = -1;
};

CBasePoly* GetBasePoly(CDbItem* item);
const CBasePoly* GetBasePoly(const CDbItem* item);

// Reads a polygon record of the native design file into the polygon: the header line
// ("%u %s %s": corner count, raster token, void token) and one line per corner
// ("%x %x %s %s"). nextLine gives the following lines (false at the end of the file).
// Returns whether the record is a void. A missing header line is reported.
bool ReadPolygonRecord(CPolygon& polygon, const char* headerLine, const std::function<bool(std::string&)>& nextLine);
// Reads a void record into a new void of the polygon item.
bool ReadVoidRecord(CBasePoly& poly, const char* headerLine, const std::function<bool(std::string&)>& nextLine);
