// The step chooser: entries, selection, OK, double click and Cancel, and its run through the port.
#include <gtest/gtest.h>

#include "io/import/cad/StepChooser.h"
#include "platform/UiPort.h"

namespace {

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
    d.Select(5);
    EXPECT_FALSE(d.OnOK());
    EXPECT_EQ(StepNameOfEntry("x [panel] [panel]"), "x");
}

TEST(StepChooser, HeadlessRunCancelsWithoutAScript)
{
    CHeadlessUiPort port;
    EXPECT_EQ(CChooseStep::Run(port, {"pcb", "panel [panel]"}), std::nullopt);
    ASSERT_EQ(port.ListDialogs().size(), 1u);
    EXPECT_EQ(port.ListDialogs()[0].caption, "Choose Step");
    port.PushListAnswer(std::vector<int>{1});
    EXPECT_EQ(CChooseStep::Run(port, {"pcb", "panel [panel]"}), 1);
    port.PushListAnswer(std::vector<int>{});
    EXPECT_EQ(CChooseStep::Run(port, {}), std::nullopt);
}

}  // namespace

namespace {

// The IPC-2581 form: preset to the first text, which OK keeps when nothing is selected.
TEST(StepChooser, ThePresetFormKeepsThePresetWithoutASelection)
{
    const std::vector<std::string> steps{"pcb", "coupon", "array [panel]"};
    struct Case {
        const char* what;
        int select;  // -2: leave the first selected
        const char* text;
        std::optional<int> index;
    };
    for (const Case& c : {Case{"OK at once", -2, "pcb", 0}, Case{"the panel", 2, "array [panel]", 2},
                          Case{"selection cleared", -1, "pcb", 0}}) {
        SCOPED_TRACE(c.what);
        CChooseStep m(steps, "pcb");
        EXPECT_TRUE(m.HasPreset());
        EXPECT_EQ(m.GetSelection(), 0);
        if (c.select != -2)
            m.Select(c.select);
        EXPECT_TRUE(m.OnOK());
        EXPECT_TRUE(m.IsOK());
        EXPECT_EQ(m.GetChosenText(), c.text);
        EXPECT_EQ(m.GetChosenIndex(), c.index);
        EXPECT_EQ(m.GetStepName(), StepNameOfEntry(c.text));
    }
    // A preset that no entry carries is still what OK gives.
    CChooseStep odd(steps, "other");
    odd.Select(-1);
    EXPECT_TRUE(odd.OnOK());
    EXPECT_EQ(odd.GetChosenText(), "other");
    EXPECT_EQ(odd.GetChosenIndex(), std::nullopt);
    // Cancel: no text, and a later OK changes nothing.
    CChooseStep cancelled(steps, "pcb");
    cancelled.OnCancel();
    EXPECT_FALSE(cancelled.OnOK());
    EXPECT_FALSE(cancelled.IsOK());
    EXPECT_EQ(cancelled.GetChosenText(), "");
}

// The window side of the chooser as a test installs it: a double click on an entry, or Cancel.
class CScriptedStepWindow final : public IStepChoiceWindow {
public:
    explicit CScriptedStepWindow(int click) : m_click(click) {}
    bool ShowChooseStep(CChooseStep& model) override
    {
        ++shown;
        offered = model.GetEntries();
        if (m_click < -1) {
            model.OnCancel();
            return false;
        }
        return model.OnDoubleClick(m_click);
    }
    int shown = 0;
    std::vector<std::string> offered;

private:
    int m_click;
};

class StepChooserPorts : public ::testing::Test {
protected:
    void SetUp() override { HeadlessUiPort().Clear(); }
    void TearDown() override
    {
        SetStepChoiceWindow(nullptr);
        HeadlessUiPort().Clear();
    }
};

TEST_F(StepChooserPorts, TheReadersChooserIsTheDialogWithThePreset)
{
    const std::vector<std::string> steps{"pcb", "coupon", "array [panel]"};
    // Without a window and a script: Cancel, the preset untouched.
    std::string chosen = "pcb";
    EXPECT_FALSE(ChooseIpc2581Step(steps, chosen));
    EXPECT_EQ(chosen, "pcb");
    ASSERT_EQ(HeadlessUiPort().ListDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().ListDialogs()[0].caption, "Choose Step");
    EXPECT_EQ(HeadlessUiPort().ListDialogs()[0].entries, steps);
    // Scripted: the third entry as listed; a cleared selection keeps the preset.
    HeadlessUiPort().PushListAnswer(std::vector<int>{2});
    EXPECT_TRUE(ChooseIpc2581Step(steps, chosen));
    EXPECT_EQ(chosen, "array [panel]");
    chosen = "pcb";
    HeadlessUiPort().PushListAnswer(std::vector<int>{});
    EXPECT_TRUE(ChooseIpc2581Step(steps, chosen));
    EXPECT_EQ(chosen, "pcb");
}

TEST_F(StepChooserPorts, TheProgramsWindowShowsBothForms)
{
    CScriptedStepWindow window(1);
    SetStepChoiceWindow(&window);
    std::string chosen = "pcb";
    EXPECT_TRUE(ChooseIpc2581Step({"pcb", "array [panel]"}, chosen));
    EXPECT_EQ(chosen, "array [panel]");
    EXPECT_EQ(CChooseStep::Run({"pcb", "array [panel]"}), 1);
    EXPECT_EQ(window.shown, 2);
    EXPECT_EQ(window.offered, (std::vector<std::string>{"pcb", "array [panel]"}));
    // The list dialog of the port is not asked while the window is there.
    EXPECT_TRUE(HeadlessUiPort().ListDialogs().empty());

    CScriptedStepWindow cancelling(-2);
    SetStepChoiceWindow(&cancelling);
    EXPECT_FALSE(ChooseIpc2581Step({"pcb", "array [panel]"}, chosen));
    EXPECT_EQ(chosen, "array [panel]");
    EXPECT_EQ(CChooseStep::Run({"pcb", "array [panel]"}), std::nullopt);
    // A double click on empty space: the ODB++ form stays open, which a closed window cancels.
    CScriptedStepWindow empty(-1);
    SetStepChoiceWindow(&empty);
    EXPECT_EQ(CChooseStep::Run({"pcb", "array [panel]"}), std::nullopt);
    EXPECT_TRUE(ChooseIpc2581Step({"pcb", "array [panel]"}, chosen));
    EXPECT_EQ(chosen, "array [panel]");
}

}  // namespace
