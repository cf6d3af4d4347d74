/*
 * Checks how text becomes strokes, both from a CText, which carries its own settings, and from
 * StrokeTextAt, which takes them from the design environment. The fixture loads a stroke font with
 * two glyphs, 'A' and '_', so other letters act as characters the font lacks. The layout tests
 * draw into a CRecordingSink and compare the collected draws, in order and with exact coordinates.
 * The remaining tests cover the outline that CDbText keeps between calls, equality and copies, and
 * settings going into and out of a CText.
 */
#include <gtest/gtest.h>

#include "GerberItemFixture.h"
#include "TextFakes.h"
#include "apertures/Graphic.h"
#include "core/Log.h"
#include "model/Text.h"
#include "model/TextItem.h"

namespace {

// A stroke from the top left corner of the cell to the right end of the baseline, one along the
// baseline, and one short mark.
constexpr int kDiagonal = 0x0088;
constexpr int kBaseline = 0x8088;

class TextTest : public CGerberItemFixture {
protected:
    void SetUp() override
    {
        CGerberItemFixture::SetUp();
        LoadStrokeFont({{'A', {kDiagonal}}, {'_', {kBaseline}}});
    }
    static CText Stroke(std::initializer_list<const char*> lines, int h = 800, int w = 800)
    {
        CText t;
        tagTEXT s;
        s.Height = h;
        s.Width = w;
        t.ApplySettings(s);
        for (const char* l : lines)
            t.AddLine(l);
        return t;
    }
};

TEST_F(TextTest, StrokeWordsBecomeDrawsOfTheCell)
{
    struct Case {
        const char* name;
        const char* line;
        int rotation, slant, mirror;
        double cspace;
        std::vector<tagDRAWN> want;
    };
    // The cell is 800 by 800 with the location at its top left corner, so a plain 'A' runs from
    // (0, 0) to (800, -800). The quarter turn maps (x, y) to (-y, x) and takes that end to (800,
    // 800). Slant leaves the baseline alone and moves the top by 800 * tan 45 = 800, which makes
    // the stroke upright at x = 800. Spacing 1.5 starts the second cell at 800 * 1.5 = 1200.
    const Case cases[] = {
        {"plain", "A", 0, 0, 0, 1.0, {{{0, 0}, {800, -800}, 10}}},
        {"second character advances by the width",
         "AA",
         0,
         0,
         0,
         1.0,
         {{{0, 0}, {800, -800}, 10}, {{800, 0}, {1600, -800}, 10}}},
        {"character spacing", "AA", 0, 0, 0, 1.5, {{{0, 0}, {800, -800}, 10}, {{1200, 0}, {2000, -800}, 10}}},
        {"a character without a glyph leaves its cell empty", "BA", 0, 0, 0, 1.0, {{{800, 0}, {1600, -800}, 10}}},
        {"mirror extends left of the location", "A", 0, 0, 1, 1.0, {{{0, 0}, {-800, -800}, 10}}},
        {"slant 45 shifts a point one height up by one height", "A", 0, 45, 0, 1.0, {{{800, 0}, {800, -800}, 10}}},
        {"quarter turn about the location", "A", 90, 0, 0, 1.0, {{{0, 0}, {800, 800}, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CText t = Stroke({c.line});
        // These are set after the line was added, so rendering has to use the settings in force at
        // the time of the call.
        t.SetRotation(c.rotation);
        t.SetSlant(static_cast<int16_t>(c.slant));
        t.SetMirror(static_cast<int16_t>(c.mirror));
        t.SetCharSpacing(c.cspace);
        CRecordingSink sink;
        EXPECT_TRUE(t.RenderToLayer(sink, TPt<int>(0, 0), 10));
        EXPECT_EQ(sink.draws, c.want);
    }
}

TEST_F(TextTest, LinesDropByHeightTimesSpacing)
{
    struct Case {
        bool anchor;
        int first, second;
    };
    // Location y 5,000, height 1,000, line spacing 1.5.
    for (const Case& c : {Case{false, 4000, 2500}, Case{true, 5000, 3500}}) {
        // Both ends of the '_' stroke lie on the baseline, so a.y of a draw is the baseline of its
        // line. Without the top anchor the first baseline is one height down, 5000 - 1000 = 4000;
        // with it, the baseline is at the location. Either way the second line follows 1000 * 1.5
        // = 1500 lower.
        CText t = Stroke({"_", "_"}, 1000, 800);
        t.SetLineSpacing(1.5);
        t.SetTopAnchor(c.anchor);
        CRecordingSink sink;
        t.RenderToLayer(sink, TPt<int>(0, 5000), 10);
        ASSERT_EQ(sink.draws.size(), 2u);
        EXPECT_EQ(sink.draws[0].a.y, c.first);
        EXPECT_EQ(sink.draws[1].a.y, c.second);
    }
}

TEST_F(TextTest, RefusedDrawEndsTheText)
{
    // Three strokes are due over two lines. The sink takes one, and the refusal must stop the rest
    // of the first line and the second line as well, with false passed up to the caller.
    CText t = Stroke({"AA", "A"});
    CRecordingSink sink;
    sink.refuseAfter = 1;
    EXPECT_FALSE(t.RenderToLayer(sink, TPt<int>(0, 0), 10));
    EXPECT_EQ(sink.draws.size(), 1u);
}

TEST_F(TextTest, NoLinesNoExtents)
{
    CDbText item(10);
    item.ApplySettings(tagTEXT());
    EXPECT_TRUE(item.GetExtents().IsEmpty());
    EXPECT_FALSE(item.EnsureItemGraphic());
}

TEST_F(TextTest, OutlineFollowsTheApertureSize)
{
    design.apertures.SetShape(12, ApShapeRound, 1000, 0, 0, 0);
    design.apertures.SetShape(13, ApShapeRound, 2000, 0, 0, 0);
    CDbText item(10);
    item.ApplySettings(tagTEXT());
    item.SetHeight(800);
    item.SetTextWidth(800);
    item.AddLine("A");
    // The diagonal stroked 1,000 wide (the graphic's box of a line leaves out its round ends).
    EXPECT_EQ(item.GetExtents(), TRct<int>(-354, -1154, 1154, 354));
    // The outline is already there without a call to EnsureItemGraphic. Its address is kept to
    // tell a reused outline from a rebuilt one.
    const CGraphic* first = item.GetGraphic();
    ASSERT_NE(first, nullptr);
    item.SetDCode(12);  // same size: the outline stays
    EXPECT_TRUE(item.EnsureItemGraphic());
    EXPECT_EQ(item.GetGraphic(), first);
    item.SetDCode(13);  // another size: built again
    EXPECT_TRUE(item.EnsureItemGraphic());
    // The rebuild is proved by width and box, not by address, since a new object may get the
    // address of the old one. Half of 2000 across a 45 degree stroke reaches 1000 / sqrt(2) = 707
    // beyond each end: 0 - 707 and 800 + 707 = 1507. With 1000 it was 354.
    EXPECT_EQ(item.GetCachedStrokeWidth(), 2000);
    EXPECT_EQ(item.GetGraphic()->GetExtents(), TRct<int>(-707, -1507, 1507, 707));
}

TEST_F(TextTest, EqualityAndCopies)
{
    CText a = Stroke({"AB", "C"});
    CText b = a;
    EXPECT_TRUE(a.IsEqual(b));
    b.SetCharSpacing(1.1);
    EXPECT_TRUE(a.Differs(b));
    CText c = a;
    c.AddLine("D");
    EXPECT_FALSE(a.IsEqual(c));

    CDbText item(10);
    item.ApplySettings(tagTEXT());
    item.AddLine("A");
    ASSERT_TRUE(item.EnsureItemGraphic());
    CDbText copy(item);
    EXPECT_EQ(copy.GetGraphic(), nullptr);  // a copy starts without the outline
    // Equality looks at the text and its settings, so a missing outline does not make the copy
    // differ.
    EXPECT_TRUE(copy.IsEqual(item));
}

TEST_F(TextTest, SettingsRoundTrip)
{
    tagTEXT s;
    s.Height = 1200;
    s.Width = 900;
    s.Rotate = 30;
    s.FeedDirection = 1;
    s.LineRotation = 15;
    s.CharRotation = 90;
    s.Slant = 10;
    s.Mirror = 1;
    s.LSpace = 1.25;
    s.CSpace = 0.75;
    s.FontType = 1;
    s.FontName = StringId("Stroke-Dimension");
    CText t;
    t.ApplySettings(s);
    tagTEXT back;
    t.GetSettings(back);
    EXPECT_EQ(back.Height, 1200);
    EXPECT_EQ(back.Width, 900);
    EXPECT_EQ(back.Rotate, 30);
    EXPECT_EQ(back.FeedDirection, 1);
    EXPECT_EQ(back.LineRotation, 15);
    EXPECT_EQ(back.CharRotation, 90);
    EXPECT_EQ(back.Slant, 10);
    EXPECT_EQ(back.Mirror, 1);
    EXPECT_EQ(back.LSpace, 1.25);
    EXPECT_EQ(back.CSpace, 0.75);
    EXPECT_EQ(back.FontName, StringId("Stroke-Dimension"));

    CText fresh;
    fresh.ApplySettings(tagTEXT());  // no font: the standard stroke font
    EXPECT_EQ(fresh.GetFont(), StringId("Stroke-Standard"));
    EXPECT_EQ(fresh.GetFontKind(), TEXT_FONT_STROKE);
}

TEST_F(TextTest, PositionDrivenStrokes)
{
    // A reference to the shared settings: the changes made for each case below reach StrokeTextAt
    // through it, as the call itself has no settings argument.
    tagTEXT& s = GetDesignEnv().Text;
    s.Height = 800;
    s.Width = 800;
    struct Case {
        const char* name;
        const char* text;
        int feed, charRotation, lineRotation;
        std::vector<tagDRAWN> want;
    };
    // Here the insertion point is on the baseline, so the cell reaches from y = 0 up to 800. The
    // half turn is about the middle of the cell and swaps the stroke's ends, while the line
    // rotation is about the insertion point and maps (0, 800) to (-800, 0).
    const Case cases[] = {
        {"baseline at the insertion point", "A", 0, 0, 0, {{{0, 800}, {800, 0}, 10}}},
        {"carriage return and line feed start a lower line",
         "A\r\nA",
         0,
         0,
         0,
         {{{0, 800}, {800, 0}, 10}, {{0, 0}, {800, -800}, 10}}},
        {"feed direction 1 stacks upwards", "A\r\nA", 1, 0, 0, {{{0, 800}, {800, 0}, 10}, {{0, 1600}, {800, 800}, 10}}},
        {"half turn within the cell", "A", 0, 180, 0, {{{800, 0}, {0, 800}, 10}}},
        {"line rotation about the insertion point", "A", 0, 0, 90, {{{-800, 0}, {0, 800}, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.FeedDirection = static_cast<int16_t>(c.feed);
        s.CharRotation = static_cast<int16_t>(c.charRotation);
        s.LineRotation = static_cast<int16_t>(c.lineRotation);
        CRecordingSink sink;
        const TPt<int> last = StrokeTextAt(c.text, 0, 0, sink);
        EXPECT_EQ(sink.draws, c.want);
        ASSERT_FALSE(sink.draws.empty());
        // The returned point is where the last stroke ended, not where a next character would
        // start.
        EXPECT_EQ(last, sink.draws.back().b);
    }
    // A character the font lacks is reported and left out.
    const long before = GetLogAssumeCount();
    s.CharRotation = s.LineRotation = 0;
    CRecordingSink sink;
    StrokeTextAt("ZA", 0, 0, sink);
    EXPECT_EQ(GetLogAssumeCount(), before + 1);
    // 'A' starts at x = 0, so the missing 'Z' takes up no room. This differs from RenderToLayer,
    // where a character without a glyph keeps its cell.
    EXPECT_EQ(sink.draws, (std::vector<tagDRAWN>{{{0, 800}, {800, 0}, 10}}));
}

}  // namespace
