// The TEARDROPS block: REPFILE, PAD2TRACE, TRACE2TRACE, HOSTPERCENT, LENGTHMULTIPLE,
// WIDTHMULTIPLE, LAYER, DCODE, WINDOWMODE and DELETEEXISTING into the design's teardrop settings;
// GO runs the command (over the GO window in window mode) and sets $STATUS to the failures, -1
// after an abort.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "fab/tools/Teardrop.h"
#include "fab/tools/TeardropDialog.h"
#include "layers/LayerRanges.h"
#include "layers/LayerTable.h"
#include "macro/DrcRecord.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace teardropbodies {
namespace {

// Stores teardrop options from macro lines and runs the teardrop command with them. Each option
// body parses its arguments and writes straight into the one settings record of the design
// environment, so a line left out of a block leaves its field as it was. The GO body reads that
// same record, which means option lines must come before it to affect the run. The registration
// function at the end ties the keywords to these bodies.
constexpr int kTeardropBlock = 0xB047;

tagTEARDROP& Settings() { return GetDesignEnv().Teardrop; }

bool Open(const tagMACKEYWORD&, std::string_view) { return true; }

// The path as written (another case names another file here) and the append flag after it. A
// macro is the user's own instruction: its path counts as confirmed.
bool RepFile(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgText, kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 1 || list.params[0].text.size() > CTearDropDialog::kTextMax)
        MacroError(kMacroSyntax);
    Settings().ReportFile = list.params[0].text;
    Settings().ReportConfirmed = true;
    // The flag is optional and counts as set from a magnitude of 1e-12 up: a path alone or a 0
    // after it gives 0, while 1 or -1 gives 1.
    Settings().Append = n > 1 && std::fabs(list.params[1].number) >= 1e-12 ? 1 : 0;
    return true;
}

// A length in inches, not below 0.
template <int tagTEARDROP::*Field>
bool Length(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING v = FirstMacroSetting(args);
    if (!v.given || v.isText || !std::isfinite(v.number))
        MacroError(kMacroSyntax);
    // A negative length becomes 0 after conversion to database units; it is not rejected as a
    // negative multiple is.
    Settings().*Field = std::max(0, ToDbUnits(v.number, false, 0));
    return true;
}

template <double tagTEARDROP::*Field>
bool Number(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING v = FirstMacroSetting(args);
    if (!v.given || v.isText || !std::isfinite(v.number) || v.number < 0)
        MacroError(kMacroSyntax);
    Settings().*Field = v.number;
    return true;
}

bool HostPercent(const tagMACKEYWORD& k, std::string_view args)
{
    // The shared body checks and stores the percentage first, then the stored value is scaled to a
    // fraction: 50 is stored as 50.0 and ends as 0.5.
    Number<&tagTEARDROP::HostOffsetPercent>(k, args);
    Settings().HostOffsetPercent /= 100.0;
    return true;
}

// Gives list text for either form of argument. A lone number arrives as a numeric value, so it is
// rounded and written back as digits: 3 becomes "3".
std::string RangeText(std::string_view args)
{
    const tagMACSETTING v = FirstMacroSetting(args);
    if (!v.given)
        MacroError(kMacroSyntax);
    if (v.isText)
        return v.text;
    return std::to_string(static_cast<long long>(RoundMacroValue(v.number)));
}

bool Layers(const tagMACKEYWORD&, std::string_view args)
{
    const CLayerTable* table = GetLayerTable();
    // Read before the table test, so a missing argument is reported even when there is no layer
    // table.
    const std::string text = RangeText(args);
    if (!table)
        return true;
    const std::vector<int> layers = LayerListFromText(text, *table, false, 0);
    // A list as long as the table is stored as an empty filter, so with 4 layers a list of 4
    // leaves Layers empty, while a list of 2 is kept as it is.
    Settings().Filter.Layers = layers.size() == static_cast<size_t>(table->GetCount()) ? std::vector<int>{} : layers;
    return true;
}

bool Dcode(const tagMACKEYWORD&, std::string_view args)
{
    TeardropDcodesFromText(RangeText(args), Settings().Filter.Dcodes);
    return true;
}

bool WindowMode(const tagMACKEYWORD&, std::string_view args)
{
    int& window = Settings().Window;
    // Only the lowest bit changes; the others survive: 0x6 turns into 0x7 when on, and 0x7 into
    // 0x6 when off.
    window = FirstMacroSetting(args).truth ? (window | 0x1) : (window & ~0x1);
    return true;
}

bool DeleteExisting(const tagMACKEYWORD&, std::string_view args)
{
    Settings().DeleteExisting = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

bool Go(const tagMACKEYWORD&, std::string_view args)
{
    // Cleared first, so a GO without a layer table leaves 0 and not the status of an earlier
    // command.
    SetMacroStatus(0);
    CLayerTable* table = GetLayerTable();
    if (!table)
        return true;
    tagTEARDROP& settings = Settings();
    const bool windowMode = (settings.Window & 0x1) != 0;
    const TRct<int> window = GetMacroWindowArgument(windowMode, args, "Teardrops");
    // The window is passed only in window mode; otherwise the null pointer tells the run that
    // there is none.
    const TeardropRunResult run = RunTeardrops(*table, settings, windowMode ? &window : nullptr);
    SetMacroStatus(run.macroStatus);
    return true;
}

}  // namespace
}  // namespace teardropbodies

void RegisterTeardropBodies()
{
    using namespace teardropbodies;
    AddMacroBody("TEARDROPS", teardropbodies::Open);
    AddBlockBody(kTeardropBlock, "REPFILE", RepFile);
    AddBlockBody(kTeardropBlock, "PAD2TRACE", Length<&tagTEARDROP::PadToTrace>);
    AddBlockBody(kTeardropBlock, "TRACE2TRACE", Length<&tagTEARDROP::TraceToTrace>);
    AddBlockBody(kTeardropBlock, "HOSTPERCENT", HostPercent);
    AddBlockBody(kTeardropBlock, "LENGTHMULTIPLE", Number<&tagTEARDROP::TeeLength>);
    AddBlockBody(kTeardropBlock, "WIDTHMULTIPLE", Number<&tagTEARDROP::TeeWidth>);
    AddBlockBody(kTeardropBlock, "LAYER", Layers);
    AddBlockBody(kTeardropBlock, "DCODE", Dcode);
    AddBlockBody(kTeardropBlock, "WINDOWMODE", WindowMode);
    AddBlockBody(kTeardropBlock, "DELETEEXISTING", DeleteExisting);
    AddBlockBody(kTeardropBlock, "GO", teardropbodies::Go);
}
