// The Commands tab's host in the program's window.
#include "app/CommandsTreeHost.h"

#include <map>
#include <string>

#include "app/MainMenu.h"
#include "macro/Macro.h"
#include "shell/CommandTable.h"
#include "shell/Dispatcher.h"

int CWindowCommandsTreeHost::FindCommand(std::string_view name) { return FindNamedCommand(name); }

std::string CWindowCommandsTreeHost::CommandName(int command) { return CommandNameOf(command); }

int CWindowCommandsTreeHost::MenuCommand(int menuId) { return MenuCommandNumber(menuId); }

// Commands from the tab go through the same dispatcher as the rest of the program.
void CWindowCommandsTreeHost::RunCommand(int command) { DispatchCommand(command); }

void CWindowCommandsTreeHost::RunMacro(const std::string& name)
{
    // The interactive command in progress ends before the macro starts.
    DispatchCommand(-1);
    RunMacroByName(name);
}

std::vector<std::string> CWindowCommandsTreeHost::MacroNames()
{
    // Empty slots and macros without a name are left out, so a position in this list is not a
    // macro's index in the store.
    std::vector<std::string> names;
    for (int i = 0; i < MacroCount(); ++i)
        if (const tagMACRO* m = MacroAt(i); m && !m->name.empty())
            names.push_back(m->name);
    return names;
}

unsigned CWindowCommandsTreeHost::MacroLoads() { return MacroStoreLoads(); }

// Works in two passes: first the top-level menus in title order, then the items, creating submenus
// as their paths call for them.
CMenuModel MainMenuModel()
{
    CMenuModel bar;
    std::map<std::string, CMenuModel*> menus;  // by path: "File", "File > Import", ...
    for (const std::string& title : MainMenuTitles()) {
        bar.items.push_back({title, 0, false, std::make_shared<CMenuModel>()});
        // The map points at the shared submodels, not at the entries, so the pointers stay good
        // when the items vector grows and moves.
        menus[title] = bar.items.back().sub.get();
    }
    for (const tagMENUITEM& item : MainMenuItems()) {
        // A title not in the first pass yields a null pointer here, and the item is skipped.
        CMenuModel* parent = menus[item.menu];
        if (!parent)
            continue;
        std::string key = item.menu;
        std::string path = item.path;
        // Each turn takes one submenu off the path. In "File", the path "Import > CAD > DXF" goes
        // through "File > Import" and "File > Import > CAD", and "DXF" is left as the item's text.
        for (std::size_t cut; (cut = path.find(" > ")) != std::string::npos; path.erase(0, cut + 3)) {
            key += " > " + path.substr(0, cut);
            // A reference into the map, so the assignment below also records the new submenu for
            // later items.
            CMenuModel*& sub = menus[key];
            if (!sub) {
                parent->items.push_back({path.substr(0, cut), 0, false, std::make_shared<CMenuModel>()});
                sub = parent->items.back().sub.get();
            }
            parent = sub;
        }
        // Tested after the path is cut, so "Import > -" puts its separator inside the submenu.
        if (path == "-")
            parent->AppendSeparator();
        else
            parent->Append(path, item.id);
    }
    return bar;
}
