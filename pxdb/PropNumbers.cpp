#include "pxdb/PropNumbers.h"

namespace pxdb {
namespace {

struct NumberedProp {
    int number;
    PropId id;
};

// Sorted by number, one a line.
constexpr NumberedProp kProps[] = {
    {10, PropId::Type},      {36, PropId::DCode},       {45, PropId::DrillSize},    {61, PropId::Style},
    {62, PropId::MinTol},    {63, PropId::MaxTol},      {64, PropId::FinishedSize}, {69, PropId::LayerFunction},
    {72, PropId::Height},    {75, PropId::HostFormat},  {76, PropId::HostSoftware}, {77, PropId::HostSoftwareVersion},
    {90, PropId::NonPlated}, {91, PropId::Positive},    {106, PropId::LayerUse},    {173, PropId::Shape},
    {188, PropId::Surface},  {192, PropId::ToolNumber}, {202, PropId::Width},       {242, PropId::Entity},
};

}  // namespace

std::optional<PropId> PropIdOfNumber(int number)
{
    for (const NumberedProp& p : kProps)
        if (p.number == number)
            return p.id;
    return std::nullopt;
}

int NumberOfPropId(PropId id)
{
    for (const NumberedProp& p : kProps)
        if (p.id == id)
            return p.number;
    return 0;
}

}  // namespace pxdb
