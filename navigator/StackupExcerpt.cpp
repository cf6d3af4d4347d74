/*
 * Writes requirement sets to a small IPC-2581 document and merges sets read from such a file into
 * the design's list. Loading first collects the file's sets in a temporary list, then hands them
 * to the merge, which takes ownership: each one ends up in the design's list or is deleted.
 * References from the stack-up are plain pointers, so a replaced set is unhooked from them before
 * it is freed.
 */
#include "navigator/StackupExcerpt.h"

#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "core/TList.h"
#include "io/ipc2581/write/SpecWriter.h"
#include "libs/xmlwriter/XmlWriter.h"
#include "io/ipc2581/read/Ipc2581Stackup.h"
#include "layers/Stackup.h"
#include "pxdb/stackup/StackupModel.h"

namespace {

// A set without a name, or whose name has no text, gives an empty string instead of a null
// pointer.
std::string ExcerptSpecName(const pxdb::CReqSet* spec)
{
    const char* s = spec->name ? StringPtr(spec->name) : nullptr;
    return s ? s : "";
}

// Every reference of the stack-up, its groups and their layers to `from` now points to `to`.
void RedirectSpecRefs(pxdb::CStackupBase& element, pxdb::CReqSet* from, pxdb::CReqSet* to)
{
    for (auto it = element.reqSets.GetFirst(); it; ++it)
        if (*it == from)
            *it = to;
}

// Has to run while `from` is still alive in the list and before it is deleted; otherwise the
// stack-up, its groups or their layers would keep pointers to freed memory.
void RedirectAllSpecRefs(pxdb::CReqSet* from, pxdb::CReqSet* to)
{
    pxdb::CStackup* stackup = DesignStackup();
    if (!stackup)
        return;
    RedirectSpecRefs(*stackup, from, to);
    for (pxdb::CStackupGroup* group : stackup->groups) {
        RedirectSpecRefs(*group, from, to);
        for (pxdb::CStackupLayer* layer : group->layers)
            RedirectSpecRefs(*layer, from, to);
    }
}

}  // namespace

bool WriteSpecExcerpt(const std::string& path, const std::vector<pxdb::CReqSet*>& specs, std::string* error)
{
    CXmlWriter writer;
    try {
        writer.Open(path, false);
        writer.WriteEmptyElement("xml", {{"version", "1.0"}, {"encoding", "UTF-8"}}, true);
        writer.BeginElement("IPC-2581",
                            {{"revision", "B"},
                             {"xmlns", kIpc2581Namespace},
                             {"xmlns:xsi", kXmlSchemaInstance},
                             {"xsi:schemaLocation", kIpc2581SchemaLocation}},
                            "");
        writer.BeginElement("Ecad", {{"name", "Design"}}, "");
        writer.BeginElement("CadHeader", {{"units", "INCH"}}, "");
        for (pxdb::CReqSet* spec : specs)
            WriteSpec(spec, writer, true);
        // Closes whatever elements are still open, innermost first, until the writer has none
        // left.
        while (writer.EndElement()) {
        }
    } catch (const CCommandAbortException& e) {
        if (error)
            *error = e.GetReason();
        return false;
    }
    if (!writer.Close()) {
        if (error)
            *error = "Could not write file \"" + path + "\": " + writer.Error();
        return false;
    }
    return true;
}

void MergeLoadedSpecs(std::vector<pxdb::CReqSet*>& loaded, const ExcerptClashAsk& ask, std::vector<std::string>* added,
                      std::vector<std::string>* replaced)
{
    TList<pxdb::CReqSet*>& list = DesignReqSets();
    std::vector<pxdb::CReqSet*> fresh;
    for (pxdb::CReqSet* spec : loaded) {
        auto old = list.GetFirst();
        while (old && (*old)->name != spec->name)
            ++old;
        // New sets wait in `fresh` until the loop is over, so two sets of one name in the file do
        // not clash with each other when the design has none of that name.
        if (!old) {
            fresh.push_back(spec);
            continue;
        }
        const std::string name = ExcerptSpecName(spec);
        // Without a callback every clash counts as Skip, and the read set is deleted.
        if (ask && ask(name) == ExcerptClash::Overwrite) {
            pxdb::CReqSet* previous = *old;
            RedirectAllSpecRefs(previous, spec);
            *old = spec;
            delete previous;
            if (replaced)
                replaced->push_back(name);
        } else {
            delete spec;
        }
    }
    loaded.clear();
    // Put at the head one by one from the last, so they keep the file's order.
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it)
        list.AddHead(*it);
    if (added)
        for (const pxdb::CReqSet* spec : fresh)
            added->push_back(ExcerptSpecName(spec));
}

bool LoadSpecExcerpt(const std::string& path, const ExcerptClashAsk& ask, std::vector<std::string>* added,
                     std::vector<std::string>* replaced)
{
    TList<pxdb::CReqSet*> read;
    // A failed import may have read some sets already; they are freed here and the design's list
    // is not touched.
    if (!ImportIpc2581Specs(read, &path)) {
        read.DeleteAllObjects();
        return false;
    }
    std::vector<pxdb::CReqSet*> loaded;
    for (pxdb::CReqSet* spec : read)
        loaded.push_back(spec);
    // Empties the list but leaves the sets alive, since `loaded` now carries them into the merge.
    read.RemoveAll();
    MergeLoadedSpecs(loaded, ask, added, replaced);
    UpdateNavigatorStackup();
    return true;
}
