// The select group drawn in one colour: nothing while the group highlight is off, hidden and
// empty layers passed over, and Escape asked for once per 1000 items, stopping the redraw with no
// busy state left behind.
#include <gtest/gtest.h>

#include "UndoFixture.h"
#include "apertures/Aperture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/FakePorts.h"
#include "appsvc/StatusServices.h"
#include "commands/edit/SelectGroup.h"
#include "layers/Layer.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"

namespace {

int& DrawnInColour()
{
    static int drawn = 0;
    return drawn;
}

void CountItemDrawn(void*, int, int, int) { ++DrawnInColour(); }

struct CountingHighlights final : CNullHighlights {
    HighlightProc StandardProc(HighlightKind kind) override
    {
        return kind == HighlightKind::Item ? CountItemDrawn : nullptr;
    }
};

class SelectGroupRedrawTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        SetHighlights(&m_highlights);
        ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 2000, 2000, 0, -1));
        DrawnInColour() = 0;
    }
    void TearDown() override
    {
        SetHighlights(nullptr);
        UndoTest::TearDown();
    }
    void Group(int layer, int count)
    {
        CLayer* l = Layer(layer);
        for (int k = 0; k < count; ++k) {
            ASSERT_TRUE(l->AddFlash(TPt<int>(k * 10, 0), 10, 0, 0, 0, false));
            l->SetItemFlag(l->GetLastItem(), true, SLOT_SELECTED, false);
        }
        l->Visibility = 1;
    }

    CountingHighlights m_highlights;
};

}  // namespace

TEST_F(SelectGroupRedrawTest, NothingWhileTheGroupHighlightIsOff)
{
    Group(0, 3);
    GetDesignEnv().Selections = 0;
    RedrawItemsInColour(nullptr, 5, 0, 0);
    EXPECT_EQ(0, DrawnInColour());
    EXPECT_EQ(0, BusyDepth());
    GetDesignEnv().Selections = 1;
    RedrawItemsInColour(nullptr, 5, 0, 0);
    EXPECT_EQ(3, DrawnInColour());
    // A hidden layer is passed over.
    Layer(0)->Visibility = 0;
    RedrawItemsInColour(nullptr, 5, 0, 0);
    EXPECT_EQ(3, DrawnInColour());
}

TEST_F(SelectGroupRedrawTest, EscapeIsAskedForOncePerThousandItems)
{
    Group(0, 2500);
    GetDesignEnv().Selections = 1;
    apptest::FakeUserInput input;
    input.messages.push_back(tagINPUTMSG{kMsgKeyDown, kKeyEscape, 0});
    RedrawItemsInColour(nullptr, 5, 0, 0);
    // The first test comes at the thousandth item, which then is not drawn.
    EXPECT_EQ(999, DrawnInColour());
    EXPECT_EQ(0, BusyDepth());
    DrawnInColour() = 0;
    RedrawItemsInColour(nullptr, 5, 0, 0);
    EXPECT_EQ(2500, DrawnInColour());
}
