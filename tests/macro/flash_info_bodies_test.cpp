// GETMINFLASHLAYERINFO: the smallest flash, the other side of its aperture, and the smallest pitch.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroBodies.h"

namespace {

// Gives each test a design with layers to put flashes on, and a helper that runs the keyword and
// leaves its results in globals.
class FlashInfoBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
    }
    // Inches to database units. Rounding matters because a product such as 0.010 * 2540000 may
    // fall just below a whole number, and a plain cast would then lose one unit.
    static int Db(double inches) { return static_cast<int>(std::lround(inches * 2540000)); }
    static CLayer* Layer(int n) { return GetLayerTable()->GetLayer(n); }
    void Info(const std::string& args)
    {
        // The globals start at -1, which is no valid size, pitch or status, so a result the
        // keyword did not write shows up. $$STATUS is copied on the very next line, before another
        // command can change it.
        Run(Wrap("SETGLOBAL $m = -1\nSETGLOBAL $p = -1\nSETGLOBAL $o = -1\nSETGLOBAL $st = -1\n"
                 "GETMINFLASHLAYERINFO " + args + "\nSET $st = $$STATUS\n"));
    }
};

}  // namespace

TEST_F(FlashInfoBodiesTest, TheSmallestSideAndTheOtherSideOfItsAperture)
{
    CApertureList& list = *GetLayerTable()->GetApertureList();
    // Both apertures have 0.010 as their smaller side and differ only in the other, 0.020 against
    // 0.015. The second query therefore also settles which other side is reported when the
    // smallest sides tie.
    list.SetAperture(10, new CApRectangle(Db(0.010), Db(0.020)));
    list.SetAperture(11, new CApRectangle(Db(0.010), Db(0.015)));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    Info("1, $m, $p, $o");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // One flash has no pitch.
    EXPECT_EQ(Number("st"), 0);
    // The size is 0 too, not 0.010: without a pitch the outputs are zeroed together.
    EXPECT_EQ(Number("m"), 0);
    EXPECT_EQ(Number("p"), 0);
    // Offsets of 0.3 and 0.4 inches make a 3-4-5 triangle, so the centres lie exactly 0.5 apart.
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(Db(0.3), Db(0.4)), 11, 0, 0, 0, false));
    Info("1, $m, $p, $o");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_NEAR(Number("m"), 0.010, 1e-9);
    EXPECT_NEAR(Number("o"), 0.015, 1e-9);
    EXPECT_NEAR(Number("p"), 0.5, 1e-6);
    // In turn: too few arguments, layer 0 where numbering starts at 1, a number where an output
    // variable is needed, and one argument too many.
    for (const char* args : {"1, $m", "0, $m, $p", "1, $m, 2", "1, $m, $p, $o, $q"}) {
        Info(args);
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << args;
    }
}

TEST_F(FlashInfoBodiesTest, TheSweepFindsThePitchEveryPairWouldGive)
{
    // A fixed seed gives the same points on every run, so a failure can be repeated.
    std::mt19937 random(108);
    for (int size : {2, 3, 50, 10000}) {
        SCOPED_TRACE(size);
        std::uniform_int_distribution<int> coordinate(-Db(5), Db(5));
        std::vector<TPt<int>> points;
        // The set of three puts all its points on the line y = 7, where only the x distances
        // count.
        for (int i = 0; i < size; ++i)
            points.emplace_back(coordinate(random), size == 3 ? 7 : coordinate(random));
        // The reference answer, found by comparing every pair; -1 means that no pair has been seen
        // yet.
        std::int64_t brute = -1;
        for (size_t i = 0; i < points.size(); ++i)
            for (size_t j = i + 1; j < points.size(); ++j) {
                // The distance is cut to a whole unit, not rounded: 7.8 becomes 7.
                // SmallestFlashPitch has to cut the same way to match exactly.
                const auto d = static_cast<std::int64_t>(
                    std::hypot(static_cast<double>(points[j].x) - points[i].x, static_cast<double>(points[j].y) - points[i].y));
                brute = brute < 0 || d < brute ? d : brute;
            }
        EXPECT_EQ(SmallestFlashPitch(points), brute);
    }
    // One point has no pitch and gives -1, while two points in the same place give a real pitch of
    // 0. Callers must keep the two apart.
    EXPECT_EQ(SmallestFlashPitch({TPt<int>(1, 1)}), -1);
    EXPECT_EQ(SmallestFlashPitch({TPt<int>(1, 1), TPt<int>(1, 1)}), 0);

    // Through the keyword on a layer of 10^4 flashes.
    GetLayerTable()->GetApertureList()->SetAperture(10, new CApRound(Db(0.004)));
    std::uniform_int_distribution<int> coordinate(-Db(4), Db(4));
    std::vector<TPt<int>> points;
    for (int i = 0; i < 10000; ++i) {
        points.emplace_back(coordinate(random), coordinate(random));
        ASSERT_TRUE(Layer(1)->AddFlash(points.back(), 10, 0, 0, 0, false));
    }
    // Layer(1) is layer 2 to a macro. The last output may be left out, so $o is not passed here.
    Info("2, $m, $p");
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_NEAR(Number("p"), static_cast<double>(SmallestFlashPitch(points)) / 2540000, 1e-12);
    EXPECT_NEAR(Number("m"), 0.004, 1e-9);
}
