// The ODB++ job writer: a small design made from the input bytes (typed layers with flashes,
// draws, arcs, filled rectangles and texts on a few nets, with apertures of every kind: the
// standard shapes at sizes from the input, some turned, and a custom of a dark circle with a clear
// square) is written as a job and read back by the ODB++ reader; the run aborts when the reader
// counts an error or drops a record, when the layers, their feature counts or the nets differ from
// what was written, or when the export leaves an aperture of its own in the design's list.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "io/odb/write/OdbExporter.h"
#include "io/odb/write/OdbSymbolNames.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/odb/OdbEda.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbMatrix.h"
#include "libs/odb/Quenby.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "platform/Paths.h"
#include "pxdb/Domain.h"

namespace {

constexpr int kLayerTypes[] = {LT_TOP, LT_INNER, LT_BOTTOM, LT_SILK_TOP, LT_MASK_BOT, LT_DRAWING, LT_PASTE_TOP};
const char* const kNets[] = {"", "GND", "+5V", "_5V", "N 1", "N_1"};

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    int Byte() { return pos < size ? data[pos++] : 0; }
    int Coord() { return (Byte() << 8 | Byte()) * 1000 - 30000000; }
    bool More() const { return pos < size; }
};

constexpr int kShapes[] = {ApShapeRound,   ApShapeSquare,    ApShapeRectangle, ApShapeOblong, ApShapeOctagon,
                           ApShapeThermal, ApShapeDonut,     ApShapeDiamond,   ApShapeHexagon, ApShapeButterFly,
                           ApShapeTriangle, ApShapeBullet,   ApShapeMoire,     ApShapeEllipse, ApShapeTherm45};
constexpr int kFirstDCode = 10;
constexpr int kShapeCount = static_cast<int>(sizeof kShapes / sizeof kShapes[0]);
// The custom aperture comes after the standard shapes.
constexpr int kDCodes = kShapeCount + 1;
constexpr int kMil = 254;

// D-codes 10 on: each standard shape of 5 to 260 mils, its second size (a hole, a height) below
// the first, one in four of them turned by a multiple of 45 degrees; then the custom.
void DefineApertures(CApertureList& apertures, Reader& in)
{
    for (int k = 0; k < kShapeCount; ++k) {
        const int d = kFirstDCode + k;
        const int size1 = (5 + in.Byte()) * kMil;
        const int size2 = std::max(kMil, size1 * (1 + in.Byte() % 4) / 5);
        if (!apertures.SetShape(d, kShapes[k], size1, size2, ApTypeSMT, -1))
            apertures.SetShape(d, ApShapeRound, size1, size1, ApTypeSMT, -1);
        if (CAperture* ap = apertures.GetAperture(d); ap && in.Byte() % 4 == 0)
            ap->SetRotation(45000 * (1 + in.Byte() % 7));
    }
    auto* circle = new tagADCIRCLE;
    circle->diameter = 100 * kMil;
    auto* square = new tagADPOLYGON;
    square->exposure = 0;
    square->n = 4;
    square->pts = {{-20 * kMil, -20 * kMil}, {20 * kMil, -20 * kMil}, {20 * kMil, 20 * kMil}, {-20 * kMil, 20 * kMil},
                   {-20 * kMil, -20 * kMil}};
    circle->next = square;
    const CGraphic graphic(circle);
    apertures.SetAperture(kFirstDCode + kShapeCount, new CApCustom(&graphic, "ring", 0, &apertures));
}

bool Order(TList<pxdb::CPolygon*>&, bool) { return true; }
pxdb::CGraphic* NoGraphic(int, int, const double*, bool, bool) { return nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    // The reader drops a record it cannot build with an internal-check line only.
    const long assumed = GetLogAssumeCount();
    Reader in{data, size};
    CApertureList apertures(true);
    DefineApertures(apertures, in);
    SetDefaultLayerCount(kMinDefaultLayers);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);

    const int layerCount = 1 + in.Byte() % 4;
    std::map<std::string, int> expected;  // layer name -> feature records
    // Layers with a stroke of a user symbol: written as its swept area, surfaces of a number the
    // input does not tell; at least the other records come back.
    std::set<std::string> atLeast;
    std::set<STRID> nets;
    bool named = false;
    for (int n = 0; n < layerCount; ++n) {
        CLayer* layer = design.GetLayer(n);
        layer->Type = kLayerTypes[in.Byte() % 7];
        // A side word keeps a lone bottom layer's name as it is.
        layer->SetLyrName(("L " + std::to_string(n) + " BOT").c_str());
        expected["l_" + std::to_string(n) + "_bot"] = 0;
    }
    for (int k = 0; k < 64 && in.More(); ++k) {
        const int n = in.Byte() % layerCount;
        CLayer* layer = design.GetLayer(n);
        const STRID net = StringId(kNets[in.Byte() % 6]);
        const int dcode = kFirstDCode + in.Byte() % kDCodes;
        const std::string name = "l_" + std::to_string(n) + "_bot";
        const bool userSymbol = NeedsOdbUserSymbol(apertures.GetAperture(dcode));
        const TPt<int> a(in.Coord(), in.Coord());
        const TPt<int> b(in.Coord(), in.Coord());
        bool added = false;
        switch (in.Byte() % 5) {
        case 4: {
            // Text of one or two lines, quotes and blanks among its characters.
            CDbText text(dcode);
            text.SetLocation(a);
            text.SetHeight(25400 + in.Byte() * 1000);
            text.SetTextWidth(20000 + in.Byte() * 1000);
            text.SetRotation(in.Byte() % 4 * 90);
            const int lines = 1 + in.Byte() % 2;
            for (int l = 0; l < lines; ++l) {
                std::string line;
                for (int c = in.Byte() % 6; c > 0; --c)
                    line += static_cast<char>(32 + in.Byte() % 95);
                text.AddLine(line);
            }
            text.SetNet(net);
            added = layer->AddItem(&text, 0, false, false);
            if (added) {
                expected["l_" + std::to_string(n) + "_bot"] += lines;
                added = false;  // text joins no net
            }
            break;
        }
        case 0:
            added = layer->AddFlash(a, dcode, 0, net, 0, false);
            break;
        case 1:
            added = layer->AddDraw(a, b, dcode, 0, net, 0, false);
            if (added && userSymbol) {
                atLeast.insert(name);
                --expected[name];
            }
            break;
        case 2: {
            const TPt<int> centre((a.x + b.x) / 2, (a.y + b.y) / 2);
            added = !(a == b) && layer->AddArc(a, centre, b, (k & 1) != 0, dcode, 0, net, 0, false);
            if (added && userSymbol) {
                atLeast.insert(name);
                --expected[name];
            }
            break;
        }
        default: {
            if (a.x == b.x || a.y == b.y)
                break;
            CDbPoly poly(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
            poly.SetDCode(dcode);
            poly.SetRaster(true);
            poly.SetNet(net);
            added = layer->AddItem(&poly, 0, false, false);
            break;
        }
        }
        if (added) {
            ++expected["l_" + std::to_string(n) + "_bot"];
            nets.insert(net);
            named = named || net != StringId("");
        }
    }

    CODBExportOptions options;
    options.jobName = "fuzz";
    options.eda = true;
    options.saveTime = 1700000000;
    const std::string folder = pxfuzz::WorkFolder() + "/odbexport";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    CODBExporter exporter(options);
    try {
        exporter.ExportJob(design, folder);
    } catch (const CCommandAbortException& e) {
        pxfuzz::Require(false, "the job is written", e.GetReason());
    }

    for (int d = 0; d < kDCodeCount; ++d)
        if (const CAperture* ap = apertures.GetAperture(d))
            pxfuzz::Require(ap->GetName() != "$$export_odb$$", "the export leaves no aperture of its own");

    SetPolyOrderCallback(Order);
    SetCreateGraphicCallback(NoGraphic);
    const std::string job = exporter.JobFolder();
    quenby::COdbManager manager(job, true, true);
    quenby::COdbMatrixParser matrix(&manager, true);
    pxfuzz::Require(matrix.OpenFile(JoinPath(job, "matrix/matrix").c_str(), true), "the matrix opens");
    manager.matrix = &matrix;
    bool componentFiles = false;
    pxfuzz::Require(matrix.ReadMatrix(componentFiles), "the matrix reads");
    TList<pxdb::CPcbDomain*> domains;
    matrix.ReadSteps(domains, job, false, &componentFiles, StringId("fuzz"));
    for (auto it = domains.GetFirst(); it; ++it)
        delete *it;
    pxfuzz::Require(manager.errorCount == 0, "the reader counts no error");
    int netCount = 0;
    std::map<std::string, int> read;
    for (const auto& s : matrix.GetSteps()) {
        if (!s->handedOver)
            continue;
        for (const auto& file : s->layerFiles)
            if (file && file->GetLayerName() != StringPresent("Profile"))
                read[StringPtr(file->GetLayerName())] = file->GetFeatureCount();
        if (s->eda)
            netCount = static_cast<int>(s->eda->nets.size());
    }
    for (const auto& [name, count] : expected) {
        // The reader hands over no file for a layer without features.
        auto it = read.find(name);
        const bool some = atLeast.count(name) != 0;
        pxfuzz::Require(it != read.end() || count == 0 || some, "every layer comes back", name);
        pxfuzz::Require(it == read.end() || it->second == count || (some && it->second >= count),
                        "its features come back", name, it == read.end() ? "" : std::to_string(it->second));
    }
    const int wantNets = named ? static_cast<int>(nets.size()) : 0;
    pxfuzz::Require(netCount == wantNets, "the nets come back", std::to_string(netCount), std::to_string(wantNets));
    pxfuzz::Require(GetLogAssumeCount() == assumed, "no record is dropped on the way");
    SetPolyOrderCallback(nullptr);
    SetCreateGraphicCallback(nullptr);
    return 0;
}
