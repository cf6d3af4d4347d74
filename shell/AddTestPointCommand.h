// Tools > Test Points > Add... (2620): test points added by hand at picked flashes, or at every
// flash of a picked net, on the test-point layer of the chosen side.
#pragma once

#include <cstdint>

#include "shell/CommandState.h"

constexpr int kCmdToolsTestPointAdd = 2620;

// The dispatcher's entry: the layers checked, the "Add Test Points" dialog, then the picking.
void ShowAddTestPointDialog();
int StartAddTestPoints(std::intptr_t restart);
int AddTestPointViewProc(const tagVIEWEVENT& event);
void EndAddTestPoints(std::intptr_t argument);

void RegisterAddTestPointCommand();
