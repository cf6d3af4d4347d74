// Note balloons: the record's two lines of the "$NoteBalloons" section with their bounds, the
// section read back onto the design's flashes, the balloon's flash of a hidden custom aperture
// (shape, leader and arrow), and adding, deleting and modifying a balloon as one undo frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/StrokeFont.h"
#include "appsvc/Units.h"
#include "commands/edit/AddText.h"
#include "commands/edit/TextDialogs.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "docgraphics/DocGraphicsSections.h"
#include "docgraphics/DocText.h"
#include "docgraphics/NoteBalloonSection.h"
#include "docgraphics/NoteBalloons.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "support/KeptPorts.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

constexpr int kBalloonInch = kDbUnitsPerInch;

// Gives each test its own aperture list, layer table and undo recorder in place of the program's
// global ones. The balloon list, its counter and the log are reached through free functions, so a
// later step of a test sees what its earlier steps left there. The tests that expect NoteBalloon1
// after their first add rely on the counter being 0 when the test starts.
class NoteBalloonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // Keep comes before the matching Set call because it notes the port in place at that
        // moment. Called afterwards it would note this fixture's own object, and Restore would put
        // back a pointer to something about to be destroyed.
        m_ports.Keep(DesignLayers, SetDesignLayers);
        m_ports.Keep(UndoRecorder, SetUndoRecorder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&m_recorder);
        RegisterNoteBalloonUndoKind();
        LoadStrokeFonts(PRADELIX_TEST_DATA "/../../resources");
        m_apertures = std::make_unique<CApertureList>(false);
        // The table is built on a plain pointer to the aperture list, so the list has to outlive
        // it. Members are destroyed in reverse order of declaration, and TearDown drops the table
        // by hand, so both ways the list goes last.
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        // Only layers whose ID is still 0 take a new one; a layer that already has an ID keeps it.
        for (int n = 0; n < m_table->GetCount(); ++n)
            if (CLayer* l = m_table->GetLayer(n); l && l->ID == 0)
                l->ID = GetEnvironment().NextUniqueId(false);
        // Layers are counted from 0 here, so this is the second one. Drawing() returns the same
        // layer, and the balloons' flashes are expected on it.
        m_table->GetLayer(1)->Type = LT_DRAWING;
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without a working undo list.
        ASSERT_TRUE(ResetUndo());
    }
    // The global table pointer is cleared before the table is freed, so nothing can reach it in
    // between. The ports are restored while m_recorder still exists, since the undo port holds its
    // address until then.
    void TearDown() override
    {
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        m_ports.Restore();
    }

    CLayer& Drawing() { return *m_table->GetLayer(1); }

    // Sets only what the tests vary and leaves the rest at the record's defaults. Those show in
    // the saved lines: arrow style 3 and a text height and width of 3e030, which is 254000 units.
    // The font is held as a string id, and an id of 0 means no font.
    static tagNOTEBALLOON Balloon(std::string text, TPt<int> arrow, TPt<int> at, int shape = kBalloonCircle)
    {
        tagNOTEBALLOON b;
        b.shape = shape;
        b.text = std::move(text);
        b.arrow = arrow;
        b.balloon = at;
        b.textSettings.FontType = 1;
        b.textSettings.FontName = StringId(kStrokeStandard);
        return b;
    }
    // Returns an empty string when the D-code has no aperture, when the aperture is not a custom
    // one, or when it has no definition, so a wrong D-code shows up as a name that does not match.
    // The IsCustom check has to precede the cast, which is itself unchecked.
    std::string ApertureName(int dcode)
    {
        CAperture* ap = m_apertures->GetAt(dcode);
        if (!ap || !ap->IsCustom())
            return {};
        CCustomAp* def = static_cast<CApCustom*>(ap)->GetCustomAp();
        return def ? def->name : std::string();
    }
    // Looks for the words anywhere in an entry, and among all entries still in the log, so within
    // one test a match may come from an earlier step.
    static bool Logged(const std::string& part)
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    CUndoRecorder m_recorder;
    pxtest::TempFolder m_folder{"balloons"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    pxtest::CKeptPorts m_ports;
};

// The record lines of a section body written for one balloon.
std::vector<std::string> BodyLines(const std::string& body)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < body.size()) {
        const std::size_t eol = body.find('\n', start);
        // Without a closing line end eol is npos, and the huge count that results is cut by substr
        // to the rest of the body. A body that does end in a line end yields no empty last line:
        // "7\n" gives just "7", as start then equals the size and the loop stops.
        lines.push_back(body.substr(start, eol - start));
        start = eol == std::string::npos ? body.size() : eol + 1;
    }
    return lines;
}

}  // namespace

// ---- the record's lines --------------------------------------------------------------------------

TEST_F(NoteBalloonTest, TextsAreHexadecimalPairsAndNumbersTwosComplement)
{
    // The values are picked so that each encoding shows. D-code 10005 is written as 2715, and a
    // negative number as its 32-bit two's complement: -100 becomes ffffff9c and the rotation of
    // -90 becomes ffffffa6. The text goes out byte by byte, so "AB" becomes 4142.
    tagNOTEBALLOON b = Balloon("AB", {-100, 5}, {1000000000, -1});
    b.dcode = 10005;
    b.textSettings.Rotate = -90;
    const auto [first, second] = FormatNoteBalloonLines(b, false);
    EXPECT_EQ(first, "2 3 2715 0 ffffff9c 5 3b9aca00 ffffffff 4142");
    EXPECT_EQ(second, "3e030 3e030 ffffffa6 0 0 0 1.000000 1.000000 1 0 5374726f6b652d5374616e64617264");

    const std::optional<tagNOTEBALLOON> back = ParseNoteBalloonLines(first, second);
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameStoredBalloon(*back, b));
    EXPECT_EQ(back->arrow, TPt<int>(-100, 5));
    EXPECT_EQ(back->textSettings.Rotate, -90);
}

TEST_F(NoteBalloonTest, SpacingsAreKeptToTheSixDecimalsTheLineHolds)
{
    // The spacings are rounded while being read, not just when written: 1.2345678 becomes 1.234568
    // and 99.9999996 becomes 100. The record in memory therefore equals what the next save writes,
    // and saving again does not shift it.
    const std::optional<tagNOTEBALLOON> read =
        ParseNoteBalloonLines("0 3 0 0 0 0 0 0 41", "3e030 3e030 0 0 0 0 1.2345678 99.9999996 1 0 ");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->textSettings.LSpace, 1.234568);
    EXPECT_EQ(read->textSettings.CSpace, 100.0);
    const auto [first, second] = FormatNoteBalloonLines(*read, false);
    EXPECT_NE(second.find(" 1.234568 100.000000 "), std::string::npos) << second;
}

TEST_F(NoteBalloonTest, AnEmptyTextAndNoFontLeaveEmptyTokens)
{
    tagNOTEBALLOON b = Balloon("", {0, 0}, {0, 0});
    b.textSettings.FontName = 0;
    const auto [first, second] = FormatNoteBalloonLines(b, true);
    // The blank before the empty text stays at the end of the line, and likewise before the empty
    // font name on the second line. The parser has to accept such a line, so trailing blanks must
    // survive until it has split the fields.
    EXPECT_EQ(first.back(), ' ');
    EXPECT_EQ(second.substr(second.size() - 5), " 1 1 ");  // stroke kind, no stroke font, no name
    const std::optional<tagNOTEBALLOON> back = ParseNoteBalloonLines(first, second);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, "");
    EXPECT_EQ(back->textSettings.FontName, 0u);
}

TEST_F(NoteBalloonTest, LongAndMultiLineTextsRoundTrip)
{
    // The long text has a line end as every fiftieth character. Since the text is stored as
    // hexadecimal pairs, its own line ends, "\r\n" included, cannot split the record's line, and
    // they come back byte for byte.
    std::string longText;
    for (int i = 0; i < 2000; ++i)
        longText += static_cast<char>(i % 50 == 49 ? '\n' : 'a' + i % 26);
    for (const std::string& text : {std::string("first\r\nsecond\nthird"), longText,
                                    std::string(kNoteBalloonTextMax, 'x')}) {
        SCOPED_TRACE(text.size());
        tagNOTEBALLOONS written;
        written.counter = 4;
        written.list.push_back(Balloon(text, {1, 2}, {3, 4}));
        tagNOTEBALLOONS read;
        EXPECT_EQ(ReadNoteBalloonSection(WriteNoteBalloonSection(written, false), read), 0);
        ASSERT_EQ(read.list.size(), 1u);
        EXPECT_EQ(read.list[0].text, text);
        EXPECT_EQ(read.counter, 5);  // the saved 4, and the name the record took
    }
}

// A balloon's text breaks only at line ends; a hole chart's text also at a typed backslash-n.
TEST(NoteBalloonTextLines, BreakOnlyAtLineEndsUnlikeAChartText)
{
    // In the first case the text is the four characters a, backslash, n, b, with no line end in
    // it. The two functions also differ at the end of a text: after a last line end the balloon
    // gets no further line while the chart gets an empty one, and an empty text gives no lines
    // against one empty line.
    const struct {
        const char* text;
        std::vector<std::string> balloon;
        std::vector<std::string> chart;
    } cases[] = {
        {"a\\nb", {"a\\nb"}, {"a", "b"}},
        {"a\nb", {"a", "b"}, {"a", "b"}},
        {"a\r\nb", {"a", "b"}, {"a", "b"}},
        {"a\n", {"a"}, {"a", ""}},
        {"", {}, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NoteBalloonTextLines(c.text), c.balloon);
        EXPECT_EQ(DocTextLines(c.text), c.chart);
    }
}

TEST_F(NoteBalloonTest, HexadecimalTextStopsAtTheFirstBadPair)
{
    // Pairs are decoded from the left, and the first one that is not two hexadecimal digits ends
    // the text, even if good pairs follow: "41zz42" keeps only the A. A single digit left over, as
    // in "414", stops it as well. Upper and lower case digits both count, and an empty string is
    // complete rather than cut.
    const struct {
        const char* hex;
        const char* text;
        bool stopped;
    } cases[] = {
        {"4142", "AB", false},
        {"41zz42", "A", true},
        {"414", "A", true},
        {"", "", false},
        {"0a0D", "\n\r", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        bool stopped = false;
        EXPECT_EQ(HexDecodeBalloonText(c.hex, &stopped), c.text);
        EXPECT_EQ(stopped, c.stopped);
    }
    // A bad pair in the text does not refuse the record. The balloon is kept with the text read so
    // far, and the cut is logged with its position, here byte 1 because one byte had been decoded.
    const std::optional<tagNOTEBALLOON> cut =
        ParseNoteBalloonLines("0 3 0 0 0 0 0 0 41zz42", "3e030 3e030 0 0 0 0 1.000000 1.000000 1 0 ");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->text, "A");
    EXPECT_TRUE(Logged("Note balloon text cut at byte 1"));
}

TEST_F(NoteBalloonTest, FieldsOutOfTheirBoundsAreRefusedWithTheReason)
{
    const std::string good2 = "3e030 3e030 0 0 0 0 1.000000 1.000000 1 0 ";
    // Many of the cases lie one step past a bound. 7530 is 30000 against a last D-code of 29999,
    // 3b9aca01 is 1000000001, c46535ff is -1000000001 and 18392c1 is 25400001. A numeric field of
    // nine digits is refused too, as it cannot fit in 32 bits, and so is a spacing written as nan,
    // which a plain range comparison could let through.
    const struct {
        const char* first;
        std::string second;
        const char* why;
    } cases[] = {
        {"3 3 0 0 0 0 0 0 41", good2, "its shape is not 0-2"},
        {"2 f 0 0 0 0 0 0 41", good2, "its arrow style is not 0-14"},
        {"2 e 7530 0 0 0 0 0 41", good2, "its D-code is not 0-29999"},
        {"2 e 752f 0 3b9aca01 0 0 0 41", good2, "a point lies beyond 1000000000"},
        {"2 e 752f 0 c46535ff 0 0 0 41", good2, "a point lies beyond 1000000000"},
        {"2 3 0 18392c1 0 0 0 0 41", good2, "its character width is not 0-25400000"},
        {"2 3 0 0 0 0 0 0", "0 3e030 0 0 0 0 1.000000 1.000000 1 0", "its text height or width is not 1-25400000"},
        {"2 3 0 0 0 0 0 0", "18392c1 3e030 0 0 0 0 1.000000 1.000000 1 0", "its text height or width"},
        {"2 3 0 0 0 0 0 0", "3e030 3e030 0 0 0 0 0.009999 1.000000 1 0", "its line or character spacing is not 0.01-100"},
        {"2 3 0 0 0 0 0 0", "3e030 3e030 0 0 0 0 1.000000 100.000001 1 0", "its line or character spacing is not 0.01-100"},
        {"2 3 0 0 0 0 0 0", "3e030 3e030 0 0 0 0 1.000000 nan 1 0", "is not a number"},
        {"2 3 0 0 0 0 0 0", "3e030 3e030 0 0 0 0 1.000000 1.000000 3 0", "its text kind is not 0-2"},
        {"2 3 0 0 0 0 0 x", good2, "field 8 of its first line is not hexadecimal"},
        {"2 3 0 0 0 0 0 123456789", good2, "field 8 of its first line is not hexadecimal"},
        {"2 3 0 0 0 0 0", good2, "its first line does not hold eight hexadecimal fields"},
        {"2 3 0 0 0 0 0 0 41 42", good2, "its first line does not hold eight hexadecimal fields"},
        {"2 3 0 0 0 0 0 0 41", "3e030 3e030 0 0 0 0 1.0 1.0 1", "its second line does not hold the ten"},
        {"2 3 0 0 0 0 0 0 41", good2 + std::string(2 * kNoteBalloonFontMax + 2, '4'), "its font name is longer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + std::string(" / ") + c.second);
        // The reason is compared by a part of its wording, so a case fails if the record is
        // refused for something other than the field it is meant to test.
        std::string why;
        EXPECT_FALSE(ParseNoteBalloonLines(c.first, c.second, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    // Each bound's last value inside reads.
    EXPECT_TRUE(ParseNoteBalloonLines("2 e 752f 18392c0 3b9aca00 c4653600 0 0 41",
                                      "18392c0 1 0 0 0 0 100.000000 0.010000 2 0 " +
                                          std::string(2 * kNoteBalloonFontMax, '4')));
}

TEST_F(NoteBalloonTest, TheTextCapIsHeldOnBothSides)
{
    // Each byte of text takes two digits, so the longest text of 65536 bytes fills 131072
    // characters. The line limit of 131328 leaves 256 more for the numbers in front of it.
    const std::string second = "3e030 3e030 0 0 0 0 1.000000 1.000000 1 0 ";
    std::string why;
    EXPECT_TRUE(ParseNoteBalloonLines("0 3 0 0 0 0 0 0 " + std::string(2 * kNoteBalloonTextMax, '5'), second));
    EXPECT_FALSE(
        ParseNoteBalloonLines("0 3 0 0 0 0 0 0 " + std::string(2 * kNoteBalloonTextMax + 2, '5'), second, &why));
    EXPECT_NE(why.find("its text is longer than 65536 bytes"), std::string::npos) << why;

    // A line of the most characters reads; one more is refused, with its line number.
    const std::string head = "0 3 0 0 0 0 0 0 41";
    const std::string atCap = head + std::string(kNoteBalloonLineMax - head.size(), ' ');
    EXPECT_TRUE(ParseNoteBalloonLines(atCap, second));
    tagNOTEBALLOONS read;
    EXPECT_EQ(ReadNoteBalloonSection("0\n" + atCap + " \n" + second + "\n", read, {}, "board.pxd", 10), 1);
    EXPECT_TRUE(read.list.empty());
    EXPECT_TRUE(Logged("Note balloon record at line 11 of board.pxd refused: a line is longer than 131328 characters"));
}

// ---- the section -----------------------------------------------------------------------------------

TEST_F(NoteBalloonTest, TheCounterLineRaisesTheCounterAndNeverLowersIt)
{
    // A line that is all digits and at most nine characters long sets the counter, and the largest
    // one wins whatever the order: 7 then 3 stays 7, while 3 then 9 gives 9. Comment lines, lines
    // starting with a dollar sign and blank lines are passed over. "12x" counts as a refused line,
    // but "-4" is not refused and leaves the counter at 0.
    const struct {
        const char* body;
        int counter;
        int refused;
    } cases[] = {
        {"7\n", 7, 0},
        {"7\r\n3\n", 7, 0},
        {"3\n9\n", 9, 0},
        {"999999999\n", 999999999, 0},
        {"# 12\n$Other\n\n", 0, 0},
        {"12x\n", 0, 1},
        {"-4\n", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        tagNOTEBALLOONS read;
        EXPECT_EQ(ReadNoteBalloonSection(c.body, read), c.refused);
        EXPECT_EQ(read.counter, c.counter);
        EXPECT_TRUE(read.list.empty());
    }
    // Ten characters are a record's first line, which needs its second.
    tagNOTEBALLOONS read;
    // One digit more than the longest counter makes the line the start of a record, so it is
    // refused for lacking a second line instead of being taken as a number.
    EXPECT_EQ(ReadNoteBalloonSection("1234567890\n", read), 1);
    EXPECT_TRUE(Logged("its second line is missing"));
}

TEST_F(NoteBalloonTest, ASavedCounterOfSevenNamesThreeBalloonsReadBackEightToTenInReverseOrder)
{
    for (const char* text : {"one", "two", "three"})
        ASSERT_TRUE(AddNoteBalloonWithUndo(*m_table, Balloon(text, {0, 0}, {kBalloonInch, kBalloonInch}), Drawing()));
    // The three adds took the names 1 to 3; setting the counter to 7 makes the saved value differ
    // from the number of balloons. The body then has seven lines, one for the counter and two for
    // each balloon.
    NoteBalloons().counter = 7;
    const std::string body = WriteDesignNoteBalloons(*m_table);
    EXPECT_EQ(BodyLines(body).front(), "7");
    EXPECT_EQ(BodyLines(body).size(), 7u);

    // A fresh run: the balloons and the counter gone, the design's flashes read.
    NoteBalloons() = tagNOTEBALLOONS();
    EXPECT_EQ(ReadDesignNoteBalloons(*m_table, body, "board.pxd", 1), 0);
    // A new balloon goes to the head of the list, so after the adds it runs three, two, one, and
    // the section is written in that order. On reading, "three" comes first, takes the name 8 and
    // is pushed to the end by the others, so the list comes back reversed, with "one" at the head
    // under the name 10.
    const auto& list = NoteBalloons().list;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].text, "one");
    EXPECT_EQ(list[1].text, "two");
    EXPECT_EQ(list[2].text, "three");
    EXPECT_EQ(ApertureName(list[2].dcode), "NoteBalloon8");
    EXPECT_EQ(ApertureName(list[1].dcode), "NoteBalloon9");
    EXPECT_EQ(ApertureName(list[0].dcode), "NoteBalloon10");
    for (const tagNOTEBALLOON& b : list) {
        // Reading builds a new aperture for each balloon, so the existing flash has to be moved to
        // the new D-code. If only the record changed, the two would no longer agree.
        CDbItem* flash = NoteBalloonFlash(*m_table, b);
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->GetDCodeValue(), b.dcode);
    }
}

TEST_F(NoteBalloonTest, ARecordWithoutItsFlashIsDroppedAndLogged)
{
    tagNOTEBALLOONS saved;
    tagNOTEBALLOON b = Balloon("lost", {0, 0}, {0, 0});
    b.dcode = 10123;
    saved.list.push_back(b);
    // The record itself is well formed; it is dropped only because the table has no flash with
    // D-code 10123. The result of 1 counts that drop, in the same way as a refused record.
    EXPECT_EQ(ReadDesignNoteBalloons(*m_table, WriteNoteBalloonSection(saved, false), "", 1), 1);
    EXPECT_TRUE(NoteBalloons().list.empty());
    EXPECT_TRUE(Logged("Note balloon of D10123 dropped: no flash of its D-code."));
}

TEST_F(NoteBalloonTest, AFileBeforeVersion16LosesTheStoredApertureOfEachBalloon)
{
    for (const int major : {15, 16}) {
        SCOPED_TRACE(major);
        ClearNoteBalloons();
        ASSERT_TRUE(AddNoteBalloonWithUndo(*m_table, Balloon("old", {0, 0}, {kBalloonInch, 0}), Drawing()));
        const std::string body = WriteDesignNoteBalloons(*m_table);
        // The count is taken after the add, as the second round still works in the table the first
        // one used and only the change matters.
        const int customs = m_apertures->CountCustomAps(true);
        m_table->versionMajor = major;
        EXPECT_EQ(ReadDesignNoteBalloons(*m_table, body, "old.pxd", 1), 0);
        m_table->versionMajor = 16;
        // The added balloon was still in the list when the section was read, so a size of one
        // shows that reading does not leave a second record beside it.
        ASSERT_EQ(NoteBalloons().list.size(), 1u);
        // Each balloon read takes a new aperture; before version 16 the stored one goes.
        EXPECT_EQ(m_apertures->CountCustomAps(true), major >= 16 ? customs + 1 : customs);
    }
}

TEST_F(NoteBalloonTest, ANewDesignEmptiesTheListAndKeepsTheCounter)
{
    ASSERT_TRUE(AddNoteBalloonWithUndo(*m_table, Balloon("one", {0, 0}, {0, 0}), Drawing()));
    CDocGraphicsSections sections;
    sections.DesignDataReset();
    EXPECT_TRUE(NoteBalloons().list.empty());
    // The kept counter means that names go on from the last one used, and the section written for
    // an empty list still holds the counter line.
    EXPECT_EQ(NoteBalloons().counter, 1);
    EXPECT_TRUE(sections.ReadsNoteBalloons());
    EXPECT_EQ(sections.WriteNoteBalloons(*m_table), "1\n");
}

// ---- the flash ---------------------------------------------------------------------------------------

TEST_F(NoteBalloonTest, ABalloonIsAHiddenFlashOfAHiddenCustomApertureNamedByTheCounter)
{
    ASSERT_TRUE(AddNoteBalloonWithUndo(*m_table, Balloon("NOTE 1", {0, 0}, {kBalloonInch, kBalloonInch}), Drawing()));
    ASSERT_EQ(NoteBalloons().list.size(), 1u);
    const tagNOTEBALLOON& b = NoteBalloons().list[0];
    CDbItem* flash = NoteBalloonFlash(*m_table, b);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->GetType(), ITEM_FLASH);
    EXPECT_TRUE(flash->HasFlag(0x40));
    EXPECT_GE(b.dcode, kFirstHiddenDCode);
    CAperture* ap = m_apertures->GetAt(b.dcode);
    ASSERT_NE(ap, nullptr);
    EXPECT_TRUE(ap->HasFlag(0x800));
    EXPECT_EQ(static_cast<CApCustom*>(ap)->GetCustomAp()->flags & 0x808u, 0x808u);
    EXPECT_EQ(ApertureName(b.dcode), "NoteBalloon1");
    EXPECT_EQ(NoteBalloons().counter, 1);
}

TEST_F(NoteBalloonTest, TheArrowIsDrawnOnlyWhenItsPointLiesOutsideTheShape)
{
    // With the arrow point on the balloon point, or 20000 units beside it, the point lies within
    // the shape and there is nothing to draw a leader to. The last case has its point level with
    // the centre, so the leader is horizontal.
    const TPt<int> at(kBalloonInch, kBalloonInch);
    const struct {
        int shape;
        TPt<int> arrow;
        bool drawn;
    } cases[] = {
        {kBalloonTriangle, at, false},
        {kBalloonSquare, at, false},
        {kBalloonCircle, at, false},
        {kBalloonCircle, {at.x + 20000, at.y}, false},
        {kBalloonTriangle, {0, 0}, true},
        {kBalloonSquare, {0, 0}, true},
        {kBalloonCircle, {0, 0}, true},
        {kBalloonCircle, {3 * kBalloonInch, at.y}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape << " " << c.arrow.x << "," << c.arrow.y);
        tagNOTEBALLOON b = Balloon("A", c.arrow, at, c.shape);
        tagBALLOONSHAPE shape;
        ASSERT_TRUE(BuildNoteBalloon(*m_table, b, Drawing(), "NB", &shape));
        EXPECT_EQ(shape.arrow, c.drawn);
        if (c.drawn) {
            // The leader leaves the shape on the segment from its centre toward the arrow point.
            EXPECT_NE(shape.leaderEnd, TPt<int>(0, 0));
        }
    }
}

TEST_F(NoteBalloonTest, ShapesSitAroundTheTextCentredOnTheBalloonPoint)
{
    const TPt<int> at(2 * kBalloonInch, kBalloonInch);
    tagBALLOONSHAPE square, circle, triangle;
    tagNOTEBALLOON wide = Balloon("A WIDE NOTE TEXT", at, at, kBalloonSquare);
    ASSERT_TRUE(BuildNoteBalloon(*m_table, wide, Drawing(), "S", &square));
    ASSERT_EQ(square.corners.size(), 4u);
    // Corner 0 is the lower left and corner 2 the upper right. The text is a single wide line, yet
    // the sides are equal, so the larger of its two extents sets the size of the square.
    const int sideX = square.corners[2].x - square.corners[0].x, sideY = square.corners[2].y - square.corners[0].y;
    EXPECT_EQ(sideX, sideY);
    EXPECT_GT(sideX, 14 * kBalloonInch / 10);
    // Centred within half a character: the text's offset into the block is the layout's, not exact.
    const int halfChar = kBalloonInch / 20;
    EXPECT_NEAR((square.corners[0].x + square.corners[2].x) / 2, at.x, halfChar);
    EXPECT_NEAR((square.corners[0].y + square.corners[2].y) / 2, at.y, halfChar);

    tagNOTEBALLOON round = Balloon("AB", at, at, kBalloonCircle);
    ASSERT_TRUE(BuildNoteBalloon(*m_table, round, Drawing(), "C", &circle));
    // A circle is given by two points at the same height, the ends of its horizontal diameter, so
    // their middle is its centre.
    ASSERT_EQ(circle.corners.size(), 2u);
    EXPECT_EQ(circle.corners[0].y, circle.corners[1].y);
    EXPECT_NEAR((circle.corners[0].x + circle.corners[1].x) / 2, at.x, halfChar);

    tagNOTEBALLOON tri = Balloon("AB", at, at, kBalloonTriangle);
    ASSERT_TRUE(BuildNoteBalloon(*m_table, tri, Drawing(), "T", &triangle));
    ASSERT_EQ(triangle.corners.size(), 3u);
    // A base below the text, an apex above it, sides at 30 degrees from the vertical.
    EXPECT_EQ(triangle.corners[0].y, triangle.corners[1].y);
    EXPECT_LT(triangle.corners[0].y, at.y);
    EXPECT_GT(triangle.corners[2].y, at.y);
    EXPECT_NEAR(triangle.corners[2].x, (triangle.corners[0].x + triangle.corners[1].x) / 2, 2);
    const double dx = triangle.corners[2].x - triangle.corners[0].x, dy = triangle.corners[2].y - triangle.corners[0].y;
    // The sides lean 30 degrees from the vertical, and 0.57735 is the tangent of 30 degrees. dx is
    // half the base and dy the height, which makes the triangle equilateral.
    EXPECT_NEAR(dx / dy, 0.57735, 0.001);
}

TEST_F(NoteBalloonTest, ATextOfBlanksGetsItsShapeAroundTheBalloonPoint)
{
    const TPt<int> at(kBalloonInch, 2 * kBalloonInch);
    for (const char* text : {"   ", ""}) {
        SCOPED_TRACE(text);
        tagNOTEBALLOON b = Balloon(text, {0, 0}, at, kBalloonSquare);
        tagBALLOONSHAPE shape;
        ASSERT_TRUE(BuildNoteBalloon(*m_table, b, Drawing(), "NB", &shape));
        ASSERT_EQ(shape.corners.size(), 4u);
        // The point grown by half the text height on every side.
        EXPECT_EQ(shape.corners[0], TPt<int>(at.x - 127000, at.y - 127000));
        EXPECT_EQ(shape.corners[2], TPt<int>(at.x + 127000, at.y + 127000));
        EXPECT_TRUE(shape.arrow);
    }
}

TEST_F(NoteBalloonTest, ATextBlockBeyondItsMostIsNotDrawnAndLogged)
{
    // Character spacings around the one that makes the block as wide as it may be.
    tagNOTEBALLOON b = Balloon("ABCDEFGHIJ", {0, 0}, {0, 0});
    // The loop needs a text large enough for the spacing to matter. Ten characters of 25400000
    // units come to roughly 254000000, so the block passes the limit of 500000000 at a spacing
    // somewhere near 2, inside the range tried.
    b.textSettings.Width = b.textSettings.Height = kNoteBalloonSizeMax;
    bool under = false, over = false;
    for (double spacing = 1.5; spacing < 2.5; spacing += 0.05) {
        b.textSettings.CSpace = spacing;
        const tagTEXTMEASURE m = MeasureTextLines(NoteBalloonTextLines(b.text), b.textSettings, true);
        // The expected answer comes from the general text measurement and not from a fixed
        // spacing, so it follows the font's layout. The balloon's own measurement and the build
        // must both agree with it at every step.
        const bool beyond = m.width > kNoteBalloonBlockMax;
        (beyond ? over : under) = true;
        EXPECT_EQ(MeasureNoteBalloonText(b).tooLarge, beyond) << spacing;
        // A copy is built because the build takes the record by a reference it may change, and
        // each round should start from the same balloon.
        tagNOTEBALLOON copy = b;
        EXPECT_EQ(BuildNoteBalloon(*m_table, copy, Drawing(), "NB"), !beyond) << spacing;
    }
    // Makes sure the loop met both outcomes; otherwise it could pass without ever crossing the
    // limit.
    EXPECT_TRUE(under);
    EXPECT_TRUE(over);
    EXPECT_TRUE(Logged("its text block is larger than 500000000 database units"));
}

// ---- undo frames ---------------------------------------------------------------------------------

TEST_F(NoteBalloonTest, DeleteTakesFlashApertureAndRecordInOneUndoFrameThatBringsThemBack)
{
    ASSERT_TRUE(AddNoteBalloonWithUndo(*m_table, Balloon("gone", {0, 0}, {kBalloonInch, 0}), Drawing()));
    // This is a copy, not a reference into the list, because the delete below removes that element
    // and the values are still needed to look for the flash and the aperture.
    const tagNOTEBALLOON b = NoteBalloons().list[0];
    const int undoBefore = GetUndoCount();

    ASSERT_TRUE(DeleteNoteBalloonWithUndo(*m_table, 0));
    // The flash, the aperture and the record go together in one frame, so the count rises by
    // exactly one and a single undo restores all three, with the same D-code and aperture name as
    // before.
    EXPECT_EQ(GetUndoCount(), undoBefore + 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Delete Note Balloon");
    EXPECT_TRUE(NoteBalloons().list.empty());
    EXPECT_EQ(NoteBalloonFlash(*m_table, b), nullptr);
    EXPECT_FALSE(m_apertures->IsDefined(b.dcode, true));

    UndoLast(false);
    ASSERT_EQ(NoteBalloons().list.size(), 1u);
    const tagNOTEBALLOON& back = NoteBalloons().list[0];
    EXPECT_TRUE(SameStoredBalloon(back, b));
    CDbItem* flash = NoteBalloonFlash(*m_table, back);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->GetDCodeValue(), b.dcode);
    EXPECT_EQ(ApertureName(b.dcode), "NoteBalloon1");

    RedoNext(false);
    EXPECT_TRUE(NoteBalloons().list.empty());
    EXPECT_EQ(NoteBalloonFlash(*m_table, b), nullptr);
    EXPECT_FALSE(m_apertures->IsDefined(b.dcode, true));
}

TEST_F(NoteBalloonTest, UndoOfAnAddTakesTheRecordAndApertureWithTheFlash)
{
    ASSERT_TRUE(AddNoteBalloonWithUndo(*m_table, Balloon("new", {0, 0}, {kBalloonInch, 0}), Drawing()));
    const tagNOTEBALLOON b = NoteBalloons().list[0];
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Add Note Balloon");
    UndoLast(false);
    EXPECT_TRUE(NoteBalloons().list.empty());
    EXPECT_EQ(NoteBalloonFlash(*m_table, b), nullptr);
    EXPECT_FALSE(m_apertures->IsDefined(b.dcode, true));
    RedoNext(false);
    ASSERT_EQ(NoteBalloons().list.size(), 1u);
    CDbItem* flash = NoteBalloonFlash(*m_table, NoteBalloons().list[0]);
    ASSERT_NE(flash, nullptr);
    // After the redo the D-code is compared with that of the restored record, not with the copy
    // taken before the undo: what must hold is that record and flash agree.
    EXPECT_EQ(flash->GetDCodeValue(), NoteBalloons().list[0].dcode);
}

TEST_F(NoteBalloonTest, ModifyMovesTheSameFlashToANewApertureAndUndoesAsOne)
{
    ASSERT_TRUE(AddNoteBalloonWithUndo(*m_table, Balloon("before", {0, 0}, {kBalloonInch, 0}), Drawing()));
    const tagNOTEBALLOON before = NoteBalloons().list[0];
    CDbItem* flash = NoteBalloonFlash(*m_table, before);
    ASSERT_NE(flash, nullptr);
    // Compared after the change to show that the flash was moved to the new aperture in place, not
    // deleted and drawn again beside an old one.
    const int liveBefore = Drawing().CountItems(true, -1);

    tagNOTEBALLOON changed = before;
    changed.text = "after, longer";
    changed.shape = kBalloonSquare;
    ASSERT_TRUE(ModifyNoteBalloonWithUndo(*m_table, 0, changed));
    const tagNOTEBALLOON after = NoteBalloons().list[0];
    EXPECT_EQ(after.text, "after, longer");
    // The flash's uid and its address both stay the same while the D-code changes. The new
    // aperture takes the next name, NoteBalloon2, and the undo goes back to NoteBalloon1.
    EXPECT_EQ(after.flashUid, before.flashUid);
    EXPECT_EQ(NoteBalloonFlash(*m_table, after), flash);
    EXPECT_EQ(flash->GetDCodeValue(), after.dcode);
    EXPECT_EQ(ApertureName(after.dcode), "NoteBalloon2");
    EXPECT_EQ(Drawing().CountItems(true, -1), liveBefore);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Modify Note Balloon");

    UndoLast(false);
    ASSERT_EQ(NoteBalloons().list.size(), 1u);
    EXPECT_EQ(NoteBalloons().list[0].text, "before");
    // The flash is looked up afresh through the restored record, so the check does not depend on
    // the undo keeping the same item object.
    CDbItem* again = NoteBalloonFlash(*m_table, NoteBalloons().list[0]);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetDCodeValue(), NoteBalloons().list[0].dcode);
    EXPECT_EQ(ApertureName(NoteBalloons().list[0].dcode), "NoteBalloon1");
}

TEST_F(NoteBalloonTest, UndoAndRedoThroughSeveralFramesKeepOneFlashAndOneRecord)
{
    ASSERT_TRUE(AddNoteBalloonWithUndo(*m_table, Balloon("first", {0, 0}, {kBalloonInch, 0}), Drawing()));
    const int uid = NoteBalloons().list[0].flashUid;
    tagNOTEBALLOON changed = NoteBalloons().list[0];
    changed.text = "second";
    ASSERT_TRUE(ModifyNoteBalloonWithUndo(*m_table, 0, changed));
    ASSERT_TRUE(DeleteNoteBalloonWithUndo(*m_table, 0));
    // Takes the expected text, or null when no balloon should be left. Counting the flashes on the
    // layer catches a duplicate that a lookup through the record would miss, and the uid must stay
    // that of the first add through every frame.
    const auto check = [&](const char* text) {
        SCOPED_TRACE(text ? text : "none");
        EXPECT_EQ(Drawing().CountItems(true, ITEM_FLASH), text ? 1 : 0);
        ASSERT_EQ(NoteBalloons().list.size(), text ? 1u : 0u);
        if (!text)
            return;
        const tagNOTEBALLOON& b = NoteBalloons().list[0];
        EXPECT_EQ(b.text, text);
        EXPECT_EQ(b.flashUid, uid);
        CDbItem* flash = NoteBalloonFlash(*m_table, b);
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->GetDCodeValue(), b.dcode);
        EXPECT_TRUE(m_apertures->IsDefined(b.dcode, true));
    };
    // The frames are add, modify and delete. Three undos therefore pass through "second" and
    // "first" to nothing, and three redos take the same way back to the deleted state.
    check(nullptr);
    UndoLast(false);
    check("second");
    UndoLast(false);
    check("first");
    UndoLast(false);
    check(nullptr);
    RedoNext(false);
    check("first");
    RedoNext(false);
    check("second");
    RedoNext(false);
    check(nullptr);
}

TEST_F(NoteBalloonTest, TheNearestBalloonPointWinsHoweverFarAndTheHeadOnATie)
{
    // An empty list gives no result, so callers have to test for one before using the index.
    EXPECT_FALSE(FindNearestNoteBalloon({0, 0}));
    AddNoteBalloon(Balloon("old", {0, 0}, {-10, 0}));
    AddNoteBalloon(Balloon("new", {0, 0}, {10, 0}));
    // Both points are 10 units from the origin, and the tie goes to index 0, the balloon added
    // last. From (-9, 0) the distances are 1 and 19, so the older one at index 1 wins.
    EXPECT_EQ(FindNearestNoteBalloon({0, 0}), 0u);
    EXPECT_EQ(FindNearestNoteBalloon({-9, 0}), 1u);
    // There is no limit on the distance. At this range the squared differences are about 8.1e17
    // each, far beyond 32 bits, so the distance has to be computed in a wider type for the right
    // balloon to win.
    EXPECT_EQ(FindNearestNoteBalloon({900000000, 900000000}), 0u);
}
