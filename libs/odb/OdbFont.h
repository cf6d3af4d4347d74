/*
 * Keeps a font as 128 slots indexed by character code, each owning a list of integer line
 * segments, and declares the parser that fills such a font from a job file by way of the line
 * reader it derives from.
 */
#pragma once
// The job's stroke font (fonts/standard): characters 0 to 127 made of strokes.
#include <array>
#include <memory>
#include <vector>

#include "core/TLine.h"
#include "libs/odb/OdbFileParser.h"

namespace quenby {

class COdbFontChar : public CoreBase {
public:
    const char* GetClassName() const override { return "COdbFontChar"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    std::vector<TLine<int>> strokes;
};

class COdbFont : public CoreBase {
public:
    explicit COdbFont(STRID name);
    const char* GetClassName() const override { return "COdbFont"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    // Takes the character; the one stored under the code before goes.
    void SetCharacter(int code, COdbFontChar* character);
    const COdbFontChar* GetCharacter(int code) const;
    int GetCharacterCount() const;
    int GetStrokeCount() const;

    STRID name;
    TPt<int> size;
    int offset = 0;

private:
    // Indexed directly by code, so valid codes run from 0 to 127. A slot starts null and stays
    // null until a character is stored under its code.
    std::array<std::unique_ptr<COdbFontChar>, 128> m_chars;
};

class COdbFontParser : public COdbFileParser {
public:
    explicit COdbFontParser(COdbManager* manager) : COdbFileParser(manager) {}
    const char* GetClassName() const override { return "COdbFontParser"; }
    bool ReadFont(COdbFont& font);

private:
    bool ReadCharacter(COdbFontChar& ch);
};

}  // namespace quenby
