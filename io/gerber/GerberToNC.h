// Gerber to NC: every Gerber item of a source layer copied onto an NC layer through the items'
// own conversion, into the NC tool table chosen or made for it; with the dialog's layer checks.
#pragma once

#include <string>
#include <string_view>

class CLayerTable;

// The name that asks for a new table.
constexpr const char* kNewToolTableChoice = "<New Table>";

// A source may be any layer type but NC, Composite and External Net.
bool IsGerberToNcSourceType(int type);
// The layers the dialog offers first (0-based), -1 when there is none: the current layer when it
// fits, else the first non-empty Top or Bottom layer, else the first non-empty source layer; the
// target: the current layer when it is empty or NC, else the first such layer.
int DefaultGerberToNcSource(CLayerTable& design, int current);
int DefaultGerberToNcTarget(CLayerTable& design, int current);
// The dialog's OK check of 0-based layer numbers: empty when they may be used, else the warning
// ("Invalid source layer number.", "Invalid source layer type.", "Invalid target layer
// number.", "Invalid target layer type.").
std::string CheckGerberToNcLayers(CLayerTable& design, int source, int target);

// The conversion. The target becomes an NC layer when it is empty; a non-empty layer that is not
// NC is refused with a warning. The target keeps its tool table, else takes the named one, else
// (no name, or the new-table choice) a new table named from "GerberToNC". Every flash, draw,
// arc, polygon and text of the source is converted, in one undo step; the counts are logged.
// False when nothing could be converted for one of the reasons above.
bool ConvertGerberToNC(CLayerTable& design, int source, int target, std::string_view tableName);
