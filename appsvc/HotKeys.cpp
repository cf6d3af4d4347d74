#include "appsvc/HotKeys.h"

#include <algorithm>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "core/AsciiText.h"
#include "core/Log.h"
#include "core/Session.h"
#include "platform/Settings.h"

namespace {

constexpr std::uint8_t S = kHotKeyShift;
constexpr std::uint8_t Ctl = kHotKeyCtrl;
constexpr std::uint8_t A = kHotKeyAlt;

// Virtual-key codes the tables use.
enum : std::uint8_t {
    kVkCancel = 3,
    kVkBack = 8,
    kVkEnter = 13,
    kVkPause = 19,
    kVkEsc = 27,
    kVkSpace = 32,
    kVkPgUp = 33,
    kVkPgDn = 34,
    kVkEnd = 35,
    kVkHome = 36,
    kVkLeft = 37,
    kVkUp = 38,
    kVkRight = 39,
    kVkDown = 40,
    kVkIns = 45,
    kVkDel = 46,
    kVkNumPlus = 107,
    kVkNumMinus = 109,
    kVkF1 = 112,
    kVkPlus = 187,
    kVkMinus = 189,
};

constexpr std::uint8_t F(int n) { return static_cast<std::uint8_t>(kVkF1 + n - 1); }
constexpr std::uint8_t K(char c) { return static_cast<std::uint8_t>(c); }

struct Row {
    std::uint8_t key;
    std::uint8_t modifiers;
    int action;
    bool enabled;
    const char* text;  // null: none
    int id;
};

constexpr bool Y = true;
constexpr bool N = false;
constexpr const char* kNoText = nullptr;

// Rows up to the function keys, then from the grid snap key to the view-layer keys, then the rest.
const Row kOwnHead[] = {
    {kVkEsc, 0, 1, Y, "Cancel\tEsc", -1},
    {K('F'), Ctl, 2, Y, "Edit System Flags...\tCtrl+F", -1},
    {K('G'), Ctl, 3, Y, "Change Grid...\tCtrl+G", -1},
    {K('M'), Ctl, 4, Y, "Units...\tCtrl+M", 32778},
    {K('C'), 0, 5, Y, "Abs Coords...\tC", -1},
    {kVkEnter, 0, 6, N, "Cursor Abs Coords...\tEnter", -1},
    {K('C'), Ctl, 7, Y, "Rel Coords...\tCtrl+C", -1},
    {K('D'), 0, 9, Y, "Next Dcode\tD", -1},
    {K('D'), Ctl, 10, Y, "Prev Dcode\tCtrl+D", -1},
    {K('E'), S, 11, N, "<End> Key Substitute", -1},
};
const Row kOwnMiddle[] = {
    {K('S'), 0, 24, Y, "Grid Snap\tS", 32784},
    {K('L'), 0, 25, Y, "Next Layer\tL", -1},
    {K('L'), Ctl, 26, Y, "Prev Layer\tCtrl+L", -1},
    {K('M'), 0, 27, Y, "Run Macro...\tM", 32922},
    {K('I'), Ctl, 28, Y, "Screen Print\tCtrl+I", -1},
    {K('Q'), 0, 2140, Y, "Query Item\tQ", 32861},
    {K('Q'), Ctl, 3170, Y, "Query Part\tCtrl+Q", 33244},
    {K('Q'), Ctl | A, 29, N, "Program Exit\tCtrl+Alt+Q", -1},
    {kVkPgUp, 0, 31, N, "Cursor grow\tPgUp", -1},
    {kVkPgDn, 0, 32, N, "Cursor shrink\tPgDn", -1},
    {K('A'), S, 37, Y, "Setup Apertures...\tShift+A", 32860},
    {K('B'), S, 38, Y, "Setup Drill Layer Sets...\tShift+B", 33122},
    {K('Y'), 0, 39, Y, "Setup Layers...\tY", 32859},
    {K('L'), S, 40, Y, "Layer Sets...\tShift+L", 33112},
    {K('T'), S, 41, Y, "Setup NC Tools...\tShift+T", 33167},
    {kVkHome, 0, 42, N, "Snap To Item\tHome", -1},
    {kVkHome, S, 42, N, "Snap To Item Perimeter\tHome+Shift", -1},
    {K('H'), S, 42, N, "Snap To Item\tShift+H", -1},
    {kVkHome, Ctl, 43, N, "Snap To Item Abs Coords...\tCtrl+Home", -1},
    {K('H'), Ctl | S, 43, N, "Snap To Item Abs Coords...\tCtrl+Shift+H", -1},
    {K('U'), 0, 44, Y, "Undo\tU", 57643},
    {K('U'), Ctl, 45, Y, "Undo All\tCtrl+U", -1},
    {K('U'), S, 30, Y, "Redo\tShift+U", 57644},
    {K('R'), Ctl, 46, Y, "View All\tCtrl+R", 32825},
    {K('A'), 0, 47, Y, "All Layers On\tA", -1},
    {K('P'), Ctl, 48, Y, "Auto Pan\tCtrl+P", -1},
    {K('B'), 0, 49, Y, "View Backside\tB", 33162},
    {K('V'), 0, 50, Y, "Composites View\tV", 32776},
    {K('G'), 0, 52, Y, "Grid View\tG", 32774},
    {K('H'), 0, 53, Y, "Highlights\tH", 32829},
    {K('H'), Ctl, 54, Y, "Clear Highlights\tCtrl+H", 32914},
};
const Row kOwnTail[] = {
    {K('T'), 0, 74, Y, "Mill View\tT", -1},
    {K('N'), 0, 75, Y, "Negative View\tN", 33286},
    {K('A'), Ctl, 76, Y, "All Layers Off\tCtrl+A", -1},
    {K('K'), 0, 34, Y, "Layers Off\tK", -1},
    {K('K'), Ctl, 35, Y, "Layers On\tCtrl+K", -1},
    {kVkDown, 0, 78, N, "View Page Down\tDown Arrow", -1},
    {kVkLeft, 0, 79, N, "View Page Left\tLeft Arrow", -1},
    {kVkRight, 0, 80, N, "View Page Right\tRight Arrow", -1},
    {kVkUp, 0, 81, N, "View Page Up\tUp Arrow", -1},
    {K('W'), 0, 3000, N, "View Window\tW", -1},
    {K('P'), 0, 82, Y, "Pan\tP", 32824},
    {K('P'), S, 83, Y, "View Previous\tShift+P", 32831},
    {K('R'), 0, 84, Y, "Redraw\tR", 32827},
    {K('B'), Ctl, 92, Y, "View Film box\tCtrl+B", 32826},
    {K('F'), 0, 86, Y, "Selection Filter\tF", 33033},
    {K('F'), S, 51, Y, "View Fill Mode\tShift+F", 32783},
    {K('T'), Ctl, 77, Y, "View Overlay\tCtrl+T", 32772},
    {K('V'), Ctl, 87, Y, "Virtual Panels View\tCtrl+V", 32828},
    {kVkNumPlus, 0, 88, Y, "Zoom In\tNum +", 32822},
    {K('I'), 0, 88, N, "Zoom In\tI", -1},
    {kVkPlus, 0, 88, N, "Zoom In\t+", -1},
    {kVkNumMinus, 0, 90, Y, "Zoom Out\tNum -", 32823},
    {K('O'), 0, 90, N, "Zoom Out\tO", -1},
    {kVkMinus, 0, 90, N, "Zoom Out\t-", -1},
    {K('X'), 0, 8, N, "Cross Probe\tX", -1},
};

const Row kCam350Head[] = {
    {K('A'), 0, 37, Y, kNoText, -1},
    {K('C'), 0, 89, Y, "Zoom In Close\tC", -1},
    {K('D'), 0, 33, Y, "Set D-Code...\tD", -1},
    {K('F'), 0, 51, Y, "View Fill Mode\tF", 32783},
    {K('G'), 0, 85, Y, "View Redraw Mode\tG", -1},
    {K('H'), 0, 53, Y, kNoText, -1},
    {K('K'), 0, 34, Y, "Layer Off\tK", -1},
    {K('L'), 0, 35, Y, "Layer On\tL", -1},
    {K('N'), 0, 75, Y, kNoText, -1},
    {K('O'), 0, 36, Y, "Toggle Ortho\tO", -1},
    {K('P'), 0, 83, Y, "View Previous\tP", 32831},
    {K('Q'), 0, 2140, Y, kNoText, -1},
    {K('R'), 0, 84, Y, kNoText, -1},
    {K('S'), 0, 24, Y, kNoText, -1},
    {K('T'), 0, 77, Y, "View Overlay\tT", 32772},
    {K('U'), 0, 44, Y, kNoText, -1},
    {K('U'), Ctl, 30, Y, kNoText, -1},
    {K('V'), 0, 52, Y, kNoText, -1},
    {K('W'), 0, 3000, N, "View Window\tW", -1},
    {K('Y'), 0, 39, Y, kNoText, -1},
    {kVkHome, 0, 46, Y, kNoText, -1},
};
const Row kCam350Tail[] = {
    {kVkIns, 0, 82, N, kNoText, -1},         {kVkNumPlus, 0, 88, Y, "Zoom In\tNum +", 32822},
    {kVkPlus, 0, 88, N, "Zoom In\t+", -1},   {kVkNumMinus, 0, 90, Y, "Zoom Out\tNum -", 32823},
    {kVkMinus, 0, 90, N, "Zoom Out\t-", -1}, {kVkPgUp, 0, 31, N, kNoText, -1},
    {kVkPgDn, 0, 32, N, kNoText, -1},        {kVkSpace, 0, 6, N, kNoText, -1},
    {kVkEsc, 0, 1, Y, kNoText, -1},
};

const Row kViewMaster[] = {
    {K('A'), 0, 42, N, kNoText, -1},
    {kVkEsc, 0, 1, Y, kNoText, -1},
    {kVkCancel, 0, 1, N, "Cancel\tCancel", -1},
    {kVkPause, Ctl, 1, N, "Cancel\tCancel", -1},
    {K('D'), S, 33, Y, "Set D-Code...\tD", -1},
    {K('G'), 0, 52, N, kNoText, -1},
    {kVkEnd, 0, 84, N, kNoText, -1},
    {kVkHome, 0, 46, N, kNoText, -1},
    {kVkPgUp, 0, 88, N, kNoText, -1},
    {kVkPgDn, 0, 90, N, kNoText, -1},
    {K('Z'), Ctl, 44, N, kNoText, -1},
    {K('O'), S, 51, Y, "View Fill Mode\tF", 32783},
    {K('0'), 0, 47, Y, kNoText, -1},
    {K('0'), Ctl, 47, N, "All Layers On\t0", -1},
    {K('0'), S, 76, Y, kNoText, -1},
    {61, 0, 25, Y, kNoText, -1},
    {kVkBack, 0, 26, Y, kNoText, -1},
    {F(5), 0, 37, N, kNoText, -1},
    {F(5), S, 41, N, kNoText, -1},
    {F(10), 0, 39, N, kNoText, -1},
    {kVkEnter, 0, 6, N, kNoText, -1},
    {kVkDown, Ctl, 78, N, kNoText, -1},
    {kVkLeft, Ctl, 79, N, kNoText, -1},
    {kVkRight, Ctl, 80, N, kNoText, -1},
    {kVkUp, Ctl, 81, N, kNoText, -1},
    {F(4), A, 29, N, kNoText, -1},
    {kVkHome, S, 3000, N, kNoText, -1},
    {K('D'), 0, 2170, Y, "Measure P2P\tD", 32883},
    {K('P'), Ctl, 1910, N, "Print...\tP", 57607},
    {F(2), Ctl, 1800, N, "Import Wizard...\tCtrl+F2", 33083},
    {F(2), 0, 1810, N, "Import Gerber...\tF2", 32995},
    {kVkDel, 0, 1470, N, "Erase\tDelete", 32803},
    {K('K'), 0, 1400, N, "Copy\tK", 32800},
    {K('Q'), Ctl, 1385, N, "Align Layers\tCtrl+Q", 32811},
    {K('M'), S, 1540, N, "Move\tShift+M", 32801},
    {K('W'), Ctl, 1610, N, "Select New\tCtrl+W", 32849},
    {K('S'), 0, 1610, N, "Select New\tS", 32849},
    {K('I'), Ctl, 1600, N, "Select Invert\tCtrl+I", 32852},
    {K('U'), Ctl, 1620, N, "Select Off\tCtrl+U", 32853},
    {K('R'), Ctl, 1570, N, "Rotate...\tCtrl+R", 32805},
    {K('X'), S, 1530, N, "Mirror...\tShift+X", 32806},
    {K('Y'), S, 1530, N, "Mirror...\tShift+Y", 32806},
    {K('T'), Ctl, 1440, N, "Transcode...\tCtrl+T", 32854},
    {K('A'), S, 2140, Y, kNoText, -1},
    {kVkEnter, 0, 2140, N, "Query Item\tEnter", -1},
};

CHotKeyMap FromRow(const Row& r)
{
    CHotKeyMap m;
    m.action = r.action;
    m.key = r.key;
    m.modifiers = r.modifiers;
    m.enabled = r.enabled;
    m.commandId = r.id;
    if (r.text)
        m.menuText = std::string(r.text);
    return m;
}

void Append(std::vector<CHotKeyMap>& out, const Row* rows, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(FromRow(rows[i]));
}

template <std::size_t N>
void Append(std::vector<CHotKeyMap>& out, const Row (&rows)[N])
{
    Append(out, rows, N);
}

// The digit keys 1-9 and 0 showing layers 1-10 (actions 55-64).
void AppendLayerKeys(std::vector<CHotKeyMap>& out, bool withText)
{
    for (int i = 0; i < 10; ++i) {
        CHotKeyMap m;
        m.action = 55 + i;
        m.key = static_cast<std::uint8_t>(i < 9 ? '1' + i : '0');
        if (withText)
            m.menuText = "View Layer " + std::to_string(i + 1) + "\t" + std::to_string(i + 1);
        out.push_back(std::move(m));
    }
}

void FillOwn(std::vector<CHotKeyMap>& out)
{
    Append(out, kOwnHead);
    for (int i = 0; i < 12; ++i) {  // F1-F12 run the function-key names of their slots
        CHotKeyMap m;
        m.action = 12 + i;
        m.key = F(i + 1);
        m.menuText = std::string();
        out.push_back(std::move(m));
    }
    Append(out, kOwnMiddle);
    AppendLayerKeys(out, true);
    for (int i = 0; i < 9; ++i) {  // Ctrl+1 to Ctrl+9 show layers 11-19
        CHotKeyMap m;
        m.action = 65 + i;
        m.key = static_cast<std::uint8_t>('1' + i);
        m.modifiers = Ctl;
        m.menuText = "View Layer " + std::to_string(11 + i) + "\tCtrl+" + std::to_string(i + 1);
        out.push_back(std::move(m));
    }
    Append(out, kOwnTail);
}

void FillCam350(std::vector<CHotKeyMap>& out)
{
    Append(out, kCam350Head);
    AppendLayerKeys(out, false);
    Append(out, kCam350Tail);
}

const char* const kSchemeNames[3] = {"Pradelix", "CAM350", "View Master"};

}  // namespace

bool IsFixedCommandId(int id)
{
    return static_cast<unsigned>(id) - static_cast<unsigned>(kFirstGeneratedCommandId) > 100u;
}

CHotKeys::CHotKeys(int scheme) { BuildHotKeyScheme(*this, scheme); }

CHotKeys& ProgramHotKeys()
{
    static CSessionValue<CHotKeys> keys(SessionTier::AppServices, "app.hotKeys", CHotKeys(kSchemeOwn));
    return *keys;
}

void BuildHotKeyScheme(CHotKeys& keys, int scheme)
{
    if (scheme < 1 || scheme > 3)
        scheme = kSchemeOwn;
    keys.m_scheme = scheme;
    auto& table = keys.Current();
    table.clear();
    if (scheme == kSchemeOwn) {
        FillOwn(table);
        for (auto& e : table)
            if (e.enabled && e.commandId == -1)
                e.commandId = keys.m_nextId++;
    } else {
        if (scheme == kSchemeCam350)
            FillCam350(table);
        else
            Append(table, kViewMaster);
        CompleteHotKeyScheme(keys);
    }
    keys.m_builtIn = table.size();
}

void CompleteHotKeyScheme(CHotKeys& keys)
{
    const CHotKeys own(kSchemeOwn);
    const auto& ownTable = own.Entries();
    auto& table = keys.Current();
    for (auto& e : table) {
        if (!e.menuText) {
            if (const CHotKeyMap* o = FindHotKeyInScheme(own, kSchemeOwn, e.action)) {
                e.menuText = o->menuText;
                if (o->commandId != -1 && IsFixedCommandId(o->commandId))
                    e.commandId = o->commandId;
            }
        }
        if (e.enabled && e.commandId == -1)
            e.commandId = keys.m_nextId++;
    }
    // The own scheme's keys that the emulated scheme leaves free, for actions it does not bind.
    const std::size_t emulated = table.size();
    for (const auto& o : ownTable) {
        bool taken = false;
        for (std::size_t i = 0; i < emulated && !taken; ++i)
            taken = table[i].action == o.action || (table[i].key == o.key && table[i].modifiers == o.modifiers);
        if (taken)
            continue;
        CHotKeyMap copy = o;
        if (!IsFixedCommandId(copy.commandId))
            copy.commandId = keys.m_nextId++;
        table.push_back(std::move(copy));
    }
}

bool SelectHotKeyScheme(CHotKeys& keys, const char* name)
{
    if (!name) {
        LogAssume("HotKeys", __LINE__);
        return false;
    }
    keys.m_nextId = kFirstGeneratedCommandId;
    int scheme = kSchemeOwn;
    if (SameNoCase(name, kSchemeNames[1]))
        scheme = kSchemeCam350;
    else if (SameNoCase(name, kSchemeNames[2]))
        scheme = kSchemeViewMaster;
    BuildHotKeyScheme(keys, scheme);
    return true;
}

std::string GetHotKeySchemeName(const CHotKeys& keys, int scheme)
{
    if (scheme == 0)
        scheme = keys.Scheme();
    if (scheme < 1 || scheme > 3)
        return {};
    return kSchemeNames[scheme - 1];
}

std::uint8_t GetModifierKeys() { return static_cast<std::uint8_t>(UserInput().ModifierKeys() & (S | Ctl | A)); }

bool IsModifierKeyDown() { return GetModifierKeys() != 0; }

bool IsHotKeyKey(int key)
{
    return key == 3 || key == 8 || key == 13 || key == 19 || key == 27 || (key >= 32 && key <= 40) || key == 45 ||
        key == 46 || (key >= 48 && key <= 90) || key == 107 || key == 109 || (key >= 112 && key <= 123) || key == 187 ||
        key == 189;
}

int LookUpHotKey(const CHotKeys& keys, int key) { return LookUpHotKeyWith(keys, key, GetModifierKeys()); }

int LookUpHotKeyWith(const CHotKeys& keys, int key, std::uint8_t modifiers)
{
    if (!IsHotKeyKey(key))
        return kHotKeyNone;
    for (const auto& e : keys.Entries())
        if (e.key == key && e.modifiers == modifiers)
            return e.action;
    return kHotKeyNone;
}

std::string GetHotKeyText(int key, std::uint8_t modifiers)
{
    std::string text;
    if (modifiers & Ctl)
        text += "Ctrl+";
    if (modifiers & A)
        text += "Alt+";
    if (modifiers & S)
        text += "Shift+";
    switch (key) {
    case 3:
        return text + "Cancel";
    case 8:
        return text + "Backspace";
    case 13:
        return text + "Enter";
    case 19:
        return text + "Pause";
    case 27:
        return text + "Esc";
    case 32:
        return text + "Space";
    case 33:
        return text + "PgUp";
    case 34:
        return text + "PgDn";
    case 35:
        return text + "End";
    case 36:
        return text + "Home";
    case 37:
        return text + "Left";
    case 38:
        return text + "Up";
    case 39:
        return text + "Right";
    case 40:
        return text + "Down";
    case 45:
        return text + "Ins";
    case 46:
        return text + "Del";
    case 107:
        return text + "Num +";
    case 109:
        return text + "Num -";
    case 187:
        return text + "+";
    case 189:
        return text + "-";
    default:
        break;
    }
    if (key >= 112 && key <= 123)
        return text + "F" + std::to_string(key - 111);
    if (key >= 47 && key <= 90)
        text += static_cast<char>(key);
    return text;
}

std::string GetHotKeyText(const CHotKeyMap& entry) { return GetHotKeyText(entry.key, entry.modifiers); }

const CHotKeyMap* FindHotKeyByAction(const CHotKeys& keys, int action)
{
    return FindHotKeyInScheme(keys, keys.Scheme(), action);
}

const CHotKeyMap* FindHotKeyInScheme(const CHotKeys& keys, int scheme, int action)
{
    for (const auto& e : keys.SchemeEntries(scheme))
        if (e.action == action)
            return &e;
    return nullptr;
}

const CHotKeyMap* FindHotKeyByKey(const CHotKeys& keys, int scheme, int key, std::uint8_t modifiers)
{
    for (const auto& e : keys.SchemeEntries(scheme))
        if (e.key == key && e.modifiers == modifiers)
            return &e;
    return nullptr;
}

void AddTemporaryHotKey(CHotKeys& keys, const std::string& text, int value, std::uint8_t key, std::uint8_t modifiers)
{
    CHotKeyMap m;
    m.action = kHotKeyNone;
    m.key = key;
    m.modifiers = modifiers;
    m.enabled = true;
    m.commandId = keys.m_nextId++;
    m.menuText = text;
    m.value2 = value;
    keys.Current().push_back(std::move(m));
}

void RemoveTemporaryHotKeys(CHotKeys& keys)
{
    auto& table = keys.Current();
    while (table.size() > keys.m_builtIn) {
        table.pop_back();
        --keys.m_nextId;
    }
}

bool IsHotKeyChecked(const CHotKeyMap& entry)
{
    if (!entry.menuText)
        LogAssume("HotKeys", __LINE__);
    const tagDESIGNENV& d = GetDesignEnv();
    switch (entry.action) {
    case 8:
        return d.CrossProbe.Enabled;
    case 24:
        return d.Grid.GridSnap != 0;
    case 48:
        return d.AutoPan != 0;
    case 50:
        return d.ViewComposites != 0;
    case 52:
        return d.Grid.GridVisible != 0;
    case 53:
        return d.Highlights != 0;
    case 86:
        return d.SelectionFilterBar != 0;
    case 87:
        return d.ViewVirtualPanels != 0;
    default:
        return false;
    }
}

// ---- The function-key and mouse-button page -----------------------------------------------------

const std::vector<std::string>& MouseButtonCommands()
{
    static const std::vector<std::string> names{"None",    "ViewWindow",  "ViewZoomIn", "ViewZoomOut", "ViewPan",
                                                "ViewAll", "ViewFilmBox", "ViewRedraw", "ViewPrevious"};
    return names;
}

void CKeyCommandsPage::Open()
{
    const ProgramOptions& o = Options();
    const std::vector<std::string> names = GetMacroAndCommandNames(true, nullptr);
    for (std::size_t i = 0; i < 12; ++i) {
        if (i == 0 || i == 9) {  // F1 and F10 belong to help and the menu bar
            keyChoices[i] = {i == 0 ? "Help" : "Menu"};
            keys[i] = keyChoices[i][0];
            keyEnabled[i] = false;
            continue;
        }
        keyChoices[i] = names;
        keyEnabled[i] = true;
        const std::string& current = o.functionKeys[i];
        keys[i] = std::find(names.begin(), names.end(), current) != names.end() ? current : std::string();
    }
    mouseChoices = MouseButtonCommands();
    for (std::size_t i = 0; i < 3; ++i)
        mouse[i] = o.mouseButtons[i];
}

void CKeyCommandsPage::Accept()
{
    ProgramOptions& o = Options();
    for (std::size_t i = 0; i < 12; ++i)
        o.functionKeys[i] = keys[i].substr(0, kKeyCommandMax);
    for (std::size_t i = 0; i < 3; ++i) {
        std::string name = mouse[i].substr(0, kKeyCommandMax);
        bool known = false;
        for (const auto& v : MouseButtonCommands())
            known = known || (v != "None" && SameNoCase(v, name));
        o.mouseButtons[i] = known ? name : "None";
    }
}

namespace {

constexpr const char* kContextMenuSection = "Context Menu";
// Stored values beyond this many are not read: a scheme has far fewer entries.
constexpr int kMaxContextMenuValues = 1024;

std::string ContextMenuValueName(int n) { return "Item " + std::to_string(n); }

// "<action> <shown>": two integers separated by blanks, nothing else.
bool ParseContextMenuValue(const std::string& text, int& action, int& shown)
{
    std::size_t at = 0;
    auto number = [&](int& out) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        const std::size_t start = at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        std::size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 9) {
            ++at;
            ++digits;
        }
        if (digits == 0 || (at < text.size() && text[at] >= '0' && text[at] <= '9'))
            return false;
        out = std::stoi(text.substr(start, at - start));
        return true;
    };
    if (!number(action) || !number(shown))
        return false;
    while (at < text.size() && text[at] == ' ')
        ++at;
    return at == text.size();
}

}  // namespace

void LoadContextMenuSettings(CHotKeys& keys)
{
    const CSettingsFile& settings = AppSettings();
    tagDESIGNENV& env = GetDesignEnv();
    env.ContextMenuDisabled = settings.GetInt(kContextMenuSection, "Disable", env.ContextMenuDisabled);

    // Only the scheme's own entries are arranged; a running command's stay behind them.
    auto& table = keys.Current();
    const std::size_t builtIn = std::min(keys.m_builtIn, table.size());
    std::vector<CHotKeyMap> ordered;
    std::vector<bool> taken(builtIn, false);
    for (int n = 1; n <= kMaxContextMenuValues; ++n) {
        const std::string text = settings.GetString(kContextMenuSection, ContextMenuValueName(n));
        if (text.empty())
            break;
        int action = 0, shown = 0;
        if (!ParseContextMenuValue(text, action, shown))
            continue;
        for (std::size_t i = 0; i < builtIn; ++i)
            if (!taken[i] && table[i].action == action) {
                taken[i] = true;
                ordered.push_back(table[i]);
                ordered.back().enabled = shown != 0;
                break;
            }
    }
    for (std::size_t i = 0; i < builtIn; ++i)
        if (!taken[i])
            ordered.push_back(table[i]);
    std::copy(ordered.begin(), ordered.end(), table.begin());
}

void SaveContextMenuSettings(const CHotKeys& keys)
{
    CSettingsFile& settings = AppSettings();
    CSettingsBatch batch(settings);
    settings.PutInt(kContextMenuSection, "Disable", GetDesignEnv().ContextMenuDisabled);
    int n = 0;
    for (const CHotKeyMap& entry : keys.Entries()) {
        if (entry.commandId == -1)
            continue;
        settings.PutString(kContextMenuSection, ContextMenuValueName(++n),
                           std::to_string(entry.action) + " " + (entry.enabled ? "1" : "0"));
    }
    // The older list may have been longer.
    for (int k = n + 1; k <= kMaxContextMenuValues; ++k) {
        if (settings.GetString(kContextMenuSection, ContextMenuValueName(k)).empty())
            break;
        settings.DeleteEntry(kContextMenuSection, ContextMenuValueName(k));
    }
}
