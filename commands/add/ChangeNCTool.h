// Giving NC items another tool of their layer's tool table: a drill tool fits drill items, a
// mill tool mill items; a changed compensated mill path is checked and its problem reported.
#pragma once

#include <string>
#include <utility>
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

class CNCToolTable;

// The "Change NC Tool" dialog's model (dialog 191) over a tool table, for a tool kind (0 any,
// 1 drill, 2 mill) and a drill flag.
class CChangeDrillToolsDialog {
public:
    CChangeDrillToolsDialog(CNCToolTable* table, int kind, bool drill);
    // The chosen tool when the table has it, its kind agrees (or either is 0) and it is no pattern
    // tool while the drill flag is off; else the first such tool of the table.
    void Open();
    // OK: "New Tool:" (0-999) as the chosen tool, the box as the don't-prompt flag. False (nothing
    // stored) when the field is not a number of 0-999.
    bool Accept();

    CNCToolTable* table;
    int kind;
    bool drill;
    std::string toolText;
    bool dontPrompt = false;
    // The table's tools as the drop list shows them: the number and its text.
    std::vector<std::pair<int, std::string>> ToolChoices() const;
};
