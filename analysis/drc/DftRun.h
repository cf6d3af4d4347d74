// What the test-point run asks of each point before it takes part in a side's checks.
#pragma once

class CLayer;

// The run's side from its outer layer's side value: 1 for 1, 3 for 2, 0 for anything else.
int DftRunSideCode(const CLayer& outerLayer);

// Whether a point of this exposure can be probed in the run of the side code (0: exposed only;
// top: exposed or covered secondary; bottom: exposed or covered primary; any other: never).
bool IsProbeable(int exposure, int sideCode);
