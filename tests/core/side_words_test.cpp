// What a layer name says of its side: the first side word, and whether it holds words of both.
#include <gtest/gtest.h>

#include "core/SideWords.h"

TEST(SideWords, FirstFragmentDecidesAndBothSidesAreSeen)
{
    const struct {
        const char* name;
        int side;
        bool both;
    } cases[] = {
        {"Bottom Top Silk", 1, true},  // TOP is searched first
        {"top_silk", 1, false},
        {"SECONDARY", 2, false},
        {"smb", 2, false},
        {"arena_top_12-12-b_mask", 1, true},  // the board's name and the file's layer prefix
        {"arena_top_12-12-f_mask", 1, false},
        {"B_Mask", 0, false},  // a prefix alone says nothing to the name rule
        {"pcb_top_mask", 1, false},  // "b_" inside a word is no prefix
        {"board-b_paste-smt", 1, true},
        {"f_silk.b_silk", 0, true},
        {"bottom_stop", 1, true},  // "stop" holds TOP
        {"", 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImpliedSideOfName(c.name), c.side) << c.name;
        EXPECT_EQ(NameHoldsBothSides(c.name), c.both) << c.name;
    }
}
