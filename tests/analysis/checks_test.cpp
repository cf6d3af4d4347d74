/*
 * Pins down the registry of analysis checks and the objects its factory makes: which types and
 * names yield a check, their default values, and how values pass through the file and display
 * texts. Most tests create a check by type, hold it in a CheckPtr and compare its text, so a table
 * row gives the type and the expected result. File texts carry lengths in hexadecimal, display
 * texts in the current units. The fixture's design matters only for availability, which depends on
 * its apertures and layers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnalysisFixture.h"
#include "analysis/AnalysisCheck.h"
#include "apertures/ApShapes.h"
#include "core/Log.h"
#include "layers/LayerTypes.h"

namespace {

using CheckTest = AnalysisTest;
using CheckPtr = std::unique_ptr<CAnalysisCheck>;

// Walks the registry in row order without forcing and records each row that yields a check. That
// leaves 104 - 4 = 100 rows, and both a missing and an extra one show up in the comparison.
TEST_F(CheckTest, EveryRegistryRowMadeInOrderGivesOneHundredChecks)
{
    std::vector<int> made;
    for (int row = 0; row < kCheckTypeRows; ++row) {
        const tagCHECKTYPEROW& r = GetCheckTypeRow(row);
        // A row of type 0 ends the filled part of the table.
        if (r.type == 0)
            break;
        CheckPtr c(CreateAnalysisCheck(r.type, false));
        // A null result is expected for retired rows and is not a failure here; the final
        // comparison decides.
        if (!c)
            continue;
        EXPECT_STREQ(c->GetName(), r.name);
        EXPECT_EQ(c->checkType, r.type);
        EXPECT_EQ(c->selected, 0);
        EXPECT_EQ(c->applicable, 1);
        // The loop index counts from 0, the recorded row number from 1.
        made.push_back(row + 1);
    }
    // Rows 1-104 without the retired rows 39, 40, 43 and 44.
    std::vector<int> expected;
    for (int row = 1; row <= 104; ++row)
        if (row != 39 && row != 40 && row != 43 && row != 44)
            expected.push_back(row);
    EXPECT_EQ(made, expected);
}

// Separates two reasons for getting no check: a retired type is made when forced, whereas a type
// without a class gives null either way.
TEST_F(CheckTest, RetiredAndClasslessTypes)
{
    EXPECT_EQ(CheckPtr(CreateAnalysisCheck(43, false)), nullptr);
    CheckPtr forced(CreateAnalysisCheck(43, true));
    ASSERT_NE(forced, nullptr);
    auto* drc = dynamic_cast<CDrcCheck*>(forced.get());
    ASSERT_NE(drc, nullptr);
    EXPECT_STREQ(drc->GetName(), "Pad/Drill");
    EXPECT_EQ(drc->spacing, 0);
    for (int type : {51, 52, 44})
        EXPECT_TRUE(IsCheckTypeRetired(type)) << type;
    EXPECT_FALSE(IsCheckTypeRetired(32));
    // An unknown type is not reported as retired.
    EXPECT_FALSE(IsCheckTypeRetired(9999));
    for (int type : {0, 1, 2, 30, 31, 76, 77, 91, 102, 109, 110, 119, 120, 121, 125, 130, 131, -3})
        for (bool force : {false, true})
            EXPECT_EQ(CheckPtr(CreateAnalysisCheck(type, force)), nullptr) << type << " forced " << force;
    CheckPtr padPad(CreateAnalysisCheck(32, false));
    ASSERT_NE(padPad, nullptr);
    // typeid compares the exact class, where a dynamic_cast would also accept a class derived from
    // CDrcCheck. The reference must not be null, hence the ASSERT before it.
    EXPECT_EQ(typeid(*padPad), typeid(CDrcCheck));
    EXPECT_STREQ(padPad->GetName(), "Pad/Pad");
}

// The lookup is case-sensitive, so "pad/pad" does not find "Pad/Pad". Null and empty names give
// null instead of failing, and forcing helps only for a retired name.
TEST_F(CheckTest, ByNameExactlyAndTheFirstRow)
{
    for (bool force : {false, true}) {
        EXPECT_EQ(CheckPtr(CreateAnalysisCheckByName("pad/pad", force)), nullptr);
        EXPECT_EQ(CheckPtr(CreateAnalysisCheckByName("Mask Corner", force)), nullptr);
        EXPECT_EQ(CheckPtr(CreateAnalysisCheckByName("", force)), nullptr);
        EXPECT_EQ(CheckPtr(CreateAnalysisCheckByName(nullptr, force)), nullptr);
    }
    EXPECT_EQ(CheckPtr(CreateAnalysisCheckByName("Trace/Top Mask", false)), nullptr);
    CheckPtr retired(CreateAnalysisCheckByName("Trace/Top Mask", true));
    ASSERT_NE(retired, nullptr);
    EXPECT_EQ(retired->checkType, 51);
    CheckPtr starved(CreateAnalysisCheckByName("Starved Thermals", false));
    ASSERT_NE(dynamic_cast<CThermalStarvedCheck*>(starved.get()), nullptr);
}

// Lookups work on the registry alone, so they also answer for type 121, which the factory never
// makes. Types 81 and 82 share error type 82.
TEST_F(CheckTest, RegistryLookups)
{
    struct Case {
        int type;
        std::vector<int> errors;
        const char* name;
    } cases[] = {
        {35, {54, 55}, "Border"},
        {59, {59, 60}, "Mill Path"},
        {121, {122}, "Missing Elec Pad"},
        {104, {105}, "Net Short"},
        {105, {104}, "Net Open"},
        {113, {114}, "Bar Extension"},
        {81, {82}, "Top Mask Slivers"},
        {82, {82}, "Bot Mask Slivers"},
        {123, {124}, "Missing Mask Pad"},
        {127, {128}, "Missing Mask Pad"},
        {7777, {}, ""},
    };
    for (const Case& c : cases) {
        // Starts with a value that belongs to no case, which proves that the list is replaced and
        // not extended, even for the unknown type 7777.
        std::vector<int> errors{99};
        GetCheckErrorTypes(c.type, errors);
        EXPECT_EQ(errors, c.errors) << c.type;
        EXPECT_EQ(GetCheckTypeName(c.type), c.name) << c.type;
    }
}

// Index 133 is still inside the table and returns a row of type 0 without complaint. From 134 up,
// and below 0, an empty row comes back and the assumption count in the log rises, so a caller
// always gets a valid reference.
TEST_F(CheckTest, RowIndexAboveTheTableIsRefused)
{
    const long before = GetLogAssumeCount();
    EXPECT_EQ(GetCheckTypeRow(133).type, 0);
    EXPECT_EQ(GetLogAssumeCount(), before);
    EXPECT_EQ(GetCheckTypeRow(134).type, 0);
    EXPECT_EQ(GetCheckTypeRow(134).name, nullptr);
    EXPECT_GT(GetLogAssumeCount(), before);
    // The count is taken again so that the negative index must add an entry of its own.
    const long after = GetLogAssumeCount();
    EXPECT_EQ(GetCheckTypeRow(-1).type, 0);
    EXPECT_GT(GetLogAssumeCount(), after);
}

// Lengths are hexadecimal with 2540000 to the inch: 4f60 is 20320, or 0.008 inch, and 9ec is 2540,
// or 0.001 inch. Angles and percentages are decimal, and "n/a" stands for checks without a value
// in the file.
TEST_F(CheckTest, FactoryDefaults)
{
    struct Case {
        int type;
        std::string fileText;
    } cases[] = {
        {78, "4f60, 45"},  // 0.008 in, 45 degrees
        {79, "4f60"},
        {80, "27b0"},
        {81, "4f60"},
        {86, "4f60"},
        {87, "4f60"},
        {88, "4f60"},
        {89, "27b0"},
        {83, "4f60, 0"},
        {85, "50, 0"},
        {90, "9ec"},
        {28, "4f60"},
        {29, "4f60"},
        {3, "n/a"},
        {32, "0"},
        {38, "n/a"},
        {41, "Yes, Yes"},
        {42, "0, 0"},
        {57, "0, No"},
        {65, "n/a"},
        {66, "0, 0"},
        {95, "0"},
        {101, "n/a"},
        {104, ""},
        {111, "9ec"},
        {112, "6338"},
        {113, "4a6a"},
        {114, "3b88"},
        {115, "6338, 6338"},
        {116, "319c0, 319c0"},
        {117, "319c"},
        {118, "319c"},
    };
    for (const Case& c : cases) {
        CheckPtr check(CreateAnalysisCheck(c.type, false));
        ASSERT_NE(check, nullptr) << c.type;
        EXPECT_EQ(check->GetValueText(true), c.fileText) << c.type;
    }
}

// Type 104 has no value although its file text is empty rather than "n/a", so the text is no
// substitute for HasValue.
TEST_F(CheckTest, HasValueByFamilyAndType)
{
    struct Case {
        int type;
        bool has;
    } cases[] = {{3, false},  {28, true},   {29, true},   {32, true},  {38, false}, {45, false},
                 {55, false}, {59, false},  {65, false},  {73, false}, {74, false}, {75, true},
                 {95, true},  {101, false}, {104, false}, {111, true}, {78, true},  {90, true}};
    for (const Case& c : cases) {
        CheckPtr check(CreateAnalysisCheck(c.type, false));
        ASSERT_NE(check, nullptr) << c.type;
        EXPECT_EQ(check->HasValue(), c.has) << c.type;
    }
}

// Each case starts from a fresh check, so an expected text equal to the factory default means the
// input was rejected. A text with one part missing or out of range is refused as a whole: "4f60,
// 9999" leaves the angle at 45, and "10" alone sets neither value of type 42.
TEST_F(CheckTest, FileTextsReadBack)
{
    struct Case {
        int type;
        const char* text;
        std::string back;
    } cases[] = {
        {78, "4f60, 45.5", "4f60, 45.5"},  // the angle reads as it was written
        {78, "4f60, 30", "4f60, 30"},
        {78, "nonsense", "4f60, 45"},  // a text that does not match changes nothing
        {78, "4f60, 9999", "4f60, 45"},
        {32, "1a2b", "1a2b"},
        {32, "zz", "0"},
        {38, "ff", "n/a"},
        {41, "No, yes", "No, Yes"},
        {41, "n/a", "Yes, Yes"},
        {41, "Yes", "Yes, Yes"},
        {42, "10, 20", "10, 20"},
        {42, "10", "0, 0"},
        {57, "ff, Yes", "ff, Yes"},
        {57, "ff", "0, No"},
        {83, "a, b", "a, b"},
        {85, "75, 3", "75, 3"},
        {85, "75", "50, 0"},
        {115, "1, 2", "1, 2"},
        {117, "abc", "abc"},
        {28, "100", "100"},
        {104, "whatever", ""},
    };
    for (const Case& c : cases) {
        CheckPtr check(CreateAnalysisCheck(c.type, false));
        ASSERT_NE(check, nullptr) << c.type;
        check->SetValueText(c.text, true);
        EXPECT_EQ(check->GetValueText(true), c.back) << c.type << " " << c.text;
    }
    CheckPtr acid(CreateAnalysisCheck(78, false));
    acid->SetValueText("4f60, 45.5", true);
    auto* trap = dynamic_cast<CAcidTrapCheck*>(acid.get());
    ASSERT_NE(trap, nullptr);
    // The angle is stored in thousandths of a degree, which is how 45.5 survives as a whole
    // number.
    EXPECT_EQ(trap->angle, 45500);
    EXPECT_EQ(trap->size, 20320);
}

// Text goes in with labels and comes out in file form, which shows that both forms set the same
// fields.
TEST_F(CheckTest, DisplayTextsReadBack)
{
    CheckPtr plane(CreateAnalysisCheck(41, false));
    plane->SetValueText("Plated: No, NonPlated: Yes", false);
    EXPECT_EQ(plane->GetValueText(true), "No, Yes");
    // The check already holds No, Yes, so taking over the first value alone would be noticed.
    plane->SetValueText("Plated: Yes", false);  // no second value: unchanged
    EXPECT_EQ(plane->GetValueText(true), "No, Yes");

    CheckPtr starved(CreateAnalysisCheck(85, false));
    // Leading zeros from the editor's fixed places are dropped: 0070 and 02 are stored as 70 and
    // 2.
    starved->SetValueText("Percent: 0070, Clear: 02", false);
    EXPECT_EQ(starved->GetValueText(true), "70, 2");
    EXPECT_EQ(starved->GetRuleText(), "Clearance: 70% Tie Width, # Clear Spokes: 2");

    CheckPtr fresh(CreateAnalysisCheck(85, false));
    // A clear spoke count of 0, the default, is worded as All.
    EXPECT_EQ(fresh->GetRuleText(), "Clearance: 50% Tie Width, # Clear Spokes: All");
}

// The clone copies values and the selection, but its name comes from the registry: the renamed
// check yields a copy called "Pad/Top Silk" again. The copy belongs to the caller.
TEST_F(CheckTest, CloneKeepsFieldsAndTakesTheRegistryName)
{
    CheckPtr silk(CreateAnalysisCheck(57, false));
    auto* s = dynamic_cast<CDrcSilkCheck*>(silk.get());
    ASSERT_NE(s, nullptr);
    s->spacing = 1234;
    s->againstMask = 1;
    s->selected = 1;
    s->name = StringId("Renamed");
    CheckPtr copy(silk->Clone());
    auto* c = dynamic_cast<CDrcSilkCheck*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->spacing, 1234);
    EXPECT_EQ(c->againstMask, 1);
    EXPECT_EQ(c->selected, 1);
    EXPECT_STREQ(c->GetName(), "Pad/Top Silk");
}

// The empty design comes first: types 88, 89 and 111 are inactive there and 87 is active. Adding
// the SMT aperture and the passive layer then turns the three on.
TEST_F(CheckTest, AvailabilityNeedsSmtAperturesAndPassiveLayers)
{
    for (int type : {88, 89}) {
        CheckPtr smd(CreateAnalysisCheck(type, false));
        EXPECT_FALSE(smd->IsActive()) << type;
    }
    CheckPtr ep(CreateAnalysisCheck(111, false));
    EXPECT_FALSE(ep->IsActive());
    CheckPtr other(CreateAnalysisCheck(87, false));
    EXPECT_TRUE(other->IsActive());

    auto* smt = new CApRound(5000);
    smt->SetType(ApTypeSMT);
    m_apertures->SetAperture(10, smt);
    Layer(3)->SetType(LT_PASSIVE_ADD, false);
    // New checks are created after the design has changed, so the test does not rely on older
    // objects noticing it.
    for (int type : {88, 89, 111}) {
        CheckPtr c(CreateAnalysisCheck(type, false));
        EXPECT_TRUE(c->IsActive()) << type;
        // Clearing applicable switches a check off even when the design has all it needs.
        c->applicable = 0;
        EXPECT_FALSE(c->IsActive()) << type;
    }
}

}  // namespace
