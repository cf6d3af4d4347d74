#include "pxdb/PropNumbers.h"

namespace pxdb {

namespace {

struct Entry {
    int number;
    PropId id;
};

// Sorted by number, one entry a line.
constexpr Entry kNumbers[] = {
    {4, PropId::AirGap},          {5, PropId::AirGapEndStyle}, {10, PropId::Type},
    {36, PropId::DCode},          {45, PropId::DrillSize},     {52, PropId::EndCap},
    {62, PropId::MinTol},         {63, PropId::MaxTol},        {64, PropId::FinishedSize},
    {72, PropId::Height},         {75, PropId::HostFormat},    {79, PropId::InnerShape},
    {80, PropId::InsideDiameter}, {82, PropId::Arc},           {83, PropId::Circle},
    {84, PropId::Closed},         {85, PropId::Cutout},        {86, PropId::Clockwise},
    {90, PropId::NonPlated},      {91, PropId::Positive},      {105, PropId::Layer},
    {110, PropId::LineWidth},     {128, PropId::OuterShape},   {162, PropId::RectCornerStyle},
    {163, PropId::RectCorners},   {164, PropId::RectRadius},   {169, PropId::Angle},
    {173, PropId::Shape},         {178, PropId::SpokeCount},   {179, PropId::SpokeWidth},
    {181, PropId::Angle},         {192, PropId::ToolNumber},   {202, PropId::Width},
    {204, PropId::Location},      {213, PropId::Context},      {242, PropId::Entity},
};

}  // namespace

std::optional<PropId> PropIdOfNumber(int number)
{
    for (const Entry& e : kNumbers)
        if (e.number == number)
            return e.id;
    return std::nullopt;
}

int NumberOfPropId(PropId id)
{
    for (const Entry& e : kNumbers)
        if (e.id == id)
            return e.number;
    return 0;
}

}  // namespace pxdb
