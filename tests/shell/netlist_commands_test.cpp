// The netlist commands through the dispatcher: generation, its macro line and the check that
// finds the netlist in sync afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "ShellFixture.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "netlist/NetlistCheck.h"
#include "netlist/extract/NetlistDialogs.h"
#include "netshared/NetList.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"

namespace {

using shelltest::ShellTest;

TEST_F(ShellTest, NetlistGenerateCommandGeneratesWithoutAQuestion)
{
    for (int n : {1679, 1868, 2540, 2555, 2560, 2567})
        EXPECT_TRUE(HasCommandOperation(n)) << n;
    CLayer* top = m_table->GetLayer(0);
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(top->AddDraw(TPt<int>(0, 0), TPt<int>(100000, 0), 11, 0, 0, 0, false));
    m_table->GetLayer(1)->Type = LT_UNDEFINED;
    GetDesignEnv().Netlists[0].DrillLayer = -1;
    DispatchCommand(2540);
    EXPECT_NE(m_table->netId, 0);
    EXPECT_EQ(GetNets(*m_table).GetCount(), 1);
    HeadlessUiPort().Clear();
    EXPECT_TRUE(EnsureNetlist(*m_table, 2560, true, -1, false));
    EXPECT_TRUE(Boxes().empty());
}

// A view that counts how often each netlist dialog was shown and answers OK.
class CountingNetlistDialogs final : public INetlistDialogs {
public:
    bool ShowGeneration(CNetlistGenerationModel&) override
    {
        ++generations;
        return true;
    }
    bool ShowSave(CNetlistSaveModel&) override { return true; }
    bool ShowNetTypes(CNetTypesModel&) override { return false; }
    bool ShowAotExport(CAotExportModel&) override { return false; }
    void RefreshDataTree() override {}
    int generations = 0;
};

// One OK is enough: the command shows "Netlist Generation" once and generates.
TEST_F(ShellTest, NetlistGenerateCommandShowsItsDialogOnce)
{
    CLayer* top = m_table->GetLayer(0);
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    m_table->GetLayer(1)->Type = LT_UNDEFINED;
    GetDesignEnv().Netlists[0].DrillLayer = -1;
    CountingNetlistDialogs view;
    SetNetlistDialogs(&view);
    DispatchCommand(2540);
    SetNetlistDialogs(nullptr);
    EXPECT_EQ(view.generations, 1);
    EXPECT_NE(m_table->netId, 0);
}

// What Netlist Generation and Netlist Save record is a NETLIST block that sets the same netlist
// settings again and runs the same step; the status tells the job that it worked.
TEST_F(ShellTest, RecordedNetlistCommandsReplayFromTheirBlocks)
{
    // The program's macro library, whose status the macro reads.
    SetMacroLibrary(macros.previous);
    CLayer* top = m_table->GetLayer(0);
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(top->AddDraw(TPt<int>(0, 0), TPt<int>(100000, 0), 11, 0, 0, 0, false));
    m_table->GetLayer(1)->Type = LT_UNDEFINED;
    tagNETLIST_SETTINGS& settings = GetDesignEnv().Netlists[0];
    settings.DrillLayer = -1;
    settings.OutFile = m_folder / "board.net";
    settings.IntDigits = 3;
    settings.DecDigits = 4;
    settings.Metric = 1;
    settings.Flags = 0x8000u | 0x2u;
    struct Case {
        int command;
        const char* go;
    } cases[] = {{2540, "\tGO\t\t0\n"}, {2560, "\tGO\t\t1\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        MacroRecorderState().text.clear();
        SetMacroRecording(true);
        HeadlessUiPort().PushAnswer(IdYes);  // Netlist Save: "Replace existing ...?"
        DispatchCommand(c.command);
        SetMacroRecording(false);
        const std::string recorded = MacroRecorderState().text;
        ASSERT_EQ(recorded.rfind("NETLIST\n", 0), 0u) << recorded;
        EXPECT_NE(recorded.find(std::string(c.go) + "END\n"), std::string::npos) << recorded;
        EXPECT_EQ(recorded.find("Unhandled"), std::string::npos) << recorded;

        // Another netlist state and other settings: the block puts back what the command had.
        ClearNetlist(*m_table, false);
        std::filesystem::remove(settings.OutFile);
        const tagNETLIST_SETTINGS before = settings;
        settings.OutFile = m_folder / "elsewhere.net";
        settings.IntDigits = 2;
        settings.DecDigits = 3;
        settings.Metric = 0;
        settings.Flags = 0x4000u;
        LoadMacroText("MACRO Main\nSETGLOBAL $status = -1\n" + recorded + "SET $status = $$STATUS\nENDMACRO\n",
                      m_folder / "replay.mac");
        ASSERT_EQ(1, RunMacroByName("Main"));
        EXPECT_EQ(0, LastMacroError()) << LastMacroErrorMessage();
        EXPECT_EQ(settings.OutFile, before.OutFile);
        EXPECT_EQ(settings.IntDigits, 3);
        EXPECT_EQ(settings.DecDigits, 4);
        EXPECT_EQ(settings.Metric, 1);
        EXPECT_EQ(settings.Flags, before.Flags);
        EXPECT_EQ(settings.DrillLayer, -1);
        EXPECT_NE(m_table->netId, 0);
        EXPECT_EQ(GetNets(*m_table).GetCount(), 1);
        EXPECT_EQ(std::filesystem::exists(before.OutFile), c.command == 2560);
        ASSERT_GE(FindMacroVariable("status"), 0);
        EXPECT_EQ(GetNumericVariable(FindMacroVariable("status")), 1);
    }
}

}  // namespace
