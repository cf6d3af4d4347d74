// Texts written in the program's stroke font, turned into strokes, learned character by character
// and converted back: the same strings, each starting over its own first character.
#include <array>
#include <map>

#include "DrawnTextFixture.h"
#include "appsvc/StrokeFont.h"
#include "fab/drawn/StrDef.h"
#include "layers/LayerTextSink.h"
#include "model/TextItem.h"

namespace {

// Letters are learned from the same renderer that writes the texts, with one pen, height and
// width, so the strokes of both agree. Layer 0 holds the upright and turned texts, 2 and 4 take
// results, 3 holds the mirrored text and 5 is for learning.
class DrawnTextRoundTripTest : public DrawnTextTest {
protected:
    void SetUp() override
    {
        DrawnTextTest::SetUp();
        // Has to come before any text is rendered. If loading fails, the test body is not run.
        ASSERT_TRUE(LoadStrokeFont(std::string(PRADELIX_TEST_DATA) + "/../../resources/Stroke-Standard.fnt"));
        stroke = Apertures().FindOrAddRound(8000, true);
    }
    // The text's strokes on the layer; the box they cover.
    TRct<int> Write(CLayer& on, const std::string& text, TPt<int> at, int rotation, bool mirror)
    {
        // The item itself is not put on the layer; only the strokes it renders go there, through
        // the sink.
        CDbText item(stroke);
        item.SetTextApertureList(&Apertures());
        item.AddLine(text);
        item.SetLocation(at);
        item.SetHeight(100000);
        item.SetTextWidth(70000);
        item.SetRotation(rotation);
        item.SetMirror(mirror ? 1 : 0);
        CLayerTextSink sink(on, false);
        EXPECT_TRUE(item.RenderToLayer(sink, at, stroke));
        // The sink is new for each call, so the box is that of this text alone, even when the
        // layer already holds others.
        return sink.GetExtents();
    }
    void Learn(CCharDefs& set, const std::string& letters)
    {
        CLayer& scratch = *table->GetLayer(5);
        for (char c : letters) {
            // Emptied before each letter, so that browsing below collects the strokes of that
            // letter only.
            scratch.Clear(false);
            scratch.Init(false);
            Write(scratch, std::string(1, c), TPt<int>(0, 0), 0, false);
            std::vector<CDbItem*> items;
            scratch.ResetBrowser(false);
            for (CDbItem* item = scratch.BrowseNext(); item; item = scratch.BrowseNext())
                items.push_back(item);
            ASSERT_TRUE(set.AddCharDef(c, items, false, 0)) << c;
        }
    }
    int stroke = -1;
};

TEST_F(DrawnTextRoundTripTest, UprightTurnedAndMirrored)
{
    CCharDefs set(*table);
    Learn(set, "PLU");
    struct Case {
        std::string text;
        TPt<int> at;
        int rotation;
        bool mirror;
    };
    // The second text is turned and starts 4 mm higher, clear of the first. The strings must
    // differ because they are the keys of the boxes.
    const Case upright[] = {{"PLU", {0, 0}, 0, false}, {"LUP", {0, 400000}, 90, false}};
    std::map<std::string, TRct<int>> boxes;
    for (const Case& c : upright)
        boxes[c.text] = Write(*layer, c.text, c.at, c.rotation, c.mirror);
    SetStrokeFont(set, set.Font());
    CLayer& out = *table->GetLayer(2);
    // Turned text is looked for and mirrored text is not. The result is the number of strings
    // found, here both.
    EXPECT_EQ(ConvertDrawnText(set, 0, 2, true, false, layer->GetExtents(true)), 2);
    out.ResetBrowser(false);
    int seen = 0;
    for (CDbItem* item = out.BrowseNext(); item; item = out.BrowseNext()) {
        auto* t = static_cast<CDbText*>(item);
        const std::string line = t->GetLines()[0];
        // Checked first because looking up an unknown string in the map would quietly add an empty
        // box for it.
        ASSERT_TRUE(boxes.count(line)) << line;
        const TRct<int>& box = boxes[line];
        const TPt<int> at = t->GetLocation();
        // The point only has to lie within the strokes' box; its exact place is not compared.
        EXPECT_TRUE(at.x >= box.x1 && at.x <= box.x2 && at.y >= box.y1 && at.y <= box.y2) << line;
        EXPECT_EQ(t->GetRotation(), line == "LUP" ? 90 : 0) << line;
        ++seen;
    }
    // Without this count a layer with no texts would pass, as the loop would check nothing.
    EXPECT_EQ(seen, 2);

    // mirrored text, converted as mirrored
    CLayer& mirrored = *table->GetLayer(3);
    const TRct<int> box = Write(mirrored, "PLU", TPt<int>(0, 0), 0, true);
    CLayer& back = *table->GetLayer(4);
    // The flags are the other way round from the first conversion: mirrored text is looked for and
    // turned text is not.
    EXPECT_EQ(ConvertDrawnText(set, 3, 4, false, true, mirrored.GetExtents(true)), 1);
    back.ResetBrowser(false);
    CDbItem* item = back.BrowseNext();
    ASSERT_NE(item, nullptr);
    auto* t = static_cast<CDbText*>(item);
    EXPECT_EQ(t->GetLines()[0], "PLU");
    EXPECT_EQ(t->GetMirror(), 1);
    const TPt<int> at = t->GetLocation();
    EXPECT_TRUE(at.x >= box.x1 && at.x <= box.x2 && at.y >= box.y1 && at.y <= box.y2);
}

}  // namespace
