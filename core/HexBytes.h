#pragma once
// Bytes as pairs of hexadecimal digits: how stored records carry free text (titles, font names,
// note texts) inside blank-separated fields.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/TrelisApi.h"

// A number field: the 32-bit pattern in lower-case hexadecimal digits without leading zeros, as
// "%x" writes it (a negative number as its two's complement).
TRELIS_API std::string HexField(std::uint32_t value);

// Two lower-case hexadecimal digits a byte.
TRELIS_API std::string HexEncodeBytes(std::string_view bytes);

// The bytes of the pairs of hexadecimal digits (either case) from the start, up to the first pair
// that is not two digits or a lone last digit, and at most maxBytes bytes. stopped (when given)
// tells whether any of the text was left unread.
TRELIS_API std::string HexDecodeBytes(std::string_view hex,
                                      std::size_t maxBytes = std::numeric_limits<std::size_t>::max(),
                                      bool* stopped = nullptr);
