// The highlight table: whatever wants items drawn over the picture registers a procedure with its
// data and a pointer to its colour setting, and every complete redraw of the view calls the
// enabled entries after the layers. The view owns the table and answers for the program
// (installed by the composition root); without it nothing is registered and nothing is drawn.
//
// Entries never move: a slot number stays valid until its owner removes it, and a removed entry is
// reused by the next registration (the lowest free slot first). Owners keep the slot number and
// check it with IsHighlightProcData before reusing it, since ClearHighlights and
// ClearHighlightProcs may have emptied it.
#pragma once

#include <vector>

#include "model/Browse.h"

class CDbItem;

// Colour arguments: a colour index; kHighlightOwnColour the entry's own colour setting;
// kHighlightItemColours each item's normal colours (un-highlights without a redraw).
constexpr int kHighlightOwnColour = -2;
constexpr int kHighlightItemColours = -1;
// Raster operations of the calls: copy pen highlights, XOR pen draws ghosts.
constexpr int kHighlightCopyRop = 13;
constexpr int kHighlightXorRop = 7;

// (data, colour, pass-through, raster operation). Every caller passes 1 as the pass-through.
using HighlightProc = void (*)(void* data, int colour, int pass, int rop);

// The standard procedures the view provides; their data:
enum class HighlightKind : int {
    ItemList,  // CDbSelectedList: each item whose layer is shown (or carries flag bit 0x20)
    ItemPtrList,  // std::vector<CDbItem*>: every item, always copy pen
    Item,  // one CDbItem
    LayerItems,  // one CLayer: what its browser returns with the default filter
    ExternalNetItems,  // one CLayer of external nets, each item in its own colour
    ColouredItems,  // std::vector<tagCOLOUREDITEM>: each item in the colour index it carries, copy pen
};

// An item of a marker drawing and the colour index it is drawn in.
struct tagCOLOUREDITEM {
    CDbItem* item = nullptr;
    int colour = 0;
};

class IHighlights {
public:
    virtual ~IHighlights();
    // The slot; -1 when nothing was registered (no procedure, or no colour pointer). Draws nothing.
    virtual int AddHighlightProc(HighlightProc proc, void* data, int* colour) = 0;
    // Nothing for a slot outside the table or free; draws nothing.
    virtual void RemoveHighlightProc(int slot) = 0;
    // Removes every entry registered with that data (its owner goes away).
    virtual void RemoveHighlightProcsOf(const void* data) = 0;
    virtual bool IsHighlightProcData(int slot, const void* data) = 0;
    virtual void CallHighlightProc(int slot, int colour, int pass, int rop) = 0;
    virtual void CallAllHighlightProcs(int colour, int pass, int rop) = 0;
    virtual void ToggleHighlights() = 0;
    virtual void ClearHighlights() = 0;
    virtual void ClearHighlightProcs() = 0;
    // The slot that ClearHighlights keeps (the select group's); -1 none.
    virtual void SetSelectGroupSlot(int slot) = 0;
    virtual HighlightProc StandardProc(HighlightKind kind) = 0;
    // XOR ghosts of items following the cursor (pixels), offset by (cursor - reference point);
    // drawn twice at one place they are gone. The counted forms stop after limit items and answer
    // how many were drawn, -1 for a limit of -1.
    virtual bool DrawItemGhost(const CDbItem& item, int cx, int cy, int rx, int ry) = 0;
    virtual int DrawSelectionGhost(int cx, int cy, int rx, int ry, int limit) = 0;
    virtual int DrawListGhost(const CDbSelectedList& list, int cx, int cy, int rx, int ry, int limit) = 0;
};

class CNullHighlights : public IHighlights {
public:
    int AddHighlightProc(HighlightProc, void*, int*) override { return -1; }
    void RemoveHighlightProc(int) override {}
    void RemoveHighlightProcsOf(const void*) override {}
    bool IsHighlightProcData(int, const void*) override { return false; }
    void CallHighlightProc(int, int, int, int) override {}
    void CallAllHighlightProcs(int, int, int) override {}
    void ToggleHighlights() override {}
    void ClearHighlights() override {}
    void ClearHighlightProcs() override {}
    void SetSelectGroupSlot(int) override {}
    HighlightProc StandardProc(HighlightKind) override { return nullptr; }
    bool DrawItemGhost(const CDbItem&, int, int, int, int) override { return false; }
    int DrawSelectionGhost(int, int, int, int, int) override { return 0; }
    int DrawListGhost(const CDbSelectedList&, int, int, int, int, int) override { return 0; }
};

// Null uninstalls.
void SetHighlights(IHighlights* highlights);
IHighlights& Highlights();

// The three highlight colour settings (colour indices), read from the display options "Highlight
// Normal", "Highlight Select" and "Highlight DRC" at their first use in a session. Registrants
// pass them by pointer, so a changed setting shows at the next redraw.
int& QueryHighlightColor();
int& SelectHighlightColor();
int& DrcHighlightColor();
// Reads the three from the display options again.
void LoadHighlightColors();
