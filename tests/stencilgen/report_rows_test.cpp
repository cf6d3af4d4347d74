// Paste report rows: pitch grouping of loose pads, footprint rows and their merge, pin texts,
// ordering and the check against the pitch rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stencil/PitchRules.h"
#include "stencil/report/PasteReportRows.h"

namespace {

// SnapPitch turns this tolerance into steps of 500, half of it, so the pitches expected below are
// multiples of 500. The rule check takes the same value.
constexpr int kTol = 1000;
// The limit is inclusive: pads 127,000 apart still get a pitch, pads 127,500 apart do not. Lengths
// count 100,000 to the millimetre, so this is 1.27 mm.
constexpr int kMaxPitch = 127000;

// Device and pin keep the defaults of ReportPad, so such a pad is grouped by D-code and pitch and
// not by footprint. A step of -1 means the pad lies in no step.
ReportPad Loose(int dcode, int x, int y, int step = -1)
{
    ReportPad p;
    p.DCode = dcode;
    p.X = x;
    p.Y = y;
    p.StepId = step;
    return p;
}

// Pins count from 0 up to pinCount - 1, and the rotation is in thousandths of a degree, so 90000
// is a quarter turn. The pad lies in no step because Loose gets its default.
ReportPad OnPin(int dcode, int device, int rotation, int pin, int pinCount, int x, int y)
{
    ReportPad p = Loose(dcode, x, y);
    p.Device = device;
    p.Rotation = rotation;
    p.Pin = pin;
    p.PinCount = pinCount;
    return p;
}

// Every aperture 25,000 wide whatever the direction.
int FixedWidth(const ReportPad&, const ReportPad&) { return 25000; }

CPitchRule Rule(int thickness, int pitch, int minWidth, int maxWidth)
{
    CPitchRule r;
    r.Thickness = thickness;
    r.Pitch = pitch;
    r.MinWidth = minWidth;
    r.MaxWidth = maxWidth;
    return r;
}

}  // namespace

TEST(PasteReportRows, PairDistanceSnapsToHalfTheTolerance)
{
    struct Case {
        int distance;
        int pitch;
    } cases[] = {{50240, 50000}, {50249, 50000}, {50250, 50500}, {50260, 50500}, {65000, 65000}, {200, 0}};
    // Rounding goes to the nearest step of 500, with the middle going up: 50,249 falls back to
    // 50,000 while 50,250 reaches 50,500. A distance of 200 is nearer to 0 and becomes 0, which
    // differs from the -1 of a pad without a neighbour.
    for (const Case& c : cases)
        EXPECT_EQ(SnapPitch(c.distance, kTol), c.pitch) << c.distance;

    // The same rounding has to show through BuildLayer. With just two pads on the D-code, their
    // distance alone decides the pitch of the row.
    for (const Case& c : {Case{50240, 50000}, Case{50260, 50500}}) {
        std::vector<ReportPad> pads{Loose(10, 0, 0), Loose(10, c.distance, 0)};
        PasteReportRows rows(2, kTol);
        const auto& list = rows.BuildLayer(0, pads, kMaxPitch, FixedWidth);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]->Pitch(), c.pitch);
        EXPECT_EQ(list[0]->Width(), 25000);
        EXPECT_EQ(list[0]->GetUsage(0), 2);
    }
}

TEST(PasteReportRows, OneDCodeAtTwoPitchesGivesTwoFlaggedRows)
{
    std::vector<ReportPad> pads;
    // The two lines of pads lie 300,000 apart, more than kMaxPitch, so they can pair only along x
    // at 50,000. Both lines still share one report row, hence a usage of 8.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 4; ++i)
            pads.push_back(Loose(10, i * 50000, row * 300000));
    // This group starts 1,850,000 beyond the last pad of the first one at x = 150,000, so no pair
    // forms between the groups.
    for (int i = 0; i < 4; ++i)
        pads.push_back(Loose(10, 2000000 + i * 65000, 0));
    PasteReportRows rows(2, kTol);
    const auto& list = rows.BuildLayer(0, pads, kMaxPitch, FixedWidth);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Pitch(), 50000);
    EXPECT_EQ(list[0]->GetUsage(0), 8);
    EXPECT_EQ(list[1]->Pitch(), 65000);
    EXPECT_EQ(list[1]->GetUsage(0), 4);
    // Both rows carry the flag, not just the one found second.
    EXPECT_TRUE(list[0]->SeveralPitches());
    EXPECT_TRUE(list[1]->SeveralPitches());
    // BuildLayer writes Link into the caller's own pads, which is why the vector is not const.
    for (const ReportPad& p : pads)
        EXPECT_NE(p.Link, nullptr);
}

TEST(PasteReportRows, SinglePadsAndWidePitches)
{
    // One pad: no pitch, no width, and the rule check says so.
    std::vector<ReportPad> one{Loose(11, 0, 0)};
    PasteReportRows a(1, kTol);
    const auto& single = a.BuildLayer(0, one, kMaxPitch, FixedWidth);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0]->Pitch(), -1);
    EXPECT_EQ(single[0]->Width(), -1);
    EXPECT_FALSE(single[0]->SeveralPitches());
    // The rule fits the thickness, but a row without a pitch is turned down as RuleNoPitch and not
    // as RuleMissing.
    EXPECT_EQ(single[0]->CheckPitchRule({Rule(12700, 50000, 20000, 30000)}, 12700, kTol), RuleNoPitch);

    // Just inside the largest reported pitch a row keeps its pitch; just above it all the
    // remaining pads of the D-code fall into one row without a pitch.
    for (int spacing : {127000, 127500}) {
        // The third pad is 900,000 away from the line of the other two, so it has no partner
        // within the limit at either spacing.
        std::vector<ReportPad> pads{Loose(12, 0, 0), Loose(12, spacing, 0), Loose(12, 0, 900000)};
        PasteReportRows rows(1, kTol);
        const auto& list = rows.BuildLayer(0, pads, kMaxPitch, FixedWidth);
        if (spacing <= kMaxPitch) {
            ASSERT_EQ(list.size(), 2u) << spacing;
            EXPECT_EQ(list[0]->Pitch(), -1);  // the pad left alone comes first
            EXPECT_EQ(list[1]->Pitch(), 127000);
        } else {
            ASSERT_EQ(list.size(), 1u) << spacing;
            EXPECT_EQ(list[0]->Pitch(), -1);
            EXPECT_EQ(list[0]->GetUsage(0), 3);
        }
    }
}

TEST(PasteReportRows, StepsSplitDCodeRows)
{
    // The same D-code at the same pitch on both layers: one row, unless the bottom pads lie in a step.
    for (int step : {-1, 3}) {
        std::vector<ReportPad> top{Loose(10, 0, 0), Loose(10, 50000, 0)};
        std::vector<ReportPad> bottom{Loose(10, 0, 0, step), Loose(10, 50000, 0, step)};
        PasteReportRows rows(2, kTol);
        rows.BuildLayer(0, top, kMaxPitch, FixedWidth);
        rows.BuildLayer(1, bottom, kMaxPitch, FixedWidth);
        const auto& all = rows.OrderAll(kMaxPitch);
        // Without a step the pads of both layers agree in D-code, pitch and step, so they share a
        // row. GetUsage(-1) adds up the layers: 2 + 2 = 4.
        if (step == -1) {
            ASSERT_EQ(all.size(), 1u);
            EXPECT_EQ(all[0]->GetUsage(-1), 4);
            EXPECT_FALSE(all[0]->SeveralPitches());
        } else {
            ASSERT_EQ(all.size(), 2u);
            EXPECT_EQ(all[0]->StepId(), -1);
            EXPECT_EQ(all[1]->StepId(), 3);
            // Both pairs are 50,000 apart, so the flag does not need two different distances: a
            // second row of the same D-code with a pitch, split off by its step, is enough.
            EXPECT_TRUE(all[1]->SeveralPitches());
        }
    }
}

TEST(PasteReportRows, PinTexts)
{
    struct Case {
        std::vector<std::uint8_t> flags;
        const char* text;
    } cases[] = {
        {{1, 1, 1, 0, 0, 1}, "1-3, 6"},
        {{0, 0, 0, 1}, "4"},
        {{1, 1, 1, 1, 0, 1, 1, 1}, "1-4, 6-8"},
        {{0, 0}, ""},
        {{}, ""},
    };
    // Flags are indexed from 0 but the text counts from 1: flags 0 to 2 and 5 give "1-3, 6". A run
    // of one pin is written as a single number, and no set flag gives an empty text.
    for (const Case& c : cases)
        EXPECT_EQ(FormatPinRuns(c.flags), c.text);

    // This constructor takes D-code, pitch, width and first pad and makes a row without pins, so
    // MarkPin leaves no trace in the text. With a null first pad the step is -1.
    PasteReportRow dcodeRow(10, 50000, 25000, nullptr);
    dcodeRow.MarkPin(0);
    EXPECT_EQ(dcodeRow.GetPinsText(), "");
    EXPECT_EQ(dcodeRow.StepId(), -1);
    // The five-argument constructor takes D-code, device, rotation, pin count and first pad, and
    // makes a footprint row with pins 0 to 5.
    PasteReportRow fp(10, 7, 0, 6, nullptr);
    for (int pin : {0, 1, 2, 5, 6, -1})  // 6 and -1 lie outside the footprint
        fp.MarkPin(pin);
    EXPECT_EQ(fp.GetPinsText(), "1-3, 6");
}

TEST(PasteReportRows, SameDeviceAtTwoRotationsOnTheSamePinsIsOneRow)
{
    std::vector<ReportPad> pads{
        OnPin(20, 5, 0, 0, 2, 0, 0),           OnPin(20, 5, 0, 1, 2, 100000, 0),
        OnPin(20, 5, 90000, 0, 2, 500000, 0),  OnPin(20, 5, 90000, 1, 2, 500000, 100000),
    };
    PasteReportRows rows(2, kTol);
    const auto& list = rows.BuildLayer(0, pads, kMaxPitch, FixedWidth);
    ASSERT_EQ(list.size(), 1u);
    // The count over the whole object is checked besides the layer's list, so a row merged away
    // may not linger there.
    EXPECT_EQ(rows.RowCount(), 1u);
    EXPECT_EQ(list[0]->GetUsage(0), 4);
    EXPECT_EQ(list[0]->GetPinsText(), "1-2");
    // The pads at the second rotation must point to the surviving row as well.
    for (const ReportPad& p : pads)
        EXPECT_EQ(p.Link, list[0]);

    // Other pins used at the second rotation: two rows.
    std::vector<ReportPad> other{OnPin(20, 5, 0, 0, 3, 0, 0), OnPin(20, 5, 90000, 2, 3, 500000, 0)};
    PasteReportRows split(1, kTol);
    EXPECT_EQ(split.BuildLayer(0, other, kMaxPitch, FixedWidth).size(), 2u);
}

TEST(PasteReportRows, BothPasteLayersShareRowsAndSumUsage)
{
    std::vector<ReportPad> top{OnPin(20, 5, 0, 0, 2, 0, 0), OnPin(20, 5, 0, 1, 2, 100000, 0), Loose(10, 0, 0)};
    std::vector<ReportPad> bottom{OnPin(20, 5, 0, 0, 2, 0, 0), OnPin(20, 5, 0, 1, 2, 100000, 0),
                                  Loose(10, 0, 0), Loose(10, 50000, 0)};
    PasteReportRows rows(2, kTol);
    rows.BuildLayer(0, top, kMaxPitch, FixedWidth);
    rows.BuildLayer(1, bottom, kMaxPitch, FixedWidth);
    const auto& all = rows.OrderAll(kMaxPitch);
    // The order is fixed too: the footprint row comes first, then the D-code rows by pitch, with
    // the single pad's -1 ahead of 50,000.
    ASSERT_EQ(all.size(), 3u);  // footprint row, single pad, 0.5 mm pair
    int sum = 0;
    for (const PasteReportRow* r : all)
        sum += r->GetUsage(-1);
    // Three pads on top and four on the bottom give 7, made up of 4 on the footprint row, 1 single
    // pad and 2 in the pair.
    EXPECT_EQ(sum, int(top.size() + bottom.size()));
    EXPECT_TRUE(all[0]->IsFootprintRow());
    EXPECT_EQ(all[0]->GetUsage(0), 2);
    EXPECT_EQ(all[0]->GetUsage(1), 2);
    EXPECT_EQ(all[0]->GetUsage(-1), 4);
    EXPECT_EQ(all[2]->Pitch(), 50000);
    EXPECT_FALSE(all[2]->SeveralPitches());  // the single pad has no pitch to compete with
}

TEST(PasteReportRows, InvalidLayerBuildsNothing)
{
    std::vector<ReportPad> pads{Loose(10, 0, 0)};
    // One layer means index 0 is the only valid one, so 1 and -1 test both sides of the range.
    // Such a call returns an empty list and leaves the pads' links null.
    PasteReportRows rows(1, kTol);
    EXPECT_TRUE(rows.BuildLayer(1, pads, kMaxPitch, FixedWidth).empty());
    EXPECT_TRUE(rows.BuildLayer(-1, pads, kMaxPitch, FixedWidth).empty());
    EXPECT_EQ(pads[0].Link, nullptr);
}

TEST(PasteReportRows, RuleStatuses)
{
    // Both width limits belong to the rule: 28,000 fits and 28,001 is too wide, 22,000 fits and
    // 21,999 is too narrow. A thickness of 15,000 is 2,300 off, more than kTol, so no rule is
    // found.
    const PitchRuleList rules{Rule(12700, 50000, 22000, 28000)};
    struct Case {
        int pitch;
        int width;
        int thickness;
        int status;
    } cases[] = {
        {50000, 25000, 12700, RuleFits},      {50000, 28000, 12700, RuleFits},
        {50000, 28001, 12700, RuleTooWide},   {50000, 22000, 12700, RuleFits},
        {50000, 21999, 12700, RuleTooNarrow}, {50000, 25000, 15000, RuleMissing},
        {0, 25000, 12700, RuleNoPitch},       {50000, 0, 12700, RuleNoPitch},
        {50000, -1, 12700, RuleNoPitch},
    };
    for (const Case& c : cases) {
        PasteReportRow row(10, c.pitch, c.width, nullptr);
        EXPECT_EQ(row.CheckPitchRule(rules, c.thickness, kTol), c.status) << c.pitch << " " << c.width;
    }

    // A footprint row whose part or footprint vanished learns pitch and width 0: status 4.
    PasteReportRow fp(10, 7, 0, 4, nullptr);
    fp.SetPitchAndWidth(0, 0);
    EXPECT_EQ(fp.CheckPitchRule(rules, 12700, kTol), RuleNoPitch);
}

TEST(PasteReportRows, MarkersAndZoomOfARow)
{
    ReportPad a = Loose(10, 0, 0);
    // The order is left, bottom, right, top, with y growing upwards. A marker adds 1,000 on each
    // side, so this left edge of -12,500 becomes -13,500.
    a.Extents = {-12500, -12500, 12500, 12500};
    ReportPad b = Loose(10, 50000, 0);
    b.Extents = {37500, -12500, 62500, 12500};
    ReportPad c = Loose(30, 900000, 0);
    c.Extents = {890000, -10000, 910000, 10000};
    // The vector holds copies, and BuildLayer links those. Markers must therefore be asked for
    // with pads and not with a, b or c.
    std::vector<ReportPad> pads{a, b, c};
    PasteReportRows rows(1, kTol);
    const auto& list = rows.BuildLayer(0, pads, kMaxPitch, FixedWidth);
    ASSERT_EQ(list.size(), 2u);
    // Picking the rows by D-code keeps this test independent of their order in the list.
    const PasteReportRow* pair = list[0]->DCode() == 10 ? list[0] : list[1];
    const PasteReportRow* single = list[0]->DCode() == 30 ? list[0] : list[1];

    std::vector<ReportBox> markers;
    EXPECT_FALSE(AddRowMarkers(*pair, pads, false, markers));
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].Left, -13500);
    EXPECT_EQ(markers[0].Top, 13500);
    EXPECT_EQ(markers[1].Right, 63500);
    const ReportBox ext = MarkerExtents(markers);
    EXPECT_EQ(ext.Left, -13500);
    EXPECT_EQ(ext.Right, 63500);

    // One pad: its marker with 254,000 around it.
    std::vector<ReportBox> one;
    EXPECT_FALSE(AddRowMarkers(*single, pads, false, one));
    // The window adds 254,000 to the marker, not to the bare pad, so the left edge is 890,000 -
    // 1,000 - 254,000 = 635,000.
    const ReportBox zoom = RowZoomWindow(one);
    EXPECT_EQ(zoom.Left, 890000 - 1000 - 254000);
    EXPECT_EQ(zoom.Bottom, -10000 - 1000 - 254000);
    EXPECT_EQ(zoom.Right, 910000 + 1000 + 254000);
    EXPECT_EQ(zoom.Top, 10000 + 1000 + 254000);

    // A row on a hidden layer asks for the layer to be shown, only when it has pads there.
    std::vector<ReportBox> hidden;
    EXPECT_TRUE(AddRowMarkers(*single, pads, true, hidden));
    // This pad has the row's D-code but never went through BuildLayer, so it has no link. Equal
    // D-codes alone do not make it a pad of the row.
    std::vector<ReportPad> otherLayer{Loose(30, 0, 0)};
    std::vector<ReportBox> none;
    EXPECT_FALSE(AddRowMarkers(*single, otherLayer, true, none));
    EXPECT_TRUE(none.empty());
    // Without markers the window stays empty and is not widened around the origin.
    EXPECT_TRUE(RowZoomWindow(none).Empty());
}

TEST(PasteReportRows, FootprintPitchAndWidth)
{
    // Two rows of four pins, 1.27 mm along x, rows 5 mm apart; pads 0.6 x 2 mm.
    std::vector<FootprintPin> soic;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 4; ++i)
            soic.push_back({i * 127000, row * 500000, 30000, 100000});
    std::vector<std::uint8_t> used(8, 0);
    // Only one pin is used, yet the pitch is found, so its unused neighbours count as well.
    used[5] = 1;
    FootprintPitch fp = FindFootprintPitch(soic, used);
    EXPECT_EQ(fp.Pitch, 127000);
    // The direction is a vector 100,000 long, not the distance to the neighbour, which is 127,000.
    EXPECT_EQ(fp.DirX, 100000);
    EXPECT_EQ(fp.DirY, 0);
    // With no used pin the pitch is 0. INT_MAX is kept for a used pin that has no neighbour in its
    // row or column.
    EXPECT_EQ(FindFootprintPitch(soic, std::vector<std::uint8_t>(8, 0)).Pitch, 0);

    // A 2-pin chip side by side along x with nothing in its columns: x pitch.
    // Two pins diagonal to each other share neither row nor column: INT_MAX.
    EXPECT_EQ(FindFootprintPitch({{0, 0, 10000, 10000}, {0, 80000, 10000, 10000}}, {1, 1}).DirY, 100000);
    EXPECT_EQ(FindFootprintPitch({{0, 0, 10000, 10000}, {50000, 50000, 10000, 10000}}, {1, 0}).Pitch, INT_MAX);

    // Width measured from the first pad towards the pitch direction turned with the part.
    for (int rotation : {0, 90000, 180000, 270000}) {
        ReportPad first = OnPin(20, 5, rotation, 5, 8, 1000000, 2000000);
        PasteReportRow row(20, 5, rotation, 8, &first);
        row.MarkPin(5);
        int seenX = 0, seenY = 0;
        // The callback gets the point to measure towards: the first pad's centre plus the
        // direction turned with the part. At 90000 the vector (100,000, 0) becomes (0, 100,000),
        // so the point is (1,000,000, 2,100,000).
        row.ComputePitchAndWidth(&soic, [&](int x, int y) {
            seenX = x;
            seenY = y;
            return 30000;
        });
        EXPECT_EQ(row.Pitch(), 127000) << rotation;
        EXPECT_EQ(row.Width(), 30000) << rotation;
        const int ex = rotation == 0 ? 100000 : rotation == 180000 ? -100000 : 0;
        const int ey = rotation == 90000 ? 100000 : rotation == 270000 ? -100000 : 0;
        EXPECT_EQ(seenX - 1000000, ex) << rotation;
        EXPECT_EQ(seenY - 2000000, ey) << rotation;
    }

    // The part or its footprint gone: pitch and width 0, and the rule check says no pitch.
    ReportPad first = OnPin(20, 5, 0, 5, 8, 0, 0);
    PasteReportRow gone(20, 5, 0, 8, &first);
    gone.MarkPin(5);
    // The width function is null as well, so it must not be called once the footprint is found to
    // be missing.
    gone.ComputePitchAndWidth(nullptr, nullptr);
    EXPECT_EQ(gone.Pitch(), 0);
    EXPECT_EQ(gone.Width(), 0);
    EXPECT_EQ(gone.CheckPitchRule({Rule(12700, 127000, 20000, 40000)}, 12700, kTol), RuleNoPitch);
}

TEST(PasteReportRows, FiguresOfARow)
{
    ReportPad stepped = Loose(10, 0, 0, 4);
    PasteReportRow inStep(10, 50000, 25000, &stepped);
    PasteReportRow plain(11, 50000, 25000, nullptr);
    // Only step 4 has a thickness. The -1 returned for other ids makes RowThickness fall back to
    // the general 12,700.
    auto steps = [](int id) { return id == 4 ? 10000 : -1; };
    EXPECT_EQ(RowThickness(inStep, 12700, steps), 10000);
    EXPECT_EQ(RowThickness(plain, 12700, steps), 12700);
    ReportPad unknown = Loose(10, 0, 0, 9);  // a step id without a record
    EXPECT_EQ(RowThickness(PasteReportRow(10, 50000, 25000, &unknown), 12700, steps), 12700);

    // The limits are inclusive: exactly at them passes, just below fails.
    struct Case {
        double area;
        double aspect;
        bool passes;
    } cases[] = {{0.66, 1.50, true}, {0.6599, 1.50, false}, {0.66, 1.4999, false}, {1.2, 3.0, true}};
    for (const Case& c : cases) {
        PasteMetrics m;
        m.AreaRatio = [&](int, int) { return c.area; };
        m.AspectRatio = [&](int, int) { return c.aspect; };
        m.Volume = [](int, int) { return 2.0; };
        PasteReportRow row(10, 50000, 25000, nullptr);
        row.AddUsage(0, 3);
        row.AddUsage(1, 2);
        // The quantity covers just the layers passed in: 3 + 2 = 5 for both, and 2 for layer 1
        // alone.
        const RowFigures f = FigureRow(row, {0, 1}, 12700, m);
        EXPECT_EQ(f.Passes, c.passes) << c.area << " " << c.aspect;
        EXPECT_EQ(f.Quantity, 5);
        EXPECT_EQ(FigureRow(row, {1}, 12700, m).Quantity, 2);
    }

    RowFigures a, b;
    a.Quantity = 3;
    a.Volume = 2.0;
    b.Quantity = 4;
    b.Volume = 0.5;
    const ReportTotals t = SumRows({a, b});
    EXPECT_EQ(t.Quantity, 7);
    // A row's volume is that of one pad, so the total weights it by quantity: 3 x 2.0 + 4 x 0.5 =
    // 8.0.
    EXPECT_DOUBLE_EQ(t.Volume, 8.0);
}
