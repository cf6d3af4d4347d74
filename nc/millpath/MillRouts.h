// The mill path geometry behind the mill items' rout port, and the NC library's answers about an
// item's tool.
#pragma once

#include <memory>

#include "model/MillRout.h"
#include "nc/millpath/MillPath.h"

// Puts a CMillPath behind the abstract rout interface: most overrides pass straight to the held
// path, while those that need more are defined in the source file. CNcMillRouts creates such routs
// and makes or removes the drills that belong to an offset rout. The two classes share the pilot
// tool number, which CNcMillRouts sets when it adds pilot drills and reads when it deletes them.
class CMillRout : public IMillRout {
public:
    CMillRout() = default;
    // The path is copied, so the rout does not follow later changes to the argument.
    explicit CMillRout(const CMillPath& path) : m_path(path) {}
    // Gives the held path itself, valid only as long as this rout lives.
    CMillPath& Path() { return m_path; }
    const CMillPath& Path() const { return m_path; }
    // The pilot tool this path's pilot drills were made with, -1 none.
    int GetPilotTool() const { return m_pilotTool; }
    void SetPilotTool(int tool) { m_pilotTool = tool; }

    std::unique_ptr<IMillRout> CloneRout() const override;
    bool IsSameRout(const IMillRout& other) const override;
    bool HasMoves() const override { return !m_path.IsEmpty(); }
    void SetRoutDesign(CLayerTable* design) override { m_path.SetDesign(design); }
    // The path is returned as its extents rectangle, by value.
    TRct<int> RoutExtents() const override { return m_path; }
    TPt<int> RoutStart() const override { return m_path.GetStartPoint(); }
    TPt<int> RoutEnd() const override { return m_path.GetEndPoint(); }
    bool FirstPlungePoint(TPt<int>& p) const override;
    int PlungeCount() const override { return m_path.GetPlungeCount(); }
    int SegmentCount() const override { return m_path.GetSegmentCount(); }
    bool HasTabMarker(STRID name) const override { return m_path.HasTab(name); }
    bool RoutHitTest(const TPt<int>& p, int tolerance) const override { return m_path.HitTest(p, tolerance); }
    bool RoutWindowTest(const TRct<int>& rect, bool crossing, int margin) const override
    {
        return m_path.WindowTest(rect, crossing, margin);
    }
    TPt<int> RoutSnapPoint(const TPt<int>& p) const override { return m_path.SnapPoint(p, false); }
    double RoutLength() const override { return m_path.GetLength(); }
    void MoveRout(const TPt<int>& d) override { m_path.Offset(d); }
    void ScaleRout(double sx, double sy) override { m_path.Scale(sx, sy); }
    void RotateRout(int angle, const TPt<int>& centre) override { m_path.Rotate(angle, centre); }
    void MirrorRout(const TPt<int>& axis) override { m_path.Mirror(axis); }
    void AddLine(const TPt<int>& start, const TPt<int>& end, bool atStart) override;
    void AddArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, bool atStart) override;
    TPt<int> LeadInPoint(int length, int angle) const override { return m_path.GetLeadInPoint(length, angle); }
    bool LeadInFromPoint(const TPt<int>& p, int& length, int& angle) const override
    {
        return m_path.GetLeadInFromPoint(p, length, angle);
    }
    // Builds a separate rout and leaves this one unchanged; null when the path yields no offset.
    std::unique_ptr<IMillRout> MakeOffsetRout(int toolSize, int offset, int leadInLength, int leadInAngle,
                                              int overshoot, bool expansion, bool compensation) const override;
    bool IsRoutCompensated() const override { return m_path.IsCompensated(); }
    bool IsRoutExpanded() const override { return m_path.IsExpanded(); }
    void SetRoutFlags(bool compensated, bool expanded) override;
    void SelfCrossings(int& crossings, int& touchings) const override;
    // Points are added after those already in the vector; false when the path has no segments.
    bool RoutPoints(std::vector<TPt<int>>& points, int step) const override { return m_path.ToPoints(points, step); }
    std::vector<tagMILLMOVE> Moves() const override;

private:
    CMillPath m_path;
    // Zero and up is a tool number, so a test for a set tool must be >= 0, not non-zero.
    int m_pilotTool = -1;
};

// The geometry of a mill path item (null when it has none or it is not one).
CMillPath* MillPathOf(CDbItem* item);
const CMillPath* MillPathOf(const CDbItem* item);

// Holds no state of its own, so one instance can serve every item.
class CNcMillRouts : public IMillRouts {
public:
    std::unique_ptr<IMillRout> NewRout() override { return std::make_unique<CMillRout>(); }
    std::unique_ptr<IMillRout> RoutFromLayer(CLayer* layer, const TPt<int>& start) override;
    int ToolSize(const CDbItem& item) override;
    int CompensationValue(const CDbItem& item, int tool, int index) override;
    bool HasCompensationTable(const CDbItem& item) override;
    // True only if the layer gained slots. The offset rout is changed: it records the pilot tool
    // that RemoveGeneratedDrills needs, so keep it until the drills are removed.
    bool AddGeneratedDrills(const CDbItem& item, IMillRout& offset, CAnalysisErrorList* errors) override;
    // Expects the rout that was given to AddGeneratedDrills; for an item without a layer it does
    // nothing.
    void RemoveGeneratedDrills(const CDbItem& item, const IMillRout& offset, bool keepScreen) override;
};

// The one the program installs.
CNcMillRouts& ProgramMillRouts();
