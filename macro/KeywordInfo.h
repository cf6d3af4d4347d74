#pragma once
// The keyword information table: what the keyword list and the system watch view show about
// keywords, constants and system variables. The interpreter never reads it.

#include <string_view>

enum KeywordInfoKind : int {
    kInfoControlWord = 0,
    kInfoSystemVariable = 1,
    kInfoConstant = 2,
    kInfoMenuCommand = 3,
    kInfoCommand = 4,
    kInfoUserVariable = 5,
};

// How a menu-command row runs: through the command dispatcher with the row's command id, or
// through one of the developer's own settings dialogs.
enum class KeywordInfoRunner : int {
    None,
    Dispatcher,
    AdvancedSortDialog,
    AutoDrawnPadsDialog,
    StencilShapeDialog,
    ProbeSetupDialog,
    ProbeTableDialog,
};

// The keyword recorded after a row's command dialog closes.
enum class KeywordInfoFollowUp : int { None, AdvancedSort };

struct tagMACKEYWORDINFO {
    int kind;  // KeywordInfoKind
    const char* keyword;  // system variables and constants carry two dollar signs
    const char* description;  // empty where none is known
    const char* syntax;  // argument template; empty when the keyword takes none or none is known
    KeywordInfoRunner runner;
    int commandId;  // dispatcher rows: the menu command number; 0 when not assigned
    KeywordInfoFollowUp followUp;
};

// Rows in table order, without the empty row that ends the table.
int MacroKeywordInfoCount();
// 0 <= index <= MacroKeywordInfoCount(); the last index is the empty end row.
const tagMACKEYWORDINFO& MacroKeywordInfoAt(int index);
// Exact, case-sensitive match on the keyword text; -1 when no row has it (the end row is never found).
int FindMacroKeywordInfo(std::string_view keyword);

// The follow-up of the drill optimisation row: ADVANCEDSORT when the NC sort method is the
// advanced one (3), else null.
const char* AdvancedSortFollowUp(int ncSortMethod);
