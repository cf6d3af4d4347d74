// Parts bound to their pads on generated GenCAD boards of n parts on a grid: two-pin surface parts
// on the top (pads and paste), every fourth on the bottom, every tenth a two-pin through-hole part
// (pads on both sides and a drill hit, its footprint's pins made through-hole after the import).
//   gen <file> <parts>  writes the board
//   run <file>          opens it as File > Open does (the import ends with the association), then
//                       times, each on its own: the association of every part again after all
//                       pins were freed (AssociateImportedParts), the save of the design file,
//                       its reopen, and the saved design merged into itself; one JSON line with
//                       the parts, the parts left unassociated, the times and the peak RSS
// bench/run.sh parts runs it over 10^3 to 10^5 parts.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartAssociation.h"
#include "assembly/parts/PartRecord.h"
#include "bench/PeakRss.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignMerge.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "shell/Document.h"
#include "shell/Ports.h"
#include "shell/Startup.h"

namespace {

int Generate(const char* path, long parts)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return 1;
    const long columns = std::max(1L, static_cast<long>(std::ceil(std::sqrt(static_cast<double>(parts)))));
    const double pitch = 0.1;
    const double side = static_cast<double>(columns) * pitch + 0.2;
    std::fprintf(f,
                 "$HEADER\nGENCAD 1.4\nUNITS INCH\n$ENDHEADER\n$BOARD\nLINE -0.1 -0.1 %.4f -0.1\n"
                 "LINE %.4f -0.1 %.4f %.4f\nLINE %.4f %.4f -0.1 %.4f\nLINE -0.1 %.4f -0.1 -0.1\n$ENDBOARD\n",
                 side, side, side, side, side, side, side, side);
    std::fputs("$PADS\nPAD P1 ROUND 0.02\nCIRCLE 0 0 0.01\nPAD P2 RECTANGULAR 0\nRECTANGLE -0.01 -0.008 0.02 0.016\n"
               "$ENDPADS\n$PADSTACKS\nPADSTACK T1 0.012\nPAD P1 TOP 0 0\nPAD P1 BOTTOM 0 0\n"
               "PADSTACK S1 0\nPAD P2 TOP 0 0\nPAD P2 SOLDERPASTE_TOP 0 0\n$ENDPADSTACKS\n$SHAPES\n"
               "SHAPE \"R\"\nINSERT SMD\nPIN \"1\" S1 -0.025 0 TOP 0 0\nPIN \"2\" S1 0.025 0 TOP 0 0\n"
               "SHAPE \"J\"\nINSERT TH\nPIN \"1\" T1 -0.025 0 TOP 0 0\nPIN \"2\" T1 0.025 0 TOP 0 0\n"
               "$ENDSHAPES\n$COMPONENTS\n",
               f);
    for (long i = 0; i < parts; ++i) {
        const bool through = i % 10 == 9;
        const bool bottom = !through && i % 4 == 3;
        std::fprintf(f, "COMPONENT \"%s%ld\"\nDEVICE \"DEV_%s\"\nPLACE %.4f %.4f\nLAYER %s\nROTATION 0\nSHAPE \"%s\" %s\n",
                     through ? "J" : "R", i, through ? "J" : "R", static_cast<double>(i % columns) * pitch,
                     static_cast<double>(i / columns) * pitch, bottom ? "BOTTOM" : "TOP", through ? "J" : "R",
                     bottom ? "MIRRORX FLIP" : "0 0");
    }
    std::fputs("$ENDCOMPONENTS\n$DEVICES\nDEVICE \"DEV_R\"\nPART \"R\"\nDEVICE \"DEV_J\"\nPART \"J\"\n$ENDDEVICES\n", f);
    return std::fclose(f) == 0 ? 0 : 1;
}

double Since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

int Unassociated(const CLayerTable& design)
{
    int n = 0;
    for (const CPartBlock* part : design.GetPartBlocks())
        n += part->Unassociated ? 1 : 0;
    return n;
}

// Bound slots of every pin: top, bottom, paste top, paste bottom, drill.
std::string BoundSlots(const CLayerTable& design)
{
    long n[kPartPinSlots] = {};
    for (const CPartBlock* part : design.GetPartBlocks())
        for (const tagPARTPIN& pin : part->GetPins())
            for (int slot = 0; slot < kPartPinSlots; ++slot)
                n[slot] += pin.uid[static_cast<size_t>(slot)] ? 1 : 0;
    std::string out = "[";
    for (int slot = 0; slot < kPartPinSlots; ++slot)
        out += (slot ? ", " : "") + std::to_string(n[slot]);
    return out + "]";
}

int Run(const std::string& path)
{
    InstallProgramPorts();
    if (!InitializeProgram())
        return 1;
    SetSavePrompt(false);
    CLayerTable& design = *GetLayerTable();
    auto t0 = std::chrono::steady_clock::now();
    if (OpenDocumentFile(path, design) != DocumentOpen::Opened)
        return 1;
    const double openMs = Since(t0);
    const size_t parts = design.GetPartBlocks().size();
    const int leftByImport = Unassociated(design);

    // The import writes every footprint pin as surface mounted (its footprints have no drill
    // size): the pins of "J" are made through-hole, so that its parts take their drill hits and
    // bottom pads.
    if (CFootPrintLibrary* library = FindFootPrintLibrary(design))
        if (CFootPrint* fp = library->FindFootPrintByName("J"))
            for (CPin& pin : fp->pins)
                pin.mountType = PIN_MOUNT_THROUGH;
    // Every pin freed, then the association of the import once more.
    for (CPartBlock* part : design.GetPartBlocks()) {
        for (tagPARTPIN& pin : part->MutablePins())
            for (int slot = 0; slot < kPartPinSlots; ++slot)
                ClearPinSlot(pin, &design, static_cast<uint32_t>(part->DrlLyr), slot);
        part->Unassociated = true;
    }
    t0 = std::chrono::steady_clock::now();
    const int associated = AssociateImportedParts(design);
    const double associateMs = Since(t0);
    const std::string slots = BoundSlots(design);

    const std::string saved = path + ".prdx";
    t0 = std::chrono::steady_clock::now();
    if (SaveDesignAs(design, saved) != DocumentSave::Saved)
        return 1;
    const double saveMs = Since(t0);
    t0 = std::chrono::steady_clock::now();
    if (OpenDocumentFile(saved, design) != DocumentOpen::Opened)
        return 1;
    const double reopenMs = Since(t0);
    // The saved design merged into itself: every part comes again with a new Id.
    CDesignFileContext merge(&design);
    TRct<int> extents;
    t0 = std::chrono::steady_clock::now();
    if (!PrepareMergeDesign(merge, saved, false, extents) || !MergeDesignFile(merge, saved, TPt<int>(0, 0)))
        return 1;
    const double mergeMs = Since(t0);
    const size_t afterMerge = design.GetPartBlocks().size();
    std::printf("{\"parts\": %zu, \"left_by_import\": %d, \"associated\": %d, \"left_after_reopen\": %d, "
                "\"slots\": %s, \"open_ms\": %.1f, \"associate_ms\": %.1f, \"save_ms\": %.1f, \"reopen_ms\": %.1f, "
                "\"merge_ms\": %.1f, \"parts_after_merge\": %zu, \"peak_rss_kb\": %ld}\n",
                parts, leftByImport, associated, Unassociated(design), slots.c_str(), openMs, associateMs, saveMs,
                reopenMs, mergeMs, afterMerge, BenchPeakRssKb());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "gen" && argc == 4)
        return Generate(argv[2], std::atol(argv[3]));
    if (mode == "run" && argc == 3)
        return Run(argv[2]);
    std::fprintf(stderr, "usage: %s gen <file> <parts> | run <file>\n", argv[0]);
    return 2;
}
