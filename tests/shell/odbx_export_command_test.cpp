// File > Export > ODB++(X): a cancelled file dialog writes and says nothing, a written file ends
// with the busy state off and the prompt line cleared, a target that cannot be made is shown in a
// box and logged, and a user abort is logged only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>

#include "ShellFixture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "layers/Layer.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/OdbxExportCommand.h"
#include "shell/ShellOperations.h"

namespace {

constexpr int kCmdExportOdbx = 1676;

class OdbxExportCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CDbFlash flash({0, 0}, 10);
        ASSERT_TRUE(m_table->GetLayer(0)->AddItem(&flash, SLOT_INDEXED, false, false));
    }
};

}  // namespace

TEST_F(OdbxExportCommandTest, CancelWritesNothing)
{
    ASSERT_TRUE(HasCommandOperation(kCmdExportOdbx));
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    const std::size_t logBefore = LogEntryCount();
    DispatchCommand(kCmdExportOdbx);
    EXPECT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(LogEntryCount(), logBefore);
}

TEST_F(OdbxExportCommandTest, WritesTheFile)
{
    const std::string target = m_folder / "board.xml";
    HeadlessUiPort().PushFileAnswer(target);
    DispatchCommand(kCmdExportOdbx);
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_FALSE(HeadlessUiPort().Busy());
    EXPECT_EQ(HeadlessUiPort().PromptText(), "For Help, press F1");  // the cleared prompt line
}

TEST_F(OdbxExportCommandTest, TargetThatCannotBeMadeIsShownAndLogged)
{
    const std::string target = m_folder / "missing/board.xml";
    EXPECT_FALSE(ExportOdbxFile(target));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text, "Could not open file");
    EXPECT_EQ(Boxes()[0].request.caption, "Warning");
    EXPECT_TRUE(LogHas("Could not open file"));
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(HeadlessUiPort().Busy());
}

TEST_F(OdbxExportCommandTest, UserAbortIsLoggedWithoutABoxAndKeepsTheOldFile)
{
    const std::string target = m_folder / "old.xml";
    std::ofstream(target) << "old";
    SetBatchConfirmsAbort(true);
    BeginAbortCheck(true);
    PressEscape();
    AbortPollOnce();
    EXPECT_FALSE(ExportOdbxFile(target));
    EndAbortCheck(true);
    // Only the question whether to abort; no box of the failure.
    for (const HeadlessMessageRecord& box : Boxes())
        EXPECT_EQ(box.request.text, "Abort?");
    EXPECT_TRUE(LogHas("User Abort."));
    std::ifstream in(target, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "old");
}
