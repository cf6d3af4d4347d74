// The running interactive command's own keys ("Add Arc\tA"): temporary entries of the active
// hot-key scheme, which the view's right-button menus offer after a separator. Choosing one hands
// its key to the command as if it had been typed. A command adds them as it starts and removes
// them all as it ends.
#pragma once

#include <string>
#include <vector>

#include "platform/UiPort.h"

class CHotKeys;

// Menu text (name, tab, key name), the message the key sends (256 key down, 257 key up, 0 none),
// the virtual-key code and its modifier bits (1 Shift, 2 Ctrl, 4 Alt).
void AddCommandKey(const std::string& text, int message, int key, unsigned modifiers);
void RemoveCommandKeys();
// The temporary entries of the scheme as menu entries (their menu identifiers and texts, in the
// order added), a separator first; empty while no command has added keys.
std::vector<PopupMenuEntry> CommandKeyMenuEntries(const CHotKeys& keys);
// The temporary entry with that menu identifier sends its key message to the running command's
// view input; false when the identifier is no temporary entry.
bool RunCommandKey(int menuId);
