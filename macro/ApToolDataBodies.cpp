// Aperture and NC tool records read and written by macros: GETAPINFO / PUTAPINFO (EDITAP),
// GETDCODEINFO / PUTDCODEINFO, GETDCODEUSE, LOADCUSTOMAP,
// GETTOOLINFO / PUTTOOLINFO, the NC tool design and export data; and the D-code and tool table
// keywords with small work of their own (GETLASTDCODE, GETFREEDCODE, COMPACTAPLIST, FLATTENCUSTOM, the NC tool
// table and tool deletions, ADDNCTOOLTABLE).
// Short calls reuse the variables of the last full call; those variables belong to the run that
// named them (the run drops its variables at its end), so the records end with the run and a
// short call without a full one in the same run is a syntax error. A called macro has variables of
// its own: a level's full call serves the short calls of that level only.
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace aptooldata {
namespace {

// Inches per minute to database units per second.
constexpr double kRateFactor = 2540000.0 / 60.0;

// An argument that may be a variable or a value: the variable is read again on a later call.
struct tagMACVALUEARG {
    // Index of the macro variable, or -1 when the argument was a plain value; number is used only
    // in the latter case.
    int variable = -1;
    double number = 0;
    double Value() const { return variable >= 0 ? GetNumericVariable(variable) : number; }
};

// Keeps both the variable index and the number parsed now, so Value() can choose between them on a
// later short call.
tagMACVALUEARG ValueArg(const tagMACPARAM& p) { return {p.variable, p.number}; }

// Tells a call without arguments from one with them. Empty text counts as blank, and so do spaces
// and tabs.
bool IsBlank(std::string_view args)
{
    for (char c : args)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

// A whole number within [lo, hi], else false.
bool WholeIn(double v, std::int64_t lo, std::int64_t hi, int& out)
{
    // NaN and infinity are refused before rounding, as they have no integer value.
    if (!std::isfinite(v))
        return false;
    // A fraction is rounded rather than refused. The limits are compared in 64 bits, so the cast
    // below is valid as long as the caller's limits fit an int. On failure out keeps its old
    // value.
    const std::int64_t n = RoundMacroValue(v);
    if (n < lo || n > hi)
        return false;
    out = static_cast<int>(n);
    return true;
}

// Lengths pass to macros in inches, while tools and apertures keep database units. The put side
// converts back with ToDbUnitsChecked, using the same unit arguments.
double Inches(double db) { return FromDbUnits(db, false, 0); }

// ---- GETAPINFO / PUTAPINFO --------------------------------------------------------------------

struct tagMACAPINFOVARS {
    int depth = 0;  // the call level whose variables the indices name
    bool given = false;  // a call with layer and D-code in this run
    bool values = false;  // a nine-argument call in this run
    tagMACVALUEARG layer, dcode;
    // Filled in argument order: shape, X size, Y size and type come first. The last three are
    // accepted and remembered, but ApInfo neither reads nor writes them.
    int value[7] = {-1, -1, -1, -1, -1, -1, -1};
};

// One record serves all the keywords handled by ApInfo, so a full GETAPINFO also supplies the
// variables for a blank PUTAPINFO at the same call level. EndMacroApToolCalls empties it.
tagMACAPINFOVARS& ApInfoVars()
{
    static CSessionValue<tagMACAPINFOVARS> vars(SessionTier::Commands, "macro.apInfoVars");
    return *vars;
}

// Works in three stages: bring the remembered variables up to date, resolve layer and D-code, then
// read or write the aperture. Input that cannot be resolved mostly returns quietly with status 0;
// a wrong call form is a syntax error.
bool ApInfo(const tagMACKEYWORD& keyword, std::string_view args)
{
    SetMacroStatus(0);
    // Anything but GETAPINFO writes, which is how EDITAP comes to act as a put.
    const bool put = std::string_view(keyword.keyword) != "GETAPINFO";
    tagMACAPINFOVARS& v = ApInfoVars();
    // There is a single record, not one per level. A full call in a called macro replaces the
    // caller's variables, and after the return the depths differ again, so the caller must make a
    // new full call.
    if (v.depth != MacroCallDepth())
        v = {};
    if (IsBlank(args)) {
        if (!v.given || !v.values)
            MacroError(kMacroSyntax, std::string(keyword.keyword) + " without variables in this run");
    } else {
        tagMACPARAMLIST list = MacroArgs(25, {kArgNumber, kArgNumber, kVarReal, kVarReal, kVarReal, kVarReal, kVarReal,
                                              kVarReal, kVarReal});
        const int n = ParseMacroArguments(list, args);
        if (n != 2 && n != 9)
            MacroError(kMacroSyntax, std::string(keyword.keyword) + " takes a layer, a D-code and seven variables");
        // The two-argument form changes only the layer and D-code and keeps the seven variables,
        // so they must have been given before.
        if (n == 2 && !v.values)
            MacroError(kMacroSyntax, std::string(keyword.keyword) + " without value variables in this run");
        // The record is changed only after the checks above have passed, so a call refused there
        // does not half-replace it.
        v.given = true;
        v.depth = MacroCallDepth();
        v.layer = ValueArg(list.params[0]);
        v.dcode = ValueArg(list.params[1]);
        if (n == 9) {
            v.values = true;
            // The value variables follow layer and D-code, so slot 0 comes from argument 2 and
            // slot 6 from argument 8.
            for (int i = 0; i < 7; ++i)
                v.value[i] = list.params[static_cast<size_t>(i) + 2].variable;
        }
    }
    CLayerTable* table = GetLayerTable();
    CApertureList* aps = table ? table->GetApertureList() : nullptr;
    int layer = 0;
    int d = 0;
    // Layer numbers are 1-based in macros and 0-based in the table. The layer is only checked for
    // existence; the aperture itself comes from the list shared by the whole table.
    if (!aps || !WholeIn(v.layer.Value(), 1, INT32_MAX, layer) || !table->IsValidLayer(layer - 1, false))
        return true;
    if (!WholeIn(v.dcode.Value(), INT32_MIN, INT32_MAX, d))
        return true;
    if (!put) {
        // An undefined D-code leaves the macro's variables untouched, so the macro has to look at
        // the status before using them.
        if (!aps->IsDefined(d))
            return true;
        SetRealVariable(v.value[0], aps->GetShape(d));
        // The custom name has no argument of its own and travels through a variable found by its
        // fixed name. Reading skips it if it is absent or not a string; writing a custom shape
        // stops with an error instead.
        if (const CCustomAp* custom = aps->GetCustomAp(d)) {
            const int name = FindMacroVariable("APINFOCUSTOMAPNAME");
            if (name >= 0 && MacroVariableAt(name).type == kVarString)
                SetStringVariable(name, custom->name);
        }
        const TPt<int> size = aps->GetSize(d);
        SetRealVariable(v.value[1], Inches(size.x));
        SetRealVariable(v.value[2], Inches(size.y));
        SetRealVariable(v.value[3], aps->GetType(d));
        SetMacroStatus(1);
        return true;
    }
    // Reading needs only a defined D-code, but writing may define a new one, so here the number is
    // checked against the permitted range.
    if (!CApertureList::InRange(d, false))
        return true;
    int shape = 0, x = 0, y = 0, type = 0;
    // All values are converted into locals before anything is changed. One bad value, such as a
    // negative size, returns with status 0 and the aperture as it was.
    if (!WholeIn(GetNumericVariable(v.value[0]), ApShapeRound, ApShapeCustom, shape) ||
        !ToDbUnitsChecked(GetNumericVariable(v.value[1]), false, 0, x) ||
        !ToDbUnitsChecked(GetNumericVariable(v.value[2]), false, 0, y) || x < 0 || y < 0 ||
        !WholeIn(GetNumericVariable(v.value[3]), INT32_MIN, INT32_MAX, type))
        return true;
    int definition = -1;
    if (shape == ApShapeCustom) {
        const int nameVar = FindMacroVariable("APINFOCUSTOMAPNAME");
        if (nameVar < 0)
            MacroError(kMacroUndefined, "$APINFOCUSTOMAPNAME");
        if (MacroVariableAt(nameVar).type != kVarString)
            MacroError(kMacroSyntax, "$APINFOCUSTOMAPNAME is not a string variable");
        const std::string name = GetStringVariable(nameVar);
        definition = aps->FindCustomAp(name);
        const CCustomAp* custom = definition >= 0 ? aps->GetCustomApAt(definition) : nullptr;
        // A definition without a graphic counts as not found. A usable one supplies its own width
        // and height in place of the sizes the macro gave.
        if (custom && custom->graphic) {
            x = custom->GetWidth();
            y = custom->GetHeight();
        } else {
            AddLogLine("Custom aperture " + name + " not found.", LOG_WARNING);
            // The write still goes ahead, as a round aperture with the macro's sizes, and can end
            // with status 1. Only the log tells that the name was not found.
            shape = ApShapeRound;
            definition = -1;
        }
    }
    if (!aps->SetShape(d, shape, x, y, type, definition))
        return true;
    // Reached only when SetShape accepted the values, so a refused write neither marks the list as
    // modified nor refreshes the layer bar.
    aps->SetModified(true);
    LayerBarChanged();
    SetMacroStatus(1);
    return true;
}

// ---- GETDCODEINFO / PUTDCODEINFO --------------------------------------------------------------

enum DCodeSlot { kDShape, kDCustom, kDXSize, kDYSize, kDType, kDUsed, kDFlags, kDRotation, kDScratch, kDSlots };

// Remembers the last full call of GETDCODEINFO or PUTDCODEINFO. The slots are indexed by
// DCodeSlot, and -1 marks one without a variable.
struct tagMACDCODEINFOVARS {
    int depth = 0;
    bool given = false;  // a nine- or ten-argument call in this run
    bool rotationForm = false;  // set by the run's first ten-argument call
    tagMACVALUEARG dcode;
    int value[kDSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// Shared by the get and the put keyword, and emptied by EndMacroApToolCalls together with the
// other records.
tagMACDCODEINFOVARS& DCodeInfoVars()
{
    static CSessionValue<tagMACDCODEINFOVARS> vars(SessionTier::Commands, "macro.dcodeInfoVars");
    return *vars;
}

// Brings the record up to date and hands back the D-code for this call. A blank call repeats the
// remembered D-code, one argument names another, and nine or ten arguments name the variables as
// well.
void ReadDCodeInfoCall(const tagMACKEYWORD& keyword, std::string_view args, double& dcode)
{
    tagMACDCODEINFOVARS& v = DCodeInfoVars();
    if (v.depth != MacroCallDepth())
        v = {};
    const std::string name = keyword.keyword;
    if (IsBlank(args)) {
        if (!v.given)
            MacroError(kMacroSyntax, name + " without variables in this run");
        // If the D-code was given as a variable, its present value is used, so a macro can loop by
        // changing the variable and repeating the blank call.
        dcode = v.dcode.Value();
        return;
    }
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber, kVarReal, kVarString, kVarReal, kVarReal, kVarReal, kVarReal,
                                          kVarReal, kVarReal, kVarReal});
    const int n = ParseMacroArguments(list, args);
    if (n != 1 && n != 9 && n != 10)
        MacroError(kMacroSyntax, name + ": invalid parameter count");
    if (n == 1 && !v.given)
        MacroError(kMacroSyntax, name + " without value variables in this run");
    dcode = list.params[0].number;
    // A one-argument D-code serves this call only. After a full call for 10 and a short one for
    // 20, a blank call works on 10 again.
    if (n == 1)
        return;
    v.given = true;
    v.depth = MacroCallDepth();
    v.dcode = ValueArg(list.params[0]);
    // Copies shape, custom name, both sizes, type, use count and flags, which sit at arguments 1
    // to 7 in every full form. What arguments 8 and 9 mean depends on the form and is settled
    // below.
    for (int i = 0; i < kDRotation; ++i)
        v.value[i] = list.params[static_cast<size_t>(i) + 1].variable;
    // With ten arguments the rotation comes before the scratch value. The form is remembered, as
    // it changes how a later nine-argument call is read.
    if (n == 10) {
        v.rotationForm = true;
        v.value[kDRotation] = list.params[8].variable;
        v.value[kDScratch] = list.params[9].variable;
    } else if (v.rotationForm) {
        v.value[kDRotation] = list.params[8].variable;  // the scratch of the ten-argument call stays
    } else {
        // Without an earlier ten-argument call the ninth argument is the scratch value and there
        // is no rotation variable.
        v.value[kDRotation] = -1;
        v.value[kDScratch] = list.params[8].variable;
    }
}

// The custom definition named for shape 14, or -1 with the warning (the shape becomes round).
int CustomDefinitionFor(CApertureList& aps, const std::string& name, int& shape, int& x, int& y)
{
    const int definition = aps.FindCustomAp(name);
    const CCustomAp* custom = definition >= 0 ? aps.GetCustomApAt(definition) : nullptr;
    // x and y are replaced only when a usable definition is found, so the round fallback keeps the
    // sizes the caller passed in.
    if (custom && custom->graphic) {
        x = custom->GetWidth();
        y = custom->GetHeight();
        return definition;
    }
    AddLogLine("Custom aperture " + name + " not found.", LOG_WARNING);
    shape = ApShapeRound;
    return -1;
}

// Gets or puts one aperture through the variables ReadDCodeInfoCall has recorded. An unusable
// D-code or value returns with status 0; a wrong call form has already stopped the macro there.
bool DCodeInfo(const tagMACKEYWORD& keyword, std::string_view args)
{
    SetMacroStatus(0);
    const bool put = std::string_view(keyword.keyword) == "PUTDCODEINFO";
    double number = 0;
    ReadDCodeInfoCall(keyword, args, number);
    const tagMACDCODEINFOVARS& v = DCodeInfoVars();
    CLayerTable* table = GetLayerTable();
    CApertureList* aps = table ? table->GetApertureList() : nullptr;
    int d = 0;
    if (!aps || !WholeIn(number, INT32_MIN, INT32_MAX, d))
        return true;
    // -1 means the run has not used the ten-argument form, and rotation is then neither reported
    // nor read.
    const int rotationVar = v.rotationForm ? v.value[kDRotation] : -1;
    if (!put) {
        CAperture* ap = aps->IsDefined(d) ? aps->GetAt(d) : nullptr;
        if (!ap)
            return true;
        SetRealVariable(v.value[kDShape], ap->GetShapeType());
        // For an aperture without a custom definition the name variable keeps its old text.
        if (const CCustomAp* custom = aps->GetCustomAp(d))
            SetStringVariable(v.value[kDCustom], custom->name);
        SetRealVariable(v.value[kDXSize], Inches(ap->GetWidth()));
        SetRealVariable(v.value[kDYSize], Inches(ap->GetHeight()));
        SetRealVariable(v.value[kDType], ap->GetType());
        SetRealVariable(v.value[kDUsed], ap->GetUseCount());
        SetRealVariable(v.value[kDFlags], ap->GetFlags());
        // Rotation is kept in thousandths: a stored 45000 reads as 45.
        if (rotationVar >= 0)
            SetRealVariable(rotationVar, ap->GetRotation() / 1000.0);
        // Only the low 16 bits are reported, matching the 16-bit value the put side stores.
        SetRealVariable(v.value[kDScratch], ap->GetWord(0) & 0xFFFF);
        SetMacroStatus(1);
        return true;
    }
    if (!CApertureList::InRange(d, false))
        return true;
    int shape = 0, x = 0, y = 0, type = 0, rotation = 0;
    // As in ApInfo, everything is checked before the aperture list is touched. The use count and
    // the flags are reported by the get but not read here.
    if (!WholeIn(GetNumericVariable(v.value[kDShape]), ApShapeRound, ApShapeCustom, shape) ||
        !ToDbUnitsChecked(GetNumericVariable(v.value[kDXSize]), false, 0, x) ||
        !ToDbUnitsChecked(GetNumericVariable(v.value[kDYSize]), false, 0, y) || x < 0 || y < 0 ||
        !WholeIn(GetNumericVariable(v.value[kDType]), INT32_MIN, INT32_MAX, type))
        return true;
    if (rotationVar >= 0) {
        // Cut towards zero, not rounded: 12.3456 gives 12345. The test below keeps the value
        // within int before the cast.
        const double thousandths = std::trunc(GetNumericVariable(rotationVar) * 1000);
        if (!std::isfinite(thousandths) || std::fabs(thousandths) > INT32_MAX)
            return true;
        rotation = static_cast<int>(thousandths);
    }
    const double scratchValue = GetNumericVariable(v.value[kDScratch]);
    // 9e18 lies just below the 64-bit limit of about 9.22e18, so the cast to int64 is defined.
    // Narrowing to 16 bits then wraps: 65537 is stored as 1 and -1 as 65535.
    if (!std::isfinite(scratchValue) || std::fabs(scratchValue) > 9e18)
        return true;
    const auto scratch = static_cast<std::uint16_t>(static_cast<std::int64_t>(scratchValue));
    int definition = -1;
    // May change shape, x and y as well as returning the definition, so it has to run before
    // SetShape. An unknown name turns the shape to round.
    if (shape == ApShapeCustom)
        definition = CustomDefinitionFor(*aps, GetStringVariable(v.value[kDCustom]), shape, x, y);
    if (!aps->SetShape(d, shape, x, y, type, definition))
        return true;
    CAperture* ap = aps->GetAt(d);
    // Done after SetShape has accepted the D-code. Without a rotation variable this writes 0, so a
    // nine-argument put clears a rotation the aperture had.
    ap->SetRotation(rotation);
    ap->SetWord(0, scratch);
    aps->SetModified(true);
    LayerBarChanged();
    SetMacroStatus(1);
    return true;
}

// ---- GETDCODEUSE ------------------------------------------------------------------------------

// A layer or D-code given as a number, an expression or a quoted text.
double NumberOf(const tagMACPARAM& p)
{
    // Text is read up to the first character that does not belong to a number; text that does not
    // begin with a number counts as 0.
    if (p.kind & (kArgQuoted | kVarString))
        return std::strtod(p.value.c_str(), nullptr);
    return p.number;
}

// Counts by walking the items of the chosen layers instead of using the aperture's stored use
// count, so flashes and draws can be told apart and limited to one layer.
bool DCodeUse(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    tagMACPARAMLIST list =
        MacroArgs(7, {kArgAnyGiven, kArgAnyGiven, kVarReal, kVarReal, kVarReal, kVarReal, kVarReal});
    ParseMacroArguments(list, args);
    CLayerTable* table = GetLayerTable();
    const double layerNumber = NumberOf(list.params[0]);
    int layer = 0;
    const bool wholeLayer = WholeIn(layerNumber, INT32_MIN, INT32_MAX, layer);
    // Layer 0 means all layers; another number must name an existing one. Unlike most failures
    // here, a bad layer stops the macro.
    if (!table || !wholeLayer || (layer != 0 && !table->IsValidLayer(layer - 1, false))) {
        // A number beyond the integers is shown as written.
        const tagMACPARAM& p = list.params[0];
        const std::string shown = wholeLayer ? std::to_string(layer) : (p.text.empty() ? p.value : p.text);
        MacroError(kMacroSyntax, "GetDCodeUse invalid layer number: " + shown);
    }
    CApertureList* aps = table->GetApertureList();
    int d = 0;
    // These starting values are what the macro receives when the D-code is not defined: shape -1
    // and zeros.
    int shape = -1;
    double xSize = 0, ySize = 0;
    std::int64_t flashes = 0, draws = 0;
    // The tests run from left to right: the list must exist and the number must be whole before d
    // is used to look anything up.
    const bool counted = aps && WholeIn(NumberOf(list.params[1]), INT32_MIN, INT32_MAX, d) && aps->IsDefined(d) &&
                         aps->IsShapeDefined(d);
    if (counted) {
        const CAperture* ap = aps->GetAt(d);
        shape = ap->GetShapeType();
        xSize = Inches(ap->GetWidth());
        ySize = Inches(ap->GetHeight());
        // The range is half open. Layer 3 gives first 2 and last 3, so one layer is visited; 0
        // gives the whole table.
        const int first = layer == 0 ? 0 : layer - 1;
        const int last = layer == 0 ? table->GetCount() : layer;
        for (int i = first; i < last; ++i) {
            const CLayer* l = table->GetLayer(i);
            for (std::int64_t k = 0; l && k < l->GetSlotCount(); ++k) {
                const CItemSlot* slot = l->GetSlot(k);
                // Empty slots, dead items and items that are not Gerber items give null here and
                // are skipped.
                const auto* item = slot && slot->HasLiveItem() ? dynamic_cast<const CDbGerber*>(slot->item) : nullptr;
                if (!item || item->GetDCode() != d)
                    continue;
                if (item->GetType() == ITEM_FLASH) {
                    ++flashes;
                    continue;
                }
                const auto* poly = item->GetType() == ITEM_POLY ? dynamic_cast<const CDbPoly*>(item) : nullptr;
                // Polygons whose outline is marked as raster count neither as flashes nor as
                // draws.
                if (poly && poly->GetOutline() && (poly->GetOutline()->GetFlags() & POLY_RASTER))
                    continue;
                // Whatever else carries the D-code is a draw, including polygons that are not
                // raster.
                ++draws;
            }
        }
    }
    // The variables are written even when nothing was counted, so none keeps a value from an
    // earlier call. The status tells the two cases apart.
    SetRealVariable(list.params[2].variable, shape);
    SetRealVariable(list.params[3].variable, xSize);
    SetRealVariable(list.params[4].variable, ySize);
    SetRealVariable(list.params[5].variable, static_cast<double>(flashes));
    SetRealVariable(list.params[6].variable, static_cast<double>(draws));
    SetMacroStatus(counted ? 1 : 0);
    return true;
}

// ---- LOADCUSTOMAP -----------------------------------------------------------------------------

bool LoadCustomAp(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    tagMACPARAMLIST list = MacroArgs(25, {kArgText, kArgText});
    const int n = ParseMacroArguments(list, args);
    if (n < 1 || n > 2)
        MacroError(kMacroSyntax, "LOADCUSTOMAP takes a file name and a custom aperture name");
    // The import function is not handed a list, so this makes sure the design has one before the
    // file is read.
    if (!GetLayerTable() || !GetLayerTable()->GetApertureList())
        return true;
    const std::string& name = list.params[1].value;
    // A missing or empty name is passed on as null. Only a result of 1 counts as success.
    const bool read = ImportCustomApertureFile(list.params[0].value, n == 2 && !name.empty() ? name.c_str() : nullptr) == 1;
    if (read) {
        GetLayerTable()->GetApertureList()->SetModified(true);
        LayerBarChanged();
    }
    SetMacroStatus(read ? 1 : 0);
    return true;
}

// ---- NC tools ---------------------------------------------------------------------------------

// The tool table of the active layer; stops the macro without one.
CNCToolTable& ActiveToolTable()
{
    // ActiveLayer is already a 0-based index and is used without the -1 that macro layer numbers
    // need. Each link may be absent, and all such cases end in the same message, so callers get a
    // valid reference.
    CLayerTable* table = GetLayerTable();
    const int active = GetDesignEnv().ActiveLayer;
    CLayer* layer = table && table->IsValidLayer(active, false) ? table->GetLayer(active) : nullptr;
    CNCToolTable* tools = layer ? layer->GetNCToolTable() : nullptr;
    if (!tools)
        MacroMessageError("NC Tool Table unknown, make the active layer an NC layer prior to this line.");
    return *tools;
}

// The variables of one get/put pair's last full call.
struct tagMACNCTOOLVARS {
    int depth = 0;
    bool given = false;
    // Set once the value variables are known; a call with only a tool number, or a blank one,
    // needs it.
    bool values = false;
    bool tenForm = false;  // the export pair's two further values
    tagMACVALUEARG tool;
    // Thirteen slots fit the longest form, that of the design data. A shorter full call overwrites
    // only the first slots, so later ones may hold indices from an earlier call.
    int value[13] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Marks how many slots are current. Code that uses optional slots has to test against it, not
    // only against -1.
    int count = 0;  // value variables of the full call
};

// Each get/put pair has its own record, so a full GETTOOLINFO does not serve a blank
// GETNCTOOLEXPORTDATA.
enum ToolPair { kToolInfo, kExportData, kDesignData, kToolPairs };

struct tagMACNCTOOLRECORDS {
    tagMACNCTOOLVARS pair[kToolPairs];
};

// The three records live in one session value and are cleared together at the end of a run.
tagMACNCTOOLRECORDS& ToolVars()
{
    static CSessionValue<tagMACNCTOOLRECORDS> vars(SessionTier::Commands, "macro.ncToolVars");
    return *vars;
}

// Reads the call into the pair's record; the counts of a full call (value variables) are given.
// The tool number of the call, or -1 for a call that cannot name one.
tagMACNCTOOLVARS& ReadToolCall(const tagMACKEYWORD& keyword, std::string_view args, ToolPair pair,
                               std::initializer_list<int> fullCounts, std::initializer_list<int> masks)
{
    // The depth is kept per pair, so a call in another macro level drops only the record of the
    // pair it uses.
    tagMACNCTOOLVARS& v = ToolVars().pair[pair];
    if (v.depth != MacroCallDepth())
        v = {};
    if (IsBlank(args)) {
        if (!v.given || !v.values)
            MacroError(kMacroSyntax, std::string(keyword.keyword) + " without variables in this run");
        return v;
    }
    tagMACPARAMLIST list = MacroArgs(25, masks);
    const int n = ParseMacroArguments(list, args);
    bool full = false;
    // The counts passed in leave out the tool number: 4 accepts a call with five arguments.
    for (int c : fullCounts)
        full = full || n == c + 1;
    if (n != 1 && !full)
        MacroError(kMacroSyntax, std::string(keyword.keyword) + ": invalid parameter count");
    if (n == 1 && !v.values)
        MacroError(kMacroSyntax, std::string(keyword.keyword) + " without value variables in this run");
    v.given = true;
    v.depth = MacroCallDepth();
    // A one-argument call replaces the remembered tool, so a later blank call repeats that tool.
    // This differs from the D-code record, where a single argument is not kept.
    v.tool = ValueArg(list.params[0]);
    if (full) {
        v.values = true;
        v.count = n - 1;
        // Slot i takes argument i + 1, as argument 0 is the tool number.
        for (int i = 0; i < v.count; ++i)
            v.value[i] = list.params[static_cast<size_t>(i) + 1].variable;
    }
    return v;
}

// GETTOOLINFO / PUTTOOLINFO tool[, size, type, legend, colour].
bool ToolInfo(const tagMACKEYWORD& keyword, std::string_view args)
{
    SetMacroStatus(0);
    const bool put = std::string_view(keyword.keyword) == "PUTTOOLINFO";
    tagMACNCTOOLVARS& v =
        ReadToolCall(keyword, args, kToolInfo, {4}, {kArgNumber, kVarReal, kVarReal, kVarReal, kVarString});
    int number = 0;
    // Checked before the tool table is looked up, so a wrong number is reported even when the
    // active layer has no table.
    if (!WholeIn(v.tool.Value(), 1, 999, number))
        MacroError(kMacroDataError, std::string(keyword.keyword) + ": tool number out of range 1-999");
    CNCToolTable& tools = ActiveToolTable();
    CNCTool* tool = tools.FindTool(number);
    if (!put) {
        const CNCTool empty;
        // A missing tool is reported as size 0, type 0 and the name of colour 0, with status 1.
        // The macro cannot tell it from the status.
        const CNCTool& t = tool ? *tool : empty;
        SetRealVariable(v.value[0], Inches(tool ? t.size : 0));
        // The type is a plating flag here: 1 for a non-plated tool, 0 otherwise. The put below
        // reads zero as plated and anything else as non-plated.
        SetRealVariable(v.value[1], tool && t.usage == NC_USAGE_NONPLATED ? 1 : 0);
        // The legend variable receives 0, and the put does not read it. The legend text goes
        // through the design data keywords instead.
        SetRealVariable(v.value[2], 0);
        SetStringVariable(v.value[3], ColorName(tool ? t.color : 0));
        SetMacroStatus(1);
        return true;
    }
    int size = 0;
    // The size is checked before a tool is added, so a refused value does not leave a new default
    // tool in the table.
    if (!ToDbUnitsChecked(GetNumericVariable(v.value[0]), false, 0, size) || size < 0)
        return true;
    if (!tool)
        tool = tools.AddDefaultTool(number);
    if (!tool)
        return true;
    tool->size = size;
    tool->usage = IsMacroZero(GetNumericVariable(v.value[1])) ? NC_USAGE_PLATED : NC_USAGE_NONPLATED;
    tool->color = ColorIndexFromName(GetStringVariable(v.value[3]));
    tools.SetChanged(true);
    SetMacroStatus(1);
    return true;
}

// A rate of the macro (inches per minute) as stored; false beyond what a tool keeps.
bool RateOf(double inchesPerMinute, double& out)
{
    // 60 inches per minute becomes 60 * 2540000 / 60 = 2540000 units per second. With the limit
    // below, rates up to about 2.36e10 inches per minute pass.
    const double r = inchesPerMinute * kRateFactor;
    if (!std::isfinite(r) || std::fabs(r) > 1e15)
        return false;
    out = r;
    return true;
}

// GETNCTOOLEXPORTDATA / PUTNCTOOLEXPORTDATA tool[, plunge, retract, feed, RPM, depth offset,
// maximum hits, link tool[, value 9, value 10]].
bool ExportData(const tagMACKEYWORD& keyword, std::string_view args)
{
    SetMacroStatus(0);
    const bool put = std::string_view(keyword.keyword) == "PUTNCTOOLEXPORTDATA";
    const bool blank = IsBlank(args);
    tagMACNCTOOLVARS& v = ReadToolCall(keyword, args, kExportData, {7, 9},
                                       {kArgNumber, kVarReal, kVarReal, kVarReal, kVarReal, kVarReal, kVarReal,
                                        kVarReal, kVarReal, kVarReal});
    // A full call with nine values is needed before the two further ones are used. A later call
    // with only a tool number, or a blank one, keeps them.
    if (!blank && v.count == 9)
        v.tenForm = true;
    // The count is tested as well, because a later seven-value call leaves tenForm set but no
    // longer names the two extra variables.
    const bool ten = v.tenForm && v.count == 9;
    int number = 0;
    // A blank call takes the tool from its variable. If the remembered tool was a plain number, 0
    // is used and not that number. The range is not limited to 1-999 as it is for the other tool
    // keywords.
    if (!WholeIn(blank && v.tool.variable < 0 ? 0 : v.tool.Value(), INT32_MIN, INT32_MAX, number))
        return true;
    CNCToolTable& tools = ActiveToolTable();
    CNCTool* tool = tools.FindTool(number);
    if (!put) {
        // Unlike GETTOOLINFO, a missing tool leaves the variables as they are and the status at 0.
        if (!tool)
            return true;
        // Rates are stored per second in database units; dividing by the factor used in RateOf
        // gives inches per minute again.
        SetRealVariable(v.value[0], tool->plungeRate / kRateFactor);
        SetRealVariable(v.value[1], tool->retractRate / kRateFactor);
        SetRealVariable(v.value[2], tool->feedRate / kRateFactor);
        SetRealVariable(v.value[3], tool->rpm);
        SetRealVariable(v.value[4], Inches(tool->depthOffset));
        SetRealVariable(v.value[5], tool->maxHits);
        SetRealVariable(v.value[6], tool->linkTool);
        if (ten) {
            SetRealVariable(v.value[7], tool->dwell);
            SetRealVariable(v.value[8], tool->tType);
        }
        SetMacroStatus(1);
        return true;
    }
    double plunge = 0, retract = 0, feed = 0;
    int rpm = 0, depth = 0, maxHits = 0, link = 0, dwell = 0, tType = 0;
    // Each value is converted into a local first. A failure at any of them returns before a tool
    // is added or changed.
    if (!RateOf(GetNumericVariable(v.value[0]), plunge) || !RateOf(GetNumericVariable(v.value[1]), retract) ||
        !RateOf(GetNumericVariable(v.value[2]), feed) ||
        !WholeIn(GetNumericVariable(v.value[3]), INT32_MIN, INT32_MAX, rpm) ||
        !ToDbUnitsChecked(GetNumericVariable(v.value[4]), false, 0, depth) ||
        !WholeIn(GetNumericVariable(v.value[5]), INT32_MIN, INT32_MAX, maxHits) ||
        !WholeIn(GetNumericVariable(v.value[6]), INT32_MIN, INT32_MAX, link))
        return true;
    if (ten && (!WholeIn(GetNumericVariable(v.value[7]), INT32_MIN, INT32_MAX, dwell) ||
                !WholeIn(GetNumericVariable(v.value[8]), INT32_MIN, INT32_MAX, tType)))
        return true;
    if (!tool)
        tool = tools.AddDefaultTool(number);
    if (!tool)
        return true;
    tool->plungeRate = plunge;
    tool->retractRate = retract;
    tool->feedRate = feed;
    tool->rpm = rpm;
    tool->depthOffset = depth;
    tool->maxHits = maxHits;
    tool->linkTool = link;
    // In the shorter form these two fields of an existing tool stay as they were.
    if (ten) {
        tool->dwell = dwell;
        tool->tType = tType;
    }
    tools.SetChanged(true);
    SetMacroStatus(1);
    return true;
}

// A tool number of the NC keywords: 1-999, else a data error.
int ToolNumberOf(double value, const char* keyword)
{
    int number = 0;
    // The value is rounded before the range test, and a number outside it stops the macro instead
    // of returning with status 0.
    if (!WholeIn(value, 1, 999, number))
        MacroError(kMacroDataError, std::string(keyword) + ": tool number out of range 1-999");
    return number;
}

// Type and usage as the design data take them: 1 or 2, anything else 0.
int OneOrTwo(double value)
{
    // A value that is not finite is turned to 0 before rounding.
    const std::int64_t n = std::isfinite(value) ? RoundMacroValue(value) : 0;
    return n == 1 || n == 2 ? static_cast<int>(n) : 0;
}

// The order matches the arguments after the tool number, because ReadToolCall fills the slots by
// position. Moving a name here would make DesignData use the wrong variable. The last entry is the
// hit count slot, not the number of slots.
enum DesignSlot {
    kTSize, kTType, kTUsage, kTLegend, kTMask, kTPilot, kTOrder, kTColor, kTPattern,
    kTFinished, kTPlus, kTMinus, kTCount
};

// GETNCTOOLDESIGNDATA / PUTNCTOOLDESIGNDATA tool[, size, type, usage, legend, mask size, pilot
// tool, export order, colour, pattern name[, finished hole size[, plus tol[, minus tol[, count]]]]].
bool DesignData(const tagMACKEYWORD& keyword, std::string_view args)
{
    SetMacroStatus(0);
    const bool put = std::string_view(keyword.keyword) == "PUTNCTOOLDESIGNDATA";
    tagMACNCTOOLVARS& v = ReadToolCall(keyword, args, kDesignData, {9, 10, 11, 12, 13},
                                       {kArgNumber, kVarReal, kVarReal, kVarReal, kVarString, kVarReal, kVarReal,
                                        kVarReal, kVarString, kVarString, kVarReal, kVarReal, kVarReal, kVarReal});
    const int number = ToolNumberOf(v.tool.Value(), keyword.keyword);
    CNCToolTable& tools = ActiveToolTable();
    CNCTool* tool = tools.FindTool(number);
    // True when the current full call named this optional slot. The count test keeps out indices
    // left by an earlier, longer call.
    const auto given = [&](int slot) { return slot < v.count && v.value[slot] >= 0; };
    if (!put) {
        if (!tool)
            return true;
        SetRealVariable(v.value[kTSize], Inches(tool->size));
        SetRealVariable(v.value[kTType], tool->type);
        SetRealVariable(v.value[kTUsage], tool->usage);
        SetStringVariable(v.value[kTLegend], tool->GetLegendText());
        SetRealVariable(v.value[kTMask], Inches(tool->maskSize));
        SetRealVariable(v.value[kTPilot], tool->pilotTool);
        SetRealVariable(v.value[kTOrder], tool->exportOrder);
        // Colour 0 is reported as empty text here, whereas GETTOOLINFO passes 0 to ColorName.
        SetStringVariable(v.value[kTColor], tool->color ? ColorName(tool->color) : std::string());
        SetStringVariable(v.value[kTPattern], tool->GetPatternName());
        if (given(kTFinished))
            SetRealVariable(v.value[kTFinished], Inches(tool->finishedSize));
        if (given(kTPlus))
            SetRealVariable(v.value[kTPlus], Inches(tool->tolPlus));
        if (given(kTMinus))
            SetRealVariable(v.value[kTMinus], Inches(tool->tolMinus));
        // The hit count is only reported; the put side does not read this variable.
        if (given(kTCount))
            SetRealVariable(v.value[kTCount], tool->hitCount);
        SetMacroStatus(1);
        return true;
    }
    int size = 0, mask = 0, pilot = 0, order = 0, finished = 0, plus = 0, minus = 0;
    if (!ToDbUnitsChecked(GetNumericVariable(v.value[kTSize]), false, 0, size) || size < 0 ||
        !ToDbUnitsChecked(GetNumericVariable(v.value[kTMask]), false, 0, mask) || mask < 0 ||
        !WholeIn(GetNumericVariable(v.value[kTPilot]), INT32_MIN, INT32_MAX, pilot) ||
        !WholeIn(GetNumericVariable(v.value[kTOrder]), INT32_MIN, INT32_MAX, order))
        return true;
    // The optional values are converted only when their variables were given. The tool is still
    // untouched at this point, so a bad tolerance changes nothing.
    if ((given(kTFinished) && !ToDbUnitsChecked(GetNumericVariable(v.value[kTFinished]), false, 0, finished)) ||
        (given(kTPlus) && !ToDbUnitsChecked(GetNumericVariable(v.value[kTPlus]), false, 0, plus)) ||
        (given(kTMinus) && !ToDbUnitsChecked(GetNumericVariable(v.value[kTMinus]), false, 0, minus)))
        return true;
    const std::string patternName = GetStringVariable(v.value[kTPattern]);
    CLayerTable* table = GetLayerTable();
    CApertureList* aps = table ? table->GetApertureList() : nullptr;
    const CCustomAp* pattern = nullptr;
    if (!patternName.empty() && aps) {
        const int index = aps->FindCustomAp(patternName);
        pattern = index >= 0 ? aps->GetCustomApAt(index) : nullptr;
    }
    if (!tool)
        tool = tools.AddDefaultTool(number);
    if (!tool)
        return true;
    const int usage = OneOrTwo(GetNumericVariable(v.value[kTUsage]));
    // Compared before the new values are assigned, as afterwards the difference would be gone.
    // Changing the size or usage of a tool with hits marks the nets as out of date; a tool without
    // hits does not.
    if (tool->hitCount > 0 && (usage != tool->usage || size != tool->size) && table)
        table->netsOutOfDate = 1;
    tool->size = size;
    tool->type = OneOrTwo(GetNumericVariable(v.value[kTType]));
    tool->usage = usage;
    tool->SetLegend(GetStringVariable(v.value[kTLegend]).c_str());
    tool->maskSize = mask;
    tool->pilotTool = pilot;
    tool->exportOrder = order;
    tool->color = ColorIndexFromName(GetStringVariable(v.value[kTColor]));
    // Empty text removes the pattern. A name not found in the aperture list leaves the present
    // pattern in place, as does the name the tool already has.
    if (patternName.empty()) {
        tool->SetPattern(nullptr);
    } else if (pattern && !SameNoCase(patternName, tool->GetPatternName())) {
        // The tool is given a new copy, so it does not point at the definition held by the
        // aperture list.
        tool->SetPattern(new CCustomAp(*pattern));
    }
    // Values that were not given keep what the tool had, so a nine-value put does not clear the
    // finished size or the tolerances.
    if (given(kTFinished))
        tool->finishedSize = finished;
    if (given(kTPlus))
        tool->tolPlus = plus;
    if (given(kTMinus))
        tool->tolMinus = minus;
    tools.SetChanged(true);
    SetMacroStatus(1);
    return true;
}

// ADDNCTOOLTABLE name: a literal naming an existing table adds nothing; a variable gets a unique
// name made from it.
bool AddToolTable(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    if (ParseMacroArguments(list, args) != 1)
        MacroError(kMacroSyntax, "ADDNCTOOLTABLE takes a table name");
    CLayerTable* table = GetLayerTable();
    if (!table)
        return true;
    std::string name = list.params[0].value;
    // An existing name is handled by how it was given. A literal returns with status 0 and no new
    // table.
    if (table->FindNCToolTable(name.c_str())) {
        if (list.params[0].variable < 0)
            return true;
        name = table->MakeUniqueToolTableName(name.c_str());
        // The changed name is written back to the macro's variable, so that following lines can
        // refer to the table actually made.
        SetStringVariable(list.params[0].variable, name);
    }
    if (!table->NewNCToolTable(name.c_str(), NC_TOOL_BOTH))
        MacroError(kMacroNoMemory);
    SetMacroStatus(1);
    return true;
}

// ---- D-code and tool table keywords with their own work ---------------------------------------

CApertureList* DesignApertures()
{
    CLayerTable* table = GetLayerTable();
    return table ? table->GetApertureList() : nullptr;
}

// GETLASTDCODE $var: the highest defined D-code, counted again. $STATUS stays.
bool LastDCode(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kVarReal | kArgMustExist});
    ParseMacroArguments(list, args);
    CApertureList* aps = DesignApertures();
    // Without a design the variable receives 0.
    SetRealVariable(list.params[0].variable, aps ? aps->UpdateLastDCode() : 0);
    return true;
}

// GETFREEDCODE $var: the first unused user D-code, 0 when every one is used.
bool FreeDCode(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kVarReal | kArgMustExist});
    ParseMacroArguments(list, args);
    CApertureList* aps = DesignApertures();
    // Both a missing design and a full list end as 0 in the variable with status 0, since only a
    // positive D-code counts as free.
    const int d = aps ? aps->GetFreeDCode() : -1;
    SetRealVariable(list.params[0].variable, d > 0 ? d : 0);
    SetMacroStatus(d > 0 ? 1 : 0);
    return true;
}

// COMPACTAPLIST yes/no: the list compacted (yes: unused D-codes dropped first); when D-codes in use
// moved, the layers' items follow. $STATUS is the compaction's.
bool CompactApList(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING setting = FirstMacroSetting(args, 1);
    CApertureList* aps = DesignApertures();
    tagCOMPACTRESULT result;
    // On failure nothing further is refreshed, and this function leaves the status alone.
    if (!aps || !aps->CompactApertureList(result, setting.truth ? 1 : 0))
        return true;
    // The items must take over the new numbers before the usage is counted, or the counts would be
    // made against the old D-codes.
    if (result.usedMoved)
        RemapLayerDCodes();
    aps->CountUsage();
    aps->UpdateLastDCode();
    aps->SetModified(true);
    UpdateNavigatorApertures();
    LayerBarChanged();
    return true;
}

// FLATTENCUSTOM ["<name>"]: that custom definition (none of the name: nothing), or all of them.
bool FlattenCustom(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgText});
    const int n = ParseMacroArguments(list, args);
    if (n > 1)
        MacroError(kMacroSyntax, "FLATTENCUSTOM takes one custom aperture name");
    CApertureList* aps = DesignApertures();
    if (!aps)
        return true;
    int index = -1;
    if (n == 1) {
        index = aps->FindCustomAp(list.params[0].value);
        // The return is needed: passing the -1 of an unknown name on to FlattenCustomAps would
        // flatten all definitions.
        if (index < 0)
            return true;
    }
    if (aps->FlattenCustomAps(index)) {
        aps->SetModified(true);
        LayerBarChanged();
    }
    return true;
}

// FLATTENDCODE [<D-code>]: that user D-code's aperture (undefined: nothing), or all of them,
// becomes its flattened custom copy.
bool FlattenDCode(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n > 1)
        MacroError(kMacroSyntax, "FLATTENDCODE takes one D-code");
    CApertureList* aps = DesignApertures();
    if (!aps)
        return true;
    // -1 asks for all D-codes, so an unusable argument must return below and not fall through with
    // this value.
    int dcode = -1;
    if (n == 1) {
        const double v = list.params[0].number;
        // The number must be whole as given and within the user range: 20.5 is ignored, not
        // rounded.
        if (!std::isfinite(v) || v < kFirstUserDCode || v > kLastUserDCode || v != std::trunc(v))
            return true;
        dcode = static_cast<int>(v);
        if (!aps->IsDefined(dcode))
            return true;
    }
    const bool done = aps->FlattenDcodes(dcode);
    // The list is marked and the views refreshed whatever the result, so the display is brought up
    // to date even when an aperture could not be flattened. That case only adds a warning to the
    // log.
    aps->SetModified(true);
    UpdateNavigatorApertures();
    UpdateNavigatorCustomApertures();
    LayerBarChanged();
    if (!done)
        AddLogLine("FLATTENDCODE: an aperture could not be flattened.", LOG_WARNING);
    return true;
}

// DELETENCTOOLTABLE "<name>".
bool DeleteToolTable(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    CLayerTable* table = GetLayerTable();
    // Status 0 covers both a missing design and a table that was not deleted; neither stops the
    // macro.
    SetMacroStatus(table && table->DeleteNCToolTableByName(list.params[0].value.c_str()) ? 1 : 0);
    return true;
}

bool DeleteUnusedToolTables(const tagMACKEYWORD&, std::string_view)
{
    CLayerTable* table = GetLayerTable();
    // The status carries the result of DeleteUnusedToolTables itself, or 0 without a design.
    SetMacroStatus(table ? table->DeleteUnusedToolTables() : 0);
    return true;
}

// DELETENCTOOL n: the tool goes when no drill or mill item uses it.
bool DeleteTool(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    // strtod needs a terminated string, which a string_view does not promise, hence the copy.
    const std::string text(args);
    const double value = std::strtod(text.c_str(), nullptr);
    // The fraction is cut off before the range test: 5.9 names tool 5, and 0.5 becomes 0 and is
    // refused.
    const int number = ToolNumberOf(std::trunc(value), "DELETENCTOOL");
    CNCToolTable& tools = ActiveToolTable();
    CNCTool* tool = tools.FindTool(number);
    // Both kinds of use have to be ruled out, as items would otherwise refer to a tool number that
    // is gone. A tool in use, like an unknown one, leaves status 0.
    if (!tool || IsToolUsedByDrills(tools, number) || IsToolUsedByMills(tools, number))
        return true;
    tools.DeleteTool(tool);
    tools.SetChanged(true);
    SetMacroStatus(1);
    return true;
}

bool DeleteUnusedTools(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(0);
    CNCToolTable& tools = ActiveToolTable();
    tools.DeleteUnusedTools();
    // The table is marked as changed and the status set to 1 even when there was no unused tool to
    // delete.
    tools.SetChanged(true);
    SetMacroStatus(1);
    return true;
}

// COMPACTNCTOOLTABLE yes/no: yes drops the unused tools first; then the numbering closes up and
// the items follow.
bool CompactToolTable(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    const bool dropUnused = FirstMacroSetting(args, 1).truth;
    CNCToolTable& tools = ActiveToolTable();
    if (dropUnused) {
        // Dropping comes before the renumbering, so that the gaps left by the deleted tools are
        // closed as well.
        tools.DeleteUnusedTools();
        tools.SetChanged(true);
    }
    // The navigator is refreshed only when CompactToolNumbers returns true. The status becomes 1
    // in either case.
    if (CLayerTable* table = GetLayerTable(); table && CompactToolNumbers(tools, *table))
        UpdateNavigatorToolTables(tools.GetName().c_str());
    SetMacroStatus(1);
    return true;
}

}  // namespace
}  // namespace aptooldata

// To be called at the end of a run. The records hold variable indices, and in a later run the same
// indices could name different variables. Emptying them makes a short call there a syntax error
// until a full call is made.
void EndMacroApToolCalls()
{
    aptooldata::ApInfoVars() = {};
    aptooldata::DCodeInfoVars() = {};
    aptooldata::ToolVars() = {};
}

// Several keywords share one function, which picks get or put by comparing the keyword text. A
// name changed here must also be changed in that comparison, or the keyword would take the other
// direction.
void RegisterApToolDataBodies()
{
    AddMacroBody("GETAPINFO", aptooldata::ApInfo);
    AddMacroBody("PUTAPINFO", aptooldata::ApInfo);
    AddMacroBody("EDITAP", aptooldata::ApInfo);
    AddMacroBody("GETDCODEINFO", aptooldata::DCodeInfo);
    AddMacroBody("PUTDCODEINFO", aptooldata::DCodeInfo);
    AddMacroBody("GETDCODEUSE", aptooldata::DCodeUse);
    AddMacroBody("LOADCUSTOMAP", aptooldata::LoadCustomAp);
    AddMacroBody("GETTOOLINFO", aptooldata::ToolInfo);
    AddMacroBody("PUTTOOLINFO", aptooldata::ToolInfo);
    AddMacroBody("GETNCTOOLEXPORTDATA", aptooldata::ExportData);
    AddMacroBody("PUTNCTOOLEXPORTDATA", aptooldata::ExportData);
    AddMacroBody("GETNCTOOLDESIGNDATA", aptooldata::DesignData);
    AddMacroBody("PUTNCTOOLDESIGNDATA", aptooldata::DesignData);
    AddMacroBody("ADDNCTOOLTABLE", aptooldata::AddToolTable);
    AddMacroBody("GETLASTDCODE", aptooldata::LastDCode);
    AddMacroBody("GETFREEDCODE", aptooldata::FreeDCode);
    AddMacroBody("FLATTENCUSTOM", aptooldata::FlattenCustom);
    AddMacroBody("FLATTENDCODE", aptooldata::FlattenDCode);
    AddMacroBody("COMPACTAPLIST", aptooldata::CompactApList);
    AddMacroBody("DELETENCTOOLTABLE", aptooldata::DeleteToolTable);
    AddMacroBody("DELETEUNUSEDNCTOOLTABLES", aptooldata::DeleteUnusedToolTables);
    AddMacroBody("DELETENCTOOL", aptooldata::DeleteTool);
    AddMacroBody("DELETEUNUSEDNCTOOLS", aptooldata::DeleteUnusedTools);
    AddMacroBody("COMPACTNCTOOLTABLE", aptooldata::CompactToolTable);
}
