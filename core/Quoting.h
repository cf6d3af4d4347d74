#pragma once
// The one quoting rule of every quoted field the program writes and reads: the design file, the
// design writer of the CAD imports, settings and lists.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/TrelisApi.h"

// The text between the first quote and its match, unescaped; with no opening quote the whole text.
// end (optional) receives the offset behind the closing quote (or the end of the text).
TRELIS_API std::string ExtractQuoted(std::string_view text, std::size_t* end = nullptr);
TRELIS_API std::string StripQuotes(std::string_view text);
// Backslash before every backslash, double and single quote, control characters as "\xHH", all
// in double quotes; ExtractQuoted undoes each.
TRELIS_API std::string QuoteString(std::string_view text);

// Whether a field reader takes the text back as it is, written without quotes: not empty, not a
// lone "-", no blank at either end, no backslash at the end (a continuation), and none of the
// comment mark, a double quote, a brace or a control character.
TRELIS_API bool ReadsBackBare(std::string_view text);

// A field of a one-line record: line ends become blanks (the record stays one line when read by
// readers that take a quoted field as it stands), then QuoteString.
TRELIS_API std::string QuotedField(std::string_view text);
