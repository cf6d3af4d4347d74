/*
 * Gives the NC item port its fallback answers, which an installed implementation may override, and
 * forwards NcItems() to the installed one.
 */
#include "model/NcItems.h"

#include "core/Port.h"
#include "model/DbItem.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<INcItems, CNullNcItems> ncItemsPort;

}  // namespace

INcItems::~INcItems() = default;

bool INcItems::ConvertFromNC(CDbItem*, CLayer*, const TPt<int>&) { return false; }

double INcItems::ToolArea(const CDbItem& item)
{
    // The width is a diameter: 254000 gives a radius of 127000. The division is done in double, so
    // an odd width keeps its half.
    const double r = item.GetWidth() / 2.0;
    return 3.141592653589793 * r * r;
}

const CGraphic* INcItems::ToolPattern(const CDbItem&) { return nullptr; }

int INcItems::EquivalentTool(CLayer&, int tool, CLayer&) { return tool; }

std::vector<TLine<int>> INcItems::VCutSegments(const CDbItem& item)
{
    if (item.GetType() == ITEM_SLOT)
        return {item.GetSegment()};
    return {};
}

INcItems& NcItems() { return ncItemsPort.Get(); }

void SetNcItems(INcItems* items) { ncItemsPort.Install(items); }
