// The "Hot Keys" page of the Configuration sheet: the scheme the keys follow, and which of its
// commands the drawing view's right-button menu offers, in which order. The page works on the
// program's key table while it is open; Cancel puts back the table from before it opened.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "appsvc/HotKeys.h"

struct tagDESIGNENV;

class CHotKeysPageModel {
public:
    static constexpr const char* kCaption = "Hot Keys";
    static constexpr const char* kPopupMenu = "Right Click Popup Menu";
    static constexpr const char* kEnableAll = "Enable All";
    static constexpr const char* kDisableAll = "Disable All";

    struct Row {
        std::string command;  // the menu text up to the tab
        std::string key;  // "Ctrl+", "Alt+", "Shift+" as held, then the key
        bool checked = false;
        std::size_t entry = 0;  // index into the scheme's entries
        bool offered = true;  // false: no menu command, drawn grey with the name only
    };

    CHotKeysPageModel(CHotKeys& keys, const tagDESIGNENV& env);

    // The check box; the buttons and the rows' check marks work only while it is on.
    bool popupMenu = true;
    const std::vector<Row>& Rows() const { return m_rows; }
    const std::string& ToggleAllText() const { return m_toggleText; }
    // "Enable All" checks every row and turns into "Disable All", which unchecks them.
    void ToggleAll();
    // A click on a row's check mark.
    bool ToggleRow(std::size_t row);
    // One place up or down; false (a beep) without such a place.
    bool MoveUp(std::size_t row);
    bool MoveDown(std::size_t row);
    // The drop-down's scheme names in scheme order.
    static std::vector<std::string> SchemeNames();
    int Scheme() const { return m_keys.Scheme(); }
    // Builds the scheme (1-3); its entries take the shown marks of the listed ones.
    void ChooseScheme(int scheme);

    // OK: the rows' order and marks into the table, the menu switch into the record, and the
    // choice saved in section "Context Menu".
    void Ok(tagDESIGNENV& env);
    // Cancel: the table from before the page opened.
    void Cancel();

private:
    void Fill();

    CHotKeys& m_keys;
    CHotKeys m_saved;
    std::vector<Row> m_rows;
    std::string m_toggleText = kEnableAll;
};
