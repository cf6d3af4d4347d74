// The "Export DXF" options dialog's model: the output name's extension, the replace question,
// the fill-size check, the batch-mode rule and what OK stores.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/dxf/write/DxfExportDialog.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Exercises the model behind the export options dialog without a window. A dialog is loaded from
// the fixture's settings, a test sets its public controls as a user would, and OnOK checks them
// and writes them back, or returns false and stores nothing. Questions and messages go to the
// headless UI port, so a test queues its answers there before calling OnOK and reads the messages
// afterwards.
class DxfExportDialogTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override
    {
        ResetSession();
        // The port outlives the test, so an answer or message left in it would reach the next one.
        HeadlessUiPort().Clear();
    }
    std::string Path(const char* name) const { return m_folder.Path() + "/" + name; }

    tagDXF_EXPORT settings;

private:
    pxtest::TempFolder m_folder{"dxfexportdialog"};
};

}  // namespace

TEST(DxfExportDialogName, DxfAddedUnlessTheNameEndsInIt)
{
    // The ending is matched without regard to case and is appended, never swapped in: "board.dx"
    // becomes "board.dx.dxf". A dot in a folder name does not count as an ending.
    const std::pair<const char*, const char*> cases[] = {
        {"board.DXF", "board.DXF"}, {"board", "board.dxf"}, {"board.dx", "board.dx.dxf"},
        {"", ".dxf"},               {"a.b/c.dxf", "a.b/c.dxf"},
    };
    for (const auto& [typed, stored] : cases)
        EXPECT_EQ(CExportDXFDialog::WithDxfExtension(typed), stored) << typed;
}

TEST_F(DxfExportDialogTest, OkStoresEveryControl)
{
    CExportDXFDialog dialog(settings);
    EXPECT_TRUE(dialog.endcaps);
    EXPECT_TRUE(dialog.customEndcaps);
    EXPECT_EQ(dialog.polygonMethod, CExportDXFDialog::MethodPolyline);
    dialog.outputFile = Path("board");
    dialog.reportFile = Path("board.rpt");
    dialog.metric = true;
    dialog.endcaps = false;
    dialog.customEndcaps = false;
    dialog.roundPadsAsCircles = true;
    // Batch mode also ticks the visible-layers box, which is why VisibleLayersOnly is expected as
    // 1 below though nothing here sets it.
    dialog.ClickBatchMode(true);
    dialog.SetPolygonMethod(CExportDXFDialog::MethodHatch);
    ASSERT_TRUE(dialog.OnOK());
    // The output name gains its ending on the way to the settings, while the report name is stored
    // as typed.
    EXPECT_EQ(settings.OutputFile, Path("board.dxf"));
    EXPECT_EQ(settings.ReportFile, Path("board.rpt"));
    EXPECT_EQ(settings.Metric, 1);
    EXPECT_EQ(settings.OneFilePerLayer, 1);
    EXPECT_EQ(settings.VisibleLayersOnly, 1);
    EXPECT_EQ(settings.EndCaps, 0);
    EXPECT_EQ(settings.EndCapsInCustoms, 0);
    EXPECT_EQ(settings.RoundPadsAsCircles, 1);
    EXPECT_EQ(settings.PolygonMode, 1);
    // Neither file exists in the fresh folder, so no replace question is asked.
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(DxfExportDialogTest, VectorFillWantsANonZeroSize)
{
    // A negative size and text that is no number are refused with the same message as zero.
    for (const char* size : {"0", "-0.01", "abc"}) {
        tagDXF_EXPORT before = settings;
        CExportDXFDialog dialog(settings);
        dialog.outputFile = Path("board.dxf");
        dialog.SetPolygonMethod(CExportDXFDialog::MethodVectorFill);
        EXPECT_TRUE(dialog.FillSizeEnabled());
        dialog.fillSize = size;
        // Changed on purpose: had the refused OK stored anything, Metric would differ from the
        // copy taken above.
        dialog.metric = true;
        // Drops the message of the previous round, so that exactly one is expected below.
        HeadlessUiPort().Clear();
        EXPECT_FALSE(dialog.OnOK()) << size;
        ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u) << size;
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Must specify a non-zero fill size.");
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Export DXF");
        EXPECT_EQ(settings.Metric, before.Metric) << "nothing stored";
        EXPECT_EQ(settings.PolygonMode, before.PolygonMode);
        EXPECT_EQ(settings.OutputFile, before.OutputFile);
    }
    // Polyline and Hatch take any size as typed.
    for (const int method : {CExportDXFDialog::MethodPolyline, CExportDXFDialog::MethodHatch}) {
        CExportDXFDialog dialog(settings);
        // Read before the method is set. The loaded method is polyline in both rounds, since the
        // first round stores polyline again.
        EXPECT_FALSE(dialog.FillSizeEnabled());
        dialog.outputFile = Path("board.dxf");
        dialog.SetPolygonMethod(method);
        dialog.fillSize = "0";
        EXPECT_TRUE(dialog.OnOK());
        EXPECT_EQ(settings.FillSize, 0.0);
    }
}

TEST_F(DxfExportDialogTest, FillSizeInTheDesignsUnits)
{
    // With these two values the dialog works in millimetres while the setting stays in inches: a
    // typed 0.1 is stored as 0.1 / 25.4, about 0.003937.
    GetDesignEnv().Units = 3;
    GetDesignEnv().ViewMetric = 1;
    CExportDXFDialog dialog(settings);
    dialog.outputFile = Path("board.dxf");
    dialog.SetPolygonMethod(CExportDXFDialog::MethodVectorFill);
    dialog.fillSize = "0.1";
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_NEAR(settings.FillSize, 0.1 / 25.4, 1e-9);
    // Shown again in millimetres.
    CExportDXFDialog again(settings);
    EXPECT_NEAR(std::stod(again.fillSize), 0.1, 1e-9);
}

TEST_F(DxfExportDialogTest, BatchModeChecksAndGreysVisibleLayers)
{
    CExportDXFDialog dialog(settings);
    EXPECT_TRUE(dialog.VisibleLayersEnabled());
    EXPECT_FALSE(dialog.visibleLayersOnly);
    dialog.ClickBatchMode(true);
    EXPECT_TRUE(dialog.visibleLayersOnly);
    EXPECT_FALSE(dialog.VisibleLayersEnabled());
    // Leaving batch mode frees the box again but does not restore the unticked state it had
    // before.
    dialog.ClickBatchMode(false);
    EXPECT_TRUE(dialog.VisibleLayersEnabled());
    EXPECT_TRUE(dialog.visibleLayersOnly) << "kept";
}

TEST_F(DxfExportDialogTest, AnExistingFileIsReplacedOnlyAfterAsking)
{
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // OnOK looks for it.
    std::ofstream(Path("old.dxf")) << "old";
    {
        // No, then Cancel in the save dialog: the dialog stays open, nothing stored.
        CExportDXFDialog dialog(settings);
        dialog.outputFile = Path("old.dxf");
        // The answers are used in the order of the prompts: No to the replace question, then a
        // save dialog closed without a name.
        HeadlessUiPort().PushAnswer(IdNo);
        HeadlessUiPort().PushFileAnswer(std::nullopt);
        EXPECT_FALSE(dialog.OnOK());
        EXPECT_TRUE(settings.OutputFile.empty());
    }
    {
        CExportDXFDialog dialog(settings);
        dialog.outputFile = Path("old.dxf");
        HeadlessUiPort().PushAnswer(IdYes);
        EXPECT_TRUE(dialog.OnOK());
        EXPECT_EQ(settings.OutputFile, Path("old.dxf"));
    }
}

TEST_F(DxfExportDialogTest, CancelLeavesTheSettings)
{
    const tagDXF_EXPORT before = settings;
    {
        // The dialog leaves scope without OnOK, so its edits end with it.
        CExportDXFDialog dialog(settings);
        dialog.outputFile = "elsewhere.dxf";
        dialog.metric = true;
    }
    EXPECT_EQ(settings.OutputFile, before.OutputFile);
    EXPECT_EQ(settings.Metric, before.Metric);
}
