// Test-point analysis: net by net, whether the test points on the copper layers' flashes are
// enough to test the net; the nets that fall short become the "Test Point Analysis" error list.
#pragma once

#include <functional>
#include <vector>

class CAnalysisError;
class CDbItem;
class CLayerTable;
class ITestPointFix;

// The test points and distinct flash centres of one net on each side (index 0 top, 1 bottom).
struct TestPointTally {
    bool present[2] = {false, false};
    int count[2] = {0, 0};
    int positions[2] = {0, 0};
    // Both sides' single position are the same point (a through-hole pad seen from both sides).
    bool sameCentre = false;
};

// The errors of one net's tally: single-sided each side alone, double-sided both together.
// The caller owns them.
std::vector<CAnalysisError*> ClassifyTestPoints(const TestPointTally& tally, bool doubleSided,
                                                unsigned long long net);

// The run on the design from the netlist check on (command 2642); the number of errors left
// (the macro's $STATUS), 0 when refused, failed or nothing was found. started runs once the
// checks passed, before the work begins (the command's current-command and macro recording).
int RunTestPointAnalysis(CLayerTable& table, const std::function<void()>& started = nullptr);

// The fix's placing of test points: the probe position of each flash, a test point there.
ITestPointFix& ProgramTestPointFix();
