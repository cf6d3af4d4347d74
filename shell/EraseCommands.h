// Edit > Delete (1470): Delete Item (one item per pick), Delete Window (the items of a window) or
// Delete Group (the select group at once), by the select filter's mode; the "Delete..." entry of
// the view's pop-up menu on the item under the cursor.
#pragma once

#include <cstdint>

#include "shell/CommandState.h"

class CDbItem;

constexpr int kCmdEditDelete = 1470;

// Starts (0) or resumes (1) Delete in the current select mode.
int StartDelete(std::intptr_t restart);
int DeleteItemViewInput(const tagVIEWEVENT& event);
int DeleteWindowViewInput(const tagVIEWEVENT& event);
void EndDelete(std::intptr_t argument);
// The pop-up menu's "Delete..." on the item (layer number, store index).
bool DeletePickedItem(int layer, std::int64_t index);

void RegisterEraseCommands();
