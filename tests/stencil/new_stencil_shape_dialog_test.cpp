// The new stencil shape dialog's model: the name and OK, the kinds offered by filter (and kept
// when the combo cannot offer them), the controls by kind, the sample pad and its places, the
// methods switched without converting, and the duplicate name refused for new and renamed shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "platform/UiPort.h"
#include "stencil/NewStencilShapeDialog.h"
#include "stencil/StencilFile.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace new_stencil_shape_dialog_test {

// Each test opens the dialog on its own target shape and checks it against m_file, which already
// holds shapes named "Pad" and "Other". A dialog edits its values and a working shape, and a
// successful Ok writes the result to the target.
class NewStencilShapeDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // The port keeps its messages between uses, and Texts is expected to find just those of
        // the running test.
        HeadlessUiPort().Clear();
        for (const char* name : {"Pad", "Other"}) {
            CStencilShape s;
            s.SetKindDefaults(kShapeSquare, true, true, true);
            s.name = StringId(name);
            m_file.shapes.push_back(s);
        }
    }
    void TearDown() override { ResetSession(); }
    // The default name matches a shape already in m_file, so a dialog that edits such a target has
    // to accept that name as the shape's own.
    static CStencilShape Shape(StencilShapeKind kind, const char* name = "Pad")
    {
        CStencilShape s;
        s.SetKindDefaults(kind, false, true, true);
        s.name = StringId(name);
        return s;
    }
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
    pxtest::TempFolder m_folder{"new-stencil-shape"};
    CStencilFile m_file;
};

TEST_F(NewStencilShapeDialogTest, ANewShapeTakesAFreshNameAndAnEmptyNameDisablesOk)
{
    CStencilShape target = Shape(kShapeHomePlate);
    CNewStencilShapeDialog d(target, 0, true, m_file);
    EXPECT_EQ(d.Caption(), "New Stencil Shape");
    // A new shape gets a generated name, even though the target came in called "Pad".
    EXPECT_EQ(d.values.name, "StencilShape1");
    EXPECT_TRUE(d.State().ok);
    d.values.name.clear();
    // Tests write to values directly, so this call plays the part of the control event that makes
    // the dialog work out its state again.
    d.ControlsChanged();
    EXPECT_FALSE(d.State().ok);
    EXPECT_FALSE(d.Ok());
    // A refused Ok leaves the target untouched.
    EXPECT_EQ(target.name, StringId("Pad"));
    d.values.name = "Fresh";
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(target.name, StringId("Fresh"));
    EXPECT_EQ(target.kind, kShapeHomePlate);
}

TEST_F(NewStencilShapeDialogTest, ANameTakenByAnotherShapeIsRefusedForNewAndRenamedShapes)
{
    struct Case {
        bool isNew;
        const char* name;
        bool ok;
    };
    // "Pad" tells the two modes apart. As a new shape it collides with the one in the file and is
    // refused, but when editing it is the shape's own name and is accepted.
    const Case cases[] = {{true, "Other", false}, {true, "Pad", false}, {false, "Other", false},
                          {false, "Pad", true},   {false, "Third", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row because the check below expects exactly one message.
        HeadlessUiPort().Clear();
        CStencilShape target = Shape(kShapeRound);
        CNewStencilShapeDialog d(target, 0, c.isNew, m_file, c.isNew ? "" : "Edit Stencil Shape");
        d.values.name = c.name;
        EXPECT_EQ(d.Ok(), c.ok);
        if (!c.ok) {
            ASSERT_EQ(Texts().size(), 1u);
            EXPECT_EQ(Texts()[0], std::string("A shape named \"") + c.name +
                                      "\" already exists, the new shape must have a different name.");
        }
    }
}

TEST_F(NewStencilShapeDialogTest, TheKindFilterChoosesTheKindsOffered)
{
    CStencilShape homePlate = Shape(kShapeHomePlate);
    CNewStencilShapeDialog nonDirectional(homePlate, 1, false, m_file);
    // Filter 1 offers non-directional kinds, which leaves out the home plate, so the working shape
    // moves to the dog bone. Filter 2 below does the reverse.
    EXPECT_EQ(nonDirectional.Working().kind, kShapeDogBone);
    for (const StencilShapeKind k : nonDirectional.Kinds())
        EXPECT_TRUE(IsNonDirectionalKind(k)) << k;
    CStencilShape dogBone = Shape(kShapeDogBone);
    CNewStencilShapeDialog directional(dogBone, 2, false, m_file);
    EXPECT_EQ(directional.Working().kind, kShapeHomePlate);
    for (const StencilShapeKind k : directional.Kinds())
        EXPECT_FALSE(IsNonDirectionalKind(k)) << k;
    // The same target is opened again and is still a dog bone: the directional dialog changed its
    // working shape, but its Ok was never called.
    CNewStencilShapeDialog all(dogBone, 0, false, m_file);
    EXPECT_EQ(all.Kinds().size(), 18u);
    // kindIndex is a position in the offered list, not a kind value, and it serves both Kinds and
    // KindTexts.
    EXPECT_EQ(all.KindTexts()[static_cast<std::size_t>(all.values.kindIndex)], GetStencilShapeKindName(kShapeDogBone));
}

TEST_F(NewStencilShapeDialogTest, AKindTheComboDoesNotOfferIsKeptOnOk)
{
    // These kinds join the list just for a shape that already has one of them. Without that entry
    // the combo would have nothing to select, and Ok could replace the kind by accident.
    for (const StencilShapeKind kind : {kShapeArray, kShapeCNotch, kShapeFixedArray}) {
        SCOPED_TRACE(kind);
        CStencilShape target = Shape(kind);
        CNewStencilShapeDialog d(target, 0, false, m_file);
        ASSERT_FALSE(d.Kinds().empty());
        EXPECT_EQ(d.Kinds()[static_cast<std::size_t>(d.values.kindIndex)], kind);
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(target.kind, kind);
        // Another shape is not offered those kinds.
        CStencilShape round = Shape(kShapeRound);
        CNewStencilShapeDialog other(round, 0, false, m_file);
        EXPECT_EQ(std::count(other.Kinds().begin(), other.Kinds().end(), kind), 0);
    }
}

TEST_F(NewStencilShapeDialogTest, TheControlsFollowTheKind)
{
    CStencilShape target = Shape(kShapeHomePlate);
    CNewStencilShapeDialog d(target, 0, false, m_file);
    EXPECT_EQ(d.State().length.label, "Inset/Protrusion Length:");
    EXPECT_FALSE(d.State().width.enabled);
    EXPECT_FALSE(d.State().innerRadius.shown);
    EXPECT_TRUE(d.State().reverse.shown);
    // Turns a kind into its position in the combo, which is what KindChanged takes. A kind that is
    // not offered would give the size of the list, one past its last entry, so pass only offered
    // kinds. The iterators come from separate Kinds calls and must belong to the same container.
    const auto index = [&](StencilShapeKind k) {
        return static_cast<int>(std::find(d.Kinds().begin(), d.Kinds().end(), k) - d.Kinds().begin());
    };
    d.KindChanged(index(kShapeMelf));
    EXPECT_EQ(d.Working().kind, kShapeMelf);
    EXPECT_EQ(d.State().width.label, "Inset Width:");
    EXPECT_TRUE(d.State().innerRadius.shown);
    d.KindChanged(index(kShapeSnubnose));
    EXPECT_EQ(d.State().width.label, "Snubnose Width:");
    // Both flags are turned on first to show what the change of kind does: the dog bone hides the
    // reverse control and also clears its value, so no hidden setting remains.
    d.values.reverse = d.values.justify = true;
    d.KindChanged(index(kShapeDogBone));
    EXPECT_EQ(d.State().width.label, "Waist Width:");
    EXPECT_FALSE(d.State().length.enabled);
    EXPECT_FALSE(d.State().reverse.shown);
    EXPECT_FALSE(d.values.reverse);
    EXPECT_FALSE(d.State().justify.enabled);
    d.KindChanged(index(kShapePerimeterBand));
    EXPECT_EQ(d.State().length.label, "Perimeter Band Width:");
    EXPECT_TRUE(d.State().justifyEdges);
    // The pane and area controls follow their check boxes.
    EXPECT_FALSE(d.State().pane);
    d.values.windowPane = true;
    d.ControlsChanged();
    EXPECT_TRUE(d.State().pane);
}

TEST_F(NewStencilShapeDialogTest, TheSamplePadGrowsWithAShrinkThatWouldLeaveNothing)
{
    struct Case {
        int heightAmount;
        int height;
    };
    // 505,460 is the limit: a shrink of that much or more grows the pad by it.
    const Case cases[] = {{0, 508000}, {-505459, 508000}, {-505460, 1013460}, {-600000, 1108000}};
    // The unmodified sample is 508000 high. A shrink of 505459 would leave 2541 and the pad keeps
    // its size, while 505460 would leave 2540 and the pad grows to 508000 + 505460 = 1013460.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heightAmount);
        CStencilShape target = Shape(kShapeRectangle);
        target.Mod(kModHeight).method = kModAmount;
        target.Mod(kModHeight).amount = c.heightAmount;
        CNewStencilShapeDialog d(target, 0, false, m_file);
        EXPECT_EQ(d.Sample().height, c.height);
        EXPECT_EQ(d.Sample().width, 254000);
        // Half the pad plus an eighth as clearance: a height of 508000 gives 254000 + 63500 =
        // 317500.
        EXPECT_EQ(d.Sample().offset, c.height / 8 + c.height / 2);
    }
    CStencilShape dogBone = Shape(kShapeDogBone);
    EXPECT_EQ(CNewStencilShapeDialog(dogBone, 0, false, m_file).SamplePlaces().size(), 1u);
    CStencilShape homePlate = Shape(kShapeHomePlate);
    // The places are kept by value, because the dialog is a temporary that is gone after this
    // statement. A directional shape is shown as a pair, mirrored about the origin, while the dog
    // bone above has a single place.
    const std::vector<TPt<int>> two = CNewStencilShapeDialog(homePlate, 0, false, m_file).SamplePlaces();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], TPt<int>(0, 508000 / 8 + 508000 / 2));
    EXPECT_EQ(two[1], TPt<int>(0, -(508000 / 8 + 508000 / 2)));
}

TEST_F(NewStencilShapeDialogTest, SwitchingAModifiersMethodShowsItsStoredValueUnconverted)
{
    CStencilShape target = Shape(kShapeRectangle);
    target.Mod(kModWidth).method = kModPercent;
    target.Mod(kModWidth).percent = 80.0;
    // The amount is deliberately not what 80 % would convert to. Of the sample width 254000 that
    // would be 203200, so seeing 12700 after the switch proves that the stored value was used.
    target.Mod(kModWidth).amount = 12700;
    CNewStencilShapeDialog d(target, 0, false, m_file);
    ASSERT_TRUE(d.values.sizePercent[1]);
    EXPECT_EQ(d.values.sizeText[1], "80.000");
    d.SetSizeMethod(1, false);
    EXPECT_FALSE(d.values.sizePercent[1]);
    EXPECT_EQ(d.values.sizeText[1], FormatCoord(12700));
    d.SetSizeMethod(1, true);
    EXPECT_EQ(d.values.sizeText[1], "80.000");
    // The area limits convert by the sample width: 40 % is 101,600.
    d.values.areaCheck = true;
    d.ControlsChanged();
    d.SetAreaMethod(false);
    EXPECT_DOUBLE_EQ(d.Working().areaMin, 101600.0);
    EXPECT_FALSE(d.values.areaPercent);
    // A second click on the same method changes nothing.
    d.SetAreaMethod(false);
    // A second conversion would take 101600 as a percentage and give 258064000, so the method must
    // act only when it really changes.
    EXPECT_DOUBLE_EQ(d.Working().areaMin, 101600.0);
}

}  // namespace new_stencil_shape_dialog_test
