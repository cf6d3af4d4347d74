// File > Import > Netlist > IPC-D-356 through the dispatcher: the file dialog, the remembered
// folder, the import with its closing note, and Cancel doing nothing.
#include "ShellFixture.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "netlist/external/ExternalNets.h"
#include "platform/Paths.h"
#include "shell/Dispatcher.h"
#include "shell/Ipc356ExportCommand.h"

namespace {

using shelltest::ShellTest;

// Checks the netlist import through its command and, with a second fixture further down, the
// export function called directly. The import tests write a one-record file, queue it as the file
// dialog's answer and look at the external nets, their layer, the remembered folder and the
// closing note. The export tests draw copper around pads and read single records back from the
// output file.
class Ipc356CommandTest : public ShellTest {
protected:
    void TearDown() override
    {
        // The imported nets are global, so they are deleted here; otherwise the cancel test could
        // find those of an earlier import.
        DeleteExternalNets();
        ShellTest::TearDown();
    }
    std::string NetlistFile()
    {
        char line[96];
        // The record has fixed columns: 3 for the type, 14 for the net name and 21 blanks, so A01
        // starts in column 39. The coordinates have a sign and six digits: 100 becomes X+000100
        // and 0 becomes Y+000000.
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

namespace {

class Ipc356MidPointExportTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_settings.OutFile = m_folder / "mid.ipc";
        m_settings.DrillLayer = -1;
        // Only the mid-point marking is switched on; the other optional parts are off.
        m_settings.Ipc.IdentifyMidPoints = 1;
        m_settings.Ipc.IncludeAdjacencyInfo = 0;
        m_settings.Ipc.IncludeConductorInfo = 0;
        m_settings.Ipc.IncludeComponentInfo = 0;
        m_settings.Ipc.IncludeSoldermaskInfo = 0;
        // A pad that copper leaves two ways and one it leaves one way.
        CLayer* top = m_table->GetLayer(0);
        // MID sits at 0 with draws to 100000 and -100000, so copper leaves it on two sides. END
        // sits at 500000 with one draw to 600000 and is the end of its track.
        for (const auto& [net, x] : {std::pair{"MID", 0}, std::pair{"END", 500000}}) {
            top->AddDraw(TPt<int>(x, 0), TPt<int>(x + 100000, 0), 10, 0, StringId(net), 0, false);
            if (x == 0)
                top->AddDraw(TPt<int>(x, 0), TPt<int>(x - 100000, 0), 10, 0, StringId(net), 0, false);
            top->AddFlash(TPt<int>(x, 0), 20, 0, StringId(net), 0, false);
        }
        m_apertures->SetShape(20, ApShapeRound, 60000, 60000, 0, -1);
    }
    // Returns the first line that begins with the given text, or an empty string if none does or
    // the file is missing. Callers check the length before they index into the result.
    std::string Record(const std::string& start) const
    {
        std::ifstream in(m_settings.OutFile);
        std::string line;
        while (std::getline(in, line))
            if (line.compare(0, start.size(), start) == 0)
                return line;
        return "";
    }

    tagNETLIST_SETTINGS m_settings;
};

TEST_F(Ipc356MidPointExportTest, TheExportWritesTheMidPointsItFinds)
{
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(ExportIPC356(m_settings, 1745));
    ASSERT_GE(Record("327MID").size(), 32u);
    // Index 31 is column 32 of the record, which holds M for a mid point and a blank for any
    // other.
    EXPECT_EQ(Record("327MID")[31], 'M');
    ASSERT_GE(Record("327END").size(), 32u);
    EXPECT_EQ(Record("327END")[31], ' ');
    EXPECT_FALSE(LogHas("Unable to set mid point information"));
}

TEST_F(Ipc356MidPointExportTest, WithoutTopOrBottomTheMarksCannotBeSet)
{
    // Turns the layer that holds the pads into an inner one, which leaves the export unable to set
    // the marks.
    m_table->GetLayer(0)->Type = LT_INNER;
    // A macro logs it and goes on; at the desk No ends the export before any file is written.
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(ExportIPC356(m_settings, 1745));
    EXPECT_TRUE(LogHas("Unable to set mid point information"));
    // Removes the file of the macro run; otherwise the last check could not tell that the refused
    // export wrote nothing.
    std::remove(m_settings.OutFile.c_str());
    GetDesignEnv().MacroRunning = 0;
    HeadlessUiPort().PushAnswer(IdOk);
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(ExportIPC356(m_settings, 1745));
    bool asked = false;
    // Looks through all the boxes for the question, so its place among them does not matter.
    for (const HeadlessMessageRecord& m : Boxes())
        asked |= m.request.text == "Unable to set mid point information, continue with export?";
    EXPECT_TRUE(asked);
    EXPECT_FALSE(std::ifstream(m_settings.OutFile).good());
}

}  // namespace
