// The artwork items exposed with an aperture: the D-code base, the segment base of
// draws, arcs and slots, the location base, flashes and draws.
#pragma once

#include <cstdint>

#include "model/DbItem.h"

// Item extents include the aperture or tool size when on.
bool GetTrueSizeExtents();
void SetTrueSizeExtents(bool on);

// The distance between two points truncated toward zero: line lengths, arc radii, snap distances.
int TruncDistance(const TPt<int>& a, const TPt<int>& b);

class CDbGerber : public CDbItem {
public:
    // A D-code of -1 takes the environment's current D-code.
    explicit CDbGerber(int dcode = -1);
    CDbGerber(const tagITEMBASEREC& rec, int dcode);
    // With the item's flags given: the environment's new-item flags are not read. Inline, as are the
    // flash's and the draw's that take it, for a reader making items by the million.
    CDbGerber(int dcode, uint32_t flags) : m_dcode(dcode == -1 ? DesignDcode() : dcode) { m_flags = flags; }
    CDbGerber(const CDbGerber&) = default;
    CDbGerber(CDbGerber&&) noexcept = default;

    int GetDCode() const { return m_dcode; }
    virtual void SetDCode(int d) { m_dcode = d; }
    int GetDCodeValue() const override { return m_dcode; }
    // Overlap test against another item (the measuring code answers it for flashes).
    virtual bool Touches(const CDbItem* other) const;
    // Converts onto a layer of the other world (NC); false when it cannot.
    virtual bool ConvertTo(CLayer* layer, const TPt<int>& offset);

    bool IsGerber() const override { return true; }
    int GetWidth() const override;
    bool IsEqual(const CDbItem& other) const override;

    // The aperture of the item's D-code (the list's undefined aperture for an empty one).
    CAperture* GetItemAperture() const;
    // True when the D-code is defined in the item's list (hidden D-codes included).
    bool IsDCodeDefined() const;
    // Half the aperture's width and height, by which true-size extents grow a line; false without
    // an aperture. The same for every item of the code while its aperture stays as it is.
    bool ApertureHalves(int& halfWidth, int& halfHeight) const;

protected:
    // Grows the rectangle by half the aperture's width and height (as is without an aperture), in
    // place: the caller's rectangle is the one returned.
    void GrowByAperture(TRct<int>& r) const;
    // The design's current D-code, which a D-code of -1 stands for.
    static int DesignDcode();

    int32_t m_dcode = 0;
};

class CBaseLine {
public:
    CBaseLine() = default;
    CBaseLine(const TPt<int>& s, const TPt<int>& e, int lead = 0) : m_seg(s, e, lead) {}
    CBaseLine(const CBaseLine&) = default;
    CBaseLine& operator=(const CBaseLine&) = default;
    virtual ~CBaseLine() = default;

    virtual int Length() const;
    TLine<int> GetSegmentLine() const { return m_seg; }
    bool IsSameSegment(const CBaseLine& other) const;
    // The segment's box; the empty value for the empty segment.
    TRct<int> GetLineExtents() const
    {
        if (m_seg.p1.x == INT_MAX && m_seg.p1.y == INT_MAX && m_seg.p2.x == -INT_MAX && m_seg.p2.y == -INT_MAX)
            return TRct<int>::Empty();
        return m_seg.GetExtents();
    }
    TPt<int> SnapLinePoint(const TPt<int>& p) const;
    void ScaleLine(double sx, double sy);
    void RotateLine(const TPt<int>& centre, int angle);

    const TPt<int>& GetStart() const { return m_seg.p1; }
    const TPt<int>& GetEnd() const { return m_seg.p2; }
    void SetStart(const TPt<int>& p) { m_seg.p1 = p; }
    void SetEnd(const TPt<int>& p) { m_seg.p2 = p; }
    int GetLead() const { return m_seg.lead; }
    void SetLead(int v) { m_seg.lead = v; }

protected:
    TLine<int> m_seg;
};

class CBasePoint {
public:
    CBasePoint() = default;
    explicit CBasePoint(const TPt<int>& p) : m_loc(p) {}
    const TPt<int>& GetPoint() const { return m_loc; }

protected:
    TPt<int> m_loc;
};

class CDbFlash : public CDbGerber, public CBasePoint {
public:
    explicit CDbFlash(int dcode = -1);
    CDbFlash(const TPt<int>& loc, int dcode);
    CDbFlash(const TPt<int>& loc, int dcode, uint32_t flags) : CDbGerber(dcode, flags), CBasePoint(loc) {}
    CDbFlash(const tagITEMBASEREC& rec, int dcode, const TPt<int>& loc);
    CDbFlash(const CDbFlash&) = default;
    CDbFlash(CDbFlash&&) noexcept = default;
    PX_ITEM_STORAGE(CDbFlash)

    bool IsEqual(const CDbItem& other) const override;
    // Inline for the usual case of the location alone: a reader asks it of every item it adds.
    TRct<int> GetExtents() const override
    {
        if (!GetTrueSizeExtents())
            return TRct<int>(m_loc.x, m_loc.y, m_loc.x, m_loc.y);
        return SizedExtents();
    }
    CDbItem* Clone() const override;
    void Unlink() override;
    void SetLocation(const TPt<int>& p) override { m_loc = p; }
    TPt<int> GetLocation() const override { return m_loc; }
    bool IsClear() const override;
    void Offset(const TPt<int>& d) override { m_loc += d; }
    void Scale(double sx, double sy) override;
    void Rotate(int angle, const TPt<int>& centre) override;
    void Mirror(const TPt<int>& axis) override { m_loc.x = 2 * axis.x - m_loc.x; }
    int GetType() const override { return ITEM_FLASH; }
    const char* GetTypeName() const override { return "Flash"; }
    bool HasFlaggedAperture() const override;
    bool InBlock() const override { return m_partId >= 0; }
    int GetBlockId() const override { return m_partId; }
    CBlock* GetBlock() const override;
    int GetStepIndex() const override { return m_stepIndex; }
    void SetStepIndex(int i) override { m_stepIndex = i; }
    void* GetStepArea() const override;
    double GetArea() const override;
    TPt<int> GetInteriorPoint(const int* clearIndexes) const override;
    int CompareWithAperture(const CAperture* ap) const override;
    CAperture* MakeGrownAperture(int amount) const override;
    bool Touches(const CDbItem* other) const override;
    bool ConvertTo(CLayer* layer, const TPt<int>& offset) override;

    // Extents of the aperture in the main table moved to the location (zero box when undefined).
    TRct<int> GetApertureBox() const;
    // How far the aperture's graphic grows the location each way in true-size extents; false
    // when they are the location alone (a zero-size, undefined or missing aperture: the last
    // logged here). The same for every flash of the code while its aperture stays as it is.
    bool SizedHalves(int& halfWidth, int& halfHeight) const;
    TPt<int> GetApertureInsidePoint(CApertureList* table, int dcode) const;

    int GetPartId() const { return m_partId; }
    void SetPartId(int id) { m_partId = id; }
    // Fiducial marks: part id -2 (part fiducial) or -3 (board fiducial), named by the property
    // "Fiducial". Every change sets the environment's fiducials-changed flag.
    void SetPartFiducial(const char* name);
    void SetBoardFiducial(const char* name);
    void SetFiducialName(const char* name);
    // Only a fiducial loses its mark (-1) and its name; a part pad is left alone.
    void ClearFiducial();
    // The name of a fiducial; null for any other flash.
    const char* GetFiducialName() const;
    bool IsFiducial() const { return m_partId == kPartFiducial || m_partId == kBoardFiducial; }
    static constexpr int kPartFiducial = -2;
    static constexpr int kBoardFiducial = -3;
    uint32_t GetAttributes() const { return m_attributes; }
    void SetAttributes(uint32_t a) { m_attributes = a; }
    uint64_t GetExtra() const { return m_extra; }
    void SetExtra(uint64_t v) { m_extra = v; }
    // The flash's mark: kMarkPanelTooling on the outer-layer flashes of panel fiducials and
    // tooling holes, so that the pad growth of a panel regeneration leaves them alone. It lives
    // for the session only: the design file does not keep it.
    static constexpr uint8_t kMarkPanelTooling = 12;
    uint8_t GetMark() const { return m_mark; }
    void SetMark(uint8_t mark) { m_mark = mark; }

protected:
    // The location grown by the aperture's graphic, for true-size extents.
    TRct<int> SizedExtents() const;

    int32_t m_partId = -1;
    uint32_t m_attributes = 0;
    int32_t m_stepIndex = -1;
    uint8_t m_mark = 0;
    uint64_t m_extra = 0;
};

class CDbDraw : public CDbGerber, public CBaseLine {
public:
    CDbDraw(const TPt<int>& start, const TPt<int>& end, int dcode);
    CDbDraw(const TPt<int>& start, const TPt<int>& end, int dcode, uint32_t flags)
        : CDbGerber(dcode, flags), CBaseLine(start, end, 0)
    {}
    CDbDraw(const tagITEMBASEREC& rec, int dcode, const TPt<int>& end);
    CDbDraw(const tagITEMBASEREC& rec, int dcode, const TPt<int>& start, const TPt<int>& end);
    CDbDraw(const CDbDraw&) = default;
    CDbDraw(CDbDraw&&) noexcept = default;
    PX_ITEM_STORAGE(CDbDraw)

    bool IsEqual(const CDbItem& other) const override;
    TRct<int> GetExtents() const override
    {
        TRct<int> r = GetLineExtents();
        if (GetTrueSizeExtents() && !r.IsEmptyValue())
            GrowByAperture(r);
        return r;
    }
    CDbItem* Clone() const override;
    TPt<int> GetLocation() const override { return m_seg.p1; }
    TLine<int> GetSegment() const override { return m_seg; }
    TPt<int> SnapPoint(const TPt<int>& p, SnapMode mode) const override;
    void Offset(const TPt<int>& d) override
    {
        m_seg.p1 += d;
        m_seg.p2 += d;
    }
    void Scale(double sx, double sy) override { ScaleLine(sx, sy); }
    void Rotate(int angle, const TPt<int>& centre) override { RotateLine(centre, angle); }
    void Mirror(const TPt<int>& axis) override;
    int GetType() const override { return ITEM_DRAW; }
    const char* GetTypeName() const override { return "Draw"; }
    bool IsLineLike() const override { return true; }
    bool IsStroked() const override { return true; }
    double GetArea() const override;
    void Reverse() override { std::swap(m_seg.p1, m_seg.p2); }
    bool ConvertTo(CLayer* layer, const TPt<int>& offset) override;
};

// The segment part of a draw, an arc or a slot; null for every other kind.
CBaseLine* GetBaseLine(CDbItem* item);
const CBaseLine* GetBaseLine(const CDbItem* item);
