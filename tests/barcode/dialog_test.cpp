// The "Define Barcode" dialog: its choices, the rules of its fields, and the previews that leave
// the aperture list as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "apertures/barcode/BarcodeDialog.h"
#include "platform/UiPort.h"
#include "support/Units.h"

using namespace barcode;

namespace {

// The tests drive the dialog without a window: they write its public field strings, call the
// handler a click or a left field would call, and then read the dialog's state, the saved profile
// and the messages kept by the headless port. Typed text is acted on in the handler, so an
// assignment to a field is followed by its "Left" call. The aperture list from the fixture is
// shared with the dialog, and previews put their symbol into it. Aperture 10, defined before each
// test, makes 11 the first free D-code, against which leftovers are measured.
class BarcodeDialogTest : public bctest::BarcodeTest {
protected:
    void SetUp() override
    {
        BarcodeTest::SetUp();
        GetDesignEnv().Units = 0;
        GetDesignEnv().ViewMetric = 0;
        list.SetShape(10, ApShapeRound, 25400, 25400, 0, -1);
    }
    // Nothing is cleared here, so the result holds the warnings of the whole test so far, in the
    // order they were raised. Messages with another caption are passed over.
    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> out;
        for (const HeadlessMessageRecord& r : HeadlessUiPort().Messages())
            if (r.request.caption == "Warning")
                out.push_back(r.request.text);
        return out;
    }
};

}  // namespace

TEST_F(BarcodeDialogTest, CancelAfterManyPreviewsLeavesTheApertureListAsItWas)
{
    {
        // The inner scope ends the dialog's life before the last checks, so they also cover what
        // its destructor does to the list.
        CBarCodeDialog dialog(list);
        dialog.Open();
        for (int i = 0; i < 3; ++i) {
            dialog.TypeChanged(i);
            dialog.InvertedClicked(true);
            dialog.InvertedClicked(false);
        }
        // Three types with three handler calls each make nine previews. Open may add its own,
        // hence the lower bound.
        EXPECT_GE(dialog.previews, 9);
        // One preview's symbol at a time.
        EXPECT_EQ(list.CountCustomAps(true), 1);
        // Aperture 10 is taken and the one preview symbol holds 11, which leaves 12. Symbols left
        // over from earlier previews would push this number up.
        EXPECT_EQ(list.GetFreeDCode(), 12);
        dialog.Cancel();
        // After the end nothing is generated any more.
        dialog.InvertedClicked(true);
    }
    EXPECT_EQ(list.CountCustomAps(true), 0);
    EXPECT_TRUE(list.IsDefined(10));
    EXPECT_EQ(list.GetFreeDCode(), 11);
    // The default of -1 comes back only if no type was written under this key.
    EXPECT_EQ(ProfileGetInt(kBarcodeSection, "Bar Code Type", -1), -1);  // Cancel saves nothing
}

TEST_F(BarcodeDialogTest, OkSavesTheChoiceAndLeavesTheGenerationToTheCommand)
{
    CBarCodeDialog dialog(list);
    dialog.Open();
    // The argument is an index into the list of names, not the stored type number: index 1 is Code
    // 128, which is stored as 2.
    dialog.TypeChanged(1);
    dialog.Accept();
    // Accept takes the preview symbol out again, so the list is clean until the command calls
    // Generate with the chosen code and data.
    EXPECT_EQ(list.CountCustomAps(true), 0);
    ASSERT_NE(dialog.Chosen(), nullptr);
    EXPECT_EQ(dialog.Chosen()->GetType(), kCode128);
    // Code 39 was open: its upper-case text went over to the mixed-case field.
    EXPECT_EQ(dialog.ChosenData(), "ABC123");
    EXPECT_EQ(ProfileGetInt(kBarcodeSection, "Bar Code Type", -1), kCode128);
    EXPECT_EQ(ProfileGetString(kBarcodeSection, "Mixed Case String"), "ABC123");
    EXPECT_GE(dialog.Chosen()->Generate(list, dialog.ChosenData()), 0);
}

TEST_F(BarcodeDialogTest, StoredTypeOpensItsMemberAndQrCodeOpensCode39)
{
    struct Case {
        int stored, index;
    };
    // Stored types 1 to 3 open at the index one lower. 4 and 99 have no entry in the list and fall
    // back to index 0.
    const Case cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {99, 0}};
    for (const Case& c : cases) {
        // The type must be stored before the dialog is built and opened, since each round expects
        // it to show the new value.
        ProfilePutInt(kBarcodeSection, "Bar Code Type", c.stored);
        CBarCodeDialog dialog(list);
        dialog.Open();
        EXPECT_EQ(dialog.typeIndex, c.index) << c.stored;
    }
    EXPECT_EQ(CBarCodeDialog::TypeNames(), (std::vector<std::string>{"Code 39", "Code 128", "Data Matrix (ECC 200)"}));
}

TEST_F(BarcodeDialogTest, SwitchingToCode39CopiesTheDataInCapitals)
{
    ProfilePutInt(kBarcodeSection, "Bar Code Type", kCode128);
    CBarCodeDialog dialog(list);
    dialog.Open();
    EXPECT_FALSE(dialog.upperActive);
    dialog.TypeChanged(0);
    EXPECT_TRUE(dialog.upperActive);
    EXPECT_EQ(dialog.upperData, "ABC123");
    dialog.upperData = "XY-1";
    // Leaving the field is what hands the typed text over; the switch to Code 128 then carries
    // "XY-1" into the mixed-case field.
    dialog.DataLeft();
    dialog.TypeChanged(1);
    EXPECT_EQ(dialog.mixedData, "XY-1");
    EXPECT_EQ(dialog.ActiveData(), "XY-1");
}

TEST_F(BarcodeDialogTest, WidthBelowTheMinimumIsReset)
{
    CBarCodeDialog dialog(list);
    dialog.Open();
    CBarCode& code = dialog.Current();
    // The least width depends on the text to be encoded, so it is asked for with the active data.
    const int least = code.GetMinWidth(dialog.ActiveData());
    // Exactly the minimum must pass without a warning, even after its trip through text and back.
    dialog.width = FormatCoord(least);
    dialog.WidthLeft();
    EXPECT_TRUE(Warnings().empty());
    dialog.width = "0.1";
    dialog.WidthLeft();
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Width is too small, resetting to minimum width."}));
    // The reset reaches both the code object and the text in the field; if only one changed, the
    // two would disagree.
    EXPECT_EQ(code.width, least);
    EXPECT_EQ(dialog.width, FormatCoord(least));
}

TEST_F(BarcodeDialogTest, BarWidthAndHeightMinimums)
{
    CBarCodeDialog dialog(list);
    dialog.Open();
    dialog.SingleBarClicked();
    // The limit itself is allowed: 0.0075 passes and 0.0074, one step lower, is reset.
    dialog.barWidth = "0.0075";
    dialog.BarWidthLeft();
    EXPECT_TRUE(Warnings().empty());
    dialog.barWidth = "0.0074";
    dialog.BarWidthLeft();
    dialog.DimensionsClicked();
    dialog.height = "0.1";
    dialog.HeightLeft();
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Bar width is too small, resetting to minimum size.",
                                                    "Height is too small, resetting to minimum height."}));
    // The bar size set by the reset survives the later change to dimensions mode.
    EXPECT_EQ(dialog.Current().barSize, kBarcodeMinBar);
}

TEST_F(BarcodeDialogTest, RoundIsOfferedForDataMatrixInCellMode)
{
    CBarCodeDialog dialog(list);
    dialog.Open();
    dialog.SingleBarClicked();
    EXPECT_FALSE(dialog.roundEnabled);
    EXPECT_FALSE(dialog.roundCells);
    EXPECT_EQ(dialog.barLabel, "Single Bar Width:");
    dialog.TypeChanged(2);
    // Cell mode is chosen again after the type change, so the checks below do not rely on the mode
    // being carried over.
    dialog.SingleBarClicked();
    EXPECT_TRUE(dialog.roundEnabled);
    EXPECT_EQ(dialog.barLabel, "Cell Size:");
    EXPECT_EQ(dialog.heightLabel, "Size:");
    EXPECT_FALSE(dialog.annotationEnabled);
    dialog.RoundClicked(true);
    EXPECT_TRUE(dialog.roundSizeEnabled);
    EXPECT_TRUE(dialog.Current().roundCells);
    // Leaving cell mode both disables the round choice and clears it, so no tick stays behind on a
    // disabled box.
    dialog.DimensionsClicked();
    EXPECT_FALSE(dialog.roundEnabled);
    EXPECT_FALSE(dialog.roundCells);
}

TEST_F(BarcodeDialogTest, FailedPreviewShowsTheReasonAndTheCrossedOutline)
{
    ProfilePutInt(kBarcodeSection, "Bar Code Type", kDataMatrix);
    CBarCodeDialog dialog(list);
    dialog.Open();
    EXPECT_TRUE(dialog.message.empty());
    // With Data Matrix open the mixed-case field is the active one, and 200 letters are more than
    // the generator accepts.
    dialog.mixedData = std::string(200, 'A');
    dialog.DataLeft();
    EXPECT_EQ(dialog.message, GetBarcodeErrorText(kErrImplementationLimit));
    EXPECT_EQ(dialog.preview.GetCount(), 6);
}
