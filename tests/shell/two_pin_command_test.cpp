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
#include "core/StringTable.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"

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

}  // namespace
