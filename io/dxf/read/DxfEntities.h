// The DXF entity model: member for member what the reader takes from each entity, in drawing
// units as the file gives them (angles in degrees unless named otherwise).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"

// Both classes are only passed by reference in this header, so forward declarations suffice; a
// source that calls their methods needs the full types.
class CZandroPEdgeList;
class CZandroPt;

// What the import conversion offers the entities: its point conversion into design coordinates
// and one draw per dash of a line type.
class IDxfConversion {
public:
    // Virtual, so that an implementation can be deleted through this interface.
    virtual ~IDxfConversion() = default;
    // extrusionZ -1 mirrors x.
    virtual bool ConvertPoint(double x, double y, double extrusionZ, CZandroPt& out) = 0;
    virtual bool AddDraw(int layer, const TPt<double>& from, const TPt<double>& to, double extrusionZ, int dcode) = 0;
    // A line of the import's log (refused splines, runaway recursion, degenerate patterns).
    virtual void Log(const std::string& text) = 0;
};

// The values are explicit and leave holes (2, 3, 9, 11 and 24 have no name), so they are neither a
// count nor a dense index. DXF_T_NONE does not identify one class: hatch edges, boundary paths and
// blocks all carry it.
enum DxfEntityType : int {
    DXF_T_3DFACE = 0,
    DXF_T_ARC = 1,
    DXF_T_ATTRIB = 4,
    DXF_T_CIRCLE = 5,
    DXF_T_DIMENSION = 6,
    DXF_T_ELLIPSE = 7,
    DXF_T_HATCH = 8,
    DXF_T_INSERT = 10,
    DXF_T_LINE = 12,
    DXF_T_VERTEX = 13,
    DXF_T_LWPOLYLINE = 14,
    DXF_T_MLINE = 15,
    DXF_T_MTEXT = 16,
    DXF_T_POINT = 17,
    DXF_T_POLYLINE = 18,
    DXF_T_RTEXT = 19,
    DXF_T_SHAPE = 20,
    DXF_T_SOLID = 21,
    DXF_T_SPLINE = 22,
    DXF_T_TEXT = 23,
    DXF_T_TRACE = 25,
    DXF_T_NONE = 26,
};

// Serves for positions as well as directions. It starts as the zero vector, which is no direction;
// that is why the extrusion members set (0, 0, 1) themselves.
struct tagDXF3D {
    double x = 0, y = 0, z = 0;
};

// Common base of the entities. A block owns its entities through pointers to this type, so the
// destructor has to be virtual, and m_type tells which derived class to cast to.
class CDXFEntity {
public:
    explicit CDXFEntity(int type = DXF_T_NONE) : m_type(type) {}
    virtual ~CDXFEntity() = default;
    // With the copy operations and the destructor declared, the base gets no move operations:
    // moving a derived entity copies these strings, while the derived class's own vectors can
    // still be moved. Copying through a base reference slices off the derived members.
    CDXFEntity(const CDXFEntity&) = default;
    CDXFEntity& operator=(const CDXFEntity&) = default;

    int m_type;
    std::string m_handle;     // 5
    std::string m_lineType;   // 6
    std::string m_layer;      // 8
    double m_thickness = 0;   // 39
    // The sign is dropped, so -7 and 7 both arrive as 7, and nothing downstream can tell them
    // apart.
    int m_colour = 0;         // 62, absolute value
    std::string m_subclass;   // 100
    std::string m_appGroup;   // 102
    std::string m_owner;      // 330
};

// Spline record (non-rational; weights are not used).
class CDXFSplineBase {
public:
    // Knot and degree bounds of an evaluable spline: above them it is refused.
    static constexpr int kMaxDegree = 25;

    // The same members take the values of a SPLINE entity and of a hatch's spline edge, which
    // arrive under different group codes; the second number is the edge's.
    int m_degree = 0;          // 71 (94 of an edge)
    int m_knotCount = 0;       // 72 (95)
    int m_controlCount = 0;    // 73 (96)
    double m_knotTolerance = 0;     // 42
    double m_controlTolerance = 0;  // 43
    // A cubic (degree 3) with 4 control points needs 4 + 3 + 1 = 8 knots. The counts above are
    // separate members, and nothing in this class's declaration keeps them equal to the vector
    // sizes.
    std::vector<double> m_knots;
    std::vector<TPt<double>> m_controls;
    tagDXF3D m_extrusion{0, 0, 1};

    // Empty when the knots and control points fit (knots = controls + degree + 1, degree within
    // its bound), else why not.
    std::string CheckEvaluable() const;
    // v is a parameter on the knot scale, not a length or a 0 to 1 fraction. The result has no way
    // to signal failure, so ask CheckEvaluable first.
    TPt<double> Evaluate(double v) const;
    // Adds the spline as straight edges of about 1,000 steps; a spline CheckEvaluable refuses adds
    // nothing and is logged.
    void Flatten(CZandroPEdgeList& list, double extrusionZ, IDxfConversion& conv) const;
    // The flattened points in drawing units (what Flatten converts and adds).
    std::vector<TPt<double>> FlattenPoints() const;
};

class CDXF3DFace : public CDXFEntity {
public:
    CDXF3DFace() : CDXFEntity(DXF_T_3DFACE) {}
    tagDXF3D m_corner[4];
    int m_invisible = 0;  // 70
};

class CDXFArc : public CDXFEntity {
public:
    CDXFArc() : CDXFEntity(DXF_T_ARC) {}
    tagDXF3D m_centre;
    // An end angle below the start is valid: an arc from 350 to 10 passes through zero and spans
    // 20 degrees.
    double m_radius = 0, m_start = 0, m_end = 0;
    // This default stands for an entity that gives no extrusion, and leaves x unmirrored in
    // ConvertPoint.
    tagDXF3D m_extrusion{0, 0, 1};
};

class CDXFCircle : public CDXFEntity {
public:
    CDXFCircle() : CDXFEntity(DXF_T_CIRCLE) {}
    tagDXF3D m_centre;
    double m_radius = 0;
    tagDXF3D m_extrusion{0, 0, 1};
};

class CDXFDimension : public CDXFEntity {
public:
    CDXFDimension() : CDXFEntity(DXF_T_DIMENSION) {}
    // m_block names the block that holds the dimension's drawn graphics;
    // CDXFInsert::AssignFromDimension turns the dimension into an insert of it.
    std::string m_text, m_block, m_style;  // 1, 2, 3
    tagDXF3D m_defPoint, m_textMiddle, m_blockInsert, m_defPoint2, m_defPoint3;
    double m_lineSpacing = 0, m_measurement = 0, m_horizontal = 0, m_textRotation = 0;  // 41 42 51 53
    int m_typeFlags = 0, m_attachment = 0, m_lineSpacingStyle = 0;                      // 70 71 72
    tagDXF3D m_extrusion{0, 0, 1};
};

class CDXFEllipse : public CDXFEntity {
public:
    CDXFEllipse() : CDXFEntity(DXF_T_ELLIPSE) {}
    // m_majorAxis is a vector from the centre, not a second position. The minor half-axis is its
    // length times m_ratio: (10, 0) with ratio 0.5 gives 5.
    tagDXF3D m_centre, m_majorAxis;
    double m_ratio = 0, m_startParam = 0, m_endParam = 0;  // 40 41 42
    tagDXF3D m_extrusion{0, 0, 1};
};

class CDXFAttrib : public CDXFEntity {
public:
    CDXFAttrib() : CDXFEntity(DXF_T_ATTRIB) {}
    std::string m_text, m_tag, m_style = "STANDARD";
    tagDXF3D m_align1, m_align2;
    double m_height = 0, m_xScale = 1, m_rotation = 0, m_oblique = 0;
    int m_flags = 0, m_generation = 0, m_hJustify = 0, m_fieldLength = 0, m_vJustify = 0;
    tagDXF3D m_extrusion{0, 0, 1};
};

class CDXFDimension;
// Places a block once or as a grid. The attributes are held by value, so CDXFAttrib must be
// defined before this class, and copying an insert copies them too.
class CDXFInsert : public CDXFEntity {
public:
    CDXFInsert() : CDXFEntity(DXF_T_INSERT) {}
    std::string m_block;  // 2
    tagDXF3D m_point;
    // Scales start at 1, because a factor the file leaves out must keep the block's size; 0 would
    // collapse it.
    double m_scaleX = 1, m_scaleY = 1, m_scaleZ = 1;  // 41 42 43
    double m_columnSpacing = 0, m_rowSpacing = 0;      // 44 45
    double m_rotation = 0;                             // 50
    int m_attributesFollow = 0;                        // 66
    // 3 columns and 2 rows make 6 placements; the defaults of 1 and 1 make a single one, for which
    // the spacings do not matter.
    int m_columns = 1, m_rows = 1;                     // 70 71
    // Position within the grid, counted from 0. It lives in the insert itself, so a second pass
    // over the same insert has to start it at 0 again.
    int m_currentColumn = 0, m_currentRow = 0;
    tagDXF3D m_extrusion{0, 0, 1};
    std::vector<CDXFAttrib> m_attributes;

    // The insert of the dimension's anonymous block.
    void AssignFromDimension(const CDXFDimension& dimension);
};

class CDXFLine : public CDXFEntity {
public:
    CDXFLine() : CDXFEntity(DXF_T_LINE) {}
    tagDXF3D m_start, m_end;
    tagDXF3D m_extrusion{0, 0, 1};
};

class CDXFVertex : public CDXFEntity {
public:
    CDXFVertex() : CDXFEntity(DXF_T_VERTEX) {}
    tagDXF3D m_location;
    // -1 stands for a width that was not given, since 0 is a real width. The bulge is the tangent
    // of a quarter of the arc's angle: 0 is straight, 1 a half circle, about 0.414 a quarter
    // circle; a negative one runs clockwise.
    double m_startWidth = -1, m_endWidth = -1, m_bulge = 0;  // 40 41 42
    int m_flags = 0;                                         // 70
    // Corners of a polyface mesh face as vertex numbers counted from 1. 0 means no corner, as in
    // the fourth place of a triangle, and a minus sign only hides the edge, so take the absolute
    // value before indexing.
    int m_face[4] = {0, 0, 0, 0};                            // 71-74
};

class CDXFLWPolyline : public CDXFEntity {
public:
    CDXFLWPolyline() : CDXFEntity(DXF_T_LWPOLYLINE) {}
    // One elevation and, if given, one width for the whole polyline; as with a vertex, -1 differs
    // from a width of 0.
    double m_elevation = 0, m_constantWidth = -1;  // 38 43
    int m_flags = 0, m_vertexCount = 0;            // 70 90
    tagDXF3D m_extrusion{0, 0, 1};
    std::vector<CDXFVertex> m_vertices;
};

class CDXFMLine : public CDXFEntity {
public:
    CDXFMLine() : CDXFEntity(DXF_T_MLINE) {}
    std::string m_style;
    tagDXF3D m_start;
    double m_scale = 1;
    int m_justification = 0, m_flags = 0, m_vertexCount = 0, m_elementCount = 0;
    tagDXF3D m_extrusion{0, 0, 1};
    int m_styleHandle = 0;  // 340, decimal
};

class CDXFMText : public CDXFEntity {
public:
    CDXFMText() : CDXFEntity(DXF_T_MTEXT) {}
    std::string m_text, m_style = "STANDARD";
    // The text's angle can come from m_direction or from m_rotation. A direction still at (0, 0,
    // 0) was not given, and no angle can be taken from it.
    tagDXF3D m_insert, m_direction;
    double m_height = 0, m_refWidth = 0, m_textWidth = 0, m_textHeight = 0, m_lineSpacing = 0, m_rotation = 0;
    int m_attachment = 0, m_drawingDirection = 0, m_lineSpacingStyle = 0;
    tagDXF3D m_extrusion{0, 0, 1};
};

class CDXFPoint : public CDXFEntity {
public:
    CDXFPoint() : CDXFEntity(DXF_T_POINT) {}
    tagDXF3D m_location;
    double m_xAxisAngle = 0;
    tagDXF3D m_extrusion{0, 0, 1};
};

// Holds old-style polylines and, through AssignFromLWPolyline, lightweight ones, so later steps
// can handle both in one form.
class CDXFPolyline : public CDXFEntity {
public:
    CDXFPolyline() : CDXFEntity(DXF_T_POLYLINE) {}
    tagDXF3D m_elevation;
    double m_startWidth = 0, m_endWidth = 0;  // 40 41
    int m_flags = 0, m_meshM = 0, m_meshN = 0, m_smoothM = 0, m_smoothN = 0, m_surfaceType = 0;
    tagDXF3D m_extrusion{0, 0, 1};
    std::vector<CDXFVertex> m_vertices;

    void AssignFromLWPolyline(const CDXFLWPolyline& source);
    bool HasNoWidth() const;
};

class CDXFRText : public CDXFEntity {
public:
    CDXFRText() : CDXFEntity(DXF_T_RTEXT) {}
    std::string m_text, m_style;
    tagDXF3D m_insert;
    double m_height = 0, m_rotation = 0;
    int m_flags = 0;
    tagDXF3D m_extrusion{0, 0, 1};
};

class CDXFShape : public CDXFEntity {
public:
    CDXFShape() : CDXFEntity(DXF_T_SHAPE) {}
    std::string m_name;
    tagDXF3D m_insert;
    double m_size = 0, m_xScale = 1, m_rotation = 0, m_oblique = 0;
    tagDXF3D m_extrusion{0, 0, 1};
};

class CDXFSolid : public CDXFEntity {
public:
    explicit CDXFSolid(int type = DXF_T_SOLID) : CDXFEntity(type) {}
    // The corners are stored crosswise: the outline runs 0, 1, 3, 2, and joining them in index
    // order gives a bow tie. A triangle repeats its third corner as the fourth.
    tagDXF3D m_corner[4];
    tagDXF3D m_extrusion{0, 0, 1};
};

// Same data as a solid under its own type value, so code that handles DXF_T_TRACE may cast to
// CDXFSolid.
class CDXFTrace : public CDXFSolid {
public:
    CDXFTrace() : CDXFSolid(DXF_T_TRACE) {}
};

// Combines the entity data with the curve shared with hatch edges. Delete it through CDXFEntity,
// whose destructor is virtual; CDXFSplineBase has no virtual destructor.
class CDXFSpline : public CDXFEntity, public CDXFSplineBase {
public:
    CDXFSpline() : CDXFEntity(DXF_T_SPLINE) {}
    int m_flags = 0;  // 70
};

class CDXFText : public CDXFEntity {
public:
    CDXFText() : CDXFEntity(DXF_T_TEXT) {}
    std::string m_text, m_style = "STANDARD";
    tagDXF3D m_align1, m_align2;
    double m_height = 0, m_xScale = 1, m_rotation = 0, m_oblique = 0;
    int m_generation = 0, m_hJustify = 0, m_vJustify = 0;
    tagDXF3D m_extrusion{0, 0, 1};
};

// ---- hatches

class CDXFReader;

// One piece of a hatch outline. ReadEdge has to fill it before the other methods mean anything;
// Reverse swaps its direction so that pieces can be joined end to start, and AddToEdgeList hands
// it over in design coordinates.
class CDXFHatchBoundaryEdge : public CDXFEntity {
public:
    CDXFHatchBoundaryEdge() : CDXFEntity(DXF_T_NONE) {}
    virtual bool ReadEdge(CDXFReader& reader) = 0;
    virtual void Reverse() = 0;
    virtual void AddToEdgeList(CZandroPEdgeList& list, double extrusionZ, IDxfConversion& conv) const = 0;
    // True for circular arcs only: the elliptical edge keeps this default and is told apart by
    // GetEdgeType.
    virtual bool IsArc() const { return false; }
    virtual bool IsFullCircle() const { return false; }
    virtual TPt<double> GetStart() const = 0;
    virtual TPt<double> GetEnd() const = 0;
    // 0 line, 1 circular arc, 2 elliptical arc, 3 spline: one less than the edge type number in
    // the DXF file.
    virtual int GetEdgeType() const = 0;
};

class CDXFHatchBoundaryLineEdge : public CDXFHatchBoundaryEdge {
public:
    TPt<double> m_start, m_end;
    bool ReadEdge(CDXFReader& reader) override;
    void Reverse() override;
    void AddToEdgeList(CZandroPEdgeList& list, double extrusionZ, IDxfConversion& conv) const override;
    TPt<double> GetStart() const override { return m_start; }
    TPt<double> GetEnd() const override { return m_end; }
    int GetEdgeType() const override { return 0; }
};

class CDXFHatchBoundaryArcEdge : public CDXFHatchBoundaryEdge {
public:
    double m_cx = 0, m_cy = 0;
    TPt<double> m_startPt, m_endPt;
    double m_radius = 0;
    // Radians here, but degrees in CDXFArc and in the elliptical edge: a half turn is about 3.1416
    // in this class and 180 in those.
    double m_startAngle = 0, m_endAngle = 0;  // radians
    bool m_clockwise = true;
    bool ReadEdge(CDXFReader& reader) override;
    void Reverse() override;
    void AddToEdgeList(CZandroPEdgeList& list, double extrusionZ, IDxfConversion& conv) const override;
    bool IsArc() const override { return true; }
    // A full circle starts and ends at the same point, so comparing GetStart with GetEnd cannot
    // tell it from an arc of no length.
    bool IsFullCircle() const override;
    TPt<double> GetStart() const override { return m_startPt; }
    TPt<double> GetEnd() const override { return m_endPt; }
    int GetEdgeType() const override { return 1; }
    // GetStart and GetEnd return the stored points, so these must be brought up to date whenever
    // centre, radius or angles change.
    void ComputeEndPoints();
};

class CDXFHatchBoundaryEllArcEdge : public CDXFHatchBoundaryEdge {
public:
    // Recursion depth of the arc approximation; deeper pieces are added as they are.
    static constexpr int kMaxDepth = 16;

    double m_cx = 0, m_cy = 0;
    TPt<double> m_major;
    TPt<double> m_startPt, m_endPt;
    double m_ratio = 0;
    // PointAt takes radians, so these need converting first: 90 becomes about 1.5708. Its angle is
    // also the polar one, not the ellipse parameter: with half-axes 10 and 5, parameter 45 degrees
    // lies at a polar angle of about 26.6.
    double m_startAngle = 0, m_endAngle = 0;  // degrees
    bool m_clockwise = true;
    bool ReadEdge(CDXFReader& reader) override;
    void Reverse() override;
    void AddToEdgeList(CZandroPEdgeList& list, double extrusionZ, IDxfConversion& conv) const override;
    TPt<double> GetStart() const override { return m_startPt; }
    TPt<double> GetEnd() const override { return m_endPt; }
    int GetEdgeType() const override { return 2; }
    // Polar point at angle u (radians) about the centre.
    TPt<double> PointAt(double u) const;

private:
    // depth is passed by value, so sibling pieces do not use up each other's allowance; capped is
    // a reference, so a piece stopped at kMaxDepth can tell the outermost call.
    void AddArcs(CZandroPEdgeList& list, double extrusionZ, IDxfConversion& conv, double t0, double t1, double t2,
                 int depth, bool& capped) const;
};

class CDXFHatchBoundarySplineEdge : public CDXFHatchBoundaryEdge, public CDXFSplineBase {
public:
    // The curve is evaluated without weights, so a rational spline with unequal weights comes out
    // as if they were all equal.
    std::vector<double> m_weights;  // 42, not used
    bool m_rational = false;        // 73
    bool m_periodic = false;        // 74
    bool ReadEdge(CDXFReader& reader) override;
    void Reverse() override {}
    void AddToEdgeList(CZandroPEdgeList& list, double extrusionZ, IDxfConversion& conv) const override;
    TPt<double> GetStart() const override { return {0, 0}; }
    TPt<double> GetEnd() const override { return {0, 0}; }
    int GetEdgeType() const override { return 3; }
};

class CDXFHatchBoundary : public CDXFEntity {
public:
    int m_typeFlags = 1;  // 92; bit 1 a polyline path
    int m_sourceCount = 0;  // 97
    // Owning pointers, since the edges are of different classes; a boundary can therefore be moved
    // but not copied.
    std::vector<std::unique_ptr<CDXFHatchBoundaryEdge>> m_edges;
    bool m_hasBulge = false, m_closed = false;
    // m_vertexCount belongs to a polyline path, m_edgeCount to a path given edge by edge;
    // IsPolylinePath tells which form applies.
    int m_vertexCount = 0, m_edgeCount = 0;

    bool ReadBoundary(CDXFReader& reader);
    // Tests the bit of value 2 and ignores the others: flags 7 (4 + 2 + 1) are a polyline path,
    // the default 1 is not.
    bool IsPolylinePath() const { return (m_typeFlags & 2) != 0; }

private:
    bool ReadPolylineVertices(CDXFReader& reader);
    // The radius follows from chord and bulge as chord * (1 + b * b) / (4 * |b|): from (0, 0) to
    // (2, 0) with bulge 1 it is 2 * 2 / 4 = 1, a half circle about (1, 0). Bulge 0 has no finite
    // radius and can only be a straight edge.
    void AddBulgeEdge(const TPt<double>& from, const TPt<double>& to, double bulge);
};

class CDXFHatch : public CDXFEntity {
public:
    CDXFHatch() : CDXFEntity(DXF_T_HATCH) {}
    std::string m_pattern;  // 2
    tagDXF3D m_elevation;
    double m_patternScale = 0, m_pixelSize = 0, m_patternAngle = 0;  // 41 47 52
    int m_solid = 0, m_associative = 0, m_style = 0, m_patternType = 0, m_patternDouble = 0, m_defLines = 0,
        m_pathCount = 0, m_seedCount = 0;  // 70 71 75 76 77 78 91 98
    tagDXF3D m_extrusion{0, 0, 1};
    std::vector<std::unique_ptr<CDXFHatchBoundary>> m_paths;

    // Takes over ownership, leaving the caller's pointer empty, and keeps the order of the calls.
    // A null pointer would be stored as well, so pass a real path. m_pathCount is not touched.
    void AddBoundary(std::unique_ptr<CDXFHatchBoundary> path) { m_paths.push_back(std::move(path)); }
};

// ---- tables

class CDXFBlock : public CDXFEntity {
public:
    CDXFBlock() : CDXFEntity(DXF_T_NONE) {}
    std::string m_name, m_description;  // 2 4
    // The point of the block that lands on the insert's point: with base x 5 and insert x 100, an
    // entity at x 7 comes out at 102 when unscaled and unrotated.
    tagDXF3D m_base;
    int m_flags = 0;
    // The block owns its entities, so it cannot be copied, and pointers to them are valid only
    // while it lives.
    std::vector<std::unique_ptr<CDXFEntity>> m_entities;
};

// Has room for each kind of value but no mark of which one was filled, so the reader of a variable
// must know its kind from the name.
struct CDXFHeaderVariable {
    std::string m_name;
    std::string m_text;
    int m_int = 0;
    double m_x = 0, m_y = 0, m_z = 0;
    double m_real = 0;
};

class CDXFLayer {
public:
    virtual ~CDXFLayer() = default;
    std::string m_name, m_lineType;
    int m_colour = 0, m_flags = 0;
};

class CDXFStyleTableEntry {
public:
    virtual ~CDXFStyleTableEntry() = default;
    std::string m_name, m_font, m_bigFont;  // 2 3 4
    // A height of 0 means the style fixes none, and the text entity's own height applies.
    double m_height = 0, m_widthFactor = 0, m_lastHeight = 0, m_oblique = 0;  // 40 41 42 50
    int m_flags = 0, m_generation = 0;                                        // 70 71
};

struct CDXFLineElement {
    double m_length = 0;     // 49: dash > 0, gap < 0, dot 0
    int m_complex = 0;       // 74; bit 0 absolute rotation
    int m_shape = 0;         // 75
    std::string m_style;     // 340
    double m_rotation = 0;   // 50, radians
    std::string m_text;      // 9
    double m_scale = 0;      // 46
    double m_xOffset = 0, m_yOffset = 0;  // 44 45

    // current and remaining are updated in place, so one element begins where the previous one
    // stopped. The caller has to pass the same two variables through the whole pattern.
    bool DrawDash(IDxfConversion& conv, int layer, const TPt<double>& to, double extrusionZ, int dcode,
                  TPt<double>& current, double& remaining) const;
};

struct CDXFLineType {
    std::string m_name, m_handle, m_appGroup, m_owner, m_hardOwner, m_subclass;
    int m_flags = 0;
    std::string m_description;
    int m_alignment = 0;
    int m_elementCount = 0;
    // The length of one repeat, gaps counted as positive: 5, -2, 0, -2 gives 9. A pattern whose
    // elements add up to 0 makes no headway along a segment and cannot be repeated to fill it.
    double m_patternLength = 0;
    std::vector<CDXFLineElement> m_elements;

    // Takes no starting phase and is const, so the pattern begins anew on each segment. With 5,
    // -2, 0, -2 a segment of 10 has a dash from 0 to 5, a dot at 7 and a last dash from 9, cut off
    // at 10.
    bool DrawSegment(IDxfConversion& conv, int layer, const TPt<double>& from, const TPt<double>& to,
                     double extrusionZ, int dcode) const;
};
