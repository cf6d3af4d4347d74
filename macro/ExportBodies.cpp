// The exports the macro language starts with a file or the stored settings: EXPORTIPCD350 with
// its file name, and the EXPORTBITMAP block, whose parameters write the settings of section
// "Export Bitmap" and whose GO runs the bitmap export with them.
#include <string>
#include <string_view>

#include "appsvc/Options.h"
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
    MacroShell().ExportIpcD350(list.params[0].value);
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
}
