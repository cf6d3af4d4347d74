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
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/FootprintInfoDialog.h"
#include "assembly/identify/PartInfoDialog.h"
#include "assembly/identify/SilkscreenIdentify.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/TextItem.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "appsvc/HotKeys.h"
#include "shell/CommandKeys.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/PartsFromSilkscreenCommand.h"
#include "shell/WindowDialogs.h"
#include "support/ShownTexts.h"
#include "view/ViewWindow.h"

namespace partsfromsilk {

// Layer 0 serves as top copper and layer 1 as top silkscreen. SetUp puts two equal pairs of pads
// on the copper. A test adds its designators with Text, dispatches 3130, then plays the user with
// Pick and End, which go through the active command's input handler.
class PartsFromSilkscreenCommandTest : public shelltest::ProgramTest {
protected:
    PartsFromSilkscreenCommandTest() : shelltest::ProgramTest("silkcmd") {}
    void SetUp() override
    {
        shelltest::ProgramTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the code below would run on a fixture that is half built.
        if (HasFatalFailure())
            return;
        CLayerTable& design = *GetLayerTable();
        ASSERT_TRUE(NewDocument(design));
        GetDesignEnv().DesignLoaded = 1;
        // The tests that search for further parts store "Find Additional" in this section.
        // Deleting it here and in TearDown keeps one test's choice from changing the next one's
        // pass.
        AppSettings().DeleteSection("Silk Screen Part Identification");
        ASSERT_TRUE(design.GetApertureList()->SetShape(11, ApShapeRectangle, 40000, 60000, ApTypeSMT, 0));
        // The new design may already hold layers of these two types. They are retyped first, so
        // that layers 0 and 1 below end up as the sole top copper and top silkscreen.
        for (int i = 0; i < design.GetCount(); ++i)
            if (CLayer* l = design.GetLayer(i); l->Type == LT_TOP || l->Type == LT_SILK_TOP)
                l->Type = LT_DRAWING;
        m_top = design.GetLayer(0);
        m_top->Type = LT_TOP;
        m_silk = design.GetLayer(1);
        m_silk->Type = LT_SILK_TOP;
        // Pads land at x -50000 and 50000, then at 950000 and 1050000. Both pairs share aperture
        // 11 and a spacing of 100000, and the checks that two parts get the same footprint rest on
        // that.
        for (int x : {0, 1000000}) {
            m_top->AddFlash(TPt<int>(x - 50000, 0), 11, 0, 0, 0, false);
            m_top->AddFlash(TPt<int>(x + 50000, 0), 11, 0, 0, 0, false);
        }
        // Done last, so that what a test reads from the port comes from its own commands and not
        // from the setup.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // A test may stop early on an assertion, or finish with designators still waiting, so the
        // command is ended while its document still exists.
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
    // The point travels in AbsCoords and not in the event, whose other values stay zero, so the
    // coordinates must be set before the event is sent.
    static void Pick(int x, int y)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    }
    // The command takes End on the release of the key, hence key up and not key down.
    static void End() { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyUp, kKeyEndSilkPart, 0, 0, 0, 1}); }
    // Both layers belong to the design; the pointers are set in SetUp after the new document is
    // made and are not freed here.
    CLayer* m_top = nullptr;
    CLayer* m_silk = nullptr;
};

TEST_F(PartsFromSilkscreenCommandTest, EachDesignatorNamesThePartMadeOnItsPickedPads)
{
    // R10 is added before R2 and also comes first in a plain string comparison, so getting R2
    // first proves that the numbers are compared as numbers.
    Text("R10", {1000000, 100000});
    Text("R2", {0, 100000});
    Text("U1", {500000, 500000});
    Text("U1", {600000, 500000});
    EXPECT_EQ(DispatchCommand(3130), 1);
    ASSERT_TRUE(IsCommandActive());
    // Natural order; the two U1 are not offered.
    EXPECT_EQ(CurrentSilkRefDes(), "R2");
    // The current designator is already out of the queue and both U1 are left out, which leaves
    // R10.
    EXPECT_EQ(QueuedSilkRefDes(), 1u);
    // The view holds the text with half an inch around it.
    const TRct<int> view = NormalizedRect(ViewWindow());
    // The text lies at (0, 100000), and half an inch is 1270000 units, so y must reach from
    // -1170000 to 1370000. The checks are inequalities because the window may show more than this
    // box.
    EXPECT_LE(view.x1, -1270000);
    EXPECT_GE(view.x2, 1270000);
    EXPECT_LE(view.y1, 100000 - 1270000);
    EXPECT_GE(view.y2, 100000 + 1270000);
    Pick(-50000, 0);
    Pick(50000, 0);
    End();
    EXPECT_EQ(CurrentSilkRefDes(), "R10");
    Pick(950000, 0);
    Pick(1050000, 0);
    End();
    // R10 was the last one queued, so its End also finishes the command.
    EXPECT_FALSE(IsCommandActive());
    CLayerTable& design = *GetLayerTable();
    ASSERT_NE(design.FindPartBlockByName("R2"), nullptr);
    ASSERT_NE(design.FindPartBlockByName("R10"), nullptr);
    // The second pair has the same pads at the same spacing, so R10 reuses the footprint made for
    // R2 instead of adding one.
    EXPECT_EQ(design.FindPartBlockByName("R2")->FootPrintId, design.FindPartBlockByName("R10")->FootPrintId);
    // The new footprint's one device is the designators' prefix's.
    const CFootPrint* fp = GetFootPrintLibrary(design).FindFootPrintById(
        static_cast<int>(design.FindPartBlockByName("R2")->FootPrintId));
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(fp->devices.size(), 1u);
    EXPECT_EQ(fp->devices[0]->refDesPrefix, "R");
    // rfind with position 0 can match at the very start or not at all, which makes this a prefix
    // test; the rest of the name is left open.
    EXPECT_EQ(fp->devices[0]->name.rfind("Device_R_", 0), 0u) << fp->devices[0]->name;
    // The duplicate designators' error is filed at the end.
    const CAnalysisErrorList* errors = AnalysisResults().lists.back();
    EXPECT_STREQ(errors->GetName(), "SilkScreen Part Id Errors");
    // Two texts reading U1 give one error, not one for each text.
    ASSERT_EQ(errors->GetCount(), 1);
    EXPECT_EQ(errors->GetAt(0)->GetType(), 140);
    EXPECT_EQ(pxtest::TakeShownTexts().back(), "When constructing parts errors were found, check analysis errors.");
}

TEST_F(PartsFromSilkscreenCommandTest, SkippedDesignatorIsFiledAndNoneAtAllIsRefused)
{
    // With no text on the silkscreen the dispatch still returns 1, so the refusal shows in the
    // message and in the command not being active.
    EXPECT_EQ(DispatchCommand(3130), 1);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"No reference designators on silk screen layer(s)!"}));

    Text("C4", {0, 100000});
    EXPECT_EQ(DispatchCommand(3130), 1);
    ASSERT_TRUE(IsCommandActive());
    // End without picked pins asks a question, and the answer has to be waiting before End is
    // sent. This one skips the designator.
    HeadlessUiPort().PushAnswer(6);
    End();
    EXPECT_FALSE(IsCommandActive());
    const CAnalysisErrorList* errors = AnalysisResults().lists.back();
    ASSERT_EQ(errors->GetCount(), 1);
    // A skipped designator is filed as 139, apart from the 140 of duplicate designators.
    EXPECT_EQ(errors->GetAt(0)->GetType(), 139);
    EXPECT_TRUE(GetLayerTable()->GetPartBlocks().empty());
}

TEST_F(PartsFromSilkscreenCommandTest, ThePopUpMenuOffersTheEndUntilThePassEnds)
{
    Text("R2", {0, 100000});
    EXPECT_EQ(DispatchCommand(3130), 1);
    ASSERT_TRUE(IsCommandActive());
    const std::vector<PopupMenuEntry> keys = CommandKeyMenuEntries(ProgramHotKeys());
    ASSERT_EQ(keys.size(), 2u);  // a separator, then the one key
    EXPECT_EQ(keys[1].text, "SilkScreen Part Identification Complete\tEnd");
    // The command's key is the newest entry in the hot key table. Its message and key are taken
    // from here to build the event below, so the test follows the same data as the menu.
    const CHotKeyMap entry = ProgramHotKeys().Entries().back();
    EXPECT_EQ(entry.value2, kMsgKeyUp);
    EXPECT_EQ(entry.key, kKeyEndSilkPart);
    Pick(-50000, 0);
    Pick(50000, 0);
    // The entry sends End as released.
    CurrentViewInputHandler()(tagVIEWEVENT{static_cast<int>(entry.value2), entry.key, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
    EXPECT_NE(GetLayerTable()->FindPartBlockByName("R2"), nullptr);
    // The separator goes too once the pass is over, so the list is empty and not one entry long.
    EXPECT_TRUE(CommandKeyMenuEntries(ProgramHotKeys()).empty());
}

// "Footprint Information" answering as told, recording the names it proposed.
class CNameFootprints final : public IFootprintInfoWindow {
public:
    bool ShowFootprintInfo(CFootPrintInfoDlg& dialog) override
    {
        // Recorded before the answer is chosen, so a cancelled window counts as a question as
        // well.
        proposed.push_back(dialog.name);
        if (name.empty())
            return false;
        dialog.name = name;
        dialog.shiftOnly = shiftOnly;
        return dialog.OnOK();
    }
    std::string name;  // empty: Cancel
    bool shiftOnly = false;
    std::vector<std::string> proposed;
};

// A designator whose pins fit no footprint asks the new footprint's name; Cancel there keeps the
// pass on the designator with nothing made, and a kept shift-only choice asks no more.
TEST_F(PartsFromSilkscreenCommandTest, ANewFootprintsNameIsAsked)
{
    CLayerTable& design = *GetLayerTable();
    // These pads are 20000 square against 40000 by 60000 for aperture 11, so C1 and R2 cannot
    // share a footprint and the pass has to make two.
    ASSERT_TRUE(design.GetApertureList()->SetShape(12, ApShapeRectangle, 20000, 20000, ApTypeSMT, 0));
    m_top->AddFlash(TPt<int>(2950000, 0), 12, 0, 0, 0, false);
    m_top->AddFlash(TPt<int>(3050000, 0), 12, 0, 0, 0, false);
    Text("C1", {3000000, 100000});
    Text("R2", {0, 100000});
    // The choice is shared state handed out by reference and outlives a command. Left at true, it
    // would have C1's footprint made without the question this test waits for.
    FootprintInfoShiftOnly() = false;
    CNameFootprints window;
    SetFootprintInfoWindow(&window);
    EXPECT_EQ(DispatchCommand(3130), 1);
    ASSERT_EQ(CurrentSilkRefDes(), "C1");

    Pick(2950000, 0);
    Pick(3050000, 0);
    End();
    EXPECT_EQ(window.proposed.size(), 1u);
    EXPECT_EQ(CurrentSilkRefDes(), "C1") << "refused: the same designator again";
    EXPECT_EQ(GetFootPrintLibrary(design).GetCount(), 0u);
    EXPECT_EQ(design.FindPartBlockByName("C1"), nullptr);

    window.name = "CAP0402";
    window.shiftOnly = true;
    Pick(2950000, 0);
    Pick(3050000, 0);
    End();
    ASSERT_EQ(window.proposed.size(), 2u);
    // The refused attempt used up nothing: the same name is proposed again.
    EXPECT_EQ(window.proposed[1], window.proposed[0]);
    const CPartBlock* c1 = design.FindPartBlockByName("C1");
    ASSERT_NE(c1, nullptr);
    const CFootPrint* fp = GetFootPrintLibrary(design).FindFootPrintById(static_cast<int>(c1->FootPrintId));
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(fp->name, "CAP0402");
    // The device is the designator's, not a second default one.
    ASSERT_EQ(fp->devices.size(), 1u);
    EXPECT_EQ(fp->devices[0]->refDesPrefix, "C");

    // Shift-only kept: R2's new footprint is made under its generated name without a question.
    ASSERT_EQ(CurrentSilkRefDes(), "R2");
    Pick(-50000, 0);
    Pick(50000, 0);
    End();
    // The count stays at two because the window was not opened for R2.
    EXPECT_EQ(window.proposed.size(), 2u);
    EXPECT_FALSE(IsCommandActive());
    const CPartBlock* r2 = design.FindPartBlockByName("R2");
    ASSERT_NE(r2, nullptr);
    // Confirms that R2 did not fall back on the footprint named CAP0402.
    EXPECT_NE(r2->FootPrintId, c1->FootPrintId);
    SetFootprintInfoWindow(nullptr);
    FootprintInfoShiftOnly() = false;
}

// The Part Information window answering every find with one answer, counting the questions.
class CAnswerFinds final : public IPartInfoWindow {
public:
    explicit CAnswerFinds(PartInfoAnswer answer) : m_answer(answer) {}
    void ShowPartInfo(CPartInfoDlg& dialog) override
    {
        ++asked;
        questions.push_back(dialog.Question());
        // Stays true once any question allowed editing, so one check after the run covers them
        // all.
        editable = editable || dialog.RefDesEditable();
        // Yes has its own handler in the dialog; the other answers are passed on to OnClose.
        if (m_answer == PartInfoAnswer::Yes)
            dialog.OnYes();
        else
            dialog.OnClose(m_answer);
    }
    int asked = 0;
    bool editable = false;
    std::vector<std::string> questions;

private:
    PartInfoAnswer m_answer;
};

// Registers the window for the length of a block and removes it again even when an assertion
// leaves the test early. Declare it after the window, so that it is destroyed first and no pointer
// to a dead window stays registered.
class CPartInfoWindowScope {
public:
    explicit CPartInfoWindowScope(IPartInfoWindow* window) { SetPartInfoWindow(window); }
    ~CPartInfoWindowScope() { SetPartInfoWindow(nullptr); }
    // A copy would unregister the window when it is destroyed, while the original still relies on
    // it.
    CPartInfoWindowScope(const CPartInfoWindowScope&) = delete;
    CPartInfoWindowScope& operator=(const CPartInfoWindowScope&) = delete;
};

TEST_F(PartsFromSilkscreenCommandTest, FurtherDesignatorsOfThePrefixAreSearchedAroundTheirTexts)
{
    AppSettings().PutInt("Silk Screen Part Identification", "Find Additional", 1);
    Text("R2", {0, 100000});
    Text("R10", {1000000, 100000});
    // C1 comes first in the order and has another prefix. It must not be counted among the further
    // R parts, which is why the message below reads 1 of 1.
    Text("C1", {500000, 900000});
    CAnswerFinds window(PartInfoAnswer::Yes);
    const CPartInfoWindowScope scope(&window);
    EXPECT_EQ(DispatchCommand(3130), 1);
    ASSERT_EQ(CurrentSilkRefDes(), "C1");
    HeadlessUiPort().PushAnswer(6);  // no pins: Skip
    End();
    ASSERT_EQ(CurrentSilkRefDes(), "R2");
    // Drops what was shown so far, so that front() below is the first text after R2 is completed.
    pxtest::TakeShownTexts();
    Pick(-50000, 0);
    Pick(50000, 0);
    End();
    // R10 was found by its text, confirmed with its own name, and nothing is left for the pass.
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(window.asked, 1);
    EXPECT_FALSE(window.editable);
    EXPECT_EQ(window.questions, (std::vector<std::string>{"Add selected pins as \"R10\"?"}));
    const CPartBlock* r10 = GetLayerTable()->FindPartBlockByName("R10");
    ASSERT_NE(r10, nullptr);
    EXPECT_EQ(r10->FootPrintId, GetLayerTable()->FindPartBlockByName("R2")->FootPrintId);
    const std::vector<std::string> shown = pxtest::TakeShownTexts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "Found 1 of 1 additional instances of \"Rxxx\".");
}

TEST_F(PartsFromSilkscreenCommandTest, CancelInAFindEndsThePassAfterThePart)
{
    AppSettings().PutInt("Silk Screen Part Identification", "Find Additional", 1);
    Text("R2", {0, 100000});
    Text("R10", {1000000, 100000});
    // R11 is still waiting when the find is cancelled, so the command ending here is due to Cancel
    // and not to an empty queue.
    Text("R11", {1000000, 2000000});
    CAnswerFinds window(PartInfoAnswer::Cancel);
    const CPartInfoWindowScope scope(&window);
    EXPECT_EQ(DispatchCommand(3130), 1);
    ASSERT_EQ(CurrentSilkRefDes(), "R2");
    Pick(-50000, 0);
    Pick(50000, 0);
    End();
    EXPECT_EQ(window.asked, 1);
    EXPECT_FALSE(IsCommandActive());
    // Cancel stops the search but does not take back the part already made from the picked pads.
    EXPECT_NE(GetLayerTable()->FindPartBlockByName("R2"), nullptr);
    EXPECT_EQ(GetLayerTable()->FindPartBlockByName("R10"), nullptr);
}

TEST_F(PartsFromSilkscreenCommandTest, AFindAnsweredNoStaysForThePass)
{
    AppSettings().PutInt("Silk Screen Part Identification", "Find Additional", 1);
    Text("R2", {0, 100000});
    Text("R10", {1000000, 100000});
    CAnswerFinds window(PartInfoAnswer::No);
    const CPartInfoWindowScope scope(&window);
    EXPECT_EQ(DispatchCommand(3130), 1);
    Pick(-50000, 0);
    Pick(50000, 0);
    End();
    // Each pad of the equal pair anchors pin 1 once: two finds, both refused.
    EXPECT_EQ(window.asked, 2);
    // Refusing the finds makes no part and leaves R10 in the queue for picking by hand. The
    // command is still active here, and TearDown ends it.
    EXPECT_EQ(CurrentSilkRefDes(), "R10");
    EXPECT_EQ(GetLayerTable()->FindPartBlockByName("R10"), nullptr);
}

// The dialog's Cancel ends the command before anything is asked or collected.
class CCancelSilkDialog final : public IWindowDialogs {
public:
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowSilkscreenPartId(CPartIdUseSilkScreenDlg& dialog) override
    {
        caption = CPartIdUseSilkScreenDlg::kCaption;
        topEnabled = dialog.TopEnabled();
        bottomEnabled = dialog.BottomEnabled();
        return false;
    }
    std::string caption;
    // The two flags start at the opposite of what the test expects, so the checks fail if the
    // dialog is never shown.
    bool topEnabled = false;
    bool bottomEnabled = true;
};

TEST_F(PartsFromSilkscreenCommandTest, TheDialogsCancelEndsTheCommand)
{
    Text("R2", {0, 100000});
    CCancelSilkDialog dialogs;
    SetWindowDialogs(&dialogs);
    // The dispatch returns 1 for a cancelled dialog too, so the return value cannot tell the two
    // outcomes apart.
    EXPECT_EQ(DispatchCommand(3130), 1);
    SetWindowDialogs(nullptr);
    EXPECT_EQ(dialogs.caption, "Part Identification (SilkScreen Layer)");
    EXPECT_TRUE(dialogs.topEnabled);
    // SetUp types a layer as top silkscreen and none as bottom, and the dialog enables its choices
    // accordingly.
    EXPECT_FALSE(dialogs.bottomEnabled);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_TRUE(pxtest::TakeShownTexts().empty());
}

}  // namespace partsfromsilk
