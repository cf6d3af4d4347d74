// IPC-2581 files through the reader's entry in its three passes (the first byte picks the pass):
// nothing fails the process, and two reads of the same bytes give the same domains, logs and object
// counts. The design pass's first domain (its step built) is written as a native design and read
// back by the native reader.
#include <cstdio>
#include <map>
#include <string>

#include "DesignRoundTrip.h"
#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "libs/ipc2581/Mivvet.h"
#include "libs/ipc2581/ReqSetElement.h"
#include "libs/ipc2581/StepScanner.h"
#include "libs/writer/Kelvane.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "pxdb/Domain.h"
#include "pxdb/Layers.h"
#include "pxdb/stackup/StackupModel.h"

namespace {

void DumpStackup(pxdb::CStackup* s, std::string& out)
{
    if (!s)
        return;
    out += std::string("stackup ") + StringPtr(s->name) + " " + std::to_string(s->thickness) + " " +
        std::to_string(s->whereMeasured) + "\n";
    for (pxdb::CStackupGroup* g : s->groups) {
        out += "group " + std::to_string(g->layers.GetCount()) + " " + std::to_string(g->reqSets.GetCount()) + "\n";
        for (pxdb::CStackupLayer* l : g->layers)
            out += std::string("layer ") + StringPtr(l->name) + " " + std::to_string(l->thickness) + "\n";
    }
}

void DumpSets(TList<pxdb::CReqSet*>* sets, std::string& out)
{
    if (!sets)
        return;
    for (pxdb::CReqSet* s : *sets) {
        out += std::string("set ") + StringPtr(s->name);
        for (pxdb::CReqSetEntry* e : s->entries)
            out += " " + std::to_string(e->GetKind()) + ":" + std::to_string(e->properties.GetCount());
        out += "\n";
    }
}

// The domain written and opened again by the native reader.
void WriteAndOpen(pxdb::CPcbDomain* domain)
{
    domain->PostLoadFixup();
    pxfuzz::RequireDesignReadsBack(*domain, "ipc2581.prdx");
}

// How many objects of each class the domain holds (parts, pad stacks, nets, bills, points).
void DumpObjects(pxdb::CPcbDomain* d, std::string& out)
{
    std::map<std::string, int> counts;
    pxdb::CFilteredIter it(d);
    for (it(); it.Get(); ++it)
        ++counts[it.Get()->GetClassName()];
    for (auto b = d->GetFirstBom(); b; ++b)
        ++counts["bill"];
    if (d->GetHostInfo())
        for (const pxdb::CPhyNetGroup& g : d->GetHostInfo()->GetPhyNetGroups())
            for (const pxdb::CPhyNet& n : g.nets)
                counts["point"] += (int)n.points.size();
    for (const auto& [name, n] : counts)
        out += name + " " + std::to_string(n) + "\n";
}

std::string Read(const std::string& path, int mode, bool write = false)
{
    TList<pxdb::CPcbDomain*> domains;
    TList<pxdb::CReqSet*> reqSets;
    // The design pass builds the file's first step.
    const std::vector<std::string> steps = Mivvet::ScanStepNames(path);
    const std::string first = steps.empty() ? std::string() : Mivvet::WithoutPanelMark(steps.front());
    const bool ok = ParseOffspringFile(domains, path.c_str(), mode == 0 && !first.empty() ? first.c_str() : nullptr,
                                       mode == 1, mode == 2, &reqSets);
    std::string out = ok ? "read\n" : "refused\n";
    if (write && ok && mode == 0 && !domains.IsEmpty())
        WriteAndOpen(domains.GetHead()->value);
    for (pxdb::CPcbDomain* d : domains) {
        out += std::string("domain ") + StringPtr(d->GetName()) + "\n";
        for (auto it = d->GetFirstLogEntry(); it; ++it)
            out += std::string("log ") + StringPtr(*it) + "\n";
        for (int n = 1; n <= d->GetLayerCount(); ++n) {
            pxdb::CLayer* l = d->GetLayer(n);
            out += std::string("layer ") + StringPtr(l->GetName()) + " " + l->GetClassName() + "\n";
        }
        DumpStackup(d->GetStackup(), out);
        DumpSets(d->GetReqSets(), out);
        DumpObjects(d, out);
        delete d;
    }
    DumpSets(&reqSets, out);
    for (pxdb::CReqSet* s : reqSets)
        delete s;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    static CFixedClock clock(CFixedClock::MakeTime(2026, 1, 1, 12, 0, 0));
    static CNcToolLibrary tools;
    // Each read as in a new session (what is reported once per session is reported by every read);
    // the clock and ports are set after the reset, which would clear them.
    const auto freshSession = [] {
        ResetSession();
        SetClock(&clock);
        SetDesignLayers(&LayerTableDesignLayers());
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&tools);
    };
    freshSession();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    // The seeds spell requirement sets <ReqSet>; the file read has the format's element.
    const std::string path = pxfuzz::InputFile("input.xml", Mivvet::SpellReqSetElements(pxfuzz::AsText(data, size)));
    freshSession();
    const std::string first = Read(path, mode % 3);
    freshSession();
    const std::string second = Read(path, mode % 3);
    freshSession();
    Read(path, mode % 3, true);
    pxfuzz::Require(first == second, "two reads of one file differ", first, second);
    SetClock(nullptr);
    return 0;
}
