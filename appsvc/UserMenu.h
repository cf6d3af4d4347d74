#pragma once
// The User menu: up to 64 entries of the option store, each a menu text and the macro or named
// command it runs (command numbers 55000-55063). A site may hand out its own entries in a user menu
// file, a registry export beside the site's settings, which then replaces them at every rebuild:
//
//   [HKEY_CURRENT_USER\...\User Menu]
//   "Item 0"="Panel,RunPanel"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/Options.h"

constexpr int kUserMenuFirstCommand = 55000;
constexpr int kUserMenuEmptyCommand = 32920;

// An entry of the menu as the main frame shows it.
struct tagUSERMENUITEM {
    std::string text;
    int commandId = 0;
    bool enabled = true;
};

// Reads a user menu file's text: the entries of its "User Menu]" section, in order. Item lines
// that do not fit (a menu text over 31 or a command over 47 characters, no comma, past the 64th)
// are logged with the file and line and skipped. Nothing when the file has no such section.
std::optional<std::vector<UserMenuEntry>> ReadUserMenuFile(std::string_view text, const std::string& fileName);

// The site's user menu file ("User Menu.reg", else "UserMenu.reg" in the site data folder), when readable,
// replaces the option store's entries; then the menu is built: one item per entry, or the single
// disabled item "empty".
std::vector<tagUSERMENUITEM> RebuildUserMenu();

// ---- The menu bar as the start-up adjusts it ------------------------------------------------------

// A menu: items with a text and command identifier, separators and sub-menus (shown by the window
// side).
struct CMenuModel {
    struct Item {
        std::string text;
        int id = 0;
        bool separator = false;
        std::shared_ptr<CMenuModel> sub;
    };
    std::vector<Item> items;

    // The sub-menu of the item with that text; null when none.
    CMenuModel* Sub(std::string_view text);
    void AppendSeparator() { items.push_back({{}, 0, true, nullptr}); }
    void Append(std::string text, int id) { items.push_back({std::move(text), id, false, nullptr}); }
    bool Delete(int id);
};

// The position of the first item with the command identifier; -1 when none.
int FindMenuItemPosition(const CMenuModel& menu, int commandId);
// Removes each separator that directly follows another, and one at the end.
void RemoveDoubleSeparators(CMenuModel& menu);
// The start-up's changes to the menu bar: menu items of other builds go, the design-properties
// item and the program's About item are added, the home-page link is named.
void SetUpMenuBar(CMenuModel& bar);
