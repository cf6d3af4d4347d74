/*
 * Keeps one session-wide table of highlight procedures, each entry pairing a callback with a data
 * pointer and a pointer to its colour, and draws the items behind them over the view. Redraws go
 * through CallAllHighlightProcs to a standard procedure, which walks its data and passes items to
 * DrawSingleItem with the highlighting flag set. Slot numbers are handles held by callers, so
 * removal empties an entry instead of erasing it. Ghosts bypass the table and draw directly in XOR
 * through a scoped frame. CHighlightGroup sits on top: it picks items or chains of touching items
 * and registers its own list as an entry. Printing needs the order save colours, set print
 * colours, draw, restore.
 */
#include "view/Highlights.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "appsvc/AbortCheck.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "core/Log.h"
#include "core/Session.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "view/ItemDraw.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewSession.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

constexpr const char* kRedrawingPrompt = "redrawing...[Esc] to stop";
constexpr int kBreakEvery = 400;

// An entry with a null procedure is a free slot; code that walks the table has to test for it.
struct tagHIGHLIGHTSTATE {
    std::vector<tagHIGHLIGHTPROC> table;
    // The one slot ClearHighlights leaves alone; -1 means no slot is spared.
    int selectGroupSlot = -1;
    // While set, no procedure is called and IsHighlightProcData answers false for every slot.
    bool closing = false;
};

tagHIGHLIGHTSTATE& State()
{
    static CSessionValue<tagHIGHLIGHTSTATE> state(SessionTier::Shell, "view.highlights");
    return *state;
}

bool InTable(int slot) { return slot >= 0 && slot < static_cast<int>(State().table.size()); }

bool DrawingOn() { return GetEnvironment().HighlightDrawingSwitch != 0; }

// A hidden layer still counts as shown when it carries LF_COUNT_ALWAYS; a null layer never does.
bool LayerShownForHighlight(const CLayer* layer)
{
    return layer && (layer->Visibility != 0 || (layer->flags & LF_COUNT_ALWAYS) != 0);
}

// The frame of the list procedures: the prompt and busy state around the walk, the user break
// polled before every 400th item.
class CHighlightWalk {
public:
    // Two ways to show the prompt: pushed on the prompt stack and popped later, or written over
    // the current text, which is then kept in m_saved for the destructor to put back.
    explicit CHighlightWalk(bool pushPrompt) : m_pushed(pushPrompt)
    {
        if (m_pushed) {
            PushPrompt(kRedrawingPrompt);
        } else {
            m_saved = GetPrompt();
            SetPromptText(kRedrawingPrompt);
        }
        SetBusy(true, false);
    }
    // Runs on every way out of a procedure, including a user break, so the busy state and the
    // prompt are undone without the loops having to do it.
    ~CHighlightWalk()
    {
        SetBusy(false, false);
        if (m_pushed)
            PopPrompt();
        else
            SetPromptText(m_saved.c_str());
    }
    CHighlightWalk(const CHighlightWalk&) = delete;
    CHighlightWalk& operator=(const CHighlightWalk&) = delete;

    // False when the walk stops before the next item.
    bool Next()
    {
        // The counter starts at 0, so the first 399 calls only count up to 399 and the 400th
        // polls. After a break it stays at 399, so a further call would poll again at once.
        if (m_counter == kBreakEvery - 1) {
            if (CheckUserBreak(true, false))
                return false;
            m_counter = 0;
        } else {
            ++m_counter;
        }
        return true;
    }

private:
    bool m_pushed;
    std::string m_saved;
    int m_counter = 0;
};

// The previous flag value is put back rather than false, so a draw started while highlighting is
// already on does not switch it off for the outer one.
void DrawItem(const CDbItem& item, CLayer* layer, int colour, int rop)
{
    bool& highlighting = ViewSession().layerDraw.highlighting;
    const bool was = highlighting;
    highlighting = true;
    DrawSingleItem(item, layer, colour, rop, nullptr);
    highlighting = was;
}

// An item's own colour on an external-net layer: its layer's draw colour for strokes, the flash
// colour otherwise (items keep no colour word of their own).
int ExternalNetColour(const CDbItem& item, const CLayer* layer)
{
    if (!layer)
        return 0;
    switch (item.GetType()) {
    case ITEM_DRAW:
    case ITEM_ARC:
    case ITEM_POLY:
    case ITEM_TEXT:
    case ITEM_MILL_PATH:
    case ITEM_MILL_CIRCLE:
        return static_cast<int>(layer->DrawColor);
    default:
        return static_cast<int>(layer->FlashColor);
    }
}

}  // namespace

// ---- the table ---------------------------------------------------------------------------------

int CViewHighlights::AddHighlightProc(HighlightProc proc, void* data, int* colour)
{
    // The colour is kept as a pointer and read at each call, so the caller's int must outlive the
    // entry, and changing it recolours the highlight without registering again.
    if (!proc || !colour) {
        LogAssume(__FILE__, __LINE__);
        return -1;
    }
    auto& table = State().table;
    // The first free slot is reused before the table grows. With slots 0 to 2 and slot 1 emptied,
    // the next call returns 1 and the one after it returns 3.
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i].procedure) {
            tagHIGHLIGHTPROC& e = table[i];
            e.procedure = proc;
            e.data = data;
            e.colour = colour;
            e.enabled = 1;
            return static_cast<int>(i);
        }
    // A new entry starts enabled whatever the design's Highlights setting is.
    table.push_back(tagHIGHLIGHTPROC{proc, data, colour, 0, 1});
    return static_cast<int>(table.size()) - 1;
}

// The entry stays in the table as a hole, because erasing it would shift the slot numbers other
// callers hold.
void CViewHighlights::RemoveHighlightProc(int slot)
{
    if (!InTable(slot)) {
        LogAssume(__FILE__, __LINE__);
        return;
    }
    tagHIGHLIGHTPROC& e = State().table[static_cast<size_t>(slot)];
    e.procedure = nullptr;
    e.data = nullptr;
    if (State().selectGroupSlot == slot)
        State().selectGroupSlot = -1;
}

void CViewHighlights::RemoveHighlightProcsOf(const void* data)
{
    auto& table = State().table;
    // Indexing stays valid during the loop since RemoveHighlightProc empties entries without
    // changing the table's size.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].procedure && table[i].data == data)
            RemoveHighlightProc(static_cast<int>(i));
}

// Lets a holder of an old slot number check that the entry is still its own before touching it, as
// a cleared table may have given the slot to someone else.
bool CViewHighlights::IsHighlightProcData(int slot, const void* data)
{
    if (State().closing)
        return false;
    if (!InTable(slot))
        return false;
    const tagHIGHLIGHTPROC& e = State().table[static_cast<size_t>(slot)];
    return e.procedure && e.data == data;
}

void CViewHighlights::CallHighlightProc(int slot, int colour, int pass, int rop)
{
    if (State().closing)
        return;
    if (!InTable(slot)) {
        LogAssume(__FILE__, __LINE__);
        return;
    }
    // Taken by value: the procedure may add entries, and the vector could then reallocate and
    // leave a reference dangling.
    const tagHIGHLIGHTPROC e = State().table[static_cast<size_t>(slot)];
    // kHighlightOwnColour is replaced by the entry's colour as it stands now; any other value
    // overrides it for this call.
    if (colour == kHighlightOwnColour && e.colour)
        colour = *e.colour;
    if (!e.procedure || !e.enabled)
        return;
    e.procedure(e.data, colour, pass, rop);
}

void CViewHighlights::CallAllHighlightProcs(int colour, int pass, int rop)
{
    // The size is read again after each call: a procedure may add or remove entries.
    for (size_t i = 0; i < State().table.size(); ++i)
        if (State().table[i].procedure)
            CallHighlightProc(static_cast<int>(i), colour, pass, rop);
}

// The new setting is written to every live entry, so entries disabled one by one through their
// enable flag are switched on again when highlights come on.
void CViewHighlights::ToggleHighlights()
{
    tagDESIGNENV& env = GetDesignEnv();
    env.Highlights = env.Highlights ? 0 : 1;
    for (tagHIGHLIGHTPROC& e : State().table)
        if (e.procedure)
            e.enabled = env.Highlights;
}

// Empties the slots but keeps the table's length, and spares the select group's entry so the
// selection stays highlighted. ClearHighlightProcs, by contrast, drops everything.
void CViewHighlights::ClearHighlights()
{
    if (CLayerTable* design = GetLayerTable())
        design->UnhighlightParts(true);
    auto& table = State().table;
    for (size_t i = 0; i < table.size(); ++i) {
        if (static_cast<int>(i) == State().selectGroupSlot)
            continue;
        table[i].procedure = nullptr;
        table[i].data = nullptr;
        table[i].colour = nullptr;
        table[i].enabled = 0;
    }
}

// Slots are handed out from 0 again afterwards, so a number kept from before may come to name
// another caller's entry.
void CViewHighlights::ClearHighlightProcs()
{
    State().table.clear();
    State().selectGroupSlot = -1;
}

void CViewHighlights::SetSelectGroupSlot(int slot) { State().selectGroupSlot = slot; }

HighlightProc CViewHighlights::StandardProc(HighlightKind kind)
{
    switch (kind) {
    case HighlightKind::ItemList:
        return HighlightItemList;
    case HighlightKind::ItemPtrList:
        return HighlightItemPtrList;
    case HighlightKind::Item:
        return HighlightItem;
    case HighlightKind::LayerItems:
        return HighlightLayerItems;
    case HighlightKind::ExternalNetItems:
        return HighlightExternalNetItems;
    case HighlightKind::ColouredItems:
        return HighlightColouredItems;
    }
    // Reached only for a value outside the enumerators.
    return nullptr;
}

bool CViewHighlights::DrawItemGhost(const CDbItem& item, int cx, int cy, int rx, int ry)
{
    // The leading :: is needed here and in the next two methods: without it the name finds the
    // member itself and the call recurses without end.
    return ::DrawItemGhost(item, cx, cy, rx, ry);
}

int CViewHighlights::DrawSelectionGhost(int cx, int cy, int rx, int ry, int limit)
{
    return ::DrawSelectionGhost(cx, cy, rx, ry, limit);
}

int CViewHighlights::DrawListGhost(const CDbSelectedList& list, int cx, int cy, int rx, int ry, int limit)
{
    return ::DrawListGhost(list, cx, cy, rx, ry, limit);
}

CViewHighlights& ViewHighlights()
{
    static CViewHighlights highlights;
    return highlights;
}

const std::vector<tagHIGHLIGHTPROC>& HighlightTable() { return State().table; }

// Counts disabled entries too; only emptied slots are left out.
int CountHighlightProcs()
{
    int n = 0;
    for (const tagHIGHLIGHTPROC& e : State().table)
        n += e.procedure != nullptr;
    return n;
}

void SetHighlightsClosing(bool closing) { State().closing = closing; }

// Ties the table to the design's life: a reset of the design data drops all entries, whose data
// pointers may refer to items of the old design.
INewDesignListener& HighlightsNewDesignListener()
{
    class CListener final : public INewDesignListener {
    public:
        void DesignDataReset() override { ViewHighlights().ClearHighlightProcs(); }
    };
    static CListener listener;
    return listener;
}

// Saves one value per slot, free slots included, so that position i in the result is slot i when
// RestoreHighlightEnables puts the values back.
std::vector<int> DisableAllHighlights()
{
    std::vector<int> enables;
    for (tagHIGHLIGHTPROC& e : State().table) {
        enables.push_back(e.enabled);
        e.enabled = 0;
    }
    return enables;
}

void EnableHighlight(int slot)
{
    if (InTable(slot) && State().table[static_cast<size_t>(slot)].procedure)
        State().table[static_cast<size_t>(slot)].enabled = 1;
}

void RestoreHighlightEnables(const std::vector<int>& enables)
{
    auto& table = State().table;
    // Entries added meanwhile (beyond the saved ones) keep what they have.
    for (size_t i = 0; i < table.size() && i < enables.size(); ++i)
        table[i].enabled = enables[i];
}

void SetMarkedSegmentsOnly() { ViewSession().layerDraw.flaggedSegmentsOnly = true; }

void ClearMarkedSegmentsOnly() { ViewSession().layerDraw.flaggedSegmentsOnly = false; }

void DrawHighlightsOver(CDrawPort& dc)
{
    // Highlight procedures have no port parameter, so the port is set as the batch target around
    // the calls and must be taken away again afterwards.
    SetBatchTarget(true, &dc);
    ViewHighlights().CallAllHighlightProcs(kHighlightOwnColour, 1, kHighlightCopyRop);
    SetBatchTarget(false, nullptr);
}

// ---- standard procedures ----------------------------------------------------------------------

void HighlightItemList(void* data, int colour, int, int rop)
{
    if (!DrawingOn() || !data)
        return;
    const auto& list = *static_cast<const CDbSelectedList*>(data);
    CHighlightWalk walk(false);
    for (const CDbSelectedItem& sel : list) {
        if (!walk.Next())
            break;
        const CDbItem* item = sel.GetItem();
        // The slot is dereferenced only once an item has been found. Entries whose slot is no
        // longer live are skipped, so a list may outlast the deletion of some of its items.
        if (!item || !sel.slot->IsLive())
            continue;
        CLayer* layer = item->GetLayer();
        if (LayerShownForHighlight(layer))
            DrawItem(*item, layer, colour, rop);
    }
}

// Works on bare pointers with no live test, so the items must exist for as long as the entry can
// be called. The layer's visibility is not looked at, and the caller's raster operation is ignored
// in favour of kHighlightCopyRop.
void HighlightItemPtrList(void* data, int colour, int, int)
{
    if (!DrawingOn() || !data)
        return;
    const auto& list = *static_cast<const std::vector<CDbItem*>*>(data);
    CHighlightWalk walk(false);
    for (const CDbItem* item : list) {
        if (!walk.Next())
            break;
        if (item)
            DrawItem(*item, item->GetLayer(), colour, kHighlightCopyRop);
    }
}

// Ignores the colour passed in, since each list element brings its own; the entry's colour pointer
// therefore has no effect on what is drawn.
void HighlightColouredItems(void* data, int, int, int)
{
    if (!DrawingOn() || !data)
        return;
    const auto& list = *static_cast<const std::vector<tagCOLOUREDITEM>*>(data);
    CHighlightWalk walk(false);
    for (const tagCOLOUREDITEM& c : list) {
        if (!walk.Next())
            break;
        if (c.item)
            DrawItem(*c.item, c.item->GetLayer(), c.colour, kHighlightCopyRop);
    }
}

void HighlightItem(void* data, int colour, int, int rop)
{
    if (!DrawingOn() || !data)
        return;
    const auto& item = *static_cast<const CDbItem*>(data);
    // Used only for the prompt and the busy state; a single item needs no break polling.
    CHighlightWalk walk(true);
    DrawItem(item, item.GetLayer(), colour, rop);
}

// The data is the layer itself, and its items are drawn without a test of its visibility.
void HighlightLayerItems(void* data, int colour, int, int rop)
{
    if (!DrawingOn() || !data)
        return;
    CLayer* layer = static_cast<CLayer*>(data);
    CHighlightWalk walk(false);
    // A browser of its own: the layer's shared one may be walking meanwhile.
    CDbBrowse browse(layer, false);
    CDbItem* item = nullptr;
    // The break is polled before the fetch, so a stopped walk leaves the next item unread.
    while (walk.Next() && browse.GetNext(item))
        DrawItem(*item, layer, colour, rop);
}

// Like HighlightLayerItems, but the colour passed in is ignored and worked out per item from the
// layer.
void HighlightExternalNetItems(void* data, int, int, int rop)
{
    if (!DrawingOn() || !data)
        return;
    CLayer* layer = static_cast<CLayer*>(data);
    CHighlightWalk walk(false);
    CDbBrowse browse(layer, false);
    CDbItem* item = nullptr;
    while (walk.Next() && browse.GetNext(item))
        DrawItem(*item, layer, ExternalNetColour(*item, layer), rop);
}

// ---- printing ----------------------------------------------------------------------------------

void SaveHighlightColors()
{
    for (tagHIGHLIGHTPROC& e : State().table)
        if (e.procedure) {
            if (!e.colour) {
                LogAssume(__FILE__, __LINE__);
                continue;
            }
            e.savedColour = *e.colour;
        }
}

void SetHighlightColorsForPrint(bool grey, bool monochrome)
{
    const int black = ColorIndexFromName("black");
    for (tagHIGHLIGHTPROC& e : State().table)
        if (e.procedure) {
            if (!e.colour) {
                LogAssume(__FILE__, __LINE__);
                continue;
            }
            // Monochrome wins when both flags are set; with neither set the colours stay as they
            // are.
            if (monochrome)
                *e.colour = black;
            else if (grey)
                *e.colour = NearestGrey(*e.colour);
        }
}

// Writes the saved values back through the pointers, so it belongs after a matching
// SaveHighlightColors.
void RestoreHighlightColors()
{
    for (tagHIGHLIGHTPROC& e : State().table)
        if (e.procedure) {
            if (!e.colour) {
                LogAssume(__FILE__, __LINE__);
                continue;
            }
            *e.colour = e.savedColour;
        }
}

// ---- ghosts ------------------------------------------------------------------------------------

namespace {

// Sketch mode, XOR on the drawing window's feedback surface and the offset while the ghost draws.
class CGhostFrame {
public:
    // cx and cy are pixels, rx and ry a reference point in world units. The sketch mode is saved
    // before it is forced on, and the setup goes through even when there is no window to draw in.
    CGhostFrame(int cx, int cy, int rx, int ry)
    {
        tagDESIGNENV& env = GetDesignEnv();
        m_sketch = env.SketchMode;
        env.SketchMode = 1;
        const TPt<int> cursor = PixelToWorld(cx, cy, false);
        const ViewWindowId window = CurrentViewWindow();
        m_dc = window ? ViewHost().OverlayPort(window) : nullptr;
        if (m_dc) {
            m_oldRop = m_dc->SetRop(RopXorPen);
            ResetPenCache();
            SetBatchTarget(true, m_dc);
        }
        // The shift from the reference point to the cursor: with the reference at (1000, 500) and
        // the cursor at world (1300, 450) it is (300, -50).
        SetDrawOffset(TPt<int>(cursor.x - rx, cursor.y - ry));
    }
    ~CGhostFrame()
    {
        GetDesignEnv().SketchMode = m_sketch;
        // The offset returns to zero and the batch target to none, not to earlier values, so one
        // frame must end before another begins.
        SetDrawOffset(TPt<int>(0, 0));
        SetBatchTarget(false, nullptr);
        if (m_dc)
            m_dc->SetRop(m_oldRop);
        ResetPenCache();
    }
    CGhostFrame(const CGhostFrame&) = delete;
    CGhostFrame& operator=(const CGhostFrame&) = delete;

    bool Ready() const { return m_dc != nullptr; }
    void Draw(const CDbItem& item, CLayer* layer)
    {
        // With XOR, drawing the same ghost again at the same place removes it, so a caller can
        // erase by repeating the call.
        if (m_dc)
            DrawSingleItem(item, layer, 0, RopXorPen, m_dc);
    }

private:
    int m_sketch = 0;
    CDrawPort* m_dc = nullptr;
    int m_oldRop = RopCopyPen;
};

// A limit of -1 means no limit; 0 draws nothing.
bool Within(int drawn, int limit) { return limit == -1 || drawn < limit; }

}  // namespace

// Returns true even when there was no window and nothing was drawn.
bool DrawItemGhost(const CDbItem& item, int cx, int cy, int rx, int ry)
{
    CGhostFrame frame(cx, cy, rx, ry);
    frame.Draw(item, item.GetLayer());
    return true;
}

int DrawSelectionGhost(int cx, int cy, int rx, int ry, int limit)
{
    CGhostFrame frame(cx, cy, rx, ry);
    int drawn = 0;
    CLayerTable* design = GetLayerTable();
    for (int n = 0; design && n < design->GetCount() && Within(drawn, limit); ++n) {
        CLayer* layer = design->GetLayer(n);
        if (!layer)
            continue;
        CDbBrowse browse(layer, false);
        // Restricts the browser to selected slots, so the limit counts selected items only.
        browse.required = SLOT_SELECTED;
        CDbItem* item = nullptr;
        // The limit is tested before the fetch, and again in the outer loop so the remaining
        // layers are not opened once it is reached.
        while (Within(drawn, limit) && browse.GetNext(item)) {
            frame.Draw(*item, layer);
            ++drawn;
        }
    }
    // With 80 selected items a limit of 50 returns 50; with 20 selected it returns 20. An
    // unlimited call returns -1, not a count.
    return limit == -1 ? -1 : drawn;
}

// A null layer draws nothing and gives 0, or -1 when unlimited.
int DrawLayerGhost(CLayer* layer, int cx, int cy, int rx, int ry, int limit)
{
    CGhostFrame frame(cx, cy, rx, ry);
    int drawn = 0;
    if (layer) {
        CDbBrowse browse(layer, false);
        CDbItem* item = nullptr;
        while (Within(drawn, limit) && browse.GetNext(item)) {
            frame.Draw(*item, layer);
            ++drawn;
        }
    }
    return limit == -1 ? -1 : drawn;
}

int DrawListGhost(const CDbSelectedList& list, int cx, int cy, int rx, int ry, int limit)
{
    CGhostFrame frame(cx, cy, rx, ry);
    int drawn = 0;
    for (const CDbSelectedItem& sel : list) {
        if (!Within(drawn, limit))
            break;
        const CDbItem* item = sel.GetItem();
        // Entries without a live item are passed over and do not use up the limit.
        if (!item || !sel.slot->IsLive())
            continue;
        frame.Draw(*item, item->GetLayer());
        ++drawn;
    }
    return limit == -1 ? -1 : drawn;
}

// ---- the highlight group -----------------------------------------------------------------------

namespace {

// Types outside these four are refused whatever the mask, so flashes and text cannot be picked.
bool KindWanted(int type, int kinds)
{
    switch (type) {
    case ITEM_DRAW:
        return (kinds & kPickDraws) != 0;
    case ITEM_ARC:
        return (kinds & kPickArcs) != 0;
    case ITEM_POLY:
        return (kinds & kPickPolygons) != 0;
    case ITEM_MILL_PATH:
        return (kinds & kPickMillPaths) != 0;
    default:
        return false;
    }
}

// The browser's type flags (indexed by type code) of the listed types.
std::vector<int> KindFlags(const std::vector<int>& types)
{
    // Each listed type is used directly as an index, so it must be a code below kKindArraySize.
    std::vector<int> flags(kKindArraySize, 0);
    for (int t : types)
        flags[static_cast<size_t>(t)] = 1;
    return flags;
}

// Turns the caller's pick mask into the flag array the browser expects.
std::vector<int> KindList(int kinds)
{
    std::vector<int> out;
    if (kinds & kPickDraws)
        out.push_back(ITEM_DRAW);
    if (kinds & kPickArcs)
        out.push_back(ITEM_ARC);
    if (kinds & kPickPolygons)
        out.push_back(ITEM_POLY);
    if (kinds & kPickMillPaths)
        out.push_back(ITEM_MILL_PATH);
    return KindFlags(out);
}

// Null for a null item, an item without a layer and one not held in a store.
CItemSlot* SlotOf(const CDbItem* item)
{
    CLayer* layer = item ? item->GetLayer() : nullptr;
    return layer && item->IsStored() ? layer->GetSlot(item->GetStoreIndex()) : nullptr;
}

// The two ends of an item of the chain; false for kinds without ends.
bool ItemEnds(const CDbItem& item, TPt<int>& start, TPt<int>& end)
{
    switch (item.GetType()) {
    case ITEM_DRAW:
    case ITEM_ARC:
    case ITEM_POLY: {
        const TLine<int> seg = item.GetSegment();
        start = seg.p1;
        end = seg.p2;
        return true;
    }
    case ITEM_MILL_PATH: {
        const auto& path = static_cast<const CDbMillPath&>(item);
        start = path.GetEndPoint(true);
        end = path.GetEndPoint(false);
        return true;
    }
    default:
        return false;
    }
}

double EndDistance(const CDbItem& item, const TPt<int>& p)
{
    TPt<int> s, e;
    // An item without ends is given the largest distance, which keeps it outside any tolerance.
    if (!ItemEnds(item, s, e))
        return DBL_MAX;
    return std::min(PointDistanceTrunc(s, p), PointDistanceTrunc(e, p));
}

// The far end of an item seen from a point: its start when the point is strictly nearer its end.
TPt<int> FarEnd(const CDbItem& item, const TPt<int>& p)
{
    TPt<int> s, e;
    // The result can be ignored because SelectChain admits only kinds that have ends.
    ItemEnds(item, s, e);
    // For an item from (0, 0) to (100, 0) seen from (98, 0), the end is 2 away and the start 98,
    // so the start is returned and the chain goes on from there. On a tie the end is returned.
    return PointDistanceTrunc(e, p) < PointDistanceTrunc(s, p) ? s : e;
}

// Index of the candidate whose nearer end lies within the tolerance of p; among equally near ones
// the last; -1 when none.
int NearestEnd(const std::vector<CDbItem*>& candidates, const TPt<int>& p, int tolerance)
{
    double bound = tolerance;
    int found = -1;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const double d = EndDistance(*candidates[i], p);
        // An exact touch stops the search, so among several of them the first wins, unlike the
        // rule for other equal distances.
        if (d < 1e-12)
            return static_cast<int>(i);
        // The bound shrinks to each hit. With tolerance 10, distances 12, 7 and 7 give index 2,
        // while 12, 0 and 0 give index 1 through the early return.
        if (d <= bound) {
            bound = d;
            found = static_cast<int>(i);
        }
    }
    return found;
}

}  // namespace

// Kinds it cannot measure, and a mill path item without a path, get DBL_MAX, which FindNearest
// never accepts as a hit.
double HighlightPickDistance(const CDbItem& item, const TPt<int>& p)
{
    switch (item.GetType()) {
    case ITEM_DRAW: {
        const TLine<int> seg = item.GetSegment();
        TPt<int> nearest;
        return PointToSegmentDistance(p, seg.p1, seg.p2, nearest);
    }
    case ITEM_ARC: {
        const auto& arc = static_cast<const CDbArc&>(item);
        const TLine<int> seg = arc.GetSegment();
        const TPt<double> pd(p.x, p.y), s(seg.p1.x, seg.p1.y), c(arc.GetCentre().x, arc.GetCentre().y),
            e(seg.p2.x, seg.p2.y);
        TPt<double> nearest;
        return PointToArcDistance(pd, s, c, e, arc.IsClockwise(), nearest);
    }
    case ITEM_POLY:
        return PointDistance(item.SnapPoint(p, SnapMode::Outline), p);
    case ITEM_MILL_PATH: {
        const IMillRout* path = static_cast<const CDbMillPath&>(item).GetPath();
        if (!path)
            return DBL_MAX;
        // The fraction is dropped, so a path 7.9 away is ranked as 7.
        return std::trunc(PointDistance(path->RoutSnapPoint(p), p));
    }
    default:
        return DBL_MAX;
    }
}

CHighlightGroup::CHighlightGroup() : m_scratch(std::make_unique<CLayer>(LF_TEMPORARY, GetLayerTable(), 0)) {}

CHighlightGroup::~CHighlightGroup()
{
    // This leaves the entry in place while the table is closing, since the ownership test then
    // answers false; the removal by data address below does not depend on that state.
    Clear(false);
    // Nothing may reach the list once it is gone.
    ViewHighlights().RemoveHighlightProcsOf(&m_items);
}

// Only extends the list; nothing is registered or drawn until Show.
void CHighlightGroup::AddItem(const CDbItem* item)
{
    m_items.push_back(CDbSelectedItem{0, SlotOf(item)});
    ++m_count;
}

void CHighlightGroup::AddList(const CDbSelectedList& list)
{
    m_items.insert(m_items.end(), list.begin(), list.end());
    m_count += static_cast<int>(list.size());
}

void CHighlightGroup::Show(bool draw)
{
    EraseCrossHair();
    // The table keeps the address of m_items, not a copy, so later additions show up without
    // registering again. The slot is kept between calls, so repeated Show calls do not add
    // entries.
    if (m_slot == -1)
        m_slot = ViewHighlights().AddHighlightProc(HighlightItemList, &m_items, &QueryHighlightColor());
    if (!draw)
        return;
    if (GetDesignEnv().Highlights) {
        AutoRedrawView(false);
    } else {
        // Toggling first matters: it sets the enable flag on the entries, and a disabled entry
        // would be skipped by the call that follows. Only this group is drawn here, though the
        // others are enabled as well.
        ViewHighlights().ToggleHighlights();
        ViewHighlights().CallHighlightProc(m_slot, kHighlightOwnColour, 1, kHighlightCopyRop);
    }
}

// The entry is removed before the redraw, so the list, still full at that moment, is not drawn
// again. A group that was never shown causes no redraw.
void CHighlightGroup::Clear(bool redraw)
{
    if (m_slot != -1) {
        // The slot may have been emptied (and reused) by a clear of the table meanwhile.
        if (ViewHighlights().IsHighlightProcData(m_slot, &m_items))
            ViewHighlights().RemoveHighlightProc(m_slot);
        m_slot = -1;
        if (redraw)
            AutoRedrawView(false);
    }
    m_items.clear();
    m_count = 0;
}

bool CHighlightGroup::Reset()
{
    Clear(false);
    return true;
}

// There is no distance limit: the nearest item of the wanted kinds is returned however far away it
// is, and null only when none can be measured.
CDbItem* CHighlightGroup::FindNearest(const TPt<int>& p, int layerNumber, int kinds) const
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return nullptr;
    CDbItem* best = nullptr;
    double bestDistance = DBL_MAX;
    auto searchLayer = [&](CLayer* layer) {
        CDbBrowse browse(layer, false);
        browse.SetKindArray(KindList(kinds));
        CDbItem* item = nullptr;
        while (browse.GetNext(item)) {
            if (!KindWanted(item->GetType(), kinds))
                continue;
            const double d = HighlightPickDistance(*item, p);
            // Strictly less, so the first of equally near items stays: distances 8, 5 and 5 pick
            // the second item.
            if (d < bestDistance) {
                bestDistance = d;
                best = item;
            }
        }
    };
    // A search over all layers leaves out the work layer, but naming that layer's number does
    // search it. Hidden layers are skipped either way.
    if (layerNumber == -1) {
        for (int n = 0; n < design->GetCount(); ++n) {
            CLayer* layer = design->GetLayer(n);
            if (layer && layer != design->GetWorkLayer() && layer->Visibility)
                searchLayer(layer);
        }
    } else if (design->IsValidLayer(layerNumber, false)) {
        CLayer* layer = design->GetLayer(layerNumber);
        if (layer && layer->Visibility)
            searchLayer(layer);
    }
    return bestDistance < DBL_MAX ? best : nullptr;
}

// Adds to what the group already holds, whereas SelectChain replaces it.
bool CHighlightGroup::SelectNearest(const TPt<int>& p, int layer, int kinds)
{
    CDbItem* item = FindNearest(p, layer, kinds);
    if (!item)
        return false;
    AddItem(item);
    Show(true);
    return true;
}

// Finds the nearest item, then grows a chain from both its ends by repeatedly taking the candidate
// whose end is closest to the open end. The kinds mask limits only that first pick; the neighbours
// are chosen by the rules below. Every false return comes before the group's list is touched.
bool CHighlightGroup::SelectChain(const TPt<int>& p, int tolerance, int layerNumber, int kinds)
{
    CDbItem* found = FindNearest(p, layerNumber, kinds);
    if (!found)
        return false;
    CLayer* layer = found->GetLayer();
    if (!layer)
        return false;
    // The candidates: the items of the found item's layer of its D-code (Gerber) or tool (NC).
    std::vector<CDbItem*> candidates;
    {
        CDbBrowse browse(layer, false);
        std::vector<int> kindList;
        if (found->IsGerber())
            kindList = {ITEM_DRAW, ITEM_ARC, ITEM_POLY};
        else if (found->IsNC())
            kindList = {ITEM_MILL_PATH};
        else
            kindList = {ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_MILL_PATH};
        browse.SetKindArray(KindFlags(kindList));
        CDbItem* item = nullptr;
        while (browse.GetNext(item)) {
            const int type = item->GetType();
            if (std::find(kindList.begin(), kindList.end(), type) == kindList.end())
                continue;
            if (found->IsGerber() && item->GetDCodeValue() != found->GetDCodeValue())
                continue;
            if (found->IsNC() && item->GetTool() != found->GetTool())
                continue;
            candidates.push_back(item);
        }
    }
    if (candidates.empty())
        return false;
    // The chain starts with the found item itself (at distance 0 from its own start).
    const auto it = std::find(candidates.begin(), candidates.end(), found);
    if (it == candidates.end())
        return false;
    std::vector<CDbItem*> chain{found};
    // Taken out so the chain cannot pick its own first item again; each later pick is removed too,
    // which guarantees both loops end, even on a closed outline.
    candidates.erase(it);
    // Forward from the first item's end, then backward from its start.
    TPt<int> fs, fe;
    ItemEnds(*chain.front(), fs, fe);
    TPt<int> open = fe;
    // With tolerance 2, a first item ending at (100, 0) and a candidate from (200, 0) to (101, 0):
    // its end is 1 away, so it joins, and the open end moves to (200, 0). Items may thus run in
    // either direction.
    for (int i; (i = NearestEnd(candidates, open, tolerance)) >= 0;) {
        CDbItem* next = candidates[static_cast<size_t>(i)];
        candidates.erase(candidates.begin() + i);
        chain.push_back(next);
        open = FarEnd(*next, open);
    }
    // Only candidates left by the forward pass remain, so an outline already closed by it gains
    // nothing here.
    open = fs;
    for (int i; (i = NearestEnd(candidates, open, tolerance)) >= 0;) {
        CDbItem* next = candidates[static_cast<size_t>(i)];
        candidates.erase(candidates.begin() + i);
        // Inserted at the front, which keeps the list in order from one end of the chain to the
        // other.
        chain.insert(chain.begin(), next);
        open = FarEnd(*next, open);
    }
    m_items.clear();
    for (CDbItem* item : chain)
        m_items.push_back(CDbSelectedItem{0, SlotOf(item)});
    Show(true);
    return true;
}
