/*
 * Exercises the base behaviour of analysis errors and of the list that owns them, through a bare
 * error class that adds only a rectangle. Ids come from one running counter shared by errors,
 * clones and lists, so an expected id depends on how many errors were numbered before it, and a
 * test that counts ids expects to start at 1. Cloning runs from the virtual Clone into the base's
 * copying constructor, which leaves the fix undo frame with the source.
 */
#include <gtest/gtest.h>

#include "AnalysisFixture.h"
#include "analysis/AnalysisError.h"

namespace {

// An error of a given type over a given rectangle, copied whole.
class CBoxError : public CAnalysisError {
public:
    CBoxError(int type, const TRct<int>& box) : CAnalysisError(type) { m_extents = box; }
    // Whole brings over the type, rectangle, fix state and kept data text. The undo frame stays
    // behind, so one fix cannot be reverted twice.
    CBoxError(const CBoxError& o) : CAnalysisError(o, RootCopy::Whole) {}
    CAnalysisError* Clone() const override { return new CBoxError(*this); }
};

// Counts its undo and its release.
class CCountingFrame : public IAnalysisFixFrame {
public:
    // The counters belong to the test and are held by reference, so they can still be read after
    // the frame is destroyed.
    CCountingFrame(int& undone, int& released) : m_undone(undone), m_released(released) {}
    ~CCountingFrame() override { ++m_released; }
    void Undo() override { ++m_undone; }

private:
    int& m_undone;
    int& m_released;
};

using ErrorRootTest = AnalysisTest;

TEST_F(ErrorRootTest, TypesFromNames)
{
    struct Case {
        const char* name;
        int type;
    } cases[] = {
        {"Missing Drill", 50},  // never 144
        {"Min Air Gap", 2},    {"Paste to Paste", 184},
        {"Via to Border", 64}, {"Davazi Error", 170},  // older names of generic errors
        {"Part to Part", 170}, {"Teardrop Error", 170},
        {"davazi error", 0},  // case counts
        {"No Such Error", 0},  {"", 0},
        {nullptr, 0},
    };
    // The message needs its own null check because the last case passes a null name, which must
    // not be streamed.
    for (const Case& c : cases)
        EXPECT_EQ(ErrorTypeFromName(c.name), c.type) << (c.name ? c.name : "(null)");
}

TEST_F(ErrorRootTest, GroupsByTypeRange)
{
    // The ends of the ranges matter: 28 is still in AGT_DATAINFO, 29 is not. Group numbers 8 and
    // -1 hold no type, so even 54 gives false.
    struct Case {
        int type, group;
        bool in;
    } cases[] = {
        {2, AGT_DATAINFO, true}, {28, AGT_DATAINFO, true}, {29, AGT_DATAINFO, false}, {31, AGT_DRC, true},
        {76, AGT_DRC, true},     {79, AGT_DFF, true},      {90, AGT_DFF, true},       {95, AGT_DFT, true},
        {101, AGT_DFT, true},    {104, AGT_NLC, true},     {108, AGT_NLC, true},      {111, AGT_EP, true},
        {119, AGT_EP, true},     {134, AGT_PARTS, true},   {163, AGT_PARTS, true},    {170, AGT_MISC, true},
        {184, AGT_MISC, true},   {54, 8, false},           {54, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypeInGroup(c.type, c.group), c.in) << c.type << " in " << c.group;
    // The mask and test-point types belong to no group.
    for (int type : {122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 166, 167})
        for (int group = AGT_DATAINFO; group <= AGT_MISC; ++group)
            EXPECT_FALSE(TypeInGroup(type, group)) << type << " in " << group;
}

TEST_F(ErrorRootTest, SameSpotWithinOneMilAndTwoMils)
{
    // The centre is (5000, 5000) and each side is 10000. The first case has its centre at (7540,
    // 7540), just on the limit of 2540 per axis. The fourth keeps the centre but has sides of
    // 15080, and a difference of 5080 still passes.
    const TRct<int> base(0, 0, 10000, 10000);
    struct Case {
        TRct<int> other;
        int type;
        bool same;
    } cases[] = {
        {TRct<int>(2540, 2540, 12540, 12540), 54, true},  // centres 2540 apart
        {TRct<int>(2541, 0, 12541, 10000), 54, false},  // 2541 apart
        {TRct<int>(0, 2541, 10000, 12541), 54, false},
        {TRct<int>(-2540, -2540, 12540, 12540), 54, true},  // sizes 5080 apart
        {TRct<int>(-2541, 0, 12541, 10000), 54, false},  // 5082 apart
        {TRct<int>(0, 0, 10000, 10000), 55, false},  // another type
    };
    for (const Case& c : cases) {
        CBoxError a(54, base), b(c.type, c.other);
        EXPECT_EQ(a.IsSameSpot(b), c.same) << c.other.x1 << "," << c.other.y1 << " " << c.type;
    }
}

TEST_F(ErrorRootTest, IdsStartAtOneAndFollowTheStoredNextId)
{
    EXPECT_EQ(NewErrorId(), 1);
    EXPECT_EQ(NewErrorId(), 2);
    EXPECT_EQ(GetStoredNextErrorId(), 3);
    SetStoredNextErrorId(12);  // read from a design file
    EXPECT_EQ(NewErrorId(), 12);
    ResetErrorIds();  // a new design
    EXPECT_EQ(NewErrorId(), 1);
}

TEST_F(ErrorRootTest, CopiedListGivesItsClonesIdsAfterTheHighest)
{
    CAnalysisErrorList list;
    list.name = StringId("Compare");
    list.listKind = 7;
    list.startTime = 100;
    list.stopTime = 200;
    list.ignoredErrorCount = 2;
    list.SetProperty(StringId("NetID"), StringId("3"));
    for (int i = 0; i < 3; ++i) {
        auto* e = new CBoxError(54, TRct<int>(0, 0, i, i));
        e->AssignNewId();
        list.Append(e);
    }
    EXPECT_EQ(list.GetAt(2)->GetId(), 3);

    // Copying clones each error and numbers the clones onward from 3, giving 4, 5 and 6.
    CAnalysisErrorList copy(list);
    EXPECT_STREQ(copy.GetName(), "Compare");
    EXPECT_EQ(copy.listKind, 7);
    EXPECT_EQ(copy.startTime, 100);
    EXPECT_EQ(copy.stopTime, 200);
    EXPECT_EQ(copy.ignoredErrorCount, 2);
    EXPECT_FALSE(copy.HasProperty(StringId("NetID")));  // properties are not copied
    ASSERT_EQ(copy.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.GetAt(i)->GetId(), 4 + i);
        EXPECT_EQ(list.GetAt(i)->GetId(), 1 + i);  // the source keeps its ids
        EXPECT_NE(copy.GetAt(i), list.GetAt(i));
        EXPECT_EQ(copy.GetAt(i)->GetExtents(), list.GetAt(i)->GetExtents());
    }
    // Building from the errors alone clones them again, so numbering goes on at 7, and the list's
    // own fields start fresh.
    CAnalysisErrorList fromErrors(list.Errors());
    EXPECT_EQ(fromErrors.GetAt(0)->GetId(), 7);
    EXPECT_EQ(fromErrors.ignoredErrorCount, 0);
}

TEST_F(ErrorRootTest, RemovingAnErrorHandsItBack)
{
    CAnalysisErrorList list;
    auto* a = new CBoxError(54, TRct<int>(0, 0, 1, 1));
    list.Append(a);
    // Equal in type and rectangle to the listed error but another object: removal goes by
    // identity, and a failed removal must not raise the ignored count.
    CBoxError stranger(54, TRct<int>(0, 0, 1, 1));
    EXPECT_FALSE(list.RemoveError(&stranger, true));
    EXPECT_EQ(list.ignoredErrorCount, 0);
    EXPECT_TRUE(list.RemoveError(a, true));
    EXPECT_EQ(list.ignoredErrorCount, 1);
    EXPECT_TRUE(list.IsEmpty());
    // After a successful removal the list no longer owns the error, so the caller has to delete
    // it.
    delete a;
}

TEST_F(ErrorRootTest, WholeCopyNeverTakesTheFixFrame)
{
    int undone = 0, released = 0;
    {
        CBoxError fixed(31, TRct<int>(0, 0, 1, 1));
        fixed.SetFixState(2);
        fixed.SetFixUndoFrame(std::make_unique<CCountingFrame>(undone, released));
        std::unique_ptr<CAnalysisError> copy(fixed.Clone());
        EXPECT_EQ(copy->GetFixState(), 2);
        EXPECT_FALSE(copy->HasFixUndo());
        EXPECT_EQ(copy->Unfix(), 2);  // nothing to revert
        // Destroying the copy must leave the source's frame alone, which the release count of 0
        // shows.
        copy.reset();
        EXPECT_EQ(released, 0);
        // Reverting runs the frame once and releases it at once, so the destructor of the error
        // finds nothing left and the count stays at 1.
        EXPECT_EQ(fixed.Unfix(), 1);
        EXPECT_EQ(undone, 1);
        EXPECT_EQ(released, 1);
        EXPECT_FALSE(fixed.HasFixUndo());
    }
    EXPECT_EQ(released, 1);
}

TEST_F(ErrorRootTest, DataTextIsKeptUntilItsOwnerReadsIt)
{
    CBoxError e(170, TRct<int>::Empty());
    e.ReadData("\"Drill to Track\", 3, 0, anything");
    EXPECT_EQ(e.FormatData(true), "\"Drill to Track\", 3, 0, anything");
    std::unique_ptr<CAnalysisError> copy(e.Clone());
    EXPECT_EQ(copy->FormatData(true), e.FormatData(true));
    EXPECT_EQ(e.Fix(), 0);
    EXPECT_EQ(e.GetExtents(), TRct<int>(0, 0, 0, 0));  // nothing to take extents from
    EXPECT_EQ(e.GetRuleText(), "No Rules");
}

}  // namespace
