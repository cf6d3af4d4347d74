// Cuts over tab gaps: the section geometry of each mill path (its tabs cut into gaps, no
// compensation) is walked; every lift that another section follows gives one cut to that
// section's plunge.
#include "nc/millpath/MillFromTabs.h"

#include <memory>
#include <vector>

#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/UndoRecorder.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"

// Adds the cut that bridges the gap after the segment from-to. Sections P0-P1, P2-P3 and P4-P5
// give the cuts P1-P2 and P3-P4; the last section has no follower, so the result there is false.
bool AddTabGapCut(CDbMillPath& cut, const CMillPath& sections, const CMPVtx& from, const CMPVtx& to, int it)
{
    if (!to.IsEnd())
        return false;
    // The look ahead moves a copy of the position, otherwise the caller's walk would skip the
    // first segment of the next section.
    int next = it;
    CMPVtx *c = nullptr, *d = nullptr;
    if (!sections.GetNextSegment(next, c, d))
        return false;
    // The gap is taken to continue the segment before it, so after an arc the cut keeps that
    // centre and direction.
    if (from.IsArc())
        cut.AddArc(to.pt, from.GetCentre(), c->pt, from.IsClockwise(), false);
    else
        cut.AddLine(to.pt, c->pt, false);
    return true;
}

namespace {

// The path with its tabs cut into gaps and no offset; null when it has no geometry.
std::unique_ptr<CMillPath> TabSections(const CDbMillPath& item)
{
    const CMillPath* path = MillPathOf(&item);
    if (!path || path->IsEmpty())
        return nullptr;
    const int toolSize = MillRouts().ToolSize(item);
    return std::unique_ptr<CMillPath>(path->MakeOffsetPath(toolSize, 0, 0, 0, 0, true, false));
}

}  // namespace

int CreateMillPathsFromTabs(CLayer& source, CLayer& destination)
{
    // The paths are collected before anything is added, because source and destination may be the
    // same layer and new items would otherwise turn up in the walk.
    std::vector<CDbMillPath*> paths;
    source.ResetBrowser(false);
    for (CDbItem* item = nullptr; source.BrowseNextItem(item);)
        if (item && item->GetType() == ITEM_MILL_PATH)
            paths.push_back(static_cast<CDbMillPath*>(item));

    int cuts = 0;
    UndoRecorder().BeginUndoFrame();
    for (CDbMillPath* path : paths) {
        // The drawn geometry is walked, not the compensated one.
        const int side = path->GetCompensation();
        // Compensation is off only while the sections are made and walked; the side is put back
        // below, and the offset path is discarded at both changes so that none made for the other
        // setting remains.
        if (side != 0) {
            path->SetCompensation(0);
            path->DiscardOffsetPath(true);
        }
        // One item gathers all cuts of a path, with that path's tool and original side.
        CDbMillPath cut(path->GetTool(), side, 0);
        const std::unique_ptr<CMillPath> sections = TabSections(*path);
        if (sections) {
            int it = 0;
            CMPVtx *a = nullptr, *b = nullptr;
            for (bool ok = sections->GetFirstSegment(it, a, b); ok; ok = sections->GetNextSegment(it, a, b))
                if (AddTabGapCut(cut, *sections, *a, *b, it))
                    ++cuts;
        }
        if (side != 0) {
            path->SetCompensation(side);
            path->DiscardOffsetPath(true);
        }
        if (cut.GetSegmentCount() <= 0)
            continue;
        // The layer is converted only once there is a cut to store, so a run without gaps leaves
        // it as it was. It takes the source's tool table because the cuts carry tool numbers from
        // there.
        if (!destination.IsNCLayer()) {
            destination.SetNCToolTable(source.GetToolTableEntry());
            destination.SetType(LT_NC, true);
        }
        cut.DiscardOffsetPath(true);
        destination.AddItem(&cut, SLOT_INDEXED, true, false);
    }
    UndoRecorder().EndUndoFrame("Create Mill Paths from Tabs");
    // Counts cuts, not items: one path with three bridged gaps adds one item and returns 3.
    return cuts;
}

CCreateMillPathsFromTabsDlg::CCreateMillPathsFromTabsDlg(CLayerTable& table)
{
    const int active = GetDesignEnv().ActiveLayer;
    const int count = table.GetCount();
    auto layer = [&table, count](int n) -> CLayer* {
        return n >= 0 && n < count && table.IsValidLayer(n, false) ? table.GetLayer(n) : nullptr;
    };
    // A visible active NC layer is preferred; failing that, the first NC layer is taken, visible
    // or not.
    if (CLayer* l = layer(active); l && l->Visibility && l->IsNCLayer())
        source = active;
    for (int n = 0; source < 0 && n < count; ++n)
        if (CLayer* l = layer(n); l && l->IsNCLayer())
            source = n;
    // The destination is sought in steps: an empty NC layer, then the table's free layer, found by
    // comparing pointers since an index is needed, and last the source itself.
    for (int n = 0; destination < 0 && n < count; ++n)
        if (CLayer* l = layer(n); l && l->IsNCLayer() && l->IsEmpty(true))
            destination = n;
    if (destination < 0)
        if (CLayer* free = table.GetFreeLayer(true))
            for (int n = 0; destination < 0 && n < table.GetCount(); ++n)
                if (table.GetLayer(n) == free)
                    destination = n;
    if (destination < 0)
        destination = source;
}
