// File > Export > ODB++ headless: the folder question, the job-name and overwrite questions
// (each asked once), the dialog's stored choice and the log lines of a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "io/odb/write/OdbExportRun.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PartBlock.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The fixture drives RunOdbExportCommand without a window. A test queues answers on
// HeadlessUiPort, the folder question goes to the browseFolder callback, which counts its calls in
// m_browsed and returns m_target, and the checks then read the recorded boxes, the stored settings
// and the folder on disk. SetUp puts one flash on one copper layer, so that a run has something to
// write.
class OdbCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        m_apertures->SetShape(10, ApShapeRound, 25400, 25400, ApTypeThruHole, -1);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        CLayer* top = m_design->GetLayer(0);
        top->SetLyrName("Top");
        top->Type = LT_TOP;
        top->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
        m_views.browseFolder = [this](const std::string&, const std::string&) -> std::optional<std::string> {
            ++m_browsed;
            return m_target;
        };
        // The default answer to the folder question is the test's temp folder; a test resets the
        // optional to act as a cancelled question.
        m_target = m_folder.Path();
    }
    void TearDown() override
    {
        // The design was built on a raw pointer to m_apertures, so it is dropped first, while that
        // list and the session still exist.
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    bool Run(const std::string& designName) { return RunOdbExportCommand(*m_design, m_folder / designName, m_views); }
    // Counts the recorded boxes that contain the text, so 0 shows that a question was not asked
    // and 1 that it was asked once.
    int Boxes(const std::string& text) const
    {
        int n = 0;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            n += m.request.text.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
    tagODBEXPORTVIEWS m_views;
    std::optional<std::string> m_target;
    int m_browsed = 0;
    pxtest::TempFolder m_folder{"odbcommand"};
};

}  // namespace

TEST(OdbCommandNames, JobNameOfDesign)
{
    EXPECT_EQ(OdbJobNameOfDesign("/a/My Board.prdx"), "My Board");
    EXPECT_EQ(OdbJobNameOfDesign("/a/board.revB.prdx"), "board.revB");
    EXPECT_EQ(OdbJobNameOfDesign("C:\\jobs\\Panel.prdx"), "Panel");
}

TEST_F(OdbCommandTest, GraphicsOnlyRunWritesTheJobAndLogs)
{
    HeadlessUiPort().PushAnswer(YesToAllAll);  // the dialog: No (Graphics Only)
    EXPECT_TRUE(Run("Board.prdx"));
    EXPECT_TRUE(fs::exists(fs::path(m_folder.Path()) / "board/matrix/matrix"));
    EXPECT_FALSE(fs::exists(fs::path(m_folder.Path()) / "board/steps/board/eda"));
    // The fallback of -1 is neither stored choice (1 graphics only, 0 EDA data), so a key that was
    // not written fails the check.
    EXPECT_EQ(AppSettings().GetInt("ODB++", "Export Graphics Only", -1), 1);
    EXPECT_EQ(AppSettings().GetString("Paths", "Export ODB"), m_folder.Path());
    EXPECT_EQ(Boxes("unassociated"), 0);
}

TEST_F(OdbCommandTest, ReservedCharactersAreReplacedOnYes)
{
    // Answers are used up in the order the questions come: the reserved characters first, then the
    // export dialog.
    HeadlessUiPort().PushAnswer(IdYes);
    HeadlessUiPort().PushAnswer(YesToAllYes);  // the dialog: Yes (EDA data)
    EXPECT_TRUE(Run("my board#2.prdx"));
    EXPECT_TRUE(fs::exists(fs::path(m_folder.Path()) / "my_board_2/steps/my_board_2/eda/data"));
    EXPECT_EQ(AppSettings().GetInt("ODB++", "Export Graphics Only", -1), 0);
}

TEST_F(OdbCommandTest, OverwriteNoCancelsInsteadOfAskingAgain)
{
    // Board becomes the folder name board, so this existing folder is what raises the overwrite
    // question.
    fs::create_directories(fs::path(m_folder.Path()) / "board");
    // No scripted answer: the headless No.
    EXPECT_FALSE(Run("Board.prdx"));
    EXPECT_EQ(m_browsed, 1);
    EXPECT_EQ(Boxes("Overwrite contents of existing folder"), 1);
    EXPECT_FALSE(fs::exists(fs::path(m_folder.Path()) / "board/matrix"));
}

TEST_F(OdbCommandTest, CancelledFolderOrDialogWritesNothing)
{
    m_target.reset();
    EXPECT_FALSE(Run("Board.prdx"));
    m_target = m_folder.Path();
    HeadlessUiPort().PushAnswer(YesToAllNo);  // Cancel
    EXPECT_FALSE(Run("Board.prdx"));
    EXPECT_FALSE(fs::exists(fs::path(m_folder.Path()) / "board"));
}

TEST_F(OdbCommandTest, UnassociatedPartsAskedOrDecidedByTheStoredAnswer)
{
    auto* part = new CPartBlock(m_design.get());
    part->Unassociated = true;
    m_design->RegisterBlock(part);
    // Asked: No ends the command with the log line.
    EXPECT_FALSE(Run("Board.prdx"));
    EXPECT_EQ(Boxes("There are 1 unassociated parts."), 1);
    // The parts question comes before the folder one, so a No leaves the folder callback uncalled.
    EXPECT_EQ(m_browsed, 0);
    EXPECT_EQ(AppSettings().GetInt("ODB++", "Ignore Unassociated Parts", -1), 0);
    // Shift only: the stored No decides without a box, and the log says how to get the box back.
    AppSettings().PutInt("ODB++", "Unassociated Parts Shift Only", 1);
    // Forgets the box of the first run, so the count of 0 below is about the second run alone.
    HeadlessUiPort().Clear();
    EXPECT_FALSE(Run("Board.prdx"));
    EXPECT_EQ(Boxes("unassociated"), 0);
    bool hint = false;
    for (const auto& e : LogEntries())
        hint = hint || e.text == "User abort of export ODB++ due to unassociated parts. (Use <Shift> key to "
                                 "re-enable export dialog.)";
    EXPECT_TRUE(hint);
    // A stored Yes goes on to the folder.
    AppSettings().PutInt("ODB++", "Ignore Unassociated Parts", 1);
    // The run still returns false, because the folder is now cancelled; m_browsed going from 0 to
    // 1 is what shows that the stored Yes got past the parts check.
    m_target.reset();
    EXPECT_FALSE(Run("Board.prdx"));
    EXPECT_EQ(m_browsed, 1);
}
