// The interactive end of the two-pin check: the candidates the run left for the user are shown by
// their outlines, and each click on one makes its part. N and P step the view from one group of
// pad-sharing candidates to the next. Escape, the right button or another command ends the pick:
// the candidates left that share no pad become parts, and the run's question goes on over the
// others (offering the pick again) before the run finishes with its summary.
#pragma once

#include "shell/CommandState.h"

class CLayerTable;

// False, and nothing started, when no candidate is left.
// `command` is the run's (3110, 3115): it stays the current command while the pick runs.
bool StartTwoPinSelection(CLayerTable& design, int command);
int TwoPinSelectionViewProc(const tagVIEWEVENT& event);
// The group shown now (0 while no selection runs).
int TwoPinSelectionGroup();
