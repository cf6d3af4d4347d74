#pragma once
// The coordinate list of a GO or ADD line and its hand-over to an interactive command of the
// program: the points and keys a macro gives in place of the user's clicks and key presses.

#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"

// One entry: a point in database units as the macro gives it (from the design's origin), or a key.
struct tagMACROCOORD {
    bool key = false;
    int keyCode = 0;
    TPt<int> point{0, 0};
    bool operator==(const tagMACROCOORD&) const = default;
};

// A line holds at most this many entries.
constexpr size_t kMaxMacroCoordinates = 50;

// The list of a GO line: values separated by commas (not inside parentheses), read as inches and
// paired into points; "A" makes the following values absolute (the start), "R" relative to the
// previous point; "K" and a character, "K$expression" or K and a quoted decimal or hexadecimal
// number adds a key; "$array(start, end)" adds those elements (1-based). Errors are macro errors.
std::vector<tagMACROCOORD> ParseMacroCoordinates(std::string_view text);
// The list written back in the form the parser reads (absolute points in inches, keys by code).
std::string FormatMacroCoordinates(const std::vector<tagMACROCOORD>& entries);

// Runs an interactive command of the program for a macro line: with the select-group check, in
// select-group mode without a select group the warning "No select Group!" ends the line; the
// command is started and, unless the select group is the command's input (group mode, no
// coordinates), the line's coordinates are fed to it, or the user works it when there are none.
void RunInteractiveFromMacro(int command, std::string_view arguments, bool selectGroupCheck);

// A four-value list (a window's corners): up to four expressions separated by commas, each read as
// inches and converted to database units. True only when exactly four were given.
bool ReadMacroFourValues(std::string_view text, int (&values)[4]);
