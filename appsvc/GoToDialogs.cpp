/*
 * Turns typed text into checked numbers and points, and keeps the point dialog's window place
 * between uses. OpenGetXYDialog formats the point and reads the stored place; AcceptGetXYDialog
 * converts the texts back and writes the place in the form the next opening parses.
 */
#include "appsvc/GoToDialogs.h"

#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kSection = "Settings";
constexpr const char* kPlaceEntry = "GetXYDialogPos";
// A stored place beyond this is not a window's.
constexpr long long kMaxPlace = 100000;

std::string Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

int ReadLength(const std::string& text)
{
    double value = 0;
    if (!ParseNumber(text, value))
        return 0;
    return UserToDbUnits(value, GetDesignEnv().ViewMetric != 0);
}

}  // namespace

std::optional<int> AcceptGoToNumber(const tagGOTODIALOG& dialog, std::string_view text)
{
    long long n = 0;
    // The range is tested on the long long before the cast, so a huge number is refused and not
    // truncated. For kGoToAperture " 12 " gives 12 and "9" gives nothing.
    if (!ParseInteger(Trim(text), n) || n < dialog.low || n > dialog.high)
        return std::nullopt;
    return static_cast<int>(n);
}

tagGETXYDIALOG OpenGetXYDialog(std::string_view title, TPt<int> point)
{
    tagGETXYDIALOG d;
    d.title = std::string(title);
    d.x = FormatCoord(point.x);
    d.y = FormatCoord(point.y);
    const std::string place = AppSettings().GetString(kSection, kPlaceEntry);
    long long v[4] = {};
    std::size_t at = 0;
    int read = 0;
    // The counter holds the numbers accepted so far. A missing, unreadable or too distant one ends
    // the loop, so "10 20 300" stops at 3 and the place is ignored.
    for (; read < 4; ++read) {
        const std::size_t start = place.find_first_not_of(' ', at);
        if (start == std::string::npos)
            break;
        const std::size_t end = place.find(' ', start);
        if (!ParseInteger(place.substr(start, end == std::string::npos ? std::string::npos : end - start), v[read]) ||
            v[read] < -kMaxPlace || v[read] > kMaxPlace)
            break;
        at = end == std::string::npos ? place.size() : end;
    }
    // Left and top may be negative; width and height must be positive.
    if (read == 4 && v[2] > 0 && v[3] > 0) {
        d.placed = true;
        d.left = static_cast<int>(v[0]);
        d.top = static_cast<int>(v[1]);
        d.width = static_cast<int>(v[2]);
        d.height = static_cast<int>(v[3]);
    }
    return d;
}

TPt<int> AcceptGetXYDialog(const tagGETXYDIALOG& dialog, int left, int top, int width, int height)
{
    const TPt<int> point(ReadLength(dialog.x), ReadLength(dialog.y));
    char place[64];
    std::snprintf(place, sizeof place, "%d %d %d %d", left, top, width, height);
    AppSettings().PutString(kSection, kPlaceEntry, place);
    return point;
}
