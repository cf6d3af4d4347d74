// The DXF import's block map: block names of the file and, for each, the D-codes its inserts
// are flashed with instead of being expanded.
#pragma once

#include <string>
#include <vector>

struct tagDXFBLOCKMAP {
    std::vector<std::string> names;
    // Per name, its D-codes in the order added (the first is the one flashed).
    std::vector<std::vector<int>> targets;

    int Count() const { return static_cast<int>(names.size()); }
    // Grows to n names (new ones empty, without targets) or cuts back to n.
    void Resize(int n);
    // Drops names and targets.
    void Free();
    // Every name keeps no target.
    void FreeTargets();
    int TargetCount(int index) const;
    // Adds the D-code to the block's targets once; false for an index the map lacks.
    bool AddTarget(int index, int dcode);
    // 1 when the name is in the map (exact match) and the D-code was added, else 0.
    int AddTargetByName(const std::string& name, int dcode);
    int Find(const std::string& name) const;
    // The first target of the named block, 0 when it has none or the map lacks it.
    int FirstTarget(const std::string& name) const;
    // True when any block maps to the D-code.
    bool IsTarget(int dcode) const;
    // Every block named "D" and a number that is not 0 (read like atoi) gets that number alone.
    void AutoMap();
};
