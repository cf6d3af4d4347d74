// The load conflict choices: texts by parts and conflicts, the conflict answers taken only while
// merging with conflicts, the answers remembered in the settings.
#include <gtest/gtest.h>

#include "assembly/footprints/FootPrintLoadConflict.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// The settings must start out empty of earlier answers, hence a clean session for each test. The
// folder is a member, so it is still there when TearDown resets the session.
class FootPrintLoadConflictTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"fpconflict"};
};

TEST_F(FootPrintLoadConflictTest, TextsFollowPartsAndConflicts)
{
    struct Case {
        bool parts;
        bool conflicts;
        const char* deleteText;
        const char* mergeStart;
    };
    const Case cases[] = {
        {false, false, "Delete existing library", "Merge with existing library - no conflicts"},
        {true, true, "Delete existing library - Warning: all parts in the design will be deleted.",
         "Merge with existing library - resolve any conflicts"},
    };
    for (const Case& c : cases) {
        CFootPrintLoadConflictModel m(c.parts, c.conflicts);
        EXPECT_EQ(m.DeleteText(), c.deleteText);
        // Only the start of the merge text is compared: rfind with position 0 can match nowhere
        // but at the front.
        EXPECT_EQ(m.MergeText().rfind(c.mergeStart, 0), 0u) << m.MergeText();
    }
}

// Conflict answers are taken only after choosing to merge with conflicts present. Before that, and
// for an answer out of range such as 4, the call leaves the old value alone, so 3 survives.
TEST_F(FootPrintLoadConflictTest, AnswersOnlyWhileMergingWithConflictsAndRemembered)
{
    {
        CFootPrintLoadConflictModel m(false, true);
        EXPECT_FALSE(m.Merge()) << "the default deletes";
        EXPECT_FALSE(m.ConflictChoicesEnabled());
        m.ChooseDeviceConflict(3);
        EXPECT_EQ(m.DeviceConflict(), 0);
        m.ChooseMerge();
        EXPECT_TRUE(m.ConflictChoicesEnabled());
        m.ChooseDeviceConflict(3);
        m.ChooseDeviceConflict(4);  // no such answer
        m.ChooseFootPrintConflict(1);
        EXPECT_EQ(m.DeviceConflict(), 3);
        m.Store();
    }
    // A second model reads what Store() wrote, including the choice to merge. The answers are kept
    // even though there are no conflicts this time.
    CFootPrintLoadConflictModel again(false, false);
    EXPECT_TRUE(again.Merge());
    EXPECT_EQ(again.FootPrintConflict(), 1);
    EXPECT_EQ(again.DeviceConflict(), 3);
    EXPECT_FALSE(again.ConflictChoicesEnabled()) << "no conflicts: nothing to answer";
    // A stored answer is checked on reading as well: 9 is out of range and becomes 0.
    AppSettings().PutInt("Settings", "Dev Conflict", 9);
    EXPECT_EQ(CFootPrintLoadConflictModel(false, true).DeviceConflict(), 0);
}

}  // namespace
