// Query > Net (2180), Query > User Data (2190) and Query > Extents (2120): the net and user-data
// searches run from their modeless dialogs beside the view (Query Net also by a click on an item
// of the net); the extents list is modal.
#pragma once

#include <cstdint>

struct tagVIEWEVENT;

int StartQueryNet(std::intptr_t restart);
void EndQueryNet(std::intptr_t argument);
int QueryNetViewInput(const tagVIEWEVENT& event);
// The net of the items at the point: with several nets the choice among them; its name goes into
// the dialog's search field. The number highlighted.
int PickNet(int x, int y);
int StartQueryUserData(std::intptr_t restart);
void EndQueryUserData(std::intptr_t argument);
void RegisterQueryNetCommands();
