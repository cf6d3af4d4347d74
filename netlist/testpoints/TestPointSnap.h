// Snap to the fixture grid: every test point of a side gets a free grid node its probe can lean
// to, with no two leaning probes too close at any height. The result is drawn into the test
// layer: a zero-length marker at each used node (flag 0x2000, user data "x,y;probe") and a thin
// deflection line from the node to its test point.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"
#include "model/Browse.h"

class CLayer;
class CLayerTable;
class CSortedLayerItems;
struct TestSideSettings;

constexpr std::uint32_t kSnapMarkerFlag = 0x2000;
constexpr int kSnapMarkerAperture = 25400;  // 0.01 in
constexpr int kSnapLineAperture = 1016;  // 0.0004 in

// A marker's user data "%d,%d;%d": the test point and its probe code; false for any other text
// (numbers out of the int range, missing separators, trailing junk).
bool ParseSnapMarker(const char* text, TPt<int>& at, int& probe);
std::string FormatSnapMarker(const TPt<int>& at, int probe);

class tagTEST_SNAP {
public:
    // The layer's pads indexed, the grid origin and the markers already on the layer counted.
    explicit tagTEST_SNAP(CLayer* layer);
    ~tagTEST_SNAP();
    tagTEST_SNAP(const tagTEST_SNAP&) = delete;
    tagTEST_SNAP& operator=(const tagTEST_SNAP&) = delete;

    // Every draw of the test layer deleted, the snapped count 0.
    void ClearLinks();
    // Maps every test point, writes the links and shows the counts.
    void Run();

    CLayer* GetLayer() const { return m_layer; }
    int SnappedCount() const { return m_snapped; }
    const CSortedLayerItems* Index() const { return m_index.get(); }
    int PadCount() const;
    const CDbSelectedList& Unmapped() const { return m_unmapped; }
    const TPt<int>& Origin() const { return m_origin; }
    // The text of the last run's box (also built when a macro runs and no box shows).
    const std::string& Summary() const { return m_summary; }

    struct Cell {
        int x = 0, y = 0;  // the test point relative to the origin
        int probe = 0;
        bool taken = false;  // a point at the origin itself is taken too
        bool Taken() const { return taken; }
    };
    struct Node {
        int u = 0, v = 0;
    };

private:
    struct ProbeTables {
        std::vector<Node> a, b;
        int rings = 0;
    };
    void PrepareProbeTables();
    void BuildCandidates(int x, int y, int rings, std::vector<Node>& out) const;
    bool Reaches(const Node& n, int x, int y) const;
    Cell& CellAt(const Node& n) { return m_cells[static_cast<size_t>(n.u) * static_cast<size_t>(m_rows) + static_cast<size_t>(n.v)]; }
    bool PathIsClear(const std::vector<Node>& list, size_t k, int x, int y);
    bool FindFreeNode(int x, int y, int rings, std::vector<Node>& table, Node& out);
    bool FindNodeByShifting(int x, int y, int rings, std::vector<Node>& tableB, std::vector<Node>& tableA, Node& out);
    void WriteLinks();

    CLayer* m_layer = nullptr;
    std::unique_ptr<CSortedLayerItems> m_index;
    TRct<int> m_extents = TRct<int>::Empty();
    TPt<int> m_origin{0, 0};
    ProbeTables m_probes[13];
    std::vector<Cell> m_cells;
    int m_columns = 0, m_rows = 0;
    int m_grid = 0, m_halfGrid = 0;
    int m_deflection = 0;
    double m_deflectionSq = 0.0;
    int m_clearance = 0;
    int m_snapped = 0;
    int m_samples = 100;
    int m_markerDcode = -1, m_lineDcode = -1;
    CDbSelectedList m_unmapped;
    Node m_excluded{-1, -1};  // the node a moving probe leaves
    int m_highlightSlot = -1;
    std::string m_summary;
};

// The snap data of a side: null when none. Belongs to the design's test-point setup; dropped
// with DropTestSnapData when the design goes.
std::unique_ptr<tagTEST_SNAP>& TestSnapData(bool bottom);
void DropTestSnapData();
// The side's snap data when it was made from that layer, else null (a stale one is dropped).
tagTEST_SNAP* CurrentTestSnap(const CLayerTable& table, const TestSideSettings& side);

// One side (nothing when inactive): the test layer must exist and hold items, else the abort
// "Test Point layer(s) not previously generated."; old links cleared, new snap data made and run.
void SnapSide(const CLayerTable& table, TestSideSettings& side, std::unique_ptr<tagTEST_SNAP>& slot);
// Top then bottom, with the log lines of the run; false when it failed.
bool SnapTestPointsToGrid(CLayerTable& table);
