// The layer-set walk of GETFIRSTLAYERSET / GETNEXTLAYERSET and the walk over the current set's
// layers (GETFIRSTLAYERSETLAYERNUMBER / GETNEXTLAYERSETLAYERNUMBER), and the LAYERSETS block's
// DELETE. The walk belongs to the run that started it and ends with the outermost run. It holds no
// pointer into the set list: it keeps the ids the list had when it started and its place among
// them, and a list that has changed since (a DELETE, a new set) ends the walk with $STATUS 0.
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace layersetwalk {
namespace {

constexpr int kLayerSetsBlock = 0xB070;
enum WalkVariable { kName, kKind, kProperties, kCount, kLayer, kWalkVariables };

struct tagMACLAYERSETWALK {
    bool started = false;  // a GETFIRSTLAYERSET of this run
    bool layersStarted = false;  // a GETFIRSTLAYERSETLAYERNUMBER on the current set
    std::string names[kWalkVariables];
    int variables[kWalkVariables] = {-1, -1, -1, -1, -1};
    int depth = 0;  // the call depth whose variables the indices name
    std::vector<std::uint32_t> ids;  // the set list as the walk found it
    const CLayerTable* table = nullptr;  // compared only: is it still that design?
    size_t set = 0;  // the current set's place in ids; ids.size() past the last
    std::vector<int> members;  // the current set's layers as the layer walk found them
    size_t member = 0;
};

tagMACLAYERSETWALK& Walk()
{
    static CSessionValue<tagMACLAYERSETWALK> walk(SessionTier::Commands, "macro.layerSetWalk");
    return *walk;
}

std::vector<std::uint32_t> SetIds(const CLayerSetList& sets)
{
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < sets.GetCount(); ++i)
        ids.push_back(sets.GetAt(i)->id);
    return ids;
}

// The current set while the list is the one the walk started on; null when it has changed or
// the walk is past its last set.
CLayerSet* CurrentSet(const tagMACLAYERSETWALK& w)
{
    const CLayerTable* table = GetLayerTable();
    const CLayerSetList* sets = table ? table->GetLayerSets() : nullptr;
    if (!sets || table != w.table || SetIds(*sets) != w.ids || w.set >= w.ids.size())
        return nullptr;
    return sets->GetAt(static_cast<int>(w.set));
}

bool ListChanged(const tagMACLAYERSETWALK& w)
{
    const CLayerTable* table = GetLayerTable();
    const CLayerSetList* sets = table ? table->GetLayerSets() : nullptr;
    return !sets || table != w.table || SetIds(*sets) != w.ids;
}

// A called macro has variables of its own: the names are found again at its level.
void Rebind(tagMACLAYERSETWALK& w)
{
    if (w.depth == MacroCallDepth())
        return;
    const int types[kWalkVariables] = {kVarString, kVarReal, kVarString, kVarReal, kVarReal};
    for (int i = 0; i < kWalkVariables; ++i)
        if (!w.names[i].empty())
            w.variables[i] = FindOrCreateMacroVariable(w.names[i], types[i]);
    w.depth = MacroCallDepth();
}

void ReportSet(const tagMACLAYERSETWALK& w, const CLayerSet& set)
{
    SetStringVariable(w.variables[kName], set.GetNameText());
    SetRealVariable(w.variables[kKind], set.kind);
    SetStringVariable(w.variables[kProperties], set.ToText());
    SetRealVariable(w.variables[kCount], static_cast<double>(set.Members().size()));
}

// Variable names as GETFIRSTLAYERSET and GETFIRSTLAYERSETLAYERNUMBER take them: each a "$" name.
std::vector<std::string> VariableNames(std::string_view args, const char* keyword)
{
    std::vector<std::string> names;
    size_t start = 0;
    for (;;) {
        const size_t comma = args.find(',', start);
        std::string_view t = args.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
            t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
            t.remove_suffix(1);
        if (t.size() < 2 || t[0] != '$')
            MacroError(kMacroSyntax, std::string(keyword) + ": a variable name must begin with $");
        names.emplace_back(t.substr(1));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return names;
}

int Bind(const std::string& name, int type)
{
    const int index = FindOrCreateMacroVariable(name, type);
    if (index < 0)
        MacroError(kMacroTableFull);
    if (MacroVariableAt(index).type != type)
        MacroError(kMacroSyntax, "Variable type is not valid: $" + name);
    return index;
}

bool GetFirstLayerSet(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    const std::vector<std::string> names = VariableNames(args, "GETFIRSTLAYERSET");
    if (names.size() != 4)
        MacroError(kMacroSyntax, "GETFIRSTLAYERSET needs four variables");
    tagMACLAYERSETWALK fresh;
    const int types[4] = {kVarString, kVarReal, kVarString, kVarReal};
    for (int i = 0; i < 4; ++i) {
        fresh.names[i] = names[static_cast<size_t>(i)];
        fresh.variables[i] = Bind(fresh.names[i], types[i]);
    }
    fresh.depth = MacroCallDepth();
    fresh.started = true;
    const CLayerTable* table = GetLayerTable();
    const CLayerSetList* sets = table ? table->GetLayerSets() : nullptr;
    fresh.table = table;
    if (sets)
        fresh.ids = SetIds(*sets);
    tagMACLAYERSETWALK& w = Walk();
    w = fresh;
    if (const CLayerSet* set = CurrentSet(w)) {
        ReportSet(w, *set);
        SetMacroStatus(1);
    }
    return true;
}

bool GetNextLayerSet(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(0);
    tagMACLAYERSETWALK& w = Walk();
    if (!w.started)
        MacroError(kMacroSyntax, "GETNEXTLAYERSET without GETFIRSTLAYERSET");
    Rebind(w);
    w.layersStarted = false;
    if (ListChanged(w)) {
        w.set = w.ids.size();
        return true;
    }
    if (w.set < w.ids.size())
        ++w.set;
    if (const CLayerSet* set = CurrentSet(w)) {
        ReportSet(w, *set);
        SetMacroStatus(1);
    }
    return true;
}

void ReportLayer(tagMACLAYERSETWALK& w)
{
    if (w.member < w.members.size()) {
        SetRealVariable(w.variables[kLayer], w.members[w.member] + 1);
        SetMacroStatus(1);
    }
}

bool GetFirstLayerSetLayerNumber(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    const std::vector<std::string> names = VariableNames(args, "GETFIRSTLAYERSETLAYERNUMBER");
    if (names.size() != 1)
        MacroError(kMacroSyntax, "GETFIRSTLAYERSETLAYERNUMBER needs one variable");
    tagMACLAYERSETWALK& w = Walk();
    if (!w.started || w.set >= w.ids.size())
        MacroError(kMacroSyntax, "GETFIRSTLAYERSETLAYERNUMBER without a current layer set");
    Rebind(w);
    w.names[kLayer] = names[0];
    w.variables[kLayer] = Bind(names[0], kVarReal);
    w.layersStarted = false;
    const CLayerSet* set = CurrentSet(w);
    if (!set) {
        // The list changed under the walk: it has ended.
        w.set = w.ids.size();
        return true;
    }
    w.layersStarted = true;
    w.members = set->Members();
    w.member = 0;
    ReportLayer(w);
    return true;
}

bool GetNextLayerSetLayerNumber(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(0);
    tagMACLAYERSETWALK& w = Walk();
    if (!w.started || !w.layersStarted)
        MacroError(kMacroSyntax, "GETNEXTLAYERSETLAYERNUMBER without GETFIRSTLAYERSETLAYERNUMBER");
    Rebind(w);
    const CLayerSet* set = CurrentSet(w);
    if (!set || set->Members() != w.members) {
        w.member = w.members.size();
        return true;
    }
    if (w.member < w.members.size())
        ++w.member;
    ReportLayer(w);
    return true;
}

// DELETE name or kind: the set of that name (a composite's layers reset), or every set of kind
// 0 normal, 1 drill, 2 composite (only removed). $STATUS is left alone.
bool DeleteLayerSets(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgAnyGiven});
    ParseMacroArguments(list, args);
    const tagMACPARAM& p = list.params[0];
    CLayerTable* table = GetLayerTable();
    CLayerSetList* sets = table ? table->GetLayerSets() : nullptr;
    if (!sets)
        return true;
    bool changed = false;
    if ((p.kind & 7) == kVarString || p.kind == kArgQuoted) {
        CLayerSet* set = p.value.empty() ? nullptr : sets->FindByName(p.value.c_str());
        if (!set)
            return true;
        if (set->kind == LSK_COMPOSITE) {
            // This set's own layers, even where another set shares its id.
            for (int m : set->Members()) {
                CLayer* l = table->IsValidLayer(m, true) ? table->GetLayer(m) : nullptr;
                if (!l)
                    continue;
                if (l->Type == LT_COMPOSITE)
                    l->SetType(LT_UNDEFINED, true);
                l->Key = -1;
                l->modified |= 1;
            }
            GetDesignEnv().Modified = 1;
        }
        sets->Remove(set);
        changed = true;
    } else {
        const std::int64_t n = RoundMacroValue(p.number);
        const int kinds[] = {LSK_NORMAL, LSK_DRILL, LSK_COMPOSITE};
        if (n >= 0 && n <= 2 && sets->CountByKind(kinds[n]) > 0) {
            sets->RemoveByKind(kinds[n]);
            changed = true;
        }
    }
    if (changed) {
        SetLayerSetsChanged(true);
        ColorBarChanged(true);
        UpdateNavigatorLayerSets();
        UpdateNavigatorComposites();
    }
    return true;
}

}  // namespace
}  // namespace layersetwalk

void EndMacroLayerSetWalk() { layersetwalk::Walk() = {}; }

void RegisterLayerSetWalkBodies()
{
    AddMacroBody("GETFIRSTLAYERSET", layersetwalk::GetFirstLayerSet);
    AddMacroBody("GETNEXTLAYERSET", layersetwalk::GetNextLayerSet);
    AddMacroBody("GETFIRSTLAYERSETLAYERNUMBER", layersetwalk::GetFirstLayerSetLayerNumber);
    AddMacroBody("GETNEXTLAYERSETLAYERNUMBER", layersetwalk::GetNextLayerSetLayerNumber);
    AddBlockBody(layersetwalk::kLayerSetsBlock, "DELETE", layersetwalk::DeleteLayerSets);
}
