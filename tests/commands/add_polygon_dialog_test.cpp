// The Add Polygon dialog: its fields from the record and back, the corrections made on leaving a
// field, the enabling rules, and OK's D-code checks and size warnings.
#include <gtest/gtest.h>

#include <string>

#include "UndoFixture.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "commands/add/AddPolygonDialog.h"
#include "platform/UiPort.h"

namespace {

// Adds three round D-codes of different sizes and a known environment to the undo session, so that
// the dialog's defaults and size checks have fixed answers.
class AddPolygonDialogTest : public UndoTest {
protected:
    void SetUp() override
    {
        // Must come first: it creates the aperture list that the next lines fill.
        UndoTest::SetUp();
        // D-code 10 is the first defined one, 11 the smallest and 12 the largest. The tests rely
        // on this order for the fallback D-code and for the border warning.
        Apertures().SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
        Apertures().SetShape(11, ApShapeRound, 500, 500, 0, -1);
        Apertures().SetShape(12, ApShapeRound, 2000, 2000, 0, -1);
        GetDesignEnv().ViewMetric = 0;
        GetDesignEnv().CurrentDcode = 11;
        GetDesignEnv().ActiveLayer = 2;
        // Drops boxes shown earlier, so LastMessage sees only those of the test.
        HeadlessUiPort().Clear();
        s.FillType = 1;
    }
    std::string LastMessage() const
    {
        const auto m = HeadlessUiPort().Messages();
        return m.empty() ? std::string() : m.back().request.text;
    }
    // Source record for the dialogs; some tests also pass it to OnOK as the target, to reopen the
    // dialog from what was stored.
    tagAP_POUR s;
};

}  // namespace

TEST_F(AddPolygonDialogTest, LeavingFieldsPutsThemRight)
{
    CAddPolygonDlg dlg(s);
    dlg.minimumSizeText = "-5";
    // The text is corrected in place: a negative length is replaced by the default given as the
    // second argument.
    CAddPolygonDlg::LeaveLength(dlg.minimumSizeText, envlen::k0_004in);
    EXPECT_EQ(dlg.minimumSizeText, FormatCoord(envlen::k0_004in));
    EXPECT_EQ(dlg.minimumSizeText, FormatCoord(UserToDbUnits(0.004, false)));

    // Angles are brought into the range from 0 up to but not including 180: 270 becomes 90, 180
    // becomes 0 and -45 becomes 135. The result is shown with one decimal, and text that isn't a
    // number counts as 0.
    struct Angle {
        const char* typed;
        const char* shown;
    } angles[] = {{"270", "90.0"}, {"180", "0.0"}, {"-45", "135.0"}, {"45.04", "45.0"}, {"x", "0.0"}};
    for (const Angle& a : angles) {
        std::string t = a.typed;
        CAddPolygonDlg::LeaveAngle(t);
        EXPECT_EQ(t, a.shown) << a.typed;
    }

    dlg.borderDcodeText = "abc";
    dlg.LeaveDcode(dlg.borderDcodeText);
    // Text that is no D-code falls back to CurrentDcode, which SetUp made 11.
    EXPECT_EQ(dlg.borderDcodeText, "11");

    // Layers are shown counting from 1, so the ActiveLayer of 2 appears as "3". That is the
    // fallback for a number out of range or for text, while empty and 0 both mean "Same".
    struct Layer {
        const char* typed;
        const char* shown;
    } layers[] = {{"", "Same"}, {"0", "Same"}, {"2", "2"}, {"99999", "3"}, {"x", "3"}};
    for (const Layer& l : layers) {
        dlg.destLayerText = l.typed;
        dlg.LeaveDestLayer();
        EXPECT_EQ(dlg.destLayerText, l.shown) << l.typed;
    }
}

TEST_F(AddPolygonDialogTest, UncheckedHatchLineStoresMinusOneAndReopensWithTheCurrentDcode)
{
    CAddPolygonDlg dlg(s);
    dlg.pattern = 2;
    dlg.hatchUsed[1] = false;
    ASSERT_TRUE(dlg.OnOK(s));
    // The stored record has no separate flag for an unused line; a D-code of -1 stands for it.
    EXPECT_EQ(s.Hatch[1].Dcode, -1);
    EXPECT_EQ(s.Hatch[0].Dcode, 10);
    CAddPolygonDlg again(s);
    EXPECT_FALSE(again.hatchUsed[1]);
    // The -1 is not shown to the user: the field is filled with the current D-code, ready for the
    // line to be checked again.
    EXPECT_EQ(again.hatchDcodeText[1], "11");
}

TEST_F(AddPolygonDialogTest, EnablingFollowsTypeMethodAndPattern)
{
    CAddPolygonDlg dlg(s);
    dlg.fillMethod = 0;
    dlg.pattern = 3;
    dlg.rowStagger = false;
    // GetEnabling returns a snapshot, so it has to be called again after each change to the
    // fields.
    CAddPolygonDlg::Enabling e = dlg.GetEnabling();
    EXPECT_TRUE(e.patterns);
    EXPECT_FALSE(e.clearances);
    EXPECT_FALSE(e.borderDcode);
    EXPECT_TRUE(e.dots);
    // Off because rowStagger is false, although the dot pattern itself is enabled.
    EXPECT_FALSE(e.rowOffsets);
    EXPECT_FALSE(e.hatchGroupShown);
    dlg.pattern = 2;
    dlg.hatchUsed = {true, false, true};
    e = dlg.GetEnabling();
    EXPECT_TRUE(e.hatch);
    EXPECT_TRUE(e.hatchGroupShown);
    EXPECT_EQ(e.hatchLine, (std::array<bool, 3>{true, false, true}));
    EXPECT_FALSE(e.fill);
    // Switching to raster also puts the pattern back to 1. The fill D-code still stays disabled
    // below, so it depends on the fill type and not on the pattern alone.
    dlg.ChooseFillType(0);
    EXPECT_EQ(dlg.pattern, 1);
    e = dlg.GetEnabling();
    EXPECT_FALSE(e.patterns);
    EXPECT_TRUE(e.minimumSize);
    EXPECT_FALSE(e.fill);
}

TEST_F(AddPolygonDialogTest, OkChecksTheDcodesOfAVectorFillOnly)
{
    struct Case {
        int fillType, pattern;
        const char *border, *fill;
        const char* message;  // empty: accepted without a box
    } cases[] = {
        {1, 1, "99", "10", "The Border DCode is not valid, it must be a defined DCode!"},
        {1, 1, "10", "98", "The Fill DCode is not valid, it must be a defined DCode!"},
        {1, 0, "10", "98", ""},  // None checks only the border and never warns
        {0, 1, "99", "98", ""},  // raster takes undefined D-codes silently
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        HeadlessUiPort().Clear();
        // OnOK writes to a separate record, so s stays unchanged and each case starts from the
        // same dialog.
        tagAP_POUR out;
        CAddPolygonDlg dlg(s);
        dlg.fillType = c.fillType;
        dlg.pattern = c.pattern;
        dlg.borderDcodeText = c.border;
        dlg.fillDcodeText = c.fill;
        const bool accepted = dlg.OnOK(out);
        // An empty message in the table stands for acceptance, so one column drives both checks.
        EXPECT_EQ(accepted, *c.message == '\0');
        EXPECT_EQ(LastMessage(), c.message);
        if (!accepted) {
            EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Add Polygon");
        }
    }
}

TEST_F(AddPolygonDialogTest, BorderSmallerThanFillWarnsAndCancelKeepsTheDialog)
{
    CAddPolygonDlg dlg(s);
    dlg.pattern = 1;
    // D-code 11 is 500 wide and 12 is 2000, which triggers the warning; both are defined, so the
    // validity checks pass first.
    dlg.borderDcodeText = "11";
    dlg.fillDcodeText = "12";
    tagAP_POUR out;
    // A marker value: if it is still there after Cancel, OnOK left the target record alone.
    out.BorderDcode = 77;
    // The answer has to be queued before OnOK, because the message box takes it while the call is
    // running.
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(dlg.OnOK(out));
    EXPECT_EQ(LastMessage(), "Border D-Code 11 is smaller than fill D-Code 12,\nfill lines may extend outside of the border.");
    EXPECT_EQ(out.BorderDcode, 77);
    HeadlessUiPort().PushAnswer(IdOk);
    EXPECT_TRUE(dlg.OnOK(out));
    EXPECT_EQ(out.BorderDcode, 11);
    EXPECT_EQ(out.FillDcode, 12);
}

TEST_F(AddPolygonDialogTest, RasterToVectorDialogChecksAsVectorAndKeepsTheCheckOnlyWithATolerance)
{
    tagAP_POUR r;
    r.FillType = 0;  // the conversion is always vector
    r.Hatch[2].Dcode = -1;
    r.CheckDifferences = true;
    r.DifferenceTolerance = 25400;
    GetDesignEnv().CurrentDcode = 99;  // not defined: the first defined D-code stands in
    CRasterToVectorDialog dlg(r);
    // ActiveLayer 2, counted from 1.
    EXPECT_EQ(dlg.layerText, "3");
    EXPECT_EQ(dlg.fill.hatchDcodeText[2], "10");
    EXPECT_EQ(dlg.toleranceText, FormatCoord(25400));
    EXPECT_TRUE(dlg.ToleranceEnabled());
    dlg.ChoosePattern(0);
    // Choosing pattern 0 clears the check mark itself, not just its enabling.
    EXPECT_FALSE(dlg.checkDifferences);
    EXPECT_FALSE(dlg.CheckEnabled());
    EXPECT_TRUE(dlg.GetEnabling().borderDcode);
    dlg.ChoosePattern(3);
    EXPECT_FALSE(dlg.GetEnabling().borderDcode);

    dlg.ChoosePattern(0);
    dlg.fill.borderDcodeText = "98";
    // The record says FillType 0, yet the undefined border D-code is refused, unlike in the Add
    // Polygon dialog, where raster accepts it.
    EXPECT_FALSE(dlg.OnOK(r));
    EXPECT_EQ(LastMessage(), "The Border DCode is not valid, it must be a defined DCode!");
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Raster to Vector Polygon");

    dlg.fill.borderDcodeText = "10";
    // Border 10 is 1000 wide and fill 11 is 500, so no size warning gets in the way of the next
    // OnOK.
    dlg.ChoosePattern(1);
    dlg.fill.fillDcodeText = "11";
    dlg.checkDifferences = true;
    // A tolerance of 0 makes the comparison pointless, so OnOK stores the check as off even though
    // it is marked.
    dlg.toleranceText = "0";
    dlg.outset = true;
    ASSERT_TRUE(dlg.OnOK(r));
    EXPECT_FALSE(r.CheckDifferences);
    EXPECT_EQ(r.DifferenceTolerance, 0);
    EXPECT_TRUE(r.Outset);
    EXPECT_EQ(r.FillType, 0);  // not the conversion's to set
    dlg.toleranceText = "0.01";
    // The dialog's own check mark survived the previous OnOK, so a non-zero tolerance is enough to
    // store it as on. 0.01 inch is 25400 database units.
    ASSERT_TRUE(dlg.OnOK(r));
    EXPECT_TRUE(r.CheckDifferences);
    EXPECT_EQ(r.DifferenceTolerance, 25400);
    dlg.layerText = "";
    EXPECT_EQ(dlg.LayerNumber(), 0);
    // Opened again and accepted, the tolerance stays.
    CRasterToVectorDialog again(r);
    // The value passes through toleranceText and back, so this also checks that formatting and
    // parsing lose nothing.
    ASSERT_TRUE(again.OnOK(r));
    EXPECT_EQ(r.DifferenceTolerance, 25400);
}
