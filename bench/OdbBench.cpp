// The ODB++ reader: `gen <file> <records>` writes a features file of about that many records
// (pads, lines, arcs, texts and surfaces in proportion); `run <file>` reads it as a layer's
// features and prints one JSON line with the lines, the features and the time; `job <path>
// [step]` reads a job folder or archive layers-only and prints the time and the result; `design
// <path> [step]` reads it whole (EDA data, padstacks, parts, nets) and adds the domain's object
// count, the peak resident size and the time of each phase (the reader's status texts); `genjob
// <folder> <nets>` writes a job of that many two-pin nets with ten top-layer features each
// (pads, trace segments), one component per net, EDA data and a components file; `genshared
// <folder> <parts>` a job whose parts share one large net.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bench/PeakRss.h"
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

bool WriteText(const std::filesystem::path& p, const std::string& text)
{
    std::filesystem::create_directories(p.parent_path());
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// The grid 0.1 in apart on which the bench jobs place their components, row by row.
struct BenchGrid {
    explicit BenchGrid(long count)
        : perRow(std::max(1L, static_cast<long>(std::ceil(std::sqrt(static_cast<double>(count))))))
    {}
    std::pair<double, double> operator()(long c) const
    {
        return {0.1 * static_cast<double>(c % perRow), 0.1 * static_cast<double>(c / perRow)};
    }
    long perRow;
};

// The bench jobs' matrix: one step, a component layer and two signal layers.
std::string BenchMatrix()
{
    std::string matrix = "STEP {\nCOL=1\nNAME=pcb\n}\n";
    const std::pair<const char*, const char*> layers[] = {
        {"comp_+_top", "COMPONENT"}, {"top", "SIGNAL"}, {"bottom", "SIGNAL"}};
    for (int row = 0; row < 3; ++row)
        matrix += "LAYER {\nROW=" + std::to_string(row + 1) + "\nCONTEXT=BOARD\nTYPE=" + layers[row].second +
            "\nNAME=" + layers[row].first + "\nPOLARITY=POSITIVE\n}\n";
    return matrix;
}

// Net n joins pin 1 of component n to pin 2 of component n + 1 (on a grid 0.1 in apart) by eight
// trace segments; each component's two pads are features of the top layer.
int GenerateJob(const char* folder, long nets)
{
    namespace fs = std::filesystem;
    const fs::path job(folder);
    std::error_code ec;
    fs::remove_all(job, ec);
    const BenchGrid at(nets);
    const std::string matrix = BenchMatrix();
    std::string features = "UNITS=INCH\n$0 s20\n$1 r8\n", eda = "HDR bench\nLYR top bottom\n",
                components = "UNITS=INCH\n";
    char line[256];
    long feature = 0;
    for (long c = 0; c < nets; ++c) {
        const auto [x, y] = at(c);
        std::snprintf(line, sizeof line, "P %.4f %.4f 0 P 0 0\nP %.4f %.4f 0 P 0 0\n", x - 0.02, y, x + 0.02, y);
        features += line;
    }
    feature = 2 * nets;
    for (long n = 0; n < nets; ++n) {
        const auto [x0, y0] = at(n);
        const auto [x1, y1] = at((n + 1) % nets);
        const double ax = x0 - 0.02, bx = x1 + 0.02;
        std::snprintf(line, sizeof line,
                      "NET N%ld\nSNT TOP T %ld 0\nFID C 0 %ld\nSNT TOP T %ld 1\nFID C 0 %ld\nSNT TRC\n", n, n, 2 * n,
                      (n + 1) % nets, 2 * ((n + 1) % nets) + 1);
        eda += line;
        for (int k = 0; k < 8; ++k) {
            const double t0 = k / 8.0, t1 = (k + 1) / 8.0;
            std::snprintf(line, sizeof line, "L %.5f %.5f %.5f %.5f 1 P 0\n", ax + (bx - ax) * t0, y0 + (y1 - y0) * t0,
                          ax + (bx - ax) * t1, y0 + (y1 - y0) * t1);
            features += line;
            std::snprintf(line, sizeof line, "FID C 0 %ld\n", feature++);
            eda += line;
        }
    }
    eda += "PKG R2 0.04 -0.03 -0.015 0.03 0.015\nRC -0.03 -0.015 0.06 0.03\nPIN 1 S -0.02 0\nSQ -0.02 0 0.01\n"
           "PIN 2 S 0.02 0\nSQ 0.02 0 0.01\n";
    for (long c = 0; c < nets; ++c) {
        const auto [x, y] = at(c);
        std::snprintf(line, sizeof line,
                      "CMP 0 %.4f %.4f 0 N R%ld RES\nTOP 0 %.4f %.4f 0 N %ld 0 1\nTOP 1 %.4f %.4f 0 N %ld 1 2\n", x, y,
                      c, x - 0.02, y, c, x + 0.02, y, (c + nets - 1) % nets);
        components += line;
    }
    const bool ok = WriteText(job / "matrix/matrix", matrix) &&
        WriteText(job / "steps/pcb/layers/top/features", features) &&
        WriteText(job / "steps/pcb/layers/bottom/features", "UNITS=INCH\n") &&
        WriteText(job / "steps/pcb/layers/comp_+_top/components", components) &&
        WriteText(job / "steps/pcb/eda/data", eda);
    std::printf("{\"nets\": %ld, \"features\": %ld}\n", nets, feature);
    return ok ? 0 : 1;
}

// One large net, as a board's ground is: pin 2 of each of n components is in GND, by its own
// toeprint subnet and a trace subnet of eight segments to the pad; pin 1 is alone in net N<c>.
int GenerateSharedJob(const char* folder, long parts)
{
    namespace fs = std::filesystem;
    const fs::path job(folder);
    std::error_code ec;
    fs::remove_all(job, ec);
    const BenchGrid at(parts);
    const std::string matrix = BenchMatrix();
    std::string features = "UNITS=INCH\n$0 s20\n$1 r8\n", eda = "HDR bench\nLYR top bottom\n",
                components = "UNITS=INCH\n", ground = "NET GND\n";
    char line[256];
    for (long c = 0; c < parts; ++c) {
        const auto [x, y] = at(c);
        std::snprintf(line, sizeof line, "P %.4f %.4f 0 P 0 0\nP %.4f %.4f 0 P 0 0\n", x - 0.02, y, x + 0.02, y);
        features += line;
    }
    long feature = 2 * parts;
    for (long c = 0; c < parts; ++c) {
        const auto [x, y] = at(c);
        std::snprintf(line, sizeof line, "NET N%ld\nSNT TOP T %ld 0\nFID C 0 %ld\n", c, c, 2 * c);
        eda += line;
        std::snprintf(line, sizeof line, "SNT TOP T %ld 1\nFID C 0 %ld\nSNT TRC\n", c, 2 * c + 1);
        ground += line;
        for (int k = 0; k < 8; ++k) {
            const double x0 = x + 0.02 + 0.005 * k, x1 = x0 + 0.005;
            std::snprintf(line, sizeof line, "L %.5f %.5f %.5f %.5f 1 P 0\n", x0, y + 0.03, x1, y + 0.03);
            features += line;
            std::snprintf(line, sizeof line, "FID C 0 %ld\n", feature++);
            ground += line;
        }
    }
    eda += ground;
    eda += "PKG R2 0.04 -0.03 -0.015 0.03 0.015\nRC -0.03 -0.015 0.06 0.03\nPIN 1 S -0.02 0\nSQ -0.02 0 0.01\n"
           "PIN 2 S 0.02 0\nSQ 0.02 0 0.01\n";
    for (long c = 0; c < parts; ++c) {
        const auto [x, y] = at(c);
        std::snprintf(line, sizeof line,
                      "CMP 0 %.4f %.4f 0 N R%ld RES\nTOP 0 %.4f %.4f 0 N %ld 0 1\nTOP 1 %.4f %.4f 0 N %ld %ld 2\n", x,
                      y, c, x - 0.02, y, c, x + 0.02, y, parts, 2 * c);
        components += line;
    }
    const bool ok = WriteText(job / "matrix/matrix", matrix) &&
        WriteText(job / "steps/pcb/layers/top/features", features) &&
        WriteText(job / "steps/pcb/layers/bottom/features", "UNITS=INCH\n") &&
        WriteText(job / "steps/pcb/layers/comp_+_top/components", components) &&
        WriteText(job / "steps/pcb/eda/data", eda);
    std::printf("{\"nets\": %ld, \"features\": %ld}\n", parts + 1, feature);
    return ok ? 0 : 1;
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

// The phase a status text starts: the file reads by kind, the build steps by their text.
std::string PhaseOf(const std::string& text)
{
    if (text.rfind("Reading ", 0) == 0) {
        for (const char* kind : {"eda/data", "features", "components", "matrix"})
            if (text.find(kind) != std::string::npos)
                return std::string("read ") + kind;
        return "read other";
    }
    return text.empty() ? "start" : text;
}

int Design(const char* path, const char* step)
{
    SetOdbMessageCallback([](const std::string& msg, bool) { std::fprintf(stderr, "%s\n", msg.c_str()); });
    using Clock = std::chrono::steady_clock;
    std::map<std::string, double> phases;
    std::string phase = "start";
    Clock::time_point since = Clock::now();
    SetOdbProgressCallback([&](const OdbProgress& p) {
        if (p.kind != OdbProgress::Text)
            return;
        const Clock::time_point now = Clock::now();
        phases[phase] += std::chrono::duration<double, std::milli>(now - since).count();
        phase = PhaseOf(p.text);
        since = now;
    });
    TList<pxdb::CPcbDomain*> domains;
    const auto t0 = Clock::now();
    since = t0;
    const bool ok = ParseODBFile(domains, path, step, false, true, true);
    const auto t1 = Clock::now();
    phases[phase] += std::chrono::duration<double, std::milli>(t1 - since).count();
    SetOdbProgressCallback({});
    long long objects = 0;
    for (auto it = domains.GetFirst(); it; ++it)
        objects += (*it)->GetObjTable().GetEntryCount();
    std::string phaseJson;
    for (const auto& [name, ms] : phases)
        phaseJson += (phaseJson.empty() ? "\"" : ", \"") + name + "\": " + std::to_string(ms);
    std::printf("{\"ok\": %s, \"domains\": %d, \"objects\": %lld, \"ms\": %.1f, \"peak_kb\": %ld, \"phases\": {%s}}\n",
                ok ? "true" : "false", domains.GetCount(), objects,
                std::chrono::duration<double, std::milli>(t1 - t0).count(), BenchPeakRssKb(), phaseJson.c_str());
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
    if (cmd == "genjob" && argc == 4)
        return GenerateJob(argv[2], std::atol(argv[3]));
    if (cmd == "genshared" && argc == 4)
        return GenerateSharedJob(argv[2], std::atol(argv[3]));
    if (cmd == "run" && argc == 3)
        return Run(argv[2]);
    if (cmd == "job" && (argc == 3 || argc == 4))
        return Job(argv[2], argc == 4 ? argv[3] : nullptr);
    if (cmd == "design" && (argc == 3 || argc == 4))
        return Design(argv[2], argc == 4 ? argv[3] : nullptr);
    std::fprintf(stderr,
                 "usage: odb_bench gen <file> <records> | genjob <folder> <nets> | genshared <folder> <parts> | "
                 "run <file> | job <path> [step] | design <path> [step]\n");
    return 2;
}
