// Add Test Point: test points added by hand to a test-point layer that a generation made, at one
// picked flash (By Flash) or at every flash of a picked item's net (By Net), on one side.
#pragma once

#include <string>

#include "core/TPt.h"

class CLayer;
class CLayerTable;
struct tagTESTPOINTSETTINGS;

// The command's run: the side's signal layer and the count added since it started. Its choices
// live in the test-point settings: the By Flash option and the current test layer's side.
struct tagADDTESTPOINT {
    CLayer* signal = nullptr;
    int count = 0;
};
tagADDTESTPOINT& AddTestPointState();

// Each active side's test-point layer exists and holds items; else the warning "Test Point layer
// not previously generated or is empty." (severity -3) and false.
bool TestPointLayersReady(const CLayerTable& table, const tagTESTPOINTSETTINGS& settings);

// The command's opening with the design's settings: the layers ready (always from the macro
// editor), then a stored test layer that is not a layer replaced by the active side's.
bool PrepareAddTestPoints(const CLayerTable& table, bool macroEditor);

// "Add Test Points" (dialog 5370): method and side, with the sides' test layers as "L%d:%s", or
// "Undefined" (shown disabled) for a side without one.
class CTPAddDlg {
public:
    static constexpr int kDialogId = 5370;
    static constexpr const char* kTitle = "Add Test Points";
    explicit CTPAddDlg(const CLayerTable& table);
    bool byFlash = true;
    // The checked side; neither when no side has an active test layer.
    bool top = false, bottom = false;
    std::string topLayerName, bottomLayerName;
    bool topLayerDefined = false, bottomLayerDefined = false;
    void Ok();
};

// The method and side of the settings.
bool AddTestPointsByFlash();
bool AddTestPointsOnTop();

// The side's test-point layer of the state, or null.
CLayer* AddTestPointLayer(CLayerTable& table, const tagTESTPOINTSETTINGS& settings);
// Starts a run: the side's signal layer (false when there is none) and the count 0.
bool BeginAddTestPoints(CLayerTable& table);
// 1 when a test point was added at the flash under the point, else 0 (with the reason shown).
int AddTestPointAtFlash(CLayerTable& table, const TPt<int>& point);
// The number of test points added to the flashes of the net of the item under the point. Outside
// a macro the user confirms first and refusals are shown.
int AddTestPointsForNet(CLayerTable& table, const TPt<int>& point);
// A pick of the running command: the number added, also counted in the state.
int AddTestPointAt(CLayerTable& table, const TPt<int>& point);
// Ends a run: the count (the macro's $STATUS) returned, the signal layer forgotten, the count reset.
int EndAddTestPointRun();
