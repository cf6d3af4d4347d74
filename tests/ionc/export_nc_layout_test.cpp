// The Export NC dialog's list columns and window place between runs.
#include <gtest/gtest.h>

#include "NcReaderFixture.h"
#include "io/gerber/FileFormat.h"
#include "io/nc/NcExportDialog.h"
#include "platform/Settings.h"

using ExportNCLayoutTest = NcReaderTest;

TEST_F(ExportNCLayoutTest, SavedWidthsAndPlaceReplaceTheDefaultsAndOkWritesThemBack)
{
    // Saved widths are read up to the first thing that is not a number, with blanks or commas
    // between them. Columns not reached keep their default: "90 40" leaves the third at 60.
    const struct {
        const char* saved;
        int widths[3];
    } cases[] = {
        {"", {160, 160, 60}},
        {"80, 70,30", {80, 70, 30}},
        {"90 40", {90, 40, 60}},
        {"x 1 2", {160, 160, 60}},
    };
    tagFILEFORMAT format;
    for (const auto& c : cases) {
        AppSettings().PutString("Settings", "ExportNCFileList Columns", c.saved);
        CExportNCDlg dialog(*m_design, tagNCEXPORTOPTIONS{}, format);
        // The defaults grow with baseWidth: 16 and 6 times 10 give 160 and 60.
        dialog.baseWidth = 10;
        dialog.Open();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dialog.layout.widths[i], c.widths[i]) << c.saved << " column " << i;
    }
    EXPECT_STREQ(tagNCEXPORTLAYOUT::ColumnTitle(0), "Filename");

    AppSettings().PutString("Settings", "ExportNCDialogPos", "10 20 300 200");
    // The unreadable "x 1 2" is still stored, so the defaults apply; 128 and 48 below are 16 and 6
    // times 8, as baseWidth is left alone here.
    CExportNCDlg dialog(*m_design, tagNCEXPORTOPTIONS{}, format);
    dialog.Open();
    ASSERT_TRUE(dialog.layout.hasPlace);
    EXPECT_EQ(dialog.layout.width, 300);
    dialog.layout.widths[1] = 55;
    dialog.layout.left = 15;
    dialog.OnOK();
    EXPECT_EQ(AppSettings().GetString("Settings", "ExportNCFileList Columns"), "128 55 48 ");
    EXPECT_EQ(AppSettings().GetString("Settings", "ExportNCDialogPos"), "15 20 300 200");
}
