// Adding break tabs to mill paths and mill circles (2524).
#pragma once

#include "core/StringTable.h"
#include "core/TPt.h"

constexpr int kCmdAddNcMillTab = 2524;

// The remembered answers of the perforation tool question and the perforation error message
// (their "Display this dialog only if shift key is pressed." boxes), for the session.
struct tagMILLTABANSWERS {
    bool toolBoxTicked = false;
    bool toolBoxOk = false;
    bool errorBoxTicked = false;
};
tagMILLTABANSWERS& MillTabAnswers();

class CDbItem;
class CDbMillPath;
class CLayer;
class CMillTab;

// A stitched definition needs a drill of its PerfSize on the layer: without one the user is told
// that it will be added (OK goes on, Cancel refuses); the ticked box reuses the answer until Shift.
bool MillTabPerforationToolReady(const CMillTab& def, CLayer& layer, const CDbItem& item, bool shiftHeld);
// The perforation error at a new stitched tab: kept for the list while a macro runs, else told.
void ReportMillTabPerforationError(CDbMillPath& path, const CMillTab& def, const TPt<int>& first,
                                   const TPt<int>& second, bool shiftHeld);
// A macro's "Tab Perforation Errors" go to the analysis results unless empty.
void CloseMillTabErrorList();

// The item pop-up's tab entries on the clicked mill path: change the tab at the point to the
// definition (2526), delete it (2530), or begin Move with it picked (2528; ends after one move).
bool MillTabPopupChange(CDbItem& item, const TPt<int>& point, STRID name);
bool MillTabPopupDelete(CDbItem& item, const TPt<int>& point);
bool MillTabPopupMove(CDbItem& item, const TPt<int>& point);
// The definition of the mill path's tab at the point (the tool size as tolerance), 0 for none.
STRID MillTabAtPoint(const CDbItem& item, const TPt<int>& point);

void RegisterMillTabCommands();
// Change (2526), Delete (2530) and Move (2528) break tabs.
void RegisterMillTabEditCommands();
