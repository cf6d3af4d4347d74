// The geometry of a rout: strokes of plunges, straight and circular cuts, tab markers and
// retracts. A vertex describes the move that starts at its point; a stroke is a plunge, cuts and
// tab markers, and one end vertex.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ScreenTypes.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"

class CAnalysisErrorList;
class CDbItem;
class CDrawPort;
struct tagVIEWCOORDS;
class CLayer;
class CLayerTable;
class CMillTab;
class CTransform;
class CZandroPEdgeList;
class CZandroPoly;
class CViewport;

enum MPKind : int {
    MP_SEG_PLG = 0,
    MP_ARC_PLG = 1,
    MP_SEG = 2,
    MP_ARC = 3,
    MP_EXT = 4,
    MP_TAB = 5,
};

struct tagMPLine {
    int width = 0;
    TPt<int> start;
    TPt<int> end;
};

struct tagMPArc {
    TPt<int> start;
    TPt<int> end;
    TPt<int> centre;
    bool cw = false;
    int radius = 0;
};

class CMPVtx {
public:
    explicit CMPVtx(const TPt<int>& p) : pt(p) {}
    CMPVtx(const CMPVtx&) = default;
    CMPVtx& operator=(const CMPVtx&) = delete;
    virtual ~CMPVtx();

    virtual int GetKind() const = 0;
    virtual CMPVtx* Clone() const = 0;

    // The tab name, 0 on a vertex that no tab expansion made.
    STRID GetTabName() const;
    bool GetLine(const CMPVtx& next, tagMPLine& line) const;
    bool GetArc(const CMPVtx& next, tagMPArc& arc) const;
    CMPVtx* CloneMoved(const TPt<int>& delta, const CTransform* transform) const;
    bool IsEqual(const CMPVtx& other) const;
    bool IsNotEqual(const CMPVtx& other) const { return !IsEqual(other); }
    bool IsLine() const { return GetKind() == MP_SEG_PLG || GetKind() == MP_SEG; }
    bool IsArc() const { return GetKind() == MP_ARC_PLG || GetKind() == MP_ARC; }
    bool IsPlunge() const { return GetKind() == MP_SEG_PLG || GetKind() == MP_ARC_PLG; }
    bool IsEnd() const { return GetKind() == MP_EXT; }
    bool IsTab() const { return GetKind() == MP_TAB; }
    bool StartsSegment() const { return GetKind() <= MP_ARC; }
    bool EndsSegment() const { return GetKind() >= MP_SEG && GetKind() <= MP_EXT; }
    void Offset(const TPt<int>& d);
    void Scale(double sx, double sy);
    void Rotate(int angle, const TPt<int>& centre);
    void Mirror(const TPt<int>& axis);
    // The vertex line of the design file, every point moved by (dx, dy).
    std::string WriteText(int dx, int dy) const;
    // False when the line does not parse or names another kind; only the line's fields change.
    bool ReadText(std::string_view text);
    TRct<int> GetExtents(const CLayerTable* design) const;
    TRct<int> GetSegmentExtents(const CMPVtx& next) const;
    CMPVtx* MakePlunge() const;
    CMPVtx* MakeCut() const;
    CMPVtx* MakeReversed(const CMPVtx& next) const;
    bool HitsSegment(const TPt<int>& p, const CMPVtx& next) const;
    bool HitsPoint(const TPt<int>& p, const TPt<int>& end) const;
    // 0 on the segment's line or circle, 1 left of the travel, 2 right.
    int SideOf(const TPt<int>& p, const CMPVtx& next) const;
    int GetSegmentLength(const TPt<int>& end) const;
    const CMillTab* FindTabDef(const CLayerTable* design) const;
    const char* GetKindName() const;
    int IntersectCircle(const CMPVtx& next, const TPt<int>& centre, int radius, TPt<int>& p1, TPt<int>& p2) const;
    int IntersectSegment(const CMPVtx& next, const TPt<int>& a, const TPt<int>& b, TPt<int>& p1, TPt<int>& p2) const;
    // The area a tool of the given width sweeps from here to next: a positive polygon the caller
    // owns, null when the stroke gives no valid contour.
    CZandroPoly* MakeSegmentPoly(const CMPVtx& next, int width) const;

    // Arc data; (0, 0) and counter-clockwise on other kinds.
    TPt<int> GetCentre() const;
    bool IsClockwise() const;

    TPt<int> pt;
    int32_t tabUse = 0;
    STRID tabName = 0;
    uint8_t mark = 0;
    uint8_t selMark = 0;
    TPt<int> tabPt;
    TPt<int> gapStart;
    TPt<int> gapEnd;
};

class CMPSegVtx : public CMPVtx {
public:
    using CMPVtx::CMPVtx;
};

class CMPArcVtx : public CMPVtx {
public:
    CMPArcVtx(const TPt<int>& p, const TPt<int>& c, bool clockwise) : CMPVtx(p), centre(c), cw(clockwise ? 1 : 0) {}
    TPt<int> centre;
    uint8_t cw = 0;
};

class CMPSegPlg : public CMPSegVtx {
public:
    using CMPSegVtx::CMPSegVtx;
    int GetKind() const override { return MP_SEG_PLG; }
    CMPVtx* Clone() const override { return new CMPSegPlg(*this); }
};

class CMPSeg : public CMPSegVtx {
public:
    using CMPSegVtx::CMPSegVtx;
    int GetKind() const override { return MP_SEG; }
    CMPVtx* Clone() const override { return new CMPSeg(*this); }
};

class CMPExt : public CMPSegVtx {
public:
    using CMPSegVtx::CMPSegVtx;
    int GetKind() const override { return MP_EXT; }
    CMPVtx* Clone() const override { return new CMPExt(*this); }
};

class CMPTab : public CMPSegVtx {
public:
    CMPTab(const TPt<int>& p, STRID name) : CMPSegVtx(p) { tabName = name; }
    int GetKind() const override { return MP_TAB; }
    CMPVtx* Clone() const override { return new CMPTab(*this); }
    bool Contains(const TPt<int>& p, const CLayerTable* design) const;
    bool InWindow(const TRct<int>& rect, bool crossing, int margin, const CLayerTable* design) const;
    TPt<int> tabStart;
    TPt<int> tabEnd;
};

class CMPArcPlg : public CMPArcVtx {
public:
    using CMPArcVtx::CMPArcVtx;
    int GetKind() const override { return MP_ARC_PLG; }
    CMPVtx* Clone() const override { return new CMPArcPlg(*this); }
};

class CMPArc : public CMPArcVtx {
public:
    using CMPArcVtx::CMPArcVtx;
    int GetKind() const override { return MP_ARC; }
    CMPVtx* Clone() const override { return new CMPArc(*this); }
};

// A new vertex of a kind code (0-5) with the common fields of src; null for other codes.
CMPVtx* NewVertexOfKind(int kind, const TPt<int>& p, const TPt<int>& centre, bool cw);

// Distance from p to the segment from-to (rounded; to the arc of an arc vertex), with the nearest
// point; with one vertex the truncated distance to its point; with none 2147483647.
int DistanceToSegment(const TPt<int>& p, const CMPVtx* from, const CMPVtx* to, TPt<int>& nearest);

// A corner of a polygon outline: bit 0 of flags marks an arc centre, bit 1 clockwise.
struct tagMPCorner {
    TPt<int> pt;
    int flags = 0;
};

// The view options the decorations follow ("Mill View ..." and the NC display settings).
struct tagMILLDECOR {
    bool plungeRetract = true;  // "Mill View Plunge Retract"
    bool size1X = true;  // "Mill Plunge Retract Size 1X": radius tool/2, else 0.75 tool
    COLORREF plungeColor = 0;
    COLORREF retractColor = 0;
    bool blackFill = false;  // plunge and retract markers filled black
    bool arrows = true;  // "Mill View Arrows"
    bool upPath = true;  // "View Up Path"
    bool tabsExpanded = true;  // "Mill View Tabs": tabs shown as gaps, no tab symbols
    bool mirrorX = false;
};
// The options as the environment and the display settings hold them now.
tagMILLDECOR ReadMillDecorOptions();

class CMillPath : public TRct<int> {
public:
    CMillPath() = default;
    CMillPath(const CMillPath& other);
    CMillPath(const CMillPath& other, const TPt<int>& delta, const CTransform* transform);
    // The draws and arcs of a layer chained into one path from the start point.
    CMillPath(CLayer* layer, const TPt<int>& start);
    CMillPath& operator=(const CMillPath&) = delete;
    ~CMillPath() override;

    const char* GetClassName() const override { return "CMillPath"; }
    std::size_t SizeOf() const override { return sizeof(*this); }

    // --- fields
    CLayerTable* GetDesign() const { return m_design; }
    void SetDesign(CLayerTable* design) { m_design = design; }
    bool IsCompensated() const { return m_compensated != 0; }
    void SetCompensated(bool on) { m_compensated = on ? 1 : 0; }
    bool IsExpanded() const { return m_expanded != 0; }
    void SetExpanded(bool on) { m_expanded = on ? 1 : 0; }
    STRID GetTabName() const { return m_tabName; }
    void SetTabName(STRID name) { m_tabName = name; }
    // Set by the compensator when a clockwise arc vanished under the offset.
    bool IsArcCollapsed() const { return m_arcCollapsed; }
    void SetArcCollapsed(bool on) { m_arcCollapsed = on; }
    const std::vector<std::unique_ptr<CMillPath>>& SubPaths() const { return m_subPaths; }
    CMillPath* AddSubPath();
    void DeleteSubPaths() { m_subPaths.clear(); }
    // Takes the sub-paths of source over (after its own).
    void TakeSubPaths(CMillPath& source);

    // --- vertices
    int GetVertexCount() const { return static_cast<int>(m_vtx.size()); }
    bool IsEmpty() const { return m_vtx.empty(); }
    CMPVtx* GetVertex(int i) const { return (i >= 0 && i < GetVertexCount()) ? m_vtx[i].get() : nullptr; }
    int IndexOf(const CMPVtx* v) const;
    CMPVtx* GetFirstVertex() const { return GetVertex(0); }
    CMPVtx* GetLastVertex() const { return GetVertex(GetVertexCount() - 1); }
    // Appends (null ignored); the path owns it.
    void AddTail(CMPVtx* v);
    void InsertAt(int index, CMPVtx* v);
    // Takes the vertex out of the list and hands it to the caller.
    CMPVtx* Detach(int index);
    // Removes and deletes.
    void DeleteAt(int index);
    // Puts v in place of the vertex at index, deleting the old one.
    void ReplaceAt(int index, CMPVtx* v);
    void Clear();
    CMillPath* Clone() const;
    void TakeVertices(CMillPath& source);
    bool IsEqual(const CMillPath& other) const;
    void ClearMarks();
    void ClearSelection();
    void RecalcExtents();
    bool AddVertex(int kind, const TPt<int>* point, const TPt<int>* centre, bool cw, STRID tabName);
    // One vertex line of the design file; false (nothing added) when it does not read.
    bool ReadVertexLine(std::string_view text);
    // Every vertex line, moved by (dx, dy).
    std::string WriteVertexLines(int dx, int dy) const;

    // The path's centre line as an open contour of the polygon library (cleaned, not closed), owned
    // by the caller; null for a path without segments.
    CZandroPEdgeList* MakeContour() const;

    // --- walking
    bool GetFirstSegment(int& it, CMPVtx*& from, CMPVtx*& to) const;
    bool GetNextSegment(int& it, CMPVtx*& from, CMPVtx*& to) const;
    bool GetLastSegment(CMPVtx*& from, CMPVtx*& to) const;
    int GetSegmentCount() const;
    CMPVtx* GetFirstPlunge() const;
    int GetPlungeCount() const;
    TPt<int> GetStartPoint() const;
    TPt<int> GetEndPoint() const;
    bool IsClosed() const { return !IsEmpty() && GetStartPoint() == GetEndPoint(); }
    CMPVtx* GetNextSegmentEnd(const CMPVtx* v) const;
    CMPVtx* GetPrevSegmentStart(const CMPVtx* v) const;
    CMPTab* GetFirstTab(int& it) const;
    CMPTab* GetNextTab(int& it) const;
    bool HasTab(STRID name) const;

    // --- measuring and hit tests
    // Sum of the segment lengths in inches.
    double GetLength() const;
    TPt<int> NearestSegment(const TPt<int>& p, CMPVtx*& from, CMPVtx*& to) const;
    TPt<int> SnapPoint(const TPt<int>& p, bool snap) const;
    TPt<int> NearestLineSegment(const TPt<int>& p, CMPVtx*& from, CMPVtx*& to) const;
    CMPVtx* NearestVertex(const TPt<int>& p, int& it) const;
    int SideOfPoint(const TPt<int>& p) const;
    bool HitTest(const TPt<int>& p, int tolerance) const;
    bool WindowTest(const TRct<int>& rect, bool crossing, int margin) const;
    bool SegmentTouchesRect(const TRct<int>& rect, const CMPVtx* from, const CMPVtx* to) const;
    int DistanceToPath(const TPt<int>& p, TPt<int>& nearest) const;
    bool FindSegmentNear(const TPt<int>& p, CMPVtx*& from, CMPVtx*& to, int tolerance) const;

    // --- locating (lengths in database units; arcs measured along the arc)
    TPt<int> PointAtDistance(int distance) const;
    TPt<int> PointAtDistance(double inches) const;
    TPt<int> PointAlongSegment(int distance, const CMPVtx* from, const CMPVtx* to) const;
    TPt<int> PointBeforeSegmentEnd(const CMPVtx* from, const CMPVtx* to, int distance) const;
    TPt<int> PointOnSegment(const CMPVtx* from, const CMPVtx* to, int distance) const;
    // The point distance further along the stroke from a point within 10 units of the path;
    // false when the point is off the path or the stroke ends first.
    bool PointAtDistanceFrom(const TPt<int>& p, int distance, TPt<int>& out) const;
    bool PointAtDistanceBefore(const TPt<int>& p, int distance, TPt<int>& out) const;
    CMPVtx* FindVertexOrSegmentAt(const TPt<int>& p) const;
    CMPVtx* GetSegmentStartOf(const CMPVtx* v) const;
    CMPVtx* GetSegmentStartBefore(const CMPVtx* v) const;
    CMPVtx* GetPrevVertex(const CMPVtx* v) const;
    bool GetSegmentFrom(const CMPVtx* v, CMPVtx*& to) const;
    bool GetSegmentInto(const CMPVtx* v, CMPVtx*& from) const;
    bool GetSegmentAfterPoint(const CMPVtx* v, CMPVtx*& from, CMPVtx*& to) const;
    bool GetSegmentBeforePoint(const CMPVtx* v, CMPVtx*& from, CMPVtx*& to) const;
    bool PositionAtSegmentEndingAt(int& it, const TPt<int>& p) const;
    bool PositionAt(int& it, const CMPVtx* v) const;
    CMPExt* FindEndAt(const TPt<int>& p) const;
    CMPVtx* FindPlungeAt(const TPt<int>& p) const;

    // --- tab markers
    bool AddTab(const TPt<int>& p, STRID name, int toolSize);
    bool AddVariableTab(const TPt<int>& p1, const TPt<int>& p2, STRID name, int toolSize);
    int RetargetMarkedTabs(STRID name, int toolSize);
    int DeleteMarkedTabs();
    void RemoveInvalidTabs(const CMillTab& def, int toolSize);
    CMPVtx* FindGapStart(int use) const;
    CMPVtx* FindGapEnd(int use) const;

    // --- tabs on the path
    bool FindTabGap(const TPt<int>& p, const CMillTab& def, int toolWidth, TPt<int>& tabPoint, TPt<int>& gapStart,
                    TPt<int>& gapEnd) const;
    bool CheckTabPlacement(const TPt<int>& p, const CMillTab& def, int toolWidth, bool warn) const;
    bool CheckTabGap(const TPt<int>& gapStart, const TPt<int>& gapEnd, const TPt<int>& tabPoint, const CMillTab& def,
                     int toolWidth, bool warn) const;
    struct TabData {
        int use = 0;
        STRID name = 0;
        TPt<int> pt;
    };
    // False (nothing inserted) when no place is left in the stroke behind from.
    bool InsertTabMarker(const CMPVtx* from, const TPt<int>& p, const TabData& tab);
    bool AddTabOnPath(const TabData& tab);
    bool AddTabAtNearestVertex(const TabData& tab);
    int LastTabUse() const;
    bool GetTabUsePoints(int use, TPt<int>& tabPoint, TPt<int>& gapStart, TPt<int>& gapEnd) const;
    int GetTabUseRect(int use, TRct<int>& rect, STRID& name, int margin) const;
    bool HasStitchedTab() const;
    STRID TabAt(const TPt<int>& p, int tolerance) const;
    void RefreshTabGaps(const CMillTab& def, int toolWidth);
    bool IsTabUseValid(const CMPVtx* marker, STRID name, const CMillTab& def, int toolWidth) const;
    bool AreTabUsesValid(STRID name, const CMillTab& def, int toolWidth) const;
    bool ApplyMergeNames(const CLayerTable& table);
    void MarkTabGap(const TRct<int>& rect, bool reachFurther, int use, STRID name, const TPt<int>& tabPoint);
    bool AssignPerforationHole(CDbItem& hole, int margin, int side) const;
    void RenumberTabUses(std::vector<CDbItem*>& holes, int toolWidth);

    // --- vertex editing (a vertex is inserted only more than 2,539 units from both segment ends)
    bool InsertVertex(int it, const TPt<int>& p, int toolWidth);
    bool InsertVertexAfter(const CMPVtx& vertex, const TPt<int>& p, int toolWidth);
    bool SplitAtCircle(int it, const TPt<int>& centre, int radius, int toolWidth);
    bool SplitAtSegment(int it, const TPt<int>& a, const TPt<int>& b, int toolWidth);
    bool SplitLongArcs(int maxSweep, int toolWidth);
    void MoveVertex(const CMPVtx& vertex, const TPt<int>& p, int toolWidth);
    static bool RefitArc(CMPVtx& arc, CMPVtx& next, const TPt<int>& newStart, const TPt<int>& newEnd);
    bool SetStartPoint(const TPt<int>& pick);
    void StartAtVertex(const CMPVtx* v);
    void StartAfterVertex(const CMPVtx* v);
    void SegmentArcs(bool selectedOnly);
    bool SelectArcsNear(const TPt<int>& p, int tolerance);
    bool SelectArcsInWindow(const TRct<int>& rect, int margin);
    void SelectAll();

    // --- clipping: true when the item is to be replaced by this path (an empty one: deleted)
    bool ClipToWindow(const TRct<int>& window, int toolSize, bool removeInside);
    bool ClipToCircle(const TRct<int>& square, int toolSize, bool removeInside);

    // --- deleting
    void DeleteVertexAt(const TPt<int>& p, int toolSize);
    void DeleteSegmentAt(const TPt<int>& p);

    // --- generated drill hits (only while the design generates them, "GenAutoDrills")
    void AddPilotDrills(CLayer& layer, int tool, uint32_t itemFlags) const;
    void FindPilotDrills(const CLayer& layer, std::vector<CDbItem*>& items, int tool) const;
    // Erased from the view (drawn in the background colour) first unless keepScreen.
    void DeletePilotDrills(CLayer& layer, int tool, bool keepScreen = false) const;
    // The perforation holes of every sub-path; the sub-paths are used up. Failed and crowded rows
    // go into errors (when given) as perforation errors naming the layer by its id.
    void MakePerforations(CLayer& layer, int toolSize, int usage, uint32_t itemFlags, CAnalysisErrorList* errors);
    void DeletePerforations(CLayer& layer, bool keepScreen = false) const;

    // --- combining: mode 1 chamfer, 2 plain join, 3 fillet; size is the chamfer length or the
    // fillet radius
    struct JoinOptions {
        int mode = 2;
        int size = 0;
    };
    // This path and the second joined at their nearest ends; false (this path may be turned or
    // rebuilt, the caller works on copies) when they cannot be.
    bool Join(CMillPath& second, const JoinOptions& options);
    bool ExtendToMeet(CMillPath& second, const TPt<int>& meet, const TPt<int>& dir1, const TPt<int>& end1,
                      const TPt<int>& dir2, const TPt<int>& start2);
    bool CutCorner(bool chamfer, const TPt<int>& corner, int size);

    // --- transforms
    void Offset(const TPt<int>& d);
    void Scale(double sx, double sy);
    void Rotate(int angle, const TPt<int>& centre);
    // Mirrors every vertex, then reverses, so the cutter keeps its side of the material.
    void Mirror(const TPt<int>& axis);
    void Reverse();

    // --- building
    void AppendLine(const TPt<int>& start, const TPt<int>& end);
    void PrependLine(const TPt<int>& start, const TPt<int>& end);
    void AppendArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw);
    void PrependArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw);
    void SetFromOutline(const std::vector<tagMPCorner>& corners, const TPt<int>& offset);
    void AppendPath(const CMillPath& other);
    void DoubleClosed();
    void RemoveReturnCuts(int side, int toolSize);
    // Joins consecutive moves on one line or one circle; true when anything merged.
    bool MergeSegments();

    // --- offset path
    TPt<int> GetLeadInPoint(int length, int angle) const;
    bool GetLeadInFromPoint(const TPt<int>& q, int& length, int& angle) const;
    void PrependLeadIn(const TPt<int>& q);
    void AppendOvershoot(int length);
    CMillPath* OffsetPath(int offset, bool expandTabs) const;
    CMillPath* MakeOffsetCopy(int offset) const;
    void OffsetSubPaths(const CMillPath& source, int offset);
    CMillPath* ExpandForOutput(int toolSize, int offset, int leadInLength, int leadInAngle, int overshoot) const;
    CMillPath* MakeOffsetPath(int toolSize, int offset, int leadInLength, int leadInAngle, int overshoot,
                              bool expansion, bool compensation) const;
    // Every tab marker cut into a gap (and, stitched, a perforation sub-path); false when a tab
    // could not be cut (its marker goes all the same).
    bool ExpandTabs(int toolSize, int offset);
    int FirstTabUse() const;

    // --- decorations drawn through the canvas port
    void DrawDecorations(CDrawPort& dc, const tagVIEWCOORDS& view, int toolSize, COLORREF colour, COLORREF background,
                         const tagMILLDECOR& options) const;
    void DrawPlungeRetractMarkers(CDrawPort& dc, const tagVIEWCOORDS& view, int toolSize, bool erase,
                                  COLORREF background, const tagMILLDECOR& options) const;
    void DrawDirectionArrows(CDrawPort& dc, const tagVIEWCOORDS& view, int toolSize, COLORREF colour,
                             const tagMILLDECOR& options) const;
    void DrawUpPath(CDrawPort& dc, const tagVIEWCOORDS& view, int toolSize, const tagMILLDECOR& options) const;
    void DrawTabMarkers(CDrawPort& dc, const tagVIEWCOORDS& view, int toolSize, const tagMILLDECOR& options) const;
    // Draws the perforation holes of the path's stitched tabs again in the colour (-1: the
    // layer's own) through the item drawing.
    void DrawTabDrills(CViewport* vp, int drawMode, int colour, CLayer& layer) const;

    // --- checks
    // Appends the bounding box of every segment whose tool outline is broken by the outline of a
    // later segment other than its direct neighbour; true when any.
    bool FindSelfIntersections(int toolWidth, std::vector<TRct<int>>& rects) const;

    // --- conversions
    // Points along the path every step units.
    bool ToPoints(std::vector<TPt<int>>& points, int step) const;

private:
    bool CutTab(CMPVtx* marker, int toolWidth, int offset);
    bool CutFixedGap(CMPVtx* marker, int width, CMillPath* sub, int offset, int use);
    bool CutGapInSegment(CMPVtx* marker, CMPVtx* s, int width, CMillPath* sub, int offset, int use);
    bool CutGapAtVertex(CMPVtx* v, int width, CMillPath* sub, int offset, int use);
    bool CutGapAtStart(int width, CMillPath* sub, int offset, int use);
    bool CutVariableGap(CMPVtx* marker, CMillPath* sub, int use);
    bool AddCrownLegs(int use, const CMillTab& def, int offset);
    int TabInsertPosition(const CMPVtx* s, const TPt<int>& m) const;
    // Inserts the crossings of the segment at it, the farther one first, so that each lands on
    // the part of the segment it lies on.
    bool InsertCrossings(int it, int count, TPt<int> p1, TPt<int> p2, int toolWidth);
    bool ClipSplitAndRemove(int toolSize, bool removeInside, const TRct<int>* window, const TPt<int>& centre,
                            int radius);
    void DrawArrowHead(CDrawPort& dc, const tagVIEWCOORDS& view, const TPt<int>& tail, const TPt<int>& tip, int size,
                       bool doubled, bool mirrorX) const;
    void DrawArrowsOn(CDrawPort& dc, const tagVIEWCOORDS& view, const CMPVtx& from, const TPt<int>& a,
                      const TPt<int>& b, int size, bool doubled, bool mirrorX) const;
    bool StepSegment(int& it, CMPVtx*& from, CMPVtx*& to) const;
    void GrowExtents(const TPt<int>& p);
    void GrowExtents(const TRct<int>& r);
    bool MergeRun(int a);

    std::vector<std::unique_ptr<CMPVtx>> m_vtx;
    CLayerTable* m_design = nullptr;
    uint8_t m_compensated = 0;
    uint8_t m_expanded = 0;
    bool m_arcCollapsed = false;
    // The extents hold geometry (a path at the origin has all-zero extents too).
    bool m_extentsSet = false;
    STRID m_tabName = 0;
    std::vector<std::unique_ptr<CMillPath>> m_subPaths;
};

// The join of two mill path items of one layer: one undo frame "Combine Mill Paths" adds the
// joined item and deletes both; a join that cannot be made is reported and changes nothing.
bool CombineMillPaths(CDbItem& first, CDbItem& second, const CMillPath::JoinOptions& options);

// The editing guard: while a mill path is edited the view shows the base path. Begin (no effect
// while a guard is active) sets the display of compensation and tab expansion and, when that
// changed what a shown NC layer with mill paths looks like and no macro runs, tells the user
// (only with Shift held once "BasePathShiftOnly" of "Mill" is set) and redraws through the
// caller's redraw; End puts both switches back.
void BeginMillEdit(const char* caption, bool compensation, bool tabExpansion, bool shiftHeld,
                   const std::function<void()>& redraw);
void EndMillEdit(const std::function<void()>& redraw);
bool MillEditActive();

// The tab angle of a chord on the tool's centre circle, in degrees; false when that circle has no
// positive radius or is too small for the chord.
bool ChordAngle(int radius, bool clockwise, int offset, int chord, double& degrees);
// Among the items, the one nearest to p within PerfSize/2 + 2 PerfSpace + toolSize/2: its
// "$$TAB_ID" (0 for none); every item of that number leaves the list.
int FindPerfGroupNear(const TPt<int>& p, const CMillTab& def, std::vector<CDbItem*>& items, int toolSize);
// The item carries "$$TAB_ID" with that tab use number.
bool HasTabId(const CDbItem& item, int use);
// The counter of tab cuts: one number per tab cut while the session lasts.
int NextTabUse();

// Self-crossings and self-touchings of a path's centre line.
void CheckCompensation(const CMillPath& path, int& crossings, int& touchings);
// The design's mill path creation settings back to their defaults.
void ResetMillSettings();

// Rout records of earlier design files: " %d %d %d %d %d %f" per "Path" keyword.
struct tagRoutInfo {
    int routId = 0;
    int unused = 0;
    int order = 0;
    int tool = 0;
    int compensation = 0;
    int overshoot = 0;
    int itemIndex = -1;  // the layer item made for it, -1 none yet
};

class CRoutRecords {
public:
    // False (nothing added, a log line) when the text is not a rout record.
    bool AddRoutRecord(std::string_view text);
    void ClearRoutRecords() { m_records.clear(); }
    int GetCount() const { return static_cast<int>(m_records.size()); }
    const tagRoutInfo* Find(int routId) const;
    tagRoutInfo* Find(int routId);
    bool AllSameOrder() const;
    // The mill path item of a record, made on the layer (empty, with the record's tool,
    // compensation and overshoot) the first time; null for an unknown id or when the item at the
    // remembered index is no longer a mill path.
    CDbItem* GetRoutPath(CLayer* layer, int routId);

private:
    std::vector<tagRoutInfo> m_records;
};
