#include "commands/edit/HighlightMatches.h"

#include <climits>
#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/Highlights.h"

namespace {

struct tagMATCHES {
    CDbSelectedList list;
    int slot = -1;
};

tagMATCHES& Matches()
{
    static CSessionValue<tagMATCHES> matches(SessionTier::Commands, "edit.highlightMatches");
    return *matches;
}

std::map<int, int>& Codes()
{
    static CSessionValue<std::map<int, int>> codes(SessionTier::Commands, "edit.probeCodes");
    return *codes;
}

const TRct<int> kWholePlane{INT_MIN, INT_MIN, INT_MAX, INT_MAX};

template <typename F>
void ForEachDcodeInUse(F&& f)
{
    const CLayerTable* design = GetLayerTable();
    const CApertureList* list = design ? design->GetApertureList() : nullptr;
    if (!list)
        return;
    for (int d = 0; d < kDCodeCount; ++d)
        if (list->IsDefined(d, true) && list->GetUseCount(d) != 0)
            f(d);
}

}  // namespace

const CDbSelectedList& MatchList() { return Matches().list; }
int MatchHighlightSlot() { return Matches().slot; }

void RemoveMatchHighlight()
{
    tagMATCHES& m = Matches();
    IHighlights& table = Highlights();
    if (m.slot >= 0 && table.IsHighlightProcData(m.slot, &m.list)) {
        table.CallHighlightProc(m.slot, kHighlightItemColours, 1, kHighlightCopyRop);
        table.RemoveHighlightProc(m.slot);
    }
    m.list.clear();
    m.slot = -1;
}

int HighlightMatches(const CSelectFilter* filter, bool report)
{
    RemoveMatchHighlight();
    tagMATCHES& m = Matches();
    CDbBrowse browse(filter ? *filter : CurrentSelectFilter());
    if (!browse.owner)
        browse.owner = GetLayerTable();
    // Items added since the layers' grids were built are found only once the grids are new.
    if (browse.owner)
        RefreshAllGrids(browse.owner);
    browse.mode = FILTER_MODE_CROSSING;
    browse.WindowScan(kWholePlane, &m.list, true);
    const int count = static_cast<int>(m.list.size());
    const bool tell = report && !GetDesignEnv().MacroRunning;
    if (count == 0) {
        if (tell)
            SetPromptText("no matching items found...");
        return 0;
    }
    WindowSide().EraseCrossHair();
    IHighlights& table = Highlights();
    m.slot = table.AddHighlightProc(table.StandardProc(HighlightKind::ItemList), &m.list, &QueryHighlightColor());
    if (m.slot >= 0)
        table.CallHighlightProc(m.slot, kHighlightOwnColour, 1, kHighlightCopyRop);
    if (tell) {
        const std::string text = std::to_string(count) + " match" + (count > 1 ? "es" : "") + " found.";
        SetPromptText(text.c_str());
    }
    return count;
}

namespace ProbeCodes {

void Rebuild()
{
    Codes().clear();
    ForEachDcodeInUse([](int d) { Codes()[d] = 1; });
}

void Update()
{
    if (Codes().empty()) {
        Rebuild();
        return;
    }
    ForEachDcodeInUse([](int d) { Codes().try_emplace(d, 1); });
}

int Get(int dcode)
{
    const auto it = Codes().find(dcode);
    return it == Codes().end() ? 1 : it->second;
}

void Set(int dcode, int code)
{
    if (static_cast<unsigned>(code) > static_cast<unsigned>(kMaxCode))
        return;
    Codes()[dcode] = code;
}

int Count() { return static_cast<int>(Codes().size()); }

const std::map<int, int>& Table() { return Codes(); }

}  // namespace ProbeCodes
