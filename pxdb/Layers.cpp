/*
 * Maps property ids onto the members of the layer and context classes. Each Do handles its own ids
 * and hands the others to its base, so a drill layer set is searched first, then CLayerSet, CLayer
 * and CNamedEntity. Plain members go directly to a DoField.h helper. Values packed into part of a
 * word are first unpacked into a local, run through the helper with the range of their bit field,
 * and packed again only if the helper succeeds.
 */
#include "pxdb/Layers.h"

#include "core/Log.h"
#include "pxdb/DoField.h"

namespace pxdb {

using namespace field;

CLayer::~CLayer() = default;
bool CLayer::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::LayerFlags: {
        // The helper works on a long long, so the byte goes through a local. The range 0 to 255
        // makes the cast back lossless, and a failure returns before the flags are touched.
        long long x = m_layerFlags;
        if (!Int(a, v, x, 0, 255))
            return false;
        m_layerFlags = (std::uint8_t)x;
        return true;
    }
    case PropId::Positive:
        // Works on bit 0 of the same byte as LayerFlags. With flags 3, clearing Positive leaves 2,
        // so the plane bit survives.
        return Bit8(a, v, m_layerFlags, 1);
    case PropId::Context:
        return Ptr(a, v, m_context);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

CSingleLayer::~CSingleLayer() = default;
bool CSingleLayer::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::CopperThickness:
        return Double(a, v, m_copperThickness);
    case PropId::DielectricConst:
        return Double(a, v, m_dielectricConst);
    case PropId::LayerUse:
        return Enum(a, v, m_layerUse, LU_UNKNOWN, LU_OTHER);
    case PropId::RouteDirection: {
        // Six bits hold -32 to 31, which is the range given to the helper. The getter
        // sign-extends, so storing an unchanged x puts back the same bits.
        long long x = GetRouteDirection();
        if (!Int(a, v, x, -32, 31))
            return false;
        // Replaces bits 0-5 and keeps the rest. With the word 0x100 and direction -1, the masked
        // value is 0x3f and the word becomes 0x13f, which the getter reads as -1 again.
        m_routeWord = (m_routeWord & ~0x3fu) | ((std::uint32_t)x & 0x3fu);
        return true;
    }
    case PropId::RouteWord:
        // Gives access to the whole word, the direction bits included, so setting it also changes
        // RouteDirection.
        return U32(a, v, m_routeWord);
    case PropId::Selectable:
        return Bit8(a, v, m_selectable, 1);
    case PropId::Surface: {
        long long x = GetSurface();
        if (!Int(a, v, x, INT8_MIN, INT8_MAX))
            return false;
        // The mask after the cast matters: -1 would otherwise set all 32 bits and overwrite the
        // GenCAM layer stored above the surface.
        m_surfaceWord = (m_surfaceWord & ~0xffu) | ((std::uint32_t)x & 0xffu);
        return true;
    }
    case PropId::GenCAMLayer: {
        long long x = GetGenCAMLayer();
        if (!Int(a, v, x, INT16_MIN, INT16_MAX))
            return false;
        // The value occupies bits 8-23. Surface 1 with GenCAM layer 5 gives 0x501, and bits 24-31
        // keep what they had.
        m_surfaceWord = (m_surfaceWord & ~0xffff00u) | (((std::uint32_t)x & 0xffffu) << 8);
        return true;
    }
    case PropId::SurfaceWord:
        return U32(a, v, m_surfaceWord);
    case PropId::Thickness:
        return I32(a, v, m_thickness);
    case PropId::Material:
        return Str(a, v, m_material);
    case PropId::MaterialCode:
        return Str(a, v, m_materialCode);
    case PropId::MirroredLayer:
        // The lower limit -1 is also the initial value, so a layer can be put back to having no
        // mirrored layer.
        return I32(a, v, m_mirroredLayer, -1, CDbObj::MAX_LAYER);
    case PropId::ReqSetRefs:
        return StrList(a, v, m_reqSetRefs);
    case PropId::LayerFunction:
        return I32(a, v, m_function);
    default:
        return CLayer::Do(a, id, v);
    }
}

CLayerSet::~CLayerSet() = default;
bool CLayerSet::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Thickness:
        // A set has its own thickness, unrelated to the Thickness of its single layers: nothing
        // here adds those up.
        return I32(a, v, m_thickness);
    case PropId::Profile:
        return Ptr(a, v, m_profile);
    case PropId::Layers:
        return List(a, v, m_layers);
    default:
        return CLayer::Do(a, id, v);
    }
}

// Rejects null, so users of the list get no null entry from here. Layers are kept in call order,
// and duplicates are not filtered.
void CLayerSet::AddChild(CSingleLayer* layer)
{
    if (!layer) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_layers.AddTail(layer);
}

CDrillLayerSet::~CDrillLayerSet() = default;
bool CDrillLayerSet::Do(DoAction a, PropId id, VARIABLE& v)
{
    if (id == PropId::DrillLayer)
        return I32(a, v, m_drillLayer, -1, CDbObj::MAX_LAYER);
    return CLayerSet::Do(a, id, v);
}

CLayerSwap::~CLayerSwap() = default;
// Both ends of the swap are handled separately, so one can be set while the other is still null.
bool CLayerSwap::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::OriginalLayer:
        return Ptr(a, v, m_original);
    case PropId::SwapWithLayer:
        return Ptr(a, v, m_swapWith);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

CLineContext::~CLineContext() = default;
bool CLineContext::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Width:
        // Sizes have a lower limit of 0, while the style, end cap and parameter codes get no
        // limits and may lie outside the enumerations in Layers.h.
        return I32(a, v, m_width, 0);
    case PropId::Height:
        return I32(a, v, m_height, 0);
    case PropId::Style:
        return I32(a, v, m_style);
    case PropId::Length:
        return I32(a, v, m_length, 0);
    case PropId::Space:
        return I32(a, v, m_space, 0);
    case PropId::EndCap:
        return I32(a, v, m_endCap);
    case PropId::Teardrop:
        return I32(a, v, m_teardrop);
    case PropId::WhichEnd:
        return I32(a, v, m_whichEnd);
    case PropId::ParamA:
        return I32(a, v, m_paramA);
    case PropId::ParamB:
        return I32(a, v, m_paramB);
    case PropId::ParamC:
        return I32(a, v, m_paramC);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

CFillContext::~CFillContext() = default;
bool CFillContext::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Style:
        return I32(a, v, m_style);
    case PropId::Width:
        return I32(a, v, m_width, 0);
    case PropId::Pitch1:
        return I32(a, v, m_pitch1, 0);
    case PropId::Angle1:
        // Angles take negative values; the width and the pitches do not.
        return I32(a, v, m_angle1);
    case PropId::Pitch2:
        return I32(a, v, m_pitch2, 0);
    case PropId::Angle2:
        return I32(a, v, m_angle2);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

CProfile::~CProfile() = default;
bool CProfile::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::FinishedLMC:
        // The four values are stored as given, without a check of their order.
        return I32(a, v, m_finishedLMC);
    case PropId::FinishedMMC:
        return I32(a, v, m_finishedMMC);
    case PropId::StartLMC:
        return I32(a, v, m_startLMC);
    case PropId::StartMMC:
        return I32(a, v, m_startMMC);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

CContext::~CContext() = default;
bool CContext::Do(DoAction a, PropId id, VARIABLE& v)
{
    switch (id) {
    case PropId::Color:
        return U32(a, v, m_color);
    case PropId::LineContext:
        // The three pointers are set independently, and the getters in Layers.h allow for a null
        // line or fill context.
        return Ptr(a, v, m_line);
    case PropId::FillContext:
        return Ptr(a, v, m_fill);
    case PropId::Profile:
        return Ptr(a, v, m_profile);
    default:
        return CNamedEntity::Do(a, id, v);
    }
}

CStdFont::~CStdFont() = default;
bool CStdFont::Do(DoAction a, PropId id, VARIABLE& v)
{
    if (id == PropId::URL)
        return Str(a, v, m_url);
    return CNamedEntity::Do(a, id, v);
}

}  // namespace pxdb
