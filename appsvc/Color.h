#pragma once
// The colour table: 1,024 named colours that every stored colour indexes (layer colours, the
// background, highlights, parts), and the 32-slot palette the colour pickers offer. Both are read
// at start-up from color.rgb. Colours are 0x00BBGGRR.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ScreenTypes.h"

constexpr int kColorCount = 1024;
constexpr int kNamedColorCount = 992;  // entries 0-991: the file's RGB section
constexpr int kPaletteSlots = 32;  // entries 992-1023 hold the palette's own copies
constexpr int kPaletteBase = kNamedColorCount;
constexpr std::size_t kColorLineMax = 79;

struct tagCOLORENTRY {
    std::optional<std::string> name;
    bool defined = false;
    std::uint32_t rgb = 0;
};

class CColorTable {
public:
    std::array<tagCOLORENTRY, kColorCount> entries{};
    std::array<int, kPaletteSlots> palette{};

    // Empties the table (the palette keeps its indexes) and reads a color.rgb text. Lines that do
    // not fit are logged, naming the file and line, and skipped. Returns the number refused.
    int Read(std::string_view text, const std::string& fileName);

    // 0 for no text or an unknown name; "0x" + hexadecimal RGB finds the colour (palette copies
    // first) or defines a free named entry with it (0 when the table is full).
    int IndexFromName(const char* text);
    // The first entry with the RGB, else a newly defined free entry; -1 when the table is full.
    int IndexFromRgb(std::uint32_t rgb);
    // Black for an index outside the table.
    std::uint32_t ColorFromIndex(int index) const;
    // The entry's name or "%#x" of its colour ("0x0" for black); "" outside the table.
    std::string Name(int index) const;
    // The name (or "%#x" text) of the first entry with the colour; none when no entry has it.
    std::optional<std::string> NameFromRgb(std::uint32_t rgb) const;
    // The nearest grey by luminance ("black" for a luminance of 0).
    int NearestGrey(int index);
    // The first entry of that name, case ignored.
    std::optional<int> FindName(std::string_view name) const;

private:
    int DefineFree(std::uint32_t rgb);
    void SetPaletteDefaults();
};

// The program's colour table (a session value).
CColorTable& ProgramColors();

// Reads color.rgb of the application data folder (the copy the program ships when the folder has
// none). A missing file gives a warning box and leaves the table as it was.
bool LoadColorTable();

// The palette slot's colour index; unless exact, a colour that equals the design's background is
// replaced by the next slot's (slot 31 wraps to 0). A slot outside 0-31 is refused: -1.
int GetPaletteColor(int slot, bool exact);
// A colour index whose colour is the background's becomes the next palette slot's, as the palette
// hands out colours; any other index is given back.
int ColorOffBackground(int index);
int ColorIndexFromRgb(std::uint32_t rgb);
std::uint32_t ColorFromIndex(int index);
std::string ColorName(int index);
std::optional<std::string> ColorNameFromRgb(std::uint32_t rgb);
// round(0.59 G + 0.3 R + 0.11 B); with greysOnly, 0 for a colour that is not a grey.
int Luminance(std::uint32_t rgb, bool greysOnly);
int NearestGrey(int index);
// Mean of R, G and B above 199, or yellow.
bool IsLightColor(std::uint32_t rgb);

// The colour picker: 32 swatches (control 118 + slot, column slot / 4, row slot % 4) that open beside
// an anchor rectangle. The window side shows it; this is what it does.
class CPalettePicker {
public:
    // Placement 0: top-left at the anchor's bottom-right; 1: left of the anchor, below it; 2: left
    // of it, above it; 3: right of it, above it; 4: below it, right edges aligned.
    CPalettePicker(int placement, const CRect& anchor, int currentIndex);

    static int SwatchControl(int slot) { return 118 + slot; }
    static int SwatchColumn(int slot) { return slot / 4; }
    static int SwatchRow(int slot) { return slot % 4; }

    // Where a picker of this size opens.
    CRect Place(int width, int height) const;
    int FocusSlot() const { return m_focus; }
    void Focus(int slot);
    // The swatch's colour.
    std::uint32_t SwatchColor(int slot) const;
    // A click on a swatch: its palette index. Enter: the focused one's (a keyboard choice).
    // Escape: -1.
    int Click(int slot);
    int Enter();
    int Escape() { return -1; }
    bool ChoseByKeyboard() const { return m_keyboard; }
    // The user gave a swatch a colour of their own: it becomes the slot's palette copy.
    void SetCustomColor(int slot, std::uint32_t rgb);

private:
    int m_placement;
    CRect m_anchor;
    int m_focus = 0;
    bool m_keyboard = false;
};

// The colour swatch pop-up beside an anchor (screen pixels) with the current colour's slot
// focused: the chosen palette index, or -1 when cancelled. A placement outside 0-4 opens as 0.
// With byKeyboard: whether the choice was made from the keyboard.
int PickPaletteColor(const CRect& anchor, int placement, int currentIndex, bool* byKeyboard = nullptr);

// The colour table as the option store and the lower libraries reach it (an index without a
// colour has no name there).
class IColorTable;
IColorTable& ProgramColorTablePort();
