// HP-GL, DPF and IDF imports on generated files of n records, one JSON line per run with the
// time and the peak resident size:
//   hpgl <n> [hp2xx]  n PU/PD instructions imported onto a layer; with "hp2xx" Debian's hp2xx
//                     converts the same file to EPS in the same run (its time and the ratio)
//   dpf <n>           n flash and draw records, both passes
//   idf <n>           a board file of n drilled holes, read into its records
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "apertures/ApertureList.h"
#include "fab/PolyItemConvert.h"
#include "appsvc/Env.h"
#include "io/dpf/read/DpfImport.h"
#include "io/hpgl/HpglImport.h"
#include "io/idf/IdfReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "platform/Heap.h"

#include "PeakRss.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// A small pseudo-random walk, the same for every run.
struct Walk {
    // The fixed seed makes each run of a mode produce the same input for the same n, so times from
    // different runs compare.
    unsigned state = 12345;
    // A linear congruential step modulo 2^32, relying on unsigned wraparound. The shift drops the
    // low eight bits, which repeat with short periods under such a modulus. The result lies in
    // 0..range-1, so range must be above zero. From the seed the state becomes 3554416254, and
    // Next(40000) gives 13884438 % 40000 = 4438.
    int Next(int range)
    {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<unsigned>(range));
    }
};

// The empty design an import writes into. The table holds the address of the aperture list, so
// apertures must stay declared first: it is then built before the table and destroyed after it.
struct Design {
    CApertureList apertures{true};
    CLayerTable table{&apertures};
    Design()
    {
        // These three calls set process-wide state, so they come before the table is reset and its
        // layers are set up.
        SetDesignLayers(&LayerTableDesignLayers());
        SetItemPolygons(&ProgramItemPolygons());
        SetDefaultLayerCount(kMinDefaultLayers);
        table.Reset(0);
        table.InitAllLayers(false);
    }
    // Counts layer 0 alone, the layer that Hpgl and Dpf hand to their importers.
    long long Items() { return table.GetLayer(0)->CountItems(false, ITEM_LIST_END); }
};

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string("px-bench-") + name)).string();
}

// Times the import from opening the file to the importer's destruction, since the inner block ends
// before t1 is taken. A failed hp2xx run changes only the printed figures; the exit code follows
// the import.
int Hpgl(long long n, bool withHp2xx)
{
    // The importer and hp2xx both take a path, so this input goes to disk, while the other two
    // modes parse text in memory.
    const std::string path = TempPath("import.plt");
    {
        std::ofstream out(path, std::ios::binary);
        out << "IN;SP1;";
        Walk w;
        // One pen-up move and then three pen-down strokes, repeated: n = 8 gives 2 PU and 6 PD.
        for (long long i = 0; i < n; ++i)
            out << (i % 4 == 0 ? "PU" : "PD") << w.Next(40000) << ',' << w.Next(30000) << ';';
        out << "PU;SP0;";
    }
    Design d;
    tagHPGLIN settings;
    // The peak never falls, so it is sampled before the import too; only a rise between the two
    // figures can be put down to the import.
    const long before = BenchPeakRssKb();
    const auto t0 = Clock::now();
    bool ok = false;
    {
        CHpglImport run(d.table, *d.table.GetLayer(0), settings);
        ok = run.Run(path);
    }
    const auto t1 = Clock::now();
    const long peak = BenchPeakRssKb();
    double other = -1;
    if (withHp2xx) {
        const std::string eps = TempPath("import.eps");
        const std::string command = "hp2xx -q -m eps -f " + eps + " " + path + " >/dev/null 2>&1";
        const auto h0 = Clock::now();
        // The measured time includes starting the shell and the process as well as the conversion.
        const int rc = std::system(command.c_str());
        const auto h1 = Clock::now();
        // -1 marks hp2xx as not run or failed, and the ratio is then printed as 0. Otherwise the
        // ratio is import time over hp2xx time: 50 ms against 200 ms prints 0.25.
        other = rc == 0 ? Ms(h0, h1) : -1;
        std::filesystem::remove(eps);
    }
    std::printf("{\"format\": \"hpgl\", \"n\": %lld, \"ok\": %s, \"items\": %lld, \"ms\": %.1f, \"hp2xx_ms\": %.1f, "
                "\"ratio\": %.2f, \"peak_kb_before\": %ld, \"peak_kb\": %ld}\n",
                n, ok ? "true" : "false", d.Items(), Ms(t0, t1), other, other > 0 ? Ms(t0, t1) / other : 0.0, before,
                peak);
    std::filesystem::remove(path);
    return ok ? 0 : 1;
}

int Dpf(long long n)
{
    std::ostringstream out;
    out << "U=IN\nA10=C,0.01\nA11=R,0.02,0.03\n";
    Walk w;
    // Each record selects its aperture again before its flash or draw, so the reader switches
    // aperture at every record and the text has 2n + 3 lines. Coordinates stay below 10 by 8
    // inches.
    for (long long i = 0; i < n; ++i) {
        const double x = w.Next(100000) / 10000.0, y = w.Next(80000) / 10000.0;
        if (i % 2 == 0)
            out << "A11\nF" << x << ',' << y << '\n';
        else
            out << "A10\nD" << x << ',' << y << '\n';
    }
    Design d;
    const long before = BenchPeakRssKb();
    const auto t0 = Clock::now();
    bool ok = false;
    {
        CDpfImport run(d.table, *d.table.GetLayer(0), DpfSettings{});
        // out.str() copies the text, so one copy of the input is part of the measured time.
        ok = run.Read(out.str(), false);
    }
    const auto t1 = Clock::now();
    std::printf("{\"format\": \"dpf\", \"n\": %lld, \"ok\": %s, \"items\": %lld, \"ms\": %.1f, \"peak_kb_before\": %ld, "
                "\"peak_kb\": %ld}\n",
                n, ok ? "true" : "false", d.Items(), Ms(t0, t1), before, BenchPeakRssKb());
    return ok ? 0 : 1;
}

int Idf(long long n)
{
    std::ostringstream out;
    // The outline repeats its first point to close the 10000 by 8000 rectangle. The section left
    // open here takes the holes written below, which all fall inside it.
    out << ".HEADER\nBOARD_FILE 3.0 \"bench\" 2027/01/02.10:00:00 1\nboard THOU\n.END_HEADER\n"
           ".BOARD_OUTLINE ECAD\n62.0\n0 0 0 0\n0 10000 0 0\n0 10000 8000 0\n0 0 8000 0\n0 0 0 0\n"
           ".END_BOARD_OUTLINE\n.DRILLED_HOLES\n";
    Walk w;
    for (long long i = 0; i < n; ++i)
        out << (i % 3 == 0 ? "12.0 " : "35.0 ") << w.Next(10000) << ' ' << w.Next(8000)
            << (i % 3 == 0 ? " PTH BOARD VIA ECAD\n" : " PTH U1 PIN ECAD\n");
    out << ".END_DRILLED_HOLES\n";
    Design d;
    const long before = BenchPeakRssKb();
    const auto t0 = Clock::now();
    std::size_t holes = 0;
    bool ok = false;
    // A CIdfError from the parse goes to stderr and leaves ok false, so the JSON line is still
    // printed and the exit code is 1.
    try {
        CImportIDF idf(out.str(), true);
        ok = idf.Read();
        for (const auto& r : idf.Records())
            holes += r->holes.size();
    } catch (const CIdfError& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    const auto t1 = Clock::now();
    std::printf("{\"format\": \"idf\", \"n\": %lld, \"ok\": %s, \"holes\": %zu, \"ms\": %.1f, \"peak_kb_before\": %ld, "
                "\"peak_kb\": %ld}\n",
                n, ok ? "true" : "false", holes, Ms(t0, t1), before, BenchPeakRssKb());
    // The hole count must match as well, so a read that reports success but loses or doubles
    // records still fails the run.
    return ok && holes == static_cast<std::size_t>(n) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    KeepHeapsGrown();  // as the program does
    if (argc >= 3) {
        const std::string mode = argv[1];
        // atoll gives 0 for text that is not a number, which the n > 0 tests send on to the usage
        // message and exit code 2.
        const long long n = std::atoll(argv[2]);
        if (n > 0 && mode == "hpgl")
            return Hpgl(n, argc >= 4 && std::string(argv[3]) == "hp2xx");
        if (n > 0 && mode == "dpf")
            return Dpf(n);
        if (n > 0 && mode == "idf")
            return Idf(n);
    }
    std::fprintf(stderr, "usage: %s hpgl|dpf|idf <n> [hp2xx]\n", argv[0]);
    return 2;
}
