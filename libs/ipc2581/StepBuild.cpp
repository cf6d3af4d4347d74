// Building a step's design domain after the parse: host properties, panel and step repeats (the
// repeated steps first built into domains of their own), layers, drill tools, nets, features.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/Log.h"
#include "libs/ipc2581/ContentHandler.h"
#include "libs/ipc2581/MivvetInternal.h"
#include "pxdb/DomainGraphic.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"

namespace Mivvet {
namespace {

// Tells which features may name a net. The class names are compared exactly, so a new feature
// class, even one derived from these, has to be added here before its nets are created.
bool CarriesNet(const CFeature& f)
{
    const char* c = f.GetClassName();
    return std::strcmp(c, "CLineFeature") == 0 || std::strcmp(c, "CArcFeature") == 0 ||
        std::strcmp(c, "CContourFeature") == 0 || std::strcmp(c, "CPolylineFeature") == 0 ||
        std::strcmp(c, "CPadFeature") == 0 || std::strcmp(c, "CTextFeature") == 0;
}

}  // namespace

// Gives the domain's own copy of a reader's graphic, made at the first request and shared
// afterwards: two primitives drawn with one graphic get one copy per domain. Null when an argument
// is null or the domain refuses the object.
pxdb::CGraphic* CSAXContentHandler::DomainGraphic(pxdb::CPcbDomain* domain, const pxdb::CGraphic* graphic)
{
    if (!domain || !graphic)
        return nullptr;
    auto& index = m_domainGraphicIndex[domain];
    if (const auto found = index.find(graphic); found != index.end())
        return found->second;
    auto* holder = new pxdb::CDomainGraphic(new pxdb::CGraphic(*graphic));
    if (!domain->AddObject(holder)) {
        delete holder;
        return nullptr;
    }
    m_domainGraphics.push_back({domain, graphic, holder->Get()});
    index[graphic] = holder->Get();
    // The copy is also entered under itself, so asking again with a graphic that is already the
    // domain's returns it instead of copying the copy.
    index[holder->Get()] = holder->Get();
    return holder->Get();
}

// Copies an object with its child shapes. Null when the object is null or not a CDbObj, when there
// is no domain, or when the copy fails.
pxdb::CDbBase* CSAXContentHandler::CopyIntoDomain(pxdb::CPcbDomain* domain, const pxdb::CDbBase* obj)
{
    const auto* drawn = dynamic_cast<const pxdb::CDbObj*>(obj);
    if (!domain || !drawn)
        return nullptr;
    pxdb::CDbObj* copy = pxdb::DbCopyObj(*domain, *drawn);
    if (!copy)
        return nullptr;
    // The copies' graphics become the domain's own, every one of them: a primitive left pointing
    // at the reader's graphic would outlive it. The copy is a tree made just now, so the walk ends.
    std::vector<pxdb::CDbObj*> todo{copy};
    // The list grows while it is walked, so it is indexed: an iterator would be invalidated by
    // push_back. Shapes add their children, and primitives end a branch.
    for (std::size_t i = 0; i < todo.size(); ++i) {
        if (auto* prim = dynamic_cast<pxdb::CPrimitive*>(todo[i])) {
            if (prim->GetGraphic())
                prim->SetGraphic(DomainGraphic(domain, prim->GetGraphic()));
        } else if (auto* shape = dynamic_cast<pxdb::CShape*>(todo[i])) {
            for (pxdb::CDbObj* child : shape->GetChildList())
                if (child)
                    todo.push_back(child);
        }
    }
    return copy;
}

// Answers for the step whose nets were created last, since CreateStepNets refills the index for
// each step.
pxdb::CNet* CSAXContentHandler::FindBuiltNet(STRID name) const
{
    if (!name)
        return nullptr;
    const auto found = m_netIndex.find(name);
    return found == m_netIndex.end() ? nullptr : found->second;
}

// Writes the current number, then moves on. At 2147483647 the counter stays put rather than
// overflow, so later objects share that number.
void CSAXContentHandler::StampSequence(pxdb::CNamedEntity* obj)
{
    SetUserProp(m_domain, obj, StringId("^SequenceNumber"), StringId(std::to_string(m_sequence)));
    if (m_sequence < 2147483647)
        ++m_sequence;
}

// Makes one net per distinct name, in the order features first use it: features on nets A, B, A
// give A and B. Clearing the lists drops pointers only; the nets of an earlier step stay in their
// domain.
void CSAXContentHandler::CreateStepNets(COffspringStep& step)
{
    m_nets.clear();
    m_netIndex.clear();
    // Only the built step's own features name its nets.
    for (const CFeature* f : step.features) {
        if (!f || !f->net || !CarriesNet(*f) || FindBuiltNet(f->net))
            continue;
        auto* net = new pxdb::CNet(f->net);
        if (!m_domain || !m_domain->AddObject(net)) {
            delete net;
            continue;
        }
        m_nets.push_back(net);
        m_netIndex[f->net] = net;
    }
}

// Builds a step once, however many panels repeat it. m_building holds the chain of steps now under
// construction, so a step met again in it is a cycle: if A repeats B and B repeats A, the second
// request for A fails, and with it B and then the first A.
bool CSAXContentHandler::BuildStep(COffspringStep* step)
{
    if (!step || !step->domain) {
        TRELIS_LOG_ASSUME();
        return false;
    }
    if (step->built)
        return true;
    if (std::find(m_building.begin(), m_building.end(), step) != m_building.end()) {
        ReportMessage(std::string("Step ") + StringPtr(step->name) +
                      " repeats itself through its step repeats; it is not built again.");
        m_buildFailed = true;
        return false;
    }
    m_building.push_back(step);
    const bool ok = BuildStepContent(step);
    m_building.pop_back();
    return ok;
}

// Relies on BuildStep for the null checks and the cycle guard, so it should be entered only from
// there. m_domain names the domain being filled and is shared with the helpers; building a
// repeated step changes it.
bool CSAXContentHandler::BuildStepContent(COffspringStep* step)
{
    pxdb::CPcbDomain* domain = step->domain;
    if (m_domains && !m_domains->Contains(domain))
        m_domains->AddTail(domain);
    m_domain = domain;
    SetUserProp(domain, domain, StringId("OriginalSoftware"), m_host.software);
    SetUserProp(domain, domain, StringId("OriginalNumber"), m_host.number);
    SetUserProp(domain, domain, StringId("Origination"), m_host.origination);
    SetUserProp(domain, domain, StringId("LastChange"), m_host.lastChange);

    // One negative feature makes this false; null entries are ignored, and a step without features
    // counts as positive.
    const bool allPositive =
        std::none_of(step->features.begin(), step->features.end(), [](const CFeature* f) { return f && !f->positive; });
    SetProp(domain, 91, pxdb::VARIABLE::Bool(allPositive));

    pxdb::CFilteredIter it = domain->GetFirstObject();
    it.Rewind();
    ++it;
    auto* panel = dynamic_cast<pxdb::CPanel*>(it.Get());
    // The exact class is required, since the cast alone would also accept a derived one. Without a
    // panel the datum and repeat records are left out, but the build goes on.
    if (!panel || std::strcmp(panel->GetClassName(), "CPanel") != 0) {
        TRELIS_LOG_ASSUME();
        panel = nullptr;
    }
    if (panel) {
        pxdb::COdbStepHdr& hdr = panel->GetOdbStepHdr();
        hdr.xDatum = step->datumX;
        hdr.yDatum = step->datumY;
        for (const CStepRepeatFeature* r : step->stepRepeats) {
            auto* rec = new pxdb::COdbStepRepeat;
            rec->name = StringId(r->name);
            rec->x = r->x;
            rec->y = r->y;
            rec->dx = r->dx;
            rec->dy = r->dy;
            rec->nx = r->nx;
            rec->ny = r->ny;
            rec->angle = r->angle;
            rec->mirror = r->mirror;
            // The file gives one mirror flag, which sets both fields.
            rec->flip = r->mirror;
            hdr.AddRepeat(rec);
        }
    }
    // Repeated steps are completed before this step's own layers and features. An undefined or
    // failing one fails this step too, and its built flag stays false.
    for (const CStepRepeatFeature* r : step->stepRepeats) {
        const STRID id = StringPresent(r->name);
        COffspringStep* repeated = id ? FindStep(id) : nullptr;
        if (!repeated) {
            m_domain = domain;
            ReportMessage(std::string("Step ") + StringPtr(step->name) + " repeats step " + r->name +
                          ", which the file does not define; the step is not built.");
            m_buildFailed = true;
            return false;
        }
        if (!BuildStep(repeated)) {
            m_domain = domain;
            return false;
        }
        // The nested build left m_domain at the repeated step's domain; without this line the rest
        // would go into the wrong one.
        m_domain = domain;
    }
    CreateDomainLayers(domain);
    CreateDomainDrillTools(domain);
    for (const COffspringLayer& record : m_layers)
        BuildDrillLayerSet(domain, record);
    // Must come after the repeats: each nested build clears and refills the net lists, which would
    // lose this step's nets.
    CreateStepNets(*step);
    BuildLayerFeatures(*step);
    AttachBoms(step);
    if (m_domain) {
        InstantiatePadStacks(step);
        CreateComponents(step);
    }
    // Set only once everything is in place, because BuildStep takes it as leave to skip the work.
    step->built = true;
    m_domain = domain;
    return true;
}

}  // namespace Mivvet
