/*
 * Keeps the tooling-hole tool and two clearances for the run, and places drill hits with clearance
 * pads on the design's plane and mask layers. Setting a hole size finds or adds a tool on the
 * active layer and makes it the kept and the current tool. Placing a hole reads none of the kept
 * values: the caller passes tool and clearances. Both placing functions share one helper and
 * differ only in item flags and the mark on mask pads.
 */
#include "nc/ToolingHoles.h"

#include <cstdint>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

struct tagTOOLINGHOLESETTINGS {
    int tool = 0;
    int maskClearance = kDefaultToolingHoleMaskClearance;
    int planeClearance = kDefaultToolingHolePlaneClearance;
};

tagTOOLINGHOLESETTINGS& ToolingHoleSettings()
{
    static CSessionValue<tagTOOLINGHOLESETTINGS> settings(SessionTier::Domain, "nc.toolingHole");
    return *settings;
}

CLayer* ActiveToolingLayer()
{
    CLayerTable* table = GetLayerTable();
    const int active = GetDesignEnv().ActiveLayer;
    return table && table->IsValidLayer(active, false) ? table->GetLayer(active) : nullptr;
}

}  // namespace

int GetToolingHoleMaskClearance() { return ToolingHoleSettings().maskClearance; }

int GetToolingHolePlaneClearance() { return ToolingHoleSettings().planeClearance; }

bool SetToolingHoleMaskClearance(int value)
{
    if (value < 0)
        return false;
    ToolingHoleSettings().maskClearance = value;
    return true;
}

bool SetToolingHolePlaneClearance(int value)
{
    if (value < 0)
        return false;
    ToolingHoleSettings().planeClearance = value;
    return true;
}

int GetToolingHoleTool() { return ToolingHoleSettings().tool; }

void SetToolingHoleTool(int tool) { ToolingHoleSettings().tool = tool; }

int GetToolingHoleSize(CLayer* layer)
{
    const int tool = GetToolingHoleTool();
    // A tool number that the layer's table does not hold falls through to the default size.
    if (layer && layer->IsNCLayer() && tool > 0)
        if (INcToolTable* table = layer->GetToolTableEntry(); table && table->HasTool(tool))
            return table->ToolSize(tool);
    return kDefaultToolingHoleSize;
}

int GetToolForToolingHole(CLayer& layer, int size)
{
    if (!layer.IsNCLayer() || size <= 0)
        return 0;
    CNCToolTable* table = layer.GetNCToolTable();
    if (!table)
        return 0;
    CNCTool* tool = table->GetToolForSize(size, NC_TOOL_DRILL, NC_USAGE_BOTH);
    return tool ? tool->number : 0;
}

bool SetToolingHoleSize(int size)
{
    CLayer* layer = ActiveToolingLayer();
    const int tool = layer ? GetToolForToolingHole(*layer, size) : 0;
    // On failure the kept tool and the design's current tool both stay as they were.
    if (tool <= 0)
        return false;
    SetToolingHoleTool(tool);
    GetDesignEnv().CurrentTool = tool;
    return true;
}

namespace {

// The drill and its clearance pads; the mask pads take the panel-tooling mark when asked.
bool AddDrillAndPads(CLayer& layer, const TPt<int>& point, int tool, uint32_t flags, int maskClearance,
                     int planeClearance, bool markMaskPads)
{
    CLayerTable* design = layer.GetOwner();
    if (!layer.IsNCLayer() || !design || !design->GetApertureList())
        return false;
    // The drill goes in first. A later failure returns false without taking back the items already
    // added; that is left to the caller's undo frame.
    if (!layer.AddDrill(point, tool, -1, flags, 0, 0, true))
        return false;
    const long long size = layer.GetNCToolSize(tool);
    CApertureList& apertures = *design->GetApertureList();
    // -1 means not looked up yet: the aperture is found or added at the first layer of its kind
    // and reused on the rest.
    int plane = -1, mask = -1;
    for (int i = 0; i < design->GetCount(); ++i) {
        CLayer* other = design->GetLayer(i);
        if (!other)
            continue;
        const bool isPlane = other->Type == LT_PLANE_NEG || other->Type == LT_PLANE_POS;
        const bool isMask = other->Type == LT_MASK_TOP || other->Type == LT_MASK_BOT;
        if (!isPlane && !isMask)
            continue;
        int& dcode = isPlane ? plane : mask;
        if (dcode < 0) {
            // A 260000 tool with the default clearances gives a 360000 plane pad and a 310000 mask
            // pad. The 64-bit sum lets the range check see a value too large for int.
            const long long diameter = size + (isPlane ? planeClearance : maskClearance);
            if (diameter <= 0 || diameter > INT32_MAX)
                return false;
            dcode = apertures.FindOrAddRound(static_cast<int>(diameter), true);
            if (dcode < 0)
                return false;
        }
        // A positive plane needs a clear flash to cut the pad out of its copper; on the other
        // layers an ordinary flash makes the opening.
        if (!other->AddFlash(point, dcode, other->Type == LT_PLANE_POS ? static_cast<int>(IF_CLEAR) : 0, 0, 0, true))
            return false;
        // The mark goes to the layer's last item, so nothing may be added between the flash and
        // this step.
        if (isMask && markMaskPads)
            if (auto* flash = dynamic_cast<CDbFlash*>(other->GetLastItem()))
                flash->SetMark(CDbFlash::kMarkPanelTooling);
    }
    return true;
}

}  // namespace

bool AddToolingHole(CLayer& layer, const TPt<int>& point, int tool, int maskClearance, int planeClearance)
{
    return AddDrillAndPads(layer, point, tool, IF_TOOLING_HOLE, maskClearance, planeClearance, true);
}

bool AddDrillWithClearances(CLayer& layer, const TPt<int>& point, int tool, uint32_t flags, int maskClearance,
                            int planeClearance)
{
    return AddDrillAndPads(layer, point, tool, flags, maskClearance, planeClearance, false);
}
