/*
 * Holds the library's entry points for reading a job into domains and listing its steps, and the
 * callbacks that the front end sets. ParseODBFile makes a job manager for one call, lets the
 * folder or archive reader append domains, and then gives these domains their own copies of the
 * contexts and symbol graphics that would go with the manager. GetODBStepList reads just the
 * matrix and builds no domain. The callbacks are shared by the whole library and outlive a parse.
 */
#include "libs/odb/Quenby.h"

#include <atomic>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbMatrix.h"
#include "libs/odb/OdbSymbols.h"
#include "platform/Paths.h"
#include "pxdb/Domain.h"
#include "pxdb/DomainGraphic.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"

namespace quenby {

namespace {

// The front end's callbacks: wiring, set before every parse and kept.
OdbMessageCallback g_message;
OdbProgressCallback g_progress;
OdbStepChooser g_chooser;
std::atomic<bool> g_initialised{false};

}  // namespace

// These return references to the shared functions, which are empty when nothing was set. Test them
// before calling, as ChooseStep does, since calling an empty std::function throws.
const OdbMessageCallback& MessageCallback() { return g_message; }
const OdbProgressCallback& ProgressCallback() { return g_progress; }
const OdbStepChooser& StepChooser() { return g_chooser; }

}  // namespace quenby

using namespace quenby;

namespace {

// The drawing contexts of the symbols' graphics belong to the job manager, which goes when the
// parse returns; copies of those graphics in a domain still name them. Each domain gets copies of
// the contexts (with their line and fill contexts) that its objects name.
void AdoptManagerContexts(const COdbManager& manager, pxdb::CPcbDomain& domain)
{
    const std::unordered_set<const pxdb::CContext*> kept(manager.drawingContexts.begin(),
                                                         manager.drawingContexts.end());
    // The objects are gathered first because the copies go into the same domain, which must not
    // grow while it is being iterated.
    std::vector<pxdb::CDbBase*> users;
    pxdb::CFilteredIter it = domain.GetFirstObject();
    for (const pxdb::ObjEntry* e = it(); e; e = ++it)
        if (e->obj && kept.count(e->obj->GetContext()))
            users.push_back(e->obj);
    // Both maps last for one domain: 500 objects naming 3 of the manager's contexts get 3 copies,
    // and contexts with a common line context share one copy of it.
    std::map<const pxdb::CContext*, pxdb::CContext*> copies;
    std::map<const pxdb::CDbBase*, pxdb::CDbBase*> parts;
    auto own = [&](const pxdb::CDbBase* from) -> pxdb::CDbBase* {
        if (!from)
            return nullptr;
        // A reference into a std::map stays valid when other entries are added. A null entry from
        // a refused copy is tried again at the next request.
        pxdb::CDbBase*& to = parts[from];
        if (!to) {
            // Line and fill contexts are not drawn objects: the drawn-object copy refuses them.
            if (from->GetClass() == pxdb::DBC_LINECONTEXT)
                to = new pxdb::CLineContext(*static_cast<const pxdb::CLineContext*>(from));
            else if (from->GetClass() == pxdb::DBC_FILLCONTEXT)
                to = new pxdb::CFillContext(*static_cast<const pxdb::CFillContext*>(from));
            else
                to = pxdb::DbCopyObj(from);
            // The domain did not take the copy, so it is deleted here and the context is built
            // without that part.
            if (to && !domain.AddObject(to)) {
                delete to;
                to = nullptr;
            }
        }
        return to;
    };
    for (pxdb::CDbBase* obj : users) {
        const pxdb::CContext* from = obj->GetContext();
        pxdb::CContext*& to = copies[from];
        if (!to) {
            // The own calls are arguments and run before the constructor, so the line and fill
            // copies are made and offered to the domain before the context that names them.
            to = new pxdb::CContext(
                from->GetColor(), static_cast<const pxdb::CLineContext*>(own(from->GetLineContext())),
                static_cast<const pxdb::CFillContext*>(own(from->GetFillContext())), from->GetProfile());
            domain.AddObject(to);
        }
        pxdb::VARIABLE v = pxdb::VARIABLE::Object(to);
        obj->Do(pxdb::DoAction::Set, pxdb::PropId::Context, v);
    }
}

// The graphics of standard symbols drawn inside user symbols belong to the job manager too: every
// primitive of the domain that draws one gets the domain's own copy (one per graphic).
void AdoptSymbolGraphics(pxdb::CPcbDomain& domain)
{
    // Gathered before any holder is added, for the same reason as the users in
    // AdoptManagerContexts.
    std::vector<pxdb::CPrimitive*> drawing;
    pxdb::CFilteredIter it = domain.GetFirstObject();
    for (const pxdb::ObjEntry* e = it(); e; e = ++it)
        if (e->obj && e->obj->GetClass() == pxdb::DBC_PRIMITIVE && static_cast<pxdb::CPrimitive*>(e->obj)->GetGraphic())
            drawing.push_back(static_cast<pxdb::CPrimitive*>(e->obj));
    std::map<const pxdb::CGraphic*, pxdb::CGraphic*> copies;
    for (pxdb::CPrimitive* prim : drawing) {
        pxdb::CGraphic*& to = copies[prim->GetGraphic()];
        if (!to) {
            auto* holder = new pxdb::CDomainGraphic(new pxdb::CGraphic(*prim->GetGraphic()));
            if (!domain.AddObject(holder)) {
                delete holder;
                // Without a copy the primitive loses its graphic, because the pointer would
                // otherwise lead to one that goes with the manager.
                prim->SetGraphic(nullptr);
                continue;
            }
            to = holder->Get();
        }
        prim->SetGraphic(to);
    }
}

}  // namespace

bool ParseODBFile(TList<pxdb::CPcbDomain*>& domains, const char* job, const char* step, bool layersOnly,
                  bool createComponents, bool sharing, int* losses)
{
    // Set before the first return, so a call without a job name also leaves a defined count.
    if (losses)
        *losses = 0;
    if (!job || !*job)
        return false;
    // Domains may already be in the list. With 2 there before the call, the log entry below skips
    // 2 and goes to the third.
    const int before = domains.GetCount();
    COdbManager manager(job, createComponents, sharing);
    const bool ok = FolderExists(job) ? ReadJobFolder(manager, domains, step, layersOnly)
                                      : ReadArchiveJob(manager, job, domains, step, layersOnly);
    // Runs even when ok is false, since domains appended before a failure stay with the caller. It
    // must come before the manager goes out of scope.
    for (auto d = domains.GetFirst(); d; ++d)
        if (*d) {
            AdoptManagerContexts(manager, **d);
            AdoptSymbolGraphics(**d);
        }
    if (manager.losses > 0) {
        // The count closes the log that the design takes along: the first domain of this read.
        auto first = domains.GetFirst();
        for (int i = 0; first && i < before; ++i)
            ++first;
        // Nothing is logged when the read appended no domain; the count then reaches the caller
        // through losses alone.
        if (first && *first)
            (*first)->AddLogEntry(StringId("Read with losses: " + std::to_string(manager.losses) +
                                           (manager.losses == 1 ? " item" : " items") +
                                           " of the job left out or moved (the warnings above say which)."));
    }
    if (losses)
        *losses = manager.losses;
    return ok;
}

bool InitOdbDLL(APP_INFO*)
{
    g_initialised.store(true);
    return true;
}

int GetODBStepList(const char* jobFolder, TList<STRID>& steps)
{
    if (!jobFolder || !*jobFolder)
        return 0;
    COdbManager manager(jobFolder, true, true);
    COdbMatrixParser matrix(&manager, true);
    if (!matrix.OpenFile(JoinPath(jobFolder, "matrix/matrix").c_str(), true))
        return 0;
    // The manager is given the matrix before ReadMatrix runs.
    manager.matrix = &matrix;
    // ReadMatrix needs this argument; its value is not used for a list of names.
    bool componentFiles = false;
    if (!matrix.ReadMatrix(componentFiles))
        return 0;
    for (const auto& s : matrix.GetSteps())
        steps.AddTail(s->name);
    return steps.GetCount();
}

STRID ChooseStep(TList<STRID>& names)
{
    if (!StepChooser())
        return 0;
    std::vector<std::string> entries;
    for (auto it = names.GetFirst(); it; ++it) {
        const char* t = StringPtr(*it);
        // A name without text still gets an entry, so that positions in entries match those in
        // names.
        entries.emplace_back(t ? t : "");
    }
    std::optional<int> chosen = StepChooser()(entries);
    // An index outside the entries counts as a cancel: with 2 entries, 0 and 1 are accepted and 2
    // gives 0.
    if (!chosen || *chosen < 0 || *chosen >= (int)entries.size())
        return 0;
    // The id comes from the entry's text, so a suffix such as " [panel]" in the given name is part
    // of the result.
    return StringId(entries[(std::size_t)*chosen]);
}

// The setters take no lock, so they should not run while another thread is parsing.
void SetOdbProgressCallback(OdbProgressCallback callback) { g_progress = std::move(callback); }
void SetOdbMessageCallback(OdbMessageCallback callback) { g_message = std::move(callback); }
void SetOdbStepChooser(OdbStepChooser chooser) { g_chooser = std::move(chooser); }
