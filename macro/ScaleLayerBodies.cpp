// The SCALELAYERS block: SCALE, OFFSETS and LAYER fill the design's scale settings, which the
// Scale command shares; each GO scales and moves the layer (or every shown layer) in one step.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace scalelayers {
namespace {

constexpr int kScaleLayersBlock = 0xB06D;
constexpr double kMaxFactor = 1e6;

tagSCALE& Settings() { return GetDesignEnv().Scale; }

// Inches to database units; a value beyond the design space stops the macro.
int OffsetLength(double inches)
{
    int db = 0;
    if (!std::isfinite(inches) || !ToDbUnitsChecked(inches, false, 0, db))
        MacroError(kMacroDataError, "Value out of range");
    return db;
}

// SCALE x[, y]: the factors (0 is 1); y is x when not given.
bool Scale(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    const int n = ParseMacroArguments(list, args);
    const double x = n >= 1 ? list.params[0].number : -1;
    const double y = n >= 2 ? list.params[1].number : x;
    auto bad = [](double v) { return !std::isfinite(v) || v < 0 || v > kMaxFactor; };
    if (n < 1 || n > 2 || bad(x) || bad(y))
        MacroError(kMacroSyntax, "SCALELAYERS: Invalid 'SCALE' value");
    Settings().ScaleX = x;
    Settings().ScaleY = y;
    return true;
}

// OFFSETS x, y in inches.
bool Offsets(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    if (ParseMacroArguments(list, args) != 2)
        MacroError(kMacroSyntax, "SCALELAYERS: Invalid 'OFFSETS' value");
    const int x = OffsetLength(list.params[0].number);
    const int y = OffsetLength(list.params[1].number);
    Settings().OffsetX = x;
    Settings().OffsetY = y;
    return true;
}

// LAYER n: a layer of the design from 1, or 0 for every shown layer.
bool Layer(const tagMACKEYWORD&, std::string_view args)
{
    Settings().Layer = MacroLayerOrAllSetting(args);
    return true;
}

// GO: $STATUS 1 when the layers were scaled or moved; 0 when the settings leave nothing to do.
bool Go(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(MacroShell().ScaleLayers() ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace scalelayers

void RegisterScaleLayerBodies()
{
    AddBlockBody(scalelayers::kScaleLayersBlock, "SCALE", scalelayers::Scale);
    AddBlockBody(scalelayers::kScaleLayersBlock, "OFFSETS", scalelayers::Offsets);
    AddBlockBody(scalelayers::kScaleLayersBlock, "LAYER", scalelayers::Layer);
    AddBlockBody(scalelayers::kScaleLayersBlock, "GO", scalelayers::Go);
}
