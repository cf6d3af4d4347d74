// A file (or an ODB++ job folder) to an opened design, as File > Open makes it: for an IPC-2581
// file the reader's pass and step build, the temporary design file written with the physical
// nets, and that file opened by the native reader with the stack-up and requirement sets handed
// to the design; for an ODB++ job the unpacking, the domain build, its design file and the open.
//   open <file>   one JSON line: the time, the process's peak resident size, the design's used
//                 layers and its external nets
// bench/ipc2581.py runs it beside the bare expat pass of ipc2581_bench, bench/odb.py beside
// odb_bench's domain build.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/PeakRss.h"
#include "layers/LayerTable.h"
#include "netlist/external/ExternalNets.h"
#include "shell/Document.h"
#include "shell/Ports.h"
#include "shell/Startup.h"

namespace {}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::string(argv[1]) != "open") {
        std::fprintf(stderr, "usage: %s open <file>\n", argv[0]);
        return 2;
    }
    InstallProgramPorts();
    if (!InitializeProgram())
        return 1;
    CLayerTable& design = *GetLayerTable();
    const auto t0 = std::chrono::steady_clock::now();
    const DocumentOpen opened = OpenDocumentFile(argv[2], design);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    int layers = 0;
    for (int i = 0; i < design.GetCount(); ++i)
        layers += !design.GetLayer(i)->IsUnused();
    const CExternalNets* nets = GetExternalNets();
    std::printf("{\"ms\": %.1f, \"peak_rss_kb\": %ld, \"count\": %d, \"nets\": %zu}\n", ms, BenchPeakRssKb(), layers,
                nets ? nets->Nets().size() : (std::size_t)0);
    return opened == DocumentOpen::Opened ? 0 : 1;
}
