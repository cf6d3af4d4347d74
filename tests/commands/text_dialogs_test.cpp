// The text dialogs' model: sizes completed on Apply, fields rewritten on leaving them, the Width
// edit only for stroke fonts, and the spacings kept x 10,000 in the settings file.
#include <gtest/gtest.h>

#include "appsvc/Env.h"
#include "commands/edit/AddText.h"
#include "commands/edit/TextDialogs.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "model/TextItem.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class TextDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        GetDesignEnv().Units = 0;
        GetDesignEnv().ViewMetric = 0;
        GetDesignEnv().Precision = 3;
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"text-dialogs"};
    tagTEXT m_settings;
};

}  // namespace

TEST_F(TextDialogsTest, ApplyCompletesTheSizesAndStoresTheFields)
{
    CTextDlg dialog(m_settings, false, false);
    dialog.Open();
    dialog.Height = "0";
    dialog.Width = "0";
    dialog.Text = "A\r\nB";
    ASSERT_TRUE(dialog.Apply());
    EXPECT_EQ(254000, m_settings.Height);
    EXPECT_EQ(254000, m_settings.Width);
    EXPECT_EQ(1, m_settings.Pending);
    dialog.Height = "0.2";
    dialog.Width = "0";
    dialog.Apply();
    EXPECT_EQ(508000, m_settings.Width);

    // A spacing shows two decimals once left; Apply stores what the field then holds.
    dialog.LineSpacing = "1.237";
    dialog.LeaveField(260);
    EXPECT_EQ("1.24", dialog.LineSpacing);
    dialog.Apply();
    EXPECT_DOUBLE_EQ(1.24, m_settings.LSpace);
    dialog.Rotation = "44.6";
    dialog.LeaveField(210);
    EXPECT_EQ("45", dialog.Rotation);
    // The text goes through the text file and comes back at the next opening.
    CTextDlg again(m_settings, true, false);
    again.Open();
    EXPECT_EQ("A\r\nB", again.Text);
}

TEST_F(TextDialogsTest, OnlyAStrokeFontTakesAWidth)
{
    tagSTROKEFONT font;
    font.Name = StringId(kStrokeStandard);
    GetEnvironment().AddStrokeFont(font);
    CTextDlg dialog(m_settings, true, false);
    dialog.Open();
    dialog.Font = kStrokeStandard;
    EXPECT_TRUE(dialog.WidthEnabled());
    dialog.Apply();
    EXPECT_EQ(1, m_settings.FontType);
    dialog.Font = "DejaVu Sans";
    EXPECT_FALSE(dialog.WidthEnabled());
    dialog.Apply();
    EXPECT_EQ(2, m_settings.FontType);
}

TEST_F(TextDialogsTest, SpacingsAreKeptTimesTenThousand)
{
    m_settings.LSpace = 1.5;
    m_settings.CSpace = 1.25;
    SaveTextSettings(m_settings, "Add Text Settings");
    EXPECT_EQ(15000, AppSettings().GetInt("Add Text Settings", "LSpace", 0));
    EXPECT_EQ(12500, AppSettings().GetInt("Add Text Settings", "CSpace", 0));
    tagTEXT read;
    LoadTextSettings(read, "Add Text Settings");
    EXPECT_DOUBLE_EQ(1.5, read.LSpace);
    // The modify form never writes the settings file.
    m_settings.LSpace = 2.0;
    CTextDlg modify(m_settings, true, false);
    modify.CloseAndSave();
    EXPECT_EQ(15000, AppSettings().GetInt("Add Text Settings", "LSpace", 0));
    CTextDlg redline(m_settings, false, true);
    EXPECT_EQ("Add Redline Text Settings", redline.GetSettingsSection());
    EXPECT_EQ("AddRedlineDialogPos", redline.GetPositionKey());
}

TEST_F(TextDialogsTest, EditTextsModifyFormChangesACopyAndTheSettingsComeBack)
{
    tagTEXT& settings = m_settings;
    settings.TempFilePath = m_folder / "edit.txt";
    settings.Height = 12345;
    CDbText item(10);
    item.AddLine("OLD");
    item.AddLine("LAST");
    item.SetHeight(50000);
    item.SetTextWidth(50000);
    std::string shown;
    bool modify = false;
    std::unique_ptr<CDbText> edited = EditTextItem(item, settings, [&](CTextDlg& dialog) {
        shown = dialog.Text;
        modify = dialog.Modify();
        // The item's look is the dialog's.
        EXPECT_EQ(settings.Height, 50000);
        dialog.Text = "NEW1\r\nNEW2";
        dialog.Height = "0.2";
        return true;
    });
    ASSERT_NE(nullptr, edited);
    EXPECT_TRUE(modify);
    EXPECT_EQ("OLD\r\nLAST", shown);
    EXPECT_EQ((std::vector<std::string>{"NEW1", "NEW2"}), edited->GetLines());
    EXPECT_NE(50000, edited->GetHeight());
    EXPECT_EQ((std::vector<std::string>{"OLD", "LAST"}), item.GetLines());
    EXPECT_EQ(12345, settings.Height);
    // Cancel: no copy, the settings as they were.
    EXPECT_EQ(nullptr, EditTextItem(item, settings, [](CTextDlg&) { return false; }));
    EXPECT_EQ(12345, settings.Height);
}
