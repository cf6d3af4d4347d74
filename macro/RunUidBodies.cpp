// RUNUID: the first value of the line picks a numbered special function; the whole line, that
// value included, is the function's own argument list. $STATUS ends as 1 when the function
// answered true and 0 otherwise; an unknown number does nothing and answers 0.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>
#include <string>
#include <string_view>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/UndersizedShapeSet.h"
#include "assembly/parts/PartHeights.h"
#include "core/Exceptions.h"
#include "fab/DrillAreaRatio.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/PolylineBuild.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "nc/LayerArcs.h"
#include "nc/NibbleDrill.h"
#include "netlist/external/ExtNetLayerCopy.h"
#include "netlist/external/ExternalNets.h"
#include "platform/UiPort.h"
#include "stencil/StencilShapeSet.h"

namespace runuidbodies {
namespace {

constexpr double kSquareInch = 6.4516e12;

// The line's values with the function's masks in front; values past them are taken as any value
// so that the count can be checked. Answers how many were given.
int RunUidParse(tagMACPARAMLIST& list, std::string_view args, std::initializer_list<int> masks)
{
    list = MacroArgs(25, masks);
    for (std::size_t i = masks.size(); i < kMaxMacroArguments; ++i)
        list.params[i].kind = kArgAnyValue;
    return ParseMacroArguments(list, args);
}

void RunUidCount(int code, int given, int lowest, int highest)
{
    if (given >= lowest && given <= highest)
        return;
    const std::string wanted =
        lowest == highest ? std::to_string(lowest) : std::to_string(lowest) + " to " + std::to_string(highest);
    MacroError(kMacroSyntax, "RUNUID " + std::to_string(code) + " - " + wanted + " parameters required, " +
                                 std::to_string(given) + " parameters provided");
}

// A whole number within the bounds; false for fractions, non-finite values and values outside.
bool RunUidWhole(double value, long long lowest, long long highest, int& out)
{
    if (!std::isfinite(value) || value != std::trunc(value) || value < static_cast<double>(lowest) ||
        value > static_cast<double>(highest))
        return false;
    out = static_cast<int>(value);
    return true;
}

// A length in inches as database units; false beyond the 32-bit range.
bool RunUidLength(double inches, int& out) { return std::isfinite(inches) && ToDbUnitsChecked(inches, false, 0, out); }

double RunUidInches(double db) { return FromDbUnits(db, false, 0); }

void RunUidSetNumber(int variable, double value)
{
    if (MacroVariableAt(variable).type == kVarInteger)
        SetIntegerVariable(variable, RoundMacroValue(value));
    else
        SetRealVariable(variable, value);
}

// The 0-based index of a 1-based layer number; -1 when it names no layer of the design.
int RunUidLayer(double number)
{
    int n = 0;
    CLayerTable* table = GetLayerTable();
    if (!table || !RunUidWhole(number, 1, 999, n) || !table->IsValidLayer(n - 1, false))
        return -1;
    return n - 1;
}

// 1001, 1002, 1003: the D-code's aperture area (square inches), outer perimeter, or outer and
// inner perimeter (inches).
bool RunUidApertureMeasure(int code, std::string_view args)
{
    tagMACPARAMLIST list;
    RunUidCount(code, RunUidParse(list, args, {kArgNumber, kArgNumber, kVarReal | kVarInteger}), 3, 3);
    const int variable = list.params[2].variable;
    RunUidSetNumber(variable, 0.0);
    CLayerTable* table = GetLayerTable();
    CApertureList* aps = table ? table->GetApertureList() : nullptr;
    int d = 0;
    if (!aps || !RunUidWhole(list.params[1].number, INT_MIN, INT_MAX, d) || !aps->IsDefined(d))
        return false;
    CAperture* ap = aps->GetAperture(d);
    if (!ap)
        return false;
    if (code == 1001)
        RunUidSetNumber(variable, ap->GetArea() / kSquareInch);
    else
        RunUidSetNumber(variable, RunUidInches(ap->GetPerimeter(code == 1003)));
    return true;
}

// The layers a function works on: the one named, or every layer for 0; -1 the active layer.
std::vector<int> RunUidLayers(int code, double number, bool minusOneActive)
{
    CLayerTable* table = GetLayerTable();
    std::vector<int> layers;
    if (!table)
        return layers;
    int n = 0;
    if (minusOneActive && number == -1) {
        const int active = GetDesignEnv().ActiveLayer;
        if (table->IsValidLayer(active, false))
            layers.push_back(active);
        return layers;
    }
    if (number == 0) {
        for (int i = 0; i < table->GetCount(); ++i)
            if (table->IsValidLayer(i, false))
                layers.push_back(i);
        return layers;
    }
    if (!RunUidWhole(number, 1, 999, n) || !table->IsValidLayer(n - 1, false))
        MacroError(kMacroSyntax, "RUNUID " + std::to_string(code) + " - invalid layer");
    layers.push_back(n - 1);
    return layers;
}

// 1004: connected draws and arcs joined into polylines with the tolerance.
bool RunUidBuildPolylines(std::string_view args)
{
    tagMACPARAMLIST list;
    const int n = RunUidParse(list, args, {kArgNumber, kArgNumber, kArgNumber, kArgNumber});
    RunUidCount(1004, n, 2, 4);
    int tolerance = 0;
    if (!RunUidLength(list.params[1].number, tolerance) || tolerance < 0)
        MacroError(kMacroSyntax, "RUNUID 1004 - invalid tolerance");
    const std::vector<int> layers = RunUidLayers(1004, n >= 3 ? list.params[2].number : -1, true);
    const bool selectedOnly = n >= 4 && !IsMacroZero(list.params[3].number);
    CLayerTable* table = GetLayerTable();
    for (int index : layers) {
        const std::string caption = "Building polylines on layer " + std::to_string(index + 1);
        UiPort().ProgressBegin(caption);
        if (BuildLayerPolylines(*table->GetLayer(index), tolerance, false, selectedOnly,
                                [](int position) { UiPort().ProgressSet(position); }, 100) > 0)
            GetDesignEnv().Modified = 1;
        UiPort().ProgressEnd();
    }
    return true;
}

// 1005: arcs sweeping more than the angle (359 degrees unless given) split at their middles.
bool RunUidSplitArcs(std::string_view args)
{
    tagMACPARAMLIST list;
    const int n = RunUidParse(list, args, {kArgNumber, kArgNumber, kArgNumber});
    RunUidCount(1005, n, 1, 3);
    const std::vector<int> layers = RunUidLayers(1005, n >= 2 ? list.params[1].number : 0, false);
    int limit = 359000;
    if (n >= 3) {
        const double a = list.params[2].number * 1000.0;
        if (!std::isfinite(a) || a < 0 || a > 360000)
            MacroError(kMacroSyntax, "RUNUID 1005 - invalid angle");
        limit = static_cast<int>(std::lround(a));
    }
    CLayerTable* table = GetLayerTable();
    for (int index : layers)
        SplitLayerArcs(*table->GetLayer(index), limit);
    if (!layers.empty())
        GetDesignEnv().Modified = 1;
    return true;
}

// 1006: the clip layer's data clipped to the polygons and polylines of the border layer.
bool RunUidClipToBorder(std::string_view args)
{
    tagMACPARAMLIST list;
    RunUidCount(1006, RunUidParse(list, args, {kArgNumber, kArgNumber, kArgNumber, kArgNumber, kArgNumber, kArgNumber}),
                6, 6);
    int distance = 0, minimum = 0, border = 0, clip = 0;
    if (!RunUidLength(list.params[2].number, distance) || !RunUidLength(list.params[5].number, minimum))
        MacroError(kMacroSyntax, "RUNUID 1006 - invalid size");
    // Numbers no layer has go on as 0 and are refused by the check with the number shown.
    if (!RunUidWhole(list.params[3].number, 0, 999, border))
        MacroError(kMacroSyntax, "Invalid border layer " + std::to_string(RoundMacroValue(list.params[3].number)));
    if (!RunUidWhole(list.params[4].number, 0, 999, clip))
        MacroError(kMacroSyntax, "Invalid clip layer " + std::to_string(RoundMacroValue(list.params[4].number)));
    std::string text;
    if (MacroShell().ClipToBorderPolygons(!IsMacroZero(list.params[1].number), distance, border - 1, clip - 1, minimum,
                                          text))
        return true;
    // Checks, the want of clip areas and polygon failures all stop the macro with their text.
    const std::string_view noAreas = "No valid clip areas";
    if (text.compare(0, noAreas.size(), noAreas) == 0)
        text = "1006: " + text;
    MacroError(kMacroSyntax, text.empty() ? std::string("Unknown Zandro Exception") : text);
    return false;
}

// 1007: a shape set opening every footprint's pins 5 % under their pads becomes the current set.
bool RunUidUndersizedShapeSet()
{
    CLayerTable* table = GetLayerTable();
    CFootPrintLibrary* library = table ? FindFootPrintLibrary(*table) : nullptr;
    const CStencilShapeSet* set = library ? AddUndersizedOriginalShapeSet(*library) : nullptr;
    if (!set)
        return false;
    ProfilePutString("Settings", "Stencil Shape Set:", set->name);
    GetDesignEnv().Modified = 1;
    return true;
}

// 1008 (source layer, destination, pitch, revolutions) and 1009 (the selected items, the first
// one's layer the source): the items followed by drill hits on the destination.
bool RunUidNibbleDrill(int code, std::string_view args)
{
    tagMACPARAMLIST list;
    const bool selected = code == 1009;
    const int wanted = selected ? 4 : 5;
    RunUidCount(code, RunUidParse(list, args, {kArgNumber, kArgNumber, kArgNumber, kArgNumber, kArgNumber}), wanted,
                wanted);
    CLayerTable* table = GetLayerTable();
    if (!table)
        return false;
    const std::size_t at = selected ? 1 : 2;  // the destination's slot
    tagNIBBLEDRILL request;
    std::vector<CDbItem*> items;
    if (selected) {
        for (int i = 0; i < table->GetCount() && items.empty(); ++i) {
            items = NibbleDrillItems(*table, i, true);
            if (!items.empty())
                request.source = i;
        }
        if (items.empty())
            return false;
    } else {
        request.source = RunUidLayer(list.params[1].number);
    }
    request.destination = RunUidLayer(list.params[at].number);
    // Pitches and counts beyond the int range are refused as too small would be.
    const double pitch = list.params[at + 1].number * 2540000.0;
    request.pitch = std::isfinite(pitch) && pitch >= 0.5 && pitch < 2e9 ? static_cast<int>(std::lround(pitch)) : 0;
    const double revolutions = list.params[at + 2].number;
    request.revolutions = std::isfinite(revolutions) && revolutions >= 1 && revolutions <= 1000
                              ? static_cast<int>(revolutions)
                              : (revolutions > 1000 ? -1 : 0);
    if (request.revolutions < 0)
        MacroError(kMacroSyntax, "Nibble Drill: Revolutions more than 1000.");
    const std::string check = CheckNibbleDrill(*table, request);
    if (!check.empty())
        MacroError(kMacroSyntax, check);
    if (!selected)
        items = NibbleDrillItems(*table, request.source, false);
    if (items.empty())
        return false;
    constexpr double kMostHits = 1e6;
    if (NibbleDrillHitCount(request, items) > kMostHits)
        MacroError(kMacroSyntax, "Nibble Drill: more than 1000000 hits.");
    const int hits = NibbleDrill(*table, request, items);
    if (hits > 0)
        GetDesignEnv().Modified = 1;
    return hits > 0;
}

// 1010: the share of a source item's area drilled away by the hits along its outline.
bool RunUidDrillAreaRatio(std::string_view args)
{
    tagMACPARAMLIST list;
    const int must = kVarReal | kArgMustExist;
    RunUidCount(1010, RunUidParse(list, args, {kArgNumber, kArgNumber, kArgNumber, kArgNumber, must, must, must, must}),
                8, 8);
    const int source = RunUidLayer(list.params[1].number);
    if (source < 0)
        MacroError(kMacroSyntax, "Drill Area Ratio: Invalid source layer.");
    CLayerTable* table = GetLayerTable();
    CLayer* layer = table->GetLayer(source);
    const double sequence = list.params[2].number;
    CItemSlot* slot = nullptr;
    if (std::isfinite(sequence) && sequence == std::trunc(sequence) && sequence >= 0 &&
        sequence < static_cast<double>(layer->GetSlotCount()))
        slot = layer->GetSlot(static_cast<std::int64_t>(sequence));
    const int drills = RunUidLayer(list.params[3].number);
    if (drills < 0)
        MacroError(kMacroSyntax, "Drill Area Ratio: Invalid drill layer.");
    if (!slot || !slot->HasLiveItem())
        MacroError(kMacroSyntax, "Drill Area Ratio: Invalid source sequence number.");
    for (int i = 4; i < 8; ++i)
        SetRealVariable(list.params[static_cast<std::size_t>(i)].variable, 0.0);
    tagDRILLAREARATIO r;
    try {
        r = MeasureDrillAreaRatio(*slot->item, *table->GetLayer(drills));
    } catch (const CZandroException& e) {
        MacroError(kMacroSyntax, e.HasReason() ? e.GetReason() : std::string("Unknown Zandro Exception"));
    }
    if (!r.polygons)
        return false;
    SetRealVariable(list.params[4].variable, r.area / kSquareInch);
    if (r.hits == 0)
        return false;
    SetRealVariable(list.params[5].variable, r.hits);
    SetRealVariable(list.params[6].variable, r.drilled / kSquareInch);
    SetRealVariable(list.params[7].variable, r.ratio);
    return true;
}

// 1012: the external nets' pads onto a new layer beside each layer that holds them; with the
// flag their test access points too.
bool RunUidCopyExternalNets(std::string_view args)
{
    tagMACPARAMLIST list;
    RunUidCount(1012, RunUidParse(list, args, {kArgNumber, kArgNumber}), 2, 2);
    CLayerTable* table = GetLayerTable();
    if (!table)
        return false;
    const std::string failed = CopyExternalNetsToLayers(*table, GetExternalNets(), !IsMacroZero(list.params[1].number));
    if (!failed.empty())
        MacroError(kMacroSyntax, failed);
    GetDesignEnv().Modified = 1;
    return true;
}

// 1013: the smallest and largest height of the parts that pass the filter (inches; 0 when none).
bool RunUidHeightRange(std::string_view args)
{
    tagMACPARAMLIST list;
    RunUidCount(1013, RunUidParse(list, args, {kArgNumber, kArgNumber, kArgNumber, kVarReal | kArgMustExist,
                                               kVarReal | kArgMustExist}),
                5, 5);
    int side = 0, kind = 0;
    if (!RunUidWhole(list.params[1].number, 0, 2, side) || !RunUidWhole(list.params[2].number, 0, 2, kind))
        MacroError(kMacroSyntax, "RUNUID 1013 - side and kind codes are 0, 1 or 2");
    CLayerTable* table = GetLayerTable();
    bool any = false;
    std::int32_t low = 0, high = 0;
    if (table)
        for (const CPartBlock* part : table->GetPartBlocks()) {
            if (!part || !PartPassesHeightFilter(*table, *part, side, kind))
                continue;
            low = any ? std::min(low, part->Height) : part->Height;
            high = any ? std::max(high, part->Height) : part->Height;
            any = true;
        }
    SetRealVariable(list.params[3].variable, RunUidInches(low));
    SetRealVariable(list.params[4].variable, RunUidInches(high));
    return true;
}

// 1014: the placed outlines of the parts that pass the filter and whose height lies within the
// limits, added to the destination layer.
bool RunUidCopyPartOutlines(std::string_view args)
{
    tagMACPARAMLIST list;
    RunUidCount(1014, RunUidParse(list, args, {kArgNumber, kArgNumber, kArgNumber, kArgNumber, kArgNumber, kArgNumber}),
                6, 6);
    int side = 0, kind = 0, low = 0, high = 0;
    if (!RunUidWhole(list.params[1].number, 0, 2, side) || !RunUidWhole(list.params[2].number, 0, 2, kind))
        MacroError(kMacroSyntax, "RUNUID 1014 - side and kind codes are 0, 1 or 2");
    if (!RunUidLength(list.params[3].number, low) || !RunUidLength(list.params[4].number, high))
        MacroError(kMacroSyntax, "RUNUID 1014 - invalid height");
    const int destination = RunUidLayer(list.params[5].number);
    if (destination < 0)
        MacroError(kMacroSyntax, "Invalid destination layer number.");
    CLayerTable* table = GetLayerTable();
    CLayer* layer = table->GetLayer(destination);
    if (layer->IsNCLayer())
        MacroError(kMacroSyntax, "Destination layer cannot be an NC layer.");
    const CFootPrintLibrary* library = FindFootPrintLibrary(*table);
    UndoRecorder().BeginUndoFrame();
    for (const CPartBlock* part : table->GetPartBlocks()) {
        if (!part || !PartPassesHeightFilter(*table, *part, side, kind) || part->Height < low || part->Height > high)
            continue;
        const CFootPrint* fp = library ? library->FindFootPrintById(static_cast<int>(part->FootPrintId)) : nullptr;
        if (!fp || fp->outline.GetCount() < 2)
            continue;
        CPolygon placed(fp->outline);
        placed.Transform(part->GetPlacementTransform());
        CDbPoly poly(placed);
        if (layer->AddItem(&poly, SLOT_INDEXED, true, false))
            GetDesignEnv().Modified = 1;
    }
    UndoRecorder().EndUndoFrame("Copy Part Outlines");
    return true;
}

// 1015: the arcs of every polygon item on the layer replaced by chords of at most the sweep.
bool RunUidRemoveArcs(std::string_view args)
{
    tagMACPARAMLIST list;
    RunUidCount(1015, RunUidParse(list, args, {kArgNumber, kArgNumber, kArgNumber, kVarReal | kArgMustExist}), 4, 4);
    const int index = RunUidLayer(list.params[1].number);
    if (index < 0) {
        char text[96];
        std::snprintf(text, sizeof text, "RunUID 1015: Invalid layer number (%lld) specified",
                      static_cast<long long>(RoundMacroValue(list.params[1].number)));
        MacroError(kMacroSyntax, text);
    }
    const double sweep = list.params[2].number;
    const double thousandths = sweep * 1000.0;
    if (!std::isfinite(thousandths) || thousandths < 1000 || thousandths > 179999) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "RunUID 1015: Invalid maximum arc sweep (%f) specified, sweep must be greater than 0 and less "
                      "than 180 degrees.",
                      sweep);
        MacroError(kMacroSyntax, text);
    }
    const int total = RemoveLayerPolygonArcs(*GetLayerTable()->GetLayer(index), static_cast<int>(thousandths));
    if (total > 0)
        GetDesignEnv().Modified = 1;
    SetRealVariable(list.params[3].variable, total);
    return true;
}

// 1017: the part height report of one side into the folder.
bool RunUidPartHeightReport(std::string_view args)
{
    tagMACPARAMLIST list;
    RunUidCount(1017, RunUidParse(list, args, {kArgNumber, kArgNumber, kArgText}), 3, 3);
    CLayerTable* table = GetLayerTable();
    if (!table)
        return false;
    std::string path;
    const bool written = WritePartHeightReport(*table, !IsMacroZero(list.params[1].number), list.params[2].value,
                                               MacroShell().DesignPath(), path);
    if (!written && !path.empty())
        MacroShell().NoteWriteFailed();
    return written;
}

bool RunUid(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    // Only the number: the function reads the rest, making its own variables.
    tagMACPARAMLIST first = MacroArgs(1, {kArgNumber});
    ParseMacroArguments(first, args);
    int code = 0;
    if (!RunUidWhole(first.params[0].number, INT_MIN, INT_MAX, code))
        return true;
    bool result = false;
    switch (code) {
    case 1001:
    case 1002:
    case 1003:
        result = RunUidApertureMeasure(code, args);
        break;
    case 1004:
        result = RunUidBuildPolylines(args);
        break;
    case 1005:
        result = RunUidSplitArcs(args);
        break;
    case 1006:
        result = RunUidClipToBorder(args);
        break;
    case 1008:
    case 1009:
        result = RunUidNibbleDrill(code, args);
        break;
    case 1010:
        result = RunUidDrillAreaRatio(args);
        break;
    case 1007:
        result = RunUidUndersizedShapeSet();
        break;
    case 1012:
        result = RunUidCopyExternalNets(args);
        break;
    case 1000:
        MacroError(kMacroSyntax, "RUNUID " + std::to_string(code) + " is not available in this version");
        break;
    case 1011:
    case 1016:
        MacroError(kMacroSyntax, "RUNUID " + std::to_string(code) + " is not available in this program");
        break;
    case 1013:
        result = RunUidHeightRange(args);
        break;
    case 1014:
        result = RunUidCopyPartOutlines(args);
        break;
    case 1015:
        result = RunUidRemoveArcs(args);
        break;
    case 1017:
        result = RunUidPartHeightReport(args);
        break;
    default:
        return true;
    }
    SetMacroStatus(result ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace runuidbodies

bool IMacroShell::ClipToBorderPolygons(bool, int, int borderLayer, int, int, std::string& text)
{
    text = "Invalid border layer " + std::to_string(borderLayer + 1);
    return false;
}

void RegisterRunUidBodies()
{
    using namespace runuidbodies;  // names prefixed: unity batches share scopes
    AddMacroBody("RUNUID", RunUid);
}
