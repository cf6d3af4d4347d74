// Settings lines of the dispatch table: the macro-level view switches of the design environment,
// and the selection mode (BY) of the editing blocks' select filter, each block taking its own range of modes.
// The clip, mirror and destination-layer settings of COPY, MOVE, CLIP and MIRROR. Blocks whose
// commands this build cannot run yet open and check their lines, and stop at GO and END with "not
// available", so that nothing they describe is dropped silently.
#include <cctype>
#include <cmath>
#include <climits>
#include <cstdint>
#include <string>

#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilSettings.h"

namespace settinglines {
namespace {

template <int tagDESIGNENV::*Field>
bool EnvFlag(const tagMACKEYWORD&, std::string_view args)
{
    GetDesignEnv().*Field = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

template <int tagGRID::*Field>
bool GridFlag(const tagMACKEYWORD&, std::string_view args)
{
    GetDesignEnv().Grid.*Field = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

// ACTIVELAYER n: a layer of the design (from 1) becomes the active layer; another number is the
// syntax error.
bool ActiveLayer(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t n = RoundMacroValue(FirstMacroSetting(args).number);
    const CLayerTable* table = GetLayerTable();
    if (!table || n < 1 || n > table->GetCount() || !table->IsValidLayer(static_cast<int>(n - 1), false))
        MacroError(kMacroSyntax, "Invalid layer specified.");
    GetEnvironment().SetActiveLayer(static_cast<int>(n - 1), true);
    return true;
}

// CURRENTDCODE and CURRENTDRILLTOOL / CURRENTNCTOOL: the code new items take.
template <int tagDESIGNENV::*Field>
bool CurrentCode(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t v = RoundMacroValue(FirstMacroSetting(args).number);
    if (v < 0 || v > INT_MAX)
        MacroError(kMacroSyntax, "Invalid value specified.");
    GetDesignEnv().*Field = static_cast<int>(v);
    return true;
}

// Which BY values a block takes.
enum class ByRange { ItemOrWindow, OnlyWindow, AllModes, UpToLayer, DcodeScale, SelectGroup, ItemAlways };

struct tagBYBLOCK {
    int id;
    const char* keyword;
    ByRange range;
    int command;  // the program's command its GO runs with the select-group check; 0: not in this
                  // build; -1: a GO of its own
};

// The selection modes BY n picks: item, window, group, layer and the two further modes.
constexpr int kByModeCount = 6;
constexpr std::uint32_t kByModes[kByModeCount] = {1, 2, 8, 16, 32, 128};

constexpr tagBYBLOCK kByBlocks[] = {
    {0xB009, "SELECTGROUP", ByRange::SelectGroup, -1},
    {0xB00A, "SELECTFILTER", ByRange::UpToLayer, -1},  // a plain opener: its lines set the filter
    {0xB036, "PANELIZEMERGEDATA", ByRange::UpToLayer, 2597},
    {0xB045, "CHANGETOOLS", ByRange::UpToLayer, 1450},
    {0xB05D, "SEGMENTARCS", ByRange::UpToLayer, 2263},
    {0xB05F, "DRAWNPADS", ByRange::ItemOrWindow, 2300},
    {0xB061, "COPY", ByRange::ItemOrWindow, 1400},
    {0xB063, "ERASE", ByRange::ItemOrWindow, 1470},
    {0xB064, "CLIP", ByRange::OnlyWindow, 1390},
    {0xB065, "MOVE", ByRange::ItemOrWindow, 1540},
    {0xB067, "ROTATE", ByRange::AllModes, 1570},
    {0xB068, "MIRROR", ByRange::AllModes, 1530},
    {0xB069, "TRANSCODE", ByRange::UpToLayer, 1440},
    {0xB06B, "DCODESCALE", ByRange::DcodeScale, 1430},
    {0xB06C, "POLARITY", ByRange::ItemOrWindow, 1420},
    {0xB06E, "EXPLODENCDATA", ByRange::UpToLayer, 1648},
    {0xB06F, "COMBINEMILLPATHS", ByRange::UpToLayer, 1649},
    {0xB073, "CONVERTSTENCILS", ByRange::ItemOrWindow, -1},
    {0xB075, "MILLPATHCOMPENSATION", ByRange::UpToLayer, 1381},
    {0xB076, "POLYOVERUNDERSIZE", ByRange::UpToLayer, 1585},
    {0xB078, "DELETEBREAKTAB", ByRange::ItemOrWindow, 0},
    {0xB079, "ADDBREAKTAB", ByRange::ItemAlways, 0},
};

bool Takes(ByRange range, std::int64_t n)
{
    switch (range) {
    case ByRange::ItemOrWindow:
        return n == 0 || n == 1;
    case ByRange::OnlyWindow:
        return n == 1;
    case ByRange::AllModes:
    case ByRange::ItemAlways:
        return n >= 0 && n < kByModeCount;
    case ByRange::UpToLayer:
        return n >= 0 && n <= 3;
    case ByRange::DcodeScale:
        return n >= 1 && n <= 3;
    case ByRange::SelectGroup:
        return n == 0 || n == 1 || n == 4 || n == 5;
    }
    return false;
}

const tagBYBLOCK* ByBlock(int id)
{
    for (const tagBYBLOCK& b : kByBlocks)
        if (b.id == id)
            return &b;
    return nullptr;
}

// BY n: the selection mode of the block's command; a value the block does not take stops the
// macro with the block's name ("CLIP: Invalid 'BY' value").
bool By(const tagMACKEYWORD&, std::string_view args)
{
    const tagBYBLOCK* block = ByBlock(InnermostMacroContext().id);
    if (!block)
        return true;
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    if (!s.given || !Takes(block->range, n))
        MacroError(kMacroSyntax, std::string(block->keyword) + ": Invalid 'BY' value");
    // SELECTGROUP sets its own command's filter; the editing commands share the current one.
    CSelectFilter& filter = block->id == 0xB009 ? GroupSelectFilter() : CurrentSelectFilter();
    filter.mode = block->range == ByRange::ItemAlways ? kByModes[0] : kByModes[n];
    return true;
}

// GO: the block's command on the selection, fed the line's coordinates; in select-group mode
// without a group the warning ends the line, and an empty line leaves the group to the command.
bool CommandGo(const tagMACKEYWORD&, std::string_view args)
{
    if (const tagBYBLOCK* block = ByBlock(InnermostMacroContext().id))
        RunInteractiveFromMacro(block->command, args, true);
    return true;
}

// CONVERTSTENCILS: the manual stencil conversion (2325) on the line's window, without the select
// group check; NAME the current stencil shape, FILENAME the stencil information file it is read from.
constexpr int kConvertStencilsBlock = 0xB073;
constexpr int kCmdManualStencilConvertGo = 2325;

bool ConvertStencilsGo(const tagMACKEYWORD&, std::string_view args)
{
    RunInteractiveFromMacro(kCmdManualStencilConvertGo, args, false);
    return true;
}

bool ConvertStencilsName(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    GetStencilConversionSettings().shape.name = StringId(list.params[0].value.c_str());
    return true;
}

bool ConvertStencilsFileName(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    if (!GetStencilConversionSettings().SetFilePath(list.params[0].value.c_str()))
        MacroError(kMacroSyntax, "CONVERTSTENCILS: FILENAME is too long.");
    return true;
}

// DRAWNPADS: the settings of Convert Drawn Pads (the design's drawn-pad record); its GO runs
// 2300 on the line's points.
constexpr int kDrawnPadsBlock = 0xB05F;

template <int tagDPC::*Field, int Low, int High>
bool DrawnPadsValue(const tagMACKEYWORD& k, std::string_view args)
{
    const std::int64_t n = RoundMacroValue(FirstMacroSetting(args).number);
    if (n < Low || n > High)
        MacroError(kMacroSyntax, std::string("DRAWNPADS: Invalid '") + k.keyword + "' value");
    GetDesignEnv().DrawToFlash.*Field = static_cast<int>(n);
    return true;
}

template <int tagDPC::*Field>
bool DrawnPadsFlag(const tagMACKEYWORD&, std::string_view args)
{
    GetDesignEnv().DrawToFlash.*Field = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

template <int tagDPC::*Field>
bool DrawnPadsLength(const tagMACKEYWORD& k, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    int db = 0;
    if (!std::isfinite(v) || v < 0 || !ToDbUnitsChecked(v, false, 0, db))
        MacroError(kMacroSyntax, std::string("DRAWNPADS: Invalid '") + k.keyword + "' value");
    GetDesignEnv().DrawToFlash.*Field = db;
    return true;
}

// CREATEDCODES is taken and changes nothing.
bool DrawnPadsCreateDcodes(const tagMACKEYWORD&, std::string_view) { return true; }

// MILLPATHCOMPENSATION's DIRECTION: its text's first letter picks the side; the constants
// $$COMPENSATION_NONE, _LEFT and _RIGHT (0, 1, 2) name the same sides.
bool MillCompensationDirection(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = s.isText ? 0 : RoundMacroValue(s.number);
    MacroShell().SetMillCompensationSide(s.isText ? s.text : n == 1 ? "L" : n == 2 ? "R" : "");
    return true;
}

// ROTATE's angle and pivot, kept in the rotate command's settings.
bool RotateDegrees(const tagMACKEYWORD&, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    if (!std::isfinite(v))
        MacroError(kMacroSyntax, "ROTATE: Invalid 'DEGREES' value");
    GetDesignEnv().Rotate.Degrees = v;
    return true;
}

bool RotateCentered(const tagMACKEYWORD&, std::string_view args)
{
    // 0 turns about the centre, 1 about a point the line gives.
    GetDesignEnv().Rotate.Pivot = FirstMacroSetting(args).truth ? 0 : 1;
    return true;
}

constexpr int kDcodeScaleBlock = 0xB06B;

// DCODESCALE's FIXED yes/no: fixed sizes, else factors.
bool DcodeScaleFixed(const tagMACKEYWORD&, std::string_view args)
{
    GetDesignEnv().DcodeScale.Fixed = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

// SCALE x, y: two lengths in inches; as factors a length of n inches is a factor of n.
bool DcodeScaleValues(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    if (ParseMacroArguments(list, args) != 2)
        MacroError(kMacroSyntax, "DCODESCALE: Invalid 'SCALE' value");
    int xy[2] = {};
    for (int i = 0; i < 2; ++i) {
        const double v = list.params[i].number;
        // Within the 32-bit range as database units, and not negative.
        if (!std::isfinite(v) || v < 0.0 || v > 800.0)
            MacroError(kMacroSyntax, "DCODESCALE: Invalid 'SCALE' value");
        xy[i] = static_cast<int>(std::lround(v * kDbUnitsPerInch));
    }
    GetDesignEnv().DcodeScale.ScaleX = xy[0];
    GetDesignEnv().DcodeScale.ScaleY = xy[1];
    return true;
}

constexpr int kChangeToolsBlock = 0xB045;

// CHANGETOOLS selects the NC items only.
bool ChangeToolsOpen(const tagMACKEYWORD&, std::string_view)
{
    CurrentSelectFilter().SetKinds(
        {ITEM_DRILL, ITEM_SLOT, ITEM_DRILLED_CIRCLE, ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE});
    return true;
}

// TOTOOL n: the tool the items get.
bool ChangeToolsTo(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const double v = s.number;
    if (!s.given || !std::isfinite(v) || v != std::trunc(v) || v < 1 || v > 999)
        MacroError(kMacroDataError, "CHANGETOOLS: 'TOTOOL' out of range 1-999");
    MacroShell().SetChangeToolsTool(static_cast<int>(v));
    return true;
}

constexpr int kClipBlock = 0xB064;
constexpr int kMirrorBlock = 0xB068;
constexpr int kDestLayersBlock = 0xB062;

// CLIP opens with the part inside kept and the rectangle shape.
bool ClipOpen(const tagMACKEYWORD&, std::string_view)
{
    MacroShell().ResetClipSettings();
    return true;
}

bool ClipOutside(const tagMACKEYWORD&, std::string_view args)
{
    MacroShell().SetClipOutside(FirstMacroSetting(args).truth);
    return true;
}

// TYPE: "Rectangular", "CenterRadius", "Diameter", "SizeCenter" (case ignored) or 0-3.
bool ClipType(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || !MacroShell().SetClipShape(s.text))
        MacroError(kMacroSyntax, "CLIP: Invalid 'TYPE' value");
    return true;
}

bool ClipDiameter(const tagMACKEYWORD&, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    int db = 0;
    if (!std::isfinite(v) || v < 0 || !ToDbUnitsChecked(v, false, 0, db))
        MacroError(kMacroSyntax, "CLIP: Invalid 'DIAMETER' value");
    MacroShell().SetClipDiameter(db);
    return true;
}

// DIRECTION "H" or "V" (the first letter, case ignored).
bool MirrorDirection(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const char c = s.text.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s.text[0])));
    if (c != 'H' && c != 'V')
        MacroError(kMacroSyntax, "MIRROR: Invalid 'DIRECTION' value");
    MirrorSettings().Direction = c == 'H' ? 1 : 2;
    return true;
}

bool MirrorCentered(const tagMACKEYWORD&, std::string_view args)
{
    // The stored switch is the interactive pivot, the inverse of CENTERED.
    MirrorSettings().Pivot = FirstMacroSetting(args).truth ? 0 : 1;
    return true;
}

// MIRROR's GO mirrors the flashes' apertures too, as the command's dialog starts out.
bool MirrorGo(const tagMACKEYWORD&, std::string_view args)
{
    MirrorSettings().MirrorDcodes = 1;
    RunInteractiveFromMacro(1530, args, true);
    return true;
}

// DESTLAYERS opens with no destination layers; each LAYER n (from 1) adds one.
bool DestLayersOpen(const tagMACKEYWORD&, std::string_view)
{
    MacroShell().ClearDestinationLayers();
    return true;
}

bool DestLayer(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t n = RoundMacroValue(FirstMacroSetting(args).number);
    const CLayerTable* table = GetLayerTable();
    if (!table || n < 1 || n > table->GetCount())
        MacroError(kMacroSyntax, "DESTLAYERS: Invalid 'LAYER' value");
    MacroShell().AddDestinationLayer(static_cast<int>(n - 1));
    return true;
}

}  // namespace
}  // namespace settinglines

using namespace settinglines;

void RegisterSettingBodies()
{
    AddBlockBody(0xB067, "DEGREES", RotateDegrees);
    AddBlockBody(0xB067, "CENTERED", RotateCentered);
    AddMacroBody("SKETCHMODE", EnvFlag<&tagDESIGNENV::SketchMode>);
    AddMacroBody("OVERLAYMODE", EnvFlag<&tagDESIGNENV::OverlayMode>);
    AddMacroBody("SHOWERRORS", EnvFlag<&tagDESIGNENV::ShowErrors>);
    AddMacroBody("VIEWCOMPOSITES", EnvFlag<&tagDESIGNENV::ViewComposites>);
    AddMacroBody("GRIDSNAP", GridFlag<&tagGRID::GridSnap>);
    AddMacroBody("GRIDVISIBLE", GridFlag<&tagGRID::GridVisible>);
    AddMacroBody("ARCS360", EnvFlag<&tagDESIGNENV::InterpolatedArcs>);
    AddMacroBody("ACTIVELAYER", ActiveLayer);
    AddMacroBody("CURRENTDCODE", CurrentCode<&tagDESIGNENV::CurrentDcode>);
    AddMacroBody("CURRENTDRILLTOOL", CurrentCode<&tagDESIGNENV::CurrentTool>);
    AddMacroBody("CURRENTNCTOOL", CurrentCode<&tagDESIGNENV::CurrentTool>);
    AddMacroBody("CHANGETOOLS", ChangeToolsOpen);
    AddBlockBody(kChangeToolsBlock, "TOTOOL", ChangeToolsTo);
    AddMacroBody("CLIP", ClipOpen);
    AddBlockBody(kClipBlock, "OUTSIDE", ClipOutside);
    AddBlockBody(kClipBlock, "TYPE", ClipType);
    AddBlockBody(kClipBlock, "DIAMETER", ClipDiameter);
    AddBlockBody(kMirrorBlock, "DIRECTION", MirrorDirection);
    AddBlockBody(kMirrorBlock, "CENTERED", MirrorCentered);
    AddBlockBody(kMirrorBlock, "GO", MirrorGo);
    AddMacroBody("DESTLAYERS", DestLayersOpen);
    AddBlockBody(kDestLayersBlock, "LAYER", DestLayer);
    AddBlockBody(0xB075, "DIRECTION", MillCompensationDirection);
    AddBlockBody(kConvertStencilsBlock, "GO", ConvertStencilsGo);
    AddBlockBody(kDrawnPadsBlock, "NEWDCODE", DrawnPadsValue<&tagDPC::SpecifiedDcode, -1, 9999>);
    AddBlockBody(kDrawnPadsBlock, "TOLERANCE", DrawnPadsLength<&tagDPC::Tolerance>);
    AddBlockBody(kDrawnPadsBlock, "METHOD", DrawnPadsValue<&tagDPC::Method, 0, 2>);
    AddBlockBody(kDrawnPadsBlock, "APERTURESHAPE", DrawnPadsValue<&tagDPC::ApertureShape, 0, 14>);
    AddBlockBody(kDrawnPadsBlock, "NEWPADSIZEX", DrawnPadsLength<&tagDPC::NewPadSizeX>);
    AddBlockBody(kDrawnPadsBlock, "NEWPADSIZEY", DrawnPadsLength<&tagDPC::NewPadSizeY>);
    AddBlockBody(kDrawnPadsBlock, "CUSTOMSONLY", DrawnPadsFlag<&tagDPC::CustomsOnly>);
    AddBlockBody(kDrawnPadsBlock, "REPLACEROTATED", DrawnPadsFlag<&tagDPC::ReplaceRotated>);
    AddBlockBody(kDrawnPadsBlock, "USENETS", DrawnPadsFlag<&tagDPC::UseNets>);
    AddBlockBody(kDrawnPadsBlock, "INCLUDEISOLATEDITEMS", DrawnPadsFlag<&tagDPC::IncludeIsolated>);
    AddBlockBody(kDrawnPadsBlock, "CREATEDCODES", DrawnPadsCreateDcodes);
    AddBlockBody(kConvertStencilsBlock, "NAME", ConvertStencilsName);
    AddBlockBody(kConvertStencilsBlock, "FILENAME", ConvertStencilsFileName);
    AddBlockBody(kDcodeScaleBlock, "FIXED", DcodeScaleFixed);
    AddBlockBody(kDcodeScaleBlock, "SCALE", DcodeScaleValues);
    for (const tagBYBLOCK& b : kByBlocks) {
        AddBlockBody(b.id, "BY", By);
        if (b.id == kMirrorBlock)
            continue;
        if (b.command > 0)
            AddBlockBody(b.id, "GO", CommandGo);
        else if (b.command == 0)
            AddBlockWithoutCommand(b.id);
    }
}
