// The PANELIZE block: a work copy of the current panel's record, edited by its parameter lines,
// written back by END and by GO, which then panelizes; FLATTENPANEL, which flattens the panel's
// images into its layers.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "macro/DrcRecord.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace {

constexpr int kPanelizeBlock = 0xB035;
constexpr std::size_t kPanelizeFileMax = 260;

struct tagPANELIZEWORK {
    tagPANEL record;
    bool changed = false;
};

tagPANELIZEWORK& PanelizeWork()
{
    static CSessionValue<tagPANELIZEWORK> work(SessionTier::Commands, "macro.panelizeWork");
    return *work;
}

tagPANEL& PanelizeRecord() { return PanelizeWork().record; }

int PanelizeCurrent()
{
    return std::clamp(GetDesignEnv().CurrentPanel, 0, kMaxPanels - 1);
}

int PanelizeInt(double v) { return static_cast<int>(std::clamp<std::int64_t>(RoundMacroValue(v), INT_MIN, INT_MAX)); }

int PanelizeLengthOf(double inches)
{
    int out = 0;
    if (!std::isfinite(inches) || !ToDbUnitsChecked(inches, false, 0, out))
        MacroError(kMacroDataError, "Value out of range");
    return out;
}

// The opener: the current panel's record becomes the work copy; its report path goes.
bool PanelizeOpen(const tagMACKEYWORD&, std::string_view)
{
    tagPANEL& slot = GetDesignEnv().Panels[static_cast<std::size_t>(PanelizeCurrent())];
    slot.Text.clear();
    PanelizeWork().record = slot;
    PanelizeWork().changed = true;
    return true;
}

template <int tagPANEL::*Field>
bool PanelizeCount(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (s.given && !s.isText)
        PanelizeRecord().*Field = PanelizeInt(s.number);
    return true;
}

template <int tagPANEL::*X, int tagPANEL::*Y>
bool PanelizePair(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgNumber, kArgNumber});
    if (ParseMacroArguments(list, args) != 2)
        MacroError(kMacroSyntax);
    PanelizeRecord().*X = PanelizeLengthOf(list.params[0].number);
    PanelizeRecord().*Y = PanelizeLengthOf(list.params[1].number);
    return true;
}

// The vent-to-image spacing in database units, as the recorder writes it.
bool PanelizeVentBorder(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (s.given && !s.isText)
        PanelizeRecord().VentToImage = PanelizeInt(s.number);
    return true;
}

// The vent layer by its number from 1; 0 or a number of no layer is none.
bool PanelizeVentLayer(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || s.isText)
        return true;
    const std::int64_t n = RoundMacroValue(s.number);
    const CLayerTable* design = GetLayerTable();
    PanelizeRecord().VentLayer = n < 1 || !design || n > design->GetCount() ? -1 : static_cast<int>(n - 1);
    return true;
}

template <unsigned Bit>
bool PanelizeFlag(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given)
        return true;
    std::uint32_t& options = PanelizeRecord().Options;
    options = s.truth ? (options | Bit) : (options & ~Bit);
    return true;
}

bool PanelizeDocument(const tagMACKEYWORD&, std::string_view args)
{
    PanelizeRecord().Text = MacroReportFileSetting(args).substr(0, kPanelizeFileMax);
    return true;
}

// VIRTUAL n: the panel the block works on, 0 the standard panel; one past the last adds a panel.
bool PanelizeVirtual(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || s.isText)
        MacroError(kMacroSyntax);
    tagDESIGNENV& env = GetDesignEnv();
    const std::int64_t n = RoundMacroValue(s.number);
    const int last = std::min(std::clamp(env.PanelCount, 0, kMaxPanels - 1) + 1, kMaxPanels - 1);
    if (n < 0 || n > last)
        MacroError(kMacroDataError, "VIRTUAL: Invalid panel index");
    env.CurrentPanel = static_cast<int>(n);
    return true;
}

// The work copy into the current panel's slot; a virtual panel gets its layer set (made as
// "MacPanel-<n>" when it has none) holding every layer of that panel number.
void PanelizeClose()
{
    tagPANELIZEWORK& work = PanelizeWork();
    if (!work.changed)
        return;
    tagDESIGNENV& env = GetDesignEnv();
    const int n = PanelizeCurrent();
    tagPANEL& slot = env.Panels[static_cast<std::size_t>(n)];
    const std::int16_t set = slot.LayerSet;
    slot = work.record;
    slot.LayerSet = set;
    if (n == 0)
        return;
    env.PanelCount = std::max(env.PanelCount, n);
    CLayerTable* design = GetLayerTable();
    CLayerSetList* sets = design ? design->GetLayerSets() : nullptr;
    if (!sets)
        return;
    CLayerSet* panelSet = sets->GetAt(slot.LayerSet);
    if (!panelSet || panelSet->kind != LSK_PANEL) {
        panelSet = sets->Create(LSK_PANEL, ("MacPanel-" + std::to_string(n)).c_str());
        if (!panelSet)
            return;
        slot.LayerSet = static_cast<std::int16_t>(sets->GetCount() - 1);
    }
    for (int i = 0; i < design->GetCount(); ++i)
        if (const CLayer* layer = design->GetLayer(i); layer && layer->Virtual == n)
            panelSet->AddLayer(i);
    panelSet->SyncIds(false);
}

bool PanelizeEnd(const tagMACKEYWORD&, std::string_view)
{
    PanelizeClose();
    return true;
}

bool PanelizeGo(const tagMACKEYWORD&, std::string_view args)
{
    PanelizeClose();
    const tagDESIGNENV& env = GetDesignEnv();
    const bool windowMode = env.CurrentPanel == 0 && !(env.Panels[0].Options & 0x1);
    const TRct<int> window = GetMacroWindowArgument(windowMode, args, "Panelize");
    SetMacroStatus(0);
    MacroShell().Panelize(window);
    return true;
}

// FLATTENPANEL: no arguments; the status stays as it was.
bool FlattenPanelBody(const tagMACKEYWORD&, std::string_view)
{
    MacroShell().FlattenPanel();
    return true;
}

// PANELIZEMERGEDATA's MODE: the number its value reads as (text without one is 0).
bool MergeDataModeLine(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (s.given)
        MacroShell().SetMergeDataMode(s.isText ? 0 : PanelizeInt(s.number));
    return true;
}

}  // namespace

void RegisterPanelizeBodies()
{
    AddMacroBody("PANELIZE", PanelizeOpen);
    AddMacroBody("FLATTENPANEL", FlattenPanelBody);
    AddBlockBody(kPanelizeBlock, "ROWS", PanelizeCount<&tagPANEL::Rows>);
    AddBlockBody(kPanelizeBlock, "COLS", PanelizeCount<&tagPANEL::Columns>);
    AddBlockBody(kPanelizeBlock, "TABSIZE", PanelizePair<&tagPANEL::ImageOffsetX, &tagPANEL::ImageOffsetY>);
    AddBlockBody(kPanelizeBlock, "VENTBORDER", PanelizeVentBorder);
    AddBlockBody(kPanelizeBlock, "VENTSPACING", PanelizePair<&tagPANEL::VentSpacingX, &tagPANEL::VentSpacingY>);
    AddBlockBody(kPanelizeBlock, "VENTDCODE", PanelizeCount<&tagPANEL::VentDcode>);
    AddBlockBody(kPanelizeBlock, "VENTLAYER", PanelizeVentLayer);
    AddBlockBody(kPanelizeBlock, "AUTOPANEL", PanelizeFlag<0x1>);
    AddBlockBody(kPanelizeBlock, "AUTOVENT", PanelizeFlag<0x2>);
    AddBlockBody(kPanelizeBlock, "DOCUMENT", PanelizeDocument);
    AddBlockBody(kPanelizeBlock, "VIRTUAL", PanelizeVirtual);
    AddBlockBody(kPanelizeBlock, "GO", PanelizeGo);
    AddBlockBody(kPanelizeBlock, "END", PanelizeEnd);
    AddBlockBody(0xB036, "MODE", MergeDataModeLine);
}
