// Outline text under the program's own wiring: the installed fonts answer through FreeType and
// fontconfig, and outline text lands on real layers of the layer table.
#include <gtest/gtest.h>

#include <memory>

#include "ProgramFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTextSink.h"
#include "layers/LayerTypes.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "model/TrueTypeText.h"
#include "platform/GlyphOutlines.h"
#include "platform/UiPort.h"
#include "platform/freetype/FreeTypeGlyphs.h"

namespace {

class TextPortsTest : public shelltest::PortsDesignTest {
protected:
    TextPortsTest() : PortsDesignTest("textports") {}
    void SetUp() override
    {
        PortsDesignTest::SetUp();
        if (CFreeTypeGlyphs::FindFontFile("DejaVu Sans").empty())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        SetCurrentLayerTable(m_table.get());
        GetEnvironment().NewDesign();
    }
    static CText TrueType(const char* font, int height)
    {
        CText t;
        tagTEXT s;
        s.Height = height;
        s.FontType = TEXT_FONT_TRUETYPE;
        s.FontName = StringId(font);
        t.ApplySettings(s);
        return t;
    }
};

TEST_F(TextPortsTest, FontNamesResolveOnlyToTheirFamily)
{
    struct Case {
        const char* face;
        bool found;
    };
    for (const Case& c : {Case{"DejaVu Sans", true}, Case{"dejavu sans mono", true}, Case{"Fixedsys", true},
                          Case{"No Such Face 1234", false}, Case{"", false}}) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(GlyphOutlines().HasFont(c.face), c.found);
    }
}

TEST_F(TextPortsTest, LetterOHasAnOuterAndAHole)
{
    auto outlines = GetTrueTypeOutlines("DejaVu Sans", "O");
    ASSERT_NE(outlines, nullptr);
    ASSERT_EQ(outlines->Count(), 1);
    const tagTTGLYPH& o = outlines->glyphs[0];
    ASSERT_EQ(o.contours.size(), 2u);
    EXPECT_EQ(o.contours[0].outer, 1);
    EXPECT_EQ(o.contours[1].outer, 0);
    EXPECT_GT(o.contours[0].span, o.contours[1].span);
    EXPECT_GT(o.advance, 0);
    // The reference text spans roughly the em of 300 units.
    EXPECT_GT(outlines->height, 250000);
    EXPECT_LT(outlines->height, 400000);
}

TEST_F(TextPortsTest, TrueTypeLineOnARealLayer)
{
    CLayer* layer = m_table->GetLayer(0);
    layer->Type = LT_TOP;
    CText t = TrueType("DejaVu Sans", 100000);
    t.AddLine("O O");
    CLayerTextSink sink(*layer, true);
    ASSERT_TRUE(t.RenderToLayer(sink, TPt<int>(0, 0), 10));
    ASSERT_EQ(layer->GetSlotCount(), 2);
    const auto* first = dynamic_cast<const CDbPoly*>(layer->GetItem(0));
    const auto* second = dynamic_cast<const CDbPoly*>(layer->GetItem(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetVoidCount(), 1);
    EXPECT_GT(second->GetPolyExtents().x1, first->GetPolyExtents().x2);  // the space advanced the pen
    EXPECT_LT(first->GetPolyExtents().y2, 0);  // below the location: no top anchor
}

TEST_F(TextPortsTest, NegativePolarityAsksForTheClearLayerOncePerHole)
{
    GetDesignEnv().Text.Negative = 1;
    CLayer* layer = m_table->GetLayer(0);
    layer->Type = LT_TOP;
    layer->SetLyrName("Top");
    const int before = m_table->GetCount();
    {
        // No: the outer polygon stays, the hole is dropped; the question came once.
        HeadlessUiPort().PushAnswer(IdNo);
        CText t = TrueType("DejaVu Sans", 100000);
        t.AddLine("O");
        CLayerTextSink sink(*layer, true);
        t.RenderToLayer(sink, TPt<int>(0, 0), 10);
        EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u);
        ASSERT_EQ(m_table->GetLayer(0)->GetSlotCount(), 1);
        EXPECT_EQ(dynamic_cast<const CDbPoly*>(m_table->GetLayer(0)->GetItem(0))->GetVoidCount(), 0);
        EXPECT_EQ(m_table->GetCount(), before);
    }
    {
        // Yes: a clear companion follows the layer and takes the hole.
        HeadlessUiPort().PushAnswer(IdYes);
        CText t = TrueType("DejaVu Sans", 100000);
        t.AddLine("O");
        CLayerTextSink sink(*m_table->GetLayer(0), true);
        t.RenderToLayer(sink, TPt<int>(0, 0), 10);
        CLayer* clear = m_table->GetLayer(1);
        EXPECT_EQ(clear->Type, LT_COMPOSITE);
        EXPECT_EQ(clear->Polarity, 0);
        EXPECT_EQ(clear->LyrName, "TRUETYPE_CLEAR");
        ASSERT_EQ(clear->GetSlotCount(), 1);
        EXPECT_TRUE(clear->GetItem(0)->IsClear());
    }
}

}  // namespace
