// Block instances in the view: which instance a layer draws, when, and the parts drawn last.
#include <string>
#include <vector>

#include "ViewFixture.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/PanelBlock.h"
#include "model/PartBlock.h"
#include "view/BlockDraw.h"
#include "view/LayerDraw.h"
#include "view/ViewSession.h"

using namespace viewtest;

namespace {

// What the view asked to be drawn, with how many port calls had been made before.
class CFakeBlockDrawing : public IBlockDrawing {
public:
    // One entry per call the view makes. portCallsBefore ties the entry to the port's own list, so
    // a test can tell whether a block was drawn before or after the layer's items.
    struct Call {
        std::string what;
        int layer;
        size_t portCallsBefore;
    };
    // Nothing is drawn on the port here, so the counts that Before reads come from the view's own
    // drawing. The offset and transform are ignored.
    void DrawBlockLayer(const CDbInstance& instance, CDrawPort& dc, int layer, const TPt<int>&, int,
                        const CTransform*) override
    {
        calls.push_back({instance.IsPanelInstance() ? "panel" : "part", layer, Before(dc)});
    }
    void DrawPart(CBlock&, CDrawPort& dc, const TPt<int>&, const CTransform&, int) override
    {
        // -2 marks an entry made by DrawPart and keeps it apart from the -1 that DrawBlockLayer
        // gets for an instance drawn on its own.
        calls.push_back({"display", -2, Before(dc)});
    }
    // The cast is unchecked: the fake works only with recording ports, which is the kind the
    // fixture's host makes.
    static size_t Before(CDrawPort& dc) { return static_cast<CRecordingDrawPort&>(dc).Calls().size(); }
    std::vector<Call> calls;
};

}  // namespace

class BlockDrawTest : public ViewTest {
protected:
    void SetUp() override
    {
        // The base goes first: it makes the layer table and the aperture list that the steps below
        // fill.
        ViewTest::SetUp();
        SetBlockDrawing(&m_blocks);
        Define(10, ApShapeSquare, 4000);
        m_panel = m_table->AddInstance(new CPanelBlock(m_table.get()), CTransform(), TPt<int>(0, 0));
        m_partBlock = new CPartBlock(m_table.get());
        m_part = m_table->AddInstance(m_partBlock, CTransform(), TPt<int>(20000, 20000));
        ASSERT_TRUE(m_panel && m_part);
        m_layer = Layer(1, kIndexRed);
        m_layer->Type = LT_TOP;
        // The flash is 4,000 units square around (32000, 32000), so it covers 30000 to 34000,
        // about 4 pixels in the middle of the 64 x 64 window. It gives the layer an item to draw
        // between the two kinds of instance.
        ASSERT_TRUE(m_layer->AddFlash(TPt<int>(32000, 32000), 10, 0, 0, 0, false));
        m_layer->GetExtents(true);
    }
    void TearDown() override
    {
        // The registered pointer refers to a member of this fixture, so it is taken back before
        // the fixture goes away.
        SetBlockDrawing(nullptr);
        ViewTest::TearDown();
    }
    std::vector<std::string> What() const
    {
        std::vector<std::string> out;
        for (const auto& c : m_blocks.calls)
            out.push_back(c.what);
        return out;
    }

    CFakeBlockDrawing m_blocks;
    CDbInstance* m_panel = nullptr;
    CDbInstance* m_part = nullptr;
    // Kept beside its instance so that a test can switch the block's Top.
    CPartBlock* m_partBlock = nullptr;
    CLayer* m_layer = nullptr;
};

TEST_F(BlockDrawTest, PanelsDrawBeforeALayersItemsAndOtherInstancesAfter)
{
    struct Case {
        const char* name;
        bool topParts;
        int layerType;
        std::vector<std::string> expected;
    } cases[] = {
        {"top parts shown", true, LT_TOP, {"panel", "part"}},
        {"top parts hidden", false, LT_TOP, {"panel"}},
        {"a bottom layer with top parts hidden", false, LT_BOTTOM, {"panel"}},
        {"an inner layer", false, LT_INNER, {"panel", "part"}},
    };
    for (const Case& c : cases) {
        m_blocks.calls.clear();
        // Both lists restart for each case. With port calls left from the case before, the panel's
        // count could not be 0.
        Port().ClearCalls();
        GetDesignEnv().ViewTopParts = c.topParts ? 1 : 0;
        // Bottom parts stay hidden in all four cases. The inner layer still expects its part with
        // both sides hidden, so the two settings hold back parts on the outer layers only.
        GetDesignEnv().ViewBottomParts = 0;
        m_layer->Type = c.layerType;
        tagDRAWLAYERARGS args;
        args.abortable = false;
        args.useBitmaps = false;
        EXPECT_FALSE(DrawLayer(m_layer, Port(), args)) << c.name;
        EXPECT_EQ(What(), c.expected) << c.name;
        ASSERT_FALSE(m_blocks.calls.empty()) << c.name;
        EXPECT_EQ(m_blocks.calls[0].layer, 1) << c.name;
        EXPECT_EQ(m_blocks.calls[0].portCallsBefore, 0u) << c.name;  // before the flash
        // Cases that expect only the panel have no second entry to look at.
        if (c.expected.size() > 1) {
            EXPECT_GT(m_blocks.calls[1].portCallsBefore, 0u) << c.name;  // after it
        }
    }
    // The work layer takes no instances, nor does the netlist bitmap.
    m_blocks.calls.clear();
    tagDRAWLAYERARGS args;
    DrawLayer(m_table->GetWorkLayer(), Port(), args);
    EXPECT_TRUE(m_blocks.calls.empty());
    // Set for this one draw and put back at once, as the record is not part of the fixture.
    ViewStateRecord().bitmapNetlist = true;
    DrawLayer(m_layer, Port(), args);
    ViewStateRecord().bitmapNetlist = false;
    EXPECT_TRUE(m_blocks.calls.empty());
}

TEST_F(BlockDrawTest, AFullRedrawDrawsTheShownPartsLast)
{
    struct Case {
        const char* name;
        bool top, shownTop, shownBottom, hidden;
        bool drawn;
    } cases[] = {
        {"top part, top shown", true, true, false, false, true},
        {"top part, only bottom shown", true, false, true, false, false},
        {"bottom part, bottom shown", false, false, true, false, true},
        {"hidden instance", true, true, true, true, false},
    };
    // On an inner layer the part is drawn with the layer whatever sides are shown, so a "part"
    // entry proves nothing here. Only a "display" entry at the end counts.
    m_layer->Type = LT_INNER;
    for (const Case& c : cases) {
        m_blocks.calls.clear();
        m_partBlock->Top = c.top;
        GetDesignEnv().ViewTopParts = c.shownTop ? 1 : 0;
        GetDesignEnv().ViewBottomParts = c.shownBottom ? 1 : 0;
        // Written in every case, set or cleared. The last case shows both sides, so the flag alone
        // must keep the part away.
        m_part->SetFlag(0x80000, c.hidden);
        EXPECT_FALSE(PaintView(m_table.get(), Port(), nullptr)) << c.name;
        const std::vector<std::string> what = What();
        // The empty check comes first because back() on an empty vector is undefined.
        EXPECT_EQ(!what.empty() && what.back() == "display", c.drawn) << c.name;
        // Holds for the cases that draw no part too: nothing may be left over for the next paint.
        EXPECT_TRUE(ViewSession().layerDraw.deferred.empty()) << c.name;
    }
}

TEST_F(BlockDrawTest, AnInstanceDrawnOnItsOwnDrawsItsBlockOnEveryLayer)
{
    DrawSingleItem(*m_panel, m_table->GetWorkLayer(), kIndexRed, RopCopyPen, &Port());
    ASSERT_EQ(m_blocks.calls.size(), 1u);
    EXPECT_EQ(m_blocks.calls[0].what, "panel");
    // -1 stands for every layer, although the work layer was passed in.
    EXPECT_EQ(m_blocks.calls[0].layer, -1);
    // Without a provider nothing of a block is drawn, and nothing breaks.
    SetBlockDrawing(nullptr);
    DrawSingleItem(*m_panel, m_table->GetWorkLayer(), kIndexRed, RopCopyPen, &Port());
    EXPECT_FALSE(PaintView(m_table.get(), Port(), nullptr));
}
