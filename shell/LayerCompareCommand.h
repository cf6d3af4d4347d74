// Analysis > Layer Compare: the list dialog, then the compare of its pairs at once, or inside a
// window the user drags when the window option is on.
#pragma once

#include "layers/LayerCompareEntries.h"

// The pairs and options a window compare runs with once its window is given; kept until the
// next Layer Compare with the window option.
struct tagLAYERCOMPAREWINDOWRUN {
    CLayerComparisonEntries entries;
    bool window = false;
    bool selectGroup = false;
};
tagLAYERCOMPAREWINDOWRUN& LayerCompareWindowRun();

// While a macro runs the dialog is not shown: the compare settings' pair runs with the kept options.
void RunLayerCompareCommand();
// Registered once by the composition root.
void RegisterLayerCompareCommand();
