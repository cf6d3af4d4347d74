// GENERATEPARTSTEPS "<shape set>[, <top>[, <bottom>]]" places the shape set's part steps,
// GETFOOTPRINTCOUNT fills a variable with the size of the footprint library, DELETEALLPARTS drops
// every part block, and ADDLAYERTOSTACKUP puts a layer into the stack-up.
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "layers/Stackup.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/steps/PartSteps.h"

namespace partstackupbodies {
namespace {

// Bodies of four stand-alone macro commands that parse their argument text, act on the current
// layer table and report through the macro status. The footprint commands look the library up from
// the layer table on each call, so nothing is kept between calls. Commands that change the design
// here mark it modified before they refresh the navigator. Bad input goes to MacroError with a
// message, and a body that runs to its end returns true whatever the status says.
bool PsGeneratePartSteps(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgText, kArgNumber, kArgNumber});
    for (std::size_t i = 3; i < kMaxMacroArguments; ++i)
        list.params[i].kind = kArgAnyValue;
    const int n = ParseMacroArguments(list, args);
    if (n < 1 || n > 3)
        MacroError(kMacroSyntax, "GENERATEPARTSTEPS - Invalid parameter list, 1 to 3 parameters required, " +
                                     std::to_string(n) + " parameters provided");
    CLayerTable* design = GetLayerTable();
    const CFootPrintLibrary* library = design ? FindFootPrintLibrary(*design) : nullptr;
    if (!library || library->shapeSets.empty())
        MacroError(kMacroSyntax, "GENERATEPARTSTEPS: Stencil Shape Sets must be defined before part steps can be "
                                 "generated.");
    const std::string& name = list.params[0].value;
    bool found = false;
    for (const auto& set : library->shapeSets)
        found = found || (set && set->name == name);
    if (!found)
        MacroError(kMacroSyntax, "GENERATEPARTSTEPS: Stencil Shape Set '" + name + "' is not defined.");
    // A side left out counts as wanted, and only an explicit zero turns it off. With "SET", 0 the
    // count is 2, so top is false and bottom is still true.
    const bool top = n < 2 || !IsMacroZero(list.params[1].number);
    const bool bottom = n < 3 || !IsMacroZero(list.params[2].number);
    const PartStepResult result = GeneratePartSteps(*design, StringId(name), top, bottom);
    ShowPartStepResult(result);
    // The status is the number of parts, not a plain success flag, so a macro can tell a run that
    // placed nothing by its 0.
    SetMacroStatus(result.parts);
    return true;
}

// Writes the count into the variable the macro names. The text is checked for a leading $ before
// it is parsed, so that a literal gets a message of its own.
bool PsGetFootPrintCount(const tagMACKEYWORD&, std::string_view args)
{
    // A copy is trimmed for the look at the first character; the parser below still gets the
    // arguments as written.
    std::string_view t = args;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    if (t.empty() || t.front() != '$')
        MacroError(kMacroSyntax, "argument is not a variable");
    tagMACPARAMLIST list = MacroArgs(1, {kVarReal | kVarInteger});
    ParseMacroArguments(list, args);
    const int variable = list.params[0].variable;
    CLayerTable* design = GetLayerTable();
    const CFootPrintLibrary* library = design ? FindFootPrintLibrary(*design) : nullptr;
    // No design or no library counts as 0 rather than as an error.
    const double count = library ? static_cast<double>(library->GetCount()) : 0.0;
    // The list accepts a real or an integer variable, so the value has to be stored by the type
    // the variable really has.
    if (MacroVariableAt(variable).type == kVarInteger)
        SetIntegerVariable(variable, static_cast<std::int64_t>(count));
    else
        SetRealVariable(variable, count);
    SetMacroStatus(count > 0 ? 1 : 0);
    return true;
}

// Without a design there is nothing to do, and the status stays as it was. Otherwise the blocks go
// first, so that the navigator is refreshed from a design that no longer holds them.
bool PsDeleteAllParts(const tagMACKEYWORD&, std::string_view)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return true;
    design->DeleteAllPartBlocks();
    GetDesignEnv().Modified = 1;
    UpdateNavigatorPartsAndNets();
    return true;
}

// Takes the layer number from 1, the thickness in inches and three texts that are handed to the
// layer unchanged. The number and thickness are both checked before the layer is touched.
bool PsAddLayerToStackup(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(5, {kArgNumber, kArgNumber, kArgText, kArgText, kArgText});
    ParseMacroArguments(list, args);
    const double number = list.params[0].number;
    CLayerTable* design = GetLayerTable();
    // The range is tested on the double, because converting a value that is not finite or does not
    // fit to int is undefined. A fraction such as 2.5 is refused, not rounded.
    const bool whole = std::isfinite(number) && number == std::trunc(number) && number >= 1 && number <= 999;
    // Layers are counted from 0 inside, so layer 1 of the macro is index 0 here and in GetLayer
    // below.
    if (!design || !whole || !design->IsValidLayer(static_cast<int>(number) - 1, false)) {
        // The fixed text and a 64-bit number of up to 20 characters fit well within 96.
        char text[96];
        std::snprintf(text, sizeof text, "AddLayerToStackup - invalid layer \"%lld\" specified",
                      static_cast<long long>(RoundMacroValue(number)));
        MacroError(kMacroSyntax, text);
    }
    int thickness = 0;
    // A thickness of 0 is accepted; one below zero or past the range of database units is not.
    if (!std::isfinite(list.params[1].number) || !ToDbUnitsChecked(list.params[1].number, false, 0, thickness) ||
        thickness < 0)
        MacroError(kMacroSyntax, "AddLayerToStackup - invalid thickness");
    CLayer* layer = design->GetLayer(static_cast<int>(number) - 1);
    const int result = layer->AddToStackup(thickness, list.params[2].value.c_str(), list.params[3].value.c_str(),
                                           list.params[4].value.c_str());
    SetMacroStatus(result);
    // The macro gets the result as it is, but only a value above 1 counts as a change to the
    // design; 0 and 1 leave the modified mark and the navigator alone.
    if (result > 1) {
        GetDesignEnv().Modified = 1;
        UpdateNavigatorStackup();
    }
    return true;
}

}  // namespace
}  // namespace partstackupbodies

void RegisterPartStackupBodies()
{
    using namespace partstackupbodies;  // names prefixed: unity batches share scopes
    AddMacroBody("GENERATEPARTSTEPS", PsGeneratePartSteps);
    AddMacroBody("GETFOOTPRINTCOUNT", PsGetFootPrintCount);
    AddMacroBody("DELETEALLPARTS", PsDeleteAllParts);
    AddMacroBody("ADDLAYERTOSTACKUP", PsAddLayerToStackup);
}
