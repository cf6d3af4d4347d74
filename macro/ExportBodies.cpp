// The exports the macro language starts with a file or the stored settings: EXPORTIPCD350 with
// its file name; the EXPORTBITMAP block, whose parameters write the settings of section
// "Export Bitmap" and whose GO runs the bitmap export with them; and the SPREAD block, whose
// parameters set the design's layer spread settings and whose GO spreads the visible layers.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace {

constexpr int kExportBitmapBlock = 0xB01B;
constexpr const char* kBitmapSection = "Export Bitmap";

bool ExportIpcD350Line(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    if (ParseMacroArguments(list, args) != 1)
        MacroError(kMacroSyntax);
    // A job tells a failed export from a good one by the status.
    SetMacroStatus(MacroShell().ExportIpcD350(list.params[0].value) ? 1 : 0);
    return true;
}

bool BitmapOpen(const tagMACKEYWORD&, std::string_view) { return true; }

// An empty argument leaves the stored value as it is.
bool BitmapSettingGiven(const tagMACSETTING& s) { return s.given && !(s.isText && s.text.empty()); }

template <const char* const* Key>
bool BitmapText(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (BitmapSettingGiven(s))
        ProfilePutString(kBitmapSection, *Key, s.text);
    return true;
}

template <const char* const* Key>
bool BitmapNumber(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (BitmapSettingGiven(s))
        ProfilePutInt(kBitmapSection, *Key, static_cast<int>(RoundMacroValue(s.number)));
    return true;
}

template <const char* const* Key>
bool BitmapYesNo(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (BitmapSettingGiven(s))
        ProfilePutInt(kBitmapSection, *Key, s.truth ? 1 : 0);
    return true;
}

bool BitmapGo(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(MacroShell().ExportBitmap() ? 1 : 0);
    return true;
}

// ---- SPREAD ----

constexpr int kSpreadBlock = 0xB037;
constexpr unsigned kSpreadAuto = 0x1;
constexpr unsigned kSpreadByRows = 0x2;

tagLYRSPREAD& SpreadSettings() { return GetDesignEnv().LayerSpread; }

int SpreadInt(double v) { return static_cast<int>(std::clamp<std::int64_t>(RoundMacroValue(v), INT_MIN, INT_MAX)); }

template <int tagLYRSPREAD::*Field>
bool SpreadCount(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (s.given && !s.isText)
        SpreadSettings().*Field = SpreadInt(s.number);
    return true;
}

// "x, y" in inches, as recorded; a value beyond the design's range stops the macro.
bool SpreadTabSize(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgNumber, kArgNumber});
    if (ParseMacroArguments(list, args) != 2)
        MacroError(kMacroSyntax);
    int x = 0, y = 0;
    const double ix = list.params[0].number, iy = list.params[1].number;
    if (!std::isfinite(ix) || !std::isfinite(iy) || !ToDbUnitsChecked(ix, false, 0, x) ||
        !ToDbUnitsChecked(iy, false, 0, y))
        MacroError(kMacroDataError, "Value out of range");
    SpreadSettings().TabX = x;
    SpreadSettings().TabY = y;
    return true;
}

// The target layer by its number from 1; a number of no layer is kept as none.
bool SpreadLayer(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || s.isText)
        return true;
    const std::int64_t n = RoundMacroValue(s.number);
    SpreadSettings().Layer = n < 1 || n > INT_MAX ? -1 : static_cast<int>(n - 1);
    return true;
}

template <unsigned Bit, bool Truth>
bool SpreadFlag(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given)
        return true;
    const bool on = Truth ? s.truth : (!s.isText && RoundMacroValue(s.number) != 0);
    std::uint32_t& options = SpreadSettings().Options;
    options = on ? (options | Bit) : (options & ~Bit);
    return true;
}

bool SpreadGo(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(0);
    MacroShell().SpreadVisibleLayers();
    return true;
}

constexpr const char* kFilenameKey = "Filename";
constexpr const char* kFormatKey = "Format";
constexpr const char* kDpiKey = "DPI";
constexpr const char* kBwKey = "BW";
constexpr const char* kBgColorKey = "Bg Color";
constexpr const char* kExtentsKey = "UseExtentsFrom";
constexpr const char* kBatchKey = "BatchMode";

}  // namespace

void RegisterExportBodies()
{
    AddMacroBody("EXPORTIPCD350", ExportIpcD350Line);
    AddMacroBody("EXPORTBITMAP", BitmapOpen);
    AddBlockBody(kExportBitmapBlock, "OUTFILE", BitmapText<&kFilenameKey>);
    AddBlockBody(kExportBitmapBlock, "FORMAT", BitmapText<&kFormatKey>);
    AddBlockBody(kExportBitmapBlock, "DPI", BitmapNumber<&kDpiKey>);
    AddBlockBody(kExportBitmapBlock, "BW", BitmapYesNo<&kBwKey>);
    AddBlockBody(kExportBitmapBlock, "BWBKCOLOR", BitmapNumber<&kBgColorKey>);
    AddBlockBody(kExportBitmapBlock, "BASEPROPORTIONSON", BitmapNumber<&kExtentsKey>);
    AddBlockBody(kExportBitmapBlock, "BATCHMODE", BitmapYesNo<&kBatchKey>);
    AddBlockBody(kExportBitmapBlock, "GO", BitmapGo);
    AddBlockBody(kSpreadBlock, "ROWS", SpreadCount<&tagLYRSPREAD::Rows>);
    AddBlockBody(kSpreadBlock, "COLS", SpreadCount<&tagLYRSPREAD::Columns>);
    AddBlockBody(kSpreadBlock, "TABSIZE", SpreadTabSize);
    AddBlockBody(kSpreadBlock, "LAYER", SpreadLayer);
    AddBlockBody(kSpreadBlock, "AUTOSPREAD", SpreadFlag<kSpreadAuto, true>);
    AddBlockBody(kSpreadBlock, "SORTTYPE", SpreadFlag<kSpreadByRows, false>);
    AddBlockBody(kSpreadBlock, "GO", SpreadGo);
}
