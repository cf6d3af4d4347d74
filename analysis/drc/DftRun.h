// The test-point run of an analysis pass: each board side's test points as flashes on a scratch
// layer, indexed, and every selected test-point check of the pass on them.
#pragma once

class CAnalysisSetup;
class CLayer;
class IDftRun;

// The run's side from its outer layer's side value: 1 for 1, 3 for 2, 0 for anything else.
int DftRunSideCode(const CLayer& outerLayer);

// Whether a point of this exposure can be probed in the run of the side code (0: exposed only;
// top: exposed or covered secondary; bottom: exposed or covered primary; any other: never).
bool IsProbeable(int exposure, int sideCode);

// The run of the current pass; false when the analysis must stop (out of memory, abort, other
// failures). Without external nets it does nothing and succeeds.
bool RunDft(CAnalysisSetup& setup);

// The analysis framework's port to this run (installed by the composition root).
IDftRun& ProgramDftRun();
