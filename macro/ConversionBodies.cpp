// The GERBER2CUSTOM and GERBER2NC blocks (GERBER2DRILL shares the second): their parameter lines
// fill the settings the interactive commands leave behind, and GO runs the conversion with them,
// so that a recorded block replays the user's conversion.
#include <climits>
#include <cstdlib>
#include <string>

#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "io/gerber/GerberToCustom.h"
#include "io/gerber/GerberToNC.h"
#include "layers/LayerTable.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroRecorder.h"

namespace {

// Convert to Custom, the command its GO starts.
constexpr int kCmdGerberToCustom = 2280;

// A 1-based layer number as the 0-based index the settings keep; a number beyond any layer is
// kept as an invalid index, which GO refuses.
int LayerIndex(double number)
{
    const std::int64_t n = RoundMacroValue(number);
    return n < 1 || n > INT_MAX ? -1 : static_cast<int>(n - 1);
}

bool ApName(const tagMACKEYWORD&, std::string_view args)
{
    // The conversion checks the name (a letter first, at most 72 characters) when it runs.
    GerberToCustomSettings().name = FirstMacroSetting(args, 1).text;
    return true;
}

bool Replace(const tagMACKEYWORD&, std::string_view args)
{
    GerberToCustomSettings().replace = FirstMacroSetting(args, 1).truth;
    return true;
}

bool CustomGo(const tagMACKEYWORD&, std::string_view args)
{
    RunInteractiveFromMacro(kCmdGerberToCustom, args, true);
    return true;
}

bool FromLayer(const tagMACKEYWORD&, std::string_view args)
{
    GerberToNcChoice().source = LayerIndex(FirstMacroSetting(args, 1).number);
    return true;
}

bool ToLayer(const tagMACKEYWORD&, std::string_view args)
{
    GerberToNcChoice().target = LayerIndex(FirstMacroSetting(args, 1).number);
    return true;
}

bool TableName(const tagMACKEYWORD&, std::string_view args)
{
    const std::string name = FirstMacroSetting(args, 1).text;
    // The new-table choice is kept as no name, as the dialog keeps it.
    RememberedGerberToNcTable() = name == kNewToolTableChoice ? std::string() : name;
    return true;
}

// MATCHPRIORITY, LINES, ARCS, TARGETS, CREATETOOLS: the conversion copies every item through the
// items' own conversion and has no matching to steer; the line is read (a bad value still stops
// the macro) and changes nothing.
bool Unused(const tagMACKEYWORD&, std::string_view args)
{
    FirstMacroSetting(args, 1);
    return true;
}

bool NcGo(const tagMACKEYWORD&, std::string_view)
{
    CLayerTable* design = GetLayerTable();
    if (!design) {
        SetMacroStatus(0);
        return true;
    }
    const tagGERBERTONC& choice = GerberToNcChoice();
    const std::string refused = CheckGerberToNcLayers(*design, choice.source, choice.target);
    // A layer that does not exist stops the macro; a layer of the wrong kind is the conversion's
    // own refusal.
    if (refused == "Invalid source layer number." || refused == "Invalid target layer number.")
        MacroError(kMacroSyntax, refused);
    SetMacroStatus(ConvertGerberToNC(*design, choice.source, choice.target, RememberedGerberToNcTable()) ? 1 : 0);
    return true;
}

}  // namespace

void RegisterConversionBodies()
{
    AddBlockBody(kKeywordGerber2Custom, "APNAME", ApName);
    AddBlockBody(kKeywordGerber2Custom, "REPLACE", Replace);
    AddBlockBody(kKeywordGerber2Custom, "GO", CustomGo);
    AddBlockBody(kKeywordGerber2NC, "FROMLAYER", FromLayer);
    AddBlockBody(kKeywordGerber2NC, "TOLAYER", ToLayer);
    AddBlockBody(kKeywordGerber2NC, "NCTABLENAME", TableName);
    for (const char* k : {"MATCHPRIORITY", "LINES", "ARCS", "TARGETS", "CREATETOOLS"})
        AddBlockBody(kKeywordGerber2NC, k, Unused);
    AddBlockBody(kKeywordGerber2NC, "GO", NcGo);
}
