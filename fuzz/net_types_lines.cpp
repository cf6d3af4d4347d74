// "$NetList" lines: the power flags read onto a net list are written and read back the same.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "netshared/NetList.h"

namespace {

// A design whose top layer holds one flash of each of a few nets, quoted names among them.
struct NetDesign {
    CApertureList apertures{false};
    CLayerTable table{&apertures};
    NetDesign()
    {
        SetDesignLayers(&LayerTableDesignLayers());
        apertures.SetAperture(10, new CApRound(100));
        table.Reset(0);
        table.InitAllLayers(false);
        CLayer* top = table.GetLayer(0);
        top->Type = LT_TOP;
        int x = 0;
        for (const char* name : {"GND", "VCC", "A 1", "Q\"x", "back\\slash", "N", "P"})
            top->AddFlash(TPt<int>(x += 100, 0), 10, 0, StringId(name), 0, false);
    }
    ~NetDesign() { SetDesignLayers(nullptr); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    NetDesign design;
    CNetList first(&design.table);
    first.Scan(true);
    first.ReadTypes(pxfuzz::AsText(data, size));
    const std::string written = first.WriteTypes();
    CNetList second(&design.table);
    second.Scan(true);
    second.ReadTypes(written + "$End\n");
    pxfuzz::Require(second.WriteTypes() == written, "the power flags read back differ", written);
    for (const auto& rec : first.Nets())
        pxfuzz::Require(second.FindByName(static_cast<STRID>(rec->net))->power == rec->power, "a power flag differs");
    return 0;
}
