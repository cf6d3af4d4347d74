// The paste report's grouping of loose pads (pads without a part, as on a Gerber-only job) into
// rows by pitch, on generated paste layers of 10^3 to 10^6 pads of one D-code: 0402-like pad
// pairs 1 mm apart in 3 mm cells, and a fine-pitch array in every tenth cell; and on the LimeSDR
// mini panel's two paste layers as read from their Gerber files. The pads are made or read outside
// the timing; Google Benchmark fits the growth in pads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "stencil/report/PasteReportRows.h"

namespace {

std::vector<ReportPad> LoosePads(int64_t count)
{
    std::vector<ReportPad> pads;
    pads.reserve(static_cast<size_t>(count));
    const int cells = static_cast<int>(std::ceil(std::sqrt(double(count) / 2.0)));
    for (int c = 0; static_cast<int64_t>(pads.size()) < count; ++c) {
        const int x = (c % cells) * 762000, y = (c / cells) * 762000;
        auto add = [&](int px, int py) {
            ReportPad p;
            p.DCode = 10;
            p.X = px;
            p.Y = py;
            pads.push_back(p);
        };
        if (c % 10 == 9) {
            for (int k = 0; k < 8 && static_cast<int64_t>(pads.size()) < count; ++k)
                add(x + k * 127000, y);
        } else {
            add(x, y);
            if (static_cast<int64_t>(pads.size()) < count)
                add(x + 254000, y);
        }
    }
    return pads;
}

void BM_LoosePadRows(benchmark::State& state)
{
    const std::vector<ReportPad> made = LoosePads(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ReportPad> pads = made;
        PasteReportRows rows(1, 2540);
        state.ResumeTiming();
        benchmark::DoNotOptimize(rows.BuildLayer(0, pads, 1270000, {}).size());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_LoosePadRows)
    ->Name("PasteReportRows/LoosePads")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// The flashes of a Gerber file as report pads; none when it cannot be read.
std::vector<ReportPad> GerberPads(CLayerTable& table, int layer, const std::string& path)
{
    std::vector<ReportPad> pads;
    CLayer* l = table.GetLayer(layer);
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
    if (!l || !source)
        return pads;
    auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
    format->formatFlags |= kFmtOwnCopy;
    l->importFormat = format;
    l->SetFile(path.c_str());
    CGerberReader reader;
    if (reader.Read(*source, l, nullptr, false, 0, path.c_str()) != 1 || !l->HasStorage())
        return pads;
    for (int64_t k = 0; k < l->GetSlotCount(); ++k) {
        const CDbItem* it = l->GetItem(static_cast<int>(k));
        if (!it || it->GetType() != ITEM_FLASH)
            continue;
        ReportPad p;
        p.DCode = it->GetDCodeValue();
        p.X = it->GetLocation().x;
        p.Y = it->GetLocation().y;
        pads.push_back(p);
    }
    return pads;
}

void BM_LimeSdrPanelRows(benchmark::State& state)
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path folder =
        std::filesystem::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "gerber" / "altium-limesdr-mini-panel";
    CApertureList apertures(true);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    SetCurrentLayerTable(&table);
    const std::vector<ReportPad> top = GerberPads(table, 0, (folder / "LimeSDR_Mini_1v2_Rounded_panel.GTP").string());
    const std::vector<ReportPad> bottom = GerberPads(table, 1, (folder / "LimeSDR_Mini_1v2_Rounded_panel.GBP").string());
    if (top.empty() || bottom.empty()) {
        SetCurrentLayerTable(nullptr);
        state.SkipWithError("the LimeSDR mini panel's paste layers are absent");
        return;
    }
    std::size_t rowCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ReportPad> topPads = top, bottomPads = bottom;
        PasteReportRows rows(2, 1000);
        state.ResumeTiming();
        rows.BuildLayer(0, topPads, 127000, {});
        rows.BuildLayer(1, bottomPads, 127000, {});
        rowCount = rows.OrderAll(127000).size();
        benchmark::DoNotOptimize(rowCount);
    }
    state.counters["pads"] = double(top.size() + bottom.size());
    state.counters["rows"] = double(rowCount);
    state.SetItemsProcessed(state.iterations() * int64_t(top.size() + bottom.size()));
    SetCurrentLayerTable(nullptr);
}

BENCHMARK(BM_LimeSdrPanelRows)->Name("PasteReportRows/LimeSdrMiniPanel")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
