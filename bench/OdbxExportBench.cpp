// The ODB++(X) writer on generated designs, beside a bare expat pass over the file it wrote (the
// format has no reader in the program).
//   write <out.xml> <features> <nets>   draws, flashes and filled polygons spread over eight copper
//                                       layers and the nets; one JSON line: the write's time, the
//                                       expat pass's time, the file size and the peak resident size
#include <expat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "bench/PeakRss.h"
#include "core/StringTable.h"
#include "io/odbx/write/OdbxExporter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

// The program fills a layer table with generated items, times the exporter writing it to a file,
// then times expat over that file as a yardstick. ExpatPass loads the whole text before starting
// its clock, so disk reading is not counted, while creating and freeing the parser is. It counts
// start tags through the user data pointer, since a C callback can capture nothing, and sets the
// count to -1 if the text does not parse. The write must come first, and the pass is skipped when
// it fails.
double ExpatPass(const std::string& path, long& elements)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto t0 = std::chrono::steady_clock::now();
    XML_Parser parser = XML_ParserCreate(nullptr);
    elements = 0;
    XML_SetUserData(parser, &elements);
    XML_SetStartElementHandler(parser, [](void* data, const char*, const char**) { ++*static_cast<long*>(data); });
    const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_ERROR;
    XML_ParserFree(parser);
    const auto t1 = std::chrono::steady_clock::now();
    if (!ok)
        elements = -1;
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || std::string(argv[1]) != "write") {
        std::fprintf(stderr, "usage: %s write <out.xml> <features> <nets>\n", argv[0]);
        return 2;
    }
    const long features = std::atol(argv[3]);
    const long nets = std::atol(argv[4]);
    // atol gives 0 for text that is not a number, so this also rejects such arguments. Zero nets
    // would make i % nets below a division by zero.
    if (features <= 0 || nets <= 0) {
        std::fprintf(stderr, "features and nets must be positive\n");
        return 2;
    }
    SetDesignLayers(&LayerTableDesignLayers());
    SetDefaultLayerCount(kMinDefaultLayers);
    CApertureList apertures(true);
    apertures.SetShape(10, ApShapeRound, 25400, 25400, ApTypeThruHole, -1);
    apertures.SetShape(11, ApShapeRectangle, 152400, 101600, ApTypeThruHole, -1);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    const int layers = std::min(8, design.GetCount());
    // With eight layers, 0 is Top, 1 to 6 are inner and 7 is Bottom; fewer layers in the table
    // shorten the inner run.
    for (int n = 0; n < layers; ++n)
        design.GetLayer(n)->Type = n == 0 ? LT_TOP : n == layers - 1 ? LT_BOTTOM : LT_INNER;
    std::vector<STRID> netIds;
    for (long i = 0; i < nets; ++i)
        netIds.push_back(StringId("NET" + std::to_string(i)));
    for (long i = 0; i < features; ++i) {
        // A thousand places to a row: i = 2500 gives x = 500 * 50800 and y = 2 * 50800. With eight
        // layers and three kinds of item, each layer gets every kind, as the pattern repeats only
        // after 24 items.
        const int x = static_cast<int>(i % 1000) * 50800, y = static_cast<int>(i / 1000) * 50800;
        CLayer* layer = design.GetLayer(static_cast<int>(i % layers));
        // Nets are dealt out in turn, and the net is set before the item goes into the layer. The
        // draw and flash are temporaries that end with the calling statement, so their address is
        // good only during the call.
        auto add = [&](CDbItem&& item) {
            item.SetNet(netIds[static_cast<std::size_t>(i % nets)]);
            layer->AddItem(&item, SLOT_INDEXED, false, true);
        };
        switch (i % 3) {
        case 0:
            add(CDbDraw({x, y}, {x + 25400, y}, 10));
            break;
        case 1:
            add(CDbFlash({x, y}, 11));
            break;
        default: {
            CDbPoly poly(x, y, x + 25400, y + 25400);
            add(std::move(poly));
            break;
        }
        }
    }
    const auto t0 = std::chrono::steady_clock::now();
    bool ok = true;
    try {
        CODBXExporter x(design);
        x.SetClock(1700000000);
        x.Run(argv[2], true, false);
    } catch (...) {
        // Any exception counts as a failed write; the JSON line is still printed and the exit code
        // is 1.
        ok = false;
    }
    const auto t1 = std::chrono::steady_clock::now();
    long elements = 0;
    // After a failed write both expat figures stay 0. A parse failure does not change ok; it shows
    // as -1 elements.
    const double expatMs = ok ? ExpatPass(argv[2], elements) : 0.0;
    // Opened at the end, so the position is the file's size; a file that cannot be opened counts
    // as 0 bytes.
    std::ifstream sized(argv[2], std::ios::binary | std::ios::ate);
    const long long bytes = sized ? static_cast<long long>(sized.tellg()) : 0;
    std::printf("{\"ok\": %s, \"features\": %ld, \"nets\": %ld, \"write_ms\": %.2f, \"expat_ms\": %.2f, "
                "\"elements\": %ld, \"bytes\": %lld, \"peak_rss_kb\": %ld}\n",
                ok ? "true" : "false", features, nets, std::chrono::duration<double, std::milli>(t1 - t0).count(),
                expatMs, elements, bytes, BenchPeakRssKb());
    // The design is local to main, so the current table is cleared before it is destroyed.
    SetCurrentLayerTable(nullptr);
    return ok ? 0 : 1;
}
