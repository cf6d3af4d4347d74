#pragma once
// The "Ap Converter" entries of the settings: description, file name and use count.
#include <cstddef>
#include <string>
#include <string_view>

#include "appsvc/Options.h"

// The longest description and the longest file name an entry holds.
inline constexpr std::size_t kMaxApConverterText = 260;
// Description, file name and use count joined by commas, a comma or backslash inside a field
// escaped by a backslash; the parse is its inverse and reads the entries written before the
// escaping alike. False for a text that is no entry.
std::string FormatApConverterEntry(const ApConverterEntry& entry);
bool ParseApConverterEntry(std::string_view text, ApConverterEntry& out);
