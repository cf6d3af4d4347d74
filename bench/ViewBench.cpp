// The view's drawing speed. Each mode prints one JSON line.
//   render <gerber file> <dpi> <out.png>  reads the file onto a layer, renders it fitted to its
//                                         extents at that resolution into a QImage, writes the PNG
//                                         in bands of rows as the bitmap export does
//   full <flashes> <draws>                a generated layer in memory: View All, the scale and
//                                         a redraw into 1920 x 1080, then the same at 100x zoom
//   open <gerber file>                    the first full view from the file: read, View All and
//                                         the redraw into 1920 x 1080, timed together
//   coverage <png>                        the share of pixels that differ from the corner pixel
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include <time.h>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "io/export/ui/BandImageWriter.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "platform/Heap.h"
#include "view/LayerDraw.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"
#include "view/ui/QImageDrawPort.h"

namespace {

using Clock = std::chrono::steady_clock;

// Paints a layer into images in memory through a headless view host and reports the times. Main
// picks a mode by its first argument; the three painting modes each build a tagBENCHDESIGN, fill
// its layer 0, add a window, make it the current view, set the area shown, call NewScale and then
// PaintView, in that order. Coverage runs outside the timed spans and shows whether anything was
// drawn at all, so that a fast but blank picture is noticed.
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The drawing thread's own processor time: steadier than the clock on a loaded machine.
double ThreadCpuMs()
{
    // Only the calling thread is counted, so work done on other threads would not show here. 2 s
    // and 500000000 ns give 2000 + 500 = 2500 ms.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The host is given this as its maker of draw ports, and the casts of WindowPort to
// CQImageDrawPort below rely on it.
std::unique_ptr<CDrawPort> MakeImage(int w, int h) { return std::make_unique<CQImageDrawPort>(w, h, 0); }

// A design of its own with the layer white on black.
struct tagBENCHDESIGN {
    CApertureList apertures{true};
    // Held by pointer so that the constructor can set the default layer count before the table is
    // made.
    std::unique_ptr<CLayerTable> table;
    CHeadlessViewHost host{MakeImage};

    tagBENCHDESIGN()
    {
        SetDesignLayers(&LayerTableDesignLayers());
        SetDefaultLayerCount(kMinDefaultLayers);
        table = std::make_unique<CLayerTable>(&apertures);
        table->Reset(0);
        table->InitAllLayers(false);
        SetCurrentLayerTable(table.get());
        CColorTable& colours = ProgramColors();
        // Entry 0 is black and entry 1 white; Layer() gives flashes and draws the colour index 1,
        // so items stand out from the background in Coverage.
        colours.entries[0].defined = true;
        colours.entries[0].rgb = 0;
        colours.entries[1].defined = true;
        colours.entries[1].rgb = 0xFFFFFF;
        GetDesignEnv().BkColor = 0;
        GetDesignEnv().DesignLoaded = 1;
        // Coverage counts any pixel unlike the corner one, so a painted origin marker would be
        // taken for part of the layer.
        GetEnvironment().OriginMarkerShown = false;
        SetViewHost(&host);
    }
    ~tagBENCHDESIGN()
    {
        // The host and the table are members, so the session must let go of them before they are
        // destroyed.
        SetViewHost(nullptr);
        SetCurrentLayerTable(nullptr);
    }
    // More than a getter: it also makes layer 0 visible and white, so the modes take their layer
    // from here.
    CLayer* Layer()
    {
        CLayer* l = table->GetLayer(0);
        l->Visibility = 1;
        l->FlashColor = 1;
        l->DrawColor = 1;
        return l;
    }
};

// The picture as a PNG file, 1024 rows at a time.
bool WritePng(const QImage& image, const char* path)
{
    constexpr int kBand = 1024;
    std::unique_ptr<IBandImageWriter> writer = MakeBandImageWriter("PNG");
    if (!writer || !writer->Open(path, image.width(), image.height()))
        return false;
    // The last band is cut to the rows left: 1080 rows go out as 1024 and 56. The image's own
    // bytes per line are passed as the stride, since QImage may pad its rows. Commit is reached
    // only when every band was written.
    for (int y = 0; y < image.height(); y += kBand)
        if (!writer->WriteRows(image.constScanLine(y), std::min(kBand, image.height() - y),
                               static_cast<int>(image.bytesPerLine())))
            return false;
    return writer->Commit();
}

double Coverage(const QImage& image)
{
    // A null image has no corner pixel and no area to divide by, so it counts as uncovered.
    if (image.isNull())
        return 0;
    // The mask drops the alpha byte, so only colour is compared. The corner is taken as
    // background; if an item covers it, the result is the share of pixels unlike that item
    // instead.
    const QRgb background = image.pixel(0, 0) & 0xFFFFFF;
    long long lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += (image.pixel(x, y) & 0xFFFFFF) != background ? 1 : 0;
    return static_cast<double>(lit) / (static_cast<double>(image.width()) * image.height());
}

// Returns 1 if the file does not open, the read does not return 1, the extents are empty, no
// window is made or the PNG is not saved; otherwise 0.
int Render(const char* path, int dpi, const char* png)
{
    tagBENCHDESIGN d;
    CLayer* layer = d.Layer();
    layer->importFormat = CloneReaderFormat(EnvFormats().Input(kFormatKindGerber));
    layer->SetFile(path);
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
    if (!source)
        return 1;
    // The file is already open here, so read_ms covers parsing and the extents but not the
    // opening.
    const auto t0 = Clock::now();
    CGerberReader reader;
    const int result = reader.Read(*source, layer, nullptr, false, 0, path);
    const TRct<int> e = layer->GetExtents(true);
    const auto t1 = Clock::now();
    if (result != 1 || e.IsEmpty())
        return 1;
    // One pixel per 1/dpi inch over the extents.
    const double inches = 2540000.0;
    // The edges are subtracted as doubles, since their difference may not fit an int. A width of
    // 5080000 at 1000 dpi gives 5080000 / 2540000 * 1000 + 1 = 2001 pixels; the 1 keeps a side of
    // zero length at one pixel.
    const int w = static_cast<int>((static_cast<double>(e.x2) - e.x1) / inches * dpi) + 1;
    const int h = static_cast<int>((static_cast<double>(e.y2) - e.y1) / inches * dpi) + 1;
    const ViewWindowId window = d.host.AddWindow(w, h);
    if (!window)
        return 1;
    SetCurrentView(window, false);
    SetViewWindowRect(e);
    NewScale();
    auto& port = static_cast<CQImageDrawPort&>(*d.host.WindowPort(window));
    PaintView(d.table.get(), port, nullptr);
    const auto t2 = Clock::now();
    const bool saved = WritePng(port.Image(), png);
    const auto t3 = Clock::now();
    std::printf("{\"items\": %lld, \"width\": %d, \"height\": %d, \"read_ms\": %.1f, \"render_ms\": %.1f, "
                "\"png_ms\": %.1f, \"saved\": %s, \"coverage\": %.5f}\n",
                static_cast<long long>(layer->GetSlotCount()), w, h, Ms(t0, t1), Ms(t1, t2), Ms(t2, t3),
                saved ? "true" : "false", Coverage(port.Image()));
    return saved ? 0 : 1;
}

int FullView(long flashes, long draws)
{
    tagBENCHDESIGN d;
    CLayer* layer = d.Layer();
    d.apertures.SetShape(10, ApShapeRound, 25400, 25400, 0, 0);
    d.apertures.SetShape(11, ApShapeRectangle, 152400, 101600, 0, 0);
    // The fixed seed gives the same layer on every run of a build, so times can be compared.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pos(0, 254000000);  // ten inches
    for (long i = 0; i < flashes; ++i)
        layer->AddFlash(TPt<int>(pos(rng), pos(rng)), 11, 0, 0, 0, false);
    for (long i = 0; i < draws; ++i) {
        const TPt<int> a(pos(rng), pos(rng));
        // Horizontal draws in 300 lengths, from 127000 up to 127000 + 299 * 2540 = 886460.
        layer->AddDraw(a, TPt<int>(a.x + 127000 + static_cast<int>(i % 300) * 2540, a.y), 10, 0, 0, 0, false);
    }
    // Done before the clock starts, so full_ms does not include this first pass over the items.
    layer->GetExtents(true);
    const ViewWindowId window = d.host.AddWindow(1920, 1080);
    auto& port = static_cast<CQImageDrawPort&>(*d.host.WindowPort(window));
    const auto t0 = Clock::now();
    SetCurrentView(window, false);
    CalcLimits();
    NewScale();
    PaintView(d.table.get(), port, nullptr);
    const auto t1 = Clock::now();
    // Taken now because the zoomed picture is painted into the same image.
    const double fullCoverage = Coverage(port.Image());
    const TRct<int> w = ViewWindow();
    // The sums and differences are formed in 64 bits, as two int edges can overflow. Half the new
    // width is a 200th of the old one: a window 300000000 wide gives hw = 1500000 and a new width
    // of 3000000, a hundredth, about the same centre.
    const long long cx = (static_cast<long long>(w.x1) + w.x2) / 2, cy = (static_cast<long long>(w.y1) + w.y2) / 2;
    const long long hw = (static_cast<long long>(w.x2) - w.x1) / 200, hh = (static_cast<long long>(w.y2) - w.y1) / 200;
    SetViewWindowRect(TRct<int>(static_cast<int>(cx - hw), static_cast<int>(cy - hh), static_cast<int>(cx + hw),
                                static_cast<int>(cy + hh)));
    // The new rectangle is already set, so zoom100_ms holds just the scale and the redraw.
    const auto t2 = Clock::now();
    NewScale();
    PaintView(d.table.get(), port, nullptr);
    const auto t3 = Clock::now();
    std::printf("{\"items\": %lld, \"full_ms\": %.1f, \"zoom100_ms\": %.1f, \"full_coverage\": %.4f, "
                "\"zoom_coverage\": %.4f}\n",
                static_cast<long long>(layer->GetSlotCount()), Ms(t0, t1), Ms(t2, t3), fullCoverage,
                Coverage(port.Image()));
    return 0;
}

int OpenView(const char* path)
{
    tagBENCHDESIGN d;
    CLayer* layer = d.Layer();
    layer->importFormat = CloneReaderFormat(EnvFormats().Input(kFormatKindGerber));
    layer->SetFile(path);
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
    if (!source)
        return 1;
    const auto t0 = Clock::now();
    CGerberReader reader;
    const int result = reader.Read(*source, layer, nullptr, false, 0, path);
    layer->GetExtents(true);
    const auto t1 = Clock::now();
    if (result != 1)
        return 1;
    const ViewWindowId window = d.host.AddWindow(1920, 1080);
    auto& port = static_cast<CQImageDrawPort&>(*d.host.WindowPort(window));
    // Read after the window is made, so view_cpu_ms leaves out making its image while view_ms,
    // counted from t1, includes it. open_ms runs from t0 and spans both the read and the view.
    const double cpu0 = ThreadCpuMs();
    SetCurrentView(window, false);
    CalcLimits();
    NewScale();
    PaintView(d.table.get(), port, nullptr);
    const auto t2 = Clock::now();
    const double cpu1 = ThreadCpuMs();
    std::printf("{\"items\": %lld, \"read_ms\": %.1f, \"view_ms\": %.1f, \"view_cpu_ms\": %.1f, \"open_ms\": %.1f, "
                "\"coverage\": %.4f}\n",
                static_cast<long long>(layer->GetSlotCount()), Ms(t0, t1), Ms(t1, t2), cpu1 - cpu0, Ms(t0, t2),
                Coverage(port.Image()));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    KeepHeapsGrown();  // as the program does
    // Painting needs the toolkit's application; no window is ever shown.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt gets an argument list of its own, so it cannot take any of the program's arguments.
    // QGuiApplication keeps a reference to the count, so these variables must live as long as app.
    // The platform variable is set above because the constructor reads it.
    int qtArgc = 1;
    char name[] = "view_bench";
    char* qtArgv[] = {name, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    // The argument count is tested first, so no mode reads past the end of argv. A known mode with
    // too few arguments falls through to the usage text and exit code 2.
    if (argc >= 5 && std::string(argv[1]) == "render")
        return Render(argv[2], std::atoi(argv[3]), argv[4]);
    if (argc >= 4 && std::string(argv[1]) == "full")
        return FullView(std::atol(argv[2]), std::atol(argv[3]));
    if (argc >= 3 && std::string(argv[1]) == "open")
        return OpenView(argv[2]);
    if (argc >= 3 && std::string(argv[1]) == "coverage") {
        // gerbv's picture at 1000 dpi is larger than the reader takes by default.
        QImageReader::setAllocationLimit(0);
        // The limit has to be lifted before this load. A file that cannot be read gives a null
        // image, printed as 0 by 0 with coverage 0, and exit code 1.
        QImage image(QString::fromUtf8(argv[2]));
        std::printf("{\"width\": %d, \"height\": %d, \"coverage\": %.5f}\n", image.width(), image.height(),
                    Coverage(image));
        return image.isNull() ? 1 : 0;
    }
    std::fprintf(
        stderr, "usage: %s render <gerber> <dpi> <out.png> | full <flashes> <draws> | open <gerber> | coverage <png>\n",
        argv[0]);
    return 2;
}
