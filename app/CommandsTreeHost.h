#pragma once
// What the navigator's Commands tab asks of the program: the named commands, the main menu as a
// menu model (what System Commands shows), the dispatcher and the macro store.

#include "appsvc/UserMenu.h"
#include "navigator/CommandsTree.h"

class CWindowCommandsTreeHost final : public ICommandsTreeHost {
public:
    int FindCommand(std::string_view name) override;
    std::string CommandName(int command) override;
    int MenuCommand(int menuId) override;
    void RunCommand(int command) override;
    void RunMacro(const std::string& name) override;
    std::vector<std::string> MacroNames() override;
    unsigned MacroLoads() override;
};

// The main window's menu bar (without the User menu, which the settings build) as a menu model.
CMenuModel MainMenuModel();
