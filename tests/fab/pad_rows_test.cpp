// Pad rows: the rows of a layer, the row of one pad, their ends and angle, and the row's aperture
// and flash.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "fab/PadRows.h"
#include "layers/LayerFixture.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

// Database units in one millimetre: the pads made in SetUp are 0.5 mm, or 50,000 units, across.
constexpr int kRowMm = 100000;

// Pad() writes to m_layer and Rows() searches it, so a test starts on empty ground by pointing
// m_layer at another layer or at a new table.
class PadRowsTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
        // Both D-codes are looked up once and stay in use when a test replaces its table.
        m_square = Apertures().FindOrAddShape(ApShapeSquare, kRowMm / 2, 0, 0, 0, true);
        m_round = Apertures().FindOrAddShape(ApShapeRound, kRowMm / 2, 0, 0, 0, true);
    }
    CDbFlash* Pad(int x, int y, int dcode = -1)
    {
        // EXPECT is used because ASSERT can only return from a void function. If the flash is not
        // added, the last item returned below is not the new pad.
        EXPECT_TRUE(m_layer->AddFlash(TPt<int>(x, y), dcode < 0 ? m_square : dcode, 0, 0, 0, false));
        return static_cast<CDbFlash*>(m_layer->GetLastItem());
    }
    int Rows(int spacing, bool edgeToEdge = false)
    {
        // The finder and its rows end with this call, so only the count leaves it. Tests that look
        // into a row keep their own finder.
        CFPRowFinder finder(spacing, edgeToEdge);
        return finder.FindRows(*m_layer);
    }
    int Flashes()
    {
        int n = 0;
        for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i)
            n += m_layer->GetSlot(i)->HasLiveItem() ? 1 : 0;
        return n;
    }
    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
    int m_square = -1;
    int m_round = -1;
};

TEST_F(PadRowsTest, PitchAgainstSpacing)
{
    const int pitch = 80000;
    const struct {
        int spacing;
        // The limit is inclusive: centres 80,000 apart join at a spacing of 80,000 and stay apart
        // at 79,999.
        int rows;
    } cases[] = {{pitch, 1}, {pitch - 1, 0}};
    for (const auto& c : cases) {
        // Each case gets its own table, so pads do not pile up. The pads of the last case stay and
        // serve the edge to edge checks after the loop.
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
        for (int i = 0; i < 3; ++i)
            Pad(i * pitch, 0);
        EXPECT_EQ(Rows(c.spacing), c.rows) << c.spacing;
    }
    // edge to edge: 0.5 mm pads at 0.8 mm pitch are 0.3 mm apart
    EXPECT_EQ(Rows(30000, true), 1);
    // The gap is 80,000 - 50,000 = 30,000, so one unit less finds no row.
    EXPECT_EQ(Rows(29999, true), 0);
}

TEST_F(PadRowsTest, TwoPadsAndRoundPads)
{
    CDbFlash* a = Pad(0, 0);
    Pad(50000, 0);
    EXPECT_EQ(Rows(60000), 0);
    // The finder reports no row for two pads, but a row seeded from a pad takes its neighbour
    // anyway, so the two entry points differ in what they accept.
    CFPRow seeded(a, 60000, false);
    EXPECT_EQ(seeded.pads.size(), 2u);
    EXPECT_EQ(seeded.firstEnd, TPt<int>(0, 0));
    EXPECT_EQ(seeded.angle, 0);

    m_layer = m_table->GetLayer(1);
    CDbFlash* r = Pad(0, 0, m_round);
    Pad(0, 50000, m_round);
    Pad(0, 100000, m_round);
    // Three pads within the spacing are enough for a row of squares, as in PitchAgainstSpacing, so
    // it is the round shape that the finder passes over. The seeded row below accepts it.
    EXPECT_EQ(Rows(60000), 0);
    CFPRow round(r, 60000, false);
    EXPECT_EQ(round.pads.size(), 3u);
    // Angles are in thousandths of a degree.
    EXPECT_EQ(round.angle, 90000);  // a vertical row
}

TEST_F(PadRowsTest, SlantedRowTolerance)
{
    const struct {
        int off;
        size_t pads;
    } cases[] = {{10, 5}, {11, 4}};
    for (const auto& c : cases) {
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
        // A step of 60,000 both ways puts the centres about 84,853 apart, within the finder's
        // spacing of 90,000.
        for (int i = 0; i < 4; ++i)
            Pad(i * 60000, i * 60000);
        // The fifth pad moves sideways by 10 or 11 units, which is about 7.1 or 7.8 units off the
        // 45 degree line. The first still joins the row and the second is left out.
        CDbFlash* off = Pad(4 * 60000 + c.off, 4 * 60000);
        CFPRowFinder finder(90000, false);
        EXPECT_EQ(finder.FindRows(*m_layer), 1);
        ASSERT_FALSE(finder.rows.empty());
        EXPECT_EQ(finder.rows[0]->pads.size(), c.pads) << c.off;
        EXPECT_EQ(finder.GetRow(off) != nullptr, c.off == 10);
        // With the shifted pad as an end, the angle is off by only about 1.2 thousandths of a
        // degree, well within the 5 allowed.
        EXPECT_NEAR(finder.rows[0]->angle, 45000, 5);
    }
}

TEST_F(PadRowsTest, EndsAngleAndCentre)
{
    CFPRow row;
    CDbFlash* a = Pad(0, 0);
    CDbFlash* b = Pad(10 * kRowMm, 0);
    CDbFlash* c = Pad(5 * kRowMm, 0);
    EXPECT_FALSE(row.FindEnds());
    row.AddPad(a);
    row.AddPad(b);
    row.AddPad(Pad(0, 0, m_round));  // another D-code: ignored
    // Two pads are not enough for ends, and the round pad has not been counted as a third.
    EXPECT_FALSE(row.FindEnds());
    row.AddPad(c);
    ASSERT_TRUE(row.FindEnds());
    EXPECT_EQ(row.firstEnd, TPt<int>(10 * kRowMm, 0));
    EXPECT_EQ(row.secondEnd, TPt<int>(0, 0));
    // From the first end to the second the row runs towards negative x, yet the angle is 0 and not
    // 180000: a row has no direction.
    EXPECT_EQ(row.angle, 0);
    // This pad was added last, so the centre pad is chosen by its place in the row and not by the
    // order of adding.
    EXPECT_EQ(row.GetCentrePad(), c);
    // lower right to upper left: below 180000
    CFPRow slant;
    for (int i = 0; i < 3; ++i)
        slant.AddPad(Pad(-i * 1000, i * 2000));
    ASSERT_TRUE(slant.FindEnds());
    // The ends are (0, 0) and (-2000, 4000), which gives about 116565.
    EXPECT_GT(slant.angle, 90000);
    EXPECT_LT(slant.angle, 180000);
}

// A later pad replaces an end only when it lies strictly farther than the span: from the first
// end, when also strictly farther from it than from the second, it becomes the second end;
// otherwise, from the second end, it becomes the first. Ties keep the ends.
TEST_F(PadRowsTest, ALaterPadTakesAnEndOnlyStrictlyBeyondTheSpan)
{
    // Ends start at (0, 0) and (100, 0): span 100. Distances truncate.
    const struct {
        const char* name;
        TPt<int> pad;
        // In these cases the first end is the one with the greater y or, at equal y, the greater
        // x. The unchanged pair is thus reported as (100, 0), (0, 0).
        TPt<int> first, second;
    } cases[] = {
        {"100 from the first end", {60, 80}, {100, 0}, {0, 0}},
        {"101 from the first end, 89 from the second", {61, 81}, {61, 81}, {0, 0}},
        {"206 from both ends", {50, 200}, {50, 200}, {100, 0}},
        {"206 from the first end, 205 from the second", {51, 200}, {51, 200}, {0, 0}},
        {"100 from the second end", {40, 80}, {100, 0}, {0, 0}},
        {"101 from the second end, 89 from the first", {39, 81}, {39, 81}, {100, 0}},
    };
    for (const auto& c : cases) {
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
        CFPRow row;
        row.AddPad(Pad(0, 0));
        row.AddPad(Pad(100, 0));
        // Truncation decides the fourth case: (51, 200) is 206.4 and 205.9 from the ends, which
        // become 206 and 205. Rounded, both would be 206, and the tie would make the pad replace
        // the other end.
        row.AddPad(Pad(c.pad.x, c.pad.y));
        ASSERT_TRUE(row.FindEnds()) << c.name;
        const auto text = [](const TPt<int>& a, const TPt<int>& b) {
            return std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(b.x) + "," +
                std::to_string(b.y);
        };
        EXPECT_EQ(text(row.firstEnd, row.secondEnd), text(c.first, c.second)) << c.name;
    }
}

TEST_F(PadRowsTest, RowApertureAndOneRowFlash)
{
    for (int i = 0; i < 4; ++i)
        Pad(i * 80000, 0);
    CFPRowFinder finder(80000, false);
    ASSERT_EQ(finder.FindRows(*m_layer), 1);
    CFPRow& row = *finder.rows[0];
    // The centre lies halfway between the ends at 0 and 240,000. With four pads no pad stands
    // there, so it cannot be taken from one.
    EXPECT_EQ(row.GetCentre(), TPt<int>(120000, 0));
    // the row's pads swept end to end, shrunk by half the reduction on every side
    std::unique_ptr<CAperture> ap = row.MakeRowAperture(10000);
    ASSERT_NE(ap, nullptr);
    EXPECT_EQ(ap->GetShapeType(), ApShapeRectangle);
    // The span of 240,000 plus one pad width of 50,000 is 290,000, and the reduction of 10,000
    // leaves 280,000.
    EXPECT_NEAR(ap->GetWidth(), 3 * 80000 + 50000 - 10000, 2);
    EXPECT_NEAR(ap->GetHeight(), 50000 - 10000, 2);
    std::unique_ptr<CAperture> grown = row.MakeRowAperture(-10000);  // a mask grows it
    ASSERT_NE(grown, nullptr);
    EXPECT_NEAR(grown->GetHeight(), 60000, 2);
    CLayer& mask = *m_table->GetLayer(3);
    row.AddRowFlash(mask, -10000);
    // The second call must find the flash already placed by the first. The count below would
    // otherwise be 2.
    row.AddRowFlash(mask, -10000);
    int flashes = 0;
    for (int64_t i = 0; i < mask.GetSlotCount(); ++i)
        flashes += mask.GetSlot(i)->HasLiveItem() ? 1 : 0;
    EXPECT_EQ(flashes, 1);
    ASSERT_NE(row.rowFlash, nullptr);
    EXPECT_EQ(row.rowFlash->GetLocation(), TPt<int>(120000, 0));
}

TEST_F(PadRowsTest, ManyFlashesAtOnePointOrInOneRow)
{
    // Coincident pads have no direction between them, so they make no row. Comparing every pair of
    // 100,000 pads would take about five billion steps, so the size also shows up a quadratic
    // search.
    for (int i = 0; i < 100000; ++i)
        Pad(0, 0);
    EXPECT_EQ(Rows(10000), 0);
    m_layer = m_table->GetLayer(1);
    for (int i = 0; i < 100000; ++i)
        Pad(i * 1000, 0);
    CFPRowFinder finder(1000, false);
    EXPECT_EQ(finder.FindRows(*m_layer), 1);
    EXPECT_EQ(finder.rows[0]->pads.size(), 100000u);
    // The seed lies inside the row, so the row has to grow in both directions to reach all the
    // pads.
    CFPRow seeded(static_cast<CDbFlash*>(m_layer->GetItem(50000)), 1000, false);
    EXPECT_EQ(seeded.pads.size(), 100000u);
}

}  // namespace
