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
// clang-format off
constexpr Entry kEntries[] = {
    {4, PropId::AirGap},
    {5, PropId::AirGapEndStyle},
    {10, PropId::Type},
    {36, PropId::DCode},
    {45, PropId::DrillSize},
    {52, PropId::EndCap},
    {61, PropId::Style},
    {62, PropId::MinTol},
    {63, PropId::MaxTol},
    {64, PropId::FinishedSize},
    {65, PropId::Flags},  // bit 0 via, bit 1 tooling hole
    {69, PropId::LayerFunction},
    {72, PropId::Height},  // the second size
    {75, PropId::HostFormat},  // the source format
    {76, PropId::HostSoftware},
    {77, PropId::HostSoftwareVersion},
    {79, PropId::InnerShape},
    {80, PropId::InsideDiameter},
    {82, PropId::Arc},  // an arc centre corner
    {83, PropId::Circle},
    {84, PropId::Closed},  // a polygon filled
    {85, PropId::Cutout},  // a polygon that is a hole
    {86, PropId::Clockwise},
    {90, PropId::NonPlated},
    {91, PropId::Positive},
    {105, PropId::Layer},
    {106, PropId::LayerUse},
    {110, PropId::LineWidth},
    {128, PropId::OuterShape},
    {131, PropId::PartHeight},
    {133, PropId::Standoff},
    {135, PropId::Weight},
    {162, PropId::RectCornerStyle},
    {163, PropId::RectCorners},
    {164, PropId::RectRadius},
    {169, PropId::Angle},  // the rotation
    {173, PropId::Shape},  // a primitive's shape code
    {178, PropId::SpokeCount},
    {179, PropId::SpokeWidth},
    {181, PropId::Angle},  // a thermal's spoke angle
    {188, PropId::Surface},
    {192, PropId::ToolNumber},
    {202, PropId::Width},
    {204, PropId::Location},
    {213, PropId::Context},  // a primitive's drawing context
    {242, PropId::Graphic},  // a primitive's graphic, an aperture's entity
};
// clang-format on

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
