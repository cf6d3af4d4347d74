/*
 * Turns a registry-style text into user menu entries, builds the command items shown for them, and
 * edits a menu tree in memory. RebuildUserMenu drives the first part: it reads the site's text,
 * ReadUserMenuFile walks it line by line and hands item lines to ParseItemLine, and the result
 * goes into the shared option store before the item list is made from that store. SetUpMenuBar
 * drives the second part, reaching menus by their text and items by their command number, and
 * passing over whatever it does not find.
 */
#include "appsvc/UserMenu.h"

#include "appsvc/LogList.h"
#include "appsvc/TextLines.h"
#include "platform/Paths.h"

namespace {

void RefuseMenuLine(const std::string& file, std::size_t line, const std::string& why)
{
    AddLogLine(file + "(" + std::to_string(line) + "): " + why, LOG_WARNING);
}

void SkipBlanks(std::string_view& s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
}

// "Item N"="text,command": the text and the command; nothing when the line is not of that form.
std::optional<UserMenuEntry> ParseItemLine(std::string_view s, std::string& why)
{
    // The caller has already matched these six characters, opening quote and blank included, so
    // the cut cannot run past the end.
    s.remove_prefix(6);  // "Item
    std::size_t digits = 0;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9')
        ++digits;
    // The item number must be present but its value is dropped: the order of the lines decides the
    // order of the menu.
    s.remove_prefix(digits);
    if (digits == 0 || s.empty() || s.front() != '"') {
        why = "not an item line";
        return std::nullopt;
    }
    s.remove_prefix(1);
    SkipBlanks(s);
    if (s.empty() || s.front() != '=') {
        why = "not an item line";
        return std::nullopt;
    }
    s.remove_prefix(1);
    SkipBlanks(s);
    if (s.empty() || s.front() != '"') {
        why = "not an item line";
        return std::nullopt;
    }
    s.remove_prefix(1);
    // The first quote ends the item, so neither part can contain one, and the rest of the line is
    // ignored.
    const std::size_t close = s.find('"');
    if (close == std::string_view::npos) {
        why = "the item has no closing quote";
        return std::nullopt;
    }
    s = s.substr(0, close);
    // The first comma splits and later ones stay in the command: "Panel,Run,2" gives "Panel" and
    // "Run,2".
    const std::size_t comma = s.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == s.size()) {
        why = "the item is not \"menu text,command\"";
        return std::nullopt;
    }
    UserMenuEntry e;
    e.name = std::string(s.substr(0, comma));
    e.command = std::string(s.substr(comma + 1));
    if (e.name.size() > kMaxUserMenuName || e.command.size() > kMaxUserMenuCommand) {
        why = "menu text longer than 31 or command longer than 47 characters";
        return std::nullopt;
    }
    return e;
}

}  // namespace

std::optional<std::vector<UserMenuEntry>> ReadUserMenuFile(std::string_view text, const std::string& fileName)
{
    // The line walk is not broken off early; once Done is set, the callback just passes over the
    // remaining lines, so a second matching section is not read.
    enum class State { Seeking, Items, Done } state = State::Seeking;
    std::vector<UserMenuEntry> items;
    bool fullReported = false;
    ForEachTextLine(text, [&](std::string_view line, std::size_t number) {
        if (state == State::Done)
            return;
        if (state == State::Seeking) {
            if (!line.empty() && line[0] == '[' && line.find("User Menu]") != std::string_view::npos)
                state = State::Items;
            return;
        }
        if (!line.empty() && line[0] == '[') {
            state = State::Done;
            return;
        }
        if (line.substr(0, 6) != "\"Item ")
            return;
        // Refused lines do not count towards the limit, only accepted entries do, and the flag
        // keeps a long surplus down to one log line.
        if (items.size() >= kMaxUserMenu) {
            if (!fullReported)
                RefuseMenuLine(fileName, number, "more than 64 user menu items; the rest are ignored");
            fullReported = true;
            return;
        }
        std::string why;
        if (auto e = ParseItemLine(line, why))
            items.push_back(std::move(*e));
        else
            RefuseMenuLine(fileName, number, why);
    });
    if (state == State::Seeking)
        return std::nullopt;
    return items;
}

std::vector<tagUSERMENUITEM> RebuildUserMenu()
{
    ProgramOptions& o = Options();
    const std::string& site = o.folders.site;
    if (!site.empty()) {
        std::string path = JoinPath(site, "User Menu.reg");
        std::optional<std::string> text = ReadSmallTextFile(path);
        if (!text) {
            path = JoinPath(site, "UserMenu.reg");
            text = ReadSmallTextFile(path);
        }
        if (text) {
            // A text that was read but has no menu section also empties the stored entries, so the
            // menu then shows only "empty".
            o.userMenu = ReadUserMenuFile(*text, path).value_or(std::vector<UserMenuEntry>());
            if (!o.userMenu.empty())
                AddLogLine("Auto loaded user menu file \"" + path + "\".", LOG_INFORMATION);
        }
    }
    std::vector<tagUSERMENUITEM> menu;
    if (o.userMenu.empty()) {
        menu.push_back({"empty", kUserMenuEmptyCommand, false});
        return menu;
    }
    // The position gives the command number, so the third entry gets 55002; the cap keeps the
    // numbers in their range even if the store holds more entries.
    for (std::size_t i = 0; i < o.userMenu.size() && i < kMaxUserMenu; ++i)
        menu.push_back({o.userMenu[i].name, kUserMenuFirstCommand + static_cast<int>(i), true});
    return menu;
}

// ---- The menu bar ----------------------------------------------------------------------------------

CMenuModel* CMenuModel::Sub(std::string_view text)
{
    // The text must match exactly, ampersand included. The item's shared pointer holds the
    // returned menu, so appending items here does not move it.
    for (auto& item : items)
        if (item.sub && item.text == text)
            return item.sub.get();
    return nullptr;
}

bool CMenuModel::Delete(int id)
{
    const int at = FindMenuItemPosition(*this, id);
    if (at < 0)
        return false;
    items.erase(items.begin() + at);
    return true;
}

int FindMenuItemPosition(const CMenuModel& menu, int commandId)
{
    // Separators are built with id 0, so without this test a search for 0 would stop at one.
    // Sub-menus are not searched.
    for (std::size_t i = 0; i < menu.items.size(); ++i)
        if (!menu.items[i].separator && !menu.items[i].sub && menu.items[i].id == commandId)
            return static_cast<int>(i);
    return -1;
}

void RemoveDoubleSeparators(CMenuModel& menu)
{
    std::vector<CMenuModel::Item> kept;
    for (auto& item : menu.items) {
        // Comparing with the last item kept, not the last one seen, shrinks a run of three to one;
        // a single pop is then enough at the end. A separator at the top stays.
        if (item.separator && !kept.empty() && kept.back().separator)
            continue;
        kept.push_back(std::move(item));
    }
    if (!kept.empty() && kept.back().separator)
        kept.pop_back();
    menu.items = std::move(kept);
}

// Meant to run once per bar: the Setup separator and item are appended without looking for earlier
// ones, so a second call would add them again.
void SetUpMenuBar(CMenuModel& bar)
{
    if (CMenuModel* assembly = bar.Sub("Assem&bly")) {
        if (CMenuModel* analysis = assembly->Sub("Analysis")) {
            analysis->Delete(33296);
            // Removing the item may leave the separators on both sides of it next to each other.
            RemoveDoubleSeparators(*analysis);
        }
    }
    if (CMenuModel* setup = bar.Sub("&Setup")) {
        setup->AppendSeparator();
        setup->Append("&User Defined Design Properties...", 33289);
    }
    CMenuModel* help = bar.Sub("&Help");
    if (help) {
        // Delete takes the first match, so it has to come before the Append; otherwise it would
        // remove the new item when the menu had none before.
        help->Delete(57664);
        help->Append("&About Pradelix...", 57664);
    }
    if (CMenuModel* file = bar.Sub("&File"))
        if (CMenuModel* exports = file->Sub("&Export"))
            exports->Delete(33109);
    if (CMenuModel* add = bar.Sub("A&dd"))
        add->Delete(33008);
    if (help) {
        for (std::size_t i = 0; i + 1 < help->items.size(); ++i) {
            if (help->items[i].text != "Check For &Updates...")
                continue;
            // The web links follow the update check (a separator may stand between them).
            for (std::size_t j = i + 1; j < help->items.size(); ++j) {
                if (CMenuModel* links = help->items[j].sub.get()) {
                    const int at = FindMenuItemPosition(*links, 33269);
                    if (at >= 0)
                        links->items[static_cast<std::size_t>(at)].text = "Pradelix Home Page";
                    // The search ends at the first sub-menu after the update check, whether or not
                    // it holds the link.
                    break;
                }
            }
            break;
        }
    }
}
