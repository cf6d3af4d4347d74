/*
 * Decides which panel layer each layer of a placed image lands on, and keeps that choice through
 * refreshes and flips. CPanelLyrTypeTable holds a working copy of the design's layer types;
 * automatic mapping claims layers in that copy first, and ApplyImageLayerTypes or Commit then
 * writes types to the real layers. Flipping asks the table whether the stack can be mirrored and
 * swaps the mapped image layers pair by pair. The table must be loaded with Init for the design
 * before mapping or flipping. The last functions carry a finished image over to its block and
 * place the block's instances.
 */
#include "panel/ImageLayerMap.h"

#include "panel/ImageNcToolMaps.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "core/Log.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "model/ItemStore.h"
#include "panel/PanelData.h"
#include "platform/UiPort.h"

namespace {

constexpr size_t kMaxLayerNameLength = 260;

bool SameTextNoCase(const char* a, const char* b)
{
    const size_t n = std::strlen(a);
    if (n != std::strlen(b))
        return false;
    // tolower is undefined for negative values other than EOF, so each char passes through
    // unsigned char first.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A missing design or a number that fails IsValidLayer gives null, so callers can pass a lookup
// result straight in and test one pointer.
CLayer* MapLayerAt(CLayerTable* design, int n)
{
    return design && design->IsValidLayer(n, false) ? design->GetLayer(n) : nullptr;
}

// The image layer mapped onto the panel layer, looked up by the layer's id.
CImageLyr* ImageOnPanelLayer(const CImageLyrMap& map, CLayerTable* panel, int n)
{
    return map.FindByPanelLayer(panel, n);
}

// The image layers of two panel layers change places (either may be missing).
void ExchangePanelLayers(CImageLyrMap& map, CLayerTable* panel, int a, int b)
{
    // A type that the panel lacks arrives here as -1, and then nothing moves.
    if (a < 0 || b < 0 || a == b)
        return;
    // Both sides are looked up before either is mapped anew; after the first MapLayer, a lookup on
    // b could find the layer that has just come from a.
    CImageLyr* onA = ImageOnPanelLayer(map, panel, a);
    CImageLyr* onB = ImageOnPanelLayer(map, panel, b);
    if (onA)
        map.MapLayer(panel, b, onA->number);
    if (onB)
        map.MapLayer(panel, a, onB->number);
}

// The layers of a list paired from both ends; the middle one of an odd list stays alone.
template <class F>
void ForMirrorPairs(const std::vector<int>& layers, F f)
{
    // j stays one past the partner of i. Five layers give the pairs 0-4 and 1-3, then i = 2 and j
    // = 3 end the loop with layer 2 alone; an empty list gives no pair.
    for (size_t i = 0, j = layers.size(); i + 1 < j; ++i, --j)
        f(layers[i], layers[j - 1]);
}

}  // namespace

CPanelLyrTypeTable& PanelLyrTypeTable()
{
    static CSessionValue<CPanelLyrTypeTable> table(SessionTier::Domain, "panel.layerTypeTable");
    return *table;
}

// Assigning a fresh object also drops the design pointer and the remembered thru hole layer, so
// Init has to set its members after this call.
void CPanelLyrTypeTable::Reset() { *this = CPanelLyrTypeTable(); }

void CPanelLyrTypeTable::Init(CLayerTable* design, bool force)
{
    // An unforced call for the design already loaded keeps the working types, uncommitted edits
    // included. Force rereads the layers and discards those edits.
    if (!force && m_loaded && design == m_design)
        return;
    Reset();
    m_design = design;
    m_loaded = true;
    const int n = design ? design->GetCount() : 0;
    for (int i = 0; i < n; ++i) {
        const CLayer* l = design->GetLayer(i);
        // A null layer still gets an entry, because the position in both vectors is the layer
        // number.
        m_recorded.push_back(l ? l->Type : LT_UNDEFINED);
    }
    m_working = m_recorded;
    UpdateAllFree();
}

void CPanelLyrTypeTable::UpdateAllFree()
{
    // Looks at the real layers, not at the working types, and stops at the first one that is
    // typed, filled or used by a block. The result is a snapshot: SetWorkingType leaves it alone,
    // so a blank panel still counts as free while one image after another claims its layers.
    m_allFree = true;
    for (int i = 0; i < GetCount() && m_allFree; ++i) {
        const CLayer* l = MapLayerAt(m_design, i);
        if (!l || !l->IsEmpty(true) || m_design->IsLayerUsedByBlocks(i) || l->Type != LT_UNDEFINED)
            m_allFree = false;
    }
}

bool CPanelLyrTypeTable::Commit(CLayerTable* design)
{
    // Entries match layers by position, so a design whose layer count differs from the table's is
    // refused untouched.
    if (!design || design->GetCount() != GetCount())
        return false;
    bool changed = false;
    for (int i = 0; i < GetCount(); ++i) {
        // Writing just the differences leaves alone the layers whose type was not edited here.
        if (m_working[static_cast<size_t>(i)] == m_recorded[static_cast<size_t>(i)])
            continue;
        if (CLayer* l = design->GetLayer(i)) {
            l->SetType(m_working[static_cast<size_t>(i)], false);
            changed = true;
        }
        // The recorded type catches up, so a second Commit without new edits writes nothing and
        // answers false.
        m_recorded[static_cast<size_t>(i)] = m_working[static_cast<size_t>(i)];
    }
    return changed;
}

int CPanelLyrTypeTable::GetWorkingType(int layer) const
{
    return layer >= 0 && layer < GetCount() ? m_working[static_cast<size_t>(layer)] : -1;
}

void CPanelLyrTypeTable::SetWorkingType(int layer, int type)
{
    if (layer >= 0 && layer < GetCount())
        m_working[static_cast<size_t>(layer)] = type;
}

bool CPanelLyrTypeTable::IsFreeLayer(int layer, bool allow) const
{
    // allow lifts just the demand that the whole panel be free; the layer itself must still be
    // untyped, empty, unused by blocks and unnamed or named "<empty>".
    if (!(allow || m_allFree) || GetWorkingType(layer) != LT_UNDEFINED)
        return false;
    const CLayer* l = MapLayerAt(m_design, layer);
    if (!l || !l->IsEmpty(true) || m_design->IsLayerUsedByBlocks(layer))
        return false;
    const char* name = l->GetName();
    return !name || !*name || SameTextNoCase(name, "<empty>");
}

// Insulator and passive layers count as inner too, so CanFlip and FlipImageLyrMap mirror them
// together with the copper between the outer sides.
bool CPanelLyrTypeTable::IsInnerType(int type)
{
    return type == LT_INNER || type == LT_PLANE_NEG || type == LT_PLANE_POS || type == LT_INSULATOR ||
           type == LT_PASSIVE_SUB || type == LT_PASSIVE_ADD;
}

int CPanelLyrTypeTable::FindFirstOfType(int type) const { return FindNthOfType(type, 1, -1); }

int CPanelLyrTypeTable::CountOfType(int type) const
{
    return static_cast<int>(std::count(m_working.begin(), m_working.end(), type));
}

// n counts from 1, and --n runs last in the condition, so it counts matching layers other than
// skip. With the type on layers 2, 4 and 6, n = 2 and skip = 2 give layer 6. Too large an n gives
// -1.
int CPanelLyrTypeTable::FindNthOfType(int type, int n, int skip) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (i != skip && m_working[static_cast<size_t>(i)] == type && --n == 0)
            return i;
    return -1;
}

// The 1-based counterpart of FindNthOfType: one more than the number of layers of the same type
// before this one, with skip left out of the count.
int CPanelLyrTypeTable::OrdinalOfType(int layer, int skip) const
{
    const int type = GetWorkingType(layer);
    int k = 1;
    for (int i = 0; i < layer && i < GetCount(); ++i)
        if (i != skip && m_working[static_cast<size_t>(i)] == type)
            ++k;
    return k;
}

// Mirrors the drill layers among themselves while the thru hole layer keeps its place. With NC
// layers 5 to 8 and thru hole layer 5, n becomes 3: layer 6 has ordinal 1 and goes to the third,
// layer 8, and layer 7 maps to itself.
int CPanelLyrTypeTable::NcFlipLayer(int layer)
{
    if (GetWorkingType(layer) != LT_NC)
        return -1;
    int n = CountOfType(LT_NC);
    if (n == 0)
        return -1;
    if (n == 1)
        return layer;
    // This call may put a question to the user, so it comes after the case of a single NC layer,
    // which needs no answer.
    const int thru = GetThruHoleDrillLayer();
    if (layer == thru)
        return layer;
    // The thru hole layer may come from the netlist settings and not be of type NC here; it is
    // subtracted only if CountOfType counted it.
    if (thru >= 0 && GetWorkingType(thru) == LT_NC)
        --n;
    if (n == 1)
        return layer;
    const int k = OrdinalOfType(layer, thru);
    return FindNthOfType(LT_NC, n - k + 1, thru);
}

// Gives the layer that takes this one's place when the panel is turned over: the layer itself
// where nothing moves, or -1 where the opposite side has no layer of the matching type.
int CPanelLyrTypeTable::GetFlipLayer(int layer)
{
    const int type = GetWorkingType(layer);
    switch (type) {
        case LT_TOP: return FindFirstOfType(LT_BOTTOM);
        case LT_BOTTOM: return FindFirstOfType(LT_TOP);
        case LT_SILK_TOP: return FindFirstOfType(LT_SILK_BOT);
        case LT_SILK_BOT: return FindFirstOfType(LT_SILK_TOP);
        case LT_MASK_TOP: return FindFirstOfType(LT_MASK_BOT);
        case LT_MASK_BOT: return FindFirstOfType(LT_MASK_TOP);
        case LT_PASTE_TOP: return FindFirstOfType(LT_PASTE_BOT);
        case LT_PASTE_BOT: return FindFirstOfType(LT_PASTE_TOP);
        case LT_NC: return NcFlipLayer(layer);
        case LT_BORDER:
        case LT_DRAWING:
        case LT_VSCORE:
        case LT_UNDEFINED:
        case LT_EXTERNAL_NET: return layer;
        default: break;
    }
    // Counts from the other end among layers of the same type: of three, the first (3 - 1 + 1 = 3)
    // goes to the third. When the inner types read the same from both ends, as CanFlip demands,
    // this is the layer at the mirrored place.
    if (IsInnerType(type))
        return FindNthOfType(type, CountOfType(type) - OrdinalOfType(layer, -1) + 1, -1);
    return -1;
}

// The inner types must read the same from both ends, and the other layers each need a flip partner
// or must stay in place. Inner, plane, inner passes; inner, plane fails. With several NC layers
// this can lead to the thru hole question.
bool CPanelLyrTypeTable::CanFlip()
{
    std::vector<int> inner;
    for (int i = 0; i < GetCount(); ++i)
        if (IsInnerType(m_working[static_cast<size_t>(i)]))
            inner.push_back(i);
    bool symmetric = true;
    ForMirrorPairs(inner, [&](int a, int b) { symmetric = symmetric && GetWorkingType(a) == GetWorkingType(b); });
    if (!symmetric)
        return false;
    for (int i = 0; i < GetCount(); ++i)
        if (!IsInnerType(m_working[static_cast<size_t>(i)]) && GetFlipLayer(i) < 0)
            return false;
    return true;
}

bool CPanelLyrTypeTable::LayerHasOwnDrills(int layer) const
{
    const CLayer* l = MapLayerAt(m_design, layer);
    if (!l)
        return false;
    for (int64_t i = 0, n = l->GetSlotCount(); i < n; ++i) {
        const CItemSlot* s = l->GetSlot(i);
        if (!s || !s->HasLiveItem())
            continue;
        const int type = s->item->GetType();
        const bool drill = type == ITEM_DRILL || type == ITEM_SLOT || type == ITEM_DRILLED_CIRCLE ||
                           type == ITEM_DRILLED_TEXT;
        // Pilot and perforation holes do not make a layer a drill layer of its own, so a layer
        // holding nothing else answers false.
        if (drill && !(s->item->GetFlags() & (IF_PILOT_HOLE | IF_PERFORATION_HOLE)))
            return true;
    }
    return false;
}

// Tries its sources in a fixed order: drill layer sets, the drill layer of the first netlist, the
// one NC layer with drills of its own, and at last the user. The answer, -1 for none included, is
// remembered until the table is reset; later edits of the working types do not change it.
int CPanelLyrTypeTable::GetThruHoleDrillLayer()
{
    if (m_thruHoleKnown)
        return m_thruHole;
    const CLayerSetList* sets = m_design ? m_design->GetLayerSets() : nullptr;
    if (sets && sets->CountByKind(LSK_DRILL) > 0) {
        // The NC layer of no drill set, or whose first drill set spans top to bottom.
        int lastTop = -1, lastBottom = -1;
        // The loop runs to the end on purpose of the names: the last top and the last bottom layer
        // win.
        for (int i = 0; i < GetCount(); ++i) {
            if (m_working[static_cast<size_t>(i)] == LT_TOP)
                lastTop = i;
            if (m_working[static_cast<size_t>(i)] == LT_BOTTOM)
                lastBottom = i;
        }
        m_thruHole = -1;
        for (int i = 0; i < GetCount() && m_thruHole < 0; ++i) {
            if (m_working[static_cast<size_t>(i)] != LT_NC)
                continue;
            // The first drill set naming layer i decides; later sets for the same layer are not
            // looked at.
            const CDrillLayerSet* set = nullptr;
            for (int k = 0; k < sets->GetCount() && !set; ++k) {
                const CLayerSet* s = sets->GetAt(k);
                if (s && s->kind == LSK_DRILL && static_cast<const CDrillLayerSet*>(s)->drillLayer == i)
                    set = static_cast<const CDrillLayerSet*>(s);
            }
            auto has = [&](int n) { return std::find(set->members.begin(), set->members.end(), n) != set->members.end(); };
            // The test for a null set has to stay first, since has reads the members through it.
            if (!set || (lastTop >= 0 && lastBottom >= 0 && has(lastTop) && has(lastBottom)))
                m_thruHole = i;
        }
        // Once drill sets exist, their verdict is final even when it is -1; neither the netlist
        // nor the user is consulted.
        m_thruHoleKnown = true;
        return m_thruHole;
    }
    const int designDrill = GetEnvironment().Design().Netlists[0].DrillLayer;
    if (designDrill != -1) {
        m_thruHole = designDrill;
        m_thruHoleKnown = true;
        return m_thruHole;
    }
    int found = -1, count = 0;
    for (int i = 0; i < GetCount(); ++i) {
        if (m_working[static_cast<size_t>(i)] == LT_NC && LayerHasOwnDrills(i)) {
            found = i;
            ++count;
        }
    }
    // No candidate or several leave the choice open, and the user is asked.
    if (count == 1) {
        m_thruHole = found;
        m_thruHoleKnown = true;
        return m_thruHole;
    }
    StringDialogRequest ask;
    ask.title = "Pradelix";
    ask.prompt = "Enter thru hole drill layer number, 0 if none";
    ask.maxLength = 30;
    const std::optional<std::string> answer = UiPort().StringDialog(ask);
    // A cancelled dialog is not remembered, so the next call asks again.
    if (!answer)
        return -1;
    const int n = std::atoi(answer->c_str());
    // The user counts layers from 1: with 8 layers, "3" gives index 2, while "0", "9" or text
    // without a leading number gives -1.
    m_thruHole = n > 0 && n <= GetCount() ? n - 1 : -1;
    m_thruHoleKnown = true;
    return m_thruHole;
}

// ---------------------------------------------------------------------------------------
// the layer map

CImageLyr ImageLayerFromLayer(const CLayer& layer)
{
    CImageLyr l;
    // BuildImageLyrMap and RefreshImageLyrMap replace this number with the position in the image's
    // layer table, by which they look layers up later.
    l.number = layer.GetNumber();
    l.type = layer.Type;
    l.name = layer.GetName();
    l.extents = layer.extents;
    return l;
}

// Answers true while the type is unchanged. A new name is taken over without being reported, and
// one that differs in case alone is ignored; the extents are left to UpdateImageLyrExtents.
bool UpdateImageLayer(CImageLyr& layer, const CLayer& from)
{
    const char* name = from.GetName();
    if (!SameTextNoCase(layer.name.c_str(), name))
        layer.name = name;
    if (layer.type == from.Type)
        return true;
    layer.type = from.Type;
    return false;
}

// Looks for a panel layer in falling order of certainty: a fixed name for borders, the same name
// for untyped layers, an untaken layer of the same type, and then a free layer. A layer that finds
// none joins the unmapped list.
void AutoMapImageLayer(CImageLyrMap& map, CImageLyr* layer, CPanelLyrTypeTable& types, bool macroRunning)
{
    if (!layer)
        return;
    CLayerTable* panel = types.GetDesign();
    auto taken = [&](int n) { return GetImageLayerNumber(map, panel, n) >= 0; };
    auto nameOf = [&](int n) {
        const CLayer* l = MapLayerAt(panel, n);
        return l ? l->GetName() : "";
    };
    const int type = layer->type;
    int target = -1;
    // Drawings and external nets are not placed automatically, even if the panel has a layer of
    // that type.
    if (type == LT_DRAWING || type == LT_EXTERNAL_NET) {
        map.AppendUnmapped(layer);
        return;
    }
    bool byType = true;
    if (type == LT_BORDER) {
        for (int i = 0; i < types.GetCount() && target < 0; ++i)
            if (types.GetWorkingType(i) == LT_BORDER && SameTextNoCase(nameOf(i), "BoardProfile"))
                target = i;
    } else if (type == LT_UNDEFINED) {
        // Other layers go by name alone.
        byType = false;
        for (int i = 0; i < types.GetCount() && target < 0; ++i)
            if (types.GetWorkingType(i) == LT_UNDEFINED && SameTextNoCase(nameOf(i), layer->name.c_str()))
                target = i;
    }
    if (byType && target < 0) {
        // Taken layers are passed over, so two image layers of one type land on successive panel
        // layers of that type.
        for (int i = 0; i < types.GetCount() && target < 0; ++i)
            if (!taken(i) && types.GetWorkingType(i) == type)
                target = i;
        // Free layers are claimed when the whole panel was free, or under a macro for types other
        // than NC.
        if (target < 0 && (types.IsAllFree() || (macroRunning && type != LT_NC))) {
            // The layer's own number comes first, so on a blank panel image layer 3 goes to panel
            // layer 3 and the image's stacking order carries over.
            const int own = layer->number;
            if (own >= 0 && own < types.GetCount() && !taken(own) &&
                (types.GetWorkingType(own) == type || types.IsFreeLayer(own, false)))
                target = own;
            for (int i = 0; i < types.GetCount() && target < 0; ++i)
                if (!taken(i) && types.IsFreeLayer(i, macroRunning))
                    target = i;
            // The claim is noted in the working types at once, so the next image layer does not
            // see this one as free. The real layer gets its type in ApplyImageLayerTypes.
            if (target >= 0)
                types.SetWorkingType(target, type);
        }
    }
    if (target >= 0) {
        // The map names a panel layer by its id, which a new design's layer gets with its storage.
        if (CLayer* l = MapLayerAt(panel, target); l && l->ID == 0 && !l->HasStorage())
            l->Init(false);
        map.MapLayer(panel, target, layer->number);
    } else {
        map.AppendUnmapped(layer);
    }
}

bool AutoMapUnmapped(CImageLyrMap& map, CPanelLyrTypeTable& types, bool macroRunning)
{
    std::vector<CImageLyr*> unmapped = map.TakeUnmapped();
    if (unmapped.empty())
        return false;
    for (CImageLyr* l : unmapped)
        AutoMapImageLayer(map, l, types, macroRunning);
    // Layers without a place were put back on the unmapped list, so a shorter list means progress:
    // five taken and three returned give true.
    return map.Unmapped().size() < unmapped.size();
}

bool BuildImageLyrMap(CImageLyrMap& map, CLayerTable* image, CPanelLyrTypeTable& types, bool macroRunning)
{
    map.ResetLists();
    // Layers may have been filled or typed since the table was loaded, and this flag decides
    // whether image layers may claim free ones.
    types.UpdateAllFree();
    const int n = image ? image->GetCount() : 0;
    for (int i = 0; i < n; ++i) {
        const CLayer* l = image->GetLayer(i);
        // An empty layer that has a type is still listed; it is skipped only when it is both empty
        // and untyped.
        if (!l || (l->IsEmpty(true) && l->Type == LT_UNDEFINED))
            continue;
        CImageLyr built = ImageLayerFromLayer(*l);
        built.number = i;
        map.Add(built);
    }
    for (const auto& l : map.All())
        AutoMapImageLayer(map, l.get(), types, macroRunning);
    ApplyImageLayerTypes(map, types);
    return !map.Unmapped().empty();
}

bool ApplyImageLayerTypes(const CImageLyrMap& map, CPanelLyrTypeTable& types)
{
    CLayerTable* panel = types.GetDesign();
    bool changed = false;
    for (const CImageLyr* l : map.Mapped()) {
        const int n = GetPanelLayerNumber(map, panel, l->number);
        CLayer* layer = MapLayerAt(panel, n);
        // A panel layer that already has a type keeps it, and its name too. An unmapped number
        // comes out of MapLayerAt as null.
        if (!layer || layer->Type != LT_UNDEFINED || l->type == LT_UNDEFINED)
            continue;
        layer->SetType(l->type, false);
        types.SetWorkingType(n, l->type);
        layer->modified = 1;
        if (layer->LyrName.empty())
            layer->SetLyrName(l->name.substr(0, kMaxLayerNameLength).c_str());
        changed = true;
    }
    // A retyped layer shows its new type in the colour bar, the layer bar and the Layers branch.
    if (changed) {
        ColorBarChanged(true);
        LayerBarChanged();
        NavigatorUpdates().UpdateLayers();
    }
    return changed;
}

void CopyMappedLayerNames(const CImageLyrMap& map, CLayerTable* panel)
{
    // Unlike ApplyImageLayerTypes, this replaces names that the panel layers already have.
    for (const CImageLyr* l : map.Mapped())
        if (CLayer* layer = MapLayerAt(panel, GetPanelLayerNumber(map, panel, l->number)))
            layer->SetLyrName(l->name.substr(0, kMaxLayerNameLength).c_str());
}

bool FlipImageLyrMap(CImageLyrMap& map, CPanelLyrTypeTable& types)
{
    // Tested before the first exchange, so a panel that cannot be flipped leaves the map
    // unchanged.
    if (!types.CanFlip())
        return false;
    CLayerTable* panel = types.GetDesign();
    const int pairs[4][2] = {{LT_TOP, LT_BOTTOM}, {LT_SILK_TOP, LT_SILK_BOT}, {LT_MASK_TOP, LT_MASK_BOT},
                             {LT_PASTE_TOP, LT_PASTE_BOT}};
    for (const auto& p : pairs)
        ExchangePanelLayers(map, panel, types.FindFirstOfType(p[0]), types.FindFirstOfType(p[1]));
    // Inner and drill layers swap only when both places hold an image layer. The outer pairs above
    // also carry a lone layer across to the other side.
    auto bothMapped = [&](int a, int b) {
        if (ImageOnPanelLayer(map, panel, a) && ImageOnPanelLayer(map, panel, b))
            ExchangePanelLayers(map, panel, a, b);
    };
    std::vector<int> inner, nc;
    for (int i = 0; i < types.GetCount(); ++i) {
        if (CPanelLyrTypeTable::IsInnerType(types.GetWorkingType(i)))
            inner.push_back(i);
        if (types.GetWorkingType(i) == LT_NC)
            nc.push_back(i);
    }
    ForMirrorPairs(inner, bothMapped);
    // As in NcFlipLayer, the thru hole layer is taken out before pairing, and with fewer than two
    // NC layers the user need not be asked for it. A result of -1 removes nothing.
    if (nc.size() >= 2) {
        const int thru = types.GetThruHoleDrillLayer();
        nc.erase(std::remove(nc.begin(), nc.end(), thru), nc.end());
        ForMirrorPairs(nc, bothMapped);
    }
    map.SetFlipped(!map.IsFlipped());
    return true;
}

bool RefreshImageLyrMap(CImageLyrMap& map, CLayerTable* image, CPanelLyrTypeTable& types, bool macroRunning)
{
    // Unforced, so a loaded table keeps its working types.
    types.Init(types.GetDesign(), false);
    // Starts with the whole map; layers met in the image are struck off, and those left at the end
    // no longer exist there.
    std::vector<CImageLyr*> unseen;
    for (const auto& l : map.All())
        unseen.push_back(l.get());
    bool changed = false, mappedNew = false;
    const int n = image ? image->GetCount() : 0;
    for (int i = 0; i < n; ++i) {
        const CLayer* layer = image->GetLayer(i);
        if (!layer)
            continue;
        const bool unused = layer->IsEmpty(true) && layer->Type == LT_UNDEFINED;
        CImageLyr* l = map.FindByNumber(i);
        if (l) {
            // Struck off before a possible DeleteLayer, or the loop over unseen would delete the
            // same layer a second time.
            unseen.erase(std::remove(unseen.begin(), unseen.end(), l), unseen.end());
            if (unused) {
                map.DeleteLayer(l);
                changed = true;
            } else if (!UpdateImageLayer(*l, *layer)) {
                changed = true;
            }
        } else if (!unused) {
            CImageLyr built = ImageLayerFromLayer(*layer);
            built.number = i;
            CImageLyr* added = map.Add(built);
            // Outside a macro a new layer is added to the map but not given a panel layer here.
            if (macroRunning) {
                AutoMapImageLayer(map, added, types, macroRunning);
                mappedNew = mappedNew || added->panelLayerId != CImageLyr::kUnmapped;
            }
            changed = true;
        }
    }
    for (CImageLyr* l : unseen) {
        map.DeleteLayer(l);
        changed = true;
    }
    if (mappedNew)
        ApplyImageLayerTypes(map, types);
    // True means that the map was already up to date; added, deleted and retyped layers give
    // false, a mere rename does not.
    return !changed;
}

bool CanMapTypes(const CImageLyrMap& map, CPanelLyrTypeTable& types, int panelLayer, int imageLayer, int& panelType,
                 int& imageType)
{
    // When the image layer is not in the map, both type arguments keep their old values; otherwise
    // they are set even if the answer is false.
    const CImageLyr* l = map.FindByNumber(imageLayer);
    if (!l)
        return false;
    panelType = types.GetWorkingType(panelLayer);
    imageType = l->type;
    // Any image type may go onto a free panel layer, even when other layers of the panel are in
    // use.
    return panelType == imageType || types.IsFreeLayer(panelLayer, true);
}

TRct<int> GetImageLyrListExtents(const std::vector<CImageLyr*>& list)
{
    TRct<int> r = TRct<int>::Empty();
    for (const CImageLyr* l : list)
        if (l)
            r.Union(l->extents);
    return r;
}

void UpdateImageLyrExtents(CImageLyrMap& map, CLayerTable* image)
{
    if (!image)
        return;
    // Layers that the image no longer has keep the extents they had.
    for (const auto& l : map.All())
        if (image->IsValidLayer(l->number, true))
            if (const CLayer* layer = image->GetLayer(l->number))
                l->extents = layer->extents;
}

bool CopyImageLyrMapFromBlock(CImageLyrMap& map, const CPanelBlock* block)
{
    if (!block)
        return false;
    map = block->GetImage().LayerMap;
    return true;
}

bool FlipPanelImage(CPanelImage& image, CLayerTable* panel)
{
    CPanelLyrTypeTable& types = PanelLyrTypeTable();
    // The table is shared within the session and may hold another panel or uncommitted edits, so
    // it is reloaded by force before the flip is judged.
    types.Init(panel, true);
    if (!FlipImageLyrMap(image.LayerMap, types))
        return false;
    const bool flipped = image.LayerMap.IsFlipped();
    // With a panel record the copies are laid out again within the panel rectangle; without one,
    // just their mirror flags follow the new state.
    if (const CPanelData* record = panel ? GetPanelData(*panel) : nullptr)
        image.LayoutCopies(record->GetPanelRect(), flipped ? LAYOUT_MIRRORED : LAYOUT_UNMIRRORED);
    else
        image.Layout.SetMirrorFlags(flipped);
    image.FlipPending = false;
    return true;
}

void PlaceImageInstances(CPanelBlock& block, const CPanelImage& image, CLayerTable* owner)
{
    if (!owner)
        return;
    // Always the last instance still listed: unhooking it takes it off the list.
    while (!block.GetInstances().empty()) {
        CDbInstance* instance = block.GetInstances().back();
        CLayer* work = owner->GetWorkLayer();
        CItemSlot* slot = work ? work->GetSlot(instance->GetStoreIndex()) : nullptr;
        // The slot must still hold this very instance, or another item stored at that index would
        // be unhooked.
        if (slot && slot->item == instance)
            work->UnhookSlot(slot);
        // If unhooking did not take the instance off the list, it is removed here; otherwise the
        // loop would meet the same last instance forever.
        if (!block.GetInstances().empty() && block.GetInstances().back() == instance) {
            block.RemoveInstance(instance);
            instance->SetInstanceBlock(nullptr);
        }
    }
    // The block may be handed its own image, which needs no copy. After a copy the block pointer
    // is set again to this block.
    if (&image != &block.GetImage()) {
        image.CopyTo(block.GetImage());
        block.GetImage().Block = &block;
    }
    owner->RegisterBlock(&block);
    // Reads the locations from the block's own image, which by now equals the one passed in.
    for (const tagImageLoc& l : block.GetImage().Layout.Locations)
        owner->AddInstance(&block, CTransform(TPt<int>(l.x, l.y), l.angle, l.mirror), TPt<int>(l.x, l.y));
}

void ApplyPanelImages(std::vector<std::unique_ptr<CPanelImage>>& list, CLayerTable* owner)
{
    std::vector<std::unique_ptr<CPanelImage>> images;
    // The caller's list is empty from here on, and the images are destroyed when this function
    // returns.
    images.swap(list);
    for (std::unique_ptr<CPanelImage>& image : images) {
        CPanelBlock* block = image->Block;
        if (!block || !owner)
            continue;
        if (image->Hidden) {
            owner->RemoveBlock(block);
        } else {
            PlaceImageInstances(*block, *image, owner);
            // Checks the block's own image after placing, since the one from the list is about to
            // go.
            CheckNCToolMaps(block->GetImage());
        }
    }
}
