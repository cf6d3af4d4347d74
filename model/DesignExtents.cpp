/*
 * Computes bounding rectangles for repeated layers and for zooming, and turns a database
 * coordinate into fixed-width text. The rectangle functions work in 64 bits and clamp each result
 * to int, so huge steps or counts cannot wrap round. They depend only on their arguments; the
 * repeat switch is separate state that callers set, usually through the scope class, and query
 * themselves. The zoom limit and the text also depend on the current options and design
 * environment.
 */
#include "model/DesignExtents.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/Session.h"

namespace {

// Read by the layer-extents worker while the main thread sets it.
std::atomic<bool>& IncludeRepeats()
{
    static std::atomic<bool> on{false};
    // Being a static, this registers the reset once, on the first call. The lambda needs no
    // capture because the flag is static too.
    static const int reset =
        RegisterSessionReset(SessionTier::Model, "model.extentsIncludeRepeats", [] { on = false; });
    (void)reset;
    return on;
}

int Saturate(std::int64_t v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

bool ExtentsIncludeRepeats() { return IncludeRepeats().load(); }

// A single atomic exchange, so no other thread's change can slip in between reading the old value
// and storing the new one.
bool SetExtentsIncludeRepeats(bool on) { return IncludeRepeats().exchange(on); }

CRepeatExtentsScope::CRepeatExtentsScope(bool on) : m_old(SetExtentsIncludeRepeats(on)) {}

// Nested scopes must end in reverse order of their start, or an outer value is restored too early.
CRepeatExtentsScope::~CRepeatExtentsScope() { SetExtentsIncludeRepeats(m_old); }

TRct<int> RepeatedExtents(const TRct<int>& extents, int rows, int columns, int xStep, int yStep)
{
    if (extents.IsEmpty())
        return TRct<int>::Empty();
    // One bad count resets both: 0 rows by 5 columns gives a single copy, not a row of five.
    if (rows <= 0 || columns <= 0)
        rows = columns = 1;
    // The copies' union spans the first copy and the one furthest along each step,
    // whatever the sign of the step: no need to visit every copy.
    const std::int64_t dx = static_cast<std::int64_t>(columns - 1) * xStep;
    const std::int64_t dy = static_cast<std::int64_t>(rows - 1) * yStep;
    // With 3 columns and an xStep of -100, dx is -200: x1 moves left by 200 and x2 stays.
    return TRct<int>(
        Saturate(extents.x1 + std::min<std::int64_t>(0, dx)), Saturate(extents.y1 + std::min<std::int64_t>(0, dy)),
        Saturate(extents.x2 + std::max<std::int64_t>(0, dx)), Saturate(extents.y2 + std::max<std::int64_t>(0, dy)));
}

TRct<int> ViewRepeatBounds(const TRct<int>& extents, int rows, int columns, int xStep, int yStep)
{
    if (extents.IsEmpty())
        return extents;
    // Multiplies by the full count, not count - 1: x2 = 1000, step 500 and 3 columns give 2500,
    // where RepeatedExtents gives 2000.
    return TRct<int>(extents.x1, extents.y1, Saturate(extents.x2 + static_cast<std::int64_t>(xStep) * columns),
                     Saturate(extents.y2 + static_cast<std::int64_t>(yStep) * rows));
}

void WidenToZoomLimit(TRct<int>& limits, int zoomLimit)
{
    const std::int64_t w = static_cast<std::int64_t>(limits.x2) - limits.x1;
    if (w < zoomLimit) {
        // A width of 100 against a limit of 40640 adds 20270 on each side.
        const std::int64_t half = (zoomLimit - w) / 2;
        limits.x1 = Saturate(limits.x1 - half);
        limits.x2 = Saturate(limits.x2 + half);
    }
    const std::int64_t h = static_cast<std::int64_t>(limits.y2) - limits.y1;
    if (h < zoomLimit) {
        const std::int64_t half = (zoomLimit - h) / 2;
        limits.y1 = Saturate(limits.y1 - half);
        limits.y2 = Saturate(limits.y2 + half);
    }
}

int ZoomLimitDbUnits()
{
    const int z = Options().general.Int("Zoom Limit");
    return z > 0 ? z : kDefaultZoomLimit;
}

char* FormatCoordinateText(char* buffer, std::size_t size, int value, int width, int precision)
{
    if (!buffer || size == 0)
        return nullptr;
    width = std::clamp(width, 0, 63);
    precision = std::clamp(precision, 0, 15);
    const double user = DbToUserUnits(static_cast<double>(value), GetDesignEnv().ViewMetric != 0);

    // Fixed-point digits without regard to locale, then zero-padded after the sign.
    char digits[400];
    const auto res = std::to_chars(digits, digits + sizeof digits, user, std::chars_format::fixed, precision);
    std::string text = res.ec == std::errc() ? std::string(digits, res.ptr) : std::string("0");
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t signLen = negative ? 1 : 0;
    // "-12.340" at width 9 becomes "-0012.340"; text already wide enough is left uncut.
    if (text.size() < static_cast<std::size_t>(width))
        text.insert(signLen, static_cast<std::size_t>(width) - text.size(), '0');

    // Blank leading zeros up to the first other character; the zero directly before
    // the point, or the last digit of a text without one, stays.
    std::size_t i = signLen;
    bool replaced = false;
    while (i < text.size() && text[i] == '0') {
        const bool beforePoint = i + 1 < text.size() && text[i + 1] == '.';
        const bool lastDigit = i + 1 == text.size();
        if (beforePoint || lastDigit)
            break;
        text[i] = ' ';
        replaced = true;
        ++i;
    }
    // Here i is the first kept character, so i - 1 is the last blanked zero: "-  12.340" becomes "
    // -12.340".
    if (negative && replaced) {
        text[0] = ' ';
        text[i - 1] = '-';
    }

    // One byte is reserved for the terminator; a short buffer loses the rightmost characters.
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return buffer;
}
