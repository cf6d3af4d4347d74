// Combine Paths: the mill paths of each layer joined nearest end to nearest end into one (a
// single path only tidied), in one undo frame; and the least "Mill Path Properties" model that
// settles differing properties of the paths joined.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/TPt.h"

class CDbItem;
class CDbMillPath;

// The properties a combined mill path takes.
class CNCMillPathPropertiesDlg {
public:
    CNCMillPathPropertiesDlg() = default;
    explicit CNCMillPathPropertiesDlg(const CDbMillPath& path, std::string caption = "Mill Path Properties");
    // Plated Yes stores 1, No 2; the offset path is discarded.
    void ApplyTo(CDbMillPath& path) const;

    std::string caption = "Mill Path Properties";
    int tool = 0;
    bool plated = true;
    int plungeLength = 0;
    int plungeAngle = 0;
    int overshoot = 0;
    double feed = 0.0;
    int compensation = 0;  // 0 None, 1 Left, 2 Right
    int compensationIndex = -1;
};

// The dialog over the model; true for OK. Null: no dialog (the base path's properties stand).
using MillPropertiesAsk = std::function<bool(CNCMillPathPropertiesDlg&)>;

// The combined path runs from start to end. Which end of the candidate joins which end of the combined path: 0 end to start, 1 end to end,
// 2 start to end, 3 start to start; the index of the nearest candidate (-1 for none).
int PickNearestMillPath(const TPt<int>& start, const TPt<int>& end, const std::vector<CDbMillPath*>& candidates,
                        int& relation);

// The mill paths of one layer combined (one path: its segments merged); false when nothing
// changed or the properties dialog was cancelled.
bool CombineOnLayer(std::vector<CDbMillPath*>& paths, const MillPropertiesAsk& ask);
// Every listed mill path combined per layer inside one undo frame with the caption; the list is
// emptied. The number of layers combined.
int CombinePaths(std::vector<CDbItem*>& items, const char* caption, const MillPropertiesAsk& ask);
