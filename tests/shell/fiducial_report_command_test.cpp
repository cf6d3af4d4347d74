// Assembly > Fiducials > Report... through the dispatcher: the report is made and read back before
// the window shows it; a design without fiducials says so and the window shows an empty list.
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "assembly/parts/FiducialReport.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "shell/Dispatcher.h"
#include "shell/WindowDialogs.h"
#include "support/ShownTexts.h"

namespace {

// Puts a scripted window in place of the report dialog and sends command 3155 through the
// dispatcher twice, first on a design without fiducials and then after a flash on layer 0 has been
// marked as one. The window copies the rows and the caption out of the model while it is being
// shown, so the checks after the dispatch need nothing from the model itself.
struct FiducialReportDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    void ShowFiducialReport(CFiducialReportModel& model) override
    {
        ++opened;
        // Rows pile up over successive openings. The single row expected at the end therefore also
        // proves that the first opening added none.
        for (const FiducialReportCells& row : model.Rows())
            shown.push_back(row[0] + " " + row[1] + " " + row[2]);
        caption = model.Caption();
    }
    int opened = 0;
    std::vector<std::string> shown;
    std::string caption;
};

class FiducialReportCommandTest : public shelltest::ShellTest {};

TEST_F(FiducialReportCommandTest, TheWindowShowsTheDesignsFiducials)
{
    m_table->GetLayer(0)->Type = LT_TOP;
    FiducialReportDialogs dialogs;
    SetWindowDialogs(&dialogs);
    // Drops texts left over from setup, so the comparison below sees only what this command
    // showed.
    pxtest::TakeShownTexts();
    DispatchCommand(3155);
    EXPECT_EQ(dialogs.opened, 1);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"No fiducials in this design."});

    CLayer* top = m_table->GetLayer(0);
    ASSERT_TRUE(top->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    // A new flash takes the last slot, hence count - 1, and the cast holds because AddFlash has
    // just made the item.
    static_cast<CDbFlash*>(top->GetSlot(top->GetSlotCount() - 1)->item)->SetBoardFiducial("BRD_1");
    DispatchCommand(3155);
    SetWindowDialogs(nullptr);
    EXPECT_EQ(dialogs.opened, 2);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"BRD_1 Board Top"});
    // rfind with position 0 is a prefix test; what follows the colon is left open.
    EXPECT_EQ(dialogs.caption.rfind("Fiducials on Top and Bottom: ", 0), 0u);
}

}  // namespace
