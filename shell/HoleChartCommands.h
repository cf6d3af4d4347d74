// Documentation > Drawing > Drill: Add Hole Chart (1070), Delete (1080), Modify (1090), Move
// (1091) and Update Hole Charts (1100), and the operations the view's pop-up menu on a chart
// calls. Every chart is a custom-aperture flash rebuilt from its record.
#pragma once

class CHoleChart;

constexpr int kCmdAddHoleChart = 1070;
constexpr int kCmdDeleteHoleChart = 1080;
constexpr int kCmdModifyHoleChart = 1090;
constexpr int kCmdMoveHoleChart = 1091;
constexpr int kCmdUpdateHoleCharts = 1100;

constexpr const char* kNoNcLayers = "No \"NC\" layers available.";
constexpr const char* kNoDrawingLayers = "No \"Drawing\" layers available.\nCreate?";
constexpr const char* kStrokeFontMissing = "Stroke font not loaded.";
constexpr const char* kHoleChartFrozen = "Hole Chart is frozen, unable to update.";

// Each 1 when the command started.
int StartAddHoleChart();
int StartDeleteHoleChart();
int StartModifyHoleChart();
// With a chart (the pop-up menu's) placement starts at once.
int StartMoveHoleChart(CHoleChart* chart);

// The pop-up menu's operations on one chart.
bool ConfirmDeleteHoleChart(CHoleChart& chart);
bool ModifyHoleChart(CHoleChart& chart);
bool UpdateHoleChart(CHoleChart& chart);

// Every chart that is not frozen remade: after imports, unit changes and NC tool edits.
void RefreshDesignHoleCharts();

void RegisterHoleChartCommands();
