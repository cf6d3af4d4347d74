// The step chooser: entries, selection, OK, double click and Cancel, and its run through the port.
#include <gtest/gtest.h>

#include "io/import/eda/StepChooser.h"
#include "platform/UiPort.h"

namespace {

// Drives the step chooser directly and through Run with a headless port. An entry is a step name,
// optionally followed by " [panel]", which the chosen step name leaves out while the index still
// counts list entries from 0.
TEST(StepChooser, ChoosingThePanel)
{
    CChooseStep c({"pcb", "panel [panel]"});
    EXPECT_EQ(c.GetSelection(), 0);
    c.Select(1);
    EXPECT_TRUE(c.OnOK());
    EXPECT_TRUE(c.IsClosed());
    EXPECT_EQ(c.GetStepName(), "panel");
    EXPECT_EQ(c.GetChosenIndex(), 1);
}

TEST(StepChooser, EmptyListOkDoesNothing)
{
    CChooseStep c({});
    // With no entries the selection is -1, so OK is refused and only Cancel closes the chooser.
    EXPECT_EQ(c.GetSelection(), -1);
    EXPECT_FALSE(c.OnOK());
    EXPECT_FALSE(c.IsClosed());
    c.OnCancel();
    EXPECT_TRUE(c.IsClosed());
    EXPECT_FALSE(c.IsOK());
    EXPECT_EQ(c.GetStepName(), "");
}

TEST(StepChooser, DoubleClickIsSelectAndOk)
{
    CChooseStep c({"a", "b [panel]", "c"});
    EXPECT_TRUE(c.OnDoubleClick(2));
    EXPECT_EQ(c.GetStepName(), "c");
    CChooseStep d({"a"});
    // Index 5 lies past the single entry, and OK must not accept it.
    d.Select(5);
    EXPECT_FALSE(d.OnOK());
    // Repeated suffixes are stripped too, not just the last one.
    EXPECT_EQ(StepNameOfEntry("x [panel] [panel]"), "x");
}

TEST(StepChooser, HeadlessRunCancelsWithoutAScript)
{
    CHeadlessUiPort port;
    EXPECT_EQ(CChooseStep::Run(port, {"pcb", "panel [panel]"}), std::nullopt);
    // The dialog is recorded even though no answer was queued for it.
    ASSERT_EQ(port.ListDialogs().size(), 1u);
    EXPECT_EQ(port.ListDialogs()[0].caption, "Choose Step");
    port.PushListAnswer(std::vector<int>{1});
    EXPECT_EQ(CChooseStep::Run(port, {"pcb", "panel [panel]"}), 1);
    port.PushListAnswer(std::vector<int>{});
    EXPECT_EQ(CChooseStep::Run(port, {}), std::nullopt);
}

}  // namespace
