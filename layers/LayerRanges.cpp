/*
 * Turns 0-based layer numbers into 1-based range text and reads such text back. Writing sorts the
 * numbers and joins neighbours into runs. Reading flags the named numbers in a list as long as the
 * table and then collects the flagged layers, which gives ascending order without repeats.
 */
#include "layers/LayerRanges.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

bool LayerTypeWanted(const CLayerTable& table, int index, unsigned typeMask)
{
    if (typeMask == 0)
        return true;
    // A missing layer counts as type -1. The check for 0 to 31 comes before the shift because
    // shifting a 32-bit value any further is undefined.
    const CLayer* layer = table.GetLayer(index);
    const int type = layer ? static_cast<int>(layer->Type) : -1;
    return type >= 0 && type < 32 && (typeMask & (1u << type)) != 0;
}

// A 1-based number at the text's position; false when none is there.
bool ReadLayerNumber(std::string_view text, std::size_t& at, long long& value)
{
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // On failure the digits must still be passed over: the caller's loop tries again at the same
    // position and would otherwise never end.
    if (ec != std::errc() || end == first) {
        // A number too long for the type is skipped whole.
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        return false;
    }
    at += static_cast<std::size_t>(end - first);
    return true;
}

}  // namespace

std::string LayerIndexListToText(const std::vector<int>& layers, int layerCount)
{
    std::vector<int> sorted = layers;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.empty())
        return "None";
    // The numbers are distinct and sorted by now, so the right count with the right first and last
    // number proves that none is missing.
    if (layerCount > 0 && static_cast<int>(sorted.size()) == layerCount && sorted.front() == 0 &&
        sorted.back() == layerCount - 1)
        return "All";
    std::string out;
    // The list {4, 2, 3, 0, 3} is 0, 2, 3, 4 here and comes out as "1, 3:5".
    for (std::size_t k = 0; k < sorted.size();) {
        std::size_t run = k;
        while (run + 1 < sorted.size() && sorted[run + 1] == sorted[run] + 1)
            ++run;
        if (!out.empty())
            out += ", ";
        out += std::to_string(sorted[k] + 1);
        if (run > k)
            out += ":" + std::to_string(sorted[run] + 1);
        k = run + 1;
    }
    return out;
}

std::vector<int> LayerListFromText(std::string_view text, const CLayerTable& table, bool allowNone, unsigned typeMask)
{
    std::vector<int> out;
    const int count = table.GetCount();
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    const char lead = at < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[at]))) : 0;
    if (lead == 'N' && allowNone)
        return out;
    if (lead == 'A') {
        for (int k = 0; k < count; ++k)
            if (LayerTypeWanted(table, k, typeMask))
                out.push_back(k);
        return out;
    }
    // In a table of 6 layers "3, 7:5" flags 3, 5 and 6, and the result is {2, 4, 5}.
    std::vector<bool> named(static_cast<std::size_t>(std::max(count, 0)), false);
    while (at < text.size()) {
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        long long first = 0;
        if (!ReadLayerNumber(text, at, first))
            continue;
        long long last = first;
        // Looks ahead without moving the position, so a colon with no number after it leaves the
        // single number just read.
        std::size_t next = at;
        while (next < text.size() && text[next] == ' ')
            ++next;
        if (next < text.size() && text[next] == ':') {
            ++next;
            while (next < text.size() && text[next] == ' ')
                ++next;
            std::size_t end = next;
            if (ReadLayerNumber(text, end, last))
                at = end;
        }
        if (last < first)
            std::swap(first, last);
        // Only the table's layers: a huge range costs no more than the table.
        const long long from = std::max(first, 1LL), to = std::min(last, static_cast<long long>(count));
        for (long long n = from; n <= to; ++n)
            named[static_cast<std::size_t>(n - 1)] = true;
    }
    for (int k = 0; k < count; ++k)
        if (named[static_cast<std::size_t>(k)] && LayerTypeWanted(table, k, typeMask))
            out.push_back(k);
    return out;
}
