// Assembly > Parts > Delete (3160): part blocks taken out of the design, picked one at a time or
// every part inside a window, each time after a confirmation unless prompts are switched off. The
// found parts are held by their ids, so a part that goes meanwhile is passed over, and a part with
// two instances in the window is deleted once.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TRct.h"

class CLayerTable;
class CPartBlock;

constexpr int kCmdDeleteParts = 3160;

// One part: unless doNotAsk, the question "Delete selected part?" (shown in the view first when
// asked); then the part block is deleted and counted. With redraw the navigator's parts and nets
// are rebuilt and the view redrawn. False for a null part or any answer but Yes.
bool DeletePart(CLayerTable& design, CPartBlock* part, bool doNotAsk, bool showFirst, bool redraw);

// The parts the command deleted in its current run (the macro status at its end).
int DeletedPartCount();
// The command's prompt switch (off: no question), kept for the run of the program.
bool& DeletePartsPromptsOff();
// The ids of the part blocks inside the window (or, crossing, touching it) on a side the view
// shows, each once, in block order. Parts are found by their box: pads and placed outline.
std::vector<int32_t> CollectPartsInWindow(CLayerTable& design, const TRct<int>& window, bool crossing);

int StartDeleteParts(std::intptr_t restart);
void EndDeleteParts(std::intptr_t argument);
void RegisterDeletePartsCommand();
