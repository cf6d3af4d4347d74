// Giving NC items another tool of their layer's tool table: a drill tool fits drill items, a
// mill tool mill items; a changed compensated mill path is checked and its problem reported.
#pragma once

#include <vector>

class CDbItem;

// The chosen tool and the "Don't prompt after each selection" flag, kept for the run.
struct tagCHANGENCTOOL {
    int tool = 1;
    bool dontPrompt = false;
};
tagCHANGENCTOOL& ChangeNCToolSettings();

// False when the layer's table lacks the tool or its kind does not fit the item. An item that
// already has the tool is left as it is (true). With counter, compensation problems are counted.
bool ChangeItemNCTool(CDbItem* item, int tool, bool silent, int* counter);

struct tagTOOLCHANGE {
    int tried = 0;
    int notChanged = 0;
    int compensationProblems = 0;
};
// Every item in one undo frame under the caption, then (unless a macro runs) the warnings of the
// items not changed and of the compensation problems.
tagTOOLCHANGE ChangeToolsOfList(const std::vector<CDbItem*>& items, int tool, const char* caption);
