// IPC-D-356 netlists: both readers take any bytes without failing the process; what they read is
// written as the design-file section, read again and written again, and the two writes agree.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "core/Exceptions.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "netlist/external/ExternalNetData.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/ipc356/IpcImport.h"
#include "platform/UiPort.h"

namespace {

void ReadAs(CIPC356Import& reader, CLayerTable& table, std::string_view text)
{
    Ipc356ReadResult r;
    try {
        r = reader.ReadText(text);
    } catch (const CCommandAbortException&) {
        return;  // the layer question answered No
    }
    pxfuzz::Require(r.nets != nullptr, "a read without its nets");
    r.nets->ownsLayer = false;
    const std::string first = WriteExternalNetData(*r.nets, true);
    CExternalNets back(&table);
    back.ownsLayer = false;
    const std::string body = first + "$End\n";  // the lines look into it
    pxfuzz::Lines lines(body);
    pxfuzz::Require(ReadExternalNetData(back, lines.Reader()), "a written section does not read", first);
    const std::string second = WriteExternalNetData(back, true);
    pxfuzz::Require(first == second, "the section does not read back the same", first, second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view text = pxfuzz::AsText(data, size);
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    for (int i = 0; i < 4 && i < table.GetCount(); ++i)
        table.GetLayer(i)->Type = i == 0 ? LT_TOP : i == 3 ? LT_BOTTOM : LT_INNER;
    // The layer question: Yes, so that the records are read.
    HeadlessUiPort().PushAnswer(IdYes);
    HeadlessUiPort().PushAnswer(IdYes);
    CIPC356AImport a(table, "fuzz.ipc");
    ReadAs(a, table, text);
    CIPC356BImport b(table, "fuzz.ipc");
    ReadAs(b, table, text);
    (void)DetectIpc356Variant(text);
    return 0;
}
