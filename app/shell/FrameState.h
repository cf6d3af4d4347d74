// The main window's state record, read from the design, the environment and the undo store at
// the moment of an update (app/FrameRules.h turns it into enabled commands and pane texts).
#pragma once

#include "app/FrameRules.h"

tagFRAMESTATE CurrentFrameState();
