// The DAVAZI block: its lines set the design's snowman head settings (REPFILE path and append
// flag, PAD2PAD, PAD2TRACE and OFFSET in inches, MINPERCENT and MAXPERCENT in percent, FROMLAYER
// and DCODE as range text, TOLAYER from 1, WINDOWMODE), and GO runs the heads, over the GO window
// in window mode. The macro status: the heads that were too small, -1 after an abort.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "fab/tools/Davazi.h"
#include "layers/LayerTable.h"
#include "macro/DrcRecord.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace davazibodies {
namespace {

tagDAVAZI& DavaziSettings() { return GetDesignEnv().Davazi; }

// A length in inches (an integer variable: database units), within the 32-bit range.
int DavaziInchSetting(std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgNumber});
    if (ParseMacroArguments(list, args) < 1)
        MacroError(kMacroSyntax);
    const tagMACPARAM& p = list.params[0];
    if (!std::isfinite(p.number))
        MacroError(kMacroSyntax);
    if ((p.kind & 7) == kVarInteger)
        return static_cast<int>(std::clamp<std::int64_t>(RoundMacroValue(p.number), INT_MIN, INT_MAX));
    return ToDbUnits(p.number, false, 0);
}

double DavaziPercentSetting(std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgNumber});
    if (ParseMacroArguments(list, args) < 1 || !std::isfinite(list.params[0].number))
        MacroError(kMacroSyntax);
    return list.params[0].number / 100.0;
}

bool DavaziOpen(const tagMACKEYWORD&, std::string_view) { return true; }

// The path is kept as written (never lower-cased); it counts as confirmed, as the user's own
// macro gives it.
bool DavaziRepFile(const tagMACKEYWORD&, std::string_view args)
{
    constexpr size_t kPathMax = 259;
    tagMACPARAMLIST list = MacroArgs(2, {kArgText, kArgNumber});
    ParseMacroArguments(list, args);
    if (list.params[0].value.size() > kPathMax)
        MacroError(kMacroSyntax, "REPFILE: path too long");
    DavaziSettings().ReportFile = list.params[0].value;
    DavaziSettings().ConfirmedReport = DavaziSettings().ReportFile;
    DavaziSettings().Append = IsMacroZero(list.params[1].number) ? 0 : 1;
    return true;
}

bool DavaziPadToPad(const tagMACKEYWORD&, std::string_view args)
{
    DavaziSettings().PadToPad = DavaziInchSetting(args);
    return true;
}

bool DavaziPadToTrace(const tagMACKEYWORD&, std::string_view args)
{
    DavaziSettings().PadToTrace = DavaziInchSetting(args);
    return true;
}

bool DavaziOffset(const tagMACKEYWORD&, std::string_view args)
{
    DavaziSettings().HostOffset = DavaziInchSetting(args);
    return true;
}

bool DavaziMinPercent(const tagMACKEYWORD&, std::string_view args)
{
    DavaziSettings().MinPercent = DavaziPercentSetting(args);
    return true;
}

bool DavaziMaxPercent(const tagMACKEYWORD&, std::string_view args)
{
    DavaziSettings().MaxPercent = DavaziPercentSetting(args);
    return true;
}

bool DavaziFromLayer(const tagMACKEYWORD&, std::string_view args)
{
    const CLayerTable* table = GetLayerTable();
    if (!DavaziSettings().Filter.SetLayersFromText(FirstMacroSetting(args, 1).text, table ? table->GetCount() : 0))
        MacroError(kMacroSyntax, "FROMLAYER: Invalid layer specified");
    return true;
}

bool DavaziToLayer(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t n = RoundMacroValue(FirstMacroSetting(args, 1).number);
    // Anything that is no layer number leaves the heads on the layer worked on.
    DavaziSettings().DestLayer = n < 1 || n > INT_MAX ? -1 : static_cast<int>(n - 1);
    return true;
}

bool DavaziDcode(const tagMACKEYWORD&, std::string_view args)
{
    if (!DavaziSettings().Filter.SetDcodesFromText(FirstMacroSetting(args, 1).text))
        MacroError(kMacroSyntax, "DCODE: Invalid D-code specified");
    return true;
}

bool DavaziWindowMode(const tagMACKEYWORD&, std::string_view args)
{
    int& window = DavaziSettings().Window;
    window = FirstMacroSetting(args).truth ? (window | 0x1) : (window & ~0x1);
    return true;
}

bool DavaziGo(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    CLayerTable* table = GetLayerTable();
    if (!table)
        return true;
    const bool windowMode = (DavaziSettings().Window & 0x1) != 0;
    const TRct<int> window = GetMacroWindowArgument(windowMode, args, "Davazi");
    SetMacroStatus(RunDavaziOnDesign(*table, windowMode ? &window : nullptr));
    return true;
}

}  // namespace
}  // namespace davazibodies

void RegisterDavaziBodies()
{
    using namespace davazibodies;
    constexpr int kDavaziBlock = 0xB046;
    AddMacroBody("DAVAZI", DavaziOpen);
    AddBlockBody(kDavaziBlock, "REPFILE", DavaziRepFile);
    AddBlockBody(kDavaziBlock, "PAD2PAD", DavaziPadToPad);
    AddBlockBody(kDavaziBlock, "PAD2TRACE", DavaziPadToTrace);
    AddBlockBody(kDavaziBlock, "OFFSET", DavaziOffset);
    AddBlockBody(kDavaziBlock, "MINPERCENT", DavaziMinPercent);
    AddBlockBody(kDavaziBlock, "MAXPERCENT", DavaziMaxPercent);
    AddBlockBody(kDavaziBlock, "FROMLAYER", DavaziFromLayer);
    AddBlockBody(kDavaziBlock, "TOLAYER", DavaziToLayer);
    AddBlockBody(kDavaziBlock, "DCODE", DavaziDcode);
    AddBlockBody(kDavaziBlock, "WINDOWMODE", DavaziWindowMode);
    AddBlockBody(kDavaziBlock, "GO", DavaziGo);
}
