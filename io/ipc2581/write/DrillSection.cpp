/*
 * Writes padstack names, holes and slots as elements through the shared CIpc2581Context, and
 * checks a design's drill layer sets. The hole writers take their measures either from plain
 * arguments or from a drill item, whose tool is looked up in the tool table of the item's layer.
 * Where no caller supplies a name, the context hands out the next one, so the order of calls
 * decides how holes are named. The layer set check writes no element: it throws on sets that
 * cannot be used and only logs a gap between layers.
 */
#include "io/ipc2581/write/DrillSection.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"
#include "model/NcItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// The via flag wins over plating: via with plated false still gives "VIA".
const char* PlatingStatus(bool plated, bool via) { return via ? "VIA" : plated ? "PLATED" : "NONPLATED"; }

// The NC tool of an item on its layer's table; null when there is none.
const CNCTool* ItemTool(const CDbItem& item)
{
    // Either the layer or its tool table may be absent; both cases end in null, and WriteDrillHole
    // then falls back to the drill's own size.
    CLayer* layer = item.GetLayer();
    CNCToolTable* table = layer ? layer->GetNCToolTable() : nullptr;
    return table ? table->FindTool(item.GetTool()) : nullptr;
}

}  // namespace

void WritePadStackDefs(CIpc2581Context& c)
{
    if (!c.options.Has(SECTION_PADSTACK_DEFINITIONS) || !c.Design())
        return;
    CFootPrintLibrary* library = FindFootPrintLibrary(*c.Design());
    if (!library)
        return;
    std::vector<STRID> names;
    for (const auto& footprint : library->footprints) {
        if (!footprint)
            continue;
        // Pins without a padstack reference are passed over. The search through the vector drops
        // repeats without sorting, so references 7, 3, 7 give two definitions, 7 and then 3.
        for (const CPin& pin : footprint->pins)
            if (pin.padStackRef && std::find(names.begin(), names.end(), pin.padStackRef) == names.end())
                names.push_back(pin.padStackRef);
    }
    for (STRID name : names)
        c.Empty("PadStackDef", {CIpc2581Context::Attr("name", StridText(name))});
}

void WriteHole(CIpc2581Context& c, const std::string& name, const TPt<int>& centre, int diameter, bool plated, bool via)
{
    c.Empty("Hole",
            {CIpc2581Context::Attr("name", name), CIpc2581Context::Attr("diameter", c.FormatLength(diameter)),
             CIpc2581Context::Attr("platingStatus", PlatingStatus(plated, via)),
             CIpc2581Context::Attr("plusTol", "0.0"), CIpc2581Context::Attr("minusTol", "0.0"),
             CIpc2581Context::Attr("x", c.FormatLength(centre.x)),
             CIpc2581Context::Attr("y", c.FormatLength(centre.y))});
}

void WriteSlot(CIpc2581Context& c, const std::string& name, const TPt<int>& start, const TPt<int>& end, int width,
               bool plated)
{
    c.Begin("Slot",
            {CIpc2581Context::Attr("name", name),
             CIpc2581Context::Attr("platingStatus", plated ? "PLATED" : "NONPLATED"),
             CIpc2581Context::Attr("plusTol", "0.0"), CIpc2581Context::Attr("minusTol", "0.0")});
    c.Begin("Line",
            {CIpc2581Context::Attr("startX", c.FormatLength(start.x)),
             CIpc2581Context::Attr("startY", c.FormatLength(start.y)),
             CIpc2581Context::Attr("endX", c.FormatLength(end.x)),
             CIpc2581Context::Attr("endY", c.FormatLength(end.y))});
    c.Empty("LineDesc",
            {CIpc2581Context::Attr("lineWidth", c.FormatLength(width)), CIpc2581Context::Attr("lineEnd", "ROUND")});
    // Two elements are still open here: the first End closes Line, the second closes Slot.
    // LineDesc was written with Empty and needs none.
    c.End();
    c.End();
}

void WriteHoles(CIpc2581Context& c, const std::vector<TPt<int>>& points, int diameter)
{
    // Each point takes a fresh name from the context, so the order of the points fixes which hole
    // gets which name.
    for (const TPt<int>& p : points)
        WriteHole(c, c.NextHoleName(), p, diameter, false, false);
}

void WriteDrillHole(CIpc2581Context& c, const CDbItem& drill)
{
    const CNCTool* tool = ItemTool(drill);
    const auto* nc = dynamic_cast<const CDbNC*>(&drill);
    // An NC item carries its own tool size; for another kind of item the width serves as the drill
    // size.
    const int ownSize = nc ? nc->GetToolSize() : drill.GetWidth();
    // A finished size of 0 counts as not given. With a tool of finished size 0 and an own size of
    // 300 the hole gets 300; with a finished size of 280 it gets 280.
    const int diameter = tool && tool->finishedSize != 0 ? tool->finishedSize : ownSize;
    // Drills of this design carry no via mark.
    const bool via = false;
    // Only plating value 2 yields "NONPLATED" below. An item that is not a CDbNC gets 0 here and
    // is therefore written as "PLATED".
    const int plating = nc ? nc->GetPlating() : 0;
    const TPt<int> at = drill.GetLocation();
    c.Empty("Hole",
            {CIpc2581Context::Attr("name", c.NextHoleName()),
             CIpc2581Context::Attr("diameter", c.FormatLength(diameter)),
             CIpc2581Context::Attr("platingStatus", PlatingStatus(plating != 2, via)),
             CIpc2581Context::Attr("plusTol", tool ? c.FormatLength(tool->tolPlus) : "0"),
             CIpc2581Context::Attr("minusTol", tool ? c.FormatLength(tool->tolMinus) : "0"),
             CIpc2581Context::Attr("x", c.FormatLength(at.x)), CIpc2581Context::Attr("y", c.FormatLength(at.y))});
}

void CheckDrillLayerSets(const CLayerTable& design, const std::function<bool(const CLayer&)>& isExported)
{
    const CLayerSetList* sets = design.GetLayerSets();
    if (!sets)
        return;
    std::vector<int> drillLayers;
    for (int i = 0; i < sets->GetCount(); ++i) {
        const auto* set = dynamic_cast<const CDrillLayerSet*>(sets->GetAt(i));
        if (!set || set->kind != LSK_DRILL)
            continue;
        // Layer numbers start at 0, while the message counts from 1: a clash on drillLayer 4 is
        // reported as drill layer 5.
        if (std::find(drillLayers.begin(), drillLayers.end(), set->drillLayer) != drillLayers.end())
            throw COffspringExportException("Invalid drill layer sets, drill layer " +
                                            std::to_string(set->drillLayer + 1) + " is used in multiple layer sets");
        drillLayers.push_back(set->drillLayer);
        const std::vector<int>& members = set->Members();
        if (members.empty())
            throw COffspringExportException(std::string("Invalid drill layer set ") + set->GetNameText() +
                                            ", there are no conductive layers in the layer set");
        // Members must not be empty here, because both iterators are dereferenced next; the throw
        // above ensures it.
        const auto [low, high] = std::minmax_element(members.begin(), members.end());
        // Only numbers strictly between the lowest and highest member are tested. With members 1,
        // 2, 5 and drill layer 3, number 2 is a member and 3 is the drill layer, so 4 is the gap
        // that gets logged if that layer is exported.
        for (int n = *low + 1; n < *high; ++n) {
            if (n == set->drillLayer || std::find(members.begin(), members.end(), n) != members.end())
                continue;
            const CLayer* layer = n < design.GetCount() ? design.GetLayer(n) : nullptr;
            if (layer && (!isExported || isExported(*layer))) {
                AddLogLine(std::string("Drill layer set \"") + set->GetNameText() + "\" is non-contiguous.", 1);
                // One gap is enough, so a set is logged at most once; the outer loop goes on to
                // the next set.
                break;
            }
        }
    }
}

void CheckDrillLayerSets(CIpc2581Context& cx)
{
    if (const CLayerTable* design = cx.Design())
        CheckDrillLayerSets(*design, [&cx](const CLayer& layer) { return IsLayerExported(cx, &layer); });
}
