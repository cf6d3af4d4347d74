// The drill path annealing: its generator, schedule, moves, cancel and the settings dialog.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appsvc/Env.h"
#include "appsvc/StatusServices.h"
#include "fab/Anneal.h"
#include "layers/LayerFixture.h"
#include "platform/UiPort.h"
#include "support/StatusBarFakes.h"

namespace {

// Runs the path annealer over small sets of made-up holes and checks its outcome: visiting order,
// number of levels and moves, path length, and the answer to a cancel request. The fixture's grid
// builder yields a scrambled but repeatable order and gives each hole a number in its item
// pointer, so two runs can be compared as lists of numbers. Further tests pin the pieces a run
// rests on, namely the random generator, the level-to-schedule table and the weighted distance.
// The last ones drive the settings dialog and the reset of the stored parameters, which live in
// the global design environment.
class AnnealTest : public LayerTest {
protected:
    static std::vector<tagNCOPTENTRY> Grid(int side, int pitch, int tool = 1)
    {
        std::vector<tagNCOPTENTRY> out;
        // A scrambled first order so that annealing has work to do.
        for (int k = 0; k < side * side; ++k) {
            // Stepping by 7 visits each cell once only while side * side shares no factor with 7,
            // so a side of 7 or 14 would repeat points. With side 5, k = 1 gives c = 7, which is
            // column 2, row 1.
            const int c = (k * 7) % (side * side);
            tagNCOPTENTRY e;
            e.x = (c % side) * pitch;
            e.y = (c / side) * pitch;
            e.tool = tool;
            // The pointer is just a label and must not be dereferenced; k + 1 keeps the first one
            // from being null.
            e.item = reinterpret_cast<void*>(static_cast<std::intptr_t>(k + 1));
            out.push_back(e);
        }
        return out;
    }
    static std::vector<std::intptr_t> Ids(const std::vector<tagNCOPTENTRY>& v)
    {
        std::vector<std::intptr_t> out;
        for (const tagNCOPTENTRY& e : v)
            out.push_back(reinterpret_cast<std::intptr_t>(e.item));
        return out;
    }
    static tagANNEALSETTINGS Fixed(int factor = 10) { return {factor, 0}; }
};

// The first two values are pinned exactly, because any change to the generator would alter every
// path made with the fixed seed. The second instance shows that the seed restarts the sequence and
// that instances share no state.
TEST_F(AnnealTest, TheGeneratorFollowsTheSevenCycleSeeding)
{
    CAnnealRandom r(kAnnealFixedSeed);
    EXPECT_EQ(r.Next(), 141147961);
    EXPECT_EQ(r.Next(), 712957848);
    CAnnealRandom again(kAnnealFixedSeed);
    EXPECT_EQ(again.Next(), 141147961);
    for (int k = 0; k < 1000; ++k) {
        const std::int32_t u = again.Uniform(7);
        ASSERT_GE(u, 0);
        ASSERT_LT(u, 7);
    }
    EXPECT_EQ(again.Uniform(1), 0);
}

TEST_F(AnnealTest, LevelToScheduleGivesTheTable)
{
    struct Row {
        int level;
        double rate;
        int duration;
    };
    // The rate climbs by 0.006 a level up to 50, then by 0.00796 until it stops at 0.999: level 60
    // gives 0.8 + 10 * 0.00796 = 0.8796. Durations of 331 at level 29 and 8289 at level 91 are one
    // below what 100 + 8 * level and 500 + 190 * (level - 50) give, so redoing the sum in whole
    // numbers would break those two rows.
    const Row rows[] = {{1, 0.506, 108},   {29, 0.674, 331},  {49, 0.794, 492},  {50, 0.8, 500},
                        {60, 0.8796, 2400}, {75, 0.999, 5250}, {91, 0.999, 8289}, {100, 0.999, 10000},
                        {0, 0.5, 100}};
    for (const Row& r : rows) {
        double rate = 0;
        int duration = 0;
        LevelToSchedule(r.level, rate, duration);
        EXPECT_NEAR(rate, r.rate, 1e-12) << r.level;
        EXPECT_EQ(duration, r.duration) << r.level;
    }
}

TEST_F(AnnealTest, DistanceIsTheLargerWeightedAxisIn64Bits)
{
    tagNCOPTENTRY a, b;
    a.x = INT_MIN;
    b.x = INT_MAX;
    // INT_MAX - INT_MIN is 2^32 - 1, which overflows an int, so the subtraction has to be widened
    // first.
    EXPECT_EQ(AnnealDistance(a, b, 1, 1), 4294967295LL);
    a = b = tagNCOPTENTRY();
    b.x = 3;
    b.y = 5;
    EXPECT_EQ(AnnealDistance(a, b, 1, 1), 5);
    // The first weight belongs to x: 3 * 2.5 = 7.5 beats the 5 in y. Were the weights swapped, y
    // would give 12.5 and the result would be 13.
    EXPECT_EQ(AnnealDistance(a, b, 2.5, 1), 8);  // 7.5 rounds away from zero
    EXPECT_EQ(AnnealDistance(b, a, 2.5, 1), 8);
    EXPECT_EQ(AnnealDistance(a, a, 1, 1), 0);
}

TEST_F(AnnealTest, LevelsAndMovesFollowTheParameters)
{
    struct Case {
        double start, rate;
        int levels;
    };
    // A start of 0.1 or less makes no move; a change rate of 0 makes one level.
    const Case cases[] = {{0.1, 0.8, 0}, {0.05, 0.5, 0}, {100, 0, 1}, {100, 0.5, 10}};
    // Each level multiplies the temperature by the change rate and the run goes on while it is
    // above 0.1. From 100 at a rate of 0.5 the tenth level runs at about 0.195, and the next
    // value, 0.098, ends it.
    for (const Case& c : cases) {
        std::vector<tagNCOPTENTRY> v = Grid(5, 1000);
        const std::vector<std::intptr_t> before = Ids(v);
        tagANNEALPARAMS p;
        p.StartLevel = c.start;
        p.ChangeRate = c.rate;
        p.LevelDuration = 10;
        tagANNEALRESULT r;
        ASSERT_TRUE(AnnealPathOrder(v, p, Fixed(), nullptr, &r, nullptr));
        EXPECT_EQ(r.levels, c.levels) << c.start << " " << c.rate;
        // Even a run without moves numbers the entries, so callers can rely on order being filled
        // in.
        if (c.levels == 0) {
            EXPECT_EQ(Ids(v), before);
            for (std::size_t i = 0; i < v.size(); ++i)
                EXPECT_EQ(v[i].order, static_cast<std::int64_t>(i));
        }
    }
}

// Both vectors start out identical, so equal ids afterwards mean that the run depends on nothing
// but its input and the seed.
TEST_F(AnnealTest, ShortensThePathAndRepeatsWithTheFixedSeed)
{
    std::vector<tagNCOPTENTRY> a = Grid(8, 1000), b = Grid(8, 1000);
    const std::int64_t first = AnnealPathLength(a, 1, 1);
    tagANNEALPARAMS p;
    ASSERT_TRUE(AnnealPathOrder(a, p, Fixed(), "Optimizing", nullptr, nullptr));
    ASSERT_TRUE(AnnealPathOrder(b, p, Fixed(), "Optimizing", nullptr, nullptr));
    EXPECT_EQ(Ids(a), Ids(b));
    EXPECT_LT(AnnealPathLength(a, 1, 1), first / 2);
}

TEST_F(AnnealTest, NoMoveCrossesATool)
{
    std::vector<tagNCOPTENTRY> v = Grid(4, 1000, 1);
    for (tagNCOPTENTRY e : Grid(4, 1000, 2)) {
        // The half-pitch shift puts a hole of the second tool between neighbours of the first, so
        // the shortest path overall would mix the tools.
        e.x += 500;
        v.push_back(e);
    }
    tagANNEALPARAMS p;
    tagANNEALRESULT r;
    ASSERT_TRUE(AnnealPathOrder(v, p, Fixed(), nullptr, &r, nullptr));
    // Without an accepted move the tool check below would pass on an untouched path.
    EXPECT_GT(r.accepted, 0);
    for (std::size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(v[i].tool, i < 16 ? 1 : 2) << i;
}

TEST_F(AnnealTest, ZeroGainMovesAreRejected)
{
    // With all ten holes at one point, each reordering changes the length by exactly 0, which must
    // not count as a gain.
    std::vector<tagNCOPTENTRY> v(10);  // all at one point
    tagANNEALPARAMS p;
    p.LevelDuration = 50;
    tagANNEALRESULT r;
    ASSERT_TRUE(AnnealPathOrder(v, p, Fixed(), nullptr, &r, nullptr));
    EXPECT_GT(r.moves, 0);
    EXPECT_EQ(r.accepted, 0);
}

TEST_F(AnnealTest, AScaleBelowOneTakesTheDefault)
{
    // A scale of 0 or below would accept every loss; the run takes 10 instead.
    std::vector<tagNCOPTENTRY> reference = Grid(6, 1000);
    tagANNEALPARAMS p;
    p.LevelDuration = 50;
    ASSERT_TRUE(AnnealPathOrder(reference, p, Fixed(10), nullptr, nullptr, nullptr));
    // With the same seed, matching ids show that 0 and -1 ran with exactly the scale of the
    // reference.
    for (int factor : {0, -1}) {
        std::vector<tagNCOPTENTRY> v = Grid(6, 1000);
        tagANNEALRESULT r;
        ASSERT_TRUE(AnnealPathOrder(v, p, Fixed(factor), nullptr, &r, nullptr));
        EXPECT_EQ(Ids(v), Ids(reference)) << factor;
    }
}

TEST_F(AnnealTest, RatesThatNeverCoolAreRefused)
{
    // A rate of 1 holds the temperature and 1.5 raises it, so the loop would not end. NaN compares
    // false with everything, so a plain "rate >= 1" test would let it through.
    for (double rate : {1.0, 1.5, std::nan("")}) {
        std::vector<tagNCOPTENTRY> v = Grid(3, 10);
        tagANNEALPARAMS p;
        p.ChangeRate = rate;
        EXPECT_FALSE(AnnealPathOrder(v, p, Fixed(), nullptr, nullptr, nullptr));
    }
}

TEST_F(AnnealTest, CancelAsksAndYesEndsTheRun)
{
    pxtest::CancellingStatusBar bar;
    SetStatusBar(&bar);
    // After No the run goes on to its end and returns true; after Yes it returns false, with the
    // moves made so far in the result.
    for (int answer : {IdNo, IdYes}) {
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(answer);
        std::vector<tagNCOPTENTRY> v = Grid(10, 1000);
        tagANNEALPARAMS p;
        p.LevelDuration = 200;
        tagANNEALRESULT r;
        const bool done = AnnealPathOrder(v, p, Fixed(), nullptr, &r, nullptr);
        EXPECT_EQ(done, answer == IdNo);
        ASSERT_FALSE(HeadlessUiPort().Messages().empty());
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Drill Optimization");
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "Are you sure you wish to cancel optimization?");
        if (answer == IdYes) {
            // The first question comes at move 10000, so this number is tied to how often the run
            // looks for a cancel.
            EXPECT_EQ(r.moves, 10000);
        }
        EXPECT_EQ(v.size(), 100u);
    }
    // The bar is a local object, so it has to be unhooked before it goes out of scope. The two
    // checks after it show that a cancelled run also closes its progress level and clears the
    // button text.
    SetStatusBar(nullptr);
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_EQ(StatusButtonText(), "");
}

TEST_F(AnnealTest, PercentText)
{
    EXPECT_EQ(CAnnealProgressDlg::PercentText(100), "100%");
    EXPECT_EQ(CAnnealProgressDlg::PercentText(42), "42%");
    // A value above 100 is not clamped: 130 shows its last two digits.
    EXPECT_EQ(CAnnealProgressDlg::PercentText(130), "30%");
}

TEST_F(AnnealTest, TheDialogFollowsTheSliderAndChecksItsRanges)
{
    tagANNEALPARAMS params;
    Annealdlg dlg(params, 60);
    EXPECT_FALSE(dlg.EditsEnabled());
    EXPECT_NEAR(dlg.ChangeRate(), 0.8796, 1e-12);
    EXPECT_EQ(dlg.LevelDuration(), 2400);
    dlg.SetLevel(1);
    EXPECT_EQ(dlg.LevelText(), "1");
    EXPECT_EQ(dlg.LevelDuration(), 108);
    // The rate stays at the 0.506 that level 1 has just set, since the edits take values only
    // under manual override.
    dlg.SetChangeRate(0.1);  // disabled edit: ignored
    EXPECT_NEAR(dlg.ChangeRate(), 0.506, 1e-12);
    std::string error;
    EXPECT_FALSE(dlg.SetXCompensation(0.0005, &error));
    EXPECT_EQ(error, "Please enter a number between 0.001 and 1000.");
    EXPECT_TRUE(dlg.SetYCompensation(2));

    dlg.SetManualOverride(true);
    EXPECT_EQ(dlg.LevelText(), "Manual Override");
    struct Case {
        double rate;
        int duration;
        const char* message;
    };
    // Each row breaks one field only, so exactly one message is expected. The values just inside
    // the upper limits, 0.999 and 10000, are accepted further down.
    const Case cases[] = {{1.0, 500, "Please enter a cooling rate of between 0 and 0.999"},
                          {-0.1, 500, "Please enter a cooling rate of between 0 and 0.999"},
                          {0.5, 10001, "Please enter a duration of between 0 and 10000"},
                          {0.5, -1, "Please enter a duration of between 0 and 10000"}};
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        dlg.SetChangeRate(c.rate);
        dlg.SetLevelDuration(c.duration);
        tagANNEALPARAMS out;
        int level = 7;
        EXPECT_FALSE(dlg.OnOK(out, level));
        EXPECT_TRUE(out.ManualOverride);  // kept at once
        // 0.8 is the default of a fresh tagANNEALPARAMS, so a refused OK has not stored the rate.
        EXPECT_EQ(out.ChangeRate, 0.8);
        ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Warning");
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, c.message);
    }
    dlg.SetStartLevel(50);
    dlg.SetChangeRate(0.999);
    dlg.SetLevelDuration(10000);
    tagANNEALPARAMS out;
    int level = 0;
    EXPECT_TRUE(dlg.OnOK(out, level));
    EXPECT_EQ(out.StartLevel, 50);
    EXPECT_EQ(out.ChangeRate, 0.999);
    EXPECT_EQ(out.LevelDuration, 10000);
    EXPECT_EQ(out.YCompensation, 2);
    // The slider's level from SetLevel(1) survives the manual override and is handed back with the
    // parameters.
    EXPECT_EQ(level, 1);
}

TEST_F(AnnealTest, ANewDesignResetsTheParameters)
{
    GetDesignEnv().NcInfo.Anneal.ChangeRate = 0.3;
    GetDesignEnv().NcInfo.Anneal.ManualOverride = true;
    GetEnvironment().NewDesign();
    EXPECT_EQ(GetDesignEnv().NcInfo.Anneal.ChangeRate, 0.8);
    EXPECT_FALSE(GetDesignEnv().NcInfo.Anneal.ManualOverride);
}

}  // namespace
