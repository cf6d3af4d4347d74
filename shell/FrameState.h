// The main window's state record, read from the design, the environment and the undo store at
// the moment of an update (appsvc/FrameRules.h turns it into enabled commands and pane texts).
#pragma once

#include "appsvc/FrameRules.h"

tagFRAMESTATE CurrentFrameState();
