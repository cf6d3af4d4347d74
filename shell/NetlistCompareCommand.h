// Analysis > Netlist Compare... (1000): "External Netlist Comparison" over the compare settings,
// then, after Run, the compare; and Tools > Netlist > Apply External Net Names (2565).
#pragma once

constexpr int kCmdAnalysisNetCompare = 1000;
constexpr int kCmdToolsNetlistApplyNames = 2565;

// Without external nets the compare's own warning; false when the dialog did not end with Run.
bool NetlistCompareCommand();
// Tools > Test Points > From External Nets... (2631): the dialog, then after OK the creation.
constexpr int kCmdToolsTestPointFromExtNets = 2631;
bool TestPointsFromExtNetsCommand();
// Tools > Test Points > Setup... (2632) and Generate... (2630): the dialogs; after the
// generation dialog's OK the generation. False when the dialog was cancelled.
constexpr int kCmdToolsTestPointGenerate = 2630;
constexpr int kCmdToolsTestPointSetup = 2632;
bool TestPointSetupCommand();
bool TestPointGenerateCommand();
// The test-point dialogs' macro records after their OK, each a block of its settings: Test Setup
// (TESTPOINTSETUP, also when opened from the generation dialog), Probe Setup
// (TESTPOINTPROBESETUP) and Probe Properties (TESTPOINTPROBETABLE).
void RecordTestSetup();
void RecordProbeSetup();
void RecordProbeTable();
void RegisterNetlistCompareCommands();
// Tools > Test Points > Test Fixture > Snap To Grid (2635): nothing in record-only mode.
constexpr int kCmdToolsTestPointSnap = 2635;
bool TestPointSnapCommand();
// Tools > Test Points > Test Fixture > Save Files... (2660): the snap check, the dialog, then the
// fixture files (not in record-only mode). False when refused or cancelled.
constexpr int kCmdToolsTestPointSave = 2660;
bool TestPointSaveCommand();
