// The Gerber-to-NC dialog's layer checks and defaults over a real design.
#include <algorithm>

#include "ReaderFixture.h"
#include "apertures/Aperture.h"
#include "io/gerber/GerberToNC.h"
#include "layers/NcTools.h"

namespace {

// The layers cover the cases the checks tell apart: 0 and 2 are Top layers with an item, 1 is an
// empty Bottom layer, 3 is an NC layer and 4 a composite, both with an item. Changing a type or
// filling layer 1 alters the expected results of several tests.
class GerberToNcTest : public GerberReaderTest {
protected:
    void SetUp() override
    {
        GerberReaderTest::SetUp();
        Apertures().SetShape(10, ApShapeRound, 25400, 25400, ApTypeThruHole, -1);
        Layer(0)->SetType(LT_TOP, false);
        ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        Layer(1)->SetType(LT_BOTTOM, false);
        Layer(2)->SetType(LT_TOP, false);
        ASSERT_TRUE(Layer(2)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        Layer(3)->SetType(LT_NC, false);
        ASSERT_TRUE(Layer(3)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        Layer(4)->SetType(LT_COMPOSITE, false);
        ASSERT_TRUE(Layer(4)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    }
};

TEST_F(GerberToNcTest, LayerChecks)
{
    // An empty message means the pair is allowed. Layer 0 onto itself would also fail as a
    // non-empty Top layer, but it gets the number message, so that check comes before the one on
    // the type.
    struct Case {
        int source, target;
        const char* message;
    } cases[] = {
        {0, 1, ""},  // into an empty layer
        {0, 3, ""},  // into an NC layer
        {-1, 1, "Invalid source layer number."},  //
        {999, 1, "Invalid source layer number."},  //
        {3, 1, "Invalid source layer type."},  // NC is no source
        {4, 1, "Invalid source layer type."},  // nor a composite
        {0, 999, "Invalid target layer number."},  //
        {0, 0, "Invalid target layer number."},  // not onto itself
        {0, 2, "Invalid target layer type."},  // a non-empty Top layer
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message, CheckGerberToNcLayers(Design(), c.source, c.target)) << c.source << " " << c.target;
}

TEST_F(GerberToNcTest, RefusedTargetChangesNothing)
{
    // The target is checked before anything is changed, so layer 2 must keep its type. The message
    // shown to the user is worded differently from the one the layer check returns.
    EXPECT_FALSE(ConvertGerberToNC(Design(), 0, 2, kNewToolTableChoice));
    EXPECT_EQ(LT_TOP, Layer(2)->Type);
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ("Gerber to Drill: Target layer must be empty or an NC layer.",
              HeadlessUiPort().Messages().back().request.text);
}

TEST_F(GerberToNcTest, DefaultLayers)
{
    // The second argument is the preferred layer. It is kept when it fits and otherwise replaced
    // by the first one that does, so source 3 falls back to 0 and target 0 to 1.
    EXPECT_EQ(2, DefaultGerberToNcSource(Design(), 2));
    EXPECT_EQ(0, DefaultGerberToNcSource(Design(), 3));  // NC is no source: the first Top or Bottom
    EXPECT_EQ(3, DefaultGerberToNcTarget(Design(), 3));
    EXPECT_EQ(1, DefaultGerberToNcTarget(Design(), 0));  // the first empty or NC layer
}

TEST_F(GerberToNcTest, TheDialogOffersLayersAndTables)
{
    CGerberToDrillModel dialog(Design(), 0);
    ASSERT_TRUE(dialog.Open());
    EXPECT_EQ(0, dialog.source);
    EXPECT_EQ(1, dialog.target);
    // Layer 1 has a fitting type but is empty, so it is left out along with the NC and composite
    // layers.
    EXPECT_EQ((std::vector<int>{0, 2}), dialog.SourceChoices());
    const std::vector<int> targets = dialog.TargetChoices();
    EXPECT_EQ(1, targets.front());
    // The other empty layers are targets as well, so the test looks for the NC layer in the list
    // and does not compare the whole of it.
    EXPECT_NE(targets.end(), std::find(targets.begin(), targets.end(), 3));
    ASSERT_FALSE(dialog.TableChoices().empty());
    EXPECT_EQ(kNewToolTableChoice, dialog.TableChoices().front());
    EXPECT_TRUE(dialog.TableChoiceEnabled());

    // SetTarget takes the unfit layer without complaint; only Ok checks it. Ok returns the
    // message, or an empty string once the choice is valid and has been remembered.
    dialog.SetTarget(2);
    EXPECT_EQ("Invalid target layer type.", dialog.Ok());
    dialog.SetTarget(1);
    EXPECT_EQ("", dialog.Ok());
    EXPECT_EQ(1, GerberToNcChoice().target);
    EXPECT_EQ("", RememberedGerberToNcTable());
}

TEST_F(GerberToNcTest, TheDialogStaysOpenUntilValidAndCancelEndsIt)
{
    int shown = 0;
    // The callback picks the unfit layer both times: the first OK is refused and brings the dialog
    // back, the second showing is cancelled. The final argument asks for the conversion itself.
    EXPECT_FALSE(RunGerberToDrill(
        Design(), 0,
        [&](CGerberToDrillModel& dialog) {
            dialog.SetTarget(2);
            return ++shown == 1;
        },
        true));
    EXPECT_EQ(2, shown);
    EXPECT_EQ("Invalid target layer type.", HeadlessUiPort().Messages().back().request.text);
    EXPECT_EQ(LT_TOP, Layer(2)->Type);
    // Only capturing the settings converts nothing (the conversion itself is tested with the
    // program's wiring, which gives the NC items and tables).
    EXPECT_TRUE(RunGerberToDrill(Design(), 0, [](CGerberToDrillModel&) { return true; }, false));
    // The choice is remembered although nothing was converted, and layer 1 must not have become an
    // NC layer.
    EXPECT_EQ(0, GerberToNcChoice().source);
    EXPECT_EQ(1, GerberToNcChoice().target);
    EXPECT_NE(LT_NC, Layer(1)->Type);
}

TEST_F(GerberToNcTest, NoSourceLayerEndsTheCommand)
{
    // A second table with no items at all leaves nothing to convert from, while the fixture's own
    // design stays as it is. It borrows the fixture's apertures, which outlive it.
    CLayerTable empty(&Apertures());
    empty.Reset(0);
    empty.InitAllLayers(false);
    CGerberToDrillModel dialog(empty, 0);
    // Open gives up with a message before a dialog is shown, so the caller must check its result.
    EXPECT_FALSE(dialog.Open());
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ("No valid source layer exists!", HeadlessUiPort().Messages().back().request.text);
    EXPECT_EQ("Gerber to NC", HeadlessUiPort().Messages().back().request.caption);
}

}  // namespace
