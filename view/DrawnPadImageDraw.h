// The view's drawing for the drawn-pad net matcher: items drawn solid and undecorated, every
// lit pixel a set bit of the picture.
#pragma once

#include "fab/drawn/DrawnPadImage.h"

IDrawnPadImage& ViewDrawnPadImage();
