// CONVDRAWTOPOLY and CONVPOLYTODRAW (their argument is reserved) convert on every shown layer.
// CLIPTOLAYER clip layer, control layer, size, outside, fill[, minimum size]: the clip layer cut to
// the control layer's area (sizes in inches); $STATUS 1 when the clip layer was rewritten.
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "appsvc/Units.h"
#include "fab/ItemConversions.h"
#include "fab/LayerClip.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace cliplayer {
namespace {

constexpr int kAllOptional = 25;

// Turns a 1-based layer number into its layer and reports a bad one with the caller's text, so
// that the clip and control layers get messages of their own.
CLayer* ClipLayerOf(double number, const char* text)
{
    CLayerTable* table = GetLayerTable();
    // A non-finite number becomes 0, which fails the n < 1 test below.
    const double n = std::isfinite(number) ? static_cast<double>(RoundMacroValue(number)) : 0;
    if (!table || n < 1 || n > INT_MAX || !table->IsValidLayer(static_cast<int>(n) - 1, false))
        MacroError(kMacroSyntax, text);
    return table ? table->GetLayer(static_cast<int>(n) - 1) : nullptr;
}

// Converts a size in inches to database units; used for both the clip size and the minimum size.
int ClipSize(double inches)
{
    int db = 0;
    if (!ToDbUnitsChecked(inches, false, 0, db))
        MacroError(kMacroSyntax, "ClipToLayer: size out of range");
    return db;
}

bool ClipToLayer(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(kAllOptional, {kArgNumber});
    const int n = ParseMacroArguments(list, args);
    // Five or six arguments are accepted; the count is settled before any of them is used.
    if (n < 5)
        MacroError(kMacroSyntax, "ClipToLayer: Invalid parameter list, at least 5 parameters are required");
    if (n > 6)
        MacroError(kMacroSyntax, "ClipToLayer: Invalid parameter list, at most 6 parameters may be specified");
    CLayer* clip = ClipLayerOf(list.params[0].number, "ClipToLayer: Invalid clip layer number");
    CLayer* control = ClipLayerOf(list.params[1].number, "ClipToLayer: Invalid control layer number");
    // Comes after the layer checks, so an empty layer ends quietly with status 0 while a wrong
    // number is an error. The sizes are converted only later, so with an empty layer an oversized
    // size is not reported.
    SetMacroStatus(0);
    if (!clip || !control || clip->IsEmpty(true) || control->IsEmpty(true))
        return true;
    const int size = ClipSize(list.params[2].number);
    // Any value that does not count as zero switches the option on.
    const bool outside = !IsMacroZero(list.params[3].number);
    const bool fill = !IsMacroZero(list.params[4].number);
    // Without a sixth argument the minimum size is 0.
    const int minimum = n > 5 ? ClipSize(list.params[5].number) : 0;
    SetMacroStatus(ClipLayerToLayer(*clip, *control, size, outside, fill, minimum) ? 1 : 0);
    return true;
}

bool DrawsToPolylines(const tagMACKEYWORD&, std::string_view)
{
    // Without a design the line does nothing, and this body does not set the status.
    if (CLayerTable* table = GetLayerTable())
        ConvertAllDrawsToPolylines(*table, false);
    return true;
}

bool PolylinesToDraws(const tagMACKEYWORD&, std::string_view)
{
    if (CLayerTable* table = GetLayerTable())
        ConvertAllPolylinesToDraws(*table);
    return true;
}

}  // namespace
}  // namespace cliplayer

void RegisterClipLayerBodies()
{
    AddMacroBody("CLIPTOLAYER", cliplayer::ClipToLayer);
    AddMacroBody("CONVDRAWTOPOLY", cliplayer::DrawsToPolylines);
    AddMacroBody("CONVPOLYTODRAW", cliplayer::PolylinesToDraws);
}
