// Composite To Layer: the runs of a mixed layer or a composite, the analysis that picks the
// scheme, the three schemes and what they log.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "fab/DePolarize.h"
#include "fab/LayerPolys.h"
#include "layers/LayerFixture.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"

namespace {

// Builds layers whose dark and clear items overlap, converts them to purely dark layers and
// compares the painted area, the log and the undo frames with what is expected. A layer or
// composite is first split into runs of one polarity; the number of runs and the connectivity of
// the first one decide the scheme when none is given. The fixture paints a 10 mm square as the
// first dark run, and the helpers add clear or dark dots after it. Item order matters throughout,
// since a clear item cuts only what was painted before it.
constexpr int kDplMm = 100000;
// Coordinates and aperture sizes both count 100000 to the millimetre, so the 2 * kDplTenth pen is
// 0.2 mm wide.
constexpr int kDplTenth = 10000;

class DePolarizeTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // Conversions are recorded here, so undo.frames shows whether one took place and under
        // which name.
        SetUndoRecorder(&undo);
        m_table = NewTable();
        m_pen = Apertures().FindOrAddShape(ApShapeSquare, 2 * kDplTenth, 0, 0, 0, true);
        m_dot = Apertures().FindOrAddShape(ApShapeRound, 2 * kDplMm, 0, 0, 0, true);
        ResetLogList();
    }
    CLayer& Layer(int n) { return *m_table->GetLayer(n); }
    // A 10 mm square painted by 50 draws of a 0.2 mm square pen; one flash of the pen at the
    // first draw's start, moved by offset.
    void PaintSquare(CLayer& layer, int offset)
    {
        // Rows lie one pen width apart: y runs from 10000 to 990000, and with half a pen on each
        // side the paint covers 0 to 1000000 without gaps.
        for (int k = 0; k < 50; ++k) {
            const int y = kDplTenth + 2 * kDplTenth * k;
            layer.AddDraw(TPt<int>(kDplTenth, y), TPt<int>(10 * kDplMm - kDplTenth, y), m_pen, 0, 0, 0, false);
        }
        // An offset of 0 puts the flash exactly on a draw end; a single unit is enough to lose the
        // connection.
        layer.AddFlash(TPt<int>(kDplTenth + offset, kDplTenth), m_pen, 0, 0, 0, false);
    }
    void Clear(CLayer& layer, TPt<int> at) { layer.AddFlash(at, m_dot, IF_CLEAR, 0, 0, false); }
    void Dark(CLayer& layer, TPt<int> at) { layer.AddFlash(at, m_dot, 0, 0, 0, false); }
    double AreaMm2(CLayer& layer)
    {
        std::vector<CDbItem*> items;
        layer.ResetBrowser(false);
        for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext()) {
            EXPECT_FALSE(item->IsClear());
            items.push_back(item);
        }
        auto polys = ItemListToPolyList(items, false);
        // Merging makes overlapping items count once. Merge returns a bare pointer that the caller
        // owns, hence the unique_ptr.
        auto merged = std::unique_ptr<CZandroPolyList>(polys->Merge(6));
        return merged->Area() / (static_cast<double>(kDplMm) * kDplMm);
    }
    bool Logged(const std::string& text)
    {
        for (const auto& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }

    CLayerTable* m_table = nullptr;
    int m_pen = -1;
    int m_dot = -1;
};

const double kDplPi = std::acos(-1.0);

TEST_F(DePolarizeTest, AllDarkLayerConvertsNothingAndLogsNothing)
{
    PaintSquare(Layer(0), 0);
    Clear(Layer(1), TPt<int>(0, 0));  // clear before any dark item is skipped
    Dark(Layer(1), TPt<int>(5 * kDplMm, 5 * kDplMm));
    // Source 1 loses its leading clear item and is left with one dark run, just like source 0.
    // With nothing to cut, the analysis returns kDePolarizeAnalyze, meaning that no scheme was
    // picked.
    for (int source : {0, 1}) {
        CDePolarize converter(*m_table);
        EXPECT_FALSE(converter.ConvertLayer(source, 2, kDePolarizeAnalyze));
        EXPECT_EQ(converter.AnalyzeLayer(source), kDePolarizeAnalyze);
    }
    EXPECT_TRUE(Layer(2).IsEmpty(true));
    EXPECT_TRUE(LogEntries().empty());
    EXPECT_TRUE(undo.frames.empty());
}

TEST_F(DePolarizeTest, AnalysisPicksTheScheme)
{
    // Three runs with a connected first run give paint and scratch, and an unconnected one gives
    // minimal. The last row is connected too but has two runs, so the even count alone leads to
    // mixed.
    const struct {
        int flashOffset;
        bool clearRun;
        int method;
    } cases[] = {
        {0, true, kDePolarizePaintScratch},  // dark, clear, dark; flash on a draw end
        {1, true, kDePolarizeMinimal},  // the flash one unit off every draw end
        {0, false, kDePolarizeMixed},  // dark, clear: an even count
    };
    for (const auto& c : cases) {
        // A new table for each row keeps the items of the last one out. The pen and dot codes stay
        // valid because the aperture list is separate.
        m_table = NewTable();
        PaintSquare(Layer(0), c.flashOffset);
        Clear(Layer(0), TPt<int>(5 * kDplMm, 5 * kDplMm));
        if (c.clearRun)
            Dark(Layer(0), TPt<int>(20 * kDplMm, 0));
        CDePolarize converter(*m_table);
        ASSERT_TRUE(converter.BuildLayerRuns(0));
        EXPECT_EQ(converter.Runs().size(), c.clearRun ? 3u : 2u);
        EXPECT_EQ(converter.ConnectivityTest(*converter.Runs()[0]), c.flashOffset == 0);
        EXPECT_EQ(converter.Analyze(), c.method) << c.flashOffset << c.clearRun;
        EXPECT_EQ(CDePolarize(*m_table).AnalyzeLayer(0), c.method);
    }
}

TEST_F(DePolarizeTest, FlashOfAnotherDcodeAtADrawEnd)
{
    // same shape, the draw's aperture not smaller: accepted; a larger square flash is not
    const int bigger = Apertures().FindOrAddShape(ApShapeSquare, 3 * kDplTenth, 0, 0, 0, true);
    const int smaller = Apertures().FindOrAddShape(ApShapeSquare, kDplTenth, 0, 0, 0, true);
    // Against the 0.2 mm pen, the 0.1 mm flash is covered by the draw's end, while the 0.3 mm one
    // sticks out.
    for (const auto& [dcode, ok] : {std::pair{smaller, true}, std::pair{bigger, false}}) {
        m_table = NewTable();
        Layer(0).AddDraw(TPt<int>(0, 0), TPt<int>(kDplMm, 0), m_pen, 0, 0, 0, false);
        Layer(0).AddFlash(TPt<int>(kDplMm, 0), dcode, 0, 0, 0, false);
        // The clear flash ends the dark run, so Runs()[0] holds just the draw and the flash under
        // test.
        Clear(Layer(0), TPt<int>(0, 0));
        CDePolarize converter(*m_table);
        ASSERT_TRUE(converter.BuildLayerRuns(0));
        EXPECT_EQ(converter.ConnectivityTest(*converter.Runs()[0]), ok) << dcode;
    }
}

TEST_F(DePolarizeTest, SchemesImageTheSame)
{
    // 100 mm² minus a 2 mm hole, plus a 2 mm dot away from it
    const double want = 100.0 - kDplPi + kDplPi;
    // The hole and the dot each have a radius of 1 mm and so an area of pi, which cancels out to
    // 100. Losing either would move the area by about 3.14, far beyond the tolerance of 0.05.
    for (int method : {kDePolarizeAnalyze, kDePolarizePaintScratch, kDePolarizeMinimal, kDePolarizeMixed}) {
        m_table = NewTable();
        ResetLogList();
        undo.frames.clear();
        PaintSquare(Layer(0), 0);
        Clear(Layer(0), TPt<int>(5 * kDplMm, 5 * kDplMm));
        Dark(Layer(0), TPt<int>(20 * kDplMm, 0));
        CDePolarize converter(*m_table);
        ASSERT_TRUE(converter.ConvertLayer(0, 1, method)) << method;
        EXPECT_NEAR(AreaMm2(Layer(1)), want, 0.05) << method;
        // When asked to analyze, the log names the scheme that was picked, here paint and scratch
        // for three runs with a connected first one.
        const char* name = DePolarizeMethodName(method == kDePolarizeAnalyze ? kDePolarizePaintScratch : method);
        EXPECT_TRUE(Logged(std::string("Composite To Layer removed polarity (") + name +
                           ") from layer 1, result on layer 2."))
            << method;
        ASSERT_FALSE(undo.frames.empty());
        EXPECT_EQ(undo.frames.back(), "Composite To Layer");
        int left = 0;
        Layer(0).ResetBrowser(false);
        while (Layer(0).BrowseNext())
            ++left;
        // 50 draws and a flash from PaintSquare, plus the clear and the dark dot.
        EXPECT_EQ(left, 53) << "the source stays";
    }
}

TEST_F(DePolarizeTest, PaintAndScratchOnTwoRunsFails)
{
    PaintSquare(Layer(0), 0);
    Clear(Layer(0), TPt<int>(5 * kDplMm, 5 * kDplMm));
    CDePolarize converter(*m_table);
    // A method that is asked for outright is not swapped for a fitting one: with an even count of
    // runs the call fails, logs it and leaves the destination empty.
    EXPECT_FALSE(converter.ConvertLayer(0, 1, kDePolarizePaintScratch));
    EXPECT_TRUE(Logged("Composite To Layer (Paint & Scratch) from layer 1 failed"));
    EXPECT_TRUE(Layer(1).IsEmpty(true));
}

TEST_F(DePolarizeTest, CompositeMembersInLayerOrder)
{
    const struct {
        int polarity;  // 1 dark
    } members[] = {{0}, {1}, {0}, {1}};  // the first clear member is skipped
    for (int n = 0; n < 4; ++n) {
        Layer(n).Type = LT_COMPOSITE;
        Layer(n).Key = 2;
        Layer(n).Polarity = members[n].polarity;
    }
    Dark(Layer(0), TPt<int>(0, 0));
    PaintSquare(Layer(1), 0);
    Dark(Layer(2), TPt<int>(5 * kDplMm, 5 * kDplMm));  // a clear member's items cut, whatever their own polarity
    Dark(Layer(3), TPt<int>(20 * kDplMm, 0));
    CDePolarize converter(*m_table);
    ASSERT_TRUE(converter.BuildCompositeRuns(2));
    // Members 1, 2 and 3 give dark, clear and dark. Had the leading clear member been kept, there
    // would be four runs.
    EXPECT_EQ(converter.Runs().size(), 3u);
    EXPECT_TRUE(CDePolarize(*m_table).ConvertComposite(2, 5, kDePolarizeMinimal));
    EXPECT_NEAR(AreaMm2(Layer(5)), 100.0, 0.05);
    // Key 2 is logged as composite 3 and layer index 5 as layer 6, both counted from one.
    EXPECT_TRUE(Logged("Composite To Layer (Minimal) from composite 3, result on layer 6."));
}

TEST_F(DePolarizeTest, SessionValuesStartOver)
{
    // Each field gets a value other than its default, so a reset that misses one shows up.
    GetCompositeToLayerParams() = {3, 4, 2};
    RememberedCompositeMethod() = 4;
    ResetSession();
    EXPECT_EQ(GetCompositeToLayerParams().sourceLayer, -1);
    EXPECT_EQ(GetCompositeToLayerParams().destinationLayer, -1);
    EXPECT_EQ(GetCompositeToLayerParams().method, 1);
    EXPECT_EQ(RememberedCompositeMethod(), 1);
}

}  // namespace
