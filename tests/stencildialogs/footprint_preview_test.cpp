// The footprint preview's drawing: what goes on its display layers, the area it shows, the
// dimensions it draws and the picture it paints on the recording canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "PreviewFixture.h"
#include "assembly/footprints/PasteShapes.h"
#include "model/GerberItems.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "platform/Settings.h"
#include "view/RecordingDrawPort.h"

namespace {

// Flashes measured with their apertures.
class CTrueSizeGuard {
public:
    // The setting is global, so the constructor keeps the former value and the destructor puts it
    // back, even when a failed assertion leaves the test early.
    CTrueSizeGuard() : m_was(GetTrueSizeExtents()) { SetTrueSizeExtents(true); }
    ~CTrueSizeGuard() { SetTrueSizeExtents(m_was); }
    // A copy would restore the setting a second time, possibly after someone else had changed it.
    CTrueSizeGuard(const CTrueSizeGuard&) = delete;
    CTrueSizeGuard& operator=(const CTrueSizeGuard&) = delete;

private:
    bool m_was;
};

class FootPrintPreviewTest : public PreviewTest {};

TEST_F(FootPrintPreviewTest, NothingToShowGivesTheEmptySquare)
{
    // Without a footprint and with a footprint of no pins alike.
    Preview().Rebuild(true);
    EXPECT_EQ(Preview().Extents(), TRct<int>(0, 0, kEmptyPreviewSide, kEmptyPreviewSide));
    Show({});
    Preview().Rebuild(true);
    // The side is written out here, which pins kEmptyPreviewSide to 2540000.
    EXPECT_EQ(Preview().Extents(), TRct<int>(0, 0, 2540000, 2540000));
    EXPECT_EQ(Preview().View(), Preview().Extents()) << "the view fitted";
    for (CLayer* l : Preview().Layers())
        EXPECT_TRUE(l->IsEmpty(true));
}

TEST_F(FootPrintPreviewTest, OneFlashPerPinOnTheElectricalLayerInPinOrder)
{
    const int pad = Pad(20000, 10000);
    // The aperture -1 of the third pin means that it has no pad.
    Show({PinAt(0, 0, pad), PinAt(50000, 0, pad), PinAt(100000, 0, -1)});
    Preview().Rebuild(true);
    const auto& pads = Preview().ElectricalItems();
    // An assertion that stops the test, since the lines below index the list up to 2.
    ASSERT_EQ(pads.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pads[static_cast<size_t>(i)].pin, i);
    EXPECT_EQ(pads[0].item->GetDCodeValue(), pad);
    EXPECT_EQ(pads[1].item->GetLocation(), TPt<int>(50000, 0));
    // A pin without a pad gets a hidden round of 25400, made by the preview.
    const int round = pads[2].item->GetDCodeValue();
    EXPECT_NE(round, pad);
    EXPECT_EQ(m_apertures->GetSize(round), TPt<int>(25400, 25400));
    // MadeDCodes lists the apertures the preview added by itself, and the substitute round has to
    // be among them.
    EXPECT_NE(std::find(Preview().MadeDCodes().begin(), Preview().MadeDCodes().end(), round),
              Preview().MadeDCodes().end());
    EXPECT_EQ(Preview().FindPinFlash(kPreviewElectrical, 1), pads[1].item);
    // A pin index beyond the footprint gives null.
    EXPECT_EQ(Preview().FindPinFlash(kPreviewElectrical, 7), nullptr);
}

// The zoom limit is the shortest side the shown area may have, in the same units as the rectangle.
struct ExtentsCase {
    int zoomLimit;
    TRct<int> expected;
};

class PreviewExtentsTest : public PreviewTest, public ::testing::WithParamInterface<ExtentsCase> {};

// A flash of 120,000 x 20,000: grown by 5 % of 20,000 on every side to 122,000 x 22,000; a side
// shorter than the zoom limit widened about its centre.
TEST_P(PreviewExtentsTest, ExtentsGrowByFivePercentOfTheSmallerSideAndReachTheZoomLimit)
{
    // The layer is filled by hand, without a footprint, so that only the flash and the limit
    // decide the result.
    CLayer layer(LF_TEMPORARY, m_table.get(), -1);
    layer.Init(false);
    // Centred on (60000, 10000), the flash covers 0 to 120000 by 0 to 20000.
    ASSERT_TRUE(layer.AddFlash(TPt<int>(60000, 10000), Pad(120000, 20000), 0, 0, 0, false));
    // The null entry checks that a missing layer is passed over.
    EXPECT_EQ(PreviewLayersExtents({&layer, nullptr}, GetParam().zoomLimit), GetParam().expected);
}

// The grown box is 122000 x 22000. A limit of 22002 lacks 2 in height, 1 on either side, so y runs
// from -1001 to 21001. A limit of 200000 widens both sides: 39000 is added left and right, giving
// -40000 to 160000, and 89000 below and above, giving -90000 to 110000.
INSTANTIATE_TEST_SUITE_P(
    Limits, PreviewExtentsTest,
    ::testing::Values(ExtentsCase{1, TRct<int>(-1000, -1000, 121000, 21000)},
                      ExtentsCase{22000, TRct<int>(-1000, -1000, 121000, 21000)},  // at the limit: kept
                      ExtentsCase{22002, TRct<int>(-1000, -1001, 121000, 21001)},  // just above: widened
                      ExtentsCase{200000, TRct<int>(-40000, -90000, 160000, 110000)}));

TEST_F(FootPrintPreviewTest, ThePreviewsExtentsHoldEveryLayer)
{
    const int pad = Pad(20000, 20000);
    Show({PinAt(0, 0, pad), PinAt(100000, 0, pad)});
    Preview().Rebuild(true);
    const TRct<int> e = Preview().Extents();
    // The pads reach from -10000 to 110000. The checks are inequalities because the margin and the
    // other layers may push the area further out.
    EXPECT_LE(e.x1, -10000);
    EXPECT_GE(e.x2, 110000);
    EXPECT_EQ(Preview().View(), e);
}

// The rotation is in thousandths of a degree, so 1000 is one degree.
struct TurnCase {
    int rotation;
    bool turned;
};

class PadTurnTest : public PreviewTest, public ::testing::WithParamInterface<TurnCase> {};

// The top dimension of an axis-aligned pad runs level; that of a turned pad turns with it.
TEST_P(PadTurnTest, PadsTurnedUpToOneDegreeModuloNinetyCountAsAxisAligned)
{
    const int pad = Pad(200000, 100000, GetParam().rotation);
    // Three pins rather than two: a footprint of two pins also gets a gap dimension, which would
    // change the count below.
    Show({PinAt(0, 0, pad), PinAt(1000000, 0, pad), PinAt(2000000, 0, pad)});
    Preview().Rebuild(true);
    const auto& dims = Preview().Dimensions();
    ASSERT_EQ(dims.size(), 2u) << "three pins of one pad: width and height once";
    const PreviewDimension& top = dims[0];
    // The top dimension follows the pad's upper edge, so its two ends differ in height only when
    // the pad counts as turned.
    if (GetParam().turned)
        EXPECT_NE(top.from.y, top.to.y);
    else
        EXPECT_EQ(top.from.y, top.to.y);
}

// The remainder after whole quarter turns decides: 91000 leaves 1000 and is still aligned, 1001 is
// just over. The tolerance reaches upwards only, so 89500 counts as turned although it is half a
// degree short of 90.
INSTANTIATE_TEST_SUITE_P(Rotations, PadTurnTest,
                         ::testing::Values(TurnCase{0, false}, TurnCase{1000, false}, TurnCase{91000, false},
                                           TurnCase{1001, true}, TurnCase{89500, true}, TurnCase{-45000, true}));

TEST_F(FootPrintPreviewTest, PinsOfOnePadAreDimensionedOnceAndAnotherPadAgain)
{
    const int a = Pad(20000, 10000);
    const int b = Pad(30000, 15000);
    Show({PinAt(0, 0, a), PinAt(100000, 0, a), PinAt(200000, 0, a)});
    Preview().Rebuild(true);
    ASSERT_EQ(Preview().Dimensions().size(), 2u);
    EXPECT_EQ(Preview().Dimensions()[0].length, 20000) << "the width on the top edge";
    EXPECT_EQ(Preview().Dimensions()[1].length, 10000) << "the height on the right edge";
    // The third pin repeats the first pad after a different one. It still adds nothing, so the
    // count is two pads times width and height.
    Show({PinAt(0, 0, a), PinAt(100000, 0, b), PinAt(200000, 0, a)});
    Preview().Rebuild(true);
    ASSERT_EQ(Preview().Dimensions().size(), 4u);
    EXPECT_EQ(Preview().Dimensions()[2].length, 30000);
}

TEST_F(FootPrintPreviewTest, TwoPadsAThousandApartShowAGapDimensionOfAThousand)
{
    const int pad = Pad(20000, 10000);
    // Centres 21,000 apart: 1,000 from edge to edge.
    Show({PinAt(0, 0, pad), PinAt(21000, 0, pad)});
    Preview().Rebuild(true);
    const auto& dims = Preview().Dimensions();
    ASSERT_EQ(dims.size(), 3u) << "width, height and the gap";
    // From centre to centre 21000, less half a width of 10000 on either side, leaves 1000. The
    // line runs from the first pad's right edge at 10000 to the second's left edge at 11000.
    EXPECT_EQ(dims[2].length, 1000);
    EXPECT_EQ(dims[2].from, TPt<int>(10000, 0));
    EXPECT_EQ(dims[2].to, TPt<int>(11000, 0));
    // The sizes are written on the dimension layer (the gap's is too short for its text).
    CLayer* l = Preview().Layer(kPreviewDimensions);
    EXPECT_GT(l->CountItems(true, ITEM_TEXT), 0);
}

TEST_F(FootPrintPreviewTest, PaintsThePadsInTheElectricalColourOverTheBackground)
{
    const int pad = Pad(40000, 40000);
    Show({PinAt(0, 0, pad), PinAt(100000, 0, pad)});
    // Preview colours are indices into the colour table, while the canvas counts real colours,
    // hence kIndexRed here and kRed below.
    Preview().SetColour(kPreviewElectrical, viewtest::kIndexRed);
    Preview().Rebuild(true);
    // The canvas starts out white, so black pixels can come only from the preview painting its
    // background.
    CRecordingDrawPort port(100, 50, viewtest::kWhite);
    ASSERT_TRUE(Preview().Paint(port));
    EXPECT_GT(port.CountPixels(viewtest::kRed), 0);
    EXPECT_GT(port.CountPixels(viewtest::kBlack), 0) << "the background is colour 0 of the test table";
}

TEST_F(FootPrintPreviewTest, SettingsGiveTheColoursAndClosingWritesAllBack)
{
    AppSettings().PutInt("Settings", "FPL Preview Elec Color", viewtest::kIndexGreen);
    AppSettings().PutInt("Settings", "FPL Preview Dim Color", 5000);  // outside the table: the default
    // The first call creates the preview, which reads its colours then; the settings above have to
    // be in place before it.
    Preview();
    EXPECT_EQ(Preview().Colour(kPreviewElectrical), viewtest::kIndexGreen);
    const int dim = Preview().Colour(kPreviewDimensions);
    EXPECT_NE(dim, 5000);
    // Destroying the preview is what writes the settings back.
    m_preview.reset();
    // The fallback -7 is not an expected value, so a key that was never written cannot pass for a
    // stored one.
    EXPECT_EQ(AppSettings().GetInt("Settings", "FPL Preview Dim Color", -7), dim);
    EXPECT_EQ(AppSettings().GetInt("Settings", "FPL Preview Show Step Area", -7), 1);
    EXPECT_NE(AppSettings().GetInt("Settings", "FPL Preview Fixed Gap Color", -7), -7);
}

TEST_F(FootPrintPreviewTest, LegendNamesTheEntriesOfEachPageKind)
{
    // All names are filled beforehand, so the empty ones further down prove that GetLegend clears
    // the entries a page kind does not use.
    FootPrintPreviewLegend legend;
    for (auto& e : legend)
        e.name = "given";
    ASSERT_TRUE(Preview().GetLegend(0, legend));
    EXPECT_EQ(legend[1].name, "Electrical");
    EXPECT_EQ(legend[4].name, "HighLight");
    EXPECT_TRUE(legend[0].name.empty());
    EXPECT_TRUE(legend[7].name.empty());
    ASSERT_TRUE(Preview().GetLegend(1, legend));
    EXPECT_EQ(legend[7].name, "Fixed Gap");
    EXPECT_EQ(legend[2].name, "Modified Paste");
    ASSERT_TRUE(Preview().GetLegend(2, legend));
    EXPECT_EQ(legend[0].name, "Step");
    // An unknown page kind is refused.
    EXPECT_FALSE(Preview().GetLegend(5, legend));
    // Applying takes the colours of named entries only.
    legend[3].name.clear();
    // Entry 3 has just lost its name, so its new colour must be ignored, while entry 6 still has
    // one and takes effect.
    legend[3].colour = viewtest::kIndexWhite;
    legend[6].colour = viewtest::kIndexBlue;
    const int before = Preview().Colour(3);
    Preview().ApplyLegendColours(legend);
    EXPECT_EQ(Preview().Colour(3), before);
    EXPECT_EQ(Preview().Colour(6), viewtest::kIndexBlue);
}

}  // namespace

namespace {

// Adds to the preview fixture a shape set SetA with a single rectangle shape Rect, and makes it
// the current one. WithPaste gives every pin that shape, so each pin has a paste opening beside
// its pad.
class PastePreviewTest : public PreviewTest {
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        auto set = std::make_unique<CStencilShapeSet>("SetA");
        auto shape = std::make_unique<CStencilShape>();
        shape->SetKindDefaults(kShapeRectangle, true, true, true);
        shape->name = StringId("Rect");
        set->shapes.push_back(std::move(shape));
        m_library->shapeSets.push_back(std::move(set));
        // The preview asks its owner for the set, and the fixture answers with this value.
        m_set = StringId("SetA");
    }
    CFootPrint* WithPaste(std::vector<CPin> pins)
    {
        CFootPrint* fp = Show(std::move(pins));
        // The shapes are assigned after Show, when the footprint holds its pins. Nothing is
        // redrawn here, so a test has to call Rebuild afterwards.
        for (int i = 0; i < fp->GetPinCount(); ++i)
            SetFootPrintPinShape(*fp, i, m_set, StringId("Rect"));
        return fp;
    }
};

TEST_F(PastePreviewTest, PinsOfOnePadAndShapeAreDimensionedOnceForPadAndPaste)
{
    const int pad = Pad(20000, 10000);
    WithPaste({PinAt(0, 0, pad), PinAt(50000, 0, pad), PinAt(100000, 0, pad)});
    Preview().Rebuild(true);
    ASSERT_EQ(Preview().PasteItems().size(), 3u);
    ASSERT_EQ(Preview().Dimensions().size(), 4u) << "pad width and height, paste width and height";
    EXPECT_EQ(Preview().Dimensions()[0].length, 20000);
}

TEST_F(PastePreviewTest, TwoPinsGetAGapDimensionForThePadsAndOneForThePaste)
{
    const int pad = Pad(20000, 10000);
    WithPaste({PinAt(0, 0, pad), PinAt(21000, 0, pad)});
    Preview().Rebuild(true);
    const auto& dims = Preview().Dimensions();
    // The sizes come first, pad width and height, then paste width and height; the two gaps follow
    // at 4 and 5, pads before paste.
    ASSERT_EQ(dims.size(), 6u);
    EXPECT_EQ(dims[4].length, 1000) << "the pads 1000 apart edge to edge";
    // The paste gap from edge to edge of the two openings, drawn the other way round.
    const CTrueSizeGuard sizes;
    const TRct<int> a = Preview().PasteItems()[0].item->GetExtents();
    const TRct<int> b = Preview().PasteItems()[1].item->GetExtents();
    // The expected gap is taken from the drawn openings themselves, left edge of the second less
    // right edge of the first, so the test need not know how much the shape shrinks the pad.
    EXPECT_EQ(dims[5].length, b.x1 - a.x2);
    EXPECT_GT(dims[5].from.x, dims[5].to.x) << "opposite to the pads' dimension";
}

TEST_F(PastePreviewTest, SelectedPinsPasteGoesToTheHighlightLayerWhenAsked)
{
    const int pad = Pad(20000, 10000);
    CFootPrint* fp = WithPaste({PinAt(0, 0, pad), PinAt(50000, 0, pad), PinAt(100000, 0, pad)});
    // Selection and highlight request both come before Rebuild, which sorts the openings onto
    // their layers.
    fp->pins[1].SetSelected(true);
    m_pasteHighlight = true;
    Preview().Rebuild(true);
    // The selected pin's opening moves to the highlight layer instead of being drawn on both: 1
    // and 2 add up to the three pins.
    EXPECT_EQ(Preview().Layer(kPreviewHighlight)->CountItems(true, ITEM_FLASH), 1);
    EXPECT_EQ(Preview().Layer(kPreviewPaste)->CountItems(true, ITEM_FLASH), 2);
    // Without a set every set is drawn; none shown at all when the owner uses no stencil data.
    m_set = 0;
    Preview().Rebuild(true);
    // PasteItems counts the openings of both layers, so the pin that is still selected is
    // included.
    EXPECT_EQ(Preview().PasteItems().size(), 3u);
}

}  // namespace
