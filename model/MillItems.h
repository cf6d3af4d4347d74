// Routing on an NC layer: a mill path (a rout cut with one tool, optionally offset by cutter
// compensation) and a milled circle (a round hole cut from inside or a boss cut from outside).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/MillRout.h"
#include "model/NcItem.h"

class CDbMillCirc;

class CDbMillPath : public CDbNC {
public:
    // Compensation side 0, 1 or 2 (others leave none).
    CDbMillPath(int tool, int compensationSide, int overshoot);
    CDbMillPath(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int tool);
    CDbMillPath(const TPt<int>& start, const TPt<int>& end, int tool);
    explicit CDbMillPath(const CDbMillCirc& circle);
    // The template's NC fields and settings; the rout chained from the layer's draws and arcs
    // beginning at the template's location.
    CDbMillPath(CLayer* layer, const CDbMillPath& templ);
    CDbMillPath(const tagITEMBASEREC& rec, int16_t tool, int16_t group);
    CDbMillPath(const CDbMillPath& other);
    CDbMillPath(CDbMillPath&& other) noexcept = default;
    ~CDbMillPath() override;
    PX_ITEM_STORAGE(CDbMillPath)

    // --- fields
    int GetCompensation() const { return m_compensation; }
    void SetCompensation(int side);
    int GetCompensationIndex() const { return m_compIndex; }
    void SetCompensationIndex(int index);
    int GetPlungeLength() const { return m_plungeLength; }
    int GetPlungeAngle() const { return m_plungeAngle; }
    void SetPlunge(int length, int angle);
    int GetOvershoot() const { return m_overshoot; }
    void SetOvershoot(int overshoot);
    double GetFeedRate() const { return m_feed; }
    void SetFeedRate(double feed) { m_feed = feed; }

    // --- the rout as drawn and as cut
    IMillRout* GetPath() const { return m_path.get(); }
    void AddLine(const TPt<int>& start, const TPt<int>& end, bool atStart);
    void AddArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, bool atStart);
    void SetPath(std::unique_ptr<IMillRout> path);
    // Takes a new rout whose predecessor has passed to a stored copy.
    void AttachPath(std::unique_ptr<IMillRout> path);
    void SetPathOwner(CLayerTable* design);
    // The signed offset: the tool table's compensation value (a stored -1 is the tool's radius),
    // negated for side 1; 0 without compensation or table.
    int CompensationAmount() const;
    // The cached path as cut, built when missing or built under other settings; null when none
    // can be made. A stored item's path generates its drill hits on the item's layer when it is
    // built; with an error list it is built again and its perforation problems go into the list.
    IMillRout* GetOffsetPath(CAnalysisErrorList* errors = nullptr) const;
    // Drops the cached path and the drill hits it generated (erased from the view first unless
    // keepScreen).
    void DiscardOffsetPath(bool keepScreen = false) const;
    std::unique_ptr<IMillRout> MakeCutPath() const;
    bool ApplyCompensation();
    // 0 fine, 1 unexpected growth, 3 self-intersection.
    int CheckCompensation() const;
    // Kind 1 growth, 2 arcs imploding, 3 self-intersection: a warning box (unless quiet, while
    // the session's choice silences it and Shift is not held) and always a log line.
    void ReportCompensationProblem(int kind, bool quiet, bool shiftHeld) const;
    TPt<int> GetPlungePoint() const;
    void SetPlungePoint(const TPt<int>& p);
    int GetSegmentCount() const;
    bool HasSameSettings(const CDbMillPath& other) const;
    bool HasTab(STRID tabType) const;
    TPt<int> GetPathStartPoint() const;
    TPt<int> GetPathEndPoint() const;
    TPt<int> GetCutPathEnd() const;
    bool GetRoutHits(std::vector<TPt<int>>& hits, int spacing) const;

    // --- item interface
    bool IsEqual(const CDbItem& other) const override;
    TRct<int> GetExtents() const override;
    bool HitTest(const TPt<int>& p) const override;
    bool HitTestRect(const TRct<int>& r, bool crossing) const override;
    CDbItem* Clone() const override;
    void Unlink() override;
    TPt<int> GetLocation() const override;
    TPt<int> SnapPoint(const TPt<int>& p, SnapMode mode) const override;
    void Offset(const TPt<int>& d) override;
    void Scale(double sx, double sy) override;
    void Rotate(int angle, const TPt<int>& centre) override;
    void Mirror(const TPt<int>& axis) override;
    int GetType() const override { return ITEM_MILL_PATH; }
    const char* GetTypeName() const override { return "Mill Path"; }
    bool IsMill() const override { return true; }
    bool IsStroked() const override { return true; }
    double GetPathLength() const override;
    TPt<int> GetEndPoint(bool first) const override;
    int GetHitCount() const override;
    // Onto a Gerber layer: the cut path as stroked polygons with the tool's D-code.
    bool ConvertTo(CLayer* layer, const TPt<int>& offset);

private:
    // The offset path, else the drawn rout. It builds a missing offset path but never puts drills
    // on the layer or takes them away (extents are also asked for off the main thread): an offset
    // path whose drills are made stays until the next GetOffsetPath, and the drawn rout stands in
    // while it no longer fits the view switches.
    const IMillRout* CutPath() const;
    bool OffsetFitsView() const;
    void BuildOffsetPath() const;
    // This object is the one its layer's store holds (deleted or not).
    bool IsStoredItem() const;

    int32_t m_compensation = 0;
    int32_t m_compIndex = -1;
    int32_t m_plungeLength = 0;
    int32_t m_plungeAngle = 0;
    int32_t m_overshoot = 0;
    double m_feed = 0.0;
    std::unique_ptr<IMillRout> m_path;
    mutable std::unique_ptr<IMillRout> m_offsetPath;
    // The offset path's drill hits: not made yet (a path built for extents and hit tests, or
    // before the item was stored, makes them at the next GetOffsetPath), none to make, or on
    // the layer.
    enum DrillState : uint8_t { kDrillsPending, kNoDrills, kDrillsMade };
    mutable DrillState m_drills = kDrillsPending;
};

class CDbMillCirc : public CDbNC {
public:
    CDbMillCirc(const TPt<int>& centre, int radius, bool cw, bool inside, int tool);
    CDbMillCirc(const tagITEMBASEREC& rec, int16_t tool, int16_t group, const TPt<int>& centre);
    CDbMillCirc(const CDbMillCirc&) = default;
    CDbMillCirc(CDbMillCirc&&) noexcept = default;
    PX_ITEM_STORAGE(CDbMillCirc)

    int GetRadius() const { return m_radius; }
    void SetRadius(int r) { m_radius = r; }
    bool IsClockwise() const { return m_cw != 0; }
    void SetClockwise(bool cw) { m_cw = cw ? 1 : 0; }
    bool IsInside() const { return m_inside != 0; }
    void SetInside(bool inside) { m_inside = inside ? 1 : 0; }
    double GetFeedRate() const { return m_feed; }
    void SetFeedRate(double feed) { m_feed = feed; }

    // --- rout geometry
    int GetRoutRadius() const;
    TPt<int> GetRoutStart() const;
    TPt<int> GetRoutOpposite() const;
    TPt<int> GetEntryCentre() const;
    // Inside: the entry arc (start, centre, end), true; outside: the entry line, false.
    bool GetEntryMove(TPt<int>& start, TPt<int>& centre, TPt<int>& end) const;
    // Inside: the exit arc, true; outside: false, nothing filled.
    bool GetExitMove(TPt<int>& start, TPt<int>& centre, TPt<int>& end) const;
    TPt<int> GetEntryStart() const;
    TPt<int> GetRoutEnd() const;
    bool GetRoutHits(std::vector<TPt<int>>& hits, int spacing) const;

    // --- item interface
    bool IsEqual(const CDbItem& other) const override;
    TRct<int> GetExtents() const override;
    bool HitTest(const TPt<int>& p) const override;
    bool HitTestRect(const TRct<int>& r, bool crossing) const override;
    CDbItem* Clone() const override;
    void SetLocation(const TPt<int>& p) override { m_centre = p; }
    TPt<int> GetLocation() const override { return m_centre; }
    TPt<int> SnapPoint(const TPt<int>& p, SnapMode mode) const override;
    void Offset(const TPt<int>& d) override;
    void Scale(double sx, double sy) override;
    void Rotate(int angle, const TPt<int>& centre) override;
    void Mirror(const TPt<int>& axis) override;
    int GetType() const override { return ITEM_MILL_CIRCLE; }
    const char* GetTypeName() const override { return "Mill Circle"; }
    bool IsMill() const override { return true; }
    bool IsStroked() const override { return true; }
    double GetPathLength() const override;
    TPt<int> GetEndPoint(bool first) const override;
    int GetHitCount() const override { return 1; }
    // Onto a Gerber layer: entry, one full circle and exit with the tool's D-code.
    bool ConvertTo(CLayer* layer, const TPt<int>& offset);

private:
    bool SiebMeyer() const;

    TPt<int> m_centre;
    int32_t m_radius = 0;
    uint8_t m_cw = 0;
    uint8_t m_inside = 1;
    double m_feed = 0.0;
};

// The process-wide choice that silences the compensation warning until the session resets.
bool CompensationWarningSilenced();
void SetCompensationWarningSilenced(bool on);
