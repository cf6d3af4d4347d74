// The PLOTHPGL block: its parameter lines set the design's HPGL plot settings, and each PLOT or
// GO line plots the visible layers with them (through the shell), as Export HPGL does after its
// dialog.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/PrintSettings.h"
#include "appsvc/Units.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "macro/PlotBlockLines.h"

namespace hpgl_block {

// Parameter lines write straight into the design's HPGL plot settings, and PLOT or GO has the
// shell plot with them. The opener resets nothing, so a value stays in force for later blocks
// until another line changes it. Lines shared with the PostScript block come from the plotlines
// templates, and the ones here cover scale, pens and mode.
constexpr int kPlotHpglBlock = 0xB016;
// The low two bits of the options hold the mode; the other bits belong to other settings and must
// survive a change of mode.
constexpr unsigned kModeMask = 0x3;

tagPLOT& Settings() { return plotlines::Settings<kPlotHpgl>(); }
using plotlines::Length;

// Rounds to a whole number and clamps it, in 64 bits before narrowing, so -5 becomes 0. The upper
// limit leaves room for the shift in BorderPen: 0x3FFFFFFF moved up one bit is 0x7FFFFFFE, which
// still fits an int.
int Integer(double v)
{
    if (!std::isfinite(v))
        MacroError(kMacroDataError, "Value out of range");
    return static_cast<int>(std::clamp<std::int64_t>(RoundMacroValue(v), 0, 0x3FFFFFFF));
}

// The plot divides by the scale: none or a negative one would make no picture.
bool Scale(const tagMACKEYWORD&, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    if (!std::isfinite(v) || v <= 0)
        MacroError(kMacroDataError, "Value out of range");
    Settings().Scale = v;
    return true;
}

// The pen sits above bit 0, which is the BORDER switch and is kept, so the two lines may come in
// either order. With the border on, pen 3 gives (3 << 1) | 1 = 7. Pen 0 is raised to 1.
bool BorderPen(const tagMACKEYWORD&, std::string_view args)
{
    int& border = Settings().Border;
    border = (border & 1) | (std::max(1, Integer(FirstMacroSetting(args).number)) << 1);
    return true;
}

bool PenWidth(const tagMACKEYWORD&, std::string_view args)
{
    Settings().PenWidth = Length(FirstMacroSetting(args).number);
    return true;
}

bool PenSpeed(const tagMACKEYWORD&, std::string_view args)
{
    Settings().PenSpeed = Integer(FirstMacroSetting(args).number);
    return true;
}

// "layer, pen": the layer by its number from 1, 0 for every layer.
template <bool Flash>
bool LayerPen(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgNumber, kArgNumber});
    if (ParseMacroArguments(list, args) != 2)
        MacroError(kMacroSyntax);
    const std::int64_t layer = RoundMacroValue(list.params[0].number);
    const int pen = Integer(list.params[1].number);
    std::vector<tagPLOTPEN>& pens = Settings().Pens;
    // There is one pen entry per layer, so the size of the list is the highest layer number
    // allowed.
    if (layer < 0 || layer > static_cast<std::int64_t>(pens.size()))
        MacroError(kMacroDataError, "Invalid layer specified.");
    // Layer 3 changes only pens[2], while 0 changes the whole list. FLASHPEN is stored in Pen and
    // DRAWPEN in Speed, which holds a pen number here despite its name.
    for (std::size_t n = 0; n < pens.size(); ++n)
        if (layer == 0 || static_cast<std::int64_t>(n) == layer - 1)
            (Flash ? pens[n].Pen : pens[n].Speed) = pen;
    return true;
}

// "Sketch", "Outline" or "Fill" (by the first letter), or 0, 1, 2.
bool Mode(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    unsigned mode = 0;
    if (s.isText) {
        // Empty text becomes a null character and is refused below. The cast to unsigned char is
        // needed because toupper is undefined for negative values other than EOF.
        const char c = s.text.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s.text[0])));
        if (c != 'S' && c != 'O' && c != 'F')
            MacroError(kMacroDataError, "Invalid mode specified.");
        mode = c == 'S' ? 0 : c == 'O' ? 1 : 2;
    } else {
        // A number is rounded before the range check, so what is tested is exactly what is stored.
        const std::int64_t n = RoundMacroValue(s.number);
        if (n < 0 || n > 2)
            MacroError(kMacroDataError, "Invalid mode specified.");
        mode = static_cast<unsigned>(n);
    }
    // Clears the old mode before setting the new one; a plain OR would mix them. Options 0x15 with
    // mode 2 gives 0x14 | 2 = 0x16.
    Settings().Options = (Settings().Options & ~kModeMask) | mode;
    return true;
}

// PLOT and GO: an optional window of four values (inches), then the plot.
bool Plot(const tagMACKEYWORD&, std::string_view args)
{
    // The window is checked first, so a malformed one is reported before any plot is made.
    plotlines::CheckUnusedWindow(args, "PLOTHPGL", "HP-GL");
    SetMacroStatus(MacroShell().PlotHpgl() ? 1 : 0);
    return true;
}

}  // namespace hpgl_block

// PLOTHPGL is added as a command of its own, while the other keys are tied to the block number.
// Shared lines must be given kPlotHpgl, or they would write to the settings of another plot kind.
void RegisterPlotBodies()
{
    AddMacroBody("PLOTHPGL", plotlines::Open);
    AddBlockBody(hpgl_block::kPlotHpglBlock, "OUTFILE", plotlines::OutFile<kPlotHpgl>);
    AddBlockBody(hpgl_block::kPlotHpglBlock, "MEDIASIZE", plotlines::MediaSize<kPlotHpgl>);
    AddBlockBody(hpgl_block::kPlotHpglBlock, "OFFSET", plotlines::Offset<kPlotHpgl>);
    AddBlockBody(hpgl_block::kPlotHpglBlock, "SCALE", hpgl_block::Scale);
    AddBlockBody(hpgl_block::kPlotHpglBlock, "PADSONLY", plotlines::Switch<kPlotHpgl, &tagPLOT::PadsOnly>);
    AddBlockBody(hpgl_block::kPlotHpglBlock, "ROTATE", plotlines::Switch<kPlotHpgl, &tagPLOT::Rotate>);
    AddBlockBody(hpgl_block::kPlotHpglBlock, "BORDER", plotlines::Border<kPlotHpgl>);
    AddBlockBody(hpgl_block::kPlotHpglBlock, "BORDERPEN", hpgl_block::BorderPen);
    AddBlockBody(hpgl_block::kPlotHpglBlock, "BORDERTEXT", plotlines::BorderText);
    AddBlockBody(hpgl_block::kPlotHpglBlock, "PENWIDTH", hpgl_block::PenWidth);
    AddBlockBody(hpgl_block::kPlotHpglBlock, "PENSPEED", hpgl_block::PenSpeed);
    AddBlockBody(hpgl_block::kPlotHpglBlock, "FLASHPEN", hpgl_block::LayerPen<true>);
    AddBlockBody(hpgl_block::kPlotHpglBlock, "DRAWPEN", hpgl_block::LayerPen<false>);
    AddBlockBody(hpgl_block::kPlotHpglBlock, "MODE", hpgl_block::Mode);
    // PLOT and GO have the same body, and neither resets the settings, so one block can plot
    // several times with changes in between.
    AddBlockBody(hpgl_block::kPlotHpglBlock, "PLOT", hpgl_block::Plot);
    AddBlockBody(hpgl_block::kPlotHpglBlock, "GO", hpgl_block::Plot);
}
