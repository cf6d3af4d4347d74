// The PLOTPS block: its parameter lines set the design's PostScript plot settings, and each PLOT
// or GO line plots the visible layers with them (through the shell), as File > Export >
// PostScript does after its dialog.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/PrintSettings.h"
#include "appsvc/Units.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "macro/PlotBlockLines.h"

namespace ps_block {
namespace {

constexpr int kPlotPsBlock = 0xB017;
// The PostScript dialog's Fill (against Sketch) and its grey scale, which plots filled.
constexpr std::uint32_t kFill = 0x1;
constexpr std::uint32_t kGreyScale = 0x10;

tagPLOT& Settings() { return plotlines::Settings<kPlotPostScript>(); }
using plotlines::Length;

// 0 fits the drawing to the page (as FITTOPAGE); a negative scale would make no picture.
bool Scale(const tagMACKEYWORD&, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    if (!std::isfinite(v) || v < 0)
        MacroError(kMacroDataError, "Value out of range");
    Settings().Scale = v;
    return true;
}

// "Sketch", "Outline" or "Fill" (by the first letter), or 0, 1, 2 as PLOTHPGL takes them: the
// PostScript plot fills or draws outlines, so only Fill fills.
bool Mode(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    bool fill = false;
    if (s.isText) {
        const char c = s.text.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s.text[0])));
        if (c != 'S' && c != 'O' && c != 'F')
            MacroError(kMacroDataError, "Invalid mode specified.");
        fill = c == 'F';
    } else {
        const std::int64_t n = RoundMacroValue(s.number);
        if (!s.given || n < 0 || n > 2)
            MacroError(kMacroDataError, "Invalid mode specified.");
        fill = n == 2;
    }
    std::uint32_t& options = Settings().Options;
    options = fill ? (options | kFill) : (options & ~kFill);
    return true;
}

// GREYSCALE as the dialog's check box: on also fills, off leaves the fill as it is.
bool GreyScale(const tagMACKEYWORD&, std::string_view args)
{
    std::uint32_t& options = Settings().Options;
    options = FirstMacroSetting(args).truth ? (options | kGreyScale | kFill) : (options & ~kGreyScale);
    return true;
}

// FITTOPAGE: on, the plot computes the scale (the stored scale 0); off after a fit, the plot is
// at full size again.
bool FitToPage(const tagMACKEYWORD&, std::string_view args)
{
    double& scale = Settings().Scale;
    if (FirstMacroSetting(args).truth)
        scale = 0;
    else if (scale <= 0)
        scale = 1;
    return true;
}

// PLOT and GO: an optional window of four values (inches), then the plot.
bool Plot(const tagMACKEYWORD&, std::string_view args)
{
    plotlines::CheckUnusedWindow(args, "PLOTPS", "PostScript");
    SetMacroStatus(MacroShell().PlotPostScript() ? 1 : 0);
    return true;
}

}  // namespace

// Inside the namespace, so that the names above are found before any of the same name that
// another file of a batch brings in.
void RegisterAll()
{
    AddMacroBody("PLOTPS", plotlines::Open);
    AddBlockBody(kPlotPsBlock, "OUTFILE", plotlines::OutFile<kPlotPostScript>);
    AddBlockBody(kPlotPsBlock, "MEDIASIZE", plotlines::MediaSize<kPlotPostScript>);
    AddBlockBody(kPlotPsBlock, "OFFSET", plotlines::Offset<kPlotPostScript>);
    AddBlockBody(kPlotPsBlock, "SCALE", Scale);
    AddBlockBody(kPlotPsBlock, "PADSONLY", plotlines::Switch<kPlotPostScript, &tagPLOT::PadsOnly>);
    AddBlockBody(kPlotPsBlock, "ROTATE", plotlines::Switch<kPlotPostScript, &tagPLOT::Rotate>);
    AddBlockBody(kPlotPsBlock, "BORDER", plotlines::Border<kPlotPostScript>);
    AddBlockBody(kPlotPsBlock, "BORDERTEXT", plotlines::BorderText);
    AddBlockBody(kPlotPsBlock, "MODE", Mode);
    AddBlockBody(kPlotPsBlock, "GREYSCALE", GreyScale);
    AddBlockBody(kPlotPsBlock, "FITTOPAGE", FitToPage);
    AddBlockBody(kPlotPsBlock, "PLOT", Plot);
    AddBlockBody(kPlotPsBlock, "GO", Plot);
}

}  // namespace ps_block

void RegisterPsPlotBodies() { ps_block::RegisterAll(); }
