// The placing of test points for a Missing Test Point fix: the probe position of a pad needs the
// test-point library, which stands above the analysis, so the error asks through this port
// (installed by the composition root).
#pragma once

#include <vector>

class CDbItem;
class CLayerTable;

class ITestPointFix {
public:
    virtual ~ITestPointFix();
    // Adds a test point on the side's test layer for each flash that can take one (in order);
    // the number added. Nothing when the side has no test layer.
    virtual int AddTestPoints(CLayerTable& table, bool top, const std::vector<CDbItem*>& flashes) = 0;
};
// Null uninstalls: a fix then places nothing.
void SetTestPointFix(ITestPointFix* fix);
