/*
 * Draws a layer, or a single item, in white and black into a bitmap supplied by the caller, using
 * the view's ordinary drawing routines. Those routines read shared settings, so each call first
 * saves them in a CBitmapDrawState, then sets them for plain solid drawing at the bitmap's scale,
 * and gets them back when that object goes out of scope. White stands for copper and black for
 * what is cut away.
 */
#include "view/NetlistBitmapDraw.h"

#include "apertures/Aperture.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "core/Viewport.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "view/DisplaySettings.h"
#include "view/FlashDraw.h"
#include "view/ItemDraw.h"
#include "view/LayerDraw.h"
#include "view/ViewSession.h"
#include "view/ViewWindow.h"

namespace {

// The colour index that draws exactly as the colour, by name first.
int ExactColourIndex(const char* name, COLORREF rgb)
{
    // A named colour is accepted only if its index still yields the exact RGB value; a palette in
    // which "white" was changed to grey would otherwise put grey into the bitmap.
    if (const std::optional<int> i = ProgramColors().FindName(name); i && ColorFromIndex(*i) == rgb)
        return *i;
    return ColorIndexFromRgb(rgb);
}

// Everything the bitmap drawing changes, kept on construction and put back on destruction.
class CBitmapDrawState {
public:
    explicit CBitmapDrawState(CLayer* layer)
        : m_view(ViewStateRecord()), m_print(PrintState()), m_layerDraw(ViewSession().layerDraw), m_env(Save()),
          m_endCap(EndCapSetting()), m_layer(layer), m_polarity(layer ? layer->Polarity : 1)
    {}
    ~CBitmapDrawState()
    {
        // Drops the pens made for the bitmap, so later drawing in the window does not pick them
        // up.
        ResetPenCache();
        ViewStateRecord() = m_view;
        PrintState() = m_print;
        ViewSession().layerDraw = m_layerDraw;
        tagDESIGNENV& env = GetDesignEnv();
        // Only the fields that Set touches are put back, not the whole environment. A setting
        // added to Set needs a counterpart here and in Save.
        env.SketchMode = m_env.sketch;
        env.OverlayMode = m_env.overlay;
        env.ViewComposites = m_env.composites;
        env.BkColor = m_env.background;
        env.DisplayNC = m_env.nc;
        GetEnvironment().BacksideView = m_env.backside;
        GetEnvironment().SqueegeeView = m_env.squeegee;
        SetEndCapSetting(m_endCap);
        if (m_layer)
            m_layer->Polarity = m_polarity;
    }
    // A copy would restore the same shared state a second time, possibly over newer values.
    CBitmapDrawState(const CBitmapDrawState&) = delete;
    CBitmapDrawState& operator=(const CBitmapDrawState&) = delete;

    // Solid, undecorated drawing into the target over the window, at the view's scale.
    void Set(const tagNETBITMAPVIEW& view, int black)
    {
        tagDESIGNENV& env = GetDesignEnv();
        env.SketchMode = 0;
        env.OverlayMode = 0;
        env.ViewComposites = 1;
        env.BkColor = black;
        env.DisplayNC.OrderNumbers = 0;
        env.DisplayNC.UpPathView = 0;
        env.DisplayNC.Compensation = 1;
        env.DisplayNC.Tabs = 1;
        env.DisplayNC.Arrows = 0;
        env.DisplayNC.CrossHairVisible = 0;
        GetEnvironment().BacksideView = false;
        GetEnvironment().SqueegeeView = false;
        SetEndCapSetting(2);
        if (m_layer)
            m_layer->Polarity = 1;  // the bitmap wants the copper as drawn; a negative plane is inverted after
        tagVIEWSTATE& v = ViewStateRecord();
        v.bitmapNetlist = true;
        v.current = 0;
        v.window = view.window;
        v.scale = view.scale;
        v.client = CRect(0, 0, view.width, view.height);
        SetDrawLimitsToRect(view.limits);
        tagPRINTSTATE& p = PrintState();
        p.target = view.target;
        p.offscreen = true;
        p.printing = false;
        p.printArea = false;
        tagLAYERDRAWSTATE& st = ViewSession().layerDraw;
        st.inProgress = true;
        // Drawing is limited to the same rectangle as the draw limits, so both have to be changed
        // together.
        st.cull = view.limits;
        st.crossHairsOff = true;
        st.backgroundOverride = black;
        // Pens cached for the window must go before the first stroke, as scale, target and end
        // caps are now different.
        ResetPenCache();
        view.target->SetRop(RopCopyPen);
        view.target->SetClip(nullptr);
    }

private:
    struct tagENV {
        int sketch, overlay, composites, background;
        DisplayNCTag nc;
        bool backside, squeegee;
    };
    static tagENV Save()
    {
        const tagDESIGNENV& env = GetDesignEnv();
        return {env.SketchMode,
                env.OverlayMode,
                env.ViewComposites,
                env.BkColor,
                env.DisplayNC,
                GetEnvironment().BacksideView,
                GetEnvironment().SqueegeeView};
    }

    tagVIEWSTATE m_view;
    tagPRINTSTATE m_print;
    tagLAYERDRAWSTATE m_layerDraw;
    tagENV m_env;
    int m_endCap;
    CLayer* m_layer;
    int m_polarity;
};

// One item in white (copper) or black (a cut); flashes through the flash masks.
void DrawItemInto(const CDbItem& item, CLayer& layer, bool white, CDrawPort& target, int whiteIndex, int blackIndex)
{
    if (item.GetType() == ITEM_FLASH) {
        // The cast is unchecked and relies on an item of type ITEM_FLASH being a CDbGerber.
        const auto& flash = static_cast<const CDbGerber&>(item);
        CAperture* ap = flash.IsDCodeDefined() ? flash.GetItemAperture() : nullptr;
        if (ap && OpenFlashCache(target)) {
            FlashAt(target, WorldToPixel(item.GetLocation()), item.GetLocation(), ap, &layer, !white, false,
                    white ? whiteIndex : blackIndex, RopCopyPen, 1, nullptr, false);
            // The cache is opened and closed for each flash, so no mask is held between items; the
            // return keeps the item from being drawn twice.
            CloseFlashCache();
            ReleaseFlashBitmaps();
            return;
        }
    }
    DrawSingleItem(item, &layer, white ? whiteIndex : blackIndex, RopCopyPen, &target);
}

class CViewNetlistBitmapDraw final : public INetlistBitmapDraw {
public:
    void DrawLayerItems(CLayer& layer, const tagNETBITMAPVIEW& view) override
    {
        if (!view.target)
            return;
        const int white = ExactColourIndex("white", 0xFFFFFF), black = ExactColourIndex("black", 0);
        CBitmapDrawState state(&layer);
        state.Set(view, black);
        // The leave-out test is a callback that the layer drawing's arguments have no field for,
        // so with one the items are drawn here instead. Order matters: a clear item, drawn black,
        // cuts only what was drawn before it.
        if (view.leaveOut) {
            // Item by item, in store order as the layer draws them, without the ones left out.
            const int64_t n = view.listedSlots ? static_cast<int64_t>(view.listedSlots->size()) : layer.GetSlotCount();
            for (int64_t i = 0; i < n; ++i) {
                // With a list, i counts through the list and its value is the slot number; without
                // one, i is the slot number itself.
                const CItemSlot* slot =
                    layer.GetSlot(view.listedSlots ? (*view.listedSlots)[static_cast<size_t>(i)] : i);
                if (!slot || !slot->HasLiveItem() || view.leaveOut(*slot->item) ||
                    (view.skipSelectGroup && (slot->state & SLOT_SELECTED)))
                    continue;
                const CDbItem& item = *slot->item;
                const TRct<int> e = item.GetExtents();
                // Items that merely touch the limits are kept: with limits starting at x = 1000,
                // an item ending at 1000 is drawn and one ending at 999 is skipped.
                if (e.x2 < view.limits.x1 || e.x1 > view.limits.x2 || e.y2 < view.limits.y1 || e.y1 > view.limits.y2)
                    continue;
                DrawItemInto(item, layer, !item.IsClear(), *view.target, white, black);
            }
            return;
        }
        tagDRAWLAYERARGS args;
        // The drawing must run to its end, as the caller needs the complete bitmap.
        args.abortable = false;
        // Through the flash masks: drawn directly an aperture's exposure-off parts would be dark.
        args.useBitmaps = true;
        args.colour = white;
        args.skipSelectGroup = view.skipSelectGroup;
        args.listedSlots = view.listedSlots;
        DrawLayer(&layer, *view.target, args);
    }
    // The caller chooses white or black; the item's own clear flag is not looked at, unlike in
    // DrawLayerItems.
    void DrawOneItem(const CDbItem& item, CLayer& layer, bool white, const tagNETBITMAPVIEW& view) override
    {
        if (!view.target)
            return;
        const int whiteIndex = ExactColourIndex("white", 0xFFFFFF), black = ExactColourIndex("black", 0);
        CBitmapDrawState state(&layer);
        state.Set(view, black);
        DrawItemInto(item, layer, white, *view.target, whiteIndex, black);
    }
};

}  // namespace

INetlistBitmapDraw& ViewNetlistBitmapDraw()
{
    // One shared object serves every caller. It has no members, since the state of a call lives in
    // that call's CBitmapDrawState, and callers must not delete it.
    static CViewNetlistBitmapDraw draw;
    return draw;
}
