/*
 * Puts the state of one Gerber read into its starting condition and empties it again afterwards,
 * working on a copy of the design's panel definitions.
 */
#include "io/gerber/GerberReaderState.h"

#include <limits>

void BuildGerberReaderState(GerberReaderState& state)
{
    state.layerNameSeen = state.itemsAdded = state.clearSeen = false;
    state.srBlockStart = 0;
    state.srBlockEnd = -1;
    state.dcodeWarned.assign(GerberReaderState::kDCodeMarks, 0);
    state.negativeImageSeen = false;
    state.negativePolygon = nullptr;
    state.offset[0] = state.offset[1] = 0;
    state.rangeMax[0] = state.rangeMax[1] = -std::numeric_limits<double>::max();
    state.rangeMin[0] = state.rangeMin[1] = std::numeric_limits<double>::max();
    state.srSeen = state.srLayerChanges = state.srFlattened = state.srPlaced = 0;
    state.srToProduce = 0;
    state.customPrefix.clear();
    state.currentPanel = 0;
    const tagDESIGNENV& env = GetDesignEnv();
    state.panelCount = env.PanelCount;
    for (std::size_t i = 0; i < state.panels.size(); ++i) {
        state.panels[i] = env.Panels[i];
    }
}

void DestroyGerberReaderState(GerberReaderState& state)
{
    for (tagPANEL& p : state.panels)
        p = tagPANEL();
    state.panelCount = 0;
    // Assigning a fresh object gives the heap memory back, where clear() would keep the capacity.
    state.customPrefix = std::string();
    state.dcodeWarned = std::vector<std::uint8_t>();
    // The two pointers are dropped without a delete, so the objects behind them must be released
    // elsewhere.
    state.negativePolygon = nullptr;
    state.input = nullptr;
}
