// The view tab keywords: the ADDVIEWTAB block builds a tab's definition (name, layer list,
// window) and its GO hands it to the shell; GETVIEWTABS, DELETEVIEWTABS and SELECTVIEWTAB work on
// the shell's tabs. Tab names are compared without regard to case; "Main" and "Log" are the
// frame's own tabs.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "core/AsciiText.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace viewtabs {
namespace {

// Ties the block's own lines to this file's handlers at registration, so common keywords such as
// LAYER and GO can have different bodies in other blocks.
constexpr int kAddViewTabBlock = 0xB007;
constexpr int kLastLayerType = 20;
// The unset window is inside out: its low bound is the largest int and its high bound the most
// negative. ReadWindow divides ints by 100000, so a stored corner stays within about 21475 of zero
// and can't be mistaken for either mark.
constexpr double kNotSetLow = 2147483647.0;
constexpr double kNotSetHigh = -2147483647.0;

// One session value carries the definition from line to line of the block, and the handlers below
// change it through this reference.
tagMACVIEWTAB& Definition()
{
    static CSessionValue<tagMACVIEWTAB> tab(SessionTier::Commands, "macro.viewTab");
    return *tab;
}

// Starts from a default-made definition and then sets the window marks that Go tests. Only Open
// calls it, so a GO leaves the name, layers and window in place for a further GO in the same
// block.
void ResetDefinition()
{
    tagMACVIEWTAB& d = Definition();
    d = tagMACVIEWTAB();
    d.lowX = d.lowY = kNotSetLow;
    d.highX = d.highY = kNotSetHigh;
}

bool Open(const tagMACKEYWORD&, std::string_view)
{
    ResetDefinition();
    return true;
}

bool TabName(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    const std::string name = list.params[0].value;
    // The reserved names are checked before the definition is touched.
    for (const char* reserved : {"Log", "Main"})
        if (SameNoCase(name, reserved))
            MacroError(kMacroSyntax, std::string("View tab name \"") + reserved + "\" is reserved");
    Definition().name = name;
    return true;
}

// One value of a layer list: an expression or a numeric variable, nothing else.
std::int64_t LayerValue(std::string_view token, const char* error)
{
    tagMACPARAMLIST list = MacroArgs(1, {kVarReal | kVarInteger | kArgExpression | kArgMustExist});
    bool one = false;
    try {
        // An empty token counts as an error without reaching the parser. That covers an empty
        // line, "3,,5" and a trailing separator as in "3,".
        one = !token.empty() && ParseMacroArguments(list, token) == 1;
    } catch (const CMacroErrorException&) {
        // The parser's own error is dropped here so that the caller's message is the one reported.
        one = false;
    }
    if (!one)
        MacroError(kMacroSyntax, error);
    const double v = list.params[0].number;
    // Infinity and NaN have no integer to round to, so they are refused before RoundMacroValue.
    if (!std::isfinite(v))
        MacroError(kMacroSyntax, error);
    return RoundMacroValue(v);
}

// A separator ends the list unless the list is empty or already ends in one.
void JoinLine(std::string& layers)
{
    if (!layers.empty() && layers.back() != ',' && layers.back() != ':')
        layers += ',';
}

bool Layer(const tagMACKEYWORD&, std::string_view args)
{
    // The line is gathered here and joined to the stored list only after its last token has
    // passed. With "2,4:6" the tokens are 2, 4 and 6, and the separators between them are kept, so
    // the piece is again "2,4:6"; a variable is replaced by its rounded number.
    std::string piece;
    size_t start = 0;
    for (;;) {
        const size_t end = args.find_first_of(",:", start);
        const std::string_view token = args.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const std::int64_t n = LayerValue(token, "Invalid LAYER parameter");
        // This replaces the layers listed so far, including those of earlier lines, and returns
        // without looking at the tokens after the 0.
        if (n == 0) {
            // 0: every layer, whatever else the line lists.
            Definition().layers.assign(1, '0');  // gcc 12 warns falsely on assigning a literal here (its bug 105651)
            return true;
        }
        // Rounding yields 64 bits, so the upper bound keeps the number within an int.
        if (n < 0 || n > INT_MAX)
            MacroError(kMacroSyntax, "Invalid LAYER parameter");
        piece += std::to_string(n);
        if (end == std::string_view::npos)
            break;
        piece += args[end];
        start = end + 1;
    }
    std::string& layers = Definition().layers;
    // Lines add up: "1:3" followed by a line with 7 gives "1:3,7".
    JoinLine(layers);
    layers += piece;
    return true;
}

bool LayerType(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    // The template names one kind only, so all 25 parameters get the same set: a number, a numeric
    // variable or an expression.
    for (auto& p : list.params)
        p.kind = kVarReal | kVarInteger | kArgExpression | kArgMustExist;
    const int n = ParseMacroArguments(list, args);
    if (n < 1)
        MacroError(kMacroSyntax, "Invalid LAYERTYPE parameter");
    // All types are checked before the first layer is added, so the loop below works only with
    // values from 0 to 20.
    std::vector<int> types;
    for (int i = 0; i < n; ++i) {
        const std::int64_t t = RoundMacroValue(list.params[static_cast<size_t>(i)].number);
        if (t < 0 || t > kLastLayerType)
            MacroError(kMacroSyntax, "Invalid LAYERTYPE parameter");
        types.push_back(static_cast<int>(t));
    }
    std::string& layers = Definition().layers;
    // Layers are added type by type in the order given, and by table position within a type. A
    // type without layers adds nothing, and neither does the whole line when there is no layer
    // table.
    if (const CLayerTable* table = GetLayerTable())
        for (int type : types)
            for (int i = 0; i < table->GetCount(); ++i)
                if (table->IsValidLayer(i, false) && table->GetLayer(i)->Type == type) {
                    JoinLine(layers);
                    // The table counts from 0 and the list from 1, so table position 4 is written
                    // as 5.
                    layers += std::to_string(i + 1);
                }
    return true;
}

// Four corners in inches, stored in millimetres and put in order.
void ReadWindow(std::string_view args)
{
    int v[4];
    if (!ReadMacroFourValues(args, v))
        MacroError(kMacroSyntax, "Coordinates not specified correctly");
    tagMACVIEWTAB& d = Definition();
    // Opposite corners may come in either order. X values of 300000 and 100000 give lowX 1.0 and
    // highX 3.0, and 2540000 is stored as 25.4.
    d.lowX = std::min(v[0], v[2]) / 100000.0;
    d.highX = std::max(v[0], v[2]) / 100000.0;
    d.lowY = std::min(v[1], v[3]) / 100000.0;
    d.highY = std::max(v[1], v[3]) / 100000.0;
}

bool Window(const tagMACKEYWORD&, std::string_view args)
{
    ReadWindow(args);
    return true;
}

bool Go(const tagMACKEYWORD&, std::string_view args)
{
    // Corners given on GO replace those of an earlier WINDOW line; a bare GO keeps them.
    if (!args.empty())
        ReadWindow(args);
    const tagMACVIEWTAB& d = Definition();
    // Testing two of the four bounds is enough, because ReadWindow sets all four together or none.
    if (d.lowX == kNotSetLow || d.highX == kNotSetHigh)
        MacroError(kMacroSyntax, "View window not specified, use\n\tWINDOW <lx, ly, ux, uy>\nor\n\tGO <lx, ly, ux, uy>");
    SetMacroStatus(MacroShell().AddViewTab(d) ? 1 : 0);
    return true;
}

bool GetViewTabs(const tagMACKEYWORD&, std::string_view args)
{
    const std::vector<std::string> names = MacroShell().ViewTabNames();
    // The count is set before the argument is looked at, so a call without an array still yields
    // the number of tabs.
    SetMacroStatus(static_cast<double>(names.size()));
    if (args.empty())
        return true;
    tagMACPARAMLIST list = MacroArgs(1, {kVarString | kArgMustExist});
    ParseMacroArguments(list, args);
    // The parameter gives the index of the array's first element, and the elements follow it one
    // by one in the variable table.
    const int first = list.params[0].variable;
    const CMacroVariable& v = MacroVariableAt(first);
    if (!v.array)
        MacroMessageError("Expected array variable");
    // The size is compared before the first write. In a larger array the elements past the last
    // name keep their old values.
    if (static_cast<size_t>(v.count) < names.size())
        MacroMessageError("Array variable size too small");
    for (size_t i = 0; i < names.size(); ++i)
        SetStringVariable(first + static_cast<int>(i), names[i]);
    return true;
}

bool DeleteViewTabs(const tagMACKEYWORD&, std::string_view args)
{
    // The status becomes 1 once at least one tab is removed. With no tabs at all the keyword ends
    // here and leaves the selection alone.
    SetMacroStatus(0);
    IMacroShell& shell = MacroShell();
    if (shell.ViewTabNames().empty())
        return true;
    if (args.empty()) {
        shell.RemoveAllViewTabs();
        SetMacroStatus(1);
    } else {
        tagMACPARAMLIST list = MacroArgs(1, {kArgText});
        ParseMacroArguments(list, args);
        const tagMACPARAM& p = list.params[0];
        std::vector<std::string> names;
        // An array variable supplies one name from each element; any other argument is a single
        // name.
        if (p.variable >= 0 && MacroVariableAt(p.variable).array) {
            const int count = MacroVariableAt(p.variable).count;
            for (int i = 0; i < count; ++i)
                names.push_back(MacroVariableAt(p.variable + i).text);
        } else {
            names.push_back(p.value);
        }
        for (const std::string& name : names)
            if (shell.RemoveViewTab(name))
                SetMacroStatus(1);
    }
    // Reached even when no name matched, so the selection moves to position 1 with the status
    // still 0.
    shell.SelectViewTabAt(1);
    return true;
}

bool SelectViewTab(const tagMACKEYWORD&, std::string_view args)
{
    SetMacroStatus(0);
    if (args.empty())
        return true;
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    const std::string name = list.params[0].value;
    // An empty name is settled here as status 0 and isn't passed to the shell.
    SetMacroStatus(!name.empty() && MacroShell().SelectViewTab(name) ? 1 : 0);
    return true;
}

}  // namespace
}  // namespace viewtabs

void RegisterViewTabBodies()
{
    // ADDVIEWTAB is a plain keyword that clears the definition; the lines after it are registered
    // under the block's number.
    AddMacroBody("ADDVIEWTAB", viewtabs::Open);
    AddBlockBody(viewtabs::kAddViewTabBlock, "TABNAME", viewtabs::TabName);
    AddBlockBody(viewtabs::kAddViewTabBlock, "LAYER", viewtabs::Layer);
    AddBlockBody(viewtabs::kAddViewTabBlock, "LAYERTYPE", viewtabs::LayerType);
    AddBlockBody(viewtabs::kAddViewTabBlock, "WINDOW", viewtabs::Window);
    AddBlockBody(viewtabs::kAddViewTabBlock, "GO", viewtabs::Go);
    AddMacroBody("GETVIEWTABS", viewtabs::GetViewTabs);
    AddMacroBody("DELETEVIEWTABS", viewtabs::DeleteViewTabs);
    AddMacroBody("SELECTVIEWTAB", viewtabs::SelectViewTab);
}
