/*
 * Turns the choices and typed text of the configuration dialogs into values of the design
 * environment, and back. The unit and grid models copy their starting state from a `tagDESIGNENV`,
 * change only while the dialog runs, and write to it in `Apply`. The exception is the chosen
 * precision row, which lives in one table per session shared by all unit models. Lengths are held
 * in database units, 2540 to 0.001 inch. The remaining functions are stateless checks, of which
 * the film box and layer ones also show messages.
 */
#include "appsvc/ConfigurationPages.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Session.h"

namespace {

constexpr int kMilliInch = 2540;  // 0.001 inch
constexpr int kLargeFilmBox = 48 * 2540000;
constexpr unsigned kYesNoQuestion = 36;
constexpr unsigned kOkExclamation = 48;
constexpr unsigned kOkInformation = 64;
constexpr int kAnswerNo = 7;

// Bit n of `mask` offers the row for unit code n. 0xd is binary 1101, so ten thousandths appear
// for units 0, 2 and 3 but not for mils (1). A list position counts only the offered rows, so
// changing a mask shifts the positions and the special cases in `PrecisionDecimals` and
// `PrecisionPosition`.
struct PrecisionEntry {
    const char* text;
    unsigned mask;
};
constexpr PrecisionEntry kPrecisions[kPrecisionEntries] = {
    {"1/10  Tenths", 0x1f},
    {"1/100  Hundredths", 0x1f},
    {"1/1,000  Thousandths", 0xf},
    {"1/10,000  Ten Thousandths", 0xd},
    {"1/100,000  Hundred Thousandths", 0x5},
    {"1/1,000,000  Millionths", 0x3},
    {"1/1,000,000,000 Billionths", 0x1},
};

// The chosen row per unit lasts until exit, whether the sheet ended with OK or Cancel.
std::array<int, kUnitCount>& ChosenPositions()
{
    // The starting rows are positions, not decimals: 5 for inches means 6 decimals, 0 for microns
    // means 1.
    static CSessionValue<std::array<int, kUnitCount>> positions(SessionTier::AppServices, "appsvc.precisionPositions",
                                                                {5, 2, 3, 2, 0});
    return *positions;
}

// Keeps the unit usable as an array index and a shift count; an unknown code counts as inches.
int ValidUnit(int unit) { return unit >= 0 && unit < kUnitCount ? unit : 0; }

int OfferedCount(int unit)
{
    int count = 0;
    for (const PrecisionEntry& e : kPrecisions)
        count += (e.mask >> ValidUnit(unit)) & 1u;
    return count;
}

}  // namespace

int PrecisionDecimals(int unit, int position)
{
    if (unit == 0 && position == 6)
        return 9;
    // Mils skip two table rows, so their fourth offered row (position 3) is millionths, 6 decimals
    // instead of 4.
    if (unit == 1 && position == 3)
        return 6;
    return position + 1;
}

int PrecisionPosition(int unit, int decimals)
{
    if (unit == 0 && decimals == 9)
        return 6;
    if (unit == 1 && decimals == 6)
        return 3;
    // Decimals beyond the list land on its last row: microns offer two rows, so 6 decimals give
    // min(5, 1) = 1, which reads back as 2 decimals.
    return std::clamp(decimals - 1, 0, std::max(OfferedCount(unit) - 1, 0));
}

std::vector<std::string> OfferedPrecisions(int unit)
{
    std::vector<std::string> rows;
    for (const PrecisionEntry& e : kPrecisions)
        if ((e.mask >> ValidUnit(unit)) & 1u)
            rows.emplace_back(e.text);
    if (!rows.empty())
        rows.back() += " *";
    return rows;
}

CUnitsPageModel::CUnitsPageModel(const tagDESIGNENV& env) : noTrailZeros(env.NoTrailZeros), m_unit(ValidUnit(env.Units))
{
    // Only the current unit's row is taken from the environment; the other units keep the rows
    // chosen earlier in the session.
    ChosenPositions()[static_cast<size_t>(m_unit)] = PrecisionPosition(m_unit, env.Precision);
}

int CUnitsPageModel::ChosenPosition() const { return ChosenPositions()[static_cast<size_t>(m_unit)]; }

void CUnitsPageModel::SelectUnit(int unit) { m_unit = ValidUnit(unit); }

bool CUnitsPageModel::ChoosePosition(int position)
{
    if (position < 0 || position >= OfferedCount(m_unit))
        return false;
    // The row is stored for the selected unit alone, so switching units and back finds it again.
    ChosenPositions()[static_cast<size_t>(m_unit)] = position;
    return true;
}

void CUnitsPageModel::Apply(tagDESIGNENV& env) const
{
    env.Units = m_unit;
    env.Precision = PrecisionDecimals(m_unit, ChosenPosition());
    env.NoTrailZeros = noTrailZeros;
    // Unit codes from 2 up (cm, mm, micron) are the metric ones.
    env.ViewMetric = m_unit >= 2 ? 1 : 0;
}

GridPresets GridDialogPresets(bool metric)
{
    if (metric)
        return {{"0.254", "0.508", "0.635", "1.270", "2.540"}, "mm"};
    return {{"0.010", "0.020", "0.025", "0.050", "0.100"}, "in"};
}

// Every case lists the same five lengths: 0.010 in = 10 mil = 0.0254 cm = 0.254 mm = 254 micron.
std::optional<GridPresets> DisplayGridPresets(int unit)
{
    switch (unit) {
    case 0:
        return GridPresets{{"0.010", "0.020", "0.025", "0.050", "0.100"}, "in"};
    case 1:
        return GridPresets{{"10", "20", "25", "50", "100"}, "mil"};
    case 2:
        return GridPresets{{"0.0254", "0.0508", "0.0635", "0.1270", "0.2540"}, "cm"};
    case 3:
        return GridPresets{{"0.254", "0.508", "0.635", "1.270", "2.540"}, "mm"};
    case 4:
        return GridPresets{{"254", "508", "635", "1270", "2540"}, "mic"};
    default:
        return std::nullopt;
    }
}

CGridModel::CGridModel(const tagDESIGNENV& env)
    : display(env.Grid.GridVisible != 0), snap(env.Grid.GridSnap != 0), x(env.Grid.GridX), y(env.Grid.GridY)
{}

int CGridModel::SelectedPreset(bool metric) const
{
    if (x != y)
        return 0;
    // Presets are converted to database units and compared as integers, so a size one unit off
    // selects none.
    const GridPresets presets = GridDialogPresets(metric);
    for (int i = 0; i < 5; ++i)
        if (UserToDbUnits(std::strtod(presets.values[static_cast<size_t>(i)], nullptr), metric) == x)
            return i + 1;
    return 0;
}

int CGridModel::ReadSize(const std::string& text, bool metric)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // `strtod` stops at the first character that does not fit, so "0.5 in" reads as 0.5; only text
    // without a leading number gives 0 here.
    return end == text.c_str() ? 0 : UserToDbUnits(value, metric);
}

int CGridModel::SizeFromText(const std::string& text, bool metric)
{
    const int db = ReadSize(text, metric);
    return db > 0 ? db : kMilliInch;
}

std::string CGridModel::PresetText(int preset, bool metric)
{
    if (preset < 1 || preset > 5)
        return {};
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.5lf",
                  std::strtod(GridDialogPresets(metric).values[static_cast<size_t>(preset - 1)], nullptr));
    return buffer;
}

void CGridModel::Apply(tagDESIGNENV& env) const
{
    env.Grid.GridVisible = display ? 1 : 0;
    env.Grid.GridSnap = snap ? 1 : 0;
    env.Grid.GridX = x > 0 ? x : kMilliInch;
    // Uses the x just stored, already corrected, so x must be set first: with both sizes 0, both
    // become 2540.
    env.Grid.GridY = y > 0 ? y : env.Grid.GridX;
}

bool AcceptFilmBox(int width, int height)
{
    // Exactly 48 inches passes without a question, and any answer but No goes on to the lower
    // limit below.
    if ((width > kLargeFilmBox || height > kLargeFilmBox) &&
        ShowMessage(kYesNoQuestion, "Warning", "This is a very large filmbox!\nContinue?") == kAnswerNo)
        return false;
    if (width <= 0 || height <= 0) {
        ShowMessage(kOkExclamation, "Warning", "Filmbox is too small!");
        return false;
    }
    return true;
}

std::optional<unsigned> ParseFlagsText(const std::string& text)
{
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    if (start == text.size())
        return std::nullopt;
    // `strtoll` sets `errno` on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str() + start, &end, 0);
    if (end == text.c_str() + start || errno == ERANGE)
        return std::nullopt;
    while (*end == ' ' || *end == '\t')
        ++end;
    // Accepts the signed and unsigned 32-bit ranges together; a negative number wraps in the cast,
    // so "-1" gives 0xffffffff.
    if (*end != '\0' || value < -2147483648LL || value > 0xFFFFFFFFLL)
        return std::nullopt;
    return static_cast<unsigned>(value);
}

std::string FormatFlagsText(unsigned flags)
{
    char buffer[24];
    // The "#" form writes 255 as "0xff" but 0 as plain "0"; `ParseFlagsText` reads both back.
    std::snprintf(buffer, sizeof buffer, "%#x", flags);
    return buffer;
}

int ApplyMaxLayers(int typed, int currentLayerCount)
{
    const int kept = std::clamp(typed, kMaxLayersField.low, kMaxLayersField.high);
    if (typed != currentLayerCount)
        ShowMessage(kOkInformation, "Note", "Max layers will not be changed until you restart Pradelix.");
    return kept;
}

std::optional<int> ParseIntegerField(const IntegerField& field, const std::string& text)
{
    size_t start = 0;
    while (start < text.size() && text[start] == ' ')
        ++start;
    size_t stop = text.size();
    while (stop > start && text[stop - 1] == ' ')
        --stop;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + stop, value);
    // `from_chars` skips no blanks and takes no plus sign, hence the trimming above. The end check
    // refuses "12a", and empty or overflowing text fails through `ec`. For Max Layers " 32 " gives
    // 32, while "31" gives nothing.
    if (ec != std::errc() || ptr != text.data() + stop || value < field.low || value > field.high)
        return std::nullopt;
    return value;
}
