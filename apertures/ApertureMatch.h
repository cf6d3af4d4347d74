// Apertures that are the same within a tolerance, and the map that sends each later user D-code
// of such a group to the earliest one.
#pragma once

#include <vector>

class CAperture;
class CApertureList;

// Same shape, type, rotation and mirror state, sizes within the tolerance (database units), and
// the shape's own parameters alike: corner sizes within a tenth of it.
bool AperturesMatch(const CAperture& a, const CAperture& b, int tolerance);
// map[j] (D-codes 0-30000) becomes the D-code that replaces j, 0 where none does; D-codes 10-9998
// take part. The number of D-codes mapped.
int BuildDCodeMergeMap(const CApertureList& list, int tolerance, std::vector<int>& map);
