/*
 * Turns database lengths, record text and design paths into the forms a FATF file holds. The scale
 * from FatfUnitScale goes into FatfFileUnits, so it and the line from FatfUnitsLine must be taken
 * for the same units choice. The functions share no state and can be called in any order.
 */
#include "io/fatf/FatfRecords.h"

#include <cmath>

double FatfUnitScale(int units)
{
    switch (units) {
    case 1:
        return 10.0;
    case 2:
        return 100.0;
    default:
        return 1.0;
    }
}

const char* FatfUnitsLine(int units)
{
    switch (units) {
    case 1:
        return ":UNITS = 1/10000 INCH;";
    case 2:
        return ":UNITS = 1/100000 INCH;";
    default:
        return ":UNITS = 1/1000 INCH;";
    }
}

int FatfFileUnits(long long value, double scale)
{
    // 2540 database units make one mil: 317500 / 100 / 25.4 is 125, written as 125 at scale 1 and
    // 1250 at scale 10.
    double v = static_cast<double>(value) / 100.0 / 25.4 * scale;
    v = v < 0 ? v - 0.5 : v + 0.5;
    // Database units are 32-bit, so even at the finest scale the result fits; clamp to be sure.
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(std::trunc(v));
}

std::vector<std::string> WrapFatfRecord(std::string_view record)
{
    std::vector<std::string> lines;
    if (record.size() < 130) {
        lines.emplace_back(record);
        return lines;
    }
    std::string_view rest = record;
    std::string prefix;
    for (;;) {
        size_t cut = std::string_view::npos;
        // Keeps overwriting the cut, so the last fitting ")," wins. With none, the whole rest goes
        // out as one line, however long.
        for (size_t at = rest.find("),"); at != std::string_view::npos && at < 124; at = rest.find("),", at + 2))
            cut = at + 1;
        if (cut != std::string_view::npos) {
            lines.push_back(prefix + std::string(rest.substr(0, cut + 1)));
            rest.remove_prefix(cut + 1);
            prefix = "    ";
        }
        if (rest.size() < 124 || cut == std::string_view::npos) {
            if (!rest.empty() || cut == std::string_view::npos)
                lines.push_back(prefix + std::string(rest));
            return lines;
        }
    }
}

std::string FatfJobName(std::string_view designPath)
{
    const size_t slash = designPath.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? designPath : designPath.substr(slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name);
}
