// Edit > Polyline > Add Slot (1657): the slot's settings asked once, then an edge picked, the
// side chosen with the cursor and the slot cut into it, edge after edge until Esc.
#pragma once

#include <cstdint>

#include "shell/CommandState.h"

int StartEditAddSlot(std::intptr_t restarted);
int EditAddSlotInput(const tagVIEWEVENT& event);
void EndEditAddSlot(std::intptr_t argument);
void EditAddSlotCommand();

void RegisterEditAddSlotCommand();
