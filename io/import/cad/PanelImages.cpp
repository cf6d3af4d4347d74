/*
 * Writes the domains of a panel job as separate design files and keeps one session-wide record of
 * the files that wait to be moved or deleted. EmitPanelSteps drops the earlier set, fills the
 * record and passes the domains to EmitBXD; ClaimPanelImages then gives the set's serial to a
 * single taker. On a save, ConfirmPanelImageReplace must run before MovePanelImages, which empties
 * the name list both work from. Without a save, DiscardPanelImages deletes the files.
 */
#include "io/import/cad/PanelImages.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Log.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/import/cad/EdaImport.h"
#include "libs/writer/Kelvane.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "pxdb/Domain.h"

namespace fs = std::filesystem;

namespace {

tagPANELIMAGES& PanelImageState()
{
    static CSessionValue<tagPANELIMAGES> record(SessionTier::Commands, "edaimport.panelImages", tagPANELIMAGES());
    return *record;
}

// The domain's panel object, which the reader puts first; null (reported when line is given)
// when it is not there.
pxdb::CPanel* DomainPanel(pxdb::CPcbDomain& domain, int line)
{
    pxdb::CFilteredIter all = domain.GetFirstObject();
    all.Rewind();
    ++all;
    pxdb::CDbBase* first = all.Get();
    if (!first || std::strcmp(first->GetClassName(), "CPanel") != 0) {
        if (line)
            LogAssume("ImportODB", line);
        return nullptr;
    }
    // The class name compared above is what makes this cast valid.
    return static_cast<pxdb::CPanel*>(first);
}

bool HasRepeats(pxdb::CPcbDomain& domain, int line)
{
    pxdb::CPanel* panel = DomainPanel(domain, line);
    return panel && panel->GetOdbStepHdr().repeats.GetCount() > 0;
}

// The step's file name: its safe bare name with the design extension, made unique in the set.
std::string PanelImageName(pxdb::CPcbDomain& domain, const std::vector<std::string>& taken)
{
    const char* step = StringPtr(domain.GetName());
    std::string base = SafeBareName(step ? step : "");
    if (base.empty())
        base = "step";
    std::string name = base + ".prdx";
    // Only names of this set count as taken, not files on disk. With "top.prdx" taken, a second
    // step "top" becomes "top(2).prdx" and a third "top(3).prdx".
    for (int n = 2; std::find(taken.begin(), taken.end(), name) != taken.end(); ++n)
        name = base + "(" + std::to_string(n) + ").prdx";
    return name;
}

std::string PanelFolderOf(const std::string& path)
{
    // A bare "a.prdx" gives ".", so that a '/' and a name can be added to the result without
    // pointing at the root.
    const fs::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// Moves the file over the target; across file systems through a temporary copy in the target's
// folder, so that the target is replaced whole or not at all.
bool MovePanelFileOver(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec)
        return true;
    // The copy is made beside the target so that the last rename stays within one file system.
    const std::string part = to + ".part";
    fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(part, to, ec);
    if (ec) {
        fs::remove(part, ec);
        return false;
    }
    // The target is complete by now, so a source that cannot be deleted does not turn the move
    // into a failure.
    fs::remove(from, ec);
    return true;
}

}  // namespace

// The reference is to the live record: a later emit, move or discard changes what its holder sees.
const tagPANELIMAGES& PanelImageRecord() { return PanelImageState(); }

bool IsPanelJob(TList<pxdb::CPcbDomain*>& domains)
{
    pxdb::CPcbDomain* first = domains.GetCount() ? *domains.GetFirst() : nullptr;
    return first && HasRepeats(*first, 0);
}

bool EmitPanelSteps(TList<pxdb::CPcbDomain*>& domains, const std::string& tempPath)
{
    // Must come before the folder is set below, because the old files are found through the old
    // folder and names.
    DiscardPanelImages();
    tagPANELIMAGES& r = PanelImageState();
    r.pending = true;
    r.claimed = false;
    // Counted up before use, so the first set is 1 and 0 can mean "no set".
    ++r.set;
    r.folder = PanelFolderOf(tempPath) + "/";
    bool first = true;
    for (auto it = domains.GetFirst(); it; ++it) {
        pxdb::CPcbDomain* d = *it;
        if (!d)
            continue;
        d->PostLoadFixup();
        const bool panel = HasRepeats(*d, __LINE__);
        std::string path;
        if (first && panel) {
            path = tempPath;
        } else {
            const std::string name = PanelImageName(*d, r.names);
            path = r.folder + name;
            // Listed before it is written, so that a file left half written by a failure is still
            // deleted by the next discard.
            r.names.push_back(name);
        }
        if (!EmitBXD(d, path.c_str(), &domains)) {
            LogDomain(d);
            // What was written waits for the next panel import, owned by no design.
            r.claimed = true;
            return false;
        }
        // The first domain's log goes into the temporary design's log section.
        if (!first)
            LogDomain(d);
        first = false;
    }
    return true;
}

unsigned ClaimPanelImages()
{
    tagPANELIMAGES& r = PanelImageState();
    if (!r.pending || r.claimed)
        return 0;
    r.claimed = true;
    return r.set;
}

bool ConfirmPanelImageReplace(const std::string& designPath)
{
    const tagPANELIMAGES& r = PanelImageState();
    const std::string folder = PanelFolderOf(designPath);
    std::string existing;
    for (const std::string& name : r.names) {
        const std::string target = (fs::path(folder) / name).string();
        std::error_code ec;
        // With the error code a path that cannot be examined counts as absent and does not throw.
        if (fs::exists(target, ec))
            existing += target + "\n";
    }
    if (existing.empty())
        return true;
    const std::string text =
        "The following panel image file(s) already exist:\n" + existing + "\nDo you want to replace them?";
    return ShowMessage(MsgYesNo | MsgIconWarning, "Warning", text) != IdNo;
}

void MovePanelImages(const std::string& designPath)
{
    tagPANELIMAGES& r = PanelImageState();
    const std::string folder = PanelFolderOf(designPath);
    for (const std::string& name : r.names) {
        PushPrompt(("saving " + name).c_str());
        const std::string from = r.folder + name;
        const std::string to = (fs::path(folder) / name).string();
        // An existing file is replaced only by a complete move: a failed one keeps both files.
        if (!MovePanelFileOver(from, to)) {
            const std::string text = "Can't copy panel image file. \nFrom: \"" + from + "\" \nTo: \"" + to + "\"";
            ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
            std::string line = text;
            line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
            AddLogLine(line, LOG_WARNING);
        }
        PopPrompt();
    }
    // The list is emptied even after a failed move, so a file left behind is out of reach of later
    // discards.
    r.pending = false;
    r.claimed = false;
    r.names.clear();
    r.folder.clear();
}

void DiscardPanelImages()
{
    tagPANELIMAGES& r = PanelImageState();
    for (const std::string& name : r.names) {
        std::error_code ec;
        fs::remove(r.folder + name, ec);
    }
    // The serial stays, so the next set gets a new number and an old owner cannot match it.
    r.pending = false;
    r.claimed = false;
    r.names.clear();
    r.folder.clear();
}

void DiscardPanelImages(unsigned set)
{
    // A design whose set was already moved, or replaced by a newer import, deletes nothing: with
    // set 3 pending, a call with 2 is ignored.
    if (set != 0 && PanelImageState().pending && PanelImageState().set == set)
        DiscardPanelImages();
}
