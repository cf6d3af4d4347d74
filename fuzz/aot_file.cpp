// Lloyd Doyle AOT netlist files: a file read onto a layer and exported, then that export read and
// exported again, gives the same file. (The first export may differ from its input: holes come
// only from drill layers, so every read termination goes out as a copper pad whose aperture decides
// which pads touch; from then on the file is its own export.)
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "netlist/aot/AotExport.h"
#include "netlist/aot/AotImport.h"
#include "platform/Clock.h"

namespace {

// The file exported from what the text reads as; empty when nothing was read or written.
std::string ReadAndExport(std::string_view text)
{
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    if (!ImportAotText(table, text, "fuzz"))
        return {};
    CLayer* layer = table.GetLayer(0);
    if (!layer || std::string(layer->GetName()) != "fuzz")
        return {};
    layer->Type = LT_TOP;
    layer->SetAOTFileName("fuzz.aot");
    tagAOTSTATE& state = AotState();
    state.folder = pxfuzz::WorkFolder();
    state.exportLayers = {0};
    state.drillLayers.clear();
    const std::string path = state.folder + "/fuzz.aot";
    std::remove(path.c_str());
    if (ExportAOTLayers(table, std::nullopt) != 1)
        return {};
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    static CFixedClock clock(CFixedClock::MakeTime(2026, 1, 2, 3, 4, 5), 0);
    SetClock(&clock);
    SetDesignLayers(&LayerTableDesignLayers());
    GetDesignEnv().MacroRunning = 1;  // no questions
    const std::string first = ReadAndExport(pxfuzz::AsText(data, size));
    const std::string written = first.empty() ? first : ReadAndExport(first);
    if (!written.empty()) {
        const std::string rewritten = ReadAndExport(written);
        pxfuzz::Require(rewritten == written, "AOT file differs after a read and export", written, rewritten);
    }
    SetDesignLayers(nullptr);
    SetClock(nullptr);
    return 0;
}
