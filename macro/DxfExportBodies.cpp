// The EXPORTDXF block: its lines fill the design's DXF export settings, which the Export DXF
// command shares; GO writes the design with them through the shell, asking nothing.
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace dxfexport {
namespace {

constexpr int kExportDxfBlock = 0xB026;
constexpr std::size_t kMaxOutputPath = 260;

tagDXF_EXPORT& Settings() { return GetDesignEnv().DxfExport; }

// OUTFILE "<file>": the file as written (on Linux the case names another file).
bool OutFile(const tagMACKEYWORD& keyword, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    if (ParseMacroArguments(list, args) != 1 || list.params[0].value.size() > kMaxOutputPath)
        MacroError(kMacroSyntax, std::string("Invalid ") + keyword.keyword + " parameter");
    Settings().OutputFile = list.params[0].value;
    return true;
}

bool RepFile(const tagMACKEYWORD&, std::string_view args)
{
    Settings().ReportFile = MacroReportFileSetting(args);
    return true;
}

template <int tagDXF_EXPORT::*Field>
bool Flag(const tagMACKEYWORD&, std::string_view args)
{
    Settings().*Field = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

// GO: $STATUS 1 when every file was written. The export's own messages tell why it was not.
bool Go(const tagMACKEYWORD&, std::string_view)
{
    if (Settings().OutputFile.empty())
        MacroError(kMacroSyntax, "Output file not specified, use\n\tOUTFILE \"<file>\"");
    SetMacroStatus(MacroShell().ExportDxf() ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace dxfexport

void RegisterDxfExportBodies()
{
    using S = tagDXF_EXPORT;
    constexpr int block = dxfexport::kExportDxfBlock;
    AddBlockBody(block, "OUTFILE", dxfexport::OutFile);
    AddBlockBody(block, "REPFILE", dxfexport::RepFile);
    AddBlockBody(block, "BATCHMODE", dxfexport::Flag<&S::OneFilePerLayer>);
    AddBlockBody(block, "METRIC", dxfexport::Flag<&S::Metric>);
    AddBlockBody(block, "ENDCAPS", dxfexport::Flag<&S::EndCaps>);
    AddBlockBody(block, "CUSTOMENDCAPS", dxfexport::Flag<&S::EndCapsInCustoms>);
    AddBlockBody(block, "CIRCLES", dxfexport::Flag<&S::RoundPadsAsCircles>);
    AddBlockBody(block, "VISIBLELAYERS", dxfexport::Flag<&S::VisibleLayersOnly>);
    AddBlockBody(block, "GO", dxfexport::Go);
}
