// The "HPGL Import" dialog model: pen fields, the question for pens without size, OK and Cancel.
#include <gtest/gtest.h>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "io/hpgl/ImportHpglDialog.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Drives the import dialog's model without a window: a test sets the environment's HpglIn, loads
// the dialog with OnInitDialog, types into penTexts and calls PenFieldLeft as a field losing focus
// would. OnOK then decides whether the settings go back to the environment. Its question is
// answered from a queue in the headless UI port.
class ImportHpglDialogTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_dir); }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_dir{"hpgldlg"};
};

}  // namespace

TEST_F(ImportHpglDialogTest, LoadsTheEnvironmentsSettings)
{
    GetDesignEnv().HpglIn.SmallPlotSize = 1;
    CImportHPGLDlg d;
    d.OnInitDialog();
    EXPECT_EQ(d.plotSizeIndex, 0);
    // Pen sizes rise by 2540 from first to last here: 25400 + 7 * 2540 = 43180 for pen index 7.
    EXPECT_EQ(d.penTexts[0], FormatCoord(25400));
    EXPECT_EQ(d.penTexts[7], FormatCoord(43180));
}

TEST_F(ImportHpglDialogTest, PenFieldsReadNumbers)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {{"0.02", 0.02}, {"abc", 0.0}, {"  7x", 7.0}, {"", 0.0}};
    // Leading blanks and trailing letters are tolerated, so "  7x" gives 7, while a text without a
    // number gives 0. Leaving the field also rewrites it from the stored size.
    for (const auto& c : cases) {
        CImportHPGLDlg d;
        d.OnInitDialog();
        d.penTexts[2] = c.text;
        d.PenFieldLeft(2);
        EXPECT_EQ(d.settings.PenSizes[2], UserToDbUnits(c.value, false)) << c.text;
        EXPECT_EQ(d.penTexts[2], FormatCoord(d.settings.PenSizes[2]));
    }
}

TEST_F(ImportHpglDialogTest, PenWithoutSizeAsksOnce)
{
    // No keeps the dialog open and stores nothing; Yes takes the environment's size.
    for (int answer : {IdNo, IdYes}) {
        // The Yes run stores its settings, so both runs start from defaults. The answer must be
        // queued before OnOK asks.
        GetDesignEnv().HpglIn = tagHPGLIN();
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(answer);
        CImportHPGLDlg d;
        d.OnInitDialog();
        // Two pens end up at size 0, one through unreadable text and one through a typed zero, but
        // only one question may appear.
        d.penTexts[1] = "letters";
        d.PenFieldLeft(1);
        d.penTexts[4] = "0";
        d.PenFieldLeft(4);
        d.rotate = true;
        const bool closed = d.OnOK();
        const auto boxes = HeadlessUiPort().Messages();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.text, "Not all pens have been assigned valid sizes.\nContinue?");
        EXPECT_EQ(boxes[0].request.caption, "Confirm");
        EXPECT_EQ(closed, answer == IdYes);
        // Rotate shows whether the settings were stored. The pen sizes read the same either way:
        // No leaves them alone, and Yes replaces the zeros with the environment's values.
        EXPECT_EQ(GetDesignEnv().HpglIn.Rotate, answer == IdYes ? 1 : 0);
        EXPECT_EQ(GetDesignEnv().HpglIn.PenSizes[1], 27940);
        EXPECT_EQ(GetDesignEnv().HpglIn.PenSizes[4], 35560);
    }
}
