/*
 * Checks that the transform pushed last applies first, and that an empty stack leaves points
 * unchanged.
 */
#include <gtest/gtest.h>

#include "core/TransformStack.h"

TEST(TransformStack, InnerPlacementsApplyFirst)
{
    CTransformStack s;
    EXPECT_EQ(s.Apply(TPt<int>(5, 6)), TPt<int>(5, 6));
    s.Push(CTransform(100, 0, 90000));  // the component
    s.Push(CTransform(10, 0));  // its pin
    // (0,0) shifts to (10,0), turns to (0,10), then shifts to (100,10).
    EXPECT_EQ(s.Apply(TPt<int>(0, 0)), TPt<int>(100, 10));
    s.Pop();
    EXPECT_EQ(s.Apply(TPt<int>(10, 0)), TPt<int>(100, 10));
    s.Push(CTransform(1, 1));
    s.PopTo(0);
    EXPECT_EQ(s.GetDepth(), 0);
}
