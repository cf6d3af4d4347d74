// The part block's own rules: its section as written from the fields and read back, the numbering
// of parts and reference designators, angles and mount types.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "model/PartBlock.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Feeds section texts to a part block line by line and checks the fields that result, then writes
// blocks out and compares the text. Most tests are tables of short section bodies with the
// expected fields, log lines or refusals. Reading also touches state outside the block, namely the
// part id counter, the log and the note that pin pad lines were seen, so the tests reset these
// before relying on them. The last tests need no section text and check the numbering, angle,
// mount type and property rules directly.
bool ReadSectionText(CPartBlock& part, const std::string& text)
{
    size_t at = 0;
    // Read pulls one line per call until it meets "$End" or the callback returns false. The
    // position is captured by reference, so it moves on between calls.
    return part.Read([&](std::string& line) {
        // Returning false means the input is used up; for a text cut before "$End" this is how
        // Read learns of it.
        if (at >= text.size())
            return false;
        const size_t end = text.find('\n', at);
        // A last line without a line feed is taken to the end of the text, and the position is
        // then set so that the next call stops.
        line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        return true;
    });
}

// The section's lines after "$PartBlock".
std::string SectionBody(const CPartBlock& part)
{
    std::string out;
    part.Write(out);
    // The opening line is cut off because Read starts after it, so the result can go straight back
    // into ReadSectionText.
    return out.substr(std::string("$PartBlock\n").size());
}

// Looks for a part of an entry's text, so a test can name the telling words without the whole
// message.
bool SectionLogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

// Gives each test a clean session and a part counter at its start value. The counter is shared by
// all part blocks and raised by reading, so it is reset both before and after a test.
class PartSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        ResetPartIdCounter();
    }
    void TearDown() override { ResetPartIdCounter(); }
    pxtest::TempFolder m_folder{"part_section"};
};

}  // namespace

TEST_F(PartSectionTest, FieldsAreReadAsTheLinesSay)
{
    // Order matters in these bodies. A Top line sets MirrorX to the opposite of its own value, so
    // a MirrorX line counts just when it comes later. Populate is true when absent but otherwise
    // needs exactly "yes", while mount names are matched in any case.
    struct Case {
        const char* name;
        const char* body;
        bool top, mirrorX, mirrorY, populate;
        int32_t mount;
    } cases[] = {
        {"a bottom part without a MirrorX line is mirrored", "\tTop\tN\n", false, true, false, true, PART_MOUNT_UNDEF},
        {"Top N then MirrorX N reads unmirrored", "\tTop\tN\n\tMirrorX\tN\n", false, false, false, true,
         PART_MOUNT_UNDEF},
        {"MirrorX before Top is overridden by Top", "\tMirrorX\tN\n\tTop\tN\n", false, true, false, true,
         PART_MOUNT_UNDEF},
        {"a top part is not mirrored", "\tTop\tY\n\tMirrorY\tY\n", true, false, true, true, PART_MOUNT_UNDEF},
        {"Populate yes", "\tPopulate\tyes\n", true, false, false, true, PART_MOUNT_UNDEF},
        {"Populate Yes (capital) reads not populated", "\tPopulate\tYes\n", true, false, false, false,
         PART_MOUNT_UNDEF},
        {"Populate no", "\tPopulate\tno\n", true, false, false, false, PART_MOUNT_UNDEF},
        {"smt reads as SMT", "\tMountType\tsmt\n", true, false, false, true, PART_MOUNT_SMT},
        {"Thru2 in mixed case", "\tMountType\tThru2\n", true, false, false, true, PART_MOUNT_THRU2},
        {"an unknown mount name reads 7", "\tMountType\tGLUED\n", true, false, false, true, PART_MOUNT_UNDEF},
        {"an empty mount name reads 7", "\tMountType\t\n", true, false, false, true, PART_MOUNT_UNDEF},
    };
    for (const Case& c : cases) {
        CPartBlock part;
        // An Id line and "$End" are put around each body, so a body holds just the lines under
        // test.
        ASSERT_TRUE(ReadSectionText(part, std::string("\tId\t1\n") + c.body + "$End\n")) << c.name;
        EXPECT_EQ(part.Top, c.top) << c.name;
        EXPECT_EQ(part.Placement.GetMirrorX(), c.mirrorX) << c.name;
        EXPECT_EQ(part.Placement.GetMirrorY(), c.mirrorY) << c.name;
        EXPECT_EQ(part.Populate, c.populate) << c.name;
        EXPECT_EQ(part.MountType, c.mount) << c.name;
    }
}

TEST_F(PartSectionTest, WrittenFromTheFieldsAndReadBackTheSame)
{
    CPartBlock part;
    part.Id = 12;
    part.DeviceId = 7;
    part.FootPrintId = 3;
    part.Top = false;
    // A bottom part that is not mirrored is the hard case: reading Top N turns MirrorX on, so the
    // section must carry a MirrorX line after it for this value to survive.
    part.Placement.SetMirrorX(false);
    part.Placement.SetMirrorY(true);
    // Holds a double quote, a single quote and a backslash, so quoting has to work in both
    // directions.
    part.RefDes = "a\"b'c\\d";
    // SetAngle stores the value as given; -900 is not brought into the range of one turn, and the
    // text must show it so.
    part.SetAngle(-900);
    // Coordinates are written as 32-bit hexadecimal, so -1 becomes ffffffff and 200 becomes c8.
    // The angle and DrlLyr are written in decimal.
    part.Location = TPt<int>(-1, 200);
    part.Unassociated = true;
    part.DrlLyr = -1;
    part.Weight = 0xabc;
    part.Height = 1500;
    part.Standoff = -20;
    part.MountType = PART_MOUNT_PRESSFIT;
    part.Populate = false;
    part.IPC2581Part = "IPC \"name\" kept";
    part.SetProperty("Value", "10\"k");
    part.SetProperty("Tol\\", "");
    std::vector<tagPARTPIN> pins(2);
    pins[0].uid = {0xa, 0xb, 0xc, 0xd, 0xe};
    pins[0].mountType = 1;
    // The mount type is left at its default, which shows as the final 3 in the expected line.
    pins[1].uid = {1, 0, 0, 0, 0};
    part.SetPins(pins);

    const std::string body = SectionBody(part);
    EXPECT_NE(body.find("\tDrlLyr\t-1\n"), std::string::npos) << body;
    EXPECT_NE(body.find("\tAngle\t-900\n"), std::string::npos) << body;
    EXPECT_NE(body.find("\tLocation\tffffffff c8\n"), std::string::npos) << body;
    EXPECT_NE(body.find("\tMountType\tPRESSFIT\n"), std::string::npos) << body;
    EXPECT_NE(body.find("\tPopulate\tno\n"), std::string::npos) << body;
    EXPECT_NE(body.find("\tStandoff\tffffffec\n"), std::string::npos) << body;
    // A PinPad line holds the first four ids, two zeros, the fifth id and the mount type. For the
    // first pin that is a to d, 0, 0, e and 1.
    EXPECT_NE(body.find("\tNumPinPads\t2\n\tPinPad a, b, c, d, 0, 0, e, 1\n\tPinPad 1, 0, 0, 0, 0, 0, 0, 3\n"),
              std::string::npos)
        << body;

    CPartBlock back;
    ASSERT_TRUE(ReadSectionText(back, body));
    EXPECT_EQ(back.Id, 12);
    EXPECT_EQ(back.DeviceId, 7u);
    EXPECT_EQ(back.FootPrintId, 3u);
    EXPECT_FALSE(back.Top);
    EXPECT_FALSE(back.Placement.GetMirrorX());
    EXPECT_TRUE(back.Placement.GetMirrorY());
    EXPECT_EQ(back.RefDes, "a\"b'c\\d");
    EXPECT_EQ(back.GetAngle(), -900);
    EXPECT_EQ(back.Location, TPt<int>(-1, 200));
    EXPECT_TRUE(back.Unassociated);
    EXPECT_EQ(back.DrlLyr, -1);
    EXPECT_EQ(back.Weight, 0xabcu);
    EXPECT_EQ(back.Height, 1500);
    EXPECT_EQ(back.Standoff, -20);
    EXPECT_EQ(back.MountType, PART_MOUNT_PRESSFIT);
    EXPECT_FALSE(back.Populate);
    EXPECT_EQ(back.IPC2581Part, "IPC \"name\" kept");
    // Compares names, values and order together, including the empty value and the name ending in
    // a backslash.
    EXPECT_EQ(back.GetProperties(), part.GetProperties());
    ASSERT_EQ(back.GetPinRecordCount(), 2);
    EXPECT_EQ(back.GetPins()[0].uid, pins[0].uid);
    EXPECT_EQ(back.GetPins()[0].mountType, 1);
    EXPECT_EQ(back.GetPins()[1].uid, pins[1].uid);
    // Cached indexes and parked ids are not stored.
    EXPECT_EQ(back.GetPins()[0].index[0], -1);
    EXPECT_EQ(back.GetPins()[0].parked[0], 0u);
    // Writing the block that was read gives the same text again, which also covers written fields
    // that are not compared one by one above.
    EXPECT_EQ(SectionBody(back), body);
}

TEST_F(PartSectionTest, APartWithoutPinsWritesNoPinCount)
{
    CPartBlock part;
    part.Id = 1;
    const std::string body = SectionBody(part);
    // The count line is left out altogether, not written as 0, and reading such a section gives no
    // pin records.
    EXPECT_EQ(body.find("NumPinPads"), std::string::npos) << body;
    CPartBlock back;
    ASSERT_TRUE(ReadSectionText(back, body));
    EXPECT_EQ(back.GetPinRecordCount(), 0);
}

TEST_F(PartSectionTest, PropertyTextsOfOlderFilesStillRead)
{
    CPartBlock part;
    ASSERT_TRUE(ReadSectionText(part, "\tId\t1\n\tP S \"Value\" \"10k\"\n\tP S \"Empty\" \"\"\n$End\n"));
    ASSERT_EQ(part.GetProperties().size(), 2u);
    EXPECT_EQ(part.GetProperties()[0], (tagPARTPROP{"Value", "10k"}));
    EXPECT_EQ(part.GetProperties()[1], (tagPARTPROP{"Empty", ""}));
    // These texts are written back in the same form as they were read.
    EXPECT_NE(SectionBody(part).find("\tP S \"Value\" \"10k\"\n"), std::string::npos);
}

TEST_F(PartSectionTest, UnknownKeysAreKeptAndWrittenBack)
{
    CPartBlock part;
    ASSERT_TRUE(ReadSectionText(part, "\tId\t1\n\tFutureKey\tsome value\n\tOther\n$End\n"));
    const std::string body = SectionBody(part);
    // Lines with unknown keys come back in their order just before "$End", with or without a
    // value, so data this code does not understand is not lost by a save.
    EXPECT_NE(body.find("\tFutureKey\tsome value\n\tOther\n$End\n"), std::string::npos) << body;
}

TEST_F(PartSectionTest, ExtraAndEarlyPinLinesAreLoggedAndIgnored)
{
    // In each body the one accepted pin line carries id 5, so finding 6 or 7 in the record would
    // show that a line was taken wrongly.
    struct Case {
        const char* name;
        const char* body;
        size_t pins;
        uint32_t firstTop;
    } cases[] = {
        {"a line beyond the count", "\tNumPinPads\t1\n\tPinPad 5, 0, 0, 0, 0, 0, 0, 3\n\tPinPad 6, 0, 0, 0, 0, 0, 0, 3\n",
         1, 5},
        {"a line before the count", "\tPinPad 6, 0, 0, 0, 0, 0, 0, 3\n\tNumPinPads\t1\n\tPinPad 5, 0, 0, 0, 0, 0, 0, 3\n",
         1, 5},
        {"a second count does not reallocate",
         "\tNumPinPads\t1\n\tPinPad 5, 0, 0, 0, 0, 0, 0, 3\n\tNumPinPads\t3\n\tPinPad 7, 0, 0, 0, 0, 0, 0, 3\n", 1, 5},
    };
    for (const Case& c : cases) {
        // Without this a message logged by an earlier case would satisfy the search below.
        ResetLogList();
        CPartBlock part;
        ASSERT_TRUE(ReadSectionText(part, std::string("\tId\t1\n\tRefDes\t\"U1\"\n") + c.body + "$End\n")) << c.name;
        ASSERT_EQ(part.GetPins().size(), c.pins) << c.name;
        EXPECT_EQ(part.GetPins()[0].uid[PIN_SLOT_TOP], c.firstTop) << c.name;
        // Either message passes, because the third body breaks the rule by its second count. That
        // count is ignored and the size stays 1.
        EXPECT_TRUE(SectionLogHas("Part U1: 1 pin line(s) without a pin record ignored.") ||
                    SectionLogHas("Part U1: a second pin count ignored."))
            << c.name;
    }
}

TEST_F(PartSectionTest, PinCountsAreBounded)
{
    // The limit of 100,000 is itself allowed, and zero too; a negative count is refused. The
    // accepted counts are followed by no pin lines at all, so a section with fewer lines than its
    // count still reads.
    struct Case {
        const char* body;
        bool ok;
    } cases[] = {
        {"\tNumPinPads\t100000\n", true},  {"\tNumPinPads\t100001\n", false}, {"\tNumPinPads\t-1\n", false},
        {"\tNumPinPads\t0\n", true},       {"\tPinIds\t100001\n", false},
    };
    for (const Case& c : cases) {
        CPartBlock part;
        EXPECT_EQ(ReadSectionText(part, std::string("\tId\t1\n") + c.body + "$End\n"), c.ok) << c.body;
    }
}

TEST_F(PartSectionTest, BadSectionsFailWithALogLine)
{
    const std::string longLine(256, '1');
    // One digit and 254 blanks make 255 characters, the longest line accepted, while leaving an id
    // that can be scanned.
    const std::string lineAt255 = "1" + std::string(254, ' ');
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        const char* log;
    } cases[] = {
        {"cut before $End", "\tId\t1\n\tRefDes\t\"U9\"\n", false, "Part U9: the section ends before its \"$End\""},
        {"a PinIds line over 255 characters", "\tId\t1\n\tPinIds\t1\n" + longLine + "\n$End\n", false,
         "cannot be read"},
        {"a PinIds line of 255 characters", "\tId\t1\n\tPinIds\t1\n" + lineAt255 + "\n$End\n", true, nullptr},
        {"hex that does not scan", "\tId\t1\n\tLocation\tzz 10\n$End\n", false, "cannot be read"},
        {"a weight that does not scan", "\tId\t1\n\tWeight\tq\n$End\n", false, "cannot be read"},
        {"a property without its quotes", "\tId\t1\n\tP S Value 10k\n$End\n", false, "cannot be read"},
    };
    for (const Case& c : cases) {
        ResetLogList();
        CPartBlock part;
        EXPECT_EQ(ReadSectionText(part, c.text), c.ok) << c.name;
        // The case that reads well expects no message. Its null pointer must not reach
        // SectionLogHas, which would build a string from it.
        if (c.log) {
            EXPECT_TRUE(SectionLogHas(c.log)) << c.name;
        }
    }
}

// The first id on such a line belongs to the side the part is on. For 7 8 a top part gets 7 in
// slot 0 and 8 in slot 1, a bottom part the reverse. A third id goes to slot 4, and an absent one
// leaves 0. Both sections give Top before the pin lines.
TEST_F(PartSectionTest, OlderPinLinesFillTheSidesOfThePart)
{
    CPartBlock top, bottom;
    ASSERT_TRUE(ReadSectionText(top, "\tTop\tY\n\tPinIds\t1\n7 8 9\n$End\n"));
    ASSERT_TRUE(ReadSectionText(bottom, "\tTop\tN\n\tPinIds\t1\n7 8\n$End\n"));
    EXPECT_EQ(top.GetPins()[0].uid, (std::array<uint32_t, kPartPinSlots>{7, 8, 0, 0, 9}));
    EXPECT_EQ(bottom.GetPins()[0].uid, (std::array<uint32_t, kPartPinSlots>{8, 7, 0, 0, 0}));
}

TEST_F(PartSectionTest, PinPadLinesAreNoted)
{
    // The note is kept outside the part blocks, so it is cleared first; any PinPad line read
    // earlier would have set it. PinIds lines do not set it.
    ClearPartPinPadsRead();
    CPartBlock older;
    ASSERT_TRUE(ReadSectionText(older, "\tPinIds\t1\n7\n$End\n"));
    EXPECT_FALSE(PartPinPadsWereRead());
    CPartBlock newer;
    ASSERT_TRUE(ReadSectionText(newer, "\tNumPinPads\t1\n\tPinPad 1, 0, 0, 0, 0, 0, 0, 3\n$End\n"));
    EXPECT_TRUE(PartPinPadsWereRead());
    ClearPartPinPadsRead();
    EXPECT_FALSE(PartPinPadsWereRead());
}

TEST_F(PartSectionTest, ReadingRaisesThePartCounter)
{
    // Starts above the first id and below the second: reading id 3 leaves the counter at 5, and
    // reading id 40 lifts it to 40.
    ResetPartIdCounter(5);
    CPartBlock low, high;
    ASSERT_TRUE(ReadSectionText(low, "\tId\t3\n$End\n"));
    EXPECT_EQ(PartIdCounter(), 5);
    ASSERT_TRUE(ReadSectionText(high, "\tId\t40\n$End\n"));
    EXPECT_EQ(PartIdCounter(), 40);
    // The counter holds the highest number in use, so taking an id raises it first and then
    // returns it.
    EXPECT_EQ(TakeNextPartId(), 41);
    EXPECT_EQ(TakeNextPartId(), 42);
}

TEST(PartNumbering, NextFreeRefDes)
{
    // The result is the highest number plus one, not the first gap: R1 and R7 give R8. A name
    // counts when it is exactly the prefix, in the same case, followed by digits, so R10A, RN3 and
    // r5 are passed over. Leading zeros are ignored, and a number too large to hold does not
    // count.
    struct Case {
        const char* prefix;
        std::vector<std::string> names;
        const char* next;
    } cases[] = {
        {"R", {"R1", "R7", "R10A", "RN3"}, "R8"},
        {"R", {"RN3", "R", "r5", "R1x"}, "R1"},
        {"R", {}, "R1"},
        {"", {"12", "U3"}, "13"},
        {"U", {"U009", "U10"}, "U11"},
        {"C", {"C99999999999999"}, "C1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextFreeRefDes(c.prefix, c.names), c.next) << c.prefix << " " << c.names.size();
}

TEST(PartAngles, NormalisedAndRounded)
{
    // Angles are thousandths of a degree and end up from 0 to 359999. So -900 becomes 360000 - 900
    // = 359100, and 720001, two turns and a bit, becomes 1.
    struct Case {
        int32_t given, normalised;
    } normal[] = {{-900, 359100}, {0, 0}, {359999, 359999}, {360000, 0}, {-1, 359999}, {-360000, 0}, {720001, 1}};
    for (const Case& c : normal)
        EXPECT_EQ(NormalisePartAngle(c.given), c.normalised) << c.given;
    // Rounds to a tenth of a degree, which is 100 units, with halves going away from zero: 50
    // gives 100 and -50 gives -100. The result may be a full turn, as 359960 gives 360000.
    struct RoundCase {
        int32_t given, rounded;
    } rounding[] = {{359960, 360000}, {359949, 359900}, {50, 100}, {49, 0}, {-50, -100}, {-49, 0}, {-900, -900}};
    for (const RoundCase& c : rounding)
        EXPECT_EQ(RoundPartAngle(c.given), c.rounded) << c.given;
    // What construction does to a given angle.
    EXPECT_EQ(NormalisePartAngle(RoundPartAngle(-900)), 359100);
    // Rounding has to come first: 359960 rounds to 360000, which then wraps to 0. In the other
    // order 360000 would be left.
    EXPECT_EQ(NormalisePartAngle(RoundPartAngle(359960)), 0);
}

TEST(PartAngles, TurningAndText)
{
    CPartBlock part;
    part.SetAngle(90000);
    EXPECT_EQ(part.GetAngleText(), "90.0");
    // Turning adds to the present angle: 90000 + 180000 = 270000.
    part.RotateBy(180000);
    EXPECT_EQ(part.GetAngle(), 270000);
    part.SetAngleIfUnassociated(1000);
    EXPECT_EQ(part.GetAngle(), 270000) << "an associated part keeps its angle";
    part.Unassociated = true;
    part.SetAngleIfUnassociated(1000);
    EXPECT_EQ(part.GetAngle(), 1000);
    // The third argument is added to the angle and does not replace it: 1000 + 359500 = 360500,
    // more than a full turn.
    part.SetFootPrintAndDevice(4, 9, 359500);
    EXPECT_EQ(part.GetAngle(), 360500) << "not normalised";
    EXPECT_EQ(part.FootPrintId, 4u);
    EXPECT_EQ(part.DeviceId, 9u);
}

TEST(PartMountTypes, NamesBothWays)
{
    // Each code below PART_MOUNT_UNDEF must survive the way to its name and back, so two codes
    // cannot share a name.
    for (int32_t code = 0; code < PART_MOUNT_UNDEF; ++code)
        EXPECT_EQ(MountTypeFromName(MountTypeName(code)), code) << code;
    EXPECT_STREQ(MountTypeName(7), "UNDEF");
    // A code outside the range gets the same name as the undefined one, so a name is returned for
    // it too.
    EXPECT_STREQ(MountTypeName(-1), "UNDEF");
    EXPECT_EQ(MountTypeFromName("UNDEF"), PART_MOUNT_UNDEF);
    EXPECT_EQ(MountTypeFromName("thru"), PART_MOUNT_THRU);
}

TEST(PartProperties, SetFindRemove)
{
    CPartBlock part;
    part.SetProperty("A", "1");
    part.SetProperty("B", "2");
    // Setting a name that exists replaces its value, so the count stays at 2.
    part.SetProperty("A", "3");
    ASSERT_NE(part.FindProperty("A"), nullptr);
    EXPECT_EQ(*part.FindProperty("A"), "3");
    EXPECT_EQ(part.GetProperties().size(), 2u);
    EXPECT_TRUE(part.RemoveProperty("A"));
    // The second removal finds nothing and says so with false.
    EXPECT_FALSE(part.RemoveProperty("A"));
    EXPECT_EQ(part.FindProperty("A"), nullptr);
    EXPECT_EQ(part.GetIPC2581PartName(), "<Unknown>");
}
