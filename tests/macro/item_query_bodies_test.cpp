// The keywords on one item named by layer and sequence number: area, extents, length, the via
// mark, copy, move and delete; and the film box size.
#include <cmath>
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/TextItem.h"

namespace {

// Puts real items on the layers of a test design, runs one macro line on them and checks the
// variables, the status and the item store afterwards. Line does most of the runs: it resets the
// globals, runs the keyword and saves $$STATUS in $st. The tests address layers from 0 through
// Layer, while the macros count them from 1, so "2, 7" means Layer(1), item 7. Item numbers count
// from 0 in both. Deleted items keep their slot until a purge, which is why several checks look at
// slots for live items.
class ItemQueryBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
    }
    static CLayer* Layer(int n) { return GetLayerTable()->GetLayer(n); }
    // Converts inches to database units, rounding halves away from zero because the cast alone
    // would cut towards zero. An int holds about 845 inches at this scale.
    static int Db(double inches) { return static_cast<int>(inches * 2540000 + (inches < 0 ? -0.5 : 0.5)); }
    static TPt<int> At(double x, double y) { return TPt<int>(Db(x), Db(y)); }
    // Runs the line with $a .. $d made global first; $st gets $STATUS.
    void Line(const std::string& line)
    {
        // The value -9 marks a variable the keyword did not write. After an error the macro stops
        // before the last line, so $st stays at -9 as well.
        Run(Wrap("SETGLOBAL $a = -9\nSETGLOBAL $b = -9\nSETGLOBAL $c = -9\nSETGLOBAL $d = -9\nSETGLOBAL $st = -9\n" +
                 line + "\nSET $st = $$STATUS\n"));
    }
};

}  // namespace

TEST_F(ItemQueryBodiesTest, LengthsAreInchesByKindAndNoneForAFlash)
{
    CLayer* l = Layer(0);
    // A 3-4-5 triangle, so the length is exactly 5 inches.
    ASSERT_TRUE(l->AddDraw(At(0, 0), At(3, 4), 10, 0, 0, 0, false));  // 0
    ASSERT_TRUE(l->AddFlash(At(1, 1), 10, 0, 0, 0, false));  // 1
    // A quarter circle of radius 1 about the origin, whose length is a quarter of 2 pi, or pi / 2.
    ASSERT_TRUE(l->AddArc(At(1, 0), At(0, 0), At(0, 1), false, 10, 0, 0, 0, false));  // 2
    CLayer* nc = Layer(1);
    nc->SetType(LT_NC, false);
    // The 0.5 is a radius: the expected length is 2 * pi * 0.5 = pi.
    ASSERT_TRUE(nc->AddMilledCircle(At(2, 2), Db(0.5), false, false, 1, 1, 0, 0, 0, false));  // 0
    ASSERT_TRUE(nc->AddSlot(At(0, 0), At(0, 2), 1, 1, 0, 0, 0, false));  // 1
    struct Case {
        const char* line;
        double length;
        int status;
    };
    // A flash and a missing item number both give status 0, and $a is written as 0 rather than
    // left at -9.
    for (const Case& c : {Case{"GETITEMLENGTH 1, 0, $a", 5, 1}, Case{"GETITEMLENGTH 1, 1, $a", 0, 0},
                          Case{"GETITEMLENGTH 1, 2, $a", M_PI / 2, 1}, Case{"GETITEMLENGTH 2, 0, $a", M_PI, 1},
                          Case{"GETITEMLENGTH 2, 1, $a", 2, 1}, Case{"GETITEMLENGTH 2, 7, $a", 0, 0}}) {
        SCOPED_TRACE(c.line);
        Line(c.line);
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_NEAR(Number("a"), c.length, 1e-5);
        EXPECT_EQ(Number("st"), c.status);
    }
    // A wrong layer number stops the macro, unlike a wrong item number, which only gives status 0.
    Line("GETITEMLENGTH 0, 0, $a");
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
}

TEST_F(ItemQueryBodiesTest, AreaAndExtentsOfLiveItemsOnlyAndZerosOtherwise)
{
    CLayer* l = Layer(0);
    // The box is 2 by 1 inches, so its area is 2.
    TRct<int> box(Db(1), Db(1), Db(3), Db(2));
    ASSERT_TRUE(l->AddRectangle(box, 10, 0, 0, 0, false));  // 0
    ASSERT_TRUE(l->AddDraw(At(0, 0), At(1, 0), 10, 0, 0, 0, false));  // 1
    Line("GETITEMAREA 1, 0, $a");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_NEAR(Number("a"), 2, 0.01);
    // The variables take low x, low y, high x and high y in that order, so $a is 1 and $d is 2.
    Line("GETITEMEXTENTS 1, 0, $a, $b, $c, $d");
    EXPECT_EQ(Number("st"), 1);
    EXPECT_NEAR(Number("a"), 1, 0.01);
    EXPECT_NEAR(Number("d"), 2, 0.01);

    // The item is deleted but keeps its number, so the queries below still address item 0 and have
    // to notice that it is no longer live.
    ASSERT_TRUE(l->DeleteItem(l->GetItem(0), false, false, true));
    Line("GETITEMAREA 1, 0, $a");
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(Number("a"), 0);
    // These are a negative number, the deleted item, one past the end and a value far too large
    // for an integer. None of them stops the macro.
    for (const char* seq : {"-1", "0", "99", "1e300"}) {
        SCOPED_TRACE(seq);
        Line(std::string("GETITEMEXTENTS 1, ") + seq + ", $a, $b, $c, $d");
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Number("st"), 0);
        // Variables left untouched would add up to -36, so a sum of 0 shows that they were
        // written.
        EXPECT_EQ(Number("a") + Number("b") + Number("c") + Number("d"), 0);
    }
    Line("GETITEMAREA 1000, 0, $a");
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_NE(LastMacroErrorMessage().find("GetItemArea invalid layer number"), std::string::npos);
    Line("GETITEMEXTENTS 0, 0, $a, $b, $c, $d");
    EXPECT_NE(LastMacroErrorMessage().find("Invalid layer number"), std::string::npos);
}

TEST_F(ItemQueryBodiesTest, TheViaMarkGoesOnFlashesDrillsAndSlotsOnly)
{
    CLayer* l = Layer(0);
    ASSERT_TRUE(l->AddFlash(At(1, 1), 10, 0, 0, 0, false));
    ASSERT_TRUE(l->AddDraw(At(0, 0), At(1, 0), 10, 0, 0, 0, false));
    Line("SETASVIA 1, 0, 1");
    EXPECT_EQ(Number("st"), 1);
    // The top bit of the item's flags is the via mark.
    EXPECT_TRUE(l->GetItem(0)->GetFlags() & 0x80000000u);
    // The mark can be given as text as well as a number; "No" clears it and still counts as
    // success.
    Line("SETASVIA 1, 0, \"No\"");
    EXPECT_EQ(Number("st"), 1);
    EXPECT_FALSE(l->GetItem(0)->GetFlags() & 0x80000000u);
    // A draw cannot carry the mark, so the status is 0 and its flags stay as they were.
    Line("SETASVIA 1, 1, 1");
    EXPECT_EQ(Number("st"), 0);
    EXPECT_FALSE(l->GetItem(1)->GetFlags() & 0x80000000u);
    Line("SETASVIA 0, 1, 1");
    EXPECT_NE(LastMacroErrorMessage().find("SetAsVia invalid layer number"), std::string::npos);
}

TEST_F(ItemQueryBodiesTest, CopyMoveAndDeleteChangeOneItem)
{
    CLayer* l = Layer(1);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(l->AddFlash(At(i, 0), 10, 0, 0, 0, false));
    Line("MOVEITEM 2, 7, 0.1, 0");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    // Counts live items rather than slots, because a deleted or replaced item may still occupy
    // one.
    const auto live = [&] {
        int n = 0;
        for (std::int64_t i = 0; i < l->GetSlotCount(); ++i)
            n += l->GetSlot(i)->HasLiveItem();
        return n;
    };
    EXPECT_EQ(live(), 8);
    bool moved = false;
    // Searches by location because a moved item need not stay in its old slot. Item 7 started at x
    // = 7, so a move of 0.1 puts it at 7.1.
    for (std::int64_t i = 0; i < l->GetSlotCount(); ++i)
        if (l->GetSlot(i)->HasLiveItem() && l->GetSlot(i)->item->GetLocation() == At(7.1, 0))
            moved = true;
    EXPECT_TRUE(moved);

    Line("COPYITEM 2, 0, 0, 1");
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(live(), 9);
    Line("DELETEITEM 2, 0");
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(live(), 8);
    // A deleted, missing or wrongly numbered item: nothing.
    for (const char* line : {"DELETEITEM 2, 0", "MOVEITEM 2, 1000, 1, 1", "COPYITEM 0, 1", "COPYITEM 2, -1, 1, 1"}) {
        SCOPED_TRACE(line);
        Line(line);
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Number("st"), 0);
    }
    EXPECT_EQ(live(), 8);
    // Too few or too many arguments, or a distance that does not fit the database units, stop the
    // macro instead.
    for (const char* line : {"MOVEITEM 2", "MOVEITEM 2, 1, 1, 1, 1", "MOVEITEM 2, 1, 1e300, 0"}) {
        SCOPED_TRACE(line);
        Line(line);
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
    }
}

TEST_F(ItemQueryBodiesTest, TheFilmBoxIsReportedInInches)
{
    GetDesignEnv().FilmBox.Width = Db(18);
    GetDesignEnv().FilmBox.Height = Db(14);
    Line("GETFILMBOX $a, $b");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_NEAR(Number("a"), 18, 1e-9);
    EXPECT_NEAR(Number("b"), 14, 1e-9);
    // Exactly two arguments are needed, and both have to be variables that can receive a value;
    // the literal 2 cannot.
    for (const char* line : {"GETFILMBOX $a", "GETFILMBOX $a, $b, $c", "GETFILMBOX $a, 2"}) {
        Line(line);
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << line;
    }
}

TEST_F(ItemQueryBodiesTest, UserDataIsReadAndWrittenOnLiveItemsWithTheRunsVariables)
{
    CLayer* l = Layer(0);
    ASSERT_TRUE(l->AddFlash(At(1, 1), 10, 0, 0, 0, false));
    ASSERT_TRUE(l->AddFlash(At(2, 1), 10, 0, 0, 0, false));
    // The second PUTUSERDATA has no arguments and uses the variables named by the first, with the
    // values they hold by then: $s is 1 and $t is "C3", so the text goes to item 1.
    Run(Wrap("STRSETGLOBAL $got, \"\"\nSETGLOBAL $st = -1\nSETGLOBAL $again = -1\nSET $l = 1\nSET $s = 0\n"
             "STRSET $t, \"R12\"\nPUTUSERDATA $l, $s, $t\nSET $st = $$STATUS\nSET $s = 1\nSTRSET $t, \"C3\"\n"
             "PUTUSERDATA\nSET $s = 0\nGETUSERDATA $l, $s, $got\nSET $again = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(Number("again"), 1);
    EXPECT_EQ(Text("got"), "R12");
    ASSERT_TRUE(l->GetItem(1)->GetUserData());
    EXPECT_STREQ(StringPtr(l->GetItem(1)->GetUserData()), "C3");

    // The remembered variables went with that run.
    for (const char* line : {"PUTUSERDATA", "GETUSERDATA"}) {
        Run(Wrap(std::string(line) + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << line;
    }
    // A deleted item is neither read nor rewritten.
    ASSERT_TRUE(l->DeleteItem(l->GetItem(0), false, false, true));
    Run(Wrap("SETGLOBAL $st = -1\nSET $l = 1\nSET $s = 0\nSTRSET $t, \"X\"\nPUTUSERDATA $l, $s, $t\n"
             "SET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    // The deleted item is reached through its slot, where it still holds the old text.
    EXPECT_STREQ(StringPtr(l->GetSlot(0)->item->GetUserData()), "R12");
}

TEST_F(ItemQueryBodiesTest, HighlightAlwaysSucceedsAndTheGapNeedsTwoItems)
{
    CLayer* l = Layer(0);
    ASSERT_TRUE(l->AddDraw(At(0, 0), At(1, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(l->AddDraw(At(0, 1), At(1, 1), 10, 0, 0, 0, false));
    // The layer has only items 0 and 1, yet highlighting item 5 still reports success.
    Line("HILIITEM 1, 5");
    EXPECT_EQ(Number("st"), 1);
    // The status itself carries the gap, in database units. The centre lines are 1 inch apart and
    // the width of the draws can only reduce that, so Db(1) is the upper limit.
    Line("MEASUREE2E 1, 0, 1");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_GT(Number("st"), 0);
    EXPECT_LE(Number("st"), Db(1));
    Line("MEASUREE2E 1, 0, 2");
    // A failed measurement gives -1, so that it cannot be mistaken for a distance.
    EXPECT_EQ(Number("st"), -1);
}

TEST_F(ItemQueryBodiesTest, LayerExtentsByLayerVisibilityAndApertureSize)
{
    // A round of 0.1 inch adds 0.05 on each side of a flash, so the one at x = 1 reaches from 0.95
    // to 1.05.
    GetLayerTable()->GetApertureList()->SetAperture(10, new CApRound(Db(0.1)));
    ASSERT_TRUE(Layer(0)->AddFlash(At(1, 1), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer(1)->AddFlash(At(3, 2), 10, 0, 0, 0, false));
    Layer(0)->Visibility = 1;
    Layer(1)->Visibility = 0;
    Layer(0)->GetExtents(true);
    Layer(1)->GetExtents(true);
    struct Case {
        const char* args;
        double lx, ux;
    };
    // Layer 0 takes the visible layers only, and -1 takes hidden ones too. A 0 after the variables
    // leaves out the aperture size, giving 1 to 3 instead of 0.95 to 3.05. The last case repeats
    // an earlier one to show that this choice does not stick.
    for (const Case& c : {Case{"1, $a, $b, $c, $d", 0.95, 1.05}, Case{"0, $a, $b, $c, $d", 0.95, 1.05},
                          Case{"-1, $a, $b, $c, $d", 0.95, 3.05}, Case{"-1, $a, $b, $c, $d, 0", 1, 3},
                          Case{"2, $a, $b, $c, $d, 0, 1", 3, 3}, Case{"-1, $a, $b, $c, $d", 0.95, 3.05}}) {
        SCOPED_TRACE(c.args);
        Line(std::string("GETEXTENTS ") + c.args);
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_NEAR(Number("a"), c.lx, 1e-6);
        EXPECT_NEAR(Number("c"), c.ux, 1e-6);
    }
    // In turn: a layer below -1, three variables instead of four, a layer past the table, and a
    // name without its $ sign.
    for (const char* args : {"-2, $a, $b, $c, $d", "1, $a, $b, $c", "1000, $a, $b, $c, $d", "1, $a, $b, c, $d"}) {
        Line(std::string("GETVIEWEXTENTS ") + args);
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << args;
    }
    // No redline data: $STATUS 0 and the variables as they were.
    Line("GETREDLINEEXTENTS 1, $a, $b, $c, $d");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(Number("a"), -9);
    Line("GETREDLINEEXTENTS 0, $a, $b, $c, $d");
    // With layer 0 the same lack of data counts as success, and zeros are written.
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(Number("a"), 0);
}

TEST_F(ItemQueryBodiesTest, ReplaceTextChangesEveryTextOfThoseLinesOnTheLayersWalked)
{
    const auto addText = [&](int layer, std::vector<std::string> lines) {
        CDbText text(10);
        text.SetLocation(At(1, 1));
        for (const std::string& l : lines)
            text.AddLine(l);
        ASSERT_TRUE(Layer(layer)->AddItem(&text, 0, false, false));
    };
    addText(0, {"A", "B"});
    addText(1, {"A", "B"});
    addText(1, {"A"});
    addText(2, {"A", "B"});
    // Finds the k-th live item of a layer and returns its lines. The counter moves only on live
    // slots, so replaced texts do not shift k; with fewer live items the result is empty.
    const auto linesOf = [&](int layer, int k) {
        int seen = 0;
        for (std::int64_t i = 0; i < Layer(layer)->GetSlotCount(); ++i)
            if (Layer(layer)->GetSlot(i)->HasLiveItem() && seen++ == k)
                return dynamic_cast<const CDbText*>(Layer(layer)->GetSlot(i)->item)->GetLines();
        return std::vector<std::string>{};
    };
    // The doubled backslash leaves \n as two characters in the macro text, and the keyword reads
    // them as a line break. Layer 3 is Layer(2), so the equal texts on the other layers stay.
    Line("REPLACETEXT 3, \"A\\nB\", \"X\"");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(linesOf(2, 0), (std::vector<std::string>{"X"}));
    // Layer 0 walks all layers. The status counts the texts changed: 2, because the one on
    // Layer(2) now reads X. The empty line between C and D is dropped.
    Line("REPLACETEXT 0, \"A\\nB\", \"C\\n\\nD\"");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 2);
    EXPECT_EQ(linesOf(0, 0), (std::vector<std::string>{"C", "D"}));
    EXPECT_EQ(linesOf(1, 0), (std::vector<std::string>{"C", "D"}));
    // All the lines have to match, so a text of A alone is not touched.
    EXPECT_EQ(linesOf(1, 1), (std::vector<std::string>{"A"}));
    // These lack the replacement, name a layer past the table, or use a variable that was never
    // set.
    for (const char* line : {"REPLACETEXT 0, \"A\"", "REPLACETEXT 1000, \"A\", \"B\"", "REPLACETEXT 0, $none, \"B\""}) {
        Line(line);
        EXPECT_NE(LastMacroError(), 0) << line;
    }
}

TEST_F(ItemQueryBodiesTest, ArcInfoGivesTheCentreAndTheMiddleOfAnArcOnly)
{
    CLayer* l = Layer(0);
    ASSERT_TRUE(l->AddArc(At(1, 0), At(0, 0), At(0, 1), false, 10, 0, 0, 0, false));
    ASSERT_TRUE(l->AddDraw(At(0, 0), At(1, 0), 10, 0, 0, 0, false));
    Line("GETARCINFO 1, 0, $a, $b, $c, $d");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_NEAR(Number("a"), 0, 1e-6);
    // The middle of the quarter arc lies at 45 degrees, so x and y are both the square root of
    // 0.5, about 0.7071.
    EXPECT_NEAR(Number("c"), std::sqrt(0.5), 1e-5);
    EXPECT_NEAR(Number("d"), std::sqrt(0.5), 1e-5);
    // For a draw, layer 0 or a missing item the status is 0 and the variables keep their -9,
    // unlike the length and area queries, which write zeros.
    for (const char* line : {"GETARCINFO 1, 1, $a, $b, $c, $d", "GETARCINFO 0, 0, $a, $b, $c, $d",
                             "GETARCINFO \"1\", 5, $a, $b, $c, $d"}) {
        SCOPED_TRACE(line);
        Line(line);
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Number("st"), 0);
        EXPECT_EQ(Number("a"), -9);
    }
}

TEST_F(ItemQueryBodiesTest, MillCirclesComeInCentreAndEdgePairsAfterTheOptions)
{
    CLayer* nc = Layer(2);
    nc->SetType(LT_NC, false);
    // The keyword takes no layer and adds to the active one, so this has to point at the NC layer,
    // which macros call layer 3.
    GetDesignEnv().ActiveLayer = 2;
    // After the two options come the centre (2, 2) and an edge point (2.5, 2). The radius is 0.5,
    // and the length read back below is pi.
    Line("ADDMILLCIRCLE 1, 0, 2, 2, 2.5, 2");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    ASSERT_EQ(nc->CountItems(false, ITEM_MILL_CIRCLE), 1);
    Line("GETITEMLENGTH 3, 0, $a");
    EXPECT_NEAR(Number("a"), M_PI, 1e-5);
    // An even count of points: nothing.
    Line("ADDMILLCIRCLE 1, 0, 2, 2");
    EXPECT_EQ(Number("st"), 0);
    // The third point is a centre without an edge, so the whole line is refused and even the
    // complete first pair adds nothing.
    Line("ADDMILLCIRCLE 0, 0, 1, 1, 1.5, 1, 3, 3");
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(nc->CountItems(false, ITEM_MILL_CIRCLE), 1);
    // Two full pairs add two circles to the one already there, making 3.
    Line("ADDMILLCIRCLE 0, 0, 1, 1, 1.5, 1, 3, 3, 3, 3.25");
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(nc->CountItems(false, ITEM_MILL_CIRCLE), 3);
}

// PURGE drops the deleted items without asking, and the walk over the old store ends.
TEST_F(ItemQueryBodiesTest, PurgeDropsDeletedItemsAndEndsTheWalk)
{
    CLayer* l = Layer(1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(l->AddFlash(At(i, 0), 10, 0, 0, 0, false));
    // Clears earlier message boxes, so that the empty list below proves that PURGE asked nothing.
    HeadlessUiPort().Clear();
    // The walk starts before PURGE and is continued after it. The status saved is that of
    // GETNEXTITEM, and 0 means the walk has ended although a live item remains.
    Line("DELETEITEM 2, 1\nSET $l = 2\nSET $s = 0\n"
         "GETFIRSTITEM $l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $dm, $dir, $f\nPURGE\nGETNEXTITEM");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    EXPECT_TRUE(Boxes().empty());
    // The freed slot is closed up, so the flash at x = 2 moves from number 2 to number 1. Item
    // numbers taken before a purge do not hold after it.
    ASSERT_EQ(l->GetSlotCount(), 2);
    EXPECT_EQ(l->GetSlot(0)->item->GetLocation(), At(0, 0));
    EXPECT_EQ(l->GetSlot(1)->item->GetLocation(), At(2, 0));
    // Nothing deleted: nothing changes.
    Line("PURGE");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(l->GetSlotCount(), 2);
}
