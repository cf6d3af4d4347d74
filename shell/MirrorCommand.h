// The Mirror command (1530): its dialog and select filter, the group and window variants with
// their view handlers, and the pop-up menu's "Mirror..." of one item.
#pragma once

#include <cstdint>

class CDbItem;

// Starts the variant of the filter's mode: the group's with mode 8, the window's with 2 or 4,
// none otherwise; the last dispatched command is 1530 in every case. Also the restart of both.
int StartMirrorCommand(std::intptr_t restart);
// The menu's entry: the dialog (the stored settings while a macro runs), the
// select filter, then StartMirrorCommand. A macro's MIRROR GO starts StartMirrorCommand itself.
void MirrorCommand();
// The pop-up menu's "Mirror..." on the item under the cursor.
void MirrorItemFromMenu(CDbItem& item);

void RegisterMirrorCommand();
