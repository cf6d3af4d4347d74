#pragma once
// The standard aperture shapes, the custom aperture and the undefined aperture.

#include "apertures/Aperture.h"

// Operations that every concrete shape declares.
#define PX_APERTURE_COMMON(cls)                                                                                        \
    ApShapeType GetShapeType() const override;                                                                         \
    CAperture* Clone() const override { return new cls(*this); }                                                       \
    bool BuildGraphic() override;                                                                                      \
    void ComputeMaxSpan() override;                                                                                    \
    std::string GetSizeText(bool readable, bool withName) const override;                                              \
    void SetSizeText(const std::string& text) override;                                                                \
    bool RotationChangesShape(int angle) const override;                                                               \
    CAperture* GrownCopy(int amount) override;                                                                         \
    std::string GetIpcSizeCode(bool metric = false) const override;                                                    \
    std::string GetIpcShapeCode(bool metric = false) const override;                                                   \
    void GetCanonicalSize(TPt<int>& size, int& angle) const override;

class CApRound : public CAperture {
public:
    // The third argument is ignored; a round has rotation 0 and no mirror.
    CApRound(int diameter, int type = ApTypeThruHole, int unused = 0, bool mirror = false);
    CApRound(const CApRound& src) = default;
    PX_APERTURE_COMMON(CApRound)
    void SetRotation(int angle) override;
    void SetMirror(bool mirror) override;
    int GetRotation() const override;
    void Mirror(int axis) override;
    CAperture* ScaledCopy(double fx, double fy) override;
    CAperture* SizedCopy(int dx, int dy) override;
    bool IsSimple() const override { return true; }
    bool IsSameOrientation(const CAperture& other) const override;
    int SizeDifference(CAperture& other) override;
    CAperture* UndersizedCopy(int amount, const PasteRoundingOptions* opts) override;
    bool WriteGerberDefinition(CGerberApOutput& out, int dcode, ApMacroNameList* names,
                               const CTransform* transform) override;
    double GetArea() override;
    double GetPerimeter(bool withInner) override;
};

class CApSquare : public CAperture {
public:
    CApSquare(int side, int type = ApTypeThruHole, int rotation = 0, bool mirror = false);
    CApSquare(const CApSquare& src) = default;
    PX_APERTURE_COMMON(CApSquare)
    void SetRotation(int angle) override;
    void Mirror(int axis) override;
    CAperture* ScaledCopy(double fx, double fy) override;
    CAperture* SizedCopy(int dx, int dy) override;
    bool IsSimple() const override { return true; }
    bool IsSameOrientation(const CAperture& other) const override;
    int SizeDifference(CAperture& other) override;
    CAperture* UndersizedCopyXY(int direction, int dx, int dy, const PasteRoundingOptions* opts) override;
    CAperture* UndersizedCopy(int amount, const PasteRoundingOptions* opts) override;
    CAperture* StretchedCopy(int amount, bool alongX) override;
    bool WriteGerberDefinition(CGerberApOutput& out, int dcode, ApMacroNameList* names,
                               const CTransform* transform) override;
    double GetArea() override;
    double GetPerimeter(bool withInner) override;
};

class CApRectangle : public CAperture, public CRectCorners {
public:
    CApRectangle(int width, int height, int cornerKind = AP_CORNER_PLAIN, uint32_t cornerMask = 0, int cornerSize = 0,
                 int type = ApTypeSMT, int rotation = 0, bool mirror = false);
    CApRectangle(const CApRectangle& src);
    PX_APERTURE_COMMON(CApRectangle)
    bool IsEqual(const CAperture& other) const override;
    void SetRotation(int angle) override;
    bool Normalize() override;
    void Mirror(int axis) override;
    void ScaleUniform(double f) override;
    CAperture* ScaledCopy(double fx, double fy) override;
    CAperture* SizedCopy(int dx, int dy) override;
    bool IsSimple() const override;
    bool GetCorners(int& kind, uint32_t& mask, int& size) const override;
    bool IsSameOrientation(const CAperture& other) const override;
    int SizeDifference(CAperture& other) override;
    CAperture* UndersizedCopyXY(int direction, int dx, int dy, const PasteRoundingOptions* opts) override;
    CAperture* UndersizedCopy(int amount, const PasteRoundingOptions* opts) override;
    CAperture* StretchedCopy(int amount, bool alongX) override;
    bool WriteGerberDefinition(CGerberApOutput& out, int dcode, ApMacroNameList* names,
                               const CTransform* transform) override;
    double GetArea() override;
    double GetPerimeter(bool withInner) override;
};

class CApOblong : public CAperture {
public:
    CApOblong(int width, int height, int type = ApTypeSMT, int rotation = 0, bool mirror = false);
    CApOblong(const CApOblong& src) = default;
    PX_APERTURE_COMMON(CApOblong)
    void SetRotation(int angle) override;
    void Mirror(int axis) override;
    CAperture* ScaledCopy(double fx, double fy) override;
    bool IsSimple() const override { return true; }
    bool IsSameOrientation(const CAperture& other) const override;
    int SizeDifference(CAperture& other) override;
    CAperture* UndersizedCopyXY(int direction, int dx, int dy, const PasteRoundingOptions* opts) override;
    CAperture* UndersizedCopy(int amount, const PasteRoundingOptions* opts) override;
    bool WriteGerberDefinition(CGerberApOutput& out, int dcode, ApMacroNameList* names,
                               const CTransform* transform) override;
    double GetArea() override;
    double GetPerimeter(bool withInner) override;
};

class CApOctagon : public CAperture {
public:
    // An inset of 0 makes the regular octagon of the width.
    CApOctagon(int width, int height, int inset, int type = ApTypeThruHole, int rotation = 0, bool mirror = false);
    CApOctagon(const CApOctagon& src) = default;
    PX_APERTURE_COMMON(CApOctagon)
    bool IsEqual(const CAperture& other) const override;
    void SetRotation(int angle) override;
    void Mirror(int axis) override;
    void ScaleUniform(double f) override;
    CAperture* ScaledCopy(double fx, double fy) override;
    CAperture* SizedCopy(int dx, int dy) override;
    bool IsSimple() const override { return m_regular; }
    bool IsSameOrientation(const CAperture& other) const override;
    int SizeDifference(CAperture& other) override;
    CAperture* UndersizedCopy(int amount, const PasteRoundingOptions* opts) override;
    double GetArea() override;
    double GetPerimeter(bool withInner) override;

    bool IsRegular() const { return m_regular; }
    int GetInset() const { return m_inset; }

private:
    bool m_regular = false;
    int32_t m_inset = 0;
};

class CApThermal : public CAperture, public CRectCorners {
public:
    // Spoke counts above this are refused when read and drawn as nothing.
    static constexpr int kMaxSpokes = 360;
    // 1: outer (= inner) shape with width and height.
    CApThermal(int width, int height, int ringWidth, int outerShape, int style, int spokeCount, int spokeWidth,
               int spokeAngle, uint32_t cornerMask, int cornerSize, int type, int rotation, bool mirror);
    // 2: square size; the inner shape is Square or Round by the flag when the outer shape is Square.
    CApThermal(int size, int ringWidth, int style, int outerShape, bool innerIsSquare, int spokeCount, int spokeWidth,
               int spokeAngle, uint32_t cornerMask, int cornerSize, int type, int rotation, bool mirror);
    // 3: from outer and inner diameters; 4 parallel spokes of 24 per cent of the outer diameter.
    CApThermal(int outerDiameter, int innerDiameter, bool innerIsSquare, int outerShape, int type, int spokeAngle);
    CApThermal(const CApThermal& src);
    PX_APERTURE_COMMON(CApThermal)
    bool IsEqual(const CAperture& other) const override;
    void SetRotation(int angle) override;
    void Mirror(int axis) override;
    void ScaleUniform(double f) override;
    CAperture* SizedCopy(int dx, int dy) override;
    bool IsSimple() const override { return false; }
    bool IsSolid() const override { return false; }
    bool GetCorners(int& kind, uint32_t& mask, int& size) const override;
    CAperture* EnvelopeCopy(int amount) override;
    bool IsSameOrientation(const CAperture& other) const override;
    CAperture* UndersizedCopy(int amount, const PasteRoundingOptions* opts) override;

    int GetInnerShape() const { return m_innerShape; }
    int GetOuterShape() const { return m_outerShape; }
    int GetRingWidth() const { return m_ringWidth; }
    int GetStyle() const { return m_style; }
    int GetSpokeCount() const { return m_spokeCount; }
    int GetSpokeWidth() const { return m_spokeWidth; }
    int GetSpokeAngle() const { return m_spokeAngle; }
    int Period() const;
    bool IsRectOrOblongOuter() const { return m_outerShape == ApShapeRectangle || m_outerShape == ApShapeOblong; }

private:
    void SetCornerRule(uint32_t mask, int size);
    bool BuildParallel();
    bool BuildRoundStyle();
    bool BuildSquareStyle();

    int32_t m_innerShape = ApShapeRound;
    int32_t m_outerShape = ApShapeRound;
    int32_t m_ringWidth = 0;
    int32_t m_style = ApThermalParallel;
    int32_t m_spokeCount = 0;
    int32_t m_spokeWidth = 0;
    int32_t m_spokeAngle = 0;
};

class CApDonut : public CAperture, public CRectCorners {
public:
    // 1: width, height and ring width of one shape.
    CApDonut(int width, int height, int ringWidth, int shape, uint32_t cornerMask, int cornerSize, int type,
             int rotation, bool mirror);
    // 2: outer and inner diameter.
    CApDonut(int outerDiameter, int innerDiameter, int shape, int type = ApTypeThruHole, int rotation = 0,
             bool mirror = false);
    // 3: square outer side with a round or square hole.
    CApDonut(int outerSide, int innerSize, bool roundHole, uint32_t cornerMask, int cornerSize, int type, int rotation,
             bool mirror);
    CApDonut(const CApDonut& src);
    PX_APERTURE_COMMON(CApDonut)
    bool IsEqual(const CAperture& other) const override;
    void SetRotation(int angle) override;
    int GetRotation() const override;
    void Mirror(int axis) override;
    void ScaleUniform(double f) override;
    CAperture* ScaledCopy(double fx, double fy) override;
    CAperture* SizedCopy(int dx, int dy) override;
    bool IsSimple() const override { return m_outerShape == ApShapeRound; }
    bool IsSolid() const override { return false; }
    bool GetCorners(int& kind, uint32_t& mask, int& size) const override;
    TPt<int> GetInsidePoint() override;
    bool WriteGerberDefinition(CGerberApOutput& out, int dcode, ApMacroNameList* names,
                               const CTransform* transform) override;
    CAperture* EnvelopeCopy(int amount) override;
    bool IsSameOrientation(const CAperture& other) const override;
    int SizeDifference(CAperture& other) override;
    CAperture* UndersizedCopy(int amount, const PasteRoundingOptions* opts) override;
    double GetArea() override;
    double GetPerimeter(bool withInner) override;

    int GetInnerSize() const { return m_innerSize; }
    int GetRingWidth() const { return m_ringWidth; }
    int GetOuterShape() const { return m_outerShape; }
    int GetInnerShape() const { return m_innerShape; }
    int Period() const;

private:
    void SetCornerRule(uint32_t mask, int size);

    int32_t m_innerSize = 0;
    int32_t m_ringWidth = 0;
    int32_t m_outerShape = ApShapeRound;
    int32_t m_innerShape = ApShapeRound;
};

// Diamond, Triangle, Bullet and Ellipse share one constructor form.
class CApDiamond : public CAperture {
public:
    CApDiamond(int width, int height, int type = ApTypeThruHole, int rotation = 0, bool mirror = false);
    CApDiamond(const CApDiamond& src) = default;
    PX_APERTURE_COMMON(CApDiamond)
    void SetRotation(int angle) override;
    void Mirror(int axis) override;
    CAperture* ScaledCopy(double fx, double fy) override;
    bool IsSimple() const override { return m_width == m_height; }
    bool IsSameOrientation(const CAperture& other) const override;
    int SizeDifference(CAperture& other) override;
    CAperture* UndersizedCopy(int amount, const PasteRoundingOptions* opts) override;
    bool WriteGerberDefinition(CGerberApOutput& out, int dcode, ApMacroNameList* names,
                               const CTransform* transform) override;
    double GetArea() override;
    double GetPerimeter(bool withInner) override;
};

class CApHexagon : public CAperture {
public:
    CApHexagon(int width, int height, int inset, int type = ApTypeThruHole, int rotation = 0, bool mirror = false);
    CApHexagon(const CApHexagon& src) = default;
    PX_APERTURE_COMMON(CApHexagon)
    bool IsEqual(const CAperture& other) const override;
    void SetRotation(int angle) override;
    void Mirror(int axis) override;
    void ScaleUniform(double f) override;
    CAperture* ScaledCopy(double fx, double fy) override;
    CAperture* SizedCopy(int dx, int dy) override;
    bool IsSimple() const override { return false; }
    bool IsSameOrientation(const CAperture& other) const override;
    int SizeDifference(CAperture& other) override;
    CAperture* UndersizedCopy(int amount, const PasteRoundingOptions* opts) override;
    double GetArea() override;
    double GetPerimeter(bool withInner) override;

    bool IsRegular() const { return m_regular; }
    int GetInset() const { return m_inset; }

private:
    bool m_regular = false;
    int32_t m_inset = 0;
};

class CApButterFly : public CAperture {
public:
    // Style 0: two quarter discs; any other value: two quarter squares.
    CApButterFly(int size, int style = 1, int type = ApTypeThruHole, int rotation = 0, bool mirror = false);
    CApButterFly(const CApButterFly& src) = default;
    PX_APERTURE_COMMON(CApButterFly)
    bool IsEqual(const CAperture& other) const override;
    void SetRotation(int angle) override;
    void Mirror(int axis) override;
    bool IsSimple() const override { return false; }
    bool IsSolid() const override { return false; }
    CAperture* EnvelopeCopy(int amount) override;
    bool IsSameOrientation(const CAperture& other) const override;
    int SizeDifference(CAperture& other) override;
    double GetArea() override;
    double GetPerimeter(bool withInner) override;

    int GetStyle() const { return m_style; }

private:
    int32_t m_style = 1;
};

class CApTriangle : public CAperture {
public:
    CApTriangle(int width, int height, int type = ApTypeThruHole, int rotation = 0, bool mirror = false);
    CApTriangle(const CApTriangle& src) = default;
    PX_APERTURE_COMMON(CApTriangle)
    void SetRotation(int angle) override;
    void Mirror(int axis) override;
    CAperture* ScaledCopy(double fx, double fy) override;
    bool IsSimple() const override { return false; }
    bool IsSameOrientation(const CAperture& other) const override;
    int SizeDifference(CAperture& other) override;
    CAperture* UndersizedCopy(int amount, const PasteRoundingOptions* opts) override;
    double GetArea() override;
    double GetPerimeter(bool withInner) override;
};

class CApBullet : public CAperture {
public:
    CApBullet(int width, int height, int type = ApTypeSMT, int rotation = 0, bool mirror = false);
    CApBullet(const CApBullet& src) = default;
    PX_APERTURE_COMMON(CApBullet)
    void SetRotation(int angle) override;
    void Mirror(int axis) override;
    bool IsSimple() const override { return false; }
    bool IsSameOrientation(const CAperture& other) const override;
    int SizeDifference(CAperture& other) override;
    CAperture* UndersizedCopyXY(int direction, int dx, int dy, const PasteRoundingOptions* opts) override;
    CAperture* UndersizedCopy(int amount, const PasteRoundingOptions* opts) override;
    double GetArea() override;
    double GetPerimeter(bool withInner) override;
};

class CApMoire : public CAperture {
public:
    // Ring counts above this are refused when read and drawn as nothing. A moire has a few
    // rings; the outline of hundreds crossed by the crosshair takes the polygon merge seconds
    // (its time grows with the square of the rings).
    static constexpr int kMaxRings = 100;
    CApMoire(int rings, int ringThickness, int gap, int crosshairThickness, int crosshairLength,
             int type = ApTypeThruHole, int rotation = 0, bool mirror = false);
    // Target form: two rings of 0.004 inch whose outer radius is half the target size.
    CApMoire(int targetSize, int secondSize, int type, int rotation, bool mirror);
    CApMoire(const CApMoire& src) = default;
    PX_APERTURE_COMMON(CApMoire)
    bool IsEqual(const CAperture& other) const override;
    void SetRotation(int angle) override;
    void Mirror(int axis) override;
    void ScaleUniform(double f) override;
    CAperture* SizedCopy(int dx, int dy) override;
    bool IsSimple() const override { return true; }
    bool IsSolid() const override { return false; }
    CAperture* EnvelopeCopy(int amount) override;
    bool IsSameOrientation(const CAperture& other) const override;
    CAperture* UndersizedCopy(int amount, const PasteRoundingOptions* opts) override;

    int GetRings() const { return m_rings; }
    int GetRingThickness() const { return m_ringThickness; }
    int GetGap() const { return m_gap; }
    int GetCrosshairThickness() const { return m_crosshairThickness; }
    int GetCrosshairLength() const { return m_crosshairLength; }
    int OuterDiameter() const;

private:
    int32_t m_rings = 0;
    int32_t m_ringThickness = 0;
    int32_t m_gap = 0;
    int32_t m_crosshairThickness = 0;
    int32_t m_crosshairLength = 0;
};

class CApEllipse : public CAperture {
public:
    CApEllipse(int width, int height, int type = ApTypeThruHole, int rotation = 0, bool mirror = false);
    CApEllipse(const CApEllipse& src) = default;
    PX_APERTURE_COMMON(CApEllipse)
    void SetRotation(int angle) override;
    void Mirror(int axis) override;
    CAperture* ScaledCopy(double fx, double fy) override;
    CAperture* SizedCopy(int dx, int dy) override;
    bool IsSimple() const override { return false; }
    bool IsSameOrientation(const CAperture& other) const override;
    int SizeDifference(CAperture& other) override;
    CAperture* UndersizedCopyXY(int direction, int dx, int dy, const PasteRoundingOptions* opts) override;
    double GetArea() override;
};

// Draws a custom-aperture definition of its owning list, shared by index.
class CApCustom : public CAperture {
public:
    // list null means the design's list.
    CApCustom(int definition, int type, CApertureList* list, int rotation = 0, bool mirror = false);
    CApCustom(const std::string& definitionName, int type, CApertureList* list, int rotation = 0);
    // The third argument is ignored; the name defaults to "custap".
    CApCustom(const CGraphic* graphic, const char* name, int unused, CApertureList* list);
    CApCustom(const CApCustom& src);
    ~CApCustom() override;
    PX_APERTURE_COMMON(CApCustom)
    bool IsEqual(const CAperture& other) const override;
    void FreeGraphic() override;
    std::string GetName() const override;
    void ScaleUniform(double f) override;
    CAperture* ScaledCopy(double fx, double fy) override;
    CAperture* SizedCopy(int dx, int dy) override;
    bool IsSimple() const override { return false; }
    bool IsCustom() const override { return true; }
    bool Matches(int shape, int width, int height, int type, int definition) const override;
    bool MatchesGraphic(int shape, const CGraphic* graphic) const override;
    bool IsRectOrCustom() const override { return true; }
    bool CanDraw() const override { return false; }
    bool IsRect() const override { return false; }
    bool IsSolid() const override { return false; }
    TPt<int> GetInsidePoint() override;
    CAperture* EnvelopeCopy(int amount) override;
    bool IsSameOrientation(const CAperture& other) const override;
    CAperture* UndersizedCopy(int amount, const PasteRoundingOptions* opts) override;

    CCustomAp* GetCustomAp() const;
    void SetCustomAp(int definition);
    int GetDefinitionIndex() const { return m_definition; }
    CApertureList* GetOwningList() const { return m_list; }
    void SetOwningList(CApertureList* list) { m_list = list; }
    // Width and height from the definition's graphic.
    void UpdateSizeFromDefinition();

private:
    const CGraphic* DefinitionGraphic() const;

    CApertureList* m_list = nullptr;
    int32_t m_definition = -1;
    // The definition's graphic when the cached graphic is borrowed from it (never deleted here).
    const CGraphic* m_borrowed = nullptr;
};

// Stands for a D-code without an aperture; drawn from the graphic file "ApUnDef.pxlb".
class CApUndef : public CAperture {
public:
    explicit CApUndef(int size);
    CApUndef(const CApUndef& src) = default;
    PX_APERTURE_COMMON(CApUndef)
    std::string GetName() const override;
    bool IsSimple() const override { return true; }
    bool IsSameOrientation(const CAperture& other) const override;
    int SizeDifference(CAperture& other) override;
    double GetArea() override { return 0.0; }
    double GetPerimeter(bool) override { return 0.0; }
};

#undef PX_APERTURE_COMMON
