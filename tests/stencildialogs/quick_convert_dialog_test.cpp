// The "Stencil Quick Convert" model: the source as the window sees it, the size rows and their
// modes, window pane against dot grid, the destination, the stored settings and the preview that
// leaves no aperture behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/LayerFixture.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/dialogs/QuickConvertDlg.h"

namespace {

// Runs the quick convert dialog's model without a window, on a flash that each test places on
// layer 1. A test builds the dialog, opens it, sets modes and texts the way the controls would,
// and reads back the rows, the resulting shape and the preview. Every opened dialog is ended with
// Ok, which stores the settings, or Cancel, which does not; both take the preview down again. The
// dialogs share the design aperture list and the application settings, so stored values a test
// depends on are put in place before its dialog is opened. Sizes are in design units, 2540 to a
// mil.
constexpr int kMil = 2540;
using Row = CQuickConvertDlg::Row;

class QuickConvertDialogTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // The design-wide list and the fixture's list must be the same object, or an aperture
        // number made here would mean something else to code that looks it up through the design.
        SetDesignApertureList(&Apertures());
        m_table = NewTable();
    }
    void TearDown() override
    {
        // The shared pointer is cleared before the base class tears down, so it never points at a
        // list that is gone.
        SetDesignApertureList(nullptr);
        LayerTest::TearDown();
    }
    // A flash on layer 1 of an aperture of that shape and size, turned by the rotation.
    CDbItem& Flash(int shape, int x, int y, int rotation = 0)
    {
        // Finds an aperture of this shape and size or adds one, so flashes of equal size share a
        // number.
        int d = Apertures().FindOrAddShape(shape, x, y, 0, 0, true);
        // The rotation is in thousandths of a degree, 90000 being a quarter turn. A clone is
        // turned rather than the listed aperture, because other flashes may use that one.
        if (rotation != 0) {
            std::unique_ptr<CAperture> turned(Apertures().GetAt(d)->Clone());
            turned->SetRotation(rotation);
            d = Apertures().FindOrAddAperture(*turned, true);
        }
        CLayer& layer = *m_table->GetLayer(1);
        layer.AddFlash(TPt<int>(0, 0), d, 0, 0, 0, false);
        return *layer.GetLastItem();
    }
    // Compared before and after a dialog, this count shows whether temporary apertures stayed in
    // the list.
    int DefinedCount()
    {
        int n = 0;
        for (int d = 0; d < kDCodeCount; ++d)
            n += Apertures().IsDefined(d, true) ? 1 : 0;
        return n;
    }
    CLayerTable* m_table = nullptr;
};

TEST_F(QuickConvertDialogTest, AbsoluteHeightShownAsPercentOfTheSource)
{
    CQuickConvertDlg dlg(*m_table, Flash(ApShapeRectangle, 20 * kMil, 50 * kMil));
    dlg.Open();
    EXPECT_EQ(dlg.SourceHeight(), 50 * kMil);
    // Switching the mode converts the value instead of resetting it. With a source 50 mil high, 40
    // mil absolute becomes (40 - 50) / 50, or -20 per cent, and then an amount of -10 mil.
    dlg.SetSizeMode(Row::kRowHeight, kModAbsolute);
    EXPECT_EQ(dlg.RowLabel(Row::kRowHeight), "Height:");
    dlg.SetRowText(Row::kRowHeight, FormatCoord(40 * kMil));
    EXPECT_EQ(dlg.RowText(Row::kRowHeight), FormatCoord(40 * kMil));
    dlg.SetSizeMode(Row::kRowHeight, kModPercent);
    EXPECT_EQ(dlg.RowText(Row::kRowHeight), "-20.000");
    EXPECT_EQ(dlg.RowLabel(Row::kRowHeight), "Increase/Decrease Height:");
    dlg.SetSizeMode(Row::kRowHeight, kModAmount);
    EXPECT_EQ(dlg.RowText(Row::kRowHeight), FormatCoord(-10 * kMil));
    dlg.Cancel();
}

TEST_F(QuickConvertDialogTest, RoundSourceSizeGoesToBothSides)
{
    CQuickConvertDlg dlg(*m_table, Flash(ApShapeRound, 30 * kMil, 0));
    dlg.Open();
    EXPECT_TRUE(dlg.SingleSize());
    EXPECT_EQ(dlg.SourceSizeText(), FormatCoord(30 * kMil));
    // A round pad has one size, so the height row stands for both sides, and neither width nor
    // corner can be edited.
    EXPECT_FALSE(dlg.RowEnabled(Row::kRowWidth));
    EXPECT_FALSE(dlg.RowEnabled(Row::kRowCorner));
    dlg.SetSizeMode(Row::kRowHeight, kModAmount);
    EXPECT_EQ(dlg.RowLabel(Row::kRowHeight), "Increase/Decrease Size:");
    dlg.SetRowText(Row::kRowHeight, FormatCoord(-2 * kMil));
    // This is a reference to the dialog's own shape, so the checks further down see later changes
    // without fetching it again.
    const CStencilShape& s = dlg.Shape();
    // Mode and value typed in the height row are copied to the width; if only the height changed,
    // the round pad would lose its roundness.
    EXPECT_EQ(s.Mod(kModWidth).method, kModAmount);
    EXPECT_EQ(s.Mod(kModWidth).amount, s.Mod(kModHeight).amount);
    EXPECT_EQ(s.Mod(kModHeight).amount, -2 * kMil);
    dlg.SetSizeMode(Row::kRowHeight, kModAbsolute);
    EXPECT_EQ(dlg.RowLabel(Row::kRowHeight), "Size:");
    EXPECT_EQ(s.Mod(kModWidth).method, kModAbsolute);
    dlg.Cancel();
}

TEST_F(QuickConvertDialogTest, RowsFollowTheSourceShapeAndAreaMode)
{
    // The width row needs a shape with two sizes and the corner row one with corners, so the
    // rectangle alone has both. Shapes with one size are labelled "Size" instead of "Height".
    const struct {
        int shape;
        bool width, corner;
        const char* heightLabel;
    } cases[] = {
        {ApShapeRound, false, false, "Increase/Decrease Size:"},
        {ApShapeSquare, false, true, "Increase/Decrease Size:"},
        {ApShapeRectangle, true, true, "Increase/Decrease Height:"},
        {ApShapeOblong, true, false, "Increase/Decrease Height:"},
        {ApShapeEllipse, true, false, "Increase/Decrease Height:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        CQuickConvertDlg dlg(*m_table, Flash(c.shape, 30 * kMil, 40 * kMil));
        dlg.Open();
        EXPECT_TRUE(dlg.RowEnabled(Row::kRowHeight));
        EXPECT_EQ(dlg.RowEnabled(Row::kRowWidth), c.width);
        EXPECT_EQ(dlg.RowEnabled(Row::kRowCorner), c.corner);
        EXPECT_EQ(dlg.RowLabel(Row::kRowHeight), c.heightLabel);
        EXPECT_EQ(dlg.RowLabel(Row::kRowCorner), "Corner Radius:");
        // In area mode the height row edits the percentage, so its mode buttons and the width row
        // are switched off.
        dlg.SetUseAreaPercentage(true);
        EXPECT_EQ(dlg.RowLabel(Row::kRowHeight), "Area Percentage:");
        // It is 75 again in every round, because Cancel stored nothing of the 60 typed in the
        // round before.
        EXPECT_EQ(dlg.RowText(Row::kRowHeight), "75");
        EXPECT_FALSE(dlg.HeightRadiosEnabled());
        EXPECT_FALSE(dlg.RowEnabled(Row::kRowWidth));
        dlg.SetRowText(Row::kRowHeight, "60");
        EXPECT_EQ(dlg.Shape().areaPercentage, 60);
        dlg.SetRowText(Row::kRowHeight, "6.5");  // a whole number only
        EXPECT_EQ(dlg.Shape().areaPercentage, 60);
        dlg.Cancel();
    }
}

TEST_F(QuickConvertDialogTest, DotGridAndWindowPaneExcludeEachOther)
{
    CQuickConvertDlg dlg(*m_table, Flash(ApShapeRectangle, 30 * kMil, 60 * kMil));
    dlg.Open();
    dlg.SetWindowPane(true);
    EXPECT_TRUE(dlg.GapControlsEnabled());
    EXPECT_TRUE(dlg.PaneControlsShown());
    // A window pane is a flag on top of the original shape, whereas a dot grid changes the kind
    // itself. That is why switching to the grid has to drop the pane.
    EXPECT_EQ(dlg.Shape().kind, kShapeOriginal);
    EXPECT_TRUE(dlg.Shape().windowPane);
    dlg.SetDotGrid(true);
    EXPECT_FALSE(dlg.WindowPane());
    EXPECT_TRUE(dlg.DotControlsShown());
    EXPECT_FALSE(dlg.PaneControlsShown());
    EXPECT_EQ(dlg.Shape().kind, kShapeArray);
    EXPECT_EQ(dlg.RowLabel(Row::kRowCorner), "Min Space Between Dots:");
    // the corner row now edits the dot space, which starts at 10 per cent
    EXPECT_EQ(dlg.ParameterOf(Row::kRowCorner), kModInset);
    EXPECT_EQ(dlg.RowText(Row::kRowCorner), "10.000");
    // Switching back gives the corner row its first meaning again, so a text set there once more
    // goes to the corner radius.
    dlg.SetWindowPane(true);
    EXPECT_FALSE(dlg.DotGrid());
    EXPECT_EQ(dlg.RowLabel(Row::kRowCorner), "Corner Radius:");
    dlg.Cancel();
}

TEST_F(QuickConvertDialogTest, DotCountsBelowOneWarnAndKeepTheOldCount)
{
    CQuickConvertDlg dlg(*m_table, Flash(ApShapeRectangle, 30 * kMil, 60 * kMil));
    dlg.Open();
    dlg.SetDotGrid(true);
    // Zero, negative numbers, text without digits and empty text are all refused; 1 is the
    // smallest count accepted.
    const struct {
        const char* text;
        bool ok;
        int count;
    } cases[] = {{"0", false, 2}, {"-3", false, 2}, {"abc", false, 2}, {"", false, 2}, {"1", true, 1}, {"4", true, 4}};
    for (const auto& c : cases) {
        // Boxes are counted per case, so those of the previous round have to go first.
        HeadlessUiPort().Clear();
        EXPECT_EQ(dlg.SetDotsPerColumn(c.text), c.ok) << c.text;
        EXPECT_EQ(dlg.DotsPerColumn(), c.ok ? c.count : dlg.DotsPerColumn()) << c.text;
        EXPECT_EQ(dlg.SetDotsPerRow(c.text), c.ok) << c.text;
        const auto boxes = HeadlessUiPort().Messages();
        if (c.ok) {
            EXPECT_TRUE(boxes.empty()) << c.text;
            EXPECT_EQ(dlg.DotsPerColumn(), c.count);
            EXPECT_EQ(dlg.DotsPerRow(), c.count);
        } else {
            // Each setter shows its own box, the column's first because it is called first.
            ASSERT_EQ(boxes.size(), 2u) << c.text;
            EXPECT_EQ(boxes[0].request.caption, "Warning");
            EXPECT_EQ(boxes[0].request.text, "Dot column count must be at least 1.");
            EXPECT_EQ(boxes[1].request.text, "Dot row count must be at least 1.");
        }
    }
    // The first argument picks the odd or the even choice. Turning even on must turn odd off,
    // since only one of them can hold.
    dlg.SetStagger(true, true);
    dlg.SetStagger(false, true);
    EXPECT_FALSE(dlg.StaggerOdd());
    EXPECT_TRUE(dlg.StaggerEven());
    dlg.Cancel();
}

TEST_F(QuickConvertDialogTest, OwnLayerAsDestinationForcesDeleteOriginal)
{
    CQuickConvertDlg dlg(*m_table, Flash(ApShapeRectangle, 30 * kMil, 60 * kMil));
    dlg.Open();
    EXPECT_EQ(dlg.DestinationLayer(), 1);  // by default the flash's layer
    // With the result on the flash's own layer the original has to go, so the choice is forced on
    // and cannot be changed.
    EXPECT_TRUE(dlg.DeleteOriginal());
    EXPECT_FALSE(dlg.DeleteOriginalEnabled());
    dlg.SetDestinationText("3");
    // The text counts layers from 1 and the model from 0, so "3" is layer 2.
    EXPECT_EQ(dlg.DestinationLayer(), 2);
    EXPECT_TRUE(dlg.DeleteOriginalEnabled());
    dlg.SetDeleteOriginal(false);
    EXPECT_FALSE(dlg.DeleteOriginal());
    dlg.SetDestinationText("2");  // the flash's own layer, 1-based
    // Coming back to the own layer overrides the choice switched off just above.
    EXPECT_TRUE(dlg.DeleteOriginal());
    EXPECT_FALSE(dlg.DeleteOriginalEnabled());
    // Setting "3" first makes the fallback visible: bad text leads to the flash's layer 1 and does
    // not keep the earlier layer 2.
    for (const char* bad : {"0", "9999", "x", ""}) {
        dlg.SetDestinationText("3");
        dlg.SetDestinationText(bad);
        EXPECT_EQ(dlg.DestinationLayer(), 1) << bad;
    }
    dlg.SetDestinationLayer(-1);
    EXPECT_EQ(dlg.DestinationLayer(), 1);
    dlg.Cancel();
}

TEST_F(QuickConvertDialogTest, ItemModeFixesTheDestinationAndTheDelete)
{
    CQuickConvertDlg dlg(*m_table, Flash(ApShapeRectangle, 30 * kMil, 60 * kMil));
    // The mode is set before Open, so the dialog already opens with its fixed choices.
    dlg.itemMode = true;
    dlg.Open();
    EXPECT_EQ(dlg.Caption(), "Item Quick Convert");
    EXPECT_FALSE(dlg.DestinationEnabled());
    EXPECT_FALSE(dlg.AnalysisEnabled());
    EXPECT_FALSE(dlg.DeleteOriginalEnabled());
    // The control is disabled and the model ignores the text as well.
    dlg.SetDestinationText("3");
    EXPECT_EQ(dlg.DestinationLayer(), 1);
    EXPECT_TRUE(dlg.DeleteOriginal());
    // the fixed choices are not stored over the user's own
    AppSettings().PutInt("QuickConvert", "DestinationLayerNumber", 2);
    dlg.Ok();
    EXPECT_EQ(AppSettings().GetInt("QuickConvert", "DestinationLayerNumber", -5), 2);
}

TEST_F(QuickConvertDialogTest, CancelLeavesTheStoredSettingsOkWritesThem)
{
    CSettingsFile& s = AppSettings();
    s.PutInt("QuickConvert", "SetHeightBy", 2);
    s.PutInt("QuickConvert", "HeightOffset", -1000);
    s.PutInt("QuickConvert", "DotGrid", 0);
    // Takes every entry of the section with its value, so a newly added entry is noticed as well
    // as a changed one.
    const auto stored = [&] {
        std::vector<std::string> out;
        for (const std::string& e : s.EntryNames("QuickConvert"))
            out.push_back(e + "=" + s.GetString("QuickConvert", e));
        return out;
    };
    const std::vector<std::string> before = stored();
    {
        CQuickConvertDlg dlg(*m_table, Flash(ApShapeRectangle, 30 * kMil, 60 * kMil));
        dlg.Open();
        // The stored 2 comes back as the amount mode, which is why the offset and not the
        // percentage fills the row.
        EXPECT_EQ(dlg.RowMode(Row::kRowHeight), kModAmount);
        EXPECT_EQ(dlg.RowText(Row::kRowHeight), FormatCoord(-1000));
        dlg.SetRowText(Row::kRowHeight, FormatCoord(-3000));
        dlg.SetDotGrid(true);
        dlg.SetSizeMode(Row::kRowWidth, kModPercent);
        dlg.SetRowText(Row::kRowWidth, "12.3456");
        dlg.Cancel();
    }
    EXPECT_EQ(stored(), before);

    CQuickConvertDlg dlg(*m_table, Flash(ApShapeRectangle, 30 * kMil, 60 * kMil));
    dlg.Open();
    // No mode is set here: the height is still in the stored amount mode, because the cancelled
    // dialog changed nothing.
    dlg.SetRowText(Row::kRowHeight, FormatCoord(-3000));
    dlg.SetSizeMode(Row::kRowWidth, kModPercent);
    dlg.SetRowText(Row::kRowWidth, "12.3456");
    dlg.SetDotGrid(true);
    dlg.Ok();
    EXPECT_EQ(s.GetInt("QuickConvert", "HeightOffset", 0), -3000);
    EXPECT_EQ(s.GetInt("QuickConvert", "SetWidthBy", 0), kModPercent);
    // 12.3456 times 1000 is 12345.6, stored as 12346.
    EXPECT_EQ(s.GetInt("QuickConvert", "WidthPercentage", 0), 12346);  // times 1000, rounded
    EXPECT_EQ(s.GetInt("QuickConvert", "DotGrid", 0), 1);
    // The default is 1, so the check passes only if Ok really wrote a 0.
    EXPECT_EQ(s.GetInt("QuickConvert", "WindowPane", 1), 0);
    EXPECT_EQ(s.GetInt("QuickConvert", "DotMinSpacePercentage", 0), 10000);

    // and they come back
    CQuickConvertDlg again(*m_table, Flash(ApShapeRectangle, 30 * kMil, 60 * kMil));
    again.Open();
    EXPECT_TRUE(again.DotGrid());
    // Three decimals survive the storing, so the text is 12.346 and no longer the 12.3456 typed
    // in.
    EXPECT_EQ(again.RowText(Row::kRowWidth), "12.346");
    again.Cancel();
}

TEST_F(QuickConvertDialogTest, StoredValuesThatMakeNoSenseLeaveTheDefaults)
{
    // A mode that does not exist, a layer out of range, a negative count and a text instead of a
    // number: each is replaced on its own, and opening still succeeds.
    CSettingsFile& s = AppSettings();
    s.PutString("QuickConvert", "SetHeightBy", "7");
    s.PutString("QuickConvert", "DestinationLayerNumber", "4000");
    s.PutString("QuickConvert", "DotsPerCol", "-2");
    s.PutString("QuickConvert", "AreaPercentage", "lots");
    CQuickConvertDlg dlg(*m_table, Flash(ApShapeRectangle, 30 * kMil, 60 * kMil));
    dlg.Open();
    EXPECT_EQ(dlg.RowMode(Row::kRowHeight), kModPercent);
    EXPECT_EQ(dlg.DestinationLayer(), 1);
    EXPECT_EQ(dlg.DotsPerColumn(), 1);
    EXPECT_EQ(dlg.Shape().areaPercentage, 75);
    dlg.Cancel();
}

TEST_F(QuickConvertDialogTest, SourceStandsUpright)
{
    const struct {
        int x, y, rotation;
        int height, width;
    } cases[] = {
        {20 * kMil, 50 * kMil, 0, 50 * kMil, 20 * kMil},
        // wider than tall: turned a further 90 degrees, the long side is the height
        {50 * kMil, 20 * kMil, 0, 50 * kMil, 20 * kMil},
        // turned 90: its X size is the height it shows
        {60 * kMil, 20 * kMil, 90000, 60 * kMil, 20 * kMil},
        // 44.999 degrees from the quarter turn still counts as turned, 45 does not
        {60 * kMil, 20 * kMil, 45001, 60 * kMil, 20 * kMil},
        {60 * kMil, 20 * kMil, 45000, 60 * kMil, 20 * kMil},
    };
    // The sizes are read before Open, so the constructor must already have worked them out.
    for (const auto& c : cases) {
        CQuickConvertDlg dlg(*m_table, Flash(ApShapeRectangle, c.x, c.y, c.rotation));
        // The pad 60 wide and 20 high gives height 60 either way. Counted as turned, its X size is
        // taken as the height; counted as not turned, it is wider than tall and is stood up.
        EXPECT_EQ(dlg.SourceHeight(), c.height) << c.x << "x" << c.y << "@" << c.rotation;
        EXPECT_EQ(dlg.SourceWidth(), c.width) << c.x << "x" << c.y << "@" << c.rotation;
        dlg.Open();
        EXPECT_EQ(dlg.SourceSizeText(), "Height: " + FormatCoord(c.height) + " Width: " + FormatCoord(c.width));
        dlg.Cancel();
    }
}

TEST_F(QuickConvertDialogTest, PreviewShowsBothPadsAndLeavesNoApertureBehind)
{
    CDbItem& flash = Flash(ApShapeRectangle, 30 * kMil, 60 * kMil);
    // Counted after the flash is made, because the flash brings an aperture of its own.
    const int before = DefinedCount();
    // Cancel has to come first: after Ok the stored sizes would apply, and the second round would
    // not start at 100 per cent.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        CQuickConvertDlg dlg(*m_table, flash);
        dlg.Open();
        ASSERT_NE(dlg.SourcePreviewLayer(), nullptr);
        ASSERT_NE(dlg.ResultPreviewLayer(), nullptr);
        EXPECT_EQ(dlg.SourcePreviewLayer()->GetLastItem()->GetLocation(), TPt<int>(0, 0));
        EXPECT_FALSE(dlg.ResultFailed());
        EXPECT_EQ(dlg.AreaText(), "100.000%");
        dlg.SetSizeMode(Row::kRowHeight, kModPercent);
        dlg.SetRowText(Row::kRowHeight, "-50");
        // The width is unchanged, so half the height gives half the area.
        EXPECT_EQ(dlg.AreaText(), "50.000%");
        dlg.SetSizeMode(Row::kRowWidth, kModAmount);
        // 30 mil less 40 mil is below zero, so the result fails and the area text is empty rather
        // than 0.
        dlg.SetRowText(Row::kRowWidth, FormatCoord(-40 * kMil));  // nothing left: no opening
        EXPECT_TRUE(dlg.ResultFailed());
        EXPECT_EQ(dlg.AreaText(), "");
        EXPECT_NE(dlg.ResultPreviewLayer()->GetLastItem(), nullptr);  // the error marker
        // Makes sure the preview did add apertures; without this the equal count after closing
        // would prove nothing.
        EXPECT_GT(DefinedCount(), before);
        ok ? dlg.Ok() : dlg.Cancel();
        EXPECT_EQ(DefinedCount(), before);
        // The layers go with the dialog's end, so a caller must not keep their pointers past Ok or
        // Cancel.
        EXPECT_EQ(dlg.SourcePreviewLayer(), nullptr);
    }
}

}  // namespace
