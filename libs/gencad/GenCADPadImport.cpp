// Pads and tracks to apertures, pad placement and padstacks.
#include <algorithm>
#include <cstdlib>

#include "libs/gencad/GenCADImportSupport.h"
#include "libs/gencad/GenCADImporter.h"
#include "libs/gencad/GenCADReader.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"

namespace ambery {

using namespace importdetail;

namespace {

// Turns the model's tracks and pads into database apertures, then copies what those apertures draw
// to make placed pads and padstacks. CreateApertures stores an aperture in the m_link of a track
// or pad, and PlacePad and BuildPadStack read a pad's link back, so it has to run first. Drill
// sizes travel two ways: a primitive carries its own, while a shape's is kept in m_shapeDrill, and
// PadDrill reads both. D-codes, placement numbers and padstack numbers come from member counters
// that run on across calls.
const char* const kUndefinedPad = "UNDEF_PAD_APERTURE_NAME";
const char* const kDefaultPad = "EmptyPadstackDefault20MilPad";

std::string BlanksToUnderscores(std::string s)
{
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

// The difference is taken in 64 bits and then clamped, so that a very wide outline saturates
// instead of wrapping: -2000000000 to 2000000000 gives 2147483647, not a negative size.
int Extent(long long a, long long b)
{
    const long long d = b - a;
    return (int)std::clamp(d, (long long)INT32_MIN, (long long)INT32_MAX);
}

int Middle(long long a, long long b)
{
    const long long m = (a + b) / 2;
    return (int)std::clamp(m, (long long)INT32_MIN, (long long)INT32_MAX);
}

}  // namespace

// A null object, one that is not a CDbObj and a failed copy all end in the same exception, so
// callers use the result without a null test.
pxdb::CDbObj* CGenCADImporter::Copy(const pxdb::CDbBase* obj)
{
    const auto* o = dynamic_cast<const pxdb::CDbObj*>(obj);
    pxdb::CDbObj* copy = o ? pxdb::DbCopyObj(*m_domain, *o) : nullptr;
    if (!copy)
        throw CParserException("Memory allocation failure");
    return copy;
}

// Returns 0 for no drill, whatever the reason: a null pad, another class, a shape with no entry in
// m_shapeDrill, or a stored size of zero or less. CreateFootprint relies on this when it takes the
// maximum over a pin's pads.
int CGenCADImporter::PadDrill(pxdb::CDbBase* pad) const
{
    if (!pad)
        return 0;
    if (pad->GetClass() == pxdb::DBC_SHAPE) {
        auto it = m_shapeDrill.find(pad);
        return it == m_shapeDrill.end() || it->second <= 0 ? 0 : it->second;
    }
    if (pad->GetClass() == pxdb::DBC_PRIMITIVE) {
        const int d = static_cast<pxdb::CPrimitive*>(pad)->GetInsideDiameter();
        return d > 0 ? d : 0;
    }
    return 0;
}

// The aperture is returned without being handed to the domain; callers do that with Give. The
// entity has already been given by the caller.
pxdb::CAperture* CGenCADImporter::MakeAperture(const std::string& name, int dcode, int type, pxdb::CNamedEntity* entity)
{
    auto* ap = new pxdb::CAperture(StringId(name));
    // D-codes past the database's range stay unset (the aperture keeps its name).
    if (dcode <= 29999)
        SetInt(ap, 36, dcode);
    // The database knows no kind 3: an aperture drawn by a shape is its block kind.
    SetInt(ap, 10, type == 3 ? pxdb::CAperture::AT_BLOCK : type);
    SetProp(ap, 242, pxdb::VARIABLE::Object(entity));
    return ap;
}

pxdb::CAperture* CGenCADImporter::MakeRoundAperture(const std::string& name, int dcode, int diameter)
{
    auto* prim = new pxdb::CPrimitive(0);
    Give(prim);
    SetInt(prim, 173, DbShape(0));
    SetInt(prim, 202, diameter);
    SetInt(prim, 72, diameter);
    return MakeAperture(name, dcode, 1, prim);
}

pxdb::CAperture* CGenCADImporter::MakeRectAperture(const std::string& name, int dcode, int width, int height)
{
    auto* prim = new pxdb::CPrimitive(0);
    Give(prim);
    SetInt(prim, 173, DbShape(2));
    SetInt(prim, 202, width);
    SetInt(prim, 72, height);
    return MakeAperture(name, dcode, 1, prim);
}

pxdb::CAperture* CGenCADImporter::MakeCustomAperture(const std::string& name, int dcode,
                                                     const CGenCADFeaturePointerArray& features,
                                                     pxdb::CContext* context)
{
    auto* shape = new pxdb::CShape(StringId(name));
    Give(shape);
    CVertexArrayArray chains;
    MakeVertexArrays(features, chains);
    for (const CVertexArray& chain : chains)
        shape->AddChild(MakePolygon(chain, "", -1, context, true));
    return MakeAperture(name, dcode, 3, shape);
}

// Numbers run on from 10 in one sequence. With three tracks and two pads the fallback track gets
// D10, the tracks D11 to D13, the pads codes 14 and 15, and the undefined pad, if it has to be
// added, 16. Tracks are named after their code, pads keep their own name.
void CGenCADImporter::CreateApertures()
{
    CGenCADModel& m = Model();
    m_dcode = 10;
    m_fallbackTrack = MakeRoundAperture(Format("D%d", m_dcode), m_dcode, 0);
    ++m_dcode;
    Give(m_fallbackTrack);
    for (CGenCADTrack& t : m.m_tracks) {
        pxdb::CAperture* ap = MakeRoundAperture(Format("D%d", m_dcode), m_dcode, t.m_width);
        ++m_dcode;
        t.m_link = ap;
        Give(ap);
    }
    for (CGenCADPad& pad : m.m_pads) {
        const Rect64 e = PadExtents(pad.m_features);
        const int w = Extent(e.x1, e.x2), h = Extent(e.y1, e.y2);
        const int d = m_dcode++;
        pxdb::CAperture* ap;
        if (pad.m_shape == "ROUND" || pad.m_shape == "RECTANGULAR") {
            ap = pad.m_shape == "ROUND" ? MakeRoundAperture(pad.m_name, d, w) : MakeRectAperture(pad.m_name, d, w, h);
            // A pad's outline may lie off its origin, where its pin and drill are (a hand-solder
            // pad grown to one side): the primitive sits at the outline's centre.
            static_cast<pxdb::CPrimitive*>(ap->GetEntity())->GetLoc().SetOrigin(Middle(e.x1, e.x2), Middle(e.y1, e.y2));
        } else {
            ap = MakeCustomAperture(pad.m_name, d, pad.m_features, m_padContext);
        }
        pad.m_link = ap;
        Give(ap);
    }
    // PlacePad and GetPinPadStack fall back on this pad for unknown names, so it must exist before
    // either runs. A pad of that name in the model is kept as it is.
    if (m_padIndex.Find(kUndefinedPad) < 0) {
        CGenCADPad undef;
        undef.m_name = kUndefinedPad;
        undef.m_shape = "BUTTERFLY";
        auto* prim = new pxdb::CPrimitive(0);
        Give(prim);
        SetInt(prim, 173, DbShape(9));
        SetInt(prim, 79, 0);
        SetInt(prim, 202, 50800);
        SetInt(prim, 72, 50800);
        pxdb::CAperture* ap = MakeAperture(kUndefinedPad, m_dcode++, 1, prim);
        undef.m_link = ap;
        AddPad(undef);
        Give(ap);
    }
}

// Places one pad under parent, which must not be null. A drill of -2 means the pad's own drill;
// other values are used as given, and negative ones end up as no hole. If the pad has no aperture,
// or its entity is neither a primitive nor a shape, nothing is placed.
void CGenCADImporter::PlacePad(const std::string& padName, TPt<int> loc, int rotation, int mirror, int layer, int drill,
                               pxdb::CNamedEntity* net, pxdb::CDbBase* parent)
{
    CGenCADModel& m = Model();
    int pi = m_padIndex.Find(padName);
    if (pi < 0) {
        const std::string text = Format("Reference to non-existent pad '%s'", padName.c_str());
        Log(text);
        pi = m_padIndex.Find(kUndefinedPad);
        if (pi < 0)
            throw CParserException(text);
    }
    const CGenCADPad& pad = m.m_pads[(std::size_t)pi];
    auto* ap = static_cast<pxdb::CAperture*>(pad.m_link);
    pxdb::CNamedEntity* entity = ap ? ap->GetEntity() : nullptr;
    // Counted up even when nothing is placed afterwards, so that the _O suffix differs between
    // placements of the same pad.
    const int k = ++m_placement;
    const int hole = drill == -2 ? pad.m_drill : drill;
    pxdb::CNamedEntity* placed = nullptr;
    if (entity && entity->GetClass() == pxdb::DBC_PRIMITIVE) {
        auto* copy = static_cast<pxdb::CPrimitive*>(Copy(entity));
        copy->SetName(StringId(Format("%s_O%d", StringPtr(entity->GetName()), k)));
        copy->SetLayer(layer);
        PlaceOffset(copy, loc, rotation, mirror);
        SetInt(copy, 80, std::max(hole, 0));
        if (auto* s = dynamic_cast<pxdb::CShape*>(parent))
            s->AddChild(copy);
        else
            parent->AddChild(copy);
        placed = copy;
    } else if (entity && entity->GetClass() == pxdb::DBC_SHAPE) {
        const char* s = StringPtr(entity->GetName());
        std::string name;
        // Rotation is in thousandths of a degree, so 360000 is a full turn and counts as unturned.
        // For shape PADA and placement 7, a rotation of 90000 with mirror 2 gives PADA_R90MX_O7,
        // and no turn or mirror gives PADA_O7; fractions of a degree are dropped from the name.
        if ((rotation == 0 || rotation == 360000) && mirror == 0)
            name = Format("%s_O%d", s, k);
        else
            name = Format("%s_R%dM%c_O%d", s, rotation / 1000, mirror == 2 ? 'X' : mirror == 1 ? 'Y' : '0', k);
        auto* shape = new pxdb::CShape(StringId(name));
        Give(shape);
        Place(shape, loc, rotation, mirror);
        SetField(shape, pxdb::PropId::Usage, pxdb::VARIABLE::Int(5));
        // The size is remembered by object pointer for PadDrill. It may be negative here; PadDrill
        // turns that into 0.
        m_shapeDrill[shape] = hole;
        for (auto c = static_cast<pxdb::CShape*>(entity)->GetFirstChild(); c; ++c) {
            if (!*c)
                continue;
            pxdb::CDbObj* child = Copy(*c);
            child->SetLayer(layer);
            shape->AddChild(child);
        }
        if (auto* s = dynamic_cast<pxdb::CShape*>(parent))
            s->AddChild(shape);
        else
            parent->AddChild(shape);
        placed = shape;
    }
    if (placed && net && net->GetName() != m_noName)
        SetUserProp(placed, m_netKey, net->GetName());
}

void CGenCADImporter::MakeUniquePadStackName(pxdb::CPadStack* padstack)
{
    ++m_padstackCounter;
    padstack->SetName(StringId(Format("%s_N%d", StringPtr(padstack->GetName()), m_padstackCounter)));
}

// Adds one copy of the entity per layer. The layers are zero-based indexes and database layers
// start at 1, so index 3 becomes layer 4. An empty list, a null entity or another class adds
// nothing.
void CGenCADImporter::AddPadCopies(pxdb::CPadStack* padstack, pxdb::CNamedEntity* entity,
                                   const std::vector<int>& layers, double rotation, int mirror, int drill)
{
    if (!entity)
        return;
    const bool prim = entity->GetClass() == pxdb::DBC_PRIMITIVE;
    if (!prim && entity->GetClass() != pxdb::DBC_SHAPE)
        return;
    const std::vector<int> indexes = layers;  // the caller's list may be rebuilt meanwhile
    for (int i : indexes) {
        auto* copy = static_cast<pxdb::CPlaceable*>(Copy(entity));
        const std::string name = StringPtr(copy->GetName());
        if (!name.empty())
            copy->SetName(StringId(BlanksToUnderscores(name)));
        copy->SetLayer(i + 1);
        Turn(copy, Millidegrees(rotation), mirror);
        if (prim) {
            SetObj(copy, 213, m_padContext);
            SetInt(copy, 80, std::max(drill, 0));
            padstack->AddChild(static_cast<pxdb::CNamedEntity*>(copy));
        } else {
            m_shapeDrill[copy] = drill;
            padstack->AddChild(static_cast<pxdb::CNamedEntity*>(copy));
        }
    }
}

pxdb::CPadStack* CGenCADImporter::BuildPadStack(CGenCADPadstack& record, const std::string& layer)
{
    CGenCADModel& m = Model();
    // A record with no entries gets the default pad on the requested layer, and the entry is
    // written into the record, so later builds reuse it. CreatePadstacks passes an empty layer,
    // which leaves such a record without pads.
    if (record.m_entries.empty() && !layer.empty()) {
        if (m_padIndex.Find(kDefaultPad) < 0) {
            CGenCADPad pad;
            pad.m_name = kDefaultPad;
            pad.m_shape = "ROUND";
            pad.m_drill = -1;
            auto circle = std::make_unique<CGenCADCircle>();
            circle->r_ = 50800;
            pad.m_features.Add(std::move(circle));
            const Rect64 e = PadExtents(pad.m_features);
            pxdb::CAperture* ap = MakeRoundAperture(kDefaultPad, m_dcode++, Extent(e.x1, e.x2));
            pad.m_link = ap;
            Give(ap);
            AddPad(pad);
        }
        CGenCADPadstackEntry entry;
        entry.m_pad = kDefaultPad;
        entry.m_layer = layer;
        record.m_entries.push_back(entry);
    }
    auto* ps = new pxdb::CPadStack(StringId(record.m_name));
    Give(ps);
    // A shared padstack is found again through the record's link. Without sharing the link is not
    // set, and each build makes a new padstack with a numbered name.
    if (m_share)
        record.m_link = ps;
    else
        MakeUniquePadStackName(ps);
    for (const CGenCADPadstackEntry& entry : record.m_entries) {
        const int pi = m_padIndex.Find(entry.m_pad);
        if (pi < 0)
            throw CParserException(
                Format("Padstack '%s' refers to non-existent pad '%s'", record.m_name.c_str(), entry.m_pad.c_str()));
        const CGenCADPad& pad = m.m_pads[(std::size_t)pi];
        auto* ap = static_cast<pxdb::CAperture*>(pad.m_link);
        // -2 defers to the pad's drill; a record at -1 stays at -1 and so has no hole.
        const int drill = record.m_drill == -2 ? pad.m_drill : record.m_drill;
        AddPadCopies(ps, ap ? ap->GetEntity() : nullptr, GetLayerIndexes(entry.m_layer), entry.m_rotation,
                     entry.m_mirror, drill);
    }
    return ps;
}

// Without sharing, GetPinPadStack builds a padstack whenever a pin asks for it, so nothing is made
// ahead.
void CGenCADImporter::CreatePadstacks()
{
    if (!m_share)
        return;
    CGenCADModel& m = Model();
    // Records appended on the way (made-up padstacks) are built where they are made.
    const int count = m.m_padstacks.GetCount();
    for (int i = 0; i < count; ++i)
        BuildPadStack(m.m_padstacks[(std::size_t)i], "");
}

}  // namespace ambery
