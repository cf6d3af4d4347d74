// The stack-up tree: references to requirement sets, the default requirement set of an element,
// and the where-measured words.
#include <gtest/gtest.h>

#include "pxdb/stackup/StackupModel.h"

using namespace pxdb;

namespace {

struct Tree {
    Tree()
    {
        group = new CStackupGroup("Core", 0, 0, 0, nullptr);
        stackup.groups.AddTail(group);
        for (const char* n : {"L1", "L2"}) {
            auto* l = new CStackupLayer(n, 1000, 0, 0, group->layers.GetCount() + 1, nullptr);
            group->layers.AddTail(l);
            layers[group->layers.GetCount() - 1] = l;
        }
    }
    ~Tree() { specs.DeleteAllObjects(); }
    CStackup stackup{"Board", 157480, 0, 0, kMeasuredLaminate, "made here"};
    CStackupGroup* group;
    CStackupLayer* layers[2] = {};
    TList<CSpec*> specs;
};

TEST(StackupModelTest, ConstructorsInternTheNameAndKeepTheComment)
{
    CStackupLayer nameless(nullptr, 5, 1, 2, 3, nullptr);
    EXPECT_EQ(nameless.name, 0u);
    EXPECT_EQ(nameless.comment, "");
    EXPECT_EQ(nameless.sequence, 3);
    Tree t;
    EXPECT_EQ(t.stackup.name, StringId("Board"));
    EXPECT_EQ(t.stackup.comment, "made here");
    EXPECT_EQ(t.stackup.FirstGroup(), t.group);
}

TEST(StackupModelTest, RemovingASpecificationFromTheStackupClearsTheWholeTree)
{
    Tree t;
    CSpec* spec = FindSpec(t.specs, StringId("Shared"), true);
    t.group->specs.AddTail(spec);
    t.layers[0]->specs.AddTail(spec);
    t.layers[1]->specs.AddTail(spec);
    EXPECT_TRUE(t.stackup.IsSpecReferenced(spec));
    // The stack-up itself had no reference: false, yet every reference below is gone.
    EXPECT_FALSE(t.stackup.RemoveSpecRef(spec));
    EXPECT_FALSE(t.stackup.IsSpecReferenced(spec));
    t.stackup.specs.AddTail(spec);
    t.stackup.specs.AddTail(spec);
    EXPECT_TRUE(t.stackup.RemoveSpecRef(spec));  // the first of two
    EXPECT_TRUE(t.stackup.IsSpecReferenced(spec));
}

TEST(StackupModelTest, FindSpecPutsANewSpecificationAtTheHead)
{
    TList<CSpec*> specs;
    CSpec* a = FindSpec(specs, StringId("A"), true);
    CSpec* b = FindSpec(specs, StringId("B"), true);
    EXPECT_EQ(specs.GetHead()->value, b);
    EXPECT_EQ(FindSpec(specs, StringId("A"), false), a);
    EXPECT_EQ(FindSpec(specs, StringId("C"), false), nullptr);
    EXPECT_EQ(specs.GetCount(), 2);
    specs.DeleteAllObjects();
}

TEST(StackupModelTest, AnEntryOnAnElementWithoutSpecificationMakesItsDefaultOneAtTheTail)
{
    Tree t;
    FindSpec(t.specs, StringId("First"), true);
    CStackupLayer* l = t.layers[0];
    EXPECT_EQ(l->FindSpecEntry(kSpecGeneral, StringId("MATERIAL"), false, t.specs), nullptr);
    CSpecEntry* e = l->FindSpecEntry(kSpecGeneral, StringId("MATERIAL"), true, t.specs);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(t.specs.GetCount(), 2);
    CSpec* made = t.specs.GetTail()->value;
    EXPECT_STREQ(StringPtr(made->name), "L1_SPEC_1");
    EXPECT_EQ(l->specs.GetHead()->value, made);
    // Found again, and a second kind goes into the same requirement set.
    EXPECT_EQ(l->FindSpecEntry(kSpecGeneral, 0, true, t.specs), e);
    l->FindSpecEntry(kSpecDielectric, StringId("LOSS_TANGENT"), true, t.specs);
    EXPECT_EQ(t.specs.GetCount(), 2);
    EXPECT_EQ(made->entries.GetCount(), 2);
}

TEST(StackupModelTest, WhereMeasuredWords)
{
    struct Case {
        const char* text;
        unsigned code;
        const char* name;
    } const cases[] = {{"laminate", 1, "LAMINATE"}, {"METAL", 2, "METAL"},  {"Mask", 3, "MASK"},
                       {"OTHER", 4, "OTHER"},       {"copper", 4, "OTHER"}, {"", 4, "OTHER"}};
    for (const Case& c : cases) {
        CStackup st(nullptr, 0, 0, 0, kMeasuredNone, nullptr);
        SetWhereMeasured(&st, c.text);
        EXPECT_EQ(st.whereMeasured, c.code) << c.text;
        EXPECT_STREQ(st.GetWhereMeasuredName(), c.name) << c.text;
    }
    SetWhereMeasured(nullptr, "METAL");
}

}  // namespace
