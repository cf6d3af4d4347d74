// The automatic conversion's layer rules and dialog model: which layer controls the run, which
// layers it converts, and the checks of OK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "fab/drawn/AutoDrawToFlashDialog.h"
#include "layers/LayerFixture.h"
#include "platform/UiPort.h"

namespace {

// Drives the dialog model and its layer rules without a window. A test fills chosen layers of a
// new table, opens the model, edits its text fields and then reads back the settings or the last
// message shown. The settings struct is shared by test and dialog, and a refused OK leaves its
// control layer alone. Layers count from 0 in the settings but from 1 in the text fields.
class AutoDrawToFlashDialogTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        GetDesignEnv().ViewMetric = 0;
        m_table = NewTable();
        s = tagAUTODPC();
    }
    // The flash matters as much as the type, because a layer without data does not qualify.
    void Fill(int n, int type)
    {
        CLayer* layer = m_table->GetLayer(n);
        layer->Type = type;
        layer->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    }
    std::string LastBox()
    {
        const auto m = HeadlessUiPort().Messages();
        return m.empty() ? "" : m.back().request.caption + ": " + m.back().request.text;
    }
    CLayerTable* m_table = nullptr;
    tagAUTODPC s;
};

TEST_F(AutoDrawToFlashDialogTest, ControlLayerOffered)
{
    CDrawToFlashAutoDlg none(*m_table, s, 0);
    EXPECT_FALSE(none.Open());
    EXPECT_EQ(LastBox(), "Warning: No control layer - a solder or paste mask layer with data must be present for use "
                         "as the control layer!");
    // With no mask or paste layer filled, a layer of undefined type is still accepted as control.
    // Once layers 2 and 4 qualify, 2 is the default, an argument of 4 selects 4, and a stored
    // control layer of 2 wins over that argument.
    Fill(3, LT_UNDEFINED);
    EXPECT_EQ(DefaultAutoDrawControlLayer(*m_table, s, 0), 3);
    Fill(2, LT_PASTE_BOT);
    Fill(4, LT_MASK_TOP);
    EXPECT_EQ(DefaultAutoDrawControlLayer(*m_table, s, 0), 2);
    EXPECT_EQ(DefaultAutoDrawControlLayer(*m_table, s, 4), 4);
    s.ControlLayer = 2;
    EXPECT_EQ(DefaultAutoDrawControlLayer(*m_table, s, 4), 2);
    CDrawToFlashAutoDlg d(*m_table, s, 4);
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(d.controlText, "3");
    EXPECT_TRUE(d.IsPasteExpansionEnabled());
    d.PickControlLayer(4);
    EXPECT_EQ(d.controlText, "5");
    // Paste expansion follows the type of the control layer: on for the paste layer 2, off for the
    // mask layer 4.
    EXPECT_FALSE(d.IsPasteExpansionEnabled());
    // an empty layer cannot control: the default comes back
    d.PickControlLayer(5);
    EXPECT_EQ(d.controlText, "3");
}

TEST_F(AutoDrawToFlashDialogTest, ConversionListKeptOnlyWhenEveryLayerQualifies)
{
    Fill(0, LT_TOP);
    Fill(1, LT_NC);
    Fill(2, LT_MASK_TOP);
    s.Layers = {2};
    ValidateConversionLayers(*m_table, s);
    EXPECT_EQ(s.Layers, std::vector<int>({2}));
    // Layer 1 is of type LT_NC and does not qualify, so the whole list is replaced by the
    // qualifying layers 0 and 2 rather than just losing its bad entry. An empty list is filled the
    // same way.
    s.Layers = {2, 1};
    ValidateConversionLayers(*m_table, s);
    EXPECT_EQ(s.Layers, std::vector<int>({0, 2}));
    s.Layers = {};
    ValidateConversionLayers(*m_table, s);
    EXPECT_EQ(s.Layers, std::vector<int>({0, 2}));
}

TEST_F(AutoDrawToFlashDialogTest, OkChecksThenStores)
{
    Fill(0, LT_TOP);
    Fill(2, LT_MASK_TOP);
    CDrawToFlashAutoDlg d(*m_table, s, 0);
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(d.controlText, "3");
    EXPECT_FALSE(d.PickConversionLayers({}));
    EXPECT_EQ(LastBox(), "Warning: At least one conversion layer must be specified.");
    d.controlText = "1";
    EXPECT_FALSE(d.Ok());
    EXPECT_EQ(LastBox(), "Warning: Control layer not valid - an other, solder or paste mask layer with data must be "
                         "specified.");
    d.controlText = "3";
    d.conversionText = "2";  // an empty layer: filtered away
    EXPECT_FALSE(d.Ok());
    // The same text was expected earlier, but the control layer warning came in between, so a
    // stale message cannot satisfy this check.
    EXPECT_EQ(LastBox(), "Warning: At least one conversion layer must be specified.");
    EXPECT_EQ(s.ControlLayer, -1);
    // The range means layers 0 and 1, and layer 1 is empty, so only 0 is stored.
    d.conversionText = "1:2";
    d.maxSizeXText = "0.1";
    d.toleranceText = "0.001";
    d.useCustom = true;
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(s.ControlLayer, 2);
    EXPECT_EQ(s.Layers, std::vector<int>({0}));
    // Lengths are typed in inches here and stored at 2540000 units per inch: 0.1 gives 254000 and
    // 0.001 gives 2540. The Y limit was not edited and keeps its default.
    EXPECT_EQ(s.MaxSizeX, 254000);
    EXPECT_EQ(s.MaxSizeY, 635000);
    EXPECT_EQ(s.Tolerance, 2540);
    EXPECT_TRUE(s.UseCustom);
}

}  // namespace
