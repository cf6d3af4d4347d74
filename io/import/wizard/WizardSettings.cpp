/*
 * Turns the wizard's window rectangle and column layouts into blank-separated numbers and back,
 * and keeps those texts in the settings section of the profile. Loading splits the text into
 * integers and checks each one against its limits, while saving formats and writes without a
 * check. A text that fails one test is dropped whole, so callers get a complete value or nothing.
 */
#include "io/import/wizard/WizardSettings.h"

#include <charconv>

#include "appsvc/Options.h"

namespace {

// Integers separated by blanks; nothing when other text or more than limit numbers are found.
std::optional<std::vector<int>> WizardNumbers(std::string_view text, std::size_t limit)
{
    // An empty or blank text gives an empty list, not a failure, so both parsers compare the count
    // as well.
    std::vector<int> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        if (out.size() >= limit)
            return std::nullopt;
        int value = 0;
        const char* begin = text.data() + i;
        const char* end = text.data() + text.size();
        const auto [p, ec] = std::from_chars(begin, end, value);
        // A value too large for int is reported here as an error and refuses the whole text.
        if (ec != std::errc() || p == begin)
            return std::nullopt;
        // A number must end at a blank or at the end of the text: "12x" is refused, not cut to 12.
        if (p != end && *p != ' ' && *p != '\t')
            return std::nullopt;
        out.push_back(value);
        i = static_cast<std::size_t>(p - text.data());
    }
    return out;
}

}  // namespace

std::optional<std::vector<tagWIZARDCOLUMN>> ParseWizardColumns(std::string_view text, std::size_t count)
{
    if (count == 0 || count > 64)
        return std::nullopt;
    const std::optional<std::vector<int>> numbers = WizardNumbers(text, count * 2);
    if (!numbers || numbers->size() != count * 2)
        return std::nullopt;
    std::vector<tagWIZARDCOLUMN> columns(count);
    // Orders in range without a repeat must form a permutation. For two columns, "1 120 0 80 "
    // puts column 0 second at 120 pixels and column 1 first at 80; "0 120 0 80 " fails on the
    // second 0.
    std::vector<bool> seen(count, false);
    for (std::size_t c = 0; c < count; ++c) {
        const int order = (*numbers)[c * 2];
        const int width = (*numbers)[c * 2 + 1];
        if (order < 0 || static_cast<std::size_t>(order) >= count || seen[static_cast<std::size_t>(order)])
            return std::nullopt;
        if (width < 0 || width > kWizardMaxColumnWidth)
            return std::nullopt;
        seen[static_cast<std::size_t>(order)] = true;
        columns[c] = {order, width};
    }
    return columns;
}

std::string FormatWizardColumns(const std::vector<tagWIZARDCOLUMN>& columns)
{
    std::string out;
    for (const tagWIZARDCOLUMN& c : columns)
        out += std::to_string(c.order) + " " + std::to_string(c.width) + " ";
    return out;
}

std::optional<std::array<int, 4>> ParseWizardPosition(std::string_view text)
{
    const std::optional<std::vector<int>> numbers = WizardNumbers(text, 4);
    if (!numbers || numbers->size() != 4)
        return std::nullopt;
    std::array<int, 4> rect{};
    for (std::size_t i = 0; i < 4; ++i) {
        // Left and top may be negative, as on a screen to the left of the main one.
        const int v = (*numbers)[i];
        if (v < -kWizardMaxCoordinate || v > kWizardMaxCoordinate)
            return std::nullopt;
        rect[i] = v;
    }
    if (rect[2] < 1 || rect[3] < 1)
        return std::nullopt;
    return rect;
}

std::string FormatWizardPosition(const std::array<int, 4>& rect)
{
    return std::to_string(rect[0]) + " " + std::to_string(rect[1]) + " " + std::to_string(rect[2]) + " " +
        std::to_string(rect[3]);
}

std::optional<std::vector<tagWIZARDCOLUMN>> LoadWizardColumns(const char* key, std::size_t count)
{
    return ParseWizardColumns(ProfileGetString(kWizardSettingsSection, key), count);
}

void SaveWizardColumns(const char* key, const std::vector<tagWIZARDCOLUMN>& columns)
{
    ProfilePutString(kWizardSettingsSection, key, FormatWizardColumns(columns));
}

std::optional<std::array<int, 4>> LoadWizardPosition()
{
    return ParseWizardPosition(ProfileGetString(kWizardSettingsSection, kWizardPositionKey));
}

void SaveWizardPosition(const std::array<int, 4>& rect)
{
    ProfilePutString(kWizardSettingsSection, kWizardPositionKey, FormatWizardPosition(rect));
}
