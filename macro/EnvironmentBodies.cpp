// The macro-level environment keywords: paths, units and precision, grid size, background colour,
// the previous view, the net id, the chord angle, the undo switch and the configuration flags.
// A value out of its range stops the macro and leaves the setting as it was; settings that change
// what the view shows redraw it.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "appsvc/Color.h"
#include "appsvc/ConfigurationPages.h"
#include "appsvc/Env.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "core/TRct.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace envbodies {
namespace {

constexpr size_t kPathMax = 260;
constexpr int kMaxPrecision = 20;

void Redraw() { MacroShell().ChangeView(MacroViewAction::Redraw); }

// Inches to database units; a value beyond the design space stops the macro.
int EnvLength(double inches)
{
    int db = 0;
    if (!std::isfinite(inches) || !ToDbUnitsChecked(inches, false, 0, db))
        MacroError(kMacroDataError, "Value out of range");
    return db;
}

// FILESPATH and MAPPATH: the folder as written (on Linux the case names another folder).
template <std::string tagDESIGNENV::*Field>
bool Path(const tagMACKEYWORD& keyword, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || !s.isText)
        MacroError(kMacroSyntax, std::string("Invalid ") + keyword.keyword + " parameter");
    // The whole text, not the setting's cut copy: a cut path would name another folder.
    tagMACPARAMLIST list = MacroArgs(1, {kArgText});
    ParseMacroArguments(list, args);
    const std::string& path = list.params[0].value;
    if (path.size() > kPathMax)
        MacroError(kMacroSyntax, std::string(keyword.keyword) + ": path too long");
    GetDesignEnv().*Field = path;
    return true;
}

bool Undo(const tagMACKEYWORD&, std::string_view args)
{
    GetDesignEnv().Undo = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

// The units shown: inches, mils, centimetres, millimetres or microns; metric from centimetres on.
void ShowUnits(int unit)
{
    tagDESIGNENV& env = GetDesignEnv();
    env.Units = unit;
    env.ViewMetric = unit >= kUnitCentimetre ? 1 : 0;
    Redraw();
}

bool Units(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    if (!s.given || s.isText || n < 0 || n >= kUnitCount)
        MacroError(kMacroSyntax, "Invalid UNITS value");
    ShowUnits(static_cast<int>(n));
    return true;
}

// VIEWMETRIC yes shows millimetres unless a metric unit is shown already; no shows inches
// unless an imperial one is.
bool ViewMetric(const tagMACKEYWORD&, std::string_view args)
{
    const bool metric = FirstMacroSetting(args).truth;
    const int unit = GetDesignEnv().Units;
    const bool shownMetric = unit >= kUnitCentimetre;
    ShowUnits(metric == shownMetric ? unit : metric ? kUnitMillimetre : kUnitInch);
    return true;
}

bool Precision(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    if (!s.given || s.isText || n < 0 || n > kMaxPrecision)
        MacroError(kMacroSyntax, "Invalid PRECISION value");
    GetDesignEnv().Precision = static_cast<int>(n);
    Redraw();
    return true;
}

// GRIDSIZE x[, y] in inches: y is x when not given; a size of no database unit stops the macro.
bool GridSize(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(25, {kArgNumber});
    const int n = ParseMacroArguments(list, args);
    if (n < 1 || n > 2)
        MacroError(kMacroSyntax, "Invalid GRIDSIZE parameter");
    const int x = EnvLength(list.params[0].number);
    const int y = n > 1 ? EnvLength(list.params[1].number) : x;
    if (x <= 0 || y <= 0)
        MacroError(kMacroSyntax, "Invalid GRIDSIZE parameter");
    tagGRID& grid = GetDesignEnv().Grid;
    grid.GridX = x;
    grid.GridY = y;
    if (grid.GridVisible)
        Redraw();
    return true;
}

// BKCOLOR "<colour name>" (or 0xRRGGBB): the design's background; the program's default stays.
bool BackgroundColour(const tagMACKEYWORD&, std::string_view args)
{
    const std::string name = FirstMacroSetting(args).text;
    const bool hex = name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X');
    if (name.empty() || (!hex && !ProgramColors().FindName(name)))
        MacroError(kMacroSyntax, "Invalid color name.");
    GetDesignEnv().BkColor = ProgramColors().IndexFromName(name.c_str());
    Redraw();
    return true;
}

// PREVIOUSVIEW lx, ly, ux, uy: the window VIEWPREVIOUS goes back to; fewer values change nothing.
bool PreviousView(const tagMACKEYWORD&, std::string_view args)
{
    int v[4];
    if (!ReadMacroFourValues(args, v))
        return true;
    TRct<int> window(v[0], v[1], v[2], v[3]);
    window.Normalize();
    tagVIEWWINDOWS& previous = GetDesignEnv().PreviousView;
    previous.x1 = window.x1;
    previous.y1 = window.y1;
    previous.x2 = window.x2;
    previous.y2 = window.y2;
    return true;
}

// NETID n: the net number the next new net item takes.
bool NetId(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    if (!s.given || s.isText || n < 0 || n > INT32_MAX)
        MacroError(kMacroSyntax, "Invalid NETID value");
    GetDesignEnv().NetID = static_cast<int>(n);
    return true;
}

// CHORDANGLE degrees: the chord angle arcs are segmented with, as the configuration page bounds it.
bool ChordAngle(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    if (!s.given || s.isText || n < kChordAngleField.low || n > kChordAngleField.high)
        MacroError(kMacroSyntax, "Invalid CHORDANGLE value");
    SetChordAngle(static_cast<int>(n));
    return true;
}

// FLAGS n: the configuration flags word, a 32-bit value.
bool Flags(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    if (!s.given || s.isText || n < 0 || n > static_cast<std::int64_t>(UINT32_MAX))
        MacroError(kMacroSyntax, "Invalid FLAGS value");
    GetEnvironment().Flags = static_cast<std::uint32_t>(n);
    return true;
}

}  // namespace
}  // namespace envbodies

void RegisterEnvironmentBodies()
{
    AddMacroBody("FILESPATH", envbodies::Path<&tagDESIGNENV::FilesPath>);
    AddMacroBody("MAPPATH", envbodies::Path<&tagDESIGNENV::MapPath>);
    AddMacroBody("UNDO", envbodies::Undo);
    AddMacroBody("UNITS", envbodies::Units);
    AddMacroBody("VIEWMETRIC", envbodies::ViewMetric);
    AddMacroBody("PRECISION", envbodies::Precision);
    AddMacroBody("GRIDSIZE", envbodies::GridSize);
    AddMacroBody("BKCOLOR", envbodies::BackgroundColour);
    AddMacroBody("PREVIOUSVIEW", envbodies::PreviousView);
    AddMacroBody("NETID", envbodies::NetId);
    AddMacroBody("CHORDANGLE", envbodies::ChordAngle);
    AddMacroBody("FLAGS", envbodies::Flags);
}
