// The IPC netlist component and the centroid part records: pin numbers, extents, marker size, and
// their text forms read back the same.
#include <gtest/gtest.h>

#include <string>

#include "assembly/bom/CentroidPart.h"
#include "assembly/identify/IpcComponent.h"

namespace {

// Checks the IPC component and the centroid part as plain records, filled by hand without a
// design. The main path is a round trip: a record is written as text, read into an empty one and
// written again, and both texts must be equal. The other tests cover input cut short or
// unreadable, and the sizes worked out from the pins. Pins made here have access side 1, which
// makes them top pins that do not go through.
CIPCPin IpcPin(const char* name, int x, int y)
{
    return CIPCPin(name, TPt<int>(x, y), 1);
}

}  // namespace

TEST(IpcComponent, PinNumbersComeFromDigitNames)
{
    struct Case {
        const char* name;
        int number;
    } cases[] = {{"12", 12}, {"A1", -1}, {"", 0}, {"007", 7}, {"1 ", -1}, {"9999999999", -1}};
    // One character that is no digit, even a trailing blank, gives -1, and so does a number too
    // large for an int. An empty name gives 0, so 0 does not prove that the name had digits.
    for (const Case& c : cases)
        EXPECT_EQ(CIPCPin::NumberOfName(c.name), c.number) << c.name;
    EXPECT_EQ(IpcPin("12", 0, 0).number, 12);
}

TEST(IpcComponent, AccessSidesGiveThePinFlags)
{
    struct Case {
        int side;
        bool top, through;
    } cases[] = {{1, true, false}, {3, false, false}, {0, true, true}, {2, true, true}};
    // Sides 0 and 2 set both flags: a pin that goes through counts as a top pin too. Only side 3
    // is neither.
    for (const Case& c : cases) {
        const CIPCPin pin("1", TPt<int>(0, 0), c.side);
        EXPECT_EQ(pin.top, c.top) << c.side;
        EXPECT_EQ(pin.through, c.through) << c.side;
    }
}

TEST(IpcComponent, ExtentsAndMarkerSize)
{
    CIPCComponent one;
    one.pins.push_back(IpcPin("1", 1000, -1000));
    // A lone pin has no size of its own, so 254000 is added on each side of it.
    EXPECT_EQ(one.GetExtents(), TRct<int>(1000 - 254000, -1000 - 254000, 1000 + 254000, -1000 + 254000));
    EXPECT_EQ(one.GetExtents().x2 - one.GetExtents().x1, 508000);
    EXPECT_EQ(one.GetMarkerSize(), 254000) << "no pair";

    CIPCComponent empty;
    EXPECT_EQ(empty.GetExtents(), TRct<int>(0, 0, 0, 0));

    // The marker is a third of the spacing, rounded down: 76202 gives 25400 and 76203 gives 25401.
    // The second pin is also half as far away in y, yet 90000 gives exactly 30000, so the larger
    // of the two distances counts and not the slanting one. Two pins on one spot are no pair and
    // get 254000.
    struct Case {
        int spacing, marker;
    } cases[] = {{0, 254000}, {76202, 25400}, {76203, 25401}, {90000, 30000}};
    for (const Case& c : cases) {
        CIPCComponent two;
        two.pins.push_back(IpcPin("1", 0, 0));
        two.pins.push_back(IpcPin("2", c.spacing, c.spacing / 2));
        EXPECT_EQ(two.GetMarkerSize(), c.marker) << c.spacing;
        if (c.spacing) {
            EXPECT_EQ(two.GetExtents(), TRct<int>(0, 0, c.spacing, c.spacing / 2));
        }
    }
}

TEST(IpcComponent, PinLookupsAndSides)
{
    CIPCComponent c;
    c.pins = {IpcPin("1", 0, 0), IpcPin("a", 1, 1), IpcPin("A", 2, 2)};
    EXPECT_EQ(c.FindPin("A"), &c.pins[2]);
    EXPECT_EQ(c.FindPin("B"), nullptr);
    EXPECT_FALSE(c.HasDuplicatePinNames()) << "names compare with case";
    // A second "a" in the same case is what makes a duplicate; "a" beside "A" was none.
    c.pins.push_back(IpcPin("a", 3, 3));
    EXPECT_TRUE(c.HasDuplicatePinNames());
    c.SetPinSides(false);
    for (const CIPCPin& p : c.pins)
        EXPECT_FALSE(p.top);
}

TEST(IpcComponent, TextFormReadsBackTheSame)
{
    CIPCComponent c;
    // A quote, an apostrophe and a backslash: the three characters that must be written with a
    // backslash before them, so that the quoted name does not end too early.
    c.name = "U\"1'\\";
    c.top = false;
    c.surfaceMount = false;
    c.state = IPC_COMPONENT_DUPLICATE_PINS;
    c.pins = {IpcPin("1", -1, 16), CIPCPin("B\"2)", TPt<int>(100, -200), 0)};
    const std::string text = c.GetText(false);
    // Name, top, surface mount and state come first, then one group for each pin: name, number,
    // top, through, x, y. Coordinates are 32-bit hexadecimal, so -1 is ffffffff, 16 is 10 and -200
    // is ffffff38. The second pin's number is -1 because its name has characters other than
    // digits.
    EXPECT_EQ(text, "\"U\\\"1\\'\\\\\", 0, 0, 4,(\"1\", 1, 1, 0, ffffffff, 10),(\"B\\\"2)\", -1, 1, 1, 64, ffffff38)");
    CIPCComponent back;
    back.Read(text);
    EXPECT_EQ(back.name, c.name);
    EXPECT_EQ(back.top, c.top);
    EXPECT_EQ(back.surfaceMount, c.surfaceMount);
    EXPECT_EQ(back.state, c.state);
    ASSERT_EQ(back.pins.size(), 2u);
    // The quote and the bracket inside the name must not end the pin's group.
    EXPECT_EQ(back.pins[1].name, "B\"2)");
    EXPECT_EQ(back.pins[1].number, -1);
    EXPECT_EQ(back.pins[0].x, -1);
    EXPECT_EQ(back.pins[1].y, -200);
    EXPECT_TRUE(back.pins[1].through);
    EXPECT_EQ(back.GetText(false), text);
}

TEST(IpcComponent, TheFileFormWrapsLongPinLists)
{
    CIPCComponent c;
    c.name = "J1";
    for (int i = 0; i < 200; ++i)
        c.pins.push_back(IpcPin(std::to_string(i).c_str(), i * 1000, 0));
    const std::string wrapped = c.GetText(true);
    EXPECT_EQ(c.GetText(false).find('\n'), std::string::npos);
    // A line is broken between two pins: comma, backslash, line end, three tabs, next bracket. The
    // reader has to skip all of that, as the round trip below shows.
    ASSERT_NE(wrapped.find(",\\\n\t\t\t("), std::string::npos);
    size_t start = 0;
    while (start < wrapped.size()) {
        // The last line has no line end. find then returns npos, which the minimum turns into the
        // end of the text.
        const size_t end = std::min(wrapped.find('\n', start), wrapped.size());
        EXPECT_LE(end - start, 1020u);
        start = end + 1;
    }
    CIPCComponent back;
    back.Read(wrapped);
    ASSERT_EQ(back.pins.size(), 200u);
    EXPECT_EQ(back.pins[199].x, 199000);
    EXPECT_EQ(back.GetText(true), wrapped);
}

TEST(IpcComponent, AGroupWithoutItsBracketEndsReading)
{
    CIPCComponent c;
    c.Read("\"U1\", 1, 1, 0,(\"1\", 1, 1, 0, a, b),(\"2\", 2, 1, 0, c");
    // The second group has no closing bracket and is dropped whole, although its name and x could
    // be read. The first keeps its hexadecimal a as 10.
    ASSERT_EQ(c.pins.size(), 1u);
    EXPECT_EQ(c.pins[0].x, 10);
    CIPCComponent bare;
    bare.Read("\"U2\"");
    EXPECT_EQ(bare.name, "U2");
    EXPECT_FALSE(bare.top) << "missing numbers read as 0";
    EXPECT_EQ(bare.state, 0);
}

TEST(CentroidPart, Extents)
{
    CCentroidPart part;
    part.location = TPt<int>(50, 50);
    part.pins = {{"1", TPt<int>(0, 0)}, {"2", TPt<int>(100, 100)}};
    // Each pin widens the extents by 25400: from 0 - 25400 to 100 + 25400. The location (50, 50)
    // lies inside and changes nothing.
    EXPECT_EQ(part.GetExtents(), TRct<int>(-25400, -25400, 25500, 25500));
    CCentroidPart bare;
    EXPECT_EQ(bare.GetExtents(), TRct<int>(-254000, -254000, 254000, 254000));
    CCentroidPart atOrigin;
    atOrigin.pins = {{"1", TPt<int>(1000, 1000)}};
    EXPECT_EQ(atOrigin.GetExtents(), TRct<int>(1000 - 25400, 1000 - 25400, 1000 + 25400, 1000 + 25400))
        << "a location of (0, 0) takes the first pin whole";
}

TEST(CentroidPart, TextFormReadsBackTheSame)
{
    CCentroidPart part;
    part.refDes = "R\"1";
    part.deviceName = "RES, 10k";
    part.partNumber = "P'N\\";
    part.location = TPt<int>(-1, 255);
    part.rotation = 270000;
    part.side = CENTROID_SIDE_BOTTOM;
    part.pins = {{"1", TPt<int>(-16, 0)}, {"2)", TPt<int>(16, 0)}};
    const std::string text = part.ToText(false);
    // The location is hexadecimal, 255 as ff, but the rotation that follows is decimal. Reading
    // must keep the two apart.
    EXPECT_NE(text.find(", ffffffff, ff, 270000, 2"), std::string::npos) << text;
    CCentroidPart back;
    back.FromText(text);
    EXPECT_EQ(back.refDes, part.refDes);
    EXPECT_EQ(back.deviceName, part.deviceName);
    EXPECT_EQ(back.partNumber, part.partNumber);
    EXPECT_EQ(back.location, TPt<int>(-1, 255));
    EXPECT_EQ(back.rotation, 270000);
    EXPECT_EQ(back.side, CENTROID_SIDE_BOTTOM);
    ASSERT_EQ(back.pins.size(), 2u);
    EXPECT_EQ(back.pins[1].name, "2)");
    EXPECT_EQ(back.pins[0].location, TPt<int>(-16, 0));
    EXPECT_EQ(back.ToText(false), text);
}

TEST(CentroidPart, WrapsOnlyWhenAsked)
{
    CCentroidPart part;
    part.refDes = "J2";
    for (int i = 0; i < 150; ++i)
        part.pins.push_back({std::to_string(i), TPt<int>(i, -i)});
    EXPECT_EQ(part.ToText(false).find('\n'), std::string::npos);
    const std::string wrapped = part.ToText(true);
    size_t start = 0;
    int lines = 0;
    while (start < wrapped.size()) {
        const size_t end = std::min(wrapped.find('\n', start), wrapped.size());
        // The same limit of 1020 characters a line as for the IPC component.
        EXPECT_LE(end - start, 1020u);
        start = end + 1;
        ++lines;
    }
    // Without this the length check would also pass for a text that was short enough to need no
    // break.
    EXPECT_GT(lines, 1);
    CCentroidPart back;
    back.FromText(wrapped);
    ASSERT_EQ(back.pins.size(), 150u);
    EXPECT_EQ(back.pins[149].location, TPt<int>(149, -149));
}

TEST(CentroidPart, UnreadableNumbersLeaveTheFields)
{
    CCentroidPart part;
    part.location = TPt<int>(7, 8);
    part.rotation = 90000;
    part.side = CENTROID_SIDE_TOP;
    // zz stands where x belongs. Nothing after it is taken over either: the rotation keeps its
    // 90000 although a readable 2 follows, and y stays 8. The side is the exception, it goes to
    // undefined and keeps neither its old value nor the 1.
    part.FromText("\"R1\", \"D\", \"N\", zz, 1, 2, 1");
    EXPECT_EQ(part.refDes, "R1");
    EXPECT_EQ(part.location, TPt<int>(7, 8));
    EXPECT_EQ(part.rotation, 90000);
    EXPECT_EQ(part.side, CENTROID_SIDE_UNDEFINED);
    part.FromText("\"R2\", \"D\", \"N\", 1, 2, 3, 1,(\"1\", 5, 6),(\"2\", 7");
    ASSERT_EQ(part.pins.size(), 1u) << "a pin without its bracket is passed over";
    EXPECT_EQ(part.pins[0].location, TPt<int>(5, 6));
}

TEST(CentroidPart, RefDesPrefix)
{
    struct Case {
        const char* refDes;
        const char* prefix;
    } cases[] = {{"R12", "R"}, {"U1A", "U"}, {"12", ""}, {"", ""}, {"LED3", "LED"}, {"_R1", ""}};
    // Letters count from the start up to the first other character, so U1A gives U, and _R1 gives
    // nothing because it does not begin with a letter.
    for (const Case& c : cases)
        EXPECT_EQ(GetRefDesPrefix(c.refDes), c.prefix) << c.refDes;
}
