// Which virtual panels repeat their layers. A panel's step is its image offset; the minimum
// spacing only feeds the automatic copies.
#pragma once

struct tagDESIGNENV;

// The design's virtual panel of this number (1-99) repeats its layers: panelized (active flag),
// more than one image and a step that is not zero. The view, the extents and every writer test a
// layer's panel through it.
bool IsVirtualPanelActive(const tagDESIGNENV& env, int panel);
bool IsVirtualPanelActive(int panel);
