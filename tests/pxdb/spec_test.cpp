// Requirement sets and their entries: the kinds and their defaults, finding and removing entries
// and properties, and the word tables.
#include <gtest/gtest.h>

#include <string>

#include "core/Log.h"
#include "core/Session.h"
#include "pxdb/stackup/Spec.h"

using namespace pxdb;

namespace {

const char* Word(STRID id) { return id ? StringPtr(id) : ""; }

TEST(SpecEntryTest, EveryKindWithItsNameAndTypeList)
{
    struct Case {
        int kind;
        const char* name;
        int types;
        const char* fourth;
    } const cases[] = {
        {0, "Backdrill", 4, "OTHER"},
        {1, "Compliance", 6, "REACH"},
        {2, "Conductor", 7, "SURFACE _ROUGHNESS_TREATED"},
        {3, "Dielectric", 7, "GLASS_STYLE"},
        {4, "General", 6, "INSTRUCTION"},
        {5, "Impedance", 6, "REF_PLANE_LAYER_ID"},
        {6, "Technology", 6, "HDI"},
        {7, "Temperature", 4, "OTHER"},
        {8, "Tool", 7, "FLATNOSE"},
        {9, "V_Cut", 4, "OTHER"},
    };
    for (const Case& c : cases) {
        CSpec spec;
        CSpecEntry* e = spec.AddEntry(c.kind, 0);
        ASSERT_NE(e, nullptr) << c.kind;
        EXPECT_EQ(e->GetKind(), c.kind);
        EXPECT_STREQ(e->GetKindName(), c.name);
        EXPECT_EQ(e->allowedTypes.GetCount(), c.types) << c.name;
        EXPECT_STREQ(Word(e->GetAllowedType(3)), c.fourth) << c.name;
    }
    EXPECT_STREQ(SpecKindName(10), "Undefined");
    EXPECT_STREQ(SpecKindName(-1), "Undefined");
}

TEST(SpecEntryTest, KindOutsideTheTableAddsNothing)
{
    CSpec spec;
    EXPECT_EQ(spec.AddEntry(10, StringId("OTHER")), nullptr);
    EXPECT_EQ(spec.AddEntry(-1, 0), nullptr);
    EXPECT_TRUE(spec.entries.IsEmpty());
}

TEST(SpecEntryTest, DefaultsOfTheKindsWithFieldsOfTheirOwn)
{
    CImpedanceSpecEntry imp;
    EXPECT_STREQ(Word(imp.type), "IMPEDANCE");
    EXPECT_STREQ(Word(imp.transmission), "SINGLE_ENDED");
    EXPECT_STREQ(Word(imp.structure), "STRIPLINE");
    CSpec spec;
    // The type given to AddEntry replaces the impedance entry's own.
    EXPECT_STREQ(Word(spec.AddEntry(kSpecImpedance, StringId("LINEWIDTH"))->type), "LINEWIDTH");
    EXPECT_EQ(spec.AddEntry(kSpecImpedance, 0)->type, 0u);
    auto* gen = static_cast<CGeneralSpecEntry*>(spec.AddEntry(kSpecGeneral, 0));
    EXPECT_FALSE(gen->HasColor());
    EXPECT_EQ(static_cast<unsigned>(gen->color), 0xa0a0a0a0u);
    EXPECT_EQ(static_cast<CToolSpecEntry*>(spec.AddEntry(kSpecTool, 0))->toolProperty, 0u);
}

TEST(SpecEntryTest, ColourNamesIgnoreCaseAndUnknownNamesLeaveNone)
{
    CGeneralSpecEntry gen;
    gen.SetColorName("Green");
    EXPECT_EQ(gen.color, -static_cast<int>(StringId("GREEN")));
    gen.SetColorName("Magenta");
    EXPECT_FALSE(gen.HasColor());
    EXPECT_EQ(ColorNameToId("gray"), StringId("GRAY"));
    EXPECT_EQ(ColorNameToId("GREY"), 0u);
}

TEST(SpecEntryTest, AllowedTypePastTheEndIsReportedAndNone)
{
    ResetSession();
    CVCutSpecEntry e;
    EXPECT_EQ(e.GetAllowedType(4), 0u);
    EXPECT_EQ(e.GetAllowedType(-1), 0u);
    EXPECT_EQ(GetLogAssumeCount(), 2);
    ResetSession();
}

TEST(SpecTest, FindEntryTakesAnyTypeForZeroAndAddsWhenAsked)
{
    CSpec spec;
    const STRID material = StringId("MATERIAL");
    CSpecEntry* thermal = spec.AddEntry(kSpecGeneral, StringId("THERMAL"));
    EXPECT_EQ(spec.FindEntry(kSpecGeneral, 0, false), thermal);
    EXPECT_EQ(spec.FindEntry(kSpecGeneral, material, false), nullptr);
    CSpecEntry* made = spec.FindEntry(kSpecGeneral, material, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, material);
    EXPECT_EQ(spec.FindEntry(kSpecGeneral, material, false), made);
    EXPECT_EQ(spec.entries.GetCount(), 2);
}

TEST(SpecTest, FindPropertyMatchesTheTypeExactly)
{
    CSpec spec;
    const STRID width = StringId("Minimum Line Width");
    CSpecEntry* untyped = spec.AddEntry(kSpecGeneral, 0);
    CSpecProperty p;
    p.name = width;
    untyped->AddProperty(p);
    // A type of 0 is no wildcard here: only the untyped entry matches it.
    EXPECT_NE(spec.FindProperty(kSpecGeneral, 0, width, false), nullptr);
    const STRID other = StringId("OTHER");
    EXPECT_EQ(spec.FindProperty(kSpecGeneral, other, width, false), nullptr);
    CSpecProperty* made = spec.FindProperty(kSpecGeneral, other, width, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, width);
    EXPECT_FALSE(IsSpecSet(made->value));
    EXPECT_EQ(spec.entries.GetCount(), 2);
    EXPECT_EQ(spec.FindProperty(kSpecGeneral, other, width, false), made);
}

TEST(SpecTest, RemoveEntriesByKindAndType)
{
    CSpec spec;
    spec.AddEntry(kSpecGeneral, StringId("INSTRUCTION"));
    spec.AddEntry(kSpecGeneral, StringId("MATERIAL"));
    spec.AddEntry(kSpecCompliance, StringId("ROHS"));
    spec.AddEntry(kSpecGeneral, StringId("INSTRUCTION"));
    spec.RemoveEntries(kSpecGeneral, StringId("INSTRUCTION"));
    ASSERT_EQ(spec.entries.GetCount(), 2);
    EXPECT_STREQ(Word(spec.entries.GetHead()->value->type), "MATERIAL");
    spec.RemoveEntries(kSpecGeneral, 0);
    ASSERT_EQ(spec.entries.GetCount(), 1);
    EXPECT_EQ(spec.entries.GetHead()->value->GetKind(), kSpecCompliance);
}

TEST(SpecTest, ImpedanceAndCouponSpecifications)
{
    CSpec spec;
    EXPECT_FALSE(spec.HasImpedanceEntry());
    EXPECT_FALSE(spec.IsCouponSpec());
    spec.AddEntry(kSpecGeneral, StringId("Propagated D Coupon"));
    EXPECT_TRUE(spec.IsCouponSpec());
    spec.AddEntry(kSpecImpedance, 0);
    EXPECT_TRUE(spec.HasImpedanceEntry());
    CSpec other;
    other.AddEntry(kSpecImpedance, 0);
    other.AddEntry(kSpecGeneral, StringId("Z Coupon"));
    EXPECT_FALSE(other.IsCouponSpec());  // only the first entry counts
}

TEST(SpecWordsTest, Units)
{
    struct Case {
        const char* text;
        int code;
    } const cases[] = {{"mm", 1},      {"MICRON", 2},    {"Inch", 3},   {"mho/cm", 5}, {"CELCIUS", 7},
                       {"CELSIUS", 0}, {"FARANHEIT", 8}, {"other", 19}, {"", 0},       {"UNDEFINED", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseUnit(c.text), c.code) << c.text;
    EXPECT_STREQ(UnitName(4), "OHMS");
    EXPECT_STREQ(UnitName(0), "UNDEFINED");
    EXPECT_STREQ(UnitName(20), "UNDEFINED");
}

TEST(SpecWordsTest, TransmissionAndStructure)
{
    EXPECT_EQ(TransmissionIndex("EDGE_COUPLED"), 2);
    EXPECT_EQ(TransmissionIndex("single_ended"), 0);  // compared as ids, so case counts
    EXPECT_STREQ(TransmissionAbbrev(TransmissionIndex("BROADSIDE_COUPLED")), "B");
    EXPECT_STREQ(TransmissionName(7), "OTHER");
    EXPECT_EQ(StructureIndex("MICROSTRIP_MASK_COVERED"), 5);
    EXPECT_STREQ(StructureAbbrev(5), "MMC");
    EXPECT_STREQ(StructureAbbrev(11), "CWDMC");
    EXPECT_STREQ(StructureName(11), "COPLANAR_WAVEGUIDE_DUAL_MASK_COVERED");
    EXPECT_STREQ(StructureAbbrev(0), "OT");
    EXPECT_EQ(StructureIndex(StringId("NOT_A_STRUCTURE")), 0);
}

TEST(SpecWordsTest, GeneralAndComplianceTypes)
{
    EXPECT_EQ(GeneralTypeIndex("INSTRUCTION"), 3);
    EXPECT_EQ(GeneralTypeIndex("Z Coupon"), 6);
    EXPECT_EQ(GeneralTypeIndex(STRID(0)), 6);
    EXPECT_STREQ(GeneralTypeName(4), "STANDARD");
    EXPECT_STREQ(GeneralTypeName(6), "<Unknown>");
    EXPECT_EQ(ComplianceTypeIndex("HALOGEN_FREE"), 4);
    EXPECT_STREQ(ComplianceTypeName(5), "OTHER");
    EXPECT_STREQ(ComplianceTypeName(-1), "<Unknown>");
}

}  // namespace
