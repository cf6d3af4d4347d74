// File > Import > Netlist > IPC-D-356 through the dispatcher: the file dialog, the remembered
// folder, the import with its closing note, and Cancel doing nothing.
#include "ShellFixture.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "appsvc/Options.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "netlist/external/ExternalNets.h"
#include "platform/Paths.h"
#include "shell/Dispatcher.h"

namespace {

using shelltest::ShellTest;

class Ipc356CommandTest : public ShellTest {
protected:
    void TearDown() override
    {
        DeleteExternalNets();
        ShellTest::TearDown();
    }
    std::string NetlistFile()
    {
        char line[96];
        std::snprintf(line, sizeof line, "%-3s%-14s%21sA01X%+07dY%+07d", "327", "SIG", "", 100, 0);
        const std::string path = m_folder / "board.net";
        std::ofstream(path) << "P  UNITS CUST 0\r\n" << line << "\r\n999\r\n";
        return path;
    }
};

TEST_F(Ipc356CommandTest, ImportsTheChosenFileAndRemembersItsFolder)
{
    const std::string path = NetlistFile();
    HeadlessUiPort().PushFileAnswer(path);
    DispatchCommand(1830);
    ASSERT_NE(GetExternalNets(), nullptr);
    EXPECT_NE(GetExternalNets()->FindNet(StringId("SIG")), nullptr);
    ASSERT_NE(m_table->FindLayerByType(LT_EXTERNAL_NET), nullptr);
    EXPECT_EQ(m_table->FindLayerByType(LT_EXTERNAL_NET)->LyrName, "External Nets");
    EXPECT_EQ(Options().paths.Text("Import IPC"), FolderOf(path));
    EXPECT_TRUE(LogHas("IPC import complete, External Net layer"));
    bool note = false;
    for (const HeadlessMessageRecord& m : Boxes())
        note = note ||
            (m.request.caption == "Note" &&
             m.request.text.find("Run Analysis | Netcompare to compare net data.") != std::string::npos);
    EXPECT_TRUE(note);
}

TEST_F(Ipc356CommandTest, CancelImportsNothing)
{
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    DispatchCommand(1830);
    EXPECT_EQ(GetExternalNets(), nullptr);
}

}  // namespace
