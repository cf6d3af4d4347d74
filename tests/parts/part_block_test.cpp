// The part block's section: the placement, pin records and older pin lines it reads, written from
// the fields so that it reads back the same.
#include <gtest/gtest.h>

#include <string>

#include "model/PartBlock.h"

namespace {

// Feeds the text to the part's reader one line at a time, without the newlines. The text starts
// after the $PartBlock header, which is why callers cut that line off written output first.
bool ReadPartSection(CPartBlock& part, const std::string& text)
{
    size_t at = 0;
    return part.Read([&](std::string& line) {
        if (at >= text.size())
            return false;
        // For a last line without a newline, end is npos; the length is then larger than the
        // remainder and substr stops at the end of the text.
        const size_t end = text.find('\n', at);
        line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        return true;
    });
}

}  // namespace

TEST(PartBlockSection, PlacementAndPinsAreReadAndWrittenBackTheSame)
{
    struct Case {
        const char* name;
        std::string body;
        bool mirrorX, mirrorY;
        size_t pins;
        uint32_t firstTop, firstBottom, firstDrill;
        int mount;
    } cases[] = {
        {"a bottom part is mirrored", "\tTop\tN\n", true, false, 0, 0, 0, 0, 3},
        {"unless a later line says not", "\tTop\tN\n\tMirrorX\tN\n\tMirrorY\tY\n", false, true, 0, 0, 0, 0, 3},
        {"pin records", "\tTop\tY\n\tNumPinPads\t2\n\tPinPad a, b, c, d, 0, 0, e, 1\n\tPinPad 1, 0, 0, 0, 0, 0, 0, 3\n",
         false, false, 2, 10, 11, 14, 1},
        {"a short record keeps its ids and mount type 3", "\tNumPinPads\t1\n\tPinPad a, b\n", false, false, 1, 0, 0, 0,
         3},
        {"records beyond the count are not read",
         "\tNumPinPads\t1\n\tPinPad 5, 0, 0, 0, 0, 0, 0, 3\n\tPinPad 6, 0, 0, 0, 0, 0, 0, 3\n", false, false, 1, 5, 0,
         0, 3},
        {"older pin lines of a bottom part", "\tTop\tN\n\tPinIds\t2\n7 8 9\n12\n", true, false, 2, 8, 7, 9, 3},
    };
    for (const Case& c : cases) {
        CPartBlock part;
        const std::string text = "\tId\t1\n" + c.body + "$End\n";
        ASSERT_TRUE(ReadPartSection(part, text)) << c.name;
        EXPECT_EQ(part.Placement.GetMirrorX(), c.mirrorX) << c.name;
        EXPECT_EQ(part.Placement.GetMirrorY(), c.mirrorY) << c.name;
        ASSERT_EQ(part.GetPins().size(), c.pins) << c.name;
        // Cases without pins have no first record to look at.
        if (c.pins) {
            EXPECT_EQ(part.GetPins()[0].uid[PIN_SLOT_TOP], c.firstTop) << c.name;
            EXPECT_EQ(part.GetPins()[0].uid[PIN_SLOT_BOTTOM], c.firstBottom) << c.name;
            EXPECT_EQ(part.GetPins()[0].uid[PIN_SLOT_DRILL], c.firstDrill) << c.name;
            EXPECT_EQ(part.GetPins()[0].mountType, c.mount) << c.name;
        }
        std::string out;
        part.Write(out);
        CPartBlock back;
        // Write puts the header line first, and Read expects the lines after it.
        ASSERT_TRUE(ReadPartSection(back, out.substr(std::string("$PartBlock\n").size()))) << c.name;
        EXPECT_EQ(back.Placement.GetMirrorX(), c.mirrorX) << c.name;
        EXPECT_EQ(back.Placement.GetMirrorY(), c.mirrorY) << c.name;
        ASSERT_EQ(back.GetPins().size(), c.pins) << c.name;
        // All pins are compared here, unlike the check against the table, which covers only the
        // first.
        for (size_t i = 0; i < c.pins; ++i) {
            EXPECT_EQ(back.GetPins()[i].uid, part.GetPins()[i].uid) << c.name;
            EXPECT_EQ(back.GetPins()[i].mountType, part.GetPins()[i].mountType) << c.name;
        }
        std::string again;
        back.Write(again);
        // The output may differ from the input, since older pin lines are accepted too, but
        // writing what was read back must give the same text again.
        EXPECT_EQ(again, out) << c.name;
    }
}

TEST(PartBlockSection, BadPinLinesFailTheSection)
{
    // In order: two pins promised and one given, a pin line that is no number, a negative count,
    // and a count of 100001 in both the newer and the older form.
    for (const char* body : {"\tPinIds\t2\n7\n", "\tPinIds\t1\nnone\n", "\tNumPinPads\t-1\n", "\tNumPinPads\t100001\n",
                             "\tPinIds\t100001\n"}) {
        CPartBlock part;
        EXPECT_FALSE(ReadPartSection(part, std::string("\tId\t1\n") + body + "$End\n")) << body;
        // A refused count must not have sized the pin list: after 100001 the part may hold two
        // pins at most.
        EXPECT_TRUE(part.GetPins().size() <= 2u) << body;
    }
}

TEST(PartBlockSection, ThePlacementTransformStandsAtTheLocation)
{
    CPartBlock part;
    // Location is hexadecimal and Angle decimal: 64 and c8 are 100 and 200, while 90000 is read as
    // it stands. There is no MirrorX line, so the mirroring comes from Top being N.
    ASSERT_TRUE(ReadPartSection(part, "\tTop\tN\n\tAngle\t90000\n\tLocation\t64 c8\n$End\n"));
    const CTransform t = part.GetPlacementTransform();
    EXPECT_EQ(t.GetOrigin(), TPt<int>(100, 200));
    EXPECT_EQ(t.GetAngle(), 90000);
    EXPECT_TRUE(t.GetMirrorX());
    // Without the parts' geometry a part has no box.
    TRct<int> box;
    EXPECT_FALSE(part.GetExtents(box));
}

// A part moved and turned after reading writes where it now stands; a line of an unknown key stays.
TEST(PartBlockSection, AMovedPartWritesItsNewPlacement)
{
    CPartBlock part;
    const std::string text =
        "\tId\t1\n\tTop\tY\n\tMirrorX\tN\n\tMirrorY\tN\n\tAngle\t0\n\tLocation\t64 c8\n\tmore\n$End\n";
    ASSERT_TRUE(ReadPartSection(part, text));
    std::string out;
    part.Write(out);
    // Before any move, the location must come out exactly as it was read.
    EXPECT_NE(out.find("\tLocation\t64 c8\n"), std::string::npos) << out;
    // The part starts at angle 0, so after this transform it must stand at 90000.
    ASSERT_TRUE(part.ApplyTransform(CTransform(TPt<int>(1000, -500), 90000)));
    out.clear();
    part.Write(out);
    CPartBlock again;
    ASSERT_TRUE(ReadPartSection(again, out.substr(std::string("$PartBlock\n").size())));
    // The new location is compared with the moved part's own field, so this tests that the move is
    // written and read back, not where the transform puts the part.
    EXPECT_EQ(again.Location, part.Location);
    EXPECT_EQ(again.Placement.GetAngle(), part.Placement.GetAngle());
    EXPECT_EQ(again.Placement.GetAngle(), 90000);
    EXPECT_NE(out.find("\tmore\n"), std::string::npos);
}
