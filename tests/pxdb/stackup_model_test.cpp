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
    ~Tree() { reqSets.DeleteAllObjects(); }
    CStackup stackup{"Board", 157480, 0, 0, kMeasuredLaminate, "made here"};
    CStackupGroup* group;
    CStackupLayer* layers[2] = {};
    TList<CReqSet*> reqSets;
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
    CReqSet* reqSet = FindReqSet(t.reqSets, StringId("Shared"), true);
    t.group->reqSets.AddTail(reqSet);
    t.layers[0]->reqSets.AddTail(reqSet);
    t.layers[1]->reqSets.AddTail(reqSet);
    EXPECT_TRUE(t.stackup.IsReqSetReferenced(reqSet));
    // The stack-up itself had no reference: false, yet every reference below is gone.
    EXPECT_FALSE(t.stackup.RemoveReqSetRef(reqSet));
    EXPECT_FALSE(t.stackup.IsReqSetReferenced(reqSet));
    t.stackup.reqSets.AddTail(reqSet);
    t.stackup.reqSets.AddTail(reqSet);
    EXPECT_TRUE(t.stackup.RemoveReqSetRef(reqSet));  // the first of two
    EXPECT_TRUE(t.stackup.IsReqSetReferenced(reqSet));
}

TEST(StackupModelTest, FindReqSetPutsANewSpecificationAtTheHead)
{
    TList<CReqSet*> reqSets;
    CReqSet* a = FindReqSet(reqSets, StringId("A"), true);
    CReqSet* b = FindReqSet(reqSets, StringId("B"), true);
    EXPECT_EQ(reqSets.GetHead()->value, b);
    EXPECT_EQ(FindReqSet(reqSets, StringId("A"), false), a);
    EXPECT_EQ(FindReqSet(reqSets, StringId("C"), false), nullptr);
    EXPECT_EQ(reqSets.GetCount(), 2);
    reqSets.DeleteAllObjects();
}

TEST(StackupModelTest, AnEntryOnAnElementWithoutSpecificationMakesItsDefaultOneAtTheTail)
{
    Tree t;
    FindReqSet(t.reqSets, StringId("First"), true);
    CStackupLayer* l = t.layers[0];
    EXPECT_EQ(l->FindReqSetEntry(kReqSetGeneral, StringId("MATERIAL"), false, t.reqSets), nullptr);
    CReqSetEntry* e = l->FindReqSetEntry(kReqSetGeneral, StringId("MATERIAL"), true, t.reqSets);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(t.reqSets.GetCount(), 2);
    CReqSet* made = t.reqSets.GetTail()->value;
    EXPECT_STREQ(StringPtr(made->name), "L1_SPEC_1");
    EXPECT_EQ(l->reqSets.GetHead()->value, made);
    // Found again, and a second kind goes into the same requirement set.
    EXPECT_EQ(l->FindReqSetEntry(kReqSetGeneral, 0, true, t.reqSets), e);
    l->FindReqSetEntry(kReqSetDielectric, StringId("LOSS_TANGENT"), true, t.reqSets);
    EXPECT_EQ(t.reqSets.GetCount(), 2);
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
