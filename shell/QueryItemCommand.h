// Query > Item (2140): picks in the drawing view, N and P step along the target's layer, G goes
// to an item by its sequence number; the picked item is highlighted and listed in the properties
// bar.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

int StartQueryItem(std::intptr_t restart);
void EndQueryItem(std::intptr_t argument);
int QueryItemViewInput(const struct tagVIEWEVENT& event);
// A typed sequence number: digits only, bounded; nothing for anything else.
std::optional<int64_t> ParseSequenceNumber(std::string_view text);
void RegisterQueryItemCommand();
