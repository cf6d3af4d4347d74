// The IPC-D-356A and -356B export: pads, nets, drills and poured planes made from the input bytes
// are exported in both variants and read back by the program's reader; the run aborts when the
// nets of the pads or their points differ (within one file unit), when a plane outline of 356B
// comes back on a net or layer no plane had, or when a design whose coordinates do not fit the
// fields was written at all. Pads of different nets that overlap, on a layer or through a hole,
// are one conductor: its points may come back under any of its nets, at least one of them.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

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

using FilePoint = std::pair<long long, long long>;

// The pads' aperture is a round of this diameter.
constexpr long long kPadDiameter = 60000;

struct tagFUZZPAD {
    std::string net;
    int x = 0, y = 0;
    bool bottom = false;
    FilePoint file;
};

// Pads that overlap on their layer, and the two pads of a hole, in one conductor each: the
// conductor's number for every pad.
std::vector<std::size_t> Conductors(const std::vector<tagFUZZPAD>& pads, const std::vector<std::size_t>& holePartner)
{
    std::vector<std::size_t> up(pads.size());
    std::iota(up.begin(), up.end(), std::size_t{0});
    auto root = [&](std::size_t i) {
        while (up[i] != i)
            i = up[i] = up[up[i]];
        return i;
    };
    auto join = [&](std::size_t a, std::size_t b) { up[root(a)] = root(b); };
    for (std::size_t i = 0; i < pads.size(); ++i) {
        if (holePartner[i] != i)
            join(i, holePartner[i]);
        for (std::size_t j = i + 1; j < pads.size(); ++j) {
            const long long dx = static_cast<long long>(pads[i].x) - pads[j].x;
            const long long dy = static_cast<long long>(pads[i].y) - pads[j].y;
            if (pads[i].bottom == pads[j].bottom && dx * dx + dy * dy <= kPadDiameter * kPadDiameter)
                join(i, j);
        }
    }
    for (std::size_t i = 0; i < pads.size(); ++i)
        up[i] = root(i);
    return up;
}

bool NearPoint(const FilePoint& a, const FilePoint& b)
{
    return std::llabs(a.first - b.first) <= 1 && std::llabs(a.second - b.second) <= 1;
}

std::string FuzzNetName(unsigned k)
{
    // The last two names need aliases.
    return k < 6 ? "N" + std::to_string(k) : "A_NET_NAME_LONGER_" + std::to_string(k);
}

// What was read back against the pads: every point comes back on its conductor under a net of
// that conductor, a conductor of one net with all its points, any other with at least one.
void CheckReadBack(const std::vector<tagFUZZPAD>& pads, const std::vector<std::size_t>& conductor,
                   const std::map<std::string, std::set<FilePoint>>& got, const std::string& text)
{
    std::map<std::size_t, std::set<std::string>> netsOf;
    for (std::size_t i = 0; i < pads.size(); ++i)
        netsOf[conductor[i]].insert(pads[i].net);
    std::set<std::size_t> seen;
    for (const auto& [name, points] : got)
        for (const FilePoint& p : points) {
            bool found = false;
            for (std::size_t i = 0; i < pads.size(); ++i)
                if (NearPoint(pads[i].file, p) && netsOf[conductor[i]].count(name) != 0) {
                    found = true;
                    seen.insert(conductor[i]);
                }
            pxfuzz::Require(found, "a point came back on a net its conductor does not have", name, text);
        }
    for (std::size_t i = 0; i < pads.size(); ++i) {
        const std::set<std::string>& nets = netsOf[conductor[i]];
        if (nets.size() > 1) {
            pxfuzz::Require(seen.count(conductor[i]) != 0, "a conductor of several nets did not come back", pads[i].net,
                            text);
            continue;
        }
        const auto it = got.find(pads[i].net);
        bool found = false;
        for (const FilePoint& p : it == got.end() ? std::set<FilePoint>{} : it->second)
            found = found || NearPoint(pads[i].file, p);
        pxfuzz::Require(found, "a point of a net did not come back", pads[i].net, text);
    }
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
    std::vector<tagFUZZPAD> pads;
    std::vector<std::size_t> holePartner;  // the other pad of a hole; the pad itself else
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
        const FilePoint file{IpcFileUnits(x, false), IpcFileUnits(y, false)};
        (onBottom ? bottom : top)->AddFlash({x, y}, 11, 0, StringId(name), 0, false);
        pads.push_back({name, x, y, onBottom, file});
        holePartner.push_back(pads.size() - 1);
        if (drilled) {
            (onBottom ? top : bottom)->AddFlash({x, y}, 11, 0, StringId(name), 0, false);
            nc->AddDrill({x, y}, 1, 1, 0, 0, 0, false);
            pads.push_back({name, x, y, !onBottom, file});
            holePartner.push_back(pads.size() - 2);
            holePartner[pads.size() - 2] = pads.size() - 1;
        }
        beyond = beyond || std::llabs(IpcFileUnits(x, false)) > 999999 || std::llabs(IpcFileUnits(y, false)) > 999999;
    }
    const std::vector<std::size_t> conductor = Conductors(pads, holePartner);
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
        std::map<std::string, std::set<FilePoint>> got;
        for (const auto& net : r.nets->Nets()) {
            for (const auto& pt : net->points)
                got[StringPtr(net->name)].insert(
                    {IpcFileUnits(pt->location.x, false), IpcFileUnits(pt->location.y, false)});
            // Overlapping planes of a layer merge into one outline named after one of them.
            for (const auto& poly : net->polygons)
                pxfuzz::Require(planes.count({StringPtr(net->name), poly->layerIndex}) != 0,
                                "a plane outline came back on a net or layer no plane had", exporter->Text());
        }
        CheckReadBack(pads, conductor, got, exporter->Text());
    }
    SetNcTools(nullptr);
    SetNcItems(nullptr);
    SetMillRouts(nullptr);
    SetDesignLayers(nullptr);
    return 0;
}
