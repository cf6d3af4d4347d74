/*
 * Checks TrueType text from glyph outline to polygon, with a made-up font in place of the
 * platform's. The fixture installs CFakeGlyphs as the outline source; BuildGlyphContours turns its
 * shapes into closed integer contours in thousandths of a font unit, and TrueTypeLineToLayer
 * scales these to the text height and hands polygons to the sink. With a reference height of 300
 * units and a text height of 3000, one font unit becomes 10 in the drawing, which is where most
 * expected coordinates come from.
 */
#include <gtest/gtest.h>

#include <map>

#include "GerberItemFixture.h"
#include "TextFakes.h"
#include "appsvc/LogList.h"
#include "model/TrueTypeText.h"
#include "platform/GlyphOutlines.h"

namespace {

std::vector<tagGLYPHPOINT> GlyphSquare(double x1, double y1, double x2, double y2)
{
    // The four corners are given once, without repeating the first; closing the contour is left to
    // BuildGlyphContours.
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

// A font "Box" made in code: 'O' a ring, '8'-like three nested squares, 'I' a bar, a space; every
// glyph 100 units wide. The reference text gives a height of 300 (its 'M' spans -50..250).
class CFakeGlyphs : public IGlyphOutlines {
public:
    bool HasFont(const std::string& face) override { return face == "Box"; }
    bool GetGlyph(const std::string& face, char32_t code, tagGLYPHSHAPE& out) override
    {
        // Every request counts, failed ones too, so an unchanged count proves that an answer came
        // from a cache.
        ++calls;
        out = tagGLYPHSHAPE();
        if (face != "Box")
            return false;
        out.advance = 100;
        switch (code) {
        case 'O':
            out.contours = {GlyphSquare(20, 20, 80, 180), GlyphSquare(0, 0, 100, 200)};  // the hole listed first
            return true;
        case 'N':
            out.contours = {GlyphSquare(0, 0, 100, 200), GlyphSquare(10, 10, 90, 190), GlyphSquare(30, 30, 70, 170)};
            return true;
        case 'I':
        case 'M':
            out.contours = {GlyphSquare(0, code == 'M' ? -50 : 0, 10, 250)};
            return true;
        case ' ':
            return true;
        case 'C':  // on, quadratic, on: one curve
            out.contours = {{{0, 0}, {50, 100, tagGLYPHPOINT::Quadratic}, {100, 0}}};
            return true;
        default:
            return false;
        }
    }
    bool GetMetrics(const std::string& face, tagFONTMETRICS& out) override
    {
        out = {240, 60, 0};
        return face == "Box";
    }
    int calls = 0;
};

class TrueTypeTest : public CGerberItemFixture {
protected:
    void SetUp() override
    {
        CGerberItemFixture::SetUp();
        // The port is given the address of a member, so TearDown has to take it out again before
        // the fixture is destroyed.
        SetGlyphOutlines(&glyphs);
    }
    void TearDown() override
    {
        SetGlyphOutlines(nullptr);
        CGerberItemFixture::TearDown();
    }
    static CText Text(const char* font, int height = 3000)
    {
        CText t;
        tagTEXT s;
        s.Height = height;
        s.FontType = TEXT_FONT_TRUETYPE;
        s.FontName = StringId(font);
        t.ApplySettings(s);
        return t;
    }
    CFakeGlyphs glyphs;
};

TEST_F(TrueTypeTest, NestedContoursAlternateOuterAndHole)
{
    struct Case {
        char code;
        std::vector<int> outer;
    };
    // The flags depend on nesting depth: in 'N' the outermost square is an outer, the next a hole,
    // the innermost an outer again. For 'O' the outer comes out first although the glyph lists its
    // hole first, so the result is ordered and does not follow the input.
    for (const Case& c : {Case{'O', {1, 0}}, Case{'N', {1, 0, 1}}, Case{'I', {1}}}) {
        SCOPED_TRACE(c.code);
        tagGLYPHSHAPE shape;
        ASSERT_TRUE(glyphs.GetGlyph("Box", static_cast<char32_t>(c.code), shape));
        tagTTGLYPH g;
        ASSERT_TRUE(BuildGlyphContours(shape, static_cast<char32_t>(c.code), g));
        std::vector<int> outer;
        for (const auto& contour : g.contours) {
            outer.push_back(contour.outer);
            // Closed: the last point repeats the first.
            EXPECT_EQ(contour.points.front(), contour.points.back());
        }
        EXPECT_EQ(outer, c.outer);
        // 100 units of advance in thousandths.
        EXPECT_EQ(g.advance, 100000);
    }
}

TEST_F(TrueTypeTest, ContoursAreFlattenedAndBounded)
{
    tagGLYPHSHAPE shape;
    ASSERT_TRUE(glyphs.GetGlyph("Box", 'C', shape));
    tagTTGLYPH g;
    ASSERT_TRUE(BuildGlyphContours(shape, 'C', g));
    ASSERT_EQ(g.contours.size(), 1u);
    // The curve in 20 points, the line back to the start, and the first point again.
    const auto& pts = g.contours[0].points;
    EXPECT_EQ(pts.size(), 22u);
    // The start point is not stored first: pts[i] belongs to t = (i + 1) / 20, so index 9 is t =
    // 1/2 and index 19 the end of the curve. At t = 1/2, x = 0.5 * 50 + 0.25 * 100 = 50 and y =
    // 0.5 * 100 = 50, times 1000.
    EXPECT_EQ(pts[9], TPt<int>(50000, 50000));  // t = 1/2 of (0,0) (50,100) (100,0)
    EXPECT_EQ(pts[19], TPt<int>(100000, 0));

    tagGLYPHSHAPE many;
    // One more than each limit is refused as a whole, not cut down to the limit.
    many.contours.assign(kMaxGlyphContours + 1, GlyphSquare(0, 0, 1, 1));
    EXPECT_FALSE(BuildGlyphContours(many, 'X', g));
    tagGLYPHSHAPE big;
    big.contours.assign(1, std::vector<tagGLYPHPOINT>(kMaxGlyphPoints + 1, tagGLYPHPOINT{1, 1}));
    EXPECT_FALSE(BuildGlyphContours(big, 'X', g));
    tagGLYPHSHAPE huge;
    // 1e12 units times 1000 does not fit an int coordinate, so the glyph has to be refused before
    // it is converted.
    huge.contours = {GlyphSquare(0, 0, 1e12, 1)};
    EXPECT_FALSE(BuildGlyphContours(huge, 'X', g));
    // No outline: only blanks may have none.
    EXPECT_TRUE(BuildGlyphContours(tagGLYPHSHAPE(), ' ', g));
    EXPECT_FALSE(BuildGlyphContours(tagGLYPHSHAPE(), 'x', g));
}

TEST_F(TrueTypeTest, LineBecomesPolygonsWithHoles)
{
    CText t = Text("Box");  // height 3,000 over a reference height of 300: ten times
    CRecordingSink sink;
    ASSERT_TRUE(TrueTypeLineToLayer(t, "O", 1000, 0, sink));
    ASSERT_EQ(sink.polygons.size(), 1u);
    const CDbPoly& o = *sink.polygons[0];
    // The ring is 100 by 200 units, so 1000 by 2000 at ten times, moved right by the starting x of
    // 1000.
    EXPECT_EQ(o.GetPolyExtents(), TRct<int>(1000, 0, 2000, 2000));
    EXPECT_EQ(o.GetVoidCount(), 1);
    EXPECT_TRUE(o.IsRaster());
    EXPECT_EQ(o.GetDCode(), 10);

    // Negative polarity: the hole goes to the clear companion, the outer has no void.
    CRecordingSink negative;
    negative.negative = true;
    ASSERT_TRUE(TrueTypeLineToLayer(t, "O", 0, 0, negative));
    ASSERT_EQ(negative.polygons.size(), 1u);
    EXPECT_EQ(negative.polygons[0]->GetVoidCount(), 0);
    ASSERT_EQ(negative.holes.size(), 1u);
    EXPECT_TRUE(negative.holes[0]->IsClear());
}

TEST_F(TrueTypeTest, PenAdvancesOverBlanksAndDroppedCharacters)
{
    struct Case {
        const char* line;
        double cspace;
        std::vector<int> starts;  // left x of each polygon
    };
    // A blank draws nothing but moves the pen by its advance, 100 * 10 = 1000, so two of them put
    // the bar at 2000. A dropped character does not move it. Character spacing multiplies the
    // advance: 1000 * 1.5 = 1500.
    const Case cases[] = {
        {"   ", 1.0, {}},
        {"  I", 1.0, {2000}},
        {"I?I", 1.0, {0, 1000}},  // '?' has no glyph: dropped, the next closes up
        {"II", 1.5, {0, 1500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CText t = Text("Box");
        t.SetCharSpacing(c.cspace);
        CRecordingSink sink;
        ASSERT_TRUE(TrueTypeLineToLayer(t, c.line, 0, 0, sink));
        std::vector<int> starts;
        for (auto& p : sink.polygons)
            starts.push_back(p->GetPolyExtents().x1);
        EXPECT_EQ(starts, c.starts);
    }
}

TEST_F(TrueTypeTest, UnknownFontIsLoggedAndLeftOut)
{
    CText t = Text("No Such Face");
    CRecordingSink sink;
    const size_t before = LogEntryCount();
    // An unknown font is no failure for the caller, which gets true and can go on with the next
    // line. Two characters still make just one log entry.
    EXPECT_TRUE(TrueTypeLineToLayer(t, "OI", 0, 0, sink));
    EXPECT_TRUE(sink.polygons.empty());
    ASSERT_EQ(LogEntryCount(), before + 1);
    EXPECT_NE(LogEntries().back().text.find("No Such Face"), std::string::npos);
}

TEST_F(TrueTypeTest, ReferenceHeightMeasuredOncePerFont)
{
    EXPECT_EQ(TrueTypeReferenceHeight("Box"), 300000);
    // Taken after the first call, which may have to ask the font for its glyphs; the second call
    // must not ask again.
    const int calls = glyphs.calls;
    EXPECT_EQ(TrueTypeReferenceHeight("Box"), 300000);
    EXPECT_EQ(glyphs.calls, calls);
    auto outlines = GetTrueTypeOutlines("Box", "");
    ASSERT_NE(outlines, nullptr);
    EXPECT_EQ(outlines->Count(), 1);  // an empty text is one space
    EXPECT_EQ(outlines->height, 300000);
}

TEST_F(TrueTypeTest, TrueTypeTextRendersThroughTheText)
{
    CText t = Text("Box");
    t.AddLine("I");
    t.AddLine("I");
    CRecordingSink sink;
    ASSERT_TRUE(t.RenderToLayer(sink, TPt<int>(0, 10000), 10));
    ASSERT_EQ(sink.polygons.size(), 2u);
    // First baseline one height below the location, the next one line lower.
    EXPECT_EQ(sink.polygons[0]->GetPolyExtents().y1, 7000);
    EXPECT_EQ(sink.polygons[1]->GetPolyExtents().y1, 4000);
}

}  // namespace
