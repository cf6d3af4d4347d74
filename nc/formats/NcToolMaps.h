// How the tools of one table take numbers in another and are merged into it, and how the items
// of a layer follow: the mapping methods of the tool map dialog, the merge, and the copy of a
// layer's items under the mapped numbers.
#pragma once

#include <functional>

class CLayer;
class CLayerTable;
class CNCTool;
class CNCToolTable;

// Size within the tool size tolerance, and both without a pattern or both with patterns of the
// same name; for a merge also the same usage.
bool ToolsEqualForMapping(const CNCTool& a, const CNCTool& b);
bool ToolsEqualForMerge(const CNCTool& a, const CNCTool& b);

using ToolPredicate = std::function<bool(const CNCTool& source, const CNCTool& destination)>;

// "Map": each source tool keeps its number when the destination's tool of that number (not the
// excluded one) is accepted, else takes the first accepted destination tool, else a number above
// both tables' largest when its own is taken. Clears the source's copy-settings flag.
void MapByMatch(CNCToolTable& source, const CNCToolTable& destination, const CNCTool* excluded,
                const ToolPredicate& accept);
// "Add": tools whose number the destination holds take new numbers above both tables' largest.
// False (nothing mapped) when a number would pass 999, the largest a pattern code holds.
bool MapByAdd(CNCToolTable& source, const CNCToolTable& destination);
// "Ignore" and "OverWrite": every tool keeps its number; OverWrite merges all settings.
void MapByIgnore(CNCToolTable& source);
void MapByOverwrite(CNCToolTable& source);
// Each source tool takes the first destination tool equal for a merge; false (mapped numbers
// reset) when one has none.
bool MapByEquality(CNCToolTable& source, const CNCToolTable& destination);
// Equal values where there are some, new numbers otherwise: the mapping without a dialog.
void MapToolsByValue(CNCToolTable& source, const CNCToolTable& destination);
// True when a mapped number has no destination tool or the tools conflict.
bool NeedsMappingDecision(const CNCToolTable& source, const CNCToolTable& destination);

// Merges the source's tools into the destination under their mapped numbers.
void MergeTools(CNCToolTable& destination, const CNCToolTable& source);
// Adds copies of every source tool under its own number.
void CopyToolsInto(CNCToolTable& destination, const CNCToolTable& source);
// Copies the source layer's items onto the destination with each NC item's tool replaced by the
// mapped number of its tool in the table; false at the first item refused.
bool CopyMappedItems(const CLayer& source, CLayer& destination, const CNCToolTable& table);
// After tools were renumbered (mappedNumber holds each tool's old number), the NC items of
// every layer using the table follow; two passes, so numbers may be exchanged.
void ApplyRenumbering(CNCToolTable& table, CLayerTable& layers);
