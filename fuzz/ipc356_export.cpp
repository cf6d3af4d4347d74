// The IPC-D-356A and -356B export: pads, nets, drills and poured planes made from the input bytes
// are exported in both variants and read back by the program's reader; the run aborts when the
// nets of the pads or their points differ (within one file unit), when a plane outline of 356B
// comes back on a net or layer no plane had, or when a design whose coordinates do not fit the
// fields was written at all.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "apertures/ApShapes.h"
#include "geom/Polygon.h"
#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/PolyItem.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/ipc356/IpcExport.h"
#include "netlist/ipc356/IpcImport.h"
#include "netlist/ipc356/IpcRecords.h"
#include "netshared/NetList.h"
#include "platform/UiPort.h"

namespace {

using NetPoints = std::map<std::string, std::set<std::pair<long long, long long>>>;

std::string FuzzNetName(unsigned k)
{
    // The last two names need aliases.
    return k < 6 ? "N" + std::to_string(k) : "A_NET_NAME_LONGER_" + std::to_string(k);
}

bool Near(const std::set<std::pair<long long, long long>>& want, const std::set<std::pair<long long, long long>>& got)
{
    if (want.size() != got.size())
        return false;
    for (const auto& p : got) {
        bool found = false;
        for (const auto& w : want)
            found = found || (std::llabs(w.first - p.first) <= 1 && std::llabs(w.second - p.second) <= 1);
        if (!found)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    static CNcToolLibrary tools;
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetNcTools(&tools);
    CApertureList apertures(false);
    apertures.SetAperture(11, new CApRound(60000));
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    CLayer* top = table.GetLayer(0);
    CLayer* bottom = table.GetLayer(1);
    CLayer* nc = table.GetLayer(2);
    top->Type = LT_TOP;
    bottom->Type = LT_BOTTOM;
    nc->Type = LT_NC;
    if (!nc->GetNCTool(1))
        return 0;
    nc->GetNCToolTable()->FindTool(1)->size = 30000;
    NetPoints want;
    bool beyond = false;
    std::set<std::pair<int, int>> places;
    std::set<std::pair<std::string, int>> planes;  // net, the file's layer (1 top, 2 bottom)
    for (size_t i = 0; i + 6 <= size && i < 6 * 400; i += 6) {
        // A record of this mark is a raster polygon on a net of its own: conductors only.
        if (data[i] % 8 == 7 && (data[i + 1] & 0x40) != 0 && planes.size() < 8) {
            CLayer* layer = (data[i + 1] & 1) != 0 ? bottom : top;
            const int x = static_cast<int8_t>(data[i + 2]) * 100000, y = static_cast<int8_t>(data[i + 3]) * 100000;
            const int w = (1 + data[i + 4]) * 20000, h = (1 + data[i + 5]) * 20000;
            auto outline = std::make_unique<CPolygon>();
            for (TPt<int> p : {TPt<int>(x, y), TPt<int>(x + w, y), TPt<int>(x + w, y + h), TPt<int>(x, y + h),
                               TPt<int>(x, y)})
                outline->AddCrn(CPolyCrn(p, false, false));
            CDbPoly poly(std::move(outline));
            poly.SetRaster(true);
            const std::string name = "PLANE" + std::to_string(data[i] / 8 % 4);
            poly.SetNet(StringId(name));
            if (layer->AddItem(&poly, 0, false, true))
                planes.insert({name, layer == bottom ? 2 : 1});
            continue;
        }
        const unsigned k = data[i] % 8;
        const bool onBottom = (data[i + 1] & 1) != 0;
        const bool drilled = (data[i + 1] & 0x80) != 0;
        const int x = static_cast<int16_t>(data[i + 2] | (data[i + 3] << 8)) * 7937;
        const int y = static_cast<int16_t>(data[i + 4] | (data[i + 5] << 8)) * 3001;
        // One pad per place: the reader keeps one point per place and net.
        if (!places.insert({x, y}).second)
            continue;
        const std::string name = FuzzNetName(k);
        (onBottom ? bottom : top)->AddFlash({x, y}, 11, 0, StringId(name), 0, false);
        if (drilled) {
            (onBottom ? top : bottom)->AddFlash({x, y}, 11, 0, StringId(name), 0, false);
            nc->AddDrill({x, y}, 1, 1, 0, 0, 0, false);
        }
        want[name].insert({IpcFileUnits(x, false), IpcFileUnits(y, false)});
        beyond = beyond || std::llabs(IpcFileUnits(x, false)) > 999999 || std::llabs(IpcFileUnits(y, false)) > 999999;
    }
    for (int format : {1, 2}) {
        tagNETLIST_SETTINGS settings;
        settings.DrillLayer = 2;
        settings.Ipc.Format = format;
        settings.Ipc.PadstackTolerance = 0;
        settings.Ipc.IncludeConductorInfo = planes.empty() ? 0 : 1;
        settings.Ipc.IncludeRasterPolygons = 1;
        settings.Ipc.IncludeAdjacencyInfo = 0;
        settings.Ipc.IncludeComponentInfo = 0;
        settings.Ipc.IncludeSoldermaskInfo = 0;
        settings.OutFile = pxfuzz::WorkFolder() + "/export.ipc";
        ReleaseNets(table);
        auto exporter = MakeIpc356Exporter(table, settings);
        const bool ok = exporter->Run();
        pxfuzz::Require(ok != beyond, beyond ? "a coordinate beyond the field was written" : "the export failed");
        if (!ok)
            continue;
        HeadlessUiPort().PushAnswer(IdYes);
        Ipc356ReadResult r;
        if (format == 2) {
            CIPC356BImport reader(table, settings.OutFile);
            r = reader.ReadText(exporter->Text());
        } else {
            CIPC356AImport reader(table, settings.OutFile);
            r = reader.ReadText(exporter->Text());
        }
        pxfuzz::Require(r.nets != nullptr, "the export does not read back");
        r.nets->ownsLayer = false;
        NetPoints got;
        for (const auto& net : r.nets->Nets()) {
            for (const auto& pt : net->points)
                got[StringPtr(net->name)].insert(
                    {IpcFileUnits(pt->location.x, false), IpcFileUnits(pt->location.y, false)});
            // Overlapping planes of a layer merge into one outline named after one of them.
            for (const auto& poly : net->polygons)
                pxfuzz::Require(planes.count({StringPtr(net->name), poly->layerIndex}) != 0,
                                "a plane outline came back on a net or layer no plane had", exporter->Text());
        }
        pxfuzz::Require(got.size() == want.size(), "the nets read back differ", exporter->Text());
        for (const auto& [name, points] : want)
            pxfuzz::Require(got.count(name) && Near(points, got[name]), "the points of a net differ", name,
                            exporter->Text());
    }
    SetNcTools(nullptr);
    SetNcItems(nullptr);
    SetMillRouts(nullptr);
    SetDesignLayers(nullptr);
    return 0;
}
