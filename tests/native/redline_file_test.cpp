// The "$Redlining" section: mark-up on the shadow layers goes round the design file with its
// polarity, voids, colours and texts; the design's origin offset is added on writing and taken off
// on reading; lines that do not read are refused and logged.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "DesignTableFixture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "netshared/Redline.h"
#include "netshared/RedlineFile.h"

namespace {

// Builds mark-up on shadow layers, writes it as lines of flags, layer, D-code, x and y, and reads
// such lines back. Points turns a shadow layer into strings that can be compared before and after
// a trip, and Marked supplies the draw and polygon that two of the tests start from. One test goes
// through the whole design file; others feed a CRedlineReader by hand, with Line for each record
// and then End, and look at the layers only after that, since a polygon can stay open until a
// later record or End.
constexpr int kIn = 2540000;

// Matches a part of an entry, so a caller gives only the telling words of a message. Earlier
// entries match too, unless the log is restarted first.
bool RedLogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

class RedlineFileTest : public DesignTableFixture {
protected:
    RedlineFileTest() : DesignTableFixture("redline-file") {}

    CLayer& Shadow(CLayerTable& t, int n)
    {
        CLayer* shadow = t.GetLayer(n)->GetRedlineLayer();
        InitShadowLayer(shadow);
        return *shadow;
    }

    // The points of every item of the layer's shadow layer, in order, as text.
    std::vector<std::string> Points(CLayerTable& t, int n)
    {
        std::vector<std::string> out;
        CLayer* shadow = t.GetLayer(n)->GetRedlineLayer();
        // The shadow layer and its store are tested before the slots are counted, so a layer
        // without mark-up gives an empty list.
        for (int64_t i = 0; shadow && shadow->GetStore() && i < shadow->GetSlotCount(); ++i) {
            CItemSlot* s = shadow->GetSlot(i);
            if (!s || !s->HasLiveItem())
                continue;
            std::string p = std::to_string(s->item->GetType()) + (s->item->IsClear() ? "c" : "d");
            if (s->item->GetType() == ITEM_POLY) {
                const CPolygon* o = static_cast<CDbPoly*>(s->item)->GetOutline();
                for (int k = 0; k < o->GetCount(); ++k)
                    p += " " + std::to_string(o->GetCrn(k).Loc().x) + "," + std::to_string(o->GetCrn(k).Loc().y);
            } else {
                const TLine<int> seg = s->item->GetSegment();
                p += " " + std::to_string(seg.p1.x) + "," + std::to_string(seg.p1.y) + " " + std::to_string(seg.p2.x) +
                    "," + std::to_string(seg.p2.y);
            }
            out.push_back(p);
        }
        return out;
    }

    CLayerTable& Marked()
    {
        CLayerTable& t = NewTable();
        t.GetApertureList()->SetAperture(10, t.GetApertureList()->CreateAperture(ApShapeRound, 5000, 5000, 0, -1));
        CLayer& s = Shadow(t, 0);
        EXPECT_TRUE(s.AddDraw({kIn, 0}, {2 * kIn, kIn}, 10, 0, 0, 0, false));
        CDbPoly poly(0, 0, kIn, kIn);
        poly.SetDCode(10);
        poly.SetFlag(IF_CLEAR);
        CPolygon* v = poly.AddVoid();
        // The first corner is repeated at the end to close the void; the read in the round trip
        // expects the same four points.
        for (const TPt<int>& p : {TPt<int>(100, 100), TPt<int>(200, 100), TPt<int>(200, 200), TPt<int>(100, 100)})
            v->AddCrn(p);
        EXPECT_TRUE(s.AddItem(&poly, 0, false, true));
        return t;
    }
};

TEST_F(RedlineFileTest, AClearPolygonWithAVoidWritesTheVoidDarkAndTheOutlineClear)
{
    CLayerTable& t = Marked();
    const std::string body = WriteRedlining(t);
    // The draw is a pair of records: flags 0 at its start and 4 at its end, both on layer 0 with
    // D10.
    EXPECT_NE(body.find("0 0 10 2540000 0\n4 0 10 5080000 2540000\n"), std::string::npos) << body;
    // A clear record has flags 8 higher than the dark one: the outline starts with 11 where the
    // void starts with 3, and goes on with 14 where the void has 6.
    EXPECT_NE(body.find("11 0 10 "), std::string::npos) << body;
    EXPECT_NE(body.find("14 0 10 "), std::string::npos) << body;
    EXPECT_NE(body.find("3 0 10 100 100\n6 0 10 200 100\n6 0 10 200 200\n"), std::string::npos) << body;
    // Colour -1 writes no "layer" line; a colour of its own does.
    EXPECT_EQ(body.find("layer "), std::string::npos);
    Shadow(t, 0).DrawColor = Shadow(t, 0).FlashColor = 5;
    // rfind from position 0 can match only at the very start, so the colour line must come before
    // the items of its layer.
    EXPECT_EQ(WriteRedlining(t).rfind("layer 0 5\n", 0), 0u);
}

TEST_F(RedlineFileTest, SavedAndReopenedTwiceWithAnOriginOffsetEveryPointStays)
{
    // With this offset the draw's start at (2540000, 0) is written as (10160000, -2540000). If
    // only one direction applied the offset, the points would move by it in each round.
    GetEnvironment().Design().DesignOffset[0] = 3 * kIn;
    GetEnvironment().Design().DesignOffset[1] = -kIn;
    CLayerTable& t = Marked();
    const std::vector<std::string> made = Points(t, 0);
    ASSERT_EQ(made.size(), 2u);
    std::string text = DesignFileText(NewContext(t));
    std::vector<std::string> first;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        CLayerTable& back = NewTable();
        ASSERT_EQ(ReadDesignText(NewContext(back), text), 1);
        const std::vector<std::string> read = Points(back, 0);
        // The draw and the outline as they were made; the void comes back as a polygon of its own.
        ASSERT_EQ(read.size(), 3u);
        // The offset stays set while reading, so equal strings show that it was taken off again.
        EXPECT_EQ(read[0], made[0]);
        EXPECT_EQ(read[1], made[1]);
        EXPECT_EQ(read[2], "4d 100,100 200,100 200,200 100,100");
        if (round == 0)
            first = read;
        EXPECT_EQ(read, first);
        // The next round reads what this table wrote, so the void, now a polygon of its own, must
        // still give three items and not a fourth.
        text = DesignFileText(NewContext(back));
    }
}

// The layer line comes while the polygon is still open. The polygon must be finished on layer 0,
// with its first corner 0,0 added at the end, before colour 4 and the draw go to layer 1.
TEST_F(RedlineFileTest, APolygonBeforeALayerLineReadsBackComplete)
{
    CLayerTable& t = NewTable();
    CRedlineReader reader(t);
    // The reader calls this for the further lines of a record; no record here has any, so it
    // reports that there are none.
    auto none = [](std::string&) { return false; };
    for (const char* l : {"1 0 10 0 0", "6 0 10 100 0", "6 0 10 100 100", "layer 1 4", "0 1 10 5 5", "4 1 10 6 6"})
        reader.Line(l, none);
    reader.End();
    EXPECT_EQ(Points(t, 0), (std::vector<std::string>{"4d 0,0 100,0 100,100 0,0"}));
    EXPECT_EQ(Points(t, 1), (std::vector<std::string>{"2d 5,5 6,6"}));
    EXPECT_EQ(static_cast<int>(t.GetLayer(1)->GetRedlineLayer()->DrawColor), 4);
    EXPECT_EQ(reader.Refused(), 0);
}

TEST_F(RedlineFileTest, APolygonOfOnePointIsDroppedSoThatItReadsBackTheSame)
{
    CLayerTable& t = NewTable();
    CRedlineReader reader(t);
    auto none = [](std::string&) { return false; };
    // The first two records name the same point, so that polygon has one point and is dropped. The
    // second has two different points and is kept, without a closing corner.
    for (const char* l : {"11 0 10 5 5", "14 0 10 5 5", "1 0 10 0 0", "6 0 10 9 9"})
        reader.Line(l, none);
    // No later record shows that the last polygon is complete, so End has to finish it.
    reader.End();
    EXPECT_EQ(Points(t, 0), (std::vector<std::string>{"4d 0,0 9,9"}));
    // The polygon start was read with flags 1 and is written with 3, so the text may differ from
    // the input while the points stay the same.
    EXPECT_EQ(WriteRedlining(t), "3 0 10 0 0\n6 0 10 9 9\n");
}

TEST_F(RedlineFileTest, LinesThatDoNotReadAreRefusedAndLogged)
{
    struct tagCASE {
        // Some cases need valid lines first: "0 0 10 0 0" opens a draw, so that its end fails for
        // the coordinate 99999999999, which no 32-bit int holds, and not for a missing start.
        std::vector<std::string> lines;
        const char* logged;
    };
    const tagCASE cases[] = {
        {{"1 900 10 0 0"}, "layer 900 does not exist"},
        {{"1 -1 10 0 0"}, "layer -1 does not exist"},
        {{"1 0 10 0"}, "five numbers expected"},
        {{"x y"}, "five numbers expected"},
        {{"64 0 10 0 0"}, "flags 64 out of range"},
        {{"1 0 40000 0 0"}, "D40000 out of range"},
        {{"6 0 10 0 0"}, "a corner without its polygon"},
        {{"4 0 10 0 0"}, "the end of a line without its start"},
        {{"0 0 10 0 0", "4 0 10 99999999999 0"}, "a point out of the coordinate range"},
        {{"layer 0"}, "a layer number and a colour expected"},
        {{"16 0 10 0 0"}, "the text record is missing"},
        {{"16 0 10 0 0", "5000 0 0 3e030 3e030 0 0 0 1 1 0 0 0 0 1 \"\"", "\"a\"", "\"b\""}, "a text of 5000 lines (at most 1000)"},
        {{"16 0 10 0 0", "2 0 0 3e030 3e030 0 0 0 1 1 0 0 0 0 1 \"\"", "\"a\"", "b"}, "a text line not in double quotes"},
    };
    for (const tagCASE& c : cases) {
        SCOPED_TRACE(c.logged);
        CLayerTable& t = NewTable();
        // Without an empty log, a message from an earlier case could satisfy this one.
        RestartLog();
        CRedlineReader reader(t);
        std::size_t i = 0;
        // Shares i with the loop below, so a line taken here as part of a text is not passed to
        // Line as a record again. At the end of the lines it returns false, which is how a lone
        // "16 0 10 0 0" comes to lack its text record.
        auto next = [&](std::string& l) {
            if (i >= c.lines.size())
                return false;
            l = c.lines[i++];
            return true;
        };
        while (i < c.lines.size()) {
            const std::string l = c.lines[i++];
            reader.Line(l, next);
        }
        reader.End();
        // At least one, not exactly one: lines left over from a refused text may be refused in
        // turn as records.
        EXPECT_GE(reader.Refused(), 1);
        EXPECT_TRUE(RedLogHas(c.logged));
    }
}

TEST_F(RedlineFileTest, ATextGoesRoundWithItsLines)
{
    CLayerTable& t = NewTable();
    t.GetApertureList()->SetAperture(10, t.GetApertureList()->CreateAperture(ApShapeRound, 5000, 5000, 0, -1));
    GetEnvironment().Design().DesignOffset[0] = kIn;
    CDbText text(10);
    text.SetLocation({kIn, 2 * kIn});
    // The two lines hold double quotes, an apostrophe and a final backslash, characters that could
    // end or alter a quoted text if they were not escaped.
    text.AddLine("Check \"this\"");
    text.AddLine("it's wrong\\");
    ASSERT_TRUE(Shadow(t, 0).AddItem(&text, 0, false, true));
    const std::string body = WriteRedlining(t);
    // Only x has an offset: 2540000 + 2540000 gives 5080000, while y is 2 * 2540000 as placed.
    EXPECT_EQ(body.rfind("16 0 10 5080000 5080000\n", 0), 0u) << body;
    CLayerTable& back = NewTable();
    back.GetApertureList()->SetAperture(10, back.GetApertureList()->CreateAperture(ApShapeRound, 5000, 5000, 0, -1));
    CRedlineReader reader(back);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < body.size()) {
        // Relies on a newline after every line, the last included; with npos, end + 1 would wrap
        // to 0 and start the split again.
        const std::size_t end = body.find('\n', at);
        lines.push_back(body.substr(at, end - at));
        at = end + 1;
    }
    std::size_t i = 0;
    auto next = [&](std::string& l) {
        if (i >= lines.size())
            return false;
        l = lines[i++];
        return true;
    };
    while (i < lines.size()) {
        const std::string l = lines[i++];
        reader.Line(l, next);
    }
    reader.End();
    EXPECT_EQ(reader.Refused(), 0);
    CLayer* shadow = back.GetLayer(0)->GetRedlineLayer();
    ASSERT_TRUE(shadow->GetStore());
    // One slot means that the text's own lines were taken through next and none became an item.
    ASSERT_EQ(shadow->GetSlotCount(), 1);
    const auto* read = static_cast<const CDbText*>(shadow->GetSlot(0)->item);
    ASSERT_EQ(read->GetType(), ITEM_TEXT);
    EXPECT_EQ(read->GetLocation(), TPt<int>(kIn, 2 * kIn));
    EXPECT_EQ(read->GetLines(), (std::vector<std::string>{"Check \"this\"", "it's wrong\\"}));
}

}  // namespace
