/*
 * Checks how CollectTransCodeItems fills the shared list behind TransCodeItems() from the current
 * select filter and a window. The filter names the owning layer table, the layers and the D-codes;
 * the call empties the list, adds the items that pass and returns their number. The fixture builds
 * a new table and makes it the filter's owner, so a test only adds items, narrows the filter and
 * compares the count with the list. ResetSession empties the list again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "apertures/ApertureList.h"
#include "appsvc/PromptLine.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "netshared/TransCode.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class TransCodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        CurrentSelectFilter().owner = m_table.get();
    }
    void TearDown() override
    {
        // The table was given a plain pointer to the aperture list, so it goes first; the list
        // goes later with the fixture.
        m_table.reset();
        ResetSession();
        SetDesignLayers(nullptr);
    }

    pxtest::TempFolder m_folder{"transcode"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
};

TEST_F(TransCodeTest, EmptyDesignCollectsNothing)
{
    // A leftover entry, to show that the list is emptied even when nothing is found.
    TransCodeItems().push_back(CDbSelectedItem{});
    EXPECT_EQ(CollectTransCodeItems(TRct<int>(0, 0, 0, 0)), 0);
    EXPECT_TRUE(TransCodeItems().empty());
    EXPECT_EQ(CollectTransCodeItems(WholePlane()), 0);
}

TEST_F(TransCodeTest, LayerAndWindowModes)
{
    CLayer* top = m_table->GetLayer(0);
    CLayer* other = m_table->GetLayer(1);
    ASSERT_TRUE(top->AddFlash(TPt<int>(100, 100), 10, 0, 0, 0, false));
    ASSERT_TRUE(top->AddDraw(TPt<int>(0, 500), TPt<int>(1000, 500), 11, 0, 0, 0, false));
    ASSERT_TRUE(top->AddFlash(TPt<int>(5000, 5000), 10, 0, 0, 0, false));
    ASSERT_TRUE(other->AddFlash(TPt<int>(200, 200), 10, 0, 0, 0, false));
    // A deleted item is never collected.
    ASSERT_TRUE(top->AddFlash(TPt<int>(150, 150), 10, 0, 0, 0, false));
    // The item added last is the flash at (150, 150). It lies inside the 600 window, so collecting
    // it would raise that count from 3 to 4.
    ASSERT_TRUE(top->DeleteItem(top->GetLastItem(), false, true, true));

    struct Case {
        TRct<int> window;
        int dcode;  // -1: every D-code
        int expected;
    } cases[] = {
        {WholePlane(), -1, 4},
        {WholePlane(), 10, 3},
        // Inside, and crossing (the draw runs beyond the window).
        {TRct<int>(0, 0, 600, 600), -1, 3},
        {TRct<int>(0, 0, 600, 600), 11, 1},
        {TRct<int>(4000, 4000, 6000, 6000), -1, 1},
        {TRct<int>(-900, -900, -800, -800), -1, 0},
    };
    for (const Case& c : cases) {
        CSelectFilter& filter = CurrentSelectFilter();
        if (c.dcode < 0) {
            // -1 ends the list, so -1 alone names no code and lets every code pass.
            filter.SetDCodes({-1});
            filter.dcodeText = "All";
        } else {
            filter.SetDCodes({c.dcode, -1});
            filter.dcodeText = std::to_string(c.dcode);
        }
        EXPECT_EQ(CollectTransCodeItems(c.window), c.expected) << c.window.x1 << " " << c.dcode;
        EXPECT_EQ(static_cast<int>(TransCodeItems().size()), c.expected);
        for (const CDbSelectedItem& e : TransCodeItems())
            EXPECT_FALSE(e.slot->IsDeleted());
    }
    // The prompt line is given back after the scan.
    EXPECT_NE(GetPrompt(), "scanning...");
}

TEST_F(TransCodeTest, TheFilterLayersChooseTheLayers)
{
    ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(100, 100), 10, 0, 0, 0, false));
    ASSERT_TRUE(m_table->GetLayer(2)->AddFlash(TPt<int>(100, 100), 10, 0, 0, 0, false));
    // Both layers hold the same flash; the filter lets through layer 2 alone.
    CurrentSelectFilter().SetLayers({2, -1});
    ASSERT_EQ(CollectTransCodeItems(WholePlane()), 1);
    EXPECT_EQ(TransCodeItems()[0].GetItem()->GetLayerNumber(), 2);
    // A session reset empties the list.
    ResetSession();
    EXPECT_TRUE(TransCodeItems().empty());
}

}  // namespace
