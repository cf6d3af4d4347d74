// SETUPBREAKTABS: its lines fill the macro's break-tab definition record; GO stores it in the
// design's definitions as "Mill Path Tab Setup" would.
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "nc/MillTabDialog.h"
#include "nc/tools/MillTab.h"

namespace breaktabbodies {
namespace {

// Every registration below passes this number, which ties the parameter lines and GO to one block.
constexpr int kSetupBreakTabsBlock = 0xB077;
// As long as a name the tab files read back.
constexpr size_t kMaxTabName = 200;

// The single record that the parameter lines write and GO reads, held in the session at the
// Commands tier. GO does not clear it, so lines that follow a GO go on changing the same record,
// and a second GO stores it again with those changes.
CMillTab& Record()
{
    static CSessionValue<CMillTab> record(SessionTier::Commands, "macro.breakTabSetup");
    return *record;
}

// The line's error; the value is left as it was (outside a run the error does not stop).
bool Invalid(std::string_view key)
{
    MacroError(kMacroSyntax, "SETUPBREAKTABS: Invalid '" + std::string(key) + "' value");
    // Callers return this value at once, before they touch the record; that early return is what
    // keeps the old value.
    return true;
}

bool Name(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    // A name of 200 characters is accepted and one of 201 is refused.
    if (!s.given || s.text.empty() || s.text.size() > kMaxTabName)
        return Invalid(k.keyword);
    Record().Name = StringId(s.text.c_str());
    return true;
}

bool Type(const tagMACKEYWORD& k, std::string_view args)
{
    // Text is matched against the kind names and a number is taken as the kind itself. Both ways
    // leave a negative kind on failure, so one test below covers a missing value, an unknown word
    // and a number out of range.
    const tagMACSETTING s = FirstMacroSetting(args);
    int kind = -1;
    if (s.isText) {
        for (int n = TAB_BREAK; n <= TAB_STITCHED_CROWN_BREAK && kind < 0; ++n)
            if (SameNoCase(s.text, CMillTab::KindName(n)))
                kind = n;
        // ParseKind is asked only when no KindName matched, so the names from KindName take
        // precedence over its reading.
        if (kind < 0)
            kind = CMillTab::ParseKind(s.text);
    } else if (s.given && std::isfinite(s.number)) {
        const std::int64_t n = RoundMacroValue(s.number);
        // The range is tested on the 64-bit value before it is narrowed, so a huge number cannot
        // wrap round into a valid kind.
        kind = n >= TAB_BREAK && n <= TAB_STITCHED_CROWN_BREAK ? static_cast<int>(n) : -1;
    }
    if (kind < 0)
        return Invalid(k.keyword);
    Record().SetType(kind);
    return true;
}

bool Side(const tagMACKEYWORD& k, std::string_view args)
{
    const std::string text = FirstMacroSetting(args).text;
    // Only the two words are accepted, in any letter case: Left stores 0 and Right stores 1.
    const int side = SameNoCase(text, "Left") ? 0 : SameNoCase(text, "Right") ? 1 : -1;
    if (side < 0)
        return Invalid(k.keyword);
    Record().SetSide(side);
    return true;
}

// A real is read in inches, an integer taken as database units; anything outside int is refused.
std::optional<int> Length(std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kVarReal | kVarInteger | kArgExpression | kArgMustExist});
    if (ParseMacroArguments(list, args) < 1)
        return std::nullopt;
    const tagMACPARAM& p = list.params[0];
    if (!std::isfinite(p.number))
        return std::nullopt;
    // The low three bits of kind tell the type of the value. An integer 5000 therefore stays 5000
    // database units, while a real 0.5 goes on to the conversion from inches below.
    if ((p.kind & 7) == kVarInteger) {
        const std::int64_t n = RoundMacroValue(p.number);
        if (n < INT_MIN || n > INT_MAX)
            return std::nullopt;
        return static_cast<int>(n);
    }
    int db = 0;
    // The checked conversion reports a length that does not fit, so the caller can refuse the line
    // and keep the old value.
    if (!ToDbUnitsChecked(p.number, false, kUnitInch, db))
        return std::nullopt;
    return db;
}

// Writes the length straight into the member named by the template argument. LengthSetter below
// parses in the same way but goes through a member function of the record.
template <int CMillTab::*Field>
bool LengthField(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<int> v = Length(args);
    if (!v)
        return Invalid(k.keyword);
    Record().*Field = *v;
    return true;
}

// Has no refusal: whatever truth FirstMacroSetting makes of the line is stored. SIZEFIXED and
// SIZEVARIABLE are separate flags here, and setting one does not clear the other.
template <bool CMillTab::*Field>
bool Switch(const tagMACKEYWORD&, std::string_view args)
{
    Record().*Field = FirstMacroSetting(args).truth;
    return true;
}

template <void (CMillTab::*Set)(int)>
bool LengthSetter(const tagMACKEYWORD& k, std::string_view args)
{
    const std::optional<int> v = Length(args);
    if (!v)
        return Invalid(k.keyword);
    (Record().*Set)(*v);
    return true;
}

bool PerfCount(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    if (!s.given || s.isText || !std::isfinite(s.number))
        return Invalid(k.keyword);
    const std::int64_t n = RoundMacroValue(s.number);
    // The count must fit an int before the cast; any further limit is left to SetPerfCount.
    if (n < INT_MIN || n > INT_MAX)
        return Invalid(k.keyword);
    Record().SetPerfCount(static_cast<int>(n));
    return true;
}

// Degrees, kept in thousandths as the dialog keeps them.
bool LegAngle(const tagMACKEYWORD& k, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    // The limit applies to the scaled value, so the cast below cannot overflow: 2147483 degrees
    // passes and 2147484 is refused. The angle is not reduced to one turn.
    if (!s.given || s.isText || !std::isfinite(s.number) || std::fabs(s.number) * 1000.0 > INT_MAX)
        return Invalid(k.keyword);
    // The cast drops what is finer than a thousandth and keeps the sign: 45.5 is stored as 45500
    // and 0.0019 as 1.
    Record().LegAngle = static_cast<int>(s.number * 1000.0);
    return true;
}

bool Go(const tagMACKEYWORD&, std::string_view)
{
    CLayerTable* design = GetLayerTable();
    if (!design) {
        MacroError(kMacroSyntax, "SETUPBREAKTABS: no design is open");
        return true;
    }
    // The name is the one setting GO insists on; the other fields are stored with whatever they
    // hold, whether or not this block had a line for them.
    if (!Record().Name) {
        MacroError(kMacroSyntax, "SETUPBREAKTABS: a NAME must come before GO");
        return true;
    }
    StoreMillTabSetup(*design, Record());
    return true;
}

}  // namespace
}  // namespace breaktabbodies

void RegisterBreakTabBodies()
{
    using namespace breaktabbodies;
    AddBlockBody(kSetupBreakTabsBlock, "NAME", Name);
    AddBlockBody(kSetupBreakTabsBlock, "TYPE", Type);
    AddBlockBody(kSetupBreakTabsBlock, "SIDE", Side);
    AddBlockBody(kSetupBreakTabsBlock, "SIZE", LengthField<&CMillTab::Size>);
    AddBlockBody(kSetupBreakTabsBlock, "SIZEFIXED", Switch<&CMillTab::SizeFixed>);
    AddBlockBody(kSetupBreakTabsBlock, "SIZEVARIABLE", Switch<&CMillTab::SizeVariable>);
    AddBlockBody(kSetupBreakTabsBlock, "PERFSIZE", LengthSetter<&CMillTab::SetPerfSize>);
    AddBlockBody(kSetupBreakTabsBlock, "PERFCOUNT", PerfCount);
    AddBlockBody(kSetupBreakTabsBlock, "PERFSPACE", LengthSetter<&CMillTab::SetPerfSpace>);
    AddBlockBody(kSetupBreakTabsBlock, "BORDEROFFSET", LengthSetter<&CMillTab::SetBorderOffset>);
    AddBlockBody(kSetupBreakTabsBlock, "LEGLENGTH", LengthField<&CMillTab::LegLength>);
    AddBlockBody(kSetupBreakTabsBlock, "LEGANGLE", LegAngle);
    AddBlockBody(kSetupBreakTabsBlock, "GO", Go);
}
