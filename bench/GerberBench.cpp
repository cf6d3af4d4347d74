// The Gerber reader on a generated RS-274-X layer: `gen <file> <scale>` writes the layer
// (scale 1: about a million flashes, a million draws, arcs, regions and one aperture macro;
// `gen-plain` the flashes and draws alone);
// `read <file>` reads it onto a design layer and prints one JSON line with the primitives read,
// the read's wall time, the CPU time of the reading thread and the process's peak memory before
// and after the read.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>

#include "apertures/ApertureList.h"
#include "bench/PeakRss.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/Heap.h"

namespace {

long PeakKb() { return BenchPeakRssKb(); }

// CPU time of the calling thread: the reader's own thread, whatever runs beside it.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int Generate(const char* path, double scale, bool plain)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return 1;
    const long flashes = static_cast<long>(1000000 * scale), draws = static_cast<long>(1000000 * scale);
    const long arcs = plain ? 0 : static_cast<long>(100000 * scale);
    const long regions = plain ? 0 : static_cast<long>(20000 * scale);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pos(0, 9999999);  // 2.5 format in inches: 0-99.99999
    std::fputs("G04 generated layer*\n%FSLAX25Y25*%\n%MOIN*%\n%AMTHERM*7,0,0,$1,$2,$3,45*%\n", f);
    std::fputs("%ADD10C,0.010*%\n%ADD11R,0.060X0.040*%\n%ADD12O,0.080X0.040*%\n%ADD13THERM,0.1X0.08X0.015*%\n", f);
    std::fputs("%LPD*%\nG01*\nD11*\n", f);
    for (long i = 0; i < flashes; ++i) {
        if (i == flashes / 2)
            std::fputs("D13*\n", f);
        std::fprintf(f, "X%dY%dD03*\n", pos(rng), pos(rng));
    }
    std::fputs("D10*\n", f);
    for (long i = 0; i < draws; ++i) {
        const int x = pos(rng), y = pos(rng);
        std::fprintf(f, "X%dY%dD02*\nX%dY%dD01*\n", x, y, x + 5000 + static_cast<int>(i % 300) * 100,
                     y + static_cast<int>(i % 7) * 1000);
    }
    std::fputs("G75*\n", f);
    for (long i = 0; i < arcs; ++i) {
        const int x = pos(rng), y = pos(rng);
        std::fprintf(f, "X%dY%dD02*\nG03X%dY%dI-5000J0D01*\n", x, y, x - 10000, y);
    }
    std::fputs("G01*\n", f);
    for (long i = 0; i < regions; ++i) {
        const int x = pos(rng), y = pos(rng);
        std::fprintf(f, "G36*\nX%dY%dD02*\nX%dY%dD01*\nX%dY%dD01*\nX%dY%dD01*\nX%dY%dD01*\nG37*\n", x, y, x + 20000, y,
                     x + 20000, y + 15000, x, y + 15000, x, y);
    }
    std::fputs("M02*\n", f);
    return std::fclose(f) == 0 ? 0 : 1;
}

int ReadLayer(const char* path)
{
    const long before = PeakKb();
    CApertureList apertures(true);
    SetDefaultLayerCount(kMinDefaultLayers);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    CLayer* layer = design.GetLayer(0);
    auto format = CloneReaderFormat(EnvFormats().Input(kFormatKindGerber));
    layer->importFormat = format;
    layer->SetFile(path);
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
    if (!source)
        return 1;
    const long designed = PeakKb();  // the empty design's own layers, before the read
    CGerberReader reader;
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuMs();
    const int result = reader.Read(*source, layer, nullptr, false, 0, path);
    const double cpu1 = ThreadCpuMs();
    const auto t1 = std::chrono::steady_clock::now();
    const long after = PeakKb();
    std::printf("{\"result\": %d, \"items\": %lld, \"ms\": %.1f, \"reader_cpu_ms\": %.1f, \"peak_kb_before\": %ld, "
                "\"peak_kb_design\": %ld, \"peak_kb\": %ld}\n",
                result, static_cast<long long>(layer->GetSlotCount()),
                std::chrono::duration<double, std::milli>(t1 - t0).count(), cpu1 - cpu0, before, designed, after);
    return result == 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    KeepHeapsGrown();  // as the program does
    if (argc >= 4 && std::string(argv[1]) == "gen")
        return Generate(argv[2], std::atof(argv[3]), false);
    if (argc >= 4 && std::string(argv[1]) == "gen-plain")
        return Generate(argv[2], std::atof(argv[3]), true);
    if (argc >= 3 && std::string(argv[1]) == "read")
        return ReadLayer(argv[2]);
    std::fprintf(stderr, "usage: %s gen|gen-plain <file> <scale> | read <file>\n", argv[0]);
    return 2;
}
