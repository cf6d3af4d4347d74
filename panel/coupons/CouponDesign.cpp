/*
 * Builds a separate layer table for drawing coupons, modelled on the board's. PrepareCouponDesign
 * clears that table, copies the board's layer definitions slot by slot, adds the silk, mask, drill
 * and border layers that are missing, and asks for a layer count when fewer than two copper layers
 * are found. Because slots correspond, a copied layer has the same number in both tables, which
 * the choice of drill layer and CopyCouponLayersToBoard depend on. The counter layersDefined links
 * the two directions: it rises with each layer added here, and while it is zero nothing is copied
 * back.
 */
#include "panel/coupons/CouponDesign.h"

#include <algorithm>
#include <cstdio>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/CouponDraw.h"

namespace {

// Layer names are kept to the length the layer records have always had.
constexpr size_t kMaxLayerName = 260;
constexpr const char* kBorderName = "CouponBorder";

bool IsCopper(const CLayer& l) { return IsCopperType(l.Type); }

int CountCopper(const CLayerTable& t)
{
    int n = 0;
    for (int i = 0; i < t.GetCount(); ++i)
        if (const CLayer* l = t.GetLayer(i); l && IsCopper(*l))
            ++n;
    return n;
}

void NameLayer(CLayer& layer, const std::string& name) { layer.LyrName = name.substr(0, kMaxLayerName); }

// Takes over the definition but none of the drawn items. The target gets a fresh ID, visibility 0
// and a file name made from its own number. An NC layer is pointed at the coupon's tool table, not
// the source's, so the two do not share tools.
void CopyLayerDefinition(CLayer& target, const CLayer& source, CNCToolTable& tools)
{
    target.ID = GetEnvironment().NextUniqueId(false);
    target.flags = source.flags;
    target.FlashColor = source.FlashColor;
    target.DrawColor = source.DrawColor;
    target.Type = source.Type;
    target.Function = source.Function;
    target.Side = source.Side;
    target.Polarity = source.Polarity;
    NameLayer(target, source.LyrName);
    target.Visibility = 0;
    SetDefaultFileName(target, target.GetNumber());
    if (target.IsNCLayer())
        target.SetNCToolTable(&tools);
}

// Reports a lack of free layers itself, so callers just pass the false on.
bool DefineRequiredLayer(CCouponDesign& coupon, int type, const std::string& name)
{
    CLayer* layer = coupon.Layers().GetFreeLayer(true);
    if (!layer) {
        char text[160];
        std::snprintf(text, sizeof text, "Unable to define required %s layer.", LayerTypeName(type));
        ReportError(text, -3);
        return false;
    }
    layer->Type = type;
    NameLayer(*layer, name);
    SetDefaultFileName(*layer, layer->GetNumber());
    ++coupon.layersDefined;
    return true;
}

// The search comes first, so a layer copied from the board is reused and layersDefined does not
// rise.
bool EnsureLayerOfType(CCouponDesign& coupon, int type, const char* name)
{
    return coupon.Layers().FindLayerByType(type) || DefineRequiredLayer(coupon, type, name);
}

bool IsNcLayerOf(const CLayerTable& t, int n)
{
    const CLayer* l = t.IsValidLayer(n, false) ? t.GetLayer(n) : nullptr;
    return l && l->IsNCLayer();
}

// The board's NC layer with the most drill tools (the first of equals); -1 when it has none.
int BusiestNcLayer(const CLayerTable& board)
{
    // Starting the count at -1 lets an NC layer without drill tools be chosen over none at all.
    // Counts of 3, 5 and 5 pick the second layer.
    int best = -1, bestCount = -1;
    for (int i = 0; i < board.GetCount(); ++i) {
        CLayer* l = board.GetLayer(i);
        if (!l || !l->IsNCLayer())
            continue;
        const CNCToolTable* tools = l->GetNCToolTable();
        const int count = tools ? tools->CountTools(NC_TOOL_DRILL, false) : 0;
        if (count > bestCount) {
            best = i;
            bestCount = count;
        }
    }
    return best;
}

bool EnsureThruDrillLayer(CCouponDesign& coupon, const CLayerTable& board, int boardDrillLayer)
{
    CLayerTable& t = coupon.Layers();
    // A drill layer chosen earlier is kept while that slot is still an NC layer. Otherwise the
    // board layer passed in comes first, then the board's busiest NC layer, then a newly defined
    // one.
    if (IsNcLayerOf(t, coupon.thruDrillLayer))
        return true;
    int chosen = -1;
    if (IsNcLayerOf(board, boardDrillLayer))
        chosen = boardDrillLayer;
    else
        chosen = BusiestNcLayer(board);
    if (chosen < 0) {
        CLayer* free = t.GetFreeLayer(false);
        if (!free)
            return false;
        free->Type = LT_NC;
        NameLayer(*free, "ThruDrill");
        free->SetNCToolTable(&coupon.Tools());
        SetDefaultFileName(*free, free->GetNumber());
        ++coupon.layersDefined;
        chosen = free->GetNumber();
    }
    coupon.thruDrillLayer = chosen;
    return t.IsValidLayer(chosen, false);
}

// The layer is found by exact name, not by type. CopyCouponLayersToBoard can give the board this
// name too, and a later run then finds the copied layer instead of adding a second.
bool EnsureBorderLayer(CCouponDesign& coupon)
{
    CLayerTable& t = coupon.Layers();
    for (int i = 0; i < t.GetCount(); ++i)
        if (const CLayer* l = t.GetLayer(i); l && l->LyrName == kBorderName) {
            coupon.borderLayer = i;
            return true;
        }
    CLayer* free = t.GetFreeLayer(false);
    if (!free)
        return false;
    NameLayer(*free, kBorderName);
    SetDefaultFileName(*free, free->GetNumber());
    ++coupon.layersDefined;
    coupon.borderLayer = free->GetNumber();
    return true;
}

bool EnsureCouponLayers(CCouponDesign& coupon, const CLayerTable& board, int boardDrillLayer)
{
    // The chain stops at the first layer that cannot be provided; layers defined before it stay in
    // the table.
    return EnsureLayerOfType(coupon, LT_SILK_TOP, "TopSilk") && EnsureLayerOfType(coupon, LT_MASK_TOP, "TopMask") &&
           EnsureLayerOfType(coupon, LT_MASK_BOT, "BottomMask") &&
           EnsureThruDrillLayer(coupon, board, boardDrillLayer) && EnsureBorderLayer(coupon);
}

}  // namespace

// The layer table is handed the aperture list's pointer, and members are built in the order the
// class declares them, so m_apertures must stay declared before m_layers.
CCouponDesign::CCouponDesign()
    : m_apertures(std::make_unique<CApertureList>(true)),
      m_tools(std::make_unique<CNCToolTable>("Coupon Tools")),
      m_layers(std::make_unique<CLayerTable>(m_apertures.get()))
{
    // Apertures of size 0 (the invisible flashes of the coupons) live at D-code 0.
    m_apertures->InitDCodeZero();
}

// The layer table goes first: its layers point at the tool table and the apertures.
CCouponDesign::~CCouponDesign() { m_layers.reset(); }

// The upper limit follows the size of the board's layer table: 32 slots give a maximum of 26.
CSignalLayerCountDlg::CSignalLayerCountDlg(int boardLayerCount) : m_max(boardLayerCount - 6) {}

// A refused number leaves count as it was, and the message is written only on refusal.
bool CSignalLayerCountDlg::SetCount(int n, std::string* message)
{
    if (n < Minimum() || n > m_max) {
        if (message) {
            char text[96];
            std::snprintf(text, sizeof text, "Please enter an integer between %d and %d.", Minimum(), m_max);
            *message = text;
        }
        return false;
    }
    count = n;
    return true;
}

bool PrepareCouponDesign(CCouponDesign& coupon, const CLayerTable& board, int boardDrillLayer,
                         ISignalLayerCountQuestion* question)
{
    coupon.layersDefined = 0;
    // The address is kept, not a copy, so the board table must live as long as the coupon uses it.
    coupon.board = &board;
    CLayerTable& t = coupon.Layers();
    t.Reset(0);
    if (t.GetCount() < board.GetCount())
        t.Grow(board.GetCount());
    t.InitAllLayers(false);
    for (int i = 0; i < board.GetCount() && i < t.GetCount(); ++i) {
        const CLayer* from = board.GetLayer(i);
        CLayer* to = t.GetLayer(i);
        if (from && to)
            CopyLayerDefinition(*to, *from, coupon.Tools());
    }
    if (!EnsureCouponLayers(coupon, board, boardDrillLayer))
        return false;
    const int copper = CountCopper(t);
    if (copper > 1)
        return true;
    // Reached with no copper layer or just one. Without someone to ask or a usable range the call
    // fails, although the coupon's table has already been rebuilt.
    CSignalLayerCountDlg dlg(board.GetCount());
    if (!question || !dlg.HasRange() || !question->Ask(dlg))
        return false;
    // A lone signal layer is blanked first, as the new stack brings its own top and bottom.
    if (copper == 1)
        for (int i = 0; i < t.GetCount(); ++i)
            if (CLayer* l = t.GetLayer(i);
                l && (l->Type == LT_TOP || l->Type == LT_INNER || l->Type == LT_BOTTOM || l->Type == LT_PLANE_POS)) {
                l->Type = LT_UNDEFINED;
                l->LyrName = "<empty>";
                l->File.clear();
            }
    const int n = dlg.count;
    char name[32];
    if (!DefineRequiredLayer(coupon, LT_TOP, "L01_Top"))
        return false;
    // A count of 4 gives L01_Top, L02, L03 and L04_Bottom; a count of 2 skips this loop.
    for (int i = 2; i <= n - 1; ++i) {
        std::snprintf(name, sizeof name, "L%02d", i);
        if (!DefineRequiredLayer(coupon, LT_INNER, name))
            return false;
    }
    std::snprintf(name, sizeof name, "L%02d_Bottom", n);
    return DefineRequiredLayer(coupon, LT_BOTTOM, name);
}

// Carries over type and name alone, for the slots both tables have, and returns the number of
// layers changed, so a layer that differs in both counts once.
int CopyCouponLayersToBoard(const CCouponDesign& coupon, CLayerTable& board)
{
    if (coupon.layersDefined <= 0)
        return 0;
    const CLayerTable& t = coupon.Layers();
    int changed = 0;
    for (int i = 0; i < board.GetCount() && i < t.GetCount(); ++i) {
        const CLayer* from = t.GetLayer(i);
        CLayer* to = board.GetLayer(i);
        if (!from || !to)
            continue;
        bool any = false;
        // Comparing first means SetType is not called on board layers that already have the right
        // type.
        if (to->Type != from->Type) {
            to->SetType(from->Type, false);
            any = true;
        }
        if (to->LyrName != from->LyrName) {
            NameLayer(*to, from->LyrName);
            any = true;
        }
        changed += any ? 1 : 0;
    }
    return changed;
}
