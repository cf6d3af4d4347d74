// Step areas made from a step record's settings: modes, the corner-radius question, failures and
// the saved defaults.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/StepArea.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "geom/Polygon.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Scripted answers for the headless message port. On the first, FitCornerRadius returns a reduced
// radius; on the second it returns -1 and GenerateStepArea ends with STEP_RADIUS_TOO_LARGE.
constexpr int kYes = 6;  // first slot
constexpr int kNo = 7;   // second slot

// Each test gets a clean session, its own aperture list and an empty message record. Row appends
// to m_items and m_pads without clearing them and numbers its pins from 0, so a second call in one
// test would leave two pad entries for the same pin index.
class StepAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignApertureList(&m_apertures);
        // Questions() counts everything the port has recorded, so messages from an earlier test
        // would spoil the counts.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        // The design list points at a member of this fixture, so the pointer is withdrawn while
        // m_apertures still exists.
        SetDesignApertureList(nullptr);
        ResetSession();
    }

    // n pins 0.5 mm apart, each with a 0.2 x 0.2 mm pad item (100000 units a mm).
    CFootPrint* Row(int n)
    {
        CFootPrint* fp = m_library.NewFootPrint();
        std::vector<CPin> pins;
        for (int i = 0; i < n; ++i) {
            CPin p;
            p.location = TPt<int>(i * 50000, 0);
            p.aperture = 10010;
            p.placedAperture = 10010;
            pins.push_back(p);
            // The pad reaches 10000 to each side of its pin: for i = 2 the pin is at x = 100000
            // and the pad runs from 90000 to 110000.
            m_items.push_back(std::make_unique<CDbPoly>(i * 50000 - 10000, -10000, i * 50000 + 10000, 10000));
            // m_pads keeps raw pointers. The polygons live behind unique_ptr, so m_items may
            // reallocate as it grows without moving them.
            m_pads.push_back(CPinItem{i, m_items.back().get()});
        }
        fp->SetPins(std::move(pins));
        return fp;
    }
    // The count is cumulative over a test; scripting another answer does not reset it.
    size_t Questions() const { return HeadlessUiPort().Messages().size(); }

    pxtest::TempFolder m_folder{"steparea"};
    CApertureList m_apertures;
    CFootPrintLibrary m_library;
    std::vector<std::unique_ptr<CDbPoly>> m_items;
    std::vector<CPinItem> m_pads;
    const STRID m_set = StringId("SetA");
};

TEST_F(StepAreaTest, ErrorTextsOfEveryCode)
{
    // 6 and -1 lie just outside the known codes on either side and share the fallback text. Code 0
    // has an empty text, not the fallback.
    const std::pair<int, const char*> cases[] = {
        {0, ""},
        {1, "No clearance values specified, unable to generate step area."},
        {2, "Unable to round corners, step area too small for corner radius."},
        {3, "Unable to create step area, data conversion error."},
        {4, "Unable to create step area, data sizing error."},
        {5, "Unable to create step area, invalid shape set specified."},
        {6, "Unrecognized error."},
        {-1, "Unrecognized error."},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(GetStepErrorText(code), text) << code;
}

// Flags without a clearance bit (0, or only the rounding bit) leave no polygons.
TEST_F(StepAreaTest, NoClearanceFlagsGiveCodeOne)
{
    CFootPrint* fp = Row(2);
    for (const std::uint32_t flags : {0u, unsigned(CStepData::ROUND_CORNERS), unsigned(CStepData::IMPORTED_POLYGONS)}) {
        CStepData step(m_set);
        // A leftover polygon, so that the empty list below shows a failed run discards old steps
        // instead of merely adding none.
        step.polygons.push_back(std::make_unique<CDbPoly>(0, 0, 10, 10));
        step.flags = flags;
        EXPECT_EQ(GenerateStepArea(step, *fp, m_pads, {}, false), STEP_NO_CLEARANCE) << flags;
        EXPECT_TRUE(step.polygons.empty());
        EXPECT_EQ(step.flags & CStepData::IMPORTED_POLYGONS, 0u);
    }
}

// Without the per-pin or outline bit, one rectangle covers all pads. The outer pads end at -10000
// and 110000, so a clearance of 5000 gives x from -15000 to 115000, and y from -15000 to 15000.
TEST_F(StepAreaTest, RectangleModeCoversThePadsWithTheirClearance)
{
    CFootPrint* fp = Row(3);
    CStepData step(m_set);
    // The imported bit is set beforehand to show that generating clears it: the polygons are then
    // no longer the imported ones.
    step.flags = CStepData::KEEP_ELECTRICAL_CLEARANCE | CStepData::IMPORTED_POLYGONS;
    step.electricalClearance = 5000;
    ASSERT_EQ(GenerateStepArea(step, *fp, m_pads, {}, false), STEP_OK);
    ASSERT_EQ(step.polygons.size(), 1u);
    const TRct<int> e = GetStepExtents(step);
    EXPECT_EQ(e.x1, -15000);
    EXPECT_EQ(e.x2, 115000);
    EXPECT_EQ(e.y1, -15000);
    EXPECT_EQ(e.y2, 15000);
    EXPECT_EQ(step.flags & CStepData::IMPORTED_POLYGONS, 0u);

    // the paste bit alone without paste items: the empty rectangle fails
    step.flags = CStepData::KEEP_PASTE_CLEARANCE;
    EXPECT_EQ(GenerateStepArea(step, *fp, m_pads, {}, false), STEP_SIZING_ERROR);
    // The rectangle from the successful run above must be gone too.
    EXPECT_TRUE(step.polygons.empty());
}

// A 1.0 x 0.6 mm rectangle with a 0.4 mm radius: 0.4 mm exceeds the 0.3 mm half height.
TEST_F(StepAreaTest, TooLargeRadiusAsksAndYesTakesTheLargestPossible)
{
    const TRct<int> r(0, 0, 100000, 60000);
    // The limit is half the shorter side, 60000 / 2 = 30000, and the limit itself is still
    // accepted unchanged.
    EXPECT_EQ(FitCornerRadius(r, 30000, false), 30000) << "at the half height: no question";
    EXPECT_EQ(Questions(), 0u);

    HeadlessUiPort().PushAnswer(kYes, false);
    // The reduced radius is 100 units under the half height, 30000 - 100 = 29900, so it is smaller
    // than the largest radius accepted without a question.
    EXPECT_EQ(FitCornerRadius(r, 40000, false), 29900);
    const auto shown = HeadlessUiPort().Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.caption, "Generate Part Step Area");
    EXPECT_EQ(shown[0].request.text, "Specified corner radius is too large, use maximum radius possible?");
    // -5 is a default that neither answer stores, so a missing entry cannot pass for a stored 0 or
    // 1.
    EXPECT_EQ(ProfileGetInt("Step Data", "Adjust Radius", -5), 1);
    EXPECT_EQ(ProfileGetInt("Step Data", "Radius Shift Only", -5), 0);

    HeadlessUiPort().PushAnswer(kNo, false);
    // One unit past the limit is enough to ask. Declining returns -1 and is stored as well,
    // replacing the 1 left by the earlier yes.
    EXPECT_EQ(FitCornerRadius(r, 30001, false), -1);
    EXPECT_EQ(ProfileGetInt("Step Data", "Adjust Radius", -5), 0);
}

// A declined radius is code 2 in every mode (rectangle mode included), and leaves no polygons.
TEST_F(StepAreaTest, DecliningTheRadiusGivesCodeTwo)
{
    CFootPrint* fp = Row(2);
    for (const bool perPin : {false, true}) {
        CStepData step(m_set);
        step.flags = CStepData::KEEP_ELECTRICAL_CLEARANCE | CStepData::ROUND_CORNERS |
                     (perPin ? CStepData::STEP_PER_PIN : 0u);
        // Selection matters to the per-pin pass, which has nothing to make without selected pins
        // and would report STEP_SIZING_ERROR instead.
        step.cornerRadius = 40000;
        for (CPin& p : fp->pins)
            p.selected = 1;
        step.polygons.push_back(std::make_unique<CDbPoly>(0, 0, 10, 10));
        HeadlessUiPort().PushAnswer(kNo, false);
        EXPECT_EQ(GenerateStepArea(step, *fp, m_pads, {}, false), STEP_RADIUS_TOO_LARGE) << perPin;
        EXPECT_TRUE(step.polygons.empty());
    }
}

// With "Radius Shift Only" set the stored answer decides unless Shift is held.
TEST_F(StepAreaTest, ShiftOnlyTakesTheStoredAnswer)
{
    const TRct<int> r(0, 0, 100000, 60000);
    // Stored values stand in for the dialog: "Adjust Radius" 0 acts like No and gives -1, 1 acts
    // like Yes and gives 29900. The last argument of FitCornerRadius is the state of the Shift
    // key.
    ProfilePutInt("Step Data", "Radius Shift Only", 1);
    ProfilePutInt("Step Data", "Adjust Radius", 0);
    EXPECT_EQ(FitCornerRadius(r, 40000, false), -1);
    EXPECT_EQ(Questions(), 0u);
    ProfilePutInt("Step Data", "Adjust Radius", 1);
    EXPECT_EQ(FitCornerRadius(r, 40000, false), 29900);
    EXPECT_EQ(Questions(), 0u);

    HeadlessUiPort().PushAnswer(kNo, false);  // Shift held: asked, check box cleared
    // The stored answer is still 1 and would give 29900, so -1 shows that the answer given now
    // wins. The cleared check box also switches the shift-only setting off.
    EXPECT_EQ(FitCornerRadius(r, 40000, true), -1);
    ASSERT_EQ(Questions(), 1u);
    EXPECT_EQ(ProfileGetInt("Step Data", "Radius Shift Only", -5), 0);
}

// With no clearance the area is the 20000 square of one pad. The radius 5000 is below its half
// side of 10000, so nothing is asked, and rounding cuts the corners without moving the sides. The
// tolerance of 20 units is 0.0002 mm.
TEST_F(StepAreaTest, RoundedRectangleKeepsItsOuterSize)
{
    CFootPrint* fp = Row(1);
    CStepData step(m_set);
    step.flags = CStepData::KEEP_ELECTRICAL_CLEARANCE | CStepData::ROUND_CORNERS;
    step.electricalClearance = 0;
    step.cornerRadius = 5000;
    ASSERT_EQ(GenerateStepArea(step, *fp, m_pads, {}, false), STEP_OK);
    ASSERT_FALSE(step.polygons.empty());
    const TRct<int> e = GetStepExtents(step);
    EXPECT_NEAR(e.x1, -10000, 20);
    EXPECT_NEAR(e.x2, 10000, 20);
    EXPECT_NEAR(e.y1, -10000, 20);
    EXPECT_NEAR(e.y2, 10000, 20);
    EXPECT_EQ(Questions(), 0u);
}

// Per-pin mode on two selected pins replaces only the steps over their pads.
TEST_F(StepAreaTest, PerPinModeReplacesOnlyTheSelectedPinsSteps)
{
    CFootPrint* fp = Row(3);
    CStepData step(m_set);
    step.flags = CStepData::KEEP_ELECTRICAL_CLEARANCE | CStepData::STEP_PER_PIN;
    step.electricalClearance = 1000;
    // The first run makes a step for the third pin alone, with clearance 1000: its right edge is
    // 110000 + 1000 = 111000.
    fp->pins[2].selected = 1;
    ASSERT_EQ(GenerateStepArea(step, *fp, m_pads, {}, false), STEP_OK);
    ASSERT_EQ(step.polygons.size(), 1u);
    const TRct<int> third = step.polygons[0]->GetExtents();

    fp->pins[0].selected = 1;
    fp->pins[1].selected = 1;
    fp->pins[2].selected = 0;
    step.electricalClearance = 2000;
    // This square has the same extents as the new step for that pad, -10000 - 2000 = -12000, so
    // extents cannot tell old from new. The count does: if the old one stayed there would be four
    // polygons.
    step.polygons.push_back(std::make_unique<CDbPoly>(-12000, -12000, 12000, 12000));  // an old step of pin 1
    ASSERT_EQ(GenerateStepArea(step, *fp, m_pads, {}, false), STEP_OK);
    ASSERT_EQ(step.polygons.size(), 3u) << "the third pin's step and one for each selected pad";
    EXPECT_EQ(step.polygons[0]->GetExtents().x1, third.x1) << "the unselected pin's step stays first";
    const TRct<int> all = GetStepExtents(step);
    EXPECT_EQ(all.x1, -12000);
    // Had the third pin's step been made again with clearance 2000, its right edge would be 112000
    // instead of 111000.
    EXPECT_EQ(all.x2, third.x2);

    // nothing selected: nothing to make
    for (CPin& p : fp->pins)
        p.selected = 0;
    EXPECT_EQ(GenerateStepArea(step, *fp, m_pads, {}, false), STEP_SIZING_ERROR);
}

// The third argument of GetDeviceStepData allows falling back to the footprint's record, the
// fourth allows making one. A record that is made belongs to the device, even when the fallback is
// allowed.
TEST_F(StepAreaTest, RecordsAreFoundOrMadeAndTheFootPrintIsNeverGivenOne)
{
    CFootPrint* fp = Row(1);
    CDevice* dev = fp->NewDevice("D");
    EXPECT_EQ(GetDeviceStepData(*dev, m_set, true, false), nullptr);
    EXPECT_FALSE(HasStepData(*fp, m_set, true));

    CStepData* own = GetDeviceStepData(*dev, m_set, true, true);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(fp->stepData.empty()) << "the fallback never makes a footprint record";
    EXPECT_EQ(own->thicknessId, -1);
    EXPECT_EQ(own->flags, 1u);
    // The last argument of HasStepData decides whether records of the footprint's devices count as
    // well as its own.
    EXPECT_FALSE(HasStepData(*fp, m_set, false));
    EXPECT_TRUE(HasStepData(*fp, m_set, true));

    CStepData* fpStep = GetFootPrintStepData(*fp, m_set, true);
    ASSERT_NE(fpStep, nullptr);
    EXPECT_EQ(GetFootPrintStepData(*fp, m_set, false), fpStep);
    CDevice* plain = fp->NewDevice("E");
    EXPECT_EQ(GetDeviceStepData(*plain, m_set, true, false), fpStep);
    EXPECT_EQ(GetDeviceStepData(*plain, m_set, false, false), nullptr);
    // A device's own record takes precedence over the footprint's, even with the fallback allowed.
    EXPECT_EQ(GetDeviceStepData(*dev, m_set, true, false), own);
    EXPECT_TRUE(GetStepExtents(*own).IsEmpty());
}

TEST_F(StepAreaTest, StepDefaultsAndTheirStore)
{
    CStepData step;
    // Cleared first, so that the 1 expected below must come from LoadStepDefaults and not from the
    // constructor.
    step.flags = 0;
    LoadStepDefaults(step);
    EXPECT_EQ(step.flags, 1u);
    EXPECT_EQ(step.thicknessId, -1);
    EXPECT_EQ(step.pasteClearance, 25400);
    EXPECT_EQ(step.electricalClearance, 25400);
    EXPECT_EQ(step.outlineClearance, 25400);
    EXPECT_EQ(step.cornerRadius, 25400);

    step.flags = CStepData::KEEP_OUTLINE_CLEARANCE | CStepData::IMPORTED_POLYGONS;
    step.thicknessId = 3;
    step.cornerRadius = 7;
    SaveStepDefaults(step);
    // A fresh record, so the values checked below cannot be left over from the one that was saved.
    CStepData again;
    LoadStepDefaults(again);
    EXPECT_EQ(again.flags, unsigned(CStepData::KEEP_OUTLINE_CLEARANCE)) << "the imported bit is not stored";
    EXPECT_EQ(again.thicknessId, 3);
    EXPECT_EQ(again.cornerRadius, 7);
}

}  // namespace

namespace {

// Outline mode grows the outline polygon itself; an empty outline cannot be converted.
TEST_F(StepAreaTest, OutlineModeGrowsTheOutline)
{
    CFootPrint* fp = Row(2);
    CStepData step(m_set);
    step.flags = CStepData::KEEP_OUTLINE_CLEARANCE | CStepData::CONFORM_TO_OUTLINE;
    step.outlineClearance = 3000;
    // The empty outline is tried first; the same step record then succeeds once the footprint has
    // an outline, so a failure does not block a later run.
    fp->outline = CPolygon();
    EXPECT_EQ(GenerateStepArea(step, *fp, m_pads, {}, false), STEP_CONVERSION_ERROR);
    EXPECT_TRUE(step.polygons.empty());

    fp->SetDefaultOutline();
    // Taken from the footprint before generating, so the result is measured against the outline
    // itself: each side should lie 3000 units further out, within 20.
    const TRct<int> outline = fp->GetOutlineExtents();
    ASSERT_EQ(GenerateStepArea(step, *fp, m_pads, {}, false), STEP_OK);
    ASSERT_FALSE(step.polygons.empty());
    const TRct<int> e = GetStepExtents(step);
    EXPECT_NEAR(e.x1, outline.x1 - 3000, 20);
    EXPECT_NEAR(e.x2, outline.x2 + 3000, 20);
    EXPECT_NEAR(e.y1, outline.y1 - 3000, 20);
    EXPECT_NEAR(e.y2, outline.y2 + 3000, 20);
}

}  // namespace
