// How the tools of one table take numbers in another and are merged into it, and how the items
// of a layer follow: the mapping methods of the tool map dialog, the merge, the copy of a layer's
// items under the mapped numbers, the layer tool maps of panels and converted tool lists.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "nc/tools/NCLayerToolMap.h"

class CApertureList;
class CGraphic;
class CLayer;
class CLayerTable;
class CNCTool;
class CNCToolTable;
struct tagADPRIM;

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

// Copies the source layer's items onto the destination with each NC item's tool replaced by the
// mapped number of its tool in the table; false at the first item refused.
bool CopyMappedItems(const CLayer& source, CLayer& destination, const CNCToolTable& table);
// After tools were renumbered (mappedNumber holds each tool's old number), the NC items of
// every layer using the table follow; two passes, so numbers may be exchanged.
void ApplyRenumbering(CNCToolTable& table, CLayerTable& layers);

// A tool whose usage an edit changed: its number and the old and new usage.
struct tagNCPlateChange {
    int number = 0;
    int oldUsage = 0;
    int newUsage = 0;
};
// The tools of an edited table whose usage is not Both and differs from that of the applied
// table's tool they were (their mapped number).
std::vector<tagNCPlateChange> CollectPlateChanges(const CNCToolTable& edited, const CNCToolTable& applied);
// The NC items of every layer using the table, of each listed tool, take the new plating (plated
// unless the new usage is non-plated).
void ApplyPlateChanges(const CNCToolTable& table, CLayerTable& layers, const std::vector<tagNCPlateChange>& changes);
// Every tool whose pilot tool differs from its saved one moves the pilot holes of its drills on
// the layers using the table.
void ApplyPilotChanges(const CNCToolTable& table, CLayerTable& layers);
// Every mill path on the layers using the table drops its cut path, to build it again from its
// tool; the caller redraws.
void RefreshLayers(const CNCToolTable& table, CLayerTable& layers);

// Gives every circle, line and arc of a shape a tool of the (temporary) table: a code naming a
// tool makes sure the table has that tool; any other code takes the tool of the primitive's size
// (added when missing) and names it. Tool references add their tool. The code's top bit stays.
void ConvertGraphicToPattern(CNCToolTable& table, CGraphic& graphic);
// A circle, line or arc code names, in the same range, the mapped number of the tool it named
// in the table.
void RemapPrimitiveCode(tagADPRIM& primitive, const CNCToolTable& table);
// Makes the custom definition at the index of the list the pattern of tool n (index -1 removes
// the pattern). The shape's tools are merged into the table (through the tool map dialog when
// interactive and not all match); polygons are left out (interactive: after asking). False, with
// the table unchanged, when the definition is missing, only polygons or the merge was cancelled;
// only the interactive form says why.
bool AssignPattern(CNCToolTable& table, const CApertureList& list, int toolNumber, int index, bool interactive);

// A foreign tool list converted by the named converter description and merged into the table:
// the number of tools added (0 when the conversion or the merge did not happen). The converter's
// log and list go to the session's temporary folder and are removed afterwards.
int ImportConvertedToolList(CNCToolTable& table, const std::string& inputPath, const std::string& converterName,
                            bool mergeWithoutAsking, bool quiet);
// The same with the description's path (the tool converters' own folder).
int ImportConvertedToolListFrom(CNCToolTable& table, const std::string& inputPath, const std::string& description,
                                bool mergeWithoutAsking, bool quiet);
// The import wizard's pick for a foreign tool list: every converter of the converter list but
// programs ("*.exe" in the name) converts the file into an empty table, quietly; the one that
// gives the most tools (the first of equals) then converts it into the table. Its file name, or
// empty when none gave a tool.
std::string ImportToolListByBestConverter(CNCToolTable& table, const std::string& inputPath, bool quiet);
