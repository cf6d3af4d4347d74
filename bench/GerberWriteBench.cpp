// The Gerber writer on a layer read from a file: `<in> <out> [threads]` reads the file onto a
// design layer, writes it back as RS-274-X in the file's units and digits (with the given number
// of threads, 0 or none for one per core), and prints one JSON line with the items, the read's
// and the write's wall times and the written file's size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "apertures/ApertureList.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "platform/Heap.h"

int main(int argc, char** argv)
{
    KeepHeapsGrown();  // as the program does
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <in.gbr> <out.gbr> [threads]\n", argv[0]);
        return 2;
    }
    CApertureList apertures(true);
    // As the program reads: the design current behind the design-layers port, so items are measured
    // with their apertures (a negative image's dark box holds its flashes whole).
    SetDesignLayers(&LayerTableDesignLayers());
    SetDefaultLayerCount(kMinDefaultLayers);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    CLayer* layer = design.GetLayer(0);
    layer->importFormat = CloneReaderFormat(EnvFormats().Input(kFormatKindGerber));
    layer->SetFile(argv[1]);
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(argv[1]);
    if (!source)
        return 1;
    CGerberReader reader;
    const auto t0 = std::chrono::steady_clock::now();
    const int read = reader.Read(*source, layer, nullptr, false, 0, argv[1]);
    const auto t1 = std::chrono::steady_clock::now();
    tagFILEFORMAT out = EnvFormats().Output(kFormatKindGerber);
    out.dialect = kDialectRS274X;
    out.metric = layer->importFormat->metric;
    out.integerDigits = std::clamp(layer->importFormat->integerDigits, 1, 6);
    out.decimalDigits = std::clamp(layer->importFormat->decimalDigits, 0, 6);
    out.zeroSuppression = kZeroLeading;
    out.comments = 0;
    tagGERBERWRITEOPTIONS options;
    options.threads = argc > 3 ? static_cast<unsigned>(std::clamp(std::atoi(argv[3]), 0, 1024)) : 0;
    CGerberWriter writer(out, options);
    const bool written = writer.WriteGerberLayer(design, 0, argv[2]);
    const auto t2 = std::chrono::steady_clock::now();
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(argv[2], ec);
    std::printf(
        "{\"read\": %d, \"written\": %d, \"items\": %lld, \"read_ms\": %.1f, \"write_ms\": %.1f, \"bytes\": %lld}\n",
        read, written ? 1 : 0, static_cast<long long>(layer->GetSlotCount()),
        std::chrono::duration<double, std::milli>(t1 - t0).count(),
        std::chrono::duration<double, std::milli>(t2 - t1).count(), ec ? -1LL : static_cast<long long>(bytes));
    return read == 1 && written ? 0 : 1;
}
