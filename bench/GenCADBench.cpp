// The GenCAD reader and importer on generated files: `gen <file> <lines>` writes a board of about
// that many lines (pads, pad stacks, shapes, components, signals, routes and planes in proportion);
// `run <file>` reads it into the record model, imports the model into a design domain and writes
// the design file as the program's import does (beside the board, ".prdx" added), and prints one
// JSON line with the lines read, the records, the time of each step and the peak RSS.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/PeakRss.h"
#include "io/import/cad/ApertureCallbacks.h"
#include "libs/gencad/GenCADImporter.h"
#include "libs/gencad/GenCADReader.h"
#include "libs/gencad/MirrorFirstGuard.h"
#include "libs/writer/Kelvane.h"
#include "pxdb/DbBase.h"
#include "pxdb/Domain.h"

namespace {

int Generate(const char* path, long lines)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return 1;
    // Per component: a signal of 3 lines, a component of 5, 20 route lines, and one route in 50 a
    // plane of 2 lines; the libraries are small.
    const long components = lines / 28 > 1 ? lines / 28 : 1;
    std::fputs("$HEADER\nGENCAD 1.4\nUNITS INCH\n$ENDHEADER\n$BOARD\nLINE 0 0 10 0\nLINE 10 0 10 10\n"
               "LINE 10 10 0 10\nLINE 0 10 0 0\n$ENDBOARD\n$PADS\nPAD P1 ROUND 0.03\nCIRCLE 0 0 0.03\n$ENDPADS\n"
               "$PADSTACKS\nPADSTACK S1 0.03\nPAD P1 TOP 0 0\nPAD P1 BOTTOM 0 0\n$ENDPADSTACKS\n$SHAPES\nSHAPE R\n"
               "LINE -0.05 -0.02 0.05 -0.02\nPIN 1 S1 -0.04 0 TOP 0 0\nPIN 2 S1 0.04 0 TOP 0 0\n$ENDSHAPES\n"
               "$COMPONENTS\n",
               f);
    for (long i = 0; i < components; ++i)
        std::fprintf(f, "COMPONENT R%ld\nPLACE %.4f %.4f\nLAYER TOP\nROTATION 0\nSHAPE R 0 0\n", i,
                     (double)(i % 1000) * 0.01, (double)(i / 1000) * 0.01);
    std::fputs("$ENDCOMPONENTS\n$SIGNALS\n", f);
    for (long i = 0; i < components; ++i)
        std::fprintf(f, "SIGNAL N%ld\nNODE R%ld 1\nNODE R%ld 2\n", i, i, (i + 1) % components);
    std::fputs("$ENDSIGNALS\n$TRACKS\nTRACK T1 0.008\n$ENDTRACKS\n$ROUTES\n", f);
    for (long i = 0; i < components; ++i) {
        std::fprintf(f, "ROUTE N%ld\nTRACK T1\nLAYER TOP\n", i);
        for (int k = 0; k < 17; ++k)
            std::fprintf(f, "LINE %.4f %.4f %.4f %.4f\n", k * 0.01, i * 0.001, (k + 1) * 0.01, i * 0.001);
        if (i % 50 == 0)
            std::fprintf(f, "PLANE PL%ld\nRECTANGLE %.4f %.4f 0.05 0.05\n", i, (double)(i % 1000) * 0.01,
                         (double)(i / 1000) * 0.01);
    }
    std::fputs("$ENDROUTES\n", f);
    return std::fclose(f) == 0 ? 0 : 1;
}

int Run(const char* path)
{
    // The writer asks the program for the aperture texts, as the program's import sets it up.
    SetApertureCallbacks();
    pxdb::CPcbDomain domain;
    domain.SetHostInfo(new pxdb::CHostInfo);
    pxdb::VARIABLE format = pxdb::VARIABLE::Int(1);  // GenCAD
    domain.GetHostInfo()->Do(pxdb::DoAction::Set, pxdb::PropId::HostFormat, format);
    ambery::CGenCADReader reader;
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = reader.ReadFile(&domain, path);
    const auto t1 = std::chrono::steady_clock::now();
    bool imported = false;
    {
        ambery::MirrorFirstGuard mirrorFirst;
        ambery::CGenCADImporter importer(true);
        imported = ok && importer.Import(reader, &domain);
    }
    const auto t2 = std::chrono::steady_clock::now();
    bool written = false;
    if (imported) {
        domain.PostLoadFixup();
        written = EmitBXD(&domain, (std::string(path) + ".prdx").c_str(), nullptr);
    }
    const auto t3 = std::chrono::steady_clock::now();
    const ambery::CGenCADModel& m = reader.GetModel();
    std::printf("{\"ok\": %s, \"imported\": %s, \"written\": %s, \"lines\": %d, \"components\": %d, \"routes\": %zu, "
                "\"objects\": %lld, \"ms\": %.1f, \"import_ms\": %.1f, \"write_ms\": %.1f, \"peak_rss_mb\": %.1f}\n",
                ok ? "true" : "false", imported ? "true" : "false", written ? "true" : "false", reader.GetLineNumber(),
                m.m_components.GetCount(), m.m_routes.size(), domain.GetObjTable().GetEntryCount(),
                std::chrono::duration<double, std::milli>(t1 - t0).count(),
                std::chrono::duration<double, std::milli>(t2 - t1).count(),
                std::chrono::duration<double, std::milli>(t3 - t2).count(), BenchPeakRssKb() / 1024.0);
    return ok && imported && written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::string(argv[1]) == "gen")
        return Generate(argv[2], std::atol(argv[3]));
    if (argc >= 3 && std::string(argv[1]) == "run")
        return Run(argv[2]);
    std::fprintf(stderr, "usage: %s gen <file> <lines> | run <file>\n", argv[0]);
    return 2;
}
