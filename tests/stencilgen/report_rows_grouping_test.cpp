// The cell-hashed closest pair and pitch gathering of loose pads against a plain scan of
// every pair, on layouts where ties and order matter: arrays at one pitch, stacked pads,
// clusters, negative and far-apart coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "stencil/report/PasteReportRows.h"

namespace {

// The reference distance: Euclidean, cut down to a whole number, so offsets of 1 and 1 give 1.
// Subtracting as doubles avoids int overflow between the ends of the range, and the cap at INT_MAX
// comes before the cast because converting a larger double to int is undefined.
int ScanDistance(const ReportPad& a, const ReportPad& b)
{
    const double dx = double(a.X) - double(b.X);
    const double dy = double(a.Y) - double(b.Y);
    const double d = std::sqrt(dx * dx + dy * dy);
    return d >= double(INT_MAX) ? INT_MAX : int(d);
}

// Tries each pair once with i below j and replaces the best only when strictly nearer, so among
// ties the lowest first index wins, then the lowest second. Pairs capped at INT_MAX never replace
// the starting value.
ClosestPair ScanClosestPair(const std::vector<ReportPad*>& g)
{
    ClosestPair out;
    for (std::size_t i = 0; i < g.size(); ++i)
        for (std::size_t j = i + 1; j < g.size(); ++j)
            if (const int d = ScanDistance(*g[i], *g[j]); d < out.Distance) {
                out.Distance = d;
                out.First = i;
                out.Second = j;
            }
    return out;
}

// Reference for the gathering, one pass in list order. The aside pads are tried before the group,
// which makes the order matter. With pitch 100, h 1 and a group at x = 0 and 100, the pads 300,
// 200 end as 0, 100, 300, 200, because 200 pairs up with the waiting 300. Given as 200, 300 they
// join one by one as 0, 100, 200, 300.
std::vector<ReportPad*> ScanGather(std::vector<ReportPad*> g, std::vector<ReportPad*>& group, int pitch, int h)
{
    auto near = [&](const ReportPad* a, const ReportPad* b) {
        const int d = ScanDistance(*a, *b);
        return d >= pitch - h && d <= pitch + h;
    };
    std::vector<ReportPad*> aside;
    for (ReportPad* p : g) {
        auto it = std::find_if(aside.begin(), aside.end(), [&](ReportPad* a) { return near(p, a); });
        if (it != aside.end()) {
            // The waiting pad joins before the new one, and it is copied out before the erase
            // makes the iterator invalid.
            group.push_back(*it);
            aside.erase(it);
            group.push_back(p);
        } else if (std::any_of(group.begin(), group.end(), [&](ReportPad* q) { return near(p, q); })) {
            group.push_back(p);
        } else {
            aside.push_back(p);
        }
    }
    // What is left keeps its input order, since pads are appended in turn and erasing does not
    // reorder them.
    return aside;
}

std::vector<ReportPad> Layout(int kind, std::mt19937& rng)
{
    std::vector<ReportPad> pads;
    auto add = [&](long long x, long long y) {
        ReportPad p;
        p.X = int(std::clamp<long long>(x, INT_MIN, INT_MAX));
        p.Y = int(std::clamp<long long>(y, INT_MIN, INT_MAX));
        pads.push_back(p);
    };
    std::uniform_int_distribution<int> small(-5000, 5000);
    switch (kind) {
    case 0:  // a shuffled array at one pitch: every neighbour ties
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 9; ++j)
                add(-40000 + i * 25400, 10000 + j * 25400);
        std::shuffle(pads.begin(), pads.end(), rng);
        break;
    case 1:  // pairs of pads at about 1 mm with a few stacked on each other
        for (int i = 0; i < 60; ++i) {
            const int x = small(rng) * 40, y = small(rng) * 40;
            add(x, y);
            // The spacing varies by up to 500 either way, from 24,900 to 25,900.
            add(x + 25400 + small(rng) / 10, y);
            // Nine of the sixty pairs get a stacked pad, so the closest distance in this layout is
            // 0.
            if (i % 7 == 0)
                add(x, y);
        }
        break;
    case 2:  // clusters at several pitches
        for (int c = 0; c < 6; ++c) {
            // Pitches of 12,700, 25,400 and 38,100, each used by two of the six clusters.
            const int pitch = 12700 * (1 + c % 3);
            const int cx = small(rng) * 200, cy = small(rng) * 200;
            for (int k = 0; k < 10; ++k)
                add(cx + (k % 5) * pitch, cy + (k / 5) * pitch);
        }
        std::shuffle(pads.begin(), pads.end(), rng);
        break;
    case 3:  // random points, some at the ends of the coordinate range
        for (int i = 0; i < 80; ++i)
            add(std::uniform_int_distribution<long long>(INT_MIN, INT_MAX)(rng),
                std::uniform_int_distribution<long long>(INT_MIN, INT_MAX)(rng));
        add(INT_MIN, INT_MIN);
        add(INT_MAX, INT_MAX);
        break;
    default:  // dense random points
        for (int i = 0; i < 150; ++i)
            add(small(rng), small(rng));
        break;
    }
    return pads;
}

}  // namespace

TEST(PasteReportGrouping, CellsFindWhatAScanOfEveryPairFinds)
{
    // A fixed seed lets a failing round be run again. The generator carries on between rounds, so
    // the eight rounds of each layout differ.
    std::mt19937 rng(20270104);
    for (int round = 0; round < 40; ++round) {
        std::vector<ReportPad> pads = Layout(round % 5, rng);
        std::vector<ReportPad*> g;
        // The pointers are taken once the vector is complete; growing it later could leave them
        // dangling.
        for (ReportPad& p : pads)
            g.push_back(&p);
        SCOPED_TRACE(::testing::Message() << "round " << round << ", " << g.size() << " pads");
        const ClosestPair want = ScanClosestPair(g);
        const ClosestPair got = FindClosestPair(g);
        ASSERT_EQ(got.Distance, want.Distance);
        ASSERT_EQ(got.First, want.First);
        ASSERT_EQ(got.Second, want.Second);
        // At the cap there is no real pitch to gather at, and adding to INT_MAX below would
        // overflow.
        if (want.Distance == INT_MAX)
            continue;
        for (int h : {1, 500, 5000}) {
            // The pitch is set off centre so that the tolerance is tested unevenly: with h 5,000
            // the accepted distances run from 2,500 below the closest one to 7,500 above it.
            const int pitch = want.Distance + h / 2;
            std::vector<ReportPad*> rest = g;
            // Second is the larger index, so it goes first; erasing First before it would shift
            // the position.
            rest.erase(rest.begin() + std::ptrdiff_t(want.Second));
            rest.erase(rest.begin() + std::ptrdiff_t(want.First));
            std::vector<ReportPad*> wantGroup = {g[want.First], g[want.Second]};
            // Copied before the scan extends its own group, so both methods start from the same
            // two pads.
            std::vector<ReportPad*> gotGroup = wantGroup;
            const std::vector<ReportPad*> wantRest = ScanGather(rest, wantGroup, pitch, h);
            const std::vector<ReportPad*> gotRest = GatherAtPitch(rest, gotGroup, pitch, h);
            // Comparing the pointer vectors checks the order in which pads joined, not just which
            // pads did.
            EXPECT_EQ(gotGroup, wantGroup) << "h " << h;
            EXPECT_EQ(gotRest, wantRest) << "h " << h;
        }
    }
}

TEST(PasteReportGrouping, FewPadsAndFarApartPads)
{
    ReportPad a, b, c;
    b.X = 100;
    EXPECT_EQ(FindClosestPair({}).Distance, INT_MAX);
    EXPECT_EQ(FindClosestPair({&a}).Distance, INT_MAX);
    const ClosestPair two = FindClosestPair({&a, &b});
    EXPECT_EQ(two.Distance, 100);
    // Beyond INT_MAX apart every pair is as far: the first two, as the scan gives.
    a.X = INT_MIN;
    b.X = INT_MAX;
    c.X = INT_MIN;
    // The pads a and c are exactly INT_MAX apart, which already counts as the cap.
    c.Y = INT_MAX;
    const ClosestPair far = FindClosestPair({&a, &b, &c});
    EXPECT_EQ(far.Distance, INT_MAX);
    EXPECT_EQ(far.First, 0u);
    EXPECT_EQ(far.Second, 1u);
}
