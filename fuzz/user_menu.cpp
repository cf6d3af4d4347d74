// User menu files: the items read from a file are read again the same from the items written back
// in the file's own form.
#include <string>

#include "FuzzSupport.h"
#include "appsvc/UserMenu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const auto first = ReadUserMenuFile(pxfuzz::AsText(data, size), "fuzz.reg");
    // Refused text ends the run; only a menu that was read has to survive the rewrite.
    if (!first)
        return 0;
    pxfuzz::Require(first->size() <= kMaxUserMenu, "more items than the menu holds");
    std::string text = "[HKEY_CURRENT_USER\\Software\\User Menu]\r\n";
    for (size_t i = 0; i < first->size(); ++i) {
        const UserMenuEntry& e = (*first)[i];
        pxfuzz::Require(e.name.size() <= kMaxUserMenuName && e.command.size() <= kMaxUserMenuCommand,
                        "an item over its length", e.name, e.command);
        // Name and command share one quoted value with a comma between them: name A with command B
        // as the first item gives "Item 0"="A,B".
        text += "\"Item " + std::to_string(i) + "\"=\"" + e.name + "," + e.command + "\"\r\n";
    }
    const auto second = ReadUserMenuFile(text, "again.reg");
    // The counts are compared before the loop, which indexes the second list by the size of the
    // first; a refused text stops at the left of the &&.
    pxfuzz::Require(second && second->size() == first->size(), "the written menu reads back otherwise");
    for (size_t i = 0; i < first->size(); ++i) {
        pxfuzz::Require((*second)[i].name == (*first)[i].name, "a menu text differs", (*first)[i].name);
        pxfuzz::Require((*second)[i].command == (*first)[i].command, "a command differs", (*first)[i].command);
    }
    return 0;
}
