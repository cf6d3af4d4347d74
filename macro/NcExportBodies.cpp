// The EXPORTDRILL (alias DRILL) and EXPORTNC blocks: their lines set the NC export settings (the
// file, the data written, tool numbering, the layer and its ordering), GO writes the layer. MILL
// shares the settings lines but LAYER and writes the same way with GO 3; its GO 0 reads the mill
// tool file.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "io/nc/NcExport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "nc/NcOptimize.h"
#include "nc/tools/NCToolTable.h"

namespace ncexport {
namespace {

constexpr int kExportNcBlock = 0xB051;
constexpr int kExportDrillBlock = 0xB052;
constexpr int kMillBlock = 0xB054;
constexpr int kNcBlocks[] = {kExportNcBlock, kExportDrillBlock, kMillBlock};

constexpr std::size_t kPathMax = 260;

tagNCEXPORTOPTIONS& Options() { return NcExportSettings().macroOptions; }
tagNC_INFO& Drill() { return GetDesignEnv().NcInfo; }

// A file name as written (its case kept): at most 260 characters, else the macro stops.
std::string FileSetting(std::string_view args, const char* keyword)
{
    const tagMACSETTING s = FirstMacroSetting(args, 1);
    if (s.text.size() > kPathMax)
        MacroError(kMacroSyntax, std::string(keyword) + ": path too long");
    return s.text;
}

// OUTFILE "<file>": the folder part says where the program goes, the rest names it; empty: the
// layer's own file name in the current folder.
bool OutFile(const tagMACKEYWORD&, std::string_view args)
{
    const std::string file = FileSetting(args, "OUTFILE");
    const std::size_t sep = file.find_last_of('/');
    tagNCEXPORTSETTINGS& settings = NcExportSettings();
    settings.macroOptions.folder = sep == std::string::npos ? std::string() : file.substr(0, sep == 0 ? 1 : sep);
    settings.macroFileName = sep == std::string::npos ? file : file.substr(sep + 1);
    Drill().OutFile = file;
    return true;
}

bool RepFile(const tagMACKEYWORD&, std::string_view args)
{
    Drill().ReportFile = MacroReportFileSetting(args);
    return true;
}

template <bool tagNCEXPORTOPTIONS::*Field>
bool Switch(const tagMACKEYWORD&, std::string_view args)
{
    Options().*Field = FirstMacroSetting(args).truth;
    return true;
}

bool WindowMode(const tagMACKEYWORD&, std::string_view args)
{
    Drill().Window = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

// SWATH: the swath width of the ordering, inches.
bool Swath(const tagMACKEYWORD&, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    int db = 0;
    if (!std::isfinite(v) || v < 0 || !ToDbUnitsChecked(v, false, 0, db))
        MacroError(kMacroSyntax, "Invalid value specified.");
    Drill().SwathWidth = db;
    return true;
}

// METHOD / SORT: 0 along X, 1 along Y, 2 wander, 3 advanced; any other value orders nothing. The
// recorder's words "X", "Y", "W", "A" and "None" (by the first letter) name the same.
bool Method(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (s.isText) {
        const char c = s.text.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s.text[0])));
        Drill().SortType = static_cast<std::int16_t>(c == 'X' ? kNcSortX
                                                     : c == 'Y' ? kNcSortY
                                                     : c == 'W' ? kNcSortWander
                                                     : c == 'A' ? kNcSortAdvanced
                                                                : kNcSortNone);
        return true;
    }
    const std::int64_t n = RoundMacroValue(s.number);
    Drill().SortType = static_cast<std::int16_t>(n >= kNcSortX && n <= kNcSortAdvanced ? n : std::int64_t{kNcSortNone});
    return true;
}

// A layer of the design from 1, stored from 0; anything else stops the macro.
int LayerNumber(std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    const CLayerTable* table = GetLayerTable();
    if (!s.given || !table || n < 1 || n > SHRT_MAX || !table->IsValidLayer(static_cast<int>(n - 1), false))
        MacroError(kMacroSyntax, "Invalid layer specified.");
    return static_cast<int>(n - 1);
}

bool Layer(const tagMACKEYWORD&, std::string_view args)
{
    Drill().Layer = static_cast<std::int16_t>(LayerNumber(args));
    return true;
}

// The NC export writes one layer and merges none: the merge layers are checked and kept nowhere.
bool MergeLayer(const tagMACKEYWORD&, std::string_view args)
{
    LayerNumber(args);
    return true;
}

bool PreDrill(const tagMACKEYWORD&, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    if (!std::isfinite(v) || v < 0)
        MacroError(kMacroSyntax, "Invalid value specified.");
    Drill().PreDrill = v;
    return true;
}

bool StartTool(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t n = RoundMacroValue(FirstMacroSetting(args).number);
    if (n < 1 || n > INT_MAX)
        MacroError(kMacroSyntax, "Invalid value specified.");
    Options().startNumber = static_cast<int>(n);
    return true;
}

// TOOLFILE "<file>": the mill tool file MILL GO 0 reads.
bool ToolFile(const tagMACKEYWORD&, std::string_view args)
{
    GetDesignEnv().ToolFiles[1] = FileSetting(args, "TOOLFILE");
    return true;
}

bool Go(const tagMACKEYWORD&, std::string_view)
{
    const bool written = ExportMacroNcLayer();
    if (!written)
        MacroShell().NoteWriteFailed();
    SetMacroStatus(written ? 1 : 0);
    return true;
}

struct tagNCLINE {
    const char* keyword;
    MacroBody body;
};

constexpr tagNCLINE kSettingLines[] = {
    {"OUTFILE", OutFile},
    {"REPFILE", RepFile},
    {"SWATH", Swath},
    {"METHOD", Method},
    {"SORT", Method},
    {"LAYER", Layer},
    {"MERGELAYER", MergeLayer},
    {"PREMERGELAYER", MergeLayer},
    {"POSTMERGELAYER", MergeLayer},
    {"PREDRILL", PreDrill},
    {"RENUMBERTOOLS", Switch<&tagNCEXPORTOPTIONS::renumberTools>},
    {"STARTTOOL", StartTool},
    {"WINDOWMODE", WindowMode},
    {"SEGMENTARCS", Switch<&tagNCEXPORTOPTIONS::segmentArcs>},
    {"SEGMENTMILLARCS", Switch<&tagNCEXPORTOPTIONS::segmentArcs>},
    {"DRILLDATA", Switch<&tagNCEXPORTOPTIONS::drillData>},
    {"MILLDATA", Switch<&tagNCEXPORTOPTIONS::millData>},
    {"USESTEPREPEAT", Switch<&tagNCEXPORTOPTIONS::stepAndRepeat>},
    {"OVERRIDETOOLPAGE", Switch<&tagNCEXPORTOPTIONS::overrideToolDiameter>},
    {"EXPORTUNUSEDTOOLS", Switch<&tagNCEXPORTOPTIONS::exportUnusedTools>},
};

}  // namespace
}  // namespace ncexport

bool ExportMacroNcLayer()
{
    CLayerTable* table = GetLayerTable();
    return table && ExportNCLayerFromMacro(*table, ncexport::Drill().Layer, [](const CNcExportRequest& nc, int layer) {
               return MacroShell().ExportNcLayer(nc, layer);
           });
}

bool ReadMacroToolFile(CNCToolTable* tools, const std::string& file)
{
    if (!tools || file.empty())
        return false;
    // The file carries a table name of its own; the NC layers find this table by its name.
    const std::string name = tools->GetName();
    const bool read = tools->ReadToolFile(file);
    tools->SetName(name.c_str());
    return read;
}

bool ReadMacroMillToolFile()
{
    CLayerTable* table = GetLayerTable();
    return ReadMacroToolFile(table ? table->GetMillTools() : nullptr, GetDesignEnv().ToolFiles[1]);
}

void RegisterNcExportBodies()
{
    for (const int block : ncexport::kNcBlocks)
        for (const ncexport::tagNCLINE& line : ncexport::kSettingLines)
            // MILL's LAYER is the mill path's layer (the mill settings' lines).
            if (block != ncexport::kMillBlock || std::string_view(line.keyword) != "LAYER")
                AddBlockBody(block, line.keyword, line.body);
    AddBlockBody(ncexport::kMillBlock, "TOOLFILE", ncexport::ToolFile);
    AddBlockBody(ncexport::kExportNcBlock, "GO", ncexport::Go);
    AddBlockBody(ncexport::kExportDrillBlock, "GO", ncexport::Go);
}
