// Names in the footprint library: the counter suffix of generated footprint names, the letters of
// BGA rows, the small text tests the naming code shares, the base name of a generated name, and
// the notes of a footprint. The operations on the model itself (unique footprint and device
// names, default names, pin display names, pin-name kinds, renaming and the uniqueness checks) are
// members of the library classes (FootPrintLibrary.h); their bodies live in FootPrintNaming.cpp.
//
// Names are compared exactly (case-sensitive) against the footprints and devices not deleted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CPropertyManager;

// The letter counter: 0-25 give A-Z; two letters from 26 (26 BA, 51 BZ, 675 ZZ: the first of two
// letters is never A); from 676 the run of leading letters counts the thousands of 676 from A (A,
// B, ..., Z, AA, AB, ...) and two letters follow (676 AAA, 702 ABA, 18,251 ZZZ, 18,252 AAAA), so
// every counter has letters of its own however large it grows. Negative counters give "".
std::string LetterCounterText(std::int64_t counter);
// The suffix of the counter-th generated name (from 0): the "FP Name Suffix Prefix" setting, then
// the counter as letters ("FP Name Suffix Alphabetic" set) or as the decimal number counter + 1.
std::string GetNameCounterText(std::int64_t counter);

// The letters of BGA row r (from 0) over the alphabet (null or empty: A-Z): with double-letter rows
// one letter repeated (A ... Z, AA, BB, ...), else spreadsheet columns (A ... Z, AA, AB, ...). The
// setting "BGA Pins AA, BB, ..." decides when doubleLetters is not given. A negative row, and a
// row whose repeated letter would run past kMaxBGARowLetters, give "".
constexpr std::size_t kMaxBGARowLetters = 1000;
std::string GetBGARowName(std::int64_t row, const char* alphabet = nullptr);
std::string GetBGARowName(std::int64_t row, const char* alphabet, bool doubleLetters);

// The run of ASCII letters that starts the text.
std::string GetLeadingLetters(std::string_view text);
// Not empty and only ASCII letters (digits).
bool IsAllLetters(std::string_view text);
bool IsAllDigits(std::string_view text);

// The name without a generated suffix: for a name with an underscore that is not its first
// character, the text after the last underscore, less every occurrence of the suffix prefix, is
// judged: all letters (alphabetic suffixes) or all digits (numeric ones) cuts the name before that
// underscore. Every other name, the empty one included, is returned unchanged.
std::string BaseFootPrintName(std::string_view name);
std::string BaseFootPrintName(std::string_view name, std::string_view suffixPrefix, bool alphabetic);
// The text before the last "_", or the whole name without one.
std::string NamePrefix(std::string_view name);

// The first candidate(i), i = 0, 1, ..., that is not taken, trying at most `tries` candidates;
// nothing (and a log line naming the base) when every one tried is taken. The library's searches
// give as many tries as there are names that could be in the way, plus one, so they always find
// one; the bound keeps a fault elsewhere from turning into a loop that never ends.
std::optional<std::string> FirstFreeName(const std::function<std::string(std::int64_t)>& candidate,
                                         const std::function<bool(const std::string&)>& taken, std::int64_t tries,
                                         std::string_view base);

// The pin-name check lists at most this many pairs of one footprint; the rest are counted in a
// log line (a footprint of thousands of pins all named alike would otherwise list millions).
constexpr std::size_t kMaxPinNamePairs = 100000;

// ---- notes: the user properties "Note 1", "Note 2", ... of a footprint, one line each

constexpr std::size_t kMaxNoteLength = 1000;

// The values of every text property of the owner in list order, joined by "\r\n".
std::string GetNotesText(const CPropertyManager& owner);
// Replaces the owner's notes by the non-empty trimmed lines of the text (split at CR LF, LF or
// CR). A line longer than kMaxNoteLength asks whether to cut it (no question while a macro runs):
// Cancel returns false and changes nothing.
bool SetNotesFromText(CPropertyManager& owner, std::string_view text);
