/*
 * Fills a font's table of stroke characters, indexed by codes 0 to 127, from a font file. ReadFont
 * handles the font-wide sizes and, at a CHAR line, passes control to ReadCharacter, which takes
 * lines from the same reader until ECHAR. Both go on after a bad line so that further errors are
 * reported too, and stop at the manager's error limit. The parser therefore has to be made with a
 * job manager.
 */
#include "libs/odb/OdbFont.h"
#include "libs/odb/OdbText.h"

#include "core/Log.h"
#include "core/LogRange.h"
#include "libs/odb/OdbManager.h"

namespace quenby {

COdbFont::COdbFont(STRID n) : name(n) { TRELIS_ASSUME(n != 0); }

// Takes ownership in every case: a character with a code out of range is deleted here, and a
// repeated code replaces and frees the earlier one.
void COdbFont::SetCharacter(int code, COdbFontChar* character)
{
    if (code < 0 || code > 127) {
        ::LogRange("Font", __LINE__);
        delete character;
        return;
    }
    if (!character) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_chars[(std::size_t)code].reset(character);
}

const COdbFontChar* COdbFont::GetCharacter(int code) const
{
    return code >= 0 && code <= 127 ? m_chars[(std::size_t)code].get() : nullptr;
}

int COdbFont::GetCharacterCount() const
{
    int n = 0;
    for (const auto& c : m_chars)
        n += c ? 1 : 0;
    return n;
}

int COdbFont::GetStrokeCount() const
{
    int n = 0;
    for (const auto& c : m_chars)
        n += c ? (int)c->strokes.size() : 0;
    return n;
}

bool COdbFontParser::ReadFont(COdbFont& font)
{
    COdbManager* m = GetManager();
    bool result = true;
    while (ReadLine() != LS_EOF) {
        if (m->errorCount >= COdbManager::MAX_ERRORS) {
            ShowError("Massive errors. Translation aborted.", false);
            return false;
        }
        STRID w = 0;
        if (!GetWord(w, true)) {
            ParseError("Lex error.");
            result = false;
            continue;
        }
        if (Is(w, "XSIZE")) {
            if (!GetSize(font.size.x)) {
                ParseError("Expecting an XSIZE value.");
                result = false;
            }
        } else if (Is(w, "YSIZE")) {
            if (!GetSize(font.size.y)) {
                ParseError("Expecting a YSIZE value.");
                result = false;
            }
        } else if (Is(w, "OFFSET")) {
            if (!GetSize(font.offset)) {
                ParseError("Expecting an OFFSET value.");
                result = false;
            }
        } else if (Is(w, "CHAR")) {
            // Called to move the cursor onto the character, which is then read as a raw byte so
            // that quotes and digits are not treated as tokens. "CHAR A" gives 65.
            TokenAvail();
            const unsigned char code = (unsigned char)*GetCursor();
            auto ch = std::make_unique<COdbFontChar>();
            COdbFontChar* raw = ch.get();
            // Tested before SetCharacter, which would delete the character while raw is still
            // needed below. Here ch keeps it until its strokes have been read.
            if (code > 127) {
                // No slot for it: the strokes are read and dropped.
                ::LogRange("Font", __LINE__);
                ShowError("Font character above code 127 ignored.", true);
            } else {
                font.SetCharacter(code, ch.release());
            }
            if (!ReadCharacter(*raw))
                result = false;
        } else {
            ParseError("Unrecognized data.");
            result = false;
        }
    }
    return result;
}

bool COdbFontParser::ReadCharacter(COdbFontChar& ch)
{
    bool ok = true;
    while (ReadLine() != LS_EOF) {
        if (GetManager()->errorCount >= COdbManager::MAX_ERRORS) {
            ShowError("Massive errors. Translation aborted.", false);
            return false;
        }
        STRID w = 0;
        if (!GetWord(w, true)) {
            ParseError("Lex error.");
            continue;
        }
        if (Is(w, "ECHAR"))
            return ok;
        if (!Is(w, "LINE")) {
            ParseError("Unrecognized font character data.");
            ok = false;
            continue;
        }
        TLine<int> s;
        int width = 0;
        STRID pol = 0, shape = 0;
        // The chain below stops at the first bad field, and a rise in this count is what marks the
        // character as failed. The stroke is stored either way.
        const int before = GetManager()->errorCount;
        if (!GetCoord(s.p1))
            ParseError("Failed to extract starting point.");
        else if (!GetCoord(s.p2))
            ParseError("Failed to extract end point.");
        else if (!GetWord(pol, true))
            ParseError("Expected a polarity indicator.");
        else if (!GetWord(shape, true))
            ParseError("Expected line shape indicator.");
        else if (!GetSize(width))
            ParseError("Expected a line width.");
        s.lead = width;
        ch.strokes.push_back(s);
        if (GetManager()->errorCount != before)
            ok = false;
    }
    // Reached when the file ends before ECHAR, which counts as a failure even if the strokes were
    // good.
    return false;
}

}  // namespace quenby
