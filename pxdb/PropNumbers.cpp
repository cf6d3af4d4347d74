#include "pxdb/PropNumbers.h"

#include <algorithm>
#include <iterator>

namespace pxdb {
namespace {

struct Entry {
    int number;
    PropId id;
};

// Sorted by number, one entry a line.
constexpr Entry kEntries[] = {
    {65, PropId::Flags},  // bit 0 via, bit 1 tooling hole
    {72, PropId::Height},  // the second size
    {75, PropId::HostFormat},  // the source format
    {76, PropId::HostSoftware}, {77, PropId::HostSoftwareVersion},
    {83, PropId::Circle},       {84, PropId::Closed},  // a polygon filled
    {85, PropId::Cutout},  // a polygon that is a hole
    {86, PropId::Clockwise},    {91, PropId::Positive},
    {105, PropId::Layer},       {131, PropId::PartHeight},
    {133, PropId::Standoff},    {135, PropId::Weight},
    {169, PropId::Angle},  // the rotation
    {173, PropId::Shape},  // a primitive's shape code
    {202, PropId::Width},       {204, PropId::Location},
    {242, PropId::Graphic},
};

constexpr bool Sorted()
{
    for (std::size_t i = 1; i < std::size(kEntries); ++i)
        if (kEntries[i - 1].number >= kEntries[i].number)
            return false;
    return true;
}
static_assert(Sorted(), "property numbers sorted, each once");

}  // namespace

std::optional<PropId> PropIdOfNumber(int number)
{
    const auto* at = std::lower_bound(std::begin(kEntries), std::end(kEntries), number,
                                      [](const Entry& e, int n) { return e.number < n; });
    if (at == std::end(kEntries) || at->number != number)
        return std::nullopt;
    return at->id;
}

int NumberOfPropId(PropId id)
{
    for (const Entry& e : kEntries)
        if (e.id == id)
            return e.number;
    return 0;
}

}  // namespace pxdb
