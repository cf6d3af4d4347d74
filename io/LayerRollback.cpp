/*
 * Takes a snapshot of the free layers when the guard is made and, on Rollback, compares the table
 * with it, clearing the layers that changed or were added. The guard must therefore exist before
 * the read starts. With 4 layers then and 6 now, the first loop handles the free ones among 0 to 3
 * and the second handles 4 and 5.
 */
#include "io/LayerRollback.h"

#include <algorithm>

#include "core/Log.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

CLayerRollback::CLayerRollback(CLayerTable& design) : m_design(design), m_count(design.GetCount())
{
    for (int n = 0; n < m_count; ++n) {
        const CLayer* l = design.GetLayer(n);
        if (!l)
            continue;
        if (l->IsUnused() && l->GetSlotCount() == 0) {
            m_free.push_back(
                {n, l->HasStorage(), l->GetStore(), l->ID, l->flags, l->FlashColor, l->DrawColor, l->Visibility});
        } else if (l->ID != 0) {
            m_usedIds.push_back(l->ID);
        }
    }
    // Sorted because Rollback looks ids up with a binary search.
    std::sort(m_usedIds.begin(), m_usedIds.end());
    const CLayer* first = m_count > 0 ? design.GetLayer(0) : nullptr;
    m_withStorage = first && first->HasStorage();
}

int CLayerRollback::Rollback()
{
    // The extents worker reads layers without knowing they are about to be cleared.
    m_design.WaitForExtentsWorker();
    auto heldData = [this](const CLayer& l) {
        return l.ID != 0 && std::binary_search(m_usedIds.begin(), m_usedIds.end(), l.ID);
    };
    // Clears a layer the read filled; false when it must be left alone.
    auto clear = [&](CLayer& l, int number) {
        if (heldData(l)) {
            TRELIS_LOG_ASSUME();
            return false;
        }
        if (l.HasStorage())
            l.Clear(false);
        l.Reset(false);
        l.number = number;
        return true;
    };

    int cleared = 0;
    for (const FreeLayer& f : m_free) {
        // The table may have shrunk since the snapshot, so a recorded number can lie past its end.
        CLayer* l = f.number < m_design.GetCount() ? m_design.GetLayer(f.number) : nullptr;
        if (!l)
            continue;
        const bool touched = !l->IsUnused() || l->GetSlotCount() != 0 || l->HasStorage() != f.storage ||
            l->GetStore() != f.store || l->ID != f.id || !l->File.empty();
        if (touched) {
            if (!clear(*l, f.number))
                continue;
            l->ID = f.id;
            if (f.storage)
                l->Init(false);
            ++cleared;
        }
        // Restored on untouched layers too, since a read may have changed only colours, flags or
        // visibility, which the test above does not look at.
        l->flags = f.flags;
        l->FlashColor = f.flashColor;
        l->DrawColor = f.drawColor;
        l->Visibility = f.visibility;
    }
    // Layers the table grew by: free as the growth made them, in the default colours.
    const int count = m_design.GetCount();
    const CLayer* first = count > 0 ? m_design.GetLayer(0) : nullptr;
    // A table that was empty at the snapshot has no earlier storage state to go by, so its present
    // first layer decides.
    const bool storage = m_count > 0 ? m_withStorage : first && first->HasStorage();
    bool grown = false;
    for (int n = m_count; n < count; ++n) {
        CLayer* l = m_design.GetLayer(n);
        if (!l || (l->IsUnused() && l->GetSlotCount() == 0))
            continue;
        if (!clear(*l, n))
            continue;
        if (storage)
            l->Init(false);
        ++cleared;
        grown = true;
    }
    if (grown)
        m_design.AssignDefaultColors(m_count);
    return cleared;
}
