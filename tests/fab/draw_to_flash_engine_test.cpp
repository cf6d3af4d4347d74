// The draw-to-flash engine on real layers: rotated copies, the ways of choosing the replacement
// D-code, the question and the undo frame, and matches left alone when no D-code can be made.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "fab/DrawToFlash.h"
#include "layers/LayerFixture.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

// Paints small pads from overlapping draws, sets one of them as the pattern and lets the engine
// replace the matching copies on a layer with flashes. Each test fills in the shared settings,
// queues an answer if a question will come up, runs the conversion, and then browses the layer for
// the draws and flashes left. Settings().Method selects where the new D-code comes from: 0 takes
// the shape of the pattern itself, 1 a given shape and size, 2 an existing code. The engine
// returns the number of matches found, whether or not they were replaced. Lengths count 100000 to
// the millimetre.
constexpr int kD2fMm = 100000;

// The colours the question's highlight was drawn in, and the slots taken away.
class CD2fHighlightsFake final : public CNullHighlights {
public:
    int AddHighlightProc(HighlightProc, void* data, int* colour) override
    {
        // The cast holds only while the engine passes the address of a vector of item pointers as
        // data. That vector must still exist at each later CallHighlightProc, which reads its
        // size.
        m_items = static_cast<std::vector<CDbItem*>*>(data);
        return colour ? 5 : -1;
    }
    void RemoveHighlightProc(int slot) override { removed.push_back(slot); }
    void CallHighlightProc(int, int colour, int, int) override
    {
        calls.push_back({colour, m_items ? m_items->size() : 0});
    }
    // Returns a real function that does nothing, so the engine gets a callable pointer and not
    // null.
    HighlightProc StandardProc(HighlightKind) override { return [](void*, int, int, int) {}; }
    std::vector<std::pair<int, size_t>> calls;
    std::vector<int> removed;

private:
    std::vector<CDbItem*>* m_items = nullptr;
};

class DrawToFlashEngineTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetUndoRecorder(&undo);
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
        m_pen = Apertures().FindOrAddShape(ApShapeSquare, 25000, 0, 0, 0, true);
        // The settings sit in the global design environment, so each test starts from the defaults
        // and not from what the last test left.
        GetDesignEnv().DrawToFlash = tagDPC();
        GetDesignEnv().DrawToFlash.LayerToConvert = 0;
    }
    // A 1 x 0.4 mm pad painted by two overlapping draws of a 0.25 mm square pen at (x, y) mm;
    // turned paints it 0.4 x 1 mm.
    void PaintPad(CLayer& layer, int x, int y, bool turned)
    {
        // Turning swaps the two offsets before the pad's origin is added. Unturned, the draws run
        // from 12500 to 87500 at heights 12500 and 27500; with half the pen, 12500, on each side
        // they cover 0 to 100000 by 0 to 40000.
        const auto P = [turned, x, y](int px, int py) {
            return turned ? TPt<int>(x * kD2fMm + py, y * kD2fMm + px) : TPt<int>(x * kD2fMm + px, y * kD2fMm + py);
        };
        layer.AddDraw(P(12500, 12500), P(87500, 12500), m_pen, 0, 0, 0, false);
        layer.AddDraw(P(12500, 27500), P(87500, 27500), m_pen, 0, 0, 0, false);
    }
    tagDPC& Settings() { return GetDesignEnv().DrawToFlash; }
    void UsePadPattern()
    {
        auto pattern = std::make_shared<CLayer>(LF_TEMPORARY, m_table, 0);
        // A failed assertion here leaves only this helper, and the calling test goes on without a
        // pattern.
        ASSERT_TRUE(pattern->Init(false));
        PaintPad(*pattern, 0, 0, false);
        SetDrawToFlashPattern(Settings(), pattern);
    }
    // A negative type takes every item. The list follows the browsing order, which the tests rely
    // on when they compare flashes by index.
    std::vector<CDbItem*> Items(int type)
    {
        std::vector<CDbItem*> out;
        m_layer->ResetBrowser(false);
        for (CDbItem* item = m_layer->BrowseNext(); item; item = m_layer->BrowseNext())
            if (type < 0 || item->GetType() == type)
                out.push_back(item);
        return out;
    }
    const CAperture* ApOf(const CDbItem* item) { return Apertures().GetAt(item->GetDCodeValue()); }

    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
    int m_pen = -1;
};

TEST_F(DrawToFlashEngineTest, PatternExtentsComeFromItsLayer)
{
    UsePadPattern();
    EXPECT_EQ(Settings().PatternCount, 2);
    // item extents: the pen's size is not counted
    EXPECT_EQ(Settings().PatternXMin, 12500);
    EXPECT_EQ(Settings().PatternYMin, 12500);
    // 87500 - 12500 between the draw ends; the height is 27500 - 12500.
    EXPECT_EQ(Settings().PatternWidth, 75000);
    EXPECT_EQ(Settings().PatternHeight, 15000);
}

TEST_F(DrawToFlashEngineTest, RotatedCopyGetsAnApertureTurnedAQuarter)
{
    UsePadPattern();
    PaintPad(*m_layer, 10, 0, false);
    PaintPad(*m_layer, 20, 5, false);
    PaintPad(*m_layer, 30, 0, true);
    Settings().Method = 1;
    Settings().ApertureShape = ApShapeRectangle;
    Settings().NewPadSizeX = kD2fMm;
    Settings().NewPadSizeY = 40000;
    HeadlessUiPort().PushAnswer(IdYes);
    bool replaced = false;
    EXPECT_EQ(RunDrawnPadConversion(*m_table, &replaced), 3);
    EXPECT_TRUE(replaced);
    const auto messages = HeadlessUiPort().Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].request.caption, "Confirm");
    EXPECT_EQ(messages[0].request.text, "3 matching pads found.\nReplace?");
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "Drawn Pad Conversion");
    EXPECT_TRUE(Items(ITEM_DRAW).empty());
    const auto flashes = Items(ITEM_FLASH);
    ASSERT_EQ(flashes.size(), 3u);
    // Locations are pad centres: the pad at 10 mm is centred at 1000000 + 50000 and 20000. The
    // turned one at 30 mm has the halves swapped, giving 3020000 and 50000. Rotations are in
    // thousandths of a degree.
    const struct {
        TPt<int> at;
        int rotation;
    } want[] = {{{1050000, 20000}, 0}, {{2050000, 520000}, 0}, {{3020000, 50000}, 90000}};
    // If both rotations shared one D-code, the comparison in the loop could not tell a turned
    // aperture from an unturned one.
    EXPECT_NE(Apertures().FindOrAddRotatedShape(ApShapeRectangle, kD2fMm, 40000, ApTypeSMT, 0, -1, false),
              Apertures().FindOrAddRotatedShape(ApShapeRectangle, kD2fMm, 40000, ApTypeSMT, 90000, -1, false));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(flashes[i]->GetLocation(), want[i].at) << i;
        const CAperture* ap = ApOf(flashes[i]);
        ASSERT_NE(ap, nullptr);
        EXPECT_EQ(ap->GetShapeType(), ApShapeRectangle);
        // the list keeps a quarter-turned rectangle as it compares it
        EXPECT_EQ(flashes[i]->GetDCodeValue(), Apertures().FindOrAddRotatedShape(ApShapeRectangle, kD2fMm, 40000, ApTypeSMT,
                                                                                   want[i].rotation, -1, false))
            << i;
        EXPECT_EQ(ap->GetType(), ApTypeSMT);
    }
    // the rotated copies of the pen are gone again
    for (int d = kFirstHiddenDCode; d < kFirstHiddenDCode + 8; ++d)
        EXPECT_FALSE(Apertures().IsDefined(d, true)) << d;
}

TEST_F(DrawToFlashEngineTest, NoChangesNothingAndWithoutRotationTheTurnedCopyStays)
{
    UsePadPattern();
    PaintPad(*m_layer, 10, 0, false);
    PaintPad(*m_layer, 30, 0, true);
    Settings().ReplaceRotated = 0;
    Settings().Method = 1;
    Settings().NewPadSizeX = kD2fMm;
    Settings().NewPadSizeY = 40000;
    HeadlessUiPort().PushAnswer(IdNo);
    // The count is 1 although nothing is replaced, and the turned pad is not counted because
    // ReplaceRotated is 0.
    EXPECT_EQ(RunDrawnPadConversion(*m_table), 1);
    EXPECT_TRUE(undo.frames.empty());
    EXPECT_EQ(Items(ITEM_DRAW).size(), 4u);
    EXPECT_TRUE(Items(ITEM_FLASH).empty());

    GetDesignEnv().MacroRunning = 1;  // a macro is not asked
    // No answer is queued for this run. It replaces the first pad, so the two draws left belong to
    // the turned one.
    EXPECT_EQ(RunDrawnPadConversion(*m_table), 1);
    EXPECT_EQ(Items(ITEM_DRAW).size(), 2u);
    EXPECT_EQ(Items(ITEM_FLASH).size(), 1u);
    // Set back because the flag lives in the global environment.
    GetDesignEnv().MacroRunning = 0;
}

TEST_F(DrawToFlashEngineTest, MatchesWithoutAReplacementDcodeKeepTheirItems)
{
    UsePadPattern();
    PaintPad(*m_layer, 10, 0, false);
    PaintPad(*m_layer, 20, 0, false);
    const int given = Apertures().FindOrAddShape(ApShapeSquare, 70000, 0, 0, 0, true);
    // The rows share one layer, so their order matters: the two that fail leave all four draws in
    // place for the next, and the valid code comes last because it uses them up.
    const struct {
        int specified;
        size_t flashes;
        size_t draws;
    } cases[] = {{-1, 0, 4}, {4321, 0, 4}, {given, 2, 0}};
    for (const auto& c : cases) {
        ResetLogList();
        Settings().Method = 2;
        Settings().SpecifiedDcode = c.specified;
        // Both matches are reported in each row, so the return value alone does not show whether
        // anything was replaced; the log line does.
        EXPECT_EQ(RunDrawnPadConversionQuiet(*m_table), 2) << c.specified;
        EXPECT_EQ(Items(ITEM_FLASH).size(), c.flashes) << c.specified;
        EXPECT_EQ(Items(ITEM_DRAW).size(), c.draws) << c.specified;
        bool logged = false;
        for (const auto& e : LogEntries())
            logged = logged || e.text == "2 matching pads left as they are: no replacement D-code could be made.";
        EXPECT_EQ(logged, c.flashes == 0) << c.specified;
    }
    for (CDbItem* f : Items(ITEM_FLASH))
        EXPECT_EQ(f->GetDCodeValue(), given);
}

TEST_F(DrawToFlashEngineTest, TrueShapeOfARectangle)
{
    const struct {
        int customsOnly;
        bool custom;
        int rotation;
    } cases[] = {{1, true, 270000}, {0, false, -1}};
    for (const auto& c : cases) {
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
        UsePadPattern();
        PaintPad(*m_layer, 10, 0, false);
        Settings().Method = 0;
        Settings().CustomsOnly = c.customsOnly;
        EXPECT_EQ(RunDrawnPadConversionQuiet(*m_table), 1);
        const auto flashes = Items(ITEM_FLASH);
        ASSERT_EQ(flashes.size(), 1u);
        const CAperture* ap = ApOf(flashes[0]);
        ASSERT_NE(ap, nullptr);
        EXPECT_EQ(ap->IsCustom(), c.custom);
        if (c.rotation >= 0) {
            EXPECT_EQ(ap->GetRotation(), c.rotation);
        }
        EXPECT_EQ(ap->GetType(), ApTypeSMT);
        // the flash paints what the draws painted
        EXPECT_EQ(flashes[0]->GetLocation(), TPt<int>(1050000, 20000));
        CAperture* shape = Apertures().GetAt(flashes[0]->GetDCodeValue());
        const TRct<int> box = shape->GetOutlineExtents();
        // The outline is relative to the flash, so half of 1 mm by 0.4 mm lies on each side of the
        // centre in both cases. Two units of slack allow for rounding.
        EXPECT_NEAR(box.x1, -50000, 2);
        EXPECT_NEAR(box.y1, -20000, 2);
        EXPECT_NEAR(box.x2, 50000, 2);
        EXPECT_NEAR(box.y2, 20000, 2);
    }
}

}  // namespace

TEST_F(DrawToFlashEngineTest, TheQuestionsHighlightGoesUnlessKept)
{
    UsePadPattern();
    Settings().ReplaceRotated = 0;
    Settings().Method = 1;
    Settings().NewPadSizeX = kD2fMm;
    Settings().NewPadSizeY = 40000;
    for (const int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        // The pad from the first pass is still there, since the answer was No. The second pass
        // therefore finds two matches made of four draws, hence 1 + keep and 2 + 2 * keep.
        PaintPad(*m_layer, 10 + 10 * keep, 0, false);
        CD2fHighlightsFake highlights;
        SetHighlights(&highlights);
        GetDesignEnv().KeepHighlight = keep;
        HeadlessUiPort().PushAnswer(IdNo);
        EXPECT_EQ(RunDrawnPadConversion(*m_table), 1 + keep);
        // The fake is local to the pass, so it is unhooked before it is destroyed.
        SetHighlights(nullptr);
        // Drawn in the highlight colour while asking; the items' own colours after, unless kept.
        std::vector<std::pair<int, size_t>> want = {{kHighlightOwnColour, 2u + 2u * keep}};
        if (!keep)
            want.push_back({kHighlightItemColours, 2u});
        EXPECT_EQ(highlights.calls, want);
        // The slot is given back once in both passes: keeping the highlight only leaves out the
        // redraw in the items' own colours.
        EXPECT_EQ(highlights.removed, std::vector<int>{5});
    }
}
