#pragma once
// The geometric vocabulary of the board database: pad stacks, holes, drill tools, barrels,
// primitives, graphics, aperture macros and records, polygons and their corners, shapes, text,
// and board outlines with cut-outs, wells, keep-outs and slots.
#include <cstdint>
#include <memory>

#include "pxdb/DbBase.h"

namespace pxdb {

class CApMacro;
struct AmPrimitive;
PXDB_API CDbBase* DbCopyObj(const CDbBase* obj);

// A deep copy of a drawn object, taken into the domain: a polygon with copies of its corners, a
// shape with copies of its children (shapes in it copied the same way); primitives, texts, holes
// and instances field by field, sharing what they refer to. Null (reported) for a class it does
// not copy, a loop of shapes, or when the domain refuses an object.
PXDB_API CDbObj* DbCopyObj(CPcbDomain& domain, const CDbObj& obj);

// Pad stacks: holes (CHole, CSimpleHole) and pads (instances, shapes, polygons, primitives).
class PXDB_API CPadStack : public CNamedEntity {
public:
    explicit CPadStack(STRID name = 0) : CNamedEntity(name) {}
    CPadStack(const CPadStack&) = default;
    CPadStack& operator=(const CPadStack&) = default;
    ~CPadStack() override;

    const char* GetClassName() const override { return "CPadStack"; }
    DbClass GetClass() const override { return DBC_PADSTACK; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    void GetExtents(TRct<int>& extents) const override;
    void Draw(CViewport* viewport) const override;

    using CDbBase::AddChild;
    void AddChild(CInstance* c) override;
    void AddChild(CHole* c) override;
    void AddChild(CSimpleHole* c) override;
    void AddChild(CShape* c) override;
    void AddChild(CPolygon* c) override;
    void AddChild(CPrimitive* c) override;
    // A pad of any kind.
    void AddChild(CNamedEntity* pad);

    TIter<CDbObj*> GetFirstHole() { return m_holes.GetFirst(); }
    TIter<CNamedEntity*> GetFirstPad() { return m_pads.GetFirst(); }

private:
    void AddHole(CDbObj* hole);
    TList<CDbObj*> m_holes;
    TList<CNamedEntity*> m_pads;
};

class PXDB_API CSimpleHole : public CDbObj {
public:
    CSimpleHole() = default;
    CSimpleHole(int diameter, int startLayer, int endLayer)
        : m_diameter(diameter), m_startLayer(startLayer), m_endLayer(endLayer)
    {}
    CSimpleHole(const CSimpleHole&) = default;
    CSimpleHole& operator=(const CSimpleHole&) = default;
    ~CSimpleHole() override;

    const char* GetClassName() const override { return "CSimpleHole"; }
    DbClass GetClass() const override { return DBC_SIMPLEHOLE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    const CContext* GetContext() const override { return m_context; }
    // A square of the diameter around the origin of whatever places the hole.
    void GetExtents(TRct<int>& extents) const override;
    void Draw(CViewport* viewport) const override;
    bool Validate(CPcbDomain* domain, bool repair) override;

    int GetDiameter() const { return m_diameter; }
    int GetStartLayer() const { return m_startLayer; }
    int GetEndLayer() const { return m_endLayer; }

private:
    CContext* m_context = nullptr;
    int m_diameter = 0;
    int m_startLayer = 0;
    int m_endLayer = 0;
};

class PXDB_API CHole : public CPlaceable {
public:
    enum HoleType : int {
        HT_UNKNOWN = 0,
        HT_PLATED = 1,
        HT_NONPLATED = 2,
        HT_VIA = 3,
        HT_TOOLING = 4,
        HT_MOUNTING = 5
    };
    explicit CHole(STRID name = 0) : CPlaceable(name) {}
    CHole(const CHole&) = default;
    CHole& operator=(const CHole&) = default;
    ~CHole() override;

    const char* GetClassName() const override { return "CHole"; }
    DbClass GetClass() const override { return DBC_HOLE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    const CContext* GetContext() const override { return m_context; }
    void GetExtents(TRct<int>& extents) const override;
    void Draw(CViewport* viewport) const override;

    HoleType GetHoleType() const { return m_holeType; }
    const CPrimitive* GetPrimitive() const { return m_primitive; }
    const CBarrelDef* GetBarrelDef() const { return m_barrelDef; }
    const CShape* GetSymbolShape() const { return m_symbolShape; }
    int GetDrillTool() const { return m_drillTool; }
    void SetDrillTool(int tool) { m_drillTool = tool; }

private:
    CContext* m_context = nullptr;
    HoleType m_holeType = HT_UNKNOWN;
    const CPrimitive* m_primitive = nullptr;
    const CBarrelDef* m_barrelDef = nullptr;
    const CShape* m_symbolShape = nullptr;
    int m_drillTool = 0;
};

class PXDB_API CDrillTool : public CDbBase {
public:
    CDrillTool() = default;
    // The two words as a file holds them: the tool number in the low 31 bits of the first,
    // the non-plated flag in bit 0 of the second.
    CDrillTool(std::uint32_t toolWord, std::uint32_t plateWord) : m_toolWord(toolWord), m_plateWord(plateWord) {}
    // Copies the tool number's 31 bits and the non-plated bit; the other bits of those two
    // words stay as they were.
    CDrillTool(const CDrillTool& o);
    CDrillTool& operator=(const CDrillTool& o);
    ~CDrillTool() override;

    const char* GetClassName() const override { return "CDrillTool"; }
    DbClass GetClass() const override { return DBC_DRILLTOOL; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

    // Sign-extended from 31 bits.
    int GetToolNumber() const { return (int)((std::int32_t)(m_toolWord << 1) >> 1); }
    bool IsNonPlated() const { return (m_plateWord & 1) != 0; }
    int GetDrillSize() const { return m_drillSize; }
    int GetFinishedSize() const { return m_finishedSize; }
    int GetMinTol() const { return m_minTol; }
    int GetMaxTol() const { return m_maxTol; }
    int GetDCode() const { return m_dcode; }
    void SetDCode(int dcode) { m_dcode = dcode; }

private:
    std::uint32_t m_toolWord = 0;
    std::uint32_t m_plateWord = 0;
    int m_drillSize = 0;
    int m_finishedSize = 0;
    int m_minTol = 0;
    int m_maxTol = 0;
    int m_dcode = 0;
};

class PXDB_API CBarrel : public CDbObj {
public:
    enum BarrelType : int { BT_UNKNOWN = 0, BT_PLATING = 1, BT_FILL = 2, BT_CAP = 3, BT_COATING = 4 };
    CBarrel() = default;
    CBarrel(const CBarrel&) = default;
    CBarrel& operator=(const CBarrel&) = default;
    ~CBarrel() override;

    const char* GetClassName() const override { return "CBarrel"; }
    DbClass GetClass() const override { return DBC_BARREL; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    BarrelType GetType() const { return m_type; }
    STRID GetMaterial() const { return m_material; }
    int GetMinThickness() const { return m_minThickness; }
    int GetMaxThickness() const { return m_maxThickness; }

private:
    BarrelType m_type = BT_UNKNOWN;
    STRID m_material = 0;
    int m_minThickness = 0;
    int m_maxThickness = 0;
};

class PXDB_API CBarrelDef : public CNamedEntity {
public:
    explicit CBarrelDef(STRID name = 0) : CNamedEntity(name) {}
    CBarrelDef(const CBarrelDef&) = default;
    CBarrelDef& operator=(const CBarrelDef&) = default;
    ~CBarrelDef() override;

    const char* GetClassName() const override { return "CBarrelDef"; }
    DbClass GetClass() const override { return DBC_BARRELDEF; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    using CDbBase::AddChild;
    void AddChild(CBarrel* barrel) override;
    TIter<CBarrel*> GetFirstBarrel() { return m_barrels.GetFirst(); }
    // The plating requirement set the barrels follow.
    STRID GetPlatingReqSet() const { return m_platingReqSet; }

private:
    STRID m_platingReqSet = 0;
    TList<CBarrel*> m_barrels;
};

// One element of an aperture graphic, in database units around the graphic's origin. An element
// evaluated from an aperture macro has kind 0 and keeps the macro's code; a drawing element has
// the kind of a custom aperture record:
//   20 filled circle: width the diameter, points[0] the centre;
//   30 stroked line: width, points[0] to points[1];
//   40 filled polygon: count points, the last repeating the first;
//   50 arc: the four integers as the record holds them, points[0..2];
//   60 and 70 (text and what no record holds): kept, not drawn.
struct PXDB_API tagADPRIM {
    // In flags, never written: a cut-out of the dark polygon before it, clearing the graphic alone
    // and nothing the flash lands on.
    static constexpr std::uint32_t FLAG_HOLE = 0x80000000u;
    int kind = 0;
    int code = 0;  // kind 0: the macro primitive code (1 circle, 4 outline, 5 polygon, 20/21/22 lines ...)
    bool exposure = true;  // on (dark) or off (clear)
    std::uint32_t flags = 0;  // drawing elements: the record's flags word
    int rotation = 0;  // thousandths of a degree
    int count = 0;  // points used
    TPt<int>* points = nullptr;  // kind 0: outline of the primitive (closed, first point not repeated)
    int width = 0;  // stroke width for thin lines, diameter for circles
    int ints[4] = {};  // kind 50
    tagADPRIM* next = nullptr;
};

// The evaluated graphic of an aperture macro, or a drawing built element by element.
class PXDB_API CGraphic : public CoreBase {
public:
    enum ElementKind : int { EK_MACRO = 0, EK_CIRCLE = 20, EK_LINE = 30, EK_POLYGON = 40, EK_ARC = 50, EK_TEXT = 60 };
    enum MirrorAxis : int { MIRROR_ABOUT_Y = 1, MIRROR_ABOUT_X = 2 };
    // Evaluates the macro with every variable 0 (a macro that needs none draws as written).
    explicit CGraphic(const CApMacro* macro = nullptr);
    CGraphic(const CGraphic& other);
    CGraphic& operator=(const CGraphic& other);
    ~CGraphic() override;
    const char* GetClassName() const override { return "CGraphic"; }
    std::size_t SizeOf() const override { return sizeof(*this); }

    tagADPRIM* GetPrimitives() const { return m_prims; }
    int GetPrimCount() const { return m_count; }
    // Appends a drawing element (the points copied); the element, null when the kind is not
    // one of the drawing kinds or its points do not fit it (a polygon needs at least one).
    tagADPRIM* AddElement(int kind, bool exposure, std::uint32_t flags, int width, const TPt<int>* points, int count,
                          const int* ints = nullptr);
    // Mirrors every point in x (x -> -x).
    void Mirror() { Mirror(MIRROR_ABOUT_Y); }
    // About the y axis (1: x -> -x, as Mirror()) or the x axis (2: y -> -y); arcs keep their sense
    // of turning by their points. Any other value is reported and changes nothing.
    void Mirror(int axis);
    // Turns every point counter-clockwise by the angle (thousandths of a degree).
    void Rotate(int angle);
    // The bounding rectangle of every point (circles and lines with their width); false without
    // points.
    bool GetBounds(TRct<int>& out) const;
    // The size fields: the widest and the tallest element given to SetMaxPolySize (0 until one is).
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Widens the size fields to the element's own box (circles and lines with their width).
    void SetMaxPolySize(const tagADPRIM& element);

private:
    void Clear();
    void CopyFrom(const CGraphic& other);
    tagADPRIM* m_prims = nullptr;
    int m_count = 0;
    int m_width = 0;
    int m_height = 0;
};

// An aperture macro as read from its text ("NAME*1,1,0.05,0,0*..." with or without the
// surrounding "%AM" and "%"). Parameters in inches; $n variables and arithmetic allowed.
class PXDB_API CApMacro : public CDbBase {
public:
    static constexpr int NAME_SIZE = 256;
    static constexpr int BLOCK_SIZE = 240;
    CApMacro();
    explicit CApMacro(const char* text);
    // Shares the primitives with the source.
    CApMacro(const CApMacro& other) = default;
    CApMacro& operator=(const CApMacro& other) = default;
    ~CApMacro() override;

    const char* GetClassName() const override { return "CApMacro"; }
    // Parses the macro text; false (the macro left empty, the reason logged) on bad text.
    bool ParseAM(const char* text);
    // The direction arcs of macro-drawn shapes run in, for the run (a session value; clockwise
    // false until set).
    static void SetArcCW(bool clockwise);
    static bool IsArcCW();
    const AmPrimitive* GetPrimitives() const { return m_prims.get(); }
    const char* GetMacroName() const { return m_name; }
    int GetStatementCount() const { return m_statements; }

private:
    char m_name[NAME_SIZE] = {};
    int m_statements = 0;
    std::shared_ptr<const AmPrimitive> m_prims;
    unsigned char m_block[BLOCK_SIZE] = {};
};

class PXDB_API CAperture : public CNamedEntity {
public:
    enum ApertureType : int { AT_STANDARD = 0, AT_MACRO = 1, AT_BLOCK = 2 };
    explicit CAperture(STRID name = 0) : CNamedEntity(name) {}
    CAperture(const CAperture&) = default;
    CAperture& operator=(const CAperture&) = default;
    ~CAperture() override;

    const char* GetClassName() const override { return "CAperture"; }
    DbClass GetClass() const override { return DBC_APERTURE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    ApertureType GetType() const { return m_type; }
    CNamedEntity* GetEntity() const { return m_entity; }
    int GetDCode() const { return m_dcode; }

private:
    ApertureType m_type = AT_STANDARD;
    CNamedEntity* m_entity = nullptr;
    int m_dcode = 0;
};

class PXDB_API CPrimitive : public CPlaceable {
public:
    enum PrimitiveShape : int {
        PS_NONE = 0,
        PS_CIRCLE = 1,
        PS_RECTANGLE = 2,
        PS_OVAL = 3,
        PS_DIAMOND = 4,
        PS_OCTAGON = 5,
        PS_DONUT = 6,
        PS_THERMAL = 7,
        PS_TRIANGLE = 8,
        PS_ELLIPSE = 9,
        PS_BUTTERFLY = 10,
        PS_HEXAGON = 11,
        PS_MOIRE = 12,
        PS_GRAPHIC = 13,
    };
    explicit CPrimitive(STRID name = 0) : CPlaceable(name) {}
    CPrimitive(const CPrimitive&) = default;
    CPrimitive& operator=(const CPrimitive&) = default;
    ~CPrimitive() override;

    const char* GetClassName() const override { return "CPrimitive"; }
    DbClass GetClass() const override { return DBC_PRIMITIVE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    const CContext* GetContext() const override { return m_context; }
    // The bounding box of the shape around the placement.
    void GetExtents(TRct<int>& extents) const override;
    void Draw(CViewport* viewport) const override;

    PrimitiveShape GetShape() const { return m_shape; }
    CGraphic* GetGraphic() const { return m_graphic; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetInsideDiameter() const { return m_insideDiameter; }
    int GetStartAngle() const { return m_startAngle; }
    int GetSpokeCount() const { return m_spokeCount; }
    int GetSpokeWidth() const { return m_spokeWidth; }
    int GetAirGap() const { return m_airGap; }
    int GetAirGapEndStyle() const { return m_airGapEndStyle; }
    int GetOuterShape() const { return m_outerShape; }
    int GetInnerShape() const { return m_innerShape; }
    int GetRectCornerStyle() const { return m_rectCornerStyle; }
    int GetRectCorners() const { return m_rectCorners; }
    int GetRectRadius() const { return m_rectRadius; }
    int GetMirroredLayer() const { return m_mirroredLayer; }
    int GetAngle() const { return m_angle; }
    TList<CPrimitive*>& GetAlternatePrimitives() { return m_alternates; }
    CPrimitive* GetAlternateThermal() const { return m_alternateThermal; }
    void GetSize(int& width, int& height) const
    {
        width = m_width;
        height = m_height;
    }
    void GetSize(TPt<int>& size) const { size.Set(m_width, m_height); }
    // The primitive does not own the graphic; its domain's reader keeps it.
    void SetGraphic(CGraphic* g) { m_graphic = g; }
    void SetAlternateThermal(CPrimitive* p) { m_alternateThermal = p; }

private:
    void SetMirroredLayer(int layer) { m_mirroredLayer = layer; }

    CContext* m_context = nullptr;
    PrimitiveShape m_shape = PS_NONE;
    CGraphic* m_graphic = nullptr;
    int m_width = 0, m_height = 0, m_insideDiameter = 0, m_startAngle = 0, m_spokeCount = 0, m_spokeWidth = 0;
    int m_airGap = 0, m_airGapEndStyle = 0, m_outerShape = 0, m_innerShape = 0, m_rectCornerStyle = 0;
    int m_rectCorners = 0, m_rectRadius = 0, m_mirroredLayer = -1, m_angle = 0;
    TList<CPrimitive*> m_alternates;
    CPrimitive* m_alternateThermal = nullptr;
};

// A polygon corner. An arc corner is the centre of the arc that runs from the previous corner
// to the next one, in the sense the direction bit tells.
class PXDB_API CPolyCrn : public CDbBase {
public:
    explicit CPolyCrn(const TPt<int>& loc = TPt<int>(), bool arc = false, bool cw = false)
        : m_loc(loc), m_flags((std::uint8_t)((arc ? 1 : 0) | (cw ? 2 : 0)))
    {}
    CPolyCrn(const CPolyCrn&) = default;
    CPolyCrn& operator=(const CPolyCrn&) = default;
    ~CPolyCrn() override;

    const char* GetClassName() const override { return "CPolyCrn"; }
    DbClass GetClass() const override { return DBC_POLYCRN; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

    const TPt<int>& GetLoc() const { return m_loc; }
    void SetLoc(const TPt<int>& p) { m_loc = p; }
    void Offset(const TPt<int>& d)
    {
        m_loc.x += d.x;
        m_loc.y += d.y;
    }
    bool IsArc() const { return (m_flags & 1) != 0; }
    bool IsCW() const { return (m_flags & 2) != 0; }
    void SetCW(bool cw) { m_flags = cw ? (m_flags | 2) : (m_flags & ~2); }

private:
    TPt<int> m_loc;
    std::uint8_t m_flags;
};

class PXDB_API CPolygon : public CNamedEntity {
public:
    enum PolyUsage : int { PU_NONE = 0, PU_COPPER = 1, PU_OUTLINE = 2, PU_KEEPOUT = 3, PU_PLANE = 4, PU_SILK = 5 };
    enum KeepoutType : int { KT_NONE = 0, KT_ROUTE = 1, KT_PLACE = 2, KT_VIA = 3, KT_ALL = 4 };
    static constexpr std::uint8_t CLOSED = 0x04, CIRCLE = 0x08, CUTOUT = 0x10, POSITIVE = 0x20;

    explicit CPolygon(STRID name = 0) : CNamedEntity(name) {}
    CPolygon(const CPolygon&) = default;
    CPolygon& operator=(const CPolygon&) = default;
    ~CPolygon() override;

    const char* GetClassName() const override { return "CPolygon"; }
    DbClass GetClass() const override { return DBC_POLYGON; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    const CContext* GetContext() const override { return m_context; }

    int GetMirroredLayer() const { return m_mirroredLayer; }
    int GetUsage() const { return m_usage; }
    int GetKeepoutType() const { return m_keepout; }
    bool IsClosed() const { return (m_polyFlags & CLOSED) != 0; }
    bool IsCircle() const { return (m_polyFlags & CIRCLE) != 0; }
    bool IsCutout() const { return (m_polyFlags & CUTOUT) != 0; }
    bool IsPositive() const { return (m_polyFlags & POSITIVE) != 0; }
    void SetPositive(bool on) { m_polyFlags = on ? (m_polyFlags | POSITIVE) : (m_polyFlags & ~POSITIVE); }
    int CornerCount() const { return m_corners.GetCount(); }
    // The corner at an index from 0; past the end (or negative) reported and null.
    CPolyCrn* GetCrn(int index) const;
    TIter<CPolyCrn*> GetFirstCrn() { return m_corners.GetFirst(); }
    TIter<CPolyCrn*> GetLastCrn() { return TIter<CPolyCrn*>(m_corners, m_corners.GetTail()); }
    // Marks the cached extents as not yet found.
    void ResetExtents() { m_extents.Set(0, 0, 0, 0); }
    // The bounding box of the outline (arc corners with their whole circle); cached.
    bool GetBounds(TRct<int>& out) const;
    // Appends a corner (the polygon does not own it); null refused.
    void AddCorner(CPolyCrn* corner);
    // Drops a closing corner equal to the first, and zero-length edges.
    void Normalize();
    // Fewer than two corners, or every corner at one location: nothing to draw.
    bool IsDegenerate() const;
    // Same kind, flags and corners (location and arc bits), corner by corner.
    bool operator==(const CPolygon& other) const;
    bool operator!=(const CPolygon& other) const { return !(*this == other); }

private:
    friend CDbObj* DbCopyObj(CPcbDomain& domain, const CDbObj& obj);
    void SetMirroredLayer(int layer) { m_mirroredLayer = layer; }

    const CContext* m_context = nullptr;
    int m_mirroredLayer = -1;
    std::int16_t m_usage = 0;
    std::int8_t m_keepout = 0;
    std::uint8_t m_polyFlags = CLOSED | POSITIVE;
    TList<CPolyCrn*> m_corners;
    mutable TRct<int> m_extents;
    friend CDbBase* DbCopyObj(const CDbBase* obj);
};

class PXDB_API CShape : public CPlaceable {
public:
    enum ShapeUsage : int { SU_NONE = 0, SU_PAD = 1, SU_SYMBOL = 2, SU_OUTLINE = 3, SU_MARKING = 4, SU_THERMAL = 5 };
    explicit CShape(STRID name = 0) : CPlaceable(name) {}
    CShape(const CShape&) = default;
    CShape& operator=(const CShape&) = default;
    ~CShape() override;

    const char* GetClassName() const override { return "CShape"; }
    DbClass GetClass() const override { return DBC_SHAPE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    const CContext* GetContext() const override { return m_context; }
    void Draw(CViewport* viewport) const override;

    ShapeUsage GetShapeUsage() const { return m_usage; }
    TIter<CDbObj*> GetFirstChild() { return m_children.GetFirst(); }
    const TList<CDbObj*>& GetChildList() const { return m_children; }
    // Any drawn object; null refused.
    // It takes every kind of object, so the typed overloads of the base stay hidden on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    void AddChild(CDbObj* child);
#pragma GCC diagnostic pop

private:
    friend CDbObj* DbCopyObj(CPcbDomain& domain, const CDbObj& obj);
    CContext* m_context = nullptr;
    ShapeUsage m_usage = SU_NONE;
    TList<CDbObj*> m_children;
    friend CDbBase* DbCopyObj(const CDbBase* obj);
};

class PXDB_API CText : public CPlaceable {
public:
    explicit CText(STRID text = 0) : CPlaceable(text) {}
    CText(const CText&) = default;
    CText& operator=(const CText&) = default;
    ~CText() override;

    const char* GetClassName() const override { return "CText"; }
    DbClass GetClass() const override { return DBC_TEXT; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    const CContext* GetContext() const override { return m_context; }
    // The box through the placement; without a box, the text's cell from its sizes.
    void GetExtents(TRct<int>& extents) const override;
    void Draw(CViewport* viewport) const override;

    int GetTextWidth() const { return m_textWidth; }
    int GetTextHeight() const { return m_textHeight; }
    int GetLineWidth() const { return m_lineWidth; }
    TRct<int> GetBox() const { return m_box; }
    STRID GetFontName() const { return m_fontName; }
    int GetMirroredLayer() const { return m_mirroredLayer; }

private:
    void SetMirroredLayer(int layer) { m_mirroredLayer = layer; }
    void LocalBox(TRct<int>& r) const;

    CContext* m_context = nullptr;
    int m_textWidth = 0;
    int m_textHeight = 0;
    int m_lineWidth = 0;
    TRct<int> m_box;
    STRID m_fontName = 0;
    int m_mirroredLayer = -1;
};

class PXDB_API COutlineObj : public CNamedEntity {
public:
    explicit COutlineObj(STRID name = 0) : CNamedEntity(name) {}
    COutlineObj(const COutlineObj&) = default;
    COutlineObj& operator=(const COutlineObj&) = default;
    ~COutlineObj() override;

    const char* GetClassName() const override { return "COutlineObj"; }
    DbClass GetClass() const override { return DBC_OUTLINEOBJ; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    const CContext* GetContext() const override { return m_context; }
    void Draw(CViewport* viewport) const override;
    using CDbBase::AddChild;
    void AddChild(CInstance* c) override;
    void AddChild(CPolygon* c) override;
    void AddChild(CPrimitive* c) override;

    TIter<CDbObj*> GetFirstShape() { return m_children.GetFirst(); }
    const TList<CDbObj*>& GetShapeList() const { return m_children; }

private:
    void Append(CDbObj* c);
    CContext* m_context = nullptr;
    TList<CDbObj*> m_children;
};

class PXDB_API COutline : public COutlineObj {
public:
    explicit COutline(STRID name = 0) : COutlineObj(name) {}
    COutline(const COutline&) = default;
    COutline& operator=(const COutline&) = default;
    ~COutline() override;

    const char* GetClassName() const override { return "COutline"; }
    DbClass GetClass() const override { return DBC_OUTLINE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    CContext* GetMaterialContext() const { return m_materialContext; }
    int GetThickness() const { return m_thickness; }
    double GetConVoltage() const { return m_conVoltage; }
    double GetConCurrent() const { return m_conCurrent; }
    double GetIsoVoltage() const { return m_isoVoltage; }

private:
    CContext* m_materialContext = nullptr;
    int m_thickness = 0;
    double m_conVoltage = 0, m_conCurrent = 0, m_isoVoltage = 0;
};

class PXDB_API CCutout : public COutlineObj {
public:
    explicit CCutout(STRID name = 0) : COutlineObj(name) {}
    CCutout(const CCutout&) = default;
    CCutout& operator=(const CCutout&) = default;
    ~CCutout() override;

    const char* GetClassName() const override { return "CCutout"; }
    DbClass GetClass() const override { return DBC_CUTOUT; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    CBarrelDef* GetBarrel() const { return m_barrel; }

private:
    CBarrelDef* m_barrel = nullptr;
};

class PXDB_API CWell : public COutlineObj {
public:
    enum CutMode : int { CM_NONE = 0, CM_MILL = 1, CM_ROUT = 2, CM_LASER = 3, CM_VSCORE = 4 };
    explicit CWell(STRID name = 0) : COutlineObj(name) {}
    CWell(const CWell&) = default;
    CWell& operator=(const CWell&) = default;
    ~CWell() override;

    const char* GetClassName() const override { return "CWell"; }
    DbClass GetClass() const override { return DBC_WELL; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    int GetSurface() const { return m_surface; }
    int GetCutMode() const { return m_cutMode; }
    int GetNominalAngle() const { return m_nominalAngle; }
    int GetDepth() const { return m_depth; }
    int GetGrooveWidth() const { return m_grooveWidth; }
    CBarrelDef* GetBarrel() const { return m_barrel; }

private:
    std::int16_t m_surface = 0;
    std::int16_t m_cutMode = 0;
    int m_nominalAngle = 0;
    int m_depth = 0;
    int m_grooveWidth = 0;
    CBarrelDef* m_barrel = nullptr;
};

class PXDB_API CKeepout : public COutlineObj {
public:
    explicit CKeepout(STRID name = 0) : COutlineObj(name) {}
    CKeepout(const CKeepout&) = default;
    CKeepout& operator=(const CKeepout&) = default;
    ~CKeepout() override;

    const char* GetClassName() const override { return "CKeepout"; }
    DbClass GetClass() const override { return DBC_KEEPOUT; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    int GetKeepoutType() const { return m_keepoutType; }

private:
    int m_keepoutType = 0;
};

class PXDB_API CSlot : public COutlineObj {
public:
    explicit CSlot(STRID name = 0) : COutlineObj(name) {}
    CSlot(const CSlot&) = default;
    CSlot& operator=(const CSlot&) = default;
    ~CSlot() override;

    const char* GetClassName() const override { return "CSlot"; }
    DbClass GetClass() const override { return DBC_SLOT; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    int GetWidth() const { return m_width; }
    CBarrelDef* GetBarrel() const { return m_barrel; }

private:
    int m_width = 0;
    CBarrelDef* m_barrel = nullptr;
};

// A deep copy of a drawn object: polygons with their own corners, shapes with copies of their
// children, primitives, text, apertures (the copy points to the same graphic records). Null,
// reported, for a class it cannot copy. The caller owns the copy and what it holds.
PXDB_API CDbBase* DbCopyObj(const CDbBase* obj);

}  // namespace pxdb
