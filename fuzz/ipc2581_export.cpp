// The IPC-2581 export: a small design made from the input bytes (flashes, draws, filled polygons
// on three copper layers, nets, a part whose pins are pads) is exported in the revision and unit
// the first byte picks and read back by the program's reader; the run aborts when the layers,
// the number of features on a layer or the physical nets' points differ.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "geom/Polygon.h"
#include "io/ipc2581/write/OffspringExporter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "libs/ipc2581/Mivvet.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "pxdb/Domain.h"
#include "pxdb/Layers.h"
#include "pxdb/PhyNets.h"

namespace {

// Both tables and the layers array below share one index: 0 top, 1 inner, 2 bottom. The names also
// serve as the keys by which the read-back is compared, so they must stay distinct.
const char* const kLayerNames[] = {"Top", "Inner", "Bottom"};
constexpr int kLayerTypes[] = {LT_TOP, LT_INNER, LT_BOTTOM};

// Zero gives the empty name, which stands for no net; the caller passes 0 to 3, so the nets are N1
// to N3.
std::string NetName(unsigned k) { return k == 0 ? std::string() : "N" + std::to_string(k); }

// Features per layer name and physical-net points per "net layer" of what the reader made.
struct ReadBack {
    bool read = false;
    std::vector<std::string> layers;
    std::map<std::string, int> features;
    std::map<std::string, int> points;
};

// Holds only copied strings and counts, so the result outlives the domains, which are deleted here
// one by one. Counts from several domains add up under the same layer name.
ReadBack Read(const std::string& path, const char* step)
{
    ReadBack r;
    TList<pxdb::CPcbDomain*> domains;
    r.read = ParseOffspringFile(domains, path.c_str(), step, false, false, nullptr);
    for (pxdb::CPcbDomain* d : domains) {
        // Layer numbers in a domain start at 1. An item whose layer number has no entry here is
        // left out of the count.
        std::map<int, std::string> names;
        for (int n = 1; n <= d->GetLayerCount(); ++n) {
            r.layers.push_back(StringPtr(d->GetLayer(n)->GetName()));
            names[n] = r.layers.back();
        }
        pxdb::CFilteredIter it(d);
        for (it(); it.Get(); ++it) {
            const std::string cls = it.Get()->GetClassName();
            auto name = names.find(it.Get()->GetLayer());
            if ((cls == "CPrimitive" || cls == "CPolygon") && name != names.end())
                ++r.features[name->second];
        }
        // The key must have the same form as in expectedPoints, net, space, layer, such as "N2
        // Top", since the two maps are compared whole.
        if (d->GetHostInfo())
            for (const pxdb::CPhyNetGroup& g : d->GetHostInfo()->GetPhyNetGroups())
                for (const pxdb::CPhyNet& n : g.nets)
                    for (const pxdb::CPhyNetPoint& p : n.points)
                        ++r.points[std::string(StringPtr(n.name)) + " " + StringPtr(p.layerRef)];
        delete d;
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    // The clock and the tool library are static because their addresses stay installed after this
    // call returns.
    static CFixedClock clock(CFixedClock::MakeTime(2026, 1, 1, 12, 0, 0));
    static CNcToolLibrary tools;
    SetClock(&clock);
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetNcTools(&tools);
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    // Declared before the design that points to it, so it is destroyed after it.
    CApertureList apertures(false);
    apertures.SetAperture(10, new CApRound(10000));
    apertures.SetAperture(11, new CApRound(60000));
    apertures.SetAperture(12, new CApRectangle(80000, 40000));
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    CLayer* layers[3];
    for (int n = 0; n < 3; ++n) {
        layers[n] = design.GetLayer(n);
        layers[n]->Type = kLayerTypes[n];
        layers[n]->SetLyrName(kLayerNames[n]);
    }
    // Pads per net on the outer layers: the physical nets the file must carry.
    std::map<std::string, int> expectedPoints;
    std::vector<CDbFlash*> pinPads;
    // Six bytes make one item, up to 300 items; a shorter tail is ignored.
    for (size_t i = 0; i + 6 <= size && i < 6 * 300; i += 6) {
        // The low two bits give the kind and the next two the net: byte 11 is kind 3, a clear
        // flash, on net N2.
        const unsigned kind = data[i] % 4;
        const int n = data[i + 1] % 3;
        CLayer* layer = layers[n];
        const std::string net = NetName(data[i] / 4 % 4);
        // Two bytes, low one first, form a signed 16-bit number: FF FF is -1 and gives -1000. The
        // largest values leave room in an int for the sizes added below.
        const int x = static_cast<int16_t>(data[i + 2] | (data[i + 3] << 8)) * 1000;
        const int y = static_cast<int16_t>(data[i + 4] | (data[i + 5] << 8)) * 1000;
        const uint64_t netId = net.empty() ? 0 : StringId(net);
        if (kind == 0 || kind == 3) {
            // Flashes use D-codes 11 and 12, while 10 is kept for draws. Byte 4 picks the inner
            // layer (4 % 3 = 1) and D-code 12 (4 / 3 = 1).
            const int dcode = 11 + (data[i + 1] / 3) % 2;
            // A refused flash must skip the counting below, or a point would be expected that was
            // never placed.
            if (!layer->AddFlash({x, y}, dcode, kind == 3 ? static_cast<uint32_t>(IF_CLEAR) : 0u, netId, 0, false))
                continue;
            if (!net.empty() && n != 1)
                ++expectedPoints[net + " " + kLayerNames[n]];
            // At most four top pads become pins. The flash just added is taken from the last slot,
            // so this must run before anything else is added to the layer.
            if (n == 0 && pinPads.size() < 4 && (data[i + 1] & 0x80) != 0)
                pinPads.push_back(static_cast<CDbFlash*>(layer->GetSlot(layer->GetSlotCount() - 1)->item));
        } else if (kind == 1) {
            // At least 1000, so a draw never has zero length.
            const int dx = 1000 + data[i + 1] * 997;
            layer->AddDraw({x, y}, {x + dx, y - dx / 2}, 10, 0, netId, 0, false);
        } else {
            // The side runs from 5000 to 1280000. The outline is a right triangle whose fourth
            // corner repeats the first to close it.
            const int w = (1 + data[i + 1]) * 5000;
            auto outline = std::make_unique<CPolygon>();
            for (TPt<int> p : {TPt<int>(x, y), TPt<int>(x + w, y), TPt<int>(x + w, y + w), TPt<int>(x, y)})
                outline->AddCrn(CPolyCrn(p, false, false));
            CDbPoly poly(std::move(outline));
            poly.SetRaster(true);
            poly.SetNet(netId);
            layer->AddItem(&poly, 0, false, false);
        }
    }
    // A part whose pins are the marked top pads.
    if (!pinPads.empty()) {
        CFootPrint* fp = GetFootPrintLibrary(design).NewFootPrint();
        fp->name = "FP1";
        std::vector<CPin> pins;
        for (std::size_t k = 0; k < pinPads.size(); ++k) {
            // Pins are numbered from 1 in the order the pads were found, and each takes its pad's
            // own position and D-code.
            CPin pin;
            pin.name = StringId(std::to_string(k + 1));
            pin.location = pinPads[k]->GetLocation();
            pin.aperture = pinPads[k]->GetDCodeValue();
            pin.placedAperture = pin.aperture;
            pins.push_back(pin);
        }
        fp->SetPins(std::move(pins));
        auto* part = new CPartBlock(&design);
        part->Id = 1;
        part->RefDes = "U1";
        part->Unassociated = true;
        // The part finds its footprint by number, and the pads below name their part by Id.
        // Marking pads adds no slots, so the expected feature counts stay as they are.
        part->FootPrintId = static_cast<uint32_t>(fp->number);
        design.RegisterBlock(part);
        design.PartIdChanged();
        for (CDbFlash* pad : pinPads)
            pad->SetPartId(part->Id);
    }
    CIpc2581Options options;
    // Mode 6, for example, gives revision 2 with metric units.
    options.revision = mode % 4;
    options.metric = (mode & 4) != 0;
    options.functionMode = IPC2581_MODE_FULL;
    options.sections.fill(true);
    const std::string path = pxfuzz::WorkFolder() + "/board.xml";
    try {
        COffspringExporter exporter(options);
        exporter.RunForDesign(path, &design);
    } catch (const std::exception& e) {
        // The design is built here from bounded values, so an exception from the exporter counts
        // as a failure whatever the input was.
        pxfuzz::Require(false, "the export of a well-formed design failed", e.what());
    }
    const ReadBack r = Read(path, "board");
    pxfuzz::Require(r.read, "the written file was refused");
    for (int n = 0; n < 3; ++n) {
        const std::string name = kLayerNames[n];
        bool found = false;
        for (const std::string& l : r.layers)
            found = found || l == name;
        pxfuzz::Require(found, "a layer did not come back", name);
        const auto count = r.features.find(name);
        // A layer without features has no entry in the map and counts as zero. The expected number
        // is the slot count, so items the layer refused are not missed.
        pxfuzz::Require((count == r.features.end() ? 0 : count->second) == layers[n]->GetSlotCount(),
                        "a layer came back with another number of features", name);
    }
    // Whole-map equality catches a lost net, an extra one and a wrong number of points alike.
    pxfuzz::Require(r.points == expectedPoints, "the physical nets came back otherwise");
    return 0;
}
