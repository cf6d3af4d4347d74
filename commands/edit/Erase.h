// What the erase commands share: the prompt switch (whether they ask before deleting) and its
// status-bar button, the count of deleted items, and the deletion of one item or of a list.
#pragma once

#include <vector>

class CDbItem;
class CLayer;
class CLayerTable;

struct tagERASEPROMPTS {
    bool prompts = true;  // ask before deleting
    bool buttonMode = false;  // the status-bar button that flips it is offered
    bool saved = false;  // a macro runs: the two values before it
    bool savedPrompts = true;
    bool savedButtonMode = false;
};
tagERASEPROMPTS& ErasePrompts();

// "Disable Prompts" while the switch is on, else "Enable Prompts".
const char* GetPromptToggleText();
// Flips the switch; the status-bar button shows the new text.
void TogglePrompts();
// At a command's start: while a macro runs (on a fresh start the values are saved) no prompts
// and no button; else with undo on the button is offered and the switch kept, with undo off the
// button goes and every deletion asks.
void ApplyErasePromptMode(bool restart);
// After a macro's command: the saved values back.
void RestoreErasePromptMode();

// The items deleted since the command started.
int& DeletedItemCount();

// The item's dimensions first, then the item in its own frame "Delete Item".
bool DeleteOneItem(CLayer& layer, CDbItem& item);
// Every item of the list in one frame ("Delete Group" or "Delete Window"): the part-pin question
// is asked first, and a refusal deletes nothing. The number deleted, or -1 when refused.
int DeleteWorkList(CLayerTable& design, const std::vector<CDbItem*>& items, bool group);
constexpr const char* kPartPinQuestion =
    "Selected data contains one or more flashes associated with part pins, affected parts will be unassociated.";
