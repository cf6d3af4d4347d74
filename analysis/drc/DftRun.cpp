#include "analysis/drc/DftRun.h"

#include "layers/Layer.h"

int DftRunSideCode(const CLayer& outerLayer)
{
    switch (outerLayer.Side) {
    case 1:
        return 1;
    case 2:
        return 3;
    default:
        return 0;
    }
}

bool IsProbeable(int exposure, int sideCode)
{
    switch (sideCode) {
    case 0:
        return exposure == 1;
    case 1:
        return exposure == 1 || exposure == 3;
    case 3:
        return exposure == 1 || exposure == 2;
    default:
        return false;
    }
}
