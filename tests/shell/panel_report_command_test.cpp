// "DocReportPanel": nothing without an advanced panel; with one, the report over a working copy of
// the panel whose images come from the design's panel blocks, while busy and with its prompt; the
// report saved through the scripted file dialog, the design's own record untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "geom/Polygon.h"
#include "model/Block.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/PanelImageReport.h"
#include "shell/PanelReportCommand.h"

namespace {

constexpr int kCommandInch = 2540000;

struct PanelReportDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    void ShowPanelReport(CPanelReportDlg& d) override
    {
        titles.push_back(d.Title());
        prompt = GetPromptLine();
        busy = IsBusy();
        info = d.InfoText();
        d.ClickRow(0);
        for (const auto& r : d.Rows())
            counts.push_back(r.texts[6]);
        if (save)
            saved = d.Save();
    }
    std::vector<std::string> titles, counts;
    std::string prompt, info;
    bool busy = false;
    bool save = false;
    bool saved = false;
};

class PanelReportCommandTest : public shelltest::CommandTest<PanelReportDialogs> {
protected:
    void TearDown() override
    {
        if (!GetDesignEnv().ApReport.TempPath.empty())
            std::filesystem::remove(GetDesignEnv().ApReport.TempPath);
        CommandTest::TearDown();
    }
    // A panel block with instances at the points, its image a 2 x 2 inch square.
    CPanelBlock* Placed(const char* file, const std::vector<TPt<int>>& at)
    {
        auto* block = new CPanelBlock(m_table.get());
        block->GetImage().FileName = file;
        block->GetImage().Layout.Type = LAYOUT_MANUAL;
        m_table->RegisterBlock(block);
        // As a saved block holds them: its laid-out and manual places, those of its instances.
        CImageLayout& layout = block->GetImage().Layout;
        for (const TPt<int>& p : at) {
            EXPECT_NE(m_table->AddInstance(block, CTransform(p, 0, false), p), nullptr);
            layout.Locations.push_back(tagImageLoc{p.x, p.y, 0, false, false});
        }
        layout.ManualLocations = layout.Locations;
        layout.ManualCount = layout.ManualCopies = static_cast<int32_t>(at.size());
        return block;
    }
};

}  // namespace

TEST_F(PanelReportCommandTest, WithoutAnAdvancedPanelNothingOpens)
{
    Placed("a.prdx", {{0, 0}});
    ASSERT_TRUE(RunCommandOperation(kCmdDocReportPanel, 0));
    EXPECT_TRUE(dialogs.titles.empty());
    EXPECT_FALSE(IsBusy());
}

TEST_F(PanelReportCommandTest, TheReportListsThePanelBlocksPlacementsAndSaves)
{
    GetDesignEnv().DesignName = "/boards/panel.prdx";
    CPanelData& own = SetPanelData(*m_table, std::make_unique<CPanelData>());
    own.sizeX = own.sizeY = 10 * kCommandInch;
    Placed("boards\\a.prdx", {{2 * kCommandInch, 2 * kCommandInch}, {5 * kCommandInch, 2 * kCommandInch},
                              {8 * kCommandInch, 2 * kCommandInch}});
    Placed("unplaced.prdx", {});
    const std::string target = m_folder / "panel.rep";
    HeadlessUiPort().PushFileAnswer(target);
    dialogs.save = true;
    ASSERT_TRUE(RunCommandOperation(kCmdDocReportPanel, 0));
    ASSERT_EQ(dialogs.titles, std::vector<std::string>{"Panel Report - /boards/panel.prdx"});
    EXPECT_EQ(dialogs.prompt, "Panel Report: generating ...");
    EXPECT_TRUE(dialogs.busy);
    // The block without an instance is hidden: neither listed nor counted (3 x 4 square inches).
    EXPECT_NE(dialogs.info.find("Total Utilization: 12.0%"), std::string::npos) << dialogs.info;
    EXPECT_EQ(dialogs.counts, (std::vector<std::string>{"3", "1", "2", "3"}));
    EXPECT_TRUE(dialogs.saved);
    std::ifstream in(target);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("Panel Report for design: /boards/panel.prdx\n", 0), 0u) << text.str();
    EXPECT_NE(text.str().find("a.prdx"), std::string::npos);
    EXPECT_EQ(text.str().find("unplaced.prdx"), std::string::npos);
    // Afterwards: not busy, the prompt cleared, the design's own record without images.
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(GetPrompt(), "");
    EXPECT_TRUE(GetPanelData(*m_table)->images->empty());
}
