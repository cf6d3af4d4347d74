// Requirement sets and their entries: the kinds and their defaults, finding and removing entries
// and properties, and the word tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Log.h"
#include "core/Session.h"
#include "pxdb/stackup/ReqSet.h"

using namespace pxdb;

namespace {

// Id 0 stands for no string. It is turned into an empty text here so that EXPECT_STREQ has
// something to compare.
const char* Word(STRID id) { return id ? StringPtr(id) : ""; }

TEST(ReqSetEntryTest, EveryKindWithItsNameAndTypeList)
{
    // Each row holds the kind number, its name, the length of its list of allowed types and the
    // fourth word of that list.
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
        CReqSet reqSet;
        // The type 0 means that no type is given; the list of allowed types is filled from the
        // kind alone.
        CReqSetEntry* e = reqSet.AddEntry(c.kind, 0);
        ASSERT_NE(e, nullptr) << c.kind;
        EXPECT_EQ(e->GetKind(), c.kind);
        EXPECT_STREQ(e->GetKindName(), c.name);
        EXPECT_EQ(e->allowedTypes.GetCount(), c.types) << c.name;
        // The index counts from zero. Every list has at least four words, so 3 is valid for each
        // kind.
        EXPECT_STREQ(Word(e->GetAllowedType(3)), c.fourth) << c.name;
    }
    // Kinds run from 0 to 9, so 10 and -1 are the nearest values outside on either side.
    EXPECT_STREQ(ReqSetKindName(10), "Undefined");
    EXPECT_STREQ(ReqSetKindName(-1), "Undefined");
}

TEST(ReqSetEntryTest, KindOutsideTheTableAddsNothing)
{
    CReqSet reqSet;
    // A kind outside the table gives null and leaves the set unchanged, even with a type that
    // other kinds allow. Callers have to check before using the entry.
    EXPECT_EQ(reqSet.AddEntry(10, StringId("OTHER")), nullptr);
    EXPECT_EQ(reqSet.AddEntry(-1, 0), nullptr);
    EXPECT_TRUE(reqSet.entries.IsEmpty());
}

TEST(ReqSetEntryTest, DefaultsOfTheKindsWithFieldsOfTheirOwn)
{
    // Built directly, without AddEntry, so these values come from the constructor.
    CImpedanceReqSetEntry imp;
    EXPECT_STREQ(Word(imp.type), "IMPEDANCE");
    EXPECT_STREQ(Word(imp.transmission), "SINGLE_ENDED");
    EXPECT_STREQ(Word(imp.structure), "STRIPLINE");
    CReqSet reqSet;
    // The type given to AddEntry replaces the impedance entry's own; none keeps it.
    EXPECT_STREQ(Word(reqSet.AddEntry(kReqSetImpedance, StringId("LINEWIDTH"))->type), "LINEWIDTH");
    EXPECT_STREQ(Word(reqSet.AddEntry(kReqSetImpedance, 0)->type), "IMPEDANCE");
    // A general entry has no type of its own to fall back on, so here 0 remains 0.
    EXPECT_EQ(reqSet.AddEntry(kReqSetGeneral, 0)->type, 0u);
    // The cast is valid because the kind passed to AddEntry decides which class is created.
    auto* gen = static_cast<CGeneralReqSetEntry*>(reqSet.AddEntry(kReqSetGeneral, 0));
    EXPECT_FALSE(gen->HasColor());
    // This value marks a colour that was never set. It is compared as unsigned because it does not
    // fit a signed int.
    EXPECT_EQ(static_cast<unsigned>(gen->color), 0xa0a0a0a0u);
    EXPECT_EQ(static_cast<CToolReqSetEntry*>(reqSet.AddEntry(kReqSetTool, 0))->toolProperty, 0u);
}

TEST(ReqSetEntryTest, ColourNamesIgnoreCaseAndUnknownNamesLeaveNone)
{
    CGeneralReqSetEntry gen;
    gen.SetColorName("Green");
    // A named colour is stored as the negated id of its upper-case name, so the sign has to be
    // turned back before the name can be looked up.
    EXPECT_EQ(gen.color, -static_cast<int>(StringId("GREEN")));
    gen.SetColorName("Magenta");
    // An unknown name clears the green set before it; the old colour is not kept.
    EXPECT_FALSE(gen.HasColor());
    EXPECT_EQ(ColorNameToId("gray"), StringId("GRAY"));
    // Only the spelling with an A is in the table. Case is ignored but spelling is not, and an
    // unknown name gives 0.
    EXPECT_EQ(ColorNameToId("GREY"), 0u);
}

TEST(ReqSetEntryTest, AllowedTypePastTheEndIsReportedAndNone)
{
    // Starts the assume count at zero, since the check below compares it with an absolute number.
    ResetSession();
    CVCutReqSetEntry e;
    // This kind has four types, so 4 is the first index past the end. Each bad index returns 0 and
    // logs one assume, two in all.
    EXPECT_EQ(e.GetAllowedType(4), 0u);
    EXPECT_EQ(e.GetAllowedType(-1), 0u);
    EXPECT_EQ(GetLogAssumeCount(), 2);
    ResetSession();
}

TEST(ReqSetTest, FindEntryTakesAnyTypeForZeroAndAddsWhenAsked)
{
    CReqSet reqSet;
    const STRID material = StringId("MATERIAL");
    CReqSetEntry* thermal = reqSet.AddEntry(kReqSetGeneral, StringId("THERMAL"));
    // Type 0 is a wildcard here and finds the thermal entry.
    EXPECT_EQ(reqSet.FindEntry(kReqSetGeneral, 0, false), thermal);
    // Without leave to add, a type that is not there gives null and the set is left alone.
    EXPECT_EQ(reqSet.FindEntry(kReqSetGeneral, material, false), nullptr);
    // With the last argument true, a failed search adds an entry of the wanted kind and type and
    // returns it.
    CReqSetEntry* made = reqSet.FindEntry(kReqSetGeneral, material, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, material);
    EXPECT_EQ(reqSet.FindEntry(kReqSetGeneral, material, false), made);
    // The thermal entry and the one made. The later search found the made entry and did not add
    // another.
    EXPECT_EQ(reqSet.entries.GetCount(), 2);
}

TEST(ReqSetTest, FindPropertyMatchesTheTypeExactly)
{
    CReqSet reqSet;
    const STRID width = StringId("Minimum Line Width");
    CReqSetEntry* untyped = reqSet.AddEntry(kReqSetGeneral, 0);
    CReqSetProperty p;
    p.name = width;
    untyped->AddProperty(p);
    // A type of 0 is no wildcard here: only the untyped entry matches it.
    EXPECT_NE(reqSet.FindProperty(kReqSetGeneral, 0, width, false), nullptr);
    const STRID other = StringId("OTHER");
    // An untyped entry holds this very property, yet a search for another type does not fall back
    // on it.
    EXPECT_EQ(reqSet.FindProperty(kReqSetGeneral, other, width, false), nullptr);
    // Adding works on both levels: no entry of type OTHER exists yet, so the entry is made first
    // and then the property inside it.
    CReqSetProperty* made = reqSet.FindProperty(kReqSetGeneral, other, width, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, width);
    // The new property has its name, but its value still holds the unset mark. Check with
    // IsReqSetSet before using the number.
    EXPECT_FALSE(IsReqSetSet(made->value));
    EXPECT_EQ(reqSet.entries.GetCount(), 2);
    EXPECT_EQ(reqSet.FindProperty(kReqSetGeneral, other, width, false), made);
}

TEST(ReqSetTest, RemoveEntriesByKindAndType)
{
    CReqSet reqSet;
    // The two INSTRUCTION entries stand first and last, with others between them, so removal has
    // to go through the whole list and not stop at the first match.
    reqSet.AddEntry(kReqSetGeneral, StringId("INSTRUCTION"));
    reqSet.AddEntry(kReqSetGeneral, StringId("MATERIAL"));
    reqSet.AddEntry(kReqSetCompliance, StringId("ROHS"));
    reqSet.AddEntry(kReqSetGeneral, StringId("INSTRUCTION"));
    reqSet.RemoveEntries(kReqSetGeneral, StringId("INSTRUCTION"));
    ASSERT_EQ(reqSet.entries.GetCount(), 2);
    EXPECT_STREQ(Word(reqSet.entries.GetHead()->value->type), "MATERIAL");
    // Type 0 matches any type, as it does in FindEntry, so all remaining entries of this kind go,
    // while other kinds stay.
    reqSet.RemoveEntries(kReqSetGeneral, 0);
    ASSERT_EQ(reqSet.entries.GetCount(), 1);
    EXPECT_EQ(reqSet.entries.GetHead()->value->GetKind(), kReqSetCompliance);
}

TEST(ReqSetTest, ImpedanceAndCouponSpecifications)
{
    CReqSet reqSet;
    EXPECT_FALSE(reqSet.HasImpedanceEntry());
    EXPECT_FALSE(reqSet.IsCouponReqSet());
    reqSet.AddEntry(kReqSetGeneral, StringId("Propagated D Coupon"));
    EXPECT_TRUE(reqSet.IsCouponReqSet());
    reqSet.AddEntry(kReqSetImpedance, 0);
    // The impedance entry is second in the list and is still found; unlike the coupon check, this
    // one looks past the first entry.
    EXPECT_TRUE(reqSet.HasImpedanceEntry());
    CReqSet other;
    other.AddEntry(kReqSetImpedance, 0);
    other.AddEntry(kReqSetGeneral, StringId("Z Coupon"));
    EXPECT_FALSE(other.IsCouponReqSet());  // only the first entry counts
}

TEST(ReqSetWordsTest, Units)
{
    // Case is ignored, but the spelling has to be the table's own. An unknown word, an empty text
    // and UNDEFINED all give 0, so the code alone cannot tell a bad word from a missing one.
    struct Case {
        const char* text;
        int code;
    } const cases[] = {{"mm", 1},      {"MICRON", 2},    {"Inch", 3},   {"mho/cm", 5}, {"CELCIUS", 7},
                       {"CELSIUS", 0}, {"FARANHEIT", 8}, {"other", 19}, {"", 0},       {"UNDEFINED", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseUnit(c.text), c.code) << c.text;
    EXPECT_STREQ(UnitName(4), "OHMS");
    EXPECT_STREQ(UnitName(0), "UNDEFINED");
    // The last code is 19, so 20 is past the end and answers like 0.
    EXPECT_STREQ(UnitName(20), "UNDEFINED");
}

TEST(ReqSetWordsTest, TransmissionAndStructure)
{
    EXPECT_EQ(TransmissionIndex("EDGE_COUPLED"), 2);
    // Index 0 is the answer for a word that is not found.
    EXPECT_EQ(TransmissionIndex("single_ended"), 0);  // compared as ids, so case counts
    EXPECT_STREQ(TransmissionAbbrev(TransmissionIndex("BROADSIDE_COUPLED")), "B");
    // An index past the end gives the name OTHER, so the result can be used without a null check.
    EXPECT_STREQ(TransmissionName(7), "OTHER");
    EXPECT_EQ(StructureIndex("MICROSTRIP_MASK_COVERED"), 5);
    // The index is the shared key: a word gives 5, and 5 gives the abbreviation. The lists of
    // words, names and abbreviations have to stay in the same order.
    EXPECT_STREQ(StructureAbbrev(5), "MMC");
    EXPECT_STREQ(StructureAbbrev(11), "CWDMC");
    EXPECT_STREQ(StructureName(11), "COPLANAR_WAVEGUIDE_DUAL_MASK_COVERED");
    // 0, the index of an unknown structure, has an abbreviation of its own.
    EXPECT_STREQ(StructureAbbrev(0), "OT");
    EXPECT_EQ(StructureIndex(StringId("NOT_A_STRUCTURE")), 0);
}

TEST(ReqSetWordsTest, GeneralAndComplianceTypes)
{
    EXPECT_EQ(GeneralTypeIndex("INSTRUCTION"), 3);
    EXPECT_EQ(GeneralTypeIndex("Z Coupon"), 6);
    // The cast makes the zero a string id and not a null pointer. No id and an unknown word both
    // give 6, one past the last named type.
    EXPECT_EQ(GeneralTypeIndex(STRID(0)), 6);
    EXPECT_STREQ(GeneralTypeName(4), "STANDARD");
    EXPECT_STREQ(GeneralTypeName(6), "<Unknown>");
    EXPECT_EQ(ComplianceTypeIndex("HALOGEN_FREE"), 4);
    EXPECT_STREQ(ComplianceTypeName(5), "OTHER");
    // The name lookups accept an index outside their table and answer with a fixed text, so the
    // result of a failed search can be passed straight on.
    EXPECT_STREQ(ComplianceTypeName(-1), "<Unknown>");
}

}  // namespace

TEST(ReqSetEntryTest, ACopyHoldsEveryFieldOfItsKindAndOwnsItsProperties)
{
    CReqSet reqSet;
    // Each kind gets values that differ from its defaults, so a copy that only ran the constructor
    // of the right class would not pass.
    auto* imp = static_cast<CImpedanceReqSetEntry*>(reqSet.AddEntry(kReqSetImpedance, StringId("LINEWIDTH")));
    imp->transmission = StringId("EDGE_COUPLED");
    imp->structure = StringId("MICROSTRIP_NO_MASK");
    imp->comment = StringId("note");
    CReqSetProperty p;
    p.value = 0.1;
    p.unit = kReqSetUnitMM;
    imp->AddProperty(p);
    auto* gen = static_cast<CGeneralReqSetEntry*>(reqSet.AddEntry(kReqSetGeneral, StringId("MATERIAL")));
    gen->SetColorName("RED");
    auto* tool = static_cast<CToolReqSetEntry*>(reqSet.AddEntry(kReqSetTool, StringId("LASER")));
    tool->toolProperty = StringId("DIAMETER");
    for (CReqSetEntry* e : reqSet.entries) {
        // The copy is a new object that belongs to the caller, hence the unique_ptr.
        std::unique_ptr<CReqSetEntry> copy(CopyReqSetEntry(*e));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetKind(), e->GetKind());
        EXPECT_EQ(copy->type, e->type);
        EXPECT_EQ(copy->comment, e->comment);
        EXPECT_EQ(copy->allowedTypes.GetCount(), e->allowedTypes.GetCount());
        ASSERT_EQ(copy->properties.GetCount(), e->properties.GetCount());
        // Only the impedance entry was given a property; the lists of the other two are empty and
        // have no head to read.
        if (!e->properties.IsEmpty()) {
            // Different addresses with equal contents: the copy has its own property objects, so
            // either entry can be deleted without touching the other.
            EXPECT_NE(copy->properties.GetHead()->value, e->properties.GetHead()->value);
            EXPECT_EQ(*copy->properties.GetHead()->value, *e->properties.GetHead()->value);
        }
    }
    // The loop sees entries through the base class and cannot reach the fields of a single kind.
    // Those are checked here, one kind at a time, after a cast.
    std::unique_ptr<CReqSetEntry> i(CopyReqSetEntry(*imp));
    EXPECT_EQ(static_cast<CImpedanceReqSetEntry*>(i.get())->transmission, imp->transmission);
    EXPECT_EQ(static_cast<CImpedanceReqSetEntry*>(i.get())->structure, imp->structure);
    std::unique_ptr<CReqSetEntry> g(CopyReqSetEntry(*gen));
    EXPECT_EQ(static_cast<CGeneralReqSetEntry*>(g.get())->color, gen->color);
    std::unique_ptr<CReqSetEntry> t(CopyReqSetEntry(*tool));
    EXPECT_EQ(static_cast<CToolReqSetEntry*>(t.get())->toolProperty, tool->toolProperty);
}
