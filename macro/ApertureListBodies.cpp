// The IMPORTAP (and MERGEAP) block: FOLDER, FILE and CONVERTER fill the aperture-list import
// settings that the import shares; each GO reads the list into the design's aperture list.
#include <cstdint>
#include <string>
#include <string_view>

#include "apertures/ApListFile.h"
#include "appsvc/ServicePorts.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace aplistimport {
namespace {

constexpr int kImportApBlock = 0xB02B;

// FOLDER and FILE: the text as written (on Linux the case names another file).
template <std::string ApListImportSettings::*Field>
bool Name(const tagMACKEYWORD& keyword, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    if (ParseMacroArguments(list, args) != 1)
        MacroError(kMacroSyntax, std::string("Invalid ") + keyword.keyword + " parameter");
    ApertureListImportSettings().*Field = list.params[0].value;
    return true;
}

// CONVERTER n: -2 the program's own format, -1 a converter found for the file, 0 and up that
// entry of the converter list.
bool Converter(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    if (!s.given || s.isText || n < kApListOwnFormat || n > INT32_MAX)
        MacroError(kMacroSyntax, "Invalid CONVERTER parameter");
    ApertureListImportSettings().converter = static_cast<int>(n);
    return true;
}

// GO: $STATUS 1 when the list was read. A file that cannot be read is told by the reader and the
// macro goes on.
bool Go(const tagMACKEYWORD&, std::string_view)
{
    const ApListImportSettings& settings = ApertureListImportSettings();
    if (settings.file.empty())
        MacroError(kMacroSyntax, "Aperture list file not specified, use\n\tFILE \"<file>\"");
    if (!GetLayerTable()) {
        SetMacroStatus(0);
        return true;
    }
    const int read = MacroShell().ImportApertureList(ApertureListImportPath(settings), settings.converter);
    if (read == 1)
        LayerBarChanged();
    SetMacroStatus(read == 1 ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace aplistimport

void RegisterApertureListBodies()
{
    AddBlockBody(aplistimport::kImportApBlock, "FOLDER", aplistimport::Name<&ApListImportSettings::folder>);
    AddBlockBody(aplistimport::kImportApBlock, "FILE", aplistimport::Name<&ApListImportSettings::file>);
    AddBlockBody(aplistimport::kImportApBlock, "CONVERTER", aplistimport::Converter);
    AddBlockBody(aplistimport::kImportApBlock, "GO", aplistimport::Go);
}
