// The merge list's wording of pin shape differences, its row verdicts and its row colours.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "assembly/footprints/FootPrintMergeRows.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class MergeRowsTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"merge_rows"};
    static MergePinShapes Pin(const char* name, const char* base, const char* imported)
    {
        // A null text becomes id 0, which the wording treats as a shape that isn't set.
        return {name, base ? StringId(base) : 0, imported ? StringId(imported) : 0};
    }
};

// Pins are grouped by the pair of base and import shape, and groups appear in the order of their
// first pin. Pins whose sides agree are left out, also when both are unset. "All pins" is used
// only if the group covers every pin of the list, so an agreeing pin forces the names to be
// written out. A pin with one side unset gets a single line of its own kind.
TEST_F(MergeRowsTest, PinLinesGroupPinsThatChangeAlike)
{
    struct Case {
        const char* what;
        std::vector<MergePinShapes> pins;
        std::string lines;
    };
    const std::vector<Case> cases = {
        {"three of four alike",
         {Pin("1", "A", "B"), Pin("2", "A", "A"), Pin("3", "A", "B"), Pin("4", "A", "B")},
         "Pins 1, 3, 4:\r\n\tBase shape is \"A\",\r\n\tImport shape is \"B\".\r\n"},
        {"those three the only pins",
         {Pin("1", "A", "B"), Pin("3", "A", "B"), Pin("4", "A", "B")},
         "All pins:\r\n\tBase shape is \"A\",\r\n\tImport shape is \"B\".\r\n"},
        {"one pin without a base shape", {Pin("1", "A", "A"), Pin("2", nullptr, "B")}, "Pin 2 base shape is not set.\r\n"},
        {"one pin without an import shape",
         {Pin("1", "A", nullptr), Pin("2", "A", "A")},
         "Pin 1 import shape is not set.\r\n"},
        {"every pin agrees", {Pin("1", "A", "A"), Pin("2", nullptr, nullptr)}, ""},
        {"a lone pin that changes is all pins", {Pin("1", "A", "B")}, "All pins:\r\n\tBase shape is \"A\",\r\n\tImport shape is \"B\".\r\n"},
        {"two groups in pin order",
         {Pin("1", "A", "B"), Pin("2", "C", "D"), Pin("3", "A", "B")},
         "Pins 1, 3:\r\n\tBase shape is \"A\",\r\n\tImport shape is \"B\".\r\n"
         "Pin 2:\r\n\tBase shape is \"C\",\r\n\tImport shape is \"D\".\r\n"},
        {"same base, other import: separate groups",
         {Pin("1", "A", "B"), Pin("2", "A", "C"), Pin("3", "X", "X")},
         "Pin 1:\r\n\tBase shape is \"A\",\r\n\tImport shape is \"B\".\r\n"
         "Pin 2:\r\n\tBase shape is \"A\",\r\n\tImport shape is \"C\".\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MergePinLines(c.pins), c.lines) << c.what;
}

TEST_F(MergeRowsTest, PinWithoutNameIsCalledByItsIndex)
{
    EXPECT_EQ(MergePinName("", 7), "7");
    EXPECT_EQ(MergePinName("A1", 7), "A1");
}

// The pin count is compared before names and shapes, so a row that differs in everything still
// reports only the count. Names are compared without regard to case. The devices flag selects the
// device codes and wording for otherwise equal input.
TEST_F(MergeRowsTest, VerdictsOfFootPrintAndDeviceRows)
{
    // The cases below hold pointers to these two lists, so both must live until the loop is done.
    const std::vector<MergePinShapes> same = {Pin("1", "A", "A"), Pin("2", "A", "A")};
    const std::vector<MergePinShapes> changed = {Pin("1", "A", "A"), Pin("2", "A", "B")};
    const std::string pinLine = "Pin 2:\r\n\tBase shape is \"A\",\r\n\tImport shape is \"B\".\r\n";
    struct Case {
        const char* what;
        bool devices;
        const char* baseName;
        const char* importName;
        int basePins;
        int importPins;
        const std::vector<MergePinShapes>* pins;
        int code;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"names equal but for case", false, "R0603_A", "r0603_a", 2, 2, &same, MERGE_NO_DIFFERENCE, "No differences.\r\n"},
        {"footprint names differ", false, "R0603_A", "R0603_B", 2, 2, &same, MERGE_FOOTPRINT_NAMES,
         "Footprints have different names.\r\n"},
        {"footprint shapes differ", false, "R0603", "R0603", 2, 2, &changed, MERGE_FOOTPRINT_SHAPES, "Footprint:\r\n" + pinLine},
        {"footprint names and shapes differ", false, "R0603", "R0805", 2, 2, &changed,
         MERGE_FOOTPRINT_NAMES_AND_SHAPES, "Footprints have different names and pins have different shapes:\r\n" + pinLine},
        {"pin counts differ first", false, "R0603", "R0805", 2, 3, &changed, MERGE_PIN_COUNTS,
         "Footprints have different numbers of pins.\r\n"},
        {"devices alike", true, "DEV", "dev", 2, 2, &same, MERGE_NO_DIFFERENCE, "No differences.\r\n"},
        {"device names differ", true, "DEV1", "DEV2", 2, 2, &same, MERGE_DEVICE_NAMES, "Devices have different names.\r\n"},
        {"device shapes differ", true, "DEV", "DEV", 2, 2, &changed, MERGE_DEVICE_SHAPES, "Device:\r\n" + pinLine},
        {"device names and shapes differ", true, "DEV1", "DEV2", 2, 2, &changed, MERGE_DEVICE_NAMES_AND_SHAPES,
         "Devices have different names:\r\n" + pinLine},
    };
    for (const auto& c : cases) {
        const MergeVerdict v = CompareMergeSides(c.devices, c.baseName, c.importName, c.basePins, c.importPins, *c.pins);
        EXPECT_EQ(v.code, c.code) << c.what;
        EXPECT_EQ(v.text, c.text) << c.what;
    }
}

// The checks run in a fixed order: footprints before devices, and base before import. With all
// four missing, the answer is therefore the base footprint. A missing device is reported only when
// both footprints exist.
TEST_F(MergeRowsTest, MissingSides)
{
    struct Case {
        bool baseFp, importFp, baseDev, importDev;
        int code;
        const char* text;
    };
    const std::vector<Case> cases = {
        {false, true, false, true, MERGE_FOOTPRINT_MISSING, "Base footprint does not exist.\r\n"},
        {true, false, true, false, MERGE_FOOTPRINT_MISSING, "Import footprint does not exist.\r\n"},
        {false, false, false, false, MERGE_FOOTPRINT_MISSING, "Base footprint does not exist.\r\n"},
        {true, true, false, true, MERGE_DEVICE_MISSING, "Base device does not exist.\r\n"},
        {true, true, true, false, MERGE_DEVICE_MISSING, "Import device does not exist.\r\n"},
    };
    for (const auto& c : cases) {
        const MergeVerdict v = MissingMergeSide(c.baseFp, c.importFp, c.baseDev, c.importDev);
        EXPECT_EQ(v.code, c.code) << c.text;
        EXPECT_EQ(v.text, c.text);
    }
}

// The stripe matters only for rows without differences, where it picks entry 0 or 1. Names, shapes
// and missing sides share one entry between footprint and device codes. Codes outside the known
// set, such as 42 or -1, fall to entry 6, the same as differing pin counts.
TEST_F(MergeRowsTest, ColourEntriesOfCodesAndStripes)
{
    struct Case {
        int code;
        bool stripe;
        int entry;
    };
    const std::vector<Case> cases = {
        {MERGE_NO_DIFFERENCE, true, 0},
        {MERGE_NO_DIFFERENCE, false, 1},
        {MERGE_FOOTPRINT_MISSING, false, 2},
        {MERGE_DEVICE_MISSING, true, 2},
        {MERGE_FOOTPRINT_SHAPES, false, 3},
        {MERGE_DEVICE_SHAPES, false, 3},
        {MERGE_FOOTPRINT_NAMES, false, 4},
        {MERGE_DEVICE_NAMES, false, 4},
        {MERGE_FOOTPRINT_NAMES_AND_SHAPES, false, 5},
        {MERGE_DEVICE_NAMES_AND_SHAPES, false, 5},
        {MERGE_PIN_COUNTS, false, 6},
        {42, true, 6},
        {-1, true, 6},
    };
    for (const auto& c : cases) {
        // A single plain row, neither a header nor a device row, so its own code alone decides the
        // colour.
        const std::vector<MergeRowState> rows = {{false, false, false, c.stripe, c.code}};
        EXPECT_EQ(MergeRowColourEntry(rows, 0), c.entry) << "code " << c.code;
    }
    // With no rows, index 0 is out of range and also gives entry 6.
    EXPECT_EQ(MergeRowColourEntry({}, 0), 6);
}

// A collapsed header stands in for the device rows directly after it and shows the gravest code
// among them. The rank is not the entry number: shapes outrank names although their entry, 3, is
// below the 4 for names.
TEST_F(MergeRowsTest, CollapsedHeaderTakesTheWorstOfItsDeviceRows)
{
    // header, two device rows of which one differs in shapes, then the next footprint's row
    std::vector<MergeRowState> rows = {
        {true, false, false, true, MERGE_NO_DIFFERENCE},
        {false, false, true, true, MERGE_DEVICE_NAMES},
        {false, false, true, true, MERGE_DEVICE_SHAPES},
        {false, false, false, false, MERGE_FOOTPRINT_MISSING},
    };
    EXPECT_EQ(MergeRowColourEntry(rows, 0), 3);  // shapes (class 3) beat names (class 2)
    // The header's own code says no difference, so the true comes from its device rows.
    EXPECT_TRUE(MergeRowHasDifferences(rows, 0));
    rows[0].expanded = true;
    EXPECT_EQ(MergeRowColourEntry(rows, 0), 0);  // its own code, striped
    // Expanding changes the colour only: the device rows are still searched for differences, even
    // though the header now shows its own entry.
    EXPECT_TRUE(MergeRowHasDifferences(rows, 0));

    // the scan stops at the first row that is not a device row
    rows[1].code = MERGE_NO_DIFFERENCE;
    rows[2].code = MERGE_NO_DIFFERENCE;
    rows[0].expanded = false;
    // The footprint row behind the device rows has a missing side; if the scan ran on into it,
    // this would be entry 2 instead of 0.
    EXPECT_EQ(MergeRowColourEntry(rows, 0), 0);
    EXPECT_FALSE(MergeRowHasDifferences(rows, 0));
    EXPECT_TRUE(MergeRowHasDifferences(rows, 3));
    // Index 4 is one past the last row and counts as having no difference.
    EXPECT_FALSE(MergeRowHasDifferences(rows, 4));
}

// Every channel must be below 100 for white text. 99, 99, 99 passes, while a single channel at 100
// is enough to refuse it, whichever of the three it is.
TEST_F(MergeRowsTest, TextIsWhiteOnlyOnColoursDarkInEveryChannel)
{
    struct Case {
        MergeRgb colour;
        bool white;
    };
    const std::vector<Case> cases = {
        {{99, 99, 99}, true},  {{100, 50, 50}, false}, {{50, 100, 50}, false},
        {{50, 50, 100}, false}, {{0, 0, 0}, true},      {{255, 255, 255}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MergeTextIsWhite(c.colour), c.white)
            << c.colour.red << "," << c.colour.green << "," << c.colour.blue;
    // All default colours are light enough for dark text; a darker default in the table would fail
    // here and name its key.
    for (const auto& entry : DefaultMergeColours())
        EXPECT_FALSE(MergeTextIsWhite(entry.colour)) << entry.key;
}

// Red fills the lowest byte, green the next and blue the third: 0x12, 0x34 and 0x56 become
// 0x563412. Swapping red and blue would go unnoticed with a grey, so three different values are
// used.
TEST_F(MergeRowsTest, ColoursPackRedInTheLowByte)
{
    EXPECT_EQ(PackMergeRgb({0x12, 0x34, 0x56}), 0x563412u);
    const MergeRgb back = UnpackMergeRgb(0x563412u);
    EXPECT_EQ(back.red, 0x12);
    EXPECT_EQ(back.green, 0x34);
    EXPECT_EQ(back.blue, 0x56);
    const auto& table = DefaultMergeColours();
    EXPECT_STREQ(table[0].key, "No difference 1");
    // Read from the low byte up, this is red 0xff with green and blue at 0x66, the entry used for
    // pin counts and unknown codes.
    EXPECT_EQ(PackMergeRgb(table[6].colour), 0x6666ffu);
}

}  // namespace
