#pragma once
// Hot keys of the drawing window: three built-in key schemes (the program's own, one that follows
// CAM350 and one that follows View Master), their lookups and key texts, and the temporary
// context-menu entries of a running command. The same entries, in order and with their enabled
// marks, make up the view's right-button menu.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Modifier bits of a binding.
constexpr std::uint8_t kHotKeyShift = 0x1;
constexpr std::uint8_t kHotKeyCtrl = 0x2;
constexpr std::uint8_t kHotKeyAlt = 0x4;

// The action of a key that runs nothing. Actions 1-92 are the hot-key handler's own; 94 and
// above are command numbers for the dispatcher.
constexpr int kHotKeyNone = 93;
// Generated command identifiers of menu entries that have no menu command of their own.
constexpr int kFirstGeneratedCommandId = 40000;

enum HotKeyScheme : int { kSchemeOwn = 1, kSchemeCam350 = 2, kSchemeViewMaster = 3 };

// One binding.
struct CHotKeyMap {
    int action = kHotKeyNone;
    std::uint8_t key = 0;  // virtual-key code
    std::uint8_t modifiers = 0;  // kHotKeyShift | kHotKeyCtrl | kHotKeyAlt
    bool enabled = false;  // shown in the context menu
    int commandId = -1;  // menu command, a generated identifier, or -1
    std::optional<std::string> menuText;  // label, tab, key label; none differs from an empty text
    int value1 = 0;
    int value2 = 0;  // the caller's value of a temporary entry
};

class CHotKeys;
// The context menu's choice kept in section "Context Menu": "Disable" (the design record's
// ContextMenuDisabled) and "Item 1", "Item 2" ... without gaps, each "<action> <shown>", in menu
// order. Loading puts the stored entries first, in their order and with their shown marks (a
// stored action the scheme lacks is passed over), then every other entry in its old order.
void LoadContextMenuSettings(CHotKeys& keys);
// Writes the entries that can be offered in the menu (command id not -1) and deletes the older
// numbered values that follow them.
void SaveContextMenuSettings(const CHotKeys& keys);

// True for an identifier outside the generated range 40000-40100.
bool IsFixedCommandId(int id);

class CHotKeys {
public:
    explicit CHotKeys(int scheme = kSchemeOwn);
    CHotKeys(const CHotKeys&) = default;
    CHotKeys& operator=(const CHotKeys&) = default;
    virtual ~CHotKeys() = default;

    int Scheme() const { return m_scheme; }
    // The current scheme's entries; entries from BuiltInCount() on are temporary.
    const std::vector<CHotKeyMap>& Entries() const { return m_schemes[Index(m_scheme)]; }
    const std::vector<CHotKeyMap>& SchemeEntries(int scheme) const { return m_schemes[Index(scheme)]; }
    std::size_t BuiltInCount() const { return m_builtIn; }
    int NextCommandId() const { return m_nextId; }

private:
    static std::size_t Index(int scheme)
    {
        return scheme >= 1 && scheme <= 3 ? static_cast<std::size_t>(scheme - 1) : 0;
    }
    std::vector<CHotKeyMap>& Current() { return m_schemes[Index(m_scheme)]; }

    std::array<std::vector<CHotKeyMap>, 3> m_schemes;
    int m_scheme = kSchemeOwn;
    std::size_t m_builtIn = 0;
    int m_nextId = kFirstGeneratedCommandId;

    friend void BuildHotKeyScheme(CHotKeys& keys, int scheme);
    friend bool SelectHotKeyScheme(CHotKeys& keys, const char* name);
    friend void AddTemporaryHotKey(CHotKeys& keys, const std::string& text, int value, std::uint8_t key,
                                   std::uint8_t modifiers);
    friend void RemoveTemporaryHotKeys(CHotKeys& keys);
    friend void CompleteHotKeyScheme(CHotKeys& keys);
    friend void LoadContextMenuSettings(CHotKeys& keys);
    friend class CHotKeysPageModel;
};

// The program's key table (built from "HotKey Emulation" at start-up; a session value).
CHotKeys& ProgramHotKeys();

// Fills the scheme's table, completes it and makes it current; the built-in count follows.
void BuildHotKeyScheme(CHotKeys& keys, int scheme);
// Schemes 2 and 3 take menu texts, fixed identifiers and missing keys from the program's own.
void CompleteHotKeyScheme(CHotKeys& keys);
// "CAM350" and "View Master" (any case) select schemes 2 and 3, any other name scheme 1. The
// generated identifiers start again. A null name is reported and selects nothing.
bool SelectHotKeyScheme(CHotKeys& keys, const char* name);
// "Pradelix", "CAM350", "View Master"; 0 gives the current scheme's name.
std::string GetHotKeySchemeName(const CHotKeys& keys, int scheme = 0);

// The modifier bits held now (the installed user input; none without one).
std::uint8_t GetModifierKeys();
bool IsModifierKeyDown();
bool IsHotKeyKey(int key);
// The action bound to the key under the modifiers held now / given; kHotKeyNone when none.
int LookUpHotKey(const CHotKeys& keys, int key);
int LookUpHotKeyWith(const CHotKeys& keys, int key, std::uint8_t modifiers);
// "Ctrl+", "Alt+", "Shift+" as held, then the key's name.
std::string GetHotKeyText(const CHotKeyMap& entry);
std::string GetHotKeyText(int key, std::uint8_t modifiers);

// The first entry with the action in the current / given scheme; null when none.
const CHotKeyMap* FindHotKeyByAction(const CHotKeys& keys, int action);
const CHotKeyMap* FindHotKeyInScheme(const CHotKeys& keys, int scheme, int action);
const CHotKeyMap* FindHotKeyByKey(const CHotKeys& keys, int scheme, int key, std::uint8_t modifiers);

// A running command's extra context-menu entry {action none, enabled, next generated id}.
void AddTemporaryHotKey(CHotKeys& keys, const std::string& text, int value, std::uint8_t key, std::uint8_t modifiers);
// Removes every temporary entry and gives back their identifiers.
void RemoveTemporaryHotKeys(CHotKeys& keys);
// The check mark of a toggle entry, read from the design environment record.
bool IsHotKeyChecked(const CHotKeyMap& entry);

// ---- The function-key and mouse-button page -----------------------------------------------------

constexpr std::size_t kKeyCommandMax = 32;

// Mouse-button view commands, "None" first.
const std::vector<std::string>& MouseButtonCommands();

// The page's model: it works on a copy of the option store's twelve function-key names and three
// mouse-button names and copies it back on OK.
struct CKeyCommandsPage {
    std::array<std::vector<std::string>, 12> keyChoices;  // the list of each function key
    std::array<bool, 12> keyEnabled{};
    std::array<std::string, 12> keys;  // the texts the boxes show
    std::vector<std::string> mouseChoices;
    std::array<std::string, 3> mouse;  // left, middle, right

    // Fills the boxes: F1 and F10 are "Help" and "Menu" and disabled; the others offer every
    // loaded macro and named command.
    void Open();
    // Copies the boxes back (each cut to 32 characters); a mouse name that is not a view command
    // becomes "None".
    void Accept();
};
