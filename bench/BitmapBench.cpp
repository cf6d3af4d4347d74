// The bitmap export on a real layer. Each mode prints one JSON line.
//   export <gerber file> <dpi> <out.png>   reads the file onto a layer and exports the data extents
//                                          as PNG band by band; times and peak memory (VmHWM)
//   diff <a.png> <b.png>                   the share of pixels whose lit state differs (the
//                                          smaller picture's size, both aligned at the top left)
#include <sys/resource.h>

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "bench/PeakRss.h"
#include "io/export/image/BitmapLayout.h"
#include "io/export/ui/BitmapExport.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "platform/Heap.h"
#include "view/ViewHost.h"
#include "view/ui/QImageDrawPort.h"

namespace {

using Clock = std::chrono::steady_clock;

double BenchMs(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

long PeakKb() { return BenchPeakRssKb(); }

std::unique_ptr<CDrawPort> MakeBenchImage(int w, int h) { return std::make_unique<CQImageDrawPort>(w, h, 0); }

int Export(const char* path, int dpi, const char* png)
{
    CApertureList apertures(true);
    SetDesignLayers(&LayerTableDesignLayers());
    SetDefaultLayerCount(kMinDefaultLayers);
    auto table = std::make_unique<CLayerTable>(&apertures);
    table->Reset(0);
    table->InitAllLayers(false);
    SetCurrentLayerTable(table.get());
    CColorTable& colours = ProgramColors();
    colours.entries[0].defined = true;
    colours.entries[0].rgb = 0;
    colours.entries[1].defined = true;
    colours.entries[1].rgb = 0xFFFFFF;
    GetDesignEnv().BkColor = 0;
    GetDesignEnv().DesignLoaded = 1;
    GetEnvironment().OriginMarkerShown = false;
    CHeadlessViewHost host{MakeBenchImage};
    SetViewHost(&host);
    CLayer* layer = table->GetLayer(0);
    layer->Visibility = 1;
    layer->FlashColor = layer->DrawColor = 1;
    layer->importFormat = CloneReaderFormat(EnvFormats().Input(kFormatKindGerber));
    layer->SetFile(path);
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
    if (!source)
        return 1;
    const long before = PeakKb();
    const auto t0 = Clock::now();
    CGerberReader reader;
    if (reader.Read(*source, layer, nullptr, false, 0, path) != 1)
        return 1;
    layer->GetExtents(true);
    const auto t1 = Clock::now();
    const long afterRead = PeakKb();
    tagBITMAPSETTINGS s;
    s.fileName = png;
    s.format = "PNG:Portable Network Graphic";
    s.dpi = dpi;
    s.batch = false;
    s.blackWhite = false;
    s.useExtentsFrom = 1;
    tagBITMAPLAYOUT layout;
    ComputeBitmapLayout(*table, false, TRct<int>(), dpi, s.bandMemory, AvailableMemoryBytes(), layout);
    const bool ok = RunBitmapExport(*table, s, TRct<int>());
    const auto t2 = Clock::now();
    std::printf("{\"items\": %lld, \"width\": %d, \"height\": %lld, \"bands\": %d, \"read_ms\": %.1f, "
                "\"export_ms\": %.1f, \"peak_kb\": %ld, \"peak_before_export_kb\": %ld, \"start_kb\": %ld, "
                "\"ok\": %s}\n",
                static_cast<long long>(layer->GetSlotCount()), layout.width, static_cast<long long>(layout.Height()),
                layout.bandCount, BenchMs(t0, t1), BenchMs(t1, t2), PeakKb(), afterRead, before, ok ? "true" : "false");
    SetViewHost(nullptr);
    SetCurrentLayerTable(nullptr);
    // As a job without a window ends (LeaveMainLayerTableToExit): the design is left to the exit.
    static CLayerTable* const left = table.release();
    (void)left;
    return ok ? 0 : 1;
}

bool Lit(QRgb p) { return (p & 0xFFFFFF) != 0; }

int Diff(const char* a, const char* b)
{
    QImageReader::setAllocationLimit(0);
    QImage x(QString::fromUtf8(a)), y(QString::fromUtf8(b));
    if (x.isNull() || y.isNull())
        return 1;
    // gerbv's background is black and ours too; both are compared by lit state.
    const int w = std::min(x.width(), y.width()), h = std::min(x.height(), y.height());
    long long differ = 0;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            differ += Lit(x.pixel(c, r)) != Lit(y.pixel(c, r)) ? 1 : 0;
    std::printf("{\"width_a\": %d, \"height_a\": %d, \"width_b\": %d, \"height_b\": %d, \"differ\": %.5f}\n", x.width(),
                x.height(), y.width(), y.height(), static_cast<double>(differ) / (static_cast<double>(w) * h));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    KeepHeapsGrown();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // As the batch program's job does: the application is left to the exit (see BatchProgram.cpp).
    static int qtArgc = 1;
    static char name[] = "bitmap_bench";
    static char* qtArgv[] = {name, nullptr};
    static QGuiApplication* const app = new QGuiApplication(qtArgc, qtArgv);
    (void)app;
    if (argc >= 5 && std::string(argv[1]) == "export")
        return Export(argv[2], std::atoi(argv[3]), argv[4]);
    if (argc >= 4 && std::string(argv[1]) == "diff")
        return Diff(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s export <gerber> <dpi> <out.png> | diff <a.png> <b.png>\n", argv[0]);
    return 2;
}
