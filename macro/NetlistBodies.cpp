// The NETLIST block: its parameter lines set the netlist settings of the design, and GO runs
// netlist generation (0) or Netlist Save (1) with them, as the two commands that record it do.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "appsvc/LogList.h"
#include "appsvc/Env.h"
#include "layers/LayerTable.h"
#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "netlist/extract/NetlistGeneration.h"
#include "netlist/extract/NetlistSave.h"
#include "netlist/NetFollowUps.h"
#include "netlist/testpoints/ExtNetTestPoints.h"
#include "netlist/testpoints/TestPointAnalysis.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "netlist/testpoints/TestPointGeneration.h"
#include "netlist/testpoints/TestFixtureFiles.h"
#include "netlist/testpoints/TestPointSnap.h"
#include "netlist/testpoints/TestPointStagger.h"
#include "io/gerber/FileFormat.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/CommandSettings.h"

namespace netlist_block {

// AddBlockBody files the settings lines and GO of NETLIST under this number, so a keyword such as
// OUTFILE or GO can have another body in another block.
constexpr int kNetlistBlock = 0xB05A;
// The command number generation runs under for a macro (the prompt keeps its title).
constexpr int kMacroNetlistCommand = 2030;
// Counted in characters. OUTFILE keeps at most this many and drops the rest without an error.
constexpr std::size_t kNetlistFileMax = 260;

// Flag-word bits the parameters set.
constexpr std::uint32_t kWellBehaved = 0x2;
// Flag ORs one of these constants in and clears it with its complement, so each must stay a bit
// that no other constant here uses. Otherwise one parameter line would change the setting of
// another.
constexpr std::uint32_t kIgnoreSelectGroup = 0x4;
constexpr std::uint32_t kSinglePointNets = 0x4000;
constexpr std::uint32_t kPreserveNets = 0x8000;
constexpr std::uint32_t kPreserveTypes = 0x10000;

// Hands out a reference into the design environment, so a parameter line changes the record at
// once. GO gets no settings passed to it: what the earlier lines wrote here must already be in
// place when it runs.
tagNETLIST_SETTINGS& Settings() { return GetDesignEnv().Netlists[0]; }

// Body for the keywords that open a block, shared by the other namespaces below. It reads no
// arguments and resets nothing, so a parameter line left out of a block leaves its setting at the
// value the record already held.
bool Open(const tagMACKEYWORD&, std::string_view) { return true; }

// One body serves each on/off parameter; the bit is a template argument because the registration
// takes a plain function without extra data.
template <std::uint32_t Bit>
bool Flag(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    std::uint32_t& flags = Settings().Flags;
    // Only Bit changes and the rest of the word is kept. With Flags 0x2 and Bit 0x4000, a true
    // argument gives 0x4002, and a false one then brings it back to 0x2.
    flags = s.truth ? (flags | Bit) : (flags & ~Bit);
    return true;
}

bool Metric(const tagMACKEYWORD&, std::string_view args)
{
    Settings().Metric = FirstMacroSetting(args).truth ? 1 : 0;
    return true;
}

bool OutFile(const tagMACKEYWORD&, std::string_view args)
{
    // An empty name is stored as empty. The text is neither checked as a path nor opened here.
    Settings().OutFile = FirstMacroSetting(args).text.substr(0, kNetlistFileMax);
    return true;
}

// The low three bits of kind hold the variable's type, so they are masked out before the
// comparison. A quoted literal has a kind of its own and is compared whole.
bool IsTextArgument(const tagMACPARAM& p) { return (p.kind & 7) == kVarString || p.kind == kArgQuoted; }

// "m, n" as recorded, or m.n as one value ("2.3" or 2.3, as the dialog shows it); digits 1 to 9
// before the point, 0 to 9 after it.
bool Digits(const tagMACKEYWORD&, std::string_view args)
{
    // The first parameter accepts text or a number and the other two are numbers, so one list
    // covers both spellings. The count that parsing returns then picks the branch.
    tagMACPARAMLIST list = MacroArgs(25, {kArgAnyGiven, kArgNumber, kArgNumber});
    const int n = ParseMacroArguments(list, args);
    long m = 0, d = 0;
    const tagMACPARAM& first = list.params[0];
    if (n == 2) {
        // Text that does not start with a number makes strtol return 0, which the range check
        // below refuses, so no separate test is needed here.
        m = IsTextArgument(first) ? std::strtol(first.value.c_str(), nullptr, 10)
                                  : static_cast<long>(RoundMacroValue(first.number));
        d = static_cast<long>(RoundMacroValue(list.params[1].number));
    } else if (n == 1 && IsTextArgument(first)) {
        // Both conversions must succeed: "2.3" gives 2 and 3, while "2" gives only one and is a
        // syntax error. "2.35" parses as 2 and 35 and fails the range check instead.
        if (std::sscanf(first.value.c_str(), "%ld.%ld", &m, &d) != 2)
            MacroError(kMacroSyntax);
    } else if (n == 1 && std::isfinite(first.number) && first.number >= 0 && first.number < 10) {
        // The cast drops the fraction and leaves the digits before the point. The condition above
        // has already limited the value to 0 up to but not including 10, so the cast cannot
        // overflow.
        m = static_cast<long>(first.number);
        // The product must be rounded, not cut: for 2.3 the subtraction and the multiplication by
        // 10 give slightly less than 3 in binary floating point, and a plain cast would store 2.
        d = static_cast<long>(RoundMacroValue((first.number - static_cast<double>(m)) * 10));
    } else {
        MacroError(kMacroSyntax);
    }
    // Both numbers are checked before either is stored, so a refused line leaves the previous pair
    // whole. 0.5 is refused here because it gives m = 0.
    if (m < 1 || m > 9 || d < 0 || d > 9)
        MacroError(kMacroDataError, "Value out of range");
    Settings().IntDigits = static_cast<std::int16_t>(m);
    Settings().DecDigits = static_cast<std::int16_t>(d);
    return true;
}

// The through-hole drill layer by its number from 1; 0 is none.
bool ThruHoleLayer(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    // Text takes the whole part of its number by a cast, while a numeric argument goes through
    // RoundMacroValue.
    const std::int64_t n = s.isText ? static_cast<std::int64_t>(s.number) : RoundMacroValue(s.number);
    CLayerTable* design = GetLayerTable();
    // 0 passes even when no design is open, since it names no layer. Any other number needs an
    // open design and must lie within its layer count: with 4 layers, 4 is accepted and 5 stops
    // the macro.
    if (n != 0 && (!design || n < 1 || n > design->GetCount()))
        MacroError(kMacroDataError, "Invalid layer specified.");
    // Shifts from the macro's numbering to the stored index: layer 1 becomes 0, and 0 becomes -1,
    // the value for no drill layer.
    Settings().DrillLayer = static_cast<int>(n) - 1;
    return true;
}

// Checks its argument before it looks for a design. A wrong argument is therefore an error in any
// case, while a missing design only leaves a log line and $STATUS 0.
bool Go(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(1, {kArgNumber});
    if (ParseMacroArguments(list, args) != 1)
        MacroError(kMacroSyntax);
    const std::int64_t what = RoundMacroValue(list.params[0].number);
    if (what != 0 && what != 1)
        MacroError(kMacroSyntax, "NETLIST: GO takes 0 (generate) or 1 (save)");
    CLayerTable* design = GetLayerTable();
    if (!design) {
        AddLogLine("NETLIST: no design is open.", LOG_WARNING);
        SetMacroStatus(0);
        return true;
    }
    // Both runs set the status themselves: 1 when the netlist was made or the file written.
    if (what == 0) {
        // Generation takes its choices from the settings record, so only the design and the
        // command number are passed.
        RunNetlistGeneration(*design, kMacroNetlistCommand);
    } else {
        // A design without netlist data is told in the log; only a file not written fails.
        if (WriteNetlistFile(*design) < 0)
            MacroShell().NoteWriteFailed();
    }
    return true;
}

}  // namespace netlist_block

namespace netlist_compare_block {

constexpr int kCompareBlock = 0xB03C;

// The record is shared with the TESTPOINTSFROMEXTNET block, whose layer lines and USE099RECORDS
// write into it too. Values set in one block are still there when the other one runs.
tagNLCSETTINGS& Settings() { return CommandSettingsRecords().NetlistCompare; }

// The member pointer is a template argument, so each keyword gets a function of its own and a
// field that is not a bool does not compile.
template <bool tagNLCSETTINGS::*Member>
bool Flag(const tagMACKEYWORD&, std::string_view args)
{
    Settings().*Member = FirstMacroSetting(args).truth;
    return true;
}

// A test-point layer by its number from 1; 0 is none.
template <int tagNLCSETTINGS::*Member>
bool Layer(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = s.isText ? static_cast<std::int64_t>(s.number) : RoundMacroValue(s.number);
    CLayerTable* design = GetLayerTable();
    // The range is tested on the number as the macro gives it, before the shift to an index. 0
    // skips the test and is stored as -1 below.
    if (n != 0 && (!design || n < 1 || n > design->GetCount()))
        MacroError(kMacroDataError, "Invalid layer specified.");
    Settings().*Member = static_cast<int>(n) - 1;
    return true;
}

bool Go(const tagMACKEYWORD&, std::string_view)
{
    // The comparison reads the stored record; its result becomes $STATUS 1 or 0.
    SetMacroStatus(RunNetlistCompare() ? 1 : 0);
    return true;
}

}  // namespace netlist_compare_block

namespace ext_net_test_points_block {

constexpr int kExtNetTestPointsBlock = 0xB04D;

// The creation with the stored settings; it reports its own refusals.
bool Go(const tagMACKEYWORD&, std::string_view)
{
    // Sets no $STATUS itself and ignores any arguments of GO. The layers come from the stored
    // settings, so the block's layer lines have to precede it.
    CreateTestPointsFromExtNets(-1);
    return true;
}

bool Use099(const tagMACKEYWORD&, std::string_view args)
{
    // Goes through the compare block's accessor because this block has no record of its own.
    netlist_compare_block::Settings().Use099 = FirstMacroSetting(args).truth;
    return true;
}

}  // namespace ext_net_test_points_block

namespace test_point_generation_block {

constexpr int kGenerationBlock = 0xB04C;

// A generation option; Invert for the option the keyword names the other way round.
template <std::uint32_t Bit, bool Invert = false>
bool Option(const tagMACKEYWORD&, std::string_view args)
{
    // Comparing with Invert flips the argument when Invert is true. INCLUDEISOLATED with a true
    // argument gives true != true, so on is false and the exclude bit is cleared; a false argument
    // sets it.
    const bool on = FirstMacroSetting(args).truth != Invert;
    std::uint32_t& options = DefaultRecords().TestPoints.Options;
    options = on ? (options | Bit) : (options & ~Bit);
    return true;
}

// $STATUS: the number of test points generated, 0 when none or refused.
bool Go(const tagMACKEYWORD&, std::string_view)
{
    CLayerTable* design = GetLayerTable();
    // Without a design the count is -1, which the next line turns into 0 just like a refusal, so a
    // macro cannot tell the two apart by $STATUS.
    const int n = design ? GenerateTestPoints(*design) : -1;
    SetMacroStatus(n > 0 ? n : 0);
    return true;
}

}  // namespace test_point_generation_block

namespace test_point_setup_blocks {

constexpr int kSetupBlock = 0xB049;
constexpr int kProbeSetupBlock = 0xB04A;
constexpr int kProbeTableBlock = 0xB04B;
constexpr int kAddBlock = 0xB04E;
constexpr int kCmdAddTestPoint = 2620;

// The same record as in the generation, fixture and stagger blocks, so the sides, the options and
// the current side carry over from one block to the next.
tagTESTPOINTSETTINGS& Settings() { return DefaultRecords().TestPoints; }

template <bool tagTESTPOINTSETTINGS::*Member>
bool Flag(const tagMACKEYWORD&, std::string_view args)
{
    Settings().*Member = FirstMacroSetting(args).truth;
    return true;
}

// Top is fixed at compile time and picks the side, so the TOP and BOT keywords share this code and
// differ only in their template arguments.
template <bool Top, bool TestSideSettings::*Member>
bool SideFlag(const tagMACKEYWORD&, std::string_view args)
{
    (Top ? Settings().Top : Settings().Bottom).*Member = FirstMacroSetting(args).truth;
    return true;
}

// A side's test layer by its number from 1; 0 is none.
template <bool Top>
bool TargetLayer(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = s.isText ? static_cast<std::int64_t>(s.number) : RoundMacroValue(s.number);
    CLayerTable* design = GetLayerTable();
    // Same rule as the other layer lines: 0 needs no design, anything else must be from 1 to the
    // layer count. The side is given the number less one, so 0 reaches it as -1.
    if (n != 0 && (!design || n < 1 || n > design->GetCount()))
        MacroError(kMacroDataError, "Invalid layer specified.");
    (Top ? Settings().Top : Settings().Bottom).SetTargetLayer(static_cast<int>(n) - 1);
    return true;
}

// A length in inches; the fixture grid's pitch must be positive.
bool GridSize(const tagMACKEYWORD&, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    int db = 0;
    // The sign is tested after the conversion, so a positive length that converts to 0 database
    // units is refused along with zero and negative ones.
    if (!std::isfinite(v) || !ToDbUnitsChecked(v, false, 0, db) || db <= 0)
        MacroError(kMacroDataError, "TESTPOINTSETUP: Invalid 'GRIDSIZE' value");
    Settings().GridSize = db;
    return true;
}

// DCODETOPROBEMAP dcode, probe: codes outside 1 to 12 are not stored.
bool DcodeToProbeMap(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(2, {kArgNumber, kArgNumber});
    if (ParseMacroArguments(list, args) != 2)
        MacroError(kMacroSyntax);
    const double d = list.params[0].number, p = list.params[1].number;
    // The two arguments are treated differently: a D-code out of range stops the macro, while a
    // finite probe number outside the range, such as 13, just leaves the map as it was.
    if (!std::isfinite(d) || !std::isfinite(p) || d < 0 || d >= kDCodeCount)
        MacroError(kMacroDataError, "TESTPOINTPROBESETUP: Invalid D-code");
    const std::int64_t probe = RoundMacroValue(p);
    if (probe >= 1 && probe <= 12)
        SetProbeCode(static_cast<int>(RoundMacroValue(d)), static_cast<int>(probe));
    return true;
}

// A probe length in inches; -1 database unit is the undefined marker a recording writes.
int ProbeLength(double inches)
{
    int db = 0;
    // The limit applies to the converted value: -1 passes as the marker, 0 passes as a length, and
    // -2 stops the macro.
    if (!std::isfinite(inches) || !ToDbUnitsChecked(inches, false, 0, db) || db < -1)
        MacroError(kMacroDataError, "TESTPOINTPROBETABLE: Invalid probe length");
    return db;
}

// PROBEINFO code, diameter, length, deflection: stored when the table has that entry.
bool ProbeInfo(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(4, {kArgNumber, kArgNumber, kArgNumber, kArgNumber});
    if (ParseMacroArguments(list, args) != 4)
        MacroError(kMacroSyntax);
    const double value = list.params[0].number;
    // A code outside the table ends the line quietly, before the lengths are looked at. A bad
    // length therefore stops the macro only when the code names an existing entry.
    if (!std::isfinite(value) || value < 0 || value >= kProbeCount)
        return true;
    const int code = static_cast<int>(RoundMacroValue(value));
    tagPROBEENTRY e;
    // The entry is read first, changed in the local copy and written back whole, so whatever else
    // it holds is kept. A length that is refused stops the macro before SetProbeEntry, and the
    // table stays unchanged.
    if (!GetProbeEntry(code, e))
        return true;
    e.Diameter = ProbeLength(list.params[1].number);
    e.Length = ProbeLength(list.params[2].number);
    e.MaxDeflection = ProbeLength(list.params[3].number);
    SetProbeEntry(code, e);
    return true;
}

// SIDE "Bottom" (any case) makes the bottom side's test layer current, anything else the top's.
bool Side(const tagMACKEYWORD&, std::string_view args)
{
    std::string text = FirstMacroSetting(args).text;
    // The cast to unsigned char is required: tolower has undefined behaviour for a negative char
    // other than EOF, which a non-ASCII letter can be where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The choice is stored in the shared record, not just for this block. The stagger block's
    // lines also act on the side left current here unless they name one themselves.
    SetCurrentTestSide(Settings(), text == "bottom");
    return true;
}

bool ByFlash(const tagMACKEYWORD&, std::string_view args)
{
    std::uint32_t& o = Settings().Options;
    // This is the same options word that the TESTPOINTGENERATION lines change, so only the one bit
    // may be touched.
    o = FirstMacroSetting(args).truth ? (o | kTestPointByFlash) : (o & ~kTestPointByFlash);
    return true;
}

// GO [points]: Add Test Point picks there; $STATUS the number added.
bool AddGo(const tagMACKEYWORD&, std::string_view args)
{
    // The points are passed on as unparsed text; this body neither checks them nor sets $STATUS.
    RunInteractiveFromMacro(kCmdAddTestPoint, args, false);
    return true;
}

// TESTPOINTSNAPTOGRID: $STATUS 1 when both sides snapped.
bool SnapToGrid(const tagMACKEYWORD&, std::string_view)
{
    CLayerTable* design = GetLayerTable();
    // The condition groups as (design && snapped) ? 1 : 0, so without a design nothing is snapped
    // and the status is 0.
    SetMacroStatus(design && SnapTestPointsToGrid(*design) ? 1 : 0);
    return true;
}

// TESTPOINTANALYSIS: the analysis; $STATUS the errors left.
bool Analysis(const tagMACKEYWORD&, std::string_view)
{
    // Only the branch without a design sets $STATUS here; otherwise that is left to the analysis.
    if (CLayerTable* design = GetLayerTable())
        RunTestPointAnalysis(*design);
    else
        SetMacroStatus(0);
    return true;
}

}  // namespace test_point_setup_blocks

namespace fixture_block {

constexpr int kFixtureBlock = 0xB050;

tagTESTPOINTSETTINGS& Settings() { return DefaultRecords().TestPoints; }

bool Ipc356A(const tagMACKEYWORD&, std::string_view args)
{
    Settings().Ipc356A = FirstMacroSetting(args).truth;
    return true;
}

// File names keep their case: the folders are on case-sensitive file systems.
std::string FileName(std::string_view args)
{
    std::string name = FirstMacroSetting(args, 1).text;
    // A longer name is cut to the limit instead of stopping the macro. The two map files and the
    // netlist file share this rule.
    if (name.size() > kFixturePlateNameMax)
        name.resize(kFixturePlateNameMax);
    return name;
}

bool NetlistFile(const tagMACKEYWORD&, std::string_view args)
{
    Settings().NetlistFile = FileName(args);
    return true;
}

template <bool Top>
bool MapFile(const tagMACKEYWORD&, std::string_view args)
{
    (Top ? Settings().Top : Settings().Bottom).MapFile = FileName(args);
    return true;
}

// index, enabled, distance, thickness, file ("-" none): indices other than 0-6 are ignored.
template <bool Top>
bool Plate(const tagMACKEYWORD&, std::string_view args)
{
    tagMACPARAMLIST list = MacroArgs(5, {kArgNumber, kArgNumber, kArgNumber, kArgNumber, kArgText});
    if (ParseMacroArguments(list, args) != 5)
        MacroError(kMacroSyntax);
    const double index = list.params[0].number;
    // The upper test is against the last index, not the count, so a value such as 6.4 is ignored
    // and cannot round up past the end. It comes before the checks below, so a line for an ignored
    // index is not refused for its distance or thickness.
    if (!std::isfinite(index) || index < 0 || index > kFixturePlateCount - 1)
        return true;
    const double distance = list.params[2].number, thickness = list.params[3].number;
    // Either sign is accepted up to 1000 in size. The values are stored as given, without
    // conversion to database units.
    if (!std::isfinite(distance) || !std::isfinite(thickness) || std::fabs(distance) > 1000 ||
        std::fabs(thickness) > 1000)
        MacroError(kMacroDataError, "TESTPOINTSAVEFIXTURE: Invalid plate value");
    TestSideSettings& side = Top ? Settings().Top : Settings().Bottom;
    // The indexing below has no bounds check of its own and relies on the vector holding
    // kFixturePlateCount plates. This comes after the checks, so a refused line does not reset a
    // side.
    if (side.Plates.size() != kFixturePlateCount)
        side.ResetPlates();
    tag_plate_& plate = side.Plates[static_cast<std::size_t>(RoundMacroValue(index))];
    plate.Enabled = RoundMacroValue(list.params[1].number) != 0;
    plate.Distance = distance;
    plate.Thickness = thickness;
    std::string name = list.params[4].text;
    // The dash stands for no file and must be turned into an empty name; otherwise it would be
    // stored as a file called "-".
    if (name == "-")
        name.clear();
    plate.FileName = name.substr(0, kFixturePlateNameMax);
    return true;
}

// GO: the fixture files of the snapped sides; $STATUS 1 when written.
bool Go(const tagMACKEYWORD&, std::string_view)
{
    // The call notes a failed write itself, so only the status is left to set here.
    SetMacroStatus(WriteMacroFixtureFiles() ? 1 : 0);
    return true;
}

}  // namespace fixture_block

// Runs in two steps, each only if the one before succeeded: the layer check, then the writing in
// the design's drill output format. A missing design counts as a failure like any other, is noted
// in the macro shell and returns false.
bool WriteMacroFixtureFiles()
{
    CLayerTable* design = GetLayerTable();
    bool ok = design && CheckGeneratedLayers(*design, DefaultRecords().TestPoints, false, true);
    if (ok) {
        // The fixture files have no format lines in their block; units, digits, zero suppression
        // and coordinate mode are copied from the drill output format set at the time of GO.
        const tagFILEFORMAT& f = EnvFormats().Output(kFormatKindDrill);
        tagFIXTURENCFORMAT format;
        format.metric = f.metric != 0;
        format.integerDigits = f.integerDigits;
        format.decimalDigits = f.decimalDigits;
        format.zeroMode = f.zeroSuppression;
        format.incrementalMode = f.mode;
        ok = WriteFixtureFiles(*design, format);
    }
    if (!ok)
        MacroShell().NoteWriteFailed();
    return ok;
}

namespace stagger_block {

constexpr int kStaggerBlock = 0xB04F;

// Looked up again by each line, so SIDE must come before the lines it is meant for. Spacings
// written before it go to the side that was current until then.
TestSideSettings& CurrentSide()
{
    tagTESTPOINTSETTINGS& s = DefaultRecords().TestPoints;
    return CurrentTestSideIsBottom(s) ? s.Bottom : s.Top;
}

bool Side(const tagMACKEYWORD&, std::string_view args)
{
    std::string text = FirstMacroSetting(args).text;
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    SetCurrentTestSide(DefaultRecords().TestPoints, text == "bottom");
    return true;
}

// A length in inches, stored as it is (a maximum flash size of 0 admits no pad).
template <int TestSideSettings::*Member>
bool Length(const tagMACKEYWORD&, std::string_view args)
{
    const double v = FirstMacroSetting(args).number;
    int db = 0;
    // Only a value that is not finite or does not convert is refused; zero and negative lengths
    // are stored.
    if (!std::isfinite(v) || !ToDbUnitsChecked(v, false, 0, db))
        MacroError(kMacroDataError, "TESTPOINTSTAGGER: Invalid length");
    CurrentSide().*Member = db;
    return true;
}

template <std::uint32_t Bit>
bool Flag(const tagMACKEYWORD&, std::string_view args)
{
    std::uint32_t& o = CurrentSide().Options;
    o = FirstMacroSetting(args).truth ? (o | Bit) : (o & ~Bit);
    return true;
}

bool InitialDirection(const tagMACKEYWORD&, std::string_view args)
{
    std::string text = FirstMacroSetting(args).text;
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::uint32_t& o = CurrentSide().Options;
    // Both direction bits are cleared before one is set, so exactly one is on afterwards. Without
    // this, changing from "left/up" to another direction would leave both set.
    o &= ~(kTestSideStaggerLU | kTestSideStaggerRD);
    // Only "left/up", in any case, selects that direction; any other text, an empty one included,
    // selects the opposite one.
    o |= text == "left/up" ? kTestSideStaggerLU : kTestSideStaggerRD;
    return true;
}

// GO [x1, y1, x2, y2]: the stagger over the window given, else over the whole test layer;
// $STATUS the number of test points moved.
bool Go(const tagMACKEYWORD&, std::string_view args)
{
    // Without a design the arguments are not parsed, so a bad window is not reported then and the
    // macro only sees $STATUS 0.
    CLayerTable* design = GetLayerTable();
    if (!design) {
        SetMacroStatus(0);
        return true;
    }
    tagMACPARAMLIST list = MacroArgs(4, {kArgNumber, kArgNumber, kArgNumber, kArgNumber});
    int moved = 0;
    // The window is used only when exactly four numbers parse; with any other count the run goes
    // through StartStagger.
    if (!args.empty() && ParseMacroArguments(list, args) == 4) {
        int c[4] = {};
        for (int i = 0; i < 4; ++i)
            if (!std::isfinite(list.params[static_cast<std::size_t>(i)].number) ||
                !ToDbUnitsChecked(list.params[static_cast<std::size_t>(i)].number, false, 0, c[i]))
                MacroError(kMacroDataError, "TESTPOINTSTAGGER: Invalid window");
        TRct<int> window(c[0], c[1], c[2], c[3]);
        // Puts the corners in order, so the macro may give any two opposite corners of the window.
        window.Normalize();
        moved = StaggerTestPoints(*design, DefaultRecords().TestPoints.Layer, &window);
    } else {
        moved = StartStagger(*design);
    }
    // A negative result is reported as 0, the same as a run that moved nothing.
    SetMacroStatus(moved > 0 ? moved : 0);
    return true;
}

}  // namespace stagger_block

// Gives code outside this source access to the drill layer line, so that another caller applies
// the same range check and writes the same field.
bool MacroNetlistThruHoleLayer(const tagMACKEYWORD& keyword, std::string_view arguments)
{
    return netlist_block::ThruHoleLayer(keyword, arguments);
}

// AddMacroBody registers a keyword that stands by itself, AddBlockBody one that counts only inside
// the block with the given number. The bare braces matter: each limits a using directive to its
// own block, and since several namespaces define Go, Side, Flag or Layer, merging the scopes would
// make those names ambiguous.
void RegisterNetlistBodies()
{
    {
        using namespace test_point_setup_blocks;
        AddMacroBody("TESTPOINTSETUP", netlist_block::Open);
        AddBlockBody(kSetupBlock, "FLYINGPROBE", Flag<&tagTESTPOINTSETTINGS::FlyingProbe>);
        AddBlockBody(kSetupBlock, "TOPACTIVE", SideFlag<true, &TestSideSettings::Active>);
        AddBlockBody(kSetupBlock, "TOPUSESOLDER", SideFlag<true, &TestSideSettings::UseSolderMask>);
        AddBlockBody(kSetupBlock, "TOPTARGETLYR", TargetLayer<true>);
        AddBlockBody(kSetupBlock, "BOTACTIVE", SideFlag<false, &TestSideSettings::Active>);
        AddBlockBody(kSetupBlock, "BOTUSESOLDER", SideFlag<false, &TestSideSettings::UseSolderMask>);
        AddBlockBody(kSetupBlock, "BOTTARGETLYR", TargetLayer<false>);
        AddBlockBody(kSetupBlock, "GRIDSIZE", GridSize);
        AddMacroBody("TESTPOINTPROBESETUP", netlist_block::Open);
        AddBlockBody(kProbeSetupBlock, "DCODETOPROBEMAP", DcodeToProbeMap);
        AddMacroBody("TESTPOINTPROBETABLE", netlist_block::Open);
        AddBlockBody(kProbeTableBlock, "PROBEINFO", ProbeInfo);
        AddMacroBody("TESTPOINTADD", netlist_block::Open);
        AddBlockBody(kAddBlock, "SIDE", Side);
        AddBlockBody(kAddBlock, "BYFLASH", ByFlash);
        AddBlockBody(kAddBlock, "GO", AddGo);
        // This and the analysis are complete commands, not blocks: the keyword itself does the
        // work, so they have no Open and no GO.
        AddMacroBody("TESTPOINTSNAPTOGRID", SnapToGrid);
        AddMacroBody("TESTPOINTANALYSIS", Analysis);
    }
    {
        using namespace fixture_block;
        AddMacroBody("TESTPOINTSAVEFIXTURE", netlist_block::Open);
        AddBlockBody(kFixtureBlock, "IPC-D-356A", Ipc356A);
        AddBlockBody(kFixtureBlock, "NETLISTFILE", NetlistFile);
        AddBlockBody(kFixtureBlock, "TOPMAPFILE", MapFile<true>);
        AddBlockBody(kFixtureBlock, "BOTTOMMAPFILE", MapFile<false>);
        AddBlockBody(kFixtureBlock, "TOPPLATE", Plate<true>);
        AddBlockBody(kFixtureBlock, "BOTTOMPLATE", Plate<false>);
        AddBlockBody(kFixtureBlock, "GO", Go);
    }
    {
        using namespace stagger_block;
        AddMacroBody("TESTPOINTSTAGGER", netlist_block::Open);
        AddBlockBody(kStaggerBlock, "SIDE", Side);
        AddBlockBody(kStaggerBlock, "PROBESPACING", Length<&TestSideSettings::ProbeSpacing>);
        AddBlockBody(kStaggerBlock, "EDGESPACING", Length<&TestSideSettings::EdgeSpacing>);
        AddBlockBody(kStaggerBlock, "MAXFLASHSIZE", Length<&TestSideSettings::MaxFlash>);
        AddBlockBody(kStaggerBlock, "USEMIDDLE", Flag<kTestSideUseMiddle>);
        AddBlockBody(kStaggerBlock, "WINDOW", Flag<kTestSideWindow>);
        AddBlockBody(kStaggerBlock, "INITIALDIRECTION", InitialDirection);
        AddBlockBody(kStaggerBlock, "GO", Go);
    }
    {
        using namespace netlist_compare_block;
        constexpr int b = kCompareBlock;
        AddMacroBody("NETLISTCOMPARE", netlist_block::Open);
        AddBlockBody(b, "SHORTS", Flag<&tagNLCSETTINGS::Shorts>);
        AddBlockBody(b, "OPENS", Flag<&tagNLCSETTINGS::Opens>);
        AddBlockBody(b, "NOCOPPER", Flag<&tagNLCSETTINGS::NoCopper>);
        AddBlockBody(b, "NOEXTERNALNET", Flag<&tagNLCSETTINGS::NoExternalNets>);
        AddBlockBody(b, "PADSIZEDIFF", Flag<&tagNLCSETTINGS::PadSizeDifference>);
        AddBlockBody(b, "ASSIGNNETNAMES", Flag<&tagNLCSETTINGS::AssignNetNames>);
        AddBlockBody(b, "ASSIGNUSERDATA", Flag<&tagNLCSETTINGS::AssignUserData>);
        AddBlockBody(b, "ADDTP", Flag<&tagNLCSETTINGS::AddTestPoints>);
        AddBlockBody(b, "TOPLAYER", Layer<&tagNLCSETTINGS::TopLayer>);
        AddBlockBody(b, "BOTLAYER", Layer<&tagNLCSETTINGS::BottomLayer>);
        AddBlockBody(b, "GO", Go);
    }
    {
        using namespace ext_net_test_points_block;
        constexpr int b = kExtNetTestPointsBlock;
        AddMacroBody("TESTPOINTSFROMEXTNET", netlist_block::Open);
        // Reuses the compare block's layer body and fields, so this line and TOPLAYER of
        // NETLISTCOMPARE overwrite each other's value.
        AddBlockBody(b, "TOPTESTPOINTLYR", netlist_compare_block::Layer<&tagNLCSETTINGS::TopLayer>);
        AddBlockBody(b, "BOTTESTPOINTLYR", netlist_compare_block::Layer<&tagNLCSETTINGS::BottomLayer>);
        AddBlockBody(b, "USE099RECORDS", Use099);
        AddBlockBody(b, "GO", Go);
    }
    {
        using namespace test_point_generation_block;
        constexpr int b = kGenerationBlock;
        AddMacroBody("TESTPOINTGENERATION", netlist_block::Open);
        AddBlockBody(b, "ENDPOINTSONLY", Option<kTestPointEnds>);
        // The only inverted option: the stored bit means exclude while the keyword says include.
        AddBlockBody(b, "INCLUDEISOLATED", Option<kTestPointExcludeIsolated, true>);
        AddBlockBody(b, "DOUBLESIDED", Option<kTestPointDoubleSided>);
        AddBlockBody(b, "THRUBARREL", Option<kTestPointThroughBarrel>);
        AddBlockBody(b, "OFFSETFORDRILL", Option<kTestPointDrillOffset>);
        AddBlockBody(b, "GO", Go);
    }
    // No using directive is in force here, so the names are written out in full.
    AddMacroBody("NETLIST", netlist_block::Open);
    AddBlockBody(netlist_block::kNetlistBlock, "M.N", netlist_block::Digits);
    AddBlockBody(netlist_block::kNetlistBlock, "METRIC", netlist_block::Metric);
    AddBlockBody(netlist_block::kNetlistBlock, "OUTFILE", netlist_block::OutFile);
    AddBlockBody(netlist_block::kNetlistBlock, "WELLBEHAVED", netlist_block::Flag<netlist_block::kWellBehaved>);
    AddBlockBody(netlist_block::kNetlistBlock, "THRUHOLELAYER", netlist_block::ThruHoleLayer);
    AddBlockBody(netlist_block::kNetlistBlock, "SINGLEPOINTNETS", netlist_block::Flag<netlist_block::kSinglePointNets>);
    AddBlockBody(netlist_block::kNetlistBlock, "IGNORESELECTGROUP",
                 netlist_block::Flag<netlist_block::kIgnoreSelectGroup>);
    AddBlockBody(netlist_block::kNetlistBlock, "PRESERVENETS", netlist_block::Flag<netlist_block::kPreserveNets>);
    AddBlockBody(netlist_block::kNetlistBlock, "PRESERVETYPES", netlist_block::Flag<netlist_block::kPreserveTypes>);
    AddBlockBody(netlist_block::kNetlistBlock, "GO", netlist_block::Go);
}
