// Assembly data on a generated board of n two-pin parts in a grid: the parts built from an
// external netlist naming every pad (IPC identification), then a BOM list and a centroid list of
// every part (one value in ten and one location in ten wrong) compared with them. One JSON line:
// parts, the three times and the peak RSS.
//   assembly_data_bench <parts>
// bench/run.sh assembly-data runs it at 10^3, 10^4 and 10^5 parts.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "assembly/bom/BomRecords.h"
#include "assembly/bom/CentroidPart.h"
#include "assembly/bom/PartCompare.h"
#include "assembly/identify/IpcIdentify.h"
#include "assembly/parts/PartRecord.h"
#include "bench/PeakRss.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PartBlock.h"
#include "netlist/external/ExternalNets.h"
#include "shell/Document.h"
#include "shell/Ports.h"
#include "shell/Startup.h"

namespace {

// Fractional milliseconds on the steady clock, which changes to the system time do not disturb.
double MsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

// Sets up the program, draws the board with its netlist, then times identification and the two
// comparisons in that order, since both lists are made from the parts that identification built.
// Returns 2 for wrong usage and 1 when a step fails; the JSON line is printed only when all steps
// succeeded.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <parts>\n", argv[0]);
        return 2;
    }
    const long n = std::atol(argv[1]);
    InstallProgramPorts();
    if (!InitializeProgram())
        return 1;
    SetSavePrompt(false);
    CLayerTable& design = *GetLayerTable();
    if (!NewDocument(design))
        return 1;
    CLayer* top = design.GetLayer(0);
    design.GetLayer(1)->Type = LT_BOTTOM;
    top->Type = LT_TOP;
    // Aperture 10 must exist before the flashes below use it. Its squares are 40000 wide and a
    // part's pads 100000 apart, so they do not touch.
    if (!design.GetApertureList()->SetShape(10, ApShapeSquare, 40000, 40000, ApTypeSMT, 0))
        return 1;
    CExternalNets* nets = CreateExternalNets();
    const long columns = 1000;
    for (long i = 0; i < n; ++i) {
        // Rows of 1000 parts keep the coordinates within int. Part 1234 falls in column 234 of row
        // 1, at (70200000, 300000).
        const TPt<int> at(static_cast<int>((i % columns) * 300000), static_cast<int>((i / columns) * 300000));
        const std::string ref = "R" + std::to_string(i + 1);
        for (int pin = 0; pin < 2; ++pin) {
            const TPt<int> p(at.x + pin * 100000, at.y);
            top->AddFlash(p, 10, 0, 0, 0, false);
            auto pt = std::make_unique<CExternalNetPt>();
            pt->location = p;
            pt->side = ExNetTop;
            pt->reference = StringId(ref);
            pt->pin = StringId(std::to_string(pin + 1));
            // Each pad gets a net of its own, such as N0_0 and N0_1, and its point lies exactly on
            // the flash centre.
            nets->AddPt(std::move(pt), StringId("N" + std::to_string(i) + "_" + std::to_string(pin)));
        }
    }
    // Set directly, as no net comparison is run here.
    GetEnvironment().NetCompareOk = true;
    GetDesignEnv().MacroRunning = 1;

    auto t0 = std::chrono::steady_clock::now();
    const IpcIdentifyResult built = IdentifyPartsFromIPC(design);
    const double ipcMs = MsSince(t0);
    // A run that built another number of parts gives no figures, since its times would not be for
    // n parts.
    if (built.built != n)
        return 1;

    std::vector<CBOMPart> bom;
    std::vector<CCentroidPart> centroids;
    bom.reserve(static_cast<std::size_t>(n));
    centroids.reserve(static_cast<std::size_t>(n));
    for (const CPartBlock* part : design.GetPartBlocks()) {
        // Chosen by the part's Id: 10, 20, 30 and so on. The same parts are wrong in both lists.
        const bool wrong = part->Id % 10 == 0;
        bom.push_back({part->RefDes, PartDeviceName(*part), "", "", wrong ? "10K" : "", ""});
        CCentroidPart c;
        c.refDes = part->RefDes;
        c.deviceName = PartDeviceName(*part);
        c.side = CENTROID_SIDE_TOP;
        c.location = PartPin1Location(*part, true);
        // The shift is more than three columns of the grid. Only the part's location moves; the
        // pins below are read from the part and keep their true places.
        if (wrong)
            c.location.x -= 1000000;
        for (int i = 0; i < PartPinCount(*part); ++i) {
            CCentroidPartPin pin;
            // A null name becomes an empty one, because a std::string cannot be assigned from a
            // null pointer.
            pin.name = PartPinName(*part, i) ? PartPinName(*part, i) : "";
            PartPinLocation(*part, i, pin.location);
            c.pins.push_back(pin);
        }
        centroids.push_back(std::move(c));
    }
    // The clock starts after both lists are complete, so making them is not counted. Building the
    // comparison model is, because it is constructed within the timed call.
    t0 = std::chrono::steady_clock::now();
    CAnalysisErrorList bomErrors;
    if (!RunBomComparison(design, CBomCompareModel(bom), bom, bomErrors))
        return 1;
    const double bomMs = MsSince(t0);
    t0 = std::chrono::steady_clock::now();
    // A separate list keeps the centroid count apart from the BOM errors.
    CAnalysisErrorList centroidErrors;
    if (!RunCentroidComparison(design, CCentroidCompareModel(centroids), centroids, centroidErrors))
        return 1;
    const double centroidMs = MsSince(t0);
    // The memory figure is the peak of the whole process, so it includes the generated board and
    // both lists, not just the timed steps.
    std::printf("{\"parts\": %ld, \"ipc_ms\": %.1f, \"bom_ms\": %.1f, \"bom_errors\": %d, \"centroid_ms\": %.1f, "
                "\"centroid_errors\": %d, \"peak_rss_kb\": %ld}\n",
                n, ipcMs, bomMs, bomErrors.GetCount(), centroidMs, centroidErrors.GetCount(), BenchPeakRssKb());
    return 0;
}
