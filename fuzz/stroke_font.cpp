// Stroke-font files: the glyphs read from a file are read again the same from the font written
// back in the file's own form.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "appsvc/StrokeFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    tagSTROKEFONT first;
    // The result is not looked at: whatever glyphs the read leaves in the font, even after a
    // refusal, must survive the rewrite.
    ReadStrokeFont(pxfuzz::AsText(data, size), "fuzz.fnt", first);

    std::string text = "#16.4\n";
    for (int c = 0; c < 256; ++c) {
        const auto& ch = first.Chars[static_cast<size_t>(c)];
        pxfuzz::Require(ch.Count == static_cast<int>(ch.Glyph.size()), "count and values differ");
        pxfuzz::Require(ch.Glyph.size() <= kStrokeGlyphMax, "a glyph over the limit");
        // An empty glyph gets no record, yet the last loop still compares it, so a code left out
        // must read back empty.
        if (ch.Glyph.empty())
            continue;
        text += "CHAR:" + std::to_string(c) + "\n";
        for (size_t i = 0; i < ch.Glyph.size(); ++i) {
            char v[8];
            std::snprintf(v, sizeof v, "%04X", static_cast<unsigned>(ch.Glyph[i]));
            text += v;
            // Index 15 of each sixteen ends the line and the others take a comma, so three values
            // give "0001,0002,0003," and the closing FFFF follows on the same line.
            text += (i % 16 == 15) ? "\n" : ",";
        }
        text += "FFFF\n";
    }
    tagSTROKEFONT second;
    pxfuzz::Require(ReadStrokeFont(text, "again.fnt", second) == 0, "the written font is refused");
    for (int c = 0; c < 256; ++c)
        pxfuzz::Require(second.Chars[static_cast<size_t>(c)].Glyph == first.Chars[static_cast<size_t>(c)].Glyph,
                        "a glyph differs", std::to_string(c));
    return 0;
}
