// color.rgb: the colours and palette read from a file are read again the same from the table
// written back in the file's own form.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "appsvc/Color.h"

// Feeds the input to one colour table, writes that table out as an [RGB] section of named colours
// and a [Colors] section of palette slots, and loads the text into a second table to compare the
// two. The first read's result is dropped, so a refused input still goes round with whatever the
// table then holds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    CColorTable first;
    first.Read(pxfuzz::AsText(data, size), "fuzz.rgb");

    std::string text = "[RGB]\n";
    int named = 0;
    // Stops at the first entry without a name, as the name is dereferenced below; named then
    // bounds the comparison.
    for (int i = 0; i < kNamedColorCount && first.entries[static_cast<size_t>(i)].name; ++i, ++named) {
        const auto& e = first.entries[static_cast<size_t>(i)];
        // Lowest byte first: 0xFF8040 is written as "64 128 255".
        text += std::to_string(e.rgb & 0xFF) + " " + std::to_string((e.rgb >> 8) & 0xFF) + " " +
            std::to_string((e.rgb >> 16) & 0xFF) + " " + *e.name + "\n";
    }
    text += "[Colors]\n";
    for (int k = 0; k < kPaletteSlots; ++k) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x",
                      static_cast<unsigned>(first.ColorFromIndex(first.palette[static_cast<size_t>(k)])));
        text += hex;
        text += "\n";
    }
    CColorTable second;
    pxfuzz::Require(second.Read(text, "again.rgb") == 0, "the written table is refused");
    for (int i = 0; i < named; ++i) {
        pxfuzz::Require(second.entries[static_cast<size_t>(i)].name == first.entries[static_cast<size_t>(i)].name,
                        "a colour name differs", *first.entries[static_cast<size_t>(i)].name);
        pxfuzz::Require(second.ColorFromIndex(i) == first.ColorFromIndex(i), "a colour differs",
                        *first.entries[static_cast<size_t>(i)].name);
    }
    // Slots were written as resolved colours, so colours are compared here, not the stored
    // indices.
    for (int k = 0; k < kPaletteSlots; ++k)
        pxfuzz::Require(second.ColorFromIndex(second.palette[static_cast<size_t>(k)]) ==
                            first.ColorFromIndex(first.palette[static_cast<size_t>(k)]),
                        "a palette colour differs", std::to_string(k));
    // Runs one step past both ends, -1 and kColorCount, to try the out-of-range indices too.
    for (int i = -1; i <= kColorCount; ++i)
        (void)first.Name(i);
    (void)first.NearestGrey(5);
    return 0;
}
