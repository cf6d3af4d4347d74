// The highlight of parts: each highlighted part has one entry in the highlight table, and the
// entry holds the part's id, never the part, so a part deleted while highlighted is simply no
// longer drawn. Showing a part highlights it and brings it into the view.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "assembly/footprints/FootPrintCatalog.h"
#include "core/TRct.h"

class CPartBlock;

class CPartHighlights {
public:
    // Registers the part's highlight once; returns its slot.
    int Highlight(const CPartBlock& part);
    // The entry removed when it is still the part's; with redraw the part is drawn once in its own
    // colours. The part's slot is -1 afterwards.
    void Unhighlight(const CPartBlock& part, bool redraw);
    // The slot of the part's highlight; -1 when it has none.
    int SlotOf(int32_t partId);
    // Highlights the part and answers its extents; with show, brings it into the view: with
    // allowZoom it zooms to the part widened by a quarter each way when the part is small in the
    // view or not wholly inside it (answering that rectangle), else it centres the view on it
    // when it is not wholly inside. Without a zoom the highlight is drawn at once.
    TRct<int> ShowInView(const CPartBlock& part, bool show, bool allowZoom);

private:
    struct Entry {
        int32_t partId = -1;
        int slot = -1;
    };
    std::map<int32_t, std::unique_ptr<Entry>> m_entries;
};
CPartHighlights& PartHighlights();

// The design's footprint lookups with the parts' highlight (installed by the composition root).
class CPartsCatalog : public CFootPrintCatalog {
public:
    void Unhighlight(CPartBlock& part, bool redraw) override;
    void ShowInView(CPartBlock& part, bool adjustView) override;
    int Highlight(CPartBlock& part) override;
    bool IsHighlighted(const CPartBlock& part) override;
};
CPartsCatalog& PartsCatalog();
