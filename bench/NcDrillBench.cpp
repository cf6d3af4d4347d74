// The NC reader and writer on a generated Excellon program: `gen <file> <scale>` writes it (scale
// 1: a million hits in 20 tools and 20,000 routs); `run <file> <out>` reads it onto an NC layer,
// writes the layer back as Excellon 2 to <out>, and prints one JSON line with the items read and
// the read and write times.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "apertures/ApertureList.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "io/nc/NcExport.h"
#include "io/nc/NcImport.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Heap.h"

namespace {

// Returns 0 on success and 1 on failure, which main passes on as the exit code.
int Generate(const char* path, double scale)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return 1;
    // A scale of 0.01 gives 10,000 hits and 200 routs, and each of the 20 tools then gets 500
    // hits.
    const long hits = static_cast<long>(1000000 * scale), routs = static_cast<long>(20000 * scale);
    // The seed is fixed, so runs of one build at the same scale write the same program and their
    // times can be compared.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pos(0, 999999);  // 2.4 inch, trailing zeros kept: 0-99.9999
    std::fputs("M48\nINCH,TZ\n", f);
    for (int t = 1; t <= 20; ++t)
        std::fprintf(f, "T%02dC%.4f\n", t, 0.008 + t * 0.004);
    std::fputs("T21C0.0625\n%\nG05\n", f);
    for (int t = 1; t <= 20; ++t) {
        std::fprintf(f, "T%02d\n", t);
        for (long i = 0; i < hits / 20; ++i)
            std::fprintf(f, "X%dY%d\n", pos(rng), pos(rng));
    }
    std::fputs("T21\n", f);
    for (long i = 0; i < routs; ++i) {
        const int x = pos(rng), y = pos(rng);
        // Each rout is an L: move to the start, lower the tool, cut along X, cut along Y, raise
        // the tool. With four decimals, 5000 is 0.5 inch per leg.
        std::fprintf(f, "G00X%dY%d\nM15\nG01X%dY%d\nG01X%dY%d\nM16\n", x, y, x + 5000, y, x + 5000, y + 5000);
    }
    std::fputs("M30\n", f);
    // fclose writes out what is still buffered, so a full disk may show up only in its result.
    return std::fclose(f) == 0 ? 0 : 1;
}

int Run(const char* path, const char* out)
{
    // Static because its address is installed for the whole program and is not taken back when Run
    // returns.
    static CNcToolLibrary library;
    SetNcTools(&library);
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(true);
    SetDefaultLayerCount(kMinDefaultLayers);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    CLayer* layer = design.GetLayer(0);
    // A copy of the environment's drill format, so the dialect set below stays local. The same
    // copy serves the import and the export.
    tagFILEFORMAT format = EnvFormats().Input(kFormatKindDrill);
    format.dialect = kNcExcellon2;
    const auto t0 = std::chrono::steady_clock::now();
    ImportNCFile(path, *layer, format, true, nullptr, true, false);
    const auto t1 = std::chrono::steady_clock::now();
    std::string text;
    ExportNCLayerText(format, *layer, tagNCEXPORTOPTIONS{}, text);
    std::FILE* f = std::fopen(out, "wb");
    // The test of f comes first, so fwrite is not reached when the output could not be opened. A
    // short write also counts as failure.
    const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f)
        std::fclose(f);
    // Taken after fclose, so the write time covers building the text, writing it and flushing it
    // to the file.
    const auto t2 = std::chrono::steady_clock::now();
    std::printf("{\"items\": %lld, \"read_ms\": %.1f, \"write_ms\": %.1f, \"ms\": %.1f}\n",
                static_cast<long long>(layer->GetSlotCount()),
                std::chrono::duration<double, std::milli>(t1 - t0).count(),
                std::chrono::duration<double, std::milli>(t2 - t1).count(),
                std::chrono::duration<double, std::milli>(t2 - t0).count());
    // The JSON line is printed even when the output failed; only the exit code tells the two cases
    // apart.
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    KeepHeapsGrown();  // as the program does
    if (argc >= 4 && std::string(argv[1]) == "gen")
        return Generate(argv[2], std::atof(argv[3]));
    if (argc >= 4 && std::string(argv[1]) == "run")
        return Run(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s gen <file> <scale> | run <file> <out>\n", argv[0]);
    return 2;
}
