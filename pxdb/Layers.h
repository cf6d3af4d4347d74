/*
 * Declares the layer classes and the contexts that objects refer to for their stroke and fill.
 * CLayer gives the kinds of layer a polarity flag and a context; CSingleLayer adds material and
 * routing data, and CLayerSet groups single layers by pointer. A CContext ties together a colour
 * with optional line, fill and profile records and answers questions such as line width even when
 * a record is absent. Context, profile and swap links are raw pointers that these classes do not
 * free, so their targets have to outlive the objects that refer to them.
 */
#pragma once
// Layers of the board database (single layers, layer sets, drill layer sets, swaps) and the
// drawing contexts (line, fill, profile) that tell how an object is stroked and filled.
#include <cstdint>

#include "pxdb/DbBase.h"

namespace pxdb {

// CSingleLayer::Do uses LU_UNKNOWN and LU_OTHER as its limits, so the values must stay contiguous,
// and a use added after LU_OTHER has to become the new limit there.
enum LayerUse : int {
    LU_UNKNOWN = 0,
    LU_SIGNAL = 1,
    LU_POWER = 2,
    LU_MIXED = 3,
    LU_DIELECTRIC = 4,
    LU_SOLDERMASK = 5,
    LU_SOLDERPASTE = 6,
    LU_SILKSCREEN = 7,
    LU_DRILL = 8,
    LU_ROUT = 9,
    LU_DOCUMENT = 10,
    LU_COMPONENT = 11,
    LU_OTHER = 12,
};
// SURF_ALL: every layer of the build-up (an IPC-2581 drill layer's side).
enum Surface : int { SURF_NONE = -1, SURF_TOP = 0, SURF_BOTTOM = 1, SURF_INTERNAL = 2, SURF_BOTH = 3, SURF_ALL = 4 };
// RD_NONE is negative, so the packed field has to be sign-extended when read: -1 is kept as 0x3f
// in six bits.
enum RouteDirect : int { RD_NONE = -1, RD_ANY = 0, RD_HORIZONTAL = 1, RD_VERTICAL = 2, RD_DIAGONAL = 3 };

// The base of every layer kind. Its layer number is the object's layer index.
class PXDB_API CLayer : public CNamedEntity {
public:
    explicit CLayer(STRID name = 0) : CNamedEntity(name) {}
    CLayer(const CLayer&) = default;
    CLayer& operator=(const CLayer&) = default;
    ~CLayer() override;

    const char* GetClassName() const override { return "CLayer"; }
    DbClass GetClass() const override { return DBC_LAYER; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    // Null until the Context property has been set.
    const CContext* GetContext() const override { return m_context; }
    int GetLayerNumber() const { return GetLayer(); }
    // Bit 0 of the layer flags (also the Positive property).
    bool IsPositive() const { return (m_layerFlags & 1) != 0; }

private:
    // Starts at 0, so a new layer is not positive until a reader sets the bit through LayerFlags
    // or Positive.
    std::uint8_t m_layerFlags = 0;  // LayerFlags: bit 0 positive polarity, bit 1 plane
    CContext* m_context = nullptr;
};

// One physical or documentation layer. Its direction, surface and GenCAM layer number live in two
// packed words; use the getters below and the matching cases of Do, which agree on the bit
// positions and the sign.
class PXDB_API CSingleLayer : public CLayer {
public:
    explicit CSingleLayer(STRID name = 0) : CLayer(name) {}
    CSingleLayer(const CSingleLayer&) = default;
    CSingleLayer& operator=(const CSingleLayer&) = default;
    ~CSingleLayer() override;

    const char* GetClassName() const override { return "CSingleLayer"; }
    DbClass GetClass() const override { return DBC_SINGLELAYER; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

    double GetCopperThickness() const { return m_copperThickness; }
    double GetDielectricConst() const { return m_dielectricConst; }
    LayerUse GetLayerUse() const { return m_layerUse; }
    // Bits 0-5 of the route word, sign-extended.
    int GetRouteDirection() const { return (int)((std::int32_t)(m_routeWord << 26) >> 26); }
    // Only bit 0 counts, the same bit that the Selectable property changes.
    bool IsSelectable() const { return (m_selectable & 1) != 0; }
    // Bits 0-7 of the surface word, sign-extended.
    int GetSurface() const { return (int)(std::int8_t)(m_surfaceWord & 0xff); }
    // Bits 8-23 of the surface word, sign-extended.
    int GetGenCAMLayer() const { return (int)(std::int16_t)((m_surfaceWord >> 8) & 0xffff); }
    int GetThickness() const { return m_thickness; }
    STRID GetMaterial() const { return m_material; }
    STRID GetMaterialCode() const { return m_materialCode; }
    int GetMirroredLayer() const { return m_mirroredLayer; }
    // The CAD source's layer function code (0 when none).
    int GetLayerFunction() const { return m_function; }
    // Returns the list itself, so a caller can add or remove references without going through Do.
    TList<STRID>& GetReqSetRefIdList() { return m_reqSetRefs; }
    TIter<STRID> GetFirstReqSetRefId() { return m_reqSetRefs.GetFirst(); }
    // The requirement-set references of the layer: the requirement sets it names, in order.
    TIter<STRID> GetFirstSpecRefId() { return m_reqSetRefs.GetFirst(); }
    // Duplicates included.
    void AddReqSetRefId(STRID id) { m_reqSetRefs.AddTail(id); }

private:
    double m_copperThickness = 0;
    double m_dielectricConst = 0;
    LayerUse m_layerUse = LU_UNKNOWN;
    // Zero reads as RD_ANY and not as RD_NONE, so a direction that was never set looks like free
    // routing.
    std::uint32_t m_routeWord = 0;
    std::uint8_t m_selectable = 1;
    // Zero reads as SURF_TOP with GenCAM layer 0. Code that needs to tell an unset surface from
    // the top has to store SURF_NONE explicitly.
    std::uint32_t m_surfaceWord = 0;
    int m_thickness = 0;
    STRID m_material = 0;
    STRID m_materialCode = 0;
    // -1 means that no layer is mirrored; 0 cannot serve for that, as it lies inside the accepted
    // range of layer numbers.
    int m_mirroredLayer = -1;
    int m_function = 0;
    TList<STRID> m_reqSetRefs;
};

// A group of single layers with an overall thickness and an optional profile. The layers are
// linked by pointer, and a copy of the set refers to the same profile object as the original.
class PXDB_API CLayerSet : public CLayer {
public:
    // The integer is the set's thickness.
    explicit CLayerSet(int thickness = 0, STRID name = 0) : CLayer(name), m_thickness(thickness) {}
    CLayerSet(const CLayerSet&) = default;
    CLayerSet& operator=(const CLayerSet&) = default;
    ~CLayerSet() override;

    const char* GetClassName() const override { return "CLayerSet"; }
    DbClass GetClass() const override { return DBC_LAYERSET; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    using CDbBase::AddChild;
    // The using declaration above keeps the remaining AddChild overloads callable on a CLayerSet;
    // this override alone would hide them.
    void AddChild(CSingleLayer* layer) override;

    // The value given to the constructor or to Do, not a sum over the layers of the list.
    int GetThickness() const { return m_thickness; }
    const CProfile* GetProfile() const { return m_profile; }
    TIter<CSingleLayer*> GetFirstLayer() { return m_layers.GetFirst(); }
    int GetLayerCount() const { return m_layers.GetCount(); }

private:
    int m_thickness = 0;
    // May be null. The set does not own the profile, and the destructor leaves it alone.
    const CProfile* m_profile = nullptr;
    TList<CSingleLayer*> m_layers;
};

// A layer set that also names a drill layer, by number and not by pointer, so that layer need not
// be a member of the set.
class PXDB_API CDrillLayerSet : public CLayerSet {
public:
    // Thickness comes first and the name second, unlike the single layer and context constructors
    // whose first argument is the name or colour. CDrillLayerSet(5) is a nameless set of thickness
    // 5.
    explicit CDrillLayerSet(int thickness = 0, STRID name = 0) : CLayerSet(thickness, name) {}
    CDrillLayerSet(const CDrillLayerSet&) = default;
    CDrillLayerSet& operator=(const CDrillLayerSet&) = default;
    ~CDrillLayerSet() override;

    const char* GetClassName() const override { return "CDrillLayerSet"; }
    DbClass GetClass() const override { return DBC_DRILLLAYERSET; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

    int GetDrillLayer() const { return m_drillLayer; }
    // Stores the number unchecked. The DrillLayer property applies the limits -1 to
    // CDbObj::MAX_LAYER, so a caller of this setter has to keep to them itself.
    void SetDrillLayer(int layer) { m_drillLayer = layer; }

private:
    int m_drillLayer = -1;
};

// Pairs an original layer with the one to use in its place. It only records the pair; no code in
// this class changes either layer.
class PXDB_API CLayerSwap : public CNamedEntity {
public:
    explicit CLayerSwap(STRID name = 0) : CNamedEntity(name) {}
    CLayerSwap(const CLayerSwap&) = default;
    CLayerSwap& operator=(const CLayerSwap&) = default;
    ~CLayerSwap() override;

    const char* GetClassName() const override { return "CLayerSwap"; }
    DbClass GetClass() const override { return DBC_LAYERSWAP; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    const CLayer* GetOriginalLayer() const { return m_original; }
    const CLayer* GetSwapWithLayer() const { return m_swapWith; }

private:
    // Both start null and are not owned, so callers have to test them before use.
    const CLayer* m_original = nullptr;
    const CLayer* m_swapWith = nullptr;
};

// The stroke of a line: width, dash geometry and end style, with further codes for teardrops and
// parameters.
class PXDB_API CLineContext : public CNamedEntity {
public:
    enum LineStyle : int { LS_SOLID = 0, LS_DASHED = 1, LS_DOTTED = 2, LS_CENTER = 3, LS_PHANTOM = 4 };
    // The readers' and the writer's numbering of end styles; a context made with only a width
    // strokes with round ends.
    enum EndCap : int { EC_FLAT = 0, EC_ROUND = 1, EC_SQUARE = 2 };
    explicit CLineContext(STRID name = 0) : CNamedEntity(name) {}
    CLineContext(const CLineContext&) = default;
    CLineContext& operator=(const CLineContext&) = default;
    ~CLineContext() override;

    const char* GetClassName() const override { return "CLineContext"; }
    DbClass GetClass() const override { return DBC_LINECONTEXT; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Returned as int because Do stores codes without limits; a value need not be one of the
    // LineStyle names.
    int GetStyle() const { return m_style; }
    int GetLength() const { return m_length; }
    int GetSpace() const { return m_space; }
    int GetEndCap() const { return m_endCap; }
    int GetTeardrop() const { return m_teardrop; }
    int GetWhichEnd() const { return m_whichEnd; }
    int GetParamA() const { return m_paramA; }
    int GetParamB() const { return m_paramB; }
    int GetParamC() const { return m_paramC; }

private:
    // The end cap is the one member here that does not start at 0: zero would mean flat ends,
    // while the default stroke is round.
    int m_width = 0, m_height = 0, m_style = 0, m_length = 0, m_space = 0, m_endCap = EC_ROUND;
    int m_teardrop = 0, m_whichEnd = 0, m_paramA = 0, m_paramB = 0, m_paramC = 0;
};

// How an area is filled: a style, a line width and two sets of pitch and angle.
class PXDB_API CFillContext : public CNamedEntity {
public:
    // Style 1 is "not filled"; the others fill (solid, hatched, mesh ...).
    enum FillStyle : int { FS_SOLID = 0, FS_HOLLOW = 1, FS_HATCH = 2, FS_MESH = 3 };
    explicit CFillContext(STRID name = 0) : CNamedEntity(name) {}
    CFillContext(const CFillContext&) = default;
    CFillContext& operator=(const CFillContext&) = default;
    ~CFillContext() override;

    const char* GetClassName() const override { return "CFillContext"; }
    DbClass GetClass() const override { return DBC_FILLCONTEXT; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    int GetStyle() const { return m_style; }
    int GetWidth() const { return m_width; }
    int GetPitch1() const { return m_pitch1; }
    int GetAngle1() const { return m_angle1; }
    int GetPitch2() const { return m_pitch2; }
    int GetAngle2() const { return m_angle2; }

private:
    // Style 0 is FS_SOLID, so a fill context that was merely created already fills.
    int m_style = 0, m_width = 0, m_pitch1 = 0, m_angle1 = 0, m_pitch2 = 0, m_angle2 = 0;
};

// Finished and start values in an LMC and MMC pair each. Layer sets and contexts refer to it by
// pointer.
class PXDB_API CProfile : public CNamedEntity {
public:
    explicit CProfile(STRID name = 0) : CNamedEntity(name) {}
    CProfile(const CProfile&) = default;
    CProfile& operator=(const CProfile&) = default;
    ~CProfile() override;

    const char* GetClassName() const override { return "CProfile"; }
    DbClass GetClass() const override { return DBC_PROFILE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    int GetFinishedLMC() const { return m_finishedLMC; }
    int GetFinishedMMC() const { return m_finishedMMC; }
    int GetStartLMC() const { return m_startLMC; }
    int GetStartMMC() const { return m_startMMC; }

private:
    int m_finishedLMC = 0, m_finishedMMC = 0, m_startLMC = 0, m_startMMC = 0;
};

// What a drawn object refers to for its appearance. The convenience getters below hide whether a
// line or fill record is present, so drawing code need not test the pointers first.
class PXDB_API CContext : public CNamedEntity {
public:
    // The pointers are stored as they are and not copied, so the records must live at least as
    // long as the context. Copies of a context share them.
    explicit CContext(unsigned color = 0x40000000u, const CLineContext* line = nullptr,
                      const CFillContext* fill = nullptr, const CProfile* profile = nullptr)
        : m_color(color), m_line(line), m_fill(fill), m_profile(profile)
    {}
    CContext(const CContext&) = default;
    CContext& operator=(const CContext&) = default;
    ~CContext() override;

    const char* GetClassName() const override { return "CContext"; }
    DbClass GetClass() const override { return DBC_CONTEXT; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    unsigned GetColor() const { return m_color; }
    const CLineContext* GetLineContext() const { return m_line; }
    const CFillContext* GetFillContext() const { return m_fill; }
    const CProfile* GetProfile() const { return m_profile; }
    // Without a line context the width is 0, the same as for a line context that was never given a
    // width.
    int GetLineWidth() const { return m_line ? m_line->GetWidth() : 0; }
    int GetLineHeight() const { return m_line ? m_line->GetHeight() : 0; }
    // Falls back to round, which matches the default of CLineContext, so a missing record and a
    // default record stroke alike.
    int GetEndCap() const { return m_line ? m_line->GetEndCap() : CLineContext::EC_ROUND; }
    // Needs a fill record whose style is not hollow. No record gives false, style 1 gives false,
    // and style 0 or an unnamed code such as 7 gives true.
    bool IsFilled() const { return m_fill && m_fill->GetStyle() != CFillContext::FS_HOLLOW; }

private:
    // These members have no initialisers of their own; the constructor above sets all four.
    std::uint32_t m_color;
    const CLineContext* m_line;
    const CFillContext* m_fill;
    const CProfile* m_profile;
};

// A font known by its name and a URL, which is kept as a STRID. The class stores the reference and
// does not load the font.
class PXDB_API CStdFont : public CNamedEntity {
public:
    explicit CStdFont(STRID name = 0) : CNamedEntity(name) {}
    CStdFont(const CStdFont&) = default;
    CStdFont& operator=(const CStdFont&) = default;
    ~CStdFont() override;

    const char* GetClassName() const override { return "CStdFont"; }
    DbClass GetClass() const override { return DBC_STDFONT; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    STRID GetURL() const { return m_url; }

private:
    STRID m_url = 0;
};

}  // namespace pxdb
