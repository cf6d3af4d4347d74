// The layer keywords that read a layer's description and comments and change the layer table:
// GETLAYER, GETLAYERCOMMENTS, PUTLAYERCOMMENTS, CREATELAYER, COPYLAYER, MOVELAYER, DELETELAYER,
// GETTEMPLAYER, FREETEMPLAYER and SETLAYERORDER. Layer numbers count from 1; lengths are inches.
// Refusals end the keyword with $STATUS 0 and change nothing; argument errors stop the macro.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "apertures/ApListFile.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignMerge.h"
#include "io/native/NativeFormat.h"
#include "fab/ItemPolys.h"
#include "layers/Layer.h"
#include "layers/LayerOrder.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "layers/NcTools.h"
#include "layers/Stackup.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "model/Highlights.h"
#include "netlist/external/ExternalNets.h"
#include "netshared/NetList.h"

namespace layerops {
namespace {

constexpr int kLastLayerType = 20;
// Handlers that pass this to MacroArgs compare the count returned by ParseMacroArguments
// themselves, so that a wrong count is reported with the keyword's own message.
constexpr int kAllOptional = 25;

// The 0-based index of a 1-based layer number; -1 for a number naming no fixed layer (a value
// out of the int range among them).
int LayerIndexOf(double number)
{
    // Tested before rounding, since an infinite or undefined number has no whole-number
    // counterpart.
    if (!std::isfinite(number))
        return -1;
    const std::int64_t n = RoundMacroValue(number);
    const CLayerTable* table = GetLayerTable();
    // The range is tested before the cast, so n - 1 always fits an int. Layer number 1 gives index
    // 0; 0 and negative numbers give -1.
    if (!table || n < 1 || n > INT_MAX || !table->IsValidLayer(static_cast<int>(n - 1), false))
        return -1;
    return static_cast<int>(n - 1);
}

double Inches(std::int64_t db) { return FromDbUnits(static_cast<double>(db), false, 0); }

// Compares only the low three bits, so other flags set in kind do not disturb the test.
bool IsStringParam(const tagMACPARAM& p) { return (p.kind & 7) == kVarString; }

// ---- GETLAYER ----------------------------------------------------------------------------------

constexpr int kGetLayerVariables = 16;
// Which of the seventeen are text (1-based): file, name, aperture list, the two colours, the tool table.
bool IsTextSlot(int k) { return k == 2 || k == 3 || k == 4 || k == 6 || k == 7 || k == 17; }

// Reads the layer number from the first variable and writes the layer's properties into the
// others. When the number names no layer, none of the variables is written and $STATUS stays 0.
bool GetLayer(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(kAllOptional, {});
    // The list is made without argument kinds, so each slot is marked as text or number before
    // parsing. Slot k counts from 1 and sits at params[k - 1].
    for (int k = 1; k <= static_cast<int>(kMaxMacroArguments); ++k)
        list.params[static_cast<size_t>(k - 1)].kind = IsTextSlot(k) ? kVarString : kVarReal;
    const int n = ParseMacroArguments(list, args);
    if (n != kGetLayerVariables && n != kGetLayerVariables + 1)
        MacroError(kMacroSyntax, "GETLAYER needs sixteen or seventeen variables");
    // Set before the lookup, so that the early return below already reports the refusal.
    SetMacroStatus(0);
    auto var = [&](int k) { return list.params[static_cast<size_t>(k - 1)].variable; };
    const int index = LayerIndexOf(GetNumericVariable(var(1)));
    if (index < 0)
        return true;
    CLayerTable* table = GetLayerTable();
    CLayer* layer = table->GetLayer(index);
    const tagDESIGNENV& env = GetDesignEnv();
    // An empty name stays empty text and never reaches FullPathOf; the aperture list name below is
    // treated the same way.
    SetStringVariable(var(2), layer->File.empty() ? std::string() : FullPathOf(layer->File));
    SetStringVariable(var(3), layer->GetName());
    const CApertureList* apertures = GetDesignApertureList();
    const std::string apList = apertures ? apertures->GetName() : std::string();
    SetStringVariable(var(4), apList.empty() ? std::string() : FullPathOf(apList));
    SetRealVariable(var(5), layer->Visibility);
    SetStringVariable(var(6), ColorName(static_cast<int>(layer->FlashColor)));
    SetStringVariable(var(7), ColorName(static_cast<int>(layer->DrawColor)));
    SetRealVariable(var(8), layer->Type);
    const bool composite = layer->Type == LT_COMPOSITE;
    // A composite layer reports its own polarity. Other layers report 2 when they hold clear items
    // and 1 when they do not, and their key in the next variable reads as -1.
    SetRealVariable(var(9), composite ? layer->Polarity : layer->HasClearItems() ? 2 : 1);
    SetRealVariable(var(10), composite ? layer->Key : -1);
    SetRealVariable(var(11), layer->IsEmpty(true) ? 0 : 1);
    const TRct<int> e = layer->GetExtents(true);
    // A layer without items has no extents: its corners read as zeros, not as the empty marker.
    const bool none = e.IsEmptyValue() || e.IsEmpty();
    // The offsets are 64-bit, so adding one to an int corner cannot wrap: 2000000000 + 500000000
    // gives 2500000000 before the conversion to inches.
    const std::int64_t ox = none ? 0 : env.DesignOffset[0];
    const std::int64_t oy = none ? 0 : env.DesignOffset[1];
    SetRealVariable(var(12), none ? 0 : Inches(e.x1 + ox));
    SetRealVariable(var(13), none ? 0 : Inches(e.y1 + oy));
    SetRealVariable(var(14), none ? 0 : Inches(e.x2 + ox));
    SetRealVariable(var(15), none ? 0 : Inches(e.y2 + oy));
    SetRealVariable(var(16), layer->NetID);
    // The seventeenth variable exists only in the longer form of the call. A layer without a tool
    // table sets it to empty text.
    if (n > kGetLayerVariables) {
        const INcToolTable* tools = layer->GetToolTableEntry();
        SetStringVariable(var(17), tools ? tools->GetName() : std::string());
    }
    SetMacroStatus(1);
    return true;
}

// ---- Comments ----------------------------------------------------------------------------------

bool GetLayerComments(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(kAllOptional, {kArgNumber, kVarString});
    if (ParseMacroArguments(list, args) != 2)
        MacroError(kMacroSyntax, "GETLAYERCOMMENTS needs a layer and a string variable");
    SetMacroStatus(0);
    const int index = LayerIndexOf(list.params[0].number);
    if (index < 0)
        return true;
    std::string joined;
    for (const std::string& line : GetLayerTable()->GetLayer(index)->GetComments()) {
        // The line feed is added only once there is text, so the result never starts with a
        // separator this loop put in. Comments "a" and "b" are joined as a, line feed, b.
        if (!joined.empty())
            joined += '\n';
        joined += line;
    }
    SetStringVariable(list.params[1].variable, joined);
    SetMacroStatus(1);
    return true;
}

}  // namespace
}  // namespace layerops

// Replaces the layer's comments with the lines of the text, the reverse of the joining in
// GETLAYERCOMMENTS. The index counts from 0; an invalid one returns false before anything is
// cleared.
bool PutMacroLayerComments(int layerIndex, std::string_view text)
{
    CLayerTable* table = GetLayerTable();
    if (!table || !table->IsValidLayer(layerIndex, false))
        return false;
    CLayer* layer = table->GetLayer(layerIndex);
    // The old comments go first, so an empty text simply removes them all.
    layer->ClearComments();
    size_t start = 0;
    // With start equal to the size there is still one empty piece to take, as after a trailing
    // line feed; it is dropped below. A text of "a", an empty line and "b" therefore adds two
    // comments, not three.
    while (start <= text.size()) {
        const size_t feed = text.find('\n', start);
        const std::string_view piece =
            text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
        if (!piece.empty())
            layer->AddComment(std::string(piece));
        if (feed == std::string_view::npos)
            break;
        start = feed + 1;
    }
    return true;
}

namespace layerops {
namespace {

bool PutLayerComments(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(kAllOptional, {kArgNumber, kArgText});
    if (ParseMacroArguments(list, args) != 2)
        MacroError(kMacroSyntax, "PUTLAYERCOMMENTS needs a layer and a text");
    SetMacroStatus(0);
    const int index = LayerIndexOf(list.params[0].number);
    if (index < 0)
        return true;
    SetMacroStatus(PutMacroLayerComments(index, list.params[1].value) ? 1 : 0);
    return true;
}

// ---- CREATELAYER -------------------------------------------------------------------------------

int FirstEmptyLayer(const CLayerTable& table)
{
    // The lowest index wins. Validity is tested first, so GetLayer is asked only for layers that
    // exist.
    for (int i = 0; i < table.GetCount(); ++i)
        if (table.IsValidLayer(i, false) && table.GetLayer(i)->IsEmpty(true))
            return i;
    return -1;
}

// Brings the design in line with a layer just loaded. The aperture data, layers and composite sets
// are renewed first and the colour bar, layer bar and navigator are told last, so that they show
// the finished state.
void RefreshAfterLoad(CLayerTable& table)
{
    if (CApertureList* apertures = GetDesignApertureList()) {
        apertures->UpdateLastDCode();
        apertures->CountCustomAps(true);
    }
    table.ConvertCustomsToIntrinsics();
    table.CorrectCustomApertureOrigins(true);
    table.RefreshAllLayers(false);
    if (CLayerSetList* sets = table.GetLayerSets())
        sets->BuildCompositeSets(false);
    ColorBarChanged(true);
    LayerBarChanged();
    ReloadNavigator();
}

// Loads a Gerber file, with an aperture list if one is named, into an empty layer. Success sets
// $STATUS to the layer's number from 1 instead of a plain 1, so the macro learns which layer was
// used.
bool CreateLayer(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(3, {kVarReal | kArgExpression | kArgMustExist, kArgText, kArgText});
    ParseMacroArguments(list, args);
    SetMacroStatus(0);
    CLayerTable* table = GetLayerTable();
    if (!table || !GetDesignEnv().DesignLoaded)
        return true;
    const tagMACPARAM& layerArg = list.params[0];
    // A number that names no layer, such as 0, is not an error here: it asks for the first empty
    // layer. $STATUS stays 0 when there is none.
    int index = LayerIndexOf(layerArg.number);
    if (index < 0)
        index = FirstEmptyLayer(*table);
    if (index < 0)
        return true;
    CLayer* layer = table->GetLayer(index);
    // A layer named by the caller may already hold items; it is refused before its file name is
    // touched.
    if (!layer->IsEmpty(true))
        return true;
    const std::string gerber = list.params[1].value;
    const std::string apertures = list.params[2].value;
    // The name is set before anything is read, so both failure paths below clear it again.
    // Otherwise the layer would keep the name of a file that was never loaded.
    layer->SetFile(gerber.c_str());
    // The aperture list is read before the Gerber file, and any result other than 1 ends the
    // keyword. An empty list name skips this step.
    if (!apertures.empty() && ReadApertureList(apertures, kApListOwnFormat, kApListPathAsGiven) != 1) {
        layer->File.clear();
        return true;
    }
    // Without a file name nothing is imported, but the keyword still succeeds and reports the
    // layer.
    if (!layer->File.empty()) {
        SetPromptText(("Loading " + layer->File).c_str());
        // The shell gets the layer's number from 1, so index 4 is passed as 5. The prompt is
        // cleared before the result is looked at, so a failed import leaves no "Loading" text
        // behind.
        const bool read = MacroShell().ImportFile(0, layer->File, index + 1);
        SetPromptText("");
        if (!read) {
            layer->File.clear();
            return true;
        }
    }
    // Hands the number back through the variable given as first argument, which matters when the
    // first empty layer was picked. A negative index means there is no variable to write to.
    if (layerArg.variable >= 0)
        SetRealVariable(layerArg.variable, index + 1);
    SetMacroStatus(index + 1);
    RefreshAfterLoad(*table);
    return true;
}

// ---- COPYLAYER, MOVELAYER, DELETELAYER ---------------------------------------------------------

// Whether the source layer's items may go onto a layer of the destination's type.
bool CanTakeType(const CLayer& source, const CLayer& destination)
{
    // Comes before the test for emptiness, so an external net layer is refused as a source even
    // when it holds nothing.
    if (source.Type == LT_EXTERNAL_NET)
        return false;
    // With no items to place, the types of the two layers do not matter.
    if (source.IsEmpty(true))
        return true;
    // This test and the next keep NC and drawing items on layers of their own type. The last one
    // works the other way round: a V-score layer takes no foreign items, but V-score items may go
    // to another type.
    if (source.Type == LT_NC && destination.Type != LT_NC)
        return false;
    if (source.Type == LT_DRAWING && destination.Type != LT_DRAWING)
        return false;
    if (destination.Type == LT_VSCORE && source.Type != LT_VSCORE)
        return false;
    return true;
}

// Empties the layer and resets it in place. No table entry is removed here, so the other layers
// keep their numbers. Returns false, with the layer untouched, when compare errors still need the
// external nets.
bool DeleteLayer(CLayerTable& table, int index)
{
    CLayer* layer = table.GetLayer(index);
    // Kept from before the reset, because the navigator test at the end must still know what the
    // layer was.
    const int type = layer->Type;
    if (type == LT_EXTERNAL_NET) {
        // Netlist-compare errors point at the external nets: they stay while those errors exist.
        if (HasErrorsOfGroup(AnalysisResults(), AGT_NLC))
            return false;
        DeleteExternalNets();
    }
    // The netlist rests on copper, so it is cleared for a copper layer while the layer's items
    // still exist.
    if (IsCopperType(type))
        ClearNetlist(table, false);
    layer->Clear(false);
    Highlights().ClearHighlightProcs();
    layer->Init(false);
    GetDesignEnv().Modified = 1;
    if (CApertureList* apertures = GetDesignApertureList())
        apertures->CountUsage();
    if (type == LT_TOP || type == LT_BOTTOM)
        UpdateNavigatorPartsAndNets();
    return true;
}

// Serves COPYLAYER, MOVELAYER and DELETELAYER, told apart by the text of the matched keyword. A
// copy drops the kept polygons of the destination only, as no other layer changed; a move or a
// deletion drops those of all layers.
bool LayerOperation(const tagMACKEYWORD& keyword, std::string_view args)
{
    const std::string_view name = keyword.keyword;
    const bool remove = name == "DELETELAYER";
    const int wanted = remove ? 1 : 2;
    tagMACPARAMLIST list = MacroArgs(kAllOptional, {kArgNumber});
    if (ParseMacroArguments(list, args) != wanted)
        MacroError(kMacroSyntax, std::string(name) + (remove ? " needs a layer" : " needs a source and a destination layer"));
    SetMacroStatus(0);
    CLayerTable* table = GetLayerTable();
    const int source = LayerIndexOf(list.params[0].number);
    // A deletion uses its one layer as both source and destination, so the same test below covers
    // all three keywords.
    const int destination = remove ? source : LayerIndexOf(list.params[1].number);
    if (!table || source < 0 || destination < 0)
        return true;
    bool done = false;
    if (remove) {
        done = DeleteLayer(*table, source);
    } else if (name == "COPYLAYER") {
        CLayer* from = table->GetLayer(source);
        CLayer* to = table->GetLayer(destination);
        // Copying a layer onto itself, or onto a type that cannot take its items, leaves done
        // false and so gives $STATUS 0.
        if (source != destination && CanTakeType(*from, *to)) {
            done = to->CopyItemsFrom(*from, false);
            to->GetExtents(true);
            GetDesignEnv().Modified = 1;
        }
    } else {
        done = MoveLayerTo(*table, source, destination);
        // With source and destination the same, no layer changes place: the design is not marked
        // as modified and the bars and navigator are not told.
        if (done && source != destination) {
            GetDesignEnv().Modified = 1;
            ColorBarChanged(true);
            LayerBarChanged();
            UpdateNavigatorLayers();
        }
    }
    // Kept item polygons are named by layer number.
    if (done && name == "COPYLAYER")
        ClearItemPolyCache(table, destination);
    else if (done)
        ClearAllItemPolyCaches(table);
    SetMacroStatus(done ? 1 : 0);
    return true;
}

// ---- Temporary layers --------------------------------------------------------------------------

// The first unused layer that no temporary layer of the run holds (a temporary layer without a
// type looks unused), the table grown by one when there is none.
CLayer* FreeLayerForMacro(CLayerTable& table)
{
    for (int i = 0; i < table.GetCount(); ++i) {
        CLayer* layer = table.GetLayer(i);
        if (layer && layer->IsUnused() && !(layer->flags & LF_MACRO_TEMP))
            return layer;
    }
    // Inserting at the count appends, so the numbers of the existing layers do not change. The
    // caller tests the result for null.
    return table.InsertLayer(table.GetCount(), true);
}

// Hands out a free layer and writes its number from 1 into the first variable. The type and the
// tool table name are optional, and the name is looked at only when the type is NC.
bool GetTempLayer(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(kAllOptional, {kVarReal, kArgNumber, kVarString | kArgQuoted});
    const int n = ParseMacroArguments(list, args);
    if (n < 1 || n > 3)
        MacroError(kMacroSyntax, "GETTEMPLAYER needs a layer variable, a layer type and a tool table name");
    SetMacroStatus(0);
    CLayerTable* table = GetLayerTable();
    // The type is checked before a layer is taken, so an invalid one stops the macro without
    // growing the table. The value -1 stands for no type given.
    std::int64_t type = -1;
    if (n > 1) {
        type = RoundMacroValue(list.params[1].number);
        if (!std::isfinite(list.params[1].number) || type < 0 || type > kLastLayerType)
            MacroError(kMacroSyntax, "GETTEMPLAYER - invalid layer type");
    }
    CLayer* layer = table ? FreeLayerForMacro(*table) : nullptr;
    if (!layer)
        return true;
    SetMacroStatus(1);
    SetRealVariable(list.params[0].variable, layer->GetNumber() + 1);
    // A layer without storage is initialised before its type and tool table are set, so that those
    // settings are made on a ready layer.
    if (!layer->HasStorage())
        layer->Init(false);
    if (n > 1) {
        layer->SetType(static_cast<int>(type), false);
        if (type == LT_NC) {
            const std::string name = n > 2 ? list.params[2].value : std::string();
            INcToolTable* tools = nullptr;
            // A name not found in the table creates a new tool table of that name. Without a name,
            // the layer keeps whatever tool table it has.
            if (!name.empty()) {
                tools = table->FindToolTableEntry(name.c_str());
                if (!tools)
                    tools = table->NewToolTableEntry(name.c_str(), 0);
            }
            if (tools)
                layer->SetNCToolTable(tools);
            // Asked from the layer again, since no name may have been given. A string variable as
            // third argument thus receives the name of the table the layer really uses.
            tools = layer->GetToolTableEntry();
            if (n > 2 && IsStringParam(list.params[2]))
                SetStringVariable(list.params[2].variable, tools ? tools->GetName() : std::string());
            UpdateNavigatorToolTables();
        }
    }
    // While this mark is set, FreeLayerForMacro passes the layer over. FreeMacroTempLayers takes
    // it off the layers it frees when the run ends.
    layer->flags |= LF_MACRO_TEMP;
    return true;
}

// A number naming no layer and a layer that FreeTempLayer refuses are both reported through
// $STATUS 0 alone; neither stops the macro.
bool FreeTempLayerBody(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgNumber});
    ParseMacroArguments(list, args);
    const int index = LayerIndexOf(list.params[0].number);
    CLayerTable* table = GetLayerTable();
    SetMacroStatus(table && index >= 0 && FreeTempLayer(*table, index) ? 1 : 0);
    return true;
}

// ---- SETLAYERORDER -----------------------------------------------------------------------------

bool SetLayerOrderBody(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kVarReal | kVarInteger | kArgMustExist});
    ParseMacroArguments(list, args);
    // The index of the array's first element. The elements follow one another in the variable
    // table, so element j is read at first + j.
    const int first = list.params[0].variable;
    const CMacroVariable& v = MacroVariableAt(first);
    if (!v.array)
        MacroError(kMacroMessage, "SetLayerOrder: variable is not an array");
    CLayerTable* table = GetLayerTable();
    const int count = table ? table->GetCount() : 0;
    // The array needs exactly one element for each layer of the table, since the loop below reads
    // one per layer.
    if (v.count != count)
        MacroError(kMacroMessage, "SetLayerOrder: array variable size does not match the number of layers");
    // Entry j holds the destination, counted from 1, of the layer at index j. For three layers the
    // values 2, 1, 0 swap the first two and leave the third where it is.
    std::vector<int> order(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
        const double value = GetNumericVariable(first + j);
        const std::int64_t n = std::isfinite(value) ? RoundMacroValue(value) : 0;
        // Beyond the table is out of range whatever its size; below 1 leaves the layer in place.
        order[static_cast<size_t>(j)] = n > INT_MAX ? INT_MAX : n < 1 ? 0 : static_cast<int>(n);
    }
    int reason = 0;
    // The whole order is checked before any layer moves, so a bad array stops the macro with the
    // table as it was. A result of 0 means the order can be used; otherwise it is the destination
    // number to name in the message.
    const int bad = CheckLayerOrder(*table, order, reason);
    if (bad)
        MacroError(kMacroMessage, "SetLayerOrder: destination layer " + std::to_string(bad) +
                                      (reason == 1 ? " is invalid" : " is used multiple times"));
    const int moved = SetLayerOrder(*table, order);
    // An order that moves nothing keeps the cached polygons and leaves the views alone.
    if (moved > 0) {
        ClearAllItemPolyCaches(table);
        ColorBarChanged(true);
        UpdateNavigatorLayers();
    }
    // $STATUS is the number of layers moved, so 0 can mean that all were already in place; a
    // negative result is also given as 0.
    SetMacroStatus(moved < 0 ? 0 : moved);
    return true;
}

// ---- MERGEDESIGN -------------------------------------------------------------------------------

// MERGEDESIGN "<design file>", x, y: the file merged into the design with its origin at (x, y)
// (inches), whatever anchor the interactive merge uses.
bool MergeDesign(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(3, {kArgText, kVarReal | kArgExpression | kArgMustExist,
                                         kVarReal | kArgExpression | kArgMustExist});
    ParseMacroArguments(list, args);
    SetMacroStatus(0);
    int at[2] = {0, 0};
    // Parameters 1 and 2 are x and y in inches. Both are converted before the file is touched, so
    // an offset too large for database units stops the macro with the design unchanged.
    for (int k = 0; k < 2; ++k)
        if (!ToDbUnitsChecked(list.params[static_cast<size_t>(1 + k)].number, false, 0, at[k]))
            MacroError(kMacroSyntax, "MERGEDESIGN: offset out of range");
    CLayerTable* table = GetLayerTable();
    const std::string path = list.params[0].value;
    if (!table || path.empty())
        return true;
    CDesignFileContext& ctx = DocumentDesignContext(*table);
    TRct<int> extents;
    // A file that cannot be prepared ends the keyword here, before the anchor setting is changed.
    if (!PrepareMergeDesign(ctx, path, false, extents))
        return true;
    // The anchor setting is shared with the interactive merge. It is saved, switched off so that
    // (x, y) places the file's origin, and put back before the result is tested, so that a failed
    // merge does not leave it changed.
    const bool centre = MergeAnchorCenter();
    SetMergeAnchorCenter(false);
    const bool merged = MergeDesignFile(ctx, path, TPt<int>(at[0], at[1]));
    SetMergeAnchorCenter(centre);
    if (!merged)
        return true;
    ColorBarChanged(true);
    LayerBarChanged();
    ReloadNavigator();
    MacroShell().ChangeView(MacroViewAction::Redraw);
    SetMacroStatus(1);
    return true;
}

}  // namespace
}  // namespace layerops

// Offers each layer to FreeTempLayer and clears the mark on those it accepts; the others keep
// their flags. Without a design there is nothing to do.
void FreeMacroTempLayers()
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    for (int i = 0; i < table->GetCount(); ++i)
        if (FreeTempLayer(*table, i))
            // The run that made it has ended: the layer is an ordinary one again.
            table->GetLayer(i)->flags &= ~LF_MACRO_TEMP;
}

// The copy, move and delete keywords share one body that compares the keyword text, so a name
// changed here must be changed in LayerOperation too.
void RegisterLayerOpBodies()
{
    AddMacroBody("GETLAYER", layerops::GetLayer);
    AddMacroBody("GETLAYERCOMMENTS", layerops::GetLayerComments);
    AddMacroBody("PUTLAYERCOMMENTS", layerops::PutLayerComments);
    AddMacroBody("CREATELAYER", layerops::CreateLayer);
    AddMacroBody("COPYLAYER", layerops::LayerOperation);
    AddMacroBody("MOVELAYER", layerops::LayerOperation);
    AddMacroBody("DELETELAYER", layerops::LayerOperation);
    AddMacroBody("GETTEMPLAYER", layerops::GetTempLayer);
    AddMacroBody("FREETEMPLAYER", layerops::FreeTempLayerBody);
    AddMacroBody("SETLAYERORDER", layerops::SetLayerOrderBody);
    AddMacroBody("MERGEDESIGN", layerops::MergeDesign);
}
