// Command 3110 with the two-pin check: the run through the dispatcher asks about an ambiguous
// pair in the message box, and the scripted answer decides; closing the box makes no part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/parts/FlashIndex.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/TwoPinSelectionCommand.h"

namespace {

class TwoPinCommandTest : public shelltest::ProgramTest {
protected:
    TwoPinCommandTest() : shelltest::ProgramTest("twopincommand") {}
};

TEST_F(TwoPinCommandTest, TheAmbiguityQuestionIsAnsweredFromTheScript)
{
    constexpr int kPitch = 150000;
    struct Case {
        const char* what;
        int answer;  // 0: the box closed without a button
        int leftPad;  // the first of the two pads of the part made
    } cases[] = {{"Yes", IdYes, 0}, {"No", IdNo, 1}, {"closed", 0, 1}};
    CLayerTable& design = *GetLayerTable();
    ASSERT_TRUE(NewDocument(design));
    GetDesignEnv().DesignLoaded = 1;
    ASSERT_TRUE(design.GetApertureList()->SetShape(10, ApShapeRectangle, 60000, 70000, 0, 0));
    CLayer* top = design.FindLayerByType(LT_TOP);
    if (!top) {
        top = design.GetLayer(0);
        top->Type = LT_TOP;
    }
    CFootPrint* fp = GetFootPrintLibrary(design).NewFootPrint();
    fp->name = "R0603";
    std::vector<CPin> pins(2);
    for (size_t i = 0; i < pins.size(); ++i) {
        pins[i].name = StringId(std::to_string(i + 1));
        pins[i].location = TPt<int>(static_cast<int>(i) * kPitch, 0);
        pins[i].aperture = pins[i].placedAperture = 10;
    }
    fp->SetPins(std::move(pins));
    fp->selected = 1;
    LastPartIdSettings() = CPartIdDlg{};
    LastPartIdSettings().doNotPrompt = true;
    LastPartIdSettings().twoPinCheck = true;
    // Each case adds its row of three pads; the rows before are parts already or a lone pad.
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CDbFlash*> pads;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(top->AddFlash(TPt<int>(i * kPitch, row * 1000000), 10, 0, 0, 0, false));
            pads.push_back(static_cast<CDbFlash*>(top->GetSlot(top->GetSlotCount() - 1)->item));
        }
        ++row;
        const size_t before = design.GetPartBlocks().size();
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(c.answer);
        EXPECT_EQ(DispatchCommand(3110), 1);
        const auto messages = HeadlessUiPort().Messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].request.caption, "Ambiguous Part Orientation");
        EXPECT_EQ(messages[0].request.text, "Are the selected pins a part instance?");
        EXPECT_EQ(messages[0].request.ButtonTexts(), (std::vector<std::string>{"Yes", "No", "Cancel"}));
        EXPECT_EQ(messages[1].request.text, "Found 1 part instances.");
        const std::vector<CPartBlock*> parts = design.GetPartBlocks();
        ASSERT_EQ(parts.size(), before + 1);
        EXPECT_EQ(pads[static_cast<size_t>(c.leftPad)]->GetPartId(), parts.back()->Id);
        EXPECT_EQ(pads[static_cast<size_t>(c.leftPad) + 1]->GetPartId(), parts.back()->Id);
        EXPECT_TRUE(TwoPinCandidates().Empty());
    }
}

// Candidates left for the user: a row of three pads (two candidates sharing the middle one) and a
// lone pair; picks and keys come as the view's input.
TEST_F(TwoPinCommandTest, TheInteractiveSelectionMakesWhatIsClicked)
{
    constexpr int kPitch = 150000;
    CLayerTable& design = *GetLayerTable();
    ASSERT_TRUE(NewDocument(design));
    GetDesignEnv().DesignLoaded = 1;
    ASSERT_TRUE(design.GetApertureList()->SetShape(10, ApShapeRectangle, 60000, 70000, 0, 0));
    CLayer* top = design.FindLayerByType(LT_TOP);
    if (!top) {
        top = design.GetLayer(0);
        top->Type = LT_TOP;
    }
    top->Visibility = 1;
    CFootPrint* fp = GetFootPrintLibrary(design).NewFootPrint();
    fp->name = "R0603";
    std::vector<CPin> pins(2);
    for (size_t i = 0; i < pins.size(); ++i) {
        pins[i].name = StringId(std::to_string(i + 1));
        pins[i].location = TPt<int>(static_cast<int>(i) * kPitch, 0);
        pins[i].aperture = pins[i].placedAperture = 10;
    }
    fp->SetPins(std::move(pins));
    std::vector<CDbFlash*> pads;
    const TPt<int> at[] = {{0, 0}, {kPitch, 0}, {2 * kPitch, 0}, {0, 1000000}, {kPitch, 1000000}};
    for (const TPt<int>& p : at) {
        ASSERT_TRUE(top->AddFlash(p, 10, 0, 0, 0, false));
        pads.push_back(static_cast<CDbFlash*>(top->GetSlot(top->GetSlotCount() - 1)->item));
    }
    RememberPartCount(design);
    {
        CFlashIndex index(top, true);
        CollectTwoPinCandidatesOnLayer(*fp, index, 2540, TwoPinCandidates(), false);
    }
    ASSERT_EQ(TwoPinCandidates().top.size(), 3u);
    HeadlessUiPort().Clear();
    ASSERT_TRUE(StartTwoPinSelection(design));
    EXPECT_EQ(TwoPinSelectionGroup(), 1);
    auto type = [&](int x, int y) {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    };
    auto key = [&](int k) { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, k, 0, 0, 0, 1}); };
    // Page Down steps to the other group and back round.
    key(0x22);
    EXPECT_EQ(TwoPinSelectionGroup(), 2);
    key(0x22);
    EXPECT_EQ(TwoPinSelectionGroup(), 1);
    // Three clicks beside every candidate: the third warns.
    for (int i = 0; i < 3; ++i)
        type(5000000, 5000000);
    int warnings = 0;
    for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
        warnings += m.request.text == "Click within the highlighted outline of a candidate part.";
    EXPECT_EQ(warnings, 1);
    // On the middle pad both candidates of the row are offered; the second (pads 1 and 2) is taken.
    HeadlessUiPort().PushListAnswer(std::vector<int>{1});
    type(kPitch, 0);
    ASSERT_EQ(HeadlessUiPort().ListDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().ListDialogs()[0].entries.size(), 2u);
    EXPECT_EQ(design.GetPartBlocks().size(), 1u);
    EXPECT_LT(pads[0]->GetPartId(), 0);
    EXPECT_GE(pads[1]->GetPartId(), 0);
    EXPECT_EQ(pads[1]->GetPartId(), pads[2]->GetPartId());
    EXPECT_EQ(TwoPinCandidates().top.size(), 1u);
    // End makes the lone pair and finishes with the summary.
    key(0x23);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_TRUE(TwoPinCandidates().Empty());
    EXPECT_EQ(design.GetPartBlocks().size(), 2u);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Found 2 part instances.");
}

TEST_F(TwoPinCommandTest, EscapeDropsTheCandidatesLeftAndNothingStartsWithoutAny)
{
    CLayerTable& design = *GetLayerTable();
    ASSERT_TRUE(NewDocument(design));
    GetDesignEnv().DesignLoaded = 1;
    ClearTwoPinCandidates(TwoPinCandidates());
    EXPECT_FALSE(StartTwoPinSelection(design));
    EXPECT_FALSE(IsCommandActive());
    ASSERT_TRUE(design.GetApertureList()->SetShape(10, ApShapeRectangle, 60000, 70000, 0, 0));
    CLayer* top = design.FindLayerByType(LT_TOP);
    if (!top) {
        top = design.GetLayer(0);
        top->Type = LT_TOP;
    }
    top->Visibility = 1;
    CFootPrint* fp = GetFootPrintLibrary(design).NewFootPrint();
    fp->name = "R0603";
    std::vector<CPin> pins(2);
    for (size_t i = 0; i < pins.size(); ++i) {
        pins[i].name = StringId(std::to_string(i + 1));
        pins[i].location = TPt<int>(static_cast<int>(i) * 150000, 0);
        pins[i].aperture = pins[i].placedAperture = 10;
    }
    fp->SetPins(std::move(pins));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(top->AddFlash(TPt<int>(i * 150000, 0), 10, 0, 0, 0, false));
    RememberPartCount(design);
    {
        CFlashIndex index(top, true);
        CollectTwoPinCandidatesOnLayer(*fp, index, 2540, TwoPinCandidates(), false);
    }
    HeadlessUiPort().Clear();
    ASSERT_TRUE(StartTwoPinSelection(design));
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 0x1B, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
    EXPECT_TRUE(TwoPinCandidates().Empty());
    EXPECT_TRUE(design.GetPartBlocks().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Found no part instances.");
}

}  // namespace
