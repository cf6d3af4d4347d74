// Carrying an edited tool table into the layers (platings, pilot holes, mill paths) and custom
// shapes made into tool patterns.
#include <algorithm>
#include <memory>
#include <string>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/ToolMapDialog.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/NcItem.h"
#include "nc/NcDrills.h"
#include "io/nc/NcToolMaps.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Layers are picked by the address of their table, so a table that merely equals theirs, such as a
// copy, matches none. Layers without storage are passed over before their table is asked for.
template <typename Fn>
void ForEachLayerOf(const CNCToolTable& table, CLayerTable& layers, Fn fn)
{
    for (int l = 0; l < layers.GetCount(); ++l)
        if (CLayer* layer = layers.GetLayer(l); layer && layer->HasStorage() && layer->GetNCToolTable() == &table)
            fn(*layer);
}

// The slot count is read once before the loop, so slots that fn appends are not visited.
template <typename Fn>
void ForEachLiveItem(const CLayer& layer, Fn fn)
{
    for (int64_t k = 0, n = layer.GetSlotCount(); k < n; ++k)
        if (CItemSlot* slot = layer.GetSlot(k); slot && slot->HasLiveItem())
            fn(*slot->item);
}

// The tool codes of a range: the first code and the tool numbers 0-999 after it.
constexpr unsigned kToolCodes = 1000;
bool InRange(unsigned code, unsigned base) { return code >= base && code < base + kToolCodes; }

// The range a circle, line or arc code lies in; 0 for none.
unsigned RangeOf(const tagADPRIM& p)
{
    const unsigned code = p.Code();
    // The primitive's type decides which ranges are tested, so a circle is never tested against
    // the milled range. A line whose code is kPatternMilled + 7 gives kPatternMilled, and the
    // caller subtracts that to get tool 7.
    switch (p.type) {
    case ADP_CIRCLE:
        return InRange(code, kPatternDrillHit) ? kPatternDrillHit : 0;
    case ADP_LINE:
        return InRange(code, kPatternDrilledLine) ? kPatternDrilledLine
            : InRange(code, kPatternMilled)       ? kPatternMilled
                                                  : 0;
    case ADP_ARC:
        return InRange(code, kPatternMilled)    ? kPatternMilled
            : InRange(code, kPatternDrilledArc) ? kPatternDrilledArc
                                                : 0;
    default:
        return 0;
    }
}

constexpr unsigned kStyleOkWarning = 48;
constexpr unsigned kStyleOkCancelWarning = 1 | 48;
constexpr int kAnswerOk = 1;
constexpr const char* kToolTableWarning = "NC Tool Table Warning";

}  // namespace

// Compares each edited tool with the applied tool its mappedNumber names, but records the change
// under the edited tool's own number, which ApplyPlateChanges compares with the items. A tool
// without an applied counterpart gives no change.
std::vector<tagNCPlateChange> CollectPlateChanges(const CNCToolTable& edited, const CNCToolTable& applied)
{
    std::vector<tagNCPlateChange> changes;
    for (int i = 0; i < edited.GetToolCount(); ++i) {
        const CNCTool* tool = edited.GetToolAt(i);
        // NC_USAGE_BOTH settles no plating, so such a tool leaves its items as they are.
        if (tool->usage == NC_USAGE_BOTH)
            continue;
        const CNCTool* old = applied.FindTool(tool->mappedNumber);
        if (old && old->usage != tool->usage)
            changes.push_back({tool->number, old->usage, tool->usage});
    }
    return changes;
}

void ApplyPlateChanges(const CNCToolTable& table, CLayerTable& layers, const std::vector<tagNCPlateChange>& changes)
{
    if (changes.empty())
        return;
    ForEachLayerOf(table, layers, [&](CLayer& layer) {
        ForEachLiveItem(layer, [&](CDbItem& item) {
            if (!item.IsNC())
                return;
            // The loop runs on after a match, so if two changes carry the same number the later
            // one decides.
            for (const tagNCPlateChange& c : changes)
                if (item.GetTool() == c.number)
                    static_cast<CDbNC&>(item).SetPlating(c.newUsage == NC_USAGE_NONPLATED ? 2 : 1);
        });
    });
}

void ApplyPilotChanges(const CNCToolTable& table, CLayerTable& layers)
{
    for (int i = 0; i < table.GetToolCount(); ++i) {
        const CNCTool* tool = table.GetToolAt(i);
        // Only tools whose pilot differs from the saved one cause a walk over the layers. The new
        // pilot is passed before the saved one.
        if (tool->pilotTool == tool->savedPilotTool)
            continue;
        ForEachLayerOf(table, layers, [&](CLayer& layer) {
            ChangePilotTool(&layer, tool->number, tool->pilotTool, tool->savedPilotTool);
        });
    }
}

void RefreshLayers(const CNCToolTable& table, CLayerTable& layers)
{
    ForEachLayerOf(table, layers, [](CLayer& layer) {
        ForEachLiveItem(layer, [](CDbItem& item) {
            if (item.GetType() == ITEM_MILL_PATH)
                static_cast<CDbMillPath&>(item).DiscardOffsetPath();
        });
    });
}

// Gives each circle, line and arc a tool in the table. A code already in a range keeps its number:
// a line of width 20 with kPatternMilled + 5 asks for mill tool 5 of size 20. Any other code is
// overwritten with the number of a tool of that size, so pass a graphic that may be changed.
void ConvertGraphicToPattern(CNCToolTable& table, CGraphic& graphic)
{
    for (tagADPRIM* p = graphic.Head(); p; p = p->next) {
        const unsigned code = p->Code();
        const unsigned range = RangeOf(*p);
        const int tool = static_cast<int>(code - range);
        switch (p->type) {
        case ADP_CIRCLE: {
            const int size = static_cast<tagADCIRCLE*>(p)->diameter;
            if (range)
                table.EnsureTool(tool, size, NC_TOOL_DRILL);
            else
                p->SetCode(kPatternDrillHit + static_cast<unsigned>(table.FindOrAddToolOfSize(size, NC_TOOL_DRILL)));
            break;
        }
        case ADP_LINE: {
            const int size = static_cast<tagADLINE*>(p)->width;
            if (range)
                table.EnsureTool(tool, size, range == kPatternMilled ? NC_TOOL_MILL : NC_TOOL_DRILL);
            else
                p->SetCode(kPatternDrilledLine + static_cast<unsigned>(table.FindOrAddToolOfSize(size, NC_TOOL_DRILL)));
            break;
        }
        case ADP_ARC: {
            const int size = static_cast<tagADARC*>(p)->width;
            // An arc outside the ranges becomes milled, whereas such a line above becomes drilled.
            if (range)
                table.EnsureTool(tool, size, range == kPatternMilled ? NC_TOOL_MILL : NC_TOOL_DRILL);
            else
                p->SetCode(kPatternMilled + static_cast<unsigned>(table.FindOrAddToolOfSize(size, NC_TOOL_MILL)));
            break;
        }
        case ADP_TOOL:
            table.AddToolFromReference(*static_cast<tagADTOOL*>(p));
            break;
        default:
            break;
        }
    }
}

// Swaps the tool number inside the code and keeps the range: kPatternDrillHit + 3 becomes
// kPatternDrillHit + 12 when tool 3 is mapped to 12. A tool the table does not know keeps its
// number.
void RemapPrimitiveCode(tagADPRIM& primitive, const CNCToolTable& table)
{
    const unsigned range = RangeOf(primitive);
    if (!range)
        return;
    const int tool = static_cast<int>(primitive.Code() - range);
    const CNCTool* t = table.FindTool(tool);
    const int mapped = t ? t->mappedNumber : tool;
    // A number that no code of the range can hold leaves the code as it was.
    if (mapped >= 0 && mapped < static_cast<int>(kToolCodes))
        primitive.SetCode(range + static_cast<unsigned>(mapped));
}

bool AssignPattern(CNCToolTable& table, const CApertureList& list, int toolNumber, int index, bool interactive)
{
    // Index -1 takes the pattern away and succeeds even when the tool does not exist.
    if (index == -1) {
        if (CNCTool* tool = table.FindTool(toolNumber))
            tool->SetPattern(nullptr);
        return true;
    }
    const CCustomAp* definition = list.GetCustomApAt(index);
    const std::string where = "Unable to assign pattern to tool " + std::to_string(toolNumber) +
        ",\ncustom aperture index " + std::to_string(index) + " is invalid";
    if (!definition || !definition->graphic) {
        if (interactive)
            ShowMessage(kStyleOkWarning, kToolTableWarning, where + ".");
        return false;
    }
    // The steps below remove polygons and rewrite codes, so they work on a copy of the list's
    // graphic.
    auto shape = std::make_unique<CGraphic>(*definition->graphic);
    if (shape->ContainsType(ADP_POLYGON)) {
        // Without interaction the polygons are dropped unasked; a shape left with no primitives is
        // refused either way.
        if (interactive &&
            ShowMessage(kStyleOkCancelWarning, kToolTableWarning,
                        "The pattern contains polygons which\ncan not be translaged to NC data, ignore polygons?") !=
                kAnswerOk)
            return false;
        shape->RemovePolygons();
        if (shape->GetCount() == 0) {
            if (interactive)
                ShowMessage(kStyleOkWarning, kToolTableWarning, where + " after polygons are deleted.");
            return false;
        }
    }
    // The shape's tools first go into a table of their own. They are matched with the real table,
    // the user settles open cases, and only then does MergeTools run, so a cancelled dialog
    // returns before the merge.
    CNCToolTable temp("AssignPattern");
    ConvertGraphicToPattern(temp, *shape);
    MapByMatch(temp, table, table.FindTool(toolNumber), ToolsEqualForMapping);
    if (interactive && NeedsMappingDecision(temp, table) && !ToolMapDialog().MapTools(&table, &temp))
        return false;
    MergeTools(table, temp);

    CNCTool* tool = table.FindTool(toolNumber);
    if (!tool)
        tool = table.AddDefaultTool(toolNumber);
    if (!tool)
        return false;
    // Cleared before the name search so that the tool's own old pattern does not count as a name
    // in use. If PAD is taken, the loop tries PAD_N1, then PAD_N2.
    tool->SetPattern(nullptr);
    std::string name = definition->name;
    for (int n = 1; table.FindToolByPatternName(name.c_str()); ++n)
        name = definition->name + "_N" + std::to_string(n);
    // The codes still hold the numbers of temp, whose mappedNumber fields give the numbers in the
    // real table.
    for (tagADPRIM* p = shape->Head(); p; p = p->next)
        RemapPrimitiveCode(*p, temp);
    shape->UpdateSize();
    // Read before release() empties shape. The larger extent becomes the tool size, so a shape 40
    // wide and 25 high gives 40.
    const int size = std::max(shape->width, shape->height);
    auto pattern = std::make_unique<CCustomAp>();
    pattern->name = name;
    pattern->SetGraphic(shape.release());
    tool->SetPattern(pattern.release());
    tool->size = size;
    return true;
}
