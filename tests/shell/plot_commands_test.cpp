// File > Export > IPC-D-350: the name offered from the design's name, the file written where the
// Save dialog points, and nothing written when it is cancelled.
#include <gtest/gtest.h>

#include <filesystem>

#include "ShellFixture.h"
#include "layers/Layer.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/PlotCommands.h"
#include "support/TempFolder.h"
#include "support/Units.h"

namespace fs = std::filesystem;

TEST(PlotCommandNames, IpcD350NameFromTheDesign)
{
    EXPECT_EQ(ProposedIpcD350Name("/jobs/board.pxd", "350"), "board.350");
    EXPECT_EQ(ProposedIpcD350Name("board", "350"), "board.350");
    EXPECT_EQ(ProposedIpcD350Name("/a.b/c.d.e", "ipc"), "c.d.ipc");
}

class PlotCommandsTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        RegisterPlotCommands();
        HeadlessUiPort().Clear();
        m_apertures->SetShape(12, ApShapeRound, kInch / 20, kInch / 20, 0, -1);
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(kInch, kInch), 12, 0, 0, 0, false));
    }
    pxtest::TempFolder out{"plotcmd"};
};

TEST_F(PlotCommandsTest, ExportIpcD350WritesTheChosenFile)
{
    const std::string path = (fs::path(out.Path()) / "board.350").string();
    HeadlessUiPort().PushFileAnswer(path);
    DispatchCommand(1730);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path) % 82, 0u);

    const std::string other = (fs::path(out.Path()) / "other.350").string();
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    DispatchCommand(1730);
    EXPECT_FALSE(fs::exists(other));
}
