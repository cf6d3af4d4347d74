/*
 * Paints the layer table's layers onto a draw port, in passes whose order decides what lies on
 * top. A full redraw runs from background decorations through a negative active layer, the other
 * layers, the active layer and external-net layers to deferred parts, grid, highlights and
 * registered overlays. DrawLayer is the common core that walks one layer's items; around it,
 * layers go through a surface of their own, or straight onto a target that already looks like one,
 * so that background-coloured pixels leave lower layers visible. The passes share the session's
 * draw state (cull rectangle, background override, in-progress flag) and the environment's overlay
 * mode and background colour, which must be set before a layer is drawn and put back after it. A
 * true result means the user stopped the drawing, and the later passes are then skipped.
 */
#include "view/LayerDraw.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "layers/Layer.h"
#include "layers/LayerDesignExtents.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "view/BlockDraw.h"
#include "view/DisplaySettings.h"
#include "view/FlashDraw.h"
#include "view/Highlights.h"
#include "view/ItemDraw.h"
#include "view/NcDraw.h"
#include "view/ViewInput.h"
#include "view/ViewSession.h"

namespace {

// Counted over live, unhidden items across all repeats, culled ones included, so the user's break
// is looked for at the 4000th, the 8000th and so on.
constexpr int kDrawBreakEvery = 4000;
// An item with this flag is drawn in the first repeat alone: a panel of 3 rows and 4 columns shows
// it once, not twelve times.
constexpr uint32_t kItemRepeatOnce = 0x100;
constexpr uint32_t kItemNotInNetlistBitmap = 0x800;

std::vector<IRedrawOverlay*>& Overlays()
{
    // Wiring, like the ports: the parties that draw over a redraw register once. Never destroyed:
    // a party that is itself a static object takes itself out at exit, after this list's turn.
    static auto* overlays = new std::vector<IRedrawOverlay*>();
    return *overlays;
}

tagLAYERDRAWSTATE& LayerDrawState() { return ViewSession().layerDraw; }

bool Offscreen() { return PrintState().printing || PrintState().offscreen; }

int Background()
{
    // Colour index 0 is a valid override, so "no override" has to be a negative number; the
    // redraws put -1 back when they finish.
    const int o = LayerDrawState().backgroundOverride;
    return o >= 0 ? o : GetDesignEnv().BkColor;
}

bool ItemMeets(const CDbItem& item, const TRct<int>& window)
{
    const TRct<int> e = item.GetExtents();
    if (e.IsEmpty())
        return true;  // nothing to cull by: the drawing clips
    // Touching counts as meeting: an item ending at x = 100 is still drawn in a window that starts
    // at x = 100.
    return !(e.x2 < window.x1 || e.x1 > window.x2 || e.y2 < window.y1 || e.y1 > window.y2);
}

CLayer* ActiveLayer(CLayerTable* table) { return table->GetLayer(GetDesignEnv().ActiveLayer); }

// With composite viewing off, a composite layer is drawn by itself like any other layer.
bool ShownAsComposite(const CLayer* l) { return l->Type == LT_COMPOSITE && GetDesignEnv().ViewComposites; }

// A target that holds nothing but the overlay's background would come out of the copy as the
// surface itself (transparent where the surface holds the background, or OR-ed onto black), so the
// layer may be drawn onto it straight, without a surface of the client's size and its copy.
bool DrawsLikeSurface(const CDrawPort& dc, COLORREF back)
{
    // OR-ing leaves the target unchanged only where the surface is black, so overlay mode allows
    // the shortcut for a black background alone. The mask keeps just the three colour bytes.
    if (GetDesignEnv().OverlayMode && (back & 0xFFFFFF) != 0)
        return false;
    return dc.IsPlain(back);
}

// While the target stands in for a fresh surface: the state such a surface starts with, and the
// target's own given back at the end, as if the target had not been drawn through.
struct tagSURFACESTAND {
    // Held by reference, so the port must outlive this object.
    CDrawPort& dc;
    DrawPen pen;
    DrawBrush brush;
    int rop;
    COLORREF text, backColour;
    bool transparentText;
    // The initialisers read the target's state before the body overwrites it. The pen cache is
    // reset here and in the destructor because the pen is changed on the port directly.
    tagSURFACESTAND(CDrawPort& target, COLORREF back, int drawRop)
        : dc(target), pen(target.GetPen()), brush(target.GetBrush()), rop(target.GetRop()), text(target.GetTextColor()),
          backColour(target.GetBackColor()), transparentText(target.GetTransparentText())
    {
        ResetPenCache();
        dc.SetPen(DrawPen{back, 1, false});
        dc.SetBrush(DrawBrush{back, BrushSolid, HatchCross});
        dc.SetRop(drawRop);
        dc.SetTextColor(0);
        dc.SetBackColor(0xFFFFFF);
        dc.SetTransparentText(false);
    }
    ~tagSURFACESTAND()
    {
        dc.SetPen(pen);
        dc.SetBrush(brush);
        dc.SetRop(rop);
        dc.SetTextColor(text);
        dc.SetBackColor(backColour);
        dc.SetTransparentText(transparentText);
        ResetPenCache();
    }
    // A copy would give the state back a second time, possibly over newer settings.
    tagSURFACESTAND(const tagSURFACESTAND&) = delete;
    tagSURFACESTAND& operator=(const tagSURFACESTAND&) = delete;
};

// The labels of a paste layer's shown step areas, on the target itself (not through the overlay,
// which would mix them with the layer's colour).
void DrawLayerStepLabels(CLayer* layer, CDrawPort& dc, const tagDRAWLAYERARGS& args)
{
    const tagDESIGNENV& env = GetDesignEnv();
    // Labels are left out for a transformed or offset drawing, since the label call takes neither.
    if (!layer || !layer->HasStorage() || args.transform || args.offset || !env.ViewSteps || !env.AnnotateStepAreas ||
        (layer->Type != LT_PASTE_TOP && layer->Type != LT_PASTE_BOT))
        return;
    for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = layer->GetSlot(i);
        if (slot && slot->HasLiveItem() && !(slot->state & SLOT_HIDDEN) && slot->item->GetType() == ITEM_POLY &&
            slot->item->GetStepIndex() >= 0)
            DrawStepAreaLabelOf(dc, *slot->item, *layer);
    }
}

// True when the user stopped the drawing, as for DrawLayer.
bool DrawThroughOverlaySurface(CLayer* layer, CDrawPort& dc, const tagDRAWLAYERARGS& args, int overlayBackground);

// A layer drawn through an overlay surface the size of the client, then copied onto the target;
// its step area labels after it.
bool DrawThroughOverlay(CLayer* layer, CDrawPort& dc, const tagDRAWLAYERARGS& args, int overlayBackground)
{
    const bool stopped = DrawThroughOverlaySurface(layer, dc, args, overlayBackground);
    if (!stopped && !PrintState().printing)
        DrawLayerStepLabels(layer, dc, args);
    return stopped;
}

bool DrawThroughOverlaySurface(CLayer* layer, CDrawPort& dc, const tagDRAWLAYERARGS& args, int overlayBackground)
{
    // Printing goes straight to the target, with no surface and no copy.
    if (PrintState().printing)
        return DrawLayer(layer, dc, args);
    const int bg = overlayBackground >= 0 ? overlayBackground : Background();
    const COLORREF back = ColorFromIndex(bg);
    if (DrawsLikeSurface(dc, back)) {
        // The rop argument is read before the constructor changes the port, so the layer starts
        // with the target's own rop. The state comes back after DrawLayer has returned.
        tagSURFACESTAND stand(dc, back, dc.GetRop());
        return DrawLayer(layer, dc, args);
    }
    // When no surface can be made, the layer is still drawn, directly onto the target.
    std::unique_ptr<CDrawPort> surface = dc.CreateSurface(dc.Width(), dc.Height(), false);
    if (!surface)
        return DrawLayer(layer, dc, args);
    // The fill needs the plain copy rop to set every pixel to the background; the target's rop is
    // taken over only afterwards, for the layer itself.
    surface->SetRop(RopCopyPen);
    surface->SetPen(DrawPen{back, 1, false});
    surface->SetBrush(DrawBrush{back, BrushSolid, HatchCross});
    // The rectangle reaches one pixel past each edge, so no border row of the surface is left
    // unfilled: 800 by 600 is filled from (-1, -1) to (801, 601).
    surface->Rectangle(CRect(-1, -1, surface->Width() + 1, surface->Height() + 1));
    surface->SetRop(dc.GetRop());
    const bool stopped = DrawLayer(layer, *surface, args);
    const CRect all(0, 0, dc.Width(), dc.Height());
    // The transparent copy skips pixels of the background colour. What a layer draws in that
    // colour therefore cuts into this layer alone, and the layers already on the target show
    // through the gap.
    if (GetDesignEnv().OverlayMode)
        dc.Blit(all, *surface, CPoint(0, 0), BlitMode::Or);
    else
        dc.Blit(all, *surface, CPoint(0, 0), BlitMode::Transparent, back);
    ResetPenCache();
    return stopped;
}

// Puts every layer's two colours back when it goes out of scope, on an early end too. Without a
// call to Save it restores nothing. It keeps plain layer pointers, so no layer of the table may be
// deleted while it lives.
struct tagSAVEDCOLOURS {
    std::vector<std::pair<CLayer*, std::pair<uint32_t, uint32_t>>> saved;
    void Save(CLayerTable* table)
    {
        for (int n = 0; n < table->GetCount(); ++n)
            if (CLayer* l = table->GetLayer(n))
                saved.push_back({l, {l->FlashColor, l->DrawColor}});
    }
    ~tagSAVEDCOLOURS()
    {
        for (auto& s : saved) {
            s.first->FlashColor = s.second.first;
            s.first->DrawColor = s.second.second;
        }
    }
};

}  // namespace

IRedrawOverlay::~IRedrawOverlay() = default;

// Null and repeated registrations are ignored. Overlays draw in the order they were added, so the
// last one added ends up on top.
void AddRedrawOverlay(IRedrawOverlay* overlay)
{
    auto& o = Overlays();
    if (overlay && std::find(o.begin(), o.end(), overlay) == o.end())
        o.push_back(overlay);
}

// Removing an overlay that is not registered does nothing.
void RemoveRedrawOverlay(IRedrawOverlay* overlay)
{
    auto& o = Overlays();
    o.erase(std::remove(o.begin(), o.end(), overlay), o.end());
}

int DefaultDrawRop()
{
    // Printing brings its own rop and ignores overlay mode.
    if (PrintState().printing)
        return PrintState().printRop;
    return GetDesignEnv().OverlayMode ? RopOrPen : RopCopyPen;
}

// How many slots ahead of the one being drawn an item is fetched into the processor's cache. It
// affects speed only, not what is drawn.
constexpr int64_t kDrawPrefetchAhead = 8;

// Draws in this order: panel instances, the layer's own items for each repeat, the other
// instances, then the redline layer. A null layer or one without storage counts as finished, not
// as stopped. The stroke setting, flash cache and clip must be undone on a stop too, so a stop
// leaves the loops but does not return early.
bool DrawLayer(CLayer* layer, CDrawPort& dc, const tagDRAWLAYERARGS& args)
{
    if (!layer || !layer->HasStorage())
        return false;
    tagDESIGNENV& env = GetDesignEnv();
    tagLAYERDRAWSTATE& st = LayerDrawState();
    const tagPRINTSTATE& print = PrintState();
    if (print.printing && print.printArea) {
        const tagDRAWLIMITS l = DrawLimits();
        // World y grows upward and pixel y downward, so the top left corner is taken from (x1,
        // y2). The min and max keep the rectangle in order should the view be mirrored, and the +
        // 1 takes in the last pixel, as right and bottom are exclusive.
        const CPoint a = WorldToPixel(l.x1, l.y2), b = WorldToPixel(l.x2, l.y1);
        const CRect clip(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
        dc.SetClip(&clip);
    }
    const int endCap = EndCapSetting();
    // Sketching outlines cannot use the flash bitmaps, so this also switches them off below,
    // except with the stick end cap.
    const bool sketchFlash = env.SketchMode && endCap != kStickEndCap;
    const bool oldStick = StickStrokes();
    SetStickStrokes(env.SketchMode && (env.SketchStick || endCap == kStickEndCap));
    bool bitmaps = args.useBitmaps && !sketchFlash;
    // If the cache cannot be opened, flashes are drawn without bitmaps, and the matching close
    // further down is skipped.
    if (bitmaps && !OpenFlashCache(dc))
        bitmaps = false;
    SetFlashOverlay(env.OverlayMode != 0);
    // During a redraw the cull rectangle may be just the updated part of the view; a call from
    // outside a redraw falls back to the whole view.
    const TRct<int> cull = st.inProgress ? st.cull : GetViewRect();
    PrintState().clip = cull;
    // Polarity 0 has an effect only while composites are viewed; otherwise each layer is drawn as
    // positive.
    SetLayerPolarity(env.ViewComposites ? layer->Polarity == 0 : false);

    // Repeats: an explicit offset, the virtual panel's rows and columns, or the layer once.
    struct tagREPEAT {
        TPt<int> offset;
        bool first;
    };
    std::vector<tagREPEAT> repeats;
    // An explicit offset takes the place of the virtual panel. It counts as the first repeat, so
    // items marked to appear once are drawn.
    if (args.offset) {
        repeats.push_back({*args.offset, true});
    } else if (const tagPANEL* panel = env.ViewVirtualPanels ? GetLayerVirtualPanel(*layer) : nullptr;
               panel && panel->Rows >= 1 && panel->Columns >= 1) {
        const tagPANEL& p = *panel;
        // Each direction is capped at 1000, which bounds the walk at a million repeats whatever
        // the panel record holds.
        const int rows = std::min(p.Rows, 1000), cols = std::min(p.Columns, 1000);
        // Offsets are multiplied in 64 bits and clamped: column 999 at a step of 5000000 gives
        // 4995000000, which becomes INT_MAX instead of wrapping round. With 2 rows, 3 columns and
        // steps of 500 and 400 the offsets are (0,0), (500,0), (1000,0), (0,400), (500,400),
        // (1000,400).
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                repeats.push_back(
                    {TPt<int>(static_cast<int>(std::clamp<long long>(1LL * c * p.ImageOffsetX, INT_MIN, INT_MAX)),
                              static_cast<int>(std::clamp<long long>(1LL * r * p.ImageOffsetY, INT_MIN, INT_MAX))),
                     r == 0 && c == 0});
    } else {
        repeats.push_back({TPt<int>(0, 0), true});
    }

    // Panel images first, the other instances after the layer's own items.
    const int number = args.layerNumber >= 0 ? args.layerNumber : layer->GetNumber();
    // Instances get the explicit offset only. They are drawn once per call, not once per panel
    // repeat.
    const TPt<int> instanceOffset = args.offset ? *args.offset : TPt<int>(0, 0);
    DrawLayerInstances(layer, dc, true, number, instanceOffset, args.colour, args.transform);

    const bool nc = layer->Type == LT_NC;
    const bool upPath = nc && env.DisplayNC.UpPathView;
    const int defaultRop = DefaultDrawRop();
    bool stopped = false;
    long long counter = 0;
    // Settings and colours hold for the whole walk: looked up here, not for each item.
    const tagLAYERCOLOURS colours = LayerColours(layer, args.colour, bitmaps, defaultRop);
    const bool bitmapNetlist = ViewStateRecord().bitmapNetlist;
    tagITEMDRAW d;
    d.dc = &dc;
    d.layer = layer;
    d.transform = args.transform;
    d.sketch = sketchFlash;
    d.useBitmaps = bitmaps;
    d.cull = cull;
    d.mode = 1;
    // The caller's slot list is used only for a single, unshifted, untransformed drawing without
    // the up-path view. In every other case it is ignored and all slots are walked. A panel of one
    // row and one column still qualifies.
    const bool listed =
        args.listedSlots && repeats.size() == 1 && repeats[0].offset == TPt<int>(0, 0) && !args.transform && !upPath;
    for (const tagREPEAT& rep : repeats) {
        if (stopped)
            break;
        // The window is moved back by the offset instead of moving each item forward. With a view
        // of x 0 to 1000 and an offset of 600 it becomes -600 to 400: an item at 100 to 200, shown
        // at 700 to 800, is kept, and one at 500 to 550, shown from 1100, is culled.
        TRct<int> window(static_cast<int>(std::clamp<long long>(1LL * cull.x1 - rep.offset.x, INT_MIN, INT_MAX)),
                         static_cast<int>(std::clamp<long long>(1LL * cull.y1 - rep.offset.y, INT_MIN, INT_MAX)),
                         static_cast<int>(std::clamp<long long>(1LL * cull.x2 - rep.offset.x, INT_MIN, INT_MAX)),
                         static_cast<int>(std::clamp<long long>(1LL * cull.y2 - rep.offset.y, INT_MIN, INT_MAX)));
        // A layer whose up-to-date extents lie inside the window has no item to cull (a full view).
        const TRct<int> whole = layer->extentsDirty ? TRct<int>::Empty() : layer->GetExtents(false);
        // Extents marked dirty were replaced by an empty rectangle above, which makes this false,
        // so the items are then tested one by one.
        const bool inside = !whole.IsEmpty() && whole.x1 >= window.x1 && whole.x2 <= window.x2 &&
            whole.y1 >= window.y1 && whole.y2 <= window.y2;
        // The window is not transformed, so testing untransformed items against it could drop
        // visible ones; with a transform, or in the up-path view, every item is passed on.
        const bool cullItems = !upPath && !args.transform && !inside;
        auto drawSlot = [&](const CItemSlot* slot) {
            if (!slot->HasLiveItem() || (slot->state & SLOT_HIDDEN))
                return;
            const CDbItem& item = *slot->item;
            // The count comes before the culling test, so a long run of items outside the window
            // can still be interrupted.
            if (args.abortable && ++counter % kDrawBreakEvery == 0 && CheckUserBreak(true, false)) {
                stopped = true;
                return;
            }
            if (args.skipSelectGroup && (slot->state & SLOT_SELECTED))
                return;
            if (!rep.first && (item.GetFlags() & kItemRepeatOnce))
                return;
            if (bitmapNetlist && (item.GetFlags() & kItemNotInNetlistBitmap))
                return;
            if (item.GetType() == ITEM_INSTANCE)
                return;  // block instances draw from the work layer
            if (cullItems && !ItemMeets(item, window))
                return;
            // ItemColour goes first because the rop used by the next call is passed through it;
            // the rop can differ from item to item.
            d.colour = ItemColour(item, colours, d.clear, d.rop);
            SetRasterOp(dc, d.rop);
            d.offset = rep.offset;
            DrawItemKind(item, d);
        };
        if (listed) {
            // Items are drawn in the order of the list, and an index without a slot is passed
            // over.
            const std::vector<int64_t>& list = *args.listedSlots;
            for (size_t k = 0; k < list.size() && !stopped; ++k) {
                if (k + kDrawPrefetchAhead < list.size())
                    if (const CItemSlot* ahead = layer->GetSlot(list[k + kDrawPrefetchAhead]); ahead && ahead->item)
                        __builtin_prefetch(ahead->item);
                if (const CItemSlot* slot = layer->GetSlot(list[k]))
                    drawSlot(slot);
            }
        }
        // A block of slots at a time; the items a few slots ahead are fetched while one draws, as
        // each item's first touch is otherwise a wait on memory.
        const CItemStore* store = listed ? nullptr : layer->GetStore();
        // The store is null when the list was used, so this loop then ends at once. SlotRun gives
        // a stretch of adjacent slots and its length; an empty stretch has to break out, as base
        // would no longer advance. The look-ahead stays within the stretch, since the pointer is
        // valid for its slots only.
        for (int64_t base = 0, n = layer->GetSlotCount(); store && base < n && !stopped;) {
            int64_t run = 0;
            const CItemSlot* slots = store->SlotRun(base, run);
            if (!slots || run <= 0)
                break;
            base += run;
            for (int64_t k = 0; k < run && !stopped; ++k) {
                if (k + kDrawPrefetchAhead < run)
                    if (const CDbItem* ahead = slots[k + kDrawPrefetchAhead].item)
                        __builtin_prefetch(ahead);
                drawSlot(&slots[k]);
            }
        }
        // The up path and the order numbers go over the items of the same repeat. A negative
        // args.colour means the layer's own draw colour.
        if (nc && !stopped) {
            if (upPath)
                DrawUpPath(dc, layer, rep.offset, args.transform);
            if (env.DisplayNC.OrderNumbers)
                DrawLayerOrderNumbers(dc, layer, args.colour >= 0 ? args.colour : static_cast<int>(layer->DrawColor),
                                      rep.offset, args.transform);
        }
        // Looks for a break after each repeat as well, as a panel of small images might need many
        // repeats to reach the item count above.
        if (args.abortable && !stopped && CheckUserBreak(true, false))
            stopped = true;
    }
    if (!stopped)
        DrawLayerInstances(layer, dc, false, number, instanceOffset, args.colour, args.transform);
    // Runs after a stop too, since the cache is open whenever bitmaps is still true. With
    // keepBitmaps the bitmaps outlive this call and the caller decides when to release them.
    if (bitmaps) {
        ResetPenCache();
        CloseFlashCache();
        if (!args.keepBitmaps)
            ReleaseFlashBitmaps();
    }
    // The layer's redline layer on top.
    if (!stopped && Options().redlining.Int("Show Redlining"))
        if (CLayer* red = layer->GetRedlineLayer(); red && red != layer && !red->IsEmpty(true)) {
            // Visibility and Virtual keep these values afterwards; only the draw colour is given
            // back. A colour of 0 is replaced, for this drawing, by the one named in the display
            // options.
            red->Visibility = 1;
            red->Virtual = 0;
            const uint32_t oldDraw = red->DrawColor;
            if (red->DrawColor == 0)
                red->DrawColor = static_cast<uint32_t>(ColorIndexFromName(Options().display.Text("Redline Color")));
            tagDRAWLAYERARGS redArgs;
            redArgs.abortable = args.abortable;
            stopped = DrawLayer(red, dc, redArgs);
            red->DrawColor = oldDraw;
        }
    if (print.printing && print.printArea)
        dc.SetClip(nullptr);
    // Set after a stop as well. RedrawLayerTable clears the marks at its start and passes over
    // marked layers in its main loop.
    layer->drawnMark = 1;
    SetStickStrokes(oldStick);
    return stopped;
}

// Draws all layers sharing a composite key onto one common surface, so that a member drawn in the
// background colour cuts into the members before it but not into other layers. With forceColours
// every member is drawn in forcedColour, as the negative view needs.
bool DrawCompositeSet(CLayerTable* table, CDrawPort& dc, int key, bool forceColours, int forcedColour,
                      int overlayBackground)
{
    tagSAVEDCOLOURS saved;
    std::vector<int> members;
    table->GetCompositeLayers(members, key);
    if (forceColours) {
        // Must come before the loop overwrites the colours; they return when the function ends,
        // after all members are drawn.
        saved.Save(table);
        for (int n : members)
            if (CLayer* l = table->GetLayer(n)) {
                l->FlashColor = static_cast<uint32_t>(forcedColour);
                l->DrawColor = static_cast<uint32_t>(forcedColour);
            }
    }
    tagDRAWLAYERARGS args;
    args.useBitmaps = !PrintState().printing;
    const bool viaSurface = !PrintState().printing;
    std::unique_ptr<CDrawPort> surface;
    const COLORREF back = ColorFromIndex(overlayBackground >= 0 ? overlayBackground : Background());
    std::optional<tagSURFACESTAND> stand;
    if (viaSurface && DrawsLikeSurface(dc, back))
        stand.emplace(dc, back, RopCopyPen);
    else if (viaSurface) {
        surface = dc.CreateSurface(dc.Width(), dc.Height(), false);
        if (surface) {
            surface->SetPen(DrawPen{back, 1, false});
            surface->SetBrush(DrawBrush{back, BrushSolid, HatchCross});
            surface->Rectangle(CRect(-1, -1, surface->Width() + 1, surface->Height() + 1));
        }
    }
    CDrawPort& target = surface ? *surface : dc;
    bool stopped = false;
    for (int n : members) {
        CLayer* l = table->GetLayer(n);
        if (!l || !l->Visibility)
            continue;
        if (DrawLayer(l, target, args)) {
            stopped = true;
            break;
        }
    }
    // Gives the port its own pen, brush and rop back before anything else uses it.
    stand.reset();
    if (surface) {
        const CRect all(0, 0, dc.Width(), dc.Height());
        if (GetDesignEnv().OverlayMode)
            dc.Blit(all, *surface, CPoint(0, 0), BlitMode::Or);
        else
            dc.Blit(all, *surface, CPoint(0, 0), BlitMode::Transparent, back);
    }
    // Hidden members and those not reached because of a stop are marked too, so the main loop does
    // not draw the set again: three members sharing a key lead to one call, not three.
    for (int n : members)
        if (CLayer* l = table->GetLayer(n))
            l->drawnMark = 1;
    ResetPenCache();
    return stopped;
}

void DrawBackgroundDecorations(CDrawPort& dc, CLayerTable* table)
{
    const tagDESIGNENV& env = GetDesignEnv();
    const CEnvironment& e = GetEnvironment();
    const int oldRop = dc.SetRop(RopCopyPen);
    const bool oldStick = StickStrokes();
    SetStickStrokes(true);
    // The hollow brush makes the view sector rectangles outlines that do not cover the background.
    dc.SetBrush(DrawBrush{0, BrushHollow, HatchCross});
    if (e.FilmBoxShown) {
        dc.SetPen(DrawPen{ColorFromIndex(env.FilmBox.Color), 1, false});
        const TRct<int> f = GetFilmBoxRect();
        // The first corner is repeated at the end, so four segments close the box.
        const TPt<int> c[5] = {TPt<int>(f.x1, f.y1), TPt<int>(f.x2, f.y1), TPt<int>(f.x2, f.y2), TPt<int>(f.x1, f.y2),
                               TPt<int>(f.x1, f.y1)};
        for (int i = 0; i < 4; ++i) {
            TPt<double> a(c[i].x, c[i].y), b(c[i + 1].x, c[i + 1].y);
            // The ends are clipped in world units first, which keeps a far-off film box from
            // giving huge pixel coordinates; a side wholly outside is not drawn.
            if (ClipLineToDrawLimits(a, b))
                dc.Line(WorldToPixel(a.x, a.y), WorldToPixel(b.x, b.y));
        }
    }
    dc.SetPen(DrawPen{MakeRGB(105, 105, 105), 1, false});
    if (e.OriginMarkerShown) {
        // The origin lies at the negated design offset: an offset of (1000, 2000) puts the marker
        // at (-1000, -2000).
        const double ox = -static_cast<double>(env.DesignOffset[0]), oy = -static_cast<double>(env.DesignOffset[1]);
        const TRct<int> v = GetViewRect();
        // Only a coarse test with a wide margin; the pixel limit below is the second guard against
        // coordinates too large to draw.
        if (ox >= v.x1 - 1e9 && ox <= v.x2 + 1e9 && oy >= v.y1 - 1e9 && oy <= v.y2 + 1e9) {
            const CPoint p = WorldToPixel(ox, oy);
            if (std::abs(p.x) < 1000000 && std::abs(p.y) < 1000000) {
                dc.Line(CPoint(p.x - 10, p.y - 10), CPoint(p.x + 11, p.y + 11));
                dc.Line(CPoint(p.x - 10, p.y + 10), CPoint(p.x + 11, p.y - 11));
            }
        }
    }
    if (ProfileGetInt("Display", "ShowViewSectors", 0) && table)
        if (CLayer* active = ActiveLayer(table); active && !active->extents.IsEmpty()) {
            const TRct<int>& x = active->extents;
            // Differences are taken in double, as extents from -2000000000 to 2000000000 would
            // overflow an int. A width of 1000 gives eight columns of 125.
            const double w = (static_cast<double>(x.x2) - x.x1) / 8, h = (static_cast<double>(x.y2) - x.y1) / 8;
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < 8; ++j) {
                    const CPoint a = WorldToPixel(x.x1 + i * w, x.y1 + j * h),
                                 b = WorldToPixel(x.x1 + (i + 1) * w, x.y1 + (j + 1) * h);
                    dc.Rectangle(
                        CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1));
                }
        }
    SetStickStrokes(oldStick);
    dc.SetRop(oldRop);
    ResetPenCache();
}

void DrawGridDots(CDrawPort& dc)
{
    const tagDESIGNENV& env = GetDesignEnv();
    // Dots closer than 8 pixels are not drawn: a spacing of 100 at a scale of 0.05 is 5 pixels and
    // shows nothing, while a scale of 0.08 just shows the grid.
    const long long gx = env.Grid.GridX, gy = env.Grid.GridY;
    // A spacing of 0 or less has no dots (it would never end the rows).
    if (gx <= 0 || gy <= 0 || std::lround(gx * ViewScale()) < 8 || std::lround(gy * ViewScale()) < 8)
        return;
    const TRct<int> v = GetViewRect();
    // Only the remainder matters, since moving the grid by whole steps changes nothing. It is
    // subtracted below so that the dots line up with the origin marker.
    const long long ox = env.DesignOffset[0] % gx, oy = env.DesignOffset[1] % gy;
    const COLORREF white = 0xFFFFFF;
    // Starts one step early because integer division rounds toward zero. With v.y1 = -250, a step
    // of 100 and an offset of 30, -250 / 100 is -2, so the rows start at -330 and continue at
    // -230; without the - 1 they would still start at -230, but v.y1 = -299 and no offset would
    // lose no row only thanks to it being harmlessly early.
    for (long long y = gy * (v.y1 / gy - 1) - oy; y <= v.y2; y += gy)
        for (long long x = gx * (v.x1 / gx - 1) - ox; x <= v.x2; x += gx)
            dc.SetPixel(WorldToPixel(static_cast<double>(x), static_cast<double>(y)), white);
}

// A given port wins; otherwise the view window's port is used, or the print target when offscreen.
// False is also the result when there is nothing to draw on, so it does not prove that a picture
// was made.
bool RedrawLayerTable(CLayerTable* table, CDrawPort* given, const CRect* update, const CTransform* t)
{
    if (!table)
        table = GetLayerTable();
    tagLAYERDRAWSTATE& st = LayerDrawState();
    // An offscreen redraw is refused while another one is running, because both would use the same
    // cull rectangle and override.
    if (Offscreen() && st.inProgress)
        return false;
    const bool fix = UseDisplayDriverFix();
    for (int n = 0; n < table->GetCount(); ++n)
        if (CLayer* l = table->GetLayer(n))
            l->drawnMark = 0;
    st.deferred.clear();
    ReadChordAngles();
    CDrawPort* dc = given;
    if (!dc && !Offscreen()) {
        if (!CurrentViewWindow())
            return false;
        dc = ViewHost().WindowPort(CurrentViewWindow());
    }
    if (!dc && Offscreen())
        dc = PrintState().target;
    if (!dc)
        return false;
    // An empty client rectangle means that the scale has not been set up yet, and the conversions
    // below depend on it.
    if (ViewStateRecord().client == CRect())
        NewScale();
    tagDESIGNENV& env = GetDesignEnv();
    TRct<int> cull = GetViewRect();
    if (update && update->Width() > 0 && update->Height() > 0) {
        // Right and bottom are exclusive, so an update from 0 to 100 ends at pixel 99.
        const TPt<int> a = PixelToWorld(update->left, update->bottom - 1, false);
        const TPt<int> b = PixelToWorld(update->right - 1, update->top, false);
        const TRct<int> saved = ViewWindow();
        TRct<int> region(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        // SetDrawLimits works from the view window, so the window is narrowed to the region just
        // for that call. The narrowed limits stay in force until the SetDrawLimits at the end of
        // the redraw.
        SetViewWindowRect(region);
        SetDrawLimits();
        SetViewWindowRect(saved);
        cull = region;
    }
    st.cull = cull;
    st.inProgress = true;
    if (!Offscreen())
        DrawBackgroundDecorations(*dc, table);
    ReleaseFlashBitmaps();

    const int oldBackground = env.BkColor;
    const int oldOverlay = env.OverlayMode;
    bool stopped = false;
    CLayer* active = ActiveLayer(table);
    bool activeDone = false;
    // In the negative view the active layer's colour and the background change places: the
    // background becomes the flash colour and the items take the old background colour. It is
    // drawn before the other layers, and overlay mode is off meanwhile, since OR-ing could not
    // darken the background.
    if (active && active->Visibility && active->viewNegative) {
        env.OverlayMode = 0;
        int negBack = static_cast<int>(active->FlashColor);
        if (fix && ColorFromIndex(negBack) == 0)
            negBack = std::max(0, GetSubstituteBlack());
        const int forced = oldBackground;
        st.backgroundOverride = negBack;
        env.BkColor = negBack;
        SetRasterOp(*dc, DefaultDrawRop());
        if (ShownAsComposite(active)) {
            stopped = DrawCompositeSet(table, *dc, active->Key, true, forced, negBack);
        } else {
            // Its scope ends with this branch, so the real colours are back before any other layer
            // is drawn.
            tagSAVEDCOLOURS saved;
            saved.Save(table);
            active->FlashColor = static_cast<uint32_t>(forced);
            active->DrawColor = static_cast<uint32_t>(forced);
            tagDRAWLAYERARGS args;
            args.transform = t;
            stopped = DrawThroughOverlay(active, *dc, args, negBack);
        }
        activeDone = true;
        // The other layers are drawn with the normal settings, so these three must be undone here
        // and not only at the end.
        env.OverlayMode = oldOverlay;
        env.BkColor = oldBackground;
        st.backgroundOverride = -1;
    }
    SetRasterOp(*dc, DefaultDrawRop());
    st.backgroundOverride = BackgroundColorIndex(fix);
    tagDRAWLAYERARGS args;
    args.transform = t;
    CLayer* work = table->GetWorkLayer();
    for (int n = 0; n < table->GetCount() && !stopped; ++n) {
        CLayer* l = table->GetLayer(n);
        if (!l || l == work || l->Type == LT_EXTERNAL_NET || l->drawnMark || !l->Visibility || l == active)
            continue;
        if (ShownAsComposite(l)) {
            // The set the active layer belongs to is held back, so that it can be drawn above the
            // other layers.
            if (active && ShownAsComposite(active) && active->Key == l->Key)
                continue;
            stopped = DrawCompositeSet(table, *dc, l->Key, false, 0, -1);
        } else {
            stopped = DrawThroughOverlay(l, *dc, args, -1);
        }
    }
    if (!stopped) {
        // The active layer comes after the other ordinary layers, and the external-net layers
        // after it.
        if (active && active->Visibility && !activeDone && active != work) {
            if (ShownAsComposite(active))
                stopped = DrawCompositeSet(table, *dc, active->Key, false, 0, -1);
            else
                stopped = DrawThroughOverlay(active, *dc, args, -1);
        }
        for (int n = 0; n < table->GetCount() && !stopped; ++n) {
            CLayer* l = table->GetLayer(n);
            if (l && l != work && l->Type == LT_EXTERNAL_NET && l->Visibility)
                stopped = DrawThroughOverlay(l, *dc, args, -1);
        }
    }
    if (!stopped) {
        // The deferred parts are collected only now, once no layer drawing is left that could
        // cover them.
        ReleaseFlashBitmaps();
        st.deferred.clear();
        CollectDeferredParts(table, t);
        DrawDeferredParts(*dc);
        if (env.Grid.GridVisible)
            DrawGridDots(*dc);
        SetRasterOp(*dc, RopCopyPen);
        DrawHighlightsOver(*dc);
        // Walks a copy of the list, so an overlay may add or remove registrations while it draws;
        // the change takes effect at the next redraw. The rop is set again for each one, as the
        // overlay before it may have changed it.
        for (IRedrawOverlay* o : std::vector<IRedrawOverlay*>(Overlays())) {
            SetRasterOp(*dc, RopCopyPen);
            o->DrawOverRedraw(*dc);
        }
    }
    // Reached after a stop too: the flag, override, background and full draw limits must be
    // restored, or later drawing would use this redraw's values.
    st.inProgress = false;
    st.backgroundOverride = -1;
    env.BkColor = oldBackground;
    SetDrawLimits();
    ResetPenCache();
    return stopped;
}

bool PaintView(CLayerTable* table, CDrawPort& dc, const CRect* update)
{
    if (!table)
        table = GetLayerTable();
    // The fill has to come before the redraw, and in the negative view it uses the active layer's
    // flash colour. Without an update rectangle the whole port is filled and drawn.
    int fill = BackgroundColorIndex(UseDisplayDriverFix());
    if (CLayer* active = ActiveLayer(table); active && active->Visibility && active->viewNegative)
        fill = static_cast<int>(active->FlashColor);
    const CRect area = update ? *update : CRect(0, 0, dc.Width(), dc.Height());
    FillViewBackground(dc, area, fill);
    ResetPenCache();
    return RedrawLayerTable(table, &dc, update, nullptr);
}

void RedrawLayer(int layerNumber, CLayerTable* table)
{
    if (!table)
        table = GetLayerTable();
    if (!table->IsValidLayer(layerNumber, false) || !CurrentViewWindow())
        return;
    CDrawPort* dc = ViewHost().WindowPort(CurrentViewWindow());
    if (!dc)
        return;
    FocusDrawingWindow();
    PictureRepainted(CurrentViewWindow());
    tagDESIGNENV& env = GetDesignEnv();
    CLayer* layer = table->GetLayer(layerNumber);
    const int oldOverlay = env.OverlayMode;
    tagSAVEDCOLOURS saved;
    // Draws one layer over the picture as it stands; only a negative active layer clears the
    // window first. The fill must read FlashColor before the next line replaces it, and the saved
    // colours return when the function ends.
    if (layer->IsActiveLayer() && layer->viewNegative) {
        env.OverlayMode = 0;
        saved.Save(table);
        FillViewBackground(*dc, CRect(0, 0, dc->Width(), dc->Height()), static_cast<int>(layer->FlashColor));
        layer->FlashColor = layer->DrawColor = static_cast<uint32_t>(env.BkColor);
    }
    LayerDrawState().backgroundOverride = BackgroundColorIndex(UseDisplayDriverFix());
    SetRasterOp(*dc, DefaultDrawRop());
    tagDRAWLAYERARGS args;
    // Whatever such a layer draws in the background colour would be lost in the surface's
    // transparent copy, so a composite layer of polarity 0 is drawn directly.
    if (PrintState().printing || (layer->Type == LT_COMPOSITE && layer->Polarity == 0))
        DrawLayer(layer, *dc, args);
    else
        DrawThroughOverlay(layer, *dc, args, -1);
    LayerDrawState().backgroundOverride = -1;
    env.OverlayMode = oldOverlay;
}

void DrawLayerToDC(CDrawPort& dc, int layerNumber, CLayerTable* table)
{
    if (!table)
        table = GetLayerTable();
    if (!table->IsValidLayer(layerNumber, false))
        return;
    tagLAYERDRAWSTATE& st = LayerDrawState();
    ReleaseFlashBitmaps();
    st.cull = GetViewRect();
    st.inProgress = true;
    SetRasterOp(dc, DefaultDrawRop());
    tagDRAWLAYERARGS args;
    // Without the break check DrawLayer cannot report a stop, so the picture is always completed.
    args.abortable = false;
    args.useBitmaps = false;
    CLayer* layer = table->GetLayer(layerNumber);
    bool stopped = false;
    if (ShownAsComposite(layer)) {
        // Members are taken from layerNumber upward, whether visible or not; those with a lower
        // number are left out, so the whole set needs its lowest number.
        for (int n = layerNumber; n < table->GetCount() && !stopped; ++n)
            if (CLayer* l = table->GetLayer(n); l && l->Type == LT_COMPOSITE && l->Key == layer->Key)
                stopped = DrawLayer(l, dc, args);
    } else {
        stopped = DrawLayer(layer, dc, args);
    }
    if (!stopped) {
        if (GetDesignEnv().Grid.GridVisible)
            DrawGridDots(dc);
        DrawHighlightsOver(dc);
        for (IRedrawOverlay* o : std::vector<IRedrawOverlay*>(Overlays()))
            o->DrawOverRedraw(dc);
    }
    st.inProgress = false;
    SetDrawLimits();
}
