// The Copy (1400), Move (1540) and Move Vertex (1646) commands: their select filters, the Item, Group and Window
// variants with their view handlers and destination dialogs, and the pop-up menu's "Copy",
// "Copy Edge" and "Move" of the item under the cursor.
#pragma once

#include <cstdint>

#include "core/TPt.h"

class CDbItem;

// The menus' entries: the select filter, then BeginCopy or BeginMove.
void StartCopyCommand();
void StartMoveCommand();
// The restart entries (the macro executor's too): the variant of the filter's mode.
int BeginCopy(std::intptr_t restart);
int BeginMove(std::intptr_t restart);
// The pop-up menu's entries on the item under the cursor, at the click.
void CopyItemFromMenu(CDbItem& item, const TPt<int>& point);
void CopyEdgeFromMenu(CDbItem& item, const TPt<int>& point);
void MoveItemFromMenu(CDbItem& item, const TPt<int>& point);
// The status-bar buttons' dialogs.
void ShowCopyDestinationDialog();
void ShowMoveDestinationDialog();

// Move Vertex (1646): the select filter (draws and polygons), then BeginMoveVertex.
void StartMoveVertex();
int BeginMoveVertex(std::intptr_t restart);

void RegisterTransferCommands();
