/*
 * Reads the command settings of a design header, one key at a time, into the design environment,
 * the layer table and the default records, and writes the same settings back as "$Group ... $End"
 * text. A dispatcher sorts each key code by number range to the plot, panel, test point or mill
 * handler, and takes the remaining keys itself. The caller's header state carries the current
 * plot, panel, test side and plate from one key to the next, so a group's opening key must arrive
 * before the keys inside it. Lengths are inches in the text and integer database units in memory,
 * and layer numbers are 1-based in the text and 0-based in memory. The two writers emit the groups
 * in a form and order that the readers can take back.
 */
#include "io/native/CommandBlocks.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "appsvc/Color.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "core/AsciiText.h"
#include "core/Log.h"
#include "core/Quoting.h"
#include "core/StringTable.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignHeader.h"
#include "io/native/HeaderToken.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "nc/tools/MillTab.h"

namespace cmdblocks {

// One database unit is 1/2540000 inch, so 0.001 inch is 2540 units, and an int holds roughly 845
// inches either way.
constexpr double kDbPerInch = 2540000.0;
// Bounds only the number written on a LayerSet line; the panel array has its own bound,
// kMaxPanels.
constexpr int kMaxPanelSets = 99;

// Runs vsnprintf twice, first to measure and then to fill. The first pass uses up the argument
// list, so the second needs the copy taken beforehand. A format error or an empty result gives an
// empty string.
std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        // One character more than the text, for the terminating zero that vsnprintf writes; the
        // second resize takes it off again.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

double Inches(int db) { return db / kDbPerInch; }

// Rounds to the nearest unit instead of truncating, so a value printed with enough decimals comes
// back as the same integer.
int ToDb(double inches)
{
    const double v = std::round(inches * kDbPerInch);
    // The test is written as a negation so that NaN fails it too. Whatever does not fit an int
    // becomes 0, since casting such a double would be undefined.
    if (!(v > INT_MIN && v < INT_MAX))
        return 0;
    return static_cast<int>(v);
}

// Up to n reals separated by commas or blanks; how many were read.
int Reals(std::string_view text, double* out, int n)
{
    // The copy supplies the terminating zero that strtod needs and a string_view does not promise.
    // Text after 400 characters is not read.
    const std::string s(text.substr(0, 400));
    const char* p = s.c_str();
    int k = 0;
    while (k < n) {
        while (*p == ' ' || *p == '\t' || *p == ',')
            ++p;
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        // Reading stops at the first piece that is no finite number: "1.5, 2" gives two values,
        // "1.5 in, 2" only one. strtod also accepts "inf" and "nan", hence the finite test.
        if (end == p || !std::isfinite(v))
            break;
        out[k++] = v;
        p = end;
    }
    return k;
}

// atoi without its overflow: out-of-range values give 0.
int Int(std::string_view text)
{
    // The copy gives strtoll a terminated string, cut to 40 characters.
    const std::string s(text.substr(0, 40));
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    // strtoll stops at its own limits on overflow, which this range test then turns into 0. Text
    // without a leading number gives 0 as well, so a caller cannot tell it from a written zero.
    return v > INT_MIN && v < INT_MAX ? static_cast<int>(v) : 0;
}

// Unlike Inch, this has no way to report failure: an unreadable value overwrites the setting with
// 0.
double Real(std::string_view text)
{
    double v = 0;
    return Reals(text, &v, 1) == 1 ? v : 0.0;
}

// An inch value into database units; false (the setting unchanged) when it does not parse.
bool Inch(std::string_view text, int& out)
{
    double v = 0;
    if (Reals(text, &v, 1) != 1)
        return false;
    // A number that parses but does not fit the unit range is stored as the 0 of ToDb and still
    // counts as read.
    out = ToDb(v);
    return true;
}

// Both numbers must parse before either output is touched, so a half-readable pair leaves the old
// pair whole.
bool InchPair(std::string_view text, int& x, int& y)
{
    double v[2] = {};
    if (Reals(text, v, 2) != 2)
        return false;
    x = ToDb(v[0]);
    y = ToDb(v[1]);
    return true;
}

// Two overloads, because some records keep their flags in an unsigned word and others in a plain
// int.
void SetBit(std::uint32_t& word, std::uint32_t bit, bool on) { word = on ? (word | bit) : (word & ~bit); }
void SetBit(int& word, int bit, bool on) { word = on ? (word | bit) : (word & ~bit); }

// Keyword values are mostly told apart by this one upper-case letter, so "outline", "Outline" and
// "O" are equal. An empty value gives '\0', which matches no letter and lands in the caller's
// fallback branch.
char First(const std::string& value)
{
    return value.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
}

// A text value as read: unquoted, cut to its field with a log line. File names keep their case.
std::string Text(const char* key, const std::string& value, std::size_t max = kCommandFileNameMax)
{
    // Line breaks inside the unquoted value turn into blanks, so the stored text is a single line.
    std::string text = ReadHeaderValueText(value);
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    // The length is counted in bytes after unquoting. A longer text is kept up to the limit and
    // logged, not rejected.
    if (text.size() > max) {
        AddLogLine(Format("Header key %s: value longer than %d characters cut.", key, static_cast<int>(max)),
                   LOG_WARNING);
        text.resize(max);
    }
    return text;
}

// A file name where "-" stands for none.
std::string FileOrNone(const char* key, const std::string& value)
{
    // The dash is compared with the raw value, before unquoting, so a dash inside quotes goes
    // through Text instead.
    return value == "-" ? std::string() : Text(key, value);
}

// A fixture file named by a design file: its bare name, which the fixture writer puts in the
// design's folder. A design from elsewhere never makes it replace a file outside that folder.
std::string FixtureFileOf(const std::string& name)
{
    // Both slash kinds count as separators on every platform: "jobs\old/top.fix" becomes
    // "top.fix". A name that ends in a slash leaves nothing, the same result as for "." and "..".
    const std::size_t slash = name.find_last_of("/\\");
    std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
    return bare == "." || bare == ".." ? std::string() : bare;
}

const char* YesNo(bool on) { return GetYesNoName(on); }
std::string Value(const std::string& text) { return HeaderValueText(text); }
// Writes the "-" that FileOrNone and the FxFile key read back as an empty name.
std::string ValueOrNone(const std::string& text) { return text.empty() ? std::string("-") : HeaderValueText(text); }

// ---- range texts of layers (1-based) and D-codes -------------------------------------------------

std::string RangeText(const std::vector<int>& sorted)
{
    // Expects ascending numbers without duplicates, as both callers pass them. Each run of
    // neighbours shrinks to "first:last": 1, 2, 3, 5 becomes "1:3, 5", and a run of two is written
    // as a range as well.
    std::string out;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1)
            ++j;
        if (!out.empty())
            out += ", ";
        out += std::to_string(sorted[i]);
        if (j > i)
            out += ":" + std::to_string(sorted[j]);
        i = j + 1;
    }
    return out;
}

// Numbers and ranges ("3:5") separated by commas or blanks, each within min..max.
std::vector<int> RangeNumbers(std::string_view text, int min, int max)
{
    std::vector<int> out;
    // Only the first 4000 characters are read; entries after that are dropped.
    const std::string s(text.substr(0, 4000));
    const char* p = s.c_str();
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == ',')
            ++p;
        if (!*p)
            break;
        char* end = nullptr;
        long a = std::strtol(p, &end, 10);
        // A character that starts no number is stepped over, so "L3" reads as 3. Each round moves
        // on by at least one character, which is what ends the loop. A dash makes no range: "3-5"
        // is 3 followed by -5, and the minimum drops the latter.
        if (end == p) {
            ++p;
            continue;
        }
        p = end;
        long b = a;
        if (*p == ':') {
            const long c = std::strtol(p + 1, &end, 10);
            // A colon with no number behind it leaves the single number standing; the colon itself
            // is skipped in the next round.
            if (end != p + 1) {
                b = c;
                p = end;
            }
        }
        // A reversed range such as "5:3" is taken as 3 to 5.
        if (b < a)
            std::swap(a, b);
        // Clamping before the loop bounds the work: "1:999999999" with a maximum of 20 adds 20
        // numbers. A range wholly outside the limits ends with a above b and adds none.
        a = std::max(a, static_cast<long>(min));
        b = std::min(b, static_cast<long>(max));
        for (long n = a; n <= b; ++n)
            out.push_back(static_cast<int>(n));
    }
    // Overlapping entries such as "1:3, 2:5" must yield each number once, in order, or callers
    // would store a layer twice.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Turns 0-based layers into the 1-based text that LayerListFromText reads.
std::string LayerListText(const std::vector<int>& layers, int count)
{
    std::vector<int> numbers;
    for (int l : layers)
        if (l >= 0 && l < count)
            numbers.push_back(l + 1);
    // Duplicates go before the size is compared with the layer count; otherwise layers 0, 0, 1 in
    // a table of three would be written as "All".
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    // Tested before the full-list case, so a table with no layers gives "None" although 0 equals
    // the count.
    if (numbers.empty())
        return "None";
    if (static_cast<int>(numbers.size()) == count)
        return "All";
    return RangeText(numbers);
}

// "All" is expanded to the layer count passed in at this moment; layers added to the table later
// do not join the list. The old list is cleared first, so empty or unreadable text leaves no layer
// selected.
void LayerListFromText(const std::string& value, std::vector<int>& layers, int count)
{
    const char c = First(value);
    layers.clear();
    if (c == 'N')
        return;
    if (c == 'A') {
        for (int l = 0; l < count; ++l)
            layers.push_back(l);
        return;
    }
    for (int n : RangeNumbers(value, 1, count))
        layers.push_back(n - 1);
}

// The index in the vector is the D-code itself, with no shift by one as for layers. The size test
// comes first, so an empty vector is written as "All".
std::string DcodeListText(const std::vector<bool>& dcodes)
{
    std::vector<int> on;
    for (std::size_t d = 0; d < dcodes.size(); ++d)
        if (dcodes[d])
            on.push_back(static_cast<int>(d));
    if (on.size() == dcodes.size())
        return "All";
    if (on.empty())
        return "None";
    return RangeText(on);
}

void DcodesFromText(const std::string& value, std::vector<bool>& dcodes)
{
    const char c = First(value);
    // The filter gets its full fixed size here whatever the text says, which makes the indexing
    // below valid: RangeNumbers returns nothing above kToolFilterDcodes - 1.
    dcodes.assign(kToolFilterDcodes, c == 'A');
    if (c == 'A' || c == 'N')
        return;
    for (int d : RangeNumbers(value, 0, kToolFilterDcodes - 1))
        dcodes[static_cast<std::size_t>(d)] = true;
}

// A 1-based layer number, stored less one.
int LayerValue(const std::string& value) { return Int(value) - 1; }

// ---- the plot records ---------------------------------------------------------------------------

void ApplyPlotKey(tagDESIGNENV& design, CLayerTable& table, tagHEADERSTATE& state, int code, const std::string& value)
{
    // Outside an export group no plot is current and the key is dropped. The test also guards the
    // array index below.
    if (state.plot != kPlotHpgl && state.plot != kPlotPostScript)
        return;
    tagPLOT& plot = design.Plots[static_cast<std::size_t>(state.plot)];
    const bool hpgl = state.plot == kPlotHpgl;
    switch (code) {
    case kKeyPlotOutFile:
        plot.OutFile = Text("OutFile", value);
        break;
    case kKeyPlotMediaSize:
        if (InchPair(value, plot.MediaWidth, plot.MediaHeight) && hpgl) {
            plot.Options &= 0x4;
            if (plot.MediaWidth > 1'700'000 || plot.MediaHeight > 1'700'000)
                plot.Options |= 0x4;
        }
        break;
    case kKeyPlotOffset:
        InchPair(value, plot.OffsetX, plot.OffsetY);
        break;
    // Parsed without Real, so that an unreadable scale keeps the old one instead of becoming 0.
    case kKeyPlotScale: {
        double v = 0;
        if (Reals(value, &v, 1) == 1)
            plot.Scale = v;
        break;
    }
    case kKeyPlotPadsOnly:
        plot.PadsOnly = IsYes(value) ? 1 : 0;
        break;
    case kKeyPlotMode: {
        const char c = First(value);
        // HPGL keeps its mode in the two low bits: sketch 0, outline 1, and 2 for any other text,
        // an empty one included. PostScript knows only bit 0x1, set for whatever does not start
        // with S.
        if (hpgl)
            plot.Options = (plot.Options & ~3u) | (c == 'S' ? 0u : c == 'O' ? 1u : 2u);
        else
            SetBit(plot.Options, 0x1u, c != 'S');
        break;
    }
    case kKeyPlotRotate:
        plot.Rotate = IsYes(value) ? 1 : 0;
        break;
    case kKeyPlotBorder: {
        plot.Border = IsYes(value) ? 1 : 0;
        const std::size_t blank = value.find_first_of(" \t");
        // Bit 0 of the HPGL border is the yes/no switch and the rest is twice the width. "Yes 5"
        // becomes 1 + 5 * 2 = 11, which WriteHpgl splits again into odd, so yes, and 11 / 2 = 5.
        if (hpgl && blank != std::string::npos) {
            // A border width is never negative; it is written as the value halved.
            const int n = Int(std::string_view(value).substr(blank));
            // The upper limit keeps the doubled width far from integer overflow; a width outside
            // the limits is left out and the yes/no part stays.
            if (n > 0 && n < 1'000'000)
                plot.Border += n * 2;
        }
        break;
    }
    case kKeyPlotGreyScale:
        // Turning grey scale on sets the fill bit 0x1 with it. Turning it off clears only 0x10, so
        // a fill chosen by the Mode key survives.
        plot.Options = IsYes(value) ? (plot.Options | 0x11u) : (plot.Options & ~0x10u);
        break;
    case kKeyPlotPenWidth:
        Inch(value, plot.PenWidth);
        break;
    case kKeyPlotPenSpeed:
        plot.PenSpeed = Int(value);
        break;
    case kKeyPlotSpread:
        SetBit(plot.Options, 0x20u, IsYes(value));
        break;
    // Both keys share one shape, a 1-based layer number followed by the values for it: two for a
    // pen, four for a spread. The pen value "3 2 10" sets pen 2 and speed 10 at index 2.
    case kKeyPlotPensLayer:
    case kKeyPlotSpreadLayer: {
        const bool spread = code == kKeyPlotSpreadLayer;
        if (spread && !hpgl) {
            LogAssume("Designs", __LINE__);
            break;
        }
        double v[5] = {};
        const int want = spread ? 5 : 3;
        // The layer must be a whole number inside the table before it is cast to an unsigned
        // index; 0 or a negative number would otherwise become a huge one in the resize below.
        if (Reals(value, v, want) < want || v[0] < 1 || v[0] > table.GetCount() || v[0] != std::floor(v[0]))
            break;
        const auto n = static_cast<std::size_t>(v[0]) - 1;
        if (spread) {
            // The list grows only as far as the highest layer named. Entries it passes over keep
            // their defaults, and without the Used mark set below the writer leaves them out.
            if (plot.Spreads.size() <= n)
                plot.Spreads.resize(n + 1);
            plot.Spreads[n] = tagPLOTSPREAD{v[1], v[2], v[3], v[4], 1};
        } else {
            if (plot.Pens.size() <= n)
                plot.Pens.resize(n + 1);
            // A double beyond the int range must be limited before the cast, which would be
            // undefined otherwise.
            plot.Pens[n].Pen = static_cast<int>(std::clamp(v[1], -1e9, 1e9));
            plot.Pens[n].Speed = static_cast<int>(std::clamp(v[2], -1e9, 1e9));
        }
        break;
    }
    default:
        break;
    }
}

// ---- panels ------------------------------------------------------------------------------------

void ApplyPanelLine(tagDESIGNENV& design, tagHEADERSTATE& state, const std::string& value)
{
    // A full Panel line has 18 fields: lengths as inches, the two saved offsets as hexadecimal
    // units.
    int number = 0, autoPlace = 0, rows = 0, cols = 0, autoVent = 0, dcode = 0, ventLayer = 0;
    double r[9] = {};
    unsigned ox = 0, oy = 0;
    const int got = std::sscanf(value.c_str(), "%d %d %d %d %lf %lf %lf %lf %lf %lf %d %lf %lf %lf %d %d %x %x",
                                &number, &autoPlace, &rows, &cols, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &autoVent,
                                &r[6], &r[7], &r[8], &dcode, &ventLayer, &ox, &oy);
    if (got < 1)
        return;
    // Only zero or non-zero matters in the written number; a non-zero one means the panel after
    // the current one. Lines numbered 0, 4 and 9 fill panels 0, 1 and 2.
    const int target = number == 0 ? 0 : state.panel + 1;
    if (target < 0 || target >= kMaxPanels)
        return;  // past the last panel: ignored
    state.panel = target;
    // A short line still moves on to its panel, so the keys that follow apply there, but it stores
    // no values.
    if (got < 18)
        return;
    tagPANEL& p = design.Panels[static_cast<std::size_t>(target)];
    p.Options = (autoPlace ? 0x1u : 0u) | (autoVent ? 0x2u : 0u);
    p.Rows = rows;
    p.Columns = cols;
    p.ImageOffsetX = ToDb(r[0]);
    p.ImageOffsetY = ToDb(r[1]);
    p.ImageSpacingX = ToDb(r[2]);
    p.ImageSpacingY = ToDb(r[3]);
    p.FilmBoxSpacingX = ToDb(r[4]);
    p.FilmBoxSpacingY = ToDb(r[5]);
    p.VentSpacingX = ToDb(r[6]);
    p.VentSpacingY = ToDb(r[7]);
    p.VentToImage = ToDb(r[8]);
    p.VentDcode = dcode;
    // The text counts vent layers from 1, so a written 0 becomes -1.
    p.VentLayer = ventLayer - 1;
    // Written as unsigned hexadecimal, which carries the sign bit through: -1 is "ffffffff" in the
    // file and -1 again after the cast.
    p.SavedOffsetX = static_cast<int>(ox);
    p.SavedOffsetY = static_cast<int>(oy);
}

void ApplyPanelLayerSet(tagDESIGNENV& design, CLayerTable& table, tagHEADERSTATE& state, const std::string& value)
{
    // The cut matches the list buffer below, which has room for 4000 characters and the
    // terminating zero.
    const std::string text = value.substr(0, 4000);
    int number = 0, third = 0, used = 0;
    char name[256] = {};
    char list[4001] = {};
    // %n stores how many characters were consumed and does not add to the result, so 2 means that
    // both number and name were read. The rest of the line is parsed from that position.
    const int got = std::sscanf(text.c_str(), " %d %255s %n", &number, name, &used);
    // The number is only checked for its range. The panel that receives the set is the current one
    // in the state, left there by the Panel line before.
    if (got < 2 || number < 1 || number > kMaxPanelSets)
        return;
    const std::string rest = text.substr(static_cast<std::size_t>(std::min<int>(used, static_cast<int>(text.size()))));
    const int more = std::sscanf(rest.c_str(), "%d %4000[^\n]", &third, list);
    CLayerSetList* sets = table.GetLayerSets();
    if (!sets)
        return;
    // It is the LayerSet line, not the Panel line, that counts a panel and marks it in use. The
    // count stops at kMaxPanels - 1 because panel 0 is not one of the counted panels.
    if (design.PanelCount < kMaxPanels - 1)
        ++design.PanelCount;
    tagPANEL* panel =
        state.panel >= 0 && state.panel < kMaxPanels ? &design.Panels[static_cast<std::size_t>(state.panel)] : nullptr;
    if (panel)
        panel->InUse = 1;
    // A set that already has this name is used as it stands, and the member list on the line is
    // then ignored. Only a set created here takes its layers from the list.
    CLayerSet* set = sets->FindByName(name);
    if (!set) {
        if (more < 1)
            LogAssume("Designs", __LINE__);
        set = sets->Create(LSK_PANEL, name);
        if (set && more >= 2) {
            const std::string members(list);
            std::size_t pos = 0;
            while (pos <= members.size()) {
                const std::size_t comma = members.find(',', pos);
                const std::string piece =
                    members.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
                // Int gives 0 for an empty or unreadable piece, and the range test drops it:
                // "1,2,,4" adds layers 0, 1 and 3.
                const int n = Int(piece);
                if (n >= 1 && n <= table.GetCount())
                    set->AddLayer(n - 1);
                if (comma == std::string::npos)
                    break;
                pos = comma + 1;
            }
        }
    }
    if (!set || !panel)
        return;
    // The panel remembers its set by position in the list, not by pointer, so a change in the
    // order of the sets would make it refer to another one.
    for (int i = 0; i < sets->GetCount(); ++i)
        if (sets->GetAt(i) == set)
            panel->LayerSet = static_cast<std::int16_t>(i);
}

void ApplyPanelKey(tagDESIGNENV& design, CLayerTable& table, tagHEADERSTATE& state, int code, const std::string& value)
{
    // Opening the group starts the panels afresh: count 0, panel 0 current, the others out of use.
    // Panel 0 keeps its values, since the loop begins at 1.
    if (code == kKeyPanelize) {
        design.PanelCount = 0;
        state.panel = 0;
        for (std::size_t n = 1; n < design.Panels.size(); ++n)
            design.Panels[n].InUse = 0;
        return;
    }
    if (code == kKeyPanel)
        return ApplyPanelLine(design, state, value);
    if (code == kKeyPanelLayerSet)
        return ApplyPanelLayerSet(design, table, state, value);
    if (state.panel < 0 || state.panel >= kMaxPanels)
        return;
    // The single keys below change one value each of the current panel, which is panel 0 until a
    // Panel line moves on.
    tagPANEL& p = design.Panels[static_cast<std::size_t>(state.panel)];
    switch (code) {
    case kKeyPanelRows:
        p.Rows = Int(value);
        break;
    case kKeyPanelCols:
        p.Columns = Int(value);
        break;
    case kKeyPanelTabSize:
        // TabSize shares its fields with the first two lengths of a Panel line; whichever is read
        // later wins.
        InchPair(value, p.ImageOffsetX, p.ImageOffsetY);
        break;
    case kKeyPanelImageSpacing:
        InchPair(value, p.ImageSpacingX, p.ImageSpacingY);
        break;
    case kKeyPanelVentBorder:
        Inch(value, p.VentToImage);
        break;
    case kKeyPanelVentSpacing:
        InchPair(value, p.VentSpacingX, p.VentSpacingY);
        break;
    case kKeyPanelVentDcode:
        p.VentDcode = Int(value);
        break;
    case kKeyPanelVentLayer:
        p.VentLayer = LayerValue(value);
        break;
    case kKeyPanelAutoPanel:
        SetBit(p.Options, 0x1u, IsYes(value));
        break;
    case kKeyPanelAutoVent:
        SetBit(p.Options, 0x2u, IsYes(value));
        break;
    default:
        break;
    }
}

// ---- test points -------------------------------------------------------------------------------

TestSideSettings* CurrentSide(tagHEADERSTATE& state)
{
    // The settings live in the default records, not in the design environment. Null means that no
    // side group is open yet, and callers must test for it unless they have just set the side.
    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    return state.side == 0 ? &tp.Top : state.side == 1 ? &tp.Bottom : nullptr;
}

// Works in three stages: keys of the whole group return from the first switch, then a current side
// is required, then plate keys need a current plate on that side.
void ApplyTestPointKey(CDesignFileContext& ctx, tagHEADERSTATE& state, int code, const std::string& value)
{
    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    switch (code) {
    case kKeyTestPoints:
        state.nextSide = 0;
        state.plate = -1;
        // Before version 11 the top side is current as soon as the group opens, and the first
        // TestSideInfo is the bottom one. From version 11 on, both sides are reset and none is
        // current until a TestSideInfo opens: the first is top, the second bottom.
        if (ctx.GetFileVersionMajor() < 11) {
            state.side = 0;
            state.nextSide = 1;
        } else {
            tp.ResetSides();
            state.side = -1;
        }
        return;
    case kKeyTpGridSize:
        Inch(value, tp.GridSize);
        return;
    case kKeyTpPoints:
        SetBit(tp.Options, kTestPointEnds, First(value) == 'E');
        return;
    case kKeyTpDblSided:
        SetBit(tp.Options, kTestPointDoubleSided, IsYes(value));
        return;
    case kKeyTpSingleSided:
        // The same flag as DblSided with the opposite sense; the writer uses only DblSided.
        SetBit(tp.Options, kTestPointDoubleSided, !IsYes(value));
        return;
    case kKeyTpIsolated:
        SetBit(tp.Options, kTestPointExcludeIsolated, First(value) == 'E');
        return;
    case kKeyTpThruBarrel:
        SetBit(tp.Options, kTestPointThroughBarrel, IsYes(value));
        return;
    case kKeyTpOffsetForDrill:
        SetBit(tp.Options, kTestPointDrillOffset, IsYes(value));
        return;
    case kKeyTpFlyingProbe:
        tp.FlyingProbe = IsYes(value);
        return;
    case kKeyTp356A:
        tp.Ipc356A = IsYes(value);
        return;
    case kKeyTpNetFile:
        tp.NetlistFile = FixtureFileOf(FileOrNone("NetFile", value));
        return;
    // A pair such as "12:3" assigns probe 3 to D-code 12. A value without both numbers is dropped
    // without a log line.
    case kKeyTpProbeMap: {
        int dcode = 0, probe = 0;
        if (std::sscanf(value.c_str(), "%d:%d", &dcode, &probe) == 2)
            tp.AddProbe(dcode, probe);
        return;
    }
    case kKeyTestSideInfo: {
        // The group does not say which side it is; sides simply take turns. A third group would
        // come back to the first side and, as its plates are cleared below, replace them.
        state.side = state.nextSide;
        state.nextSide = 1 - state.nextSide;
        TestSideSettings& side = *CurrentSide(state);
        // Plates are appended one by one, so without this the plates of an earlier read would stay
        // in front of the new ones.
        side.Plates.clear();
        side.EnsureMapFile(ctx.path.empty() ? GetEnvironment().Design().DesignName : ctx.path);
        // A side that appears in the file counts as active unless its own TPActive key, which
        // follows, says otherwise.
        side.Active = true;
        state.plate = -1;
        return;
    }
    default:
        break;
    }
    TestSideSettings* side = CurrentSide(state);
    if (!side)
        return;
    if (code == kKeyPlateInfo) {
        // The state keeps the plate's index rather than its address, because the next emplace_back
        // may move the plates in memory.
        side->Plates.emplace_back();
        state.plate = static_cast<int>(side->Plates.size()) - 1;
        return;
    }
    // Relies on the plate codes being consecutive. The last branch takes whatever is left as
    // Enabled, so a code added inside this range needs a branch of its own.
    if (code >= kKeyPlateFxFile && code <= kKeyPlateEnabled) {
        if (state.plate < 0 || state.plate >= static_cast<int>(side->Plates.size())) {
            LogAssume("Designs", __LINE__);
            return;
        }
        tag_plate_& plate = side->Plates[static_cast<std::size_t>(state.plate)];
        if (code == kKeyPlateFxFile)
            plate.FileName =
                value == "-" ? std::string() : FixtureFileOf(Text("FxFile", value, kFixturePlateNameMax));
        else if (code == kKeyPlateDist)
            plate.Distance = Real(value);
        else if (code == kKeyPlateThick)
            plate.Thickness = Real(value);
        else
            plate.Enabled = IsYes(value);
        return;
    }
    switch (code) {
    case kKeyTsMapFile:
        side->MapFile = FixtureFileOf(FileOrNone("MapFile", value));
        break;
    case kKeyTsActive:
        side->Active = IsYes(value);
        break;
    case kKeyTsLayer:
        side->SetTargetLayer(LayerValue(value));
        break;
    case kKeyTsUseSolder:
        side->UseSolderMask = IsYes(value);
        break;
    case kKeyTsProbeSpacing:
        Inch(value, side->ProbeSpacing);
        break;
    case kKeyTsEdgeSpacing:
        Inch(value, side->EdgeSpacing);
        break;
    case kKeyTsMaxFlash:
        Inch(value, side->MaxFlash);
        break;
    case kKeyTsWindowMode:
        SetBit(side->Options, kTestSideWindow, IsYes(value));
        break;
    case kKeyTsStaggerDir:
        // The two directions exclude each other, so setting one clears the other. The whole word
        // is compared here, and an unknown word leaves both flags alone.
        if (SameNoCase(value, "L-U")) {
            side->Options = (side->Options | kTestSideStaggerLU) & ~kTestSideStaggerRD;
        } else if (SameNoCase(value, "R-D")) {
            side->Options = (side->Options | kTestSideStaggerRD) & ~kTestSideStaggerLU;
        }
        break;
    case kKeyTsUseMiddle:
        SetBit(side->Options, kTestSideUseMiddle, IsYes(value));
        break;
    default:
        break;
    }
}

// ---- mill --------------------------------------------------------------------------------------

const char* MillModeName(int mode) { return mode == 1 ? "Interactive" : mode == 2 ? "Manual" : "Auto"; }

// Switches are stored as 0 or 1. Lengths that do not parse keep their old value, while an
// unreadable whole number becomes 0.
void ApplyMillKey(tagDESIGNENV& design, int code, const std::string& value)
{
    CreateMillingTag& m = design.Milling;
    switch (code) {
    case kKeyMillToolFile:
        design.ToolFiles[1] = Text("ToolFile", value);
        break;
    case kKeyMillLayer:
        m.Layer = LayerValue(value);
        break;
    case kKeyMillTool:
        m.Tool = Int(value);
        break;
    case kKeyMillMode: {
        const char c = First(value);
        m.Mode = c == 'M' ? 2 : c == 'I' ? 1 : 0;
        break;
    }
    // Only a yes has an effect: it forces automatic mode. A no leaves the mode that the Mode key
    // set.
    case kKeyMillAuto:
        if (IsYes(value))
            m.Mode = 0;
        break;
    case kKeyMillCompensate:
        m.Compensate = IsYes(value) ? 1 : 0;
        break;
    case kKeyMillConvArcs:
        m.ConvArcs = IsYes(value) ? 1 : 0;
        break;
    case kKeyMillSkipSlots:
        m.SkipSlots = IsYes(value) ? 1 : 0;
        break;
    case kKeyMillDblPath:
        m.DblPath = IsYes(value) ? 1 : 0;
        break;
    case kKeyMillPlungeLength:
        Inch(value, m.PlungeLength);
        break;
    case kKeyMillOverShoot:
        Inch(value, m.OverShoot);
        break;
    case kKeyMillPlungeAngle:
        m.PlungeAngle = Int(value);
        break;
    default:
        break;
    }
}

// The Tab value: two quoted texts (escaped as QuoteString writes them; older files have them
// bare inside the quotes) and the definition.
void ApplyTab(const std::string& value, CLayerTable& target)
{
    std::size_t end = 0;
    const std::size_t open = value.find('"');
    if (open == std::string::npos)
        return;
    const std::string kind = ExtractQuoted(std::string_view(value).substr(open), &end);
    // The end offset counts from the start of the substring, so the position of the opening quote
    // is added back before it is used on the whole value. The same holds for the second text.
    end += open;
    const std::size_t open2 = value.find('"', end);
    if (open2 == std::string::npos)
        return;
    std::size_t end2 = 0;
    const std::string name = ExtractQuoted(std::string_view(value).substr(open2), &end2);
    end2 += open2;
    if (kind.empty() || name.empty())
        return;
    // The name is stored through a C string below, so an embedded zero would cut it short
    // unnoticed.
    if (name.size() > 199 || name.find('\0') != std::string::npos) {
        AddLogLine("Mill tab name too long or not readable: tab ignored.", LOG_WARNING);
        return;
    }
    const int k = CMillTab::ParseKind(kind);
    // An unknown kind gives a negative number and no tab; the test below then stops before
    // ReadValues is called on it.
    std::unique_ptr<CMillTab> tab = k >= 0 ? std::make_unique<CMillTab>(k) : nullptr;
    // substr throws when its start lies past the end, hence the limit.
    std::string_view rest = std::string_view(value).substr(std::min(end2, value.size()));
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    if (!tab || !tab->ReadValues(std::string(rest))) {
        LogAssume("Designs", __LINE__);
        return;
    }
    tab->Name = StringId(name.c_str());
    // Ownership passes to the table here, so the name has to be set before.
    target.AddMillTab(std::move(tab));
}

}  // namespace cmdblocks

// Returns false for a key it does not handle, so the caller can try elsewhere. Tabs go to the
// table passed in, which need not be the context's own, but rout records go to the context.
bool ApplyMillBlockKey(CDesignFileContext& ctx, int code, const std::string& value, CLayerTable& target)
{
    using namespace cmdblocks;
    switch (code) {
    case kKeyMillTab:
        ApplyTab(value, target);
        return true;
    case kKeyMillPaths:
        // Opening the group drops the records collected so far; each MillPath key then adds one.
        ctx.routRecords.ClearRoutRecords();
        return true;
    case kKeyMillPath:
        ctx.routRecords.AddRoutRecord(value);
        return true;
    default:
        return false;
    }
}

// Dispatches by ranges of key codes and so depends on the order of the enumerators: a new code
// inside a range goes to that range's handler. The result is 1 on every path, so a key that nobody
// knows is passed over and reading goes on.
int ApplyCommandKey(CDesignFileContext& ctx, tagHEADERSTATE& state, int code, std::string& value)
{
    using namespace cmdblocks;
    tagDESIGNENV& design = GetEnvironment().Design();
    CLayerTable& table = ctx.Table();
    if (code == kKeyExportHpgl || code == kKeyExportPostScript) {
        state.plot = code == kKeyExportHpgl ? kPlotHpgl : kPlotPostScript;
        return 1;
    }
    if (code >= kKeyPlotOutFile && code <= kKeyPlotSpreadLayer) {
        ApplyPlotKey(design, table, state, code, value);
        return 1;
    }
    if (code >= kKeyPanelize && code <= kKeyPanelVirtual) {
        // The key is accepted but has no effect, so files that contain it still read through.
        if (code != kKeyPanelVirtual)
            ApplyPanelKey(design, table, state, code, value);
        return 1;
    }
    if (code >= kKeyTestPoints && code <= kKeyPlateEnabled) {
        ApplyTestPointKey(ctx, state, code, value);
        return 1;
    }
    // Asked before the mill range test, so tab and path keys reach their own handler whatever
    // their numbers are.
    if (ApplyMillBlockKey(ctx, code, value, table))
        return 1;
    if (code >= kKeyMill && code <= kKeyMillPlungeAngle) {
        ApplyMillKey(design, code, value);
        return 1;
    }
    if (code >= kKeyHpglPen1 && code < kKeyHpglPen1 + 8) {
        int d = 0;
        // "D12" or "d12", with or without blanks in front, assigns 12 to the pen. A number without
        // the letter changes nothing.
        if (std::sscanf(value.c_str(), " D%d", &d) == 1 || std::sscanf(value.c_str(), " d%d", &d) == 1)
            design.HpglIn.PenDcodes[static_cast<std::size_t>(code - kKeyHpglPen1)] = d;
        return 1;
    }
    if (code >= kKeyHpglPenSize1 && code < kKeyHpglPenSize1 + 8) {
        Inch(value, design.HpglIn.PenSizes[static_cast<std::size_t>(code - kKeyHpglPenSize1)]);
        return 1;
    }
    switch (code) {
    case kKeyExtGerber:
    case kKeyExtApLists:
    case kKeyExtDrill:
    case kKeyExtMill:
    case kKeyExtHpgl:
    case kKeyExtPostScript:
    case kKeyExtTool:
    case kKeyExtLaserJet: {
        // Must stay in the order of the key codes from kKeyExtGerber on, since the difference of
        // the codes is the index.
        static constexpr int kLists[] = {kExtGerber, kExtApertureList, kExtDrill, kExtMill,
                                         kExtHpgl,   kExtPostScript,   kExtTool,  kExtLaserJet};
        design.Extensions.Set(kLists[code - kKeyExtGerber], Text("Extensions", value, kExtensionListSize - 1));
        break;
    }
    // Offsets and scales of the HPGL import are kept as the plain numbers read, without conversion
    // to database units, and only when both are there.
    case kKeyHpglOffsets: {
        double v[2] = {};
        if (Reals(value, v, 2) == 2) {
            design.HpglIn.OffsetX = v[0];
            design.HpglIn.OffsetY = v[1];
        }
        break;
    }
    case kKeyHpglScale: {
        double v[2] = {};
        if (Reals(value, v, 2) == 2) {
            design.HpglIn.ScaleX = v[0];
            design.HpglIn.ScaleY = v[1];
        }
        break;
    }
    case kKeyHpglPlotSize:
        design.HpglIn.SmallPlotSize = First(value) == 'S' ? 1 : 0;
        break;
    case kKeyHpglRotate:
        design.HpglIn.Rotate = IsYes(value) ? 1 : 0;
        break;
    case kKeyApRepFile:
        design.ApReport.ReportFile = Text("RepFile", value);
        break;
    case kKeyApLayer:
        design.ApReport.Layer = LayerValue(value);
        break;
    case kKeyTextHeight:
        Inch(value, design.Text.Height);
        break;
    case kKeyTextWidth:
        Inch(value, design.Text.Width);
        break;
    case kKeyTextRotate:
        design.Text.Rotate = static_cast<std::int16_t>(Int(value));
        break;
    case kKeyTextSlant:
        design.Text.Slant = static_cast<std::int16_t>(Int(value));
        break;
    case kKeyTextMirror:
        design.Text.Mirror = IsYes(value) ? 1 : 0;
        break;
    case kKeyTextFilename:
        design.Text.FileName = Text("Filename", value);
        break;
    case kKeyTextLineSpace:
        design.Text.LSpace = Real(value);
        break;
    case kKeyTextCharSpace:
        design.Text.CSpace = Real(value);
        break;
    case kKeyRotateDegrees:
        design.Rotate.Degrees = Real(value);
        break;
    case kKeyRotatePivot:
        design.Rotate.Pivot = First(value) == 'I' ? 1 : 0;
        break;
    case kKeyMirrorDirection:
        // Anything that does not start with H, an empty value included, means vertical. These
        // settings come from MirrorSettings(), not from the design record.
        MirrorSettings().Direction = First(value) == 'H' ? 1 : 2;
        break;
    case kKeyMirrorPivot:
        MirrorSettings().Pivot = First(value) == 'I' ? 1 : 0;
        break;
    case kKeyDscaleFixed:
        design.DcodeScale.Fixed = IsYes(value) ? 1 : 0;
        break;
    case kKeyDscaleScale:
        // The scale factors go through the inch conversion as well: a factor of 1.0 is held as
        // 2540000 and divided back when written.
        InchPair(value, design.DcodeScale.ScaleX, design.DcodeScale.ScaleY);
        break;
    case kKeySpreadRows:
        design.LayerSpread.Rows = Int(value);
        break;
    case kKeySpreadCols:
        design.LayerSpread.Columns = Int(value);
        break;
    case kKeySpreadTabSize:
        InchPair(value, design.LayerSpread.TabX, design.LayerSpread.TabY);
        break;
    case kKeySpreadLayer:
        design.LayerSpread.Layer = LayerValue(value);
        break;
    case kKeySpreadAuto:
        SetBit(design.LayerSpread.Options, 0x1u, IsYes(value));
        break;
    case kKeySpreadSortType:
        // Read back as written, so that a save keeps the order the user chose.
        if (First(value) == 'R' || First(value) == 'C')
            SetBit(design.LayerSpread.Options, 0x2u, First(value) == 'R');
        break;
    case kKeyDavaziRepFile:
        design.Davazi.ReportFile = Text("RepFile", value);
        break;
    case kKeyDavaziPad2Pad:
        Inch(value, design.Davazi.PadToPad);
        break;
    case kKeyDavaziPad2Trace:
        Inch(value, design.Davazi.PadToTrace);
        break;
    case kKeyDavaziOffset:
        Inch(value, design.Davazi.HostOffset);
        break;
    case kKeyDavaziMinPercent:
        design.Davazi.MinPercent = Real(value);
        break;
    case kKeyDavaziMaxPercent:
        design.Davazi.MaxPercent = Real(value);
        break;
    case kKeyDavaziFromLayer:
        // "All" and the upper limit of ranges come from the current number of layers, so the table
        // must have its layers before this key is applied.
        LayerListFromText(value, design.Davazi.Filter.Layers, table.GetCount());
        break;
    case kKeyDavaziToLayer:
        design.Davazi.DestLayer = LayerValue(value);
        break;
    case kKeyDavaziDcode:
        DcodesFromText(value, design.Davazi.Filter.Dcodes);
        break;
    case kKeyDavaziWindowMode:
        SetBit(design.Davazi.Window, 0x1, IsYes(value));
        break;
    case kKeyTeardropRepFile:
        design.Teardrop.ReportFile = Text("RepFile", value);
        // The confirmation belongs to the report name held before; a newly read name starts
        // unconfirmed.
        design.Teardrop.ReportConfirmed = false;
        break;
    case kKeyTeardropPad2Trace:
        Inch(value, design.Teardrop.PadToTrace);
        break;
    case kKeyTeardropTrace2Trace:
        Inch(value, design.Teardrop.TraceToTrace);
        break;
    case kKeyTeardropHostOffset:
        design.Teardrop.HostOffsetPercent = Real(value);
        break;
    case kKeyTeardropTeeLength:
        design.Teardrop.TeeLength = Real(value);
        break;
    case kKeyTeardropTeeWidth:
        design.Teardrop.TeeWidth = Real(value);
        break;
    case kKeyTeardropLayer:
        LayerListFromText(value, design.Teardrop.Filter.Layers, table.GetCount());
        break;
    case kKeyTeardropDcode:
        DcodesFromText(value, design.Teardrop.Filter.Dcodes);
        break;
    case kKeyTeardropDelete:
        design.Teardrop.DeleteExisting = IsYes(value) ? 1 : 0;
        break;
    case kKeyTeardropWindowMode:
        SetBit(design.Teardrop.Window, 0x1, IsYes(value));
        break;
    case kKeyDrillOutFile:
        design.NcInfo.OutFile = Text("OutFile", value);
        break;
    case kKeyDrillRepFile:
        design.NcInfo.ReportFile = Text("RepFile", value);
        break;
    case kKeyDrillLayerKey:
        // The field has 16 bits. Without the limit, layer 40000 would wrap to a negative number;
        // here it becomes 32767. A written 0 stays -1.
        design.NcInfo.Layer = static_cast<std::int16_t>(std::clamp(LayerValue(value), -1, SHRT_MAX));
        break;
    case kKeyDrillWindowMode:
        SetBit(design.NcInfo.Window, 0x1, IsYes(value));
        break;
    case kKeyDrillPreDrill:
        design.NcInfo.PreDrill = Real(value);
        break;
    case kKeyDrillNextFirst:
        // The two sequences are kept on either side of 999: the first at most 998, the last at
        // least 1000. A first sequence of 1200 becomes 998, and an unreadable last one, read as 0,
        // becomes 1000.
        design.NcInfo.NextFirstSequence = static_cast<std::int16_t>(std::clamp(Int(value), SHRT_MIN, 998));
        break;
    case kKeyDrillNextLast:
        design.NcInfo.NextLastSequence = static_cast<std::int16_t>(std::clamp(Int(value), 1000, SHRT_MAX));
        break;
    case kKeyFixSsPadLayer:
        design.SilkscreenFix.PadLayer = static_cast<std::int16_t>(std::clamp(LayerValue(value), -1, SHRT_MAX));
        break;
    case kKeyFixSsSilkLayer:
        design.SilkscreenFix.SilkLayer = static_cast<std::int16_t>(std::clamp(LayerValue(value), -1, SHRT_MAX));
        break;
    case kKeyFixSsSpacing:
        Inch(value, design.SilkscreenFix.Spacing);
        break;
    case kKeyFixSsWindowMode:
        SetBit(design.SilkscreenFix.Window, 0x1, IsYes(value));
        break;
    case kKeyPadRemovalWindowMode:
        SetBit(design.PadRemoval.Window, 0x1, IsYes(value));
        break;
    case kKeyPadRemovalLayer:
        LayerListFromText(value, design.PadRemoval.Filter.Layers, table.GetCount());
        break;
    case kKeyPadRemovalDcode:
        DcodesFromText(value, design.PadRemoval.Filter.Dcodes);
        break;
    default:
        break;
    }
    return 1;
}

// ---- writing -----------------------------------------------------------------------------------

namespace cmdblocks {

const char* PivotName(int pivot) { return pivot ? "Interactive" : "Center"; }

// A colour without a name is written as black, so the key is never left without a value.
std::string PaletteName(int index)
{
    std::string name = ColorName(index);
    return name.empty() ? "black" : name;
}

void WriteHpgl(const tagPLOT& plot, CLayerTable& table, std::string& out)
{
    out += "$ExportHPGL\n";
    out += "\tOutFile\t" + Value(plot.OutFile) + "\n";
    // Inches with three decimals: a finer size is rounded to the thousandth on saving.
    out += Format("\tMediaSize\t%5.3lf, %5.3lf\n", Inches(plot.MediaWidth), Inches(plot.MediaHeight));
    out += Format("\tOffset\t\t%5.3lf, %5.3lf\n", Inches(plot.OffsetX), Inches(plot.OffsetY));
    out += Format("\tScale\t\t%6.4lf\n", plot.Scale);
    // Prints the two halves of the border value that the Border key combined: 11 gives "Yes 5", 10
    // gives "No 5". A negative border is written with width 0.
    out += Format("\tBorder\t%s %d\n", YesNo(plot.Border & 0x1), std::max(plot.Border, 0) / 2);
    out += Format("\tPenWidth\t%5.3lf\n", Inches(plot.PenWidth));
    out += Format("\tPenSpeed\t%d\n", plot.PenSpeed);
    out += "\t$Pens\n";
    // Only layers that hold something and have a pen number above 0 get a line. The list of pens
    // may be shorter than the table, hence the size test before the index.
    for (int n = 0; n < table.GetCount(); ++n) {
        const CLayer* layer = table.GetLayer(n);
        if (!layer || layer->IsEmpty(true) || static_cast<std::size_t>(n) >= plot.Pens.size())
            continue;
        const tagPLOTPEN& pen = plot.Pens[static_cast<std::size_t>(n)];
        if (pen.Pen > 0)
            out += Format("\t\tLayer %d\t%d\t%d\n", n + 1, pen.Pen, pen.Speed);
    }
    out += "\t$End\n";
    out += Format("\tSpread\t%s\n", YesNo(plot.Options & 0x20));
    out += "\t$SpreadOffset\n";
    // Entries past the last layer are not written, as the reader would reject their layer numbers.
    for (std::size_t n = 0; n < plot.Spreads.size() && static_cast<int>(n) < table.GetCount(); ++n) {
        const tagPLOTSPREAD& s = plot.Spreads[n];
        if (s.Used)
            out += Format("\t\tLayer %d %.5lf, %.5lf, %.5lf, %.5lf\n", static_cast<int>(n) + 1, s.x1, s.y1, s.x2, s.y2);
    }
    out += "\t$End\n";
    out += Format("\tPadsOnly\t%s\n", YesNo(plot.PadsOnly));
    const unsigned mode = plot.Options & 0x3;
    // Mode 0 and the unused bit pattern 3 both come out as Sketch.
    out += Format("\tMode\t\t%s\n", mode == 1 ? "Outline" : mode == 2 ? "Filled" : "Sketch");
    out += Format("\tRotate\t\t%s\n", YesNo(plot.Rotate));
    out += "$End\n";
}

void WritePostScript(const tagPLOT& plot, std::string& out)
{
    out += "$ExportPostScript\n";
    out += "\tOutFile\t" + Value(plot.OutFile) + "\n";
    out += Format("\tMediaSize\t%5.3lf, %5.3lf\n", Inches(plot.MediaWidth), Inches(plot.MediaHeight));
    out += Format("\tOffset\t\t%5.3lf, %5.3lf\n", Inches(plot.OffsetX), Inches(plot.OffsetY));
    out += Format("\tScale\t\t%6.4lf\n", plot.Scale);
    out += Format("\tPadsOnly\t%s\n", YesNo(plot.PadsOnly));
    // Grey scale reads back as filled: it is written so.
    out += Format("\tMode\t\t%s\n", (plot.Options & 0x11) ? "Filled" : "Sketch");
    out += Format("\tRotate\t\t%s\n", YesNo(plot.Rotate));
    // Read back after Mode: a yes adds the fill bit to the grey one, a no leaves the mode just
    // read.
    out += Format("\tGreyScale\t%s\n", YesNo(plot.Options & 0x10));
    // The PostScript border has no width, and the reader looks for one only with HPGL.
    out += Format("\tBorder\t%s\n", YesNo(plot.Border != 0));
    out += "$End\n";
}

void WritePanels(const tagDESIGNENV& design, CLayerTable& table, std::string& out)
{
    out += "$Panelize\n";
    const CLayerSetList* sets = table.GetLayerSets();
    // A reader fills the panel after the one it filled last for each Panel line but the first:
    // every panel in use is written, numbered as it is written, so that one not in use before it
    // (a Panel line that filled none) leaves no gap and the count reads back as the panels.
    int number = 0;
    // With panels 1 and 3 in use, the lines come out numbered 0, 1 and 2. Panel 0 is written even
    // when not in use and has no layer set.
    for (int n = 0; n < kMaxPanels; ++n) {
        const tagPANEL& p = design.Panels[static_cast<std::size_t>(n)];
        if (n > 0 && !p.InUse)
            continue;
        const CLayerSet* set =
            n > 0 && sets && p.LayerSet >= 0 && p.LayerSet < sets->GetCount() ? sets->GetAt(p.LayerSet) : nullptr;
        if (n > 0 && (!set || set->kind != LSK_PANEL || !set->name)) {
            // A panel without its layer set would not read back as one.
            LogAssume("Designs", __LINE__);
            continue;
        }
        if (n > 0)
            ++number;
        // Nine decimals are enough for an exact return: one unit is about 0.0000004 inch, so the
        // printing error is a tiny part of a unit and ToDb rounds it away.
        out += Format("\tPanel %d %d %d %d %.9lf %.9lf %.9lf %.9lf %.9lf %.9lf %d %.9lf %.9lf %.9lf %d %d %x %x\n", number,
                      (p.Options & 0x1) ? 1 : 0, p.Rows, p.Columns, Inches(p.ImageOffsetX), Inches(p.ImageOffsetY),
                      Inches(p.ImageSpacingX), Inches(p.ImageSpacingY), Inches(p.FilmBoxSpacingX),
                      Inches(p.FilmBoxSpacingY), (p.Options & 0x2) ? 1 : 0, Inches(p.VentSpacingX),
                      Inches(p.VentSpacingY), Inches(p.VentToImage), p.VentDcode, p.VentLayer + 1,
                      static_cast<unsigned>(p.SavedOffsetX), static_cast<unsigned>(p.SavedOffsetY));
        // Only number and name are written. The reader finds the set by its name, so the set
        // should be in the table by then; otherwise it creates one with no layers.
        if (set)
            out += Format("\tLayerSet %d ", number) + set->GetNameText() + "\n";
    }
    out += "$End\n";
}

}  // namespace cmdblocks

// Appends to the text given and leaves what is already in it. The closing $End of each group is
// written here too, so a group added in between has to bring its own.
void WriteCommandBlocksBefore(CDesignFileContext& ctx, std::string& out)
{
    using namespace cmdblocks;
    const tagDESIGNENV& design = GetEnvironment().Design();
    CLayerTable& table = ctx.Table();
    WriteHpgl(tagPLOT(design.Plots[kPlotHpgl]), table, out);
    WritePostScript(tagPLOT(design.Plots[kPlotPostScript]), out);

    const tagHPGLIN& in = design.HpglIn;
    out += "$ImportHPGL\n";
    out += Format("\tPlotSize\t%s\n", in.SmallPlotSize ? "Small" : "Large");
    out += Format("\tRotate\t\t%s\n", YesNo(in.Rotate));
    out += "\t$PenSizes\n";
    // Pens are numbered 1 to 8 in the file and 0 to 7 in the array.
    for (int i = 0; i < 8; ++i)
        out += Format("\t\t%d\t%6.4lf\n", i + 1, Inches(in.PenSizes[static_cast<std::size_t>(i)]));
    out += "\t$End\n$End\n";

    out += "$ApReport\n";
    // An empty report name leaves the key out altogether, so reading such a group does not touch
    // the name already set.
    if (!design.ApReport.ReportFile.empty())
        out += "\tRepFile\t" + Value(design.ApReport.ReportFile) + "\n";
    out += Format("\tLayer\t\t%d\n$End\n", design.ApReport.Layer + 1);

    out += Format("$Rotate\n\tDegrees\t%.2lf\n\tPivot\t\t%s\n$End\n", design.Rotate.Degrees,
                  PivotName(design.Rotate.Pivot));
    out += Format("$Mirror\n\tDirection\t%s\n\tPivot\t\t%s\n$End\n", MirrorSettings().Direction == 1 ? "Horz" : "Vert",
                  PivotName(MirrorSettings().Pivot));
    out += Format("$DcodeScale\n\tFixed\t\t%s\n\tScale\t\t%6.4lf, %6.4lf\n$End\n", YesNo(design.DcodeScale.Fixed),
                  Inches(design.DcodeScale.ScaleX), Inches(design.DcodeScale.ScaleY));
    WritePanels(design, table, out);

    const tagLYRSPREAD& s = design.LayerSpread;
    out += "$Spread\n";
    out += Format("\tAutoSpread\t\t%s\n", YesNo(s.Options & 0x1));
    out += Format("\tRows\t\t\t%d\n\tCols\t\t\t%d\n", s.Rows, s.Columns);
    out += Format("\tTabSize\t\t%6.4lf, %6.4lf\n", Inches(s.TabX), Inches(s.TabY));
    out += Format("\tLayer\t\t\t%d\n", s.Layer + 1);
    out += Format("\tSortType\t\t%s\n", (s.Options & 0x2) ? "Row" : "Col");
    out += "$End\n";
}

// Takes the side as changeable because the map file name may be filled in first; it must be
// settled before the MapFile line is written.
void WriteTestSideInfo(std::string& out, TestSideSettings& side, const std::string& designPath)
{
    using namespace cmdblocks;
    side.EnsureMapFile(designPath);
    out += "\t$TestSideInfo\n";
    out += Format("\t\tTPActive\t%s\n", YesNo(side.Active));
    out += Format("\t\tTPLayer\t%d\n", side.GetTargetLayer() + 1);
    out += Format("\t\tTPUseSolder\t%s\n", YesNo(side.UseSolderMask));
    out += Format("\t\tProbeSpacing\t%6.4lf\n", Inches(side.ProbeSpacing));
    out += Format("\t\tEdgeSpacing\t%6.4lf\n", Inches(side.EdgeSpacing));
    out += Format("\t\tMaxFlash\t%6.4lf\n", Inches(side.MaxFlash));
    // A side with neither stagger flag is written as "R-D" and so has that flag after reading.
    out += Format("\t\tStaggerDir\t\t%s\n", (side.Options & kTestSideStaggerLU) ? "L-U" : "R-D");
    out += Format("\t\tUseMiddle\t%s\n", YesNo(side.Options & kTestSideUseMiddle));
    out += Format("\t\tWindowMode\t%s\n", YesNo(side.Options & kTestSideWindow));
    out += "\t\tMapFile\t" + ValueOrNone(side.MapFile) + "\n";
    // Each group here makes the reader append one plate, so the order of the plates is kept.
    for (const tag_plate_& plate : side.Plates) {
        out += "\t\t$PlateInfo\n";
        out += Format("\t\t\tEnabled\t%s\n", YesNo(plate.Enabled));
        out += "\t\t\tFxFile\t" + ValueOrNone(plate.FileName) + "\n";
        out += Format("\t\t\tDist\t%g\n", plate.Distance);
        out += Format("\t\t\tThick\t%g\n", plate.Thickness);
        out += "\t\t$End\n";
    }
    out += "\t$End\n";
}

// The layer count is taken once at the start and serves the layer lists of all the filters below,
// which need it to decide between "All" and a list of numbers.
void WriteCommandBlocksAfter(CDesignFileContext& ctx, std::string& out)
{
    using namespace cmdblocks;
    tagDESIGNENV& design = GetEnvironment().Design();
    CLayerTable& table = ctx.Table();
    const int count = table.GetCount();

    const tagDAVAZI& d = design.Davazi;
    out += "$Davazi\n";
    out += "\tRepFile\t\t" + Value(d.ReportFile) + "\n";
    // A full selection is written as the word "All", not as numbers, so it covers whatever number
    // of layers the table has when it is read.
    out += "\tFromLayer\t\t" + LayerListText(d.Filter.Layers, count) + "\n";
    out += Format("\tToLayer\t\t%d\n", d.DestLayer + 1);
    out += "\tDCode\t\t" + DcodeListText(d.Filter.Dcodes) + "\n";
    out += Format("\tPad2Pad\t\t%6.4lf\n\tPad2Trace\t\t%6.4lf\n\tOffset\t\t\t%6.4lf\n", Inches(d.PadToPad),
                  Inches(d.PadToTrace), Inches(d.HostOffset));
    out += Format("\tMinPercent\t\t%6.4lf\n\tMaxPercent\t\t%6.4lf\n", d.MinPercent, d.MaxPercent);
    out += Format("\tWindowMode\t\t%s\n$End\n", YesNo(d.Window & 0x1));

    const tagTEARDROP& t = design.Teardrop;
    out += "$Teardrop\n";
    out += "\tRepFile\t\t" + Value(t.ReportFile) + "\n";
    out += "\tLayer\t\t" + LayerListText(t.Filter.Layers, count) + "\n";
    out += "\tDCode\t\t" + DcodeListText(t.Filter.Dcodes) + "\n";
    out += Format("\tPad2Trace\t\t%6.4lf\n\tTrace2Trace\t\t%6.4lf\n", Inches(t.PadToTrace), Inches(t.TraceToTrace));
    out += Format("\tHostOffsetPercent\t\t\t%6.4lf\n\tTeeLength\t\t%6.4lf\n\tTeeWidth\t\t%6.4lf\n", t.HostOffsetPercent,
                  t.TeeLength, t.TeeWidth);
    out += Format("\tWindowMode\t\t%s\n\tDeleteExisting\t\t%s\n$End\n", YesNo(t.Window & 0x1), YesNo(t.DeleteExisting));

    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    // The path of the file being handled comes first and the design's name stands in when there is
    // none, the same choice as when a side is read.
    const std::string& designPath = ctx.path.empty() ? design.DesignName : ctx.path;
    out += "$TestPoints\n";
    out += Format("\tFlyingProbe\t%s\n", YesNo(tp.FlyingProbe));
    out += Format("\tGridSize\t%6.4lf\n", Inches(tp.GridSize));
    out += Format("\tPoints\t\t%s\n", (tp.Options & kTestPointEnds) ? "Ends" : "All");
    out += Format("\tDblSided\t\t%s\n", YesNo(tp.Options & kTestPointDoubleSided));
    out += Format("\tThruBarrel\t\t%s\n", YesNo(tp.Options & kTestPointThroughBarrel));
    out += Format("\tOffsetForDrill\t%s\n", YesNo(tp.Options & kTestPointDrillOffset));
    out += Format("\tIsolated\t%s\n", (tp.Options & kTestPointExcludeIsolated) ? "Exclude" : "Include");
    out += Format("\t356A\t%s\n", YesNo(tp.Ipc356A));
    out += "\tNetFile\t" + ValueOrNone(tp.NetlistFile) + "\n";
    // Top must come before bottom: the groups do not name their side and the reader assigns them
    // by order.
    WriteTestSideInfo(out, tp.Top, designPath);
    WriteTestSideInfo(out, tp.Bottom, designPath);
    // These lines may follow the side groups, since the reader handles them before it looks at the
    // current side.
    for (const auto& [dcode, probe] : tp.ProbeMap)
        out += Format("\tDcodeProbeMap\t%d:%d\n", dcode, probe);
    out += "$End\n";

    const tagNC_INFO& nc = design.NcInfo;
    out += "$Drill\n";
    out += "\tOutFile\t" + Value(nc.OutFile) + "\n";
    out += "\tRepFile\t" + Value(nc.ReportFile) + "\n";
    // No layer, held as -1, is written as 0 and reads back as -1.
    out += Format("\tLayer\t\t%d\n\tPreDrill\t%.3lf\n\tWindowMode\t%s\n", nc.Layer + 1, nc.PreDrill,
                  YesNo(nc.Window & 0x1));
    out += Format("\tNextFirstDrillSequence\t%d\n\tNextLastDrillSequence\t%d\n$End\n", nc.NextFirstSequence,
                  nc.NextLastSequence);

    const CreateMillingTag& m = design.Milling;
    out += "$Mill\n";
    out += Format("\tTool\t\t%d\n\tConvArcs\t%s\n\tCompensate\t%s\n\tSkipSlots\t%s\n", m.Tool, YesNo(m.ConvArcs),
                  YesNo(m.Compensate), YesNo(m.SkipSlots));
    out += Format("\tMode\t\t%s\n\tPlungeLength\t%6.4lf\n\tPlungeAngle\t%d\n\tOverShoot\t%6.4lf\n",
                  MillModeName(m.Mode), Inches(m.PlungeLength), m.PlungeAngle, Inches(m.OverShoot));
    out += Format("\tDblPath\t%s\n", YesNo(m.DblPath));
    out += "\tPlunge\t" + PaletteName(design.DisplayNC.PlungeColor) + "\n";
    out += "\tRetract\t" + PaletteName(design.DisplayNC.RetractColor) + "\n";
    for (const auto& entry : table.MillTabs()) {
        // Entries without a tab or without a name are left out; ApplyTab would refuse a tab with
        // an empty name anyway.
        const CMillTab* tab = entry ? entry->Self() : nullptr;
        if (!tab || !tab->Name)
            continue;
        // Kind, name and definition in the order ApplyTab expects. Quoting keeps a name with
        // blanks or quotes in one piece.
        out += "\tTab\t" + QuoteString(CMillTab::KindName(tab->Type)) + " " + QuoteString(StringPtr(tab->Name)) + " " +
            tab->ToText() + "\n";
    }
    out += "$End\n";

    const tagSSFIX& ss = design.SilkscreenFix;
    // Only the lowest bit of the window word is saved, the one the WindowMode key sets.
    out += Format("$FixSS\n\tPadLayer\t%d\n\tSilkLayer\t%d\n\tWindowMode\t%s\n\tSpacing\t%6.4lf\n$End\n",
                  ss.PadLayer + 1, ss.SilkLayer + 1, YesNo(ss.Window & 0x1), Inches(ss.Spacing));

    const tagPADREMV& pr = design.PadRemoval;
    out += Format("$PadRemoval\n\tWindowMode\t%s\n", YesNo(pr.Window & 0x1));
    out += "\tLayer\t\t" + LayerListText(pr.Filter.Layers, count) + "\n";
    out += "\tDCode\t\t" + DcodeListText(pr.Filter.Dcodes) + "\n$End\n";
}
