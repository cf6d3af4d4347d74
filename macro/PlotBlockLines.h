// The parameter lines the plot blocks share (PLOTHPGL, PLOTPS): each sets the design's plot
// settings of one kind, as its dialog keeps them.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/PrintSettings.h"
#include "appsvc/Units.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace plotlines {

inline constexpr std::size_t kPlotFileMax = 260;

template <int Kind>
tagPLOT& Settings()
{
    return GetDesignEnv().Plots[Kind];
}

// Inches to database units; a value out of range stops the macro.
inline int Length(double inches)
{
    int db = 0;
    if (!std::isfinite(inches) || !ToDbUnitsChecked(inches, false, 0, db))
        MacroError(kMacroDataError, "Value out of range");
    return db;
}

// "x, y" in inches.
inline void Pair(std::string_view args, int& x, int& y)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgNumber, kArgNumber});
    if (ParseMacroArguments(list, args) != 2)
        MacroError(kMacroSyntax);
    x = Length(list.params[0].number);
    y = Length(list.params[1].number);
}

inline bool Open(const tagMACKEYWORD&, std::string_view) { return true; }

template <int Kind>
bool OutFile(const tagMACKEYWORD&, std::string_view args)
{
    Settings<Kind>().OutFile = FirstMacroSetting(args).text.substr(0, kPlotFileMax);
    return true;
}

template <int Kind>
bool MediaSize(const tagMACKEYWORD&, std::string_view args)
{
    Pair(args, Settings<Kind>().MediaWidth, Settings<Kind>().MediaHeight);
    return true;
}

template <int Kind>
bool Offset(const tagMACKEYWORD&, std::string_view args)
{
    Pair(args, Settings<Kind>().OffsetX, Settings<Kind>().OffsetY);
    return true;
}

template <int Kind, int tagPLOT::*Field>
bool Switch(const tagMACKEYWORD&, std::string_view args)
{
    Settings<Kind>().*Field = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

// Bit 0 of the border field, as the dialogs keep it (the HPGL plot's pen is the rest of it).
template <int Kind>
bool Border(const tagMACKEYWORD&, std::string_view args)
{
    int& border = Settings<Kind>().Border;
    border = (border & ~1) | (FirstMacroSetting(args).truth ? 1 : 0);
    return true;
}

inline bool BorderText(const tagMACKEYWORD&, std::string_view args)
{
    CommandSettingsRecords().PageSetup.BorderText = FirstMacroSetting(args).text.substr(0, kBorderTextMax);
    return true;
}

// PLOT and GO may name a window of four values (inches): checked, then logged as not used, for
// the plots place the visible layers whole.
inline void CheckUnusedWindow(std::string_view args, const char* block, const char* plot)
{
    if (args.find_first_not_of(" \t") == std::string_view::npos)
        return;
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber, kArgNumber, kArgNumber, kArgNumber, kArgNumber});
    if (ParseMacroArguments(list, args) != 4)
        MacroError(kMacroSyntax);
    for (std::size_t i = 0; i < 4; ++i)
        Length(list.params[i].number);
    AddLogLine(std::string(block) + ": the " + plot + " plot takes no window; the visible layers are plotted whole.",
               LOG_INFORMATION);
}

}  // namespace plotlines
