/*
 * Checks how CDbText reacts to rotating, mirroring, scaling and moving, how it compares and
 * clones, and how it is written to and read from a text record. A record is one line of fields,
 * some of them hexadecimal, followed by one quoted line for each line of text, which the reader
 * fetches through a callback. Writing an item, reading it back and writing it again must give the
 * same record.
 */
#include <gtest/gtest.h>

#include "GerberItemFixture.h"
#include "TextFakes.h"
#include "core/Transform.h"
#include "model/TextItem.h"

namespace {

class TextItemTest : public CGerberItemFixture {
protected:
    // Applies the default settings first and the individual values after, so that the latter
    // stand. The text has one line, "A", at (1000, 2000).
    static CDbText Item(int rotation, bool mirror)
    {
        CDbText t(10);
        t.ApplySettings(tagTEXT());
        t.SetLocation(TPt<int>(1000, 2000));
        t.SetRotation(rotation);
        t.SetMirror(mirror ? 1 : 0);
        t.AddLine("A");
        return t;
    }
};

TEST_F(TextItemTest, RotationKeepsWholeDegrees)
{
    // rotation and want are whole degrees, angle is in thousandths of a degree. 45500 gives 45,
    // and a mirrored 10 turned by 90 gives 10 - 90 = -80, brought into range as 280.
    struct Case {
        int rotation;
        bool mirror;
        int angle;
        int want;
    };
    const Case cases[] = {
        {0, false, 45500, 45},  // the fraction is lost
        {350, false, 20000, 10},  // 370 less 360
        {0, false, 90000, 90},   {10, true, 90000, 280},  // mirrored: turns the other way
        {0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << " + " << c.angle << (c.mirror ? " mirrored" : ""));
        CDbText t = Item(c.rotation, c.mirror);
        t.Rotate(c.angle, TPt<int>(0, 0));
        EXPECT_EQ(t.GetRotation(), c.want);
    }
    CDbText quarter = Item(0, false);
    // The location is (0, 2000) from the centre. A quarter turn makes that (-2000, 0), and adding
    // the centre gives (-1000, 0).
    quarter.Rotate(90000, TPt<int>(1000, 0));
    EXPECT_EQ(quarter.GetLocation(), TPt<int>(-1000, 0));
}

TEST_F(TextItemTest, MirrorScaleAndOffset)
{
    CDbText t = Item(30, false);
    // Mirroring negates x about the given point, keeps y and toggles the flag, so a second one
    // restores the item.
    t.Mirror(TPt<int>(0, 0));
    EXPECT_EQ(t.GetMirror(), 1);
    EXPECT_EQ(t.GetLocation(), TPt<int>(-1000, 2000));
    t.Mirror(TPt<int>(0, 0));
    EXPECT_EQ(t.GetMirror(), 0);
    EXPECT_EQ(t.GetLocation(), TPt<int>(1000, 2000));

    t.SetHeight(1000);
    t.SetTextWidth(500);
    // The first factor applies to x and the text width, the second to y and the height; the
    // location scales from the origin.
    t.Scale(2, 1);
    EXPECT_EQ(t.GetTextWidth(), 1000);
    EXPECT_EQ(t.GetHeight(), 1000);
    EXPECT_EQ(t.GetLocation(), TPt<int>(2000, 2000));

    t.Offset(TPt<int>(5, -5));
    EXPECT_EQ(t.GetLocation(), TPt<int>(2005, 1995));
    EXPECT_EQ(t.GetRotation(), 30);
}

TEST_F(TextItemTest, EqualityAndClone)
{
    CDbText a = Item(0, false);
    std::unique_ptr<CDbItem> b(a.Clone());
    EXPECT_TRUE(a.IsEqual(*b));
    EXPECT_EQ(b->GetType(), ITEM_TEXT);
    EXPECT_STREQ(b->GetTypeName(), "Text");
    // Moving the clone must make the two unequal, which also shows that the clone has its own
    // location.
    static_cast<CDbText&>(*b).SetLocation(TPt<int>(0, 0));
    EXPECT_FALSE(a.IsEqual(*b));
    CDbText c = Item(0, false);
    c.AddLine("B");
    EXPECT_FALSE(a.IsEqual(c));
}

TEST_F(TextItemTest, RecordRoundTrip)
{
    CDbText t = Item(45, true);
    t.SetHeight(254000);
    t.SetTextWidth(-3);
    t.SetSlant(-12);
    t.SetLineSpacing(1.5);
    // 0.1 has no exact binary form. The record writes it with 17 significant digits, enough to
    // read back the same double.
    t.SetCharSpacing(0.1);
    t.SetCharRotation(270);
    t.SetFeedDirection(1);
    t.SetTopAnchor(true);
    t.SetFontKind(TEXT_FONT_TRUETYPE);
    t.SetFont(StringId("DejaVu Sans"));
    t.AddLine("with \"quotes\" and \\ back");
    t.AddLine(std::string(600, 'x'));  // too long: left out
    t.AddLine("");
    // The first field is the number of lines written: "A", the quoted one and the empty one,
    // without the long one. 1000 becomes 3e8, 254000 becomes 3e030 and -3 becomes fffffffd, while
    // rotation and slant stay decimal.
    const std::string record = WriteTextItemRecord(t);
    EXPECT_EQ(record.substr(0, record.find("\r\n")),
              "3 3e8 7d0 3e030 fffffffd 45 -12 1 1.5 0.10000000000000001 1 270 1 ffffffff 2 \"DejaVu Sans\"");

    size_t pos = record.find("\r\n") + 2;
    // Hands out one text line per call with its line end, and false once the record is used up.
    auto next = [&](std::string& line) {
        if (pos >= record.size())
            return false;
        const size_t e = record.find("\r\n", pos);
        line = record.substr(pos, e - pos + 2);
        pos = e + 2;
        return true;
    };
    std::string error;
    auto back = ReadTextItemRecord(tagITEMBASEREC(), 10, record.substr(0, record.find("\r\n")), next, false, error);
    ASSERT_NE(back, nullptr) << error;
    ASSERT_EQ(back->GetLineCount(), 3);
    EXPECT_EQ(back->GetLines()[0], "A");
    EXPECT_EQ(back->GetLines()[1], "with \"quotes\" and \\ back");
    EXPECT_EQ(back->GetLines()[2], "");
    EXPECT_EQ(back->GetLocation(), t.GetLocation());
    EXPECT_EQ(back->GetTextWidth(), -3);
    EXPECT_EQ(back->GetFont(), StringId("DejaVu Sans"));
    EXPECT_TRUE(back->GetTopAnchor());
    // Comparing whole records also covers the fields not checked one by one, such as slant and
    // spacing.
    EXPECT_EQ(WriteTextItemRecord(*back), record);
}

TEST_F(TextItemTest, RecordReading)
{
    // The first two rows differ in odb alone, which turns the top anchor on. Rows with ok false
    // must give a null item and an error text.
    struct Case {
        const char* line;
        bool ok;
        bool odb;
        bool anchor;
        const char* font;
    };
    const Case cases[] = {
        {"0 0 0 64 64 0 0 0 1 1 0 0 0 ffffffff 1 \"\"", true, false, false, "Stroke-Standard"},
        {"0 0 0 64 64 0 0 0 1 1 0 0 0 ffffffff 1 \"\"", true, true, true, "Stroke-Standard"},
        {"0 0 0 64 64 0 0 0 1 1 0 0 0 ffffffff 1", true, false, false, "Stroke-Standard"},  // no font field
        {"0 0 0 64 64 0 0 0 1 1 0 0 0 ffffffff 2 \"Open", true, false, false, "Open"},  // unclosed quote
        // A name of nothing but a line end is written as none: it reads as the default font.
        {"0 0 0 64 64 0 0 0 1 1 0 0 0 ffffffff 1 \"\r", true, false, false, "Stroke-Standard"},
        {"0 0 0 64 64 0 0 0 1 1 0 0 0 ffffffff 1 \"Op\ren", true, false, false, "Open"},
        {"0 0 0 64 64 0 0 0 1 1 0 0 0 ffffffff", false, false, false, ""},  // short
        {"0 0 0 64 64 0 99999 0 1 1 0 0 0 0 1 \"\"", false, false, false, ""},  // slant beyond 16 bits
        {"0 0 0 64 64 0 0 0 nan 1 0 0 0 0 1 \"\"", false, false, false, ""},
        {"-1 0 0 64 64 0 0 0 1 1 0 0 0 0 1 \"\"", false, false, false, ""},
        {"999999999 0 0 64 64 0 0 0 1 1 0 0 0 0 1 \"\"", false, false, false, ""},
        {"", false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        // No callback is passed: the good rows announce zero lines, and the counts -1 and
        // 999999999 must be refused without asking for one.
        auto item = ReadTextItemRecord(tagITEMBASEREC(), 10, c.line, nullptr, c.odb, error);
        EXPECT_EQ(item != nullptr, c.ok);
        if (item) {
            EXPECT_EQ(item->GetTopAnchor(), c.anchor);
            EXPECT_STREQ(StringPtr(item->GetFont()), c.font);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
    // A font name that starts with a NUL is none: the default font.
    {
        // The length is given because the literal contains a NUL, where the constructor would
        // otherwise stop.
        const std::string line("0 0 0 64 64 0 0 0 1 1 0 0 0 ffffffff 1 \"\0Y\"", 43);
        std::string error;
        auto item = ReadTextItemRecord(tagITEMBASEREC(), 10, line, nullptr, false, error);
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(StringPtr(item->GetFont()), "Stroke-Standard");
    }
    // Fewer lines than announced: the text ends with the file.
    std::vector<std::string> lines = {"\"one\"\n"};
    size_t i = 0;
    std::string error;
    // The record announces 5 lines but the callback has one. Its false ends the reading without an
    // error, and the line arrives without quotes and line end.
    auto item = ReadTextItemRecord(
        tagITEMBASEREC(), 10, "5 0 0 64 64 0 0 0 1 1 0 0 0 0 1 \"\"",
        [&](std::string& l) { return i < lines.size() ? (l = lines[i++], true) : false; }, false, error);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetLines(), std::vector<std::string>{"one"});
}

}  // namespace
