// The automatic conversion over a solder-mask layer: a drawn rectangle becomes a flash of the
// rectangle it paints everywhere, a flash already there is left, an opening without copper data
// stays an error, and with custom replacement an irregular shape becomes one custom flash.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "core/StringTable.h"
#include "support/UndoFrameRecorder.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "fab/drawn/AutoDrawToFlash.h"
#include "layers/LayerFixture.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "libs/polygon/ZandroPoly.h"

namespace {

// Runs the conversion on a small board where layer 0 is top copper and layer 1 is the solder mask
// that controls the run. Each test places openings on the mask and strokes or pads on the copper,
// starts the conversion, and then checks the returned count, the items left on the layers and the
// errors by type. Most tests build the converter directly through Run, which collects errors in a
// list shared by the whole test. The last one goes through the command, which takes its settings
// from the design environment.
class AutoDrawToFlashTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        m_copper = m_table->GetLayer(0);
        m_mask = m_table->GetLayer(1);
        m_copper->Type = LT_TOP;
        m_mask->Type = LT_MASK_TOP;
        // Resets the manual conversion's settings to their defaults, so values set elsewhere
        // cannot influence a run.
        GetDesignEnv().DrawToFlash = tagDPC();
        m_settings.ControlLayer = 1;
        m_settings.Layers = {0};
        m_settings.ReplaceRotated = false;
        m_square = Apertures().FindOrAddShape(ApShapeSquare, 20000, 0, 0, -1, true);
        // The opening is 10000 larger on each side than the 120000 x 20000 rectangle that the
        // square pen paints with a stroke of 100000.
        m_maskPad = Apertures().FindOrAddShape(ApShapeRectangle, 140000, 40000, 0, -1, true);
    }
    int Run()
    {
        // Each call makes a new converter, but errors keep adding up in m_errors, so a test that
        // needs separate results has to pass its own list.
        CAutoDrawToFlash run(*m_table, m_settings, m_errors);
        return run.Run(TRct<int>(-10000000, -10000000, 10000000, 10000000));
    }
    int Count(CLayer& layer, int type)
    {
        int n = 0;
        // The browse position belongs to the layer, so counting moves it to the end. Callers have
        // to reset it before they browse for an item themselves.
        layer.ResetBrowser(false);
        for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext())
            n += item->GetType() == type;
        return n;
    }
    int CountErrors(int type)
    {
        int n = 0;
        for (const CAnalysisError* e : m_errors.Errors())
            n += e->GetType() == type;
        return n;
    }
    CLayerTable* m_table = nullptr;
    CLayer* m_copper = nullptr;
    CLayer* m_mask = nullptr;
    tagAUTODPC m_settings;
    CAnalysisErrorList m_errors;
    int m_square = -1, m_maskPad = -1;
};

TEST_F(AutoDrawToFlashTest, DrawnRectangleBecomesFlashesOfItsRectangle)
{
    // The opening spans x from -20000 to 120000, and the stroke below paints x from -10000 to
    // 110000, so the stroke lies wholly inside it.
    m_mask->AddFlash(TPt<int>(50000, 0), m_maskPad, 0, 0, 0, false);
    m_copper->AddDraw(TPt<int>(0, 0), TPt<int>(100000, 0), m_square, 0, 0, 0, false);
    // a second occurrence without an opening is converted as well
    m_copper->AddDraw(TPt<int>(0, 900000), TPt<int>(100000, 900000), m_square, 0, 0, 0, false);
    // One conversion is the stroke in the opening, the other is its equal at y = 900000.
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(Count(*m_copper, ITEM_DRAW), 0);
    ASSERT_EQ(Count(*m_copper, ITEM_FLASH), 2);
    m_copper->ResetBrowser(false);
    const CAperture* ap = Apertures().GetAt(m_copper->BrowseNext()->GetDCodeValue());
    ASSERT_NE(ap, nullptr);
    EXPECT_EQ(ap->GetShapeType(), ApShapeRectangle);
    // The square pen adds half its size at each end: 100000 + 20000 = 120000 wide, and 20000 high.
    EXPECT_EQ(ap->GetWidth(), 120000);
    EXPECT_EQ(ap->GetHeight(), 20000);
    EXPECT_TRUE(m_errors.IsEmpty());
}

TEST_F(AutoDrawToFlashTest, AreaUnderOneFlashGivesNothing)
{
    m_mask->AddFlash(TPt<int>(50000, 0), m_maskPad, 0, 0, 0, false);
    // The pad has just the size a conversion would produce, yet a single flash counts as already
    // done: nothing is converted and no error is raised.
    const int pad = Apertures().FindOrAddShape(ApShapeRectangle, 120000, 20000, 0, -1, true);
    m_copper->AddFlash(TPt<int>(50000, 0), pad, 0, 0, 0, false);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(m_errors.IsEmpty());
    EXPECT_EQ(Count(*m_copper, ITEM_FLASH), 1);
}

TEST_F(AutoDrawToFlashTest, NoCopperDataStaysAfterTheControlPass)
{
    // the opening is one wide stroke; a stroke inside it is the drawn pad the control pass finds
    const int wide = Apertures().FindOrAddShape(ApShapeSquare, 200000, 0, 0, -1, true);
    const int pen = Apertures().FindOrAddShape(ApShapeSquare, 150000, 0, 0, -1, true);
    m_mask->AddDraw(TPt<int>(0, 0), TPt<int>(400000, 0), wide, 0, 0, 0, false);
    m_mask->AddDraw(TPt<int>(50000, 0), TPt<int>(350000, 0), pen, 0, 0, 0, false);
    // The control layer is in the conversion list too, so its inner stroke is converted. That
    // success does not cover the copper layer, which has no data in the opening and still gets its
    // error 174.
    m_settings.Layers = {0, 1};
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Count(*m_mask, ITEM_FLASH), 1);
    EXPECT_EQ(CountErrors(174), 1);
    EXPECT_EQ(CountErrors(175), 0);
}

TEST_F(AutoDrawToFlashTest, UseCustomTurnsAnIrregularShapeIntoACustomFlash)
{
    // an L: no standard shape fits it
    const int wide = Apertures().FindOrAddShape(ApShapeSquare, 60000, 0, 0, -1, true);
    m_mask->AddDraw(TPt<int>(0, 0), TPt<int>(100000, 0), wide, 0, 0, 0, false);
    m_mask->AddDraw(TPt<int>(0, 0), TPt<int>(0, 100000), wide, 0, 0, 0, false);
    // The copper strokes follow the same L with a 20000 pen inside the 60000 mask strokes, leaving
    // 20000 of clearance on each side.
    m_copper->AddDraw(TPt<int>(0, 0), TPt<int>(100000, 0), m_square, 0, 0, 0, false);
    m_copper->AddDraw(TPt<int>(0, 0), TPt<int>(0, 100000), m_square, 0, 0, 0, false);
    {
        // The plain run gets its own error list. Its error 175 would otherwise remain in m_errors
        // and break the final check that the custom run reports none.
        CAnalysisErrorList errors;
        CAutoDrawToFlash plain(*m_table, m_settings, errors);
        EXPECT_EQ(plain.Run(TRct<int>(-10000000, -10000000, 10000000, 10000000)), 0);
        EXPECT_GE(errors.GetCount(), 1);
        EXPECT_EQ(errors.GetAt(0)->GetType(), 175);
        // A shape that cannot be matched keeps its strokes, so the custom run below starts from
        // the same copper.
        EXPECT_EQ(Count(*m_copper, ITEM_DRAW), 2);
    }
    m_settings.UseCustom = true;
    EXPECT_GE(Run(), 1);
    EXPECT_EQ(Count(*m_copper, ITEM_DRAW), 0);
    // Both strokes are replaced together by a single flash, not by one flash each.
    ASSERT_EQ(Count(*m_copper, ITEM_FLASH), 1);
    m_copper->ResetBrowser(false);
    const CAperture* ap = Apertures().GetAt(m_copper->BrowseNext()->GetDCodeValue());
    ASSERT_NE(ap, nullptr);
    EXPECT_NE(dynamic_cast<const CApCustom*>(ap), nullptr);
    EXPECT_EQ(CountErrors(175), 0);
}

TEST_F(AutoDrawToFlashTest, OversizedAreasAreNotCheckAreas)
{
    m_mask->AddFlash(TPt<int>(50000, 0), m_maskPad, 0, 0, 0, false);
    // One unit below the 140000 width of the opening is enough to leave it out. The result is then
    // an empty polygon set, not a null pointer. At 140000 the area is accepted, so the limit is
    // inclusive.
    m_settings.MaxSizeX = 139999;
    auto areas = MakeAutoDrawCheckAreas(*m_mask, TRct<int>(-1000000, -1000000, 1000000, 1000000), m_settings);
    ASSERT_NE(areas, nullptr);
    EXPECT_TRUE(areas->IsEmpty());
    m_settings.MaxSizeX = 140000;
    areas = MakeAutoDrawCheckAreas(*m_mask, TRct<int>(-1000000, -1000000, 1000000, 1000000), m_settings);
    EXPECT_EQ(areas->NumPolys(), 1);
}

TEST_F(AutoDrawToFlashTest, CommandRunIsOneUndoFrameAndFilesItsErrors)
{
    pxtest::CUndoFrameRecorder undo;
    // The recorder is a local of this test, so it is taken out again at the end, before it goes
    // out of scope.
    SetUndoRecorder(&undo);
    GetDesignEnv().MacroRunning = 1;
    m_mask->AddFlash(TPt<int>(50000, 0), m_maskPad, 0, 0, 0, false);
    // This second opening has no copper under it and supplies the one expected error, while the
    // first supplies the one conversion.
    m_mask->AddFlash(TPt<int>(50000, 500000), m_maskPad, 0, 0, 0, false);
    m_copper->AddDraw(TPt<int>(0, 0), TPt<int>(100000, 0), m_square, 0, 0, 0, false);
    GetDesignEnv().AutoDrawToFlash = m_settings;
    // The number of lists is taken before the run, so the check holds even if result lists already
    // exist.
    const size_t lists = AnalysisResults().lists.size();
    EXPECT_EQ(AutoDrawToFlash(*m_table, TRct<int>(-1000000, -1000000, 1000000, 1000000)), 1);
    ASSERT_EQ(undo.labels.size(), 1u);
    EXPECT_EQ(undo.labels[0], "Automatic Drawn Pad Conversion");
    // the empty opening: one "D2F No Data" error, filed while a macro runs
    ASSERT_EQ(AnalysisResults().lists.size(), lists + 1);
    const CAnalysisErrorList& filed = *AnalysisResults().lists.back();
    EXPECT_EQ(filed.name, StringId("Auto Draw Conversion Errors"));
    ASSERT_EQ(filed.GetCount(), 1);
    EXPECT_EQ(filed.GetAt(0)->GetType(), 174);
    // an invalid control layer does nothing
    GetDesignEnv().AutoDrawToFlash.ControlLayer = 0;
    EXPECT_EQ(AutoDrawToFlash(*m_table, TRct<int>(-1000000, -1000000, 1000000, 1000000)), 0);
    EXPECT_EQ(undo.labels.size(), 1u);
    GetDesignEnv().MacroRunning = 0;
    SetUndoRecorder(nullptr);
}

}  // namespace
