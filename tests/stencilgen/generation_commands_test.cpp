// The stencil commands through the dispatcher with the program's wiring: Generate (3156), the
// non-part pad search (3159) and Pad to Pad (1001), with their dialogs answered by the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/MessageBoxEx.h"
#include "generation_fixture.h"
#include "layers/StencilSteps.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"
#include "appsvc/StatusServices.h"
#include "shell/ConfigurationSheet.h"
#include "support/StatusBarFakes.h"
#include "shell/Dispatcher.h"
#include "shell/Ports.h"
#include "shell/StencilGenerationCommands.h"
#include "shell/WindowDialogs.h"
#include "stencil/generation/NonPartPads.h"
#include "stencil/generation/PadToPad.h"
#include "stencil/generation/StencilGeneration.h"
#include "stencil/generation/StencilGenerationDialog.h"

namespace stencilgentest {
namespace {

// Takes the place of the program's dialogs: each call counts the opening, fills in fixed choices
// and runs the dialog model's own OnOK, so its validation and storing of settings still take part.
struct StencilDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowStencilGeneration(CStencilGenerationDlg& dialog) override
    {
        ++generation;
        // Initialising fills the dialog's fields, so the choices below must follow it or they
        // would be overwritten.
        dialog.OnInitDialog();
        // Deleting reference pads is on by default and OnOK refuses it without a reference layer,
        // so it is turned off here.
        dialog.deleteReference = 0;
        dialog.update = update;
        // With ok false the && stops before OnOK, which acts as Cancel: nothing is validated or
        // stored.
        return ok && dialog.OnOK();
    }
    bool ShowPadToPad(CAnalysisP2PDialog& dialog) override
    {
        ++padToPad;
        spacingShown = dialog.spacing;
        dialog.layers = "1";
        return ok && dialog.OnOK();
    }
    void OpenFootPrintLibraryDialog() override { ++library; }
    // Set by a test to false to cancel the dialogs; the counters still go up, so a test can tell
    // "cancelled" from "not opened".
    bool ok = true;
    int update = 1;
    int generation = 0, padToPad = 0, library = 0;
    std::string spacingShown;
};

class StencilCommandTest : public GenerationTest {
protected:
    void SetUp() override
    {
        // Installed first, so that the fixture puts the program's wiring back when it ends.
        InstallProgramPorts();
        GenerationTest::SetUp();
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().MacroRunning = 0;
        // The port keeps a pointer to this fixture's member, so TearDown removes it before
        // anything else.
        SetWindowDialogs(&dialogs);
    }
    void TearDown() override
    {
        SetWindowDialogs(nullptr);
        GenerationTest::TearDown();
    }
    std::vector<HeadlessMessageRecord> Boxes() const { return HeadlessUiPort().Messages(); }
    // Looks through all boxes since the last clear, so a match may come from an earlier command in
    // the same test.
    bool BoxSaid(const std::string& text) const
    {
        for (const HeadlessMessageRecord& r : Boxes())
            if (r.request.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    StencilDialogs dialogs;
};

TEST_F(StencilCommandTest, GenerateRunsTheDialogsChoiceAndReports)
{
    CFootPrint* fp = Footprint(m_keep);
    Part(1, fp, 0, 0);
    EXPECT_TRUE(CanDispatchCommand(kCmdGenerateStencils));
    DispatchCommand(kCmdGenerateStencils);
    EXPECT_EQ(dialogs.generation, 1);
    EXPECT_EQ(Flashes(m_table->GetLayer(2)).size(), 2u);
    EXPECT_TRUE(BoxSaid("Stencil generation completed successfully."));

    dialogs.ok = false;
    // The dialog opens a second time, but the opening count on the layer stays at the two from the
    // first run.
    DispatchCommand(kCmdGenerateStencils);
    EXPECT_EQ(dialogs.generation, 2);
    EXPECT_EQ(Flashes(m_table->GetLayer(2)).size(), 2u) << "Cancel: nothing";
}

TEST_F(StencilCommandTest, GenerateRecordsABlockThatGeneratesTheSameOpeningsAgain)
{
    CFootPrint* fp = Footprint(m_keep);
    Part(1, fp, 0, 0);
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    DispatchCommand(kCmdGenerateStencils);
    SetMacroRecording(false);
    // Copied out because the recorder's text is cleared again for the cancelled run below.
    const std::string recorded = MacroRecorderState().text;
    ASSERT_EQ(Flashes(m_table->GetLayer(2)).size(), 2u);
    // rfind with start position 0 can match only at the very beginning, so this checks that the
    // recording starts with the block's name.
    EXPECT_EQ(recorded.rfind("GENERATEPASTE\n", 0), 0u) << recorded;
    EXPECT_NE(recorded.find("\tUpdate\t$$YES\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tGO\nEND\n"), std::string::npos) << recorded;

    // Replayed on the design without its openings: the same two again.
    m_table->GetLayer(2)->Clear(false);
    ASSERT_TRUE(Flashes(m_table->GetLayer(2)).empty());
    // The recording is a bare block; the MACRO and ENDMACRO lines around it give it the name by
    // which it is run.
    LoadMacroText("MACRO Paste\n" + recorded + "ENDMACRO\n", "paste.mac");
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(RunMacroByName("Paste"), 1);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << recorded;
    EXPECT_EQ(Flashes(m_table->GetLayer(2)).size(), 2u) << recorded;

    // Cancel records nothing.
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    dialogs.ok = false;
    DispatchCommand(kCmdGenerateStencils);
    SetMacroRecording(false);
    EXPECT_EQ(MacroRecorderState().text, "");
}

TEST_F(StencilCommandTest, GenerateWithoutShapeSetsOffersTheLibrary)
{
    GetFootPrintLibrary(*m_table).shapeSets.clear();
    // The answer is queued before the command, since the box asks for it while the command runs.
    HeadlessUiPort().PushAnswer(IdCancel);
    DispatchCommand(kCmdGenerateStencils);
    EXPECT_TRUE(BoxSaid("Stencil Shape Sets must be defined before stencils can be generated."));
    EXPECT_EQ(dialogs.library, 0);
    EXPECT_EQ(dialogs.generation, 0);
    HeadlessUiPort().PushAnswer(IdOk);
    DispatchCommand(kCmdGenerateStencils);
    EXPECT_EQ(dialogs.library, 1);
    EXPECT_EQ(dialogs.generation, 0) << "still no shape set: stop";
}

TEST_F(StencilCommandTest, TheNonPartPadSearchRunsAsACommand)
{
    DispatchCommand(kCmdFindNonPartPads);
    EXPECT_TRUE(BoxSaid("No non-part pads were found."));
    // A flash on the top layer with no part around it is what the search counts, hence "1" in the
    // message.
    FlashAt(m_table->GetTopLayer(), 0, 0);
    HeadlessUiPort().PushAnswer(kBoxSlotIds[0], true);  // OK with "don't show again"
    DispatchCommand(kCmdFindNonPartPads);
    EXPECT_TRUE(BoxSaid("1 non-part pads were found."));
    // The third run is judged by the number of boxes, because the text of the second run would
    // still be found. The result list must exist although no box reported it.
    const std::size_t boxes = Boxes().size();
    DispatchCommand(kCmdFindNonPartPads);
    EXPECT_EQ(Boxes().size(), boxes) << "not shown again this run";
    ASSERT_NE(FindErrorList(AnalysisResults(), kNonPartPadListName), nullptr);
}

TEST_F(StencilCommandTest, PadToPadRunsOnePadPadCheckUnderItsOwnName)
{
    // 0.6 mm pads: a pair 0.04 mm apart, closer than the 0.004 inch (0.1016 mm) spacing, and a
    // pair 0.15 mm apart, farther.
    FlashAt(m_table->GetTopLayer(), 0, 0);
    // In database units the pads are 60000 wide. The first pair leaves 64000 - 60000 = 4000, under
    // the spacing of 10160, and the second 75000 - 60000 = 15000, over it, so one error is
    // expected.
    FlashAt(m_table->GetTopLayer(), 64000, 0);
    FlashAt(m_table->GetTopLayer(), 1000000, 0);
    FlashAt(m_table->GetTopLayer(), 1075000, 0);
    DispatchCommand(kCmdPadToPad);
    CAnalysisResults& results = AnalysisResults();
    ASSERT_FALSE(results.runs.empty());
    EXPECT_STREQ(results.runs.back()->GetName(), "Pad2Pad");
    EXPECT_EQ(results.runs.back()->errorCount, 1);
    // The first run stays in the results, so the second needs a name of its own and gets the
    // suffix "(2)".
    DispatchCommand(kCmdPadToPad);
    EXPECT_STREQ(results.runs.back()->GetName(), "Pad2Pad(2)");
}

TEST_F(StencilCommandTest, PadToPadShowsItsSettingsAndStoresThem)
{
    DispatchCommand(kCmdPadToPad);
    EXPECT_EQ(dialogs.padToPad, 1);
    EXPECT_FALSE(dialogs.spacingShown.empty()) << "the spacing in display units";
    // A fresh object loaded from the stored settings shows that OnOK saved them. At 2540000 units
    // to the inch, 0.004 inch is 10160.
    CPadToPadSettings s;
    s.Load();
    EXPECT_EQ(s.layers, "1");
    EXPECT_EQ(s.spacing, 10160);
}

}  // namespace
}  // namespace stencilgentest

namespace stencilgentest {
namespace {

// View Stepped Areas through its number: a step area is hidden and shown again.
TEST_F(StencilCommandTest, ViewSteppedAreasTwiceRestores)
{
    m_table->stepThicknesses = {NewStepThickness(15240)};
    CDbPoly area(0, 0, 1000, 1000);
    area.SetRaster(true);
    // The area is linked to the thickness record by its Id; an index of -1 marks an item that is
    // no step area, which the lambda below relies on.
    area.SetStepIndex(m_table->stepThicknesses[0].Id);
    CLayer* paste = m_table->GetLayer(2);
    ASSERT_TRUE(paste->AddItem(&area, 0, false, false));
    ASSERT_TRUE(CanDispatchCommand(kCmdViewSteppedAreas));
    GetDesignEnv().ViewSteps = 1;  // stepped areas shown
    // Reports the hidden bit of the first step area found, and false if there is none. In that
    // case the result could not change and the first comparison after the command would fail.
    const auto hidden = [&] {
        for (int64_t i = 0; i < paste->GetSlotCount(); ++i)
            if (paste->GetSlot(i)->item && paste->GetSlot(i)->item->GetStepIndex() != -1)
                return (paste->GetSlot(i)->state & SLOT_HIDDEN) != 0;
        return false;
    };
    const bool before = hidden();
    DispatchCommand(kCmdViewSteppedAreas);
    EXPECT_NE(hidden(), before);
    DispatchCommand(kCmdViewSteppedAreas);
    EXPECT_EQ(hidden(), before);
}

}  // namespace
}  // namespace stencilgentest

namespace stencilgentest {
namespace {

// The configuration sheet's Stencils page writes back only when it was shown.
TEST_F(StencilCommandTest, TheStencilsPageJoinsTheConfigurationSheet)
{
    GetDesignEnv().StencilThicknessUnits = 1;
    {
        // This sheet opens on another page, so the Stencils page was not shown and Apply must
        // leave the unit at 1 (mils) although the page was changed.
        CConfigurationSheet sheet(CConfigurationSheet::kGeneralPage);
        sheet.stencils.SetMicrons(true);
        sheet.Apply();
        EXPECT_EQ(GetDesignEnv().StencilThicknessUnits, 1) << "not shown: not written";
    }
    CConfigurationSheet sheet(CConfigurationSheet::kStencilsPage);
    sheet.stencils.SetMicrons(true);
    sheet.stencils.thickness = 12700;
    sheet.Apply();
    // 4 is the stored value for microns, 1 the one for mils.
    EXPECT_EQ(GetDesignEnv().StencilThicknessUnits, 4);
    EXPECT_EQ(m_table->stepExport.BaseThickness, 12700) << "copied into the open design";
}

}  // namespace
}  // namespace stencilgentest

namespace stencilgentest {
namespace {

// The bar reaches 100 over the processed parts; with every part unpopulated (and skipped) the
// total is 0 and the bar does not move.
TEST_F(StencilCommandTest, TheProgressBarCountsTheProcessedParts)
{
    pxtest::ProgressRecorder bar;
    // The recorder is local to the test, so it has to be unregistered at the end before it goes
    // out of scope.
    SetStatusBar(&bar);
    CFootPrint* fp = Footprint(m_keep);
    CPartBlock* first = Part(1, fp, 0, 0);
    CPartBlock* second = Part(2, fp, 100000, 0);
    tagPASTEGENERATION o;
    o.ShapeSet = m_set;
    o.PasteBot = false;
    ASSERT_TRUE(GenerateStencils(*m_table, o));
    EXPECT_EQ(bar.labels, (std::vector<std::string>{"Generating..."}));
    // Each processed part moves the bar by its share: 1 of 2 is 50, 2 of 2 is 100.
    EXPECT_EQ(bar.positions, (std::vector<int>{50, 100}));
    bar.positions.clear();
    first->Populate = second->Populate = false;
    // A total of zero parts still counts as success, and no position may be computed from it.
    ASSERT_TRUE(GenerateStencils(*m_table, o));
    EXPECT_TRUE(bar.positions.empty());
    SetStatusBar(nullptr);
}

}  // namespace
}  // namespace stencilgentest
