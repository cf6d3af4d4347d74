// The edit commands' windows over their models, offscreen: what they show, what OK stores, and
// the fields that refuse or rewrite what was typed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "QtWidgetsApp.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "app/EditWindows.h"
#include "app/UnsegmentWindows.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "commands/edit/DcodeScale.h"
#include "commands/edit/ItemEditor.h"
#include "commands/edit/OriginArray.h"
#include "commands/edit/Rotate.h"
#include "commands/edit/Scale.h"
#include "commands/edit/SegmentArcs.h"
#include "commands/edit/Transcode.h"
#include "commands/edit/UnsegmentDialogs.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs each window without an event loop: the tests fill the fields, call accept directly and read
// the result from the design environment or the model.
class EditWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // Later checks read the last recorded message, so messages left by an earlier test must go
        // first.
        HeadlessUiPort().Clear();
        // The expected texts and numbers rest on these three values: lengths are typed in inches
        // and shown with four decimals, as in "0.1000".
        GetDesignEnv().Units = 0;
        GetDesignEnv().ViewMetric = 0;
        GetDesignEnv().Precision = 4;
    }
    void TearDown() override
    {
        // The layer tables the tests install are locals, already destroyed when this runs, so the
        // pointer to them is dropped before the session is reset.
        SetCurrentLayerTable(nullptr);
        ResetSession();
    }
    pxtest::TempFolder m_folder{"edit-windows"};
};

}  // namespace

// Covers both directions of the rotate settings: Open and the constructor bring them to the
// fields, accept brings the fields back.
TEST_F(EditWindowsTest, TheRotateWindowShowsAndStoresTheSettings)
{
    // An angle of 0 would turn nothing, and the window offers 90.00 in its place. Pivot 1 selects
    // the interactive button.
    GetDesignEnv().Rotate.Degrees = 0;
    GetDesignEnv().Rotate.Pivot = 1;
    GetDesignEnv().Rotate.Value = 0;
    CRotateDialog model("Rotate Design");
    model.Open();
    CRotateWindow window(model, nullptr);
    EXPECT_EQ("Rotate Design", window.windowTitle().toStdString());
    EXPECT_EQ("90.00", window.DegreesField().text().toStdString());
    EXPECT_TRUE(window.InteractiveButton().isChecked());
    EXPECT_FALSE(window.RotateDcodesBox().isChecked());
    // The stored angle comes back as a positive turn: -180 and 180 end in the same position, and
    // 180 is what is kept.
    window.DegreesField().setText(QStringLiteral("-180"));
    window.CenterButton().setChecked(true);
    window.RotateDcodesBox().setChecked(true);
    window.accept();
    EXPECT_EQ(QDialog::Accepted, window.result());
    EXPECT_DOUBLE_EQ(180.0, GetDesignEnv().Rotate.Degrees);
    EXPECT_EQ(0, GetDesignEnv().Rotate.Pivot);
    // The check box for D-codes is what ends up in Rotate.Value, and the center button gives Pivot
    // 0.
    EXPECT_EQ(1, GetDesignEnv().Rotate.Value);
}

TEST_F(EditWindowsTest, TheScaleWindowRewritesAFactorOfZeroOrLessAsOne)
{
    // Starts from the default record, so the factors shown do not depend on what an earlier test
    // stored.
    GetDesignEnv().Scale = tagSCALE();
    CScaleDialog model;
    model.Open();
    CScaleWindow window(model, nullptr);
    EXPECT_EQ("Scale and/or Offset Layers", window.windowTitle().toStdString());
    EXPECT_EQ("1.000000", window.Field(0).text().toStdString());
    window.Field(1).setText(QStringLiteral("-3"));
    // QLineEdit emits editingFinished for user input but not for setText, so the test emits it to
    // run the rewrite of -3 to 1.
    emit window.Field(1).editingFinished();
    EXPECT_EQ("1.000000", window.Field(1).text().toStdString());
    window.Field(0).setText(QStringLiteral("2"));
    window.Field(2).setText(QStringLiteral("0.5"));
    window.accept();
    EXPECT_DOUBLE_EQ(2.0, GetDesignEnv().Scale.ScaleX);
    // Offsets are stored at 2540000 units to the inch, so 0.5 gives 1270000, while the factor
    // beside it is stored as the plain number 2.
    EXPECT_EQ(1270000, GetDesignEnv().Scale.OffsetX);
}

// "Scale D-Code": factors shown as plain numbers, a field left rewritten, OK storing the factor
// as inches and the check box.
TEST_F(EditWindowsTest, ScaleDCodeShowsAndStoresItsFactors)
{
    tagDSCALE& s = GetDesignEnv().DcodeScale;
    s.Fixed = 0;
    // A factor is kept as if it were a length in inches, so 2 is 5080000 and a quarter is 635000.
    // The window divides by 2540000 to show "2" and "0.25".
    s.ScaleX = 2 * 2540000;
    s.ScaleY = 2540000 / 4;
    CDcodeScaleDialog model;
    model.Open();
    CDcodeScaleWindow window(model, nullptr);
    EXPECT_EQ("Scale D-Code", window.windowTitle().toStdString());
    EXPECT_EQ("2", window.Field(0).text().toStdString());
    EXPECT_EQ("0.25", window.Field(1).text().toStdString());
    EXPECT_FALSE(window.FixedBox().isChecked());
    // The number at the start of the text is kept and the rest dropped when the field is left.
    window.Field(0).setText(QStringLiteral("3.5 times"));
    emit window.Field(0).editingFinished();
    EXPECT_EQ("3.5", window.Field(0).text().toStdString());
    window.accept();
    EXPECT_EQ(QDialog::Accepted, window.result());
    EXPECT_EQ(s.ScaleX, 3.5 * 2540000);
    // The untouched field goes through text and back without loss: 635000 is shown as 0.25 and
    // stored as 635000 again.
    EXPECT_EQ(s.ScaleY, 2540000 / 4);
    EXPECT_EQ(s.Fixed, 0);
}

// Takes four small dialogs in turn. A refused OK leaves the window open with its result unset, so
// the same window can be corrected and accepted again.
TEST_F(EditWindowsTest, TheSmallDialogsRefuseWhatTheModelsRefuse)
{
    CSegmentArcsDialog chord;
    chord.Open();
    CSegmentArcsWindow chordWindow(chord, nullptr);
    // A chord angle of 180 does not reach the settings; after OK they hold 90.
    chordWindow.ChordField().setText(QStringLiteral("180"));
    chordWindow.accept();
    EXPECT_DOUBLE_EQ(90.0, GetDesignEnv().SegmentArcs.ChordAngle);

    CApertureList apertures(false);
    // Code 12 is the one aperture defined here, which is why 99 is refused below and 12 accepted.
    apertures.SetShape(12, ApShapeRound, 1000, 1000, 0, -1);
    CLayerTable design(&apertures);
    design.Reset(0);
    // The table has to be current before the transcode dialog runs, since the dialog is given no
    // table of its own.
    SetCurrentLayerTable(&design);
    CTranscodeDialog transcode;
    transcode.Open();
    CTranscodeWindow transcodeWindow(transcode, nullptr);
    EXPECT_EQ("Transcode", transcodeWindow.windowTitle().toStdString());
    transcodeWindow.DcodeField().setText(QStringLiteral("99"));
    transcodeWindow.accept();
    // The refused code leaves the result as it was, so this differs from Accepted only because OK
    // did not close the window.
    EXPECT_NE(QDialog::Accepted, transcodeWindow.result());
    transcodeWindow.DcodeField().setText(QStringLiteral("12"));
    transcodeWindow.NoPromptBox().setChecked(true);
    transcodeWindow.accept();
    EXPECT_EQ(QDialog::Accepted, transcodeWindow.result());
    EXPECT_EQ(12, TranscodeState().newDcode);
    EXPECT_TRUE(TranscodeState().noPrompt);

    CPolarityDialog polarity;
    polarity.Open();
    CPolarityWindow polarityWindow(polarity, nullptr);
    EXPECT_TRUE(polarityWindow.DarkButton().isChecked());
    polarityWindow.ClearButton().setChecked(true);
    polarityWindow.accept();
    // Clear polarity is stored as 128, in the same state record that holds the new D-code.
    EXPECT_EQ(128, TranscodeState().polarity);

    CAddArrayDialog array;
    array.Open();
    CAddArrayWindow arrayWindow(array, nullptr);
    arrayWindow.XField().setText(QStringLiteral("0"));
    arrayWindow.accept();
    EXPECT_NE(QDialog::Accepted, arrayWindow.result());
    // The refusal is reported through the UI port, whose headless form records the message instead
    // of showing it.
    EXPECT_EQ("Pattern spacing can't be zero!", HeadlessUiPort().Messages().back().request.text);
    arrayWindow.XField().setText(QStringLiteral("0.05"));
    arrayWindow.accept();
    EXPECT_EQ(QDialog::Accepted, arrayWindow.result());
    // 0.05 inch times 2540000 gives 127000.
    EXPECT_EQ(127000, GetDesignEnv().ArraySpacing[0]);
}

// Follows one item through the editor: Fill loads the model, Refresh shows it in the window,
// Collect takes the typed text back to the model.
TEST_F(EditWindowsTest, TheEditItemWindowShowsTheItemAndKeepsItsPlace)
{
    CApertureList apertures(false);
    apertures.SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    GetDesignEnv().DesignLoaded = 1;
    // The draw runs from the origin to 254000, which is 0.1 inch, so the coordinate field reads
    // start x, start y, end x, end y as "0.0000 0.0000 0.1000 0.0000".
    ASSERT_TRUE(design.GetLayer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(254000, 0), 10, 0, 0, 0, false));
    // The position is stored before the window exists because the window already stands there once
    // it is constructed.
    ProfilePutString("Settings", "EditItemPos", "30 40");
    CItemEditor& ed = ItemEditor();
    ed.Init();
    {
        CItemEditorWindow window(ed, nullptr);
        EXPECT_EQ("Edit Item", window.windowTitle().toStdString());
        // Apply stays disabled until an item has been filled in, as there is nothing to change
        // before that.
        EXPECT_FALSE(window.apply->isEnabled());
        EXPECT_EQ(30, window.pos().x());
        ed.Fill(*design.GetLayer(0), *design.GetLayer(0)->GetItem(0));
        // Fill changes only the editor, so the window needs this call to show the item and enable
        // Apply.
        window.Refresh();
        EXPECT_TRUE(window.apply->isEnabled());
        EXPECT_EQ("D-Code:", window.numberLabel->text().toStdString());
        EXPECT_EQ("0.0000 0.0000 0.1000 0.0000", window.xy->text().toStdString());
        EXPECT_EQ("None", window.net->text().toStdString());
        window.net->setText(QStringLiteral("GND"));
        // Typing alone leaves the text in the widget; the model has "GND" only after Collect.
        window.Collect();
        EXPECT_EQ("GND", ed.netText);
        // The window is destroyed at the end of this block, so its new position is in the profile
        // when it is read back below.
        window.move(50, 60);
    }
    char text[32] = {};
    ProfileGetText("Settings", "EditItemPos", "", text, sizeof text);
    EXPECT_STREQ("50 60", text);
}

// Shows that the unsegment windows differ in when they check: a minimum count is corrected on
// leaving the field, a range of angles is compared on OK.
TEST_F(EditWindowsTest, TheUnsegmentWindowsShowDefaultsAndRefuseARange)
{
    tagUNSEGMENT_ARCS record;
    // 7 is not the default, so the first check proves that the record is shown and the later "4"
    // proves that Defaults replaced it.
    record.MinimumSegments = 7;
    CUnsegmentArcsDialog arcs(record);
    arcs.Open();
    CUnsegmentArcsWindow window(arcs, &arcs, nullptr);
    EXPECT_EQ("Segmented to Real Arcs", window.windowTitle().toStdString());
    EXPECT_EQ("7", window.Field(0).text().toStdString());
    window.Defaults();
    EXPECT_EQ("4", window.Field(0).text().toStdString());
    EXPECT_EQ("0.0100", window.Field(1).text().toStdString());
    EXPECT_EQ("0.0006", window.Field(2).text().toStdString());
    EXPECT_EQ("15", window.Field(4).text().toStdString());
    EXPECT_TRUE(window.AttachBox()->isChecked());

    // Without a second model the same window serves as setup: its title changes and it has no
    // report field, so ReportField returns null.
    CUnsegmentArcsWindow setup(arcs, nullptr, nullptr);
    EXPECT_EQ("Segmented to Real Arcs Setup", setup.windowTitle().toStdString());
    EXPECT_EQ(nullptr, setup.ReportField());

    CUnsegmentDlg poly("Unsegment Polyline");
    poly.Open();
    CUnsegmentWindow polyWindow(poly, nullptr);
    EXPECT_EQ("Unsegment Polyline", polyWindow.windowTitle().toStdString());
    polyWindow.MinimumField().setText(QStringLiteral("2"));
    emit polyWindow.MinimumField().editingFinished();
    // 2 is below the smallest count and is raised to 3 in the model as soon as the field is left.
    EXPECT_EQ(3, poly.Result().minimumCount);

    CTangentializeDlg fillet(LoadFilletSettings(), "Smooth Polyline Corners");
    CTangentializeWindow filletWindow(fillet, nullptr);
    filletWindow.MinField().setText(QStringLiteral("60"));
    // Leaving the field only formats 60 as "60.00". The value is not compared with the maximum
    // yet, so it stays until accept refuses the pair.
    emit filletWindow.MinField().editingFinished();
    EXPECT_EQ("60.00", filletWindow.MinField().text().toStdString());
    filletWindow.accept();
    EXPECT_NE(QDialog::Accepted, filletWindow.result());
    EXPECT_EQ("Invalid transition range, minimum difference must be less than maximum difference.",
              HeadlessUiPort().Messages().back().request.text);
}
