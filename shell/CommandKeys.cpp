/*
 * Turns a running command's temporary hot keys into menu entries, and a chosen entry back into a
 * key event. AddCommandKey and RemoveCommandKeys change the program's hot keys.
 * CommandKeyMenuEntries lists the usable entries after the built-in ones; RunCommandKey looks one
 * up there by its menu identifier and sends its key through ForwardViewInput.
 */
#include "shell/CommandKeys.h"

#include <cstdint>
#include <utility>

#include "appsvc/HotKeys.h"
#include "shell/CommandState.h"

void AddCommandKey(const std::string& text, int message, int key, unsigned modifiers)
{
    // Only the three low modifier bits are passed on: 10 (binary 1010) becomes 2, Ctrl alone.
    AddTemporaryHotKey(ProgramHotKeys(), text, message, static_cast<std::uint8_t>(key),
                       static_cast<std::uint8_t>(modifiers & 7u));
}

void RemoveCommandKeys() { RemoveTemporaryHotKeys(ProgramHotKeys()); }

std::vector<PopupMenuEntry> CommandKeyMenuEntries(const CHotKeys& keys)
{
    std::vector<PopupMenuEntry> out;
    const auto& entries = keys.Entries();
    for (std::size_t i = keys.BuiltInCount(); i < entries.size(); ++i) {
        const CHotKeyMap& entry = entries[i];
        if (!entry.enabled || entry.commandId <= 0 || !entry.menuText)
            continue;
        if (out.empty())
            out.push_back(PopupMenuEntry::Separator());
        PopupMenuEntry item;
        item.id = entry.commandId;
        item.text = *entry.menuText;
        out.push_back(std::move(item));
    }
    return out;
}

bool RunCommandKey(int menuId)
{
    const CHotKeys& keys = ProgramHotKeys();
    const auto& entries = keys.Entries();
    for (std::size_t i = keys.BuiltInCount(); i < entries.size(); ++i) {
        const CHotKeyMap& entry = entries[i];
        if (entry.commandId != menuId)
            continue;
        // A zero value2 means there is no message to send; the identifier still counts as found,
        // so the result is true.
        if (entry.value2 != 0) {
            // Copied first: the command may remove its keys while it handles this one.
            const tagVIEWEVENT event{entry.value2, entry.key, entry.modifiers, 0, 0, 1};
            ForwardViewInput(event);
        }
        return true;
    }
    return false;
}
