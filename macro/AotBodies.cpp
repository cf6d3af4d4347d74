// The Lloyd Doyle AOT netlist keywords: the EXPORTAOT block, whose parameter lines set the export
// state the dialog leaves behind and whose GO exports with it, and IMPORTAOT with its file list.
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/Units.h"
#include "appsvc/ViewCoords.h"
#include "core/TRct.h"
#include "io/FormatRegistry.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "netlist/aot/AotExport.h"
#include "netlist/aot/AotImport.h"

namespace {

// Collects the settings of one AOT export line by line and runs the export on GO; a separate
// keyword imports AOT files. The block lines do not talk to each other: each stores its value in
// the shared AotState(), and AotGo later builds the export options from that state. The parameter
// lines therefore have to come before GO to affect it. Bad input goes to MacroError, which the
// code relies on not to return.
constexpr int kExportAotBlock = 0xB07C;
constexpr size_t kMaxAotImportFiles = 24;

// A 1-based layer number as the 0-based index the state keeps; -1 for none.
int AotLayerIndex(double number)
{
    // The range is tested on the 64-bit value, before it is narrowed to int. Layer 3 becomes index
    // 2, while 0 and negative numbers become -1, which callers must test before using it as an
    // index.
    const std::int64_t n = RoundMacroValue(number);
    return n < 1 || n > INT_MAX ? -1 : static_cast<int>(n - 1);
}

// The first argument as a length: a real is read in inches, an integer is taken as it is.
int AotMacroLength(std::string_view args)
{
    // The kind of the argument decides the unit, so both numeric kinds are accepted here and told
    // apart after parsing.
    tagMACPARAMLIST list = MacroArgs(1, {kVarReal | kVarInteger | kArgExpression | kArgMustExist});
    if (ParseMacroArguments(list, args) < 1)
        return 0;
    const tagMACPARAM& p = list.params[0];
    // The low three bits of the kind hold the variable type. The clamp keeps a huge integer from
    // overflowing the int result.
    if ((p.kind & 7) == kVarInteger)
        return static_cast<int>(std::clamp<std::int64_t>(RoundMacroValue(p.number), INT_MIN, INT_MAX));
    return ToDbUnits(p.number, false, 0);
}

// Keeps the order in which layers were first named, so repeating a layer line neither moves nor
// doubles it.
void AotAddUnique(std::vector<int>& list, int n)
{
    if (std::find(list.begin(), list.end(), n) == list.end())
        list.push_back(n);
}

bool AotOpen(const tagMACKEYWORD&, std::string_view)
{
    // Only the two layer lists start empty. The folder and the settings keep whatever an earlier
    // block or the dialog left in the state.
    AotState().exportLayers.clear();
    AotState().drillLayers.clear();
    return true;
}

bool AotFolder(const tagMACKEYWORD&, std::string_view args)
{
    // The case is kept: the folder is a path on a case-sensitive file system.
    AotState().folder = FirstMacroSetting(args, 1).text;
    return true;
}

// Adds one layer to the export list and can name its output file. The name is stored on the layer
// itself, not in the AOT state, so clearing the lists in AotOpen does not remove it.
bool AotExportLayer(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgNumber, kArgText});
    const int given = ParseMacroArguments(list, args);
    if (given < 1)
        MacroError(kMacroSyntax);
    const int n = AotLayerIndex(list.params[0].number);
    CLayerTable* design = GetLayerTable();
    CLayer* layer = design && n >= 0 ? design->GetLayer(n) : nullptr;
    if (!layer)
        MacroError(kMacroSyntax, "Invalid layer specified.");
    // A missing or empty second argument leaves the layer's present file name alone.
    if (given >= 2 && !list.params[1].value.empty())
        layer->SetAOTFileName(list.params[1].value.c_str());
    AotAddUnique(AotState().exportLayers, n);
    return true;
}

bool AotDrillLayer(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t number = RoundMacroValue(FirstMacroSetting(args, 1).number);
    CLayerTable* design = GetLayerTable();
    if (!design)
        return true;
    // Number 0 stands for every NC layer that is not empty. They join the layers already listed,
    // and AotAddUnique drops the repeats.
    if (number == 0) {
        for (int n = 0; n < design->GetCount(); ++n) {
            CLayer* layer = design->GetLayer(n);
            if (layer && layer->IsNCLayer() && !layer->IsEmpty(true))
                AotAddUnique(AotState().drillLayers, n);
        }
        return true;
    }
    const int n = AotLayerIndex(static_cast<double>(number));
    CLayer* layer = n >= 0 ? design->GetLayer(n) : nullptr;
    // A layer named by number must be an NC layer, but unlike the 0 form it is not tested for
    // being empty.
    if (!layer || !layer->IsNCLayer())
        MacroError(kMacroSyntax, "Invalid layer specified.");
    AotAddUnique(AotState().drillLayers, n);
    return true;
}

bool AotAdvanced(const tagMACKEYWORD&, std::string_view args)
{
    // The state keeps the opposite sense: a true argument stores 0 in basic, a false one stores 1.
    AotState().settings.basic = FirstMacroSetting(args, 1).truth ? 0 : 1;
    return true;
}

// The target field is a template argument, so each registered keyword gets its own plain function
// with the signature AddBlockBody takes.
template <int tagAOTSETTINGS::*Field>
bool AotLengthSetting(const tagMACKEYWORD&, std::string_view args)
{
    AotState().settings.*Field = AotMacroLength(args);
    return true;
}

template <int tagAOTSETTINGS::*Field>
bool AotFlagSetting(const tagMACKEYWORD&, std::string_view args)
{
    AotState().settings.*Field = FirstMacroSetting(args, 1).truth ? 1 : 0;
    return true;
}

bool AotSeries(const tagMACKEYWORD&, std::string_view args)
{
    const std::int64_t v = RoundMacroValue(FirstMacroSetting(args, 1).number);
    // The series is stored in thousands, so 4000 becomes 4. Another number is ignored without an
    // error and the earlier series stays.
    if (v == 3000 || v == 4000 || v == 5000 || v == 6000)
        AotState().settings.series = static_cast<int>(v / 1000);
    return true;
}

bool AotCamera(const tagMACKEYWORD&, std::string_view args)
{
    // Microns; the setting keeps hundredths of a micron and refuses 0 or less as the dialog does.
    const double microns = FirstMacroSetting(args, 1).number;
    // 2.54 microns becomes 254. A value that rounds to 0, such as 0.004, is refused below.
    const double v = std::round(microns * 100.0);
    // Written as !(v > 0) so that NaN is refused too. The upper bound makes the cast to int valid.
    if (!(v > 0) || v > INT_MAX)
        MacroError(kMacroSyntax, "Camera resolution must be greater than 0.");
    AotState().settings.camera = static_cast<int>(v);
    return true;
}

// GO: with by window on, the line's two points (from the design's origin) are the window.
bool AotGo(const tagMACKEYWORD&, std::string_view args)
{
    // Set first, so that the error and early return paths below leave status 0.
    SetMacroStatus(0);
    CLayerTable* design = GetLayerTable();
    if (!design) {
        MacroShell().NoteWriteFailed();
        return true;
    }
    std::optional<TRct<int>> window;
    if (AotState().settings.byWindow) {
        std::vector<TPt<int>> points;
        // Entries that carry a key are skipped; only plain points count towards the window.
        for (const tagMACROCOORD& c : ParseMacroCoordinates(args))
            if (!c.key)
                points.push_back(StoredPoint(c.point));
        if (points.size() < 2 || points[0] == points[1])
            MacroError(kMacroSyntax, "EXPORTAOT: two window points expected");
        // The corners may come in either order: points (5,1) and (2,7) give minima 2,1 and maxima
        // 5,7. Further points are ignored.
        window = TRct<int>(std::min(points[0].x, points[1].x), std::min(points[0].y, points[1].y),
                           std::max(points[0].x, points[1].x), std::max(points[0].y, points[1].y));
    }
    const tagAOTSTATE& state = AotState();
    CAotExportOptions options(state);
    // The window belongs to this GO alone; it is set on the options and not written back to the
    // state.
    options.window = window;
    WriteRequest request;
    request.path = AotRequestFolder(state);
    request.options = &options;
    FileFormats().Export("Lloyd Doyle AOT", *design, request);
    // Success is read from the options after the export, since the return value of Export is not
    // used. The options object must therefore outlive the call.
    const bool written = options.written > 0;
    if (!written)
        MacroShell().NoteWriteFailed();
    SetMacroStatus(written ? 1 : 0);
    return true;
}

// IMPORTAOT "<file>"[, "<file>" ...]: each file onto a layer of its own; a failed one stops.
bool ImportAot(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    tagMACPARAMLIST list = MacroArgs(static_cast<int>(kMaxMacroArguments) + 1, {kArgText});
    const int given = ParseMacroArguments(list, args);
    if (given < 1)
        MacroError(kMacroSyntax);
    CLayerTable* design = GetLayerTable();
    if (!design)
        MacroError(kMacroDataError);
    // At most 24 files are imported; names after that are ignored without an error.
    for (size_t i = 0; i < static_cast<size_t>(given) && i < kMaxAotImportFiles; ++i) {
        FileProbe request;
        request.path = list.params[i].value;
        if (!FileFormats().Import("Lloyd Doyle AOT", request, *design, OpenRefusal::Reader))
            MacroError(kMacroDataError);
    }
    return true;
}

}  // namespace

// Ties the keyword texts to their bodies. The parameter lines and GO are registered under the
// block number, while EXPORTAOT and IMPORTAOT are keywords in their own right.
void RegisterAotBodies()
{
    AddMacroBody("EXPORTAOT", AotOpen);
    AddBlockBody(kExportAotBlock, "DESTINATIONDIRECTORY", AotFolder);
    AddBlockBody(kExportAotBlock, "EXPORTLAYER", AotExportLayer);
    AddBlockBody(kExportAotBlock, "DRILLLAYER", AotDrillLayer);
    AddBlockBody(kExportAotBlock, "ADVANCED", AotAdvanced);
    AddBlockBody(kExportAotBlock, "TOOLINGHOLEX", AotLengthSetting<&tagAOTSETTINGS::toolHoleX>);
    AddBlockBody(kExportAotBlock, "TOOLINGHOLEY", AotLengthSetting<&tagAOTSETTINGS::toolHoleY>);
    AddBlockBody(kExportAotBlock, "TRACKWIDTH", AotLengthSetting<&tagAOTSETTINGS::trackWidth>);
    AddBlockBody(kExportAotBlock, "TRACKSPACING", AotLengthSetting<&tagAOTSETTINGS::trackSpacing>);
    AddBlockBody(kExportAotBlock, "CHECKSUM", AotFlagSetting<&tagAOTSETTINGS::checkSum>);
    AddBlockBody(kExportAotBlock, "BYWINDOW", AotFlagSetting<&tagAOTSETTINGS::byWindow>);
    AddBlockBody(kExportAotBlock, "MACHINESERIES", AotSeries);
    AddBlockBody(kExportAotBlock, "CAMERARESOLUTION", AotCamera);
    AddBlockBody(kExportAotBlock, "GO", AotGo);
    AddMacroBody("IMPORTAOT", ImportAot);
}
