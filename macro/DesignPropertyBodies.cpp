// GETDESIGNPROPERTY name, variable[, section] and PUTDESIGNPROPERTY name[, value[, section]]: named
// properties of the design (section 0) or of its layer table (section 1). Values are stored as
// text and read back in the variable's type.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroState.h"
#include "model/UserProp.h"

namespace designprops {
namespace {

constexpr int kAllOptional = 25;

// The list of the section; with create one is made when there is none. Null without one.
CPropertyList* SectionList(double value, bool create)
{
    // The range is tested before rounding, so 1.2 is an error and does not become section 1. NaN
    // and infinity are refused here too, before RoundMacroValue gets them.
    if (!std::isfinite(value) || value < 0 || value > 1)
        MacroError(kMacroSyntax, "Section out of range");
    if (RoundMacroValue(value) == 0) {
        // A list is made only for a caller that writes; a read must not leave an empty list behind
        // in the design.
        if (!GetDesignPropertyList() && create)
            SetDesignPropertyList(new CPropertyList);
        return GetDesignPropertyList();
    }
    CLayerTable* table = GetLayerTable();
    if (!table)
        return nullptr;
    // The same rule for section 1: reading takes the table's list as it is, possibly null, and
    // only writing has one made.
    return create ? table->EnsurePropertyList() : table->GetPropertyList();
}

// With "%g" the text carries six significant digits: 0.25 gives "0.25", but 1234567 gives
// "1.23457e+06". The output is cut to the buffer should a format ever produce more.
std::string Formatted(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool GetDesignProperty(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    // Counted before the arguments are parsed, because parsing can create the variable named on
    // the line. An index at or above this count is therefore a new variable.
    const int before = MacroVariableCount();
    tagMACPARAMLIST list = MacroArgs(kAllOptional, {kArgText, kVarString | kVarReal | kVarInteger, kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 2)
        MacroError(kMacroSyntax, "Not enough parameters");
    if (n > 3)
        MacroError(kMacroSyntax, "Too many parameters");
    const CPropertyList* props = SectionList(n > 2 ? list.params[2].number : 0, false);
    const std::string& name = list.params[0].value;
    // No list, an empty name and an unknown name all end in a null property: the line returns with
    // status 0 and assigns no value.
    const CUserProp* prop = props && !name.empty() ? props->Find(StringId(name.c_str())) : nullptr;
    if (!prop)
        return true;
    const int index = list.params[1].variable;
    const int kind = prop->GetKind();
    if (kind != UPK_STRING && kind != UPK_INTEGER && kind != UPK_DOUBLE && kind != UPK_BOOLEAN)
        MacroError(kMacroDataError, "Wrong type of variable");
    // A variable this line made takes the property's own type.
    if (index >= before && kind != UPK_STRING) {
        // Integer, double and boolean properties all make a new variable real; a string property
        // leaves it the type it was created with. Variables that existed before are not retyped,
        // the value is converted to them instead.
        MacroRun().variables[static_cast<size_t>(index)].type = kVarReal;
        MacroRun().variables[static_cast<size_t>(index)].text.clear();
    }
    // Read only after the retyping above, since the choice of setter below depends on the final
    // type.
    const int type = MacroVariableAt(index).type;
    const std::string text = kind == UPK_STRING ? (prop->GetString() ? StringPtr(prop->GetString()) : "") : "";
    double number = 0;
    switch (kind) {
    case UPK_STRING:
        // Reads the leading number of the text: "12.5mm" gives 12.5, and text without a number
        // gives 0.
        number = std::strtod(text.c_str(), nullptr);
        break;
    case UPK_INTEGER:
        number = prop->GetInteger();
        break;
    case UPK_DOUBLE:
        number = prop->GetReal();
        break;
    default:
        number = prop->GetBoolean() ? 1 : 0;
        break;
    }
    if (type == kVarString) {
        // Text goes over unchanged and a double through "%g". Integers and booleans are written
        // without decimals, so a true property reads "1".
        SetStringVariable(index, kind == UPK_STRING ? text
                                     : kind == UPK_DOUBLE ? Formatted("%g", number)
                                                          : std::to_string(static_cast<std::int64_t>(number)));
    } else if (type == kVarReal) {
        SetRealVariable(index, number);
    } else if (type == kVarInteger) {
        // A string property is parsed as a whole number, which drops the fraction: "12.9" gives
        // 12. The numeric kinds go through RoundMacroValue.
        SetIntegerVariable(index, kind == UPK_STRING ? std::strtoll(text.c_str(), nullptr, 10) : RoundMacroValue(number));
    } else {
        MacroError(kMacroDataError, "Wrong type of variable");
    }
    SetMacroStatus(1);
    return true;
}

bool PutDesignProperty(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    tagMACPARAMLIST list = MacroArgs(kAllOptional, {kArgText, kArgAnyGiven, kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 1 || n > 3)
        MacroError(kMacroSyntax, "PUTDESIGNPROPERTY needs a name, a value and a section");
    const std::string& name = list.params[0].value;
    if (name.empty())
        MacroError(kMacroSyntax, "PUTDESIGNPROPERTY needs a name");
    const STRID id = StringId(name.c_str());
    // A name alone removes the property, and only from the design's own list, as no section can be
    // given in this form. The status is 1 whether or not there was anything to remove.
    if (n == 1) {
        if (CPropertyList* props = GetDesignPropertyList())
            props->Remove(id);
        SetMacroStatus(1);
        return true;
    }
    const tagMACPARAM& value = list.params[1];
    std::string text;
    // The low three bits of kind hold the variable type. Integer variables are fetched as integers
    // and not taken from number, so that 1234567 is stored in full and not shortened by "%g".
    if ((value.kind & 7) == kVarString || value.kind == kArgQuoted)
        text = value.value;
    else if ((value.kind & 7) == kVarInteger)
        text = std::to_string(GetIntegerVariable(value.variable));
    else if ((value.kind & 7) == kVarReal || value.kind == kArgExpression)
        text = Formatted("%g", value.number);
    else
        MacroError(kMacroDataError, "Wrong type of variable");
    // Unlike the read, this creates the section's list on first use. Without a layer table section
    // 1 still has none, and the line ends with status 0.
    CPropertyList* props = SectionList(n > 2 ? list.params[2].number : 0, true);
    if (!props)
        return true;
    props->SetText(id, text.c_str());
    SetMacroStatus(1);
    return true;
}

}  // namespace
}  // namespace designprops

void RegisterDesignPropertyBodies()
{
    AddMacroBody("GETDESIGNPROPERTY", designprops::GetDesignProperty);
    AddMacroBody("PUTDESIGNPROPERTY", designprops::PutDesignProperty);
}
