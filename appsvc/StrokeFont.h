#pragma once
// Stroke-font files (*.fnt): per character code a list of 16-bit pen moves, each holding two grid
// points of the character cell (bits 12-15 and 4-7 the rows, 8-11 and 0-3 the columns).
//
//   #16.4            version line: from 16.4 on, character codes are decimal (hexadecimal before)
//   CHAR:65          a character header
//   8024,2484,FFFF   its values, separated by commas, ended by FFFF (more lines may follow)

#include <string>
#include <string_view>

#include "appsvc/Env.h"

constexpr std::size_t kStrokeFontLineMax = 254;
constexpr std::size_t kStrokeGlyphMax = 1024;

// Reads a font file's text into the font's 256 entries. Lines that do not fit (too long, a code
// that is no number, a glyph of more than 1,024 values) are logged with the file and line and
// skipped; a code of 256 or more ends the reading. Returns the number of lines refused.
int ReadStrokeFont(std::string_view text, const std::string& fileName, tagSTROKEFONT& font);

// Reads one font file into a new font named after the file (without folder and extension) and
// appends it to the environment's fonts; false when the file cannot be read.
bool LoadStrokeFont(const std::string& path);

// Loads every *.fnt file of the folder in name order, reporting each that fails ("Can't load
// stroke font: "); returns the number loaded.
int LoadStrokeFonts(const std::string& folder);
