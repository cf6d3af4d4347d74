// The geometry a mill item carries: strokes of plunges, cuts and retracts (a rout). The NC library
// makes and works it; the mill items reach it only through these two ports, and without the
// library installed a mill path item has no rout and answers as an empty path.
#pragma once

#include <memory>
#include <vector>

#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"

class CAnalysisErrorList;
class CDbItem;
class CLayer;
class CLayerTable;

// One move of a rout as the items read it: a plunge, a cut or a retract at a point; arcs start
// at their point and carry a centre and a direction.
struct tagMILLMOVE {
    enum Kind { Plunge, Cut, End, Tab } kind = Cut;
    TPt<int> pt;
    bool arc = false;
    TPt<int> centre;
    bool cw = false;
    // The point is an extension vertex of a compensated path.
    bool extension = false;
    // The segment from here is marked (an arc a pick or window test selected).
    bool marked = false;
};

class IMillRout {
public:
    virtual ~IMillRout();
    virtual std::unique_ptr<IMillRout> CloneRout() const = 0;
    virtual bool IsSameRout(const IMillRout& other) const = 0;
    virtual bool HasMoves() const = 0;
    virtual void SetRoutDesign(CLayerTable* design) = 0;
    virtual TRct<int> RoutExtents() const = 0;
    virtual TPt<int> RoutStart() const = 0;
    virtual TPt<int> RoutEnd() const = 0;
    virtual bool FirstPlungePoint(TPt<int>& p) const = 0;
    virtual int PlungeCount() const = 0;
    virtual int SegmentCount() const = 0;
    // A tab marker of that definition (0: any).
    virtual bool HasTabMarker(STRID name) const = 0;
    virtual bool RoutHitTest(const TPt<int>& p, int tolerance) const = 0;
    virtual bool RoutWindowTest(const TRct<int>& rect, bool crossing, int margin) const = 0;
    virtual TPt<int> RoutSnapPoint(const TPt<int>& p) const = 0;
    // Inches.
    virtual double RoutLength() const = 0;
    virtual void MoveRout(const TPt<int>& d) = 0;
    virtual void ScaleRout(double sx, double sy) = 0;
    virtual void RotateRout(int angle, const TPt<int>& centre) = 0;
    virtual void MirrorRout(const TPt<int>& axis) = 0;
    virtual void AddLine(const TPt<int>& start, const TPt<int>& end, bool atStart) = 0;
    virtual void AddArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, bool atStart) = 0;
    virtual TPt<int> LeadInPoint(int length, int angle) const = 0;
    virtual bool LeadInFromPoint(const TPt<int>& p, int& length, int& angle) const = 0;
    // The path as cut; null when none can be made.
    virtual std::unique_ptr<IMillRout> MakeOffsetRout(int toolSize, int offset, int leadInLength, int leadInAngle,
                                                      int overshoot, bool expansion, bool compensation) const = 0;
    virtual bool IsRoutCompensated() const = 0;
    virtual bool IsRoutExpanded() const = 0;
    virtual void SetRoutFlags(bool compensated, bool expanded) = 0;
    virtual void SelfCrossings(int& crossings, int& touchings) const = 0;
    virtual bool RoutPoints(std::vector<TPt<int>>& points, int step) const = 0;
    virtual std::vector<tagMILLMOVE> Moves() const = 0;
};

class IMillRouts {
public:
    virtual ~IMillRouts();
    // A new empty rout; null when none can be made.
    virtual std::unique_ptr<IMillRout> NewRout() = 0;
    // The draws and arcs of a layer chained from a start point.
    virtual std::unique_ptr<IMillRout> RoutFromLayer(CLayer* layer, const TPt<int>& start) = 0;
    // The size of an NC item's tool in its layer's tool table (0.1 inch without one).
    virtual int ToolSize(const CDbItem& item) = 0;
    // The compensation value of the layer's tool table for (tool, index): with a compensation
    // index table its entry, else half the tool's size; -1 without a table.
    virtual int CompensationValue(const CDbItem& item, int tool, int index) = 0;
    // The layer's table has a compensation index table.
    virtual bool HasCompensationTable(const CDbItem& item) = 0;
    // The drill hits a stored mill path item's new offset path generates on the item's layer:
    // perforation holes of its stitched tabs (failed or crowded rows go into errors when given;
    // the offset path's perforation sub-paths are used up) and pilot drills at its plunges. True
    // when any drill was added.
    virtual bool AddGeneratedDrills(const CDbItem& item, IMillRout& offset, CAnalysisErrorList* errors);
    // Deletes them before the offset path goes, erasing them from the view unless keepScreen.
    virtual void RemoveGeneratedDrills(const CDbItem& item, const IMillRout& offset, bool keepScreen);
};

class CNullMillRouts : public IMillRouts {
public:
    std::unique_ptr<IMillRout> NewRout() override { return nullptr; }
    std::unique_ptr<IMillRout> RoutFromLayer(CLayer*, const TPt<int>&) override { return nullptr; }
    int ToolSize(const CDbItem&) override { return 254000; }
    int CompensationValue(const CDbItem&, int, int) override { return -1; }
    bool HasCompensationTable(const CDbItem&) override { return false; }
};

// The installed rout maker (never null).
IMillRouts& MillRouts();
// Installs it; null uninstalls. The caller keeps ownership.
void SetMillRouts(IMillRouts* routs);
