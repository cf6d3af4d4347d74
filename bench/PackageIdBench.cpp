// PARTIDBYPACKAGE without prompts on a board's pad layers tiled side by side until they hold the
// pads asked for, with the shipped package definitions. One JSON line: pads, tiles, parts made,
// parts per tile, the run's time and the peak RSS.
//   package_id_bench <top pad layer> <bottom pad layer> <pads>
// bench/run.sh package-id runs it on the LimeSDR panel's pad masters at 10^4, 3 x 10^4 and 10^5.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "assembly/identify/PackageIdRun.h"
#include "assembly/identify/PartIdentification.h"
#include "bench/PeakRss.h"
#include "core/TPt.h"
#include "io/FormatRegistry.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "shell/Document.h"
#include "shell/Ports.h"
#include "shell/Startup.h"

namespace {

bool LoadPads(const std::string& path, CLayer* layer)
{
    FileProbe probe;
    if (!CFormatRegistry::Probe(path, probe))
        return false;
    MakeGerberFormatReader()->Sniff(probe);
    auto fmt = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
    fmt->formatFlags |= kFmtOwnCopy;
    layer->importFormat = fmt;
    layer->SetFile(path.c_str());
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
    if (!source)
        return false;
    CGerberReader reader;
    reader.Read(*source, layer, nullptr, false, 0, path);
    return true;
}

struct Pad {
    TPt<int> at;
    int dcode;
};

std::vector<Pad> Flashes(CLayer* layer)
{
    std::vector<Pad> out;
    layer->ResetBrowser(false);
    for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext())
        if (item->GetType() == ITEM_FLASH)
            out.push_back({static_cast<CDbFlash*>(item)->GetLocation(), item->GetDCodeValue()});
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <top pad layer> <bottom pad layer> <pads>\n", argv[0]);
        return 2;
    }
    InstallProgramPorts();
    if (!InitializeProgram())
        return 1;
    SetSavePrompt(false);
    CLayerTable& design = *GetLayerTable();
    if (!NewDocument(design))
        return 1;
    CLayer* top = design.GetLayer(0);
    CLayer* bottom = design.GetLayer(1);
    top->Type = LT_TOP;
    bottom->Type = LT_BOTTOM;
    if (!LoadPads(argv[1], top) || !LoadPads(argv[2], bottom))
        return 1;
    const std::vector<Pad> topPads = Flashes(top), bottomPads = Flashes(bottom);
    const long base = static_cast<long>(topPads.size() + bottomPads.size());
    if (base == 0)
        return 1;
    int minX = INT_MAX, maxX = INT_MIN;
    for (const auto* pads : {&topPads, &bottomPads})
        for (const Pad& p : *pads) {
            minX = std::min(minX, p.at.x);
            maxX = std::max(maxX, p.at.x);
        }
    const long wanted = std::atol(argv[3]);
    const long tiles = std::max(1L, (wanted + base - 1) / base);
    const int step = maxX - minX + 500000;  // 5 mm between tiles
    for (long t = 1; t < tiles; ++t) {
        const TPt<int> offset(static_cast<int>(t * step), 0);
        for (const Pad& p : topPads)
            top->AddFlash(p.at + offset, p.dcode, 0, 0, 0, false);
        for (const Pad& p : bottomPads)
            bottom->AddFlash(p.at + offset, p.dcode, 0, 0, 0, false);
    }
    CPartIdDlg& settings = LastPartIdSettings();
    settings = CPartIdDlg();
    settings.doNotPrompt = true;
    const auto t0 = std::chrono::steady_clock::now();
    const auto result = IdentifyPartsByPackageDefinitions(design, {});
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!result)
        return 1;
    const size_t parts = design.GetPartBlocks().size();
    std::printf("{\"pads\": %ld, \"tiles\": %ld, \"parts\": %zu, \"parts_per_tile\": %.1f, \"ms\": %.1f, "
                "\"peak_rss_kb\": %ld}\n",
                base * tiles, tiles, parts, static_cast<double>(parts) / static_cast<double>(tiles), ms,
                BenchPeakRssKb());
    return 0;
}
