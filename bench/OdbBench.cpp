// The ODB++ reader: `gen <file> <records>` writes a features file of about that many records
// (pads, lines, arcs, texts and surfaces in proportion); `run <file>` reads it as a layer's
// features and prints one JSON line with the lines, the features and the time; `job <path>
// [step]` reads a job folder or archive layers-only and prints the time and the result; `design
// <path> [step]` reads it whole (EDA data, padstacks, parts, nets) and adds the domain's object
// count and the peak resident size.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Log.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/Quenby.h"
#include "pxdb/Domain.h"

namespace {

int Generate(const char* path, long records)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return 1;
    std::fputs("UNITS=INCH\n$0 r10\n$1 rect20x30xr5\n$2 oval10x20\n@0 .pad_usage\n", f);
    for (long i = 0; i < records; ++i) {
        const double x = (double)(i % 1000) * 0.01, y = (double)(i / 1000) * 0.01;
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
            std::fprintf(f, "P %.4f %.4f %ld P 0 %ld;0=1\n", x, y, i % 3, i % 8);
            break;
        case 4:
        case 5:
        case 6:
            std::fprintf(f, "L %.4f %.4f %.4f %.4f 0 P 0\n", x, y, x + 0.01, y);
            break;
        case 7:
            std::fprintf(f, "A %.4f %.4f %.4f %.4f %.4f %.4f 0 P 0 Y\n", x, y, x + 0.01, y, x + 0.005, y);
            break;
        case 8:
            std::fprintf(f, "T %.4f %.4f standard P 0 0.05 0.06 1 'R%ld'\n", x, y, i);
            break;
        default:
            std::fprintf(f, "S P 0\nOB %.4f %.4f I\nOS %.4f %.4f\nOC %.4f %.4f %.4f %.4f Y\nOE\nSE\n", x, y, x + 0.01,
                         y, x, y, x + 0.005, y);
            break;
        }
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

int Run(const char* path)
{
    quenby::COdbManager m("/bench", true, true);
    pxdb::CPcbDomain domain(StringId("bench"));
    m.SetDomain(&domain);
    quenby::CLayerFeaturesFile file(&m);
    file.SetLayerName(StringId("top"));
    file.SetLayerType(3);
    quenby::COdbFeatureParser p(&m, &file);
    const auto t0 = std::chrono::steady_clock::now();
    bool ok = p.OpenFile(path, true) && p.ReadFeatures();
    const auto t1 = std::chrono::steady_clock::now();
    ok = ok && m.errorCount == 0;
    std::printf("{\"ok\": %s, \"lines\": %d, \"features\": %d, \"ms\": %.1f}\n", ok ? "true" : "false",
                p.GetLineNumber(), file.GetFeatureCount(), std::chrono::duration<double, std::milli>(t1 - t0).count());
    return ok ? 0 : 1;
}

int Job(const char* path, const char* step)
{
    SetOdbMessageCallback([](const std::string& msg, bool) { std::fprintf(stderr, "%s\n", msg.c_str()); });
    TList<pxdb::CPcbDomain*> domains;
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = ParseODBFile(domains, path, step, true, true, true);
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("{\"ok\": %s, \"domains\": %d, \"ms\": %.1f}\n", ok ? "true" : "false", domains.GetCount(),
                std::chrono::duration<double, std::milli>(t1 - t0).count());
    for (auto it = domains.GetFirst(); it; ++it)
        delete *it;
    return ok ? 0 : 1;
}

int Design(const char* path, const char* step)
{
    SetOdbMessageCallback([](const std::string& msg, bool) { std::fprintf(stderr, "%s\n", msg.c_str()); });
    TList<pxdb::CPcbDomain*> domains;
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = ParseODBFile(domains, path, step, false, true, true);
    const auto t1 = std::chrono::steady_clock::now();
    long long objects = 0;
    for (auto it = domains.GetFirst(); it; ++it)
        objects += (*it)->GetObjTable().GetEntryCount();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("{\"ok\": %s, \"domains\": %d, \"objects\": %lld, \"ms\": %.1f, \"peak_kb\": %ld}\n",
                ok ? "true" : "false", domains.GetCount(), objects,
                std::chrono::duration<double, std::milli>(t1 - t0).count(), ru.ru_maxrss);
    for (auto it = domains.GetFirst(); it; ++it)
        delete *it;
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // The log's own lines (internal checks) are not part of the run.
    SetLogSink([](LOGENTRYTYPE, const std::string&) {});
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "gen" && argc == 4)
        return Generate(argv[2], std::atol(argv[3]));
    if (cmd == "run" && argc == 3)
        return Run(argv[2]);
    if (cmd == "job" && (argc == 3 || argc == 4))
        return Job(argv[2], argc == 4 ? argv[3] : nullptr);
    if (cmd == "design" && (argc == 3 || argc == 4))
        return Design(argv[2], argc == 4 ? argv[3] : nullptr);
    std::fprintf(stderr,
                 "usage: odb_bench gen <file> <records> | run <file> | job <path> [step] | design <path> [step]\n");
    return 2;
}
