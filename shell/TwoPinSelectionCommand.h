// The interactive end of the two-pin check: the candidates the run left for the user are shown by
// their outlines, and each click on one makes its part. Page Down and Page Up step the view from
// one group of pad-sharing candidates to the next; End makes the candidates left that share no
// pad and finishes the run; Escape drops the candidates left (the parts made stay).
#pragma once

#include "shell/CommandState.h"

class CLayerTable;

// False, and nothing started, when no candidate is left.
bool StartTwoPinSelection(CLayerTable& design);
int TwoPinSelectionViewProc(const tagVIEWEVENT& event);
// The group shown now (0 while no selection runs).
int TwoPinSelectionGroup();
