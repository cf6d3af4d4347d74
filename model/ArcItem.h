// Arc geometry shared by arc items and the arcs of polygon corners, and the arc item.
#pragma once

#include "model/GerberItems.h"
#include "geom/PointOps.h"

class CBaseArc : public CBaseLine {
public:
    CBaseArc() = default;
    CBaseArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int lead);
    CBaseArc(const CBaseArc&) = default;
    CBaseArc& operator=(const CBaseArc&) = default;

    int FixRadius();
    int Length() const override;
    TRct<int> GetArcExtents() const;
    bool IsSameArc(const CBaseArc& other) const;
    TPt<int> SnapArcPoint(const TPt<int>& p) const;
    void ScaleArc(double sx, double sy);

    const TPt<int>& GetCentre() const { return m_centre; }
    void SetCentre(const TPt<int>& c) { m_centre = c; }
    bool IsClockwise() const { return m_cw; }
    void SetClockwise(bool cw) { m_cw = cw; }
    int GetRadius() const { return m_radius; }
    void ComputeRadius();

protected:
    // Without a radius: for a caller that fixes it at once.
    struct NoRadius {};
    CBaseArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int lead, NoRadius)
        : CBaseLine(start, end, lead), m_cw(cw), m_centre(centre)
    {
    }

    bool m_cw = false;
    TPt<int> m_centre;
    mutable int32_t m_radius = 0;
};

class CDbArc : public CDbGerber, public CBaseArc {
public:
    // The leading field takes the X size of the D-code's aperture (-1: the current D-code).
    CDbArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int dcode);
    // With the item's flags given: the environment's new-item flags are not read. Inline down to
    // the item base, as the flash's and the draw's are, for a reader making items by the million.
    CDbArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int dcode, uint32_t flags)
        : CDbGerber(dcode, flags), CBaseArc(start, centre, end, cw, 0, NoRadius{})
    {
        SetLeadAndRadius();
    }
    // From a native-file item header: the reader sets the geometry afterwards.
    CDbArc(const tagITEMBASEREC& rec, int dcode, const TPt<int>& point);
    // From an item header, a start point and the arc's centre and direction.
    CDbArc(const tagITEMBASEREC& rec, int dcode, const TPt<int>& point, const TPt<int>& start, const TPt<int>& centre,
           bool cw);
    CDbArc(const CDbArc&) = default;
    CDbArc(CDbArc&&) noexcept = default;
    PX_ITEM_STORAGE(CDbArc)

    bool IsEqual(const CDbItem& other) const override;
    TRct<int> GetExtents() const override;
    bool HitTest(const TPt<int>& p) const override;
    bool HitTestRect(const TRct<int>& r, bool crossing) const override;
    CDbItem* Clone() const override;
    TPt<int> GetLocation() const override { return m_seg.p1; }
    TLine<int> GetSegment() const override { return m_seg; }
    TPt<int> SnapPoint(const TPt<int>& p, SnapMode mode) const override;
    void Offset(const TPt<int>& d) override;
    void Scale(double sx, double sy) override { ScaleArc(sx, sy); }
    void Rotate(int angle, const TPt<int>& centre) override;
    void Mirror(const TPt<int>& axis) override;
    int GetType() const override { return ITEM_ARC; }
    const char* GetTypeName() const override { return "Arc"; }
    bool IsLineLike() const override { return true; }
    bool IsArc() const override { return true; }
    bool IsStroked() const override { return true; }
    double GetArea() const override;
    void Reverse() override;
    bool ConvertTo(CLayer* layer, const TPt<int>& offset) override;

private:
    // The aperture's X size in the leading field, and the radius fixed.
    void SetLeadAndRadius();
};

CBaseArc* GetBaseArc(CDbItem* item);
const CBaseArc* GetBaseArc(const CDbItem* item);
