// The paste and stencil keywords: the three paste checks, the PASTEMASK and GENERATEPASTE blocks,
// the stencil shape built by STENCILSHAPE (and the shape lines CONVERTSTENCILS shares), single
// shapes and whole shape sets of the design's footprint library, the stencil settings file and
// thickness, the paste volume of a layer and the stepped-stencil export. Lengths are inches.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "layers/StepExport.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilSettings.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/generation/StencilGeneration.h"
#include "stencil/paste/PasteChecks.h"
#include "stencil/paste/PasteMaskRun.h"
#include "stencil/steps/SteppedStencilWriter.h"

namespace stencilpaste {
namespace {

// These ids tie the line bodies to their blocks. Register passes them to AddBlockBody, so one word
// such as GO can have its own body in the paste mask, generate and stepped export blocks.
// BlockName also compares the innermost context's id with the convert id, so the values must match
// the ids the macro engine gives to open blocks.
constexpr int kSpGeneratePasteBlock = 0xB020;
constexpr int kSpSteppedBlock = 0xB02A;
constexpr int kSpShapeBlock = 0xB072;
constexpr int kSpConvertBlock = 0xB073;
constexpr int kSpPasteMaskBlock = 0xB074;

// The format must hold exactly one %d and no other conversion. The value is clamped because %d
// reads an int, so a layer argument of 5000000000 is shown as 2147483647 instead of as a wrapped
// number.
std::string Format(const char* format, long long value)
{
    // A message longer than 255 characters is cut, and snprintf still ends it with a null.
    char text[256];
    std::snprintf(text, sizeof text, format,
                  static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)));
    return text;
}

// Every slot may hold any value, so that a count check sees every argument given.
tagMACPARAMLIST Args(std::initializer_list<int> masks)
{
    tagMACPARAMLIST list = MacroArgs(25, masks);
    // The loop starts after the listed masks, so those slots keep their own kinds. A fourth
    // argument to PASTEONDRILL is then parsed and counted, and the keyword can answer with its own
    // message.
    for (std::size_t i = masks.size(); i < kMaxMacroArguments; ++i)
        list.params[i].kind = kArgAnyValue;
    return list;
}

// The argument's whole number, as the bounds checks see it.
long long Whole(double value) { return RoundMacroValue(value); }

// A yes/no argument: a text reading as yes, a number that is not zero.
bool Truth(const tagMACPARAM& p)
{
    // The text rule applies only when the slot has a text kind and no numeric kind. As soon as a
    // real, integer or expression bit is set, the number decides, even if a text bit is set as
    // well.
    if ((p.kind & (kArgQuoted | kVarString)) && !(p.kind & (kVarReal | kVarInteger | kArgExpression)))
        return MacroValueIsTrue(p.value);
    return !IsMacroZero(p.number);
}

// Inches as database units; a value beyond the 32-bit range stops the macro.
int Length(double inches, const std::string& keyword)
{
    int out = 0;
    // The finite test runs first, so a NaN or an infinity is refused before the conversion sees
    // it.
    if (!std::isfinite(inches) || !ToDbUnitsChecked(inches, false, 0, out))
        MacroError(kMacroSyntax, keyword + ": Invalid length value");
    return out;
}

// The reverse of Length, with the same two conversion arguments. The two must stay in step, or a
// size read by GETSTENCILSHAPE and written back by PUTSTENCILSHAPE would change scale.
double Inches(double db) { return FromDbUnits(db, false, 0); }

// Null when no design is open, so each body tests the pointer before it uses the table.
CLayerTable* Design() { return GetLayerTable(); }

// ---- Paste checks ---------------------------------------------------------------------------

// A clearance: a length not below zero.
int Clearance(double inches, const char* keyword)
{
    // The sign is tested on the converted value. Zero passes, which sets a clearance apart from a
    // stencil thickness, where zero is refused.
    const int db = Length(inches, keyword);
    if (db < 0)
        MacroError(kMacroSyntax, std::string(keyword) + " - Invalid clearance specified");
    return db;
}

// Reads an optional side argument, where n is the number of arguments parsed and at is the slot. A
// missing side gives 2, and so does any number other than 0 or 1: with the slot filled, 0 gives 0,
// 1 gives 1, and 5 or -1 gives 2. A side is therefore never a syntax error.
int Side(const tagMACPARAMLIST& list, int n, int at)
{
    if (n <= at)
        return 2;
    const long long side = Whole(list.params[static_cast<std::size_t>(at)].number);
    return side == 0 || side == 1 ? static_cast<int>(side) : 2;
}

// The macro counts layers from 1 and the layer table from 0, so the number is lowered by one at
// each use. No open design is reported as an invalid layer. What RunPasteOnDrill returns becomes
// the macro status.
bool PasteOnDrill(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = Args({kArgNumber, kArgNumber, kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 2 || n > 3)
        MacroError(kMacroSyntax,
                   Format("PASTEONDRILL - Invalid parameter list, 2 or 3 parameters required, %d parameters provided", n));
    const long long layer = Whole(list.params[0].number);
    CLayerTable* design = Design();
    // The order of the tests matters. The range check comes before the narrowing to int, and
    // IsValidLayer comes before GetLayer, whose result is dereferenced at once.
    const bool valid = design && layer >= 1 && layer <= 999 && design->IsValidLayer(static_cast<int>(layer) - 1, false) &&
                       design->GetLayer(static_cast<int>(layer) - 1)->IsNCLayer();
    if (!valid) {
        MacroError(kMacroSyntax, Format("PASTEONDRILL - Invalid drill layer number specifed: %d", layer));
        return true;
    }
    const int clearance = Clearance(list.params[1].number, "PASTEONDRILL");
    SetMacroStatus(RunPasteOnDrill(*design, static_cast<int>(layer) - 1, clearance, Side(list, n, 2)));
    return true;
}

// The arguments are checked before the design is looked at, so a bad clearance is refused even
// with no design open. With good arguments and no design, the status is 0 and no error is raised.
bool PasteToMask(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = Args({kArgNumber, kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 1 || n > 2)
        MacroError(kMacroSyntax,
                   Format("PASTETOMASK - Invalid parameter list, 1 or 2 parameters required, %d parameters provided", n));
    const int clearance = Clearance(list.params[0].number, "PASTETOMASK");
    CLayerTable* design = Design();
    SetMacroStatus(design ? RunPasteToMask(*design, clearance, Side(list, n, 1)) : 0);
    return true;
}

// The first clearance applies within and the second between, and MacroPasteToPaste takes them in
// that order. Both are checked, each for its sign, before the record is built.
bool PasteToPaste(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = Args({kArgNumber, kArgNumber, kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 2 || n > 3)
        MacroError(kMacroSyntax,
                   Format("PASTETOPASTE - Invalid parameter list, 2 or 3 parameters required, %d parameters provided", n));
    const int within = Clearance(list.params[0].number, "PASTETOPASTE");
    const int between = Clearance(list.params[1].number, "PASTETOPASTE");
    // The side sits in the third slot here and in the second for PASTETOMASK, hence the different
    // index given to Side.
    tagPASTETOPASTE record = MacroPasteToPaste(within, between, Side(list, n, 2));
    CLayerTable* design = Design();
    SetMacroStatus(design ? RunPasteToPaste(*design, record) : 0);
    return true;
}

// ---- PASTEMASK --------------------------------------------------------------------------------

CPasteMask& Mask() { return DefaultRecords().PasteMask; }

// A macro body is a plain function without data of its own, so the field it sets is a template
// argument. Each switch in Register gets its own instance, which writes straight into the shared
// default record.
template <bool CPasteMask::*Field>
bool MaskFlag(const tagMACKEYWORD&, std::string_view args)
{
    Mask().*Field = FirstMacroSetting(args).truth;
    return true;
}

// Base class fields need their own template. The type of &CMaskBase::FixErrors is a pointer to a
// member of CMaskBase, and a template argument is not converted to a pointer to a member of the
// derived class. MaskLength and MaskNumber take the class as Record for the same reason.
template <bool CMaskBase::*Field>
bool MaskBaseFlag(const tagMACKEYWORD&, std::string_view args)
{
    Mask().*Field = FirstMacroSetting(args).truth;
    return true;
}

// A length of the settings, not below zero.
template <class Record, int Record::*Field>
bool MaskLength(const tagMACKEYWORD& k, std::string_view args)
{
    const int db = Length(FirstMacroSetting(args).number, std::string("PASTEMASK: ") + k.keyword);
    if (db < 0)
        MacroError(kMacroSyntax, std::string("PASTEMASK: Invalid '") + k.keyword + "' value");
    Mask().*Field = db;
    return true;
}

// A whole number low..high.
template <class Record, int Record::*Field, int Low, int High>
bool MaskNumber(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const long long n = Whole(s.number);
    // The test for a given value stands apart from the range test because 0 is in range for
    // PERCENTVALUE, and a line without a value must not pass as a zero.
    if (!s.given || n < Low || n > High)
        MacroError(kMacroSyntax, std::string("PASTEMASK: Invalid '") + k.keyword + "' value");
    Mask().*Field = static_cast<int>(n);
    return true;
}

// THRUDRILLLAYER n: an NC layer from 1; 0 for none.
bool MaskThruDrillLayer(const tagMACKEYWORD&, std::string_view args)
{
    const long long n = Whole(FirstMacroSetting(args).number);
    CLayerTable* design = Design();
    // Zero is handled before the design and range tests, so the drill layer can be cleared with no
    // design open. Otherwise the stored index is one less than the macro's number: 3 is kept as 2,
    // and -1 stands for none.
    if (n == 0) {
        Mask().ThruDrillLayer = -1;
        return true;
    }
    if (!design || n < 1 || n > 999 || !design->IsValidLayer(static_cast<int>(n) - 1, false))
        MacroError(kMacroSyntax, "PASTEMASK: Invalid 'THRUDRILLLAYER' value");
    Mask().ThruDrillLayer = static_cast<int>(n) - 1;
    return true;
}

// GO 0 generates the paste mask, any other value optimizes it.
bool MaskGo(const tagMACKEYWORD&, std::string_view args)
{
    CLayerTable* design = Design();
    if (!design)
        return true;
    const bool optimize = FirstMacroSetting(args).truth;
    CPasteMask& settings = Mask();
    // The flag is set before the run because the run gets this same record. It is a reference to
    // the default record, so the choice remains there after GO.
    settings.Generate = !optimize;
    const bool redraw =
        optimize ? RunPasteMaskOptimization(*design, settings) : RunPasteMaskGeneration(*design, settings);
    // The view is redrawn only when the run reports true, so a run that returns false leaves the
    // screen alone.
    if (redraw)
        MacroShell().ChangeView(MacroViewAction::Redraw);
    return true;
}

// ---- GENERATEPASTE ----------------------------------------------------------------------------

tagPASTEGENERATION& Generation()
{
    // Each line of the block is a separate call, so the options must be kept between them. They
    // live in a session value and not in a plain static object, and GenerateOpen replaces them as
    // a whole.
    static CSessionValue<tagPASTEGENERATION> v(SessionTier::Commands, "macro.generatePaste");
    return *v;
}

// The options are built in a local record and then assigned in one go, so nothing set by an
// earlier GENERATEPASTE block carries over. Without a design the record's own initial values are
// kept, and GO later reports the missing design.
bool GenerateOpen(const tagMACKEYWORD&, std::string_view)
{
    tagPASTEGENERATION fresh;
    if (CLayerTable* design = Design())
        InitMacroStencilGenerationOptions(*design, fresh);
    Generation() = fresh;
    return true;
}

bool GenerateShapeSet(const tagMACKEYWORD&, std::string_view args)
{
    const std::string name = FirstMacroSetting(args).text;
    // An empty name is stored as id 0 and is not entered in the string table through StringId.
    Generation().ShapeSet = name.empty() ? 0 : StringId(name.c_str());
    return true;
}

// The same pattern as MaskFlag, but on the session's generation options, so these switches last
// only until the next GENERATEPASTE line starts a fresh record.
template <bool tagPASTEGENERATION::*Field>
bool GenerateFlag(const tagMACKEYWORD&, std::string_view args)
{
    Generation().*Field = FirstMacroSetting(args).truth;
    return true;
}

// A reference layer from 1; 0 for none.
template <std::int32_t tagPASTEGENERATION::*Field>
bool GenerateLayer(const tagMACKEYWORD& k, std::string_view args)
{
    const long long n = Whole(FirstMacroSetting(args).number);
    CLayerTable* design = Design();
    // As with THRUDRILLLAYER, zero is accepted before a design is needed and is stored as -1.
    // TOPREFLYR 4 is stored as 3.
    if (n == 0) {
        Generation().*Field = -1;
        return true;
    }
    if (!design || n < 1 || n > 999 || !design->IsValidLayer(static_cast<int>(n) - 1, false))
        MacroError(kMacroSyntax, std::string("GENERATEPASTE: Invalid '") + k.keyword + "' value");
    Generation().*Field = static_cast<std::int32_t>(n) - 1;
    return true;
}

bool GenerateGo(const tagMACKEYWORD&, std::string_view)
{
    // Failure is the starting status, so each early return leaves 0. Only the path through a
    // successful GenerateStencils call reaches the line that sets 1.
    SetMacroStatus(0);
    CLayerTable* design = Design();
    if (!design) {
        AddLogLine("GENERATEPASTE: no design is open.", LOG_ERROR);
        return true;
    }
    if (!GenerateStencils(*design, Generation()))
        return true;
    std::string text, detail;
    // Errors in the summary raise the log line to a warning but do not change the status, which is
    // still 1. A macro that tests the status alone learns that the generation ran, not that it was
    // free of errors.
    const bool errors = GetStencilGenerationSummary(text, detail);
    AddLogLine(text, errors ? LOG_WARNING : LOG_INFORMATION);
    MacroShell().ChangeView(MacroViewAction::Redraw);
    SetMacroStatus(1);
    return true;
}

// ---- Stencil shapes ---------------------------------------------------------------------------

// The stencil shape being edited: STENCILSHAPE builds it (its END stores it when it has a name),
// CONVERTSTENCILS converts with it, and the recorder writes both blocks' lines from it.
CStencilShape& BuiltShape() { return GetStencilConversionSettings().shape; }

// The shape lines of both blocks go through this one object and no copy is made. A TYPE line in
// CONVERTSTENCILS therefore writes the same field as a TYPE line in STENCILSHAPE.
CStencilShape& EditedShape() { return BuiltShape(); }

// Serves the error texts only. The shape bodies are registered for both blocks, so the block's
// name has to be found at run time from the innermost context. Any id other than the convert
// block's reads as STENCILSHAPE.
std::string BlockName() { return InnermostMacroContext().id == kSpConvertBlock ? "CONVERTSTENCILS" : "STENCILSHAPE"; }

// The line is refused; true for the bodies that return after it.
bool BadValue(const tagMACKEYWORD& k)
{
    MacroError(kMacroSyntax, BlockName() + ": Invalid '" + k.keyword + "' value");
    return true;
}

// An empty name sets the id to 0, and END then stores nothing.
bool ShapeName(const tagMACKEYWORD&, std::string_view args)
{
    const std::string name = FirstMacroSetting(args).text;
    BuiltShape().name = name.empty() ? 0 : StringId(name.c_str());
    return true;
}

bool ShapeType(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const long long n = Whole(s.number);
    // kShapeUndefined is the first value past the usable kinds and is refused itself. The check
    // must come before the cast, since an enum cast tests nothing. Zero is a legal kind, so a
    // missing value has to be caught separately.
    if (!s.given || n < 0 || n >= kShapeUndefined)
        return BadValue(k);
    EditedShape().kind = static_cast<StencilShapeKind>(n);
    return true;
}

// Sets the method of all modifiers at once, so its place among the lines matters. After BYPERCENT
// 0 a line HEIGHT 0.05 sets an absolute height of 0.05 inch. Had the height still been in percent,
// HEIGHT 0.05, 0 would make it a change by that amount.
bool ShapeByPercent(const tagMACKEYWORD&, std::string_view args)
{
    EditedShape().SetAllMethods(FirstMacroSetting(args).truth ? kModPercent : kModAbsolute);
    return true;
}

// "<value>[, <by percent>]": a percentage or a length; without the switch the modifier keeps
// whether it is in percent.
bool SetModifier(tagSHAPEMODIFIER& m, const tagMACKEYWORD& k, std::string_view args)
{
    tagMACPARAMLIST list = Args({kArgNumber, kArgAnyValue});
    const int n = ParseMacroArguments(list, args);
    if (n < 1 || n > 2)
        return BadValue(k);
    // An explicit switch wins over the modifier's current method. On a modifier in percent, HEIGHT
    // 90 stays a percentage of 90, while HEIGHT 0.01, 0 turns it into an amount of 0.01 inch.
    const bool percent = n > 1 ? Truth(list.params[1]) : m.method == kModPercent;
    const double v = list.params[0].number;
    // This must precede the limit on percentages. A comparison with NaN is false, so NaN would
    // pass the test against 1e6 and be stored.
    if (!std::isfinite(v))
        return BadValue(k);
    if (percent) {
        // The limit applies to the size of the number and not to its sign, so a percentage of -20
        // is accepted.
        if (std::fabs(v) > 1e6)
            return BadValue(k);
        // Each method has its own value field, and only the one in use is written. The other
        // fields keep what they held, so the method must be read before any of them is used.
        m.method = kModPercent;
        m.percent = v;
    } else {
        // A length sets the size (absolute) or changes it (amount): the modifier keeps which, and a
        // percentage turned into a length changes the size by it, as a new shape's modifiers do.
        if (m.method == kModPercent)
            m.method = kModAmount;
        (m.method == kModAbsolute ? m.absolute : m.amount) = Length(v, BlockName() + ": " + k.keyword);
    }
    return true;
}

// The index is a template argument because a body is registered as a bare function. HEIGHT, WIDTH
// and the other size lines thus differ only in the modifier they name in Register.
template <int Index>
bool ShapeModifier(const tagMACKEYWORD& k, std::string_view args)
{
    return SetModifier(EditedShape().Mod(Index), k, args);
}

// Suits fields that can be written directly. The inner radius and the area check's percent switch
// go through setters of the shape, so they have bodies of their own.
template <bool CStencilShape::*Field>
bool ShapeFlag(const tagMACKEYWORD&, std::string_view args)
{
    EditedShape().*Field = FirstMacroSetting(args).truth;
    return true;
}

// The shape offers this switch through SetInnerRadius and GetInnerRadius, which GETSTENCILSHAPE
// and PUTSTENCILSHAPE use as well. All the bodies here must keep to that pair to see the same
// state.
bool ShapeInnerRadius(const tagMACKEYWORD&, std::string_view args)
{
    EditedShape().SetInnerRadius(FirstMacroSetting(args).truth);
    return true;
}

// JUSTIFICATION $$SJINWARD (1) or $$SJOUTWARD (0).
bool ShapeJustification(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const long long n = Whole(s.number);
    // Outward is 0, so a line without a value is refused instead of being read as outward.
    if (!s.given || (n != 0 && n != 1))
        return BadValue(k);
    EditedShape().justifyInward = n == 1;
    return true;
}

// A count of window-pane gaps.
template <std::int32_t CStencilShape::*Field>
bool ShapeGaps(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const long long n = Whole(s.number);
    // Zero gaps and 1000 gaps are both accepted, while 1001 is refused. The bounds also make the
    // narrowing cast below exact.
    if (!s.given || n < 0 || n > 1000)
        return BadValue(k);
    EditedShape().*Field = static_cast<std::int32_t>(n);
    return true;
}

bool ShapeAreaByPercent(const tagMACKEYWORD&, std::string_view args)
{
    EditedShape().SetAreaCheckByPercent(FirstMacroSetting(args).truth);
    return true;
}

// MINIMUMAREA and MAXIMUMAREA "<value>, <by percent>": a whole percentage or a length.
template <bool Maximum>
bool ShapeArea(const tagMACKEYWORD& k, std::string_view args)
{
    tagMACPARAMLIST list = Args({kArgNumber, kArgAnyValue});
    const int n = ParseMacroArguments(list, args);
    // The count is tested before the number is looked at, and a number that is not finite is
    // refused here, before it could reach the rounding in Whole.
    if (n < 1 || n > 2 || !std::isfinite(list.params[0].number))
        return BadValue(k);
    CStencilShape& shape = EditedShape();
    // Without the second argument the limit is read in the unit the shape already uses, so
    // MINIMUMAREA 50 means 50 percent only if the area check is in percent at that point.
    const bool percent = n > 1 ? Truth(list.params[1]) : shape.areaUsePercentSizes;
    const double v = list.params[0].number;
    if (percent) {
        const long long p = Whole(v);
        if (p < 0 || p > 1000000)
            return BadValue(k);
        (Maximum ? shape.areaMaxPercent : shape.areaMinPercent) = static_cast<std::int32_t>(p);
    } else {
        const int db = Length(v, BlockName() + ": " + k.keyword);
        if (db < 0)
            return BadValue(k);
        (Maximum ? shape.areaMax : shape.areaMin) = db;
    }
    // The unit belongs to the whole shape and not to one limit. After MINIMUMAREA 50, 1 a line
    // MAXIMUMAREA 0.1, 0 switches the check to lengths, while the 50 stays behind in
    // areaMinPercent. Both lines need the same switch for both limits to be in the unit in force.
    shape.areaUsePercentSizes = percent;
    return true;
}

// The current shape set of the design's library, or null without one.
CStencilShapeSet* CurrentSet()
{
    CLayerTable* design = Design();
    if (!design)
        return nullptr;
    CFootPrintLibrary* library = FindFootPrintLibrary(*design);
    const CStencilShapeSet* current = library ? CurrentShapeSet(*library) : nullptr;
    // CurrentShapeSet yields a const set, so the set is looked up again by name in the library's
    // own list to get one that can be changed. The result points into that list and is owned by
    // the library.
    return current ? FindShapeSet(library->shapeSets, StringId(current->name.c_str())) : nullptr;
}

// The shape replaces the set's shape of its name, else is appended; without a set it is logged.
void StoreStencilShape(const CStencilShape& shape, const char* keyword)
{
    // A missing set is only a warning, so the macro runs on with nothing stored.
    CStencilShapeSet* set = CurrentSet();
    if (!set) {
        AddLogLine(std::string(keyword) + ": no stencil shape set to store the shape \"" + StringPtr(shape.name) +
                       "\" in.",
                   LOG_WARNING);
        return;
    }
    set->AddOrUpdateShape(shape, true);
}

bool ShapeEnd(const tagMACKEYWORD&, std::string_view)
{
    // The built shape is handed over without being cleared, so MacroStencilShape still returns it,
    // name included, after END.
    if (BuiltShape().name != 0)
        StoreStencilShape(BuiltShape(), "STENCILSHAPE");
    return true;
}

// The six modifiers in the order the shape keywords give them.
constexpr int kShapeValueModifiers[] = {kModHeight, kModWidth, kModInset, kModInsetWidth, kModCornerRadius};

// The modifier's value: a percentage, or inches.
double ModifierValue(const tagSHAPEMODIFIER& m)
{
    // Percentages go out as they are. Both kinds of length are held in database units and must be
    // converted.
    if (m.method == kModPercent)
        return m.percent;
    return Inches(m.method == kModAmount ? m.amount : m.absolute);
}

// GETSTENCILSHAPE name, type, by percent, height, width, length, inset, radius, inner radius,
// justification used, reverse, window pane.
bool GetStencilShape(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(12, {kArgText, kVarReal, kVarReal, kVarReal, kVarReal, kVarReal, kVarReal,
                                          kVarReal, kVarReal, kVarReal, kVarReal, kVarReal});
    if (ParseMacroArguments(list, args) != 12)
        MacroError(kMacroSyntax);
    // All eleven targets are checked before the shape is looked up, so a constant in a variable's
    // place is refused even when the named shape does not exist.
    for (std::size_t i = 1; i < 12; ++i)
        if (list.params[i].variable < 0)
            MacroError(kMacroSyntax, "argument is not a variable");
    const std::string& name = list.params[0].value;
    CStencilShapeSet* set = CurrentSet();
    const CStencilShape* shape = set && !name.empty() ? set->FindShape(StringId(name.c_str())) : nullptr;
    // An unknown name, an empty name or a missing set ends the line quietly. The variables keep
    // their old values and no status is set, so a macro can preset a variable to detect this.
    if (!shape)
        return true;
    double values[11];
    values[0] = shape->kind;
    // One flag speaks for the five sizes, and it is taken from the height. PUTSTENCILSHAPE gives
    // all five the same method, so for a shape it stored the flag fits each of them.
    values[1] = shape->IsModifierPercent(kModHeight) ? 1 : 0;
    // The slots follow the argument order: value i goes to argument i + 1. Index 0 is the type and
    // 1 the percent flag, the five sizes fill 2 to 6, and the inner radius therefore comes at 7. A
    // new modifier in the table would shift everything after it.
    for (int i = 0; i < 5; ++i)
        values[2 + i] = ModifierValue(shape->Mod(kShapeValueModifiers[i]));
    values[7] = shape->GetInnerRadius() ? 1 : 0;
    values[8] = shape->useJustification ? 1 : 0;
    values[9] = shape->reverseDirection ? 1 : 0;
    values[10] = shape->windowPane ? 1 : 0;
    for (std::size_t i = 0; i < 11; ++i)
        SetRealVariable(list.params[i + 1].variable, values[i]);
    return true;
}

// PUTSTENCILSHAPE with the same twelve values; the named shape of the set (or a new one) takes them.
bool PutStencilShape(const tagMACKEYWORD& k, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(12, {kArgText, kArgNumber, kArgNumber, kArgNumber, kArgNumber, kArgNumber,
                                          kArgNumber, kArgNumber, kArgNumber, kArgNumber, kArgNumber, kArgNumber});
    if (ParseMacroArguments(list, args) != 12)
        MacroError(kMacroSyntax);
    const std::string& name = list.params[0].value;
    // An empty name has no shape to change or create, so the line ends here without an error.
    if (name.empty())
        return true;
    CStencilShapeSet* set = CurrentSet();
    const STRID id = StringId(name.c_str());
    const CStencilShape* found = set ? set->FindShape(id) : nullptr;
    // Work goes on in a copy of the found shape. Settings this keyword does not carry, such as the
    // gap counts and the area limits, are thereby kept. The set sees the change only through
    // StoreStencilShape at the end, so a value refused halfway leaves the stored shape as it was.
    CStencilShape shape = found ? *found : CStencilShape();
    shape.name = id;
    const long long kind = Whole(list.params[1].number);
    if (kind < 0 || kind >= kShapeUndefined)
        MacroError(kMacroSyntax, "PUTSTENCILSHAPE: Invalid shape type");
    shape.kind = static_cast<StencilShapeKind>(kind);
    const bool percent = !IsMacroZero(list.params[2].number);
    // The sizes start at argument slot 3: i = 0 is the height in slot 3 and i = 4 the corner
    // radius in slot 7. The inner radius then follows in slot 8.
    for (int i = 0; i < 5; ++i) {
        tagSHAPEMODIFIER& m = shape.Mod(kShapeValueModifiers[i]);
        const double v = list.params[static_cast<std::size_t>(3 + i)].number;
        if (!std::isfinite(v))
            MacroError(kMacroSyntax, std::string(k.keyword) + ": Invalid shape size");
        // The old method is recorded before either branch overwrites it. Placed after them, this
        // line would record the new one.
        m.previousMethod = m.method;
        if (percent) {
            m.method = kModPercent;
            m.percent = v;
        } else {
            m.method = kModAbsolute;
            // A length here is always an outright size. The HEIGHT and WIDTH lines of a block may
            // instead keep a modifier that changes the size by an amount.
            m.absolute = Length(v, k.keyword);
        }
    }
    shape.SetInnerRadius(!IsMacroZero(list.params[8].number));
    shape.useJustification = !IsMacroZero(list.params[9].number);
    shape.reverseDirection = !IsMacroZero(list.params[10].number);
    shape.windowPane = !IsMacroZero(list.params[11].number);
    StoreStencilShape(shape, "PUTSTENCILSHAPE");
    return true;
}

// ---- Shape sets -------------------------------------------------------------------------------

// GETSTENCILSHAPESETNAMES [$array]: without an argument $STATUS is the number of sets.
bool GetShapeSetNames(const tagMACKEYWORD&, std::string_view args)
{
    CLayerTable* design = Design();
    const CFootPrintLibrary* library = design ? FindFootPrintLibrary(*design) : nullptr;
    // A missing design or library counts as zero sets, so the keyword then reports 0 and is not an
    // error.
    const std::size_t count = library ? library->shapeSets.size() : 0;
    tagMACPARAMLIST list = Args({kVarString | kVarReal | kVarInteger | kArgMustExist});
    const int n = ParseMacroArguments(list, args);
    if (n == 0) {
        SetMacroStatus(static_cast<double>(count));
        return true;
    }
    if (n > 1)
        MacroError(kMacroSyntax, "Too many parameters");
    const int index = list.params[0].variable;
    // The index names the variable from which the filling starts, so it must belong to a string
    // array. A plain string variable or a numeric array is turned down here.
    if (index < 0 || !MacroVariableAt(index).array || MacroVariableAt(index).type != kVarString) {
        MacroMessageError("Expected array variable");
        return true;
    }
    // The count is raised to at least 0 before the cast. A negative count turned into an unsigned
    // size would become huge and pass the test.
    if (static_cast<std::size_t>(std::max(MacroVariableAt(index).count, 0)) < count)
        MacroMessageError("Array variable size too small");
    // The array's elements have consecutive variable indexes: three sets written from index 10
    // fill 10, 11 and 12. With no library the count is 0, so the null pointer is never followed.
    for (std::size_t i = 0; i < count; ++i)
        SetStringVariable(index + static_cast<int>(i), library->shapeSets[i]->name);
    SetMacroStatus(static_cast<double>(count));
    return true;
}

// LOADSHAPESET "<file>"[, <merge>[, <conflict rule 0-2>]].
bool LoadShapeSet(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = Args({kArgText, kArgNumber, kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 1)
        MacroError(kMacroSyntax, "LOADSHAPESET: file name must be specified");
    if (n > 3)
        MacroError(kMacroSyntax, "LOADSHAPESET: too many parameters specified");
    // The defaults are no merge and conflict rule 0, which is to overwrite. The file name alone is
    // therefore enough.
    const bool merge = n > 1 && !IsMacroZero(list.params[1].number);
    const long long rule = n > 2 ? Whole(list.params[2].number) : 0;
    if (rule < 0 || rule > 2)
        MacroError(kMacroSyntax,
                   "LOADSHAPESET: invalid shape conflict parameter, legal values are: 0 = overwrite, 1 = ignore, 2 = rename");
    // Set only after the argument checks, so from here on each way out that does not load a file
    // leaves 0.
    SetMacroStatus(0);
    CLayerTable* design = Design();
    const std::string& path = list.params[0].value;
    if (!design || path.empty()) {
        // One condition covers two causes. If the design is there, the path must have been the
        // empty one, and the message follows from that.
        AddLogLine(design ? "LOADSHAPESET: file name must be specified" : "LOADSHAPESET: no design is open.", LOG_ERROR);
        return true;
    }
    // Loading needs a library to fill, so it takes the form that returns a reference. The reading
    // keywords use FindFootPrintLibrary and treat null as having no sets.
    CFootPrintLibrary& library = GetFootPrintLibrary(*design);
    const bool ok = LoadShapeSetFile(library.shapeSets, path, merge, static_cast<int>(rule));
    if (!ok)
        AddLogLine("LOADSHAPESET: unable to load the shape set file \"" + path + "\".", LOG_ERROR);
    SetMacroStatus(ok ? 1 : 0);
    return true;
}

// SAVESHAPESET "<file>", "<set name>".
bool SaveShapeSet(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = Args({kArgText, kArgText});
    if (ParseMacroArguments(list, args) != 2)
        MacroError(kMacroSyntax, "SAVESHAPESET: a file name and a shape set name must be specified");
    SetMacroStatus(0);
    CLayerTable* design = Design();
    const CFootPrintLibrary* library = design ? FindFootPrintLibrary(*design) : nullptr;
    const std::string& path = list.params[0].value;
    const std::string& set = list.params[1].value;
    // The library is tested before its sets are used, and an empty path is refused before the
    // export is tried. All three failures share one log line and give status 0.
    const bool ok = library && !path.empty() && ExportShapeSet(library->shapeSets, path, set);
    if (!ok)
        AddLogLine("SAVESHAPESET: unable to save the shape set \"" + set + "\" to \"" + path + "\".", LOG_ERROR);
    SetMacroStatus(ok ? 1 : 0);
    return true;
}

// ---- Stencil settings and thickness -----------------------------------------------------------

std::string OptionalFileName(std::string_view args)
{
    tagMACPARAMLIST list = Args({kArgText});
    const int n = ParseMacroArguments(list, args);
    if (n > 1)
        MacroError(kMacroSyntax, "Too many parameters");
    // No argument and an empty text give the same result, an empty string, which the callers hand
    // to ResolveStencilInfoPath.
    return n == 1 ? list.params[0].value : std::string();
}

bool SaveStencilSettings(const tagMACKEYWORD&, std::string_view args)
{
    // The path is resolved first, so that a failure logs the path really used and not the argument
    // as typed. A failure shows only in the log, since no status is set here.
    const std::string path = ResolveStencilInfoPath(OptionalFileName(args));
    if (!GetMacroStencilFile().Save(path))
        AddLogLine("SAVESTENCILSETTINGS: unable to write \"" + path + "\".", LOG_ERROR);
    return true;
}

bool LoadStencilSettings(const tagMACKEYWORD&, std::string_view args)
{
    // Resolved in the same way as for saving, so the same argument, or none, leads both keywords
    // through the same rule to their file.
    const std::string path = ResolveStencilInfoPath(OptionalFileName(args));
    if (!LoadStencilInfoFile(GetMacroStencilFile(), path))
        AddLogLine("LOADSTENCILSETTINGS: unable to read \"" + path + "\".", LOG_ERROR);
    return true;
}

bool SetStencilThickness(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = Args({kArgNumber});
    if (ParseMacroArguments(list, args) != 1)
        MacroError(kMacroSyntax);
    const int db = Length(list.params[0].number, "SETSTENCILTHICKNESS");
    // Zero is refused as well as a negative value. The test is on the converted number, so a
    // positive thickness too small for the database unit to hold can fail too.
    if (db <= 0)
        MacroError(kMacroSyntax, "SETSTENCILTHICKNESS: Invalid thickness");
    SetReportThickness(db);
    return true;
}

// ---- GETPASTELAYERINFO ------------------------------------------------------------------------

// GETPASTELAYERINFO layer (0: every paste layer), thickness, $volume, $minimum area ratio, $quantity.
bool GetPasteLayerInfo(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = Args({kArgNumber, kArgNumber, kVarReal | kVarInteger, kVarReal | kVarInteger,
                                 kVarReal | kVarInteger});
    const int n = ParseMacroArguments(list, args);
    if (n != 5)
        MacroError(kMacroSyntax, "GETPASTELAYERINFO: Wrong number of parameters");
    // Slots 2 to 4 receive results. They are checked before the layers are walked, so a bad
    // argument costs no counting and leaves no partial results.
    for (std::size_t i = 2; i < 5; ++i)
        if (list.params[i].variable < 0)
            MacroError(kMacroSyntax, "argument is not a variable");
    CLayerTable* design = Design();
    const long long layer = Whole(list.params[0].number);
    // Zero skips the validity test because it stands for all paste layers. The range is checked
    // before the number is narrowed to int.
    if (!design || layer < 0 || layer > 999 || (layer > 0 && !design->IsValidLayer(static_cast<int>(layer) - 1, false))) {
        MacroError(kMacroSyntax, "GETPASTELAYERINFO: Invalid layer specified.");
        return true;
    }
    const int thickness = Length(list.params[1].number, "GETPASTELAYERINFO");
    if (thickness <= 0) {
        MacroError(kMacroSyntax, "GETPASTELAYERINFO: Invalid thickness");
        return true;
    }
    SetMacroStatus(0);
    // Flashes counted per D-code on the layer, or on every paste layer.
    std::map<int, long long> uses;
    for (int i = 0; i < design->GetCount(); ++i) {
        CLayer* l = design->GetLayer(i);
        // The loop counts from 0 and the argument from 1, so layer 3 matches i = 2. A layer named
        // this way is taken whatever its type, while layer 0 selects by type and takes the top and
        // bottom paste layers.
        if (!l || (layer > 0 ? i != layer - 1 : (l->Type != LT_PASTE_TOP && l->Type != LT_PASTE_BOT)))
            continue;
        for (std::int64_t s = 0; s < l->GetSlotCount(); ++s) {
            const CItemSlot* slot = l->GetSlot(s);
            // A slot may be missing or hold no live item, and both are passed over. Only flashes
            // are counted, so drawn shapes on a layer add nothing to the volume or the quantity.
            if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH)
                ++uses[slot->item->GetDCodeValue()];
        }
    }
    // The volumes in inches, whatever the design shows.
    tagDESIGNENV& env = GetDesignEnv();
    // GetDesignEnv returns a reference to shared settings, so the change would be visible outside
    // this body. Both values are saved here and put back right after the loop. Nothing in between
    // may return early, or the design would keep the changed units.
    const int units = env.Units, precision = env.Precision;
    env.Units = 0;
    env.Precision = 9;
    // The minimum starts far above real ratios so that the first D-code replaces it. With no
    // flashes it goes out unchanged: the variables then get volume 0, ratio 2147483647 and
    // quantity 0, and the status is 0. A macro should test the status before it uses the ratio.
    double volume = 0, minimumRatio = 2147483647.0;
    long long quantity = 0;
    for (const auto& [dcode, count] : uses) {
        quantity += count;
        // The volume is computed once for a D-code and multiplied by its count: 200 flashes of one
        // D-code need one call. The ratio below is not weighted, so a single flash can set the
        // minimum.
        volume += GetPasteVolume(dcode, thickness) * static_cast<double>(count);
        minimumRatio = std::min(minimumRatio, GetPasteAreaRatio(dcode, thickness));
    }
    env.Units = units;
    env.Precision = precision;
    SetRealVariable(list.params[2].variable, volume);
    SetRealVariable(list.params[3].variable, minimumRatio);
    SetRealVariable(list.params[4].variable, static_cast<double>(quantity));
    SetMacroStatus(uses.empty() ? 0 : 1);
    return true;
}

// ---- EXPORTSTEPPEDSTENCILS --------------------------------------------------------------------

struct SteppedExport {
    CStepExportSettings naming;
    // Kept beside the naming record because it is loaded and saved apart from it: SteppedOpen
    // reads it from the stored export folder and GO writes it back.
    std::string folder;
};

SteppedExport& Stepped()
{
    // Holds the settings between the lines of the block, each of which is a separate call. The
    // marks for the sides are not kept here but on the layers.
    static CSessionValue<SteppedExport> v(SessionTier::Commands, "macro.steppedStencilExport");
    return *v;
}

// The mark is written on the layer at once, not held until GO, so it stays changed even if the
// block never runs the export. Without a design or a layer of that type nothing happens.
void MarkPasteLayer(int type, bool on)
{
    if (CLayerTable* design = Design())
        if (CLayer* layer = design->FindLayerByType(type))
            layer->exportMark = on;
}

bool SteppedOpen(const tagMACKEYWORD&, std::string_view)
{
    SteppedExport fresh;
    LoadStepExportDefaults(fresh.naming);
    // This must follow the loading of the defaults, which fills the same record. In the other
    // order, a loaded base name could replace the placeholder.
    fresh.naming.BaseName = kDesignNamePlaceholder;
    fresh.folder = SteppedStencilExportFolder();
    Stepped() = fresh;
    // Both sides start marked, so a block exports both unless EXPORTTOP or EXPORTBOTTOM turns one
    // off. Marks left by an earlier run are overwritten.
    MarkPasteLayer(LT_PASTE_TOP, true);
    MarkPasteLayer(LT_PASTE_BOT, true);
    return true;
}

// The layer type is a template argument, so one body serves both sides.
template <int Type>
bool SteppedSide(const tagMACKEYWORD&, std::string_view args)
{
    MarkPasteLayer(Type, FirstMacroSetting(args).truth);
    return true;
}

// A name text of the export; at most as long as the design's own section takes.
template <std::string CStepExportSettings::*Field>
bool SteppedText(const tagMACKEYWORD& k, std::string_view args)
{
    const std::string text = FirstMacroSetting(args).text;
    // The length is tested before the assignment, so a text that is refused does not replace the
    // one in force.
    if (text.size() > kMaxStepExportText)
        MacroError(kMacroSyntax, std::string("EXPORTSTEPPEDSTENCILS: ") + k.keyword + " is too long.");
    Stepped().naming.*Field = text;
    return true;
}

bool SteppedDirectory(const tagMACKEYWORD&, std::string_view args)
{
    const std::string text = FirstMacroSetting(args).text;
    // Exactly 260 characters are still accepted. An empty directory passes as well and is refused
    // only by GO.
    if (text.size() > 260)
        MacroError(kMacroSyntax, "EXPORTSTEPPEDSTENCILS: DIRECTORY is too long.");
    Stepped().folder = text;
    return true;
}

bool SteppedThickness(const tagMACKEYWORD&, std::string_view args)
{
    const int db = Length(FirstMacroSetting(args).number, "EXPORTSTEPPEDSTENCILS");
    if (db <= 0)
        MacroError(kMacroSyntax, "EXPORTSTEPPEDSTENCILS: Invalid 'STENCILTHICKNESS' value");
    Stepped().naming.BaseThickness = db;
    return true;
}

bool SteppedSeparateCut(const tagMACKEYWORD&, std::string_view args)
{
    // The field takes a number, so the switch is written as 1 or 0.
    Stepped().naming.SeparateCut = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

// GO: the files written are the status; none written ends the run.
bool SteppedGo(const tagMACKEYWORD&, std::string_view)
{
    SetMacroStatus(0);
    CLayerTable* design = Design();
    if (!design) {
        AddLogLine("EXPORTSTEPPEDSTENCILS: no design is open.", LOG_ERROR);
        // False ends the run. The other bodies here return true even after a logged failure.
        return false;
    }
    const SteppedExport& e = Stepped();
    // Without a folder the files would land wherever the program happens to run.
    if (e.folder.empty()) {
        AddLogLine("EXPORTSTEPPEDSTENCILS: no folder is set for the stepped stencil files.", LOG_ERROR);
        return false;
    }
    const int written = RunSteppedStencilExport(*design, e.naming, MacroShell().DesignPath(), e.folder);
    // The status is the number of files, so 3 written files give 3, and a negative result is
    // reported as 0.
    SetMacroStatus(written > 0 ? written : 0);
    // The folder is remembered after a run that wrote nothing too. An empty one never gets this
    // far, so it cannot replace the stored folder.
    SetSteppedStencilExportFolder(e.folder);
    if (written <= 0) {
        AddLogLine("EXPORTSTEPPEDSTENCILS: no stepped stencil file was written.", LOG_WARNING);
        return false;
    }
    return true;
}

}  // namespace

// Inside the namespace, so that names of other files of a unity batch never get in the way.
void Register()
{
    AddMacroBody("PASTEONDRILL", PasteOnDrill);
    AddMacroBody("PASTETOMASK", PasteToMask);
    AddMacroBody("PASTETOPASTE", PasteToPaste);

    AddBlockBody(kSpPasteMaskBlock, "TOPMASK", MaskFlag<&CPasteMask::Top>);
    AddBlockBody(kSpPasteMaskBlock, "BOTTOMMASK", MaskFlag<&CPasteMask::Bottom>);
    // At least 1 is required here, so unlike PERCENTVALUE a zero is refused.
    AddBlockBody(kSpPasteMaskBlock, "MAXERRORS", MaskNumber<CMaskBase, &CMaskBase::MaximumErrors, 1, INT_MAX>);
    AddBlockBody(kSpPasteMaskBlock, "THRUDRILLLAYER", MaskThruDrillLayer);
    AddBlockBody(kSpPasteMaskBlock, "UNDERSIZE", MaskLength<CPasteMask, &CPasteMask::Undersize>);
    AddBlockBody(kSpPasteMaskBlock, "ROUNDCORNERS", MaskFlag<&CPasteMask::RoundCorners>);
    AddBlockBody(kSpPasteMaskBlock, "PERCENT", MaskFlag<&CPasteMask::Percent>);
    AddBlockBody(kSpPasteMaskBlock, "PERCENTVALUE", MaskNumber<CPasteMask, &CPasteMask::PercentValue, 0, 100>);
    AddBlockBody(kSpPasteMaskBlock, "AMOUNTVALUE", MaskLength<CPasteMask, &CPasteMask::AmountValue>);
    AddBlockBody(kSpPasteMaskBlock, "ALIGNMENTTOLERANCE", MaskLength<CPasteMask, &CPasteMask::AlignmentTolerance>);
    AddBlockBody(kSpPasteMaskBlock, "FINEPITCHPADS", MaskBaseFlag<&CMaskBase::DetectFinePitch>);
    AddBlockBody(kSpPasteMaskBlock, "EDGETOEDGE", MaskBaseFlag<&CMaskBase::FinePitchEdgeToEdge>);
    AddBlockBody(kSpPasteMaskBlock, "SPACING", MaskLength<CMaskBase, &CMaskBase::FinePitchSpacing>);
    AddBlockBody(kSpPasteMaskBlock, "PERPENDICULAR", MaskLength<CPasteMask, &CPasteMask::UndersizePerpindicular>);
    AddBlockBody(kSpPasteMaskBlock, "PARALLEL", MaskLength<CPasteMask, &CPasteMask::UndersizeParallel>);
    AddBlockBody(kSpPasteMaskBlock, "IGNORESMALLPADS", MaskBaseFlag<&CMaskBase::IgnoreSmallPads>);
    AddBlockBody(kSpPasteMaskBlock, "SMALLPADTHRESHOLD", MaskLength<CMaskBase, &CMaskBase::IgnoreSize>);
    AddBlockBody(kSpPasteMaskBlock, "IGNORESELECTGROUP", MaskBaseFlag<&CMaskBase::IgnoreSelectGroup>);
    AddBlockBody(kSpPasteMaskBlock, "CONVERTDRAWNMASKLAYER", MaskFlag<&CPasteMask::ConvertDrawnMask>);
    AddBlockBody(kSpPasteMaskBlock, "FIXERRORS", MaskBaseFlag<&CMaskBase::FixErrors>);
    AddBlockBody(kSpPasteMaskBlock, "GO", MaskGo);

    AddMacroBody("GENERATEPASTE", GenerateOpen);
    AddBlockBody(kSpGeneratePasteBlock, "SHAPESET", GenerateShapeSet);
    AddBlockBody(kSpGeneratePasteBlock, "TOP", GenerateFlag<&tagPASTEGENERATION::PasteTop>);
    AddBlockBody(kSpGeneratePasteBlock, "BOTTOM", GenerateFlag<&tagPASTEGENERATION::PasteBot>);
    AddBlockBody(kSpGeneratePasteBlock, "USEPINSHAPE", GenerateFlag<&tagPASTEGENERATION::UsePinShape>);
    AddBlockBody(kSpGeneratePasteBlock, "UPDATE", GenerateFlag<&tagPASTEGENERATION::Update>);
    AddBlockBody(kSpGeneratePasteBlock, "TOPREFLYR", GenerateLayer<&tagPASTEGENERATION::TopSaveLayer>);
    AddBlockBody(kSpGeneratePasteBlock, "BOTREFLYR", GenerateLayer<&tagPASTEGENERATION::BottomSaveLayer>);
    AddBlockBody(kSpGeneratePasteBlock, "GO", GenerateGo);

    // The shape lines of STENCILSHAPE; CONVERTSTENCILS shares all but NAME (its own).
    const int shapeBlocks[] = {kSpShapeBlock, kSpConvertBlock};
    // The same functions are registered once for each block id. They cannot tell from their
    // arguments which block called them, which is why the error texts go through BlockName.
    for (const int block : shapeBlocks) {
        AddBlockBody(block, "TYPE", ShapeType);
        AddBlockBody(block, "BYPERCENT", ShapeByPercent);
        AddBlockBody(block, "HEIGHT", ShapeModifier<kModHeight>);
        AddBlockBody(block, "WIDTH", ShapeModifier<kModWidth>);
        // LENGTH sets kModInset and INSET sets kModInsetWidth. This pairing must agree with the
        // order in kShapeValueModifiers, or the length and inset of GETSTENCILSHAPE would be
        // swapped against these lines.
        AddBlockBody(block, "LENGTH", ShapeModifier<kModInset>);
        AddBlockBody(block, "INSET", ShapeModifier<kModInsetWidth>);
        AddBlockBody(block, "RADIUS", ShapeModifier<kModCornerRadius>);
        AddBlockBody(block, "GAPSIZE", ShapeModifier<kModPaneGap>);
        AddBlockBody(block, "USEINNERRADIUS", ShapeInnerRadius);
        AddBlockBody(block, "JUSTIFICATION", ShapeJustification);
        AddBlockBody(block, "USEJUSTIFICATION", ShapeFlag<&CStencilShape::useJustification>);
        AddBlockBody(block, "REVERSE", ShapeFlag<&CStencilShape::reverseDirection>);
        AddBlockBody(block, "WINDOWPANE", ShapeFlag<&CStencilShape::windowPane>);
        AddBlockBody(block, "WINDOWPANEBYPERCENT", ShapeFlag<&CStencilShape::paneUsePercentSizes>);
        AddBlockBody(block, "HORIZONTALGAPS", ShapeGaps<&CStencilShape::horizontalGaps>);
        AddBlockBody(block, "VERTICALGAPS", ShapeGaps<&CStencilShape::verticalGaps>);
        AddBlockBody(block, "AREACHECK", ShapeFlag<&CStencilShape::areaCheck>);
        AddBlockBody(block, "AREABYPERCENT", ShapeAreaByPercent);
        AddBlockBody(block, "MINIMUMAREA", ShapeArea<false>);
        AddBlockBody(block, "MAXIMUMAREA", ShapeArea<true>);
    }
    AddBlockBody(kSpShapeBlock, "NAME", ShapeName);
    // Only STENCILSHAPE gets an END that stores the shape. Registered for the convert block as
    // well, it would add the conversion's shape to the current set whenever that shape had a name.
    AddBlockBody(kSpShapeBlock, "END", ShapeEnd);

    AddMacroBody("GETSTENCILSHAPE", GetStencilShape);
    AddMacroBody("PUTSTENCILSHAPE", PutStencilShape);
    AddMacroBody("GETSTENCILSHAPESETNAMES", GetShapeSetNames);
    AddMacroBody("LOADSHAPESET", LoadShapeSet);
    AddMacroBody("SAVESHAPESET", SaveShapeSet);
    AddMacroBody("SAVESTENCILSETTINGS", SaveStencilSettings);
    AddMacroBody("LOADSTENCILSETTINGS", LoadStencilSettings);
    AddMacroBody("SETSTENCILTHICKNESS", SetStencilThickness);
    AddMacroBody("GETPASTELAYERINFO", GetPasteLayerInfo);

    // The keyword itself runs SteppedOpen, which resets the settings. The lines below then change
    // them one by one, and GO uses whatever they hold at that point.
    AddMacroBody("EXPORTSTEPPEDSTENCILS", SteppedOpen);
    AddBlockBody(kSpSteppedBlock, "EXPORTTOP", SteppedSide<LT_PASTE_TOP>);
    AddBlockBody(kSpSteppedBlock, "EXPORTBOTTOM", SteppedSide<LT_PASTE_BOT>);
    AddBlockBody(kSpSteppedBlock, "DIRECTORY", SteppedDirectory);
    AddBlockBody(kSpSteppedBlock, "BASEFILENAME", SteppedText<&CStepExportSettings::BaseName>);
    AddBlockBody(kSpSteppedBlock, "STENCILTHICKNESS", SteppedThickness);
    AddBlockBody(kSpSteppedBlock, "SEPARATECUTDATA", SteppedSeparateCut);
    AddBlockBody(kSpSteppedBlock, "TOPSUFFIX", SteppedText<&CStepExportSettings::TopText>);
    AddBlockBody(kSpSteppedBlock, "BOTSUFFIX", SteppedText<&CStepExportSettings::BottomText>);
    AddBlockBody(kSpSteppedBlock, "CUTSUFFIX", SteppedText<&CStepExportSettings::CutSuffix>);
    AddBlockBody(kSpSteppedBlock, "STEPSUFFIX", SteppedText<&CStepExportSettings::StepSuffix>);
    AddBlockBody(kSpSteppedBlock, "CUTEXT", SteppedText<&CStepExportSettings::CutExtension>);
    AddBlockBody(kSpSteppedBlock, "STEPEXT", SteppedText<&CStepExportSettings::StepExtension>);
    AddBlockBody(kSpSteppedBlock, "GO", SteppedGo);
}

}  // namespace stencilpaste

void RegisterStencilPasteBodies() { stencilpaste::Register(); }

// Hands out the live object and not a copy. A caller that changes it changes what the next shape
// line edits and what END stores.
CStencilShape& MacroStencilShape() { return stencilpaste::BuiltShape(); }
