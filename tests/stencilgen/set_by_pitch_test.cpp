// "Set Paste Shape by Pitch": which footprints qualify (rows, four sides with a centre pad, turned
// pads, two-pin chips), the paste width narrowed to the rule's reduction, the names of the shapes,
// the ticks after thickness and tolerance changes, and what OK applies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "assembly/footprints/PasteShapes.h"
#include "generation_fixture.h"
#include "layers/StencilSteps.h"
#include "platform/UiPort.h"
#include "stencil/report/SetByPitch.h"
#include "support/ShownTexts.h"

namespace {

constexpr int kRowPad = 20;  // 0.6 x 1.5 mm
constexpr int kTurned1 = 21;  // the same turned 1 degree
constexpr int kTurned45 = 22;  // turned 45 degrees
constexpr int kRoundPad = 23;
constexpr int kCentre = 24;
constexpr int kColumnPad = 25;
constexpr int kTurned2 = 26;  // turned exactly 2 degrees: still accepted
constexpr int kTurnedPast2 = 27;  // turned 2.001 degrees  // the row pad turned a quarter, for the columns
constexpr int kPitch = 127000;

CPitchRule SbpRule(int number, int thickness, int pitch, int minWidth, int maxWidth, int paste, double reduction)
{
    CPitchRule r;
    r.Number = number;
    r.Thickness = thickness;
    r.Pitch = pitch;
    r.MinWidth = minWidth;
    r.MaxWidth = maxWidth;
    r.PasteWidth = paste;
    r.MaxReduction = reduction;
    return r;
}

class SetByPitchTest : public stencilgentest::GenerationTest {
protected:
    void SetUp() override
    {
        GenerationTest::SetUp();
        m_apertures.SetAperture(kRowPad, new CApRectangle(60000, 150000));
        m_apertures.SetAperture(kTurned1, new CApRectangle(60000, 150000, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 1000));
        m_apertures.SetAperture(kTurned45, new CApRectangle(60000, 150000, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 45000));
        m_apertures.SetAperture(kRoundPad, new CApRound(60000, ApTypeSMT));
        m_apertures.SetAperture(kCentre, new CApRectangle(300000, 300000));
        m_apertures.SetAperture(kTurned2, new CApRectangle(60000, 150000, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 2000));
        m_apertures.SetAperture(kTurnedPast2, new CApRectangle(60000, 150000, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 2001));
        m_apertures.SetAperture(kColumnPad, new CApRectangle(60000, 150000, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 90000));
        GetDesignEnv().ViewMetric = 1;
        GetDesignEnv().Units = kUnitMillimetre;
        SetReportThickness(12700);
    }
    // Pins at the points with the D-code, one device (two with a second name).
    CFootPrint* Pads(const std::string& name, const std::vector<TPt<int>>& at, int dcode, int centre = -1,
                     const std::string& secondDevice = {})
    {
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = name;
        std::vector<CPin> pins(at.size());
        for (std::size_t k = 0; k < at.size(); ++k) {
            pins[k].name = StringId(std::to_string(k + 1));
            pins[k].location = at[k];
            pins[k].aperture = pins[k].placedAperture = int(k) == centre ? kCentre : dcode;
            pins[k].mountType = PIN_MOUNT_SURFACE;
        }
        fp->SetPins(std::move(pins));
        fp->NewDevice(name + "_DEV");
        if (!secondDevice.empty())
            fp->NewDevice(secondDevice);
        return library.AddFootPrint(std::move(fp));
    }
    // Eight pads in two rows of four at the pitch.
    CFootPrint* TwoRows(const std::string& name, int dcode, const std::string& secondDevice = {})
    {
        std::vector<TPt<int>> at;
        for (int k = 0; k < 4; ++k)
            at.emplace_back(k * kPitch, 0);
        for (int k = 3; k >= 0; --k)
            at.emplace_back(k * kPitch, 500000);
        return Pads(name, at, dcode, -1, secondDevice);
    }
    std::unique_ptr<CPasteSetByPitchDlg> Open(PitchRuleList& rules)
    {
        auto dlg = std::make_unique<CPasteSetByPitchDlg>(rules, GetFootPrintLibrary(*m_table), m_set);
        dlg->OnInitDialog(700, 1000);
        return dlg;
    }
    int ListedRow(CPasteSetByPitchDlg& dlg, const std::string& name)
    {
        for (int r = 0; r < dlg.RowCount(); ++r)
            if (dlg.Row(r).displayName == name)
                return r;
        return -1;
    }
};

}  // namespace

TEST(SetByPitchNames, PasteWidthInMilsNamesTheShape)
{
    EXPECT_EQ(SbpShapeBaseName(25400), "SBP 10 Mils Width");
    EXPECT_EQ(SbpShapeBaseName(19050), "SBP 7.5 Mils Width");
    EXPECT_EQ(SbpShapeBaseName(2540), "SBP 1 Mils Width");
}

TEST_F(SetByPitchTest, TwoRowsQualifyAndTwoPinChipsNever)
{
    TwoRows("SOIC8", kRowPad);
    Footprint(0);  // R0603, two pins
    PitchRuleList rules = {SbpRule(1, 12700, kPitch, 40000, 60000, 50000, 20.0)};
    auto dlg = Open(rules);
    ASSERT_EQ(dlg->RowCount(), 1);
    const CSBPData& d = dlg->Row(0);
    EXPECT_EQ(d.displayName, "SOIC8");
    EXPECT_EQ(d.pitch, kPitch);
    EXPECT_EQ(d.width, 60000);  // along the pitch
    EXPECT_EQ(d.length, 150000);
    EXPECT_EQ(d.oddPin, -1);
    // The rule's paste width already keeps 5/6 of the area (at most 20 % off): taken as it is.
    EXPECT_EQ(d.pasteWidth, 50000);
    EXPECT_NEAR(d.reduction, 100.0 / 6.0, 1e-9);
    EXPECT_TRUE(d.ticked);
    EXPECT_EQ(dlg->CellText(0, 8), "16.7%");
    EXPECT_EQ(dlg->CellText(0, 9), "No");
    EXPECT_EQ(dlg->RowColour(0), dlg->TextColours().Primary);
}

TEST_F(SetByPitchTest, FourSidesWithACentrePadMakeItTheOddPin)
{
    // Three pads on each side of a square, 1.27 mm apart, and a centre pad.
    std::vector<TPt<int>> at;
    for (int k = 0; k < 3; ++k)
        at.emplace_back(0, 127000 + k * kPitch);  // left
    for (int k = 0; k < 3; ++k)
        at.emplace_back(127000 + k * kPitch, 0);  // bottom
    for (int k = 0; k < 3; ++k)
        at.emplace_back(508000, 127000 + k * kPitch);  // right
    for (int k = 0; k < 3; ++k)
        at.emplace_back(127000 + k * kPitch, 508000);  // top
    at.emplace_back(254000, 254000);
    CFootPrint* fp = Pads("QFN12", at, kRowPad, 12);
    std::vector<CPin> pins = fp->pins;
    for (int k : {0, 1, 2, 6, 7, 8})
        pins[std::size_t(k)].aperture = pins[std::size_t(k)].placedAperture = kColumnPad;
    fp->SetPins(std::move(pins));
    CSBPData d;
    d.footprint = fp;
    d.device = fp->devices.front().get();
    d.shapeSet = m_set;
    ASSERT_TRUE(AnalyseSbpSides(d, 2540));
    EXPECT_EQ(d.oddPin, 12);
    for (const CSBPSide& side : d.sides)
        EXPECT_EQ(side.pins.size(), 3u);
    // The columns' pads are turned a quarter: their width along the pitch is the pad's x size.
    EXPECT_EQ(d.sides[CSBPData::kLeft].padWidth, 60000);
    EXPECT_EQ(d.sides[CSBPData::kBottom].padWidth, 60000);
    EXPECT_EQ(d.width, 60000);
    // Unturned pads on the columns give them a width of 1.5 mm against the rows' 0.6 mm.
    std::vector<CPin> turned = fp->pins;
    std::vector<CPin> plain = fp->pins;
    for (CPin& pin : plain)
        if (pin.aperture == kColumnPad)
            pin.aperture = pin.placedAperture = kRowPad;
    fp->SetPins(std::move(plain));
    EXPECT_FALSE(AnalyseSbpSides(d, 2540));
    EXPECT_EQ(d.oddPin, -1);
    // Applied, every pin but the centre pad takes the shape.
    fp->SetPins(std::move(turned));
    PitchRuleList rules = {SbpRule(1, 12700, kPitch, 40000, 60000, 50000, 20.0)};
    auto dlg = Open(rules);
    ASSERT_EQ(dlg->RowCount(), 1);
    ASSERT_TRUE(dlg->OnOK({}));
    const STRID made = StringId("SBP 19.7 Mils Width");
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(fp->devices.front()->pasteShapes.GetOwnShape(k, m_set), k == 12 ? 0u : made) << k;
}

TEST_F(SetByPitchTest, PadsTurnedOneDegreeQualifyAndFortyFiveDoNot)
{
    struct Case {
        int dcode;
        bool qualifies;
    };
    for (const Case c : {Case{kTurned1, true}, Case{kTurned2, true}, Case{kTurnedPast2, false},
                         Case{kTurned45, false}, Case{kRoundPad, false}}) {
        SCOPED_TRACE(c.dcode);
        CFootPrint* fp = TwoRows("ROWS" + std::to_string(c.dcode), c.dcode);
        CSBPData d;
        d.footprint = fp;
        d.device = fp->devices.front().get();
        EXPECT_EQ(AnalyseSbpSides(d, 2540), c.qualifies);
    }
}

TEST_F(SetByPitchTest, TheWidthGrowsToTheReductionOrStopsAtTheMaximum)
{
    CFootPrint* fp = TwoRows("SOIC8", kRowPad);
    CSBPData d;
    d.footprint = fp;
    ASSERT_TRUE(AnalyseSbpSides(d, 2540));
    // At most 5 % off: 0.95 x 60,000 = 57,000 is first reached at 50,000 + 28 x 254.
    CPitchRule wide = SbpRule(1, 12700, kPitch, 40000, 60000, 50000, 5.0);
    ComputeSbpPasteWidth(d, &wide);
    EXPECT_EQ(d.pasteWidth, 50000 + 28 * 254);
    EXPECT_LE(d.reduction, 5.0);
    // A maximum of 55,000 stops it there; the reduction is that of the last width tried.
    CPitchRule narrow = SbpRule(1, 12700, kPitch, 40000, 55000, 50000, 5.0);
    ComputeSbpPasteWidth(d, &narrow);
    EXPECT_EQ(d.pasteWidth, 55000);
    EXPECT_NEAR(d.reduction, (1.0 - (50000 + 19 * 254) / 60000.0) * 100.0, 1e-6);
    ComputeSbpPasteWidth(d, nullptr);
    EXPECT_EQ(d.pasteWidth, -1);
    EXPECT_EQ(d.reduction, -1);
}

TEST_F(SetByPitchTest, OverTheReductionTheRowTakesTheErrorOrWarningColour)
{
    TwoRows("SOIC8", kRowPad);
    PitchRuleList rules = {SbpRule(1, 12700, kPitch, 40000, 55000, 50000, 5.0)};
    auto dlg = Open(rules);
    ASSERT_EQ(dlg->RowCount(), 1);
    EXPECT_TRUE(dlg->Row(0).ticked);
    EXPECT_EQ(dlg->RowColour(0), dlg->TextColours().Error);
    dlg->ClickRow(0, {}, false);
    EXPECT_FALSE(dlg->Row(0).ticked);
    EXPECT_EQ(dlg->RowColour(0), dlg->TextColours().Warning);
    dlg->ClickRow(0, {}, true);  // Shift only selects
    EXPECT_FALSE(dlg->Row(0).ticked);
}

TEST_F(SetByPitchTest, ThicknessChangesReTickAndToleranceChangesKeepTheTicks)
{
    TwoRows("SOIC8", kRowPad);
    TwoRows("SOP8", kRowPad);
    PitchRuleList rules = {SbpRule(1, 12700, kPitch, 40000, 60000, 50000, 20.0),
                           SbpRule(2, 15240, kPitch, 40000, 60000, 59800, 20.0)};
    auto dlg = Open(rules);
    EXPECT_EQ(dlg->Thicknesses(), (std::vector<int>{12700, 15240}));
    ASSERT_EQ(dlg->RowCount(), 2);
    dlg->ClickRow(0, {0, 1}, false);  // both selected: both take the clicked row's new state
    EXPECT_FALSE(dlg->Row(0).ticked);
    EXPECT_FALSE(dlg->Row(1).ticked);
    dlg->SetToleranceText("0.0254");
    EXPECT_FALSE(dlg->Row(0).ticked);
    // 15,240 gives 59,800 of 60,000: 0.33 % off, which rounds to 0: not ticked again.
    dlg->ChooseThickness(15240);
    ASSERT_EQ(dlg->RowCount(), 2);
    EXPECT_EQ(dlg->Row(0).pasteWidth, 59800);
    EXPECT_FALSE(dlg->Row(0).ticked);
    dlg->ChooseThickness(12700);
    EXPECT_TRUE(dlg->Row(0).ticked);
    EXPECT_TRUE(dlg->Row(1).ticked);
    EXPECT_EQ(dlg->SelectAllCaption(), "Un-Select All");
    dlg->OnSelectAll();
    EXPECT_FALSE(dlg->Row(0).ticked);
    EXPECT_EQ(dlg->SelectAllCaption(), "Select All");
}

TEST_F(SetByPitchTest, OkAppliesTheListedTickedProposalsOnly)
{
    CFootPrint* shared = TwoRows("SOIC8", kRowPad, "SOIC8_B");
    CFootPrint* assigned = TwoRows("SOP8", kRowPad);
    for (int k = 0; k < 8; ++k)
        SetFootPrintPinShape(*assigned, k, m_set, m_keep);
    PitchRuleList rules = {SbpRule(1, 12700, kPitch, 40000, 60000, 50800, 20.0)};
    auto dlg = Open(rules);
    ASSERT_EQ(dlg->RowCount(), 3);  // two devices of SOIC8, and SOP8 with its shapes shown
    EXPECT_GE(ListedRow(*dlg, "SOIC8 (SOIC8_B)"), 0);
    dlg->SetShowAll(false);  // SOP8 already has shapes: off the list, never applied
    ASSERT_EQ(dlg->RowCount(), 2);
    dlg->ClickRow(ListedRow(*dlg, "SOIC8 (SOIC8_B)"), {}, false);
    ASSERT_TRUE(dlg->OnOK({1, 2, 3, 4}));
    CStencilShapeSet* set = FindShapeSet(GetFootPrintLibrary(*m_table).shapeSets, m_set);
    const STRID made = StringId("SBP 20 Mils Width");
    ASSERT_NE(set->FindShape(made), nullptr);
    CDevice* first = shared->FindDeviceByName("SOIC8_DEV");
    CDevice* second = shared->FindDeviceByName("SOIC8_B");
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(first->pasteShapes.GetOwnShape(k, m_set), made) << k;
        EXPECT_EQ(second->pasteShapes.GetOwnShape(k, m_set), 0u) << k;  // unticked
        EXPECT_EQ(shared->pasteShapes.GetOwnShape(k, m_set), 0u) << k;  // two devices: not the footprint
        EXPECT_EQ(assigned->pasteShapes.GetOwnShape(k, m_set), m_keep) << k;
    }
    EXPECT_EQ(ProfileGetString("Paste Set By Pitch", "Dlg Pos"), "1 2 3 4");
    EXPECT_EQ(ProfileGetInt("Paste Set By Pitch", "Show All", 1), 0);
    EXPECT_EQ(rules.size(), 1u);
}

TEST_F(SetByPitchTest, RuleEditsRecomputeAndDeletingSelectsTheRuleBefore)
{
    TwoRows("SOIC8", kRowPad);
    PitchRuleList rules = {SbpRule(1, 12700, 100000, 40000, 60000, 50000, 20.0),
                           SbpRule(2, 12700, 200000, 40000, 60000, 50000, 20.0)};
    auto dlg = Open(rules);
    EXPECT_EQ(dlg->RowCount(), 0);  // no rule within the tolerance of 1.27 mm
    CPastePitchListCtrl& list = dlg->Rules();
    ASSERT_EQ(list.RowCount(), 2);
    ASSERT_TRUE(list.BeginEdit(1, 2));
    list.editText = "1.27";
    EXPECT_TRUE(list.EndEdit());
    ASSERT_EQ(dlg->RowCount(), 1);
    EXPECT_EQ(dlg->Row(0).rule, 2);
    list.Select(1);
    dlg->OnDeleteRule();
    EXPECT_EQ(dlg->WorkingCopy().size(), 1u);
    EXPECT_EQ(list.SelectedRule(), 0);
    EXPECT_EQ(dlg->RowCount(), 0);
    list.Select(-1);
    dlg->OnDeleteRule();
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"A rule must be selected."});
    // Cancel changes nothing.
    EXPECT_TRUE(dlg->OnCancel());
    EXPECT_EQ(rules.size(), 2u);
}
