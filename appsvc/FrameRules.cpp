/*
 * Decides how commands and status panes look from one tagFRAMESTATE and keeps no state of its own.
 * CommandUpdate runs an identifier through a chain of tests in which the first match answers, so
 * an earlier list wins over a later range or the final default. Many tests combine a loaded
 * design, the absence of a nested loop and a condition of their own; the helpers turn the result
 * into an enabled flag and a check value. StatusPaneTexts builds its ten texts from the same
 * record.
 */
#include "appsvc/FrameRules.h"

#include <algorithm>

namespace {

bool In(int id, std::initializer_list<int> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

tagCOMMANDUI Enable(bool on) { return tagCOMMANDUI{on, -1}; }

// A switch: disabled without a design, else checked as the flag says.
tagCOMMANDUI Switch(const tagFRAMESTATE& s, bool flag)
{
    if (!s.designReady)
        return tagCOMMANDUI{false, -1};
    return tagCOMMANDUI{true, flag ? 1 : 0};
}

}  // namespace

tagCOMMANDUI CommandUpdate(int id, const tagFRAMESTATE& s)
{
    // Holds the default answer as well, so a changed ruleA also changes every identifier that no
    // test names.
    const bool ruleA = s.designReady && !s.nestedLoop;
    // Rule V: the view commands need only a design.
    if (In(id, {32821, 32822, 32823, 32824, 32825, 32826, 32827, 32831, 32914}) || (id >= 32832 && id <= 32839))
        return Enable(s.designReady);
    // Rule N: no design needed, only no nested loop.
    if (In(id, {57600, 57601, 57606, 33284, 57665, 32778, 32919, 33275, 32923, 32924, 32958, 33289, 57664}))
        return Enable(!s.nestedLoop);
    if (In(id, {33266, 33270, 33287, 33268, 33269, 33271, 33273}) || (id >= 40000 && id <= 40100))
        return Enable(true);
    // No rule: the framework enables what has a handler (Customize Toolbar, the help).
    if (In(id, {33123, 57667, 32957}))
        return Enable(true);
    // This list and the next are mirror images: with ruleA true, advancedPanel enables exactly one
    // of them.
    if (In(id, {32793, 33202, 33288, 33221, 33295, 33203, 33298}))
        return Enable(ruleA && !s.advancedPanel);
    if (In(id, {33169, 33309, 33310}))
        return Enable(ruleA && s.advancedPanel);
    if (In(id, {33181, 33191, 33180, 33205, 33206}))
        return Enable(ruleA && s.ncLayer);
    if (In(id, {33176, 33177, 33178, 33179}))
        return Enable(ruleA && s.millTabs);
    if (id == 32810)
        return Enable(ruleA && s.modified);
    if (id == 32811)
        return Enable(ruleA && s.layerCount > 1);
    if (id == 57643)
        return Enable(s.designReady && s.undoOn && s.undoCount != 0 && !s.nestedLoop);
    if (id == 57644)
        return Enable(s.designReady && s.undoOn && s.redoCount != 0 && !s.nestedLoop);
    if (id == 57637)
        return Enable(ruleA && s.clipboardHasDesign);
    if (id == 57634)
        return Enable(ruleA && s.selectCount != 0);
    if (id == 33126 || id == 33127)
        return Enable(s.coordinateTarget);
    // The range test also keeps the index within the eight slots: 32840 reads slot 0 and 32847
    // slot 7.
    if (id >= 32840 && id <= 32847)
        return Enable(s.designReady && s.recallSlots[static_cast<size_t>(id - 32840)]);
    // A running recording keeps this enabled and checked even inside a nested loop; without a
    // recording, a nested loop disables it. No design is needed.
    if (id == 25500)
        return tagCOMMANDUI{!s.nestedLoop || s.recording, s.recording ? 1 : 0};
    if (id == 32981)
        return ruleA ? tagCOMMANDUI{true, s.redlineView ? 1 : 0} : tagCOMMANDUI{false, -1};
    // When disabled this answers 0, not the -1 used just above, so it shows as unchecked instead
    // of having no check mark.
    if (id == 33299)
        return ruleA ? tagCOMMANDUI{true, s.crossProbe ? 1 : 0} : tagCOMMANDUI{false, 0};
    if (id == 33033) {
        if (s.interactiveWithRestart && s.selectFilterFloating)
            return tagCOMMANDUI{true, s.selectFilter ? 1 : 0};
        return tagCOMMANDUI{false, 0};
    }
    // Switch looks at designReady and not at ruleA, so the toggles that go through it stay enabled
    // during a nested loop.
    switch (id) {
    case 32783:
        return Switch(s, s.sketch);
    case 32772:
        return Switch(s, s.overlay);
    case 32776:
        return Switch(s, s.composites);
    case 32774:
        return Switch(s, s.grid);
    case 32829:
        return Switch(s, s.highlights);
    case 32830:
        return Switch(s, s.selections);
    case 33254:
        return Switch(s, s.partsTop);
    case 33335:
        return Switch(s, s.partsBottom);
    case 32773:
        return Switch(s, s.arcs360);
    case 32784:
        return Switch(s, s.gridSnap);
    case 32777:
        return Switch(s, s.orthoSnap);
    case 33333:
        return Switch(s, s.steppedAreas);
    case 32828:
        // With no panel left the flag is shown cleared and enabled once; the caller clears it.
        if (!s.virtualPanelInUse)
            return s.virtualPanel ? tagCOMMANDUI{true, 0} : tagCOMMANDUI{false, 0};
        return Switch(s, s.virtualPanel);
    case 33136:
        return Switch(s, s.navigatorVisible);
    case 59406:
        return tagCOMMANDUI{true, s.drillBarVisible ? 1 : 0};
    case 33337:
        return tagCOMMANDUI{true, s.loadDefaultViewTabs ? 1 : 0};
    default:
        break;
    }
    // Rule A: every other command of the frame, the User menu among them.
    return Enable(ruleA);
}

// Each index matches the entry at the same position in kStatusPaneIds, so the two must be
// reordered together. Entries 1 and 9 are left empty.
std::array<std::string, 10> StatusPaneTexts(const tagFRAMESTATE& s)
{
    std::array<std::string, 10> t;
    t[0] = s.message.empty() ? kIdleMessage : s.message;
    t[2] = s.designReady && s.modified ? "MOD" : "";
    t[3] = s.currentFolder;
    t[4] = std::string("Redraw ") + (s.redrawOff ? "OFF" : "ON");
    t[5] = std::string("Undo ") + (s.undoOn ? "ON" : "OFF");
    t[6] = "Drc " + std::to_string(s.drcErrors);
    t[7] = "Sel " + std::to_string(s.selectCount);
    t[8] = s.unitsName;
    return t;
}
