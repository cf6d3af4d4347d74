// The PRINT block: its opener puts the print settings back to their defaults, its parameter lines
// fill them and GO prints the design with them, without the print dialog.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "appsvc/Options.h"
#include "appsvc/PrintSettings.h"
#include "appsvc/Units.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace {

// Fills the print settings in force from the lines of a PRINT block and has the shell print the
// design. The opener restores the defaults, parameter lines overwrite single fields, and GO may
// add a window before it prints. The record is reached through one accessor, so the lines work
// together only by what they leave in it.
constexpr int kPrintBlock = 0xB018;
constexpr std::size_t kPrinterNameMax = 79;

// Hands out a reference to the live record, so a line takes effect at once and is not undone if a
// later line fails.
tagPRINTSETTINGS& Settings() { return PrintSettingsInForce(); }

// A 16-bit setting of the printer overrides.
int Short(double v) { return static_cast<int>(std::clamp<std::int64_t>(RoundMacroValue(v), -32768, 32767)); }

// One length in design units; a value beyond the design's range stops the macro.
int PrintLength(double inches)
{
    int db = 0;
    if (!std::isfinite(inches) || !ToDbUnitsChecked(inches, false, 0, db))
        MacroError(kMacroDataError, "Value out of range");
    return db;
}

// Starting from the defaults keeps an earlier block's values out of this one; settings must
// therefore come after PRINT.
bool Open(const tagMACKEYWORD&, std::string_view)
{
    ResetPrintSettings(Settings());
    return true;
}

// One body for the on/off lines kept as bits: the template argument names the bit, and a false
// value clears it and leaves the others alone.
template <std::uint32_t Flag>
bool SetFlag(const tagMACKEYWORD&, std::string_view args)
{
    Settings().Set(Flag, FirstMacroSetting(args).truth);
    return true;
}

// The border is a field of its own, not one of the flag bits, hence the separate body.
bool Border(const tagMACKEYWORD&, std::string_view args)
{
    Settings().addBorder = FirstMacroSetting(args).truth;
    return true;
}

bool BorderText(const tagMACKEYWORD&, std::string_view args)
{
    Settings().borderText = FirstMacroSetting(args).text.substr(0, kBorderTextMax);
    return true;
}

bool PrinterName(const tagMACKEYWORD&, std::string_view args)
{
    // Longer names are cut to the limit without a message.
    Settings().printerName = FirstMacroSetting(args).text.substr(0, kPrinterNameMax);
    return true;
}

bool Scale(const tagMACKEYWORD&, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    // Not a number counts as no scale (1 when printed).
    Settings().scale = std::isfinite(v) ? v : 0;
    return true;
}

bool Overlap(const tagMACKEYWORD&, std::string_view args)
{
    Settings().overlap = PrintLength(FirstMacroSetting(args).number);
    return true;
}

// The field is picked by a member pointer, so the numeric printer lines share the rounding and the
// 16-bit clamp: COPIES 40000 is stored as 32767. No check is made here that the value makes sense
// for the field.
template <int tagPRINTSETTINGS::*Field>
bool SetShort(const tagMACKEYWORD&, std::string_view args)
{
    Settings().*Field = Short(FirstMacroSetting(args).number);
    return true;
}

// Arguments are read only when WINDOWMODE was turned on earlier in the block; otherwise they are
// ignored and the print goes ahead.
bool Go(const tagMACKEYWORD&, std::string_view args)
{
    tagPRINTSETTINGS& s = Settings();
    if (s.Has(kPrintWindow)) {
        // The window: lower x, lower y, upper x, upper y in inches.
        tagMACPARAMLIST list = MacroArgs(25, {kArgNumber, kArgNumber, kArgNumber, kArgNumber, kArgNumber});
        // Exactly four values are needed: with the window on, a bare GO is an error too.
        if (ParseMacroArguments(list, args) != 4)
            MacroError(kMacroSyntax);
        int v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = PrintLength(list.params[static_cast<size_t>(i)].number);
        // The corners may come in any order, as the smaller of each pair becomes the lower edge.
        // In inches, 3, 1, 1, 2 gives the window from 1, 1 to 3, 2. It has to be stored before the
        // print below starts.
        s.window = TRct<int>(std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3]));
    }
    // The macro sees 1 for a print that succeeded and 0 for one that did not; a failure does not
    // stop it here.
    SetMacroStatus(MacroShell().PrintDesign() ? 1 : 0);
    return true;
}

}  // namespace

// Only PRINT is a command of its own; the other keys are tied to the block number, so names such
// as SCALE and BORDER can also be used by the plot blocks.
void RegisterPrintBodies()
{
    AddMacroBody("PRINT", Open);
    AddBlockBody(kPrintBlock, "CENTER", SetFlag<kPrintCenter>);
    AddBlockBody(kPrintBlock, "OVERLAY", SetFlag<kPrintOverlay>);
    AddBlockBody(kPrintBlock, "SKETCH", SetFlag<kPrintSketch>);
    AddBlockBody(kPrintBlock, "BACKGROUND", SetFlag<kPrintBackground>);
    AddBlockBody(kPrintBlock, "SCREEN", SetFlag<kPrintScreen>);
    AddBlockBody(kPrintBlock, "BATCH", SetFlag<kPrintBatch>);
    AddBlockBody(kPrintBlock, "COLOR", SetFlag<kPrintColor>);
    AddBlockBody(kPrintBlock, "FITTOPAGE", SetFlag<kPrintFitToPage>);
    AddBlockBody(kPrintBlock, "WINDOWMODE", SetFlag<kPrintWindow>);
    AddBlockBody(kPrintBlock, "BORDER", Border);
    AddBlockBody(kPrintBlock, "BORDERTEXT", BorderText);
    AddBlockBody(kPrintBlock, "PRINTERNAME", PrinterName);
    AddBlockBody(kPrintBlock, "SCALE", Scale);
    AddBlockBody(kPrintBlock, "OVERLAP", Overlap);
    AddBlockBody(kPrintBlock, "ORIENTATION", SetShort<&tagPRINTSETTINGS::orientation>);
    AddBlockBody(kPrintBlock, "PAPERSIZE", SetShort<&tagPRINTSETTINGS::paperSize>);
    AddBlockBody(kPrintBlock, "PAPERSOURCE", SetShort<&tagPRINTSETTINGS::paperSource>);
    AddBlockBody(kPrintBlock, "COPIES", SetShort<&tagPRINTSETTINGS::copies>);
    AddBlockBody(kPrintBlock, "FROMPAGE", SetShort<&tagPRINTSETTINGS::firstPage>);
    AddBlockBody(kPrintBlock, "TOPAGE", SetShort<&tagPRINTSETTINGS::lastPage>);
    AddBlockBody(kPrintBlock, "GO", Go);
}
