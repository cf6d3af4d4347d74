// Combine Paths: the mill paths of each layer joined nearest end to nearest end into one (a
// single path only tidied), in one undo frame; and the least "Mill Path Properties" model that
// settles differing properties of the paths joined.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "nc/NcPropertyDialogs.h"

class CDbItem;
class CDbMillPath;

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
