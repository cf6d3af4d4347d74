// The texts that tell which layers a check works on, the digit masks of check values and the
// masked editor's mask and data of the design-rule checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AnalysisFixture.h"
#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/CheckTexts.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"

namespace {

// Fixes inches, four decimals and trailing zeros before each test, because masks and value texts
// depend on all three. Tests that switch to mils do so at their end, and the next SetUp sets
// inches again.
class CheckTextTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        GetDesignEnv().Units = kUnitInch;
        GetDesignEnv().Precision = 4;
        GetDesignEnv().NoTrailZeros = false;
    }
    // Assigns the two fields directly on a layer the fixture has already initialised. n counts
    // from 0, while the texts show n + 1.
    void Name(int n, int type, const char* name)
    {
        Layer(n)->Type = type;
        Layer(n)->LyrName = name;
    }
    std::string Text(const CAnalysisPass& pass, int checkType)
    {
        // The text depends on the type alone (and the silkscreen checks' mask switch).
        const CDrcCheck check(checkType);
        return pass.CheckLayerText(check);
    }
};

// The data text holds only the digits that fill the mask's # places, without the point. Values are
// whole numbers with 2540000 to the inch, so 12700 is 0.005.
TEST_F(CheckTextTest, ValueToMaskTextAlignsOnThePoint)
{
    EXPECT_EQ(DigitMaskOf(3, 4), "##.####");
    EXPECT_EQ(DigitMaskOf(0, 4), "0.####");
    EXPECT_EQ(DigitMaskOf(4, 2), "#####.##");
    EXPECT_EQ(DigitMaskOf(9, 3), "###");
    EXPECT_EQ(DigitMask(), "0.####");
    // Five thousandths of an inch.
    EXPECT_EQ(ValueToMaskText(12700, DigitMaskOf(3, 4)), "000050");
    // The 0 before the point is a fixed character of this mask, not a digit place, so the text has
    // four digits where the mask above takes six.
    EXPECT_EQ(ValueToMaskText(12700, DigitMaskOf(0, 4)), "0050");
    EXPECT_EQ(ValueToMaskText(12700, DigitMaskOf(3, 6)), "00005000");
    // Without trailing zeros the text is shorter than the mask: zeros fill the rest.
    GetDesignEnv().NoTrailZeros = true;
    // This mask takes three digits before the point and four after it: 000 and 0050. The last zero
    // must be there although the setting would drop it, or the digits would shift against the
    // mask.
    EXPECT_EQ(ValueToMaskText(12700, DigitMaskOf(1, 4)), "0000050");
}

// Mask and data belong together: the mask carries labels and places, the data just the characters
// for those places, run together in order.
TEST_F(CheckTextTest, EditorMasksAndDataOfTheDesignRuleChecks)
{
    CDrcCheck padPad(32);
    padPad.spacing = 25400;
    EXPECT_EQ(padPad.GetEditMask(), "Spacing: 0.####");
    EXPECT_EQ(padPad.GetEditData(), "0100");
    CDrcCheck back(32);
    // The text comes back with its labels and point, and 0.0100 inch reads as 25400 again.
    back.SetValueText("Spacing: 0.0100", false);
    EXPECT_EQ(back.spacing, 25400);

    CDrcDirectToPlaneCheck plane(41);
    // Only the second value is changed; the Y expected first is what the check holds from
    // construction.
    plane.nonPlated = 0;
    EXPECT_EQ(plane.GetEditMask(), "Plated: A, NonPlated: A");
    EXPECT_EQ(plane.GetEditData(), "YN");

    CDrcDrillToCopperCheck drill(42);
    drill.spacing = 12700;
    drill.nonPlatedSpacing = 20320;
    EXPECT_EQ(drill.GetEditMask(), "PTH: 0.####, NPTH: 0.####");
    // Two values of four digits each: 12700 gives 0050 and 20320 gives 0080.
    EXPECT_EQ(drill.GetEditData(), "00500080");

    CDrcSilkCheck silk(57);
    silk.spacing = 25400;
    EXPECT_EQ(silk.GetEditMask(), "Spacing: 0.####, Mask: AAA");
    // "No" is padded with a blank to fill the three places of AAA, so both answers have equal
    // length.
    EXPECT_EQ(silk.GetEditData(), "0100No ");
    silk.againstMask = 1;
    EXPECT_EQ(silk.GetEditData(), "0100Yes");
    silk.SetValueText("Spacing: 0.0100, Mask: No ", false);
    EXPECT_EQ(silk.againstMask, 0);

    // The same check object follows the new units at once: 25400 is 10.00 mil, which fills ###.##
    // as 01000.
    GetDesignEnv().Units = kUnitMil;
    GetDesignEnv().Precision = 2;
    EXPECT_EQ(padPad.GetEditMask(), "Spacing: ###.##");
    EXPECT_EQ(padPad.GetEditData(), "01000");
}

// Runs the factory defaults of types 111 to 118 through the editor form. Types 115 and 116 hold
// two values, so their data is eight digits long.
TEST_F(CheckTextTest, EditorMasksAndDataOfTheEmbeddedPassiveChecks)
{
    struct Case {
        int type;
        const char* mask;
        const char* data;
    } cases[] = {
        {111, "Tolerance: 0.####", "0010"},
        {112, "Overlap: 0.####", "0100"},
        {113, "Extension: 0.####", "0075"},
        {114, "Width: 0.####", "0060"},
        {115, "Width: 0.####,  Height: 0.####", "01000100"},
        {116, "Width: 0.####,  Height: 0.####", "08000800"},
        {117, "Spacing: 0.####", "0050"},
        {118, "Spacing: 0.####", "0050"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CAnalysisCheck> check(CreateAnalysisCheck(c.type, true));
        // Ends the test on a type that cannot be made, since the next lines dereference the check.
        ASSERT_NE(check, nullptr) << c.type;
        EXPECT_EQ(check->GetEditMask(), c.mask) << c.type;
        EXPECT_EQ(check->GetEditData(), c.data) << c.type;
    }
    // What the editor gives back is read from its display form, the labels dropped.
    std::unique_ptr<CAnalysisCheck> size(CreateAnalysisCheck(115, true));
    size->SetValueText("Width: 0.0200,  Height: 0.0300", false);
    // The factory returns the base class; the cast reaches the fields and also proves which class
    // type 115 gets.
    auto* ep = dynamic_cast<CEPCheck*>(size.get());
    ASSERT_NE(ep, nullptr);
    // 0.0200 inch times 2540000 is 50800, and 0.0300 gives 76200.
    EXPECT_EQ(ep->value, 50800);
    EXPECT_EQ(ep->height, 76200);
    std::unique_ptr<CAnalysisCheck> tolerance(CreateAnalysisCheck(111, true));
    tolerance->SetValueText("Tolerance: 0.0020", false);
    EXPECT_EQ(dynamic_cast<CEPCheck*>(tolerance.get())->value, 5080);
    GetDesignEnv().Units = kUnitMil;
    GetDesignEnv().Precision = 2;
    EXPECT_EQ(tolerance->GetEditMask(), "Tolerance: ###.##");
    // 0.0020 inch was stored as 5080, which is 2.00 mil.
    EXPECT_EQ(tolerance->GetEditData(), "00200");
}

TEST_F(CheckTextTest, EditorMasksAndDataOfTheFabricationChecks)
{
    std::unique_ptr<CAnalysisCheck> copper(CreateAnalysisCheck(79, true));
    std::unique_ptr<CAnalysisCheck> isolated(CreateAnalysisCheck(86, true));
    std::unique_ptr<CAnalysisCheck> trap(CreateAnalysisCheck(78, true));
    std::unique_ptr<CAnalysisCheck> bridge(CreateAnalysisCheck(83, true));
    std::unique_ptr<CAnalysisCheck> starved(CreateAnalysisCheck(85, true));
    std::unique_ptr<CAnalysisCheck> registration(CreateAnalysisCheck(90, true));
    ASSERT_TRUE(copper && isolated && trap && bridge && starved && registration);
    // A cast to a reference throws when the class is not the expected one, so no null test is
    // needed. The tolerances are set to 0.001 and 0.005 inch, which appear below as 0010 and 0050.
    dynamic_cast<CSolderBridgeCheck&>(*bridge).tolerance = 2540;
    dynamic_cast<CDFFLyr2LyrRegCheck&>(*registration).tolerance = 12700;
    // The pointers are borrowed from the owners above, which outlive the table. In two masks a
    // backslash stands before a label; the text read back further down has the plain label.
    struct Case {
        CAnalysisCheck* check;
        const char* mask;
        const char* data;
    } cases[] = {
        {copper.get(), "Size: 0.####", "0080"},
        {isolated.get(), "Over Etch: 0.####", "0080"},
        {trap.get(), "Size: 0.####, \\Angle: ##", "008045"},
        {bridge.get(), "Bridge Dist: 0.####, Pos Tol: 0.####", "00800010"},
        {starved.get(), "Percent: ####, \\Clear: ##", "0050, 00"},
        {registration.get(), "Tolerance: 0.####", "0050"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.check->GetEditMask(), c.mask) << c.check->checkType;
        EXPECT_EQ(c.check->GetEditData(), c.data) << c.check->checkType;
    }
    // What the editor gives back reads as the value.
    trap->SetValueText("Size: 0.0100, Angle: 30", false);
    EXPECT_EQ(trap->GetEditData(), "010030");
}

// One small board is used for all texts: two outer and two inner copper layers, a top mask and a
// drill layer. There is no bottom mask, so texts that need one show a placeholder.
TEST_F(CheckTextTest, LayerTextsOfAPass)
{
    Name(0, LT_TOP, "TOP");
    Name(1, LT_INNER, "IN2");
    Name(2, LT_INNER, "IN3");
    Name(3, LT_BOTTOM, "BOT");
    Name(4, LT_MASK_TOP, "SMT");
    Name(5, LT_NC, "DRILL");
    CAnalysisPass pass;
    // Nothing selected.
    EXPECT_EQ(Text(pass, 32), "<none selected>");
    // Placeholders differ by cause: "not selected" for a layer the pass should name, "not defined"
    // for one the design lacks.
    EXPECT_EQ(Text(pass, 4), "<not selected>/<not selected>");
    EXPECT_EQ(Text(pass, 95), "<not selected>");
    EXPECT_EQ(Text(pass, 39), "<not selected>");
    EXPECT_EQ(Text(pass, 54), "<not selected>/<not defined>");
    EXPECT_EQ(Text(pass, 111), "<not defined>");
    EXPECT_EQ(Text(pass, 6), "<All Conductive>");
    EXPECT_EQ(Text(pass, 30), "");

    // Indexes from 0: layers 0 and 3 appear as L1 and L4, and drill layer 5 as L6.
    pass.layers = {0, 3};
    pass.drillLayer = 5;
    EXPECT_EQ(Text(pass, 95), "L1:TOP & L4:BOT");
    // With the same two layers type 95 lists both names, while type 32 only says that there are
    // several.
    EXPECT_EQ(Text(pass, 32), "<Multiple Conductive>");
    EXPECT_EQ(Text(pass, 49), "L1:TOP/L5:SMT");
    // The bottom copper is found, but no layer has the bottom mask type.
    EXPECT_EQ(Text(pass, 50), "L4:BOT/<not defined>");
    EXPECT_EQ(Text(pass, 40), "<Multiple Conductive>/L6:DRILL");
    EXPECT_EQ(Text(pass, 7), "L6:DRILL");
    EXPECT_EQ(Text(pass, 100), "L5:SMT & <not defined>");
    EXPECT_EQ(Text(pass, 104), "<no external nets>");
    EXPECT_EQ(Text(pass, 26), "L6:DRILL : <Multiple Conductive>/<Top Mask>");
    // With a single layer left, type 33 shows its name where several would give the collective
    // text.
    pass.layers = {3};
    EXPECT_EQ(Text(pass, 95), "L4:BOT");
    EXPECT_EQ(Text(pass, 33), "L4:BOT");
    EXPECT_EQ(Text(pass, 88), "<No SMT Apertures Defined>");
}

}  // namespace
