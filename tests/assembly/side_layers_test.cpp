// The layers shown for an identification question: each side's copper and silkscreen, the layers
// of the pad layer's own type, and the back-side view, which the squeegee view keeps off.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "assembly/identify/SideLayers.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Seven layers of different types, all visible at first, stand in for a board. The tests call
// ShowSideLayers with a pad layer's type, then read back which layers are visible and whether the
// back-side view is on.
class SideLayersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        const int types[] = {LT_TOP, LT_BOTTOM, LT_SILK_TOP, LT_SILK_BOT, LT_PASTE_TOP, LT_PASTE_BOT, LT_MASK_TOP};
        // The index is also the digit's place in Shown, so the order of types fixes how the
        // expected strings read.
        for (int i = 0; i < 7; ++i) {
            m_table->GetLayer(i)->Type = types[i];
            m_table->GetLayer(i)->Visibility = 1;
        }
    }
    void TearDown() override
    {
        // These flags belong to the shared environment and outlive the fixture, so a view left on
        // would reach the next test.
        GetEnvironment().BacksideView = false;
        GetEnvironment().SqueegeeView = false;
        m_table.reset();
        ResetSession();
    }
    std::string Shown() const
    {
        std::string out;
        for (int i = 0; i < 7; ++i)
            out += m_table->GetLayer(i)->Visibility ? '1' : '0';
        return out;
    }
    pxtest::TempFolder m_folder{"side_layers"};
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
};

// The cases run on one table, each starting from what the last one left, so layers must be hidden
// as well as shown. LT_PASTE_BOT after LT_BOTTOM only adds the sixth digit: 0101000 becomes
// 0101010.
TEST_F(SideLayersTest, EachSideShowsItsCopperAndSilkAndTheLayersOfTheType)
{
    struct Case {
        int type;
        const char* shown;  // top, bottom, silk top, silk bottom, paste top, paste bottom, mask top
        bool backside;
    } cases[] = {
        {LT_TOP, "1010000", false},
        {LT_PASTE_TOP, "1010100", false},
        {LT_BOTTOM, "0101000", true},
        {LT_PASTE_BOT, "0101010", true},
        {LT_MASK_TOP, "1010001", false},
    };
    for (const Case& c : cases) {
        ShowSideLayers(*m_table, c.type);
        EXPECT_EQ(Shown(), c.shown) << c.type;
        EXPECT_EQ(GetEnvironment().BacksideView, c.backside) << c.type;
    }
    // Repeats the type of the last case, so neither a layer nor the view changes.
    EXPECT_FALSE(ShowSideLayers(*m_table, LT_MASK_TOP)) << "nothing left to change";
}

// Only the view is held back; the layers still switch to the bottom side.
TEST_F(SideLayersTest, TheSqueegeeViewKeepsTheBackSideOff)
{
    GetEnvironment().SqueegeeView = true;
    EXPECT_TRUE(ShowSideLayers(*m_table, LT_BOTTOM));
    EXPECT_FALSE(GetEnvironment().BacksideView);
    EXPECT_EQ(Shown(), "0101000");
}

}  // namespace
