/*
 * Registers parts in the shared highlight table, at most one live entry for each part id, and
 * draws them through a callback that looks the part up by id at drawing time. The map owns the
 * entries while the table holds raw pointers into them, so an entry has to outlive its table slot.
 * SlotOf checks that pairing before the other methods rely on a slot. The catalog methods at the
 * end forward to the same single registry.
 */
#include "parts/PartHighlight.h"

#include "core/Transform.h"
#include "layers/LayerTable.h"
#include "model/Highlights.h"
#include "model/PartBlock.h"
#include "view/BlockDraw.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

// Draws the part of the entry's id, when the design still has it, into the view window.
void DrawPartHighlight(void* data, int colour, int, int)
{
    const auto* entry = static_cast<const int32_t*>(data);
    CLayerTable* table = GetLayerTable();
    CPartBlock* part = table && entry ? table->FindPartBlock(*entry) : nullptr;
    const ViewWindowId window = CurrentViewWindow();
    CDrawPort* dc = part && window ? ViewHost().WindowPort(window) : nullptr;
    if (!dc)
        return;
    BlockDrawing().DrawPart(*part, *dc, TPt<int>(0, 0), CTransform(), colour);
}

bool Inside(const TRct<int>& inner, const TRct<int>& outer)
{
    return inner.x1 >= outer.x1 && inner.x2 <= outer.x2 && inner.y1 >= outer.y1 && inner.y2 <= outer.y2;
}

}  // namespace

int CPartHighlights::SlotOf(int32_t partId)
{
    auto it = m_entries.find(partId);
    if (it == m_entries.end())
        return -1;
    // A slot number alone proves nothing, since the table can be emptied and the number given out
    // again. The slot counts only while it still carries the address of this entry's partId.
    if (!Highlights().IsHighlightProcData(it->second->slot, &it->second->partId)) {
        // The table was emptied under it.
        m_entries.erase(it);
        return -1;
    }
    return it->second->slot;
}

int CPartHighlights::Highlight(const CPartBlock& part)
{
    if (const int slot = SlotOf(part.Id); slot >= 0)
        return slot;
    // The entry is allocated on its own because the table keeps the address of partId. If no slot
    // is given, the entry is freed on return and the map stays unchanged.
    auto entry = std::make_unique<Entry>();
    entry->partId = part.Id;
    entry->slot = Highlights().AddHighlightProc(DrawPartHighlight, &entry->partId, &QueryHighlightColor());
    const int slot = entry->slot;
    if (slot >= 0)
        m_entries[part.Id] = std::move(entry);
    return slot;
}

void CPartHighlights::Unhighlight(const CPartBlock& part, bool redraw)
{
    const int slot = SlotOf(part.Id);
    if (slot < 0)
        return;
    // The table lets go of the pointer before the erase frees the entry it points into.
    Highlights().RemoveHighlightProc(slot);
    m_entries.erase(part.Id);
    if (redraw) {
        // Drawn once in its own colours (nothing without a device).
        int32_t id = part.Id;
        DrawPartHighlight(&id, -1, 0, 0);
    }
}

TRct<int> CPartHighlights::ShowInView(const CPartBlock& part, bool show, bool allowZoom)
{
    // The highlight is registered even when show is false or the part has no extents; only the
    // view handling below is skipped then.
    const int slot = Highlight(part);
    TRct<int> box = TRct<int>::Empty();
    if (!part.GetExtents(box) || !show)
        return box;
    const TRct<int> view = NormalizedRect(ViewWindow());
    // Widths are taken in 64 bits because the difference of two int coordinates can overflow an
    // int.
    const int64_t w = int64_t{box.x2} - box.x1, h = int64_t{box.y2} - box.y1;
    const int64_t vw = int64_t{view.x2} - view.x1, vh = int64_t{view.y2} - view.y1;
    const bool inside = Inside(box, view);
    bool zoomed = false;
    if (allowZoom) {
        // The division drops the remainder, so "small" means the view is at least four times the
        // part in both directions: 1000 over 250 gives 4 and zooms, 1000 over 260 gives 3 and does
        // not. The zero tests guard the divisions, so a flat box zooms only when it is not inside.
        if ((w > 0 && h > 0 && vw / w > 3 && vh / h > 3) || !inside) {
            TRct<int> widened(static_cast<int>(box.x1 - w / 4), static_cast<int>(box.y1 - h / 4),
                              static_cast<int>(box.x2 + w / 4), static_cast<int>(box.y2 + h / 4));
            ZoomToRect(widened);
            box = widened;
            zoomed = true;
        }
    } else if (!inside) {
        CenterViewAt(static_cast<int>((int64_t{box.x1} + box.x2) / 2), static_cast<int>((int64_t{box.y1} + box.y2) / 2));
        zoomed = true;
    }
    if (!zoomed && slot >= 0)
        Highlights().CallHighlightProc(slot, kHighlightOwnColour, 0, kHighlightCopyRop);
    return box;
}

CPartHighlights& PartHighlights()
{
    static CPartHighlights* const highlights = new CPartHighlights;
    return *highlights;
}

void CPartsCatalog::Unhighlight(CPartBlock& part, bool redraw) { PartHighlights().Unhighlight(part, redraw); }

// One flag serves as both show and allowZoom: false only registers the highlight and leaves the
// view alone.
void CPartsCatalog::ShowInView(CPartBlock& part, bool adjustView) { PartHighlights().ShowInView(part, adjustView, adjustView); }

int CPartsCatalog::Highlight(CPartBlock& part) { return PartHighlights().Highlight(part); }

bool CPartsCatalog::IsHighlighted(const CPartBlock& part) { return PartHighlights().SlotOf(part.Id) >= 0; }

CPartsCatalog& PartsCatalog()
{
    static CPartsCatalog* const catalog = new CPartsCatalog;
    return *catalog;
}
