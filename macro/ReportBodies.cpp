// The APREPORT block: REPFILE, LAYER and SORTBY fill the aperture report settings of the design;
// each GO writes the aperture use report into REPFILE, which the report then clears.
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace apreport {
namespace {

constexpr int kApReportBlock = 0xB031;

tagAPREP& Settings() { return GetDesignEnv().ApReport; }

// REPFILE "<file>": the report's file as written.
bool RepFile(const tagMACKEYWORD&, std::string_view args)
{
    Settings().ReportFile = MacroReportFileSetting(args);
    return true;
}

// LAYER n: a layer of the design from 1, or 0 for every layer.
bool Layer(const tagMACKEYWORD&, std::string_view args)
{
    Settings().Layer = MacroLayerOrAllSetting(args);
    return true;
}

bool SortBy(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    if (!s.given || s.isText || n < 0 || n > INT_MAX)
        MacroError(kMacroSyntax, "APREPORT: Invalid 'SORTBY' value");
    Settings().Sort = static_cast<int>(n);
    return true;
}

// GO: $STATUS 1 when the report was written; 0 without a REPFILE, for an NC active layer, or when
// no aperture is used there.
bool Go(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(MacroShell().WriteApertureReport() ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace apreport

namespace ncreport {
namespace {

constexpr int kNcReportBlock = 0xB032;
constexpr int kDrillReportBlock = 0xB033;
constexpr int kMillReportBlock = 0xB034;

// TABLE "<name>": the tool table reported; an empty name reports every table.
bool Table(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || !s.isText)
        MacroError(kMacroSyntax, "NCREPORT: Invalid 'TABLE' value");
    apreport::Settings().Table = s.text.substr(0, kReportNameMax);
    return true;
}

template <int Type>
bool Go(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(MacroShell().WriteToolUseReport(Type) ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace ncreport

void RegisterReportBodies()
{
    AddBlockBody(apreport::kApReportBlock, "REPFILE", apreport::RepFile);
    AddBlockBody(apreport::kApReportBlock, "LAYER", apreport::Layer);
    AddBlockBody(apreport::kApReportBlock, "SORTBY", apreport::SortBy);
    AddBlockBody(apreport::kApReportBlock, "GO", apreport::Go);
    const int ncBlocks[] = {ncreport::kNcReportBlock, ncreport::kDrillReportBlock, ncreport::kMillReportBlock};
    for (int block : ncBlocks) {
        AddBlockBody(block, "REPFILE", apreport::RepFile);
        AddBlockBody(block, "LAYER", apreport::Layer);
        AddBlockBody(block, "SORTBY", apreport::SortBy);
        AddBlockBody(block, "TABLE", ncreport::Table);
    }
    AddBlockBody(ncreport::kNcReportBlock, "GO", ncreport::Go<0>);
    AddBlockBody(ncreport::kDrillReportBlock, "GO", ncreport::Go<1>);
    AddBlockBody(ncreport::kMillReportBlock, "GO", ncreport::Go<2>);
}
