// Stacked pads: flashes or drill hits of one layer at one place (x and y both closer than the
// tolerance). Remove mode deletes the redundant ones layer by layer after a question; Find mode
// lists each finding for the navigator and deletes nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/TRct.h"

class CAnalysisErrorList;
class CAperture;
class CLayerTable;
struct tagPADREMV;

// The layer list as range text; an empty list means every layer: "All".
std::string PadLayersText(const std::vector<int>& layers, int layerCount);

// How a smaller aperture sits on a larger one: 2 the same solid regular shape smaller ("Buried
// Diminutive Size"), 3 wholly inside the larger one's outline ("Buried Dissimilar Size and/or
// Shape"), 4 partly outside it ("Overlapped").
int ClassifyBuried(CAperture& larger, CAperture& smaller);

struct tagSTACKEDRUN {
    int removed = 0;  // pads deleted (Remove mode)
    int layersChanged = 0;  // layers on which pads were deleted
    int found = 0;  // errors listed (Find mode)
    bool listed = false;  // the list joined the analysis results
};

// The run over the design with the settings (window: only pads inside or crossing it). One
// undo frame "Stacked Pad Removal"; log, notes and questions as the commands show them; a
// running macro asks nothing and shows nothing. Find mode never deletes a pad.
tagSTACKEDRUN StackedPadRemoval(CLayerTable& table, const tagPADREMV& settings, const TRct<int>* window, bool find);

// Deletes the pad of each error of a "Stacked Pads" list, found by its layer id and $$UID, in one
// undo frame "Remove Stacked/Buried Pads"; a pad that is gone is skipped and counted in the log.
// The pads deleted.
int RemoveStackedPads(CLayerTable& table, CAnalysisErrorList& list);

// The "Stacked Pad Removal" / "Find Stacked Pads" dialog: layer range text (1-based, "All"),
// the tolerance in display units and the window box.
class CStackedPadDialog {
public:
    CStackedPadDialog(tagPADREMV& settings, CLayerTable& table, bool find);
    std::string Caption() const { return m_find ? "Find Stacked Pads" : "Stacked Pad Removal"; }
    void Open();
    // False with a message when a field does not read; else the settings take the fields and the
    // tolerance is kept in "Stacked Pad Tolerance".
    bool Accept();

    std::string layers, tolerance;
    bool window = false;

private:
    tagPADREMV& m_settings;
    CLayerTable& m_table;
    bool m_find;
};
