/*
 * Feeds colour tables as text to the program's colour table and checks what each lookup returns.
 * [RGB] lines fill the named entries from index 0, [Colors] lines fill the palette slots, and each
 * slot set that way gets its own entry from kPaletteBase on. Lookups by name, index or value, the
 * background check, the greys and the picker all work on this one shared table. A test therefore
 * reads its text before anything else, and some lookups add entries as a side effect.
 */
#include "AppFixture.h"
#include "appsvc/Color.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "core/Log.h"
#include "platform/Paths.h"

#include <fstream>

namespace {

class ColorTest : public AppTest {
protected:
    static CColorTable& Table() { return ProgramColors(); }
    // Returns 0 when the text was accepted and 1 when a line was refused. The file name is there
    // for the messages, which read like color.rgb(2).
    static int Read(const std::string& text) { return Table().Read(text, "color.rgb"); }
    static bool Logged(const std::string& part)
    {
        for (const auto& e : LogEntries())
            if (e.text.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// Seven colours at indexes 0 to 6, so 7 is the first free entry. The comment and the blank line
// take no index, and the CR LF line ends must not end up in the names.
const char* const kSmallTable = "# comment\r\n"
                                "\r\n"
                                "[RGB]\r\n"
                                "255 0 0 red\r\n"
                                "0 255 0 green\r\n"
                                "0 0 255 blue\r\n"
                                "255 255 0 yellow\r\n"
                                "0 0 0 black\r\n"
                                "128 128 128 mid grey\r\n"
                                "200 200 200 light grey\r\n";

TEST_F(ColorTest, RgbLinesFillTheTableInOrder)
{
    EXPECT_EQ(Read(kSmallTable), 0);
    // Values keep red in the lowest byte and blue in the highest: "255 0 0" becomes 0x0000FF and
    // "0 0 255" becomes 0xFF0000.
    const std::pair<int, std::uint32_t> cases[] = {{0, 0x0000FFu}, {1, 0x00FF00u}, {2, 0xFF0000u},
                                                   {3, 0x00FFFFu}, {4, 0u},        {5, 0x808080u}};
    for (const auto& [index, rgb] : cases)
        EXPECT_EQ(ColorFromIndex(index), rgb) << index;
    EXPECT_EQ(ColorName(5), "mid grey");  // names hold blanks
    EXPECT_EQ(ColorFromIndex(1024), 0u);
    EXPECT_EQ(ColorFromIndex(-1), 0u);
    EXPECT_EQ(ColorName(1024), "");
    EXPECT_EQ(Table().IndexFromName("GREEN"), 1);
    // An unknown or null name gives 0, which is also the index of red here. A caller cannot tell
    // the two apart from the result.
    EXPECT_EQ(Table().IndexFromName("mauve"), 0);
    EXPECT_EQ(Table().IndexFromName(nullptr), 0);
}

TEST_F(ColorTest, ASessionResetEmptiesTheTableAndItFillsAgain)
{
    ASSERT_EQ(Read(kSmallTable), 0);
    ASSERT_EQ(Table().IndexFromName("0x123456"), 7);  // a free entry defined by name
    ResetSession();
    // Samples the first and last named entries, the one added by name, the first palette copy and
    // the very last entry, so a reset that clears just part of the table is noticed.
    for (int i : {0, 5, 7, kPaletteBase, kColorCount - 1}) {
        const tagCOLORENTRY& e = Table().entries[static_cast<std::size_t>(i)];
        EXPECT_FALSE(e.name) << i;
        EXPECT_FALSE(e.defined) << i;
        EXPECT_EQ(e.rgb, 0u) << i;
    }
    for (int slot : Table().palette)
        EXPECT_EQ(slot, 0);
    EXPECT_EQ(Table().IndexFromName("green"), 0);
    EXPECT_EQ(Read(kSmallTable), 0);
    EXPECT_EQ(Table().IndexFromName("green"), 1);
    EXPECT_EQ(ColorName(5), "mid grey");
}

TEST_F(ColorTest, HexNamesFindPaletteCopiesFirstAndFillFreeEntries)
{
    // Each [Colors] line sets the next slot: red goes to slot 0 and 0x00ff00 to slot 1. Both get
    // copies above kPaletteBase, and the named entries stay as they are.
    Read(std::string(kSmallTable) + "[Colors]\r\nred\r\n0x00ff00\r\n");
    EXPECT_EQ(Table().palette[0], kPaletteBase);
    EXPECT_EQ(ColorFromIndex(kPaletteBase), 0x0000FFu);
    EXPECT_EQ(ColorName(kPaletteBase), "0xff");  // the unnamed copy of red
    EXPECT_EQ(ColorFromIndex(kPaletteBase + 1), 0x00FF00u);
    EXPECT_EQ(Table().IndexFromName("0x00FF00"), kPaletteBase + 1);  // the palette copy first
    // Slots the palette section leaves out keep their defaults.
    EXPECT_EQ(Table().palette[2], Table().IndexFromName("red"));
    EXPECT_EQ(Table().palette[3], Table().IndexFromName("yellow"));

    const int added = Table().IndexFromName("0x123456");
    EXPECT_EQ(added, 7);  // the first undefined named entry
    EXPECT_EQ(ColorName(added), "0x123456");
    // A lookup by value also claims a free entry when nothing matches: 7 was taken just above, so
    // this colour gets 8.
    EXPECT_EQ(ColorIndexFromRgb(0x654321u), 8);
    // By value the named entry is found, although slot 0's copy at kPaletteBase has the same
    // colour. A lookup by hex name prefers the copy.
    EXPECT_EQ(ColorIndexFromRgb(0x0000FFu), 0);
    EXPECT_EQ(ColorNameFromRgb(0xFF0000u), "blue");
    EXPECT_EQ(ColorNameFromRgb(0xABCDEFu), std::nullopt);
    EXPECT_EQ(ColorName(4), "black");
}

TEST_F(ColorTest, AFullTableGivesZeroOrMinusOne)
{
    std::string text = "[rgb]\n";
    // Writes five lines more than fit, 997 in all. Splitting i over the first two numbers keeps
    // the colours distinct: 300 gives "44 1 7".
    for (int i = 0; i < kNamedColorCount + 5; ++i)
        text += std::to_string(i % 256) + " " + std::to_string(i / 256) + " 7 c" + std::to_string(i) + "\n";
    // Too many colours is not a refusal: the result is still 0, the surplus is logged and dropped,
    // and c991 is the last one kept.
    EXPECT_EQ(Read(text), 0);
    EXPECT_EQ(ColorName(kNamedColorCount - 1), "c991");
    EXPECT_TRUE(Logged("more than 992 colours"));
    EXPECT_EQ(Table().IndexFromName("c995"), 0);
    // With no free entry left, a new colour fails differently by route: 0 by name, -1 by value.
    EXPECT_EQ(Table().IndexFromName("0xabcdef"), 0);
    EXPECT_EQ(ColorIndexFromRgb(0xABCDEFu), -1);
}

TEST_F(ColorTest, BadLinesAreRefusedNamingFileAndLine)
{
    // The line number counts from 1 over the whole text, section headers and ignored lines
    // included. In the overlong-name case a stray line, the header and a good colour come first,
    // which makes it 4.
    const std::pair<const char*, const char*> cases[] = {
        {"[RGB]\n256 0 0 red\n", "color.rgb(2)"},
        {"[RGB]\n-1 0 0 red\n", "color.rgb(2)"},
        {"[RGB]\n1 2 red\n", "color.rgb(2)"},
        {"[RGB]\n1 2 3\n", "color.rgb(2)"},
        {"[RGB]\n1 2 3red\n", "color.rgb(2)"},
        {"[RGB]\n99999999999999 2 3 x\n", "color.rgb(2)"},
        {"x\n[RGB]\n1 2 3 a\n1 2 3 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n",
         "color.rgb(4)"},
        {"[RGB]\n1 2 3 a\n[Colors]\nno such colour\n", "color.rgb(4)"},
        {"[RGB]\n1 2 3 a\n[Colors]\n0xZZ\n", "color.rgb(4)"},
    };
    for (const auto& [text, where] : cases) {
        // Cleared for each case, because several expect the same place and an older entry would
        // satisfy the search.
        ResetLogList();
        EXPECT_EQ(Read(text), 1) << text;
        EXPECT_TRUE(Logged(where)) << text;
    }
    // Lines before the first section and in other sections are ignored.
    EXPECT_EQ(Read("1 2 3 before\n[Other]\n4 5 6 other\n[RGB]\n7 8 9 kept\n"), 0);
    EXPECT_EQ(ColorName(0), "kept");
    EXPECT_FALSE(Table().entries[1].defined);
}

TEST_F(ColorTest, PaletteColorsAvoidTheBackground)
{
    Read(std::string(kSmallTable) + "[Colors]\nred\ngreen\n");
    Table().palette[31] = Table().IndexFromName("black");
    GetDesignEnv().BkColor = Table().IndexFromName("black");
    // Slot 31 has the background's colour, so the first slot is given instead. With true the clash
    // is accepted and the slot's own entry comes back.
    EXPECT_EQ(GetPaletteColor(31, false), Table().palette[0]);
    EXPECT_EQ(GetPaletteColor(31, true), Table().palette[31]);
    EXPECT_EQ(GetPaletteColor(1, false), Table().palette[1]);
    GetDesignEnv().BkColor = Table().IndexFromName("red");  // slot 0's copy has the same colour
    // Colours are compared, not indexes: the background is the named red at 0 and the slot holds a
    // copy at kPaletteBase, yet they clash and slot 1 is used.
    EXPECT_EQ(GetPaletteColor(0, false), Table().palette[1]);

    const long errors = GetLogErrorCount();
    // Slots run from 0 to 31. A number outside gives -1 even with true, and logs one error for
    // each call.
    EXPECT_EQ(GetPaletteColor(32, false), -1);
    EXPECT_EQ(GetPaletteColor(-1, true), -1);
    EXPECT_EQ(GetLogErrorCount(), errors + 2);
}

TEST_F(ColorTest, LuminanceGreysAndLightColours)
{
    Read(kSmallTable);
    // The product is 76.5, so the result is rounded and not cut off.
    EXPECT_EQ(Luminance(0x0000FFu, false), 77);  // 0.3 * 255
    EXPECT_EQ(Luminance(0x0000FFu, true), 0);
    EXPECT_EQ(Luminance(0x808080u, true), 128);
    // 150 lies 22 from mid grey at 128 and 50 from light grey at 200.
    EXPECT_EQ(NearestGrey(1), Table().IndexFromName("mid grey"));  // green: 150
    EXPECT_EQ(NearestGrey(4), Table().IndexFromName("black"));
    EXPECT_TRUE(IsLightColor(0x00FFFFu));
    // The limit lies between these two greys: 200 counts as light and 199 does not.
    EXPECT_TRUE(IsLightColor(0xC8C8C8u));
    EXPECT_FALSE(IsLightColor(0xC7C7C7u));
    EXPECT_FALSE(IsLightColor(0x0000FFu));
}

TEST_F(ColorTest, TheShippedTableLoadsAndTheOptionStoreReachesIt)
{
    // The test's own folder holds no color.rgb, so the table has to come from the resources folder
    // set next.
    Options().paths.SetText("AppDataFolder", Folder());
    SetApplicationFolder(PRADELIX_TEST_DATA "/../../resources");
    EXPECT_TRUE(LoadColorTable());
    SetApplicationFolder("");
    EXPECT_EQ(ColorFromIndex(Table().IndexFromName("red")), 0x0000FFu);
    // The palette's own names are in the table, and the palette section set all 32 slots.
    for (int slot = 0; slot < kPaletteSlots; ++slot)
        EXPECT_EQ(Table().palette[static_cast<std::size_t>(slot)], kPaletteBase + slot);
    // Compared with 0 because that is the answer for a name the table does not hold.
    EXPECT_NE(Table().IndexFromName("vga16megenta"), 0);
    EXPECT_FALSE(Logged("color.rgb("));

    // Installs the program's table behind the port that the option store uses. It is taken out
    // again at the end so that later tests do not inherit it.
    SetColorTable(&ProgramColorTablePort());
    EXPECT_EQ(ColorIndexFromName("Red"), Table().IndexFromName("red"));
    EXPECT_EQ(ColorIndexFromName("no such colour"), 0);
    EXPECT_EQ(ColorTable().NameFromIndex(Table().IndexFromName("navy")), "navy");
    SetColorTable(nullptr);
}

TEST_F(ColorTest, AMissingFileWarnsAndKeepsTheTable)
{
    Read(kSmallTable);
    // Both folders are pointed at a path that does not exist, so no search place can supply the
    // file.
    Options().paths.SetText("AppDataFolder", Folder() + "/none");
    SetApplicationFolder(Folder() + "/none");
    EXPECT_FALSE(LoadColorTable());
    SetApplicationFolder("");
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Can't open color.rgb");
    // The failed load leaves the colours read before in place instead of emptying the table.
    EXPECT_EQ(ColorName(0), "red");
}

TEST_F(ColorTest, ThePickerOpensBesideItsAnchorAndTakesCustomColours)
{
    Read(std::string(kSmallTable) + "[Colors]\nred\ngreen\nblue\n");
    const CRect anchor(100, 200, 150, 220);
    // For a 40 by 30 picker, mode 0 starts at the anchor's lower right corner (150, 220). Mode 1
    // moves it left, 100 - 40 = 60; mode 3 puts it above, 200 - 30 = 170; mode 2 does both. Mode 4
    // lines up the right edges, 150 - 40 = 110.
    const std::pair<int, CRect> places[] = {{0, CRect(150, 220, 190, 250)},
                                            {1, CRect(60, 220, 100, 250)},
                                            {2, CRect(60, 170, 100, 200)},
                                            {3, CRect(150, 170, 190, 200)},
                                            {4, CRect(110, 220, 150, 250)}};
    for (const auto& [mode, where] : places) {
        const CRect r = CPalettePicker(mode, anchor, -1).Place(40, 30);
        EXPECT_TRUE(r.left == where.left && r.top == where.top && r.right == where.right && r.bottom == where.bottom)
            << mode;
    }
    CPalettePicker picker(0, anchor, kPaletteBase + 2);
    EXPECT_EQ(picker.FocusSlot(), 2);
    // A current colour that belongs to no slot puts the focus on slot 0.
    EXPECT_EQ(CPalettePicker(0, anchor, 12345).FocusSlot(), 0);
    EXPECT_EQ(CPalettePicker::SwatchControl(31), 149);
    // Slots run down columns of four: 31 / 4 gives column 7, and slot 5 leaves a remainder of 1,
    // the second row.
    EXPECT_EQ(CPalettePicker::SwatchColumn(31), 7);
    EXPECT_EQ(CPalettePicker::SwatchRow(5), 1);
    EXPECT_EQ(picker.Click(1), kPaletteBase + 1);
    EXPECT_FALSE(picker.ChoseByKeyboard());
    // Enter takes the focused slot, still 2, as the click on slot 1 did not move the focus.
    EXPECT_EQ(picker.Enter(), kPaletteBase + 2);
    EXPECT_TRUE(picker.ChoseByKeyboard());
    EXPECT_EQ(picker.Escape(), -1);
    EXPECT_EQ(picker.Click(32), -1);

    // The slot first points straight at the named black. SetCustomColor must move it to its own
    // entry, kPaletteBase + 5, because writing through the slot would recolour black for
    // everything that uses the name.
    Table().palette[5] = Table().IndexFromName("black");
    picker.SetCustomColor(5, 0x123456u);
    EXPECT_EQ(Table().palette[5], kPaletteBase + 5);
    EXPECT_EQ(picker.SwatchColor(5), 0x123456u);
    EXPECT_EQ(ColorFromIndex(4), 0u);  // the named colour stays
}

}  // namespace
