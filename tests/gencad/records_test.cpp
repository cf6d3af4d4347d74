/*
 * Checks how single GenCAD lines become model records, and how those records compute extents,
 * copies and tool numbers. Some tests wrap lines in a whole section and go through Read, which
 * gives the result, the model and the log together. Others set a source on a CGenCADReader, call
 * ReadLine to load a line and only then call the Read method for that record. The GenCADModel
 * tests build their objects by hand and need no reader. Coordinates are expected in integer units
 * of 2540000 to the inch, so 0.1 in a line becomes 254000.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GenCADTestSupport.h"

using namespace ambery;
using gencadtest::Read;
using Log = std::vector<std::string>;

namespace {

// The features of one pad whose body is the given lines (inches).
Read PadWith(const std::string& body) { return Read("$PADS\nPAD P ROUND 0\n" + body + "$ENDPADS\n"); }

// Gives GetExtents its scratch rectangle and returns the result by value, so tests can compare it
// in one expression after the local is gone.
Rect64 ExtentsOf(const CGenCADFeature& f)
{
    Rect64 r;
    return f.GetExtents(r);
}

}  // namespace

// The half sizes count only as a pair: the keyword plus eight values makes nine fields. With seven
// or eight fields both stay 0, even where the eighth holds 0.5, and the extents are the zero
// rectangle.
TEST(GenCADRecords, ArcHalfSizesOnlyWithNineFields)
{
    Read r = PadWith("ARC 1 0 0 1 0 0\nARC 1 0 0 1 0 0 0.5\nARC 1 0 0 1 0 0 0.5 0.25\nline 0 0 1 1\n");
    // The lower-case word is no geometry line: it ends the pad and is refused by the section.
    ASSERT_FALSE(r.ok);
    // The pad read before the failing line stays in the model, so a failed read can still leave
    // records behind.
    EXPECT_EQ(r.model().m_pads.size(), 1u);
    EXPECT_EQ(r.log(), Log{"Unrecognized keyword 'line' on line 6 ('line 0 0 1 1') in $PADS section"});
    Read ok = PadWith("ARC 1 0 0 1 0 0\nARC 1 0 0 1 0 0 0.5\nARC 1 0 0 1 0.1 0.2 0.5 0.25\n");
    ASSERT_TRUE(ok.ok);
    const auto& pad = ok.model().m_pads[0];
    ASSERT_EQ(pad.m_features.GetCount(), 3);
    for (int i = 0; i < 2; ++i) {
        const auto* arc = dynamic_cast<const CGenCADArc*>(pad.m_features[i]);
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->hx, 0);
        EXPECT_EQ(arc->hy, 0);
        EXPECT_TRUE(ExtentsOf(*arc).IsZero());
    }
    const auto* arc = dynamic_cast<const CGenCADArc*>(pad.m_features[2]);
    EXPECT_EQ(arc->hx, 1270000);
    EXPECT_EQ(arc->hy, 635000);
    Rect64 e = ExtentsOf(*arc);
    // The box is the centre plus and minus the half sizes: the centre 0.1, 0.2 is 254000, 508000,
    // and 0.5, 0.25 give 1270000 and 635000. The arc's end points at 1, 0 and 0, 1 play no part in
    // it.
    EXPECT_EQ(e, Rect64(254000 - 1270000, 508000 - 635000, 254000 + 1270000, 508000 + 635000));
}

// Only exactly three values are read as category, name and value. With two values, or with four,
// the first two are name and value, the category is "Default" and the rest is ignored.
TEST(GenCADRecords, AttributeFieldCounts)
{
    struct Case {
        const char* line;
        const char* category;
        const char* name;
        const char* value;
    } cases[] = {
        {"ATTRIBUTE n v", "Default", "n", "v"},
        {"ATTRIBUTE c n v", "c", "n", "v"},
        {"ATTRIBUTE n v x y", "Default", "n", "v"},
        {"ATTRIBUTE n \"two words\"", "Default", "n", "two words"},
    };
    for (const Case& c : cases) {
        CGenCADReader reader;
        pxdb::CPcbDomain domain;
        const std::string bytes = std::string(c.line) + "\n";
        reader.SetSource(&domain, bytes);
        ASSERT_TRUE(reader.ReadLine());
        CGenCADAttribute a;
        ASSERT_TRUE(reader.ReadAttribute(a)) << c.line;
        EXPECT_EQ(a.m_category, c.category) << c.line;
        EXPECT_EQ(a.m_name, c.name) << c.line;
        EXPECT_EQ(a.m_value, c.value) << c.line;
    }
    // A lone name is refused by the return value only. The reader logs nothing here, unlike
    // ReadText, which reports its missing fields itself.
    CGenCADReader reader;
    pxdb::CPcbDomain domain;
    reader.SetSource(&domain, "ATTRIBUTE n\n");
    ASSERT_TRUE(reader.ReadLine());
    CGenCADAttribute a;
    EXPECT_FALSE(reader.ReadAttribute(a));
    EXPECT_TRUE(gencadtest::LogOf(&domain).empty());
}

// The box is taken only when exactly four numbers follow the text, twelve fields in all. Three or
// five numbers leave it at 0 but the line is still accepted without a log entry, while a line that
// ends at the layer is refused.
TEST(GenCADRecords, TextFieldCountsAndBox)
{
    struct Case {
        const char* line;
        bool accepted;
        int boxX2;
        const char* text;
    } cases[] = {
        {"TEXT 0 0 0.1 0 0 TOP", false, 0, ""},
        {"TEXT 1 2 0.1 90 MIRRORY TOP \"two words\"", true, 0, "two words"},
        {"TEXT 1 2 0.1 90 MIRRORY TOP t 0 0 1", true, 0, "t"},
        {"TEXT 1 2 0.1 90 MIRRORY TOP t 0 0 1 1", true, 2540000, "t"},
        {"TEXT 1 2 0.1 90 MIRRORY TOP t 0 0 1 1 9", true, 0, "t"},
    };
    // Each case gets its own reader and domain, so the log and the used layers checked below come
    // from this line alone.
    for (const Case& c : cases) {
        CGenCADReader reader;
        pxdb::CPcbDomain domain;
        const std::string bytes = std::string(c.line) + "\n";
        reader.SetSource(&domain, bytes);
        ASSERT_TRUE(reader.ReadLine());
        CGenCADText t;
        EXPECT_EQ(reader.ReadText(t), c.accepted) << c.line;
        if (!c.accepted) {
            EXPECT_EQ(gencadtest::LogOf(&domain), Log{"Missing field(s) on line 1 ('" + std::string(c.line) + "')"});
            // A refused line must not mark its layer as used, though TOP was there to be read.
            EXPECT_TRUE(reader.GetModel().m_usedLayers.empty());
            continue;
        }
        EXPECT_TRUE(gencadtest::LogOf(&domain).empty());
        EXPECT_EQ(t.m_x, 2540000);
        EXPECT_EQ(t.m_y, 5080000);
        EXPECT_EQ(t.m_size, 254000);
        EXPECT_EQ(t.m_rotation, 90.0);
        EXPECT_EQ(t.m_mirror, MIRROR_Y);
        EXPECT_EQ(t.m_layer, "TOP");
        EXPECT_EQ(t.m_text, c.text);
        EXPECT_EQ(t.m_boxX2, c.boxX2) << c.line;
        EXPECT_EQ(reader.GetModel().m_usedLayers, (std::vector<std::string>{"TOP"}));
    }
}

// A short PAD line is logged but still yields an entry, so five lines give five entries and the
// read succeeds. Where no layer is found the entry goes to "!CatchAll".
TEST(GenCADRecords, PadstackPadLines)
{
    Read r("$PADSTACKS\nPADSTACK S 0.04\nPAD P1 TOP 45 MIRRORX\nPAD P2 TOP\nPAD P1 90 MIRRORX\nPAD P3\n"
           "PAD P4 BOT x\nATTRIBUTE a b\n$ENDPADSTACKS\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.log(),
              (Log{"Missing field(s) on line 4 ('PAD P2 TOP')",
                   "Missing layer field on line 5 ('PAD P1 90 MIRRORX') - Defaulting to '!CatchAll'.",
                   "Missing layer field on line 6 ('PAD P3') - Defaulting to '!CatchAll'.",
                   "Missing field(s) on line 7 ('PAD P4 BOT x')"}));
    const auto& e = r.model().m_padstacks[0].m_entries;
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].m_rotation, 45.0);
    EXPECT_EQ(e[0].m_mirror, MIRROR_X);
    EXPECT_EQ(e[1].m_layer, "TOP");
    EXPECT_EQ(e[1].m_rotation, 0.0);
    EXPECT_EQ(e[2].m_layer, "!CatchAll");
    // In 'PAD P1 90 MIRRORX' the 90 stands where the layer belongs. Once the layer is defaulted,
    // the values after it are not used either: rotation stays 0 and mirror stays MIRROR_NONE.
    EXPECT_EQ(e[2].m_rotation, 0.0);
    EXPECT_EQ(e[2].m_mirror, MIRROR_NONE);
    EXPECT_EQ(e[3].m_layer, "!CatchAll");
    EXPECT_EQ(e[4].m_layer, "BOT");
    // "!CatchAll" is not entered as a used layer, and so the completed layer list holds just TOP
    // and BOT.
    EXPECT_EQ(r.model().m_usedLayers, (std::vector<std::string>{"TOP", "BOT"}));
    EXPECT_EQ(r.model().m_layers.size(), 2u);
    EXPECT_EQ(r.model().m_drillSizes, (std::vector<int>{101600}));
}

// CUTOUT inside a pad is logged with the wording of an unknown keyword, yet the read goes on and
// the following RECTANGLE still belongs to pad A.
TEST(GenCADRecords, PadBodyCutoutAndDrillSizes)
{
    Read r("$PADS\nPAD A ROUND 0.04\nCUTOUT c\nRECTANGLE 1 1 -0.5 -0.25\nATTRIBUTE x y\nPAD B ROUND 0.04\n"
           "PAD C ROUND 0\nPAD D ROUND -0.1\nPAD E ROUND 0.05\n$ENDPADS\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.log(), Log{"Unrecognized keyword 'CUTOUT' on line 3 ('CUTOUT c') in $PADS section"});
    // Sizes are kept once each and only when positive: 0.04 appears twice but gives one 101600, 0
    // and -0.1 give nothing, and 0.05 gives 127000.
    EXPECT_EQ(r.model().m_drillSizes, (std::vector<int>{101600, 127000}));
    const auto& pad = r.model().m_pads[0];
    ASSERT_EQ(pad.m_features.GetCount(), 2);
    const auto* rect = dynamic_cast<const CGenCADRectangle*>(pad.m_features[0]);
    ASSERT_NE(rect, nullptr);
    // Negative width and height are allowed. From 2540000 a width of -1270000 ends at 1270000, and
    // the extents are put in order so that the smaller corner comes first, while GetEnd keeps the
    // signed end point.
    EXPECT_EQ(ExtentsOf(*rect), Rect64(1270000, 1905000, 2540000, 2540000));
    TPt<long long> end;
    rect->GetEnd(end);
    EXPECT_EQ(end, TPt<long long>(1270000, 1905000));
    EXPECT_STREQ(pad.m_features[1]->GetClassName(), "CGenCADAttribute");
    // A pad's extents take in the attribute's zero rectangle only when it is not first.
    EXPECT_EQ(pad.GetExtents(), Rect64(0, 0, 2540000, 2540000));
}

// LAYER, TRACK and FILLED set a state that the geometry lines after them pick up, so one artwork
// can hold features on several layers. The artwork's own layer ends up as the last one named, L2.
TEST(GenCADRecords, ArtworkLayersTracksAndFill)
{
    Read r("$ARTWORKS\nARTWORK A\nLAYER L1\nTRACK T1\nFILLED YES\nLINE 0 0 1 1\nTYPE x\nFILLED yes\nLINE 0 0 1\n"
           "LAYER L2\nCIRCLE 0 0 1\nARTWORK B\n$ENDARTWORKS\n");
    ASSERT_TRUE(r.ok);
    const auto& arts = r.model().m_artworks;
    ASSERT_EQ(arts.size(), 2u);
    EXPECT_EQ(arts[0].m_layer, "L2");
    ASSERT_EQ(arts[0].m_features.GetCount(), 3);
    EXPECT_EQ(arts[0].m_features[0]->m_layer, "L1");
    EXPECT_EQ(arts[0].m_features[0]->m_track, "T1");
    EXPECT_TRUE(arts[0].m_features[0]->IsFilled());
    // The fill word is case sensitive: 'FILLED yes' turns filling off again after 'FILLED YES'.
    EXPECT_FALSE(arts[0].m_features[1]->IsFilled());
    // A LINE that lacks its last coordinate is kept, with that coordinate at 0.
    EXPECT_EQ(dynamic_cast<const CGenCADLine*>(arts[0].m_features[1])->y2, 0);
    EXPECT_EQ(arts[0].m_features[2]->m_layer, "L2");
    EXPECT_EQ(arts[1].m_name, "B");
    EXPECT_EQ(arts[1].m_features.GetCount(), 0);
}

// The second argument of ReadArtworkRef decides whether the FLIP word counts. With false the same
// line is still accepted, but m_flip stays false.
TEST(GenCADRecords, ArtworkPlacementFlip)
{
    for (bool flip : {true, false}) {
        CGenCADReader reader;
        pxdb::CPcbDomain domain;
        reader.SetSource(&domain, "ARTWORK A 1 2 90 MIRRORX FLIP\nATTRIBUTE a b\nATTRIBUTE c d e\nLINE 0 0 0 0\n");
        ASSERT_TRUE(reader.ReadLine());
        CGenCADArtworkReference ref;
        ASSERT_TRUE(reader.ReadArtworkRef(ref, flip));
        EXPECT_EQ(ref.m_flip, flip);
        EXPECT_EQ(ref.m_mirror, MIRROR_X);
        EXPECT_EQ(ref.m_attributes.size(), 2u);
        // The reference takes in the ATTRIBUTE lines that follow it and stops before the first
        // other line. That line must still be there for the caller's next ReadLine, or the LINE
        // would be lost.
        ASSERT_TRUE(reader.ReadLine());
        EXPECT_EQ(reader.GetField(0), "LINE");
    }
}

// Extents start from the first feature. A leading attribute is left out, but a later one joins its
// zero rectangle to the box and pulls the corner 10, 20 to 0, 0.
TEST(GenCADModel, PlaneExtentsAndClones)
{
    auto line = [] {
        auto l = std::make_unique<CGenCADLine>("L", "", false, false);
        l->x1 = 10, l->y1 = 20, l->x2 = 30, l->y2 = 40;
        return l;
    };
    CGenCADPlane attrFirst;
    attrFirst.m_features.Add(std::make_unique<CGenCADAttribute>());
    attrFirst.m_features.Add(line());
    EXPECT_EQ(ExtentsOf(attrFirst), Rect64(10, 20, 30, 40));
    CGenCADPlane lineFirst;
    lineFirst.m_features.Add(line());
    lineFirst.m_features.Add(std::make_unique<CGenCADAttribute>());
    EXPECT_EQ(ExtentsOf(lineFirst), Rect64(0, 0, 30, 40));
    EXPECT_TRUE(ExtentsOf(CGenCADPlane()).IsZero());

    auto source = std::make_unique<CGenCADPlane>();
    source->m_features.Add(line());
    std::unique_ptr<CGenCADFeature> clone = source->Clone();
    // The source is destroyed before the clone is measured, so the clone has to own copies of the
    // features. The assignment below is tested in the same way.
    source.reset();
    EXPECT_EQ(ExtentsOf(*clone), Rect64(10, 20, 30, 40));
    CGenCADPlane assigned;
    assigned = *static_cast<CGenCADPlane*>(clone.get());
    clone.reset();
    EXPECT_EQ(ExtentsOf(assigned), Rect64(10, 20, 30, 40));
}

// Sums of two 32-bit coordinates must be formed in 64 bits: 2147483000 + 2147483000 is 4294966000,
// beyond the int range, and the circle's left edge is -2147483647 - 2147483647.
TEST(GenCADModel, ExtentsDoNotOverflow)
{
    CGenCADRectangle r;
    r.x = 2147483000, r.y = -2147483000, r.w = 2147483000, r.h = -2147483000;
    EXPECT_EQ(ExtentsOf(r), Rect64(2147483000, -4294966000LL, 4294966000LL, -2147483000));
    CGenCADCircle c;
    c.x = -2147483647, c.r_ = 2147483647;
    EXPECT_EQ(ExtentsOf(c).x1, -4294967294LL);
}

// Tool numbers run through the drill sizes first and then the mechanical hole sizes, each in order
// of adding. Here 0 is 100, 1 is 200, 2 is 300 and 3 is 200 again: a repeat is dropped within one
// list but not across the two.
TEST(GenCADModel, Tools)
{
    CGenCADModel m;
    m.m_drillSizes.Add(100);
    m.m_drillSizes.Add(200);
    m.m_drillSizes.Add(100);
    m.m_mechHoleSizes.Add(300);
    m.m_mechHoleSizes.Add(200);
    EXPECT_EQ(m.GetToolCount(), 4);
    int size = 0;
    bool drill = true;
    ASSERT_TRUE(m.GetTool(2, size, drill));
    EXPECT_EQ(size, 300);
    EXPECT_FALSE(drill);
    ASSERT_TRUE(m.GetTool(1, size, drill));
    EXPECT_EQ(size, 200);
    EXPECT_TRUE(drill);
    // Valid numbers run from 0 to the count minus one, so 4 and -1 are both refused.
    EXPECT_FALSE(m.GetTool(4, size, drill));
    EXPECT_FALSE(m.GetTool(-1, size, drill));
    EXPECT_EQ(m.FindTool(200, true), 1);
    EXPECT_EQ(m.FindTool(200, false), 3);
    EXPECT_EQ(m.FindTool(999, true), -1);
    EXPECT_EQ(CGenCADModel().FindTool(100, true), -1);
}
