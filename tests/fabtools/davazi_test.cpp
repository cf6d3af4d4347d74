// Snowman heads: which pad and trace pairs get a head, its size and place, the spacings it keeps
// (equal is enough), the aperture it takes, where it goes, the report and the run's status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "fab/tools/Davazi.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/StatusBarFakes.h"
#include "support/TempFolder.h"

namespace {

// Exercises the tool at two levels over a small two-layer design that is rebuilt for each test.
// Geometry tests put pads and traces on the first layer and read the heads straight from one
// layer's generate and check passes. Run tests call the whole tool and look at what it leaves
// behind: flashes, result, report text, error list, undo calls and progress. Both levels read the
// fixture's settings and aperture list, so a test changes those before the call. Report paths and
// filter texts are checked on their own, without a design.
constexpr int kPad60 = 152400;  // 0.060 in
constexpr int kTrace10 = 25400;  // 0.010 in
// Lengths are whole units, 2,540,000 to the inch, so 0.001 in is 2540 and 152400 x 0.8 gives
// 121920 with no rounding.
constexpr int kHead48 = 121920;  // 0.048 in: 80 % of the pad
// Distance from the pad's centre to the head's: 121920 / 2 - 12700 = 48260. The head then spans
// -12700 to 109220 along the trace, which is 33020 past the pad's edge at 76200.
constexpr int kHeadAt = 48260;  // 0.019 in: half the head less 0.005 in
constexpr int kMinimum36 = 91440;  // 0.036 in: 60 % of the pad

// Stands in for the undo recorder and only counts calls. No item or aperture state is kept, so
// nothing can be undone through it.
class DavaziUndoFake final : public IUndoRecorder {
public:
    // Nested frames merge into the outermost, as the recorder's do.
    void BeginUndoFrame() override { begun += depth++ == 0; }
    // Only the call that brings depth back to 0 stores a label, so labels holds one entry per
    // outermost frame and the labels of inner frames are dropped. A null label is stored as an
    // empty string.
    void EndUndoFrame(const char* label) override
    {
        if (--depth == 0)
            labels.push_back(label ? label : "");
    }
    void AddUndoRecord(int, CLayer*, CItemSlot*, std::unique_ptr<tagITEMCOPYRECORD>) override { ++records; }
    void AddApertureUndoRecord(int dcode, const CAperture&) override { apertures.push_back(dcode); }
    void ResetUndo() override {}
    bool SetUndoRecording(bool) override { return true; }
    // begun counts outermost frames, not calls: two nested begins raise it by 1. A depth other
    // than 0 after a run means a begin without its end.
    int depth = 0, begun = 0, records = 0;
    std::vector<std::string> labels;
    std::vector<int> apertures;
};

// A copy of the values a test compares, so it stays usable after the layer is cleared or changed.
struct DavaziFlash {
    int x, y, code;
    uint64_t net;
};

class DavaziTest : public ::testing::Test {
protected:
    // The table is built on the aperture list, so the list and its D-codes come first. Both layers
    // are made TOP, which makes them copper for the tool; tests that need other types change them
    // afterwards.
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_apertures->SetAperture(10, new CApRound(kPad60));
        m_apertures->SetAperture(11, new CApRound(kTrace10));
        m_apertures->SetAperture(13, new CApRectangle(kPad60, kPad60));
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        Top().Type = LT_TOP;
        Top().Visibility = 1;
        Other().Type = LT_TOP;
        Other().Visibility = 1;
        // The recorder in force is remembered before the fake replaces it, because the fake is a
        // member and goes away with the fixture.
        m_keptUndo = &UndoRecorder();
        SetUndoRecorder(&m_undo);
        m_settings.Reset();
        m_settings.ReportFile = m_folder / "davazi.rep";
        // Runs count as macro runs with a confirmed report path unless a test says otherwise, so
        // the path in ReportFile is used as it stands.
        m_run.reportConfirmed = true;
        m_run.macroRunning = true;
    }
    // Global pointers are taken back before the objects behind them go: the recorder first, then
    // the current table before m_table is freed. In another order the session could reach a
    // destroyed object.
    void TearDown() override
    {
        SetUndoRecorder(m_keptUndo);
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }
    CLayer& Top() { return *m_table->GetLayer(0); }
    CLayer& Other() { return *m_table->GetLayer(1); }
    static uint64_t Net(const char* name) { return StringId(name); }
    // A failed ASSERT_TRUE returns from this helper only. The test is marked as failed but carries
    // on with the pad absent, so later failures may just follow from this one. Trace() behaves the
    // same way.
    void Pad(CLayer& layer, int x, int y, int code, uint64_t net)
    {
        ASSERT_TRUE(layer.AddFlash(TPt<int>(x, y), code, 0, net, 0, false));
    }
    void Trace(CLayer& layer, int x1, int y1, int x2, int y2, int code, uint64_t net)
    {
        ASSERT_TRUE(layer.AddDraw(TPt<int>(x1, y1), TPt<int>(x2, y2), code, 0, net, 0, false));
    }
    // The usual host: a 0.060 in round pad at the origin, a 0.010 in trace of its net to the right.
    void Host()
    {
        Pad(Top(), 0, 0, 10, Net("N1"));
        Trace(Top(), 0, 0, 508000, 0, 11, Net("N1"));
    }
    // Collects the layer's live flashes in slot order, leaving out those with skipCode. With the
    // default the D10 host pads drop out and what remains are the heads; a pad with another D-code
    // would be counted as a head.
    std::vector<DavaziFlash> Flashes(CLayer& layer, int skipCode = 10)
    {
        std::vector<DavaziFlash> out;
        for (int64_t k = 0; k < layer.GetSlotCount(); ++k)
            if (CItemSlot* s = layer.GetSlot(k); s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH) {
                const TLine<int> at = s->item->GetSegment();
                if (s->item->GetDCodeValue() != skipCode)
                    out.push_back({at.p1.x, at.p1.y, s->item->GetDCodeValue(), s->item->GetNet()});
            }
        return out;
    }
    // The heads one layer's generate and check give.
    std::vector<tagDAVAZIHEAD> Heads()
    {
        // Works on the first layer alone and adds no flashes to it, so it can be called repeatedly
        // on the same items. Check() follows Generate() because it works on the heads generated.
        // The list is returned by value since work ends here.
        CDavaziLayer work(Top(), m_settings, false);
        work.Generate();
        work.Check();
        return work.Heads();
    }
    tagDAVAZIRESULT Run()
    {
        tagDAVAZIRESULT r = RunDavazi(*m_table, m_settings, m_run);
        // The fixture takes ownership of the error list. A second Run() frees the list of the
        // first, so an earlier result's errors pointer must not be used after it. A null pointer
        // simply leaves m_errors empty.
        m_errors.reset(r.errors);
        return r;
    }
    std::string Report() const
    {
        std::ifstream in(m_folder / "davazi.rep", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    pxtest::TempFolder m_folder{"davazi"};
    // Declared before m_table so that it is destroyed after it; the table was given a plain
    // pointer to this list.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    IUndoRecorder* m_keptUndo = nullptr;
    DavaziUndoFake m_undo;
    tagDAVAZI m_settings;
    tagDAVAZIRUN m_run;
    std::unique_ptr<CAnalysisErrorList> m_errors;
};

TEST_F(DavaziTest, DefaultsGiveARoundPadAHeadOfEightyPercentNineteenThousandthsOut)
{
    Host();
    const std::vector<tagDAVAZIHEAD> heads = Heads();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].size, kHead48);
    EXPECT_EQ(heads[0].x, kHeadAt);
    EXPECT_EQ(heads[0].y, 0);
    EXPECT_EQ(heads[0].net, Net("N1"));
}

TEST_F(DavaziTest, HostsAreTheSelectedPadsOfTheTracesNetThatTheTraceTouches)
{
    struct Case {
        const char* name;
        int padCode;
        int traceCode;
        const char* traceNet;
        bool deselectPad;
        // The trace's round end reaches 12700 back from its start. Starting at 88900 it ends
        // exactly on the pad's edge at 76200 and gives no head; starting at 88899 it overlaps by
        // one unit and gives one.
        int traceStartX;
        size_t heads;
    } cases[] = {
        {"round pad, thin trace of its net", 10, 11, "N1", false, 0, 1},
        {"the pad's D-code is the trace's", 11, 11, "N1", false, 0, 0},
        {"the trace's net is another", 10, 11, "N2", false, 0, 0},
        {"the pad's D-code is not selected", 10, 11, "N1", true, 0, 0},
        // Touching is overlap: outlines that only meet are apart by 0, not closer than 0.
        {"the trace's end meets the pad's edge", 10, 11, "N1", false, 76200 + 12700, 0},
        {"the trace overlaps the pad by one unit", 10, 11, "N1", false, 76200 + 12700 - 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Top().Clear(false);
        Pad(Top(), 0, 0, c.padCode, Net("N1"));
        Trace(Top(), c.traceStartX, 0, 508000, 0, c.traceCode, Net(c.traceNet));
        m_settings.Reset();
        // The filter is indexed by D-code, and only the pad's entry is switched off. The trace
        // stays selected, so the missing head can only come from the pad.
        if (c.deselectPad)
            m_settings.Filter.Dcodes[static_cast<size_t>(c.padCode)] = false;
        EXPECT_EQ(Heads().size(), c.heads);
    }
}

// The trace must be narrower than max percent of the pad's smaller size.
TEST_F(DavaziTest, ATraceAsWideAsMaxPercentOfThePadGetsNoHead)
{
    // The comparison is strict: 80 % of 152400 is 121920, so a trace of 121919 still gets a head
    // and one of 121920 does not.
    for (int width : {kHead48 - 1, kHead48}) {
        SCOPED_TRACE(width);
        Top().Clear(false);
        m_apertures->SetAperture(20, new CApRound(width));
        Pad(Top(), 0, 0, 10, Net("N1"));
        Trace(Top(), 0, 0, 508000, 0, 20, Net("N1"));
        EXPECT_EQ(Heads().size(), width < kHead48 ? 1u : 0u);
    }
}

TEST_F(DavaziTest, ATraceInsideThePadGetsNoneATraceCrossingItGetsTwo)
{
    Pad(Top(), 0, 0, 10, Net("N1"));
    // With its round ends the trace covers -32700 to 32700, well inside the pad's 76200, so it
    // leaves the pad on neither side.
    Trace(Top(), -20000, 0, 20000, 0, 11, Net("N1"));
    EXPECT_TRUE(Heads().empty());
    Top().Clear(false);
    Pad(Top(), 0, 0, 10, Net("N1"));
    // Both ends lie outside, so the trace leaves the pad twice and each way out gets its own head.
    // The checks below also fix the order: the side of the trace's first point comes first.
    Trace(Top(), -508000, 0, 508000, 0, 11, Net("N1"));
    std::vector<tagDAVAZIHEAD> heads = Heads();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].x, -kHeadAt);
    EXPECT_EQ(heads[1].x, kHeadAt);
    EXPECT_EQ(heads[0].size, kHead48);
    EXPECT_EQ(heads[1].size, kHead48);
}

TEST_F(DavaziTest, DiagonalAndVerticalTracesPlaceTheHeadAlongThem)
{
    Pad(Top(), 0, 0, 10, Net("N1"));
    Trace(Top(), 0, 0, 0, -508000, 11, Net("N1"));
    Trace(Top(), 0, 0, 300000, 300000, 11, Net("N1"));
    std::vector<tagDAVAZIHEAD> heads = Heads();
    ASSERT_EQ(heads.size(), 2u);
    // The offset is measured along the trace, so at 45 degrees each coordinate gets 48260 x
    // 0.70710678 = 34124.97, rounded to 34125.
    const int e = static_cast<int>(std::lround(kHeadAt * 0.70710678));
    bool vertical = false, diagonal = false;
    for (const tagDAVAZIHEAD& h : heads) {
        // The two heads are looked for in any order. They share a net, so they keep full offset
        // although they lie close together.
        vertical |= h.x == 0 && h.y == -kHeadAt;
        diagonal |= h.x == e && h.y == e;
    }
    EXPECT_TRUE(vertical);
    EXPECT_TRUE(diagonal);
}

// The head keeps the pad/pad spacing to another net's pad and the pad/trace spacing to another
// net's trace; exactly the spacing is enough.
TEST_F(DavaziTest, SpacingsToOtherNetsAtTheirThresholds)
{
    // Centre distance at which the outlines are exactly the spacing apart: 76200 + 60960 + 15240 =
    // 152400. For the trace it is 12700 + 60960 + 15240 = 88900.
    const int toPad = kPad60 / 2 + kHead48 / 2 + envlen::k0_006in;
    const int toTrace = kTrace10 / 2 + kHead48 / 2 + envlen::k0_006in;
    struct Case {
        const char* name;
        bool pad;
        int offset;
        int size;
    } cases[] = {
        {"pad exactly the spacing away", true, toPad, kHead48},
        {"pad one unit closer", true, toPad - 1, kHead48 - 2},
        {"trace exactly the spacing away", false, toTrace, kHead48},
        {"trace one unit closer", false, toTrace - 1, kHead48 - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Top().Clear(false);
        Host();
        if (c.pad)
            Pad(Top(), kHeadAt, c.offset, 10, Net("N2"));
        else
            Trace(Top(), kHeadAt - 200000, c.offset, kHeadAt + 200000, c.offset, 11, Net("N2"));
        const std::vector<tagDAVAZIHEAD> heads = Heads();
        ASSERT_EQ(heads.size(), 1u);
        EXPECT_EQ(heads[0].size, c.size);
        // Shrinking keeps the near edge where the offset puts it.
        EXPECT_EQ(heads[0].x, heads[0].size / 2 - envlen::k0_005in);
    }
}

// Neighbours off the head's axes: box pads and square-ended traces by their outline edges,
// diagonal traces turned level about the head. The head shrinks and then keeps the spacing by a
// plain distance measure (1 unit for the rounding of the turn).
TEST_F(DavaziTest, OffAxisNeighboursAreKeptAtTheirSpacing)
{
    m_apertures->SetAperture(20, new CApRectangle(25400, 25400));
    struct Case {
        const char* name;
        bool pad;
        int code;
        // For a pad, x2 and y2 are unused and left at 0.
        int x1, y1, x2, y2;  // a pad at (x1, y1)
    } cases[] = {
        {"a box pad above and to the right", true, 13, kHeadAt + 60000, 150000, 0, 0},
        // 70,711 from the head's centre at 45 degrees, 62,610 on a slope of 2.
        {"a diagonal round trace", false, 11, -11740, 160000, 128260, 20000},
        {"a steep round trace", false, 11, 48260, 140000, 108260, 20000},
        {"a diagonal square-ended trace", false, 20, -11740, 160000, 128260, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Top().Clear(false);
        Host();
        if (c.pad)
            Pad(Top(), c.x1, c.y1, c.code, Net("N2"));
        else
            Trace(Top(), c.x1, c.y1, c.x2, c.y2, c.code, Net("N2"));
        const std::vector<tagDAVAZIHEAD> heads = Heads();
        ASSERT_EQ(heads.size(), 1u);
        const tagDAVAZIHEAD& h = heads[0];
        // Each neighbour must really force a smaller head, or the gap check would prove little.
        // The box pad's lower edge is at 150000 - 76200 = 73800, which leaves a full head 73800 -
        // 60960 = 12840, less than the 15240 asked for.
        EXPECT_LT(h.size, kHead48);
        const double r = h.size / 2.0;
        double gap = 0;
        if (c.pad) {
            // Distance from the head's centre to the box on each axis, 0 where the centre lies
            // within the box's span. Both together give the distance to the nearest edge or
            // corner.
            const double ox = std::max(0.0, std::abs(double(c.x1) - h.x) - kPad60 / 2.0);
            const double oy = std::max(0.0, std::abs(double(c.y1) - h.y) - kPad60 / 2.0);
            gap = std::hypot(ox, oy) - r;
        } else {
            // The stroke's outline lies within half its width plus the corner of a square end.
            const double ax = c.x1, ay = c.y1, bx = c.x2, by = c.y2;
            // Position along the trace of the point nearest to the head, 0 at the first end and 1
            // at the second. Clamping keeps it on the segment instead of its endless line. The
            // divisor is the squared length, so a case with equal ends would divide by zero.
            const double t = std::clamp(((h.x - ax) * (bx - ax) + (h.y - ay) * (by - ay)) /
                                            ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)),
                                        0.0, 1.0);
            const double d = std::hypot(h.x - (ax + t * (bx - ax)), h.y - (ay + t * (by - ay)));
            // A corner of the 25400 square lies 12700 x 1.41421 = 17961 from its centre, so this
            // bounds the outline in every direction. A round trace reaches 12700.
            const double half = c.code == 20 ? 25400 / 2.0 * std::sqrt(2.0) : 25400 / 2.0;
            gap = d - half - r;
        }
        EXPECT_GE(gap, envlen::k0_006in - 1) << "head " << h.x << "," << h.y << " size " << h.size;
    }
}

TEST_F(DavaziTest, HeadsOfTwoNetsShrinkApartInTheCheck)
{
    Host();
    // A mirrored host of another net: the heads face each other 0.200 in apart.
    Pad(Top(), 2 * kHeadAt + 100000, 0, 10, Net("N2"));
    Trace(Top(), 2 * kHeadAt + 100000, 0, 2 * kHeadAt + 100000, 508000, 11, Net("N2"));
    Trace(Top(), kHeadAt + 50000, -508000, kHeadAt + 50000, -300000, 11, Net("N3"));
    // Each call generates the heads afresh from the same items, so a and b come from equal lists.
    // The loops keep the returned lists alive while they run.
    for (const tagDAVAZIHEAD& a : Heads())
        for (const tagDAVAZIHEAD& b : Heads())
            if (a.net != b.net) {
                // Distance between the centres less both radii, which is the gap between the two
                // outlines. One unit is allowed for rounding.
                const double gap = std::hypot(double(a.x) - b.x, double(a.y) - b.y) - a.size / 2.0 - b.size / 2.0;
                EXPECT_GE(gap, envlen::k0_006in - 1);
            }
}

TEST_F(DavaziTest, TheHeadTakesTheNearestRoundApertureDownToTheMinimum)
{
    struct Case {
        const char* name;
        int size;  // the one round aperture besides pad and trace; 0 none
        int expected;  // the head's flash size
        bool added;  // a new aperture was made
    } cases[] = {
        {"the head's size", kHead48, kHead48, false},
        {"0.001 in smaller", kHead48 - 2540, kHead48 - 2540, false},
        {"exactly the minimum", kMinimum36, kMinimum36, false},
        {"below the minimum", kMinimum36 - 2540, kHead48, true},
        {"none", 0, kHead48, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Top().Clear(false);
        // Removes what earlier cases set or had added, so each case offers just its own round
        // aperture. D13 may stay: it is a rectangle and not a candidate for a head.
        for (int d = 12; d < 40; ++d)
            if (d != 13)
                m_apertures->DeleteDCode(d, true);
        if (c.size)
            m_apertures->SetAperture(12, new CApRound(c.size));
        Host();
        m_undo.apertures.clear();
        const tagDAVAZIRESULT r = Run();
        ASSERT_EQ(r.added, 1);
        const std::vector<DavaziFlash> flashes = Flashes(Top());
        ASSERT_EQ(flashes.size(), 1u);
        // Taking a smaller aperture does not move the head. At 91440 the centre stays at 48260, so
        // the near edge lies at 48260 - 45720 = 2540 instead of -12700.
        EXPECT_EQ(flashes[0].x, kHeadAt);
        EXPECT_EQ(flashes[0].net, Net("N1"));
        const CAperture* ap = m_apertures->GetAperture(flashes[0].code);
        ASSERT_NE(ap, nullptr);
        EXPECT_EQ(ap->GetWidth(), c.expected);
        // A new aperture must be recorded for undo exactly when one is made; using an existing one
        // records nothing.
        EXPECT_EQ(m_undo.apertures.size(), c.added ? 1u : 0u);
        const std::string line = "Can't find aperture for " + FormatCoord(kHead48) + " flash - adding D" +
            std::to_string(flashes[0].code) + "\n";
        EXPECT_EQ(Report().find(line) != std::string::npos, c.added) << Report();
    }
}

// A head below min percent of the pad is a failure: reported, an error, no flash; equal passes.
TEST_F(DavaziTest, AHeadBelowTheMinimumIsASizeError)
{
    m_apertures->SetAperture(12, new CApRound(kHead48));
    struct Case {
        const char* name;
        // MinPercent is a fraction of the pad's size. 0.8 gives a minimum of 121920, equal to the
        // head, and (121920 + 1) / 152400 gives 121921, one more than the head has.
        double minPercent;
        int failures;
    } cases[] = {
        {"the head is exactly the minimum", 0.8, 0},
        {"the minimum is one unit more", (kHead48 + 1) / double(kPad60), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Top().Clear(false);
        Host();
        m_settings.MinPercent = c.minPercent;
        const tagDAVAZIRESULT r = Run();
        EXPECT_EQ(r.failures, c.failures);
        // Without an abort the macro status carries the number of failures, so a macro sees 0 when
        // all heads were placed.
        EXPECT_EQ(r.macroStatus, c.failures);
        EXPECT_EQ(r.added, 1 - c.failures);
        EXPECT_EQ(m_errors->GetCount(), c.failures);
        EXPECT_EQ(r.failedPads.size(), size_t(c.failures));
        // kHead48 + c.failures is the minimum in the failing case, 121921. The position is the
        // pad's centre, not the head's, which would be 48260 to the right.
        const std::string line = "Size error " + FormatCoord(kHead48) + "/" + FormatCoord(kHead48 + c.failures) +
            "(act/min) at: " + FormatCoord(0) + "," + FormatCoord(0) + "\n";
        EXPECT_EQ(Report().find(line) != std::string::npos, c.failures == 1) << Report();
    }
}

TEST_F(DavaziTest, AnotherNetsPadNearbyShrinksTheHeadBelowTheMinimum)
{
    Host();
    // The pad's lower edge is at 131440 - 76200 = 55240. Less the spacing of 15240 that leaves a
    // radius of 40000, or about 41440 once the head has moved towards its own pad. The size of
    // some 82900 is below the minimum of 91440.
    Pad(Top(), kHeadAt, 131440, 10, Net("N2"));
    const tagDAVAZIRESULT r = Run();
    EXPECT_EQ(r.failures, 1);
    EXPECT_EQ(r.added, 0);
    ASSERT_EQ(m_errors->GetCount(), 1);
    EXPECT_STREQ(m_errors->GetName(), "Davazi Errors");
    // Only the minimum is matched here, as the size reached depends on how the shrinking rounds.
    EXPECT_NE(Report().find("/" + FormatCoord(kMinimum36) + "(act/min) at: "), std::string::npos);
}

TEST_F(DavaziTest, HeadsGoToAValidDestinationElseToTheProcessedLayer)
{
    m_apertures->SetAperture(12, new CApRound(kHead48));
    // -1 and 99 name no layer of the table, so the heads stay on the layer they were made from.
    // Only 1 sends them to the other layer.
    for (int dest : {-1, 1, 99}) {
        SCOPED_TRACE(dest);
        Top().Clear(false);
        Other().Clear(false);
        Host();
        Pad(Other(), 900000, 900000, 10, 0);  // keeps the other layer from being empty
        m_settings.DestLayer = dest;
        // Layer numbers in the filter count from 0. Limiting the run to the first layer keeps the
        // second as a destination only.
        m_settings.Filter.Layers = {0};
        Run();
        EXPECT_EQ(Flashes(Top()).size(), dest == 1 ? 0u : 1u);
        EXPECT_EQ(Flashes(Other()).size(), dest == 1 ? 1u : 0u);
    }
}

TEST_F(DavaziTest, ARunIsOneUndoStepDavazi)
{
    m_apertures->SetAperture(12, new CApRound(kHead48));
    Host();
    Run();
    // Nested frames do not count here, so the tool may open inner ones as long as a single outer
    // frame holds them all.
    EXPECT_EQ(m_undo.begun, 1);
    ASSERT_EQ(m_undo.labels.size(), 1u);
    EXPECT_EQ(m_undo.labels[0], "Davazi");
    EXPECT_GE(m_undo.records, 1);
}

TEST_F(DavaziTest, TheReportHasTheHeaderTheRulesAndTheLayerSection)
{
    m_apertures->SetAperture(12, new CApRound(kHead48));
    Host();
    const tagDAVAZIRESULT r = Run();
    EXPECT_EQ(r.macroStatus, 0);
    const std::string text = Report();
    EXPECT_NE(text.find("Pradelix(tm) DAVAZI Report\n"), std::string::npos);
    EXPECT_NE(text.find(" Rules:     Pad/Pad: " + FormatCoord(envlen::k0_006in) + "\n"), std::string::npos);
    EXPECT_NE(text.find("        Min Percent: 0.60 \n"), std::string::npos);
    EXPECT_NE(text.find("        Host Offset: " + FormatCoord(-envlen::k0_005in) + "\n"), std::string::npos);
    // The report counts layers from 1, so the layer with index 0 appears as Layer 1.
    EXPECT_NE(text.find("Layer 1: "), std::string::npos);
}

TEST_F(DavaziTest, AppendingKeepsTheOldReportAndALayerWithoutHeadsIsNoAbort)
{
    {
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before the run opens it.
        std::ofstream(m_folder / "davazi.rep") << "earlier run\n";
    }
    Pad(Top(), 0, 0, 10, Net("N1"));  // no trace: no head
    m_settings.Append = 1;
    const tagDAVAZIRESULT r = Run();
    // Both layers are TOP, but the second has no items and does not count as eligible.
    EXPECT_EQ(r.eligibleLayers, 1);
    EXPECT_EQ(r.macroStatus, 0);
    // With no heads and no errors an appending run adds nothing, not even a header.
    EXPECT_EQ(Report(), "earlier run\n");
}

TEST_F(DavaziTest, NoCopperLayerIsReportedOutsideAMacro)
{
    Top().Type = LT_SILK_TOP;
    Other().Type = LT_SILK_TOP;
    Host();
    // The message belongs to interactive runs, so the fixture's macro setting is turned off first.
    m_run.macroRunning = false;
    const tagDAVAZIRESULT r = Run();
    EXPECT_EQ(r.eligibleLayers, 0);
    bool told = false;
    for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
        told |=
            m.request.text == "No layers eligible for Davazi!\nCheck for correct layer types of TOP, BOTTOM or INNER.";
    EXPECT_TRUE(told);
}

TEST_F(DavaziTest, AnEmptyOrUnwritableReportStopsTheRunBeforeAnyChange)
{
    Host();
    // One path is empty and the other lies in a folder that does not exist, so no file can be
    // opened there.
    for (const std::string& path : {std::string(), m_folder / "no-such-folder/davazi.rep"}) {
        SCOPED_TRACE(path);
        m_settings.ReportFile = path;
        const tagDAVAZIRESULT r = Run();
        EXPECT_FALSE(r.ran);
        EXPECT_EQ(r.errors, nullptr);
        EXPECT_TRUE(Flashes(Top()).empty());
        // The report has to be opened before the undo frame; otherwise a refused run would leave
        // an empty undo step.
        EXPECT_EQ(m_undo.begun, 0);
    }
}

TEST_F(DavaziTest, SettingsOutOfRangeAreRefusedBeforeAnyChange)
{
    Host();
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*set)(tagDAVAZI&);
        bool refused;
    } cases[] = {
        {"defaults", [](tagDAVAZI&) {}, false},
        {"max percent 1000", [](tagDAVAZI& s) { s.MaxPercent = 10.0; }, false},
        {"max percent above 1000", [](tagDAVAZI& s) { s.MaxPercent = 10.0001; }, true},
        {"max percent 0", [](tagDAVAZI& s) { s.MaxPercent = 0; }, true},
        {"min percent 0", [](tagDAVAZI& s) { s.MinPercent = 0; }, false},
        {"min percent below 0", [](tagDAVAZI& s) { s.MinPercent = -0.01; }, true},
        {"min percent not a number", [](tagDAVAZI& s) { s.MinPercent = std::nan(""); }, true},
        {"spacing 0", [](tagDAVAZI& s) { s.PadToPad = 0; }, false},
        {"spacing below 0", [](tagDAVAZI& s) { s.PadToTrace = -1; }, true},
        {"offset -10 in", [](tagDAVAZI& s) { s.HostOffset = -25400000; }, false},
        {"offset beyond -10 in", [](tagDAVAZI& s) { s.HostOffset = -25400001; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_settings.Reset();
        c.set(m_settings);
        EXPECT_EQ(!DavaziSettingsProblem(m_settings).empty(), c.refused) << DavaziSettingsProblem(m_settings);
        // The counter runs on through all cases, so each is judged by the difference: one new
        // frame for an accepted run, none for a refused one.
        const int frames = m_undo.begun;
        const tagDAVAZIRESULT r = Run();
        EXPECT_EQ(r.ran, !c.refused);
        EXPECT_EQ(m_undo.begun, frames + (c.refused ? 0 : 1));
    }
}

// An abort: the frame closes, the status is -1; an overwrite leaves the old report as it was, an
// append adds the note.
TEST_F(DavaziTest, AnAbortedRunKeepsTheOldReport)
{
    m_apertures->SetAperture(12, new CApRound(kHead48));
    for (int append : {0, 1}) {
        SCOPED_TRACE(append);
        {
            std::ofstream(m_folder / "davazi.rep") << "earlier run\n";
        }
        Top().Clear(false);
        Host();
        m_settings.Append = append;
        BeginAbortCheck(true);
        // The abort is raised before the run starts and inside an open check, so the tool meets it
        // at its first look whatever the size of the design.
        MarkAborted(true);
        const tagDAVAZIRESULT r = Run();
        EndAbortCheck(true);
        // The abort state is global. Left set, it would stop runs in the tests that follow.
        ClearAbort();
        EXPECT_TRUE(r.aborted);
        EXPECT_EQ(r.macroStatus, -1);
        EXPECT_EQ(Report(), append ? "earlier run\nUser Aborted!\n\n" : "earlier run\n");
        EXPECT_TRUE(m_undo.depth == 0);
    }
}

TEST_F(DavaziTest, WindowModeTakesOnlyTheItemsInTheWindow)
{
    m_apertures->SetAperture(12, new CApRound(kHead48));
    Host();
    Pad(Top(), 0, 2000000, 10, Net("N2"));
    Trace(Top(), 0, 2000000, 508000, 2000000, 11, Net("N2"));
    // Holds the N2 pad, 1923800 to 2076200 in y, and its trace up to 520700 in x with the round
    // end. The host at y = 0 lies wholly outside.
    const TRct<int> window(-100000, 1900000, 600000, 2100000);
    // Only the address is handed over, so the window must stay in scope until Run() returns.
    m_run.window = &window;
    const tagDAVAZIRESULT r = Run();
    EXPECT_EQ(r.added, 1);
    const std::vector<DavaziFlash> flashes = Flashes(Top());
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0].y, 2000000);
    // The window's mark is taken off again.
    for (int64_t k = 0; k < Top().GetSlotCount(); ++k) {
        if (CItemSlot* s = Top().GetSlot(k); s && s->HasLiveItem()) {
            // Covers every live item: both pads, both traces and the new head. A bit left set
            // would carry over to whatever reads it next.
            EXPECT_EQ(s->item->GetFlags() & 8u, 0u);
        }
    }
}

TEST(DavaziReportPathTest, AnUnconfirmedPathBecomesItsBareNameInTheDesignFolder)
{
    struct Case {
        const char* stored;
        bool confirmed;
        const char* expected;
    } cases[] = {
        {"/elsewhere/Run.REP", true, "/elsewhere/Run.REP"},
        {"/elsewhere/Run.REP", false, "/jobs/board/Run.REP"},
        {"..\\..\\etc\\Passwd", false, "/jobs/board/Passwd"},
        {"..", false, ""},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(DavaziReportPath(c.stored, c.confirmed, "/jobs/board"), c.expected);
    }
}

TEST(ToolFilterTest, RangeTextsReadBackAsTheyAreWritten)
{
    tagTOOLFILTER f;
    EXPECT_EQ(f.DcodesText(), "All");
    // Input may separate entries by commas or spaces and give ranges with a colon. Output uses one
    // form, comma and space, so only the written text reads back identically.
    ASSERT_TRUE(f.SetDcodesFromText("10:12, 15 29999"));
    EXPECT_EQ(f.DcodesText(), "10:12, 15, 29999");
    tagTOOLFILTER g;
    ASSERT_TRUE(g.SetDcodesFromText(f.DcodesText()));
    EXPECT_EQ(g.Dcodes, f.Dcodes);
    EXPECT_TRUE(f.SetDcodesFromText("None"));
    EXPECT_EQ(f.DcodesText(), "None");
    EXPECT_TRUE(f.SetDcodesFromText("all"));
    EXPECT_EQ(f.DcodesText(), "All");
    // Refused texts change nothing.
    for (const char* bad : {"30000", "-1", "10:x", "ten"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(f.SetDcodesFromText(bad));
        EXPECT_EQ(f.DcodesText(), "All");
    }
    ASSERT_TRUE(f.SetLayersFromText("1, 3:4, 9", 5));
    // Texts count layers from 1 and the list from 0, so 1 and 3:4 become 0, 2 and 3. Layer 9 is
    // past the count of 5 and is left out without refusing the text.
    EXPECT_EQ(f.Layers, (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(f.SetLayersFromText("All", 5));
    // An empty list stands for all layers.
    EXPECT_TRUE(f.Layers.empty());
    ASSERT_TRUE(f.SetLayersFromText("2", 5));
    EXPECT_FALSE(f.SetLayersFromText("0", 5));
    EXPECT_FALSE(f.SetLayersFromText("2:b", 5));
    // Neither 0 nor 2:b was taken over, not even the valid 2 in front of the colon: the list still
    // holds the layer set before.
    EXPECT_EQ(f.Layers, std::vector<int>{1});
}

}  // namespace

// The run's bar follows both passes: 100 x item / count, each percentage once, below 100.
TEST_F(DavaziTest, TheProgressBarFollowsTheSegmentsAndTheHeads)
{
    for (int k = 0; k < 4; ++k) {
        const std::string net = "N" + std::to_string(k);
        // The hosts are one inch apart and each trace ends after 508000, so the four nets do not
        // affect each other and each gives one head.
        Pad(Top(), k * 2540000, 0, 10, Net(net.c_str()));
        Trace(Top(), k * 2540000, 0, k * 2540000 + 508000, 0, 11, Net(net.c_str()));
    }
    pxtest::ProgressRecorder bar;
    SetStatusBar(&bar);
    const tagDAVAZIRESULT r = Run();
    // The recorder is a local object, and ASSERT_FALSE below can leave the test early, so the
    // global pointer is cleared before any check.
    SetStatusBar(nullptr);
    EXPECT_EQ(r.heads, 4);
    ASSERT_FALSE(bar.positions.empty());
    for (size_t k = 0; k < bar.positions.size(); ++k) {
        EXPECT_GE(bar.positions[k], 0) << k;
        EXPECT_LT(bar.positions[k], 100) << k;
    }
    // Four segments and four heads: the bar reaches 75 in each pass.
    EXPECT_EQ(std::count(bar.positions.begin(), bar.positions.end(), 75), 2);
    EXPECT_EQ(bar.labels.size(), 2u);
}
