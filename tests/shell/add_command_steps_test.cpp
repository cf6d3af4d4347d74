// The events that give an interactive command its point.
#include <gtest/gtest.h>

#include "appsvc/ViewCoords.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandState.h"

// Feeds a table of view messages to IsPressEvent, filling in only the message of each event.
// Releases, double clicks, moves, the other buttons and plain characters must give no point, or a
// command would place extra ones.
TEST(AddCommandSteps, OnlyALeftPressOrATypedPointGivesAPoint)
{
    const struct {
        int message;
        bool point;
    } cases[] = {
        {kMsgLButtonDown, true}, {kMsgTypedPoint, true},   {kMsgLButtonUp, false},   {kMsgLButtonDblClk, false},
        {kMsgMouseMove, false},  {kMsgRButtonDown, false}, {kMsgMButtonDown, false}, {kMsgChar, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        tagVIEWEVENT e;
        e.message = c.message;
        EXPECT_EQ(IsPressEvent(e), c.point);
    }
}
