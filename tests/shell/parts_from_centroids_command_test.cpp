// Assembly > Parts > Identify Using > Centroid File... (3140) through the dispatcher: the list read
// through a converter, the pads of the first part picked and End pressed, the part made with its
// listed designator and the further listed part of its kind placed at its location; the existing
// parts question, a list naming a missing side, and a part skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/PartsFromCentroidsCommand.h"
#include "assembly/identify/CentroidDataDialog.h"
#include "support/ShownTexts.h"

namespace partsfromcentroids {

// Binary mode writes the newlines unchanged. The temporary stream closes at the end of the
// statement, so the file is complete when the command reads it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Sets up a design with a top side only, a converter file and a two-part list, and plays the user
// by sending events to whatever input handler the view has at that moment.
class PartsFromCentroidsCommandTest : public shelltest::ProgramTest {
protected:
    PartsFromCentroidsCommandTest() : shelltest::ProgramTest("centroidcmd") {}
    void SetUp() override
    {
        shelltest::ProgramTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the design is used.
        if (HasFatalFailure())
            return;
        CLayerTable& design = *GetLayerTable();
        ASSERT_TRUE(NewDocument(design));
        GetDesignEnv().DesignLoaded = 1;
        // The flashes below refer to this aperture by its number, 11.
        ASSERT_TRUE(design.GetApertureList()->SetShape(11, ApShapeRectangle, 40000, 60000, ApTypeSMT, 0));
        m_top = design.FindLayerByType(LT_TOP);
        // The tests need a top layer to place pads on; if the new document has none, its first
        // layer is made one.
        if (!m_top) {
            m_top = design.GetLayer(0);
            m_top->Type = LT_TOP;
        }
        // Other layers of the bottom type are turned into drawings, so the design has no bottom
        // side. The test that lists R9 on the bottom depends on this.
        for (int i = 0; i < design.GetCount(); ++i)
            if (CLayer* l = design.GetLayer(i); l != m_top && l->Type == LT_BOTTOM)
                l->Type = LT_DRAWING;
        // Two pad pairs, 1 mm apart in each pair, 10 mm between the pairs.
        for (int x : {0, 1000000}) {
            // Gives pads at x = -50000, 50000, 950000 and 1050000. The pairs are centred on 0 and
            // 1000000, which are the list's 0 and 10 mm for R1 and R2.
            m_top->AddFlash(TPt<int>(x - 50000, 0), 11, 0, 0, 0, false);
            m_top->AddFlash(TPt<int>(x + 50000, 0), 11, 0, 0, 0, false);
        }
        // Opening a file for writing doesn't create its folder, so the folder must exist before
        // the converter is written.
        std::filesystem::create_directories(Path("conv"));
        Options().paths.SetText("Centroid Converters", Path("conv"));
        // The converter reads designator, x, y and rotation from each line, separated by blanks or
        // tabs. The letter at the end decides the side: T matches the top format, B the bottom
        // one.
        Write(Path("conv/spaced.acr"), "# Custom centroid converter\n\nNAME spaced.acr\nVERSION 1.0\nCUSTOM $$NO\n\n"
                                       "DEFAULT_UNITS $$MM\n\nHEADER 0\n\n"
                                       "FORMAT_TOP:[\t ]*$refdes[\t ]+$centroidx[\t ]+$centroidy[\t ]+$rot[\t ]+T\n"
                                       "FORMAT_BOTTOM:[\t ]*$refdes[\t ]+$centroidx[\t ]+$centroidy[\t ]+$rot[\t ]+B\n");
        // The converter is chosen by its NAME and VERSION from the file above, joined by a blank.
        GetDesignEnv().Centroid.Text2 = "spaced.acr 1.0";
        List("R1 0 0 0 T\nR2 10 0 0 T\n");
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // A test that stops early can leave the command running; it is ended here while the
        // document still exists.
        if (IsCommandActive())
            EndActiveCommand();
        shelltest::ProgramTest::TearDown();
    }
    void List(const std::string& text)
    {
        // Replaces the list and points the command's setting to it, so a test can call this again
        // before it dispatches.
        Write(Path("list.txt"), text);
        GetDesignEnv().Centroid.Text1 = Path("list.txt");
    }
    static void Pick(int x, int y)
    {
        // The event itself carries only zeros for the position, so the coordinates must be set
        // before it is sent.
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    }
    static void End() { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyUp, kKeyEndCentroidPart, 0, 0, 0, 1}); }
    CLayer* m_top = nullptr;
};

TEST_F(PartsFromCentroidsCommandTest, PickedPadsMakeTheListedPartAndItsKindIsPlacedAtItsLocation)
{
    // The return value is 1 even when the command is cancelled or refuses its list, as later tests
    // show; whether it runs has to be asked separately.
    EXPECT_EQ(DispatchCommand(3140), 1);
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), 3140);
    ASSERT_NE(CurrentCentroidPart(), nullptr);
    EXPECT_EQ(CurrentCentroidPart()->refDes, "R1");
    // The part in hand is no longer in the queue: of the two listed parts, R1 is offered and only
    // R2 waits.
    EXPECT_EQ(QueuedCentroidParts(), 1u);
    // These are the pads of the first pair, on either side of R1's listed location (0, 0).
    Pick(-50000, 0);
    Pick(50000, 0);
    End();
    CLayerTable& design = *GetLayerTable();
    ASSERT_EQ(design.GetPartBlocks().size(), 2u);
    const CPartBlock* r1 = design.FindPartBlockByName("R1");
    const CPartBlock* r2 = design.FindPartBlockByName("R2");
    ASSERT_NE(r1, nullptr);
    ASSERT_NE(r2, nullptr);
    // R2 was never picked. It shares the footprint made from R1's pads, found again at the second
    // pair.
    EXPECT_EQ(r1->FootPrintId, r2->FootPrintId);
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"Found 1 of 1 additional instances of \"R\"."}));
    // Nothing is left: the command has ended.
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
}

TEST_F(PartsFromCentroidsCommandTest, ExistingPartsKeptDeletedOrTheCommandCancelled)
{
    // This part has neither pads nor a footprint. That it exists makes the command ask its
    // question, and its name makes the command pass over the listed R1.
    auto* part = new CPartBlock(GetLayerTable());
    part->Id = TakeNextPartId();
    part->RefDes = "R1";
    GetLayerTable()->RegisterBlock(part);
    struct Case {
        const char* what;
        // The answer to the question: 2 cancels, 6 keeps the parts and 7, used after the loop,
        // deletes them.
        int answer;
        bool active;
        const char* first;  // the first part offered
    };
    const Case cases[] = {
        {"Cancel", 2, false, nullptr},
        {"Keep: R1 named already", 6, true, "R2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessUiPort().Clear();
        // The question comes up during the dispatch, so its answer must be waiting beforehand.
        HeadlessUiPort().PushAnswer(c.answer);
        EXPECT_EQ(DispatchCommand(3140), 1);
        ASSERT_FALSE(HeadlessUiPort().Messages().empty());
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Parts already exist, keep or delete existing parts?");
        EXPECT_EQ(IsCommandActive(), c.active);
        if (c.first) {
            ASSERT_NE(CurrentCentroidPart(), nullptr);
            EXPECT_EQ(CurrentCentroidPart()->refDes, c.first);
            // The command has to end before the next dispatch, which expects to start a run of its
            // own.
            EndActiveCommand();
        }
        EXPECT_EQ(GetLayerTable()->GetPartBlocks().size(), 1u);
    }
    // Delete with a part on a side the design lacks: the warning, and the parts stay.
    List("R1 0 0 0 T\nR9 0 0 0 B\n");
    // One part on the missing side stops the whole run, though R1 on the top could be placed. The
    // answer was to delete, yet the old part is still there afterwards.
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(7);
    EXPECT_EQ(DispatchCommand(3140), 1);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(pxtest::TakeShownTexts().back(),
              "Part \"R9\" is on the bottom layer, the bottom layer does not exist, aborting identification!");
    EXPECT_EQ(GetLayerTable()->GetPartBlocks().size(), 1u);
}

TEST_F(PartsFromCentroidsCommandTest, EndWithoutPinsAsksAndSkipFilesTheError)
{
    List("R1 0 0 0 T\n");
    EXPECT_EQ(DispatchCommand(3140), 1);
    ASSERT_TRUE(IsCommandActive());
    // "Select Pins" stays on the part.
    HeadlessUiPort().PushAnswer(7);
    // No pad was picked, so End asks instead of making a part. Here the answer 7 keeps R1 in hand.
    End();
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(pxtest::TakeShownTexts(),
              (std::vector<std::string>{"No pins are selected - skip current part definition?"}));
    // Counted first so that the check holds whatever result lists exist already; skipping must add
    // exactly one.
    const std::size_t lists = AnalysisResults().lists.size();
    HeadlessUiPort().PushAnswer(6);
    // The answer 6 skips R1. It was the only listed part, so the command ends and files its
    // errors.
    End();
    EXPECT_FALSE(IsCommandActive());
    ASSERT_EQ(AnalysisResults().lists.size(), lists + 1);
    const CAnalysisErrorList* errors = AnalysisResults().lists.back();
    EXPECT_STREQ(errors->GetName(), "Centroid Part Id Errors");
    ASSERT_EQ(errors->GetCount(), 1);
    EXPECT_EQ(errors->GetAt(0)->GetType(), 138);
    EXPECT_TRUE(GetLayerTable()->GetPartBlocks().empty());
}

TEST_F(PartsFromCentroidsCommandTest, TheWindowShowsEachPartAndItsSkipAndCancelSteerTheRun)
{
    List("R1 0 0 0 T\nR2 10 0 0 T\nR3 20 0 90 T\n");
    EXPECT_EQ(DispatchCommand(3140), 1);
    CPartCentroidDataModel* window = CentroidDataWindow();
    ASSERT_NE(window, nullptr);
    // The count starts at 1 and includes the part in hand, so three listed parts begin at "1 of
    // 3".
    EXPECT_EQ(window->progress, "Processing centroid 1 of 3 centroids.");
    EXPECT_EQ(window->refDes, "R1");
    EXPECT_FALSE(window->sideEnabled);
    // The layers follow the part's side: the top copper shown and active, the others hidden.
    CLayerTable& design = *GetLayerTable();
    // Each layer is checked in both directions: the top one must be visible and all others must
    // not.
    for (int i = 0; i < design.GetCount(); ++i)
        EXPECT_EQ(design.GetLayer(i)->Visibility != 0, design.GetLayer(i) == m_top) << i;
    EXPECT_EQ(GetDesignEnv().ActiveLayer, m_top->GetNumber());
    SkipCentroidPart();
    EXPECT_EQ(window->progress, "Processing centroid 2 of 3 centroids.");
    EXPECT_EQ(CurrentCentroidPart()->refDes, "R2");
    // Taken after the skip, yet one more list is expected once the run stops: the error is filed
    // at the end of the run, not at the moment of skipping.
    const std::size_t lists = AnalysisResults().lists.size();
    StopCentroidIdentification();
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CentroidDataWindow(), nullptr);
    // The skipped part is filed; the one in hand at Cancel is not.
    ASSERT_EQ(AnalysisResults().lists.size(), lists + 1);
    // Only R1 was skipped. R2, in hand at the stop, and R3, still waiting, add no errors.
    ASSERT_EQ(AnalysisResults().lists.back()->GetCount(), 1);
    EXPECT_TRUE(GetLayerTable()->GetPartBlocks().empty());
}

TEST_F(PartsFromCentroidsCommandTest, AnEmptyListIsRefused)
{
    // The line has too few fields and no side letter, so neither format of the converter matches
    // and the list counts as empty.
    List("nothing here\n");
    EXPECT_EQ(DispatchCommand(3140), 1);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(pxtest::TakeShownTexts().back(), "No centroid information imported!");
}

}  // namespace partsfromcentroids
