// The panel tooling blocks: ADDPANELTOOLINGHOLESET and ADDPANELFIDUCIALSET (their lines fill the
// set's record, GO checks it and places the set, the message text going to the ERRMSG variable),
// ADDPANELTOOLINGHOLE (its lines set the Add Tooling Hole command's tool and clearances, GO adds
// holes at its points) and CREATEBORDER (its lines set the Create Border parameters, GO picks the
// outline at its point).
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "nc/ToolingHoles.h"
#include "panel/tooling/CreateBorder.h"
#include "panel/tooling/ToolingSets.h"

namespace paneltooling {
namespace {

// These ids tie the lines registered below to their blocks.
constexpr int kHoleSetBlock = 0xAE20;
constexpr int kFiducialSetBlock = 0xB002;
constexpr int kCreateBorderBlock = 0xB07F;
constexpr int kToolingHoleBlock = 0xB000;
// Command numbers handed to RunInteractiveFromMacro by the two GO bodies that run a program
// command instead of placing a set themselves.
constexpr int kCmdToolsCreateBorder = 2596;
constexpr int kCmdAddToolingHole = 2594;

// The true it returns is the body's own result, so a check can report and leave in one statement,
// before a bad value is stored.
bool Stop(const std::string& text)
{
    MacroError(kMacroSyntax, text);
    return true;
}

// The line's numbers (at most 24); none when one is missing or not finite.
std::optional<std::vector<double>> Numbers(std::string_view args, size_t least)
{
    std::optional<std::vector<double>> v = ParseMacroNumbers(args);
    // Only too few numbers are refused. Extra ones pass and are ignored by callers that read the
    // first alone, so "0.5, 9" is a length of 0.5.
    if (!v || v->size() < least)
        return std::nullopt;
    return v;
}

// A length in inches as database units.
std::optional<int> Length(std::string_view args)
{
    // An inch is 2540000 database units: 0.125 gives 317500, while 900 inches would exceed an int
    // and gives none. The sign is not checked here; a caller that needs a positive length tests
    // for it.
    const auto v = Numbers(args, 1);
    int db = 0;
    if (!v || !ToDbUnitsChecked((*v)[0], false, kUnitInch, db))
        return std::nullopt;
    return db;
}

std::optional<bool> Switch(std::string_view args)
{
    const auto v = Numbers(args, 1);
    if (!v)
        return std::nullopt;
    // The number is rounded before the test, so 1, 2 and -1 switch on, and 0.2 switches off.
    return RoundMacroValue((*v)[0]) != 0;
}

// ERRMSG's String variable, made when the macro has none of that name yet.
std::optional<int> Variable(std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kVarString});
    // What is returned is the variable's index, kept in the set's record until GO writes the
    // message. A negative index is turned into "none" here, so a stored one is usable.
    if (ParseMacroArguments(list, args) < 1 || list.params[0].variable < 0)
        return std::nullopt;
    return list.params[0].variable;
}

// ---- tooling-hole set

using HoleSetter = void (*)(tagTOOLINGHOLESET&, int);

// The setter is a template argument because a registered body has a fixed signature with no room
// for it; each keyword thus gets its own instance. The length is converted first, so a bad value
// never reaches the record.
template <HoleSetter Set>
bool HoleLength(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<int> v = Length(args);
    if (!v)
        return Stop(std::string("AddPanelToolingHoleSet: Invalid '") + k.keyword + "' value");
    Set(ToolingHoleSet(), *v);
    return true;
}

// The same scheme for the on/off lines, with a pointer to the member: these are plain fields, so
// no setter function is needed.
template <bool tagTOOLINGHOLESET::*Field>
bool HoleSwitch(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<bool> v = Switch(args);
    if (!v)
        return Stop(std::string("AddPanelToolingHoleSet: Invalid '") + k.keyword + "' value");
    ToolingHoleSet().*Field = *v;
    return true;
}

bool HoleSetOpen(const tagMACKEYWORD&, std::string_view)
{
    // The record is shared by the lines and GO and outlasts the block; the reset keeps the last
    // block's values from filling in for lines this one leaves out.
    ToolingHoleSet().Reset();
    return true;
}

bool HoleErrMsg(const tagMACKEYWORD&, std::string_view args)
{
    const std::optional<int> v = Variable(args);
    if (!v)
        return Stop("AddPanelToolingHoleSet: Invalid 'ERRMSG' value");
    // Stored now, used only after the placing, so ERRMSG may stand anywhere before GO.
    ToolingHoleSet().messageVariable = *v;
    return true;
}

bool HoleSetGo(const tagMACKEYWORD&, std::string_view)
{
    tagTOOLINGHOLESET& set = ToolingHoleSet();
    CLayerTable* design = GetLayerTable();
    // A refused record ends here: nothing is placed, and the ERRMSG variable is not written.
    if (!set.Validate() || !design)
        return Stop("Invalid parameters, have all required parameters been set?");
    // The placing must come before the message is read, since the text is taken from the same
    // record afterwards. It is copied on success as well as on failure, so the variable is no sign
    // of an error; $STATUS is.
    SetMacroStatus(PlaceToolingHoleSet(*design, set) ? 1 : 0);
    if (set.messageVariable >= 0)
        SetStringVariable(set.messageVariable, set.message);
    return true;
}

// ---- fiducial set

bool FiducialSetOpen(const tagMACKEYWORD&, std::string_view)
{
    FiducialSet().Reset();
    return true;
}

bool FiducialSize(const tagMACKEYWORD&, std::string_view args)
{
    const std::optional<int> v = Length(args);
    if (!v)
        return Stop("AddPanelFiducialSet: Invalid 'SIZE' value");
    // The size goes through the record's method, while GRID writes its field directly; a rule on
    // sizes belongs in that method.
    FiducialSet().SetSize(*v);
    return true;
}

// Two lengths: CLEARANCE (clearance, minimum), HORIZRANGE and VERTRANGE (either order).
template <int Which>
bool FiducialPair(const tagMACKEYWORD& k, std::string_view args)
{
    // Both numbers are required and both are converted before the record is touched, so a bad
    // second value does not leave half a pair. "1, 3" arrives as 2540000 and 7620000.
    const auto v = Numbers(args, 2);
    int a = 0, b = 0;
    if (!v || !ToDbUnitsChecked((*v)[0], false, kUnitInch, a) || !ToDbUnitsChecked((*v)[1], false, kUnitInch, b))
        return Stop(std::string("AddPanelFiducialSet: Invalid '") + k.keyword + "' value");
    tagFIDUCIALSET& f = FiducialSet();
    // Only the clearance pair depends on the order of its numbers, the clearance first and its
    // minimum second; the two ranges are left to the record's methods to arrange.
    if (Which == 0) {
        f.clearance = a;
        f.minClearance = b;
    } else if (Which == 1) {
        f.SetHorizontalRange(a, b);
    } else {
        f.SetVerticalRange(a, b);
    }
    return true;
}

bool FiducialGrid(const tagMACKEYWORD&, std::string_view args)
{
    const std::optional<int> v = Length(args);
    if (!v)
        return Stop("AddPanelFiducialSet: Invalid 'GRID' value");
    FiducialSet().grid = *v;
    return true;
}

// The fiducial counterpart of HoleSwitch; the member pointer's type ties it to this record, so a
// field of the hole set cannot be registered by mistake.
template <bool tagFIDUCIALSET::*Field>
bool FiducialSwitch(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<bool> v = Switch(args);
    if (!v)
        return Stop(std::string("AddPanelFiducialSet: Invalid '") + k.keyword + "' value");
    FiducialSet().*Field = *v;
    return true;
}

// MASKSHAPE, ELECSHAPE: shape codes; MASKSIZE, ELECSIZE: lengths. Lines append.
template <bool Mask, bool Shapes>
bool FiducialList(const tagMACKEYWORD& k, std::string_view args)
{
    const auto v = Numbers(args, 1);
    if (!v)
        return Stop(std::string("AddPanelFiducialSet: Invalid '") + k.keyword + "' value");
    // The line is gathered first and added in one call, so a bad number in the middle adds nothing
    // from it. MASKSIZE "0.04, 0.06" becomes 101600 and 152400, while shape codes are only
    // rounded, never scaled.
    std::vector<int> values;
    for (double x : *v) {
        int db = 0;
        if (Shapes)
            db = static_cast<int>(RoundMacroValue(x));
        else if (!ToDbUnitsChecked(x, false, kUnitInch, db))
            return Stop(std::string("AddPanelFiducialSet: Invalid '") + k.keyword + "' value");
        values.push_back(db);
    }
    std::string error;
    tagFIDUCIALSET& f = FiducialSet();
    // The record may still refuse values that converted well; its own text is then reported.
    if (!(Shapes ? f.AddShapes(Mask, values, error) : f.AddSizes(Mask, values, error)))
        return Stop(error);
    return true;
}

bool FiducialErrMsg(const tagMACKEYWORD&, std::string_view args)
{
    const std::optional<int> v = Variable(args);
    if (!v)
        return Stop("AddPanelFiducialSet: Invalid 'ERRMSG' value");
    FiducialSet().messageVariable = *v;
    return true;
}

bool FiducialSetGo(const tagMACKEYWORD&, std::string_view)
{
    tagFIDUCIALSET& f = FiducialSet();
    CLayerTable* design = GetLayerTable();
    // Validate can leave its reason in the message; the general text stands in when there is none,
    // as may happen when only the design is missing.
    if (!f.Validate() || !design)
        return Stop(f.message.empty() ? std::string("Invalid fiducial parameter.") : f.message);
    // Unlike the hole set, which reports 1 or 0, this passes the placing's own return value on to
    // $STATUS.
    SetMacroStatus(PlaceFiducialSet(*design, f));
    if (f.messageVariable >= 0)
        SetStringVariable(f.messageVariable, f.message);
    return true;
}

// ---- single tooling holes: the settings Add Tooling Hole keeps

bool HoleToolSize(const tagMACKEYWORD&, std::string_view args)
{
    const std::optional<int> v = Length(args);
    // Zero and negative sizes are refused here, before the tool is touched.
    if (!v || *v <= 0)
        return Stop("AddPanelToolingHole: Invalid 'TOOLSIZE' value");
    // The tool is set when this line runs, not at GO, so the layer it is meant for has to be
    // active by now.
    if (!SetToolingHoleSize(*v))
        return Stop("Unable to set tooling hole tool, is the active layer an NC layer?");
    return true;
}

bool SetMaskClearanceOrStop(int clearance)
{
    // The sign is not tested here: the setter decides, and its refusal gives the message.
    if (!SetToolingHoleMaskClearance(clearance))
        return Stop("Unable to set mask tooling hole clearance, is the clearance greater than 0?");
    return true;
}

bool SetPlaneClearanceOrStop(int clearance)
{
    // The plane side is kept apart from the mask side so that each refusal names the clearance it
    // concerns.
    if (!SetToolingHolePlaneClearance(clearance))
        return Stop("Unable to set plane tooling hole clearance, is the clearance greater than 0?");
    return true;
}

// MASKCLEARANCE, PLANECLEARANCE, and CLEARANCE for both (mask first).
template <bool Mask, bool Plane>
bool HoleClearance(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<int> v = Length(args);
    if (!v)
        return Stop(std::string("AddPanelToolingHole: Invalid '") + k.keyword + "' value");
    // For CLEARANCE the mask value is set before the plane value is tried, so a refused plane
    // clearance leaves the new mask clearance in force.
    if (Mask)
        SetMaskClearanceOrStop(*v);
    if (Plane)
        SetPlaneClearanceOrStop(*v);
    return true;
}

bool HoleGo(const tagMACKEYWORD&, std::string_view args)
{
    // The rest of the line is passed on unread; the holes take the tool and clearances that the
    // earlier lines have already set.
    RunInteractiveFromMacro(kCmdAddToolingHole, args, false);
    return true;
}

// ---- Create Border

bool BorderOpen(const tagMACKEYWORD&, std::string_view)
{
    // A fresh record replaces the whole of the old one, so layers or a D-code from an earlier
    // block do not carry over.
    CreateBorderParams() = tagCREATEBORDERPARAMS();
    return true;
}

// A 1-based layer: false when it is no layer of the design; empty set when it has no data.
bool LayerArgument(std::string_view args, bool zeroAllowed, int& layer, bool& empty)
{
    const auto v = Numbers(args, 1);
    CLayerTable* design = GetLayerTable();
    if (!v || !design)
        return false;
    const int64_t n = RoundMacroValue((*v)[0]);
    // 0 becomes -1, which can be no layer index, and is reported as not empty, since there is no
    // layer to look into.
    if (zeroAllowed && n == 0) {
        layer = -1;
        empty = false;
        return true;
    }
    // The range is tested on the 64-bit number before the cast, and 1 is subtracted only for a
    // number from 1 up: 5 asks about index 4.
    if (n < 1 || n > INT32_MAX || !design->IsValidLayer(static_cast<int>(n - 1), false))
        return false;
    layer = static_cast<int>(n - 1);
    CLayer* l = design->GetLayer(layer);
    // A missing layer object counts as empty, so callers that need data refuse it too.
    empty = !l || l->IsEmpty(true);
    return true;
}

template <int tagCREATEBORDERPARAMS::*Field, bool MustHaveData>
bool BorderLayer(const tagMACKEYWORD&, std::string_view args)
{
    // The message follows the field, not the keyword, so SOURCELAYER and SRCLAYER both speak of
    // the "source" layer.
    const char* what = Field == &tagCREATEBORDERPARAMS::borderLayer ? "border" : "source";
    int layer = -1;
    bool empty = false;
    if (!LayerArgument(args, false, layer, empty))
        return Stop(std::string("invalid ") + what + " layer");
    // Checked when the line runs: the layer must hold data by then, not merely by GO.
    if (MustHaveData && empty)
        return Stop(std::string("empty ") + what + " layer");
    CreateBorderParams().*Field = layer;
    return true;
}

bool BorderDestination(const tagMACKEYWORD&, std::string_view args)
{
    int layer = -1;
    bool empty = false;
    // The empty flag is ignored on purpose here: a destination may be blank. DESTLAYER 0 is
    // accepted and stored as -1.
    if (!LayerArgument(args, true, layer, empty))
        return Stop("invalid destination layer");
    CreateBorderParams().destinationLayer = layer;
    return true;
}

bool BorderDcode(const tagMACKEYWORD&, std::string_view args)
{
    const auto v = Numbers(args, 1);
    CLayerTable* design = GetLayerTable();
    CApertureList* apertures = design ? design->GetApertureList() : nullptr;
    const int64_t d = v ? RoundMacroValue((*v)[0]) : -1;
    // The bounds come before the cast because narrowing could turn a huge number into a defined
    // D-code: 4294967306 would wrap to 10.
    if (!apertures || d < INT32_MIN || d > INT32_MAX || !apertures->IsDefined(static_cast<int>(d)))
        return Stop("invalid dcode");
    CreateBorderParams().dcode = static_cast<int>(d);
    return true;
}

bool BorderGo(const tagMACKEYWORD&, std::string_view args)
{
    // The lines above only filled the shared parameters; the command is started here with the
    // point from the line.
    RunInteractiveFromMacro(kCmdToolsCreateBorder, args, false);
    return true;
}

// Adapters that give the lengths one signature for HoleLength. The first four go through the
// record's methods, the other five store the value as it is.
void SetHoleToolSize(tagTOOLINGHOLESET& s, int v) { s.SetToolSize(v); }
void SetHoleClearance(tagTOOLINGHOLESET& s, int v) { s.SetClearance(v); }
void SetHoleMaskClearance(tagTOOLINGHOLESET& s, int v) { s.SetMaskClearance(v); }
void SetHolePlaneClearance(tagTOOLINGHOLESET& s, int v) { s.SetPlaneClearance(v); }
void SetHoleWidth(tagTOOLINGHOLESET& s, int v) { s.width = v; }
void SetHoleHeight(tagTOOLINGHOLESET& s, int v) { s.height = v; }
void SetHoleGrid(tagTOOLINGHOLESET& s, int v) { s.grid = v; }
void SetHoleCentreSize(tagTOOLINGHOLESET& s, int v) { s.centreSize = v; }
void SetHoleCentreWidth(tagTOOLINGHOLESET& s, int v) { s.centreWidth = v; }

}  // namespace
}  // namespace paneltooling

void RegisterPanelToolingBodies()
{
    using namespace paneltooling;
    AddMacroBody("ADDPANELTOOLINGHOLESET", HoleSetOpen);
    AddBlockBody(kHoleSetBlock, "TOOLSIZE", HoleLength<SetHoleToolSize>);
    AddBlockBody(kHoleSetBlock, "CLEARANCE", HoleLength<SetHoleClearance>);
    AddBlockBody(kHoleSetBlock, "MASKCLEARANCE", HoleLength<SetHoleMaskClearance>);
    AddBlockBody(kHoleSetBlock, "PLANECLEARANCE", HoleLength<SetHolePlaneClearance>);
    AddBlockBody(kHoleSetBlock, "WIDTH", HoleLength<SetHoleWidth>);
    AddBlockBody(kHoleSetBlock, "HEIGHT", HoleLength<SetHoleHeight>);
    AddBlockBody(kHoleSetBlock, "GRID", HoleLength<SetHoleGrid>);
    AddBlockBody(kHoleSetBlock, "CENTERSIZE", HoleLength<SetHoleCentreSize>);
    AddBlockBody(kHoleSetBlock, "CENTERWIDTH", HoleLength<SetHoleCentreWidth>);
    AddBlockBody(kHoleSetBlock, "LOWERLEFT", HoleSwitch<&tagTOOLINGHOLESET::lowerLeft>);
    AddBlockBody(kHoleSetBlock, "LOWERRIGHT", HoleSwitch<&tagTOOLINGHOLESET::lowerRight>);
    AddBlockBody(kHoleSetBlock, "UPPERLEFT", HoleSwitch<&tagTOOLINGHOLESET::upperLeft>);
    AddBlockBody(kHoleSetBlock, "UPPERRIGHT", HoleSwitch<&tagTOOLINGHOLESET::upperRight>);
    AddBlockBody(kHoleSetBlock, "ATORIGIN", HoleSwitch<&tagTOOLINGHOLESET::atOrigin>);
    AddBlockBody(kHoleSetBlock, "ERRMSG", HoleErrMsg);
    AddBlockBody(kHoleSetBlock, "GO", HoleSetGo);
    AddBlockCommand(kHoleSetBlock);

    AddMacroBody("ADDPANELFIDUCIALSET", FiducialSetOpen);
    AddBlockBody(kFiducialSetBlock, "SIZE", FiducialSize);
    // The number selects the pair in FiducialPair: 0 the clearances, 1 the horizontal range, and 2
    // (its final else) the vertical one.
    AddBlockBody(kFiducialSetBlock, "CLEARANCE", FiducialPair<0>);
    AddBlockBody(kFiducialSetBlock, "HORIZRANGE", FiducialPair<1>);
    AddBlockBody(kFiducialSetBlock, "VERTRANGE", FiducialPair<2>);
    AddBlockBody(kFiducialSetBlock, "GRID", FiducialGrid);
    AddBlockBody(kFiducialSetBlock, "CONSTRAIN", FiducialSwitch<&tagFIDUCIALSET::constrain>);
    AddBlockBody(kFiducialSetBlock, "LOWERLEFT", FiducialSwitch<&tagFIDUCIALSET::lowerLeft>);
    AddBlockBody(kFiducialSetBlock, "LOWERRIGHT", FiducialSwitch<&tagFIDUCIALSET::lowerRight>);
    AddBlockBody(kFiducialSetBlock, "UPPERLEFT", FiducialSwitch<&tagFIDUCIALSET::upperLeft>);
    AddBlockBody(kFiducialSetBlock, "UPPERRIGHT", FiducialSwitch<&tagFIDUCIALSET::upperRight>);
    // The first flag chooses mask or electrical, the second shapes or sizes; swapping them would
    // still compile, yet store lengths as shape codes.
    AddBlockBody(kFiducialSetBlock, "MASKSHAPE", FiducialList<true, true>);
    AddBlockBody(kFiducialSetBlock, "MASKSIZE", FiducialList<true, false>);
    AddBlockBody(kFiducialSetBlock, "ELECSHAPE", FiducialList<false, true>);
    AddBlockBody(kFiducialSetBlock, "ELECSIZE", FiducialList<false, false>);
    AddBlockBody(kFiducialSetBlock, "ERRMSG", FiducialErrMsg);
    AddBlockBody(kFiducialSetBlock, "GO", FiducialSetGo);
    AddBlockCommand(kFiducialSetBlock);

    // No opener is registered for this block here, so nothing in these bodies resets its tool and
    // clearances; a line left out means the value set earlier stays.
    AddBlockBody(kToolingHoleBlock, "TOOLSIZE", HoleToolSize);
    AddBlockBody(kToolingHoleBlock, "MASKCLEARANCE", HoleClearance<true, false>);
    AddBlockBody(kToolingHoleBlock, "PLANECLEARANCE", HoleClearance<false, true>);
    AddBlockBody(kToolingHoleBlock, "CLEARANCE", HoleClearance<true, true>);
    AddBlockBody(kToolingHoleBlock, "GO", HoleGo);
    AddBlockCommand(kToolingHoleBlock);

    AddMacroBody("CREATEBORDER", BorderOpen);
    AddBlockBody(kCreateBorderBlock, "BORDERLAYER", BorderLayer<&tagCREATEBORDERPARAMS::borderLayer, true>);
    AddBlockBody(kCreateBorderBlock, "SOURCELAYER", BorderLayer<&tagCREATEBORDERPARAMS::sourceLayer, true>);
    // A second spelling of SOURCELAYER that writes the same field, so the later of the two lines
    // wins.
    AddBlockBody(kCreateBorderBlock, "SRCLAYER", BorderLayer<&tagCREATEBORDERPARAMS::sourceLayer, true>);
    AddBlockBody(kCreateBorderBlock, "DESTLAYER", BorderDestination);
    AddBlockBody(kCreateBorderBlock, "DCODE", BorderDcode);
    AddBlockBody(kCreateBorderBlock, "GO", BorderGo);
    AddBlockCommand(kCreateBorderBlock);
}
