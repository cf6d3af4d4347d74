// The keywords that reach the desktop through the shell: point and window picks, the printer
// list, the image popup and the screen copy.
#include <cmath>
#include <cstring>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "appsvc/ViewCoords.h"
#include "core/Exceptions.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace {


// A picked coordinate relative to the design origin, in inches: as the view shows it, the
// database coordinate plus the design offset.
double PickedInches(int db, int axis) { return FromDbUnits(ShownFromStored(db, axis), false, 0); }

// Serves both GETPOINT and GETWINDOW and tells them apart by the keyword. The first argument is
// the prompt text, the rest are real variables: x and y for a point, or two corners for a window.
bool PickBody(const tagMACKEYWORD& k, std::string_view args)
{
    const bool window = std::strcmp(k.keyword, "GETWINDOW") == 0;
    tagMACPARAMLIST list = window ? MacroArgs(5, {kArgText, kVarReal}) : MacroArgs(3, {kArgText, kVarReal});
    ParseMacroArguments(list, args);
    if (!window) {
        const auto p = MacroShell().PickPoint(list.params[0].value);
        // An abandoned pick stops the macro before any of the variables is written, so they keep
        // their former values.
        if (!p)
            MacroError(kMacroUserStopped);
        SetRealVariable(list.params[1].variable, PickedInches(p->x, 0));
        SetRealVariable(list.params[2].variable, PickedInches(p->y, 1));
        return true;
    }
    const auto r = MacroShell().PickWindow(list.params[0].value);
    if (!r)
        MacroError(kMacroUserStopped);
    // Lower-left corner first, whichever corner was picked first.
    SetRealVariable(list.params[1].variable, PickedInches(std::min(r->x1, r->x2), 0));
    SetRealVariable(list.params[2].variable, PickedInches(std::min(r->y1, r->y2), 1));
    SetRealVariable(list.params[3].variable, PickedInches(std::max(r->x1, r->x2), 0));
    SetRealVariable(list.params[4].variable, PickedInches(std::max(r->y1, r->y2), 1));
    return true;
}

bool EnumeratePrinters(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kVarString | kArgMustExist});
    const int n = ParseMacroArguments(list, args);
    if (n > 1)
        MacroError(kMacroSyntax);
    const auto printers = MacroShell().PrinterNames();
    // A null result means the enumeration failed and is an error; an empty list is a valid answer
    // and gives status 0.
    if (!printers)
        MacroMessageError("System printer enumeration call failed");
    if (printers->empty()) {
        SetMacroStatus(0);
        return true;
    }
    // Capped before the narrowing to int, which also bounds the loop below.
    const auto count = static_cast<int>(std::min<size_t>(printers->size(), 1'000'000));
    // Without an argument only the number is returned, so a macro can ask first and then size its
    // array to it.
    if (n == 0) {
        SetMacroStatus(count);
        return true;
    }
    const int first = list.params[0].variable;
    const CMacroVariable& array = MacroVariableAt(first);
    if (!array.array)
        MacroMessageError("Variable not an array");
    // The size must match exactly: three printers need an array of three, and one of four is
    // refused as well.
    if (array.count != count)
        MacroMessageError("Array variable not big enough");
    // The elements of an array are consecutive variables, so element i is first + i. This path
    // leaves the macro status as it was.
    for (int i = 0; i < count; ++i)
        SetStringVariable(first + i, (*printers)[static_cast<size_t>(i)]);
    return true;
}

bool DisplayImage(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgText, kArgNumber});
    ParseMacroArguments(list, args);
    const std::string& file = list.params[0].value;
    // The negated test below also catches NaN, which a plain seconds <= 0 would let through. So -5
    // and NaN both become 0, and 7200 is cut to 3600.
    double seconds = list.params[1].number;
    // A popup stays for a bounded time: no negative or endless waits.
    if (!(seconds > 0))
        seconds = 0;
    seconds = std::min(seconds, 3600.0);
    // An empty file name gives status 0 without calling the shell.
    SetMacroStatus(!file.empty() && MacroShell().DisplayImage(file, seconds) ? 1 : 0);
    return true;
}

bool CopyScreen(const tagMACKEYWORD&, std::string_view)
{
    // A failed copy only shows the message; the macro goes on and its status is not changed.
    if (!MacroShell().CopyViewToClipboard())
        ShowMessage(MSGICON_EXCLAMATION, "Warning", "Clipboard in use!");
    return true;
}

}  // namespace

void RegisterDesktopBodies()
{
    AddMacroBody("GETPOINT", PickBody);
    AddMacroBody("GETWINDOW", PickBody);
    AddMacroBody("ENUMERATEPRINTERS", EnumeratePrinters);
    AddMacroBody("DISPLAYIMAGE", DisplayImage);
    AddMacroBody("COPYSCREENTOCLIPBOARD", CopyScreen);
}
