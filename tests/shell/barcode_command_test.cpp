// Add > Barcode through its command number: the dialog's choice becomes a custom aperture and the
// current D-code, and Add Flash places it; a cancelled dialog leaves the aperture list alone.
#include <gtest/gtest.h>

#include <vector>

#include "ShellFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/StrokeFont.h"
#include "apertures/barcode/BarcodeDialog.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "shell/AddPointCommands.h"
#include "shell/BarcodeCommand.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/WindowDialogs.h"

namespace {

// Runs the barcode command with a scripted dialog that first toggles previews, then either cancels
// or enters a type and data and accepts. The tests then read the aperture list, the current D-code
// and the active command to see what the dialog left behind. Only the accepted, valid symbol leads
// on to a flash on layer 0.
struct BarcodeDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowBarcode(barcode::CBarCodeDialog& dialog) override
    {
        ++opened;
        // The inverted choice goes on, off, on, off, so it ends off before the type is set.
        for (int i = 0; i < 4; ++i)
            dialog.InvertedClicked(i % 2 == 0);  // previews
        // Cancelling only after the previews lets the test see whether they left anything in the
        // aperture list.
        if (!ok)
            return false;
        dialog.TypeChanged(type);
        dialog.mixedData = data;
        // The data is set straight into the field, so the handler for leaving it is called by hand
        // before accepting.
        dialog.DataLeft();
        dialog.Accept();
        // True is returned whatever came of Accept(), so the command itself has to cope with data
        // that makes no symbol.
        return true;
    }
    bool ok = true;
    int type = 2, opened = 0;
    std::string data = "PX-150";
};

class BarcodeCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        LoadStrokeFonts(PRADELIX_TEST_DATA "/../../resources");
        SetWindowDialogs(&dialogs);
        GetDesignEnv().ActiveLayer = 0;
        // A known starting code: a value other than 10 afterwards shows that the command changed
        // it.
        GetDesignEnv().CurrentDcode = 10;
    }
    void TearDown() override
    {
        // Add Flash is still active after the accepted case, so it is ended before the dialogs and
        // the fixture's tables go.
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    std::vector<int> FlashCodes()
    {
        std::vector<int> out;
        CLayer* l = m_table->GetLayer(0);
        l->ResetBrowser(false);
        for (CDbItem* item = l->BrowseNext(); item; item = l->BrowseNext())
            if (item->GetType() == ITEM_FLASH)
                out.push_back(item->GetDCodeValue());
        return out;
    }
    BarcodeDialogs dialogs;
};

}  // namespace

TEST_F(BarcodeCommandTest, OkMakesTheApertureCurrentAndFlashesIt)
{
    DispatchCommand(kCmdAddBarcode);
    ASSERT_EQ(dialogs.opened, 1);
    // The previews are gone; the command's own symbol is the one definition.
    EXPECT_EQ(m_apertures->CountCustomAps(true), 1);
    const int d = GetDesignEnv().CurrentDcode;
    ASSERT_NE(d, 10);
    EXPECT_EQ(m_apertures->GetShape(d), ApShapeCustom);
    ASSERT_TRUE(IsCommandActive());
    Type(254000, 254000);
    // Comparing the whole list also proves that the typed point placed exactly one flash.
    EXPECT_EQ(FlashCodes(), std::vector<int>{d});
}

TEST_F(BarcodeCommandTest, CancelLeavesEveryDcodeAndDefinition)
{
    dialogs.ok = false;
    // Taken before the command runs, so a code still held by a preview would show as a different
    // next free one.
    const int free = m_apertures->GetFreeDCode();
    DispatchCommand(kCmdAddBarcode);
    ASSERT_EQ(dialogs.opened, 1);
    EXPECT_EQ(m_apertures->CountCustomAps(true), 0);
    EXPECT_EQ(m_apertures->GetFreeDCode(), free);
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 10);
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(BarcodeCommandTest, ASymbolThatCannotBeMadeStartsNothing)
{
    dialogs.data = std::string(200, 'A');  // beyond 48 x 48
    DispatchCommand(kCmdAddBarcode);
    EXPECT_EQ(m_apertures->CountCustomAps(true), 0);
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 10);
    EXPECT_FALSE(IsCommandActive());
}
