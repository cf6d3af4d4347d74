// Edit > Item... (1460): the item editor's command. Picks in the drawing view and N and P step
// along the target's layer; every item found fills the "Edit Item" dialog; the dialog's buttons
// come back through the operations below.
#pragma once

#include <cstdint>
#include <string>

#include "shell/CommandState.h"

class CDbItem;

int StartEditItem(std::intptr_t restart);
int EditItemViewInput(const tagVIEWEVENT& event);
void EndEditItem(std::intptr_t argument);
// The pop-up menu's "Edit Item...": the running command ends, Edit Item starts on the item.
void EditItemOf(CDbItem& item);

// The dialog's buttons.
enum class EditItemFind { Number, Net, UserData, Point };
void EditItemGoTo();
void EditItemStep(bool next);
void EditItemFindNext(EditItemFind what);
void EditItemApply();
void EditItemUndo();
void EditItemRedraw();
void EditItemClose();

void RegisterEditItemCommand();
