// IPC-2581 files through the reader's entry in its three passes (the first byte picks the pass):
// nothing fails the process, and two reads of the same bytes give the same domains and logs.
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "core/Session.h"
#include "libs/ipc2581/Mivvet.h"
#include "libs/ipc2581/ReqSetElement.h"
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

std::string Read(const std::string& path, int mode)
{
    TList<pxdb::CPcbDomain*> domains;
    TList<pxdb::CReqSet*> reqSets;
    const bool ok = ParseOffspringFile(domains, path.c_str(), nullptr, mode == 1, mode == 2, &reqSets);
    std::string out = ok ? "read\n" : "refused\n";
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
    SetClock(&clock);
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    // The seeds spell requirement sets <ReqSet>; the file read has the format's element.
    const std::string path = pxfuzz::InputFile("input.xml", Mivvet::SpellReqSetElements(pxfuzz::AsText(data, size)));
    // Each read as in a new session (what is reported once per session is reported by both); the
    // clock is set after the reset, which would clear it.
    ResetSession();
    SetClock(&clock);
    const std::string first = Read(path, mode % 3);
    ResetSession();
    SetClock(&clock);
    const std::string second = Read(path, mode % 3);
    pxfuzz::Require(first == second, "two reads of one file differ", first, second);
    SetClock(nullptr);
    return 0;
}
