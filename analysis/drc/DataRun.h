// The data-information checks (check types 3-29): what each measures or counts on the design or on
// a layer of the run, and the record each makes of the values the layers gave.
#pragma once

#include <cstdint>

class CAnalysisCheck;
class CAnalysisPass;
class CAnalysisSetup;
class CZandroPolyList;
class IDataRunSteps;

// Registers every data check's run and record builder with the analysis.
void RegisterDataCheckRuns();

// Marks the plated drills on the pads they sit on for a run, and takes the marks off after it.
IDataRunSteps& ProgramDataRunSteps();

// One check on one layer (-1: a design check) of the setup's current pass; false stops the layer.
bool RunDataCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber);
// The check's record of what the layers gave, appended to the pass's errors.
bool AddDataRecord(CAnalysisSetup& setup, CAnalysisCheck& check);

// The signed gap of a pad to mask openings: positive apart, 0 touching or crossing an edge,
// negative when one lies wholly inside the other (minus the least distance of their outlines).
int PadToMaskSignedGap(const CZandroPolyList& pad, const CZandroPolyList& openings);
