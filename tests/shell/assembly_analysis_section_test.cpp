// The device-spacing set-up in the design file: written after the blocks and before the layer
// data, read back into the design's set-up with its parts found by name; a design that never had
// one writes no section, and a new design starts without checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "analysis/assembly/AssemblyDialog.h"
#include "analysis/assembly/AssemblySetup.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "shell/AssemblyAnalysisCommand.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

// The section belongs to the main design only.
class AssemblyAnalysisSectionTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        // The base fixture must be set up first. Its own table is then replaced as the current one
        // by the main design, emptied and given layers, because the section is written for the
        // main design only.
        ShellTest::SetUp();
        m_design = GetMainLayerTable();
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        SetCurrentLayerTable(m_design);
    }
    void TearDown() override
    {
        m_design->Reset(0);
        // Makes the fixture's table current again before the base class tears down, so the main
        // design is not left as the current table.
        SetCurrentLayerTable(m_table.get());
        ShellTest::TearDown();
    }
    // Builds a part by feeding its text form to Read, one line per callback. The callback returns
    // false once the three lines are used up, which tells the reader that the input has ended.
    void AddPart(int id, const std::string& name)
    {
        auto* part = new CPartBlock(m_design);
        const std::vector<std::string> lines = {"Id " + std::to_string(id), "RefDes " + name, "$End"};
        std::size_t next = 0;
        ASSERT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        m_design->RegisterBlock(part);
    }
    std::string Saved()
    {
        CDesignFileContext out(m_design);
        return DesignFileText(out);
    }
    CLayerTable* m_design = nullptr;
};

TEST_F(AssemblyAnalysisSectionTest, WrittenBetweenBlocksAndLayerDataAndReadBack)
{
    AddPart(1, "R1");
    AddPart(2, "R2");
    AddPart(3, "U1");
    CAASetup& setup = DesignAssemblySetup();
    // The largest 32-bit signed value, so the limit is tested at the top of its range.
    setup.maxErrors = 2147483647;
    // The spacing is written in hexadecimal: 50800 is 12*4096 + 6*256 + 7*16, which gives the c670
    // expected in the text below.
    CAACheck* check = setup.AddCheck("Check_1", AA_OUTLINE_TO_OUTLINE, 50800);
    check->checkees.AddId(1);
    check->checkees.AddId(3);
    check->checkers.AddAllParts(*m_design);
    // A disabled check makes the round trip cover the Off state as well as On.
    setup.AddCheck("Off one", AA_PIN_TO_PIN, 7)->enabled = false;
    // This must be a copy: setup refers to the design's own object, which is reset before the
    // read.
    const CAASetup before = setup;
    const std::string text = Saved();
    const std::size_t blocks = text.find("$Blocks\n");
    const std::size_t section = text.find("$AssemblyAnalysis\nMaxErrors\t2147483647\n");
    const std::size_t layers = text.find("$LayerData\n");
    ASSERT_NE(section, std::string::npos) << text;
    EXPECT_LT(blocks, section);
    EXPECT_LT(section, layers);
    EXPECT_NE(text.find("Check:\t\"Check_1\", \"Outline to Outline\", c670, On\n"), std::string::npos);
    // Both the set-up and the parts are cleared, so an equal result can come only from the text.
    // The blocks stand ahead of the section, so the parts exist again when their names are looked
    // up.
    setup.Reset();
    m_design->Reset(0);
    CDesignFileContext in(m_design);
    ASSERT_EQ(ReadDesignText(in, text), 1);
    EXPECT_TRUE(DesignAssemblySetup() == before);
    const std::string again = Saved();
    // Cuts out the text from the section's heading up to the layer data, so the second save is
    // compared on this section alone.
    const auto Section = [](const std::string& t) {
        const std::size_t at = t.find("$AssemblyAnalysis\n");
        return t.substr(at, t.find("$LayerData\n") - at);
    };
    EXPECT_EQ(Section(again), Section(text));
}

TEST_F(AssemblyAnalysisSectionTest, NoSetupNoSectionAndANewDesignStartsEmpty)
{
    EXPECT_EQ(Saved().find("$AssemblyAnalysis"), std::string::npos);
    DesignAssemblySetup().AddCheck("Check_1", AA_PIN_TO_PIN, 50800);
    NewDesignDataReset();
    EXPECT_EQ(DesignAssemblySetup().CheckCount(), 0);
}

TEST_F(AssemblyAnalysisSectionTest, ADamagedSectionKeepsTheChecksBeforeTheDamage)
{
    DesignAssemblySetup().AddCheck("Good", AA_PIN_TO_PIN, 50800);
    std::string text = Saved();
    // The inner find skips to the section, so this is the first $End after its heading. The bad
    // check is inserted there, behind the good one.
    const std::size_t end = text.find("$End", text.find("$AssemblyAnalysis"));
    ASSERT_NE(end, std::string::npos);
    text.insert(end, "Check:\t\"Bad\", \"Pin to Pin\", 1, On\n\tCheckee: What\n");
    DesignAssemblySetup().Reset();
    CDesignFileContext in(m_design);
    // The read as a whole still succeeds; the damage costs only the check it occurs in.
    ASSERT_EQ(ReadDesignText(in, text), 1);
    ASSERT_EQ(DesignAssemblySetup().CheckCount(), 1);
    EXPECT_EQ(DesignAssemblySetup().GetFirstCheck()->name, "Good");
    EXPECT_TRUE(LogHas("The $AssemblyAnalysis section is damaged: 1 checks read"));
}

}  // namespace

// The command: the dialog's Run runs the set-up; a run without errors says so.
namespace {

struct RunDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowAssemblyAnalysis(CAssemblyAnalysisDlg& d) override
    {
        ++shown;
        // With run false, the && stops before d.Run(), as if the user had closed the dialog; shown
        // counts the call either way.
        return run && d.Run();
    }
    int shown = 0;
    bool run = true;
};

TEST_F(AssemblyAnalysisSectionTest, TheCommandRunsOnRunOnly)
{
    RunDialogs dialogs;
    SetWindowDialogs(&dialogs);
    DesignAssemblySetup().AddCheck("Check_1", AA_PIN_TO_PIN, 50800);
    for (bool run : {false, true}) {
        dialogs.run = run;
        // Clears the log on each pass, so a message found afterwards belongs to that pass.
        ResetLogList();
        EXPECT_EQ(AssemblyAnalysisCommand(), run);
        EXPECT_EQ(LogHas("Assembly Analysis completed, no errors found."), run);
    }
    RunCommandOperation(3196, 0);
    // Two showings from the loop and one from the command number make three.
    EXPECT_EQ(dialogs.shown, 3);
    // dialogs is a local object, so the registered pointer must be dropped before it goes out of
    // scope.
    SetWindowDialogs(nullptr);
}

}  // namespace
