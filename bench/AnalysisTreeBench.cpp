// The Analysis tab's tree over one run of 10^4, 10^5 and 10^6 errors on 10 layers and of 20 error
// types: the load of the pass's DRC group by each group method, and 10^3 deletes of error items
// from the loaded group (the items found before), each relabelling the pass's nodes. Google Benchmark fits the growth
// over the sizes; peak memory is the process's maximum resident size, reported as a counter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "apertures/ApertureList.h"
#include "bench/PeakRss.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "navigator/AnalysisTree.h"
#include "platform/Settings.h"

namespace {

constexpr int kBenchLayers = 10;
constexpr int kBenchTypes = 20;

// An error on one layer.
class BenchError : public CAnalysisError {
public:
    BenchError(int type, int layer) : CAnalysisError(type), m_layer(layer) { m_fixState = 1; }
    CAnalysisError* Clone() const override { return new BenchError(m_type, m_layer); }
    int GetLayerCount() const override { return 1; }
    int GetLayerIndex(int) override { return m_layer; }

private:
    int m_layer;
};

struct BenchDesign {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    CAnalysisResults results;

    explicit BenchDesign(int64_t errors)
    {
        static const std::string settings =
            (std::filesystem::temp_directory_path() / "pradelix-analysis-tree-bench.ini").string();
        SetSettingsPath(settings);
        SetDesignLayers(&LayerTableDesignLayers());
        table.Reset(0);
        table.InitAllLayers(false);
        SetCurrentLayerTable(&table);
        auto* run = new CAnalysisErrorRun();
        run->name = StringId("DRC");
        auto* pass = new CAnalysisPass(false);
        pass->name = StringId("Pass");
        for (int64_t i = 0; i < errors; ++i) {
            auto* e = new BenchError(31 + static_cast<int>(i % kBenchTypes), static_cast<int>((i / 7) % kBenchLayers));
            e->AssignNewId();
            pass->Errors().Append(e);
        }
        run->AddPass(pass);
        results.runs.push_back(run);
    }
    ~BenchDesign()
    {
        SetCurrentLayerTable(nullptr);
        SetDesignLayers(nullptr);
    }
};

// Opens the run, its pass and its first group; the group.
AnaNode OpenGroup(CNavAnalysisTree& tree)
{
    tree.RefreshAnalysisTree();
    const AnaNode run = tree.Roots().front();
    tree.Expand(run);
    const AnaNode pass = tree.ChildrenOf(run).front();
    tree.Expand(pass);
    const AnaNode group = tree.ChildrenOf(pass).front();
    tree.Expand(group);
    return group;
}

void BM_GroupLoad(benchmark::State& state)
{
    const int method = static_cast<int>(state.range(0));
    BenchDesign design(state.range(1));
    CNavAnalysisTree tree(design.results);
    tree.SetGroupMethod(method);
    for (auto _ : state) {
        const AnaNode group = OpenGroup(tree);
        benchmark::DoNotOptimize(group);
    }
    state.SetComplexityN(state.range(1));
    state.counters["peak_rss_kb"] = static_cast<double>(BenchPeakRssKb());
}

void BM_Deletes(benchmark::State& state)
{
    // One iteration: the design and its loaded group are made before the timed part.
    BenchDesign design(state.range(0));
    CNavAnalysisTree tree(design.results);
    tree.SetGroupMethod(kAnaGroupLayerType);
    const AnaNode group = OpenGroup(tree);
    std::vector<AnaNode> items;
    const auto& errors = design.results.runs[0]->Passes()[0]->Errors().Errors();
    for (size_t i = 0; i < 1000 && i < errors.size(); ++i)
        items.push_back(tree.FindErrorItemById(group, errors[i * (errors.size() / 1000)]->GetId()));
    for (auto _ : state)
        for (AnaNode item : items)
            tree.DeleteAnalysisErrorItem(item);
    state.SetComplexityN(state.range(0));
    state.counters["peak_rss_kb"] = static_cast<double>(BenchPeakRssKb());
}

void GroupLoadArgs(benchmark::internal::Benchmark* b)
{
    for (int method = 0; method < 5; ++method)
        for (int64_t n : {10000, 100000, 1000000})
            b->Args({method, n});
}

}  // namespace

BENCHMARK(BM_GroupLoad)->Apply(GroupLoadArgs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Deletes)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
