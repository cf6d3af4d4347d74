// Teardrops: pad teardrops where a trace leaves a pad of its net, T teardrops where a stem ends on
// a bar, the spacing to other nets, the fill lines, the removal of marked draws, the report and
// its path, the run's status and undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "core/Exceptions.h"
#include "fab/tools/Teardrop.h"
#include "layers/LayerFixture.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "netshared/EdgeSpacing.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "support/Units.h"

namespace {

// One mil in database units, so that the geometry below can be written in mils; at 2540000 units
// to the inch it is 2540.
constexpr int kMil = kInch / 1000;

class TeardropTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // The recorder is in place before any item is added, so the tests can read the names of
        // the undo steps or make a recorded change throw. Steps recorded while a test builds its
        // items also land in it, which is why some tests clear the frames first.
        SetUndoRecorder(&undo);
        Fresh();
        m_pad = Apertures().FindOrAddShape(ApShapeRound, 60 * kMil, 0, 0, 0, true);
        m_trace = Apertures().FindOrAddShape(ApShapeRound, 10 * kMil, 0, 0, 0, true);
    }
    // A new design table with one shown top copper layer; the settings at their defaults.
    void Fresh()
    {
        m_table = NewTable();
        // The table and its layer carry the same net id and the nets are not out of date, so the
        // net numbers the tests give by hand stand as a current netlist.
        m_table->netId = 1;
        m_table->netsOutOfDate = 0;
        m_layer = m_table->GetLayer(0);
        m_layer->Type = LT_TOP;
        m_layer->Visibility = 1;
        m_layer->NetID = 1;
        // Every other layer becomes a drawing layer, which leaves layer 0 as the only one a
        // teardrop run can take.
        for (int n = 1; n < m_table->GetCount(); ++n)
            m_table->GetLayer(n)->Type = LT_DRAWING;
        // Reset leaves DeleteExisting as it was, so the settings are first built anew and the
        // field is then cleared by hand. A test that needs other values must set them again after
        // each call of Fresh.
        settings = tagTEARDROP();
        settings.Reset();
        settings.DeleteExisting = 0;
        settings.ReportConfirmed = true;
    }
    // A D-code of 0 means the 60 mil round pad. The assertion sits in a void helper, so a failed
    // add ends this helper but not the test that called it.
    void Flash(TPt<int> at, uint64_t net, int dcode = 0)
    {
        ASSERT_TRUE(m_layer->AddFlash(at, dcode ? dcode : m_pad, 0, net, 0, false));
    }
    void Draw(TPt<int> a, TPt<int> b, uint64_t net, int dcode = 0)
    {
        ASSERT_TRUE(m_layer->AddDraw(a, b, dcode ? dcode : m_trace, 0, net, 0, false));
    }
    // Gives the live marked items in slot order, which lets a test look at the first line made.
    // The pointers belong to the layer, so they must not be used after the teardrops are removed
    // or the table is replaced.
    std::vector<CDbItem*> Marked() const
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i)
            if (CItemSlot* s = m_layer->GetSlot(i); s && s->HasLiveItem() && s->item->HasFlag(kTeardropMark))
                out.push_back(s->item);
        return out;
    }
    int LiveCount() const
    {
        int n = 0;
        for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i)
            if (CItemSlot* s = m_layer->GetSlot(i); s && s->HasLiveItem())
                ++n;
        return n;
    }
    // Works on the one layer directly and so leaves out what RunTeardrops adds around it, such as
    // the report file and the macro status. The report text and error list are optional.
    TeardropLayerResult Layer(std::string* report = nullptr, CAnalysisErrorList* errors = nullptr)
    {
        return TeardropLayer(*m_layer, settings, Apertures().GetInfoTable(), report, errors);
    }
    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    CFakeUndo undo;
    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
    int m_pad = 0, m_trace = 0;
    tagTEARDROP settings;
};

}  // namespace

TEST(TeardropSettings, ResetGivesTheDefaultsAndKeepsDeleteExisting)
{
    tagTEARDROP t;
    EXPECT_EQ(t.HighlightSlot, -1);
    EXPECT_EQ(t.PadToTrace, 0);
    // Each field changed here differs from its default, so a field that Reset forgets is noticed.
    // DeleteExisting is the one that must survive.
    t.DeleteExisting = 1;
    t.Append = 1;
    t.Window = 1;
    t.Filter.Dcodes[12] = false;
    t.Filter.Layers = {2};
    t.HighlightSlot = 4;
    t.Reset();
    EXPECT_EQ(t.PadToTrace, 15240);
    EXPECT_EQ(t.TraceToTrace, 15240);
    EXPECT_DOUBLE_EQ(t.HostOffsetPercent, 0.15);
    EXPECT_DOUBLE_EQ(t.TeeLength, 0.5);
    EXPECT_DOUBLE_EQ(t.TeeWidth, 0.5);
    EXPECT_EQ(t.HighlightSlot, -1);
    EXPECT_EQ(t.Append, 0);
    EXPECT_EQ(t.Window, 0);
    EXPECT_TRUE(t.Filter.Dcodes[12]);
    EXPECT_TRUE(t.Filter.Layers.empty());
    EXPECT_EQ(t.DeleteExisting, 1);
}

TEST_F(TeardropTest, TraceEndingOnAPadGetsOneMarkedTeardropOfItsNetAndDcode)
{
    Flash({0, 0}, 1);
    Draw({0, 0}, {500 * kMil, 0}, 1);
    std::string report;
    const TeardropLayerResult r = Layer(&report);
    EXPECT_TRUE(r.indexed);
    EXPECT_EQ(r.teardrops, 1);
    EXPECT_TRUE(r.failures.empty());
    const std::vector<CDbItem*> lines = Marked();
    // The count the run returns must match the marked draws found on the layer, so every line it
    // made carries the mark.
    ASSERT_EQ(static_cast<int>(lines.size()), r.lines);
    ASSERT_GE(lines.size(), 2u);
    for (CDbItem* item : lines) {
        EXPECT_EQ(item->GetType(), ITEM_DRAW);
        EXPECT_EQ(item->GetNet(), 1u);
        EXPECT_EQ(static_cast<CDbGerber*>(item)->GetDCode(), m_trace);
    }
    // Reach: the pad's half size plus 15 % of it, on the trace.
    const TLine<int> first = lines[0]->GetSegment();
    // The 9 mil are 15 % of the pad's full 60 mil width. From the half size of 30 mil the tip
    // comes to 39 mil, or 99060 units.
    EXPECT_EQ(first.p2, TPt<int>(30 * kMil + 9 * kMil, 0));
    EXPECT_NE(report.find("Teardrops added: 1.\n"), std::string::npos);
}

TEST_F(TeardropTest, HostPercentAndTraceCasesThatGetNoPadTeardrop)
{
    struct Case {
        const char* what;
        double percent;
        int traceSize;
        int traceShape;
        bool padSelected;
        uint64_t net;
        TPt<int> a, b;
    };
    // Each row spoils one condition of an otherwise good pad and trace: a percent of 0, a trace as
    // wide as the 60 mil pad, a square aperture, a D-code filtered out, no net, or a trace from
    // -10 to 10 mil that never leaves the pad's 30 mil radius.
    const Case cases[] = {
        {"host percent 0", 0.0, 10, ApShapeRound, true, 1, {0, 0}, {500 * kMil, 0}},
        {"trace as wide as the pad", 0.15, 60, ApShapeRound, true, 1, {0, 0}, {500 * kMil, 0}},
        {"square trace aperture", 0.15, 10, ApShapeSquare, true, 1, {0, 0}, {500 * kMil, 0}},
        {"pad D-code not selected", 0.15, 10, ApShapeRound, false, 1, {0, 0}, {500 * kMil, 0}},
        {"trace without a net", 0.15, 10, ApShapeRound, true, 0, {0, 0}, {500 * kMil, 0}},
        {"both ends inside the pad", 0.15, 10, ApShapeRound, true, 1, {-10 * kMil, 0}, {10 * kMil, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        settings.HostOffsetPercent = c.percent;
        // A tee length of 0 turns off T teardrops, so a count above zero could come only from a
        // pad.
        settings.TeeLength = 0;
        settings.Filter.Dcodes[static_cast<size_t>(m_pad)] = c.padSelected;
        const int trace = Apertures().FindOrAddShape(c.traceShape, c.traceSize * kMil, 0, 0, 0, true);
        // In the case without a net only the trace has net 0. The pad keeps net 1, so the trace
        // alone is the reason for getting nothing.
        Flash({0, 0}, c.net ? c.net : 1);
        Draw(c.a, c.b, c.net, trace);
        EXPECT_EQ(Layer().teardrops, 0);
        EXPECT_TRUE(Marked().empty());
    }
    Fresh();
}

TEST_F(TeardropTest, TraceCrossingAPadGetsOneTeardropOnEachSide)
{
    settings.TeeLength = 0;
    Flash({0, 0}, 1);
    Draw({-500 * kMil, 0}, {500 * kMil, 0}, 1);
    const TeardropLayerResult r = Layer();
    EXPECT_EQ(r.teardrops, 2);
    int left = 0, right = 0;
    for (CDbItem* item : Marked()) {
        const TLine<int> s = item->GetSegment();
        (s.p1.x + s.p2.x < 0 ? left : right)++;
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    EXPECT_EQ(left, right);
}

TEST_F(TeardropTest, PadOfAnotherNetTooCloseMakesAFailureWithReportLineAndError)
{
    settings.TeeLength = 0;
    Flash({0, 0}, 1);
    Draw({0, 0}, {500 * kMil, 0}, 1);
    // Another net's pad right over the trace next to the host: every reach conflicts.
    Flash({45 * kMil, 40 * kMil}, 2);
    std::string report;
    CAnalysisErrorList errors;
    const TeardropLayerResult r = Layer(&report, &errors);
    EXPECT_EQ(r.teardrops, 0);
    ASSERT_EQ(r.failures.size(), 1u);
    // A failure is reported once, at the pad's centre, and appears in the report text and as an
    // error of type 170. Nothing half made may stay on the layer.
    EXPECT_EQ(r.failures[0], TPt<int>(0, 0));
    EXPECT_NE(report.find("Unable to add Teardrop at: "), std::string::npos);
    ASSERT_EQ(errors.GetCount(), 1);
    EXPECT_EQ(errors.GetAt(0)->GetType(), 170);
    EXPECT_TRUE(Marked().empty());
}

TEST_F(TeardropTest, EveryTeardropLineKeepsItsSpacingToOtherNets)
{
    settings.TeeLength = 0;
    Flash({0, 0}, 1);
    Draw({0, 0}, {500 * kMil, 0}, 1);
    // Another net's trace passing 50 mil above: the reach shrinks until the spacing holds.
    Draw({-200 * kMil, 50 * kMil}, {200 * kMil, 50 * kMil}, 2);
    const TeardropLayerResult r = Layer();
    ASSERT_EQ(r.teardrops, 1);
    const int halfTrace = 5 * kMil;
    for (CDbItem* item : Marked()) {
        const TLine<int> s = item->GetSegment();
        // Independent measure: the upper edge of the line against the lower edge of the other trace.
        const int top = std::max(s.p1.y, s.p2.y) + halfTrace;
        // The other trace's lower edge lies at 45 mil. With 5 mil for half the line and 6 mil of
        // spacing, neither end of a line's centre may be higher than 34 mil.
        EXPECT_GE(50 * kMil - halfTrace - top, settings.TraceToTrace);
    }
}

TEST_F(TeardropTest, FlanksOfATipInsideTheTangentCircleFail)
{
    const TeardropPadShape pad{{0, 0}, 60 * kMil, 60 * kMil, ApShapeRound};
    // The limit is a distance in any direction: (10, 10) is about 14.1 mil from the centre and
    // fails, while (30, 30) is about 42.4 mil away and passes. A tip exactly on the 25 mil circle
    // counts as inside.
    TeardropCandidate c;
    // h = 30 - 5 = 25 mil: a tip 25 mil off has no tangent, 26 mil off has one.
    for (const auto& [tip, ok] : {std::pair{TPt<int>(25 * kMil, 0), false}, std::pair{TPt<int>(26 * kMil, 0), true},
                                  std::pair{TPt<int>(10 * kMil, 10 * kMil), false},
                                  std::pair{TPt<int>(30 * kMil, 30 * kMil), true}}) {
        c.tip = tip;
        EXPECT_EQ(TeardropFlanks(pad, 10 * kMil, 0, c), ok) << tip.x << "," << tip.y;
        if (ok) {
            // A tip just outside the circle has a very short tangent, so the angle and the flank
            // point are checked for a finite and sensible size.
            EXPECT_TRUE(std::isfinite(c.alpha));
            EXPECT_LT(std::abs(c.first.x), kInch);
            EXPECT_LT(std::abs(c.first.y), kInch);
        }
    }
}

TEST_F(TeardropTest, TJunctionGetsOneTeardropButNotOnTheBarEndNorOnAShortStem)
{
    settings.HostOffsetPercent = 0;
    struct Case {
        const char* what;
        TPt<int> stemEnd;
        int stemLength;
        int expected;
    };
    // The two middle rows hold the meeting distance from both sides: a gap of 49 units still
    // joins, 50 does not. In the last row the stem is 10 mil long and 10 mil wide, so equality
    // already rules it out.
    const Case cases[] = {
        {"stem on the middle of the bar", {0, 0}, 300 * kMil, 1},
        {"stem 49 units off the bar: meets", {0, 49}, 300 * kMil, 1},
        {"stem 50 units off the bar: apart", {0, 50}, 300 * kMil, 0},
        {"stem not longer than its width", {0, 0}, 10 * kMil, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        // Fresh brings back the default of 15 %, so pad teardrops must be switched off again in
        // every case. Otherwise the count would not be that of T junctions alone.
        settings.HostOffsetPercent = 0;
        Draw({-300 * kMil, 0}, {300 * kMil, 0}, 1);
        Draw(c.stemEnd, {c.stemEnd.x, c.stemEnd.y + c.stemLength}, 1);
        Flash({kInch, kInch}, 1);  // the index needs a pad
        EXPECT_EQ(Layer().teardrops, c.expected);
    }
    Fresh();
    settings.HostOffsetPercent = 0;
    // A stem on the bar's end: an L corner, no T.
    Draw({0, 0}, {300 * kMil, 0}, 1);
    Draw({0, 0}, {0, 300 * kMil}, 1);
    Flash({kInch, kInch}, 1);
    EXPECT_EQ(Layer().teardrops, 0);
}

TEST_F(TeardropTest, DiagonalTJunctionAt45DegreesGetsATeardropButNot30Degrees)
{
    settings.HostOffsetPercent = 0;
    Draw({-300 * kMil, -300 * kMil}, {300 * kMil, 300 * kMil}, 1);
    // This stem runs 45 degrees down to the right and so meets the rising bar at a right angle.
    Draw({0, 0}, {200 * kMil, -200 * kMil}, 1);
    Flash({kInch, kInch}, 1);
    EXPECT_EQ(Layer().teardrops, 1);
    // The lines lie about the junction, on the stem's side of the bar.
    for (CDbItem* item : Marked()) {
        const TLine<int> l = item->GetSegment();
        // The sum of the absolute coordinates keeps both ends within 40 mil of the origin, where
        // the two traces meet.
        EXPECT_LT(std::abs(l.p1.x) + std::abs(l.p1.y), 40 * kMil);
        EXPECT_LT(std::abs(l.p2.x) + std::abs(l.p2.y), 40 * kMil);
    }
    Fresh();
    settings.HostOffsetPercent = 0;
    Draw({-300 * kMil, -300 * kMil}, {300 * kMil, 300 * kMil}, 1);
    // A drop of 115 over 200 points about 30 degrees below the x axis, so the stem meets the bar
    // at about 75 degrees. The rest of the layout is unchanged, which leaves the direction as the
    // reason for no teardrop.
    Draw({0, 0}, {200 * kMil, -115 * kMil}, 1);
    Flash({kInch, kInch}, 1);
    EXPECT_EQ(Layer().teardrops, 0);
}

TEST_F(TeardropTest, SpacingToOtherNetsHoldsAtExactlyTheLimitAndFailsOneUnitNearer)
{
    // A stem up from the middle of a bar: the T's flanks at (+-10 mil, 0), its lines 10 mil wide.
    // Below the right flank another net's pad (20 mil) or trace (10 mil): at the pad/trace or
    // trace/trace spacing exactly the T is made, one unit nearer it is left out.
    const int pad20 = Apertures().FindOrAddShape(ApShapeRound, 20 * kMil, 0, 0, 0, true);
    struct Case {
        bool pad;
        int depth;
        int expected;
    };
    // Depths are taken between centres. For the pad they come to 15240 + 25400 + 12700 = 53340
    // units, for the trace to 15240 + 12700 + 12700 = 40640.
    const int padAt = 15240 + 10 * kMil + 5 * kMil;  // spacing + pad radius + half the line
    const int traceAt = 15240 + 5 * kMil + 5 * kMil;  // spacing + both half widths
    const Case cases[] = {{true, padAt, 1}, {true, padAt - 1, 0}, {false, traceAt, 1}, {false, traceAt - 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.pad ? "pad " : "trace ") << c.depth);
        Fresh();
        settings.HostOffsetPercent = 0;
        Draw({-300 * kMil, 0}, {300 * kMil, 0}, 1);
        Draw({0, 0}, {0, 300 * kMil}, 1);
        if (c.pad) {
            // The other pad sits straight below the flank, so the depth is the whole distance
            // between the two centres. It also serves as the pad the index needs, so this branch
            // adds no second one.
            Flash({10 * kMil, -c.depth}, 2, pad20);
        } else {
            Flash({kInch, kInch}, 1);
            // The trace starts right under the flank and runs away from the stem, so its nearest
            // point is its first end and the distance is again the plain depth.
            Draw({10 * kMil, -c.depth}, {100 * kMil, -c.depth}, 2);
        }
        EXPECT_EQ(Layer().teardrops, c.expected);
    }
}

TEST_F(TeardropTest, TJunctionOfThreeJoinedTracesGetsATeardrop)
{
    settings.HostOffsetPercent = 0;
    // Here the bar is two draws that meet at the junction, so the stem touches only trace ends.
    // The two halves lie in one line, unlike the L corner, and must give one teardrop together
    // rather than one each.
    Draw({-300 * kMil, 0}, {0, 0}, 1);
    Draw({0, 0}, {300 * kMil, 0}, 1);
    Draw({0, 0}, {0, 300 * kMil}, 1);
    Flash({kInch, kInch}, 1);
    EXPECT_EQ(Layer().teardrops, 1);
}

TEST_F(TeardropTest, RemoveTeardropsDeletesOnlyMarkedDraws)
{
    Flash({0, 0}, 1);
    Draw({0, 0}, {500 * kMil, 0}, 1);
    ASSERT_TRUE(m_layer->AddDraw({0, kInch}, {kInch, kInch}, m_trace, 0x800, 1, 0, false));
    ASSERT_EQ(Layer().teardrops, 1);
    // Both counts are taken before the removal, so the difference shows that the marked draws went
    // and that pad, trace and the separate draw stayed.
    const int before = LiveCount();
    const int marked = static_cast<int>(Marked().size());
    // Drops the steps recorded while the layout and its teardrop were made. The single "Teardrop
    // Remove" found below can then come only from the removal.
    undo.frames.clear();
    EXPECT_EQ(RemoveTeardrops(*m_table, settings, nullptr), marked);
    EXPECT_EQ(LiveCount(), before - marked);
    EXPECT_TRUE(Marked().empty());
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "Teardrop Remove");
    EXPECT_EQ(std::count(undo.frames.begin(), undo.frames.end(), "Teardrop Remove"), 1);
}

TEST_F(TeardropTest, RunWritesTheReportAndOneUndoStep)
{
    pxtest::TempFolder folder;
    settings.ReportFile = JoinPath(folder.Path(), "Tear.Rep");
    Flash({0, 0}, 1);
    Draw({0, 0}, {500 * kMil, 0}, 1);
    undo.frames.clear();
    const TeardropRunResult r = RunTeardrops(*m_table, settings, nullptr);
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.teardrops, 1);
    EXPECT_EQ(r.macroStatus, 0);
    EXPECT_EQ(r.reportPath, settings.ReportFile);
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "Teardrop");
    // Looking at the last frame alone would miss a run that opens several steps, so the number of
    // frames with this name is checked as well.
    EXPECT_EQ(std::count(undo.frames.begin(), undo.frames.end(), "Teardrop"), 1);
    const std::string text = ReadFile(settings.ReportFile);
    EXPECT_NE(text.find("Pradelix(tm) TearDrop Report\n"), std::string::npos);
    EXPECT_NE(text.find("Layer 1: "), std::string::npos);
    EXPECT_NE(text.find("Teardrops added: 1.\n"), std::string::npos);
    EXPECT_NE(text.find("No errors encountered.\n"), std::string::npos);
    // The report prints the host percent as the stored fraction, 0.15, and not as the 15 shown in
    // the dialog.
    EXPECT_NE(text.find("   Host Pad Percent: 0.15 \n"), std::string::npos);
}

TEST_F(TeardropTest, ARunDoesNotRemoveTheTeardropsOfAnEarlierRun)
{
    Flash({0, 0}, 1);
    Draw({0, 0}, {500 * kMil, 0}, 1);
    ASSERT_EQ(Layer().teardrops, 1);
    const size_t first = Marked().size();
    Layer();
    // The second pass meets the lines of the first as ordinary draws on the layer. It may add
    // more, so only a drop in the number would show that it deleted some.
    EXPECT_GE(Marked().size(), first);
}

TEST_F(TeardropTest, NoCopperLayerIsReported)
{
    // The only copper layer is turned into a drawing layer, so no layer is left for the run to
    // take.
    m_layer->Type = LT_DRAWING;
    m_layer->NetID = 0;
    Flash({0, 0}, 1);
    HeadlessUiPort().Clear();
    const TeardropRunResult r = RunTeardrops(*m_table, settings, nullptr);
    EXPECT_EQ(r.eligibleLayers, 0);
    bool seen = false;
    // Looks through all the recorded messages, so the test does not depend on how many others
    // there are or on their order.
    for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
        seen |= m.request.text ==
            "No layers eligible for Teardrops!\nCheck for correct layer types of TOP, BOTTOM or INNER.";
    EXPECT_TRUE(seen);
}

TEST_F(TeardropTest, LayerWithoutCandidatesGivesStatusZeroNotTheAbortCode)
{
    settings.HostOffsetPercent = 0;
    // With both kinds switched off the layer offers nothing to do. That must give status 0, since
    // -1 is the status of an aborted run.
    settings.TeeLength = 0;
    Flash({0, 0}, 1);
    Draw({0, 0}, {500 * kMil, 0}, 1);
    const TeardropRunResult r = RunTeardrops(*m_table, settings, nullptr);
    EXPECT_FALSE(r.aborted);
    EXPECT_EQ(r.macroStatus, 0);
}

TEST_F(TeardropTest, AbortedOverwriteRunLeavesTheOldReportAndAppendModeNotesTheAbort)
{
    pxtest::TempFolder folder;
    settings.ReportFile = JoinPath(folder.Path(), "tear.rep");
    for (int append : {0, 1}) {
        SCOPED_TRACE(append);
        {
            // The inner block closes the stream, so the old text is on disk before the run opens
            // the same file.
            std::ofstream old(settings.ReportFile);
            old << "old report\n";
        }
        settings.Append = append;
        // The table is not renewed between the passes, so the second one adds its pad and trace on
        // top of those of the first.
        Flash({0, 0}, 1);
        Draw({0, 0}, {500 * kMil, 0}, 1);
        // Throws at the first change the run records, which acts like a user's abort in the middle
        // of the work. The hook is taken out straight after the run, as it would otherwise throw
        // for later changes made outside it.
        undo.onRecord = [](int, CLayer*, CItemSlot*) { throw CCommandAbortException(); };
        const TeardropRunResult r = RunTeardrops(*m_table, settings, nullptr);
        undo.onRecord = nullptr;
        EXPECT_TRUE(r.aborted);
        EXPECT_EQ(r.macroStatus, -1);
        const std::string text = ReadFile(settings.ReportFile);
        if (append) {
            // A find backwards from position 0 can match only at the start, so this checks that
            // the old text still stands first with the abort note after it.
            EXPECT_EQ(text.rfind("old report\n", 0), 0u);
            EXPECT_NE(text.find("User Aborted!\n\n"), std::string::npos);
        } else {
            EXPECT_EQ(text, "old report\n");
        }
    }
}

TEST(TeardropReportPath, APathFromADesignFileIsUsedOnlyOnceConfirmed)
{
    tagTEARDROP t;
    t.ReportFile = "/elsewhere/Reports/TearDrop.REP";
    t.ReportConfirmed = false;
    // Before the confirmation only the file name is kept and is placed in the design file's
    // folder. Once confirmed, the stored path is used as it stands. An empty path stays empty in
    // both the setting and the answer.
    EXPECT_EQ(TeardropReportPath(t, "/boards/Main.pxd"), "/boards/TearDrop.REP");
    t.ReportConfirmed = true;
    EXPECT_EQ(TeardropReportPath(t, "/boards/Main.pxd"), "/elsewhere/Reports/TearDrop.REP");
    t.ReportFile.clear();
    EXPECT_EQ(TeardropReportPath(t, "/boards/Main.pxd"), "");
}
