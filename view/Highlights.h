// The highlight table of the view (the one table; the model's IHighlights port reaches it), the
// standard procedures, the switch of highlight colours for printing, the XOR ghosts of items that
// follow the cursor, and CHighlightGroup, a highlight of its own list of items with nearest-item
// and chain picking.
#pragma once

#include <memory>
#include <vector>

#include "core/TPt.h"
#include "model/Browse.h"
#include "model/Highlights.h"

class CDbItem;
class CDrawPort;
class CLayer;

// One entry; a null procedure marks a free entry.
struct tagHIGHLIGHTPROC {
    HighlightProc procedure = nullptr;
    void* data = nullptr;
    int* colour = nullptr;
    int savedColour = 0;
    int enabled = 0;
};

// The table as the program's IHighlights (installed by the composition root).
class CViewHighlights final : public IHighlights {
public:
    int AddHighlightProc(HighlightProc proc, void* data, int* colour) override;
    void RemoveHighlightProc(int slot) override;
    void RemoveHighlightProcsOf(const void* data) override;
    bool IsHighlightProcData(int slot, const void* data) override;
    void CallHighlightProc(int slot, int colour, int pass, int rop) override;
    void CallAllHighlightProcs(int colour, int pass, int rop) override;
    void ToggleHighlights() override;
    void ClearHighlights() override;
    void ClearHighlightProcs() override;
    void SetSelectGroupSlot(int slot) override;
    HighlightProc StandardProc(HighlightKind kind) override;
    bool DrawItemGhost(const CDbItem& item, int cx, int cy, int rx, int ry) override;
    int DrawSelectionGhost(int cx, int cy, int rx, int ry, int limit) override;
    int DrawListGhost(const CDbSelectedList& list, int cx, int cy, int rx, int ry, int limit) override;
};
CViewHighlights& ViewHighlights();

// The entries (free ones included), in slot order.
const std::vector<tagHIGHLIGHTPROC>& HighlightTable();
int CountHighlightProcs();
// Set once the main frame agreed to close: no highlight draws or answers after it.
void SetHighlightsClosing(bool closing);

// Empties the table when a new design starts (the old design's items go with it).
class INewDesignListener;
INewDesignListener& HighlightsNewDesignListener();

// One highlight printed alone: every entry disabled (the flags they had given back), one enabled,
// and the flags put back afterwards.
std::vector<int> DisableAllHighlights();
void EnableHighlight(int slot);
void RestoreHighlightEnables(const std::vector<int>& enables);

// While set, the standard procedures draw of a mill path only its marked segments.
void SetMarkedSegmentsOnly();
void ClearMarkedSegmentsOnly();

// Every enabled entry with its own colour and copy pen into the redraw's target.
void DrawHighlightsOver(CDrawPort& dc);

// The standard procedures.
void HighlightItemList(void* list, int colour, int pass, int rop);  // CDbSelectedList
void HighlightItemPtrList(void* list, int colour, int pass, int rop);  // std::vector<CDbItem*>
void HighlightItem(void* item, int colour, int pass, int rop);  // CDbItem
void HighlightLayerItems(void* layer, int colour, int pass, int rop);  // CLayer
void HighlightExternalNetItems(void* layer, int colour, int pass, int rop);  // CLayer
void HighlightColouredItems(void* list, int colour, int pass, int rop);  // std::vector<tagCOLOUREDITEM>

// Printing: keep the colours, switch them (monochrome: black; grey: the nearest grey), put back.
void SaveHighlightColors();
void SetHighlightColorsForPrint(bool grey, bool monochrome);
void RestoreHighlightColors();

// Ghosts: XOR outlines at (cursor - reference point); drawn twice at one place they are gone. The
// counted forms stop after limit items and answer how many were drawn, -1 for a limit of -1.
bool DrawItemGhost(const CDbItem& item, int cx, int cy, int rx, int ry);
int DrawSelectionGhost(int cx, int cy, int rx, int ry, int limit);
int DrawLayerGhost(CLayer* layer, int cx, int cy, int rx, int ry, int limit);
int DrawListGhost(const CDbSelectedList& list, int cx, int cy, int rx, int ry, int limit);

// Kinds of the group's picking.
enum : int {
    kPickDraws = 0x04,
    kPickArcs = 0x08,
    kPickPolygons = 0x80,
    kPickMillPaths = 0x40,
};

class CHighlightGroup {
public:
    CHighlightGroup();
    ~CHighlightGroup();
    CHighlightGroup(const CHighlightGroup&) = delete;
    CHighlightGroup& operator=(const CHighlightGroup&) = delete;

    void AddItem(const CDbItem* item);
    void AddList(const CDbSelectedList& list);
    void Show(bool draw);
    void Clear(bool redraw);
    bool Reset();
    bool SelectNearest(const TPt<int>& p, int layer, int kinds);
    bool SelectChain(const TPt<int>& p, int tolerance, int layer, int kinds);

    int GetSlot() const { return m_slot; }
    const CDbSelectedList& GetItems() const { return m_items; }
    int GetCount() const { return m_count; }
    CLayer* GetScratchLayer() const { return m_scratch.get(); }

private:
    CDbItem* FindNearest(const TPt<int>& p, int layer, int kinds) const;

    int m_slot = -1;
    std::unique_ptr<CLayer> m_scratch;
    CDbSelectedList m_items;
    int m_count = 0;
};

// The nearest-item distance of the group's picking (the largest double for other kinds).
double HighlightPickDistance(const CDbItem& item, const TPt<int>& p);
