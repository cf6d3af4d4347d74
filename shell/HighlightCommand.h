// Query > Highlight (2130): the current select filter shown for the command, then every item it
// accepts highlighted; changing the filter while the command waits searches again.
#pragma once

#include <cstdint>

int StartHighlight(std::intptr_t restart);
void EndHighlight(std::intptr_t argument);
int HighlightViewInput(const struct tagVIEWEVENT& event);
void RegisterHighlightCommand();
