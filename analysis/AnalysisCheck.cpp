/*
 * Looks up analysis checks in one fixed table by type number or name, builds the matching object,
 * and converts its parameters to and from text. The factory functions choose a class by type and
 * fill in the defaults; the object then takes its name from the same table. Running a check goes
 * through process-wide maps filled by RegisterCheckRun and RegisterCheckResults, so registration
 * has to happen before a pass. Parameter text has two forms: the file form, which
 * GetValueText(true) writes and SetValueText reads back, and the editor form, a labelled text laid
 * out as GetEditMask describes. Text that cannot be parsed leaves the parameters as they were.
 */
#include "analysis/AnalysisCheck.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "analysis/CheckTexts.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Log.h"
#include "layers/LayerTable.h"

namespace {

// The registry: the row order is the order of the checks in every pass.
constexpr tagCHECKTYPEROW kRows[kCheckTypeRows] = {
    {3, "Min Air Gap", 0, {2}},
    {5, "Conductive Layer Count", 0, {4}},
    {6, "Board Size", 0, {5}},
    {7, "Hole Count", 0, {6}},
    {8, "Hole Size Count", 0, {7}},
    {10, "Buried Vias", 0, {9}},
    {11, "Blind Vias", 0, {10}},
    {12, "Stacked Blind/Buried Vias", 0, {11}},
    {13, "Min Pad/Drill", 0, {12}},
    {14, "Min Drill/Drill", 0, {13}},
    {15, "Min NPTH/Copper", 0, {14}},
    {16, "Min Pad/Pad", 0, {15}},
    {17, "Min Pad/Trace", 0, {16}},
    {18, "Min Trace/Trace", 0, {17}},
    {21, "Min Pad/Mask", 0, {20}},
    {24, "Min Thermal/Drill", 0, {23}},
    {19, "Min PTH Pad Size", 0, {18}},
    {20, "Min Trace Width", 0, {19}},
    {4, "Min SMT Pitch", 0, {3}},
    {22, "Legend on PTH Count", 0, {21}},
    {23, "Legend on NPTH Count", 0, {22}},
    {25, "Missing Hole Count", 0, {24}},
    {9, "Mill Path Length", 0, {8}},
    {26, "Max PTH Registration", 0, {25}},
    {27, "Exposed Copper Count", 0, {26}},
    {28, "Copper Sliver Count", 0, {27}},
    {29, "Mask Sliver Count", 0, {28}},
    {32, "Pad/Pad", 0, {31}},
    {33, "Pad/Trace", 0, {32}},
    {34, "Trace/Trace", 0, {33}},
    {35, "Border", 0, {54, 55}},
    {36, "Min Pad", 0, {34}},
    {37, "Min Trace", 0, {35}},
    {38, "Stubs", 0, {36}},
    {39, "Drill/Drill", 0, {37}},
    {40, "Drill Annulus", 0, {38}},
    {41, "Direct to Plane", 0, {58}},
    {42, "Drill/Copper", 0, {39}},
    {43, "Pad/Drill", 1, {40}},
    {44, "Plane/Drill", 1, {41, 58}},
    {49, "Pad/Top Mask", 0, {42}},
    {50, "Pad/Bot Mask", 0, {43}},
    {51, "Trace/Top Mask", 1, {44}},
    {52, "Trace/Bot Mask", 1, {45}},
    {53, "Drill/Top Mask", 0, {46}},
    {54, "Drill/Bot Mask", 0, {47}},
    {55, "Missing Top Mask", 0, {56}},
    {56, "Missing Bot Mask", 0, {57}},
    {57, "Pad/Top Silk", 0, {48}},
    {58, "Pad/Bot Silk", 0, {49}},
    {60, "Via/Via", 0, {61}},
    {61, "Via/Pin", 0, {62}},
    {62, "Via/Trace", 0, {63}},
    {63, "Via/Border", 0, {64}},
    {64, "Via/Drill Annulus", 0, {65}},
    {65, "Via Drill/Direct to Plane", 0, {66}},
    {66, "Via/Drill Adjacency", 0, {67}},
    {67, "Via/Top Mask", 0, {68}},
    {68, "Via/Bot Mask", 0, {69}},
    {69, "Via Drill/Top Mask", 0, {70}},
    {70, "Via Drill/Bot Mask", 0, {71}},
    {71, "Via/Top Silk", 0, {72}},
    {72, "Via/Bot Silk", 0, {73}},
    {73, "Via/Missing Top Mask", 0, {74}},
    {74, "Via/Missing Bot Mask", 0, {75}},
    {75, "Via Min Size", 0, {76}},
    {45, "Missing Drill", 0, {50}},
    {46, "Isolated Drill", 0, {51}},
    {47, "Coincident Drill", 0, {52}},
    {48, "Redundant Drill", 0, {53}},
    {59, "Mill Path", 0, {59, 60}},
    {78, "Acid Traps", 0, {79}},
    {79, "Copper Slivers", 0, {80}},
    {80, "Resist Slivers", 0, {81}},
    {81, "Top Mask Slivers", 0, {82}},
    {82, "Bot Mask Slivers", 0, {82}},
    {86, "Isolated Thermals", 0, {85}},
    {85, "Starved Thermals", 0, {84}},
    {83, "Top Solder Bridges", 0, {83}},
    {84, "Bot Solder Bridges", 0, {83}},
    {87, "Pin Holes", 0, {86}},
    {88, "SMD Pitch", 0, {87}},
    {89, "SMD Spacing", 0, {88}},
    {90, "Layer Registration", 0, {89}},
    {95, "TP/TP", 0, {95}},
    {96, "TP/Exposed Copper", 0, {96}},
    {97, "TP/Mill Path", 0, {97}},
    {98, "TP/Border", 0, {98}},
    {99, "TP/Component", 0, {99}},
    {100, "TP/Mask", 0, {100}},
    {101, "TP Missing", 0, {101}},
    {104, "Net Short", 0, {105}},
    {105, "Net Open", 0, {104}},
    {106, "No Copper", 0, {106}},
    {107, "No External", 0, {107}},
    {108, "Pad Size Difference", 0, {108}},
    {111, "Alignment", 0, {111}},
    {112, "Bar Overlap", 0, {112}},
    {113, "Bar Extension", 0, {114}},
    {114, "Bar Width", 0, {115}},
    {115, "Minimum Size", 0, {116}},
    {116, "Maximum Size", 0, {117}},
    {117, "To Copper", 0, {118}},
    {118, "To Drill", 0, {119}},
    {121, "Missing Elec Pad", 0, {122}},
    {122, "Mask Misalignment", 0, {123}},
    {123, "Missing Mask Pad", 0, {124}},
    {124, "Mask Minimum Size", 0, {125}},
    {125, "Mask Opening Spacing", 0, {126}},
    {126, "Mask to Trace Spacing", 0, {127}},
    {127, "Missing Mask Pad", 0, {128}},
    {128, "Mask Misalignment", 0, {129}},
    {129, "Mask Minimum Undersize", 0, {130}},
    {130, "Mask Corner", 0, {131}},
};

// Scans the table linearly and returns a pointer into static storage, which callers may keep.
// Types are not stored in ascending order (21 and 24 come before 19), so the search cannot stop
// early on a larger number.
const tagCHECKTYPEROW* FindRow(int type)
{
    // Type 0 marks unused rows, so it can never be a valid search key.
    if (type == 0)
        return nullptr;
    for (const tagCHECKTYPEROW& row : kRows) {
        // The array is larger than its initialiser list; the remaining rows are zero-filled, with
        // type 0 and a null name, and the first of them ends the search.
        if (row.type == 0)
            break;
        if (row.type == type)
            return &row;
    }
    return nullptr;
}

// Wiring: the owners register their runs once; a session reset leaves them.
std::map<int, CheckRunFn>& CheckRuns()
{
    // Created on first use and never deleted, so another source file can register from a static
    // initialiser, whatever the initialisation order, and the map stays usable during program
    // exit.
    static auto* const runs = new std::map<int, CheckRunFn>;
    return *runs;
}

// Kept apart from the runs because a data check may have a run and no finish step. It has the same
// lifetime as the run map.
std::map<int, CheckResultsFn>& CheckResults()
{
    static auto* const results = new std::map<int, CheckResultsFn>;
    return *results;
}

// --- text helpers

std::string Hex(int v)
{
    char buf[16];
    // The cast prints a negative value as its 32-bit pattern: -1 becomes "ffffffff", eight digits,
    // which ReadHex turns back into -1.
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(v));
    return buf;
}

std::string Display(int v) { return FormatCoord(v); }

const char* YesNo(bool on) { return on ? "Yes" : "No"; }

// Looks at the first letter only, so "Y" from a one-character editor field and "Yes" from a file
// both count as yes. Null or any other start is no.
bool IsYesText(const char* t) { return t && (t[0] == 'Y' || t[0] == 'y'); }

// A lower-case hexadecimal number of at most 8 digits at the front (after blanks); the rest
// after it in *end.
bool ReadHex(const char* text, int& out, const char** end = nullptr)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    unsigned v = 0;
    int digits = 0;
    // Eight digits fill 32 bits, so v cannot overflow; a ninth digit is left for the caller at
    // *end. For "1f, Yes" v goes 1, then 1 * 16 + 15 = 31, and the scan stops at the comma.
    for (; digits < 8; ++p, ++digits) {
        const int d = HexDigitValue(*p);
        if (d < 0)
            break;
        v = v * 16 + static_cast<unsigned>(d);
    }
    // No digits is a failure, and out keeps its old value. Callers rely on this when they pass a
    // member directly and ignore the result.
    if (digits == 0)
        return false;
    out = static_cast<int>(v);
    if (end)
        *end = p;
    return true;
}

// "<hex>, <hex>" (the second part after the first comma).
bool ReadHexPair(const char* text, int& a, int& b)
{
    const char* rest = nullptr;
    // Both parts are read into locals, so a bad second part does not leave the pair half updated.
    // "64, c8" gives 100 and 200; ReadHex skips the blank after the comma.
    int x = 0, y = 0;
    if (!ReadHex(text, x, &rest) || *rest != ',' || !ReadHex(rest + 1, y))
        return false;
    a = x;
    b = y;
    return true;
}

// A decimal in display units after the label, converted to database units.
bool ReadDisplayLength(const char* text, size_t drop, int& out)
{
    // drop is the length of the label, which is skipped by count and not compared. The length test
    // keeps text + drop inside the string; with "Size: 0.008" and drop 6, strtod starts at the 0.
    if (std::strlen(text) < drop)
        return false;
    char* end = nullptr;
    const double v = std::strtod(text + drop, &end);
    // end == text + drop means strtod consumed nothing. The finite test is needed because strtod
    // also accepts "inf" and "nan", which have no integer equivalent.
    if (end == text + drop || !std::isfinite(v))
        return false;
    out = UserToDbUnits(v, false);
    return true;
}

// The text after the label, where a blank of the label stands for any run of blanks (none
// included), as the editors' masks lay them out; null when the text does not start so.
const char* AfterLabel(const char* text, const char* label)
{
    for (; *label; ++label) {
        if (*label == ' ') {
            while (*text == ' ' || *text == '\t')
                ++text;
        } else if (*text++ != *label) {
            // A text that ends early fails here as well, because its terminator differs from the
            // label's character, so the scan never reads past the end.
            return nullptr;
        }
    }
    return text;
}

// Two decimals in display units after their labels, e.g. "PTH: 1.0, NPTH: 2.0".
bool ReadDisplayPair(const char* text, const char* first, const char* second, int& a, int& b)
{
    const char* p = AfterLabel(text, first);
    if (!p)
        return false;
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    if (end == p || !std::isfinite(x))
        return false;
    // The second label has to start right where the first number stopped, as strtod left it in
    // end.
    p = AfterLabel(end, second);
    if (!p)
        return false;
    const double y = std::strtod(p, &end);
    if (end == p || !std::isfinite(y))
        return false;
    // Conversion waits until both numbers have been parsed, so a and b change together or not at
    // all.
    a = UserToDbUnits(x, false);
    b = UserToDbUnits(y, false);
    return true;
}

// A whole decimal number with a bound on its digits.
bool ReadInt(const char* text, int& out, const char** end = nullptr)
{
    const char* p = text;
    while (*p == ' ')
        ++p;
    char* e = nullptr;
    const long v = std::strtol(p, &e, 10);
    // The bounds are symmetric, so -2147483648 is refused although an int could hold it. Text
    // after the number is not judged here; callers that care look at *end.
    if (e == p || v < -2147483647L || v > 2147483647L)
        return false;
    out = static_cast<int>(v);
    if (end)
        *end = e;
    return true;
}

}  // namespace

// Walks the D-code slots of the current design on every call and stops at the first match. A
// missing layer table, a missing list and empty slots all count as having no such aperture.
bool HasSmtApertures()
{
    CLayerTable* table = GetLayerTable();
    CApertureList* list = table ? table->GetApertureList() : nullptr;
    if (!list)
        return false;
    for (int d = 0; d < kDCodeCount; ++d)
        if (const CAperture* ap = list->GetAt(d); ap && ap->GetType() == ApTypeSMT)
            return true;
    return false;
}

// Returns a reference, so the fallback row has to be static. A valid index can still land on an
// unused row past the last check, whose type is 0 and whose name is null; test the type before
// using the name.
const tagCHECKTYPEROW& GetCheckTypeRow(int index)
{
    static const tagCHECKTYPEROW kNone{0, nullptr, 0, {0}};
    if (index < 0 || index >= kCheckTypeRows) {
        LogAssume("Analysis", 1064);
        return kNone;
    }
    return kRows[index];
}

std::string GetCheckTypeName(int type)
{
    const tagCHECKTYPEROW* row = FindRow(type);
    return row ? row->name : "";
}

void GetCheckErrorTypes(int type, std::vector<int>& out)
{
    out.clear();
    // The list holds at most four entries and ends at the first 0. Type 35 yields 54 and 55, while
    // an unknown type leaves the vector empty.
    if (const tagCHECKTYPEROW* row = FindRow(type))
        for (int e : row->errorTypes) {
            if (e == 0)
                break;
            out.push_back(e);
        }
}

// An unknown type is reported as not retired, so false does not prove that the type exists.
bool IsCheckTypeRetired(int type)
{
    const tagCHECKTYPEROW* row = FindRow(type);
    return row && row->retired;
}

// Registering the same type again replaces the earlier function. An empty function is stored but
// treated as not registered by HasCheckRun and CAnalysisCheck::Run.
void RegisterCheckRun(int checkType, CheckRunFn run) { CheckRuns()[checkType] = std::move(run); }

bool HasCheckRun(int checkType)
{
    auto it = CheckRuns().find(checkType);
    return it != CheckRuns().end() && it->second;
}

void RegisterCheckResults(int checkType, CheckResultsFn results)
{
    CheckResults()[checkType] = std::move(results);
}

// ---------------------------------------------------------------------------------------
// the root

CAnalysisCheck::CAnalysisCheck(int type) : checkType(type)
{
    // Derives the name from the table, so it always follows the type. A type without a row gets
    // name 0, and StringId is not called.
    const std::string n = GetCheckTypeName(type);
    name = n.empty() ? 0 : StringId(n);
}

// Delegates to the type constructor, which looks the name up again, so nothing else in the root is
// copied by itself. A field added to CAnalysisCheck must be assigned here as well, or Clone() will
// lose it. Fields of derived classes are copied by their implicit copy constructors.
CAnalysisCheck::CAnalysisCheck(const CAnalysisCheck& other) : CAnalysisCheck(other.checkType)
{
    selected = other.selected;
    applicable = other.applicable;
}

int CAnalysisCheck::Run(CAnalysisPass& pass, int layer)
{
    auto it = CheckRuns().find(checkType);
    // The function receives the check itself, so one function can serve several types and read
    // their parameters from the object. An entry with an empty function is handled like a missing
    // one, since calling it would throw.
    return it == CheckRuns().end() || !it->second ? 0 : it->second(*this, pass, layer);
}

// ---------------------------------------------------------------------------------------
// data information

bool CDataCheck::IsDesignWide() const
{
    switch (checkType) {
    case 5:
    case 6:
    case 10:
    case 11:
    case 12:
        return true;
    default:
        return false;
    }
}

bool CDataCheck::MakeResults(CAnalysisPass& pass)
{
    auto it = CheckResults().find(checkType);
    // A missing or empty finish step counts as success, so a check that needs no finishing does
    // not fail the pass.
    return it == CheckResults().end() || !it->second || it->second(*this, pass);
}

bool CMinDataCheck::IsCount() const
{
    switch (checkType) {
    case 22:
    case 23:
    case 25:
    case 27:
    case 28:
    case 29:
        return true;
    default:
        return false;
    }
}

std::string CSliversCheck::GetValueText(bool fileForm) const { return fileForm ? Hex(size) : Display(size); }

void CSliversCheck::SetValueText(const char* text, bool fileForm)
{
    if (!text)
        return;
    if (fileForm)
        ReadHex(text, size);
    else
        ReadDisplayLength(text, 6, size);
}

// ---------------------------------------------------------------------------------------
// design rules

bool CDrcCheck::HasValue() const
{
    switch (checkType) {
    case 38:
    case 45:
    case 46:
    case 47:
    case 48:
    case 55:
    case 56:
    case 59:
    case 65:
    case 73:
    case 74:
        return false;
    default:
        return true;
    }
}

std::string CDrcCheck::GetValueText(bool fileForm) const
{
    if (!HasValue())
        return "n/a";
    return fileForm ? Hex(spacing) : Display(spacing);
}

// The non-file form expected here is the editor's "Spacing: <number>", whereas GetValueText(false)
// returns the bare number without a label. The 9 is the length of that label and must change along
// with GetEditMask.
void CDrcCheck::SetValueText(const char* text, bool fileForm)
{
    if (!text || !HasValue())
        return;
    if (fileForm)
        ReadHex(text, spacing);
    else
        ReadDisplayLength(text, 9, spacing);
}

std::string CDrcCheck::GetRuleText() const { return "Required spacing: " + Display(spacing); }

std::string CDrcCheck::GetEditMask() const { return "Spacing: " + NumberEditMask(); }

std::string CDrcCheck::GetEditData() const { return NumberEditData(spacing); }

// One letter for each A in the mask, in mask order; the defaults give "YY".
std::string CDrcDirectToPlaneCheck::GetEditData() const
{
    return std::string(plated ? "Y" : "N") + (nonPlated ? "Y" : "N");
}

std::string CDrcDrillToCopperCheck::GetEditMask() const
{
    return "PTH: " + NumberEditMask() + ", NPTH: " + NumberEditMask();
}

std::string CDrcDrillToCopperCheck::GetEditData() const
{
    return NumberEditData(spacing) + NumberEditData(nonPlatedSpacing);
}

std::string CDrcSilkCheck::GetEditMask() const { return "Spacing: " + NumberEditMask() + ", Mask: AAA"; }

// "No " carries a trailing blank because the mask has three positions after ", Mask: ", and both
// answers must fill them.
std::string CDrcSilkCheck::GetEditData() const { return NumberEditData(spacing) + (againstMask ? "Yes" : "No "); }

// The same words are written for both forms, for example "Yes, No". The labels of the editor form
// are missing here, which is why SetValueText treats the two forms differently.
std::string CDrcDirectToPlaneCheck::GetValueText(bool) const
{
    return std::string(YesNo(plated)) + ", " + YesNo(nonPlated);
}

void CDrcDirectToPlaneCheck::SetValueText(const char* text, bool fileForm)
{
    // "n/a" is a legal stored text that sets nothing, so the flags keep their values.
    if (!text || std::strcmp(text, "n/a") == 0)
        return;
    const char* first = text;
    if (!fileForm) {
        // "Plated: <word>, NonPlated: <word>"
        static const char kPlated[] = "Plated: ";
        if (std::strncmp(text, kPlated, sizeof kPlated - 1) != 0)
            return;
        first = text + sizeof kPlated - 1;
    }
    // Splits at the first comma and blank. In the file text "Yes, No" the first word starts at 0
    // and the second at 5, giving plated 1 and nonPlated 0. In the editor text "Plated: Y,
    // NonPlated: N" the labels are checked and stepped over, and the same split applies.
    const char* comma = std::strstr(first, ", ");
    if (!comma)
        return;
    const char* second = comma + 2;
    if (!fileForm) {
        static const char kNonPlated[] = "NonPlated: ";
        if (std::strncmp(second, kNonPlated, sizeof kNonPlated - 1) != 0)
            return;
        second += sizeof kNonPlated - 1;
    }
    // An empty word on either side is refused before anything is assigned; otherwise IsYesText
    // would read it as a no.
    if (comma == first || !*second)
        return;
    plated = IsYesText(first) ? 1 : 0;
    nonPlated = IsYesText(second) ? 1 : 0;
}

std::string CDrcDirectToPlaneCheck::GetRuleText() const
{
    return std::string("Plated: ") + YesNo(plated) + ", NonPlated: " + YesNo(nonPlated);
}

std::string CDrcDrillToCopperCheck::GetValueText(bool fileForm) const
{
    return fileForm ? Hex(spacing) + ", " + Hex(nonPlatedSpacing) : Display(spacing) + ", " + Display(nonPlatedSpacing);
}

void CDrcDrillToCopperCheck::SetValueText(const char* text, bool fileForm)
{
    if (!text)
        return;
    if (fileForm)
        ReadHexPair(text, spacing, nonPlatedSpacing);
    else
        ReadDisplayPair(text, "PTH: ", ", NPTH: ", spacing, nonPlatedSpacing);
}

std::string CDrcDrillToCopperCheck::GetRuleText() const
{
    return "Required spacing: " + Display(spacing) + ", " + Display(nonPlatedSpacing);
}

std::string CDrcSilkCheck::GetValueText(bool fileForm) const
{
    return (fileForm ? Hex(spacing) : Display(spacing)) + ", " + YesNo(againstMask);
}

void CDrcSilkCheck::SetValueText(const char* text, bool fileForm)
{
    if (!text)
        return;
    // The number goes into a local because the mask word after it may still be missing; spacing
    // and againstMask are assigned together at the end.
    int value = 0;
    const char* rest = nullptr;
    if (fileForm) {
        // The file form is hexadecimal, then a comma and a blank, then the word: "64, Yes" gives
        // spacing 100 and againstMask 1.
        if (!ReadHex(text, value, &rest) || std::strncmp(rest, ", ", 2) != 0)
            return;
        rest += 2;
    } else {
        static const char kSpacing[] = "Spacing: ";
        if (std::strncmp(text, kSpacing, sizeof kSpacing - 1) != 0)
            return;
        char* end = nullptr;
        const double v = std::strtod(text + sizeof kSpacing - 1, &end);
        static const char kMask[] = ", Mask: ";
        // Here the separator must match exactly, blank included, unlike the pairs read through
        // ReadDisplayPair. strtod stops at the comma, so end points to where the separator should
        // begin.
        if (end == text + sizeof kSpacing - 1 || !std::isfinite(v) || std::strncmp(end, kMask, sizeof kMask - 1) != 0)
            return;
        value = UserToDbUnits(v, false);
        rest = end + sizeof kMask - 1;
    }
    if (!*rest)
        return;
    spacing = value;
    againstMask = IsYesText(rest) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// fabrication

std::string CDFFCheck::GetValueText(bool fileForm) const { return fileForm ? Hex(size) : Display(size); }

std::string CDFFCheck::GetEditMask() const { return (checkType == 86 ? "Over Etch: " : "Size: ") + NumberEditMask(); }

std::string CDFFCheck::GetEditData() const { return NumberEditData(size); }

void CDFFCheck::SetValueText(const char* text, bool fileForm)
{
    if (!text)
        return;
    if (fileForm)
        ReadHex(text, size);
    else if (checkType == 86)
        ReadDisplayLength(text, std::strlen("Over Etch: "), size);
    else
        ReadDisplayLength(text, 6, size);
}

std::string CDFFCheck::GetRuleText() const
{
    return (checkType == 86 ? "Over Etch Amount: " : "Size: ") + Display(size);
}

namespace {

std::string Degrees(int thousandths)
{
    char buf[32];
    // "%g" keeps six significant digits and drops trailing zeros: 45000 becomes "45" and 22500
    // becomes "22.5". Six digits are enough for every value ReadDegrees accepts, such as 359999 as
    // "359.999".
    std::snprintf(buf, sizeof buf, "%g", thousandths / 1000.0);
    return buf;
}

// Degrees with decimals to thousandths, bounded to a whole turn either way.
bool ReadDegrees(const char* text, int& out)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || !std::isfinite(v) || std::fabs(v) > 360.0)
        return false;
    // Rounds to the nearest thousandth, because a decimal such as 0.1 has no exact binary form and
    // a plain cast could land one unit too low.
    out = static_cast<int>(std::lround(v * 1000.0));
    return true;
}

}  // namespace

std::string CAcidTrapCheck::GetValueText(bool fileForm) const
{
    // Even in the file form the angle is written as decimal degrees; only the size is hexadecimal.
    // Size 100 with the default angle gives "64, 45".
    return (fileForm ? Hex(size) : Display(size)) + ", " + Degrees(angle);
}

void CAcidTrapCheck::SetValueText(const char* text, bool fileForm)
{
    if (!text)
        return;
    int value = 0, degrees = 0;
    const char* rest = nullptr;
    if (fileForm) {
        if (!ReadHex(text, value, &rest) || *rest != ',')
            return;
        // Steps over the comma only; strtod in ReadDegrees skips the blank that follows.
        ++rest;
    } else {
        static const char kSize[] = "Size: ";
        if (std::strncmp(text, kSize, sizeof kSize - 1) != 0)
            return;
        char* end = nullptr;
        const double v = std::strtod(text + sizeof kSize - 1, &end);
        static const char kAngle[] = ", Angle: ";
        if (end == text + sizeof kSize - 1 || !std::isfinite(v) || std::strncmp(end, kAngle, sizeof kAngle - 1) != 0)
            return;
        value = UserToDbUnits(v, false);
        rest = end + sizeof kAngle - 1;
    }
    // The angle is the last thing that can fail, so size and angle are assigned only after it. An
    // angle beyond 360 degrees either way also rejects the new size.
    if (!ReadDegrees(rest, degrees))
        return;
    size = value;
    angle = degrees;
}

// The backslash makes the A of "Angle" a fixed character; a bare A would be an input position in
// the mask. SetValueText expects the label without the backslash.
std::string CAcidTrapCheck::GetEditMask() const { return "Size: " + NumberEditMask() + ", \\Angle: ##"; }

std::string CAcidTrapCheck::GetEditData() const
{
    char buf[16];
    // Zero-padded to fill both # positions, so 5000 gives "05". The integer division drops
    // fractions of a degree: 22500 gives "22".
    std::snprintf(buf, sizeof buf, "%02d", angle / 1000);
    return NumberEditData(size) + buf;
}

std::string CAcidTrapCheck::GetRuleText() const { return "Size: " + Display(size) + ", Angle: " + Degrees(angle); }

std::string CSolderBridgeCheck::GetValueText(bool fileForm) const
{
    return fileForm ? Hex(size) + ", " + Hex(tolerance) : Display(size) + ", " + Display(tolerance);
}

std::string CSolderBridgeCheck::GetEditMask() const
{
    return "Bridge Dist: " + NumberEditMask() + ", Pos Tol: " + NumberEditMask();
}

std::string CSolderBridgeCheck::GetEditData() const { return NumberEditData(size) + NumberEditData(tolerance); }

void CSolderBridgeCheck::SetValueText(const char* text, bool fileForm)
{
    if (!text)
        return;
    if (fileForm)
        ReadHexPair(text, size, tolerance);
    else
        ReadDisplayPair(text, "Bridge Dist: ", ", Pos Tol: ", size, tolerance);
}

std::string CSolderBridgeCheck::GetRuleText() const
{
    return "Maximum Bridge Distance: " + Display(size) + ", Positional Tolerance: " + Display(tolerance);
}

// Both numbers are plain decimal in both forms, since neither is a length; a new check gives "50,
// 0".
std::string CThermalStarvedCheck::GetValueText(bool) const
{
    return std::to_string(clearance) + ", " + std::to_string(clearSpokes);
}

std::string CThermalStarvedCheck::GetEditData() const
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d, %02d", clearance, clearSpokes);
    return buf;
}

void CThermalStarvedCheck::SetValueText(const char* text, bool fileForm)
{
    if (!text)
        return;
    // Reads "50, 0" from a file or "Percent: 0050, Clear: 00" from the editor. ReadInt uses base
    // 10, so leading zeros do not turn the number into octal and 0050 is 50.
    const char* p = text;
    if (!fileForm) {
        static const char kPercent[] = "Percent: ";
        if (std::strncmp(p, kPercent, sizeof kPercent - 1) != 0)
            return;
        p += sizeof kPercent - 1;
    }
    int a = 0, b = 0;
    const char* rest = nullptr;
    if (!ReadInt(p, a, &rest) || *rest != ',')
        return;
    ++rest;
    if (!fileForm) {
        // The label starts with a blank because only the comma has been consumed so far.
        static const char kClear[] = " Clear: ";
        if (std::strncmp(rest, kClear, sizeof kClear - 1) != 0)
            return;
        rest += sizeof kClear - 1;
    }
    if (!ReadInt(rest, b))
        return;
    clearance = a;
    clearSpokes = b;
}

std::string CThermalStarvedCheck::GetRuleText() const
{
    // A spoke count of 0 means all spokes and is shown as "All". The explicit std::string gives
    // both branches of the conditional a common type.
    return "Clearance: " + std::to_string(clearance) +
        "% Tie Width, # Clear Spokes: " + (clearSpokes == 0 ? std::string("All") : std::to_string(clearSpokes));
}

// The apertures are examined at the time of the call, so the answer follows the current design and
// is not fixed when the check is created.
bool CSMDPitchCheck::IsActive() const { return CDFFCheck::IsActive() && HasSmtApertures(); }
bool CSMDSpacingCheck::IsActive() const { return CDFFCheck::IsActive() && HasSmtApertures(); }

std::string CDFFLyr2LyrRegCheck::GetValueText(bool fileForm) const
{
    return fileForm ? Hex(tolerance) : Display(tolerance);
}

std::string CDFFLyr2LyrRegCheck::GetEditMask() const { return "Tolerance: " + NumberEditMask(); }

std::string CDFFLyr2LyrRegCheck::GetEditData() const { return NumberEditData(tolerance); }

void CDFFLyr2LyrRegCheck::SetValueText(const char* text, bool fileForm)
{
    if (!text)
        return;
    if (fileForm)
        ReadHex(text, tolerance);
    else
        ReadDisplayLength(text, 11, tolerance);
}

std::string CDFFLyr2LyrRegCheck::GetRuleText() const
{
    char buf[64];
    // Uses a fixed five decimals in place of the Display formatting that the other rule texts use.
    std::snprintf(buf, sizeof buf, "Tolerance: %.5lf", DbToUserUnits(tolerance, false));
    return buf;
}

// ---------------------------------------------------------------------------------------
// embedded passives

namespace {

// One row per embedded-passive type. The label supplies the edit mask, the rule text and, by its
// length, the number of characters to skip when reading. Rows with sizePair set hold two values,
// and the methods spell out their width and height labels themselves.
struct EPText {
    int type;
    const char* label;  // display label, also the rule's
    bool sizePair;
};
constexpr EPText kEPTexts[] = {
    {111, "Tolerance: ", false}, {112, "Overlap: ", false}, {113, "Extension: ", false}, {114, "Width: ", false},
    {115, "Width: ", true},      {116, "Width: ", true},    {117, "Spacing: ", false},   {118, "Spacing: ", false},
};

const EPText& EPTextOf(int type)
{
    for (const EPText& t : kEPTexts)
        if (t.type == type)
            return t;
    // Always returns a usable row. A new type without its own row would silently take the label
    // and single value of type 111, so extend kEPTexts together with MakeEPCheck.
    return kEPTexts[0];
}

}  // namespace

bool CEPCheck::IsActive() const
{
    if (!CAnalysisCheck::IsActive())
        return false;
    CLayerTable* table = GetLayerTable();
    // A passive layer of either kind, subtractive or additive, is enough; without a layer table
    // the check is inactive.
    return table && (table->FindLayerByType(LT_PASSIVE_SUB) || table->FindLayerByType(LT_PASSIVE_ADD));
}

std::string CEPCheck::GetValueText(bool fileForm) const
{
    if (EPTextOf(checkType).sizePair)
        return fileForm ? Hex(value) + ", " + Hex(height) : Display(value) + ", " + Display(height);
    return fileForm ? Hex(value) : Display(value);
}

void CEPCheck::SetValueText(const char* text, bool fileForm)
{
    if (!text)
        return;
    const EPText& t = EPTextOf(checkType);
    if (t.sizePair) {
        if (fileForm)
            ReadHexPair(text, value, height);
        else
            ReadDisplayPair(text, "Width: ", ", Height: ", value, height);
    } else if (fileForm) {
        ReadHex(text, value);
    } else {
        ReadDisplayLength(text, std::strlen(t.label), value);
    }
}

std::string CEPCheck::GetEditMask() const
{
    const EPText& t = EPTextOf(checkType);
    if (t.sizePair)
        return "Width: " + NumberEditMask() + ",  Height: " + NumberEditMask();
    return t.label + NumberEditMask();
}

std::string CEPCheck::GetEditData() const
{
    if (EPTextOf(checkType).sizePair)
        return NumberEditData(value) + NumberEditData(height);
    return NumberEditData(value);
}

std::string CEPCheck::GetRuleText() const
{
    const EPText& t = EPTextOf(checkType);
    if (t.sizePair)
        return "Width: " + Display(value) + ", Height: " + Display(height);
    return t.label + Display(value);
}

std::string CNLCCheck::GetRuleText() const
{
    switch (checkType) {
    case 104:
        return "NLC Short Check Rule";
    case 105:
        return "NLC Open Check Rule";
    case 106:
        return "NLC NoCopper Check Rule";
    case 107:
        return "NLC NoExNet Check Rule";
    // Covers type 108, and would also cover any type added to the family without a text of its
    // own.
    default:
        return "NLC Pad Probe Check Rule";
    }
}

// ---------------------------------------------------------------------------------------
// factories

namespace {

int Inches(double v) { return ToDbUnits(v, false, 0); }

// Types 3, 5, 6, 7, 10, 11 and 12 get classes directly under CDataCheck; the rest derive from
// CMinDataCheck. Only the sliver types 28 and 29 have a parameter, so only they receive a default
// here.
CAnalysisCheck* MakeDataCheck(int type)
{
    switch (type) {
    case 3:
        return new CMinAirGapCheck(type);
    case 4:
        return new CSMTPitchCheck(type);
    case 5:
        return new CLayerCountCheck(type);
    case 6:
        return new CBoardSizeCheck(type);
    case 7:
        return new CHoleCountCheck(type);
    case 8:
        return new CHoleSizeCountCheck(type);
    case 9:
        return new CMillPathLengthCheck(type);
    case 10:
        return new CBuriedViasCheck(type);
    case 11:
        return new CBlindViasCheck(type);
    case 12:
        return new CStackedBlindBuriedViasCheck(type);
    case 13:
        return new CMinPad2DrillCheck(type);
    case 14:
        return new CMinDrill2DrillCheck(type);
    case 15:
        return new CNPTH2CopperCheck(type);
    case 16:
        return new CMinPad2PadCheck(type);
    case 17:
        return new CMinPad2TraceCheck(type);
    case 18:
        return new CMinTrace2TraceCheck(type);
    case 19:
        return new CMinPTHPadSizeCheck(type);
    case 20:
        return new CMinTraceSizeCheck(type);
    case 21:
        return new CMinMask2PadCheck(type);
    case 22:
        return new CMinSilk2PadCheck(type);
    case 23:
        return new CMinSilk2NPTHCheck(type);
    case 24:
        return new CMinThermalRingCheck(type);
    case 25:
        return new CMissingHolesCheck(type);
    case 26:
        return new CPTHRegistrationCheck(type);
    case 27:
        return new CExposedCopperCheck(type);
    case 28: {
        auto* c = new CCopperSliversCheck(type);
        c->size = Inches(0.008);
        return c;
    }
    case 29: {
        auto* c = new CMaskSliversCheck(type);
        c->size = Inches(0.008);
        return c;
    }
    default:
        return nullptr;
    }
}

// Works for any class with a public size field that ToDbUnits can fill, in practice those under
// CDFFCheck. Other fields keep their in-class defaults, such as the 45000 angle of the acid trap
// check or the 0 tolerance of the solder bridge checks.
template <class Check>
CAnalysisCheck* WithSize(int type, double inches)
{
    auto* c = new Check(type);
    c->size = Inches(inches);
    return c;
}

CAnalysisCheck* MakeDFFCheck(int type)
{
    switch (type) {
    case 78:
        return WithSize<CAcidTrapCheck>(type, 0.008);
    case 79:
        return WithSize<CSliverCopperCheck>(type, 0.008);
    case 80:
        return WithSize<CResistSliver>(type, 0.004);
    case 81:
        return WithSize<CSliverTopMaskCheck>(type, 0.008);
    case 82:
        return WithSize<CSliverBotMaskCheck>(type, 0.008);
    case 83:
        return WithSize<CSolderBridgeTopCheck>(type, 0.008);
    case 84:
        return WithSize<CSolderBridgeBotCheck>(type, 0.008);
    case 85:
        // Its parameters are clearance and clearSpokes, which have defaults in the class; the
        // inherited size stays 0 and takes no part in its texts.
        return new CThermalStarvedCheck(type);
    case 86:
        return WithSize<CThermalIsolatedCheck>(type, 0.008);
    case 87:
        return WithSize<CPinHoleCheck>(type, 0.008);
    case 88:
        return WithSize<CSMDPitchCheck>(type, 0.008);
    case 89:
        return WithSize<CSMDSpacingCheck>(type, 0.004);
    // This class does not derive from CDFFCheck and has a tolerance in place of a size, so
    // WithSize cannot build it.
    case 90: {
        auto* c = new CDFFLyr2LyrRegCheck(type);
        c->tolerance = Inches(0.001);
        return c;
    }
    default:
        return nullptr;
    }
}

// The defaults are given directly as integers in database units, without going through Inches. An
// unknown type leaves c null, which is what the caller gets.
CAnalysisCheck* MakeEPCheck(int type)
{
    CEPCheck* c = nullptr;
    switch (type) {
    case 111:
        c = new CEPAlignmentCheck(type);
        c->value = 2540;
        break;
    case 112:
        c = new CEPTBarOverlapCheck(type);
        c->value = 25400;
        break;
    case 113:
        c = new CEPTBarExtensionCheck(type);
        c->value = 19050;
        break;
    case 114:
        c = new CEPTBarWidthCheck(type);
        c->value = 15240;
        break;
    case 115:
        c = new CEPMinSizeCheck(type);
        // Types 115 and 116 are the size pairs, so height needs a default too; otherwise it would
        // stay 0.
        c->value = c->height = 25400;
        break;
    case 116:
        c = new CEPMaxSizeCheck(type);
        c->value = c->height = 203200;
        break;
    case 117:
        c = new CEPToCopperCheck(type);
        c->value = 12700;
        break;
    case 118:
        c = new CEPToDrillCheck(type);
        c->value = 12700;
        break;
    default:
        break;
    }
    return c;
}

// The spacings start at 0, because no default is set here. Unlike the plain CDrcCheck, whose Run
// just returns 1, these checks run through the registered function.
CAnalysisCheck* MakeDftCheck(int type)
{
    switch (type) {
    case 95:
        return new CDftTp2TpCheck(type);
    case 96:
        return new CDftTp2ExposedCopperCheck(type);
    case 97:
        return new CDftTp2RoutCheck(type);
    case 98:
        return new CDftTp2BorderCheck(type);
    case 99:
        return new CDftTp2ComponentCheck(type);
    case 100:
        return new CDftTp2SolderMaskCheck(type);
    case 101:
        return new CDftTpMissingCheck(type);
    default:
        return nullptr;
    }
}

CAnalysisCheck* MakeNLCCheck(int type)
{
    switch (type) {
    case 104:
        return new CNLCShortCheck(type);
    case 105:
        return new CNLCOpenCheck(type);
    case 106:
        return new CNLCNoCopperCheck(type);
    case 107:
        return new CNLCNoExternalCheck(type);
    case 108:
        return new CNLCPadSizesCheck(type);
    default:
        return nullptr;
    }
}

}  // namespace

CAnalysisCheck* CreateAnalysisCheck(int type, bool force)
{
    // With force false, type 43 gives null; with force true it becomes a plain CDrcCheck. Force
    // has no effect on types that have no class.
    if (!force && IsCheckTypeRetired(type))
        return nullptr;
    if (type >= 3 && type <= 29)
        return MakeDataCheck(type);
    // These types lie inside the 32 to 75 range tested further down, so they must be picked out
    // first. Otherwise they would become plain CDrcCheck objects without their extra fields or
    // their own texts.
    switch (type) {
    case 41:
        return new CDrcDirectToPlaneCheck(type);
    case 42:
        return new CDrcDrillToCopperCheck(type);
    case 65:
        return new CDrcViaDirectToPlaneCheck(type);
    case 66:
        return new CDrcViaToDrillCheck(type);
    case 57:
    case 58:
    case 71:
    case 72:
        return new CDrcSilkCheck(type);
    default:
        break;
    }
    if (type >= 78 && type <= 90)
        return MakeDFFCheck(type);
    if (type >= 95 && type <= 101)
        return MakeDftCheck(type);
    if (type >= 104 && type <= 108)
        return MakeNLCCheck(type);
    if (type >= 111 && type <= 118)
        return MakeEPCheck(type);
    if (type >= 32 && type <= 75)
        return new CDrcCheck(type);
    // Having a row in the table does not guarantee a class: types 121 to 130 have names and error
    // types but end up here, forced or not.
    return nullptr;
}

CAnalysisCheck* CreateAnalysisCheckByName(const char* name, bool force)
{
    if (!name)
        return nullptr;
    for (const tagCHECKTYPEROW& row : kRows) {
        // This stop is essential, because the unused rows have a null name that strcmp must not
        // receive.
        if (row.type == 0)
            break;
        // The comparison is exact and case-sensitive, and the first match decides. "Missing Mask
        // Pad" stands for both 123 and 127, and only 123 is tried. A null from the factory is
        // returned as it is, so "Pad/Drill", a retired type, gives null unless forced.
        if (std::strcmp(row.name, name) == 0)
            return CreateAnalysisCheck(row.type, force);
    }
    return nullptr;
}
