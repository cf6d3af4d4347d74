// The settings lines of the editing blocks whose GO starts the program's command on the line's
// points: TRANSCODE's new D-code, POLARITY's dark or clear, POLYOVERUNDERSIZE's sizing, JOIN's
// mode, trim and size, and the spacing and D-code of ADDARRAY (alias VENT). The commands read
// them where their dialogs leave them.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "fab/PolyOverUnder.h"
#include "layers/LayerTable.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace editblocks {
namespace {

constexpr int kTranscodeBlock = 0xB069;
constexpr int kPolarityBlock = 0xB06C;
constexpr int kOverUnderBlock = 0xB076;
constexpr int kJoinBlock = 0xB066;
constexpr int kArrayBlock = 0xB05B;  // ADDARRAY and VENT
constexpr int kCmdJoin = 1500;
constexpr int kCmdAddArray = 1260;

// "JOIN: Invalid 'MODE' value" with the keyword the block was opened with (ADDARRAY or VENT).
// Outside a run nothing stops and the setting stays as it was.
bool Invalid(const tagMACKEYWORD& k)
{
    const tagMACKEYWORD* opener = InnermostMacroContext().opener;
    MacroError(kMacroSyntax, std::string(opener ? opener->keyword : "GO") + ": Invalid '" + k.keyword + "' value");
    return true;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A length in inches; false for what is no finite number or lies outside the database's range.
bool Length(double inches, int& db) { return std::isfinite(inches) && ToDbUnitsChecked(inches, false, 0, db); }

// The line's D-code when the design defines it; -1 otherwise.
int DefinedDcode(std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t d = RoundMacroValue(s.number);
    const CLayerTable* design = GetLayerTable();
    const CApertureList* list = design ? design->GetApertureList() : nullptr;
    if (!s.given || s.isText || !std::isfinite(s.number) || d < 0 || d > INT_MAX || !list ||
        !list->IsDefined(static_cast<int>(d)))
        return -1;
    return static_cast<int>(d);
}

// NEWDCODE n: a user D-code the design defines, as the Transcode dialog takes it.
bool NewDcode(const tagMACKEYWORD& k, std::string_view args)
{
    const int d = DefinedDcode(args);
    if (d < 0)
        return Invalid(k);
    MacroShell().SetEditSetting(MacroEditSetting::TranscodeDcode, d);
    return true;
}

// SETTO "Clear" or "Dark" (the first letter, case ignored).
bool SetTo(const tagMACKEYWORD& k, std::string_view args)
{
    const std::string text = FirstMacroSetting(args).text;
    const char c = text.empty() ? '\0' : Upper(text[0]);
    if (c != 'C' && c != 'D')
        return Invalid(k);
    MacroShell().SetEditSetting(MacroEditSetting::PolarityClear, c == 'C' ? 1 : 0);
    return true;
}

// The over/undersize settings live in the settings file, which the command reads again when a
// macro starts it: each line changes one value there.
template <typename Change>
void ChangeOverUnder(Change change)
{
    LoadPolyOverUnderSettings();
    change(PolyOverUnderSettings());
    SavePolyOverUnderSettings();
}

template <std::uint8_t tagPOLYOVERUNDER::*Field>
bool OverUnderSwitch(const tagMACKEYWORD&, std::string_view args)
{
    const bool on = FirstMacroSetting(args).truth;
    ChangeOverUnder([on](tagPOLYOVERUNDER& s) { s.*Field = on ? 1 : 0; });
    return true;
}

// AMOUNT: inches above 0 (the settings file keeps no other).
bool OverUnderAmount(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    int db = 0;
    if (!s.given || s.isText || !Length(s.number, db) || db <= 0)
        return Invalid(k);
    ChangeOverUnder([db](tagPOLYOVERUNDER& o) { o.amount = db; });
    return true;
}

// PERCENT: above 0, as the file keeps it.
bool OverUnderPercent(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || s.isText || !std::isfinite(s.number) || s.number <= 0 || s.number > 1e6)
        return Invalid(k);
    const double percent = s.number;
    ChangeOverUnder([percent](tagPOLYOVERUNDER& o) { o.percent = percent; });
    return true;
}

// BASIS "Area", "Minimum" or "Maximum" (as the recorder writes them, by their first three
// letters), or 0, 1, 2.
bool OverUnderBasis(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    int basis = 0;
    if (s.isText) {
        basis = PolyOverUnderBasisFromWord(s.text);
        if (basis == 0 && !(s.text.size() >= 3 && SameNoCase(s.text.substr(0, 3), "ARE")))
            return Invalid(k);
    } else {
        const std::int64_t n = RoundMacroValue(s.number);
        if (!s.given || !std::isfinite(s.number) || n < 0 || n > 2)
            return Invalid(k);
        basis = static_cast<int>(n);
    }
    ChangeOverUnder([basis](tagPOLYOVERUNDER& o) { o.basis = basis; });
    return true;
}

// JOIN's MODE: 0 normal, 1 chamfer, 2 fillet (as the recorder writes them), or the names.
bool JoinMode(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    int mode = -1;
    if (s.isText) {
        const char c = s.text.empty() ? '\0' : Upper(s.text[0]);
        mode = c == 'N' ? 0 : c == 'C' ? 1 : c == 'F' ? 2 : -1;
    } else if (s.given && std::isfinite(s.number)) {
        const std::int64_t n = RoundMacroValue(s.number);
        mode = n >= 0 && n <= 2 ? static_cast<int>(n) : -1;
    }
    if (mode < 0)
        return Invalid(k);
    MacroShell().SetEditSetting(MacroEditSetting::JoinMode, mode);
    return true;
}

bool JoinTrimSecond(const tagMACKEYWORD&, std::string_view args)
{
    MacroShell().SetEditSetting(MacroEditSetting::JoinTrimSecond, FirstMacroSetting(args).truth ? 1 : 0);
    return true;
}

// SIZE: the chamfer or fillet size, inches, not below 0.
bool JoinSize(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    int db = 0;
    if (!s.given || s.isText || !Length(s.number, db) || db < 0)
        return Invalid(k);
    MacroShell().SetEditSetting(MacroEditSetting::JoinSize, db);
    return true;
}

bool JoinGo(const tagMACKEYWORD&, std::string_view args)
{
    RunInteractiveFromMacro(kCmdJoin, args, false);
    return true;
}

// SPACING x, y: the array's pitch in inches; a pitch of 0 or less would place nothing, or without end.
bool ArraySpacing(const tagMACKEYWORD& k, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgNumber, kArgNumber});
    if (ParseMacroArguments(list, args) != 2)
        return Invalid(k);
    int x = 0, y = 0;
    if (!Length(list.params[0].number, x) || !Length(list.params[1].number, y) || x <= 0 || y <= 0)
        return Invalid(k);
    GetDesignEnv().ArraySpacing[0] = x;
    GetDesignEnv().ArraySpacing[1] = y;
    return true;
}

// DCODE n: the D-code the array's flashes take (the current D-code), one the design defines.
bool ArrayDcode(const tagMACKEYWORD& k, std::string_view args)
{
    const int d = DefinedDcode(args);
    if (d < 0)
        return Invalid(k);
    GetDesignEnv().CurrentDcode = d;
    return true;
}

bool ArrayGo(const tagMACKEYWORD&, std::string_view args)
{
    RunInteractiveFromMacro(kCmdAddArray, args, false);
    return true;
}

}  // namespace

// Inside the namespace, so that the names above are found before any of the same name that
// another file of a batch brings in.
void RegisterAll()
{
    // TRANSCODE's, POLARITY's and POLYOVERUNDERSIZE's GO are the shared select-group runner.
    AddBlockBody(kTranscodeBlock, "NEWDCODE", NewDcode);
    AddBlockBody(kPolarityBlock, "SETTO", SetTo);
    AddBlockBody(kOverUnderBlock, "OVERSIZE", OverUnderSwitch<&tagPOLYOVERUNDER::outerOversize>);
    AddBlockBody(kOverUnderBlock, "OVERSIZEVOID", OverUnderSwitch<&tagPOLYOVERUNDER::voidOversize>);
    AddBlockBody(kOverUnderBlock, "BYAMOUNT", OverUnderSwitch<&tagPOLYOVERUNDER::byAmount>);
    AddBlockBody(kOverUnderBlock, "AMOUNT", OverUnderAmount);
    AddBlockBody(kOverUnderBlock, "PERCENT", OverUnderPercent);
    AddBlockBody(kOverUnderBlock, "BASIS", OverUnderBasis);
    AddBlockBody(kJoinBlock, "MODE", JoinMode);
    AddBlockBody(kJoinBlock, "TRIMSECOND", JoinTrimSecond);
    AddBlockBody(kJoinBlock, "SIZE", JoinSize);
    AddBlockBody(kJoinBlock, "GO", JoinGo);
    AddBlockBody(kArrayBlock, "SPACING", ArraySpacing);
    AddBlockBody(kArrayBlock, "DCODE", ArrayDcode);
    AddBlockBody(kArrayBlock, "GO", ArrayGo);
}

}  // namespace editblocks

void RegisterEditBlockBodies() { editblocks::RegisterAll(); }
