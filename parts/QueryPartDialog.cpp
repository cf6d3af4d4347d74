/*
 * Searches the design's parts by one of four keys, then highlights the matches and brings them
 * into view. Entries offers the values for the chosen key, and Find compares its text with the
 * same PartKeyValue results. A designator search shows one part in place of the one shown before,
 * while the other keys collect all matches. The key and zoom choice live in session values, so
 * they outlast the dialog object; the id of the shown part does not.
 */
#include "parts/QueryPartDialog.h"

#include <algorithm>
#include <memory>

#include "assembly/parts/CrossProbeLink.h"
#include "core/Session.h"
#include "core/TRct.h"
#include "layers/LayerTable.h"
#include "layers/PartCatalog.h"
#include "model/PartBlock.h"
#include "parts/PartHighlight.h"
#include "parts/PartProperties.h"
#include "view/ZoomPan.h"

namespace {

// The key and the zoom flag last for the run; a session reset takes them back to their first values.
PartSearchKey& SearchKey()
{
    static CSessionValue<PartSearchKey> v(SessionTier::Shell, "parts.queryPartKey", PartSearchKey::RefDes);
    return *v;
}

bool& ZoomToFound()
{
    static CSessionValue<bool> v(SessionTier::Shell, "parts.queryPartZoom", true);
    return *v;
}

std::unique_ptr<CQueryPartDialog> g_dialog;

// A tenth of an inch round the parts found.
constexpr int kFoundMargin = 254000;

}  // namespace

CQueryPartDialog::CQueryPartDialog() : CQueryDialogModel("QueryPartPos") {}

PartSearchKey CQueryPartDialog::Key() { return SearchKey(); }

void CQueryPartDialog::SetKey(PartSearchKey key)
{
    // Choosing the current key again sends no change notice.
    if (key == SearchKey())
        return;
    SearchKey() = key;
    Changed();
}

const char* CQueryPartDialog::KeyName(PartSearchKey key)
{
    switch (key) {
    case PartSearchKey::PartNumber:
        return "Part Number";
    case PartSearchKey::Footprint:
        return "Footprint";
    case PartSearchKey::Device:
        return "Device";
    default:
        return "Ref Des";
    }
}

bool CQueryPartDialog::Zoom() { return ZoomToFound(); }

void CQueryPartDialog::SetZoom(bool on)
{
    ZoomToFound() = on;
    Changed();
}

// A failed catalog lookup gives an empty string, so a part without a device or footprint has an
// empty value instead of being skipped.
std::string PartKeyValue(const CPartBlock& part, PartSearchKey key)
{
    std::string name, number;
    switch (key) {
    case PartSearchKey::RefDes:
        return part.GetRefDes();
    case PartSearchKey::PartNumber:
        return PartCatalog().GetDevice(part, name, number) ? number : std::string();
    case PartSearchKey::Footprint:
        return PartCatalog().GetFootprint(part, name) ? name : std::string();
    case PartSearchKey::Device:
        return PartCatalog().GetDevice(part, name, number) ? name : std::string();
    }
    return {};
}

std::vector<std::string> CQueryPartDialog::Entries() const
{
    std::vector<std::string> out;
    const CLayerTable* table = GetLayerTable();
    if (!table)
        return out;
    std::vector<CPartBlock*> parts = table->GetPartBlocks();
    parts.erase(std::remove(parts.begin(), parts.end(), nullptr), parts.end());
    // Designators are listed in table order, with no sorting and no removal of duplicates.
    if (SearchKey() == PartSearchKey::RefDes) {
        for (const CPartBlock* part : parts)
            out.push_back(part->GetRefDes());
        return out;
    }
    // Sorting by device brings parts with the same device together, since the loop below compares
    // only neighbours. Device ids 3, 1, 3 with numbers B, A, B become A, B, B and are listed as A,
    // B.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const CPartBlock* a, const CPartBlock* b) { return a->DeviceId < b->DeviceId; });
    for (const CPartBlock* part : parts) {
        std::string value = PartKeyValue(*part, SearchKey());
        // A value that follows an empty one is always added, so empty values are not merged.
        if (out.empty() || out.back().empty() || out.back() != value)
            out.push_back(std::move(value));
    }
    return out;
}

int CQueryPartDialog::Find(std::string_view text)
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return 0;
    std::vector<CPartBlock*> found;
    for (CPartBlock* part : table->GetPartBlocks()) {
        // The whole value must match, including case. Empty text therefore finds the parts that
        // have no value for the key.
        if (!part || PartKeyValue(*part, SearchKey()) != text)
            continue;
        found.push_back(part);
        if (SearchKey() == PartSearchKey::RefDes)
            break;
    }
    if (SearchKey() == PartSearchKey::RefDes) {
        // Without a match the part shown before keeps its highlight.
        if (found.empty())
            return 0;
        // The earlier part is looked up by id because it may have been deleted since. Its
        // highlight goes before the new one is made, so finding the same part again registers it
        // afresh.
        if (CPartBlock* before = m_shownPart >= 0 ? table->FindPartBlock(m_shownPart) : nullptr)
            PartHighlights().Unhighlight(*before, true);
        m_shownPart = found[0]->Id;
        ShowPartProperties(*found[0]);
        PartHighlights().ShowInView(*found[0], true, ZoomToFound());
        // The CAD side shows the part too.
        CrossProbeSendPart(*table, *found[0]);
        return 1;
    }
    if (!ZoomToFound()) {
        // Each part not wholly in view recentres it in turn, so the last such part decides where
        // the view ends up.
        for (CPartBlock* part : found)
            PartHighlights().ShowInView(*part, true, false);
        return static_cast<int>(found.size());
    }
    TRct<int> all = TRct<int>::Empty();
    for (CPartBlock* part : found) {
        TRct<int> box;
        // A part without extents adds nothing to the common rectangle but is still highlighted and
        // counted.
        if (part->GetExtents(box))
            all.Union(box);
        PartHighlights().Highlight(*part);
    }
    // A single match is remembered so that the next designator search takes its highlight away;
    // several matches stay until ClearHighlights.
    if (found.size() == 1)
        m_shownPart = found[0]->Id;
    // With no extents at all there is nothing to zoom to, and the view stays where it is.
    if (!found.empty() && !all.IsEmptyValue()) {
        all.Inflate(kFoundMargin);
        ZoomToRect(all);
    }
    return static_cast<int>(found.size());
}

void CQueryPartDialog::ClearHighlights()
{
    // Goes through all parts of the design, not just those found here, so highlights set elsewhere
    // through the same registry go too. Parts without a highlight are not redrawn.
    if (const CLayerTable* table = GetLayerTable())
        for (CPartBlock* part : table->GetPartBlocks())
            if (part)
                PartHighlights().Unhighlight(*part, true);
    m_shownPart = -1;
}

CQueryPartDialog* QueryPartDialog() { return g_dialog.get(); }

// Opening again while the dialog exists returns the same object; references to it end with
// CloseQueryPartDialog.
CQueryPartDialog& OpenQueryPartDialog()
{
    if (!g_dialog)
        g_dialog = std::make_unique<CQueryPartDialog>();
    return *g_dialog;
}

void CloseQueryPartDialog() { g_dialog.reset(); }
