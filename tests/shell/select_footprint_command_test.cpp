// Command 3150 through the dispatcher, driven by typed points and keys: the prompts as pads are
// picked, Escape taking back only the last pad, End making the part and its other instance,
// Insert asking only for the prefix, windows of two corners, and Escape on no pad ending it.
#include <gtest/gtest.h>

#include "ShellFixture.h"

#include <optional>
#include <string>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/PromptLine.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/parts/PartRecord.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/PartCatalog.h"
#include "model/GerberItems.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/SelectFootprintCommand.h"

namespace {

const TPt<int> kPins[] = {{0, 0}, {190000, 0}, {60000, 220000}};
constexpr int kPad = 21;

class SelectFootprintCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(m_apertures->SetShape(kPad, ApShapeRectangle, 60000, 70000, 0, 0));
        LastPartIdSettings().doNotPrompt = true;
        for (const TPt<int>& at : {TPt<int>(500000, 500000), TPt<int>(1500000, 500000)})
            for (const TPt<int>& pin : kPins)
                ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(at.x + pin.x, at.y + pin.y), kPad, 0, 0, 0, false));
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        SetSelectFootprintWindowMode(false);
        ShellTest::TearDown();
    }
    void Key(int message, int key) { CurrentViewInputHandler()(tagVIEWEVENT{message, key, 0, 0, 0, 1}); }
    void Pin(int k) { Type(500000 + kPins[k].x, 500000 + kPins[k].y); }
    std::string Prompt() const { return GetPrompt(); }
};

}  // namespace

TEST_F(SelectFootprintCommandTest, PicksEndAndEscape)
{
    EXPECT_EQ(DispatchCommand(kCmdIdentifySelectFootprint), 1);
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), kCmdIdentifySelectFootprint);
    EXPECT_EQ(Prompt(), "select pin 1...");
    Pin(0);
    EXPECT_EQ(Prompt(), "select furthest pin from pin 1...");
    Pin(1);
    EXPECT_EQ(Prompt(), "select/deselect pins...[End] or [Insert] when all pins are selected");
    Pin(2);
    Type(5000000, 5000000);  // no pad there
    EXPECT_EQ(SelectedFootprintPads().size(), 3u);
    Key(kMsgKeyDown, kKeyEscape);
    EXPECT_EQ(SelectedFootprintPads().size(), 2u) << "Escape takes back the last pad only";
    EXPECT_TRUE(IsCommandActive());
    Pin(1);
    EXPECT_EQ(SelectedFootprintPads().size(), 1u) << "a second pick of a pad deselects it";
    Pin(1);
    Pin(2);
    Key(kMsgKeyUp, kKeyEndFootprint);
    EXPECT_EQ(m_table->GetPartBlocks().size(), 2u) << "the picked part and its other instance";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text, "Found 1 additional instances of \"SMD3_1\".");
    EXPECT_TRUE(SelectedFootprintPads().empty());
    EXPECT_EQ(Prompt(), "select pin 1...");
    EXPECT_TRUE(IsCommandActive()) << "the command stays for the next part";
    Key(kMsgKeyDown, kKeyEscape);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
}

TEST_F(SelectFootprintCommandTest, InsertAsksOnlyForThePrefix)
{
    HeadlessUiPort().PushStringAnswer(std::string("Q"));
    EXPECT_EQ(DispatchCommand(kCmdIdentifySelectFootprint), 1);
    for (int k = 0; k < 3; ++k)
        Pin(k);
    Key(kMsgKeyUp, kKeyInsertFootprint);
    const auto asked = HeadlessUiPort().StringDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Device Reference Designator Prefix");
    const std::vector<CPartBlock*> parts = m_table->GetPartBlocks();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->RefDes, "Q1");
}

TEST_F(SelectFootprintCommandTest, WindowsOfTwoCorners)
{
    SetSelectFootprintWindowMode(true);
    EXPECT_EQ(DispatchCommand(kCmdIdentifySelectFootprint), 1);
    EXPECT_EQ(Prompt(), "enter first point...[End] or [Insert] when all pins are selected");
    Type(400000, 400000);
    EXPECT_EQ(Prompt(), "enter second point...[End] or [Insert] when all pins are selected");
    // Escape drops the pending corner and keeps the command.
    Key(kMsgKeyDown, kKeyEscape);
    EXPECT_EQ(Prompt(), "enter first point...[End] or [Insert] when all pins are selected");
    Type(400000, 400000);
    Type(800000, 800000);
    EXPECT_EQ(SelectedFootprintPads().size(), 3u);
    Key(kMsgKeyUp, kKeyEndFootprint);
    EXPECT_EQ(m_table->GetPartBlocks().size(), 2u);
}

TEST_F(SelectFootprintCommandTest, TwoCornersOfTwoRowsSelectBothRows)
{
    // Two columns of four 3 mm away from the other pads: pin 1 and pin 5 are the picks.
    std::vector<TPt<int>> soic;
    for (int k = 0; k < 4; ++k)
        soic.emplace_back(3000000 - 270000, 3000000 + 190500 - 127000 * k);
    for (int k = 0; k < 4; ++k)
        soic.emplace_back(3000000 + 270000, 3000000 - 190500 + 127000 * k);
    for (const TPt<int>& at : soic)
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(at, kPad, 0, 0, 0, false));
    EXPECT_EQ(DispatchCommand(kCmdIdentifySelectFootprint), 1);
    Type(soic[0].x, soic[0].y);
    EXPECT_TRUE(PinsPickedInOrder());
    Type(soic[4].x, soic[4].y);
    EXPECT_EQ(SelectedFootprintPads().size(), 8u);
    EXPECT_FALSE(PinsPickedInOrder()) << "completed, not picked one by one";
    Key(kMsgKeyUp, kKeyEndFootprint);
    EXPECT_EQ(m_table->GetPartBlocks().size(), 1u);
}
