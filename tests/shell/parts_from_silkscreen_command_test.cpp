// Assembly > Parts > Identify Using > SilkScreen Layer... (3130) through the dispatcher: the
// designators taken in natural order, the pads of one picked and End pressed, the part named by
// its text; equal designators filed and not offered; a designator skipped; none at all refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/TextItem.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/PartsFromSilkscreenCommand.h"
#include "support/ShownTexts.h"

namespace partsfromsilk {

class PartsFromSilkscreenCommandTest : public shelltest::ProgramTest {
protected:
    PartsFromSilkscreenCommandTest() : shelltest::ProgramTest("silkcmd") {}
    void SetUp() override
    {
        shelltest::ProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        CLayerTable& design = *GetLayerTable();
        ASSERT_TRUE(NewDocument(design));
        GetDesignEnv().DesignLoaded = 1;
        AppSettings().DeleteSection("Silk Screen Part Identification");
        ASSERT_TRUE(design.GetApertureList()->SetShape(11, ApShapeRectangle, 40000, 60000, ApTypeSMT, 0));
        for (int i = 0; i < design.GetCount(); ++i)
            if (CLayer* l = design.GetLayer(i); l->Type == LT_TOP || l->Type == LT_SILK_TOP)
                l->Type = LT_DRAWING;
        m_top = design.GetLayer(0);
        m_top->Type = LT_TOP;
        m_silk = design.GetLayer(1);
        m_silk->Type = LT_SILK_TOP;
        for (int x : {0, 1000000}) {
            m_top->AddFlash(TPt<int>(x - 50000, 0), 11, 0, 0, 0, false);
            m_top->AddFlash(TPt<int>(x + 50000, 0), 11, 0, 0, 0, false);
        }
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        AppSettings().DeleteSection("Silk Screen Part Identification");
        shelltest::ProgramTest::TearDown();
    }
    void Text(const char* text, const TPt<int>& at)
    {
        CDbText item(11);
        item.AddLine(text);
        item.SetLocation(at);
        ASSERT_TRUE(m_silk->AddItem(&item, SLOT_INDEXED, false, false));
    }
    static void Pick(int x, int y)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    }
    static void End() { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyUp, kKeyEndSilkPart, 0, 0, 0, 1}); }
    CLayer* m_top = nullptr;
    CLayer* m_silk = nullptr;
};

TEST_F(PartsFromSilkscreenCommandTest, EachDesignatorNamesThePartMadeOnItsPickedPads)
{
    Text("R10", {1000000, 100000});
    Text("R2", {0, 100000});
    Text("U1", {500000, 500000});
    Text("U1", {600000, 500000});
    EXPECT_EQ(DispatchCommand(3130), 1);
    ASSERT_TRUE(IsCommandActive());
    // Natural order; the two U1 are not offered.
    EXPECT_EQ(CurrentSilkRefDes(), "R2");
    EXPECT_EQ(QueuedSilkRefDes(), 1u);
    Pick(-50000, 0);
    Pick(50000, 0);
    End();
    EXPECT_EQ(CurrentSilkRefDes(), "R10");
    Pick(950000, 0);
    Pick(1050000, 0);
    End();
    EXPECT_FALSE(IsCommandActive());
    CLayerTable& design = *GetLayerTable();
    ASSERT_NE(design.FindPartBlockByName("R2"), nullptr);
    ASSERT_NE(design.FindPartBlockByName("R10"), nullptr);
    EXPECT_EQ(design.FindPartBlockByName("R2")->FootPrintId, design.FindPartBlockByName("R10")->FootPrintId);
    // The duplicate designators' error is filed at the end.
    const CAnalysisErrorList* errors = AnalysisResults().lists.back();
    EXPECT_STREQ(errors->GetName(), "SilkScreen Part Id Errors");
    ASSERT_EQ(errors->GetCount(), 1);
    EXPECT_EQ(errors->GetAt(0)->GetType(), 140);
    EXPECT_EQ(pxtest::TakeShownTexts().back(), "When constructing parts errors were found, check analysis errors.");
}

TEST_F(PartsFromSilkscreenCommandTest, SkippedDesignatorIsFiledAndNoneAtAllIsRefused)
{
    EXPECT_EQ(DispatchCommand(3130), 1);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"No reference designators on silk screen layer(s)!"}));

    Text("C4", {0, 100000});
    EXPECT_EQ(DispatchCommand(3130), 1);
    ASSERT_TRUE(IsCommandActive());
    HeadlessUiPort().PushAnswer(6);
    End();
    EXPECT_FALSE(IsCommandActive());
    const CAnalysisErrorList* errors = AnalysisResults().lists.back();
    ASSERT_EQ(errors->GetCount(), 1);
    EXPECT_EQ(errors->GetAt(0)->GetType(), 139);
    EXPECT_TRUE(GetLayerTable()->GetPartBlocks().empty());
}

}  // namespace partsfromsilk
