// What the main window enables, checks and shows, from one state record.
#include <gtest/gtest.h>

#include "appsvc/FrameRules.h"

namespace {

// The base state: a design with two layers and all else at its defaults. Tests change single
// fields from it, so a differing result points to that field.
tagFRAMESTATE Ready()
{
    tagFRAMESTATE s;
    s.designReady = true;
    s.layerCount = 2;
    return s;
}

}  // namespace

TEST(FrameRulesTest, EnablingRules)
{
    // Each state isolates one condition. "none" is default-built and stands for no design;
    // "recording" copies "nested", so it has both flags set and shows that recording lifts the
    // nested-loop ban for 25500.
    const tagFRAMESTATE ready = Ready();
    tagFRAMESTATE nested = Ready();
    nested.nestedLoop = true;
    const tagFRAMESTATE none;
    tagFRAMESTATE oneLayer = Ready();
    oneLayer.layerCount = 1;
    tagFRAMESTATE paste = Ready();
    paste.clipboardHasDesign = true;
    tagFRAMESTATE selected = Ready();
    selected.selectCount = 2;
    tagFRAMESTATE undo = Ready();
    undo.undoOn = true;
    undo.undoCount = 3;
    tagFRAMESTATE recall5 = Ready();
    // Slots count from zero, so recall 5 reads recallSlots[4]. Saving view 5 has no such condition
    // and is enabled with the slot still empty.
    recall5.recallSlots[4] = true;
    tagFRAMESTATE recording = nested;
    recording.recording = true;
    // Cases point at the states above rather than copying them, so those locals must outlive the
    // table.
    struct Case {
        const char* what;
        int id;
        const tagFRAMESTATE* state;
        bool enabled;
    } cases[] = {
        {"zoom in during a nested loop", 32822, &nested, true},
        {"save during a nested loop", 57603, &nested, false},
        {"open during a nested loop", 57601, &nested, false},
        {"open without a design", 57601, &none, true},
        {"save without a design", 57603, &none, false},
        {"a forwarded command (rule A)", 33000, &ready, true},
        {"a user menu entry without a design", 55003, &none, false},
        {"align layers with one layer", 32811, &oneLayer, false},
        {"align layers with two", 32811, &ready, true},
        {"paste without design text", 57637, &ready, false},
        {"paste with \"$Header\" text", 57637, &paste, true},
        {"copy without a selection", 57634, &ready, false},
        {"copy of a selection", 57634, &selected, true},
        {"undo with frames", 57643, &undo, true},
        {"undo with undo off", 57643, &ready, false},
        {"recall 5 before saving it", 32844, &ready, false},
        {"recall 5 after", 32844, &recall5, true},
        {"save view 5", 32836, &ready, true},
        {"check for updates always", 33287, &nested, true},
        {"help topics without a design", 57667, &none, true},
        {"the help key in a nested loop", 32957, &nested, true},
        {"run-time pop-up entries always", 40050, &none, true},
        {"record stays while recording", 25500, &recording, true},
        {"record in a nested loop", 25500, &nested, false},
        {"purge of an unmodified design", 32810, &ready, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandUpdate(c.id, *c.state).enabled, c.enabled) << c.what;
}

TEST(FrameRulesTest, SwitchesAreDisabledWithoutADesignAndCheckedWithOne)
{
    // Just these switches are on; 32783 stays off and so gives the enabled but unchecked result
    // {true, 0}.
    tagFRAMESTATE on = Ready();
    on.overlay = on.grid = on.composites = true;
    on.drillBarVisible = true;
    const tagFRAMESTATE none;
    // The second value of the result is the check mark: 1 set, 0 clear, -1 for 32772 without a
    // design. Disabled does not imply -1, as 33299 gives {false, 0}. 59406 follows drillBarVisible
    // and stays enabled without a design.
    struct Case {
        int id;
        const tagFRAMESTATE* state;
        tagCOMMANDUI ui;
    } cases[] = {
        {32772, &none, {false, -1}}, {32772, &on, {true, 1}},   {32783, &on, {true, 0}},
        {32774, &on, {true, 1}},     {32776, &on, {true, 1}},   {59406, &none, {true, 0}},
        {59406, &on, {true, 1}},     {33337, &none, {true, 0}}, {33299, &none, {false, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandUpdate(c.id, *c.state), c.ui) << c.id;
}

TEST(FrameRulesTest, TheVirtualPanelSwitchClearsOnceItsPanelIsGone)
{
    tagFRAMESTATE s = Ready();
    s.virtualPanelInUse = true;
    s.virtualPanel = true;
    EXPECT_EQ(CommandUpdate(32828, s), (tagCOMMANDUI{true, 1}));
    // The panel is gone but the switch is still set, so the command stays enabled with a clear
    // mark. Only when virtualPanel is off as well does it become disabled; the test turns it off
    // itself, because asking for the command's state does not.
    s.virtualPanelInUse = false;
    EXPECT_EQ(CommandUpdate(32828, s), (tagCOMMANDUI{true, 0})) << "shown cleared once";
    s.virtualPanel = false;
    EXPECT_EQ(CommandUpdate(32828, s), (tagCOMMANDUI{false, 0}));
}

TEST(FrameRulesTest, PaneTexts)
{
    tagFRAMESTATE s = Ready();
    s.undoOn = true;
    s.currentFolder = "/work/boards";
    auto t = StatusPaneTexts(s);
    // Position is part of the contract: pane 0 is the prompt, 2 the modified mark, 3 the folder,
    // then redraw, undo, error count, selection count and units. Panes 1 and 9 are empty in both
    // states tested. "Inches" comes from the record's default, as no units are set here.
    const std::array<std::string, 10> clean = {
        "For Help, press F1", "", "", "/work/boards", "Redraw ON", "Undo ON", "Drc 0", "Sel 0", "Inches", ""};
    EXPECT_EQ(t, clean);
    s.modified = true;
    s.redrawOff = true;
    s.undoOn = false;
    s.drcErrors = 12;
    s.selectCount = 3;
    s.unitsName = "MM";
    // A message takes the place of the help prompt in pane 0 rather than being added to it.
    s.message = "Add Flash: pick a point";
    t = StatusPaneTexts(s);
    const std::array<std::string, 10> busy = {
        "Add Flash: pick a point", "", "MOD", "/work/boards", "Redraw OFF", "Undo OFF", "Drc 12", "Sel 3", "MM", ""};
    EXPECT_EQ(t, busy);
    // modified is still true here, so the empty pane shows that the design must be ready as well.
    s.designReady = false;
    EXPECT_EQ(StatusPaneTexts(s)[2], "") << "no design, no MOD";
}
