// Settings lines of the design environment and the display: SHOWDRILLPATH, SHOWPROMPT, FILMBOX,
// the HP-GL input's OFFSETS and SCALE at the macro level, the EXTENSIONS block (the default file
// extensions), the HILICOLORS block (the three highlight colours, kept in the display options as
// the Display page keeps them), and LAYERN's FTYPE and EXTENTS (the layer's file kind and the
// extents its file gave, as the design file stores them).
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/TRct.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "macro/MacroState.h"
#include "model/Highlights.h"

namespace displaysettings {
namespace {

constexpr int kExtensionsBlock = 0xB010;
constexpr int kHighlightColorsBlock = 0xB012;
constexpr int kLayerNBlock = 0xB00C;

// SHOWDRILLPATH expression: non-zero shows the NC layers' drill paths.
bool ShowDrillPath(const tagMACKEYWORD&, std::string_view args)
{
    GetDesignEnv().DisplayNC.UpPathView = IsMacroZero(EvaluateMacroExpression(args)) ? 0 : 1;
    return true;
}

// SHOWPROMPT yes/no: whether commands write their prompts on the prompt line.
bool ShowPrompt(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given)
        MacroError(kMacroSyntax, "SHOWPROMPT: Invalid value");
    EnablePrompt(s.truth);
    return true;
}

// FILMBOX width, height[, "<colour>"] (inches): the film box and its colour, as the design file
// keeps them; the view shows the new box.
bool FilmBox(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgAnyGiven});
    const int n = ParseMacroArguments(list, args);
    int size[2] = {0, 0};
    bool ok = n == 2 || n == 3;
    for (int i = 0; ok && i < 2; ++i) {
        const tagMACPARAM& p = list.params[static_cast<size_t>(i)];
        ok = (p.kind & 7) != kVarString && p.kind != kArgQuoted && std::isfinite(p.number) && p.number > 0 &&
            ToDbUnitsChecked(p.number, false, kUnitInch, size[i]) && size[i] > 0;
    }
    if (!ok) {
        MacroError(kMacroSyntax, "FILMBOX: a width and a height above zero are required");
        return true;
    }
    std::optional<int> colour;
    if (n == 3) {
        colour = ProgramColors().FindName(list.params[2].value);
        if (!colour) {
            MacroError(kMacroSyntax, "Invalid color name.");
            return true;
        }
    }
    tagFILMBOX& box = GetDesignEnv().FilmBox;
    box.Width = size[0];
    box.Height = size[1];
    if (colour)
        box.Color = *colour;
    MacroShell().ChangeView(MacroViewAction::Redraw);
    return true;
}

// OFFSETS x, y (inches) and SCALE x, y: the placement of HP-GL files read into the design.
template <bool Scale>
bool HpglPlacement(const tagMACKEYWORD& k, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    const int n = ParseMacroArguments(list, args);
    const double x = list.params[0].number, y = list.params[1].number;
    if (n != 2 || !std::isfinite(x) || !std::isfinite(y) || (Scale && (x <= 0 || y <= 0))) {
        MacroError(kMacroSyntax,
                   std::string(k.keyword) + ": two values" + (Scale ? " above zero" : "") + " are required");
        return true;
    }
    tagHPGLIN& hpgl = GetDesignEnv().HpglIn;
    (Scale ? hpgl.ScaleX : hpgl.OffsetX) = x;
    (Scale ? hpgl.ScaleY : hpgl.OffsetY) = y;
    return true;
}

// EXTENSIONS lines: "<ext>[;<ext>...]", the first the default of that kind of file.
template <int List>
bool Extension(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || !s.isText || s.text.empty() || s.text.size() > kExtensionListSize - 1) {
        MacroError(kMacroSyntax, "EXTENSIONS: Invalid '" + std::string(k.keyword) + "' value");
        return true;
    }
    GetDesignEnv().Extensions.Set(List, s.text);
    return true;
}

// HILICOLORS lines: a colour by its name; the display option and the colour the drawing uses.
struct tagHIGHLIGHTCOLOUR {
    const char* entry;
    int& (*colour)();
};
constexpr tagHIGHLIGHTCOLOUR kHighlightColours[] = {
    {"Highlight Normal", QueryHighlightColor},
    {"Highlight Select", SelectHighlightColor},
    {"Highlight DRC", DrcHighlightColor},
};

template <int Which>
bool HighlightColour(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::optional<int> index = s.isText ? ProgramColors().FindName(s.text) : std::nullopt;
    if (!index) {
        MacroError(kMacroSyntax, "HILICOLORS: Invalid '" + std::string(k.keyword) + "' value");
        return true;
    }
    const tagHIGHLIGHTCOLOUR& h = kHighlightColours[Which];
    Options().display.SetText(h.entry, ProgramColors().Name(*index));
    h.colour() = *index;
    return true;
}

// The layer of the LAYERN block the line stands in; null outside one.
CLayer* BlockLayer()
{
    CLayerTable* design = GetLayerTable();
    const int n = InnermostMacroContext().id == kLayerNBlock ? MacroRun().currentLayer : -1;
    return design && n >= 0 && design->IsValidLayer(n, false) ? design->GetLayer(n) : nullptr;
}

// FTYPE "Gerber", "Drill" (or "NC", "Mill"), "HPGL", "IPCD350", or the kind's number.
bool LayerFileType(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    int kind = -1;
    if (s.isText) {
        kind = ParseFileKind(s.text);
        if (kind == kFormatKindGerber && !SameNoCase(s.text, "GERBER"))
            kind = -1;
    } else if (s.given && std::isfinite(s.number)) {
        const std::int64_t n = RoundMacroValue(s.number);
        kind = n == 0 || n == 1 || n == 2 || n == 8 ? static_cast<int>(n) : -1;
    }
    if (kind < 0) {
        MacroError(kMacroSyntax, "Invalid FTYPE value");
        return true;
    }
    if (CLayer* layer = BlockLayer())
        layer->Ftype = kind;
    return true;
}

// EXTENTS lower x, lower y, upper x, upper y (inches): the extents the layer's file gave.
bool LayerExtents(const tagMACKEYWORD&, std::string_view args)
{
    int v[4] = {0, 0, 0, 0};
    if (!ReadMacroFourValues(args, v) || v[0] > v[2] || v[1] > v[3]) {
        MacroError(kMacroSyntax, "Invalid EXTENTS value");
        return true;
    }
    if (CLayer* layer = BlockLayer())
        layer->extents = TRct<int>(v[0], v[1], v[2], v[3]);
    return true;
}

}  // namespace
}  // namespace displaysettings

void RegisterDisplaySettingBodies()
{
    AddMacroBody("SHOWDRILLPATH", displaysettings::ShowDrillPath);
    AddMacroBody("SHOWPROMPT", displaysettings::ShowPrompt);
    AddMacroBody("FILMBOX", displaysettings::FilmBox);
    AddMacroBody("OFFSETS", displaysettings::HpglPlacement<false>);
    AddMacroBody("SCALE", displaysettings::HpglPlacement<true>);
    AddBlockBody(displaysettings::kExtensionsBlock, "DESIGNS", displaysettings::Extension<kExtDesign>);
    AddBlockBody(displaysettings::kExtensionsBlock, "GERBER", displaysettings::Extension<kExtGerber>);
    AddBlockBody(displaysettings::kExtensionsBlock, "APLISTS", displaysettings::Extension<kExtApertureList>);
    AddBlockBody(displaysettings::kExtensionsBlock, "DRILL", displaysettings::Extension<kExtDrill>);
    AddBlockBody(displaysettings::kExtensionsBlock, "MILL", displaysettings::Extension<kExtMill>);
    AddBlockBody(displaysettings::kExtensionsBlock, "HPGL", displaysettings::Extension<kExtHpgl>);
    AddBlockBody(displaysettings::kExtensionsBlock, "POSTSCRIPT", displaysettings::Extension<kExtPostScript>);
    AddBlockBody(displaysettings::kExtensionsBlock, "TOOL", displaysettings::Extension<kExtTool>);
    AddBlockBody(displaysettings::kExtensionsBlock, "LASERJET", displaysettings::Extension<kExtLaserJet>);
    AddBlockBody(displaysettings::kExtensionsBlock, "IPC2581", displaysettings::Extension<kExtIpc2581>);
    AddBlockBody(displaysettings::kHighlightColorsBlock, "QUERY", displaysettings::HighlightColour<0>);
    AddBlockBody(displaysettings::kHighlightColorsBlock, "SELECT", displaysettings::HighlightColour<1>);
    AddBlockBody(displaysettings::kHighlightColorsBlock, "DRC", displaysettings::HighlightColour<2>);
    AddBlockBody(displaysettings::kLayerNBlock, "FTYPE", displaysettings::LayerFileType);
    AddBlockBody(displaysettings::kLayerNBlock, "EXTENTS", displaysettings::LayerExtents);
}
