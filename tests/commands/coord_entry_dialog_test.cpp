// The coordinate entry box's model: absolute and relative entry against the last point taken,
// the design's origin offset, the stored place of the box and the fields read and rewritten.
#include <gtest/gtest.h>

#include "support/Units.h"

#include "appsvc/Env.h"
#include "commands/add/CoordEntryDialog.h"
#include "commands/add/PointEntry.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class CoordEntryDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        tagDESIGNENV& env = GetDesignEnv();
        env.Units = 0;
        env.ViewMetric = 0;
        env.Precision = 3;
    }
    void TearDown() override { ResetSession(); }

    // Opens the box, types the texts and says OK.
    static CCoordEntryDlg Type(int mode, const std::string& x, const std::string& y)
    {
        CCoordEntryDlg dialog(mode);
        dialog.InitCoordEntryDialog();
        dialog.SetXText(x);
        dialog.SetYText(y);
        dialog.OnOK(10, 20);
        return dialog;
    }

    pxtest::TempFolder m_folder{"coord-entry-dialog"};
};

}  // namespace

TEST_F(CoordEntryDialogTest, RelativeEntryTwiceWithOneOffsetAdvancesTwice)
{
    SetLastEnteredPoint(kInch, 2 * kInch);
    const CCoordEntryDlg first = Type(kCoordEntryRelative, "0.5", "-0.25");
    EXPECT_EQ("Relative Coordinates", first.Caption());
    EXPECT_EQ(kInch + kInch / 2, GetDesignEnv().AbsCoords.x);
    EXPECT_EQ(2 * kInch - kInch / 4, GetDesignEnv().AbsCoords.y);

    // The second box shows the offset used the first time; OK on it moves on by it again.
    CCoordEntryDlg second(kCoordEntryRelative);
    second.InitCoordEntryDialog();
    EXPECT_EQ("0.500", second.XText());
    EXPECT_EQ("-0.250", second.YText());
    second.OnOK(0, 0);
    EXPECT_EQ(2 * kInch, GetDesignEnv().AbsCoords.x);
    EXPECT_EQ(2 * kInch - kInch / 2, GetDesignEnv().AbsCoords.y);
    EXPECT_EQ(kCoordEntryRelative, LastCoordEntryMode());
}

TEST_F(CoordEntryDialogTest, AbsoluteEntryShowsAndTakesPointsFromTheDesignOrigin)
{
    GetDesignEnv().DesignOffset[0] = kInch;
    GetDesignEnv().DesignOffset[1] = -kInch / 2;
    SetLastEnteredPoint(kInch / 4, kInch);

    CCoordEntryDlg dialog(kCoordEntryAbsolute);
    dialog.InitCoordEntryDialog();
    EXPECT_EQ("Absolute Coordinates", dialog.Caption());
    EXPECT_EQ("1.250", dialog.XText());
    EXPECT_EQ("0.500", dialog.YText());
    // OK on the shown values leaves the point where it was.
    dialog.OnOK(0, 0);
    EXPECT_EQ(kInch / 4, GetDesignEnv().AbsCoords.x);
    EXPECT_EQ(kInch, GetDesignEnv().AbsCoords.y);

    // A typed point is stored less the offset; any mode with bit 0 set is absolute.
    Type(3, "2", "0");
    EXPECT_EQ(kInch, GetDesignEnv().AbsCoords.x);
    EXPECT_EQ(kInch / 2, GetDesignEnv().AbsCoords.y);
    // Relative offsets do not see the origin offset.
    Type(kCoordEntryRelative, "1", "1");
    EXPECT_EQ(2 * kInch, GetDesignEnv().AbsCoords.x);
    EXPECT_EQ(kInch + kInch / 2, GetDesignEnv().AbsCoords.y);
}

TEST_F(CoordEntryDialogTest, TheStoredPlaceNeedsTwoWholeNumbers)
{
    const struct {
        const char* stored;
        bool placed;
    } cases[] = {{"100 200", true}, {"100", false}, {"", false}, {"100 x", false}, {"-5 7", true}};
    for (const auto& c : cases) {
        AppSettings().PutString("Settings", "AbsCoordPos", c.stored);
        CCoordEntryDlg dialog(kCoordEntryAbsolute);
        dialog.InitCoordEntryDialog();
        EXPECT_EQ(c.placed, dialog.Place().has_value()) << c.stored;
    }
    AppSettings().PutString("Settings", "AbsCoordPos", "100 200");
    CCoordEntryDlg dialog(kCoordEntryAbsolute);
    dialog.InitCoordEntryDialog();
    ASSERT_TRUE(dialog.Place());
    EXPECT_EQ(TPt<int>(100, 200), *dialog.Place());

    // OK and Cancel both keep the box's place; Cancel changes nothing else.
    SetLastEnteredPoint(7, 8);
    dialog.SetXText("5");
    dialog.OnCancel(30, 40);
    EXPECT_EQ("30 40", AppSettings().GetString("Settings", "AbsCoordPos"));
    EXPECT_EQ(7, GetDesignEnv().AbsCoords.x);
    Type(kCoordEntryAbsolute, "0", "0");
    EXPECT_EQ("10 20", AppSettings().GetString("Settings", "AbsCoordPos"));
}

TEST_F(CoordEntryDialogTest, FieldsAreReadAsTheProgramWillUseThem)
{
    CCoordEntryDlg dialog(kCoordEntryAbsolute);
    dialog.InitCoordEntryDialog();
    dialog.SetXText("1.23456");
    dialog.NormalizeField(kCoordEntryFieldX);
    EXPECT_EQ("1.235", dialog.XText());
    // A text that is no number stays as typed in the field and counts as 0 on OK; a leading
    // number counts as itself.
    dialog.SetYText("abc");
    dialog.NormalizeField(kCoordEntryFieldY);
    EXPECT_EQ("abc", dialog.YText());
    dialog.SetXText(" 2.5mm");
    dialog.OnOK(0, 0);
    EXPECT_EQ(kInch * 5 / 2, GetDesignEnv().AbsCoords.x);
    EXPECT_EQ(0, GetDesignEnv().AbsCoords.y);
}
