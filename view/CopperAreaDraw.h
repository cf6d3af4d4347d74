// The view's drawing for copper area: a layer drawn solid and undecorated into a band's one-bit
// rows, copper setting bits and clear data clearing them.
#pragma once

#include "fab/CopperArea.h"

ICopperAreaDraw& ViewCopperAreaDraw();
