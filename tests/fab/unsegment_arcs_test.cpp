// Unsegment Arcs: chains of chords become arcs about their circle's centre, what is not a run
// stays, the preview changes nothing, one undo frame, clear layers keep their order, the report.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "fab/Unsegment.h"
#include "layers/LayerFixture.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"

namespace {

constexpr double kPiValue = 3.14159265358979323846;

// The tests lay chords or single draws on layer 0, run UnsegmentArcs() with the fixture's settings
// and read the layer again through Live(). The last argument of UnsegmentArcs() selects the
// preview. Items have to be added in path order, since the runs are looked for along the layer.
class UnsegmentArcsTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        SetUndoRecorder(&undo);
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
        m_layer->Visibility = 1;
        m_pen = Apertures().FindOrAddShape(ApShapeRound, 100, 0, 0, 0, true);
        settings.Layer = 0;
        // Off by default, so short draws are not attached to lines unless a test asks for it.
        settings.AttachShortSegments = 0;
    }
    // Chords of the circle about c from angle a0 to a1 (degrees), n of them.
    void Chords(TPt<int> c, int r, double a0, double a1, int n, bool clear = false)
    {
        for (int i = 0; i < n; ++i) {
            // For 0 to 90 degrees in ten chords, chord 3 goes from 27 to 36. The end of one chord
            // and the start of the next come from the same angle and the same rounding, so they
            // meet exactly. The points are whole units and thus lie slightly off the true circle.
            const double s = (a0 + (a1 - a0) * i / n) * kPiValue / 180,
                         e = (a0 + (a1 - a0) * (i + 1) / n) * kPiValue / 180;
            const TPt<int> p(c.x + static_cast<int>(std::lround(r * std::cos(s))),
                             c.y + static_cast<int>(std::lround(r * std::sin(s))));
            const TPt<int> q(c.x + static_cast<int>(std::lround(r * std::cos(e))),
                             c.y + static_cast<int>(std::lround(r * std::sin(e))));
            ASSERT_TRUE(m_layer->AddDraw(p, q, m_pen, clear ? uint32_t(IF_CLEAR) : 0u, 0, 0, false));
        }
    }
    // Type 0 stands for all types. The result is a list of its own, so a test can delete the items
    // from the layer while it walks the list.
    std::vector<CDbItem*> Live(int type) const
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i) {
            CItemSlot* s = m_layer->GetSlot(i);
            if (s && s->HasLiveItem() && (type == 0 || s->item->GetType() == type))
                out.push_back(s->item);
        }
        return out;
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
    int m_pen = 0;
    tagUNSEGMENT_ARCS settings;
};

}  // namespace

TEST_F(UnsegmentArcsTest, QuarterCircleOfTenChordsBecomesOneArc)
{
    Chords({0, 0}, 127000, 0, 90, 10);
    // Drops the frames recorded so far, so that the count below covers this run alone.
    undo.frames.clear();
    const UnsegmentResult r = UnsegmentArcs(*m_table, settings, false);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.arcs, 1);
    EXPECT_TRUE(Live(ITEM_DRAW).empty());
    const std::vector<CDbItem*> arcs = Live(ITEM_ARC);
    ASSERT_EQ(arcs.size(), 1u);
    const auto* arc = static_cast<const CDbArc*>(arcs[0]);
    // The centre is worked out from rounded chord ends, so it may miss the true one by a few
    // units.
    EXPECT_NEAR(arc->GetCentre().x, 0, 3);
    EXPECT_NEAR(arc->GetCentre().y, 0, 3);
    EXPECT_EQ(arc->GetDCodeValue(), m_pen);
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "Unsegment Arcs");
    EXPECT_EQ(std::count(undo.frames.begin(), undo.frames.end(), "Unsegment Arcs"), 1);
}

// A maximum segment length of 0 stands for 0.5 inch: ten chords of a quarter circle 0.499 inch long
// make an arc, 0.501 inch long they stay.
TEST_F(UnsegmentArcsTest, NoMaximumLengthMeansHalfAnInch)
{
    const struct {
        double chord;  // inches
        int arcs;
    } cases[] = {{0.499, 1}, {0.501, 0}};
    settings.MaximumLength = 0;
    for (const auto& c : cases) {
        // Chords that stayed in the case before would otherwise take part in this one.
        for (CDbItem* item : Live(0))
            m_layer->DeleteItem(item, false, false, true);
        // Each chord spans 9 degrees, so chord = 2 * radius * sin(4.5 degrees). A chord of 0.499
        // inch gives a radius of about 3.18 inches, which the next line turns into units at
        // 2540000 to the inch.
        const double radius = c.chord / (2 * std::sin(4.5 * kPiValue / 180));
        Chords({0, 0}, static_cast<int>(std::lround(radius * 2540000)), 0, 90, 10);
        EXPECT_EQ(UnsegmentArcs(*m_table, settings, false).arcs, c.arcs) << c.chord;
    }
}

TEST_F(UnsegmentArcsTest, WhatIsNoRunStays)
{
    struct Case {
        const char* name;
        int minimum;
        bool square;
    } cases[] = {{"fewer chords than the minimum", 12, false}, {"right-angle turns", 4, true}};
    for (const Case& c : cases) {
        for (CDbItem* item : Live(0))
            m_layer->DeleteItem(item, false, false, true);
        if (c.square) {
            const int s = 12700;
            // Six points give five draws, once round the square and one side more. That is above
            // the minimum of 4, so the right-angle turns alone have to keep them from becoming an
            // arc.
            const TPt<int> p[] = {{0, 0}, {s, 0}, {s, s}, {0, s}, {0, 0}, {s, 0}};
            for (int i = 0; i + 1 < 6; ++i)
                ASSERT_TRUE(m_layer->AddDraw(p[i], p[i + 1], m_pen, 0, 0, 0, false));
        } else {
            Chords({0, 0}, 127000, 0, 90, 10);
        }
        const size_t before = Live(ITEM_DRAW).size();
        // Set in each case because the settings keep their value from one round to the next; the
        // 12 of the first case would hide the effect of the turns in the second.
        settings.MinimumSegments = c.minimum;
        const UnsegmentResult r = UnsegmentArcs(*m_table, settings, false);
        EXPECT_EQ(r.arcs, 0) << c.name;
        EXPECT_EQ(Live(ITEM_DRAW).size(), before) << c.name;
        EXPECT_TRUE(Live(ITEM_ARC).empty()) << c.name;
    }
}

TEST_F(UnsegmentArcsTest, PreviewChangesNothing)
{
    Chords({0, 0}, 127000, 0, 90, 10);
    undo.frames.clear();
    const UnsegmentResult r = UnsegmentArcs(*m_table, settings, true);
    EXPECT_EQ(r.arcs, 1);
    // The preview lists the ten chords that would be replaced, not the one arc that would come
    // from them.
    EXPECT_EQ(r.found.size(), 10u);
    EXPECT_EQ(Live(ITEM_DRAW).size(), 10u);
    EXPECT_TRUE(Live(ITEM_ARC).empty());
    EXPECT_TRUE(undo.frames.empty());
}

// A run that ends on a shorter last chord, then at an arc, must not hand its closing state to the
// next run: that run keeps its first chord.
TEST_F(UnsegmentArcsTest, NextRunStartsWithoutTheClosingState)
{
    // The second run has exactly five chords. If it lost its first one, four would be left, too
    // few for an arc, and they would still be draws at the end.
    settings.MinimumSegments = 5;
    settings.LengthTolerance = 0.00001;
    Chords({0, 0}, 127000, 0, 50, 5);
    // A last chord of half the angle: shorter than the second by more than the tolerance.
    Chords({0, 0}, 127000, 50, 55, 1);
    ASSERT_TRUE(m_layer->AddArc({500000, 0}, {400000, 0}, {300000, 0}, false, m_pen, 0, 0, 0, false));
    Chords({1000000, 0}, 127000, 0, 50, 5);
    const UnsegmentResult r = UnsegmentArcs(*m_table, settings, false);
    // Counts the arcs made by the run; the one added above as a separator is not among them. The
    // shorter last chord goes into the first arc, as no draw is left.
    EXPECT_EQ(r.arcs, 2);
    EXPECT_TRUE(Live(ITEM_DRAW).empty());
}

TEST_F(UnsegmentArcsTest, ClearLayerKeepsItsOrder)
{
    Chords({0, 0}, 127000, 0, 90, 10);
    ASSERT_TRUE(m_layer->AddFlash({0, 0}, m_pen, uint32_t(IF_CLEAR), 0, 0, false));
    // Both halves lie on one circle and meet at 90 degrees, so without the flash they would
    // continue each other. Joining them would move dark items across the clear flash and change
    // the image, hence two arcs with the flash between them.
    Chords({0, 0}, 127000, 90, 180, 10);
    const UnsegmentResult r = UnsegmentArcs(*m_table, settings, false);
    EXPECT_EQ(r.arcs, 2);
    const std::vector<CDbItem*> items = Live(0);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetType(), ITEM_ARC);
    EXPECT_FALSE(items[0]->IsClear());
    EXPECT_EQ(items[1]->GetType(), ITEM_FLASH);
    EXPECT_TRUE(items[1]->IsClear());
    EXPECT_EQ(items[2]->GetType(), ITEM_ARC);
}

TEST_F(UnsegmentArcsTest, ShortSegmentsAttachToTheLineBefore)
{
    settings.AttachShortSegments = 1;
    // 0.001 inch is 2540 units. The second and third draws are about 1000 long, so both are short.
    settings.ShortSegmentLength = 0.001;
    ASSERT_TRUE(m_layer->AddDraw({0, 0}, {100000, 0}, m_pen, 0, 0, 0, false));
    ASSERT_TRUE(m_layer->AddDraw({100000, 0}, {101000, 0}, m_pen, 0, 0, 0, false));
    ASSERT_TRUE(m_layer->AddDraw({101000, 0}, {102000, 100}, m_pen, 0, 0, 0, false));
    const UnsegmentResult r = UnsegmentArcs(*m_table, settings, false);
    EXPECT_EQ(r.lines, 1);
    const std::vector<CDbItem*> draws = Live(ITEM_DRAW);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(static_cast<const CDbDraw*>(draws[0])->GetStart(), TPt<int>(0, 0));
    // The line's end moves to the end of the last short draw, past the small bend of 100 units at
    // the end.
    EXPECT_EQ(static_cast<const CDbDraw*>(draws[0])->GetEnd(), TPt<int>(102000, 100));
}

TEST_F(UnsegmentArcsTest, ReportIsWrittenOrRefusedByName)
{
    Chords({0, 0}, 127000, 0, 90, 10);
    settings.ReportFile = m_folder.Path() + "/unsegment.txt";
    HeadlessUiPort().Clear();
    UnsegmentArcs(*m_table, settings, false);
    std::ifstream in(settings.ReportFile);
    std::stringstream text;
    text << in.rdbuf();
    // 79 dashes and the line break make up the 80 characters compared.
    EXPECT_EQ(text.str().substr(0, 80), std::string(79, '-') + "\n");
    EXPECT_NE(text.str().find("Number of arcs created:\t\t1\n"), std::string::npos);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());

    // Opening a file does not create its folder, so this path cannot be opened.
    settings.ReportFile = m_folder.Path() + "/missing/unsegment.txt";
    // The first run turned the earlier chords into an arc, so this one gets new ones to work on.
    Chords({0, 0}, 127000, 90, 180, 10);
    UnsegmentArcs(*m_table, settings, false);
    const auto messages = HeadlessUiPort().Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].request.text, "Can't open " + settings.ReportFile);
}

TEST_F(UnsegmentArcsTest, ShortEndSegmentsJoinTheArc)
{
    // 0.001 inch is 2540 units. The chords of half a degree are about 1108 long and count as
    // short, the ten of 9 degrees are about 19900 and do not.
    settings.ShortSegmentLength = 0.001;
    // A short chord before and after the quarter circle's ten chords.
    Chords({0, 0}, 127000, -0.5, 0, 1);
    Chords({0, 0}, 127000, 0, 90, 10);
    Chords({0, 0}, 127000, 90, 90.5, 1);
    const UnsegmentResult r = UnsegmentArcs(*m_table, settings, false);
    EXPECT_EQ(r.arcs, 1);
    EXPECT_TRUE(Live(ITEM_DRAW).empty());
    const std::vector<CDbItem*> arcs = Live(ITEM_ARC);
    ASSERT_EQ(arcs.size(), 1u);
    const auto* arc = static_cast<const CDbArc*>(arcs[0]);
    const double a = -0.5 * kPiValue / 180;
    // The arc begins where the first short chord did, at (126995, -1108). An exact match is
    // possible because the same formula and rounding placed that chord in Chords().
    EXPECT_EQ(arc->GetStart(),
              TPt<int>(static_cast<int>(std::lround(127000 * std::cos(a))),
                       static_cast<int>(std::lround(127000 * std::sin(a)))));
}

TEST_F(UnsegmentArcsTest, ShortDrawsOfTheReportGoIntoTheSelectGroup)
{
    // 5080 units, so the draw of 100 is short, while the chords of about 19900 and the draw of
    // 200000 are not.
    settings.ShortSegmentLength = 0.002;
    Chords({0, 0}, 127000, 0, 90, 10);
    ASSERT_TRUE(m_layer->AddDraw({500000, 0}, {500100, 0}, m_pen, 0, 0, 0, false));  // short
    ASSERT_TRUE(m_layer->AddDraw({600000, 0}, {600000, 0}, m_pen, 0, 0, 0, false));  // zero length
    ASSERT_TRUE(m_layer->AddDraw({700000, 0}, {900000, 0}, m_pen, 0, 0, 0, false));  // long
    // Counts live items whose slot has the selected bit, read afresh at each call because it is
    // used after both runs.
    const auto selected = [&] {
        int n = 0;
        for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i)
            n += m_layer->GetSlot(i)->HasLiveItem() && (m_layer->GetSlot(i)->state & SLOT_SELECTED) != 0;
        return n;
    };
    // A report that cannot be written lists nothing, so nothing is selected.
    settings.ReportFile = m_folder.Path() + "/missing/unsegment.txt";
    HeadlessUiPort().Clear();
    UnsegmentResult failed = UnsegmentArcs(*m_table, settings, false);
    EXPECT_FALSE(failed.reportWritten);
    EXPECT_EQ(selected(), 0);

    settings.ReportFile = m_folder.Path() + "/unsegment.txt";
    // The first run left the two short draws in place, so the same layer now gives both the report
    // lines and the selection.
    const UnsegmentResult done = UnsegmentArcs(*m_table, settings, false);
    EXPECT_TRUE(done.reportWritten);
    // One short draw and one of zero length. The report counts the two kinds separately, one of
    // each.
    EXPECT_EQ(done.shortItems, 2);
    EXPECT_EQ(selected(), 2);
    std::ifstream in(settings.ReportFile);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Zero-length item:  "), std::string::npos);
    EXPECT_NE(text.str().find("Short item:  "), std::string::npos);
    EXPECT_NE(text.str().find("there were 1 line segments with lengths less\nthan 0.002 inches and 1 line segments "
                              "of zero length found.\n"),
              std::string::npos);
}
