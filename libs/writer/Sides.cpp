// Side, layer and file-name rules, and the callbacks the program gives the writer.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/Log.h"
#include "core/SideWords.h"
#include "libs/writer/EmitState.h"
#include "libs/writer/Kelvane.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Props.h"

namespace kelvane {
namespace {
// One set of callbacks for the whole library, null until a setter is called and then kept until
// the next call.
GetApShapeNameCallback g_shapeName = nullptr;
GetApPropertiesCallback g_properties = nullptr;
WriteBomDataCallback g_bom = nullptr;
}  // namespace

GetApShapeNameCallback ShapeNameCallback() { return g_shapeName; }
GetApPropertiesCallback PropertiesCallback() { return g_properties; }
WriteBomDataCallback BomCallback() { return g_bom; }

// A callback, once set, decides alone: null from it becomes an empty text, without a fall back to
// the table. In the table the position is the shape number, 0 for Round up to 14 for Custom.
const char* ShapeName(int shape)
{
    if (g_shapeName) {
        const char* name = g_shapeName(shape);
        return name ? name : "";
    }
    static const char* const names[] = {"Round",    "Square", "Rectangle", "Oblong",  "Octagon",
                                        "Thermal",  "Donut",  "Diamond",   "Hexagon", "Butterfly",
                                        "Triangle", "Bullet", "Moire",     "Ellipse", "Custom"};
    return shape >= 0 && shape < 15 ? names[shape] : "";
}

// A surface of none and an unknown value part ways here: the first becomes SIDE_UNSTATED, which
// lets FindThroughDrillLayer judge by the layer name, the second SIDE_NONE, which does not.
int FileSurface(const pxdb::CSingleLayer& layer)
{
    switch (layer.GetSurface()) {
    case pxdb::SURF_TOP:
        return SIDE_TOP;
    case pxdb::SURF_BOTTOM:
        return SIDE_BOTTOM;
    case pxdb::SURF_INTERNAL:
        return SIDE_INNER;
    case pxdb::SURF_BOTH:
        return SIDE_BOTH;
    case pxdb::SURF_ALL:
        return SIDE_ALL;
    case pxdb::SURF_NONE:
        return SIDE_UNSTATED;
    default:
        return SIDE_NONE;
    }
}

// Mixed layers count as signal and rout layers as drill, so a rout layer can also be picked by
// FindThroughDrillLayer.
int FileLayerUseOf(const pxdb::CSingleLayer& layer)
{
    switch (layer.GetLayerUse()) {
    case pxdb::LU_SIGNAL:
    case pxdb::LU_MIXED:
        return USE_SIGNAL;
    case pxdb::LU_POWER:
        return USE_PLANE;
    case pxdb::LU_SOLDERMASK:
        return USE_MASK;
    case pxdb::LU_SOLDERPASTE:
        return USE_PASTE;
    case pxdb::LU_SILKSCREEN:
        return USE_SILK;
    case pxdb::LU_DOCUMENT:
        return USE_DRAWING;
    case pxdb::LU_COMPONENT:
        return USE_ASSEMBLY;
    case pxdb::LU_DRILL:
    case pxdb::LU_ROUT:
        return USE_DRILL;
    default:
        return USE_OTHER;
    }
}

// A null object fails the cast and gives null, as does one without a property list.
const pxdb::CUserProp* FindUserProp(const pxdb::CDbObj* obj, std::string_view name)
{
    const auto* entity = dynamic_cast<const pxdb::CNamedEntity*>(obj);
    const pxdb::CPropertyList* list = entity ? entity->GetUserPropList() : nullptr;
    if (!list)
        return nullptr;
    // Looks the name up without storing it: a name that is not among the strings cannot be the
    // name of a property either.
    const STRID id = StringPresent(name);
    return id ? list->FindProp(id) : nullptr;
}

// Replaces the value of a property that is there and adds one that is not, so a name does not
// appear twice. If the domain refuses a new list, the layer stays unchanged.
void SetUserProp(pxdb::CPcbDomain& domain, pxdb::CLayer& layer, std::string_view name, std::string_view value)
{
    pxdb::CPropertyList* list = layer.GetUserPropList();
    if (!list) {
        list = new pxdb::CPropertyList;
        if (!domain.AddObject(list)) {
            delete list;
            EMIT_ASSUME();
            return;
        }
        // Attached only after the domain has accepted the list, so the layer never points to the
        // one deleted above.
        layer.SetUserPropList(list);
    }
    const STRID key = StringId(name);
    pxdb::CUserProp* prop = list->FindProp(key);
    if (!prop) {
        prop = new pxdb::CUserProp(key);
        list->AddProp(prop);
    }
    prop->SetValue(StringId(value));
}

// Looks through the drill layer sets first and then through the plain layers. -1 means that
// neither gave a layer, on which PreparePadsHoles makes one.
int FindThroughDrillLayer(pxdb::CPcbDomain& domain)
{
    bool top = false, bottom = false;
    const int count = domain.GetLayerCount();
    std::vector<int> setDrillLayers;
    for (int n = 1; n <= count; ++n) {
        pxdb::CLayer* l = domain.GetLayer(n);
        if (!l || l->GetClass() != pxdb::DBC_DRILLLAYERSET)
            continue;
        auto* set = static_cast<pxdb::CDrillLayerSet*>(l);
        // Noted before the members are looked at, so the second pass also knows the drill layers
        // of sets that did not qualify.
        setDrillLayers.push_back(set->GetDrillLayer());
        for (auto it = set->GetFirstLayer(); it; ++it) {
            pxdb::CSingleLayer* member = *it;
            if (!member)
                continue;
            int side = FileSurface(*member);
            // The name is consulted only when the layer states no surface; a stated one stands.
            if (side == SIDE_UNSTATED)
                side = GetImpliedSide(std::string(Str(member->GetName())).c_str());
            if (side == SIDE_TOP)
                top = true;
            else if (side == SIDE_BOTTOM)
                bottom = true;
            if (top && bottom)
                return set->GetDrillLayer();
        }
    }
    // Takes the first single layer with drill use that no set claims. A claimed layer belongs to
    // the span of its set and cannot be assumed to go through the board.
    for (int n = 1; n <= count; ++n) {
        pxdb::CLayer* l = domain.GetLayer(n);
        if (!l || l->GetClass() != pxdb::DBC_SINGLELAYER)
            continue;
        if (FileLayerUseOf(*static_cast<pxdb::CSingleLayer*>(l)) != USE_DRILL)
            continue;
        if (std::find(setDrillLayers.begin(), setDrillLayers.end(), n) == setDrillLayers.end())
            return n;
    }
    return -1;
}

// Judges by length and single letters of the upper-cased name. Bottom passes by its third letter
// T, Plane Neg by its L; Drill passes but Drawing fails by its third letter A, Paste Top by its
// second. A name with M passes only up to four letters, so Mask Top fails.
bool IsElectricalTypeName(std::string_view type)
{
    std::string t(type.substr(0, 19));
    for (char& c : t)
        c = (char)std::toupper((unsigned char)c);
    if (t.empty())
        return false;
    switch (t[0]) {
    case 'B':
        return t.size() > 2 && t[2] == 'T';
    case 'D':
        return !(t.size() > 2 && t[2] == 'A');
    case 'I':
    case 'N':
    case 'T':
        return true;
    case 'M':
        return t.size() <= 4;
    case 'P':
        return t.size() > 1 && t[1] == 'L';
    default:
        return false;
    }
}

int CountDrillTools(pxdb::CPcbDomain& domain)
{
    int n = 0;
    pxdb::CLinearFilter f(&domain, pxdb::DBC_DRILLTOOL);
    for (f.Rewind(); ++f;)
        ++n;
    return n;
}

}  // namespace kelvane

int GetImpliedSide(const char* name)
{
    return name ? ImpliedSideOfName(name) : 0;
}

// The stated surface goes before the side implied by the name, with 1 for top and 2 for bottom in
// both. When neither tells, the first free side is taken, top before bottom, and top again when
// both are used. The caller keeps the two flags over a run of layers: three unknown ones in a row
// give true, false, true.
bool TreatAsTop(int surface, int impliedSide, bool& topSeen, bool& bottomSeen)
{
    if (surface == 1 || (surface != 2 && impliedSide == 1)) {
        topSeen = true;
        return true;
    }
    if (surface == 2 || impliedSide == 2) {
        bottomSeen = true;
        return false;
    }
    if (!topSeen) {
        topSeen = true;
        return true;
    }
    if (!bottomSeen) {
        bottomSeen = true;
        return false;
    }
    return true;
}

void FixIllegalFileNameChars(std::string& name)
{
    // strchr also finds the terminator of its list, so a null character in the name would match;
    // the second test leaves it alone. a/b:c becomes a_b_c.
    for (char& c : name)
        if (std::strchr("/\\*?<>|:\"", c) && c != '\0')
            c = '_';
}

// Passing null brings the built-in shape names back.
void SetGetApShapeNameCallback(GetApShapeNameCallback callback) { kelvane::g_shapeName = callback; }
void SetGetApPropertiesCallback(GetApPropertiesCallback callback) { kelvane::g_properties = callback; }
void SetWriteBomDataCallback(WriteBomDataCallback callback) { kelvane::g_bom = callback; }
