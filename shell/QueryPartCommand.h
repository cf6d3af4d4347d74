// Query > Part (3170): the parts are searched from the modeless Query Part dialog beside the view,
// which stays open while the command runs; ending the command closes it.
#pragma once

#include <cstdint>

int StartQueryPart(std::intptr_t argument);
void EndQueryPart(std::intptr_t argument);
void RegisterQueryPartCommands();
