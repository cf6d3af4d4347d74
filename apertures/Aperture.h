#pragma once
// The aperture base class: one D-code's shape, held by an aperture list under its D-code.
// The shape classes are declared in apertures/ApShapes.h.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Flags.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"

class CGraphic;
class CZandroPolyList;
class CApertureList;
class CCustomAp;
class CTransform;
class CApCustom;
struct tagAPMACRO;

// Shape codes. 16 exists only as input to the list's factory (a thermal at 45 degrees).
enum ApShapeType : int32_t {
    ApShapeUndef = -1,
    ApShapeRound = 0,
    ApShapeSquare = 1,
    ApShapeRectangle = 2,
    ApShapeOblong = 3,
    ApShapeOctagon = 4,
    ApShapeThermal = 5,
    ApShapeDonut = 6,
    ApShapeDiamond = 7,
    ApShapeHexagon = 8,
    ApShapeButterFly = 9,
    ApShapeTriangle = 10,
    ApShapeBullet = 11,
    ApShapeMoire = 12,
    ApShapeEllipse = 13,
    ApShapeCustom = 14,
    ApShapeTherm45 = 16,
};

// The shapes that are one axis-aligned rectangle.
constexpr bool IsSquareOrRect(int shape) { return shape == ApShapeSquare || shape == ApShapeRectangle; }

// Aperture type; any value outside 0-2 is named "ThruHole".
enum ApType : int32_t {
    ApTypeThruHole = 0,
    ApTypeSMT = 1,
    ApTypeThermal = 2,
};

// Thermal spoke/ring styles; 3 is what an unknown style name reads as.
enum ApThermalStyle : int32_t {
    ApThermalParallel = 0,
    ApThermalRound = 1,
    ApThermalSquare = 2,
    ApThermalUnknown = 3,
};

// Aperture flag bits (CFlags).
constexpr uint32_t AP_FLAG_POLYDRAW = 0x4;  // set by the list for a polygon-drawing pass
constexpr uint32_t AP_FLAG_HIDDEN = 0x8;  // internal or reserved D-code
constexpr uint32_t AP_FLAG_GERBER_MACRO = 0x4000;  // written as a macro to a format with flag 0x20

// Negative (clear) draw modes (CApDrawMode).
constexpr int32_t AP_DRAW_TRANSPARENT = 1;
constexpr int32_t AP_DRAW_SCRATCH = 2;

// Corner kinds of a rectangular outline (CRectCorners).
constexpr int32_t AP_CORNER_PLAIN = 1;
constexpr int32_t AP_CORNER_ROUNDED = 2;
constexpr int32_t AP_CORNER_CHAMFERED = 3;

class CApDrawMode {
public:
    int32_t GetNegDrawMode() const { return m_drawMode; }
    // Returns the previous mode.
    int32_t SetNegDrawMode(int32_t mode)
    {
        int32_t old = m_drawMode;
        m_drawMode = mode;
        return old;
    }

protected:
    int32_t m_drawMode = AP_DRAW_TRANSPARENT;
};

class CApExportData {
public:
    uint8_t GetExportBits() const { return m_exportBits; }
    void SetExportBits(uint8_t b) { m_exportBits = b & 3; }
    bool IsExportUsed() const { return (m_exportBits & 2) != 0; }
    bool IsExportState() const { return (m_exportBits & 1) != 0; }
    void SetExportUsed(bool on) { m_exportBits = on ? (m_exportBits | 2) : (m_exportBits & ~2); }
    // Setting the state bit clears the used bit.
    void SetExportState(bool on) { m_exportBits = on ? 1 : (m_exportBits & ~1); }
    void ClearExportBits() { m_exportBits = 0; }

protected:
    uint8_t m_exportBits = 0;
};

// What the Gerber writer hands to an aperture definition: its statement outputs and the format bits they need.
class CGerberApOutput {
public:
    virtual ~CGerberApOutput() = default;
    // Lengths in millimetres when true, else inches.
    virtual bool IsMetric() const = 0;
    // The format's flag word (0x20: mark apertures written as macros).
    virtual uint32_t GetFormatFlags() const = 0;
    // One parameter block: "%", the text, the end-of-block character, "%" and the line end.
    virtual bool WriteParameterBlock(const std::string& text) = 0;
    // The aperture-macro statement block of a definition.
    virtual bool WriteMacroDefinition(const tagAPMACRO& macro) = 0;
};

// Names of the macros already written to one Gerber file.
using ApMacroNameList = std::vector<std::string>;

// Corner-rounding options that the paste-mask tool passes to the undersizing copies.
struct PasteRoundingOptions {
    bool roundingOn = false;
    bool byPercentage = false;
    int32_t percentage = 0;
    int32_t fixedSize = 0;
};
int CornerSize(const PasteRoundingOptions* opts, int length);
class CAperture;
int ApertureCornerSize(const PasteRoundingOptions* opts, const CAperture& ap);
void CornerTreatment(const PasteRoundingOptions* opts, int& kind, uint32_t& mask, int& size, int length);

// Drawing-bitmap geometry of an aperture (the bitmaps themselves belong to the view's device port).
struct ApBitmapGeometry {
    int32_t bitmapWidth = 0;
    int32_t bitmapHeight = 0;
    int32_t wholeWidth = 0;
    int32_t wholeHeight = 0;
    int32_t cornerX = 0;  // clipped part's corner, database units
    int32_t cornerY = 0;
    int32_t offsetX = 0;  // clipped part's offset, pixels
    int32_t offsetY = 0;
    bool clipped = false;
};

// The view state that the drawing caches are computed from.
struct ApViewState {
    double pixelsPerUnit = 0.0;  // pixels per database unit
    TRct<int> visible;  // visible world rectangle
    TPt<int> position;  // current drawing position
    int32_t clientWidth = 0;  // client area, pixels
    int32_t clientHeight = 0;
};

class CAperture : public CFlags, public CApDrawMode, public CApExportData {
public:
    CAperture(int type, int width, int height, int rotation, bool mirror);
    CAperture(const CAperture& src);
    CAperture& operator=(const CAperture&) = delete;

    // Virtual operations; every class keeps this order.
    virtual ~CAperture();
    virtual bool IsEqual(const CAperture& other) const;
    virtual bool IsNotEqual(const CAperture& other) const;
    virtual bool IsLess(const CAperture& other) const;
    virtual bool IsNotLess(const CAperture& other) const;
    virtual ApShapeType GetShapeType() const = 0;
    virtual CAperture* Clone() const = 0;
    virtual void ReleaseCaches();
    virtual bool BuildGraphic() = 0;
    virtual void FreeGraphic();
    virtual CGraphic* GetGraphic(bool build = true, bool flatten = false);
    virtual void ComputeMaxSpan() = 0;
    virtual void Reserved();
    virtual void SetRotation(int angle);
    virtual void SetMirror(bool mirror);
    virtual bool ToggleMirror();
    virtual bool IsMirrored() const;
    virtual std::string GetSizeText(bool readable, bool withName) const = 0;
    virtual void SetSizeText(const std::string& text) = 0;
    virtual std::string GetName() const;
    virtual int GetRotation() const;
    virtual bool RotationChangesShape(int angle) const = 0;
    virtual bool Normalize();
    virtual void QuarterTurn(int angle);
    virtual void Mirror(int axis);
    virtual void ScaleUniform(double f);
    virtual CAperture* ScaledCopy(double fx, double fy);
    virtual void Scale(double fx, double fy);
    virtual CAperture* SizedCopy(int dx, int dy);
    virtual bool IsSimple() const;
    virtual bool IsCustom() const;
    virtual bool IsRoundOrSquare() const;
    virtual bool Matches(int shape, int width, int height, int type, int definition) const;
    virtual bool MatchesGraphic(int shape, const CGraphic* graphic) const;
    virtual bool IsRectOrCustom() const;
    virtual bool CanDraw() const;
    virtual bool IsRect() const;
    virtual bool IsSolid() const;
    virtual bool GetCorners(int& kind, uint32_t& mask, int& size) const;
    virtual TPt<int> GetInsidePoint();
    // Where a tester's probe lands, from the flash's centre: a donut's in the middle of its ring
    // along its rotation, a custom aperture's inside its first outline polygon, (0, 0) otherwise.
    TPt<int> GetProbeOffset();
    virtual bool WriteGerberDefinition(CGerberApOutput& out, int dcode, ApMacroNameList* names,
                                       const CTransform* transform);
    virtual CAperture* GrownCopy(int amount) = 0;
    virtual CAperture* EnvelopeCopy(int amount);
    virtual bool IsSameOrientation(const CAperture& other) const;
    virtual int SizeDifference(CAperture& other);
    virtual CAperture* UndersizedCopyXY(int direction, int dx, int dy, const PasteRoundingOptions* opts);
    virtual CAperture* UndersizedCopy(int amount, const PasteRoundingOptions* opts);
    virtual CAperture* StretchedCopy(int amount, bool alongX);
    // IPC-D-356 size fields; lengths in tenths of a mil, or micrometres when metric.
    virtual std::string GetIpcSizeCode(bool metric = false) const = 0;
    virtual std::string GetIpcShapeCode(bool metric = false) const = 0;
    virtual void GetCanonicalSize(TPt<int>& size, int& angle) const = 0;
    virtual double GetArea();
    virtual double GetPerimeter(bool withInner);

    // Fields.
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetWidth(int w)
    {
        m_width = w;
        m_maxSpan = -1;
    }
    void SetHeight(int h)
    {
        m_height = h;
        m_maxSpan = -1;
    }
    void SetSize(int w, int h)
    {
        m_width = w;
        m_height = h;
        m_maxSpan = -1;
    }
    uint32_t GetWord(int i) const { return m_words[i & 1]; }
    void SetWord(int i, uint32_t v) { m_words[i & 1] = v; }
    int GetUseCount() const { return m_useCount; }
    void SetUseCount(int n) { m_useCount = n; }
    int64_t GetWorkMark() const { return m_workMark; }
    void SetWorkMark(int64_t m) { m_workMark = m; }
    // Stores the rotation field as it is (no reduction); the copies of the derived operations need it.
    void SetRotationField(int angle) { m_rotation = angle; }
    int GetRotationField() const { return m_rotation; }
    bool IsHidden() const { return HasFlag(AP_FLAG_HIDDEN); }

    // Caches.
    CGraphic* PeekGraphic() const { return m_graphic; }
    CZandroPolyList* GetOutline();
    CZandroPolyList* GetSizedOutline(double amount);
    TRct<int> GetOutlineExtents();
    TRct<int>& GetGraphicExtents();
    bool HasClearPrimitive();
    void SetGraphic(CGraphic* graphic, bool freeOld);
    void SetGraphicCopy(const CGraphic* graphic);
    void DropOutlines();
    int GetMaxSpan();
    int MaxSpanField() const { return m_maxSpan; }
    void ResetMaxSpan() { m_maxSpan = -1; }

    bool IsOrthogonal(bool exact) const;
    bool IsQuarterTurned() const;
    std::string GetTypeName() const;
    void SetDefaultType();

    // Drawing caches.
    const ApBitmapGeometry& GetBitmapGeometry() const { return m_bitmap; }
    bool ComputeBitmapGeometry(const ApViewState& view);
    int GetPixelSize(double pixelsPerUnit);
    void ResetPixelSize() { m_pixelKey = -1; }
    void* GetBitmapHandle() const { return m_bitmapHandle; }
    void* GetColouredBitmapHandle() const { return m_colouredHandle; }
    // The view owns the handles it hands in; a handle that is replaced or dropped goes back to
    // it (IApertureBitmaps, apertures/ApPorts.h).
    void SetBitmapHandles(void* bitmap, void* coloured);

    // Conversions to custom apertures (derived copies).
    CAperture* FlattenToCustom();
    CAperture* ScaleToCustom(double fx, double fy);
    CAperture* SizeToCustom(int dx, int dy);
    CAperture* UndersizeByPolygons(int amount, const PasteRoundingOptions* opts);

protected:
    // The macro path of the Gerber definition.
    bool WriteGerberMacro(CGerberApOutput& out, int dcode, ApMacroNameList* names, const CTransform* transform);
    // Turns the built graphic by the rotation and mirrors it, as most shapes do after building.
    void TurnAndMirrorGraphic();
    // Base rule of the equality test (shape, type, mirror, draw mode, sizes, rotation).
    bool BaseEqual(const CAperture& other) const;
    CAperture* BaseSizedCopy(int dx, int dy);
    CAperture* BaseScaledCopy(double fx, double fy);
    CAperture* BaseUndersizedCopy(int amount, const PasteRoundingOptions* opts);
    CAperture* BaseUndersizedCopyXY(int direction, int dx, int dy, const PasteRoundingOptions* opts);
    void FreeBitmaps();
    // Sets the rotation reduced to the turn after which the shape repeats, and drops the graphic.
    void SetRotationWithin(int angle, int period);

    int32_t m_type;
    int32_t m_width;
    int32_t m_height;
    uint32_t m_words[2] = {0, 0};
    TRct<int> m_extents;
    int32_t m_rotation;
    bool m_mirror;
    int32_t m_useCount = 0;
    CGraphic* m_graphic = nullptr;
    void* m_bitmapHandle = nullptr;
    void* m_colouredHandle = nullptr;
    ApBitmapGeometry m_bitmap;
    int32_t m_pixelKey = -1;
    CZandroPolyList* m_outline = nullptr;
    CZandroPolyList* m_sizedOutline = nullptr;
    double m_sizedAmount = 0.0;
    int64_t m_workMark = 0;
    int32_t m_maxSpan = -1;
};

// Corner treatment of a rectangular outline (Rectangle, Donut, Thermal).
class CRectCorners {
public:
    CRectCorners() = default;
    CRectCorners(int kind, uint32_t mask, int size) : m_cornerKind(kind), m_cornerMask(mask), m_cornerSize(size) {}

    int GetCornerKind() const { return m_cornerKind; }
    uint32_t GetCornerMask() const { return m_cornerMask; }
    int GetCornerSize() const { return m_cornerSize; }
    void SetCorners(int kind, uint32_t mask, int size)
    {
        m_cornerKind = kind;
        m_cornerMask = mask;
        m_cornerSize = size;
    }
    // At most min(w, h) / 2.
    void ClampCornerSize(int w, int h);
    int CornerCount() const;
    bool CornersEqual(const CRectCorners& other) const;
    bool HasTreatedCorners() const { return m_cornerKind != AP_CORNER_PLAIN && m_cornerSize != 0 && m_cornerMask != 0; }
    int MaxSpan(int w, int h) const;
    // The three values at once, for a shape's GetCorners.
    bool CopyCorners(int& kind, uint32_t& mask, int& size) const
    {
        kind = m_cornerKind;
        mask = m_cornerMask;
        size = m_cornerSize;
        return true;
    }
    // Rounded corners of the mask and size where the shape takes them and both are set, else plain
    // ones; the size is then clamped to the shape (w, h).
    void SetRoundedCornersWhere(bool shapeTakesThem, uint32_t mask, int size, int w, int h);
    // The outline (w, h in inches) as macro statements; false when the plain intrinsic is missing.
    bool WriteMacro(tagAPMACRO& macro, CApertureList* list, double w, double h) const;

protected:
    int32_t m_cornerKind = AP_CORNER_PLAIN;
    uint32_t m_cornerMask = 0;
    int32_t m_cornerSize = 0;
};

// |a - b| below the setting "Aperture Equality Tolerance" (section "General", default 10).
bool ApertureEqualWithin(int a, int b);
int ApertureEqualityTolerance();
// a - b in whole degrees, reduced to 0-359999.
int RelativeAngle(int a, int b);

// Shape, type and thermal style names.
const char* ShapeTypeName(int shape);
const char* ApTypeName(int type);
const char* ThermalStyleName(int style);
int ThermalStyleFromName(const std::string& name);
STRID GetThermalStyleNameId(int style);

// The height and inset of a regular octagon or hexagon of width w.
void RegularOctagon(int w, int& height, int& inset);
void RegularHexagon(int w, int& height, int& inset);

// The aperture's outline: its graphic (at its rotation and mirror) as polygons, merged into the
// copper it leaves when the aperture draws its clear parts transparently; a new list owned by the
// caller, null without a graphic.
CZandroPolyList* ApertureToPolyList(CAperture& ap);
// The outline offset by the amount with the polygon library's sizing (a positive amount shrinks,
// rounded to whole units); a new list, null without an outline or when nothing is left.
CZandroPolyList* SizedApertureOutline(CAperture& ap, double amount);
