// Drawn mask pads: the isolated drawn group over each copper pad becomes one "DrawnMask" flash,
// in one undo step; groups too large, touching others or flashed already stay; drill hits count
// as pads when asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "fab/DrawnMask.h"
#include "layers/LayerFixture.h"
#include "layers/LayerSet.h"
#include "layers/LayerTypes.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"

namespace {

// Database units in one millimetre; 1,270 units are thus 0.0127 mm, or 0.0005 inch.
constexpr int kDmMm = 100000;

class DrawnMaskTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // Set before any conversion runs, so that the name of the undo step can be read back from
        // the recorder.
        SetUndoRecorder(&undo);
        m_table = NewTable();
        // Layer 0 is the top copper and layer 1 its mask. Jobs are made for index 1 and have to
        // find the copper layer by its type.
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_MASK_TOP;
        m_pad = Apertures().FindOrAddShape(ApShapeSquare, kDmMm, 0, 0, 0, true);
        m_pen = Apertures().FindOrAddShape(ApShapeRound, 6 * kDmMm / 10, 0, 0, 0, true);
        m_thin = Apertures().FindOrAddShape(ApShapeRound, kDmMm / 10, 0, 0, 0, true);
    }
    // Looks the layer up on each call, so it follows m_table when a test replaces the table.
    CLayer& Mask() { return *m_table->GetLayer(1); }
    // Four strokes of a 0.6 mm pen along a 0.6 mm square about (x, y): a filled 1.2 mm opening.
    void Strokes(int x, int y, int half = 30000)
    {
        // The corners go round in order and the modulo joins the last to the first, so the four
        // strokes touch. With half at 30000 and a pen radius of 30000, the ink reaches from the
        // centre out to 60000, which leaves no gap in the middle.
        const TPt<int> c[4] = {{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}};
        for (int i = 0; i < 4; ++i)
            Mask().AddDraw(c[i], c[(i + 1) % 4], m_pen, 0, 0, 0, false);
    }
    std::vector<CDbItem*> MaskItems()
    {
        std::vector<CDbItem*> out;
        // A slot may be left without a live item after a conversion, so the slot count alone would
        // not tell how many items remain.
        for (int64_t i = 0; i < Mask().GetSlotCount(); ++i)
            if (Mask().GetSlot(i)->HasLiveItem())
                out.push_back(Mask().GetSlot(i)->item);
        return out;
    }
    CLayerTable* m_table = nullptr;
    int m_pad = -1, m_pen = -1, m_thin = -1;
};

TEST_F(DrawnMaskTest, FourStrokesRoundAPadBecomeOneFlash)
{
    m_table->GetLayer(0)->AddFlash(TPt<int>(5 * kDmMm, 5 * kDmMm), m_pad, 0, 0, 0, false);
    m_table->GetLayer(0)->AddFlash(TPt<int>(10 * kDmMm, 5 * kDmMm), m_pad, 0, 0, 0, false);
    Strokes(5 * kDmMm, 5 * kDmMm);
    Strokes(10 * kDmMm, 5 * kDmMm);
    // The last argument leaves drill hits out, so only the two copper flashes count as pads.
    tagDRAWNMASKJOB job = MakeDrawnMaskJob(*m_table, 1, false);
    ASSERT_EQ(job.copper, m_table->GetLayer(0));
    EXPECT_TRUE(ConvertDrawnMaskPads(*m_table, job));
    EXPECT_EQ(job.padCount, 2);
    const auto items = MaskItems();
    ASSERT_EQ(items.size(), 2u);
    for (CDbItem* item : items) {
        ASSERT_EQ(item->GetType(), ITEM_FLASH);
        const CAperture* ap = Apertures().GetAt(item->GetDCodeValue());
        ASSERT_NE(ap, nullptr);
        EXPECT_TRUE(ap->IsCustom());
        // Searching backwards from position 0 can only match at the start of the name, so this is
        // a prefix test and the rest of the name is free.
        EXPECT_EQ(ap->GetName().rfind("DrawnMask", 0), 0u) << ap->GetName();
        const TRct<int> box = const_cast<CAperture*>(ap)->GetOutlineExtents();
        // Strokes reach 30000 + 30000 units to either side of the pad's centre, which gives
        // 120000. The leeway of 300 units is 0.003 mm.
        EXPECT_NEAR(box.x2 - box.x1, 120000, 300);
    }
    // Identical openings must share one D-code and not get an aperture each.
    EXPECT_EQ(items[0]->GetDCodeValue(), items[1]->GetDCodeValue());
    EXPECT_EQ(items[0]->GetLocation(), TPt<int>(5 * kDmMm, 5 * kDmMm));
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "Drawn Mask Conversion");
}

// Two openings share one pad shape when their outlines differ by at most 0.0005 inch (1,270 units).
TEST_F(DrawnMaskTest, OpeningsWithin1270UnitsShareTheirDcode)
{
    // The limit is inclusive: 1270 still shares, and one unit more needs a second D-code.
    const struct {
        int wider;
        bool shared;
    } cases[] = {{1270, true}, {1271, false}};
    for (const auto& c : cases) {
        m_table = NewTable();
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_MASK_TOP;
        m_table->GetLayer(0)->AddFlash(TPt<int>(5 * kDmMm, 5 * kDmMm), m_pad, 0, 0, 0, false);
        m_table->GetLayer(0)->AddFlash(TPt<int>(10 * kDmMm, 5 * kDmMm), m_pad, 0, 0, 0, false);
        Strokes(5 * kDmMm, 5 * kDmMm);
        // the second opening's right side moved out
        const int x = 10 * kDmMm, y = 5 * kDmMm, h = 30000, r = x + h + c.wider;
        const TPt<int> k[4] = {{x - h, y - h}, {r, y - h}, {r, y + h}, {x - h, y + h}};
        for (int i = 0; i < 4; ++i)
            Mask().AddDraw(k[i], k[(i + 1) % 4], m_pen, 0, 0, 0, false);
        tagDRAWNMASKJOB job = MakeDrawnMaskJob(*m_table, 1, false);
        EXPECT_TRUE(ConvertDrawnMaskPads(*m_table, job)) << c.wider;
        const auto items = MaskItems();
        ASSERT_EQ(items.size(), 2u) << c.wider;
        ASSERT_EQ(items[0]->GetType(), ITEM_FLASH);
        ASSERT_EQ(items[1]->GetType(), ITEM_FLASH);
        EXPECT_EQ(items[0]->GetDCodeValue() == items[1]->GetDCodeValue(), c.shared) << c.wider;
    }
}

TEST_F(DrawnMaskTest, GroupsThatStay)
{
    const struct {
        const char* what;
        int extra;  // 0 touching neighbour, 1 too large, 2 a flash already
    } cases[] = {{"touching", 0}, {"large", 1}, {"flash", 2}};
    for (const auto& c : cases) {
        m_table = NewTable();
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_MASK_TOP;
        m_table->GetLayer(0)->AddFlash(TPt<int>(5 * kDmMm, 5 * kDmMm), m_pad, 0, 0, 0, false);
        if (c.extra == 0) {
            Strokes(5 * kDmMm, 5 * kDmMm);
            // a trace from the opening to far away
            Mask().AddDraw(TPt<int>(5 * kDmMm, 5 * kDmMm + 60000), TPt<int>(5 * kDmMm, 9 * kDmMm), m_thin, 0, 0, 0,
                           false);
        } else if (c.extra == 1) {
            // With half at 120000 the strokes reach 150000 from the centre, a 3 mm opening over a
            // 1 mm pad.
            Strokes(5 * kDmMm, 5 * kDmMm, 120000);
        } else {
            Mask().AddFlash(TPt<int>(5 * kDmMm, 5 * kDmMm), m_pen, 0, 0, 0, false);
        }
        // Counted before the run, because the rows start with different numbers of items: five,
        // four and one.
        const size_t before = MaskItems().size();
        tagDRAWNMASKJOB job = MakeDrawnMaskJob(*m_table, 1, false);
        EXPECT_FALSE(ConvertDrawnMaskPads(*m_table, job)) << c.what;
        EXPECT_EQ(MaskItems().size(), before) << c.what;
    }
    // no copper layer of the mask's side: nothing
    m_table->GetLayer(1)->Type = LT_MASK_BOT;
    // The mask is now a bottom one while the copper is still top, so the job has no copper layer.
    // The conversion has to accept such a job and return false.
    tagDRAWNMASKJOB job = MakeDrawnMaskJob(*m_table, 1, false);
    EXPECT_EQ(job.copper, nullptr);
    EXPECT_FALSE(ConvertDrawnMaskPads(*m_table, job));
}

TEST_F(DrawnMaskTest, DrillHitsArePadsWhenAskedFor)
{
    const struct {
        const char* what;
        bool includeDrills;
        int drills;  // 1 the netlist drill layer, 2 a drill layer set over the copper layer, 3 one over others
        bool converted;
    } cases[] = {
        {"not asked", false, 1, false},
        {"netlist drill layer", true, 1, true},
        {"drill set of the copper layer", true, 2, true},
        {"drill set of other layers", true, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_table = NewTable();
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_MASK_TOP;
        m_table->GetLayer(3)->Type = LT_NC;
        // a hit of the stand-in tool size (0.1 inch), and no flash on the copper layer
        CDbDrill hit(TPt<int>(5 * kDmMm, 5 * kDmMm), 1);
        ASSERT_TRUE(m_table->GetLayer(3)->AddItem(&hit, 0, false, false));
        // -1 takes the netlist's drill layer out of play, so in the last two rows only the drill
        // set can tie the hit to the copper.
        GetDesignEnv().Netlists[0].DrillLayer = c.drills == 1 ? 3 : -1;
        if (c.drills > 1) {
            auto* set = dynamic_cast<CDrillLayerSet*>(m_table->GetLayerSets()->Create(LSK_DRILL, "Thru"));
            ASSERT_NE(set, nullptr);
            set->drillLayer = 3;
            // The copper layer has index 0. Members 0 and 2 include it, so the hit counts as a pad
            // there; 2 and 4 do not, and the strokes stay.
            set->members = c.drills == 2 ? std::vector<int>{0, 2} : std::vector<int>{2, 4};
        }
        Strokes(5 * kDmMm, 5 * kDmMm);
        tagDRAWNMASKJOB job = MakeDrawnMaskJob(*m_table, 1, c.includeDrills);
        EXPECT_EQ(ConvertDrawnMaskPads(*m_table, job), c.converted);
        // A hit that doesn't count leaves padCount at 0 and all four strokes in place.
        EXPECT_EQ(job.padCount, c.converted ? 1 : 0);
        const auto items = MaskItems();
        ASSERT_EQ(items.size(), c.converted ? 1u : 4u);
        EXPECT_EQ(items[0]->GetType(), c.converted ? ITEM_FLASH : ITEM_DRAW);
    }
    // The design environment is shared, so a drill layer left here would be seen by later tests.
    GetDesignEnv().Netlists[0].DrillLayer = -1;
}

}  // namespace
