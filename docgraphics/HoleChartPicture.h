// A hole chart's drawing: the table laid out and drawn into a scratch layer that becomes one
// custom aperture (the picture, flashed on the drawing layer), and the symbol apertures and
// flashes that mark the drill layer's hits. Live drawings belong to the design's charts (hidden
// D-codes, properties read back); not live ones are static drawings at user D-codes.
#pragma once

#include <cstdint>
#include <string>

#include "core/TPt.h"

class CDbItem;
class CHoleChart;
class CLayer;
class CLayerTable;
struct tagHCFIELD;

// The outline of the laid-out chart (rotation held at 0).
struct tagHCOUTLINE {
    int width = 0;
    int height = 0;
};
tagHCOUTLINE LayoutHoleChart(CHoleChart& chart);

// The table (grid, title, header, rows, library symbols in the Symbol cells) into the layer,
// centred on the anchor; the tools are reloaded from the drill layer first.
bool DrawHoleChartTable(CLayerTable& table, CHoleChart& chart, CLayer& scratch, int pen);

// Makes or remakes the picture flash on the drawing layer.
bool BuildHoleChartImage(CLayerTable& table, CHoleChart& chart, bool live);

// The symbol aperture of a library symbol scaled to the width; d reused when above 0 and free.
int MakeLibrarySymbol(CLayerTable& table, int width, int symbol, int d, const std::string* name, bool temporary);
// The symbol aperture of up to 9 letters, as wide and high as the width.
int MakeLetterSymbol(CLayerTable& table, const CHoleChart& chart, int width, const std::string& letters, int d,
                     const std::string& name, bool live);
// The aperture of a row's Symbol cell.
int MakeRowSymbol(CLayerTable& table, CHoleChart& chart, const tagHCFIELD& cell, bool live);

// One symbol flash for every hit of the drill layer (drill patterns: one per element).
int PlaceHoleChartSymbols(CLayerTable& table, CHoleChart& chart, bool live);
bool PlaceHoleChartSymbol(CLayerTable& table, CHoleChart& chart, CDbItem& hit, const TPt<int>& at, bool live);
// The chart's symbol flashes and their D-codes.
void DeleteHoleChartSymbols(CLayerTable& table, CHoleChart& chart);
// Every flash on the layer whose definition is a drill symbol's, then their D-codes.
void DeleteDrillSymbolFlashes(CLayerTable& table, CLayer& layer);
// Fresh symbol apertures for the chart's existing flashes after a design was read.
void RelinkHoleChartSymbols(CLayerTable& table, CHoleChart& chart, CLayer& drawing);
// The chart's picture item and D-code deleted.
void DeleteHoleChartImage(CLayerTable& table, CHoleChart& chart, bool deleteItem);

// Picture and symbols remade (a frozen chart too; callers skip those).
bool RegenerateHoleChart(CLayerTable& table, CHoleChart& chart);
// Every chart of the list that is not frozen, front to back.
void RefreshHoleCharts(CLayerTable& table);

// A chart drawn by the macro language at the point (not linked): justification 1-4 puts a
// corner of the picture there; sizeOffset is added to the plated tools' sizes while drawing.
// Mode 0 live, 1 not live; a panel design draws never live over the flattened placements.
struct tagHCPLACED {
    bool ok = false;
    int width = 0;
    int height = 0;
};
tagHCPLACED CreateHoleChartAt(CLayerTable& table, CHoleChart& chart, const TPt<int>& at, int justify, int sizeOffset,
                              int drawingLayer, int drillLayer, bool live);
tagHCPLACED CreateHoleChartOnPanelAt(CLayerTable& table, CHoleChart& chart, const TPt<int>& at, int justify,
                                     int sizeOffset, int drawingLayer, int drillLayer);

// Names of the picture and the symbols.
std::string HoleChartImageName(std::uint32_t id);
std::string DrillSymbolName(const std::string& symbol, int tool);
