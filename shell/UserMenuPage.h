// The "User Menu" page of the configuration sheet: the User menu's items (a label and the macro or
// named command it runs) edited as rows until OK. The page keeps within what the menu holds: 64
// items, labels of 31 and commands of 47 characters.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "appsvc/Options.h"
#include "appsvc/UserMenu.h"

class CUserMenuPageModel {
public:
    static constexpr size_t kMaxRows = 64;
    static constexpr size_t kLabelMax = 31;
    static constexpr size_t kCommandMax = 47;
    static constexpr const char* kCaption = "User Menu";

    // The table's items; the command choices: the loaded macros, then the program's available
    // named commands, each name once.
    CUserMenuPageModel();

    const std::vector<UserMenuEntry>& Rows() const { return m_rows; }
    const std::vector<std::string>& Choices() const { return m_choices; }
    int Selected() const { return m_selected; }
    // Selects the row (clamped; -1 when there are none): its label into the label field and the
    // first choice that begins with its command (case ignored).
    void Select(int row);
    std::string label;
    int choice = -1;
    // Add: the refusal to show, or nothing when a row was appended.
    std::optional<std::string> Add();
    // Remove, Move Up and Move Down: false when there is nothing to do (the page beeps).
    bool Remove();
    bool MoveUp();
    bool MoveDown();
    // An in-place edit of a row's label; an empty text (cancelled) changes nothing.
    void Rename(int row, const std::string& text);
    // OK: the rows become the table and the menu is rebuilt; its items.
    std::vector<tagUSERMENUITEM> Ok() const;

private:
    std::vector<UserMenuEntry> m_rows;
    std::vector<std::string> m_choices;
    int m_selected = -1;
};
