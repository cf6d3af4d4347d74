// Artwork, footprints, components, the board and the mechanical items.
#include <algorithm>
#include <memory>

#include "libs/gencad/GenCADImportSupport.h"
#include "libs/gencad/GenCADImporter.h"
#include "libs/gencad/GenCADReader.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Parts.h"
#include "pxdb/Props.h"

namespace ambery {

using namespace importdetail;

// Builds the physical parts in the database: artwork shapes, footprints with pins and padstacks,
// devices, components, the board and the mechanical items. PlaceArtwork and CreateFootprint are
// the shared workers, whose results the create methods attach as properties, children or
// instances. Names are looked up in indexes where a negative result means unknown, and database
// layers are index plus one. With m_share set, footprints and padstacks are kept per side and
// reused through links in the records; otherwise each use gets a new object with a numbered name.
// Pads are copied from apertures, so CreateApertures must have run.
void CGenCADImporter::PlaceArtwork(const CGenCADArtworkReference& ref, std::vector<pxdb::CShape*>& out)
{
    CGenCADModel& m = Model();
    const int ai = m_artworkIndex.Find(ref.m_name);
    if (ai < 0)
        throw CParserException(Format("Reference non-existent artwork '%s'", ref.m_name.c_str()));
    out.clear();
    const CGenCADArtwork& art = m.m_artworks[(std::size_t)ai];
    const std::vector<int> layers = GetLayerIndexes(art.m_layer);
    int layer;
    // An artwork on no known layer goes to the !CatchAll layer; the import ends if that is missing
    // as well.
    if (layers.empty()) {
        const int catchAll = m_layerIndex.Find("!CatchAll");
        if (catchAll < 0)
            throw CParserException(
                Format("Artwork Reference '%s': non-existent layer '%s'", ref.m_name.c_str(), art.m_layer.c_str()));
        layer = catchAll + 1;
    } else {
        layer = layers[0] + 1;
    }
    const int angle = Millidegrees(ref.m_rotation);
    std::vector<const CGenCADFeature*> run;
    // The first feature of a run settles fill and track for the whole run, and start then moves on
    // by the run's length. An empty run would leave start where it is, so it ends the loop.
    for (int start = 0; GetFeatureRun(art.m_features, start, run); start += (int)run.size()) {
        if (run.empty())
            break;
        const bool filled = run[0]->IsFilled();
        const std::string& trackName = run[0]->m_track;
        const int ti = m_trackIndex.Find(trackName);
        // Width used when the track is unknown; that case is logged, and the artwork is still
        // drawn.
        int width = 2540;
        if (ti >= 0) {
            width = m.m_tracks[(std::size_t)ti].m_width;
        } else {
            Log(Format("Artwork reference '%s' references non-existent track '%s'", ref.m_name.c_str(),
                       trackName.c_str()));
        }
        pxdb::CContext* ctx = GetContext(m_domain, 1, TPt<int>(width, width), filled ? 2 : 1, true);
        CVertexArrayArray chains;
        MakeVertexArrays(run, chains);
        for (const CVertexArray& chain : chains) {
            auto* shape = new pxdb::CShape(0);
            Give(shape);
            shape->SetName(m_domain->GenerateName(ref.m_name.c_str()));
            SetObj(shape, 213, ctx);
            shape->SetLayer(layer);
            Place(shape, TPt<int>(ref.m_x, ref.m_y), angle, ref.m_mirror);
            SetField(shape, pxdb::PropId::Usage, pxdb::VARIABLE::Int(5));
            auto* poly = new pxdb::CPolygon(0);
            Give(poly);
            for (const CVertex& c : chain.corners) {
                auto* corner = new pxdb::CPolyCrn(c.pt, c.arc, c.cw);
                Give(corner);
                poly->AddCorner(corner);
            }
            SetBool(poly, 84, filled);
            poly->SetLayer(layer);
            SetObj(poly, 213, ctx);
            shape->AddChild(poly);
            out.push_back(shape);
        }
    }
    // out holds the shapes for the first layer; for the others, copies are made here and not
    // returned, so callers attach the first layer's shapes. With layers {0, 3} the originals lie
    // on 1 and the copies on 4. The child polygons carry a layer of their own and have to be moved
    // too.
    for (std::size_t j = 1; j < layers.size(); ++j)
        for (pxdb::CShape* s : out) {
            auto* copy = static_cast<pxdb::CShape*>(Copy(s));
            copy->SetLayer(layers[j] + 1);
            for (auto c = copy->GetFirstChild(); c; ++c)
                if (*c)
                    (*c)->SetLayer(layers[j] + 1);
        }
}

// Applied when sharing is off, where one shape name can give several footprints: R0603_N1,
// R0603_N2.
void CGenCADImporter::MakeUniqueFootprintName(pxdb::CFootprint* footprint)
{
    ++m_footprintCounter;
    footprint->SetName(StringId(Format("%s_N%d", StringPtr(footprint->GetName()), m_footprintCounter)));
}

// Returns null, after logging, for an unknown shape name; callers then skip the part or leave it
// without a footprint. An unknown artwork, or an unknown pad in a padstack, throws instead. Top
// and bottom versions are kept apart, because the outline layer and the pins' padstacks differ.
pxdb::CFootprint* CGenCADImporter::CreateFootprint(const std::string& shapeName, bool bottom)
{
    CGenCADModel& m = Model();
    const int si = m_shapeIndex.Find(shapeName);
    if (si < 0) {
        Log(Format("Reference to non-existent shape '%s'", shapeName.c_str()));
        return nullptr;
    }
    {
        CGenCADShape& shape = m.m_shapes[(std::size_t)si];
        // The two links have different types: m_link holds the top footprint as an integer and
        // m_link2 the bottom one as a pointer. In padstack records it is the reverse, so the casts
        // cannot be carried over from one to the other.
        pxdb::CFootprint* kept =
            bottom ? static_cast<pxdb::CFootprint*>(shape.m_link2) : reinterpret_cast<pxdb::CFootprint*>(shape.m_link);
        if (m_share && kept)
            return kept;
    }
    auto* fp = new pxdb::CFootprint(StringId(shapeName));
    if (m_share) {
        CGenCADShape& shape = m.m_shapes[(std::size_t)si];
        if (bottom)
            shape.m_link2 = fp;
        else
            shape.m_link = reinterpret_cast<std::int64_t>(fp);
    } else {
        MakeUniqueFootprintName(fp);
    }
    // Held in the domain at once so that nothing leaks when a pin ends the import; the order of
    // the objects in the domain does not matter to its readers.
    Give(fp);
    SetObj(fp, 213, m_padContext);
    const int outlineLayer = m_layerIndex.Find(bottom ? "BottomPartOutline" : "TopPartOutline") + 1;
    // The shape record is looked up again after each call that may grow the record lists.
    const CGenCADShape* shape = &m.m_shapes[(std::size_t)si];
    std::vector<const CGenCADFeature*> run;
    for (int start = 0; GetFeatureRun(shape->m_features, start, run); start += (int)run.size()) {
        if (run.empty())
            break;
        CVertexArrayArray chains;
        MakeVertexArrays(run, chains);
        for (const CVertexArray& chain : chains)
            SetField(fp, pxdb::PropId::Shapes,
                     pxdb::VARIABLE::Object(MakePolygon(chain, "", outlineLayer, m_outlineContext, false)));
    }
    std::vector<pxdb::CShape*> shapes;
    for (std::size_t a = 0; a < shape->m_artworks.size(); ++a) {
        PlaceArtwork(shape->m_artworks[a], shapes);
        for (pxdb::CShape* s : shapes)
            SetField(fp, pxdb::PropId::Shapes, pxdb::VARIABLE::Object(s));
    }
    const std::size_t pins = shape->m_pins.size();
    for (std::size_t p = 0; p < pins; ++p) {
        // Taken by value, so the pin does not depend on the record lists while GetPinPadStack may
        // add a record.
        const CGenCADPin pin = m.m_shapes[(std::size_t)si].m_pins[p];
        auto* fpin = new pxdb::CFootprintPin(StringId(pin.m_name));
        Give(fpin);
        pxdb::CPadStack* ps = GetPinPadStack(pin.m_padstack, pin.m_layer, bottom);
        SetField(fpin, pxdb::PropId::PadStack, pxdb::VARIABLE::Object(ps));
        // The drill is kept with the pads (the holes go to the drill layers on their own): the pin
        // takes it, so that it is written as a through-hole pin.
        int drill = 0;
        // The largest drill among the pads decides: drills of 0, 0 and 35000 make a through-hole
        // pin of 35000, and all zeros make an SMT pin. A null padstack counts as no drill.
        if (ps)
            for (auto pad = const_cast<pxdb::CPadStack*>(ps)->GetFirstPad(); pad; ++pad)
                drill = std::max(drill, PadDrill(*pad));
        fpin->SetMountType(drill > 0 ? pxdb::CFootprintPin::PM_THROUGH_HOLE : pxdb::CFootprintPin::PM_SMT);
        fpin->SetDrillSize(drill);
        Place(fpin, TPt<int>(pin.m_x, pin.m_y), Millidegrees(pin.m_rotation), pin.m_mirror);
        SetField(fp, pxdb::PropId::FootprintPins, pxdb::VARIABLE::Object(fpin));
    }
    return fp;
}

// The name may be that of a padstack or of a single pad. For a pad, a padstack record is made up,
// named after layer and pad (TOP and RND60 give LTOP_Pad_RND60_Padstack), and the method calls
// itself with that name, which now exists. An unknown name goes the same way with the undefined
// pad.
pxdb::CPadStack* CGenCADImporter::GetPinPadStack(const std::string& name, const std::string& layer, bool bottom)
{
    CGenCADModel& m = Model();
    int psi = m_padstackIndex.Find(name);
    if (psi < 0) {
        std::string pad = name;
        if (m_padIndex.Find(pad) < 0) {
            Log(Format("Reference to non-existent pad/padstack '%s'", name.c_str()));
            pad = "UNDEF_PAD_APERTURE_NAME";
        }
        const std::string made = Format("L%s_Pad_%s_Padstack", layer.c_str(), pad.c_str());
        if (m_padstackIndex.Find(made) < 0) {
            CGenCADPadstack record;
            record.m_name = made;
            // -1 rather than -2: a pad used directly gets no hole, even if its own record has a
            // drill.
            record.m_drill = -1;
            CGenCADPadstackEntry entry;
            entry.m_pad = pad;
            entry.m_layer = layer;
            record.m_entries.push_back(entry);
            const int at = AddPadstack(record);
            // CreatePadstacks works to a count taken at its start, so a shared record added later
            // has to be built here.
            if (m_share)
                BuildPadStack(m.m_padstacks[(std::size_t)at], layer);
        }
        return GetPinPadStack(made, layer, bottom);
    }
    if (!bottom) {
        if (m_share && m.m_padstacks[(std::size_t)psi].m_link)
            return static_cast<pxdb::CPadStack*>(m.m_padstacks[(std::size_t)psi].m_link);
        return BuildPadStack(m.m_padstacks[(std::size_t)psi], layer);
    }
    // m_link2 is filled in shared mode only, so without sharing each flipped use builds a new
    // padstack.
    if (m.m_padstacks[(std::size_t)psi].m_link2)
        return reinterpret_cast<pxdb::CPadStack*>(m.m_padstacks[(std::size_t)psi].m_link2);
    // This is a copy of the record, so the new link has to be written to the list entry and not to
    // this.
    const CGenCADPadstack record = m.m_padstacks[(std::size_t)psi];
    auto* ps = new pxdb::CPadStack(StringId(record.m_name));
    Give(ps);
    if (m_share)
        m.m_padstacks[(std::size_t)psi].m_link2 = reinterpret_cast<std::int64_t>(ps);
    else
        MakeUniquePadStackName(ps);
    for (const CGenCADPadstackEntry& entry : record.m_entries) {
        const int pi = m_padIndex.Find(entry.m_pad);
        if (pi < 0)
            throw CParserException(Format("Flipped padstack '%s' refers to non-existent pad '%s'",
                                          record.m_name.c_str(), entry.m_pad.c_str()));
        const CGenCADPad& pad = m.m_pads[(std::size_t)pi];
        auto* ap = static_cast<pxdb::CAperture*>(pad.m_link);
        const int drill = record.m_drill == -2 ? pad.m_drill : record.m_drill;
        // The pads are the same as for the top; the flip lies in the layer name, passed through
        // GetComplementaryLayerName, with rotation and mirror unchanged.
        AddPadCopies(ps, ap ? ap->GetEntity() : nullptr, GetLayerIndexes(GetComplementaryLayerName(entry.m_layer)),
                     entry.m_rotation, entry.m_mirror, drill);
    }
    return ps;
}

// Devices are created on first reference and kept in m_link, so components with the same device
// share one object. An unknown name is logged and gives null.
pxdb::CDevice* CGenCADImporter::GetDevice(const std::string& name)
{
    CGenCADModel& m = Model();
    const int di = m_deviceIndex.Find(name);
    if (di < 0) {
        Log(Format("Reference to non-existent device '%s'", name.c_str()));
        return nullptr;
    }
    CGenCADDevice& dev = m.m_devices[(std::size_t)di];
    if (dev.m_link)
        return static_cast<pxdb::CDevice*>(dev.m_link);
    auto* d = new pxdb::CDevice(StringId(name));
    dev.m_link = d;
    Give(d);
    SetField(d, pxdb::PropId::DeviceType, pxdb::VARIABLE::Int(1));
    return d;
}

void CGenCADImporter::CreateComponents()
{
    CGenCADModel& m = Model();
    std::vector<pxdb::CShape*> shapes;
    for (const auto& item : m.m_components.Items()) {
        CGenCADComponent& c = *item.second;
        const int layer = LayerNumber(c.m_layer);
        pxdb::CFootprint* fp = CreateFootprint(c.m_shape.m_name, c.m_shape.m_flip);
        // An unknown shape drops the component along with its artworks; an unknown device does
        // not.
        if (!fp)
            continue;
        auto* comp = new pxdb::CComp(StringId(c.m_name));
        Give(comp);
        c.m_link = comp;
        comp->SetLayer(layer);
        Place(comp, TPt<int>(c.m_x, c.m_y), Millidegrees(c.m_rotation), c.m_shape.m_mirror);
        SetField(comp, pxdb::PropId::Device, pxdb::VARIABLE::Object(GetDevice(c.m_device)));
        SetField(comp, pxdb::PropId::Footprint, pxdb::VARIABLE::Object(fp));
        for (const CGenCADArtworkReference& ref : c.m_artworks) {
            PlaceArtwork(ref, shapes);
            // A flipped artwork goes to the layer opposite the component's, whatever layer the
            // artwork record names; for mechanical artworks the artwork's own layer is what gets
            // flipped.
            const int artLayer = ref.m_flip ? LayerNumber(GetComplementaryLayerName(c.m_layer)) : layer;
            for (pxdb::CShape* s : shapes) {
                auto* inst = new pxdb::CInstance(s->GetName(), s, const_cast<pxdb::CContext*>(s->GetContext()));
                Give(inst);
                inst->SetLayer(artLayer);
                Place(inst, TPt<int>(ref.m_x, ref.m_y), Millidegrees(ref.m_rotation), ref.m_mirror);
                comp->AddChild(inst);
            }
        }
    }
}

void CGenCADImporter::CreateBoard()
{
    CGenCADModel& m = Model();
    m_board = new pxdb::CBoard(StringId("PCB"));
    Give(m_board);
    if (m.m_boardGeometry.GetCount() > 0) {
        CVertexArrayArray chains;
        MakeVertexArrays(m.m_boardGeometry, chains);
        // The number counts all chains together, so an outline followed by another chain gives
        // Profile_0 and BoardSection_1_Orphans. A chain for which MakeOutlineShape returns null is
        // left out.
        for (std::size_t i = 0; i < chains.size(); ++i) {
            const char* base = chains[i].boardOutline ? "Profile" : "BoardSection";
            const int layer = m_layerIndex.Find(base) + 1;
            std::string name = Format("%s_%d", base, (int)i);
            if (!chains[i].boardOutline)
                name += "_Orphans";
            if (pxdb::CShape* s =
                    MakeOutlineShape(chains[i], name, layer, TPt<int>(0, 0), 0, false, false, m_outlineContext))
                Give(s);
        }
    }
    std::vector<pxdb::CShape*> shapes;
    for (const CGenCADArtworkReference& ref : m.m_boardArtworks) {
        PlaceArtwork(ref, shapes);
        for (pxdb::CShape* s : shapes) {
            auto* inst = new pxdb::CInstance(s->GetName(), s, const_cast<pxdb::CContext*>(s->GetContext()));
            Give(inst);
            inst->SetLayer(s->GetLayer());
            inst->GetLoc() = CTransform(TPt<int>(ref.m_x, ref.m_y), 0);
        }
    }
}

void CGenCADImporter::CreateMechanicalItems()
{
    CGenCADModel& m = Model();
    // Unplated holes.
    const int drillLayer = m_layerIndex.Find("NC_TH_DRILL") + 1;
    if (drillLayer == 0)
        TRELIS_LOG_ASSUME();
    // Held by the unique_ptr until it is known to have holes: release then hands it to the domain,
    // and an empty shape is deleted when the method ends.
    auto unplated = std::make_unique<pxdb::CShape>(StringId("TH_Unplated_Drill_Orphans"));
    unplated->SetLayer(drillLayer);
    AddHoles(m.m_holes, unplated.get(), drillLayer);
    AddHoles(m.m_fholes, unplated.get(), drillLayer);
    if (unplated->GetChildList().GetCount() > 0)
        Give(unplated.release());

    const STRID mechName = StringId("^MechElecDeviceName");
    for (const CGenCADMechanicalDevice& d : m.m_mechDevices) {
        // A device without a SHAPE line has an empty shape name and is left out. One that names an
        // unknown shape is kept, but without a footprint instance.
        if (d.m_shape.m_name.empty())
            continue;
        auto* mech = new pxdb::CMechanical(StringId(d.m_name));
        Give(mech);
        SetUserProp(mech, mechName, StringId(d.m_name2));
        mech->SetLayer(LayerNumber(d.m_layer));
        Place(mech, TPt<int>(d.m_x, d.m_y), Millidegrees(d.m_rotation), d.m_shape.m_mirror);
        if (pxdb::CFootprint* fp = CreateFootprint(d.m_shape.m_name, d.m_shape.m_flip)) {
            auto* inst = new pxdb::CInstance(fp->GetName(), fp);
            Give(inst);
            mech->AddChild(inst);
        }
    }
    std::vector<pxdb::CShape*> shapes;
    for (const CGenCADArtworkReference& ref : m.m_mechArtworks) {
        const int ai = m_artworkIndex.Find(ref.m_name);
        if (ai < 0)
            throw CParserException(Format("Reference non-existent artwork '%s'", ref.m_name.c_str()));
        const std::string& artLayer = m.m_artworks[(std::size_t)ai].m_layer;
        const int layer = LayerNumber(ref.m_flip ? GetComplementaryLayerName(artLayer) : artLayer);
        PlaceArtwork(ref, shapes);
        for (pxdb::CShape* s : shapes) {
            auto* inst = new pxdb::CInstance(s->GetName(), s, const_cast<pxdb::CContext*>(s->GetContext()));
            Give(inst);
            inst->SetLayer(layer);
            Place(inst, TPt<int>(ref.m_x, ref.m_y), Millidegrees(ref.m_rotation), ref.m_mirror);
        }
    }
    for (const CGenCADFiducial& f : m.m_mechFids) {
        // m_pad may name a padstack or a pad, as for pins; m_flag picks the flipped version.
        pxdb::CPadStack* ps = GetPinPadStack(f.m_pad, f.m_layer, f.m_flag);
        auto* inst = new pxdb::CInstance(StringId(f.m_name), ps);
        Give(inst);
        inst->SetLayer(LayerNumber(f.m_layer));
        Place(inst, TPt<int>(f.m_x, f.m_y), Millidegrees(f.m_rotation), f.m_mirror);
    }
    // No pad is looked up for these, so a round primitive of fixed size 63500 is made for each;
    // the primitive and its instance get the same layer.
    for (const CGenCADFiducialReference& f : m.m_mechFiducials) {
        const int n = LayerNumber(f.m_layer);
        auto* prim = new pxdb::CPrimitive(0);
        Give(prim);
        SetInt(prim, 173, DbShape(0));
        SetInt(prim, 202, 63500);
        SetInt(prim, 72, 63500);
        prim->SetLayer(n);
        auto* inst = new pxdb::CInstance(StringId(f.m_name), prim);
        Give(inst);
        inst->SetLayer(n);
        inst->GetLoc() = CTransform(TPt<int>(f.m_x, f.m_y), 0);
    }
}

}  // namespace ambery
