/*
 * Keeps step-and-repeat definitions in the design environment's panel table and ties each one to a
 * layer set in the layer table. The panel number is both the index in env.Panels and the suffix of
 * the set's name, so the two functions find the same set without passing it around. The panel
 * record holds the set's index, worked out by comparing pointers once the set is found or made.
 */
#include "panel/VirtualPanels.h"

#include <algorithm>
#include <string>

#include "appsvc/Env.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"

namespace {

std::string SetName(int panel) { return "SR-" + std::to_string(panel); }

CLayerSet* PanelSet(CLayerTable& design, int panel, bool make)
{
    CLayerSetList* sets = design.GetLayerSets();
    if (!sets)
        return nullptr;
    const std::string name = SetName(panel);
    CLayerSet* set = sets->FindByName(name.c_str());
    if (!set && make)
        set = sets->Create(LSK_PANEL, name.c_str());
    return set;
}

int SetIndex(CLayerTable& design, const CLayerSet* set)
{
    const CLayerSetList* sets = design.GetLayerSets();
    for (int i = 0; sets && i < sets->GetCount(); ++i)
        if (sets->GetAt(i) == set)
            return i;
    return -1;
}

}  // namespace

int FindOrAddVirtualPanel(CLayerTable& design, int columns, int rows, int xStep, int yStep, bool add)
{
    tagDESIGNENV& env = GetDesignEnv();
    // A count outside 0 to 99 is pulled into range, so the loop and the new slot stay within the
    // panel numbers.
    const int count = std::clamp(env.PanelCount, 0, kMaxVirtualPanelNumber);
    for (int i = 1; i <= count; ++i) {
        const tagPANEL& p = env.Panels[static_cast<size_t>(i)];
        if (p.Columns == columns && p.Rows == rows && p.ImageOffsetX == xStep && p.ImageOffsetY == yStep)
            return i;
    }
    if (!add || count >= kMaxVirtualPanelNumber)
        return 0;
    const int n = count + 1;
    tagPANEL& p = env.Panels[static_cast<size_t>(n)];
    p = tagPANEL();
    p.Columns = columns;
    p.Rows = rows;
    p.ImageOffsetX = xStep;
    p.ImageOffsetY = yStep;
    env.PanelCount = n;
    if (CLayerSet* set = PanelSet(design, n, true))
        p.LayerSet = static_cast<std::int16_t>(SetIndex(design, set));
    return n;
}

void AddLayerToVirtualPanel(CLayerTable& design, int panel, int layerNumber)
{
    if (panel < 1 || panel > kMaxVirtualPanelNumber)
        return;
    if (CLayerSet* set = PanelSet(design, panel, true)) {
        const auto& m = set->Members();
        // A layer that is already a member is not added twice; the stored index is refreshed
        // either way.
        if (std::find(m.begin(), m.end(), layerNumber) == m.end()) {
            set->AddLayer(layerNumber);
            set->SyncIds(false);
        }
        tagPANEL& p = GetDesignEnv().Panels[static_cast<size_t>(panel)];
        p.LayerSet = static_cast<std::int16_t>(SetIndex(design, set));
    }
}
