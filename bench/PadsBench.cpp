// ParsePadsFile on generated boards of 10^3 to 10^5 parts and as many nets: each part a placed
// copy of one of a few decals with a reference designator, each net a pin pair and a short route
// with a via. BM_ParsePadsFile reads the file into a design domain; BM_ImportPads is the whole
// import up to the design file (read, PostLoadFixup, EmitBXD), as File > Import PADS ASCII does
// before it opens that file. The complexity fits report how the times grow with the part count.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "core/Session.h"
#include "libs/pads/Durnet.h"
#include "libs/writer/Kelvane.h"
#include "pxdb/Domain.h"

namespace {

std::string Board(long parts)
{
    std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/pads_bench_" +
        std::to_string(parts) + ".asc";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return std::string();
    std::fputs("!PADS-POWERPCB-V9.4-MILS\n*MISC*\nLAYER MILS\n{\nLAYER 1\n{\nLAYER_NAME Top\nLAYER_TYPE ROUTING\n"
               "COMPONENT Y\n}\nLAYER 2\n{\nLAYER_NAME Bottom\nLAYER_TYPE ROUTING\nCOMPONENT Y\n}\n}\n*VIA*\n"
               "VIA 12 2\n-2 24 R\n0 24 R\n*PARTDECAL*\n",
               f);
    for (int d = 0; d < 8; ++d)
        std::fprintf(f, "D%d I 0 0 1 2 1 0 0\nOPEN 2 8 1\n-50 0\n50 0\nT-50 0 -50 0 1\nT50 0 50 0 2\nPAD 0 1\n"
                        "-2 %d R\n", d, 40 + d);
    std::fputs("*PARTTYPE*\n", f);
    for (int d = 0; d < 8; ++d)
        std::fprintf(f, "T%d D%d UND 0 0 0 0\n", d, d);
    std::fputs("*PART*\n", f);
    for (long i = 0; i < parts; ++i)
        std::fprintf(f, "R%ld T%ld %ld %ld 0 U N 0 -1 0 -1 1\nVALUE 0 80 0 1 50 5 N LEFT UP\nRegular\nRef.Des.\n", i,
                     i % 8, (i % 1000) * 200, (i / 1000) * 200);
    std::fputs("*ROUTE*\n", f);
    for (long i = 0; i < parts; ++i) {
        const long x = (i % 1000) * 200, y = (i / 1000) * 200;
        std::fprintf(f, "*SIGNAL* N%ld\nR%ld.2 R%ld.1\n%ld %ld 1 8 0\n%ld %ld 1 8 0 VIA\n%ld %ld 2 8 0\n", i, i,
                     (i + 1) % parts, x + 50, y, x + 100, y + 50, x + 150, y);
    }
    std::fputs("*END*\n", f);
    return std::fclose(f) == 0 ? path : std::string();
}

void BM_ParsePadsFile(benchmark::State& state)
{
    const std::string path = Board(state.range(0));
    if (path.empty()) {
        state.SkipWithError("cannot write the board");
        return;
    }
    for (auto _ : state) {
        ResetSession();
        TList<pxdb::CPcbDomain*> domains;
        const bool ok = ParsePadsFile(domains, path.c_str());
        benchmark::DoNotOptimize(ok);
        for (auto it = domains.GetFirst(); it; ++it)
            delete *it;
    }
    state.SetComplexityN(state.range(0));
    std::remove(path.c_str());
}
BENCHMARK(BM_ParsePadsFile)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ImportPads(benchmark::State& state)
{
    const std::string path = Board(state.range(0));
    if (path.empty()) {
        state.SkipWithError("cannot write the board");
        return;
    }
    const std::string out = path + ".prdx";
    for (auto _ : state) {
        ResetSession();
        TList<pxdb::CPcbDomain*> domains;
        bool ok = ParsePadsFile(domains, path.c_str()) && domains.GetCount() > 0;
        if (ok) {
            pxdb::CPcbDomain* domain = *domains.GetFirst();
            domain->PostLoadFixup();
            ok = EmitBXD(domain, out.c_str(), nullptr);
        }
        for (auto it = domains.GetFirst(); it; ++it)
            delete *it;
        if (!ok) {
            state.SkipWithError("the import failed");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
    std::remove(path.c_str());
    std::remove(out.c_str());
}
BENCHMARK(BM_ImportPads)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
