// Extend and Trim of a V-cut: the 1 mm minimum, the undershoot, the reference layer's extents and
// crossings, a reference draw along the whole cut, and the dialogs' proposals and checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "panel/VCutTrimExtend.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/UndoFrameRecorder.h"

namespace {

constexpr int kMm = 100000;

using VCutRecorder = pxtest::CUndoFrameRecorder;

class VCutTrimExtendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        SetCurrentLayerTable(m_design.get());
        ASSERT_EQ(m_apertures->DefineGerberAperture("ADD10C,0.010", true, true), 10);
        m_design->GetLayer(0)->Type = LT_VSCORE;
        SetUndoRecorder(&recorder);
    }
    void TearDown() override
    {
        SetUndoRecorder(nullptr);
        SetCurrentLayerTable(nullptr);
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // The V-cut on layer 0 (the only item there).
    CDbItem* VCut(TPt<int> a, TPt<int> b)
    {
        EXPECT_TRUE(m_design->GetLayer(0)->AddDraw(a, b, 10, 0, 0, 0, false));
        Cut()->SetFlags(Cut()->GetFlags() | IF_VSCORE);
        return Cut();
    }
    CDbItem* Cut() const
    {
        CLayer* l = m_design->GetLayer(0);
        for (int64_t k = 0; k < l->GetSlotCount(); ++k)
            if (CItemSlot* slot = l->GetSlot(k); slot && slot->HasLiveItem())
                return slot->item;
        return nullptr;
    }
    void Draw(TPt<int> a, TPt<int> b) { ASSERT_TRUE(m_design->GetLayer(1)->AddDraw(a, b, 10, 0, 0, 0, false)); }
    std::string Shown()
    {
        std::string all;
        for (const auto& m : HeadlessUiPort().Messages())
            all += m.request.text + "|";
        HeadlessUiPort().Clear();
        return all;
    }
    CLayerTable& Design() { return *m_design; }
    VCutRecorder recorder;

private:
    pxtest::TempFolder m_folder;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

TEST_F(VCutTrimExtendTest, ANewLengthBelowOneMillimetreIsRefused)
{
    const struct {
        const char* name;
        int length, overshoot;
        bool applied;
        std::string shown;
    } cases[] = {
        {"exactly 1 mm", kMm, 0, true, ""},
        {"0.99999 mm", kMm - 1, 0, false,
         "V-Cut length would be " + FormatCoord(kMm - 1) + ", less than minimum of " + FormatCoord(kMm) + ".|"},
        {"an undershoot over half the length", 10 * kMm, -6 * kMm, false, "V-Cut length would be 0.|"},
        {"an overshoot", kMm / 2, kMm / 4, true, ""},
    };
    for (const auto& c : cases) {
        CDbItem* cut = VCut({0, 0}, {5 * kMm, 0});
        EXPECT_EQ(ApplyVCutEnds(Design(), *cut, {0, 0}, {c.length, 0}, c.overshoot, "Extend VCut"), c.applied) << c.name;
        EXPECT_EQ(Shown(), c.shown) << c.name;
        const TLine<int> s = Cut()->GetSegment();
        if (c.applied) {
            EXPECT_EQ(s.p1, TPt<int>(-c.overshoot, 0)) << c.name;
            EXPECT_EQ(s.p2, TPt<int>(c.length + c.overshoot, 0)) << c.name;
            EXPECT_EQ(Cut()->GetFlags() & IF_VSCORE, IF_VSCORE) << c.name;
        } else {
            EXPECT_EQ(s.p2, TPt<int>(5 * kMm, 0)) << c.name;
        }
        EXPECT_EQ(recorder.labels.size(), c.applied ? 1u : 0u) << c.name;
        recorder.labels.clear();
        Design().GetLayer(0)->DeleteItem(Cut(), false, true, true);
    }
}

TEST_F(VCutTrimExtendTest, ExtendStopsAtTheNearestItemsOrTheReferenceExtents)
{
    // Reference: a vertical draw left of the cut at x = -20 mm, the layer's extents from -30 to 40 mm.
    Draw({-20 * kMm, -10 * kMm}, {-20 * kMm, 10 * kMm});
    Draw({-30 * kMm, 20 * kMm}, {40 * kMm, 20 * kMm});
    CDbItem* cut = VCut({0, 0}, {10 * kMm, 0});
    ASSERT_TRUE(ExtendVCutToLayer(Design(), *cut, 1, 0));
    // The start stops at the draw; the end, with nothing on the way, reaches the extents.
    EXPECT_EQ(Cut()->GetSegment().p1, TPt<int>(-20 * kMm, 0));
    EXPECT_EQ(Cut()->GetSegment().p2, TPt<int>(40 * kMm, 0));
    EXPECT_EQ(recorder.labels, std::vector<std::string>{"Extend VCut"});
    // An empty reference layer: refused with the warning.
    EXPECT_FALSE(ExtendVCutToLayer(Design(), *Cut(), 5, 0));
    EXPECT_EQ(Shown(), "Reference layer is not valid or is empty.|");
    // To extents of the whole design when the layer is none.
    ASSERT_TRUE(ExtendVCutToExtents(Design(), *Cut(), -1, 0));
    EXPECT_EQ(Cut()->GetSegment().p1.x, -30 * kMm);
}

// A crossing must lie strictly nearer the extents' edge than the cut's end: one exactly at the end
// does not hold it, one a unit outside does.
TEST_F(VCutTrimExtendTest, ACrossingRightAtTheEndDoesNotStopTheExtend)
{
    Draw({-30 * kMm, 20 * kMm}, {40 * kMm, 20 * kMm});
    const struct {
        int x;  // the reference draw across the cut
        int start;
    } cases[] = {{0, -30 * kMm}, {-1, -1}};
    for (const auto& c : cases) {
        Draw({c.x, -10 * kMm}, {c.x, 10 * kMm});
        CDbItem* cut = VCut({0, 0}, {10 * kMm, 0});
        ASSERT_TRUE(ExtendVCutToLayer(Design(), *cut, 1, 0)) << c.x;
        EXPECT_EQ(Cut()->GetSegment().p1, TPt<int>(c.start, 0)) << c.x;
        Design().GetLayer(0)->DeleteItem(Cut(), false, true, true);
        Design().GetLayer(1)->Clear(false);
        Draw({-30 * kMm, 20 * kMm}, {40 * kMm, 20 * kMm});
    }
}

TEST_F(VCutTrimExtendTest, TrimKeepsTheStretchBetweenTheCrossingsNearestTheClick)
{
    for (int x : {-30, -10, 20, 40})
        Draw({x * kMm, -5 * kMm}, {x * kMm, 5 * kMm});
    // A reference draw lying along the whole cut stops nothing.
    Draw({-50 * kMm, 0}, {50 * kMm, 0});
    CDbItem* cut = VCut({-50 * kMm, 0}, {50 * kMm, 0});
    ASSERT_TRUE(TrimVCutAt(Design(), *cut, {5 * kMm, 3 * kMm}, 1, 0));
    EXPECT_EQ(Cut()->GetSegment().p1, TPt<int>(-10 * kMm, 0));
    EXPECT_EQ(Cut()->GetSegment().p2, TPt<int>(20 * kMm, 0));
    EXPECT_EQ(recorder.labels, std::vector<std::string>{"Trim VCut"});
    // A side without a crossing keeps its end.
    CDbItem* second = Cut();
    Design().GetLayer(0)->DeleteItem(second, false, true, true);
    cut = VCut({0, 10 * kMm}, {30 * kMm, 10 * kMm});
    Draw({25 * kMm, 5 * kMm}, {25 * kMm, 15 * kMm});
    ASSERT_TRUE(TrimVCutAt(Design(), *cut, {5 * kMm, 10 * kMm}, 1, 0));
    EXPECT_EQ(Cut()->GetSegment().p1, TPt<int>(0, 10 * kMm));
    EXPECT_EQ(Cut()->GetSegment().p2, TPt<int>(25 * kMm, 10 * kMm));
}

// An item meeting the cut line within 99 units of both ends runs along the cut and is no crossing;
// 100 units away counts as away.
TEST_F(VCutTrimExtendTest, AnItemWithin99OfBothEndsIsNoCrossing)
{
    const TPt<int> q1(0, 0), q2(10 * kMm, 0);
    const struct {
        int inset;
        size_t kept;
    } cases[] = {{99, 0}, {100, 1}};
    for (const auto& c : cases) {
        CLayer* l = Design().GetLayer(1);
        l->Clear(false);
        // A half circle over the cut, standing on it at both ends.
        ASSERT_TRUE(l->AddArc({c.inset, 0}, {5 * kMm, 0}, {10 * kMm - c.inset, 0}, false, 10, 0, 0, 0, false));
        EXPECT_EQ(CollectVCutCrossings(*l, q1, q2, nullptr).size(), c.kept) << c.inset;
    }
}

TEST_F(VCutTrimExtendTest, TheDialogsProposeALayerWithDataAndCheckIt)
{
    Design().GetLayer(3)->Type = LT_BORDER;
    CVCutTrimExtendDlg trim(Design(), false, 7, kMm, false, false);
    EXPECT_EQ(trim.LayerText, "4");  // the Border layer
    EXPECT_FALSE(trim.OnOK());       // it holds nothing
    EXPECT_EQ(Shown(), "A reference layer with data must be specified.|");
    Draw({0, 0}, {kMm, 0});
    trim.LayerText = "2";
    EXPECT_TRUE(trim.OnOK());
    EXPECT_EQ(trim.Layer(), 1);
    EXPECT_EQ(trim.Overshoot(), kMm);
    CVCutTrimExtendDlg extend(Design(), true, 1, 0, false, false);
    extend.LayerText = "0";
    EXPECT_FALSE(extend.OnOK());
    EXPECT_EQ(Shown(),
              "A reference layer with data must be specified unless the \"Extend to extents\" option is selected.|");
    extend.ToExtents = true;
    EXPECT_TRUE(extend.OnOK());
    EXPECT_EQ(extend.ExtentsText(), "Extend to design extents");
    EXPECT_EQ(extend.PickMask(), 0x2FFFFD3u);
}

}  // namespace
