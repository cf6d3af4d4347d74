// The property numbers of the readers and the database's identifiers.
#include "PxdbFixture.h"
#include "pxdb/PropNumbers.h"
#include "pxdb/Pxdb.h"

using namespace pxdb;

using PropNumbersTest = PxdbTest;

TEST_F(PropNumbersTest, NumbersAndIdentifiersAreEachOthersInverse)
{
    const struct {
        int number;
        PropId id;
    } cases[] = {{75, PropId::HostFormat},    {91, PropId::Positive}, {106, PropId::LayerUse},  {188, PropId::Surface},
                 {69, PropId::LayerFunction}, {242, PropId::Graphic},  {192, PropId::ToolNumber}};
    for (const auto& c : cases) {
        // Stops the test on an empty optional, since the next line dereferences it.
        ASSERT_TRUE(PropIdOfNumber(c.number).has_value()) << c.number;
        EXPECT_EQ(*PropIdOfNumber(c.number), c.id) << c.number;
        EXPECT_EQ(NumberOfPropId(c.id), c.number) << c.number;
    }
    // Zero, negative numbers, gaps such as 74 and numbers past the table give an empty optional,
    // not some default identifier.
    for (int n : {0, -1, 1, 74, 999})
        EXPECT_FALSE(PropIdOfNumber(n).has_value()) << n;
    // An identifier without a number answers 0. As 0 names no property, it cannot be mistaken for
    // a real number.
    EXPECT_EQ(NumberOfPropId(PropId::Holes), 0);
}

TEST_F(PropNumbersTest, ALayersPolarityIsBitZeroOfItsFlags)
{
    CSingleLayer l(StringId("L"));
    EXPECT_FALSE(l.IsPositive());
    VARIABLE on = VARIABLE::Bool(true);
    // Positive has no storage of its own: setting it turns on bit 0 of LayerFlags, and IsPositive
    // reads that bit back.
    ASSERT_TRUE(l.Do(DoAction::Set, PropId::Positive, on));
    VARIABLE flags;
    ASSERT_TRUE(l.Do(DoAction::Get, PropId::LayerFlags, flags));
    EXPECT_EQ(flags.i & 1, 1);
    EXPECT_TRUE(l.IsPositive());
    VARIABLE function = VARIABLE::Int(45);
    ASSERT_TRUE(l.Do(DoAction::Set, PropId::LayerFunction, function));
    EXPECT_EQ(l.GetLayerFunction(), 45);
}
