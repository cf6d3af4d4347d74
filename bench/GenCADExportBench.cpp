// The GenCAD writer on generated designs of n pads (n / 10 nets, a tenth of the pads in through
// pairs over a drill, a part of four pins for every 20 pads), and the GenCAD reader on the file
// it writes: gathering, writing and reading timed apart, the peak RSS of the process after.
//   gencad_export_bench <pads> [file]   one line: pads nets bytes gather write read peak-RSS
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/gencad/write/GenCADExporter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "libs/gencad/GenCADReader.h"
#include "model/DesignLayers.h"
#include "model/PartBlock.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "pxdb/Domain.h"

namespace {

// Reads the clock when called, so it must directly follow the step being timed; anything in
// between is counted too.
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

// Builds the design untimed, then times gathering, writing and reading back one after the other.
// Exits with 2 for a bad pad count and 1 if the reader refuses the text.
int main(int argc, char** argv)
{
    const long pads = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    // At least 10 pads keep nets at 1 or more, which the modulo by nets below needs. At most 10^7
    // keep coordinates within int: side is then 3163, and 3162 * 254000 = 803148000. Text that is
    // not a number parses as 0 and is refused here.
    if (pads < 10 || pads > 10000000) {
        std::fprintf(stderr, "gencad_export_bench: the pad count must lie in 10..10^7\n");
        return 2;
    }
    ResetSession();
    // Static, so the library outlives every local of main while SetNcTools keeps pointing at it.
    static CNcToolLibrary tools;
    SetNcTools(&tools);
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    // Clears every layer's type first, so that only the three layers typed below have a role in
    // the export.
    for (int n = 0; n < design.GetCount(); ++n)
        design.GetLayer(n)->Type = LT_UNDEFINED;
    design.GetLayer(0)->SetType(LT_TOP, false);
    design.GetLayer(1)->SetType(LT_BOTTOM, false);
    design.GetLayer(2)->SetType(LT_NC, false);
    SetCurrentLayerTable(&design);
    CLayer& top = *design.GetLayer(0);
    CLayer& bottom = *design.GetLayer(1);
    CLayer& drill = *design.GetLayer(2);
    drill.GetNCToolTable()->AddSimpleTool(1, NC_TOOL_DRILL, 30000, NC_USAGE_BOTH, 0);
    // The index of the layer typed LT_NC above; the two must change together.
    GetDesignEnv().Netlists[0].DrillLayer = 2;
    const int round = apertures.FindOrAddRound(50000, true);
    const int trace = apertures.FindOrAddRound(10000, true);

    auto fp = std::make_unique<CFootPrint>(&GetFootPrintLibrary(design));
    fp->name = "SO4";
    std::vector<CPin> pins(4);
    for (int i = 0; i < 4; ++i) {
        pins[static_cast<size_t>(i)].name = StringId(std::to_string(i + 1));
        pins[static_cast<size_t>(i)].location = TPt<int>(i * 127000, 0);
        pins[static_cast<size_t>(i)].aperture = round;
    }
    fp->SetPins(std::move(pins));
    // The library takes the footprint over and fp is empty from here on, so the returned pointer
    // is the one to use.
    CFootPrint* footprint = GetFootPrintLibrary(design).AddFootPrint(std::move(fp));
    // The parts below read devices.front(), so the footprint needs a device before the loop.
    footprint->NewDevice("DEV_SO4");

    const long nets = pads / 10;
    const int pitch = 254000;
    // The extra 1 makes side * side exceed the pad count. Pads fill row by row: with 10000 pads
    // side is 101, and pad 250 lands in column 48 of row 2.
    const long side = static_cast<long>(std::sqrt(static_cast<double>(pads))) + 1;
    for (long i = 0; i < pads; ++i) {
        const TPt<int> at(static_cast<int>(i % side) * pitch, static_cast<int>(i / side) * pitch);
        // Net names cycle, so a net's pads lie far apart: with 10000 pads there are 1000 nets, and
        // pads 7, 1007 and 2007 are all on NET7.
        const uint64_t net = StringId("NET" + std::to_string(i % nets));
        top.AddFlash(at, round, 0, net, 0, false);
        if (i % 10 == 0) {
            bottom.AddFlash(at, round, 0, net, 0, false);
            drill.AddDrill(at, 1, 1, 0, 0, 0, false);
        } else {
            // The trace stops half a pitch to the right, short of the next pad, which belongs to
            // another net when there are two or more.
            top.AddDraw(at, TPt<int>(at.x + pitch / 2, at.y), trace, 0, net, 0, false);
        }
        // Every 20th pad is also a 10th one, so each part sits on a through pair. Pad 60 gives Id
        // 4, U4 and an angle of 270000, in thousandths of a degree.
        if (i % 20 == 0) {
            auto* part = new CPartBlock(&design);
            part->Id = static_cast<int32_t>(i / 20 + 1);
            part->RefDes = "U" + std::to_string(part->Id);
            part->FootPrintId = static_cast<uint32_t>(footprint->number);
            part->DeviceId = static_cast<uint32_t>(footprint->devices.front()->number);
            part->Unassociated = true;
            part->Location = at;
            part->SetAngle(static_cast<int32_t>(i / 20 % 4) * 90000);
            design.RegisterBlock(part);
        }
    }

    CGenCADExporter exporter(design);
    auto t0 = std::chrono::steady_clock::now();
    // Gathering comes first because WriteSections writes from what it collected; the footprint
    // pads are released only once the text exists.
    exporter.Gather();
    const double gather = Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    const std::string text = exporter.WriteSections();
    const double write = Seconds(t0);
    exporter.ReleaseFootprintPads();
    if (argc > 2)
        std::ofstream(argv[2], std::ios::binary) << text;

    pxdb::CPcbDomain domain;
    ambery::CGenCADReader reader;
    t0 = std::chrono::steady_clock::now();
    // Parses the text from memory into a domain of its own, so neither disk access nor the source
    // design enters the read time.
    const bool read = reader.ReadBuffer(&domain, text);
    const double readTime = Seconds(t0);

    rusage usage{};
    // ru_maxrss is in kilobytes on Linux. It covers the whole process, the generated design and
    // the text included.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%zu vias %zu shapes ", exporter.Vias().size(), exporter.Shapes().size());
    std::printf("%ld pads %ld nets %zu bytes gather %.3f s write %.3f s read %.3f s%s peak %.1f MB\n", pads, nets,
                text.size(), gather, write, readTime, read ? "" : " (refused)", usage.ru_maxrss / 1024.0);
    // The design is a local, so the global pointer to it is cleared before main destroys it.
    SetCurrentLayerTable(nullptr);
    return read ? 0 : 1;
}
