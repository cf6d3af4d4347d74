// The IMPORTDXF (and MERGEDXF) block: its lines fill the design's DXF import settings, which the
// Import DXF command shares (widths and limits in inches, as the settings keep them); each GO
// imports the file through the shell with the block's layer and block maps.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace dxfimport {
namespace {

constexpr int kImportDxfBlock = 0xB02D;
// Layer numbers and D-codes the maps take.
constexpr std::int64_t kMaxLayerNumber = 0x7FFF;
constexpr std::int64_t kMaxDCode = 9999;
constexpr double kMaxInches = 100.0;
constexpr std::size_t kMaxPathLength = 260;

tagDXFIMPORT& Settings() { return GetDesignEnv().DxfImport; }

void Invalid(const tagMACKEYWORD& keyword)
{
    MacroError(kMacroSyntax, std::string("Invalid ") + keyword.keyword + " parameter");
}

// FILE and FONTDIR: the text as written (on Linux the case names another file).
template <std::string tagDXFIMPORT::*Field>
bool Name(const tagMACKEYWORD& keyword, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    if (ParseMacroArguments(list, args) != 1 || list.params[0].value.size() > kMaxPathLength)
        Invalid(keyword);
    Settings().*Field = list.params[0].value;
    return true;
}

bool RepFile(const tagMACKEYWORD&, std::string_view args)
{
    Settings().ReportFile = MacroReportFileSetting(args);
    return true;
}

template <int tagDXFIMPORT::*Field>
bool Flag(const tagMACKEYWORD&, std::string_view args)
{
    Settings().*Field = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

std::int64_t Whole(const tagMACKEYWORD& keyword, std::string_view args, std::int64_t low, std::int64_t high)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || s.isText || !std::isfinite(s.number))
        Invalid(keyword);
    const std::int64_t n = RoundMacroValue(s.number);
    if (n < low || n > high)
        Invalid(keyword);
    return n;
}

double Real(const tagMACKEYWORD& keyword, std::string_view args, double low, double high, bool lowIncluded)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || s.isText || !std::isfinite(s.number) || s.number > high || s.number < low ||
        (!lowIncluded && s.number == low))
        Invalid(keyword);
    return s.number;
}

// CLEARLAYERMAP $$YES drops the layer map at once, so that the MAPLAYERTO lines after it make
// the whole map.
bool ClearLayerMap(const tagMACKEYWORD&, std::string_view args)
{
    const bool on = FirstMacroSetting(args).truth;
    Settings().MacroValue1 = on ? 1 : 0;
    if (on)
        Settings().LayerMap.Free();
    return true;
}

// MAPLAYERTO "name", n: the DXF layer (added to the map when it is not there) is read onto the
// design layer n (from 1) too.
bool MapLayerTo(const tagMACKEYWORD& keyword, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgText, kArgNumber});
    if (ParseMacroArguments(list, args) != 2 || !std::isfinite(list.params[1].number))
        Invalid(keyword);
    const std::int64_t layer = RoundMacroValue(list.params[1].number);
    if (layer < 1 || layer > kMaxLayerNumber)
        Invalid(keyword);
    tagDXFLAYERMAP& map = Settings().LayerMap;
    int index = map.Find(list.params[0].value);
    if (index < 0) {
        index = map.Count();
        map.names.push_back(list.params[0].value);
        map.colours.push_back(0);
        map.layers.emplace_back();
    }
    map.Assign(index, static_cast<int>(layer));
    return true;
}

bool FirstSeqLayer(const tagMACKEYWORD& k, std::string_view args)
{
    Settings().FirstLayer = static_cast<int>(Whole(k, args, 1, kMaxLayerNumber));
    return true;
}

// MAPLAYERSBY: 0 the layer map, 1 the file's layers sequentially from FIRSTSEQLAYER, 2 by colour.
bool MapLayersBy(const tagMACKEYWORD& k, std::string_view args)
{
    Settings().LayerMappingMode = static_cast<int>(Whole(k, args, kDxfMapByList, kDxfMapByColour));
    return true;
}

bool Scale(const tagMACKEYWORD& k, std::string_view args)
{
    Settings().Scale = Real(k, args, 0, 1e6, false);
    return true;
}

// LINEWIDTH and TEXTWIDTH: a width above 0; CIRCLE2APLIMIT: a diameter from 0.
template <double tagDXFIMPORT::*Field, bool ZeroTaken>
bool Inches(const tagMACKEYWORD& k, std::string_view args)
{
    Settings().*Field = Real(k, args, 0, kMaxInches, ZeroTaken);
    return true;
}

// POLYLINESTODRAWS: below 0 every segment a draw, 0 none, else the width in inches below which
// segments are drawn.
bool PolylinesToDraws(const tagMACKEYWORD& k, std::string_view args)
{
    const double w = Real(k, args, -kMaxInches, kMaxInches, true);
    Settings().PolylineWidthLimit = w < 0 ? -1.0 : w;
    return true;
}

bool ClearBlockMap(const tagMACKEYWORD&, std::string_view args)
{
    const bool on = FirstMacroSetting(args).truth;
    Settings().MacroValue2 = on ? 1 : 0;
    if (on)
        Settings().BlockMap.Free();
    return true;
}

// MAPBLOCKTO "name", dcode: the block's inserts become flashes of the D-code.
bool MapBlockTo(const tagMACKEYWORD& keyword, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgText, kArgNumber});
    if (ParseMacroArguments(list, args) != 2 || !std::isfinite(list.params[1].number))
        Invalid(keyword);
    const std::int64_t dcode = RoundMacroValue(list.params[1].number);
    if (dcode < 1 || dcode > kMaxDCode)
        Invalid(keyword);
    tagDXFBLOCKMAP& map = Settings().BlockMap;
    int index = map.Find(list.params[0].value);
    if (index < 0) {
        index = map.Count();
        map.Resize(index + 1);
        map.names.back() = list.params[0].value;
    }
    map.AddTarget(index, static_cast<int>(dcode));
    return true;
}

// GO: $STATUS 1 when the import succeeded. The import's own messages tell why it did not.
bool Go(const tagMACKEYWORD&, std::string_view)
{
    if (Settings().FileName.empty())
        MacroError(kMacroSyntax, "DXF file not specified, use\n\tFILE \"<file>\"");
    SetMacroStatus(MacroShell().ImportDxf() ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace dxfimport

void RegisterDxfImportBodies()
{
    using S = tagDXFIMPORT;
    constexpr int block = dxfimport::kImportDxfBlock;
    AddBlockBody(block, "FILE", dxfimport::Name<&S::FileName>);
    AddBlockBody(block, "REPFILE", dxfimport::RepFile);
    AddBlockBody(block, "FONTDIR", dxfimport::Name<&S::FontFolder>);
    AddBlockBody(block, "CLEARLAYERMAP", dxfimport::ClearLayerMap);
    AddBlockBody(block, "MAPLAYERTO", dxfimport::MapLayerTo);
    AddBlockBody(block, "INCLAYERZERO", dxfimport::Flag<&S::IncludeLayer0>);
    AddBlockBody(block, "FIRSTSEQLAYER", dxfimport::FirstSeqLayer);
    AddBlockBody(block, "MAPLAYERSBY", dxfimport::MapLayersBy);
    AddBlockBody(block, "SCALE", dxfimport::Scale);
    AddBlockBody(block, "LINEWIDTH", dxfimport::Inches<&S::LineWidth, false>);
    AddBlockBody(block, "PLACEATORIGIN", dxfimport::Flag<&S::PlaceAtOrigin>);
    AddBlockBody(block, "CLEARMERGELAYERS", dxfimport::Flag<&S::ClearMergeLayers>);
    AddBlockBody(block, "CREATEAPS", dxfimport::Flag<&S::CreateApertures>);
    AddBlockBody(block, "FILLPOLYGONS", dxfimport::Flag<&S::FillPolygons>);
    AddBlockBody(block, "CIRCLE2APLIMIT", dxfimport::Inches<&S::FlashCircleLimit, true>);
    AddBlockBody(block, "CLEARBLOCKMAP", dxfimport::ClearBlockMap);
    AddBlockBody(block, "MAPBLOCKTO", dxfimport::MapBlockTo);
    AddBlockBody(block, "AUTOBLOCKMAP", dxfimport::Flag<&S::MacroValue3>);
    AddBlockBody(block, "METRIC", dxfimport::Flag<&S::Metric>);
    AddBlockBody(block, "TEXTWIDTH", dxfimport::Inches<&S::TextLineWidth, false>);
    AddBlockBody(block, "POLYLINESTODRAWS", dxfimport::PolylinesToDraws);
    AddBlockBody(block, "GO", dxfimport::Go);
}
