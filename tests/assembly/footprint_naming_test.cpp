// Footprint, device and pin names: counter suffixes, unique names, default and base names, BGA row
// letters, pin-name kinds, renaming, pin numbering and notes.
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintNaming.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "model/UserProp.h"
#include "platform/UiPort.h"

namespace {

// Every naming setting the tests change goes into this one profile section: the two suffix
// settings and the switch for doubled BGA row letters. A different text here would leave the
// naming code on its defaults.
constexpr const char* kNamingSection = "Part Identification";

// Matches a fragment anywhere in any entry of the log, so a test needs to quote only the telling
// part of a message. A false result means that nothing logged so far contains the text.
bool NamingLogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

// gtest builds a new fixture object for each test, so each one starts with an empty m_library and
// its counters are free.
class FootPrintNamingTest : public assemblytest::DesignAperturesTest {
protected:
    FootPrintNamingTest() : DesignAperturesTest("fpnaming") {}

    // A footprint of the name with pins of the mount type and names (empty: no name).
    CFootPrint* Add(const std::string& name, const std::vector<std::string>& pinNames = {},
                    int mountType = PIN_MOUNT_SURFACE)
    {
        // The footprint gets its library pointer before it is added. AddFootPrint then takes the
        // ownership, and the plain pointer that Add returns is valid only as long as m_library
        // keeps the footprint.
        auto fp = std::make_unique<CFootPrint>(&m_library);
        fp->name = name;
        std::vector<CPin> pins(pinNames.size());
        for (std::size_t i = 0; i < pins.size(); ++i) {
            // The pins stand in one row, 100000 apart, which gives each a grid cell of its own.
            // The grid naming test depends on this spacing and moves a pin to 1000 to break it.
            pins[i].location = TPt<int>(static_cast<int>(i) * 100000, 0);
            pins[i].mountType = mountType;
            // String id 0 means that the pin has no name; GetPinName then shows the index of the
            // pin instead.
            pins[i].name = pinNames[i].empty() ? 0 : StringId(pinNames[i]);
        }
        fp->SetPins(std::move(pins));
        return m_library.AddFootPrint(std::move(fp));
    }
    // Gives n empty names, for tests where only the number of pins matters.
    static std::vector<std::string> Pins(int n) { return std::vector<std::string>(static_cast<std::size_t>(n)); }
    void Alphabetic(bool on) { ProfilePutInt(kNamingSection, "FP Name Suffix Alphabetic", on ? 1 : 0); }
    void SuffixPrefix(const char* text) { ProfilePutString(kNamingSection, "FP Name Suffix Prefix", text); }

    CFootPrintLibrary m_library;
};

TEST(LetterCounterTest, CountersGiveTheirLetters)
{
    // The letters are base 26 digits with A as zero, so 26 = 1*26 + 0 gives BA and not AA, and two
    // letters end at 675 = 25*26 + 25, ZZ. Three letters start over at 676 with AAA: 702 is 676 +
    // 26, hence ABA, and 1352 is 676 + 676, hence BAA. Four letters begin at 18252 = 676 + 17576.
    // A negative counter gives an empty text.
    const struct {
        std::int64_t counter;
        const char* text;
    } cases[] = {
        {0, "A"},      {25, "Z"},      {26, "BA"},      {27, "BB"},      {51, "BZ"},      {52, "CA"},
        {675, "ZZ"},   {676, "AAA"},   {677, "AAB"},    {701, "AAZ"},    {702, "ABA"},    {1351, "AZZ"},
        {1352, "BAA"}, {18251, "ZZZ"}, {18252, "AAAA"}, {18253, "AAAB"}, {18928, "ABAA"}, {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LetterCounterText(c.counter), c.text) << c.counter;
}

// Past 18,252 the first letter used to run on into '[' and beyond; every counter keeps letters
// and a name of its own.
TEST(LetterCounterTest, EveryCounterHasLettersOfItsOwn)
{
    // insert reports false in second for a text already in the set, so the loop stops at the first
    // repeated name. The range runs far into the four-letter names, which begin at 18252.
    std::unordered_set<std::string> seen;
    for (std::int64_t i = 0; i < 400000; ++i) {
        const std::string text = LetterCounterText(i);
        ASSERT_TRUE(IsAllLetters(text)) << i << " " << text;
        ASSERT_TRUE(seen.insert(text).second) << i << " " << text;
    }
    // The largest counter must not overflow on the way to its letters. An empty result would fail
    // too, because IsAllLetters is false for an empty text.
    EXPECT_TRUE(IsAllLetters(LetterCounterText(INT64_MAX)));
}

TEST_F(FootPrintNamingTest, CounterTextFollowsTheSuffixSettings)
{
    // Counters start at zero but the numbers shown start at one, so counter 25 reads 26. Letters
    // use the counter as it is: 0 is A.
    EXPECT_EQ(GetNameCounterText(0), "1");
    EXPECT_EQ(GetNameCounterText(25), "26");
    SuffixPrefix("V");
    EXPECT_EQ(GetNameCounterText(0), "V1");
    EXPECT_EQ(GetNameCounterText(1), "V2");
    Alphabetic(true);
    // The prefix goes in front of the counter in both styles, so counter 26 becomes V followed by
    // BA.
    EXPECT_EQ(GetNameCounterText(0), "VA");
    EXPECT_EQ(GetNameCounterText(26), "VBA");
    SuffixPrefix("");
    EXPECT_EQ(GetNameCounterText(702), "ABA");
}

TEST_F(FootPrintNamingTest, DefaultNameTakesTheNextFreeSuffix)
{
    // The default name is the mount kind, the pin count, an underscore and the first free counter.
    // With eight surface pins the stem is SMD8, and since 1 and 2 are taken the result ends in 3.
    Add("SMD8_1");
    Add("SMD8_2");
    CFootPrint* fp = Add("FP", Pins(8));
    EXPECT_EQ(fp->GetDefaultName(), "SMD8_3");

    CFootPrint* thd = Add("THD", Pins(2), PIN_MOUNT_THROUGH);
    EXPECT_EQ(thd->GetDefaultName(), "THD2_1");
    CFootPrint* mixed = Add("MIX", {"1", "2"});
    // Changing a pin in place bypasses SetPins, so the test also sets the mount class of the
    // footprint by hand to match.
    mixed->pins[0].mountType = PIN_MOUNT_THROUGH;
    mixed->mountTypeClass = 3;
    EXPECT_EQ(mixed->GetDefaultName(), "MIXED2_1");

    // Only names in the current suffix style can collide. SMD8_1 and SMD8_2 no longer matter once
    // letters are on, SMD8_A moves the result to B, and with the prefix V the search starts again
    // at VA.
    Alphabetic(true);
    Add("SMD8_A");
    EXPECT_EQ(fp->GetDefaultName(), "SMD8_B");
    SuffixPrefix("V");
    EXPECT_EQ(fp->GetDefaultName(), "SMD8_VA");
}

TEST_F(FootPrintNamingTest, UniqueFootPrintNameAlwaysAddsASuffix)
{
    // The suffix is added although no footprint is called QFP44. UniqueDeviceName differs here: it
    // adds one to a free name only on request.
    EXPECT_EQ(m_library.UniqueFootPrintName("QFP44"), "QFP44_1");
    Alphabetic(true);
    EXPECT_EQ(m_library.UniqueFootPrintName("QFP44"), "QFP44_A");
    Alphabetic(false);
    SuffixPrefix("V");
    EXPECT_EQ(m_library.UniqueFootPrintName("QFP44"), "QFP44_V1");
    SuffixPrefix("");

    // A deleted footprint does not hold its name; outside a library the text stays.
    CFootPrint* gone = Add("R_1");
    // The deleted footprint stays in the library and its pointer stays usable, which the last
    // check needs.
    gone->SetDeleted(true);
    EXPECT_EQ(m_library.UniqueFootPrintName("R"), "R_1");
    // Without a library there are no names to compare with, so MakeUniqueName returns the text
    // unchanged, without a suffix.
    CFootPrint loose(nullptr);
    EXPECT_EQ(loose.MakeUniqueName("R"), "R");
    EXPECT_EQ(gone->MakeUniqueName("R"), "R_1");
}

// As many names as the library holds are taken, the one after is free: the bound of the search is
// exactly enough.
TEST_F(FootPrintNamingTest, UniqueFootPrintNameFindsTheNameAfterEveryTakenOne)
{
    // With 40 names taken, the free one is the 41st candidate. A bound equal to the count of
    // footprints would stop one try short and log an error.
    for (int i = 1; i <= 40; ++i)
        Add("BGA_" + std::to_string(i));
    EXPECT_EQ(m_library.UniqueFootPrintName("BGA"), "BGA_41");
    Alphabetic(true);
    // Counters 0 to 25 take A to Z and 26 to 29 take BA to BD, so the next free one is counter 30,
    // BE. The 40 numbered names do not collide with these.
    for (int i = 0; i < 30; ++i)
        Add("BGA_" + LetterCounterText(i));
    EXPECT_EQ(m_library.UniqueFootPrintName("BGA"), "BGA_BE");
    EXPECT_FALSE(NamingLogHas("No unique name"));
}

TEST_F(FootPrintNamingTest, TheSearchBoundEndsInAnError)
{
    // FirstFreeName gets its candidates and its test for taken names as functions, so the bound
    // can be checked without filling a library.
    const auto candidate = [](std::int64_t i) { return "N_" + std::to_string(i); };
    const std::unordered_set<std::string> taken{"N_0", "N_1", "N_2"};
    const auto isTaken = [&](const std::string& n) { return taken.count(n) != 0; };
    // Three tries over three taken names fail with a log line; a fourth finds the free one.
    EXPECT_EQ(FirstFreeName(candidate, isTaken, 3, "N"), std::nullopt);
    EXPECT_TRUE(NamingLogHas("No unique name found for \"N\": the 3 names tried are all taken."));
    EXPECT_EQ(FirstFreeName(candidate, isTaken, 4, "N"), std::optional<std::string>("N_3"));
    // With no tries allowed there is no result, whatever names are taken.
    EXPECT_EQ(FirstFreeName(candidate, isTaken, 0, "N"), std::nullopt);
}

TEST_F(FootPrintNamingTest, UniqueDeviceNames)
{
    CFootPrint* fp = Add("R0603", Pins(2));
    // The second argument forces a suffix even on a free name. With false, the name comes back
    // unchanged as long as no device has it.
    EXPECT_EQ(m_library.UniqueDeviceName("R1", false), "R1");
    EXPECT_EQ(m_library.UniqueDeviceName("R1", true), "R1_1");
    // A null or empty text is replaced by the stem Device, which then follows the same suffix
    // rule.
    EXPECT_EQ(m_library.UniqueDeviceName(nullptr, false), "Device");
    EXPECT_EQ(m_library.UniqueDeviceName("", true), "Device_1");
    fp->NewDevice("R1");
    fp->NewDevice("R1_1");
    // Both calls agree once R1 is taken: the search passes over R1_1, which is taken as well, and
    // ends at R1_2.
    EXPECT_EQ(m_library.UniqueDeviceName("R1", false), "R1_2");
    EXPECT_EQ(m_library.UniqueDeviceName("R1", true), "R1_2");
    // Names of another footprint count; those of a deleted footprint do not.
    CFootPrint* other = Add("C0603", Pins(2));
    other->NewDevice("C1");
    EXPECT_EQ(m_library.UniqueDeviceName("C1", false), "C1_1");
    other->SetDeleted(true);
    EXPECT_EQ(m_library.UniqueDeviceName("C1", false), "C1");
}

TEST_F(FootPrintNamingTest, MakeFootPrintNameStripsAGeneratedSuffix)
{
    Add("SO8_1");
    // The old suffix is cut before the search, so the 7 is lost: SO8_7 becomes SO8, and SO8_1 is
    // taken, which leaves SO8_2.
    EXPECT_EQ(m_library.MakeFootPrintName("SO8_7", true, 8), "SO8_2");
    // An empty name is built from the flag and the pin count instead: SMD for true, THD for false.
    EXPECT_EQ(m_library.MakeFootPrintName("", true, 14), "SMD14_1");
    EXPECT_EQ(m_library.MakeFootPrintName("", false, 3), "THD3_1");
    // X is no generated suffix while numbers are in use, so it stays as part of the stem.
    EXPECT_EQ(m_library.MakeFootPrintName("SO8_X", true, 8), "SO8_X_1");
}

TEST(FootPrintBaseNameTest, GeneratedSuffixesAreCut)
{
    // A suffix is cut only after the last underscore, only if something stands before it, and only
    // if it is all digits or all letters as the style demands. The prefix is optional, so SO8_2 is
    // cut even with V set. SO8_V keeps its end because no digits follow the prefix.
    const struct {
        const char* name;
        const char* prefix;
        bool alphabetic;
        const char* base;
    } cases[] = {
        {"SO8_2", "", false, "SO8"},   {"SO8_X", "", false, "SO8_X"},   {"1234", "", false, "1234"},
        {"", "", false, ""},           {"_12", "", false, "_12"},       {"SO8_", "", false, "SO8_"},
        {"A_B_12", "", false, "A_B"},  {"SO8_X", "", true, "SO8"},      {"SO8_2", "", true, "SO8_2"},
        {"SO8_V2", "V", false, "SO8"}, {"SO8_2", "V", false, "SO8"},    {"SO8_V", "V", false, "SO8_V"},
        {"SO8_VAB", "V", true, "SO8"}, {"SO8_V2", "V", true, "SO8_V2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseFootPrintName(c.name, c.prefix, c.alphabetic), c.base) << c.name << " " << c.prefix;
    // NamePrefix cuts at the last underscore whatever follows it, so unlike BaseFootPrintName it
    // can return an empty text.
    EXPECT_EQ(NamePrefix("A_B_C"), "A_B");
    EXPECT_EQ(NamePrefix("ABC"), "ABC");
    EXPECT_EQ(NamePrefix("_A"), "");
}

TEST_F(FootPrintNamingTest, BaseNameReadsTheSettings)
{
    // The form with one argument takes prefix and style from the profile, so the same name can
    // have another base after a setting changes.
    EXPECT_EQ(BaseFootPrintName("SO8_2"), "SO8");
    Alphabetic(true);
    EXPECT_EQ(BaseFootPrintName("SO8_2"), "SO8_2");
    EXPECT_EQ(BaseFootPrintName("SO8_B"), "SO8");
}

TEST_F(FootPrintNamingTest, BgaRowLetters)
{
    // Rows count differently from name suffixes: 26 is AA here but BA in LetterCounterText.
    // Doubled rows repeat one letter: row 6 over ABC has 6 % 3 = 0 for the letter A and 6 / 3 + 1
    // = 3 copies, AAA. A null or empty alphabet stands for A to Z.
    const struct {
        std::int64_t row;
        const char* alphabet;
        bool doubled;
        const char* text;
    } cases[] = {
        {0, nullptr, false, "A"},    {25, nullptr, false, "Z"},    {26, nullptr, false, "AA"},
        {27, nullptr, false, "AB"},  {51, nullptr, false, "AZ"},   {52, nullptr, false, "BA"},
        {701, nullptr, false, "ZZ"}, {702, nullptr, false, "AAA"}, {26, nullptr, true, "AA"},
        {27, nullptr, true, "BB"},   {51, nullptr, true, "ZZ"},    {52, nullptr, true, "AAA"},
        {2, "ABC", false, "C"},      {3, "ABC", false, "AA"},      {4, "ABC", false, "AB"},
        {3, "ABC", true, "AA"},      {4, "ABC", true, "BB"},       {6, "ABC", true, "AAA"},
        {26, "", false, "AA"},       {-1, nullptr, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetBGARowName(c.row, c.alphabet, c.doubled), c.text) << c.row << " " << c.doubled;
    // Repeated letters stop at the limit.
    const auto last = static_cast<std::int64_t>(26 * kMaxBGARowLetters - 1);
    // The last allowed row has remainder 25, the letter Z, and exactly kMaxBGARowLetters copies.
    // One row more would need another letter, so the result is empty.
    EXPECT_EQ(GetBGARowName(last, nullptr, true), std::string(kMaxBGARowLetters, 'Z'));
    EXPECT_EQ(GetBGARowName(last + 1, nullptr, true), "");
    EXPECT_EQ(GetBGARowName(INT64_MAX, nullptr, true), "");
    // Without doubling the length grows only with the logarithm of the row, so even the largest
    // row has a name.
    EXPECT_FALSE(GetBGARowName(INT64_MAX, nullptr, false).empty());
    EXPECT_EQ(GetBGARowName(27), "AB");
    ProfilePutInt(kNamingSection, "BGA Pins AA, BB, ...", 1);
    EXPECT_EQ(GetBGARowName(27), "BB");
}

TEST(FootPrintTextTest, LettersAndDigits)
{
    EXPECT_EQ(GetLeadingLetters("GND12"), "GND");
    EXPECT_EQ(GetLeadingLetters("12A"), "");
    EXPECT_EQ(GetLeadingLetters(""), "");
    EXPECT_EQ(GetLeadingLetters("abc"), "abc");
    EXPECT_TRUE(IsAllLetters("AbC"));
    // An empty text counts neither as letters nor as digits, so code that tests the rest of a name
    // needs no separate check for an empty one.
    EXPECT_FALSE(IsAllLetters(""));
    EXPECT_FALSE(IsAllLetters("A1"));
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("1 2"));
}

TEST_F(FootPrintNamingTest, PinNamesSplitIntoLettersAndNumbers)
{
    // The kinds are 0 for a number alone, 1 for letters then a number, 2 for a number then
    // letters, 3 for letters alone and 4 for all else. Kind 4 keeps the whole name in letterPart.
    // A number part of -1 means none, and a minus sign is not read as part of a number.
    const struct {
        const char* name;
        int kind;
        const char* letters;
        int number;
    } cases[] = {
        {"A12", 1, "A", 12},
        {"12A", 2, "A", 12},
        {"ABC", 3, "ABC", -1},
        {"12", 0, "", 12},
        {"A1B", 4, "A1B", -1},
        {"", 4, "", -1},
        {"-1", 4, "-1", -1},
        {"A-1", 4, "A-1", -1},
        {"1A2", 4, "1A2", -1},
        {"AB0", 1, "AB", 0},
        {"2147483647", 0, "", 2147483647},
        // A number too large for the number part is no number.
        {"2147483648", 4, "2147483648", -1},
        {"A99999999999", 4, "A99999999999", -1},
    };
    for (const auto& c : cases) {
        CPin pin;
        pin.name = *c.name ? StringId(c.name) : 0;
        // The odd starting value shows up in the checks if SplitName leaves the number part unset.
        pin.numberPart = 77;
        pin.SplitName();
        EXPECT_EQ(pin.nameKind, c.kind) << c.name;
        EXPECT_EQ(pin.letterPart, c.letters) << c.name;
        EXPECT_EQ(pin.numberPart, c.number) << c.name;
    }
}

TEST_F(FootPrintNamingTest, PinDisplayNames)
{
    CFootPrint* fp = Add("SOT3", {"", "B", ""});
    // Unnamed pins show their index counted from zero, and an index outside the pins gives an
    // empty text.
    EXPECT_EQ(fp->GetPinName(0), "0");
    EXPECT_EQ(fp->GetPinName(1), "B");
    EXPECT_EQ(fp->GetPinName(2), "2");
    EXPECT_EQ(fp->GetPinName(3), "");
    EXPECT_EQ(fp->GetPinName(-1), "");
}

TEST_F(FootPrintNamingTest, RenameTakesTheDevicesAlong)
{
    CFootPrint* fp = Add("SO8", Pins(8));
    // The three names show which occurrences follow a rename: SO8 as a part set off by underscores
    // changes, even twice in one name, while SO8 at the end of MySO8 stays.
    fp->NewDevice("SO8_Device");
    fp->NewDevice("MySO8");
    fp->NewDevice("SO8_SO8");
    Add("SOIC7");
    Add("SOIC9");
    // A known time makes a change visible: renaming to the same name must leave it alone, a real
    // rename must not.
    fp->modifiedTime = 5;
    fp->Rename("SO8");
    EXPECT_EQ(fp->modifiedTime, 5);
    fp->Rename("SOIC8");
    EXPECT_EQ(fp->name, "SOIC8");
    EXPECT_NE(fp->modifiedTime, 5);
    std::vector<std::string> devices;
    for (const auto& d : fp->devices)
        devices.push_back(d->name);
    // Sorting makes the comparison independent of the order in which the devices are stored.
    std::sort(devices.begin(), devices.end());
    EXPECT_EQ(devices, (std::vector<std::string>{"MySO8", "SOIC8_Device", "SOIC8_SOIC8"}));
    // The library keeps its name order.
    ASSERT_EQ(m_library.GetCount(), 3u);
    // SO8 sorted before both neighbours, so the rename has to move the footprint between them.
    EXPECT_EQ(m_library.GetAt(0)->name, "SOIC7");
    EXPECT_EQ(m_library.GetAt(1)->name, "SOIC8");
    EXPECT_EQ(m_library.GetAt(2)->name, "SOIC9");
    EXPECT_EQ(m_library.FindFootPrintByName("SOIC8"), fp);
}

TEST_F(FootPrintNamingTest, PinNumberingAndNamingSchemes)
{
    CFootPrint* fp = Add("SO3", {"A", "B", "C"});
    // The altered kind proves that numbering sets it anew, to 5, for a pin that already had one.
    fp->pins[1].nameKind = 1;
    EXPECT_TRUE(fp->ApplyNamingScheme(1));
    EXPECT_EQ(fp->GetPinName(0), "1");
    EXPECT_EQ(fp->GetPinName(2), "3");
    EXPECT_EQ(fp->pins[1].nameKind, 5);
    // Grid lettering: one row of three is row A from the upper left.
    fp->pins[0].name = StringId("X");
    // The three schemes agree on a single row, so one set of expected names serves them all.
    for (int scheme : {6, 7, 8}) {
        EXPECT_TRUE(fp->ApplyNamingScheme(scheme));
        EXPECT_EQ(fp->GetPinName(0), "A1");
        EXPECT_EQ(fp->GetPinName(2), "A3");
        EXPECT_EQ(fp->pins[2].nameKind, 1);
    }
    // Two pins in one cell make no grid: the pins are numbered and the log says why.
    CFootPrint* shared = Add("TWIN", {"P", "Q"});
    // At 1000 instead of 100000 apart, both pins fall into one cell. The call still returns true,
    // because numbering takes the place of the grid.
    shared->pins[1].location = TPt<int>(1000, 0);
    EXPECT_TRUE(shared->ApplyNamingScheme(6));
    EXPECT_EQ(shared->GetPinName(0), "1");
    EXPECT_EQ(shared->GetPinName(1), "2");
    EXPECT_TRUE(NamingLogHas("no grid of one pin per cell"));
    EXPECT_TRUE(fp->ApplyNamingScheme(5));
    EXPECT_TRUE(fp->ApplyNamingScheme(9));

    CFootPrint* other = Add("SO2", Pins(2));
    // The count starts again in each footprint, so the second pin of SO2 gets 2 and does not
    // continue after SO3.
    m_library.SetPinNumbersFromOne();
    EXPECT_EQ(fp->pins[0].orderIndex, 1);
    EXPECT_EQ(fp->pins[2].orderIndex, 3);
    EXPECT_EQ(other->pins[1].orderIndex, 2);
    m_library.SetPinNumbersFromZero();
    EXPECT_EQ(fp->pins[0].orderIndex, 0);
    EXPECT_EQ(other->pins[1].orderIndex, 1);
}

TEST_F(FootPrintNamingTest, GridPinNamesTakeRowLettersAndANumber)
{
    CFootPrint* fp = Add("BGA4", Pins(4));
    // The source pin belongs to no footprint and only supplies the location that is copied to the
    // named pin.
    CPin source;
    source.location = TPt<int>(500, 600);
    // With true the row gives the letters and the column the number: row 1 of ABC is B, column 3
    // stays 3. With false they swap: column 3 runs past ABC to AA and row 1 becomes the number.
    fp->SetGridPinName(1, source, 1, 3, true, "ABC");
    EXPECT_EQ(fp->GetPinName(1), "B3");
    EXPECT_EQ(fp->pins[1].location, TPt<int>(500, 600));
    EXPECT_EQ(fp->pins[1].nameKind, 1);
    fp->SetGridPinName(2, source, 1, 3, false, "ABC");
    EXPECT_EQ(fp->GetPinName(2), "AA1");
    // Index 4 is one past the last of four pins, so the call logs the index instead of naming a
    // pin.
    fp->SetGridPinName(4, source, 0, 0, true, "");
    EXPECT_TRUE(NamingLogHas("no pin 4"));
}

TEST_F(FootPrintNamingTest, HasUniqueNamesCountsDeletedFootPrints)
{
    Add("A");
    CFootPrint* b = Add("B");
    EXPECT_TRUE(m_library.HasUniqueNames());
    // Here a deleted footprint still holds its name, unlike in UniqueFootPrintName, so a new B
    // next to the deleted one breaks uniqueness.
    b->SetDeleted(true);
    Add("B");
    EXPECT_FALSE(m_library.HasUniqueNames());
}

TEST_F(FootPrintNamingTest, NotesAreTheTextLinesOfTheFootPrint)
{
    CFootPrint* fp = Add("N");
    EXPECT_EQ(GetNotesText(*fp), "");
    // Each line is trimmed and the empty one is dropped without using up a number, so the second
    // text becomes Note 2.
    ASSERT_TRUE(SetNotesFromText(*fp, "  first \r\n\r\n second"));
    const CPropertyList* props = fp->GetPropertyList();
    ASSERT_NE(props, nullptr);
    ASSERT_EQ(props->GetCount(), 2u);
    EXPECT_STREQ(StringPtr(props->GetAt(0)->GetName()), "Note 1");
    EXPECT_STREQ(StringPtr(props->GetAt(1)->GetName()), "Note 2");
    EXPECT_EQ(GetNotesText(*fp), "first\r\nsecond");
    // Line ends of either kind; the old notes give way.
    ASSERT_TRUE(SetNotesFromText(*fp, "a\nb\rc"));
    // Reading joins the notes with one fixed line end, whichever kind the input used.
    EXPECT_EQ(GetNotesText(*fp), "a\r\nb\r\nc");
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(FootPrintNamingTest, NotesLongerThanTheLimitAreCutOnlyWhenTheUserAgrees)
{
    CFootPrint* fp = Add("N");
    ASSERT_TRUE(SetNotesFromText(*fp, "old"));
    // At the limit no question is asked.
    ASSERT_TRUE(SetNotesFromText(*fp, std::string(kMaxNoteLength, 'x')));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    ASSERT_TRUE(SetNotesFromText(*fp, "old"));

    // The answer has to be queued before the call, since the question is asked and answered within
    // SetNotesFromText.
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(SetNotesFromText(*fp, std::string(kMaxNoteLength + 1, 'x')));
    // Cancelling leaves the old notes whole, so nothing may be removed before the user has
    // answered.
    EXPECT_EQ(GetNotesText(*fp), "old");
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text,
              "One or more notes exceeds the maximum note length of 1000 characters.\nTruncate the notes that are "
              "too long?");

    HeadlessUiPort().PushAnswer(IdOk);
    // The limit holds for each note and not for the whole text: the first line is cut from 1200 to
    // 1000 characters and the short one stays.
    EXPECT_TRUE(SetNotesFromText(*fp, std::string(1200, 'y') + "\r\nshort"));
    EXPECT_EQ(GetNotesText(*fp), std::string(1000, 'y') + "\r\nshort");
}

}  // namespace
