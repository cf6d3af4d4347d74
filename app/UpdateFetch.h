// The update check's read of the maker's update information.
#pragma once

#include <optional>
#include <string>

// At most the first `limit` bytes of the text at the address; nothing when it cannot be read
// within the time (milliseconds) or the address is not one the network access knows.
std::optional<std::string> FetchUpdateInformation(const std::string& address, std::size_t limit = 10,
                                                  int timeoutMs = 10000);
