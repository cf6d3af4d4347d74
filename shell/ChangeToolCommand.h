// Change NC Tool (1450): the tool dialog, the pick, window, group and layer inputs, and the
// pop-up menu's "Change Tool..." of one NC item.
#pragma once

#include <cstdint>

class CDbItem;

constexpr int kCmdChangeNCTool = 1450;

// The menu's entry: the select filter (its Group mode becomes Window), then BeginChangeNCTool.
void StartChangeNCTool();
// The restart and the macro's entry: the input of the filter's mode.
int BeginChangeNCTool(std::intptr_t restart);
// The chosen tool given to one item after its dialog (none with "Don't prompt after each
// selection" or while a macro runs).
void ChangeItemTool(CDbItem& item);
// The status-bar button's "New Drill Tool...": 1 OK, 2 Cancel or no tool table.
int AskNewTool();

void RegisterChangeToolCommand();
