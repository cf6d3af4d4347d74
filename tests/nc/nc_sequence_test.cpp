// Sequence numbers of an NC layer: its NC items and the instances whose block holds items of it,
// compared as the 32-bit numbers they are.
#include <gtest/gtest.h>

#include <climits>

#include "NcLayerFixture.h"
#include "model/ItemStore.h"
#include "nc/NcSequence.h"

namespace {

class NcSequenceTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        m_table = NewTable();
        m_nc = m_table->GetLayer(2);
        m_nc->Type = LT_NC;
    }
    void AddHit(int sequence, int type = ITEM_DRILL)
    {
        CTestNC hit(-1, 1, type, sequence);
        ASSERT_TRUE(m_nc->AddItem(&hit, SLOT_INDEXED, false, false));
    }
    void AddInstance(int sequence)
    {
        CTestInstance instance(sequence);
        ASSERT_TRUE(m_table->GetWorkLayer()->AddItem(&instance, SLOT_INDEXED, false, false));
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_nc = nullptr;
};

TEST_F(NcSequenceTest, EmptyLayerHasNoNumbers)
{
    EXPECT_EQ(FirstSequenceNumber(*m_nc), INT_MAX);
    EXPECT_EQ(LastSequenceNumber(*m_nc), INT_MIN);
    EXPECT_EQ(NextSequenceNumber(*m_nc, 5), 5);
    EXPECT_EQ(PreviousSequenceNumber(*m_nc, 5), 5);
    EXPECT_EQ(FindBySequenceNumber(*m_nc, 5), nullptr);
}

// Numbers beyond 16 bits step and are found as themselves (they used to be cut to 16 bits).
TEST_F(NcSequenceTest, StepsThroughItemsAndInstances)
{
    AddHit(40000);
    AddHit(7, ITEM_MILL_PATH);
    AddHit(70000, ITEM_DRILLED_TEXT);
    AddInstance(100000);
    AddInstance(-3);

    struct Case {
        int from;
        int next;
        int previous;
    };
    const Case cases[] = {
        {-3, 7, -3},       {7, 40000, -3},         {40000, 70000, 7}, {70000, 100000, 40000}, {100000, 100000, 70000},
        {32768, 40000, 7}, {INT_MIN, -3, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(NextSequenceNumber(*m_nc, c.from), c.next);
        EXPECT_EQ(PreviousSequenceNumber(*m_nc, c.from), c.previous);
    }
    EXPECT_EQ(FirstSequenceNumber(*m_nc), -3);
    EXPECT_EQ(LastSequenceNumber(*m_nc), 100000);

    CDbItem* found = FindBySequenceNumber(*m_nc, 70000);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetType(), ITEM_DRILLED_TEXT);
    // 70000 cut to 16 bits would be 4464: nothing has that number.
    EXPECT_EQ(FindBySequenceNumber(*m_nc, 4464), nullptr);
}

TEST_F(NcSequenceTest, ItemComesBeforeInstanceOfTheSameNumber)
{
    AddInstance(12);
    AddHit(12, ITEM_SLOT);
    CDbItem* found = FindBySequenceNumber(*m_nc, 12);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetType(), ITEM_SLOT);

    AddInstance(99);
    found = FindBySequenceNumber(*m_nc, 99);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetType(), ITEM_INSTANCE);
}

// Only the NC kinds count: an item of another kind on the layer has no sequence number.
TEST_F(NcSequenceTest, OtherKindsDoNotCount)
{
    CTestNC flash(-1, 1, ITEM_FLASH, 5);
    ASSERT_TRUE(m_nc->AddItem(&flash, SLOT_INDEXED, false, false));
    EXPECT_EQ(FirstSequenceNumber(*m_nc), INT_MAX);
    EXPECT_EQ(FindBySequenceNumber(*m_nc, 5), nullptr);
}

}  // namespace
