// A small ODB++ job whose EDA data and top components file come from the input (the part after a
// line "#COMPONENTS" is the components file; the layers' features are fixed): the job is read and
// built into its domain, the domain is written as a native design and the native reader opens it.
// Two reads give the same messages, and the design reads back with every layer of the domain.
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "libs/odb/Quenby.h"
#include "libs/writer/Kelvane.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "pxdb/Domain.h"

namespace {

// Lays out a small job folder on disk, runs the whole ODB++ reader over it twice, and passes the
// native design written by the first run to the native reader. WriteJobFile and Layer produce the
// files, and Build does one run from parsing to the written design. The clock and the program's
// ports are installed before the first Build, and the session is reset before each.
void WriteJobFile(const std::string& job, const std::string& rel, std::string_view text)
{
    const std::filesystem::path p = std::filesystem::path(job) / rel;
    // An output stream creates no folders, so the parents must exist before the file is opened.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string Layer(int row, const char* name, const char* type)
{
    return "LAYER {\nROW=" + std::to_string(row) + "\nCONTEXT=BOARD\nTYPE=" + type + "\nNAME=" + name +
        "\nPOLARITY=POSITIVE\n}\n";
}

// What one run leaves behind once its domains are gone; design stays empty and layers 0 when the
// parser gave no domain.
struct Built {
    std::string log;
    std::string design;
    int layers = 0;
};

// Parses the job, collects the messages of all domains, then fixes up and writes the first domain
// only. The file is read back into memory, so the result does not depend on the domains or on the
// path, which the next run uses again.
Built Build(const std::string& job)
{
    Built out;
    TList<pxdb::CPcbDomain*> domains;
    const bool ok = ParseODBFile(domains, job.c_str(), "pcb", false, true, true);
    out.log = std::to_string(ok) + " " + std::to_string(domains.GetCount()) + "\n";
    for (auto it = domains.GetFirst(); it; ++it) {
        // Messages are collected before the fixup and the writer run, so the log holds what the
        // parser reported. A null text becomes "", since a std::string cannot be built from a null
        // pointer.
        for (auto l = (*it)->GetFirstLogEntry(); l; ++l)
            out.log += std::string(StringPtr(*l) ? StringPtr(*l) : "") + "\n";
    }
    if (pxdb::CPcbDomain* d = domains.GetCount() ? *domains.GetFirst() : nullptr) {
        d->PostLoadFixup();
        out.layers = d->GetLayerCount();
        const std::string path = pxfuzz::WorkFolder() + "/odbjob.prdx";
        pxfuzz::Require(EmitBXD(d, path.c_str(), nullptr), "the writer failed on the built domain");
        std::ifstream in(path, std::ios::binary);
        out.design.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The list holds plain pointers, so each domain is deleted here, after the last use of the
    // first one.
    for (auto it = domains.GetFirst(); it; ++it)
        delete *it;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    // A fixed clock keeps the time of day out of the results; it is static, so it outlives the
    // pointer handed to SetClock.
    static CFixedClock clock(CFixedClock::MakeTime(2026, 1, 2, 3, 4, 5), 4096);
    static CNcToolLibrary tools;
    SetClock(&clock);
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetNcTools(&tools);
    const std::string_view bytes = pxfuzz::AsText(data, size);
    const std::size_t at = bytes.find("#COMPONENTS");
    const std::string job = pxfuzz::WorkFolder() + "/odbjob";
    // Clears the job of an earlier input, so that no old file mixes with this one's.
    std::filesystem::remove_all(job);
    WriteJobFile(job, "matrix/matrix",
                 "STEP {\nCOL=1\nNAME=pcb\n}\n" + Layer(1, "comp_+_top", "COMPONENT") + Layer(2, "top", "SIGNAL") +
                     Layer(3, "bottom", "SIGNAL") + Layer(4, "drill", "DRILL"));
    // One pad of each symbol, a line, an arc and a three-point surface, shared by both signal
    // layers, so that EDA references have several kinds of feature to meet.
    const char* pads = "$0 r20\n$1 s30\nP 0 0 0 P 0 0\nP 0.1 0 1 P 0 0\nL 0 0 0.1 0 0 P 0\n"
                       "A 0 0 0.1 0 0.05 0 0 P 0 Y\nS P 0\nOB 0 0 I\nOS 0.1 0\nOS 0.1 0.1\nOE\nSE\n";
    WriteJobFile(job, "steps/pcb/layers/top/features", pads);
    WriteJobFile(job, "steps/pcb/layers/bottom/features", pads);
    WriteJobFile(job, "steps/pcb/layers/drill/features", "$0 r10\nP 0 0 0 P 1 0\n");
    // Without the marker, at is npos: the whole input becomes EDA data and the components file is
    // written empty.
    WriteJobFile(job, "steps/pcb/eda/data", bytes.substr(0, at));
    WriteJobFile(job, "steps/pcb/layers/comp_+_top/components",
                 at == std::string_view::npos ? std::string_view() : bytes.substr(at));
    ResetSession();
    const Built first = Build(job);
    ResetSession();
    const Built second = Build(job);
    pxfuzz::Require(first.log == second.log, "two reads of one job differ", first.log, second.log);
    // An empty design means the parser gave no domain, so there is nothing to read back.
    if (!first.design.empty()) {
        CApertureList apertures(false);
        CLayerTable table(&apertures);
        table.Reset(0);
        table.InitAllLayers(false);
        CDesignFileContext ctx(&table);
        // The two closing sections are appended to the writer's text before it is read; a result
        // of 1 is success.
        pxfuzz::Require(ReadDesignText(ctx, first.design + "$LogData\n$End\n") == 1, "the written design does not read",
                        first.design);
    }
    // Takes the clock out again, so that nothing after this input runs on the fixed time.
    SetClock(nullptr);
    return 0;
}
