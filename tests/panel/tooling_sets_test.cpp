// Panel tooling-hole and fiducial sets: the grid a search area offers, the bound on its
// candidates, the parameter checks and their texts, corner holes lined up with each other and
// with the origin, centre holes, clearance from the data of the checked layers, the pad mark and
// one undo frame per run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "nc/ToolingHoles.h"
#include "panel/tooling/ToolingArea.h"
#include "panel/tooling/ToolingSets.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/UndoFrameRecorder.h"

namespace {

constexpr int kToolingMm = 100000;

using ToolingUndo = pxtest::CUndoFrameRecorder;

// Layers: 0 Border (a 100 x 80 mm outline), 1 NC (active), 2 Top, 3 Mask Top, 4 Plane Neg,
// 5 Silk Top (empty until a test puts data on it).
class ToolingSetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        SetCurrentLayerTable(m_design.get());
        ASSERT_EQ(m_apertures->DefineGerberAperture("ADD10C,0.010", true, true), 10);
        const int types[] = {LT_BORDER, LT_NC, LT_TOP, LT_MASK_TOP, LT_PLANE_NEG, LT_SILK_TOP};
        for (int i = 0; i < m_design->GetCount(); ++i)
            L(i).Type = i < 6 ? types[i] : LT_UNDEFINED;
        Border(0, 0, 100 * kToolingMm, 80 * kToolingMm);
        GetDesignEnv().ActiveLayer = 1;
    }
    void Border(int x1, int y1, int x2, int y2)
    {
        for (CDbItem* d : Items(0, ITEM_DRAW))
            L(0).DeleteItem(d, false, false, true);
        const TPt<int> c[] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(L(0).AddDraw(c[k], c[k + 1], 10, 0, 0, 0, false));
        L(0).GetExtents(true);
    }
    void TearDown() override
    {
        SetUndoRecorder(nullptr);
        SetCurrentLayerTable(nullptr);
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    CLayer& L(int n) { return *m_design->GetLayer(n); }
    std::vector<CDbItem*> Items(int n, int type)
    {
        std::vector<CDbItem*> out;
        for (int64_t k = 0; L(n).HasStorage() && k < L(n).GetSlotCount(); ++k)
            if (CItemSlot* slot = L(n).GetSlot(k); slot && slot->IsLive() && slot->item->GetType() == type)
                out.push_back(slot->item);
        return out;
    }
    std::vector<TPt<int>> Drills()
    {
        std::vector<TPt<int>> out;
        for (CDbItem* it : Items(1, ITEM_DRILL))
            out.push_back(it->GetLocation());
        return out;
    }
    // A valid set: 3 mm tool, 0.5 mm mask and 1 mm plane clearance, 15 mm areas, 1 mm grid.
    tagTOOLINGHOLESET Set()
    {
        tagTOOLINGHOLESET s;
        s.SetToolSize(3 * kToolingMm);
        s.SetMaskClearance(kToolingMm / 2);
        s.SetPlaneClearance(kToolingMm);
        s.width = s.height = 15 * kToolingMm;
        s.grid = kToolingMm;
        return s;
    }
    CLayerTable& Design() { return *m_design; }

    pxtest::TempFolder m_folder;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

TEST(ToolingArea, TheGridStartsInsideTheAreaAndStopsBeforeItsUpperBound)
{
    const struct {
        int lo, hi, grid;
        std::vector<int> values;
    } cases[] = {
        {25, 101, 25, {50, 75, 100}},  // a positive lower bound on a grid line is not offered
        {26, 100, 25, {50, 75}},  // the upper bound never is
        {0, 50, 25, {0, 25}},  // at 0 the bound itself is offered
        {-30, 0, 25, {-25}},  // below 0 too, from the line toward zero
        {-50, -1, 25, {-50, -25}},
        {0, 100, 0, {}},  // a step of 0 or less offers nothing
        {0, 100, -5, {}},
        {10, 10, 1, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.values, GridValues(c.lo, c.hi, c.grid)) << c.lo << " " << c.hi << " " << c.grid;
        EXPECT_EQ(static_cast<int64_t>(c.values.size()), CountGridValues(c.lo, c.hi, c.grid));
    }
}

TEST(ToolingArea, CandidatesComeNearestFirstAndTheirCountIsBounded)
{
    CToolingArea area(TRct<int>(30, 30, 0, 0), 10, kAreaLowerLeft);
    EXPECT_EQ(0, area.x1);
    EXPECT_EQ(30, area.x2);
    std::string refusal;
    ASSERT_TRUE(area.BuildCandidates(TPt<int>(20, 20), refusal));
    ASSERT_EQ(9u, area.Candidates().size());
    EXPECT_EQ(TPt<int>(20, 20), area.Candidates()[0]);
    EXPECT_EQ(TPt<int>(0, 0), area.Candidates()[8]);
    area.FixY(10);
    ASSERT_TRUE(area.BuildCandidates(TPt<int>(0, 0), refusal));
    EXPECT_EQ((std::vector<TPt<int>>{{0, 10}, {10, 10}, {20, 10}}), area.Candidates());

    // Exactly the limit of points is searched, one more row is refused; a 1-unit grid over an
    // inch square (over 10^12 pairs, beyond 32 bits) is refused without building any.
    const struct {
        int width, height;
        bool built;
        const char* count;
    } bounds[] = {{2000, 2000, true, "4000000"}, {2000, 2001, false, "4002000"}, {2540000, 2540000, false, "6451600000000"}};
    for (const auto& b : bounds) {
        CToolingArea big(TRct<int>(0, 0, b.width, b.height), 1, kAreaUpperRight);
        refusal.clear();
        EXPECT_EQ(b.built, big.BuildCandidates(TPt<int>(0, 0), refusal)) << b.height;
        if (b.built) {
            EXPECT_EQ(kMaxToolingCandidates, static_cast<int64_t>(big.Candidates().size()));
        } else {
            EXPECT_TRUE(big.Candidates().empty());
            EXPECT_NE(std::string::npos, refusal.find(b.count)) << refusal;
            EXPECT_NE(std::string::npos, refusal.find("upper right")) << refusal;
        }
    }
}

TEST(ToolingArea, NamesAndCornerOffsets)
{
    const char* names[] = {"lower left",    "lower right", "upper left", "upper right",
                           "bottom center", "left center", "top center", "right center"};
    for (int k = 0; k < 8; ++k)
        EXPECT_STREQ(names[k], ToolingAreaName(k));
    EXPECT_STREQ("<unknown>", ToolingAreaName(8));
    EXPECT_STREQ("<unknown>", ToolingAreaName(-1));
    // A point 3 in and 4 up from the lower left corner lands 3 in and 4 down from the upper right.
    const CToolingArea ll(TRct<int>(0, 0, 10, 10), 1, kAreaLowerLeft);
    const CToolingArea ur(TRct<int>(90, 70, 100, 80), 1, kAreaUpperRight);
    EXPECT_EQ(TPt<int>(3, 4), ll.CornerOffset(TPt<int>(3, 4)));
    EXPECT_EQ(TPt<int>(97, 76), ur.AtCornerOffset(ll.CornerOffset(TPt<int>(3, 4))));
    EXPECT_EQ(TPt<int>(3, 4), ur.CornerOffset(TPt<int>(97, 76)));
}

TEST_F(ToolingSetsTest, TheHoleSetNamesEveryMissingValue)
{
    tagTOOLINGHOLESET s;
    EXPECT_FALSE(s.Validate());
    EXPECT_EQ("Invalid paramter settings: tool size, mask clearance, plane clearance, X Offset, Y Offset, grid",
              s.message);
    s = Set();
    s.grid = 0;
    EXPECT_FALSE(s.Validate());
    EXPECT_EQ("Invalid paramter settings: grid", s.message);
    s = Set();
    s.lowerLeft = s.lowerRight = s.upperLeft = s.upperRight = false;
    EXPECT_FALSE(s.Validate());
    EXPECT_EQ("Invalid parameter settings: no corners are set", s.message);
    s = Set();
    ASSERT_TRUE(s.Validate());
    EXPECT_TRUE(s.message.empty());
    EXPECT_EQ(3 * kToolingMm, s.centreSize);
    EXPECT_EQ(3 * kToolingMm / 2 + kToolingMm, s.clearanceRadius);
    s.SetClearance(2 * kToolingMm);
    EXPECT_EQ(2 * kToolingMm, s.maskClearance);
    EXPECT_EQ(3 * kToolingMm / 2 + 2 * kToolingMm, s.clearanceRadius);
}

TEST_F(ToolingSetsTest, ARunRefusesWhatItCannotStart)
{
    tagTOOLINGHOLESET s = Set();
    ASSERT_TRUE(s.Validate());
    GetDesignEnv().ActiveLayer = 2;
    EXPECT_FALSE(PlaceToolingHoleSet(Design(), s));
    EXPECT_EQ("Active layer is not an NC layer", s.message);
    GetDesignEnv().ActiveLayer = 1;
    // The area must hold the tool and the larger clearance: 4 mm here.
    for (const auto& [side, fits] : {std::pair{4 * kToolingMm - 1, false}, std::pair{4 * kToolingMm, true}}) {
        s.width = s.height = side;
        PlaceToolingHoleSet(Design(), s);
        EXPECT_EQ(!fits, s.message == "Area specified is too small to contain tooling holes") << side;
    }
    s = Set();
    ASSERT_TRUE(s.Validate());
    L(0).Type = LT_SILK_BOT;
    EXPECT_FALSE(PlaceToolingHoleSet(Design(), s));
    EXPECT_EQ("Unable to locate border layer", s.message);
    EXPECT_TRUE(Drills().empty());
}

TEST_F(ToolingSetsTest, FourCornersLineUpAndCentreHolesGoBetweenThem)
{
    tagTOOLINGHOLESET s = Set();
    ASSERT_TRUE(s.Validate());
    ToolingUndo undo;
    SetUndoRecorder(&undo);
    EXPECT_TRUE(PlaceToolingHoleSet(Design(), s)) << s.message;
    SetUndoRecorder(nullptr);
    EXPECT_EQ(std::vector<std::string>{"Add Panel Tooling Holes"}, undo.labels);
    EXPECT_GT(undo.records, 8);
    // Corners at the centres of their areas, lined up; the centre holes on the middle of each edge.
    const std::vector<TPt<int>> expected = {{9 * kToolingMm, 9 * kToolingMm},  {91 * kToolingMm, 9 * kToolingMm},  {9 * kToolingMm, 71 * kToolingMm},
                                            {91 * kToolingMm, 71 * kToolingMm}, {50 * kToolingMm, 9 * kToolingMm},  {91 * kToolingMm, 40 * kToolingMm},
                                            {50 * kToolingMm, 71 * kToolingMm}, {9 * kToolingMm, 40 * kToolingMm}};
    EXPECT_EQ(expected, Drills());
    // Each hole cleared on the plane, opened on the mask; only the mask pads carry the mark.
    const auto mask = Items(3, ITEM_FLASH), plane = Items(4, ITEM_FLASH);
    ASSERT_EQ(8u, mask.size());
    ASSERT_EQ(8u, plane.size());
    for (CDbItem* m : mask)
        EXPECT_EQ(CDbFlash::kMarkPanelTooling, static_cast<CDbFlash*>(m)->GetMark());
    for (CDbItem* p : plane)
        EXPECT_EQ(0, static_cast<CDbFlash*>(p)->GetMark());

    // The corner holes are 82 mm apart along the bottom and the top, 62 mm up the sides: a centre
    // width above a distance leaves that pair's centre out, one at or below it keeps it.
    const struct {
        int centreWidth;
        size_t holes;
    } widths[] = {{62 * kToolingMm, 8}, {62 * kToolingMm + 1, 6}, {82 * kToolingMm, 6}, {82 * kToolingMm + 1, 4}};
    for (const auto& w : widths) {
        for (const auto& [layer, type] : {std::pair{1, ITEM_DRILL}, std::pair{3, ITEM_FLASH}, std::pair{4, ITEM_FLASH}})
            for (CDbItem* d : Items(layer, type))
                L(layer).DeleteItem(d, false, false, true);
        s = Set();
        s.centreWidth = w.centreWidth;
        ASSERT_TRUE(s.Validate());
        EXPECT_TRUE(PlaceToolingHoleSet(Design(), s)) << s.message;
        const std::vector<TPt<int>> holes = Drills();
        ASSERT_EQ(w.holes, holes.size()) << w.centreWidth;
        EXPECT_EQ(std::vector<TPt<int>>(expected.begin(), expected.begin() + 4),
                  std::vector<TPt<int>>(holes.begin(), holes.begin() + 4));
    }
}

TEST_F(ToolingSetsTest, HolesKeepTheirRadiusFromTheDataOfTheCheckedLayers)
{
    // Data at the lower left area's centre and on an excluded Plane Neg layer near the right.
    ASSERT_TRUE(L(5).AddFlash(TPt<int>(9 * kToolingMm, 9 * kToolingMm), 10, 0, 0, 0, false));
    ASSERT_TRUE(L(4).AddFlash(TPt<int>(91 * kToolingMm, 9 * kToolingMm), 10, 0, 0, 0, false));
    tagTOOLINGHOLESET s = Set();
    s.centreWidth = 100 * kToolingMm;
    ASSERT_TRUE(s.Validate());
    EXPECT_TRUE(PlaceToolingHoleSet(Design(), s)) << s.message;
    const std::vector<TPt<int>> holes = Drills();
    ASSERT_EQ(4u, holes.size());
    CDbItem* silk = Items(5, ITEM_FLASH).at(0);
    for (const TPt<int>& h : holes)
        EXPECT_GE(silk->DistanceToPoint(h), s.clearanceRadius) << h.x << "," << h.y;
    // The nearest grid point clear of it, and the others lined up with it; the plane does not count.
    EXPECT_EQ(TPt<int>(7 * kToolingMm, 7 * kToolingMm), holes[0]);
    EXPECT_EQ(TPt<int>(91 * kToolingMm, 7 * kToolingMm), holes[1]);
    EXPECT_EQ(TPt<int>(7 * kToolingMm, 71 * kToolingMm), holes[2]);
}

TEST_F(ToolingSetsTest, AHoleAtTheOrigin)
{
    tagTOOLINGHOLESET s = Set();
    s.atOrigin = true;
    ASSERT_TRUE(s.Validate());
    // No corner area holds the origin of the board at (0, 0)-(100, 80) mm.
    EXPECT_FALSE(PlaceToolingHoleSet(Design(), s));
    EXPECT_EQ("Origin not contained within tooling hole area", s.message);
    EXPECT_TRUE(Drills().empty());
    s.lowerRight = s.upperLeft = s.upperRight = false;
    EXPECT_FALSE(PlaceToolingHoleSet(Design(), s));
    EXPECT_EQ("Origin not contained within tooling hole area", s.message);

    // Moved so that the lower left area (-7, -7)-(5, 5) mm holds it: one corner, one hole there.
    Border(-10 * kToolingMm, -10 * kToolingMm, 90 * kToolingMm, 70 * kToolingMm);
    EXPECT_TRUE(PlaceToolingHoleSet(Design(), s)) << s.message;
    EXPECT_EQ(std::vector<TPt<int>>{TPt<int>(0, 0)}, Drills());
    // Data at the origin: the clearance check refuses it.
    for (CDbItem* d : Items(1, ITEM_DRILL))
        L(1).DeleteItem(d, false, false, true);
    ASSERT_TRUE(L(5).AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    EXPECT_FALSE(PlaceToolingHoleSet(Design(), s));
    EXPECT_EQ("Clearance check failed, cannot add tooling hole at origin", s.message);
}

TEST_F(ToolingSetsTest, TheFiducialSetChecksItsValues)
{
    const struct {
        void (*change)(tagFIDUCIALSET&);
        const char* text;
    } cases[] = {
        {[](tagFIDUCIALSET&) {},
         "Invalid paramter settings: minimum horizontal offset, maximum horizontal offset, minimum vertical offset, "
         "maximum vertical offset, grid"},
        {[](tagFIDUCIALSET& f) { f.maskShapes = {0}; },
         "Invalid paramter settings: mask size not specified, elec shape not specified, elec size not specified, "
         "mask shape and size count different"},
        {[](tagFIDUCIALSET& f) { f.size = 100000; }, "Invalid parameter setting: size is too small"},
        {[](tagFIDUCIALSET& f) { f.size = 100001; }, nullptr},
        {[](tagFIDUCIALSET& f) { f.clearance = 150000; },
         "Invalid parameter setting: minimum clearance is less than clearance"},
        {[](tagFIDUCIALSET& f) { f.hMax = f.hMin - 1; },
         "Invalid parameter setting: minimum horizontal offset is more than maximum horizontal offset"},
        {[](tagFIDUCIALSET& f) { f.lowerLeft = f.lowerRight = f.upperLeft = f.upperRight = false; },
         "Invalid parameter setting: no corners are set"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        tagFIDUCIALSET f;
        if (i > 0) {
            f.SetHorizontalRange(10 * kToolingMm, 5 * kToolingMm);
            f.SetVerticalRange(5 * kToolingMm, 10 * kToolingMm);
            f.grid = kToolingMm;
        }
        cases[i].change(f);
        EXPECT_EQ(cases[i].text == nullptr, f.Validate()) << i;
        EXPECT_EQ(cases[i].text ? cases[i].text : "", f.message) << i;
    }
    tagFIDUCIALSET f;
    std::string error;
    EXPECT_FALSE(f.AddShapes(true, {0, 3}, error));
    EXPECT_EQ("AddPanelFiducialSet: Invalid mask shape specified.", error);
    EXPECT_FALSE(f.AddSizes(false, {0}, error));
    EXPECT_EQ("AddPanelFiducialSet: Elec size is too small.", error);
    EXPECT_TRUE(f.maskShapes.empty() && f.elecSizes.empty());
}

TEST_F(ToolingSetsTest, FiducialsGoNearTheBoardCornersWithMarkedPads)
{
    tagFIDUCIALSET f;
    f.SetSize(250000);
    f.SetHorizontalRange(5 * kToolingMm, 10 * kToolingMm);
    f.SetVerticalRange(5 * kToolingMm, 10 * kToolingMm);
    f.grid = kToolingMm;
    ASSERT_TRUE(f.Validate()) << f.message;
    ToolingUndo undo;
    SetUndoRecorder(&undo);
    EXPECT_EQ(4, PlaceFiducialSet(Design(), f)) << f.message;
    SetUndoRecorder(nullptr);
    EXPECT_EQ(std::vector<std::string>{"Add Panel Fiducials"}, undo.labels);
    const auto top = Items(2, ITEM_FLASH), mask = Items(3, ITEM_FLASH);
    ASSERT_EQ(8u, top.size());  // a ring and a dot each
    ASSERT_EQ(4u, mask.size());
    const std::vector<TPt<int>> corners = {
        {6 * kToolingMm, 6 * kToolingMm}, {94 * kToolingMm, 6 * kToolingMm}, {6 * kToolingMm, 74 * kToolingMm}, {94 * kToolingMm, 74 * kToolingMm}};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(corners[k], mask[k]->GetLocation());
        EXPECT_EQ(CDbFlash::kMarkPanelTooling, static_cast<CDbFlash*>(mask[k])->GetMark());
    }
    for (CDbItem* t : top)
        EXPECT_EQ(CDbFlash::kMarkPanelTooling, static_cast<CDbFlash*>(t)->GetMark());

    // Constrained: data by the lower left corner moves it up; the lower right then takes its Y and
    // the upper left its X instead of their own nearest points.
    for (const int layer : {2, 3})
        for (CDbItem* d : Items(layer, ITEM_FLASH))
            L(layer).DeleteItem(d, false, false, true);
    ASSERT_TRUE(L(5).AddFlash(TPt<int>(6 * kToolingMm, 6 * kToolingMm), 10, 0, 0, 0, false));
    f.constrain = true;
    EXPECT_EQ(4, PlaceFiducialSet(Design(), f)) << f.message;
    const auto placed = Items(3, ITEM_FLASH);
    ASSERT_EQ(4u, placed.size());
    const TPt<int> ll = placed[0]->GetLocation();
    EXPECT_NE(TPt<int>(6 * kToolingMm, 6 * kToolingMm), ll);
    EXPECT_EQ(ll.y, placed[1]->GetLocation().y);
    EXPECT_EQ(ll.x, placed[2]->GetLocation().x);
    EXPECT_EQ(placed[1]->GetLocation().x, placed[3]->GetLocation().x);
    EXPECT_EQ(placed[2]->GetLocation().y, placed[3]->GetLocation().y);
    EXPECT_GE(Items(5, ITEM_FLASH)[0]->DistanceToPoint(ll), f.minClearance);

    // Without a size and without shapes nothing can be added: every corner is named.
    tagFIDUCIALSET bare;
    bare.SetHorizontalRange(5 * kToolingMm, 10 * kToolingMm);
    bare.SetVerticalRange(5 * kToolingMm, 10 * kToolingMm);
    bare.grid = kToolingMm;
    ASSERT_TRUE(bare.Validate());
    EXPECT_EQ(0, PlaceFiducialSet(Design(), bare));
    EXPECT_EQ("Unable to place fiducials at the following locations: lower left, lower right, upper left, upper right",
              bare.message);
}

}  // namespace
