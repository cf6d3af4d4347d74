// Operator messages and optional stops of NC items: Add Operator Message (1375), Add Optional
// Stop (1376), Change Operator Message (1379), Delete Operator Message (1377) and Delete Optional
// Stop (1378).
#pragma once

class CDbItem;

// The pop-up entries: the command's action on the clicked item at once; false for no NC item.
bool NcOpPopupOperation(int command, CDbItem& item);

void RegisterNcOpMsgCommands();
