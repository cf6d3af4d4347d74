// Snap pads: flashes and drill hits of the other visible layers that lie within a tolerance of a
// pad of the golden layer, but not exactly on it, are moved onto that pad's location.
#pragma once

#include <string>
#include <vector>

#include "core/TPt.h"

class CDbItem;
class CLayer;
class CLayerTable;
struct tagSNAPTOGOLDEN;

struct tagSNAPPAD {
    CLayer* layer = nullptr;
    CDbItem* item = nullptr;
    TPt<int> target;
};

// The golden pads' locations sorted by x, then y.
std::vector<TPt<int>> GoldenPadLocations(CLayer& golden);
// The golden pad an item at p snaps to: false when none lies within the tolerance or one lies
// exactly at p. The first found in the scan wins (not always the nearest).
bool FindGoldenTarget(const std::vector<TPt<int>>& golden, TPt<int> p, int tolerance, TPt<int>& target);

struct tagSNAPRUN {
    bool snapped = false;
    int found = 0;  // mis-aligned pads and drills
    bool cancelled = false;
};

// The command's work on the settings: the scan (the user break turns off nothing shown on a first
// request and discards everything on a second), the question outside macro runs, and the snap in
// one undo frame "Snap Pads". Notes outside macro runs: "No pads/drills found on golden layer %d."
// and "No mis-aligned pads found within tolerance.".
tagSNAPRUN SnapPadsToGolden(CLayerTable& table, const tagSNAPTOGOLDEN& settings);

// The "Snap Pads" dialog: 1-based layer texts and the tolerance in display units.
class CSnapToGoldDialog {
public:
    CSnapToGoldDialog(tagSNAPTOGOLDEN& settings, CLayerTable& table);
    void Open();
    // The rows the pick buttons drop: every layer; "0 All Visible" and the visible layers.
    std::vector<std::string> GoldenRows() const;
    std::vector<std::string> SnapRows() const;
    void Accept();

    std::string golden, snap, tolerance;

    CLayerTable& Table() const { return m_table; }

private:
    tagSNAPTOGOLDEN& m_settings;
    CLayerTable& m_table;
};
