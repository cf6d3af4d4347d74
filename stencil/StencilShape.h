#pragma once
// The recipe of one paste opening: a kind, six size modifiers and the switches that say how the
// opening follows from the pad it replaces. A value type, copied by everyone who keeps shapes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"

class CAperture;
class CPolygon;
class CZandroPolyList;
class ILayerShapes;

using StencilShapeKind = std::int32_t;

enum : StencilShapeKind {
    kShapeHomePlate = 0,
    kShapeInvHomePlate = 1,
    kShapeMelf = 2,
    kShapeBullet = 3,
    kShapeSnubnose = 4,
    kShapeDogBone = 5,
    kShapeOriginal = 6,
    kShapeAperture = 7,
    kShapeRound = 8,
    kShapeSquare = 9,
    kShapeRectangle = 10,
    kShapeOblong = 11,
    kShapeEllipse = 12,
    kShapeTriangle = 13,
    kShapeDiamond = 14,
    kShapeArray = 15,
    kShapePerimeterBand = 16,
    kShapeVNotch = 17,
    kShapeCNotch = 18,
    kShapePillow = 19,
    kShapeFixedArray = 20,
    kShapeUndefined = 21,
};

enum : std::int32_t {
    kModAbsolute = 0,
    kModPercent = 1,
    kModAmount = 2,
    kModCleared = -1,
};

// Indices of the six modifiers.
enum : int {
    kModHeight = 0,
    kModWidth = 1,
    kModInset = 2,
    kModInsetWidth = 3,
    kModCornerRadius = 4,
    kModPaneGap = 5,
    kModifierCount = 6,
};

struct tagSHAPEMODIFIER {
    std::int32_t method = kModAmount;
    std::int32_t previousMethod = -1;
    std::int32_t absolute = 0;
    std::int32_t amount = 0;
    double percent = 0.0;
    std::int32_t resolved = 0;

    std::int32_t Resolve(std::int32_t base, bool relative);
    bool IsSet() const;
    bool IsZero() const;
    bool IsEqual(const tagSHAPEMODIFIER& other) const;
    void Clear();
    // Lengths in the design's current units; a percent as a plain number.
    void SetMethodAndValue(std::int32_t newMethod, std::string_view text);
    void SetValueText(std::string_view text);
    std::int32_t GetLength(std::int32_t base) const;
};

class CStencilShape {
public:
    CStencilShape();
    CStencilShape(const CStencilShape& src);
    CStencilShape& operator=(const CStencilShape& src);

    void SetKindDefaults(StencilShapeKind newKind, bool usePercentages, bool clearJustification, bool clearWindowPane);
    void ApplyKindDefaults(StencilShapeKind newKind);
    void SetAllMethods(std::int32_t method);
    bool ChooseMethodsByMajority();
    // (resolved width, resolved height) of the outer size against an aperture.
    std::pair<std::int32_t, std::int32_t> ResolveOuterSize(const CAperture& ap);
    void SetModifierMethod(int index, std::int32_t method, std::int32_t padWidth, std::int32_t padHeight);
    bool IsModifierPercent(int index) const;
    bool IsModifierAbsolute(int index) const;
    bool GetInnerRadius() const;
    void SetInnerRadius(bool on);
    void SetAperture(std::int32_t dcode);
    bool KeepsOriginal() const;

    void Normalize();
    bool ResolveSizes(std::int32_t padWidth, std::int32_t padHeight, int& error);

    bool IsSameGeometry(const CStencilShape& other) const;
    bool IsSameShapeAndName(const CStencilShape& other) const;
    bool IsIdentical(const CStencilShape& other) const;

    void PackOptions();
    void UnpackOptions();
    std::uint32_t GetMethodBits() const;
    void SetMethodsFromBits(std::uint32_t bits);

    std::string GetNamePrefix() const;

    // Kinds that become one standard aperture (no drawn outline) as the shape now stands.
    bool IsPlainApertureKind() const;
    // The user D-code of the standard aperture of a resolved shape, turned and mirrored; -1 with
    // an error code when the list has no room.
    std::int32_t MakePlainAperture(std::int32_t rotation, bool mirror, int& error) const;
    // The opening for a pad of a part: side code 0-3 turns directional openings by 0, 270, 90
    // or 180 degrees; the rotation passed in is added and the final one passed back.
    std::int32_t MakeDCodeForPad(const CAperture& padAperture, int side, bool exchange, std::int32_t rotationIn,
                                 std::int32_t& rotationOut, std::int32_t placementRotation, bool mirror, int& error);
    std::int32_t MakeDCodeForAperture(const CAperture& padAperture, int side, bool exchange, std::int32_t padWidth,
                                      std::int32_t padHeight, std::int32_t rotationIn, std::int32_t& rotationOut,
                                      bool exchanged, bool mirror, int& error);
    // The opening for a pad size without side handling.
    std::int32_t MakeDCode(std::int32_t padWidth, std::int32_t padHeight, const CAperture* padAperture,
                           std::int32_t rotation, bool mirror, int& error);
    std::int32_t AdjustRotationForSide(std::int32_t rotation, int side) const;
    // The D-code of a resolved shape's opening; -1 with an error code (0 for kind 21).
    std::int32_t MakeDCodeForKind(const CAperture* padAperture, std::int32_t padRotation, std::int32_t rotation,
                                  bool mirror, int& error);
    // Appends one outline corner, rounded or chamfered when its mask bit allows; returns where the
    // outline now stands.
    TPt<int> AddRoundedCorner(int index, CPolygon& poly, TPt<int> prev, TPt<int> corner, TPt<int> next,
                              int radius) const;
    bool BuildOutlinePolygon(CPolygon& poly, int nominalHeight, int& error) const;
    // The custom definition of an outline under the prefix, or an equal one made before.
    std::int32_t MakeCustomFromItem(const std::string& prefix, const CPolygon& outline, int& error) const;
    std::int32_t MakeCustomDCode(std::int32_t rotation, bool mirror, std::int32_t index) const;
    // The custom definition of a layer's items under the name (the prefix and the first free
    // number unless exactName), shared with an equal one of the same prefix when share.
    std::int32_t MakeCustomFromShapes(const std::string& name, ILayerShapes& shapes, bool share, bool exactName,
                                      int& error) const;
    // The same of polygons, window panes cut first when panes.
    std::int32_t MakeCustomFromPolys(const std::string& name, CZandroPolyList& polys, bool panes, bool share,
                                     bool exactName, int& error) const;

    // Originals, chosen apertures and reshaped custom outlines.
    std::int32_t MakeApertureDCode(std::int32_t rotation, bool mirror, int& error) const;
    std::int32_t BuildOriginal(const CAperture& pad, int side, std::int32_t rotation, bool mirror, bool exchange,
                               int& error);
    std::unique_ptr<CAperture> MakeResizedOriginal(const CAperture& pad, std::int32_t rotation, bool mirror,
                                                   int& error) const;
    std::int32_t BuildOriginalFlash(const CAperture& pad, std::int32_t rotation, bool mirror, int& error) const;
    std::unique_ptr<CAperture> ScaleCustomOutline(const CAperture& pad, const std::string& name, int dx, int dy,
                                                  int& error) const;
    std::unique_ptr<CAperture> OffsetCustomOutline(const CAperture& pad, const std::string& name, int offset,
                                                   int& error) const;
    std::unique_ptr<CAperture> OffsetCustomByPercent(const CAperture& pad, const std::string& name, double percent,
                                                     int& error) const;
    // Clips the outline to the resized original of the pad (conform to original on).
    bool ConformToOriginal(const CAperture& pad, CZandroPolyList& polys, std::int32_t angle, int& error) const;

    // Arrays and bands: a definition index or -1.
    std::int32_t BuildArray(const CAperture* pad, int& error);
    std::int32_t BuildArrayByArea(const CAperture& pad, int& error);
    std::int32_t BuildArrayBySize(int& error);
    std::int32_t BuildFixedArray(int& error);
    std::int32_t BuildPerimeterBand(const CAperture& pad, std::int32_t rotation, bool mirror, int& error);
    int GetArrayDotCount() const;
    int GetArrayDotSize() const;
    int GetDotSize(const CAperture& pad);
    int DotSizeFromArea(double area) const;
    std::int32_t MakeDotDCode(int size) const;

    // Window panes cut into polygons whose extents are e; false when the gaps cannot be cut.
    bool AddWindowPanes(CZandroPolyList& polys, const TRct<int>& e) const;
    std::int32_t WindowPaneDCode(std::int32_t dcode, int& error) const;

    // Area matching: the user D-code whose area comes nearest the area percentage of the pad.
    std::int32_t MatchAreaPercentage(const CAperture& pad, int padWidth, int padHeight, std::int32_t rotation,
                                     int& error);
    std::int32_t MatchOriginalAreaPercentage(const CAperture& pad, int side, std::int32_t rotation, bool mirror,
                                             int& error);
    std::int32_t TryAreaPercent(const CAperture& pad, int padWidth, int padHeight, std::int32_t rotation, double p,
                                int& error);
    // Where a justified opening goes: side type 1-4, or found from the reference point.
    TPt<int> GetJustifiedCenter(int sideType, TPt<int> reference, TPt<int> padLocation, const TRct<int>& shapeExtents,
                                const TRct<int>& padExtents) const;

    // The message of a build error code (empty for unknown codes) and a one-line summary.
    std::string GetErrorText(int code, const CAperture* padAperture) const;
    std::string GetDescription() const;
    void SetAreaCheckByPercent(bool byPercent);

    bool BuildCNotchPolygon(CPolygon& poly, int& error) const;
    bool BuildPillowPolygon(CPolygon& poly, int& error) const;
    std::int32_t BuildDrawn(const CAperture* padAperture, std::int32_t clipAngle, int& error);

private:
    // A window-paned opening of a plain kind goes to the list's custom-to-standard conversion.
    void OfferIntrinsic(std::int32_t dcode) const;
    std::unique_ptr<CAperture> ReshapeCustom(const CAperture& pad, int u, int t, int& error) const;
    std::int32_t LayOutArray(int dotDCode, int dot, int px, int py, int& error) const;
    std::int32_t RunAreaSearch(const CAperture& pad, bool original, int resolveWidth, int resolveHeight,
                               const std::function<int(double p, int& error)>& trial, int& error);

public:
    tagSHAPEMODIFIER& Mod(int i) { return modifiers[i]; }
    const tagSHAPEMODIFIER& Mod(int i) const { return modifiers[i]; }

    std::int32_t id = 0;
    STRID name = 0;
    StencilShapeKind kind = kShapeUndefined;
    STRID pendingName = 0;
    std::int32_t apertureDCode = -1;
    bool useAreaPercentage = false;
    std::int32_t areaPercentage = 75;
    tagSHAPEMODIFIER modifiers[kModifierCount];
    std::uint32_t corners = 255;
    bool chamferCorners = false;
    bool reverseDirection = false;
    bool conformToOriginal = false;
    bool cNotchAuto = true;
    bool useJustification = false;
    bool justifyInward = false;
    bool justifyByPercent = false;
    std::int32_t justifyOffset = 0;
    double justifyPercent = 0.0;
    std::int32_t rows = 4;
    std::int32_t columns = 4;
    bool row1Stagger = false;
    bool row2Stagger = false;
    bool windowPane = false;
    bool paneUsePercentSizes = true;
    std::int32_t horizontalGaps = 1;
    std::int32_t verticalGaps = 1;
    std::int32_t paneAngle = 0;
    bool diagonal = false;
    bool areaCheck = false;
    bool areaUsePercentSizes = true;
    std::int32_t areaMinPercent = 40;
    std::int32_t areaMaxPercent = 100;
    double areaMin = 0.0;
    double areaMax = 0.0;
    bool further1 = true;
    bool further2 = true;
    std::uint8_t mark1 = 0;
    std::uint8_t mark2 = 0;
    std::uint8_t deleteMark = 0;
    std::uint8_t usedMark = 0;
    std::int32_t spare = 0;
    std::string areaMatchName;
    std::uint64_t options = 0;
};

const char* GetStencilShapeKindName(StencilShapeKind kind);
// The name-prefix format of a kind ("ShapeHP%d_").
const char* GetStencilShapeKindPrefix(StencilShapeKind kind);
const char* GetStencilShapeInsetWord(StencilShapeKind kind);
bool IsNonDirectionalKind(StencilShapeKind kind);
constexpr StencilShapeKind GetUndefinedKind() { return kShapeUndefined; }

// The rectangle corner bits for shape corner bits 0-3.
std::uint32_t MapCornerMask(std::uint32_t shapeMask, bool narrow, bool mirror);
// The user D-code of the same aperture turned a further 180 degrees; -1 when there is none.
std::int32_t TurnDCode180(std::int32_t dcode);
void SwapHeightWidthModifiers(CStencilShape& shape);

// Paste metrics of a D-code at a stencil thickness (database units); 0 for an undefined D-code.
double GetPasteAreaRatio(std::int32_t dcode, std::int32_t thickness);
double GetPasteAspectRatio(std::int32_t dcode, std::int32_t thickness);
// Display units cubed.
double GetPasteVolume(std::int32_t dcode, std::int32_t thickness);

// The shape id counter (a session value): the id the next shape takes.
std::int32_t NextStencilShapeId();
