/*
 * Reads a file of centroid records into parts, one line at a time. A line is split at blanks and
 * its first word decides between a pin, which joins the last part read, and a part. One flag
 * carries the link between the two: it is set by an accepted part and cleared by a refused one.
 * Faulty lines are counted and reported after the loop.
 */
#include "assembly/bom/CentroidRecords.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <limits>
#include <string_view>
#include <system_error>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "assembly/bom/BomRecords.h"
#include "geom/PointOps.h"
#include "platform/Settings.h"

namespace {

bool IsRecordBlank(char c) { return c == ' ' || c == '\t'; }

// The tokens are views into the line and last only as long as it is unchanged. Runs of blanks
// count as one separator, so there are no empty tokens.
std::vector<std::string_view> Tokens(std::string_view line)
{
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsRecordBlank(line[i]))
            ++i;
        std::size_t end = i;
        while (end < line.size() && !IsRecordBlank(line[end]))
            ++end;
        if (end > i)
            tokens.push_back(line.substr(i, end - i));
        i = end;
    }
    return tokens;
}

// The whole token a finite number; locale does not matter.
bool ReadNumber(std::string_view token, double& value)
{
    const char* first = token.data();
    const char* last = first + token.size();
    // from_chars does not take a leading plus, so it is stepped over here.
    if (first != last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The end test refuses "12mm", which would otherwise read as 12; the finite test refuses "inf"
    // and "nan", which from_chars accepts.
    return ec == std::errc() && end == last && std::isfinite(value);
}

// Millimetres to database units, rounded; false when the result leaves the int range.
bool ReadMillimetres(std::string_view token, int& units)
{
    double mm = 0;
    if (!ReadNumber(token, mm))
        return false;
    // One millimetre is 100000 units, so 0.254 gives 25400. The int range allows about 21474.8 mm
    // either way.
    const double v = std::round(mm * 100000.0);
    // Tested before the cast, since converting a double outside the int range is undefined.
    if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()))
        return false;
    units = static_cast<int>(v);
    return true;
}

bool ReadPin(const std::vector<std::string_view>& t, CCentroidPartPin& pin)
{
    // A refused pin may already have its name or x filled in, so the caller must discard it.
    return t.size() == 4 && DecodeRecordField(t[1], pin.name) && ReadMillimetres(t[2], pin.location.x) &&
           ReadMillimetres(t[3], pin.location.y);
}

bool ReadPart(const std::vector<std::string_view>& t, bool clockwise, CCentroidPart& part)
{
    double degrees = 0;
    // Exactly seven tokens, so a text that is not given still needs its marker in the line; left
    // out, it would make six and refuse the line.
    if (t.size() != 7 || !DecodeRecordField(t[1], part.refDes) || !DecodeRecordField(t[2], part.deviceName) ||
        !DecodeRecordField(t[3], part.partNumber) || !ReadMillimetres(t[4], part.location.x) ||
        !ReadMillimetres(t[5], part.location.y) || !ReadNumber(t[6], degrees))
        return false;
    // Another word in the side's place does not refuse the part; its side is then undefined and
    // the comparison skips it.
    part.side = t[0] == "TOP" ? CENTROID_SIDE_TOP : t[0] == "BOTTOM" ? CENTROID_SIDE_BOTTOM : CENTROID_SIDE_UNDEFINED;
    // Turned before normalising, so that the sign change cannot push the stored angle out of the
    // normal range.
    if (clockwise)
        degrees = -degrees;
    // Thousandths cut, not rounded; a normalised angle stays below 360,000.
    part.rotation = static_cast<int>(NormalizeAngle(degrees) * 1000.0);
    if (part.rotation >= 360000)
        part.rotation = 0;
    return true;
}

}  // namespace

int LoadCentroidRecords(std::vector<CCentroidPart>& parts, const std::string& path)
{
    parts.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ShowMessage(48, "Import Centroid File", "Cannot open centroid file '" + path + "'");
        return 0;
    }
    // Read once, so one file is read with one direction throughout. The default "CCW" begins with
    // "CC" and so does not match.
    const bool clockwise = AppSettings().GetString("Centroids", "Rotation", "CCW").substr(0, 2) == "CW";
    std::size_t refused = 0;
    std::size_t firstRefused = 0;
    std::size_t droppedPins = 0;
    std::size_t lineNumber = 0;
    // After a refused part line its pins have no part of their own.
    bool pinsHaveAPart = false;
    auto refuse = [&] {
        if (refused++ == 0)
            firstRefused = lineNumber;
    };
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#' || line.front() == '%')
            continue;
        if (line.size() >= kCentroidRecordMaxLine) {
            refuse();
            // An overlong line is not split, so its first three characters decide. Anything but a
            // pin is taken for a part line, and the pins below it must not join the part above.
            if (line.compare(0, 3, "PIN") != 0)
                pinsHaveAPart = false;
            continue;
        }
        const std::vector<std::string_view> tokens = Tokens(line);
        if (!tokens.empty() && tokens[0] == "PIN") {
            CCentroidPartPin pin;
            // The form is tested first: a malformed pin counts as refused even when it has no
            // part, and only well-formed pins count as dropped.
            if (!ReadPin(tokens, pin))
                refuse();
            else if (!pinsHaveAPart)
                ++droppedPins;
            else
                parts.back().pins.push_back(std::move(pin));
            continue;
        }
        CCentroidPart part;
        if (!ReadPart(tokens, clockwise, part)) {
            refuse();
            pinsHaveAPart = false;
            continue;
        }
        parts.push_back(std::move(part));
        // Set only after a part has been added, which is what makes parts.back() valid for the
        // pins that follow.
        pinsHaveAPart = true;
    }
    if (refused)
        AddLogLine(std::to_string(refused) + " line(s) of centroid records '" + path +
                       "' are no records and were skipped (the first is line " + std::to_string(firstRefused) + ").",
                   LOG_WARNING);
    if (droppedPins)
        AddLogLine(std::to_string(droppedPins) + " pin record(s) of '" + path +
                       "' belong to no part and were dropped.",
                   LOG_WARNING);
    return static_cast<int>(parts.size());
}
