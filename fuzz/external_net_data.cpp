// The design file's external-net section and the P records of the IPC-2581 physical nets: any
// bytes read without failing the process; what was read is written, read again and written
// again, and the two writes agree. The first byte picks the section (even: external nets, odd:
// physical nets).
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "netlist/external/ExternalNetData.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/ImportedNets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string_view text = pxfuzz::AsText(data, size);
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    table.GetLayer(0)->Type = LT_TOP;
    table.GetLayer(0)->SetLyrName("TOP");
    table.GetLayer(1)->Type = LT_BOTTOM;
    CExternalNets nets(&table);
    nets.ownsLayer = false;
    pxfuzz::Lines lines(text);
    if (mode & 1)
        ReadPhyNetSection(nets, table, lines.Reader());
    else
        (void)ReadExternalNetData(nets, lines.Reader());
    const std::string first = WriteExternalNetData(nets, true);
    CExternalNets back(&table);
    back.ownsLayer = false;
    const std::string body = first + "$End\n";  // the lines look into it
    pxfuzz::Lines again(body);
    pxfuzz::Require(ReadExternalNetData(back, again.Reader()), "a written section does not read", first);
    const std::string second = WriteExternalNetData(back, true);
    pxfuzz::Require(first == second, "the section does not read back the same", first, second);
    return 0;
}
