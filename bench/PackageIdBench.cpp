// PARTIDBYPACKAGE without prompts on a board's pad layers tiled side by side until they hold the
// pads asked for, with the shipped package definitions. One JSON line: pads, tiles, parts made,
// parts per tile, the run's time and the peak RSS.
//   package_id_bench <top pad layer> <bottom pad layer> <pads> [library]
// With "library" the run is PARTIDBYLIB's instead, with a library made on the board: the package
// run on the untiled board makes the footprints and the reference parts, which are deleted before
// the tiling; the line adds the recall (reference parts found again in every tile, same footprint,
// side and centre within the footprint's tolerance).
// bench/run.sh package-id and library-id run it on the LimeSDR panel's pad masters at 10^4,
// 3 x 10^4 and 10^5.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include "assembly/identify/PackageIdRun.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/parts/PartRecord.h"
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
#include "model/PartBlock.h"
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

// A part by what the recall compares: footprint, side and centre.
struct PlacedPart {
    int footprint = 0;
    bool top = true;
    TPt<int> centre;
};

std::vector<PlacedPart> Placed(CLayerTable& design)
{
    std::vector<PlacedPart> out;
    for (const CPartBlock* part : design.GetPartBlocks())
        out.push_back({static_cast<int>(part->FootPrintId), part->Top != 0, PartCentroid(*part)});
    return out;
}

// Reference parts found again in each tile: a found part of the same footprint and side whose
// centre lies within the footprint's tolerance of the reference's, moved by the tile.
long FoundAgain(CLayerTable& design, const std::vector<PlacedPart>& reference, long tiles, int step)
{
    constexpr int kCell = 25400;
    std::multimap<std::tuple<int, int, int, bool>, TPt<int>> found;
    for (const PlacedPart& p : Placed(design))
        found.emplace(std::make_tuple(p.footprint, p.centre.x / kCell, p.centre.y / kCell, p.top), p.centre);
    const CFootPrintLibrary& library = GetFootPrintLibrary(design);
    long right = 0;
    for (long t = 0; t < tiles; ++t)
        for (const PlacedPart& r : reference) {
            const CFootPrint* fp = library.FindFootPrintById(r.footprint);
            const int tolerance = fp ? fp->tolerance : 2540;
            const TPt<int> at(r.centre.x + static_cast<int>(t * step), r.centre.y);
            bool hit = false;
            for (int dx = -1; dx <= 1 && !hit; ++dx)
                for (int dy = -1; dy <= 1 && !hit; ++dy) {
                    const auto range = found.equal_range(std::make_tuple(r.footprint, at.x / kCell + dx, at.y / kCell + dy, r.top));
                    for (auto it = range.first; it != range.second && !hit; ++it)
                        hit = std::abs(it->second.x - at.x) <= tolerance && std::abs(it->second.y - at.y) <= tolerance;
                }
            right += hit ? 1 : 0;
        }
    return right;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool byLibrary = argc == 5 && std::strcmp(argv[4], "library") == 0;
    if (argc != 4 && !byLibrary) {
        std::fprintf(stderr, "usage: %s <top pad layer> <bottom pad layer> <pads> [library]\n", argv[0]);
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
    CPartIdDlg& settings = LastPartIdSettings();
    settings = CPartIdDlg();
    settings.doNotPrompt = true;
    std::vector<PlacedPart> reference;
    if (byLibrary) {
        if (!IdentifyPartsByPackageDefinitions(design, {}))
            return 1;
        reference = Placed(design);
        design.DeleteAllPartBlocks();
        for (const auto& fp : GetFootPrintLibrary(design).footprints)
            fp->selected = 1;
    }
    for (long t = 1; t < tiles; ++t) {
        const TPt<int> offset(static_cast<int>(t * step), 0);
        for (const Pad& p : topPads)
            top->AddFlash(p.at + offset, p.dcode, 0, 0, 0, false);
        for (const Pad& p : bottomPads)
            bottom->AddFlash(p.at + offset, p.dcode, 0, 0, 0, false);
    }
    const auto t0 = std::chrono::steady_clock::now();
    if (byLibrary) {
        const PartIdSummary summary = IdentifyPartsFromLibrary(design, settings);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (summary.failed)
            return 1;
        const size_t parts = design.GetPartBlocks().size();
        const long right = FoundAgain(design, reference, tiles, step);
        const double wantedParts = static_cast<double>(reference.size()) * static_cast<double>(tiles);
        std::printf("{\"pads\": %ld, \"tiles\": %ld, \"footprints\": %zu, \"reference\": %zu, \"parts\": %zu, "
                    "\"right\": %ld, \"recall\": %.4f, \"ms\": %.1f, \"peak_rss_kb\": %ld}\n",
                    base * tiles, tiles, GetFootPrintLibrary(design).GetCount(), reference.size(), parts, right,
                    wantedParts > 0 ? static_cast<double>(right) / wantedParts : 0.0, ms, BenchPeakRssKb());
        return 0;
    }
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
