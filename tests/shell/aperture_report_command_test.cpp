// Documentation > Reports > Apertures through the dispatcher: nothing without a window; with one
// the program's report writer fills the model of all layers before the window shows it.
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "commands/edit/ApReport.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

struct ApertureReportDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    void ShowApertureReport(CApReportModel& model) override
    {
        for (const auto& row : model.Rows())
            shown.push_back(row.texts[0] + " " + row.texts[4] + " " + row.texts[5]);
        layer = GetDesignEnv().ApReport.Layer;
    }
    std::vector<std::string> shown;
    int layer = -2;
};

class ApertureReportCommandTest : public shelltest::ShellTest {};

TEST_F(ApertureReportCommandTest, TheWindowShowsTheReportOfAllLayers)
{
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    m_table->GetLayer(2)->AddDraw(TPt<int>(0, 0), TPt<int>(100, 0), 11, 0, 0, 0, false);
    GetDesignEnv().ApReport.Layer = 2;
    DispatchCommand(1210);
    EXPECT_EQ(GetDesignEnv().ApReport.Layer, 2);  // no window: nothing ran

    ApertureReportDialogs dialogs;
    SetWindowDialogs(&dialogs);
    DispatchCommand(1210);
    SetWindowDialogs(nullptr);
    EXPECT_EQ(dialogs.layer, -1);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"D10 1 0", "D11 0 1", "Totals: 1 1"}));
}

}  // namespace
