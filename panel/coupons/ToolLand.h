// The tool/land pairs of the drilled coupons, surveyed from a chosen NC layer of the board and the
// round pads around its drills.
#pragma once

#include <string>

#include "core/TList.h"
#include "pxdb/stackup/ReqSet.h"

class CLayerTable;

struct SToolLand {
    int tool = 0;  // drill diameter
    int land = 0;  // pad diameter; 0 while not found
};

// "Tool size is less than or equal to 0." or CheckLand's message; true when valid.
bool CheckToolLand(const SToolLand& pair, int maxLand, std::string& message);
// Valid when tool < land <= maxLand; else "Land size (%s) must be greater than the tool size
// (%s)." or "Land size (%s) cannot exceed the maximum size size (%s).".
bool CheckLand(const SToolLand& pair, int land, int maxLand, std::string& message);

// An entry with the lengths "Tool Size" and "Land Size", appended to the set.
pxdb::CReqSetEntry* MakeToolLandEntry(pxdb::CReqSet& set, const SToolLand& pair, const char* entryName);
// Reads the two lengths (missing ones 0, negative ones 0).
SToolLand ReadToolLandEntry(const pxdb::CReqSetEntry& entry);

// Sorted by tool, at most one pair per tool size.
class CToolLandTable {
public:
    CToolLandTable() = default;
    CToolLandTable(const CToolLandTable& other);
    CToolLandTable& operator=(const CToolLandTable& other);
    ~CToolLandTable();

    void Clear();
    void ResetLands();
    // (largeTool / 2, smallLand) and (largeTool, largeLand); returns the pair count.
    int SetDefaults(int smallLand, int largeLand, int largeTool);
    // The pair of equal tool and land; else with add the pair of that tool takes the land, or a
    // new pair is inserted in order; null without add.
    SToolLand* FindOrAdd(const SToolLand& pair, bool add);
    // The tools of board NC layer ncLayer up to maxTool (special tools left out).
    void LoadTools(const CLayerTable& board, int ncLayer, int maxTool);
    // The smallest round flash within 0.001 in of each pair's drills on the two board layers,
    // within (smallest tool, maxLand].
    void DeriveLands(const CLayerTable& board, int topLayer, int bottomLayer, int maxLand, int maxTool);
    // Null out of range.
    SToolLand* GetPair(int i) const;
    int GetCount() const { return pairs.GetCount(); }
    void SortUnique();

    int ncLayer = -1;
    TList<SToolLand*> pairs;
};

// The match tolerance of a pad around a drill.
inline constexpr int kLandSearchTolerance = 2540;
