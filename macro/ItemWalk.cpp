// GETFIRSTITEM and GETNEXTITEM: a walk over the items of one layer, of every non-empty layer, or
// of the layers and items the current select filter admits, each item's values copied into twelve
// macro variables. The walk belongs to the run that started it: it ends with the outermost run,
// and it holds its layer by number and checks at every step that the layer is still the same one,
// so a deleted layer ends it instead of leaving a dangling browser.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/ItemWalk.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "model/ArcItem.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace itemwalk {
namespace {

constexpr int kWalkVariables = 12;

struct tagMACITEMWALK {
    int variables[kWalkVariables] = {};
    std::string names[kWalkVariables];
    int depth = 0;  // the call depth whose variables the indices name
    int arcCentreX = -1;
    int arcCentreY = -1;
    bool filterMode = false;
    bool oldTypeCodes = false;
    bool running = false;
    bool singleLayer = false;
    int layer = -1;  // the layer being walked, by number
    const CLayer* layerRecord = nullptr;  // compared only, never followed: is it still that layer?
    std::int64_t next = 0;  // the slot to look at next
    std::int64_t current = -1;  // the slot of the item last reported
};

tagMACITEMWALK& Walk()
{
    static CSessionValue<tagMACITEMWALK> walk(SessionTier::Commands, "macro.itemWalk");
    return *walk;
}

// The layer of the number while it is still the layer the walk attached to; null otherwise.
CLayer* WalkLayer(const tagMACITEMWALK& w)
{
    CLayerTable* table = GetLayerTable();
    if (!table || w.layer < 0 || !table->IsValidLayer(w.layer, true))
        return nullptr;
    CLayer* layer = table->GetLayer(w.layer);
    return layer == w.layerRecord ? layer : nullptr;
}

void Attach(tagMACITEMWALK& w, int layer)
{
    CLayerTable* table = GetLayerTable();
    w.layer = layer;
    w.layerRecord = table ? table->GetLayer(layer) : nullptr;
    w.next = 0;
}

// The filter's lists are marks by value: a value is admitted when its entry is set.
bool Marked(const std::vector<int>& marks, int value)
{
    return value >= 0 && value < static_cast<int>(marks.size()) && marks[static_cast<size_t>(value)] != 0;
}

// The next layer number the select filter marks after `after`, -1 when none.
int NextFilterLayer(int after)
{
    const CLayerTable* table = GetLayerTable();
    const std::vector<int>& layers = CurrentSelectFilter().layers;
    if (!table)
        return -1;
    for (int n = after + 1; n < table->GetCount(); ++n)
        if (Marked(layers, n))
            return table->IsValidLayer(n, true) ? n : -1;
    return -1;
}

int NextNonEmptyLayer(int after)
{
    const CLayerTable* table = GetLayerTable();
    if (!table)
        return -1;
    for (int n = after + 1; n < table->GetCount(); ++n)
        if (table->IsValidLayer(n, false) && !table->GetLayer(n)->IsEmpty(true))
            return n;
    return -1;
}

void Set(int variable, double value) { SetRealVariable(variable, value); }

double Inches(std::int64_t db) { return FromDbUnits(static_cast<double>(db), false, 0); }

void EndWalk(tagMACITEMWALK& w)
{
    w.running = false;
    w.layerRecord = nullptr;
    if (w.variables[1] >= 0 && w.variables[1] < MacroVariableCount())
        Set(w.variables[1], -1);
}

void Report(tagMACITEMWALK& w, const CDbItem& item, const CItemSlot& slot, std::int64_t index)
{
    const tagDESIGNENV& env = GetDesignEnv();
    const int* v = w.variables;
    Set(v[0], w.layer + 1);
    Set(v[1], static_cast<double>(index));
    Set(v[2], static_cast<double>(item.GetNet()));
    if (item.IsGerber())
        Set(v[3], item.GetDCodeValue());
    else if (item.IsNC())
        Set(v[3], item.GetTool());
    const int real = item.GetType();
    int type = real;
    if (w.oldTypeCodes && type >= 1 && type <= 16)
        type = (type == ITEM_FLASH || type == ITEM_DRILL) ? 1 : (type >= 8 && type <= 12) ? type : 2;
    Set(v[4], type);
    Set(v[11], static_cast<double>(item.GetFlags() | (slot.state & (SLOT_SELECTED | SLOT_CLEAR))));
    const std::int64_t ox = env.DesignOffset[0];
    const std::int64_t oy = env.DesignOffset[1];
    if (type == ITEM_DRAW || type == ITEM_ARC || type == ITEM_SLOT) {
        const TLine<int> line = item.GetSegment();
        Set(v[5], Inches(line.p1.x + ox));
        Set(v[6], Inches(line.p1.y + oy));
        Set(v[7], Inches(line.p2.x + ox));
        Set(v[8], Inches(line.p2.y + oy));
        if (const auto* arc = real == ITEM_ARC ? dynamic_cast<const CBaseArc*>(&item) : nullptr) {
            Set(v[9], Inches(2 * static_cast<std::int64_t>(arc->GetRadius())));
            Set(v[10], arc->IsClockwise() ? 1 : 0);
            Set(w.arcCentreX, Inches(arc->GetCentre().x + ox));
            Set(w.arcCentreY, Inches(arc->GetCentre().y + oy));
        } else {
            Set(v[9], 0);
        }
    } else if (type < 8 || type > 12) {
        const TPt<int> p = item.GetLocation();
        Set(v[5], Inches(p.x + ox));
        Set(v[6], Inches(p.y + oy));
        Set(v[7], Inches(p.x + ox));
        Set(v[8], Inches(p.y + oy));
    }
}

bool Passes(const tagMACITEMWALK& w, const CDbItem& item, const CItemSlot& slot)
{
    const CSelectFilter& f = CurrentSelectFilter();
    const int dcode = item.GetDCodeValue();
    const bool dcodeOut = item.IsGerber() && dcode >= 0 && !Marked(f.dcodes, dcode);
    if (w.oldTypeCodes && dcodeOut)
        return false;
    if (!w.filterMode)
        return true;
    if (!Marked(f.kinds, slot.GetType()) || dcodeOut)
        return false;
    if (item.IsNC() && !Marked(f.tools, item.GetTool()))
        return false;
    const bool clear = (slot.state & SLOT_CLEAR) != 0 || item.IsClear();
    return clear ? f.clearWanted != 0 : f.darkWanted != 0;
}

void Next()
{
    SetMacroStatus(0);
    tagMACITEMWALK& w = Walk();
    if (!w.running)
        return;
    CheckAbort(true);
    // A called macro has variables of its own: the names are found again at its level.
    if (w.depth != MacroCallDepth()) {
        for (int i = 0; i < kWalkVariables; ++i)
            w.variables[i] = FindOrCreateMacroVariable(w.names[i], kVarReal);
        w.arcCentreX = FindOrCreateMacroVariable("$GIARCCENTERX", kVarReal);
        w.arcCentreY = FindOrCreateMacroVariable("$GIARCCENTERY", kVarReal);
        w.depth = MacroCallDepth();
    }
    for (;;) {
        CLayer* layer = WalkLayer(w);
        if (!layer) {
            // The layer went away under the walk.
            EndWalk(w);
            return;
        }
        const std::int64_t count = layer->GetSlotCount();
        while (w.next < count) {
            const std::int64_t index = w.next++;
            const CItemSlot* slot = layer->GetSlot(index);
            if (!slot || !slot->IsLive() || !slot->item)
                continue;
            if (!Passes(w, *slot->item, *slot))
                continue;
            Report(w, *slot->item, *slot, index);
            w.current = index;
            SetMacroStatus(1);
            return;
        }
        const int nextLayer = w.singleLayer ? -1 : w.filterMode ? NextFilterLayer(w.layer) : NextNonEmptyLayer(w.layer);
        if (nextLayer < 0) {
            EndWalk(w);
            return;
        }
        Attach(w, nextLayer);
    }
}

bool GetFirstItem(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    // Plain splitting at the commas: twelve variable names, then perhaps the filter switch.
    std::vector<std::string> tokens;
    size_t start = 0;
    for (;;) {
        const size_t comma = args.find(',', start);
        tokens.emplace_back(args.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (tokens.size() < kWalkVariables || tokens.size() > kWalkVariables + 1)
        MacroError(kMacroSyntax, "GETFIRSTITEM needs twelve variables");
    tagMACITEMWALK& w = Walk();
    tagMACITEMWALK fresh;
    for (int i = 0; i < kWalkVariables; ++i) {
        const std::string& t = tokens[static_cast<size_t>(i)];
        if (t.size() < 2 || t[0] != '$')
            MacroError(kMacroSyntax, "GETFIRSTITEM needs twelve variables");
        fresh.names[i] = t.substr(1);
        fresh.variables[i] = FindOrCreateMacroVariable(fresh.names[i], kVarReal);
    }
    if (tokens.size() == kWalkVariables + 1) {
        tagMACPARAMLIST list = MacroArgs(1, {kVarReal | kVarInteger | kArgQuoted | kArgMustExist});
        ParseMacroArguments(list, tokens.back());
        const tagMACPARAM& p = list.params[0];
        fresh.filterMode = p.kind == kArgQuoted ? MacroValueIsTrue(tokens.back()) : !IsMacroZero(p.number);
    }
    fresh.arcCentreX = FindOrCreateMacroVariable("$GIARCCENTERX", kVarReal);
    fresh.arcCentreY = FindOrCreateMacroVariable("$GIARCCENTERY", kVarReal);
    const int v11 = FindMacroVariable("$V11MODE");
    fresh.oldTypeCodes = v11 >= 0 && MacroVariableAt(v11).type != kVarString &&
        static_cast<std::int64_t>(std::trunc(GetNumericVariable(v11))) == 0;
    fresh.depth = MacroCallDepth();
    w = fresh;
    const double l = GetNumericVariable(w.variables[0]);
    const double s = GetNumericVariable(w.variables[1]);
    const std::int64_t startLayer = std::isfinite(l) ? static_cast<std::int64_t>(std::trunc(l)) : 0;
    const std::int64_t startSlot = std::isfinite(s) ? static_cast<std::int64_t>(std::trunc(s)) : 0;
    CLayerTable* table = GetLayerTable();
    int first = -1;
    if (w.filterMode) {
        first = NextFilterLayer(-1);
    } else if (table && startLayer >= 1 && startLayer <= table->GetCount() &&
               table->IsValidLayer(static_cast<int>(startLayer - 1), true)) {
        first = static_cast<int>(startLayer - 1);
        w.singleLayer = true;
    } else if (table && table->GetCount() > 0) {
        first = 0;
    }
    if (first < 0) {
        Set(w.variables[1], -1);
        return true;
    }
    w.running = true;
    Attach(w, first);
    if (!w.filterMode && startSlot > 0) {
        CLayer* layer = WalkLayer(w);
        if (layer && startSlot < layer->GetSlotCount())
            w.next = startSlot;
    }
    Next();
    return true;
}

bool GetNextItem(const tagMACKEYWORD&, std::string_view)
{
    Next();
    return true;
}

}  // namespace
}  // namespace itemwalk

void EndMacroItemWalk()
{
    itemwalk::Walk() = {};
}

void RegisterItemWalkBodies()
{
    AddMacroBody("GETFIRSTITEM", itemwalk::GetFirstItem);
    AddMacroBody("GETNEXTITEM", itemwalk::GetNextItem);
}
