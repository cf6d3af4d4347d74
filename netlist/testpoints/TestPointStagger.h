// Staggering test points on fine pitch: a test point closer to its neighbour in a column or row
// than the probe spacing is pushed towards an edge of its pad, alternately one way and the other,
// never nearer the pad's edge than the edge spacing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/TRct.h"

class CDbItem;
class CLayerTable;
struct TestSideSettings;

// One matched test point while a run lasts: its position and the room left in each direction.
struct StaggerMove {
    int x = 0, y = 0;
    int left = 0, down = 0, right = 0, up = 0;
    std::int32_t net = 0;
    CDbItem* item = nullptr;
};

// The pairs of one column (rows: false) with the side's probe spacing and stagger flags; the moves
// are in place.
void StaggerLine(std::vector<StaggerMove>& moves, std::size_t first, std::size_t count, bool column, int spacing,
                 std::uint32_t flags);

// One run on the test layer of a side, over the layer's extents or the window; the number of test
// points moved (their flashes replaced in one undo frame "Test Points Stagger").
int StaggerTestPoints(CLayerTable& table, int layer, const TRct<int>* window = nullptr);

// "Stagger Test Points" (dialog 5380): the stagger settings of the side of the current test layer.
class CStaggerDlg {
public:
    static constexpr int kDialogId = 5380;
    static constexpr const char* kTitle = "Stagger Test Points";
    static constexpr const char* kNoTestPoints =
        "No valid test point layer, please generate test points before attempting to stagger";

    explicit CStaggerDlg(const CLayerTable& table);
    // False, with kNoTestPoints in an "Error" box, while no test-layer check found test points.
    bool Open();

    bool bottom = false;
    std::string layerText;  // "L%d:%s" of the side's test layer
    std::string probeSpacing, edgeSpacing, maxFlashSize;  // in the design's units; 0: no limit
    bool useMiddle = false, window = false, leftUp = true;

    // "Top" or "Bottom": the fields go into the side shown, that side's test layer becomes current.
    void SelectSide(bool bottomSide);
    // The fields go into the side shown.
    void Ok();

private:
    void Load();
    void Save();
    const CLayerTable& m_table;
};

// Stagger's start (the dialog's OK and GO): the current test layer's side over its whole layer;
// the number moved, -1 when the current test layer belongs to no side.
int StartStagger(CLayerTable& table);
